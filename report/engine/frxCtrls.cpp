// The report library's scrolling base control.
#include "report/engine/frxCtrls.h"

#include <algorithm>

#include "platform/classes/TypInfo.h"
#include "platform/ui/UITypeInfo.h"

// In Delphi-style streaming a value equal to its default is not stored, so the defaults given here
// must match the initial field values in the class.
FENWIC_PUBLISHED(TfrxScrollWin, TCustomControl) {
  using W = TfrxScrollWin;
  P.Prop(u"BevelKind", &W::BevelKind, &W::SetBevelKind).Default(bkNone);
  P.Prop(u"BorderStyle", &W::BorderStyle, &W::SetBorderStyle).Default(bsSingle);
  P.Prop(u"HorzPage", &W::HorzPage, &W::SetHorzPage).Default(0);
  P.Prop(u"HorzPosition", &W::HorzPosition, &W::SetHorzPosition).Default(0);
  P.Prop(u"HorzRange", &W::HorzRange, &W::SetHorzRange).Default(0);
  P.Prop(u"LargeChange", &W::LargeChange, &W::SetLargeChange).Default(10);
  P.Prop(u"SmallChange", &W::SmallChange, &W::SetSmallChange).Default(1);
  P.Prop(u"VertPage", &W::VertPage, &W::SetVertPage).Default(0);
  P.Prop(u"VertPosition", &W::VertPosition, &W::SetVertPosition).Default(0);
  P.Prop(u"VertRange", &W::VertRange, &W::SetVertRange).Default(0);
}

TfrxScrollWin::TfrxScrollWin(TComponent* AOwner) : TCustomControl(AOwner) {
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  UpdateBar(SB_HORZ);
  UpdateBar(SB_VERT);
}

void TfrxScrollWin::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  // A single border is a one-pixel frame the control keeps around its client area.
  SetNonClientMargins(Value == bsSingle ? Rect(1, 1, 1, 1) : Rect(0, 0, 0, 0));
  Invalidate();
}

// The lower bound is applied last, so a page larger than the range gives 0 and not a negative
// position. With range 100 and page 30, 90 becomes 70; with range 20 and page 30 the limit of -10
// is raised to 0.
Integer TfrxScrollWin::Clamp(Integer Value, Integer Range, Integer Page) const {
  return std::max<Integer>(0, std::min<Integer>(Value, Range - Page));
}

void TfrxScrollWin::UpdateBar(Integer Bar) {
  TScrollInfo info;
  const bool horz = Bar == SB_HORZ;
  const Integer range = horz ? FHorzRange : FVertRange, page = horz ? FHorzPage : FVertPage;
  info.Min = 0;
  // Content shorter than a page gets a maximum of 0, which leaves the bar nothing to scroll.
  info.Max = range < page ? 0 : range;
  info.Page = page;
  info.Pos = info.TrackPos = horz ? FHorzPosition : FVertPosition;
  SetScrollInfo(Bar, info, false, true);
}

void TfrxScrollWin::SetHorzRange(Integer Value) {
  FHorzRange = Value;
  UpdateBar(SB_HORZ);
}

void TfrxScrollWin::SetVertRange(Integer Value) {
  FVertRange = Value;
  UpdateBar(SB_VERT);
}

void TfrxScrollWin::SetHorzPage(Integer Value) {
  FHorzPage = Value;
  // The range is set to its own value just to refresh the bar with the new page.
  SetHorzRange(FHorzRange);
}

void TfrxScrollWin::SetVertPage(Integer Value) {
  FVertPage = Value;
  SetVertRange(FVertRange);
}

void TfrxScrollWin::SetHorzPosition(Integer Value) {
  Value = Clamp(Value, FHorzRange, FHorzPage);
  // The comparison follows the clamp, so scrolling further at either end causes no bar update and
  // no notification. The field is stored before the notification, so an override reads the new
  // position.
  if (Value == FHorzPosition) return;
  FHorzPosition = Value;
  UpdateBar(SB_HORZ);
  HorzPositionChanged();
}

void TfrxScrollWin::SetVertPosition(Integer Value) {
  Value = Clamp(Value, FVertRange, FVertPage);
  if (Value == FVertPosition) return;
  FVertPosition = Value;
  UpdateBar(SB_VERT);
  VertPositionChanged();
}

void TfrxScrollWin::Paint() {
  // WMEraseBkgnd reports the background as done without painting, so an override of Paint has to
  // fill the client area itself or call this one.
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(ClientRect());
}

// Without these codes a dialog would take the arrow keys and Tab to move the focus between
// controls.
Integer TfrxScrollWin::WMGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }

namespace {
// The new position of a scroll code; Current when the code does not move.
Integer ScrollTarget(TScrollCode Code, Integer Pos, Integer Current, Integer Small, Integer Large, Integer Range) {
  // The result may lie outside the valid positions, as the position setters clamp it. With range
  // 100 and page 30, scBottom asks for 100 and ends at 70.
  switch (Code) {
    case scLineUp: return Current - Small;
    case scLineDown: return Current + Small;
    case scPageUp: return Current - Large;
    case scPageDown: return Current + Large;
    // Dragging the thumb and releasing it are treated alike, so the position follows the drag.
    case scTrack:
    case scPosition: return Pos;
    case scTop: return 0;
    case scBottom: return Range;
    default: return Current;
  }
}
}  // namespace

void TfrxScrollWin::WMHScroll(TScrollCode Code, Integer Pos) {
  SetHorzPosition(ScrollTarget(Code, Pos, FHorzPosition, FSmallChange, FLargeChange, FHorzRange));
}

void TfrxScrollWin::WMVScroll(TScrollCode Code, Integer Pos) {
  SetVertPosition(ScrollTarget(Code, Pos, FVertPosition, FSmallChange, FLargeChange, FVertRange));
}
