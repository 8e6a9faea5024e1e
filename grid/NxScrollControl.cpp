/*
 * Turns scroll codes, bar changes and middle-button rolling into a clamped bar position, and moves
 * the window content to match. A code arrives in WMHScroll or WMVScroll, ScrollMessage works out
 * the target, and SetPosition stores it, refreshes the window bar and has the owner shift the
 * content. Rolling joins the same path: the mouse methods choose a direction and a timer sends
 * line steps. Each bar must get its kind before its first update, because the kind selects the
 * window bar it drives. A small table shared by all controls supplies substitutes for cursors that
 * could not be loaded.
 */
#include "grid/NxScrollControl.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "grid/NxFlyoutControl.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

FENWIC_IMPLEMENT_CLASS(TNxCustomScrollBar, TPersistent)
FENWIC_IMPLEMENT_CLASS(TNxScrollBar, TNxCustomScrollBar)
FENWIC_IMPLEMENT_CLASS(TNxCustomScrollControl, TCustomControl)
FENWIC_IMPLEMENT_CREATABLE(TNxScrollControl, TNxCustomScrollControl)

// --- cursors ---------------------------------------------------------------------------------

namespace {
std::map<TCursor, TCursor>& CursorFallbacks() {
  // A function-local static is built on first use, so registering a cursor works even while other
  // static objects are still being initialised.
  static std::map<TCursor, TCursor> m;
  return m;
}
}  // namespace

void RegisterGridCursor(TCursor Id, const String& Name, TCursor Fallback) {
  // Recorded before the Screen test, so NxCursor can still find a substitute when there is no
  // Screen or the resource fails to load. Registering the same Id again replaces its fallback.
  CursorFallbacks()[Id] = Fallback;
  if (!Screen) return;
  Integer handle = Screen->LoadCursorFromResource(Name);
  if (handle != 0) Screen->SetCursors(Id, handle);
}

// Prefers the registered cursor if Screen holds a handle for it, then the fallback, then crDefault
// for an Id that was never registered. Callers can therefore pass the result on without checking
// it.
TCursor NxCursor(TCursor Id) {
  if (Screen && Screen->Cursors(Id) != 0) return Id;
  auto it = CursorFallbacks().find(Id);
  return it == CursorFallbacks().end() ? crDefault : it->second;
}

// --- TNxCustomScrollBar ------------------------------------------------------------------------

TNxCustomScrollBar::TNxCustomScrollBar(TNxCustomScrollControl* AOwnerScrollView, TCanvas* ACanvas)
    : FCanvas(ACanvas), FOwner(AOwnerScrollView) {}

void TNxCustomScrollBar::Assign(const TObject* Source) {
  if (dynamic_cast<const TNxCustomScrollBar*>(Source)) return;
  inherited::Assign(Source);
}

void TNxCustomScrollBar::SetAutoHide(bool Value) {
  FAutoHide = Value;
  SetVisible(FMax != 0 || !FAutoHide);
  UpdateScrollBar();
}

void TNxCustomScrollBar::SetEnabled(bool Value) {
  FEnabled = Value;
  if (FOwner && FBarFlag >= 0) FOwner->EnableScrollBar(FBarFlag, Value);
  UpdateScrollBar();
}

void TNxCustomScrollBar::SetKind(TScrollBarKind Value) {
  FKind = Value;
  // FBarFlag names the window bar that later calls address. The other methods skip their window
  // calls while it is negative.
  FBarFlag = Value == sbHorizontal ? SB_HORZ : SB_VERT;
}

void TNxCustomScrollBar::SetMax(Integer Value) {
  if (Value == FMax) return;
  // A negative maximum is stored as 0.
  FMax = std::max(0, Value);
  // With auto-hide on, the bar shows only when the range exceeds one page: for a page of 20, a
  // maximum of 20 hides it and 21 shows it. With auto-hide off it stays visible.
  SetVisible(!(FPageSize >= FMax && FAutoHide));
  UpdateScrollBar();
  // A smaller maximum can leave the position outside the range. Going through SetPosition also
  // scrolls the content back, which a plain assignment to FPosition would not do.
  if (FMax < FPosition) SetPosition(FMax);
}

void TNxCustomScrollBar::SetMin(Integer Value) {
  FMin = std::max(0, Value);
  UpdateScrollBar();
}

void TNxCustomScrollBar::SetPageSize(Integer Value) {
  if (Value == FPageSize) return;
  FPageSize = Value <= 0 ? 1 : Value;
  UpdateScrollBar();
}

void TNxCustomScrollBar::SetPosition(Integer Value) {
  // Kept for the delta below, which needs the position before and after the change.
  FOldPosition = FPosition;
  // The order of the tests settles conflicts: the maximum wins over the minimum, and 0 wins over
  // both. With a minimum of 5 and a maximum of 3, a request for 4 becomes 5 and then 3.
  if (Value < FMin) Value = FMin;
  if (Value > FMax) Value = FMax;
  if (Value < 0) Value = 0;
  FPosition = Value;
  UpdateScrollBar();
  // During an update block or a manual scroll the position and the window bar still change, but
  // moving the content is left to the caller.
  if (FUpdateCount > 0 || FManualScroll || !FOwner) return;
  if (FKind == sbVertical) {
    Integer delta = FOwner->CalcVertScrollDelta(FOldPosition, FPosition);
    FOwner->ScrollContent(this, 0, delta);
  } else {
    Integer delta = FOwner->CalcHorzScrollDelta(FOldPosition, FPosition);
    FOwner->ScrollContent(this, delta, 0);
  }
}

// Stores all three values with a single bar update. Unlike SetMax, it neither clamps them nor
// touches visibility or position, so the caller passes values that already fit together.
void TNxCustomScrollBar::SetValues(Integer AMax, Integer APageSize, Integer ALargeChange) {
  FMax = AMax;
  FPageSize = APageSize;
  FLargeChange = ALargeChange;
  UpdateScrollBar();
}

// Sends the step to the owner as a scroll code instead of changing FPosition here, so steps made
// in code are handled like those from the window bar. The position argument is 0 because these
// codes are relative.
void TNxCustomScrollBar::SendScroll(TScrollCode Code) {
  if (!FOwner) return;
  if (FKind == sbVertical) FOwner->WMVScroll(Code, 0);
  else FOwner->WMHScroll(Code, 0);
}

void TNxCustomScrollBar::Next() {
  if (FMax < 1) return;
  SendScroll(scLineDown);
}

void TNxCustomScrollBar::Prior() {
  // At position 0 nothing is sent, so a repeated upward step causes no further scroll events.
  if (FMax < 1 || FPosition == 0) return;
  SendScroll(scLineUp);
}

void TNxCustomScrollBar::PageDown() {
  if (FMax < 1) return;
  SendScroll(scPageDown);
}

void TNxCustomScrollBar::PageUp() {
  if (FMax < 1) return;
  SendScroll(scPageUp);
}

// --- TNxScrollBar ------------------------------------------------------------------------------

void TNxScrollBar::SetVisible(bool Value) {
  FVisible = Value;
  if (FOwner && FBarFlag >= 0) FOwner->ShowScrollBar(FBarFlag, Value);
}

void TNxScrollBar::UpdateScrollBar() {
  // IsUpdating stops recursion: the window calls and scroll events below can lead back here, and
  // such a nested call returns at once.
  if (IsUpdating || !FOwner || FBarFlag < 0) return;
  IsUpdating = true;
  // Read before SetScrollInfo writes the new position, so the comparison further down uses the
  // track position the window had on entry.
  Integer track = FOwner->GetScrollInfo(FBarFlag).TrackPos;
  if (FOwner->HandleAllocated()) {
    // The stored values are handed on as they are, except that the window bar always gets a
    // consistent range: maximum not below minimum, page at least 1.
    TScrollInfo info;
    info.Min = FMin;
    info.Max = std::max(FMin, FMax);
    info.Page = std::max(1, FPageSize);
    info.Pos = FPosition;
    if (FMax > 0) FOwner->EnableScrollBar(FBarFlag, FOwner->Enabled() && FEnabled);
    FOwner->SetScrollInfo(FBarFlag, info, !FAutoHide, true);
    // Repeated after SetScrollInfo so that a disabled bar or owner ends up disabled, whatever that
    // call did to the state of the bar.
    if (FMax > 0 && !(FOwner->Enabled() && FEnabled)) FOwner->EnableScrollBar(FBarFlag, false);
  }
  // The event is raised only if the window's track position differed from the stored one. Owners
  // that are not a TNxScrollControl get no event.
  if (track != FPosition) {
    if (auto* sc = ObjectAs<TNxScrollControl>(FOwner)) {
      if (FKind == sbVertical) sc->DoVerticalScroll(FPosition);
      else sc->DoHorizontalScroll(FPosition);
    }
  }
  IsUpdating = false;
}

// --- TNxCustomScrollControl --------------------------------------------------------------------

TNxCustomScrollControl::TNxCustomScrollControl(TComponent* AOwner) : TCustomControl(AOwner) {}

// Runs the before and after hooks even if both deltas are 0. SetPosition passes at most one
// nonzero delta, and DeltaX decides which clip rectangle applies.
void TNxCustomScrollControl::ScrollContent(TNxCustomScrollBar* Bar, Integer DeltaX, Integer DeltaY) {
  BeforeScrollContent(Bar->Kind());
  if (DeltaX != 0) {
    TRect clip = FHorzScrollClipRect;
    ScrollWindow(DeltaX, DeltaY, &clip);
  } else {
    TRect clip = FVertScrollClipRect;
    ScrollWindow(0, DeltaY, &clip);
  }
  AfterScrollContent(Bar->Kind());
}

namespace {
void PostTab(TNxCustomScrollControl* Control, bool Forward) {
  if (!Control->Parent()) return;
  // The focus change is posted, not made at once, so the current key or message handling finishes
  // first. Form and parent are looked up when the call runs, since the control may have been moved
  // in the meantime.
  Control->PostCall([Control, Forward] {
    TCustomForm* form = ::GetParentForm(Control);
    TWinControl* host = form ? static_cast<TWinControl*>(form) : Control->Parent();
    if (!host) return;
    host->SelectNext(Control, Forward, true);
  });
}
}  // namespace

void TNxCustomScrollControl::PostTabForward() { PostTab(this, true); }
void TNxCustomScrollControl::PostTabBackward() { PostTab(this, false); }

// Does nothing for a null control, one that is not on a form, or one that cannot take the focus.
void SetFocusIfOnForm(TWinControl* Control) {
  if (!Control) return;
  if (::GetParentForm(Control) && Control->CanFocus()) Control->SetFocus();
}

// --- TNxScrollControl --------------------------------------------------------------------------

TNxScrollControl::TNxScrollControl(TComponent* AOwner) : TNxCustomScrollControl(AOwner) {
  FMouseWheelEnabled = true;
  FHorzScrollBar = new TNxScrollBar(this, nullptr);
  FHorzScrollBar->SetKind(sbHorizontal);
  FVertScrollBar = new TNxScrollBar(this, nullptr);
  FVertScrollBar->SetKind(sbVertical);
  FRollShadow = new TRollShadow(nullptr);
  FRollShadow->SetParent(this);
  FRollShadow->SetVisible(false);
  // The handle, unlike the pointer, can later be checked to see whether the object still exists;
  // MouseUp and the destructor depend on that.
  FRollShadowHandle = FRollShadow->Handle();
  // Created without an owner, so the destructor has to delete it. Its handler captures this and
  // must not outlive the control.
  FRollTimer = new TTimer(nullptr);
  FRollTimer->SetEnabled(false);
  FRollTimer->SetInterval(1);
  FRollTimer->OnTimer = [this](TObject* Sender) { DoRollTimer(Sender); };
  FScrollStyle = {rsRoll};
  FViewState = {};
  RegisterGridCursor(crRoll, u"ROLL", crSizeAll);
  RegisterGridCursor(crRollUp, u"ROLLUP", crSizeNS);
  RegisterGridCursor(crRollDown, u"ROLLDOWN", crSizeNS);
  // The window exists from construction: both bars show their state.
  FHorzScrollBar->UpdateScrollBar();
  FVertScrollBar->UpdateScrollBar();
}

TNxScrollControl::~TNxScrollControl() {
  if (FViewState.Contains(vsRolling) && Screen) Screen->SetCursor(crDefault);
  // While rolling the origin window sits on the form, which may have freed it already.
  if (auto* shadow = TObject::FromHandleAs<TRollShadow>(FRollShadowHandle)) delete shadow;
  FRollShadow = nullptr;
  delete FRollTimer;
  FRollTimer = nullptr;
  delete FHorzScrollBar;
  FHorzScrollBar = nullptr;
  delete FVertScrollBar;
  FVertScrollBar = nullptr;
}

void TNxScrollControl::DoHorizontalScroll(Integer Position) {
  // The handler receives the bar's current position; the argument is not used.
  CallEvent(OnHorizontalScroll, this, FHorzScrollBar->Position());
}

void TNxScrollControl::DoVerticalScroll(Integer Position) {
  CallEvent(OnVerticalScroll, this, FVertScrollBar->Position());
}

void TNxScrollControl::CMEnabledChanged() {
  inherited::CMEnabledChanged();
  Invalidate();
  // UpdateScrollBar combines the control's enabled state with the bar's own, so both bars must be
  // refreshed when the control's state changes.
  if (FHorzScrollBar) FHorzScrollBar->UpdateScrollBar();
  if (FVertScrollBar) FVertScrollBar->UpdateScrollBar();
}

void TNxScrollControl::ScrollMessage(TNxScrollBar* Bar, TScrollCode Code) {
  // The scroll kind is set before SetPosition, so it is already right while the content is being
  // moved.
  switch (Code) {
    case scLineUp: case scLineDown: Bar->SetScrollKind(rkLine); break;
    case scPageUp: case scPageDown: Bar->SetScrollKind(rkPage); break;
    case scPosition: case scTrack: Bar->SetScrollKind(rkThumb); break;
    case scTop: case scBottom: Bar->SetScrollKind(rkTopBottom); break;
    default: break;
  }
  bool hasTarget = true;
  // 64-bit so that a bar at the extremes of the integer range does not overflow.
  long long target = 0;
  switch (Code) {
    case scLineUp: target = (long long)Bar->Position() - Bar->SmallChange(); break;
    case scLineDown: target = (long long)Bar->Position() + Bar->SmallChange(); break;
    case scPageUp: target = (long long)Bar->Position() - Bar->LargeChange(); break;
    case scPageDown: target = (long long)Bar->Position() + Bar->LargeChange(); break;
    // The thumb position is read from the window, not from the Pos argument of the message, which
    // is not passed on to this method.
    case scPosition: case scTrack: target = GetScrollInfo(Bar->BarFlag()).TrackPos; break;
    case scTop: target = 0; break;
    case scBottom: target = Bar->Max(); break;
    // Other codes, such as the end of a scroll, leave the position alone but still raise the
    // scroll event below.
    default: hasTarget = false; break;
  }
  if (hasTarget) {
    if (target < 1) target = 0;
    long long last = (long long)Bar->Max() - Bar->PageSize();
    // The furthest position is Max - PageSize + 1, where the last page fills the view. With a
    // maximum of 100 and a page of 10, scBottom asks for 100 and gets 91. If the page exceeds the
    // range this turns negative, and SetPosition brings it back into range.
    if (target > last) target = last + 1;
    target = std::clamp<long long>(target, INT32_MIN, INT32_MAX);
    Bar->SetPosition(static_cast<Integer>(target));
  }
  if (Bar == FVertScrollBar) DoVerticalScroll(Bar->Position());
  else DoHorizontalScroll(Bar->Position());
}

void TNxScrollControl::WMHScroll(TScrollCode Code, Integer Pos) {
  inherited::WMHScroll(Code, Pos);
  ScrollMessage(FHorzScrollBar, Code);
}

void TNxScrollControl::WMVScroll(TScrollCode Code, Integer Pos) {
  inherited::WMVScroll(Code, Pos);
  ScrollMessage(FVertScrollBar, Code);
}

bool TNxScrollControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Reports the wheel as handled without calling the inherited method; nothing is scrolled at this
  // level.
  if (FMouseWheelEnabled) return true;
  return inherited::DoMouseWheelDown(Shift, MousePos);
}

bool TNxScrollControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (FMouseWheelEnabled) return true;
  return inherited::DoMouseWheelUp(Shift, MousePos);
}

void TNxScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (!FScrollStyle.Contains(rsRoll) || Button != mbMiddle) return;
  FViewState.Include(vsRolling);
  FRollShadow->SetCursor(NxCursor(crRoll));
  // Kept in client coordinates, to match the X and Y of MouseMove and the converted cursor
  // position in DoRollTimer.
  FRollPoint = TPoint{X, Y};
  FRollShadow->SetPosition(ClientToScreen(FRollPoint));
  FRollShadow->SetVisible(true);
  FRollShadow->BringToFront();
  // An earlier roll may have left a longer interval. Starting at 1 makes the first tick come
  // quickly, and that tick sets the interval from the distance.
  FRollTimer->SetInterval(1);
  FRollTimer->SetEnabled(true);
  // With the mouse captured, moves and the button release still arrive when the pointer leaves the
  // control.
  SetMouseCapture(true);
}

void TNxScrollControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FScrollStyle.Contains(rsRoll) || !FViewState.Contains(vsRolling)) return;
  FRollDirection = {};
  long long dy = (long long)Y - FRollPoint.Y;  // far points must not overflow
  TCursor c;
  // Within 5 pixels of the starting point nothing rolls. From a start at Y 100, 94 rolls up, 95 to
  // 105 rest, and 106 rolls down.
  if (dy < -5) {
    c = crRollUp;
    FRollDirection.Include(rdUp);
  } else if (dy > 5) {
    c = crRollDown;
    FRollDirection.Include(rdDown);
  } else {
    c = crRoll;
  }
  c = NxCursor(c);
  if (Screen) Screen->SetCursor(c);
  FRollShadow->SetCursor(c);
}

void TNxScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  // The button is not checked: releasing any button ends the roll.
  if (!FScrollStyle.Contains(rsRoll) || !FViewState.Contains(vsRolling)) return;
  FRollTimer->SetEnabled(false);
  FViewState.Exclude(vsRolling);
  // Looked up by handle because the form may have freed the origin window during the roll. If it
  // still exists, it is hidden and returned to this control.
  if (auto* shadow = TObject::FromHandleAs<TRollShadow>(FRollShadowHandle)) {
    shadow->SetVisible(false);
    shadow->SetParent(this);
  }
  if (Screen) Screen->SetCursor(crDefault);
  SetMouseCapture(false);
}

void TNxScrollControl::DoRollTimer(TObject* Sender) {
  TPoint p = ScreenToClient(Mouse_CursorPos());
  // The further the pointer is from the start, the faster the steps: 30 pixels away gives an
  // interval of 70, and from 99 pixels on it stays at 1. The lower bound keeps a zero or negative
  // value away from the unsigned interval.
  long long interval = 100 - std::llabs((long long)p.Y - FRollPoint.Y);
  FRollTimer->SetInterval(static_cast<Cardinal>(std::max<long long>(1, interval)));
  // Each tick moves one line through the vertical bar. In the rest zone neither direction is set,
  // so the timer keeps running without scrolling.
  if (FRollDirection.Contains(rdUp)) FVertScrollBar->Prior();
  if (FRollDirection.Contains(rdDown)) FVertScrollBar->Next();
}
