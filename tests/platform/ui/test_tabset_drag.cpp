// Dragging a tab set: a drag started on a tab and dropped on another tab of the same set is
// offered to the set itself (drag over and drop), which finds the tab under the drop point.
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"

namespace {

struct TabSetDragFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// The handlers start the drag the way a program would, from a mouse move with the button held, and
// the simulated mouse then goes from Page1 (index 2) to Page3 (index 4).
TEST_F(TabSetDragFixture, ATabDroppedOnAnotherTabOfTheSameSetReachesTheSet) {
  TForm form(nullptr);
  form.SetClientWidth(500);
  form.SetClientHeight(100);
  auto* tabs = new TTabSet(&form);
  tabs->SetParent(&form);
  tabs->SetBounds(0, 0, 500, 24);
  tabs->SetTabPosition(tpTop);
  tabs->SetStyle(tsSoftTabs);
  for (const char16_t* s : {u"Code", u"Data", u"Page1", u"Page2", u"Page3"}) tabs->Tabs()->Add(s);
  form.Show();
  ProcessPendingEvents();

  bool down = false;
  tabs->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, Integer, Integer) { down = b == mbLeft; };
  tabs->OnMouseMove = [&](TObject*, TShiftState, Integer, Integer) {
    // Later moves arrive while the drag is on, and the Dragging check keeps them from starting it
    // again.
    if (down && !tabs->Dragging()) tabs->BeginDrag(false);
  };
  tabs->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { down = false; };
  std::vector<std::string> events;
  tabs->OnDragOver = [&](TObject*, TObject* source, Integer, Integer, TDragState, bool& accept) {
    accept = source && ObjectAs<TTabSet>(source) != nullptr;
    events.push_back("over");
  };
  // No tab under the point would give -1, so -2 can only mean that the drop handler never ran.
  Integer droppedOn = -2;
  tabs->OnDragDrop = [&](TObject*, TObject* source, Integer x, Integer y) {
    EXPECT_EQ(source, tabs);
    droppedOn = tabs->ItemAtPos(Point(x, y));
    events.push_back("drop");
  };
  TObject* endTarget = nullptr;
  tabs->OnEndDrag = [&](TObject*, TObject* target, Integer, Integer) { endTarget = target; };

  TRect from = tabs->ItemRect(2), to = tabs->ItemRect(4);
  ASSERT_GT(to.Width(), 0);
  const Integer y = (from.Top + from.Bottom) / 2;
  SimulateMouseDown(tabs, mbLeft, {}, from.Left + 5, y);
  // The move of 10 pixels stays near the pressed tab; it only has to get the drag going.
  SimulateMouseMove(tabs, {ssLeft}, from.Left + 15, y);
  ASSERT_TRUE(tabs->Dragging());
  SimulateMouseMove(tabs, {ssLeft}, to.Left + 5, y);
  SimulateMouseUp(tabs, mbLeft, {}, to.Left + 5, y);
  EXPECT_FALSE(tabs->Dragging());
  EXPECT_EQ(droppedOn, 4);
  EXPECT_EQ(endTarget, tabs);
  ASSERT_FALSE(events.empty());
  // The number of drag-over calls is left open; what matters is that the drop comes after them.
  EXPECT_EQ(events.back(), "drop");
  form.Hide();
}

}  // namespace
