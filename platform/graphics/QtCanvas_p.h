#pragma once
// Private to platform/ .cpp files: the Qt side of canvases and bitmaps.
//
// How the UI layer paints a window through TCanvas:
//
//   void TMyWidget::paintEvent(QPaintEvent*) {
//     QPainter painter(this);                // or a painter on the control's back buffer
//     FCanvas->SetDevice(CreatePainterDevice(&painter, 96, 96, {width(), height()}));
//     Control->Paint();                      // draws on FCanvas
//     FCanvas->ReleaseDevice();              // before the painter ends
//   }
//
// A canvas that must draw at any time (a control's canvas with a back buffer) overrides
// TCanvas::CreateHandle and calls SetDevice(CreateImageDevice(&backBuffer)) there; pixel
// reads and raster operations (pen modes not/xor, InvertRect, DrawFocusRect) then work on
// the buffer. The device never owns the painter given to CreatePainterDevice.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>

#include "platform/graphics/Graphics.h"

// The pixels of a TBitmap.
class TBitmapImage {
 public:
  QImage Image;                  // in the bitmap's own format
  std::unique_ptr<QImage> Paint; // the 32-bit copy being painted on, if any
  QImage Scratch;                // what the canvas of an empty bitmap paints on (discarded)
  // The pixels to draw from: Image itself when the painter draws it as it is (32-bit, with
  // premultiplied alpha), else a copy in that form made on first use and made again once
  // Image has changed. The painter converts a 24-bit, palette or plain-alpha image on every
  // draw, which costs many times the draw itself.
  const QImage& Drawable() {
    const QImage::Format f = Image.format();
    if (Image.isNull() || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied) return Image;
    if (FDrawableKey != Image.cacheKey() || FDrawable.isNull()) {
      FDrawable = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32);
      FDrawableKey = Image.cacheKey();
    }
    return FDrawable;
  }
  // Makes this image, a copy of the pixels of From, draw from From's drawable pixels: made
  // once for the source, they serve every copy instead of one conversion per copy.
  void ShareDrawable(TBitmapImage& From) {
    const QImage& drawable = From.Drawable();
    if (&drawable == &From.Image) return;
    FDrawable = drawable;
    FDrawableKey = Image.cacheKey();
  }

 private:
  QImage FDrawable;
  qint64 FDrawableKey = 0;
};

struct TRegion::Impl {
  QRegion Region;
};

// The target of a canvas: a painter plus what GetDeviceCaps reports.
class TCanvasDevice {
 public:
  TCanvasDevice(QPainter* painter, QImage* image, Integer dpiX, Integer dpiY, TSize size,
                int technology);
  ~TCanvasDevice();

  QPainter* Painter() const { return FPainter; }
  // The image painted on (for pixel reads), or nullptr.
  QImage* Image() const { return FImage; }
  Integer DpiX = ScreenPixelsPerInch, DpiY = ScreenPixelsPerInch;
  TSize Size;            // printable area in pixels (HORZRES, VERTRES)
  TSize PhysicalSize;    // PHYSICALWIDTH/HEIGHT (the paper), defaults to Size
  TPoint PhysicalOffset; // PHYSICALOFFSETX/Y
  int Technology = DT_RASDISPLAY;
  int BitsPerPixel = 32;
  // Called before the device goes away (flushes an image back into a bitmap's format).
  std::function<void()> OnRelease;

  // Owns a painter it opened itself (bitmaps, PDF pages).
  void TakePainter(std::unique_ptr<QPainter> painter);
  // Whether the painter's clip/state still matches the canvas (the canvas sets it).
  bool ClipValid = false;

 private:
  QPainter* FPainter;
  QImage* FImage;
  std::unique_ptr<QPainter> FOwnedPainter;
};

// A device drawing through Painter (not owned) on a surface of Size pixels.
std::unique_ptr<TCanvasDevice> CreatePainterDevice(QPainter* painter, Integer dpiX, Integer dpiY,
                                                   TSize size, int technology = DT_RASDISPLAY);
// A device drawing on an image (a painter is opened on it and owned by the device).
std::unique_ptr<TCanvasDevice> CreateImageDevice(QImage* image, Integer dpi = ScreenPixelsPerInch);

// Colour conversions.
inline QColor ToQColor(TColor c) {
  TColorRef rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
inline TColor FromQRgb(QRgb c) { return TColor(RGB(qRed(c), qGreen(c), qBlue(c))); }

QRegion ToQRegion(const TRegion& r);
TRegion FromQRegion(const QRegion& r);
