// The in-process drag tells the control it was over when it moves on to another control or
// ends without a drop there (dsDragLeave), and never tells a control that was freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

struct DragLeave : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

TEST_F(DragLeave, TheControlLeftIsToldOnceAndAFreedOneNever) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(100);
  std::vector<std::string> events;
  auto panel = [&](const char* Name, Integer Left) {
    auto* p = new TPanel(&form);
    p->SetParent(&form);
    p->SetBounds(Left, 0, 100, 100);
    const std::string name = Name;
    p->OnDragOver = [&events, name](TObject*, TObject*, Integer, Integer, TDragState State, bool& Accept) {
      events.push_back(name + (State == dsDragLeave ? " leave" : " over"));
      Accept = false;
    };
    return p;
  };
  TPanel* source = panel("source", 0);
  source->OnDragOver = nullptr;
  source->SetDragMode(dmAutomatic);
  TPanel* a = panel("a", 100);
  panel("b", 200);
  form.Show();
  ProcessPendingEvents();

  struct TCase {
    const char* Name;
    bool FreeA;
    std::vector<std::string> Expected;
  } cases[] = {
      {"moving on and ending elsewhere", false, {"a over", "a over", "a leave", "b over", "b leave"}},
      {"a freed on the way", true, {"a over", "b over", "b leave"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    events.clear();
    SimulateMouseDown(source, mbLeft, {}, 10, 50);
    ASSERT_TRUE(source->Dragging());
    SimulateMouseMove(source, {ssLeft}, 150, 50);
    if (c.FreeA) {
      delete a;
      a = nullptr;
    } else {
      SimulateMouseMove(source, {ssLeft}, 160, 50);
    }
    SimulateMouseMove(source, {ssLeft}, 250, 50);
    SimulateMouseMove(source, {ssLeft}, 20, 50);  // back over the source: not a target
    SimulateMouseUp(source, mbLeft, {}, 20, 50);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(events, c.Expected);
  }
  form.Hide();
}

}  // namespace
