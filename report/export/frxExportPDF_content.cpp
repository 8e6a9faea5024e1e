// The PDF export: what one report object writes into a page's content stream (lines, shapes,
// check boxes, pictures, frames, the box of a text object) and its link annotation, and the
// page background rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxmd5.h"
#include "report/model/frxChBox.h"
#include "report/model/frxGraphicUtils.h"
#include "report/model/frxUtils.h"

namespace {

constexpr const char16_t* kPDFPageBackground = u"_pagebackground";
// The pictures kept encoded: at most this many, this many bytes of pixels and JPEG in all,
// and only pictures of up to this many bytes of pixels.
constexpr size_t kEncodedMaxCount = 64;
constexpr size_t kEncodedMaxBytes = size_t(16) << 20;
constexpr size_t kEncodedMaxPicture = size_t(1) << 20;
constexpr double kEllipseK = 0.5522847498;

std::string F(Extended V) { return frxPDFFloat(V); }

bool IsFiniteCoord(Extended V) { return std::isfinite(static_cast<double>(V)); }

// The URL as URI bytes: characters 32 to 126 as they are, any other as its UTF-8 bytes
// percent-encoded.
AnsiString URIBytes(const String& URL) {
  const String clean = frxPDFCleanText(URL);
  AnsiString r;
  static const char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = StringToUtf8(clean);
  for (unsigned char c : utf8) {
    if (c >= 32 && c <= 126) {
      r += char(c);
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

// A component of the page background's colour.
std::string BackgroundComponent(Integer C) {
  if (C < 1) return "0";
  if (C > 254) return "1";
  // Whole hundredths, written as every other number of the file.
  return frxPDFFloat(Extended(C * 100 / 256) / 100);
}

// Restores the frame width of a view drawn into a picture without its frame.
struct TFrameWidthKeeper {
  TfrxFrame* Frame;
  Extended Saved;
  bool Changed;
  explicit TFrameWidthKeeper(TfrxFrame* F) : Frame(F), Saved(F->Width()), Changed(F->Width() > 0) {
    if (Changed) Frame->SetWidth(0);
  }
  ~TFrameWidthKeeper() {
    if (Changed) Frame->SetWidth(Saved);
  }
};

// A quick key of a picture's pixels for finding it among the kept ones: small pictures are
// hashed whole, larger ones by their size and 64 words spread over them (pictures with equal
// keys are then told apart by comparing every byte).
size_t PixelsKey(std::string_view P) {
  const size_t n = P.size();
  if (n <= 1024) return std::hash<std::string_view>()(P);
  std::uint64_t h = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
  for (size_t k = 0; k < 64; ++k) {
    std::uint64_t w;
    std::memcpy(&w, P.data() + (n - 8) * k / 63, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  return size_t(h);
}

// Appends the bytes of a value to a key (a long double's value bytes only, not its padding).
template <class T>
void AppendKeyBytes(std::string& Key, const T& V) {
  static_assert(std::is_trivially_copyable_v<T>);
  size_t n = sizeof(T);
  if constexpr (std::is_same_v<T, long double>)
    if (std::numeric_limits<long double>::digits == 64) n = 10;
  Key.append(reinterpret_cast<const char*>(&V), n);
}

// Everything a picture view's drawing on a fresh white bitmap depends on, with the pixels of
// its picture, as one run of bytes; empty when the view is not a plain picture view or its
// picture is not a bitmap in a format compared here (such pictures are drawn each time).
// Two views with equal keys draw the same pixels. The key is made in Key, which keeps its
// room from picture to picture.
void DrawnPictureKey(std::string& Key, TfrxView* Obj, Extended W, Extended H, Extended Dx, Extended Dy, Integer S,
                     Integer M) {
  Key.clear();
  if (Obj->ClassType() != TfrxPictureView::StaticClass()) return;
  auto* pv = static_cast<TfrxPictureView*>(Obj);
  TGraphic* g = pv->Picture()->Graphic();
  TBitmap* bmp = nullptr;
  bool alpha = false;
  TColor pngTransparent = clNone;
  if (!g || g->Empty()) return;
  if (g->ClassType() == TBitmap::StaticClass()) {
    bmp = static_cast<TBitmap*>(g);
  } else if (g->ClassType() == TPngImage::StaticClass() || g->ClassType() == TPNGObject::StaticClass()) {
    auto* png = static_cast<TPngImage*>(g);
    bmp = png->Bitmap();
    alpha = png->HasAlpha();
    pngTransparent = png->TransparentColor();
  }
  if (!bmp || bmp->Empty() || (bmp->PixelFormat() != pf24bit && bmp->PixelFormat() != pf32bit &&
                               bmp->PixelFormat() != pfDevice))
    return;
  // Whole rows as stored, whatever the bytes per pixel (padding at most costs a miss).
  const size_t rowBytes = size_t(bmp->BytesPerScanLine());
  if (rowBytes * size_t(bmp->Height()) > kEncodedMaxPicture) return;
  std::string& key = Key;
  key.reserve(256 + rowBytes * size_t(bmp->Height()));
  for (Extended v : {W, H, Dx, Dy, Obj->AbsLeft(), Obj->AbsTop(), Obj->Width(), Obj->Height()}) AppendKeyBytes(key, v);
  for (Integer v : {S, M, Integer(Obj->BrushStyle()), Obj->Color(), pv->TransparentColor(), g->ClassType() == TBitmap::StaticClass() ? 0 : 1,
                    Integer(bmp->PixelFormat()), Integer(bmp->TransparentMode()), bmp->TransparentColor(), pngTransparent,
                    bmp->Width(), bmp->Height()})
    AppendKeyBytes(key, v);
  for (bool v : {pv->Stretched(), pv->KeepAspectRatio(), pv->Center(), pv->HightQuality(), pv->Transparent(),
                 pv->IsPrinting(), pv->IsDesigning(), g->Transparent(), bmp->Transparent(), alpha})
    AppendKeyBytes(key, v);
  const TfrxFrame* fr = Obj->Frame();
  AppendKeyBytes(key, fr->Typ().Bits());
  for (Integer v : {fr->Color(), Integer(fr->Style()), Integer(fr->DropShadow()), fr->ShadowColor()}) AppendKeyBytes(key, v);
  for (Extended v : {fr->Width(), fr->ShadowWidth()}) AppendKeyBytes(key, v);
  for (const TfrxFrameLine* l : {fr->LeftLine(), fr->TopLine(), fr->RightLine(), fr->BottomLine()}) {
    for (Integer v : {l->Color(), Integer(l->Style())}) AppendKeyBytes(key, v);
    AppendKeyBytes(key, l->Width());
  }
  for (Integer row = 0; row < bmp->Height(); ++row)
    key.append(reinterpret_cast<const char*>(bmp->ScanLine(row)), rowBytes);
}

// Reads a view's frame as far as it was made.
struct TViewFrameAccess : TfrxView {
  static const TfrxFrame* IfMade(const TfrxView* V) { return (V->*&TViewFrameAccess::FFrame).IfMade(); }
};

}  // namespace

size_t TfrxPDFExport::TDrawnKeyHash::operator()(const std::string& Key) const {
  // The view's parameters in front whole, the pixels after them sampled: equal keys are
  // then told apart by comparing every byte.
  constexpr size_t kHead = 256;
  const std::string_view k(Key);
  const size_t head = std::hash<std::string_view>()(k.substr(0, kHead));
  return k.size() <= kHead ? head : head ^ (PixelsKey(k.substr(kHead)) * 0x9E3779B97F4A7C15ull);
}

const TfrxFrame* TfrxPDFExport::FrameOf(const TfrxView* Obj) {
  if (const TfrxFrame* f = TViewFrameAccess::IfMade(Obj)) return f;
  static const TfrxFrame* const defaults = new TfrxFrame;
  return defaults;
}

void TfrxPDFExport::Out(std::string_view S) {
  auto ends = [&](std::string_view Suffix) {
    return S.size() > Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
  };
  std::string* slot = nullptr;
  // Most lines end in an operator that none of the tests below takes: one look at the last
  // character passes them.
  const char last = S.empty() ? '\0' : S.back();
  if (last != 'G' && last != 'g' && last != 'w' && last != 'd' && last != 'q' && last != 'Q') {
    // nothing in force changes
  } else if (ends(" RG")) slot = &FGState.Stroke;
  else if (ends(" rg")) slot = &FGState.Fill;
  else if (ends(" w")) slot = &FGState.Width;
  else if (ends(" d")) slot = &FGState.Dash;
  else if (S == "q") FGStack.push_back(FGState);
  else if (S == "Q") {
    if (FGStack.empty()) {
      FGState = TGState();
    } else {
      FGState = std::move(FGStack.back());
      FGStack.pop_back();
    }
  }
  if (slot) {
    // Only the operands and this one operator: a line with another operator in it changes
    // more than this slot, and then nothing in force is known any more.
    bool plain = true;
    for (size_t i = 0; i + 2 < S.size() && plain; ++i) {
      const char c = S[i];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) plain = false;
    }
    if (!plain) {
      FGState = TGState();
    } else if (*slot == S) {
      return;
    } else {
      slot->assign(S);
    }
  }
  FContent.append(S.data(), S.size());
  FContent.append("\r\n", 2);
}

std::string TfrxPDFExport::X(Extended x) const { return F(x * 0.75L + FMarginLeft); }
std::string TfrxPDFExport::Y(Extended y) const { return F((FHeight - FMarginTop) - y * 0.75L); }

void TfrxPDFExport::AppendXY(std::string& S, Extended x, Extended y) const {
  frxAppendPDFFloat(S, x * 0.75L + FMarginLeft);
  S.push_back(' ');
  frxAppendPDFFloat(S, (FHeight - FMarginTop) - y * 0.75L);
}

std::string TfrxPDFExport::GetPDFColor(TColor Color) { return ColorText(Color); }

const std::string& TfrxPDFExport::ColorText(TColor Color) {
  static const std::string black = "0 0 0", white = "1 1 1";
  if (Color == 0) return black;
  if (Color == clNone) Color = clBlack;
  const TColorRef rgb = ColorToRGB(Color);
  if (GetRValue(rgb) == 255 && GetGValue(rgb) == 255 && GetBValue(rgb) == 255) return white;
  if (Color == FLastColor && !FLastColorResult.empty()) return FLastColorResult;
  FLastColor = Color;
  FLastColorResult = F(GetRValue(rgb) / 255.0L) + " " + F(GetGValue(rgb) / 255.0L) + " " + F(GetBValue(rgb) / 255.0L);
  return FLastColorResult;
}

const std::string& TfrxPDFExport::DashPattern(TfrxFrameStyle Style, Extended W) const {
  const size_t slot = size_t(Style) < FDashLines.size() ? size_t(Style) : 0;
  TDashLine& last = FDashLines[slot];
  if (last.Valid && last.Style == Style && last.Width == W) return last.Line;
  auto n = [&](Extended k) { return F(k * W) + " "; };
  switch (Style) {
    case fsDash: last.Line = "[" + n(6) + "] 0 d"; break;
    case fsDot: last.Line = "[" + n(2) + n(6) + "] 0 d"; break;
    case fsDashDot: last.Line = "[" + n(6) + n(6) + n(2) + n(6) + "] 0 d"; break;
    case fsDashDotDot: last.Line = "[" + n(6) + n(6) + n(2) + n(6) + n(2) + n(6) + "] 0 d"; break;
    default: last.Line = "[] 0 d"; break;
  }
  last.Valid = true;
  last.Style = Style;
  last.Width = W;
  return last.Line;
}

void TfrxPDFExport::WritePageBackground(TfrxReportPage* Page) {
  constexpr double k = 2.8346456692913384;
  const double x1 = double(Page->LeftMargin()) * k, y1 = double(Page->BottomMargin()) * k;
  const double x2 = double(FWidth) - double(Page->RightMargin()) * k;
  const double y2 = double(FHeight) - double(Page->TopMargin()) * k;
  const TColorRef rgb = ColorToRGB(Page->Color());
  const std::string c = BackgroundComponent(GetRValue(rgb)) + " " + BackgroundComponent(GetGValue(rgb)) + " " +
                        BackgroundComponent(GetBValue(rgb));
  Out(F(0) + " w");
  Out(c + " RG");
  Out(c + " rg");
  Out(F(x1) + " " + F(y1) + " m");
  Out(F(x2) + " " + F(y1) + " l");
  Out(F(x2) + " " + F(y2) + " l");
  Out(F(x1) + " " + F(y2) + " l");
  Out("B");
}

void TfrxPDFExport::AddLink(TfrxView* Obj) {
  const String& url = Obj->URL();
  if (url.empty()) return;
  auto a = std::make_unique<TfrxPDFAnnot>();
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop();
  a->Rect = X(l) + " " + Y(t + Obj->Height()) + " " + X(l + Obj->Width()) + " " + Y(t);
  auto exported = [&](Integer Page) {
    if (Page < 0 || (FTotalPages > 0 && Page >= FTotalPages)) return false;
    return FSelected.empty() || (size_t(Page) < FSelected.size() && FSelected[size_t(Page)]);
  };
  if (url[0] == u'#') {
    auto* pages = Report() ? ObjectAs<TfrxPreviewPages>(Report()->PreviewPages()) : nullptr;
    TfrxXMLItem* anchor = pages ? pages->FindAnchor(url.substr(1)) : nullptr;
    if (!anchor) return;
    Integer page = 0, top = 0;
    if (!TryStrToInt(anchor->GetProp(u"page"), page) || !TryStrToInt(anchor->GetProp(u"top"), top)) return;
    if (!exported(page)) return;
    a->DestPage = page;
    a->DestTop = top;
  } else if (url[0] == u'@') {
    Integer n = 0;
    if (!TryStrToInt(Trim(url.substr(1)), n) || !exported(n - 1)) return;
    a->DestPage = n - 1;
    a->DestTop = 0;
  } else {
    a->Hyperlink = URIBytes(url);
  }
  a->Number = ReserveObject();
  FPageAnnots += std::to_string(a->Number) + " 0 R\r\n";
  FAnnots.push_back(std::move(a));
}

void TfrxPDFExport::WriteFrame(TfrxView* Obj) {
  const TfrxFrame* fr = FrameOf(Obj);
  if (fr->Typ().Empty() || fr->Color() == clNone) return;
  std::string& s = FLine;
  s = ColorText(fr->Color());
  s.append(" RG", 3);
  Out(s);
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop(), r = l + Obj->Width(), b = t + Obj->Height();
  auto side = [&](TfrxFrameType Side, TfrxFrameLine* Line, Extended x1, Extended y1, Extended x2, Extended y2) {
    if (!fr->Typ().Contains(Side)) return;
    s = ColorText(Line->Color());
    s.append(" RG", 3);
    Out(s);
    Out(DashPattern(Line->Style(), Line->Width()));
    WriteSegment(Line->Width(), x1, y1, x2, y2);
  };
  side(ftTop, fr->TopLine(), l, t, r, t);
  side(ftRight, fr->RightLine(), r, t, r, b);
  side(ftBottom, fr->BottomLine(), l, b, r, b);
  side(ftLeft, fr->LeftLine(), l, t, l, b);
}

void TfrxPDFExport::WriteSegment(Extended Width, Extended x1, Extended y1, Extended x2, Extended y2) {
  std::string& s = FLine;
  s.clear();
  frxAppendPDFFloat(s, Width * 0.75L);
  s.append(" w", 2);
  Out(s);
  // The path and the stroke change nothing that stays in force: they go straight into the
  // content, as Out would write them.
  AppendXY(FContent, x1, y1);
  FContent.append(" m\r\n", 4);
  AppendXY(FContent, x2, y2);
  FContent.append(" l\r\nS\r\n", 7);
}

void TfrxPDFExport::WriteArrow(TfrxCustomLineView* Obj, double tx, double ty, double ox, double oy) {
  const double a = Obj->ArrowLength() * 0.75, b = Obj->ArrowWidth() * 0.75;
  const double dx = ox - tx, dy = oy - ty, len = std::hypot(dx, dy);
  if (!(len > 0)) return;
  const double ux = dx / len, uy = dy / len;
  const double cx = tx + a * ux, cy = ty + a * uy;
  const double nx = -uy * b, ny = ux * b;
  const TfrxFrame* fr = FrameOf(Obj);
  Out(DashPattern(fr->Style(), fr->Width()));
  Out(F(cx + nx) + " " + F(cy + ny) + " m");
  Out(F(tx) + " " + F(ty) + " l");
  Out(F(cx - nx) + " " + F(cy - ny) + " l");
  if (Obj->ArrowSolid()) {
    Out("1 j");
    Out(GetPDFColor(fr->Color()) + " rg");
    Out("b");
  } else {
    Out("S");
  }
}

void TfrxPDFExport::WriteLine(TfrxCustomLineView* Obj) {
  const TfrxFrame* fr = FrameOf(Obj);
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop(), r = l + Obj->Width(), b = t + Obj->Height();
  std::string& s = FLine;
  Out(DashPattern(fr->Style(), fr->Width()));
  s = ColorText(fr->Color());
  s.append(" RG", 3);
  Out(s);
  WriteSegment(fr->Width(), l, t, r, b);
  auto px = [&](Extended x) { return double(x * 0.75L + FMarginLeft); };
  auto py = [&](Extended y) { return double((FHeight - FMarginTop) - y * 0.75L); };
  if (Obj->ArrowStart()) WriteArrow(Obj, px(l), py(t), px(r), py(b));
  if (Obj->ArrowEnd()) WriteArrow(Obj, px(r), py(b), px(l), py(t));
}

void TfrxPDFExport::WriteShape(TfrxShapeView* Obj) {
  const TfrxFrame* fr = FrameOf(Obj);
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop(), w = Obj->Width(), h = Obj->Height();
  const Extended r = l + w, b = t + h;
  const std::string paint = Obj->Color() == clNone ? "S" : "B";
  auto pt = [&](Extended x, Extended y) { return X(x) + " " + Y(y); };
  std::string& s = FLine;
  Out(DashPattern(fr->Style(), fr->Width()));
  s = ColorText(fr->Color());
  s.append(" RG", 3);
  Out(s);
  s.clear();
  frxAppendPDFFloat(s, fr->Width() * 0.75L);
  s.append(" w", 2);
  Out(s);
  switch (Obj->Shape()) {
    case skRectangle:
      s = ColorText(Obj->Color());
      s.append(" rg", 3);
      Out(s);
      s.clear();
      AppendXY(s, l, b);
      s += ' ';
      Out(s);
      s.clear();
      frxAppendPDFFloat(s, w * 0.75L);
      s += ' ';
      frxAppendPDFFloat(s, h * 0.75L);
      s.append(" re", 3);
      Out(s);
      Out(paint);
      break;
    case skRoundRectangle: {
      const Extended rr = Obj->Curve() == 0 ? 7.48L : Obj->Curve() * 3.74L, c = rr * 0.5L;
      Out(GetPDFColor(Obj->Color()) + " rg");
      Out(pt(l + rr, b) + " m");
      Out(pt(r - rr, b) + " l");
      Out(pt(r - c, b) + " " + pt(r, b - c) + " " + pt(r, b - rr) + " c");
      Out(pt(r, t + rr) + " l");
      Out(pt(r, t + c) + " " + pt(r - c, t) + " " + pt(r - rr, t) + " c");
      Out(pt(l + rr, t) + " l");
      Out(pt(l + c, t) + " " + pt(l, t + c) + " " + pt(l, t + rr) + " c");
      Out(pt(l, b - rr) + " l");
      Out(pt(l, b - c) + " " + pt(l + c, b) + " " + pt(l + rr, b) + " c");
      Out(paint);
      break;
    }
    case skEllipse: {
      const Extended rx = w / 2, ry = h / 2, K = kEllipseK;
      Out(GetPDFColor(Obj->Color()) + " rg");
      Out(pt(l + 2 * rx, t + ry) + " m");
      Out(pt(l + 2 * rx, t + ry * (1 + K)) + " " + pt(l + rx * (1 + K), t + 2 * ry) + " " + pt(l + rx, t + 2 * ry) + " c");
      Out(pt(l + rx * (1 - K), t + 2 * ry) + " " + pt(l, t + ry * (1 + K)) + " " + pt(l, t + ry) + " c");
      Out(pt(l, t + ry * (1 - K)) + " " + pt(l + rx * (1 - K), t) + " " + pt(l + rx, t) + " c");
      Out(pt(l + rx * (1 + K), t) + " " + pt(l + 2 * rx, t + ry * (1 - K)) + " " + pt(l + 2 * rx, t + ry) + " c");
      Out(paint);
      break;
    }
    case skTriangle:
      Out(GetPDFColor(Obj->Color()) + " rg");
      Out(pt(l + w / 2, t) + " m " + pt(r, b) + " l " + pt(l, b) + " l " + pt(l + w / 2, t) + " l");
      Out(paint);
      break;
    case skDiamond:
      Out(GetPDFColor(Obj->Color()) + " rg");
      Out(pt(l + w / 2, t) + " m " + pt(r, t + h / 2) + " l " + pt(l + w / 2, b) + " l " + pt(l, t + h / 2) + " l " +
          pt(l + w / 2, t) + " l");
      Out(paint);
      break;
    case skDiagonal1:
      Out(pt(l, b) + " m");
      Out(pt(r, t) + " l");
      Out("S");
      break;
    case skDiagonal2:
      Out(pt(l, t) + " m");
      Out(pt(r, b) + " l");
      Out("S");
      break;
  }
}

void TfrxPDFExport::WriteCheckBox(TfrxCheckBoxView* Obj) {
  if (!Obj->Checked()) return;
  const TfrxFrame* fr = FrameOf(Obj);
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop(), w = Obj->Width(), h = Obj->Height();
  const Extended r = l + w, b = t + h;
  auto pt = [&](Extended x, Extended y) { return X(x) + " " + Y(y); };
  Out("[] 0 d");
  Out(GetPDFColor(fr->Color()) + " RG");
  Out(F(fr->Width() * 0.75L * 2) + " w");
  Out(GetPDFColor(Obj->Color()) + " rg");
  Out(pt(l + w / 8, t + h / 2) + " m " + pt(l + w / 3, b - h / 4) + " l " + pt(r - w / 4, t + h / 7) + " l");
  const TfrxFrameTypes all{ftLeft, ftRight, ftTop, ftBottom};
  if (fr->Typ() == all)
    Out(pt(l, t) + " m " + pt(r, t) + " l " + pt(r, b - 3) + " l " + pt(l, b - 3) + " l " + pt(l, t) + " l");
  Out(Obj->Color() == clNone ? "S" : "B");
}

void TfrxPDFExport::WritePicture(TfrxView* Obj) {
  if (Obj->Name() == kPDFPageBackground && !FBackground) return;
  if (!(Obj->Width() > 0) || !(Obj->Height() > 0)) return;
  {
    TFrameWidthKeeper keeper(Obj->Frame());
    const TfrxRect rb = Obj->GetRealBounds();
    const Extended w = rb.Right - rb.Left, h = rb.Bottom - rb.Top;
    if (!IsFiniteCoord(w) || !IsFiniteCoord(h) || !(w > 0) || !(h > 0)) return;
    Extended dx = 0, dy = 0;
    if (!(std::fabs(double(w - Obj->Width())) < 1e-9 || std::fabs(double(rb.Left - Obj->AbsLeft())) < 1e-9))
      dx = std::fabs(double(rb.Right - (Obj->AbsLeft() + Obj->Width()))) > 1e-9 ? (w - Obj->Width()) / 2 : w - Obj->Width();
    if (!(std::fabs(double(h - Obj->Height())) < 1e-9 || std::fabs(double(rb.Top - Obj->AbsTop())) < 1e-9))
      dy = std::fabs(double(rb.Bottom - (Obj->AbsTop() + Obj->Height()))) > 1e-9 ? (h - Obj->Height()) / 2
                                                                                 : h - Obj->Height();
    const bool barcode = Obj->ClassName() == BarCodeClassName;
    const bool solid = Obj->BrushStyle() == bsSolid || Obj->BrushStyle() == bsClear;
    Integer s = ((FPrintOptimized || ObjectAs<TfrxCustomMemoView>(Obj)) && solid) ? 3 : 1;
    Integer m = 0;
    if (barcode && !FPrintOptimized) {
      s = 2;
      m = 2;
    }

    // A picture view drawn before with the same picture and parameters gives the same
    // pixels, so its picture object is used again without drawing it.
    std::string& drawnKey = FPictureKey;
    DrawnPictureKey(drawnKey, Obj, w, h, dx, dy, s, m);
    if (!drawnKey.empty()) {
      if (auto it = FDrawn.find(drawnKey); it != FDrawn.end())
        if (auto x = FXObjectByHash.find(it->second); x != FXObjectByHash.end()) {
          PlacePicture(Obj, x->second, w, h, dx, dy);
          WriteFrame(Obj);
          return;
        }
    }

    // The bitmap at scale s; one that would pass the platform's size limit is made at scale
    // 1, and one still too large is left out with a message in the report's errors.
    std::unique_ptr<TBitmap> bmp;
    auto make = [&](Integer Scale) {
      const long double bw = Scale + std::nearbyint(double(Scale * w)), bh = Scale + std::nearbyint(double(Scale * h));
      if (bw > 1e6L || bh > 1e6L) throw EOutOfResources(u"Bitmap is too large");
      // Drawn in the device's 32-bit format, which the canvas paints on directly (a 24-bit
      // bitmap is converted to it for painting and back); the JPEG encoder takes the same
      // colours to 24 bits.
      bmp = std::make_unique<TBitmap>(Integer(bw), Integer(bh), pfDevice);
    };
    try {
      make(s);
    } catch (const Exception&) {
      try {
        s = 1;
        m = barcode && !FPrintOptimized ? 2 : 0;
        make(1);
      } catch (const Exception& e) {
        if (Report())
          Report()->Errors()->Add(u"The picture of \"" + Obj->Name() + u"\" is too large for the PDF file: " +
                                  e.Message());
        bmp.reset();
      }
    }
    if (!bmp) {
      // The frame is still drawn.
    } else {
      TCanvas* c = bmp->Canvas();
      c->Brush()->SetColor(clWhite);
      c->Brush()->SetStyle(bsSolid);
      c->FillRect(Rect(0, 0, bmp->Width(), bmp->Height()));
      try {
        Obj->Draw(c, s, s, m - frxRound((Obj->AbsLeft() - dx) * s), -frxRound((Obj->AbsTop() - dy) * s));
      } catch (...) {
        // A view that fails to draw leaves its picture as far as it came.
        drawnKey.clear();
      }
      const Integer quality = barcode ? 95 : 90;
      // The pixels as one run of bytes: the bitmap's own rows when they follow each other
      // without padding (32-bit rows always do), else a copy.
      const size_t rowBytes = size_t(bmp->Width()) * 4;
      std::string copied;
      std::string_view pixels;
      {
        const bool packed = size_t(bmp->BytesPerScanLine()) == rowBytes;
        const char* first = reinterpret_cast<const char*>(bmp->ScanLine(0));
        if (packed) {
          pixels = std::string_view(first, rowBytes * size_t(bmp->Height()));
        } else {
          copied.reserve(rowBytes * size_t(bmp->Height()));
          for (Integer row = 0; row < bmp->Height(); ++row)
            copied.append(reinterpret_cast<const char*>(bmp->ScanLine(row)), rowBytes);
          pixels = copied;
        }
      }
      const size_t key = PixelsKey(pixels);
      const TEncoded* enc = nullptr;
      for (size_t k = 0; k < FEncoded.size(); ++k) {
        const TEncoded& e = FEncoded[k];
        if (e.Key == key && e.Quality == quality && e.Width == bmp->Width() && e.Height == bmp->Height() &&
            e.Pixels == pixels) {
          // The most recently used first: a picture on every page stays found at once.
          std::rotate(FEncoded.begin(), FEncoded.begin() + std::ptrdiff_t(k), FEncoded.begin() + std::ptrdiff_t(k) + 1);
          enc = &FEncoded[0];
          break;
        }
      }
      std::string bytes;
      Integer jpegW = 0, jpegH = 0;
      std::array<Byte, 16> hash{};
      if (enc) {
        bytes = enc->Jpeg;
        jpegW = enc->JpegWidth;
        jpegH = enc->JpegHeight;
        hash = enc->Hash;
      } else {
        TJPEGImage jpg;
        jpg.SetCompressionQuality(quality);
        jpg.Assign(bmp.get());
        TMemoryStream ms;
        jpg.SaveToStream(&ms);
        bytes.assign(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
        jpegW = jpg.Width();
        jpegH = jpg.Height();
        ComputeMD5Digest(reinterpret_cast<const Byte*>(bytes.data()), bytes.size(), hash.data());
        // Small pictures are kept, the most recently used ones, within a fixed number and
        // size whatever the number of pages.
        const size_t cost = pixels.size() + bytes.size();
        if (pixels.size() <= kEncodedMaxPicture) {
          while (!FEncoded.empty() &&
                 (FEncoded.size() >= kEncodedMaxCount || FEncodedBytes + cost > kEncodedMaxBytes)) {
            FEncodedBytes -= FEncoded.back().Pixels.size() + FEncoded.back().Jpeg.size();
            FEncoded.pop_back();
          }
          FEncodedBytes += cost;
          FEncoded.insert(FEncoded.begin(),
                          {key, bmp->Width(), bmp->Height(), quality, std::string(pixels), bytes, jpegW, jpegH, hash});
        }
      }
      bmp.reset();
      Integer index = -1;
      if (auto it = FXObjectByHash.find(hash); it != FXObjectByHash.end()) index = it->second;
      if (index < 0) {
        const Integer n = NewObject();
        FXObjects.push_back({n, hash});
        index = Integer(FXObjects.size()) - 1;
        FXObjectByHash.emplace(hash, index);
        WriteLn(std::to_string(n) + " 0 obj");
        WriteLn("<<");
        WriteLn("/Type /XObject");
        WriteLn("/Subtype /Image");
        WriteLn("/ColorSpace /DeviceRGB");
        WriteLn("/BitsPerComponent 8");
        WriteLn("/Filter /DCTDecode");
        WriteLn("/Width " + std::to_string(jpegW));
        WriteLn("/Height " + std::to_string(jpegH));
        WriteLn("/Length " + std::to_string(bytes.size()));
        WriteStreamObject(n, ">>", bytes);
        WriteLn("");
        WriteLn("endstream");
        WriteLn("endobj");
      }
      if (!drawnKey.empty()) {
        // Kept within the same bounds as the encoded pictures: all are let go when full.
        if (FDrawn.size() >= kEncodedMaxCount || FDrawnBytes + drawnKey.size() > kEncodedMaxBytes) {
          FDrawn.clear();
          FDrawnBytes = 0;
        }
        FDrawnBytes += drawnKey.size();
        FDrawn.emplace(drawnKey, hash);
      }
      PlacePicture(Obj, index, w, h, dx, dy);
    }
  }
  WriteFrame(Obj);
}

void TfrxPDFExport::PlacePicture(TfrxView* Obj, Integer Index, Extended W, Extended H, Extended Dx, Extended Dy) {
  FUsedXObjects.push_back(Index);
  Out("q");
  Out(F(W * 0.75L) + " 0 0 " + F(H * 0.75L) + " " + X(Obj->AbsLeft() - Dx) + " " + Y(Obj->AbsTop() - Dy + H) + " cm");
  Out("/Im" + std::to_string(Index) + " Do");
  Out("Q");
}

void TfrxPDFExport::WriteTextView(TfrxCustomMemoView* Obj) {
  const TfrxFrame* fr = FrameOf(Obj);
  const Extended fw = fr->Width();
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop();
  // 1. The clip. A text object without text, turning or underlines draws only inside its
  // frame (background, frame lines, shadow), so it needs neither the clip nor the saved
  // state around it: a page of empty framed boxes is a third shorter without them.
  bool hasText = false;
  if (TfrxWideStrings* memo = Obj->Memo())
    for (Integer i = 0; i < memo->Count() && !hasText; ++i) hasText = !memo->Strings(i).empty();
  const bool clip = hasText || Obj->Rotation() != 0 || Obj->Underlines();
  std::string& s = FLine;
  if (clip) {
    Out("q");
    s.clear();
    AppendXY(s, l - fw, t + Obj->Height() + fw);
    s += ' ';
    frxAppendPDFFloat(s, (2 * fw + Obj->Width()) * 0.75L);
    s += ' ';
    frxAppendPDFFloat(s, (2 * fw + Obj->Height()) * 0.75L);
    s.append(" re", 3);
    Out(s);
    Out("W");
    Out("n");
  }
  // 2. The drop shadow.
  const Extended sw = fr->ShadowWidth();
  const Extended w1 = Obj->Width() - sw, h1 = Obj->Height() - sw;
  Extended boxW = Obj->Width(), boxH = Obj->Height();
  if (fr->DropShadow()) {
    boxW = w1;
    boxH = h1;
    const std::string sc = GetPDFColor(fr->ShadowColor());
    Out(sc + " rg");
    Out(sc + " RG");
    Out(X(l + w1) + " " + Y(t + h1 + sw) + " " + F(sw * 0.75L) + " " + F(h1 * 0.75L) + " re");
    Out("B");
    Out(X(l + sw) + " " + Y(t + h1 + sw) + " " + F(w1 * 0.75L) + " " + F(sw * 0.75L) + " re");
    Out("B");
  }
  // 3. The text engine and then our own lock, released in the same order. A text object
  // without lines and without underlines has nothing to lay out (most empty framed boxes).
  TfrxDrawText* dt = frxSharedDrawText();
  const TfrxWideStrings* lines = Obj->Memo();
  const bool layout = (lines && lines->Count() > 0) || Obj->Underlines();
  struct TUnlock {
    TfrxDrawText* D;
    bool Locked = false;
    bool Pdf = false;
    bool Keep = true;
    ~TUnlock() {
      if (!Locked) return;
      if (Pdf) D->HTMLTags()->SetKeepExtents(Keep);
      D->Unlock();
      if (Pdf) frxPDFExportLock().unlock();
    }
  } unlock{dt};
  if (layout) {
    dt->Lock();
    unlock.Locked = true;
    frxPDFExportLock().lock();
    unlock.Pdf = true;
    // The texts of a document are laid out once each: measuring them is cheaper than keeping
    // them in the engine's process-wide store of measured lines, which they would only churn
    // (and which would carry measurements from one export into the next).
    unlock.Keep = dt->HTMLTags()->KeepExtents();
    dt->HTMLTags()->SetKeepExtents(false);
  }
  // 4. The highlight.
  if (Obj->Highlight()->Active()) {
    Obj->Font()->Assign(Obj->Highlight()->Font());
    Obj->SetColor(Obj->Highlight()->Color());
  }
  // 5. The layout.
  Extended lh = 0;
  if (layout) {
    const TfrxFrameTypes typ = fr->Typ();
    Integer left = frxRound(l), top = frxRound(t), right = frxRound(l + Obj->Width()),
            bottom = frxRound(t + Obj->Height());
    if (typ.Contains(ftLeft)) left += frxRound((fw - 1) / 2);
    if (typ.Contains(ftTop)) top += frxRound((fw - 1) / 2);
    if (typ.Contains(ftRight)) right -= frxRound(fw / 2);
    if (typ.Contains(ftBottom)) bottom -= frxRound(fw / 2);
    const Integer gx = frxRound(Obj->GapX()), gy = frxRound(Obj->GapY());
    TRect rect = Rect(left + gx, top + gy, right - gx + 1, bottom - gy + 1);
    dt->SetFont(Obj->Font());
    dt->SetOptions(Obj->WordWrap(), Obj->AllowHTMLTags(), Obj->RTLReading(), Obj->WordBreak(), Obj->Clipped(),
                   Obj->Wysiwyg(), Obj->Rotation());
    dt->SetGaps(Obj->ParagraphGap(), Obj->CharSpacing(), Obj->LineSpacing());
    dt->SetDimensions(1, 1, 1, rect, rect);
    dt->SetText(Obj->Memo());
    lh = dt->LineHeight();
  }
  // 6. The background.
  if (Obj->Color() != clNone) {
    s = ColorText(Obj->Color());
    s.append(" rg", 3);
    Out(s);
    s.clear();
    AppendXY(s, l, t + boxH);
    s += ' ';
    frxAppendPDFFloat(s, boxW * 0.75L);
    s += ' ';
    frxAppendPDFFloat(s, boxH * 0.75L);
    s.append(" re", 3);
    Out(s);
    Out("f");
  }
  // 7. The frame.
  WriteFrame(Obj);
  // 8. The rotation.
  const Integer rot = Obj->Rotation();
  if (rot > 0) {
    const double phi = rot * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
    std::string cx, cy;
    if (rot == 90 || rot == 180 || rot == 270) {
      cx = X(l + Obj->Width() / 2);
      cy = Y(t + Obj->Height() / 2);
    } else {
      const bool steep = (rot >= 45 && rot <= 135) || (rot >= 225 && rot <= 315);
      const double p = double(steep ? Obj->Height() : Obj->Width()), q = double(steep ? Obj->Width() : Obj->Height());
      cx = X(l + (p * cs + q * sn) / 2);
      cy = Y(t + (p * sn + q * cs) / 2);
    }
    Out(F(cs) + " " + F(sn) + " " + F(-sn) + " " + F(cs) + " " + cx + " " + cy + " cm");
  }
  // 9. The underlines.
  if (Obj->Underlines() && lh > 0) {
    const Integer n = Integer(std::trunc(double(Obj->Height() / lh)));
    for (Integer k = 1; k <= n; ++k) {
      const std::string y = Y(t + Obj->GapY() + 1 + k * lh);
      Out(GetPDFColor(fr->Color()) + " RG");
      Out(F(fw * 0.75L) + " w");
      Out(X(l) + " " + y + " m");
      Out(X(l + boxW) + " " + y + " l");
      Out("S");
    }
  }
  // 10, 11. The lines of text in the page's fonts.
  if (layout) WriteTextLines(Obj, lh);
  // 12.
  if (clip) Out("Q");
}

void TfrxPDFExport::ExportViewObject(TfrxView* Obj) {
  // Objects of a damaged prepared file may carry geometry that cannot be drawn.
  for (Extended v : {Obj->AbsLeft(), Obj->AbsTop(), Obj->Width(), Obj->Height()})
    if (!IsFiniteCoord(v) || std::fabs(double(v)) > 1e9) return;
  AddLink(Obj);
  if (auto* memo = ObjectAs<TfrxCustomMemoView>(Obj)) {
    const bool tags = memo->AllowHTMLTags() && FHTMLTags && memo->Text().find(u'<') != String::npos;
    if ((memo->BrushStyle() == bsSolid || memo->BrushStyle() == bsClear) && !tags) {
      WriteTextView(memo);
      return;
    }
  }
  if (auto* line = ObjectAs<TfrxCustomLineView>(Obj)) {
    WriteLine(line);
  } else if (auto* shape = ObjectAs<TfrxShapeView>(Obj)) {
    WriteShape(shape);
  } else if (auto* check = ObjectAs<TfrxCheckBoxView>(Obj)) {
    WriteCheckBox(check);
  } else {
    WritePicture(Obj);
  }
}
