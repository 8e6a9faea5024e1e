// The preview window: which buttons Init shows, the export menu and the quick PDF button,
// the context menu, the zoom and page boxes, page information, closing and cancelling while
// a report is built, full screen, the drill-down items and the button states; and the
// password prompt of protected templates, the report cursors, the help file's opener and the
// lookup of the application's forms for qualified names, which the engine's start-up installs.
#include <gtest/gtest.h>

#include "platform/rtl/FileUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPassword.h"
#include "report/engine/frxPreview.h"
#include "report/model/frxChm.h"
#include "report/model/frxClass_startup.h"
#include "report/model/frxRunHooks.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxUtils.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"
#include "tests/TestText.h"
#include "tests/report/ReportBytes.h"

using namespace printfix;

// An export filter that stands for the PDF export by its class name only.
class TfrxPDFExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxPDFExport, TfrxCustomExportFilter)
 public:
  explicit TfrxPDFExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {}
  String GetDescription() const override { return u"Fake PDF"; }
  // Answers at once without opening a window, so a test that starts an export has no dialog to
  // wait for or to answer.
  TModalResult ShowModal() override { return mrCancel; }
};
FENWIC_IMPLEMENT_CLASS(TfrxPDFExport, TfrxCustomExportFilter)

namespace {

// Fixture that owns one quiet report and the preview window over its pages. A test calls Open,
// perhaps more than once, then drives Form directly and reads the result from its controls.
class PreviewFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pages is filled in by this call, so neither Open nor a test may use it before SetUp has run.
    Report = previewfix::NewQuietReport(Pages);
  }
  void TearDown() override {
    // The window goes first because its preview was handed both the report and the pages. The
    // report that those pointers lead to goes last.
    Form.reset();
    Pdf.reset();
    Report.reset();
  }
  // A window over Count pages with the given buttons, as the report opens it.
  void Open(Integer Count, TfrxPreviewButtons Buttons = TfrxPreviewButtons::FromBits(4095),
            TBiDiMode BiDiMode = bdLeftToRight) {
    // Pages are built only while there are none. A second Open in the same test therefore keeps
    // the pages of the first, whatever its Count: Open(3) followed by Open(1) still shows three
    // pages. Open(0) on a new report leaves it empty.
    if (Count > 0 && Pages->GetCount() == 0)
      BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(size_t(Count), A4));
    // The options have to be in place before Init below, which decides by them what the new window
    // shows. Other options a test has set, such as FShowCaptions or FModal, are left as they are.
    Report->PreviewOptions()->FButtons = Buttons;
    Report->PreviewOptions()->FMaximized = false;
    // Destroys the old window before the next one is constructed. With the second reset alone,
    // both would exist for a moment over the same report.
    Form.reset();
    Form.reset(new TfrxPreviewForm(nullptr));
    Form->SetBiDiMode(BiDiMode);
    TfrxPreview* p = Form->PreviewControl();
    p->SetReport(Report.get());
    p->SetPreviewPages(Pages);
    Report->SetPreview(p);
    // Comes last, since it works from the report, the pages and the reading direction set above.
    Form->Init();
  }
  // Captions of the visible items of the context menu after the drill-down items.
  std::vector<std::string> MenuCaptions() {
    std::vector<std::string> out;
    TMenuItem* items = Form->RightMenu->Items();
    for (Integer i = 0; i < items->Count(); ++i) {
      TMenuItem* m = items->Items(i);
      // Compared by object and not by caption, so the drill-down items and their separator stay
      // out of the list whether or not they are showing.
      if (m == Form->CollapseMI || m == Form->ExpandMI || m == Form->N1) continue;
      std::string c = StringToUtf8(m->Caption());
      // Submenu captions are joined to their parent with a bar, so an Export item holding one
      // filter reads "Export|Fake PDF...".
      for (Integer k = 0; k < m->Count(); ++k) c += "|" + StringToUtf8(m->Items(k)->Caption());
      out.push_back(c);
    }
    return out;
  }
  // Puts the text in the box and applies it directly, without a key press. The pending events then
  // run, so that the checks that follow see the settled state.
  void TypeZoom(const String& Text) {
    Form->ZoomCB->SetText(Text);
    Form->ApplyZoomBox();
    ProcessPendingEvents();
  }

  std::unique_ptr<TfrxReport> Report;
  // A plain pointer that the fixture does not delete. It must not be used once TearDown has
  // released the report.
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TfrxPreviewForm> Form;
  std::unique_ptr<TfrxPDFExport> Pdf;
  TTestDialogResponder Dialogs;
};

TEST_F(PreviewFormTest, TheWindowIsBuiltAsItsResourceSays) {
  Open(3);
  EXPECT_EQ(Form->ClientWidth(), 803);
  EXPECT_EQ(Form->ClientHeight(), 584);
  EXPECT_EQ(Form->Position(), poScreenCenter);
  EXPECT_TRUE(Form->KeyPreview());
  EXPECT_EQ(Form->Caption(), u"Preview");
  EXPECT_EQ(Form->StatusBar->PanelCount(), 3);
  EXPECT_EQ(Form->StatusBar->Panels(0)->Width(), 200);
  EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"Page 1 of 3");
  EXPECT_EQ(Form->PageE->Text(), u"1");
  EXPECT_EQ(Form->ZoomCB->Items()->Count(), 8);
  EXPECT_EQ(Form->ZoomCB->Items()->Strings(6), u"Page width");
  EXPECT_EQ(Form->ZoomCB->Items()->Strings(7), u"Whole page");
  EXPECT_EQ(Form->ZoomCB->ListWidth(), 100);
  EXPECT_EQ(Form->ZoomCB->Text(), u"100%");
  EXPECT_EQ(Form->CancelB->Caption(), u"Close");
  EXPECT_EQ(Form->CancelB->Width(), 68);
  EXPECT_EQ(Form->PrintB->Hint(), u"Print");
  EXPECT_EQ(Form->FirstB->Hint(), u"First Page");
  EXPECT_EQ(Form->FullScreenBtn->Hint(), u"Full Screen");
  EXPECT_EQ(Form->ExpandMI->Caption(), u"Expand all");
  EXPECT_EQ(Form->Showtemplate1->Caption(), u"Show template");
  // The zoom box sits in its tool-bar panel, which flows on the bar after Zoom In.
  EXPECT_EQ(Form->ZoomCB->Parent(), Form->Sep3);
  // Each control must start exactly where the one before it ends: Zoom In, then the panel with the
  // zoom box, then Zoom Out.
  EXPECT_EQ(Form->Sep3->Left(), Form->ZoomPlusB->Left() + Form->ZoomPlusB->Width());
  EXPECT_EQ(Form->ZoomMinusB->Left(), Form->Sep3->Left() + Form->Sep3->Width());
  // The published controls are reachable by name (the designer and scripts read them).
  EXPECT_TRUE(IsPublishedProp(Form.get(), u"ZoomCB"));
  EXPECT_TRUE(IsPublishedProp(Form.get(), u"CollapseMI"));
  // Nothing in this test sets the hook, so it must already point to the function that creates the
  // preview window.
  EXPECT_EQ(frxPreviewFormClass, &frxCreatePreviewForm);
}

TEST_F(PreviewFormTest, InitShowsTheButtonsTheOptionsAskFor) {
  // Print and the navigator only.
  Open(3, TfrxPreviewButtons{pbPrint, pbNavigator});
  // Two entries do not follow directly from the set asked for. Close shows because pbNoClose is
  // absent, while Full Screen stays hidden although pbNoFullScreen is absent too, so leaving that
  // member out is not enough to show it.
  std::vector<std::pair<TControl*, bool>> shown = {
      {Form->PrintB, true},      {Form->OpenB, false},       {Form->SaveB, false},        {Form->ExportB, false},
      {Form->FindB, false},      {Form->PdfB, false},        {Form->EmailB, false},       {Form->ZoomPlusB, false},
      {Form->ZoomMinusB, false}, {Form->Sep3, false},        {Form->FullScreenBtn, false}, {Form->Sep1, false},
      {Form->OutlineB, false},   {Form->ThumbB, false},      {Form->PageSettingsB, false}, {Form->DesignerB, false},
      {Form->Sep2, false},       {Form->FirstB, true},       {Form->PriorB, true},        {Form->NextB, true},
      {Form->LastB, true},       {Form->Sep4, true},         {Form->Sep5, true},          {Form->CancelB, true}};
  for (auto [c, v] : shown) EXPECT_EQ(c->Visible(), v) << StringToUtf8(c->Name());
  // A lone dash is the caption of a menu separator. It remains here even though no item follows
  // it.
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Print", "-"}));

  // The default set: everything but the three "no" members; no PDF filter, so no PDF button.
  Open(3);
  for (TControl* c : std::vector<TControl*>{Form->PrintB, Form->OpenB, Form->SaveB, Form->FindB, Form->ZoomPlusB,
                                            Form->Sep3, Form->FullScreenBtn, Form->Sep1, Form->OutlineB, Form->ThumbB,
                                            Form->PageSettingsB, Form->DesignerB, Form->Sep2, Form->CancelB})
    EXPECT_TRUE(c->Visible()) << StringToUtf8(c->Name());
  EXPECT_FALSE(Form->PdfB->Visible());
  EXPECT_FALSE(Form->EmailB->Visible());
  EXPECT_FALSE(Form->ExportB->Visible()) << "no export filter is registered";
  // With no filter registered there is neither an Export item nor a quick PDF item, so Find comes
  // straight after Save.
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Print", "Open", "Save", "Find", "-", "Zoom In", "Zoom Out",
                                                      "Full Screen"}));

  // No full screen and no close button.
  Open(1, TfrxPreviewButtons{pbZoom, pbNoFullScreen, pbNoClose, pbEdit});
  EXPECT_TRUE(Form->ZoomPlusB->Visible());
  EXPECT_FALSE(Form->FullScreenBtn->Visible());
  EXPECT_FALSE(Form->CancelB->Visible());
  EXPECT_TRUE(Form->Sep2->Visible());  // the designer button keeps it
  // Captions on the bar with ShowCaptions.
  Report->PreviewOptions()->FShowCaptions = true;
  Open(1);
  // The option was changed after the previous window was built, so it took a new window and its
  // Init to bring it into force.
  EXPECT_TRUE(Form->ToolBar->ShowCaptions());
  EXPECT_EQ(Form->PrintB->Caption(), u"Print");
}

TEST_F(PreviewFormTest, ThePdfButtonNeedsAPdfFilterAndQuickExport) {
  // Constructing the filter is all it takes to register it. It has to happen before Open, because
  // Init fills the export menu from the registered filters.
  Pdf = std::make_unique<TfrxPDFExport>(nullptr);
  Open(2);
  EXPECT_TRUE(Form->ExportB->Visible());
  EXPECT_TRUE(Form->PdfB->Visible());
  EXPECT_EQ(Form->PDFExport(), Pdf.get());
  EXPECT_FALSE(Form->EmailB->Visible());
  ASSERT_GE(Form->ExportPopup->Items()->Count(), 1);
  // The filter's place in the registry is also its place in the export menu and the item's Tag.
  // The test looks it up instead of assuming 0, so other registered filters would not disturb it.
  const Integer index = GetExportFilterRegistry()->IndexOf(Pdf.get());
  TMenuItem* item = Form->ExportPopup->Items()->Items(index);
  // The menu adds the three dots itself; GetDescription returns just "Fake PDF".
  EXPECT_EQ(item->Caption(), u"Fake PDF...");
  EXPECT_EQ(item->Tag(), index);
  const std::vector<std::string> menu = MenuCaptions();
  // Guards the reads of entries 3 and 4 below: Print, Open and Save come first, then Export with
  // its submenu, then the quick PDF item.
  ASSERT_GE(menu.size(), 5u);
  // A backward search limited to position 0 can match only at the start, so this tests for the
  // prefix "Export|".
  EXPECT_EQ(menu[3].rfind("Export|", 0), 0u) << menu[3];
  EXPECT_NE(menu[3].find("Fake PDF..."), std::string::npos);
  EXPECT_EQ(menu[4], "Export to PDF");
  // The export runs through the filter and leaves the window enabled.
  Form->SetEnabled(false);
  // The window was disabled by hand just before, so finding it enabled afterwards shows that the
  // export path switched it on again. This holds even though this filter's ShowModal returns
  // mrCancel.
  item->Click();
  EXPECT_TRUE(Form->Enabled());

  TfrxPreviewButtons noQuick = TfrxPreviewButtons::FromBits(4095);
  // Taking out this one member removes only the quick button; the Export button and the filter's
  // entry in its menu must remain.
  noQuick.Exclude(pbExportQuick);
  Open(2, noQuick);
  EXPECT_FALSE(Form->PdfB->Visible());
  EXPECT_TRUE(Form->ExportB->Visible());
  EXPECT_EQ(Form->ExportPopup->Items()->Items(index)->Caption(), u"Fake PDF...");
}

TEST_F(PreviewFormTest, TheZoomBoxReadsPercentsAndIgnoresWhatIsNoNumber) {
  Open(3);
  struct {
    // Text is what the user types and Shown is what the box must display afterwards. A null Shown
    // goes with a negative Zoom: the text is rejected and the box returns to the zoom in force.
    const char16_t* Text;
    double Zoom;  // < 0: unchanged
    const char16_t* Shown;
  } cases[] = {
      {u"150", 1.5, u"150%"},  {u"150 %", 1.5, u"150%"}, {u" 150% ", 1.5, u"150%"}, {u"10", 0.25, u"25%"},
      {u"12,5", 0.25, u"25%"}, {u"12.5", 0.25, u"25%"},  {u"abc", -1, nullptr},    {u"", -1, nullptr},
      {u"%", -1, nullptr},     {u"12,5,5", -1, nullptr}, {u"-5", 0.25, u"25%"},    {u"1e9", 20, u"2000%"},
  };
  for (const auto& c : cases) {
    // Each case starts from 0.75, a value that no accepted text leads to, so "unchanged" cannot be
    // confused with a result. For example "10" asks for 0.10 and is raised to 0.25, "1e9" is cut
    // to 20, and "12,5,5" leaves 0.75 and shows 75% again.
    Form->PreviewControl()->SetZoom(0.75);
    TypeZoom(c.Text);
    const double expected = c.Zoom < 0 ? 0.75 : c.Zoom;
    EXPECT_NEAR(double(Form->PreviewControl()->Zoom()), expected, 1e-9) << StringToUtf8(c.Text);
    EXPECT_EQ(Form->ZoomCB->Text(), c.Shown ? String(c.Shown) : String(u"75%")) << StringToUtf8(c.Text);
  }
  // Entries 6 and 7 choose the zoom modes.
  Form->ZoomCB->SetItemIndex(6);
  Form->ApplyZoomBox();
  EXPECT_EQ(Form->PreviewControl()->ZoomMode(), zmPageWidth);
  Form->ZoomCB->SetItemIndex(7);
  Form->ApplyZoomBox();
  EXPECT_EQ(Form->PreviewControl()->ZoomMode(), zmWholePage);
  // Zoom In and Zoom Out step by a quarter, never below 0.25.
  Form->PreviewControl()->SetZoom(1);
  Form->ZoomPlusB->Click();
  EXPECT_NEAR(double(Form->PreviewControl()->Zoom()), 1.25, 1e-9);
  // Starting from 1.25, four clicks reach 0.25. The last two would lead to 0 and -0.25, and must
  // be held at the floor.
  for (int i = 0; i < 6; ++i) Form->ZoomMinusB->Click();
  EXPECT_NEAR(double(Form->PreviewControl()->Zoom()), 0.25, 1e-9);
}

TEST_F(PreviewFormTest, ThePageBoxClampsAndIgnoresAnEmptyBox) {
  Open(4);
  // The order of the cases matters, because an empty box keeps the current page: it expects 4 only
  // because the case before it ended on page 4. That case types 1000000000000, which does not fit
  // in 32 bits and must still end on the last page instead of wrapping round.
  struct {
    const char16_t* Text;
    Integer Page;
  } cases[] = {{u"3", 3}, {u"0", 1}, {u"1000000000000", 4}, {u"", 4}, {u"2", 2}};
  for (const auto& c : cases) {
    Form->PageE->SetText(c.Text);
    Form->ApplyPageBox();
    EXPECT_EQ(Form->PreviewControl()->PageNo(), c.Page) << StringToUtf8(c.Text);
    EXPECT_EQ(Form->PageE->Text(), IntToStr(c.Page));
  }
  // The navigator buttons page.
  Form->NextB->Click();
  // The last case of the table left the preview on page 2, so one step forward gives 3.
  EXPECT_EQ(Form->PreviewControl()->PageNo(), 3);
  Form->FirstB->Click();
  EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"Page 1 of 4");
  Form->LastB->Click();
  EXPECT_EQ(Form->PageE->Text(), u"4");
}

TEST_F(PreviewFormTest, WhileBuildingCloseIsRefusedAndEscapeCancels) {
  Open(2);
  // Double pass switched on with the final pass still to come is what makes the status bar speak
  // of the first pass below.
  Report->EngineOptions()->SetDoublePass(true);
  Report->Engine()->SetFinalPass(false);
  TfrxPreview* p = Form->PreviewControl();
  // The build starts: the window's pages are emptied.
  p->InternalOnProgressStart(Report.get(), ptRunning, 0);
  EXPECT_TRUE(p->Running());
  EXPECT_FALSE(Form->PrintB->Enabled());
  EXPECT_FALSE(Form->DesignerB->Enabled());
  p->InternalOnProgress(Report.get(), ptRunning, 0);
  EXPECT_EQ(Form->CancelB->Caption(), u"Cancel");
  p->OnPageChanged(p, 1);
  // The handler was called with page 1, yet the text says 0, in keeping with the pages having been
  // emptied when the build started.
  EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"First pass: page  0");
  EXPECT_FALSE(Form->CloseQuery());
  // Cleared so that the check after KeyDown shows what Escape did, whatever the refused close may
  // have left in the flag.
  Report->SetTerminated(false);
  Word esc = VK_ESCAPE;
  Form->KeyDown(esc, {});
  EXPECT_TRUE(Report->Terminated());
  // KeyDown takes the key by reference and sets it to 0 to mark it as used, so that nothing
  // handles the same Escape again.
  EXPECT_EQ(esc, 0);

  // Finishing the document stops the build.
  Form->SetMessageText(u"building");
  // Building the pages is what ends the running state here; the test calls no finish handler
  // itself. The message set just before makes the empty middle panel below meaningful, as it shows
  // that finishing cleared the text.
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(3, A4));
  EXPECT_FALSE(p->Running());
  EXPECT_EQ(Form->CancelB->Caption(), u"Close");
  EXPECT_EQ(Form->StatusBar->Panels(1)->Text(), u"");
  EXPECT_TRUE(Form->PrintB->Enabled());
  EXPECT_EQ(Form->StatusBar->Panels(0)->Text(), u"Page 1 of 3");
  EXPECT_TRUE(Form->CloseQuery());
}

TEST_F(PreviewFormTest, FullScreenHidesTheBarsAndComesBack) {
  Open(2);
  Form->Show();
  ProcessPendingEvents();
  // Kept from before the switch, because full screen replaces the border style and leaving it must
  // restore this very one.
  const TFormBorderStyle border = Form->BorderStyle();
  Word f11 = VK_F11;
  Form->KeyDown(f11, {});
  EXPECT_TRUE(Form->FullScreen());
  EXPECT_FALSE(Form->ToolBar->Visible());
  EXPECT_FALSE(Form->StatusBar->Visible());
  EXPECT_EQ(Form->BorderStyle(), bsNone);
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  // A double click on the preview leaves full screen; another does nothing.
  Form->PreviewControl()->OnDblClick(Form->PreviewControl());
  EXPECT_FALSE(Form->FullScreen());
  EXPECT_TRUE(Form->ToolBar->Visible());
  EXPECT_TRUE(Form->StatusBar->Visible());
  EXPECT_EQ(Form->BorderStyle(), border);
  // Normal is the state to return to, since Open turned FMaximized off before the window was made.
  EXPECT_EQ(Form->WindowState(), wsNormal);
  Form->PreviewControl()->OnDblClick(Form->PreviewControl());
  EXPECT_FALSE(Form->FullScreen());
  Form->FullScreenBtn->Click();
  EXPECT_TRUE(Form->FullScreen());
  Form->SwitchToFullScreen();
  Form->Hide();
}

TEST_F(PreviewFormTest, DrillDownItemsFollowTheTemplatesGroups) {
  Open(1);
  EXPECT_FALSE(Form->ExpandMI->Visible());
  EXPECT_FALSE(Form->N1->Visible());
  // Both objects are attached straight to the report while the window is already open. The menu
  // items take notice of the new group only at the RefreshButtonStates call that follows.
  auto* page = new TfrxReportPage(Report.get());
  page->SetName(u"DrillPage");
  auto* group = new TfrxGroupHeader(page);
  group->SetName(u"Group1");
  group->SetDrillDown(true);
  Form->RefreshButtonStates();
  EXPECT_TRUE(Form->ExpandMI->Visible());
  EXPECT_TRUE(Form->CollapseMI->Visible());
  EXPECT_TRUE(Form->N1->Visible());
  // A dummy entry, so that the count of 0 below proves that ExpandAll emptied the drill state.
  // Without it the list might have been empty all along.
  Report->DrillState()->Add(u"x");
  // The report is prepared again from its template, so the group is looked up anew.
  Form->ExpandAll();
  // The pointer from before must not be used here. Finding the group again by name gives the
  // object that now belongs to the report, and the same is needed after CollapseAll.
  group = ObjectAs<TfrxGroupHeader>(Report->FindObject(u"Group1"));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->ExpandDrillDown());
  EXPECT_EQ(Report->DrillState()->Count(), 0);
  Form->CollapseAll();
  group = ObjectAs<TfrxGroupHeader>(Report->FindObject(u"Group1"));
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->ExpandDrillDown());
}

TEST_F(PreviewFormTest, ButtonStatesFollowPagesAndOptions) {
  Open(0);
  EXPECT_FALSE(Form->PrintB->Enabled());
  EXPECT_FALSE(Form->FindB->Enabled());
  // The context menu's item follows its button.
  auto* printItem = ObjectAs<TMenuItem>(TObject::FromHandle(static_cast<THandle32>(Form->PrintB->Tag())));
  // The button's Tag holds the handle of its context menu item, and FromHandle turns it back into
  // the object. This link is how a change in the button's state can reach the menu item as well.
  ASSERT_NE(printItem, nullptr);
  EXPECT_EQ(printItem->Caption(), u"Print");
  EXPECT_FALSE(printItem->Enabled());
  // Editing the template needs no prepared pages, so this button is enabled while Print and Find
  // are not.
  EXPECT_TRUE(Form->DesignerB->Enabled());
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(2, A4));
  Form->PrintB->SetDown(true);
  Form->RefreshButtonStates();
  EXPECT_TRUE(Form->PrintB->Enabled());
  // The button was pressed down by hand beforehand; a refresh must release it as well as enable
  // it.
  EXPECT_FALSE(Form->PrintB->Down());
  EXPECT_TRUE(printItem->Enabled());
  Report->PreviewOptions()->FAllowEdit = false;
  Form->RefreshButtonStates();
  EXPECT_FALSE(Form->DesignerB->Enabled());
}

TEST_F(PreviewFormTest, MessagesHintsAndThePanelsWidths) {
  Open(1);
  Form->SetMessageText(u"link");
  EXPECT_EQ(Form->StatusBar->Panels(1)->Text(), u"link");
  // The second argument picks the panel: without it the text goes to the middle one, with true to
  // the last. Clearing one must leave the other alone, which the next checks confirm.
  Form->SetMessageText(u"hint", true);
  EXPECT_EQ(Form->StatusBar->Panels(2)->Text(), u"hint");
  Form->SetMessageText(u"", true);
  EXPECT_EQ(Form->StatusBar->Panels(2)->Text(), u"");
  EXPECT_EQ(Form->StatusBar->Panels(1)->Text(), u"link");
  Form->SetClientWidth(601);
  ProcessPendingEvents();
  Form->Resize();
  // The first panel keeps its 200 pixels of the 601, so 401 remain for two panels.
  EXPECT_EQ(Form->StatusBar->Panels(1)->Width(), 200);  // round(401 / 2), halves to even
  EXPECT_EQ(Form->StatusBar->Panels(2)->Width(), 200);
  // Outline and thumbnail buttons show the panels and follow them.
  Form->OutlineB->SetDown(true);
  Form->OutlineB->Click();
  // Compared with the button's own state and not with a fixed value, so the check holds whichever
  // way the click leaves the button.
  EXPECT_EQ(Form->PreviewControl()->OutlineVisible(), Form->OutlineB->Down());
  Form->PreviewControl()->SetOutlineVisible(true);
  EXPECT_TRUE(Form->OutlineB->Down());
  Form->PreviewControl()->SetThumbnailVisible(true);
  EXPECT_TRUE(Form->ThumbB->Down());
  EXPECT_FALSE(Form->OutlineB->Down());  // the two share the side panel
}

TEST_F(PreviewFormTest, TheReportOpensTheWindowAndClosingRaisesOnClosePreview) {
  BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(2, A4));
  // A modal preview keeps ShowPreparedReport from returning until the window closes, so the
  // closing has to be arranged from inside OnPreview.
  Report->PreviewOptions()->FModal = true;
  Report->PreviewOptions()->FMaximized = false;
  TObject* closedBy = nullptr;
  Integer pageAtClose = 0;
  Report->OnPreview = [&](TObject*) {
    auto* f = ObjectAs<TfrxPreviewForm>(Report->PreviewForm());
    ASSERT_NE(f, nullptr);
    f->PreviewControl()->SetPageNo(2);
    // The click is posted so that it runs later from the event loop, after this handler has
    // returned and the window is up. Clicking here directly would close the window while it is
    // still being opened.
    f->PostCall([f] { f->CancelB->Click(); });
  };
  Report->OnClosePreview = [&](TObject* Sender) {
    closedBy = Sender;
    // The window and its preview must still be alive when the event is raised, because the page is
    // read through Sender. The 2 set in OnPreview shows that it is the same window.
    pageAtClose = ObjectAs<TfrxPreviewForm>(Sender)->PreviewControl()->PageNo();
  };
  Report->ShowPreparedReport();
  EXPECT_NE(closedBy, nullptr);
  EXPECT_EQ(pageAtClose, 2);
  EXPECT_EQ(Report->PreviewForm(), nullptr);
}

// The user's minimise button: a modal preview that is no MDI child stays and the application
// is minimised instead; otherwise the preview itself is minimised.
TEST_F(PreviewFormTest, MinimisingAModalPreviewMinimisesTheApplicationInstead) {
  struct Case {
    const char* name;
    bool modal, mdiChild;
    bool previewMinimised, applicationMinimised;
  };
  const Case cases[] = {
      {"modal", true, false, false, true},
      {"modal MDI child", true, true, true, false},
      {"modeless", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new main window for each case, so that no case starts with one that is already minimised.
    TForm main(nullptr);
    Application->SetMainForm(&main);
    main.Show();
    // Set before Open, which overwrites only FButtons and FMaximized. The window is then opened
    // with Show, so the option alone makes it count as modal here.
    Report->PreviewOptions()->FModal = c.modal;
    Report->PreviewOptions()->FMDIChild = c.mdiChild;
    Open(2);
    Form->Show();
    ProcessPendingEvents();
    SimulateWindowMinimize(Form.get());
    ProcessPendingEvents();
    EXPECT_EQ(IsWindowMinimized(Form.get()), c.previewMinimised);
    EXPECT_EQ(IsWindowMinimized(&main), c.applicationMinimised);
    EXPECT_TRUE(Form->Visible());
    // The preview goes first, and the application then drops its pointer to main before main
    // leaves scope at the end of the pass.
    Form.reset();
    Application->SetMainForm(nullptr);
  }
}

// Right to left: the tool bar fills from the right edge, its buttons and the zoom box at the
// mirror image of their left-to-right places, the outline on the right; a second Init does
// not flip them back.
TEST_F(PreviewFormTest, ARightToLeftWindowMirrorsItsControlsOnce) {
  Report->PreviewOptions()->FOutlineVisible = true;
  Open(2);
  ProcessPendingEvents();
  auto place = [](TControl* c) { return std::pair<Integer, Integer>(c->Left(), c->Width()); };
  // Taken from a left-to-right window with the same buttons, these places serve as the pattern to
  // be mirrored.
  const auto print = place(Form->PrintB), next = place(Form->NextB), zoom = place(Form->ZoomCB->Parent());
  const Integer barWidth = Form->ToolBar->ClientWidth();
  ASSERT_GT(next.first, print.first);

  Open(2, TfrxPreviewButtons::FromBits(4095), bdRightToLeft);
  // Init stands at the end of the body, so the first pass checks the window as Open left it and
  // the second checks it after one more Init.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first Init" : "second Init");
    ProcessPendingEvents();
    // The mirrored places are worked out from this width, so they mean something only if both
    // windows have tool bars of equal width.
    ASSERT_EQ(Form->ToolBar->ClientWidth(), barWidth);
    // Mirroring turns a distance from the left edge into one from the right: left becomes bar
    // width minus left minus width. In a bar 800 wide, a button at 10 with width 20 would move to
    // 770.
    EXPECT_EQ(Form->PrintB->Left(), barWidth - print.first - print.second);
    EXPECT_EQ(Form->NextB->Left(), barWidth - next.first - next.second);
    EXPECT_EQ(Form->ZoomCB->Parent()->Left(), barWidth - zoom.first - zoom.second);
    EXPECT_EQ(Form->PrintB->BiDiMode(), bdRightToLeft);
    TfrxPreview* p = Form->PreviewControl();
    TTreeView* outline = p->OutlineTree();
    ASSERT_TRUE(outline->Visible());
    EXPECT_EQ(outline->Align(), alRight);
    EXPECT_EQ(outline->Left() + outline->Width(), p->ClientWidth());
    // The page area must end where the outline begins, so the two never overlap.
    EXPECT_LE(p->Workspace()->Left() + p->Workspace()->Width(), outline->Left());
    Form->Init();
  }
}

}  // namespace

namespace passwordprompt {

using reporttest::Load;
using reporttest::Save;

// Answers the password window once it shows (modally, from the event loop): Act gets it.
void WhenPasswordAsked(std::function<void(TfrxPasswordForm*)> Act, Integer* Shown) {
  // Must be called before the load that asks for the password, because that load blocks in the
  // modal window. The queued call then runs from that window's own event loop. Shown is kept as a
  // pointer, so the caller's counter has to live until the call has run.
  Application->QueueCall([Act, Shown] {
    // Hidden password windows are passed over and the first visible one is answered. If there is
    // none, Act is not called and the counter stays as it was.
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = ObjectAs<TfrxPasswordForm>(Screen->Forms(i)); f && f->Visible()) {
        ++*Shown;
        Act(f);
        return;
      }
  });
}

TEST(ReportOptions, PasswordWindowAndPasswordCheckOnLoad) {
  frxClassStartup();
  frxEngineStartup();
  {
    // This window lives in its own block, so it is gone before the load cases search the screen's
    // forms for a password window.
    TfrxPasswordForm form(Application);
    EXPECT_EQ(U8(form.Caption()), "Password");
    EXPECT_EQ(U8(form.PasswordL->Caption()), "Enter the password:");
    EXPECT_EQ(form.PasswordE->PasswordChar(), u'*');
    EXPECT_EQ(U8(form.OkB->Caption()), "OK");
    EXPECT_EQ(form.OkB->ModalResult(), mrOk);
    EXPECT_TRUE(form.OkB->Default());
    EXPECT_EQ(U8(form.CancelB->Caption()), "Cancel");
    EXPECT_TRUE(form.CancelB->Cancel());
    EXPECT_EQ(form.ClientWidth(), 252);
    EXPECT_EQ(form.ClientHeight(), 92);
    EXPECT_EQ(U8(form.Font()->Name()), "Tahoma");
    EXPECT_EQ(form.BorderStyle(), bsDialog);
  }

  // A template protected by "s3cret" (written scrambled).
  TfrxReport source(nullptr);
  source.ReportOptions()->SetPassword(u"s3cret");
  (new TfrxReportPage(&source))->SetName(u"Page1");
  const std::string saved = Save(source);
  // The password must not be readable in the saved bytes.
  EXPECT_EQ(saved.find("s3cret"), std::string::npos);

  // The last two cases separate the two ways to fail: one confirms a text that differs only in
  // case, the other types the right text but cancels.
  struct {
    const char* Case;
    const char16_t* Hidden;
    bool Answer;  // the window is answered (else nothing expects it)
    const char16_t* Typed;
    bool Ok;      // OK, else Cancel
    bool Loaded;
  } cases[] = {
      {"hidden password", u"s3cret", false, u"", false, true},
      {"right answer", u"", true, u"s3cret", true, true},
      {"wrong case", u"", true, u"S3CRET", true, false},
      {"cancelled", u"", true, u"s3cret", false, false},
  };
  for (const auto& c : cases) {
    TfrxReport r(nullptr);
    r.EngineOptions()->SetNewSilentMode(simSilent);
    r.ReportOptions()->SetHiddenPassword(c.Hidden);
    Integer shown = 0;
    // Queued ahead of Load, which does not return while the window waits for its answer.
    if (c.Answer)
      WhenPasswordAsked(
          [&c](TfrxPasswordForm* f) {
            f->PasswordE->SetText(c.Typed);
            // Setting the modal result closes the window as its OK or Cancel button would, with
            // the typed text left in the box for the loader to read.
            f->SetModalResult(c.Ok ? mrOk : mrCancel);
          },
          &shown);
    Load(r, saved);
    EXPECT_EQ(shown, c.Answer ? 1 : 0) << c.Case;
    EXPECT_EQ(r.FindObject(u"Page1") != nullptr, c.Loaded) << c.Case;
    if (c.Loaded) {
      EXPECT_EQ(r.Errors()->Count(), 0) << c.Case;
      EXPECT_EQ(U8(r.ReportOptions()->Password()), "s3cret") << c.Case;
    } else {
      EXPECT_EQ(U8(r.Errors()->Text()), "Invalid password\r\n") << c.Case;
      // A refused template leaves nothing behind: no pages, no password, only the one error line.
      EXPECT_EQ(r.PagesCount(), 0) << c.Case;
      EXPECT_EQ(U8(r.ReportOptions()->Password()), "") << c.Case;
    }
  }
  Application->ProcessMessages();
}


}  // namespace passwordprompt

// The engine's start-up loads the report cursors and installs the model's event-loop and help
// hooks; its shut-down takes the hooks away again.
TEST(EngineStartup, LoadsTheCursorsAndInstallsTheEventLoopAndTheHelpOpener) {
  // An earlier test may have started the engine already. Shutting it down first gives a known
  // state without hooks, so the checks after the start-up prove that it installed them.
  frxEngineShutdown();
  EXPECT_FALSE(frxProcessPendingEvents);
  EXPECT_FALSE(frxOpenHelpFile);
  std::vector<std::string> steps;
  frxStartupTrace = [&steps](const char* s) { steps.push_back(s); };
  frxEngineStartup();
  // Removed at once, because the trace function refers to the local list and must not outlast it.
  frxStartupTrace = nullptr;
  EXPECT_EQ(steps, (std::vector<std::string>{"Cursors"}));
  for (TCursor id : {crHand, crZoom, crFormat}) EXPECT_NE(Screen->Cursors(id), 0) << id;
  EXPECT_TRUE(frxProcessPendingEvents);

  // The help file, without its topic, goes to the desktop's default application.
  std::vector<String> opened;
  // Stands in for the desktop, so nothing is really opened. Returning true reports success, and
  // the previous handler is put back before the local list it writes to goes away.
  auto previous = SetShellOpenHandler([&](const String& target, const String&) {
    opened.push_back(target);
    return true;
  });
  const String help = CreateTempFileName();
  // The part from "::" on names the topic. It has to be cut off before the file is handed over,
  // which is why only the plain file name is expected below.
  DisplayHelpTopic(nullptr, help + u"::/Text_object.htm");
  DeleteFile(help);
  SetShellOpenHandler(previous);
  EXPECT_EQ(opened, (std::vector<String>{help}));
}

// Qualified component names: the engine's start-up lets the model find the application's
// forms and data modules by name.
TEST(EngineStartup, QualifiedNamesFindTheApplicationsFormsAndDataModules) {
  frxEngineStartup();
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetName(u"frxUtilsForm1");
  auto* button = new TComponent(form);
  button->SetName(u"Button1");
  // A frame inside the form adds a middle step: names are collected from owner to owner, so Edit1
  // becomes frxUtilsForm1.Frame1.Edit1.
  auto* frame = new TFrame(form);
  frame->SetName(u"Frame1");
  auto* inFrame = new TComponent(frame);
  inFrame->SetName(u"Edit1");
  TComponent loose(nullptr);
  loose.SetName(u"Loose");
  TComponent other(nullptr);
  // Its owner is neither a form nor a data module the application knows, so no qualified name can
  // be formed and the result is empty. The component without any owner above simply gives its own
  // name.
  auto* foreign = new TComponent(&other);
  foreign->SetName(u"X");

  EXPECT_EQ(QualifiedComponentName(nullptr, nullptr), u"");
  // Names are relative to the given root, so the form's own name is left out here and appears only
  // when the root is null.
  EXPECT_EQ(QualifiedComponentName(form, button), u"Button1");
  EXPECT_EQ(QualifiedComponentName(nullptr, &loose), u"Loose");
  EXPECT_EQ(QualifiedComponentName(nullptr, button), u"frxUtilsForm1.Button1");
  EXPECT_EQ(QualifiedComponentName(nullptr, inFrame), u"frxUtilsForm1.Frame1.Edit1");
  EXPECT_EQ(QualifiedComponentName(nullptr, foreign), u"");

  EXPECT_EQ(LocateComponentByPath(form, u"Button1"), button);
  EXPECT_EQ(LocateComponentByPath(nullptr, u"frxUtilsForm1.Button1"), button);
  EXPECT_EQ(LocateComponentByPath(nullptr, u"frxUtilsForm1.Frame1.Edit1"), inFrame);
  // An unknown first part gives null, just as an unknown name under a known root does.
  EXPECT_EQ(LocateComponentByPath(nullptr, u"NoForm.Button1"), nullptr);
  EXPECT_EQ(LocateComponentByPath(form, u"Nothing"), nullptr);
  // A data module the application owns qualifies names; another component it owns does not.
  auto* data = new TDataModule(Application);
  data->SetName(u"frxUtilsData1");
  auto* query = new TComponent(data);
  query->SetName(u"Query1");
  auto* plain = new TComponent(Application);
  plain->SetName(u"frxUtilsPlain1");
  auto* inPlain = new TComponent(plain);
  inPlain->SetName(u"Query1");
  EXPECT_EQ(QualifiedComponentName(nullptr, query), u"frxUtilsData1.Query1");
  // The lookup ignores case; the module was named frxUtilsData1.
  EXPECT_EQ(LocateComponentByPath(nullptr, u"FRXUTILSDATA1.Query1"), query);
  EXPECT_EQ(LocateComponentByPath(nullptr, u"frxUtilsPlain1.Query1"), nullptr);
  // Without the engine, no form or data module is known.
  frxEngineShutdown();
  EXPECT_EQ(LocateComponentByPath(nullptr, u"frxUtilsForm1.Button1"), nullptr);
  // Started again so that later tests find the engine's hooks in place.
  frxEngineStartup();
  // These belong to the application and would outlive the test, so their names could still be
  // found by others. Each one takes the components it owns with it.
  delete plain;
  delete data;
  delete form;
}
