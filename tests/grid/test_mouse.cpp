// The grid's mouse input: hit testing, header clicks and sorting, column resizing with its
// guide lines, best fit, cell clicks and double clicks, multi-selection, the wheel, hints,
// cursors, enter and leave, plays, and a random sequence of presses, moves and releases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grid/NxDisplays.h"
#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/grid/GridUITest.h"

namespace {

// A play that records what reaches it.
class TRecordingPlay : public TColumnPlay {
  FENWIC_CLASS(TRecordingPlay, TColumnPlay)
 public:
  explicit TRecordingPlay(TComponent* AColumn) : TColumnPlay(AColumn) {}
  std::vector<std::string> Calls;
  void MouseDown(TMouseButton, TShiftState, Integer X, Integer Y) override {
    Calls.push_back("down " + std::to_string(Col()) + "," + std::to_string(Row()) + " at " + std::to_string(X) +
                    "," + std::to_string(Y) + " " + StringToUtf8(AsString));
  }
  void MouseMove(TShiftState, Integer X, Integer Y) override {
    Calls.push_back("move " + std::to_string(Col()) + "," + std::to_string(Row()));
  }
  void MouseUp(TMouseButton, TShiftState, Integer X, Integer Y) override {
    Calls.push_back("up " + std::to_string(Col()) + "," + std::to_string(Row()));
  }
  void MouseLeave() override { Calls.push_back("leave " + std::to_string(Col()) + "," + std::to_string(Row())); }
  void Change() { DoChange(); }
};
FENWIC_IMPLEMENT_CREATABLE(TRecordingPlay, TColumnPlay)

// No column class of the system has a play: this one does, and is clickable.
class TPlayColumn : public TNxTextColumn {
  FENWIC_CLASS(TPlayColumn, TNxTextColumn)
 public:
  explicit TPlayColumn(TComponent* AOwner) : TNxTextColumn(AOwner) {}
  TClass GetColumnPlayClass() const override { return TRecordingPlay::StaticClass(); }
  TColumnStyle GetColumnStyle() const override { return {csClickable}; }
};
FENWIC_IMPLEMENT_CREATABLE(TPlayColumn, TNxTextColumn)

struct MouseTest : ::testing::Test {
  TForm* Form = nullptr;
  TDataGrid* G = nullptr;
  std::vector<std::string> Events;
  std::vector<std::string> Errors;

  void SetUp() override {
    Application->OnException = [this](TObject*, const Exception& E) { Errors.push_back(StringToUtf8(E.Message())); };
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 520, 360);
    G = AddTestGrid(Form, 0, 0, 3);
    G->SetColor(clWhite);
    for (int i = 0; i < 3; ++i) G->Columns()->Item(i)->SetColor(clWhite);
    G->OnHeaderClick = [this](TObject*, Integer c) { Events.push_back("header " + std::to_string(c)); };
    G->OnHeaderDblClick = [this](TObject*, Integer c) { Events.push_back("header dbl " + std::to_string(c)); };
    G->OnCellClick = [this](TObject*, Integer c, Integer r) {
      Events.push_back("click " + std::to_string(c) + "," + std::to_string(r));
    };
    G->OnCellDblClick = [this](TObject*, Integer c, Integer r) {
      Events.push_back("dbl " + std::to_string(c) + "," + std::to_string(r));
    };
    G->OnFooterClick = [this](TObject*, Integer c) { Events.push_back("footer " + std::to_string(c)); };
    Form->Show();
    ProcessPendingEvents();
  }
  void TearDown() override {
    delete Form;
    Application->OnException = nullptr;
    Application->SetShowHint(true);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }
  TNxCustomColumn* Col(Integer i) { return G->Columns()->Item(i); }
  void Rows(std::initializer_list<String> FirstColumn) {
    for (const String& s : FirstColumn) G->AddCells({s, u"x", u"y"});
  }
  void FillRows(Integer N) {
    for (Integer i = 0; i < N; ++i) G->AddCells({u"r" + IntToStr(i), u"x", u"y"});
  }
  // The vertical middle of row R (rows 16 high plus a grid line, below an 18-pixel header).
  Integer RowY(Integer R) { return G->GetRowTop(R) + 5; }
  std::vector<String> Column0() { return ColumnTexts(G, 0); }
  std::vector<Integer> SelectedRows() { return SelectedRowsOf(G); }
  void Drag(Integer X0, Integer Y0, Integer X1, Integer Y1) {
    SimulateMouseDown(G, mbLeft, {}, X0, Y0);
    SimulateMouseMove(G, {ssLeft}, X1, Y1);
    SimulateMouseUp(G, mbLeft, {}, X1, Y1);
  }
  void Grab(TBitmap& Shot) {
    ProcessPendingEvents();
    GrabControl(G, &Shot);
  }
  TColor Px(TBitmap& Shot, Integer x, Integer y) {
    TRect m = G->NonClientMargins();
    return static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(x + m.Left, y + m.Top)) & 0xFFFFFF);
  }
};

// --- hit testing ----------------------------------------------------------------------------------------

TEST_F(MouseTest, ColumnsAndSizeGrips) {
  // Columns at 0..100, 100..200, 200..300: the boundary pixel belongs to the left column and
  // the grip of a right edge at 100 reacts from 97 to 102.
  struct Case {
    Integer X;
    Integer Column, Grip;
  } cases[] = {{-1, -1, -1}, {0, 0, -1},  {96, 0, -1},  {97, 0, 0},   {100, 0, 0},  {101, 1, 0},
               {102, 1, 0},  {103, 1, -1}, {197, 1, 1},  {300, 2, 2},  {301, -1, 2}, {302, -1, 2},
               {303, -1, -1}};
  auto index = [](TNxCustomColumn* c) { return c ? c->Index() : -1; };
  for (const Case& c : cases) {
    EXPECT_EQ(index(G->GetColumnAtPos(TPoint{c.X, 5})), c.Column) << c.X;
    EXPECT_EQ(index(G->GetColumnSizeGripAtPos(c.X, 5)), c.Grip) << c.X;
  }
  // A column of fixed size has no grip; a hidden column takes no room.
  Col(0)->SetOptions(Col(0)->Options() + TColumnOptions{coFixedSize});
  EXPECT_EQ(G->GetColumnSizeGripAtPos(99, 5), nullptr);
  Col(1)->SetVisible(false);
  EXPECT_EQ(index(G->GetColumnAtPos(TPoint{150, 5})), 2);
  EXPECT_EQ(index(G->GetColumnSizeGripAtPos(199, 5)), 2);
}

TEST_F(MouseTest, FixedColumnsStayAndScrolledGripsUnderThemAreSkipped) {
  for (int i = 0; i < 3; ++i) Col(i)->SetWidth(300);
  G->SetFixedCols(1);
  TNxScrollBar* h = G->HorzScrollBar();
  ASSERT_GT(h->Max(), 200);
  h->SetPosition(50);
  ASSERT_EQ(h->Position(), 50);
  auto index = [](TNxCustomColumn* c) { return c ? c->Index() : -1; };
  // The fixed column keeps 0..300; column 1 (300..600) is shown from 250 and column 2 from 550.
  EXPECT_EQ(index(G->GetColumnAtPos(TPoint{280, 5})), 0);
  EXPECT_EQ(index(G->GetColumnAtPos(TPoint{301, 5})), 1);
  EXPECT_EQ(index(G->GetColumnSizeGripAtPos(300, 5)), 0);
  EXPECT_EQ(index(G->GetColumnSizeGripAtPos(549, 5)), 1);
  // Scrolled so far that column 1's right edge lies under the fixed column: no grip for it.
  h->SetPosition(200);
  ASSERT_EQ(h->Position(), 200);
  EXPECT_EQ(index(G->GetColumnSizeGripAtPos(400 - 200 + 1, 5)), -1);
  EXPECT_EQ(index(G->GetColumnAtPos(TPoint{350, 5})), 1);
  EXPECT_EQ(index(G->GetColumnAtPos(TPoint{450, 5})), 2);
}

TEST_F(MouseTest, RowsAndRowGrips) {
  FillRows(5);
  G->SetOptions({goHeader, goGrid, goIndicator, goRowResizing});
  // Rows 16 high, a grid line below each, the body from y 18.
  struct Case {
    Integer Y, Row;
  } cases[] = {{17, -1}, {18, 0}, {34, 0}, {35, 1}, {51, 1}, {52, 2}, {18 + 5 * 17, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(G->GetRowAtPos(50, c.Y), c.Row) << c.Y;
    EXPECT_EQ(G->GetRowAtPos(2, c.Y), c.Row) << c.Y;  // the indicator counts as the body here
  }
  EXPECT_EQ(G->GetRowAtPos(400, 20), -1);  // right of the columns
  // A hidden row takes no room.
  G->SetRowVisible(1, false);
  EXPECT_EQ(G->GetRowAtPos(50, 35), 2);
  G->SetRowVisible(1, true);
  // Row grips: the edge below row 0 is at 18 + 16 + 1 = 35 and reacts from 33 to 35.
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 32), -1);
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 33), 0);
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 35), 0);
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 36), -1);
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 52), 1);
  EXPECT_EQ(G->GetRowSizeGripAtPos(13, 35), -1);
  EXPECT_EQ(G->GetRowSizeGripAtPos(5, 10), -1);
}

TEST_F(MouseTest, AreasInOrderWithReducedRectangles) {
  FillRows(3);
  G->SetOptions({goHeader, goGrid, goIndicator, goInput, goFooter});
  Integer ch = G->ClientHeight();
  TRect body = G->GetBodyRect();
  ASSERT_EQ(body.Top, 18 + 16 + 6 + 1);
  struct Case {
    Integer X, Y;
    TGridArea Area;
  } cases[] = {{12, 0, gaHeader},
               {310, 16, gaHeader},
               {311, 5, gaNone},  // the header's last pixel column belongs to no area
               {50, 17, gaNone},  // nor does its last pixel row
               {50, 20, gaInput},
               {50, body.Top, gaBody},
               {50, body.Bottom - 2, gaBody},
               {50, ch - 5, gaFooter},
               {5, 5, gaIndicator},  // the corner above the body counts
               {5, body.Top + 3, gaIndicator},
               {400, 60, gaNone},
               {-5, -5, gaNone},
               {1 << 30, 1 << 30, gaNone}};
  for (const Case& c : cases)
    EXPECT_EQ(G->GetGridAreaAtPos(TPoint{c.X, c.Y}), c.Area) << c.X << "," << c.Y;
  G->SetGridStyle(gsSlides);
  EXPECT_EQ(G->GetGridAreaAtPos(TPoint{50, 5}), gaHeader);
  EXPECT_EQ(G->GetGridAreaAtPos(TPoint{450, 250}), gaBody);
  EXPECT_EQ(G->GetGridAreaAtPos(TPoint{-3, 250}), gaBody);
}

TEST_F(MouseTest, SlidesCellsByTheColumnsSlideBounds) {
  FillRows(3);
  G->SetGridStyle(gsSlides);
  G->SetSlideSize(80);
  for (int i = 0; i < 3; ++i) {
    TNxSlideBounds* b = Col(i)->SlideBounds();
    b->SetLeft(10 + 120 * i);
    b->SetTop(20);
    b->SetWidth(100);
    b->SetHeight(16);
  }
  Integer top1 = G->GetSlideTop(1);
  EXPECT_EQ(G->GetSlideAtPos(50, 5), 0);  // above the body: the first row
  EXPECT_EQ(G->GetSlideAtPos(50, top1 + 10), 1);
  EXPECT_EQ(G->GetCellAtPos(TPoint{140, top1 + 25}), (TPoint{1, 1}));
  EXPECT_EQ(G->GetCellAtPos(TPoint{109, top1 + 25}), (TPoint{0, 1}));
  EXPECT_EQ(G->GetCellAtPos(TPoint{110, top1 + 25}), (TPoint{-1, 1}));  // right edge excluded
  EXPECT_EQ(G->GetCellAtPos(TPoint{130, top1 + 25}), (TPoint{1, 1}));   // left edge included
  EXPECT_EQ(G->GetCellAtPos(TPoint{140, top1 + 36}), (TPoint{-1, 1}));  // bottom edge excluded
  EXPECT_EQ(G->GetCellAtPos(TPoint{140, top1 + 20}), (TPoint{1, 1}));   // top edge included
  EXPECT_EQ(G->GetCellAtPos(TPoint{140, 280}), (TPoint{-1, -1}));       // past the last slide
}

TEST_F(MouseTest, NearestRowAndPosition) {
  FillRows(3);
  // Row 0 spans 18..35: its upper half answers it, the lower half the next row.
  EXPECT_EQ(G->GetNearestRow(50, 5), -1);
  EXPECT_EQ(G->GetNearestRow(50, 20), 0);
  EXPECT_EQ(G->GetNearestRow(50, 30), 1);
  EXPECT_EQ(G->GetNearestRow(50, 40), 1);
  EXPECT_EQ(G->GetNearestRow(50, 200), -1);
  struct Case {
    Integer Dragged, X, Position;
  } cases[] = {{0, 50, 0}, {0, 280, 2}, {0, 220, 1}, {2, 20, 0}, {2, 80, 1}, {1, 400, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(G->GetNearestPosition(Col(c.Dragged), TPoint{c.X, 5}), c.Position) << c.Dragged << " " << c.X;
}

// --- header clicks and sorting ------------------------------------------------------------------------

TEST_F(MouseTest, HeaderClickSortsAndASecondClickReverses) {
  Rows({u"b", u"c", u"a"});
  SimulateMouseDown(G, mbLeft, {}, 50, 5);
  EXPECT_TRUE(G->GridState().Contains(gtColumnHeaderDown));
  EXPECT_EQ(G->FocusedColumn(), Col(0));
  SimulateMouseUp(G, mbLeft, {}, 50, 5);
  EXPECT_FALSE(G->GridState().Contains(gtColumnHeaderDown));
  EXPECT_EQ(G->FocusedColumn(), nullptr);
  EXPECT_EQ(G->SortedColumn(), Col(0));
  EXPECT_EQ(Column0(), (std::vector<String>{u"a", u"b", u"c"}));
  SimulateClick(G, 50, 5);
  EXPECT_EQ(Col(0)->SortKind(), skDescending);
  EXPECT_EQ(Column0(), (std::vector<String>{u"c", u"b", u"a"}));
  EXPECT_EQ(Events, (std::vector<std::string>{"header 0", "header 0"}));

  // Without coCanSort, or without coCanClick, a click does not sort.
  Events.clear();
  Col(1)->SetOptions(Col(1)->Options() - TColumnOptions{coCanSort});
  Col(2)->SetOptions(Col(2)->Options() - TColumnOptions{coCanClick});
  SimulateClick(G, 150, 5);
  SimulateClick(G, 250, 5);
  EXPECT_EQ(G->SortedColumn(), Col(0));
  EXPECT_FALSE(Col(1)->Sorted());
  EXPECT_FALSE(Col(2)->Sorted());
  EXPECT_EQ(Events, (std::vector<std::string>{"header 1"}));

  // Pressed on one header and released on another: the click is reported, nothing sorts.
  Events.clear();
  SimulateMouseDown(G, mbLeft, {}, 50, 5);
  SimulateMouseUp(G, mbLeft, {}, 150, 5);
  EXPECT_EQ(Col(0)->SortKind(), skDescending);
  EXPECT_EQ(Events, (std::vector<std::string>{"header 0"}));
  // The right button neither presses a header nor sorts.
  SimulateClick(G, 50, 5, mbRight);
  EXPECT_EQ(Col(0)->SortKind(), skDescending);
}

// --- column resizing ----------------------------------------------------------------------------------

TEST_F(MouseTest, DraggingAGripResizesAndStopsAtMinWidth) {
  std::vector<Integer> resized;
  G->OnColumnResize = [&](TObject*, Integer c) { resized.push_back(c); };
  SimulateMouseDown(G, mbLeft, {}, 100, 5);
  EXPECT_TRUE(G->GridState().Contains(gtColumnResizing));
  EXPECT_EQ(G->SizeProgressColumn(), Col(0));
  EXPECT_EQ(G->LeftResizingGuide(), 0);  // the first column's left guide is at its left edge
  EXPECT_EQ(G->RightResizingGuide(), 99);
  SimulateMouseMove(G, {ssLeft}, 150, 40);
  EXPECT_EQ(G->RightResizingGuide(), 149);
  EXPECT_EQ(Col(0)->Width(), 100);  // the width changes at the release
  SimulateMouseUp(G, mbLeft, {}, 150, 40);
  EXPECT_EQ(Col(0)->Width(), 150);
  EXPECT_EQ(Col(1)->Left(), 150);
  EXPECT_FALSE(G->GridState().Contains(gtColumnResizing));
  EXPECT_EQ(resized, (std::vector<Integer>{0}));

  // Dragged far to the left the guide stops at MinWidth; the guide of a later column starts
  // one pixel left of its edge.
  Col(1)->SetMinWidth(30);
  SimulateMouseDown(G, mbLeft, {}, 250, 5);
  EXPECT_EQ(G->SizeProgressColumn(), Col(1));
  EXPECT_EQ(G->LeftResizingGuide(), 149);
  SimulateMouseMove(G, {ssLeft}, -500, 5);
  EXPECT_EQ(G->RightResizingGuide(), 150 + 30 - 1);
  SimulateMouseUp(G, mbLeft, {}, -500, 5);
  EXPECT_EQ(Col(1)->Width(), 30);
}

TEST_F(MouseTest, ResizeGuidesAreInvertedAndGoneAfterTheRelease) {
  FillRows(20);
  G->SetAppearanceOptions({});
  TBitmap before, during, after, fresh;
  G->Repaint();
  Grab(before);
  SimulateMouseDown(G, mbLeft, {}, 200, 5);  // column 1's grip: guides at 99 and 199
  SimulateMouseMove(G, {ssLeft}, 240, 5);    // the right guide moves to 239
  Grab(during);
  Integer ch = G->ClientHeight();
  for (Integer y : {0, 10, 30, 100, ch - 1}) {
    for (Integer x : {99, 239}) {
      EXPECT_EQ(Px(during, x, y), Px(before, x, y) ^ 0xFFFFFF) << x << "," << y;
    }
    for (Integer x : {98, 100, 199, 238, 240}) EXPECT_EQ(Px(during, x, y), Px(before, x, y)) << x << "," << y;
  }
  SimulateMouseUp(G, mbLeft, {}, 240, 5);
  EXPECT_EQ(Col(1)->Width(), 140);
  Grab(after);
  G->Invalidate();
  G->Repaint();
  Grab(fresh);
  bool same = true;
  for (Integer y = 0; y < ch && same; ++y)
    for (Integer x = 0; x < G->ClientWidth() && same; ++x) same = Px(after, x, y) == Px(fresh, x, y);
  EXPECT_TRUE(same) << "a guide was left behind";
}

// What the grid shows while resizing is what a full paint shows: no guide is left behind by a
// move, a horizontal scroll or a second button that starts the resize again.
TEST_F(MouseTest, ResizeGuidesMatchAFullPaintAfterMovesScrollsAndRestarts) {
  FillRows(10);
  for (int i = 0; i < 3; ++i) Col(i)->SetWidth(300);
  auto same = [this](const char* when) {
    TBitmap shown, fresh;
    Grab(shown);
    G->Invalidate();
    G->Repaint();
    Grab(fresh);
    for (Integer y = 0; y < G->ClientHeight(); ++y)
      for (Integer x = 0; x < G->ClientWidth(); ++x)
        if (Px(shown, x, y) != Px(fresh, x, y)) {
          ADD_FAILURE() << when << ": differs at " << x << "," << y;
          return;
        }
  };
  G->Repaint();
  ProcessPendingEvents();
  SimulateMouseDown(G, mbLeft, {}, 300, 5);
  same("after the press");
  SimulateMouseMove(G, {ssLeft}, 340, 5);
  same("after a move");
  SimulateMouseMove(G, {ssLeft}, 360, 5);
  G->RefreshRow(2);  // a repaint of other parts while resizing
  same("after a row's repaint");
  ASSERT_GT(G->HorzScrollBar()->Max(), 40);
  G->HorzScrollBar()->SetPosition(40);
  same("after a scroll");
  SimulateMouseMove(G, {ssLeft}, 320, 5);
  SimulateMouseDown(G, mbRight, {ssLeft}, 150, 5);
  same("after a second button");
  SimulateMouseUp(G, mbRight, {ssLeft}, 150, 5);
  EXPECT_FALSE(G->ResizingGuidesShown());
  same("after the release");
}

// --- double clicks ------------------------------------------------------------------------------------

TEST_F(MouseTest, DoubleClicks) {
  Rows({u"a", u"b"});
  // On a grip: best fit of the column by its cells.
  G->BestFitColumn(0, bfCells, true);
  Integer fitted = Col(0)->Width();
  ASSERT_LT(fitted, 100);
  Col(0)->SetWidth(100);
  SimulateDblClick(G, 100, 5);
  EXPECT_EQ(Col(0)->Width(), fitted);
  EXPECT_FALSE(G->GridState().Contains(gtColumnResizing));
  Col(0)->SetWidth(100);
  // On a header away from a grip, on a cell, below the last row.
  Events.clear();
  SimulateDblClick(G, 150, 5);
  SimulateDblClick(G, 250, RowY(1));
  SimulateDblClick(G, 250, 200);
  // The second release of a double click on a cell is a click on it again.
  EXPECT_EQ(Events, (std::vector<std::string>{"header 1", "header dbl 1", "click 2,1", "dbl 2,1", "click 2,1"}));
  EXPECT_EQ(G->MouseDownPoint(), (TPoint{-1, -1}));
}

TEST_F(MouseTest, DoubleClickOnARowGripBestFitsTheRow) {
  G->AddCells({u"one\r\ntwo\r\nthree", u"x", u"y"});
  auto* c = static_cast<TNxTextColumn*>(Col(0));
  c->SetMultiLine(true);
  G->AddCells({u"z", u"x", u"y"});
  G->SetOptions({goHeader, goGrid, goIndicator, goRowResizing});
  Integer grip = G->GetRowTop(0) + G->RowHeight(0);
  ASSERT_EQ(G->GetRowSizeGripAtPos(5, grip), 0);
  SimulateDblClick(G, 5, grip);
  EXPECT_GT(G->RowHeight(0), 16);
  EXPECT_EQ(G->RowHeight(1), 16);
}

// --- body clicks and selection ------------------------------------------------------------------------

TEST_F(MouseTest, CellClickNeedsPressAndReleaseOnTheSameCell) {
  FillRows(5);
  G->SetOptions({goHeader, goGrid, goSelectFullRow});
  SimulateClick(G, 50, RowY(2));
  EXPECT_EQ(G->SelectedRow(), 2);
  SimulateMouseDown(G, mbLeft, {}, 50, RowY(1));
  SimulateMouseUp(G, mbLeft, {}, 150, RowY(1));
  SimulateMouseDown(G, mbLeft, {}, 50, RowY(1));
  SimulateMouseUp(G, mbLeft, {}, 50, RowY(3));
  EXPECT_EQ(Events, (std::vector<std::string>{"click 0,2"}));
  EXPECT_EQ(G->SelectedRow(), 1);
  // A press in the indicator selects the row; a press below the rows leaves the selection.
  G->SetOptions({goHeader, goGrid, goSelectFullRow, goIndicator});
  SimulateClick(G, 5, RowY(4));
  EXPECT_EQ(G->SelectedRow(), 4);
  SimulateClick(G, 50, 250);
  EXPECT_EQ(G->SelectedRow(), 4);
}

TEST_F(MouseTest, SecondClickEdit) {
  FillRows(4);
  auto* editor = new TComponent(Form);
  Col(1)->SetOptions(Col(1)->Options() + TColumnOptions{coEditing});
  Col(1)->SetInplaceEdit(editor);
  // Without goSecondClickEdit the release on the pressed cell starts editing it.
  SimulateClick(G, 150, RowY(1));
  EXPECT_TRUE(G->Editing());
  EXPECT_EQ(G->EditingCell(), (TPoint{1, 1}));
  // With it, a click on another cell selects it and a second click edits it.
  G->SetOptions({goHeader, goGrid, goSecondClickEdit});
  SimulateClick(G, 150, RowY(2));
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->SelectedCell(), (TPoint{1, 2}));
  SimulateClick(G, 150, RowY(2));
  EXPECT_TRUE(G->Editing());
  EXPECT_EQ(G->EditingCell(), (TPoint{1, 2}));
  // A press and release on different cells edits nothing; a column without an editor neither.
  SimulateMouseDown(G, mbLeft, {}, 150, RowY(3));
  SimulateMouseUp(G, mbLeft, {}, 150, RowY(0));
  EXPECT_FALSE(G->Editing());
  SimulateClick(G, 50, RowY(0));
  SimulateClick(G, 50, RowY(0));
  EXPECT_FALSE(G->Editing());
  Col(1)->SetInplaceEdit(nullptr);
}

TEST_F(MouseTest, CtrlAndShiftClicksWithMultiSelect) {
  FillRows(8);
  G->SetOptions({goHeader, goGrid, goSelectFullRow, goMultiSelect});
  SimulateClick(G, 50, RowY(1));
  SimulateClick(G, 50, RowY(3), mbLeft, {ssCtrl});
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 3}));
  SimulateClick(G, 50, RowY(5), mbLeft, {ssShift});
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{3, 4, 5}));
  SimulateClick(G, 50, RowY(1), mbLeft, {ssCtrl, ssShift});
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  // A right click on a selected row keeps the selection; on an unselected one it starts anew.
  SimulateClick(G, 50, RowY(4), mbRight);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  SimulateClick(G, 50, RowY(7), mbRight);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{7}));
  SimulateClick(G, 50, RowY(0), mbLeft, {ssCtrl});
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{0, 7}));
  // A release below the last row clears a multi-selection.
  SimulateMouseDown(G, mbLeft, {ssCtrl}, 50, RowY(2));
  SimulateMouseUp(G, mbLeft, {}, 50, 250);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{}));
  // A plain click clears it as well.
  SimulateClick(G, 50, RowY(1), mbLeft, {ssCtrl});
  SimulateClick(G, 50, RowY(2), mbLeft, {ssCtrl});
  SimulateClick(G, 50, RowY(6));
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{6}));
}

TEST_F(MouseTest, APartlyShownRowIsScrolledIntoView) {
  FillRows(100);
  Integer last = G->GetLastFittingRow();
  Integer partial = last + 1;
  ASSERT_LT(G->GetRowTop(partial), G->GetBodyRect().Bottom);
  SimulateClick(G, 50, G->GetRowTop(partial) + 2);
  EXPECT_EQ(G->SelectedRow(), partial);
  EXPECT_GT(G->FirstRow(), 0);
  EXPECT_LE(G->GetRowTop(partial) + G->RowHeight(partial), G->GetBodyRect().Bottom);
}

TEST_F(MouseTest, FooterAndInputRowClicks) {
  FillRows(3);
  G->SetOptions({goHeader, goGrid, goInput, goFooter});
  SimulateClick(G, 150, G->ClientHeight() - 5);
  SimulateClick(G, 150, G->ClientHeight() - 5, mbRight);  // only the left button clicks
  EXPECT_EQ(Events, (std::vector<std::string>{"footer 1"}));
  // A click on the input row selects its cell; a press in the body leaves it again.
  SimulateClick(G, 250, 25);
  EXPECT_TRUE(G->InputSelected());
  EXPECT_EQ(G->SelectedColumn(), 2);
  SimulateClick(G, 50, G->GetRowTop(1) + 3);
  EXPECT_FALSE(G->InputSelected());
  EXPECT_EQ(G->SelectedCell(), (TPoint{0, 1}));
}

TEST_F(MouseTest, AHandlersExceptionReachesTheApplicationAndLeavesNoPressedState) {
  Rows({u"b", u"a"});
  G->OnHeaderClick = [](TObject*, Integer) { throw Exception(u"handler failed"); };
  SimulateClick(G, 50, 5);
  EXPECT_EQ(Errors, (std::vector<std::string>{"handler failed"}));
  Errors.clear();
  EXPECT_FALSE(G->GridState().Contains(gtColumnHeaderDown));
  EXPECT_EQ(G->FocusedColumn(), nullptr);
  G->OnHeaderClick = nullptr;
  SimulateClick(G, 50, 5);
  EXPECT_EQ(Column0(), (std::vector<String>{u"a", u"b"}));
}

TEST_F(MouseTest, APartlyShownSlideMovesTheBarOnALine) {
  FillRows(20);
  G->SetGridStyle(gsSlides);
  G->SetSlideSize(80);
  for (int i = 0; i < 3; ++i) {
    TNxSlideBounds* b = Col(i)->SlideBounds();
    b->SetLeft(10 + 120 * i);
    b->SetTop(10);
    b->SetWidth(100);
    b->SetHeight(16);
  }
  TRect body = G->GetBodyRect();
  Integer row = 0;
  while (G->GetSlideRect(row).Bottom <= body.Bottom) ++row;
  ASSERT_LT(G->GetSlideTop(row) + 15, body.Bottom);
  Integer before = G->VertScrollBar()->Position();
  SimulateClick(G, 150, G->GetSlideTop(row) + 15);
  EXPECT_EQ(G->SelectedCell(), (TPoint{1, row}));
  EXPECT_EQ(G->VertScrollBar()->Position(), before + 1);
}

// --- wheel --------------------------------------------------------------------------------------------

TEST_F(MouseTest, WheelTable) {
  FillRows(100);
  TNxScrollBar* v = G->VertScrollBar();
  TNxScrollBar* h = G->HorzScrollBar();
  ASSERT_GT(v->Max(), 0);
  SimulateWheel(G, -WHEEL_DELTA, 50, 50);
  EXPECT_EQ(v->Position(), 1);
  SimulateWheel(G, -WHEEL_DELTA * 7, 50, 50);  // one step per turn, whatever its size
  EXPECT_EQ(v->Position(), 2);
  SimulateWheel(G, -WHEEL_DELTA, 50, 50, {ssCtrl});
  EXPECT_EQ(v->Position(), 2 + v->LargeChange());
  SimulateWheel(G, WHEEL_DELTA, 50, 50, {ssCtrl});
  EXPECT_EQ(v->Position(), 2);
  SimulateWheel(G, WHEEL_DELTA, 50, 50);
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(G->FirstRow(), 1);
  // Nothing while a cell is edited.
  auto* editor = new TComponent(Form);
  Col(0)->SetOptions(Col(0)->Options() + TColumnOptions{coEditing});
  Col(0)->SetInplaceEdit(editor);
  G->EditCell(0, 5, String());
  ASSERT_TRUE(G->Editing());
  SimulateWheel(G, -WHEEL_DELTA, 50, 50);
  EXPECT_EQ(v->Position(), 1);
  G->EndEditing();
  Col(0)->SetInplaceEdit(nullptr);
  // Without MouseWheelEnabled the grid leaves the wheel alone.
  G->SetMouseWheelEnabled(false);
  SimulateWheel(G, -WHEEL_DELTA, 50, 50);
  EXPECT_EQ(v->Position(), 1);
  G->SetMouseWheelEnabled(true);

  // Few rows and wide columns: the wheel scrolls sideways in the report view only.
  G->ClearRows();
  FillRows(2);
  for (int i = 0; i < 3; ++i) Col(i)->SetWidth(400);
  ASSERT_GT(h->Max(), 0);
  ASSERT_FALSE(v->Visible());
  SimulateWheel(G, -WHEEL_DELTA, 50, 50);
  EXPECT_EQ(h->Position(), h->SmallChange());
  SimulateWheel(G, -WHEEL_DELTA, 50, 50, {ssCtrl});
  EXPECT_EQ(h->Position(), h->SmallChange() + h->LargeChange());
  SimulateWheel(G, WHEEL_DELTA, 50, 50, {ssCtrl});
  SimulateWheel(G, WHEEL_DELTA, 50, 50);
  EXPECT_EQ(h->Position(), 0);
  G->SetGridStyle(gsSlides);
  Integer before = h->Position();
  SimulateWheel(G, -WHEEL_DELTA, 50, 50);
  EXPECT_EQ(h->Position(), before);
}

// --- hints --------------------------------------------------------------------------------------------

TEST_F(MouseTest, HeaderAndFooterHints) {
  FillRows(3);
  G->SetOptions({goHeader, goGrid, goFooter});
  Screen->SetActiveForm(Form);
  Col(1)->Header()->SetHint(u"The second column");
  Col(0)->Footer()->SetHint(u"Totals");
  SimulateMouseMove(G, {}, 150, 5);
  ASSERT_NE(G->HintWindow(), nullptr);
  THintWindow* w = G->HintWindow();
  EXPECT_TRUE(w->Showing());
  EXPECT_EQ(G->HintPosition(), hpHeader);
  EXPECT_EQ(G->HeaderHintColumn(), Col(1));
  EXPECT_EQ(w->Caption(), u"The second column");
  TPoint at = G->ClientToScreen(TPoint{100, 18 + 2});
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);
  // A header without a hint hides it.
  SimulateMouseMove(G, {}, 50, 5);
  EXPECT_FALSE(w->Showing());
  EXPECT_EQ(G->HeaderHintColumn(), nullptr);
  // The footer's hint shows below the grid.
  SimulateMouseMove(G, {}, 50, G->ClientHeight() - 5);
  EXPECT_TRUE(w->Showing());
  EXPECT_EQ(G->HintPosition(), hpFooter);
  EXPECT_EQ(w->Caption(), u"Totals");
  at = G->ClientToScreen(TPoint{0, G->ClientHeight() + 2});
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);
  SimulateMouseMove(G, {}, 450, 100);  // outside every area
  EXPECT_FALSE(w->Showing());

  // Not on the active form, or with the application's hints off: no column hint.
  Screen->SetActiveForm(nullptr);
  SimulateMouseMove(G, {}, 150, 5);
  EXPECT_FALSE(w->Showing());
  SimulateMouseMove(G, {}, 450, 100);
  Screen->SetActiveForm(Form);
  Application->SetShowHint(false);
  SimulateMouseMove(G, {}, 150, 5);
  EXPECT_FALSE(w->Showing());
}

TEST_F(MouseTest, CellAndClippedTextHints) {
  FillRows(3);
  Screen->SetActiveForm(Form);
  G->OnCellHint = [](TObject*, Integer c, Integer r, String& v) {
    if (c == 2 && r == 1) v = u"About this cell";
  };
  Col(0)->SetWidth(40);  // columns now at 0..40, 40..140, 140..240
  G->SetCells(0, 2, u"a text far too long for forty pixels");
  SimulateMouseMove(G, {}, 200, RowY(1));
  THintWindow* w = G->HintWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Showing());
  EXPECT_EQ(G->HintPosition(), hpCellHint);
  EXPECT_EQ(w->Caption(), u"About this cell");
  TPoint at = G->ClientToScreen(TPoint{140 + 100, G->GetRowTop(1) - 20});
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);
  EXPECT_LE(w->Width(), 250 + 6);
  // A cell without a hint hides it; a clipped text shows over its cell.
  SimulateMouseMove(G, {}, 200, RowY(0));
  EXPECT_FALSE(w->Showing());
  EXPECT_EQ(G->HintPosition(), hpNone);
  SimulateMouseMove(G, {}, 20, RowY(2));
  EXPECT_TRUE(w->Showing());
  EXPECT_EQ(G->HintPosition(), hpTextFit);
  EXPECT_EQ(w->Caption(), u"a text far too long for forty pixels");
  at = G->ClientToScreen(TPoint{0, G->GetRowTop(2)});
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);
  EXPECT_FALSE(G->IsTextFit(0, 2));
  EXPECT_TRUE(G->IsTextFit(0, 1));
  // Leaving the body hides it.
  SimulateMouseMove(G, {}, 20, 5);
  EXPECT_FALSE(w->Showing());
  // Clipped-text hints do not need the application's hint switch, only the active form.
  Application->SetShowHint(false);
  SimulateMouseMove(G, {}, 20, RowY(2));
  EXPECT_TRUE(w->Showing());
  SimulateMouseMove(G, {}, 20, 5);
  Screen->SetActiveForm(nullptr);
  SimulateMouseMove(G, {}, 20, RowY(2));
  EXPECT_FALSE(w->Showing());
}

TEST_F(MouseTest, TheHintWindowFollowsTheApplicationsHintClass) {
  Screen->SetActiveForm(Form);
  Application->SetHintColor(clYellow);
  Col(1)->Header()->SetHint(u"h");
  SimulateMouseMove(G, {}, 150, 5);
  THintWindow* first = G->HintWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Color(), clYellow);
  Integer made = 0;
  Application->HintWindowClass = [&](TComponent* Owner) {
    ++made;
    return new THintWindow(Owner);
  };
  SimulateMouseMove(G, {}, 50, 5);
  SimulateMouseMove(G, {}, 150, 5);
  Application->HintWindowClass = nullptr;
  Application->SetHintColor(clInfoBk);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(G->HintWindow()->Showing());
}

// --- cursors, enter and leave ---------------------------------------------------------------------------

TEST_F(MouseTest, Cursors) {
  FillRows(3);
  G->SetOptions({goHeader, goGrid, goIndicator, goRowResizing});
  Col(1)->SetCursor(crHandPoint);
  SimulateMouseMove(G, {}, 112, 5);  // the first column's grip (indicator shifts by 12)
  EXPECT_EQ(G->Cursor(), crHorzSplit);
  EXPECT_EQ(G->SizeReadyColumn(), Col(0));
  SimulateMouseMove(G, {}, 150, 5);
  EXPECT_EQ(G->Cursor(), crDefault);
  SimulateMouseMove(G, {}, 150, RowY(1));
  EXPECT_EQ(G->Cursor(), crHandPoint);
  EXPECT_EQ(G->SizeReadyColumn(), nullptr);
  SimulateMouseMove(G, {}, 5, G->GetRowTop(0) + 16);  // the grip below row 0
  EXPECT_EQ(G->Cursor(), crVertSplit);
  SimulateMouseMove(G, {}, 5, RowY(1));
  EXPECT_EQ(G->Cursor(), crIndicatorSelect);
  SimulateMouseMove(G, {}, 5, 250);  // below the last row
  EXPECT_EQ(G->Cursor(), crDefault);
  SimulateMouseMove(G, {}, 5, RowY(1));
  SimulateMouseMove(G, {}, 450, 250);  // no area
  EXPECT_EQ(G->Cursor(), crDefault);
}

TEST_F(MouseTest, EnterAndLeave) {
  std::vector<std::string> seen;
  SimulateMouseLeave(G);  // the pointer may have entered when the form was shown
  G->OnMouseEnter = [&](TObject*) { seen.push_back("enter"); };
  G->OnMouseLeave = [&](TObject*) {
    seen.push_back("leave hint " + std::to_string(int(G->HintPosition())) + " hover " +
                   std::to_string(G->HoverColumn() ? 1 : 0));
  };
  Screen->SetActiveForm(Form);
  Col(0)->Header()->SetHint(u"h");
  SimulateMouseEnter(G);
  SimulateMouseMove(G, {}, 50, 5);
  EXPECT_EQ(G->HoverColumn(), Col(0));
  EXPECT_TRUE(G->HintWindow()->Showing());
  SimulateMouseLeave(G);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave hint 0 hover 0"}));
  EXPECT_FALSE(G->HintWindow()->Showing());
  EXPECT_EQ(G->HeaderHintColumn(), nullptr);
}

// --- plays --------------------------------------------------------------------------------------------

TEST_F(MouseTest, APlayGetsPressMoveLeaveAndRelease) {
  auto* c = G->Columns()->Add<TPlayColumn>(u"P");
  c->SetWidth(100);  // at 300..400
  FillRows(3);
  G->SetCells(3, 1, u"v1");
  auto* play = static_cast<TRecordingPlay*>(c->Play());
  ASSERT_NE(play, nullptr);
  Integer top = G->GetRowTop(1);
  SimulateMouseMove(G, {}, 310, top + 4);
  SimulateMouseDown(G, mbLeft, {}, 320, top + 3);
  SimulateMouseUp(G, mbLeft, {}, 320, top + 3);
  SimulateMouseMove(G, {}, 50, top + 4);
  EXPECT_EQ(play->Calls, (std::vector<std::string>{"move 3,1", "down 3,1 at 20,3 v1", "up 3,1", "leave 3,1"}));
  // OnBeforeEdit refuses the press and the release (the move does not ask).
  play->Calls.clear();
  G->OnBeforeEdit = [](TObject*, Integer, Integer, bool& Accept) { Accept = false; };
  SimulateMouseMove(G, {}, 320, top + 3);
  SimulateClick(G, 320, top + 3);
  EXPECT_EQ(play->Calls, (std::vector<std::string>{"move 3,1"}));
  // A read-only grid gives its plays nothing.
  G->OnBeforeEdit = nullptr;
  G->SetReadOnly(true);
  play->Calls.clear();
  SimulateMouseMove(G, {}, 320, G->GetRowTop(2) + 3);
  SimulateClick(G, 320, G->GetRowTop(2) + 3);
  EXPECT_EQ(play->Calls, (std::vector<std::string>{"leave 3,1"}));
}

TEST_F(MouseTest, APlaysChangeIsWrittenToItsCell) {
  auto* c = G->Columns()->Add<TPlayColumn>(u"P");
  c->SetColumnType(ctBoolean);
  FillRows(2);
  std::vector<std::string> edits;
  G->OnAfterEdit = [&](TObject*, Integer col, Integer row, const String& v) {
    edits.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + StringToUtf8(v));
  };
  auto* play = static_cast<TRecordingPlay*>(c->Play());
  ASSERT_TRUE(G->PreparePlay(3, 1, false, G->GetCellRect(3, 1)));
  EXPECT_FALSE(play->AsBoolean);
  play->AsBoolean = true;
  play->Change();
  EXPECT_TRUE(G->Cell(3, 1)->AsBoolean());
  EXPECT_EQ(edits.size(), 1u);
  G->OnEditAccept = [](TObject*, Integer, Integer, const String&, bool& Accept) { Accept = false; };
  ASSERT_TRUE(G->PreparePlay(3, 1, false, G->GetCellRect(3, 1)));
  EXPECT_TRUE(play->AsBoolean);
  play->AsBoolean = false;
  play->Change();
  EXPECT_TRUE(G->Cell(3, 1)->AsBoolean());
  EXPECT_EQ(edits.size(), 1u);
}

// --- robustness -----------------------------------------------------------------------------------------

TEST_F(MouseTest, EventsOnAGridWithoutColumnsOrRows) {
  G->Columns()->Clear();
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
    SimulateClick(G, 50, 5, b);
    SimulateClick(G, 50, 50, b);
  }
  SimulateDblClick(G, 50, 50);
  SimulateWheel(G, -WHEEL_DELTA, 5, 5);
  SimulateMouseMove(G, {}, 5, 5);
  SimulateMouseUp(G, mbLeft, {}, 5, 5);  // a release without a press
  EXPECT_EQ(G->GridState(), TGridState{});
}

TEST_F(MouseTest, AHandlerMayFreeTheGrid) {
  FillRows(3);
  TDataGrid** slot = &G;
  G->OnCellClick = [slot](TObject*, Integer, Integer) {
    TDataGrid* g = *slot;
    *slot = nullptr;
    delete g;  // frees this handler too: nothing of it is used afterwards
  };
  SimulateClick(Form->Controls(0), 50, RowY(1));
  EXPECT_EQ(G, nullptr);
}

// A seeded random sequence of presses, moves, releases, double clicks and wheel turns at any
// point, over grids with hidden rows, fixed columns, the input row and multi-selection, in
// both views.
TEST_F(MouseTest, RandomInputEndsInACleanState) {
  std::mt19937 rng(20261212);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto coord = [&](int limit) {
    switch (pick(8)) {
      case 0: return -pick(1000) - 1;
      case 1: return (1 << 30) + pick(1000);
      case 2: return -(1 << 30);
      default: return pick(limit);
    }
  };
  for (int round = 0; round < 8; ++round) {
    G->ClearRows();
    FillRows(pick(40));
    for (Integer r = 0; r < G->RowCount(); r += 3) G->SetRowVisible(r, pick(2) == 0);
    TGridOptions o{goHeader, goGrid};
    for (TGridOption x : {goIndicator, goInput, goFooter, goMultiSelect, goSelectFullRow, goRowResizing,
                          goSecondClickEdit})
      if (pick(2)) o.Include(x);
    G->SetOptions(o);
    G->SetFixedCols(pick(3));
    G->SetGridStyle(round % 2 ? gsSlides : gsReport);
    Col(1)->SetWidth(1 + pick(3));  // a column of one to three pixels
    for (int step = 0; step < 300; ++step) {
      Integer x = coord(520), y = coord(320);
      TMouseButton b = static_cast<TMouseButton>(pick(3));
      TShiftState s;
      if (pick(4) == 0) s.Include(ssShift);
      if (pick(4) == 0) s.Include(ssCtrl);
      switch (pick(7)) {
        case 0: SimulateMouseDown(G, b, s, x, y); break;
        case 1: SimulateMouseUp(G, b, s, x, y); break;
        case 2: SimulateDblClick(G, x, y, s); break;
        case 3: SimulateWheel(G, (pick(2) ? 1 : -1) * pick(1000), x, y, s); break;
        case 4: SimulateMouseDown(G, b, s + TShiftState{ssDouble}, x, y); break;
        default: SimulateMouseMove(G, s + TShiftState{ssLeft}, x, y); break;
      }
      ASSERT_TRUE(Errors.empty()) << Errors.front();
    }
    for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) SimulateMouseUp(G, b, {}, 30, 30);
    TGridState mouseState{gtColumnResizing, gtColumnHeaderDown, gtColumnMoving, gtIndicatorMouseDown,
                          gtRowMoving};
    EXPECT_TRUE((G->GridState() * mouseState).Empty()) << round;
    EXPECT_EQ(G->SizeProgressColumn(), nullptr);
    EXPECT_FALSE(G->ResizingGuidesShown());
    EXPECT_GE(G->SelectedRow(), -1);
    EXPECT_LT(G->SelectedRow(), G->RowCount());
    EXPECT_TRUE(G->SelectedColumn() >= 0 && G->SelectedColumn() < G->Columns()->Count());
    Col(1)->SetWidth(100);
  }
}

}  // namespace
