// A canvas writing a PDF file through Qt's PDF writer.
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/graphics/QtCanvas_p.h"

// Draws pages into a PDF by keeping one painter open on the writer from construction until EndDoc,
// with the base canvas reaching it through the device set here. NewPage works only before EndDoc,
// which the destructor also calls.
FENWIC_IMPLEMENT_CLASS(TPdfCanvas, TCanvas)

struct TPdfCanvas::TImpl {
  // Declared before the painter so that it is destroyed after it, since the painter draws on it.
  std::unique_ptr<QPdfWriter> Writer;
  std::unique_ptr<QPainter> Painter;
  Integer Width = 0, Height = 0, Dpi = 72;
  bool Ended = false;
};

TPdfCanvas::TPdfCanvas(const String& fileName, Integer pageWidth, Integer pageHeight, Integer dpi)
    : FImpl(std::make_unique<TImpl>()) {
  if (pageWidth <= 0 || pageHeight <= 0 || dpi <= 0 || dpi > 10000)
    throw EInvalidGraphicOperation(u"Invalid page size or resolution");
  FImpl->Width = pageWidth;
  FImpl->Height = pageHeight;
  FImpl->Dpi = dpi;
  FImpl->Writer = std::make_unique<QPdfWriter>(QString::fromStdString(StringToUtf8(fileName)));
  FImpl->Writer->setResolution(dpi);
  // Converts pixels to points of 1/72 inch: 2480 pixels at 300 dpi give 595.2 points. ExactMatch
  // keeps that size instead of a nearby standard one.
  QPageSize size(QSizeF(pageWidth * 72.0 / dpi, pageHeight * 72.0 / dpi), QPageSize::Point, QString(),
                 QPageSize::ExactMatch);
  FImpl->Writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  FImpl->Painter = std::make_unique<QPainter>();
  if (!FImpl->Painter->begin(FImpl->Writer.get()))
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\".");
  FPageCount = 1;
  auto dev = CreatePainterDevice(FImpl->Painter.get(), dpi, dpi, {pageWidth, pageHeight}, DT_RASPRINTER);
  dev->BitsPerPixel = 24;
  SetDevice(std::move(dev));
  FFont->SetPixelsPerInch(dpi);
}

TPdfCanvas::~TPdfCanvas() {
  try {
    EndDoc();
  } catch (...) {
  }
}

void TPdfCanvas::NewPage() {
  if (FImpl->Ended) throw EInvalidGraphicOperation(u"The document is finished");
  FImpl->Writer->newPage();
  ++FPageCount;
  if (Device()) Device()->ClipValid = false;
}

void TPdfCanvas::EndDoc() {
  if (FImpl->Ended) return;
  // Set first, so that a repeated call returns at once even if a step below throws.
  FImpl->Ended = true;
  // The device was made with a raw pointer to the painter, so it goes before painting ends.
  ReleaseDevice();
  FImpl->Painter->end();
}

Integer TPdfCanvas::GetDeviceCaps(int index) const { return TCanvas::GetDeviceCaps(index); }
