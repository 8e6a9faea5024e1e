// Pixel tests of the canvas conventions on bitmaps.
#include <gtest/gtest.h>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp = CreateWhiteBitmap(40, 30);
    c = bmp->Canvas();
  }
  TColor At(int x, int y) { return c->Pixel(x, y); }
  // The row y from x0 to x1 (inclusive) as a string: '#' for colour col, '.' for white,
  // '?' for anything else.
  std::string Row(int y, int x0, int x1, TColor col = clBlack) {
    std::string s;
    for (int x = x0; x <= x1; ++x) {
      TColor p = At(x, y);
      s += p == col ? '#' : p == clWhite ? '.' : '?';
    }
    return s;
  }
  std::string Col(int x, int y0, int y1, TColor col = clBlack) {
    std::string s;
    for (int y = y0; y <= y1; ++y) {
      TColor p = At(x, y);
      s += p == col ? '#' : p == clWhite ? '.' : '?';
    }
    return s;
  }
  TSyntheticFontScope font{50};
  std::unique_ptr<TBitmap> bmp;
  TCanvas* c = nullptr;
};

TEST_F(CanvasTest, FillRectExcludesRightAndBottom) {
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(2, 3, 5, 6));
  EXPECT_EQ(Row(3, 1, 6, clRed), ".###..");
  EXPECT_EQ(Col(2, 2, 7, clRed), ".###..");
  // An inverted or empty rectangle paints nothing.
  c->FillRect(Rect(10, 10, 8, 12));
  c->FillRect(Rect(10, 10, 10, 12));
  EXPECT_EQ(Row(10, 7, 11, clRed), ".....");
}

TEST_F(CanvasTest, LineToLeavesItsLastPixel) {
  c->MoveTo(1, 1);
  c->LineTo(6, 1);
  EXPECT_EQ(Row(1, 0, 7), ".#####..");
  c->MoveTo(2, 3);
  c->LineTo(2, 7);
  EXPECT_EQ(Col(2, 2, 8), ".####..");
  // Backwards: the start pixel is drawn, the end pixel is not.
  c->MoveTo(20, 10);
  c->LineTo(15, 10);
  EXPECT_EQ(Row(10, 14, 21), "..#####.");
  // Diagonal.
  c->MoveTo(30, 20);
  c->LineTo(34, 24);
  EXPECT_EQ(At(30, 20), clBlack);
  EXPECT_EQ(At(33, 23), clBlack);
  EXPECT_EQ(At(34, 24), clWhite);
  EXPECT_EQ(c->PenPos(), Point(34, 24));
}

TEST_F(CanvasTest, PolylineJoinsAndLeavesTheLastPixel) {
  std::vector<TPoint> pts{{1, 1}, {5, 1}, {5, 4}};
  c->Polyline(pts);
  EXPECT_EQ(Row(1, 0, 6), ".#####.");
  EXPECT_EQ(Col(5, 0, 5), ".###..");
}

TEST_F(CanvasTest, RectangleOutlineAndFill) {
  c->Brush()->SetColor(clRed);
  c->Rectangle(2, 2, 8, 6);
  // Outline on x = 2..7, y = 2..5; fill inside.
  EXPECT_EQ(Row(2, 1, 8), ".######.");
  EXPECT_EQ(Row(3, 1, 8, clBlack).substr(0, 2), ".#");
  EXPECT_EQ(At(3, 3), clRed);
  EXPECT_EQ(At(6, 4), clRed);
  EXPECT_EQ(At(7, 4), clBlack);
  EXPECT_EQ(Row(5, 1, 8), ".######.");
  EXPECT_EQ(Row(6, 1, 8), "........");
  // Without a pen the filled area is one pixel smaller on the right and bottom.
  c->Pen()->SetStyle(psClear);
  c->Rectangle(10, 10, 14, 13);
  EXPECT_EQ(Row(10, 9, 14, clRed), ".###..");
  EXPECT_EQ(Col(10, 9, 13, clRed), ".##..");
}

TEST_F(CanvasTest, DashedLineGapsShowTheBackgroundOfASolidBrush) {
  c->Pen()->SetStyle(psDash);
  c->Brush()->SetColor(clLime);  // solid: opaque background in lime
  c->MoveTo(0, 5);
  c->LineTo(30, 5);
  std::string row;
  for (int x = 0; x < 30; ++x) row += At(x, 5) == clBlack ? '#' : At(x, 5) == clLime ? 'g' : '.';
  EXPECT_EQ(row, std::string(18, '#') + std::string(6, 'g') + std::string(6, '#'));
  // A clear brush leaves the gaps alone.
  c->Brush()->SetStyle(bsClear);
  c->MoveTo(0, 8);
  c->LineTo(30, 8);
  EXPECT_EQ(Row(8, 17, 24), "#......#");
}

TEST_F(CanvasTest, PenModesNotAndXorUndoThemselves) {
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 10, 10));
  for (TPenMode m : {pmNot, pmXor}) {
    c->Pen()->SetMode(m);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(0, 4);
    c->LineTo(10, 4);
    EXPECT_EQ(At(3, 4), TColor(0xFFFF00)) << m;  // red inverted: aqua
    c->MoveTo(0, 4);
    c->LineTo(10, 4);
    EXPECT_EQ(At(3, 4), clRed) << m;
  }
  c->Pen()->SetMode(pmNop);
  c->MoveTo(0, 5);
  c->LineTo(10, 5);
  EXPECT_EQ(At(3, 5), clRed);
}

TEST_F(CanvasTest, InvertRectAndFocusRectTwiceRestore) {
  c->InvertRect(Rect(1, 1, 4, 4));
  EXPECT_EQ(At(1, 1), clBlack);
  EXPECT_EQ(At(4, 4), clWhite);
  c->InvertRect(Rect(1, 1, 4, 4));
  EXPECT_EQ(At(1, 1), clWhite);
  c->DrawFocusRect(Rect(5, 5, 15, 12));
  EXPECT_EQ(Row(5, 5, 10), "#.#.#.");
  EXPECT_EQ(At(10, 8), clWhite);  // inside untouched
  c->DrawFocusRect(Rect(5, 5, 15, 12));
  EXPECT_EQ(Row(5, 5, 10), "......");
}

TEST_F(CanvasTest, ClippingSaveAndRestore) {
  c->Brush()->SetColor(clBlue);
  Integer saved = c->SaveDC();
  EXPECT_EQ(c->IntersectClipRect(5, 5, 10, 10), SIMPLEREGION);
  c->ExcludeClipRect(7, 7, 8, 8);
  c->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(At(3, 6), clNone);  // reading outside the clip gives no colour
  TRect box;
  EXPECT_EQ(c->GetClipBox(box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(5, 5, 10, 10));
  EXPECT_TRUE(c->RestoreDC(saved));
  EXPECT_EQ(Row(6, 3, 11, clBlue), "..#####..");
  EXPECT_EQ(At(7, 7), clWhite);  // excluded
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(At(0, 0), clRed);
  EXPECT_FALSE(c->RestoreDC(5));
  // A polygon clip (a triangle).
  std::vector<TPoint> tri{{20, 0}, {30, 0}, {20, 10}};
  c->SelectClipPolygon(tri.data(), 3);
  c->FillRect(Rect(15, 0, 35, 15));
  c->SelectClipRgn(nullptr);
  EXPECT_FALSE(c->HasClip());
  EXPECT_EQ(At(21, 1), clRed);
  EXPECT_EQ(At(29, 8), clWhite);
}

TEST_F(CanvasTest, WindowAndViewportOrigins) {
  c->SetWindowOrg(10, 10);
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(10, 10, 12, 12));
  EXPECT_EQ(At(10, 10), clRed);  // pixel reads go through the same mapping
  c->SetWindowOrg(0, 0);
  EXPECT_EQ(At(0, 0), clRed);
  EXPECT_EQ(At(2, 2), clWhite);
  c->SetViewportOrg(5, 0);
  c->FillRect(Rect(0, 20, 1, 21));
  c->SetViewportOrg(0, 0);
  EXPECT_EQ(At(5, 20), clRed);
}

TEST_F(CanvasTest, HatchBrushes) {
  c->Brush()->SetColor(clBlack);
  c->Brush()->SetStyle(bsHorizontal);
  c->FillRect(Rect(0, 0, 16, 16));
  int rows = 0;
  for (int y = 0; y < 16; ++y)
    if (Row(y, 0, 15) == std::string(16, '#')) ++rows;
    else EXPECT_EQ(Row(y, 0, 15), std::string(16, '.')) << y;
  EXPECT_EQ(rows, 2);  // one line every 8 pixels
}

TEST_F(CanvasTest, PixelsReadAndWrite) {
  c->SetPixel(3, 4, clPurple);
  EXPECT_EQ(c->Pixel(3, 4), clPurple);
  EXPECT_EQ(c->Pixel(-1, 0), clNone);
  EXPECT_EQ(c->Pixel(40, 0), clNone);
}

TEST_F(CanvasTest, TextIsPlacedFromTheTopOfTheCell) {
  c->Font()->SetHeight(-10);  // em 10: ascent 8, descent 2, 5 pixels a character
  c->Brush()->SetStyle(bsClear);
  EXPECT_EQ(c->TextWidth(u"abc"), 15);
  EXPECT_EQ(c->TextHeight(u"abc"), 10);
  c->TextOut(5, 5, u"AB");
  // Glyph boxes: x 5..8 and 10..13, rows 6..12 (top + 1 to the baseline at 13).
  EXPECT_EQ(Row(8, 4, 15), ".####.####..");
  EXPECT_EQ(Col(6, 4, 14), "..#######..");
  EXPECT_EQ(c->PenPos(), Point(15, 5));
}

TEST_F(CanvasTest, TextAlignmentAndOpaqueBackground) {
  c->Font()->SetHeight(-10);
  c->Brush()->SetColor(clYellow);  // solid brush: the text cell is filled
  c->SetTextAlign(TA_RIGHT | TA_BASELINE);
  c->TextOut(30, 20, u"X");
  // Cell: x 25..29, y 12..21 (baseline 20 - ascent 8 .. + descent 2).
  EXPECT_EQ(At(25, 12), clYellow);
  EXPECT_EQ(At(29, 21), clYellow);
  EXPECT_EQ(At(24, 15), clWhite);
  EXPECT_EQ(At(25, 22), clWhite);
  EXPECT_EQ(At(26, 15), clBlack);  // the glyph
  // ExtTextOut with an advance array and a clipping rectangle.
  c->SetTextAlign(TA_LEFT | TA_TOP);
  c->Brush()->SetStyle(bsClear);
  Integer dx[] = {8, 8};
  TRect clip = Rect(0, 0, 9, 30);
  c->ExtTextOut(0, 0, ETO_CLIPPED, &clip, u"AB", dx);
  EXPECT_EQ(At(3, 4), clBlack);
  EXPECT_EQ(At(8, 4), clBlack);  // the second glyph starts at 8
  EXPECT_EQ(At(9, 4), clWhite);  // and is clipped at 9
}

TEST_F(CanvasTest, PartialExtentsAndFit) {
  c->Font()->SetHeight(-10);
  Integer ext[4];
  Integer fit = 0;
  TSize sz;
  c->GetTextExtentExPoint(u"abcd", 12, &fit, ext, sz);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(ext[0], 5);
  EXPECT_EQ(ext[3], 20);
  EXPECT_EQ(sz.cx, 20);
  c->SetTextCharacterExtra(1);
  EXPECT_EQ(c->TextWidth(u"ab"), 12);
  TTextMetric tm;
  c->GetTextMetrics(tm);
  EXPECT_EQ(tm.tmAscent, 8);
  EXPECT_EQ(tm.tmHeight, 10);
}

TEST_F(CanvasTest, DrawTextFlags) {
  c->Font()->SetHeight(-10);
  // Word break at blanks: "aaa bbb ccc" in 45 pixels -> "aaa bbb" (35) and "ccc".
  TRect r = Rect(0, 0, 45, 100);
  EXPECT_EQ(c->DrawText(String(u"aaa bbb ccc"), r, DT_WORDBREAK | DT_CALCRECT), 20);
  EXPECT_EQ(r, Rect(0, 0, 35, 20));
  // A word wider than the box stays whole without DT_EDITCONTROL.
  r = Rect(0, 0, 12, 100);
  c->DrawText(String(u"abcdef gh"), r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r, Rect(0, 0, 30, 20));
  // End ellipsis with DT_MODIFYSTRING.
  String t = u"abcdefgh";
  r = Rect(0, 0, 30, 10);
  c->DrawText(t, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(t, u"abc...");
  // Path ellipsis keeps the last part of the path.
  t = u"/home/user/docs/file.txt";
  r = Rect(0, 0, 80, 10);
  c->DrawText(t, r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(t, u"/hom.../file.txt");
  // Prefix: "&&" shows one ampersand, "&x" shows x.
  r = Rect(0, 0, 100, 10);
  c->DrawText(String(u"a&&b&c"), r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Right, 20);
  r = Rect(0, 0, 100, 10);
  c->DrawText(String(u"a&&b&c"), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r.Right, 30);
  // The prefixed character is underlined one pixel below the baseline.
  c->Brush()->SetStyle(bsClear);
  r = Rect(0, 20, 40, 30);
  c->DrawText(String(u"a&bc"), r, DT_SINGLELINE);
  EXPECT_EQ(Row(29, 0, 16), ".....#####.......");  // under "b": x 5..9, y 20 + 8 + 1
  // Vertical centre and right alignment of a single line.
  c->Brush()->SetStyle(bsClear);
  r = Rect(0, 0, 40, 30);
  c->DrawText(String(u"W"), r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  // Cell: x 35..39, y 10..19; glyph rows 11..17.
  EXPECT_EQ(At(36, 11), clBlack);
  EXPECT_EQ(At(36, 10), clWhite);
  EXPECT_EQ(At(34, 14), clWhite);
}

TEST_F(CanvasTest, CanvasWithoutDeviceMeasuresButCannotDraw) {
  TCanvas plain;
  plain.Font()->SetHeight(-20);
  EXPECT_EQ(plain.TextWidth(u"ab"), 20);
  EXPECT_THROW(plain.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  EXPECT_EQ(plain.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_FALSE(plain.IsPrinter());
}

TEST_F(CanvasTest, CopyRectAndDrawBitmap) {
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 2, 2));
  c->CopyRect(Rect(10, 10, 14, 14), c, Rect(0, 0, 2, 2));  // doubled
  EXPECT_EQ(At(13, 13), clRed);
  EXPECT_EQ(At(14, 14), clWhite);
  TBitmap small(3, 3, pf24bit);
  small.Canvas()->Brush()->SetColor(clBlue);
  small.Canvas()->FillRect(Rect(0, 0, 3, 3));
  c->Draw(20, 20, &small);
  EXPECT_EQ(At(22, 22), clBlue);
  EXPECT_EQ(At(23, 23), clWhite);
  c->StretchDraw(Rect(30, 0, 36, 6), &small);
  EXPECT_EQ(At(35, 5), clBlue);
  EXPECT_EQ(At(36, 6), clWhite);
  // Nearest-pixel scaling keeps hard edges; HALFTONE blends them.
  TBitmap two(2, 1, pf24bit);
  two.Canvas()->SetPixel(0, 0, clBlack);
  two.Canvas()->SetPixel(1, 0, clWhite);
  c->StretchDraw(Rect(0, 20, 8, 21), &two);
  EXPECT_EQ(Row(20, 0, 7), "####....");
  EXPECT_EQ(c->SetStretchBltMode(HALFTONE), COLORONCOLOR);
  c->StretchDraw(Rect(0, 22, 8, 23), &two);
  EXPECT_EQ(Row(22, 0, 7).find('?') != std::string::npos, true);
}

TEST_F(CanvasTest, EllipseStaysInsideItsBox) {
  c->Brush()->SetColor(clRed);
  c->Ellipse(2, 2, 12, 10);
  EXPECT_EQ(At(7, 6), clRed);  // centre filled
  for (int x = 0; x < 14; ++x) {
    EXPECT_EQ(At(x, 1), clWhite);
    EXPECT_EQ(At(x, 10), clWhite);
  }
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(At(1, y), clWhite);
    EXPECT_EQ(At(12, y), clWhite);
  }
  EXPECT_EQ(At(7, 2), clBlack);  // top of the outline
  EXPECT_EQ(At(7, 9), clBlack);  // bottom of the outline
}

}  // namespace

namespace {

TEST_F(CanvasTest, RotatedTextRunsUpwards) {
  auto b = CreateWhiteBitmap(40, 60);
  TCanvas* rc = b->Canvas();
  rc->Font()->SetHeight(-10);
  rc->Font()->SetOrientation(900);  // 90 degrees counter-clockwise
  rc->Brush()->SetStyle(bsClear);
  rc->TextOut(10, 50, u"AB");
  // The text runs from (10, 50) upwards; the cell lies to the right of x = 10.
  int top = 100, bottom = -1, left = 100, right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x)
      if (rc->Pixel(x, y) == clBlack) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(top, 40);  // two characters of 5 pixels: y from 40 to 49
  EXPECT_LE(bottom, 49);
  EXPECT_GE(left, 10);
  EXPECT_LE(right, 19);
}

TEST_F(CanvasTest, ThickPensAndInsideFrame) {
  c->Pen()->SetWidth(3);
  c->MoveTo(5, 10);
  c->LineTo(25, 10);
  // A 3-pixel pen centred on the line.
  EXPECT_EQ(Col(15, 8, 12), ".###.");
  c->Pen()->SetStyle(psInsideFrame);
  c->Brush()->SetColor(clRed);
  c->Rectangle(2, 15, 12, 25);
  EXPECT_EQ(Row(20, 1, 12, clBlack), ".###????###.");
  EXPECT_EQ(At(6, 20), clRed);
}

}  // namespace

namespace {

TEST_F(CanvasTest, GeometricPensWithUserDashes) {
  // A one-pixel pattern of one on, one off with flat caps: every other pixel.
  c->Pen()->SetGeometric(true);
  c->Pen()->SetStyle(psUserStyle);
  c->Pen()->SetEndCap(pecFlat);
  c->Pen()->SetUserDash({1, 1});
  c->Brush()->SetStyle(bsClear);
  c->MoveTo(0, 5);
  c->LineTo(10, 5);
  EXPECT_EQ(Row(5, 0, 9), "#.#.#.#.#.");
  // Squares of the pen's width, as wide apart.
  c->Pen()->SetWidth(3);
  c->Pen()->SetUserDash({3, 3});
  c->MoveTo(0, 15);
  c->LineTo(18, 15);
  EXPECT_EQ(Row(15, 0, 17), "###...###...###...");
  EXPECT_EQ(Col(1, 13, 17), ".###.");
  EXPECT_THROW(c->Pen()->SetUserDash(std::vector<Cardinal>(17, 1)), EInvalidGraphicOperation);
}

TEST_F(CanvasTest, EdgesFrameControlsAndSavedTools) {
  TRect r = Rect(2, 2, 12, 10);
  c->DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
  EXPECT_EQ(r, Rect(4, 4, 10, 8));  // two layers taken off every side
  EXPECT_EQ(At(2, 2), TColor(ColorToRGB(cl3DLight)));
  EXPECT_EQ(At(11, 9), TColor(ColorToRGB(cl3DDkShadow)));
  EXPECT_EQ(At(3, 3), TColor(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(At(10, 8), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(At(6, 6), TColor(ColorToRGB(clBtnFace)));
  // The canvas's own tools are untouched by the frame drawing.
  c->Brush()->SetColor(clLime);
  c->DrawFrameControl(Rect(20, 2, 33, 15), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_EQ(c->Brush()->Color(), clLime);
  int ink = 0;
  for (int y = 4; y < 13; ++y)
    for (int x = 22; x < 31; ++x) ink += At(x, y) == TColor(ColorToRGB(clBtnText));
  EXPECT_GT(ink, 10);  // the tick
  // SaveDC keeps the tools and the alignment.
  c->Pen()->SetColor(clRed);
  c->SetTextAlign(TA_BASELINE);
  Integer level = c->SaveDC();
  c->Pen()->SetColor(clBlue);
  c->SetTextAlign(TA_RIGHT);
  c->RestoreDC(level);
  EXPECT_EQ(c->Pen()->Color(), clRed);
  EXPECT_EQ(c->GetTextAlign(), TA_BASELINE);
}

TEST_F(CanvasTest, PieAndArcStayInTheirQuadrant) {
  c->Brush()->SetColor(clRed);
  // The upper-right quarter of the circle in (0,0)-(21,21), counter-clockwise from 3 to 12 o'clock.
  c->Pie(0, 0, 21, 21, 21, 10, 10, 0);
  EXPECT_EQ(At(15, 5), clRed);
  EXPECT_EQ(At(5, 5), clWhite);
  EXPECT_EQ(At(5, 15), clWhite);
  EXPECT_EQ(At(15, 15), clWhite);
}

}  // namespace

namespace {

TEST_F(CanvasTest, LinesFarBeyondTheSurfaceAreClippedKeepingTheirPattern) {
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetStyle(psDash);
  c->MoveTo(-100, 5);
  c->LineTo(30, 5);
  // 100 pixels of the 24-pixel pattern lie left of the surface: it resumes 4 pixels in.
  EXPECT_EQ(Row(5, 0, 21), std::string(14, '#') + std::string(6, '.') + "##");
  // Enormous coordinates finish at once and still draw the visible part.
  c->Pen()->SetStyle(psSolid);
  c->MoveTo(-100000000, 10);
  c->LineTo(100000000, 10);
  EXPECT_EQ(Row(10, 0, 39), std::string(40, '#'));
  c->MoveTo(-50000000, -50000000);
  c->LineTo(50000000, 50000000);
  EXPECT_EQ(At(20, 20), clBlack);
  c->DrawFocusRect(Rect(-100000000, -100000000, 100000000, 100000000));
  c->Ellipse(-100000000, -100000000, 100000000, 100000000);
}

}  // namespace

namespace {

// Long wide polylines (jagged, so that they go out in pieces where that keeps the pixels):
// every vertex and every segment is drawn, the closing segment only when closed, and an
// inverting pen still inverts each pixel once, at the vertices too.
TEST(CanvasWidePolylines, EverySegmentOnceWhateverTheLength) {
  struct Case {
    size_t points;
    bool closed;
    TPenMode mode;
  } cases[] = {
      {24, false, pmCopy}, {25, false, pmCopy}, {47, false, pmCopy}, {48, false, pmCopy}, {49, false, pmCopy},
      {100, false, pmCopy}, {24, true, pmCopy}, {25, true, pmCopy}, {100, true, pmCopy}, {100, false, pmXor},
      {100, true, pmXor},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.points << (k.closed ? " closed" : " open") << " mode " << int(k.mode));
    auto bmp = CreateWhiteBitmap(260, 64);
    TCanvas* c = bmp->Canvas();
    c->Pen()->SetWidth(3);
    c->Pen()->SetColor(clRed);
    c->Pen()->SetMode(k.mode);
    c->Brush()->SetColor(clBlue);
    // Both ends on row 55; the zigzag between them stays within rows 10 to 45.
    std::vector<TPoint> pts;
    for (size_t i = 0; i < k.points; ++i) {
      const Integer x = 4 + Integer(i) * 2;
      pts.push_back({x, i == 0 || i + 1 == k.points ? 55 : (i % 2 ? 10 : 45)});
    }
    if (k.closed) {
      c->Brush()->SetStyle(bsClear);
      c->Polygon(pts);
    } else {
      c->Polyline(pts);
    }
    // XOR with red on white gives cyan, copy gives red.
    const TColor ink = k.mode == pmXor ? TColor(0xFFFF00) : clRed;
    auto inked = [&](Integer x, Integer y) { return (c->Pixel(x, y) & 0xFFFFFF) == ink; };
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_TRUE(inked(pts[i].X, pts[i].Y)) << "vertex " << i;
      if (i + 1 < pts.size()) {
        const TPoint mid{(pts[i].X + pts[i + 1].X) / 2, (pts[i].Y + pts[i + 1].Y) / 2};
        EXPECT_TRUE(inked(mid.X, mid.Y)) << "segment " << i;
      }
    }
    const Integer closingMid = (pts.front().X + pts.back().X) / 2;
    EXPECT_EQ(inked(closingMid, 55), k.closed) << "closing segment";
    EXPECT_TRUE((c->Pixel(pts.back().X + 4, 30) & 0xFFFFFF) == clWhite);
  }
}

}  // namespace
