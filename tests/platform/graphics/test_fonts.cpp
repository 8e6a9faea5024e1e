// The font service: family resolution with substitution, metrics, extents, shaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "tests/TestText.h"

namespace {

TFontDesc Desc(const char16_t* family, double px, TFontStyles style = {}) {
  TFontDesc d;
  d.Family = family;
  d.PixelSize = px;
  d.Style = style;
  return d;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(FontService, SubstitutesFamiliesLinuxLacks) {
  struct {
    const char16_t* Family;
    const char* File;
  } cases[] = {
      {u"Arial", "LiberationSans-Regular.ttf"},
      {u"arial", "LiberationSans-Regular.ttf"},
      {u"Times New Roman", "LiberationSerif-Regular.ttf"},
      {u"Courier New", "LiberationMono-Regular.ttf"},
      {u"Verdana", "DejaVuSans.ttf"},
      {u"MS Sans Serif", "LiberationSans-Regular.ttf"},
  };
  for (auto& c : cases) {
    TFontFace f = SystemFontService().ResolveFace(Desc(c.Family, 16));
    EXPECT_TRUE(EndsWith(f.Path, c.File)) << StringToUtf8(c.Family) << " -> " << f.Path;
    EXPECT_TRUE(f.TrueType);
  }
  TFontFace bold = SystemFontService().ResolveFace(Desc(u"Arial", 16, {fsBold}));
  EXPECT_TRUE(EndsWith(bold.Path, "LiberationSans-Bold.ttf")) << bold.Path;
  EXPECT_FALSE(bold.SyntheticBold);
  TFontFace bi = SystemFontService().ResolveFace(Desc(u"Times New Roman", 16, {fsBold, fsItalic}));
  EXPECT_TRUE(EndsWith(bi.Path, "LiberationSerif-BoldItalic.ttf")) << bi.Path;
  // An unknown family still resolves to some face.
  EXPECT_FALSE(SystemFontService().ResolveFace(Desc(u"No Such Family 123", 16)).Path.empty());
  SetFontSubstitute(u"My Report Font", u"Liberation Mono");
  EXPECT_TRUE(EndsWith(SystemFontService().ResolveFace(Desc(u"My Report Font", 16)).Path, "LiberationMono-Regular.ttf"));
}

TEST(FontService, MetricCompatibleAdvancesAndMetrics) {
  IFontService& fs = SystemFontService();
  // At an em of 2048 pixels advances equal the font units: Arial's "a" is 1139 units wide,
  // Courier New's characters 1229.
  double adv[2];
  fs.GetAdvances(Desc(u"Arial", 2048), u"aW", adv);
  EXPECT_DOUBLE_EQ(adv[0], 1139);
  EXPECT_DOUBLE_EQ(adv[1], 1933);
  fs.GetAdvances(Desc(u"Courier New", 2048), u"i", adv);
  EXPECT_DOUBLE_EQ(adv[0], 1229);
  TFontMetrics m = fs.GetMetrics(Desc(u"Arial", 2048));
  EXPECT_EQ(m.Ascent, 1854);
  EXPECT_EQ(m.Descent, 434);
  EXPECT_EQ(m.Height, 2288);
  EXPECT_EQ(m.InternalLeading, 240);
  m = fs.GetMetrics(Desc(u"Arial", 16));
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_EQ(m.Ascent, 14);
  // A positive TFont.Height is the cell height.
  TFont f;
  f.SetName(u"Arial");
  f.SetHeight(2288);
  EXPECT_NEAR(FontDescOf(f).PixelSize, 2048, 1e-6);
  f.SetHeight(-16);
  EXPECT_EQ(FontDescOf(f).PixelSize, 16);
}

TEST(FontService, PartialExtentsAddUpWithoutDrift) {
  TFontDesc d = Desc(u"Arial", 13);
  String text = u"The quick brown fox jumps over the lazy dog";
  std::vector<Integer> ext(text.size());
  GetPartialExtents(d, text, ext.data());
  double adv[64];
  SystemFontService().GetAdvances(d, text, adv);
  double sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    sum += adv[i];
    EXPECT_EQ(ext[i], Integer(std::lround(sum))) << i;
    if (i) EXPECT_GE(ext[i], ext[i - 1]);
  }
  // With an extra space after every character.
  GetPartialExtents(d, u"ab", ext.data(), 3);
  std::vector<Integer> plain(2);
  GetPartialExtents(d, u"ab", plain.data());
  EXPECT_EQ(ext[1], plain[1] + 6);
}

TEST(FontService, OutlineMetricsForFontDescriptors) {
  TOutlineMetrics m = SystemFontService().GetOutlineMetrics(Desc(u"Arial", 16));
  EXPECT_EQ(m.UnitsPerEm, 2048);
  EXPECT_EQ(m.Ascent, 1854);
  EXPECT_EQ(m.Descent, 434);
  EXPECT_GT(m.CapHeight, 1000);
  EXPECT_LT(m.YMin, 0);
  EXPECT_GT(m.XMax, 0);
  EXPECT_DOUBLE_EQ(m.ItalicAngle, 0);
  EXPECT_FALSE(m.FixedPitch);
  TOutlineMetrics it = SystemFontService().GetOutlineMetrics(Desc(u"Times New Roman", 16, {fsItalic}));
  EXPECT_LT(it.ItalicAngle, 0);
  EXPECT_TRUE(it.Serif);
  EXPECT_TRUE(SystemFontService().GetOutlineMetrics(Desc(u"Courier New", 16)).FixedPitch);
}

TEST(FontService, FontFileBytesAndFaceIndex) {
  Integer index = -1;
  TBytes bytes = SystemFontService().GetFontFile(Desc(u"Arial", 16), index);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(index, 0);
  // A TrueType file starts with 0x00010000.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);
}

TEST(FontService, ShapingGivesRunsGlyphsAndClusters) {
  IFontService& fs = SystemFontService();
  auto runs = fs.Shape(Desc(u"DejaVu Sans", 20), u"abc \u05D0\u05D1\u05D2", false);
  ASSERT_GE(runs.size(), 2u);
  // The Latin run first (left to right), then the Hebrew run, right to left.
  EXPECT_FALSE(runs[0].RightToLeft);
  EXPECT_EQ(runs[0].Script, std::uint32_t('L') << 24 | std::uint32_t('a') << 16 | std::uint32_t('t') << 8 | 'n');
  EXPECT_TRUE(runs.back().RightToLeft);
  ASSERT_EQ(runs.back().Glyphs.size(), 3u);
  // Visual order of an RTL run: the last character comes first.
  EXPECT_GT(runs.back().Glyphs[0].Cluster, runs.back().Glyphs[2].Cluster);
  for (auto& g : runs[0].Glyphs) {
    EXPECT_NE(g.GlyphId, 0u);
    EXPECT_GT(g.XAdvance, 0);
  }
  // Arabic letters join: shaping picks contextual forms, so the glyph of a letter differs
  // from its isolated form.
  auto ar = fs.Shape(Desc(u"DejaVu Sans", 20), u"\u0628\u0628", false);
  ASSERT_EQ(ar.size(), 1u);
  ASSERT_EQ(ar[0].Glyphs.size(), 2u);
  std::uint32_t isolated;
  fs.GetGlyphs(Desc(u"DejaVu Sans", 20), u"\u0628", &isolated);
  EXPECT_NE(ar[0].Glyphs[0].GlyphId, isolated);
}

TEST(FontService, CharactersAFaceLacksComeFromAnotherFace) {
  // Liberation Sans has no Arabic letters; another face stands in for measuring and drawing.
  std::uint32_t gid = 1;
  SystemFontService().GetGlyphs(Desc(u"Arial", 20), u"\u0628", &gid);
  EXPECT_EQ(gid, 0u);
  double adv = 0;
  SystemFontService().GetAdvances(Desc(u"Arial", 20), u"\u0628", &adv);
  EXPECT_GT(adv, 5);
  auto b = CreateWhiteBitmap(60, 40);
  TCanvas* c = b->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-20);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(10, 5, u"\u2654\u2654");  // chess kings: no complex shaping
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ink += c->Pixel(x, y) != clWhite;
  EXPECT_GT(ink, 20);
  // Arabic text in that font is shaped with the stand-in face.
  auto b2 = CreateWhiteBitmap(80, 40);
  TCanvas* c2 = b2->Canvas();
  c2->Font()->SetName(u"Arial");
  c2->Font()->SetHeight(-20);
  c2->Brush()->SetStyle(bsClear);
  c2->TextOut(10, 5, u"\u0628\u0628\u0628");
  ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) ink += c2->Pixel(x, y) != clWhite;
  EXPECT_GT(ink, 20);
}

// A line of Chinese, Hebrew and Latin in a Latin font: each script is set in a face that has
// it (none as the missing-glyph box), and the screen draws each word as it draws the word alone.
TEST(FontService, ALineOfSeveralScriptsSetsEachScriptInAFaceThatHasIt) {
  const String words[] = {u"\u4E2D\u6587\u62A5\u8868", u"\u05E2\u05D1\u05E8\u05D9\u05EA", u"Latin"};
  const String line = words[0] + u" " + words[1] + u" " + words[2];
  IFontService& fs = SystemFontService();
  const TShapedLine shaped = ShapeLineWithFallback(Desc(u"Arial", 20), line, false);
  std::vector<bool> seen(line.size());
  for (const TLineGlyph& g : shaped.Glyphs) {
    ASSERT_LT(size_t(g.Cluster), line.size());
    SCOPED_TRACE(g.Cluster);
    EXPECT_NE(g.Id, 0u);
    // The face the glyph comes from has the character.
    std::uint32_t own = 0;
    fs.GetGlyphs(shaped.Faces[g.Face], StringView(line).substr(size_t(g.Cluster), 1), &own);
    EXPECT_NE(own, 0u);
    seen[size_t(g.Cluster)] = true;
  }
  for (size_t i = 0; i < line.size(); ++i) EXPECT_TRUE(seen[i]) << i;
  EXPECT_GE(shaped.Faces.size(), 2u);

  // On the screen: the grey levels of a text drawn at (10, 5) of a white bitmap, as columns
  // from its first ink to its last.
  const int W = 400, H = 40;
  auto draw = [&](const String& Text) {
    auto b = CreateWhiteBitmap(W, H);
    TCanvas* c = b->Canvas();
    c->Font()->SetName(u"Arial");
    c->Font()->SetHeight(-20);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(10, 5, Text);
    std::vector<std::vector<int>> columns;
    for (int x = 0; x < W; ++x) {
      std::vector<int> col(H);
      for (int y = 0; y < H; ++y) col[size_t(y)] = 255 - int(c->Pixel(x, y) & 0xFF);
      columns.push_back(col);
    }
    while (!columns.empty() && *std::max_element(columns.back().begin(), columns.back().end()) == 0) columns.pop_back();
    size_t first = 0;
    while (first < columns.size() && *std::max_element(columns[first].begin(), columns[first].end()) == 0) ++first;
    columns.erase(columns.begin(), columns.begin() + std::ptrdiff_t(first));
    return columns;
  };
  const auto all = draw(line);
  ASSERT_FALSE(all.empty());
  for (const String& w : words) {
    SCOPED_TRACE(U8(w));
    const auto alone = draw(w);
    ASSERT_FALSE(alone.empty());
    ASSERT_LE(alone.size(), all.size());
    // The place along the line where the word's ink matches best, and how far it differs
    // there, against the word's own ink (its glyphs may stand a fraction of a pixel apart; a
    // word set in a face without its script differs by most of its ink).
    long ink = 0;
    for (const auto& col : alone)
      for (int v : col) ink += v;
    long best = -1;
    for (size_t at = 0; at + alone.size() <= all.size(); ++at) {
      long diff = 0;
      for (size_t x = 0; x < alone.size() && (best < 0 || diff < best); ++x)
        for (int y = 0; y < H; ++y) diff += std::abs(all[at + x][size_t(y)] - alone[x][size_t(y)]);
      if (best < 0 || diff < best) best = diff;
    }
    EXPECT_LT(double(best), 0.5 * double(ink)) << best << " of " << ink;
  }
}

// Letters that join are measured as the shaper sets them (mostly narrower than alone), in the
// face that draws them; other text keeps the advances of its characters.
TEST(FontService, JoinedLettersMeasureAsTheShaperSetsThem) {
  IFontService& fs = SystemFontService();
  const String word = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  for (const char16_t* family : {u"DejaVu Sans", u"Arial"}) {
    SCOPED_TRACE(U8(family));
    const TFontDesc d = Desc(family, 20);
    std::vector<double> adv(word.size());
    fs.GetAdvances(d, word, adv.data());
    double measured = 0, alone = 0;
    for (size_t i = 0; i < word.size(); ++i) {
      measured += adv[i];
      double one = 0;
      fs.GetAdvances(d, StringView(word).substr(i, 1), &one);
      alone += one;
    }
    // The face that draws the letters: Arial's stand-in for Arabic.
    TFontDesc face = d;
    TFontDesc other;
    if (FallbackFace(d, word[0], other)) face = other;
    // The words as the shaper sets them in that face, the blank between them in the font's.
    double shaped = adv[5];
    for (const StringView w : {StringView(word).substr(0, 5), StringView(word).substr(6)})
      for (const TShapedRun& r : fs.Shape(face, w, true))
        for (const TShapedGlyph& g : r.Glyphs) shaped += g.XAdvance;
    EXPECT_NEAR(measured, shaped, 0.01);
    EXPECT_LT(measured, alone - 10);
  }
  const String latin = u"office";
  std::vector<double> adv(latin.size());
  fs.GetAdvances(Desc(u"DejaVu Serif", 20), latin, adv.data());
  double one = 0;
  fs.GetAdvances(Desc(u"DejaVu Serif", 20), u"f", &one);
  EXPECT_EQ(adv[1], one);
  EXPECT_EQ(adv[2], one);
}

// A character no face has draws the face's missing-glyph box (as documents written from the
// same text show it); a joiner or a direction mark draws nothing.
TEST(FontService, ACharacterNoFaceHasDrawsTheMissingGlyphBox) {
  struct Case {
    const char16_t* Text;
    bool Ink;
  };
  for (const Case& k : {Case{u"\U0001D11E", true}, Case{u"\u0F00", true}, Case{u"\u200D\u200F", false}}) {
    SCOPED_TRACE(U8(k.Text));
    for (const char16_t* family : {u"Arial", u"DejaVu Sans"}) {
      auto b = CreateWhiteBitmap(60, 40);
      TCanvas* c = b->Canvas();
      c->Font()->SetName(family);
      c->Font()->SetHeight(-20);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(10, 5, k.Text);
      int ink = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ink += c->Pixel(x, y) != clWhite;
      EXPECT_EQ(ink > 20, k.Ink) << U8(family) << " " << ink;
    }
  }
}

TEST(FontService, SyntheticServiceIsInstalledForTheScope) {
  {
    TSyntheticFontScope scope(60);
    TCanvas c;
    c.Font()->SetHeight(-10);
    EXPECT_EQ(c.TextWidth(u"abcd"), 24);
    EXPECT_FALSE(FontService().HasOutlines());
  }
  EXPECT_TRUE(FontService().HasOutlines());
}

TEST(FontService, RealTextDrawsInsideItsCell) {
  auto b = CreateWhiteBitmap(200, 40);
  TCanvas* c = b->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-20);
  c->Brush()->SetStyle(bsClear);
  TSize ext = c->TextExtent(u"Hello");
  c->TextOut(10, 5, u"Hello");
  int inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (c->Pixel(x, y) != clWhite) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  EXPECT_GE(inkLeft, 10);
  EXPECT_LE(inkRight, 10 + ext.cx);
  EXPECT_GE(inkTop, 5);
  EXPECT_LE(inkBottom, 5 + ext.cy);
  EXPECT_GT(inkRight - inkLeft, ext.cx / 2);
}

}  // namespace
