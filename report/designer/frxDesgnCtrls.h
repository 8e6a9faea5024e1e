#pragma once
// Small controls of the designer window: the rulers beside the design surface, the scroll box
// that hosts the surface and passes it the keys, and the drop-down colour and line-style
// pickers, each on a pop-up form of its own.
#include <array>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

class TfrxPopupForm;

FENWIC_ENUM(TfrxRulerUnits, ruCM, ruInches, ruPixels, ruChars);

// One thing a ruler draws along its strip: a tick of Length pixels, or (Length 0) the label
// Text centred on the tick position. At is the pixel coordinate along the ruler.
struct TfrxRulerMark {
  Integer At = 0;
  Integer Length = 0;
  String Text;
};

// What a ruler draws, without drawing it.
struct TfrxRulerMarks {
  std::vector<TfrxRulerMark> Marks;
  bool HasPosition = false;
  Integer PositionAt = 0;
};

// The ticks, labels and position line of a ruler. Length is Size, or (Size 0) the control's
// length along the ruler (its Width or Height) plus Start; LabelWidth measures a label text in
// the ruler's font. A Scale of 0 or below (or not finite), and scales at which even the
// labelled periods fall under one pixel, give no marks at all: only the strip is drawn. The
// walk never takes more steps than a few per pixel of the strip.
TfrxRulerMarks frxRulerMarks(TfrxRulerUnits Units, bool Vertical, Extended Scale, Integer Offset, Integer Start,
                             Integer Length, Extended Position, const std::function<Integer(const String&)>& LabelWidth);

class TfrxRuler : public TPanel {
  FENWIC_CLASS(TfrxRuler, TPanel)
 public:
  explicit TfrxRuler(TComponent* AOwner);

  Integer Offset() const { return FOffset; }
  void SetOffset(Integer Value);
  Extended Scale() const { return FScale; }
  void SetScale(Extended Value);
  Integer Start() const { return FStart; }
  void SetStart(Integer Value);
  TfrxRulerUnits Units() const { return FUnits; }
  void SetUnits(TfrxRulerUnits Value);
  Extended Position() const { return FPosition; }
  void SetPosition(Extended Value);
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);

  // Vertical when aligned to the left.
  bool Vertical() const { return Align() == alLeft; }
  // The marks Paint draws now.
  TfrxRulerMarks Marks();

  void Paint() override;
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }

 private:
  Integer FOffset = 0;
  Extended FScale = 1;
  Integer FStart = 0;
  TfrxRulerUnits FUnits = ruPixels;
  Extended FPosition = 0;
  Integer FSize = 0;
};

// The scroll box of the design surface: every key it receives also reaches each windowed
// child, after its own handling, so the surface inside gets the keys while the box holds the
// focus. It wants the arrow keys and Tab.
class TfrxScrollBox : public TScrollBox {
  FENWIC_CLASS(TfrxScrollBox, TScrollBox)
 public:
  explicit TfrxScrollBox(TComponent* AOwner) : TScrollBox(AOwner) {}
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  Integer WMGetDlgCode() override { return 3; }
};

// The 48 colours of the colour pickers, 6 rows of 8; row 5 holds the colours the user added
// through the colour dialog (for the life of the process).
extern std::array<TColor, 48> SelectorPalette;
// The palette as the program starts (for tests).
void frxResetSelectorPalette();

// A drop-down picker: a panel of ClWidth x ClHeight on a new pop-up form (without owner),
// placed under the opener (its client point (0, Height + 2) on the screen) and shown at once.
// It takes the opener's Tag. The mouse press starts a choice; the release chooses only when
// the press was on the picker and the release lies on it too.
class TfrxCustomSelector : public TPanel {
  FENWIC_CLASS(TfrxCustomSelector, TPanel)
 public:
  TfrxCustomSelector(TComponent* AOwner, Integer ClWidth, Integer ClHeight);

  void Paint() override;
  // The hover (IsDown false) or pressed frame for the mouse at X, Y.
  virtual void DrawHighlight(Integer X, Integer Y, bool IsDown) = 0;
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
  TfrxPopupForm* PopupForm() const { return FPopupForm; }

  // The keyboard, which has the picker as soon as it shows: the arrows, Home and End move the
  // frame from choice to choice (the current one first), Enter or Space chooses the framed
  // one, Esc closes the picker without a choice.
  void KeyDown(Word& Key, TShiftState Shift) override;
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTALLKEYS; }
  // The choice the keyboard frames.
  Integer KeyChoice() const { return FKeyChoice; }

 protected:
  // The choices in the keyboard's order, laid out in KeyColumns() columns, and a client point
  // on each (where a click chooses it).
  virtual Integer KeyChoices() const = 0;
  virtual Integer KeyColumns() const { return 1; }
  virtual TPoint KeyChoicePoint(Integer Index) const = 0;
  // The choice the keyboard starts from (the current value).
  virtual Integer InitialKeyChoice() const { return 0; }
  void MoveKeyChoice(Integer To);
  // Shows the picker and gives it the keyboard (the constructors of the pickers call it once
  // they are set up).
  void TakeKeyboard();
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The release of a press that began on the picker, inside the client area.
  virtual void Choose(Integer X, Integer Y) = 0;
  // The choice is made: the pop-up ends (and frees itself once the handler is over).
  void EndChoice();

  Integer FclWidth;
  Integer FclHeight;
  TfrxPopupForm* FPopupForm;
  bool FPressed = false;
  bool FHighlight = false;
  Integer FHighlightX = 0, FHighlightY = 0;
  bool FHighlightDown = false;
  Integer FKeyChoice = -1;
};

class TfrxColorSelector : public TfrxCustomSelector {
  FENWIC_CLASS(TfrxColorSelector, TfrxCustomSelector)
 public:
  explicit TfrxColorSelector(TComponent* AOwner);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  const String& BtnCaption() const { return FBtnCaption; }
  void SetBtnCaption(const String& Value);
  TNotifyEvent OnColorChanged;

  void Paint() override;
  void DrawHighlight(Integer X, Integer Y, bool IsDown) override;
  // The cell at client point X, Y: 0-47 a swatch, 48 the button row (rows 6 and below).
  static Integer CellAt(Integer X, Integer Y);
  // Remembers a colour the user chose through the dialog (row 5 of the palette).
  static void AddCustomColor(TColor Color);

 protected:
  void Choose(Integer X, Integer Y) override;
  // The 48 swatches in rows of 8, then the button.
  Integer KeyChoices() const override { return 49; }
  Integer KeyColumns() const override { return 8; }
  TPoint KeyChoicePoint(Integer Index) const override;
  Integer InitialKeyChoice() const override;

 private:
  TColor FColor = clNone;
  String FBtnCaption;
};

class TfrxLineSelector : public TfrxCustomSelector {
  FENWIC_CLASS(TfrxLineSelector, TfrxCustomSelector)
 public:
  explicit TfrxLineSelector(TComponent* AOwner);

  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 double.
  Byte Style() const { return FStyle; }
  TNotifyEvent OnStyleChanged;

  void Paint() override;
  void DrawHighlight(Integer X, Integer Y, bool IsDown) override;
  // The style row at client point Y.
  static Integer RowAt(Integer Y);

 protected:
  void Choose(Integer X, Integer Y) override;
  Integer KeyChoices() const override { return 6; }
  TPoint KeyChoicePoint(Integer Index) const override { return Point(Width() / 2, Index * 16 + 13); }

 private:
  Byte FStyle = 0;
};
