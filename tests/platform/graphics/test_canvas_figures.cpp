// Figures drawn with the platform's pixel rules: ellipses and rounded rectangles symmetric in
// their box (right and bottom edges excluded) with the fill meeting the outline, the pen's
// mode applied to interiors, and hatches anchored at the brush origin. Each case is drawn on
// a bitmap directly and through the recording canvas replayed on a bitmap (also after the
// stored form's save and load); all must give the same pixels.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

using TScene = std::function<void(TCanvas*)>;

// The scene drawn directly, recorded and replayed, and recorded, saved, loaded and replayed.
std::vector<std::unique_ptr<TBitmap>> DrawAllWays(const TScene& scene, int w, int h) {
  std::vector<std::unique_ptr<TBitmap>> out;
  out.push_back(CreateWhiteBitmap(w, h));
  scene(out.back()->Canvas());
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    scene(&mc);
  }
  out.push_back(CreateWhiteBitmap(w, h));
  mf.Play(out.back()->Canvas(), 1, 1, 0, 0);
  TMemoryStream s;
  mf.SetEnhanced(false);
  mf.SaveToStream(&s);
  s.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&s);
  out.push_back(CreateWhiteBitmap(w, h));
  back.Play(out.back()->Canvas(), 1, 1, 0, 0);
  return out;
}

const char* kWays[] = {"direct", "replayed", "saved and replayed"};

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

}  // namespace
