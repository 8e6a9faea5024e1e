// The design surface under the mouse: handle zones and codes, selection by clicks and the
// rubber band, moving with grid snapping, resizing with flipping, group scaling, band edges
// and Alt-dragged bands, insertion, containers, automatic scrolling, mouse leave and deletion.
// Events go through the toolkit (UITest) to the surface on a shown form.
#include <cmath>

#include "platform/ui/DialogService.h"
#include "report/model/frxDMPClass.h"
#include "test_frxDesgnWorkspace.h"

namespace {

using M1 = TfrxDesignMode1;

// A container that handles the mouse itself when Accept is set; counts the hook calls.
class TTestContainer : public TfrxMemoView {
 public:
  explicit TTestContainer(TComponent* AOwner) : TfrxMemoView(AOwner) {
    TfrxComponentStyle st = frComponentStyle();
    st.Include(csContainer);
    SetfrComponentStyle(st);
  }
  bool ContainerMouseDown(TObject*, Integer, Integer) override {
    ++Downs;
    return Accept;
  }
  void ContainerMouseMove(TObject*, Integer, Integer) override { ++Moves; }
  void ContainerMouseUp(TObject*, Integer, Integer) override { ++Ups; }
  bool Accept = false;
  Integer Downs = 0, Moves = 0, Ups = 0;
};

class WorkspaceMouse : public WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    Form->Show();
    W->SetFreeBandsPlacement(true);
  }
  TfrxMemoView* Memo(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended T, Extended Wd, Extended H) {
    auto* m = new TfrxMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(L, T, Wd, H);
    return m;
  }
  TfrxLineView* Line(const char16_t* Name, Extended L, Extended T, Extended Wd, Extended H, bool Diagonal) {
    auto* l = new TfrxLineView(Page);
    l->SetName(Name);
    l->SetDiagonal(Diagonal);
    l->SetBounds(L, T, Wd, H);
    return l;
  }
  void Move(Integer X, Integer Y, TShiftState S = {}) { SimulateMouseMove(W, S, X, Y); }
  void Down(Integer X, Integer Y, TShiftState S = {}) { SimulateMouseDown(W, mbLeft, S, X, Y); }
  void Up(Integer X, Integer Y, TShiftState S = {}) { SimulateMouseUp(W, mbLeft, S, X, Y); }
  void Drag(Integer X1, Integer Y1, Integer X2, Integer Y2, TShiftState S = {}) {
    Move(X1, Y1, S);
    Down(X1, Y1, S);
    Move(X2, Y2, S);
    Up(X2, Y2, S);
  }
  TObject* Sel(Integer I) { return static_cast<TObject*>(Designer->SelectedObjects()->Items(I)); }
  Integer SelCount() { return Designer->SelectedObjects()->Count(); }
};

TEST_F(WorkspaceMouse, HandleZonesCodesAndCursors) {
  auto* m = Memo(Page, u"M", 100, 100, 50, 30);
  auto* v = Line(u"V", 50, 50, 0, 40, false);
  auto* h = Line(u"H", 60, 20, 80, 0, false);
  auto* d = Line(u"D", 200, 200, 40, 30, true);
  ApplyPage();
  const struct {
    TfrxComponent* Obj;
    Integer X, Y;
    TfrxCursorType CT;
    TCursor Cursor;
  } cases[] = {
      {m, 100, 100, ct1, crSizeNWSE}, {m, 150, 130, ct2, crSizeNWSE}, {m, 150, 100, ct3, crSizeNESW},
      {m, 100, 130, ct4, crSizeNESW}, {m, 150, 115, ct5, crSizeWE},   {m, 100, 115, ct6, crSizeWE},
      {m, 125, 100, ct7, crSizeNS},   {m, 125, 130, ct8, crSizeNS},   {m, 98, 98, ct1, crSizeNWSE},
      {m, 103, 103, ct1, crSizeNWSE}, {m, 97, 100, ct0, crDefault},   {m, 125, 115, ct0, crDefault},
      // A line of width 0: its ends size it vertically.
      {v, 50, 50, ct7, crSizeNS},     {v, 50, 90, ct8, crSizeNS},     {v, 50, 70, ct0, crDefault},
      // A line of height 0: its ends size it horizontally.
      {h, 60, 20, ct6, crSizeWE},     {h, 140, 20, ct5, crSizeWE},
      // A diagonal line: start and end points only.
      {d, 200, 200, ct9, crCross},    {d, 240, 230, ct10, crCross},   {d, 240, 200, ct0, crDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << StringToUtf8(c.Obj->Name()) << " at " << c.X << "," << c.Y);
    Designer->Select({c.Obj});
    Move(c.X, c.Y);
    EXPECT_EQ(W->CursorType(), c.CT);
    EXPECT_EQ(W->Cursor(), c.Cursor);
    EXPECT_EQ(W->Mode(), c.CT == ct0 ? M1::dmNone : M1::dmSize);
  }
}

TEST_F(WorkspaceMouse, ClicksSelect) {
  auto* a = Memo(Page, u"A", 100, 100, 50, 30);
  auto* b = Memo(Page, u"B", 200, 100, 50, 30);
  ApplyPage();
  // Shift+click on the only selected object: the page is selected and nothing is dragged.
  Designer->Select({a});
  Down(120, 110, {ssShift});
  EXPECT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), Page);
  EXPECT_EQ(W->Mode(), M1::dmNone);
  Move(160, 150, {ssShift});
  Up(160, 150, {ssShift});
  EXPECT_EQ(a->Left(), 100);
  EXPECT_EQ(a->Top(), 100);

  // A press on an object already in a multi-selection keeps the selection; the drag moves both.
  Designer->Select({a, b});
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  Drag(120, 110, 120 + 40, 110);
  ASSERT_EQ(SelCount(), 2);
  EXPECT_NEAR(a->Left(), 100 + 10 * fr01cm, 1e-6);
  EXPECT_NEAR(b->Left(), 200 + 10 * fr01cm, 1e-6);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(W->Mode(), M1::dmNone);

  // A click on nothing selects the page; on an object selects it alone; Shift adds. The drag
  // above moved a to 137.8 and b to 237.8.
  SimulateClick(W, 300, 250);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), Page);
  SimulateClick(W, 210, 110);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), Page);
  SimulateClick(W, 250, 110);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), b);
  SimulateClick(W, 120 + 40, 110, mbLeft, {ssShift});
  EXPECT_EQ(SelCount(), 2);
}

TEST_F(WorkspaceMouse, GridSnapping) {
  auto* a = Memo(Page, u"A", 100, 100, 50, 30);
  ApplyPage();
  const struct {
    const char* What;
    bool Align;
    TShiftState Shift;
    Integer DX;
    Extended Moved;
  } cases[] = {
      {"under one step nothing moves", true, {}, 3, 0},
      {"whole steps, truncated", true, {}, 10, 2 * fr01cm},
      {"Alt moves freely", true, {ssAlt}, 3, 3},
      {"without alignment, free", false, {}, 3, 3},
      {"without alignment Alt snaps", false, {ssAlt}, 10, 2 * fr01cm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    a->SetLeft(100);
    W->SetGridAlign(c.Align);
    Designer->Select({a});
    // Alt over a text object would prepare in-place editing: it is pressed during the drag.
    Move(120, 110);
    Down(120, 110);
    Move(120 + c.DX, 110, c.Shift);
    Up(120 + c.DX, 110, c.Shift);
    EXPECT_NEAR(a->Left(), 100 + c.Moved, 1e-6);
    EXPECT_EQ(W->Mode(), M1::dmNone);
  }
  // The remainder is held back: small moves add up to a step.
  a->SetLeft(100);
  W->SetGridAlign(true);
  Designer->Select({a});
  Move(120, 110);
  Down(120, 110);
  Move(122, 110);
  EXPECT_EQ(a->Left(), 100);
  Move(124, 110);
  EXPECT_NEAR(a->Left(), 100 + fr01cm, 1e-6);
  Up(124, 110);
}

TEST_F(WorkspaceMouse, ResizeFlipsPastTheOppositeEdge) {
  auto* a = Memo(Page, u"A", 100, 100, 50, 30);
  ApplyPage();
  W->SetGridAlign(false);
  Designer->Select({a});
  Move(150, 115);
  ASSERT_EQ(W->CursorType(), ct5);
  Down(150, 115);
  Move(70, 115);  // the right edge passes the left one by 30
  EXPECT_EQ(a->Left(), 70);
  EXPECT_EQ(a->Width(), 30);
  EXPECT_EQ(W->CursorType(), ct6);
  EXPECT_EQ(W->Cursor(), crSizeWE);
  Move(60, 115);  // goes on as the left handle
  EXPECT_EQ(a->Left(), 60);
  EXPECT_EQ(a->Width(), 40);
  // Past the left page edge: the object stays at 0.
  Move(-20, 115);
  EXPECT_EQ(a->Left(), 0);
  Up(-20, 115);
  EXPECT_EQ(W->Mode(), M1::dmNone);

  // Both extents negative through the top-left corner of a fresh object.
  a->SetBounds(100, 100, 50, 30);
  Move(100, 100);
  ASSERT_EQ(W->CursorType(), ct1);
  Down(100, 100);
  Move(170, 150);
  EXPECT_EQ(a->Left(), 150);
  EXPECT_EQ(a->Top(), 130);
  EXPECT_EQ(a->Width(), 20);
  EXPECT_EQ(a->Height(), 20);
  EXPECT_EQ(W->CursorType(), ct2);
  Up(170, 150);

  // A diagonal line keeps negative sizes.
  auto* d = Line(u"D", 200, 200, 40, 30, true);
  ApplyPage();
  Designer->Select({d});
  Move(240, 230);
  ASSERT_EQ(W->CursorType(), ct10);
  Down(240, 230);
  Move(180, 190);
  Up(180, 190);
  EXPECT_EQ(d->Width(), -20);
  EXPECT_EQ(d->Height(), -10);
}

TEST_F(WorkspaceMouse, GroupScaling) {
  auto* a = Memo(Page, u"A", 0, 0, 100, 50);
  auto* b = Memo(Page, u"B", 100, 50, 100, 50);
  ApplyPage();
  W->SetGridAlign(false);
  std::vector<TfrxRect> pos;
  W->OnNotifyPosition = [&](const TfrxRect& R) { pos.push_back(R); };
  Designer->Select({a, b});
  Move(200, 100);
  EXPECT_EQ(W->Mode(), M1::dmScale);
  EXPECT_EQ(W->Cursor(), crSizeNWSE);
  Down(200, 100);
  Move(300, 150);
  ASSERT_FALSE(pos.empty());
  EXPECT_EQ(pos.back().Left, 300);
  EXPECT_EQ(pos.back().Top, 150);
  EXPECT_EQ(pos.back().Right, 1.5);
  EXPECT_EQ(pos.back().Bottom, 1.5);
  // An inverted rectangle is not applied.
  Move(-100, 150);
  Up(-100, 150);
  EXPECT_EQ(a->Width(), 150);
  EXPECT_EQ(b->Left(), 150);
  EXPECT_EQ(b->Top(), 75);
  EXPECT_EQ(b->Height(), 75);

  // Two vertical lines: no width to scale, no division by zero.
  auto* l1 = Line(u"L1", 10, 200, 0, 20, false);
  auto* l2 = Line(u"L2", 10, 230, 0, 20, false);
  ApplyPage();
  Designer->Select({l1, l2});
  Move(10, 250);
  ASSERT_EQ(W->Mode(), M1::dmScale);
  Down(10, 250);
  Move(40, 300);
  Up(40, 300);
  EXPECT_EQ(l1->Left(), 10);
  EXPECT_EQ(l2->Left(), 10);
  EXPECT_EQ(l1->Width(), 0);
  EXPECT_NEAR(l2->Top(), 260, 1e-9);
  EXPECT_NEAR(l2->Height(), 40, 1e-9);
  EXPECT_EQ(W->Mode(), M1::dmNone);
}

TEST_F(WorkspaceMouse, BandsEdgesAndAltDrag) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  band->SetBounds(0, 20, 300, 50);
  auto* m = Memo(band, u"M", 10, 10, 40, 20);
  auto* n = Memo(Page, u"N", 100, 150, 40, 10);
  ApplyPage();
  W->SetGridAlign(false);
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };

  // The bottom edge: split cursor, the drag changes the height and is reported.
  Designer->Select({Page});
  Move(200, 70);
  EXPECT_EQ(W->Mode(), M1::dmSizeBand);
  EXPECT_EQ(W->Cursor(), crVSplit);
  Down(200, 70);
  Move(200, 90);
  Up(200, 90);
  EXPECT_EQ(band->Height(), 70);
  EXPECT_EQ(modified, 1);

  // Without Alt the band takes its objects along.
  Designer->Select({Page});
  Drag(200, 40, 200, 60);
  EXPECT_EQ(band->Top(), 40);
  EXPECT_EQ(m->AbsTop(), 50);
  // With Alt it moves alone; the release gives objects to the band now under them.
  Designer->Select({Page});
  Drag(200, 50, 200, 150, {ssAlt});
  EXPECT_NEAR(band->Top(), 40 + 26 * fr01cm, 1e-6);  // Alt snaps when alignment is off
  EXPECT_EQ(m->Parent(), Page);
  EXPECT_EQ(m->AbsTop(), 50);
  EXPECT_EQ(n->Parent(), band);
  EXPECT_EQ(n->AbsTop(), 150);
  EXPECT_EQ(W->Mode(), M1::dmNone);
}

TEST_F(WorkspaceMouse, VerticalBandTakesItsColumn) {
  auto* hb = new TfrxMasterData(Page);
  hb->SetName(u"H");
  hb->SetBounds(0, 20, 300, 60);
  auto* vb = new TfrxMasterData(Page);
  vb->SetName(u"V");
  vb->SetVertical(true);
  vb->SetBounds(100, 0, 50, 200);
  auto* in = Memo(hb, u"In", 105, 10, 40, 20);
  auto* out = Memo(hb, u"Out", 20, 10, 40, 20);
  ApplyPage();
  W->SetGridAlign(false);
  Designer->Select({vb});
  Drag(125, 150, 145, 170);
  EXPECT_EQ(vb->Left(), 120);
  EXPECT_EQ(in->Left(), 125);
  EXPECT_EQ(in->Top(), 10);  // vertical bands move sideways only
  EXPECT_EQ(out->Left(), 20);
  EXPECT_GE(Designer->SelectedObjects()->IndexOf(in), 0);
}

TEST_F(WorkspaceMouse, AutomaticScrolling) {
  auto* box = new TScrollBox(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(0, 0, 200, 150);
  W->SetParent(box);
  W->SetOrigin(Point(0, 0));
  ApplyPage();
  ProcessPendingEvents();
  ASSERT_EQ(box->HorzScrollBar()->Position(), 0);
  Down(50, 50);
  Move(box->ClientWidth() + 30, 60);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 30);
  EXPECT_EQ(box->VertScrollBar()->Position(), 0);
  Up(box->ClientWidth() + 30, 60);
}

TEST_F(WorkspaceMouse, Insertion) {
  std::vector<TfrxInsertion> inserted;
  W->OnInsert = [&](TObject*) { inserted.push_back(W->Insertion()); };
  ApplyPage();
  const Extended g = fr01cm;

  // A click inserts at the default size, on the grid.
  W->SetInsertion(TfrxMemoView::StaticClass(), 94.5, 18.9, 0);
  EXPECT_EQ(W->Mode(), M1::dmInsertObject);
  EXPECT_EQ(W->Cursor(), crCross);
  EXPECT_EQ(W->Insertion().Left, -1000 * g);
  Move(50, 50);
  Down(50, 50);
  Up(50, 50);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_NEAR(inserted[0].Left, 13 * g, 1e-6);
  EXPECT_NEAR(inserted[0].Width, 94.5, 1e-9);
  EXPECT_NEAR(inserted[0].Height, 18.9, 1e-9);
  EXPECT_EQ(W->Mode(), M1::dmInsertObject);  // stays armed until the owner cancels it

  // A horizontal drag with height 0: the object keeps height 0.
  Move(50, 50);
  Down(50, 50);
  Move(90, 52);
  Up(90, 52);
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_NEAR(inserted[1].Width, 10 * g, 1e-6);
  EXPECT_EQ(inserted[1].Height, 0);
  W->SetInsertion(nullptr, 0, 0, 0);
  EXPECT_EQ(W->Mode(), M1::dmNone);

  // A straight line drawn leftwards is normalised; a diagonal one keeps its direction.
  W->SetInsertion(TfrxLineView::StaticClass(), 0, 0, 0);
  EXPECT_EQ(W->Mode(), M1::dmInsertLine);
  EXPECT_EQ(W->Cursor(), crPencil);
  EXPECT_EQ(W->Insertion().Left, -g);
  Move(100, 100);
  const Extended startX = W->Insertion().Left;
  Down(100, 100);
  Move(40, 100);
  Up(40, 100);
  ASSERT_EQ(inserted.size(), 3u);
  EXPECT_NEAR(inserted[2].Width, 15 * g, 1e-6);
  EXPECT_NEAR(inserted[2].Left + inserted[2].Width, startX, 1e-6);
  EXPECT_EQ(inserted[2].Height, 0);
  EXPECT_EQ(W->Mode(), M1::dmInsertLine);
  EXPECT_EQ(W->OverlayCount(), 0);

  W->SetInsertion(TfrxLineView::StaticClass(), 0, 0, 1);
  Move(100, 100);
  Down(100, 100);
  Move(40, 60);
  Up(40, 60);
  ASSERT_EQ(inserted.size(), 4u);
  EXPECT_LT(inserted[3].Width, 0);
  EXPECT_LT(inserted[3].Height, 0);

  // The character grid halves the line's parking place.
  W->SetGridType(gtChar);
  W->SetInsertion(TfrxLineView::StaticClass(), 0, 0, 0);
  EXPECT_EQ(W->Insertion().Left, -g / 2);
}

TEST_F(WorkspaceMouse, MouseLeaveParksTheInsertion) {
  ApplyPage();
  const Extended g = fr01cm;
  W->SetInsertion(TfrxMemoView::StaticClass(), 94.5, 18.9, 0);
  Move(50, 50);
  EXPECT_GT(W->Insertion().Left, 0);
  SimulateMouseLeave(W);
  EXPECT_EQ(W->Insertion().Left, -1000 * g);
  EXPECT_EQ(W->Insertion().Top, -1000 * g);
  W->SetInsertion(TfrxLineView::StaticClass(), 0, 0, 0);
  Move(50, 50);
  EXPECT_EQ(W->OverlayCount(), 1);
  SimulateMouseLeave(W);
  EXPECT_EQ(W->OverlayCount(), 0);
  EXPECT_EQ(W->Insertion().Left, -g);
  // The paper panel outside the surface ends the feedback the same way.
  Move(50, 50);
  SimulateMouseMove(W->MarginsPanel(), {}, 1, 1);
  EXPECT_EQ(W->Insertion().Left, -g);
  EXPECT_EQ(W->OverlayCount(), 0);
}

TEST_F(WorkspaceMouse, RubberBandAndDiagonalLines) {
  auto* d = Line(u"D", 100, 100, 100, 100, true);
  auto* m = Memo(Page, u"M", 300, 20, 20, 20);
  ApplyPage();
  const struct {
    const char* What;
    Integer X1, Y1, X2, Y2;
    bool Line, Memo;
  } cases[] = {
      {"inside the line's box, all on one side", 150, 100, 200, 130, false, false},
      {"across the line", 100, 140, 160, 160, true, false},
      {"drawn up and left", 330, 30, 150, 90, false, true},
      {"touching counts", 330, 60, 320, 40, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Designer->Select({Page});
    Drag(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(Designer->SelectedObjects()->IndexOf(d) >= 0, c.Line);
    EXPECT_EQ(Designer->SelectedObjects()->IndexOf(m) >= 0, c.Memo);
    if (!c.Line && !c.Memo) EXPECT_EQ(Sel(0), Page);
    EXPECT_EQ(W->OverlayCount(), 0);
    EXPECT_EQ(W->Mode(), M1::dmNone);
  }
  // Ctrl starts a rubber band over an object.
  Designer->Select({Page});
  Drag(305, 25, 400, 100, {ssCtrl});
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), m);
}

TEST_F(WorkspaceMouse, Containers) {
  auto* box = new TTestContainer(Page);
  box->SetName(u"Box");
  box->SetBounds(50, 50, 200, 100);
  auto* inner = Memo(box, u"Inner", 10, 10, 50, 20);
  ApplyPage();
  // Declining: the press selects the contained object under the mouse, or the container.
  SimulateClick(W, 70, 70);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), inner);
  SimulateClick(W, 200, 120);
  EXPECT_EQ(Sel(0), box);
  EXPECT_EQ(box->Downs, 1);
  // A rubber band collects the contained objects instead of the container.
  Designer->Select({Page});
  Drag(20, 20, 300, 200);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), inner);
  // Accepting: the container gets the drag.
  box->Accept = true;
  Designer->Select({Page});
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  Move(200, 120);
  const Integer hoverMoves = box->Moves;
  EXPECT_GT(hoverMoves, 0);
  Down(200, 120);
  EXPECT_EQ(W->Mode(), M1::dmContainer);
  Move(230, 140);
  EXPECT_EQ(box->Moves, hoverMoves + 1);
  Up(230, 140);
  EXPECT_EQ(box->Ups, 1);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(W->Mode(), M1::dmNone);
  EXPECT_EQ(box->Left(), 50);
}

TEST_F(WorkspaceMouse, Deletion) {
  auto* keep = Memo(Page, u"Keep", 10, 10, 20, 20);
  keep->SetRestrictions(TfrxRestrictions{rfDontDelete});
  auto* go = Memo(Page, u"Go", 50, 10, 20, 20);
  ApplyPage();
  Integer modified = 0, changed = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  W->OnSelectionChanged = [&](TObject*) { ++changed; };
  Designer->Select({keep, go});
  SimulateKey(W, VK_DELETE);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), keep);
  EXPECT_EQ(Designer->Objects()->IndexOf(keep), 0);
  EXPECT_EQ(Page->FindObject(u"Go"), nullptr);
  EXPECT_EQ(modified, 1);
  EXPECT_GE(changed, 1);

  // An object of the ancestor report refuses the whole deletion, with the message.
  auto* mine = Memo(Page, u"Mine", 100, 10, 20, 20);
  auto* inherited = Memo(Page, u"Inherited", 150, 10, 20, 20);
  inherited->SetIsAncestor(true);
  ApplyPage();
  Designer->Select({mine, inherited});
  try {
    W->DeleteObjects();
    ADD_FAILURE() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Could not delete Inherited, it was introduced in the ancestor report");
  }
  EXPECT_NE(Page->FindObject(u"Mine"), nullptr);
  EXPECT_EQ(SelCount(), 2);
  {
    TTestDialogResponder dialogs;
    SimulateKey(W, VK_DELETE);
    ASSERT_FALSE(dialogs.Shown().empty());
    // Shown through the application's exception display, which ends the sentence.
    EXPECT_EQ(dialogs.LastShown().Text, u"Could not delete Inherited, it was introduced in the ancestor report.");
  }
  EXPECT_NE(Page->FindObject(u"Mine"), nullptr);
  EXPECT_EQ(modified, 1);

  // Nested containers: every descendant leaves both lists, a selected descendant is freed once.
  auto* outer = new TTestContainer(Page);
  outer->SetName(u"Outer");
  outer->SetBounds(10, 100, 200, 100);
  auto* middle = new TTestContainer(outer);
  middle->SetName(u"Middle");
  middle->SetBounds(10, 10, 100, 50);
  auto* leaf = Memo(middle, u"Leaf", 5, 5, 20, 10);
  ApplyPage();
  const Integer before = Designer->Objects()->Count();
  Designer->Select({outer, leaf});
  W->DeleteObjects();
  EXPECT_EQ(Designer->Objects()->Count(), before - 3);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), Page);
  EXPECT_EQ(Page->FindObject(u"Leaf"), nullptr);
}

TEST_F(WorkspaceMouse, AbsurdObjectsAndEvents) {
  Line(u"Z", 10, 10, 0, 0, false);
  Line(u"DZ", 30, 30, 0, 50, true);
  Memo(Page, u"Far", 1e7, -1e7, 1e7, 1e7);
  Memo(Page, u"Neg", 100, 100, -50, -30);
  ApplyPage();
  const TPoint points[] = {{10, 10}, {30, 50}, {-100000, 50}, {1000000, 1000000}, {75, 85}, {0, 0}};
  for (const TPoint& p : points) {
    Move(p.X, p.Y);
    Down(p.X, p.Y);
    Move(p.X + 37, p.Y - 50);
    Up(p.X + 37, p.Y - 50);
    EXPECT_EQ(W->Mode(), M1::dmNone);
    EXPECT_FALSE(W->IsMouseDown());
    Move(p.X, p.Y, {ssAlt});
    Down(p.X, p.Y, {ssAlt});
    Up(p.X, p.Y, {ssAlt});
    EXPECT_EQ(W->Mode(), M1::dmNone);
  }
  // A right press without a menu leaves nothing pending.
  SimulateMouseDown(W, mbRight, {}, 75, 85);
  SimulateMouseUp(W, mbRight, {}, 75, 85);
  EXPECT_FALSE(W->IsMouseDown());
  EXPECT_EQ(W->Mode(), M1::dmNone);
}

}  // namespace
