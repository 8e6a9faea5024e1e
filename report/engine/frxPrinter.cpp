// The report library's printers: the printer list, the virtual printer, printers over the
// platform's print devices, the printer canvas and the standard paper table.
#include "report/engine/frxPrinter.h"

#include <algorithm>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxRes.h"

// Keeps one process-wide list of printers behind a common interface, so that reports can be laid
// out whether or not the system has a printer. Selecting a list entry initialises it; a system
// printer then opens its device and reads the resolution, paper and margins from it. Requested
// settings are gathered in FMode, handed to the device by RecreateDC and measured back by
// UpdateDeviceCaps. Pages are drawn between BeginDoc and EndDoc through the printer's canvas,
// which attaches to the device while a page is open. EndDoc also drops the bin and duplex chosen
// in the properties dialog.
FENWIC_IMPLEMENT_CLASS(TfrxPrinterCanvas, TCanvas)
FENWIC_IMPLEMENT_CLASS(TfrxCustomPrinter, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxVirtualPrinter, TfrxCustomPrinter)
FENWIC_IMPLEMENT_CLASS(TfrxPrinter, TfrxCustomPrinter)
FENWIC_IMPLEMENT_CLASS(TfrxPrinters, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxPrinterPropertiesForm, TForm)

namespace {

// The job name BeginDoc and BeginRAWDoc give the device when the title is empty.
const char16_t* const DefaultJobName = u"Dira Zezari Document";

// Millimetres of a length in device pixels at Dpi, rounded.
Extended DeviceToMm(Integer Pixels, Integer Dpi) { return Extended(Round(Extended(Pixels) / Dpi * 25.4L)); }
// The opposite direction, to whole pixels: 210 mm at 600 dpi is 210 * 600 / 25.4 = 4960.6, so
// 4961. DeviceToMm turns 4961 back into 210, because it rounds to whole millimetres.
Integer MmToDevice(Extended Mm, Integer Dpi) { return Integer(Round(Mm * Dpi / 25.4L)); }

}  // namespace

// ---- the standard paper table

const TPaperInfo* PaperInfo() {
  // Built on the first call and kept until the program exits, so the returned pointer stays valid
  // between calls. Callers loop up to PAPERCOUNT, not to the vector's size, so StandardPaperSizes
  // must hold at least that many rows.
  static const std::vector<TPaperInfo> table = [] {
    std::vector<TPaperInfo> t;
    for (const TStandardPaperSize& p : StandardPaperSizes) t.push_back({p.Number, String(), p.X, p.Y});
    return t;
  }();
  return table.data();
}

bool FindStandardPaper(Integer APaper, Extended& AWidth, Extended& AHeight) {
  const TPaperInfo* table = PaperInfo();
  for (int i = 0; i < PAPERCOUNT; ++i)
    if (table[i].Typ == APaper) {
      // The table holds tenths of a millimetre: an X of 2100 gives a width of 210.
      AWidth = table[i].X / 10.0L;
      AHeight = table[i].Y / 10.0L;
      return true;
    }
  return false;
}

// ---- the printer canvas

TfrxPrinterCanvas::TfrxPrinterCanvas(TfrxCustomPrinter* APrinter) : FPrinter(APrinter) {}

TfrxPrinterCanvas::~TfrxPrinterCanvas() {
  // FPrinter is not owned and must still exist here. The device is told to let go of this canvas
  // so that it does not keep a pointer to a destroyed one.
  if (Device() && FPrinter->Handle()) FPrinter->Handle()->DetachPage(this);
}

// The point size is read before the resolution changes and set again afterwards, so the font is
// scaled for the new resolution and keeps its size. A resolution that is not positive leaves the
// font alone.
void TfrxPrinterCanvas::UpdateFont() {
  Integer dpi = FPrinter->DPI().Y;
  if (dpi > 0 && FFont->PixelsPerInch() != dpi) {
    Integer size = FFont->Size();
    FFont->SetPixelsPerInch(dpi);
    FFont->SetSize(size);
  }
}

// The font is brought up to date before the inherited step, so text drawn next does not use a font
// scaled for an earlier resolution.
void TfrxPrinterCanvas::Changing() {
  UpdateFont();
  TCanvas::Changing();
}

void TfrxPrinterCanvas::CreateHandle() {
  TPrintDevice* device = FPrinter->Handle();
  // Without an open page the canvas gets no device from here; TfrxPrinter::BeginPage opens the
  // page it draws on.
  if (device && device->PageOpen()) device->AttachPage(this);
}

Integer TfrxPrinterCanvas::GetDeviceCaps(int index) const {
  // An open device answers for itself. The values computed below serve a printer whose Handle() is
  // null, which includes a system printer that could not be opened.
  if (TPrintDevice* device = FPrinter->Handle()) return device->DeviceCaps(index);
  // The virtual printer: its resolution and the sheet it lays out.
  Integer dx = FPrinter->DPI().X, dy = FPrinter->DPI().Y;
  Integer w = MmToDevice(FPrinter->PaperWidth(), dx), h = MmToDevice(FPrinter->PaperHeight(), dy);
  Integer l = MmToDevice(FPrinter->LeftMargin(), dx), t = MmToDevice(FPrinter->TopMargin(), dy);
  Integer r = MmToDevice(FPrinter->RightMargin(), dx), b = MmToDevice(FPrinter->BottomMargin(), dy);
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: return dx;
    case LOGPIXELSY: return dy;
    case PHYSICALWIDTH: return w;
    case PHYSICALHEIGHT: return h;
    case PHYSICALOFFSETX: return l;
    case PHYSICALOFFSETY: return t;
    // The printable area is the sheet less its margins, cut off at 0 when the margins exceed it.
    // A4 at 600 dpi with 5 mm margins: 4961 - 118 - 118 = 4725 pixels.
    case HORZRES: return std::max(0, w - l - r);
    case VERTRES: return std::max(0, h - t - b);
    // The printable width in whole millimetres: 4725 pixels at 600 dpi give 200. The test on dx
    // avoids dividing by zero when no resolution is set.
    case HORZSIZE: return dx > 0 ? Integer(Round(Extended(std::max(0, w - l - r)) * 25.4L / dx)) : 0;
    case VERTSIZE: return dy > 0 ? Integer(Round(Extended(std::max(0, h - t - b)) * 25.4L / dy)) : 0;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;
  }
}

// ---- the printer base

TfrxCustomPrinter::TfrxCustomPrinter(const String& AName, const String& APort)
    : FBins(std::make_unique<TStringList>()),
      FName(AName),
      FPapers(std::make_unique<TStringList>()),
      FPort(APort) {
  // These two entries must stay first in their lists: BinNameToNumber and PaperNameToNumber fall
  // back to entry 0 for an unknown name, and the Init methods add their own entries behind them.
  FBins->AddObject(GetResourceTable()->Get(u"prDefault"), NumberToObject(DMBIN_AUTO));
  FPapers->AddObject(GetResourceTable()->Get(u"prCustom"), NumberToObject(DMPAPER_USER));
  FCanvas = std::make_unique<TfrxPrinterCanvas>(this);
}

TfrxCustomPrinter::~TfrxCustomPrinter() = default;

// Looks at the entries' objects, not their names. With duplicate numbers the first position is
// returned.
Integer TfrxCustomPrinter::BinIndex(Integer ABin) const {
  for (Integer i = 0; i < FBins->Count(); ++i)
    if (ObjectToNumber(FBins->Objects(i)) == ABin) return i;
  return -1;
}

Integer TfrxCustomPrinter::PaperIndex(Integer APaper) const {
  for (Integer i = 0; i < FPapers->Count(); ++i)
    if (ObjectToNumber(FPapers->Objects(i)) == APaper) return i;
  return -1;
}

Integer TfrxCustomPrinter::BinNameToNumber(const String& ABin) const {
  for (Integer i = 0; i < FBins->Count(); ++i)
    if (SameText(FBins->Strings(i), ABin)) return ObjectToNumber(FBins->Objects(i));
  // Entry 0 exists from the constructor on, so this works even before Init, provided nobody
  // empties the list that Bins() hands out.
  return ObjectToNumber(FBins->Objects(0));
}

Integer TfrxCustomPrinter::PaperNameToNumber(const String& APaper) const {
  for (Integer i = 0; i < FPapers->Count(); ++i)
    if (SameText(FPapers->Strings(i), APaper)) return ObjectToNumber(FPapers->Objects(i));
  return ObjectToNumber(FPapers->Objects(0));
}

// ---- the virtual printer

void TfrxVirtualPrinter::Init() {
  // A second run would add the standard papers to the list again.
  if (FInitialized) return;
  FDPI = Point(600, 600);
  FDefPaper = DMPAPER_A4;
  FDefOrientation = poPortrait;
  // Only the defaults are set here. The current sheet stays 0 by 0 mm until SetViewParams gives it
  // a size.
  FDefPaperWidth = 210;
  FDefPaperHeight = 297;
  const TPaperInfo* table = PaperInfo();
  for (int i = 0; i < PAPERCOUNT; ++i) FPapers->AddObject(table[i].Name, NumberToObject(table[i].Typ));
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

void TfrxVirtualPrinter::SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                                       TPrinterOrientation AOrientation) {
  Extended w = 0, h = 0;
  // FindStandardPaper gives portrait sizes, so landscape swaps them: A4 becomes 297 by 210. A
  // custom or unknown paper takes the caller's width and height unswapped, which must therefore
  // already match the orientation.
  if (APaperSize != DMPAPER_USER && FindStandardPaper(APaperSize, w, h)) {
    FPaper = APaperSize;
    if (AOrientation == poLandscape) std::swap(w, h);
    FPaperWidth = w;
    FPaperHeight = h;
  } else {
    FPaper = DMPAPER_USER;
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
  }
  FOrientation = AOrientation;
  FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 5;
}

void TfrxVirtualPrinter::SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                                        TPrinterOrientation AOrientation, Integer ABin, Integer ADuplex,
                                        Integer ACopies) {
  // The sheet is set just as for viewing. The bin is remembered as well, while ADuplex and ACopies
  // have no effect on a printer that prints nothing.
  SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
  FBin = ABin;
}

// ---- a printer of the system

TfrxPrinter::~TfrxPrinter() { ReleaseDevice(); }

void TfrxPrinter::ReleaseDevice() {
  // The canvas is detached first, while the device still exists. FHandle and FDC point to the
  // object FDevice owns, so they are cleared along with it and must not be used afterwards.
  if (FCanvas && FCanvas->Device() && FHandle) FHandle->DetachPage(FCanvas.get());
  FDC = nullptr;
  FHandle = nullptr;
  FDevice.reset();
  FDeviceMode = nullptr;
}

void TfrxPrinter::Init() {
  // FInitialized is set at the very end, so a printer that failed to open is tried again the next
  // time Init is called, while one that is ready returns at once.
  if (FInitialized) return;
  // Open the printer and read its settings (the device mode).
  try {
    FDevice = std::make_unique<TPrintDevice>(FName);
  } catch (const EPrinter&) {
    ReleaseDevice();
    return;
  }
  FHandle = FDevice.get();
  FMode = TfrxDeviceMode();
  FMode.PaperSize = FDevice->DefaultPaper();
  FMode.Orientation = FDevice->DefaultOrientation() == poLandscape ? 2 : 1;
  FMode.DefaultSource = FDevice->DefaultBin();
  FMode.Duplex = FDevice->DefaultDuplex();
  if (FMode.PaperSize == DMPAPER_USER) {
    // The device reports millimetres and the mode holds tenths, so a default width of 100 mm is
    // stored as 1000.
    FMode.PaperWidth = Integer(Round(FDevice->Caps().DefaultWidth * 10));
    FMode.PaperLength = Integer(Round(FDevice->Caps().DefaultHeight * 10));
  }
  FDeviceMode = &FMode;
  // The context and its capabilities.
  if (!RecreateDC() || !UpdateDeviceCaps()) {
    ReleaseDevice();
    return;
  }
  // The defaults are recorded after UpdateDeviceCaps, so the default width and height are the
  // measured ones. SetPrintParams and EndDoc later fall back on FDefBin and FDefDuplex.
  FDefPaper = FMode.PaperSize;
  FDefBin = FMode.DefaultSource;
  FDefDuplex = FMode.Duplex;
  FPaper = FDefPaper;
  FDefPaperWidth = FPaperWidth;
  FDefPaperHeight = FPaperHeight;
  FDefOrientation = FMode.Orientation == 1 ? poPortrait : poLandscape;
  FOrientation = FDefOrientation;
  // Papers and bins; the lists' first entries (256, 7) are there already.
  for (const TPrinterPaper& p : FDevice->Papers())
    if (p.Number != DMPAPER_USER) FPapers->AddObject(p.Name, NumberToObject(p.Number));
  for (const TPrinterBin& b : FDevice->Bins())
    if (b.Number != DMBIN_AUTO) FBins->AddObject(b.Name, NumberToObject(b.Number));
  // -1 means that nothing was chosen in the properties dialog, so SetPrintParams uses the caller's
  // values or the printer's defaults.
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

// Sends paper, bin, duplex and copies from FMode without consulting FMode.Fields. The setters run
// one after another, so a refusal can come after earlier ones have gone through; callers that
// restore FMode after a failure therefore call this again.
bool TfrxPrinter::RecreateDC() {
  if (!FDevice) return false;
  FDC = nullptr;
  try {
    TPrinterOrientation o = FMode.Orientation == 2 ? poLandscape : poPortrait;
    FDevice->SetPaper(FMode.PaperSize, FMode.PaperWidth / 10.0, FMode.PaperLength / 10.0, o);
    FDevice->SetBin(FMode.DefaultSource);
    FDevice->SetDuplex(FMode.Duplex);
    FDevice->SetCopies(FMode.Copies);
  } catch (const EPrinter&) {
    return false;
  }
  // The context is the device itself, and FDC is set only once the settings were accepted. Until
  // then it is null, which makes UpdateDeviceCaps try again.
  FDC = FDevice.get();
  FCanvas->UpdateFont();
  return true;
}

bool TfrxPrinter::UpdateDeviceCaps() {
  if (!FDC && !RecreateDC()) return false;
  FDPI = Point(FDC->DeviceCaps(LOGPIXELSX), FDC->DeviceCaps(LOGPIXELSY));
  // Checked before the conversions below, which divide by the resolution.
  if (FDPI.X == 0 || FDPI.Y == 0) {
    ShowErrorBox(u"Printer selected is not valid");
    return false;
  }
  FPaperHeight = DeviceToMm(FDC->DeviceCaps(PHYSICALHEIGHT), FDPI.Y);
  FPaperWidth = DeviceToMm(FDC->DeviceCaps(PHYSICALWIDTH), FDPI.X);
  FLeftMargin = DeviceToMm(FDC->DeviceCaps(PHYSICALOFFSETX), FDPI.X);
  FTopMargin = DeviceToMm(FDC->DeviceCaps(PHYSICALOFFSETY), FDPI.Y);
  // The right margin is what remains of the sheet. At 600 dpi, a sheet of 4960 pixels (210 mm)
  // with an offset of 100 (4 mm) and a printable width of 4760 (202 mm) leaves 210 - 202 - 4 = 4
  // mm. Each length is rounded first, so margins are whole millimetres.
  FRightMargin = FPaperWidth - DeviceToMm(FDC->DeviceCaps(HORZRES), FDPI.X) - FLeftMargin;
  FBottomMargin = FPaperHeight - DeviceToMm(FDC->DeviceCaps(VERTRES), FDPI.Y) - FTopMargin;
  FCanvas->UpdateFont();
  return true;
}

void TfrxPrinter::SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                                TPrinterOrientation AOrientation) {
  if (APaperSize == DMPAPER_USER) {
    // The margins and the context of an A4 sheet, with the size asked for.
    SetViewParams(DMPAPER_A4, APaperWidth, APaperHeight, AOrientation);
    // Overwrites the A4 size measured by the inner call but keeps its margins. FMode still asks
    // the device for A4, while Paper() answers 256. Without a device the inner call returns early
    // and the size is stored all the same.
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
    FPaper = DMPAPER_USER;
    FOrientation = AOrientation;
    return;
  }
  if (!FDevice) return;
  // Kept so that a refused sheet can be undone. FPaper and FOrientation change only after the
  // device has accepted and been measured.
  TfrxDeviceMode previous = FMode;
  FMode.Fields = TfrxDeviceMode::DM_ORIENTATION | TfrxDeviceMode::DM_PAPERSIZE;
  FMode.PaperSize = APaperSize;
  FMode.Orientation = AOrientation == poLandscape ? 2 : 1;
  if (!RecreateDC()) {
    // The device keeps the sheet it had.
    FMode = previous;
    RecreateDC();
    return;
  }
  if (!UpdateDeviceCaps()) return;
  FPaper = APaperSize;
  FOrientation = AOrientation;
}

void TfrxPrinter::SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                                 TPrinterOrientation AOrientation, Integer ABin, Integer ADuplex, Integer ACopies) {
  if (!FDevice) return;
  TfrxDeviceMode previous = FMode;
  // Flags are added to those already set, whereas SetViewParams replaces them.
  FMode.Fields |= TfrxDeviceMode::DM_ORIENTATION | TfrxDeviceMode::DM_PAPERSIZE | TfrxDeviceMode::DM_COPIES |
                  TfrxDeviceMode::DM_DEFAULTSOURCE;
  if (APaperSize == DMPAPER_USER) {
    FMode.Fields |= TfrxDeviceMode::DM_PAPERLENGTH | TfrxDeviceMode::DM_PAPERWIDTH;
    // The mode describes the sheet as it lies in portrait, with Orientation turning it, so a
    // landscape size is swapped. A landscape sheet 200 mm wide and 100 mm high gives PaperLength
    // 2000 and PaperWidth 1000.
    if (AOrientation == poPortrait) {
      FMode.PaperLength = Integer(Round(APaperHeight * 10));
      FMode.PaperWidth = Integer(Round(APaperWidth * 10));
    } else {
      FMode.PaperLength = Integer(Round(APaperWidth * 10));
      FMode.PaperWidth = Integer(Round(APaperHeight * 10));
    }
  } else {
    FMode.PaperLength = 0;
    FMode.PaperWidth = 0;
  }
  FMode.PaperSize = APaperSize;
  FMode.Orientation = AOrientation == poLandscape ? 2 : 1;
  FMode.Copies = ACopies;
  // Bin 7: the bin chosen in the properties dialog, else the printer's default bin.
  FMode.DefaultSource = ABin != DMBIN_AUTO ? ABin : (FBin != -1 ? FBin : FDefBin);
  // dmNone, dmVertical, dmHorizontal, dmSimplex (0-3): the default, 2, 3, 1.
  Integer duplex = ADuplex == 0 ? FDefDuplex : ADuplex + 1;
  // The shift by one takes dmSimplex (3) to 4, which is no duplex number, so it is mapped to
  // one-sided (1).
  if (duplex == 4) duplex = DMDUP_SIMPLEX;
  // A duplex mode changed in the properties dialog wins over the caller's. The bin works the other
  // way round: there the dialog's choice counts only when the caller passes 7.
  if (FDuplex != -1) duplex = FDuplex;
  if (duplex != DMDUP_SIMPLEX)
    FMode.Fields |= TfrxDeviceMode::DM_DUPLEX;
  else
    FMode.Fields &= ~TfrxDeviceMode::DM_DUPLEX;
  FMode.Duplex = duplex;
  if (!RecreateDC()) {
    // A refused request restores the former mode and sends it again, so FMode and the device
    // agree. FPaper and FOrientation have not been touched yet.
    FMode = previous;
    RecreateDC();
    return;
  }
  FCanvas->Refresh();
  if (UpdateDeviceCaps()) {
    FPaper = APaperSize;
    FOrientation = AOrientation;
  }
}

void TfrxPrinter::BeginDoc() {
  if (!FDevice) throw EPrinter(u"Printer selected is not valid");
  // Set before the job opens and taken back if the device throws, so Printing() does not stay true
  // for a job that never started. The exception still reaches the caller.
  FPrinting = true;
  RecreateDC();
  try {
    FDevice->BeginDoc(FTitle.empty() ? String(DefaultJobName) : FTitle, FFileName);
  } catch (...) {
    FPrinting = false;
    throw;
  }
}

void TfrxPrinter::BeginPage() {
  if (!FDevice) throw EPrinter(u"Printer selected is not valid");
  FDevice->BeginPage();
  // The font is matched to the device's resolution before the first text of the page is drawn.
  FCanvas->UpdateFont();
}

void TfrxPrinter::EndPage() {
  if (FDevice) FDevice->EndPage();
}

void TfrxPrinter::EndDoc() {
  // A job the printing service refused is reported, after the printer is back to idle.
  String error;
  bool failed = false;
  // The exception is held back until the end, since throwing here would skip the reset below and
  // leave the printer marked as printing.
  if (FDevice) try {
      FDevice->EndDoc();
    } catch (const Exception& e) {
      failed = true;
      error = e.Message();
    }
  FPrinting = false;
  // Choices from the properties dialog last for one job: both markers and the mode return to the
  // defaults. Paper, orientation and copies keep their last values.
  FBin = -1;
  FDuplex = -1;
  FMode.DefaultSource = FDefBin;
  FMode.Duplex = FDefDuplex;
  FMode.Fields |= TfrxDeviceMode::DM_DEFAULTSOURCE | TfrxDeviceMode::DM_DUPLEX;
  RecreateDC();
  if (failed) throw EPrinter(error);
}

void TfrxPrinter::Abort() {
  if (FDevice) FDevice->Abort();
  // Goes through EndDoc so that an aborted job gets the same reset as a finished one. EndDoc may
  // throw here too.
  EndDoc();
}

void TfrxPrinter::BeginRAWDoc() {
  if (!FDevice) throw EPrinter(u"Printer selected is not valid");
  // The settings in FMode are sent before the job opens. Unlike BeginDoc, a raw job does not touch
  // FPrinting.
  RecreateDC();
  FDevice->BeginRawDoc(FTitle.empty() ? String(DefaultJobName) : FTitle, FFileName);
}

void TfrxPrinter::WriteRAWDoc(const std::string& buf) {
  if (!FDevice) throw EPrinter(u"Printer selected is not valid");
  FDevice->WriteRaw(buf);
}

void TfrxPrinter::EndRAWDoc() {
  if (FDevice) FDevice->EndRawDoc();
}

void TfrxPrinter::PropertiesDlg() {
  if (!FDevice) return;
  Integer oldDuplex = FMode.Duplex;
  TfrxPrinterPropertiesForm form(nullptr);
  form.SetCaption(FName);
  for (Integer i = 0; i < FBins->Count(); ++i) form.BinCB->Items()->AddObject(FBins->Strings(i), FBins->Objects(i));
  // BinIndex gives -1 when the current bin is not listed; the first entry is then selected.
  form.BinCB->SetItemIndex(std::max<Integer>(0, BinIndex(FMode.DefaultSource)));
  std::vector<Integer> duplexes = FDevice->Caps().Duplexes;
  // One-sided printing is offered even when the device does not list it. It goes to the front,
  // where the fallback selection below finds it.
  if (std::find(duplexes.begin(), duplexes.end(), DMDUP_SIMPLEX) == duplexes.end())
    duplexes.insert(duplexes.begin(), DMDUP_SIMPLEX);
  for (Integer d : duplexes) {
    const char16_t* text = d == DMDUP_VERTICAL     ? u"Two-sided, long edge"
                           : d == DMDUP_HORIZONTAL ? u"Two-sided, short edge"
                                                   : u"One-sided";
    Integer i = form.DuplexCB->Items()->AddObject(text, NumberToObject(d));
    if (d == FMode.Duplex) form.DuplexCB->SetItemIndex(i);
  }
  if (form.DuplexCB->ItemIndex() < 0) form.DuplexCB->SetItemIndex(0);
  // Up to here only the form has been filled, so any other result leaves the mode unchanged.
  if (form.ShowModal() != mrOk) return;
  Integer bin = form.BinCB->ItemIndex(), duplex = form.DuplexCB->ItemIndex();
  if (bin >= 0) FMode.DefaultSource = ObjectToNumber(form.BinCB->Items()->Objects(bin));
  if (duplex >= 0) FMode.Duplex = ObjectToNumber(form.DuplexCB->Items()->Objects(duplex));
  FMode.Fields |= TfrxDeviceMode::DM_DEFAULTSOURCE | TfrxDeviceMode::DM_DUPLEX;
  FBin = FMode.DefaultSource;
  // The duplex mode is remembered only if it was changed, because FDuplex overrides what
  // SetPrintParams is given. Pressing OK without touching it thus leaves the report's own duplex
  // mode in force.
  if (FMode.Duplex != oldDuplex) FDuplex = FMode.Duplex;
  RecreateDC();
}

bool TfrxPrinter::PaperDimensions(Integer APaper, Extended& AWidth, Extended& AHeight) const {
  if (FDevice)
    for (const TPrinterPaper& p : FDevice->Papers())
      if (p.Number == APaper) {
        // The device's own size for a paper number takes precedence over the standard table, which
        // is asked when the device does not list the number or is not open.
        AWidth = p.Width;
        AHeight = p.Height;
        return true;
      }
  return TfrxCustomPrinter::PaperDimensions(APaper, AWidth, AHeight);
}

bool TfrxPrinter::SupportsDuplex(Integer ADuplex) const {
  // One-sided counts as supported whatever the device lists, and without a device no mode is ruled
  // out.
  if (!FDevice || ADuplex == DMDUP_SIMPLEX) return true;
  const std::vector<Integer>& d = FDevice->Caps().Duplexes;
  return std::find(d.begin(), d.end(), ADuplex) != d.end();
}

TPrintQueueState TfrxPrinter::QueueState() {
  if (FDevice) return FDevice->QueueState();
  // A printer that could not be opened: whether the printing service still lists it.
  TPrintQueueState state;
  state.Exists = false;
  // Names are compared exactly here, while TfrxPrinters::IndexOf ignores case.
  for (const String& name : SystemPrinterNames())
    if (name == FName) state.Exists = true;
  return state;
}

TfrxPrinterPropertiesForm::TfrxPrinterPropertiesForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(320);
  SetClientHeight(130);
  // The controls are created with the form as their owner; nothing in this class deletes them.
  BinL = new TLabel(this);
  BinL->SetParent(this);
  BinL->SetCaption(u"Paper source:");
  BinL->SetBounds(12, 16, 110, 16);
  BinCB = new TComboBox(this);
  BinCB->SetParent(this);
  BinCB->SetStyle(csDropDownList);
  BinCB->SetBounds(130, 12, 178, 21);
  DuplexL = new TLabel(this);
  DuplexL->SetParent(this);
  DuplexL->SetCaption(u"Two-sided:");
  DuplexL->SetBounds(12, 48, 110, 16);
  DuplexCB = new TComboBox(this);
  DuplexCB->SetParent(this);
  DuplexCB->SetStyle(csDropDownList);
  DuplexCB->SetBounds(130, 44, 178, 21);
  OkB = new TButton(this);
  OkB->SetParent(this);
  OkB->SetCaption(u"OK");
  // PropertiesDlg applies the choices only for mrOk, so this button's result must stay in step
  // with that test.
  OkB->SetModalResult(mrOk);
  OkB->SetDefault(true);
  OkB->SetBounds(152, 92, 75, 25);
  CancelB = new TButton(this);
  CancelB->SetParent(this);
  CancelB->SetCaption(u"Cancel");
  CancelB->SetModalResult(mrCancel);
  CancelB->SetCancel(true);
  CancelB->SetBounds(233, 92, 75, 25);
}

// ---- the printer list

TfrxPrinters::TfrxPrinters() : FPrinters(std::make_unique<TStringList>()) {
  FillPrinters();
  if (!FPrinterList.empty()) {
    FHasPhysicalPrinters = true;
    // The system's default printer is tried first. If there is none, or it is not in the list, the
    // index stays -1 and the first printer is taken instead.
    SetPrinterIndex(-1);
    if (FPrinterIndex == -1) SetPrinterIndex(0);
  } else {
    // With this entry the list is not empty, so Printer() gives callers a printer to lay out pages
    // with. HasPhysicalPrinters() tells them it is not a real one.
    FPrinterList.push_back(new TfrxVirtualPrinter(GetResourceTable()->Get(u"prVirtual"), String()));
    FPrinters->Add(FPrinterList.back()->Name());
    FHasPhysicalPrinters = false;
    SetPrinterIndex(0);
  }
}

// An empty vector leaves the list empty: no virtual printer is added, the index stays -1 and
// Printer() returns null.
TfrxPrinters::TfrxPrinters(std::vector<TfrxCustomPrinter*> APrinters) : FPrinters(std::make_unique<TStringList>()) {
  for (TfrxCustomPrinter* p : APrinters) {
    FPrinterList.push_back(p);
    FPrinters->Add(p->Name());
  }
  FHasPhysicalPrinters = !FPrinterList.empty();
  if (FHasPhysicalPrinters) SetPrinterIndex(0);
}

TfrxPrinters::~TfrxPrinters() { Clear(); }

// Deletes the printers, so pointers obtained from Items or Printer() are invalid afterwards. The
// index is reset so that Printer() returns null.
void TfrxPrinters::Clear() {
  for (TfrxCustomPrinter* p : FPrinterList) delete p;
  FPrinterList.clear();
  FPrinters->Clear();
  FPrinterIndex = -1;
}

// Names and printers are added in step, so a position in Printers() is also valid for Items(). No
// printer is selected afterwards; the caller has to do that with SetPrinterIndex.
void TfrxPrinters::FillPrinters() {
  Clear();
  for (const TSystemPrinter& p : SystemPrinters()) {
    FPrinterList.push_back(new TfrxPrinter(p.Name, p.Port));
    FPrinters->Add(p.Name);
  }
}

TfrxCustomPrinter* TfrxPrinters::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FPrinterList[size_t(Index)];
}

Integer TfrxPrinters::IndexOf(const String& AName) const {
  for (Integer i = 0; i < Count(); ++i)
    if (SameText(FPrinterList[size_t(i)]->Name(), AName)) return i;
  return -1;
}

void TfrxPrinters::SetPrinterIndex(Integer Value) {
  if (Value == -1) {
    String def = SystemDefaultPrinterName();
    Value = def.empty() ? -1 : IndexOf(def);
  } else if (Value < 0 || Value >= Count()) {
    return;  // outside the list: refused
  }
  FPrinterIndex = Value;
  // Init returns at once for a printer that is ready. One that cannot be opened stays selected all
  // the same, with Initialized() false.
  if (FPrinterIndex != -1) Printer()->Init();
}

namespace {
// A static inside a function is created on first use, so the slot is ready even when other static
// objects ask for the list during start-up.
std::unique_ptr<TfrxPrinters>& PrinterListSlot() {
  static std::unique_ptr<TfrxPrinters> list;
  return list;
}
}  // namespace

TfrxPrinters* GetPrinterList() {
  std::unique_ptr<TfrxPrinters>& list = PrinterListSlot();
  // Creating the list also asks the system for its printers and opens the selected one, so the
  // first call can take longer than later ones.
  if (!list) list = std::make_unique<TfrxPrinters>();
  return list.get();
}

std::unique_ptr<TfrxPrinters> ReplacePrinterList(std::unique_ptr<TfrxPrinters> AList) {
  // The old list is moved out before the new one goes in, so it is not destroyed here. Its
  // printers live on until the caller drops the returned pointer.
  std::unique_ptr<TfrxPrinters> old = std::move(PrinterListSlot());
  PrinterListSlot() = std::move(AList);
  return old;
}
