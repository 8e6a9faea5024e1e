// The preview control: the page geometry, the scrolling base control, the current page and
// its events, the zoom and its modes, the key table, clicks and double clicks, deleting
// pages, the text search, painting and loading a file that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxSearchDialog.h"
#include "tests/report/engine/PrintFixture.h"

using namespace printfix;

namespace {

TEST(PreviewPageList, RowsAreCentredWithTenPixelGaps) {
  struct {
    std::vector<std::pair<Integer, Integer>> Pages;
    Integer ClientWidth;
    std::vector<std::pair<Integer, Integer>> Offsets;  // OffsetX, OffsetY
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
    list.CalcBounds(c.ClientWidth);
    std::vector<std::pair<Integer, Integer>> got;
    for (Integer i = 0; i < list.Count(); ++i) got.emplace_back(list.Items(i)->OffsetX, list.Items(i)->OffsetY);
    EXPECT_EQ(got, c.Offsets);
    EXPECT_EQ(list.GetMaxBounds().X, c.Max.X);
    EXPECT_EQ(list.GetMaxBounds().Y, c.Max.Y);
  }
  // The zoom rounds each size.
  TfrxPageList list;
  list.AddPage(794, 1123, 0.5);
  EXPECT_EQ(list.Items(0)->Width, 397);
  EXPECT_EQ(list.Items(0)->Height, 562);
}

TEST(PreviewPageList, FindPageAndBounds) {
  TfrxPageList list;
  for (int i = 0; i < 60; ++i) list.AddPage(100, 100, 1);
  list.CalcBounds(150);  // one page a row: tops 10, 120, 230 ...
  struct {
    Integer Y, X, Page;
  } cases[] = {
      {0, 0, 0},    {10, 0, 0},     {119, 0, 1},   // within a fifth (20) of page 1's top
      {99, 0, 0},   {100, 0, 1},    {5000, 0, 45}, {-50, 0, -1},
      {125, 60, 1}, {115, 60, 0},  // with X: the page whose rectangle holds the point
      {125, 5, 1},  // in no page's rectangle: the binary search's answer
  };
  for (const auto& c : cases) EXPECT_EQ(list.FindPage(c.Y, c.X), c.Page) << c.Y << "," << c.X;
  EXPECT_EQ(TfrxPageList().FindPage(10, 0), -1);

  TRect r = list.GetPageBounds(1, 150, 1, false);
  EXPECT_EQ(r, Rect(35, 120, 135, 220));  // (150 - 110 + 10) div 2 + 10
  r = list.GetPageBounds(1, 400, 1, true);  // mirrored
  EXPECT_EQ(r, Rect(265, 120, 365, 220));
  // No such page: an A4 sheet at the scale.
  EXPECT_EQ(list.GetPageBounds(99, 1000, 1, false), Rect(103, 10, 897, 1133));
  EXPECT_EQ(list.GetPageBounds(-1, 300, 0.5, false), Rect(10, 5, 407, 567));

  // Absurd sizes lay out without overflow.
  TfrxPageList huge;
  huge.AddPage(2000000000, 2000000000, 1);
  huge.AddPage(2000000000, 2000000000, 1);
  huge.CalcBounds(100);
  EXPECT_GT(huge.Items(1)->OffsetY, 0);
  EXPECT_EQ(huge.GetMaxBounds().Y, 2147483647);
}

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
    Integer Pos, Expected;
  } codes[] = {{scLineUp, 0, 792}, {scPageUp, 0, 492}, {scLineDown, 0, 500}, {scTrack, 123, 123},
               {scTop, 0, 0},      {scBottom, 0, 800}, {scEndScroll, 5, 800}};
  for (const auto& c : codes) {
    win.WMVScroll(c.Code, c.Pos);
    EXPECT_EQ(win.VertPosition(), c.Expected) << int(c.Code);
  }
  // A range smaller than the page leaves no room.
  win.SetHorzRange(50);
  win.SetHorzPage(200);
  win.SetHorzPosition(30);
  EXPECT_EQ(win.HorzPosition(), 0);
  EXPECT_EQ(win.GetScrollInfo(SB_HORZ).Max, 0);
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetShowProgress(false);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(1000);
    Form->SetClientHeight(800);
    Preview = new TfrxPreview(Form.get());
    Preview->SetParent(Form.get());
    Preview->SetAlign(alClient);
    Preview->OnPageChanged = [this](TfrxPreview*, Integer N) { Changes.push_back(N); };
  }
  void TearDown() override {
    Form.reset();
    Report.reset();
  }
  void Bind(Integer Count) {
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(size_t(Count), A4));
    Report->SetPreview(Preview);
    Preview->Init();
    Changes.clear();
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TForm> Form;
  TfrxPreview* Preview = nullptr;
  std::vector<Integer> Changes;
  TTestDialogResponder Dialogs;
};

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
    EXPECT_EQ(Changes.back(), c.Read);
  }
  EXPECT_EQ(Preview->Workspace()->PageNo(), 5);
  EXPECT_EQ(Preview->Thumbnail()->PageNo(), 5);
  // The workspace scrolled to the page's top less 10.
  EXPECT_EQ(Preview->Workspace()->VertPosition(),
            std::min(Preview->Workspace()->PageList()->Items(4)->OffsetY - 10,
                     Preview->Workspace()->VertRange() - Preview->Workspace()->VertPage()));
}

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
  for (int i = 0; i < 5; ++i) Preview->MouseWheelScroll(-120, false, true);
  EXPECT_NEAR(double(Preview->Zoom()), 0.3, 1e-9);
  Preview->MouseWheelScroll(120, false, true);
  EXPECT_NEAR(double(Preview->Zoom()), 0.4, 1e-9);
  EXPECT_EQ(Preview->ZoomMode(), zmDefault);

  Preview->SetZoomMode(zmPageWidth);
  const Integer sb = GetSystemMetrics(SM_CXVSCROLL);
  const TPoint size = Pages->GetPageSize(0);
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
  const Integer x = r.Left + 50 - w->Offset().X, y = r.Top + 50 - w->Offset().Y;
  w->MouseDown(mbLeft, {}, x, y);
  w->MouseUp(mbLeft, {}, x, y);
  now += 100;
  w->MouseDown(mbLeft, {}, x, y);
  w->MouseUp(mbLeft, {}, x, y);
  now += 100000;
  w->MouseUp(mbRight, {}, x, y);  // a right release selects only
  EXPECT_EQ(clicks, (std::vector<std::string>{"click Page1Memo", "double Page1Memo"}));
  TfrxPreview::TickCount = [] { return GetTickCount(); };
}

TEST_F(PreviewTest, TheSearchFindsEachTextOnceAndGoesOnToTheNextPages) {
  Bind(3);
  EXPECT_TRUE(Preview->FindText(u"page", true, false));
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 0);
  Preview->FindNext();  // one text per page: the next is on page 2
  EXPECT_TRUE(Preview->FindTextFound());
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 1);
  EXPECT_FALSE(Preview->FindText(u"page", true, true));  // case-sensitive: "Page" only
  EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Text), "Text not found");
  EXPECT_TRUE(Preview->FindText(u"Page 3", false, true));
  EXPECT_EQ(Preview->Workspace()->LastFoundPage(), 2);
  const TRect found = frxPreviewSearch().FoundRect;
  EXPECT_LT(found.Left, found.Right);
  Preview->FindTextClear();
  EXPECT_FALSE(Preview->FindTextFound());
  // Texts of any length and characters are safe.
  EXPECT_FALSE(Preview->FindText(String(5000, u'\x1F600' & 0xFFFF), true, false));
  EXPECT_FALSE(Preview->FindText(String(), true, false));
}

TEST_F(PreviewTest, TheSearchDialogRemembersTheConfirmedTextAndStartsTheSearch) {
  Bind(3);
  frxSearchDialogText() = String();
  Preview->SetPageNo(2);
  // Ctrl+F: the dialog; its text searched from the current page on.
  Application->QueueCall([] {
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
    d->TextE->SetText(u"other");
    d->CancelB->Click();
  });
  Preview->Find();
  EXPECT_EQ(frxSearchDialogText(), u"Page");
  EXPECT_EQ(StringToUtf8(TfrxSearchDialog(nullptr).Caption()), "Find Text");
}

TEST_F(PreviewTest, PaintingShowsTheBackgroundFramesAndTheActivePage) {
  Bind(2);
  Preview->SetZoom(0.5);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(Preview->Workspace(), &shot);
  TfrxPreviewWorkspace* w = Preview->Workspace();
  const TRect r = w->PageList()->GetPageBounds(0, w->ClientWidth(), w->Zoom(), false);
  EXPECT_EQ(shot.Canvas()->Pixel(2, 2), w->BackColor());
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
  const Integer fx = r.Left + Integer((a.Left + a.Right) / 2 * 0.5), fy = r.Top + Integer((a.Top + a.Bottom) / 2 * 0.5);
  EXPECT_NE(found.Canvas()->Pixel(fx, fy), shot.Canvas()->Pixel(fx, fy));
}

TEST_F(PreviewTest, ALoadThatFailsLeavesThePreviewUnlockedOnPageOne) {
  Bind(3);
  Preview->SetPageNo(3);
  const auto bad = std::filesystem::temp_directory_path() / "fenwic-preview-bad.fp3";
  {
    std::ofstream f(bad);
    f << "<?xml version=\"1.0\"?><preparedreport><previewpages><page9999";
  }
  EXPECT_ANY_THROW(Preview->LoadFromFile(Utf8ToString(bad.string())));
  std::filesystem::remove(bad);
  EXPECT_FALSE(Preview->Locked());
  EXPECT_FALSE(Preview->Workspace()->Locked());
  EXPECT_LE(Preview->PageNo(), 1);
  EXPECT_FALSE(Preview->MessagePanel()->Visible());
}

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

class PageSettingsTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    FormatSettings.DecimalSeparator = u'.';
    Printer = new printrec::TRecordingPrinter(u"Office laser");
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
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
    PreviewTest::TearDown();
    ReplacePrinterList(std::move(OldList));
  }
  void Units(int U) {
    std::ofstream f(Ini);
    f << "[Form.TfrxDesignerForm]\nUnits=" << U << "\n";
  }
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

TEST_F(PageSettingsTest, ThePageShowsInTheDesignersUnits) {
  struct {
    int Units;
    const char16_t *Width, *Height, *Margin, *Unit;
  } cases[] = {{0, u"21", u"29.70", u"1", u"cm"}, {1, u"8.27", u"11.69", u"0.39", u"in"}, {7, u"21", u"29.70", u"1", u"cm"}};
  for (const auto& c : cases) {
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
                   D.SizeCBClick(nullptr);
                   EXPECT_EQ(D.WidthE->Text(), u"21");
                   EXPECT_EQ(D.HeightE->Text(), u"14.80");
                   D.MarginTopE->SetText(u"2");
                   D.ApplyToAllRB->SetChecked(true);
                   D.OKB->Click();
                 }),
            mrOk);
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
  EXPECT_EQ(Page->PaperWidth(), 210);
  EXPECT_EQ(Page->BottomMargin(), 10);
}

}  // namespace

namespace {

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
  EXPECT_EQ(third->ImageIndex(), 3);
  EXPECT_EQ(third->StateIndex(), 200);
  EXPECT_EQ(third->GetNextSibling()->ImageIndex(), 3);  // clamped to the last page
  Preview->OutlineTree()->SetSelected(third);
  EXPECT_EQ(Preview->PageNo(), 3);
  EXPECT_EQ(Preview->GetTopPosition(), 200);
}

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
    now += c.FirstPageMs;
    Preview->InternalOnProgress(Report.get(), ptRunning, 1);
    Changes.clear();
    for (Integer p = 2; p < 120; ++p) Preview->InternalOnProgress(Report.get(), ptRunning, p);
    EXPECT_EQ(Changes.size(), c.Events) << c.FirstPageMs;
    Preview->InternalOnProgressStop(Report.get(), ptRunning, 0);
    EXPECT_FALSE(Preview->Running());
    EXPECT_EQ(Preview->Workspace()->PageList()->Count(), 120);
  }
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
  EXPECT_EQ(GetPropValue(Preview->Workspace(), FindPropInfo(Preview->Workspace(), u"LargeChange")).AsInteger(), 300);
}

}  // namespace
