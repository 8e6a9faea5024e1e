// The press's object search (ObjectAtPoint) answers from an index of the objects' absolute
// bounds; here it is compared with the plain search (the last object of Objects that IsHit
// accepts) over a table of points on a page of overlapping bands, lines of every kind and
// nested objects, after every kind of change the index must notice: moves and sizes through
// the setters, new parents, a new order of the list, flags of bands and lines, the caption
// height, the paint that straightens lines, a drag with its release, deletions and objects
// far outside the page.
#include <set>

#include "test_frxDesgnWorkspace.h"

namespace {

class WorkspaceHitIndex : public WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    Form->Show();
    W->SetFreeBandsPlacement(true);
    W->SetShowBandCaptions(true);
  }

  template <class T>
  T* Make(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended T_, Extended Wd, Extended H) {
    auto* o = new T(Parent);
    o->SetName(Name);
    o->SetBounds(L, T_, Wd, H);
    Interesting.push_back(o);
    return o;
  }

  TfrxComponent* PlainSearch(Extended px, Extended py) {
    TList* objs = Designer->Objects();
    for (Integer i = objs->Count() - 1; i >= 0; --i) {
      auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(objs->Items(i)));
      if (c && W->IsHit(c, px, py)) return c;
    }
    return nullptr;
  }

  // Points on every edge and tolerance line of the interesting objects, crossed with a coarse
  // lattice, and a finer lattice over the whole area.
  void ExpectSameAsPlainSearch(const char* Stage) {
    SCOPED_TRACE(Stage);
    std::set<Extended> xs, ys;
    const Extended bh = W->BandHeader();
    for (TfrxComponent* c : Interesting) {
      if (Designer->Objects()->IndexOf(c) < 0) continue;
      const Extended l = c->AbsLeft(), t = c->AbsTop();
      for (Extended d : {-bh, -5.0L, -4.0L, 0.0L, 4.0L, 5.0L}) {
        xs.insert(l + d);
        xs.insert(l + c->Width() + d);
        ys.insert(t + d);
        ys.insert(t + c->Height() + d);
      }
    }
    std::vector<std::pair<Extended, Extended>> pts;
    for (Extended x : xs)
      for (Extended y = -40; y <= 460; y += 24.5L) pts.emplace_back(x, y);
    for (Extended y : ys)
      for (Extended x = -40; x <= 460; x += 24.5L) pts.emplace_back(x, y);
    for (Extended x = -40; x <= 460; x += 7.7L)
      for (Extended y = -40; y <= 460; y += 7.7L) pts.emplace_back(x, y);
    Integer failures = 0, hits = 0;
    for (const auto& [x, y] : pts) {
      TfrxComponent* want = PlainSearch(x, y);
      TfrxComponent* got = W->ObjectAtPoint(x, y);
      if (want) ++hits;
      if (got != want && ++failures <= 5)
        ADD_FAILURE() << "at " << double(x) << "," << double(y) << ": index "
                      << (got ? StringToUtf8(got->Name()) : "nothing") << ", plain search "
                      << (want ? StringToUtf8(want->Name()) : "nothing");
    }
    EXPECT_EQ(failures, 0);
    // The table is not all misses.
    EXPECT_GT(hits, Integer(pts.size() / 4));
  }

  std::vector<TfrxComponent*> Interesting;
};

TEST_F(WorkspaceHitIndex, AgreesWithThePlainSearchThroughChanges) {
  // Drawn first, so everything else lies over it; it covers much of the grid.
  auto* under = Make<TfrxMemoView>(Page, u"Under", -10, -10, 420, 420);
  auto* b1 = Make<TfrxMasterData>(Page, u"B1", 0, 40, 300, 60);
  auto* b2 = Make<TfrxMasterData>(Page, u"B2", 0, 80, 300, 50);
  auto* vb = Make<TfrxMasterData>(Page, u"VB", 150, 0, 40, 300);
  vb->SetVertical(true);
  auto* m1 = Make<TfrxMemoView>(b1, u"M1", 10, 5, 60, 20);
  auto* m2 = Make<TfrxMemoView>(m1, u"M2", 5, 5, 20, 10);
  Make<TfrxMemoView>(m2, u"M3", 2, 2, 5, 5);
  Make<TfrxMemoView>(Page, u"Over", 40, 50, 50, 40);
  auto* v = Make<TfrxLineView>(Page, u"V", 100, 20, 0, 80);
  Make<TfrxLineView>(b2, u"H", 20, 40, 120, 0);
  auto* d = Make<TfrxLineView>(Page, u"D", 30, 150, 100, 60);
  d->SetDiagonal(true);
  Make<TfrxLineView>(Page, u"D0", 200, 10, 0, 50)->SetDiagonal(true);
  Make<TfrxLineView>(Page, u"DI", 250, 200, -60, -40)->SetDiagonal(true);
  Make<TfrxMemoView>(Page, u"Inverted", 330, 330, -30, -20);
  auto* straight = Make<TfrxLineView>(Page, u"S", 60, 230, 40, 10);
  Make<TfrxMemoView>(Page, u"Empty", 350, 60, 0, 0);
  // A lattice of small objects over all of it, so the grid has many cells.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) {
      auto* f = new TfrxMemoView(j % 2 ? static_cast<TfrxComponent*>(b1) : Page);
      f->CreateUniqueName();
      f->SetBounds(i * 57.0L + 3, j * 57.0L + 7 - (j % 2 ? 40 : 0), 9, 9);
    }
  ApplyPage();
  ExpectSameAsPlainSearch("as made");

  m1->SetLeft(70);
  m1->SetTop(-15);
  under->SetTop(30);
  ExpectSameAsPlainSearch("moved by the setters (nested objects follow their parent)");

  under->SetWidth(100);
  v->SetHeight(0);
  d->SetWidth(0);
  b1->SetHeight(10);
  ExpectSameAsPlainSearch("sized by the setters");

  m2->SetParent(b2);
  Designer->Objects()->Exchange(Designer->Objects()->IndexOf(under), Designer->Objects()->Count() - 1);
  ExpectSameAsPlainSearch("a new parent and a new order of the list");

  b2->SetVertical(true);
  d->SetWidth(100);
  d->SetDiagonal(false);
  vb->SetVertical(false);
  ExpectSameAsPlainSearch("band and line flags");
  d->SetDiagonal(true);
  ExpectSameAsPlainSearch("the line sloped again");

  W->SetBandHeader(40);
  ExpectSameAsPlainSearch("taller band captions");

  // Painting makes a straight line of both extents a horizontal one.
  ASSERT_NE(straight->Height(), 0);
  TBitmap bmp;
  PaintAll(bmp);
  ASSERT_EQ(straight->Height(), 0);
  ExpectSameAsPlainSearch("after the paint");

  // A drag through the surface and its release, which hands objects between bands.
  Designer->Select({m1, straight});
  const Integer x0 = Integer(std::lround(double(straight->AbsLeft() + 35) * W->Scale()));
  const Integer y0 = Integer(std::lround(double(straight->AbsTop()) * W->Scale()));
  W->MouseMove({}, x0, y0);
  W->MouseDown(mbLeft, {}, x0, y0);
  ASSERT_EQ(W->Mode(), TfrxDesignMode1::dmMove);
  W->MouseMove(TShiftState{ssLeft}, x0 + 40, y0 - 120);
  ExpectSameAsPlainSearch("during a drag");
  W->MouseUp(mbLeft, {}, x0 + 40, y0 - 120);
  ExpectSameAsPlainSearch("after the release");

  ASSERT_EQ(m2->Objects()->Count(), 1);
  Designer->Select({m2});
  W->DeleteObjects();
  ExpectSameAsPlainSearch("after deleting an object with its children");

  delete straight;
  Interesting.erase(std::find(Interesting.begin(), Interesting.end(), straight));
  Designer->Refill();
  ExpectSameAsPlainSearch("after freeing an object outside the surface");

  auto* far1 = new TfrxMemoView(Page);
  far1->SetBounds(1e7L, -1e7L, 10, 10);
  auto* far2 = new TfrxMemoView(Page);
  far2->SetBounds(-1e7L, 1e7L, 0, 0);
  Designer->Refill();
  ExpectSameAsPlainSearch("with objects far outside the page");
  EXPECT_EQ(W->ObjectAtPoint(1e7L + 5, -1e7L + 5), far1);
  EXPECT_EQ(W->ObjectAtPoint(-1e7L - 3, 1e7L), far2);
}

}  // namespace

namespace {

// The band arrangement skips handing objects between bands only when every object already sits
// where the pass would put it; each step below leaves one thing the pass must change.
TEST_F(WorkspaceHitIndex, BandArrangementHandsOverWhateverIsOutOfPlace) {
  auto* b1 = Make<TfrxMasterData>(Page, u"B1", 0, 20, 300, 50);
  auto* b2 = Make<TfrxMasterData>(Page, u"B2", 0, 100, 300, 50);
  auto* a = Make<TfrxMemoView>(b1, u"A", 10, 5, 20, 10);
  auto* b = Make<TfrxMemoView>(b1, u"B", 40, 10, 20, 10);
  auto* p = Make<TfrxMemoView>(Page, u"P", 10, 80, 20, 10);
  ApplyPage();
  auto kids = [](TfrxComponent* C) {
    std::vector<void*> v;
    for (Integer i = 0; i < C->Objects()->Count(); ++i) v.push_back(C->Objects()->Items(i));
    return v;
  };

  // Everything in place: nothing changes.
  const std::vector<void*> pageKids = kids(Page);
  W->AdjustBands(true);
  EXPECT_EQ(kids(b1), (std::vector<void*>{a, b}));
  EXPECT_EQ(kids(Page), pageKids);
  EXPECT_EQ(a->Top(), 5);
  EXPECT_EQ(p->Parent(), Page);

  // The band's children take the order of the object list.
  TList* objs = Designer->Objects();
  objs->Exchange(objs->IndexOf(a), objs->IndexOf(b));
  W->AdjustBands(true);
  EXPECT_EQ(kids(b1), (std::vector<void*>{b, a}));

  // An object on the page inside a band's range joins it; a child outside every band's range
  // goes to the page.
  p->SetTop(110);
  a->SetTop(-15);
  W->AdjustBands(true);
  EXPECT_EQ(p->Parent(), b2);
  EXPECT_EQ(p->Top(), 10);
  EXPECT_EQ(a->Parent(), Page);
  EXPECT_EQ(a->Top(), 5);

  // Overlapping ranges: the later band of the list takes the object in both.
  b2->SetTop(60);
  b->SetTop(45);
  W->AdjustBands(true);
  EXPECT_EQ(b->Parent(), b2);
  EXPECT_EQ(b->Top(), 5);

  // A Top that does not come back from its page position unchanged is set to what it comes
  // back as.
  b2->SetTop(1e6L);
  b->SetTop(1e-13L);
  const Extended expected = b->AbsTop() - b2->Top();
  ASSERT_NE(expected, b->Top());
  W->AdjustBands(true);
  EXPECT_EQ(b->Parent(), b2);
  EXPECT_EQ(b->Top(), expected);

  // A band's child the surface does not list is let go to the page.
  auto* unlisted = new TfrxMemoView(b2);
  unlisted->SetBounds(0, 0, 5, 5);
  W->AdjustBands(true);
  EXPECT_EQ(unlisted->Parent(), Page);
}

}  // namespace
