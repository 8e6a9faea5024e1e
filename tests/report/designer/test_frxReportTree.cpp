// The report tree window: the report's pages, bands and objects with their images, the data
// page and the restriction that hides it, the selection in step with the designer's, and the
// Delete key handed to the design surface.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxChBox.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

class ReportTree : public ::testing::Test {
 protected:
  void SetUp() override {
    FReport.SetName(u"Report1");
    FData = new TfrxDataPage(&FReport);
    FData->SetName(u"Data");
    FDataSet = new TfrxUserDataSet(FData);
    FDataSet->SetName(u"Users");
    FPage = new TfrxReportPage(&FReport);
    FPage->SetName(u"Page1");
    FBand = new TfrxMasterData(FPage);
    FBand->SetName(u"MasterData1");
    FMemo = new TfrxMemoView(FBand);
    FMemo->SetName(u"Memo1");
    FCheck = new TfrxCheckBoxView(FBand);
    FCheck->SetName(u"CheckBox1");
    FDialog = new TfrxDialogPage(&FReport);
    FDialog->SetName(u"Dialog1");
    FDesigner = std::make_unique<TTestDesigner>(&FReport, FPage);
  }
  void TearDown() override { FDesigner.reset(); }

  // The tree as lines: two blanks per level, the text, the image.
  static std::string Dump(TTreeView* Tree) {
    std::string s;
    for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
      s += std::string(2 * n->Level(), ' ') + StringToUtf8(n->Text()) + " " + std::to_string(n->ImageIndex()) + "\n";
    return s;
  }

  TfrxReport FReport{nullptr};
  TfrxDataPage* FData;
  TfrxUserDataSet* FDataSet;
  TfrxReportPage* FPage;
  TfrxBand* FBand;
  TfrxMemoView* FMemo;
  TfrxCheckBoxView* FCheck;
  TfrxDialogPage* FDialog;
  std::unique_ptr<TTestDesigner> FDesigner;
};

TEST_F(ReportTree, ContentsAndImages) {
  // A component that is no dialog component on the data page is not listed.
  auto* stray = new TfrxMemoView(FData);
  stray->SetName(u"Stray");
  TfrxReportTreeForm f(FDesigner.get());
  EXPECT_EQ(f.Caption(), GetResourceTable()->GetTextById(2200));
  f.UpdateItems();
  const std::string checkImage = std::to_string(TfrxReportTreeForm::ImageOf(FCheck));
  EXPECT_EQ(Dump(f.Tree),
            "Report 34\n"
            "  Data 37\n"
            "    Users -1\n"
            "  Page1 35\n"
            "    MasterData1 40\n"
            "      Memo1 2\n"
            "      CheckBox1 " + checkImage + "\n"
            "  Dialog1 36\n");
  // The check box and the memo have their registry images (their exact classes are registered).
  EXPECT_GE(TfrxReportTreeForm::ImageOf(FCheck), 0);
  EXPECT_EQ(f.Components().size(), 8u);
  EXPECT_EQ(f.Nodes().size(), 8u);
  EXPECT_EQ(f.Components()[5], FMemo);
  EXPECT_EQ(f.Nodes()[5]->Data(), FMemo);
  EXPECT_TRUE(f.Nodes()[4]->Expanded());
}

TEST_F(ReportTree, RestrictionHidesTheDataPage) {
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions(TfrxDesignerRestrictions{drDontEditInternalDatasets});
  TfrxReportTreeForm f(FDesigner.get());
  f.UpdateItems();
  for (TfrxComponent* c : f.Components()) {
    EXPECT_NE(c, FData);
    EXPECT_NE(c, FDataSet);
  }
  EXPECT_EQ(f.Components().size(), 6u);
}

TEST_F(ReportTree, SelectionBothWays) {
  TfrxReportTreeForm f(FDesigner.get());
  Integer changed = 0;
  f.OnSelectionChanged = [&](TObject*) { ++changed; };
  // From the designer: the first selected object's node, without touching the designer's list.
  FDesigner->Select({FMemo, FCheck});
  f.UpdateItems();
  ASSERT_NE(f.Tree->Selected(), nullptr);
  EXPECT_EQ(f.Tree->Selected()->Data(), FMemo);
  EXPECT_EQ(FDesigner->SelectedObjects()->Count(), 2);
  EXPECT_EQ(changed, 0);
  FDesigner->Select({FBand});
  f.UpdateSelection();
  EXPECT_EQ(f.Tree->Selected()->Data(), FBand);
  EXPECT_EQ(FDesigner->SelectedObjects()->Count(), 1);
  EXPECT_EQ(changed, 0);
  // From the user: the designer's selection becomes the node's object.
  f.Tree->SetSelected(f.Nodes()[6]);
  ASSERT_EQ(FDesigner->SelectedObjects()->Count(), 1);
  EXPECT_EQ(FDesigner->SelectedObjects()->Items(0), FCheck);
  EXPECT_EQ(changed, 1);
  // An empty designer selection leaves the tree as it is.
  FDesigner->SelectedObjects()->Clear();
  f.UpdateSelection();
  EXPECT_EQ(f.Tree->Selected()->Data(), FCheck);
}

TEST_F(ReportTree, DeleteKeyGoesToTheSurface) {
  TfrxReportTreeForm f(FDesigner.get());
  f.SetBounds(50, 50, 200, 300);
  f.Show();
  ProcessPendingEvents();
  std::vector<Word> keys;
  f.OnSurfaceKeyDown = [&](TObject*, Word& Key, TShiftState) { keys.push_back(Key); };
  f.Tree->SetFocus();
  SimulateKey(f.Tree, VK_DELETE);
  SimulateKey(f.Tree, VK_DOWN);
  EXPECT_EQ(keys, std::vector<Word>{VK_DELETE});
  // Showing the window filled it.
  EXPECT_EQ(f.Tree->Items()->GetFirstNode()->Text(), u"Report");
}

TEST_F(ReportTree, ColourRefillsAndDeepOrLargeReports) {
  // Containers nested ten deep and 2,000 objects: all listed.
  auto* d = new TfrxDialogPage(&FReport);
  d->SetName(u"Deep");
  TfrxComponent* parent = d;
  for (Integer i = 0; i < 10; ++i) {
    auto* p = new TfrxShapeView(parent);
    p->SetName(u"Panel" + IntToStr(i));
    parent = p;
  }
  for (Integer i = 0; i < 2000; ++i) {
    auto* m = new TfrxMemoView(FBand);
    m->SetName(u"M" + IntToStr(i));
  }
  TfrxReportTreeForm f(FDesigner.get());
  f.SetColor_(clAqua);
  EXPECT_EQ(f.Tree->Color(), clAqua);
  EXPECT_EQ(f.Components().size(), 8u + 11u + 2000u);
  TTreeNode* deepest = f.Nodes()[f.Nodes().size() - 1];
  EXPECT_EQ(deepest->Text(), u"Panel9");
  EXPECT_EQ(deepest->Level(), 11);
}

// The tree is refilled after every change of the report: whatever changed, it shows what a
// freshly made tree shows, fully expanded; a change that leaves the tree as it is keeps its
// nodes.
TEST_F(ReportTree, EveryChangeShowsWhatAFreshTreeShows) {
  TfrxReportTreeForm f(FDesigner.get());
  f.UpdateItems();
  auto expectFresh = [&](const char* Step) {
    SCOPED_TRACE(Step);
    f.UpdateItems();
    TfrxReportTreeForm fresh(FDesigner.get());
    fresh.UpdateItems();
    EXPECT_EQ(Dump(f.Tree), Dump(fresh.Tree));
    EXPECT_EQ(f.Components(), fresh.Components());
    ASSERT_EQ(f.Nodes().size(), f.Components().size());
    for (size_t i = 0; i < f.Nodes().size(); ++i) {
      EXPECT_EQ(f.Nodes()[i]->Data(), f.Components()[i]);
      if (f.Nodes()[i]->Count() > 0) EXPECT_TRUE(f.Nodes()[i]->Expanded()) << i;
    }
  };
  const std::vector<TTreeNode*> nodes = f.Nodes();
  expectFresh("nothing changed");
  EXPECT_EQ(f.Nodes(), nodes);
  f.Nodes()[4]->SetExpanded(false);
  expectFresh("a node collapsed");
  EXPECT_EQ(f.Nodes(), nodes);
  TfrxBand* second = nullptr;
  TfrxBand* third = nullptr;
  TfrxMemoView* added = nullptr;
  const struct {
    const char* Name;
    std::function<void()> Change;
  } steps[] = {
      {"renamed", [&] { FMemo->SetName(u"Renamed"); }},
      {"added", [&] {
         added = new TfrxMemoView(FBand);
         added->SetName(u"Added");
       }},
      {"a second band", [&] {
         second = new TfrxMasterData(FPage);
         second->SetName(u"MasterData2");
       }},
      {"moved to another band", [&] { FMemo->SetParent(second); }},
      {"reordered", [&] { FCheck->SetParent(second); }},
      {"swapped within their band", [&] { second->Objects()->Exchange(0, 1); }},
      {"deleted", [&] { delete added; }},
      {"an empty band", [&] {
         third = new TfrxMasterData(FPage);
         third->SetName(u"MasterData3");
       }},
      // Put into a list that no node showed, under no name: only the list knows.
      {"an object without a name put into the empty band", [&] { new TfrxMemoView(third); }},
      {"pages reordered", [&] { FReport.Objects()->Move(0, 2); }},
      {"renamed to a name of the same length", [&] { FCheck->SetName(u"CheckBox2"); }},
      {"replaced by another kind of object with the same name", [&] {
         auto* picture = new TfrxPictureView(second);
         EXPECT_NE(TfrxReportTreeForm::ImageOf(picture), TfrxReportTreeForm::ImageOf(FCheck));
         delete FCheck;
         FCheck = nullptr;
         picture->SetName(u"CheckBox2");
       }},
      {"the report renamed (its node says Report)", [&] { FReport.SetName(u"Other"); }},
      {"a dataset added", [&] {
         auto* ds = new TfrxUserDataSet(FData);
         ds->SetName(u"More");
       }},
  };
  for (const auto& s : steps) {
    s.Change();
    expectFresh(s.Name);
  }
  // The report reloaded whole, as undo and redo do: every object is new, the shape is the
  // same; the nodes stay and lead to the new objects.
  {
    FReport.EngineOptions()->SetSilentMode(true);
    TfrxUndoBuffer undo;
    auto reload = [&] {
      undo.AddUndo(&FReport);
      undo.AddUndo(&FReport);
      undo.GetUndo(&FReport);
    };
    // The first reload drops what this fixture made without a template (the user datasets).
    reload();
    expectFresh("reloaded once");
    const std::vector<TTreeNode*> before = f.Nodes();
    const std::vector<TfrxComponent*> old = f.Components();
    reload();
    expectFresh("reloaded");
    EXPECT_EQ(f.Nodes(), before);
    EXPECT_NE(f.Components()[1], old[1]);
    TfrxComponent* memo = FReport.FindObject(u"Renamed");
    ASSERT_NE(memo, nullptr);
    FDesigner->Select({memo});
    f.UpdateSelection();
    ASSERT_NE(f.Tree->Selected(), nullptr);
    EXPECT_EQ(f.Tree->Selected()->Data(), memo);
  }
  // The data page hidden by the restriction and shown again.
  {
    TfrxDesigner comp(nullptr);
    comp.SetRestrictions(TfrxDesignerRestrictions{drDontEditInternalDatasets});
    expectFresh("restricted");
  }
  expectFresh("restriction gone");
}

}  // namespace
