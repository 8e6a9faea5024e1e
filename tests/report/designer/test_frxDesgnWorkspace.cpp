// The design surface's model: bounds for the page and the scale (absurd pages included), the
// caption height by grid, the selection's bounds, grouping and group completion, the
// right-bottom object, the modify and move events; and the band arrangement: stacking order,
// region gaps, child chains, rounding, attaching objects to bands, dialog controls nesting
// into containers and fitting a band to its objects.
#include "test_frxDesgnWorkspace.h"

#include <functional>
#include <climits>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/StdCtrls.h"
#include "report/engine/frxDialogWindows.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxGeometryStamp.h"
#include "tests/TestText.h"

namespace {

// Five decimals are enough to tell grid positions apart and hide the rounding noise of Extended,
// so tops can be compared as text in the stacking tables.
std::string Fmt(Extended V) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5Lf", V);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// WorkspaceModel

using WorkspaceModel = WorkspaceFixture;

// The paper panel is the page times the scale, rounded. The surface starts at the origin (10, 10)
// plus the scaled margin, and its size is the panel less both scaled margins plus the rounded
// scale. For A4 at 1 that is 10 + 38 = 48 and 794 - 76 + 1 = 719; at 1.5 the width is 1191 - 114 +
// 2 = 1079. A result below one pixel becomes 1, as with margins wider than the paper: 100 - 160 +
// 1 gives 1.
TEST_F(WorkspaceModel, BoundsForPageMarginsAndScale) {
  const struct {
    const char* What;
    Integer PageW, PageH;
    TRect Margins;
    Extended Scale;
    Integer PanelW, PanelH, L, T, SW, SH;
  } cases[] = {
      {"A4 at 1", 794, 1123, {38, 38, 38, 38}, 1, 794, 1123, 48, 48, 719, 1048},
      // 1684.5 rounds to the even 1684; 112.5 to 112.
      {"A4 at 1.5", 794, 1123, {38, 38, 38, 38}, 1.5L, 1191, 1684, 67, 67, 1079, 1572},
      {"no margins at 2", 100, 50, {0, 0, 0, 0}, 2, 200, 100, 10, 10, 202, 102},
      // Absurd pages: never below one pixel, never beyond the widget limit.
      {"zero page", 0, 0, {0, 0, 0, 0}, 1, 1, 1, 10, 10, 2, 2},
      {"negative page", -500, -20, {0, 0, 0, 0}, 1, 1, 1, 10, 10, 2, 2},
      {"10^6 mm at 20", 3779530, 3779530, {0, 0, 0, 0}, 20, MaxControlExtent, MaxControlExtent, 10, 10,
       MaxControlExtent, MaxControlExtent},
      {"margins wider than the paper", 100, 100, {80, 10, 80, 10}, 1, 100, 100, 90, 20, 1, 81},
      {"negative margins", 100, 100, {-20, -20, 0, 0}, 1, 100, 100, -10, -10, 121, 121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // One surface serves the whole table, so the scale left by the previous case has to be
    // replaced before the page is laid out.
    W->SetScale(c.Scale);
    W->SetPageDimensions(c.PageW, c.PageH, c.Margins);
    EXPECT_EQ(W->MarginsPanel()->Width(), c.PanelW);
    EXPECT_EQ(W->MarginsPanel()->Height(), c.PanelH);
    EXPECT_EQ(W->Left(), c.L);
    EXPECT_EQ(W->Top(), c.T);
    EXPECT_EQ(W->Width(), c.SW);
    EXPECT_EQ(W->Height(), c.SH);
  }
  // A scale that is not a positive number is refused.
  W->SetScale(0);
  W->SetScale(-1);
  // The last case of the table ran at scale 1, so 1 here means that both refused calls left the
  // old value in place.
  EXPECT_EQ(W->Scale(), 1);
}

// Setting the origin stores the point and nothing else; the surface is placed again when a scale
// is applied, even if the scale has the same value. With margins of 10 and 20 the place goes from
// (20, 30) to (50 + 10, 60 + 20).
TEST_F(WorkspaceModel, OriginMovesThePaperAndTheSurfaceFollows) {
  Integer moves = 0;
  W->OnTopLeftChanged = [&](TObject*) { ++moves; };
  W->SetPageDimensions(200, 100, Rect(10, 20, 10, 20));
  EXPECT_EQ(W->Left(), 20);
  EXPECT_EQ(W->Top(), 30);
  W->SetOrigin(Point(50, 60));
  EXPECT_EQ(W->Origin().X, 50);
  EXPECT_EQ(W->Origin().Y, 60);
  EXPECT_EQ(W->Left(), 20);  // follows only when the scale is applied
  const Integer before = moves;
  W->SetScale(1);
  EXPECT_EQ(W->Left(), 60);
  EXPECT_EQ(W->Top(), 80);
  // Left and top both changed, yet the handler is told once for the whole move.
  EXPECT_EQ(moves, before + 1);
}

// Later children of a form are drawn over earlier ones, so the panel needs the lower index or it
// would cover the surface.
TEST_F(WorkspaceModel, PaperPanelLiesUnderTheSurface) {
  Integer panel = -1, surface = -1;
  for (Integer i = 0; i < Form->ControlCount(); ++i) {
    if (Form->Controls(i) == W->MarginsPanel()) panel = i;
    if (Form->Controls(i) == W) surface = i;
  }
  ASSERT_GE(panel, 0);
  // A surface missing from the form would leave its index at -1 and fail here too, since the
  // panel's index is known to be at least 0.
  EXPECT_LT(panel, surface);
  EXPECT_EQ(W->MarginsPanel()->Owner(), Form.get());
  W->SetColor(TColor(0x00FFEE));
  EXPECT_EQ(W->MarginsPanel()->Color(), TColor(0x00FFEE));
}

// The caption height is worked out when the grid type is set, from the grid and from whether
// captions are shown. For the centimetre grid it is five steps of fr01cm.
TEST_F(WorkspaceModel, BandHeaderByGridType) {
  const struct {
    TfrxGridType Grid;
    bool Captions;
    Extended Expected;
  } cases[] = {
      {gt1pt, true, 16}, {gt1cm, true, fr01cm * 5}, {gt1in, true, 19.2L}, {gtDialog, true, 16},
      {gtChar, true, 17}, {gt1cm, false, 0},         {gtChar, false, 0},
  };
  for (const auto& c : cases) {
    // Must come before SetGridType, which reads the captions setting to choose between a height
    // and 0.
    W->SetShowBandCaptions(c.Captions);
    W->SetGridType(c.Grid);
    EXPECT_EQ(W->BandHeader(), c.Expected) << c.Grid << " " << c.Captions;
  }
  // gtNone keeps what the last grid gave.
  W->SetShowBandCaptions(true);
  W->SetGridType(gt1in);
  W->SetGridType(gtNone);
  EXPECT_EQ(W->BandHeader(), 19.2L);
  W->SetShowBandCaptions(false);
  EXPECT_EQ(W->BandHeader(), 0);
  // Hiding captions clears the height at once, but showing them again does not bring it back: it
  // stays 0 until a grid type is set. Code that switches captions on has to set the grid
  // afterwards.
  W->SetShowBandCaptions(true);
  EXPECT_EQ(W->BandHeader(), 0);
}

TEST_F(WorkspaceModel, SelectionBoundsAndCount) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MasterData1");
  band->SetBounds(0, 100, 300, 50);
  auto* a = new TfrxMemoView(band);
  a->SetName(u"A");
  a->SetBounds(10, 5, 40, 20);
  auto* b = new TfrxMemoView(Page);
  b->SetName(u"B");
  b->SetBounds(200, 300, 30, 10);
  // Without free placement the page set-up would stack the band at the top, and the expected page
  // position of A, 100 + 5, would no longer hold.
  W->SetFreeBandsPlacement(true);
  ApplyPage();

  std::vector<TfrxRect> reported;
  W->OnNotifyPosition = [&](const TfrxRect& R) { reported.push_back(R); };
  // A selected page or report is not an object on the surface: the count is 0 and the reported
  // position is all zeros.
  Designer->Select({Page});
  EXPECT_EQ(W->SelectionCount(), 0);
  W->UpdateView();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Left, 0);
  EXPECT_EQ(reported[0].Top, 0);
  EXPECT_EQ(reported[0].Right, 0);
  EXPECT_EQ(reported[0].Bottom, 0);

  Designer->Select({&Report});
  EXPECT_EQ(W->SelectionCount(), 0);

  // One object: its own (parent-relative) place.
  Designer->Select({a});
  // Right and Bottom of this rectangle carry the width and the height, not the far edges: A is 40
  // wide and 20 high.
  const TfrxRect one = W->GetSelectionBounds();
  EXPECT_EQ(one.Left, 10);
  EXPECT_EQ(one.Top, 5);
  EXPECT_EQ(one.Right, 40);
  EXPECT_EQ(one.Bottom, 20);

  // Several: the union of page rectangles as left, top, width, height.
  Designer->Select({a, b});
  EXPECT_EQ(W->SelectionCount(), 2);
  // A lies at (10, 105) on the page and ends at (50, 125); B ends at (230, 310). The union is
  // therefore 230 - 10 = 220 wide and 310 - 105 = 205 high.
  const TfrxRect two = W->GetSelectionBounds();
  EXPECT_EQ(two.Left, 10);
  EXPECT_EQ(two.Top, 105);
  EXPECT_EQ(two.Right, 220);
  EXPECT_EQ(two.Bottom, 205);
}

// The object with the greatest right edge wins, and on equal right edges the one with the lower
// bottom, whatever the order of selection. The results fit a search that starts from right 0 and
// bottom 0: an object ending left of 0, or at 0 with its bottom above 0, is never taken, and the
// answer is then null.
TEST_F(WorkspaceModel, RightBottomObject) {
  auto make = [&](const char16_t* Name, Extended L, Extended T, Extended Wd, Extended H) {
    auto* m = new TfrxMemoView(Page);
    m->SetName(Name);
    m->SetBounds(L, T, Wd, H);
    return m;
  };
  auto* a = make(u"A", 0, 0, 100, 50);
  auto* b = make(u"B", 50, 20, 50, 40);    // same right edge, lower bottom
  auto* c = make(u"C", -50, 0, 40, 10);    // right edge at -10
  auto* d = make(u"D", -20, -30, 20, 10);  // right edge at 0, bottom at -20
  auto* e = make(u"E", -20, 0, 20, 5);     // right edge at 0, bottom at 5
  // The memos were created after the fixture built its designer, so the list has to be filled
  // again before they can be selected.
  Designer->Refill();
  Designer->Select({a, b});
  EXPECT_EQ(W->GetRightBottomObject(), b);
  Designer->Select({b, a});
  EXPECT_EQ(W->GetRightBottomObject(), b);
  Designer->Select({c});
  EXPECT_EQ(W->GetRightBottomObject(), nullptr);
  Designer->Select({d});
  EXPECT_EQ(W->GetRightBottomObject(), nullptr);  // right 0 but bottom below 0
  Designer->Select({c, e});
  EXPECT_EQ(W->GetRightBottomObject(), e);
  Designer->Select({Page});
  EXPECT_EQ(W->GetRightBottomObject(), nullptr);
}

// A new group takes the smallest free index. Using the highest index plus one would overflow here,
// because INT_MAX is already taken; with 1, 2, INT_MAX - 1 and INT_MAX in use the answer is 3.
TEST_F(WorkspaceModel, GroupingAndGroupCompletion) {
  std::vector<TfrxMemoView*> m;
  for (Integer i = 0; i < 6; ++i) {
    auto* v = new TfrxMemoView(Page);
    v->SetName(u"M" + IntToStr(i));
    m.push_back(v);
  }
  m[0]->SetGroupIndex(1);
  m[1]->SetGroupIndex(2);
  m[2]->SetGroupIndex(INT_MAX);
  m[3]->SetGroupIndex(INT_MAX - 1);
  Designer->Refill();
  Designer->Select({m[4], m[5]});
  W->GroupObjects();
  EXPECT_EQ(m[4]->GroupIndex(), 3);
  EXPECT_EQ(m[5]->GroupIndex(), 3);
  // Regrouping an object frees its old index first.
  Designer->Select({m[0], m[4]});
  W->GroupObjects();
  EXPECT_EQ(m[0]->GroupIndex(), 1);
  EXPECT_EQ(m[4]->GroupIndex(), 1);

  // Selecting one member brings the rest of its group, once each.
  Integer changes = 0;
  W->OnSelectionChanged = [&](TObject*) { ++changes; };
  Designer->Select({m[4]});
  W->SelectionChanged();
  ASSERT_EQ(Designer->SelectedObjects()->Count(), 2);
  // The object picked by the user stays first and the completed members are added behind it.
  EXPECT_EQ(Designer->SelectedObjects()->Items(1), m[0]);
  EXPECT_EQ(changes, 1);

  // The selection spans two groups, 1 and 3, and both are dissolved in one call. M2 is not
  // selected and keeps its index.
  Designer->Select({m[4], m[0], m[5]});
  W->UngroupObjects();
  EXPECT_EQ(m[4]->GroupIndex(), 0);
  EXPECT_EQ(m[0]->GroupIndex(), 0);
  EXPECT_EQ(m[5]->GroupIndex(), 0);
  EXPECT_EQ(m[2]->GroupIndex(), INT_MAX);
}

// DoModify fires the event only while the modify flag is set and clears it, so a second call in a
// row is silent. The test sets the flag directly instead of simulating a mouse edit.
TEST_F(WorkspaceModel, ModifyFiresOncePerPendingChange) {
  Integer modified = 0;
  W->OnModify = [&](TObject*) { ++modified; };
  W->DoModify();
  EXPECT_EQ(modified, 0);
  W->SetModifyFlag();
  W->DoModify();
  W->DoModify();
  EXPECT_EQ(modified, 1);
}

TEST_F(WorkspaceModel, DisableUpdateResetsTheModes) {
  W->SetInsertion(TfrxMemoView::StaticClass(), 100, 20, 0);
  EXPECT_EQ(W->Mode(), TfrxDesignMode1::dmInsertObject);
  // The object to insert is parked a thousand grid steps to the left, well off the surface.
  EXPECT_EQ(W->Insertion().Left, -W->GridX() * 1000);
  // Disabling updates also abandons an insertion in progress, so both the fine and the coarse mode
  // fall back to their idle values.
  W->DisableUpdate();
  EXPECT_TRUE(W->UpdateDisabled());
  EXPECT_EQ(W->Mode(), TfrxDesignMode1::dmNone);
  EXPECT_EQ(W->CoarseMode(), TfrxDesignMode::dmSelect);
  W->EnableUpdate();
  EXPECT_FALSE(W->UpdateDisabled());
  // A line class selects its own insert mode and the pencil cursor, unlike the memo above, and a
  // null class ends the insertion.
  W->SetInsertion(TfrxLineView::StaticClass(), 0, 0, 1);
  EXPECT_EQ(W->Mode(), TfrxDesignMode1::dmInsertLine);
  EXPECT_EQ(W->Cursor(), crPencil);
  W->SetInsertion(nullptr, 0, 0, 0);
  EXPECT_EQ(W->Mode(), TfrxDesignMode1::dmNone);
}

// ---------------------------------------------------------------------------------------------
// BandArrangement

struct BandSpec {
  const char* Kind;
  const char16_t* Name;
  Extended Top, Height;
  const char16_t* ChildOf = nullptr;  // the band whose Child this one is
  bool Restricted = false;            // may not be moved while designed
};

// Makes the band on the page from its kind as written in the tables. The page becomes its owner,
// so callers do not delete it.
TfrxBand* MakeBand(TfrxPage* Page, const char* Kind) {
  const std::string k = Kind;
  if (k == "PageHeader") return new TfrxPageHeader(Page);
  if (k == "PageFooter") return new TfrxPageFooter(Page);
  if (k == "ReportTitle") return new TfrxReportTitle(Page);
  if (k == "ReportSummary") return new TfrxReportSummary(Page);
  if (k == "ColumnHeader") return new TfrxColumnHeader(Page);
  if (k == "ColumnFooter") return new TfrxColumnFooter(Page);
  if (k == "MasterData") return new TfrxMasterData(Page);
  if (k == "DetailData") return new TfrxDetailData(Page);
  if (k == "Child") return new TfrxChild(Page);
  if (k == "GroupHeader") return new TfrxGroupHeader(Page);
  // Not a band class of its own: a vertical band is a master data band with the flag set.
  if (k == "Vertical") {
    auto* b = new TfrxMasterData(Page);
    b->SetVertical(true);
    return b;
  }
  // The failure is recorded but does not stop the test, so a band is still returned and the caller
  // has no null to handle.
  ADD_FAILURE() << "unknown band " << k;
  return new TfrxNullBand(Page);
}

class BandArrangement : public WorkspaceFixture {
 protected:
  // The bands from top to bottom as "Name@Top".
  std::string Stack() {
    // Reads the surface's object list, which is not sorted by position, and orders a copy, so
    // calling it between two passes disturbs nothing.
    std::vector<TfrxBand*> bands;
    for (Integer i = 0; i < W->Objects()->Count(); ++i)
      if (auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(W->Objects()->Items(i)))) bands.push_back(b);
    // A stable sort keeps bands with equal tops in list order, so the text is the same on each
    // run.
    std::stable_sort(bands.begin(), bands.end(), [](TfrxBand* a, TfrxBand* b) { return a->Top() < b->Top(); });
    std::string out;
    for (TfrxBand* b : bands) {
      if (!out.empty()) out += ' ';
      out += U8(b->Name()) + "@" + Fmt(b->Top());
    }
    return out;
  }
};

// The next top is the previous top plus its height, the caption room and the gap between bands,
// rounded to whole steps of 3.77953; the region gap is added after the rounding. In "kind order",
// RT ends at 18.89765 + 20 = 38.89765, which is 10.29 steps and becomes 10, or 37.79530. The 1 cm
// gap of another 37.79530 then puts MD at 75.59060.
TEST_F(BandArrangement, StackingTable) {
  const struct {
    const char* What;
    // Selects the gap between the top, middle and footer regions: 40 for gt1pt, 37.7953 for gt1cm,
    // 38.4 for gt1in, 17 for gtChar and none for gtDialog. The rounding step stays 3.77953 in all
    // of them, which is why those rows share the part 18.89765, as in 18.89765 + 38.4 = 57.29765.
    TfrxGridType Grid;
    bool Captions;
    // Swaps the order of report title and page header; both belong to the top region, so no gap
    // opens between them either way.
    bool TitleBeforeHeader;
    bool Free;
    // Unlike the region gap, this one is added before rounding: 20 + 10 = 30 is 7.94 steps, which
    // becomes 8 and gives 30.23624.
    Integer Gap;
    bool DotMatrix;
    // The order of the rows is the order of creation, which decides between bands whose sort keys
    // are equal.
    std::vector<BandSpec> Bands;
    const char* Expected;
  } cases[] = {
      {"kind order",
       gt1cm, false, false, false, 0, false,
       {{"PageFooter", u"PF", 5, 20}, {"MasterData", u"MD", 300, 20}, {"ReportTitle", u"RT", 200, 20},
        {"PageHeader", u"PH", 100, 20}},
       "PH@0.00000 RT@18.89765 MD@75.59060 PF@132.28355"},
      {"title before header",
       gt1cm, false, true, false, 0, false,
       {{"PageFooter", u"PF", 5, 20}, {"MasterData", u"MD", 300, 20}, {"ReportTitle", u"RT", 200, 20},
        {"PageHeader", u"PH", 100, 20}},
       "RT@0.00000 PH@18.89765 MD@75.59060 PF@132.28355"},
      // 5 mm captions: (18.89765 + 37.7953 + 18.89765) / 3.77953 = 20 steps, plus the 1 cm gap.
      {"caption room and region gap",
       gt1cm, true, true, false, 0, false,
       {{"ReportTitle", u"RT", 0, 37.7953L}, {"MasterData", u"MD", 500, 37.7953L}, {"PageFooter", u"PF", 900, 10}},
       "RT@18.89765 MD@113.38590 PF@207.87415"},
      {"middle bands without a gap, one before the footers",
       gt1cm, false, true, false, 0, false,
       {{"PageFooter", u"PF", 0, 20}, {"ColumnFooter", u"CF", 0, 20}, {"DetailData", u"DD", 20, 20},
        {"MasterData", u"MD", 10, 20}},
       "MD@0.00000 DD@18.89765 CF@75.59060 PF@94.48825"},
      {"child chain after its parent, whatever its own top",
       gt1cm, false, true, false, 0, false,
       {{"MasterData", u"MD", 10, 20}, {"Child", u"C1", 500, 20, u"MD"}, {"Child", u"C2", 5, 20, u"C1"},
        {"PageFooter", u"PF", 0, 20}},
       "MD@0.00000 C1@18.89765 C2@37.79530 PF@94.48825"},
      {"a header's child shares the top region",
       gt1cm, false, true, false, 0, false,
       {{"PageHeader", u"PH", 0, 20}, {"Child", u"C1", 900, 20, u"PH"}, {"MasterData", u"MD", 50, 20}},
       "PH@0.00000 C1@18.89765 MD@75.59060"},
      {"a footer's child has no gap before it",
       gt1cm, false, true, false, 0, false,
       {{"MasterData", u"MD", 10, 20}, {"PageFooter", u"PF", 0, 20}, {"Child", u"C1", 3, 20, u"PF"}},
       "MD@0.00000 PF@56.69295 C1@75.59060"},
      {"gap of gt1pt", gt1pt, false, true, false, 0, false,
       {{"PageHeader", u"PH", 0, 20}, {"MasterData", u"MD", 50, 20}}, "PH@0.00000 MD@58.89765"},
      {"gap of gt1in", gt1in, false, true, false, 0, false,
       {{"PageHeader", u"PH", 0, 20}, {"MasterData", u"MD", 50, 20}}, "PH@0.00000 MD@57.29765"},
      {"gap of gtChar", gtChar, false, true, false, 0, false,
       {{"PageHeader", u"PH", 0, 20}, {"MasterData", u"MD", 50, 20}}, "PH@0.00000 MD@35.89765"},
      {"no gap on gtDialog", gtDialog, false, true, false, 0, false,
       {{"PageHeader", u"PH", 0, 20}, {"MasterData", u"MD", 50, 20}}, "PH@0.00000 MD@18.89765"},
      {"gap between bands", gt1cm, false, true, false, 10, false,
       {{"MasterData", u"M1", 0, 20}, {"MasterData", u"M2", 50, 20}}, "M1@0.00000 M2@30.23624"},
      {"free placement", gt1cm, true, true, true, 0, false,
       {{"MasterData", u"MD", 33.3L, 20}, {"PageHeader", u"PH", 7, 20}}, "PH@7.00000 MD@33.30000"},
      {"vertical bands are not stacked", gt1cm, false, true, false, 0, false,
       {{"Vertical", u"V", 77, 20}, {"MasterData", u"MD", 50, 20}}, "MD@0.00000 V@77.00000"},
      {"a band that may not move keeps its place and the next follows it",
       gt1cm, false, true, false, 0, false,
       {{"MasterData", u"M1", 10, 20}, {"MasterData", u"M2", 100, 20, nullptr, true},
        {"MasterData", u"M3", 200, 20}},
       "M1@0.00000 M2@100.00000 M3@120.94496"},
      // 13 grid steps = 49.13389, which the dot-matrix band rounds to three rows of 17.
      {"dot-matrix rows", gtChar, true, true, false, 0, true,
       {{"MasterData", u"M1", 10, 17}, {"MasterData", u"M2", 100, 17}}, "M1@17.00000 M2@51.00000"},
      // Keys equal to two decimals keep the order of the list.
      {"equal keys keep list order", gt1cm, false, true, false, 0, false,
       {{"MasterData", u"M1", 10.004L, 20}, {"MasterData", u"M2", 10.001L, 20}, {"MasterData", u"M3", 9.996L, 20}},
       "M1@0.00000 M2@18.89765 M3@37.79530"},
      // Above a million the keys still sort by value.
      {"large tops", gt1cm, false, true, false, 0, false,
       {{"MasterData", u"M1", 20000000, 20}, {"MasterData", u"M2", 3000000, 20}}, "M2@0.00000 M1@18.89765"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case gets its own report, so bands of an earlier row cannot take part in the stacking.
    TfrxReport report(nullptr);
    TfrxReportPage* page = c.DotMatrix ? new TfrxDMPPage(&report) : new TfrxReportPage(&report);
    page->SetTitleBeforeHeader(c.TitleBeforeHeader);
    std::map<std::u16string, TfrxBand*> byName;
    for (const BandSpec& s : c.Bands) {
      TfrxBand* b = MakeBand(page, s.Kind);
      b->SetName(s.Name);
      b->SetTop(s.Top);
      b->SetHeight(s.Height);
      // The parent is looked up while the bands are still being made, so a row must come after the
      // one it names in ChildOf.
      if (s.ChildOf) ObjectAs<TfrxBand>(page->FindObject(s.ChildOf))->SetChild(static_cast<TfrxChild*>(b));
      if (s.Restricted) {
        // Follows SetTop, so that the starting place is set before the band is locked. In the
        // table M2 stays at 100 and M3 is placed from there: 120 is 31.75 steps, rounded to 32, or
        // 120.94496.
        b->SetRestrictions(TfrxRestrictions{rfDontMove});
        b->SetIsDesigning(true);
      }
    }
    // Built after the bands, because its object list is not refilled later in the loop.
    TTestDesigner designer(&report, page);
    W->SetPage(page);
    W->SetObjects(designer.Objects());
    W->SetSelectedObjects(designer.SelectedObjects());
    W->SetFreeBandsPlacement(c.Free);
    W->SetGapBetweenBands(c.Gap);
    // Captions go before the grid type, which computes the caption height from them.
    W->SetShowBandCaptions(c.Captions);
    W->SetGridType(c.Grid);
    W->AdjustBands(true);
    EXPECT_EQ(Stack(), c.Expected);
    // The surface still points at the page and lists of this case, which are destroyed at the end
    // of the loop body. It is handed back to the fixture's own objects first.
    W->SetPage(Page);
    W->SetObjects(Designer->Objects());
    W->SetSelectedObjects(Designer->SelectedObjects());
  }
}

// An object's top alone decides its band; its height plays no part. The band covers 100 to 150
// with the bottom edge included, so an object starting at exactly 150 belongs to it although its
// body lies below. At the upper edge a small tolerance applies: 0.00005 above still counts as
// inside, 0.0002 above does not.
TEST_F(BandArrangement, ObjectsGoToTheBandThatHoldsThem) {
  // Keeps the band at 100, the place the edge cases are measured from.
  W->SetFreeBandsPlacement(true);
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MD");
  band->SetBounds(0, 100, 300, 50);
  const struct {
    const char16_t* Name;
    Extended AbsTop;
    bool InBand;
  } cases[] = {
      {u"OnBottomEdge", 150, true},
      {u"JustBelow", 150.0001L, false},
      {u"BarelyAbove", 100 - 0.00005L, true},
      {u"Above", 99.9998L, false},
      {u"Inside", 120, true},
  };
  for (const auto& c : cases) {
    auto* m = new TfrxMemoView(Page);
    m->SetName(c.Name);
    m->SetBounds(5, c.AbsTop, 20, 10);
  }
  // An object that may not move is still handed over, and keeps its restrictions.
  auto* fixed = new TfrxMemoView(Page);
  fixed->SetName(u"Fixed");
  fixed->SetBounds(5, 110, 20, 10);
  fixed->SetRestrictions(TfrxRestrictions{rfDontMove});
  fixed->SetIsDesigning(true);
  ApplyPage();
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    auto* m = Page->FindObject(c.Name);
    EXPECT_EQ(m->Parent() == band, c.InBand);
    // Changing the parent rewrites the relative top but must leave the object where it is on the
    // page. The comparison allows for the rounding of that conversion.
    EXPECT_NEAR(double(m->AbsTop()), double(c.AbsTop), 1e-9);
  }
  EXPECT_EQ(fixed->Parent(), band);
  // The page top of 110 becomes 110 - 100 = 10 inside the band, so the lock did not prevent the
  // conversion.
  EXPECT_EQ(fixed->Top(), 10);
  EXPECT_TRUE(fixed->Restrictions().Contains(rfDontMove));
  // The surface's list holds the bands first.
  EXPECT_EQ(W->Objects()->Items(0), band);
}

TEST_F(BandArrangement, ObjectsKeepTheirPlaceInAMovedBandAndTheLaterBandWins) {
  auto* first = new TfrxMasterData(Page);
  first->SetName(u"First");
  first->SetBounds(0, 300, 300, 40);
  auto* memo = new TfrxMemoView(first);
  memo->SetName(u"Memo");
  memo->SetBounds(5, 5, 20, 10);
  ApplyPage();  // stacking moves the band to the top; the memo rides along
  EXPECT_EQ(first->Top(), 0);
  EXPECT_EQ(memo->Parent(), first);
  EXPECT_EQ(memo->Top(), 5);

  // Overlapping bands (free placement): the object ends in the later one of the list.
  W->SetFreeBandsPlacement(true);
  auto* second = new TfrxMasterData(Page);
  second->SetName(u"Second");
  second->SetBounds(0, 0, 300, 40);
  // Brings the new band into the list, behind the first one; that position is what makes it the
  // winner.
  Designer->Refill();
  W->AdjustBands(true);
  EXPECT_EQ(memo->Parent(), second);
  EXPECT_EQ(memo->AbsTop(), 5);

  // Without attaching, the bands let go of their objects where they are.
  W->AdjustBands(false);
  // The second band lies at 0, so the top relative to the page is the same 5 as it was inside the
  // band.
  EXPECT_EQ(memo->Parent(), Page);
  EXPECT_EQ(memo->Top(), 5);
}

// A pass that found everything in place is not repeated while nothing it reads has changed;
// each step changes one thing that moves no object by itself (so the count of geometry
// changes stands still) and after which the next pass must act.
TEST_F(BandArrangement, APassAfterAQuietOneSeesWhatMovesNothing) {
  // The starting layout feeds the steps below: the child band is not attached yet and lies under
  // B2, and the vertical band at 900 is left out of the stacking until it is made horizontal.
  auto* b1 = new TfrxMasterData(Page);
  b1->SetName(u"B1");
  b1->SetBounds(0, 0, 300, 20);
  auto* b2 = new TfrxMasterData(Page);
  b2->SetName(u"B2");
  b2->SetBounds(0, 100, 300, 20);
  auto* child = new TfrxChild(Page);
  child->SetName(u"C");
  child->SetBounds(0, 200, 300, 20);
  auto* vertical = new TfrxMasterData(Page);
  vertical->SetName(u"V");
  vertical->SetVertical(true);
  vertical->SetBounds(0, 900, 40, 20);
  auto* a = new TfrxMemoView(b1);
  a->SetName(u"A");
  a->SetBounds(10, 2, 20, 10);
  auto* b = new TfrxMemoView(b1);
  b->SetName(u"B");
  b->SetBounds(40, 2, 20, 10);
  // Bands that touch share their edges' tolerance: the objects' pass runs whole.
  W->SetGapBetweenBands(10);
  ApplyPage();
  // Takes the children in order as plain pointers, so that two snapshots compare equal only if the
  // order matches as well.
  auto kids = [](TfrxComponent* C) {
    std::vector<void*> v;
    for (Integer i = 0; i < C->Objects()->Count(); ++i) v.push_back(C->Objects()->Items(i));
    return v;
  };
  const std::vector<void*> listed = kids(b1);
  // A top taken just before the change.
  Extended mark = 0;
  const struct {
    const char* What;
    std::function<void()> Change;
    std::function<void()> Check;
  } steps[] = {
      {"a band's children in another order than the list's", [&] { b1->Objects()->Exchange(0, 1); },
       [&] { EXPECT_EQ(kids(b1), listed); }},
      {"a child band attached", [&] { b1->SetChild(child); },
       [&] { EXPECT_LT(child->Top(), b2->Top()); }},
      {"a vertical band made horizontal", [&] { vertical->SetVertical(false); },
       [&] { EXPECT_LT(vertical->Top(), 900); }},
      {"the gap between bands",
       [&] {
         mark = b2->Top();
         W->SetGapBetweenBands(40);
       },
       [&] { EXPECT_GT(b2->Top(), mark); }},
      {"the band caption height",
       [&] {
         mark = b1->Top();
         W->SetBandHeader(W->BandHeader() + 30);
       },
       [&] { EXPECT_GT(b1->Top(), mark); }},
      {"free placement ended",
       [&] {
         // The passes inside this change let free placement settle with B2 at 700. Ending it is
         // then the one difference the next pass can notice, and B2 has to return to the stack.
         W->SetFreeBandsPlacement(true);
         b2->SetTop(700);
         W->AdjustBands(true);
         W->AdjustBands(true);
         EXPECT_EQ(b2->Top(), 700);
         W->SetFreeBandsPlacement(false);
       },
       [&] { EXPECT_LT(b2->Top(), 700); }},
      {"a band that could not be moved set free",
       [&] {
         // While B2 is locked, the wider gap cannot move it, and two passes settle that state.
         // Lifting the lock afterwards changes no geometry, yet the next pass must push B2 down to
         // honour the gap of 70.
         b2->SetRestrictions(TfrxRestrictions{rfDontMove});
         b2->SetIsDesigning(true);
         W->SetGapBetweenBands(70);
         W->AdjustBands(true);
         W->AdjustBands(true);
         mark = b2->Top();
         b2->SetRestrictions(TfrxRestrictions{});
       },
       [&] { EXPECT_GT(b2->Top(), mark); }},
  };
  // The steps run in order on the same bands, and each leaves its gap, caption height or
  // attachment in place for the next. Inserting or moving a step changes the starting point of
  // those after it.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.What);
    // Twice: the second pass finds everything in place.
    W->AdjustBands(true);
    const std::string before = Stack();
    W->AdjustBands(true);
    EXPECT_EQ(Stack(), before);
    // Comes straight after a quiet pass, the situation in which a surface that missed the change
    // would skip its work.
    s.Change();
    W->AdjustBands(true);
    s.Check();
  }
}

TEST_F(BandArrangement, APassThatOnlyMovedBandsLeavesNothingForTheNext) {
  // Bands away from their stacked places, children in place; a child band, a title with a
  // fixed key, and views in the list before the bands.
  auto* title = AddNamed<TfrxReportTitle>(Page, u"T", 0, 500, 300, 30);
  auto* b1 = AddNamed<TfrxMasterData>(Page, u"B1", 0, 120, 300, 40);
  auto* child = AddNamed<TfrxChild>(Page, u"C", 0, 260, 300, 25);
  b1->SetChild(child);
  auto* b2 = AddNamed<TfrxMasterData>(Page, u"B2", 0, 200, 300, 20);
  auto* a = AddNamed<TfrxMemoView>(b1, u"A", 10, 3, 20, 10);
  auto* c = AddNamed<TfrxMemoView>(child, u"CM", 40, 1, 20, 10);
  W->SetGapBetweenBands(7);
  ApplyPage();
  TList* objs = Designer->Objects();
  // Out of place again after the pass the page's set-up ran.
  title->SetTop(500);
  b1->SetTop(120);
  child->SetTop(260);
  b2->SetTop(200);
  // Puts both memos ahead of the bands in the list; a pass must not depend on meeting a band
  // before its objects.
  objs->Move(objs->IndexOf(a), 0);
  objs->Move(objs->IndexOf(c), 0);
  W->AdjustBands(true);
  // Makes sure the pass really moved something; otherwise the unchanged stamp below would prove
  // nothing.
  ASSERT_NE(b1->Top(), 120);
  const std::string stacked = Stack();
  ASSERT_EQ(a->Parent(), b1);
  ASSERT_EQ(c->Parent(), child);
  // The next pass returns at once; a surface that keeps nothing finds nothing to move either.
  const std::uint64_t after = frxGeometryStamp();
  W->AdjustBands(true);
  EXPECT_EQ(frxGeometryStamp(), after);
  // A second surface has no memory of earlier passes, so it does the full work on the same list.
  // It needs the same gap of 7, or it would stack the bands differently and change the stamp.
  auto* fresh = new TTestWorkspace(Form.get());
  fresh->SetParent(Form.get());
  fresh->SetPage(Page);
  fresh->SetObjects(objs);
  fresh->SetSelectedObjects(Designer->SelectedObjects());
  fresh->SetGapBetweenBands(7);
  fresh->AdjustBands(true);
  EXPECT_EQ(frxGeometryStamp(), after);
  EXPECT_EQ(Stack(), stacked);
  // A band moved afterwards is put back.
  b2->SetTop(900);
  W->AdjustBands(true);
  EXPECT_EQ(Stack(), stacked);
}

// The memo's page top of 10 also falls inside the horizontal band, which spans 0 to 100. Attaching
// by position would hand it over, so the test shows that children of a vertical band are left out
// of that.
TEST_F(BandArrangement, VerticalBandsKeepTheirObjects) {
  W->SetFreeBandsPlacement(true);
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MD");
  band->SetBounds(0, 0, 300, 100);
  auto* vertical = new TfrxMasterData(Page);
  vertical->SetName(u"V");
  vertical->SetVertical(true);
  vertical->SetBounds(50, 0, 40, 100);
  auto* memo = new TfrxMemoView(vertical);
  memo->SetName(u"InVertical");
  memo->SetBounds(0, 10, 20, 10);
  ApplyPage();
  EXPECT_EQ(memo->Parent(), vertical);
  EXPECT_EQ(memo->Top(), 10);
}

TEST_F(BandArrangement, TwoThousandBandsStackInOnePass) {
  for (Integer i = 0; i < 2000; ++i) {
    auto* b = new TfrxMasterData(Page);
    b->SetName(u"B" + IntToStr(i));
    // Tops run down from 4000 to 2001, so the list order is the exact reverse of the order on the
    // page.
    b->SetBounds(0, 4000 - i, 100, 10);
  }
  ApplyPage();
  std::vector<Extended> tops;
  for (Integer i = 0; i < W->Objects()->Count(); ++i)
    if (auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(W->Objects()->Items(i)))) tops.push_back(b->Top());
  // Stops the test on a wrong count, since back() below needs a list that is not empty.
  ASSERT_EQ(tops.size(), 2000u);
  // Listed in their old order (B0 first), stacked in the reverse one: B1999 had the smallest top.
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_LT(tops[i], tops[i - 1]) << i;
  EXPECT_EQ(tops.back(), 0);
}

// The highest child, at -15, is brought to 0 and the others move down by the same 15, so 10
// becomes 25. The height is measured from the highest top to the lowest bottom, which is 10 + 30 =
// 40.
TEST_F(BandArrangement, FitBandToObjectsWithANegativeTopChild) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"MD");
  band->SetBounds(0, 100, 300, 20);
  auto* up = new TfrxMemoView(band);
  up->SetBounds(0, -15, 20, 10);
  auto* down = new TfrxMemoView(band);
  down->SetBounds(0, 10, 20, 30);
  auto* bottom = new TfrxMemoView(band);
  bottom->SetBounds(0, 500, 20, 30);
  bottom->SetAlign(baBottom);
  W->FitBandToObjects(band);
  EXPECT_EQ(band->Height(), 55);  // 40 - (-15); the bottom-aligned object does not count
  EXPECT_EQ(up->Top(), 0);
  EXPECT_EQ(down->Top(), 25);
  EXPECT_EQ(bottom->Top(), 515);  // but it moves with the others
  // A band already high enough keeps its height.
  band->SetHeight(100);
  // The objects now need 55, less than the 100 available: fitting makes a band higher but does not
  // shrink it.
  W->FitBandToObjects(band);
  EXPECT_EQ(band->Height(), 100);
}

// Dialog controls standing for a panel and a button.
class TfrxWsPanelControl : public TfrxDialogControl {
  FENWIC_CLASS(TfrxWsPanelControl, TfrxDialogControl)
 public:
  explicit TfrxWsPanelControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    // The widget behind the control is the difference between the two classes: this one is a
    // container, the other a plain button.
    InitControl(frxControlPeer(new TPanel(nullptr)));
  }
};
FENWIC_IMPLEMENT_CREATABLE(TfrxWsPanelControl, TfrxDialogControl)

class TfrxWsButtonControl : public TfrxDialogControl {
  FENWIC_CLASS(TfrxWsButtonControl, TfrxDialogControl)
 public:
  explicit TfrxWsButtonControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TButton(nullptr)));
  }
};
FENWIC_IMPLEMENT_CREATABLE(TfrxWsButtonControl, TfrxDialogControl)

TEST_F(BandArrangement, DialogControlsNestIntoContainers) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDialogPage(&report);
  page->SetName(u"Dialog1");
  auto* panel = new TfrxWsPanelControl(page);
  panel->SetName(u"Panel1");
  panel->SetBounds(20, 30, 200, 100);
  auto* button = new TfrxWsButtonControl(page);
  button->SetName(u"Button1");
  button->SetBounds(50, 60, 75, 25);
  auto* outside = new TfrxWsButtonControl(page);
  outside->SetName(u"Button2");
  // 20 + 200 = 220 is the first position past the panel, so the right edge is excluded, whereas a
  // band's bottom edge is included.
  outside->SetBounds(220, 60, 75, 25);  // on the panel's right edge: outside
  TTestDesigner designer(&report, page);
  W->SetPage(page);
  W->SetObjects(designer.Objects());
  W->SetSelectedObjects(designer.SelectedObjects());
  W->AdjustBands(true);
  EXPECT_EQ(button->Parent(), panel);
  EXPECT_EQ(button->Left(), 30);
  EXPECT_EQ(button->Top(), 30);
  EXPECT_EQ(outside->Parent(), page);

  // Moved off the panel, the button goes back to the page at its page position.
  button->SetLeft(300);
  designer.Refill();
  W->AdjustBands(true);
  EXPECT_EQ(button->Parent(), page);
  EXPECT_EQ(button->Left(), 320);
  EXPECT_EQ(button->Top(), 60);
  // The report and designer of this test are local, so the surface is pointed back at the
  // fixture's objects before they are destroyed.
  W->SetPage(Page);
  W->SetObjects(Designer->Objects());
  W->SetSelectedObjects(Designer->SelectedObjects());
}

}  // namespace
