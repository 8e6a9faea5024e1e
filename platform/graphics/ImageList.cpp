// TImageList: equally sized images with masks, drawn normally or greyed.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/Canvas_p.h"
#include "platform/graphics/ImageList_p.h"
#include "platform/graphics/Pictures_p.h"

// Keeps pictures of one size with their masks folded into the alpha channel and paints them plain,
// disabled, tinted or as a mask. The adding and replacing methods cut a bitmap strip into
// list-sized pieces with Split, or scale an icon, and store the result in FImages, from which
// GetBitmap and Draw read. Every method here that alters the images ends in Changed, which gives
// the list a fresh stamp and then calls OnChange. The stamps sit in one process-wide table guarded
// by its own mutex; the images of a list have no such lock.
FENWIC_PUBLISHED(TImageList, TComponent) {
  P.Prop(u"BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
  P.Prop(u"Masked", &TImageList::Masked, &TImageList::SetMasked).Default(true);
  P.Prop(u"Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
}

// One image: ARGB pixels whose alpha carries the mask (0 where the mask is white).
struct TImageList::TEntry {
  // Its size is the list's Width x Height: Split and AddIcon produce that size, and SetSize
  // empties the list when the size changes. The drawing code relies on it.
  QImage Image;
};

namespace {

// The stamps of the lists changed so far. Lists may live on any thread; the table is left to
// the end of the process, as lists may be freed by other static objects at exit.
struct TStampTable {
  std::mutex Lock;
  // Keyed by address, so the destructor has to erase its entry: a new list could be allocated at
  // the same address and would otherwise start with the old stamp.
  std::unordered_map<const TImageList*, std::uint64_t> Stamps;
  // One counter for all lists, so two lists cannot get the same stamp. It is raised before use:
  // the first stamp is 1, and 0 stays free for a list without an entry.
  std::uint64_t Last = 0;
};

TStampTable& StampTable() {
  static auto* table = new TStampTable;
  return *table;
}

}  // namespace

std::uint64_t ImageListStamp(const TImageList* List) {
  TStampTable& t = StampTable();
  std::lock_guard<std::mutex> lock(t.Lock);
  auto it = t.Stamps.find(List);
  return it == t.Stamps.end() ? 0 : it->second;
}

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}
TImageList::TImageList(Integer width, Integer height) : TComponent(nullptr) { SetSize(width, height); }

TImageList::~TImageList() {
  TStampTable& t = StampTable();
  std::lock_guard<std::mutex> lock(t.Lock);
  t.Stamps.erase(this);
}

// The inner block releases the lock before OnChange runs. The handler may ask for the stamp or
// change a list, which takes the same mutex again, and std::mutex must not be locked twice by one
// thread. The stamp is written first, so the handler already sees the new one.
void TImageList::Changed() {
  {
    TStampTable& t = StampTable();
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Stamps[this] = ++t.Last;
  }
  if (OnChange) OnChange(this);
}

void TImageList::SetWidth(Integer value) { SetSize(value, FHeight); }
void TImageList::SetHeight(Integer value) { SetSize(FWidth, value); }
void TImageList::SetSize(Integer width, Integer height) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
    throw EInvalidOperation(u"Invalid image size");
  // Setting the size the list already has must return here, or it would throw away the images.
  if (width == FWidth && height == FHeight) return;
  // Changing the size empties the list, as the platform does.
  FImages.clear();
  FWidth = width;
  FHeight = height;
  Changed();
}

void TImageList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation(u"Invalid image list index");
}

namespace {

// Pieces of Width x Height from the image (and mask), with the mask in the alpha channel.
std::vector<QImage> Split(TBitmap* image, TBitmap* mask, Integer w, Integer h, const QRgb* maskColor) {
  std::vector<QImage> out;
  if (!image || image->Empty()) return out;
  QImage src = image->Image().Image.convertToFormat(QImage::Format_ARGB32);
  if (image->PixelFormat() != pf32bit) {
    // Opaque unless a mask says otherwise.
    for (int y = 0; y < src.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x) row[x] |= 0xFF000000u;
    }
  }
  QImage m;
  if (mask && !mask->Empty()) m = mask->Image().Image.convertToFormat(QImage::Format_RGB32);
  // Only whole pieces count, but there is at least one. With w = 16 a strip 40 wide gives 2 pieces
  // and its last 8 columns are dropped; one 10 wide gives a single piece whose 6 right columns
  // stay transparent. Rows below h are ignored.
  int pieces = std::max(1, src.width() / w);
  for (int i = 0; i < pieces; ++i) {
    QImage piece(w, h, QImage::Format_ARGB32);
    piece.fill(Qt::transparent);
    for (int y = 0; y < h && y < src.height(); ++y) {
      auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      auto* d = reinterpret_cast<QRgb*>(piece.scanLine(y));
      for (int x = 0; x < w && i * w + x < src.width(); ++x) {
        QRgb c = s[i * w + x];
        bool transparent = false;
        // The mask is laid out like the strip, so it is read at the same x and y. Pixels beyond
        // the edge of a smaller mask are not masked out.
        if (!m.isNull() && i * w + x < m.width() && y < m.height())
          transparent = (reinterpret_cast<const QRgb*>(m.constScanLine(y))[i * w + x] & 0xFFFFFF) == 0xFFFFFF;
        if (maskColor && (c & 0xFFFFFF) == (*maskColor & 0xFFFFFF)) transparent = true;
        d[x] = transparent ? 0 : c;
      }
    }
    out.push_back(piece);
  }
  return out;
}

}  // namespace

// Returns the index of the first new image, or -1 when there is nothing to add. A strip can add
// several images, which follow that index in order.
Integer TImageList::Add(TBitmap* image, TBitmap* mask) {
  auto pieces = Split(image, mask, FWidth, FHeight, nullptr);
  if (pieces.empty()) return -1;
  Integer first = Count();
  for (auto& p : pieces) {
    auto e = std::make_unique<TEntry>();
    e->Image = p;
    FImages.push_back(std::move(e));
  }
  Changed();
  return first;
}

Integer TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  // clDefault takes the colour of the bottom left pixel as the transparent one. Split compares the
  // RGB part only, so the alpha of the key does not matter.
  QRgb key = maskColor == clDefault ? image->Image().Image.pixel(0, image->Height() - 1)
                                    : ToQColor(maskColor).rgb();
  auto pieces = Split(image, nullptr, FWidth, FHeight, &key);
  Integer first = Count();
  for (auto& p : pieces) {
    auto e = std::make_unique<TEntry>();
    e->Image = p;
    FImages.push_back(std::move(e));
  }
  Changed();
  return first;
}

Integer TImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  TBitmap b;
  b.Assign(icon->Bitmap());
  auto e = std::make_unique<TEntry>();
  e->Image = b.Image().Image.convertToFormat(QImage::Format_ARGB32).scaled(FWidth, FHeight, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation);
  FImages.push_back(std::move(e));
  Changed();
  return Count() - 1;
}

// An index equal to Count appends. Piece i goes to index + i, which keeps the order of the strip.
void TImageList::Insert(Integer index, TBitmap* image, TBitmap* mask) {
  if (index < 0 || index > Count()) throw EInvalidOperation(u"Invalid image list index");
  auto pieces = Split(image, mask, FWidth, FHeight, nullptr);
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto e = std::make_unique<TEntry>();
    e->Image = pieces[i];
    FImages.insert(FImages.begin() + index + long(i), std::move(e));
  }
  Changed();
}

// Only the first piece of a wider strip is used, so the count does not change. A missing or empty
// image leaves the old one in place and sends no notification.
void TImageList::Replace(Integer index, TBitmap* image, TBitmap* mask) {
  CheckIndex(index);
  auto pieces = Split(image, mask, FWidth, FHeight, nullptr);
  if (pieces.empty()) return;
  FImages[size_t(index)]->Image = pieces[0];
  Changed();
}

void TImageList::Delete(Integer index) {
  CheckIndex(index);
  FImages.erase(FImages.begin() + index);
  Changed();
}

// The new index is the position in the finished list, as the entry is taken out before it is put
// back: moving 0 to 2 in A B C leaves B C, then gives B C A.
void TImageList::Move(Integer curIndex, Integer newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  auto e = std::move(FImages[size_t(curIndex)]);
  FImages.erase(FImages.begin() + curIndex);
  FImages.insert(FImages.begin() + newIndex, std::move(e));
  Changed();
}

void TImageList::Clear() {
  FImages.clear();
  Changed();
}

bool TImageList::GetBitmap(Integer index, TBitmap* image) {
  if (!image || index < 0 || index >= Count()) return false;
  QImage img = FImages[size_t(index)]->Image;
  // The transparent pixels show the background colour (white without one).
  QImage out(img.size(), QImage::Format_RGB32);
  out.fill(FBkColor == clNone ? QColor(Qt::white) : ToQColor(FBkColor));
  QPainter p(&out);
  p.drawImage(0, 0, img);
  p.end();
  SetBitmapImage(*image, out, pf24bit);
  return true;
}

void TImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled) {
  Draw(canvas, x, y, index, FDrawingStyle, itImage, enabled);
}

void TImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, TDrawingStyle style, TImageType type,
                      bool enabled) {
  if (!canvas || index < 0 || index >= Count()) return;
  const QImage& img = FImages[size_t(index)]->Image;
  TRect r = Bounds(x, y, FWidth, FHeight);
  if (type == itMask) {
    QImage m(img.size(), QImage::Format_RGB32);
    for (int yy = 0; yy < img.height(); ++yy) {
      auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
      auto* d = reinterpret_cast<QRgb*>(m.scanLine(yy));
      // The mask is painted in the form Split reads: black where the image has any opacity, white
      // where it is fully transparent.
      for (int xx = 0; xx < img.width(); ++xx) d[xx] = qAlpha(s[xx]) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    DrawImageRop(*canvas, r, m, m.rect(), cmSrcCopy);
    return;
  }
  if (!enabled) {
    // The disabled look: the shape in the highlight colour one pixel down and right, then
    // in the shadow colour.
    auto shape = [&](TColor c) {
      QImage s(img.size(), QImage::Format_ARGB32);
      QRgb col = ToQColor(c).rgb();
      for (int yy = 0; yy < img.height(); ++yy) {
        auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
        auto* d = reinterpret_cast<QRgb*>(s.scanLine(yy));
        // The shape has hard edges: alpha of 128 and above becomes solid, anything less
        // disappears.
        for (int xx = 0; xx < img.width(); ++xx) d[xx] = qAlpha(src[xx]) >= 128 ? (col | 0xFF000000u) : 0;
      }
      return s;
    };
    // The highlight goes first, so that the shadow shape covers it where they overlap and only a
    // rim remains at the right and bottom.
    QImage hi = shape(clBtnHighlight), sh = shape(clBtnShadow);
    DrawImageRop(*canvas, Bounds(x + 1, y + 1, FWidth, FHeight), hi, hi.rect(), cmSrcCopy);
    DrawImageRop(*canvas, r, sh, sh.rect(), cmSrcCopy);
    return;
  }
  // QImage shares its pixels until one copy is written to; scanLine below detaches this one, so
  // the tint does not reach the stored image.
  QImage out = img;
  if (style == dsSelected || style == dsFocus) {
    // Blended with the highlight colour (half for selected, a quarter for focus).
    QColor hl = ToQColor(clHighlight);
    // The weight is out of 256. A red of 200 over a highlight red of 0 becomes 200 * 128 >> 8 =
    // 100 when selected and 200 * 192 >> 8 = 150 with focus.
    int k = style == dsSelected ? 128 : 64;
    for (int yy = 0; yy < out.height(); ++yy) {
      auto* d = reinterpret_cast<QRgb*>(out.scanLine(yy));
      for (int xx = 0; xx < out.width(); ++xx) {
        if (!qAlpha(d[xx])) continue;
        d[xx] = qRgba((qRed(d[xx]) * (256 - k) + hl.red() * k) >> 8, (qGreen(d[xx]) * (256 - k) + hl.green() * k) >> 8,
                      (qBlue(d[xx]) * (256 - k) + hl.blue() * k) >> 8, qAlpha(d[xx]));
      }
    }
  }
  // Only the normal style fills the cell with the background colour; the other styles keep the
  // transparent pixels.
  if (style == dsNormal && FBkColor != clNone) {
    QImage bg(out.size(), QImage::Format_RGB32);
    bg.fill(ToQColor(FBkColor));
    QPainter p(&bg);
    p.drawImage(0, 0, out);
    p.end();
    out = bg;
  }
  DrawImageRop(*canvas, r, out, out.rect(), cmSrcCopy);
}
