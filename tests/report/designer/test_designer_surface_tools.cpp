// The designer's design surface in the real designer window: the hand, zoom, text and format
// tools, page guides dropped from the rulers, hovered, dragged and removed, guide snapping and
// alignment lines, drops from the data tree, the field drop-down of text objects in data
// bands, deleting a subreport and where a paste puts the objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxPopupForm.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxUtils.h"
#include "tests/report/designer/test_frxDesgnWorkspace.h"
#include "DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

using M1 = TfrxDesignMode1;
constexpr Extended kGrid = 3.77953L;

// A dataset whose display width the test chooses, or whose width cannot be read.
class TWidthDataSet : public TfrxUserDataSet {
 public:
  using TfrxUserDataSet::TfrxUserDataSet;
  Integer GetDisplayWidth(const String&) override {
    if (Throws) throw Exception(u"the width cannot be read");
    return Width;
  }
  Integer Width = 10;
  bool Throws = false;
};

// A designer window that records the page index of every tab rebuild.
class TTabsDesigner : public TfrxDesignerForm {
 public:
  using TfrxDesignerForm::TfrxDesignerForm;
  void ReloadPages(Integer Index) override {
    Reloads.push_back(Index);
    TfrxDesignerForm::ReloadPages(Index);
  }
  void Select(std::initializer_list<TfrxComponent*> Objs) {
    SelectedObjects()->Clear();
    for (TfrxComponent* c : Objs) SelectedObjects()->Add(c);
  }
  std::vector<Integer> Reloads;
};

// A report with a data page and one page: a master data band bound to Customers (Name,
// City), a text object in it, and a page header with a text object; the designer window on
// it, modeless.
class DesignerSurfaceTools : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FData = std::make_unique<TWidthDataSet>(nullptr);
    FData->SetUserName(u"Customers");
    FData->Fields()->Add(u"Name");
    FData->Fields()->Add(u"City");
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    FReport->DataSets()->Add(FData.get());
    new TfrxDataPage(FReport.get());
    FReport->Pages(0)->SetName(u"Data");
    Page = new TfrxReportPage(FReport.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Header = new TfrxPageHeader(Page);
    Header->SetName(u"Header1");
    Header->SetTop(20);
    Header->SetHeight(40);
    HeaderMemo = new TfrxMemoView(Header);
    HeaderMemo->SetName(u"HeaderMemo");
    HeaderMemo->SetBounds(10, 0, 100, 20);
    Band = new TfrxMasterData(Page);
    Band->SetName(u"Band1");
    Band->SetTop(100);
    Band->SetHeight(60);
    Band->SetDataSet(FData.get());
    Memo = new TfrxMemoView(Band);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(200, 0, 100, 20);
    D = ShowDesignerWindow(new TTabsDesigner(nullptr, FReport.get()), FReport.get());
    Application->ProcessMessages();
    D->SetPage(Page);
    // The options a designer restores from the user's settings, made known.
    D->SetScale(1);
    D->SetDropFields(true);
    D->SetShowGuides(false);
    D->SetGridAlign(true);
    W = D->Workspace();
    ASSERT_NE(W, nullptr);
    W->SetGridX(kGrid);
    W->SetGridY(kGrid);
    W->OnModify = [this](TObject* S) {
      ++Modified;
      D->OnModify(S);
    };
  }
  void TearDown() override {
    if (D) {
      // The window stores its options for the next one: leave the ones the tests change as
      // they were found.
      D->SetScale(1);
      D->SetShowGuides(false);
      D->SetDropFields(true);
      D->SetModified(false);
      D->Close();
      Application->ProcessMessages();
    }
    FReport.reset();
    FData.reset();
  }

  // Client pixels of a page position.
  Integer Px(Extended V) const { return Integer(std::lround(V * W->Scale())); }
  void Click(TMouseButton B, Integer X, Integer Y, TShiftState S = {}) {
    W->MouseDown(B, S, X, Y);
    W->MouseUp(B, S, X, Y);
  }
  void Drag(Integer X0, Integer Y0, Integer X1, Integer Y1) {
    W->MouseMove({}, X0, Y0);
    W->MouseDown(mbLeft, {}, X0, Y0);
    W->MouseMove({}, X1, Y1);
    W->MouseUp(mbLeft, {}, X1, Y1);
  }
  std::vector<TObject*> Selection() const {
    std::vector<TObject*> v;
    for (Integer i = 0; i < D->SelectedObjects()->Count(); ++i)
      v.push_back(static_cast<TObject*>(D->SelectedObjects()->Items(i)));
    return v;
  }
  static std::vector<std::string> Lines(TStrings* L) {
    std::vector<std::string> v;
    for (Integer i = 0; i < L->Count(); ++i) v.push_back(U8(L->Strings(i)));
    return v;
  }
  TTreeNode* Node(TTreeView* Tree, const String& Text) {
    for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == Text) return n;
    return nullptr;
  }

  std::unique_ptr<TWidthDataSet> FData;
  std::unique_ptr<TfrxReport> FReport;
  TfrxReportPage* Page = nullptr;
  TfrxPageHeader* Header = nullptr;
  TfrxMemoView* HeaderMemo = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  TTabsDesigner* D = nullptr;
  TDesignerWorkspace* W = nullptr;
  Integer Modified = 0;
};

// --- page guides ---------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, RulerDropsAddGuidesWhenGuidesShow) {
  struct TCase {
    const char* Ruler;
    bool Guides, GridAlign;
    Integer X, Y;
    Extended Expected;  // NAN: refused
  } cases[] = {
      {"left", true, true, 57, 40, 56.69295L},  // 15 grid steps
      {"left", true, false, 57, 40, 57},
      {"top", true, true, 57, 40, 37.7953L},
      {"top", false, true, 57, 40, NAN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Ruler) + (c.Guides ? " guides" : " no guides"));
    Page->HGuides()->Clear();
    Page->VGuides()->Clear();
    D->SetShowGuides(c.Guides);
    W->SetGridAlign(c.GridAlign);
    TfrxRuler* ruler = std::string(c.Ruler) == "left" ? D->LeftRuler : D->TopRuler;
    bool accept = false;
    W->DragOver(ruler, c.X, c.Y, dsDragMove, accept);
    EXPECT_EQ(accept, !std::isnan(c.Expected));
    if (!accept) {
      EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmSelect);
      continue;
    }
    EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmDrag);
    W->DragDrop(ruler, c.X, c.Y);
    TStrings* list = ruler->Vertical() ? Page->VGuides() : Page->HGuides();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_NEAR(double(TextToNumber(list->Strings(0))), double(c.Expected), 1e-9);
    EXPECT_EQ((ruler->Vertical() ? Page->HGuides() : Page->VGuides())->Count(), 0);
    EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmSelect);
  }
  // Only a report page takes guides.
  D->SetShowGuides(true);
  D->SetPage(FReport->Pages(0));
  bool accept = true;
  W->DragOver(D->LeftRuler, 57, 40, dsDragMove, accept);
  EXPECT_FALSE(accept);
}

TEST_F(DesignerSurfaceTools, GuideHoverDragAndRemoval) {
  D->SetShowGuides(true);
  W->SetGridAlign(false);
  // An entry that is no number is skipped and kept.
  Page->HGuides()->Add(u"abc");
  Page->HGuides()->Add(u"300");
  struct THover {
    Integer Y;
    bool Over;
  } hovers[] = {{295, false}, {296, true}, {300, true}, {304, true}, {305, false}};
  for (const THover& h : hovers) {
    SCOPED_TRACE(h.Y);
    W->MouseMove({}, 600, h.Y);
    EXPECT_EQ(W->Mode() == M1::dmMoveGuide, h.Over);
    if (h.Over) EXPECT_EQ(W->GuideIndex(), 1);
  }
  // Dragged to 250 it stays; dragged to 1 it goes; the other entry is untouched.
  W->MouseMove({}, 600, 300);
  W->MouseDown(mbLeft, {}, 600, 300);
  W->MouseMove({}, 600, 250);
  W->MouseUp(mbLeft, {}, 600, 250);
  EXPECT_EQ(Lines(Page->HGuides()), (std::vector<std::string>{"abc", "250"}));
  W->MouseMove({}, 600, 250);
  ASSERT_EQ(W->Mode(), M1::dmMoveGuide);
  W->MouseDown(mbLeft, {}, 600, 250);
  W->MouseMove({}, 600, 1);
  W->MouseUp(mbLeft, {}, 600, 1);
  EXPECT_EQ(Lines(Page->HGuides()), (std::vector<std::string>{"abc"}));
  // Hidden guides are not under the mouse.
  Page->VGuides()->Add(u"400");
  D->SetShowGuides(false);
  W->MouseMove({}, 400, 500);
  EXPECT_NE(W->Mode(), M1::dmMoveGuide);
}

TEST_F(DesignerSurfaceTools, MovedObjectInABandSnapsItsAbsoluteEdgesOntoGuides) {
  D->SetShowGuides(true);
  W->SetGridAlign(false);
  const Extended top = Memo->AbsTop();
  ASSERT_GT(Band->Top(), 20);
  // A guide near the object's top relative to its band must not pull it; one near its page
  // position does.
  Page->HGuides()->Add(u"30");
  Page->HGuides()->Add(FloatToStr(top + 60));
  D->Select({Memo});
  const Integer x = Px(Memo->AbsLeft() + 50), y = Px(top + 10);
  W->MouseMove({}, x, y);
  W->MouseDown(mbLeft, {}, x, y);
  ASSERT_EQ(W->Mode(), M1::dmMove);
  W->MouseMove({}, x, y + 26);
  EXPECT_NEAR(double(Memo->AbsTop()), double(top + 26), 1e-9);
  W->MouseMove({}, x, y + 56);  // 4 units short of the second guide: pulled onto it
  EXPECT_NEAR(double(Memo->AbsTop()), double(top + 60), 1e-9);
  W->MouseUp(mbLeft, {}, x, y + 56);
  EXPECT_EQ(W->VirtualGuideObjects()->Count(), 0);
}

TEST_F(DesignerSurfaceTools, AlignmentLinesShowWithoutChangingTheStep) {
  D->SetShowGuides(true);
  W->SetGridAlign(false);
  auto* other = new TfrxMemoView(Band);
  other->SetName(u"Other");
  other->SetBounds(20, 30, 80, 20);
  D->ReloadPages(-2);
  D->SetPage(Page);
  other->SetTop(Memo->Top() + 30);  // as the band arrangement left Memo1
  D->Select({Memo});
  const Extended left = Memo->Left(), top = Memo->AbsTop();
  const Integer x = Px(Memo->AbsLeft() + 50), y = Px(top + 10);
  W->MouseMove({}, x, y);
  W->MouseDown(mbLeft, {}, x, y);
  EXPECT_EQ(W->VirtualGuideObjects()->Count(), D->Objects()->Count());
  // The step that brings the top onto Other's top: lines, and the step as it was. (The
  // lines live until the next paint, so the step is asked for directly.)
  Extended dx = 0, dy = 30;
  bool skip = false;
  ASSERT_EQ(W->Mode(), M1::dmMove);
  ASSERT_TRUE(W->IsMouseDown());
  ASSERT_NEAR(double(Memo->AbsTop() + 30), double(other->AbsTop()), 1e-9);
  W->AdjustMovement(dx, dy, skip);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 30);
  TfrxVirtualGuides* g = W->VirtualGuides();
  ASSERT_GE(g->Count(), 1);
  bool found = false;
  for (Integer i = 0; i < g->Count(); ++i)
    found |= std::fabs(g->GetGuides(i)->Top - other->AbsTop()) < 1e-9 &&
             std::fabs(g->GetGuides(i)->Right - other->AbsLeft()) < 1e-9;
  EXPECT_TRUE(found);
  W->MouseMove({}, x, y + 30);
  EXPECT_NEAR(double(Memo->AbsTop()), double(top + 30), 1e-9);
  EXPECT_NEAR(double(Memo->Left()), double(left), 1e-9);
  // A step that meets no edge leaves no lines.
  dy = 7;
  W->AdjustMovement(dx, dy, skip);
  EXPECT_EQ(g->Count(), 0);
  W->MouseMove({}, x, y + 37);
  W->MouseUp(mbLeft, {}, x, y + 37);
  // Without guides shown nothing is sought.
  D->SetShowGuides(false);
  W->MouseDown(mbLeft, {}, x, y + 37);
  dy = -7;  // back onto Other's top
  W->AdjustMovement(dx, dy, skip);
  EXPECT_EQ(g->Count(), 0);
  EXPECT_EQ(dy, -7);
  W->MouseUp(mbLeft, {}, x, y + 37);
}

// --- zoom ----------------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, ZoomClicks) {
  W->SetTool(dtZoom);
  struct TCase {
    Extended From;
    TMouseButton Button;
    std::vector<Extended> Steps;
  } cases[] = {
      {1, mbLeft, {2, 3}},
      {0.5, mbLeft, {0.75, 1, 2}},
      {1, mbRight, {0.75, 0.5, 0.25, 0.25}},
      {1.5, mbRight, {1.25}},
      {3, mbRight, {2, 1}},
  };
  for (const TCase& c : cases) {
    D->SetScale(c.From);
    for (Extended s : c.Steps) {
      Click(c.Button, 40, 40);
      EXPECT_NEAR(double(D->Scale()), double(s), 1e-9) << double(c.From);
    }
  }
  // The zoom leaves the selection alone.
  D->Select({Memo});
  const auto before = Selection();
  Click(mbLeft, Px(Memo->AbsLeft() + 5), Px(Memo->AbsTop() + 5));
  EXPECT_EQ(Selection(), before);
}

TEST_F(DesignerSurfaceTools, ZoomRectangleFitsTheView) {
  // The scroll box's client area made 816 x 616.
  for (int k = 0; k < 3; ++k) {
    const Integer dw = 816 - D->ScrollBox->ClientWidth(), dh = 616 - D->ScrollBox->ClientHeight();
    if (dw == 0 && dh == 0) break;
    D->SetBounds(0, 0, D->Width() + dw, D->Height() + dh);
    Application->ProcessMessages();
  }
  ASSERT_EQ(D->ScrollBox->ClientWidth(), 816);
  ASSERT_EQ(D->ScrollBox->ClientHeight(), 616);
  D->SetScale(1);
  W->SetTool(dtZoom);
  W->MouseDown(mbLeft, {}, 20, 30);
  W->MouseMove({}, 220, 130);
  W->MouseUp(mbLeft, {}, 220, 130);
  EXPECT_NEAR(double(D->Scale()), 4.0, 1e-9);  // 800 / 200, as 200 / 800 >= 100 / 600
  EXPECT_EQ(D->ScrollBox->HorzScrollBar()->Position(), Integer(std::lround((20 + Page->LeftMargin() * fr01cm) * 4)));
  EXPECT_EQ(D->ScrollBox->VertScrollBar()->Position(), Integer(std::lround((30 + Page->TopMargin() * fr01cm) * 4)));
}

// --- hand ----------------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, HandScrollsWithoutTouchingTheSelection) {
  D->SetScale(3);
  Application->ProcessMessages();
  D->ScrollBox->HorzScrollBar()->SetPosition(200);
  D->ScrollBox->VertScrollBar()->SetPosition(200);
  D->Select({Memo});
  const auto before = Selection();
  W->SetTool(dtHand);
  const Integer x = Px(Memo->AbsLeft() + 5), y = Px(Memo->AbsTop() + 5);
  W->MouseMove({}, x, y);
  W->MouseDown(mbLeft, {}, x, y);
  W->MouseMove({}, x - 30, y - 20);
  EXPECT_EQ(W->Cursor(), crHand);
  EXPECT_EQ(D->ScrollBox->HorzScrollBar()->Position(), 230);
  EXPECT_EQ(D->ScrollBox->VertScrollBar()->Position(), 220);
  W->MouseUp(mbLeft, {}, x - 30, y - 20);
  EXPECT_EQ(Selection(), before);
  EXPECT_FALSE(W->IsMouseDown());
  EXPECT_NEAR(double(Memo->Left()), 200, 1e-9);
}

// --- text tool -----------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, TextToolCreatesOrEditsTextObjects) {
  W->SetTool(dtText);
  std::vector<TfrxInsertion> inserted;
  // The window's insertion: the object of the armed class, selected.
  W->OnInsert = [&](TObject*) {
    inserted.push_back(W->Insertion());
    auto* m = ObjectAs<TfrxCustomMemoView>(TfrxComponent::DesignCreate(W->Insertion().ComponentClass, Page, 0));
    m->CreateUniqueName();
    m->SetBounds(W->Insertion().Left, W->Insertion().Top, W->Insertion().Width, W->Insertion().Height);
    D->Objects()->Add(m);
    D->Select({m});
  };
  // A click on empty space changes nothing, not even the selection.
  D->Select({Memo});
  const auto before = Selection();
  const Integer objects = D->Objects()->Count();
  Click(mbLeft, 700, 600);
  EXPECT_EQ(Selection(), before);
  EXPECT_EQ(D->Objects()->Count(), objects);
  EXPECT_TRUE(inserted.empty());
  EXPECT_FALSE(W->InplaceMemo()->Visible());

  // A click on a text object edits it in place.
  Click(mbLeft, Px(HeaderMemo->AbsLeft() + 5), Px(HeaderMemo->AbsTop() + 5));
  EXPECT_TRUE(W->InplaceMemo()->Visible());
  EXPECT_EQ(W->InplaceMemo()->EditedObject(), HeaderMemo);
  EXPECT_EQ(Selection(), std::vector<TObject*>{HeaderMemo});

  // A rectangle creates a text object in whole grid steps and edits it.
  W->MouseDown(mbLeft, {}, 400, 500);
  W->MouseMove({}, 500, 540);
  W->MouseUp(mbLeft, {}, 500, 540);
  ASSERT_EQ(inserted.size(), 1u);
  const TfrxInsertion& i = inserted[0];
  EXPECT_EQ(i.ComponentClass, TfrxMemoView::StaticClass());
  EXPECT_NEAR(double(i.Left), double(std::trunc(400 / kGrid) * kGrid), 1e-9);
  EXPECT_NEAR(double(i.Top), double(std::trunc(500 / kGrid) * kGrid), 1e-9);
  EXPECT_NEAR(double(i.Left + i.Width), double(std::trunc(500 / kGrid) * kGrid), 1e-9);
  EXPECT_NEAR(double(i.Top + i.Height), double(std::trunc(540 / kGrid) * kGrid), 1e-9);
  EXPECT_TRUE(W->InplaceMemo()->Visible());
  EXPECT_EQ(static_cast<TObject*>(W->InplaceMemo()->EditedObject()), Selection().at(0));
  EXPECT_FALSE(W->IsMouseDown());

  // A text object that may not be modified is not edited.
  W->InplaceMemo()->EditDone();
  HeaderMemo->SetRestrictions(TfrxRestrictions{rfDontModify});
  Click(mbLeft, Px(HeaderMemo->AbsLeft() + 5), Px(HeaderMemo->AbsTop() + 5));
  EXPECT_FALSE(W->InplaceMemo()->Visible());
}

// --- format painter ------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, FormatPainter) {
  auto* locked = new TfrxMemoView(Band);
  locked->SetName(u"Locked");
  locked->SetBounds(200, 0, 100, 20);  // over Memo1
  locked->SetRestrictions(TfrxRestrictions{rfDontModify});
  auto* picture = new TfrxPictureView(Band);
  picture->SetName(u"Picture1");
  picture->SetBounds(400, 0, 50, 50);
  D->ReloadPages(-2);
  D->SetPage(Page);
  HeaderMemo->SetColor(clRed);
  HeaderMemo->Font()->SetStyle(TFontStyles{fsBold});
  HeaderMemo->SetHAlign(haCenter);
  HeaderMemo->Frame()->SetWidth(3);
  W->SetTool(dtFormat);

  // The locked object on top is passed over: the one below takes the format.
  D->Select({HeaderMemo});
  const auto before = Selection();
  const Integer x = Px(Memo->AbsLeft() + 5), y = Px(Memo->AbsTop() + 5);
  Modified = 0;
  Click(mbLeft, x, y);
  EXPECT_EQ(Memo->Color(), clRed);
  EXPECT_TRUE(Memo->Font()->Style().Contains(fsBold));
  EXPECT_EQ(Memo->HAlign(), haCenter);
  EXPECT_NEAR(double(Memo->Frame()->Width()), 3, 1e-9);
  EXPECT_NE(locked->Color(), clRed);
  EXPECT_EQ(Selection(), before);
  EXPECT_EQ(Modified, 1);

  // Never onto the first selected object itself.
  D->Select({Memo});
  Memo->SetColor(clBlue);
  Click(mbLeft, Px(HeaderMemo->AbsLeft() + 5), Px(HeaderMemo->AbsTop() + 5));
  EXPECT_EQ(HeaderMemo->Color(), clBlue);
  Click(mbLeft, x, y);  // Memo1 is the source: nothing under the click takes it
  EXPECT_EQ(Memo->Color(), clBlue);

  // Without a text object first nothing happens.
  for (TfrxComponent* first : std::vector<TfrxComponent*>{Page, picture, Band}) {
    SCOPED_TRACE(U8(first->Name()));
    D->Select({first});
    HeaderMemo->SetColor(clGreen);
    Click(mbLeft, Px(HeaderMemo->AbsLeft() + 5), Px(HeaderMemo->AbsTop() + 5));
    EXPECT_EQ(HeaderMemo->Color(), clGreen);
  }
}

// --- drops from the data tree --------------------------------------------------------------

TEST_F(DesignerSurfaceTools, DataTreeDrops) {
  TfrxDataTreeForm* tree = D->DataTree();
  ASSERT_NE(tree, nullptr);
  struct TCase {
    const char* Name;
    Integer Tab;
    const char16_t* Node;
    bool Field, Caption;
    Integer Width;
    bool Throws;
    // What the drop creates, in order: names and texts ("=" + field for a bound object).
    std::vector<std::string> Names, Texts;
    Extended ObjectWidth;
  } cases[] = {
      {"width 10", 0, u"Name", true, false, 10, false, {"CustomersName"}, {"=Name"}, 79.37013L},
      {"width above 50", 0, u"Name", true, false, 70, false, {"CustomersName"}, {"=Name"}, 106 * kGrid},
      {"width 0", 0, u"Name", true, false, 0, false, {"CustomersName"}, {"=Name"}, 79.37013L},
      {"negative width", 0, u"Name", true, false, -4, false, {"CustomersName"}, {"=Name"}, 79.37013L},
      {"unreadable width", 0, u"Name", true, false, 30, true, {"CustomersName"}, {"=Name"}, 79.37013L},
      {"both boxes", 0, u"City", true, true, 10, false, {"CustomersCity", "Memo2"}, {"=City", "City"}, 79.37013L},
      {"caption only", 0, u"City", false, true, 10, false, {"Memo2"}, {"City"}, 79.37013L},
      {"variable", 1, u"Page#", false, false, 10, false, {"Page"}, {"[Page#]"}, 79.37013L},
      {"function", 2, u"Copy(,,)", false, false, 10, false, {"Memo2"}, {"[Copy(,,)]"}, 79.37013L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FData->Width = c.Width;
    FData->Throws = c.Throws;
    tree->InsFieldCB->SetChecked(c.Field);
    tree->InsCaptionCB->SetChecked(c.Caption);
    tree->ShowTab(c.Tab);
    TTreeView* source = tree->TreeOfTab(c.Tab);
    // A node by its text, or by the text it inserts.
    TTreeNode* n = Node(source, c.Node);
    for (TTreeNode* k = source->Items()->GetFirstNode(); k && !n; k = k->GetNext()) {
      source->SetSelected(k);
      if (tree->GetFieldName() == c.Node) n = k;
    }
    ASSERT_NE(n, nullptr);
    source->SetSelected(n);
    const Integer count = D->Objects()->Count();
    bool accept = false;
    W->DragOver(source, 300, 500, dsDragMove, accept);
    ASSERT_TRUE(accept);
    EXPECT_EQ(W->Insertion().ComponentClass, TfrxMemoView::StaticClass());
    EXPECT_NEAR(double(W->Insertion().Width), double(c.ObjectWidth), 1e-9);
    const Extended top = W->Insertion().Top, height = W->Insertion().Height;
    Modified = 0;
    W->DragDrop(source, 300, 500);
    EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmSelect);
    EXPECT_EQ(W->Insertion().ComponentClass, nullptr);
    EXPECT_EQ(Modified, 1);
    ASSERT_EQ(D->Objects()->Count(), count + Integer(c.Names.size()));
    ASSERT_EQ(Selection().size(), c.Names.size());
    for (size_t k = 0; k < c.Names.size(); ++k) {
      auto* m = ObjectAs<TfrxMemoView>(Selection()[k]);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(U8(m->Name()), c.Names[k]);
      if (c.Texts[k][0] == '=') {
        EXPECT_EQ(m->DataSet(), FData.get());
        EXPECT_EQ(U8(m->DataField()), c.Texts[k].substr(1));
      } else {
        EXPECT_EQ(U8(Trim(m->Text())), c.Texts[k]);
      }
      EXPECT_NEAR(double(m->Width()), double(c.ObjectWidth), 1e-9);
      // The caption stands directly above the field.
      EXPECT_NEAR(double(m->AbsTop()), double(top - height * Extended(k)), 1e-6);
    }
    // Undo the drop for the next case.
    for (TObject* o : Selection()) {
      D->Objects()->Remove(o);
      delete o;
    }
    D->SelectedObjects()->Clear();
  }
}

TEST_F(DesignerSurfaceTools, DataTreeDropNamesAndRefusals) {
  TfrxDataTreeForm* tree = D->DataTree();
  tree->InsFieldCB->SetChecked(true);
  tree->InsCaptionCB->SetChecked(false);
  // Names with quotes, brackets and length: always a valid object name.
  auto* odd = new TfrxUserDataSet(nullptr);
  std::unique_ptr<TfrxUserDataSet> oddOwner(odd);
  odd->SetUserName(u"Odd[\"x\"]");
  odd->Fields()->Add(u"9\"a]<b>");
  odd->Fields()->Add(String(1000, u'f'));
  FReport->DataSets()->Add(odd);
  tree->UpdateItems();
  tree->ShowTab(0);
  auto drop = [&](const String& NodeText) -> TfrxMemoView* {
    TTreeNode* n = Node(tree->DataTree, NodeText);
    EXPECT_NE(n, nullptr);
    if (!n) return nullptr;
    tree->DataTree->SetSelected(n);
    bool accept = false;
    W->DragOver(tree->DataTree, 300, 500, dsDragMove, accept);
    EXPECT_TRUE(accept);
    W->DragDrop(tree->DataTree, 300, 500);
    return Selection().empty() ? nullptr : ObjectAs<TfrxMemoView>(Selection()[0]);
  };
  TfrxMemoView* first = drop(u"Name");
  TfrxMemoView* second = drop(u"Name");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(U8(first->Name()), "CustomersName");
  EXPECT_EQ(U8(second->Name()), "CustomersName1");  // the name was in use
  for (const String& f : {String(u"9\"a]<b>"), String(1000, u'f')}) {
    TfrxMemoView* m = drop(f);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(IsValidIdent(m->Name())) << U8(m->Name()).substr(0, 40);
    EXPECT_EQ(m->DataSet(), odd);
    EXPECT_EQ(m->DataField(), f);
  }
  FReport->DataSets()->Clear();
  FReport->DataSets()->Add(FData.get());

  // Refused: a node without a field name, and a restricted designer.
  tree->UpdateItems();
  tree->DataTree->SetSelected(Node(tree->DataTree, u"Customers"));
  bool accept = true;
  W->DragOver(tree->DataTree, 300, 500, dsDragMove, accept);
  EXPECT_FALSE(accept);
  tree->DataTree->SetSelected(Node(tree->DataTree, u"Name"));
  {
    TfrxDesigner comp(nullptr);
    comp.SetRestrictions(TfrxDesignerRestrictions{drDontInsertObject});
    W->DragOver(tree->DataTree, 300, 500, dsDragMove, accept);
    EXPECT_FALSE(accept);
  }
  // Leaving the surface during a drag drops the pending object.
  W->DragOver(tree->DataTree, 300, 500, dsDragMove, accept);
  ASSERT_TRUE(accept);
  EXPECT_NE(W->Insertion().ComponentClass, nullptr);
  W->DragOver(tree->DataTree, 0, 0, dsDragLeave, accept);
  EXPECT_EQ(W->Insertion().ComponentClass, nullptr);
  EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmSelect);
}

// --- field drop-down -----------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, FieldDropDown) {
  Memo->SetDataSet(FData.get());
  Memo->SetDataField(u"City");
  auto hoverOver = [&](TfrxComponent* C) { W->MouseMove({}, Px(C->AbsLeft() + 20), Px(C->AbsTop() + 5)); };
  // Candidates: text objects of data bands whose dataset has fields.
  hoverOver(HeaderMemo);
  EXPECT_EQ(W->DropDownMemo(), nullptr);
  hoverOver(Memo);
  EXPECT_EQ(W->DropDownMemo(), Memo);
  FData->Fields()->Clear();
  hoverOver(HeaderMemo);
  hoverOver(Memo);
  EXPECT_EQ(W->DropDownMemo(), nullptr);
  for (int i = 0; i < 10000; ++i) FData->Fields()->Add(u"F" + IntToStr(i));
  FData->Fields()->Add(u"City");
  hoverOver(Memo);
  ASSERT_EQ(W->DropDownMemo(), Memo);

  // The press on the button opens the list with the current field selected.
  const Integer bx = Px(Memo->Left() + Memo->Width()) - 8, by = Px(Memo->AbsTop()) + 8;
  const auto before = Selection();
  W->MouseDown(mbLeft, {}, bx, by);
  ASSERT_TRUE(W->PopupFormVisible());
  ASSERT_NE(W->FieldList(), nullptr);
  EXPECT_EQ(W->FieldList()->Items()->Count(), 10001);
  EXPECT_EQ(W->FieldList()->ItemIndex(), 10000);
  EXPECT_EQ(W->PopupForm()->Width(), 140);
  EXPECT_EQ(W->PopupForm()->Height(), 162);
  EXPECT_FALSE(W->IsMouseDown());
  EXPECT_EQ(Selection(), before);
  W->MouseUp(mbLeft, {}, bx, by);

  // A click on an entry binds the object with one change reported.
  Modified = 0;
  W->FieldList()->SetItemIndex(3);
  W->FieldList()->OnClick(W->FieldList());
  EXPECT_EQ(U8(Memo->DataField()), "F3");
  EXPECT_EQ(Memo->DataSet(), FData.get());
  EXPECT_EQ(Modified, 1);
  EXPECT_FALSE(W->PopupFormVisible());
  Application->ProcessMessages();
  EXPECT_EQ(W->PopupForm(), nullptr);

  // The press that closed the list does not open it again; a later one does.
  const auto savedTick = frxPopupTickCount;
  Cardinal now = 5000;
  frxPopupTickCount = [&] { return now; };
  PopupFormCloseTime = 4950;
  hoverOver(Memo);
  W->MouseDown(mbLeft, {}, bx, by);
  EXPECT_FALSE(W->PopupFormVisible());
  W->MouseUp(mbLeft, {}, bx, by);
  now = 5200;
  W->MouseDown(mbLeft, {}, bx, by);
  EXPECT_TRUE(W->PopupFormVisible());
  W->MouseUp(mbLeft, {}, bx, by);
  frxPopupTickCount = savedTick;
  W->PopupForm()->Close();
  Application->ProcessMessages();
  EXPECT_FALSE(W->PopupFormVisible());
  EXPECT_EQ(W->PopupForm(), nullptr);

  // Deleting the object lets go of it.
  hoverOver(Memo);
  ASSERT_EQ(W->DropDownMemo(), Memo);
  D->Select({Memo});
  W->DeleteObjects();
  EXPECT_EQ(W->DropDownMemo(), nullptr);
}

// --- deletion, double click, paste ---------------------------------------------------------

TEST_F(DesignerSurfaceTools, DeletedSubreportRebuildsTheTabs) {
  auto* sub = new TfrxSubreport(Band);
  sub->SetName(u"Subreport1");
  sub->SetBounds(400, 0, 100, 20);
  D->ReloadPages(-2);
  D->SetPage(Page);
  D->Reloads.clear();
  D->Select({Memo});
  W->DeleteObjects();
  EXPECT_TRUE(D->Reloads.empty());
  D->Select({sub});
  W->DeleteObjects();
  EXPECT_EQ(D->Reloads, std::vector<Integer>{FReport->Objects()->IndexOf(Page)});
}

TEST_F(DesignerSurfaceTools, DoubleClickEditsOnlyWithTheSelectTool) {
  Integer edits = 0;
  W->OnEdit = [&](TObject*) { ++edits; };
  D->Select({Memo});
  for (TfrxDesignTool t : {dtHand, dtZoom, dtText, dtFormat}) {
    W->SetTool(t);
    W->DblClick();
  }
  EXPECT_EQ(edits, 0);
  W->SetTool(dtSelect);
  W->DblClick();
  EXPECT_EQ(edits, 1);
}

// Paste puts the objects down at once, selected and with the change recorded: at the pointer
// in the band under it, or, with the pointer off the surface or over no band, at the top left
// of the band of what was selected; never beside the bands (the band grows to hold them).
TEST_F(DesignerSurfaceTools, PastePlacesTheObjectsAtOnceInABand) {
  TfrxComponent* band1 = Band;
  TfrxComponent* header = Header;
  struct TCase {
    const char* Name;
    std::vector<TfrxComponent*> Copied, SelectedAtPaste;
    bool OnSurface;
    TfrxComponent* Over;  // the pointer at X, Y in this band (page units; nil: on the page)
    Extended X, Y;
    TfrxComponent* Band;
    Extended Left, Top;  // the first pasted object's place in its band
  } cases[] = {
      // Snapped down to the grid of 3.78 units.
      {"over the data band", {Memo}, {Memo}, true, band1, 50, 20, band1, 49.13, 18.9},
      {"over the header", {Memo}, {Memo}, true, header, 300, 10, header, 298.58, 7.56},
      {"off the surface, a text selected", {Memo}, {Memo}, false, nullptr, 0, 0, band1, 0, 0},
      {"off the surface, the header's text selected", {Memo}, {HeaderMemo}, false, nullptr, 0, 0, header, 0, 0},
      {"over no band", {Memo}, {HeaderMemo}, true, nullptr, 50, 900, header, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    D->Select({});
    for (TfrxComponent* o : c.Copied) D->SelectedObjects()->Add(o);
    D->CopyCmdExecute(nullptr);
    D->Select({});
    for (TfrxComponent* o : c.SelectedAtPaste) D->SelectedObjects()->Add(o);
    const Extended x = c.X + (c.Over ? c.Over->AbsLeft() : 0), y = c.Y + (c.Over ? c.Over->AbsTop() : 0);
    const TPoint at = c.OnSurface ? W->ClientToScreen(Point(Px(x), Px(y))) : Point(-500, -500);
    Mouse_SetCursorPos(at);
    ASSERT_EQ(Mouse_CursorPos().X, at.X) << "the pointer cannot be placed";
    const Integer count = D->Objects()->Count(), modified = Modified;
    D->PasteCmdExecute(nullptr);
    ASSERT_EQ(D->Objects()->Count(), count + 1);
    EXPECT_FALSE(W->SimulatingMove());
    ASSERT_EQ(D->SelectedObjects()->Count(), 1);
    auto* pasted = static_cast<TfrxComponent*>(D->SelectedObjects()->Items(0));
    EXPECT_NE(pasted, Memo);
    EXPECT_EQ(pasted->Parent(), c.Band);
    EXPECT_NEAR(pasted->Left(), c.Left, 0.01);
    EXPECT_NEAR(pasted->Top(), c.Top, 0.01);
    EXPECT_GT(Modified, modified);
    EXPECT_TRUE(D->Modified());
    // Esc afterwards leaves it where it is.
    Word key = VK_ESCAPE;
    W->KeyDown(key, {});
    EXPECT_EQ(D->Objects()->Count(), count + 1);
  }
  // Two objects from two bands, pasted near the data band's bottom: the band grows to hold
  // them both, and they keep their distance.
  D->Select({HeaderMemo, Memo});
  const Extended apart = Memo->AbsTop() - HeaderMemo->AbsTop();
  ASSERT_GT(apart, Band->Height());
  D->CopyCmdExecute(nullptr);
  D->Select({Memo});
  Mouse_SetCursorPos(W->ClientToScreen(Point(Px(20), Px(Band->AbsTop() + 40))));
  D->PasteCmdExecute(nullptr);
  ASSERT_EQ(D->SelectedObjects()->Count(), 2);
  auto* a = static_cast<TfrxComponent*>(D->SelectedObjects()->Items(0));
  auto* b = static_cast<TfrxComponent*>(D->SelectedObjects()->Items(1));
  EXPECT_EQ(a->Parent(), Band);
  EXPECT_EQ(b->Parent(), Band);
  EXPECT_NEAR(b->Top() - a->Top(), apart, 0.01);
  EXPECT_GE(Band->Height(), b->Top() + b->Height() - 0.01);
  // A clipboard whose objects are all refused pastes nothing and moves nothing.
  Clipboard()->SetAsText(u"#DO3 clipboard#\n\r<TfrxDialogPage Name=\"Nope\"/>");
  D->Select({Memo});
  const Extended left = Memo->Left(), top = Memo->Top();
  D->PasteCmdExecute(nullptr);
  EXPECT_EQ(Memo->Left(), left);
  EXPECT_EQ(Memo->Top(), top);
  EXPECT_EQ(Memo->Parent(), Band);
}

// --- drawing -------------------------------------------------------------------------------

TEST_F(DesignerSurfaceTools, DrawsGuidesColumnsAndTheDropDownButton) {
  D->SetShowGuides(true);
  Page->HGuides()->Add(u"not a number");
  Page->HGuides()->Add(u"300");
  Page->VGuides()->Add(u"500");
  Page->SetColumns(2);
  Page->ColumnPositions()->Clear();
  Page->ColumnPositions()->Add(u"0");
  Page->ColumnPositions()->Add(u"x");  // skipped
  D->SetScale(1);
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(W->Width(), W->Height());
  W->PaintOn(bmp.Canvas(), Rect(0, 0, W->Width(), W->Height()));
  EXPECT_EQ(PixelAt(bmp, 700, 300), TColor(0xFFCC00));
  EXPECT_EQ(PixelAt(bmp, 500, 700), TColor(0xFFCC00));
  // 100,000 guides: drawn within the painted part only, without trouble.
  for (int i = 0; i < 100000; ++i) Page->VGuides()->Add(IntToStr(i));
  W->PaintOn(bmp.Canvas(), Rect(0, 880, 100, 920));
  EXPECT_EQ(PixelAt(bmp, 50, 900), TColor(0xFFCC00));
  Page->VGuides()->Clear();

  // The drop-down button: a raised face with a black triangle.
  Memo->SetDataSet(FData.get());
  W->MouseMove({}, Px(Memo->AbsLeft() + 20), Px(Memo->AbsTop() + 5));
  ASSERT_EQ(W->DropDownMemo(), Memo);
  W->PaintOn(bmp.Canvas(), Rect(0, 0, W->Width(), W->Height()));
  const Integer bx = Px(Memo->Left() + Memo->Width()) - 16, by = Px(Memo->AbsTop()) + 2;
  EXPECT_EQ(PixelAt(bmp, bx + 7, by + 7), clBlack);
  D->SetDropFields(false);
  W->PaintOn(bmp.Canvas(), Rect(0, 0, W->Width(), W->Height()));
  EXPECT_NE(PixelAt(bmp, bx + 7, by + 7), clBlack);
  D->SetDropFields(true);
}

}  // namespace
