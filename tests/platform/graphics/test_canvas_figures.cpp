// Figures drawn with the platform's pixel rules: ellipses and rounded rectangles symmetric in
// their box (right and bottom edges excluded) with the fill meeting the outline, the pen's
// mode applied to interiors (each pixel of a figure drawn once), even pen widths lying one
// pixel more before the line than after it, and hatches anchored at the brush origin. Each case is drawn on
// a bitmap directly and through the recording canvas replayed on a bitmap (also after the
// stored form's save and load); all must give the same pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <set>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/graphics/draw_ways.h"

namespace {

// Pixels of colour c inside the box, as "x,y" strings.
std::set<std::pair<int, int>> PixelsOf(TBitmap& b, TColor c, const TRect& box) {
  std::set<std::pair<int, int>> r;
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x)
      if (b.Canvas()->Pixel(x, y) == c) r.insert({x, y});
  return r;
}

// Checks that the figure's pixels in Box are symmetric about both axes of the box.
void ExpectSymmetric(TBitmap& b, const TRect& box, const std::string& what) {
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x) {
      const int mx = box.Left + box.Right - 1 - x, my = box.Top + box.Bottom - 1 - y;
      ASSERT_EQ(b.Canvas()->Pixel(x, y), b.Canvas()->Pixel(mx, y)) << what << " left-right at " << x << "," << y;
      ASSERT_EQ(b.Canvas()->Pixel(x, y), b.Canvas()->Pixel(x, my)) << what << " top-bottom at " << x << "," << y;
    }
}

// Each row of the figure is one run without white holes between its first and last pixel.
void ExpectNoHoles(TBitmap& b, const TRect& box, const std::string& what) {
  for (int y = box.Top; y < box.Bottom; ++y) {
    int first = -1, last = -1;
    for (int x = box.Left; x < box.Right; ++x)
      if (b.Canvas()->Pixel(x, y) != clWhite) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first; first >= 0 && x <= last; ++x)
      EXPECT_NE(b.Canvas()->Pixel(x, y), clWhite) << what << " hole at " << x << "," << y;
  }
}

TEST(CanvasFigures, EllipsesAndRoundRectsAreSymmetricAndFilledToTheirOutline) {
  struct Case {
    const char* name;
    TRect box;
    std::function<void(TCanvas*, const TRect&)> draw;
  } cases[] = {
      {"ellipse 11x11", Rect(2, 2, 13, 13), [](TCanvas* c, const TRect& r) { c->Ellipse(r.Left, r.Top, r.Right, r.Bottom); }},
      {"ellipse 11x11 red", Rect(20, 4, 31, 15), [](TCanvas* c, const TRect& r) { c->Ellipse(r.Left, r.Top, r.Right, r.Bottom); }},
      {"ellipse 4x4", Rect(4, 20, 8, 24), [](TCanvas* c, const TRect& r) { c->Ellipse(r.Left, r.Top, r.Right, r.Bottom); }},
      {"ellipse 20x9", Rect(12, 20, 32, 29), [](TCanvas* c, const TRect& r) { c->Ellipse(r.Left, r.Top, r.Right, r.Bottom); }},
      {"ellipse 2x7", Rect(36, 2, 38, 9), [](TCanvas* c, const TRect& r) { c->Ellipse(r.Left, r.Top, r.Right, r.Bottom); }},
      {"roundrect 20x12", Rect(2, 32, 22, 44), [](TCanvas* c, const TRect& r) { c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 6, 6); }},
      {"roundrect 13x9 odd corners", Rect(24, 32, 37, 41), [](TCanvas* c, const TRect& r) { c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 5, 7); }},
  };
  for (const Case& c : cases) {
    for (bool withPen : {true, false}) {
      TScene scene = [&](TCanvas* cv) {
        cv->Pen()->SetColor(c.name == std::string("ellipse 11x11") ? clBlack : clRed);
        cv->Pen()->SetStyle(withPen ? psSolid : psClear);
        cv->Brush()->SetColor(clRed);
        c.draw(cv, c.box);
      };
      auto bitmaps = DrawAllWays(scene, 40, 46);
      for (size_t k = 0; k < bitmaps.size(); ++k) {
        const std::string what = std::string(c.name) + (withPen ? " with pen " : " without pen ") + kWays[k];
        // Without a pen the figure is one pixel smaller on the right and bottom.
        const TRect box = withPen ? c.box : Rect(c.box.Left, c.box.Top, c.box.Right - 1, c.box.Bottom - 1);
        ExpectSymmetric(*bitmaps[k], box, what);
        ExpectNoHoles(*bitmaps[k], box, what);
        EXPECT_EQ(PixelsOf(*bitmaps[k], clRed, box), PixelsOf(*bitmaps[0], clRed, box)) << what;
      }
    }
  }
}

TEST(CanvasFigures, SmallEllipsesLeaveTheirBoxCornersUnpainted) {
  struct Case {
    TRect box;
    std::vector<std::pair<int, int>> unpainted, painted;
  } cases[] = {
      {Rect(4, 7, 8, 11), {{4, 7}, {7, 7}, {4, 10}, {7, 10}}, {{5, 7}, {6, 7}, {4, 8}, {7, 9}, {5, 10}}},
      {Rect(2, 2, 13, 13), {{2, 2}, {3, 3}, {4, 2}, {12, 12}}, {{7, 2}, {5, 2}, {9, 2}, {2, 7}, {12, 7}, {4, 3}, {11, 4}, {3, 10}, {10, 11}}},
  };
  for (const Case& c : cases) {
    TScene scene = [&](TCanvas* cv) {
      cv->Pen()->SetColor(clBlack);
      cv->Brush()->SetStyle(bsClear);
      cv->Ellipse(c.box.Left, c.box.Top, c.box.Right, c.box.Bottom);
    };
    auto bitmaps = DrawAllWays(scene, 16, 16);
    for (size_t k = 0; k < bitmaps.size(); ++k) {
      for (auto [x, y] : c.unpainted) EXPECT_EQ(bitmaps[k]->Canvas()->Pixel(x, y), clWhite) << kWays[k] << " " << x << "," << y;
      for (auto [x, y] : c.painted) EXPECT_EQ(bitmaps[k]->Canvas()->Pixel(x, y), clBlack) << kWays[k] << " " << x << "," << y;
    }
  }
}

TEST(CanvasFigures, InvertingAndXorPensApplyToInteriorsAndRestoreWhenDrawnTwice) {
  const std::function<void(TCanvas*)> figures[] = {
      [](TCanvas* c) { c->Rectangle(2, 2, 14, 12); },
      [](TCanvas* c) { c->Ellipse(2, 2, 14, 12); },
      [](TCanvas* c) { c->RoundRect(2, 2, 14, 12, 5, 5); },
  };
  for (TPenMode mode : {pmNot, pmXor}) {
    int index = 0;
    for (const auto& figure : figures) {
      TScene background = [](TCanvas* c) {
        c->Brush()->SetColor(clBlue);
        c->FillRect(Rect(0, 0, 8, 14));
        c->Brush()->SetColor(clYellow);
        c->FillRect(Rect(8, 0, 16, 14));
      };
      TScene once = [&](TCanvas* c) {
        background(c);
        c->Pen()->SetMode(mode);
        c->Pen()->SetColor(clWhite);
        c->Brush()->SetColor(clWhite);
        figure(c);
      };
      TScene twice = [&](TCanvas* c) {
        once(c);
        figure(c);
      };
      auto base = DrawAllWays(background, 16, 14);
      auto one = DrawAllWays(once, 16, 14);
      auto two = DrawAllWays(twice, 16, 14);
      for (size_t k = 0; k < base.size(); ++k) {
        const std::string what = std::string(mode == pmNot ? "pmNot " : "pmXor ") + std::to_string(index) + " " + kWays[k];
        // The interior (the centre pixel) is inverted: white XOR blue is yellow and back.
        EXPECT_EQ(one[k]->Canvas()->Pixel(5, 7), clYellow) << what;
        EXPECT_EQ(one[k]->Canvas()->Pixel(10, 7), clBlue) << what;
        for (int y = 0; y < 14; ++y)
          for (int x = 0; x < 16; ++x)
            ASSERT_EQ(two[k]->Canvas()->Pixel(x, y), base[k]->Canvas()->Pixel(x, y)) << what << " at " << x << "," << y;
      }
      ++index;
    }
  }
  // FillRect keeps copying whatever the pen's mode.
  auto b = CreateWhiteBitmap(4, 4);
  b->Canvas()->Pen()->SetMode(pmNot);
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(b->Canvas()->Pixel(1, 1), clRed);
}

TEST(CanvasFigures, HatchesStartAtTheBrushOrigin) {
  for (int org : {0, 3, 5}) {
    TScene scene = [&](TCanvas* c) {
      c->SetBrushOrg(org, 0);
      c->Brush()->SetColor(clBlack);
      c->Brush()->SetStyle(bsVertical);
      c->FillRect(Rect(0, 0, 24, 4));
    };
    auto plain = CreateWhiteBitmap(24, 4);
    plain->Canvas()->Brush()->SetColor(clBlack);
    plain->Canvas()->Brush()->SetStyle(bsVertical);
    plain->Canvas()->FillRect(Rect(0, 0, 24, 4));
    auto bitmaps = DrawAllWays(scene, 24, 4);
    for (size_t k = 0; k < bitmaps.size(); ++k)
      for (int x = 0; x + org < 24; ++x)
        EXPECT_EQ(bitmaps[k]->Canvas()->Pixel(x + org, 1), plain->Canvas()->Pixel(x, 1))
            << kWays[k] << " origin " << org << " x " << x;
  }
}

// The non-white pixels of a bitmap.
std::set<std::pair<int, int>> Painted(TBitmap& b) {
  std::set<std::pair<int, int>> r;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas()->Pixel(x, y) != clWhite) r.insert({x, y});
  return r;
}

TEST(CanvasFigures, InvertingPensDrawEveryPixelOfAFigureOnce) {
  // With pmNot, a pixel covered by both the interior and the outline would be inverted twice
  // and stay white: the figure drawn once must invert exactly the pixels a copying pen and
  // brush paint, and drawn twice must leave the page white.
  struct Case {
    const char* name;
    int width;
    TPenStyle style;
    std::function<void(TCanvas*)> draw;
  } cases[] = {
      {"diamond", 1, psSolid, [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{12, 2}, {22, 10}, {12, 18}, {2, 10}}); }},
      {"triangle", 1, psSolid, [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{3, 17}, {21, 17}, {12, 2}}); }},
      {"slanted quad", 1, psSolid, [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{2, 3}, {20, 6}, {17, 17}, {5, 14}}); }},
      {"diamond 2-pixel pen", 2, psSolid, [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{12, 2}, {22, 10}, {12, 18}, {2, 10}}); }},
      {"triangle 3-pixel pen", 3, psSolid, [](TCanvas* c) { c->Polygon(std::vector<TPoint>{{3, 17}, {21, 17}, {12, 3}}); }},
      {"pie", 1, psSolid, [](TCanvas* c) { c->Pie(2, 2, 22, 18, 22, 10, 12, 2); }},
      {"chord", 1, psSolid, [](TCanvas* c) { c->Chord(2, 2, 22, 18, 22, 18, 2, 2); }},
      {"dashed ellipse", 1, psDash, [](TCanvas* c) { c->Ellipse(2, 2, 22, 18); }},
      {"rectangle 2-pixel pen", 2, psSolid, [](TCanvas* c) { c->Rectangle(3, 3, 20, 16); }},
      {"rectangle 3-pixel pen", 3, psSolid, [](TCanvas* c) { c->Rectangle(3, 3, 20, 16); }},
      {"rectangle 4-pixel pen", 4, psSolid, [](TCanvas* c) { c->Rectangle(4, 4, 20, 16); }},
  };
  for (const Case& c : cases) {
    auto tools = [&](TCanvas* cv, TPenMode mode) {
      cv->Pen()->SetWidth(c.width);
      cv->Pen()->SetStyle(c.style);
      cv->Pen()->SetMode(mode);
      cv->Pen()->SetColor(clBlack);
      cv->Brush()->SetColor(clBlack);
      cv->SetBkMode(OPAQUE);
    };
    TScene copy = [&](TCanvas* cv) {
      tools(cv, pmCopy);
      c.draw(cv);
    };
    TScene once = [&](TCanvas* cv) {
      tools(cv, pmNot);
      c.draw(cv);
    };
    TScene twice = [&](TCanvas* cv) {
      once(cv);
      c.draw(cv);
    };
    auto painted = DrawAllWays(copy, 26, 22);
    auto inverted = DrawAllWays(once, 26, 22);
    auto restored = DrawAllWays(twice, 26, 22);
    const auto expected = Painted(*painted[0]);
    ASSERT_FALSE(expected.empty()) << c.name;
    for (size_t k = 0; k < inverted.size(); ++k) {
      EXPECT_EQ(Painted(*inverted[k]), expected) << c.name << " " << kWays[k];
      EXPECT_TRUE(Painted(*restored[k]).empty()) << c.name << " " << kWays[k];
    }
  }
}

TEST(CanvasFigures, EvenPenWidthsLieOnePixelMoreBeforeTheLine) {
  // A pen of width w across a line through row c covers rows c - w div 2 to c + (w - 1) div 2.
  for (int w : {2, 3, 4}) {
    TScene scene = [&](TCanvas* c) {
      c->Pen()->SetWidth(w);
      c->MoveTo(4, 10);
      c->LineTo(20, 10);
      c->MoveTo(30, 4);
      c->LineTo(30, 16);
    };
    auto bitmaps = DrawAllWays(scene, 40, 22);
    for (size_t k = 0; k < bitmaps.size(); ++k) {
      TCanvas* c = bitmaps[k]->Canvas();
      for (int d = -4; d <= 4; ++d) {
        const bool covered = d >= -(w / 2) && d <= (w - 1) / 2;
        EXPECT_EQ(c->Pixel(12, 10 + d) == clBlack, covered) << "width " << w << " row offset " << d << " " << kWays[k];
        EXPECT_EQ(c->Pixel(30 + d, 10) == clBlack, covered) << "width " << w << " column offset " << d << " " << kWays[k];
      }
    }
  }
}

TEST(CanvasFigures, TwoPixelFrameAroundAPageSitsFlushOnAllFourSides) {
  // The preview frames its current page with a 2-pixel polyline through (left - 1, top - 1),
  // (right + 1, top - 1), (right + 1, bottom + 1), (left - 1, bottom + 1), (left - 1, top - 2).
  const TRect page = Rect(10, 8, 40, 30);
  TScene scene = [&](TCanvas* c) {
    c->Pen()->SetWidth(2);
    c->Pen()->SetColor(clBlue);
    c->Polyline(std::vector<TPoint>{{page.Left - 1, page.Top - 1},
                                    {page.Right + 1, page.Top - 1},
                                    {page.Right + 1, page.Bottom + 1},
                                    {page.Left - 1, page.Bottom + 1},
                                    {page.Left - 1, page.Top - 2}});
  };
  auto bitmaps = DrawAllWays(scene, 52, 40);
  for (size_t k = 0; k < bitmaps.size(); ++k) {
    TCanvas* c = bitmaps[k]->Canvas();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 52; ++x) {
        const bool inPage = x >= page.Left && x < page.Right && y >= page.Top && y < page.Bottom;
        const bool inFrame = x >= page.Left - 2 && x < page.Right + 2 && y >= page.Top - 2 && y < page.Bottom + 2;
        // The round end of the closing segment may reach one row above the frame.
        const bool closingEnd = y == page.Top - 3 && x >= page.Left - 2 && x < page.Left;
        if (!closingEnd) ASSERT_EQ(c->Pixel(x, y) == clBlue, inFrame && !inPage) << x << "," << y << " " << kWays[k];
      }
  }
}

TEST(CanvasFigures, WideFramesAndBoxesCoverThePixelsThePainterStrokes) {
  // Horizontal and vertical lines of solid wide pens are filled as rectangles and dots; they
  // must cover exactly the pixels the painter covers when it strokes the same path (a pen of
  // width w through pixel c: odd widths through the pixel centres, even widths along the
  // pixels' top-left corners).
  struct Path {
    const char* name;
    std::vector<TPoint> pts;
    bool closed;
  } paths[] = {
      {"right", {{10, 20}, {40, 20}}, false},
      {"left", {{40, 20}, {10, 20}}, false},
      {"down", {{20, 10}, {20, 40}}, false},
      {"box", {{10, 10}, {40, 10}, {40, 35}, {10, 35}}, true},
      {"corner", {{10, 10}, {40, 10}, {40, 35}}, false},
      {"page frame", {{10, 10}, {40, 10}, {40, 35}, {10, 35}, {10, 9}}, false},
  };
  const struct {
    TPenEndCap end;
    Qt::PenCapStyle qtEnd;
  } ends[] = {{pecFlat, Qt::FlatCap}, {pecSquare, Qt::SquareCap}, {pecRound, Qt::RoundCap}};
  const struct {
    TPenJoinStyle join;
    Qt::PenJoinStyle qtJoin;
  } joins[] = {{pjsRound, Qt::RoundJoin}, {pjsMiter, Qt::MiterJoin}};
  for (int w = 2; w <= 12; ++w)
    for (const auto& end : ends)
      for (const auto& join : joins)
        for (const Path& path : paths) {
          auto bmp = CreateWhiteBitmap(60, 50);
          TCanvas* c = bmp->Canvas();
          c->Pen()->SetWidth(w);
          c->Pen()->SetGeometric(true);
          c->Pen()->SetEndCap(end.end);
          c->Pen()->SetJoinStyle(join.join);
          c->Brush()->SetStyle(bsClear);
          if (path.closed) c->Polygon(path.pts);
          else c->Polyline(path.pts);
          QImage ref(60, 50, QImage::Format_RGB32);
          ref.fill(Qt::white);
          {
            QPainter p(&ref);
            QPen qp(Qt::black);
            qp.setWidth(w);
            qp.setCapStyle(end.qtEnd);
            qp.setJoinStyle(join.qtJoin);
            p.setPen(qp);
            const double o = w % 2 ? 0.5 : 0.0;
            QPainterPath line;
            line.moveTo(path.pts[0].X + o, path.pts[0].Y + o);
            for (size_t i = 1; i < path.pts.size(); ++i) line.lineTo(path.pts[i].X + o, path.pts[i].Y + o);
            if (path.closed) line.closeSubpath();
            p.drawPath(line);
          }
          int differ = 0;
          for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) differ += (c->Pixel(x, y) == clBlack) != (qRed(ref.pixel(x, y)) == 0);
          EXPECT_EQ(differ, 0) << path.name << " width " << w << " end " << int(end.end) << " join " << int(join.join);
        }
}

}  // namespace
