// The designer window's Undo and Redo: the snapshot counts, the report and the page shown
// after each, the Modified flag that makes closing ask, a snapshot that fails to load, the
// preview designer's page, and typing in the code window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

// A report whose next loads can be made to fail; a failing load first empties the report, as
// a load that breaks off half-way does.
class TBreakingReport : public TfrxReport {
 public:
  TBreakingReport() : TfrxReport(nullptr) {}
  void LoadFromStream(TStream* Stream) override {
    if (FailLoads > 0) {
      --FailLoads;
      Clear();
      throw EReadError("broken snapshot");
    }
    TfrxReport::LoadFromStream(Stream);
  }
  Integer FailLoads = 0;
};

class DesignerUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TBreakingReport>();
    FReport->SetName(u"Report1");
    AddDataPageAndTwoBandedPages(FReport.get(), u"first");
    FReport->ScriptText()->SetText(u"begin\r\nend.");
  }
  void TearDown() override {
    Close();
    FReport.reset();
  }

  TfrxDesignerForm* Open(bool Preview = false) {
    return D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get(), Preview), FReport.get());
  }
  void Close() { CloseDesignerWindow(D); }
  TfrxMemoView* Memo(const char16_t* Name) { return ObjectAs<TfrxMemoView>(FReport->FindObject(Name)); }
  TfrxPage* PageNamed(const char16_t* Name) { return ObjectAs<TfrxPage>(FReport->FindObject(Name)); }
  // A change as a view records it: the memo's text, then Modified.
  void Change(const char16_t* Text) {
    Memo(u"Page1Memo")->SetText(Text);
    D->SetModified(true);
  }
  String Page1Text() { return Memo(u"Page1Memo") ? Memo(u"Page1Memo")->Text() : String(u"<none>"); }

  std::unique_ptr<TBreakingReport> FReport;
  TfrxDesignerForm* D = nullptr;
};

TEST_F(DesignerUndo, CountsAndStatesThroughChangesUndoAndRedo) {
  Open();
  TfrxUndoBuffer* b = D->UndoBuffer();
  struct TStep {
    const char* What;
    Integer Undo, Redo;
    const char* Text;
  };
  auto check = [&](const TStep& s) {
    SCOPED_TRACE(s.What);
    EXPECT_EQ(b->UndoCount(), s.Undo);
    EXPECT_EQ(b->RedoCount(), s.Redo);
    EXPECT_EQ(U8(Page1Text()), s.Text);
    // The command states follow every recorded change, undo and redo.
    EXPECT_EQ(D->UndoCmd->Enabled(), s.Undo > 1);
    EXPECT_EQ(D->RedoCmd->Enabled(), s.Redo > 0);
  };
  check({"loaded", 1, 0, "first\r\n"});
  Change(u"second");
  check({"one change", 2, 0, "second\r\n"});
  Change(u"third");
  check({"two changes", 3, 0, "third\r\n"});
  D->UndoCmd->Execute();
  check({"undo", 2, 1, "second\r\n"});
  D->UndoCmd->Execute();
  check({"undo twice", 1, 2, "first\r\n"});
  // Nothing earlier to go back to: the command does nothing.
  D->UndoCmdClick(D);
  check({"undo with one snapshot", 1, 2, "first\r\n"});
  D->RedoCmd->Execute();
  check({"redo", 2, 1, "second\r\n"});
  Change(u"fourth");
  check({"a change clears redo", 3, 0, "fourth\r\n"});
  D->RedoCmdClick(D);
  check({"redo with nothing undone", 3, 0, "fourth\r\n"});
}

// A font size typed into the tool bar's box and confirmed with Enter is one step, which Ctrl+Z
// in that box undoes at once; so is a tool-bar button.
TEST_F(DesignerUndo, ATypedFontSizeIsOneUndoStep) {
  Open();
  D->SetPage(PageNamed(u"Page1"));
  auto select = [&] {
    D->SelectedObjects()->Clear();
    D->SelectedObjects()->Add(Memo(u"Page1Memo"));
    D->OnSelectionChanged(D);
  };
  Memo(u"Page1Memo")->Font()->SetSize(10);
  select();
  const Integer undo = D->UndoBuffer()->UndoCount();
  D->FontSizeCB->SetFocus();
  D->FontSizeCB->SetText(String());
  SimulateChar(D->FontSizeCB, u'1');
  SimulateChar(D->FontSizeCB, u'4');
  SimulateKey(D->FontSizeCB, VK_RETURN);
  EXPECT_EQ(Memo(u"Page1Memo")->Font()->Size(), 14);
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo + 1);
  EXPECT_TRUE(D->UndoCmd->Enabled());
  SimulateKey(D->FontSizeCB, 'Z', {ssCtrl});
  EXPECT_EQ(Memo(u"Page1Memo")->Font()->Size(), 10);
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
  EXPECT_TRUE(D->RedoCmd->Enabled());
  // A button of the tool bar: undone with one Ctrl+Z as well.
  select();
  SimulateClick(D->BoldB, 5, 5);
  EXPECT_TRUE(Memo(u"Page1Memo")->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(D->UndoCmd->Enabled());
  D->Workspace()->SetFocus();
  SimulateKey(D->Workspace(), 'Z', {ssCtrl});
  EXPECT_FALSE(Memo(u"Page1Memo")->Font()->Style().Contains(fsBold));
  EXPECT_EQ(Memo(u"Page1Memo")->Font()->Size(), 10);
}

TEST_F(DesignerUndo, UndoAfterSaveLeavesTheReportModifiedSoClosingAsks) {
  Open();
  Change(u"second");
  D->SetModified(false);  // saved: a snapshot of the saved state
  EXPECT_FALSE(D->SaveCmd->Enabled());
  FReport->SetModified(false);
  D->UndoCmd->Execute();
  D->UndoCmd->Execute();
  EXPECT_EQ(U8(Page1Text()), "first\r\n");
  EXPECT_TRUE(D->Modified());
  EXPECT_TRUE(FReport->Modified());
  EXPECT_TRUE(D->SaveCmd->Enabled());
  // No snapshot is taken by the flag.
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), 1);
  // Redo likewise marks the report as changed.
  D->TfrxCustomDesigner::SetModified(false);
  D->RedoCmd->Execute();
  EXPECT_TRUE(D->Modified());
  EXPECT_EQ(U8(Page1Text()), "second\r\n");
  // Closing asks; Cancel keeps the window.
  TTestDialogResponder dialogs;
  dialogs.Answer(mrCancel);
  bool canClose = true;
  D->FormCloseQuery(D, canClose);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(U8(dialogs.Shown()[0].Text).find(U8(GetResourceTable()->Get(u"dsSaveChangesTo"))), std::string::npos);
  EXPECT_FALSE(canClose);
}

TEST_F(DesignerUndo, UndoKeepsThePageAndItsScrollPositionOrFallsBackToPageZero) {
  Open();
  D->SetPage(PageNamed(u"Page2"));
  Change(u"second");
  D->ScrollBox->VertScrollBar()->SetPosition(200);
  D->ScrollBox->HorzScrollBar()->SetPosition(30);
  const Integer v = D->ScrollBox->VertScrollBar()->Position();
  const Integer h = D->ScrollBox->HorzScrollBar()->Position();
  ASSERT_GT(v, 0);
  D->UndoCmd->Execute();
  EXPECT_EQ(D->Page(), PageNamed(u"Page2"));
  EXPECT_EQ(D->Tabs()->TabIndex(), 3);
  EXPECT_EQ(D->ScrollBox->VertScrollBar()->Position(), v);
  EXPECT_EQ(D->ScrollBox->HorzScrollBar()->Position(), h);
  // The objects and the selection are those of the page shown again.
  EXPECT_EQ(D->Objects()->Items(D->Objects()->Count() - 1), static_cast<void*>(D->Page()));
  EXPECT_EQ(D->Workspace()->Page(), D->Page());
  D->RedoCmd->Execute();
  EXPECT_EQ(D->Page(), PageNamed(u"Page2"));

  // A page added by the last change and shown: undone, the report has fewer pages and page
  // 0 (the data page) is shown.
  auto* page3 = new TfrxReportPage(FReport.get());
  page3->SetName(u"Page3");
  page3->SetDefaults();
  D->ReloadPages(FReport->Objects()->IndexOf(page3));
  D->SetModified(true);
  ASSERT_EQ(D->Page(), page3);
  D->UndoCmd->Execute();
  EXPECT_EQ(FReport->PagesCount(), 3);
  EXPECT_TRUE(ObjectAs<TfrxDataPage>(D->Page()));
  EXPECT_EQ(D->Tabs()->TabIndex(), 1);
}

TEST_F(DesignerUndo, ASnapshotThatFailsToLoadLeavesTheReportAsItWasAndShowsTheError) {
  Open();
  Change(u"second");
  Change(u"third");
  D->SetModified(false);  // saved
  for (bool isUndo : {true, false}) {
    SCOPED_TRACE(isUndo ? "undo" : "redo");
    // Something to redo first.
    if (!isUndo) D->UndoCmd->Execute();
    const std::string before = U8(Page1Text());
    const bool modified = D->Modified();
    const Integer u = D->UndoBuffer()->UndoCount(), r = D->UndoBuffer()->RedoCount();
    ASSERT_TRUE(isUndo ? u > 1 : r > 0);
    TTestDialogResponder dialogs;
    FReport->FailLoads = 1;
    if (isUndo) D->UndoCmd->Execute();
    else D->RedoCmd->Execute();
    EXPECT_EQ(FReport->FailLoads, 0);
    // The state before the command, whole, with the lists as they were and no change recorded.
    EXPECT_EQ(U8(Page1Text()), before);
    EXPECT_EQ(FReport->PagesCount(), 3);
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), u);
    EXPECT_EQ(D->UndoBuffer()->RedoCount(), r);
    EXPECT_EQ(D->Modified(), modified);
    EXPECT_EQ(D->Page(), PageNamed(u"Page1"));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].DlgType, mtError);
    EXPECT_NE(U8(dialogs.Shown()[0].Text).find("broken snapshot"), std::string::npos);
  }
}

TEST_F(DesignerUndo, PreviewDesignerUndoesThePage) {
  for (bool dotMatrix : {false, true}) {
    SCOPED_TRACE(dotMatrix);
    Close();
    FReport = std::make_unique<TBreakingReport>();
    TfrxReportPage* page = dotMatrix ? new TfrxDMPPage(FReport.get()) : new TfrxReportPage(FReport.get());
    page->SetName(u"Page1");
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band1");
    band->SetHeight(40);
    auto* memo = new TfrxMemoView(band);
    memo->SetName(u"Page1Memo");
    memo->SetText(u"first");
    Open(true);
    ASSERT_EQ(D->Page(), page);
    ASSERT_EQ(D->UndoBuffer()->UndoCount(), 1);
    Change(u"second");
    D->UndoCmd->Execute();
    // A new page of the same kind holds the previous state; the old page is gone.
    ASSERT_EQ(FReport->PagesCount(), 1);
    TfrxPage* now = FReport->Pages(0);
    EXPECT_EQ(D->Page(), now);
    EXPECT_EQ(ObjectAs<TfrxDMPPage>(now) != nullptr, dotMatrix);
    EXPECT_EQ(now->Parent(), FReport.get());
    EXPECT_EQ(U8(Page1Text()), "first\r\n");
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), 1);
    EXPECT_EQ(D->UndoBuffer()->RedoCount(), 1);
    D->RedoCmd->Execute();
    ASSERT_EQ(FReport->PagesCount(), 1);
    EXPECT_EQ(D->Page(), FReport->Pages(0));
    EXPECT_EQ(U8(Page1Text()), "second\r\n");
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), 2);
  }
}

TEST_F(DesignerUndo, TypedCodeIsOneChangeOnLeavingTheCodeTabAndIsUndoneFromAPage) {
  Open();
  const Integer undo = D->UndoBuffer()->UndoCount();
  D->SwitchToCodeWindow();
  ASSERT_EQ(D->Page(), nullptr);
  D->UndoCmd->SetEnabled(false);
  D->SaveCmd->SetEnabled(false);
  TfrxSynMemoModel* m = D->CodeWindow()->Model();
  m->SetPos(1, 2);
  for (Char c : String(u"xyz")) m->KeyPress(c, false);
  // Typing marks the report changed without a snapshot and enables Save and Undo.
  EXPECT_TRUE(D->Modified());
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
  EXPECT_TRUE(D->SaveCmd->Enabled());
  EXPECT_TRUE(D->UndoCmd->Enabled());
  // Redo is not offered on the code tab.
  D->UpdateUndoRedoState();
  EXPECT_TRUE(D->UndoCmd->Enabled());
  EXPECT_FALSE(D->RedoCmd->Enabled());
  // Undo on the code tab is the code window's own.
  const std::string typed = U8(D->CodeWindow()->Lines()->Text());
  EXPECT_NE(typed.find("xyz"), std::string::npos);
  D->UndoCmd->Execute();
  EXPECT_EQ(U8(D->CodeWindow()->Lines()->Text()), "begin\r\nend.\r\n");
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo);
  for (Char c : String(u"xyz")) m->KeyPress(c, false);
  // Leaving the tab records one change for all the typing.
  D->Tabs()->SetTabIndex(2);
  ASSERT_NE(D->Page(), nullptr);
  EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo + 1);
  EXPECT_NE(U8(FReport->ScriptText()->Text()).find("xyz"), std::string::npos);
  // Undo on the page brings the code back as it was before the typing.
  D->UndoCmd->Execute();
  EXPECT_EQ(U8(FReport->ScriptText()->Text()), "begin\r\nend.\r\n");
  EXPECT_EQ(U8(D->CodeWindow()->Lines()->Text()), "begin\r\nend.\r\n");
  // Text given to the code window by the program while a page is shown is no typing.
  D->SetModified(false);
  D->CodeWindow()->Lines()->SetText(u"x");
  EXPECT_FALSE(D->Modified());
}

}  // namespace
