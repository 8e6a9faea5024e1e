// The report designer of the sample application under a window manager: a script stopped at a
// breakpoint brings the designer up above the maximised preview the run builds in, active and
// with the keyboard, the stopped line shown; F7 pressed on the keyboard steps to the next line.
// Suite DesignerUnderWindowManager runs under openbox (CTest's app_designer_wm,
// scripts/run-under-openbox.sh) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "tests/XServer.h"
#include "tests/app/DesignerWalk.h"
#include "tests/app/StartUpFixture.h"

namespace {

constexpr uint32_t kF7 = 0xffc4;

class DesignerUnderWindowManager : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    if (!OnX11Screen()) GTEST_SKIP() << "needs an X server";
    WM = std::make_unique<TTestWindowManager>();
    X = std::make_unique<TXServer>();
    ASSERT_TRUE(X->Connected());
    if (!WaitForWindowSystem([&] { return X->WindowManagerRunning(); }, 5000)) GTEST_SKIP() << "needs a window manager";
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    Start();
    AddSamplePeopleAnsweringNo(3);
  }
  TfrxReport* Report() const { return frmMainFenwic->frxReport; }
  TfrxDesignerForm* Designer() const { return ObjectAs<TfrxDesignerForm>(Report()->Designer()); }

  std::unique_ptr<TTestWindowManager> WM;
  std::unique_ptr<TXServer> X;
};

// 1  var
// 2    i, s: Integer;
// 3  begin
// 4    s := 0;
// 5    for i := 1 to 3 do
// 6      s := s + i;
// 7  end.
TEST_F(DesignerUnderWindowManager, AStopRaisesTheDesignerAboveThePreviewWithTheKeyboard) {
  struct TSeen {
    bool PreviewMaximized = false;
    bool Above = false, Active = false, Keyboard = false;
    Integer Line = -1, Caret = -1, SteppedTo = -1;
  } seen;
  TDesignerWalk walk(std::chrono::seconds(60));
  walk.Then("a new report, the code page, the script and a breakpoint on line 4",
            [&] { return Designer() && Designer()->Visible(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              SimulateClick(d->NewB, 5, 5);
              ProcessPendingEvents();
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
              seen.Above = WaitForWindowSystem([&] { return X->Above(self, other); }, 5000);
              seen.Active = WaitForWindowSystem([&] { return X->ActiveWindow() == self; }, 5000);
              seen.Keyboard = WaitForWindowSystem(
                  [&] { return KeyboardFocusWindowId() == self && X->InputFocus() == KeyboardFocusWindowId(); }, 5000);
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
              Designer()->SetModified(false);
              Designer()->Close();
            });
  auto* design = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(design, nullptr);
  EXPECT_TRUE(walk.Run([&] { design->Click(); }));
  EXPECT_TRUE(seen.PreviewMaximized);
  EXPECT_TRUE(seen.Above);
  EXPECT_TRUE(seen.Active);
  EXPECT_TRUE(seen.Keyboard);
  EXPECT_EQ(seen.Line, 4);
  EXPECT_EQ(seen.Caret, 4);
  EXPECT_EQ(seen.SteppedTo, 5);
}

}  // namespace
