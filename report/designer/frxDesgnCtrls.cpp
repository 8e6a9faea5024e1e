/*
 * Works out and draws the designer's rulers, passes keys from the scroll box to its children, and
 * runs the drop-down colour and line pickers. The ruler keeps arithmetic and drawing apart:
 * frxRulerMarks computes the coordinates and TfrxRuler::Paint draws them. A picker creates its own
 * pop-up form while it is being constructed. Mouse and keyboard then both end in Choose with a
 * client point, which stores the value, fires the event and ends the pop-up. Choose has to run
 * inside a TBusyScope, since the event handler may end the form the picker lives on. The colour
 * pickers share one palette, which also receives the custom colours.
 */
#include "report/designer/frxDesgnCtrls.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "report/designer/frxPopupForm.h"

FENWIC_PUBLISHED(TfrxRuler, TPanel) {
  using R = TfrxRuler;
  // The defaults given here repeat the field initialisers of the class (0, 0, ruPixels, 0); change
  // both together.
  P.Prop(u"Offset", &R::Offset, &R::SetOffset).Default(0);
  P.Prop(u"Scale", &R::Scale, &R::SetScale).NoDefault();
  P.Prop(u"Start", &R::Start, &R::SetStart).Default(0);
  P.Prop(u"Units", &R::Units, &R::SetUnits).Default(ruPixels);
  P.Prop(u"Position", &R::Position, &R::SetPosition).NoDefault();
  P.Prop(u"Size", &R::Size, &R::SetSize).Default(0);
}
// TfrxCustomSelector has pure virtual methods, so it is the one selector registered without being
// creatable.
FENWIC_IMPLEMENT_CREATABLE(TfrxScrollBox, TScrollBox)
FENWIC_IMPLEMENT_CLASS(TfrxCustomSelector, TPanel)
FENWIC_IMPLEMENT_CREATABLE(TfrxColorSelector, TfrxCustomSelector)
FENWIC_IMPLEMENT_CREATABLE(TfrxLineSelector, TfrxCustomSelector)

// ---------------------------------------------------------------------------------------------
// Ruler
// ---------------------------------------------------------------------------------------------

namespace {

// The nearest integer, halves to the even neighbour; callers keep X within a few million.
Integer NearestInt(Extended X) { return static_cast<Integer>(std::nearbyint(static_cast<double>(X))); }

// Coordinates beyond this are off every screen; marks there are never drawn.
constexpr Extended FarAway = 1.0e7L;

}  // namespace

// Works in steps, the smallest tick distance in pixels. A labelled tick comes every M steps and a
// middle tick every H. Coordinates are first taken from the ruler's origin and then shifted by D
// into the control, so scrolling (Start) and the strip's margin (Offset) enter in one place.
TfrxRulerMarks frxRulerMarks(TfrxRulerUnits Units, bool Vertical, Extended Scale, Integer Offset, Integer Start,
                             Integer Length, Extended Position, const std::function<Integer(const String&)>& LabelWidth) {
  TfrxRulerMarks out;
  // A character cell is 17 pixels high and 9.6 wide.
  Extended step, C = Vertical ? 17.0L : 9.6L;
  // Ten steps make one centimetre, inch or character cell in the label numbering. Pixels replace
  // these values below with 100 and 50.
  Integer M = 10, H = 5;
  switch (Units) {
    // At 96 pixels per inch a millimetre is 96 / 25.4 = 3.7795 pixels and a tenth of an inch is
    // 9.6.
    case ruCM: step = 3.77953L * Scale; break;
    case ruInches: step = 9.6L * Scale; break;
    case ruChars: step = C * Scale / 10; break;
    default:
      step = Scale;
      M = 100;
      H = 50;
      break;
  }
  // Written as !(step > 0) so that a NaN scale is caught too. A zero step would keep the walk
  // below from ever reaching Length.
  if (!(step > 0) || !std::isfinite(static_cast<double>(step)) || step > FarAway) return out;
  const Extended G = step * M;
  Integer D = Offset - Start;
  // Character marks sit in the middle of their cell: at scale 1 that is 4.8, rounded to 5 pixels
  // across, and 8.5, rounded to the even 8 pixels down.
  if (Units == ruChars) D += NearestInt(C * Scale / 2);

  // The position line.
  if (std::isfinite(static_cast<double>(Position))) {
    // Position is in whole units while step is a tenth of one, hence the factor 10: 2 cm at scale
    // 1 is 2 * 3.77953 * 10 = 75.6, so 76 pixels from the origin.
    Extended q = Position * step;
    if (Units != ruPixels) q *= 10;
    // Tested before rounding, so that the conversion to Integer stays in range.
    if (std::fabs(static_cast<double>(q)) < FarAway) {
      const Integer at = NearestInt(q) + D;
      // A position scrolled off in front of the strip is left out instead of being drawn over the
      // margin.
      if (at >= Offset) {
        out.HasPosition = true;
        out.PositionAt = at;
      }
    }
  }

  // Ticks four labelled periods apart under one pixel would all fall on each other.
  if (G * 4 < 1 || Length <= 0) return out;
  // Outside pixels the step index counts tenths, so i = 20 is labelled 2.
  auto labelText = [&](Int64 i) { return IntToStr(Units == ruPixels ? i : i / 10); };
  Int64 widestNumber = static_cast<Int64>(NearestInt(Length / step)) + Start;
  if (Units != ruPixels) widestNumber /= 10;
  const Integer W = LabelWidth ? LabelWidth(IntToStr(widestNumber)) : 0;
  // Labels are thinned out when they would crowd. With centimetres at scale 1, G is 37.8: a 30
  // pixel label exceeds 0.7 * G = 26.5 but not 1.5 * G = 56.7, so P is 20 and only every second
  // centimetre is labelled.
  const Integer P = W > 1.5L * G ? 4 * M : W > 0.7L * G ? 2 * M : M;
  // Only multiples of the period that can show anything are visited: minor ticks vanish
  // below 41 pixels per major period and middle ticks below 21.
  const Integer stride = G < 21 ? M : G < 41 ? H : 1;
  for (Int64 i = 0;; i += stride) {
    // Multiplied out anew for each mark rather than summed up, so rounding errors do not build up
    // along the ruler.
    const Extended p = i * step;
    if (!(p < Length)) break;
    Integer f;
    // The origin gets neither tick nor label, because the label test below asks for f == 6.
    if (i == 0) f = 0;
    else if (i % M == 0) f = 6;
    else if (i % H == 0) f = 4;
    else f = Units == ruPixels ? 0 : 2;
    if (f == 2 && G < 41) f = 0;
    if (f == 4 && G < 21) f = 0;
    const Integer at = NearestInt(p) + D;
    if (at < Offset) continue;
    // A major tick gives way to its number when it falls on the label period; the major ticks
    // between labels are drawn 6 pixels long.
    if (f == 6 && i % P == 0) out.Marks.push_back({at, 0, labelText(i)});
    else if (f > 0) out.Marks.push_back({at, f, String()});
  }
  return out;
}

// Double buffering goes with WMEraseBkgnd, which reports the background as done: Paint fills the
// whole area itself, and the buffer hides the steps in between.
TfrxRuler::TfrxRuler(TComponent* AOwner) : TPanel(AOwner) {
  FScale = 1;
  SetDoubleBuffered(true);
}

// Like the other setters of the ruler, this stores the value unchecked and repaints even if it is
// the same; unusable scales are dealt with in frxRulerMarks.
void TfrxRuler::SetOffset(Integer Value) {
  FOffset = Value;
  Invalidate();
}
void TfrxRuler::SetScale(Extended Value) {
  FScale = Value;
  Invalidate();
}
void TfrxRuler::SetStart(Integer Value) {
  FStart = Value;
  Invalidate();
}
void TfrxRuler::SetUnits(TfrxRulerUnits Value) {
  FUnits = Value;
  Invalidate();
}
void TfrxRuler::SetPosition(Extended Value) {
  FPosition = Value;
  Invalidate();
}
void TfrxRuler::SetSize(Integer Value) {
  FSize = Value;
  Invalidate();
}

// Selects the drawing font on the canvas before measuring, because label widths decide the label
// period. The canvas keeps that font afterwards.
TfrxRulerMarks TfrxRuler::Marks() {
  TCanvas* c = Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(7);
  // Start is added because the walk begins at the origin, which lies Start pixels before the
  // visible part: a width of 500 scrolled by 200 needs marks up to 700.
  const Integer length = FSize != 0 ? FSize : (Vertical() ? Height() : Width()) + FStart;
  return frxRulerMarks(FUnits, Vertical(), FScale, FOffset, FStart, length, FPosition,
                       [c](const String& s) { return c->TextWidth(s); });
}

void TfrxRuler::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, Width(), Height()));
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(7);
  // Marks measures its labels with upright text, so the rotation is cleared here and set only
  // after the call to Marks.
  c->Font()->SetOrientation(0);
  c->Brush()->SetColor(clWindow);
  const bool vertical = Vertical();
  if (vertical) c->FillRect(Rect(3, FOffset, Width() - 5, FSize != 0 ? FOffset + FSize : Height()));
  else c->FillRect(Rect(FOffset, 3, FSize != 0 ? FOffset + FSize : Width(), Height() - 5));

  TfrxRulerMarks marks = Marks();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsClear);
  // Orientation counts tenths of a degree: 900 turns the text a quarter turn, so it reads upwards.
  if (vertical) c->Font()->SetOrientation(900);
  for (const TfrxRulerMark& m : marks.Marks) {
    if (m.Length == 0) {
      const Integer tw = c->TextWidth(m.Text);
      // Upward text starts at its lower end, so half its width is added to the tick position here,
      // where the horizontal ruler subtracts it.
      if (vertical) c->TextOut(Width() - c->TextHeight(m.Text) - 6, m.At + tw / 2 + 1, m.Text);
      else c->TextOut(m.At - tw / 2 + 1, 4, m.Text);
    } else {
      // Centres the tick across the 13 pixels from 3 to 16: a length of 6 starts at 6, a length of
      // 4 at 7 and a length of 2 at 8.
      const Integer from = (13 - m.Length) / 2 + 3;
      if (vertical) {
        c->MoveTo(from, m.At);
        c->LineTo(from + m.Length, m.At);
      } else {
        c->MoveTo(m.At, from);
        c->LineTo(m.At, from + m.Length);
      }
    }
  }
  if (vertical) c->Font()->SetOrientation(0);
  // Drawn last, so the position line lies over ticks and labels and spans the full 13 pixels.
  if (marks.HasPosition) {
    if (vertical) {
      c->MoveTo(3, marks.PositionAt);
      c->LineTo(16, marks.PositionAt);
    } else {
      c->MoveTo(marks.PositionAt, 3);
      c->LineTo(marks.PositionAt, 16);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Scroll box
// ---------------------------------------------------------------------------------------------

void TfrxScrollBox::KeyDown(Word& Key, TShiftState Shift) {
  TScrollBox::KeyDown(Key, Shift);
  // Key is passed by reference, so a child sees what the box or an earlier child has made of it,
  // including a 0 for a key already handled. The count is read anew on each turn, as a handler may
  // change the list of children.
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = ObjectAs<TWinControl>(Controls(i))) w->KeyDown(Key, Shift);
}

void TfrxScrollBox::KeyPress(Char& Key) {
  TScrollBox::KeyPress(Key);
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = ObjectAs<TWinControl>(Controls(i))) w->KeyPress(Key);
}

void TfrxScrollBox::KeyUp(Word& Key, TShiftState Shift) {
  TScrollBox::KeyUp(Key, Shift);
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = ObjectAs<TWinControl>(Controls(i))) w->KeyUp(Key, Shift);
}

// ---------------------------------------------------------------------------------------------
// Selectors
// ---------------------------------------------------------------------------------------------

namespace {
// Doubles as the mark of a free slot in the last palette row; AddCustomColor looks for this exact
// value.
constexpr TColor SysBtnFace = static_cast<TColor>(0xFF00000F);
constexpr std::array<TColor, 48> InitialPalette = {
    static_cast<TColor>(0x1FFFFFFF), 0x00FFFFFF, 0x00000000, 0x00000080, 0x00008000, 0x00008080, 0x00800000, 0x00800080,
    0x00808080, 0x00C0C0C0, 0x00808000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF,
    0x00CCCCCC, 0x00E4E4E4, 0x00FFFF00, 0x0000CCFF, 0x0000CC98, 0x0098FFFF, 0x00FFCC00, 0x00FF98CC,
    0x00D8D8D8, 0x00F0F0F0, 0x00FFFFDC, 0x00CAE4FF, 0x00CCFFCC, 0x00CCFFFF, 0x00FFF4CC, 0x00CC98FF,
    SysBtnFace, 0x0046DAFF, 0x009BEBFF, 0x0000A47B, 0x00FDBD97, 0x00FED3BA, 0x006ACFFF, 0x00FFF4CC,
    SysBtnFace, SysBtnFace, SysBtnFace, SysBtnFace, SysBtnFace, SysBtnFace, SysBtnFace, SysBtnFace};

// Keeps a pop-up form alive while a handler of its picker runs (a modal dialog in between
// may end the pop-up).
class TBusyScope {
 public:
  // The handle is noted while the form surely exists. The destructor looks it up and compares
  // pointers only, so a form freed in the meantime is not touched.
  explicit TBusyScope(TfrxPopupForm* F) : FForm(F), FHandle(F->Handle()) { F->BeginBusy(); }
  ~TBusyScope() {
    if (TObject::FromHandle(FHandle) == FForm) FForm->EndBusy();
  }
  // A copy would call EndBusy a second time for one BeginBusy.
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TfrxPopupForm* FForm;
  THandle32 FHandle;
};

TfrxPopupForm* NewSelectorPopup() { return new TfrxPopupForm(nullptr); }
}  // namespace

std::array<TColor, 48> SelectorPalette = InitialPalette;

void frxResetSelectorPalette() { SelectorPalette = InitialPalette; }

// The form has to exist before the TPanel base is built, because it is passed as the panel's
// owner; the body gets it back through Owner(). AOwner is only the opener: it supplies Tag and
// screen position, and without a control there the pop-up appears at 0, 0. Virtual calls do not
// reach the derived picker yet, which is why TakeKeyboard is left to the derived constructors.
TfrxCustomSelector::TfrxCustomSelector(TComponent* AOwner, Integer ClWidth, Integer ClHeight)
    : TPanel(NewSelectorPopup()), FclWidth(ClWidth), FclHeight(ClHeight) {
  FPopupForm = static_cast<TfrxPopupForm*>(Owner());
  SetBevelOuter(bvNone);
  SetBounds(0, 0, FclWidth, FclHeight);
  SetParent(FPopupForm);
  SetDoubleBuffered(true);
  FPopupForm->SetAutoSize(true);
  if (AOwner) SetTag(AOwner->Tag());
  TPoint p{0, 0};
  if (auto* opener = ObjectAs<TControl>(AOwner)) p = opener->ClientToScreen(Point(0, opener->Height() + 2));
  FPopupForm->SetBounds(p.X, p.Y, 20, 20);
  // Sized to its content.
  FPopupForm->SetClientWidth(FclWidth);
  FPopupForm->SetClientHeight(FclHeight);
  FPopupForm->Show();
}

// Fills background and border; the derived pickers call it first and draw their choices over it.
void TfrxCustomSelector::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(clBtnShadow);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->Rectangle(0, 0, Width(), Height());
}

void TfrxCustomSelector::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseDown(Button, Shift, X, Y);
  FPressed = true;
  FHighlight = true;
  FHighlightX = X;
  FHighlightY = Y;
  FHighlightDown = true;
  Invalidate();
}

void TfrxCustomSelector::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseMove(Shift, X, Y);
  // A move updates the frame only. FPressed stays set, so dragging out and back in before the
  // release still chooses.
  FHighlight = X >= 0 && Y >= 0 && X < Width() && Y < Height();
  FHighlightX = X;
  FHighlightY = Y;
  FHighlightDown = false;
  Invalidate();
}

void TfrxCustomSelector::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseUp(Button, Shift, X, Y);
  // The flag is cleared before the tests, so a release outside cancels the press for good. A
  // release without a press here, such as the one from the click that opened the picker, chooses
  // nothing.
  const bool pressed = FPressed;
  FPressed = false;
  if (!pressed || X < 0 || Y < 0 || X >= Width() || Y >= Height()) return;
  // Has to live until Choose returns, since Choose ends the pop-up that owns this object. Touch no
  // member after it.
  TBusyScope busy(FPopupForm);
  Choose(X, Y);
}

void TfrxCustomSelector::TakeKeyboard() {
  SetTabStop(true);
  if (CanFocus()) SetFocus();
}

void TfrxCustomSelector::MoveKeyChoice(Integer To) {
  const Integer n = KeyChoices();
  if (n <= 0) return;
  // Out-of-range targets stop at the ends instead of wrapping. The frame reuses the mouse's
  // highlight fields, so Paint needs no keyboard case; a later mouse move shifts the frame but
  // leaves FKeyChoice where it was.
  FKeyChoice = std::clamp<Integer>(To, 0, n - 1);
  const TPoint p = KeyChoicePoint(FKeyChoice);
  FHighlight = true;
  FHighlightX = p.X;
  FHighlightY = p.Y;
  FHighlightDown = false;
  Invalidate();
}

void TfrxCustomSelector::KeyDown(Word& Key, TShiftState Shift) {
  TPanel::KeyDown(Key, Shift);
  // A key of 0 was already handled by the base, and combinations with modifiers are left alone.
  if (Key == 0 || !Shift.Empty()) return;
  const Integer n = KeyChoices(), cols = std::max<Integer>(1, KeyColumns());
  // The frame shows from the first key on; it starts at the current value.
  const Integer at = FKeyChoice >= 0 ? FKeyChoice : InitialKeyChoice();
  const bool first = FKeyChoice < 0;
  switch (Key) {
    case VK_LEFT: MoveKeyChoice(first ? at : at - 1); break;
    case VK_RIGHT: MoveKeyChoice(first ? at : at + 1); break;
    case VK_UP: MoveKeyChoice(first ? at : at - cols); break;
    // Down from the last full row goes to the choices below it (the colour picker's button).
    case VK_DOWN: MoveKeyChoice(first ? at : std::min(at + cols, n - 1)); break;
    case VK_HOME: MoveKeyChoice(0); break;
    case VK_END: MoveKeyChoice(n - 1); break;
    // Works before any arrow key too: at is then the current value, which is chosen again.
    case VK_RETURN:
    case VK_SPACE: {
      const TPoint p = KeyChoicePoint(at);
      Key = 0;
      TBusyScope busy(FPopupForm);
      Choose(p.X, p.Y);
      return;
    }
    case VK_ESCAPE:
      Key = 0;
      EndChoice();
      return;
    default: return;
  }
  // Marks the navigation keys as handled; other keys have returned above with their value intact.
  Key = 0;
}

void TfrxCustomSelector::EndChoice() {
  // The pop-up ends as when it loses activation: the moment is stamped and it closes.
  FPopupForm->EndPopup();
  if (FPopupForm->Visible()) FPopupForm->Hide();
}

// --- colour selector

TfrxColorSelector::TfrxColorSelector(TComponent* AOwner) : TfrxCustomSelector(AOwner, 155, 143) {
  FBtnCaption = u"Other...";
  TakeKeyboard();
}

TPoint TfrxColorSelector::KeyChoicePoint(Integer Index) const {
  // The points must agree with CellAt, as Choose turns them back into cells. Index 10 gives (50,
  // 32), which is column 2 of row 1, so 10 again; y = 120 falls in row 6, the button.
  if (Index >= 48) return Point(Width() / 2, 120);
  return Point((Index % 8) * 18 + 14, (Index / 8) * 18 + 14);
}

Integer TfrxColorSelector::InitialKeyChoice() const {
  // With a colour that occurs twice the first swatch wins; a colour outside the palette starts at
  // swatch 0.
  for (size_t i = 0; i < SelectorPalette.size(); ++i)
    if (SelectorPalette[i] == FColor) return static_cast<Integer>(i);
  return 0;
}

void TfrxColorSelector::SetBtnCaption(const String& Value) {
  FBtnCaption = Value;
  Invalidate();
}

Integer TfrxColorSelector::CellAt(Integer X, Integer Y) {
  // Clicks in the margins count for the nearest column: X = 154 gives 8, cut to 7. From Y = 113 on
  // the row is 6 and the whole width belongs to the button.
  Integer col = std::min((X - 5) / 18, 7);
  Integer row = (Y - 5) / 18;
  if (row >= 6) return 48;
  return row * 8 + std::max(col, 0);
}

void TfrxColorSelector::Paint() {
  TfrxCustomSelector::Paint();
  TCanvas* c = Canvas();
  for (Integer row = 0; row < 6; ++row)
    for (Integer col = 0; col < 8; ++col) {
      const Integer i = row * 8 + col;
      c->Pen()->SetColor(static_cast<TColor>(0x808080));
      c->Brush()->SetStyle(bsSolid);
      // Entry 0 is shown as white with a cross, but choosing it stores the palette's own value,
      // not white.
      c->Brush()->SetColor(i == 0 ? clWhite : SelectorPalette[static_cast<size_t>(i)]);
      c->Rectangle(col * 18 + 8, row * 18 + 8, col * 18 + 20, row * 18 + 20);
      if (i == 0) {
        c->MoveTo(col * 18 + 10, row * 18 + 10);
        c->LineTo(col * 18 + 18, row * 18 + 18);
        c->MoveTo(col * 18 + 17, row * 18 + 10);
        c->LineTo(col * 18 + 9, row * 18 + 18);
      }
    }
  c->Pen()->SetColor(static_cast<TColor>(0x808080));
  c->Brush()->SetColor(clBtnFace);
  c->Rectangle(8, 116, Width() - 9, Height() - 9);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  c->TextOut((Width() - c->TextWidth(FBtnCaption)) / 2, 118, FBtnCaption);
  if (FHighlight) DrawHighlight(FHighlightX, FHighlightY, FHighlightDown);
}

void TfrxColorSelector::DrawHighlight(Integer X, Integer Y, bool IsDown) {
  const Integer cell = CellAt(X, Y);
  TRect r = cell == 48 ? Rect(5, 113, Width() - 6, Height() - 6)
                       : Rect((cell % 8) * 18 + 5, (cell / 8) * 18 + 5, (cell % 8) * 18 + 23, (cell / 8) * 18 + 23);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(static_cast<TColor>(0xC56A31));
  c->Rectangle(r);
  c->Pen()->SetColor(static_cast<TColor>(0xE8E6E2));
  // The three nested frames fill the 3 pixels between cell and swatch: for cell 0 they run at 5, 6
  // and 7, and the swatch starts at 8.
  for (Integer k = 0; k < 2; ++k) {
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    c->Rectangle(r);
  }
}

void TfrxColorSelector::AddCustomColor(TColor Color) {
  for (TColor c : SelectorPalette)
    if (c == Color) return;
  // The search starts at 38, so the equal value at index 32 is not taken for a free slot. In the
  // initial palette the first free one is 40.
  for (size_t i = 38; i < 48; ++i)
    if (SelectorPalette[i] == SysBtnFace) {
      SelectorPalette[i] = Color;
      return;
    }
  // With no slot left, entries 41 to 47 move down one place; the oldest custom colour, at 40,
  // drops out and the new one goes last.
  for (size_t i = 41; i < 48; ++i) SelectorPalette[i - 1] = SelectorPalette[i];
  SelectorPalette[47] = Color;
}

void TfrxColorSelector::Choose(Integer X, Integer Y) {
  const Integer cell = CellAt(X, Y);
  if (cell < 48) {
    FColor = SelectorPalette[static_cast<size_t>(cell)];
  } else {
    // Auto-size goes off first, or it could fit the form to the panel again; the zero height hides
    // the picker while the dialog is open.
    FPopupForm->SetAutoSize(false);
    FPopupForm->SetClientHeight(0);
    TColorDialog dlg(nullptr);
    dlg.SetOptions(TColorDialogOptions{cdFullOpen});
    dlg.SetColor(FColor);
    if (!dlg.Execute()) {
      // Nothing chosen: no event; the emptied pop-up is over.
      EndChoice();
      return;
    }
    FColor = dlg.Color();
    AddCustomColor(FColor);
  }
  Invalidate();
  // The handler runs after FColor is set and before the pop-up ends, so it can still read the
  // picker.
  if (OnColorChanged) OnColorChanged(this);
  EndChoice();
}

// --- line selector

TfrxLineSelector::TfrxLineSelector(TComponent* AOwner) : TfrxCustomSelector(AOwner, 98, 106) { TakeKeyboard(); }

Integer TfrxLineSelector::RowAt(Integer Y) {
  // Rows are 16 pixels high from Y = 5: 40 gives 35 / 16 = 2. The top margin is mapped to 10 to 14
  // and so to row 0; the bottom margin counts as row 5.
  Integer y = Y - 5;
  if (y < 0) y = Y + 10;
  return y < 96 ? y / 16 : 5;
}

void TfrxLineSelector::Paint() {
  TfrxCustomSelector::Paint();
  TCanvas* c = Canvas();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsClear);
  auto line = [&](Integer y) {
    c->MoveTo(7, y);
    c->LineTo(Width() - 8, y);
  };
  for (Integer i = 0; i < 6; ++i) {
    const Integer y = i * 16 + 12;
    if (i == 5) {
      c->Pen()->SetStyle(psSolid);
      // The double line: two strokes of 2 pixels with a gap of 2 between them.
      for (Integer k : {y - 2, y - 1, y + 2, y + 3}) line(k);
    } else {
      // Relies on the pen styles being numbered in the order of the rows, solid to dash-dot-dot.
      c->Pen()->SetStyle(static_cast<TPenStyle>(i));
      line(y);
      line(y + 1);
    }
  }
  c->Pen()->SetStyle(psSolid);
  if (FHighlight) DrawHighlight(FHighlightX, FHighlightY, FHighlightDown);
}

void TfrxLineSelector::DrawHighlight(Integer X, Integer Y, bool IsDown) {
  const Integer row = RowAt(Y);
  TRect r = Rect(5, row * 16 + 5, Width() - 5, row * 16 + 21);
  TCanvas* c = Canvas();
  c->Pen()->SetColor(clBtnShadow);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  // A pressed row gets two nested frames, a hovered one a single frame.
  for (Integer k = 0; k < (IsDown ? 2 : 1); ++k) {
    // A 3D frame in one colour: top and left, then bottom and right.
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->MoveTo(r.Right - 1, r.Top);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    // LineTo leaves out its end point, so the line runs one pixel further to close the corner.
    c->LineTo(r.Left - 1, r.Bottom - 1);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
}

void TfrxLineSelector::Choose(Integer X, Integer Y) {
  // The row number is the style value itself, so the order of the rows in Paint is part of the
  // picker's interface.
  FStyle = static_cast<Byte>(RowAt(Y));
  Invalidate();
  if (OnStyleChanged) OnStyleChanged(this);
  EndChoice();
}
