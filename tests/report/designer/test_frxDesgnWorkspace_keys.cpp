// The design surface's keyboard (moving and resizing with arrows, neighbours, Tab, a held
// key reported once), the in-place text editor, and the designer surface's SimulateMove.
#include <cmath>

#include "report/designer/frxDesgnWorkspace1.h"
#include "report/model/frxDMPClass.h"
#include "test_frxDesgnWorkspace.h"

namespace {

class WorkspaceKeys : public WorkspaceFixture {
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
  TObject* Sel(Integer I) { return static_cast<TObject*>(Designer->SelectedObjects()->Items(I)); }
  Integer SelCount() { return Designer->SelectedObjects()->Count(); }
};

TEST_F(WorkspaceKeys, ArrowsMoveAndResize) {
  auto* a = Memo(Page, u"A", 100, 100, 5, 30);
  ApplyPage();
  const Extended g = fr01cm;
  const struct {
    const char* What;
    Word Key;
    TShiftState Shift;
    Extended DL, DT, DW, DH;
  } cases[] = {
      {"Ctrl+Right: one unit", VK_RIGHT, {ssCtrl}, 1, 0, 0, 0},
      {"Ctrl+Up: one unit", VK_UP, {ssCtrl}, 0, -1, 0, 0},
      {"Ctrl+Shift+Left: one grid step", VK_LEFT, {ssCtrl, ssShift}, -g, 0, 0, 0},
      {"Shift+Down: taller by a step", VK_DOWN, {ssShift}, 0, 0, 0, g},
      {"Shift+Right: wider by a step", VK_RIGHT, {ssShift}, 0, 0, g, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    a->SetBounds(100, 100, 5, 30);
    Designer->Select({a});
    SimulateKey(W, c.Key, c.Shift);
    EXPECT_NEAR(a->Left(), 100 + c.DL, 1e-9);
    EXPECT_NEAR(a->Top(), 100 + c.DT, 1e-9);
    EXPECT_NEAR(a->Width(), 5 + c.DW, 1e-9);
    EXPECT_NEAR(a->Height(), 30 + c.DH, 1e-9);
  }
  // Shift never makes a size negative.
  a->SetBounds(100, 100, 3, 30);
  SimulateKey(W, VK_LEFT, {ssShift});
  EXPECT_EQ(a->Width(), 3);
  SimulateKey(W, VK_LEFT, {ssShift});
  EXPECT_EQ(a->Width(), 3);
  // The character grid: Ctrl+arrow moves one character cell.
  W->SetGridType(gtChar);
  W->SetGridX(fr1CharX);
  W->SetGridY(fr1CharY);
  a->SetBounds(96, 102, 5, 30);
  SimulateKey(W, VK_RIGHT, {ssCtrl});
  SimulateKey(W, VK_DOWN, {ssCtrl});
  EXPECT_NEAR(a->Left(), 96 + fr1CharX, 1e-9);
  EXPECT_NEAR(a->Top(), 102 + fr1CharY, 1e-9);
  // A page-only selection is never moved.
  Designer->Select({Page});
  SimulateKey(W, VK_RIGHT, {ssCtrl});
  EXPECT_EQ(Page->Left(), 0);
}

TEST_F(WorkspaceKeys, HeldKeyReportsOnce) {
  auto* a = Memo(Page, u"A", 100, 100, 50, 30);
  ApplyPage();
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  Designer->Select({a});
  W->SetFocus();
  Word key = VK_RIGHT;
  for (int i = 0; i < 5; ++i) {
    key = VK_RIGHT;
    W->KeyDown(key, {ssCtrl});
  }
  EXPECT_EQ(modified, 0);
  W->KeyUp(key, {ssCtrl});
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(a->Left(), 105);
}

TEST_F(WorkspaceKeys, SelectNeighbour) {
  // S in the middle; R1 ahead in its row, R2 nearer but below the row, R3 behind.
  auto* s = Memo(Page, u"S", 100, 100, 40, 20);
  auto* r1 = Memo(Page, u"R1", 250, 105, 40, 20);
  auto* r2 = Memo(Page, u"R2", 150, 160, 40, 20);
  auto* r3 = Memo(Page, u"R3", 20, 100, 40, 20);
  auto* up = Memo(Page, u"Up", 100, 20, 40, 20);
  auto* tie = Memo(Page, u"Tie", 110, 20, 20, 20);
  // Far to the right: a caption over a wider frame at the same top, a row below them.
  auto* head = Memo(Page, u"Head", 600, 300, 40, 20);
  auto* wide = Memo(Page, u"Wide", 600, 300, 120, 20);
  auto* row = Memo(Page, u"Row", 620, 360, 40, 20);
  ApplyPage();
  const struct {
    Word Key;
    TfrxComponent* From;
    TfrxComponent* To;
  } cases[] = {
      {VK_RIGHT, s, r1},   // the strip wins over a nearer object outside it
      {VK_LEFT, s, r3},
      {VK_UP, s, up},      // equal scores: the earlier object stays
      {VK_DOWN, s, r2},    // outside the strip below, but in the half-plane
      {VK_LEFT, r1, s},
      {VK_DOWN, r3, r3},   // below and beside, but nearer along the row than down: not taken
      {VK_LEFT, r3, r3},   // nothing there: the selection stays
      {VK_DOWN, head, row},  // the object level with it is passed by, not swapped with
      {VK_DOWN, wide, row},
      {VK_UP, row, head},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << StringToUtf8(c.From->Name()) << " key " << c.Key);
    Designer->Select({c.From});
    SimulateKey(W, c.Key);
    ASSERT_EQ(SelCount(), 1);
    EXPECT_EQ(Sel(0), c.To);
  }
  (void)tie;
  // Two selected: an arrow leaves the selection as it is.
  Designer->Select({s, r1});
  SimulateKey(W, VK_RIGHT);
  EXPECT_EQ(SelCount(), 2);
}

TEST_F(WorkspaceKeys, AltMovesToTheNeighbour) {
  auto* s = Memo(Page, u"S", 100, 100, 40, 20);
  auto* t = Memo(Page, u"T", 250, 90, 40, 20);
  ApplyPage();
  Designer->Select({s});
  SimulateKey(W, VK_RIGHT, {ssAlt});
  EXPECT_EQ(s->Left(), 210);
  SimulateKey(W, VK_RIGHT, {ssAlt});  // already touching: stays
  EXPECT_EQ(s->Left(), 210);
  (void)t;
  // A line under the whole row (as the page header's underline) overlaps S: it lies in no
  // direction, and with nothing else ahead S stays where it is.
  Memo(Page, u"Line", 0, 95, 600, 30);
  ApplyPage();
  Designer->Select({s});
  for (Word key : {VK_LEFT, VK_UP, VK_DOWN, VK_RIGHT}) {
    SimulateKey(W, key, {ssAlt});
    EXPECT_EQ(s->Left(), 210) << key;
    EXPECT_EQ(s->Top(), 100) << key;
  }

  // Dot-matrix text objects keep a character cell free where a frame line lies between.
  auto* dp = new TfrxDMPPage(&Report);
  auto* a = new TfrxDMPMemoView(dp);
  a->SetBounds(96, 170, 96, 17);
  auto* b = new TfrxDMPMemoView(dp);
  b->SetBounds(384, 170, 96, 17);
  b->Frame()->SetTyp(TfrxFrameTypes{ftLeft});
  auto* c = new TfrxDMPMemoView(dp);
  c->SetBounds(96, 340, 384, 17);
  Designer->SetPage(dp);
  Designer->Refill();
  W->SetPage(dp);
  Designer->Select({a});
  SimulateKey(W, VK_RIGHT, {ssAlt});
  EXPECT_NEAR(a->Left(), 384 - 96 - fr1CharX, 1e-9);
  SimulateKey(W, VK_DOWN, {ssAlt});
  EXPECT_NEAR(a->Top(), 340 - 17, 1e-9);
}

TEST_F(WorkspaceKeys, TabEnterAndDelete) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"Band");
  band->SetBounds(0, 20, 300, 60);
  auto* first = Memo(band, u"First", 10, 10, 20, 20);
  auto* last = Memo(band, u"Last", 50, 10, 20, 20);
  auto* empty = new TfrxMasterData(Page);
  empty->SetName(u"Empty");
  empty->SetBounds(0, 120, 300, 60);
  ApplyPage();
  Designer->Select({band});
  SimulateKey(W, VK_TAB);
  EXPECT_EQ(Sel(0), first);
  SimulateKey(W, VK_TAB);
  EXPECT_EQ(Sel(0), last);
  SimulateKey(W, VK_TAB);
  EXPECT_EQ(Sel(0), first);  // wraps
  Designer->Select({empty});
  SimulateKey(W, VK_TAB);
  EXPECT_EQ(Sel(0), empty);
  Integer edits = 0;
  W->OnEdit = [&](TObject*) { ++edits; };
  SimulateKey(W, VK_RETURN);
  EXPECT_EQ(edits, 1);
}

// ---------------------------------------------------------------------------------------------

using InplaceMemo = WorkspaceKeys;

TEST_F(InplaceMemo, OpensAtScaleAndWritesBack) {
  auto* m = Memo(Page, u"M", 20, 30, 40, 15);
  m->SetText(u"one\r\ntwo\r\n");
  m->Font()->SetHeight(-13);
  m->SetColor(TColor(0x1FFFFFFF));
  ApplyPage();
  W->SetScale(2);
  TInplaceMemo* ed = W->InplaceMemo();
  ASSERT_FALSE(ed->Visible());
  ed->Edit(m);
  EXPECT_TRUE(ed->Visible());
  EXPECT_EQ(ed->Text(), u"one\r\ntwo");
  EXPECT_EQ(ed->Left(), 40);
  EXPECT_EQ(ed->Top(), 60);
  EXPECT_EQ(ed->OriginalSize().cx, 81);
  EXPECT_EQ(ed->Width(), 81);
  EXPECT_EQ(ed->Height(), 31);
  EXPECT_EQ(ed->Font()->Height(), -26);
  EXPECT_EQ(ed->Color(), clWhite);

  // Typing more lines and a long one grows the editor; the object takes (size + 5) / Scale.
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  ed->SetText(u"one\r\ntwo\r\nthree\r\nfour and a much longer line than the object holds");
  ed->SetModified(true);
  EXPECT_GT(ed->Height(), 31);
  EXPECT_GT(ed->Width(), 81);
  const Integer ew = ed->Width(), eh = ed->Height();
  ed->EditDone();
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(m->Lines()->Count(), 4);
  EXPECT_EQ(m->Width(), (ew + 5) / 2.0L);
  EXPECT_EQ(m->Height(), (eh + 5) / 2.0L);
  EXPECT_EQ(modified, 1);

  // A change that fits leaves the size alone.
  m->SetBounds(20, 30, 200, 100);
  ed->Edit(m);
  ed->SetText(u"x");
  ed->SetModified(true);
  ed->EditDone();
  EXPECT_EQ(m->Text(), u"x\r\n");
  EXPECT_EQ(m->Width(), 200);
  EXPECT_EQ(m->Height(), 100);
}

TEST_F(InplaceMemo, EscapeDiscardsAndAPressKeeps) {
  auto* m = Memo(Page, u"M", 20, 30, 100, 30);
  m->SetText(u"before");
  ApplyPage();
  TInplaceMemo* ed = W->InplaceMemo();
  ed->Edit(m);
  ed->SetText(u"after");
  ed->SetModified(true);
  SimulateKey(ed, VK_ESCAPE);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(m->Text(), u"before\r\n");
  // A press on the surface finishes the edit, keeping it.
  ed->Edit(m);
  ed->SetText(u"kept");
  ed->SetModified(true);
  SimulateClick(W, 300, 250);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(m->Text(), u"kept\r\n");
}

TEST_F(InplaceMemo, AltClickOpensOnlyOnEditableText) {
  auto* locked = Memo(Page, u"Locked", 20, 30, 100, 30);
  locked->SetRestrictions(TfrxRestrictions{rfDontEdit});
  auto* under = Memo(Page, u"Under", 20, 30, 100, 30);
  auto* free = Memo(Page, u"Free", 200, 30, 100, 30);
  ApplyPage();
  TInplaceMemo* ed = W->InplaceMemo();
  const struct {
    Integer X, Y;
    TfrxComponent* Opens;
  } cases[] = {{50, 40, nullptr}, {250, 40, free}};
  for (const auto& c : cases) {
    Designer->Select({Page});
    SimulateMouseMove(W, {ssAlt}, c.X, c.Y);
    EXPECT_EQ(W->Cursor(), c.Opens ? crIBeam : crDefault);
    SimulateClick(W, c.X, c.Y, mbLeft, {ssAlt});
    EXPECT_EQ(ed->Visible(), c.Opens != nullptr);
    EXPECT_EQ(ed->EditedObject(), c.Opens);
    if (c.Opens) EXPECT_EQ(Sel(0), c.Opens);
    EXPECT_EQ(W->Mode(), TfrxDesignMode1::dmNone);
    if (ed->Visible()) ed->EditDone();
  }
  (void)under;
  // A modify restriction keeps the editor closed too.
  free->SetRestrictions(TfrxRestrictions{rfDontModify});
  EXPECT_FALSE(TfrxDesignerWorkspace::CanEditInPlace(free));
}

// A 1 MB text: the editor grows to the largest size a window may take and no further, and
// growing reads the text once per change (it used to read it again for every line).
TEST_F(InplaceMemo, LargeTextGrowsToTheWindowLimit) {
  auto* m = Memo(Page, u"M", 20, 30, 100, 30);
  ApplyPage();
  TInplaceMemo* ed = W->InplaceMemo();
  ed->Edit(m);
  String big;
  for (int i = 0; i < 20000; ++i) big += u"a line of text for the editor, fifty chars long\r\n";
  ed->SetText(big);
  EXPECT_LE(ed->Width(), MaxControlExtent);
  EXPECT_LE(ed->Height(), MaxControlExtent);
  EXPECT_GT(ed->Height(), 1000);
  ed->SetModified(false);
  ed->EditDone();
  EXPECT_EQ(m->Width(), 100);
}

// ---------------------------------------------------------------------------------------------

TEST_F(WorkspaceKeys, SimulateMoveDragsAndEscapeRemoves) {
  auto* d = new TDesignerWorkspace(Form.get());
  d->SetParent(Form.get());
  d->SetOrigin(Point(10, 10));
  d->SetPage(Page);
  d->SetObjects(Designer->Objects());
  d->SetSelectedObjects(Designer->SelectedObjects());
  d->SetFreeBandsPlacement(true);
  auto* m = Memo(Page, u"Pasted", 40, 40, 40, 20);
  Designer->Refill();
  d->SetPageDimensions(378, 302, Rect(0, 0, 0, 0));
  EXPECT_EQ(d->Designer(), Form.get());
  EXPECT_EQ(d->Tool(), dtSelect);
  d->SetTool(dtHand);
  EXPECT_EQ(d->Tool(), dtHand);
  d->SetShowGuides(true);
  EXPECT_TRUE(d->ShowGuides());

  Designer->Select({m});
  d->SimulateMove();
  EXPECT_TRUE(d->SimulatingMove());
  EXPECT_EQ(d->Mode(), TfrxDesignMode1::dmMove);
  SimulateMouseMove(d, {}, 60 + 38, 60);
  EXPECT_NEAR(m->Left(), 40 + fr1cm, 1e-6);
  d->SetFocus();
  SimulateKey(d, VK_ESCAPE);
  EXPECT_FALSE(d->SimulatingMove());
  EXPECT_EQ(Page->FindObject(u"Pasted"), nullptr);
  ASSERT_EQ(SelCount(), 1);
  EXPECT_EQ(Sel(0), Page);

  // A release ends it.
  auto* n = Memo(Page, u"Again", 40, 40, 40, 20);
  Designer->Refill();
  Designer->Select({n});
  d->SimulateMove();
  SimulateMouseUp(d, mbLeft, {}, 60, 60);
  EXPECT_FALSE(d->SimulatingMove());
  EXPECT_FALSE(d->IsMouseDown());
}

}  // namespace
