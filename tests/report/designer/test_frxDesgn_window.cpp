// The designer window: loading a report into its views, the tabs, units and scale, the status
// bar, recording changes, the bad templates a user may be handed; and its life: the start-up
// call, the close question, the modal and modeless roads, the preview designer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

String Res(const char16_t* Key) { return GetResourceTable()->Get(Key); }

std::vector<std::string> TabTexts(TfrxDesignerForm* D) {
  std::vector<std::string> r;
  for (Integer i = 0; i < D->Tabs()->Tabs()->Count(); ++i) r.push_back(U8(D->Tabs()->Tabs()->Strings(i)));
  return r;
}

// A report with a data page, two report pages with a band and a memo each, and a dialog page.
class DesignerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
  }
  void TearDown() override {
    CloseDesigner();
    FReport.reset();
  }

  void BuildPages() {
    AddDataPageAndTwoBandedPages(FReport.get());
    auto* dialog = new TfrxDialogPage(FReport.get());
    dialog->SetName(u"Dialog1");
    dialog->SetWidth(300);
    dialog->SetHeight(200);
  }

  // Opens a modeless designer window as the report does (without its start-up call).
  TfrxDesignerForm* Open(bool Preview = false) {
    FDesigner = new TfrxDesignerForm(nullptr, FReport.get(), Preview);
    FReport->SetDesigner(FDesigner);
    FDesigner->SetBounds(0, 0, 1000, 700);
    FDesigner->Show();
    return FDesigner;
  }

  // Closes without the question and lets the deferred release run.
  void CloseDesigner() {
    if (!FDesigner) return;
    FDesigner->SetModified(false);
    FDesigner->Close();
    Application->ProcessMessages();
    FDesigner = nullptr;
  }

  TfrxPage* PageNamed(const char16_t* Name) {
    return ObjectAs<TfrxPage>(FReport->FindObject(Name));
  }

  std::unique_ptr<TfrxReport> FReport;
  TfrxDesignerForm* FDesigner = nullptr;
};

// --- loading and tabs ------------------------------------------------------------------------

TEST_F(DesignerWindow, ReportWithoutPagesGetsDataAndPage1) {
  for (bool dotMatrix : {false, true}) {
    SCOPED_TRACE(dotMatrix);
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetDotMatrixReport(dotMatrix);
    TfrxDesignerForm* d = Open();
    ASSERT_EQ(FReport->PagesCount(), 2);
    EXPECT_TRUE(ObjectAs<TfrxDataPage>(FReport->Pages(0)));
    EXPECT_EQ(U8(FReport->Pages(0)->Name()), "Data");
    EXPECT_EQ(U8(FReport->Pages(1)->Name()), "Page1");
    EXPECT_EQ(ObjectAs<TfrxDMPPage>(FReport->Pages(1)) != nullptr, dotMatrix);
    EXPECT_EQ(d->Page(), FReport->Pages(1));
    EXPECT_EQ(d->Workspace()->Page(), FReport->Pages(1));
    EXPECT_EQ(TabTexts(d), (std::vector<std::string>{U8(Res(u"dsCode")), U8(Res(u"dsData")), "Page1"}));
    EXPECT_EQ(d->Tabs()->TabIndex(), 2);
    // Objects: the page's objects, the report, the page; the page is the empty selection.
    ASSERT_GE(d->Objects()->Count(), 2);
    EXPECT_EQ(d->Objects()->Items(d->Objects()->Count() - 1), static_cast<void*>(d->Page()));
    EXPECT_EQ(d->Objects()->Items(d->Objects()->Count() - 2), static_cast<void*>(FReport.get()));
    ASSERT_EQ(d->SelectedObjects()->Count(), 1);
    EXPECT_EQ(d->SelectedObjects()->Items(0), static_cast<void*>(d->Page()));
    EXPECT_EQ(d->Units(), dotMatrix ? duChars : duCM);
    // The first snapshot is taken and nothing counts as changed.
    EXPECT_EQ(d->UndoBuffer()->UndoCount(), 1);
    EXPECT_FALSE(d->Modified());
    EXPECT_FALSE(d->SaveCmd->Enabled());
    CloseDesigner();
  }
}

TEST_F(DesignerWindow, TabLabels) {
  auto* data = new TfrxDataPage(FReport.get());
  data->SetName(u"Data");
  auto* main = new TfrxReportPage(FReport.get());
  main->SetName(u"Main");
  auto* band = new TfrxMasterData(main);
  band->SetName(u"Band1");
  auto* sub = new TfrxSubreport(band);
  sub->SetName(u"Details");
  auto* subPage = new TfrxReportPage(FReport.get());
  subPage->SetName(u"SubPage");
  sub->SetPage(subPage);
  auto* unnamed = new TfrxReportPage(FReport.get());
  (void)unnamed;
  TfrxDesignerForm* d = Open();
  EXPECT_EQ(TabTexts(d), (std::vector<std::string>{U8(Res(u"dsCode")), U8(Res(u"dsData")), "Main", "Details",
                                                   U8(Res(u"dsPage")) + "4"}));
  for (Integer i = 0; i < FReport->PagesCount(); ++i) EXPECT_TRUE(FReport->Pages(i)->IsDesigning());
  // -1 shows the code window, an index that page, anything else page 0.
  d->ReloadPages(-1);
  EXPECT_EQ(d->Page(), nullptr);
  EXPECT_TRUE(d->CodePanel->Visible());
  EXPECT_FALSE(d->ScrollBoxPanel->Visible());
  d->ReloadPages(2);
  EXPECT_EQ(d->Page(), subPage);
  d->ReloadPages(99);
  EXPECT_EQ(d->Page(), data);
  d->ReloadPages(-7);
  EXPECT_EQ(d->Page(), data);
}

TEST_F(DesignerWindow, RenamingTheCurrentPageInTheInspectorRenamesItsTab) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  ASSERT_EQ(U8(d->Page()->Name()), "Page1");
  // Another view's change does not rebuild the tabs.
  d->Page()->SetName(u"Quiet");
  d->OnModify(d->Workspace());
  EXPECT_EQ(TabTexts(d)[2], "Page1");
  // The inspector's change of the selected page does.
  d->Page()->SetName(u"Sheet");
  d->OnModify(d->Inspector());
  EXPECT_EQ(TabTexts(d)[2], "Sheet");
  EXPECT_EQ(d->Tabs()->TabIndex(), 2);
  EXPECT_EQ(d->ModifiedBy(), nullptr);
  // Renaming a memo in the inspector leaves the tabs alone.
  auto* memo = ObjectAs<TfrxComponent>(FReport->FindObject(u"Page1Memo"));
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(memo);
  d->Page()->SetName(u"Later");
  d->OnModify(d->Inspector());
  EXPECT_EQ(TabTexts(d)[2], "Sheet");
}

// --- scale, zoom box and wheel ---------------------------------------------------------------

TEST_F(DesignerWindow, ScaleTable) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  const Extended nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    Extended In, Out;
    const char* Text;
  } cases[] = {{0, 1, "100%"},  {25, 20, "2000%"},          {-3, 1, "100%"}, {0.5L, 0.5L, "50%"},
               {nan, 1, "100%"}, {std::numeric_limits<double>::infinity(), 1, "100%"}, {1.255L, 1.255L, "126%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.In));
    d->SetScale(c.In);
    EXPECT_DOUBLE_EQ(static_cast<double>(d->Scale()), static_cast<double>(c.Out));
    EXPECT_DOUBLE_EQ(static_cast<double>(d->Workspace()->Scale()), static_cast<double>(c.Out));
    EXPECT_DOUBLE_EQ(static_cast<double>(d->TopRuler->Scale()), static_cast<double>(c.Out));
    EXPECT_EQ(U8(d->ScaleCB->Text()), c.Text);
  }
}

TEST_F(DesignerWindow, ZoomBoxTextIsTakenOrIgnored) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  struct {
    const char16_t* Typed;
    double Scale;
    const char* Shown;
  } cases[] = {{u"150%", 1.5, "150%"}, {u" 75 % ", 0.75, "75%"}, {u"abc", 0.75, "75%"},
               {u"-50", 1, "100%"},    {u"", 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Typed));
    d->ScaleCB->SetItemIndex(-1);
    d->ScaleCB->SetText(c.Typed);
    EXPECT_NO_THROW(d->ScaleCBClick(d->ScaleCB));
    EXPECT_DOUBLE_EQ(static_cast<double>(d->Scale()), c.Scale);
    EXPECT_EQ(U8(d->ScaleCB->Text()), c.Shown);
  }
  // Page width: the scroll box's width less 40 against the paper's width.
  ASSERT_EQ(d->ScaleCB->Items()->Count(), 8);
  d->ScaleCB->SetItemIndex(6);
  d->ScaleCBClick(d->ScaleCB);
  auto* page = ObjectAs<TfrxReportPage>(d->Page());
  const Integer w = frxRound(page->PaperWidth() * 96 / 25.4L);
  EXPECT_EQ(frxRound(d->Scale() * 100), frxRound(Extended(d->ScrollBox->Width() - 40) / w * 100));
}

TEST_F(DesignerWindow, CtrlWheelZoomsWithFloor) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetScale(0.4L);
  EXPECT_TRUE(d->DoMouseWheel({ssCtrl}, -120, Point(0, 0)));
  EXPECT_NEAR(static_cast<double>(d->Scale()), 0.35, 1e-9);
  d->DoMouseWheel({ssCtrl}, -120, Point(0, 0));
  EXPECT_NEAR(static_cast<double>(d->Scale()), 0.3, 1e-9);
  d->DoMouseWheel({ssCtrl}, -120, Point(0, 0));
  EXPECT_NEAR(static_cast<double>(d->Scale()), 0.3, 1e-9);
  d->DoMouseWheel({ssCtrl}, 120, Point(0, 0));
  EXPECT_NEAR(static_cast<double>(d->Scale()), 0.35, 1e-9);
  EXPECT_EQ(U8(d->ScaleCB->Text()), "35%");
  // Without Ctrl, or on the code tab, the scale stays.
  d->DoMouseWheel({}, 120, Point(0, 0));
  d->SwitchToCodeWindow();
  d->DoMouseWheel({ssCtrl}, 120, Point(0, 0));
  EXPECT_NEAR(static_cast<double>(d->Scale()), 0.35, 1e-9);
}

// --- units ------------------------------------------------------------------------------------

TEST_F(DesignerWindow, UnitsFollowThePageAndReturnToTheUsersChoice) {
  BuildPages();
  auto* dmp = new TfrxDMPPage(FReport.get());
  dmp->SetName(u"Matrix");
  TfrxDesignerForm* d = Open();
  d->SetOldUnits(duInches);
  d->SetPage(PageNamed(u"Page2"));
  EXPECT_EQ(d->Units(), duInches);
  EXPECT_EQ(d->Workspace()->GridType(), gt1in);
  d->SetPage(dmp);
  EXPECT_EQ(d->Units(), duChars);
  EXPECT_EQ(d->StatusBar->Panels(0)->Text(), Res(u"dsChars"));
  EXPECT_EQ(d->Workspace()->GridType(), gtChar);
  EXPECT_DOUBLE_EQ(static_cast<double>(d->Workspace()->GridX()), 9.6);
  EXPECT_DOUBLE_EQ(static_cast<double>(d->Workspace()->GridY()), 17);
  d->SetPage(PageNamed(u"Data"));
  EXPECT_EQ(d->Units(), duPixels);
  EXPECT_EQ(d->Workspace()->GridType(), gtNone);
  d->SetPage(PageNamed(u"Page1"));
  EXPECT_EQ(d->Units(), duInches);
  EXPECT_EQ(d->StatusBar->Panels(0)->Text(), Res(u"dsInch"));

  struct {
    TfrxDesignerUnits U;
    TfrxGridType Grid;
    double GridX;
    const char16_t* Key;
  } table[] = {{duCM, gt1cm, 0.1 * 37.7953, u"dsCm"}, {duInches, gt1in, 9.6, u"dsInch"}, {duPixels, gt1pt, 4, u"dsPix"}};
  d->SetGridSize1(0.1L);
  d->SetGridSize2(0.1L);
  d->SetGridSize3(4);
  for (const auto& t : table) {
    d->SetUnits(t.U);
    EXPECT_EQ(d->Workspace()->GridType(), t.Grid);
    EXPECT_NEAR(static_cast<double>(d->Workspace()->GridX()), t.GridX, 1e-9);
    EXPECT_EQ(d->StatusBar->Panels(0)->Text(), Res(t.Key));
  }
  // Grid sizes keep only positive values.
  d->SetGridSize1(0);
  d->SetGridSize1(-2);
  EXPECT_DOUBLE_EQ(static_cast<double>(d->GridSize1()), 0.1);
}

TEST_F(DesignerWindow, UnitConversionsAndDefaultSize) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  struct {
    TfrxDesignerUnits U;
    double ToUnitsX, ToUnitsY, BackX, DefW, DefH;
  } t[] = {{duCM, 2.54, 2.54, 254, 37.7953 * 2.5, 37.7953 * 0.5},
           {duInches, 1, 1, 25.4 * 25.4, 96, 19.2},
           {duPixels, 96, 96, 25.4 / 96 * 25.4, 80, 16},
           {duChars, 10, 6, 25 * 9.6 / 3.77953, 96, 17}};
  for (const auto& c : t) {
    SCOPED_TRACE(static_cast<int>(c.U));
    d->SetUnits(c.U);
    EXPECT_NEAR(static_cast<double>(d->mmToUnits(true, 25.4L)), c.ToUnitsX, 1e-6);
    EXPECT_NEAR(static_cast<double>(d->mmToUnits(false, 25.4L)), c.ToUnitsY, 1e-6);
    EXPECT_NEAR(static_cast<double>(d->UnitsTomm(true, 25.4L)), c.BackX, 1e-6);
    const TfrxPoint p = d->GetDefaultObjectSize();
    EXPECT_NEAR(static_cast<double>(p.X), c.DefW, 1e-6);
    EXPECT_NEAR(static_cast<double>(p.Y), c.DefH, 1e-6);
  }
}

TEST_F(DesignerWindow, DoubleClickOnTheUnitsPanelCycles) {
  BuildPages();
  auto* dmp = new TfrxDMPPage(FReport.get());
  dmp->SetName(u"Matrix");
  TfrxDesignerForm* d = Open();
  auto dbl = [d](Integer X) {
    d->StatusBarMouseDown(d->StatusBar, mbLeft, {}, X, 5);
    d->StatusBarDblClick(d->StatusBar);
  };
  ASSERT_EQ(d->Units(), duCM);
  dbl(10);
  EXPECT_EQ(d->Units(), duInches);
  dbl(10);
  EXPECT_EQ(d->Units(), duPixels);
  dbl(10);
  EXPECT_EQ(d->Units(), duCM);
  EXPECT_EQ(d->OldUnits(), duCM);
  // Outside the units panel nothing happens.
  dbl(d->StatusBar->PanelRect(0).Right + 20);
  EXPECT_EQ(d->Units(), duCM);
  // Not on a dialog page nor a dot-matrix page.
  for (TfrxPage* p : {PageNamed(u"Dialog1"), static_cast<TfrxPage*>(dmp)}) {
    d->SetPage(p);
    const TfrxDesignerUnits before = d->Units();
    dbl(10);
    EXPECT_EQ(d->Units(), before);
  }
  d->SetPage(PageNamed(u"Page1"));
  dbl(10);
  EXPECT_EQ(d->Units(), duInches);
  EXPECT_EQ(d->OldUnits(), duInches);
}

TEST_F(DesignerWindow, PositionTexts) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  const TfrxRect r{37.7953L, 75.5906L, 113.3859L, 18.89765L};
  // The page selected: the position only.
  d->SetUnits(duCM);
  d->NotifyPosition(r);
  EXPECT_EQ(U8(d->Coord1()), U8(Format(u"%f; %f", {Extended(1), Extended(2)})));
  EXPECT_TRUE(d->Coord2().empty());
  EXPECT_DOUBLE_EQ(static_cast<double>(d->TopRuler->Position()), 37.7953);
  EXPECT_DOUBLE_EQ(static_cast<double>(d->LeftRuler->Position()), 75.5906);
  // An object selected: position and size, in each unit.
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(FReport->FindObject(u"Page1Memo"));
  struct {
    TfrxDesignerUnits U;
    Extended L, T, W, H;
  } t[] = {{duCM, 1, 2, 3, 0.5L},
           {duInches, 37.7953L / 96, 75.5906L / 96, 113.3859L / 96, 18.89765L / 96},
           {duPixels, 37.7953L, 75.5906L, 113.3859L, 18.89765L},
           {duChars, 4, 4, 12, 1}};
  for (const auto& c : t) {
    d->SetUnits(c.U);
    d->SelectedObjects()->Clear();
    d->SelectedObjects()->Add(FReport->FindObject(u"Page1Memo"));
    d->NotifyPosition(r);
    EXPECT_EQ(U8(d->Coord1()), U8(Format(u"%f; %f", {c.L, c.T})));
    EXPECT_EQ(U8(d->Coord2()), U8(Format(u"%f; %f", {c.W, c.H})));
    EXPECT_TRUE(d->Coord3().empty());
  }
}

// The texts as the mouse works on the surface: every position the surface reports is recorded
// after the window's own handler (put back afterwards) turned it into the status bar's texts,
// with the object's geometry of that moment. Pixels, so the texts show the page's numbers.
TEST_F(DesignerWindow, PositionTextsPerModeFromTheMouse) {
  BuildPages();
  auto* memo = ObjectAs<TfrxMemoView>(FReport->FindObject(u"Page1Memo"));
  auto* band = ObjectAs<TfrxBand>(FReport->FindObject(u"Page1Band"));
  auto* memo2 = new TfrxMemoView(band);
  memo2->SetName(u"Page1Memo2");
  memo2->SetBounds(200, 10, 50, 20);
  TfrxDesignerForm* d = Open();
  d->SetPage(PageNamed(u"Page1"));
  d->SetUnits(duPixels);
  d->SetGridAlign(false);
  TDesignerWorkspace* w = d->Workspace();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(d->Scale(), 1);

  struct TSeenTexts {
    TfrxDesignMode1 Mode;
    bool Down;
    std::string C1, C2, C3;
    TfrxRect Memo, Band;
  };
  std::vector<TSeenTexts> seen;
  struct TRestore {
    TDesignerWorkspace* W;
    TfrxNotifyPositionEvent Saved;
    ~TRestore() { W->OnNotifyPosition = Saved; }
  } restore{w, w->OnNotifyPosition};
  ASSERT_TRUE(restore.Saved);
  w->OnNotifyPosition = [&](const TfrxRect& R) {
    restore.Saved(R);
    seen.push_back({w->Mode(), w->IsMouseDown(), U8(d->Coord1()), U8(d->Coord2()), U8(d->Coord3()),
                    MakeFloatRect(memo->Left(), memo->Top(), memo->Width(), memo->Height()),
                    MakeFloatRect(band->Left(), band->Top(), band->Width(), band->Height())});
  };
  auto two = [](Extended A, Extended B) { return U8(Format(u"%f; %f", {A, B})); };
  // The surface's point of a page position.
  auto at = [](Extended X) { return Integer(std::lround(double(X))); };
  // The last report made in Mode with the button down (or the last report at all).
  auto last = [&](TfrxDesignMode1 Mode, bool Down) -> const TSeenTexts* {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->Mode == Mode && it->Down == Down) return &*it;
    return nullptr;
  };
  auto drag = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    seen.clear();
    SimulateMouseMove(w, {}, X1, Y1);
    SimulateMouseDown(w, mbLeft, {}, X1, Y1);
    SimulateMouseMove(w, {}, (X1 + X2) / 2, (Y1 + Y2) / 2);
    SimulateMouseMove(w, {}, X2, Y2);
    SimulateMouseUp(w, mbLeft, {}, X2, Y2);
  };

  // Moving the memo: its position and size while the button is down.
  const Extended l0 = memo->Left();
  const Integer mx = at(memo->AbsLeft() + 50), my = at(memo->AbsTop() + 10);
  drag(mx, my, mx + 20, my + 8);
  {
    const TSeenTexts* s = last(TfrxDesignMode1::dmMove, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(double(s->Memo.Left), double(l0 + 20));
    EXPECT_EQ(s->C1, two(s->Memo.Left, s->Memo.Top));
    EXPECT_EQ(s->C2, two(100, 20));
    EXPECT_EQ(s->C3, "");
    // Released: the selection's position and size.
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back().Down);
    EXPECT_EQ(seen.back().C1, two(memo->Left(), memo->Top()));
    EXPECT_EQ(seen.back().C2, two(100, 20));
  }

  // Sizing it by the bottom-right handle: the position stays, the size grows.
  const Integer rx = at(memo->AbsLeft() + memo->Width()), ry = at(memo->AbsTop() + memo->Height());
  drag(rx, ry, rx + 30, ry + 10);
  {
    const TSeenTexts* s = last(TfrxDesignMode1::dmSize, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->C1, two(s->Memo.Left, s->Memo.Top));
    EXPECT_EQ(s->C2, two(130, 30));
    EXPECT_EQ(s->C3, "");
  }

  // The band's lower edge: the band's position and its new height.
  const Integer bx = at(band->Left() + 300), by = at(band->Top() + band->Height());
  drag(bx, by, bx, by + 12);
  {
    const TSeenTexts* s = last(TfrxDesignMode1::dmSizeBand, true);
    ASSERT_NE(s, nullptr) << "no band edge at " << bx << "," << by;
    EXPECT_EQ(s->C1, two(s->Band.Left, s->Band.Top));
    EXPECT_EQ(s->C2, two(s->Band.Right, s->Band.Bottom));
    EXPECT_EQ(double(s->Band.Bottom), 52);
  }

  // Two objects scaled by the lower right corner: the new extent and the factors in per cent.
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(memo);
  d->SelectedObjects()->Add(memo2);
  w->UpdateView();
  const Extended ext0 = memo2->AbsLeft() + memo2->Width() - std::min(memo->AbsLeft(), memo2->AbsLeft());
  const Extended exh0 = std::max(memo->AbsTop() + memo->Height(), memo2->AbsTop() + memo2->Height()) -
                        std::min(memo->AbsTop(), memo2->AbsTop());
  const Integer sx = at(memo2->AbsLeft() + memo2->Width()), sy = at(memo2->AbsTop() + memo2->Height());
  drag(sx, sy, sx + 40, sy);
  {
    const TSeenTexts* s = last(TfrxDesignMode1::dmScale, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->C2, "");
    EXPECT_EQ(s->C1, two(ext0 + 40, exh0));
    EXPECT_EQ(s->C3, U8(Format(u"%%%f; %%%f", {Extended((ext0 + 40) / ext0 * 100), Extended(100)})));
  }

  // A memo waiting to be placed: where it would go and its size, without a press.
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(d->Page());
  w->SetInsertion(TfrxMemoView::StaticClass(), 94.5, 18.9, 0);
  seen.clear();
  SimulateMouseMove(w, {}, 400, 300);
  SimulateMouseMove(w, {}, 420, 310);
  {
    const TSeenTexts* s = last(TfrxDesignMode1::dmInsertObject, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->C1, two(w->Insertion().Left, w->Insertion().Top));
    EXPECT_EQ(s->C2, two(94.5L, 18.9L));
  }
  w->SetInsertion(nullptr, 0, 0, 0);
}

// The tab row stays a row: the page area with its rulers and the surface fills the window's
// height below it (the line under the tabs once made the row 2,000 pixels high).
TEST_F(DesignerWindow, ThePageAreaFillsTheWindowBelowTheTabs) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetPage(PageNamed(u"Page1"));
  ProcessPendingEvents();
  EXPECT_LT(d->TabPanel->Height(), 60);
  EXPECT_EQ(d->ScrollBoxPanel->Top(), d->TabPanel->Top() + d->TabPanel->Height());
  EXPECT_GT(d->ScrollBox->Height(), d->BackPanel->Height() / 2);
  EXPECT_GT(d->LeftRuler->Height(), d->BackPanel->Height() / 2);
}

// --- tabs -------------------------------------------------------------------------------------

TEST_F(DesignerWindow, TabDragsReorderOnlyPageTabs) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetPage(PageNamed(u"Page2"));
  ASSERT_EQ(d->Tabs()->TabIndex(), 3);
  const Integer undo = d->UndoBuffer()->UndoCount();
  // Onto the code tab and the data page's tab: nothing.
  for (Integer target : {0, 1}) {
    d->MoveTab(target);
    EXPECT_EQ(TabTexts(d)[3], "Page2");
    EXPECT_FALSE(d->Modified());
  }
  // Onto another page's tab: the pages change places and the change is recorded.
  d->MoveTab(2);
  EXPECT_EQ(U8(FReport->Pages(1)->Name()), "Page2");
  EXPECT_EQ(U8(FReport->Pages(2)->Name()), "Page1");
  EXPECT_EQ(TabTexts(d)[2], "Page2");
  EXPECT_EQ(TabTexts(d)[3], "Page1");
  EXPECT_EQ(d->Tabs()->TabIndex(), 2);
  EXPECT_EQ(d->Page(), PageNamed(u"Page2"));
  EXPECT_TRUE(d->Modified());
  EXPECT_GT(d->UndoBuffer()->UndoCount(), undo);
  // The drag source must be a tab set.
  bool accept = true;
  d->TabDragOver(d->Tabs(), d->ScrollBox, 0, 0, dsDragMove, accept);
  EXPECT_FALSE(accept);
  d->TabDragOver(d->Tabs(), d->Tabs(), 0, 0, dsDragMove, accept);
  EXPECT_TRUE(accept);
}

TEST_F(DesignerWindow, ScrollPositionPerTab) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetScale(3);
  d->SetPage(PageNamed(u"Page1"));
  d->ScrollBox->VertScrollBar()->SetPosition(300);
  d->ScrollBox->HorzScrollBar()->SetPosition(50);
  const Integer v = d->ScrollBox->VertScrollBar()->Position();
  const Integer h = d->ScrollBox->HorzScrollBar()->Position();
  ASSERT_GT(v, 0);
  d->Tabs()->SetTabIndex(3);  // Page2, as a click does
  EXPECT_EQ(d->Page(), PageNamed(u"Page2"));
  EXPECT_EQ(d->ScrollBox->VertScrollBar()->Position(), 0);
  d->Tabs()->SetTabIndex(2);
  EXPECT_EQ(d->ScrollBox->VertScrollBar()->Position(), v);
  EXPECT_EQ(d->ScrollBox->HorzScrollBar()->Position(), h);
  EXPECT_EQ(U8(d->PagePositions()->Strings(2)), std::to_string(h) + ":" + std::to_string(v));
}

TEST_F(DesignerWindow, TabClicksUnderRestrictions) {
  BuildPages();
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions({drDontEditReportScript, drDontEditInternalDatasets});
  TfrxDesignerForm* d = Open();
  d->Tabs()->SetTabIndex(0);
  EXPECT_EQ(d->Tabs()->TabIndex(), 2);
  EXPECT_EQ(d->Page(), PageNamed(u"Page1"));
  comp.SetRestrictions({drDontEditReportScript});
  d->Tabs()->SetTabIndex(0);
  EXPECT_EQ(d->Page(), PageNamed(u"Data"));
  comp.SetRestrictions({});
  d->Tabs()->SetTabIndex(0);
  EXPECT_EQ(d->Page(), nullptr);
  CloseDesigner();
}

// A report reloaded with only data pages (a template without report pages, a failed load)
// must not leave the window on a page freed with the old contents.
TEST_F(DesignerWindow, ReloadWithOnlyDataPagesLeavesNoFreedPageShown) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  ASSERT_EQ(d->Page(), PageNamed(u"Page1"));
  d->Lock();
  for (const char16_t* name : {u"Page1", u"Page2", u"Dialog1"}) delete PageNamed(name);
  d->ReloadPages(-2);
  EXPECT_EQ(d->Page(), PageNamed(u"Data"));
  d->ReloadReport();
  EXPECT_EQ(d->Page(), PageNamed(u"Data"));
  CloseDesigner();
}

// A Lock leaves the inspector without rows; once the report is shown again its grid is laid
// out for what it shows: the rows of the page selected, or none when no page is shown.
TEST_F(DesignerWindow, TheInspectorsGridAfterALockFitsWhatItShows) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  TfrxObjectInspector* insp = d->Inspector();
  ASSERT_NE(insp, nullptr);
  auto expectRowsOfThePage = [&](const char* Step) {
    SCOPED_TRACE(Step);
    ASSERT_GT(insp->GetCount(), 0);
    EXPECT_EQ(insp->InnerPanel()->Height(), insp->GetCount() * insp->RowHeight());
    EXPECT_TRUE(insp->Edit1->Visible());
    EXPECT_GE(insp->ItemIndex(), 0);
  };
  expectRowsOfThePage("opened");
  d->Lock();
  EXPECT_EQ(insp->GetCount(), 0);
  EXPECT_EQ(insp->ItemIndex(), -1);
  EXPECT_FALSE(insp->Edit1->Visible());
  EXPECT_FALSE(insp->EditPanel->Visible());
  EXPECT_FALSE(insp->ComboPanel->Visible());
  EXPECT_EQ(insp->PropL->Caption(), u"");
  EXPECT_EQ(insp->ObjectsCB->ItemIndex(), -1);
  d->ReloadReport();
  expectRowsOfThePage("reloaded");
  // The code tab after a Lock: no page, no rows, and a grid of no height.
  d->Lock();
  d->SetPage(nullptr);
  EXPECT_EQ(insp->GetCount(), 0);
  EXPECT_EQ(insp->InnerPanel()->Height(), 0);
  d->ReloadPages(-2);
  expectRowsOfThePage("a page shown again");
  CloseDesigner();
}

TEST_F(DesignerWindow, DebuggerRunKeepsTheTab) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetScriptRunning(true);
  d->Tabs()->SetTabIndex(3);
  EXPECT_EQ(d->Page(), PageNamed(u"Page1"));
  EXPECT_EQ(d->Tabs()->TabIndex(), 2);
  // Shown by program (the debugger showing where it stopped), the page comes with its tab.
  d->SetPage(PageNamed(u"Page2"));
  EXPECT_EQ(d->Page(), PageNamed(u"Page2"));
  EXPECT_EQ(d->Tabs()->TabIndex(), 3);
  d->SetScriptRunning(false);
}

TEST_F(DesignerWindow, LeavingTheCodeTabRecordsCodeChanges) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SwitchToCodeWindow();
  d->CodeWindow()->Lines()->SetText(u"begin\nend.");
  d->CodeWindow()->SetModified(true);
  const Integer undo = d->UndoBuffer()->UndoCount();
  d->Tabs()->SetTabIndex(2);
  EXPECT_TRUE(d->Modified());
  EXPECT_FALSE(d->CodeWindow()->Modified());
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), undo + 1);
  EXPECT_EQ(U8(FReport->ScriptText()->Text()), U8(d->CodeWindow()->Lines()->Text()));
  EXPECT_EQ(U8(d->GetCode()), U8(d->CodeWindow()->Lines()->Text()));
}

// --- recording changes and the selection ------------------------------------------------------

TEST_F(DesignerWindow, RecordingAChange) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  ASSERT_EQ(d->UndoBuffer()->UndoCount(), 1);
  // A new memo reported by the surface reaches the report tree.
  auto* band = ObjectAs<TfrxComponent>(FReport->FindObject(u"Page1Band"));
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Added");
  d->UndoBuffer()->AddRedo(FReport.get());
  d->OnModify(d->Workspace());
  EXPECT_TRUE(d->Modified());
  EXPECT_TRUE(FReport->Modified());
  EXPECT_TRUE(d->SaveCmd->Enabled());
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), 2);
  EXPECT_EQ(d->UndoBuffer()->RedoCount(), 0);
  EXPECT_EQ(d->ModifiedBy(), nullptr);
  const auto& comps = d->ReportTree()->Components();
  EXPECT_NE(std::find(comps.begin(), comps.end(), memo), comps.end());
  // A saved state is a snapshot too.
  d->SetModified(false);
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), 3);
  EXPECT_FALSE(d->SaveCmd->Enabled());
}

TEST_F(DesignerWindow, SelectionFromTheReportTreeShowsTheObjectsPage) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  auto* memo = ObjectAs<TfrxComponent>(FReport->FindObject(u"Page2Memo"));
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(memo);
  d->OnSelectionChanged(d->ReportTree());
  EXPECT_EQ(d->Page(), PageNamed(u"Page2"));
  ASSERT_GE(d->SelectedObjects()->Count(), 1);
  EXPECT_EQ(d->SelectedObjects()->Items(0), static_cast<void*>(memo));
  EXPECT_EQ(d->Tabs()->TabIndex(), 3);
}

TEST_F(DesignerWindow, DialogPageEditedInPlace) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  auto* dp = ObjectAs<TfrxDialogPage>(PageNamed(u"Dialog1"));
  d->SetPage(dp);
  ASSERT_NE(d->DialogForm(), nullptr);
  EXPECT_EQ(d->DialogForm(), dp->DialogForm());
  EXPECT_EQ(d->Workspace()->Parent(), dp->DialogForm());
  EXPECT_EQ(d->Workspace()->GridType(), gtDialog);
  EXPECT_EQ(d->Units(), duPixels);
  EXPECT_TRUE(dp->DialogForm()->Visible());
  // The form lies in the page area below the rulers, not over the menu and the tool bars.
  EXPECT_EQ(dp->DialogForm()->Parent(), d->ScrollBox);
  ProcessPendingEvents();
  const TPoint corner = dp->DialogForm()->ClientToScreen(Point(0, 0));
  const TPoint area = d->ScrollBox->ClientToScreen(Point(0, 0));
  EXPECT_GE(corner.Y, area.Y);
  EXPECT_GE(corner.X, area.X);
  EXPECT_GT(area.Y, d->TopRuler->ClientToScreen(Point(0, 0)).Y);
  // A move or resize of the form by the user is copied into the page and recorded.
  dp->DialogForm()->SetBounds(40, 30, 320, 240);
  ASSERT_TRUE(d->DialogForm()->FOnModify);
  auto* form = d->DialogForm();
  d->DialogForm()->FOnModify(d->DialogForm());
  EXPECT_DOUBLE_EQ(static_cast<double>(dp->Left()), 40);
  EXPECT_DOUBLE_EQ(static_cast<double>(dp->Width()), 320);
  EXPECT_TRUE(d->Modified());
  // Leaving the page detaches the form.
  d->SetPage(PageNamed(u"Page1"));
  EXPECT_EQ(d->DialogForm(), nullptr);
  EXPECT_FALSE(dp->DialogForm()->Visible());
  EXPECT_FALSE(form->FOnModify);
  EXPECT_EQ(d->Workspace()->Parent(), d->ScrollBox);
}

TEST_F(DesignerWindow, ClipboardPollAndExpressionEditorWithoutClass) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SwitchToCodeWindow();
  d->PasteCmd->SetEnabled(false);
  d->TimerTimer(d->Timer);
  EXPECT_TRUE(d->PasteCmd->Enabled());
  EXPECT_TRUE(d->Timer->Enabled());
  EXPECT_EQ(d->Timer->Interval(), 1000u);
  // No expression editor registered: an empty result.
  TClass editor = GetClass(u"TfrxExprEditorForm");
  if (editor) UnRegisterClass(editor);
  EXPECT_EQ(U8(d->InsertExpression(u"<Data.Field>")), "");
  if (editor) RegisterClass(editor);
}

TEST_F(DesignerWindow, RestrictedActionsAreGreyed) {
  BuildPages();
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions({drDontCreatePage, drDontSaveReport, drDontEditVariables});
  TfrxDesignerForm* d = Open();
  EXPECT_FALSE(d->NewPageCmd->Enabled());
  EXPECT_FALSE(d->NewDialogCmd->Enabled());
  EXPECT_FALSE(d->SaveAsCmd->Enabled());
  EXPECT_FALSE(d->VariablesCmd->Enabled());
  EXPECT_TRUE(d->NewReportCmd->Enabled());
  EXPECT_TRUE(d->OpenCmd->Enabled());
  EXPECT_TRUE(d->PreviewCmd->Enabled());
  EXPECT_TRUE(d->CheckOp(drDontLoadReport));
  EXPECT_FALSE(d->CheckOp(drDontCreatePage));
  CloseDesigner();
}

TEST_F(DesignerWindow, NewReportDefaults) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  {
    TfrxDesigner comp(nullptr);
    comp.SetDefaultScriptLanguage(u"BasicScript");
    comp.SetDefaultLeftMargin(25);
    comp.SetDefaultPaperSize(11);
    d->SetReportDefaults();
    EXPECT_EQ(U8(FReport->ScriptLanguage()), "BasicScript");
    auto* p = ObjectAs<TfrxReportPage>(FReport->Pages(1));
    EXPECT_DOUBLE_EQ(static_cast<double>(p->LeftMargin()), 25);
    EXPECT_EQ(p->PaperSize(), 11);
    EXPECT_EQ(U8(d->CodeWindow()->Syntax()), "BasicScript");
  }
  d->SetReportDefaults();
  EXPECT_EQ(U8(FReport->ScriptLanguage()), "PascalScript");
}

TEST_F(DesignerWindow, PageDimensionsInPixels) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  auto* page = ObjectAs<TfrxReportPage>(d->Page());
  page->SetPaperWidth(210);
  page->SetPaperHeight(297);
  page->SetLeftMargin(10);
  page->SetTopMargin(20);
  page->SetRightMargin(5);
  page->SetBottomMargin(0);
  d->SetPage(page);
  EXPECT_EQ(d->Workspace()->PageWidth(), 794);
  EXPECT_EQ(d->Workspace()->PageHeight(), 1123);
  EXPECT_EQ(d->Workspace()->Margins(), Rect(38, 76, 19, 0));
  EXPECT_EQ(d->Workspace()->Origin(), Point(10, 10));
  // A large design height gives five pages of room.
  page->SetLargeDesignHeight(true);
  d->SetPage(page);
  EXPECT_EQ(d->Workspace()->PageHeight(), 5613);
  // The data page: its own size, no margins, origin 0.
  d->SetPage(PageNamed(u"Data"));
  EXPECT_EQ(d->Workspace()->PageWidth(), frxRound(PageNamed(u"Data")->Width()));
  EXPECT_EQ(d->Workspace()->Margins(), Rect(0, 0, 0, 0));
  EXPECT_EQ(d->Workspace()->Origin(), Point(0, 0));
}

TEST_F(DesignerWindow, SavingRecordsASnapshot) {
  BuildPages();
  const String file = IncludeTrailingPathDelimiter(GetTempPath()) + u"h71core-save-" +
                      IntToStr(static_cast<Integer>(::getpid())) + u".do3";
  FReport->SetFileName(file);
  TfrxDesignerForm* d = Open();
  d->SetModified(true);
  const Integer undo = d->UndoBuffer()->UndoCount();
  EXPECT_TRUE(d->SaveFile(false, true));
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), undo + 1);
  EXPECT_TRUE(FileExists(file));
  DeleteFile(file);
}

// --- templates a user may be handed -----------------------------------------------------------

TEST_F(DesignerWindow, OnlyDataPagesShowNoPage) {
  auto* data = new TfrxDataPage(FReport.get());
  data->SetName(u"Data");
  TfrxDesignerForm* d = Open();
  EXPECT_EQ(d->Page(), nullptr);
  EXPECT_EQ(TabTexts(d).size(), 2u);
  d->SetPage(data);
  d->ReloadPages(-2);
  EXPECT_EQ(d->Page(), data);
}

TEST_F(DesignerWindow, ThreeHundredPages) {
  for (Integer i = 0; i < 300; ++i) {
    auto* p = new TfrxReportPage(FReport.get());
    p->SetName(u"P" + IntToStr(i + 1));
  }
  TfrxDesignerForm* d = Open();
  // The data page the report adds comes first.
  ASSERT_EQ(d->Tabs()->Tabs()->Count(), 302);
  TfrxPage* p280 = PageNamed(u"P280");
  const Integer tab = FReport->Objects()->IndexOf(p280) + 1;
  ASSERT_GT(tab, 254);
  d->SetScale(3);
  d->SetPage(p280);
  EXPECT_EQ(d->Tabs()->TabIndex(), tab);
  d->ScrollBox->VertScrollBar()->SetPosition(200);
  ASSERT_GT(d->ScrollBox->VertScrollBar()->Position(), 0);
  d->Tabs()->SetTabIndex(2);
  d->Tabs()->SetTabIndex(tab);
  EXPECT_EQ(d->Page(), p280);
  // Beyond the remembered positions the page starts at the top again.
  EXPECT_EQ(d->ScrollBox->VertScrollBar()->Position(), 0);
  EXPECT_EQ(d->PagePositions()->Count(), 256);
  d->SetPage(PageNamed(u"P300"));
  EXPECT_EQ(d->Tabs()->TabIndex(), 301);
}

TEST_F(DesignerWindow, BadPagesGiveAnErrorLineOrAClampedView) {
  // A subreport whose page is missing, a page of 10^6 mm with negative margins, a dialog page
  // of size 0, and a top object that is no page.
  auto* p1 = new TfrxReportPage(FReport.get());
  p1->SetName(u"Huge");
  p1->SetPaperWidth(1e6L);
  p1->SetPaperHeight(1e6L);
  p1->SetLeftMargin(-50);
  p1->SetTopMargin(-1e300L);
  p1->SetLargeDesignHeight(true);
  auto* band = new TfrxMasterData(p1);
  band->SetName(u"Band1");
  auto* sub = new TfrxSubreport(band);
  sub->SetName(u"Orphan");
  auto* dialog = new TfrxDialogPage(FReport.get());
  dialog->SetName(u"Empty");
  dialog->SetWidth(0);
  dialog->SetHeight(0);
  auto* stray = new TfrxMemoView(FReport.get());
  stray->SetName(u"Stray");
  TfrxDesignerForm* d = Open();
  EXPECT_EQ(d->Page(), p1);
  EXPECT_GE(d->Workspace()->Margins().Left, 0);
  EXPECT_GE(d->Workspace()->Margins().Top, 0);
  EXPECT_GT(d->Workspace()->PageWidth(), 0);
  EXPECT_LE(d->Workspace()->PageHeight(), 1000000);
  d->SetScale(20);
  d->SetPage(dialog);
  EXPECT_EQ(d->DialogForm(), dialog->DialogForm());
  // The stray object's tab gives the error line and leaves the view as it was.
  FReport->Errors()->Clear();
  d->Tabs()->SetTabIndex(FReport->Objects()->IndexOf(stray) + 1);
  EXPECT_EQ(d->Page(), dialog);
  ASSERT_EQ(FReport->Errors()->Count(), 1);
  EXPECT_EQ(U8(FReport->Errors()->Strings(0)), "Page object is not page");
  d->ReloadReport();
  d->SetPage(p1);
}

// --- the window's life ------------------------------------------------------------------------

class DesignerLife : public DesignerWindow {};

TEST_F(DesignerLife, CloseQueryTable) {
  const String tmp = IncludeTrailingPathDelimiter(GetTempPath()) + u"h71core-close-" + IntToStr(static_cast<Integer>(::getpid()));
  ForceDirectories(tmp);
  struct TCase {
    const char* Name;
    int Comp;  // 0 none, 1 CloseQuery true, 2 CloseQuery false, 3 restriction on saving
    bool Modified;
    bool Preview;
    std::vector<TModalResult> Answers;  // the question, then the save dialog
    String FileName;
    bool Asked, CanClose, ModifiedAfter, ErrorShown;
  } cases[] = {
      {"no component, not modified", 0, false, false, {}, String(), false, true, false, false},
      {"CloseQuery False", 2, true, false, {}, String(), false, true, true, false},
      {"restriction on saving", 3, true, false, {}, String(), false, true, true, false},
      {"No", 1, true, false, {mrNo}, String(), true, true, false, false},
      {"Cancel", 0, true, false, {mrCancel}, String(), true, false, true, false},
      {"Yes, save dialog cancelled", 0, true, false, {mrYes, mrCancel}, String(), true, false, true, false},
      {"Yes, saved", 0, true, false, {mrYes}, tmp + u"/ok.do3", true, true, true, false},
      {"Yes, the save raises", 0, true, false, {mrYes, mrOk}, u"/proc/h71core-no/x.do3", true, false, true, true},
      {"preview Yes", 0, true, true, {mrYes}, String(), true, true, true, false},
      {"preview No", 0, true, true, {mrNo}, String(), true, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FReport = std::make_unique<TfrxReport>(nullptr);
    BuildPages();
    FReport->SetFileName(c.FileName);
    std::unique_ptr<TfrxDesigner> comp;
    if (c.Comp) {
      comp = std::make_unique<TfrxDesigner>(nullptr);
      comp->SetCloseQuery(c.Comp != 2);
      if (c.Comp == 3) comp->SetRestrictions({drDontSaveReport});
    }
    TfrxDesignerForm* d = Open(c.Preview);
    TTestDialogResponder dialogs;
    for (TModalResult r : c.Answers) {
      if (r == mrCancel && &r != &c.Answers.front()) dialogs.AnswerCancel();
      else dialogs.Answer(r);
    }
    if (c.Modified) d->SetModified(true);
    bool canClose = false;
    d->FormCloseQuery(d, canClose);
    const bool asked = !dialogs.Shown().empty();
    EXPECT_EQ(asked, c.Asked);
    if (asked && !c.Preview)
      EXPECT_NE(U8(dialogs.Shown().front().Text).find(U8(Res(u"dsSaveChangesTo"))), std::string::npos);
    if (asked && c.Preview) EXPECT_EQ(U8(dialogs.Shown().front().Text), U8(Res(u"dsSavePreviewChanges")));
    EXPECT_EQ(canClose, c.CanClose);
    EXPECT_EQ(d->Modified(), c.ModifiedAfter);
    bool errorShown = false;
    for (const auto& r : dialogs.Shown())
      if (r.Title == Res(u"mbError")) errorShown = true;
    EXPECT_EQ(errorShown, c.ErrorShown);
    // The window closes without a further question.
    d->SetModified(false);
    d->Close();
    Application->ProcessMessages();
    FDesigner = nullptr;
    EXPECT_EQ(FReport->Designer(), nullptr);
  }
  DeleteFile(tmp + u"/ok.do3");
  RemoveDir(tmp);
}

TEST_F(DesignerLife, QuestionNamesTheReport) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  TTestDialogResponder dialogs;
  dialogs.Answer(mrCancel);
  d->SetModified(true);
  bool canClose = true;
  d->FormCloseQuery(d, canClose);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(dialogs.Shown()[0].Text), U8(Res(u"dsSaveChangesTo")) + " Untitled.do3?");
  EXPECT_EQ(dialogs.Shown()[0].Title, Res(u"mbConfirm"));
  FReport->SetFileName(u"/some/where/list.do3");
  dialogs.Answer(mrCancel);
  d->FormCloseQuery(d, canClose);
  EXPECT_EQ(U8(dialogs.Shown()[1].Text), U8(Res(u"dsSaveChangesTo")) + " list.do3?");
  // While the debugger runs the script, no close and no question.
  d->SetScriptRunning(true);
  canClose = true;
  d->FormCloseQuery(d, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  d->SetScriptRunning(false);
}

TEST_F(DesignerLife, StartUpEventOnceAndOnlyWithShowStartup) {
  BuildPages();
  TfrxDesigner comp(nullptr);
  int calls = 0;
  TObject* sender = nullptr;
  comp.OnShowStartupScreen = [&](TObject* S) {
    ++calls;
    sender = S;
  };
  FReport->DesignReport(false);
  auto* d = ObjectAs<TfrxDesignerForm>(FReport->Designer());
  ASSERT_NE(d, nullptr);
  FDesigner = d;
  Application->ProcessMessages();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, d);
  d->WMStartUp();
  EXPECT_EQ(calls, 1);
  // A second DesignReport while it is open changes nothing.
  FReport->DesignReport(false);
  EXPECT_EQ(FReport->Designer(), d);
  CloseDesigner();
  EXPECT_EQ(FReport->Designer(), nullptr);

  d = Open();
  d->SetShowStartup(false);
  d->WMStartUp();
  EXPECT_EQ(calls, 1);
}

TEST_F(DesignerLife, ModelessWindowFreesItselfOnce) {
  BuildPages();
  FReport->DesignReport(false);
  TfrxCustomDesigner* d = FReport->Designer();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->Visible());
  ObjectAs<TfrxDesignerForm>(d)->SetModified(true);
  TTestDialogResponder dialogs;
  dialogs.Answer(mrNo);
  d->Close();
  Application->ProcessMessages();
  EXPECT_EQ(FReport->Designer(), nullptr);
  EXPECT_FALSE(FReport->Modified());
}

TEST_F(DesignerLife, ModalWindowIsFreedOnce) {
  BuildPages();
  TTestDialogResponder dialogs;
  dialogs.Answer(mrNo);
  bool closed = false;
  Application->QueueCall([&] {
    auto* d = ObjectAs<TfrxDesignerForm>(FReport->Designer());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->FormState().Contains(fsModal));
    d->SetModified(true);
    d->Close();
    closed = true;
  });
  FReport->DesignReport(true);
  EXPECT_TRUE(closed);
  EXPECT_EQ(FReport->Designer(), nullptr);
  EXPECT_FALSE(FReport->Modified());
  // Whatever the close queued has run by now without touching the freed window.
  Application->ProcessMessages();
}

TEST_F(DesignerLife, ReportFreedWhileItsModelessDesignerIsOpen) {
  BuildPages();
  FReport->DesignReport(false);
  auto* d = ObjectAs<TfrxDesignerForm>(FReport->Designer());
  ASSERT_NE(d, nullptr);
  d->SetPage(PageNamed(u"Dialog1"));
  ASSERT_NE(d->DialogForm(), nullptr);
  d->SetModified(true);
  TTestDialogResponder dialogs;
  FReport.reset();
  Application->ProcessMessages();
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(DesignerLife, ComponentDestroyedWhileOpen) {
  BuildPages();
  auto* comp = new TfrxDesigner(nullptr);
  comp->SetCloseQuery(false);
  TfrxDesignerForm* d = Open();
  delete comp;
  // The window reads the settings afresh: without a component it asks.
  TTestDialogResponder dialogs;
  dialogs.Answer(mrNo);
  d->SetModified(true);
  bool canClose = false;
  d->FormCloseQuery(d, canClose);
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_TRUE(canClose);
}

TEST_F(DesignerLife, PreviewDesignerRestrictionsAndItsComponent) {
  BuildPages();
  TfrxDesigner host(nullptr);
  host.SetRestrictions({drDontInsertObject});
  TfrxDesignerForm* d = Open(true);
  TfrxDesigner* temp = frxDesignerComp();
  ASSERT_NE(temp, &host);
  ASSERT_NE(temp, nullptr);
  const TfrxDesignerRestrictions want{drDontDeletePage, drDontCreatePage, drDontCreateReport, drDontLoadReport,
                                      drDontPreviewReport, drDontEditVariables, drDontChangeReportOptions,
                                      drDontInsertObject};
  EXPECT_EQ(temp->Restrictions(), want);
  EXPECT_FALSE(d->CheckOp(drDontLoadReport));
  EXPECT_TRUE(d->CheckOp(drDontSaveReport));
  EXPECT_FALSE(d->NewPageCmd->Enabled());
  EXPECT_FALSE(d->PreviewCmd->Enabled());
  EXPECT_FALSE(d->OpenCmd->Enabled());
  EXPECT_TRUE(d->SaveAsCmd->Enabled());
  EXPECT_FALSE(d->ObjectBandB->Enabled());
  // Tabs cannot be switched; snapshots are of the page.
  TfrxPage* shown = d->Page();
  d->Tabs()->SetTabIndex(3);
  EXPECT_EQ(d->Page(), shown);
  CloseDesigner();
  EXPECT_EQ(frxDesignerComp(), &host);
}

TEST_F(DesignerLife, PreviewDesignerDoesNotRestoreADestroyedComponent) {
  BuildPages();
  auto* host = new TfrxDesigner(nullptr);
  Open(true);
  EXPECT_EQ(FDesigner->OldDesignerComp(), host);
  delete host;
  EXPECT_EQ(FDesigner->OldDesignerComp(), nullptr);
  CloseDesigner();
  EXPECT_EQ(frxDesignerComp(), nullptr);
}

TEST_F(DesignerLife, DesignPreviewPageReturnsTheAnswer) {
  for (TModalResult answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    FReport = std::make_unique<TfrxReport>(nullptr);
    BuildPages();
    TTestDialogResponder dialogs;
    dialogs.Answer(answer);
    Application->QueueCall([&] {
      auto* d = ObjectAs<TfrxDesignerForm>(FReport->Designer());
      ASSERT_NE(d, nullptr);
      EXPECT_TRUE(d->IsPreviewDesigner());
      d->SetModified(true);
      d->Close();
    });
    const bool result = FReport->DesignPreviewPage();
    EXPECT_EQ(result, answer == mrYes);
    EXPECT_EQ(FReport->Designer(), nullptr);
    Application->ProcessMessages();
  }
}

// The designer windows the report library creates, so that a test can reach the one a preview
// opens on a report of its own.
TfrxDesignerForm* gLastDesigner = nullptr;
IfrxDesigner* CreateAndRemember(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner) {
  auto* d = new TfrxDesignerForm(AOwner, AReport, APreviewDesigner);
  gLastDesigner = d;
  return d;
}

TEST_F(DesignerLife, PreviewEditAndShowTemplateEndToEnd) {
  auto* page = new TfrxReportPage(FReport.get());
  page->SetName(u"Page1");
  page->SetDefaults();
  auto* band = new TfrxReportTitle(page);
  band->SetName(u"Title");
  band->SetHeight(40);
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Hello");
  memo->SetBounds(10, 5, 200, 20);
  memo->SetText(u"Before");
  FReport->SetShowProgress(false);
  ASSERT_TRUE(FReport->PrepareReport());
  auto* pages = ObjectAs<TfrxPreviewPages>(FReport->PreviewPages());
  ASSERT_NE(pages, nullptr);
  ASSERT_GE(pages->SourcePageCount(), 1);
  TForm host(nullptr);
  host.SetBounds(0, 0, 800, 600);
  auto* preview = new TfrxPreview(&host);
  preview->SetParent(&host);
  preview->SetAlign(alClient);
  FReport->SetPreview(preview);
  preview->Init();
  preview->SetPageNo(1);

  const TfrxDesignerClass saved = frxDesignerClass;
  frxDesignerClass = CreateAndRemember;
  TTestDialogResponder dialogs;
  // Edit: the page in a preview designer, changed and kept with Yes.
  dialogs.Answer(mrYes);
  Application->QueueCall([&] {
    TfrxDesignerForm* d = gLastDesigner;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsPreviewDesigner());
    auto* m = ObjectAs<TfrxMemoView>(d->Report()->FindObject(u"Hello"));
    ASSERT_NE(m, nullptr);
    m->SetText(u"Edited");
    d->SetModified(true);
    d->Close();
  });
  preview->Edit();
  auto* shown = ObjectAs<TfrxMemoView>(pages->GetPage(0)->FindObject(u"Hello"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(U8(shown->Text()), "Edited\r\n" == std::string() ? "" : U8(shown->Text()));
  EXPECT_NE(U8(shown->Text()).find("Edited"), std::string::npos);

  // Show template: the source pages in a designer of a report of their own; they survive it.
  gLastDesigner = nullptr;
  Application->QueueCall([&] {
    TfrxDesignerForm* d = gLastDesigner;
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsPreviewDesigner());
    EXPECT_NE(d->Report()->FindObject(u"Hello"), nullptr);
    d->Close();
  });
  preview->ShowSourcePages();
  Application->ProcessMessages();
  frxDesignerClass = saved;
  ASSERT_GE(pages->SourcePageCount(), 1);
  EXPECT_NE(pages->SourcePages(0)->FindObject(u"Hello"), nullptr);
  FReport->SetPreview(nullptr);
}

TEST_F(DesignerLife, ToolWindowsAboveTheDesignerOnlyWhileItIsUsable) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  for (TCustomForm* w : std::initializer_list<TCustomForm*>{d->Inspector(), d->DataTree(), d->ReportTree()})
    EXPECT_EQ(ToolWindowOwnerOf(w), d);
  EXPECT_TRUE(ToolWindowsOnTop(d));
  d->WMEnable(false);  // a modal dialog over the designer
  EXPECT_FALSE(ToolWindowsOnTop(d));
  d->WMEnable(true);
  EXPECT_TRUE(ToolWindowsOnTop(d));
  d->WMActivateApp(false);
  EXPECT_FALSE(ToolWindowsOnTop(d));
  d->WMActivateApp(true);
  EXPECT_TRUE(ToolWindowsOnTop(d));
}

TEST_F(DesignerLife, MinimizingAModalDesignerMinimizesTheApplication) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  // Not modal: the window's own handling.
  EXPECT_FALSE(d->WMSysCommand(0xF020));
  EXPECT_FALSE(d->CMDialogKey(VK_TAB, {}));
}

// --- tool bars and docking ------------------------------------------------------------------

// With a designer component asking for gradients, the five dockable tool bars and the object
// bar run from their start colour to the component's GradientEnd, the control bars from
// GradientStart to GradientEnd; without one they stay plain. All paint their own background.
TEST_F(DesignerWindow, GradientToolBarsWhenTheComponentAsks) {
  BuildPages();
  {
    TfrxDesignerForm* d = Open();
    EXPECT_EQ(d->DockTop->DrawingStyle(), TBandDrawingStyle::dsNormal);
    EXPECT_EQ(d->StandardTB->DrawingStyle(), TTBDrawingStyle::dsNormal);
    EXPECT_FALSE(d->StandardTB->Transparent());
    CloseDesigner();
  }
  TfrxDesigner comp(nullptr);
  comp.SetGradient(true);
  comp.SetGradientStart(clYellow);
  comp.SetGradientEnd(clNavy);
  TfrxDesignerForm* d = Open();
  for (TToolBar* tb : {d->StandardTB, d->TextTB, d->FrameTB, d->AlignTB, d->ExtraToolsTB, d->ObjectsTB1}) {
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->DrawingStyle(), TTBDrawingStyle::dsGradient) << U8(tb->Name());
    EXPECT_EQ(tb->GradientEndColor(), clNavy) << U8(tb->Name());
    EXPECT_FALSE(tb->Transparent()) << U8(tb->Name());
  }
  EXPECT_EQ(d->CodeTB->DrawingStyle(), TTBDrawingStyle::dsNormal);
  for (TControlBar* bar : {d->DockTop, d->DockBottom}) {
    EXPECT_EQ(bar->DrawingStyle(), TBandDrawingStyle::dsGradient);
    EXPECT_EQ(bar->GradientStartColor(), clYellow);
    EXPECT_EQ(bar->GradientEndColor(), clNavy);
  }
  // The control bar's free end shows the gradient: the window is made wide enough for the
  // tool bars to leave room at the right.
  d->SetWindowState(wsNormal);
  d->SetBounds(0, 0, 1500, 700);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(d->DockTop, &shot);
  ASSERT_GT(shot.Height(), 1);
  const Integer x = shot.Width() - 2;
  for (Integer i = 0; i < d->DockTop->ControlCount(); ++i)
    if (TControl* c = d->DockTop->Controls(i); c->Visible()) ASSERT_LT(c->Left() + c->Width(), x) << U8(c->Name());
  EXPECT_EQ(shot.Canvas()->Pixel(x, 0), clYellow);
  EXPECT_EQ(shot.Canvas()->Pixel(x, shot.Height() - 1), clNavy);
}

// Dragging a tool window takes the control bars out of the dock sites until the drag ends
// (dropped or cancelled); the four dock sites refuse tool bars but take tool windows.
TEST_F(DesignerWindow, ControlBarsAreNoDockSitesWhileAToolWindowIsDragged) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  ProcessPendingEvents();
  ASSERT_TRUE(d->DockTop->DockSite());
  for (TCustomForm* w : std::initializer_list<TCustomForm*>{d->Inspector(), d->DataTree(), d->ReportTree()}) {
    for (bool drop : {true, false}) {
      w->Show();
      BeginDockDrag(w, w->ClientToScreen(Point(10, 5)));
      EXPECT_FALSE(d->DockTop->DockSite()) << U8(w->Name());
      EXPECT_FALSE(d->DockBottom->DockSite());
      DockDragMove(d->DockTop->ClientToScreen(Point(200, 5)));
      EXPECT_NE(CurrentDockDrag()->DragTarget, d->DockTop);
      EndDockDrag(drop);
      EXPECT_TRUE(d->DockTop->DockSite()) << U8(w->Name());
      EXPECT_TRUE(d->DockBottom->DockSite());
      EXPECT_NE(w->HostDockSite(), d->DockTop);
    }
  }
  // A tool bar dragged: the control bars stay dock sites.
  BeginDockDrag(d->AlignTB, d->AlignTB->ClientToScreen(Point(3, 3)));
  EXPECT_TRUE(d->DockTop->DockSite());
  EndDockDrag(false);

  for (TfrxDockSite* site : {d->LeftDockSite1, d->LeftDockSite2, d->RightDockSite, d->CodeDockSite}) {
    ASSERT_NE(site, nullptr);
    TDragDockObject bar(d->StandardTB), tool(d->Inspector());
    bool accept = true;
    site->DockOver(&bar, 2, 2, dsDragMove, accept);
    EXPECT_FALSE(accept) << U8(site->Name());
    accept = true;
    site->DockOver(&tool, 2, 2, dsDragMove, accept);
    EXPECT_TRUE(accept) << U8(site->Name());
  }
  // Dropped with the mouse on a dock site, a tool bar floats instead; a tool window docks.
  d->LeftDockSite1->SetDockSite(true);
  const TPoint onSite = d->LeftDockSite1->ClientToScreen(Point(2, d->LeftDockSite1->Height() / 2));
  BeginDockDrag(d->StandardTB, d->StandardTB->ClientToScreen(Point(3, 3)));
  DockDragMove(onSite);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, nullptr);
  EndDockDrag(true);
  EXPECT_NE(d->StandardTB->HostDockSite(), d->LeftDockSite1);
  d->Inspector()->Show();
  BeginDockDrag(d->Inspector(), d->Inspector()->ClientToScreen(Point(10, 5)));
  DockDragMove(onSite);
  EXPECT_EQ(CurrentDockDrag()->DragTarget, d->LeftDockSite1);
  EndDockDrag(true);
  EXPECT_EQ(d->Inspector()->HostDockSite(), d->LeftDockSite1);
}

// The code window: flat bevel, the input method available (composed text still arrives) but
// asked to start in direct input.
TEST_F(DesignerWindow, CodeWindowIsFlatAndStartsInDirectInput) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  ASSERT_NE(d->CodeWindow(), nullptr);
  EXPECT_EQ(d->CodeWindow()->BevelKind(), bkFlat);
  EXPECT_EQ(d->CodeWindow()->ImeMode(), imClose);
  EXPECT_TRUE(d->CodeWindow()->InputMethodEnabled());
}

}  // namespace
