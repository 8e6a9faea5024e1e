// The data grid as a working object: layout, refresh rectangles, selection, row operations,
// tree rows, sorting, footers, the vertical bar and streaming.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "grid/NxGrid.h"
#include "grid/NxSharedCommon.h"
#include "GridFixture.h"
#include "platform/classes/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/Forms.h"

namespace {

// Keeps each rectangle the grid asks to repaint, then passes it on to the base class so the normal
// handling still runs. Rects only grows; a test clears it just before the call it examines,
// otherwise rectangles from setting up are counted too.
class TRecGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  std::vector<TRect> Rects;
  void InvalidateArea(const TRect& R) override {
    Rects.push_back(R);
    TDataGrid::InvalidateArea(R);
  }
};

// The grid has no owner, so TearDown deletes it. Its size is set to 400 by 300 because the
// expected coordinates and row counts depend on it. Handlers installed by a test write to Log,
// where the order of entries is part of what is checked.
struct GridTest : ::testing::Test {
  TRecGrid* G = nullptr;
  std::vector<std::string> Log;
  void SetUp() override {
    G = new TRecGrid(nullptr);
    G->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { delete G; }
  // Added columns are 80 wide by default, which is where the 80, 160 and 240 in the expected
  // rectangles come from.
  void Columns(Integer n) {
    for (Integer i = 0; i < n; ++i) G->Columns()->Add<TNxTextColumn>(u"C" + IntToStr(i));
  }
  // Appends n rows and writes into each cell the index its row has at that moment. After inserts,
  // deletes or sorts the text therefore still tells which row it was. A second call goes on from
  // the current row count rather than starting again at 0.
  void Rows(Integer n) {
    Integer base = G->RowCount();
    G->BeginUpdate();
    G->AddRow(n);
    for (Integer r = base; r < base + n; ++r)
      for (Integer c = 0; c < G->Columns()->Count(); ++c) G->SetCells(c, r, IntToStr(r));
    G->EndUpdate();
  }
  // Replaces the three handlers, so only what happens after this call is logged. Data entries
  // carry the numeric value of the TDataChange constant; reordering that enumeration changes
  // expected strings such as "data 7,-1".
  void LogEvents() {
    G->OnSelectCell = [this](TObject*, Integer c, Integer r) { Log.push_back("select " + std::to_string(c) + "," + std::to_string(r)); };
    G->OnDeselectCell = [this](TObject*, Integer c, Integer r) { Log.push_back("deselect " + std::to_string(c) + "," + std::to_string(r)); };
    G->OnDataChange = [this](TObject*, TDataChange k, Integer i) { Log.push_back("data " + std::to_string(int(k)) + "," + std::to_string(i)); };
  }
};

// --- layout --------------------------------------------------------------------------------------

TEST_F(GridTest, DefaultsAfterConstruction) {
  EXPECT_EQ(G->Options(), TGridOptions{goHeader});
  EXPECT_EQ(G->AppearanceOptions(), (TAppearanceOptions{aoHideSelection, aoHighlightSlideCells}));
  EXPECT_EQ(G->SelectedRow(), -1);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_EQ(G->EditingCell(), (TPoint{-1, -1}));
  EXPECT_EQ(G->InputingColumn(), -1);
  EXPECT_EQ(G->FromSelected(), -1);
  EXPECT_TRUE(G->GridState().Empty());
  EXPECT_EQ(G->RowSize(), 16);
  EXPECT_EQ(G->HeaderSize(), 18);
  EXPECT_EQ(G->FooterSize(), 18);
  EXPECT_EQ(G->SlideSize(), 80);
  EXPECT_TRUE(G->TabStop());
  // The setter accepts a value but the reported version does not follow it.
  G->SetVersion(u"1.0");
  EXPECT_EQ(G->Version(), u"5.9.9");
  // A second grid is needed for the default size, since SetUp has already resized the shared one.
  TDataGrid plain(nullptr);
  EXPECT_EQ(plain.Width(), 250);
  EXPECT_EQ(plain.Height(), 150);
}

TEST_F(GridTest, GeometryTable) {
  Columns(3);
  Rows(10);
  struct Case {
    const char* Name;
    TGridOptions Options;
    TAppearanceOptions Appearance;
    Integer BodyTop, Row0Top, RowStep;
  } cases[] = {
      {"default", {goHeader}, {}, 18, 18, 16},
      {"grid", {goHeader, goGrid}, {}, 18, 18, 17},
      {"3d grid", {goHeader, goGrid}, {ao3DGridLines}, 18, 19, 18},
      {"input", {goHeader, goInput}, {}, 18 + 22, 40, 16},
      {"input grid", {goHeader, goInput, goGrid}, {}, 18 + 23, 41, 17},
      {"no header", {}, {}, 0, 0, 16},
  };
  // Grid lines add 1 to the row step (16 + 1 = 17). The 3D lines add one more and also push the
  // first row down by 1, to 19. The input row takes 22 below the 18 of the header, or 23 with grid
  // lines, so row 0 starts at 40 or 41.
  for (const Case& c : cases) {
    G->SetOptions(c.Options);
    G->SetAppearanceOptions(c.Appearance);
    EXPECT_EQ(G->GetBodyRect().Top, c.BodyTop) << c.Name;
    EXPECT_EQ(G->GetRowTop(0), c.Row0Top) << c.Name;
    EXPECT_EQ(G->GetRowTop(3) - G->GetRowTop(2), c.RowStep) << c.Name;
  }
  G->SetOptions({goHeader, goFooter});
  G->SetAppearanceOptions({});
  // The footer band takes 22 pixels although FooterSize is 18, and grid lines add one more. The
  // body ends where the footer begins.
  EXPECT_EQ(G->GetBodyRect().Bottom, G->ClientHeight() - 22);
  EXPECT_EQ(G->GetFooterRect().Top, G->ClientHeight() - 22);
  G->SetOptions({goHeader, goFooter, goGrid});
  EXPECT_EQ(G->GetBodyRect().Bottom, G->ClientHeight() - 23);
  // Indicator: body and header shift by 12; inner width shrinks.
  G->SetOptions({goHeader, goIndicator});
  EXPECT_EQ(G->GetBodyRect().Left, 12);
  // The header ends with the last column, 12 + 3 * 80 = 252, and not at the edge of the client
  // area.
  EXPECT_EQ(G->GetHeaderRect(), (TRect{12, 0, 12 + 240, 18}));
  EXPECT_EQ(G->InnerWidth(), G->ClientWidth() - 12);
  EXPECT_EQ(G->GetIndicatorRect(), (TRect{0, 0, 12, G->ClientHeight()}));
  // Beyond the row count: RowSize; hidden rows before add nothing.
  G->SetOptions({goHeader});
  EXPECT_EQ(G->GetRowRect(20).Bottom - G->GetRowRect(20).Top, 16);
  G->SetRowVisible(1, false);
  // With row 1 hidden only row 0 lies above row 2, so its top is 34 instead of 50.
  EXPECT_EQ(G->GetRowTop(2), 18 + 16);
  G->SetRowVisible(1, true);
  // A row of its own height.
  G->SetRowHeight(0, 30);
  // Row 1 starts below the header and the taller row: 18 + 30 = 48.
  EXPECT_EQ(G->GetRowTop(1), 48);
  EXPECT_EQ(G->GetCellRect(1, 0), (TRect{80, 18, 160, 48}));
  // Slides: the footer is empty, cells sit at their slide bounds.
  G->SetGridStyle(gsSlides);
  EXPECT_EQ(G->GetFooterRect(), (TRect{0, 0, 0, 0}));
  // Slides are 80 high, so slide 2 starts at 18 + 2 * 80 = 178. A cell is inset by 8 both ways: in
  // slide 1, which starts at 98, the first cell runs from 106 to 122.
  EXPECT_EQ(G->GetSlideTop(2), 18 + 160);
  EXPECT_EQ(G->GetCellRect(0, 1), (TRect{8, 18 + 80 + 8, 88, 18 + 80 + 8 + 16}));
  EXPECT_FALSE(G->HorzScrollBar()->Visible());
}

TEST_F(GridTest, FixedColumnsAndHorizontalScroll) {
  Columns(8);  // 640 pixels in a grid about 400 wide
  Rows(3);
  G->SetFixedCols(1);
  EXPECT_TRUE(G->HorzScrollBar()->Visible());
  // The scrolling area begins after the one fixed column, at 80.
  EXPECT_EQ(G->GetScrollRect().Left, 80);
  G->HorzScrollBar()->SetPosition(50);
  EXPECT_EQ(G->GetCellRect(0, 0).Left, 0);   // fixed: unshifted
  // Column 2 lies at 160 unscrolled; a position of 50 moves it to 110.
  EXPECT_EQ(G->GetCellRect(2, 0).Left, 110);
  // Column 1 starts left of the scroll area: it is brought back by the difference.
  G->ScrollToColumn(G->Columns()->Item(1));
  // Column 1 sat at 80 - 50 = 30, which is 50 short of the scroll area, so the position drops from
  // 50 to 0.
  EXPECT_EQ(G->HorzScrollBar()->Position(), 0);
  G->ScrollToColumn(G->Columns()->Item(0));  // fixed: nothing
  EXPECT_EQ(G->HorzScrollBar()->Position(), 0);
  G->ScrollToColumn(G->Columns()->Item(7));
  // When a column lies off to the right, the grid scrolls just far enough for its right edge to
  // meet the right edge of the area.
  EXPECT_EQ(G->GetCellRect(7, 0).Right, G->GetScrollRect().Right);
}

TEST_F(GridTest, CountsAndScrollToRow) {
  Columns(2);
  Rows(100);
  // Worked out from the body rectangle rather than written as a number, so the expectations below
  // follow the actual client height. Only whole rows count.
  Integer fit = (G->GetBodyRect().Height()) / 16;
  EXPECT_EQ(G->GetVisibleCount(), fit);
  EXPECT_EQ(G->LastRowInView(), fit - 1);
  EXPECT_TRUE(G->IsRowInView(fit - 1));
  EXPECT_FALSE(G->IsRowInView(fit));
  // The bar: Max = rows, page = rows that fit + 1.
  EXPECT_EQ(G->VertScrollBar()->Max(), 100);
  // The extra row in the page lets the last position leave the final rows exactly filling the
  // view: 100 - (fit + 1) + 1 = 100 - fit.
  EXPECT_EQ(G->VertScrollBar()->PageSize(), fit + 1);
  G->ScrollToRow(fit - 1);  // already in view
  EXPECT_EQ(G->FirstRow(), 0);
  G->ScrollToRow(fit);  // just below: one row
  EXPECT_EQ(G->FirstRow(), 1);
  EXPECT_EQ(G->VertScrollBar()->Position(), 1);
  G->ScrollToRow(99);
  EXPECT_EQ(G->LastRowInView(), 99);
  G->ScrollToRow(0);
  EXPECT_EQ(G->FirstRow(), 0);
  // The same with a hidden row (the walks, not the arithmetic).
  G->SetRowVisible(5, false);
  G->ScrollToRow(fit + 1);  // fit visible rows up to it: one row down
  EXPECT_EQ(G->FirstRow(), 1);
  // One end of the span is left out: ten rows less the hidden row 5 gives 9.
  EXPECT_EQ(G->CountVisibleRowsBetween(0, 10), 9);
  G->VertScrollBar()->SetPosition(3);  // three visible rows above: FirstRow 3
  EXPECT_EQ(G->FirstRow(), 3);
  EXPECT_EQ(G->GetVisibleRowFromTop(4), 7);  // 3, 4, (5 hidden), 6, 7
  G->VertScrollBar()->SetPosition(0);
  EXPECT_EQ(G->FirstRow(), 0);
  // One row only: Max 0.
  G->ClearRows();
  Rows(1);
  EXPECT_EQ(G->VertScrollBar()->Max(), 0);
}

TEST_F(GridTest, ThumbJumpOverManyRowsIsArithmetic) {
  Columns(1);
  G->BeginUpdate();
  G->AddRow(100000);
  G->EndUpdate();
  Integer page = G->VertScrollBar()->PageSize();
  // No row is hidden, so the bar position and the row index are the same number, and the jump must
  // land exactly on it.
  G->VertScrollBar()->SetPosition(90000);
  EXPECT_EQ(G->FirstRow(), 90000);
  G->VertScrollBar()->Last();
  // The page is one more than the rows that fit, so the last page - 1 rows remain in view and the
  // first of them is 100000 - page + 1.
  EXPECT_EQ(G->FirstRow(), 100000 - page + 1);
  EXPECT_EQ(G->GetRowFromScrollPosition(), 100000 - page + 1);
}

// --- refresh rectangles ------------------------------------------------------------------------

TEST_F(GridTest, RefreshRectangles) {
  Columns(3);
  Rows(5);
  // Adding columns and rows has already caused repaints; they are dropped so that the count below
  // belongs to RefreshRow alone.
  G->Rects.clear();
  G->RefreshRow(1);
  ASSERT_EQ(G->Rects.size(), 1u);
  // Row 1 starts at 18 + 16 = 34 and is 16 high. The width is that of the three columns, 240, not
  // that of the client area.
  EXPECT_EQ(G->Rects[0], (TRect{0, 34, 240, 50}));
  G->Rects.clear();
  G->RefreshRow(1, true);  // only the one-pixel border
  // The border comes as four separate strips, the top one first and the bottom one second; the
  // order matters to the checks on Rects[0] and Rects[1].
  ASSERT_EQ(G->Rects.size(), 4u);
  EXPECT_EQ(G->Rects[0], (TRect{0, 34, 240, 35}));
  EXPECT_EQ(G->Rects[1], (TRect{0, 49, 240, 50}));
  G->Rects.clear();
  G->RefreshRow(7);  // no such row
  EXPECT_TRUE(G->Rects.empty());
  G->RefreshCell(1, 2);
  ASSERT_EQ(G->Rects.size(), 1u);
  EXPECT_EQ(G->Rects[0], (TRect{80, 50, 160, 66}));
  G->Rects.clear();
  G->SetOptions({goHeader, goGrid});
  G->Rects.clear();
  G->RefreshCell(1, 2);  // grown by the right and bottom spacing
  // Grid lines make the row step 17, so row 2 starts at 18 + 2 * 17 = 52. It ends at 52 + 16 + 1 =
  // 69, and the right edge moves from 160 to 161.
  EXPECT_EQ(G->Rects[0], (TRect{80, 52, 161, 69}));
  G->Rects.clear();
  G->RefreshColumn(G->Columns()->Item(2), gaHeader);
  EXPECT_EQ(G->Rects[0], (TRect{160, 0, 240, 18}));
  G->BeginUpdate();
  G->Rects.clear();
  G->RefreshColumn(G->Columns()->Item(2), gaHeader);
  // Inside an update refresh requests are dropped, not recorded for each call. EndUpdate then
  // repaints by itself, which is why Rects is cleared again after it.
  EXPECT_TRUE(G->Rects.empty());
  G->EndUpdate();
  G->Rects.clear();
  G->RefreshRowIndicator(0);
  // The strip is 12 wide and runs from 18 to 18 + 16 + 1 + 1 = 36.
  EXPECT_EQ(G->Rects[0], (TRect{0, 18, 12, 36}));  // the row with its spacing, grown by it
  G->SetGridStyle(gsSlides);
  G->Rects.clear();
  G->RefreshSlide(0, true);  // everything but the inner part
  ASSERT_EQ(G->Rects.size(), 4u);
  // The slide's border strips are not equally thick: 4 pixels for the first strip and 3 for the
  // third, a vertical one.
  EXPECT_EQ(G->Rects[0].Bottom - G->Rects[0].Top, 4);
  EXPECT_EQ(G->Rects[2].Right - G->Rects[2].Left, 3);
}

TEST_F(GridTest, UpdateCountingAndRowCount) {
  Columns(2);
  G->EndUpdate();  // without BeginUpdate
  // An unmatched EndUpdate must leave the counter at 0. If it fell to -1, the next BeginUpdate
  // would only bring it back to 0 and updates would not be held back.
  EXPECT_EQ(G->UpdateCount(), 0);
  G->BeginUpdate();
  G->BeginUpdate();
  G->EndUpdate();
  // Two begins and one end leave the count at 1. Only the outermost EndUpdate repaints.
  EXPECT_TRUE(G->IsUpdating());
  G->Rects.clear();
  G->EndUpdate();
  EXPECT_FALSE(G->Rects.empty());  // body and shown bands
  Integer deletes = 0;
  // The comparison yields 0 or 1, so the sum counts only deletion events.
  G->OnDataChange = [&](TObject*, TDataChange k, Integer) { deletes += k == dcDeleteRow; };
  G->SetRowCount(4);
  EXPECT_EQ(G->RowCount(), 4);
  G->SetRowCount(-1);
  EXPECT_EQ(G->RowCount(), 4);
  // Shrinking the count deletes rows one at a time with an event for each, hence four deletions.
  // The -1 before it is ignored, not treated as 0.
  G->SetRowCount(0);
  EXPECT_EQ(G->RowCount(), 0);
  EXPECT_EQ(deletes, 4);
}

TEST_F(GridTest, ColumnReactionsAndUpdateColumns) {
  Integer updates = 0;
  // The handler already installed is kept and called from the new one, so counting the calls does
  // not cut off whatever it does for the layout.
  auto layout = G->OnUpdateColumns;
  G->OnUpdateColumns = [&](TObject* s) {
    ++updates;
    if (layout) layout(s);
  };
  G->SetOptions({goHeader, goIndicator});
  // Switching the indicator on updates the columns because their left edges shift. Adding goGrid
  // below leaves the count at 1.
  EXPECT_EQ(updates, 1);
  G->SetOptions({goHeader, goIndicator, goGrid});
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(G->Columns()->Count(), 0);
  std::vector<std::pair<TDataChange, Integer>> changes;
  G->OnDataChange = [&](TObject*, TDataChange k, Integer i) { changes.emplace_back(k, i); };
  Columns(3);
  Integer resized = -1;
  G->OnColumnResize = [&](TObject*, Integer c) { resized = c; };
  G->Columns()->Item(1)->SetWidth(120);
  EXPECT_EQ(resized, 1);
  // The indicator and the columns before it add up: 12 + 80 + 120 = 212.
  EXPECT_EQ(G->Columns()->Item(2)->Left(), 12 + 200);
  Integer moved = -1;
  G->OnColumnMove = [&](TObject*, Integer c, Integer, Integer) { moved = c; };
  G->Columns()->Item(2)->SetPosition(0);
  // SetPosition changes the display order only. The event reports the column's index, still 2,
  // rather than its new position.
  EXPECT_EQ(moved, 2);
  G->Columns()->Delete(0);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().first, dcDeleteColumn);
  EXPECT_EQ(changes.back().second, 0);
  // Cells follow their columns.
  Rows(2);
  // Two columns are left at this point. The text is put under the second, so once the first is
  // deleted it must be found at index 0.
  G->SetCells(1, 0, u"x");
  G->Columns()->Delete(0);
  EXPECT_EQ(G->Cells(0, 0), u"x");
}

TEST_F(GridTest, CellsByName) {
  Columns(3);
  G->Columns()->Item(1)->SetName(u"Price");
  G->SetName(u"Grid1");
  Rows(4);
  G->SetSelectedRow(2);
  // Words can stand for a row or a column: "Last" is column 2 here and "Selected" is row 2. The
  // next call shows that names and words match regardless of case.
  G->SetCellsByName(Variant(u"Last"), Variant(u"Selected"), u"v");
  EXPECT_EQ(G->Cells(2, 2), u"v");
  G->SetCellsByName(Variant(u"price"), Variant(u"first"), u"p");
  EXPECT_EQ(G->Cells(1, 0), u"p");
  // A number in the Variant is taken as an index, so this reads the same cell as "price" and
  // "first".
  EXPECT_EQ(G->GetCellsByName(Variant(1), Variant(0)), u"p");
  EXPECT_EQ(G->CellByName(Variant(u"Price"), Variant(u"Last"))->AsString(), u"3");
  // FAIL() returns from the test instead of throwing, so a missing exception is not swallowed by
  // the handler below. The message names the class as TDataGrid although the object is a TRecGrid.
  try {
    G->GetCellsByName(Variant(0), Variant(u"x1"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid Rowname 'x1' for 'TDataGrid:Grid1'.");
  }
  try {
    G->SetCellsByName(Variant(u"nope"), Variant(0), u"z");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid Columnname 'nope' for 'TDataGrid:Grid1'.");
  }
  // The unknown column name raised before anything was written, so the cell keeps the text from
  // Rows.
  EXPECT_EQ(G->Cells(0, 0), u"0");
  // Out of range through the data interface: silently nothing.
  G->SetCells(5, 0, u"q");
  EXPECT_EQ(G->Cells(5, 0), u"");
}

// --- selection -----------------------------------------------------------------------------------

TEST_F(GridTest, MultiSelection) {
  Columns(2);
  Rows(8);
  G->SetOptions({goHeader, goSelectFullRow, goMultiSelect});
  // Collects the selected rows in ascending order, so the expected lists do not depend on the
  // order of the clicks.
  auto selected = [&] {
    std::vector<Integer> s;
    for (Integer r = 0; r < G->RowCount(); ++r)
      if (G->Selected(r)) s.push_back(r);
    return s;
  };
  G->SelectCell(0, 2, {}, true, false);
  EXPECT_EQ(selected(), (std::vector<Integer>{2}));
  G->SelectCell(0, 5, {ssCtrl}, true, false);  // toggles one row, keeps the others
  EXPECT_EQ(selected(), (std::vector<Integer>{2, 5}));
  EXPECT_TRUE(G->GridState().Contains(gtMultiSelect));
  G->SelectCell(0, 5, {ssCtrl}, true, false);
  EXPECT_EQ(selected(), (std::vector<Integer>{2}));
  // Selects row 5 again and makes it the anchor for the Shift click that follows.
  G->SelectCell(0, 5, {ssCtrl}, true, false);
  G->SelectCell(0, 3, {ssShift}, true, false);  // range from the anchor 5, the rest cleared
  EXPECT_EQ(selected(), (std::vector<Integer>{3, 4, 5}));
  // The Ctrl click moves the anchor to row 0. With Ctrl held as well, the next Shift click keeps
  // rows 3 to 5 and adds 0 and 1.
  G->SelectCell(0, 0, {ssCtrl}, true, false);
  G->SelectCell(0, 1, {ssCtrl, ssShift}, true, false);  // adds the range 0..1
  EXPECT_EQ(selected(), (std::vector<Integer>{0, 1, 3, 4, 5}));
  EXPECT_EQ(G->SelectedCount(), 5);
  G->SelectCell(0, 6, {}, true, false);  // a plain click clears the multi-selection
  EXPECT_EQ(selected(), (std::vector<Integer>{6}));
  EXPECT_FALSE(G->GridState().Contains(gtMultiSelect));
  G->SelectAll();
  EXPECT_EQ(G->SelectedCount(), 8);
  G->NoSelection();
  EXPECT_EQ(G->SelectedCount(), 0);
  EXPECT_EQ(G->SelectedRow(), -1);
}

TEST_F(GridTest, SelectionSettersAndEvents) {
  Columns(3);
  Rows(5);
  LogEvents();
  G->SetSelectedRow(1);
  G->SetSelectedColumn(2);
  // The first selection logs no deselect because no row was selected before. Changing the column
  // then leaves the old cell first and enters the new one second.
  EXPECT_EQ(Log, (std::vector<std::string>{"select 0,1", "deselect 0,1", "select 2,1"}));
  G->SetSelectedRow(5);  // = RowCount: ignored
  EXPECT_EQ(G->SelectedRow(), 1);
  // -1 is accepted and clears the selection, whereas a row equal to RowCount or a column past the
  // last one is ignored.
  G->SetSelectedRow(-1);
  EXPECT_EQ(G->SelectedRow(), -1);
  G->SetSelectedColumn(7);
  EXPECT_EQ(G->SelectedColumn(), 2);
  bool refuse = true;
  // The handler reads refuse by reference, so clearing the variable later lets selections through
  // without installing a new handler.
  G->OnBeforeSelect = [&](TObject*, Integer, Integer, bool& a) { a = !refuse; };
  G->SetSelectedRow(3);
  EXPECT_EQ(G->SelectedRow(), -1);
  refuse = false;
  G->Columns()->Item(1)->SetEnabled(false);
  G->SelectCell(1, 3);
  EXPECT_EQ(G->SelectedColumn(), 2);  // disabled column: nothing beyond OnBeforeSelect
  G->SelectLastRow();
  EXPECT_EQ(G->SelectedRow(), 4);
  G->SelectFirstRow();
  EXPECT_EQ(G->SelectedRow(), 0);
  G->SelectFirstColumn();
  EXPECT_EQ(G->SelectedColumn(), 0);
  G->SelectLastColumn();
  EXPECT_EQ(G->SelectedColumn(), 2);
  // EditCell does nothing without an editor, and raises nothing.
  Integer edits = 0;
  G->OnBeforeEdit = [&](TObject*, Integer, Integer, bool&) { ++edits; };
  G->EditCell(0, 0, String());
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(edits, 0);
}

// --- row operations ------------------------------------------------------------------------------

TEST_F(GridTest, AddCellsAndDefaults) {
  Columns(3);
  LogEvents();
  // Adding no rows returns -1 and raises no event.
  EXPECT_EQ(G->AddRow(0), -1);
  EXPECT_TRUE(Log.empty());
  // Seven texts over three columns need three rows. Only "g" reaches the last one, and its other
  // cells stay empty.
  G->AddCells({u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
  EXPECT_EQ(G->RowCount(), 3);
  EXPECT_EQ(G->Cells(0, 2), u"g");
  EXPECT_EQ(G->Cells(1, 2), u"");
  // Filling starts in column 2 of the last row: x goes to (2, 2), then y, z and w fill row 3. That
  // is why only one row is added.
  G->AddCells({u"x", u"y", u"z", u"w"}, 2);
  EXPECT_EQ(G->RowCount(), 4);
  EXPECT_EQ(G->Cells(2, 3), u"w");
  // There is no column 9 to start in, so this raises and does not wrap round.
  EXPECT_THROW(G->AddCells({u"x"}, 9), EListError);
  G->Columns()->Item(1)->SetDefaultValue(u"0");
  G->AddRow(2);
  // The default value alone has no effect; rows are filled with it only once goUseDefaultValues is
  // set, as rows 6 and 7 show.
  EXPECT_EQ(G->Cells(1, 5), u"");
  G->SetOptions({goHeader, goUseDefaultValues});
  G->AddRow(2);
  EXPECT_EQ(G->Cells(1, 6), u"0");
  EXPECT_EQ(G->Cells(1, 7), u"0");
  EXPECT_EQ(G->LastAddedRow(), 7);
  G->ClearRow(6);
  // Clearing a row empties the cell and does not put the default back.
  EXPECT_EQ(G->Cells(1, 6), u"");
  // Direct access to a cell or row object raises when out of range, unlike Cells and SetCells,
  // which pass over it.
  EXPECT_THROW(G->Cell(0, 99), EListError);
  EXPECT_THROW(G->Row(-1), EListError);
}

// A column that follows the grid's font takes it in silently (ParentFont stays), yet the rows
// added after the change show it.
TEST_F(GridTest, NewRowsFollowTheGridFont) {
  Columns(2);
  G->Columns()->Item(1)->Font()->SetColor(clGreen);  // column 1 has a font of its own from now on
  G->AddRow(1);
  const TColor was = G->Font()->Color();
  // If the grid's font were red already, the old and new rows could not be told apart and the
  // colour checks would prove nothing.
  ASSERT_NE(was, clRed);
  G->Font()->SetColor(clRed);
  G->Font()->SetStyle({fsBold, fsUnderline});
  EXPECT_TRUE(G->Columns()->Item(0)->ParentFont());
  G->AddRow(1);
  // A cell takes its font when the row is added, so row 0 keeps the old colour after the grid's
  // font changes.
  EXPECT_EQ(G->CellStore()->CellTextColor(0, 0), was);
  EXPECT_EQ(G->CellStore()->CellTextColor(0, 1), clRed);
  EXPECT_EQ(G->CellStore()->CellFontStyle(0, 1), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(G->CellStore()->CellTextColor(1, 1), clGreen);
  EXPECT_EQ(G->CellStore()->CellFontStyle(1, 1), TFontStyles{});
}

TEST_F(GridTest, InsertAndDeleteKeepTheSelectionOnItsRow) {
  Columns(2);
  Rows(8);
  G->SetSelectedRow(4);
  G->InsertRow(0, 2);
  // Two rows inserted above move the selected row from 4 to 6; its text is still "4".
  EXPECT_EQ(G->SelectedRow(), 6);
  EXPECT_EQ(G->Cells(0, 6), u"4");
  G->InsertRow(7, 1);  // below the selection: unchanged
  EXPECT_EQ(G->SelectedRow(), 6);
  G->DeleteRow(0);  // above: follows its row
  EXPECT_EQ(G->SelectedRow(), 5);
  EXPECT_EQ(G->Cells(0, 5), u"4");
  G->SetSelectedRow(-1);
  G->InsertRow(0, 1);  // no selection stays none
  EXPECT_EQ(G->SelectedRow(), -1);
  // Deleting the selected last row selects the new last row.
  LogEvents();
  // Eleven rows are left, so row 10 is selected and deleted, and the selection falls back to row
  // 9.
  G->SetSelectedRow(G->RowCount() - 1);
  Log.clear();
  G->DeleteRow(G->RowCount() - 1);
  EXPECT_EQ(G->SelectedRow(), G->RowCount() - 1);
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[0].rfind("deselect", 0), 0u);
  // The event carries the index the row had, 10, which equals the row count after the deletion.
  // The deselect entry comes first in the log.
  EXPECT_EQ(Log.back(), "data 6," + std::to_string(G->RowCount()));
  EXPECT_THROW(G->DeleteRow(99), EListError);
  // The result grid's sequence: StartRowCount from 5 to 2 deletes rows 0, 1 and 2.
  TDataGrid g(nullptr);
  g.Columns()->Add<TNxTextColumn>();
  g.SetStartRowCount(5);
  for (Integer r = 0; r < 5; ++r) g.SetCells(0, r, IntToStr(r));
  g.SetStartRowCount(2);
  EXPECT_EQ(g.RowCount(), 2);
  // Rows are taken from the top, so what remains are the texts "3" and "4".
  EXPECT_EQ(g.Cells(0, 0), u"3");
}

TEST_F(GridTest, ClearRowsSelectionAndEvents) {
  Columns(2);
  Rows(5);
  G->SetSelectedRow(3);
  LogEvents();
  G->ClearRows();
  EXPECT_EQ(G->RowCount(), 0);
  EXPECT_EQ(G->SelectedRow(), -1);
  EXPECT_EQ(G->FirstRow(), 0);
  // The deselect event still gives the old row, 3. The data event comes last and gives -1, as no
  // single row is meant.
  EXPECT_EQ(Log.front(), "deselect 0,3");
  EXPECT_EQ(Log.back(), "data 7,-1");
}

TEST_F(GridTest, ExpandAndCollapse) {
  Columns(1);
  Rows(2);
  G->AddChildRow(0);          // 1
  G->AddChildRow(0);          // 2
  G->AddChildRow(1, crFirst); // 2 (child of 1), the old 2 moves to 3
  EXPECT_EQ(G->RowCount(), 5);
  // With true the count takes in all descendants, rows 1, 2 and 3. With false only the direct
  // children, 1 and 3, are counted.
  EXPECT_EQ(G->GetChildCount(0, true), 3);
  EXPECT_EQ(G->GetChildCount(0, false), 2);
  EXPECT_EQ(G->GetParent(2), 1);
  EXPECT_EQ(G->GetNextSibling(1), 3);
  EXPECT_EQ(G->GetFirstChild(0), 1);
  EXPECT_EQ(G->GetLastChild(0), 3);
  std::vector<Integer> expanded;
  G->OnExpand = [&](TObject*, Integer r) { expanded.push_back(r); };
  // The inner row is collapsed first so that opening row 0 later can show whether the inner state
  // survived.
  G->SetExpanded(1, false);
  G->SetExpanded(0, false);
  EXPECT_EQ(G->VisibleRows(), 2);
  G->SetExpanded(0, true);  // row 2 stays under its collapsed parent
  // Rows 0, 1, 3 and 4 show again.
  EXPECT_EQ(G->VisibleRows(), 4);
  EXPECT_FALSE(G->RowVisible(2));
  // OnExpand is raised for collapsing as well as for expanding, so three calls give three entries.
  EXPECT_EQ(expanded, (std::vector<Integer>{1, 0, 0}));
  EXPECT_THROW(G->Expanded(9), EListError);
  G->DeleteChildRow(4, 0);  // no children: nothing
  EXPECT_EQ(G->RowCount(), 5);
}

TEST_F(GridTest, SortingKeepsTheSelectionAndScrolls) {
  Columns(2);
  // As text, "99" would come before "199" in descending order, so the expected first row depends
  // on the numeric sort type.
  G->Columns()->Item(0)->SetSortType(stNumeric);
  G->BeginUpdate();
  G->AddRow(200);
  for (Integer r = 0; r < 200; ++r) G->SetCells(0, r, IntToStr(r));
  G->EndUpdate();
  G->SetSelectedRow(3);
  std::vector<Integer> sorted;
  G->OnAfterSort = [&](TObject*, Integer c) { sorted.push_back(c); };
  G->Columns()->Item(0)->SetSortKind(skDescending);
  G->Columns()->Item(0)->SetSorted(true);
  EXPECT_EQ(G->Cells(0, 0), u"199");
  // Reversing 200 rows sends row r to 199 - r, so the selected 3 is found at 196.
  EXPECT_EQ(G->SelectedRow(), 196);
  EXPECT_EQ(G->Cells(0, G->SelectedRow()), u"3");
  EXPECT_TRUE(G->IsRowInView(196));
  EXPECT_EQ(G->SortedColumn(), G->Columns()->Item(0));
  // Setting the sort direction on a column that is not yet sorted raises nothing; one sort means
  // one event.
  EXPECT_EQ(sorted, (std::vector<Integer>{0}));
  // Text cells holding database REAL texts sort as numbers under a "," locale.
  TFormatScope scope;
  FormatSettings.DecimalSeparator = u',';
  G->ClearRows();
  // The grid has two columns, so the empty texts fill the second and each number starts a new row.
  G->AddCells({u"10.5", u"", u"9.25", u"", u"-1", u""});
  G->Columns()->Item(0)->SetSortKind(skAscending);
  G->Resort();
  EXPECT_EQ(G->Cells(0, 0), u"-1");
  EXPECT_EQ(G->Cells(0, 1), u"9.25");
  EXPECT_EQ(G->Cells(0, 2), u"10.5");
}

TEST_F(GridTest, FooterTable) {
  TFormatScope scope;
  Columns(1);
  TColumnFooter* f = G->Columns()->Item(0)->Footer();
  // No formula is set yet; the call only has to get through without raising.
  G->CalculateFooter();
  f->SetFormulaKind(fkSum);
  G->CalculateFooter();
  EXPECT_EQ(f->Caption(), u"0");  // empty grid
  struct Case {
    TFormulaKind Kind;
    std::vector<String> Values;
    String Caption;
  } cases[] = {
      {fkAverage, {u"1", u"2", u"6"}, u"3"},
      {fkDistinct, {u"A", u"a", u"B"}, u"2"},
      {fkSum, {u"1.5", u"-0.5", u"2"}, u"3"},
      {fkMaximum, {u"-5", u"-2", u"-9"}, u"-2"},  // starts from the first value
      {fkMinimum, {u"7", u"3", u"5"}, u"3"},
      {fkCount, {u"", u"b", u"c"}, u"3"},         // texts that are no numbers count
      {fkDistinct, {u"", u"x", u"X", u""}, u"2"},
  };
  // The rows are replaced for each case, so no values carry over. Average gives (1 + 2 + 6) / 3 =
  // 3. Distinct ignores case, so "A" and "a" are one value, while an empty text counts as a value
  // of its own: "", "x", "X", "" give 2.
  for (const Case& c : cases) {
    G->ClearRows();
    for (const String& v : c.Values) G->AddCells({v});
    f->SetFormulaKind(c.Kind);
    G->CalculateFooter();
    EXPECT_EQ(f->Caption(), c.Caption) << int(c.Kind);
  }
  // "," locale: the database's "3.5" texts still add up.
  FormatSettings.DecimalSeparator = u',';
  G->ClearRows();
  G->AddCells({u"1.5"});
  G->AddCells({u"2"});
  f->SetFormulaKind(fkSum);
  G->CalculateFooter();
  // The number is compared instead of the caption, so the check does not depend on how the
  // separator is written.
  EXPECT_EQ(f->FormulaValue(), 3.5);
  // OnCalculateRow: every row asked once, rejected rows not counted.
  FormatSettings.DecimalSeparator = u'.';
  G->ClearRows();
  for (auto v : {u"1", u"2", u"3", u"4"}) G->AddCells({v});
  // Hidden rows are not offered to OnCalculateRow, so row 0 is missing from the expected list.
  G->SetRowVisible(0, false);
  std::vector<Integer> asked;
  G->OnCalculateRow = [&](TObject*, Integer r, bool& accept) {
    asked.push_back(r);
    accept = r != 2;
  };
  f->SetFormulaKind(fkAverage);
  G->CalculateFooter(true);
  EXPECT_EQ(asked, (std::vector<Integer>{1, 2, 3}));
  // (2 + 4) over the three visible rows: the rejected row still divides.
  EXPECT_EQ(f->Caption(), u"2");
  // For a custom formula the column's handler supplies 42 first and the footer handler then adds
  // 1. The caption is made from the result of both.
  f->SetFormulaKind(fkCustom);
  G->OnColumnFooterValue = [](TObject*, Integer, double& v) { v = 42; };
  G->OnFooterCalculate = [](TObject*, Integer, double& v) { v += 1; };
  G->CalculateFooter();
  EXPECT_EQ(f->Caption(), u"43");
}

TEST_F(GridTest, FooterOverACellWithoutANumberRaises) {
  // Three summed columns; the middle one gets a cell that is no number. The error names the
  // text, the footer before it takes its new value and the one after it keeps its old one.
  TFormatScope scope;
  Columns(3);
  for (Integer c = 0; c < 3; ++c) G->Columns()->Item(c)->Footer()->SetFormulaKind(fkSum);
  G->AddCells({u"1", u"10", u"100"});
  G->AddCells({u"2", u"20", u"200"});
  // Sets the starting totals of 3, 30 and 300, against which the failed calculations below are
  // compared.
  G->CalculateFooter();
  const struct {
    const char16_t* Bad;
    const char* Message;
  } cases[] = {
      {u"abc", "'abc' is not a valid floating point value"},
      {u"", "'' is not a valid floating point value"},
      {u"n/a", "'n/a' is not a valid floating point value"},
  };
  String old0 = u"3";
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Bad));
    // Appending a digit turns "1" into "11", "111" and "1111", so the first total becomes 13, 113
    // and 1113 and differs from old0 in each round.
    G->SetCells(0, 0, G->Cells(0, 0) + u"1");  // a new value for the first column
    G->SetCells(1, 1, c.Bad);
    // This would raise the third total to 1200. A caption that stays at 300 therefore shows that
    // the calculation stopped before reaching this column.
    G->SetCells(2, 0, u"1000");
    try {
      G->CalculateFooter();
      // ADD_FAILURE records the problem and goes on, so the captions below are still checked.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
    }
    EXPECT_NE(G->Columns()->Item(0)->Footer()->Caption(), old0);
    EXPECT_EQ(G->Columns()->Item(0)->Footer()->FormulaValue(), StrToFloat(G->Cells(0, 0)) + 2);
    EXPECT_EQ(G->Columns()->Item(1)->Footer()->Caption(), u"30");
    EXPECT_EQ(G->Columns()->Item(2)->Footer()->Caption(), u"300");
    old0 = G->Columns()->Item(0)->Footer()->Caption();
  }
  // Every kind that reads numbers raises.
  for (TFormulaKind kind : {fkAverage, fkMaximum, fkMinimum}) {
    G->Columns()->Item(1)->Footer()->SetFormulaKind(kind);
    EXPECT_THROW(G->CalculateFooter(), EConvertError) << int(kind);
  }
  // Rows that OnCalculateRow leaves out are not read.
  G->OnCalculateRow = [](TObject*, Integer r, bool& accept) { accept = r != 1; };
  G->Columns()->Item(1)->Footer()->SetFormulaKind(fkAverage);
  G->CalculateFooter();
  EXPECT_EQ(G->Columns()->Item(1)->Footer()->Caption(), u"5");  // 10 over both rows
  EXPECT_EQ(G->Columns()->Item(2)->Footer()->Caption(), u"1000");
}

TEST_F(GridTest, VerticalBarFollowsAddsDeletesAndHides) {
  Columns(1);
  Integer fit = G->GetBodyRect().Height() / 16;
  Rows(fit);
  // Rows that just fill the body need no scrolling, so Max is 0 and not fit.
  EXPECT_EQ(G->VertScrollBar()->Max(), 0);
  G->AddRow(3);
  EXPECT_EQ(G->VertScrollBar()->Max(), fit + 3);
  G->SetRowVisible(0, false);
  G->SetRowVisible(1, false);
  // Max counts visible rows: fit + 3 less the two hidden ones.
  EXPECT_EQ(G->VertScrollBar()->Max(), fit + 1);
  EXPECT_EQ(G->FirstVisibleRow(), 2);
  // The rows above close the gap, so the same index is valid twice. It leaves fit - 1 visible
  // rows, which fit the body again.
  G->DeleteRow(fit);
  G->DeleteRow(fit);
  EXPECT_EQ(G->VertScrollBar()->Max(), 0);
  EXPECT_EQ(G->LastVisibleRow(), G->RowCount() - 1);
}

// --- the application's grid --------------------------------------------------------------------

TEST_F(GridTest, ResultGridSequence) {
  // What the result grid does on a refill: options from the form, columns, rows inside an
  // update, the hidden id column, footers, widths and the remembered selection.
  // The options the form loader gives a result grid.
  G->SetOptions({goDisableColumnMoving, goGrid, goHeader, goSelectFullRow});
  G->SetAppearanceOptions({aoAlphaBlendedSelection});
  G->SetGridLinesStyle(lsActiveRows);
  G->SetHighlightedTextColor(clWindowText);
  G->SetRowSize(18);
  // This column works out its own text: no cell is written for it, yet row 7 is drawn as "8".
  G->Columns()->Add<TNxIncrementColumn>(u"#");
  G->Columns()->Add<TNxTextColumn>(u"Name");
  G->Columns()->Add<TNxTextColumn>(u"Price")->SetSortType(stNumeric);
  G->Columns()->Add<TNxTextColumn>(u"id")->SetVisible(false);
  G->BeginUpdate();
  for (Integer r = 0; r < 50; ++r) {
    G->AddRow();
    G->SetCells(1, r, u"n" + IntToStr(r));
    G->SetCells(2, r, r % 7 == 0 ? String(u"0") : IntToStr(r) + u".5");
    G->SetCells(3, r, IntToStr(1000 + r));
  }
  G->EndUpdate();
  G->SetRowCount(50);
  G->Columns()->Item(2)->Footer()->SetFormulaKind(fkSum);
  // Adds the footer to the options already set instead of replacing them. It is done before
  // scrolling because the footer makes the body shorter.
  G->SetOptions(G->Options() + TGridOptions{goFooter});
  G->CalculateFooter();
  // Adds up the same values independently, leaving out the rows that hold "0". Halves are exact in
  // a double, so the totals can be compared for equality.
  double expect = 0;
  for (Integer r = 0; r < 50; ++r)
    if (r % 7) expect += r + 0.5;
  EXPECT_EQ(G->Columns()->Item(2)->Footer()->FormulaValue(), expect);
  G->ScrollToRow(40);
  G->SetSelectedRow(40);
  // The row itself is in the body (its bottom grid line may still be below it).
  EXPECT_LE(G->GetRowTop(40) + G->GetRowHeight(40), G->GetBodyRect().Bottom);
  EXPECT_GE(G->GetRowTop(40), G->GetBodyRect().Top);
  // The hidden id column can still be read, which is how a selected row leads back to its id: 1000
  // + 40.
  EXPECT_EQ(G->Cells(3, G->SelectedRow()), u"1040");
  EXPECT_TRUE(G->Selected(40));
  EXPECT_EQ(G->SelectedCount(), 1);
  // Not focused (offscreen) and no aoHideSelection: the inactive selection colour.
  EXPECT_TRUE(G->IsCellHighlighted(1, 40));
  EXPECT_EQ(G->GetActualCellColor(1, 40), G->InactiveSelectionColor());
  EXPECT_EQ(G->GetActualCellColor(1, 39), G->Columns()->Item(1)->Color());
  EXPECT_EQ(G->GetGridSpace(lpRight), 1);
  EXPECT_EQ(G->GetGridSpace(lpBottom), 1);
  EXPECT_EQ(G->GetDrawText(0, 7), u"8");
  EXPECT_EQ(G->GetRowHeight(0), 18);
  Integer gridCol = -1, gridRow = -1;
  G->OnCellDblClick = [&](TObject*, Integer c, Integer r) { gridCol = c, gridRow = r; };
  G->DoCellDblClick(1, 40);
  EXPECT_EQ(gridRow, 40);
  (void)gridCol;
}

TEST_F(GridTest, StreamingRoundTrip) {
  Columns(2);
  G->SetName(u"Grid1");
  G->Columns()->Item(0)->SetName(u"ColA");
  G->Columns()->Item(1)->SetName(u"ColB");
  // Puts the second column first on screen while its index stays 1, so that index and display
  // order differ and both can be checked after loading.
  G->Columns()->Item(1)->SetPosition(0);
  G->Columns()->Item(0)->Header()->SetCaption(u"First");
  G->Columns()->Item(1)->Footer()->SetFormulaKind(fkCount);
  G->SetOptions({goHeader, goGrid, goFooter});
  G->SetRowSize(21);
  TMemoryStream ms;
  {
    // The inner block ends the writer before the stream is read, so output it may still be
    // buffering gets written.
    TWriter w(&ms);
    w.WriteRootComponent(G);
  }
  // Writing leaves the stream at its end; without rewinding, the reader would find nothing.
  ms.SetPosition(0);
  TDataGrid back(nullptr);
  {
    TReader r(&ms);
    r.ReadRootComponent(&back);
  }
  ASSERT_EQ(back.Columns()->Count(), 2);
  EXPECT_EQ(back.Columns()->Item(0)->Name(), u"ColA");
  EXPECT_EQ(back.Columns()->Item(0)->Header()->Caption(), u"First");
  EXPECT_EQ(back.Columns()->Item(1)->Footer()->FormulaKind(), fkCount);
  EXPECT_EQ(back.Columns()->PositionItem(0)->Name(), u"ColB");
  EXPECT_EQ(back.Options(), (TGridOptions{goHeader, goGrid, goFooter}));
  EXPECT_EQ(back.RowSize(), 21);
  // The loaded columns must also be ready to hold cells, not merely carry the right properties.
  back.AddRow(1);
  back.SetCells(1, 0, u"ok");
  EXPECT_EQ(back.Cells(1, 0), u"ok");
}

// --- bad input ---------------------------------------------------------------------------------

TEST_F(GridTest, RandomOperationsKeepTheBookkeepingInRange) {
  // A fixed seed makes the same build repeat the same run, so a failing step can be reached again.
  std::mt19937 rng(20240611);
  // Returns a value from 0 to n - 1, or 0 when n is not positive. That 0 is no valid index into an
  // empty grid, so the cases below check for rows or columns first.
  auto pick = [&](Integer n) { return n <= 0 ? 0 : static_cast<Integer>(rng() % static_cast<unsigned>(n)); };
  Columns(3);
  for (int step = 0; step < 3000; ++step) {
    Integer rows = G->RowCount();
    Integer op = pick(15);
    SCOPED_TRACE(op);
    switch (op) {
      case 0: G->AddRow(1 + pick(5)); break;
      // The upper limit is rows + 1 so that inserting just behind the last row is tried too.
      case 1: G->InsertRow(pick(rows + 1), 1 + pick(3)); break;
      case 2: if (rows) G->DeleteRow(pick(rows)); break;
      case 3: if (rows > 1) G->MoveRow(pick(rows), pick(rows)); break;
      case 4: if (rows > 1) G->SwapRows(pick(rows), pick(rows)); break;
      case 5: if (rows) G->SetRowVisible(pick(rows), pick(3) != 0); break;
      case 6: if (rows) G->AddChildRow(pick(rows), pick(2) ? crFirst : crLast); break;
      case 7: if (rows) G->SetExpanded(pick(rows), pick(2) != 0); break;
      case 8: if (G->Columns()->Count()) { auto* c = G->Columns()->Item(pick(G->Columns()->Count())); c->SetSortKind(pick(2) ? skAscending : skDescending); G->SortColumn(c, true); } break;
      // The second draw makes clearing rare, about once in 300 steps, giving the grid time to
      // grow.
      case 9: if (pick(20) == 0) G->ClearRows(); break;
      // Together with the next case this keeps the column count between 1 and 6.
      case 10: if (G->Columns()->Count() < 6) G->Columns()->Add<TNxTextColumn>(); break;
      case 11: if (G->Columns()->Count() > 1) G->Columns()->Delete(pick(G->Columns()->Count())); break;
      case 12: if (G->Columns()->Count() > 1) G->Columns()->Move(pick(G->Columns()->Count()), pick(G->Columns()->Count())); break;
      case 13: if (rows) G->SetSelectedRow(pick(rows)); break;
      // The position may be past the last row, which checks that the bar limits it.
      case 14: G->VertScrollBar()->SetPosition(pick(rows + 2)); break;
    }
    // rows was read before the operation, which may have emptied the grid. In that case pick gives
    // row 0 and SetCells does nothing, being out of range.
    if (rows && pick(4) == 0) G->SetCells(pick(G->Columns()->Count()), pick(G->RowCount()), IntToStr(pick(100)));
    Integer n = G->RowCount();
    ASSERT_GE(G->SelectedRow(), -1) << step;
    // On an empty grid the limit is 1 instead of 0, so both -1 and 0 are accepted there. Otherwise
    // the selection must be an existing row.
    ASSERT_LT(G->SelectedRow(), std::max(n, 1)) << step;
    ASSERT_GE(G->FirstRow(), 0) << step;
    ASSERT_LE(G->FirstRow(), n) << step;
    if (n > 0) {
      ASSERT_GE(G->FirstVisibleRow(), 0) << step;
      ASSERT_LT(G->LastVisibleRow(), n) << step;
    }
    ASSERT_GE(G->VertScrollBar()->Position(), 0) << step;
    ASSERT_LE(G->VertScrollBar()->Position(), std::max(0, G->VertScrollBar()->Max())) << step;
    ASSERT_EQ(G->VisibleRows() <= n, true);
  }
}

}  // namespace
