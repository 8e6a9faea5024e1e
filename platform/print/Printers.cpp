// Print devices: capabilities in the platform's numbers, page settings, jobs drawn with
// QPainter into PDF files and handed to the printing service, the printer canvas.
#include "platform/print/Printers.h"

#include <cups/cups.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unistd.h>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

// Translates what the print service reports about a printer into numbered papers, bins and duplex
// modes, and prints pages through a painter that writes PDF. MakePrinterCaps builds the lists,
// SetPaper picks from them, and JobOptions turns the current settings back into the service's
// keywords. BeginDoc comes first, then BeginPage or NewPage for each page, then EndDoc or Abort;
// the job itself is created by the first BeginPage, and FinishJob copies the finished PDF to the
// queue. Raw jobs have their own sequence, BeginRawDoc, WriteRaw and EndRawDoc, with separate
// flags. Both sequences share the queue and the list of job ids.
FENWIC_IMPLEMENT_CLASS(TPrintDevice, TObject)
FENWIC_IMPLEMENT_CLASS(TPrinterCanvas, TCanvas)

const std::array<TStandardPaperSize, 66> StandardPaperSizes = {{
    {1, 2159, 2794},  {2, 2159, 2794},  {3, 2794, 4318},  {4, 4318, 2794},  {5, 2159, 3556},  {6, 1397, 2159},
    {7, 1842, 2667},  {8, 2970, 4200},  {9, 2100, 2970},  {10, 2100, 2970}, {11, 1480, 2100}, {12, 2500, 3540},
    {13, 1820, 2570}, {14, 2159, 3302}, {15, 2150, 2750}, {16, 2540, 3556}, {17, 2794, 4318}, {18, 2159, 2794},
    {19, 984, 2254},  {20, 1048, 2413}, {21, 1143, 2635}, {22, 1207, 2794}, {23, 1270, 2921}, {24, 4318, 5588},
    {25, 5588, 8636}, {26, 8636, 11176}, {27, 1100, 2200}, {28, 1620, 2290}, {29, 3240, 4580}, {30, 2290, 3240},
    {31, 1140, 1620}, {32, 1140, 2290}, {33, 2500, 3530}, {34, 1760, 2500}, {35, 1760, 1250}, {36, 1100, 2300},
    {37, 984, 1905},  {38, 920, 1651},  {39, 3778, 2794}, {40, 2159, 3048}, {41, 2159, 3302}, {42, 2500, 3530},
    {43, 1000, 1480}, {44, 2286, 2794}, {45, 2540, 2794}, {46, 3810, 2794}, {47, 2200, 2200}, {50, 2355, 3048},
    {51, 2355, 3810}, {52, 2969, 4572}, {53, 2354, 3223}, {54, 2101, 2794}, {55, 2100, 2970}, {56, 2355, 3048},
    {57, 2270, 3560}, {58, 3050, 4870}, {59, 2159, 3223}, {60, 2100, 3300}, {61, 1480, 2100}, {62, 1820, 2570},
    {63, 3220, 4450}, {64, 1740, 2350}, {65, 2010, 2760}, {66, 4200, 5940}, {67, 2970, 4200}, {68, 3220, 4450},
}};

// Takes millimetres, while the table holds tenths, and allows 1 mm of difference on each side. The
// first match wins: 215.9 x 279.4 gives 1, although 2 and 18 have the same size. Sides are not
// swapped, so 210 x 297 gives 9 but 297 x 210 gives 0, which stands for no standard paper.
Integer StandardPaperBySize(double width, double height) {
  for (const TStandardPaperSize& p : StandardPaperSizes)
    if (std::fabs(width - p.X / 10.0) <= 1.0 && std::fabs(height - p.Y / 10.0) <= 1.0) return p.Number;
  return 0;
}

namespace {

// Returns null for a number the table lacks, such as 48 or 49. The pointer leads into the constant
// table, so it stays valid.
const TStandardPaperSize* FindStandard(Integer number) {
  for (const TStandardPaperSize& p : StandardPaperSizes)
    if (p.Number == number) return &p;
  return nullptr;
}

// Sizes of more than 10 m (in hundredths of a millimetre) are no paper.
constexpr Integer MaxMediaSize = 1000000;

// The positive lower bound matters to Margin, whose clamp needs an upper limit that is not below
// zero.
bool UsableMedia(const TPrintServiceMedia& m) {
  return m.Width > 0 && m.Length > 0 && m.Width <= MaxMediaSize && m.Length <= MaxMediaSize;
}

// A margin in millimetres: negative ones are 0, none is more than half the sheet.
double Margin(Integer value, Integer sheet) {
  // With a sheet of 21000, a margin of 423 becomes 4.23 mm and one of 15000 is cut to 10500, that
  // is 105 mm.
  Integer v = std::clamp<Integer>(value, 0, sheet / 2);
  return v / 100.0;
}

// Matches the whole keyword. The result 0 tells MakePrinterCaps to give the source a number of its
// own or to look it up among the listed bins.
Integer BinOfSource(const std::string& source) {
  static const std::pair<const char*, Integer> known[] = {
      {"auto", DMBIN_AUTO},     {"top", DMBIN_UPPER},         {"bottom", DMBIN_LOWER},
      {"middle", DMBIN_MIDDLE}, {"manual", DMBIN_MANUAL},     {"envelope", DMBIN_ENVELOPE},
      {"large-capacity", DMBIN_LARGECAPACITY},
  };
  for (const auto& k : known)
    if (source == k.first) return k.second;
  return 0;
}

// A resolution the device can use: absent is 600 dpi, a negative or absurd one is 0
// (the printer is then not usable).
Integer Resolution(Integer dpi) {
  // This test has to precede the next one, which would turn the marker -1 into 0. A result of 0
  // later makes BeginPage throw.
  if (dpi == -1) return 600;
  if (dpi <= 0 || dpi > 100000) return 0;
  return dpi;
}

// Millimetres with up to two decimals and no trailing zeros ("100", "148.25").
String FormatMm(double v) { return FormatFloat(u"0.##", v, InvariantFormatSettings()); }

}  // namespace

// An unknown keyword gives 0, which MakePrinterCaps leaves out of the list and replaces by simplex
// for the default.
Integer DuplexOfSides(const std::string& sides) {
  if (sides == "one-sided") return DMDUP_SIMPLEX;
  if (sides == "two-sided-long-edge") return DMDUP_VERTICAL;
  if (sides == "two-sided-short-edge") return DMDUP_HORIZONTAL;
  return 0;
}

// The reverse of DuplexOfSides; an unknown number becomes one-sided, so a job gets a valid keyword
// in any case.
std::string SidesOfDuplex(Integer duplex) {
  switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
  }
}

// Rounds to whole millimetres: 215.9 x 279.4 reads "216 x 279 mm".
String PaperSizeText(double width, double height) {
  return IntToStr(Integer(std::lround(width))) + u" x " + IntToStr(Integer(std::lround(height))) + u" mm";
}

namespace {
// The name of a medium the service gave none: the short name of a standard medium, else its
// size.
String UnnamedPaper(const std::string& media, double width, double height) {
  // The rfind call with position 0 is a prefix test. Names starting with "custom_" skip the lookup
  // and are shown by their size.
  if (!media.empty() && media.rfind("custom_", 0) != 0)
    if (pwg_media_t* pwg = pwgMediaForPWG(media.c_str()); pwg && pwg->ppd && *pwg->ppd)
      return Utf8ToString(pwg->ppd);
  return PaperSizeText(width, height);
}
}  // namespace

std::string CustomMediaName(double width, double height) {
  // The self-describing form class_name_size, the size serving as the name.
  std::string size = StringToUtf8(FormatMm(width)) + "x" + StringToUtf8(FormatMm(height)) + "mm";
  // A sheet of 100 x 148.25 gives "custom_100x148.25mm_100x148.25mm". The invariant format
  // settings used above keep the decimal separator a point in every locale.
  return "custom_" + size + "_" + size;
}

// Reduces variants to one key, so that MakePrinterCaps can compare names from the media list with
// the default's name. A name that doesn't fit the pattern comes back unchanged.
std::string MediaBaseName(const std::string& media) {
  // A self-describing name has three parts, class_name_size, the size ending in "mm" or "in";
  // the service may add the variant ("_borderless", a source, a type) after them.
  size_t first = media.find('_');
  size_t second = first == std::string::npos ? first : media.find('_', first + 1);
  if (second == std::string::npos) return media;
  size_t third = media.find('_', second + 1);
  if (third == std::string::npos) return media;
  // For "iso_a4_210x297mm_borderless" the underscores are at 3, 6 and 16, so this takes the nine
  // characters "210x297mm" and the result is "iso_a4_210x297mm".
  std::string size = media.substr(second + 1, third - second - 1);
  if (size.size() > 2 && (size.ends_with("mm") || size.ends_with("in"))) return media.substr(0, third);
  return media;
}

// Keeps the service's order in all lists, which decides which variant survives and which paper
// gets the standard number. Papers and bins stop at their maximum counts.
TPrinterCaps MakePrinterCaps(const TPrintServiceCaps& in) {
  TPrinterCaps caps;
  std::set<Integer> usedPapers;
  std::set<std::string> usedMedia;
  Integer nextPaper = DMPAPER_FIRST_OWN;
  for (const TPrintServiceMedia& m : in.Media) {
    if (caps.Papers.size() >= MaxPrinterPapers) break;
    // Tested before the name is recorded, so an unusable variant doesn't shut out a usable one of
    // the same medium further on.
    if (!UsableMedia(m)) continue;
    // Variants of one medium (with and without borders ...) are one paper: the first.
    std::string media = MediaBaseName(m.Media);
    // Media without a name can't be compared and are all kept.
    if (!media.empty() && !usedMedia.insert(media).second) continue;
    TPrinterPaper p;
    p.Width = m.Width / 100.0;
    p.Height = m.Length / 100.0;
    // A second medium of a standard size (a borderless variant, say) keeps its own number,
    // so that every paper of the list can be chosen by number.
    Integer n = StandardPaperBySize(p.Width, p.Height);
    // The first 215.9 x 279.4 medium gets 1; a differently named second one gets the next own
    // number, as does a size the table lacks. Own numbers depend on the order of the list, so they
    // identify a paper within this list and not across printers.
    p.Number = n && !usedPapers.count(n) ? n : nextPaper++;
    usedPapers.insert(p.Number);
    p.Name = m.Name.empty() ? UnnamedPaper(media, p.Width, p.Height) : m.Name;
    p.Media = media;
    p.Left = Margin(m.Left, m.Width);
    p.Right = Margin(m.Right, m.Width);
    p.Top = Margin(m.Top, m.Length);
    p.Bottom = Margin(m.Bottom, m.Length);
    caps.Papers.push_back(std::move(p));
  }

  Integer nextBin = DMBIN_FIRST_OWN;
  std::set<std::string> seen;
  for (const auto& [source, name] : in.Sources) {
    if (caps.Bins.size() >= MaxPrinterBins) break;
    // Drops unnamed and repeated sources; JobOptions could not request a bin without a source
    // name.
    if (source.empty() || !seen.insert(source).second) continue;
    Integer n = BinOfSource(source);
    caps.Bins.push_back({n ? n : nextBin++, name.empty() ? Utf8ToString(source) : name, source});
  }

  for (const std::string& s : in.Sides) {
    Integer d = DuplexOfSides(s);
    if (d && std::find(caps.Duplexes.begin(), caps.Duplexes.end(), d) == caps.Duplexes.end())
      caps.Duplexes.push_back(d);
  }

  // The default paper: the listed medium of that name, else the standard paper of its size,
  // else a size of its own; without a usable default the first paper, else A4.
  const TPrintServiceMedia& dm = in.DefaultMedia;
  // Points into caps.Papers, which must not grow from here on, or the pointer would dangle.
  const TPrinterPaper* def = nullptr;
  // The default's name is reduced as well, because the papers store reduced names; a default with
  // "_borderless" at its end would otherwise match nothing.
  if (!dm.Media.empty())
    for (const TPrinterPaper& p : caps.Papers)
      if (p.Media == MediaBaseName(dm.Media)) {
        def = &p;
        break;
      }
  if (!def && UsableMedia(dm))
    for (const TPrinterPaper& p : caps.Papers)
      if (std::fabs(p.Width - dm.Width / 100.0) <= 1 && std::fabs(p.Height - dm.Length / 100.0) <= 1) {
        def = &p;
        break;
      }
  if (def) {
    caps.DefaultPaper = def->Number;
    caps.DefaultWidth = def->Width;
    caps.DefaultHeight = def->Height;
  } else if (UsableMedia(dm)) {
    caps.DefaultWidth = dm.Width / 100.0;
    caps.DefaultHeight = dm.Length / 100.0;
    Integer n = StandardPaperBySize(caps.DefaultWidth, caps.DefaultHeight);
    // The default is a usable size that is not in the list: it gets its standard number if it has
    // one, else it counts as a user-defined size.
    caps.DefaultPaper = n ? n : DMPAPER_USER;
  } else if (!caps.Papers.empty()) {
    // If the list is empty too, no branch applies and the initial values of TPrinterCaps stand.
    caps.DefaultPaper = caps.Papers[0].Number;
    caps.DefaultWidth = caps.Papers[0].Width;
    caps.DefaultHeight = caps.Papers[0].Height;
  }

  // orientation-requested: 4 landscape, 5 reverse landscape.
  caps.DefaultOrientation = in.DefaultOrientation == 4 || in.DefaultOrientation == 5 ? poLandscape : poPortrait;
  // A well-known source gets its number even if it isn't listed. Other names must be found among
  // the bins, whose own numbers were given out above; failing that, the bin is automatic.
  Integer bin = BinOfSource(in.DefaultSource);
  if (!bin)
    for (const TPrinterBin& b : caps.Bins)
      if (b.Source == in.DefaultSource) bin = b.Number;
  caps.DefaultBin = bin ? bin : DMBIN_AUTO;
  Integer dup = DuplexOfSides(in.DefaultSides);
  caps.DefaultDuplex = dup ? dup : DMDUP_SIMPLEX;
  caps.DpiX = Resolution(in.ResolutionX);
  caps.DpiY = Resolution(in.ResolutionY);
  return caps;
}

std::vector<String> SystemPrinterNames() {
  std::vector<String> out;
  for (const TSystemPrinter& p : SystemPrinters()) out.push_back(p.Name);
  return out;
}

std::vector<TSystemPrinter> SystemPrinters() { return PrintService().Printers(); }
String SystemDefaultPrinterName() { return PrintService().DefaultPrinterName(); }

String FileDevicePrinterName() { return u"Virtual"; }

namespace {
// Empty means that no printer was chosen. The choice is shared by the whole process.
String GCurrentPrinterName;
}  // namespace

// The chosen name comes first, then the system default, then the file device, so the result is
// never empty. Without a choice the service is asked on each call, so a changed default is
// noticed.
String CurrentPrinterName() {
  if (!GCurrentPrinterName.empty()) return GCurrentPrinterName;
  const String d = SystemDefaultPrinterName();
  return d.empty() ? FileDevicePrinterName() : d;
}

// The name is not checked here. An empty one drops the choice and returns to the system default.
void SetCurrentPrinterName(const String& Name) { GCurrentPrinterName = Name; }

// ---- the device

namespace {

// A temporary PDF file, removed when the job is done with it.
struct TTempFile {
  std::string Path;
  ~TTempFile() { Remove(); }
  // May be called repeatedly: clearing the path keeps a later call, or the destructor, from
  // deleting another file that has taken the same name since.
  void Remove() {
    if (!Path.empty()) std::remove(Path.c_str());
    Path.clear();
  }
};

// Creates the file as well as its name, which reserves the name until the PDF writer opens it by
// path. The caller has to remove the file.
std::string MakeTempPdf() {
  std::string dir = StringToUtf8(GetTempPath());
  if (dir.empty()) dir = "/tmp/";
  if (dir.back() != '/') dir += '/';
  std::string tmpl = dir + "fenwic-print-XXXXXX.pdf";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkstemps takes a C string and replaces the X characters in place, so it needs a writable
  // buffer with a closing zero.
  buf.push_back(0);
  // The 4 is the length of ".pdf", which must follow the X characters directly.
  int fd = mkstemps(buf.data(), 4);
  if (fd < 0) throw EPrinter(u"Cannot create a temporary file in \"" + Utf8ToString(dir) + u"\"");
  ::close(fd);
  return buf.data();
}

}  // namespace

struct TPrintDevice::TImpl {
  // Null for the file device, so code that can run there has to test it or take the path with a
  // file name.
  std::unique_ptr<TPrintQueue> Queue;
  Integer FileDpi = 600;
  String Title, FileName;
  // The job being drawn: its options, id, PDF writer and painter.
  bool JobOpen = false;
  // The options the open job was created with; BeginPage compares them with the current ones to
  // see whether the job can go on.
  TPrintJobOptions JobOptions;
  Integer JobId = 0;
  TTempFile Temp;
  std::unique_ptr<QPdfWriter> Writer;
  // Declared after the writer, and so destroyed before it: a painter must not outlive the device
  // it paints on.
  std::unique_ptr<QPainter> Painter;
  // Canvases drawing on the open page, not owned. They share the one painter and are detached in
  // EndPage, before it can go away.
  std::vector<TCanvas*> Attached;
  // Raw jobs.
  std::unique_ptr<std::ofstream> Raw;
  // True while a raw document is open on the queue; raw output to a file is marked by the stream
  // above instead.
  bool RawJob = false;
};

TPrintDevice::TPrintDevice() : FImpl(std::make_unique<TImpl>()) {}

TPrintDevice::TPrintDevice(const String& printerName) : TPrintDevice() {
  FName = printerName;
  // The queue and the capabilities must be in place before SetPaper runs, since it looks in the
  // list and may ask the queue for margins.
  FImpl->Queue = PrintService().OpenQueue(printerName);
  FCaps = FImpl->Queue->Capabilities();
  // The pages go to the service as PDF, drawn on a grid of at least 600 dots per inch: what is
  // printed then stands within a few hundredths of a millimetre of its place, however coarse
  // the printer's own resolution (at which the service rasterises the PDF anyway).
  if (FCaps.DpiX > 0 && FCaps.DpiY > 0) {
    // Raised only if both axes are usable. If one is 0 neither changes, and BeginPage still
    // refuses the printer.
    FCaps.DpiX = std::max<Integer>(FCaps.DpiX, MinDrawingDpi);
    FCaps.DpiY = std::max<Integer>(FCaps.DpiY, MinDrawingDpi);
  }
  SetPaper(FCaps.DefaultPaper, FCaps.DefaultWidth, FCaps.DefaultHeight, FCaps.DefaultOrientation);
  FBin = FCaps.DefaultBin;
  FDuplex = FCaps.DefaultDuplex;
}

// Builds a device without a queue, so BeginDoc demands a file name. Its papers are the standard
// table without media names, and JobOptions then describes them by size.
std::unique_ptr<TPrintDevice> TPrintDevice::CreateFileDevice(Integer dpi) {
  std::unique_ptr<TPrintDevice> d(new TPrintDevice());
  d->FFileDevice = true;
  d->FName = FileDevicePrinterName();
  d->FImpl->FileDpi = dpi > 0 ? dpi : 600;
  d->FCaps.DpiX = d->FCaps.DpiY = d->FImpl->FileDpi;
  for (const TStandardPaperSize& p : StandardPaperSizes) {
    TPrinterPaper paper;
    paper.Number = p.Number;
    paper.Width = p.X / 10.0;
    paper.Height = p.Y / 10.0;
    d->FCaps.Papers.push_back(paper);
  }
  // The empty source keeps JobOptions from adding a media-source entry.
  d->FCaps.Bins.push_back({DMBIN_AUTO, String(), std::string()});
  d->FCaps.Duplexes = {DMDUP_SIMPLEX};
  return d;
}

TPrintDevice::~TPrintDevice() {
  // Cancelling may throw, and an exception leaving a destructor would end the program.
  try {
    if (FPrinting) Abort();
  } catch (...) {
  }
  // Released here, while the implementation object still exists, since the canvas holds a pointer
  // back to this device.
  FCanvas.reset();
}

// A listed paper wins over the standard table, and that wins over the given size; width and height
// count only if the number is in neither. An invalid size throws before any field changes, so the
// former paper stays in force.
void TPrintDevice::SetPaper(Integer paper, double width, double height, TPrinterOrientation orientation) {
  const TPrinterPaper* listed = nullptr;
  if (paper != DMPAPER_USER)
    for (const TPrinterPaper& p : FCaps.Papers)
      if (p.Number == paper) {
        listed = &p;
        break;
      }
  const TStandardPaperSize* standard = paper != DMPAPER_USER ? FindStandard(paper) : nullptr;
  if (listed) {
    FPaper = paper;
    FWidth = listed->Width;
    FHeight = listed->Height;
    FLeft = listed->Left, FTop = listed->Top, FRight = listed->Right, FBottom = listed->Bottom;
  } else {
    if (standard) {
      width = standard->X / 10.0;
      height = standard->Y / 10.0;
    } else if (!(width > 0 && height > 0 && width <= 10000 && height <= 10000)) {
      throw EPrinter(u"Invalid paper size");
    }
    // An unlisted, non-standard number with a valid size is stored as a user-defined paper.
    FPaper = standard ? paper : DMPAPER_USER;
    FWidth = width;
    FHeight = height;
    // Zero margins stand if there is no queue or it knows none for this size; l, t, r and b are
    // read only after a successful answer.
    FLeft = FTop = FRight = FBottom = 0;
    double l, t, r, b;
    if (FImpl->Queue && FImpl->Queue->MarginsForSize(width, height, l, t, r, b)) {
      auto cut = [](double m, double sheet) { return std::clamp(m, 0.0, sheet / 2); };
      FLeft = cut(l, width), FRight = cut(r, width), FTop = cut(t, height), FBottom = cut(b, height);
    }
  }
  // Size and margins stay those of the portrait sheet. PaperWidth, PaperHeight and PrintableRect
  // apply the orientation when they are read.
  FOrientation = orientation;
}

// With A4 in landscape, PaperWidth gives 297 and PaperHeight 210.
double TPrintDevice::PaperWidth() const { return FOrientation == poLandscape ? FHeight : FWidth; }
double TPrintDevice::PaperHeight() const { return FOrientation == poLandscape ? FWidth : FHeight; }

// Entries are added in a fixed order, because BeginPage compares whole option lists and a
// different order would look like changed settings.
TPrintJobOptions TPrintDevice::JobOptions() const {
  TPrintJobOptions o;
  std::string media;
  for (const TPrinterPaper& p : FCaps.Papers)
    if (p.Number == FPaper && FPaper != DMPAPER_USER) media = p.Media;
  // The size is given as portrait; the turn is expressed by the next entry alone.
  o.emplace_back("media", media.empty() ? CustomMediaName(FWidth, FHeight) : media);
  o.emplace_back("orientation-requested", FOrientation == poLandscape ? "4" : "3");
  for (const TPrinterBin& b : FCaps.Bins)
    if (b.Number == FBin && !b.Source.empty()) {
      o.emplace_back("media-source", b.Source);
      break;
    }
  o.emplace_back("sides", SidesOfDuplex(FDuplex));
  o.emplace_back("copies", std::to_string(FCopies));
  if (FCopies > 1) o.emplace_back("multiple-document-handling", "separate-documents-uncollated-copies");
  return o;
}

TSize TPrintDevice::PaperSizePixels() const {
  // At 600 dpi, A4 portrait gives 4961 x 7016 dots.
  return {Integer(std::lround(PaperWidth() / 25.4 * DpiX())), Integer(std::lround(PaperHeight() / 25.4 * DpiY()))};
}

TRect TPrintDevice::PrintableRect() const {
  TSize paper = PaperSizePixels();
  // Margins are kept for the portrait sheet; landscape turns them a quarter to the left.
  double l = FLeft, t = FTop, r = FRight, b = FBottom;
  if (FOrientation == poLandscape) {
    // The portrait top edge becomes the left one, right becomes top, bottom becomes right and left
    // becomes bottom. A top margin of 5 mm is thus a left margin of 5 mm in landscape.
    l = FTop, t = FRight, r = FBottom, b = FLeft;
  }
  Integer L = Integer(std::lround(l / 25.4 * DpiX())), T = Integer(std::lround(t / 25.4 * DpiY()));
  Integer R = Integer(std::lround(r / 25.4 * DpiX())), B = Integer(std::lround(b / 25.4 * DpiY()));
  // Right and bottom never fall before left and top, so width and height can't be negative.
  return Rect(L, T, std::max(L, paper.cx - R), std::max(T, paper.cy - B));
}

// Computed anew from the current paper, so the answers follow SetPaper and need no open page. The
// resolution and size entries describe the printable area, the physical ones the whole sheet.
Integer TPrintDevice::DeviceCaps(int index) const {
  TSize paper = PaperSizePixels();
  TRect pr = PrintableRect();
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: return DpiX();
    case LOGPIXELSY: return DpiY();
    case HORZRES: return pr.Width();
    case VERTRES: return pr.Height();
    case PHYSICALWIDTH: return paper.cx;
    case PHYSICALHEIGHT: return paper.cy;
    case PHYSICALOFFSETX: return pr.Left;
    case PHYSICALOFFSETY: return pr.Top;
    // Converts dots back to millimetres: 4961 at 600 dpi gives 210. The test avoids a division by
    // zero on an unusable printer.
    case HORZSIZE: return DpiX() > 0 ? Integer(std::lround(pr.Width() * 25.4 / DpiX())) : 0;
    case VERTSIZE: return DpiY() > 0 ? Integer(std::lround(pr.Height() * 25.4 / DpiY())) : 0;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;
  }
}

// Created on first use and owned by the device; callers get the same pointer until the device is
// destroyed.
TPrinterCanvas* TPrintDevice::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TPrinterCanvas>(this);
  return FCanvas.get();
}

// Binds a canvas to the open page, with the printable area as its drawing surface.
void TPrintDevice::AttachPage(TCanvas* canvas) {
  if (!FPageOpen || !FImpl->Painter) throw EPrinter(u"Printer is not currently printing");
  QPainter* painter = FImpl->Painter.get();
  TRect pr = PrintableRect();
  auto dev = CreatePainterDevice(painter, DpiX(), DpiY(), {pr.Width(), pr.Height()}, DT_RASPRINTER);
  dev->PhysicalSize = PaperSizePixels();
  dev->PhysicalOffset = pr.TopLeft();
  dev->BitsPerPixel = 24;
  // The PDF page starts at the paper's corner: move to the printable area.
  painter->resetTransform();
  // The reset just before makes this shift absolute. Without it a second attach on the same page
  // would add up: an offset of 100 dots would become 200.
  painter->translate(pr.Left, pr.Top);
  canvas->SetDevice(std::move(dev));
  // A canvas attached twice is entered once.
  if (std::find(FImpl->Attached.begin(), FImpl->Attached.end(), canvas) == FImpl->Attached.end())
    FImpl->Attached.push_back(canvas);
}

void TPrintDevice::DetachPage(TCanvas* canvas) {
  canvas->ReleaseDevice();
  auto& a = FImpl->Attached;
  a.erase(std::remove(a.begin(), a.end(), canvas), a.end());
}

// Records the settings but creates neither job nor file, so a document without pages sends
// nothing. A file name directs the output to that file, even on a real printer.
void TPrintDevice::BeginDoc(const String& title, const String& fileName) {
  if (FPrinting) throw EPrinter(u"Printing in progress");
  if (FFileDevice && fileName.empty()) throw EPrinter(u"No printers installed on your system");
  FImpl->Title = title.empty() ? String(u"Document") : title;
  FImpl->FileName = fileName;
  FJobIds.clear();
  FPrinting = true;
  FPageNumber = 0;
}

void TPrintDevice::BeginPage() {
  if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
  if (FPageOpen) EndPage();
  if (DpiX() <= 0 || DpiY() <= 0) throw EPrinter(u"Printer selected is not valid");
  TImpl& d = *FImpl;
  // Taken afresh for each page, so changes to paper, bin, sides or copies between pages are
  // noticed.
  TPrintJobOptions options = JobOptions();
  // Other settings than the job's pages so far: that job goes to the printer, another starts.
  if (d.JobOpen && d.FileName.empty() && options != d.JobOptions) FinishJob(true);
  // Width and height are already swapped for landscape, so the layout says portrait: landscape A4
  // goes in as 297 x 210. ExactMatch keeps Qt from substituting a similar named size, and zero
  // margins leave the printable area to PrintableRect.
  QPageLayout layout(QPageSize(QSizeF(PaperWidth(), PaperHeight()), QPageSize::Millimeter, QString(),
                               QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  if (!d.JobOpen) {
    std::string path;
    if (d.FileName.empty()) {
      // A document whose settings change makes several jobs, and each id is kept. In file mode
      // there is no queue job, and such changes affect just the page layout.
      d.JobId = d.Queue->CreateJob(d.Title, options);
      FJobIds.push_back(d.JobId);
      try {
        d.Temp.Path = MakeTempPdf();
      } catch (...) {
        d.Queue->CancelJob(d.JobId);
        throw;
      }
      path = d.Temp.Path;
    } else {
      path = StringToUtf8(d.FileName);
    }
    d.JobOptions = options;
    d.Writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    d.Writer->setResolution(DpiX());
    d.Writer->setTitle(QString::fromStdU16String(d.Title));
    // Has to be set before the painter begins, because that starts the first page.
    d.Writer->setPageLayout(layout);
    d.Painter = std::make_unique<QPainter>();
    // On failure the painter goes before its writer, and the queue's job is cancelled. JobOpen is
    // still false, so a later EndDoc or Abort finds nothing to finish.
    if (!d.Painter->begin(d.Writer.get())) {
      d.Painter.reset();
      d.Writer.reset();
      if (d.FileName.empty()) d.Queue->CancelJob(d.JobId);
      d.Temp.Remove();
      throw EPrinter(d.FileName.empty() ? String(u"Printer selected is not valid")
                                        : u"Cannot create file \"" + d.FileName + u"\".");
    }
    d.JobOpen = true;
  } else {
    // The layout applies to pages started after it, so it must come before newPage.
    d.Writer->setPageLayout(layout);
    d.Writer->newPage();
  }
  FPageOpen = true;
  // Counts through the whole document, even where it is split into several jobs.
  ++FPageNumber;
}

void TPrintDevice::EndPage() {
  if (!FPageOpen) return;
  // Loops over a copy, because DetachPage removes entries from the list itself.
  for (TCanvas* c : std::vector<TCanvas*>(FImpl->Attached)) DetachPage(c);
  if (FCanvas) FCanvas->ReleaseDevice();
  FPageOpen = false;
}

void TPrintDevice::NewPage() {
  EndPage();
  BeginPage();
}

// Ends the PDF of the job being drawn and, for a printer, hands it over (submit) or cancels
// the job. The temporary file is removed either way.
void TPrintDevice::FinishJob(bool submit) {
  TImpl& d = *FImpl;
  if (!d.JobOpen) return;
  // Cleared first, so a failure below can't lead to the same job being finished twice.
  d.JobOpen = false;
  // Ending the painter completes the PDF, which must happen before the file is read below.
  if (d.Painter && d.Painter->isActive()) d.Painter->end();
  d.Painter.reset();
  d.Writer.reset();
  if (!d.FileName.empty()) return;
  if (!submit) {
    d.Queue->CancelJob(d.JobId);
    d.Temp.Remove();
    return;
  }
  try {
    std::ifstream in(d.Temp.Path, std::ios::binary);
    if (!in) throw EPrinter(u"Cannot read the print file \"" + Utf8ToString(d.Temp.Path) + u"\"");
    d.Queue->StartDocument(d.JobId, d.Title, false);
    std::vector<char> buf(1 << 16);
    // The last read usually ends short and sets the stream's fail state, but gcount still tells
    // how much arrived: 150000 bytes go out as 65536, 65536 and 18928. A read of nothing is
    // skipped.
    while (in) {
      in.read(buf.data(), std::streamsize(buf.size()));
      std::streamsize n = in.gcount();
      if (n > 0) d.Queue->WriteDocument(buf.data(), std::size_t(n));
    }
    d.Queue->FinishDocument();
  } catch (...) {
    // Removed before the cancel call, which may throw as well.
    d.Temp.Remove();
    d.Queue->CancelJob(d.JobId);
    throw;
  }
  d.Temp.Remove();
}

void TPrintDevice::EndDoc() {
  if (!FPrinting) return;
  EndPage();
  // The device is marked idle before the hand-over, so if that throws, a new BeginDoc is possible
  // and the destructor doesn't abort again.
  FPrinting = false;
  FPageNumber = 0;
  FinishJob(true);
}

// Cancels the job being drawn; jobs that BeginPage already submitted after a change of settings
// are not recalled.
void TPrintDevice::Abort() {
  if (!FPrinting) return;
  EndPage();
  FPrinting = false;
  FPageNumber = 0;
  FinishJob(false);
}

TPrintQueueState TPrintDevice::QueueState() const {
  if (!FImpl->Queue) return {};
  return FImpl->Queue->State();
}

// Sends bytes as they are, without painter or pages. With a file name it needs no queue.
void TPrintDevice::BeginRawDoc(const String& title, const String& fileName) {
  TImpl& d = *FImpl;
  if (d.Raw || d.RawJob) throw EPrinter(u"Printing in progress");
  if (!fileName.empty()) {
    d.Raw = std::make_unique<std::ofstream>(StringToUtf8(fileName), std::ios::binary);
    if (!*d.Raw) {
      d.Raw.reset();
      throw EPrinter(u"Cannot create file \"" + fileName + u"\".");
    }
    return;
  }
  if (!d.Queue) throw EPrinter(u"No printers installed on your system");
  String name = title.empty() ? String(u"Document") : title;
  FJobIds.clear();
  Integer job = d.Queue->CreateJob(name, {});
  FJobIds.push_back(job);
  try {
    d.Queue->StartDocument(job, name, true);
  } catch (...) {
    d.Queue->CancelJob(job);
    throw;
  }
  // Set last, so a failed start leaves no raw job open.
  d.RawJob = true;
}

void TPrintDevice::WriteRaw(const std::string& bytes) {
  TImpl& d = *FImpl;
  if (d.Raw) {
    // A failed write isn't reported here; the stream remembers it until EndRawDoc.
    d.Raw->write(bytes.data(), std::streamsize(bytes.size()));
    return;
  }
  if (!d.RawJob) throw EPrinter(u"Printer is not currently printing");
  try {
    if (!bytes.empty()) d.Queue->WriteDocument(bytes.data(), bytes.size());
  } catch (...) {
    // After a failure the job is over: further writes throw, and EndRawDoc returns without
    // finishing the cancelled document.
    d.RawJob = false;
    if (!FJobIds.empty()) d.Queue->CancelJob(FJobIds.back());
    throw;
  }
}

void TPrintDevice::EndRawDoc() {
  TImpl& d = *FImpl;
  if (d.Raw) {
    // Closing flushes the buffer, so the state is tested afterwards and covers earlier writes too.
    d.Raw->close();
    bool ok = bool(*d.Raw);
    d.Raw.reset();
    if (!ok) throw EPrinter(u"Cannot write the print file");
    return;
  }
  if (!d.RawJob) return;
  d.RawJob = false;
  d.Queue->FinishDocument();
}

// ---- the printer canvas

TPrinterCanvas::TPrinterCanvas(TPrintDevice* device) : FPrinter(device) {
  if (device->DpiY() > 0) FFont->SetPixelsPerInch(device->DpiY());
  OnChanging = [this](TObject*) {
    // The font follows the printer's resolution, keeping its point size.
    if (FPrinter->DpiY() > 0 && FFont->PixelsPerInch() != FPrinter->DpiY()) {
      // Read before the resolution changes and written back after it, so the font keeps its point
      // size on the new grid.
      Integer size = FFont->Size();
      FFont->SetPixelsPerInch(FPrinter->DpiY());
      FFont->SetSize(size);
    }
  };
}

Integer TPrinterCanvas::GetDeviceCaps(int index) const { return FPrinter->DeviceCaps(index); }

// Without an open page the canvas stays without a device, whereas AttachPage would throw.
void TPrinterCanvas::CreateHandle() {
  if (!FPrinter->PageOpen()) return;  // measuring only: drawing raises
  FPrinter->AttachPage(this);
}
