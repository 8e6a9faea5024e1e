// The designer from the keyboard alone: F6 and Shift+F6 move round the panes (design surface,
// object inspector, data tree, report tree) with a frame on the pane that has the focus, Tab
// stays in the tool window it is pressed in, the inspector's keys choose, type, write and undo
// values and open their lists, Enter in the data tree puts a field on the surface, and the
// surface's Alt+arrows and in-place editor behave.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "tests/report/designer/DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

std::string NameOf(const TControl* C) {
  if (!C) return "nothing";
  return U8(C->Name().empty() ? String(C->ClassName()) : C->Name());
}

// A key pressed where the focus is, as the keyboard does.
void Press(Word Key, TShiftState Shift = {}) {
  TWinControl* focus = FindControlWithFocus();
  ASSERT_NE(focus, nullptr) << "nothing has the focus";
  SimulateKey(focus, Key, Shift);
  ProcessPendingEvents();
}

void Type(const String& Text) {
  for (Char c : Text) {
    TWinControl* focus = FindControlWithFocus();
    ASSERT_NE(focus, nullptr);
    SimulateChar(focus, c);
  }
  ProcessPendingEvents();
}

class DesignerKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    Memo = AddDataPageAndBandedPage1(FReport.get());
  }
  void TearDown() override {
    CloseDesignerWindow(D);
    FReport.reset();
  }
  TfrxUserDataSet* AddDataSet(const String& Name, std::initializer_list<const char16_t*> Fields) {
    auto* ds = new TfrxUserDataSet(nullptr);
    FDataSets.emplace_back(ds);
    ds->SetUserName(Name);
    for (const char16_t* f : Fields) ds->Fields()->Add(f);
    FReport->DataSets()->Add(ds);
    return ds;
  }
  void Select(TfrxComponent* C) {
    D->SelectedObjects()->Clear();
    D->SelectedObjects()->Add(C);
    D->OnSelectionChanged(D);
    ProcessPendingEvents();
  }
  TfrxComponent* Find(const char16_t* Name) { return ObjectAs<TfrxComponent>(FReport->FindObject(Name)); }
  TfrxMemoView* TheMemo() { return ObjectAs<TfrxMemoView>(Find(u"OldMemo")); }
  // The inspector's rows walked with Down (Up when the row lies above) to the row Name.
  void GoToRow(const String& Name) {
    TfrxObjectInspector* insp = D->Inspector();
    Integer target = -1;
    for (Integer i = 0; i < insp->GetCount(); ++i)
      if (insp->GetName(i) == Name) target = i;
    ASSERT_GE(target, 0) << "no row " << U8(Name);
    for (int guard = 0; insp->ItemIndex() != target && guard < 200; ++guard)
      Press(insp->ItemIndex() < target ? VK_DOWN : VK_UP);
    ASSERT_EQ(insp->ItemIndex(), target);
  }
  Integer Snapshots() { return D->UndoBuffer()->UndoCount(); }
  // The pop-up list of the inspector while it shows.
  static TListBox* OpenValueList() {
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (f && f->Visible() && String(f->ClassName()) == u"TfrxPopupForm")
        for (Integer k = 0; k < f->ControlCount(); ++k)
          if (auto* lb = ObjectAs<TListBox>(f->Controls(k))) return lb;
    }
    return nullptr;
  }
  TfrxDesignerForm* Open() {
    D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get(), false), FReport.get());
    ProcessPendingEvents();
    return D;
  }
  TfrxDesignerPane Pane() const { return D->FocusedPane(); }

  // Datasets first: the report, declared after them, goes first and lets go of them.
  std::vector<std::unique_ptr<TfrxUserDataSet>> FDataSets;
  std::unique_ptr<TfrxReport> FReport;
  TfrxMemoView* Memo = nullptr;
  TfrxDesignerForm* D = nullptr;
};

// F6 walks surface, inspector, data tree, report tree and back to the surface, Shift+F6 the
// other way; the frame is on the pane that has the focus; a hidden tool window is passed by.
TEST_F(DesignerKeyboard, F6AndShiftF6GoRoundThePanesWithTheFrame) {
  Open();
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Surface));
  EXPECT_EQ(FindControlWithFocus(), D->ScrollBox);
  EXPECT_EQ(D->PaneFrameHost(), D->ScrollBoxPanel);
  const std::vector<std::pair<TfrxDesignerPane, TWinControl*>> ring = {
      {TfrxDesignerPane::Inspector, D->Inspector()},
      {TfrxDesignerPane::DataTree, D->DataTree()},
      {TfrxDesignerPane::ReportTree, D->ReportTree()},
      {TfrxDesignerPane::Surface, D->ScrollBoxPanel}};
  for (const auto& [pane, frame] : ring) {
    Press(VK_F6);
    EXPECT_EQ(Pane(), pane) << "the focus is on " << NameOf(FindControlWithFocus());
    EXPECT_EQ(D->PaneFrameHost(), frame);
  }
  for (auto it = ring.rbegin() + 1; it != ring.rend(); ++it) {
    Press(VK_F6, {ssShift});
    EXPECT_EQ(Pane(), it->first) << "the focus is on " << NameOf(FindControlWithFocus());
  }
  Press(VK_F6, {ssShift});
  EXPECT_EQ(Pane(), TfrxDesignerPane::Surface);
  // The inspector hidden (F11): F6 goes from the surface to the data tree.
  D->Inspector()->Hide();
  ProcessPendingEvents();
  Press(VK_F6);
  EXPECT_EQ(Pane(), TfrxDesignerPane::DataTree);
  Press(VK_F6, {ssShift});
  EXPECT_EQ(Pane(), TfrxDesignerPane::Surface);
  // The frame leaves with the focus for another window.
  TForm other(nullptr);
  auto* edit = new TEdit(&other);
  edit->SetParent(&other);
  other.Show();
  edit->SetFocus();
  ProcessPendingEvents();
  EXPECT_EQ(D->PaneFrameHost(), nullptr);
  other.Hide();
}

// Tab on the surface selects the next object and the keyboard stays on the surface.
TEST_F(DesignerKeyboard, TabOnTheSurfaceSelectsTheNextObjectAndKeepsTheFocus) {
  Open();
  Select(Memo->Parent());
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Surface));
  Press(VK_TAB);
  ASSERT_EQ(D->SelectedObjects()->Count(), 1);
  EXPECT_EQ(D->SelectedObjects()->Items(0), Memo);
  EXPECT_EQ(FindControlWithFocus(), D->ScrollBox) << "the focus went to " << NameOf(FindControlWithFocus());
}

// With the page selected (as after the wizard) Tab selects the object at the top left.
TEST_F(DesignerKeyboard, TabFromThePageSelectsAnObject) {
  Open();
  Select(Memo->Page());
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Surface));
  Press(VK_TAB);
  ASSERT_EQ(D->SelectedObjects()->Count(), 1);
  auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(D->SelectedObjects()->Items(0)));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Is<TfrxView>()) << U8(c->Name());
}

// A pane takes the focus back where it was left; its main control the first time.
TEST_F(DesignerKeyboard, APaneGetsTheFocusBackWhereItWasLeft) {
  Open();
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
  EXPECT_EQ(FindControlWithFocus(), D->Inspector()->Edit1);
  D->Inspector()->ObjectsCB->SetFocus();
  ProcessPendingEvents();
  Press(VK_F6);
  Press(VK_F6, {ssShift});
  EXPECT_EQ(FindControlWithFocus(), D->Inspector()->ObjectsCB);
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::ReportTree));
  EXPECT_EQ(FindControlWithFocus(), D->ReportTree()->Tree);
}

// Tab and Shift+Tab walk the controls of the tool window they are pressed in (in the inspector
// the object list, the tabs and the value; in the data tree the tabs, the tree and the check
// boxes) and never leave it.
TEST_F(DesignerKeyboard, TabStaysInTheToolWindow) {
  Open();
  TfrxObjectInspector* insp = D->Inspector();
  TfrxDataTreeForm* tree = D->DataTree();
  const std::vector<std::pair<TfrxDesignerPane, std::set<TWinControl*>>> cases = {
      {TfrxDesignerPane::Inspector, {insp->ObjectsCB, insp->Tabs(), insp->Edit1}},
      {TfrxDesignerPane::DataTree, {tree->Tabs(), tree->InsFieldCB, tree->InsCaptionCB, tree->SortCB}},
      {TfrxDesignerPane::ReportTree, {D->ReportTree()->Tree}}};
  for (const auto& [pane, reached] : cases) {
    SCOPED_TRACE(int(pane));
    ASSERT_TRUE(D->FocusPane(pane));
    std::set<TWinControl*> seen;
    for (int i = 0; i < 12; ++i) {
      Press(VK_TAB, i % 6 == 5 ? TShiftState{ssShift} : TShiftState{});
      TWinControl* focus = FindControlWithFocus();
      EXPECT_EQ(D->PaneOf(focus), pane) << "Tab left for " << NameOf(focus);
      seen.insert(focus);
    }
    for (TWinControl* c : reached) EXPECT_TRUE(seen.count(c)) << NameOf(c) << " is never reached";
  }
}

// In the inspector: the arrows choose a row, typing and Enter write the value as one undo step,
// Esc takes the typing back, Page Down and Page Up move by a page.
TEST_F(DesignerKeyboard, TheInspectorChoosesTypesWritesAndUndoes) {
  Open();
  Select(Memo);
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
  TfrxObjectInspector* insp = D->Inspector();
  ASSERT_EQ(FindControlWithFocus(), insp->Edit1);
  GoToRow(u"Left");
  const Integer before = Snapshots();
  // Lengths are typed in the designer's unit (centimetres).
  Type(u"2");
  Press(VK_RETURN);
  EXPECT_NEAR(TheMemo()->Left(), 2 * fr1cm, 1e-3);
  EXPECT_EQ(Snapshots(), before + 1) << "one written value, one undo step";
  Type(u"9");
  Press(VK_ESCAPE);
  EXPECT_EQ(U8(insp->Edit1->Text()), "2");
  Press(VK_RETURN);
  EXPECT_NEAR(TheMemo()->Left(), 2 * fr1cm, 1e-3);
  EXPECT_EQ(Snapshots(), before + 1) << "Enter after Esc wrote again";
  // Ctrl+Z there undoes the value (the designer's Undo, from the inspector docked or floating).
  Press('Z', {ssCtrl});
  EXPECT_EQ(TheMemo()->Left(), 10);
  // Page Down moves on by a page and stops at the last row; Page Up goes back to the first.
  Select(TheMemo());
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
  GoToRow(insp->GetName(0));
  Press(VK_NEXT);
  EXPECT_GT(insp->ItemIndex(), 1);
  for (int i = 0; i < 40; ++i) Press(VK_NEXT);
  EXPECT_EQ(insp->ItemIndex(), insp->GetCount() - 1);
  for (int i = 0; i < 40; ++i) Press(VK_PRIOR);
  EXPECT_EQ(insp->ItemIndex(), 0);
}

// Alt+Down opens a value's list with the keyboard in it: the arrows mark an entry without
// writing it, Enter writes it (one undo step), Esc closes the list and changes nothing.
TEST_F(DesignerKeyboard, AltDownOpensTheValueList) {
  Open();
  Select(Memo);
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
  GoToRow(u"HAlign");
  ASSERT_EQ(TheMemo()->HAlign(), haLeft);
  const Integer before = Snapshots();
  Press(VK_DOWN, {ssAlt});
  TListBox* list = OpenValueList();
  ASSERT_NE(list, nullptr) << "no list opened";
  EXPECT_EQ(FindControlWithFocus(), list);
  EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), u"haLeft");
  Press(VK_END);
  Press(VK_HOME);
  Press(VK_DOWN);
  ASSERT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(TheMemo()->HAlign(), haLeft) << "marking an entry wrote it";
  const String chosen = list->Items()->Strings(1);
  ASSERT_NE(chosen, u"haLeft");
  Press(VK_RETURN);
  EXPECT_EQ(OpenValueList(), nullptr);
  EXPECT_EQ(D->Inspector()->GetValue(D->Inspector()->ItemIndex()), chosen);
  EXPECT_NE(TheMemo()->HAlign(), haLeft);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(FindControlWithFocus(), D->Inspector()->Edit1);
  // Esc: nothing written.
  const TfrxHAlign now = TheMemo()->HAlign();
  Press(VK_DOWN, {ssAlt});
  ASSERT_NE(OpenValueList(), nullptr);
  Press(VK_UP);
  Press(VK_ESCAPE);
  EXPECT_EQ(OpenValueList(), nullptr);
  EXPECT_EQ(TheMemo()->HAlign(), now);
  EXPECT_EQ(Snapshots(), before + 1);
}

// Alt+Right opens a property's sub-properties (Font: its Size is then a row the arrows reach),
// Alt+Left on a sub-property closes them and goes back to the property.
TEST_F(DesignerKeyboard, AltRightAndAltLeftOpenAndCloseSubProperties) {
  Open();
  Select(Memo);
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Inspector));
  TfrxObjectInspector* insp = D->Inspector();
  GoToRow(u"Font");
  const Integer font = insp->ItemIndex(), rows = insp->GetCount();
  Press(VK_RIGHT, {ssAlt});
  ASSERT_GT(insp->GetCount(), rows);
  EXPECT_EQ(insp->ItemIndex(), font);
  GoToRow(u"Size");
  Type(u"14");
  Press(VK_RETURN);
  EXPECT_EQ(TheMemo()->Font()->Size(), 14);
  Press(VK_LEFT, {ssAlt});
  EXPECT_EQ(insp->GetCount(), rows);
  EXPECT_EQ(insp->ItemIndex(), font);
}

// Enter (or Ctrl+Enter) on a field of the data tree puts it on the surface as a drop does: a text
// object bound to the field in the selected band (the page's data band while the page is
// selected), right of what the band holds; the keyboard stays in the tree for the next one.
TEST_F(DesignerKeyboard, EnterInTheDataTreePutsTheFieldIntoTheBand) {
  AddDataSet(u"People", {u"Name", u"City"});
  Open();
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::DataTree));
  TTreeView* tree = D->DataTree()->DataTree;
  ASSERT_EQ(FindControlWithFocus(), tree);
  auto* band = ObjectAs<TfrxBand>(Find(u"Band1"));
  ASSERT_NE(band, nullptr);
  for (const char16_t* field : {u"Name", u"City"}) {
    SCOPED_TRACE(U8(field));
    for (int guard = 0; guard < 10 && !(tree->Selected() && tree->Selected()->Text() == field); ++guard) Press(VK_DOWN);
    ASSERT_TRUE(tree->Selected() && tree->Selected()->Text() == field);
    const Integer before = Snapshots(), count = band->Objects()->Count();
    Press(VK_RETURN, field[0] == u'N' ? TShiftState{} : TShiftState{ssCtrl});
    band = ObjectAs<TfrxBand>(Find(u"Band1"));
    ASSERT_EQ(band->Objects()->Count(), count + 1);
    auto* added = ObjectAs<TfrxMemoView>(static_cast<TObject*>(band->Objects()->Items(count)));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->DataField(), String(field));
    EXPECT_EQ(added->Parent(), band);
    // Right of the objects before it, in the band's first row.
    auto* previous = ObjectAs<TfrxComponent>(static_cast<TObject*>(band->Objects()->Items(count - 1)));
    EXPECT_GE(added->Left(), previous->Left() + previous->Width() - 0.01);
    EXPECT_GE(added->Top(), 0);
    EXPECT_LT(added->Top(), band->Height());
    EXPECT_EQ(Snapshots(), before + 1);
    ASSERT_EQ(D->SelectedObjects()->Count(), 1);
    EXPECT_EQ(D->SelectedObjects()->Items(0), added);
    EXPECT_EQ(FindControlWithFocus(), tree);
  }
}

// After Enter put a field on the surface the tree is still on that field with its dataset open,
// so that Down goes on to the next field, and Enter puts that one in too.
TEST_F(DesignerKeyboard, AfterEnterTheDataTreeStaysOnTheFieldForTheNext) {
  AddDataSet(u"People", {u"Name", u"City", u"Phone"});
  Open();
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::DataTree));
  TTreeView* tree = D->DataTree()->DataTree;
  for (int guard = 0; guard < 10 && !(tree->Selected() && tree->Selected()->Text() == u"Name"); ++guard) Press(VK_DOWN);
  ASSERT_TRUE(tree->Selected() && tree->Selected()->Text() == u"Name");
  std::vector<String> inserted;
  for (const char16_t* next : {u"City", u"Phone"}) {
    SCOPED_TRACE(U8(next));
    const String field = tree->Selected()->Text();
    Press(VK_RETURN);
    ASSERT_EQ(D->SelectedObjects()->Count(), 1);
    inserted.push_back(ObjectAs<TfrxMemoView>(static_cast<TObject*>(D->SelectedObjects()->Items(0)))->DataField());
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), field);
    EXPECT_TRUE(tree->Selected()->Parent()->Expanded());
    EXPECT_EQ(FindControlWithFocus(), tree);
    Press(VK_DOWN);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), String(next));
  }
  EXPECT_EQ(inserted, (std::vector<String>{u"Name", u"City"}));
}

// On a new report whose page has no band yet, Enter and Ctrl+Enter on a field put it on the
// page as a mouse drop of the field does (the drop needs no band either), and Ctrl+S then saves
// the report with it.
TEST_F(DesignerKeyboard, OnAPageWithoutBandsEnterPutsTheFieldOnThePageAndCtrlSSavesIt) {
  FReport.reset(new TfrxReport(nullptr));
  FReport->SetName(u"Report1");
  (new TfrxDataPage(FReport.get()))->SetName(u"Data");
  auto* page = new TfrxReportPage(FReport.get());
  page->SetName(u"Page1");
  page->SetDefaults();
  AddDataSet(u"People", {u"Name", u"City"});
  Open();
  TTreeView* tree = D->DataTree()->DataTree;
  auto choose = [&](const char16_t* Field) {
    ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::DataTree));
    for (int guard = 0; guard < 10 && !(tree->Selected() && tree->Selected()->Text() == Field); ++guard) Press(VK_DOWN);
    ASSERT_TRUE(tree->Selected() && tree->Selected()->Text() == Field);
  };
  auto onPage = [&](const char16_t* Field) -> TfrxMemoView* {
    for (Integer i = 0; i < page->Objects()->Count(); ++i)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(page->Objects()->Items(i))))
        if (m->DataField() == Field) return m;
    return nullptr;
  };
  // The mouse's drop of City, for comparison.
  choose(u"City");
  TDesignerWorkspace* w = D->Workspace();
  bool accept = false;
  w->DragOver(tree, 300, 200, dsDragMove, accept);
  ASSERT_TRUE(accept);
  w->DragDrop(tree, 300, 200);
  ProcessPendingEvents();
  TfrxMemoView* dropped = onPage(u"City");
  ASSERT_NE(dropped, nullptr);
  D->SetModified(false);

  choose(u"Name");
  Press(VK_RETURN, {ssCtrl});
  TfrxMemoView* keyed = onPage(u"Name");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->Parent(), dropped->Parent());
  EXPECT_EQ(keyed->DataSet(), dropped->DataSet());
  EXPECT_EQ(keyed->Height(), dropped->Height());
  EXPECT_GE(keyed->Left(), 0);
  EXPECT_GE(keyed->Top(), 0);
  EXPECT_TRUE(D->Modified());
  EXPECT_EQ(FindControlWithFocus(), tree);

  const std::string path = ::testing::TempDir() + "fenwic-keyboard-no-band-" +
                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".do3";
  std::remove(path.c_str());
  TTestDialogResponder dialogs;
  dialogs.AnswerFile(Utf8ToString(path));
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Surface));
  Press(Word('S'), {ssCtrl});
  std::ifstream in(path);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("DataField=\"Name\""), std::string::npos) << saved.substr(0, 400);
  EXPECT_FALSE(D->Modified());
  std::remove(path.c_str());
}

// Esc in the in-place editor leaves the text as it was and gives the keyboard back to the
// surface.
TEST_F(DesignerKeyboard, EscInTheInPlaceEditorGoesBackToTheSurface) {
  Open();
  ASSERT_TRUE(D->FocusPane(TfrxDesignerPane::Surface));
  TInplaceMemo* ed = D->Workspace()->InplaceMemo();
  ed->Edit(TheMemo());
  ProcessPendingEvents();
  ASSERT_EQ(FindControlWithFocus(), ed);
  Type(u"changed");
  Press(VK_ESCAPE);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(TheMemo()->Text(), u"designed\r\n");
  EXPECT_EQ(D->FocusedPane(), TfrxDesignerPane::Surface);
  EXPECT_EQ(FindControlWithFocus(), D->ScrollBox);
}

}  // namespace
