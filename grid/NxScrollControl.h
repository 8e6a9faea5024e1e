#pragma once
// The lowest layer of the grid: a custom control that owns a horizontal and a vertical
// scroll-bar model bound to the window's own bars, scrolls its client area when a bar
// moves, turns bar messages into positions and offers middle-button roll scrolling.
#include <functional>
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/ui/Controls.h"

class TNxCustomScrollControl;
class TNxScrollControl;
class TRollShadow;
class TTimer;

FENWIC_ENUM(TScrollKind, rkIdle, rkLine, rkPage, rkThumb, rkTopBottom);
FENWIC_ENUM(TRollDirectionItem, rdUp, rdDown);
FENWIC_SET(TRollDirection, TRollDirectionItem);
FENWIC_ENUM(TNxScrollStyleItem, rsRoll);
FENWIC_SET(TNxScrollStyle, TNxScrollStyleItem);
FENWIC_ENUM(TViewStateItem, vsRolling);
FENWIC_SET(TViewState, TViewStateItem);
// Named apart from the framework's own scroll-bar event (Sender, Code, var Pos).
FENWIC_EVENT(TNxScrollEvent, TObject* /*Sender*/, Integer /*Position*/);

// The roll cursors, registered with the screen at every construction of a scroll control.
constexpr TCursor crRoll = 4003;
constexpr TCursor crRollUp = 4004;
constexpr TCursor crRollDown = 4005;

class TNxCustomScrollBar : public TPersistent {
  FENWIC_CLASS(TNxCustomScrollBar, TPersistent)
 public:
  TNxCustomScrollBar(TNxCustomScrollControl* AOwnerScrollView, TCanvas* ACanvas);

  // A source of the scroll-bar class is accepted and nothing is copied.
  void Assign(const TObject* Source) override;

  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool Value);
  Integer BarFlag() const { return FBarFlag; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  bool ManualScroll() const { return FManualScroll; }
  void SetManualScroll(bool Value) { FManualScroll = Value; }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer OldPosition() const { return FOldPosition; }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  TScrollKind ScrollKind() const { return FScrollKind; }
  void SetScrollKind(TScrollKind Value) { FScrollKind = Value; }
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  bool Visible() const { return FVisible; }
  Integer UpdateCount() const { return FUpdateCount; }
  TNxCustomScrollControl* Owner() const { return FOwner; }

  // -- virtual operations in slot order
  virtual void SetVisible(bool Value) { FVisible = Value; }
  virtual void UpdateScrollBar() {}
  virtual void PageDown();
  virtual void PageUp();
  virtual void SetValues(Integer AMax, Integer APageSize, Integer ALargeChange);

  void First() { SetPosition(0); }
  void Last() { SetPosition(FMax - FPageSize + 1); }
  void MoveBy(Integer Distance) { SetPosition(FPosition + Distance); }
  void Next();
  void Prior();
  bool IsFirst() const { return FPosition == 0; }
  bool IsLast() const { return FMax < FPosition + FPageSize; }
  void Expand(bool Shrink) { SetMax(Shrink ? FMax - 1 : FMax + 1); }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }

 protected:
  // Sends the owner the scroll message of this bar's kind with Code.
  void SendScroll(TScrollCode Code);

  bool FAutoHide = true;
  bool FManualScroll = false;
  Integer FBarFlag = -1;
  TCanvas* FCanvas = nullptr;
  bool FEnabled = true;
  TScrollBarKind FKind = sbHorizontal;
  Integer FLargeChange = 1;
  Integer FMax = 0;
  Integer FMin = 0;
  Integer FOldPosition = 0;
  TNxCustomScrollControl* FOwner = nullptr;
  Integer FPageSize = 0;
  Integer FPosition = 0;
  Integer FSmallChange = 1;
  TScrollKind FScrollKind = rkIdle;
  Integer FUpdateCount = 0;
  bool FVisible = false;
  bool IsUpdating = false;
};

// The model bound to the owner window's real scroll bar of its kind.
class TNxScrollBar : public TNxCustomScrollBar {
  FENWIC_CLASS(TNxScrollBar, TNxCustomScrollBar)
 public:
  using TNxCustomScrollBar::TNxCustomScrollBar;
  void SetVisible(bool Value) override;
  void UpdateScrollBar() override;
};

class TNxCustomScrollControl : public TCustomControl {
  FENWIC_CLASS(TNxCustomScrollControl, TCustomControl)
 public:
  explicit TNxCustomScrollControl(TComponent* AOwner);

  TRect HorzScrollClipRect() const { return FHorzScrollClipRect; }
  void SetHorzScrollClipRect(const TRect& Value) { FHorzScrollClipRect = Value; }
  TRect VertScrollClipRect() const { return FVertScrollClipRect; }
  void SetVertScrollClipRect(const TRect& Value) { FVertScrollClipRect = Value; }
  bool MouseEnteredControl() const { return FMouseEnteredControl; }

  // -- virtual operations in slot order
  virtual Integer CalcHorzScrollDelta(Integer OldPos, Integer NewPos) { return 0; }
  virtual Integer CalcVertScrollDelta(Integer OldPos, Integer NewPos) { return 0; }
  virtual void AfterScrollContent(TScrollBarKind Kind) {}
  virtual void BeforeScrollContent(TScrollBarKind Kind) {}
  virtual void ScrollContent(TNxCustomScrollBar* Bar, Integer DeltaX, Integer DeltaY);

  // Queued: the focus moves to the next (previous) control of the parent form.
  void PostTabForward();
  void PostTabBackward();

 protected:
  TRect FHorzScrollClipRect{};
  TRect FVertScrollClipRect{};
  bool FMouseEnteredControl = false;
};

// Gives Control the input focus only when it lies on a form.
void SetFocusIfOnForm(TWinControl* Control);

class TNxScrollControl : public TNxCustomScrollControl {
  FENWIC_CLASS(TNxScrollControl, TNxCustomScrollControl)
 public:
  explicit TNxScrollControl(TComponent* AOwner);
  ~TNxScrollControl() override;

  TNxScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(TNxScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TNxScrollBar* VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TNxScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool MouseWheelEnabled() const { return FMouseWheelEnabled; }
  void SetMouseWheelEnabled(bool Value) { FMouseWheelEnabled = Value; }
  TNxScrollStyle ScrollStyle() const { return FScrollStyle; }
  void SetScrollStyle(TNxScrollStyle Value) { FScrollStyle = Value; }
  TViewState ViewState() const { return FViewState; }
  TRollDirection RollDirection() const { return FRollDirection; }
  TPoint RollPoint() const { return FRollPoint; }
  TRollShadow* RollShadow() const { return FRollShadow; }
  TTimer* RollTimer() const { return FRollTimer; }

  TNxScrollEvent OnHorizontalScroll;
  TNxScrollEvent OnVerticalScroll;

  virtual void DoHorizontalScroll(Integer Position);
  virtual void DoVerticalScroll(Integer Position);
  // One tick of the roll timer (public so that tests drive it without waiting).
  void DoRollTimer(TObject* Sender);

  // -- messages
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }
  void CMEnabledChanged() override;
  void WMHScroll(TScrollCode Code, Integer Pos) override;
  void WMVScroll(TScrollCode Code, Integer Pos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 protected:
  void ScrollMessage(TNxScrollBar* Bar, TScrollCode Code);

  TNxScrollBar* FHorzScrollBar = nullptr;
  TNxScrollBar* FVertScrollBar = nullptr;
  bool FMouseWheelEnabled = true;
  TRollDirection FRollDirection;
  TPoint FRollPoint{};
  TRollShadow* FRollShadow = nullptr;
  THandle32 FRollShadowHandle = 0;
  TTimer* FRollTimer = nullptr;
  TNxScrollStyle FScrollStyle{rsRoll};
  TViewState FViewState;
};

// Loads the picture resources/cursors/<Name> and registers it under Id with the screen. A
// missing or damaged picture registers nothing and NxCursor(Id) answers Fallback.
void RegisterGridCursor(TCursor Id, const String& Name, TCursor Fallback);
// The cursor to show for a grid cursor id: Id itself when its picture is registered, else
// the standard cursor nearest to it.
TCursor NxCursor(TCursor Id);
