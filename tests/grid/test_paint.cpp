// The grid's paint pass: pixels of the report and slides views and its cost.
#include <gtest/gtest.h>

#include <random>

#include "grid/NxDisplays.h"
#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

// Draws the grid on a real form and compares the pixels it leaves with expected colours, and
// counts the cells a repaint prepares and the errors it reports. The fixture builds a white grid
// of three text columns; a test sets options and rows, calls Grab to paint and copy the control
// into Shot, then reads Shot through Px. Px therefore shows the state at the last Grab, and a
// later change to the grid needs another one. The grid subclass counts the calls of the cell
// preparation hook and leaves the work to the base class. The last tests cover random settings,
// the border and best-fit sizes.
class TCountGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  Integer Prepared = 0;
  bool PrepareCellPaint(Integer ACol, Integer ARow, TCellState State) override {
    ++Prepared;
    return TDataGrid::PrepareCellPaint(ACol, ARow, State);
  }
};

struct PaintTest : ::testing::Test {
  TForm* Form = nullptr;
  // Created with Form as its owner, so deleting the form in TearDown frees it; it must not be
  // deleted separately.
  TCountGrid* G = nullptr;
  TBitmap Shot;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 420, 320);
    G = new TCountGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 300);
    G->SetColor(clWhite);
    for (int i = 0; i < 3; ++i) G->Columns()->Add<TNxTextColumn>(u"C" + IntToStr(i));
    // White columns on a white grid mean that a pixel of another colour in the body comes from a
    // line, a selection or a text.
    for (int i = 0; i < 3; ++i) G->Columns()->Item(i)->SetColor(clWhite);
  }
  void TearDown() override { delete Form; }
  void Grab() {
    Form->Show();
    // The events of the first showing are handled before the explicit repaint, and those of the
    // repaint before the copy, so Shot holds a finished pass with the current settings.
    ProcessPendingEvents();
    G->Repaint();
    ProcessPendingEvents();
    GrabControl(G, &Shot);
  }
  // Client coordinates: the grab includes the 2-pixel border the grid draws around them.
  TColor Px(Integer x, Integer y) {
    // With the usual margins of 2, Px(40, 0) reads pixel (42, 2) of Shot.
    TRect m = G->NonClientMargins();
    return static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(x + m.Left, y + m.Top)));
  }
};

TEST_F(PaintTest, ReportViewRowsHeaderAndSelection) {
  G->SetOptions({goHeader, goGrid, goSelectFullRow});
  G->SetAppearanceOptions({});  // selection shown without the focus
  G->SetGridLinesColor(clRed);
  G->AddRow(5);
  G->SetSelectedRow(1);
  Grab();
  // Header band: the classic raised header, highlight on top.
  EXPECT_EQ(Px(40, 0), TColor(ColorToRGB(clBtnHighlight)));
  // The header takes y 0 to 17, so this is its bottom line and the body starts at 18.
  EXPECT_EQ(Px(40, 17), TColor(ColorToRGB(clBtnShadow)));
  // Rows 17 apart with the grid line at the bottom of each row (body at 18).
  EXPECT_EQ(Px(40, 18 + 16), TColor(0x0000FF));
  // The second row starts at 18 + 17 = 35 and its grid line is 16 pixels further down, at 51.
  EXPECT_EQ(Px(40, 18 + 17 + 16), TColor(0x0000FF));
  EXPECT_EQ(Px(79, 20), TColor(0x0000FF));  // right grid line of column 0
  // The selected row in the selection colour (the inactive one without the focus), others white.
  EXPECT_EQ(Px(40, 18 + 17 + 5), TColor(ColorToRGB(G->Focused() ? clHighlight : clBtnFace)));
  EXPECT_EQ(Px(40, 18 + 5), TColor(0xFFFFFF));
  EXPECT_EQ(G->LastRow() >= 5, true);
}

TEST_F(PaintTest, EmptyAreaAndCaption) {
  G->SetOptions({goHeader, goGrid});
  G->SetGridLinesStyle(lsActiveRows);
  G->SetGridLinesColor(clRed);
  G->SetCaption(u"Nothing here");
  Grab();
  // lsActiveRows: no lines in the empty area; the caption is drawn centred below the header.
  bool red = false, text = false;
  // The scan starts below the header, whose shading would count as text, and covers the width of
  // the three columns, 3 * 80 = 240.
  for (Integer y = 18; y < 150; ++y)
    for (Integer x = 0; x < 240; ++x) {
      TColor c = Px(x, y);
      red |= c == TColor(0x0000FF);
      // Whatever is neither white nor the red of the lines counts as text, so blended glyph edges
      // are enough.
      text |= c != TColor(0xFFFFFF) && c != TColor(0x0000FF);
    }
  EXPECT_FALSE(red);
  EXPECT_TRUE(text);
}

TEST_F(PaintTest, PasswordColumnIsMasked) {
  auto* pw = static_cast<TNxTextColumn*>(G->Columns()->Item(0));
  pw->SetPasswordChar(u'*');
  G->AddCells({u"secret", u"x", u"y"});
  TCellInfo info;
  info.AsString = u"secret";
  // One mask character for each character of the text: six letters give six asterisks.
  EXPECT_EQ(pw->GetDrawText(info), u"******");
  // The painter draws the draw text: the canvas receives the masked text.
  TBitmap b(80, 16, pf24bit);
  TColumnDisplay* d = pw->Display();
  // The display draws from its own fields, so the canvas, rectangle and text are set before Paint.
  d->Canvas = b.Canvas();
  d->ClientRect = TRect{0, 0, 80, 16};
  d->AsString = u"secret";
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 80, 16});
  d->Paint();
  TBitmap expect(80, 16, pf24bit);
  expect.Canvas()->Brush()->SetColor(clWhite);
  expect.Canvas()->FillRect(TRect{0, 0, 80, 16});
  // The same display draws the reference picture, so font and placement agree and the two bitmaps
  // can differ only by the text drawn.
  d->Canvas = expect.Canvas();
  d->DrawContentText(u"******", d->GetContentRect());
  // ASSERT_EQ leaves the test at the first differing pixel, instead of reporting up to 80 * 16 of
  // them.
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 80; ++x) ASSERT_EQ(b.Canvas()->Pixel(x, y), expect.Canvas()->Pixel(x, y)) << x << "," << y;
}

TEST_F(PaintTest, OnlyCellsOnScreenArePrepared) {
  G->BeginUpdate();
  G->AddRow(100000);
  G->EndUpdate();
  Grab();
  // Cleared after Grab so that the limit below applies to this one repaint and not to the passes
  // made while showing the form.
  G->Prepared = 0;
  G->Repaint();
  ProcessPendingEvents();
  // Rounded down and then one more for a row cut off at the bottom: a body 278 pixels high gives
  // 17 + 1 = 18 rows, and a limit of 3 * 19 = 57 cells.
  Integer rowsOnScreen = G->GetBodyRect().Height() / 16 + 1;
  EXPECT_GT(G->Prepared, 0);
  EXPECT_LE(G->Prepared, 3 * (rowsOnScreen + 1));
}

TEST_F(PaintTest, HandlerExceptionReportedOnceAndPassCompletes) {
  G->AddRow(10);
  Integer errors = 0;
  Application->OnException = [&](TObject*, const Exception&) { ++errors; };
  Integer colorings = 0;
  G->OnCellColoring = [&](TObject*, Integer, Integer, TColor&, TColor&, TCellState) {
    ++colorings;
    // Thrown for each cell coloured, yet the pass has to go on to further cells, report one error
    // and still reach OnPostDraw.
    throw Exception(u"bad handler");
  };
  bool posted = false;
  G->OnPostDraw = [&](TObject*) { posted = true; };
  Grab();
  // The passes inside Grab reported errors of their own; clearing both values leaves just the pass
  // below to be judged.
  errors = 0;
  posted = false;
  G->Repaint();  // one more pass
  ProcessPendingEvents();
  // The handler captures locals by reference, so it must be removed before they go out of scope.
  Application->OnException = nullptr;
  EXPECT_GT(colorings, 1);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(posted);
}

TEST_F(PaintTest, SlidesViewPaints) {
  G->SetGridStyle(gsSlides);
  G->AddRow(3);
  G->Columns()->Item(0)->SetSlideCaption(u"Name");
  G->SetSelectedRow(0);
  Grab();
  // The selected slide gets two frames (soFrame) in the selection colour.
  TColor frame = TColor(ColorToRGB(G->Focused() ? clHighlight : clBtnFace));
  // The header still takes 18 pixels; the frames lie 1 and 2 pixels inside the slide's top, and
  // the pixel at 5 is already past them.
  EXPECT_EQ(Px(200, 18 + 1), frame);
  EXPECT_EQ(Px(200, 18 + 2), frame);
  EXPECT_NE(Px(200, 18 + 5), frame);
  EXPECT_EQ(G->LastRow() >= 1, true);
}

TEST_F(PaintTest, StyleDisplaysAndSortArrow) {
  for (THeaderStyle s : {hsAuto, hsFlatBorders, hsOffice2007, hsOffice2010, hsOldStyle, hsOutlook, hsVista}) {
    G->SetHeaderStyle(s);
    EXPECT_EQ(G->CurrentStyleDisplay(), G->StyleDisplayOf(s));
  }
  G->SetHeaderStyle(hsAuto);
  TStyleDisplay* d = G->CurrentStyleDisplay();
  TBitmap b(40, 20, pf24bit);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 40, 20});
  d->SetCanvas(b.Canvas());
  // Without themes the arrow is drawn in the classic button colours checked below.
  d->SetEnableThemes(false);
  d->DrawSortArrow(10, 5, true);
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(b.Canvas()->Pixel(10, 11))), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(b.Canvas()->Pixel(16, 10))), TColor(ColorToRGB(clBtnHighlight)));
  // Footer text: the float mask formats "3" as "3.00", a non-number as "0.00".
  TNxCustomColumn* c = G->Columns()->Item(0);
  c->Footer()->SetFormatMaskKind(mkFloat);
  c->Footer()->SetFormatMask(u"0.00");
  c->Footer()->SetCaption(u"3");
  EXPECT_EQ(TStyleDisplay::FooterText(c), u"3.00");
  c->Footer()->SetCaption(u"abc");
  EXPECT_EQ(TStyleDisplay::FooterText(c), u"0.00");
  // The surrounding texts are added after formatting, so they do not disturb the number: "abc"
  // still gives 0.00 between them.
  c->Footer()->SetTextBefore(u"= ");
  c->Footer()->SetTextAfter(u" $");
  EXPECT_EQ(TStyleDisplay::FooterText(c), u"= 0.00 $");
  // The bitmap dies with this test body, before TearDown deletes the grid, so the display must not
  // keep its canvas.
  d->SetCanvas(nullptr);
}

TEST_F(PaintTest, RandomOptionsSizesAndTextsPaintWithoutCrash) {
  // A fixed seed repeats the same sequence of numbers on each run. No pixels are compared here:
  // the test asks that nothing crashes and that no exception reaches the application.
  std::mt19937 rng(99);
  auto pick = [&](Integer n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)); };
  std::vector<String> errors;
  Application->OnException = [&](TObject*, const Exception& e) { errors.push_back(e.Message()); };
  Form->Show();
  G->AddRow(30);
  String longText(10000, u'W');
  // Larger than any header size tried below, which ends at 39.
  TBitmap bigGlyph(64, 64, pf32bit);
  String midText(300, u'M');
  for (int round = 0; round < 10; ++round) {
    SetThemeServiceKind(pick(2) ? tskToolkit : tskNone);
    G->SetGridStyle(pick(3) == 0 ? gsSlides : gsReport);
    G->SetOptions(TGridOptions::FromBits(rng() & 0x3FFFF));
    G->SetAppearanceOptions(TAppearanceOptions::FromBits(rng() & 0x3FF));
    G->SetGridLinesStyle(static_cast<TGridLinesStyle>(pick(6)));
    G->SetHeaderSize(pick(3) == 0 ? 0 : pick(40));
    G->SetFooterSize(pick(3) == 0 ? 0 : pick(40));
    G->SetInputSize(pick(30));
    G->SetRowSize(1 + pick(30));
    G->SetSortedStyle(static_cast<TSortedStyle>(pick(3)));
    G->SetFixedCols(pick(3));
    G->SetCaption(pick(4) == 0 ? longText : String(u"empty"));
    for (Integer c = 0; c < G->Columns()->Count(); ++c) {
      TNxCustomColumn* col = G->Columns()->Item(c);
      col->SetWidth(pick(4) == 0 ? 1 : 1 + pick(200));
      col->Header()->SetCaption(pick(2) ? midText : String(u"h"));
      col->Header()->SetGlyph(pick(3) == 0 ? &bigGlyph : nullptr);
      col->Header()->SetDisplayMode(static_cast<TDisplayMode>(pick(3)));
      col->Header()->SetAlignment(static_cast<TAlignment>(pick(3)));
      col->Footer()->SetFormatMask(pick(2) ? String(u"#,##0.00;(0);'x'") : String(u"!>LL;0;_"));
      // Chosen separately from the mask, so a text mask also meets the float kind and a number
      // mask the text kind.
      col->Footer()->SetFormatMaskKind(pick(2) ? mkText : mkFloat);
      col->Footer()->SetCaption(pick(2) ? String(u"12.5") : midText);
      col->SetDrawingOptions(static_cast<TDrawingOptions>(pick(4)));
      col->SetSorted(pick(4) == 0);
    }
    if (pick(4) == 0) G->SetCells(pick(3), pick(30), longText);
    G->SetSelectedRow(pick(30));
    G->VertScrollBar()->SetPosition(pick(30));
    // A width or height of 1 is less than the two 2-pixel borders together, which leaves no client
    // area.
    G->SetBounds(0, 0, pick(5) == 0 ? 1 : 1 + pick(500), pick(5) == 0 ? 1 : 1 + pick(400));
    G->Repaint();
    ProcessPendingEvents();
  }
  // The theme setting is not part of the form, so TearDown would not undo it for the tests that
  // follow.
  SetThemeServiceKind(tskNone);
  Application->OnException = nullptr;
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : StringToUtf8(errors.front()));
}

TEST_F(PaintTest, BorderEdgeAndOfficeFrame) {
  Grab();
  EXPECT_EQ(G->NonClientMargins(), (TRect{2, 2, 2, 2}));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(0, 0))), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(1, 1))), TColor(ColorToRGB(clWindowFrame)));
  // The sunken edge: highlight outside and face inside at the bottom-right.
  Integer w = Shot.Width(), h = Shot.Height();
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(w - 1, h - 1))), TColor(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(w - 2, h / 2))), TColor(ColorToRGB(clBtnFace)));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(0, h / 2))), TColor(ColorToRGB(clBtnShadow)));
  G->SetHeaderStyle(hsOffice2007);
  Grab();
  // TColor holds blue in the high byte: 0xCF9365 is red 101, green 147, blue 207.
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(Shot.Canvas()->Pixel(0, 0))), TColor(0xCF9365));
  G->SetBorderStyle(bsNone);
  EXPECT_EQ(G->NonClientMargins(), TRect{});
}

TEST_F(PaintTest, BestFitWidths) {
  TNxCustomColumn* c = G->Columns()->Item(0);
  c->SetPadding(3);
  G->BestFitColumn(0, bfCells);
  // Content width plus the padding on both sides plus 5: here 8 + 6 + 5 = 19.
  EXPECT_EQ(c->Width(), 8 + 2 * 3 + 5);  // no rows: the starting 8
  G->BestFitColumn(0, bfHeader);
  TCanvas* canvas = G->Canvas();
  // TextWidth measures in the canvas's current font, so the grid's font is set for the caption
  // and, further down, the column's font for the cell.
  canvas->Font()->Assign(G->Font());
  Integer header = canvas->TextWidth(u"C0");
  EXPECT_EQ(c->Width(), header + 2 * 3 + 5);
  G->AddCells({u"a much longer text than the caption", u"", u""});
  G->BestFitColumn(0, bfBoth);
  canvas->Font()->Assign(c->Font());
  EXPECT_GE(c->Width(), canvas->TextWidth(u"a much longer text than the caption") + 2 * 3 + 5);
  // Rows: at least RowSize; a two-line text grows the row.
  auto* multi = static_cast<TNxTextColumn*>(G->Columns()->Item(1));
  multi->SetMultiLine(true);
  G->SetCells(1, 0, u"one\r\ntwo");
  G->BestFitRow(0, 1);
  EXPECT_GT(G->RowHeight(0), 16);
  // Column 2 of this row is empty, so fitting to it shrinks the row back to 16.
  G->BestFitRow(0, 2);
  EXPECT_EQ(G->RowHeight(0), 16);
}

}  // namespace
