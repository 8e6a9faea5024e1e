// Reading placeable WMF and EMF files into a display list: the common records (shapes,
// lines, text, pens, brushes, fonts, clipping, saved states, bitmaps) are played onto a
// recording canvas with the file's coordinates mapped to pixels at 96 dpi. Records we do
// not know are skipped; damaged data raises EInvalidGraphic.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Metafile_p.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Streams.h"

namespace {

// The common way out for damaged input. Being noreturn, it lets a range check stand directly in
// front of the read it guards, in lambdas too, with no error value to pass back.
[[noreturn]] void Bad() { throw EInvalidGraphic(u"Metafile is not valid"); }

// A source rectangle of a bitmap record (origin and extent as stored) with its far edges
// summed in 64 bits and kept in the 32-bit range; the drawing intersects it with the bitmap.
TRect SourceRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // Two 32-bit numbers cannot overflow a 64-bit sum, so the clamp sees the true edge: an origin of
  // 2000000000 with an extent of 2000000000 gives 4000000000, which is kept as 2147483647.
  auto edge = [](std::int64_t v) {
    return Integer(std::clamp<std::int64_t>(v, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  };
  return Rect(x, y, edge(std::int64_t(x) + w), edge(std::int64_t(y) + h));
}

// The binary raster operations of SETROP2 records (1 black ... 13 copy pen ... 16 white) are
// numbered apart from the pen modes: this table turns one into the other.
constexpr TPenMode kRop2PenModes[16] = {
    pmBlack,       // 1: black
    pmNotMerge,    // 2: not (pen or destination)
    pmMaskNotPen,  // 3: destination and not pen
    pmNotCopy,     // 4: not pen
    pmMaskPenNot,  // 5: pen and not destination
    pmNot,         // 6: not destination
    pmXor,         // 7: pen xor destination
    pmNotMask,     // 8: not (pen and destination)
    pmMask,        // 9: pen and destination
    pmNotXor,      // 10: not (pen xor destination)
    pmNop,         // 11: destination
    pmMergeNotPen, // 12: destination or not pen
    pmCopy,        // 13: pen
    pmMergePenNot, // 14: pen or not destination
    pmMerge,       // 15: pen or destination
    pmWhite,       // 16: white
};

// Sets the pen mode of a SETROP2 record; other numbers are ignored.
void SetRop2(TCanvas& c, std::int64_t rop) {
  // The range test comes before the lookup because the table counts from 0: rop 13 reads entry 12,
  // pmCopy. The signed parameter lets negative numbers from a file fail the same test.
  if (rop >= 1 && rop <= 16) c.Pen()->SetMode(kRop2PenModes[rop - 1]);
}

// The SETROP2 number of a pen mode.
std::int32_t Rop2Of(Integer mode) {
  // The inverse of SetRop2, found by searching the same table, so a change to the table changes
  // reading and writing together.
  for (std::int32_t i = 0; i < 16; ++i)
    if (kRop2PenModes[i] == mode) return i + 1;
  return 13;  // copy pen
}

// A bounds-checked view of the file.
class TView {
 public:
  // The view keeps the pointer without copying, so the bytes must outlive it. ReadWindowsMetafile
  // builds it over the caller's array and passes it by reference to the readers.
  TView(const Byte* d, size_t n) : FD(d), FN(n) {}
  size_t Size() const { return FN; }
  void Need(size_t at, size_t n) const {
    // The comparison is written as a subtraction because at + n could wrap round for huge values.
    // The first test keeps FN - at from going below zero: with 100 bytes, at 98 and n 4, 4 > 2 is
    // refused.
    if (at > FN || n > FN - at) Bad();
  }
  std::uint16_t U16(size_t at) const {
    Need(at, 2);
    // The low byte comes first in the file. Putting the value together byte by byte works at odd
    // offsets and does not depend on the machine's byte order.
    return std::uint16_t(FD[at] | (FD[at + 1] << 8));
  }
  std::int16_t I16(size_t at) const { return std::int16_t(U16(at)); }
  std::uint32_t U32(size_t at) const {
    Need(at, 4);
    // The bytes are widened to unsigned before the shift. A plain byte would become a signed int,
    // and shifting it by 24 could reach the sign bit.
    return std::uint32_t(FD[at]) | (std::uint32_t(FD[at + 1]) << 8) | (std::uint32_t(FD[at + 2]) << 16) |
           (std::uint32_t(FD[at + 3]) << 24);
  }
  std::int32_t I32(size_t at) const { return std::int32_t(U32(at)); }
  const Byte* Ptr(size_t at, size_t n) const {
    // The whole range is checked once here, so the caller may read n bytes from the result without
    // further tests. A range of zero bytes at the very end is accepted, and its pointer must not
    // be read.
    Need(at, n);
    return FD + at;
  }

 private:
  const Byte* FD;
  size_t FN;
};

// A GDI object of the file's object table.
struct TGdiObject {
  // None marks a free slot: Create looks for it, and the delete records bring it back by storing a
  // default object. Other keeps a slot taken although selecting it changes nothing.
  enum TKind { None, Pen, Brush, Font, Other } Kind = None;
  // pen
  TPenStyle PenStyle = psSolid;
  // Kept in the file's logical units; SelectObject turns it into pixels with the mapping in force
  // at that moment.
  Integer PenWidth = 1;
  bool Geometric = false;
  TPenEndCap Cap = pecRound;
  TPenJoinStyle Join = pjsRound;
  // Dash and gap lengths in logical units, scaled like the width when the pen is selected.
  std::vector<Cardinal> Dash;
  // brush
  TBrushStyle BrushStyle = bsSolid;
  // font
  Integer FontHeight = 0;
  Integer Escapement = 0;
  TFontStyles FontStyle;
  // Besides going to the font, this decides which code page turns single-byte text into
  // characters.
  Byte Charset = DEFAULT_CHARSET;
  String FaceName;
  TColor Color = clBlack;
};

// Plays records onto the recording canvas with the current mapping.
class TPlayer {
 public:
  // The canvas is held by reference and must outlive the player; both readers declare it just
  // before the player.
  TPlayer(TMetafileCanvas& c) : C(c) {}

  // Logical -> picture pixels.
  double MapX(double x) const { return OutOX + ((x - WinOrg[0]) * (ExtSet ? VpExt[0] / double(WinExt[0]) : 1) + VpOrg[0]) * SX; }
  // The window origin is taken off, the extents' ratio applied, the viewport origin added, and the
  // result scaled to pixels and shifted. With SY = 96/1440 and no origins or extents, y = 720
  // gives 48. WinExt is a divisor and must not be 0: the WMF reader ignores zero extents and the
  // EMF reader stores 1 instead.
  double MapY(double y) const { return OutOY + ((y - WinOrg[1]) * (ExtSet ? VpExt[1] / double(WinExt[1]) : 1) + VpOrg[1]) * SY; }
  Integer X(double x) const { return Clamp(MapX(x)); }
  Integer Y(double y) const { return Clamp(MapY(y)); }
  // Lengths use the scales alone: an origin would shift them, and fabs keeps them positive when an
  // extent is negative.
  Integer W(double w) const {
    return Clamp(std::fabs(w * (ExtSet ? VpExt[0] / double(WinExt[0]) : 1) * SX));
  }
  Integer H(double h) const {
    return Clamp(std::fabs(h * (ExtSet ? VpExt[1] / double(WinExt[1]) : 1) * SY));
  }
  static Integer Clamp(double v) {
    // A value that is not finite becomes 0, because clamping does not remove NaN and rounding it
    // has no defined result. The limit of 1e8 leaves room in 32 bits for later sums and
    // differences of two coordinates.
    if (!std::isfinite(v)) return 0;
    return Integer(std::lround(std::clamp(v, -1e8, 1e8)));
  }

  // Copies an object's properties to the canvas, so deleting its slot later does not disturb the
  // current drawing state. Sizes are mapped here and not at creation; a later change of mapping
  // has no effect on them until the object is selected again.
  void SelectObject(const TGdiObject& o) {
    switch (o.Kind) {
      case TGdiObject::Pen: {
        TPen* p = C.Pen();
        p->SetColor(o.Color);
        p->SetStyle(o.PenStyle);
        // Widths up to 1 go through unscaled. Thicker pens are scaled but stay visible: at 96/1440
        // a width of 5 gives 0.33, which rounds to 0 and is raised to 1.
        p->SetWidth(o.PenWidth <= 1 ? o.PenWidth : std::max<Integer>(1, W(o.PenWidth)));
        p->SetGeometric(o.Geometric);
        p->SetEndCap(o.Cap);
        p->SetJoinStyle(o.Join);
        {
          // The list is handed over even when it is empty, so the dashes of the pen selected
          // before do not stay behind.
          std::vector<Cardinal> dash;
          for (Cardinal d : o.Dash) dash.push_back(Cardinal(W(d)));
          p->SetUserDash(dash);
        }
        // A user-defined style with no dash list has nothing to draw from, so the line becomes
        // solid. This must follow SetStyle above, which it overrides.
        if (o.PenStyle == psUserStyle && o.Dash.empty()) p->SetStyle(psSolid);
        break;
      }
      case TGdiObject::Brush: {
        TBrush* b = C.Brush();
        Integer bk = C.GetBkMode();
        TColor bkc = C.GetBkColor();
        b->SetColor(o.Color);
        b->SetStyle(o.BrushStyle);
        // Selecting a brush does not change the file's background state.
        C.SetBkMode(bk);
        C.SetBkColor(bkc);
        break;
      }
      case TGdiObject::Font: {
        TFont* f = C.Font();
        // Text colour comes from a record of its own and a font object does not carry one, so the
        // colour is put back once the font has been changed.
        TColor tc = C.GetTextColor();
        if (!o.FaceName.empty()) f->SetName(o.FaceName);
        // H maps the height's size (taken from the double, so that the file's -2^31 has one).
        const Integer size = std::max(1, H(o.FontHeight));
        // H drops the sign, which has a meaning in GDI: negative is the character height, positive
        // the cell height. It is put back here, so -240 at 96/1440 becomes -16. A height of 0 asks
        // for a default, taken as -12.
        const Integer h = o.FontHeight == 0 ? -12 : o.FontHeight < 0 ? -size : size;
        f->SetHeight(h);
        f->SetStyle(o.FontStyle);
        f->SetCharset(o.Charset);
        f->SetOrientation(o.Escapement);
        C.SetTextColor(tc);
        break;
      }
      default:
        break;
    }
  }

  void Stock(std::uint32_t index) {
    TGdiObject o;
    // The top bit only says that the handle is a stock one, so it is removed first: 0x80000008
    // selects case 8, the clear pen.
    switch (index & 0x7FFFFFFF) {
      case 0: o = Brush(bsSolid, clWhite); break;
      case 1: o = Brush(bsSolid, 0xC0C0C0); break;
      case 2: o = Brush(bsSolid, 0x808080); break;
      case 3: o = Brush(bsSolid, 0x404040); break;
      case 4: o = Brush(bsSolid, clBlack); break;
      case 5: o = Brush(bsClear, clWhite); break;
      case 6: o = PenOf(psSolid, 1, clWhite); break;
      case 7: o = PenOf(psSolid, 1, clBlack); break;
      case 8: o = PenOf(psClear, 1, clBlack); break;
      // Other stock objects, such as the fonts, leave the canvas as it is. The writer relies on
      // nothing more when it selects stock object 13 before replacing its font.
      default: return;
    }
    SelectObject(o);
  }

  static TGdiObject Brush(TBrushStyle s, TColor c) {
    TGdiObject o;
    o.Kind = TGdiObject::Brush;
    o.BrushStyle = s;
    o.Color = c;
    return o;
  }
  static TGdiObject PenOf(TPenStyle s, Integer w, TColor c) {
    TGdiObject o;
    o.Kind = TGdiObject::Pen;
    o.PenStyle = s;
    o.PenWidth = w;
    o.Color = c;
    return o;
  }
  // One number holds line style, kind, end cap and join in separate bit groups. For example
  // 0x10201 is style 1, geometric, with a flat cap (0x200) and, as the join bits are 0, a round
  // join.
  static TGdiObject PenFromStyle(std::uint32_t style, Integer width, TColor color) {
    TGdiObject o = PenOf(psSolid, width, color);
    std::uint32_t s = style & 0xF;
    // The cast needs the first nine values of TPenStyle to be in the order of the file's style
    // numbers 0 to 8. Larger numbers fall back to solid.
    o.PenStyle = s <= 8 ? TPenStyle(s) : psSolid;
    o.Geometric = style & 0x10000;
    std::uint32_t cap = style & 0xF00, join = style & 0xF000;
    o.Cap = cap == 0x100 ? pecSquare : cap == 0x200 ? pecFlat : pecRound;
    o.Join = join == 0x1000 ? pjsBevel : join == 0x2000 ? pjsMiter : pjsRound;
    return o;
  }
  // Style 1 is the empty brush and 2 a hatched one; the rest, and hatch numbers outside the table,
  // become a solid brush of the given colour so that the area is still filled.
  static TGdiObject BrushFromStyle(std::uint32_t style, TColor color, std::uint32_t hatch) {
    if (style == 1) return Brush(bsClear, color);
    if (style == 2) {
      static const TBrushStyle h[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
      return Brush(hatch < 6 ? h[hatch] : bsSolid, color);
    }
    return Brush(bsSolid, color);
  }

  // Objects: the file's table of slots.
  void Create(std::vector<TGdiObject>& table, const TGdiObject& o) {
    // WMF creation records do not name a slot: the object goes into the first free one, and later
    // records count on that. If slots 0 to 2 are taken and 1 is deleted, the next object must
    // become number 1. When no slot is free the table grows.
    for (auto& slot : table)
      if (slot.Kind == TGdiObject::None) {
        slot = o;
        return;
      }
    table.push_back(o);
  }

  // Puts a 14-byte BMP file header in front of the bitmap information and pixels of the record,
  // and lets TBitmap decode the result. Both offsets count from the start of the metafile; dest is
  // already in picture pixels, while src is in pixels of the bitmap.
  void DrawDib(const TView& v, size_t bmiAt, size_t bmiSize, size_t bitsAt, size_t bitsSize, const TRect& dest,
               TRect src, TCopyMode rop) {
    // Twelve bytes is the smallest bitmap header there is, so with less the record draws nothing
    // and reading goes on.
    if (bmiSize < 12) return;
    v.Need(bmiAt, bmiSize);
    v.Need(bitsAt, bitsSize);
    TBytes file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    std::uint32_t total = std::uint32_t(14 + bmiSize + bitsSize);
    // The pixels start right after the information block. A 40-byte header with 256 colours of 4
    // bytes is 1064 bytes long, which gives the offset 1078.
    std::uint32_t off = std::uint32_t(14 + bmiSize);
    // Total size at byte 2 and pixel offset at byte 10, both low byte first; the reserved bytes
    // between them stay zero from the constructor.
    for (int i = 0; i < 4; ++i) {
      file[2 + i] = Byte(total >> (8 * i));
      file[10 + i] = Byte(off >> (8 * i));
    }
    const Byte* b = v.Ptr(bmiAt, bmiSize);
    file.insert(file.end(), b, b + bmiSize);
    const Byte* bits = v.Ptr(bitsAt, bitsSize);
    file.insert(file.end(), bits, bits + bitsSize);
    TBytesStream s(file);
    TBitmap bmp;
    bmp.LoadFromStream(&s);
    // An empty or reversed source stands for the whole bitmap. The size is known only after
    // loading, so this cannot move to the callers.
    if (src.Right <= src.Left || src.Bottom <= src.Top) src = Rect(0, 0, bmp.Width(), bmp.Height());
    C.StretchBlt(dest, &bmp, src, rop);
  }

  TMetafileCanvas& C;
  // Pixels per unit after the window and viewport mapping: 96 over the units per inch for a
  // placeable WMF, and the reference device's resolution brought to 96 dpi for an EMF.
  double SX = 1, SY = 1;
  // A shift in picture pixels, added last. The EMF reader uses it to bring the corner of the frame
  // to 0,0; in a WMF it stays 0.
  double OutOX = 0, OutOY = 0;
  // In these pairs entry 0 is horizontal and entry 1 vertical.
  double WinOrg[2] = {0, 0}, VpOrg[2] = {0, 0};
  double WinExt[2] = {1, 1}, VpExt[2] = {1, 1};
  // While this is false the extents are ignored and one logical unit is one device unit.
  bool ExtSet = false;
  TPoint Current;
};

String AnsiText(const Byte* p, size_t n, Byte charset) {
  std::string bytes(reinterpret_cast<const char*>(p), n);
  Word cp = CharsetToCodePage(charset);
  try {
    // A charset without a code page (0) is read as 1252. If the conversion throws, the text is
    // tried once more as 1252, outside the try block, so a second failure reaches the caller.
    return AnsiToString(bytes, cp ? cp : Word(1252));
  } catch (...) {
    return AnsiToString(bytes, 1252);
  }
}

// ---- WMF

void ReadWmf(TMetafile& mf, const TView& v, bool placeable) {
  size_t pos = 0;
  double inch = 1440;
  TRect bbox{};
  if (placeable) {
    bbox.Left = v.I16(6);
    bbox.Top = v.I16(8);
    bbox.Right = v.I16(10);
    bbox.Bottom = v.I16(12);
    inch = v.U16(14);
    // The units per inch divide 96 below, so 0 cannot be accepted.
    if (inch <= 0) Bad();
    // The placeable header takes 22 bytes, and the standard WMF header follows it. Without the
    // placeable one, the standard header is at 0.
    pos = 22;
  }
  // Nine words are the 18 bytes skipped below, so another size would put the first record in the
  // wrong place.
  if (v.U16(pos + 2) != 9) Bad();  // header size in words
  std::uint16_t numObjects = v.U16(pos + 10);
  pos += 18;
  double pxPerUnit = placeable ? 96.0 / inch : 1.0;
  mf.SetPixelsPerInch(96);
  if (placeable) {
    // The difference is taken without its sign because the box may have its edges swapped. At 1440
    // units per inch, a box 2880 units wide becomes 192 pixels.
    mf.SetWidth(Integer(std::lround(std::abs(bbox.Right - bbox.Left) * pxPerUnit)));
    mf.SetHeight(Integer(std::lround(std::abs(bbox.Bottom - bbox.Top) * pxPerUnit)));
  }
  // The slots start out free and Create fills them from the front. The count in the header is just
  // a starting size.
  std::vector<TGdiObject> objects(numObjects);
  TMetafileCanvas c(&mf);
  TPlayer pl(c);
  pl.SX = pxPerUnit;
  pl.SY = pxPerUnit;
  // The corner of the box becomes the origin until a record sets another. Without a placeable
  // header the box is all zeros, and so is the origin.
  pl.WinOrg[0] = bbox.Left;
  pl.WinOrg[1] = bbox.Top;
  Byte charset = DEFAULT_CHARSET;
  bool haveWinExt = false;
  size_t records = 0;
  while (pos + 6 <= v.Size()) {
    std::uint32_t words = v.U32(pos);
    std::uint16_t fn = v.U16(pos + 4);
    // Sizes are in words and include the 3 words of the record's head. A smaller size, above all
    // 0, would keep the loop on the spot. Dividing the remaining bytes by 2 avoids multiplying a
    // size that comes from the file.
    if (words < 3 || words > (v.Size() - pos) / 2) Bad();
    size_t p = pos + 6;  // parameters
    size_t end = pos + size_t(words) * 2;
    size_t nparams = (end - p) / 2;
    // Reads parameter word i and refuses an index beyond the record, so a short record cannot take
    // its values from the next one. Most drawing records store their arguments last to first: y
    // comes before x, and bottom and right before top and left.
    auto P = [&](size_t i) -> std::int16_t {
      if (i >= nparams) Bad();
      return v.I16(p + i * 2);
    };
    // The index counts words although a colour takes two of them; the top byte is dropped, leaving
    // the 24 colour bits.
    auto color = [&](size_t i) -> TColor { return TColor(v.U32(p + i * 2) & 0xFFFFFF); };
    if (++records > 5000000) Bad();
    switch (fn) {
      // Moving to the end of the data stops the loop, and continue skips the assignment after the
      // switch that would undo it. Bytes behind this record are not read.
      case 0x0000: pos = v.Size(); continue;  // end of file
      case 0x020B:  // SETWINDOWORG
        pl.WinOrg[1] = P(0);
        pl.WinOrg[0] = P(1);
        break;
      case 0x020C:  // SETWINDOWEXT
        // A zero in either direction drops the whole record, because the mapping divides by these
        // numbers.
        if (P(0) != 0 && P(1) != 0) {
          pl.WinExt[1] = P(0);
          pl.WinExt[0] = P(1);
          haveWinExt = true;
          if (placeable) {
            // The window extent maps onto the picture's bounding box.
            pl.ExtSet = true;
            pl.VpExt[0] = std::abs(bbox.Right - bbox.Left) * (pl.WinExt[0] < 0 ? -1 : 1);
            pl.VpExt[1] = std::abs(bbox.Bottom - bbox.Top) * (pl.WinExt[1] < 0 ? -1 : 1);
          } else {
            // With no bounding box to give a size, the window extent itself becomes the picture
            // size, one unit per pixel.
            mf.SetWidth(std::abs(P(1)));
            mf.SetHeight(std::abs(P(0)));
          }
        }
        break;
      case 0x0201: c.SetBkColor(color(0)); break;
      case 0x0102: c.SetBkMode(P(0) == 1 ? TRANSPARENT : OPAQUE); break;
      case 0x0209: c.SetTextColor(color(0)); break;
      case 0x012E: c.SetTextAlign(Cardinal(std::uint16_t(P(0)))); break;
      case 0x0107: c.SetStretchBltMode(P(0)); break;
      case 0x0104: SetRop2(c, P(0)); break;
      case 0x0214: c.MoveTo(pl.X(P(1)), pl.Y(P(0))); break;
      case 0x0213: c.LineTo(pl.X(P(1)), pl.Y(P(0))); break;
      case 0x041B: c.Rectangle(pl.X(P(3)), pl.Y(P(2)), pl.X(P(1)), pl.Y(P(0))); break;
      case 0x0418: c.Ellipse(pl.X(P(3)), pl.Y(P(2)), pl.X(P(1)), pl.Y(P(0))); break;
      case 0x061C: c.RoundRect(pl.X(P(5)), pl.Y(P(4)), pl.X(P(3)), pl.Y(P(2)), pl.W(P(1)), pl.H(P(0))); break;
      case 0x0817:
      case 0x081A:
      case 0x0830: {
        // Read backwards, the words give the box (left, top, right, bottom), then the start point
        // and the end point, in the order that Arc, Pie and Chord take them.
        Integer a[8] = {pl.X(P(7)), pl.Y(P(6)), pl.X(P(5)), pl.Y(P(4)), pl.X(P(3)), pl.Y(P(2)), pl.X(P(1)), pl.Y(P(0))};
        if (fn == 0x0817) c.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else if (fn == 0x081A) c.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else c.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        break;
      }
      case 0x0324:
      case 0x0325: {
        size_t n = size_t(std::uint16_t(P(0)));
        // Tested before the vector is made, so a damaged count cannot ask for more points than the
        // record holds. Unlike other coordinates in a WMF, these points are stored x first.
        if (1 + 2 * n > nparams) Bad();
        std::vector<TPoint> pts(n);
        for (size_t i = 0; i < n; ++i) pts[i] = {pl.X(P(1 + 2 * i)), pl.Y(P(2 + 2 * i))};
        if (fn == 0x0324) c.Polygon(pts);
        else c.Polyline(pts);
        break;
      }
      case 0x0538: {  // POLYPOLYGON
        size_t polys = size_t(std::uint16_t(P(0)));
        if (1 + polys > nparams) Bad();
        // The points of the figures follow one another after the list of counts. With two figures
        // of 3 and 4 points they start at word 3, the second figure at word 9, and the record
        // needs 17 words.
        size_t at = 1 + polys;
        for (size_t k = 0; k < polys; ++k) {
          size_t n = size_t(std::uint16_t(P(1 + k)));
          if (at + 2 * n > nparams) Bad();
          std::vector<TPoint> pts(n);
          for (size_t i = 0; i < n; ++i) pts[i] = {pl.X(P(at + 2 * i)), pl.Y(P(at + 2 * i + 1))};
          c.Polygon(pts);
          at += 2 * n;
        }
        break;
      }
      case 0x0521: {  // TEXTOUT
        size_t n = size_t(std::uint16_t(P(0)));
        // The string is filled up to whole words, and the position follows it: 5 characters take 3
        // words, so y is word 4 and x is word 5.
        size_t strWords = (n + 1) / 2;
        if (1 + strWords + 2 > nparams) Bad();
        String t = AnsiText(v.Ptr(p + 2, n), n, charset);
        c.TextOut(pl.X(P(2 + strWords)), pl.Y(P(1 + strWords)), t);
        break;
      }
      case 0x0A32: {  // EXTTEXTOUT
        Integer y = pl.Y(P(0)), x = pl.X(P(1));
        size_t n = size_t(std::uint16_t(P(2)));
        std::uint16_t opt = std::uint16_t(P(3));
        size_t at = 4;
        TRect r{};
        // The rectangle is in the record only when one of these flags is set, so the flags also
        // decide whether the string starts at word 4 or word 8.
        bool hasRect = opt & (ETO_OPAQUE | ETO_CLIPPED);
        if (hasRect) {
          r = Rect(pl.X(P(4)), pl.Y(P(5)), pl.X(P(6)), pl.Y(P(7)));
          at = 8;
        }
        if (at + (n + 1) / 2 > nparams) Bad();
        String t = AnsiText(v.Ptr(p + at * 2, n), n, charset);
        at += (n + 1) / 2;
        std::vector<Integer> dx;
        // The advances are optional. They are used when there is room for one per byte of the
        // string; otherwise the canvas spaces the text itself.
        if (at + n <= nparams && n > 0) {
          double cum = 0;
          Integer prev = 0;
          for (size_t i = 0; i < n; ++i) {
            // The running sum is scaled, not the single advance, so rounding errors do not add up.
            // Three advances of 10 at 96/1440 have the sums 0.67, 1.33 and 2, giving 1, 0 and 1: a
            // total of 2, where rounding one by one would give 3.
            cum += P(at + i);
            Integer now = pl.W(cum);
            dx.push_back(now - prev);
            prev = now;
          }
        }
        // In a multi-byte code page several bytes can form one character. The advances then no
        // longer match the characters and are dropped.
        if (t.size() != dx.size()) dx.clear();
        c.ExtTextOut(x, y, opt & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), hasRect ? &r : nullptr, t,
                     dx.empty() ? nullptr : dx.data());
        break;
      }
      case 0x02FA: {  // CREATEPENINDIRECT
        TGdiObject o = TPlayer::PenFromStyle(std::uint16_t(P(0)), P(1), color(3));
        o.Geometric = false;
        pl.Create(objects, o);
        break;
      }
      case 0x02FC: pl.Create(objects, TPlayer::BrushFromStyle(std::uint16_t(P(0)), color(1), std::uint16_t(P(3)))); break;
      case 0x02FB: {  // CREATEFONTINDIRECT
        TGdiObject o;
        o.Kind = TGdiObject::Font;
        o.FontHeight = P(0);
        o.Escapement = P(2);
        if (P(4) >= 600) o.FontStyle.Include(fsBold);
        // The LOGFONT's byte fields start after five words: italic, underline, strike-out and
        // charset are the first four, and the name starts 8 bytes after the first.
        const Byte* b = v.Ptr(p + 10, 8);
        if (b[0]) o.FontStyle.Include(fsItalic);
        if (b[1]) o.FontStyle.Include(fsUnderline);
        if (b[2]) o.FontStyle.Include(fsStrikeOut);
        o.Charset = b[3];
        // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first,
        // so a missing terminator does no harm.
        size_t nameAt = p + 18, nameMax = end > nameAt ? std::min<size_t>(32, end - nameAt) : 0;
        const Byte* nm = v.Ptr(nameAt, nameMax);
        size_t len = 0;
        while (len < nameMax && nm[len]) ++len;
        o.FaceName = AnsiText(nm, len, o.Charset);
        pl.Create(objects, o);
        break;
      }
      case 0x00F7:  // palettes, pattern brushes and regions take slots too
      case 0x01F9:
      case 0x0142:
      case 0x06FF: {
        TGdiObject o;
        o.Kind = TGdiObject::Other;
        // Pattern brushes are not decoded; a solid grey keeps the areas they fill visible.
        // Palettes and regions stay Other, and selecting them changes nothing.
        if (fn == 0x0142 || fn == 0x01F9) o = TPlayer::Brush(bsSolid, clGray);
        pl.Create(objects, o);
        break;
      }
      case 0x012D: {  // SELECTOBJECT
        size_t i = size_t(std::uint16_t(P(0)));
        if (i < objects.size()) {
          pl.SelectObject(objects[i]);
          // Text records hold bare bytes, so the charset of the font selected last is remembered
          // for decoding them.
          if (objects[i].Kind == TGdiObject::Font) charset = objects[i].Charset;
        }
        break;
      }
      case 0x01F0: {
        size_t i = size_t(std::uint16_t(P(0)));
        // The default object has the kind None, which frees the slot for the next creation record.
        if (i < objects.size()) objects[i] = TGdiObject();
        break;
      }
      case 0x001E: c.SaveDC(); break;
      case 0x0127: c.RestoreDC(P(0)); break;
      case 0x0416: c.IntersectClipRect(pl.X(P(3)), pl.Y(P(2)), pl.X(P(1)), pl.Y(P(0))); break;
      case 0x0415: c.ExcludeClipRect(pl.X(P(3)), pl.Y(P(2)), pl.X(P(1)), pl.Y(P(0))); break;
      case 0x041F: c.SetPixelColor(pl.X(P(3)), pl.Y(P(2)), color(0)); break;
      case 0x0F43: {  // STRETCHDIB
        TCopyMode rop = v.U32(p);
        TRect src = Bounds(P(6), P(5), P(4), P(3));
        // Both corners are mapped, not a corner and a size, so that bitmaps that touch in the file
        // share the same rounded edge.
        TRect dst = Rect(pl.X(P(10)), pl.Y(P(9)), pl.X(P(10) + P(8)), pl.Y(P(9) + P(7)));
        size_t bmi = p + 22;
        if (bmi + 4 > end) Bad();
        std::uint32_t hdr = v.U32(bmi);
        if (hdr < 12 || hdr > end - bmi) Bad();
        // The 12-byte header has shorter width and height fields, which puts its bit count at
        // offset 10 instead of 14.
        std::uint16_t bits = hdr == 12 ? v.U16(bmi + 10) : v.U16(bmi + 14);
        std::uint32_t used = hdr >= 40 ? v.U32(bmi + 32) : 0;
        // Up to 8 bits per pixel, a count of 0 means the full palette, so 8 bits give 256 entries.
        // For deeper bitmaps the count is taken as it stands, and 0 means no table.
        size_t colors = bits <= 8 ? (used ? used : (size_t(1) << bits)) : used;
        // Colours take 3 bytes after the 12-byte header and 4 after the others. A 40-byte header
        // with compression 3 is followed by three 4-byte masks, which belong to the information
        // and not to the pixels.
        size_t bmiSize = hdr + colors * (hdr == 12 ? 3 : 4) + ((hdr == 40 && v.U32(bmi + 16) == 3) ? 12 : 0);
        if (bmiSize > end - bmi) Bad();
        pl.DrawDib(v, bmi, bmiSize, bmi + bmiSize, end - bmi - bmiSize, dst, src, rop);
        break;
      }
      case 0x0B41:
      case 0x0940: {  // DIBSTRETCHBLT, DIBBITBLT
        bool stretch = fn == 0x0B41;
        TCopyMode rop = v.U32(p);
        size_t k = 2;
        TRect src, dst;
        if (stretch) {
          src = Bounds(P(k + 3), P(k + 2), P(k + 1), P(k + 0));
          dst = Rect(pl.X(P(k + 7)), pl.Y(P(k + 6)), pl.X(P(k + 7) + P(k + 5)), pl.Y(P(k + 6) + P(k + 4)));
          k += 8;
        } else {
          // DIBBITBLT copies without scaling and stores one size, so the source gets the width and
          // height of the destination.
          src = Bounds(P(k + 1), P(k + 0), P(k + 3), P(k + 2));
          dst = Rect(pl.X(P(k + 5)), pl.Y(P(k + 4)), pl.X(P(k + 5) + P(k + 3)), pl.Y(P(k + 4) + P(k + 2)));
          k += 6;
        }
        size_t bmi = p + k * 2;
        if (bmi + 4 > end) break;  // a raster operation without a bitmap
        std::uint32_t hdr = v.U32(bmi);
        if (hdr < 12 || hdr > end - bmi) Bad();
        std::uint16_t bits = hdr == 12 ? v.U16(bmi + 10) : v.U16(bmi + 14);
        std::uint32_t used = hdr >= 40 ? v.U32(bmi + 32) : 0;
        size_t colors = bits <= 8 ? (used ? used : (size_t(1) << bits)) : used;
        size_t bmiSize = hdr + colors * (hdr == 12 ? 3 : 4);
        if (bmiSize > end - bmi) Bad();
        pl.DrawDib(v, bmi, bmiSize, bmi + bmiSize, end - bmi - bmiSize, dst, src, rop);
        break;
      }
      default:
        break;  // not needed to show the picture
    }
    // The next position comes from the record's own size, so a case may read as few parameters as
    // it needs.
    pos = end;
  }
  (void)haveWinExt;
}

// ---- EMF

void ReadEmf(TMetafile& mf, const TView& v) {
  if (v.U32(0) != 1) Bad();
  std::uint32_t headerSize = v.U32(4);
  // The header may be longer than the 88 bytes read here. Its own size says where the first record
  // starts.
  if (headerSize < 88 || headerSize > v.Size()) Bad();
  if (v.U32(40) != 0x464D4520) Bad();  // " EMF"
  std::int32_t fl = v.I32(24), ft = v.I32(28), fr = v.I32(32), fb = v.I32(36);  // frame, 0.01 mm
  std::uint16_t handles = v.U16(52);
  std::int32_t devW = v.I32(72), devH = v.I32(76), mmW = v.I32(80), mmH = v.I32(84);
  // The first two are divisors below, and a device of no physical size would shrink the picture to
  // nothing.
  if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) Bad();
  // Reference pixels -> 0.01 mm -> picture pixels at 96 dpi.
  double sx = (mmW * 100.0 / devW) * 96.0 / 2540.0;
  // Example: 1920 pixels over 508 mm are 26.458 hundredths of a millimetre each, and times 96 /
  // 2540 that is a scale of 1, as such a device has 96 dpi.
  double sy = (mmH * 100.0 / devH) * 96.0 / 2540.0;
  // The frame's extent in 64 bits: edges at the ends of the 32-bit range would overflow.
  // A frame wider or taller than the 32-bit range is not a picture.
  const std::int64_t frameW = std::abs(std::int64_t(fr) - fl), frameH = std::abs(std::int64_t(fb) - ft);
  if (frameW > std::numeric_limits<std::int32_t>::max() || frameH > std::numeric_limits<std::int32_t>::max()) Bad();
  mf.SetPixelsPerInch(96);
  mf.SetWidth(Integer(std::lround(double(frameW) * 96.0 / 2540.0)));
  mf.SetHeight(Integer(std::lround(double(frameH) * 96.0 / 2540.0)));
  // Creation records carry their own index here, so the table is addressed directly and grows when
  // an index lies beyond the header's count.
  std::vector<TGdiObject> objects(std::max<size_t>(handles, 1));
  TMetafileCanvas c(&mf);
  TPlayer pl(c);
  pl.SX = sx;
  pl.SY = sy;
  // The frame may start away from 0, so its left edge is moved to pixel 0: at 254 (2.54 mm)
  // everything shifts by -9.6 pixels.
  pl.OutOX = -double(fl) * 96.0 / 2540.0;
  pl.OutOY = -double(ft) * 96.0 / 2540.0;
  int mapMode = 1;
  // Window and viewport extents count only in the isotropic (7) and anisotropic (8) modes. They
  // may arrive before or after the mode, so the flag is worked out again at each of these records.
  auto updateExt = [&] { pl.ExtSet = mapMode == 7 || mapMode == 8; };
  size_t pos = headerSize;
  size_t records = 0;
  while (pos + 8 <= v.Size()) {
    std::uint32_t type = v.U32(pos), size = v.U32(pos + 4);
    // EMF sizes are in bytes, include the 8-byte head and are multiples of 4. A size under 8 could
    // stop the loop from moving on.
    if (size < 8 || size % 4 || size > v.Size() - pos) Bad();
    size_t p = pos + 8, end = pos + size;
    if (++records > 5000000) Bad();
    auto I = [&](size_t i) -> std::int32_t {
      if (p + i * 4 + 4 > end) Bad();
      return v.I32(p + i * 4);
    };
    auto U = [&](size_t i) -> std::uint32_t { return std::uint32_t(I(i)); };
    auto color = [&](size_t i) -> TColor { return TColor(U(i) & 0xFFFFFF); };
    // countIndex is the 32-bit field with the number of points; at is the byte offset of the first
    // point, both from the parameters. Reading the count has already proved that the record
    // reaches the points, so the subtraction in the size test cannot go below zero.
    auto points = [&](size_t countIndex, size_t at, bool sixteen) {
      size_t n = U(countIndex);
      size_t bytes = sixteen ? 4 : 8;
      if (n > (end - (p + at)) / bytes) Bad();
      std::vector<TPoint> pts(n);
      for (size_t i = 0; i < n; ++i) {
        double x = sixteen ? v.I16(p + at + i * 4) : v.I32(p + at + i * 8);
        double y = sixteen ? v.I16(p + at + i * 4 + 2) : v.I32(p + at + i * 8 + 4);
        pts[i] = {pl.X(x), pl.Y(y)};
      }
      return pts;
    };
    switch (type) {
      case 14: pos = v.Size(); continue;  // EOF
      // An extent of 0 is stored as 1 because the mapping divides by it.
      case 9: pl.WinExt[0] = I(0) ? I(0) : 1; pl.WinExt[1] = I(1) ? I(1) : 1; updateExt(); break;
      case 10: pl.WinOrg[0] = I(0); pl.WinOrg[1] = I(1); break;
      case 11: pl.VpExt[0] = I(0); pl.VpExt[1] = I(1); updateExt(); break;
      case 12: pl.VpOrg[0] = I(0); pl.VpOrg[1] = I(1); break;
      case 17: mapMode = I(0); updateExt(); break;
      case 18: c.SetBkMode(I(0) == 1 ? TRANSPARENT : OPAQUE); break;
      case 20: SetRop2(c, I(0)); break;
      case 22: c.SetTextAlign(U(0)); break;
      case 21: c.SetStretchBltMode(I(0)); break;
      case 24: c.SetTextColor(color(0)); break;
      case 25: c.SetBkColor(color(0)); break;
      case 27: c.MoveTo(pl.X(I(0)), pl.Y(I(1))); break;
      case 15: c.SetPixelColor(pl.X(I(0)), pl.Y(I(1)), color(2)); break;
      case 54: c.LineTo(pl.X(I(0)), pl.Y(I(1))); break;
      case 29: c.ExcludeClipRect(pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3))); break;
      case 30: c.IntersectClipRect(pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3))); break;
      case 33: c.SaveDC(); break;
      case 34: c.RestoreDC(I(0)); break;
      case 42: c.Ellipse(pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3))); break;
      case 43: c.Rectangle(pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3))); break;
      case 44: c.RoundRect(pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3)), pl.W(I(4)), pl.H(I(5))); break;
      case 45:
      case 46:
      case 47: {
        Integer a[8] = {pl.X(I(0)), pl.Y(I(1)), pl.X(I(2)), pl.Y(I(3)), pl.X(I(4)), pl.Y(I(5)), pl.X(I(6)), pl.Y(I(7))};
        if (type == 45) c.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else if (type == 46) c.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else c.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        break;
      }
      case 2: case 3: case 4: case 5: case 6:
      case 85: case 86: case 87: case 88: case 89: {
        bool sixteen = type >= 85;
        auto pts = points(4, 20, sixteen);  // after the bounds and the count
        // The 16-bit records 85 to 89 have the same order as 2 to 6, so taking off 83 gives one
        // numbering for both: 87 becomes 4, a polyline.
        int kind = sixteen ? int(type) - 83 : int(type);  // 2 bezier, 3 polygon, 4 polyline, 5 bezierto, 6 polylineto
        if (kind == 3) c.Polygon(pts);
        else if (kind == 4) c.Polyline(pts);
        else if (kind == 2) c.PolyBezier(pts);
        else {
          // The "to" forms start at the current position, which is already in picture pixels like
          // the mapped points. Afterwards the position is moved to the last point, where the next
          // such record has to go on.
          pts.insert(pts.begin(), c.PenPos());
          if (kind == 5) c.PolyBezier(pts);
          else c.Polyline(pts);
          if (!pts.empty()) c.MoveTo(pts.back().X, pts.back().Y);
        }
        break;
      }
      case 7: case 8: case 90: case 91: {  // POLYPOLYLINE / POLYPOLYGON (32 and 16 bits)
        bool sixteen = type >= 90;
        size_t polys = U(4), total = U(5);
        size_t countsAt = p + 24;
        if (polys > (end - countsAt) / 4) Bad();
        size_t ptsAt = countsAt + polys * 4;
        size_t bytes = sixteen ? 4 : 8;
        // The total is checked against the record once; after that it is enough that the counts of
        // the figures do not exceed it together. k runs on through all figures, as their points
        // are stored in one row.
        if (total > (end - ptsAt) / bytes) Bad();
        size_t k = 0;
        for (size_t i = 0; i < polys; ++i) {
          size_t n = v.U32(countsAt + i * 4);
          if (n > total - k) Bad();
          std::vector<TPoint> pts(n);
          for (size_t j = 0; j < n; ++j, ++k) {
            double x = sixteen ? v.I16(ptsAt + k * 4) : v.I32(ptsAt + k * 8);
            double y = sixteen ? v.I16(ptsAt + k * 4 + 2) : v.I32(ptsAt + k * 8 + 4);
            pts[j] = {pl.X(x), pl.Y(y)};
          }
          if (type == 8 || type == 91) c.Polygon(pts);
          else c.Polyline(pts);
        }
        break;
      }
      case 37: {  // SELECTOBJECT
        std::uint32_t i = U(0);
        // With the top bit set the number means a stock object and not a slot of the table.
        if (i & 0x80000000u) pl.Stock(i);
        else if (i < objects.size()) pl.SelectObject(objects[i]);
        break;
      }
      case 40: {
        std::uint32_t i = U(0);
        if (i < objects.size()) objects[i] = TGdiObject();
        break;
      }
      case 38: {  // CREATEPEN
        std::uint32_t i = U(0);
        TGdiObject o = TPlayer::PenFromStyle(U(1), I(2), color(4));
        // This record describes a plain pen. The geometric bit has a meaning for extended pens
        // only.
        o.Geometric = false;
        // The index comes from the file and sets the size of the table, so a damaged one must not
        // make it huge. Objects beyond the limit are ignored.
        if (i < 65536) {
          if (i >= objects.size()) objects.resize(i + 1);
          objects[i] = o;
        }
        break;
      }
      case 95: {  // EXTCREATEPEN
        std::uint32_t i = U(0);
        TGdiObject o = TPlayer::PenFromStyle(U(5), I(6), color(8));
        if (U(7) == 1) o.PenStyle = psClear;  // a null brush draws nothing
        std::uint32_t entries = U(10);
        // More than 16 entries, or a list running past the record, is treated as no list;
        // SelectObject then draws a user-defined style as a solid line. The list starts at byte
        // 44, after eleven 32-bit fields.
        if (entries > 16 || p + 44 + size_t(entries) * 4 > end) entries = 0;
        for (std::uint32_t k = 0; k < entries; ++k) o.Dash.push_back(U(11 + k));
        if (i < 65536) {
          if (i >= objects.size()) objects.resize(i + 1);
          objects[i] = o;
        }
        break;
      }
      case 39: {  // CREATEBRUSHINDIRECT
        std::uint32_t i = U(0);
        if (i < 65536) {
          if (i >= objects.size()) objects.resize(i + 1);
          objects[i] = TPlayer::BrushFromStyle(U(1), color(2), U(3));
        }
        break;
      }
      case 93: case 94: {  // pattern brushes: shown as grey
        std::uint32_t i = U(0);
        if (i < 65536) {
          if (i >= objects.size()) objects.resize(i + 1);
          objects[i] = TPlayer::Brush(bsSolid, clGray);
        }
        break;
      }
      case 82: {  // EXTCREATEFONTINDIRECTW
        std::uint32_t i = U(0);
        TGdiObject o;
        o.Kind = TGdiObject::Font;
        o.FontHeight = I(1);
        o.Escapement = I(3);
        if (I(5) >= 600) o.FontStyle.Include(fsBold);
        const Byte* b = v.Ptr(p + 24, 8);
        if (b[0]) o.FontStyle.Include(fsItalic);
        if (b[1]) o.FontStyle.Include(fsUnderline);
        if (b[2]) o.FontStyle.Include(fsStrikeOut);
        o.Charset = b[3];
        size_t nameAt = p + 32;
        // The name is UTF-16 and needs no code page. It ends at a zero, after 32 units or with the
        // record.
        for (size_t k = 0; k < 32 && nameAt + k * 2 + 2 <= end; ++k) {
          Char ch = Char(v.U16(nameAt + k * 2));
          if (!ch) break;
          o.FaceName += ch;
        }
        if (i < 65536) {
          if (i >= objects.size()) objects.resize(i + 1);
          objects[i] = o;
        }
        break;
      }
      case 83:
      case 84: {  // EXTTEXTOUTA / EXTTEXTOUTW
        size_t t = p + 28;  // the EMRTEXT after the bounds, graphics mode and scales
        double rx = v.I32(t), ry = v.I32(t + 4);
        std::uint32_t n = v.U32(t + 8), offString = v.U32(t + 12), options = v.U32(t + 16);
        TRect r = Rect(pl.X(v.I32(t + 20)), pl.Y(v.I32(t + 24)), pl.X(v.I32(t + 28)), pl.Y(v.I32(t + 32)));
        std::uint32_t offDx = v.U32(t + 36);
        size_t unit = type == 84 ? 2 : 1;
        // Both offsets count from the start of the record, not from its parameters. The length is
        // limited first, then the bytes are compared with what is left after the offset, so no sum
        // can wrap.
        if (n > size || offString > size || size_t(n) * unit > size - offString) Bad();
        String text;
        if (type == 84) {
          for (size_t k = 0; k < n; ++k) text += Char(v.U16(pos + offString + k * 2));
        } else {
          text = AnsiText(v.Ptr(pos + offString, n), n, c.Font()->Charset());
        }
        std::vector<Integer> dx;
        // An offset of 0 means no advances. They are used only when there is one for each
        // character, which can fail after decoding multi-byte text.
        if (offDx && offDx <= size && size_t(n) * 4 <= size - offDx && text.size() == n) {
          double cum = 0;
          Integer prev = 0;
          for (size_t k = 0; k < n; ++k) {
            // Summed before scaling, as in the WMF text record, to keep rounding errors from
            // piling up. The sum is a double, so large 32-bit advances do not overflow it.
            cum += v.I32(pos + offDx + k * 4);
            Integer now = pl.W(cum);
            dx.push_back(now - prev);
            prev = now;
          }
        }
        bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
        c.ExtTextOut(pl.X(rx), pl.Y(ry), options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), hasRect ? &r : nullptr,
                     text, dx.empty() ? nullptr : dx.data());
        break;
      }
      case 75: {  // EXTSELECTCLIPRGN
        std::uint32_t cb = U(0), mode = U(1);
        // A record without region data removes the clipping, whatever its mode. With data, a copy
        // takes the common path below like the other modes.
        if (cb == 0 || mode == RGN_COPY) {
          if (cb == 0) {
            c.SelectClipRgn(nullptr);
            break;
          }
        }
        size_t rd = p + 8;
        // The region starts with a 32-byte header, whose field at offset 8 is the number of
        // rectangles; 16 bytes for each follow it. The count is tested against the bytes present
        // before the loop trusts it.
        if (cb < 32 || cb > end - rd) Bad();
        std::uint32_t count = v.U32(rd + 8);
        if (count > (cb - 32) / 16) Bad();
        TRegion rgn;
        // The union is built one rectangle at a time, each mapped to pixels first. The result goes
        // into a fresh region, so the one being read is not written at the same time.
        for (std::uint32_t k = 0; k < count; ++k) {
          size_t q = rd + 32 + k * 16;
          TRegion piece(Rect(pl.X(v.I32(q)), pl.Y(v.I32(q + 4)), pl.X(v.I32(q + 8)), pl.Y(v.I32(q + 12))));
          TRegion u;
          u.Combine(rgn, piece, RGN_OR);
          rgn = std::move(u);
        }
        c.ExtSelectClipRgn(&rgn, int(mode));
        break;
      }
      case 81: {  // STRETCHDIBITS
        // The far corner is summed as a double because origin plus extent may leave the 32-bit
        // range; Clamp then limits the pixel value.
        TRect dst = Rect(pl.X(I(4)), pl.Y(I(5)), pl.X(double(I(4)) + I(16)), pl.Y(double(I(5)) + I(17)));
        TRect src = SourceRect(I(6), I(7), I(8), I(9));
        std::uint32_t offBmi = U(10), cbBmi = U(11), offBits = U(12), cbBits = U(13);
        TCopyMode rop = U(15);
        // The offsets are relative to the record. Testing them against its size keeps the bitmap
        // inside it, which the checks in DrawDib, made against the whole file, would not do.
        if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits) Bad();
        pl.DrawDib(v, pos + offBmi, cbBmi, pos + offBits, cbBits, dst, src, rop);
        break;
      }
      case 76:
      case 77: {  // BITBLT / STRETCHBLT
        TRect dst = Rect(pl.X(I(4)), pl.Y(I(5)), pl.X(double(I(4)) + I(6)), pl.Y(double(I(5)) + I(7)));
        TCopyMode rop = U(8);
        // Only record 77 has a source size of its own, in fields 23 and 24. Record 76 ends before
        // them and copies at the destination's size.
        TRect src = SourceRect(I(9), I(10), type == 77 ? I(23) : I(6), type == 77 ? I(24) : I(7));
        std::uint32_t offBmi = U(19), cbBmi = U(20), offBits = U(21), cbBits = U(22);
        // Without a bitmap the raster operation works on the destination and the current brush
        // alone.
        if (cbBmi == 0) {
          c.PatBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), rop);
          break;
        }
        if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits) Bad();
        pl.DrawDib(v, pos + offBmi, cbBmi, pos + offBits, cbBits, dst, src, rop);
        break;
      }
      default:
        break;  // not needed to show the picture
    }
    pos = end;
  }
}

}  // namespace

void ReadWindowsMetafile(TMetafile& mf, const TBytes& data) {
  TView v(data.data(), data.size());
  // The lengths are tested before the fields are read, so short data ends in the plain error
  // below. An EMF also begins with a 1, but the upper half of that 32-bit number is 0 where a WMF
  // has its header size of 9, so the two cannot be mixed up.
  if (data.size() >= 22 && v.U32(0) == 0x9AC6CDD7u) {
    ReadWmf(mf, v, true);
  } else if (data.size() >= 88 && v.U32(0) == 1 && v.U32(40) == 0x464D4520u) {
    ReadEmf(mf, v);
  } else if (data.size() >= 18 && (v.U16(0) == 1 || v.U16(0) == 2) && v.U16(2) == 9) {
    ReadWmf(mf, v, false);
  } else {
    Bad();
  }
  // WMF input gets this mark too, since by now both formats have become the same kind of display
  // list.
  mf.SetEnhanced(true);
}

// ---- writing EMF

namespace {

class TEmfWriter {
 public:
  TBytes Out;
  std::uint32_t Records = 0;
  // Written to the header as the number of handles, so it must be one more than the highest slot
  // in use. The wide band, which needs slot 4, raises it to 5.
  std::uint16_t Handles = 4;  // 0 is the metafile itself; 1 pen, 2 brush, 3 font

  void U16(unsigned v) {
    Out.push_back(Byte(v));
    Out.push_back(Byte(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Out.push_back(Byte(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  // Starts a record; returns its offset (the size is patched by End).
  size_t Begin(std::uint32_t type) {
    // An offset and not a pointer, because the array may move in memory while the record grows.
    size_t at = Out.size();
    U32(type);
    U32(0);
    return at;
  }
  // Fills the record up to a multiple of 4 before measuring it, so the size includes the padding.
  // Every Begin needs its End: without it the size stays 0 and the record is not counted.
  void End(size_t at) {
    while ((Out.size() - at) % 4) Out.push_back(0);
    std::uint32_t size = std::uint32_t(Out.size() - at);
    for (int i = 0; i < 4; ++i) Out[at + 4 + size_t(i)] = Byte(size >> (8 * i));
    ++Records;
  }
  void Simple(std::uint32_t type, std::initializer_list<std::int32_t> values) {
    size_t at = Begin(type);
    for (auto v : values) I32(v);
    End(at);
  }
  // The drawing records start with a bounding rectangle; zeros are written for it, and ReadEmf
  // skips the field.
  void Bounds() {
    for (int i = 0; i < 4; ++i) I32(0);
  }
  // v holds x and y in turn. Both the count and the loop leave out a single number at the end, so
  // 5 values are written as 2 points.
  void Points(std::uint32_t type, const std::vector<Integer>& v) {
    size_t at = Begin(type);
    Bounds();
    U32(std::uint32_t(v.size() / 2));
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      I32(v[i]);
      I32(v[i + 1]);
    }
    End(at);
  }
  // Replaces object Index by a new one: select a stock object, delete, create, select.
  void Replace(std::uint32_t index, std::uint32_t stock, const std::function<void()>& create) {
    // GDI does not delete an object that is selected, so a stock object takes its place first. The
    // slot is then free to be filled again under the same index.
    Simple(37, {std::int32_t(0x80000000u | stock)});
    Simple(40, {std::int32_t(index)});
    create();
    Simple(37, {std::int32_t(index)});
  }
};

}  // namespace

TBytes WriteEnhancedMetafile(const TMetafile& mf) {
  TEmfWriter w;
  Integer ppi = mf.PixelsPerInch() > 0 ? mf.PixelsPerInch() : ScreenPixelsPerInch;
  // At least one pixel each way, so the frame in the header is not empty.
  Integer width = std::max<Integer>(1, mf.Width()), height = std::max<Integer>(1, mf.Height());
  // Header: the reference device is 1000 x 1000 pixels at the recording's resolution.
  size_t h = w.Begin(1);
  TRect b = mf.Bounds();
  w.I32(b.Left);
  w.I32(b.Top);
  // The header's bounds include their last pixel, hence the -1; max keeps an empty rectangle from
  // turning inside out.
  w.I32(std::max(b.Left, b.Right - 1));
  w.I32(std::max(b.Top, b.Bottom - 1));
  w.I32(0);
  w.I32(0);
  // The frame is in hundredths of a millimetre, 2540 to the inch: 96 pixels at 96 per inch are
  // written as 2540.
  w.I32(Integer(std::lround(width * 2540.0 / ppi)));
  w.I32(Integer(std::lround(height * 2540.0 / ppi)));
  w.U32(0x464D4520);
  w.U32(0x10000);
  w.U32(0);  // total bytes, patched below
  w.U32(0);  // records, patched below
  w.U16(0);  // handles, patched below
  w.U16(0);
  w.U32(0);
  w.U32(0);
  w.U32(0);
  w.I32(1000);
  w.I32(1000);
  // The device size is in whole millimetres: 1000 pixels at 96 per inch are 264.58 mm, written as
  // 265.
  w.I32(Integer(std::lround(1000 * 25.4 / ppi)));
  w.I32(Integer(std::lround(1000 * 25.4 / ppi)));
  w.End(h);

  TFont font;  // the font state, for advances of text without them
  font.SetPixelsPerInch(ppi);
  TColor penColor = clBlack;  // the pen state, for wide bands of lines
  Integer penStyle = psSolid;
  // A band of parallel lines is written line by line up to this many lines; a wider one as
  // the figure it fills, with a brush in this object slot.
  constexpr Int64 kMaxBandLines = 4096;
  // A slot apart from 1 to 3, so the current pen, brush and font stay in place while a band is
  // drawn.
  constexpr std::int32_t kBandBrush = 4;
  for (auto& rp : mf.Records()) {
    const TMetafileRecord& r = *rp;
    // Fields that a record does not have read as 0, so the cases below can write a fixed number of
    // values.
    auto I = [&](size_t i) { return i < r.I.size() ? r.I[i] : 0; };
    switch (r.Kind) {
      case TMfRec::Font:
        font.SetName(r.S);
        // The tracked font is updated before Replace because the function passed to it reads the
        // style back from there. It also has to be right for measuring the texts that follow.
        font.SetHeight(I(0));
        font.SetStyle(TFontStyles::FromBits(unsigned(I(1))));
        font.SetCharset(TFontCharset(I(2)));
        font.SetOrientation(I(4));
        w.Replace(3, 13, [&] {
          size_t at = w.Begin(82);
          w.U32(3);
          w.I32(I(0));
          w.I32(0);
          w.I32(I(4));
          w.I32(I(4));
          w.I32(font.Style().Contains(fsBold) ? 700 : 400);
          w.Out.push_back(font.Style().Contains(fsItalic));
          w.Out.push_back(font.Style().Contains(fsUnderline));
          w.Out.push_back(font.Style().Contains(fsStrikeOut));
          w.Out.push_back(Byte(I(2)));
          w.Out.push_back(0);
          w.Out.push_back(0);
          w.Out.push_back(0);
          w.Out.push_back(Byte(I(3)));
          // Writes the fixed 32 units of the name field. At most 31 come from the name, so a long
          // one is cut and the last unit is still the terminator.
          for (size_t k = 0; k < 32; ++k) w.U16(k < r.S.size() && k < 31 ? r.S[k] : 0);
          w.End(at);
        });
        break;
      case TMfRec::Pen:
        penColor = I(0);
        penStyle = I(2);
        w.Replace(1, 7, [&] {
          size_t at = w.Begin(95);
          w.U32(1);
          w.U32(0);
          w.U32(0);
          w.U32(0);
          w.U32(0);
          std::uint32_t style = std::uint32_t(I(2)) & 0xF;
          if (I(2) == psUserStyle) style = 7;
          // Cap and join are written for geometric pens alone. Round is 0 in both groups, and the
          // values are those that PenFromStyle takes apart again.
          if (I(4)) style |= 0x10000 | (I(5) == pecSquare ? 0x100 : I(5) == pecFlat ? 0x200 : 0) |
                             (I(6) == pjsBevel ? 0x1000 : I(6) == pjsMiter ? 0x2000 : 0);
          w.U32(style);
          w.U32(std::uint32_t(std::max(0, I(1))));
          w.U32(0);  // solid brush
          w.U32(ColorToRGB(I(0)));
          w.U32(0);
          // Values from index 7 on are the dash lengths.
          std::uint32_t entries = r.I.size() > 7 ? std::uint32_t(r.I.size() - 7) : 0;
          w.U32(entries);
          for (size_t k = 7; k < r.I.size(); ++k) w.U32(std::uint32_t(r.I[k]));
          w.End(at);
        });
        // The drawing mode is not part of the pen in an EMF, so it gets a record of its own after
        // the pen has been selected.
        w.Simple(20, {Rop2Of(I(3))});
        break;
      case TMfRec::Brush:
        w.Replace(2, 0, [&] {
          std::uint32_t style = 0, hatch = 0;
          if (I(1) == bsClear) style = 1;
          else if (I(1) >= bsHorizontal) {
            style = 2;
            // The hatch number is the distance from bsHorizontal, so the hatched styles must
            // follow one another in the order of the table in BrushFromStyle for a brush to come
            // back unchanged.
            hatch = std::uint32_t(I(1) - bsHorizontal);
          }
          w.Simple(39, {2, std::int32_t(style), std::int32_t(ColorToRGB(I(0))), std::int32_t(hatch)});
        });
        break;
      case TMfRec::TextAlign: w.Simple(22, {I(0)}); break;
      case TMfRec::StretchMode: w.Simple(21, {I(0)}); break;
      case TMfRec::BkMode: w.Simple(18, {I(0)}); break;
      case TMfRec::BkColor: w.Simple(25, {std::int32_t(ColorToRGB(I(0)))}); break;
      case TMfRec::TextColor: w.Simple(24, {std::int32_t(ColorToRGB(I(0)))}); break;
      case TMfRec::SaveDC: w.Simple(33, {}); break;
      case TMfRec::RestoreDC: w.Simple(34, {I(0)}); break;
      case TMfRec::Clip: {
        size_t at = w.Begin(75);
        // Having no region means no clipping and is written as a record without data. A region
        // without rectangles is something else: it is written with a count of 0 and clips
        // everything away.
        if (!r.HasRgn) {
          w.U32(0);
          w.U32(RGN_COPY);
        } else {
          w.U32(std::uint32_t(32 + 16 * r.Rgn.size()));
          w.U32(RGN_COPY);
          w.U32(32);
          w.U32(1);
          w.U32(std::uint32_t(r.Rgn.size()));
          w.U32(std::uint32_t(16 * r.Rgn.size()));
          TRect bb = r.Rgn.empty() ? TRect{} : r.Rgn[0];
          for (auto& q : r.Rgn) {
            bb.Left = std::min(bb.Left, q.Left);
            bb.Top = std::min(bb.Top, q.Top);
            bb.Right = std::max(bb.Right, q.Right);
            bb.Bottom = std::max(bb.Bottom, q.Bottom);
          }
          w.I32(bb.Left);
          w.I32(bb.Top);
          w.I32(bb.Right);
          w.I32(bb.Bottom);
          for (auto& q : r.Rgn) {
            w.I32(q.Left);
            w.I32(q.Top);
            w.I32(q.Right);
            w.I32(q.Bottom);
          }
        }
        w.End(at);
        break;
      }
      case TMfRec::ParallelLines: {
        // One move and line per line of the band; only the lines that meet the picture (its
        // bounds, or its size when nothing was recorded with bounds).
        const bool alongY = I(6) != 0;
        const Int64 lo = alongY ? std::min(I(1), I(3)) : std::min(I(0), I(2));
        const Int64 hi = alongY ? std::max(I(1), I(3)) : std::max(I(0), I(2));
        const TRect b = mf.Bounds() == TRect{} ? Rect(0, 0, width, height) : mf.Bounds();
        const Int64 edgeLo = alongY ? b.Top : b.Left, edgeHi = alongY ? b.Bottom : b.Right;
        // Keeps the offsets whose lines touch the picture, with one pixel to spare on both sides.
        // For a line at y = 10, a picture from 0 to 100 and offsets 0 to 1000000, d0 is 0 and d1
        // is 91, so 92 lines remain.
        const Int64 d0 = std::max<Int64>(I(4), edgeLo - hi - 1), d1 = std::min<Int64>(I(5), edgeHi - lo + 1);
        if (d0 > d1) break;
        auto at = [](Int64 v) { return std::int32_t(std::clamp<Int64>(v, INT32_MIN, INT32_MAX)); };
        // Both ends belong to the band, so a difference below 4096 means at most 4096 lines.
        if (d1 - d0 < kMaxBandLines) {
          for (Int64 d = d0; d <= d1; ++d) {
            const Int64 dx = alongY ? 0 : d, dy = alongY ? d : 0;
            w.Simple(27, {at(I(0) + dx), at(I(1) + dy)});
            w.Simple(54, {at(I(2) + dx), at(I(3) + dy)});
          }
          break;
        }
        // A wider band covers every pixel between its first and last line: the file gets
        // that figure, filled with the pen's colour, instead of a line per pixel.
        if (penStyle == psClear) break;
        // One past the last line, because a figure filled without an outline does not cover its
        // far edge.
        const Int64 e = d1 + 1;
        // The corners go round the band: along the first line, across to the far edge, then back
        // along it. Listing both lines in the same direction would make the figure cross itself.
        std::vector<Integer> corners =
            alongY ? std::vector<Integer>{at(I(0)), at(I(1) + d0), at(I(2)), at(I(3) + d0), at(I(2)), at(I(3) + e), at(I(0)), at(I(1) + e)}
                   : std::vector<Integer>{at(I(0) + d0), at(I(1)), at(I(0) + e), at(I(1)), at(I(2) + e), at(I(3)), at(I(2) + d0), at(I(3))};
        // Saving and restoring brings the recorded pen and brush back. The band brush is deleted
        // only after the restore, when it is no longer selected.
        w.Simple(33, {});
        w.Simple(37, {std::int32_t(0x80000008u)});  // no outline
        w.Simple(39, {kBandBrush, 0, std::int32_t(ColorToRGB(penColor)), 0});
        w.Simple(37, {kBandBrush});
        w.Points(3, corners);
        w.Simple(34, {-1});
        w.Simple(40, {kBandBrush});
        w.Handles = std::max<std::uint16_t>(w.Handles, kBandBrush + 1);
        break;
      }
      case TMfRec::MoveTo: w.Simple(27, {I(0), I(1)}); break;
      case TMfRec::LineTo: w.Simple(54, {I(0), I(1)}); break;
      case TMfRec::Polyline: w.Points(4, r.I); break;
      case TMfRec::Polygon: w.Points(3, r.I); break;
      case TMfRec::PolyBezier: w.Points(2, r.I); break;
      case TMfRec::Rectangle: w.Simple(43, {I(0), I(1), I(2), I(3)}); break;
      case TMfRec::Ellipse: w.Simple(42, {I(0), I(1), I(2), I(3)}); break;
      case TMfRec::RoundRect: w.Simple(44, {I(0), I(1), I(2), I(3), I(4), I(5)}); break;
      case TMfRec::Arc: w.Simple(45, {I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7)}); break;
      case TMfRec::Chord: w.Simple(46, {I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7)}); break;
      case TMfRec::Pie: w.Simple(47, {I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7)}); break;
      case TMfRec::FillRect:
      case TMfRec::FrameRect:
      case TMfRec::FillRgn: {
        // Brush fills as rectangles drawn without a pen (one pixel larger, as such
        // rectangles lose their right and bottom edge).
        std::vector<TRect> rects;
        if (r.Kind == TMfRec::FillRgn) rects = r.Rgn;
        else if (r.Kind == TMfRec::FillRect) rects.push_back(Rect(I(0), I(1), I(2), I(3)));
        else {
          TRect q = Rect(I(0), I(1), I(2), I(3));
          // The frame is four strips one pixel thick: top, bottom, left and right.
          rects = {Rect(q.Left, q.Top, q.Right, q.Top + 1), Rect(q.Left, q.Bottom - 1, q.Right, q.Bottom),
                   Rect(q.Left, q.Top, q.Left + 1, q.Bottom), Rect(q.Right - 1, q.Top, q.Right, q.Bottom)};
        }
        w.Simple(33, {});
        w.Simple(37, {std::int32_t(0x80000008u)});
        // The test uses the size before it is enlarged; otherwise an empty rectangle would become
        // visible. A rectangle from 2,2 to 5,5 is written as 2,2 to 6,6.
        for (auto& q : rects)
          if (q.Right > q.Left && q.Bottom > q.Top) w.Simple(43, {q.Left, q.Top, q.Right + 1, q.Bottom + 1});
        w.Simple(34, {-1});
        break;
      }
      case TMfRec::InvertRect:
      case TMfRec::PatBlt: {
        TRect q = r.Kind == TMfRec::InvertRect ? Rect(I(0), I(1), I(2), I(3)) : Bounds(I(0), I(1), I(2), I(3));
        std::uint32_t rop = r.Kind == TMfRec::InvertRect ? cmDstInvert : std::uint32_t(I(4));
        size_t at = w.Begin(76);
        w.Bounds();
        w.I32(q.Left);
        w.I32(q.Top);
        w.I32(q.Width());
        w.I32(q.Height());
        w.U32(rop);
        for (int k = 0; k < 2; ++k) w.I32(0);  // source origin
        w.I32(1); w.I32(0); w.I32(0); w.I32(1); w.I32(0); w.I32(0);  // transform
        w.U32(0);  // background colour
        w.U32(0);  // usage
        // A bitmap size of 0 marks a fill without a source, which ReadEmf plays back with PatBlt.
        for (int k = 0; k < 4; ++k) w.U32(0);  // no bitmap
        w.End(at);
        break;
      }
      case TMfRec::SetPixel: w.Simple(15, {I(0), I(1), std::int32_t(ColorToRGB(I(2)))}); break;
      case TMfRec::Text: {
        std::vector<Integer> dx = r.Dx;
        // The EMF record holds an advance for each character. If the recorded list does not fit
        // the text, the advances are measured with the tracked font.
        if (dx.size() != r.S.size()) {
          dx.assign(r.S.size(), 0);
          if (!r.S.empty()) {
            std::vector<Integer> ext(r.S.size());
            GetPartialExtents(FontDescOf(font), r.S, ext.data());
            // The extents are measured from the start of the text, so neighbours are subtracted:
            // 7, 12 and 20 give the advances 7, 5 and 8.
            for (size_t k = 0; k < ext.size(); ++k) dx[k] = ext[k] - (k ? ext[k - 1] : 0);
          }
        }
        size_t at = w.Begin(84);
        w.Bounds();
        w.U32(1);
        w.U32(0);
        w.U32(0);
        w.I32(I(0));
        w.I32(I(1));
        std::uint32_t n = std::uint32_t(r.S.size());
        w.U32(n);
        // The record's head (8 bytes), bounds, mode and scales (28) and the text description (40)
        // come before the string.
        std::uint32_t offString = 8 + 28 + 40;
        // The string is rounded up to 4 bytes: 3 characters are 6 bytes, take 8, and put the
        // advances at 84. The padding loop after the string has to arrive at the same offset.
        std::uint32_t offDx = offString + ((n * 2 + 3) & ~3u);
        w.U32(offString);
        w.U32(std::uint32_t(I(2)));
        w.I32(I(4));
        w.I32(I(5));
        w.I32(I(6));
        w.I32(I(7));
        w.U32(offDx);
        for (Char ch : r.S) w.U16(ch);
        while ((w.Out.size() - at) % 4) w.Out.push_back(0);
        for (Integer d : dx) w.I32(d);
        w.End(at);
        break;
      }
      case TMfRec::StretchBlt: {
        if (!r.Bmp) break;
        TMemoryStream ms;
        // The bitmap is saved as a BMP file and taken apart again. That file's information block
        // and pixels are what the record needs, without the 14-byte file header.
        r.Bmp->SaveToStream(&ms);
        std::string bmp = ms.Bytes();
        // A file header of 14 bytes and an information header of 40 are the least to expect; a
        // smaller result is left out of the metafile.
        if (bmp.size() < 54) break;
        std::uint32_t pixelsAt = std::uint32_t(Byte(bmp[10])) | (std::uint32_t(Byte(bmp[11])) << 8) |
                                 (std::uint32_t(Byte(bmp[12])) << 16) | (std::uint32_t(Byte(bmp[13])) << 24);
        // The pixel offset separates the information from the pixels, so it must lie between the
        // file header and the end of the data for both sizes to make sense.
        if (pixelsAt < 14 || pixelsAt > bmp.size()) break;
        std::uint32_t cbBmi = pixelsAt - 14, cbBits = std::uint32_t(bmp.size() - pixelsAt);
        size_t at = w.Begin(81);
        w.Bounds();
        w.I32(I(0));
        w.I32(I(1));
        w.I32(0);
        w.I32(0);
        w.I32(r.Bmp->Width());
        w.I32(r.Bmp->Height());
        // The head is 8 bytes and the 18 fields take 72. The information and the pixels are copied
        // below in one piece, so the pixels start at offBmi + cbBmi.
        std::uint32_t offBmi = 8 + 72;
        w.U32(offBmi);
        w.U32(cbBmi);
        w.U32(offBmi + cbBmi);
        w.U32(cbBits);
        w.U32(0);  // usage: RGB colours
        w.U32(std::uint32_t(I(4)));
        w.I32(I(2) - I(0));
        w.I32(I(3) - I(1));
        w.Out.insert(w.Out.end(), bmp.begin() + 14, bmp.end());
        w.End(at);
        break;
      }
      default:
        break;  // focus frames, frames of regions and flood fills have no EMF form here
    }
  }
  size_t e = w.Begin(14);
  w.U32(0);
  // The closing record has no palette and is 20 bytes long; it repeats that length as its last
  // field, so that it can be found from the end of the file.
  w.U32(16);
  w.U32(20);
  w.End(e);
  // Taken after the closing record, because the totals in the header count it as well. The header
  // was written first with zeros at 48 (bytes), 52 (records) and 56 (handles), which are filled in
  // here.
  std::uint32_t total = std::uint32_t(w.Out.size());
  for (int i = 0; i < 4; ++i) {
    w.Out[48 + size_t(i)] = Byte(total >> (8 * i));
    w.Out[52 + size_t(i)] = Byte(w.Records >> (8 * i));
  }
  w.Out[56] = Byte(w.Handles);
  w.Out[57] = Byte(w.Handles >> 8);
  return w.Out;
}
