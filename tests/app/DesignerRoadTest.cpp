// The application's two roads into the report designer with the real designer window: the
// sample's "Design report" button (a query, no template) and the main menu's "Report designer"
// open the window modally with the bound data in its data tree; Alt+X closes it and the main
// form is usable again.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnControls.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

// Every node text of the tree, in order.
std::vector<std::string> NodeTexts(TTreeView* Tree) {
  std::vector<std::string> texts;
  for (Integer i = 0; i < Tree->Items()->Count(); ++i) texts.push_back(U8(Tree->Items()->Item(i)->Text()));
  return texts;
}

// What the designer window showed while it was open.
struct TSeen {
  bool Opened = false;
  bool Modal = false;
  bool HasReportData = false;
  bool ClosedByAltX = false;
  std::string Caption;
};

class DesignerRoad : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    Start();
    // Every person has a city (the schema requires one); a question when the window closes
    // (there should be none) is answered No.
    AddSamplePeopleAnsweringNo(2);
  }

  // Runs Open, which shows the designer modally, and Act in the designer's loop once the window
  // is on screen. A timer looks for the window every 50 ms: a designer that never shows, or a
  // loop that Act does not end, fails the test after a time-out instead of hanging it (the
  // window is then closed; if even that does not end the loop, the program stops).
  // Answers whether the window closed by the steps' doing (before the time-out).
  bool WithDesigner(const std::function<void()>& Open, const std::function<void(TfrxDesignerForm*)>& Act) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kTimeOut = std::chrono::seconds(60);
    const Clock::time_point start = Clock::now();
    bool acted = false, timedOut = false;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
      auto* d = ObjectAs<TfrxDesignerForm>(frmMainFenwic->frxReport->Designer());
      if (!acted && d && d->Visible() && d->FormState().Contains(fsModal)) {
        acted = true;
        ProcessPendingEvents();
        Act(d);
        return;
      }
      const auto waited = Clock::now() - start;
      if (waited > kTimeOut + std::chrono::seconds(10)) {
        std::fprintf(stderr, "DesignerRoad: the designer's modal loop does not end; stopping\n");
        std::_Exit(2);
      }
      if (waited > kTimeOut && !timedOut) {
        timedOut = true;
        ADD_FAILURE() << (acted ? "the designer is still open after the test's steps"
                                : "the designer did not show within the time-out");
        if (d) {
          d->SetModified(false);
          d->Close();
        }
      }
    });
    Open();
    timer.SetEnabled(false);
    Application->ProcessMessages();
    EXPECT_TRUE(acted) << "the designer never showed modally";
    return acted && !timedOut && frmMainFenwic->frxReport->Designer() == nullptr;
  }

  // Opens the designer through Open, looks at the window and presses Alt+X in it.
  TSeen OpenAndLeave(const std::function<void()>& Open) {
    TSeen seen;
    const bool closed = WithDesigner(Open, [&](TfrxDesignerForm* d) {
      seen.Opened = true;
      seen.Modal = d->FormState().Contains(fsModal);
      seen.Caption = U8(d->Caption());
      if (d->DataTree()) {
        d->DataTree()->UpdateItems();
        for (const std::string& t : NodeTexts(d->DataTree()->DataTree))
          if (t == "Report") seen.HasReportData = true;
      }
      d->ScrollBox->SetFocus();
      // The key ends the modal loop; the window goes once the loop is over.
      SimulateKey(d->ScrollBox, 'X', {ssAlt});
    });
    seen.ClosedByAltX = closed;
    return seen;
  }
};

TEST_F(DesignerRoad, DesignButtonAndMenuOpenTheDesignerAndAltXReturns) {
  TfrxReport* report = frmMainFenwic->frxReport;
  auto* button = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(U8(button->Caption()), "Design report");
  EXPECT_EQ(button->dbActionType, adbReport);
  EXPECT_TRUE(button->dbReportFile.empty());
  EXPECT_EQ(button->BoundsRect(), TRect(364, 350, 474, 378));

  const TSeen byButton = OpenAndLeave([&] { button->Click(); });
  EXPECT_TRUE(byButton.Opened);
  EXPECT_TRUE(byButton.Modal);
  EXPECT_TRUE(byButton.HasReportData);
  EXPECT_TRUE(byButton.ClosedByAltX);
  EXPECT_EQ(report->Designer(), nullptr);
  // The empty report the designer received has its pages now; the data stays bound.
  EXPECT_GT(report->PagesCount(), 0);
  ASSERT_NE(frmMainFenwic->frxDBDataset->DataSet(), nullptr);
  EXPECT_EQ(frmMainFenwic->frxDBDataset->DataSet()->RecordCount(), 2);

  // The menu shows the report as it stands, with the same data.
  const TSeen byMenu = OpenAndLeave([&] { frmMainFenwic->mniReport->Click(); });
  EXPECT_TRUE(byMenu.Opened);
  EXPECT_TRUE(byMenu.Modal);
  EXPECT_TRUE(byMenu.HasReportData);
  EXPECT_TRUE(byMenu.ClosedByAltX);
  EXPECT_EQ(report->Designer(), nullptr);
  EXPECT_TRUE(Dialogs.Shown().empty());
  // The main form takes the user's input again.
  EXPECT_TRUE(frmMainFenwic->Enabled());
  EXPECT_TRUE(frmMainFenwic->Visible());
}

// The menu's designer as the user sees it, first on the sample's people report with its data
// bound as the report buttons bind it, then on a template with a dialog page, edited inside the
// window. With FENWIC_SCREENSHOT_DIR set (docs/ under Xvfb) the two views are saved there as
// designer-people.png and designer-dialog-page.png.
TEST_F(DesignerRoad, TheDesignerOnTheSampleReportAndOnADialogPage) {
  TfrxReport* report = frmMainFenwic->frxReport;
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String folder = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) : Dir.Dir();

  frmMainFenwic->BindReportData(
      u"SELECT p.name, p.born, p.phone, c.name AS city FROM person p LEFT JOIN city c ON c.id = p.id_city");
  report->DataSets()->Add(frmMainFenwic->frxDBDataset);
  report->LoadFromFile(Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/people/Report/people.do3"));
  ASSERT_EQ(report->Errors()->Count(), 0);
  EXPECT_TRUE(WithDesigner([&] { frmMainFenwic->mniReport->Click(); },
                           [&](TfrxDesignerForm* d) {
                             d->SetBounds(0, 0, 1057, 680);
                             ProcessPendingEvents();
                             EXPECT_GT(d->Page()->AllObjects()->Count(), 1);
                             SaveControlScreenshot(d, folder + u"designer-people.png");
                             d->SetModified(false);
                             d->Close();
                           }));

  report->LoadFromFile(Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer-bands.do3"));
  ASSERT_EQ(report->Errors()->Count(), 0);
  bool onDialog = false;
  EXPECT_TRUE(WithDesigner([&] { frmMainFenwic->mniReport->Click(); },
                           [&](TfrxDesignerForm* d) {
                             d->SetBounds(0, 0, 1057, 680);
                             ProcessPendingEvents();
                             EXPECT_EQ(U8(d->Page()->Name()), "Page1");
                             // The dialog page's tab, as a click on it would choose it.
                             TfrxPage* dialog = ObjectAs<TfrxPage>(report->FindObject(u"DialogPage1"));
                             for (Integer i = 0; i < d->Tabs()->Tabs()->Count(); ++i)
                               if (d->Tabs()->Tabs()->Strings(i) == u"DialogPage1") d->Tabs()->SetTabIndex(i);
                             ProcessPendingEvents();
                             onDialog = d->Page() == dialog && d->DialogForm() != nullptr && d->DialogForm()->Visible();
                             SaveControlScreenshot(d, folder + u"designer-dialog-page.png");
                             d->SetModified(false);
                             d->Close();
                           }));
  EXPECT_TRUE(onDialog);
  EXPECT_EQ(report->Designer(), nullptr);
  EXPECT_TRUE(FileExists(folder + u"designer-people.png"));
  EXPECT_TRUE(FileExists(folder + u"designer-dialog-page.png"));
}

}  // namespace
