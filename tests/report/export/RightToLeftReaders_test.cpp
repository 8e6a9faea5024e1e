// What the readers show of right-to-left memos and of characters no font has, exported to PDF,
// HTML, JPEG and TIFF: pdftotext's word boxes give where each right-aligned line ends and the
// text each character reads back as; pdftoppm draws the PDF page at 96 dpi and its ink is
// measured the same way as the ink of the decoded JPEG and TIFF pages; Chromium prints the HTML
// page to PDF, whose words must stand in the order of the export's own PDF.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "platform/graphics/FontService.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportPDF.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/export/HTMLExportCheck.h"
#include "tests/report/export/JpegRead.h"
#include "tests/report/export/PdfTestKit.h"

using namespace exporttest;

// A namespace of its own: the unity build compiles this file together with others.
namespace rtlreaders {

// The memos of the page (report pixels, the page without margins).
struct TMemoSpec {
  const char16_t* Name;
  Extended Left, Top, Width, Height;
  const char16_t* Text;
  const char16_t* Font;
  bool Rtl;
  TfrxHAlign Align;
};

// Two characters no font of the system has: one of the Basic Multilingual Plane (U+0F00) and
// one beyond it (U+1D11E).
const char16_t kNoFontA[] = u"\U0001D11E";
const char16_t kNoFontB[] = u"\u0F00";

const TMemoSpec kMemos[] = {
    {u"Arabic", 40, 20, 420, 24, u"العربية: مرحبا بالعالم", u"DejaVu Sans", true, haRight},
    {u"Hebrew", 40, 60, 420, 24, u"עברית: שלום עולם", u"DejaVu Sans", true, haRight},
    {u"Mixed", 40, 100, 420, 24, u"مرحبا Hello שלום 2024 world عالم", u"Arial", true, haRight},
    {u"ArabicArial", 40, 140, 420, 24, u"مرحبا بالعالم", u"Arial", true, haRight},
    {u"Missing", 40, 180, 420, 24, u"\U0001D11E \u0F00", u"DejaVu Sans", false, haLeft},
};

std::unique_ptr<TfrxReport> NewRtlReport() {
  auto report = NewSilentReport();
  TfrxMasterData* band = AddBandPage(report.get(), 240);
  auto* page = ObjectAs<TfrxReportPage>(band->Parent());
  page->SetLeftMargin(0);
  page->SetTopMargin(0);
  page->SetRightMargin(0);
  page->SetBottomMargin(0);
  for (const TMemoSpec& m : kMemos) {
    TfrxMemoView* v = AddMemo(band, m.Name, m.Left, m.Top, m.Width, m.Height, m.Text);
    v->Font()->SetName(m.Font);
    v->Font()->SetSize(12);
    v->SetRTLReading(m.Rtl);
    v->SetHAlign(m.Align);
  }
  ShowBandOnPages(report.get(), band);
  return report;
}

const TMemoSpec& Memo(const char16_t* Name) {
  for (const TMemoSpec& m : kMemos)
    if (String(m.Name) == Name) return m;
  throw std::runtime_error("no memo");
}

// A word of pdftotext -bbox, its box in report pixels (96 per inch).
struct TWord {
  double L, T, R, B;
  std::string Text;
};

std::vector<TWord> WordBoxes(const std::string& Pdf) {
  const std::string out = RunReader("pdftotext", "-bbox -f 1 -l 1 '" + Pdf + "' -", "poppler-utils").Output;
  std::vector<TWord> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it) {
    const double k = 96.0 / 72.0;
    words.push_back({std::stod((*it)[1]) * k, std::stod((*it)[2]) * k, std::stod((*it)[3]) * k,
                     std::stod((*it)[4]) * k, (*it)[5]});
  }
  return words;
}

// The words whose middle lies in the memo's rows, left to right.
std::vector<TWord> WordsOf(const std::vector<TWord>& Words, const TMemoSpec& M) {
  std::vector<TWord> r;
  for (const TWord& w : Words) {
    const double y = (w.T + w.B) / 2;
    if (y > M.Top && y < M.Top + M.Height) r.push_back(w);
  }
  std::sort(r.begin(), r.end(), [](const TWord& a, const TWord& b) { return a.L < b.L; });
  return r;
}

// A decoded page: one grey value per pixel.
struct TGrey {
  int W = 0, H = 0;
  std::vector<Byte> Pixels;
  Byte At(int X, int Y) const { return Pixels[size_t(Y) * size_t(W) + size_t(X)]; }
};

// The columns of ink (darker than mid grey) inside the memo's box, as [first, last + 1).
std::pair<int, int> InkColumns(const TGrey& G, const TMemoSpec& M) {
  int l = 1 << 30, r = -1;
  for (int y = int(M.Top) + 1; y < int(M.Top + M.Height) - 1 && y < G.H; ++y)
    for (int x = int(M.Left) + 1; x < int(M.Left + M.Width) - 1 && x < G.W; ++x)
      if (G.At(x, y) < 128) {
        l = std::min(l, x);
        r = std::max(r, x + 1);
      }
  return r < 0 ? std::make_pair(0, 0) : std::make_pair(l, r);
}
int InkWidth(const TGrey& G, const TMemoSpec& M) {
  auto [l, r] = InkColumns(G, M);
  return r - l;
}

// The PDF's first page as pdftoppm draws it at 96 dpi in grey.
TGrey RenderPdf(const TempDir& Dir, const std::string& Pdf) {
  const std::string prefix = Dir.Str("drawn");
  RunReader("pdftoppm", "-r 96 -gray -f 1 -l 1 -singlefile '" + Pdf + "' '" + prefix + "'", "poppler-utils");
  const std::string data = ReadFile(prefix + ".pgm");
  TGrey g;
  std::istringstream in(data);
  std::string magic;
  int max = 0;
  in >> magic >> g.W >> g.H >> max;
  in.get();
  if (magic != "P5" || g.W <= 0 || g.H <= 0 || max != 255) {
    ADD_FAILURE() << "pdftoppm wrote no grey page";
    return TGrey{};
  }
  const size_t at = size_t(in.tellg());
  g.Pixels.assign(data.begin() + long(at), data.end());
  if (g.Pixels.size() < size_t(g.W) * size_t(g.H)) {
    ADD_FAILURE() << "short page";
    return TGrey{};
  }
  return g;
}

Byte Grey(TColor C) { return Byte((GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100); }

TGrey ReadJpegPage(const std::string& Path) {
  JpegImage img;
  TGrey g;
  if (!DecodeJpeg(ReadFile(Path), img)) {
    ADD_FAILURE() << "libjpeg cannot read " << Path;
    return g;
  }
  g.W = img.W;
  g.H = img.H;
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x) g.Pixels.push_back(Grey(img.Pixel(x, y)));
  return g;
}

TGrey ReadTiffPage(const std::string& Path) {
  TGrey g;
  TIFF* t = TIFFOpen(Path.c_str(), "r");
  if (!t) {
    ADD_FAILURE() << "libtiff cannot open " << Path;
    return g;
  }
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> rgba(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) ADD_FAILURE() << "libtiff cannot decode";
  TIFFClose(t);
  g.W = int(w);
  g.H = int(h);
  for (uint32_t p : rgba) g.Pixels.push_back(Grey(TColor(RGB(Byte(TIFFGetR(p)), Byte(TIFFGetG(p)), Byte(TIFFGetB(p))))));
  return g;
}

// The exports of the page, written once for all the tests of this file.
struct TWritten {
  TempDir Dir;
  std::string Pdf, Html, Jpeg, Tiff;
  TWritten() {
    auto report = NewRtlReport();
    TfrxPDFExport pdf(nullptr);
    pdf.SetShowProgress(false);
    pdf.SetEmbeddedFonts(true);
    ExportPdf(report.get(), pdf, Dir, "rtl.pdf");
    Pdf = Dir.Str("rtl.pdf");
    TfrxHTMLExport html(nullptr);
    html.SetShowDialog(false);
    html.SetShowProgress(false);
    html.SetFileName(Dir.File("rtl.html"));
    EXPECT_TRUE(report->PreviewPages()->Export(&html));
    Html = Dir.Str("rtl.html");
    TfrxJPEGExport jpeg(nullptr);
    jpeg.SetShowDialog(false);
    jpeg.SetShowProgress(false);
    jpeg.SetJPEGQuality(100);
    jpeg.SetFileName(Dir.File("rtl.jpg"));
    EXPECT_TRUE(report->PreviewPages()->Export(&jpeg));
    Jpeg = Dir.Str("rtl.1.jpg");
    TfrxTIFFExport tiff(nullptr);
    tiff.SetShowDialog(false);
    tiff.SetShowProgress(false);
    tiff.SetFileName(Dir.File("rtl.tif"));
    EXPECT_TRUE(report->PreviewPages()->Export(&tiff));
    Tiff = Dir.Str("rtl.1.tif");
    EXPECT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());
    for (const std::string& f : {Pdf, Html, Jpeg, Tiff}) KeepOutput(f);
  }
};

TWritten& Written() {
  static TWritten* w = new TWritten();
  return *w;
}

// Right-aligned right-to-left lines end at the memo's right edge in the PDF, Arabic (drawn
// joined) as well as Hebrew, in a face that has the letters and in one that borrows them.
TEST(RightToLeftReaders, RightAlignedLinesEndAtTheMemosRightEdgeInThePdf) {
  ExpectQpdfAccepts(Written().Pdf);
  const std::vector<TWord> words = WordBoxes(Written().Pdf);
  for (const char16_t* name : {u"Arabic", u"Hebrew", u"Mixed", u"ArabicArial"}) {
    const TMemoSpec& m = Memo(name);
    const std::vector<TWord> line = WordsOf(words, m);
    ASSERT_FALSE(line.empty()) << U8(name);
    EXPECT_NEAR(line.back().R, m.Left + m.Width, 1.0) << U8(name);
  }
}

// JPEG and TIFF draw Arabic joined: its ink is as wide as in the PDF drawn by pdftoppm.
TEST(RightToLeftReaders, PicturesDrawArabicAsWideAsThePdf) {
  const TGrey pdf = RenderPdf(Written().Dir, Written().Pdf);
  const TGrey jpeg = ReadJpegPage(Written().Jpeg);
  const TGrey tiff = ReadTiffPage(Written().Tiff);
  ASSERT_EQ(jpeg.W, pdf.W);
  ASSERT_EQ(tiff.W, pdf.W);
  for (const char16_t* name : {u"Arabic", u"Hebrew", u"Mixed", u"ArabicArial"}) {
    const TMemoSpec& m = Memo(name);
    const int w = InkWidth(pdf, m);
    EXPECT_GT(w, 50) << U8(name);
    EXPECT_NEAR(InkWidth(jpeg, m), w, 2) << U8(name);
    EXPECT_NEAR(InkWidth(tiff, m), w, 2) << U8(name);
    // And they end where the PDF's line ends.
    EXPECT_NEAR(InkColumns(jpeg, m).second, InkColumns(pdf, m).second, 2) << U8(name);
  }
}

// Characters no font has: each reads back from the PDF as itself, and the pictures draw the
// same missing-glyph boxes the PDF shows.
TEST(RightToLeftReaders, CharactersNoFontHasReadBackAsThemselvesAndShowTheirBox) {
  for (const char16_t* c : {kNoFontA, kNoFontB}) {
    std::vector<std::uint32_t> gid(2, 1);
    const TFontDesc desc{u"DejaVu Sans", 16, {}, DEFAULT_CHARSET};
    SystemFontService().GetGlyphs(desc, StringView(c), gid.data());
    TFontDesc other;
    ASSERT_TRUE(gid[0] == 0 && !FallbackFace(desc, c[0], other)) << "a font of this system has " << U8(c);
  }
  const std::string text = RunReader("pdftotext", "-enc UTF-8 '" + Written().Pdf + "' -", "poppler-utils").Output;
  EXPECT_NE(text.find(U8(kNoFontA)), std::string::npos) << text;
  EXPECT_NE(text.find(U8(kNoFontB)), std::string::npos) << text;
  std::vector<TWord> line = WordsOf(WordBoxes(Written().Pdf), Memo(u"Missing"));
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].Text, U8(kNoFontA));
  EXPECT_EQ(line[1].Text, U8(kNoFontB));

  const TGrey pdf = RenderPdf(Written().Dir, Written().Pdf);
  const TMemoSpec& m = Memo(u"Missing");
  const auto boxes = InkColumns(pdf, m);
  EXPECT_GT(boxes.second - boxes.first, 10);
  for (const TGrey& g : {ReadJpegPage(Written().Jpeg), ReadTiffPage(Written().Tiff)}) {
    const auto ink = InkColumns(g, m);
    EXPECT_NEAR(ink.first, boxes.first, 1);
    EXPECT_NEAR(ink.second, boxes.second, 1);
  }
}

// The HTML cells of right-to-left memos are right-to-left, and Chromium shows the words of the
// mixed line in the order of the PDF.
TEST(RightToLeftReaders, HtmlCellsAreRightToLeftAndKeepTheLinesOrderInChromium) {
  const std::string html = ReadFile(Written().Html);
  HTMLCheck check = CheckHTMLFiles({Written().Html});
  ASSERT_TRUE(check.Ran);
  for (const std::string& e : check.Errors) ADD_FAILURE() << e;
  for (const TMemoSpec& m : kMemos) {
    const std::string text = U8(m.Text);
    const size_t at = html.find(">" + text + "</td>");
    ASSERT_NE(at, std::string::npos) << text;
    const size_t open = html.rfind("<td", at);
    const std::string cell = html.substr(open, at - open);
    EXPECT_EQ(cell.find(" dir=\"rtl\"") != std::string::npos, m.Rtl) << cell;
  }

  const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    if (ci) FAIL() << "chromium is not installed (Debian package chromium)";
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser check is skipped";
  }
  const std::string printed = Written().Dir.Str("chromium.pdf");
  ReaderResult r = RunReader("chromium",
                             "--headless --no-sandbox --disable-gpu --no-pdf-header-footer --print-to-pdf='" +
                                 printed + "' 'file://" + Written().Html + "'",
                             "chromium", 120);
  ASSERT_TRUE(std::filesystem::exists(printed)) << r.Output;
  KeepOutput(printed);
  // The words of the mixed line, known by a letter of each, left to right.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Hello", "Hello"}, {"world", "world"}, {"2024", "2024"}, {"ש", "Hebrew"}, {"ح", "Arabic 1"}, {"ع", "Arabic 2"}};
  auto order = [&](const std::vector<TWord>& Words) {
    std::vector<std::string> seen;
    for (const TWord& w : Words)
      for (const auto& [key, name] : keys)
        if (w.Text.find(key) != std::string::npos) seen.push_back(name);
    return seen;
  };
  const TMemoSpec& m = Memo(u"Mixed");
  const std::vector<std::string> ours = order(WordsOf(WordBoxes(Written().Pdf), m));
  ASSERT_EQ(ours.size(), keys.size());
  // The browser's page: the line is the one holding the mixed line's words.
  std::vector<TWord> all = WordBoxes(printed), line;
  double y = -1;
  for (const TWord& w : all)
    if (w.Text.find("Hello") != std::string::npos) y = (w.T + w.B) / 2;
  ASSERT_GE(y, 0);
  for (const TWord& w : all)
    if (std::abs((w.T + w.B) / 2 - y) < 4) line.push_back(w);
  std::sort(line.begin(), line.end(), [](const TWord& a, const TWord& b) { return a.L < b.L; });
  EXPECT_EQ(order(line), ours);
}

}  // namespace rtlreaders
