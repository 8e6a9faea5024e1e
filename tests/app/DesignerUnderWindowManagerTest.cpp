// The report designer of the sample application under a window manager: a script stopped at a
// breakpoint brings the designer up above the maximised preview the run builds in, active and
// with the keyboard, the stopped line shown; F7 pressed on the keyboard steps to the next line,
// and F9 runs on to the end of the list.
// Suite DesignerUnderWindowManager runs under openbox (CTest's app_designer_wm,
// scripts/run-under-openbox.sh) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/model/frxDBSet.h"
#include "tests/app/DesignerWalk.h"
#include "tests/app/SampleUnderWindowManager.h"

namespace {

// Both are sent through X->PressKey, so the key travels through the window system and reaches the
// designer only if its window really has the keyboard.
constexpr uint32_t kF7 = 0xffc4, kF9 = 0xffc6;

class DesignerUnderWindowManager : public TSampleUnderWindowManager {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSampleUnderWindowManager::SetUp());
    // A skip raised in the base SetUp returns only from that function and is not a fatal failure,
    // so the line above lets it pass. Without this return the people would be added although the
    // test is skipped.
    if (IsSkipped()) return;
    AddSamplePeopleAnsweringNo(3);
  }
};

// 1  var
// 2    i, s: Integer;
// 3  begin
// 4    s := 0;
// 5    for i := 1 to 3 do
// 6      s := s + i;
// 7  end.
TEST_F(DesignerUnderWindowManager, AStopRaisesTheDesignerAboveThePreviewWithTheKeyboard) {
  // Filled in by the steps and checked after the walk. The starting values all fail their checks,
  // so a step that never ran cannot pass unnoticed.
  struct TSeen {
    bool PreviewMaximized = false;
    bool Above = false, Active = false, Keyboard = false;
    Integer Line = -1, Caret = -1, SteppedTo = -1;
  } seen;
  // After 60 seconds the walk fails and starts closing modal windows; 20 seconds later it ends the
  // process. FENWIC_WALK_TIMEOUT, when set, replaces the 60.
  TDesignerWalk walk(std::chrono::seconds(60));
  walk.Then("a new report, the code page, the script and a breakpoint on line 4",
            [&] { return Designer() && Designer()->Visible(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              SimulateClick(d->NewB, 5, 5);
              ProcessPendingEvents();
              // Tab 0 is the code page.
              d->Tabs()->SetTabIndex(0);
              ProcessPendingEvents();
              d->CodeWindow()->Lines()->SetText(
                  u"var\r\n  i, s: Integer;\r\nbegin\r\n  s := 0;\r\n  for i := 1 to 3 do\r\n    s := s + i;\r\nend.");
              d->CodeWindow()->SetPos(3, 4);
              SimulateClick(d->BreakPointB, 5, 5);
            })
      .ThenOpen("Run", [&] { return true; }, [&] { SimulateClick(Designer()->RunScriptB, 5, 5); })
      .Then("stopped: the designer over the preview, active, with the keyboard; F7",
            [&] { return Designer()->ScriptStopped(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              TCustomForm* preview = Report()->PreviewForm();
              ASSERT_NE(preview, nullptr);
              seen.PreviewMaximized = preview->WindowState() == wsMaximized;
              const auto self = static_cast<xcb_window_t>(FormWindowId(d));
              const auto other = static_cast<xcb_window_t>(FormWindowId(preview));
              // The window manager restacks and activates windows in its own time, so each of
              // these states is waited for rather than read once.
              seen.Above = WaitForWindowSystem([&] { return X->Above(self, other); }, 5000);
              seen.Active = WaitForWindowSystem([&] { return X->ActiveWindow() == self; }, 5000);
              seen.Keyboard =
                  WaitForWindowSystem([&] { return KeyboardFocusWindowId() == self && KeysReachFocusWindow(*X); }, 5000);
              // Line and caret are read before F7 is sent, since the step moves them on.
              seen.Line = d->CodeWindow()->ActiveLine();
              seen.Caret = d->CodeWindow()->GetPos().Y;
              X->PressKey(kF7);
            })
      .Then("stepped; Stop", [&] { return Designer()->ScriptStopped() && Designer()->CodeWindow()->ActiveLine() != 4; },
            [&] {
              seen.SteppedTo = Designer()->CodeWindow()->ActiveLine();
              SimulateClick(Designer()->StopScriptB, 5, 5);
            })
      .Then("the run ended", [&] { return !Designer()->ScriptRunning() && !Report()->PreviewForm(); },
            [&] {
              // Clearing the flag lets the designer close without asking about the changed report.
              Designer()->SetModified(false);
              Designer()->Close();
            });
  auto* design = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(design, nullptr);
  // The click returns only when the modal designer has closed, so all the values in seen are final
  // below.
  EXPECT_TRUE(walk.Run([&] { design->Click(); }));
  EXPECT_TRUE(seen.PreviewMaximized);
  EXPECT_TRUE(seen.Above);
  EXPECT_TRUE(seen.Active);
  EXPECT_TRUE(seen.Keyboard);
  EXPECT_EQ(seen.Line, 4);
  EXPECT_EQ(seen.Caret, 4);
  EXPECT_EQ(seen.SteppedTo, 5);
}

// A run stopped in an event handler and continued with F9 prints every row of the button's
// query, the handler running for each.
TEST_F(DesignerUnderWindowManager, ARunContinuedAfterAStopPrintsEveryRow) {
  std::vector<std::string> printed;
  Integer stops = 0;
  bool ended = false;
  TDesignerWalk walk(std::chrono::seconds(60));
  walk.Then("a list of the query's names whose text object has a handler with a breakpoint",
            [&] { return Designer() && Designer()->Visible(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              SimulateClick(d->NewB, 5, 5);
              ProcessPendingEvents();
              auto* band = ObjectAs<TfrxDataBand>(Report()->FindObject(u"MasterData1"));
              ASSERT_NE(band, nullptr);
              // The data set is added only if the report does not list it yet, so it is not
              // entered twice.
              if (!Report()->DataSets()->Find(frmMainFenwic->frxDBDataset)) Report()->DataSets()->Add(frmMainFenwic->frxDBDataset);
              band->SetDataSet(frmMainFenwic->frxDBDataset);
              auto* memo = new TfrxMemoView(band);
              memo->SetName(u"NameMemo");
              memo->SetBounds(0, 0, 200, 18);
              memo->SetText(u"[Report.\"name\"]");
              // The name must match the procedure in the script set below, or the handler and its
              // breakpoint are not reached.
              memo->SetOnBeforePrint(u"NameMemoOnBeforePrint");
              // The designer takes in the object made behind its back.
              d->ReloadReport();
              d->Tabs()->SetTabIndex(0);
              ProcessPendingEvents();
              d->CodeWindow()->Lines()->SetText(
                  u"procedure NameMemoOnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  NameMemo.Color := clYellow;\r\n"
                  u"end;\r\n\r\nbegin\r\nend.");
              d->CodeWindow()->AddBreakPoint(3, String());
              d->SetModified(true);
              // The handler holds a reference to a local variable and must be removed before the
              // test returns.
              Report()->OnEndDoc = [&](TObject*) { ended = true; };
            })
      .ThenOpen("Run", [&] { return true; }, [&] { SimulateClick(Designer()->RunScriptB, 5, 5); })
      .Then("each stop: F9 from the keyboard", [&] { return Designer()->ScriptStopped(); },
            [&] {
              ++stops;
              TfrxDesignerForm* d = Designer();
              const auto self = static_cast<xcb_window_t>(FormWindowId(d));
              WaitForWindowSystem([&] { return X->InputFocus() == self; }, 5000);
              // The handler runs for each row. With the breakpoint left in, the second row would
              // stop the run again, and this walk has no further step to continue it.
              d->CodeWindow()->BreakPoints()->Clear();
              X->PressKey(kF9);
            })
      .Then("the list built: its names read, the preview closes",
            [&] { return ended && !Report()->Engine()->Running() && Report()->PreviewForm(); },
            [&] {
              // Only the first page is read, so all three rows have to fit on it.
              TList* all = Report()->PreviewPages()->GetPage(0)->AllObjects();
              // The printed memos keep the name of their template object, which gives one match
              // per row, in print order.
              for (Integer i = 0; i < all->Count(); ++i)
                if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))); m && m->Name() == u"NameMemo")
                  printed.push_back(StringToUtf8(Trim(m->Text())));
              Report()->PreviewForm()->Close();
            })
      .Then("the run ended", [&] { return !Report()->PreviewForm(); },
            [&] {
              Report()->OnEndDoc = nullptr;
              Designer()->SetModified(false);
              Designer()->Close();
            });
  auto* design = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(design, nullptr);
  EXPECT_TRUE(walk.Run([&] { design->Click(); }));
  // Repeated for a walk that timed out before its last step could remove the handler.
  Report()->OnEndDoc = nullptr;
  EXPECT_EQ(stops, 1);
  // The names come in the query's order, so a missing, repeated or swapped row fails here.
  EXPECT_EQ(printed, (std::vector<std::string>{"Ann Lee", "Bo Chen", "Cy Diaz"}));
}

}  // namespace
