// Pixels of the paint pass: grid-line styles, selection and sorted-column colours, custom-only
// columns, the order of the paint events, the indicator, corner boxes and input cells. The
// synthetic font service draws glyphs as solid boxes, so text colours are exact.
#include <gtest/gtest.h>

#include "grid/NxDisplays.h"
#include "grid/NxGrid.h"
#include "grid/NxSharedDraw.h"
#include "platform/graphics/FontService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

TColor PixelRgb(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }
TColor Inverted(TColor c) { return static_cast<TColor>(ColorToRGB(c) ^ 0xFFFFFF); }

class TLogGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  std::vector<std::string>* Log = nullptr;
  std::vector<Integer> PreparedColumns;
  bool PrepareCellPaint(Integer ACol, Integer ARow, TCellState State) override {
    PreparedColumns.push_back(ACol);
    if (Log) Log->push_back("prepare " + std::to_string(ACol) + "," + std::to_string(ARow));
    return TDataGrid::PrepareCellPaint(ACol, ARow, State);
  }
};

struct PixelTest : ::testing::Test {
  TSyntheticFontScope Fonts;
  TForm* Form = nullptr;
  TLogGrid* G = nullptr;
  TEdit* Other = nullptr;  // takes the focus away from the grid
  TBitmap Shot;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 420, 320);
    G = new TLogGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 300);
    G->SetColor(clWhite);
    G->SetAppearanceOptions({});
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 302, 100, 16);
    for (int i = 0; i < 3; ++i) {
      TNxCustomColumn* c = G->Columns()->Add<TNxTextColumn>(u"C" + IntToStr(i));
      c->SetColor(clWhite);
      c->SetWidth(80);
    }
  }
  void TearDown() override { delete Form; }
  void Focus(bool On) {
    Form->Show();
    ProcessPendingEvents();
    if (On) G->SetFocus();
    else Other->SetFocus();
    ProcessPendingEvents();
  }
  void Grab() {
    Form->Show();
    ProcessPendingEvents();
    G->Repaint();
    ProcessPendingEvents();
    GrabControl(G, &Shot);
  }
  // Client coordinates (the grab includes the 2-pixel border the grid draws around them).
  TColor Px(Integer x, Integer y) {
    TRect m = G->NonClientMargins();
    return PixelRgb(Shot.Canvas()->Pixel(x + m.Left, y + m.Top));
  }
  bool AnyInRect(const TRect& r, TColor c) {
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if (Px(x, y) == PixelRgb(c)) return true;
    return false;
  }
};

TEST_F(PixelTest, ThreeDimensionalGridLines) {
  G->SetOptions({goHeader, goGrid});
  G->SetAppearanceOptions({ao3DGridLines});
  G->SetGridLinesColor(clRed);
  G->AddRow(3);
  Grab();
  // Rows 18 apart, the first row's top at 19: a highlight line above and left of every cell,
  // the grid colour right and below.
  const TColor hi = PixelRgb(clBtnHighlight);
  EXPECT_EQ(Px(40, 18), hi);   // top line of row 0
  EXPECT_EQ(Px(40, 19), PixelRgb(clWhite));
  EXPECT_EQ(Px(40, 35), PixelRgb(clRed));   // bottom line of row 0
  EXPECT_EQ(Px(40, 36), hi);   // top line of row 1
  EXPECT_EQ(Px(40, 37), PixelRgb(clWhite));
  EXPECT_EQ(Px(0, 25), hi);    // left line of column 0
  EXPECT_EQ(Px(79, 25), PixelRgb(clRed));  // right line of column 0
  EXPECT_EQ(Px(80, 25), hi);   // left line of column 1
  EXPECT_EQ(Px(40, 25), PixelRgb(clWhite));
}

TEST_F(PixelTest, FramedGridLinesAreBlackAtTheEdgesOfTheData) {
  G->SetOptions({goHeader, goGrid});
  G->SetGridLinesStyle(lsFramed);
  G->SetGridLinesColor(clRed);
  G->AddRow(3);
  Grab();
  // Rows 17 apart from y 18: bottom lines at 34, 51, 68.
  EXPECT_EQ(Px(40, 34), PixelRgb(clRed));
  EXPECT_EQ(Px(40, 51), PixelRgb(clRed));
  EXPECT_EQ(Px(40, 68), PixelRgb(clBlack));  // the last row
  EXPECT_EQ(Px(79, 20), PixelRgb(clRed));
  EXPECT_EQ(Px(239, 20), PixelRgb(clBlack));  // the right-side column in an existing row
  EXPECT_EQ(Px(239, 60), PixelRgb(clBlack));
  EXPECT_EQ(Px(239, 75), PixelRgb(clRed));   // the empty area below keeps the grid colour
  EXPECT_EQ(Px(40, 85), PixelRgb(clRed));
  EXPECT_EQ(Px(300, 20), PixelRgb(clWhite));  // the strip right of the columns
}

struct SelectionCase {
  const char* Name;
  bool FullRow, Focused;
  TAppearanceOptions Appearance;
  TColor SelectedCell, OtherCellOfRow;  // clNone: the blended highlight
};

TEST_F(PixelTest, SelectionColours) {
  const TColor sel = TColor(0x00AA00), inactive = TColor(0x808000);
  const TColor blended = BlendRatio(clWhite, clHighlight, 0.25);
  const SelectionCase cases[] = {
      {"cell, focused", false, true, {}, sel, clWhite},
      {"cell, unfocused", false, false, {}, inactive, clWhite},
      {"cell, unfocused, hidden", false, false, {aoHideSelection}, clWhite, clWhite},
      {"cell, focused, hidden", false, true, {aoHideSelection}, sel, clWhite},
      {"row, focused", true, true, {}, sel, sel},
      {"row, unfocused", true, false, {}, inactive, inactive},
      {"row, alpha-blended", true, true, {aoAlphaBlendedSelection}, clNone, clNone},
      {"row, selected cell indicated", true, true, {aoIndicateSelectedCell}, clWhite, sel},
  };
  G->SetGridLinesColor(clRed);
  G->SetSelectionColor(sel);
  G->SetInactiveSelectionColor(inactive);
  G->AddRow(4);
  for (const SelectionCase& k : cases) {
    SCOPED_TRACE(k.Name);
    G->SetOptions(k.FullRow ? TGridOptions{goHeader, goGrid, goSelectFullRow} : TGridOptions{goHeader, goGrid});
    G->SetAppearanceOptions(k.Appearance);
    G->SetSelectedColumn(1);
    G->SetSelectedRow(2);
    Focus(k.Focused);
    ASSERT_EQ(G->Focused(), k.Focused);
    Grab();
    Integer y = 18 + 2 * 17 + 8;
    EXPECT_EQ(Px(120, y), PixelRgb(k.SelectedCell == clNone ? blended : k.SelectedCell));
    EXPECT_EQ(Px(40, y), PixelRgb(k.OtherCellOfRow == clNone ? blended : k.OtherCellOfRow));
    EXPECT_EQ(Px(40, 18 + 8), PixelRgb(clWhite));  // another row
  }
}

TEST_F(PixelTest, SortedColumnStyles) {
  const TColor once = Blend(clBlack, clWhite, 10), twice = Blend(clBlack, once, 10);
  struct {
    TSortedStyle Style;
    bool Indicate;
    TColor Cell, Empty;
  } cases[] = {
      {soDefault, false, clWhite, clWhite},
      {soDefault, true, once, once},
      {soDarker, false, once, clWhite},
      {soDarker, true, twice, once},  // darkened by the colour rule and again by the style
      {soWhite, true, clWhite, once},
  };
  G->SetOptions({goHeader});
  G->Columns()->Item(0)->SetColor(clYellow);
  G->Columns()->Item(1)->SetColor(clWhite);
  G->AddRow(2);
  G->SetSelectedColumn(1);
  G->SetSelectedRow(1);
  Focus(true);
  G->Columns()->Item(1)->SetSorted(true);
  for (auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.Style) * 2 + k.Indicate);
    G->SetSortedStyle(k.Style);
    G->SetAppearanceOptions(k.Indicate ? TAppearanceOptions{aoIndicateSortedColumn} : TAppearanceOptions{});
    Grab();
    EXPECT_EQ(Px(120, 18 + 8), PixelRgb(k.Cell));
    EXPECT_EQ(Px(120, 18 + 2 * 16 + 8), PixelRgb(k.Empty));  // the empty area below the rows
    EXPECT_EQ(Px(120, 18 + 16 + 8), PixelRgb(clHighlight));   // the selected cell keeps the selection
  }
  // soWhite replaces the column's own colour as well.
  G->Columns()->Item(1)->SetSorted(false);
  G->Columns()->Item(0)->SetSorted(true);
  G->SetSortedStyle(soWhite);
  G->SetAppearanceOptions({});
  Grab();
  EXPECT_EQ(Px(40, 18 + 8), PixelRgb(clWhite));
  G->SetSortedStyle(soDefault);
  Grab();
  EXPECT_EQ(Px(40, 18 + 8), PixelRgb(clYellow));
}

TEST_F(PixelTest, CustomOnlyColumnAndEventOrder) {
  std::vector<std::string> log;
  auto cell = [](const char* what, Integer c, Integer r) {
    return std::string(what) + " " + std::to_string(c) + "," + std::to_string(r);
  };
  G->SetOptions({goHeader, goIndicator});
  G->SetIndicatorDrawingOptions(doCustom);
  G->Columns()->Item(1)->SetDrawingOptions(doCustomOnly);
  G->Columns()->Item(1)->SetColor(clYellow);
  G->Columns()->Item(2)->SetDrawingOptions(doCustom);
  G->AddCells({u"aaaa", u"bbbb", u"cccc"});
  std::vector<bool> backgroundDefaults;
  G->OnCellColoring = [&](TObject*, Integer c, Integer r, TColor&, TColor&, TCellState) {
    log.push_back(cell("coloring", c, r));
  };
  G->OnDrawCellBackground = [&](TObject*, Integer c, Integer r, TRect, TCellState, bool& def) {
    log.push_back(cell("background", c, r));
    if (r == 0) backgroundDefaults.push_back(def);
  };
  G->OnCustomDrawCell = [&](TObject*, Integer c, Integer r, TRect, TCellState) { log.push_back(cell("custom", c, r)); };
  G->OnCustomDrawIndicator = [&](TObject*, Integer i, TRect, bool, bool) { log.push_back(cell("indicator", 0, i)); };
  G->OnCustomDrawHeader = [&](TObject*, Integer i, TRect) { log.push_back(cell("header", i, 0)); };
  G->OnPostDraw = [&](TObject*) { log.push_back("post"); };
  Grab();
  log.clear();
  backgroundDefaults.clear();
  G->PreparedColumns.clear();
  G->Log = &log;
  Grab();
  G->Log = nullptr;
  // The first row: each cell's events in the pass order, then the row's indicator.
  std::vector<std::string> firstRow(log.begin(), log.begin() + std::min<std::size_t>(log.size(), 11));
  EXPECT_EQ(firstRow, (std::vector<std::string>{"coloring 0,0", "background 0,0", "prepare 0,0", "coloring 1,0",
                                                "background 1,0", "custom 1,0", "coloring 2,0", "background 2,0",
                                                "prepare 2,0", "custom 2,0", "indicator 0,0"}));
  // Default drawing starts off for the custom-only column only.
  EXPECT_EQ(backgroundDefaults, (std::vector<bool>{true, false, true}));
  // The headers after the body, the post-draw event last.
  auto header = std::find(log.begin(), log.end(), "header 0,0");
  ASSERT_NE(header, log.end());
  EXPECT_EQ(std::find(log.begin(), header, "post"), header);
  EXPECT_TRUE(std::all_of(header, log.end() - 1, [](const std::string& s) { return s.rfind("header", 0) == 0; }));
  EXPECT_EQ(log.back(), "post");
  // The custom-only column gets neither content nor its colour as background.
  EXPECT_EQ(std::count(G->PreparedColumns.begin(), G->PreparedColumns.end(), 1), 0);
  EXPECT_FALSE(AnyInRect(TRect{12 + 80, 18, 12 + 160, 34}, clYellow));
  EXPECT_TRUE(AnyInRect(TRect{12, 18, 12 + 80, 34}, clWindowText));  // the text of column 0
}

TEST_F(PixelTest, IndicatorTriangleAndInversion) {
  G->SetOptions({goHeader, goIndicator, goSelectFullRow, goMultiSelect});
  G->AddRow(5);
  G->SetSelectedRow(1);
  G->SelectRange(3, 3, true);
  ASSERT_TRUE(G->Selected(3));
  Grab();
  const TColor face = PixelRgb(clBtnFace);
  auto top = [](Integer row) { return 18 + row * 16; };
  // An unselected row: the bevel.
  EXPECT_EQ(Px(0, top(2) + 8), PixelRgb(clBtnHighlight));
  EXPECT_EQ(Px(11, top(2) + 8), PixelRgb(clBtnShadow));
  EXPECT_EQ(Px(5, top(2) + 8), face);
  EXPECT_EQ(Px(5, top(2) + 15), PixelRgb(clBtnShadow));
  // The selected row: a triangle of 6 x 11 centred, then the whole cell inverted.
  Integer l = 3, t = top(1) + (16 - 11) / 2;
  EXPECT_EQ(Px(l + 1, t + 5), Inverted(clWindowText));
  EXPECT_EQ(Px(l + 5, t + 5), Inverted(clWindowText));
  EXPECT_EQ(Px(l + 1, t - 1), Inverted(clBtnFace));
  EXPECT_EQ(Px(0, top(1) + 8), Inverted(clBtnHighlight));
  // Another selected row: inverted, no triangle.
  EXPECT_EQ(Px(l + 1, top(3) + 8), Inverted(clBtnFace));
  EXPECT_EQ(Px(11, top(3) + 8), Inverted(clBtnShadow));
}

TEST_F(PixelTest, CornerBoxesAndSplitters) {
  G->SetOptions({goHeader, goIndicator, goInput, goFooter});
  G->AddRow(2);
  Grab();
  const TColor hi = PixelRgb(clBtnHighlight), sh = PixelRgb(clBtnShadow), face = PixelRgb(clBtnFace);
  // Above the indicator: a button face.
  EXPECT_EQ(Px(0, 0), hi);
  EXPECT_EQ(Px(11, 17), sh);
  EXPECT_EQ(Px(5, 8), face);
  // Beside the input row: a button face as well.
  TRect input = G->GetInputRect();
  EXPECT_EQ(Px(0, input.Top), hi);
  EXPECT_EQ(Px(11, input.Bottom - 1), sh);
  EXPECT_EQ(Px(5, (input.Top + input.Bottom) / 2), face);
  // Beside the footer: the classic bevel, shadow on its top line and highlight below it.
  TRect footer = G->GetFooterRect();
  EXPECT_EQ(Px(5, footer.Top), sh);
  EXPECT_EQ(Px(1, footer.Top), face);
  EXPECT_EQ(Px(5, footer.Top + 1), hi);
  EXPECT_EQ(Px(1, footer.Top + 1), face);
  EXPECT_EQ(Px(0, footer.Top + 8), hi);
  EXPECT_EQ(Px(11, footer.Top + 8), sh);
  EXPECT_EQ(Px(5, footer.Bottom - 1), sh);
  EXPECT_EQ(Px(5, footer.Top + 8), face);
  // The 6-pixel splitter under the input row and the 4-pixel one over the footer: buttons.
  EXPECT_EQ(Px(100, input.Bottom - 6), hi);
  EXPECT_EQ(Px(100, input.Bottom - 1), sh);
  EXPECT_EQ(Px(100, footer.Top), hi);
  EXPECT_EQ(Px(100, footer.Top + 3), sh);
}

TEST_F(PixelTest, InputCells) {
  G->SetOptions({goHeader, goGrid, goInput});
  G->AddRow(2);
  for (int i = 0; i < 3; ++i) G->Columns()->Item(i)->SetColor(clYellow);
  G->Columns()->Item(0)->SetInputCaption(u"new");
  G->SetSelectedColumn(1);
  auto member = [&](Integer c) { return G->Columns()->Item(c)->GetMemberRect(ckInput); };
  auto inner = [](TRect r) { return TPoint{r.Right - 4, r.Top + 1}; };
  // Not selected: the column colour, the caption centred in gray.
  Focus(true);
  Grab();
  TRect r0 = member(0);
  EXPECT_EQ(Px(inner(r0).X, inner(r0).Y), PixelRgb(clYellow));
  EXPECT_TRUE(AnyInRect(r0, clGrayText));
  EXPECT_FALSE(AnyInRect(TRect{r0.Left, r0.Top, r0.Left + 20, r0.Bottom}, clGrayText));  // centred
  // Selected with the focus: clHighlight cells, the selected column in its own colour, and a
  // clHighlight strip at the right and bottom of every cell.
  G->SetInputSelected(true);
  Grab();
  TRect r1 = member(1);
  EXPECT_EQ(Px(inner(r0).X, inner(r0).Y), PixelRgb(clHighlight));
  EXPECT_EQ(Px(inner(r1).X, inner(r1).Y), PixelRgb(clYellow));
  EXPECT_EQ(Px(r1.Right - 1, r1.Top + 2), PixelRgb(clHighlight));
  EXPECT_EQ(Px(r1.Left + 5, r1.Bottom - 1), PixelRgb(clHighlight));
  // Without the focus: clBtnFace.
  Focus(false);
  Grab();
  EXPECT_EQ(Px(inner(r0).X, inner(r0).Y), PixelRgb(clBtnFace));
  // The column being typed in is framed, not filled.
  Focus(true);
  G->Columns()->Item(2)->SetInput(true);
  Grab();
  TRect r2 = member(2);
  EXPECT_EQ(Px(r2.Left, r2.Top + 3), PixelRgb(clYellow));
  EXPECT_NE(Px(r2.Left + 5, r2.Top + 3), PixelRgb(clYellow));
  G->Columns()->Item(2)->SetInput(false);
}

TEST_F(PixelTest, PaintingMakesNoCellObjects) {
  // Colours and hint marks are read from the store without a cell object per painted cell.
  G->SetAppearanceOptions({aoHintMarks});
  G->BeginUpdate();
  G->AddRow(1000);
  G->EndUpdate();
  const std::size_t before = G->CellStore()->MemoryUsage();
  Grab();
  G->VertScrollBar()->SetPosition(500);
  Grab();
  EXPECT_EQ(G->CellStore()->MemoryUsage(), before);
}

TEST_F(PixelTest, SlideFramesAndLinesWithGridLines) {
  G->SetGridStyle(gsSlides);
  G->SetOptions({goHeader, goGrid});
  G->SetAppearanceOptions({ao3DGridLines});
  G->SetColor(TColor(0x00FFFF));
  G->SetGridLinesColor(clRed);
  G->AddRow(3);
  G->SetSelectedRow(0);
  Focus(true);
  Grab();
  // The first slide: its top after the top spacing at 19, 80 pixels plus the bottom spacing.
  const Integer top = 19, bottom = top + 80 + 1;
  EXPECT_EQ(Px(200, top - 1), TColor(0x00FFFF));  // the 3-D line in the grid's colour
  EXPECT_EQ(Px(200, bottom - 1), PixelRgb(clRed));      // the grid line closing the slide
  // The two frames of the selected slide run round the whole slide rectangle.
  for (Integer d : {1, 2}) {
    EXPECT_EQ(Px(200, top + d), PixelRgb(clHighlight)) << d;
    EXPECT_EQ(Px(200, bottom - 2 - d), PixelRgb(clHighlight)) << d;
    EXPECT_EQ(Px(d, top + 40), PixelRgb(clHighlight)) << d;
  }
  EXPECT_NE(Px(200, bottom - 2), PixelRgb(clHighlight));
  EXPECT_NE(Px(200, top + 3), PixelRgb(clHighlight));
}

}  // namespace
