// Printers over Qt's print support: system printers, page layout, jobs, the printer canvas.
#include "platform/print/Printers.h"

#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <fstream>

#include "platform/graphics/QtCanvas_p.h"

FENWIC_IMPLEMENT_CLASS(TPrintDevice, TObject)
FENWIC_IMPLEMENT_CLASS(TPrinterCanvas, TCanvas)

namespace {
QString Q(const String& s) { return QString::fromStdU16String(s); }
String S16(const QString& s) { return s.toStdU16String(); }
}  // namespace

std::vector<String> SystemPrinterNames() {
  std::vector<String> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(S16(n));
  return out;
}

String SystemDefaultPrinterName() { return S16(QPrinterInfo::defaultPrinterName()); }

struct TPrintDevice::TImpl {
  QPrinterInfo Info;
  std::unique_ptr<QPrinter> Printer;
  std::unique_ptr<QPainter> Painter;
  Integer FileDpi = 600;
  std::unique_ptr<std::ofstream> Raw;
};

TPrintDevice::TPrintDevice() : FImpl(std::make_unique<TImpl>()) {}

TPrintDevice::TPrintDevice(const String& printerName) : TPrintDevice() {
  QPrinterInfo info = QPrinterInfo::printerInfo(Q(printerName));
  if (info.isNull()) throw EPrinter(u"Printer \"" + printerName + u"\" is not available");
  FImpl->Info = info;
  FName = printerName;
  FImpl->Printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  FImpl->Printer->setFullPage(false);
  QPageSize def = info.defaultPageSize();
  if (def.isValid()) {
    QSizeF mm = def.size(QPageSize::Millimeter);
    FPaper = def.windowsId() ? def.windowsId() : DMPAPER_USER;
    FWidth = mm.width();
    FHeight = mm.height();
  }
}

std::unique_ptr<TPrintDevice> TPrintDevice::CreateFileDevice(Integer dpi) {
  std::unique_ptr<TPrintDevice> d(new TPrintDevice());
  d->FFileDevice = true;
  d->FName = u"Virtual";
  d->FImpl->FileDpi = dpi > 0 ? dpi : 600;
  return d;
}

TPrintDevice::~TPrintDevice() {
  try {
    if (FPrinting) Abort();
  } catch (...) {
  }
  FCanvas.reset();
}

std::vector<TPrinterPaper> TPrintDevice::Papers() const {
  std::vector<TPrinterPaper> out;
  QList<QPageSize> sizes;
  if (FFileDevice) {
    for (int id = QPageSize::Letter; id <= QPageSize::LastPageSize; ++id) sizes << QPageSize(QPageSize::PageSizeId(id));
  } else {
    sizes = FImpl->Info.supportedPageSizes();
  }
  for (const QPageSize& ps : sizes) {
    if (!ps.isValid() || ps.windowsId() == 0 || ps.windowsId() == DMPAPER_USER) continue;
    QSizeF mm = ps.size(QPageSize::Millimeter);
    out.push_back({ps.windowsId(), S16(ps.name()), mm.width(), mm.height()});
  }
  return out;
}

std::vector<TPrinterBin> TPrintDevice::Bins() const { return {{DMBIN_AUTO, u"Automatically Select"}}; }

Integer TPrintDevice::DefaultPaper() const {
  if (FFileDevice) return DMPAPER_A4;
  QPageSize def = FImpl->Info.defaultPageSize();
  return def.isValid() && def.windowsId() ? def.windowsId() : DMPAPER_A4;
}

TPrinterOrientation TPrintDevice::DefaultOrientation() const { return poPortrait; }

Integer TPrintDevice::DefaultDuplex() const {
  if (FFileDevice) return DMDUP_SIMPLEX;
  switch (FImpl->Info.defaultDuplexMode()) {
    case QPrinter::DuplexLongSide: return DMDUP_VERTICAL;
    case QPrinter::DuplexShortSide: return DMDUP_HORIZONTAL;
    default: return DMDUP_SIMPLEX;
  }
}

void TPrintDevice::SetPaper(Integer paper, double width, double height, TPrinterOrientation orientation) {
  QPageSize ps = paper != DMPAPER_USER ? QPageSize(QPageSize::id(paper)) : QPageSize();
  if (paper != DMPAPER_USER && ps.isValid() && ps.id() != QPageSize::Custom) {
    QSizeF mm = ps.size(QPageSize::Millimeter);
    FPaper = paper;
    FWidth = mm.width();
    FHeight = mm.height();
  } else {
    if (!(width > 0 && height > 0 && width < 100000 && height < 100000)) throw EPrinter(u"Invalid paper size");
    FPaper = DMPAPER_USER;
    FWidth = width;
    FHeight = height;
  }
  FOrientation = orientation;
  if (FPrinting) ApplyLayout();  // takes effect on the next page
}

double TPrintDevice::PaperWidth() const { return FOrientation == poLandscape ? FHeight : FWidth; }
double TPrintDevice::PaperHeight() const { return FOrientation == poLandscape ? FWidth : FHeight; }

Integer TPrintDevice::DpiX() const {
  if (FFileDevice || !FImpl->Printer) return FImpl->FileDpi;
  return FImpl->Printer->logicalDpiX() > 0 ? FImpl->Printer->resolution() : 600;
}
Integer TPrintDevice::DpiY() const { return DpiX(); }

TSize TPrintDevice::PaperSizePixels() const {
  return {Integer(std::lround(PaperWidth() / 25.4 * DpiX())), Integer(std::lround(PaperHeight() / 25.4 * DpiY()))};
}

TRect TPrintDevice::PrintableRect() const {
  TSize paper = PaperSizePixels();
  if (FFileDevice || !FImpl->Printer) return Rect(0, 0, paper.cx, paper.cy);
  QPageLayout layout = FImpl->Printer->pageLayout();
  QMarginsF m = layout.margins(QPageLayout::Millimeter);
  Integer l = Integer(std::lround(m.left() / 25.4 * DpiX())), t = Integer(std::lround(m.top() / 25.4 * DpiY()));
  Integer r = Integer(std::lround(m.right() / 25.4 * DpiX())), b = Integer(std::lround(m.bottom() / 25.4 * DpiY()));
  return Rect(l, t, std::max(l, paper.cx - r), std::max(t, paper.cy - b));
}

void TPrintDevice::ApplyLayout() {
  QPrinter* p = FImpl->Printer.get();
  if (!p) return;
  QPageSize ps = FPaper != DMPAPER_USER ? QPageSize(QPageSize::id(FPaper))
                                         : QPageSize(QSizeF(FWidth, FHeight), QPageSize::Millimeter, QString(),
                                                     QPageSize::ExactMatch);
  if (!ps.isValid()) ps = QPageSize(QSizeF(FWidth, FHeight), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  p->setPageSize(ps);
  p->setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (p->outputFormat() == QPrinter::PdfFormat) p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

TPrinterCanvas* TPrintDevice::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TPrinterCanvas>(this);
  return FCanvas.get();
}

void TPrintDevice::BeginDoc(const String& title, const String& fileName) {
  if (FPrinting) throw EPrinter(u"Printing in progress");
  if (FFileDevice && fileName.empty()) throw EPrinter(u"No printers installed on your system");
  if (FFileDevice || !fileName.empty()) {
    FImpl->Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FImpl->Printer->setOutputFormat(QPrinter::PdfFormat);
    FImpl->Printer->setOutputFileName(Q(fileName));
    FImpl->Printer->setResolution(FFileDevice ? FImpl->FileDpi : DpiX());
    FImpl->Printer->setFullPage(true);
  } else if (!FImpl->Printer) {
    FImpl->Printer = std::make_unique<QPrinter>(FImpl->Info, QPrinter::HighResolution);
  }
  QPrinter* p = FImpl->Printer.get();
  p->setDocName(Q(title.empty() ? String(u"Document") : title));
  p->setCopyCount(FCopies);
  p->setDuplex(FDuplex == DMDUP_VERTICAL ? QPrinter::DuplexLongSide
               : FDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                             : QPrinter::DuplexNone);
  ApplyLayout();
  FImpl->Painter = std::make_unique<QPainter>();
  if (!FImpl->Painter->begin(p)) {
    FImpl->Painter.reset();
    throw EPrinter(fileName.empty() ? u"Printer selected is not valid" : u"Cannot create file \"" + fileName + u"\".");
  }
  FPrinting = true;
  FPageNumber = 1;
  Canvas()->ReleaseDevice();
}

void TPrintDevice::NewPage() {
  if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
  Canvas()->ReleaseDevice();
  ApplyLayout();
  FImpl->Printer->newPage();
  ++FPageNumber;
}

void TPrintDevice::EndDoc() {
  if (!FPrinting) return;
  Canvas()->ReleaseDevice();
  FPrinting = false;
  FImpl->Painter->end();
  FImpl->Painter.reset();
  FPageNumber = 0;
  if (FFileDevice) FImpl->Printer.reset();
}

void TPrintDevice::Abort() {
  if (!FPrinting) return;
  Canvas()->ReleaseDevice();
  FImpl->Printer->abort();
  FPrinting = false;
  if (FImpl->Painter && FImpl->Painter->isActive()) FImpl->Painter->end();
  FImpl->Painter.reset();
  FPageNumber = 0;
}

void TPrintDevice::BeginRawDoc(const String& title, const String& fileName) {
  if (fileName.empty())
    throw EPrinter(u"Printing raw data is only available to a file on this system");
  FImpl->Raw = std::make_unique<std::ofstream>(StringToUtf8(fileName), std::ios::binary);
  if (!*FImpl->Raw) {
    FImpl->Raw.reset();
    throw EPrinter(u"Cannot create file \"" + fileName + u"\".");
  }
}

void TPrintDevice::WriteRaw(const std::string& bytes) {
  if (!FImpl->Raw) throw EPrinter(u"Printer is not currently printing");
  FImpl->Raw->write(bytes.data(), std::streamsize(bytes.size()));
}

void TPrintDevice::EndRawDoc() { FImpl->Raw.reset(); }

// ---- the printer canvas

TPrinterCanvas::TPrinterCanvas(TPrintDevice* device) : FPrinter(device) {
  FFont->SetPixelsPerInch(device->DpiY());
  OnChanging = [this](TObject*) {
    // The font follows the printer's resolution, keeping its point size.
    if (FFont->PixelsPerInch() != FPrinter->DpiY()) {
      Integer size = FFont->Size();
      FFont->SetPixelsPerInch(FPrinter->DpiY());
      FFont->SetSize(size);
    }
  };
}

Integer TPrinterCanvas::GetDeviceCaps(int index) const {
  TSize paper = FPrinter->PaperSizePixels();
  TRect pr = FPrinter->PrintableRect();
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: return FPrinter->DpiX();
    case LOGPIXELSY: return FPrinter->DpiY();
    case HORZRES: return pr.Width();
    case VERTRES: return pr.Height();
    case PHYSICALWIDTH: return paper.cx;
    case PHYSICALHEIGHT: return paper.cy;
    case PHYSICALOFFSETX: return pr.Left;
    case PHYSICALOFFSETY: return pr.Top;
    case HORZSIZE: return Integer(std::lround(pr.Width() * 25.4 / FPrinter->DpiX()));
    case VERTSIZE: return Integer(std::lround(pr.Height() * 25.4 / FPrinter->DpiY()));
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;
  }
}

void TPrinterCanvas::CreateHandle() {
  if (!FPrinter->Printing()) return;  // measuring only: drawing raises
  QPainter* painter = FPrinter->Impl().Painter.get();
  TRect pr = FPrinter->PrintableRect();
  auto dev = CreatePainterDevice(painter, FPrinter->DpiX(), FPrinter->DpiY(), {pr.Width(), pr.Height()}, DT_RASPRINTER);
  dev->PhysicalSize = FPrinter->PaperSizePixels();
  dev->PhysicalOffset = pr.TopLeft();
  dev->BitsPerPixel = 24;
  // A PDF page starts at the paper's corner: move to the printable area.
  painter->resetTransform();
  if (FPrinter->Impl().Printer->fullPage()) painter->translate(pr.Left, pr.Top);
  SetDevice(std::move(dev));
}
