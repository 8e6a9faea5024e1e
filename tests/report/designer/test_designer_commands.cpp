// The designer window's commands: Select All with its containers, the z-order, new and
// deleted pages, the report dialogs found by class name (stand-ins answering OK or Cancel),
// the restrictions on every path, a debugger run refusing changes, the key routing, the
// context menu with a component editor's items, the command states, the tool bar and tool
// window toggles, rulers, guides and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace {

// What the stand-in dialogs saw and answer.
struct TStandInLog {
  // A fresh log answers OK, so a test that sets nothing runs the accepted path. To test Cancel,
  // set Answer after the TStandInRegistration is built, because its constructor replaces the whole
  // log.
  TModalResult Answer = mrOk;
  int Shown = 0;
  String Name;  // the name the class was found by
  TComponent* Owner = nullptr;
  TfrxReport* Report = nullptr;
  // Plays the user's part while the dialog is open: it runs inside ShowModal before Answer is
  // read, so it can change the designer's settings or even the answer.
  std::function<void(TCustomForm*)> WhileShown;
};
// Global because the tests do not hold the dialog instance: the command under test makes it from
// the class name, and what it saw has to be read back from here.
TStandInLog gLog;

// A dialog standing in for one of the designer's editor dialogs: shown modally it records its
// owner and report and answers what the test asks.
class TCommandsStandInDialog : public TForm {
  FENWIC_CLASS(TCommandsStandInDialog, TForm)
 public:
  explicit TCommandsStandInDialog(TComponent* AOwner) : TForm(AOwner) {}
  // Returns at once without a modal loop, so a command that opens the dialog cannot block the
  // test. Owner and report are copied to the log, where they can still be checked after the dialog
  // is gone.
  TModalResult ShowModal() override {
    ++gLog.Shown;
    gLog.Owner = Owner();
    gLog.Report = FReport;
    if (gLog.WhileShown) gLog.WhileShown(this);
    return gLog.Answer;
  }
  void SetReport(TfrxReport* V) { FReport = V; }
  // Stays null unless the command hands the report over, which is how a test tells the dialogs
  // that get the report from those that do not.
  TfrxReport* FReport = nullptr;
};

}  // namespace

// The class lives in an unnamed namespace, so the designer cannot call SetReport on it. Publishing
// the property lets the report be handed over by the name "Report".
FENWIC_PUBLISHED(TCommandsStandInDialog, TForm) {
  P.Prop(u"Report", &TCommandsStandInDialog::FReport, &TCommandsStandInDialog::SetReport);
}

namespace {

// Registers the stand-in under Name for the life of the object (a real class of that name is
// put aside and comes back afterwards).
class TStandInRegistration {
 public:
  explicit TStandInRegistration(const String& Name) : FName(Name) {
    FReal = GetClass(Name);
    if (FReal) UnRegisterClass(FReal);
    RegisterClassAlias(TCommandsStandInDialog::StaticClass(), Name);
    gLog = TStandInLog();
    gLog.Name = Name;
  }
  ~TStandInRegistration() {
    UnRegisterClass(TCommandsStandInDialog::StaticClass());
    if (FReal) RegisterClassAlias(FReal, FName);
  }

 private:
  String FName;
  TClass FReal = nullptr;
};

// Takes away a registered class of that name for the life of the object.
class TNoClass {
 public:
  explicit TNoClass(const String& Name) : FName(Name), FReal(GetClass(Name)) {
    if (FReal) UnRegisterClass(FReal);
  }
  ~TNoClass() {
    if (FReal) RegisterClassAlias(FReal, FName);
  }

 private:
  String FName;
  TClass FReal;
};

// A report with a data page, Page1 (a master data band with three memos and an empty child
// band), Page2 (empty) and a dialog page; the designer open on Page1.
class DesignerCommands : public ::testing::Test {
 protected:
  // Makes an empty report and no window, because several tests must add pages, restrictions or the
  // dot-matrix setting before the designer opens. They call BuildPages and Open themselves, or
  // OpenOnPage1 for the usual case.
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
  }
  // The window goes before the report, since the form was built with a plain pointer to it.
  void TearDown() override {
    CloseDesigner();
    FReport.reset();
  }

  // Each object is handed to its parent in the constructor and is not deleted here. Band,
  // EmptyBand and Memo are plain pointers into the current FReport: a test that replaces the
  // report must call this again before using them.
  void BuildPages() {
    auto* data = new TfrxDataPage(FReport.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(FReport.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    Band = new TfrxMasterData(page);
    Band->SetName(u"Band1");
    Band->SetTop(100);
    Band->SetHeight(60);
    const char16_t* names[] = {u"MemoA", u"MemoB", u"MemoC"};
    for (int i = 0; i < 3; ++i) {
      Memo[i] = new TfrxMemoView(Band);
      Memo[i]->SetName(names[i]);
      // The memos stand side by side without touching: lefts 10, 130 and 250 with width 100 leave
      // gaps of 20. Their order in the band is also the order of the names, which the z-order
      // tests start from.
      Memo[i]->SetBounds(10 + 120 * i, 0, 100, 20);
      Memo[i]->SetText(String(u"text ") + names[i]);
    }
    EmptyBand = new TfrxChild(page);
    EmptyBand->SetName(u"Child1");
    EmptyBand->SetTop(200);
    EmptyBand->SetHeight(30);
    auto* page2 = new TfrxReportPage(FReport.get());
    page2->SetName(u"Page2");
    page2->SetDefaults();
    auto* dialog = new TfrxDialogPage(FReport.get());
    dialog->SetName(u"Dialog1");
    dialog->SetWidth(300);
    dialog->SetHeight(200);
  }

  // Introduces the window to the report before showing it, and fixes the size so that the layout
  // does not depend on stored or default bounds. A test that replaces FReport must have closed the
  // previous window first.
  TfrxDesignerForm* Open(bool Preview = false) {
    FDesigner = new TfrxDesignerForm(nullptr, FReport.get(), Preview);
    FReport->SetDesigner(FDesigner);
    FDesigner->SetBounds(0, 0, 1000, 700);
    FDesigner->Show();
    return FDesigner;
  }
  TfrxDesignerForm* OpenOnPage1() {
    BuildPages();
    TfrxDesignerForm* d = Open();
    d->SetPage(PageNamed(u"Page1"));
    return d;
  }
  // Clears the running script and the modified mark first, so that closing meets neither a
  // debugger run nor unsaved changes. Messages are then processed to let the close finish.
  // FDesigner becomes null, so the call from TearDown after a test has closed the window itself
  // does nothing.
  void CloseDesigner() {
    if (!FDesigner) return;
    FDesigner->SetScriptRunning(false);
    FDesigner->SetModified(false);
    FDesigner->Close();
    Application->ProcessMessages();
    FDesigner = nullptr;
  }

  // Gives nullptr once a page of that name is gone, which the page deletion tests use as their
  // check.
  TfrxPage* PageNamed(const char16_t* Name) { return ObjectAs<TfrxPage>(FReport->FindObject(Name)); }

  // Fills the list in the given order, then raises OnSelectionChanged as the surface would, so
  // that the command states follow. Order matters to the commands: the z-order ones, for instance,
  // work through the list from its start.
  void Select(std::initializer_list<TfrxComponent*> Objs) {
    TList* sel = FDesigner->SelectedObjects();
    sel->Clear();
    for (TfrxComponent* c : Objs) sel->Add(c);
    FDesigner->OnSelectionChanged(FDesigner->Workspace());
  }
  // Keeps the list's order, so comparing the result with a vector checks the order of the
  // selection as well as its members.
  std::vector<TfrxComponent*> Selection() {
    std::vector<TfrxComponent*> r;
    TList* sel = FDesigner->SelectedObjects();
    for (Integer i = 0; i < sel->Count(); ++i) r.push_back(static_cast<TfrxComponent*>(sel->Items(i)));
    return r;
  }
  // The order of the names is the z-order: the first child is at the back and the last at the
  // front.
  std::vector<std::string> ChildNames(TfrxComponent* C) {
    std::vector<std::string> r;
    for (Integer i = 0; i < C->Objects()->Count(); ++i) r.push_back(U8(static_cast<TfrxComponent*>(C->Objects()->Items(i))->Name()));
    return r;
  }
  // Tests compare this with a value taken just before the command, not with a fixed number, so
  // changes recorded earlier do not disturb them.
  Integer UndoCount() { return FDesigner->UndoBuffer()->UndoCount(); }

  std::unique_ptr<TfrxReport> FReport;
  TfrxDesignerForm* FDesigner = nullptr;
  TfrxBand* Band = nullptr;
  TfrxBand* EmptyBand = nullptr;
  TfrxMemoView* Memo[3] = {};
};

// --- editing the selection ------------------------------------------------------------------

TEST_F(DesignerCommands, SelectAllTakesTheChildrenOfItsContainer) {
  TfrxDesignerForm* d = OpenOnPage1();
  TfrxPage* page = d->Page();
  struct TCase {
    const char* Name;
    std::vector<TfrxComponent*> Before;
    std::vector<TfrxComponent*> After;
  } cases[] = {
      {"the page: its bands", {page}, {Band, EmptyBand}},
      {"one band: its objects", {Band}, {Memo[0], Memo[1], Memo[2]}},
      {"one object in a band: the band's objects", {Memo[1]}, {Memo[0], Memo[1], Memo[2]}},
      {"a band without children: the selection stays", {EmptyBand}, {EmptyBand}},
      {"two objects: the page's bands", {Memo[0], Memo[2]}, {Band, EmptyBand}},
  };
  // Each case starts from a cleared list, so the result of one does not feed the next. What is
  // taken depends on how many objects are selected: MemoA alone leads to its band's three memos,
  // but MemoA with MemoC leads to the page's bands, though both lie in Band1.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TList* sel = d->SelectedObjects();
    sel->Clear();
    for (TfrxComponent* o : c.Before) sel->Add(o);
    d->SelectAllCmd->Execute();
    EXPECT_EQ(Selection(), c.After);
  }
  // Nothing was changed.
  EXPECT_FALSE(d->Modified());
}

TEST_F(DesignerCommands, ZOrderSkipsObjectsThatMayNotMove) {
  TfrxDesignerForm* d = OpenOnPage1();
  // MemoC is selected along with the others below but must not be moved itself; it changes
  // position just because others are moved past it.
  Memo[2]->SetRestrictions({rfDontMove});
  const Integer undo = UndoCount();
  Select({Memo[0], Memo[2]});
  d->BringToFrontCmdExecute(d);
  // From A, B, C: MemoA moves to the end, giving B, C, A, and the restricted MemoC is skipped. Had
  // it moved too, the order would be B, A, C.
  EXPECT_EQ(ChildNames(Band), (std::vector<std::string>{"MemoB", "MemoC", "MemoA"}));
  // The page's objects are reloaded: the page is the selection again; the change is recorded.
  EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{d->Page()});
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(UndoCount(), undo + 1);
  // Objects follows the new order.
  EXPECT_LT(d->Objects()->IndexOf(Memo[1]), d->Objects()->IndexOf(Memo[0]));

  Select({Memo[0], Memo[2], Memo[1]});
  d->SendToBackCmdExecute(d);
  // The selection is worked through in its own order A, C, B, starting from B, C, A. MemoA goes to
  // the start (A, B, C), MemoC is skipped, then MemoB goes to the start (B, A, C). So the last
  // object selected ends up furthest back.
  EXPECT_EQ(ChildNames(Band), (std::vector<std::string>{"MemoB", "MemoA", "MemoC"}));
  // A band goes behind the other band of the page.
  Select({EmptyBand});
  d->SendToBackCmdExecute(d);
  EXPECT_EQ(ChildNames(d->Page()), (std::vector<std::string>{"Child1", "Band1"}));
}

TEST_F(DesignerCommands, GroupAndUngroupAreRecordedChanges) {
  TfrxDesignerForm* d = OpenOnPage1();
  const Integer undo = UndoCount();
  Select({Memo[0], Memo[1]});
  d->GroupCmd->Execute();
  // Zero means no group and the first group made gets 1. MemoC was not selected and keeps 0.
  EXPECT_EQ(Memo[0]->GroupIndex(), 1);
  EXPECT_EQ(Memo[1]->GroupIndex(), 1);
  EXPECT_EQ(Memo[2]->GroupIndex(), 0);
  // Grouping changes what is saved: it counts as a change and can be undone.
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(UndoCount(), undo + 1);
  Select({Memo[0], Memo[1]});
  d->UngroupCmd->Execute();
  EXPECT_EQ(Memo[0]->GroupIndex(), 0);
  EXPECT_EQ(UndoCount(), undo + 2);
}

TEST_F(DesignerCommands, CutCopyPasteOnAPage) {
  TfrxDesignerForm* d = OpenOnPage1();
  // Copy puts the memo on the clipboard and makes Paste available at once.
  Select({Memo[0]});
  // Disabled by hand, so that finding it enabled afterwards proves that Copy itself switched it
  // on.
  d->PasteCmd->SetEnabled(false);
  d->CopyCmd->Execute();
  EXPECT_TRUE(d->Clipboard()->PasteAvailable());
  EXPECT_TRUE(d->PasteCmd->Enabled());
  EXPECT_FALSE(d->Modified());

  // Paste selects the new object, placed at once (in a band: the pointer is off the surface)
  // as one recorded change.
  const Integer objects = d->Page()->AllObjects()->Count();
  Mouse_SetCursorPos(Point(-500, -500));
  Integer undo = UndoCount();
  d->PasteCmd->Execute();
  EXPECT_EQ(d->Page()->AllObjects()->Count(), objects + 1);
  ASSERT_EQ(d->SelectedObjects()->Count(), 1);
  auto* pasted = static_cast<TfrxComponent*>(d->SelectedObjects()->Items(0));
  // The selected object has to be a new one and not the memo that was copied.
  EXPECT_NE(pasted, Memo[0]);
  EXPECT_TRUE(ObjectAs<TfrxMemoView>(pasted));
  EXPECT_TRUE(ObjectAs<TfrxBand>(pasted->Parent()));
  EXPECT_FALSE(d->Workspace()->SimulatingMove());
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_TRUE(d->Modified());

  // Cut: on the clipboard, gone from the page, one recorded change.
  undo = UndoCount();
  Select({Memo[1]});
  d->CutCmd->Execute();
  EXPECT_EQ(PageNamed(u"Page1")->FindObject(u"MemoB"), nullptr);
  EXPECT_TRUE(d->Clipboard()->PasteAvailable());
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_TRUE(d->Modified());
}

TEST_F(DesignerCommands, PasteWithoutDesignerObjectsDoesNothing) {
  TfrxDesignerForm* d = OpenOnPage1();
  // The clipboard may still hold designer objects from an earlier test, so it is overwritten with
  // text that cannot be pasted on a page.
  Clipboard()->SetAsText(u"plain text");
  Select({Memo[0]});
  const Integer objects = d->Page()->AllObjects()->Count();
  // The handler is called directly and not through the action, so a disabled action cannot be the
  // reason that nothing happens. The selection has to survive as well.
  d->PasteCmdExecute(d);
  EXPECT_EQ(d->Page()->AllObjects()->Count(), objects);
  EXPECT_FALSE(d->Workspace()->SimulatingMove());
  EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{Memo[0]});
}

// --- pages ----------------------------------------------------------------------------------

TEST_F(DesignerCommands, NewPageAndNewDialog) {
  for (bool dotMatrix : {false, true}) {
    SCOPED_TRACE(dotMatrix);
    FReport = std::make_unique<TfrxReport>(nullptr);
    // Set before the window opens. It decides the class of the new page: a TfrxDMPPage for a
    // dot-matrix report and a plain report page otherwise.
    FReport->SetDotMatrixReport(dotMatrix);
    // The designer component's margins are for new reports, not for new pages.
    TfrxDesigner comp(nullptr);
    comp.SetDefaultLeftMargin(33);
    comp.DefaultFont()->SetName(u"Courier New");
    comp.DefaultFont()->SetSize(14);
    TfrxDesignerForm* d = Open();
    // Counted after opening, so pages the window may have added are included. Page indexes start
    // at 0, so this count is also the index of the new report page, and count + 1 that of the
    // dialog page made after it.
    const Integer pages = FReport->PagesCount();
    const Integer undo = UndoCount();
    d->NewPageCmd->Execute();
    ASSERT_EQ(FReport->PagesCount(), pages + 1);
    auto* p = ObjectAs<TfrxReportPage>(FReport->Pages(pages));
    ASSERT_TRUE(p);
    EXPECT_EQ(ObjectAs<TfrxDMPPage>(p) != nullptr, dotMatrix);
    EXPECT_EQ(U8(p->Name()), "Page2");
    EXPECT_NE(p->LeftMargin(), 33);
    EXPECT_EQ(d->Page(), p);
    // The tabs run one ahead of the page indexes: the page at index n has tab n + 1.
    EXPECT_EQ(d->Tabs()->TabIndex(), pages + 1);
    EXPECT_TRUE(d->Modified());
    EXPECT_EQ(UndoCount(), undo + 1);

    d->NewDialogCmd->Execute();
    ASSERT_EQ(FReport->PagesCount(), pages + 2);
    auto* dp = ObjectAs<TfrxDialogPage>(FReport->Pages(pages + 1));
    ASSERT_TRUE(dp);
    EXPECT_EQ(U8(dp->Name()), "DialogPage1");
    EXPECT_EQ(dp->Left(), 265);
    EXPECT_EQ(dp->Top(), 150);
    EXPECT_EQ(dp->Width(), 300);
    EXPECT_EQ(dp->Height(), 200);
    // Unlike the margin, the component's default font does reach a new page: the dialog page takes
    // over both name and size.
    EXPECT_EQ(U8(dp->Font()->Name()), "Courier New");
    EXPECT_EQ(dp->Font()->Size(), 14);
    EXPECT_EQ(d->Page(), dp);
    EXPECT_EQ(UndoCount(), undo + 2);
    // The next round replaces FReport, and the window must be closed before the report it works on
    // is freed.
    CloseDesigner();
  }
}

TEST_F(DesignerCommands, DeletePageRules) {
  struct TCase {
    const char* Name;
    const char16_t* Shown;  // nullptr: the code window
    int Setup;              // 0 nothing, 1 only one report page, 2 inherited, 3 restricted
    bool Deletes;
  } cases[] = {
      {"a report page", u"Page2", 0, true},
      {"a dialog page", u"Dialog1", 0, true},
      {"the data page", u"Data", 0, false},
      {"the code window", nullptr, 0, false},
      {"the last report page", u"Page1", 1, false},
      {"an inherited page", u"Page2", 2, false},
      {"forbidden", u"Page2", 3, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FReport = std::make_unique<TfrxReport>(nullptr);
    if (c.Setup == 1) {
      new TfrxDataPage(FReport.get());
      auto* p = new TfrxReportPage(FReport.get());
      p->SetName(u"Page1");
    } else {
      BuildPages();
    }
    // Declared outside the branch so that the component, and with it the restriction, lives until
    // the window has been closed at the end of the round.
    std::unique_ptr<TfrxDesigner> comp;
    if (c.Setup == 3) {
      comp = std::make_unique<TfrxDesigner>(nullptr);
      comp->SetRestrictions({drDontDeletePage});
    }
    TfrxDesignerForm* d = Open();
    TfrxPage* shown = c.Shown ? PageNamed(c.Shown) : nullptr;
    // Marked before SetPage, so that the command states worked out when the page is shown already
    // see an inherited page.
    if (c.Setup == 2) shown->SetIsAncestor(true);
    d->SetPage(shown);
    EXPECT_EQ(d->DeletePageCmd->Enabled(), c.Deletes);
    const Integer pages = FReport->PagesCount();
    // Called directly, whatever the action's state, the rules hold all the same; refused,
    // the tab menu's item does nothing either.
    d->DeletePageCmdExecute(d);
    // Clicked just in the refused cases. After a successful deletion another page is shown, and a
    // second command would be aimed at that one.
    if (!c.Deletes) d->DeletePageMI1->Click();
    if (c.Deletes) {
      EXPECT_EQ(FReport->PagesCount(), pages - 1);
      EXPECT_EQ(PageNamed(c.Shown), nullptr);
      // The first page that is no data page is shown.
      EXPECT_EQ(d->Page(), PageNamed(u"Page1"));
      EXPECT_TRUE(d->Modified());
    } else {
      EXPECT_EQ(FReport->PagesCount(), pages);
      EXPECT_EQ(d->Page(), shown);
      EXPECT_FALSE(d->Modified());
    }
    CloseDesigner();
  }
}

TEST_F(DesignerCommands, DeletingASubreportsPageFreesTheSubreport) {
  BuildPages();
  auto* sub = new TfrxSubreport(Band);
  sub->SetName(u"Subreport1");
  // Placed under the memos, which end at 20, and still inside the band's height of 60. The object
  // belongs to Band1, while the page it prints is Page3, linked below by SetPage.
  sub->SetBounds(0, 30, 100, 20);
  auto* page3 = new TfrxReportPage(FReport.get());
  page3->SetName(u"Page3");
  sub->SetPage(page3);
  TfrxDesignerForm* d = Open();
  d->SetPage(page3);
  ASSERT_TRUE(d->DeletePageCmd->Enabled());
  d->DeletePageCmd->Execute();
  // Both are looked up by name, because page3 and sub point to freed objects after the deletion.
  // The three memos that shared the band with the subreport must remain.
  EXPECT_EQ(FReport->FindObject(u"Page3"), nullptr);
  EXPECT_EQ(FReport->FindObject(u"Subreport1"), nullptr);
  EXPECT_EQ(ChildNames(Band), (std::vector<std::string>{"MemoA", "MemoB", "MemoC"}));
}

// --- report dialogs -------------------------------------------------------------------------

TEST_F(DesignerCommands, ReportDialogsByClassName) {
  struct TCase {
    const char* Name;
    const char16_t* ClassName;
    std::function<void(TfrxDesignerForm*)> Run;
    bool RecordsOnOk;
    bool OwnedByWindow;
    bool GetsReport;
  } cases[] = {
      {"report data", u"TfrxReportDataForm", [](TfrxDesignerForm* d) { d->ReportDataCmd->Execute(); }, true, true, true},
      {"variables", u"TfrxVarEditorForm", [](TfrxDesignerForm* d) { d->VariablesCmd->Execute(); }, true, true, false},
      {"styles", u"TfrxStyleEditorForm", [](TfrxDesignerForm* d) { d->ReportStylesCmd->Execute(); }, true, true, false},
      {"report options", u"TfrxReportEditorForm", [](TfrxDesignerForm* d) { d->ReportOptionsCmd->Execute(); }, true,
       true, false},
      {"page settings", u"TfrxPageEditorForm", [](TfrxDesignerForm* d) { d->PageSettingsCmd->Execute(); }, true, true,
       false},
      {"new item", u"TfrxNewItemForm", [](TfrxDesignerForm* d) { d->NewItemCmd->Execute(); }, false, true, false},
      {"about", u"TfrxAboutForm", [](TfrxDesignerForm* d) { d->AboutCmd->Execute(); }, false, true, false},
      {"connections", u"TfrxConnEditorForm", [](TfrxDesignerForm* d) { d->ConnectionsMI->Click(); }, false, false,
       true},
  };
  TfrxDesignerForm* d = OpenOnPage1();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TModalResult answer : {mrCancel, mrOk}) {
      SCOPED_TRACE(answer);
      // An accepted dialog of the previous round leaves the window modified, so the mark is
      // cleared before each run.
      d->SetModified(false);
      const Integer undo = UndoCount();
      TStandInRegistration reg(c.ClassName);
      // Has to follow the registration above, whose constructor puts the answer back to OK.
      gLog.Answer = answer;
      c.Run(d);
      EXPECT_EQ(gLog.Shown, 1);
      EXPECT_EQ(gLog.Owner, c.OwnedByWindow ? static_cast<TComponent*>(d) : nullptr);
      EXPECT_EQ(gLog.Report, c.GetsReport ? FReport.get() : nullptr);
      // Two conditions together: the user accepted and the dialog edits the report. "New item"
      // answered with OK gives false, so the undo count must stay as it was; "variables" with OK
      // gives true and one more step.
      const bool recorded = answer == mrOk && c.RecordsOnOk;
      EXPECT_EQ(d->Modified(), recorded);
      EXPECT_EQ(UndoCount(), undo + (recorded ? 1 : 0));
    }
    // Without the class the command does nothing.
    TNoClass none(c.ClassName);
    // The log still holds the one showing from the last round. Without the reset the check for
    // zero would fail even though no dialog came up.
    gLog = TStandInLog();
    const Integer undo = UndoCount();
    EXPECT_NO_THROW(c.Run(d));
    EXPECT_EQ(gLog.Shown, 0);
    EXPECT_EQ(UndoCount(), undo);
  }
}

TEST_F(DesignerCommands, PageSettingsOnlyOnReportPagesOutsideSubreports) {
  BuildPages();
  auto* sub = new TfrxSubreport(Band);
  sub->SetName(u"Subreport1");
  auto* page3 = new TfrxReportPage(FReport.get());
  page3->SetName(u"Page3");
  // This link makes Page3 a subreport's page. It is a report page by class like Page2, and still
  // its settings must be refused.
  sub->SetPage(page3);
  TfrxDesignerForm* d = Open();
  TStandInRegistration reg(u"TfrxPageEditorForm");
  for (const char16_t* name : {u"Page3", u"Dialog1", u"Data"}) {
    SCOPED_TRACE(U8(name));
    d->SetPage(PageNamed(name));
    // Calls the handler itself, so the rule is tested in the command and not just in its greyed
    // state. The log is not reset between pages: it must stay at 0 through all three and reach 1
    // with Page2.
    d->PageSettingsCmdClick(d);
    EXPECT_EQ(gLog.Shown, 0);
  }
  d->SetPage(PageNamed(u"Page2"));
  d->PageSettingsCmdClick(d);
  EXPECT_EQ(gLog.Shown, 1);
}

TEST_F(DesignerCommands, TabOrderOnDialogPagesReloadsTheObjects) {
  BuildPages();
  TfrxDesignerForm* d = Open();
  d->SetPage(PageNamed(u"Page1"));
  EXPECT_FALSE(d->TabOrderMI->Visible());
  d->SetPage(PageNamed(u"Dialog1"));
  EXPECT_TRUE(d->TabOrderMI->Visible());
  // Added behind the window's back after it loaded the page, so the window's object list does not
  // know the control yet. Finding it there later proves that the list was read again.
  auto* button = new TfrxDialogComponent(d->Page());
  button->SetName(u"Control1");
  for (TModalResult answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    d->SetModified(false);
    TStandInRegistration reg(u"TfrxTabOrderEditorForm");
    gLog.Answer = answer;
    d->SelectedObjects()->Clear();
    // The selection is moved off the page on purpose; otherwise the page being selected afterwards
    // would say nothing about a reload.
    d->SelectedObjects()->Add(button);
    d->TabOrderMI->Click();
    EXPECT_EQ(gLog.Shown, 1);
    EXPECT_EQ(gLog.Owner, d);
    // Reloaded either way: the new control is among the objects, the page is the selection.
    EXPECT_GE(d->Objects()->IndexOf(button), 0);
    EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{d->Page()});
    EXPECT_EQ(d->Modified(), answer == mrOk);
  }
}

TEST_F(DesignerCommands, OptionsTakeTheNewUnitAsTheUsersChoice) {
  TfrxDesignerForm* d = OpenOnPage1();
  TStandInRegistration reg(u"TfrxOptionsEditor");
  // Stands for the user picking inches in the dialog. OldUnits has to follow, and an answer of OK
  // is what the new log gives by default.
  gLog.WhileShown = [d](TCustomForm*) { d->SetUnits(duInches); };
  d->OptionsCmd->Execute();
  EXPECT_EQ(gLog.Shown, 1);
  EXPECT_EQ(gLog.Owner, d);
  EXPECT_EQ(d->OldUnits(), duInches);
  // A dialog page takes the dialog grid step from the options.
  d->SetPage(PageNamed(u"Dialog1"));
  gLog.WhileShown = [d](TCustomForm*) { d->SetGridSize4(8); };
  d->OptionsCmd->Execute();
  EXPECT_EQ(d->Workspace()->GridX(), 8);
  EXPECT_EQ(d->Workspace()->GridY(), 8);
  // Units and grid steps belong to the designer and not to the report, so neither round counts as
  // a change.
  EXPECT_FALSE(d->Modified());
}

// --- restrictions and the debugger ----------------------------------------------------------

TEST_F(DesignerCommands, RestrictionsRefuseSilentlyOnEveryPath) {
  struct TCase {
    const char* Name;
    TfrxDesignerRestriction Op;
    const char16_t* Dialog;  // the stand-in registered, or nullptr
    const char16_t* Shown;   // the page shown
    // Functions instead of pointers, because the window, and with it every action and menu item,
    // is made anew for each case.
    std::function<TBasicAction*(TfrxDesignerForm*)> Action;
    std::function<TMenuItem*(TfrxDesignerForm*)> Item;
  } cases[] = {
      {"new page", drDontCreatePage, nullptr, u"Page1", [](TfrxDesignerForm* d) { return d->NewPageCmd; },
       [](TfrxDesignerForm* d) { return d->NewPageMI1; }},
      {"new dialog", drDontCreatePage, nullptr, u"Page1", [](TfrxDesignerForm* d) { return d->NewDialogCmd; },
       [](TfrxDesignerForm* d) { return d->NewDialogMI1; }},
      {"delete page", drDontDeletePage, nullptr, u"Page2", [](TfrxDesignerForm* d) { return d->DeletePageCmd; },
       [](TfrxDesignerForm* d) { return d->DeletePageMI1; }},
      {"page settings", drDontChangePageOptions, u"TfrxPageEditorForm", u"Page1",
       [](TfrxDesignerForm* d) { return d->PageSettingsCmd; }, [](TfrxDesignerForm* d) { return d->PageSettingsMI1; }},
      {"report data", drDontEditReportData, u"TfrxReportDataForm", u"Page1",
       [](TfrxDesignerForm* d) { return d->ReportDataCmd; }, [](TfrxDesignerForm* d) { return d->ReportDataMI; }},
      {"variables", drDontEditVariables, u"TfrxVarEditorForm", u"Page1",
       [](TfrxDesignerForm* d) { return d->VariablesCmd; }, [](TfrxDesignerForm* d) { return d->VariablesMI; }},
      {"styles", drDontChangeReportOptions, u"TfrxStyleEditorForm", u"Page1",
       [](TfrxDesignerForm* d) { return d->ReportStylesCmd; }, [](TfrxDesignerForm* d) { return d->ReportStylesMI; }},
      {"report options", drDontChangeReportOptions, u"TfrxReportEditorForm", u"Page1",
       [](TfrxDesignerForm* d) { return d->ReportOptionsCmd; }, [](TfrxDesignerForm* d) { return d->ReportOptionsMI; }},
      {"new item", drDontCreateReport, u"TfrxNewItemForm", u"Page1", [](TfrxDesignerForm* d) { return d->NewItemCmd; },
       [](TfrxDesignerForm* d) { return d->NewItemMI; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FReport = std::make_unique<TfrxReport>(nullptr);
    BuildPages();
    // Exists before the window opens, so the actions come up already greyed, and outlives
    // CloseDesigner at the end of the round.
    TfrxDesigner comp(nullptr);
    comp.SetRestrictions({c.Op});
    std::unique_ptr<TStandInRegistration> reg;
    if (c.Dialog) reg = std::make_unique<TStandInRegistration>(c.Dialog);
    // A new registration resets the log by itself, but the cases without a dialog make none and
    // would otherwise start with the log of the case before.
    gLog = TStandInLog();
    TfrxDesignerForm* d = Open();
    d->SetPage(PageNamed(c.Shown));
    const Integer pages = FReport->PagesCount();
    TfrxPage* shown = d->Page();
    auto* action = ObjectAs<TCustomAction>(c.Action(d));
    ASSERT_TRUE(action);
    // The action is greyed; enabled by force, the command still asks.
    EXPECT_FALSE(action->Enabled());
    // Three ways into the same command follow: the action, the menu item and the bare handler.
    // With the action enabled none of them is stopped early, so the refusal has to come from the
    // command.
    action->SetEnabled(true);
    action->Execute();
    c.Item(d)->Click();
    action->OnExecute(action);
    EXPECT_EQ(gLog.Shown, 0);
    EXPECT_EQ(FReport->PagesCount(), pages);
    EXPECT_EQ(d->Page(), shown);
    EXPECT_FALSE(d->Modified());
    // Refusing silently also means that no message is left in the report's error list.
    EXPECT_EQ(FReport->Errors()->Count(), 0);
    CloseDesigner();
  }
}

TEST_F(DesignerCommands, ADebuggerRunRefusesReportChanges) {
  TfrxDesignerForm* d = OpenOnPage1();
  Select({Memo[0]});
  // Copied before the run starts, so that Paste has something to paste and its refusal is not just
  // due to an empty clipboard.
  d->CopyCmd->Execute();
  TStandInRegistration reg(u"TfrxVarEditorForm");
  d->SetScriptRunning(true);
  const Integer pages = FReport->PagesCount();
  const Integer objects = d->Page()->AllObjects()->Count();
  const Integer undo = UndoCount();
  // Two memos, so that Group would have something to do if it were not refused.
  Select({Memo[0], Memo[1]});
  for (TAction* a : {d->NewPageCmd, d->NewDialogCmd, d->CutCmd, d->PasteCmd, d->DeleteCmd, d->GroupCmd,
                     d->BringToFrontCmd, d->VariablesCmd, d->DeleteGuidesCmd}) {
    SCOPED_TRACE(U8(a->Name()));
    // Enabled by force before each call: a greyed action would not run, and the test would pass
    // without reaching the command's own check.
    a->SetEnabled(true);
    a->Execute();
  }
  EXPECT_EQ(FReport->PagesCount(), pages);
  EXPECT_EQ(d->Page()->AllObjects()->Count(), objects);
  EXPECT_EQ(Memo[0]->GroupIndex(), 0);
  EXPECT_EQ(gLog.Shown, 0);
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_FALSE(d->Modified());
  // Selecting still works.
  Select({Memo[0]});
  d->SelectAllCmd->Execute();
  // MemoA alone leads to its band, whose children are the three memos. CloseDesigner later takes
  // the running state back before it closes the window.
  EXPECT_EQ(d->SelectedObjects()->Count(), 3);
}

// --- keys -----------------------------------------------------------------------------------

TEST_F(DesignerCommands, KeyRouting) {
  TfrxDesignerForm* d = OpenOnPage1();
  TfrxPage* page1 = d->Page();
  // The keys are routed to the debugger's commands; with previews refused a run ends at once
  // instead of opening the modal preview.
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions({drDontPreviewReport});
  struct TCase {
    const char* Name;
    bool OnPage;
    Word Key;
    TShiftState Shift;
    // FormKeyDown takes the key by reference and sets it to 0 when it has used it; a key that
    // means nothing there comes back unchanged.
    bool Consumed;
  } cases[] = {
      {"F9 on a page runs", true, VK_F9, {}, true},
      {"Shift+F9 runs too", true, VK_F9, {ssShift}, true},
      {"Ctrl+Alt+F9 runs too", false, VK_F9, {ssCtrl, ssAlt}, true},
      {"Ctrl+F2 stops", true, VK_F2, {ssCtrl}, true},
      {"Ctrl+Shift+F2 is nothing", true, VK_F2, {ssCtrl, ssShift}, false},
      {"F2 is nothing", true, VK_F2, {}, false},
      {"Ctrl+F7 on the code window evaluates", false, VK_F7, {ssCtrl}, true},
      {"Ctrl+F7 on a page is nothing", true, VK_F7, {ssCtrl}, false},
      {"F7 on the code window steps", false, VK_F7, {}, true},
      {"F8 on the code window steps", false, VK_F8, {}, true},
      {"F8 on a page is nothing", true, VK_F8, {}, false},
      {"Shift+F8 on the code window is nothing", false, VK_F8, {ssShift}, false},
      {"F4 on the code window runs to the cursor", false, VK_F4, {}, true},
      {"Ctrl+F4 on the code window is nothing", false, VK_F4, {ssCtrl}, false},
      {"F5 on the code window toggles a breakpoint", false, VK_F5, {}, true},
      {"F5 on a page is nothing", true, VK_F5, {}, false},
      {"Alt+E is nothing", true, 'E', {ssAlt}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null page stands for the code window. It is set for every case because many keys mean
    // something in one place and nothing in the other.
    d->SetPage(c.OnPage ? page1 : nullptr);
    Word key = c.Key;
    // Evaluate opens its modal window: closed again from the window's event loop.
    if (c.Key == VK_F7 && c.Shift == TShiftState{ssCtrl} && !c.OnPage)
      Application->QueueCall([] {
        // Queued before the key is sent, since FormKeyDown does not return while the modal window
        // is open. The window's own loop runs this call, and setting a modal result ends it. With
        // no active form it does nothing.
        if (TCustomForm* f = Screen->ActiveForm()) f->SetModalResult(mrCancel);
      });
    d->FormKeyDown(d, key, c.Shift);
    EXPECT_EQ(key == 0, c.Consumed);
    EXPECT_EQ(d->Page(), c.OnPage ? page1 : nullptr);
  }

  // Ctrl+E shows the code window; Ctrl+Shift+E does not.
  d->SetPage(page1);
  // Set again before each call, because a handled key comes back as 0 and would then test nothing.
  Word key = 'E';
  d->FormKeyDown(d, key, {ssCtrl, ssShift});
  EXPECT_EQ(d->Page(), page1);
  key = 'E';
  d->FormKeyDown(d, key, {ssCtrl});
  EXPECT_EQ(d->Page(), nullptr);
  EXPECT_EQ(key, 0);
}

TEST_F(DesignerCommands, OnTheDataPageTheSurfaceTakesTheWindowsKeys) {
  BuildPages();
  // Added before the window opens, so the window loads it together with the rest of the data page.
  auto* comp = new TfrxDialogComponent(PageNamed(u"Data"));
  comp->SetName(u"Component1");
  TfrxDesignerForm* d = Open();
  // A report page: Delete reaching the window is not the surface's.
  d->SetPage(PageNamed(u"Page1"));
  Select({Memo[0]});
  // The window passes keys on just when the surface lacks the focus. With the focus there, the
  // surface would be expected to get Delete itself, so this half is left out.
  if (FindControlWithFocus() != d->Workspace()) {
    Word key = VK_DELETE;
    d->FormKeyDown(d, key, {});
    EXPECT_NE(PageNamed(u"Page1")->FindObject(u"MemoA"), nullptr);
  }
  // The data page: the surface deletes the selected component.
  d->SetPage(PageNamed(u"Data"));
  Select({comp});
  if (FindControlWithFocus() == d->Workspace()) GTEST_SKIP() << "the surface has the focus and gets the key itself";
  Word key = VK_DELETE;
  d->FormKeyDown(d, key, {});
  // Looked up by name, as comp points to a freed object after the deletion.
  EXPECT_EQ(FReport->FindObject(u"Component1"), nullptr);
  EXPECT_TRUE(d->Modified());
}

TEST_F(DesignerCommands, ClipboardKeysOnAPage) {
  TfrxDesignerForm* d = OpenOnPage1();
  Select({Memo[0]});
  Clipboard()->SetAsText(u"nothing of the designer");
  // Ctrl+Insert copies, Shift+Insert pastes, Shift+Delete cuts; other modifier sets do not.
  Word key = VK_INSERT;
  d->FormKeyDown(d, key, {ssCtrl, ssShift});
  EXPECT_FALSE(d->Clipboard()->PasteAvailable());
  key = VK_INSERT;
  d->FormKeyDown(d, key, {ssCtrl});
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(d->Clipboard()->PasteAvailable());
  const Integer objects = d->Page()->AllObjects()->Count();
  key = VK_INSERT;
  d->FormKeyDown(d, key, {ssShift});
  EXPECT_EQ(d->Page()->AllObjects()->Count(), objects + 1);
  // Here the pointer was not moved off the surface before pasting, so the new memo may still be
  // following it. Releasing the button puts it down before the selection changes.
  SimulateMouseUp(d->Workspace(), mbLeft, {}, 300, 300);
  Select({Memo[2]});
  key = VK_DELETE;
  // Shift+Alt+Delete must leave MemoC alone; the same key with Shift alone then cuts it. The key
  // has to be set again in between in case it was consumed.
  d->FormKeyDown(d, key, {ssShift, ssAlt});
  EXPECT_NE(d->Page()->FindObject(u"MemoC"), nullptr);
  key = VK_DELETE;
  d->FormKeyDown(d, key, {ssShift});
  EXPECT_EQ(d->Page()->FindObject(u"MemoC"), nullptr);
}

TEST_F(DesignerCommands, EnterInTheZoomBoxAndF11FromTheInspector) {
  TfrxDesignerForm* d = OpenOnPage1();
  d->ScaleCB->SetText(u"150%");
  d->ScaleCB->SetFocus();
  Application->ProcessMessages();
  // Enter is taken for the zoom box just while the box has the focus. Where the platform does not
  // grant the focus this part is passed over; otherwise 150% must become a scale of 1.5.
  if (FindControlWithFocus() == d->ScaleCB) {
    Word key = VK_RETURN;
    d->FormKeyDown(d, key, {});
    EXPECT_EQ(key, 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(d->Scale()), 1.5);
  }
  // F11 pressed in the inspector toggles it; the inspector forwards its keys to the window.
  ASSERT_EQ(d->InspectorTBCmd->ShortCut(), ShortCut(VK_F11, {}));
  const bool visible = d->Inspector()->Visible();
  Word key = VK_F11;
  d->FormKeyDown(d->Inspector(), key, {});
  EXPECT_NE(d->Inspector()->Visible(), visible);
  key = VK_F11;
  d->FormKeyDown(d->Inspector(), key, {ssShift});
  // Still different from the starting state, so Shift+F11 did not toggle the inspector back.
  EXPECT_NE(d->Inspector()->Visible(), visible);
}

// --- context menu ---------------------------------------------------------------------------

class DesignerCommandsMenu : public DesignerCommands {
 protected:
  // Registers the view editor just when no registration of it is found, since a second one could
  // add its menu items twice. FRegistered stays false in that case, so that TearDown leaves a
  // registration made elsewhere in place.
  void SetUp() override {
    DesignerCommands::SetUp();
    TfrxComponentEditorCollection* reg = GetComponentEditorRegistry();
    for (Integer i = 0; i < reg->Count(); ++i)
      if (reg->GetComponentEditorItem(i)->ComponentEditor == TfrxViewEditor::StaticClass()) return;
    reg->Register(TfrxView::StaticClass(), TfrxViewEditor::StaticClass());
    FRegistered = true;
  }
  // The window closes first, so its menu no longer needs the editor when the registration is taken
  // back.
  void TearDown() override {
    DesignerCommands::TearDown();
    if (FRegistered) GetComponentEditorRegistry()->UnRegister(TfrxViewEditor::StaticClass());
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> r;
    TMenuItem* items = FDesigner->PagePopup->Items();
    for (Integer i = 0; i < items->Count(); ++i) r.push_back(U8(items->Items(i)->Caption()));
    return r;
  }
  bool FRegistered = false;
};

TEST_F(DesignerCommandsMenu, ComponentEditorItemsAreMergedAtIndexThree) {
  TfrxDesignerForm* d = OpenOnPage1();
  TMenuItem* items = d->PagePopup->Items();
  // The menu's own length before any editor adds items. The later counts are measured against it,
  // so new fixed items in the menu do not break the test.
  const Integer plain = items->Count();
  // Gives the "Shift" item a known unchecked state and "Visible" a known checked one for the
  // checks further down.
  Memo[0]->SetShiftMode(smDontShift);
  Memo[0]->SetVisible(true);
  Select({Memo[0]});
  // Raises the event without showing the menu: building the items is tested, and no popup loop is
  // started.
  d->PagePopup->OnPopup(d->PagePopup);
  // The text object editor's items: its own, then the view editor's.
  TfrxResources* res = GetResourceTable();
  const char16_t* keys[] = {u"mvFormat", u"mvClear", u"-",       u"mvAutoWidth", u"mvWWrap",     u"mvSuppress",
                            u"mvHideZ",  u"mvExpr",  u"mvHTML",  u"-",           u"mvStretch",   u"mvStretchToMax",
                            u"mvShift",  u"mvShiftOver", u"mvVisible", u"mvPrintable"};
  // Pairs with keys by index. A separator has tag -1; the text object editor's items have 1 to 8
  // and the view editor's start at 40, so a click can be told apart by its tag.
  const Integer tags[] = {1, 2, -1, 3, 4, 5, 6, 7, 8, -1, 40, 41, 50, 51, 52, 53};
  const Integer count = 16;
  ASSERT_EQ(items->Count(), plain + count);
  for (Integer i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    TMenuItem* it = items->Items(3 + i);
    EXPECT_EQ(U8(it->Caption()), keys[i] == String(u"-") ? std::string("-") : U8(res->Get(keys[i])));
    EXPECT_EQ(it->Tag(), tags[i]);
  }
  // The block starts at menu index 3 and mvShift is entry 12 in it, which gives 15. Two further
  // on, at 17, is mvVisible.
  const Integer shift = 3 + 12;
  EXPECT_FALSE(items->Items(shift)->Checked());
  EXPECT_TRUE(items->Items(shift + 2)->Checked());
  // The first entry after the block, at 3 + 16 = 19. It stood at index 3 before, so the block was
  // put in front of it without replacing anything.
  EXPECT_EQ(items->Items(3 + count), d->SepMI8);
  EXPECT_TRUE(d->SepMI12->Visible());
  // The text object has a dialog of its own.
  EXPECT_TRUE(d->EditMI1->Enabled());
  EXPECT_FALSE(d->AddChildMI->Visible());

  // "Shift" unchecked: clicking it sets the shift mode and records the change.
  const Integer undo = UndoCount();
  items->Items(shift)->Click();
  EXPECT_EQ(Memo[0]->ShiftMode(), smAlways);
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(UndoCount(), undo + 1);

  // Opening again frees the old items: the new ones show the new state.
  Select({Memo[0]});
  d->PagePopup->OnPopup(d->PagePopup);
  // Again 16 more than the plain menu and not 32: the items of the first opening were removed
  // before the new ones came in.
  ASSERT_EQ(items->Count(), plain + count);
  EXPECT_TRUE(items->Items(shift)->Checked());

  // A data band: the band editor's items replace the text object's, with its dialog and the
  // child band item.
  Select({Band});
  d->PagePopup->OnPopup(d->PagePopup);
  // Ten items of the band editor and none of the sixteen from before, the first of them with tag
  // 10.
  EXPECT_EQ(items->Count(), plain + 10);
  EXPECT_EQ(items->Items(3)->Tag(), 10);
  EXPECT_TRUE(d->SepMI12->Visible());
  EXPECT_TRUE(d->EditMI1->Enabled());
  EXPECT_TRUE(d->AddChildMI->Visible());
  // A column footer: an editor without items.
  auto* footer = new TfrxColumnFooter(d->Page());
  Select({footer});
  d->PagePopup->OnPopup(d->PagePopup);
  // Back to the plain length, which shows that old items are removed even when the new editor
  // brings none.
  EXPECT_EQ(items->Count(), plain);
  EXPECT_FALSE(d->SepMI12->Visible());
  EXPECT_FALSE(d->EditMI1->Enabled());
}

TEST_F(DesignerCommandsMenu, AddChildBandItemVisibility) {
  TfrxDesignerForm* d = OpenOnPage1();
  auto* footer = new TfrxColumnFooter(d->Page());
  auto* overlay = new TfrxOverlay(d->Page());
  struct TCase {
    const char* Name;
    TfrxComponent* First;
    bool Visible;
  } cases[] = {
      {"a data band", Band, true},      {"a child band", EmptyBand, true}, {"a column footer", footer, false},
      {"an overlay", overlay, false},   {"a memo", Memo[1], false},       {"the page", d->Page(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    d->SelectedObjects()->Clear();
    d->SelectedObjects()->Add(c.First);
    // Calls the handler directly after filling just the list, so the visibility has to be worked
    // out from the selection at the moment the menu opens.
    d->PagePopupPopup(d->PagePopup);
    EXPECT_EQ(d->AddChildMI->Visible(), c.Visible);
  }
}

// docs/designer-context-menu.png: a memo's context menu with the text object editor's items, on a
// real X display (Xvfb) with FENWIC_SCREENSHOT_DIR set; ImageMagick's import takes the screen.
TEST_F(DesignerCommandsMenu, ContextMenuScreenshot) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if (!dir || !*dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  // An unset QT_QPA_PLATFORM passes. A set one must begin with "xcb": "xcb" goes on, "offscreen"
  // is skipped, because there is no screen to capture.
  if (!display || !*display || (platform && std::string(platform).rfind("xcb", 0) != 0))
    GTEST_SKIP() << "no X display";
  if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's import is not installed";
  TfrxDesignerForm* d = OpenOnPage1();
  // Tall enough for the whole menu of a text object.
  d->SetBounds(0, 0, 900, 800);
  Memo[1]->SetShiftMode(smWhenOverlapped);
  // Waits in real time while handling events, with 10 ms pauses to spare the processor. A single
  // pass is not enough, since the X server needs time to show the window and the menu.
  auto pump = [](int Ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < end) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  pump(400);
  // A right press on the memo selects it and opens the menu, as the user does.
  TDesignerWorkspace* w = d->Workspace();
  // Turns the memo's place on the page into surface coordinates by adding the origin. The point
  // lies 40 in and 10 down, inside a memo of 100 by 20. No scale is applied, so this holds at
  // scale 1.
  const Integer x = static_cast<Integer>(Memo[1]->AbsLeft() + 40) + w->Origin().X;
  const Integer y = static_cast<Integer>(Memo[1]->AbsTop() + 10) + w->Origin().Y;
  SimulateMouseDown(w, mbRight, {}, x, y);
  pump(600);
  ASSERT_EQ(Selection(), std::vector<TfrxComponent*>{Memo[1]});
  const std::vector<String> entries = OpenPopupMenuEntries();
  ASSERT_FALSE(entries.empty());
  // The capture covers the whole screen and is cut to the window's client area, so the position is
  // needed in screen coordinates.
  const TPoint o = d->ClientToScreen(Point(0, 0));
  const std::string file = std::string(dir) + "/designer-context-menu.png";
  // The crop is written as width x height + x + y. Negative positions are raised to 0 because the
  // plus signs are fixed in the text, and +repage drops the offset left over from cropping.
  const std::string cmd = "import -window root -crop " + std::to_string(d->ClientWidth()) + "x" +
                          std::to_string(d->ClientHeight()) + "+" + std::to_string(std::max<Integer>(0, o.X)) + "+" +
                          std::to_string(std::max<Integer>(0, o.Y)) + " +repage '" + file + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // Closed by hand, so that no open popup is left when TearDown closes the window.
  d->PagePopup->CloseMenu();
}

// --- states ---------------------------------------------------------------------------------

TEST_F(DesignerCommands, CommandStates) {
  TfrxDesignerForm* d = OpenOnPage1();
  struct TCase {
    const char* Name;
    const char16_t* Shown;
    // A function, because the page to select is known just after SetPage has shown it, which
    // happens inside the loop.
    std::function<std::vector<TfrxComponent*>(TfrxDesignerForm*)> Sel;
    bool Cut, Delete, Group, Edit, SelectAll, PageSettings, TabOrder;
  } cases[] = {
      {"the page selected", u"Page1", [](TfrxDesignerForm* d) { return std::vector<TfrxComponent*>{d->Page()}; },
       false, false, false, true, true, true, false},
      {"one memo", u"Page1", [this](TfrxDesignerForm*) { return std::vector<TfrxComponent*>{Memo[0]}; }, true, true,
       true, true, true, true, false},
      {"two memos", u"Page1", [this](TfrxDesignerForm*) { return std::vector<TfrxComponent*>{Memo[0], Memo[1]}; },
       true, true, true, false, true, true, false},
      {"the report", u"Page1", [this](TfrxDesignerForm*) { return std::vector<TfrxComponent*>{FReport.get()}; },
       true, true, false, true, true, true, false},
      {"an empty page", u"Page2", [](TfrxDesignerForm* d) { return std::vector<TfrxComponent*>{d->Page()}; }, false,
       false, false, true, false, true, false},
      {"a dialog page", u"Dialog1", [](TfrxDesignerForm* d) { return std::vector<TfrxComponent*>{d->Page()}; },
       false, false, false, true, false, false, true},
      {"the code window", nullptr, [](TfrxDesignerForm*) { return std::vector<TfrxComponent*>{}; }, true, false,
       false, false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    d->SetPage(c.Shown ? PageNamed(c.Shown) : nullptr);
    // The code window has no objects to select, so the list is left as SetPage made it.
    if (c.Shown) {
      TList* sel = d->SelectedObjects();
      sel->Clear();
      for (TfrxComponent* o : c.Sel(d)) sel->Add(o);
    }
    // Filling the list changes no action by itself; this call is what brings the states up to
    // date.
    d->OnSelectionChanged(d);
    EXPECT_EQ(d->CutCmd->Enabled(), c.Cut);
    EXPECT_EQ(d->CopyCmd->Enabled(), c.Cut);
    EXPECT_EQ(d->DeleteCmd->Enabled(), c.Delete);
    EXPECT_EQ(d->BringToFrontCmd->Enabled(), c.Delete);
    EXPECT_EQ(d->SendToBackCmd->Enabled(), c.Delete);
    EXPECT_EQ(d->SetToGridB->Enabled(), c.Delete);
    EXPECT_EQ(d->GroupCmd->Enabled(), c.Group);
    EXPECT_EQ(d->UngroupCmd->Enabled(), c.Group);
    EXPECT_EQ(d->EditCmd->Enabled(), c.Edit);
    EXPECT_EQ(d->SelectAllCmd->Enabled(), c.SelectAll);
    EXPECT_EQ(d->PageSettingsCmd->Enabled(), c.PageSettings);
    EXPECT_EQ(d->TabOrderMI->Visible(), c.TabOrder);
    // The code window takes any text; a page only designer objects.
    if (!c.Shown) {
      // For a page the answer depends on what the clipboard holds from earlier tests, so just the
      // code window is checked.
      EXPECT_TRUE(d->PasteCmd->Enabled());
    }
  }
  // Save and Undo follow the recorded changes.
  d->SetPage(PageNamed(u"Page1"));
  // All the cases above changed nothing but page and selection, so there is nothing to save or
  // undo yet. The grouping below is the first recorded change.
  EXPECT_FALSE(d->SaveCmd->Enabled());
  EXPECT_FALSE(d->UndoCmd->Enabled());
  Select({Memo[0], Memo[1]});
  d->GroupCmd->Execute();
  EXPECT_TRUE(d->SaveCmd->Enabled());
  EXPECT_TRUE(d->UndoCmd->Enabled());
}

// --- tool bars, tool windows, rulers, guides, help ------------------------------------------

TEST_F(DesignerCommands, ToolbarTogglesAndTheirMenu) {
  TfrxDesignerForm* d = OpenOnPage1();
  struct TCase {
    TAction* Cmd;
    TControl* Target;
  } cases[] = {{d->StandardTBCmd, d->StandardTB}, {d->TextTBCmd, d->TextTB},        {d->FrameTBCmd, d->FrameTB},
               {d->AlignTBCmd, d->AlignTB},       {d->InspectorTBCmd, d->Inspector()}, {d->DataTreeTBCmd, d->DataTree()},
               {d->ReportTreeTBCmd, d->ReportTree()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Cmd->Name()));
    c.Target->SetVisible(true);
    // Stands for the sub-menu opening, which copies what is really visible into the checked marks.
    d->ToolbarsMI->InitiateAction();
    EXPECT_TRUE(c.Cmd->Checked());
    c.Cmd->Execute();
    EXPECT_FALSE(c.Cmd->Checked());
    EXPECT_FALSE(c.Target->Visible());
    c.Cmd->Execute();
    EXPECT_TRUE(c.Target->Visible());
    // Hidden behind the command's back: the sub-menu shows it when it opens.
    c.Target->SetVisible(false);
    d->ToolbarsMI->InitiateAction();
    EXPECT_FALSE(c.Cmd->Checked());
    // Shown again, so that a hidden bar or window does not affect the next case.
    c.Target->SetVisible(true);
  }
}

TEST_F(DesignerCommands, HidingTheDockedInspectorKeepsItsWidth) {
  TfrxDesignerForm* d = OpenOnPage1();
  TfrxObjectInspector* insp = d->Inspector();
  insp->SetVisible(true);
  ASSERT_TRUE(insp->ManualDock(d->RightDockSite));
  Application->ProcessMessages();
  insp->SetWidth(237);
  // Brings the checked mark in line with the visible inspector; the toggle below then starts from
  // "shown" and hides it.
  d->ToolbarsCmdExecute(d);
  ASSERT_TRUE(d->InspectorTBCmd->Checked());
  d->InspectorTBCmd->Execute();
  EXPECT_FALSE(insp->Visible());
  EXPECT_EQ(d->RightDockSite->SavedSize(), 237);
  // Changes the width while the inspector is hidden. Getting 237 back afterwards therefore proves
  // that it comes from the dock site's SavedSize and not from the width the inspector happened to
  // have.
  insp->SetWidth(50);
  d->InspectorTBCmd->Execute();
  EXPECT_TRUE(insp->Visible());
  EXPECT_EQ(insp->Width(), 237);
}

TEST_F(DesignerCommands, RulersGuidesAndDeletingGuides) {
  TfrxDesignerForm* d = OpenOnPage1();
  // Starts from a known state, so that the first toggle must hide the rulers.
  d->SetShowRulers(true);
  d->ShowRulersCmd->Execute();
  EXPECT_FALSE(d->ShowRulers());
  EXPECT_FALSE(d->TopRuler->Visible());
  d->ShowRulersCmd->Execute();
  EXPECT_TRUE(d->ShowRulers());
  // The starting state is not set here, so the toggle is checked against whatever it was.
  const bool guides = d->ShowGuides();
  d->ShowGuidesCmd->Execute();
  EXPECT_NE(d->ShowGuides(), guides);
  EXPECT_EQ(d->Workspace()->ShowGuides(), d->ShowGuides());
  EXPECT_FALSE(d->Modified());

  auto* rp = ObjectAs<TfrxReportPage>(d->Page());
  // Put straight into the page's lists, which records no change. The undo count taken next is thus
  // the state before the deletion, and removing both guides must add one step and not two.
  rp->HGuides()->Add(u"10");
  rp->VGuides()->Add(u"20");
  const Integer undo = UndoCount();
  d->DeleteGuidesCmd->Execute();
  EXPECT_EQ(rp->HGuides()->Count(), 0);
  EXPECT_EQ(rp->VGuides()->Count(), 0);
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(UndoCount(), undo + 1);
  // Not on a dialog page.
  d->SetModified(false);
  d->SetPage(PageNamed(u"Dialog1"));
  d->DeleteGuidesCmd->Execute();
  EXPECT_FALSE(d->Modified());
}

TEST_F(DesignerCommands, HelpTopicClass) {
  TfrxDesignerForm* d = OpenOnPage1();
  auto* dataComp = new TfrxDialogComponent(PageNamed(u"Data"));
  dataComp->SetName(u"Component1");
  struct TCase {
    const char* Name;
    const char16_t* Shown;
    TfrxComponent* First;
    const char* Class;
  } cases[] = {
      {"the code window", nullptr, nullptr, "TfrxSyntaxMemo"},
      {"a dialog page", u"Dialog1", nullptr, "TfrxDialogPage"},
      {"a memo on a report page", u"Page1", Memo[0], "TfrxDesignerForm"},
      {"a dialog component on the data page", u"Data", dataComp, "TfrxDialogComponent"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    d->SetPage(c.Shown ? PageNamed(c.Shown) : nullptr);
    // With no object given, the selection stays as SetPage left it, and the topic comes from what
    // is shown.
    if (c.First) {
      d->SelectedObjects()->Clear();
      d->SelectedObjects()->Add(c.First);
    }
    // Takes over an instance that HelpSender had to make for the question. It lives to the end of
    // the round, so sender stays valid while its class name is read, whether it points here or to
    // an existing object.
    std::unique_ptr<TObject> temp;
    TObject* sender = d->HelpSender(temp);
    ASSERT_TRUE(sender);
    EXPECT_EQ(U8(sender->ClassName()), c.Class);
    // The temporary instance is no object of the report.
    if (temp) {
      EXPECT_NE(temp.get(), static_cast<TObject*>(dataComp));
    }
    EXPECT_NO_THROW(d->HelpContentsCmd->Execute());
  }
}

}  // namespace
