// A new user in the report designer, through the sample's "Design report" button: New Report,
// the page footer's page number made red, bold and centred from the tool bars, a Report
// Summary and a Child band from the band menu (a second Report Title is not offered), the
// preview, and Save As. With FENWIC_SCREENSHOT_DIR set (docs/ under Xvfb) the window with the
// formatted memo selected is saved there as designer-formatting.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnControls.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/model/frxClass.h"
#include "tests/app/StartUpFixture.h"

namespace {

class DesignerFormattingRoad : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    Start();
    auto* db = frmMainFenwic->SQLConnection;
    db->ExecuteDirect(u"INSERT INTO [city] (name) VALUES ('Oslo')");
    db->ExecuteDirect(u"INSERT INTO [person] (name, id_city, record_count) VALUES ('Ann Lee', 1, 1)");
  }

  // Runs Open, which shows the designer modally, and Act in its loop once it is on screen; a
  // modal preview opened by Act is closed once it shows (ClosePreviewSoon). Fails after a
  // time-out instead of hanging.
  void WithDesigner(const std::function<void()>& Open, const std::function<void(TfrxDesignerForm*)>& Act) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool acted = false;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
      TfrxReport* report = frmMainFenwic->frxReport;
      auto* d = ObjectAs<TfrxDesignerForm>(report->Designer());
      if (!acted && d && d->Visible() && d->FormState().Contains(fsModal)) {
        acted = true;
        ProcessPendingEvents();
        Act(d);
        return;
      }
      if (Clock::now() - start > std::chrono::seconds(120)) {
        std::fprintf(stderr, "DesignerFormattingRoad: the designer's loop does not end; stopping\n");
        std::_Exit(2);
      }
    });
    Open();
    timer.SetEnabled(false);
    Application->ProcessMessages();
    EXPECT_TRUE(acted);
  }

  // Clicks the object on the design surface, as the user would.
  static void ClickObject(TfrxDesignerForm* D, TfrxComponent* C) {
    TDesignerWorkspace* w = D->Workspace();
    const Integer x = static_cast<Integer>((C->AbsLeft() + C->Width() / 2) * w->Scale());
    const Integer y = static_cast<Integer>((C->AbsTop() + C->Height() / 2) * w->Scale());
    SimulateMouseMove(w, {}, x, y);
    SimulateClick(w, x, y);
    ProcessPendingEvents();
  }
  // Picks Color in the open colour picker by a click on its swatch.
  static bool ClickSwatch(TfrxDesignerForm* D, TColor Color) {
    auto* s = ObjectAs<TfrxColorSelector>(D->Picker());
    if (!s) return false;
    Integer cell = -1;
    for (Integer i = 0; i < 40; ++i)
      if (SelectorPalette[static_cast<size_t>(i)] == Color) cell = i;
    if (cell < 0) return false;
    for (Integer y = 0; y < 140; ++y)
      for (Integer x = 0; x < 150; ++x)
        if (TfrxColorSelector::CellAt(x, y) == cell) {
          SimulateClick(s, x + 4, y + 4);
          ProcessPendingEvents();
          return true;
        }
    return false;
  }

  // A timer of its own closes the modal preview once it shows (the designer's timer is busy
  // running the steps).
  void ClosePreviewSoon() {
    FPreviewCloser = std::make_unique<TTimer>(nullptr);
    FPreviewCloser->SetInterval(100);
    FPreviewCloser->SetOnTimer([this](TObject*) {
      auto* preview = ObjectAs<TCustomForm>(frmMainFenwic->frxReport->PreviewForm());
      if (preview && preview->Visible()) {
        PreviewShown = true;
        SaveControlScreenshot(preview, Dir.Dir() + u"preview.png");
        preview->Close();
      }
    });
  }

  bool PreviewShown = false;
  std::unique_ptr<TTimer> FPreviewCloser;
};

TEST_F(DesignerFormattingRoad, ANewReportFormattedAndExtendedPreviewsAndSaves) {
  auto* button = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign"));
  ASSERT_NE(button, nullptr);
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String folder = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) : Dir.Dir();
  const String saved = Dir.Dir() + u"formatted.do3";

  TfrxMemoView* pageNo = nullptr;
  String pageNoName;
  bool secondTitleOffered = true;
  WithDesigner([&] { button->Click(); },
               [&](TfrxDesignerForm* d) {
                 d->SetBounds(0, 0, 1057, 680);
                 ProcessPendingEvents();
                 // New Report (nothing to save yet: no question).
                 SimulateClick(d->NewB, 5, 5);
                 ProcessPendingEvents();
                 auto bail = [d](const char* Why) {
                   ADD_FAILURE() << Why;
                   d->SetModified(false);
                   d->Close();
                 };
                 TfrxPage* page = d->Page();
                 if (!page) return bail("no page after New Report");
                 TList* all = page->AllObjects();
                 for (Integer i = 0; i < all->Count(); ++i)
                   if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))))
                     if (m->Text().find(u"[Page#]") != String::npos) pageNo = m;
                 if (!pageNo) return bail("New Report made no page number");
                 // The preview restores the report from its snapshot: the objects are new then.
                 pageNoName = pageNo->Name();

                 // Red, bold and centred from the tool bars.
                 ClickObject(d, pageNo);
                 if (d->SelectedObjects()->Count() != 1 || d->SelectedObjects()->Items(0) != static_cast<void*>(pageNo))
                   return bail("a click on the page number did not select it");
                 SimulateClick(d->FontColorB, 5, 5);
                 EXPECT_TRUE(ClickSwatch(d, clRed));
                 SimulateClick(d->BoldB, 5, 5);
                 SimulateClick(d->TextAlignCenterB, 5, 5);
                 ProcessPendingEvents();

                 // The band menu: a summary and a child band; no second title.
                 SimulateClick(d->ObjectBandB, 5, 5);
                 ProcessPendingEvents();
                 secondTitleOffered = d->ReportTitleMI->Enabled();
                 d->BandsPopup->CloseMenu();
                 d->ReportSummaryMI->Click();
                 SimulateClick(d->ObjectBandB, 5, 5);
                 d->BandsPopup->CloseMenu();
                 d->ChildMI->Click();
                 ProcessPendingEvents();

                 // The formatted memo selected again and scrolled into view, for the picture.
                 d->ScrollBox->HorzScrollBar()->SetPosition(
                     std::max<Integer>(0, static_cast<Integer>(pageNo->AbsLeft() * d->Workspace()->Scale()) - 250));
                 ProcessPendingEvents();
                 ClickObject(d, pageNo);
                 SaveControlScreenshot(d, folder + u"designer-formatting.png");

                 // The preview, then Save As.
                 ClosePreviewSoon();
                 SimulateClick(d->PreviewB, 5, 5);
                 ProcessPendingEvents();
                 FPreviewCloser.reset();
                 Dialogs.AnswerFile(saved);
                 d->SaveAsCmd->Execute();
                 ProcessPendingEvents();
                 d->SetModified(false);
                 d->Close();
               });
  EXPECT_FALSE(secondTitleOffered);
  EXPECT_TRUE(PreviewShown);
  ASSERT_TRUE(FileExists(saved));

  // What was saved is what the user made.
  TfrxReport check(nullptr);
  check.LoadFromFile(saved);
  ASSERT_EQ(check.Errors()->Count(), 0);
  auto* memo = ObjectAs<TfrxMemoView>(check.FindObject(pageNoName.empty() ? String(u"?") : pageNoName));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Font()->Color(), clRed);
  EXPECT_TRUE(memo->Font()->Style().Contains(fsBold));
  EXPECT_EQ(memo->HAlign(), haCenter);
  Integer summaries = 0, children = 0, titles = 0;
  TList* all = check.AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* o = static_cast<TObject*>(all->Items(i));
    if (ObjectAs<TfrxReportSummary>(o)) ++summaries;
    if (ObjectAs<TfrxChild>(o)) ++children;
    if (ObjectAs<TfrxReportTitle>(o)) ++titles;
  }
  EXPECT_EQ(summaries, 1);
  EXPECT_EQ(children, 1);
  EXPECT_EQ(titles, 1);
  EXPECT_TRUE(FileExists(folder + u"designer-formatting.png"));
}

}  // namespace
