// Text of a real face on bitmaps: a clipping rectangle keeps exactly the pixels the same
// text has inside it, and drawing with inverting pens and figures leaves text drawn later
// as it is on a fresh bitmap.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "platform/graphics/Graphics.h"

namespace {

constexpr int kW = 90, kH = 40;

void UseFont(TCanvas* c, TFontStyles style = {}) {
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(10);
  c->Font()->SetStyle(style);
  c->Font()->SetColor(clNavy);
}

// Pixels that differ between two bitmaps of kW x kH within Box (or, with Inside false,
// outside it), as "x,y" texts (the first few).
std::string Differences(TBitmap& a, TBitmap& b, const TRect& box, bool inside = true) {
  std::string out;
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool in = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
      if (in != inside) continue;
      if (a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y) && n++ < 8)
        out += std::to_string(x) + "," + std::to_string(y) + " ";
    }
  return out;
}

bool AnyNot(TBitmap& a, TColor color, const TRect& box) {
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x)
      if (a.Canvas()->Pixel(x, y) != color) return true;
  return false;
}

TEST(CanvasTextClip, ClippedTextKeepsTheUnclippedPixelsInsideTheRectangle) {
  // Rectangles that cut glyphs across and along, one past the text, and one it misses; the
  // window origin moves the text and the rectangle alike.
  const TRect cuts[] = {Rect(9, 7, 41, 16), Rect(0, 0, 22, 40), Rect(30, 12, 90, 40), Rect(60, 0, 90, 5)};
  struct TCase {
    TFontStyles Style;
    bool Opaque;        // a solid brush: the text cell takes the background colour
    bool OpaqueOption;  // ETO_OPAQUE: the rectangle takes it too
    TPoint Org;
  };
  const TCase cases[] = {
      {{}, false, false, {0, 0}},
      {{fsUnderline, fsStrikeOut}, false, false, {0, 0}},
      {{}, true, false, {-3, -2}},
      {{fsUnderline}, true, true, {4, 1}},
  };
  for (const TCase& k : cases)
    for (const TRect& cut : cuts) {
      SCOPED_TRACE(std::to_string(cut.Left) + "," + std::to_string(cut.Top) + " opaque " + std::to_string(k.Opaque));
      auto whole = CreateWhiteBitmap(kW, kH);
      auto clipped = CreateWhiteBitmap(kW, kH);
      for (TBitmap* b : {whole.get(), clipped.get()}) {
        TCanvas* c = b->Canvas();
        UseFont(c, k.Style);
        c->SetWindowOrg(k.Org.X, k.Org.Y);
        if (k.Opaque) {
          c->Brush()->SetStyle(bsSolid);
          c->Brush()->SetColor(clYellow);
        } else {
          c->Brush()->SetStyle(bsClear);
        }
      }
      const String text = u"Field 49 WMgj";
      whole->Canvas()->ExtTextOut(2, 3, 0, nullptr, text, nullptr);
      const TRect logical = Rect(cut.Left + k.Org.X, cut.Top + k.Org.Y, cut.Right + k.Org.X, cut.Bottom + k.Org.Y);
      clipped->Canvas()->ExtTextOut(2, 3, ETO_CLIPPED | (k.OpaqueOption ? ETO_OPAQUE : 0), &logical, text, nullptr);
      // Pixels are compared in device coordinates.
      whole->Canvas()->SetWindowOrg(0, 0);
      clipped->Canvas()->SetWindowOrg(0, 0);
      ASSERT_TRUE(AnyNot(*whole, clWhite, Rect(0, 0, kW, kH)));
      if (k.OpaqueOption) {
        // The rectangle is filled first, the text drawn over it.
        auto expect = CreateWhiteBitmap(kW, kH);
        TCanvas* e = expect->Canvas();
        e->Brush()->SetColor(clYellow);
        e->FillRect(cut);
        UseFont(e, k.Style);
        e->SetWindowOrg(k.Org.X, k.Org.Y);
        e->Brush()->SetStyle(bsClear);
        e->ExtTextOut(2, 3, 0, nullptr, text, nullptr);
        e->SetWindowOrg(0, 0);
        EXPECT_EQ(Differences(*expect, *clipped, cut), "");
      } else {
        EXPECT_EQ(Differences(*whole, *clipped, cut), "");
      }
      EXPECT_EQ(Differences(*CreateWhiteBitmap(kW, kH), *clipped, cut, false), "");
    }
}

TEST(CanvasTextClip, InvertingPensAndFiguresLeaveLaterTextUnchanged) {
  auto reference = CreateWhiteBitmap(kW, kH);
  UseFont(reference->Canvas());
  reference->Canvas()->Brush()->SetStyle(bsClear);
  reference->Canvas()->TextOut(2, 3, u"Text 123");
  const TRect textBox = Rect(0, 0, kW, 24);
  // Each way draws with a combining mode below the text, then the text in copy mode.
  const std::function<void(TCanvas*)> ways[] = {
      [](TCanvas* c) {
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(0, 30);
        c->LineTo(80, 30);
      },
      [](TCanvas* c) {
        c->Pen()->SetMode(pmNot);
        c->MoveTo(5, 28);
        c->LineTo(5, 38);
      },
      [](TCanvas* c) {
        c->Pen()->SetMode(pmNot);
        c->Brush()->SetColor(clRed);
        c->Rectangle(10, 26, 40, 36);
      },
      [](TCanvas* c) {
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetColor(clAqua);
        c->Rectangle(50, 26, 80, 38);
      },
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    auto b = CreateWhiteBitmap(kW, kH);
    TCanvas* c = b->Canvas();
    ways[i](c);
    ASSERT_TRUE(AnyNot(*b, clWhite, Rect(0, 24, kW, kH)));
    c->Pen()->SetMode(pmCopy);
    UseFont(c);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(2, 3, u"Text 123");
    EXPECT_EQ(Differences(*reference, *b, textBox), "");
  }
}

}  // namespace

namespace {

// The resident memory of this process, in bytes.
long long ResidentBytes() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %lld kB", &kb) == 1) break;
  std::fclose(f);
  return kb * 1024;
}

// Glyphs drawn at hundreds of large sizes (a big font at every zoom step) are kept as images
// for the next time; what is kept stays within a budget instead of growing with every size
// (these once took 880 MB).
TEST(CanvasTextMemory, LargeGlyphsAtManySizesKeepTheMemoryBounded) {
  auto bmp = CreateWhiteBitmap(kW, kH);
  TCanvas* c = bmp->Canvas();
  UseFont(c);
  const long long before = ResidentBytes();
  for (int height = 700; height < 1100; ++height) {
    c->Font()->SetHeight(-height);
    c->TextOut(0, -height / 2, u"W");
  }
  // Under the sanitizers freed images wait in quarantine (up to 256 MB) besides the budget.
  EXPECT_LT(ResidentBytes() - before, 600ll << 20);
}

}  // namespace
