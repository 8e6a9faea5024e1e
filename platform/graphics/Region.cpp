// TRegion over QRegion: rectangles and polygons of device pixels.
#include <QPolygon>

#include "platform/graphics/QtCanvas_p.h"

namespace {
// Wraps Qt's region in a value type whose whole state is one heap-held Impl. Rectangles enter
// through a converter that turns exclusive right and bottom edges into a width and height, and
// leave as left plus width, because QRect::right() is one less than that. A moved-from region has
// no Impl; the queries read that as empty, and Combine allocates a new one.
QRect ToQRect(const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return QRect();
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
}  // namespace

TRegion::TRegion() : FImpl(std::make_unique<Impl>()) {}
TRegion::TRegion(const TRect& r) : FImpl(std::make_unique<Impl>()) { FImpl->Region = QRegion(ToQRect(r)); }
TRegion::TRegion(const TPoint* points, int count, int fillMode) : FImpl(std::make_unique<Impl>()) {
  // Fewer than three points enclose no area, so the region stays empty.
  if (!points || count < 3) return;
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  FImpl->Region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}
TRegion::TRegion(const TRegion& o) : FImpl(std::make_unique<Impl>(*o.FImpl)) {}
TRegion& TRegion::operator=(const TRegion& o) {
  if (this != &o) *FImpl = *o.FImpl;
  return *this;
}
TRegion::TRegion(TRegion&& o) noexcept : FImpl(std::move(o.FImpl)) {}
TRegion& TRegion::operator=(TRegion&& o) noexcept {
  FImpl = std::move(o.FImpl);
  return *this;
}
TRegion::~TRegion() = default;

bool TRegion::IsEmpty() const { return !FImpl || FImpl->Region.isEmpty(); }
bool TRegion::Contains(TPoint p) const { return FImpl && FImpl->Region.contains(QPoint(p.X, p.Y)); }
// True as soon as r overlaps the region; full coverage is not required. An empty or inverted r
// gives false.
bool TRegion::Contains(const TRect& r) const {
  QRect q = ToQRect(r);
  return FImpl && !q.isEmpty() && FImpl->Region.intersects(q);
}
TRect TRegion::BoundingRect() const {
  if (IsEmpty()) return TRect{};
  QRect b = FImpl->Region.boundingRect();
  return Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  if (!FImpl) return out;
  for (const QRect& b : FImpl->Region) out.push_back(Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height()));
  return out;
}
int TRegion::Kind() const {
  if (IsEmpty()) return NULLREGION;
  return FImpl->Region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
void TRegion::Offset(int dx, int dy) {
  if (FImpl) FImpl->Region.translate(dx, dy);
}
int TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  // The target may itself be a or b, so its Impl must exist before the operands are read. An
  // unknown mode returns ERROR and leaves the contents unchanged.
  if (!FImpl) FImpl = std::make_unique<Impl>();
  const QRegion& ra = a.FImpl->Region;
  const QRegion& rb = b.FImpl->Region;
  switch (mode) {
    case RGN_AND: FImpl->Region = ra.intersected(rb); break;
    case RGN_OR: FImpl->Region = ra.united(rb); break;
    case RGN_XOR: FImpl->Region = ra.xored(rb); break;
    case RGN_DIFF: FImpl->Region = ra.subtracted(rb); break;
    case RGN_COPY: FImpl->Region = ra; break;
    default: return ERROR;
  }
  return Kind();
}
bool operator==(const TRegion& a, const TRegion& b) { return a.FImpl->Region == b.FImpl->Region; }

QRegion ToQRegion(const TRegion& r) { return r.impl().Region; }
TRegion FromQRegion(const QRegion& q) {
  TRegion r;
  // The cast may write because r is a local, non-const object.
  const_cast<TRegion::Impl&>(r.impl()).Region = q;
  return r;
}
