// The recording canvas records every drawing call: pictures with transparency (transparent
// bitmaps, PNG with alpha, GIF, icons), BrushCopy, masked image lists, DrawText's "&"
// underline and bands of parallel lines. Each scene is drawn directly, recorded and replayed,
// and recorded, stored, loaded and replayed; all three give the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/graphics/draw_ways.h"

namespace {

// A 6 x 4 picture: red with its left two columns transparent (alpha 0) and one half-
// transparent blue pixel.
std::unique_ptr<TBitmap> AlphaBitmap() {
  auto b = std::make_unique<TBitmap>(6, 4, pf32bit);
  for (int y = 0; y < 4; ++y) {
    Byte* row = b->ScanLine(y);
    for (int x = 0; x < 6; ++x) {
      const bool clear = x < 2;
      row[x * 4] = 0;
      row[x * 4 + 1] = 0;
      row[x * 4 + 2] = clear ? 0 : 255;
      row[x * 4 + 3] = clear ? 0 : 255;
    }
  }
  Byte* p = b->ScanLine(3) + 5 * 4;
  p[0] = 255;
  p[1] = 0;
  p[2] = 0;
  p[3] = 128;
  return b;
}

// A 6 x 4 bitmap, blue with a yellow 2 x 2 square; its bottom-left pixel (blue) is the
// transparent colour.
std::unique_ptr<TBitmap> KeyedBitmap() {
  auto b = std::make_unique<TBitmap>(6, 4, pf24bit);
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect(Rect(0, 0, 6, 4));
  b->Canvas()->Brush()->SetColor(clYellow);
  b->Canvas()->FillRect(Rect(2, 1, 4, 3));
  return b;
}

void Lime(TCanvas* c) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clLime);
  c->FillRect(Rect(0, 0, 40, 30));
}

TEST(CanvasRecording, PicturesWithTransparencyAreRecordedAndReplayTheSamePixels) {
  auto alpha = AlphaBitmap();
  auto keyed = KeyedBitmap();
  keyed->SetTransparent(true);
  TPngImage png;
  png.Assign(alpha.get());
  TGIFImage gif;
  gif.Assign(alpha.get());
  TIcon icon;
  icon.Assign(alpha.get());
  TImageList list(6, 4);
  {
    auto plain = KeyedBitmap();
    list.AddMasked(plain.get(), clBlue);
  }
  struct Case {
    const char* name;
    TScene draw;
    std::pair<int, int> clear, solid;  // a pixel showing the lime page, one showing the picture
  } cases[] = {
      {"transparent bitmap Draw", [&](TCanvas* c) { c->Draw(3, 2, keyed.get()); }, {3, 2}, {5, 3}},
      {"transparent bitmap StretchDraw", [&](TCanvas* c) { c->StretchDraw(Rect(3, 2, 15, 10), keyed.get()); }, {3, 2}, {8, 5}},
      {"PNG with alpha", [&](TCanvas* c) { c->Draw(3, 2, &png); }, {3, 2}, {6, 2}},
      {"PNG with alpha stretched", [&](TCanvas* c) { c->StretchDraw(Rect(3, 2, 15, 10), &png); }, {4, 3}, {12, 3}},
      {"GIF", [&](TCanvas* c) { c->Draw(3, 2, &gif); }, {3, 2}, {6, 2}},
      {"icon", [&](TCanvas* c) { c->Draw(3, 2, &icon); }, {3, 2}, {6, 2}},
      {"BrushCopy",
       [&](TCanvas* c) {
         c->Brush()->SetColor(clFuchsia);
         auto plain = KeyedBitmap();
         c->BrushCopy(Rect(3, 2, 9, 6), plain.get(), Rect(0, 0, 6, 4), clBlue);
       },
       {-1, -1},
       {5, 3}},
      {"image list", [&](TCanvas* c) { list.Draw(c, 3, 2, 0); }, {3, 2}, {5, 3}},
      {"image list disabled", [&](TCanvas* c) { list.Draw(c, 3, 2, 0, false); }, {3, 2}, {5, 3}},
      {"image list selected", [&](TCanvas* c) { list.Draw(c, 3, 2, 0, dsSelected, itImage, true); }, {3, 2}, {5, 3}},
      {"image list mask", [&](TCanvas* c) { list.Draw(c, 3, 2, 0, dsNormal, itMask, true); }, {-1, -1}, {5, 3}},
  };
  for (const Case& c : cases) {
    TScene scene = [&](TCanvas* cv) {
      Lime(cv);
      c.draw(cv);
    };
    std::vector<std::unique_ptr<TBitmap>> bitmaps;
    ASSERT_NO_THROW(bitmaps = DrawAllWays(scene, 24, 14)) << c.name;
    if (c.clear.first >= 0) EXPECT_EQ(bitmaps[0]->Canvas()->Pixel(c.clear.first, c.clear.second), clLime) << c.name;
    EXPECT_NE(bitmaps[0]->Canvas()->Pixel(c.solid.first, c.solid.second), clLime) << c.name;
    for (size_t k = 1; k < bitmaps.size(); ++k)
      EXPECT_EQ(FirstDifference(*bitmaps[0], *bitmaps[k]), "") << c.name << " " << kWays[k];
  }
  // The half-transparent pixel is mixed with the page, the same way every way.
  TScene half = [&](TCanvas* cv) {
    Lime(cv);
    cv->Draw(3, 2, &png);
  };
  auto bitmaps = DrawAllWays(half, 12, 8);
  const TColorRef mixed = ColorToRGB(bitmaps[0]->Canvas()->Pixel(8, 5));
  EXPECT_GT(GetBValue(mixed), 100);
  EXPECT_GT(GetGValue(mixed), 100);
  for (size_t k = 1; k < bitmaps.size(); ++k) EXPECT_EQ(FirstDifference(*bitmaps[0], *bitmaps[k]), "") << kWays[k];
}

TEST(CanvasRecording, PrefixUnderlineOfDrawTextIsRecorded) {
  TSyntheticFontScope font{50};
  for (Cardinal extra : {Cardinal(0), Cardinal(DT_NOCLIP)}) {
    TScene scene = [&](TCanvas* c) {
      c->Font()->SetName(u"Arial");
      c->Font()->SetHeight(-12);
      c->Font()->SetColor(clNavy);
      c->Brush()->SetStyle(bsClear);
      TRect r = Rect(2, 2, 60, 20);
      c->DrawText(String(u"&File"), r, DT_SINGLELINE | extra);
      // The tools the underline used are put back.
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clRed);
      c->FillRect(Rect(0, 24, 4, 28));
    };
    std::vector<std::unique_ptr<TBitmap>> bitmaps;
    ASSERT_NO_THROW(bitmaps = DrawAllWays(scene, 64, 30));
    // The underline: a row below the text with navy pixels under the first character.
    bool found = false;
    for (int y = 10; y < 20 && !found; ++y) {
      int run = 0;
      for (int x = 2; x < 8; ++x) run += bitmaps[0]->Canvas()->Pixel(x, y) == clNavy;
      found = run == 6;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(bitmaps[0]->Canvas()->Pixel(1, 25), clRed);
    for (size_t k = 1; k < bitmaps.size(); ++k) EXPECT_EQ(FirstDifference(*bitmaps[0], *bitmaps[k]), "") << kWays[k];
  }
}

TEST(CanvasRecording, ThirtyTwoBitBitmapsKeepTheirAlphaThroughTheirFile) {
  auto a = AlphaBitmap();
  TMemoryStream s;
  a->SaveToStream(&s);
  s.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(&s);
  ASSERT_EQ(back.PixelFormat(), pf32bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(std::memcmp(back.ScanLine(y) + x * 4, a->ScanLine(y) + x * 4, 4), 0) << x << "," << y;
  // A 32-bit file whose fourth bytes are all zero is an opaque picture.
  TBitmap opaque(2, 2, pf32bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      Byte* p = opaque.ScanLine(y) + x * 4;
      p[0] = 0;
      p[1] = 0;
      p[2] = 200;
      p[3] = 0;
    }
  TMemoryStream s2;
  opaque.SaveToStream(&s2);
  s2.SetPosition(0);
  TBitmap back2;
  back2.LoadFromStream(&s2);
  EXPECT_EQ(back2.ScanLine(1)[3], 255);
  auto page = CreateWhiteBitmap(4, 4);
  page->Canvas()->Draw(0, 0, &back2);
  EXPECT_EQ(page->Canvas()->Pixel(1, 1), TColor(RGB(200, 0, 0)));
}

TEST(CanvasRecording, MetafilesStoredBeforeTheNewRecordsStillLoad) {
  // A stored display list in the layout written before: a brush record with colour and style
  // only, and a fill.
  TBytes d;
  auto u8 = [&](Byte v) { d.push_back(v); };
  auto i32 = [&](Integer v) {
    for (int i = 0; i < 4; ++i) d.push_back(Byte(std::uint32_t(v) >> (8 * i)));
  };
  auto record = [&](Byte kind, std::vector<Integer> ints) {
    u8(kind);
    i32(Integer(ints.size()));
    for (Integer v : ints) i32(v);
    i32(0);  // text
    i32(0);  // advances
    u8(0);   // no region
    i32(0);
    i32(0);  // no bitmap
  };
  for (char ch : std::string("FWMF")) d.push_back(Byte(ch));
  i32(1);
  i32(10);
  i32(10);
  i32(96);
  u8(1);
  i32(0);
  i32(0);
  i32(10);
  i32(10);
  u8(0);
  i32(2);
  record(3, {clRed, bsSolid});   // brush
  record(24, {2, 2, 6, 6});      // fill
  TBytesStream s(d);
  TMetafile mf;
  ASSERT_NO_THROW(mf.LoadFromStream(&s));
  auto page = CreateWhiteBitmap(10, 10);
  mf.Play(page->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(page->Canvas()->Pixel(3, 3), clRed);
  EXPECT_EQ(page->Canvas()->Pixel(7, 7), clWhite);
}

// ---- bands of parallel lines

TEST(CanvasParallelLines, DrawTheSamePixelsAsOneLineAfterAnother) {
  struct Pen {
    const char* name;
    int width;
    TPenStyle style;
    TPenMode mode;
    int bkMode;
  } pens[] = {
      {"solid", 1, psSolid, pmCopy, TRANSPARENT},   {"dash", 1, psDash, pmCopy, TRANSPARENT},
      {"dot opaque", 1, psDot, pmCopy, OPAQUE},      {"dash-dot-dot", 1, psDashDotDot, pmCopy, OPAQUE},
      {"xor", 1, psSolid, pmXor, TRANSPARENT},       {"wide", 3, psSolid, pmCopy, TRANSPARENT},
  };
  struct Line {
    const char* name;
    TPoint a, b;
    Integer first, last;
    bool alongY;
  } lines[] = {
      {"shallow across y", {3, 5}, {60, 30}, -3, 4, true},
      {"shallow backwards", {60, 30}, {3, 9}, -2, 2, true},
      {"steep across x", {20, 2}, {34, 44}, -4, 3, false},
      {"45 degrees across x", {4, 4}, {40, 40}, -3, 3, false},
      {"45 degrees across y", {40, 4}, {4, 40}, -3, 3, true},
      {"horizontal", {2, 20}, {62, 20}, 0, 5, true},
      {"vertical", {30, 2}, {30, 46}, -5, 0, false},
      {"steep across y (lines share pixels)", {20, 2}, {26, 44}, -2, 2, true},
      {"one line", {5, 40}, {50, 44}, 0, 0, true},
      {"a point", {10, 10}, {10, 10}, -2, 2, true},
  };
  for (const Pen& pen : pens)
    for (const Line& line : lines) {
      auto tools = [&](TCanvas* c) {
        c->Brush()->SetColor(clYellow);
        c->FillRect(Rect(0, 0, 32, 48));
        c->Pen()->SetWidth(pen.width);
        c->Pen()->SetStyle(pen.style);
        c->Pen()->SetMode(pen.mode);
        c->Pen()->SetColor(clNavy);
        c->SetBkMode(pen.bkMode);
        c->SetBkColor(clAqua);
      };
      auto one = CreateWhiteBitmap(66, 48);
      tools(one->Canvas());
      for (Integer d = line.first; d <= line.last; ++d) {
        const TPoint s = line.alongY ? TPoint{0, d} : TPoint{d, 0};
        one->Canvas()->MoveTo(line.a.X + s.X, line.a.Y + s.Y);
        one->Canvas()->LineTo(line.b.X + s.X, line.b.Y + s.Y);
      }
      TScene band = [&](TCanvas* c) {
        tools(c);
        c->ParallelLines(line.a.X, line.a.Y, line.b.X, line.b.Y, line.first, line.last, line.alongY);
        const TPoint end = line.alongY ? TPoint{line.b.X, line.b.Y + line.last} : TPoint{line.b.X + line.last, line.b.Y};
        EXPECT_EQ(c->PenPos(), end);
      };
      auto bitmaps = DrawAllWays(band, 66, 48);
      for (size_t k = 0; k < bitmaps.size(); ++k)
        EXPECT_EQ(FirstDifference(*one, *bitmaps[k]), "") << pen.name << ", " << line.name << ", " << kWays[k];
    }
}

TEST(CanvasParallelLines, ScaledReplayKeepsTheBandWhole) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    mc.ParallelLines(2, 10, 30, 14, -1, 1, true);
  }
  mf.SetWidth(32);
  mf.SetHeight(20);
  auto page = CreateWhiteBitmap(64, 40);
  mf.Draw(page->Canvas(), Rect(0, 0, 64, 40));
  // Three lines at twice the size: a band of five rows with no white row between them.
  int rows = 0;
  for (int y = 0; y < 40; ++y) rows += page->Canvas()->Pixel(30, y) == clBlack;
  EXPECT_EQ(rows, 5);
}

TEST(CanvasParallelLines, AHugeBandCostsNoMoreThanTheSurface) {
  // Four thousand million lines: only those on the surface are drawn.
  auto page = CreateWhiteBitmap(50, 40);
  page->Canvas()->ParallelLines(-1000000, 20, 1000000, 20, -2000000000, 2000000000, true);
  page->Canvas()->ParallelLines(25, -1000000, 25, 1000000, -2000000000, 2000000000, false);
  // A pen far wider than the surface draws the lines one after another: still only as many
  // as can matter.
  page->Canvas()->Pen()->SetWidth(20000);
  page->Canvas()->Pen()->SetColor(clRed);
  page->Canvas()->ParallelLines(0, 0, 30, 40, -2000000000, 2000000000, true);
  EXPECT_EQ(page->Canvas()->Pixel(25, 20), clRed);
  page->Canvas()->Pen()->SetWidth(1);
  page->Canvas()->Pen()->SetColor(clBlack);
  page->Canvas()->ParallelLines(-1000000, 20, 1000000, 20, -2000000000, 2000000000, true);
  EXPECT_EQ(page->Canvas()->Pixel(0, 0), clBlack);
  EXPECT_EQ(page->Canvas()->Pixel(49, 39), clBlack);
  // Lines moved along their own length: the figure between the first and the last is filled.
  auto along = CreateWhiteBitmap(50, 40);
  along->Canvas()->ParallelLines(10, 0, 12, 100000000, -2000000000, 2000000000, true);
  EXPECT_EQ(along->Canvas()->Pixel(11, 20), clBlack);
  EXPECT_EQ(along->Canvas()->Pixel(30, 20), clWhite);
  TScene scene = [](TCanvas* c) { c->ParallelLines(0, 5, 40, 5, -2000000000, 2000000000, true); };
  auto bitmaps = DrawAllWays(scene, 50, 40);
  for (size_t k = 0; k < bitmaps.size(); ++k) {
    EXPECT_EQ(bitmaps[k]->Canvas()->Pixel(10, 39), clBlack) << kWays[k];
    EXPECT_EQ(bitmaps[k]->Canvas()->Pixel(45, 0), clWhite) << kWays[k];
  }
}

}  // namespace
