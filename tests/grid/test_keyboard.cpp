// The grid's keyboard: the navigation keys through the toolkit's key events on a focused grid,
// Tab through the cells and out of the grid, the input row, typing, the type-ahead search, the
// programmatic searches, child keys of the in-place editor, dialog codes, focus, activation,
// scrolling and size messages, and a random key sequence over awkward grids.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "grid/NxGrid.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "tests/grid/GridUITest.h"

namespace {

// A data grid that records the rectangles it invalidates.
class TRecordingGrid : public TDataGrid {
  FENWIC_CLASS(TRecordingGrid, TDataGrid)
 public:
  explicit TRecordingGrid(TComponent* AOwner) : TDataGrid(AOwner) {}
  // Grows until a test clears it. Tests process pending events and clear it just before the step
  // they watch, so earlier repaints do not count.
  std::vector<TRect> Invalidated;
  // Notes the rectangle and then passes it on, so the grid still repaints as usual.
  void InvalidateArea(const TRect& R) override {
    Invalidated.push_back(R);
    TDataGrid::InvalidateArea(R);
  }
  // Looks for an exact match. A larger rectangle that merely contains R does not count.
  bool Invalidates(const TRect& R) const {
    for (const TRect& r : Invalidated)
      if (r == R) return true;
    return false;
  }
};
FENWIC_IMPLEMENT_CREATABLE(TRecordingGrid, TDataGrid)

struct KeyTest : ::testing::Test {
  TForm* Form = nullptr;
  TRecordingGrid* G = nullptr;
  TEdit* Edit = nullptr;
  std::vector<std::string> Errors;
  std::vector<std::string> Events;

  void SetUp() override {
    // Collects exceptions that reach the application during event processing, so that TearDown can
    // fail the test for them.
    Application->OnException = [this](TObject*, const Exception& E) { Errors.push_back(StringToUtf8(E.Message())); };
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 520, 400);
    G = AddTestGrid<TRecordingGrid>(Form, 0, 0, 3);
    G->SetTabStop(true);
    // The other tab stop on the form. Tabbing out of the grid in either direction ends here, which
    // is how the Tab tests see that the focus has left.
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 320, 100, 22);
    Edit->SetTabStop(true);
    // The form is shown and its events are processed before SetFocus, because a control has to be
    // visible to take the keyboard focus.
    Form->Show();
    ProcessPendingEvents();
    G->SetFocus();
    ProcessPendingEvents();
  }
  void TearDown() override {
    // The form goes first, so an exception while it is destroyed is still recorded. The handler
    // captures this fixture and has to be removed before the fixture is gone.
    delete Form;
    Application->OnException = nullptr;
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }
  // Appends rows whose first cell is "r" and the number, counted from 0 on each call. The search
  // tests build on this: in a cleared grid "r5" is row 5, and "r2" comes first at row 2 before 20
  // to 29.
  void FillRows(Integer N) {
    for (Integer i = 0; i < N; ++i) G->AddCells({u"r" + IntToStr(i), u"x" + IntToStr(i % 7), u"y"});
  }
  void Key(Word K, TShiftState S = {}) { SendKeyTo(G, K, S); }
  void Type(const String& Text) { TypeInto(G, Text); }
  std::vector<Integer> SelectedRows() { return SelectedRowsOf(G); }
  // Rows that fit in the body (every row of the default height).
  Integer Page() { return G->GetVisibleCount(false); }
  bool GridFocused() { return G->Focused(); }
};

// --- the key table -----------------------------------------------------------------------------

TEST_F(KeyTest, NavigationKeysMoveTheSelectionAsTheTableSays) {
  FillRows(100);
  const Integer page = Page();
  // The page cases start at rows 2 and 5, which must lie inside the first page. With a page of 12,
  // Page Down goes from 2 to 11 and then from 11 to 23.
  ASSERT_GT(page, 5);
  struct Case {
    const char* Name;
    Integer StartRow;
    Integer StartColumn;
    Word Key;
    TShiftState Shift;
    Integer Row;  // expected; -2: the last row
    Integer Column;
  } cases[] = {
      {"down", 3, 0, VK_DOWN, {}, 4, 0},
      {"up", 3, 0, VK_UP, {}, 2, 0},
      {"up at the first row stays", 0, 0, VK_UP, {}, 0, 0},
      {"down at the last row stays", 99, 0, VK_DOWN, {}, 99, 0},
      {"page down inside the page goes to the page's last row", 2, 0, VK_NEXT, {}, page - 1, 0},
      {"page down at the page's last row moves a page", page - 1, 0, VK_NEXT, {}, 2 * page - 1, 0},
      {"page up below the first row in view selects it", 5, 0, VK_PRIOR, {}, 0, 0},
      {"page up at the first position selects the first row", 0, 0, VK_PRIOR, {}, 0, 0},
      {"home", 50, 1, VK_HOME, {}, 0, 1},
      {"end", 5, 1, VK_END, {}, -2, 1},
      {"right moves a cell", 4, 0, VK_RIGHT, {}, 4, 1},
      {"left moves a cell", 4, 2, VK_LEFT, {}, 4, 1},
      {"left at the first column stays", 4, 0, VK_LEFT, {}, 4, 0},
      {"right at the last column stays", 4, 2, VK_RIGHT, {}, 4, 2},
      {"a letter without a search column", 4, 0, u'Q', {}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The previous case may have left the grid scrolled. The expected rows for the page keys count
    // from row 0 at the top, so the view is reset before the start row is set.
    G->VertScrollBar()->First();
    G->SetSelectedRow(c.StartRow);
    G->ScrollToRow(c.StartRow);
    G->SetSelectedColumn(c.StartColumn);
    Key(c.Key, c.Shift);
    EXPECT_EQ(G->SelectedRow(), c.Row == -2 ? 99 : c.Row);
    EXPECT_EQ(G->SelectedColumn(), c.Column);
    // The selected row is in view after every key.
    EXPECT_LE(G->FirstRow(), G->SelectedRow());
    // One row beyond a full page is accepted, as Page() counts the rows that fit completely and a
    // partly visible one may follow.
    EXPECT_LT(G->SelectedRow(), G->FirstRow() + Page() + 1);
  }
}

TEST_F(KeyTest, PageKeysWalkTheWholeGridBothWays) {
  FillRows(100);
  G->SetSelectedRow(0);
  Integer previous = 0, presses = 0;
  // The limit of 50 presses ends the loop if the selection gets stuck, so a broken key fails the
  // test instead of hanging it.
  while (G->SelectedRow() < 99 && presses < 50) {
    Key(VK_NEXT);
    ++presses;
    // Each Page Down before the end has to move the selection. Reaching row 99 in the end would
    // not be enough.
    EXPECT_GT(G->SelectedRow(), previous);
    previous = G->SelectedRow();
  }
  EXPECT_EQ(G->SelectedRow(), 99);
  // Page Down at the bar's last position selects the last row (and stays there).
  Key(VK_NEXT);
  EXPECT_EQ(G->SelectedRow(), 99);
  presses = 0;
  while (G->SelectedRow() > 0 && presses < 50) {
    Key(VK_PRIOR);
    ++presses;
  }
  EXPECT_EQ(G->SelectedRow(), 0);
  // The view has to return to the top together with the selection.
  EXPECT_EQ(G->FirstRow(), 0);
}

// With five rows there is nothing to scroll, so Page Down takes the last existing row, 4, and Page
// Up the first.
TEST_F(KeyTest, PageDownWhenEveryRowFitsSelectsTheLastRow) {
  FillRows(5);
  G->SetSelectedRow(1);
  Key(VK_NEXT);
  EXPECT_EQ(G->SelectedRow(), 4);
  Key(VK_PRIOR);
  EXPECT_EQ(G->SelectedRow(), 0);
}

TEST_F(KeyTest, MovesSkipHiddenRowsAndKeepRowsOfTheirOwnHeightInView) {
  FillRows(60);
  // With rows 1 to 3 hidden, Down from row 0 lands on 4 and Up returns to 0.
  for (Integer r : {1, 2, 3, 10, 11}) G->SetRowVisible(r, false);
  // Taller rows make a page hold fewer rows, so the loop below checks against LastRowInView
  // instead of a fixed page length.
  G->SetRowHeight(20, 60);
  G->SetRowHeight(21, 45);
  G->SetSelectedRow(0);
  Key(VK_DOWN);
  EXPECT_EQ(G->SelectedRow(), 4);
  Key(VK_UP);
  EXPECT_EQ(G->SelectedRow(), 0);
  // Eight presses are more than the 60 rows need. The surplus ones also check that the selection
  // stays on the last row.
  for (int k = 0; k < 8; ++k) {
    Key(VK_NEXT);
    Integer s = G->SelectedRow();
    EXPECT_TRUE(G->RowVisible(s)) << s;
    EXPECT_GE(s, G->FirstRow());
    EXPECT_LE(s, G->LastRowInView());
  }
  EXPECT_EQ(G->SelectedRow(), 59);
  for (int k = 0; k < 8; ++k) Key(VK_PRIOR);
  EXPECT_EQ(G->SelectedRow(), 0);
  // Home and End stop at visible rows.
  G->SetRowVisible(59, false);
  Key(VK_END);
  EXPECT_EQ(G->SelectedRow(), 58);
  G->SetRowVisible(0, false);
  Key(VK_HOME);
  // Row 0 has just been hidden and rows 1 to 3 were hidden before, so Home stops at 4.
  EXPECT_EQ(G->SelectedRow(), 4);
}

TEST_F(KeyTest, LeftAndRightScrollSidewaysInFullRowMode) {
  FillRows(10);
  // Three columns of 400 pixels are wider than the 520-pixel form, so there is something to scroll
  // sideways.
  for (Integer i = 0; i < G->Columns()->Count(); ++i) G->Columns()->Item(i)->SetWidth(400);
  G->SetOptions({goHeader, goGrid, goSelectFullRow});
  G->SetSelectedRow(2);
  // Kept for comparison: in full row mode the arrow moves the scroll bar and the selected column
  // stays the same.
  Integer column = G->SelectedColumn();
  Key(VK_RIGHT);
  EXPECT_GT(G->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(G->SelectedColumn(), column);
  Key(VK_LEFT);
  EXPECT_EQ(G->HorzScrollBar()->Position(), 0);
  // With the selected cell shown, the arrows move the cell and bring its column into view.
  G->SetAppearanceOptions(G->AppearanceOptions() + TAppearanceOptions{aoIndicateSelectedCell});
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  // Two presses move from column 0 to column 2, where the earlier presses had only scrolled.
  EXPECT_EQ(G->SelectedColumn(), 2);
  EXPECT_GT(G->HorzScrollBar()->Position(), 0);
}

TEST_F(KeyTest, HomeAndEndFollowHomeEndBehaviour) {
  FillRows(30);
  G->SetSelectedRow(10);
  G->SetSelectedColumn(1);
  // In this mode Home and End move within the row, so the selected row has to be 10 throughout.
  G->SetHomeEndBehaviour(hebLeftRight);
  Key(VK_END);
  EXPECT_EQ(G->SelectedColumn(), 2);
  Key(VK_HOME);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_EQ(G->SelectedRow(), 10);
  // Home selects the first enabled column, End the last visible one.
  G->Columns()->Item(0)->SetEnabled(false);
  Key(VK_HOME);
  // Column 0 is disabled, so the first column Home may select is 1.
  EXPECT_EQ(G->SelectedColumn(), 1);
}

TEST_F(KeyTest, HomeAndEndWithMultiSelection) {
  FillRows(40);
  // Ranges need both options: rows carry selection flags with full row selection, and
  // goMultiSelect lets more than one be set.
  G->SetOptions({goHeader, goGrid, goSelectFullRow, goMultiSelect});
  G->SetSelectedRow(10);
  // Shift+End: the range from the anchor to the last row.
  Key(VK_END, {ssShift});
  EXPECT_EQ(G->SelectedRow(), 39);
  // Both ends belong to the range: rows 10 to 39, 30 in all.
  std::vector<Integer> expected;
  for (Integer r = 10; r < 40; ++r) expected.push_back(r);
  EXPECT_EQ(SelectedRows(), expected);
  EXPECT_TRUE(G->GridState().Contains(gtMultiSelect));
  // A plain End ends the multi-selection at the last row.
  G->SetSelectedRow(5);
  Key(VK_END);
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{39});
  // Shift+Home from row 20 selects 0..20 with the anchor at 20.
  G->SetSelectedRow(20);
  Key(VK_HOME, {ssShift});
  EXPECT_EQ(G->SelectedRow(), 0);
  // Rows 0 to 20 make 21, the anchor row included.
  EXPECT_EQ(SelectedRows().size(), 21u);
  EXPECT_EQ(SelectedRows().back(), 20);
}

TEST_F(KeyTest, CtrlASelectsEveryRowOnlyInMultiSelection) {
  FillRows(12);
  G->SetSelectedRow(3);
  Key(u'A', {ssCtrl});
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{});  // cell selection keeps no row flags
  G->SetOptions({goHeader, goGrid, goSelectFullRow, goMultiSelect});
  G->SetSelectedRow(3);
  Key(u'A', {ssCtrl});
  EXPECT_EQ(SelectedRows().size(), 12u);
  EXPECT_TRUE(G->GridState().Contains(gtMultiSelect));
  // A plain arrow key clears it again.
  Key(VK_DOWN);
  // The focused row stays 3 while Ctrl+A selects everything, so Down moves to 4 and leaves that
  // row alone selected.
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{4});
}

TEST_F(KeyTest, DisableKeysIgnoresNavigationAndTyping) {
  FillRows(30);
  // The search column is set so that typed letters would normally start a search. Without it an
  // empty buffer would prove nothing about goDisableKeys.
  G->Columns()->Item(0)->SetOptions(G->Columns()->Item(0)->Options() + TColumnOptions{coSearchColumn});
  G->SetOptions(G->Options() + TGridOptions{goDisableKeys});
  G->SetSelectedRow(5);
  for (Word k : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_RIGHT, VK_TAB}) Key(k);
  Type(u"r2");
  EXPECT_EQ(G->SelectedRow(), 5);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_TRUE(G->SearchBuffer().empty());
}

TEST_F(KeyTest, OnSelectionMoveRedirectsColumnMoves) {
  FillRows(5);
  G->SetSelectedRow(1);
  std::vector<std::string> seen;
  // The column arrives by reference and the grid goes to whatever the handler leaves in it. The
  // event is noted before the change, so the log has column 1 although the selection ends in 2.
  G->OnSelectionMove = [&](TObject*, Integer& ACol, Integer ARow, TMoveSelectionKey K) {
    seen.push_back(std::to_string(ACol) + "@" + std::to_string(ARow) + (K == mkArrows ? " arrows" : K == mkTab ? " tab" : " other"));
    if (ACol == 1) ACol = 2;
  };
  Key(VK_RIGHT);
  EXPECT_EQ(G->SelectedColumn(), 2);
  // A handler answering a column that does not exist moves nothing.
  G->OnSelectionMove = [&](TObject*, Integer& ACol, Integer, TMoveSelectionKey) { ACol = 77; };
  Key(VK_LEFT);
  EXPECT_EQ(G->SelectedColumn(), 2);
  // The second handler writes nothing to the log, so one entry is expected for the two keys.
  EXPECT_EQ(seen, std::vector<std::string>{"1@1 arrows"});
}

// --- Tab and the input row ------------------------------------------------------------------

TEST_F(KeyTest, TabWalksTheCellsRowsAndLeavesTheGrid) {
  FillRows(3);
  G->SetWantTabs(true);
  G->SetSelectedRow(0);
  std::vector<std::pair<Integer, Integer>> cells;
  // From cell (0, 0) of a 3x3 grid, eight Tabs visit the eight remaining cells. The pairs hold the
  // column first and the row second.
  for (int k = 0; k < 8; ++k) {
    Key(VK_TAB);
    cells.emplace_back(G->SelectedColumn(), G->SelectedRow());
  }
  // Across the row, to the next row's first column; at the last row's last cell the first
  // row is selected and the focus moves on to the next control of the form.
  std::vector<std::pair<Integer, Integer>> expected = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  EXPECT_EQ(cells, expected);
  EXPECT_TRUE(GridFocused());
  // The ninth Tab has no cell left to go to and takes the focus out of the grid.
  Key(VK_TAB);
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(KeyTest, TabWrapsInsideTheGridWithoutTabLeaveControl) {
  FillRows(2);
  G->SetWantTabs(true);
  G->SetTabLeaveControl(false);
  G->SetSelectedRow(1);
  // Starts in the last cell, where Tab would leave the grid if TabLeaveControl were still set.
  G->SetSelectedColumn(2);
  Key(VK_TAB);
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_TRUE(GridFocused());
}

TEST_F(KeyTest, ShiftTabWalksBackAndLeavesAtTheFirstCell) {
  FillRows(3);
  G->SetWantTabs(true);
  // With column 2 disabled, stepping back to the row above must end in column 1. The path of
  // (column, row) is (1, 1), (0, 1), (1, 0), (0, 0) and then out.
  G->Columns()->Item(2)->SetEnabled(false);
  G->SetSelectedRow(1);
  G->SetSelectedColumn(1);
  Key(VK_TAB, {ssShift});
  EXPECT_EQ(G->SelectedColumn(), 0);
  // At the first column: the row above, at its last enabled column.
  Key(VK_TAB, {ssShift});
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_EQ(G->SelectedColumn(), 1);
  Key(VK_TAB, {ssShift});
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_TRUE(GridFocused());
  // At the first cell of the first row the focus goes to the previous control (the edit,
  // as the order wraps).
  Key(VK_TAB, {ssShift});
  EXPECT_TRUE(Edit->Focused());
}

// Without WantTabs the grid does not use Tab for its cells: the column stays and the form moves
// the focus.
TEST_F(KeyTest, TabWithoutWantTabsLeavesTheGridAtOnce) {
  FillRows(3);
  G->SetSelectedRow(0);
  Key(VK_TAB);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(KeyTest, UpFromTheFirstRowSelectsTheInputRowAndDownLeavesIt) {
  FillRows(10);
  // Full row selection is on because the test reads the flag of row 0, which has to go while the
  // input row is selected and come back afterwards.
  G->SetOptions({goHeader, goGrid, goInput, goSelectFullRow});
  G->SetSelectedRow(1);
  Key(VK_UP);
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_FALSE(G->InputSelected());
  Key(VK_UP);
  EXPECT_TRUE(G->InputSelected());
  EXPECT_FALSE(G->Selected(0));  // the row's flag goes while the input row is selected
  // The input row is the topmost stop, so another Up changes nothing.
  Key(VK_UP);
  EXPECT_TRUE(G->InputSelected());
  Key(VK_DOWN);
  EXPECT_FALSE(G->InputSelected());
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_TRUE(G->Selected(0));
  // In the slides view there is no input row to go to.
  G->SetGridStyle(gsSlides);
  Key(VK_UP);
  EXPECT_FALSE(G->InputSelected());
}

TEST_F(KeyTest, TabAtTheInputRowsLastColumnLeavesTheGrid) {
  FillRows(2);
  G->SetOptions({goHeader, goGrid, goInput});
  G->SetWantTabs(true);
  G->SetSelectedRow(0);
  Key(VK_UP);
  ASSERT_TRUE(G->InputSelected());
  // Up kept column 0, so two Tabs reach column 2. The input row has no next row to continue in,
  // and the third Tab leaves the grid.
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(G->SelectedColumn(), 2);
  EXPECT_TRUE(G->InputSelected());
  Key(VK_TAB);
  EXPECT_TRUE(Edit->Focused());
}

// --- key press ---------------------------------------------------------------------------------

TEST_F(KeyTest, EnterMovesBySelectionMoveDirectionWithWantReturns) {
  FillRows(10);
  G->SetSelectedRow(4);
  G->SetSelectedColumn(1);
  Key(VK_RETURN);
  EXPECT_EQ(G->SelectedRow(), 4);  // without WantReturns Enter moves nothing
  G->SetWantReturns(true);
  // Each case starts where the one before it ended, so their order matters: (4, 1) goes down to
  // (5, 1), up to (4, 1), right to (4, 2), left to (4, 1), and mdNone stays there.
  struct {
    TSelectionMoveDirection Direction;
    Integer Row, Column;
  } cases[] = {{mdDown, 5, 1}, {mdUp, 4, 1}, {mdRight, 4, 2}, {mdLeft, 4, 1}, {mdNone, 4, 1}};
  for (const auto& c : cases) {
    G->SetSelectionMoveDirection(c.Direction);
    Key(VK_RETURN);
    EXPECT_EQ(G->SelectedRow(), c.Row) << int(c.Direction);
    EXPECT_EQ(G->SelectedColumn(), c.Column) << int(c.Direction);
  }
}

TEST_F(KeyTest, EnterOnTheSelectedInputRowAddsARowWithImAllways) {
  FillRows(2);
  G->SetOptions({goHeader, goGrid, goInput});
  G->SetWantReturns(true);
  // The three columns cover the three sources of a new cell: column 0 has an input value, column 2
  // a default value, and column 1 neither, so it becomes empty.
  G->Columns()->Item(0)->SetInputValue(u"new");
  G->Columns()->Item(2)->SetDefaultValue(u"def");
  G->SetInputSelected(true);
  Key(VK_RETURN);  // imEditing: Enter adds nothing
  EXPECT_EQ(G->RowCount(), 2);
  G->SetInputEnterMode(imAllways);
  Key(VK_RETURN);
  ASSERT_EQ(G->RowCount(), 3);
  EXPECT_EQ(G->Cells(0, 2), u"new");
  EXPECT_EQ(G->Cells(1, 2), u"");
  EXPECT_EQ(G->Cells(2, 2), u"def");
  // Adding the row uses up the typed value and keeps the input row selected, ready for the next
  // entry.
  EXPECT_TRUE(G->Columns()->Item(0)->InputValue().empty());
  EXPECT_TRUE(G->InputSelected());
}

TEST_F(KeyTest, EnterAndCtrlFReachTheGridsKeyEvents) {
  FillRows(3);
  G->SetSelectedRow(0);
  std::vector<std::string> seen;
  // Takes the key by reference, so a handler can change it or set it to 0. This one just records
  // it.
  G->OnKeyDown = [&](TObject*, Word& K, TShiftState S) {
    seen.push_back("down " + std::to_string(K) + (S.Contains(ssCtrl) ? " ctrl" : ""));
  };
  G->OnKeyPress = [&](TObject*, Char& K) { seen.push_back("press " + std::to_string(int(K))); };
  Key(VK_RETURN);
  Key(u'F', {ssCtrl});
  Key(VK_HOME);
  Key(VK_END);
  // Ctrl+F arrives as control character 6, F being the sixth letter. Home and End have no
  // character and raise a key down without a key press.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 13", "press 13", "down 70 ctrl", "press 6", "down 36", "down 35"}));
  // A handler that takes the key keeps it from the grid.
  G->OnKeyDown = [&](TObject*, Word& K, TShiftState) { K = 0; };
  Key(VK_HOME);
  // End moved the selection to row 2 before. Home would go to row 0, but the handler set the key
  // to 0.
  EXPECT_EQ(G->SelectedRow(), 2);
}

TEST_F(KeyTest, TypedKeysStartEditingOrTheInputRowWithTheCharacter) {
  FillRows(3);
  auto* editor = new TEdit(Form);
  // The editor starts hidden and without a parent. The grid has to take it over when editing
  // begins.
  editor->SetVisible(false);
  TNxCustomColumn* c1 = G->Columns()->Item(1);
  // coEditing lets a typed key open the editor in a body cell, and coCanInput is for typing in the
  // input row.
  c1->SetOptions(c1->Options() + TColumnOptions{coEditing, coCanInput});
  c1->SetInplaceEdit(editor);
  G->SetSelectedRow(2);
  G->SetSelectedColumn(1);
  std::vector<std::string> seen;
  G->OnEditEnter = [&](TObject*) { seen.push_back("enter"); };
  Type(u"k");
  EXPECT_TRUE(G->Editing());
  // The column is X and the row is Y, so {1, 2} is column 1 in row 2.
  EXPECT_EQ(G->EditingCell(), (TPoint{1, 2}));
  EXPECT_EQ(G->InplaceEdit(), editor);
  // The key that opened the editor becomes its text and is not lost.
  EXPECT_EQ(editor->GetText(), u"k");
  EXPECT_EQ(seen, std::vector<std::string>{"enter"});
  // While editing, the grid's key press does nothing.
  Type(u"z");
  EXPECT_EQ(editor->GetText(), u"k");
  G->EndEditing();
  // A key the column refuses starts nothing.
  Type(u" ");
  EXPECT_FALSE(G->Editing());
  // In the input row the key starts typing there.
  G->SetOptions(G->Options() + TGridOptions{goInput});
  G->SetInputSelected(true);
  Type(u"q");
  EXPECT_TRUE(G->GridState().Contains(gtInput));
  EXPECT_EQ(G->InputingColumn(), 1);
  EXPECT_EQ(editor->GetText(), u"q");
  // Typing in the input row is no cell editing: EditingCell is {-1, -1} and InputingColumn names
  // the column instead.
  EXPECT_EQ(G->EditingCell(), (TPoint{-1, -1}));
  // A read-only grid starts nothing.
  G->EndEditing();
  G->SetInputSelected(false);
  G->SetReadOnly(true);
  Type(u"w");
  EXPECT_FALSE(G->Editing());
}

TEST_F(KeyTest, ChildArrowKeysEndEditingWithArrowKeyExitEditing) {
  FillRows(5);
  auto* editor = new TEdit(Form);
  // The editor is a child of the grid, since CMChildKey deals with keys that come from a child
  // control.
  editor->SetParent(G);
  TNxCustomColumn* c0 = G->Columns()->Item(0);
  c0->SetOptions(c0->Options() + TColumnOptions{coEditing});
  c0->SetInplaceEdit(editor);
  G->SetSelectedRow(1);
  Type(u"a");
  ASSERT_TRUE(G->Editing());
  // Without the option the editor keeps its arrows.
  Word k = VK_DOWN;
  EXPECT_FALSE(G->CMChildKey(k, {ssShift}, editor));
  EXPECT_TRUE(G->Editing());
  G->SetOptions(G->Options() + TGridOptions{goArrowKeyExitEditing});
  // The re-sent key has an empty shift state: a plain move, no range.
  G->SetOptions(G->Options() + TGridOptions{goSelectFullRow, goMultiSelect});
  EXPECT_TRUE(G->CMChildKey(k, {ssShift}, editor));
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->SelectedRow(), 2);
  // Had Shift been passed on, the move from row 1 to row 2 would have extended a range and both
  // rows would be selected.
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{2});
  // Tab is answered as handled; keys of a child while no editor is attached too; the grid's
  // own keys are no child keys.
  Word tab = VK_TAB;
  EXPECT_TRUE(G->CMChildKey(tab, {}, editor));
  Word a = u'A';
  EXPECT_TRUE(G->CMChildKey(a, {}, editor));
  EXPECT_FALSE(G->CMChildKey(a, {}, G));
}

// --- dialog codes ------------------------------------------------------------------------------

TEST_F(KeyTest, DialogCodesAskForTabOnlyWhenThereIsSomethingToTabTo) {
  struct {
    const char* Name;
    bool WantTabs;
    Integer Rows;
    bool InputSelected;
    bool HideColumns;
    bool Tab;
  } cases[] = {
      {"no WantTabs", false, 3, false, false, false},
      {"WantTabs with rows", true, 3, false, false, true},
      {"WantTabs without rows", true, 0, false, false, false},
      {"WantTabs, input row selected", true, 0, true, false, true},
      {"WantTabs, no visible column", true, 3, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one grid, so rows, input selection and column visibility are set anew each
    // time.
    G->ClearRows();
    G->SetInputSelected(false);
    for (Integer i = 0; i < 3; ++i) G->Columns()->Item(i)->SetVisible(!c.HideColumns);
    FillRows(c.Rows);
    G->SetWantTabs(c.WantTabs);
    if (c.InputSelected) G->SetInputSelected(true);
    // Called directly, so the answer is tested without a Tab key and without a focus change.
    Integer code = G->WMGetDlgCode();
    EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.Tab);
    EXPECT_EQ(code & (DLGC_WANTARROWS | DLGC_WANTCHARS), DLGC_WANTARROWS | DLGC_WANTCHARS);
  }
}

// --- type-ahead -------------------------------------------------------------------------------

TEST_F(KeyTest, TypeAheadSearchesThePrefixIgnoringCaseUntilTheTick) {
  for (const char16_t* s : {u"alpha", u"Beta", u"bravo", u"BRown", u"charlie", u"Борис", u"бык"})
    G->AddCells({u"x", s, u"z"});
  // Column 1 is searched while column 0 stays selected. Its rows are alpha 0, Beta 1, bravo 2,
  // BRown 3, charlie 4, and the two Cyrillic words 5 and 6.
  G->Columns()->Item(1)->SetOptions(G->Columns()->Item(1)->Options() + TColumnOptions{coSearchColumn});
  G->SetSelectedRow(0);
  // The search stays on a row as long as it still fits the longer text: "b" finds Beta, "bR" moves
  // on to bravo, and "bRo" to BRown.
  Type(u"b");
  EXPECT_EQ(G->SelectedRow(), 1);
  EXPECT_TRUE(G->SearchTimer()->Enabled());
  Type(u"R");
  EXPECT_EQ(G->SearchBuffer(), u"bR");
  EXPECT_EQ(G->SelectedRow(), 2);
  Type(u"o");
  EXPECT_EQ(G->SelectedRow(), 3);
  // The tick empties the buffer and stops the timer: the next key starts a new search.
  G->SearchTimer()->Timer();
  EXPECT_TRUE(G->SearchBuffer().empty());
  EXPECT_FALSE(G->SearchTimer()->Enabled());
  Type(u"c");
  EXPECT_EQ(G->SelectedRow(), 4);
  G->SearchTimer()->Timer();
  // Cyrillic letters are matched ignoring case too.
  Type(u"бо");
  // Both Cyrillic rows start with the same letter, and the second letter decides for row 5.
  EXPECT_EQ(G->SelectedRow(), 5);
  G->SearchTimer()->Timer();
  // No hit leaves the selection; the search wraps from the top.
  Type(u"q");
  EXPECT_EQ(G->SelectedRow(), 5);
  G->SearchTimer()->Timer();
  Type(u"a");
  // The selection was on row 5 and nothing below it starts with "a", so the hit at row 0 needs the
  // wrap.
  EXPECT_EQ(G->SelectedRow(), 0);
  EXPECT_EQ(G->LastFoundRow(), -1);  // the type-ahead leaves LastFoundRow alone
}

TEST_F(KeyTest, TypeAheadBufferEmptiesSevenHundredMillisecondsAfterTheLastKey) {
  FillRows(30);
  G->Columns()->Item(0)->SetOptions(G->Columns()->Item(0)->Options() + TColumnOptions{coSearchColumn});
  G->SetSelectedRow(0);
  // Taken before the keys are typed, so the measured time includes the whole run of the timer and
  // cannot come out shorter than it.
  const auto typed = std::chrono::steady_clock::now();
  Type(u"r2");
  EXPECT_EQ(G->SelectedRow(), 2);
  EXPECT_EQ(G->SearchTimer()->Interval(), 700);
  EXPECT_TRUE(G->SearchTimer()->Enabled());
  // The buffer is emptied by the timer's tick: not much before the interval (the toolkit may
  // fire a timer up to 5 % early), and at some time after it, which a busy machine may delay.
  const auto until = typed + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && !G->SearchBuffer().empty()) ProcessPendingEvents();
  EXPECT_TRUE(G->SearchBuffer().empty());
  // Five per cent off 700 leaves 665 milliseconds, so the limit of 600 accepts an early tick but
  // not a buffer emptied at once.
  EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(600));
  Type(u"r");
  EXPECT_EQ(G->SearchBuffer(), u"r");
  // The new search starts below row 2 and finds "r3". With the old text still in the buffer it
  // would have looked for "r2r" and found nothing.
  EXPECT_EQ(G->SelectedRow(), 3);
}

TEST_F(KeyTest, TypeAheadRunsOnlyOnAPlainBodySelection) {
  FillRows(10);
  // The search column is 0. The conditions tested below concern the selected column, which is 1.
  TNxCustomColumn* c0 = G->Columns()->Item(0);
  c0->SetOptions(c0->Options() + TColumnOptions{coSearchColumn});
  G->SetSelectedRow(0);
  G->SetSelectedColumn(1);  // the selected column need not be the search column
  Type(u"r5");
  EXPECT_EQ(G->SelectedRow(), 5);
  G->SearchTimer()->Timer();
  // Not with the editing option on the selected column, not in the input row, not for
  // control characters.
  G->Columns()->Item(1)->SetOptions(G->Columns()->Item(1)->Options() + TColumnOptions{coEditing});
  Type(u"r7");
  EXPECT_EQ(G->SelectedRow(), 5);
  G->Columns()->Item(1)->SetOptions(G->Columns()->Item(1)->Options() - TColumnOptions{coEditing});
  // Character 8 is Backspace. It must not get into the buffer as a character to search for.
  Type(String(1, Char(8)));
  EXPECT_TRUE(G->SearchBuffer().empty());
  G->SetOptions(G->Options() + TGridOptions{goInput});
  G->SetInputSelected(true);
  Type(u"r7");
  EXPECT_TRUE(G->SearchBuffer().empty());
}

// --- programmatic searches ------------------------------------------------------------------------

struct SearchTest : KeyTest {
  // The base SetUp creates the grid and has to run first. The words go to rows 0 to 6 of column 0,
  // and the other two columns hold text that the searches do not match.
  void SetUp() override {
    KeyTest::SetUp();
    for (const char16_t* s : {u"Apple pie", u"banana", u"apple", u"Cherry", u"APPLE", u"Дыня", u"grape"})
      G->AddCells({s, u"-", u"z"});
  }
};

// Without soFromSelected the search starts at the top whatever is selected, so empty text from row
// 3 is found in row 0. With it the search starts below the selected row: from row 2, "apple" is
// found in row 4 and not in row 2 again.
TEST_F(SearchTest, FindTextOptions) {
  struct {
    const char* Name;
    Integer Start;
    const char16_t* Text;
    TSearchOptions Options;
    bool Found;
    Integer Row;
  } cases[] = {
      {"contains, exact case", -1, u"apple", {}, true, 2},
      {"contains, ignoring case", -1, u"apple", {soCaseInsensitive}, true, 0},
      {"exact match", -1, u"APPLE", {soExactMatch}, true, 4},
      {"exact match ignoring case", -1, u"apple", {soExactMatch, soCaseInsensitive}, true, 2},
      {"from the selected row", 2, u"apple", {soCaseInsensitive, soFromSelected}, true, 4},
      {"from the selected row, none below", 4, u"apple", {soCaseInsensitive, soFromSelected}, false, 4},
      {"continue from the top", 4, u"apple", {soCaseInsensitive, soFromSelected, soContinueFromTop}, true, 0},
      {"Cyrillic ignoring case", -1, u"ДЫН", {soCaseInsensitive}, true, 5},
      {"not found", -1, u"kiwi", {soCaseInsensitive}, false, -1},
      {"empty text is found everywhere", 3, u"", {}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    G->SetSelectedRow(c.Start);
    EXPECT_EQ(G->FindText(0, c.Text, c.Options), c.Found);
    // A search without a hit must leave the selection where it was.
    EXPECT_EQ(G->SelectedRow(), c.Found ? c.Row : c.Start);
    if (c.Found) EXPECT_EQ(G->LastFoundRow(), c.Row);
  }
}

TEST_F(SearchTest, HiddenRowsAreSkippedUnlessAsked) {
  // Row 0 holds "Apple pie", the first match when case is ignored. With it hidden, the next one is
  // row 2.
  G->SetRowVisible(0, false);
  EXPECT_TRUE(G->FindText(0, u"apple", {soCaseInsensitive}));
  EXPECT_EQ(G->SelectedRow(), 2);
  EXPECT_TRUE(G->FindText(0, u"apple", {soCaseInsensitive, soSearchInvisible}));
  EXPECT_EQ(G->SelectedRow(), 0);
}

TEST_F(SearchTest, BadColumnsAndLongTextsAnswerFalse) {
  G->SetSelectedRow(1);
  EXPECT_FALSE(G->FindText(-1, u"apple", {}));
  // The columns are 0 to 2, so 3 is the first index past the end.
  EXPECT_FALSE(G->FindText(3, u"apple", {}));
  EXPECT_FALSE(G->SearchNext(9, u"a", false));
  EXPECT_FALSE(G->FindText(0, String(10000, u'a'), {soCaseInsensitive}));
  EXPECT_FALSE(G->SearchNext(0, String(10000, u'a'), true));
  EXPECT_EQ(G->SelectedRow(), 1);
  G->ClearRows();
  // Empty text matches any cell, but without rows there is no cell to match.
  EXPECT_FALSE(G->FindText(0, u"", {}));
  EXPECT_FALSE(G->SearchRow(u""));
}

TEST_F(SearchTest, FindTextByRowTriesTheListedColumnsUntilAnEndMark) {
  // The column comes first and the row second: this puts the text in column 2 of row 1.
  G->SetCells(2, 1, u"apple in column 2");
  // Column 2 is listed after the end mark: only column 1 is searched, where nothing matches.
  EXPECT_FALSE(G->FindTextByRow({1, -1, 2}, u"apple", {}));
  EXPECT_FALSE(G->FindTextByRow({1, 3, 2}, u"apple", {}));
  // Column 1 has no match, and column 2 hits row 1. Column 0 is listed last, so its own match in
  // row 2 does not count.
  EXPECT_TRUE(G->FindTextByRow({1, 2, 0}, u"apple", {}));
  EXPECT_EQ(G->SelectedRow(), 1);
  EXPECT_EQ(G->LastFoundRow(), 1);
  // An empty list names no column, so nothing is found.
  EXPECT_FALSE(G->FindTextByRow({}, u"apple", {}));
}

TEST_F(SearchTest, SearchNextWrapsAndSearchRowStopsAtTheFirstColumnThatFinds) {
  G->SetSelectedRow(3);
  // The search starts below the selected row 3 and ignores case, so it reaches "APPLE" in row 4.
  EXPECT_TRUE(G->SearchNext(0, u"APP", false));
  EXPECT_EQ(G->SelectedRow(), 4);
  EXPECT_TRUE(G->SearchNext(0, u"app", false));  // wraps to the top
  EXPECT_EQ(G->SelectedRow(), 0);
  // With true the search begins at the top and includes row 0. Continuing below the selection
  // would have given row 2.
  EXPECT_TRUE(G->SearchNext(0, u"app", true));
  EXPECT_EQ(G->SelectedRow(), 0);
  // The match is a prefix: "pie" starts no cell.
  EXPECT_FALSE(G->SearchNext(0, u"pie", true));
  // Column 2 also holds a match further down: the earlier column's hit stands.
  G->SetCells(2, 6, u"banana split");
  // Column 0 has "banana" in row 1, and column 2 now has a match in row 6. Row 1 shows that the
  // search ended with column 0.
  G->SetSelectedRow(0);
  EXPECT_TRUE(G->SearchRow(u"ban"));
  EXPECT_EQ(G->SelectedRow(), 1);
  EXPECT_FALSE(G->SearchRow(u"nothing"));
  EXPECT_EQ(G->SelectedRow(), 1);
}

TEST_F(SearchTest, AHitScrollsIntoViewOutsideUpdates) {
  for (Integer i = 0; i < 200; ++i) G->AddCells({u"filler", u"-", u"-"});
  G->AddCells({u"needle", u"-", u"-"});
  // Inside an update the hit is selected but the view stays at the top. The same search after
  // EndUpdate has to scroll.
  G->BeginUpdate();
  EXPECT_TRUE(G->FindText(0, u"needle", {}));
  EXPECT_EQ(G->FirstRow(), 0);
  G->EndUpdate();
  G->SetSelectedRow(0);
  EXPECT_TRUE(G->FindText(0, u"needle", {}));
  // Seven words from SetUp and 200 filler rows come first, so the needle is row 207.
  EXPECT_EQ(G->SelectedRow(), 207);
  EXPECT_GT(G->FirstRow(), 150);
  EXPECT_LE(G->SelectedRow(), G->LastRowInView());
}

// --- focus, activation, scrolling and size ----------------------------------------------------

TEST_F(KeyTest, FocusLossResetsInteractionStatesAndGainSelectsTheEmptyInputRow) {
  G->SetOptions({goHeader, goGrid, goInput});
  Edit->SetFocus();
  ProcessPendingEvents();
  EXPECT_FALSE(G->InputSelected());
  G->SetFocus();
  ProcessPendingEvents();
  EXPECT_TRUE(G->InputSelected());  // no rows: the input row takes the selection
  // A header press broken off by the focus change.
  SimulateMouseDown(G, mbLeft, {}, 50, 5);
  ASSERT_TRUE(G->GridState().Contains(gtColumnHeaderDown));
  ASSERT_NE(G->MouseDownColumn(), nullptr);
  Edit->SetFocus();
  ProcessPendingEvents();
  EXPECT_FALSE(G->GridState().Contains(gtColumnHeaderDown));
  EXPECT_EQ(G->MouseDownColumn(), nullptr);
  EXPECT_EQ(G->FocusedColumn(), nullptr);
  EXPECT_EQ(G->HoverColumn(), nullptr);
  // Releases the simulated button again, so the press does not outlast the test.
  SimulateMouseUp(G, mbLeft, {}, 50, 5);
}

TEST_F(KeyTest, FocusChangesRepaintTheSelection) {
  FillRows(10);
  G->SetOptions({goHeader, goGrid, goSelectFullRow, goIndicator});
  G->SetSelectedRow(3);
  ProcessPendingEvents();
  // Cleared after pending events are processed, so the rectangles seen below come from the focus
  // change and not from the selection set before it.
  G->Invalidated.clear();
  Edit->SetFocus();
  ProcessPendingEvents();
  EXPECT_TRUE(G->Invalidates(G->GetRowRect(3))) << "focus lost";
  G->Invalidated.clear();
  G->SetFocus();
  ProcessPendingEvents();
  EXPECT_TRUE(G->Invalidates(G->GetRowRect(3))) << "focus gained";
  G->Invalidated.clear();
  // Called directly, as a test cannot reliably make the application lose activation. The pending
  // mouse position has to be dropped as well.
  G->WMActivateApp(false);
  EXPECT_TRUE(G->Invalidates(G->GetRowRect(3))) << "deactivated";
  EXPECT_EQ(G->MouseDownPoint(), (TPoint{-1, -1}));
}

TEST_F(KeyTest, HorizontalScrollRepaintsTheFocusFrameAtBothPlaces) {
  FillRows(10);
  for (Integer i = 0; i < 3; ++i) G->Columns()->Item(i)->SetWidth(400);
  G->SetOptions({goHeader, goGrid, goSelectFullRow});
  G->SetAppearanceOptions({});
  G->SetSelectedRow(2);
  ProcessPendingEvents();
  G->Invalidated.clear();
  G->HorzScrollBar()->Next();
  // The focus frame spans the client width whatever the scroll position, so the row rectangle is
  // widened to match it.
  TRect row = G->GetRowRect(2);
  row.Left = 0;
  row.Right = G->ClientWidth();
  // The old and the new place of the frame give the same rectangle, so it has to be recorded
  // twice, once for each.
  Integer frames = 0;
  for (const TRect& r : G->Invalidated) frames += r == row;
  EXPECT_EQ(frames, 2);
}

TEST_F(KeyTest, SizeBandsAreInvalidatedAndRowsComeBackOnGrowth) {
  FillRows(40);
  G->SetOptions({goHeader, goGrid, goFooter, goIndicator});
  // The last row is selected and scrolled to, so there are rows above the view that can come back
  // when the grid grows.
  G->SetSelectedRow(39);
  G->ScrollToRow(39);
  ProcessPendingEvents();
  Integer firstBefore = G->FirstRow();
  ASSERT_GT(firstBefore, 10);
  Integer oldClient = G->ClientHeight();
  G->Invalidated.clear();
  G->SetBounds(0, 0, 500, 400);
  ProcessPendingEvents();
  Integer grown = G->ClientHeight() - oldClient;
  ASSERT_GT(grown, 0);
  // The footer, the indicator strip beside it, and the band above the footer.
  TRect footer = G->GetFooterRect();
  EXPECT_TRUE(G->Invalidates(footer));
  // The indicator strip is 12 pixels wide and runs from the top of the footer to the bottom of the
  // client area.
  EXPECT_TRUE(G->Invalidates(TRect{0, footer.Top, 12, G->ClientHeight()}));
  // The band reaches up from the footer by the new height minus the old client height. With 400
  // and an old client height of 300 it starts 100 pixels above the footer.
  EXPECT_TRUE(G->Invalidates(TRect{0, footer.Top + oldClient - G->Height(), G->ClientWidth(), footer.Top}));
  EXPECT_EQ(G->VertResizeKind(), rkExpansion);
  // Rows above came back so that the last row still ends near the bottom.
  EXPECT_LT(G->FirstRow(), firstBefore);
  EXPECT_EQ(G->LastRowInView(), 39);
  // The first row plus a page of full rows must not run past the 40 rows, or empty space would be
  // left below the last one.
  EXPECT_LE(G->FirstRow() + G->GetVisibleCount(false), 40);
  G->SetBounds(0, 0, 500, 200);
  ProcessPendingEvents();
  EXPECT_EQ(G->VertResizeKind(), rkShrink);
}

TEST_F(KeyTest, WidthChangeInvalidatesTheNewStripAndResizesAutoSizeColumns) {
  FillRows(3);
  TNxCustomColumn* last = G->Columns()->Item(2);
  // Column 2 is made to follow the width of the grid, so the 100 pixels added below are expected
  // to go to it in full.
  last->SetOptions(last->Options() + TColumnOptions{coAutoSize});
  G->SetBounds(0, 0, 500, 300);
  ProcessPendingEvents();
  Integer oldWidth = G->ClientWidth(), oldColumn = last->Width();
  G->Invalidated.clear();
  G->SetBounds(0, 0, 600, 300);
  ProcessPendingEvents();
  // The strip starts left of the old edge by the width of the frame, which is the difference
  // between Width and ClientWidth.
  EXPECT_TRUE(G->Invalidates(TRect{G->ClientWidth() + oldWidth - G->Width(), 0, G->ClientWidth(), G->ClientHeight()}));
  EXPECT_EQ(last->Width(), oldColumn + 100);
}

TEST_F(KeyTest, ParentFontColumnsFollowTheGridsFont) {
  TNxCustomColumn* own = G->Columns()->Item(1);
  // Detached before the grid's font changes, so the new size must reach columns 0 and 2 and leave
  // this one at 20.
  own->SetParentFont(false);
  own->Font()->SetSize(20);
  G->Font()->SetSize(14);
  EXPECT_EQ(G->Columns()->Item(0)->Font()->Size(), 14);
  EXPECT_EQ(G->Columns()->Item(2)->Font()->Size(), 14);
  EXPECT_EQ(own->Font()->Size(), 20);
}

TEST_F(KeyTest, DesignHitTestAnswersOnlyAtDesignTime) {
  // The form here runs normally, so the answer is 0 even at a point on the header.
  EXPECT_EQ(G->CMDesignHitTest(10, 5), 0);
}

// --- bad input ---------------------------------------------------------------------------------

TEST_F(KeyTest, RandomKeysOverAwkwardGridsKeepTheSelectionInRange) {
  // The numbers are taken from the engine with % and not through a distribution. The C++ standard
  // fixes the output of mt19937, so the sequence is the same on each platform.
  std::mt19937 rng(2026);
  const Word keys[] = {VK_TAB, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
                       VK_RETURN, VK_ESCAPE, VK_SPACE, VK_BACK, VK_DELETE, VK_INSERT, VK_F2, u'A', u'R', u'1'};
  const TShiftState shifts[] = {{}, {ssShift}, {ssCtrl}, {ssAlt}, {ssShift, ssCtrl}};
  const TGridOptions options[] = {
      {goHeader, goGrid},
      {goHeader, goSelectFullRow, goMultiSelect},
      {goHeader, goInput, goIndicator, goFooter},
      {goInput, goSelectFullRow, goMultiSelect, goArrowKeyExitEditing},
  };
  // The different divisors mix the settings: the option set changes with round % 4, missing rows
  // with % 3, and WantTabs with % 2. Round 1 has its rows hidden, round 2 hides every third row,
  // and round 3 has no rows.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    G->ClearRows();
    G->SetInputSelected(false);
    G->SetOptions(options[round % 4]);
    G->SetWantTabs(round % 2 == 0);
    G->SetWantReturns(round % 3 == 0);
    G->SetTabLeaveControl(round % 5 == 0);
    G->Columns()->Item(0)->SetOptions(TColumnOptions{coCanClick, coCanSort, coSearchColumn});
    Integer rows = round % 3 == 0 ? 0 : static_cast<Integer>(rng() % 80);
    FillRows(rows);
    if (round % 4 == 1)
      for (Integer r = 0; r < rows; ++r) G->SetRowVisible(r, false);  // all hidden
    else if (round % 4 == 2)
      for (Integer r = 0; r < rows; r += 3) G->SetRowVisible(r, false);
    if (round % 6 == 5)
      for (Integer i = 0; i < 3; ++i) G->Columns()->Item(i)->SetVisible(false);
    // The condition also keeps % from dividing by zero when there are no rows.
    G->SetSelectedRow(rows ? static_cast<Integer>(rng() % rows) : -1);
    G->SetFocus();
    ProcessPendingEvents();
    for (int k = 0; k < 150; ++k) {
      switch (rng() % 10) {
        // Ticks come at random moments between keys, so the search buffer is emptied in the middle
        // of typing too.
        case 0: G->SearchTimer()->Timer(); break;
        case 1: {
          // Besides letters there are control characters, a zero and the two halves of a surrogate
          // pair, which may arrive alone or in the wrong order.
          const Char chars[] = {u'r', u'R', u'1', Char(0xD83D), Char(0xDE00), Char(3), Char(0), u'\t', u'\r', u'ж', Char(27)};
          Char c = chars[rng() % std::size(chars)];
          G->KeyPress(c);
          break;
        }
        default: {
          Word key = keys[rng() % std::size(keys)];
          // Tab may have moved the focus away. The key then goes to the form, and the grid gets
          // the focus back before the next step.
          SimulateKey(G->Focused() ? static_cast<TWinControl*>(G) : static_cast<TWinControl*>(Form), key,
                      shifts[rng() % std::size(shifts)]);
          ProcessPendingEvents();
          if (!G->Focused()) G->SetFocus();
          break;
        }
      }
      ASSERT_GE(G->SelectedRow(), -1);
      // Row -1 means no selection. Without rows the limit becomes 1, so 0 is accepted as well.
      ASSERT_LT(G->SelectedRow(), std::max<Integer>(G->RowCount(), 1));
      ASSERT_TRUE(G->Columns()->Exists(G->SelectedColumn()));
      ASSERT_GE(G->FirstRow(), 0);
    }
  }
}

}  // namespace
