// The export matrix's grid: boundaries, merging and cutting, spans, cells, the fill of
// transparent objects, empty rows, fragments and their frames, frame optimisation, the
// progress ticks and the limits; the invariant over random layouts and the sample report.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportMatrix.h"
#include "tests/report/export/test_frxExportMatrix_fixture.h"

using namespace matrixtest;

namespace {

// Width() counts boundaries, not columns, so the last element is the right edge of the grid: two
// memos side by side over 0..200 give {0, 100, 200}, three positions around two columns.
std::vector<Extended> XPositions(const TfrxIEMatrix& M) {
  std::vector<Extended> v;
  for (Integer i = 0; i < M.Width(); ++i) v.push_back(M.GetXPosById(i));
  return v;
}
std::vector<Extended> YPositions(const TfrxIEMatrix& M) {
  std::vector<Extended> v;
  for (Integer i = 0; i < M.Height(); ++i) v.push_back(M.GetYPosById(i));
  return v;
}

// First column and row of an entry, then how many columns and rows it covers, so it fills the
// cells x .. x+dx-1 and y .. y+dy-1. The defaulted comparison lets a test compare all four numbers
// at once.
struct TSpan {
  Integer x, y, dx, dy;
  bool operator==(const TSpan&) const = default;
};
TSpan SpanOf(const TfrxIEMatrix& M, Integer Id) {
  // Zeroed first, because GetObjectPos reports through its out parameters.
  TSpan s{};
  M.GetObjectPos(Id, s.x, s.y, s.dx, s.dy);
  return s;
}

// The grid as text, one row per line, "." for an empty cell.
std::string Grid(const TfrxIEMatrix& M) {
  std::string s;
  // The loops run over boundaries, so the text has one column and one row more than there are gaps
  // between them. The last of each stays empty, as in "10.\n...\n" for two memos in one row.
  for (Integer y = 0; y < M.Height(); ++y) {
    for (Integer x = 0; x < M.Width(); ++x) {
      const Integer c = M.GetCell(x, y);
      // Ids 0 to 9 print as digits and 10 to 35 as 'a' to 'z', which keeps a row one character per
      // cell. Larger ids run on into other characters, so expected strings suit small grids only.
      s += c < 0 ? '.' : char(c < 10 ? '0' + c : 'a' + c - 10);
    }
    s += '\n';
  }
  return s;
}

// Checks the invariant of a prepared grid: every cell holds -1 or an entry whose span holds
// the cell; every entry with Exist owns exactly its rectangle; objects that were cut are in
// no cell. Returns the ids found in cells.
std::set<Integer> CheckInvariant(const TfrxIEMatrix& M, const std::string& Context) {
  std::set<Integer> seen;
  const Integer n = M.ObjectsCount();
  // An entry counts as cut when another entry names it as its parent. Pointers are collected
  // rather than ids because Parent() gives a pointer, and they are compared with GetObjectById
  // below.
  std::set<const TfrxIEMObject*> cut;
  for (Integer i = 0; i < n; ++i)
    if (TfrxIEMObject* p = M.GetObjectById(i)->Parent()) cut.insert(p);
  for (Integer y = 0; y < M.Height(); ++y)
    for (Integer x = 0; x < M.Width(); ++x) {
      const Integer c = M.GetCell(x, y);
      if (c == -1) continue;
      EXPECT_TRUE(c >= 0 && c < n) << Context;
      // EXPECT_TRUE records a failure and carries on, so this skip keeps an id outside 0..n-1 from
      // being used for the span and object lookups that follow.
      if (c < 0 || c >= n) continue;
      seen.insert(c);
      const TSpan s = SpanOf(M, c);
      EXPECT_TRUE(x >= s.x && x < s.x + s.dx && y >= s.y && y < s.y + s.dy)
          << Context << " cell " << x << "," << y << " id " << c << "\n" << Grid(M);
      EXPECT_EQ(cut.count(M.GetObjectById(c)), 0u) << Context << " a cut object is in a cell";
    }
  // An entry that owns its rectangle is in every cell of it; Exist is set on the entries in
  // cells, which the exports rely on.
  for (Integer id : seen) {
    // The first pass shows that the cells of an id lie inside its rectangle; this one shows that
    // the rectangle holds no other id. Together they make the two equal. Entries in no cell, such
    // as hidden or cut ones, are not looked at here.
    const TSpan s = SpanOf(M, id);
    for (Integer y = s.y; y < s.y + s.dy; ++y)
      for (Integer x = s.x; x < s.x + s.dx; ++x)
        EXPECT_EQ(M.GetCell(x, y), id) << Context << " entry " << id << " does not own " << x << "," << y << "\n"
                                       << Grid(M);
  }
  return seen;
}

// A matrix subclass that counts the progress ticks.
class TCountingMatrix : public TfrxIEMatrix {
 public:
  Integer Ticks = 0, Starts = 0, Stops = 0;

 protected:
  // Each override counts and then calls the base method, so the normal progress handling still
  // runs and Prepare is measured without changing what it does.
  void ProgressStart() override {
    ++Starts;
    TfrxIEMatrix::ProgressStart();
  }
  void ProgressTick() override {
    ++Ticks;
    TfrxIEMatrix::ProgressTick();
  }
  void ProgressStop() override {
    ++Stops;
    TfrxIEMatrix::ProgressStop();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Boundaries and spans

TEST_F(MatrixFixture, SideBySideObjectsGiveThreeBoundaries) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  // The right-hand memo goes in first on purpose: ids follow the order of adding (b is 0, a is 1),
  // while boundaries are sorted by position. That is why id 0 sits in column 1.
  m.AddObject(Memo(100, 0, 100, 20, u"b"));
  m.AddObject(Memo(0, 0, 100, 20, u"a"));
  m.Prepare();
  EXPECT_EQ(XPositions(m), (std::vector<Extended>{0, 100, 200}));
  EXPECT_EQ(m.Width(), 3);
  EXPECT_EQ(m.Height(), 2);
  EXPECT_EQ(SpanOf(m, 0), (TSpan{1, 0, 1, 1}));
  EXPECT_EQ(SpanOf(m, 1), (TSpan{0, 0, 1, 1}));
  EXPECT_EQ(Grid(m), "10.\n...\n");
}

TEST_F(MatrixFixture, InaccuracyMergesCloseBoundariesIntoTheHigherOne) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  // The x edges are 0, 105, 100 and 200. Only 100 and 105 are within 10 of each other, and they
  // become 105, so the second memo starts 5 further right than it was placed. The y edges 0, 20
  // and 40 are too far apart to merge.
  m.SetInaccuracy(10);
  m.AddObject(Memo(0, 0, 105, 20, u"a"));
  m.AddObject(Memo(100, 20, 100, 20, u"b"));
  m.Prepare();
  EXPECT_EQ(XPositions(m), (std::vector<Extended>{0, 105, 200}));
  EXPECT_EQ(SpanOf(m, 1).x, 1) << "the object at 100 starts at the column of 105";
  CheckInvariant(m, "inaccuracy");
  // A chain of close boundaries keeps only the highest.
  TfrxIEMatrix c;
  c.SetShowProgress(false);
  c.SetInaccuracy(10);
  // The edges 0, 4, 8 and 12 are each 4 from the next, though the ends are 12 apart and so beyond
  // the tolerance. All of them still collapse into 12, so closeness works from neighbour to
  // neighbour and not from the first edge of the chain.
  c.AddObject(Memo(0, 0, 4, 20, u"a"));
  c.AddObject(Memo(8, 0, 4, 20, u"b"));
  c.Prepare();
  EXPECT_EQ(XPositions(c), (std::vector<Extended>{12}));
}

TEST_F(MatrixFixture, DuplicatesFartherBackThanAHundredStayWithoutInaccuracy) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.AddObject(Memo(0, 0, 10, 10, u"first"));
  // These 60 memos put 120 distinct edges per axis between the first memo and the last one. The
  // last memo's x edges 0 and 10 are then more than a hundred entries behind and get added a
  // second time, and without a tolerance nothing merges them later.
  for (Integer i = 0; i < 60; ++i) m.AddObject(Memo(20 + 2 * i, 20 + 2 * i, 1, 1, u"x"));
  m.AddObject(Memo(0, 200, 10, 10, u"again"));
  m.Prepare();
  const auto xs = XPositions(m);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 0.0L), 2) << "a column of width 0";
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 10.0L), 2);
  // A zero-width column must not upset the ownership of cells, so the grid is checked with both
  // pairs of duplicates in it.
  CheckInvariant(m, "duplicates");
}

TEST_F(MatrixFixture, MaxCellHeightCutsTallRows) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  // The gap from 10 to 130 is cut in steps of 50 from its upper edge: 60, 110, and then a
  // remainder of 20 up to 130. The width limit of 300 is above the 100 in use, so the columns stay
  // as they were.
  m.SetMaxCellHeight(50);
  m.SetMaxCellWidth(300);
  m.AddObject(Memo(0, 0, 100, 10, u"a"));
  m.AddObject(Memo(0, 130, 100, 10, u"b"));
  m.Prepare();
  EXPECT_EQ(YPositions(m), (std::vector<Extended>{0, 10, 60, 110, 130, 140}));
  EXPECT_EQ(XPositions(m), (std::vector<Extended>{0, 100}));
  // The gap now takes rows 1 to 3, which moves the second memo to row 4.
  EXPECT_EQ(SpanOf(m, 1), (TSpan{0, 4, 1, 1}));
  // Columns wider than MaxCellWidth likewise.
  TfrxIEMatrix w;
  w.SetShowProgress(false);
  w.SetMaxCellWidth(40);
  w.AddObject(Memo(0, 0, 100, 10, u"wide"));
  w.Prepare();
  EXPECT_EQ(XPositions(w), (std::vector<Extended>{0, 40, 80, 100}));
  // An object wider than the limit is not split into fragments; it stays one entry that spans the
  // three columns of 40, 40 and 20.
  EXPECT_EQ(SpanOf(w, 0), (TSpan{0, 0, 3, 1}));
  CheckInvariant(w, "cut columns");
}

TEST_F(MatrixFixture, GridsPastTheLimitsRaiseInsteadOfExhaustingMemory) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  // Cutting a row 2000 high into pieces of 0.001 would take two million boundaries.
  m.SetMaxCellHeight(0.001L);
  m.AddObject(Memo(0, 0, 10, 2000, u"tall"));
  EXPECT_THROW(m.Prepare(), Exception);
  // 2 x 23200 distinct edges in each direction: more than 2^31 cells.
  TfrxIEMatrix d;
  d.SetShowProgress(false);
  // One memo serves for all the additions: its bounds change before each AddObject, so the matrix
  // has to read them during that call.
  auto* v = Memo(0, 0, 1, 1, u"d");
  // Memo i has the edges 2i and 2i+1, so none coincide and each axis gets 46400 boundaries. 46400
  // x 46400 is 2152960000 cells, just above 2^31 = 2147483648.
  for (Integer i = 0; i < 23200; ++i) {
    v->SetBounds(2 * i, 2 * i, 1, 1);
    d.AddObject(v);
  }
  try {
    d.Prepare();
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The text is checked as well, so that an unrelated exception cannot pass for the size limit.
    EXPECT_NE(e.Message().find(u"too large"), String::npos) << U8(e.Message());
  }
}

// ---------------------------------------------------------------------------------------
// Cells

TEST_F(MatrixFixture, ATransparentObjectOverAFilledOneTakesTheFill) {
  struct {
    TColor FontColor;
    bool Copy;
  } cases[] = {{clBlack, true}, {clYellow, false}};
  for (auto& c : cases) {
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    auto* under = Memo(0, 0, 200, 100, u"");
    under->SetColor(clYellow);
    auto* over = Memo(0, 0, 100, 50, u"text");
    over->Font()->SetColor(c.FontColor);
    // The alignment keeps the two styles different even once both fills are yellow, so the copied
    // fill needs a style of its own and the count grows by one.
    over->SetHAlign(haRight);
    m.AddObject(under);
    m.AddObject(over);
    const Integer before = m.StylesCount();
    m.Prepare();
    TfrxIEMObject* o = m.GetObjectById(1);
    EXPECT_EQ(o->Style()->Color, c.Copy ? clYellow : clNone);
    EXPECT_EQ(m.StylesCount(), before + (c.Copy ? 1 : 0));
    // An object holds both a style pointer and a style index, and a change of style must move the
    // two together.
    EXPECT_EQ(o->Style(), m.GetStyleById(o->StyleIndex()));
    EXPECT_EQ(o->Style()->Font->Color(), c.FontColor);
  }
}

TEST_F(MatrixFixture, WithoutEmptyLinesInnerEmptyRowsGoAndTheRestMovesUp) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.SetEmptyLines(false);
  m.AddObject(Memo(0, 0, 100, 20, u"a"));
  m.AddObject(Memo(0, 50, 100, 20, u"b"));   // row 20..50 is empty
  m.AddObject(Memo(0, 100, 100, 20, u"c"));  // row 70..100 is empty
  m.Prepare();
  // Boundaries before removal are 0, 20, 50, 70, 100 and 120. Dropping the two empty rows of 30
  // leaves three rows of 20, so the second memo moves up by 30 and the third by 60.
  EXPECT_EQ(YPositions(m), (std::vector<Extended>{0, 20, 40, 60}));
  EXPECT_EQ(Grid(m), "0.\n1.\n2.\n..\n") << "the last row stays";
  EXPECT_EQ(SpanOf(m, 2), (TSpan{0, 2, 1, 1}));
  // The same by hand with DeleteMatrixLine.
  TfrxIEMatrix k;
  k.SetShowProgress(false);
  k.AddObject(Memo(0, 0, 100, 20, u"a"));
  k.AddObject(Memo(0, 50, 100, 20, u"b"));
  k.Prepare();
  EXPECT_EQ(k.Height(), 4);
  // Row 1 runs from 20 to 50, so what lies below moves up by its height of 30: the boundary 50
  // becomes 20 and 70 becomes 40.
  k.DeleteMatrixLine(1);
  EXPECT_EQ(YPositions(k), (std::vector<Extended>{0, 20, 40}));
  EXPECT_EQ(Grid(k), "0.\n1.\n..\n");
  k.DeleteMatrixLine(2);  // the last row: no height
  EXPECT_EQ(YPositions(k), (std::vector<Extended>{0, 20}));
}

TEST_F(MatrixFixture, AreaFillPutsAWhiteObjectUnderEverything) {
  struct {
    bool Crop;
    Extended L, T, W, H;
  } cases[] = {{false, 0, 0, 300, 200}, {true, 50, 40, 250, 160}};
  for (auto& c : cases) {
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    m.SetAreaFill(true);
    m.SetCropAreaFill(c.Crop);
    auto* a = Memo(50, 40, 100, 60, u"a");
    a->SetColor(clRed);
    m.AddObject(a);
    m.AddObject(Memo(200, 150, 100, 50, u"b"));
    m.Prepare();
    // The fill takes id 0 so that it lies beneath the rest. Ids counted while adding objects are
    // therefore one too low after Prepare when area fill is on.
    TfrxIEMObject* fill = m.GetObjectById(0);
    EXPECT_EQ(fill->Style()->Color, clWhite);
    EXPECT_TRUE(fill->Style()->FrameTyp.Empty());
    const TfrxRect r = m.GetObjectBounds(fill);
    EXPECT_EQ(r.Left, c.L);
    EXPECT_EQ(r.Top, c.T);
    EXPECT_EQ(r.Right - r.Left, c.W) << "no overhang past the content";
    EXPECT_EQ(r.Bottom - r.Top, c.H);
    EXPECT_EQ(m.GetObjectById(1)->Memo()->Text(), u"a\r\n") << "the others move up by one";
    EXPECT_EQ(m.GetCellXPos(0), 0);
    EXPECT_EQ(m.GetCellYPos(0), 0);
    CheckInvariant(m, "area fill");
    // The second memo is transparent over white: it takes the white fill.
    EXPECT_EQ(m.GetObjectById(2)->Style()->Color, clWhite);
  }
}

// ---------------------------------------------------------------------------------------
// Fragments

TEST_F(MatrixFixture, FragmentsOfPartlyCoveredObjects) {
  {
    // Fully covered: in no cell.
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    m.AddObject(Memo(10, 10, 50, 20, u"hidden"));
    m.AddObject(Memo(0, 0, 100, 100, u"cover"));
    m.Prepare();
    const auto seen = CheckInvariant(m, "covered");
    EXPECT_EQ(seen, (std::set<Integer>{1}));
    // The hidden object stays in the list as an entry without cells. Nothing of it shows, so no
    // fragment is made either.
    EXPECT_EQ(m.ObjectsCount(), 2);
  }
  {
    // The lower half covered: one fragment, which keeps the text.
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    m.AddObject(Memo(0, 0, 100, 100, u"upper"));
    m.AddObject(Memo(0, 50, 100, 50, u"cover"));
    m.Prepare();
    // Fragments are appended after the added objects, so with two memos the first fragment has id
    // 2 and the earlier ids do not change.
    ASSERT_EQ(m.ObjectsCount(), 3);
    TfrxIEMObject* frag = m.GetObjectById(2);
    EXPECT_EQ(frag->Parent(), m.GetObjectById(0));
    EXPECT_EQ(frag->Memo()->Text(), u"upper\r\n");
    // The text moves to the fragment instead of being copied, which leaves the cut object empty.
    EXPECT_EQ(m.GetObjectById(0)->Memo()->Count(), 0);
    EXPECT_EQ(m.GetObjectBounds(frag).Bottom, 50);
    EXPECT_EQ(CheckInvariant(m, "lower half"), (std::set<Integer>{1, 2}));
  }
  {
    // Only the last third shows: the largest fragment still takes the text.
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    // The covers take x 0..70 over the full height and x 70..90 down to y 70. Only the square
    // 70..90 by 70..90 stays visible, far from the top left corner of the object.
    m.AddObject(Memo(0, 0, 90, 90, u"corner text"));
    m.AddObject(Memo(0, 0, 70, 90, u"left cover"));
    m.AddObject(Memo(70, 0, 20, 70, u"right cover"));
    m.Prepare();
    ASSERT_EQ(m.ObjectsCount(), 4);
    TfrxIEMObject* frag = m.GetObjectById(3);
    EXPECT_EQ(frag->Parent(), m.GetObjectById(0));
    EXPECT_EQ(m.GetObjectBounds(frag).Left, 70);
    EXPECT_EQ(m.GetObjectBounds(frag).Top, 70);
    EXPECT_EQ(frag->Memo()->Text(), u"corner text\r\n") << "the text is in a cell";
    CheckInvariant(m, "last third");
  }
  {
    // A picture that is cut hands its image to the fragment.
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    auto* pic = Make<TfrxPictureView>(0, 0, 60, 60);
    SetPicture(pic, clGreen);
    m.AddObject(pic);
    m.AddObject(Memo(0, 40, 60, 20, u"caption"));
    m.Prepare();
    ASSERT_EQ(m.ObjectsCount(), 3);
    EXPECT_NE(m.GetObjectById(2)->Image(), nullptr);
    EXPECT_FALSE(m.GetObjectById(2)->IsText());
    EXPECT_EQ(m.GetObjectById(0)->Image(), nullptr);
    // Without its image the cut object counts as text, so an entry's kind can change during
    // Prepare.
    EXPECT_TRUE(m.GetObjectById(0)->IsText());
  }
}

TEST_F(MatrixFixture, AFragmentKeepsTheFrameSidesOnItsEdges) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  auto* framed = Memo(0, 0, 100, 100, u"framed");
  framed->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  m.AddObject(framed);
  // These two leave only the top left quarter, 0..50 by 0..50, visible. It touches the object's
  // outer edge at the left and top; its right and bottom edges are cuts, where the object had no
  // line.
  m.AddObject(Memo(50, 0, 50, 100, u"right half"));
  m.AddObject(Memo(0, 50, 50, 50, u"bottom left"));
  m.Prepare();
  ASSERT_EQ(m.ObjectsCount(), 4);
  TfrxIEMObject* frag = m.GetObjectById(3);
  EXPECT_EQ(frag->Parent(), m.GetObjectById(0));
  EXPECT_TRUE(frag->Style()->FrameTyp == (TfrxFrameTypes{ftLeft, ftTop}));
  // The cut object keeps all four sides, so the fragment's reduced frame must live in a separate
  // style.
  EXPECT_TRUE(m.GetObjectById(0)->Style()->FrameTyp == (TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}));
  EXPECT_EQ(frag->Style(), m.GetStyleById(frag->StyleIndex()));
  EXPECT_EQ(frag->Memo()->Text(), u"framed\r\n");
}

TEST_F(MatrixFixture, FramesOptimizationKeepsASharedLineOnce) {
  auto make = [&](TColor LowerColor) {
    auto m = std::make_unique<TfrxIEMatrix>();
    m->SetShowProgress(false);
    m->SetFramesOptimization(true);
    auto* upper = Memo(0, 0, 100, 20, u"upper");
    upper->Frame()->SetTyp(TfrxFrameTypes{ftTop, ftBottom, ftLeft, ftRight});
    auto* lower = Memo(0, 20, 100, 20, u"lower");
    lower->Frame()->SetTyp(TfrxFrameTypes{ftTop, ftBottom, ftLeft, ftRight});
    lower->Frame()->SetColor(LowerColor);
    // Two lines are shared here: y = 20 between upper and lower, and x = 100 between upper and
    // right. In both, the object added first keeps the line and the later one gives it up, which
    // leaves the right memo with no side at all.
    auto* right = Memo(100, 0, 50, 20, u"right");
    right->Frame()->SetTyp(TfrxFrameTypes{ftLeft});
    m->AddObject(upper);
    m->AddObject(lower);
    m->AddObject(right);
    m->Prepare();
    return m;
  };
  auto m = make(clBlack);
  EXPECT_TRUE(m->GetObjectById(0)->Style()->FrameTyp == (TfrxFrameTypes{ftTop, ftBottom, ftLeft, ftRight}));
  EXPECT_TRUE(m->GetObjectById(1)->Style()->FrameTyp == (TfrxFrameTypes{ftBottom, ftLeft, ftRight}));
  EXPECT_TRUE(m->GetObjectById(2)->Style()->FrameTyp.Empty()) << "the upper memo's right side draws it";
  // A line of another colour is not the same line.
  auto n = make(clRed);
  EXPECT_TRUE(n->GetObjectById(1)->Style()->FrameTyp == (TfrxFrameTypes{ftTop, ftBottom, ftLeft, ftRight}));
}

TEST_F(MatrixFixture, PrepareTicksElevenTimes) {
  // The hooks must be called equally often whether or not progress is shown. The cutting, merging,
  // filling, row removal and frame steps are all switched on, so the count covers a run with every
  // one of them.
  for (bool show : {false, true}) {
    TCountingMatrix m;
    m.SetShowProgress(show);
    m.SetMaxCellHeight(5);
    m.SetMaxCellWidth(5);
    m.SetInaccuracy(1);
    m.SetAreaFill(true);
    m.SetEmptyLines(false);
    m.SetFramesOptimization(true);
    m.AddObject(Memo(0, 0, 20, 20, u"a"));
    m.AddObject(Memo(10, 10, 20, 20, u"b"));
    m.Prepare();
    EXPECT_EQ(m.Ticks, 11);
    EXPECT_EQ(m.Starts, 1);
    EXPECT_EQ(m.Stops, 1);
  }
  // The window goes away when Prepare fails.
  TCountingMatrix f;
  // Such a small height limit makes Prepare throw partway, and ProgressStop still has to run once
  // on that path.
  f.SetMaxCellHeight(1e-9L);
  f.AddObject(Memo(0, 0, 20, 2000, u"a"));
  EXPECT_THROW(f.Prepare(), Exception);
  EXPECT_EQ(f.Stops, 1);
}

// ---------------------------------------------------------------------------------------
// The invariant over random layouts

namespace {

struct TRandomCase {
  Integer L, T, W, H;
};

// Whether the later objects leave any unit square of object I uncovered.
bool Visible(const std::vector<TRandomCase>& Objs, size_t I) {
  const TRandomCase& o = Objs[I];
  for (Integer y = o.T; y < o.T + o.H; ++y)
    for (Integer x = o.L; x < o.L + o.W; ++x) {
      bool covered = false;
      for (size_t j = I + 1; j < Objs.size() && !covered; ++j) {
        const TRandomCase& c = Objs[j];
        covered = x >= c.L && x < c.L + c.W && y >= c.T && y < c.T + c.H;
      }
      if (!covered) return true;
    }
  return false;
}

}  // namespace

TEST_F(MatrixFixture, RandomLayoutsKeepTheInvariantAndEveryVisibleText) {
  // The fixed seed makes a failing round come back under the same number. The engine's sequence is
  // set by the C++ standard but that of uniform_int_distribution is not, so another standard
  // library may give other layouts.
  std::mt19937 rng(20261212);
  auto pick = [&](Integer lo, Integer hi) { return std::uniform_int_distribution<Integer>(lo, hi)(rng); };
  auto* memo = Memo(0, 0, 1, 1, u"");
  for (Integer round = 0; round < 3000; ++round) {
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    m.SetEmptyLines(pick(0, 1));
    m.SetFramesOptimization(pick(0, 1));
    const bool fill = pick(0, 3) == 0;
    m.SetAreaFill(fill);
    m.SetCropAreaFill(pick(0, 1));
    const Integer n = pick(1, 12);
    std::vector<TRandomCase> objs;
    for (Integer i = 0; i < n; ++i) {
      // Braces evaluate their elements from left to right, so L, T, W and H are drawn in that
      // order. Everything falls within 45 by 45, which makes overlaps frequent.
      TRandomCase c{pick(0, 30), pick(0, 30), pick(1, 15), pick(1, 15)};
      objs.push_back(c);
      memo->SetBounds(c.L, c.T, c.W, c.H);
      memo->SetText(u"T" + IntToStr(i));
      // The values 0 to 15 cover all sixteen combinations of the four sides, from no frame to a
      // full one.
      memo->Frame()->SetTyp(TfrxFrameTypes::FromBits(pick(0, 15)));
      memo->SetColor(pick(0, 2) == 0 ? clYellow : clNone);
      m.AddObject(memo);
    }
    const size_t pages = m.GetPagesCount();
    m.Prepare();
    const std::string context = "round " + std::to_string(round);
    const std::set<Integer> seen = CheckInvariant(m, context);
    // Stops at the first bad round, so its grid is not buried under the output of the rounds after
    // it.
    if (HasFailure()) return;
    EXPECT_EQ(size_t(m.GetPagesCount()), pages);
    // Every visible object's text is in a cell, in the object itself or a fragment of it.
    std::set<String> texts;
    // Objects are recognised by text and not by id, because area fill shifts the ids and fragments
    // get new ones. Whole strings are compared, so T1 is not mistaken for T10.
    for (Integer id : seen) texts.insert(m.GetObjectById(id)->Memo()->Text());
    for (size_t i = 0; i < objs.size(); ++i) {
      const String text = u"T" + IntToStr(Integer(i)) + u"\r\n";
      if (Visible(objs, i))
        EXPECT_EQ(texts.count(text), 1u) << context << " lost " << U8(text) << "\n" << Grid(m);
      else
        EXPECT_EQ(texts.count(text), 0u) << context;
    }
    if (HasFailure()) return;
  }
}

TEST_F(MatrixFixture, RandomLayoutsWithMergingAndCutsKeepTheInvariant) {
  std::mt19937 rng(4242);
  auto pick = [&](Integer lo, Integer hi) { return std::uniform_int_distribution<Integer>(lo, hi)(rng); };
  auto* memo = Memo(0, 0, 1, 1, u"x");
  for (Integer round = 0; round < 1500; ++round) {
    TfrxIEMatrix m;
    m.SetShowProgress(false);
    // The tolerance is 0, 0.75, 1.5 or 2.25 against positions in tenths and sizes from 0.1 to 20.
    // A small object can lose its whole width or height to merging, so only the invariant is
    // checked here and not which texts survive.
    m.SetInaccuracy(pick(0, 3) * 0.75L);
    m.SetMaxCellHeight(pick(0, 2) * 7);
    m.SetMaxCellWidth(pick(0, 2) * 9);
    m.SetEmptyLines(pick(0, 1));
    m.SetFramesOptimization(pick(0, 1));
    m.SetAreaFill(pick(0, 1));
    const Integer n = pick(1, 10);
    for (Integer i = 0; i < n; ++i) {
      memo->SetBounds(pick(0, 400) / 10.0L, pick(0, 400) / 10.0L, pick(1, 200) / 10.0L, pick(1, 200) / 10.0L);
      memo->Frame()->SetTyp(TfrxFrameTypes::FromBits(pick(0, 15)));
      m.AddObject(memo);
      // Pages end at random points between objects, so page handling is mixed into the layouts
      // too.
      if (pick(0, 5) == 0) m.AddPage(poPortrait, 100, 100, 0, 0, 0, 0, true, i);
    }
    m.Prepare();
    CheckInvariant(m, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------
// The sample report

TEST_F(MatrixFixture, TheSampleReportKeepsTheInvariantAndItsTexts) {
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  ASSERT_TRUE(report.LoadFromFile(Utf8ToString(FENWIC_SOURCE_DIR) + u"/examples/people/Report/people.do3"));
  auto* page = ObjectAs<TfrxReportPage>(report.FindObject(u"Page1"));
  ASSERT_NE(page, nullptr);
  auto* header = ObjectAs<TfrxBand>(report.FindObject(u"PageHeader1"));
  auto* data = ObjectAs<TfrxBand>(report.FindObject(u"MasterData1"));
  ASSERT_NE(header, nullptr);
  ASSERT_NE(data, nullptr);
  std::vector<TfrxView*> views;
  std::set<String> texts;
  TList* all = page->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(all->Items(i)))) {
      views.push_back(v);
      if (auto* memo = ObjectAs<TfrxCustomMemoView>(v))
        if (memo->Memo()->Count() > 0) texts.insert(memo->Memo()->Text());
    }
  // Keeps the test from passing on a page that loaded with next to nothing on it.
  ASSERT_GE(views.size(), 10u);
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.SetEmptyLines(false);
  m.SetFramesOptimization(true);
  m.SetPageHeader(header);
  // Two pages, the data band printed three times on each (twice more below the rest).
  for (Integer p = 0; p < 2; ++p) {
    for (TfrxView* v : views) m.AddObject(v);
    const Extended top = data->Top();
    for (Integer r = 1; r <= 2; ++r) {
      // Moving the band moves the views on it, so the same views can be added again at a new
      // place. The copies land at 2000 plus one and two band heights, clear of each other.
      data->SetTop(2000 + r * data->Height());
      for (TfrxView* v : views)
        if (v->Parent() == data) m.AddObject(v);
    }
    // The old position has to be back before the next page, or its first printing of the band
    // would start from the place of the last copy.
    data->SetTop(top);
    m.AddPage(poPortrait, page->Width(), page->Height(), page->LeftMargin(), page->TopMargin(), page->RightMargin(),
              page->BottomMargin(), page->MirrorMargins(), p);
  }
  m.Prepare();
  const std::set<Integer> seen = CheckInvariant(m, "sample");
  std::set<String> found;
  bool header_marked = false;
  for (Integer id : seen) {
    TfrxIEMObject* o = m.GetObjectById(id);
    found.insert(o->Memo()->Text());
    header_marked = header_marked || o->Header();
  }
  // Found is a set, so a text printed several times still counts once; the check asks that each
  // text of the page reaches at least one cell.
  for (const String& t : texts) EXPECT_EQ(found.count(t), 1u) << U8(t);
  EXPECT_TRUE(header_marked);
  EXPECT_EQ(m.GetPagesCount(), 2);
  EXPECT_GT(m.GetPageBreak(1), m.GetPageBreak(0));
  // The check box and the photo are pictures.
  Integer pictures = 0;
  for (Integer id : seen) pictures += m.GetObjectById(id)->Image() != nullptr;
  EXPECT_GE(pictures, 2);
}
