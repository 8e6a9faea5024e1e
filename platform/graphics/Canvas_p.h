#pragma once
// Private helpers shared by the canvas implementation files.
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include "platform/graphics/FontService.h"
#include "platform/graphics/QtCanvas_p.h"

// The canvas's painter with its clip applied (raises when the canvas cannot draw).
QPainter* CanvasPainter(TCanvas& c);
// Strokes device points with the canvas pen (one-pixel pens rasterised exactly).
void CanvasStrokePath(TCanvas& c, const std::vector<TPoint>& pts, bool closed);
void CanvasStrokePath(TCanvas& c, const TPoint* pts, size_t count, bool closed);
bool CanvasQBrush(TCanvas& c, QBrush& out);
// Fills with the brush. The interior of a figure (Figure true, and every path fill) also
// takes the pen's mode: pmNot inverts it, pmXor combines it, as the outline does.
void CanvasFillDeviceRect(TCanvas& c, const QRect& r, bool Figure = false);
// Exclude (device pixels, may be nullptr) is left out of the fill.
void CanvasFillPath(TCanvas& c, const QPainterPath& path, const QRegion* exclude = nullptr);
TRect CanvasDeviceBounds(const TCanvas& c);
// Whether the painter draws into pixels in memory (images, widgets' back buffers).
inline bool RasterPainter(QPainter* p) {
  const QPaintEngine* e = p->paintEngine();
  return e && e->type() == QPaintEngine::Raster;
}

// Text layout of one ExtTextOut call in device pixels.
struct TTextLayout {
  TFontDesc Desc;
  TFontMetrics Metrics;
  std::vector<Integer> Advances;  // per UTF-16 unit, device pixels
  Integer Width = 0;
};
// Measures text with the canvas font (advances from Dx when given, else from the font
// service, plus the character extra).
void LayoutText(TCanvas& c, StringView text, const Integer* dx, Integer charExtra, TTextLayout& out);
// Draws the glyphs of Text with their left end of the baseline at (x, y) (device
// coordinates, before rotation by Angle degrees counter-clockwise around (ox, oy)).
void DrawGlyphs(QPainter* p, const TTextLayout& layout, StringView text, double x, double y, QColor color,
                TFontStyles style, bool rtl);
// The outline of a glyph of the system font service in font units (y up).
const QPainterPath* SystemGlyphOutline(const TFontDesc& font, std::uint32_t gid, double& unitsPerEm);
// A face that has character C when the font lacks it (system service only).
bool SystemGlyphFallback(const TFontDesc& font, char32_t c, TFontDesc& out, std::uint32_t& gid);
