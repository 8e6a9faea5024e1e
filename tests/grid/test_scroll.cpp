// The scrolling control: the bar model, the scroll messages, the wheel and roll scrolling.
#include <gtest/gtest.h>

#include <vector>

#include "grid/NxFlyoutControl.h"
#include "grid/NxScrollControl.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

// A scroll control that records what the bars ask of it.
class TProbeScroll : public TNxScrollControl {
 public:
  using TNxScrollControl::TNxScrollControl;
  struct Call {
    TScrollBarKind Kind;
    Integer DX, DY;
  };
  std::vector<Call> Scrolls;
  std::vector<std::pair<Integer, Integer>> VertDeltas;
  Integer PixelsPerLine = 10;
  Integer CalcVertScrollDelta(Integer OldPos, Integer NewPos) override {
    VertDeltas.emplace_back(OldPos, NewPos);
    return (OldPos - NewPos) * PixelsPerLine;
  }
  Integer CalcHorzScrollDelta(Integer OldPos, Integer NewPos) override { return OldPos - NewPos; }
  void ScrollContent(TNxCustomScrollBar* Bar, Integer DeltaX, Integer DeltaY) override {
    Scrolls.push_back({Bar->Kind(), DeltaX, DeltaY});
    TNxScrollControl::ScrollContent(Bar, DeltaX, DeltaY);
  }
};

struct ScrollFixture : ::testing::Test {
  TForm* Form = nullptr;
  TProbeScroll* Ctl = nullptr;
  std::vector<Integer> VertEvents;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Ctl = new TProbeScroll(Form);
    Ctl->SetParent(Form);
    Ctl->SetBounds(10, 10, 200, 150);
    Ctl->OnVerticalScroll = [this](TObject*, Integer p) { VertEvents.push_back(p); };
  }
  void TearDown() override { delete Form; }
  TNxScrollBar* V() { return Ctl->VertScrollBar(); }
};

TEST_F(ScrollFixture, BarDefaultsAndSetterRules) {
  TNxScrollBar* v = V();
  EXPECT_EQ(v->BarFlag(), SB_VERT);
  EXPECT_EQ(Ctl->HorzScrollBar()->BarFlag(), SB_HORZ);
  EXPECT_TRUE(v->AutoHide());
  EXPECT_FALSE(v->ManualScroll());
  EXPECT_EQ(v->LargeChange(), 1);
  EXPECT_EQ(v->SmallChange(), 1);
  EXPECT_EQ(v->PageSize(), 0);
  EXPECT_FALSE(v->Visible());
  EXPECT_TRUE(Ctl->MouseWheelEnabled());
  EXPECT_TRUE(Ctl->ScrollStyle().Contains(rsRoll));
  // A bar not yet given a kind has no window bar.
  TNxCustomScrollBar loose(nullptr, nullptr);
  EXPECT_EQ(loose.BarFlag(), -1);

  v->SetPageSize(0);  // equal to the unset 0: ignored
  EXPECT_EQ(v->PageSize(), 0);
  v->SetPageSize(-5);
  EXPECT_EQ(v->PageSize(), 1);
  v->SetMin(-3);
  EXPECT_EQ(v->Min(), 0);
  v->SetMax(-3);
  EXPECT_EQ(v->Max(), 0);

  struct Case {
    Integer Max, Page, Set, Expect;
  } cases[] = {
      {10, 3, 20, 10},  // beyond Max stores Max
      {10, 3, -4, 0},   // below Min stores Min / 0
      {10, 3, 7, 7},
      {0, 1, 5, 0},
  };
  for (const Case& c : cases) {
    v->SetPageSize(c.Page);
    v->SetMax(c.Max);
    v->SetPosition(c.Set);
    EXPECT_EQ(v->Position(), c.Expect) << c.Max << " " << c.Set;
  }
  // Lowering Max under the position pulls the position down.
  v->SetMax(20);
  v->SetPosition(15);
  v->SetMax(12);
  EXPECT_EQ(v->Position(), 12);
  // Max rule for Visible: not (PageSize >= Max and AutoHide).
  v->SetPageSize(30);
  v->SetMax(25);
  EXPECT_FALSE(v->Visible());
  v->SetMax(40);
  EXPECT_TRUE(v->Visible());
  // AutoHide's own rule: Max <> 0 or not AutoHide.
  v->SetAutoHide(false);
  EXPECT_TRUE(v->Visible());
  // First, Last, MoveBy, IsFirst, IsLast, Expand.
  v->SetAutoHide(true);
  v->SetValues(100, 10, 10);
  v->Last();
  EXPECT_EQ(v->Position(), 91);
  EXPECT_TRUE(v->IsLast());
  v->MoveBy(-50);
  EXPECT_EQ(v->Position(), 41);
  EXPECT_FALSE(v->IsLast());
  v->First();
  EXPECT_TRUE(v->IsFirst());
  v->Expand(false);
  EXPECT_EQ(v->Max(), 101);
  v->Expand(true);
  EXPECT_EQ(v->Max(), 100);
}

TEST_F(ScrollFixture, PositionScrollsContentUnlessManualOrUpdating) {
  TNxScrollBar* v = V();
  v->SetValues(100, 10, 10);
  Ctl->Scrolls.clear();
  v->SetPosition(5);
  ASSERT_EQ(Ctl->Scrolls.size(), 1u);
  EXPECT_EQ(Ctl->Scrolls[0].DX, 0);
  EXPECT_EQ(Ctl->Scrolls[0].DY, -50);
  EXPECT_EQ(v->OldPosition(), 0);
  // No test for an unchanged value: setting 5 again scrolls by 0.
  v->SetPosition(5);
  ASSERT_EQ(Ctl->Scrolls.size(), 2u);
  EXPECT_EQ(Ctl->Scrolls[1].DY, 0);

  Ctl->Scrolls.clear();
  v->SetManualScroll(true);
  v->SetPosition(9);
  EXPECT_TRUE(Ctl->Scrolls.empty());
  EXPECT_EQ(Ctl->GetScrollInfo(SB_VERT).Pos, 9);  // the window bar still follows
  v->SetManualScroll(false);
  v->BeginUpdate();
  v->SetPosition(12);
  EXPECT_TRUE(Ctl->Scrolls.empty());
  v->EndUpdate();
  // EndUpdate neither refreshes nor goes below zero checks: a second EndUpdate counts on.
  v->EndUpdate();
  EXPECT_EQ(v->UpdateCount(), -1);
  v->BeginUpdate();

  // Horizontal: the clip rectangle is chosen by DeltaX.
  TNxScrollBar* h = Ctl->HorzScrollBar();
  h->SetValues(500, 200, 190);
  Ctl->Scrolls.clear();
  h->SetPosition(30);
  ASSERT_EQ(Ctl->Scrolls.size(), 1u);
  EXPECT_EQ(Ctl->Scrolls[0].Kind, sbHorizontal);
  EXPECT_EQ(Ctl->Scrolls[0].DX, -30);
}

TEST_F(ScrollFixture, ScrollMessagesTable) {
  TNxScrollBar* v = V();
  struct Case {
    Integer Start;
    TScrollCode Code;
    Integer Expect;
    TScrollKind Kind;
  } cases[] = {
      {10, scLineDown, 11, rkLine},   {10, scLineUp, 9, rkLine},
      {10, scPageDown, 17, rkPage},   {10, scPageUp, 3, rkPage},
      {3, scPageUp, 0, rkPage},       // below 1 becomes 0
      {1, scLineUp, 0, rkLine},
      {10, scTop, 0, rkTopBottom},    {10, scBottom, 41, rkTopBottom},  // Max - PageSize + 1
      {40, scPageDown, 41, rkPage},   {10, scEndScroll, 10, rkIdle},
  };
  for (const Case& c : cases) {
    v->SetValues(50, 10, 7);
    v->SetScrollKind(rkIdle);
    v->SetPosition(c.Start);
    VertEvents.clear();
    Ctl->WMVScroll(c.Code, 0);
    EXPECT_EQ(v->Position(), c.Expect) << int(c.Code);
    EXPECT_EQ(v->ScrollKind(), c.Kind) << int(c.Code);
    // The scroll event comes in every case, with the bar's position.
    ASSERT_FALSE(VertEvents.empty());
    EXPECT_EQ(VertEvents.back(), c.Expect);
  }
  // Next, Prior, PageDown and PageUp take the message path; nothing with Max < 1.
  v->SetValues(50, 10, 7);
  v->SetPosition(10);
  v->Next();
  EXPECT_EQ(v->Position(), 11);
  v->PageDown();
  EXPECT_EQ(v->Position(), 18);
  v->PageUp();
  v->Prior();
  EXPECT_EQ(v->Position(), 10);
  v->SetPosition(0);
  VertEvents.clear();
  v->Prior();  // nothing at 0
  EXPECT_TRUE(VertEvents.empty());
  v->SetValues(0, 1, 1);
  for (auto op : {&TNxScrollBar::Next, &TNxScrollBar::Prior}) (v->*op)();
  v->PageDown();
  v->PageUp();
  EXPECT_TRUE(VertEvents.empty());
}

TEST_F(ScrollFixture, WindowBarStateAndConsistentRange) {
  TNxScrollBar* v = V();
  v->SetValues(50, 10, 10);
  EXPECT_TRUE(Ctl->ScrollBarVisible(SB_VERT));
  TScrollInfo info = Ctl->GetScrollInfo(SB_VERT);
  EXPECT_EQ(info.Max, 50);
  EXPECT_EQ(info.Page, 10);
  // Nothing to scroll: hidden with AutoHide, shown (and disabled) without.
  v->SetValues(0, 10, 10);
  EXPECT_FALSE(Ctl->ScrollBarVisible(SB_VERT));
  v->SetAutoHide(false);
  EXPECT_TRUE(Ctl->ScrollBarVisible(SB_VERT));
  // SetValues stores unchecked values; the window bar still gets a sane range.
  v->SetValues(-7, -3, 0);
  EXPECT_EQ(v->Max(), -7);
  EXPECT_EQ(v->PageSize(), -3);
  info = Ctl->GetScrollInfo(SB_VERT);
  EXPECT_GE(info.Max, info.Min);
  EXPECT_GE(info.Page, 1);
}

TEST_F(ScrollFixture, RealBarMovesTakeTheMessagePath) {
  Form->Show();
  TNxScrollBar* v = V();
  v->SetValues(100, 10, 10);
  ProcessPendingEvents();
  SimulateScrollBar(Ctl, SB_VERT, sbaLineDown);
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(v->ScrollKind(), rkLine);
  SimulateScrollBar(Ctl, SB_VERT, sbaPageDown);
  EXPECT_EQ(v->Position(), 11);
  EXPECT_EQ(v->ScrollKind(), rkPage);
  SimulateScrollBar(Ctl, SB_VERT, sbaThumb, 60);
  EXPECT_EQ(v->Position(), 60);
  EXPECT_EQ(v->ScrollKind(), rkThumb);
  EXPECT_EQ(Ctl->GetScrollInfo(SB_VERT).Pos, 60);
  SimulateScrollBar(Ctl, SB_VERT, sbaThumb, 100);  // the bar stops at Max - Page + 1
  EXPECT_EQ(v->Position(), 91);
  SimulateScrollBar(Ctl, SB_VERT, sbaLineUp);
  EXPECT_EQ(v->Position(), 90);
  SimulateScrollBar(Ctl, SB_VERT, sbaPageUp);
  EXPECT_EQ(v->Position(), 80);
}

TEST_F(ScrollFixture, WheelSwallowedWhileEnabled) {
  Integer framework = 0;
  Ctl->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    ++framework;
    handled = true;
  };
  EXPECT_TRUE(Ctl->DoMouseWheelDown({}, TPoint{5, 5}));
  EXPECT_EQ(framework, 0);
  Ctl->SetMouseWheelEnabled(false);
  EXPECT_TRUE(Ctl->DoMouseWheelDown({}, TPoint{5, 5}));
  EXPECT_EQ(framework, 1);
  EXPECT_FALSE(Ctl->DoMouseWheelUp({}, TPoint{5, 5}));
}

TEST_F(ScrollFixture, RollScrolling) {
  Form->Show();
  ProcessPendingEvents();
  TNxScrollBar* v = V();
  v->SetValues(100, 10, 10);
  SimulateMouseDown(Ctl, mbMiddle, {}, 50, 40);
  EXPECT_TRUE(Ctl->ViewState().Contains(vsRolling));
  EXPECT_EQ(Ctl->RollPoint(), (TPoint{50, 40}));
  EXPECT_TRUE(Ctl->RollTimer()->Enabled());
  EXPECT_EQ(Ctl->RollTimer()->Interval(), 1u);
  EXPECT_TRUE(Ctl->MouseCapture());
  EXPECT_TRUE(Ctl->RollShadow()->Visible());
  // The origin window sits on the form with the origin 7 and 11 pixels from its corner.
  TPoint origin = Form->ScreenToClient(Ctl->ClientToScreen(TPoint{50, 40}));
  EXPECT_EQ(Ctl->RollShadow()->Left(), origin.X - 7);
  EXPECT_EQ(Ctl->RollShadow()->Top(), origin.Y - 11);
  EXPECT_EQ(Ctl->RollShadow()->Width(), 32);

  // 3 pixels from the origin: interval 97 ms, no move.
  Mouse_SetCursorPos(Ctl->ClientToScreen(TPoint{50, 43}));
  SimulateMouseMove(Ctl, {}, 50, 43);
  EXPECT_TRUE(Ctl->RollDirection().Empty());
  EXPECT_EQ(Screen->Cursor(), NxCursor(crRoll));
  Ctl->DoRollTimer(nullptr);
  EXPECT_EQ(Ctl->RollTimer()->Interval(), 97u);
  EXPECT_EQ(v->Position(), 0);

  // 120 pixels below: 1 ms and one line down per tick.
  Mouse_SetCursorPos(Ctl->ClientToScreen(TPoint{50, 160}));
  SimulateMouseMove(Ctl, {}, 50, 160);
  EXPECT_TRUE(Ctl->RollDirection().Contains(rdDown));
  EXPECT_EQ(Screen->Cursor(), NxCursor(crRollDown));
  EXPECT_EQ(Ctl->RollShadow()->Cursor(), NxCursor(crRollDown));
  Ctl->DoRollTimer(nullptr);
  EXPECT_EQ(Ctl->RollTimer()->Interval(), 1u);
  EXPECT_EQ(v->Position(), 1);
  Ctl->DoRollTimer(nullptr);
  EXPECT_EQ(v->Position(), 2);

  // Above: one line up per tick.
  Mouse_SetCursorPos(Ctl->ClientToScreen(TPoint{50, 20}));
  SimulateMouseMove(Ctl, {}, 50, 20);
  EXPECT_EQ(Screen->Cursor(), NxCursor(crRollUp));
  Ctl->DoRollTimer(nullptr);
  EXPECT_EQ(Ctl->RollTimer()->Interval(), 80u);
  EXPECT_EQ(v->Position(), 1);

  // Any release ends it.
  SimulateMouseUp(Ctl, mbRight, {}, 50, 20);
  EXPECT_FALSE(Ctl->ViewState().Contains(vsRolling));
  EXPECT_FALSE(Ctl->RollTimer()->Enabled());
  EXPECT_FALSE(Ctl->RollShadow()->Visible());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_FALSE(Ctl->MouseCapture());

  // Without rsRoll the middle button does nothing.
  Ctl->SetScrollStyle({});
  SimulateMouseDown(Ctl, mbMiddle, {}, 50, 40);
  EXPECT_FALSE(Ctl->ViewState().Contains(vsRolling));
  SimulateMouseUp(Ctl, mbMiddle, {}, 50, 40);
}

TEST_F(ScrollFixture, RollWindowPixelsShowTheShape) {
  Form->SetColor(clWhite);
  Form->Show();
  ProcessPendingEvents();
  SimulateMouseDown(Ctl, mbMiddle, {}, 60, 60);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(Form, &shot);
  TPoint o = Form->ScreenToClient(Ctl->ClientToScreen(TPoint{60, 60}));
  TColor grey = ColorToRGB(clGrayText);
  // The dot at the origin, the tip of each triangle, and the gaps beside them.
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixel(o.X, o.Y)), grey);
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixel(o.X, o.Y - 9)), grey);       // (7, 2): up triangle
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixel(o.X - 1, o.Y + 6)), grey);   // (6, 17): down triangle
  EXPECT_NE(ColorToRGB(shot.Canvas()->Pixel(o.X - 7 + 20, o.Y - 11 + 20)), grey);  // outside
  EXPECT_NE(ColorToRGB(shot.Canvas()->Pixel(o.X - 7 + 1, o.Y - 11 + 10)), grey);   // between
  SimulateMouseUp(Ctl, mbMiddle, {}, 60, 60);
}

TEST_F(ScrollFixture, TabPostsAndFocusOnForm) {
  auto* before = new TEdit(Form);
  before->SetParent(Form);
  before->SetTabOrder(0);
  Ctl->SetTabStop(true);
  Ctl->SetTabOrder(1);
  auto* after = new TEdit(Form);
  after->SetParent(Form);
  after->SetTabOrder(2);
  Form->Show();
  ProcessPendingEvents();
  SetFocusIfOnForm(Ctl);
  ProcessPendingEvents();
  EXPECT_TRUE(Ctl->Focused());
  Ctl->PostTabForward();
  EXPECT_TRUE(Ctl->Focused());  // queued, not done at once
  ProcessPendingEvents();
  EXPECT_TRUE(after->Focused());
  SetFocusIfOnForm(Ctl);
  ProcessPendingEvents();
  Ctl->PostTabBackward();
  ProcessPendingEvents();
  EXPECT_TRUE(before->Focused());
  // A control on no form does not take the focus.
  TProbeScroll loose(nullptr);
  SetFocusIfOnForm(&loose);
  EXPECT_FALSE(loose.Focused());
}

TEST(ScrollControl, CursorFallbackForMissingPicture) {
  RegisterGridCursor(4990, u"NO_SUCH_CURSOR_PICTURE", crSizeNS);
  EXPECT_EQ(NxCursor(4990), crSizeNS);
  RegisterGridCursor(4991, u"ROLL", crSizeAll);
  EXPECT_EQ(NxCursor(4991), 4991);
}

}  // namespace
