// The grid's drawing routines, colour schemes and the theme service.
#include <gtest/gtest.h>

#include <random>

#include "grid/NxSharedCommon.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/ui/Forms.h"
#include "tests/grid/ThemeScope.h"

namespace {

// Reads a pixel with system colours resolved to plain values. TColor is laid out as 0xBBGGRR, so
// the colour written #6593CF elsewhere appears here as 0xCF9365.
TColor Px(TBitmap& b, Integer x, Integer y) { return static_cast<TColor>(ColorToRGB(b.Canvas()->Pixel(x, y))); }

TEST(GridDraw, ColourTable) {
  // The type of the last argument picks the overload, and the two weigh in opposite directions: an
  // integer amount is the share of the first colour, a floating-point ratio that of the second.
  // The amounts fit (first * amount + second * (255 - amount)) / 256 rounded down, so amount 255
  // turns 0xFF into 0xFE. The ratios reach both ends exactly, and 0.25 from black to white gives
  // 63.75, rounded to 0x40.
  struct Case {
    const char* Name;
    TColor Got, Expect;
  } cases[] = {
      {"amount 128", TGraphicsProvider::BlendColor(clWhite, clBlack, 128), TColor(0x7F7F7F)},
      {"amount 0", TGraphicsProvider::BlendColor(clWhite, TColor(0x102030), 0), TColor(0x0F1F2F)},
      {"amount 255", TGraphicsProvider::BlendColor(TColor(0x0000FF), clBlack, 255), TColor(0x0000FE)},
      {"ratio 0.5 halves to even", TGraphicsProvider::BlendColor(clBlack, TColor(0x0000FF), 0.5), TColor(0x000080)},
      {"ratio 0", TGraphicsProvider::BlendColor(TColor(0x123456), clWhite, 0.0), TColor(0x123456)},
      {"ratio 1", TGraphicsProvider::BlendColor(TColor(0x123456), clWhite, 1.0), TColor(0xFFFFFF)},
      {"system colours resolved", TGraphicsProvider::BlendColor(clWindow, clWindow, 255),
       TGraphicsProvider::BlendColor(TColor(ColorToRGB(clWindow)), TColor(ColorToRGB(clWindow)), 255)},
      {"Blend", Blend(clWhite, clBlack, 128), TColor(0x7F7F7F)},
      {"BlendRatio", BlendRatio(clBlack, clWhite, 0.25), TColor(0x404040)},
      {"MixColors", TMaskProvider::MixColors(clWhite, clBlack, 128), TColor(0x7F7F7F)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Expect) << c.Name;
  EXPECT_EQ(TMaskProvider::GetColorLevel(clWhite), 255);
  // Full green alone yields 150 of 255, about 59 percent, so the level is a weighted brightness
  // and not the mean of the channels, which would be 85.
  EXPECT_EQ(TMaskProvider::GetColorLevel(TColor(0x00FF00)), 150);
  Byte r, g, b;
  TMaskProvider::GetRGB(TColor(0x336699), r, g, b);
  // Red comes from the low byte, so 0x336699 splits into 0x99, 0x66 and 0x33.
  EXPECT_EQ(r, 0x99);
  EXPECT_EQ(g, 0x66);
  EXPECT_EQ(b, 0x33);
  // An amount beyond a byte is a clear error, not a wrong colour.
  EXPECT_THROW(TGraphicsProvider::BlendColor(clWhite, clBlack, 256), ERangeError);
  EXPECT_THROW(Blend(clWhite, clBlack, -1), ERangeError);
}

TEST(GridDraw, SchemeTable) {
  EXPECT_EQ(SchemeColor(2), TColor(0xCF9365));  // #6593CF
  // Naming scheme 2 gives the same colour as naming none, which makes 2 the current scheme in this
  // test.
  EXPECT_EQ(SchemeColor(2, 2), SchemeColor(2));
  EXPECT_EQ(SchemeColor(11), TColor(0xFFD2AF));
  EXPECT_EQ(SchemeColor(13), SchemeColor(2));
  // 130 is 128 + 2. The high bit is dropped before the range check, so this is element 2 and not
  // an error.
  EXPECT_EQ(SchemeColor(130), SchemeColor(2));  // low 7 bits
  EXPECT_EQ(SchemeColor(0), 0);
  EXPECT_EQ(SchemeColor(16, 4), 0);
  EXPECT_EQ(SchemeColor(5, 1), TColor(0x3C8CFB));
  for (Integer s = 3; s <= 6; ++s) EXPECT_EQ(SchemeColor(13, s), SchemeColor(2, s));
  for (Integer e = 0; e < 24; ++e) EXPECT_EQ(SchemeColor(e, 0x80), SchemeColor(e, 2));  // 0x80 -> 0 -> current
  // Elements run from 0 to 23 and schemes up to 6. The first value past either end raises an
  // error.
  EXPECT_THROW(SchemeColor(24), ERangeError);
  EXPECT_THROW(SchemeColor(1, 7), ERangeError);
}

TEST(GridDraw, GradientsAndGeometry) {
  TBitmap b(10, 4, pf24bit);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 10, 4});
  TGraphicsProvider::DrawGradient(b.Canvas(), TRect{0, 0, 10, 2}, clBlack, clWhite);
  EXPECT_EQ(Px(b, 5, 0), TColor(0));
  // With a height of 2, row 1 is half way: 127.5 becomes 128, or 0x80. The end colour itself is
  // not reached inside the rectangle, and row 2 stays white because the bottom is exclusive.
  EXPECT_EQ(Px(b, 5, 1), TColor(0x808080));  // the exact midpoint
  EXPECT_EQ(Px(b, 5, 2), TColor(0xFFFFFF));
  TGraphicsProvider::DrawGradient(b.Canvas(), TRect{0, 3, 10, 3}, clBlack, clBlack);  // 0 high
  EXPECT_EQ(Px(b, 5, 3), TColor(0xFFFFFF));
  // This gradient runs from left to right: column 0 has the start colour and column 1 the
  // midpoint.
  TGraphicsProvider::DrawVertGradient(b.Canvas(), TRect{0, 2, 2, 4}, clBlack, clWhite);
  EXPECT_EQ(Px(b, 0, 3), TColor(0));
  EXPECT_EQ(Px(b, 1, 3), TColor(0x808080));
  // Arguments are width, height, margin, rectangle and alignment. Centring leaves (12 - 6) / 2 = 3
  // across, while the 4.5 left over vertically comes out as 5. With margin 2, right and bottom
  // give 12 - 6 - 2 = 4 and 20 - 11 - 2 = 7.
  EXPECT_EQ(TCalcProvider::PosInRect(6, 11, 0, TRect{0, 0, 12, 20}, taCenter, taVerticalCenter), (TPoint{3, 5}));
  EXPECT_EQ(TCalcProvider::PosInRect(6, 11, 2, TRect{0, 0, 12, 20}, taRightJustify, taAlignBottom), (TPoint{4, 7}));
  EXPECT_EQ(TCalcProvider::PosInRect(6, 11, 2, TRect{0, 0, 12, 20}, taLeftJustify, taAlignTop), (TPoint{2, 2}));
  // The test is for contact, not containment: sharing a corner is enough, a gap of one pixel is
  // not.
  EXPECT_TRUE(TCalcProvider::IsRectInRect(TRect{0, 0, 10, 10}, TRect{10, 10, 20, 20}));  // touching
  EXPECT_FALSE(TCalcProvider::IsRectInRect(TRect{0, 0, 10, 10}, TRect{11, 0, 20, 20}));
  // The four amounts are added to the sides one by one: 1 + 1, 2 + 1, 3 - 1, 4 - 1.
  EXPECT_EQ(TCalcProvider::ResizeRect(TRect{1, 2, 3, 4}, 1, 1, -1, -1), (TRect{2, 3, 2, 3}));
  EXPECT_DOUBLE_EQ(TCalcProvider::GetRatio(1, 4), 25);
  EXPECT_TRUE(PointsDiffer(TPoint{0, 0}, TPoint{4, 0}, 3));
  // Both axes are compared on their own, and the limit itself is still within. (3, -3) is more
  // than 4 pixels away in a straight line, yet neither axis exceeds 3.
  EXPECT_FALSE(PointsDiffer(TPoint{0, 0}, TPoint{3, -3}, 3));
}

TEST(GridDraw, GlyphsAndMasks) {
  TBitmap canvas(4, 1, pf24bit);
  canvas.Canvas()->Brush()->SetColor(clWhite);
  canvas.Canvas()->FillRect(TRect{0, 0, 4, 1});
  TBitmap glyph(2, 1, pf32bit);
  Byte* p = glyph.ScanLine(0);
  // pixel 0: blue with alpha 0; pixel 1: red with alpha 255 (BGRA)
  p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 0;
  p[4] = 0, p[5] = 0, p[6] = 255, p[7] = 255;
  TGraphicsProvider::DrawGlyph(canvas.Canvas(), 1, 0, &glyph);
  // The background loses a little even under a fully transparent pixel: 255 * 255 / 256 rounds
  // down to 254. The blue stored in that pixel leaves no tint, because its alpha is 0.
  EXPECT_EQ(Px(canvas, 1, 0), TColor(0xFEFEFE));  // background at 255/256
  EXPECT_EQ(Px(canvas, 2, 0), TColor(0x0000FE));  // glyph at 255/256
  EXPECT_EQ(Px(canvas, 0, 0), TColor(0xFFFFFF));
  // Cut by the canvas's left edge: only the glyph's second pixel lands, at x 0.
  TGraphicsProvider::DrawGlyph(canvas.Canvas(), -1, 0, &glyph);
  EXPECT_EQ(Px(canvas, 0, 0), TColor(0x0000FE));
  // Masked: a white mask shows the image, a black one the background.
  TBitmap image(2, 1, pf32bit), mask(2, 1, pf24bit), wrong(3, 1, pf24bit);
  image.Canvas()->Brush()->SetColor(clBlack);
  image.Canvas()->FillRect(TRect{0, 0, 2, 1});
  mask.Canvas()->Pixel(0, 0);
  mask.Canvas()->SetPixel(0, 0, clWhite);
  mask.Canvas()->SetPixel(1, 0, clBlack);
  TMaskProvider::DrawMaskedImage(canvas.Canvas(), 0, 0, &image, &mask);
  // The call changes the caller's bitmap: it came in as pf32bit and stays pf24bit afterwards.
  EXPECT_EQ(image.PixelFormat(), pf24bit);  // converted in place
  EXPECT_EQ(Px(canvas, 0, 0), TColor(0));
  // This pixel was already 0xFE from the first glyph, and the black mask scales it once more: 254
  // * 255 / 256 rounds down to 253, or 0xFD.
  EXPECT_EQ(Px(canvas, 1, 0), TColor(0xFDFDFD));  // the background again at 255/256
  // Caught by hand because the message is compared, while EXPECT_THROW looks at the type alone.
  // FAIL() is reached when nothing is thrown.
  try {
    TMaskProvider::DrawMaskedImage(canvas.Canvas(), 0, 0, &image, &wrong);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Image and Mask size differ");
  }
  // Bitmaps of the grid's resources: the bottom-left pixel is transparent.
  TBitmap target(8, 8, pf24bit);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(TRect{0, 0, 8, 8});
  DrawImageFromRes(target.Canvas(), 1, 1, u"HINTMARK");
  EXPECT_EQ(Px(target, 1, 1), TColor(0x0000FF));   // red corner
  EXPECT_EQ(Px(target, 1, 5), TColor(0x00FF00));   // white ground left transparent
  // The same picture without transparency: its white ground now covers the lime that showed
  // through at (1, 5).
  DrawBitmapFromRes(target.Canvas(), 1, 1, u"HINTMARK", false);
  EXPECT_EQ(Px(target, 1, 5), TColor(0xFFFFFF));
  try {
    DrawBitmapFromRes(target.Canvas(), 0, 0, u"NO_SUCH_PICTURE", false);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_NE(e.Message().find(u"NO_SUCH_PICTURE"), String::npos);
  }
  // A name with a path in it is reported as not found, like any unknown name.
  EXPECT_THROW(DrawBitmapFromRes(target.Canvas(), 0, 0, u"../cursors/ROLL", false), EResNotFound);
}

TEST(GridDraw, ButtonFocusAndCheckBoxPixels) {
  // With themes off, the parts are drawn in classic style, so their pixels can be compared with
  // the system colours.
  ThemeScope classic(tskNone);
  TBitmap b(20, 20, pf24bit);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 20, 20});
  TGraphicsProvider::DrawButton(b.Canvas(), TRect{0, 0, 10, 10}, false);
  EXPECT_EQ(Px(b, 0, 0), TColor(ColorToRGB(clBtnHighlight)));
  // The right and bottom sides are exclusive, so (9, 9) is the last pixel of the 10 by 10 button.
  EXPECT_EQ(Px(b, 9, 9), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(Px(b, 5, 5), TColor(ColorToRGB(clBtnFace)));
  TGraphicsProvider::DrawButton(b.Canvas(), TRect{0, 0, 10, 10}, true);
  EXPECT_EQ(Px(b, 9, 9), TColor(ColorToRGB(clWindowFrame)));
  // The XP frame in the highlight colour; the dotted frame alternates.
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 20, 20});
  TGraphicsProvider::DrawFocused(b.Canvas(), TRect{2, 2, 12, 12}, true);
  EXPECT_EQ(Px(b, 2, 2), TColor(ColorToRGB(clHighlight)));
  // Only a frame is drawn: the inside keeps the white ground.
  EXPECT_EQ(Px(b, 5, 5), TColor(0xFFFFFF));
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 20, 20});
  TGraphicsProvider::DrawFocused(b.Canvas(), TRect{2, 2, 12, 12}, false);
  EXPECT_NE(Px(b, 2, 2), Px(b, 3, 2));
  // Classic check box: 11 x 11 with margin 2, the tick in window text.
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 20, 20});
  TGraphicsProvider::DrawCheckBox(nullptr, b.Canvas(), TRect{0, 0, 20, 20}, taLeftJustify, taAlignTop, true, false, false);
  EXPECT_EQ(Px(b, 2, 2), TColor(ColorToRGB(clBtnShadow)));
  // The box starts at the margin, 2, and is 11 wide, so its last pixel is 2 + 11 - 1 = 12.
  EXPECT_EQ(Px(b, 12, 12), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(Px(b, 2 + 3, 2 + 5), TColor(ColorToRGB(clWindowText)));  // on the first stroke
  EXPECT_EQ(Px(b, 2 + 8, 2 + 8), TColor(ColorToRGB(clWindow)));
  TGraphicsProvider::DrawCheckBox(nullptr, b.Canvas(), TRect{0, 0, 20, 20}, taLeftJustify, taAlignTop, false, true, false);
  // The point that lay on the tick now shows the button face: there is no tick, and the box has a
  // grey ground instead of the window colour.
  EXPECT_EQ(Px(b, 2 + 3, 2 + 5), TColor(ColorToRGB(clBtnFace)));
}

TEST(GridDraw, VerticalAndWrappedText) {
  TBitmap b(40, 80, pf24bit);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect{0, 0, 40, 80});
  b.Canvas()->Font()->SetColor(clBlack);
  DrawVerticalText(b.Canvas(), TRect{0, 0, 40, 80}, u"WWWW", false);
  // Text turned upward fills a tall, narrow strip.
  Integer minX = 40, maxX = -1, minY = 80, maxY = -1;
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 40; ++x)
      if (Px(b, x, y) != TColor(0xFFFFFF)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_GT(maxY - minY, maxX - minX);
  // The text is turned through the font's orientation, which must be reset, or later text on this
  // canvas would be turned as well.
  EXPECT_EQ(b.Canvas()->Font()->Orientation(), 0);  // restored
  // Two lines sit side by side.
  TBitmap two(60, 80, pf24bit);
  two.Canvas()->Brush()->SetColor(clWhite);
  two.Canvas()->FillRect(TRect{0, 0, 60, 80});
  DrawVerticalText(two.Canvas(), TRect{0, 0, 60, 80}, u"WW\rWW", true);
  // Counts the pixel columns that hold any ink. Two lines side by side must cover more of them
  // than the whole extent of the single line above.
  Integer inked = 0;
  for (Integer x = 0; x < 60; ++x) {
    bool any = false;
    for (Integer y = 0; y < 80 && !any; ++y) any = Px(two, x, y) != TColor(0xFFFFFF);
    inked += any;
  }
  EXPECT_GT(inked, maxX - minX + 1);
}

TEST(GridDraw, ThemedPartsDifferByState) {
  ThemeScope toolkit(tskToolkit);
  EXPECT_TRUE(ThemesAvailable());
  // Draws one header item in the given state on a fresh white bitmap and returns its 1200 pixels
  // row by row, so that two states can be compared as whole vectors. The test asks for a
  // difference and not for particular colours, since those belong to the theme.
  auto draw = [](int state) {
    TBitmap b(60, 20, pf24bit);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect{0, 0, 60, 20});
    DrawThemedBackground(nullptr, b.Canvas(), TRect{0, 0, 60, 20}, state, HP_HEADERITEM, u"header");
    std::vector<TColor> px;
    for (Integer y = 0; y < 20; ++y)
      for (Integer x = 0; x < 60; ++x) px.push_back(Px(b, x, y));
    return px;
  };
  auto normal = draw(HIS_NORMAL), hot = draw(HIS_HOT), pressed = draw(HIS_PRESSED);
  EXPECT_NE(normal, pressed);
  EXPECT_NE(normal, hot);
  // Check box states through the same service.
  TBitmap c(20, 20, pf24bit), u(20, 20, pf24bit);
  for (TBitmap* b : {&c, &u}) {
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect{0, 0, 20, 20});
  }
  TGraphicsProvider::DrawCheckBox(nullptr, c.Canvas(), TRect{0, 0, 20, 20}, taLeftJustify, taAlignTop, true, false, false);
  TGraphicsProvider::DrawCheckBox(nullptr, u.Canvas(), TRect{0, 0, 20, 20}, taLeftJustify, taAlignTop, false, false, false);
  bool differ = false;
  for (Integer y = 0; y < 20 && !differ; ++y)
    for (Integer x = 0; x < 20 && !differ; ++x) differ = Px(c, x, y) != Px(u, x, y);
  EXPECT_TRUE(differ);
  // Unknown classes open nothing; the switch off makes themes unavailable.
  EXPECT_EQ(OpenThemeData(nullptr, u"nosuchclass"), 0);
  // Switched off within the test: a class that a theme normally provides must now open nothing as
  // well.
  SetThemeServiceKind(tskNone);
  EXPECT_FALSE(ThemesAvailable());
  EXPECT_EQ(OpenThemeData(nullptr, u"header"), 0);
}

TEST(GridDraw, ThemeFailureBecomesErrorInThemes) {
  ThemeScope toolkit(tskToolkit);
  SetThemeServiceFailureForTesting(true);
  try {
    ThemesAvailable();
    // The failure switch is global, so it is turned off on both paths. Here that has to come
    // before FAIL(), which returns from the test at once.
    SetThemeServiceFailureForTesting(false);
    FAIL();
  } catch (const Exception& e) {
    SetThemeServiceFailureForTesting(false);
    EXPECT_EQ(e.Message(), u"Error in Themes");
  }
  // The service works again once the failure is gone, so an error must not be remembered as a
  // lasting state.
  EXPECT_TRUE(ThemesAvailable());
}

TEST(GridDraw, ThemeChangedNotification) {
  ThemeScope none(tskNone);
  Integer calls = 0;
  // The handler refers to a local counter, so it has to be removed before the test returns.
  Integer id = AddThemeChangedHandler([&] { ++calls; });
  SetThemeServiceKind(tskToolkit);
  SetThemeServiceKind(tskToolkit);
  SetThemeServiceKind(tskNone);
  RemoveThemeChangedHandler(id);
  SetThemeServiceKind(tskToolkit);
  // The change to the toolkit and the change back to none count. Setting the same kind again does
  // not, nor does the change made after the handler was removed.
  EXPECT_EQ(calls, 2);
}

TEST(GridDraw, DegenerateGeometryNeverCrashes) {
  std::mt19937 rng(7);
  auto any = [&] {
    // One draw in three comes from this list, the others lie between -50 and 149. The values near
    // the 32-bit limits are there for their differences: 2147483000 - (-2147483000) does not fit
    // an Integer, so a plain width calculation would overflow.
    static const Integer edges[] = {0, 1, -1, 5, -100000, 100000, 2147483000, -2147483000, 37};
    return rng() % 3 ? static_cast<Integer>(rng() % 200) - 50 : edges[rng() % 9];
  };
  TBitmap b(64, 64, pf24bit);
  TBitmap empty;
  TBitmap glyph(3, 3, pf32bit), image(2, 2, pf24bit), mask(2, 2, pf24bit);
  for (int i = 0; i < 400; ++i) {
    // Nothing orders the sides, so rectangles may be empty, inverted or far outside the 64 by 64
    // bitmap. Braces evaluate their elements from left to right, which keeps the rectangle the
    // same for a given seed.
    TRect r{any(), any(), any(), any()};
    TCanvas* c = b.Canvas();
    switch (rng() % 13) {
      case 0: TGraphicsProvider::DrawGradient(c, r, clRed, clBlue); break;
      case 1: TGraphicsProvider::DrawVertGradient(c, r, clRed, clBlue); break;
      case 2: TGraphicsProvider::DrawTextRect(c, r, taCenter, u"text"); break;
      case 3: TGraphicsProvider::DrawWrapedTextRect(c, r, taRightJustify, taVerticalCenter, rng() % 2, u"a b c d"); break;
      case 4: DrawVerticalText(c, r, u"ab\rcd", true); break;
      case 5: TGraphicsProvider::DrawGlyph(c, r.Left, r.Top, rng() % 2 ? &glyph : &empty); break;
      case 6: TMaskProvider::DrawMaskedImage(c, r.Left, r.Top, &image, &mask); break;
      case 7: TGraphicsProvider::DrawButton(c, r, rng() % 2); break;
      case 8: TGraphicsProvider::DrawFocused(c, r, rng() % 2); break;
      case 9: TGraphicsProvider::DrawCheckBox(nullptr, c, r, taCenter, taVerticalCenter, true, rng() % 2, false); break;
      case 10: TCalcProvider::PosInRect(any(), any(), any(), r, taCenter, taVerticalCenter); break;
      // The clip region stays with the canvas, so it is removed again. Otherwise the later steps
      // would draw into a small or empty region and exercise little.
      case 11: ClipToRect(c, r); c->SelectClipRgn(nullptr); break;
      case 12: TCalcProvider::SetClipingPolygon(c, {{r.Left, r.Top}, {r.Right, r.Top}, {r.Left, r.Bottom}}); c->SelectClipRgn(nullptr); break;
    }
  }
  // No pixels are compared. The test passes when the 400 steps run through without a crash or an
  // exception.
  SUCCEED();
}

}  // namespace
