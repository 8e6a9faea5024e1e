/*
 * Keeps the page, text, line and command objects of a dot-matrix report on a grid of character
 * cells. The overridden bounds setters turn a value into whole cells, by rounding or cutting, and
 * then hand it to the base class setter, so the stored bounds are already snapped. Paper sizes are
 * held in millimetres and are converted to report units, snapped and converted back. The printer
 * style set lives beside the font: objects with ParentFont copy it from the page, and setting an
 * object's own style ends that link. The startup routine registers the classes, the shutdown
 * routine removes them.
 */
#include "report/model/frxDMPClass.h"

#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass_memoprops.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxXML.h"

namespace {

constexpr Extended kW = fr1CharX, kH = fr1CharY;

using frxattrs::AddAttr;

// Whole cells by rounding or by cutting towards zero; values no page can have stay as they
// are (they only come from damaged templates).
bool Snappable(Extended V, Extended Cell) {
  // The limit keeps the quotient well inside Int64 (about 9.2e18), so Trunc and Round cannot
  // overflow. The cast to double also turns away an Extended too large for double, which becomes
  // infinite.
  return std::isfinite(static_cast<double>(V)) && std::fabs(V / Cell) < 1e15L;
}
Extended TruncCells(Extended V, Extended Cell) {
  // With a cell of 9.6, 25 is 2.6 cells, cut to 2, giving 19.2; frxRoundToCells makes it 3 cells,
  // 28.8. Negative values move towards zero: -12 becomes -9.6.
  return Snappable(V, Cell) ? static_cast<Extended>(Trunc(V / Cell)) * Cell : V;
}

// Millimetres rounded (or cut) to whole cells.
Extended RoundMM(Extended MM, Extended Cell) { return frxRoundToCells(MM * fr01cm, Cell) / fr01cm; }
// The grid is defined in report units, not millimetres, hence the conversion before the cut and
// back after it.
Extended TruncMM(Extended MM, Extended Cell) { return TruncCells(MM * fr01cm, Cell) / fr01cm; }

}  // namespace

Extended frxRoundToCells(Extended V, Extended Cell) {
  return Snappable(V, Cell) ? static_cast<Extended>(Round(V / Cell)) * Cell : V;
}

namespace {

// Three of the nine printer styles have a screen counterpart. The others have no effect on the
// screen font and survive only in the style set.
TFontStyles ScreenStyles(TfrxDMPFontStyles S) {
  TFontStyles r;
  if (S.Contains(fsxBold)) r.Include(fsBold);
  if (S.Contains(fsxItalic)) r.Include(fsItalic);
  if (S.Contains(fsxUnderline)) r.Include(fsUnderline);
  return r;
}

// Sets the font to "Courier New" 12 with the screen styles of S, without notifying.
void ResetFont(TFont* F, TfrxDMPFontStyles S) {
  // The handler is set aside so that the three changes below do not each notify the font's owner.
  auto saved = F->OnChange;
  F->OnChange = nullptr;
  F->SetName(u"Courier New");
  F->SetSize(12);
  F->SetStyle(ScreenStyles(S));
  F->OnChange = saved;
}

// Nil when the object's page is of another class; callers must check before reading the style.
TfrxDMPPage* DMPPageOf(const TfrxComponent* C) { return ObjectAs<TfrxDMPPage>(C->Page()); }

}  // namespace

FENWIC_PUBLISHED(TfrxDMPPage, TfrxReportPage) {
  P.Prop(u"FontStyle", &TfrxDMPPage::FontStyle, &TfrxDMPPage::SetFontStyle).Default(TfrxDMPFontStyles{});
}

FENWIC_PUBLISHED(TfrxDMPMemoView, TfrxCustomMemoView) {
  frxPublishMemoProps(P, {u"AutoWidth", u"AllowExpressions", u"DataField", u"DataSet", u"DataSetName",
                          u"DisplayFormat", u"ExpressionDelimiters", u"FlowTo"});
  // Stored only for an object with its own style. Reading the property back goes through
  // SetFontStyle, which switches ParentFont off, so storing an inherited style would cut the
  // object loose from its page.
  P.Prop(u"FontStyle", &TfrxDMPMemoView::FontStyle, &TfrxDMPMemoView::SetFontStyle)
      .Stored(std::function<bool(const TfrxDMPMemoView*)>([](const TfrxDMPMemoView* m) { return !m->ParentFont(); }));
  frxPublishMemoProps(P, {u"Frame", u"HAlign", u"HideZeros", u"Memo", u"ParentFont", u"RTLReading",
                          u"SuppressRepeated", u"WordWrap"});
  P.Prop(u"TruncOutboundText", &TfrxDMPMemoView::TruncOutboundText, &TfrxDMPMemoView::SetTruncOutboundText)
      .Default(false);
  frxPublishMemoProps(P, {u"VAlign"});
}

FENWIC_PUBLISHED(TfrxDMPLineView, TfrxCustomLineView) {
  using L = TfrxCustomLineView;
  P.Prop(u"ArrowEnd", &L::ArrowEnd, &L::SetArrowEnd).Default(false);
  // A default has to equal the value a new line starts with, because a property at its default is
  // left out when the object is written.
  P.Prop(u"ArrowLength", &L::ArrowLength, &L::SetArrowLength).Default(20);
  P.Prop(u"ArrowSolid", &L::ArrowSolid, &L::SetArrowSolid).Default(false);
  P.Prop(u"ArrowStart", &L::ArrowStart, &L::SetArrowStart).Default(false);
  P.Prop(u"ArrowWidth", &L::ArrowWidth, &L::SetArrowWidth).Default(5);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"Diagonal", &L::Diagonal, &L::SetDiagonal).Default(false);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"FontStyle", &TfrxDMPLineView::FontStyle, &TfrxDMPLineView::SetFontStyle)
      .Stored(std::function<bool(const TfrxDMPLineView*)>([](const TfrxDMPLineView* m) { return !m->ParentFont(); }));
  P.Prop(u"ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(true);
}

FENWIC_PUBLISHED(TfrxDMPCommand, TfrxView) {
  P.Prop(u"Command", &TfrxDMPCommand::Command, &TfrxDMPCommand::SetCommand);
}

// ---------------------------------------------------------------------------------------
// TfrxDMPPage

TfrxDMPPage::TfrxDMPPage(TComponent* AOwner) : TfrxReportPage(AOwner) {
  // The report page's creation chose its paper before this part existed: again, on cells.
  SetPaperSize(FPaperSize);
  ResetFontOptions();
}

void TfrxDMPPage::ResetFontOptions() { ResetFont(FFont.get(), FFontStyle); }

void TfrxDMPPage::SetFontStyle(TfrxDMPFontStyles Value) {
  FFontStyle = Value;
  // The page font must be rebuilt before the loop, since the objects take over the page's settings
  // there.
  ResetFontOptions();
  // Setting ParentFont to true again looks redundant but makes the object fetch the new style. The
  // loop runs over a copy of the list.
  for (TfrxComponent* c : frxListCopy<TfrxComponent>(AllObjects()))
    if (c->ParentFont()) c->SetParentFont(true);
}

void TfrxDMPPage::SetDefaults() {
  TfrxReportPage::SetDefaults();
  FLeftMargin = kW / fr01cm;
  FRightMargin = kW / fr01cm;
  FTopMargin = kH / fr01cm;
  FBottomMargin = kH / fr01cm;
  // Cut rather than rounded, so the default paper never grows beyond the size chosen by the base
  // class. The fields are written directly because SetPaperWidth and SetPaperHeight would round.
  FPaperWidth = TruncMM(FPaperWidth, kW);
  FPaperHeight = TruncMM(FPaperHeight, kH);
  UpdateDimensions();
}

void TfrxDMPPage::SetPaperWidth(Extended Value) {
  TfrxReportPage::SetPaperWidth(Value);
  // The base class has stored the raw value by now; the dimensions are updated again so that they
  // follow the rounded one.
  FPaperWidth = RoundMM(FPaperWidth, kW);
  UpdateDimensions();
}

void TfrxDMPPage::SetPaperHeight(Extended Value) {
  TfrxReportPage::SetPaperHeight(Value);
  FPaperHeight = RoundMM(FPaperHeight, kH);
  UpdateDimensions();
}

void TfrxDMPPage::SetPaperSize(Integer Value) {
  TfrxReportPage::SetPaperSize(Value);
  FPaperWidth = RoundMM(FPaperWidth, kW);
  FPaperHeight = RoundMM(FPaperHeight, kH);
  UpdateDimensions();
}

// ---------------------------------------------------------------------------------------
// TfrxDMPMemoView

TfrxDMPMemoView::TfrxDMPMemoView(TComponent* AOwner) : TfrxCustomMemoView(AOwner) { ResetFontOptions(); }

String TfrxDMPMemoView::GetDescription() const { return GetResourceTable()->Get(u"obDMPText"); }

void TfrxDMPMemoView::ResetFontOptions() {
  ResetFont(FFont.get(), FFontStyle);
  // Extra character spacing or gaps would move the text off the cell grid.
  FCharSpacing = 0;
  FLineSpacing = 1;
  FGapX = 0;
  FGapY = 0;
}

void TfrxDMPMemoView::SetFontStyle(TfrxDMPFontStyles Value) {
  FFontStyle = Value;
  // Passing false leaves the style just stored untouched; true would overwrite it with the page's.
  // The font is rebuilt last, from the new style.
  SetParentFont(false);
  ResetFontOptions();
}

void TfrxDMPMemoView::SetParentFont(bool Value) {
  TfrxCustomMemoView::SetParentFont(Value);
  // Off a dot-matrix page there is no style to inherit, and the object keeps the one it has.
  if (Value)
    if (TfrxDMPPage* p = DMPPageOf(this)) FFontStyle = p->FontStyle();
}

void TfrxDMPMemoView::SetLeft(Extended Value) {
  // For a right-aligned object rounding could push the left edge up to half a cell to the right;
  // cutting a position of zero or more never does. So 25 becomes 19.2 there and 28.8 otherwise.
  TfrxCustomMemoView::SetLeft(FAlign == baRight ? TruncCells(Value, kW) : frxRoundToCells(Value, kW));
}
void TfrxDMPMemoView::SetTop(Extended Value) { TfrxCustomMemoView::SetTop(frxRoundToCells(Value, kH)); }
void TfrxDMPMemoView::SetWidth(Extended Value) { TfrxCustomMemoView::SetWidth(frxRoundToCells(Value, kW)); }
void TfrxDMPMemoView::SetHeight(Extended Value) { TfrxCustomMemoView::SetHeight(frxRoundToCells(Value, kH)); }

void TfrxDMPMemoView::SetBoundsDirect(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight) {
  // The qualified calls go straight to the base class and so pass by the snapping setters above.
  TfrxCustomMemoView::SetLeft(ALeft);
  TfrxCustomMemoView::SetTop(ATop);
  TfrxCustomMemoView::SetWidth(AWidth);
  TfrxCustomMemoView::SetHeight(AHeight);
}

Extended TfrxDMPMemoView::CalcHeight() { return frxRoundToCells(TfrxCustomMemoView::CalcHeight(), kH); }
Extended TfrxDMPMemoView::CalcWidth() { return frxRoundToCells(TfrxCustomMemoView::CalcWidth(), kW); }

void TfrxDMPMemoView::DrawFrame() {
  // The base class draws from these four device coordinates, so they must be set first. With scale
  // 1 and no offset, an object at 28.8 gets its left frame edge at 24 before rounding to pixels,
  // the same mid-cell position TfrxDMPLineView::SetLeft produces.
  FX = frxRound((AbsLeft() - kW / 2) * FScaleX + FOffsetX);
  FY = frxRound((AbsTop() - kH / 2) * FScaleY + FOffsetY);
  FX1 = frxRound((AbsLeft() + FWidth + kW / 2) * FScaleX + FOffsetX);
  FY1 = frxRound((AbsTop() + FHeight + kH / 2) * FScaleY + FOffsetY);
  TfrxCustomMemoView::DrawFrame();
}

String TfrxDMPMemoView::Diff(TfrxComponent* AComponent) {
  String s = TfrxCustomMemoView::Diff(AComponent);
  // The style is compared only with another object of this class. The mask 0x1FF keeps nine bits,
  // one for each member of TfrxDMPFontStyle.
  if (auto* m = ObjectAs<TfrxDMPMemoView>(AComponent))
    if (FFontStyle != m->FFontStyle) AddAttr(s, u"FontStyle", IntToStr(Int64(FFontStyle.Bits() & 0x1FF)));
  return s;
}

String TfrxDMPMemoView::GetoutBoundText() {
  // An object 48 wide and 34 high holds 5 characters on each of 2 lines. A size that cannot be
  // snapped counts as zero, which gives an empty text.
  const Int64 lines = Snappable(FHeight, kH) ? Round(FHeight / kH) : 0;
  const Int64 chars = Snappable(FWidth, kW) ? Round(FWidth / kW) : 0;
  String r;
  for (Integer i = 0; i < FMemo->Count() && i < lines; ++i) {
    const String line = FMemo->Strings(i);
    // The clamp stops a negative width from turning into a huge size_t. The memo's lines are taken
    // as they are, without wrapping, and FTruncOutboundText is not consulted here.
    r.append(line, 0, static_cast<size_t>(std::clamp<Int64>(chars, 0, static_cast<Int64>(line.size()))));
    r += u"\r\n";
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// TfrxDMPLineView

String TfrxDMPLineView::GetDescription() const { return GetResourceTable()->Get(u"obDMPLine"); }

void TfrxDMPLineView::SetLeft(Extended Value) {
  // Puts the line in the middle of a cell: 25 is cut to 19.2 and moved to 24. Right-aligned, 20
  // rounds to 19.2 and moves back to 14.4. Below zero the half cell is subtracted, as cutting goes
  // towards zero: -12 gives -9.6, then -14.4.
  if (Snappable(Value, kW)) {
    if (Value < 0)
      Value = TruncCells(Value, kW) - kW / 2;
    else if (FAlign == baRight)
      Value = frxRoundToCells(Value, kW) - kW / 2;
    else
      Value = TruncCells(Value, kW) + kW / 2;
  }
  TfrxCustomLineView::SetLeft(Value);
}

void TfrxDMPLineView::SetTop(Extended Value) {
  // With a cell height of 17, 40 is cut to 34 and then moved to the middle of that row, 42.5.
  if (Snappable(Value, kH)) Value = TruncCells(Value, kH) + kH / 2;
  TfrxCustomLineView::SetTop(Value);
}

void TfrxDMPLineView::SetWidth(Extended Value) {
  // A line stretched to its parent's width is cut so that snapping cannot make it longer than the
  // width given.
  TfrxCustomLineView::SetWidth(FAlign == baWidth ? TruncCells(Value, kW) : frxRoundToCells(Value, kW));
}

void TfrxDMPLineView::SetFontStyle(TfrxDMPFontStyles Value) {
  FFontStyle = Value;
  // Ends the link to the page's style; unlike the text object, no screen font is rebuilt.
  SetParentFont(false);
}

void TfrxDMPLineView::SetParentFont(bool Value) {
  TfrxCustomLineView::SetParentFont(Value);
  if (Value)
    if (TfrxDMPPage* p = DMPPageOf(this)) FFontStyle = p->FontStyle();
}

String TfrxDMPLineView::Diff(TfrxComponent* AComponent) {
  String s = TfrxCustomLineView::Diff(AComponent);
  if (auto* m = ObjectAs<TfrxDMPLineView>(AComponent))
    if (FFontStyle != m->FFontStyle) AddAttr(s, u"FontStyle", IntToStr(Int64(FFontStyle.Bits() & 0x1FF)));
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxDMPCommand

String TfrxDMPCommand::GetDescription() const { return GetResourceTable()->Get(u"obDMPCmd"); }

// Only the position snaps; the class leaves width and height to TfrxView.
void TfrxDMPCommand::SetLeft(Extended Value) { TfrxView::SetLeft(frxRoundToCells(Value, kW)); }
void TfrxDMPCommand::SetTop(Extended Value) { TfrxView::SetTop(frxRoundToCells(Value, kH)); }

namespace {
Char CommandChar(const String& Code, bool Hex) {
  // The "$" prefix makes StrToInt read the code as hexadecimal.
  const Integer v = StrToInt(Hex ? u"$" + Code : Code);
  // Without this check the cast would wrap silently: 65601 would become 65, the letter A.
  if (v < 0 || v > 0xFFFF) throw EConvertError(u"'" + Code + u"' is not a valid character code");
  return static_cast<Char>(v);
}
}  // namespace

String TfrxDMPCommand::ToChr() const {
  String r;
  if (!FCommand.empty() && FCommand[0] == u'#') {
    // The added "#" closes the last code, so the loop needs no special case after it. For #27#64
    // the codes are cut out at positions 3 and 6, giving characters 27 and 64. Two "#" in a row,
    // or one at the end, yield an empty code, which raises EConvertError.
    const String s = FCommand + u"#";
    size_t from = 1;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i] == u'#') {
        r += CommandChar(s.substr(from, i - from), false);
        from = i + 1;
      }
    return r;
  }
  // Hexadecimal pairs; a single digit left over at the end is dropped.
  for (size_t i = 1; i < FCommand.size(); i += 2) r += CommandChar(FCommand.substr(i - 1, 2), true);
  return r;
}

String TfrxDMPCommand::Diff(TfrxComponent* AComponent) {
  String s = TfrxView::Diff(AComponent);
  if (auto* c = ObjectAs<TfrxDMPCommand>(AComponent))
    if (FCommand != c->FCommand) AddAttr(s, u"Command", EscapeXMLText(FCommand));
  return s;
}

// ---------------------------------------------------------------------------------------
// Registration

void frxDMPClassStartup() {
  RegisterClass(TfrxDMPPage::StaticClass());
  // The registry must exist by this point, as it is used without a check. The page goes through
  // RegisterClass alone; the three objects are registered under ctDMP.
  TfrxObjectCollection* reg = GetObjectRegistry();
  reg->RegisterObject1(TfrxDMPMemoView::StaticClass(), nullptr, String(), String(), 0, 2, {ctDMP});
  reg->RegisterObject1(TfrxDMPLineView::StaticClass(), nullptr, String(), String(), 0, 5, {ctDMP});
  reg->RegisterObject1(TfrxDMPCommand::StaticClass(), nullptr, String(), String(), 0, 21, {ctDMP});
}

void frxDMPClassShutdown() {
  UnRegisterClass(TfrxDMPPage::StaticClass());
  // The registry may already be gone at shutdown, and then there is nothing to remove from it.
  if (TfrxObjectCollection* reg = GetObjectRegistry()) {
    reg->Unregister(TfrxDMPMemoView::StaticClass());
    reg->Unregister(TfrxDMPLineView::StaticClass());
    reg->Unregister(TfrxDMPCommand::StaticClass());
  }
}
