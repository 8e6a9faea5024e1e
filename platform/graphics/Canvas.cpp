// TCanvas: state (tools, origins, clip, save stack) and the shapes, drawn on a QPainter
// with the platform's pixel conventions. Lines of one-pixel pens are rasterised here
// (Bresenham, last pixel left out, dash patterns continued along a polyline, opaque gaps),
// so that they come out exactly as the drawing code expects.
#include <QPainterPath>
#include <QPolygon>
#include <QVarLengthArray>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/graphics/Canvas_p.h"

FENWIC_PUBLISHED(TCanvas, TPersistent) {
  P.Prop(u"Brush", &TCanvas::Brush, &TCanvas::SetBrush);
  P.Prop(u"CopyMode", &TCanvas::CopyMode, &TCanvas::SetCopyMode).Default(cmSrcCopy);
  P.Prop(u"Font", &TCanvas::Font, &TCanvas::SetFont);
  P.Prop(u"Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

// ---- devices

TCanvasDevice::TCanvasDevice(QPainter* painter, QImage* image, Integer dpiX, Integer dpiY, TSize size,
                             int technology)
    : DpiX(dpiX), DpiY(dpiY), Size(size), PhysicalSize(size), Technology(technology), FPainter(painter), FImage(image) {}

TCanvasDevice::~TCanvasDevice() {
  if (OnRelease) OnRelease();
}

void TCanvasDevice::TakePainter(std::unique_ptr<QPainter> painter) {
  FOwnedPainter = std::move(painter);
  FPainter = FOwnedPainter.get();
}

std::unique_ptr<TCanvasDevice> CreatePainterDevice(QPainter* painter, Integer dpiX, Integer dpiY, TSize size,
                                                   int technology) {
  auto d = std::make_unique<TCanvasDevice>(painter, nullptr, dpiX, dpiY, size, technology);
  if (painter && painter->device() && painter->device()->devType() == QInternal::Image)
    d = std::make_unique<TCanvasDevice>(painter, static_cast<QImage*>(painter->device()), dpiX, dpiY, size, technology);
  return d;
}

std::unique_ptr<TCanvasDevice> CreateImageDevice(QImage* image, Integer dpi) {
  auto d = std::make_unique<TCanvasDevice>(nullptr, image, dpi, dpi, TSize{image->width(), image->height()},
                                           DT_RASDISPLAY);
  d->BitsPerPixel = image->depth();
  auto p = std::make_unique<QPainter>(image);
  d->TakePainter(std::move(p));
  return d;
}

// ---- saved state

struct TCanvas::TSavedState {
  TFont Font;
  TPen Pen;
  TBrush Brush;
  TPoint PenPos;
  Cardinal TextAlign = 0;
  int BkMode = OPAQUE;
  TColor BkColor = clWhite, TextColor = clBlack;
  Integer CharExtra = 0;
  int StretchMode = COLORONCOLOR;
  TPoint WindowOrg, ViewportOrg, BrushOrg;
  std::optional<TRegion> Clip;
};

void TCanvas::CaptureState(TSavedState& s) const {
  s.Font.SetPixelsPerInch(FFont->PixelsPerInch());
  s.Font.Assign(FFont.get());
  s.Pen.Assign(FPen.get());
  s.Brush.Assign(FBrush.get());
  s.PenPos = FPenPos;
  s.TextAlign = FTextAlign;
  s.BkMode = FBkMode;
  s.BkColor = FBkColor;
  s.TextColor = FTextColor;
  s.CharExtra = FCharExtra;
  s.StretchMode = FStretchMode;
  s.WindowOrg = FWindowOrg;
  s.ViewportOrg = FViewportOrg;
  s.BrushOrg = FBrushOrg;
  s.Clip = FClip;
}

void TCanvas::ApplyState(const TSavedState& s) {
  FFont->SetPixelsPerInch(s.Font.PixelsPerInch());
  FFont->Assign(const_cast<TFont*>(&s.Font));
  FPen->Assign(const_cast<TPen*>(&s.Pen));
  FBrush->Assign(const_cast<TBrush*>(&s.Brush));
  FPenPos = s.PenPos;
  FTextAlign = s.TextAlign;
  FBkMode = s.BkMode;
  FBkColor = s.BkColor;
  FTextColor = s.TextColor;
  FCharExtra = s.CharExtra;
  FStretchMode = s.StretchMode;
  FWindowOrg = s.WindowOrg;
  FViewportOrg = s.ViewportOrg;
  FBrushOrg = s.BrushOrg;
  FClip = s.Clip;
  if (FDevice) FDevice->ClipValid = false;
}

// ---- construction

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
  FPen->OnChange = [this](TObject* s) { PenChanged(s); };
  FBrush->OnChange = [this](TObject* s) { BrushChanged(s); };
  FTextColor = FFont->Color();
  FLock = new std::recursive_mutex();
}

TCanvas::~TCanvas() {
  FSaved.clear();
  FDevice.reset();
  delete static_cast<std::recursive_mutex*>(FLock);
}

void TCanvas::SetFont(TFont* value) { FFont->Assign(value); }
void TCanvas::SetPen(TPen* value) { FPen->Assign(value); }
void TCanvas::SetBrush(TBrush* value) { FBrush->Assign(value); }

void TCanvas::FontChanged(TObject*) { FTextColor = FFont->Color(); }
void TCanvas::PenChanged(TObject*) {}
void TCanvas::BrushChanged(TObject*) {
  // As the platform's canvas selects a brush: a solid one makes the background opaque in
  // its colour; any other makes it transparent, with the inverted colour as background.
  if (FBrush->Style() == bsSolid) {
    FBkColor = TColor(ColorToRGB(FBrush->Color()));
    FBkMode = OPAQUE;
  } else {
    FBkColor = TColor(~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
    FBkMode = TRANSPARENT;
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::SetDevice(std::unique_ptr<TCanvasDevice> device) {
  FDevice = std::move(device);
  if (FDevice) {
    FDevice->ClipValid = false;
    if (FFont->PixelsPerInch() != FDevice->DpiY) FFont->SetPixelsPerInch(FDevice->DpiY);
  }
}

std::unique_ptr<TCanvasDevice> TCanvas::ReleaseDevice() { return std::move(FDevice); }

bool TCanvas::HandleAllocated() const { return FDevice != nullptr; }

void TCanvas::RequireDevice() {
  if (!FDevice) CreateHandle();
  if (!FDevice || !FDevice->Painter()) throw EInvalidOperation(u"Canvas does not allow drawing");
}

Integer TCanvas::GetDeviceCaps(int index) const {
  if (!FDevice) const_cast<TCanvas*>(this)->CreateHandle();
  const TCanvasDevice* d = FDevice.get();
  Integer dpiX = d ? d->DpiX : ScreenPixelsPerInch, dpiY = d ? d->DpiY : ScreenPixelsPerInch;
  TSize size = d ? d->Size : TSize{1920, 1080};
  TSize phys = d ? d->PhysicalSize : size;
  switch (index) {
    case TECHNOLOGY: return d ? d->Technology : DT_RASDISPLAY;
    case HORZSIZE: return Integer(std::lround(size.cx * 25.4 / dpiX));
    case VERTSIZE: return Integer(std::lround(size.cy * 25.4 / dpiY));
    case HORZRES: return size.cx;
    case VERTRES: return size.cy;
    case BITSPIXEL: return d ? d->BitsPerPixel : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case PHYSICALWIDTH: return phys.cx;
    case PHYSICALHEIGHT: return phys.cy;
    case PHYSICALOFFSETX: return d ? d->PhysicalOffset.X : 0;
    case PHYSICALOFFSETY: return d ? d->PhysicalOffset.Y : 0;
    default: return 0;
  }
}

Integer TCanvas::MeasureDpi() const { return FDevice ? FDevice->DpiY : ScreenPixelsPerInch; }

void TCanvas::Lock() {
  static_cast<std::recursive_mutex*>(FLock)->lock();
  ++FLockCount;
}
void TCanvas::Unlock() {
  --FLockCount;
  static_cast<std::recursive_mutex*>(FLock)->unlock();
}
bool TCanvas::TryLock() {
  if (!static_cast<std::recursive_mutex*>(FLock)->try_lock()) return false;
  ++FLockCount;
  return true;
}

void TCanvas::Refresh() {}

// ---- coordinates

TPoint TCanvas::LogicalToDevice(TPoint p) const {
  return {p.X - FWindowOrg.X + FViewportOrg.X, p.Y - FWindowOrg.Y + FViewportOrg.Y};
}
TPoint TCanvas::DeviceToLogical(TPoint p) const {
  return {p.X + FWindowOrg.X - FViewportOrg.X, p.Y + FWindowOrg.Y - FViewportOrg.Y};
}

TPoint TCanvas::SetWindowOrg(Integer x, Integer y) {
  TPoint old = FWindowOrg;
  FWindowOrg = {x, y};
  return old;
}
TPoint TCanvas::SetViewportOrg(Integer x, Integer y) {
  TPoint old = FViewportOrg;
  FViewportOrg = {x, y};
  return old;
}
TPoint TCanvas::SetBrushOrg(Integer x, Integer y) {
  TPoint old = FBrushOrg;
  FBrushOrg = {x, y};
  return old;
}

// ---- save / restore

Integer TCanvas::SaveDC() {
  auto s = std::make_unique<TSavedState>();
  CaptureState(*s);
  FSaved.push_back(std::move(s));
  return Integer(FSaved.size());
}

bool TCanvas::RestoreDC(Integer level) {
  Integer n = Integer(FSaved.size());
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return false;
  ApplyState(*FSaved[size_t(level - 1)]);
  FSaved.resize(size_t(level - 1));
  return true;
}

// ---- clipping

namespace {
TRect Normalized(Integer l, Integer t, Integer r, Integer b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return Rect(l, t, r, b);
}
}  // namespace

TRect CanvasDeviceBounds(const TCanvas& c) {
  const TCanvasDevice* d = c.Device();
  if (d) return Rect(0, 0, d->Size.cx, d->Size.cy);
  return Rect(-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
}

int TCanvas::IntersectClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  TPoint a = LogicalToDevice({left, top}), b = LogicalToDevice({right, bottom});
  TRegion r(Normalized(a.X, a.Y, b.X, b.Y));
  if (!FClip) FClip = r;
  else FClip->Combine(TRegion(*FClip), r, RGN_AND);
  if (FDevice) FDevice->ClipValid = false;
  return FClip->Kind();
}

int TCanvas::ExcludeClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  TPoint a = LogicalToDevice({left, top}), b = LogicalToDevice({right, bottom});
  TRegion r(Normalized(a.X, a.Y, b.X, b.Y));
  TRegion base = FClip ? *FClip : TRegion(CanvasDeviceBounds(*this));
  FClip = TRegion();
  FClip->Combine(base, r, RGN_DIFF);
  if (FDevice) FDevice->ClipValid = false;
  return FClip->Kind();
}

int TCanvas::SelectClipRgn(const TRegion* rgn) {
  if (!rgn) {
    FClip.reset();
    if (FDevice) FDevice->ClipValid = false;
    return SIMPLEREGION;
  }
  FClip = *rgn;
  if (FDevice) FDevice->ClipValid = false;
  return FClip->Kind();
}

int TCanvas::ExtSelectClipRgn(const TRegion* rgn, int mode) {
  if (mode == RGN_COPY) return SelectClipRgn(rgn);
  if (!rgn) return ERROR;
  TRegion base = FClip ? *FClip : TRegion(CanvasDeviceBounds(*this));
  TRegion out;
  if (out.Combine(base, *rgn, mode) == ERROR) return ERROR;
  FClip = std::move(out);
  if (FDevice) FDevice->ClipValid = false;
  return FClip->Kind();
}

int TCanvas::SelectClipPolygon(const TPoint* points, int count, int fillMode) {
  std::vector<TPoint> dev(static_cast<size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) dev[size_t(i)] = LogicalToDevice(points[i]);
  TRegion r(dev.data(), count, fillMode);
  return SelectClipRgn(&r);
}

int TCanvas::GetClipBox(TRect& r) {
  if (!FDevice) CreateHandle();  // the whole surface of a device made on demand
  TRect dev;
  int kind;
  if (FClip) {
    dev = FClip->BoundingRect();
    kind = FClip->Kind();
  } else {
    dev = CanvasDeviceBounds(*this);
    kind = SIMPLEREGION;
  }
  TPoint a = DeviceToLogical(dev.TopLeft()), b = DeviceToLogical(dev.BottomRight());
  r = Rect(a.X, a.Y, b.X, b.Y);
  return kind;
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(r);
  return r;
}

bool TCanvas::GetClipRgn(TRegion& rgn) const {
  if (!FClip) return false;
  rgn = *FClip;
  return true;
}

// ---- painter helpers

// The pixels drawing can reach: the device's size, or the painter's own device where the
// canvas gives none (an empty bitmap draws on one scratch pixel). Null when neither is known.
static QRect SurfaceRect(const TCanvas& c, QPainter* p) {
  if (const TCanvasDevice* d = c.Device(); d && d->Size.cx > 0 && d->Size.cy > 0)
    return QRect(0, 0, d->Size.cx, d->Size.cy);
  if (const QPaintDevice* pd = p->device(); pd && pd->width() > 0 && pd->height() > 0)
    return QRect(0, 0, pd->width(), pd->height());
  return QRect();
}

QPainter* CanvasPainter(TCanvas& c) {
  c.RequireDevice();
  TCanvasDevice* d = c.Device();
  QPainter* p = d->Painter();
  if (!d->ClipValid) {
    TRegion clip;
    if (c.GetClipRgn(clip)) p->setClipRegion(ToQRegion(clip));
    else p->setClipping(false);
    // A region set after clipping was switched off does not clip the raster engine's fills
    // until its state is next restored; the drawing calls that do not save the painter's
    // state rely on the clip, so it is brought in here, once per change of the clip.
    p->save();
    p->restore();
    d->ClipValid = true;
  }
  return p;
}

namespace {

// The composition mode and colour of a pen mode; false when nothing is drawn (pmNop).
bool RopFor(TPenMode mode, QColor& color, QPainter::CompositionMode& cm) {
  cm = QPainter::CompositionMode_SourceOver;
  switch (mode) {
    case pmBlack: color = Qt::black; return true;
    case pmWhite: color = Qt::white; return true;
    case pmNop: return false;
    case pmNot: cm = QPainter::RasterOp_NotDestination; return true;
    case pmCopy: return true;
    case pmNotCopy: cm = QPainter::RasterOp_NotSource; return true;
    case pmMergePenNot: cm = QPainter::RasterOp_SourceOrNotDestination; return true;
    case pmMaskPenNot: cm = QPainter::RasterOp_SourceAndNotDestination; return true;
    case pmMergeNotPen: cm = QPainter::RasterOp_NotSourceOrDestination; return true;
    case pmMaskNotPen: cm = QPainter::RasterOp_NotSourceAndDestination; return true;
    case pmMerge: cm = QPainter::RasterOp_SourceOrDestination; return true;
    case pmNotMerge: cm = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case pmMask: cm = QPainter::RasterOp_SourceAndDestination; return true;
    case pmNotMask: cm = QPainter::RasterOp_NotSourceOrNotDestination; return true;
    case pmXor: cm = QPainter::RasterOp_SourceXorDestination; return true;
    case pmNotXor: cm = QPainter::RasterOp_NotSourceXorDestination; return true;
  }
  return true;
}

// Pixels of one-pixel lines, grouped into rectangles: a run along a row or down a column
// is one rectangle, so a long vertical or steep line costs as little as a horizontal one.
// A band of parallel lines adds a rectangle across the band for each step; those merge
// the same way when they share their extent across the band.
class TPixelSink {
 public:
  void Add(int x, int y) { AddRect(x, y, x + 1, y + 1); }
  void AddRect(int x0, int y0, int x1, int y1) {
    if (FHave) {
      if (y0 == FY0 && y1 == FY1 && (x0 == FX1 || x1 == FX0)) {
        if (x0 == FX1) FX1 = x1;
        else FX0 = x0;
        return;
      }
      if (x0 == FX0 && x1 == FX1 && (y0 == FY1 || y1 == FY0)) {
        if (y0 == FY1) FY1 = y1;
        else FY0 = y0;
        return;
      }
    }
    Flush();
    FHave = true;
    FX0 = x0;
    FX1 = x1;
    FY0 = y0;
    FY1 = y1;
  }
  void Flush() {
    if (FHave) Rects.push_back(QRect(FX0, FY0, FX1 - FX0, FY1 - FY0));
    FHave = false;
  }
  // A line or a frame makes a few rectangles: those stay off the heap.
  QVarLengthArray<QRect, 8> Rects;

 private:
  bool FHave = false;
  int FX0 = 0, FX1 = 0, FY0 = 0, FY1 = 0;
};

// The pixels of the one-pixel line from A to B (the last pixel left out) whose position lies
// within [L, R] x [T, B]: Visit(k, x, y) for step k. Only those steps are visited, so that a
// line far longer than the surface (from a damaged or huge picture) costs no more than one
// across it. Returns the number of steps of the whole line.
template <class TVisit>
long long WalkLine(TPoint a, TPoint b, long long L, long long T, long long R, long long B, TVisit&& visit) {
  long long dx = (long long)b.X - a.X, dy = (long long)b.Y - a.Y;
  long long adx = std::llabs(dx), ady = std::llabs(dy);
  long long steps = std::max(adx, ady);
  if (steps == 0) return 0;
  bool xMajor = adx >= ady;
  long long major0 = xMajor ? a.X : a.Y, sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
  long long minor0 = xMajor ? a.Y : a.X, dMinor = xMajor ? dy : dx;
  long long lo = xMajor ? L : T, hi = xMajor ? R : B;
  // Steps whose major coordinate lies in [lo, hi].
  long long k0 = 0, k1 = steps - 1;
  if (sMajor > 0) {
    k0 = std::max(k0, lo - major0);
    k1 = std::min(k1, hi - major0);
  } else {
    k0 = std::max(k0, major0 - hi);
    k1 = std::min(k1, major0 - lo);
  }
  // And whose minor coordinate lies near [lo2, hi2] (the minor moves at most one a step).
  long long lo2 = xMajor ? T : L, hi2 = xMajor ? B : R;
  if (dMinor != 0 && k0 <= k1) {
    // minor(k) ~ minor0 + k * dMinor / steps
    auto kAt = [&](long long m) { return (long double)(m - minor0) * steps / dMinor; };
    long double ka = kAt(lo2), kb = kAt(hi2);
    if (ka > kb) std::swap(ka, kb);
    k0 = std::max<long long>(k0, (long long)std::floor(ka) - 2);
    k1 = std::min<long long>(k1, (long long)std::ceil(kb) + 2);
  } else if (dMinor == 0 && (minor0 < lo2 || minor0 > hi2)) {
    k1 = -1;
  }
  for (long long k = std::max(0LL, k0); k <= k1; ++k) {
    long long major = major0 + sMajor * k;
    // The minor coordinate rounded to the nearest pixel (halves away from the start).
    long long num = 2 * k * std::llabs(dMinor) + steps;
    long long minor = minor0 + (dMinor >= 0 ? 1 : -1) * (num / (2 * steps));
    visit(k, xMajor ? major : minor, xMajor ? minor : major);
  }
  return steps;
}

}  // namespace

// Dash patterns of cosmetic pens in pixels (on, off, ...).
static const std::vector<int>& CosmeticPattern(TPenStyle s) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3}, alt{1, 1};
  switch (s) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    case psAlternate: return alt;
    default: return solid;
  }
}

namespace {

// Whether the pen draws one-pixel lines rasterised here (the platform's cosmetic pens).
bool CosmeticPen(const TPen* pen) {
  return pen->Width() <= 1 && (!pen->Geometric() || pen->Style() != psUserStyle);
}

// The pattern of a cosmetic pen as one flag per pixel of its period (empty: solid).
std::vector<bool> PatternFlags(const TPen* pen) {
  const std::vector<int>& pattern = CosmeticPattern(pen->Style());
  std::vector<bool> onAt;
  for (size_t i = 0; i < pattern.size(); ++i) onAt.insert(onAt.end(), size_t(pattern[i]), i % 2 == 0);
  return onAt;
}

// The device pixels worth visiting: the clip's box on the surface, widened by one pixel, so
// that a figure far larger than the surface costs no more than one across it.
QRect StrokeArea(TCanvas& c, QPainter* p) {
  QRect area = p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : QRect();
  const QRect dev = SurfaceRect(c, p);
  if (!dev.isNull()) area = area.isNull() ? dev : area.intersected(dev);
  if (area.isNull()) area = QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE);
  return area.adjusted(-1, -1, 1, 1);
}

// The painter's composition mode and antialiasing as one drawing call wants them, put back
// as they were when it ends. Saving and restoring the whole painter state instead copies the
// pen, brush, font, clip and transform twice per call, which costs more than drawing a short
// line or a small rectangle.
class TPainterModes {
 public:
  TPainterModes(QPainter* p, QPainter::CompositionMode cm, bool NoAntialiasing = true)
      : FPainter(p), FMode(p->compositionMode()), FWanted(cm) {
    if (FMode != cm) p->setCompositionMode(cm);
    FAntialiased = NoAntialiasing && p->testRenderHint(QPainter::Antialiasing);
    if (FAntialiased) p->setRenderHint(QPainter::Antialiasing, false);
  }
  ~TPainterModes() {
    if (FAntialiased) FPainter->setRenderHint(QPainter::Antialiasing, true);
    if (FMode != FWanted) FPainter->setCompositionMode(FMode);
  }
  TPainterModes(const TPainterModes&) = delete;
  TPainterModes& operator=(const TPainterModes&) = delete;

 private:
  QPainter* FPainter;
  QPainter::CompositionMode FMode, FWanted;
  bool FAntialiased = false;
};

void DrawRectsOf(TCanvas& c, QPainter* p, const QColor& color, TPixelSink& on, TPixelSink& off);

// Fills the rectangles of the pattern's gaps (with the background colour when it is opaque)
// and of its dashes with the pen colour. A raster painter fills a few with the colour each
// (the same pixels as a brush fill, without changing its pen and brush); many go out in one
// call per colour, as they do on other painters (whose callers save the painter's state).
void DrawPenRects(TCanvas& c, QPainter* p, const QColor& color, TPixelSink& on, TPixelSink& off) {
  on.Flush();
  off.Flush();
  if (!RasterPainter(p)) {
    DrawRectsOf(c, p, color, on, off);
    return;
  }
  const bool gaps = !off.Rects.empty() && c.GetBkMode() == OPAQUE;
  if (on.Rects.size() + (gaps ? off.Rects.size() : 0) <= 8) {
    if (gaps) {
      const QColor bk = ToQColor(c.GetBkColor());
      for (const QRect& r : off.Rects) p->fillRect(r, bk);
    }
    for (const QRect& r : on.Rects) p->fillRect(r, color);
    return;
  }
  // Many rectangles (slanted lines, patterns): one call per colour, which sets the fill up
  // once; the painter's pen and brush are put back after.
  const QPen pen = p->pen();
  const QBrush brush = p->brush();
  DrawRectsOf(c, p, color, on, off);
  p->setPen(pen);
  p->setBrush(brush);
}

void DrawRectsOf(TCanvas& c, QPainter* p, const QColor& color, TPixelSink& on, TPixelSink& off) {
  p->setPen(Qt::NoPen);
  if (!off.Rects.empty() && c.GetBkMode() == OPAQUE) {
    p->setBrush(ToQColor(c.GetBkColor()));
    p->drawRects(off.Rects.data(), int(off.Rects.size()));
  }
  if (!on.Rects.empty()) {
    p->setBrush(color);
    p->drawRects(on.Rects.data(), int(on.Rects.size()));
  }
}

// The pixels of the outline Pts as a cosmetic pen draws them (dashes in On, gaps in Off).
void HairlinePixels(TCanvas& c, const QRect& area, std::span<const TPoint> pts, bool closed, TPixelSink& on,
                    TPixelSink& off) {
  const std::vector<bool> onAt = PatternFlags(c.Pen());
  long long dist = 0;
  const size_t n = pts.size();
  const size_t segs = closed ? n : n - 1;
  for (size_t sIdx = 0; sIdx < segs; ++sIdx) {
    const TPoint a = pts[sIdx], b = pts[(sIdx + 1) % n];
    if (onAt.empty() && (a.X == b.X) != (a.Y == b.Y)) {
      // A solid horizontal or vertical segment: its pixels within the area are one run
      // (from A up to B, B left out), the same pixels the walk below would visit.
      const bool horizontal = a.Y == b.Y;
      const long long from = horizontal ? a.X : a.Y, to = horizontal ? b.X : b.Y;
      const long long fixed = horizontal ? a.Y : a.X;
      const long long lo = horizontal ? area.left() : area.top(), hi = horizontal ? area.right() : area.bottom();
      const long long acrossLo = horizontal ? area.top() : area.left();
      const long long acrossHi = horizontal ? area.bottom() : area.right();
      const long long first = std::max(from < to ? from : to + 1, lo), last = std::min(from < to ? to - 1 : from, hi);
      dist += std::llabs(to - from);
      if (first <= last && fixed >= acrossLo && fixed <= acrossHi) {
        if (horizontal) on.AddRect(int(first), int(fixed), int(last + 1), int(fixed + 1));
        else on.AddRect(int(fixed), int(first), int(fixed + 1), int(last + 1));
      }
      continue;
    }
    dist += WalkLine(a, b, area.left(), area.top(), area.right(), area.bottom(),
                     [&](long long k, long long x, long long y) {
                       if (onAt.empty() || onAt[size_t((dist + k) % (long long)onAt.size())]) on.Add(int(x), int(y));
                       else off.Add(int(x), int(y));
                     });
  }
}

// The round end of a solid pen of width w as the painter draws it: for each row from
// -(w div 2) to (w - 1) div 2 about the point, the columns from -Left to Right it covers
// (Left < 0: none). Made once per width by letting the painter draw a dot.
struct TPenDot {
  std::vector<int> Left, Right;
};
const TPenDot& PenDot(int w) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TPenDot>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = cache[w];
  if (slot) return *slot;
  slot = std::make_unique<TPenDot>();
  const int c = w / 2 + 3, size = w + 6;
  QImage img(size, size, QImage::Format_Grayscale8);
  img.fill(0);
  {
    QPainter p(&img);
    QPen qp(Qt::white);
    qp.setWidth(w);
    qp.setCapStyle(Qt::RoundCap);
    p.setPen(qp);
    const double o = w % 2 ? 0.5 : 0.0;
    QPainterPath path;
    path.moveTo(c + o, c + o);
    path.lineTo(c + o + 1e-3, c + o);  // a line of no length draws nothing
    p.drawPath(path);
  }
  for (int dy = -(w / 2); dy <= (w - 1) / 2; ++dy) {
    const uchar* row = img.constScanLine(c + dy);
    int l = 1, r = -1;
    for (int x = 0; x < size; ++x)
      if (row[x]) {
        if (r < l) l = x - c;  // first covered column
        r = x - c;
      }
    slot->Left.push_back(r >= l ? -l : -1);
    slot->Right.push_back(r);
  }
  return *slot;
}

// A solid wide pen along a path of horizontal and vertical segments, as rectangles: every
// segment covers, across the line through pixel c, the pixels c - w div 2 to c + (w - 1) div 2,
// and along it the pixels from its lower end up to (not including) its upper end; square
// ends and mitred corners reach w div 2 before and (w - 1) div 2 beyond, and round ends and
// joins add the pen's dot about the point. Drawing a pixel twice with an opaque colour leaves
// it as drawing it once, so the pieces may overlap. The pixels are those the painter fills
// when it strokes the path. False when the path has a slanted segment, other ends or joins,
// flat ends of an odd width or a width beyond 256: the painter strokes it then.
bool WideAxisStroke(std::span<const TPoint> pts, bool closed, int w, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                    const QRect& area, std::vector<QRect>& out) {
  const bool roundCap = cap == Qt::RoundCap, squareCap = cap == Qt::SquareCap;
  const bool roundJoin = join == Qt::RoundJoin, miterJoin = join == Qt::MiterJoin || join == Qt::SvgMiterJoin;
  if (!(roundCap || squareCap || cap == Qt::FlatCap) || !(roundJoin || miterJoin) || pts.size() < 2 || w > 256)
    return false;
  // A flat end of an odd width falls on pixel centres, where the painter's choice of pixel
  // depends on rounding: it strokes those itself.
  if (cap == Qt::FlatCap && w % 2 && !closed) return false;
  const size_t n = pts.size();
  for (size_t i = 0; i + 1 < n; ++i)
    if (pts[i].X != pts[i + 1].X && pts[i].Y != pts[i + 1].Y) return false;
  if (closed && pts[n - 1].X != pts[0].X && pts[n - 1].Y != pts[0].Y) return false;
  const long long before = w / 2, after = (w - 1) / 2;
  const QRect limit = area.adjusted(-1, -1, 1, 1);
  auto add = [&](long long x0, long long y0, long long x1, long long y1) {  // inclusive pixels
    x0 = std::max<long long>(x0, limit.left());
    y0 = std::max<long long>(y0, limit.top());
    x1 = std::min<long long>(x1, limit.right());
    y1 = std::min<long long>(y1, limit.bottom());
    if (x0 <= x1 && y0 <= y1) out.push_back(QRect(int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1)));
  };
  auto disc = [&](TPoint p) {
    const TPenDot& dot = PenDot(w);
    for (size_t k = 0; k < dot.Left.size(); ++k)
      if (dot.Left[k] >= 0) {
        const long long y = Int64(p.Y) - before + Int64(k);
        add(Int64(p.X) - dot.Left[k], y, Int64(p.X) + dot.Right[k], y);
      }
  };
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const TPoint a = pts[i], b = pts[(i + 1) % n];
    // An end of the path (open paths only) takes the cap; every other point the join.
    const bool startEnd = !closed && i == 0, finishEnd = !closed && i + 1 == segs;
    auto reachBeyond = [&](bool isEnd) { return isEnd ? squareCap : miterJoin; };
    if (a.X == b.X && a.Y == b.Y) {
      if (reachBeyond(startEnd) || reachBeyond(finishEnd)) add(Int64(a.X) - before, Int64(a.Y) - before, Int64(a.X) + after, Int64(a.Y) + after);
      continue;
    }
    const bool horizontal = a.Y == b.Y;
    const long long lo = horizontal ? std::min(a.X, b.X) : std::min(a.Y, b.Y);
    const long long hi = horizontal ? std::max(a.X, b.X) : std::max(a.Y, b.Y);
    // Which end is which along the axis.
    const bool aLow = (horizontal ? a.X : a.Y) == lo;
    const bool lowReach = reachBeyond(aLow ? startEnd : finishEnd), highReach = reachBeyond(aLow ? finishEnd : startEnd);
    const long long from = lowReach ? lo - before : lo;
    const long long to = highReach ? hi + after : hi - 1;
    const long long c = horizontal ? a.Y : a.X;
    if (horizontal) add(from, c - before, to, c + after);
    else add(c - before, from, c + after, to);
  }
  for (size_t i = 0; i < n; ++i) {
    const bool isEnd = !closed && (i == 0 || i + 1 == n);
    if (isEnd ? roundCap : roundJoin) disc(pts[i]);
  }
  return true;
}

}  // namespace

// Draws the outline Points (device coordinates) with the current pen. Closed adds the
// segment back to the first point and then includes every vertex.
void CanvasStrokePath(TCanvas& c, const std::vector<TPoint>& pts, bool closed) {
  CanvasStrokePath(c, pts.data(), pts.size(), closed);
}

void CanvasStrokePath(TCanvas& c, const TPoint* ptsData, size_t count, bool closed) {
  TPen* pen = c.Pen();
  if (pen->Style() == psClear || count < 2) return;
  QColor color = ToQColor(pen->Color());
  QPainter::CompositionMode cm;
  if (!RopFor(pen->Mode(), color, cm)) return;
  QPainter* p = CanvasPainter(c);
  const std::span<const TPoint> pts(ptsData, count);
  if (CosmeticPen(pen) && RasterPainter(p)) {
    // Lines and frames of one pixel, the bulk of what forms and reports draw: the pixels
    // are filled as rectangles under the pen's mode, and only that mode and the
    // antialiasing are set for them.
    TPainterModes modes(p, cm);
    TPixelSink on, off;
    HairlinePixels(c, StrokeArea(c, p), pts, closed, on, off);
    DrawPenRects(c, p, color, on, off);
    return;
  }
  p->save();
  p->setCompositionMode(cm);
  p->setRenderHint(QPainter::Antialiasing, false);
  if (CosmeticPen(pen)) {
    // The pattern runs on along the polyline.
    TPixelSink on, off;
    HairlinePixels(c, StrokeArea(c, p), pts, closed, on, off);
    DrawPenRects(c, p, color, on, off);
  } else {
    int w = std::max(1, pen->Width());
    QPen qp(color);
    qp.setWidth(w);
    if (pen->Geometric()) {
      qp.setCapStyle(pen->EndCap() == pecFlat ? Qt::FlatCap : pen->EndCap() == pecSquare ? Qt::SquareCap : Qt::RoundCap);
      qp.setJoinStyle(pen->JoinStyle() == pjsBevel ? Qt::BevelJoin : pen->JoinStyle() == pjsMiter ? Qt::MiterJoin : Qt::RoundJoin);
      if (pen->Style() == psUserStyle && !pen->UserDash().empty()) {
        QList<qreal> dashes;
        for (Cardinal d : pen->UserDash()) dashes << std::max(0.001, double(d) / w);
        if (dashes.size() % 2) dashes << dashes.back();
        qp.setDashPattern(dashes);
      } else if (pen->Style() >= psDash && pen->Style() <= psDashDotDot) {
        Qt::PenStyle ps[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        qp.setStyle(ps[pen->Style()]);
      }
    } else {
      qp.setCapStyle(Qt::RoundCap);
      qp.setJoinStyle(Qt::RoundJoin);
    }
    p->setPen(qp);
    p->setBrush(Qt::NoBrush);
    if (c.GetBkMode() == OPAQUE) {
      p->setBackgroundMode(Qt::OpaqueMode);
      p->setBackground(ToQColor(c.GetBkColor()));
    } else {
      p->setBackgroundMode(Qt::TransparentMode);
    }
    // A pen of width w covers, across the line through pixel c, the pixels c - w div 2 to
    // c - w div 2 + w - 1 (an even width lies one pixel more before the line than after
    // it). The stroke's edges then fall on pixel edges: odd widths run through the pixel
    // centres, even widths along the pixels' top-left corners. Dashed geometric pens run
    // along the pixel edges so that a dash of n pixels covers exactly n pixels from the start.
    double o = qp.style() == Qt::SolidLine && w % 2 == 1 ? 0.5 : 0.0;
    // Frames and boxes (horizontal and vertical lines with an opaque solid pen) are filled as
    // rectangles, which costs far less than stroking them.
    std::vector<QRect> rects;
    if (qp.style() == Qt::SolidLine && cm == QPainter::CompositionMode_SourceOver &&
        WideAxisStroke(pts, closed, w, qp.capStyle(), qp.joinStyle(), StrokeArea(c, p), rects)) {
      p->setPen(Qt::NoPen);
      p->setBrush(color);
      if (!rects.empty()) p->drawRects(rects.data(), int(rects.size()));
      p->restore();
      return;
    }
    auto stroke = [&](const TPoint* from, size_t count, bool close) {
      QPainterPath path;
      path.moveTo(from[0].X + o, from[0].Y + o);
      for (size_t i = 1; i < count; ++i) path.lineTo(from[i].X + o, from[i].Y + o);
      if (close) path.closeSubpath();
      p->drawPath(path);
    };
    // The painter strokes a wide path in a time that grows with the square of its points
    // when the path crosses itself often (a jagged data line, a polyline from a file). A
    // long solid path with round ends and joins goes out in pieces that share their end
    // points: the round ends meeting there cover what the round join would, and drawing a
    // pixel twice with an opaque colour leaves it as drawing it once.
    constexpr size_t kPiece = 24;
    if (pts.size() > kPiece && qp.style() == Qt::SolidLine && qp.capStyle() == Qt::RoundCap &&
        qp.joinStyle() == Qt::RoundJoin && cm == QPainter::CompositionMode_SourceOver) {
      std::vector<TPoint> all(pts.begin(), pts.end());
      if (closed) all.push_back(pts[0]);
      for (size_t k = 0; k + 1 < all.size(); k += kPiece - 1) stroke(all.data() + k, std::min(all.size() - k, kPiece), false);
    } else {
      stroke(pts.data(), pts.size(), closed);
    }
  }
  p->restore();
}

// Draws the one-pixel lines from A + d to B + d for every offset d from First to Last
// (across Y when AlongY, else across X), each as MoveTo and LineTo would. Where the lines
// cannot share a pixel (offsets across the line's minor axis, or a line at 45 degrees), a
// cosmetic pen's band is rasterised once: every step of the line is one rectangle across
// the band, and steps of equal position merge, so a thick line of w pixels costs about as
// much as one line. Other pens draw the lines one after another. Only the offsets whose
// line can meet the surface are visited.
// The most lines of a band drawn one after another.
constexpr long long kMaxBandStrokes = 4096;

void CanvasStrokeBand(TCanvas& c, TPoint a, TPoint b, Integer first, Integer last, bool alongY) {
  TPen* pen = c.Pen();
  if (pen->Style() == psClear || last < first) return;
  QColor color = ToQColor(pen->Color());
  QPainter::CompositionMode cm;
  if (!RopFor(pen->Mode(), color, cm)) return;
  QPainter* p = CanvasPainter(c);
  const QRect area = StrokeArea(c, p);
  // Offsets whose line lies across the area (wide pens reach their width further; a pen wider
  // than the area is taken as that wide, so that a damaged picture cannot ask for millions of
  // strokes that all cover the same surface).
  const long long lo = alongY ? std::min(a.Y, b.Y) : std::min(a.X, b.X);
  const long long hi = alongY ? std::max(a.Y, b.Y) : std::max(a.X, b.X);
  const long long areaLo = alongY ? area.top() : area.left(), areaHi = alongY ? area.bottom() : area.right();
  const long long reach = std::min<long long>(std::max(1, pen->Width()), areaHi - areaLo + 1);
  const long long d0 = std::max<long long>(first, areaLo - hi - reach);
  const long long d1 = std::min<long long>(last, areaHi - lo + reach);
  if (d0 > d1) return;
  const long long adx = std::llabs((long long)b.X - a.X), ady = std::llabs((long long)b.Y - a.Y);
  const bool xMajor = adx >= ady;
  if (!CosmeticPen(pen) || !(alongY == xMajor || adx == ady)) {
    auto shift = [&](TPoint q, long long d) {
      return alongY ? TPoint{q.X, Integer(q.Y + d)} : TPoint{Integer(q.X + d), q.Y};
    };
    if (d1 - d0 >= kMaxBandStrokes) {
      // So many lines (a long line moved along its own length, from a damaged or oddly scaled
      // picture) cover the figure between the first and the last: it is filled with the pen's
      // colour under its mode, on the part of the area it reaches; a wide pen's first and last
      // lines add its width.
      auto corner = [&](TPoint q, long long d) {
        return alongY ? QPointF(q.X, double(q.Y) + double(d)) : QPointF(double(q.X) + double(d), q.Y);
      };
      QPainterPath band;
      band.addPolygon(QPolygonF({corner(a, d0), corner(b, d0), corner(b, d1 + 1), corner(a, d1 + 1)}));
      band.closeSubpath();
      QPainterPath clip;
      clip.addRect(QRectF(area));
      p->save();
      p->setCompositionMode(cm);
      p->setRenderHint(QPainter::Antialiasing, false);
      p->fillPath(band.intersected(clip), color);
      p->restore();
      if (!CosmeticPen(pen))
        for (long long d : {d0, d1}) {
          const TPoint line[2] = {shift(a, d), shift(b, d)};
          CanvasStrokePath(c, line, 2, false);
        }
      return;
    }
    for (long long d = d0; d <= d1; ++d) {
      const TPoint line[2] = {shift(a, d), shift(b, d)};
      CanvasStrokePath(c, line, 2, false);
    }
    return;
  }
  const bool raster = RasterPainter(p);
  std::optional<TPainterModes> modes;
  if (raster) {
    modes.emplace(p, cm);
  } else {
    p->save();
    p->setCompositionMode(cm);
    p->setRenderHint(QPainter::Antialiasing, false);
  }
  const std::vector<bool> onAt = PatternFlags(pen);
  TPixelSink on, off;
  // The steps whose band meets the area: the band widens the area the other way.
  const long long L = alongY ? area.left() : area.left() - d1, R = alongY ? area.right() : area.right() - d0;
  const long long T = alongY ? area.top() - d1 : area.top(), B = alongY ? area.bottom() - d0 : area.bottom();
  WalkLine(a, b, L, T, R, B, [&](long long k, long long x, long long y) {
    const long long from = (alongY ? y : x) + d0, to = (alongY ? y : x) + d1 + 1;
    const int f = int(std::clamp(from, areaLo - 1, areaHi + 1)), t = int(std::clamp(to, areaLo - 1, areaHi + 1));
    if (f >= t) return;
    TPixelSink& sink = onAt.empty() || onAt[size_t(k % (long long)onAt.size())] ? on : off;
    if (alongY) sink.AddRect(int(x), f, int(x) + 1, t);
    else sink.AddRect(f, int(y), t, int(y) + 1);
  });
  DrawPenRects(c, p, color, on, off);
  if (!raster) p->restore();
}

// The brush of the canvas as a Qt brush (pattern origin at the brush origin).
bool CanvasQBrush(TCanvas& c, QBrush& out) {
  TBrush* b = c.Brush();
  if (b->Style() == bsClear) return false;
  QColor color = ToQColor(b->Color());
  switch (b->Style()) {
    case bsSolid: out = QBrush(color); break;
    case bsHorizontal: out = QBrush(color, Qt::HorPattern); break;
    case bsVertical: out = QBrush(color, Qt::VerPattern); break;
    case bsFDiagonal: out = QBrush(color, Qt::BDiagPattern); break;
    case bsBDiagonal: out = QBrush(color, Qt::FDiagPattern); break;
    case bsCross: out = QBrush(color, Qt::CrossPattern); break;
    case bsDiagCross: out = QBrush(color, Qt::DiagCrossPattern); break;
    default: out = QBrush(color); break;
  }
  if (b->Bitmap() && !b->Bitmap()->Empty()) out = QBrush(b->Bitmap()->Image().Image);
  // Patterns are anchored at the brush origin (device pixels).
  const TPoint org = c.GetBrushOrg();
  if ((org.X || org.Y) && out.style() != Qt::SolidPattern) out.setTransform(QTransform::fromTranslate(org.X, org.Y));
  return true;
}

namespace {
// The raster operation of a figure's interior: the pen's mode applied to the brush. False
// when the mode paints nothing (pmNop).
bool FigureFillMode(TCanvas& c, QBrush& brush, QPainter::CompositionMode& cm) {
  cm = QPainter::CompositionMode_SourceOver;
  const TPenMode mode = c.Pen()->Mode();
  if (mode == pmCopy) return true;
  QColor color = brush.color();
  if (!RopFor(mode, color, cm)) return false;
  brush.setColor(color);  // pmBlack and pmWhite replace the colour
  return true;
}
}  // namespace

// Fills a path/rect/region with the brush, respecting the background mode for hatches.
static void PrepareFill(TCanvas& c, QPainter* p) {
  if (c.GetBkMode() == OPAQUE) {
    p->setBackgroundMode(Qt::OpaqueMode);
    p->setBackground(ToQColor(c.GetBkColor()));
  } else {
    p->setBackgroundMode(Qt::TransparentMode);
  }
}

void CanvasFillPath(TCanvas& c, const QPainterPath& path, const QRegion* exclude) {
  QBrush brush;
  if (!CanvasQBrush(c, brush)) return;
  QPainter::CompositionMode cm;
  if (!FigureFillMode(c, brush, cm)) return;
  QPainter* p = CanvasPainter(c);
  p->save();
  if (exclude && !exclude->isEmpty()) {
    const QRegion base =
        p->hasClipping() ? p->clipRegion() : QRegion(path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    p->setClipRegion(base.subtracted(*exclude));
  }
  PrepareFill(c, p);
  p->setCompositionMode(cm);
  p->setRenderHint(QPainter::Antialiasing, false);
  p->fillPath(path, brush);
  p->restore();
}

void CanvasFillDeviceRect(TCanvas& c, const QRect& r, bool Figure) {
  if (r.isEmpty()) return;
  TBrush* b = c.Brush();
  if (b->Style() == bsSolid && !(b->Bitmap() && !b->Bitmap()->Empty())) {
    // A solid brush on a raster painter: the colour fills the rectangle under the mode,
    // with no brush object and no saved painter state (the background mode only matters
    // to hatches).
    QPainter* p = CanvasPainter(c);
    if (RasterPainter(p)) {
      QColor color = ToQColor(b->Color());
      QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
      if (Figure && c.Pen()->Mode() != pmCopy && !RopFor(c.Pen()->Mode(), color, cm)) return;
      TPainterModes modes(p, cm, false);
      p->fillRect(r, color);
      return;
    }
  }
  QBrush brush;
  if (!CanvasQBrush(c, brush)) return;
  QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
  if (Figure && !FigureFillMode(c, brush, cm)) return;
  QPainter* p = CanvasPainter(c);
  p->save();
  PrepareFill(c, p);
  p->setCompositionMode(cm);
  p->fillRect(r, brush);
  p->restore();
}

namespace {
// Whether the pen's mode combines with the destination, so that a pixel drawn by both the
// interior and the outline of a figure differs from one drawn by the outline alone.
bool PenCombines(const TPen* pen) {
  switch (pen->Mode()) {
    case pmCopy:
    case pmBlack:
    case pmWhite:
    case pmNotCopy:
    case pmNop: return false;
    default: return true;
  }
}

// Fills the interior Path of a figure with the brush and strokes its outline Pts (device
// pixels) with the pen. When the pen's mode combines with the destination (pmNot, pmXor,
// ...), the interior leaves out the outline's pixels, so that every pixel of the figure is
// drawn once: an inverting pen inverts the whole figure, and drawing it twice restores it.
void FillAndStroke(TCanvas& c, const QPainterPath& path, const std::vector<TPoint>& pts, bool closed) {
  TPen* pen = c.Pen();
  if (pen->Style() == psClear || pts.size() < 2 || !PenCombines(pen)) {
    CanvasFillPath(c, path);
    CanvasStrokePath(c, pts, closed);
    return;
  }
  QPainter* p = CanvasPainter(c);
  QRegion outline;
  if (CosmeticPen(pen)) {
    TPixelSink on, off;
    HairlinePixels(c, StrokeArea(c, p), pts, closed, on, off);
    on.Flush();
    off.Flush();
    for (const QRect& q : on.Rects) outline += q;
    if (c.GetBkMode() == OPAQUE)
      for (const QRect& q : off.Rects) outline += q;
  } else {
    // The region of the wide stroke: its shape, rasterised as the painter fills it.
    const int w = std::max(1, pen->Width());
    const double o = w % 2 == 1 ? 0.5 : 0.0;
    QPainterPath line;
    line.moveTo(pts[0].X + o, pts[0].Y + o);
    for (size_t i = 1; i < pts.size(); ++i) line.lineTo(pts[i].X + o, pts[i].Y + o);
    if (closed) line.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(w);
    stroker.setCapStyle(pen->Geometric() && pen->EndCap() == pecFlat     ? Qt::FlatCap
                        : pen->Geometric() && pen->EndCap() == pecSquare ? Qt::SquareCap
                                                                         : Qt::RoundCap);
    stroker.setJoinStyle(pen->Geometric() && pen->JoinStyle() == pjsBevel   ? Qt::BevelJoin
                         : pen->Geometric() && pen->JoinStyle() == pjsMiter ? Qt::MiterJoin
                                                                            : Qt::RoundJoin);
    const QPainterPath shape = stroker.createStroke(line);
    // The pixels the painter fills for that shape, on a mask of the part on the surface.
    const QRect box = shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(StrokeArea(c, p));
    if (!box.isEmpty()) {
      QImage mask(box.size(), QImage::Format_Grayscale8);
      mask.fill(0);
      {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing, false);
        mp.translate(-box.left(), -box.top());
        mp.fillPath(shape, Qt::white);
      }
      for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width();) {
          if (!row[x]) {
            ++x;
            continue;
          }
          int e = x;
          while (e < mask.width() && row[e]) ++e;
          outline += QRect(box.left() + x, box.top() + y, e - x, 1);
          x = e;
        }
      }
    }
  }
  CanvasFillPath(c, path, &outline);
  CanvasStrokePath(c, pts, closed);
}
}  // namespace

// ---- shapes

void TCanvas::MoveTo(Integer x, Integer y) { FPenPos = {x, y}; }

void TCanvas::LineTo(Integer x, Integer y) {
  Changing();
  const TPoint pts[2] = {LogicalToDevice(FPenPos), LogicalToDevice({x, y})};
  CanvasStrokePath(*this, pts, 2, false);
  FPenPos = {x, y};
  Changed();
}

void TCanvas::ParallelLines(Integer x, Integer y, Integer x1, Integer y1, Integer first, Integer last, bool alongY) {
  if (last < first) return;
  Changing();
  CanvasStrokeBand(*this, LogicalToDevice({x, y}), LogicalToDevice({x1, y1}), first, last, alongY);
  FPenPos = alongY ? TPoint{x1, Integer(Int64(y1) + last)} : TPoint{Integer(Int64(x1) + last), y1};
  Changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (!points || count < 2) return;
  Changing();
  std::vector<TPoint> dev(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) dev[size_t(i)] = LogicalToDevice(points[i]);
  CanvasStrokePath(*this, dev, false);
  Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  Changing();
  std::vector<TPoint> dev(static_cast<size_t>(count));
  QPolygon poly;
  for (int i = 0; i < count; ++i) {
    dev[size_t(i)] = LogicalToDevice(points[i]);
    poly << QPoint(dev[size_t(i)].X, dev[size_t(i)].Y);
  }
  // The interior: the pixels whose centres lie inside (alternate fill).
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.moveTo(dev[0].X + 0.5, dev[0].Y + 0.5);
  for (int i = 1; i < count; ++i) path.lineTo(dev[size_t(i)].X + 0.5, dev[size_t(i)].Y + 0.5);
  path.closeSubpath();
  FillAndStroke(*this, path, dev, true);
  Changed();
}

void TCanvas::PolyBezier(const TPoint* points, int count) {
  if (!points || count < 4) return;
  Changing();
  std::vector<TPoint> dev;
  TPoint p0 = LogicalToDevice(points[0]);
  dev.push_back(p0);
  for (int i = 1; i + 2 < count; i += 3) {
    TPoint a = LogicalToDevice(points[i]), b = LogicalToDevice(points[i + 1]), e = LogicalToDevice(points[i + 2]);
    TPoint s = dev.back();
    double len = std::hypot(a.X - s.X, a.Y - s.Y) + std::hypot(b.X - a.X, b.Y - a.Y) + std::hypot(e.X - b.X, e.Y - b.Y);
    int steps = std::max(2, std::min(200, int(len / 3)));
    for (int k = 1; k <= steps; ++k) {
      double t = double(k) / steps, u = 1 - t;
      double x = u * u * u * s.X + 3 * u * u * t * a.X + 3 * u * t * t * b.X + t * t * t * e.X;
      double y = u * u * u * s.Y + 3 * u * u * t * a.Y + 3 * u * t * t * b.Y + t * t * t * e.Y;
      TPoint q{Integer(std::lround(x)), Integer(std::lround(y))};
      if (!(q == dev.back())) dev.push_back(q);
    }
  }
  CanvasStrokePath(*this, dev, false);
  Changed();
}

namespace {
// Geometry of a figure given by a bounding box: the box of the outline path for the
// current pen (pixel centres), and the box filled when there is no pen.
struct TBoxGeom {
  QRectF Path;  // outline path through pixel centres
  bool Empty = false;
};

TBoxGeom BoxGeometry(TCanvas& c, Integer x1, Integer y1, Integer x2, Integer y2) {
  TPoint a = c.LogicalToDevice({x1, y1}), b = c.LogicalToDevice({x2, y2});
  TRect r = Normalized(a.X, a.Y, b.X, b.Y);
  TBoxGeom g;
  TPen* pen = c.Pen();
  int w = pen->Style() == psClear ? 0 : std::max(1, pen->Width());
  double inset = 0;
  if (pen->Style() == psInsideFrame && w > 1) inset = (w - 1) / 2.0;
  g.Path = QRectF(r.Left + 0.5 + inset, r.Top + 0.5 + inset, r.Width() - 1 - 2 * inset, r.Height() - 1 - 2 * inset);
  g.Empty = r.Width() <= 0 || r.Height() <= 0;
  return g;
}
}  // namespace

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  TPoint a = LogicalToDevice({x1, y1}), b = LogicalToDevice({x2, y2});
  TRect r = Normalized(a.X, a.Y, b.X, b.Y);
  if (r.Width() > 0 && r.Height() > 0) {
    if (FPen->Style() == psClear) {
      // Without a pen the figure is one pixel smaller on the right and bottom.
      CanvasFillDeviceRect(*this, QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), true);
    } else {
      int w = std::max(1, FPen->Width());
      if (FPen->Style() == psInsideFrame) {
        CanvasFillDeviceRect(*this, QRect(r.Left + w, r.Top + w, r.Width() - 2 * w, r.Height() - 2 * w), true);
      } else {
        // The pen covers c - w div 2 to c + (w - 1) div 2 across a side through pixel c (the
        // sides run through Left, Right - 1, Top and Bottom - 1); the interior is what lies
        // between, so that the two never share a pixel.
        const int in = (w - 1) / 2 + 1;
        CanvasFillDeviceRect(*this, QRect(r.Left + in, r.Top + in, r.Width() - w - 1, r.Height() - w - 1), true);
      }
      if (FPen->Style() == psInsideFrame && w > 1) {
        // A solid frame of width w inside the rectangle.
        TPenMode m = FPen->Mode();
        QColor color = ToQColor(FPen->Color());
        QPainter::CompositionMode cm;
        if (RopFor(m, color, cm)) {
          QPainter* p = CanvasPainter(*this);
          p->save();
          p->setCompositionMode(cm);
          QRegion outer(r.Left, r.Top, r.Width(), r.Height());
          QRegion inner(r.Left + w, r.Top + w, std::max(0, r.Width() - 2 * w), std::max(0, r.Height() - 2 * w));
          for (const QRect& q : outer.subtracted(inner)) p->fillRect(q, color);
          p->restore();
        }
      } else {
        std::vector<TPoint> pts{{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
        CanvasStrokePath(*this, pts, true);
      }
    }
  }
  Changed();
}

namespace {
// The device pixels along a path's outline, without repeats, for stroking with the pen.
std::vector<TPoint> PathOutline(const QPainterPath& path) {
  std::vector<TPoint> pts;
  for (const QPolygonF& poly : path.toSubpathPolygons())
    for (const QPointF& q : poly) {
      TPoint t{Integer(std::floor(q.x())), Integer(std::floor(q.y()))};
      if (pts.empty() || !(pts.back() == t)) pts.push_back(t);
    }
  return pts;
}
}  // namespace

namespace {
// The rows of an ellipse filling a w x h pixel box: Left(j) is the first pixel of row j as an
// offset from the box's left; the right side and the bottom half mirror it. A row reaches
// the pixels nearest to the curve sampled both by rows and by columns, so the outline is
// connected, and every row keeps its centre pixels. Any row costs O(log w).
class TEllipseRows {
 public:
  TEllipseRows(int w, int h) : FW(w), FH(h), FA((w - 1) / 2.0), FB((h - 1) / 2.0) {}
  int Left(int j) const {
    if (FA <= 0 || FB <= 0 || j < 0 || j >= FH) return 0;
    const int halfCols = (FW - 1) / 2;
    if (j > (FH - 1) / 2) j = FH - 1 - j;
    const double dy = (FB - j) / FB;
    const int byRow = int(std::lround(FA - FA * std::sqrt(std::max(0.0, 1 - dy * dy))));
    // The first column (from the left) whose top pixel lies at or above row j.
    int lo = 0, hi = halfCols + 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (Top(mid) <= j) hi = mid;
      else lo = mid + 1;
    }
    return std::min(std::min(byRow, lo), halfCols);
  }

 private:
  // The top row of column i of the left half (never increasing towards the centre).
  long Top(int i) const {
    const double dx = (FA - i) / FA;
    return std::lround(FB - FB * std::sqrt(std::max(0.0, 1 - dx * dx)));
  }
  int FW, FH;
  double FA, FB;
};

// Draws a figure of h rows in the device box at (x, y), w wide, whose row j starts at
// offset left(j) and ends as far from the right: the outline (the figure's pixels with a
// 4-neighbour outside it) with the one-pixel pen, the rest with the brush. Both take the
// pen's mode and never overlap, so an inverting pen drawn twice restores the pixels. Without
// a pen the whole figure is brush. Only the rows on the device are visited.
void DrawRowFigure(TCanvas& c, int x, int y, int w, int h, const std::function<int(int)>& left, bool withPen) {
  const TRect dev = CanvasDeviceBounds(c);
  const int j0 = int(std::max<Int64>(0, Int64(dev.Top) - y - 1));
  const int j1 = int(std::min<Int64>(h, Int64(dev.Bottom) - y + 1));
  if (j0 >= j1) return;
  auto span = [&](int j, int& l, int& r) {
    if (j < 0 || j >= h) {
      l = w;  // a missing row covers nothing
      r = -1;
      return;
    }
    l = left(j);
    r = w - 1 - l;
  };
  QPainterPath interior;
  std::vector<QRect> outline;
  int upL, upR, l, r, dnL, dnR;
  span(j0 - 1, upL, upR);
  span(j0, l, r);
  for (int j = j0; j < j1; ++j) {
    span(j + 1, dnL, dnR);
    if (!withPen) {
      interior.addRect(x + l, y + j, r - l + 1, 1);
    } else {
      const int leftEnd = std::min(r, std::max(l, std::max(upL, dnL) - 1));
      const int rightStart = std::max(leftEnd + 1, std::min(r, std::min(upR, dnR) + 1));
      outline.push_back(QRect(x + l, y + j, leftEnd - l + 1, 1));
      if (rightStart <= r) outline.push_back(QRect(x + rightStart, y + j, r - rightStart + 1, 1));
      if (rightStart - leftEnd > 1) interior.addRect(x + leftEnd + 1, y + j, rightStart - leftEnd - 1, 1);
    }
    upL = l;
    upR = r;
    l = dnL;
    r = dnR;
  }
  if (!interior.isEmpty()) CanvasFillPath(c, interior);
  if (!withPen || outline.empty()) return;
  QColor color = ToQColor(c.Pen()->Color());
  QPainter::CompositionMode cm;
  if (!RopFor(c.Pen()->Mode(), color, cm)) return;
  QPainter* p = CanvasPainter(c);
  p->save();
  p->setCompositionMode(cm);
  for (const QRect& q : outline) p->fillRect(q, color);
  p->restore();
}

// Whether the figure is drawn row by row, on pixels: on a bitmap, without a pen or with a
// solid one-pixel pen (other pens stroke the outline path, and vector devices such as PDF
// keep the curve). WithPen tells which.
bool RowFigure(TCanvas& c, bool& withPen) {
  TPen* pen = c.Pen();
  withPen = pen->Style() != psClear;
  c.RequireDevice();
  if (!c.Device() || !c.Device()->Image()) return false;
  if (!withPen) return true;
  return pen->Width() <= 1 && (pen->Style() == psSolid || pen->Style() == psInsideFrame);
}
}  // namespace

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  Changing();
  TBoxGeom g = BoxGeometry(*this, x1, y1, x2, y2);
  bool withPen;
  if (!g.Empty && RowFigure(*this, withPen)) {
    TPoint a = LogicalToDevice({x1, y1}), b = LogicalToDevice({x2, y2});
    TRect r = Normalized(a.X, a.Y, b.X, b.Y);
    // Without a pen the figure is one pixel smaller on the right and bottom.
    const int w = r.Width() - (withPen ? 0 : 1), h = r.Height() - (withPen ? 0 : 1);
    if (w > 0 && h > 0) {
      // The corners are the quarters of an ellipse of the corner size.
      const int cw = int(std::min<Int64>(std::llabs(Int64(x3)), w));
      const int ch = int(std::min<Int64>(std::llabs(Int64(y3)), h));
      const TEllipseRows corner(cw, ch);
      const int cornerRows = cw > 0 && ch > 0 ? (ch - 1) / 2 : -1;
      auto left = [&](int j) {
        int l = 0;
        if (j <= cornerRows) l = std::max(l, corner.Left(j));
        if (h - 1 - j <= cornerRows) l = std::max(l, corner.Left(h - 1 - j));
        return l;
      };
      DrawRowFigure(*this, r.Left, r.Top, w, h, left, withPen);
    }
  } else if (!g.Empty) {
    QPainterPath path;
    double rx = std::min<double>(std::abs(x3), g.Path.width() + 1) / 2.0;
    double ry = std::min<double>(std::abs(y3), g.Path.height() + 1) / 2.0;
    path.addRoundedRect(g.Path, rx, ry);
    FillAndStroke(*this, path, PathOutline(path), true);
  }
  Changed();
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  TBoxGeom g = BoxGeometry(*this, x1, y1, x2, y2);
  bool withPen;
  if (!g.Empty && RowFigure(*this, withPen)) {
    TPoint a = LogicalToDevice({x1, y1}), b = LogicalToDevice({x2, y2});
    TRect r = Normalized(a.X, a.Y, b.X, b.Y);
    const int w = r.Width() - (withPen ? 0 : 1), h = r.Height() - (withPen ? 0 : 1);
    if (w > 0 && h > 0) {
      const TEllipseRows rows(w, h);
      DrawRowFigure(*this, r.Left, r.Top, w, h, [&](int j) { return rows.Left(j); }, withPen);
    }
  } else if (!g.Empty) {
    QPainterPath path;
    path.addEllipse(g.Path);
    FillAndStroke(*this, path, PathOutline(path), true);
  }
  Changed();
}

namespace {
enum class TArcKind { Arc, Pie, Chord };

void DrawArcFigure(TCanvas& c, TArcKind kind, Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3,
                   Integer x4, Integer y4) {
  TBoxGeom g = BoxGeometry(c, x1, y1, x2, y2);
  if (g.Empty) return;
  TPoint p3 = c.LogicalToDevice({x3, y3}), p4 = c.LogicalToDevice({x4, y4});
  QPointF ctr = g.Path.center();
  // Angles in degrees, counter-clockwise, with y pointing down on the device.
  double a1 = std::atan2(-(p3.Y + 0.5 - ctr.y()), p3.X + 0.5 - ctr.x()) * 180 / M_PI;
  double a2 = std::atan2(-(p4.Y + 0.5 - ctr.y()), p4.X + 0.5 - ctr.x()) * 180 / M_PI;
  double sweep = a2 - a1;
  if (sweep <= 0) sweep += 360;
  QPainterPath arc;
  arc.arcMoveTo(g.Path, a1);
  arc.arcTo(g.Path, a1, sweep);
  QPainterPath fill = arc;
  if (kind == TArcKind::Pie) {
    fill.lineTo(ctr);
    fill.closeSubpath();
  } else if (kind == TArcKind::Chord) {
    fill.closeSubpath();
  }
  if (kind == TArcKind::Arc) CanvasStrokePath(c, PathOutline(arc), false);
  else FillAndStroke(c, fill, PathOutline(fill), true);
}
}  // namespace

void TCanvas::Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  Changing();
  DrawArcFigure(*this, TArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}
void TCanvas::Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  Changing();
  DrawArcFigure(*this, TArcKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}
void TCanvas::Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  Changing();
  DrawArcFigure(*this, TArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  TPoint a = LogicalToDevice(r.TopLeft()), b = LogicalToDevice(r.BottomRight());
  if (b.X > a.X && b.Y > a.Y) CanvasFillDeviceRect(*this, QRect(a.X, a.Y, b.X - a.X, b.Y - a.Y));
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  TPoint a = LogicalToDevice(r.TopLeft()), b = LogicalToDevice(r.BottomRight());
  if (b.X > a.X && b.Y > a.Y) {
    int w = b.X - a.X, h = b.Y - a.Y;
    CanvasFillDeviceRect(*this, QRect(a.X, a.Y, w, 1));
    if (h > 1) CanvasFillDeviceRect(*this, QRect(a.X, b.Y - 1, w, 1));
    if (h > 2) {
      CanvasFillDeviceRect(*this, QRect(a.X, a.Y + 1, 1, h - 2));
      if (w > 1) CanvasFillDeviceRect(*this, QRect(b.X - 1, a.Y + 1, 1, h - 2));
    }
  }
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
  Changing();
  TPoint a = LogicalToDevice(r.TopLeft()), b = LogicalToDevice(r.BottomRight());
  if (b.X > a.X && b.Y > a.Y) {
    QPainter* p = CanvasPainter(*this);
    p->save();
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Every other pixel along the frame, starting with the top-left one, inverted; only
    // the part over the surface is visited.
    std::vector<QRect> px;
    long long w = (long long)b.X - a.X, h = (long long)b.Y - a.Y;
    const QRect surface = SurfaceRect(*this, p);
    long long x0 = 0, x1 = w, y0 = 1, y1 = h - 1;
    if (!surface.isNull()) {
      x0 = std::max(0LL, -1LL - a.X);
      x1 = std::min(w, (long long)surface.width() + 1 - a.X);
      y0 = std::max(1LL, -1LL - a.Y);
      y1 = std::min(h - 1, (long long)surface.height() + 1 - a.Y);
    }
    for (long long x = x0; x < x1; ++x) {
      if (x % 2 == 0) px.emplace_back(int(a.X + x), a.Y, 1, 1);
      if (((x + h - 1) % 2) == 0 && h > 1) px.emplace_back(int(a.X + x), b.Y - 1, 1, 1);
    }
    for (long long y = y0; y < y1; ++y) {
      if (y % 2 == 0) px.emplace_back(a.X, int(a.Y + y), 1, 1);
      if (w > 1 && ((w - 1 + y) % 2) == 0) px.emplace_back(b.X - 1, int(a.Y + y), 1, 1);
    }
    for (const QRect& q : px) p->fillRect(q, Qt::white);
    p->restore();
  }
  Changed();
}

void TCanvas::InvertRect(const TRect& r) {
  Changing();
  TPoint a = LogicalToDevice(r.TopLeft()), b = LogicalToDevice(r.BottomRight());
  if (b.X > a.X && b.Y > a.Y) {
    QPainter* p = CanvasPainter(*this);
    p->save();
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(QRect(a.X, a.Y, b.X - a.X, b.Y - a.Y), Qt::white);
    p->restore();
  }
  Changed();
}

void TCanvas::PatBlt(Integer x, Integer y, Integer width, Integer height, TCopyMode rop) {
  Changing();
  TPoint a = LogicalToDevice({x, y});
  QRect r(a.X, a.Y, width, height);
  r = r.normalized();
  if (!r.isEmpty()) {
    QPainter* p = CanvasPainter(*this);
    p->save();
    QBrush brush;
    bool hasBrush = CanvasQBrush(*this, brush);
    switch (rop) {
      case cmBlackness: p->fillRect(r, Qt::black); break;
      case cmWhiteness: p->fillRect(r, Qt::white); break;
      case cmDstInvert:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, Qt::white);
        break;
      case cmPatInvert:
        if (hasBrush) {
          p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
          p->fillRect(r, brush);
        }
        break;
      default:
        if (hasBrush) {
          PrepareFill(*this, p);
          p->fillRect(r, brush);
        }
        break;
    }
    p->restore();
  }
  Changed();
}

void TCanvas::FillRgn(const TRegion& rgn) {
  Changing();
  QRegion q = ToQRegion(rgn).translated(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
  for (const QRect& r : q) CanvasFillDeviceRect(*this, r);
  Changed();
}

void TCanvas::FrameRgn(const TRegion& rgn, Integer width, Integer height) {
  Changing();
  QRegion q = ToQRegion(rgn).translated(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
  QRegion inner = q.translated(width, 0).intersected(q.translated(-width, 0))
                      .intersected(q.translated(0, height)).intersected(q.translated(0, -height));
  for (const QRect& r : q.subtracted(inner)) CanvasFillDeviceRect(*this, r);
  Changed();
}

// ---- pixels

TColor TCanvas::Pixel(Integer x, Integer y) { return GetPixel(x, y); }
void TCanvas::SetPixel(Integer x, Integer y, TColor color) { SetPixelColor(x, y, color); }

TColor TCanvas::GetPixel(Integer x, Integer y) {
  RequireDevice();
  QImage* img = FDevice->Image();
  TPoint d = LogicalToDevice({x, y});
  if (!img || d.X < 0 || d.Y < 0 || d.X >= img->width() || d.Y >= img->height()) return clNone;
  if (FClip && !FClip->Contains(d)) return clNone;
  return FromQRgb(img->pixel(d.X, d.Y));
}

void TCanvas::SetPixelColor(Integer x, Integer y, TColor color) {
  Changing();
  QPainter* p = CanvasPainter(*this);
  TPoint d = LogicalToDevice({x, y});
  p->fillRect(QRect(d.X, d.Y, 1, 1), ToQColor(color));
  Changed();
}

void TCanvas::FloodFill(Integer x, Integer y, TColor color, TFillStyle fillStyle) {
  Changing();
  RequireDevice();
  QImage* img = FDevice->Image();
  TPoint d = LogicalToDevice({x, y});
  QBrush brush;
  if (img && CanvasQBrush(*this, brush) && d.X >= 0 && d.Y >= 0 && d.X < img->width() && d.Y < img->height()) {
    QRgb target = ToQColor(color).rgb() & 0xFFFFFF;
    auto inside = [&](int px, int py) {
      QRgb c = img->pixel(px, py) & 0xFFFFFF;
      return fillStyle == fsSurface ? c == target : c != target;
    };
    if (inside(d.X, d.Y)) {
      int w = img->width(), h = img->height();
      std::vector<Byte> seen(size_t(w) * size_t(h), 0);
      std::vector<std::pair<int, int>> stack{{d.X, d.Y}};
      QRegion area;
      std::vector<QRect> spans;
      while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (seen[size_t(sy) * w + sx] || !inside(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && !seen[size_t(sy) * w + l - 1] && inside(l - 1, sy)) --l;
        while (r + 1 < w && !seen[size_t(sy) * w + r + 1] && inside(r + 1, sy)) ++r;
        for (int i = l; i <= r; ++i) seen[size_t(sy) * w + i] = 1;
        spans.emplace_back(l, sy, r - l + 1, 1);
        for (int ny : {sy - 1, sy + 1}) {
          if (ny < 0 || ny >= h) continue;
          for (int i = l; i <= r; ++i)
            if (!seen[size_t(ny) * w + i] && inside(i, ny)) stack.emplace_back(i, ny);
        }
      }
      for (const QRect& s : spans) CanvasFillDeviceRect(*this, s);
    }
  }
  Changed();
}

// ---- edges and frame controls

void TCanvas::DrawEdge(TRect& r, Cardinal edge, Cardinal flags) {
  Changing();
  TBrush saved;
  saved.Assign(FBrush.get());
  auto line = [&](Integer x, Integer y, Integer w, Integer h, TColor c) {
    if (w <= 0 || h <= 0) return;
    FBrush->SetColor(c);
    FBrush->SetStyle(bsSolid);
    FillRect(Bounds(x, y, w, h));
  };
  TRect rc = r;
  auto drawLayer = [&](TColor tl, TColor br) {
    if (rc.Width() <= 0 || rc.Height() <= 0) return;
    if (flags & BF_LEFT) line(rc.Left, rc.Top, 1, rc.Height(), tl);
    if (flags & BF_TOP) line(rc.Left, rc.Top, rc.Width(), 1, tl);
    if (flags & BF_RIGHT) line(rc.Right - 1, rc.Top, 1, rc.Height(), br);
    if (flags & BF_BOTTOM) line(rc.Left, rc.Bottom - 1, rc.Width(), 1, br);
    if (flags & BF_LEFT) ++rc.Left;
    if (flags & BF_TOP) ++rc.Top;
    if (flags & BF_RIGHT) --rc.Right;
    if (flags & BF_BOTTOM) --rc.Bottom;
  };
  bool flat = flags & (BF_FLAT | BF_MONO);
  if (flat) {
    TColor c = (flags & BF_MONO) ? clWindowFrame : clBtnShadow;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) drawLayer(c, c);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) drawLayer((flags & BF_MONO) ? clWindow : clBtnFace,
                                                              (flags & BF_MONO) ? clWindow : clBtnFace);
  } else {
    if (edge & BDR_RAISEDOUTER) drawLayer((flags & BF_SOFT) ? clBtnHighlight : cl3DLight, cl3DDkShadow);
    else if (edge & BDR_SUNKENOUTER) drawLayer((flags & BF_SOFT) ? cl3DDkShadow : clBtnShadow, clBtnHighlight);
    if (edge & BDR_RAISEDINNER) drawLayer((flags & BF_SOFT) ? cl3DLight : clBtnHighlight, clBtnShadow);
    else if (edge & BDR_SUNKENINNER) drawLayer((flags & BF_SOFT) ? clBtnShadow : cl3DDkShadow, cl3DLight);
  }
  if (flags & BF_MIDDLE) line(rc.Left, rc.Top, rc.Width(), rc.Height(), flat && (flags & BF_MONO) ? clWindow : clBtnFace);
  if (flags & BF_ADJUST) r = rc;
  FBrush->Assign(&saved);
  Changed();
}

void TCanvas::DrawFrameControl(const TRect& r, Cardinal kind, Cardinal state) {
  Changing();
  TBrush savedBrush;
  savedBrush.Assign(FBrush.get());
  TPen savedPen;
  savedPen.Assign(FPen.get());
  TRect rc = r;
  bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, checked = state & DFCS_CHECKED;
  auto fill = [&](const TRect& q, TColor c) {
    FBrush->SetStyle(bsSolid);
    FBrush->SetColor(c);
    FillRect(q);
  };
  auto button = [&]() {
    if (state & DFCS_FLAT) {
      fill(rc, clBtnFace);
    } else {
      DrawEdge(rc, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    }
  };
  TColor fg = inactive ? clGrayText : clBtnText;
  switch (kind) {
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH) {
        button();
      } else if (state & DFCS_BUTTONRADIO) {
        FPen->SetStyle(psSolid);
        FPen->SetWidth(1);
        FPen->SetColor(clBtnShadow);
        FBrush->SetStyle(bsSolid);
        FBrush->SetColor(pushed || inactive ? clBtnFace : clWindow);
        Ellipse(rc.Left, rc.Top, rc.Right, rc.Bottom);
        if (checked) {
          Integer w = rc.Width(), h = rc.Height();
          FPen->SetColor(fg);
          FBrush->SetColor(fg);
          Ellipse(rc.Left + w / 3, rc.Top + h / 3, rc.Right - w / 3, rc.Bottom - h / 3);
        }
      } else {
        // Check box.
        TRect box = rc;
        DrawEdge(box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        fill(box, pushed || inactive || (state & DFCS_BUTTON3STATE && checked) ? clBtnFace : clWindow);
        if (checked) {
          FPen->SetStyle(psSolid);
          FPen->SetWidth(1);
          FPen->SetColor(fg);
          Integer x = box.Left + (box.Width() - 7) / 2, y = box.Top + (box.Height() - 7) / 2;
          for (int k = 0; k < 3; ++k) {
            MoveTo(x, y + 2 + k);
            LineTo(x + 2, y + 4 + k);
            LineTo(x + 7, y - 1 + k);
          }
        }
      }
      break;
    case DFC_SCROLL: {
      button();
      Cardinal dir = state & 0xFF;
      Integer cx = (rc.Left + rc.Right) / 2 + (pushed ? 1 : 0), cy = (rc.Top + rc.Bottom) / 2 + (pushed ? 1 : 0);
      Integer s = std::max(2, std::min(rc.Width(), rc.Height()) / 4);
      std::vector<TPoint> tri;
      if (dir == DFCS_SCROLLUP) tri = {{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2 - 1}};
      else if (dir == DFCS_SCROLLDOWN || dir == DFCS_SCROLLCOMBOBOX) tri = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 1}};
      else if (dir == DFCS_SCROLLLEFT) tri = {{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2 - 1, cy}};
      else tri = {{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 1, cy}};
      FPen->SetStyle(psSolid);
      FPen->SetWidth(1);
      FPen->SetColor(fg);
      FBrush->SetStyle(bsSolid);
      FBrush->SetColor(fg);
      Polygon(tri);
      break;
    }
    case DFC_CAPTION: {
      button();
      FPen->SetStyle(psSolid);
      FPen->SetWidth(1);
      FPen->SetColor(fg);
      Integer m = std::max(2, rc.Width() / 4);
      MoveTo(rc.Left + m, rc.Top + m);
      LineTo(rc.Right - m, rc.Bottom - m);
      MoveTo(rc.Right - m - 1, rc.Top + m);
      LineTo(rc.Left + m - 1, rc.Bottom - m);
      break;
    }
    default:
      button();
      break;
  }
  FBrush->Assign(&savedBrush);
  FPen->Assign(&savedPen);
  Changed();
}
