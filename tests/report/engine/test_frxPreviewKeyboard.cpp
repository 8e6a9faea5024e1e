// The preview window with the keyboard: the keys that page and scroll reach the preview again
// after the page box or the zoom box was used and the page clicked, and the zoom list marks the
// entry of the zoom in force (none when no entry is that zoom).
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxPreview.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"

using namespace printfix;

namespace {

class PreviewKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = previewfix::NewQuietReport(Pages);
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(5, A4));
    Report->PreviewOptions()->FMaximized = false;
    Form = std::make_unique<TfrxPreviewForm>(nullptr);
    TfrxPreview* p = Form->PreviewControl();
    p->SetReport(Report.get());
    p->SetPreviewPages(Pages);
    Report->SetPreview(p);
    Form->Init();
    Form->Show();
    ProcessPendingEvents();
  }
  void TearDown() override {
    Form.reset();
    Report.reset();
  }
  TfrxPreview* Preview() const { return Form->PreviewControl(); }
  TfrxPreviewWorkspace* Workspace() const { return Preview()->Workspace(); }
  // A key typed where the focus is.
  void Type(Word Key, TShiftState Shift = {}) {
    TWinControl* focused = FindControlWithFocus();
    ASSERT_NE(focused, nullptr);
    SimulateKey(focused, Key, Shift);
    ProcessPendingEvents();
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TfrxPreviewForm> Form;
};

TEST_F(PreviewKeyboard, AClickOnThePageTakesTheKeysBackFromTheBoxes) {
  for (TWinControl* box : std::vector<TWinControl*>{Form->PageE, Form->ZoomCB}) {
    SCOPED_TRACE(StringToUtf8(box->Name()));
    Preview()->SetPageNo(1);
    // The user clicked into the box (a simulated click is no click of the window system, which
    // moves the focus to a box before the box hears of the click).
    box->SetFocus();
    SimulateClick(box, 5, 5);
    ProcessPendingEvents();
    ASSERT_EQ(FindControlWithFocus(), box);
    SimulateClick(Workspace(), Workspace()->ClientWidth() / 2, 40);
    ProcessPendingEvents();
    EXPECT_NE(FindControlWithFocus(), box);
    const Integer top = Workspace()->VertPosition();
    Type(VK_NEXT);
    EXPECT_EQ(Workspace()->VertPosition(), top + 300);
    Type(VK_DOWN);
    EXPECT_EQ(Workspace()->VertPosition(), top + 308);
    Type(VK_END);
    EXPECT_EQ(Preview()->PageNo(), 5);
    Type(VK_HOME);
    EXPECT_EQ(Preview()->PageNo(), 1);
  }
}

// The zoom list marks the entry of the zoom in force, and none when no entry is that zoom (the
// box kept the index of the entry chosen before and marked it).
TEST_F(PreviewKeyboard, TheZoomListMarksTheZoomInForceOnly) {
  TfrxComboBox* box = Form->ZoomCB;
  struct TCase {
    const char16_t* Typed;
    const char* Shown;
    Integer Marked;
  } cases[] = {
      {u"100", "100%", 3},
      {u"125", "125%", -1},
      {u"50%", "50%", 1},
      {u"10", "25%", 0},   // below the floor
      {u"133", "133%", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    // An entry chosen from the list first, so that the box has an index to keep.
    box->SetItemIndex(3);
    Form->ApplyZoomBox();
    box->SetText(c.Typed);
    Form->ApplyZoomBox();
    ProcessPendingEvents();
    EXPECT_EQ(StringToUtf8(box->Text()), c.Shown);
    box->SetDroppedDown(true);
    ProcessPendingEvents();
    EXPECT_EQ(MarkedListEntry(box), c.Marked);
    box->SetDroppedDown(false);
    ProcessPendingEvents();
    EXPECT_EQ(StringToUtf8(box->Text()), c.Shown);
  }
}

}  // namespace
