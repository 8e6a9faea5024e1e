// The preview control: the page geometry, the scrolling base control, the current page and
// its events, the zoom and its modes, the key table, clicks and double clicks, deleting
// pages, the text search, painting and loading a file that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxSearchDialog.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"

using namespace printfix;

namespace {

// Each page takes its width plus a gap of 10, and a row starts at (client - row + 10) div 2 + 10.
// The third page of case one is alone in its row of 110, so it starts at (300 - 110 + 10) div 2 +
// 10 = 110. Its top is 10 + 80 + 10 = 100, because the tallest page of the row above sets the step
// down.
TEST(PreviewPageList, RowsAreCentredWithTenPixelGaps) {
  struct {
    std::vector<std::pair<Integer, Integer>> Pages;
    Integer ClientWidth;
    std::vector<std::pair<Integer, Integer>> Offsets;  // OffsetX, OffsetY
    // X is the widest row with its trailing gap and without the centring shift; Y is the bottom of
    // the last row with no gap below. In case one that gives 220 and 100 + 40 = 140.
    TPoint Max;
  } cases[] = {
      // Two pages of 100 in 300: a row of 220 with its trailing gap, shifted by 45 + 10.
      {{{100, 50}, {100, 80}, {100, 40}}, 300, {{55, 10}, {165, 10}, {110, 100}}, {220, 140}},
      // A page wider than the client forms a row of its own, 10 pixels from the left.
      {{{500, 50}, {100, 50}}, 300, {{10, 10}, {110, 70}}, {510, 120}},
      // One page a row when two do not fit.
      {{{200, 20}, {200, 20}}, 300, {{60, 10}, {60, 40}}, {210, 60}},
      {{}, 300, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    TfrxPageList list;
    for (auto [w, h] : c.Pages) list.AddPage(w, h, 1);
    // The offsets and the maximum bounds are results of this layout for one client width, so it
    // has to run after the last AddPage and before they are read.
    list.CalcBounds(c.ClientWidth);
    std::vector<std::pair<Integer, Integer>> got;
    for (Integer i = 0; i < list.Count(); ++i) got.emplace_back(list.Items(i)->OffsetX, list.Items(i)->OffsetY);
    EXPECT_EQ(got, c.Offsets);
    EXPECT_EQ(list.GetMaxBounds().X, c.Max.X);
    EXPECT_EQ(list.GetMaxBounds().Y, c.Max.Y);
  }
  // The zoom rounds each size.
  TfrxPageList list;
  // 794 * 0.5 is exactly 397, while 1123 * 0.5 = 561.5 goes up to 562.
  list.AddPage(794, 1123, 0.5);
  EXPECT_EQ(list.Items(0)->Width, 397);
  EXPECT_EQ(list.Items(0)->Height, 562);
}

// Looks a page up by height alone when X is 0, and by the point when X is given. By height, a page
// counts as reached from a fifth of its height above its top: page 1 starts at 120, so 99 still
// gives page 0 and 100 gives page 1. For 5000, page 45 starts at 4960 and page 46 is reached only
// from 5050. -50 lies above even page 0's limit of -10, which gives -1.
TEST(PreviewPageList, FindPageAndBounds) {
  TfrxPageList list;
  for (int i = 0; i < 60; ++i) list.AddPage(100, 100, 1);
  list.CalcBounds(150);  // one page a row: tops 10, 120, 230 ...
  struct {
    // The rows with X 60 show how the column changes the answer: 115 is in the gap under page 0
    // and goes to page 0, although by height alone page 1 is reached from 100 on.
    Integer Y, X, Page;
  } cases[] = {
      {0, 0, 0},    {10, 0, 0},     {119, 0, 1},   // within a fifth (20) of page 1's top
      {99, 0, 0},   {100, 0, 1},    {5000, 0, 45}, {-50, 0, -1},
      {125, 60, 1}, {115, 60, 0},  // with X: the page whose rectangle holds the point
      {125, 5, 1},  // in no page's rectangle: the binary search's answer
  };
  for (const auto& c : cases) EXPECT_EQ(list.FindPage(c.Y, c.X), c.Page) << c.Y << "," << c.X;
  // An empty list has no page to fall back on, so the answer is -1 and not page 0.
  EXPECT_EQ(TfrxPageList().FindPage(10, 0), -1);

  TRect r = list.GetPageBounds(1, 150, 1, false);
  EXPECT_EQ(r, Rect(35, 120, 135, 220));  // (150 - 110 + 10) div 2 + 10
  // The layout stays the one made for a client width of 150, so the page's offset is still 35;
  // mirroring measures it from the right edge of the width passed in: 400 - 100 - 35 = 265.
  r = list.GetPageBounds(1, 400, 1, true);  // mirrored
  EXPECT_EQ(r, Rect(265, 120, 365, 220));
  // No such page: an A4 sheet at the scale.
  EXPECT_EQ(list.GetPageBounds(99, 1000, 1, false), Rect(103, 10, 897, 1133));
  EXPECT_EQ(list.GetPageBounds(-1, 300, 0.5, false), Rect(10, 5, 407, 567));

  // Absurd sizes lay out without overflow.
  TfrxPageList huge;
  // The second page's top, 2000000020, still fits a 32-bit integer, but its bottom would be
  // 4000000020. The bounds must stop at 2147483647 instead of wrapping to a negative number, which
  // would leave nothing to scroll.
  huge.AddPage(2000000000, 2000000000, 1);
  huge.AddPage(2000000000, 2000000000, 1);
  huge.CalcBounds(100);
  EXPECT_GT(huge.Items(1)->OffsetY, 0);
  EXPECT_EQ(huge.GetMaxBounds().Y, 2147483647);
}

// The highest position is the range less the page, 1000 - 200 = 800. Both direct writes and scroll
// codes are held between 0 and that value.
TEST(PreviewScrollWin, PositionsAreClampedToTheRange) {
  Application->Initialize();
  TForm form(nullptr);
  TfrxScrollWin win(&form);
  win.SetParent(&form);
  win.SetVertRange(1000);
  win.SetVertPage(200);
  win.SetVertPosition(-5);
  EXPECT_EQ(win.VertPosition(), 0);
  win.SetVertPosition(5000);
  EXPECT_EQ(win.VertPosition(), 800);
  win.SetSmallChange(8);
  win.SetLargeChange(300);
  struct {
    TScrollCode Code;
    // The codes run in sequence on one control, so each expected value starts from the one before:
    // 800 - 8 = 792, 792 - 300 = 492, 492 + 8 = 500. The position passed in counts for scTrack;
    // scEndScroll carries 5 and still leaves 800, so the end of a drag must not move the view.
    Integer Pos, Expected;
  } codes[] = {{scLineUp, 0, 792}, {scPageUp, 0, 492}, {scLineDown, 0, 500}, {scTrack, 123, 123},
               {scTop, 0, 0},      {scBottom, 0, 800}, {scEndScroll, 5, 800}};
  for (const auto& c : codes) {
    win.WMVScroll(c.Code, c.Pos);
    EXPECT_EQ(win.VertPosition(), c.Expected) << int(c.Code);
  }
  // A range smaller than the page leaves no room.
  win.SetHorzRange(50);
  // Range less page is -150 here. The limit has to become 0 rather than negative, so the write of
  // 30 ends at 0 and the scroll bar reports a maximum of 0.
  win.SetHorzPage(200);
  win.SetHorzPosition(30);
  EXPECT_EQ(win.HorzPosition(), 0);
  EXPECT_EQ(win.GetScrollInfo(SB_HORZ).Max, 0);
}

// Holds a quiet report and a form with a preview on it, not yet connected: a test calls Bind, or
// connects them itself when it needs no pages or has to prepare something before Init.
// Page-changed events collect in Changes.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = previewfix::NewQuietReport(Pages);
    Form = previewfix::NewPreviewForm(Preview);
    Preview->OnPageChanged = [this](TfrxPreview*, Integer N) { Changes.push_back(N); };
  }
  void TearDown() override {
    // The form, and the preview on it, goes before the report it may still be bound to. The
    // explicit resets fix this order, whatever order the members are declared in.
    Form.reset();
    Report.reset();
  }
  // Makes Count numbered A4 pages, attaches the preview and lets Init read the finished document.
  // Init may itself raise page-changed events, so Changes is emptied last and a test sees just
  // what it caused.
  void Bind(Integer Count) {
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(size_t(Count), A4));
    Report->SetPreview(Preview);
    Preview->Init();
    Changes.clear();
  }

  std::unique_ptr<TfrxReport> Report;
  // Filled by the helper that makes the report, as Preview is by the one that makes the form; both
  // are plain pointers that this class does not delete, and they are not to be used once Report or
  // Form is reset.
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TForm> Form;
  TfrxPreview* Preview = nullptr;
  std::vector<Integer> Changes;
  // Answers the dialogs in place of a user and records them. Being a member, it is there for the
  // whole test, so a message or file dialog opened by a command does not wait for input.
  TTestDialogResponder Dialogs;
};

// Writes outside 1 to 5 go to the nearest end, and writing 3 twice raises the event the second
// time too. The final scroll position is the smaller of two values because the last page may be
// too short to reach the top of the view.
TEST_F(PreviewTest, PageNumbersAreClampedAndEveryWriteRaisesTheEvent) {
  Bind(5);
  EXPECT_EQ(Preview->PageNo(), 1);
  struct {
    Integer Write, Read;
  } cases[] = {{3, 3}, {3, 3}, {0, 1}, {-7, 1}, {9, 5}};
  for (const auto& c : cases) {
    Changes.clear();
    Preview->SetPageNo(c.Write);
    EXPECT_EQ(Preview->PageNo(), c.Read);
    // Also raised by the scroll to the page, which finds the page at the top of the view.
    ASSERT_FALSE(Changes.empty());
    // The scroll may add events of its own, so their number is left open and just the last one has
    // to carry the final page.
    EXPECT_EQ(Changes.back(), c.Read);
  }
  EXPECT_EQ(Preview->Workspace()->PageNo(), 5);
  EXPECT_EQ(Preview->Thumbnail()->PageNo(), 5);
  // The workspace scrolled to the page's top less 10.
  EXPECT_EQ(Preview->Workspace()->VertPosition(),
            std::min(Preview->Workspace()->PageList()->Items(4)->OffsetY - 10,
                     Preview->Workspace()->VertRange() - Preview->Workspace()->VertPage()));
}

// Connects without Bind, so there are no pages. The clamp must then end at 0 and not at 1, both
// for a direct write and for the End key.
TEST_F(PreviewTest, AnEmptyDocumentHasPageZero) {
  Report->SetPreview(Preview);
  Preview->Init();
  Preview->SetPageNo(3);
  EXPECT_EQ(Preview->PageNo(), 0);
  Word end = VK_END;
  Preview->KeyDown(end, {});
  EXPECT_EQ(Preview->PageNo(), 0);
  // Painting fills the background only.
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(Preview->Workspace(), &shot);
  EXPECT_EQ(shot.Canvas()->Pixel(shot.Width() / 2, shot.Height() / 2), Preview->BackColor());
}

TEST_F(PreviewTest, TheZoomHasAFloorAndTheModesFitThePage) {
  Bind(3);
  Preview->SetZoom(0.1);
  EXPECT_EQ(Preview->Zoom(), 0.25L);
  // The wheel has a floor of its own: from 0.25, five steps down end at 0.3, not at the 0.25 that
  // SetZoom allows. One step up then adds 0.1 and gives 0.4. The last argument makes the wheel
  // zoom instead of scroll.
  for (int i = 0; i < 5; ++i) Preview->MouseWheelScroll(-120, false, true);
  EXPECT_NEAR(double(Preview->Zoom()), 0.3, 1e-9);
  Preview->MouseWheelScroll(120, false, true);
  EXPECT_NEAR(double(Preview->Zoom()), 0.4, 1e-9);
  EXPECT_EQ(Preview->ZoomMode(), zmDefault);

  Preview->SetZoomMode(zmPageWidth);
  const Integer sb = GetSystemMetrics(SM_CXVSCROLL);
  const TPoint size = Pages->GetPageSize(0);
  // The width mode leaves out the vertical scroll bar and 26 pixels around the page, then divides
  // by the page's unzoomed width. The scroll bar is taken off so that its appearance does not cut
  // into the page.
  EXPECT_NEAR(double(Preview->Zoom()), double(Preview->Workspace()->Width() - sb - 26) / size.X, 1e-9);
  Preview->SetZoomMode(zmWholePage);  // a page taller than the window is wide
  EXPECT_NEAR(double(Preview->Zoom()), double(Preview->Workspace()->Height() - 26) / size.Y, 1e-9);
  // A tiny window keeps a zoom above nothing.
  Form->SetClientWidth(30);
  Form->SetClientHeight(20);
  ProcessPendingEvents();
  Preview->SetZoomMode(zmPageWidth);
  EXPECT_GE(double(Preview->Zoom()), 0.05);
}

// With Ctrl the page keys change the page and stop at the first one; without it they scroll by
// 300, and the arrows by 8. The positions add up from one start: down 8, page down to 308, up to
// 300.
TEST_F(PreviewTest, TheKeysPageAndScroll) {
  Bind(5);
  auto press = [&](Word Key, TShiftState Shift = {}) { Preview->KeyDown(Key, Shift); };
  press(VK_PRIOR, {ssCtrl});
  EXPECT_EQ(Preview->PageNo(), 1);
  press(VK_NEXT, {ssCtrl});
  EXPECT_EQ(Preview->PageNo(), 2);
  press(VK_END);
  EXPECT_EQ(Preview->PageNo(), 5);
  press(VK_HOME);
  EXPECT_EQ(Preview->PageNo(), 1);
  const Integer before = Preview->Workspace()->VertPosition();
  press(VK_DOWN);
  EXPECT_EQ(Preview->Workspace()->VertPosition(), before + 8);
  press(VK_NEXT);
  EXPECT_EQ(Preview->Workspace()->VertPosition(), before + 308);
  press(VK_UP);
  EXPECT_EQ(Preview->Workspace()->VertPosition(), before + 300);
}

// Removing page 4 steps back to page 3 with a single event. Removing page 2 of the remaining four
// keeps the number 2, which now names the page that followed.
TEST_F(PreviewTest, DeletingPageFourOfFiveLeavesPageThree) {
  Bind(5);
  Preview->SetPageNo(4);
  Changes.clear();
  Preview->DeletePage();
  EXPECT_EQ(Pages->Count(), 4);
  EXPECT_EQ(Preview->PageNo(), 3);
  EXPECT_EQ(Changes, (std::vector<Integer>{3}));
  Preview->SetPageNo(2);
  Preview->DeletePage();
  EXPECT_EQ(Preview->PageNo(), 2);
}

TEST_F(PreviewTest, AClickThenADoubleClickReachTheObjects) {
  Bind(2);
  Cardinal now = 100000;
  // The clock is a static member shared by the previews, and this lambda refers to a local
  // variable. It has to be put back before the test returns, or a later preview would read a
  // variable that is gone.
  TfrxPreview::TickCount = [&] { return now; };
  std::vector<std::string> clicks;
  Report->OnClickObject = [&](TfrxView* V, TMouseButton, TShiftState, bool&) {
    clicks.push_back("click " + StringToUtf8(V->Name()));
  };
  Report->OnDblClickObject = [&](TfrxView* V, TMouseButton, TShiftState, bool&) {
    clicks.push_back("double " + StringToUtf8(V->Name()));
  };
  ProcessPendingEvents();
  TfrxPreviewWorkspace* w = Preview->Workspace();
  const TRect r = w->PageList()->GetPageBounds(0, w->ClientWidth(), w->Zoom(), false);
  // GetPageBounds answers in the coordinates of the whole scrolled document, while the mouse
  // methods take control coordinates, so the scroll offset is taken off. 50 pixels inside the
  // page's corner is a point on its text object.
  const Integer x = r.Left + 50 - w->Offset().X, y = r.Top + 50 - w->Offset().Y;
  w->MouseDown(mbLeft, {}, x, y);
  w->MouseUp(mbLeft, {}, x, y);
  // The second press comes 100 ticks after the first, near enough to count as a double click. It
  // logs "double" and no second "click".
  now += 100;
  w->MouseDown(mbLeft, {}, x, y);
  w->MouseUp(mbLeft, {}, x, y);
  now += 100000;
  w->MouseUp(mbRight, {}, x, y);  // a right release selects only
  EXPECT_EQ(clicks, (std::vector<std::string>{"click Page1Memo", "double Page1Memo"}));
  TfrxPreview::TickCount = [] { return GetTickCount(); };
}

// LastFoundPage counts from 0, so a hit on page 2 reads 1. The pages carry "Page n", which is why
// the lower-case word is found when case is ignored and missed when case matters.
TEST_F(PreviewTest, TheSearchFindsEachTextOnceAndGoesOnToTheNextPages) {
  Bind(3);
  EXPECT_TRUE(Preview->FindText(u"page", true, false));
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 0);
  Preview->FindNext();  // one text per page: the next is on page 2
  EXPECT_TRUE(Preview->FindTextFound());
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 1);
  EXPECT_FALSE(Preview->FindText(u"page", true, true));  // case-sensitive: "Page" only
  // A failed search tells the user through a dialog; the responder answers it, so the call returns
  // and its text can be checked.
  EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Text), "Text not found");
  EXPECT_TRUE(Preview->FindText(u"Page 3", false, true));
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 2);
  // The place of the hit is kept in a search object reached through a function, not in the
  // preview. It must have a width, since painting marks the hit by this rectangle.
  const TRect found = frxPreviewSearch().FoundRect;
  EXPECT_LT(found.Left, found.Right);
  Preview->FindTextClear();
  EXPECT_FALSE(Preview->FindTextFound());
  // Texts of any length and characters are safe.
  EXPECT_FALSE(Preview->FindText(String(5000, u'\x1F600' & 0xFFFF), true, false));
  // An empty text counts as not found; otherwise it would match at every place.
  EXPECT_FALSE(Preview->FindText(String(), true, false));
}

TEST_F(PreviewTest, TheSearchDialogRemembersTheConfirmedTextAndStartsTheSearch) {
  Bind(3);
  // The remembered text outlives a single dialog and a single test, so it is emptied here to make
  // the first dialog's blank field certain.
  frxSearchDialogText() = String();
  // The dialog's "from the top" box stays unchecked, so the search starts on this page and the
  // first hit is index 1, not 0.
  Preview->SetPageNo(2);
  // Ctrl+F: the dialog; its text searched from the current page on.
  Application->QueueCall([] {
    // This call is queued before the key is pressed because the dialog is modal: KeyDown does not
    // return until the dialog closes, and the queued call runs inside it. It therefore has to end
    // with a click that closes the dialog.
    auto* d = ObjectAs<TfrxSearchDialog>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->TextE->Text(), u"");
    EXPECT_FALSE(d->CaseCB->Checked());
    EXPECT_FALSE(d->TopCB->Checked());
    EXPECT_FALSE(d->ReplacePanel->Visible());
    d->TextE->SetText(u"Page");
    d->CaseCB->SetChecked(true);
    d->OkB->Click();
  });
  Word f = Word('F');
  Preview->KeyDown(f, {ssCtrl});
  EXPECT_TRUE(Preview->FindTextFound());
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 1);
  // F3 goes on; a cancelled dialog keeps the remembered text.
  Word f3 = VK_F3;
  Preview->KeyDown(f3, {});
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 2);
  Application->QueueCall([] {
    auto* d = ObjectAs<TfrxSearchDialog>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->TextE->Text(), u"Page");
    // This text is typed but cancelled. The check after Find shows that the remembered text is
    // replaced on OK and not while typing.
    d->TextE->SetText(u"other");
    d->CancelB->Click();
  });
  Preview->Find();
  EXPECT_EQ(frxSearchDialogText(), u"Page");
  EXPECT_EQ(StringToUtf8(TfrxSearchDialog(nullptr).Caption()), "Find Text");
}

TEST_F(PreviewTest, PaintingShowsTheBackgroundFramesAndTheActivePage) {
  Bind(2);
  // The zoom is fixed so that the 0.5 in the conversion of the found rectangle below matches what
  // is painted.
  Preview->SetZoom(0.5);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(Preview->Workspace(), &shot);
  TfrxPreviewWorkspace* w = Preview->Workspace();
  const TRect r = w->PageList()->GetPageBounds(0, w->ClientWidth(), w->Zoom(), false);
  EXPECT_EQ(shot.Canvas()->Pixel(2, 2), w->BackColor());
  // One pixel left of the page lies on its frame, and page 1 is the current page, so the active
  // frame colour is expected there.
  EXPECT_EQ(shot.Canvas()->Pixel(r.Left - 1, r.Top + 30), w->ActiveFrameColor());
  // The page itself: the yellow text object over it.
  EXPECT_EQ(shot.Canvas()->Pixel(r.Left + 40, r.Top + 40), clYellow);
  // The found text inverted.
  ASSERT_TRUE(Preview->FindText(u"Page 1", true, true));
  ProcessPendingEvents();
  TBitmap found;
  GrabControl(w, &found);
  // FENWIC_PREVIEW_SEARCH_SHOT names a PNG file the preview is saved to (docs/preview-search.png).
  if (const char* file = std::getenv("FENWIC_PREVIEW_SEARCH_SHOT")) SaveControlScreenshot(Form.get(), Utf8ToString(file));
  const TRect a = frxPreviewSearch().FoundRect;
  // The found rectangle is in page units at full size. Its centre is scaled by the zoom and moved
  // by the page's corner: a hit from 100 to 140 has its centre at 120, which is 60 pixels from the
  // page's left edge. The scroll offset is not taken off, so the view must stand at the top.
  const Integer fx = r.Left + Integer((a.Left + a.Right) / 2 * 0.5), fy = r.Top + Integer((a.Top + a.Bottom) / 2 * 0.5);
  // Comparing with the picture taken before the search avoids naming a colour: the centre may fall
  // on a letter or on the background, and inverting changes either.
  EXPECT_NE(found.Canvas()->Pixel(fx, fy), shot.Canvas()->Pixel(fx, fy));
}

TEST_F(PreviewTest, ALoadThatFailsLeavesThePreviewUnlockedOnPageOne) {
  Bind(3);
  Preview->SetPageNo(3);
  const auto bad = std::filesystem::temp_directory_path() / "fenwic-preview-bad.fp3";
  {
    // The text ends in the middle of a tag, so reading fails after loading has begun. The inner
    // block closes the file, which puts its content on disk before the preview opens it.
    std::ofstream f(bad);
    f << "<?xml version=\"1.0\"?><preparedreport><previewpages><page9999";
  }
  EXPECT_ANY_THROW(Preview->LoadFromFile(Utf8ToString(bad.string())));
  std::filesystem::remove(bad);
  EXPECT_FALSE(Preview->Locked());
  EXPECT_FALSE(Preview->Workspace()->Locked());
  // The old pages may already be gone when the error comes, so both 0 and 1 are accepted; page 3,
  // which was current before, is not.
  EXPECT_LE(Preview->PageNo(), 1);
  EXPECT_FALSE(Preview->MessagePanel()->Visible());
}

// Either side can be destroyed first, and the other must drop its pointer. The first half destroys
// the report and then paints, which would reach freed memory if the preview still held it; the
// second half deletes the preview and looks at the report.
TEST_F(PreviewTest, TheReportAndThePreviewForgetEachOther) {
  Bind(2);
  Report.reset();
  EXPECT_EQ(Preview->Report(), nullptr);
  EXPECT_EQ(Preview->PageCount(), 0);
  ProcessPendingEvents();  // paints without a document
  auto report = std::make_unique<TfrxReport>(nullptr);
  auto* preview = new TfrxPreview(Form.get());
  report->SetPreview(preview);
  delete preview;
  EXPECT_EQ(report->Preview(), nullptr);
}

}  // namespace

// ---- the page settings dialog

#include "report/engine/frxPreviewPageSettings.h"
#include "tests/report/engine/RecordingPrinter.h"

namespace {

// Adds what the page settings dialog reads: a recording printer as the sole entry of the printer
// list, an ini file for the units, and an A4 page of 210 x 297 with margins of 10.
class PageSettingsTest : public PreviewTest {
 protected:
  void SetUp() override {
    // The base part comes first because the ini path and the page below need its report.
    PreviewTest::SetUp();
    // The tests compare texts such as "29.70", which would differ under a locale with a decimal
    // comma.
    FormatSettings.DecimalSeparator = u'.';
    Printer = new printrec::TRecordingPrinter(u"Office laser");
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
    // The process number keeps test programs running at the same time from reading each other's
    // units. The file is not created here; a test that needs a unit writes it through Units.
    Ini = std::filesystem::temp_directory_path() / ("fenwic-units-" + std::to_string(getpid()) + ".ini");
    Report->SetIniFile(Utf8ToString(Ini.string()));
    Page = new TfrxReportPage(Report.get());
    Page->SetSizeAndDimensions(9, 210, 297);
    Page->SetLeftMargin(10);
    Page->SetRightMargin(10);
    Page->SetTopMargin(10);
    Page->SetBottomMargin(10);
  }
  void TearDown() override {
    std::filesystem::remove(Ini);
    // The report and the form are destroyed while the recording printer is still installed; the
    // former list comes back after that.
    PreviewTest::TearDown();
    ReplacePrinterList(std::move(OldList));
  }
  void Units(int U) {
    // Opening the stream empties the file, so a second call replaces the unit instead of adding
    // another section.
    std::ofstream f(Ini);
    // The section and key the designer writes its unit under.
    f << "[Form4.TfrxDesignerForm]\nUnits=" << U << "\n";
  }
  // Queues Work and then opens the dialog, which runs it from its message loop. Work must close
  // the dialog through one of its buttons, or ShowModal does not return. The queued call may refer
  // to Work and D because both live until then.
  TModalResult Show(TfrxPageSettingsForm& D, const std::function<void(TfrxPageSettingsForm&)>& Work) {
    D.SetPage(Page);
    D.SetReport(Report.get());
    Application->QueueCall([&] { Work(D); });
    return D.ShowModal();
  }
  printrec::TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::filesystem::path Ini;
  TfrxReportPage* Page = nullptr;
};

// The page is held in millimetres and shown converted: 210 is 21 cm, and 210 / 25.4 = 8.267 gives
// 8.27 in. Whole values have no decimals, the others have two. A unit number the dialog does not
// know, here 7, falls back to centimetres.
TEST_F(PageSettingsTest, ThePageShowsInTheDesignersUnits) {
  struct {
    int Units;
    const char16_t *Width, *Height, *Margin, *Unit;
  } cases[] = {{0, u"21", u"29.70", u"1", u"cm"}, {1, u"8.27", u"11.69", u"0.39", u"in"}, {7, u"21", u"29.70", u"1", u"cm"}};
  for (const auto& c : cases) {
    // Written before the dialog is made, so the dialog finds the unit whenever it reads it.
    Units(c.Units);
    TfrxPageSettingsForm d(nullptr);
    EXPECT_EQ(Show(d,
                   [&](TfrxPageSettingsForm& D) {
                     EXPECT_EQ(D.WidthE->Text(), c.Width);
                     EXPECT_EQ(D.HeightE->Text(), c.Height);
                     EXPECT_EQ(D.MarginLeftE->Text(), c.Margin);
                     EXPECT_EQ(D.UnitL4->Caption(), c.Unit);
                     EXPECT_EQ(D.SizeCB->Text(), u"Paper 9");
                     EXPECT_TRUE(D.PortraitRB->Checked());
                     D.CancelB->Click();
                   }),
              mrCancel);
    EXPECT_EQ(d.Caption(), u"Page Settings");
  }
}

// No ini file is written, so the fields are in centimetres. Turning to landscape swaps 10 x 15
// into 15 x 10, and paper 11, which is 148 x 210 mm upright, then arrives already turned as 21 x
// 14.80.
TEST_F(PageSettingsTest, TheCustomSizeTurnsAndTypingSelectsIt) {
  TfrxPageSettingsForm d(nullptr);
  EXPECT_EQ(Show(d,
                 [&](TfrxPageSettingsForm& D) {
                   D.WidthE->SetText(u"10");
                   EXPECT_EQ(D.SizeCB->ItemIndex(), 0);  // the custom size
                   D.HeightE->SetText(u"15");
                   D.LandscapeRB->SetChecked(true);
                   EXPECT_EQ(D.WidthE->Text(), u"15");
                   EXPECT_EQ(D.HeightE->Text(), u"10");
                   EXPECT_TRUE(D.LandscapeImg->Visible());
                   EXPECT_FALSE(D.PortraitImg->Visible());
                   // A paper replaces both with its size for the orientation.
                   D.SizeCB->SetItemIndex(D.SizeCB->Items()->IndexOf(u"Paper 11"));
                   // Setting the index in code does not stand for a user's choice, so the handler
                   // that fills in the paper's size is called directly.
                   D.SizeCBClick(nullptr);
                   EXPECT_EQ(D.WidthE->Text(), u"21");
                   EXPECT_EQ(D.HeightE->Text(), u"14.80");
                   D.MarginTopE->SetText(u"2");
                   D.ApplyToAllRB->SetChecked(true);
                   D.OKB->Click();
                 }),
            mrOk);
  // Set because the settings are to apply to all pages. OK also turned the centimetres back into
  // millimetres: 14.80 became 148 and the top margin of 2 became 20.
  EXPECT_TRUE(d.NeedRebuild());
  EXPECT_EQ(Page->Orientation(), poLandscape);
  EXPECT_EQ(Page->PaperSize(), 11);
  EXPECT_EQ(Page->PaperWidth(), 210);
  EXPECT_EQ(Page->PaperHeight(), 148);
  EXPECT_EQ(Page->TopMargin(), 20);
}

TEST_F(PageSettingsTest, AFieldThatIsNoNumberKeepsTheDialogOpenAndChangesNothing) {
  TfrxPageSettingsForm d(nullptr);
  Dialogs.Answer(mrOk);
  int step = 0;
  // Works in two steps. The first enters a bad margin, presses OK and queues itself again; the
  // second finds the dialog still open and cancels it. Had OK closed the dialog, the visibility
  // check or the mrCancel result would show it.
  std::function<void()> drive = [&] {
    if (step++ == 0) {
      d.WidthE->SetText(u"30");
      d.MarginBottomE->SetText(u"x");
      d.OKB->Click();
      Application->QueueCall(drive);
    } else {
      EXPECT_TRUE(d.Visible());
      d.CancelB->Click();
    }
  };
  d.SetPage(Page);
  d.SetReport(Report.get());
  Application->QueueCall(drive);
  EXPECT_EQ(d.ShowModal(), mrCancel);
  EXPECT_NE(StringToUtf8(Dialogs.Shown().at(0).Text).find("Bottom"), std::string::npos);
  // The width of 30 was a valid entry but must not arrive: the fields have to be checked together
  // before the first one is stored in the page.
  EXPECT_EQ(Page->PaperWidth(), 210);
  EXPECT_EQ(Page->BottomMargin(), 10);
}

}  // namespace

namespace {

// Page number 2 is index 1 in the prepared pages. Turning it swaps its width and height; page 1
// must keep its own size, so a change to one prepared page must not spread to the others.
TEST_F(PageSettingsTest, PageSetupChangesTheCurrentPreparedPage) {
  Bind(2);
  Preview->SetPageNo(2);
  const TPoint before = Pages->GetPageSize(1);
  Application->QueueCall([] {
    auto* d = ObjectAs<TfrxPageSettingsForm>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    d->LandscapeRB->SetChecked(true);
    d->OKB->Click();
  });
  Preview->PageSetupDlg();
  const TPoint after = Pages->GetPageSize(1);
  EXPECT_EQ(after.X, before.Y);
  EXPECT_EQ(after.Y, before.X);
  EXPECT_EQ(Pages->GetPageSize(0).X, before.X);  // the other page as it was
  EXPECT_FALSE(Preview->Locked());
}

}  // namespace

namespace {

TEST_F(PreviewTest, TheOutlineTreeJumpsToItsPositions) {
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(3, A4));
  TfrxCustomOutline* outline = Pages->Outline();
  // The outline is filled before Init, which builds the tree from it, so Bind cannot be used. The
  // LevelUp after "First" makes "Third" its sibling, while "Third, inside" follows without one and
  // goes below "Third".
  outline->LevelRoot();
  Pages->SetCurPage(0);
  outline->AddItem(u"First", 0);
  outline->LevelUp();
  Pages->SetCurPage(2);
  outline->AddItem(u"Third", 200);
  outline->AddItem(u"Third, inside", 300);
  outline->LevelRoot();
  Pages->SetCurPage(99);  // a damaged entry past the last page
  outline->AddItem(u"Beyond", 0);
  Report->SetPreview(Preview);
  Preview->Init();
  TTreeNodes* nodes = Preview->OutlineTree()->Items();
  ASSERT_EQ(nodes->Count(), 4);
  TTreeNode* third = nodes->GetFirstNode()->GetNextSibling();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Text(), u"Third");
  // The tree nodes carry their target in two spare numbers: ImageIndex is the page counted from 1,
  // and StateIndex the position on that page. SetCurPage(2) counts from 0, hence 3 here.
  EXPECT_EQ(third->ImageIndex(), 3);
  EXPECT_EQ(third->StateIndex(), 200);
  EXPECT_EQ(third->GetNextSibling()->ImageIndex(), 3);  // clamped to the last page
  Preview->OutlineTree()->SetSelected(third);
  EXPECT_EQ(Preview->PageNo(), 3);
  EXPECT_EQ(Preview->GetTopPosition(), 200);
}

// The faster the first page was made, the rarer the refresh. The counts fit steps of 50, 20 and 5
// pages between 2 and 119: 50 and 100 are two events, 20 to 100 five, and 5 to 115 twenty-three.
TEST_F(PreviewTest, BuildingRefreshesByTheSpeedOfTheFirstPage) {
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(120, A4));
  Report->SetPreview(Preview);
  Cardinal now = 1000;
  TfrxPreview::TickCount = [&] { return now; };
  struct {
    Cardinal FirstPageMs;
    size_t Events;  // page-changed events of progress 2 .. 119
  } cases[] = {{3, 2}, {7, 5}, {30, 23}};
  for (const auto& c : cases) {
    Preview->InternalOnProgressStart(Report.get(), ptRunning, 0);
    EXPECT_TRUE(Preview->Running());
    EXPECT_EQ(Pages->Count(), 0);  // cleared for the new run
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(120, A4));
    Preview->InternalOnProgress(Report.get(), ptRunning, 0);
    // The clock moves between progress 0 and progress 1 and nowhere else in a run, so this is the
    // time taken for the first page.
    now += c.FirstPageMs;
    Preview->InternalOnProgress(Report.get(), ptRunning, 1);
    Changes.clear();
    for (Integer p = 2; p < 120; ++p) Preview->InternalOnProgress(Report.get(), ptRunning, p);
    EXPECT_EQ(Changes.size(), c.Events) << c.FirstPageMs;
    Preview->InternalOnProgressStop(Report.get(), ptRunning, 0);
    EXPECT_FALSE(Preview->Running());
    EXPECT_EQ(Preview->Workspace()->PageList()->Count(), 120);
  }
  // Puts the real clock back, since the lambda above refers to this test's local variable.
  TfrxPreview::TickCount = [] { return GetTickCount(); };
}

}  // namespace

namespace {

TEST_F(PreviewTest, RefreshingPreparesAgainAndKeepsThePage) {
  Bind(3);
  Report->EngineOptions()->SetSilentMode(true);
  Preview->SetPageNo(2);
  Changes.clear();
  Preview->RefreshReport();
  EXPECT_FALSE(Preview->Locked());
  EXPECT_FALSE(Preview->Workspace()->Locked());
  // The pages are made anew and need not be three again. At least two must exist, or the return to
  // page 2 would be clamped and prove nothing.
  ASSERT_GE(Preview->PageCount(), 2);
  EXPECT_EQ(Preview->PageNo(), 2);
}

}  // namespace

#include "platform/classes/TypInfo.h"

namespace {

TEST_F(PreviewTest, ThePublishedPropertiesAreReadByName) {
  Bind(1);
  Preview->SetOutlineWidth(150);
  EXPECT_EQ(GetPropValue(Preview, FindPropInfo(Preview, u"OutlineWidth")).AsInteger(), 150);
  EXPECT_NE(FindPropInfo(Preview, u"OnPageChanged"), nullptr);
  EXPECT_NE(FindPropInfo(Preview, u"ThumbnailVisible"), nullptr);
  // The same 300 that the Page Down key scrolls by.
  EXPECT_EQ(GetPropValue(Preview->Workspace(), FindPropInfo(Preview->Workspace(), u"LargeChange")).AsInteger(), 300);
}

}  // namespace

// ---- editing a page, right to left, the border, the commands and the panels

#include "report/engine/frxPreviewPages.h"
#include "report/model/frxDMPClass.h"
#include "tests/report/engine/RecordingFilter.h"

namespace {

TEST_F(PreviewTest, TheBorderAndBevelsArePublishedWithTheirTypes) {
  Bind(1);
  struct {
    TObject* Object;
    const char16_t* Prop;
    const char* Value;
  } cases[] = {
      {Preview, u"BorderStyle", "bsSingle"},          {Preview, u"BevelKind", "bkNone"},
      {Preview, u"BevelInner", "bvRaised"},           {Preview, u"BevelOuter", "bvLowered"},
      {Preview->Workspace(), u"BorderStyle", "bsSingle"}, {Preview->Workspace(), u"BevelKind", "bkNone"},
  };
  for (const auto& c : cases) {
    PPropInfo p = FindPropInfo(c.Object, c.Prop);
    ASSERT_NE(p, nullptr) << StringToUtf8(c.Prop);
    EXPECT_EQ(StringToUtf8(GetEnumProp(c.Object, p)), c.Value) << StringToUtf8(c.Prop);
    // The value in a fresh control has to equal the declared default, because a property at its
    // default is left out when a form is streamed.
    EXPECT_TRUE(IsDefaultPropValue(c.Object, p)) << StringToUtf8(c.Prop);
  }
  EXPECT_NE(FindPropInfo(Preview, u"BevelEdges"), nullptr);
  EXPECT_NE(FindPropInfo(Preview, u"BorderWidth"), nullptr);
  // A single border is a one-pixel frame around the client area; none gives it back.
  const Integer width = Preview->ClientWidth();
  SetOrdProp(Preview, FindPropInfo(Preview, u"BorderStyle"), bsNone);
  EXPECT_EQ(Preview->BorderStyle(), bsNone);
  // The frame takes one pixel on the left and one on the right, so the client area gains two when
  // it goes.
  EXPECT_EQ(Preview->ClientWidth(), width + 2);
  SetOrdProp(Preview->Workspace(), FindPropInfo(Preview->Workspace(), u"BorderStyle"), bsNone);
  EXPECT_EQ(Preview->Workspace()->NonClientMargins(), Rect(0, 0, 0, 0));
}

TEST_F(PreviewTest, RightToLeftMirrorsThePagesAndPutsThePanelsOnTheRight) {
  // The options are set before Bind because Init applies them.
  Report->PreviewOptions()->FRTLPreview = true;
  Report->PreviewOptions()->FOutlineVisible = true;
  Preview->SetBiDiMode(bdRightToLeft);
  Bind(2);
  Preview->Init();  // a second Init keeps the panels where they are
  ProcessPendingEvents();
  EXPECT_TRUE(Preview->Workspace()->RTLLanguage());
  EXPECT_TRUE(Preview->Thumbnail()->RTLLanguage());
  TTreeView* outline = Preview->OutlineTree();
  ASSERT_TRUE(outline->Visible());
  EXPECT_EQ(outline->Align(), alRight);
  EXPECT_EQ(outline->Left() + outline->Width(), Preview->ClientWidth());
  // From the right edge inwards the order is outline, splitter, workspace. If the splitter came on
  // the wrong side of the outline, dragging it would not size the panel.
  EXPECT_LE(Preview->Splitter()->Left() + Preview->Splitter()->Width(), outline->Left());
  EXPECT_LE(Preview->Workspace()->Left() + Preview->Workspace()->Width(), Preview->Splitter()->Left());
  // The strip takes the same side.
  Preview->SetThumbnailVisible(true);
  ProcessPendingEvents();
  EXPECT_EQ(Preview->Thumbnail()->Left() + Preview->Thumbnail()->Width(), Preview->ClientWidth());
  // The pages are mirrored: page 1 sits at client width - width - offset.
  TfrxPreviewWorkspace* w = Preview->Workspace();
  const TfrxPageItem* item = w->PageList()->Items(0);
  EXPECT_EQ(w->PageList()->GetPageBounds(0, w->ClientWidth(), w->Zoom(), w->RTLLanguage()).Left,
            w->ClientWidth() - item->Width - item->OffsetX);
  // Left to right again: the panels go back to the left edge.
  Preview->SetBiDiMode(bdLeftToRight);
  // The strip had taken the outline's place, so the outline is shown again to see where it goes.
  // The report's right-to-left option is still set; the panels follow the control's own BiDiMode.
  Preview->SetOutlineVisible(true);
  ProcessPendingEvents();
  EXPECT_EQ(outline->Align(), alLeft);
  EXPECT_EQ(outline->Left(), 0);
  EXPECT_GE(Preview->Workspace()->Left(), outline->Width());
}

TEST_F(PreviewTest, WithoutRightToLeftTheWorkspacesReadLeftToRight) {
  Bind(2);
  EXPECT_FALSE(Preview->Workspace()->RTLLanguage());
  EXPECT_EQ(Preview->OutlineTree()->Align(), alLeft);
}

// A designer stand-in: ShowModal hands the report it was made for to the test.
std::function<void(TfrxCustomDesigner*, TfrxReport*)> gOnDesign;
// Kept outside the class because the preview makes and frees the designer itself during Edit,
// where a test cannot reach the object.
Integer gDesigns = 0;

// Opens no window: ShowModal counts the call, runs the test's hook with the report it was given
// and returns mrOk. An exception from the hook leaves through ShowModal, as an error inside a real
// designer would.
class TEditDesigner : public TfrxCustomDesigner {
 public:
  TEditDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreview)
      : TfrxCustomDesigner(AOwner, AReport, APreview) {}
  TModalResult ShowModal() override {
    ++gDesigns;
    if (gOnDesign) gOnDesign(this, FReport);
    return mrOk;
  }
};

struct TDesignerScope {
  TfrxDesignerClass Saved = frxDesignerClass;
  TDesignerScope() {
    gDesigns = 0;
    frxDesignerClass = [](TComponent* O, TfrxReport* R, bool P) -> IfrxDesigner* {
      return new TEditDesigner(O, R, P);
    };
  }
  ~TDesignerScope() {
    frxDesignerClass = Saved;
    gOnDesign = nullptr;
  }
};

// A prepared page with a band at top 100 holding a text at (20, 30) bound to a field, aligned
// to the band's bottom, in the band's Courier font.
void PutBandedPage(TfrxPreviewPages* Pages, Integer Index, bool DotMatrix) {
  // The page stays owned here and is destroyed on return; ModifyPage has to take over its content,
  // not the pointer.
  std::unique_ptr<TfrxReportPage> page(DotMatrix ? new TfrxDMPPage(nullptr) : new TfrxReportPage(nullptr));
  page->SetName(u"EditPage");
  auto* band = new TfrxMasterData(page.get());
  band->SetName(u"EditBand");
  band->SetBounds(0, 100, 700, 200);
  band->Font()->SetName(u"Courier New");
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"EditMemo");
  memo->SetParentFont(true);
  memo->SetBounds(20, 30, 100, 20);
  memo->SetText(u"Before");
  memo->SetDataField(u"Name");
  memo->SetAlign(baBottom);
  // The restrictions, the data field, the alignment and the parent font are set so that their
  // removal from the designer's copy can be seen.
  memo->SetRestrictions({rfDontMove, rfDontEdit});
  Pages->ModifyPage(Index, page.get());
}

String MemoText(TfrxPreviewPages* Pages, Integer Index) {
  TfrxReportPage* page = Pages->GetPage(Index);
  auto* memo = page ? ObjectAs<TfrxMemoView>(page->FindObject(u"EditMemo")) : nullptr;
  return memo ? Trim(memo->Text()) : String(u"<none>");
}

TEST_F(PreviewTest, EditingAPageHandsTheDesignerAFlatCopyAndKeepsOnlyConfirmedEdits) {
  Bind(3);
  TDesignerScope scope;
  struct {
    const char* Name;
    bool Modify, Raise, DotMatrix;
    const char16_t* After;
  } cases[] = {
      {"confirmed", true, false, false, u"Edited"},
      {"unchanged", false, false, false, u"Before"},
      {"raising", true, true, false, u"Before"},
      {"dot matrix", true, false, true, u"Edited"},
  };
  for (const auto& c : cases) {
    // Written again for each case, so an edit kept by one case does not reach the next.
    PutBandedPage(Pages, 1, c.DotMatrix);
    Preview->SetPageNo(2);
    // Where the prepared page shows the text (aligned to the band's bottom).
    const auto* shown = ObjectAs<TfrxMemoView>(Pages->GetPage(1)->FindObject(u"EditMemo"));
    ASSERT_NE(shown, nullptr);
    // Read from the prepared page before Edit instead of being worked out from the bounds, as the
    // alignment moves the text. The flat copy loses band and alignment, so its own Left and Top
    // must equal these absolute values.
    const double shownLeft = double(shown->AbsLeft()), shownTop = double(shown->AbsTop());
    EXPECT_GT(shownTop, 100.0);
    bool checked = false;
    gOnDesign = [&](TfrxCustomDesigner* D, TfrxReport* R) {
      EXPECT_TRUE(D->IsPreviewDesigner());
      // The designer works on a report of its own with just this page in it, so the report behind
      // the preview stays out of reach until the edit is confirmed.
      EXPECT_NE(R, Report.get());
      ASSERT_EQ(R->PagesCount(), 1);
      auto* page = ObjectAs<TfrxReportPage>(R->Pages(0));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(ObjectAs<TfrxDMPPage>(page) != nullptr, c.DotMatrix);
      // No bands left; the text on the page at its absolute place, unbound and free.
      for (Integer i = 0; i < page->AllObjects()->Count(); ++i)
        EXPECT_EQ(ObjectAs<TfrxBand>(static_cast<TObject*>(page->AllObjects()->Items(i))), nullptr);
      auto* memo = ObjectAs<TfrxMemoView>(page->FindObject(u"EditMemo"));
      ASSERT_NE(memo, nullptr);
      EXPECT_EQ(memo->Parent(), page);
      EXPECT_EQ(double(memo->Left()), shownLeft);
      EXPECT_EQ(double(memo->Top()), shownTop);
      EXPECT_EQ(memo->DataField(), u"");
      EXPECT_EQ(memo->DataSet(), nullptr);
      EXPECT_TRUE(memo->Restrictions().Empty());
      EXPECT_EQ(memo->Align(), baNone);
      EXPECT_FALSE(memo->ParentFont());
      if (!c.DotMatrix) {
        EXPECT_EQ(memo->Font()->Name(), u"Courier New");
      }
      // A failed ASSERT leaves the lambda but not the test. This flag is set after the checks, so
      // the test notices when they were cut short or the designer was not called.
      checked = true;
      if (c.Modify) {
        memo->SetText(u"Edited");
        D->SetModified(true);
      }
      // Comes after the text was changed and marked as modified, so the raising case shows that an
      // error discards even a flagged edit. Edit itself must not pass the error on.
      if (c.Raise) throw Exception(u"designer failed");
    };
    gDesigns = 0;
    EXPECT_NO_THROW(Preview->Edit()) << c.Name;
    EXPECT_EQ(gDesigns, 1) << c.Name;
    EXPECT_TRUE(checked) << c.Name;
    EXPECT_EQ(MemoText(Pages, 1), c.After) << c.Name;
    EXPECT_FALSE(Preview->Locked()) << c.Name;
    EXPECT_EQ(Pages->Count(), 3) << c.Name;
    EXPECT_EQ(StringToUtf8(MemoText(Pages, 0)), "<none>");  // the other pages untouched
  }
}

// A prepared page holds a band's objects once for every time the band was printed, all under
// the template's names: the designer gets every one of them, each under a name of its own,
// and an edit of the last one comes back.
TEST_F(PreviewTest, EditingAPageWithABandPrintedSeveralTimesHandsOverEveryObject) {
  Bind(2);
  TDesignerScope scope;
  {
    std::unique_ptr<TfrxReportPage> page(new TfrxReportPage(nullptr));
    page->SetName(u"Page1");
    auto* title = new TfrxReportTitle(page.get());
    title->SetName(u"ReportTitle1");
    title->SetBounds(0, 0, 700, 30);
    auto* heading = new TfrxMemoView(title);
    heading->SetName(u"Memo1");
    heading->SetBounds(0, 0, 200, 20);
    heading->SetText(u"People");
    const char16_t* names[] = {u"Ann", u"Bo", u"Cy"};
    // Three bands with the same name at tops 40, 60 and 80, each with a "Memo2". Anything that
    // looked objects up by name would reach one of the three and lose the rest.
    for (Integer i = 0; i < 3; ++i) {
      auto* band = new TfrxMasterData(page.get());
      band->SetName(u"MasterData1");
      band->SetBounds(0, 40 + 20 * i, 700, 20);
      auto* memo = new TfrxMemoView(band);
      memo->SetName(u"Memo2");
      memo->SetBounds(10, 0, 100, 18);
      memo->SetText(names[i]);
    }
    Pages->ModifyPage(0, page.get());
  }
  Preview->SetPageNo(1);
  // Lists each text with its absolute top, sorted. It does not depend on the order of the objects
  // or on whether they sit in a band, so one expected list serves the flat copy and the prepared
  // page alike.
  auto texts = [](TfrxComponent* Page) {
    std::vector<std::string> r;
    TList* all = Page->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))))
        r.push_back(StringToUtf8(Trim(m->Text())) + "@" + std::to_string(Integer(m->AbsTop())));
    std::sort(r.begin(), r.end());
    return r;
  };
  bool checked = false;
  gOnDesign = [&](TfrxCustomDesigner* D, TfrxReport* R) {
    auto* page = ObjectAs<TfrxReportPage>(R->Pages(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(texts(page), (std::vector<std::string>{"Ann@40", "Bo@60", "Cy@80", "People@0"}));
    std::set<String> seen;
    TList* all = page->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(all->Items(i));
      EXPECT_FALSE(c->Name().empty());
      // insert reports false when the name is already in the set, so a repeated name fails here.
      EXPECT_TRUE(seen.insert(c->Name()).second) << StringToUtf8(c->Name());
    }
    // The memo is found by its text because its name in the copy is a new one.
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))); m && Trim(m->Text()) == u"Cy")
        m->SetText(u"Cy Diaz");
    D->SetModified(true);
    checked = true;
  };
  Preview->Edit();
  EXPECT_TRUE(checked);
  EXPECT_EQ(texts(Pages->GetPage(0)), (std::vector<std::string>{"Ann@40", "Bo@60", "Cy Diaz@80", "People@0"}));
}

// Two ways to have nothing to edit: first a document without pages, where the factory must not
// even be called, then a page but no designer factory.
TEST_F(PreviewTest, EditingWithoutADesignerOrAPageDoesNothing) {
  TDesignerScope scope;
  Report->SetPreview(Preview);
  Preview->Init();
  Preview->Edit();  // an empty document
  EXPECT_EQ(gDesigns, 0);
  Bind(2);
  PutBandedPage(Pages, 0, false);
  frxDesignerClass = nullptr;
  Preview->Edit();
  EXPECT_EQ(StringToUtf8(MemoText(Pages, 0)), "Before");
  EXPECT_EQ(gDesigns, 0);
}

TEST_F(PreviewTest, TheControlKeysRunTheirCommandsOnlyWithTheirButtons) {
  Bind(3);
  Preview->SetPageNo(2);
  const auto dir = std::filesystem::temp_directory_path() / ("fenwic-preview-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The name typed in the dialog ends in .txt on purpose: the file must appear as saved.fp3, with
  // the extension replaced, and none may appear under the typed name.
  const String chosen = Utf8ToString((dir / "saved.txt").string());
  const String saved = Utf8ToString((dir / "saved.fp3").string());
  TfrxPreviewOptions* o = Report->PreviewOptions();
  auto press = [&](char K) {
    Word key = Word(K);
    Preview->KeyDown(key, {ssCtrl});
  };
  // Without the buttons: no dialog is asked.
  o->FButtons = {};
  Dialogs.ClearShown();
  for (char k : {'P', 'S', 'O', 'F'}) press(k);
  EXPECT_TRUE(Dialogs.Shown().empty());
  // 4095 sets the twelve lowest bits, which brings back the buttons of the commands pressed below.
  o->FButtons = TfrxPreviewButtons::FromBits(4095);
  // Ctrl+S: the save dialog with the prepared-report filter; the name gets ".fp3".
  Dialogs.AnswerFile(chosen);
  press('S');
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Kind, TDialogKind::SaveFile);
  EXPECT_EQ(StringToUtf8(Dialogs.Shown().back().Filter), "Prepared Report (*.fp3)|*.fp3");
  EXPECT_TRUE(std::filesystem::exists(StringToUtf8(saved)));
  EXPECT_FALSE(std::filesystem::exists(StringToUtf8(chosen)));
  EXPECT_FALSE(Preview->Locked());
  EXPECT_FALSE(Preview->MessagePanel()->Visible());
  // A cancelled open dialog changes nothing; a confirmed one loads the file on page 1.
  Preview->DeletePage();
  ASSERT_EQ(Pages->Count(), 2);
  // The answer is given before the key is pressed, since the dialog opens and closes within that
  // call.
  Dialogs.AnswerCancel();
  press('O');
  EXPECT_EQ(Dialogs.Shown().back().Kind, TDialogKind::OpenFile);
  EXPECT_EQ(Pages->Count(), 2);
  Dialogs.AnswerFile(saved);
  press('O');
  EXPECT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Preview->PageNo(), 1);
  EXPECT_FALSE(Preview->Locked());
  // A cancelled save dialog writes nothing.
  std::filesystem::remove(StringToUtf8(saved));
  Dialogs.AnswerCancel();
  press('S');
  EXPECT_FALSE(std::filesystem::exists(StringToUtf8(saved)));
  std::filesystem::remove_all(dir);
}

TEST_F(PreviewTest, CtrlPPrintsAndExportStartsAtTheCurrentPageAndUnlocksOnErrors) {
  auto* printer = new printrec::TRecordingPrinter(u"Office laser");
  auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{printer}));
  // Without the dialog, printing goes straight to the printer named here. The three pages are
  // printed although page 3 is the current one.
  Report->PrintOptions()->FShowDialog = false;
  Report->PrintOptions()->FPrinter = u"Office laser";
  Bind(3);
  Preview->SetPageNo(3);
  Word p = Word('P');
  Preview->KeyDown(p, {ssCtrl});
  EXPECT_EQ(printer->SheetTexts(), "Page 1 Page 2 Page 3");
  EXPECT_EQ(Pages->CurPreviewPage(), 3);
  EXPECT_FALSE(Preview->Locked());

  TRecordingFilter filter;
  filter.SetShowDialog(false);
  Preview->SetPageNo(2);
  // Locked on purpose, because Export is expected to undo the lock, both after a normal run and
  // after an error. A lock left behind would keep the preview from being painted and used.
  Preview->Lock();
  Preview->Export(&filter);
  EXPECT_EQ(Pages->CurPreviewPage(), 2);
  EXPECT_EQ(filter.Count("StartPage"), 3u);
  EXPECT_FALSE(Preview->Locked());
  // A filter that raises: the error reaches the caller, the preview is unlocked.
  TRecordingFilter failing;
  failing.SetShowDialog(false);
  // Raises at the first page, after the export has started. The report's simReThrow mode below
  // lets the error reach the caller instead of being swallowed.
  failing.OnCall = [](const TRecordedCall& C) {
    if (C.Kind == "StartPage") throw Exception(u"disk full");
  };
  Report->EngineOptions()->SetNewSilentMode(simReThrow);
  Preview->Lock();
  EXPECT_ANY_THROW(Preview->Export(&failing));
  EXPECT_FALSE(Preview->Locked());
  EXPECT_FALSE(Preview->Workspace()->Locked());
  ReplacePrinterList(std::move(old));
}

TEST_F(PreviewTest, AddingAndClearingPages) {
  Bind(3);
  Preview->SetPageNo(2);
  Preview->AddPage();  // an empty page before the current one
  EXPECT_EQ(Preview->PageCount(), 4);
  // The number stays 2 and now names the new, empty page; the page that was current has become
  // page 3.
  EXPECT_EQ(Preview->PageNo(), 2);
  EXPECT_EQ(Preview->Workspace()->PageList()->Count(), 4);
  EXPECT_TRUE(Pages->GetPage(1)->AllObjects()->Count() == 0);
  EXPECT_EQ(StringToUtf8(MemoText(Pages, 2)), "<none>");
  Preview->SetOutlineVisible(false);
  Preview->SetThumbnailVisible(true);
  Preview->Clear();
  EXPECT_EQ(Preview->PageCount(), 0);
  EXPECT_EQ(Preview->PageNo(), 0);
  EXPECT_EQ(Preview->Workspace()->PageList()->Count(), 0);
  EXPECT_EQ(Preview->Thumbnail()->PageList()->Count(), 0);
  EXPECT_EQ(Preview->Workspace()->VertRange(), 0);
  EXPECT_EQ(Preview->Workspace()->HorzRange(), 0);
  EXPECT_EQ(Preview->Thumbnail()->VertRange(), 0);
  EXPECT_EQ(Preview->OutlineTree()->Items()->Count(), 0);
  EXPECT_FALSE(Preview->Locked());
  // Adding to an empty document does nothing.
  Preview->AddPage();
  EXPECT_EQ(Preview->PageCount(), 0);
}

// The preview window's side of the control: the panel buttons it is told about.
class TOwnerForm : public TForm, public TfrxPreviewOwner {
 public:
  using TForm::TForm;
  void PreviewOutlineDown(bool Down) override { Log.push_back(std::string("outline ") + (Down ? "down" : "up")); }
  void PreviewThumbnailDown(bool Down) override { Log.push_back(std::string("thumbs ") + (Down ? "down" : "up")); }
  std::vector<std::string> Log;
};

// Uses a form of its own that also implements the owner interface. The steps build on each other:
// showing one panel hides the other, and the splitter is visible while either is.
TEST_F(PreviewTest, TheSidePanelsShowOneAtATimeWithTheSplitter) {
  TOwnerForm owner(nullptr);
  owner.SetClientWidth(900);
  owner.SetClientHeight(600);
  auto* preview = new TfrxPreview(&owner);
  preview->SetParent(&owner);
  preview->SetAlign(alClient);
  Report->SetPreview(preview);
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(2, A4));
  preview->Init();
  struct {
    bool Outline;  // else the strip
    bool Show;
    bool OutlineVisible, ThumbnailVisible, SplitterVisible;
    const char* Logged;
  } steps[] = {
      {true, true, true, false, true, "outline down"},  {false, true, false, true, true, "thumbs down"},
      {true, true, true, false, true, "outline down"},  {true, false, false, false, false, "outline up"},
      {false, false, false, false, false, "thumbs up"},
  };
  for (const auto& s : steps) {
    owner.Log.clear();
    if (s.Outline)
      preview->SetOutlineVisible(s.Show);
    else
      preview->SetThumbnailVisible(s.Show);
    EXPECT_EQ(preview->OutlineVisible(), s.OutlineVisible) << s.Logged;
    EXPECT_EQ(preview->ThumbnailVisible(), s.ThumbnailVisible) << s.Logged;
    EXPECT_EQ(preview->Splitter()->Visible(), s.SplitterVisible) << s.Logged;
    // Exactly one message a step: showing the strip hides the outline, yet just "thumbs down" is
    // sent. Hiding a strip that is already hidden still sends "thumbs up", which keeps the owner's
    // button in step.
    EXPECT_EQ(owner.Log, std::vector<std::string>{s.Logged});
  }
  // One width for both panels.
  preview->SetOutlineWidth(180);
  EXPECT_EQ(preview->OutlineTree()->Width(), 180);
  EXPECT_EQ(preview->Thumbnail()->Width(), 180);
  preview->SetThumbnailVisible(true);
  ProcessPendingEvents();
  EXPECT_EQ(preview->Workspace()->Left(), 180 + preview->Splitter()->Width());
  // The form is local and is destroyed before the fixture's report, so the report lets go of the
  // preview first.
  Report->SetPreview(nullptr);
}

TEST_F(PreviewTest, TheThumbnailStripNumbersItsPages) {
  Bind(3);
  Preview->SetThumbnailVisible(true);
  ProcessPendingEvents();
  TfrxPreviewWorkspace* t = Preview->Thumbnail();
  ASSERT_EQ(t->PageList()->Count(), 3);
  EXPECT_NEAR(double(t->Zoom()), 0.1, 1e-9);
  TBitmap shot;
  GrabControl(t, &shot);
  for (Integer i = 0; i < 2; ++i) {
    const TRect r = t->PageList()->GetPageBounds(i, t->ClientWidth(), t->Zoom(), false);
    const Integer left = r.Left - t->Offset().X, top = r.Top - t->Offset().Y;
    // The number's box: the back colour with white digits in the page's top left corner,
    // over the yellow text object that fills the page.
    Integer back = 0, white = 0;
    // Looks at 10 rows of 12 pixels near the page's corner. The limits are low because the exact
    // shape of the digits depends on the font.
    for (Integer y = top + 2; y < top + 12; ++y)
      for (Integer x = left + 2; x < left + 14; ++x) {
        const TColor px = shot.Canvas()->Pixel(x, y);
        back += px == t->BackColor();
        // The digits are smoothed: near-white grey counts.
        white += (px & 0xFF) >= 0xD0 && ((px >> 8) & 0xFF) >= 0xD0 && ((px >> 16) & 0xFF) >= 0xD0;
      }
    EXPECT_GT(back, 10) << i;
    EXPECT_GT(white, 2) << i;
    // Four pixels above the lower edge the page's own yellow must show, so the number's box does
    // not cover the whole thumbnail.
    EXPECT_EQ(shot.Canvas()->Pixel(left + (r.Right - r.Left) / 2, top + (r.Bottom - r.Top) - 4), clYellow) << i;
  }
}

// The panel measures 260 x 75. In 1000 x 800 its left is (1000 - 260) / 2 = 370 and its top (800 -
// 75) / 3 = 241, without the fraction. In 200 x 50 the top is -25 / 3, cut towards zero to -8.
TEST_F(PreviewTest, TheMessagePanelIsCentredAtAThirdOfTheHeight) {
  Bind(1);
  struct {
    Integer W, H;
    TRect Bounds;
  } cases[] = {
      {1000, 800, Rect(370, 241, 630, 316)},
      {300, 100, Rect(20, 8, 280, 83)},
      {200, 50, Rect(-30, -8, 230, 67)},  // smaller than the panel: it overhangs evenly
  };
  for (const auto& c : cases) {
    Form->SetClientWidth(c.W);
    Form->SetClientHeight(c.H);
    ProcessPendingEvents();
    // The resize has to reach the preview before the message is shown, as the panel is placed by
    // the size the preview has then.
    ASSERT_EQ(Preview->Width(), c.W);
    Preview->ShowMessage(u"Saving the report");
    TPanel* panel = Preview->MessagePanel();
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->BoundsRect(), c.Bounds) << c.W << "x" << c.H;
    EXPECT_EQ(Preview->MessageLabel()->Caption(), u"Saving the report");
    EXPECT_EQ(Preview->MessageLabel()->BoundsRect(), Rect(4, 20, 259, 40));
    Preview->HideMessage();
    EXPECT_FALSE(panel->Visible());
  }
}

}  // namespace
