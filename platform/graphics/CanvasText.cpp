// Text on a canvas: measuring through the font service, output as positioned glyphs,
// text alignment, background, DrawText formatting; and pictures and copies.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QRawFont>
#include <QTransform>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/Canvas_p.h"
#include "platform/graphics/Pictures_p.h"
#include "platform/graphics/TextEllipsis_p.h"
#include "platform/graphics/TextJoining_p.h"

namespace {

// Rendered glyphs for upright text: one image per face, glyph, size, colour and quarter-
// pixel horizontal phase, so that a page of text is a series of blits. A face is known by
// its file's path, kept once (InternedPath) so that a look-up compares and hashes an
// address instead of copying the path for every glyph.
struct TGlyphKey {
  const std::string* Path;
  std::uint32_t Gid;
  std::int64_t Size64;
  QRgb Color;
  int Phase;
  bool operator==(const TGlyphKey&) const = default;
};
struct TGlyphKeyHash {
  size_t operator()(const TGlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.Path);
    h = h * 31 + k.Gid;
    h = h * 31 + size_t(k.Size64);
    h = h * 31 + k.Color;
    return h * 31 + size_t(k.Phase);
  }
};
struct TGlyphImage {
  QImage Image;
  QPoint Offset;
};
std::mutex gGlyphLock;
// The bytes of the cached images: the cache starts afresh past a budget, so that large
// glyphs (a big font, a deep zoom) cannot pile up without bound in a long session.
size_t gGlyphBytes = 0;
constexpr size_t kGlyphCacheBytes = size_t(64) << 20;
std::unordered_map<TGlyphKey, TGlyphImage, TGlyphKeyHash>& GlyphCache() {
  static auto* cache = new std::unordered_map<TGlyphKey, TGlyphImage, TGlyphKeyHash>();
  return *cache;
}

// The one copy of a face's path, kept for the life of the process (there are as many as
// font files used).
const std::string* InternedPath(const std::string& path) {
  static std::mutex lock;
  static auto* paths = new std::unordered_set<std::string>();
  std::lock_guard<std::mutex> g(lock);
  return &*paths->insert(path).first;
}

// A copy (the image is shared, so this is cheap): the cache may be emptied by another
// thread meanwhile.
// Path: the face's file as InternedPath gives it.
TGlyphImage CachedGlyph(const TFontDesc& desc, const std::string* path, std::uint32_t gid, QColor color, int phase) {
  const TGlyphKey key{path, gid, std::int64_t(std::llround(desc.PixelSize * 64)), color.rgb(), phase};
  std::lock_guard<std::mutex> g(gGlyphLock);
  auto& cache = GlyphCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 50000 || gGlyphBytes > kGlyphCacheBytes) {
    cache.clear();
    gGlyphBytes = 0;
  }
  double upem = 1000;
  const QPainterPath* outline = SystemGlyphOutline(desc, gid, upem);
  TGlyphImage gi;
  if (outline && !outline->isEmpty()) {
    double scale = desc.PixelSize / upem;
    QPainterPath path = QTransform(scale, 0, 0, -scale, phase / 4.0, 0).map(*outline);
    QRectF b = path.boundingRect();
    QRect r(int(std::floor(b.left())) - 1, int(std::floor(b.top())) - 1, int(std::ceil(b.width())) + 3,
            int(std::ceil(b.height())) + 3);
    if (r.width() > 0 && r.height() > 0 && r.width() < 4000 && r.height() < 4000) {
      gi.Image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
      gi.Image.fill(Qt::transparent);
      QPainter gp(&gi.Image);
      gp.setRenderHint(QPainter::Antialiasing, true);
      gp.translate(-r.left(), -r.top());
      gp.fillPath(path, color);
      gp.end();
      gi.Offset = r.topLeft();
    }
  }
  gGlyphBytes += size_t(gi.Image.sizeInBytes()) + sizeof(TGlyphKey) + sizeof(TGlyphImage);
  return cache.emplace(key, std::move(gi)).first->second;
}

// Whether unit I of Text starts a character that shows something (not a control, a blank, a
// format character such as a joiner or a direction mark, a variation selector, nor the second
// half of a surrogate pair): where no face has such a character, the face's missing-glyph box
// is drawn in its place, as in documents written from the same text.
bool ShowsMissingBox(StringView text, size_t i) {
  const char16_t c = text[i];
  if (c >= 0xDC00 && c < 0xE000) return i == 0 || !(text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00);
  return !(c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF);
}

bool IsComplex(StringView text) {
  for (Char c : text)
    if ((c >= 0x0590 && c < 0x0900) || (c >= 0xFB1D && c <= 0xFEFF) || (c >= 0x200E && c <= 0x200F)) return true;
  return false;
}

// Fills R moved by Offset, cut to Clip when one is given (painter pixels).
void FillCut(QPainter* p, const QRectF& r, QColor color, QPoint offset, const QRect* clip) {
  const QRectF at = r.translated(offset);
  if (!clip) {
    p->fillRect(at, color);
    return;
  }
  const QRectF cut = at.intersected(QRectF(*clip));
  if (!cut.isEmpty()) p->fillRect(cut, color);
}

// Glyphs for a printer or PDF file, one run per face, each drawn as real text with its face
// embedded.
class TFaceRuns {
 public:
  explicit TFaceRuns(const std::vector<TFontDesc>& Faces) {
    for (const TFontDesc& d : Faces) FRuns.push_back({d, {}, {}});
  }
  // The index of the face, added when new.
  size_t FaceOf(const TFontDesc& Desc) {
    for (size_t k = 0; k < FRuns.size(); ++k)
      if (FRuns[k].Desc == Desc) return k;
    FRuns.push_back({Desc, {}, {}});
    return FRuns.size() - 1;
  }
  void Add(size_t Face, std::uint32_t Id, double X, double Y) {
    FRuns[Face].Ids << Id;
    FRuns[Face].Positions << QPointF(X, Y);
  }
  // The glyph's own advance in face Face (its width in the face, not as a shaper placed it).
  double Advance(size_t Face, std::uint32_t Id) {
    const QRawFont& raw = Raw(Face);
    if (!raw.isValid()) return 0;
    const QList<QPointF> a = raw.advancesForGlyphIndexes(QList<quint32>{Id});
    return a.isEmpty() ? 0 : a[0].x();
  }
  // Draws the runs with their origin at (X, Y), the left end of the baseline.
  void Draw(QPainter* P, double X, double Y, QColor Color) {
    for (size_t k = 0; k < FRuns.size(); ++k) {
      const TRun& r = FRuns[k];
      if (r.Ids.isEmpty()) continue;
      const QRawFont& raw = Raw(k);
      if (!raw.isValid()) continue;
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes(r.Ids);
      run.setPositions(r.Positions);
      P->save();
      P->setPen(Color);
      P->drawGlyphRun(QPointF(X, Y), run);
      P->restore();
    }
  }

 private:
  struct TRun {
    TFontDesc Desc;
    QList<quint32> Ids;
    QList<QPointF> Positions;
    std::optional<QRawFont> Raw;
  };
  // A raw font from the font database (so that the PDF engine embeds it) of the face the
  // service resolved for run Face.
  const QRawFont& Raw(size_t Face) {
    TRun& r = FRuns[Face];
    if (!r.Raw) {
      const TFontFace face = FontService().ResolveFace(r.Desc);
      QFont qf(QString::fromStdU16String(face.Family));
      qf.setPixelSize(std::max(1, int(std::lround(r.Desc.PixelSize))));
      // A standing-in face without the style asked for is emboldened or slanted by the
      // toolkit (the font's own face has it, or the text does not take this way).
      qf.setBold(face.Bold || face.SyntheticBold);
      qf.setItalic(face.Italic || face.SyntheticItalic);
      qf.setHintingPreference(QFont::PreferNoHinting);
      r.Raw = QRawFont::fromFont(qf);
    }
    return *r.Raw;
  }
  std::vector<TRun> FRuns;
};

// Whether DrawGlyphs blits cached glyph images for Text on the painter: upright text of a
// face with its own styles, not shaped, on an image, pixmap or widget drawn at most moved.
// Face receives the face resolved.
bool BlitsGlyphs(QPainter* p, const TTextLayout& layout, StringView text, bool rtl, TFontFace& face) {
  IFontService& fs = FontService();
  if (!fs.HasOutlines() || rtl || IsComplex(text)) return false;
  if (p->transform().type() > QTransform::TxTranslate) return false;
  const int type = p->device()->devType();
  if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) return false;
  if (dynamic_cast<QPagedPaintDevice*>(p->device())) return false;
  face = fs.ResolveFace(layout.Desc);
  return !face.SyntheticBold && !face.SyntheticItalic;
}

// The glyphs of Text as cached images, the left end of the baseline at (x, y) moved by
// Offset; Clip (painter pixels, or nullptr) cuts the images, which leaves the same pixels as
// the painter's clipping would.
void BlitGlyphs(QPainter* p, const TTextLayout& layout, StringView text, double x, double y, QColor color,
                const TFontFace& face, QPoint offset, const QRect* clip) {
  IFontService& fs = FontService();
  std::vector<std::uint32_t> gids(text.size());
  fs.GetGlyphs(layout.Desc, text, gids.data());
  const std::string* path = InternedPath(face.Path);
  double pos = x;
  int iy = int(std::lround(y));
  for (size_t i = 0; i < text.size(); ++i) {
    TFontDesc fbDesc;
    std::uint32_t fbGid = 0;
    bool fallback = !gids[i] && SystemGlyphFallback(layout.Desc, text[i], fbDesc, fbGid);
    if (gids[i] || fallback || ShowsMissingBox(text, i)) {
      double fx = std::floor(pos);
      int phase = int(std::lround((pos - fx) * 4));
      if (phase == 4) {
        phase = 0;
        fx += 1;
      }
      TGlyphImage gi = fallback ? CachedGlyph(fbDesc, InternedPath(fs.ResolveFace(fbDesc).Path), fbGid, color, phase)
                                : CachedGlyph(layout.Desc, path, gids[i], color, phase);
      if (!gi.Image.isNull()) {
        const QPoint at(int(fx) + gi.Offset.x() + offset.x(), iy + gi.Offset.y() + offset.y());
        if (!clip) {
          p->drawImage(at, gi.Image);
        } else {
          const QRect box(at, gi.Image.size());
          const QRect shown = box & *clip;
          if (shown == box) p->drawImage(at, gi.Image);
          else if (!shown.isEmpty()) p->drawImage(shown.topLeft(), gi.Image, shown.translated(-at));
        }
      }
    }
    pos += layout.Advances[i];
  }
}

// The underline and strike-out lines of the text at (x, y) moved by Offset, cut to Clip.
void DrawTextLines(QPainter* p, const TTextLayout& layout, double x, double y, QColor color, TFontStyles style,
                   QPoint offset, const QRect* clip) {
  const TFontMetrics& m = layout.Metrics;
  if (style.Contains(fsUnderline)) {
    double t = std::max(1.0, std::round(m.UnderlineThickness));
    double uy = std::round(y + std::max(1.0, m.UnderlinePosition));
    FillCut(p, QRectF(x, uy, layout.Width, t), color, offset, clip);
  }
  if (style.Contains(fsStrikeOut)) {
    double t = std::max(1.0, std::round(m.UnderlineThickness));
    double sy = std::round(y - m.StrikeOutPosition);
    FillCut(p, QRectF(x, sy, layout.Width, t), color, offset, clip);
  }
}

}  // namespace

void LayoutText(TCanvas& c, StringView text, const Integer* dx, Integer charExtra, TTextLayout& out) {
  IFontService& fs = FontService();
  out.Desc = FontDescOf(*c.Font());
  out.Metrics = fs.GetMetrics(out.Desc);
  out.Advances.assign(text.size(), 0);
  out.Width = 0;
  if (text.empty()) return;
  // Widths are summed in 64 bits and kept within +-2^30 (the advances may come from a file).
  constexpr Int64 kLimit = Int64(1) << 30;
  if (dx) {
    Int64 width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      out.Advances[i] = dx[i];
      width += dx[i];
    }
    out.Width = Integer(std::clamp(width, -kLimit, kLimit));
    return;
  }
  std::vector<Integer> ext(text.size());
  GetPartialExtents(out.Desc, text, ext.data(), charExtra);
  Integer prev = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    out.Advances[i] = ext[i] - prev;  // both within +-2^30
    prev = ext[i];
  }
  out.Width = prev;
}

void DrawGlyphs(QPainter* p, const TTextLayout& layout, StringView text, double x, double y, QColor color,
                TFontStyles style, bool rtl) {
  IFontService& fs = FontService();
  const TFontMetrics& m = layout.Metrics;
  if (!fs.HasOutlines()) {
    // Synthetic faces: a solid box per visible character, from the cell top + 1 to the
    // baseline, one pixel narrower than its advance.
    double pos = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      Integer adv = layout.Advances[i];
      double gx = rtl ? x + layout.Width - pos - adv : x + pos;
      if (text[i] > 32 && adv > 1 && m.Ascent > 1)
        p->fillRect(QRectF(gx, y - m.Ascent + 1, adv - 1, m.Ascent - 1), color);
      pos += adv;
    }
  } else {
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    double upem = 1000;
    double scale = 0;
    // Glyph 0 (the face's missing-glyph box) only where Box says so.
    auto addGlyphOf = [&](const TFontDesc& desc, std::uint32_t gid, double gx, double gy, bool box = false) {
      if (gid == 0 && !box) return;
      const QPainterPath* outline = SystemGlyphOutline(desc, gid, upem);
      if (!outline || outline->isEmpty()) return;
      scale = desc.PixelSize / upem;
      QTransform t(scale, 0, 0, -scale, gx, gy);
      if (style.Contains(fsItalic)) {
        TFontFace f = fs.ResolveFace(layout.Desc);
        if (f.SyntheticItalic) t = QTransform(scale, 0, 0.2 * scale, -scale, gx, gy);
      }
      all.addPath(t.map(*outline));
    };
    auto addGlyph = [&](std::uint32_t gid, double gx, double gy, bool box) { addGlyphOf(layout.Desc, gid, gx, gy, box); };
    const TFontFace face = fs.ResolveFace(layout.Desc);
    // Printers and PDF files: real text with the fonts embedded, at our positions.
    const bool paged = dynamic_cast<QPagedPaintDevice*>(p->device()) && QGuiApplication::instance() &&
                       !face.SyntheticBold && !face.SyntheticItalic;
    if (rtl || IsComplex(text)) {
      // Shaped in the font and, for the characters it lacks, in the faces that stand in for
      // them, as the PDF export sets such a line; spread over the measured width.
      const TShapedLine line = ShapeLineWithFallback(layout.Desc, text, rtl);
      TFaceRuns runs(line.Faces);
      // On paper each glyph takes its own width (a mark placed on its base none), as in the
      // PDF export; on the screen its width as the shaper placed it.
      std::vector<double> advances(line.Glyphs.size());
      double total = 0;
      for (size_t i = 0; i < line.Glyphs.size(); ++i) {
        const TLineGlyph& g = line.Glyphs[i];
        advances[i] = paged && g.Advance != 0 ? runs.Advance(g.Face, g.Id) : g.Advance;
        total += advances[i];
      }
      const double k = total > 0 ? layout.Width / total : 1;
      double pos = 0;
      for (size_t i = 0; i < line.Glyphs.size(); ++i) {
        const TLineGlyph& g = line.Glyphs[i];
        const bool box = size_t(g.Cluster) < text.size() && ShowsMissingBox(text, size_t(g.Cluster));
        if (paged) {
          if (g.Id || box) runs.Add(g.Face, g.Id, pos + g.XOffset * k, -g.YOffset);
        } else {
          addGlyphOf(line.Faces[g.Face], g.Id, x + pos + g.XOffset * k, y - g.YOffset, box);
        }
        pos += advances[i] * k;
      }
      if (paged) runs.Draw(p, x, y, color);
    } else if (paged) {
      // A character the face lacks is set in the face that stands in for it, as measuring
      // and the other canvases do: one glyph run per face.
      std::vector<std::uint32_t> gids(text.size());
      fs.GetGlyphs(layout.Desc, text, gids.data());
      TFaceRuns runs({layout.Desc});
      double pos = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t gid = gids[i];
        TFontDesc fbDesc;
        if (gid) runs.Add(0, gid, pos, 0);
        else if (SystemGlyphFallback(layout.Desc, text[i], fbDesc, gid)) runs.Add(runs.FaceOf(fbDesc), gid, pos, 0);
        else if (ShowsMissingBox(text, i)) runs.Add(0, 0, pos, 0);
        pos += layout.Advances[i];
      }
      runs.Draw(p, x, y, color);
    } else if (p->transform().type() <= QTransform::TxTranslate && !face.SyntheticBold && !face.SyntheticItalic &&
               (p->device()->devType() == QInternal::Image || p->device()->devType() == QInternal::Pixmap ||
                p->device()->devType() == QInternal::Widget) && !dynamic_cast<QPagedPaintDevice*>(p->device())) {
      // Upright text: blit cached glyph images.
      BlitGlyphs(p, layout, text, x, y, color, face, QPoint(0, 0), nullptr);
    } else {
      std::vector<std::uint32_t> gids(text.size());
      fs.GetGlyphs(layout.Desc, text, gids.data());
      double pos = x;
      for (size_t i = 0; i < text.size(); ++i) {
        TFontDesc fbDesc;
        std::uint32_t fbGid = 0;
        if (!gids[i] && SystemGlyphFallback(layout.Desc, text[i], fbDesc, fbGid)) addGlyphOf(fbDesc, fbGid, pos, y);
        else addGlyph(gids[i], pos, y, ShowsMissingBox(text, i));
        pos += layout.Advances[i];
      }
    }
    if (!all.isEmpty()) {
      p->save();
      p->setRenderHint(QPainter::Antialiasing, true);
      p->fillPath(all, color);
      TFontFace f = fs.ResolveFace(layout.Desc);
      if (style.Contains(fsBold) && f.SyntheticBold) {
        QPen pen(color);
        pen.setWidthF(std::max(0.5, layout.Desc.PixelSize / 32));
        p->strokePath(all, pen);
      }
      p->restore();
    }
  }
  DrawTextLines(p, layout, x, y, color, style, QPoint(0, 0), nullptr);
}

// ---- measuring

TSize TCanvas::GetTextExtentPoint(StringView text) {
  TTextLayout l;
  LayoutText(*this, text, nullptr, FCharExtra, l);
  return {l.Width, l.Metrics.Height};
}

Integer TCanvas::TextWidth(const String& text) { return GetTextExtentPoint(text).cx; }
Integer TCanvas::TextHeight(const String& text) { return GetTextExtentPoint(text).cy; }
TSize TCanvas::TextExtent(const String& text) { return GetTextExtentPoint(text); }

bool TCanvas::GetTextExtentExPoint(StringView text, Integer maxExtent, Integer* fit, Integer* partialExtents,
                                   TSize& size) {
  TTextLayout l;
  LayoutText(*this, text, nullptr, FCharExtra, l);
  Integer sum = 0, n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    sum += l.Advances[i];
    if (partialExtents) partialExtents[i] = sum;
    if (maxExtent < 0 || sum <= maxExtent) n = Integer(i + 1);
  }
  if (fit) *fit = n;
  size = {l.Width, l.Metrics.Height};
  return true;
}

void TCanvas::GetTextMetrics(TTextMetric& tm) {
  TFontDesc d = FontDescOf(*FFont);
  TFontMetrics m = FontService().GetMetrics(d);
  tm = TTextMetric{};
  tm.tmHeight = m.Height;
  tm.tmAscent = m.Ascent;
  tm.tmDescent = m.Descent;
  tm.tmInternalLeading = m.InternalLeading;
  tm.tmExternalLeading = m.ExternalLeading;
  tm.tmAveCharWidth = m.AveCharWidth;
  tm.tmMaxCharWidth = m.MaxCharWidth;
  tm.tmWeight = FFont->Style().Contains(fsBold) ? 700 : 400;
  tm.tmItalic = FFont->Style().Contains(fsItalic);
  tm.tmUnderlined = FFont->Style().Contains(fsUnderline);
  tm.tmStruckOut = FFont->Style().Contains(fsStrikeOut);
  // The low bit set means variable pitch (the platform's inverted sense); 4: TrueType.
  tm.tmPitchAndFamily = Byte((m.FixedPitch ? 0 : 1) | 4);
  tm.tmCharSet = FFont->Charset();
  Integer dpi = GetDeviceCaps(LOGPIXELSY);
  tm.tmDigitizedAspectX = dpi;
  tm.tmDigitizedAspectY = dpi;
}

// ---- state of text output

Cardinal TCanvas::SetTextAlign(Cardinal flags) {
  Cardinal old = FTextAlign;
  FTextAlign = flags;
  return old;
}
int TCanvas::SetBkMode(int mode) {
  int old = FBkMode;
  if (mode == TRANSPARENT || mode == OPAQUE) FBkMode = mode;
  return old;
}
TColor TCanvas::SetBkColor(TColor color) {
  TColor old = FBkColor;
  FBkColor = color;
  return old;
}
TColor TCanvas::SetTextColor(TColor color) {
  TColor old = FTextColor;
  FTextColor = color;
  return old;
}
int TCanvas::SetStretchBltMode(int mode) {
  int old = FStretchMode;
  if (mode >= BLACKONWHITE && mode <= HALFTONE) FStretchMode = mode;
  return old;
}

Integer TCanvas::SetTextCharacterExtra(Integer extra) {
  Integer old = FCharExtra;
  FCharExtra = extra;
  return old;
}

// ---- output

void TCanvas::ExtTextOut(Integer x, Integer y, Cardinal options, const TRect* rect, StringView text,
                         const Integer* dx) {
  Changing();
  QPainter* p = CanvasPainter(*this);
  TTextLayout l;
  LayoutText(*this, text, dx, FCharExtra, l);
  bool updateCp = FTextAlign & TA_UPDATECP;
  TPoint org = updateCp ? FPenPos : TPoint{x, y};
  TPoint dev = LogicalToDevice(org);
  // Horizontal placement along the baseline direction.
  Cardinal h = FTextAlign & TA_CENTER;
  double startX = 0;
  if (h == TA_RIGHT) startX = -l.Width;
  else if (h == TA_CENTER) startX = -(l.Width / 2);
  Cardinal v = FTextAlign & TA_BASELINE;
  double baseY = 0;
  if (v == TA_BASELINE) baseY = 0;
  else if (v == TA_BOTTOM) baseY = -l.Metrics.Descent;
  else baseY = l.Metrics.Ascent;
  bool rtl = (options & ETO_RTLREADING) || (FTextAlign & TA_RTLREADING);
  double angle = FFont->Orientation() / 10.0;

  TFontFace face;
  if (angle == 0 && l.Width >= 0 && RasterPainter(p) && BlitsGlyphs(p, l, text, rtl, face)) {
    // Upright text as glyph images: the clipping rectangle cuts the images and fills, so
    // the painter's state is neither changed nor saved (which costs more than the text).
    QRect cut;
    const QRect* clip = nullptr;
    if (rect) {
      TPoint a = LogicalToDevice(rect->TopLeft()), b = LogicalToDevice(rect->BottomRight());
      QRect qr(a.X, a.Y, b.X - a.X, b.Y - a.Y);
      if ((options & ETO_OPAQUE) && !qr.isEmpty()) p->fillRect(qr, ToQColor(FBkColor));
      if (options & ETO_CLIPPED) {
        if (qr.isEmpty()) {
          Changed();
          return;
        }
        cut = qr;
        clip = &cut;
      }
    }
    const QPoint offset(dev.X, dev.Y);
    if (FBkMode == OPAQUE && !text.empty())
      FillCut(p, QRectF(startX, baseY - l.Metrics.Ascent, l.Width, l.Metrics.Height), ToQColor(FBkColor), offset, clip);
    if (!text.empty()) {
      const QColor color = ToQColor(FTextColor);
      BlitGlyphs(p, l, text, startX, baseY, color, face, offset, clip);
      DrawTextLines(p, l, startX, baseY, color, FFont->Style(), offset, clip);
    }
  } else {
  p->save();
  if (rect) {
    TPoint a = LogicalToDevice(rect->TopLeft()), b = LogicalToDevice(rect->BottomRight());
    QRect qr(a.X, a.Y, b.X - a.X, b.Y - a.Y);
    if (options & ETO_OPAQUE) {
      if (!qr.isEmpty()) p->fillRect(qr, ToQColor(FBkColor));
    }
    if (options & ETO_CLIPPED) {
      if (qr.isEmpty()) {
        p->restore();
        Changed();
        return;
      }
      p->setClipRect(qr, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
  }
  p->translate(dev.X, dev.Y);
  if (angle != 0) p->rotate(-angle);
  if (FBkMode == OPAQUE && !text.empty()) {
    p->fillRect(QRectF(startX, baseY - l.Metrics.Ascent, l.Width, l.Metrics.Height), ToQColor(FBkColor));
  }
  if (!text.empty()) DrawGlyphs(p, l, text, startX, baseY, ToQColor(FTextColor), FFont->Style(), rtl);
  p->restore();
  }
  if (updateCp) {
    double rad = angle * M_PI / 180;
    Integer w = l.Width;
    if (h == TA_RIGHT) w = -w;
    else if (h == TA_CENTER) w = 0;
    FPenPos = {org.X + Integer(std::lround(w * std::cos(rad))), org.Y - Integer(std::lround(w * std::sin(rad)))};
  }
  Changed();
}

void TCanvas::TextOut(Integer x, Integer y, const String& text) {
  ExtTextOut(x, y, FTextFlags, nullptr, text, nullptr);
  // The pen position moves to the end of the text.
  if (!(FTextAlign & TA_UPDATECP)) FPenPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const String& text) {
  Cardinal options = ETO_CLIPPED | (FTextFlags & ~ETO_OPAQUE);
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(x, y, options, &rect, text, nullptr);
}

// ---- ellipses

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Whether the advances of A and the following B may depend on each other: the halves of a
// surrogate pair, or two letters of a joined stretch. Everywhere else a text is a seam: the
// advances before it are those of the text before it alone, and those after it those of the
// text after it alone.
bool MeasuredTogether(char16_t a, char16_t b) {
  return (IsHighSurrogate(a) && IsLowSurrogate(b)) || (IsJoiningLetter(a) && IsJoiningLetter(b));
}

// The lengths the cut tries, one step shorter each time.
class TCutSteps {
 public:
  TCutSteps(StringView text, TEllipsisStep step) : FText(text), FBlanks(step == TEllipsisStep::Words) {}
  // The next length below Len (Len > 0).
  size_t Next(size_t len) {
    if (FBlanks) {
      const size_t b = FText.substr(0, len).rfind(u' ');
      if (b != StringView::npos) return b;
      FBlanks = false;  // no shorter prefix has a blank either
    }
    size_t k = len - 1;
    if (k > 0 && IsHighSurrogate(FText[k - 1]) && IsLowSurrogate(FText[k])) --k;
    return k;
  }

 private:
  StringView FText;
  bool FBlanks;
};

// The extent GetPartialExtents gives for a running sum of advances over Units units.
Integer ExtentOf(double sum, size_t units, Integer charExtra) {
  constexpr double kLimit = double(1 << 30);
  const double e = sum + double(units) * charExtra;
  return std::isfinite(e) ? Integer(std::lround(std::clamp(e, -kLimit, kLimit))) : 0;
}

}  // namespace

size_t EllipsisCutPlain(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step,
                        const TTextWidth& width) {
  TCutSteps steps(text, step);
  size_t len = text.size();
  String t;
  while (len > 0) {
    t.assign(text.substr(0, len));
    t.append(suffix);
    if (width(t) <= boxWidth) break;
    len = steps.Next(len);
  }
  return len;
}

// Why this gives the plain cut's length. The canvas measures a text as the rounded running sum
// of the font service's advances of its units (GetPartialExtents). The service gives every unit
// an advance of its own character, except that a surrogate pair's advance depends on both halves
// and a joined stretch is shaped as a whole (MeasuredTogether); so at a seam of a text the
// advances on either side are those of that side alone. Let Prefix(k) + Suffix be the text the
// plain cut measures at length k, the suffix starting with a character that ties to nothing.
// Then k is a seam of it, and so is S, the last seam of the whole text at or before k (the
// units on both sides of S are the same in the text and in the prefix). The advances before S
// are therefore the whole text's (measured once, summed in the same order into Sum(S)), those of
// Prefix[S, k) are those of that piece alone (empty unless k cuts a pair or a joined stretch),
// and those of the suffix are the suffix's alone: adding them in that order and rounding as
// GetPartialExtents does gives the measured width bit for bit. The lengths are tried in the
// plain cut's order (TCutSteps), so the first one that fits is its answer. As a guard against a
// font service that measures otherwise, the widths at the answer and at the length tried before
// it are compared with the real measure; where they differ the plain cut decides.
std::optional<size_t> EllipsisCutFast(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step,
                                      const TFontDesc& font, Integer charExtra, const TTextWidth& width) {
  const size_t n = text.size();
  if (n == 0) return 0;
  if (suffix.empty() || IsHighSurrogate(suffix[0]) || IsLowSurrogate(suffix[0]) || IsJoiningLetter(suffix[0]))
    return std::nullopt;
  IFontService& fs = FontService();
  // The advances, then in place their running sums: Sum(k) is the sum over units 0 .. k-1.
  std::vector<double> sums(n), suffixAdvances(suffix.size()), piece;
  fs.GetAdvances(font, text, sums.data());
  fs.GetAdvances(font, suffix, suffixAdvances.data());
  for (size_t i = 1; i < n; ++i) sums[i] += sums[i - 1];
  auto sum = [&](size_t k) { return k ? sums[k - 1] : 0.0; };
  // The last seam at or before K: the lengths come shorter each time, so the seam found for
  // one length serves the next ones down to it.
  size_t seamFrom = 0, seamAt = 0;
  auto seam = [&](size_t k) {
    if (k == n || !MeasuredTogether(text[k - 1], text[k])) return k;
    if (k <= seamAt || k > seamFrom) {
      seamFrom = k;
      seamAt = k - 1;
      while (seamAt > 0 && MeasuredTogether(text[seamAt - 1], text[seamAt])) --seamAt;
    }
    return seamAt;
  };
  auto modelWidth = [&](size_t k) {
    const size_t s = seam(k);
    double total = sum(s);
    if (s < k) {
      piece.assign(k - s, 0.0);
      fs.GetAdvances(font, text.substr(s, k - s), piece.data());
      for (double a : piece) total += a;
    }
    for (double a : suffixAdvances) total += a;
    return ExtentOf(total, k + suffix.size(), charExtra);
  };
  TCutSteps steps(text, step);
  size_t len = n, tried = 0;
  while (len > 0 && modelWidth(len) > boxWidth) {
    tried = len;
    len = steps.Next(len);
  }
  String measured;
  auto agrees = [&](size_t k) {
    measured.assign(text.substr(0, k));
    measured.append(suffix);
    return modelWidth(k) == width(measured);
  };
  if ((len > 0 && !agrees(len)) || (tried > 0 && !agrees(tried))) return std::nullopt;
  return len;
}

size_t EllipsisCut(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step, const TFontDesc& font,
                   Integer charExtra, const TTextWidth& width) {
  if (std::optional<size_t> len = EllipsisCutFast(text, suffix, boxWidth, step, font, charExtra, width)) return *len;
  return EllipsisCutPlain(text, suffix, boxWidth, step, width);
}

// ---- DrawText

namespace {

struct TDtLine {
  String Text;
  Integer Width = 0;
};

}  // namespace

Integer TCanvas::DrawText(String& text, TRect& rect, Cardinal format) {
  TTextMetric tm;
  GetTextMetrics(tm);
  Integer lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  auto width = [&](StringView s) { return GetTextExtentPoint(s).cx; };

  // Prefix characters: "&x" shows x underlined (the last such character of a single line),
  // "&&" shows "&".
  String src = text;
  size_t prefixAt = String::npos;
  if (!(format & DT_NOPREFIX)) {
    String out;
    for (size_t i = 0; i < src.size(); ++i) {
      if (src[i] == u'&' && i + 1 < src.size()) {
        if (src[i + 1] != u'&') prefixAt = out.size();
        out += src[++i];
        continue;
      }
      if (src[i] == u'&') continue;
      out += src[i];
    }
    src = out;
  }
  if (format & DT_EXPANDTABS) {
    Integer tab = (format & DT_TABSTOP) ? Integer((format >> 8) & 0xFF) : 8;
    if (tab <= 0) tab = 8;
    String out;
    for (Char ch : src) {
      if (ch == u'\t') {
        size_t col = out.size() - (out.find_last_of(u"\r\n") == String::npos ? 0 : out.find_last_of(u"\r\n") + 1);
        size_t n = size_t(tab) - col % size_t(tab);
        out.append(n, u' ');
      } else {
        out += ch;
      }
    }
    src = out;
  }

  Integer boxWidth = rect.Right - rect.Left;
  std::vector<TDtLine> lines;
  auto addLine = [&](const String& s) { lines.push_back({s, width(s)}); };
  if (format & DT_SINGLELINE) {
    String s;
    for (Char ch : src) s += (ch == u'\r' || ch == u'\n') ? u' ' : ch;
    addLine(s);
  } else {
    std::vector<String> paras;
    String cur;
    for (size_t i = 0; i < src.size(); ++i) {
      if (src[i] == u'\r' || src[i] == u'\n') {
        paras.push_back(cur);
        cur.clear();
        if (src[i] == u'\r' && i + 1 < src.size() && src[i + 1] == u'\n') ++i;
      } else {
        cur += src[i];
      }
    }
    paras.push_back(cur);
    for (const String& para : paras) {
      if (!(format & DT_WORDBREAK) || width(para) <= boxWidth) {
        addLine(para);
        continue;
      }
      // Break at blanks; a word wider than the box stays whole unless DT_EDITCONTROL.
      TTextLayout l;
      LayoutText(*this, para, nullptr, FCharExtra, l);
      size_t n = para.size(), pos = 0;
      while (pos < n) {
        Integer w = 0;
        size_t fitEnd = String::npos, i = pos;
        bool overflow = false;
        for (; i < n; ++i) {
          if (para[i] == u' ' && i > pos && w <= boxWidth) fitEnd = i;
          w += l.Advances[i];
          if (w > boxWidth && para[i] != u' ') {
            overflow = true;
            break;
          }
        }
        if (!overflow) {
          String rest = para.substr(pos);
          while (!rest.empty() && rest.back() == u' ') rest.pop_back();
          addLine(rest);
          break;
        }
        size_t next;
        if (fitEnd != String::npos) {
          addLine(para.substr(pos, fitEnd - pos));
          next = fitEnd;
        } else if (format & DT_EDITCONTROL) {
          size_t cut = std::max(i, pos + 1);
          addLine(para.substr(pos, cut - pos));
          next = cut;
        } else {
          size_t b = para.find(u' ', i);
          if (b == String::npos) b = n;
          addLine(para.substr(pos, b - pos));
          next = b;
        }
        while (next < n && para[next] == u' ') ++next;
        pos = next;
      }
    }
  }

  // Ellipses (one line: the first; with DT_WORD_ELLIPSIS every line).
  bool modified = false;
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    const String dots = u"...";
    // The longest start of the line that fits with the dots (one character or one word
    // shorter each time); see EllipsisCut.
    const TFontDesc desc = FontDescOf(*FFont);
    const TTextWidth measure = width;
    for (auto& ln : lines) {
      if (ln.Width <= boxWidth) continue;
      if (format & DT_PATH_ELLIPSIS) {
        size_t slash = ln.Text.find_last_of(u"\\/");
        if (slash != String::npos && slash > 0) {
          String tail = ln.Text.substr(slash);
          String head = ln.Text.substr(
              0, EllipsisCut(StringView(ln.Text).substr(0, slash), dots + tail, boxWidth, TEllipsisStep::Characters,
                             desc, FCharExtra, measure));
          if (!head.empty() || width(dots + tail) <= boxWidth) {
            ln.Text = head + dots + tail;
            ln.Width = width(ln.Text);
            modified = true;
            continue;
          }
        }
      }
      const TEllipsisStep step = (format & DT_WORD_ELLIPSIS) ? TEllipsisStep::Words : TEllipsisStep::Characters;
      ln.Text.resize(EllipsisCut(ln.Text, dots, boxWidth, step, desc, FCharExtra, measure));
      ln.Text += dots;
      ln.Width = width(ln.Text);
      modified = true;
    }
  }
  if (modified && (format & DT_MODIFYSTRING)) {
    String joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) joined += u"\r\n";
      joined += lines[i].Text;
    }
    text = joined;
  }

  Integer total = Integer(lines.size()) * lineHeight;
  Integer maxW = 0;
  for (auto& ln : lines) maxW = std::max(maxW, ln.Width);
  if (format & DT_CALCRECT) {
    if (format & DT_CENTER) {
      Integer mid = rect.Left + (rect.Right - rect.Left) / 2;
      rect.Left = mid - maxW / 2;
      rect.Right = rect.Left + maxW;
    } else if (format & DT_RIGHT) {
      rect.Left = rect.Right - maxW;
    } else {
      rect.Right = rect.Left + maxW;
    }
    rect.Bottom = rect.Top + total;
    return total;
  }

  Integer top = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect.Top + (rect.Bottom - rect.Top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect.Bottom - lineHeight;
  }
  Cardinal oldAlign = SetTextAlign(TA_LEFT | TA_TOP);
  Cardinal options = (format & DT_RTLREADING) ? ETO_RTLREADING : 0;
  if (!(format & DT_NOCLIP)) options |= ETO_CLIPPED;
  Integer y = top;
  bool underline = prefixAt != String::npos && (format & DT_SINGLELINE) && !modified && !(format & DT_HIDEPREFIX) &&
                   !(format & DT_EXPANDTABS) && lines.size() == 1 && prefixAt < lines[0].Text.size();
  for (auto& ln : lines) {
    Integer x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (boxWidth - ln.Width) / 2;
    else if (format & DT_RIGHT) x = rect.Right - ln.Width;
    if (!(format & DT_PREFIXONLY)) ExtTextOut(x, y, options, &rect, ln.Text, nullptr);
    if (underline && FFont->Orientation() == 0) {
      // The underline of the prefixed character, one pixel below the baseline.
      std::vector<Integer> ext(ln.Text.size());
      TSize sz;
      GetTextExtentExPoint(ln.Text, -1, nullptr, ext.data(), sz);
      Integer x0 = x + (prefixAt ? ext[prefixAt - 1] : 0), x1 = x + ext[prefixAt];
      // Drawn through the canvas's own calls, so that a recording canvas records it.
      const TColor color = FTextColor;
      SaveDC();
      if (!(format & DT_NOCLIP)) IntersectClipRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
      FBrush->SetStyle(bsSolid);
      FBrush->SetColor(color);
      FillRect(Rect(x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 2));
      RestoreDC(-1);
    }
    y += lineHeight;
  }
  SetTextAlign(oldAlign);
  if (format & (DT_VCENTER | DT_BOTTOM)) return (top - rect.Top) + total;
  return total;
}

// ---- pictures and copies

void TCanvas::DrawGraphic(const TRect& rect, TGraphic* graphic) {
  if (graphic && !graphic->Empty()) graphic->Draw(this, rect);
}

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  DrawGraphic(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) { DrawGraphic(rect, graphic); }

namespace {
QPainter::CompositionMode CopyModeToComposition(TCopyMode rop, bool& invertSource) {
  invertSource = false;
  switch (rop) {
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    case cmNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}
}  // namespace

bool ClipBltSource(Integer w, Integer h, TRect& src, TRect& dest) {
  // In 64 bits and doubles: the rectangles may come from a file and hold any 32-bit values.
  const std::int64_t sl = src.Left, st = src.Top, sr = src.Right, sb = src.Bottom;
  if (sr <= sl || sb <= st || w <= 0 || h <= 0) return false;
  const std::int64_t cl = std::max<std::int64_t>(sl, 0), ct = std::max<std::int64_t>(st, 0);
  const std::int64_t cr = std::min<std::int64_t>(sr, w), cb = std::min<std::int64_t>(sb, h);
  if (cr <= cl || cb <= ct) return false;
  if (cl == sl && ct == st && cr == sr && cb == sb) return true;
  auto along = [](double d0, double d1, std::int64_t s0, std::int64_t s1, std::int64_t v) {
    double r = d0 + (d1 - d0) * double(v - s0) / double(s1 - s0);
    return Integer(std::lround(std::clamp(r, -1e9, 1e9)));
  };
  const TRect d = dest;
  dest = Rect(along(d.Left, d.Right, sl, sr, cl), along(d.Top, d.Bottom, st, sb, ct), along(d.Left, d.Right, sl, sr, cr),
              along(d.Top, d.Bottom, st, sb, cb));
  src = Rect(Integer(cl), Integer(ct), Integer(cr), Integer(cb));
  return true;
}

void DrawImageRop(TCanvas& c, const TRect& dest, const QImage& src, const QRect& srcRect, TCopyMode rop) {
  if (auto* rec = ObjectAs<TMetafileCanvas>(&c)) {
    // A recording canvas keeps the piece (with its alpha) as a bitmap copy; the replay copies
    // it through StretchBlt, which draws it with the same raster operation and blending.
    QImage piece = src.copy(srcRect);
    if (piece.isNull()) return;
    const bool alpha = piece.hasAlphaChannel();
    if (alpha) {
      piece = piece.convertToFormat(QImage::Format_ARGB32);
      // A piece with no visible pixel draws nothing with a plain copy.
      bool any = false;
      for (int y = 0; y < piece.height() && !any; ++y) {
        auto* row = reinterpret_cast<const QRgb*>(piece.constScanLine(y));
        for (int x = 0; x < piece.width(); ++x)
          if (qAlpha(row[x])) {
            any = true;
            break;
          }
      }
      bool inv;
      const bool usesSource = rop != cmBlackness && rop != cmWhiteness && rop != cmDstInvert;
      if (!any && usesSource && CopyModeToComposition(rop, inv) == QPainter::CompositionMode_SourceOver) return;
    }
    TBitmap bmp;
    SetBitmapImage(bmp, piece, alpha ? pf32bit : pf24bit);
    rec->StretchBlt(dest, &bmp, Rect(0, 0, piece.width(), piece.height()), rop);
    return;
  }
  TPoint a = c.LogicalToDevice(dest.TopLeft()), b = c.LogicalToDevice(dest.BottomRight());
  QRect target(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QSize(std::abs(b.X - a.X), std::abs(b.Y - a.Y)));
  if (target.isEmpty()) return;
  QPainter* p = CanvasPainter(c);
  // The source is copied first when it is the pixels this canvas paints on; a whole picture
  // from elsewhere is drawn as it is (a copy would cost as much as drawing it).
  QImage piece;
  if (rop != cmBlackness && rop != cmWhiteness && rop != cmDstInvert) {
    const QImage* own = c.Device() ? c.Device()->Image() : nullptr;
    const bool same = own && !own->isNull() && own->constBits() == src.constBits();
    piece = srcRect == src.rect() && !same ? src : src.copy(srcRect);
  }
  p->save();
  if (rop == cmBlackness || rop == cmWhiteness || rop == cmDstInvert) {
    if (rop == cmDstInvert) {
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p->fillRect(target, Qt::white);
    } else {
      p->fillRect(target, rop == cmBlackness ? Qt::black : Qt::white);
    }
    p->restore();
    return;
  }
  bool inv;
  QPainter::CompositionMode cm = CopyModeToComposition(rop, inv);
  bool flipX = b.X < a.X, flipY = b.Y < a.Y;
  if (flipX || flipY) piece = piece.mirrored(flipX, flipY);
  if (cm != QPainter::CompositionMode_SourceOver) {
    // Raster operations combine opaque pixels.
    piece = piece.convertToFormat(QImage::Format_RGB32);
  }
  p->setCompositionMode(cm);
  p->setRenderHint(QPainter::SmoothPixmapTransform, c.GetStretchBltMode() == HALFTONE);
  p->drawImage(target, piece);
  p->restore();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  Changing();
  source->RequireDevice();
  QImage* img = source->Device()->Image();
  if (!img) throw EInvalidGraphicOperation(u"The source canvas has no pixels to copy");
  TPoint a = source->LogicalToDevice(sourceRect.TopLeft()), b = source->LogicalToDevice(sourceRect.BottomRight());
  QRect sr(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QSize(std::abs(b.X - a.X), std::abs(b.Y - a.Y)));
  QImage copy = img->copy(sr);  // a copy: source and destination may be the same canvas
  TRect d = dest;
  if ((b.X < a.X) != (d.Right < d.Left)) std::swap(d.Left, d.Right);
  if ((b.Y < a.Y) != (d.Bottom < d.Top)) std::swap(d.Top, d.Bottom);
  DrawImageRop(*this, d, copy, copy.rect(), FCopyMode);
  Changed();
}

void TCanvas::StretchBlt(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TCopyMode rop) {
  if (!bitmap || bitmap->Empty()) return;
  Changing();
  const QImage& img = bitmap->Image().Drawable();
  TRect s = sourceRect, d = dest;
  if (ClipBltSource(img.width(), img.height(), s, d))
    DrawImageRop(*this, d, img, QRect(s.Left, s.Top, s.Width(), s.Height()), rop);
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  Changing();
  const QImage& img = bitmap->Image().Image;
  QImage piece = img.copy(QRect(source.Left, source.Top, source.Width(), source.Height()))
                     .convertToFormat(QImage::Format_ARGB32);
  QRgb key = ToQColor(color).rgb() & 0xFFFFFF;
  QBrush brush;
  bool hasBrush = CanvasQBrush(*this, brush);
  QColor fill = hasBrush ? brush.color() : QColor(Qt::white);
  for (int y = 0; y < piece.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
    for (int x = 0; x < piece.width(); ++x)
      if ((row[x] & 0xFFFFFF) == key) row[x] = fill.rgb();
  }
  DrawImageRop(*this, dest, piece, piece.rect(), cmSrcCopy);
  Changed();
}
