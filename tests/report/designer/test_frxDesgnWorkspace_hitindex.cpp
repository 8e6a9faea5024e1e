// The press's object search (ObjectAtPoint) answers from an index of the objects' absolute
// bounds; here it is compared with the plain search (the last object of Objects that IsHit
// accepts) over a table of points on a page of overlapping bands, lines of every kind and
// nested objects, after every kind of change the index must notice: moves and sizes through
// the setters, new parents, a new order of the list, flags of bands and lines, the caption
// height, the paint that straightens lines, a drag with its release, deletions and objects
// far outside the page.
#include <cmath>
#include <limits>
#include <set>
#include <string>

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
    auto* o = AddNamed<T>(Parent, Name, L, T_, Wd, H);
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
  // Around the object, in steps far below its size: the index, made before the pass, takes
  // the Tops set anew in.
  auto sameAround = [&](TfrxComponent* C) {
    const Extended l = C->AbsLeft(), t = C->AbsTop();
    for (Extended x = l - 6; x <= l + C->Width() + 6; x += 1.5L)
      for (Extended y = t - 6; y <= t + C->Height() + 6; y += 1.5L) ASSERT_EQ(W->ObjectAtPoint(x, y), PlainSearch(x, y));
    EXPECT_EQ(W->ObjectAtPoint(l + C->Width() / 2, t + C->Height() / 2), C);
  };
  sameAround(b);
  W->AdjustBands(true);
  EXPECT_EQ(b->Parent(), b2);
  EXPECT_EQ(b->Top(), expected);
  sameAround(b);

  // A band's child the surface does not list is let go to the page.
  auto* unlisted = new TfrxMemoView(b2);
  unlisted->SetBounds(0, 0, 5, 5);
  W->AdjustBands(true);
  EXPECT_EQ(unlisted->Parent(), Page);
}

TEST_F(WorkspaceHitIndex, TheKindsFollowTheListTheArrangementPutsInOrder) {
  // Views before bands in the list: the pass puts the bands first, and what the surface keeps
  // of each entry's kind moves with its object.
  auto* p = Make<TfrxMemoView>(Page, u"P", 10, 250, 250, 150);
  Make<TfrxLineView>(Page, u"L", 320, 240, 0, 150);
  auto* b1 = Make<TfrxMasterData>(Page, u"B1", 0, 20, 440, 90);
  auto* a = Make<TfrxMemoView>(b1, u"A", 10, 5, 120, 40);
  auto* b2 = Make<TfrxMasterData>(Page, u"B2", 0, 130, 440, 90);
  auto* c = Make<TfrxMemoView>(b2, u"C", 200, 15, 140, 50);
  ApplyPage();
  TList* objs = Designer->Objects();
  objs->Move(objs->IndexOf(p), 0);
  objs->Move(objs->IndexOf(a), 1);
  ASSERT_LT(objs->IndexOf(p), objs->IndexOf(b1));
  ASSERT_LT(objs->IndexOf(a), objs->IndexOf(b2));
  ExpectSameAsPlainSearch("before");
  W->AdjustBands(true);
  ASSERT_EQ(objs->Items(0), static_cast<void*>(b1));
  ASSERT_EQ(objs->Items(1), static_cast<void*>(b2));
  ExpectSameAsPlainSearch("bands first");
  // Each band's lower edge, and none of the views'.
  for (TfrxBand* b : {static_cast<TfrxBand*>(b1), static_cast<TfrxBand*>(b2)}) {
    EXPECT_EQ(W->BandEdgeAt(b->Left() + 50, b->Top() + b->Height()), b);
  }
  for (TfrxComponent* v : {static_cast<TfrxComponent*>(p), static_cast<TfrxComponent*>(a),
                           static_cast<TfrxComponent*>(c)})
    EXPECT_EQ(W->BandEdgeAt(v->AbsLeft() + 5, v->AbsTop() + v->Height()), nullptr) << StringToUtf8(v->Name());
}

}  // namespace

namespace {

// A drag through the surface tells the index which objects it moved, once per step, and the
// index takes them in at its next search instead of being made again; every kind of drag
// below must leave it answering as the plain search does. The index is made (by searching)
// before every drag, so each comparison after a release goes through the moved entries.
TEST_F(WorkspaceHitIndex, DragsTakenInAgreeWithThePlainSearch) {
  auto* b1 = Make<TfrxMasterData>(Page, u"B1", 0, 20, 370, 60);
  auto* b2 = Make<TfrxMasterData>(Page, u"B2", 0, 120, 370, 60);
  std::vector<TfrxComponent*> row1, row2;
  for (int i = 0; i < 12; ++i) {
    row1.push_back(Make<TfrxMemoView>(b1, (u"R1_" + IntToStr(i)).c_str(), i * 30.0L + 2, 5, 25, 15));
    row2.push_back(Make<TfrxMemoView>(b2, (u"R2_" + IntToStr(i)).c_str(), i * 30.0L + 2, 30, 25, 15));
  }
  auto* outer = Make<TfrxMemoView>(b1, u"Outer", 10, 30, 60, 25);
  Make<TfrxMemoView>(outer, u"Inner", 5, 5, 20, 10);
  auto* line = Make<TfrxLineView>(b2, u"Line", 100, 5, 80, 0);
  auto* slope = Make<TfrxLineView>(Page, u"Slope", 200, 200, 60, 40);
  slope->SetDiagonal(true);
  ApplyPage();

  // Presses on Grab, drags by (DX, DY) page units in Steps mouse steps and releases.
  auto drag = [&](std::vector<TfrxComponent*> Sel, TfrxComponent* Grab, Extended DX, Extended DY, int Steps) {
    Designer->SelectedObjects()->Clear();
    for (TfrxComponent* c : Sel) Designer->SelectedObjects()->Add(c);
    const Extended s = W->Scale();
    const Integer x0 = Integer(std::lround(double((Grab->AbsLeft() + Grab->Width() / 2) * s)));
    const Integer y0 = Integer(std::lround(double((Grab->AbsTop() + Grab->Height() / 2) * s)));
    W->MouseMove({}, x0, y0);
    W->MouseDown(mbLeft, {}, x0, y0);
    ASSERT_EQ(W->Mode(), TfrxDesignMode1::dmMove);
    Integer x = x0, y = y0;
    for (int k = 1; k <= Steps; ++k) {
      x = x0 + Integer(std::lround(double(DX * s * k / Steps)));
      y = y0 + Integer(std::lround(double(DY * s * k / Steps)));
      W->MouseMove(TShiftState{ssLeft}, x, y);
    }
    W->MouseUp(mbLeft, {}, x, y);
  };
  const struct {
    const char* Stage;
    std::vector<TfrxComponent*> Sel;
    Extended DX, DY;
    int Steps;
  } drags[] = {
      {"a row along its band", row1, 40, 0, 5},
      {"the same row back and up, moved entries moving again", row1, -20, -8, 3},
      {"part of a row out of the grid's bounds", {row2[0], row2[1]}, -300, 0, 2},
      {"a line and a sloped line", {line, slope}, 15, 8, 4},
      {"an object with a child of its own", {outer}, 30, 4, 2},
      {"a band with its objects", {b2}, 0, 20, 2},
      {"objects into the other band", {row1[3], row1[4]}, 0, 110, 3},
      {"most of the objects", row2, -30, 0, 2},
  };
  for (const auto& d : drags) {
    ExpectSameAsPlainSearch((std::string("before: ") + d.Stage).c_str());
    drag(d.Sel, d.Sel.front(), d.DX, d.DY, d.Steps);
    ExpectSameAsPlainSearch(d.Stage);
  }
  EXPECT_NE(row1[3]->Parent(), b1);

  // A change that does not come through the surface between a drag and the next search.
  ExpectSameAsPlainSearch("before a drag and a change by a setter");
  drag({row1[6]}, row1[6], 20, 0, 2);
  row1[7]->SetLeft(row1[7]->Left() + 50);
  ExpectSameAsPlainSearch("a drag and a change by a setter");
}

// Rounding to 8 decimals with halves to even; a result of zero keeps the value's sign.
TEST(WorkspaceRounding, RoundTo8HalfEven) {
  // The same as the library's rounding of the same product, in and beyond the range of the
  // integer conversion.
  for (Extended v : {1.234567891L, 1.234567895L, -1.234567891L, 0.000000005L, -0.000000015L, 12345.678901235L,
                     3.75L, -3.75L, 1e10L + 0.123456785L, 4e10L - 1e-9L, 4e10L + 1e-9L, 1e12L, 1e20L}) {
    EXPECT_EQ(frxRoundTo8HalfEven(v), std::nearbyint(v * 1e8L) / 1e8L) << double(v);
  }
  EXPECT_EQ(frxRoundTo8HalfEven(3.75L), 3.75L);
  EXPECT_EQ(frxRoundTo8HalfEven(1e12L), 1e12L);
  // Beyond the range where 8 decimals exist, a value is its own rounding.
  EXPECT_EQ(frxRoundTo8HalfEven(1e25L + 1), 1e25L + 1);
  EXPECT_EQ(frxRoundTo8HalfEven(-1e300L), -1e300L);
  // Exact halves: (2k + 1) / 512 times 1e8 is (2k + 1) * 390625 / 2.
  for (long long k : {0LL, 1LL, 2LL, 3LL, 1000LL, 123456789LL}) {
    for (int sign : {1, -1}) {
      const long long odd = (2 * k + 1) * 390625;
      const long long even = (odd / 2) % 2 == 0 ? odd / 2 : odd / 2 + 1;
      const Extended v = sign * static_cast<Extended>(2 * k + 1) / 512;
      EXPECT_EQ(frxRoundTo8HalfEven(v), sign * static_cast<Extended>(even) / 1e8L) << k << " " << sign;
    }
  }
  EXPECT_TRUE(std::signbit(frxRoundTo8HalfEven(-0.000000001L)));
  EXPECT_TRUE(std::signbit(frxRoundTo8HalfEven(-0.0L)));
  EXPECT_FALSE(std::signbit(frxRoundTo8HalfEven(0.000000001L)));
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(frxRoundTo8HalfEven(inf), inf);
  EXPECT_EQ(frxRoundTo8HalfEven(-inf), -inf);
  EXPECT_TRUE(std::isnan(frxRoundTo8HalfEven(std::numeric_limits<Extended>::quiet_NaN())));
}

}  // namespace
