// The progress window shown while a report is built, printed or exported: its layout, the
// bar, Cancel and Escape, dragging, the form it disables; and the report showing it through
// the hook the engine's start-up fills.
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

namespace {

// Drives the progress window by hand and then through a report. The window disables the active
// form when it is constructed, Execute shows it with a maximum, a message and the choice of Cancel
// button and bar, and Tick moves it on. Cancel hides the window and sets Terminated, which the
// report reads at its next progress step. Application must be initialized before a form is made,
// so SetUp does that.
class frxProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { Application->Initialize(); }
};

TEST_F(frxProgressTest, ExecuteTickAndCancel) {
  auto* owner = new TForm(Application);
  owner->Show();
  owner->SetFocus();
  Application->ProcessMessages();
  auto* p = new TfrxProgress(nullptr);
  EXPECT_EQ(p->CancelB->Caption(), u"Cancel");
  EXPECT_EQ(p->ClientWidth(), 271);
  EXPECT_EQ(p->ClientHeight(), 101);
  p->Execute(10, u"Working", false, true);
  EXPECT_TRUE(p->Visible());
  EXPECT_TRUE(p->Bar->Visible());
  EXPECT_FALSE(p->CancelB->Visible());
  EXPECT_EQ(p->LMessage->Caption(), u"Working");
  EXPECT_EQ(p->LMessage->Top(), 15);
  // One tick more than the maximum of 10: the position stops at 10.
  for (int i = 0; i < 11; ++i) p->Tick();
  EXPECT_EQ(p->Position(), 10);
  EXPECT_EQ(p->Bar->Position(), 10);
  p->Reset();
  EXPECT_EQ(p->Position(), 0);
  p->SetShowProgress(false);
  EXPECT_FALSE(p->Bar->Visible());
  // Without the bar the message moves down from 15 to 35.
  EXPECT_EQ(p->LMessage->Top(), 35);
  p->SetMessage(u"Other");
  EXPECT_EQ(p->LMessage->Caption(), u"Other");

  // The window can be run again, and Execute clears Terminated, as the run after Cancel shows
  // below.
  p->Execute(5, u"Again", true, true);
  EXPECT_FALSE(p->Terminated());
  EXPECT_TRUE(p->CancelB->Visible());
  p->CancelB->Click();
  EXPECT_TRUE(p->Terminated());
  EXPECT_FALSE(p->Visible());
  EXPECT_TRUE(owner->Enabled());
  // The Escape key answers the Cancel button.
  p->Execute(5, u"Escape", true, false);
  EXPECT_FALSE(p->Terminated());
  SimulateKey(p->CancelB, VK_ESCAPE);
  EXPECT_TRUE(p->Terminated());
  EXPECT_FALSE(p->Visible());
  delete p;
  EXPECT_TRUE(owner->Enabled());
  delete owner;
}

TEST_F(frxProgressTest, MirroredForRightToLeftLanguages) {
  // The language counts while the window is constructed, so the override is taken back right after
  // and does not reach other tests.
  SetUserDefaultLangIDForTesting(1037);  // Hebrew
  TfrxProgress rtl(nullptr);
  SetUserDefaultLangIDForTesting(0);
  // Mirroring puts a control at client width - left - width: the button goes from 100 to 271 - 100
  // - 75 = 96.
  EXPECT_EQ(rtl.CancelB->Left(), 271 - 100 - 75);
  EXPECT_EQ(rtl.Bar->Left(), 271 - 16 - 237);
  SetUserDefaultLangIDForTesting(1033);
  TfrxProgress ltr(nullptr);
  SetUserDefaultLangIDForTesting(0);
  EXPECT_EQ(ltr.CancelB->Left(), 100);
}

TEST_F(frxProgressTest, DraggedByItsClientArea) {
  TfrxProgress p(nullptr);
  p.Execute(3, u"Drag", false, false);
  Integer left = p.Left(), top = p.Top();
  p.Panel1->MouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  // The window moves by the distance from the point pressed: 30 - 10 = 20 across and 25 - 10 = 15
  // down.
  p.Panel1->MouseMove(TShiftState{ssLeft}, 30, 25);
  p.Panel1->MouseUp(mbLeft, TShiftState{}, 30, 25);
  EXPECT_EQ(p.Left(), left + 20);
  EXPECT_EQ(p.Top(), top + 15);
  p.Panel1->MouseMove(TShiftState{}, 50, 50);  // not dragging any more
  EXPECT_EQ(p.Left(), left + 20);
}

TEST_F(frxProgressTest, DisablesTheActiveFormWhileItExists) {
  auto* owner = new TForm(Application);
  owner->Show();
  Application->ProcessMessages();
  if (Screen->ActiveForm() != owner) GTEST_SKIP() << "no active form under this platform plugin";
  auto* p = new TfrxProgress(nullptr);
  // The form is disabled by the constructor already, before Execute shows the window.
  EXPECT_FALSE(owner->Enabled());
  // Puts the window far off the screen, so that the checks below hold just because Execute brings
  // it back into the work area.
  p->SetBounds(-5000, -5000, p->Width(), p->Height());
  p->Execute(1, u"x", true, false);
  TRect area = Screen->WorkAreaRect();
  EXPECT_GE(p->Left(), area.Left);
  EXPECT_GE(p->Top(), area.Top);
  EXPECT_LE(p->Left() + p->Width(), area.Right);
  delete p;
  EXPECT_TRUE(owner->Enabled());
  // The remembered form may go first.
  p = new TfrxProgress(nullptr);
  // The window still remembers this form. Its destructor must cope with the form being gone and
  // not enable a deleted object.
  delete owner;
  delete p;
}

// The shown progress window of a report, if any.
TfrxProgress* ShownProgressWindow() {
  // The report owns its window, so the test finds it among the screen's forms by type. Hidden
  // progress windows do not count.
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = ObjectAs<TfrxProgress>(Screen->Forms(i)); f && f->Visible()) return f;
  return nullptr;
}

TEST_F(frxProgressTest, TheReportShowsTheEnginesWindowWhileExporting) {
  frxClassStartup();
  // Fills the hook through which the report creates its window; the model itself does not know the
  // engine's class.
  frxEngineStartup();
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  report.InternalOnProgressStart(ptExporting);
  TfrxProgress* window = ShownProgressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->CancelB->Visible());
  EXPECT_FALSE(window->Bar->Visible());
  report.InternalOnProgress(ptExporting, 3);
  EXPECT_EQ(U8(window->LMessage->Caption()), "Exporting page 3");
  // Cancel stops the work at the next step.
  window->CancelB->Click();
  // The click marks the window alone. The report learns of it in the next InternalOnProgress call,
  // so it is not terminated yet.
  EXPECT_FALSE(report.Terminated());
  report.InternalOnProgress(ptExporting, 4);
  EXPECT_TRUE(report.Terminated());
  report.InternalOnProgressStop(ptExporting);
  // Stopping also drops the report's pointer to the window, so nothing is left to use after the
  // run.
  EXPECT_EQ(report.Progress(), nullptr);
  EXPECT_EQ(ShownProgressWindow(), nullptr);
  // Without the window asked for, none shows.
  report.SetTerminated(false);
  report.SetShowProgress(false);
  report.InternalOnProgressStart(ptPrinting);
  EXPECT_EQ(ShownProgressWindow(), nullptr);
  report.InternalOnProgressStop(ptPrinting);
}

}  // namespace
