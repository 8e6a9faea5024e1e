// The data tree window: its four trees, the text a drop inserts, the collapsed datasets kept
// from one designer to the next, the positions the embedding editors come back to.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxWatchForm.h"
#include "platform/ui/ExtCtrls.h"
#include "report/model/frxRes.h"
#include "report/model/frxVariables.h"
#include "script/fs_iinterpreter.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

// Fills the data tree window from reports made in the tests and reads the nodes back by their
// text. SetReport, or a designer as owner, gives the form its report; UpdateItems then fills the
// data tree, while the trees of the other tabs are made when first needed, by ShowTab or
// TreeOfTab. Find, Children and Bold inspect the result. The list of collapsed datasets is shared
// by all forms and outlives them, so the fixture empties it after each test. The last tests move
// the controls to another window and dock the form beside the report tree and the watch window.
String Res(const String& Key) { return GetResourceTable()->Get(Key); }

// A dataset whose field list fails after two fields.
class TFailingDataSet : public TfrxUserDataSet {
 public:
  using TfrxUserDataSet::TfrxUserDataSet;
  // The list already holds two names when the exception leaves, so a caller that catches it can
  // still show them. BadDatasetsAreShownOrSkipped expects just that.
  void GetFieldList(TStrings* List) override {
    List->Clear();
    List->Add(u"First");
    List->Add(u"Second");
    throw Exception(u"the connection dropped");
  }
};

class DataTree : public ::testing::Test {
 protected:
  // Datasets first: the report, declared after them, goes first and lets go of them.
  std::vector<std::unique_ptr<TfrxUserDataSet>> FDataSets;
  TfrxReport FReport{nullptr};

  // Takes ownership of DS, so it must come from new and belong to nobody else; without one, a
  // plain dataset is made. The order of the calls is the order of the datasets in an unsorted
  // tree.
  TfrxUserDataSet* AddDataSet(const String& Name, std::initializer_list<const char16_t*> Fields,
                              TfrxUserDataSet* DS = nullptr) {
    if (!DS) DS = new TfrxUserDataSet(nullptr);
    FDataSets.emplace_back(DS);
    DS->SetUserName(Name);
    for (const char16_t* f : Fields) DS->Fields()->Add(f);
    FReport.DataSets()->Add(DS);
    return DS;
  }
  // Lists the direct children only, in tree order. A null node gives an empty list, so a failed
  // search shows up as a difference and not as a crash.
  static std::vector<String> Children(TTreeNode* Node) {
    std::vector<String> v;
    for (TTreeNode* n = Node ? Node->GetFirstChild() : nullptr; n; n = n->GetNextSibling()) v.push_back(n->Text());
    return v;
  }
  // Walks the whole tree, collapsed branches included, and returns the first node whose entire
  // text matches. When several datasets have a field of the same name, the first one wins.
  static TTreeNode* Find(TTreeView* Tree, const String& Text) {
    for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == Text) return n;
    return nullptr;
  }
  // Asks the tree for the font of this one node, since the tree's own font says nothing about
  // single nodes.
  static bool Bold(TTreeView* Tree, TTreeNode* Node) {
    TFont f;
    Tree->GetItemFont(Node, &f);
    return f.Style().Contains(fsBold);
  }
  // Without this, a dataset collapsed in one test would start collapsed in the designer-owned tree
  // of a later one.
  void TearDown() override { frxCollapsedDataSets()->Clear(); }
};

TEST_F(DataTree, WindowTabsAndTreeSettings) {
  TfrxDataTreeForm f(nullptr);
  EXPECT_EQ(f.Caption(), GetResourceTable()->GetTextById(2100));
  ASSERT_EQ(f.Tabs()->Tabs()->Count(), 4);
  // Written out because the numbers have a gap: the fourth caption is 2106, not 2104.
  const Integer captions[] = {2101, 2102, 2103, 2106};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(f.Tabs()->Tabs()->Strings(i), GetResourceTable()->GetTextById(captions[i]));
  EXPECT_EQ(f.GetActivePage(), 0);
  EXPECT_TRUE(f.IsDataField());
  EXPECT_FALSE(f.CBPanel->Visible());
  EXPECT_TRUE(f.InsFieldCB->Checked());
  EXPECT_EQ(f.SortCB->Caption(), GetResourceTable()->GetTextById(6004));
  for (Integer i = 0; i < 4; ++i) {
    // TreeOfTab makes a tree that doesn't exist yet, so the settings of all four can be checked
    // without showing their tabs.
    TTreeView* t = f.TreeOfTab(i);
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_FALSE(t->ShowRoot());
    EXPECT_EQ(t->Indent(), 19);
    EXPECT_EQ(t->DragMode(), dmAutomatic);
  }
  EXPECT_TRUE(f.FunctionNameL->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(f.NoDataL->WordWrap());
  EXPECT_EQ(f.NoDataL->Alignment(), taCenter);
  // Bad indexes are ignored.
  f.ShowTab(4);
  f.ShowTab(-1);
  EXPECT_EQ(f.GetActivePage(), 0);
  f.ShowTab(1);
  EXPECT_EQ(f.GetActivePage(), 1);
  // Reports a data field on the first tab but not on this one; the panels change over with the
  // tab.
  EXPECT_FALSE(f.IsDataField());
  EXPECT_TRUE(f.VariablesPn->Visible());
  EXPECT_FALSE(f.DataPn->Visible());
}

TEST_F(DataTree, DatasetsFieldsImagesAndSorting) {
  AddDataSet(u"Orders", {u"Total", u"Date", u"Customer"});
  AddDataSet(u"Customers", {u"Name", u"City"});
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.UpdateItems();
  EXPECT_FALSE(f.NoDataPn->Visible());
  TTreeNode* root = f.DataTree->Items()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), Res(u"dtData"));
  EXPECT_EQ(root->ImageIndex(), frxDataTreeDataRootImage);
  // Unsorted, the datasets keep the order in which the report got them, and so do the fields
  // below.
  EXPECT_EQ(Children(root), (std::vector<String>{u"Orders", u"Customers"}));
  TTreeNode* orders = root->GetFirstChild();
  // All three image indexes are the same, so the picture of a node doesn't change when it is
  // selected.
  EXPECT_EQ(orders->ImageIndex(), frxDataTreeDataSetImage);
  EXPECT_EQ(orders->SelectedIndex(), frxDataTreeDataSetImage);
  EXPECT_EQ(orders->StateIndex(), frxDataTreeDataSetImage);
  EXPECT_EQ(orders->GetFirstChild()->ImageIndex(), frxDataTreeFieldImage);
  EXPECT_EQ(Children(orders), (std::vector<String>{u"Total", u"Date", u"Customer"}));
  EXPECT_TRUE(root->Expanded());
  EXPECT_TRUE(orders->Expanded());
  EXPECT_TRUE(Bold(f.DataTree, root));
  EXPECT_TRUE(Bold(f.DataTree, orders));
  EXPECT_FALSE(Bold(f.DataTree, orders->GetFirstChild()));

  f.SortCB->SetChecked(true);  // its click refills the tree sorted
  // The refill makes the earlier node pointers unusable, so the root is fetched again and the old
  // dataset node isn't touched any more.
  root = f.DataTree->Items()->GetFirstNode();
  EXPECT_EQ(Children(root), (std::vector<String>{u"Customers", u"Orders"}));
  // The fields are sorted as well as the datasets: Total, Date, Customer becomes Customer, Date,
  // Total. Orders is now the last child.
  EXPECT_EQ(Children(root->GetLastChild()), (std::vector<String>{u"Customer", u"Date", u"Total"}));
}

TEST_F(DataTree, NoDataTextAndDoubleClicksRaiseTheFormsEvent) {
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.SetBounds(100, 100, 240, 400);
  // The clicks below are aimed at positions on the screen, so the form has to be visible and its
  // pending events handled first.
  f.Show();
  f.UpdateItems();
  ProcessPendingEvents();
  EXPECT_TRUE(f.NoDataPn->Visible());
  EXPECT_EQ(f.NoDataL->Caption(), Res(u"dtNoData") + u"\r\n\r\n" + Res(u"dtNoData1"));
  EXPECT_EQ(f.DataTree->Items()->Count(), 0);
  Integer clicks = 0;
  // Whichever control is clicked, the label or a tree, the event names the form as its sender.
  f.OnDblClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &f);
    ++clicks;
  };
  SimulateDblClick(f.NoDataL, 20, 20);
  EXPECT_EQ(clicks, 1);
  f.ShowTab(1);
  ProcessPendingEvents();
  // Date is a system variable, so it is there although this report has no variables of its own.
  TTreeNode* date = Find(f.VariablesTree, u"Date");
  ASSERT_NE(date, nullptr);
  TRect r = date->DisplayRect(true);
  // Aims four pixels into the node's text and at half its height, so the click hits the node and
  // not the empty area beside it.
  SimulateDblClick(f.VariablesTree, r.Left + 4, (r.Top + r.Bottom) / 2);
  // The counter runs on from the click on the label, so 2 means one more event and not two.
  EXPECT_EQ(clicks, 2);
}

TEST_F(DataTree, VariablesCategoriesAndSystemVariables) {
  TfrxVariables* v = FReport.Variables();
  v->SetVariable(u"Loose", 1);  // before the first category: not shown
  // A leading space makes the name a category, and the tree shows it without the space. The
  // variables that follow belong to it until the next category: Sum and Count to Totals, Heading
  // to Titles.
  v->SetVariable(u" Totals", Variant());
  v->SetVariable(u"Sum", 2);
  v->SetVariable(u"Count", 3);
  v->SetVariable(u" Titles", Variant());
  v->SetVariable(u"Heading", u"'x'");
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.UpdateItems();
  // Made and filled when its tab shows.
  EXPECT_EQ(f.VariablesTree, nullptr);
  f.ShowTab(1);
  TTreeNode* root = f.VariablesTree->Items()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), Res(u"dtVar"));
  // The folder of system variables comes last, after the report's own categories.
  EXPECT_EQ(Children(root), (std::vector<String>{u"Totals", u"Titles", Res(u"dtSysVar")}));
  EXPECT_EQ(Children(root->GetFirstChild()), (std::vector<String>{u"Sum", u"Count"}));
  EXPECT_EQ(root->GetFirstChild()->ImageIndex(), frxDataTreeFolderImage);
  EXPECT_EQ(root->GetFirstChild()->GetFirstChild()->ImageIndex(), frxDataTreeVariableImage);
  EXPECT_EQ(Children(root->GetLastChild()),
            (std::vector<String>{u"Date", u"Time", u"Page", u"Page#", u"TotalPages", u"TotalPages#", u"Line", u"Line#",
                                 u"CopyName#"}));
  EXPECT_EQ(Find(f.VariablesTree, u"Loose"), nullptr);
  EXPECT_TRUE(root->GetFirstChild()->Expanded());

  // Without categories the variables stand under the root.
  TfrxReport plain(nullptr);
  plain.Variables()->SetVariable(u"A", 1);
  plain.Variables()->SetVariable(u"B", 2);
  f.SetReport(&plain);
  // The variables tab is still the active one, so this refills its tree from the new report.
  f.UpdateItems();
  // With no category at all, A and B are shown, whereas Loose was left out above because
  // categories followed it.
  EXPECT_EQ(Children(f.VariablesTree->Items()->GetFirstNode()), (std::vector<String>{u"A", u"B", Res(u"dtSysVar")}));
  // Categories only.
  TfrxReport cats(nullptr);
  cats.Variables()->SetVariable(u" Empty", Variant());
  f.SetReport(&cats);
  f.UpdateItems();
  // A category without variables still gets its node.
  EXPECT_EQ(Children(f.VariablesTree->Items()->GetFirstNode()), (std::vector<String>{u"Empty", Res(u"dtSysVar")}));
}

TEST_F(DataTree, CollapsedDatasetsSurviveToTheNextDesignerOwnedTree) {
  // The names are picked to catch careless matching: Orders is the end of MyOrders, and "A,B"
  // holds a comma and begins with the name of another dataset.
  AddDataSet(u"Orders", {u"Total"});
  AddDataSet(u"MyOrders", {u"Total"});
  AddDataSet(u"A,B", {u"X"});
  AddDataSet(u"A", {u"X"});
  TTestDesigner designer(&FReport, nullptr);
  // Owned by the designer, the form finds the report through it, so SetReport isn't needed.
  auto* first = new TfrxDataTreeForm(&designer);
  first->UpdateItems();
  EXPECT_EQ(first->Report(), &FReport);
  Find(first->DataTree, u"MyOrders")->SetExpanded(false);
  Find(first->DataTree, u"A,B")->SetExpanded(false);
  // Destroying the form is what writes the collapsed names to the shared list, here MyOrders and
  // "A,B".
  delete first;
  EXPECT_EQ(frxCollapsedDataSets()->Count(), 2);

  // A tree not owned by a designer neither reads nor writes the list... on destruction.
  {
    TfrxDataTreeForm loose(nullptr);
    loose.SetReport(&FReport);
    loose.UpdateItems();
    Find(loose.DataTree, u"Orders")->SetExpanded(false);
  }
  // Still the two names from the first form; the Orders that the loose tree collapsed was not
  // added.
  EXPECT_EQ(frxCollapsedDataSets()->Count(), 2);

  auto* second = new TfrxDataTreeForm(&designer);
  second->UpdateItems();
  // The first fill of a new form takes the collapsed state from the shared list.
  EXPECT_FALSE(Find(second->DataTree, u"MyOrders")->Expanded());
  EXPECT_TRUE(Find(second->DataTree, u"Orders")->Expanded());  // a whole name, not a part of one
  EXPECT_FALSE(Find(second->DataTree, u"A,B")->Expanded());
  EXPECT_TRUE(Find(second->DataTree, u"A")->Expanded());
  // Later fills keep what is collapsed now.
  Find(second->DataTree, u"Orders")->SetExpanded(false);
  Find(second->DataTree, u"MyOrders")->SetExpanded(true);
  // From the second fill on, the state of the tree counts and not the list. The list still names
  // MyOrders and lacks Orders, the reverse of what is expected below.
  second->UpdateItems();
  EXPECT_FALSE(Find(second->DataTree, u"Orders")->Expanded());
  EXPECT_TRUE(Find(second->DataTree, u"MyOrders")->Expanded());
  delete second;
}

TEST_F(DataTree, GetFieldNameForEachTab) {
  AddDataSet(u"Customers", {u"Name"});
  FReport.Variables()->SetVariable(u"Rate", 1);
  TfsScript* script = FReport.Script();
  // The functions are never run; only their declarations matter, so one empty handler serves them
  // all.
  auto none = [](TObject*, TClass, const String&, TfsMethodHelper*) { return Variant(); };
  script->AddMethod(u"function Copy3(s: String; from, count: Integer): String", none, u"ctOther");
  script->AddMethod(u"function Twice(x: Integer): Integer", none, u"ctOther");
  script->AddMethod(u"function Moment: TDateTime", none, u"ctOther");
  script->AddMethod(u"procedure Bare", none, u"ctOther");
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.UpdateItems();

  struct TCase {
    Integer Tab;
    const char16_t* Node;
    const char16_t* Expected;
  };
  // The text depends on the kind of node. A function gets one comma fewer than it has parameters:
  // Copy3 has three, as "from, count" declares two, which gives "(,,)". One parameter gives empty
  // brackets, none gives the bare name, and a procedure has no value to insert, so its text is
  // empty.
  const TCase cases[] = {
      {0, u"Name", u"<Customers.\"Name\">"},
      {0, u"Customers", u""},  // a node with children
      {1, u"Rate", u"<Rate>"},
      {1, u"Page#", u"<Page#>"},
      {2, u"Copy3(s: String; from, count: Integer): String", u"Copy3(,,)"},
      {2, u"Twice(x: Integer): Integer", u"Twice()"},
      {2, u"Moment: TDateTime", u"Moment"},
      {2, u"Bare", u""},
  };
  for (const TCase& c : cases) {
    f.ShowTab(c.Tab);
    TTreeNode* n = Find(f.TreeOfTab(c.Tab), c.Node);
    ASSERT_NE(n, nullptr) << StringToUtf8(c.Node);
    // GetFieldName works from the selected node of the active tab, so both the tab and the
    // selection are set before it is asked.
    f.TreeOfTab(c.Tab)->SetSelected(n);
    EXPECT_EQ(f.GetFieldName(), String(c.Expected)) << StringToUtf8(c.Node);
  }
  f.ShowTab(3);
  TTreeNode* cls = f.ClassesTree->Items()->GetFirstNode()->GetFirstChild();
  ASSERT_NE(cls, nullptr);
  // The members are listed only once the class is expanded, so without this step there would be no
  // member to select.
  cls->Expand(false);
  ASSERT_NE(cls->GetFirstChild(), nullptr);
  f.ClassesTree->SetSelected(cls->GetFirstChild());
  // A class member has no text to insert, even though it is a node without children.
  EXPECT_EQ(f.GetFieldName(), String());
  // Nothing selected.
  f.ShowTab(1);
  f.VariablesTree->SetSelected(nullptr);
  EXPECT_EQ(f.GetFieldName(), String());
}

TEST_F(DataTree, FunctionsTreeHidesHiddenItemsAndShowsTheLabels) {
  TfsScript* script = FReport.Script();
  auto none = [](TObject*, TClass, const String&, TfsMethodHelper*) { return Variant(); };
  // The category HIDDEN keeps the function out of the tree, and no folder of that name may appear
  // either.
  script->AddMethod(u"function Secret(x: Integer): Integer", none, u"HIDDEN");
  // The last argument is a resource key. The description label shows the text found under it, not
  // the key.
  script->AddMethod(u"function Visible1(x: Integer): Integer", none, u"ctOther", u"dtData");
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  EXPECT_EQ(f.FunctionsTree, nullptr);  // made and filled on the first showing
  f.ShowTab(2);
  TTreeNode* top = f.FunctionsTree->Items()->GetFirstNode();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Text(), Res(u"dtFunc"));
  EXPECT_EQ(Find(f.FunctionsTree, u"Secret(x: Integer): Integer"), nullptr);
  EXPECT_EQ(Find(f.FunctionsTree, u"HIDDEN"), nullptr);
  TTreeNode* fn = Find(f.FunctionsTree, u"Visible1(x: Integer): Integer");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->ImageIndex(), frxDataTreeFunctionImage);
  // The folder too shows the resource text of the category and not its key.
  EXPECT_EQ(fn->Parent()->Text(), Res(u"ctOther"));
  EXPECT_TRUE(Bold(f.FunctionsTree, fn->Parent()));
  EXPECT_FALSE(Bold(f.FunctionsTree, fn));
  f.FunctionsTree->SetSelected(fn);
  // The label keeps the word "function" that the node text leaves out.
  EXPECT_EQ(f.FunctionNameL->Caption(), u"function Visible1(x: Integer): Integer");
  EXPECT_EQ(f.FunctionDescL->Caption(), Res(u"dtData"));
  f.FunctionsTree->SetSelected(fn->Parent());
  // A folder has no declaration, so the texts of the function selected before must be cleared.
  EXPECT_EQ(f.FunctionNameL->Caption(), String());
  EXPECT_EQ(f.FunctionDescL->Caption(), String());
  // The tree is built once.
  Integer count = f.FunctionsTree->Items()->Count();
  f.ShowTab(0);
  // Coming back to the tab must not add the functions a second time.
  f.ShowTab(2);
  EXPECT_EQ(f.FunctionsTree->Items()->Count(), count);
}

TEST_F(DataTree, ClassExpandedTwiceListsItsMembersOnce) {
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  // Showing the tab is enough to build this tree; UpdateItems isn't called here.
  f.ShowTab(3);
  TTreeNode* top = f.ClassesTree->Items()->GetFirstNode();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Text(), GetResourceTable()->GetTextById(2106));
  EXPECT_TRUE(Bold(f.ClassesTree, top));
  TTreeNode* memo = nullptr;
  // The node text goes on with the ancestor's name, so only its start is compared.
  for (TTreeNode* n = top->GetFirstChild(); n; n = n->GetNextSibling())
    if (n->Text().rfind(u"TfrxMemoView = class(", 0) == 0) memo = n;
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(Bold(f.ClassesTree, memo));
  EXPECT_EQ(memo->ImageIndex(), frxDataTreeClassImage);
  EXPECT_EQ(Children(memo), std::vector<String>{u"more..."});
  memo->Expand(false);
  std::vector<String> members = Children(memo);
  ASSERT_GT(members.size(), 5u);
  memo->Collapse(false);
  memo->Expand(false);
  // The second expansion finds the members already there and must not append them again.
  EXPECT_EQ(Children(memo), members);
  // These two show that the loop met both kinds; without them it could pass without checking a
  // single property or method. Events are checked if present but not required.
  bool sawProperty = false, sawMethod = false;
  for (TTreeNode* n = memo->GetFirstChild(); n; n = n->GetNextSibling()) {
    const String t = n->Text();
    if (t.rfind(u"property ", 0) == 0) {
      EXPECT_EQ(n->ImageIndex(), frxDataTreePropertyImage);
      sawProperty = true;
    } else if (t.rfind(u"event ", 0) == 0) {
      EXPECT_EQ(n->ImageIndex(), frxDataTreeEventImage);
    } else {
      EXPECT_EQ(n->ImageIndex(), frxDataTreeMethodImage);
      sawMethod = true;
    }
  }
  EXPECT_TRUE(sawProperty);
  EXPECT_TRUE(sawMethod);
  // Inherited members are listed too (the memo's Name comes from its ancestors).
  EXPECT_NE(std::find(members.begin(), members.end(), u"property Name: String"), members.end());
}

TEST_F(DataTree, UpdateSelectionOnlyOnTheDataTab) {
  TfrxUserDataSet* orders = AddDataSet(u"Orders", {u"Total"});
  TTestDesigner designer(&FReport, nullptr);
  // Connects the report to the designer, the other way round from the constructor above.
  FReport.SetDesigner(&designer);
  TfrxDataTreeForm f(&designer);
  f.UpdateItems();
  designer.Select({orders});
  f.ShowTab(1);
  f.UpdateSelection();
  // The dataset is selected in the designer, but the variables tab is active, so the data tree
  // isn't touched.
  EXPECT_EQ(f.DataTree->Selected(), nullptr);
  f.ShowTab(0);
  f.UpdateSelection();
  ASSERT_NE(f.DataTree->Selected(), nullptr);
  EXPECT_EQ(f.DataTree->Selected()->Text(), u"Orders");
  // Two selected objects: the selection is cleared.
  designer.Select({orders, orders});
  f.UpdateSelection();
  EXPECT_EQ(f.DataTree->Selected(), nullptr);
  // The report belongs to the fixture and outlives the local designer, so it must not keep
  // pointing to it.
  FReport.SetDesigner(nullptr);
}

TEST_F(DataTree, LastPositionRoundTrip) {
  std::vector<const char16_t*> names;
  TfrxUserDataSet* ds = AddDataSet(u"Big", {});
  // With 200 fields the tree is far taller than the 300 pixel form, so it really has to scroll.
  for (Integer i = 0; i < 200; ++i) ds->Fields()->Add(u"Field" + IntToStr(i));
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.SetBounds(100, 100, 240, 300);
  f.Show();
  f.UpdateItems();
  ProcessPendingEvents();
  EXPECT_EQ(f.GetLastPosition(), Point(0, 0));
  // X is the tab and Y the index of a node. The events are handled before the position is read
  // back.
  f.SetLastPosition(Point(0, 40));
  ProcessPendingEvents();
  EXPECT_EQ(f.GetLastPosition(), Point(0, 40));
  f.SetLastPosition(Point(1, 3));
  ProcessPendingEvents();
  EXPECT_EQ(f.GetActivePage(), 1);
  // Bad positions: an index past the nodes leaves the tree where it is, a bad tab does nothing.
  f.SetLastPosition(Point(1, 100000));
  f.SetLastPosition(Point(9, 2));
  EXPECT_EQ(f.GetActivePage(), 1);
}

TEST_F(DataTree, ControlsMovedIntoAnotherWindow) {
  TForm host(nullptr);
  host.SetBounds(0, 0, 300, 420);
  TfrxDataTreeForm f(nullptr);
  f.SetControlsParent(&host);
  // The size of the client area is set on its own, because the frame and caption are part of the
  // outer bounds. The numbers below are worked out from 300 by 400.
  host.SetClientWidth(300);
  host.SetClientHeight(400);
  f.UpdateSize();
  EXPECT_EQ(f.Tabs()->Parent(), &host);
  EXPECT_EQ(f.DataPn->Parent(), &host);
  EXPECT_EQ(f.ClassesPn->Parent(), &host);
  EXPECT_EQ(f.Tabs()->Top(), 0);
  EXPECT_EQ(f.Tabs()->Width(), 300);
  // The panel overlaps the tabs by one pixel and still ends at the bottom edge, so its height is
  // 400 minus that of the tabs plus 1.
  EXPECT_EQ(f.DataPn->Top(), f.Tabs()->Height() - 1);
  EXPECT_EQ(f.DataPn->Width(), 300);
  EXPECT_EQ(f.DataPn->Top() + f.DataPn->Height(), 400);
  // A margin of 10 on either side leaves 300 - 2 * 10 = 280 for the width.
  EXPECT_EQ(f.NoDataPn->Left(), 10);
  EXPECT_EQ(f.NoDataPn->Width(), 280);
  EXPECT_EQ(f.NoDataPn->Height(), 140);
  EXPECT_EQ(f.SortCB->Width(), 300);
  f.SetColor_(clYellow);
  EXPECT_EQ(f.DataTree->Color(), clYellow);
  // A tree made later takes the colour too.
  EXPECT_EQ(f.ClassesTree, nullptr);
  // Asking for the tree makes it here, after the colour was set, so the form must have remembered
  // the colour.
  EXPECT_EQ(f.TreeOfTab(3)->Color(), clYellow);
}

TEST_F(DataTree, BadDatasetsAreShownOrSkipped) {
  // A field list failing half way keeps what it read; a huge alias and many fields are shown.
  AddDataSet(u"Failing", {}, new TFailingDataSet(nullptr));
  // Ten thousand characters, which the node has to show uncut.
  String longName(10000, u'n');
  TfrxUserDataSet* big = AddDataSet(longName, {});
  for (Integer i = 0; i < 10000; ++i) big->Fields()->Add(u"F" + IntToStr(i));
  AddDataSet(u"Quote\"d", {u"x\"y"});
  TfrxDataTreeForm f(nullptr);
  f.SetReport(&FReport);
  f.UpdateItems();
  TTreeNode* failing = Find(f.DataTree, u"Failing");
  ASSERT_NE(failing, nullptr);
  EXPECT_EQ(Children(failing), (std::vector<String>{u"First", u"Second"}));
  // The datasets stand in the order they were added, so the big one follows the failing one
  // directly. That it is there at all shows that the exception didn't stop the fill.
  TTreeNode* bigNode = failing->GetNextSibling();
  EXPECT_EQ(bigNode->Text(), longName);
  EXPECT_EQ(bigNode->Count(), 10000);
  TTreeNode* q = Find(f.DataTree, u"x\"y");
  ASSERT_NE(q, nullptr);
  f.DataTree->SetSelected(q);
  // The quotes inside the names go into the text as they are, neither doubled nor escaped.
  EXPECT_EQ(f.GetFieldName(), u"<Quote\"d.\"x\"y\">");
}

TEST_F(DataTree, ToolWindowsDockIntoASiteAndFloatAgain) {
  TTestDesigner designer(&FReport, nullptr);
  designer.SetBounds(50, 50, 700, 500);
  auto* site = new TPanel(&designer);
  site->SetParent(&designer);
  site->SetAlign(alLeft);
  site->SetBevelOuter(bvNone);
  site->SetDockSite(true);
  site->SetAutoSize(true);
  // The three windows are owned by the designer and go with it, so the test deletes none of them.
  auto* data = new TfrxDataTreeForm(&designer);
  auto* tree = new TfrxReportTreeForm(&designer);
  auto* watch = new TfrxWatchForm(&designer);
  designer.Show();
  ProcessPendingEvents();
  // Each window is first shown floating and then docked, so the later return to floating is a real
  // change of state.
  for (TForm* f : std::initializer_list<TForm*>{data, tree, watch}) {
    EXPECT_EQ(f->DragKind(), dkDock);
    EXPECT_EQ(f->BorderStyle(), bsSizeToolWin);
    EXPECT_EQ(f->FormStyle(), fsStayOnTop);
    f->SetBounds(600, 100, 180, 200);
    f->Show();
    ASSERT_TRUE(f->ManualDock(site));
    EXPECT_EQ(f->HostDockSite(), site);
    EXPECT_FALSE(f->Floating());
  }
  EXPECT_EQ(site->DockClientCount(), 3);
  // Docked, the data tree still lays its tabs out in its own client area.
  data->UpdateItems();
  ProcessPendingEvents();
  EXPECT_EQ(data->Tabs()->Parent(), data);
  EXPECT_EQ(data->Tabs()->Width(), data->ClientWidth());
  // The rectangle is 780 - 600 = 180 wide and 300 - 100 = 200 high, the size the window had before
  // it was docked.
  ASSERT_TRUE(watch->ManualFloat(Rect(600, 100, 780, 300)));
  EXPECT_TRUE(watch->Floating());
  EXPECT_EQ(site->DockClientCount(), 2);
  // Hides the designer and handles the remaining events while it and its docked windows still
  // exist.
  designer.Hide();
  ProcessPendingEvents();
}

}  // namespace
