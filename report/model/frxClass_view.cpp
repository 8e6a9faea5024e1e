// Views: frames and their lines, highlights, display formats, the drawing contract every
// printable object follows (device rectangle, background, thick lines, frame and shadow),
// and the shape object.
#include <algorithm>
#include <cmath>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_attrs.h"
#include "report/model/frxRes.h"
#include "report/model/frxUnicodeUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXML.h"
#include "script/fs_iinterpreter.h"

namespace {

using frxattrs::AddAttr;
using frxattrs::BoolText;

// Styles without a dashed pen of their own, such as fsSolid, fsDouble and fsSquare, come out as
// psSolid. DrawFrameSide builds fsSquare, fsAltDot and double lines itself, so the pen style
// chosen here shows mainly in the dash and dot styles and in the outline of shapes.
TPenStyle PenStyleOf(TfrxFrameStyle S) {
  switch (S) {
    case fsDash: return psDash;
    case fsDot: return psDot;
    case fsDashDot: return psDashDot;
    case fsDashDotDot: return psDashDotDot;
    case fsAltDot: return psAlternate;
    default: return psSolid;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Published properties

FENWIC_PUBLISHED(TfrxFrameLine, TPersistent) {
  // A line value is saved only when it departs from its frame's value. The reader has by then set
  // the frame-wide value, which SetColor, SetStyle and SetWidth of the frame hand on to all four
  // lines, so an equal line value needs no attribute.
  P.Prop(u"Color", &TfrxFrameLine::Color, &TfrxFrameLine::SetColor)
      .Type(TypeInfo_TColor())
      .Stored(&TfrxFrameLine::IsColorStored);
  P.Prop(u"Style", &TfrxFrameLine::Style, &TfrxFrameLine::SetStyle).Stored(&TfrxFrameLine::IsStyleStored);
  P.Prop(u"Width", &TfrxFrameLine::Width, &TfrxFrameLine::SetWidth).Stored(&TfrxFrameLine::IsWidthStored);
}

// The frame-wide values come before the four lines, so that a reader applying attributes in
// declaration order sets a differing line after the frame-wide value that would overwrite it.
FENWIC_PUBLISHED(TfrxFrame, TPersistent) {
  P.Prop(u"Color", &TfrxFrame::Color, &TfrxFrame::SetColor).Type(TypeInfo_TColor()).Default(clBlack);
  P.Prop(u"DropShadow", &TfrxFrame::DropShadow, &TfrxFrame::SetDropShadow).Default(false);
  P.Prop(u"ShadowColor", &TfrxFrame::ShadowColor, &TfrxFrame::SetShadowColor).Type(TypeInfo_TColor()).Default(clBlack);
  // The test is exact: any width other than 4 is written. The same holds for Width below with 1.
  // Both numbers have to match the values a new frame starts with, or an unwritten width would be
  // read back wrongly.
  P.Prop(u"ShadowWidth", &TfrxFrame::ShadowWidth, &TfrxFrame::SetShadowWidth)
      .Stored(std::function<bool(const TfrxFrame*)>([](const TfrxFrame* f) { return f->ShadowWidth() != 4; }));
  P.Prop(u"Style", &TfrxFrame::Style, &TfrxFrame::SetStyle).Default(fsSolid);
  P.Prop(u"Typ", &TfrxFrame::Typ, &TfrxFrame::SetTyp).Default(TfrxFrameTypes{});
  P.Prop(u"Width", &TfrxFrame::Width, &TfrxFrame::SetWidth)
      .Stored(std::function<bool(const TfrxFrame*)>([](const TfrxFrame* f) { return f->Width() != 1; }));
  P.Prop(u"LeftLine", &TfrxFrame::LeftLine, &TfrxFrame::SetLeftLine);
  P.Prop(u"TopLine", &TfrxFrame::TopLine, &TfrxFrame::SetTopLine);
  P.Prop(u"RightLine", &TfrxFrame::RightLine, &TfrxFrame::SetRightLine);
  P.Prop(u"BottomLine", &TfrxFrame::BottomLine, &TfrxFrame::SetBottomLine);
}

FENWIC_PUBLISHED(TfrxHighlight, TPersistent) {
  // Set by the print cycle and carried by prepared pages (the designer's inspector hides it).
  P.Prop(u"Active", &TfrxHighlight::Active, &TfrxHighlight::SetActive).Default(false);
  P.Prop(u"Font", &TfrxHighlight::Font, &TfrxHighlight::SetFont);
  P.Prop(u"Color", &TfrxHighlight::Color, &TfrxHighlight::SetColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Condition", &TfrxHighlight::Condition, &TfrxHighlight::SetCondition);
}

// FormatStr may be read before Kind, because SetFormatStr works out the number shape from the
// string alone and never asks for the kind.
FENWIC_PUBLISHED(TfrxFormat, TPersistent) {
  P.Prop(u"DecimalSeparator", &TfrxFormat::DecimalSeparator, &TfrxFormat::SetDecimalSeparator);
  P.Prop(u"ThousandSeparator", &TfrxFormat::ThousandSeparator, &TfrxFormat::SetThousandSeparator);
  P.Prop(u"FormatStr", &TfrxFormat::FormatStr, &TfrxFormat::SetFormatStr);
  P.Prop(u"Kind", &TfrxFormat::Kind, &TfrxFormat::SetKind).Default(fkText);
}

// Colour, brush, frame, cursor, tag and link are members of TfrxView that this list leaves out. A
// view class that wants them saved has to name them in its own list, as TfrxShapeView does.
FENWIC_PUBLISHED(TfrxView, TfrxReportComponent) {
  P.Prop(u"Align", &TfrxView::Align, &TfrxView::SetAlign).Default(baNone);
  P.Prop(u"Printable", &TfrxView::Printable, &TfrxView::SetPrintable).Default(true);
  P.Prop(u"ShiftMode", &TfrxView::ShiftMode, &TfrxView::SetShiftMode).Default(smAlways);
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  P.Prop(u"GroupIndex", &TfrxComponent::GroupIndex, &TfrxComponent::SetGroupIndex).Default(0);
  P.Prop(u"Restrictions", &TfrxComponent::Restrictions, &TfrxComponent::SetRestrictions)
      .Default(TfrxRestrictions{});
  P.Prop(u"Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(true);
  P.Prop(u"OnAfterData", &TfrxReportComponent::OnAfterData, &TfrxReportComponent::SetOnAfterData)
      .Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnAfterPrint", &TfrxReportComponent::OnAfterPrint, &TfrxReportComponent::SetOnAfterPrint)
      .Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnBeforePrint", &TfrxReportComponent::OnBeforePrint, &TfrxReportComponent::SetOnBeforePrint)
      .Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnPreviewClick", &TfrxReportComponent::OnPreviewClick, &TfrxReportComponent::SetOnPreviewClick)
      .Type(TypeInfo_TfrxPreviewClickEvent());
  P.Prop(u"OnPreviewDblClick", &TfrxReportComponent::OnPreviewDblClick, &TfrxReportComponent::SetOnPreviewDblClick)
      .Type(TypeInfo_TfrxPreviewClickEvent());
  P.Prop(u"Hint", &TfrxView::Hint, &TfrxView::SetHint);
  P.Prop(u"ShowHint", &TfrxView::ShowHint, &TfrxView::SetShowHint).Default(false);
}

FENWIC_PUBLISHED(TfrxShapeView, TfrxView) {
  P.Prop(u"BrushStyle", &TfrxView::BrushStyle, &TfrxView::SetBrushStyle).Default(bsSolid);
  P.Prop(u"Color", &TfrxView::Color, &TfrxView::SetColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Cursor", &TfrxView::Cursor, &TfrxView::SetCursor).Default(0);
  P.Prop(u"Curve", &TfrxShapeView::Curve, &TfrxShapeView::SetCurve).Default(0);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"Shape", &TfrxShapeView::Shape, &TfrxShapeView::SetShape).Default(skRectangle);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"URL", &TfrxView::URL, &TfrxView::SetURL);
}

FENWIC_PUBLISHED(TfrxStretcheable, TfrxView) {
  P.Prop(u"StretchMode", &TfrxStretcheable::StretchMode, &TfrxStretcheable::SetStretchMode).Default(smDontStretch);
}

// ---------------------------------------------------------------------------------------
// TfrxFrameLine

void TfrxFrameLine::Assign(const TObject* Source) {
  // The back pointer FFrame is not copied: the line goes on belonging to its own frame, and its
  // stored tests compare the new values with that frame. A source of another class is left to the
  // base class.
  if (auto* l = SourceAs<TfrxFrameLine>(Source)) {
    FColor = l->FColor;
    FStyle = l->FStyle;
    FWidth = l->FWidth;
    return;
  }
  TPersistent::Assign(Source);
}

// The check runs before the store, so a NaN or an infinity raises and the old width stays.
void TfrxFrameLine::SetWidth(Extended V) { FWidth = frxCheckFinite(V); }

// These three tests read the owning frame without a null check, so a line needs a frame behind it
// for as long as it is saved or compared.
bool TfrxFrameLine::IsColorStored() const { return FColor != FFrame->Color(); }
bool TfrxFrameLine::IsStyleStored() const { return FStyle != FFrame->Style(); }
bool TfrxFrameLine::IsWidthStored() const { return FloatsDiffer(FWidth, FFrame->Width()); }

// Each value has two possible bases. If the frame-wide value changed, the reader applies it first
// and it overwrites all four lines, so the line is compared with its own frame; otherwise it is
// compared with the template's line. Example: the frame goes from black to red. A left line that
// is red too adds nothing, while one that stayed black adds its Color, although it equals the
// template's line.
String TfrxFrameLine::Diff(TfrxFrameLine* ALine, const String& LineName, bool ColorChanged, bool StyleChanged,
                           bool WidthChanged) const {
  String s;
  if (ColorChanged ? FColor != FFrame->Color() : FColor != ALine->FColor)
    AddAttr(s, LineName + u".Color", IntToStr(FColor));
  if (StyleChanged ? FStyle != FFrame->Style() : FStyle != ALine->FStyle)
    AddAttr(s, LineName + u".Style", IntToStr(FStyle));
  if (WidthChanged ? FloatsDiffer(FWidth, FFrame->Width()) : FloatsDiffer(FWidth, ALine->FWidth))
    AddAttr(s, LineName + u".Width", FloatToStr(FWidth));
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxFrame

TfrxFrame::TfrxFrame() {
  // Each line gets the frame as its back pointer. All four must exist from here on, since the
  // frame-wide setters, Assign and Diff use them without a test.
  FLeftLine = std::make_unique<TfrxFrameLine>(this);
  FTopLine = std::make_unique<TfrxFrameLine>(this);
  FRightLine = std::make_unique<TfrxFrameLine>(this);
  FBottomLine = std::make_unique<TfrxFrameLine>(this);
}

TfrxFrame::~TfrxFrame() = default;

// Setting a frame-wide colour replaces whatever colours the single lines had. Code that wants one
// line to differ must set that line afterwards; SetStyle and SetWidth work the same way.
void TfrxFrame::SetColor(TColor V) {
  FColor = V;
  for (TfrxFrameLine* l : {FLeftLine.get(), FTopLine.get(), FRightLine.get(), FBottomLine.get()}) l->SetColor(V);
}

void TfrxFrame::SetStyle(TfrxFrameStyle V) {
  FStyle = V;
  for (TfrxFrameLine* l : {FLeftLine.get(), FTopLine.get(), FRightLine.get(), FBottomLine.get()}) l->SetStyle(V);
}

void TfrxFrame::SetWidth(Extended V) {
  // Checked before anything is stored, so a bad width leaves the frame and its four lines as they
  // were instead of half changed.
  frxCheckFinite(V);
  FWidth = V;
  for (TfrxFrameLine* l : {FLeftLine.get(), FTopLine.get(), FRightLine.get(), FBottomLine.get()}) l->SetWidth(V);
}

void TfrxFrame::SetShadowWidth(Extended V) { FShadowWidth = frxCheckFinite(V); }

// The frame-wide values go straight into the fields, without the setters that would spread them
// over the lines. Each line then takes the values of the source's matching line, so differing
// lines survive the copy.
void TfrxFrame::Assign(const TObject* Source) {
  if (auto* f = SourceAs<TfrxFrame>(Source)) {
    FColor = f->FColor;
    FDropShadow = f->FDropShadow;
    FShadowWidth = f->FShadowWidth;
    FShadowColor = f->FShadowColor;
    FStyle = f->FStyle;
    FTyp = f->FTyp;
    FWidth = f->FWidth;
    FLeftLine->Assign(f->FLeftLine.get());
    FTopLine->Assign(f->FTopLine.get());
    FRightLine->Assign(f->FRightLine.get());
    FBottomLine->Assign(f->FBottomLine.get());
    return;
  }
  TPersistent::Assign(Source);
}

// Returns the attributes that turn AFrame, the template's frame, into this one, or an empty string
// when there are none. Frame-wide attributes are added before those of the lines, because a reader
// that applied them later would overwrite the lines.
String TfrxFrame::Diff(TfrxFrame* AFrame) const {
  // The usual case, a frame as its template's, in one pass over the values.
  auto same = [](const TfrxFrameLine* L, const TfrxFrameLine* A) {
    return L->Color() == A->Color() && L->Style() == A->Style() && L->Width() == A->Width();
  };
  // These comparisons are exact, while the ones further down allow 0.0001. A width of 1.00005
  // against 1 therefore fails this shortcut, but still ends in an empty string after the slower
  // pass.
  if (FColor == AFrame->FColor && FStyle == AFrame->FStyle && FWidth == AFrame->FWidth &&
      FDropShadow == AFrame->FDropShadow && FShadowColor == AFrame->FShadowColor &&
      FShadowWidth == AFrame->FShadowWidth && FTyp.Bits() == AFrame->FTyp.Bits() &&
      same(FLeftLine.get(), AFrame->FLeftLine.get()) && same(FTopLine.get(), AFrame->FTopLine.get()) &&
      same(FRightLine.get(), AFrame->FRightLine.get()) && same(FBottomLine.get(), AFrame->FBottomLine.get()))
    return String();
  String s;
  // The three flags choose the base each line is compared with, the frame or the template's line,
  // both in the differs test below and in TfrxFrameLine::Diff.
  const bool colorChanged = FColor != AFrame->FColor;
  const bool styleChanged = FStyle != AFrame->FStyle;
  const bool widthChanged = FloatsDiffer(FWidth, AFrame->FWidth);
  if (colorChanged) AddAttr(s, u"Frame.Color", IntToStr(FColor));
  if (FDropShadow != AFrame->FDropShadow) AddAttr(s, u"Frame.DropShadow", BoolText(FDropShadow));
  if (FShadowColor != AFrame->FShadowColor) AddAttr(s, u"Frame.ShadowColor", IntToStr(FShadowColor));
  if (FloatsDiffer(FShadowWidth, AFrame->FShadowWidth)) AddAttr(s, u"Frame.ShadowWidth", FloatToStr(FShadowWidth));
  if (styleChanged) AddAttr(s, u"Frame.Style", IntToStr(FStyle));
  // The set of visible sides is written as one number, its bit mask.
  if (FTyp != AFrame->FTyp) AddAttr(s, u"Frame.Typ", IntToStr(Int64(FTyp.Bits())));
  if (widthChanged) AddAttr(s, u"Frame.Width", FloatToStr(FWidth));
  // Every prepared object's frame is compared: the line names are made once.
  static const String kLeft = u"Frame.LeftLine", kTop = u"Frame.TopLine", kRight = u"Frame.RightLine",
                      kBottom = u"Frame.BottomLine";
  // A line that differs in nothing adds nothing (the usual case): it is not asked.
  auto differs = [&](const TfrxFrameLine* L, const TfrxFrameLine* A) {
    // The conditions mirror those in TfrxFrameLine::Diff and must change together with them. A
    // case covered there but not here would be skipped, and the line's difference would be lost
    // from the prepared object.
    return (colorChanged ? L->Color() != FColor : L->Color() != A->Color()) ||
           (styleChanged ? L->Style() != FStyle : L->Style() != A->Style()) ||
           (widthChanged ? FloatsDiffer(L->Width(), FWidth) : FloatsDiffer(L->Width(), A->Width()));
  };
  if (differs(FLeftLine.get(), AFrame->FLeftLine.get()))
    s += FLeftLine->Diff(AFrame->FLeftLine.get(), kLeft, colorChanged, styleChanged, widthChanged);
  if (differs(FTopLine.get(), AFrame->FTopLine.get()))
    s += FTopLine->Diff(AFrame->FTopLine.get(), kTop, colorChanged, styleChanged, widthChanged);
  if (differs(FRightLine.get(), AFrame->FRightLine.get()))
    s += FRightLine->Diff(AFrame->FRightLine.get(), kRight, colorChanged, styleChanged, widthChanged);
  if (differs(FBottomLine.get(), AFrame->FBottomLine.get()))
    s += FBottomLine->Diff(AFrame->FBottomLine.get(), kBottom, colorChanged, styleChanged, widthChanged);
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxHighlight and TfrxFormat

TfrxHighlight::TfrxHighlight() {
  FFont = std::make_unique<TFont>();
  // The resolution is set before the size, so that the 10 points are taken at 96 dots per inch,
  // the density of report units: 10 * 96 / 72, about 13 pixels.
  FFont->SetPixelsPerInch(96);
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
  FFont->SetColor(clRed);
  FFont->SetCharset(DEFAULT_CHARSET);
}

TfrxHighlight::~TfrxHighlight() = default;

// Copies the look and the condition. Active is not carried over: it is the result of the print
// cycle for one object, and the target keeps its own.
void TfrxHighlight::Assign(const TObject* Source) {
  if (auto* h = SourceAs<TfrxHighlight>(Source)) {
    FFont->Assign(h->FFont.get());
    FColor = h->FColor;
    FCondition = h->FCondition;
    return;
  }
  TPersistent::Assign(Source);
}

void TfrxFormat::Assign(const TObject* Source) {
  if (auto* f = SourceAs<TfrxFormat>(Source)) {
    FDecimalSeparator = f->FDecimalSeparator;
    FThousandSeparator = f->FThousandSeparator;
    FFormatStr = f->FFormatStr;
    // The number shape is derived from the format string and travels with it. The fields are set
    // directly here, without SetFormatStr, so leaving the shape out would format numbers by the
    // target's former string.
    FNumberShape = f->FNumberShape;
    FKind = f->FKind;
    return;
  }
  TPersistent::Assign(Source);
}

namespace {

// Decodes text through the code page of a font charset (text in the system code page first).
String DecodeThroughCharset(const String& Text, TFontCharset Charset) {
  // The text is turned back into bytes of the system code page, and those bytes are read again in
  // the font's charset. On a system with code page 1252, for example, "À" is byte C0, which the
  // Russian charset reads as the Cyrillic "А".
  return DecodeCharsetText(EncodeCharsetText(Text, DEFAULT_CHARSET, 0), Charset, 0);
}

// Only a Boolean, or a string reading "True" in any letter case, counts as true. Numbers do not:
// an integer 1 gives false.
bool IsTrueValue(const Variant& V) {
  if (V.BaseType() == varBoolean) return V.AsBoolean();
  if (V.BaseType() == varUString || V.BaseType() == varOleStr || V.BaseType() == varString)
    return SameText(V.AsString(), u"True");
  return false;
}

bool IsStringValue(const Variant& V) {
  return V.BaseType() == varUString || V.BaseType() == varOleStr || V.BaseType() == varString;
}

// A date kept as text: "yyyy-mm-dd", optionally followed by a blank and "hh:nn", ":ss" and
// ".zzz" (digits exactly where the pattern has them).
bool TryStoredDateText(const String& Text, TDateTime& Value) {
  // The four patterns have different lengths (10, 16, 19 and 23 characters), so the length alone
  // picks the one candidate, and the loop then checks it character by character. Value is written
  // only on success.
  static const char16_t* const patterns[] = {u"dddd-dd-dd", u"dddd-dd-dd dd:dd", u"dddd-dd-dd dd:dd:dd",
                                             u"dddd-dd-dd dd:dd:dd.ddd"};
  bool shaped = false;
  for (const char16_t* p : patterns) {
    const StringView pattern(p);
    if (pattern.size() != Text.size()) continue;
    shaped = true;
    for (size_t i = 0; i < Text.size() && shaped; ++i)
      shaped = pattern[i] == u'd' ? Text[i] >= u'0' && Text[i] <= u'9' : Text[i] == pattern[i];
    if (shaped) break;
  }
  if (!shaped) return false;
  // The pattern check has already proved that digits stand at these places, so StrToInt meets
  // nothing it cannot read.
  auto num = [&Text](size_t at, size_t len) { return StrToInt(Text.substr(at, len)); };
  TDateTime date = 0, time = 0;
  // The shape says nothing about the calendar: "2024-02-30" passes the pattern and is refused
  // here.
  if (!TryEncodeDate(static_cast<Word>(num(0, 4)), static_cast<Word>(num(5, 2)), static_cast<Word>(num(8, 2)), date))
    return false;
  if (Text.size() > 10) {
    // The length tells which parts exist: 16 characters end after the minutes, 19 after the
    // seconds and 23 after the milliseconds. Missing parts count as zero.
    const Word sec = Text.size() > 16 ? static_cast<Word>(num(17, 2)) : 0;
    const Word ms = Text.size() > 19 ? static_cast<Word>(num(20, 3)) : 0;
    if (!TryEncodeTime(static_cast<Word>(num(11, 2)), static_cast<Word>(num(14, 2)), sec, ms, time)) return false;
  }
  Value = date + time;
  return true;
}

}  // namespace

namespace {
// Reads a format string that is one fixed or number conversion and nothing else ("%2.2f",
// "%.3n", "%-8f") into S; false for any other format string.
bool ReadOneFloat(const String& Fs, TfrxFormat::TNumberShape& S) {
  // Parses by hand with i as the cursor. "%2.2f" gives width 2 and precision 2; "%.3n" gives width
  // -1, precision 3 and thousands grouping; "%-8f" gives left alignment, width 8 and precision -1.
  // S is touched only once the whole string is accepted.
  const size_t n = Fs.size();
  if (n < 2 || Fs[0] != u'%') return false;
  size_t i = 1;
  const bool left = Fs[i] == u'-';
  if (left) ++i;
  // Reads up to three digits into v, or leaves -1 when there are none. A fourth digit makes it
  // return false, which also keeps v from overflowing.
  auto number = [&](int& v) {
    v = -1;
    const size_t start = i;
    while (i < n && Fs[i] >= u'0' && Fs[i] <= u'9' && i - start < 3) v = (v < 0 ? 0 : v * 10) + (Fs[i++] - u'0');
    return i < n && Fs[i] >= u'0' && Fs[i] <= u'9' ? false : true;  // more than three digits: not here
  };
  int width, prec = -1;
  if (!number(width)) return false;
  if (i < n && Fs[i] == u'.') {
    ++i;
    if (!number(prec)) return false;
  }
  // The type letter has to be the last character, so "%2.2f kg" is refused and goes through the
  // general formatter. The test also keeps Fs[i] below from reading past the end.
  if (i + 1 != n) return false;
  switch (Fs[i]) {
    case u'f': case u'F': S.Number = false; break;
    case u'n': case u'N': S.Number = true; break;
    default: return false;
  }
  S.Left = left;
  S.Width = width;
  S.Prec = prec;
  return true;
}

// V written by a format of one fixed or number conversion, as Format writes it without
// reading the format through the general path.
String OneFloatText(const TfrxFormat::TNumberShape& S, Extended V) {
  // A precision of -1 means none was named and gives two decimals. The width is a minimum: 3.14159
  // under "%8.2f" becomes "3.14" with four blanks before it, a longer text is never cut, and width
  // -1 pads nothing.
  String piece = FloatToStrF(V, S.Number ? ffNumber : ffFixed, 18, S.Prec < 0 ? 2 : S.Prec);
  if (S.Width > static_cast<int>(piece.size())) {
    const size_t pad = static_cast<size_t>(S.Width) - piece.size();
    if (S.Left)
      piece.append(pad, u' ');
    else
      piece.insert(0, pad, u' ');
  }
  return piece;
}
}  // namespace

namespace {
// The decimals a picture section shows at most ('0' and '#' after its point, quoted text
// skipped); -1 for a section with an exponent, which rounds to significant digits instead.
int PictureDecimals(StringView Section) {
  // Examples: "#,##0.00" gives 2, "0.0#" gives 2 because optional places count too, "0" gives 0,
  // and "0.00E+00" gives -1, which DisplayedNumber takes as "do not round". A quote that is never
  // closed ends the scan, as all that follows it is text.
  int decimals = 0;
  bool point = false;
  for (size_t i = 0; i < Section.size(); ++i) {
    const Char c = Section[i];
    if (c == u'"' || c == u'\'') {
      const size_t close = Section.find(c, i + 1);
      if (close == StringView::npos) break;
      i = close;
    } else if (c == u'.') {
      point = true;
    } else if ((c == u'0' || c == u'#') && point) {
      ++decimals;
    } else if ((c == u'E' || c == u'e') && i + 1 < Section.size() && (Section[i + 1] == u'+' || Section[i + 1] == u'-')) {
      return -1;
    }
  }
  return decimals;
}

// A picture's first two sections (positive and zero values; negative ones), split at ';'
// outside quotes as the picture formatter splits them; an empty second section stays unused.
void ReadPictureDecimals(StringView Fs, TfrxFormat::TNumberShape& S) {
  // "0.00;(0.0)" gives 2 decimals for positive values and 1 for negative ones. At the first ';'
  // the positive section ends; at the second one the negative section is complete and the routine
  // returns, so a third section for zero does not count.
  size_t end = Fs.size();
  size_t second = StringView::npos;
  for (size_t i = 0; i < Fs.size(); ++i) {
    const Char c = Fs[i];
    if (c == u'"' || c == u'\'') {
      const size_t close = Fs.find(c, i + 1);
      if (close == StringView::npos) break;
      i = close;
    } else if (c == u';') {
      if (second == StringView::npos) {
        end = i;
        second = i + 1;
      } else {
        const StringView neg = Fs.substr(second, i - second);
        S.Decimals = PictureDecimals(Fs.substr(0, end));
        S.NegativeDecimals = neg.empty() ? S.Decimals : PictureDecimals(neg);
        return;
      }
    }
  }
  // Reached with at most one ';' found: end still marks the close of the first section, and the
  // negative section, if there is one, runs to the end of the string.
  S.Decimals = PictureDecimals(Fs.substr(0, end));
  const StringView neg = second == StringView::npos ? StringView() : Fs.substr(second);
  S.NegativeDecimals = neg.empty() ? S.Decimals : PictureDecimals(neg);
}

// The first conversion of a printf-like format ("[index:][-][width][.prec]type"), when it
// writes a float with a fixed count of decimals (f, n, m): its decimals, 2 when it names none,
// the locale's money decimals for m.
void ReadGeneralDecimals(StringView Fs, TfrxFormat::TNumberShape& S) {
  // Leaves S as it was passed when the first conversion is not a fixed one, so that such values
  // are handed to the formatter without a count of decimals taken from here.
  size_t i = 0;
  const size_t n = Fs.size();
  // Skips each "%%", which stands for a percent sign. In "50%% %.1f" the search steps over the
  // pair and stops at "%.1f".
  for (;;) {
    i = Fs.find(u'%', i);
    if (i == StringView::npos || i + 1 >= n) return;
    if (Fs[i + 1] != u'%') break;
    i += 2;
  }
  ++i;
  auto digits = [&] {
    const size_t start = i;
    while (i < n && Fs[i] >= u'0' && Fs[i] <= u'9') ++i;
    return i > start;
  };
  // Digits after '%' are either an argument index, when a ':' follows, or a width. If there is no
  // ':', the cursor goes back and the digits are read again as the width further down.
  const size_t save = i;
  if (digits() && i < n && Fs[i] == u':')
    ++i;
  else
    i = save;
  if (i < n && Fs[i] == u'-') ++i;
  // A width or precision of '*' comes from the arguments, so the string alone cannot tell the
  // decimals and the routine gives up.
  if (i < n && Fs[i] == u'*') return;
  digits();
  int prec = -1;
  if (i < n && Fs[i] == u'.') {
    ++i;
    if (i < n && Fs[i] == u'*') return;
    const size_t start = i;
    // A point without digits names no precision, as the formatter reads it.
    if (digits()) {
      // More than three digits are not taken as a count, which also keeps the sum below within an
      // int.
      if (i - start > 3) return;
      prec = 0;
      for (size_t k = start; k < i; ++k) prec = prec * 10 + (Fs[k] - u'0');
    }
  }
  if (i >= n) return;
  switch (Fs[i]) {
    case u'f': case u'F': case u'n': case u'N': S.Decimals = prec < 0 ? 2 : prec; break;
    case u'm': case u'M':
      // A money format without a precision stores -1 and sets the CurrencyDecimals flag. The
      // locale's count is looked up in DisplayedNumber for each value, so a change of the setting
      // takes effect without setting the format string again.
      S.Decimals = prec;
      S.CurrencyDecimals = prec < 0;
      break;
    default: return;
  }
  S.NegativeDecimals = S.Decimals;
}

// Whether a value is held as an integer (it needs no rounding to decimals).
bool HoldsInteger(const Variant& V) {
  switch (V.BaseType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varBoolean:
      return true;
    default:
      return false;
  }
}

// The value a numeric format writes: rounded to its fixed count of decimals as the value's
// written form (15 significant digits) reads, halves away from zero, so that the formatters,
// which round the binary value, write the digits a bookkeeper and a spreadsheet write.
Extended DisplayedNumber(const Variant& Value, const TfrxFormat::TNumberShape& S) {
  // The count of decimals comes from the locale for money, else from the section that the sign
  // selects. Example: 2.675 is held as slightly less than that, so the formatter alone would write
  // 2.67 at two decimals; rounded as it is written, it becomes 2.68.
  const Extended v = Value.AsExtended();
  const int decimals = S.CurrencyDecimals ? FormatSettings.CurrencyDecimals : v < 0 ? S.NegativeDecimals : S.Decimals;
  // A negative count means the format fixes no decimals. Integers skip the detour through double,
  // which could not hold large ones exactly.
  if (decimals < 0 || HoldsInteger(Value)) return v;
  const double d = static_cast<double>(v);
  const double r = RoundAsWritten(d, decimals);
  // When rounding changes nothing, the original value is returned, not its double copy, so the
  // extra precision of Extended is kept.
  return r == d ? v : static_cast<Extended>(r);
}
}  // namespace

// Parses the string once, when it is set, so that frxFormatData need not study it for every value.
// Date and Boolean format strings pass through here as well, but the shape is read only for
// fkNumeric.
void TfrxFormat::SetFormatStr(const String& V) {
  FFormatStr = V;
  const String& fs = FFormatStr;
  TNumberShape shape;
  // The order of the tests decides. A '#' anywhere or a leading '0' makes a picture ("#,##0.00");
  // then a 'd' or 'u' makes an integer format ("%d"); then a lone float conversion takes the short
  // way ("%2.2f"); everything else, such as "%2.2m" or a conversion with text around it, goes to
  // the general formatter.
  if (Pos(u'#', fs) > 0 || (!fs.empty() && fs[0] == u'0')) {
    shape.Way = TNumberShape::Picture;
    ReadPictureDecimals(fs, shape);
  } else if (Pos(u'd', fs) > 0 || Pos(u'u', fs) > 0) {
    shape.Way = TNumberShape::Integer;
    shape.Decimals = shape.NegativeDecimals = 0;
  } else if (ReadOneFloat(fs, shape)) {
    shape.Way = TNumberShape::OneFloat;
    shape.Decimals = shape.NegativeDecimals = shape.Prec < 0 ? 2 : shape.Prec;
  } else {
    shape = TNumberShape();
    ReadGeneralDecimals(fs, shape);
  }
  FNumberShape = shape;
}

// Turns a value into display text by the format's kind. Null and empty values give an empty
// string, and a null AFormat means plain text. The charset conversion is applied to plain text
// only, including the text shown when formatting fails; numbers, dates and Boolean texts are
// returned as formatted.
String frxFormatData(const Variant& Value, const TfrxFormat* AFormat, TFontCharset Charset, bool UseDefaultCharset) {
  if (Value.IsNull() || Value.IsEmpty()) return String();
  const bool decode = Charset != DEFAULT_CHARSET && !UseDefaultCharset;
  const TfrxFormatKind kind = AFormat ? AFormat->Kind() : fkText;
  static const String noFormat;
  const String& fs = AFormat ? AFormat->FormatStr() : noFormat;
  // A value that the format cannot take must not stop the report: an exception from the conversion
  // or the formatter leads to the handler below, which shows the value as plain text.
  try {
    switch (kind) {
      case fkNumeric: {
        String text;
        const TfrxFormat::TNumberShape& shape = AFormat->NumberShape();
        switch (shape.Way) {
          case TfrxFormat::TNumberShape::Picture: text = FormatFloat(fs, DisplayedNumber(Value, shape)); break;
          case TfrxFormat::TNumberShape::Integer:
            // An integer goes to the formatter as it is, so a large Int64 loses no digits. Other
            // values are first rounded to zero decimals, halves away from zero: 2.5 is written as
            // 3.
            text = Format(fs, {HoldsInteger(Value) ? Value.AsInt64() : Variant(DisplayedNumber(Value, shape)).AsInt64()});
            break;
          case TfrxFormat::TNumberShape::OneFloat: text = OneFloatText(shape, DisplayedNumber(Value, shape)); break;
          default: text = Format(fs, {DisplayedNumber(Value, shape)}); break;
        }
        // A separator replaces the system's only when it is exactly one character long and differs
        // from it; an empty one leaves the system's in place.
        const String& ds = AFormat->DecimalSeparator();
        const String& ts = AFormat->ThousandSeparator();
        const Char sysDec = FormatSettings.DecimalSeparator;
        const Char sysThousand = FormatSettings.ThousandSeparator;
        // The decimal position is remembered before the thousands are replaced, so swapped
        // separators do not run into each other.
        size_t decPos = String::npos;
        // Example with '.' and ',' in the system and the reverse in the format: in "1,234.50" the
        // decimal point is found at index 5, the thousands step gives "1.234.50", and index 5 is
        // then set to give "1.234,50". One character replaces one character, so the position stays
        // valid.
        if (ds.size() == 1 && ds[0] != sysDec) decPos = text.rfind(sysDec);
        if (ts.size() == 1 && ts[0] != sysThousand)
          for (Char& ch : text)
            if (ch == sysThousand) ch = ts[0];
        if (decPos != String::npos) text[decPos] = ds[0];
        return text;
      }
      case fkDateTime: {
        // Databases that keep dates as text give "yyyy-mm-dd[ hh:nn:ss[.zzz]]": shown as the
        // date it stands for, whatever the user's date format.
        TDateTime stored = 0;
        if (IsStringValue(Value) && TryStoredDateText(Value.AsString(), stored)) return FormatDateTime(fs, stored);
        return FormatDateTime(fs, Value.AsDate());
      }
      case fkBoolean: {
        // The format holds the false text, a comma and the true text. In "No,Yes" p is 3, so true
        // copies from position 4 and gives "Yes", while false takes the first two characters,
        // "No". Without a comma p is 0: true shows the whole string and false shows nothing.
        const Integer p = Pos(u',', fs);
        if (IsTrueValue(Value)) return Copy(fs, p + 1, 255);
        return p > 0 ? Copy(fs, 1, p - 1) : String();
      }
      default: {
        // A date-time on the calendar's day zero holds only a time of day (the Time variable,
        // a TIME field): it shows as that time alone.
        if (Value.BaseType() == varDate) {
          // The whole part of a date-time counts days and the fraction is the time of day, so 0.5
          // is noon with no date. Values from 1 up, and negative ones, keep the date in their
          // text.
          const double d = static_cast<double>(Value.AsDate());
          if (d >= 0 && d < 1) return TimeToStr(d);
        }
        String text = VarToStr(Value);
        return decode ? DecodeThroughCharset(text, Charset) : text;
      }
    }
  } catch (const std::exception&) {
    // Converting to text can fail as well, for instance for a value with no text form; an empty
    // string is then the last resort.
    String text;
    try {
      text = VarToStr(Value);
    } catch (const std::exception&) {
      return String();
    }
    return decode ? DecodeThroughCharset(text, Charset) : text;
  }
}

// Gives the same text as appending frxFormatData's result. A plain string with no charset to apply
// is appended directly, which saves the temporary strings; the conditions have to stay in line
// with the default case there. Null values fall through and append nothing.
void frxAppendFormatData(String& Out, const Variant& Value, const TfrxFormat* AFormat, TFontCharset Charset,
                         bool UseDefaultCharset) {
  if ((!AFormat || AFormat->Kind() == fkText) && (Charset == DEFAULT_CHARSET || UseDefaultCharset)) {
    const TVarType t = Value.BaseType();
    if (t == varUString || t == varOleStr) {
      Out.append(Value.RawString());
      return;
    }
  }
  Out += frxFormatData(Value, AFormat, Charset, UseDefaultCharset);
}

// ---------------------------------------------------------------------------------------
// TfrxView

TfrxView::TfrxView(TComponent* AOwner) : TfrxReportComponent(AOwner) {
  FComponentStyle.Include(csDefaultDiff);
}

TfrxView::~TfrxView() = default;

// Keeps the pointer, the name and the free notification in step. The view leaves the old dataset's
// notification list only when the dataset really changes, and joins the new one's so that
// Notification can clear the pointer before the dataset is gone.
void TfrxView::SetDataSet(TfrxDataSet* V) {
  if (FDataSet && FDataSet != V) FDataSet->RemoveFreeNotification(this);
  FDataSet = V;
  FDataSetName = V ? V->UserName() : String();
  if (V) V->FreeNotification(this);
}

// A linked dataset is asked for its present name, so a renamed dataset is followed; the stored
// name serves only while no dataset is linked.
String TfrxView::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

// The name is kept even when no dataset of that name is found. The link is then empty, but
// DataSetName still returns the name, so it is not lost when the report is saved again.
void TfrxView::SetDataSetName(const String& V) {
  FDataSetName = V;
  TfrxDataSet* ds = V.empty() ? nullptr : FindDataSet(FDataSet, V);
  if (FDataSet && FDataSet != ds) FDataSet->RemoveFreeNotification(this);
  FDataSet = ds;
  if (ds) ds->FreeNotification(this);
}

void TfrxView::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxReportComponent::Notification(AComponent, Operation);
  // Without this the view would keep a pointer to a destroyed dataset. FDataSetName is left alone,
  // so the view still knows which dataset it belonged to.
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FDataSet)) FDataSet = nullptr;
}

bool TfrxView::IsDataField() const { return FDataSet && !FDataField.empty(); }

namespace {
// To = From, passed over when both are empty (a view's tag and link texts, saved and put back
// around every record, usually are).
void SaveText(String& To, const String& From) {
  if (!To.empty() || !From.empty()) To = From;
}
}  // namespace

// First step of the cycle for one printed record: the tag and link templates are saved here,
// GetData replaces their bracketed expressions by values, and AfterPrint puts the templates back.
// Without the save the next record would print the values of the first. Views without a tag or
// link have no FRareTexts and skip the copying.
void TfrxView::BeforePrint() {
  TfrxReportComponent::BeforePrint();
  if (TfrxRareTexts* t = FRareTexts.get()) {
    SaveText(t->TempTag, t->TagStr);
    SaveText(t->TempURL, t->URL);
  }
  if (TfrxReport* r = Report())
    if (TfsCustomVariable* self = r->SelfValue()) self->SetValue(ObjectToVar(this));  // "Self" is this view
}

void TfrxView::AfterPrint() {
  TfrxReportComponent::AfterPrint();
  // Restores the texts with their brackets, so that the next GetData evaluates them anew.
  if (TfrxRareTexts* t = FRareTexts.get()) {
    SaveText(t->TagStr, t->TempTag);
    SaveText(t->URL, t->TempURL);
  }
}

void TfrxView::GetData() {
  TfrxReportComponent::GetData();
  if (TfrxRareTexts* t = FRareTexts.get()) {
    // The search for '[' spares texts without expressions the parsing. The expansion overwrites
    // the text in place, which is why BeforePrint has to come first.
    if (Pos(u'[', t->TagStr) > 0) ExpandBracketedText(t->TagStr);
    if (Pos(u'[', t->URL) > 0) ExpandBracketedText(t->URL);
  }
}

// Replaces each bracketed expression in Expr by its value, from left to right. Positions are
// 1-based, hence the "- 1" at each access. Example with A = 42: in "Id [A]!" start is 4 and end is
// 6; three characters are erased, "42" is inserted, and the search goes on at 6, the "!".
void TfrxView::ExpandBracketedText(String& Expr) {
  TfrxReport* r = Report();
  Integer i = 1;
  while (true) {
    while (i <= static_cast<Integer>(Expr.size()) && Expr[static_cast<size_t>(i - 1)] != u'[') ++i;
    if (i > static_cast<Integer>(Expr.size())) return;
    String inner;
    Integer end = 0, start = i;
    FindBracketedExpression(Expr, u"[", u"]", inner, end, start);
    // Not found (or never closed): the rest stays as it is.
    if (end <= start || Expr[static_cast<size_t>(end - 1)] != u']') return;
    Expr.erase(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
    // Only a text that really holds an expression needs a report; a plain text never gets this
    // far.
    if (!r) throw EInvalidOperation(u"Report expressions need a report: " + inner);
    const String value = VarToStr(r->Calc(inner));
    Expr.insert(static_cast<size_t>(start - 1), value);
    // The search resumes behind the inserted value, so brackets that are part of the data are not
    // evaluated in turn and the loop always moves forward.
    i = start + static_cast<Integer>(value.size());
  }
}

// Stores the canvas, the scale and the device rectangle in fields that DrawBackground, DrawFrame,
// DrawFrameSide, DrawThickLine and DrawShape read. It has to run before any of them, and again
// whenever the bounds or the scale change.
void TfrxView::PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  FCanvas = Canvas;
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FOffsetX = OffsetX;
  FOffsetY = OffsetY;
  const Extended l = AbsLeft(), t = AbsTop();
  // The edges are rounded, not the size, so views that touch in the report also touch on the
  // device. At scale 1.5 a view from 1 to 2 covers pixels 2 to 3, and its neighbour starting at 2
  // begins at pixel 3; a width rounded on its own (1.5 to 2) would overlap it.
  FX = frxRound(OffsetX + ScaleX * l);
  FY = frxRound(OffsetY + ScaleY * t);
  FX1 = frxRound(OffsetX + ScaleX * (l + FWidth));
  FY1 = frxRound(OffsetY + ScaleY * (t + FHeight));
  if (FFrame->DropShadow()) {
    // The shadow lies within the view's bounds: the body shrinks by the shadow's width, and
    // DrawFrame paints the freed strips at the right and at the bottom.
    FX1 -= frxRound(ScaleX * FFrame->ShadowWidth());
    FY1 -= frxRound(ScaleY * FFrame->ShadowWidth());
  }
  FDX = FX1 - FX;
  FDY = FY1 - FY;
  FFrameWidth = frxRound(ScaleX * FFrame->Width());
}

void TfrxView::DrawBackground() {
  TCanvas* c = FCanvas;
  c->Brush()->SetStyle(FBrushStyle);
  if (FColor != clNone) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(Rect(FX, FY, FX1, FY1));
  }
  // A hatch in the frame colour over the fill; none when the frame has no colour.
  if (FBrushStyle >= bsHorizontal && FBrushStyle <= bsDiagCross && FFrame->Color() != clNone) {
    TBrush saved;
    // The canvas brush is put back afterwards, so that later drawing does not inherit the hatch.
    saved.Assign(c->Brush());
    c->Brush()->SetStyle(FBrushStyle);
    c->Brush()->SetColor(FFrame->Color());
    c->FillRect(Rect(FX, FY, FX1 + 1, FY1 + 1));
    c->SetBrush(&saved);
  }
}

// Draws a line of thickness w as w one-pixel lines side by side, centred on the given coordinates;
// this also gives thickness to dashed pens. A width of 0 draws one line and a negative width draws
// nothing.
void TfrxView::DrawThickLine(Integer x, Integer y, Integer x1, Integer y1, Integer w) {
  TCanvas* c = FCanvas;
  if (w == 0) w = 1;
  if (w < 0) return;
  // The lines are stacked across the longer direction; an exact diagonal counts as vertical. The
  // differences are taken in 64 bits so that extreme coordinates do not overflow.
  const bool horizontal = std::abs(Int64(x1) - x) > std::abs(Int64(y1) - y);
  // The offsets of the parallel lines: w = 3 gives -1 to 1 and w = 4 gives -2 to 1, so an even
  // width has its extra line on the top or left side.
  Int64 first = -(w / 2);
  Int64 last = first + w - 1;
  // Only the parallel lines that meet the clip are drawn (a damaged width of millions of
  // pixels would otherwise issue millions of calls).
  // The clip box is the whole device when there is no clip; a recording canvas keeps what
  // lies beyond its reference device, so it gets a generous bound instead.
  TRect clip{};
  if (c->IsMetafile() && !c->HasClip())
    clip = Rect(-(1 << 16), -(1 << 16), 1 << 16, 1 << 16);
  else
    c->GetClipBox(clip);
  const Int64 lo = horizontal ? std::min(y, y1) : std::min(x, x1);
  const Int64 hi = horizontal ? std::max(y, y1) : std::max(x, x1);
  const Int64 clipLo = horizontal ? clip.Top : clip.Left;
  const Int64 clipHi = horizontal ? clip.Bottom : clip.Right;
  // Offsets whose line would lie wholly outside the clip are cut off, with a line to spare.
  // Example: a horizontal line at y = 5, a million wide, under a clip from 0 to 100 shrinks from
  // -500000..499999 to -6..95, which is 102 lines. If nothing is left, first exceeds last and no
  // call is made.
  first = std::max(first, clipLo - hi - 1);
  last = std::min(last, clipHi - lo);
  // One canvas call draws the w lines side by side (each as MoveTo and LineTo would).
  if (first <= last)
    c->ParallelLines(x, y, x1, y1, static_cast<Integer>(first), static_cast<Integer>(last), horizontal);
}

// Draws one side in its own line's style, colour and width. Which other sides are visible matters
// too, since it decides how the ends meet at the corners. PrepareDrawing must have set the device
// rectangle.
void TfrxView::DrawFrameSide(TfrxFrameType Side) {
  TCanvas* c = FCanvas;
  TfrxFrameLine* line = Side == ftLeft    ? FFrame->LeftLine()
                        : Side == ftRight ? FFrame->RightLine()
                        : Side == ftTop   ? FFrame->TopLine()
                                          : FFrame->BottomLine();
  const TfrxFrameStyle style = line->Style();
  const Integer w = frxRound(line->Width() * FScaleX);
  c->Pen()->SetColor(line->Color());
  if (style == fsSolid || style == fsDouble) {
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(std::max(w, 0));
  } else {
    // Dashed styles need a pen one pixel wide, because simple GDI pens lose their dashes when
    // wider. The thickness comes from the thick helper, which draws w such lines next to each
    // other.
    c->Pen()->SetStyle(PenStyleOf(style));
    c->Pen()->SetWidth(1);
  }
  const bool vertical = Side == ftLeft || Side == ftRight;
  const TfrxFrameTypes typ = FFrame->Typ();
  // The start of a vertical side is the top and that of a horizontal side is the left; a neighbour
  // is a visible side that meets this one there.
  const bool startNeighbour = typ.Contains(vertical ? ftTop : ftLeft);
  const bool endNeighbour = typ.Contains(vertical ? ftBottom : ftRight);
  // The segment: a fixed coordinate and a run from s to e along the side.
  Integer fixed = Side == ftLeft ? FX : Side == ftRight ? FX1 : Side == ftTop ? FY : FY1;
  Integer s = vertical ? FY : FX;
  Integer e = vertical ? FY1 : FX1;
  if (Side == ftLeft && c->Pen()->Width() == 2 && FFrame->Style() != fsSolid) --s;
  // LineTo leaves out its end point, so the bottom side runs one pixel further to include the
  // corner at FX1.
  if (Side == ftBottom && c->Pen()->Width() == 1 && FFrame->Style() != fsSolid) ++e;
  auto line2 = [&](Integer f, Integer a, Integer b) {
    if (vertical) {
      c->MoveTo(f, a);
      c->LineTo(f, b);
    } else {
      c->MoveTo(a, f);
      c->LineTo(b, f);
    }
  };
  auto thick = [&](Integer f, Integer a, Integer b, Integer width) {
    if (vertical)
      DrawThickLine(f, a, f, b, width);
    else
      DrawThickLine(a, f, b, f, width);
  };
  if (style == fsSolid || style == fsDouble) {
    // An end with no neighbour is pulled in by half the width, because a square cap adds that much
    // again: with w = 4 the run starts 2 later and the cap brings it back to the edge. Where a
    // side does meet it, the run goes up to the corner and the cap fills it.
    if (!startNeighbour) s += w / 2;
    if (!endNeighbour) e -= w / 2;
  }
  switch (style) {
    case fsSolid: {
      // A geometric pen with square caps fills the corners where two sides meet.
      TPen saved;
      saved.Assign(c->Pen());
      c->Pen()->SetGeometric(true);
      c->Pen()->SetEndCap(pecSquare);
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetWidth(std::max(w, 1));
      c->Pen()->SetColor(line->Color());
      line2(fixed, s, e);
      c->SetPen(&saved);
      break;
    }
    case fsDouble: {
      // Example for a left side with w = 3 at x = 10, from 0 to 100, with top and bottom visible:
      // the outer line is at x = 7 from -3 to 103, the inner one at x = 13 from 3 to 97. For the
      // right and bottom sides the inner line is the one drawn first.
      const Integer d1 = startNeighbour ? w : 0;
      const Integer d2 = endNeighbour ? w : 0;
      const bool outerFirst = Side == ftLeft || Side == ftTop;
      // The outer line runs past the corners, the inner one stops short of them.
      if (outerFirst)
        line2(fixed - w, s - d1, e + d2);
      else
        line2(fixed - w, s + d1, e - d2);
      // Fills the gap between the two lines with the view's colour, then returns the pen to the
      // line's colour for the second line.
      if (FColor != clNone) {
        c->Pen()->SetColor(FColor);
        line2(fixed, s, e);
        c->Pen()->SetColor(line->Color());
      }
      if (outerFirst)
        line2(fixed + w, s + d1, e - d2);
      else
        line2(fixed + w, s - d1, e + d2);
      break;
    }
    case fsAltDot:
    case fsSquare: {
      // The spaces between the dots or squares show the view's colour: a solid line is laid down
      // first and the pattern is drawn over it.
      if (FColor != clNone) {
        c->Pen()->SetColor(FColor);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        thick(fixed, s, e, w);
      }
      TPen saved;
      saved.Assign(c->Pen());
      c->Pen()->SetGeometric(true);
      c->Pen()->SetStyle(psUserStyle);
      c->Pen()->SetColor(line->Color());
      c->Pen()->SetWidth(std::max(w, 1));
      const Cardinal uw = static_cast<Cardinal>(std::clamp(w, 1, 1 << 20));
      // At one pixel there is no room for round or square marks, so both styles become one pixel
      // on and one off.
      if (w <= 1) {
        c->Pen()->SetEndCap(pecFlat);
        c->Pen()->SetUserDash({1, 1});
      } else if (style == fsSquare) {
        c->Pen()->SetEndCap(pecFlat);
        c->Pen()->SetUserDash({uw, uw});
      } else {
        c->Pen()->SetEndCap(pecRound);
        // A dash of length 0 with a round cap is a dot of diameter w. With 2 * w from one dot to
        // the next, the free space between them equals one dot. The square style above gets the
        // same rhythm from a dash and a gap of w each.
        c->Pen()->SetUserDash({0, 2 * uw});
      }
      line2(fixed, s, e);
      c->SetPen(&saved);
      break;
    }
    default:
      thick(fixed, s, e, w);
      break;
  }
}

void TfrxView::DrawFrame() {
  TCanvas* c = FCanvas;
  if (FFrame->DropShadow()) {
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(FFrame->ShadowColor());
    const Integer a = frxRound(FFrame->ShadowWidth() * FScaleX);
    // DrawThickLine centres its lines, so a / 2 is added to make the strip begin at FX1: with a =
    // 4 it covers FX1 to FX1 + 3. Both strips start one shadow width in from the corner, which
    // gives the look of a shadow falling down and to the right.
    DrawThickLine(FX1 + a / 2, FY + a, FX1 + a / 2, FY1, a);
    const Integer b = frxRound(FFrame->ShadowWidth() * FScaleY);
    DrawThickLine(FX + b, FY1 + b / 2, FX1 + b, FY1 + b / 2, b);
  }
  // This comes after the shadow, so a view without visible sides can still have one. The
  // frame-wide colour and width decide here for all sides, whatever the single lines hold.
  if (FFrame->Typ().Empty() || FFrame->Color() == clNone || FFrame->Width() == 0) return;
  c->Brush()->SetStyle(bsSolid);
  // For styles with gaps the brush decides what shows between the dashes: the view's colour, or
  // what lies beneath when the view has none.
  if (FFrame->Style() != fsSolid) {
    if (FColor == clNone)
      c->Brush()->SetStyle(bsClear);
    else
      c->Brush()->SetColor(FColor);
  }
  for (TfrxFrameType side : {ftLeft, ftRight, ftTop, ftBottom})
    if (FFrame->Typ().Contains(side)) DrawFrameSide(side);
}

void TfrxView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  // The order matters: the device rectangle first, then the background, then the frame on top,
  // since the fill would otherwise cover the inner half of the frame lines.
  PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  DrawFrame();
}

// Collects the attributes in which this view differs from AComponent. If that is not a view, only
// the differences found by the base class are returned.
String TfrxView::Diff(TfrxComponent* AComponent) {
  String s = TfrxReportComponent::Diff(AComponent);
  auto* v = ObjectAs<TfrxView>(AComponent);
  if (!v) return s;
  if (FBrushStyle != v->FBrushStyle) AddAttr(s, u"BrushStyle", IntToStr(FBrushStyle));
  if (FAlign != v->FAlign) AddAttr(s, u"Align", IntToStr(FAlign));
  if (FColor != v->FColor) AddAttr(s, u"Color", IntToStr(FColor));
  s += FFrame->Diff(v->FFrame.get());
  if (FCursor != v->FCursor) AddAttr(s, u"Cursor", IntToStr(FCursor));
  if (FPrintable != v->FPrintable) AddAttr(s, u"Printable", BoolText(FPrintable));
  // Tag and link are free text and end up inside XML attributes, so they are escaped; the other
  // values are numbers or Boolean words.
  if (TagStr() != v->TagStr()) AddAttr(s, u"TagStr", EscapeXMLText(TagStr()));
  if (URL() != v->URL()) AddAttr(s, u"URL", EscapeXMLText(URL()));
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxShapeView

TfrxShapeView::TfrxShapeView(TComponent* AOwner) : TfrxView(AOwner) { FComponentStyle.Exclude(csDefaultDiff); }

// The flags choose the kind of shape to create. A value above skDiagonal2 is no shape kind and
// leaves the present one.
void TfrxShapeView::DesignCreated(Word Flags) {
  if (Flags <= skDiagonal2) FShape = static_cast<TfrxShapeKind>(Flags);
}

String TfrxShapeView::GetDescription() const { return GetResourceTable()->Get(u"obShape"); }

String TfrxShapeView::Diff(TfrxComponent* AComponent) {
  String s = TfrxView::Diff(AComponent);
  if (auto* v = ObjectAs<TfrxShapeView>(AComponent))
    if (FShape != v->FShape) AddAttr(s, u"Shape", IntToStr(FShape));
  return s;
}

// Draws the outline and fill with the pen and brush that Draw has set; the diagonals have no area
// and use the pen alone. The "+ 1" on rectangles and ellipses is there because GDI leaves out the
// right and bottom edges, and the border should reach FX1 and FY1.
void TfrxShapeView::DrawShape() {
  TCanvas* c = FCanvas;
  switch (FShape) {
    case skRectangle:
      c->Rectangle(FX, FY, FX1 + 1, FY1 + 1);
      break;
    case skRoundRectangle: {
      // A curve sets the corner size in tens of pixels before scaling: 2 at scale 1 gives 20. With
      // 0 it is a quarter of the shorter side, so 200 by 80 gives 20 too. The clamp keeps it from
      // going negative for a view with a negative size and from outgrowing the shape.
      Integer r = FCurve != 0 ? frxRound(FCurve * FScaleX * 10) : std::min(FDX, FDY) / 4;
      r = std::clamp(r, 0, std::max({FDX, FDY, 0}) + 1);
      c->RoundRect(FX, FY, FX1 + 1, FY1 + 1, r, r);
      break;
    }
    case skEllipse:
      c->Ellipse(FX, FY, FX1 + 1, FY1 + 1);
      break;
    case skTriangle:
      c->Polygon(std::vector<TPoint>{{FX1, FY1}, {FX, FY1}, {FX + FDX / 2, FY}, {FX1, FY1}});
      break;
    case skDiamond:
      c->Polygon(std::vector<TPoint>{{FX + FDX / 2, FY}, {FX1, FY + FDY / 2}, {FX + FDX / 2, FY1}, {FX, FY + FDY / 2}});
      break;
    case skDiagonal1:
      DrawThickLine(FX, FY1, FX1, FY, FFrameWidth);
      break;
    case skDiagonal2:
      DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
      break;
  }
}

void TfrxShapeView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  // One complete drawing of the shape at its present bounds. It calls PrepareDrawing itself,
  // because a double frame runs it a second time after the bounds have moved.
  auto once = [&]() {
    PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    TCanvas* c = FCanvas;
    c->Pen()->SetColor(FFrame->Color());
    c->Pen()->SetWidth(std::max(FFrameWidth, 0));
    // A shape has one outline, so the frame-wide style, colour and width apply and the four single
    // lines are not used. Without a frame colour the outline is left out.
    c->Pen()->SetStyle(FFrame->Color() == clNone ? psClear : PenStyleOf(FFrame->Style()));
    c->Brush()->SetStyle(bsSolid);
    c->SetBkMode(OPAQUE);
    // A brush other than solid takes two passes: the shape filled with its colour, if it has one,
    // and then the shape again with the pattern in the frame's colour. One pass could not show
    // both colours.
    if (FBrushStyle != bsSolid) {
      if (FColor != clNone) {
        c->Brush()->SetColor(FColor);
        DrawShape();
      }
      c->Brush()->SetStyle(FBrushStyle);
      c->Brush()->SetColor(FFrame->Color());
      DrawShape();
    } else {
      if (FColor != clNone)
        c->Brush()->SetColor(FColor);
      else
        c->Brush()->SetStyle(bsClear);
      DrawShape();
    }
  };
  if (FFrame->Style() != fsDouble) {
    once();
    return;
  }
  // A double frame: the shape at its bounds and again inset, both with solid lines.
  const Extended l = FLeft, t = FTop, w = FWidth, h = FHeight;
  const Extended fw = FFrame->Width();
  // From here on the object itself is altered for the sake of drawing. Style and bounds are put
  // back on both ways out, after the second pass and in the handler, so both lists of restoring
  // calls must cover everything changed in between.
  FFrame->SetStyle(fsSolid);
  try {
    once();
    switch (FShape) {
      case skRectangle:
      case skRoundRectangle:
      case skEllipse:
        // The insets are in report units, before scaling: a frame width of 1 on a 100 by 50
        // rectangle gives an inner one of 96 by 46, moved by 2. That leaves a gap between the two
        // outlines.
        SetBounds(l + 2 * fw, t + 2 * fw, w - 4 * fw, h - 4 * fw);
        break;
      case skTriangle:
        // Slanted sides need a larger inset than straight ones to keep a visible gap. The top and
        // the sides move in by 4 widths, the flat base by only 2 (4 from the top, 6 less in
        // height).
        SetBounds(l + 4 * fw, t + 4 * fw, w - 8 * fw, h - 6 * fw);
        break;
      case skDiamond:
        SetBounds(l + 3 * fw, t + 3 * fw, w - 6 * fw, h - 6 * fw);
        break;
      default:
        // A diagonal has no inside, so its second line is the same one shifted to the right.
        SetLeft(l + 2 * fw);
        break;
    }
    once();
  } catch (...) {
    // The same restoring as below, followed by a rethrow, so that a failed drawing does not leave
    // the report object smaller or with a solid frame.
    FFrame->SetStyle(fsDouble);
    SetLeft(l);
    SetTop(t);
    SetWidth(w);
    SetHeight(h);
    throw;
  }
  FFrame->SetStyle(fsDouble);
  SetLeft(l);
  SetTop(t);
  SetWidth(w);
  SetHeight(h);
}

// ---------------------------------------------------------------------------------------
// Registration of the view classes (called by the report model's start-up)

void frxRegisterViewClasses() {
  // Registration lets the classes be found by name when a report is read, so it has to happen
  // before the first report is loaded. A new view class defined in the model needs an entry here
  // or in a similar list.
  RegisterClasses({TfrxFrame::StaticClass(), TfrxHighlight::StaticClass(), TfrxLineView::StaticClass(),
                   TfrxPictureView::StaticClass(), TfrxShapeView::StaticClass(),
                   TfrxCustomLineView::StaticClass()});
}
