// The dialogs of the designer's Report menu: the variables editor, the style editor, the
// report settings and the report datasets dialogs, shown modally and driven by simulated
// clicks, keys and in-place edits; common dialogs and message boxes answered by the test
// responder. With FENWIC_SCREENSHOT_DIR set each dialog is saved there as it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxEditReport.h"
#include "report/designer/frxEditReportData.h"
#include "report/designer/frxEditStrings.h"
#include "report/designer/frxEditStyle.h"
#include "report/designer/frxEditVar.h"
#include "report/engine/frxPrinter.h"
#include "report/designer/frxInheritError.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/report/engine/RecordingPrinter.h"
#include "tests/TestText.h"

namespace fs = std::filesystem;

namespace {

using namespace dialogtest;

// --- driving a modal dialog

// Act runs on the next modal form of class T once it is the active form (a dialog the step
// in progress opens).
template <class T>
void OnNextModal(std::function<void(T*)> Act, int Tries = 2000) {
  // Each try is a fresh queued call, not a loop, so the event loop keeps running between looks and
  // the awaited dialog can open and become active. Act and the remaining tries are copied into the
  // closure. The wait must be armed before the action that opens the dialog, since that action
  // returns after the dialog has closed. With 2000 tries used up and no visible T active, the test
  // gets a failure.
  Application->QueueCall([Act, Tries] {
    T* f = ObjectAs<T>(Screen->ActiveForm());
    if (f && f->Visible())
      Act(f);
    else if (Tries > 0)
      OnNextModal<T>(Act, Tries - 1);
    else
      ADD_FAILURE() << "no modal " << StringToUtf8(T::StaticClass()->Name);
  });
}

// The user moving the tree's selection to Node with Home and the down arrow (every node is
// shown: the trees are expanded).
void ClickNode(TTreeView* Tree, TTreeNode* Node) {
  // An ASSERT leaves this helper alone, not the step that called it: the step goes on after the
  // failure is recorded. A null Node usually means that FindNode met no such text.
  ASSERT_NE(Node, nullptr);
  Tree->SetFocus();
  SimulateKey(Tree, VK_HOME);
  // One Down is sent for each node that comes before Node in tree order, so the root takes none.
  // In the tree Variables, Totals, Total, Count, reaching Count takes three. A collapsed branch
  // would break the count, because GetNext would still step through its hidden children.
  for (TTreeNode* n = Tree->Items()->GetFirstNode(); n && n != Node; n = n->GetNext()) SimulateKey(Tree, VK_DOWN);
  ASSERT_EQ(Tree->Selected(), Node);
}

// Compares the whole text and its letter case, so "Total" does not find "Totals", and after a
// rename to "TOTAL" the old spelling is no longer found. With equal texts the first in tree order
// wins. The result is null when nothing matches, which ClickNode reports.
TTreeNode* FindNode(TTreeView* Tree, const std::string& Text) {
  for (Integer i = 0; i < Tree->Items()->Count(); ++i)
    if (U8(Tree->Items()->Item(i)->Text()) == Text) return Tree->Items()->Item(i);
  return nullptr;
}

// The tree as "text" lines, children indented by two blanks per level.
std::vector<std::string> TreeLines(TTreeView* Tree) {
  // The root has level 0 and no indent, a category level 1 and two blanks, a variable under it
  // level 2 and four. The expected lists in the tests therefore check nesting as well as order.
  std::vector<std::string> v;
  for (Integer i = 0; i < Tree->Items()->Count(); ++i) {
    TTreeNode* n = Tree->Items()->Item(i);
    v.push_back(std::string(size_t(n->Level()) * 2, ' ') + U8(n->Text()));
  }
  return v;
}

// The list as "name=value" entries.
std::vector<std::string> VarLines(const TfrxVariables* V) {
  // Names are taken as stored, so a category keeps its leading blank and shows as " Totals=" with
  // nothing after the sign, while a variable shows as "Count=1". An expression is shown as its
  // text and is not evaluated.
  std::vector<std::string> out;
  for (Integer i = 0; i < V->Count(); ++i)
    out.push_back(U8(V->Items(i)->Name()) + "=" + U8(VarToStr(V->Items(i)->Value())));
  return out;
}

// Replaces the whole list and keeps the order given, which matters because a variable belongs to
// the nearest category before it. Every value is stored as text: u"1" becomes the string 1, not a
// number.
void SetVars(TfrxVariables* V, std::initializer_list<std::pair<const char16_t*, const char16_t*>> Items) {
  V->Clear();
  for (const auto& [name, value] : Items) {
    TfrxVariable* v = V->Add();
    v->SetName(name);
    v->SetValue(String(value));
  }
}

// The responder also records file and folder dialogs, so they are filtered out here. The record
// grows through the whole test: an expected list must name each message since the test began, not
// just those of the last step.
std::vector<std::string> Messages(const TTestDialogResponder& D) {
  std::vector<std::string> v;
  for (const auto& r : D.Shown())
    if (r.Kind == TDialogKind::Message) v.push_back(U8(r.Text));
  return v;
}

// A report with a page and two datasets, a designer on it, its settings in an ini file of a
// temporary folder and the registry store in a file there; two recording printers.
class ReportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Whatever an earlier process with the same id left behind is removed before the folder is
    // made anew.
    Dir = fs::temp_directory_path() / ("fenwic-report-dialogs-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    SetRegistryStoreFileName(Utf8ToString((Dir / "registry.txt").string()));
    Laser = new printrec::TRecordingPrinter(u"Office laser", u"lpt1");
    auto* pdf = new printrec::TRecordingPrinter(u"cups-pdf", u"");
    // The swap returns the list that was in use, which OldList holds until TearDown puts it back.
    // The order given here is what the settings dialog shows after its "Default" entry, so Office
    // laser stands at index 1 and cups-pdf at index 2.
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Laser, pdf}));
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetIniFile(Path("settings.ini"));
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Customers = AddDataSet(u"Customers");
    Orders = AddDataSet(u"Orders");
    // Made last because it is built on the report and its page, both of which must already exist.
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
  }
  void TearDown() override {
    // The order matters: the designer works on the report and the report's lists refer to the
    // datasets, so they go in the order designer, report, datasets. The store's file name is
    // cleared and waiting events are run before the folder with the store and settings is deleted.
    Designer.reset();
    Report.reset();
    DataSets.clear();
    ReplacePrinterList(std::move(OldList));
    SetRegistryStoreFileName(String());
    ProcessPendingEvents();
    fs::remove_all(Dir);
  }
  TfrxUserDataSet* AddDataSet(const String& Name) {
    // Created without an owner, so the vector's unique_ptr is what frees it. The returned pointer
    // is borrowed and stays valid until TearDown clears the vector.
    auto* ds = new TfrxUserDataSet(nullptr);
    ds->SetUserName(Name);
    DataSets.emplace_back(ds);
    return ds;
  }
  String Path(const std::string& Name) const { return Utf8ToString((Dir / Name).string()); }
  // The stream is a temporary that ends with the statement, so the text is flushed and the file
  // closed before a dialog opens it.
  void WriteFile(const std::string& Name, const std::string& Text) const { std::ofstream(Dir / Name) << Text; }

  fs::path Dir;
  printrec::TRecordingPrinter* Laser = nullptr;
  // Holds the printer list that was in place before the test, from SetUp until TearDown; it is not
  // the list the dialogs see.
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxUserDataSet* Customers = nullptr;
  TfrxUserDataSet* Orders = nullptr;
  // Declared after Report, so plain member destruction would free the datasets while the report
  // still exists. TearDown avoids that by resetting the report before it clears this vector.
  std::vector<std::unique_ptr<TfrxUserDataSet>> DataSets;
  std::unique_ptr<TTestDesigner> Designer;
  TTestDialogResponder Dialogs;
};

TEST_F(ReportDialogTest, TheFourDialogsAreRegisteredByNameWithTheirCaptionsAndSizes) {
  struct {
    const char16_t* Class;
    const char* Caption;
    Integer W, H;
    TFormBorderStyle Border;
  } cases[] = {{u"TfrxVarEditorForm", "Edit Variables", 532, 548, bsSizeable},
               {u"TfrxStyleEditorForm", "Style Editor", 389, 251, bsDialog},
               {u"TfrxReportEditorForm", "Report Settings", 414, 371, bsDialog},
               {u"TfrxReportDataForm", "Select Report Datasets", 237, 272, bsSizeable}};
  // The form is made from its registered name alone, so an unregistered class or one that is not a
  // form ends in the null check. Client sizes are compared, which keeps the window frame out of
  // the numbers. The unique_ptr frees each form at the end of its round, before the designer
  // passed as its owner goes.
  for (const auto& c : cases) {
    std::unique_ptr<TObject> o(CreateObjectByClassName(c.Class, Designer.get()));
    auto* f = ObjectAs<TForm>(o.get());
    ASSERT_NE(f, nullptr) << U8(c.Class);
    EXPECT_EQ(U8(f->Caption()), c.Caption);
    EXPECT_EQ(f->ClientWidth(), c.W) << U8(c.Class);
    EXPECT_EQ(f->ClientHeight(), c.H) << U8(c.Class);
    EXPECT_EQ(f->BorderStyle(), c.Border) << U8(c.Class);
  }
}

// --- variables editor

class VariablesEditor : public ReportDialogTest {
 protected:
  void SetUp() override {
    ReportDialogTest::SetUp();
    // A leading blank in the name marks a category, and the entries after it belong to it up to
    // the next category. Here Totals holds Total and Count, and Other holds X. The tests below
    // rely on these five entries and their order.
    SetVars(Report->Variables(), {{u" Totals", u""}, {u"Total", u"<Orders.\"Total\">"}, {u"Count", u"1"},
                                  {u" Other", u""}, {u"X", u"2"}});
  }
};

TEST_F(VariablesEditor, ShowsTheTreeAndAPendingMemoEditIsStoredByCtrlReturn) {
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(TreeLines(d.VarTree), (std::vector<std::string>{"Variables", "  Totals", "    Total",
                                                                                     "    Count", "  Other", "    X"}));
                           EXPECT_EQ(FindNode(d.VarTree, "Totals")->ImageIndex(), 66);
                           EXPECT_EQ(FindNode(d.VarTree, "Count")->SelectedIndex(), 80);
                           // Total and Totals differ by one letter and are different kinds of
                           // node: the variable fills the memo with its expression, the category
                           // empties it. Coming back from a category must not carry the previous
                           // expression along.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Total"));
                           EXPECT_EQ(U8(d.ExprMemo->Text()), "<Orders.\"Total\">");
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Totals"));
                           EXPECT_EQ(U8(d.ExprMemo->Text()), "") << "a category shows no expression";
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Count"));
                           TypeInto(d.ExprMemo, u"2 + 3");
                           SimulateKey(d.ExprMemo, VK_RETURN);
                           EXPECT_EQ(U8(d.ExprMemo->Text()), "2 + 3") << "Return breaks no line";
                           Shot(d, "variables.png");
                           // Ctrl+Shift+Return is not Ctrl+Return.
                           SimulateKey(d.ExprMemo, VK_RETURN, TShiftState{ssCtrl, ssShift});
                         },
                         [&] {
                           // The key with Shift was the last act of the step before, so a dialog
                           // that took it for Ctrl+Return would already be closed. Entry 2 is
                           // Count: its new text is still pending in the memo, and Ctrl+Return
                           // then both stores it and ends the dialog with mrOk.
                           EXPECT_TRUE(d.Visible());
                           EXPECT_EQ(VarLines(Report->Variables())[2], "Count=1") << "nothing before OK";
                           SimulateKey(d.ExprMemo, VK_RETURN, TShiftState{ssCtrl});
                         }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()),
            (std::vector<std::string>{" Totals=", "Total=<Orders.\"Total\">", "Count=2 + 3", " Other=", "X=2"}));
}

TEST_F(VariablesEditor, RenamesInPlaceRefuseOnlyANameOfAnotherEntry) {
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // A change of letter case only.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Total"));
                           // "Total" and "TOTAL" are the same name when letter case is ignored, so
                           // the duplicate check has to leave out the entry being renamed. The
                           // empty message list in the next step shows that it does.
                           SimulateKey(d.VarTree, VK_F2);
                           SimulateInPlaceEdit(u"TOTAL");
                         },
                         [&] {
                           EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{});
                           // The name of another variable, in other letters.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Count"));
                           SimulateKey(d.VarTree, VK_RETURN);
                           // The clash is with X, which stands under another category and is
                           // written in the other case: names must differ across the whole list,
                           // not just within a block. After the message Count keeps its old name.
                           SimulateInPlaceEdit(u"x");
                         },
                         [&] {
                           EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{"Duplicate name"});
                           EXPECT_NE(FindNode(d.VarTree, "Count"), nullptr);
                           // A category, and a variable name beginning with blanks.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Other"));
                           Click(d.EditB);
                           // The name is typed without the category's marking blank, and the
                           // dialog adds it: the stored entry is " Misc".
                           SimulateInPlaceEdit(u"Misc");
                         },
                         [&] {
                           ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
                           SimulateKey(d.VarTree, VK_F2);
                           // The typed blanks are dropped and the entry becomes "Y". Kept, a
                           // leading blank would turn the variable into a category in the stored
                           // list, where that blank is the only mark.
                           SimulateInPlaceEdit(u"  Y");
                         },
                         [&] {
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Y"));
                           SimulateKey(d.VarTree, VK_F2);
                           SimulateInPlaceEdit(u"   ");
                         },
                         [&] {
                           EXPECT_NE(FindNode(d.VarTree, "Y"), nullptr) << "a blank name is not taken";
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()),
            (std::vector<std::string>{" Totals=", "TOTAL=<Orders.\"Total\">", "Count=1", " Misc=", "Y=2"}));
}

TEST_F(VariablesEditor, NewEntriesGoToTheEndOfTheirBlockAndACategoryGoesWithItsVariables) {
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // Trace: Insert on Totals adds New Variable1 after Count, and the
                           // button with X selected adds New Variable2 to Other. Deleting Other
                           // takes X and New Variable2 with it, so that number is free again. The
                           // last variable, added with the root selected, goes under New Category1
                           // and is once more called New Variable2.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Totals"));
                           SimulateKey(d.VarTree, VK_INSERT);
                           ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
                           Click(d.NewVarB);
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Other"));
                           SimulateKey(d.VarTree, VK_DELETE);
                           Click(d.NewCategoryB);
                           // The root selected: the root's last child.
                           ClickNode(d.VarTree, d.VarTree->Items()->GetFirstNode());
                           Click(d.NewVarB);
                           EXPECT_EQ(TreeLines(d.VarTree),
                                     (std::vector<std::string>{"Variables", "  Totals", "    Total", "    Count",
                                                               "    New Variable1", "  New Category1",
                                                               "    New Variable2"}));
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()),
            (std::vector<std::string>{" Totals=", "Total=<Orders.\"Total\">", "Count=1", "New Variable1=",
                                      " New Category1=", "New Variable2="}));
}

TEST_F(VariablesEditor, CancelLeavesTheReportsListAndAnEmptyListStartsWithACategory) {
  {
    TfrxVarEditorForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             ClickNode(d.VarTree, FindNode(d.VarTree, "Totals"));
                             SimulateKey(d.VarTree, VK_DELETE);
                             SimulateKey(d.VarTree, VK_ESCAPE);
                           }}),
              mrCancel);
  }
  // Two categories and three variables: the deletion of Totals and its block was made in the
  // dialog's copy, and Escape threw the copy away. The list is then emptied for the second half,
  // after the first dialog has been destroyed at the end of its block.
  EXPECT_EQ(Report->Variables()->Count(), 5);
  Report->Variables()->Clear();
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(TreeLines(d.VarTree), std::vector<std::string>{"(no variables defined)"});
                           // In an empty list the button adds nothing, because there is no
                           // category to put the variable in. Insert acts by the state of the
                           // list: the first press makes the category, the second a variable under
                           // it.
                           Click(d.NewVarB);
                           EXPECT_EQ(d.Variables()->Count(), 0) << "no variable without a category";
                           SimulateKey(d.VarTree, VK_INSERT);
                           SimulateKey(d.VarTree, VK_INSERT);
                           EXPECT_EQ(TreeLines(d.VarTree), (std::vector<std::string>{"Variables", "  New Category1",
                                                                                     "    New Variable1"}));
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()), (std::vector<std::string>{" New Category1=", "New Variable1="}));
}

// Every kind of change reaches the dialog's own list only: after Cancel the report's list is
// as it was, while the dialog's list has the change.
TEST_F(VariablesEditor, EachKindOfChangeStaysInTheDialogUntilOk) {
  const std::vector<std::string> before = VarLines(Report->Variables());
  // One row is one edit: change performs it on the dialog it is handed, and copy is the dialog's
  // list expected afterwards. Each row gets a new dialog, which starts from the report's unchanged
  // list, so the rows do not build on each other.
  struct Case {
    const char* name;
    std::function<void(TfrxVarEditorForm&)> change;
    std::vector<std::string> copy;
  };
  const Case cases[] = {
      {"new category", [](TfrxVarEditorForm& d) { Click(d.NewCategoryB); },
       {" Totals=", "Total=<Orders.\"Total\">", "Count=1", " Other=", "X=2", " New Category1="}},
      {"new variable",
       [](TfrxVarEditorForm& d) {
         ClickNode(d.VarTree, FindNode(d.VarTree, "Totals"));
         Click(d.NewVarB);
       },
       {" Totals=", "Total=<Orders.\"Total\">", "Count=1", "New Variable1=", " Other=", "X=2"}},
      {"rename",
       [](TfrxVarEditorForm& d) {
         ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
         SimulateKey(d.VarTree, VK_F2);
         SimulateInPlaceEdit(u"Z");
       },
       {" Totals=", "Total=<Orders.\"Total\">", "Count=1", " Other=", "Z=2"}},
      {"expression",
       [](TfrxVarEditorForm& d) {
         ClickNode(d.VarTree, FindNode(d.VarTree, "Count"));
         // Typing alone leaves the text pending in the memo. Selecting another node is what stores
         // it, so without the move to X this row would not show Count=7 in the dialog's list.
         TypeInto(d.ExprMemo, u"7");
         ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
       },
       {" Totals=", "Total=<Orders.\"Total\">", "Count=7", " Other=", "X=2"}},
      {"delete",
       [](TfrxVarEditorForm& d) {
         ClickNode(d.VarTree, FindNode(d.VarTree, "Other"));
         Click(d.DeleteB);
       },
       {" Totals=", "Total=<Orders.\"Total\">", "Count=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrxVarEditorForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] { c.change(d); },
                           [&] {
                             // Both lists are compared while the dialog is still open: the change
                             // has reached the copy, the report has not seen it. The comparison
                             // after Cancel then shows that closing does not write it either.
                             EXPECT_EQ(VarLines(Report->Variables()), before);
                             EXPECT_EQ(VarLines(d.Variables()), c.copy);
                             Click(d.CancelB);
                           }}),
              mrCancel);
    EXPECT_EQ(VarLines(Report->Variables()), before);
  }
  // OK without a change gives the report the same list.
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] { Click(d.OkB); }}), mrOk);
  EXPECT_EQ(VarLines(Report->Variables()), before);
}

TEST_F(VariablesEditor, AListWithoutCategoriesIsEditedAsOneBlockUnderTheRoot) {
  // None of the names starts with a blank, so there is no category and the variables hang directly
  // under the root. Unlike in an empty list, a new variable is accepted here and goes to the end,
  // after C, although the deleted B stood in the middle.
  SetVars(Report->Variables(), {{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}});
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(TreeLines(d.VarTree), (std::vector<std::string>{"Variables", "  A", "  B", "  C"}));
                           ClickNode(d.VarTree, FindNode(d.VarTree, "B"));
                           EXPECT_EQ(U8(d.ExprMemo->Text()), "2");
                           SimulateKey(d.VarTree, VK_DELETE);
                           Click(d.NewVarB);
                           ClickNode(d.VarTree, FindNode(d.VarTree, "A"));
                           SimulateKey(d.VarTree, VK_F2);
                           SimulateInPlaceEdit(u"First");
                         },
                         [&] {
                           EXPECT_EQ(TreeLines(d.VarTree),
                                     (std::vector<std::string>{"Variables", "  First", "  C", "  New Variable1"}));
                           Click(d.OkB);
                         }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()), (std::vector<std::string>{"First=1", "C=3", "New Variable1="}));
}

TEST(VariablesEditorList, LinesBackAndForth) {
  // The line format turns the list's marking round: in the list a category has the leading blank,
  // in the lines a variable has it. " Totals" becomes "Totals" and "Sum" becomes " Sum". Values
  // are not part of the lines, so going back needs the old list to look them up.
  TfrxVariables values;
  SetVars(&values, {{u" Totals", u""}, {u"Sum", u"<A>"}, {u"Count", u"7"}});
  TStringList lines;
  TfrxVarEditorForm::ListToLines(&values, &lines);
  EXPECT_EQ(Lines(&lines), (std::vector<std::string>{"Totals", " Sum", " Count"}));

  struct {
    std::vector<const char16_t*> In;
    std::vector<std::string> Out;
  } cases[] = {
      // A leading blank marks a variable; blank lines go; values follow their names.
      {{u"Totals", u" Sum", u"", u"   ", u"Totals2", u" count"}, {" Totals=", "Sum=<A>", " Totals2=", "count=7"}},
      // A repeated name keeps its first place (the value is the same).
      {{u"Totals", u" Sum", u" New", u" SUM"}, {" Totals=", "Sum=<A>", "New=", "SUM=<A>"}},
      // Two blanks: the second belongs to the name.
      {{u"  Odd"}, {" Odd="}},
  };
  // In the first case " count" finds the value of Count without regard to case, giving "count=7":
  // the value comes from the old entry, the spelling from the line. In the last case one of the
  // two blanks is used up as the mark, which leaves " Odd" as the name.
  for (const auto& c : cases) {
    TStringList in;
    for (const char16_t* l : c.In) in.Add(l);
    TfrxVariables out;
    TfrxVarEditorForm::LinesToList(&in, &values, &out);
    std::vector<std::string> got = VarLines(&out);
    // A repeated name is one entry under its first spelling.
    if (c.Out.size() == 4 && c.Out[3] == "SUM=<A>") {
      // The expected row has a fourth entry, "SUM=<A>", which serves here to recognise the case.
      // The list itself holds three: " SUM" falls on the existing Sum and adds nothing.
      EXPECT_EQ(got, (std::vector<std::string>{" Totals=", "Sum=<A>", "New="}));
      continue;
    }
    EXPECT_EQ(got, c.Out);
  }
  // Names are cut at 255 characters after the marking blank.
  TStringList longLine;
  // The blank in front makes the line a variable, whose stored name has no mark of its own. The
  // name's size is therefore exactly the cut length, 255 out of 10000.
  longLine.Add(u" " + StringOfChar(u'n', 10000));
  TfrxVariables out;
  TfrxVarEditorForm::LinesToList(&longLine, &values, &out);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out.Items(0)->Name().size(), 255u);
}

TEST_F(VariablesEditor, TheListEditorRebuildsTheListKeepingValuesByName) {
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // Armed before the click, because Click(d.EditListB) runs the strings
                           // editor modally and comes back after it has closed. The checks below
                           // the click therefore already see the rebuilt tree.
                           OnNextModal<TfrxStringsEditorForm>([](TfrxStringsEditorForm* f) {
                             EXPECT_EQ(Lines(f->Memo->Lines()),
                                       (std::vector<std::string>{"Totals", " Total", " Count", "Other", " X"}));
                             // X and Total change places between the categories and keep their
                             // values, since values are looked up by name. Sum is new and gets an
                             // empty value, Count is left out and disappears, and the empty line
                             // makes no entry.
                             f->Memo->Lines()->SetText(u"Totals\n X\n\n Sum\nOther\n Total\n");
                             f->SetModalResult(mrOk);
                           });
                           Click(d.EditListB);
                           EXPECT_EQ(TreeLines(d.VarTree), (std::vector<std::string>{"Variables", "  Totals", "    X",
                                                                                     "    Sum", "  Other", "    Total"}));
                           EXPECT_EQ(d.VarTree->Selected(), d.VarTree->Items()->GetFirstNode());
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()), (std::vector<std::string>{" Totals=", "X=2", "Sum=", " Other=",
                                                                     "Total=<Orders.\"Total\">"}));
}

TEST_F(VariablesEditor, SaveAndLoadRoundTripAndABadFileLeavesTheCopy) {
  WriteFile("broken.fd3", "<?xml version=\"1.0\"?><variables><item Name=\"A\" Value=\"1\"/><item");
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // The pending edit is stored before the list is written.
                           ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
                           TypeInto(d.ExprMemo, u"42");
                           Dialogs.AnswerFile(Path("saved.fd3"));
                           Click(d.SaveB);
                           ClickNode(d.VarTree, FindNode(d.VarTree, "Totals"));
                           SimulateKey(d.VarTree, VK_DELETE);
                           // The answer is queued before the click, because the click opens the
                           // file dialog at once and the responder needs it by then. The file
                           // breaks off inside its second item, so one item could be read before
                           // the error; that A must not show up in the dialog's list.
                           Dialogs.AnswerFile(Path("broken.fd3"));
                           Click(d.LoadB);
                           EXPECT_EQ(Messages(Dialogs).size(), 1u) << "the broken file is reported";
                           EXPECT_EQ(VarLines(d.Variables()), (std::vector<std::string>{" Other=", "X=42"}));
                           Dialogs.AnswerFile(Path("saved.fd3"));
                           Click(d.LoadB);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(VarLines(Report->Variables()),
            (std::vector<std::string>{" Totals=", "Total=<Orders.\"Total\">", "Count=1", " Other=", "X=42"}));
  ASSERT_GE(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Filter), "Dictionary (*.fd3)|*.fd3");
}

TEST_F(VariablesEditor, SplitterSizesComeFromTheSettingsAndGoBack) {
  {
    // The ini object lives in its own block and is released before the dialog is created, so the
    // settings are in place when the dialog reads them.
    std::unique_ptr<TCustomIniFile> ini(Report->GetIniFile());
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Split1Pos", 120);
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Split2Pos", 250);
    ini->WriteBool(u"Form4.TfrxVarEditorForm", u"Visible", false);
  }
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.ExprMemo->Height(), 120);
                           EXPECT_EQ(d.Panel->Width(), 250);
                           EXPECT_EQ(d.DataTree()->Tabs()->Parent(), d.Panel);
                           // Only the panel is widened, from 250 to 300, so afterwards Split2Pos
                           // must be 300 while Split1Pos stays at 120. Cancel discards the edited
                           // variables but not the layout.
                           d.Panel->SetWidth(300);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  std::unique_ptr<TCustomIniFile> ini(Report->GetIniFile());
  EXPECT_EQ(ini->ReadInteger(u"Form4.TfrxVarEditorForm", u"Split1Pos", 0), 120);
  EXPECT_EQ(ini->ReadInteger(u"Form4.TfrxVarEditorForm", u"Split2Pos", 0), 300);
}

// A placement stored at a hide ("Visible" false) puts the next dialog where and as large as it
// was, shown; its hide stores the placement again.
TEST_F(VariablesEditor, TheStoredPlacementComesBackShownAndGoesBackAtTheHide) {
  {
    std::unique_ptr<TCustomIniFile> ini(Report->GetIniFile());
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Left", 40);
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Top", 30);
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Width", 600);
    ini->WriteInteger(u"Form4.TfrxVarEditorForm", u"Height", 500);
    ini->WriteBool(u"Form4.TfrxVarEditorForm", u"Visible", false);
  }
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_TRUE(d.Visible());
                           EXPECT_EQ(d.Left(), 40);
                           EXPECT_EQ(d.Top(), 30);
                           EXPECT_EQ(d.Width(), 600);
                           EXPECT_EQ(d.Height(), 500);
                           // The change of width comes after the stored placement has been
                           // checked, so reading back 640 proves that hiding wrote the current
                           // size, and 500 that the height was left as it was.
                           d.SetWidth(640);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  std::unique_ptr<TCustomIniFile> ini(Report->GetIniFile());
  EXPECT_EQ(ini->ReadInteger(u"Form4.TfrxVarEditorForm", u"Width", 0), 640);
  EXPECT_EQ(ini->ReadInteger(u"Form4.TfrxVarEditorForm", u"Height", 0), 500);
  // The default passed is true, so a missing entry would fail here as well: false has to come from
  // the file.
  EXPECT_FALSE(ini->ReadBool(u"Form4.TfrxVarEditorForm", u"Visible", true));
}

TEST_F(VariablesEditor, ADoubleClickInTheDataTreeInsertsAtTheCaretAndIsStored) {
  TfrxVarEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           ClickNode(d.VarTree, FindNode(d.VarTree, "X"));
                           d.DataTree()->ShowTab(1);
                           TTreeView* vars = d.DataTree()->VariablesTree;
                           TTreeNode* total = FindNode(vars, "Total");
                           ASSERT_NE(total, nullptr);
                           vars->SetSelected(total);
                           // Typing an empty text clears X's old expression "2", so the memo
                           // afterwards holds exactly what the double click inserted. The node is
                           // then selected again, since the typing happened in another control.
                           TypeInto(d.ExprMemo, u"");
                           vars->SetSelected(total);
                           // The rectangle of the node's text, not of its whole row: the double
                           // click is aimed at the middle of the label.
                           const TRect r = total->DisplayRect(true);
                           SimulateDblClick(vars, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                           EXPECT_EQ(U8(d.ExprMemo->Text()), "<Total>");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // The inserted text was still pending in the memo when OK was clicked, so OK must store it
  // first. X is the last entry of the list, hence back().
  EXPECT_EQ(VarLines(Report->Variables()).back(), "X=<Total>");
}

// --- style editor

class StyleEditor : public ReportDialogTest {
 protected:
  void SetUp() override {
    ReportDialogTest::SetUp();
    // Three names in a fixed order, on which the tests below rely by index. The red first style
    // lets the load test tell a style that was read back whole from one that has just the name.
    for (const char16_t* n : {u"Title", u"Header", u"Data"}) Report->Styles()->Add()->SetName(n);
    Report->Styles()->Items(0)->SetColor(clRed);
  }
  std::vector<std::string> Names(TfrxStyles* S) {
    std::vector<std::string> v;
    for (Integer i = 0; i < S->Count(); ++i) v.push_back(U8(S->Items(i)->Name()));
    return v;
  }
};

TEST_F(StyleEditor, DeletingTheLastAndTheOnlyStyle) {
  TfrxStyleEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(d.StylesTV->Selected(), d.StylesTV->Items()->Item(0));
                           EXPECT_TRUE(d.DefCB->Checked());
                           Shot(d, "styles.png");
                           // Deleting the last style moves the selection to the one before it,
                           // Data to Header and Header to Title. Deleting the only one left
                           // selects nothing, and the three buttons that need a style are then
                           // disabled.
                           ClickNode(d.StylesTV, d.StylesTV->Items()->Item(2));
                           Click(d.DeleteB);
                           EXPECT_EQ(U8(d.SelectedStyle()->Name()), "Header");
                           Click(d.DeleteB);
                           EXPECT_EQ(U8(d.SelectedStyle()->Name()), "Title");
                           EXPECT_TRUE(d.ColorB->Enabled());
                           Click(d.DeleteB);
                           EXPECT_EQ(d.SelectedStyle(), nullptr);
                           for (TButton* b : {d.ColorB, d.FontB, d.FrameB}) EXPECT_FALSE(b->Enabled());
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  EXPECT_EQ(Names(Report->Styles()), (std::vector<std::string>{"Title", "Header", "Data"}));
}

TEST_F(StyleEditor, AddRenameAndOk) {
  TfrxStyleEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           Click(d.AddB);
                           ASSERT_TRUE(d.StylesTV->IsEditing());
                           SimulateInPlaceEdit(u"Footer");
                         },
                         [&] {
                           Click(d.AddB);
                           // "header" equals the existing Header when case is ignored, so it is
                           // refused and the new style stays in the list under its default name,
                           // Style1. Further down "HEADER" is accepted, because there the entry
                           // being renamed is Header itself.
                           SimulateInPlaceEdit(u"header");
                         },
                         [&] {
                           // The model's text for a duplicate style name (no string table has it).
                           EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{"clDupName"});
                           EXPECT_EQ(U8(d.StylesTV->Selected()->Text()), "Style1");
                           ClickNode(d.StylesTV, d.StylesTV->Items()->Item(1));
                           SimulateKey(d.StylesTV, VK_F2);
                           SimulateInPlaceEdit(u"HEADER");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(Names(Report->Styles()), (std::vector<std::string>{"Title", "HEADER", "Data", "Footer", "Style1"}));
}

TEST_F(StyleEditor, SavingForcesTheStyleExtensionAndLoadingReplacesTheCopyOnlyWhenTheFileReads) {
  // Two different failures: this file is well-formed XML with another root element, the next one
  // breaks off inside an item. The first loads as a list of no styles, while the second is
  // reported and leaves the dialog's styles alone.
  WriteFile("other-root.fs3", "<?xml version=\"1.0\"?><variables><item Name=\"A\"/></variables>");
  WriteFile("broken.fs3", "<?xml version=\"1.0\"?><style><item Name=\"A\"");
  // While it exists this component supplies the start folders of the open and save dialogs, so it
  // is made before the dialog is used. It has no owner and is deleted by hand below.
  auto* comp = new TfrxDesigner(nullptr);
  comp->SetOpenDir(Path("open"));
  comp->SetSaveDir(Path("save"));
  TfrxStyleEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // The chosen name "sheet.txt" is written as "sheet.fs3" and "plain" as
                           // "plain.fs3": a foreign extension is replaced, a missing one added.
                           // The file checks at the end confirm both.
                           Dialogs.AnswerFile(Path("sheet.txt"));
                           Click(d.SaveB);
                           Dialogs.AnswerFile(Path("plain"));
                           Click(d.SaveB);
                           Click(d.DeleteB);
                           Dialogs.AnswerFile(Path("broken.fs3"));
                           Click(d.LoadB);
                           EXPECT_EQ(Messages(Dialogs).size(), 1u);
                           EXPECT_EQ(Names(d.Styles()), (std::vector<std::string>{"Header", "Data"}));
                           Dialogs.AnswerFile(Path("sheet.fs3"));
                           Click(d.LoadB);
                           ASSERT_EQ(Names(d.Styles()), (std::vector<std::string>{"Title", "Header", "Data"}));
                           EXPECT_EQ(d.Styles()->Items(0)->Color(), clRed);
                           Dialogs.AnswerFile(Path("other-root.fs3"));
                           Click(d.LoadB);
                           EXPECT_EQ(d.Styles()->Count(), 0);
                         },
                         [&] { Click(d.CancelB); }}),
            mrCancel);
  delete comp;
  EXPECT_TRUE(fs::exists(Dir / "sheet.fs3"));
  EXPECT_TRUE(fs::exists(Dir / "plain.fs3"));
  EXPECT_FALSE(fs::exists(Dir / "sheet.txt"));
  const auto& shown = Dialogs.Shown();
  // The record is in order of appearance: entries 0 and 1 are the two save dialogs, entry 2 the
  // open dialog for the broken file. Its error message comes after that, so these indexes are not
  // shifted by it.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(U8(shown[0].Filter), "Style (*.fs3)|*.fs3");
  EXPECT_EQ(U8(shown[0].InitialDir), U8(Path("save")));
  EXPECT_EQ(shown[2].Kind, TDialogKind::OpenFile);
  EXPECT_EQ(U8(shown[2].InitialDir), U8(Path("open")));
  EXPECT_EQ(Names(Report->Styles()), (std::vector<std::string>{"Title", "Header", "Data"}));
}

TEST_F(StyleEditor, TheDefaultCharsetBoxDecidesTheFontsCharset) {
  auto symbolFont = [](const char16_t* Name) {
    TDialogResponse r;
    r.Result = mrOk;
    r.Font.Name = Name;
    r.Font.Size = 12;
    r.Font.Charset = SYMBOL_CHARSET;
    return r;
  };
  // The two answers are used in the order queued: Symbol for the first click on the font button,
  // Wingdings for the second. Both carry SYMBOL_CHARSET, so any difference in the stored charset
  // comes from the check box.
  Dialogs.Queue(symbolFont(u"Symbol"));
  Dialogs.Queue(symbolFont(u"Wingdings"));
  TfrxStyleEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // With the box off, Title keeps the charset the font dialog returned.
                           // Header still has it on, so the same answer ends as DEFAULT_CHARSET
                           // there. The box shows the selected style's state, and switching back
                           // to Title must find it off.
                           Click(d.DefCB);
                           EXPECT_FALSE(d.DefCB->Checked());
                           Click(d.FontB);
                           EXPECT_EQ(d.SelectedStyle()->Font()->Charset(), SYMBOL_CHARSET);
                           // Another style and back: the box follows the style.
                           ClickNode(d.StylesTV, d.StylesTV->Items()->Item(1));
                           EXPECT_TRUE(d.DefCB->Checked());
                           Click(d.FontB);
                           EXPECT_EQ(d.SelectedStyle()->Font()->Charset(), DEFAULT_CHARSET);
                           ClickNode(d.StylesTV, d.StylesTV->Items()->Item(0));
                           EXPECT_FALSE(d.DefCB->Checked());
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(Report->Styles()->Items(0)->Font()->Name()), "Symbol");
  EXPECT_EQ(Report->Styles()->Items(0)->Font()->Charset(), SYMBOL_CHARSET);
  EXPECT_EQ(U8(Report->Styles()->Items(1)->Font()->Name()), "Wingdings");
  EXPECT_EQ(Report->Styles()->Items(1)->Font()->Charset(), DEFAULT_CHARSET);
}

TEST_F(StyleEditor, TheColourSelectorSetsTheColourAndTheSampleIsCentred) {
  Report->Styles()->Items(0)->SetColor(static_cast<TColor>(0x00FF00));
  TfrxStyleEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           // The sample: the style's fill as a block in the middle of the box.
                           ProcessPendingEvents();
                           TBitmap bmp;
                           GrabControl(&d, &bmp);
                           const Integer W = d.PaintBox->Width(), H = d.PaintBox->Height();
                           const Integer X0 = d.PaintBox->Left(), Y0 = d.PaintBox->Top();
                           // The bounds start inside out, so the first matching pixel sets all
                           // four of them. If nothing matches, r stays at -1, which the assertion
                           // below takes as no sample drawn.
                           Integer l = W, t = H, r = -1, b = -1;
                           for (Integer y = 0; y < H; ++y)
                             for (Integer x = 0; x < W; ++x)
                               if (bmp.Canvas()->Pixel(X0 + x, Y0 + y) == static_cast<TColor>(0x00FF00)) {
                                 l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                               }
                           ASSERT_GE(r, 0) << "no sample drawn";
                           // Compares the gap on the left with the gap on the right. In a box 100
                           // wide, a block from 20 to 79 has gaps of 20 and 100 - 1 - 79 = 20. One
                           // pixel of difference is allowed, as an odd remainder cannot be split
                           // evenly.
                           EXPECT_NEAR(l, W - 1 - r, 1);
                           EXPECT_NEAR(t, H - 1 - b, 1);
                           EXPECT_GT(r - l, 60) << "the text with its gaps of 20";
                           Click(d.ColorB);
                         },
                         [&] {
                           // The click on the colour button of the step before opened the selector
                           // on a form of its own, to which the dialog gives no access here. It is
                           // found by going through the direct controls of each form on the
                           // screen, and both loops stop at the first hit.
                           TfrxColorSelector* selector = nullptr;
                           for (Integer i = 0; i < Screen->FormCount() && !selector; ++i) {
                             TCustomForm* f = Screen->Forms(i);
                             for (Integer c = 0; c < f->ControlCount() && !selector; ++c)
                               selector = ObjectAs<TfrxColorSelector>(f->Controls(c));
                           }
                           ASSERT_NE(selector, nullptr);
                           EXPECT_EQ(selector->Tag(), 20);
                           // The first swatch.
                           SimulateClick(selector, 10, 10);
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  // Shows that the click replaced the green set at the start; which colour the first swatch has is
  // left open.
  EXPECT_NE(Report->Styles()->Items(0)->Color(), static_cast<TColor>(0x00FF00));
}

// --- report settings

using ReportSettings = ReportDialogTest;

TEST_F(ReportSettings, ShowsAndWritesTheGeneralOptions) {
  Report->PrintOptions()->FPrinter = u"Office laser";
  Report->PrintOptions()->FCopies = 2;
  Report->PrintOptions()->FCollate = false;
  Report->ReportOptions()->SetPassword(u"secret");
  Report->ReportOptions()->FName = u"Sales";
  Report->ReportOptions()->FVersionMajor = u"3";
  TfrxReportEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.PrintersLB->Items()),
                                     (std::vector<std::string>{"Default", "Office laser", "cups-pdf"}));
                           EXPECT_EQ(d.PrintersLB->ItemIndex(), 1);
                           EXPECT_EQ(U8(d.CopiesE->Text()), "2");
                           EXPECT_FALSE(d.CollateCB->Checked());
                           EXPECT_EQ(U8(d.PasswordE->Text()), "secret");
                           EXPECT_EQ(U8(d.InheritStateL->Caption()), "This report is not inherited.");
                           EXPECT_FALSE(d.DetachRB->Enabled());
                           EXPECT_TRUE(d.DontChangeRB->Checked());
                           Shot(d, "report-settings.png");
                           // The events are run after the page change so that the new page is
                           // painted before the picture is taken.
                           d.PageControl->SetActivePage(d.InheritTS);
                           ProcessPendingEvents();
                           Shot(d, "report-settings-inheritance.png");
                           d.PageControl->SetActivePage(d.DescriptionTS);
                           ProcessPendingEvents();
                           EXPECT_EQ(U8(d.NameE->Text()), "Sales");
                           EXPECT_EQ(U8(d.MajorE->Text()), "3");
                           Shot(d, "report-settings-description.png");
                           TypeInto(d.AuthorE, u"Ann");
                           d.PageControl->SetActivePage(d.GeneralTS);
                           d.PrintersLB->SetFocus();
                           // Home moves the selection from Office laser at index 1 to the first
                           // entry, "Default", which is the printer name the report must have
                           // after OK. The report's name is not touched in the dialog and has to
                           // come through OK unchanged.
                           SimulateKey(d.PrintersLB, VK_HOME);
                           TypeInto(d.CopiesE, u"3");
                           Click(d.DoublePassCB);
                           TypeInto(d.PasswordE, u"new");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(Report->PrintOptions()->FPrinter), "Default");
  EXPECT_EQ(Report->PrintOptions()->FCopies, 3);
  EXPECT_TRUE(Report->EngineOptions()->DoublePass());
  EXPECT_EQ(U8(Report->ReportOptions()->Password()), "new");
  EXPECT_EQ(U8(Report->ReportOptions()->FAuthor), "Ann");
  EXPECT_EQ(U8(Report->ReportOptions()->FName), "Sales");
}

TEST_F(ReportSettings, AHiddenPasswordIsNeitherShownNorChanged) {
  // With a hidden password set, the edit is disabled and empty although the ordinary password is
  // "one". OK must not write that empty text back: both passwords are compared afterwards.
  Report->ReportOptions()->SetPassword(u"one");
  Report->ReportOptions()->SetHiddenPassword(u"two");
  TfrxReportEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_FALSE(d.PasswordE->Enabled());
                           EXPECT_EQ(U8(d.PasswordE->Text()), "");
                           EXPECT_EQ(d.PasswordE->Color(), static_cast<TColor>(8421504));
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(Report->ReportOptions()->Password()), "one");
  EXPECT_EQ(U8(Report->ReportOptions()->HiddenPassword()), "two");
}

TEST_F(ReportSettings, ABadCopiesTextKeepsTheDialogOpenAndWritesNothing) {
  Report->PrintOptions()->FPrinter = u"Office laser";
  TfrxReportEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           d.PrintersLB->SetFocus();
                           // The printer and the collate box are changed first, and validly. That
                           // the report still has its old values after five refused clicks on OK
                           // shows that the copies are checked before anything is written.
                           SimulateKey(d.PrintersLB, VK_DOWN);
                           Click(d.CollateCB);
                           // No number, two values below one, an empty text and a number beyond 32
                           // bits: each brings up one message, hence the five counted below. " 4 "
                           // is then accepted as 4, so blanks around the number do no harm.
                           for (const char16_t* bad : {u"abc", u"0", u"-2", u"", u"99999999999"}) {
                             TypeInto(d.CopiesE, bad);
                             Click(d.OkB);
                             EXPECT_TRUE(d.Visible()) << U8(bad);
                           }
                           EXPECT_EQ(Messages(Dialogs).size(), 5u);
                           EXPECT_EQ(U8(Report->PrintOptions()->FPrinter), "Office laser");
                           EXPECT_TRUE(Report->PrintOptions()->FCollate);
                           TypeInto(d.CopiesE, u" 4 ");
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_EQ(U8(Report->PrintOptions()->FPrinter), "cups-pdf");
  EXPECT_FALSE(Report->PrintOptions()->FCollate);
  EXPECT_EQ(Report->PrintOptions()->FCopies, 4);
}

TEST_F(ReportSettings, TheTemplateFolderAndInheritingWithANameClash) {
  fs::create_directories(Dir / "templates");
  // The template holds an object named as one of the report's.
  {
    TfrxReport base(nullptr);
    auto* p = new TfrxReportPage(&base);
    p->SetName(u"Page1");
    auto* m = new TfrxMemoView(p);
    m->SetName(u"Memo1");
    m->SetText(u"from the template");
    base.SaveToFile(Path("templates/base.do3"));
  }
  auto* own = new TfrxMemoView(Page);
  own->SetName(u"Memo1");
  WriteFile("templates/notes.txt", "not a template");
  TfrxReportEditorForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           d.PageControl->SetActivePage(d.InheritTS);
                           // The change handler is called directly, so the check of the OK button
                           // does not depend on whether setting the page from code raises the
                           // event.
                           d.PageControl->OnChange(d.PageControl);
                           EXPECT_FALSE(d.OkB->Default()) << "Return in the folder's edit stays in the dialog";
                           // A folder that does not exist gives an empty list and no closed
                           // dialog. The existing one is then confirmed with the Return character
                           // instead of the key, and of its two files the list shows base.do3 but
                           // not notes.txt.
                           TypeInto(d.PathE, Path("missing"));
                           SimulateKey(d.PathE, VK_RETURN);
                           EXPECT_TRUE(d.Visible());
                           EXPECT_EQ(d.InheritLV->Items()->Count(), 0);
                           TypeInto(d.PathE, Path("templates"));
                           SimulateChar(d.PathE, u'\r');
                           ASSERT_EQ(d.InheritLV->Items()->Count(), 1);
                           EXPECT_EQ(U8(d.InheritLV->Items()->Item(0)->Caption()), "base.do3");
                           EXPECT_EQ(d.InheritLV->Items()->Item(0)->ImageIndex(), 5);
                           Click(d.InheritRB);
                           d.InheritLV->SetSelected(d.InheritLV->Items()->Item(0));
                           // Armed in this step although the dialog appears in the next one, when
                           // OK meets the two objects named Memo1. The queued tries bridge the
                           // time until then.
                           OnNextModal<TfrxInheritErrorForm>([](TfrxInheritErrorForm* f) {
                             f->RenameRB->SetChecked(true);
                             f->SetModalResult(mrOk);
                           });
                         },
                         [&] { Click(d.OkB); }}),
            mrOk);
  EXPECT_NE(U8(Report->ParentReport()).find("base.do3"), std::string::npos);
  EXPECT_NE(Report->FindObject(u"Memo1"), nullptr);
  // Memo1 must now be the template's object. The pointer own is compared but never followed, so
  // the check does not depend on the object still being there.
  EXPECT_NE(Report->FindObject(u"Memo1"), own) << "the report's own object was renamed";
}

TEST(InheritErrorWindow, CaptionsChoicesAndRightToLeft) {
  {
    TfrxInheritErrorForm form(Application);
    EXPECT_EQ(U8(form.Caption()), "Inherit error");
    EXPECT_EQ(U8(form.MessageL->Caption()), "Base and inherited reports have duplicate objects. What should we do?");
    EXPECT_TRUE(form.DeleteRB->Checked());
    EXPECT_FALSE(form.RenameRB->Checked());
    EXPECT_EQ(U8(form.RenameRB->Caption()), "Rename duplicates");
    EXPECT_EQ(form.ClientWidth(), 256);
    EXPECT_EQ(form.ClientHeight(), 152);
    EXPECT_EQ(form.PaintBox1->Width(), 32);
    EXPECT_EQ(form.ImageList1->Count(), 1);
  }
  {  // Right to left: every control stands at its mirror image within the client area.
    TfrxInheritErrorForm ltr(Application);
    // The language takes effect when a form is built, so ltr has to be created before this line
    // and rtl after it. It is set back at once, before the checks, so that a failing one cannot
    // leave it set for later tests.
    SetUserDefaultLangIDForTesting(1037);  // Hebrew
    TfrxInheritErrorForm rtl(Application);
    SetUserDefaultLangIDForTesting(0);
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // a type of its own and the braced list could not be deduced.
    for (auto pick : {+[](TfrxInheritErrorForm& f) -> TControl* { return f.PaintBox1; },
                      +[](TfrxInheritErrorForm& f) -> TControl* { return f.RenameRB; },
                      +[](TfrxInheritErrorForm& f) -> TControl* { return f.OkB; }}) {
      // The right edge becomes the left edge, measured from the other side. In the client width of
      // 256, a control 32 wide that stands at 10 moves to 256 - 10 - 32 = 214.
      EXPECT_EQ(pick(rtl)->Left(), ltr.ClientWidth() - pick(ltr)->Left() - pick(ltr)->Width());
      EXPECT_EQ(pick(rtl)->Top(), pick(ltr)->Top());
    }
  }
}

TEST_F(ReportSettings, BrowsingChangesTheWindowsTemplateFolderEvenOnCancel) {
  fs::create_directories(Dir / "t");
  // b is written before a, so the expected order a, b comes from sorting and not from the order of
  // creation. The .fr3 file must not be listed. The contents are just "x", so the listing goes by
  // file name and does not need a readable report.
  for (const char* n : {"b.do3", "a.do3", "c.fr3"}) WriteFile(std::string("t/") + n, "x");
  // A real designer window instead of the fixture's TTestDesigner, because the folder chosen in
  // the dialog is checked on the window itself, after the dialog has been cancelled and destroyed.
  auto* window = new TfrxDesignerForm(nullptr, Report.get());
  Report->SetDesigner(window);
  window->SetBounds(0, 0, 900, 600);
  window->Show();
  Dialogs.AnswerFolder(Path("t"));
  {
    TfrxReportEditorForm d(window);
    EXPECT_EQ(RunModal(d, {[&] {
                             d.PageControl->SetActivePage(d.InheritTS);
                             Click(d.BrowseB);
                             EXPECT_EQ(U8(d.PathE->Text()), U8(Path("t")));
                             EXPECT_EQ(Lines(d.Templates()),
                                       (std::vector<std::string>{U8(Path("t/a.do3")), U8(Path("t/b.do3"))}));
                           },
                           [&] { Click(d.CancelB); }}),
              mrCancel);
  }
  EXPECT_EQ(U8(window->TemplatePath()), U8(Path("t")));
  const TDialogRequest& folder = Dialogs.Shown().front();
  EXPECT_EQ(folder.Kind, TDialogKind::Folder);
  window->SetModified(false);
  window->Close();
  Application->ProcessMessages();
}

// --- report datasets

class ReportDatasets : public ReportDialogTest {
 protected:
  void SetUp() override {
    ReportDialogTest::SetUp();
    Zeta = AddDataSet(u"zeta");
    // The datasets are enabled in an order that differs from the order of their names, so a sorted
    // list in the dialog cannot come from here. The casts give the braced list one element type.
    for (TfrxDataSet* ds : {static_cast<TfrxDataSet*>(Orders), static_cast<TfrxDataSet*>(Zeta),
                            static_cast<TfrxDataSet*>(Customers)})
      Report->EnabledDataSets()->Add(ds);
    Report->DataSets()->Add(Zeta);
    // The dialog's last size outlives the dialog object. Without this reset, the size left by one
    // test would be the starting size in the next.
    TfrxReportDataForm::ResetLastSize();
  }
  std::vector<std::string> Used() {
    std::vector<std::string> v;
    for (Integer i = 0; i < Report->DataSets()->Count(); ++i) v.push_back(U8(Report->DataSets()->Items(i)->DataSetName()));
    return v;
  }
  TfrxUserDataSet* Zeta = nullptr;
};

TEST_F(ReportDatasets, TicksInNameOrderAndOkAddsTheTickedInListOrder) {
  // A dataset that belongs to another report is not offered.
  TfrxReport other(nullptr);
  // Owned by the local report other, which dies at the end of the test body, before TearDown. That
  // is why the entry is taken out of EnabledDataSets by name on the last line: the fixture's
  // report would otherwise keep a pointer to a freed dataset.
  auto* foreign = new TfrxUserDataSet(&other);
  foreign->SetUserName(u"Foreign");
  Report->EnabledDataSets()->Add(foreign);
  TfrxReportDataForm d(Designer.get());
  EXPECT_EQ(RunModal(d, {[&] {
                           EXPECT_EQ(Lines(d.DatasetsLB->Items()), (std::vector<std::string>{"Customers", "Orders", "zeta"}));
                           EXPECT_FALSE(d.DatasetsLB->Checked(0));
                           EXPECT_TRUE(d.DatasetsLB->Checked(2));
                           Shot(d, "report-datasets.png");
                           // SetChecked changes the tick and ClickCheck then runs the reaction to
                           // a click, so the pair stands for a user's click on the box. Orders is
                           // ticked before Customers, and zeta was in use from the start, yet the
                           // result follows the dialog's list.
                           d.DatasetsLB->SetChecked(1, true);
                           d.DatasetsLB->ClickCheck();
                           d.DatasetsLB->SetChecked(0, true);
                           d.DatasetsLB->ClickCheck();
                           EXPECT_TRUE(d.DatasetsLB->Checked(2)) << "independent ticks";
                         },
                         [&] { Click(d.OKB); }}),
            mrOk);
  EXPECT_EQ(Used(), (std::vector<std::string>{"Customers", "Orders", "zeta"}));
  Report->EnabledDataSets()->Delete(u"Foreign");
}

TEST_F(ReportDatasets, OkWithNoneTickedAndTheSizeKeptForTheRun) {
  {
    TfrxReportDataForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             d.DatasetsLB->SetChecked(2, false);
                             SimulateWindowResize(&d, 300, 350);
                           },
                           [&] {
                             // With the client area 300 wide, the list keeps 8 pixels in all for
                             // its margins and the Cancel button ends 4 pixels before the right
                             // edge. The new size is checked one step after the resize.
                             EXPECT_EQ(d.DatasetsLB->Width(), 292);
                             EXPECT_EQ(d.CancelB->Left() + d.CancelB->Width(), 296);
                             Click(d.OKB);
                           }}),
              mrOk);
  }
  EXPECT_TRUE(Used().empty());
  TfrxReportDataForm again(Designer.get());
  EXPECT_EQ(RunModal(again, {[&] {
                               EXPECT_EQ(again.ClientWidth(), 300);
                               EXPECT_EQ(again.ClientHeight(), 350);
                             },
                             [&] { Click(again.CancelB); }}),
            mrCancel);
}

TEST_F(ReportDatasets, StandaloneChoosesOneConnectionFromTheRegistryStore) {
  {
    TRegistry reg;
    // Four values are written but three offered: "Number" is an integer and is left out, while the
    // name of 10000 characters is listed like the others. The registry object is released at the
    // end of the block, before the dialog reads the store.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Diva Rirazez\\Connections", true));
    reg.WriteString(u"Main", u"main.db");
    reg.WriteInteger(u"Number", 5);
    reg.WriteString(u"Archive", u"archive.db");
    reg.WriteString(StringOfChar(u'L', 10000), u"long.db");
  }
  // Written in another case than the stored "Main", so the tick expected on Main shows that the
  // name is compared without regard to case.
  Report->ReportOptions()->SetConnectionName(u"MAIN");
  auto* comp = new TfrxDesigner(nullptr);
  // The flag on this component switches the dialog from datasets to connections. The component has
  // no owner and is deleted at the end, so that later tests get the dataset list again.
  comp->SetStandalone(true);
  {
    TfrxReportDataForm d(Designer.get());
    EXPECT_EQ(U8(d.Caption()), "Connections");
    EXPECT_EQ(RunModal(d, {[&] {
                             ASSERT_EQ(d.DatasetsLB->Items()->Count(), 3) << "the number value is no connection";
                             const Integer main = d.DatasetsLB->Items()->IndexOf(u"Main");
                             const Integer archive = d.DatasetsLB->Items()->IndexOf(u"Archive");
                             EXPECT_TRUE(d.DatasetsLB->Checked(main));
                             // Here the ticks exclude each other: the reaction to the click on
                             // Archive clears Main. In the dataset list the same two calls leave
                             // the other ticks alone.
                             d.DatasetsLB->SetChecked(archive, true);
                             d.DatasetsLB->ClickCheck();
                             EXPECT_FALSE(d.DatasetsLB->Checked(main));
                           },
                           [&] { Click(d.OKB); }}),
              mrOk);
  }
  EXPECT_EQ(U8(Report->ReportOptions()->ConnectionName()), "Archive");
  {
    TfrxReportDataForm d(Designer.get());
    EXPECT_EQ(RunModal(d, {[&] {
                             // The ticks are removed without ClickCheck, so the reaction to a
                             // click plays no part. OK with nothing ticked then clears the
                             // connection name stored by the round before.
                             for (Integer i = 0; i < d.DatasetsLB->Items()->Count(); ++i) d.DatasetsLB->SetChecked(i, false);
                           },
                           [&] { Click(d.OKB); }}),
              mrOk);
  }
  EXPECT_EQ(U8(Report->ReportOptions()->ConnectionName()), "");
  delete comp;
}

}  // namespace
