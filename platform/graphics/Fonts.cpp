// TFont, TPen and TBrush: the drawing tools with their change events.
#include <cmath>

#include "platform/graphics/Graphics.h"

// The published properties, as the stored files and scripts name them.
FENWIC_PUBLISHED(TFont, TPersistent) {
  P.Prop(u"Charset", &TFont::Charset, &TFont::SetCharset).Type(TypeInfo_TFontCharset()).NoDefault();
  P.Prop(u"Color", &TFont::Color, &TFont::SetColor).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  P.Prop(u"Name", &TFont::Name, &TFont::SetName).Type(TypeInfo_TFontName());
  P.Prop(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
  P.Prop(u"Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Size is the same state as Height seen in points: its setter ends in SetHeight. Height is
  // therefore the one to store, and Size is left out.
  P.Prop(u"Size", &TFont::Size, &TFont::SetSize).Stored(false);
  P.Prop(u"Style", &TFont::Style, &TFont::SetStyle).NoDefault();
}

FENWIC_PUBLISHED(TPen, TPersistent) {
  P.Prop(u"Color", &TPen::Color, &TPen::SetColor).Type(TypeInfo_TColor()).Default(clBlack);
  P.Prop(u"Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  P.Prop(u"Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  P.Prop(u"Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

FENWIC_PUBLISHED(TBrush, TPersistent) {
  P.Prop(u"Color", &TBrush::Color, &TBrush::SetColor).Type(TypeInfo_TColor()).Default(clWhite);
  // When both are set, Style has to follow Color, because SetColor turns a clear brush solid and
  // would undo bsClear.
  P.Prop(u"Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

namespace {
// a * b / c rounded half away from zero, as the platform's MulDiv.
Integer MulDivRound(Integer a, Integer b, Integer c) {
  // The callers here pass 72 or a resolution, which SetPixelsPerInch keeps above zero, so this
  // branch only guards other uses.
  if (c == 0) return -1;
  // The product is taken in 64 bits, since two large Integers would overflow before the division.
  long long p = (long long)a * b;
  long long q = p / c, r = p % c;
  // The division truncates toward zero, so a remainder of at least half the divisor moves q one
  // step away from zero. For -13 * 72 / 96, q is -9 and r is -72; 144 >= 96 makes it -10.
  if (2 * std::llabs(r) >= std::llabs((long long)c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return Integer(q);
}
}  // namespace

// ---- TFont

TFont::TFont()
    : FName(u"MS Sans Serif"),
      FHeight(-11),
      FPixelsPerInch(ScreenPixelsPerInch),
      FColor(clWindowText),
      FCharset(DEFAULT_CHARSET),
      FPitch(fpDefault),
      FOrientation(0),
      FQuality(fqDefault) {}

TFont::~TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

// Keeps this font's own PixelsPerInch and OnChange, and notifies once after every field is copied.
// A height of -11 at 96 becomes -22 in a font at 192.
void TFont::Assign(const TObject* source) {
  if (auto* f = SourceAs<TFont>(source)) {
    if (f == this) return;
    FName = f->FName;
    // The height is converted when the resolutions differ, so that the point size stays.
    if (f->FPixelsPerInch != FPixelsPerInch)
      FHeight = MulDivRound(f->FHeight, FPixelsPerInch, f->FPixelsPerInch);
    else
      FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TFont::SetName(const String& value) {
  // An empty name is ignored, so the font keeps the name it had.
  if (value.empty() || value == FName) return;
  FName = value;
  Changed();
}

// The sign flips because an em-size Height is negative: -11 at 96 pixels per inch gives 8 points.
// A positive Height, which is a cell height, reads as a negative Size.
Integer TFont::Size() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

// 10 points at 96 is 13.33 pixels, stored as -13, which Size reads back as 10. SetHeight does the
// notifying, and only if the rounded height differs.
void TFont::SetSize(Integer value) { SetHeight(-MulDivRound(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer value) {
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

void TFont::SetPixelsPerInch(Integer value) {
  // No change is notified, and Size reads differently afterwards: a Height of -11 is 8 points at
  // 96 but 4 at 192. Zero and negative values are ignored because Size and Assign divide by this
  // field.
  if (value > 0) FPixelsPerInch = value;
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == FCharset) return;
  FCharset = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == FPitch) return;
  FPitch = value;
  Changed();
}

void TFont::SetOrientation(Integer value) {
  if (value == FOrientation) return;
  FOrientation = value;
  Changed();
}

void TFont::SetQuality(TFontQuality value) {
  if (value == FQuality) return;
  FQuality = value;
  Changed();
}

bool TFont::SameFace(const TFont& o) const {
  // Colour is not compared, so fonts that differ only in colour count as the same face. Neither is
  // PixelsPerInch, as FHeight is already in pixels.
  return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FCharset == o.FCharset &&
         FPitch == o.FPitch && FOrientation == o.FOrientation;
}

// ---- TPen

TPen::TPen() = default;
TPen::~TPen() = default;

void TPen::Changed() {
  if (OnChange) OnChange(this);
}

void TPen::Assign(const TObject* source) {
  if (auto* p = SourceAs<TPen>(source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    FGeometric = p->FGeometric;
    FEndCap = p->FEndCap;
    FJoinStyle = p->FJoinStyle;
    FUserDash = p->FUserDash;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}
void TPen::SetWidth(Integer value) {
  // Clamping comes before the comparison, so setting -3 on a pen of width 0 changes nothing and
  // notifies nobody.
  if (value < 0) value = 0;
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}
void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}
void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  Changed();
}
void TPen::SetGeometric(bool value) {
  if (value == FGeometric) return;
  FGeometric = value;
  Changed();
}
void TPen::SetEndCap(TPenEndCap value) {
  if (value == FEndCap) return;
  FEndCap = value;
  Changed();
}
void TPen::SetJoinStyle(TPenJoinStyle value) {
  if (value == FJoinStyle) return;
  FJoinStyle = value;
  Changed();
}
void TPen::SetUserDash(std::vector<Cardinal> value) {
  // A pattern needs at least one entry and at most 16, as the platform allows.
  if (value.size() > 16) throw EInvalidGraphicOperation(u"Too many entries in a dash pattern");
  // Reached only after the size check, so a rejected pattern leaves the old one in place. There is
  // no comparison here: setting an equal pattern notifies again.
  FUserDash = std::move(value);
  Changed();
}

// ---- TBrush

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}

void TBrush::Assign(const TObject* source) {
  if (auto* b = SourceAs<TBrush>(source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Only the pointer is copied, so both brushes then refer to the same bitmap, which neither
    // owns. It must outlive its use by either.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::SetColor(TColor value) {
  // A clear brush passes even with an equal colour, since it still has to become solid: clWhite
  // set on a clear white brush changes the style and notifies once.
  if (value == FColor && FStyle != bsClear) return;
  FColor = value;
  // Giving a clear brush a colour makes it solid, as the platform does.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}
void TBrush::SetBitmap(TBitmap* value) {
  // The brush does not take ownership. The pointer is not compared with the old one, so setting
  // the same bitmap again still notifies, which matters when its pixels have changed.
  FBitmap = value;
  Changed();
}
