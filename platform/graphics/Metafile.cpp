// TMetafile (the display list) and TMetafileCanvas (the recording canvas): recording,
// replay at any scale, text runs, and the stored form.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/graphics/Canvas_p.h"
#include "platform/graphics/Metafile_p.h"
#include "platform/graphics/Pictures_p.h"
#include "platform/rtl/Streams.h"

// Records drawing calls as a list of records and draws that list again on any canvas at another
// scale and place. The recording canvas converts coordinates to device pixels, writes the tool
// settings that changed (SyncState) before a drawing that depends on them, and collects the
// records and their bounds in a pending metafile; Flush, also run by its destructor, hands them to
// the target. Play walks the records in order and maps them through TMapper. The stored form
// writes the same records field by field, and loading checks their coordinates against the limit
// that the replay relies on.
FENWIC_IMPLEMENT_CREATABLE(TMetafile, TGraphic)
FENWIC_IMPLEMENT_CLASS(TMetafileCanvas, TCanvas)

// ---- TMetafile

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Assign(const TObject* source) {
  // Without this check the clear below would destroy the records that are about to be copied.
  if (source == this) return;
  if (!source) {
    Clear();
    return;
  }
  if (auto* m = SourceAs<TMetafile>(source)) {
    FRecords.clear();
    // Each record is copied into a new one, but a bitmap is held by shared pointer, so both
    // metafiles then refer to the same bitmap object.
    for (auto& r : m->FRecords) FRecords.push_back(std::make_unique<TMetafileRecord>(*r));
    FWidth = m->FWidth;
    FHeight = m->FHeight;
    FPixelsPerInch = m->FPixelsPerInch;
    FBounds = m->FBounds;
    FHasBounds = m->FHasBounds;
    FEnhanced = m->FEnhanced;
    Changed(this);
    return;
  }
  if (auto* g = SourceAs<TGraphic>(source)) {
    // Any other picture becomes a metafile that draws it.
    Clear();
    // The size is set before recording because Flush keeps a size the metafile already has and
    // derives one from the bounds only when both sides are 0.
    FWidth = g->Width();
    FHeight = g->Height();
    {
      // The canvas lives in its own block: its destructor moves the recording into this metafile,
      // which has to happen before Changed announces the new picture.
      TMetafileCanvas c(this);
      c.StretchDraw(Rect(0, 0, FWidth, FHeight), g);
    }
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

// A metafile with a size but no records does not count as empty.
bool TMetafile::Empty() const { return FRecords.empty() && FWidth == 0 && FHeight == 0; }

void TMetafile::SetWidth(Integer value) {
  FWidth = std::max<Integer>(0, value);
  Changed(this);
}
void TMetafile::SetHeight(Integer value) {
  FHeight = std::max<Integer>(0, value);
  Changed(this);
}
// The unit is 0.01 mm, 2540 to the inch: 960 pixels at 96 per inch give 960 * 2540 / 96 = 25400,
// which is 254 mm.
Integer TMetafile::MMWidth() const { return Integer(std::lround(FWidth * 2540.0 / FPixelsPerInch)); }
Integer TMetafile::MMHeight() const { return Integer(std::lround(FHeight * 2540.0 / FPixelsPerInch)); }
void TMetafile::SetMMWidth(Integer value) { SetWidth(Integer(std::lround(value * FPixelsPerInch / 2540.0))); }
void TMetafile::SetMMHeight(Integer value) { SetHeight(Integer(std::lround(value * FPixelsPerInch / 2540.0))); }

void TMetafile::Clear() {
  FRecords.clear();
  FWidth = FHeight = 0;
  FBounds = TRect{};
  FHasBounds = false;
  FEnhanced = false;
  Changed(this);
}

void TMetafile::AddRecord(std::unique_ptr<TMetafileRecord> record) { FRecords.push_back(std::move(record)); }

// The corners may come in any order and are sorted first. The first box is taken as it is: joined
// with the zeroed FBounds, a box from 10,10 to 20,20 would wrongly reach back to 0,0.
void TMetafile::IncludeBounds(const TRect& r) {
  TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
  if (!FHasBounds) {
    FBounds = n;
    FHasBounds = true;
    return;
  }
  FBounds.Left = std::min(FBounds.Left, n.Left);
  FBounds.Top = std::min(FBounds.Top, n.Top);
  FBounds.Right = std::max(FBounds.Right, n.Right);
  FBounds.Bottom = std::max(FBounds.Bottom, n.Bottom);
}

// Walks the records like a replay but only follows the font, the text colour and the alignment, so
// that each run is returned with the settings in force when it was recorded. Records with too few
// values are skipped, as in Play.
std::vector<TMetafileTextRun> TMetafile::TextRuns() const {
  std::vector<TMetafileTextRun> runs;
  TFont font;
  TColor textColor = clBlack;
  Cardinal align = 0;
  for (auto& r : FRecords) {
    switch (r->Kind) {
      case TMfRec::Font:
        if (r->I.size() >= 6) {
          font.SetName(r->S);
          font.SetHeight(r->I[0]);
          font.SetStyle(TFontStyles::FromBits(unsigned(r->I[1])));
          font.SetOrientation(r->I[4]);
        }
        break;
      case TMfRec::TextColor:
        if (!r->I.empty()) textColor = r->I[0];
        break;
      case TMfRec::TextAlign:
        if (!r->I.empty()) align = Cardinal(r->I[0]);
        break;
      case TMfRec::Text: {
        if (r->I.size() < 8) break;
        TMetafileTextRun run;
        run.Origin = {r->I[0], r->I[1]};
        run.Options = Cardinal(r->I[2]);
        run.Text = r->S;
        run.Dx = r->Dx;
        run.FontName = font.Name();
        run.FontHeight = font.Height();
        run.FontStyle = font.Style();
        run.Color = textColor;
        run.Orientation = font.Orientation();
        run.TextAlign = align;
        // The cell box from the recorded advances and the font's metrics.
        TFontDesc d = FontDescOf(font);
        TFontMetrics m = FontService().GetMetrics(d);
        // Sums in 64 bits: each stored advance is in range, their sum need not be.
        Int64 w = 0;
        // Recorded advances decide the width when there are any; otherwise the text is measured
        // with the font, and the last partial extent is the width of the whole run.
        if (!r->Dx.empty())
          for (Integer v : r->Dx) w += v;
        else if (!r->S.empty()) {
          std::vector<Integer> ext(r->S.size());
          GetPartialExtents(d, r->S, ext.data());
          w = ext.back();
        }
        Int64 x = run.Origin.X, y = run.Origin.Y;
        // TA_CENTER contains the bit of TA_RIGHT and so serves as the mask for the horizontal
        // alignment; TA_BASELINE does the same for TA_BOTTOM below. Testing for the single bits
        // would take centred text for right aligned text.
        if ((align & TA_CENTER) == TA_RIGHT) x -= w;
        else if ((align & TA_CENTER) == TA_CENTER) x -= w / 2;
        if ((align & TA_BASELINE) == TA_BASELINE) y -= m.Ascent;
        else if ((align & TA_BASELINE) == TA_BOTTOM) y -= m.Height;
        auto fit = [](Int64 v) {
          return Integer(std::clamp<Int64>(v, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
        };
        run.Bounds = Rect(fit(x), fit(y), fit(x + w), fit(y + m.Height));
        runs.push_back(std::move(run));
        break;
      }
      default:
        break;
    }
  }
  return runs;
}

// ---- replay

namespace {

// The largest coordinate the display list hands on (and a stored record may hold): the
// difference of two of them, a width or a height, still fits in 32 bits.
constexpr Integer kMaxCoord = (1 << 30) - 1;

// Recorded pixels -> the target's logical units. Results are kept within +-kMaxCoord so that
// the canvas can add and subtract them without overflowing, whatever scale the caller asked for.
struct TMapper {
  double SX, SY;
  Integer OX, OY;
  static Integer Fit(double v) {
    constexpr double kLimit = double(kMaxCoord);
    // NaN and infinity must be caught before the clamp and the rounding: clamp lets NaN through,
    // and lround has no defined result for it.
    if (!std::isfinite(v)) return 0;
    return Integer(std::lround(std::clamp(v, -kLimit, kLimit)));
  }
  // X and Y map positions and add the offset; W and H map lengths and must not. At scale 2 and
  // offset 100 a position of 10 becomes 120, a length of 10 becomes 20.
  Integer X(double v) const { return Fit(OX + v * SX); }
  Integer Y(double v) const { return Fit(OY + v * SY); }
  Integer W(double v) const { return Fit(v * SX); }
  Integer H(double v) const { return Fit(v * SY); }
};

// Builds a clip region in the target's device pixels, going through its logical units first so
// that its own origin counts. The corners are sorted again because a negative scale swaps them.
TRegion MapRegion(const std::vector<TRect>& rects, const TMapper& m, TCanvas* c) {
  TRegion out;
  for (const TRect& r : rects) {
    TPoint a = c->LogicalToDevice({m.X(r.Left), m.Y(r.Top)});
    TPoint b = c->LogicalToDevice({m.X(r.Right), m.Y(r.Bottom)});
    TRegion piece(Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)));
    TRegion u;
    u.Combine(out, piece, RGN_OR);
    out = std::move(u);
  }
  return out;
}

std::vector<TPoint> MapPoints(const std::vector<Integer>& v, const TMapper& m) {
  std::vector<TPoint> pts;
  // Values are taken in pairs; an odd one at the end is ignored.
  for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({m.X(v[i]), m.Y(v[i + 1])});
  return pts;
}

}  // namespace

// Replays the records in order, because each drawing depends on the tool records before it. A
// record with fewer values than its kind needs is skipped, so loaded data cannot make the code
// read past the end of I. The state saved at the start is restored at the end, so the caller's
// canvas gets back the tools it had.
void TMetafile::Play(TCanvas* c, double sx, double sy, Integer ox, Integer oy) {
  if (!c) return;
  TMapper m{sx, sy, ox, oy};
  Integer base = c->SaveDC();
  // The clip the target has on entry bounds the whole replay: each recorded clip is intersected
  // with it, and a record without a region returns to it.
  TRegion baseClip;
  bool hadClip = c->GetClipRgn(baseClip);
  auto needs = [](const TMetafileRecord& r, size_t n) { return r.I.size() >= n; };
  for (auto& rp : FRecords) {
    const TMetafileRecord& r = *rp;
    switch (r.Kind) {
      case TMfRec::Font:
        if (needs(r, 6)) {
          TFont* f = c->Font();
          f->SetName(r.S);
          Integer h = m.H(r.I[0]);
          // A small scale may round the height to 0, which a font takes as its default height and
          // not as tiny. The sign is kept, as negative and positive heights are measured
          // differently: -11 at scale 0.02 gives -0.22, rounds to 0 and becomes -1.
          if (h == 0) h = r.I[0] < 0 ? -1 : 1;
          f->SetHeight(h);
          f->SetStyle(TFontStyles::FromBits(unsigned(r.I[1])));
          f->SetCharset(TFontCharset(r.I[2]));
          f->SetPitch(TFontPitch(r.I[3]));
          f->SetOrientation(r.I[4]);
          f->SetColor(r.I[5]);
        }
        break;
      case TMfRec::Pen:
        if (needs(r, 7)) {
          TPen* p = c->Pen();
          p->SetColor(r.I[0]);
          // Widths of 0 and 1 are not scaled, so thin lines stay thin in an enlarged picture.
          // Wider pens scale but do not fall below 1: 3 at scale 0.1 rounds to 0 and is drawn as
          // 1.
          Integer w = r.I[1] <= 1 ? r.I[1] : std::max<Integer>(1, m.W(r.I[1]));
          p->SetWidth(w);
          p->SetStyle(TPenStyle(r.I[2]));
          p->SetMode(TPenMode(r.I[3]));
          p->SetGeometric(r.I[4] != 0);
          p->SetEndCap(TPenEndCap(r.I[5]));
          p->SetJoinStyle(TPenJoinStyle(r.I[6]));
          std::vector<Cardinal> dash;
          // Dash lengths follow the pen's other seven values. At most 16 are used, and negative
          // ones become 0.
          for (size_t i = 7; i < r.I.size() && dash.size() < 16; ++i) dash.push_back(Cardinal(std::max<Integer>(0, m.W(r.I[i]))));
          p->SetUserDash(dash);
        }
        break;
      case TMfRec::Brush:
        if (needs(r, 2)) {
          TBrush* b = c->Brush();
          b->SetBitmap(r.Bmp.get());
          b->SetColor(r.I[0]);
          b->SetStyle(TBrushStyle(r.I[1]));
          if (needs(r, 4)) c->SetBrushOrg(r.I[2], r.I[3]);  // device pixels, as recorded
        }
        break;
      case TMfRec::TextAlign:
        if (needs(r, 1)) c->SetTextAlign(Cardinal(r.I[0]));
        break;
      case TMfRec::BkMode:
        if (needs(r, 1)) c->SetBkMode(r.I[0]);
        break;
      case TMfRec::BkColor:
        if (needs(r, 1)) c->SetBkColor(r.I[0]);
        break;
      case TMfRec::TextColor:
        if (needs(r, 1)) c->SetTextColor(r.I[0]);
        break;
      case TMfRec::CharExtra:
        if (needs(r, 1)) c->SetTextCharacterExtra(m.W(r.I[0]));
        break;
      case TMfRec::CopyMode:
        if (needs(r, 1)) c->SetCopyMode(TCopyMode(r.I[0]));
        break;
      case TMfRec::StretchMode:
        if (needs(r, 1)) c->SetStretchBltMode(r.I[0]);
        break;
      case TMfRec::SaveDC:
        c->SaveDC();
        break;
      case TMfRec::RestoreDC:
        if (needs(r, 1)) {
          // Never below the level saved by this replay.
          Integer target = c->SaveDC() - 1;  // current level
          c->RestoreDC(-1);
          const Int64 level = Int64(target) + 1 + r.I[0];
          if (level > base) c->RestoreDC(Integer(level));
        }
        break;
      case TMfRec::Clip:
        if (!r.HasRgn) {
          c->SelectClipRgn(hadClip ? &baseClip : nullptr);
        } else {
          // The record holds the complete clip of the recording at that moment, so it is combined
          // with the entry clip and not with the clip of the previous record.
          TRegion q = MapRegion(r.Rgn, m, c);
          if (hadClip) {
            TRegion both;
            both.Combine(baseClip, q, RGN_AND);
            c->SelectClipRgn(&both);
          } else {
            c->SelectClipRgn(&q);
          }
        }
        break;
      case TMfRec::MoveTo:
        if (needs(r, 2)) c->MoveTo(m.X(r.I[0]), m.Y(r.I[1]));
        break;
      case TMfRec::LineTo:
        if (needs(r, 2)) c->LineTo(m.X(r.I[0]), m.Y(r.I[1]));
        break;
      case TMfRec::ParallelLines:
        if (needs(r, 7)) {
          // The band of lines keeps its extent across the lines at any scale: its first and
          // last lines are mapped and every line between them is drawn.
          const bool alongY = r.I[6] != 0;
          const Integer x = m.X(r.I[0]), y = m.Y(r.I[1]), x1 = m.X(r.I[2]), y1 = m.Y(r.I[3]);
          const Integer base = alongY ? y : x;
          auto at = [&](Integer d) { return alongY ? m.Y(double(r.I[1]) + d) : m.X(double(r.I[0]) + d); };
          // The offsets are measured between mapped positions. For x = 10 with offsets 0 to 3 at
          // scale 2, the lines map to 20 and 26, so the band runs from 0 to 6. A negative scale
          // reverses the two, hence the min and max in the call.
          const Integer f = at(r.I[4]) - base, l = at(r.I[5]) - base;
          c->ParallelLines(x, y, x1, y1, std::min(f, l), std::max(f, l), alongY);
        }
        break;
      case TMfRec::Polyline:
        c->Polyline(MapPoints(r.I, m));
        break;
      case TMfRec::Polygon:
        c->Polygon(MapPoints(r.I, m));
        break;
      case TMfRec::PolyBezier:
        c->PolyBezier(MapPoints(r.I, m));
        break;
      case TMfRec::Rectangle:
        if (needs(r, 4)) c->Rectangle(m.X(r.I[0]), m.Y(r.I[1]), m.X(r.I[2]), m.Y(r.I[3]));
        break;
      case TMfRec::RoundRect:
        if (needs(r, 6)) c->RoundRect(m.X(r.I[0]), m.Y(r.I[1]), m.X(r.I[2]), m.Y(r.I[3]), m.W(r.I[4]), m.H(r.I[5]));
        break;
      case TMfRec::Ellipse:
        if (needs(r, 4)) c->Ellipse(m.X(r.I[0]), m.Y(r.I[1]), m.X(r.I[2]), m.Y(r.I[3]));
        break;
      case TMfRec::Arc:
      case TMfRec::Pie:
      case TMfRec::Chord:
        if (needs(r, 8)) {
          Integer v[8];
          // The eight values are four points, x at the even and y at the odd places: two corners
          // of the box and the two points that limit the arc.
          for (int i = 0; i < 8; ++i) v[i] = (i % 2 == 0) ? m.X(r.I[size_t(i)]) : m.Y(r.I[size_t(i)]);
          if (r.Kind == TMfRec::Arc) c->Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
          else if (r.Kind == TMfRec::Pie) c->Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
          else c->Chord(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        }
        break;
      case TMfRec::FillRect:
      case TMfRec::FrameRect:
      case TMfRec::FocusRect:
      case TMfRec::InvertRect:
        if (needs(r, 4)) {
          TRect q = Rect(m.X(r.I[0]), m.Y(r.I[1]), m.X(r.I[2]), m.Y(r.I[3]));
          if (r.Kind == TMfRec::FillRect) c->FillRect(q);
          else if (r.Kind == TMfRec::FrameRect) c->FrameRect(q);
          else if (r.Kind == TMfRec::FocusRect) c->DrawFocusRect(q);
          else c->InvertRect(q);
        }
        break;
      case TMfRec::PatBlt:
        if (needs(r, 5)) c->PatBlt(m.X(r.I[0]), m.Y(r.I[1]), m.W(r.I[2]), m.H(r.I[3]), TCopyMode(r.I[4]));
        break;
      case TMfRec::FillRgn:
      case TMfRec::FrameRgn: {
        // The region is kept in recording pixels: map to the target's logical units.
        TRegion q;
        for (const TRect& rr : r.Rgn) {
          TRegion piece(Rect(m.X(rr.Left), m.Y(rr.Top), m.X(rr.Right), m.Y(rr.Bottom)));
          TRegion u;
          u.Combine(q, piece, RGN_OR);
          q = std::move(u);
        }
        if (r.Kind == TMfRec::FillRgn) c->FillRgn(q);
        else if (needs(r, 2)) c->FrameRgn(q, std::max<Integer>(1, m.W(r.I[0])), std::max<Integer>(1, m.H(r.I[1])));
        break;
      }
      case TMfRec::FloodFill:
        if (needs(r, 4)) c->FloodFill(m.X(r.I[0]), m.Y(r.I[1]), r.I[2], TFillStyle(r.I[3]));
        break;
      case TMfRec::SetPixel:
        if (needs(r, 3)) c->SetPixelColor(m.X(r.I[0]), m.Y(r.I[1]), r.I[2]);
        break;
      case TMfRec::Text:
        if (needs(r, 8)) {
          TRect q = Rect(m.X(r.I[4]), m.Y(r.I[5]), m.X(r.I[6]), m.Y(r.I[7]));
          std::vector<Integer> dx;
          if (!r.Dx.empty()) {
            // Scale the cumulative positions so that rounding does not add up.
            dx.resize(r.Dx.size());
            double cum = 0;
            Integer prev = 0;
            for (size_t i = 0; i < r.Dx.size(); ++i) {
              // Advances of 3, 3, 3 at scale 0.5 reach 1.5, 3 and 4.5, rounded to 2, 3 and 5, so
              // the advances become 2, 1, 2 with a sum of 5. Rounding each alone would give 2, 2,
              // 2 and a run one unit too long.
              cum += r.Dx[i];
              Integer now = m.W(cum);
              dx[i] = now - prev;
              prev = now;
            }
          }
          // The fourth value tells whether a rectangle was given when recording. Without it q is
          // only zeros and must not be passed on.
          c->ExtTextOut(m.X(r.I[0]), m.Y(r.I[1]), Cardinal(r.I[2]), r.I[3] ? &q : nullptr, r.S,
                        dx.empty() ? nullptr : dx.data());
        }
        break;
      case TMfRec::StretchBlt:
        // The whole bitmap is the source, since the recording canvas stores only the part that was
        // to be drawn.
        if (needs(r, 5) && r.Bmp)
          c->StretchBlt(Rect(m.X(r.I[0]), m.Y(r.I[1]), m.X(r.I[2]), m.Y(r.I[3])), r.Bmp.get(),
                        Rect(0, 0, r.Bmp->Width(), r.Bmp->Height()), TCopyMode(r.I[4]));
        break;
    }
  }
  c->RestoreDC(base);
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
  // Without a size of its own the metafile extends from 0 to the right and bottom edge of its
  // bounds, not just over the width of the bounds, so an empty margin at the left or top is kept.
  // With no usable size nothing is drawn, which also avoids dividing by 0.
  Integer w = FWidth > 0 ? FWidth : (FHasBounds ? FBounds.Right : 0);
  Integer h = FHeight > 0 ? FHeight : (FHasBounds ? FBounds.Bottom : 0);
  if (w <= 0 || h <= 0) return;
  Play(canvas, (double(rect.Right) - rect.Left) / w, (double(rect.Bottom) - rect.Top) / h, rect.Left, rect.Top);
}

// ---- the stored form

namespace {

class TMfWriter {
 public:
  void U8(Byte v) { Out.push_back(v); }
  void I32(Integer v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    // The unsigned cast lets negative values be shifted as plain bits.
    for (int i = 0; i < 4; ++i) Out.push_back(Byte(std::uint32_t(v) >> (8 * i)));
  }
  void Str(const String& s) {
    I32(Integer(s.size()));
    for (Char c : s) {
      Out.push_back(Byte(c));
      Out.push_back(Byte(c >> 8));
    }
  }
  TBytes Out;
};

// Reads what TMfWriter writes and throws EInvalidGraphic as soon as the data is too short. It
// keeps a reference to the bytes, so they must outlive it.
class TMfReader {
 public:
  TMfReader(const TBytes& d, size_t pos) : FD(d), FPos(pos) {}
  Byte U8() {
    Need(1);
    return FD[FPos++];
  }
  Integer I32() {
    Need(4);
    std::uint32_t v = std::uint32_t(FD[FPos]) | (std::uint32_t(FD[FPos + 1]) << 8) | (std::uint32_t(FD[FPos + 2]) << 16) |
                      (std::uint32_t(FD[FPos + 3]) << 24);
    FPos += 4;
    return Integer(v);
  }
  // A count of items of ItemSize bytes each that must fit in the rest of the data.
  size_t Count(size_t itemSize) {
    Integer n = I32();
    // Checking a count against the remaining bytes before anything is allocated stops a damaged
    // file from asking for a huge array. With 100 bytes left and items of 22 bytes, at most 4 are
    // accepted. The division avoids the overflow that n * itemSize could have.
    if (n < 0 || size_t(n) > (FD.size() - FPos) / std::max<size_t>(1, itemSize)) Bad();
    return size_t(n);
  }
  String Str() {
    size_t n = Count(2);
    String s(n, 0);
    for (size_t i = 0; i < n; ++i) {
      s[i] = Char(FD[FPos] | (FD[FPos + 1] << 8));
      FPos += 2;
    }
    return s;
  }
  TBytes Bytes(size_t n) {
    Need(n);
    TBytes b(FD.begin() + long(FPos), FD.begin() + long(FPos + n));
    FPos += n;
    return b;
  }
  bool AtEnd() const { return FPos >= FD.size(); }
  [[noreturn]] static void Bad() { throw EInvalidGraphic(u"Metafile is not valid"); }

 private:
  void Need(size_t n) {
    // FPos does not pass the end of the data, so the subtraction cannot wrap; adding n to FPos
    // instead could.
    if (FD.size() - FPos < n) Bad();
  }
  const TBytes& FD;
  size_t FPos;
};

// The reader accepts exactly this number. A change to the stored layout needs a new one, or old
// files would be read with the wrong layout.
constexpr Integer kVersion = 1;

// The largest coordinate a stored record may hold (recording pixels). Drawing far beyond it
// makes no sense, and within it the replay's sums and differences of coordinates stay in 32
// bits.
constexpr Integer kMaxStoredCoord = kMaxCoord;

bool FitsCoord(Integer v) { return v >= -kMaxStoredCoord && v <= kMaxStoredCoord; }

// Refuses a loaded record whose coordinates, sizes or text advances lie outside the range.
void CheckCoords(const TMetafileRecord& r) {
  // Checks the values from one index up to, but not including, another, and stops at the end of a
  // short record. Whether a record has enough values for its kind is left to Play and TextRuns.
  auto range = [&](size_t from, size_t to) {
    for (size_t i = from; i < to && i < r.I.size(); ++i)
      if (!FitsCoord(r.I[i])) TMfReader::Bad();
  };
  switch (r.Kind) {
    case TMfRec::Font:
    case TMfRec::CharExtra: range(0, 1); break;
    // Only the width and the dash lengths are measures; the colour, style and mode values between
    // them are not held to the coordinate range.
    case TMfRec::Pen: range(1, 2); range(7, r.I.size()); break;
    case TMfRec::Brush: range(2, 4); break;
    case TMfRec::MoveTo:
    case TMfRec::LineTo:
    case TMfRec::FrameRgn:
    case TMfRec::FloodFill:
    case TMfRec::SetPixel: range(0, 2); break;
    case TMfRec::Polyline:
    case TMfRec::Polygon:
    case TMfRec::PolyBezier: range(0, r.I.size()); break;
    case TMfRec::Rectangle:
    case TMfRec::Ellipse:
    case TMfRec::FillRect:
    case TMfRec::FrameRect:
    case TMfRec::FocusRect:
    case TMfRec::InvertRect:
    case TMfRec::PatBlt:
    case TMfRec::StretchBlt: range(0, 4); break;
    case TMfRec::RoundRect:
    case TMfRec::ParallelLines: range(0, 6); break;
    case TMfRec::Arc:
    case TMfRec::Pie:
    case TMfRec::Chord: range(0, 8); break;
    case TMfRec::Text: range(0, 2); range(4, 8); break;
    case TMfRec::RestoreDC:
      // A level relative to the current one, as recorded: -1 for the last saved state.
      if (!r.I.empty() && (r.I[0] >= 0 || r.I[0] < -kMaxStoredCoord)) TMfReader::Bad();
      break;
    default: break;
  }
  for (Integer d : r.Dx)
    if (!FitsCoord(d)) TMfReader::Bad();
  for (const TRect& q : r.Rgn)
    if (!FitsCoord(q.Left) || !FitsCoord(q.Top) || !FitsCoord(q.Right) || !FitsCoord(q.Bottom)) TMfReader::Bad();
}

}  // namespace

void TMetafile::SaveToStream(TStream* stream) {
  // A metafile marked as enhanced is written in the Windows format instead, which LoadFromStream
  // reads through its second branch.
  if (FEnhanced) {
    WriteBytes(stream, WriteEnhancedMetafile(*this));
    return;
  }
  TMfWriter w;
  const char* magic = "FWMF";
  w.Out.insert(w.Out.end(), magic, magic + 4);
  w.I32(kVersion);
  w.I32(FWidth);
  w.I32(FHeight);
  w.I32(FPixelsPerInch);
  w.U8(FHasBounds ? 1 : 0);
  w.I32(FBounds.Left);
  w.I32(FBounds.Top);
  w.I32(FBounds.Right);
  w.I32(FBounds.Bottom);
  w.U8(FEnhanced ? 1 : 0);
  w.I32(Integer(FRecords.size()));
  // The order of the fields here is the format: LoadFromStream must read them in exactly this
  // sequence. Each list is preceded by its length, also when it is empty.
  for (auto& r : FRecords) {
    w.U8(Byte(r->Kind));
    w.I32(Integer(r->I.size()));
    for (Integer v : r->I) w.I32(v);
    w.Str(r->S);
    w.I32(Integer(r->Dx.size()));
    for (Integer v : r->Dx) w.I32(v);
    w.U8(r->HasRgn ? 1 : 0);
    w.I32(Integer(r->Rgn.size()));
    for (auto& q : r->Rgn) {
      w.I32(q.Left);
      w.I32(q.Top);
      w.I32(q.Right);
      w.I32(q.Bottom);
    }
    if (r->Bmp) {
      // The bitmap is saved to memory first because its length has to stand in front of it. A
      // length of 0 means that the record has no bitmap.
      TMemoryStream ms;
      r->Bmp->SaveToStream(&ms);
      w.I32(Integer(ms.Size()));
      const Byte* p = static_cast<const Byte*>(ms.Memory());
      w.Out.insert(w.Out.end(), p, p + ms.Size());
    } else {
      w.I32(0);
    }
  }
  // The stream is written to only now, so an error while a bitmap is being saved leaves it
  // untouched.
  WriteBytes(stream, w.Out);
}

void TMetafile::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  if (data.size() >= 4 && std::memcmp(data.data(), "FWMF", 4) == 0) {
    TMfReader rd(data, 4);
    if (rd.I32() != kVersion) throw EInvalidGraphic(u"Metafile version is not supported");
    // Everything is read into local variables and moved into the metafile after the last check. An
    // exception on the way leaves the present picture as it was.
    std::vector<std::unique_ptr<TMetafileRecord>> records;
    Integer w = rd.I32(), h = rd.I32(), ppi = rd.I32();
    bool hasBounds = rd.U8() != 0;
    TRect b;
    b.Left = rd.I32();
    b.Top = rd.I32();
    b.Right = rd.I32();
    b.Bottom = rd.I32();
    bool enhanced = rd.U8() != 0;
    // The smallest record takes 22 bytes: the kind, the region flag and five 4-byte lengths for
    // the values, the text, the advances, the region and the bitmap.
    size_t n = rd.Count(1 + 4 * 5 + 1);
    // The resolution must be positive because MMWidth and MMHeight divide by it.
    if (w < 0 || h < 0 || ppi <= 0 || ppi > 100000) TMfReader::Bad();
    if (!FitsCoord(w) || !FitsCoord(h)) TMfReader::Bad();
    if (hasBounds && (!FitsCoord(b.Left) || !FitsCoord(b.Top) || !FitsCoord(b.Right) || !FitsCoord(b.Bottom)))
      TMfReader::Bad();
    // Bounds stored without their flag mean nothing (the writer stores an empty rectangle).
    if (!hasBounds) b = TRect{};
    for (size_t i = 0; i < n; ++i) {
      auto r = std::make_unique<TMetafileRecord>();
      Byte kind = rd.U8();
      // The range test takes Font as the first kind and ParallelLines as the last. A kind added
      // after that needs this limit raised, or its records are refused on loading.
      if (kind < Byte(TMfRec::Font) || kind > Byte(TMfRec::ParallelLines)) TMfReader::Bad();
      r->Kind = TMfRec(kind);
      size_t ni = rd.Count(4);
      r->I.resize(ni);
      for (auto& v : r->I) v = rd.I32();
      r->S = rd.Str();
      size_t nd = rd.Count(4);
      r->Dx.resize(nd);
      for (auto& v : r->Dx) v = rd.I32();
      r->HasRgn = rd.U8() != 0;
      size_t nr = rd.Count(16);
      r->Rgn.resize(nr);
      for (auto& q : r->Rgn) {
        q.Left = rd.I32();
        q.Top = rd.I32();
        q.Right = rd.I32();
        q.Bottom = rd.I32();
      }
      size_t nb = rd.Count(1);
      if (nb) {
        TBytes bmp = rd.Bytes(nb);
        TBytesStream bs(bmp);
        auto bm = std::make_shared<TBitmap>();
        bm->LoadFromStream(&bs);
        r->Bmp = bm;
      }
      // The replay hands the advances to ExtTextOut as a bare pointer without a length, one for
      // each character, so a shorter list would be read past its end.
      if (r->Kind == TMfRec::Text && !r->Dx.empty() && r->Dx.size() != r->S.size()) TMfReader::Bad();
      CheckCoords(*r);
      records.push_back(std::move(r));
    }
    FRecords = std::move(records);
    FWidth = w;
    FHeight = h;
    FPixelsPerInch = ppi;
    FHasBounds = hasBounds;
    FBounds = b;
    FEnhanced = enhanced;
    Changed(this);
    return;
  }
  // Other data is read into a temporary metafile, so that this one is replaced only when the
  // reading has succeeded.
  TMetafile tmp;
  ReadWindowsMetafile(tmp, data);
  Assign(&tmp);
}

// ---- the recording canvas

struct TMetafileCanvas::TRecordedState {
  // False until the first SyncState and again after Flush and RestoreDC. SyncState then writes all
  // the settings whatever the other fields hold.
  bool Valid = false;
  TFont Font;
  TPen Pen;
  TBrush Brush;
  Cardinal TextAlign = 0;
  int BkMode = 0;
  TColor BkColor = 0, TextColor = 0;
  Integer CharExtra = 0;
  TCopyMode CopyMode = 0;
  int StretchMode = 0;
  TPoint BrushOrg;
};

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, TCanvas* referenceDevice)
    : FMetafile(metafile), FPending(std::make_unique<TMetafile>()), FLast(std::make_unique<TRecordedState>()) {
  if (!metafile) throw EInvalidGraphicOperation(u"No metafile to record into");
  // The reference device supplies the resolution and size that this canvas reports. Without one it
  // uses the screen's resolution and a surface of 1920 x 1080.
  FRefDpiX = referenceDevice ? referenceDevice->GetDeviceCaps(LOGPIXELSX) : ScreenPixelsPerInch;
  FRefDpiY = referenceDevice ? referenceDevice->GetDeviceCaps(LOGPIXELSY) : ScreenPixelsPerInch;
  FRefWidth = referenceDevice ? referenceDevice->GetDeviceCaps(HORZRES) : 1920;
  FRefHeight = referenceDevice ? referenceDevice->GetDeviceCaps(VERTRES) : 1080;
  FFont->SetPixelsPerInch(FRefDpiY);
  FPending->SetPixelsPerInch(FRefDpiY);
  FPending->SetPixelsPerInch(FRefDpiY);
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, Integer referenceDevice)
    : TMetafileCanvas(metafile, static_cast<TCanvas*>(nullptr)) {
  // A handle of a live canvas names the reference device; 0 is the screen.
  if (referenceDevice != 0) {
    // Runs after the other constructor has set the screen values, so a handle that does not belong
    // to a canvas simply leaves those in force.
    if (auto* ref = ObjectAs<TCanvas>(TObject::FromHandle(THandle32(referenceDevice)))) {
      FRefDpiX = ref->GetDeviceCaps(LOGPIXELSX);
      FRefDpiY = ref->GetDeviceCaps(LOGPIXELSY);
      FRefWidth = ref->GetDeviceCaps(HORZRES);
      FRefHeight = ref->GetDeviceCaps(VERTRES);
      FFont->SetPixelsPerInch(FRefDpiY);
      FPending->SetPixelsPerInch(FRefDpiY);
    }
  }
}

TMetafileCanvas::~TMetafileCanvas() {
  // A destructor must not let an exception out, since that would end the program. Code that needs
  // to learn of a failure has to call Flush itself.
  try {
    Flush();
  } catch (...) {
  }
}

void TMetafileCanvas::Flush() {
  if (!FPending) return;
  TMetafile* mf = FMetafile;
  // A metafile without a size takes it from what was drawn: bounds from 10,10 to 50,40 give 50 x
  // 40, since the picture starts at 0,0. If either side is already set, both are kept.
  if (mf->Width() == 0 && mf->Height() == 0 && FPending->FHasBounds) {
    FPending->FWidth = std::max<Integer>(0, FPending->FBounds.Right);
    FPending->FHeight = std::max<Integer>(0, FPending->FBounds.Bottom);
  } else {
    FPending->FWidth = mf->Width();
    FPending->FHeight = mf->Height();
  }
  // The recording becomes the metafile's picture (what it held before is replaced).
  mf->FRecords = std::move(FPending->FRecords);
  FPending->FRecords.clear();
  mf->FHasBounds = FPending->FHasBounds;
  mf->FBounds = FPending->FHasBounds ? FPending->FBounds : TRect{};
  mf->FWidth = FPending->FWidth;
  mf->FHeight = FPending->FHeight;
  mf->FPixelsPerInch = FPending->FPixelsPerInch;
  FPending->FHasBounds = false;
  // The next recording begins with an empty list, so its first drawing has to write all the tool
  // settings again.
  FLast->Valid = false;
  mf->Changed(mf);
}

Integer TMetafileCanvas::GetDeviceCaps(int index) const {
  switch (index) {
    case TECHNOLOGY: return DT_METAFILE;
    case LOGPIXELSX: return FRefDpiX;
    case LOGPIXELSY: return FRefDpiY;
    case HORZRES:
    case PHYSICALWIDTH: return FRefWidth;
    case VERTRES:
    case PHYSICALHEIGHT: return FRefHeight;
    // Pixels to millimetres, 25.4 to the inch: 1920 pixels at 96 per inch give 508.
    case HORZSIZE: return Integer(std::lround(FRefWidth * 25.4 / FRefDpiX));
    case VERTSIZE: return Integer(std::lround(FRefHeight * 25.4 / FRefDpiY));
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: return 0;
  }
}

void TMetafileCanvas::Record(std::unique_ptr<TMetafileRecord> r) { FPending->AddRecord(std::move(r)); }

namespace {
std::unique_ptr<TMetafileRecord> Rec(TMfRec kind, std::vector<Integer> ints = {}) {
  auto r = std::make_unique<TMetafileRecord>();
  r->Kind = kind;
  r->I = std::move(ints);
  return r;
}
}  // namespace

// Writes records for the settings that differ from those last written, so drawing many shapes with
// one pen stores the pen once. Drawing methods that use the tools call it before adding their own
// record; otherwise the replay would draw with the earlier tools.
void TMetafileCanvas::SyncState() {
  TRecordedState& s = *FLast;
  // Selecting a font on replay sets the text colour, and a brush the background: those
  // records follow a font or brush record again.
  bool fontChanged = false, brushChanged = false;
  if (!s.Valid || !s.Font.SameFace(*FFont) || s.Font.Color() != FFont->Color()) {
    fontChanged = true;
    auto r = Rec(TMfRec::Font, {FFont->Height(), Integer(FFont->Style().Bits()), FFont->Charset(), FFont->Pitch(),
                                FFont->Orientation(), FFont->Color()});
    r->S = FFont->Name();
    Record(std::move(r));
    s.Font.SetPixelsPerInch(FFont->PixelsPerInch());
    s.Font.Assign(FFont.get());
  }
  auto penSame = [&] {
    return s.Pen.Color() == FPen->Color() && s.Pen.Width() == FPen->Width() && s.Pen.Style() == FPen->Style() &&
           s.Pen.Mode() == FPen->Mode() && s.Pen.Geometric() == FPen->Geometric() && s.Pen.EndCap() == FPen->EndCap() &&
           s.Pen.JoinStyle() == FPen->JoinStyle() && s.Pen.UserDash() == FPen->UserDash();
  };
  if (!s.Valid || !penSame()) {
    std::vector<Integer> v{FPen->Color(), FPen->Width(), FPen->Style(), FPen->Mode(), FPen->Geometric() ? 1 : 0,
                           FPen->EndCap(), FPen->JoinStyle()};
    for (Cardinal d : FPen->UserDash()) v.push_back(Integer(d));
    Record(Rec(TMfRec::Pen, v));
    s.Pen.Assign(FPen.get());
  }
  if (!s.Valid || s.Brush.Color() != FBrush->Color() || s.Brush.Style() != FBrush->Style() ||
      s.Brush.Bitmap() != FBrush->Bitmap() || !(s.BrushOrg == GetBrushOrg())) {
    brushChanged = true;
    // The brush origin (device pixels) follows the colour and style.
    auto r = Rec(TMfRec::Brush, {FBrush->Color(), FBrush->Style(), GetBrushOrg().X, GetBrushOrg().Y});
    s.BrushOrg = GetBrushOrg();
    if (FBrush->Bitmap() && !FBrush->Bitmap()->Empty()) {
      // The record gets its own bitmap object, because the brush's bitmap belongs to the caller
      // and may be gone by the time of the replay.
      auto b = std::make_shared<TBitmap>();
      b->Assign(FBrush->Bitmap());
      r->Bmp = b;
    }
    Record(std::move(r));
    s.Brush.Assign(FBrush.get());
  }
  // TA_UPDATECP is left out because ExtTextOut has already put the pen position into the text
  // record; with the flag the replay would take the target's pen position instead.
  if (!s.Valid || s.TextAlign != FTextAlign) Record(Rec(TMfRec::TextAlign, {Integer(FTextAlign & ~TA_UPDATECP)}));
  if (!s.Valid || brushChanged || s.BkMode != FBkMode) Record(Rec(TMfRec::BkMode, {FBkMode}));
  if (!s.Valid || brushChanged || s.BkColor != FBkColor) Record(Rec(TMfRec::BkColor, {FBkColor}));
  if (!s.Valid || fontChanged || s.TextColor != FTextColor) Record(Rec(TMfRec::TextColor, {FTextColor}));
  if (!s.Valid || s.CharExtra != FCharExtra) Record(Rec(TMfRec::CharExtra, {FCharExtra}));
  if (!s.Valid || s.CopyMode != FCopyMode) Record(Rec(TMfRec::CopyMode, {Integer(FCopyMode)}));
  if (!s.Valid || s.StretchMode != FStretchMode) Record(Rec(TMfRec::StretchMode, {FStretchMode}));
  s.StretchMode = FStretchMode;
  s.TextAlign = FTextAlign;
  s.BkMode = FBkMode;
  s.BkColor = FBkColor;
  s.TextColor = FTextColor;
  s.CharExtra = FCharExtra;
  s.CopyMode = FCopyMode;
  s.Valid = true;
}

namespace {
TRect Box(TPoint a, TPoint b) { return Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)); }
}  // namespace

void TMetafileCanvas::MoveTo(Integer x, Integer y) {
  TCanvas::MoveTo(x, y);
  TPoint d = LogicalToDevice({x, y});
  // Only the position is recorded. No tool is used, so the settings need not be written first.
  Record(Rec(TMfRec::MoveTo, {d.X, d.Y}));
}

void TMetafileCanvas::LineTo(Integer x, Integer y) {
  SyncState();
  TPoint a = LogicalToDevice(FPenPos), d = LogicalToDevice({x, y});
  // The replay starts from the recorded pen position.
  Record(Rec(TMfRec::MoveTo, {a.X, a.Y}));
  Record(Rec(TMfRec::LineTo, {d.X, d.Y}));
  TRect b = Box(a, d);
  // Right and bottom edges lie outside a rectangle, while the line covers its end pixel. A line
  // from 2,3 to 5,3 gives a box of no height, which becomes 2,3 to 6,4.
  b.Right += 1;
  b.Bottom += 1;
  FPending->IncludeBounds(b);
  FPenPos = {x, y};
}

void TMetafileCanvas::ParallelLines(Integer x, Integer y, Integer x1, Integer y1, Integer first, Integer last,
                                    bool alongY) {
  if (last < first) return;
  SyncState();
  TPoint a = LogicalToDevice({x, y}), b = LogicalToDevice({x1, y1});
  // Lines further out than any stored coordinate can reach are never on a surface.
  const Integer f = std::max(first, -kMaxStoredCoord), l = std::min(last, kMaxStoredCoord);
  Record(Rec(TMfRec::ParallelLines, {a.X, a.Y, b.X, b.Y, f, l, alongY ? 1 : 0}));
  TRect box = Box(a, b);
  box.Right += 1;
  box.Bottom += 1;
  // The sum is formed in 64 bits and then limited, as the offsets come from the caller unchecked.
  // A level line at y = 10 with offsets 0 to 4 has a box from 10 to 11, which grows to 10 to 15.
  auto widen = [](Integer v, Integer d) { return Integer(std::clamp<Int64>(Int64(v) + d, -kMaxCoord, kMaxCoord)); };
  if (alongY) {
    box.Top = widen(box.Top, first);
    box.Bottom = widen(box.Bottom, last);
  } else {
    box.Left = widen(box.Left, first);
    box.Right = widen(box.Right, last);
  }
  FPending->IncludeBounds(box);
  // The pen ends where the last line of the band ends, as if the lines had been drawn one after
  // the other.
  FPenPos = alongY ? TPoint{x1, Integer(Int64(y1) + last)} : TPoint{Integer(Int64(x1) + last), y1};
}

namespace {
// Turns the points into a flat x, y list in device pixels and sets bounds to the box around their
// pixels. The first point starts the box, so bounds is left alone when n is 0; the callers here
// pass at least two points.
std::vector<Integer> Flatten(const TCanvas& c, const TPoint* p, int n, TRect& bounds) {
  std::vector<Integer> v;
  for (int i = 0; i < n; ++i) {
    TPoint d = c.LogicalToDevice(p[i]);
    v.push_back(d.X);
    v.push_back(d.Y);
    if (i == 0) bounds = Rect(d.X, d.Y, d.X + 1, d.Y + 1);
    bounds.Left = std::min(bounds.Left, d.X);
    bounds.Top = std::min(bounds.Top, d.Y);
    bounds.Right = std::max(bounds.Right, d.X + 1);
    bounds.Bottom = std::max(bounds.Bottom, d.Y + 1);
  }
  return v;
}
}  // namespace

void TMetafileCanvas::RecordPoints(TMfRec Kind, const TPoint* Points, int Count) {
  SyncState();
  TRect b;
  // Flatten fills b while the record is being made, so the bounds can be included only after this
  // line.
  Record(Rec(Kind, Flatten(*this, Points, Count, b)));
  FPending->IncludeBounds(b);
}
void TMetafileCanvas::Polyline(const TPoint* points, int count) {
  if (points && count >= 2) RecordPoints(TMfRec::Polyline, points, count);
}
void TMetafileCanvas::Polygon(const TPoint* points, int count) {
  if (points && count >= 2) RecordPoints(TMfRec::Polygon, points, count);
}
void TMetafileCanvas::PolyBezier(const TPoint* points, int count) {
  // Four points are the least: a start, two control points and an end. The bounds take in the
  // control points too; a Bezier curve stays within the hull of its points, so the box may be too
  // large but not too small.
  if (points && count >= 4) RecordPoints(TMfRec::PolyBezier, points, count);
}

namespace {
void RecordBox(TMetafileCanvas* c, TMetafile* pending, TMfRec kind, Integer x1, Integer y1, Integer x2, Integer y2,
               std::vector<Integer> extra, const std::function<void(std::unique_ptr<TMetafileRecord>)>& rec) {
  TPoint a = c->LogicalToDevice({x1, y1}), b = c->LogicalToDevice({x2, y2});
  // The corners are stored in the order given, with any further values of the kind behind them;
  // only the box for the bounds is sorted.
  std::vector<Integer> v{a.X, a.Y, b.X, b.Y};
  v.insert(v.end(), extra.begin(), extra.end());
  rec(Rec(kind, v));
  pending->IncludeBounds(Box(a, b));
}
}  // namespace

// The callers must run SyncState first, as the macro does not. An argument for extra that contains
// commas needs parentheses, as in RoundRect, or the preprocessor would split it.
#define FENWIC_REC_BOX(kind, x1, y1, x2, y2, extra) \
  RecordBox(this, FPending.get(), kind, x1, y1, x2, y2, extra, [this](auto r) { Record(std::move(r)); })

void TMetafileCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::Rectangle, x1, y1, x2, y2, {});
}
void TMetafileCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  SyncState();
  // The last two values are the size of the corners, not a point, so they are not moved by the
  // origin; the replay scales them with W and H.
  FENWIC_REC_BOX(TMfRec::RoundRect, x1, y1, x2, y2, (std::vector<Integer>{x3, y3}));
}
void TMetafileCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::Ellipse, x1, y1, x2, y2, {});
}

namespace {
std::vector<Integer> ArcPoints(const TCanvas& c, Integer x3, Integer y3, Integer x4, Integer y4) {
  // These are positions and get the origin like the corners of the box, unlike the corner size of
  // RoundRect.
  TPoint a = c.LogicalToDevice({x3, y3}), b = c.LogicalToDevice({x4, y4});
  return {a.X, a.Y, b.X, b.Y};
}
}  // namespace

void TMetafileCanvas::Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::Arc, x1, y1, x2, y2, ArcPoints(*this, x3, y3, x4, y4));
}
void TMetafileCanvas::Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::Pie, x1, y1, x2, y2, ArcPoints(*this, x3, y3, x4, y4));
}
void TMetafileCanvas::Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::Chord, x1, y1, x2, y2, ArcPoints(*this, x3, y3, x4, y4));
}
void TMetafileCanvas::FillRect(const TRect& r) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::FillRect, r.Left, r.Top, r.Right, r.Bottom, {});
}
void TMetafileCanvas::FrameRect(const TRect& r) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::FrameRect, r.Left, r.Top, r.Right, r.Bottom, {});
}
void TMetafileCanvas::DrawFocusRect(const TRect& r) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::FocusRect, r.Left, r.Top, r.Right, r.Bottom, {});
}
void TMetafileCanvas::InvertRect(const TRect& r) {
  SyncState();
  FENWIC_REC_BOX(TMfRec::InvertRect, r.Left, r.Top, r.Right, r.Bottom, {});
}
void TMetafileCanvas::PatBlt(Integer x, Integer y, Integer width, Integer height, TCopyMode rop) {
  SyncState();
  TPoint a = LogicalToDevice({x, y});
  // Width and height are stored as lengths behind the position. They may be negative; Box sorts
  // the corners for the bounds.
  Record(Rec(TMfRec::PatBlt, {a.X, a.Y, width, height, Integer(rop)}));
  FPending->IncludeBounds(Box(a, {a.X + width, a.Y + height}));
}
void TMetafileCanvas::FillRgn(const TRegion& rgn) {
  SyncState();
  auto r = Rec(TMfRec::FillRgn);
  TRegion q = rgn;
  // The shift from logical units to device pixels, done for the whole region at once: a viewport
  // origin of 10 and a window origin of 0 move a rectangle from 0 to 5 to 10 to 15.
  q.Offset(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
  r->Rgn = q.Rects();
  r->HasRgn = true;
  if (!q.IsEmpty()) FPending->IncludeBounds(q.BoundingRect());
  Record(std::move(r));
}
void TMetafileCanvas::FrameRgn(const TRegion& rgn, Integer width, Integer height) {
  SyncState();
  auto r = Rec(TMfRec::FrameRgn, {width, height});
  TRegion q = rgn;
  q.Offset(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
  r->Rgn = q.Rects();
  r->HasRgn = true;
  if (!q.IsEmpty()) FPending->IncludeBounds(q.BoundingRect());
  Record(std::move(r));
}
// Adds no record itself. What is recorded comes from the overridden drawing methods that the base
// class calls on this canvas; the same holds for DrawFrameControl, TextOut, TextRect and DrawText.
void TMetafileCanvas::DrawEdge(TRect& r, Cardinal edge, Cardinal flags) { TCanvas::DrawEdge(r, edge, flags); }
void TMetafileCanvas::DrawFrameControl(const TRect& r, Cardinal kind, Cardinal state) {
  TCanvas::DrawFrameControl(r, kind, state);
}
void TMetafileCanvas::FloodFill(Integer x, Integer y, TColor color, TFillStyle fillStyle) {
  SyncState();
  TPoint d = LogicalToDevice({x, y});
  // The bounds do not grow, because the area that gets filled depends on the pixels of the
  // replay's target and is not known here.
  Record(Rec(TMfRec::FloodFill, {d.X, d.Y, color, fillStyle}));
}
// A recording has no pixels to read, so the answer is the same for every position.
TColor TMetafileCanvas::GetPixel(Integer, Integer) { return clNone; }
void TMetafileCanvas::SetPixelColor(Integer x, Integer y, TColor color) {
  // The colour travels in the record itself, so no tool settings are needed.
  TPoint d = LogicalToDevice({x, y});
  Record(Rec(TMfRec::SetPixel, {d.X, d.Y, color}));
  FPending->IncludeBounds(Rect(d.X, d.Y, d.X + 1, d.Y + 1));
}
void TMetafileCanvas::TextOut(Integer x, Integer y, const String& text) { TCanvas::TextOut(x, y, text); }
void TMetafileCanvas::TextRect(const TRect& rect, Integer x, Integer y, const String& text) {
  TCanvas::TextRect(rect, x, y, text);
}

void TMetafileCanvas::ExtTextOut(Integer x, Integer y, Cardinal options, const TRect* rect, StringView text,
                                 const Integer* dx) {
  SyncState();
  TTextLayout l;
  LayoutText(*this, text, dx, FCharExtra, l);
  bool updateCp = FTextAlign & TA_UPDATECP;
  // With TA_UPDATECP the text starts at the pen position and x and y are ignored. The resolved
  // position is what gets recorded.
  TPoint org = updateCp ? FPenPos : TPoint{x, y};
  TPoint d = LogicalToDevice(org);
  TRect q{};
  if (rect) {
    TPoint a = LogicalToDevice(rect->TopLeft()), b = LogicalToDevice(rect->BottomRight());
    q = Rect(a.X, a.Y, b.X, b.Y);
  }
  auto r = Rec(TMfRec::Text, {d.X, d.Y, Integer(options), rect ? 1 : 0, q.Left, q.Top, q.Right, q.Bottom});
  r->S = String(text);
  // The caller must supply one advance for each character of the text. The loader insists on the
  // same match.
  if (dx) r->Dx.assign(dx, dx + text.size());
  Record(std::move(r));
  // Bounds: the text's cell box (and the opaque rectangle).
  Integer sx = d.X;
  // Moves the box left or up from the reference point as the alignment asks, with the same masks
  // as in TextRuns.
  Cardinal h = FTextAlign & TA_CENTER;
  if (h == TA_RIGHT) sx -= l.Width;
  else if (h == TA_CENTER) sx -= l.Width / 2;
  Integer sy = d.Y;
  Cardinal v = FTextAlign & TA_BASELINE;
  if (v == TA_BASELINE) sy -= l.Metrics.Ascent;
  else if (v == TA_BOTTOM) sy -= l.Metrics.Height;
  if (!text.empty()) FPending->IncludeBounds(Rect(sx, sy, sx + l.Width, sy + l.Metrics.Height));
  if (rect && (options & ETO_OPAQUE)) FPending->IncludeBounds(q);
  if (updateCp) {
    // Right aligned text moves the pen back by its width, centred text leaves it. The step follows
    // the writing direction, in tenths of a degree, and y grows downwards: 40 wide at 900 takes
    // the pen from 10,100 to 10,60.
    Integer w = h == TA_RIGHT ? -l.Width : h == TA_CENTER ? 0 : l.Width;
    double rad = FFont->Orientation() / 10.0 * M_PI / 180;
    FPenPos = {org.X + Integer(std::lround(w * std::cos(rad))), org.Y - Integer(std::lround(w * std::sin(rad)))};
  }
}

Integer TMetafileCanvas::DrawText(String& text, TRect& rect, Cardinal format) {
  return TCanvas::DrawText(text, rect, format);
}

void TMetafileCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  SyncState();
  source->RequireDevice();
  QImage* img = source->Device()->Image();
  // The copy is taken from the source's pixels now, so a source without any, such as another
  // recording, cannot be used.
  if (!img) throw EInvalidGraphicOperation(u"The source canvas has no pixels to copy");
  TPoint a = source->LogicalToDevice(sourceRect.TopLeft()), b = source->LogicalToDevice(sourceRect.BottomRight());
  // The corners may be swapped, so the piece starts at the smaller ones and has a positive size. A
  // mirrored source is therefore copied unmirrored.
  QImage piece = img->copy(QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QSize(std::abs(b.X - a.X), std::abs(b.Y - a.Y))));
  auto bmp = std::make_shared<TBitmap>();
  SetBitmapImage(*bmp, piece, pf24bit);
  TPoint p = LogicalToDevice(dest.TopLeft()), q = LogicalToDevice(dest.BottomRight());
  auto r = Rec(TMfRec::StretchBlt, {p.X, p.Y, q.X, q.Y, Integer(FCopyMode)});
  r->Bmp = bmp;
  Record(std::move(r));
  FPending->IncludeBounds(Box(p, q));
}

void TMetafileCanvas::StretchBlt(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TCopyMode rop) {
  if (!bitmap || bitmap->Empty()) return;
  // Only the part of the source on the bitmap is recorded (the source may come from a file).
  TRect src = sourceRect, d = dest;
  // Clipping comes before SyncState, so a call that leaves nothing to draw adds no records. It
  // works on copies of both rectangles, and the adjusted ones are used from here on.
  if (!ClipBltSource(bitmap->Width(), bitmap->Height(), src, d)) return;
  SyncState();
  auto bmp = std::make_shared<TBitmap>();
  if (src == Rect(0, 0, bitmap->Width(), bitmap->Height())) {
    bmp->Assign(bitmap);
  } else {
    QImage piece = bitmap->Image().Image.copy(QRect(src.Left, src.Top, src.Width(), src.Height()));
    // A 32-bit source keeps its format because its alpha channel may matter; others are stored
    // with 24 bits.
    SetBitmapImage(*bmp, piece, bitmap->PixelFormat() == pf32bit ? pf32bit : pf24bit);
  }
  TPoint p = LogicalToDevice(d.TopLeft()), q = LogicalToDevice(d.BottomRight());
  auto r = Rec(TMfRec::StretchBlt, {p.X, p.Y, q.X, q.Y, Integer(rop)});
  r->Bmp = bmp;
  Record(std::move(r));
  FPending->IncludeBounds(Box(p, q));
}

Integer TMetafileCanvas::SaveDC() {
  Integer level = TCanvas::SaveDC();
  // The save is recorded so that the levels of the replay match those here, which the relative
  // values of RestoreDC depend on.
  Record(Rec(TMfRec::SaveDC));
  return level;
}

bool TMetafileCanvas::RestoreDC(Integer level) {
  Integer n = Integer(FSaved.size());
  // Counted before the base class restores, as that shortens FSaved. With three saved states, -1
  // means level 3 and is recorded as 3 - 3 - 1 = -1; level 1 is recorded as -3. Relative values
  // still fit when the replay's target has saved states of its own.
  Integer abs = level < 0 ? n + 1 + level : level;
  if (!TCanvas::RestoreDC(level)) return false;
  Record(Rec(TMfRec::RestoreDC, {abs - n - 1}));
  FLast->Valid = false;  // the replay's tools went back too
  return true;
}

namespace {
// Stores the whole clip as it stands now, not the step that led to it, so the replay needs no
// earlier clip record. The clip methods below therefore call the base class first and record
// afterwards.
std::unique_ptr<TMetafileRecord> ClipRecord(const TCanvas& c) {
  auto r = Rec(TMfRec::Clip);
  TRegion q;
  if (c.GetClipRgn(q)) {
    r->HasRgn = true;
    r->Rgn = q.Rects();
  }
  return r;
}
}  // namespace

int TMetafileCanvas::IntersectClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  int k = TCanvas::IntersectClipRect(left, top, right, bottom);
  Record(ClipRecord(*this));
  return k;
}
int TMetafileCanvas::ExcludeClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  int k = TCanvas::ExcludeClipRect(left, top, right, bottom);
  Record(ClipRecord(*this));
  return k;
}
int TMetafileCanvas::SelectClipRgn(const TRegion* rgn) {
  int k = TCanvas::SelectClipRgn(rgn);
  Record(ClipRecord(*this));
  return k;
}
int TMetafileCanvas::ExtSelectClipRgn(const TRegion* rgn, int mode) {
  int k = TCanvas::ExtSelectClipRgn(rgn, mode);
  Record(ClipRecord(*this));
  return k;
}
// The origins are not recorded: the coordinates are converted with the origin in force at each
// call, so the shift is already in the records. Recording it as well would apply it twice.
TPoint TMetafileCanvas::SetWindowOrg(Integer x, Integer y) { return TCanvas::SetWindowOrg(x, y); }
TPoint TMetafileCanvas::SetViewportOrg(Integer x, Integer y) { return TCanvas::SetViewportOrg(x, y); }
