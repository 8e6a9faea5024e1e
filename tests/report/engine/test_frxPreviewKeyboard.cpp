// The preview window with the keyboard: the keys that page and scroll reach the preview again
// after the page box or the zoom box was used and the page clicked, and the zoom list marks the
// entry of the zoom in force (none when no entry is that zoom).
#include <gtest/gtest.h>

#include <functional>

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
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
  }
  void TearDown() override {
    Form.reset();
    Report.reset();
  }
  TfrxPreview* Preview() const { return Form->PreviewControl(); }
  TfrxPreviewWorkspace* Workspace() const { return Preview()->Workspace(); }
  void Type(Word Key, TShiftState Shift = {}) { previewfix::TypeWhereFocused(Key, Shift); }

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

// After any scroll the status bar and the page box show the page at the top of the view: at half
// zoom the pages stand one below the other, 561 pixels high and 10 apart (page k's top at
// 10 + 571 (k - 1)), and a page counts as at the top while its top lies no more than a fifth of
// its height below the top of the view.
TEST_F(PreviewKeyboard, ThePageNumberFollowsEveryScroll) {
  Preview()->SetZoom(0.5L);
  ProcessPendingEvents();
  SimulateClick(Workspace(), Workspace()->ClientWidth() / 2, 40);
  ProcessPendingEvents();
  Type(VK_HOME);
  ASSERT_EQ(Workspace()->VertPosition(), 0);
  auto pageAtTop = [](Integer Top) {
    Integer page = 1;
    while (page < 5 && 10 + 571 * page <= Top + 112) ++page;
    return page;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Scroll;
    Integer Moved;  // how far the view moves down
  };
  auto bar = [this](TScrollBarAction Action) { return [this, Action] { SimulateScrollBar(Workspace(), SB_VERT, Action); }; };
  const TStep steps[] = {
      {"Page Down", [&] { Type(VK_NEXT); }, 300},
      {"Page Down again", [&] { Type(VK_NEXT); }, 300},
      {"Down", [&] { Type(VK_DOWN); }, 8},
      {"Page Down to page 3", [&] { Type(VK_NEXT); }, 300},
      {"Page Down once more", [&] { Type(VK_NEXT); }, 300},
      {"Page Up", [&] { Type(VK_PRIOR); }, -300},
      {"Up", [&] { Type(VK_UP); }, -8},
      {"scroll bar page down", bar(sbaPageDown), 300},
      {"scroll bar page up", bar(sbaPageUp), -300},
      {"scroll bar line up", bar(sbaLineUp), -8},
  };
  Integer top = 0;
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    s.Scroll();
    ProcessPendingEvents();
    top += s.Moved;
    ASSERT_EQ(Workspace()->VertPosition(), top);
    const Integer page = pageAtTop(top);
    EXPECT_EQ(Preview()->PageNo(), page);
    EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"Page " + IntToStr(page) + u" of 5");
    EXPECT_EQ(Form->PageE->Text(), IntToStr(page));
  }
}

// A page number typed into the page box and Enter go to that page at every zoom, also to the
// last pages, which the view cannot bring to its top where several pages show at once: the
// page box, the status bar and the current page (the one "Current page" prints) name it, and
// it shows in the view. Numbers past either end go to the first or last page.
TEST_F(PreviewKeyboard, APageNumberTypedIntoThePageBoxGoesThere) {
  struct TZoom {
    const char* Name;
    std::function<void()> Set;
  } zooms[] = {
      {"100%", [&] { Preview()->SetZoom(1); }},
      {"25%", [&] { Preview()->SetZoom(0.25L); }},
      {"50%", [&] { Preview()->SetZoom(0.5L); }},
      {"whole page", [&] { Preview()->SetZoomMode(zmWholePage); }},
  };
  struct TTyped {
    const char16_t* Text;
    Integer Page;
  } typed[] = {{u"5", 5}, {u"1", 1}, {u"4", 4}, {u"3", 3}, {u"2", 2}, {u"9", 5}, {u"0", 1}, {u"5", 5}};
  for (const TZoom& z : zooms) {
    z.Set();
    ProcessPendingEvents();
    for (const TTyped& t : typed) {
      SCOPED_TRACE(std::string(z.Name) + ", typed " + StringToUtf8(t.Text));
      Form->PageE->SetFocus();
      Form->PageE->SetText(t.Text);
      Type(VK_RETURN);
      EXPECT_EQ(Preview()->PageNo(), t.Page);
      EXPECT_EQ(Form->PageE->Text(), IntToStr(t.Page));
      EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"Page " + IntToStr(t.Page) + u" of 5");
      const TRect r = Workspace()->PageList()->GetPageBounds(t.Page - 1, Workspace()->ClientWidth(), Workspace()->Zoom(), false);
      const Integer top = Workspace()->VertPosition();
      EXPECT_TRUE(r.Bottom > top && r.Top < top + Workspace()->ClientHeight()) << r.Top << " " << top;
      // The keys are back in the view.
      EXPECT_NE(FindControlWithFocus(), Form->PageE);
    }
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
