// The display list: recording, replay (same pixels as direct drawing, scaled), text runs,
// the stored form and damaged data.
#include <gtest/gtest.h>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

// A scene drawn on any canvas.
void Scene(TCanvas* c) {
  // The steps below touch each kind of state a replay has to reproduce: brush, pen, font, clip
  // region, saved state and user dashes. Direct drawing and recording both run this code, so a
  // difference in pixels comes from the recorder or the player.
  c->Brush()->SetColor(clYellow);
  c->FillRect(Rect(2, 2, 30, 20));
  c->Pen()->SetColor(clRed);
  c->Pen()->SetStyle(psDot);
  c->MoveTo(0, 25);
  c->LineTo(60, 25);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetColor(clBlue);
  c->Rectangle(35, 2, 55, 18);
  c->Font()->SetHeight(-10);
  c->Font()->SetColor(clGreen);
  // A clear brush keeps the text from filling its background, so only the glyphs themselves change
  // pixels.
  c->Brush()->SetStyle(bsClear);
  c->TextOut(4, 30, u"Hi there");
  c->SaveDC();
  // The clip cuts the fuchsia fill of (0, 38)-(60, 46) down to (0, 40)-(20, 44). A replay that
  // loses the clip paints the wider band and fails the pixel comparison.
  c->IntersectClipRect(0, 40, 20, 44);
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 38, 60, 46));
  c->RestoreDC(-1);
  c->Ellipse(40, 30, 58, 46);
  c->Pen()->SetGeometric(true);
  c->Pen()->SetStyle(psUserStyle);
  c->Pen()->SetEndCap(pecFlat);
  c->Pen()->SetUserDash({2, 2});
  c->MoveTo(0, 48);
  c->LineTo(40, 48);
  // The pen goes back to a plain solid one, so that the geometric dash does not outlive the scene.
  c->Pen()->SetGeometric(false);
  c->Pen()->SetStyle(psSolid);
}

// Compares sizes first, then pixels row by row, and stops at the first difference. `where`
// receives that pixel as "x,y"; after a size mismatch it stays untouched, so an empty position in
// a failure message points to the sizes.
bool SamePixels(TBitmap& a, TBitmap& b, std::string* where = nullptr) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y)) {
        if (where) *where = std::to_string(x) + "," + std::to_string(y);
        return false;
      }
  return true;
}

class MetafileTest : public ::testing::Test {
 protected:
  // As a fixture member it is in force for the whole body of each test. The text bounds expected
  // in TextRunsKeepPositionFontAndText rely on its fixed character widths.
  TSyntheticFontScope font{50};
};

TEST_F(MetafileTest, ReplayAtScaleOneMatchesDirectDrawing) {
  auto direct = CreateWhiteBitmap(64, 50);
  Scene(direct->Canvas());
  TMetafile mf;
  {
    // The recording canvas lives in a block of its own in these tests, so that it is destroyed
    // before the metafile is read, played or saved.
    TMetafileCanvas mc(&mf);
    EXPECT_TRUE(mc.IsMetafile());
    Scene(&mc);
  }
  // Only a lower bound, so the way drawing calls are split into records can change without
  // breaking the test.
  EXPECT_GT(mf.RecordCount(), 10u);
  auto replay = CreateWhiteBitmap(64, 50);
  mf.Play(replay->Canvas(), 1, 1, 0, 0);
  std::string where;
  EXPECT_TRUE(SamePixels(*direct, *replay, &where)) << where;
  // The replay leaves the target's tools as they were.
  EXPECT_EQ(replay->Canvas()->Brush()->Color(), clWhite);
  // The scene narrows the clip between SaveDC and RestoreDC; the replay must not leave that clip
  // on the target.
  EXPECT_FALSE(replay->Canvas()->HasClip());
}

// Text colour and background mode can be set apart from the font and brush that normally imply
// them. The replay has to keep these explicit values in the right order with the tool changes
// around them.
TEST_F(MetafileTest, ExplicitTextAndBackgroundStateSurvivesToolChanges) {
  auto scene = [](TCanvas* c) {
    c->Font()->SetHeight(-10);
    c->SetTextColor(clRed);  // differs from the font's colour
    c->Brush()->SetColor(clYellow);
    c->SetBkMode(TRANSPARENT);  // differs from what the solid brush implies
    c->TextOut(2, 12, u"C");
    c->Font()->SetStyle({fsBold});  // a new font record
    c->Brush()->SetColor(clAqua);   // a new brush record...
    c->SetBkMode(TRANSPARENT);      // ...with the background kept transparent
    c->SetTextColor(clRed);
    c->TextOut(2, 2, u"AB");
  };
  auto direct = CreateWhiteBitmap(30, 20);
  scene(direct->Canvas());
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    scene(&mc);
  }
  auto replay = CreateWhiteBitmap(30, 20);
  mf.Play(replay->Canvas(), 1, 1, 0, 0);
  std::string where;
  EXPECT_TRUE(SamePixels(*direct, *replay, &where)) << where;
  EXPECT_EQ(replay->Canvas()->Pixel(4, 6), clRed);
  // (2, 2) is the top-left corner of the text cell, where the glyph has no ink. An opaque
  // background would have covered the white here.
  EXPECT_EQ(replay->Canvas()->Pixel(2, 2), clWhite);  // transparent background
}

TEST_F(MetafileTest, BoundsSizeAndScaledReplay) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    mc.Brush()->SetColor(clRed);
    mc.FillRect(Rect(2, 3, 10, 8));
  }
  EXPECT_EQ(mf.Bounds(), Rect(2, 3, 10, 8));
  // The width runs from the origin to the right edge of the bounds, so it is 10 and not the 8
  // pixels the rectangle covers.
  EXPECT_EQ(mf.Width(), 10);  // sized by its bounds when no size was given
  EXPECT_EQ(mf.Height(), 8);
  auto b = CreateWhiteBitmap(40, 40);
  // The 10 x 8 picture goes into 20 x 16, a factor of 2 both ways. The red rectangle (2, 3)-(10,
  // 8) becomes (4, 6)-(20, 16) with exclusive far edges, so (4, 6) and (19, 15) are its first and
  // last pixels and (20, 16) lies outside.
  b->Canvas()->StretchDraw(Rect(0, 0, 20, 16), &mf);  // twice as large
  EXPECT_EQ(b->Canvas()->Pixel(4, 6), clRed);
  EXPECT_EQ(b->Canvas()->Pixel(19, 15), clRed);
  EXPECT_EQ(b->Canvas()->Pixel(20, 16), clWhite);
  EXPECT_EQ(b->Canvas()->Pixel(3, 6), clWhite);
  // Offset replay.
  auto c = CreateWhiteBitmap(40, 40);
  // The last two arguments shift the picture: the rectangle's corner (2, 3) lands on (22, 23).
  mf.Play(c->Canvas(), 1, 1, 20, 20);
  EXPECT_EQ(c->Canvas()->Pixel(22, 23), clRed);
  EXPECT_EQ(c->Canvas()->Pixel(21, 23), clWhite);
}

TEST_F(MetafileTest, TextRunsKeepPositionFontAndText) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    mc.Font()->SetName(u"Arial");
    mc.Font()->SetHeight(-10);
    mc.Font()->SetStyle({fsBold});
    mc.Font()->SetColor(clRed);
    mc.TextOut(5, 6, u"First");
    mc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    // Explicit advances replace the font's own widths: three times 7 makes the run 21 pixels wide.
    Integer dx[] = {7, 7, 7};
    mc.ExtTextOut(100, 50, 0, nullptr, u"abc", dx);
  }
  auto runs = mf.TextRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Text, u"First");
  EXPECT_EQ(runs[0].Origin, Point(5, 6));
  EXPECT_EQ(runs[0].FontName, u"Arial");
  EXPECT_EQ(runs[0].FontHeight, -10);
  EXPECT_TRUE(runs[0].FontStyle.Contains(fsBold));
  EXPECT_EQ(runs[0].Color, clRed);
  EXPECT_EQ(runs[0].Bounds, Rect(5, 6, 5 + 5 * 6, 16));  // bold synthetic: 6 pixels a character
  EXPECT_EQ(runs[1].Dx, (std::vector<Integer>{7, 7, 7}));
  // Right alignment puts the left edge at 100 - 21 = 79. Baseline alignment at y = 50 leaves 8
  // pixels above and 2 below, which gives 42 to 52.
  EXPECT_EQ(runs[1].Bounds, Rect(79, 42, 100, 52));
}

TEST_F(MetafileTest, StoredFormRoundTrip) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    Scene(&mc);
    TBitmap bmp(4, 4, pf24bit);
    bmp.Canvas()->Brush()->SetColor(clNavy);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // The bitmap is destroyed at the end of this block, before the metafile is saved or drawn, so
    // the recording has to keep the pixels available itself.
    mc.Draw(10, 40, &bmp);
  }
  TMemoryStream ms;
  mf.SaveToStream(&ms);
  // Saving leaves the position at the end of the data; loading needs it back at the start.
  ms.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&ms);
  EXPECT_EQ(back.RecordCount(), mf.RecordCount());
  EXPECT_EQ(back.Width(), mf.Width());
  EXPECT_EQ(back.Bounds(), mf.Bounds());
  auto a = CreateWhiteBitmap(64, 50), b = CreateWhiteBitmap(64, 50);
  mf.Draw(a->Canvas(), Rect(0, 0, mf.Width(), mf.Height()));
  back.Draw(b->Canvas(), Rect(0, 0, mf.Width(), mf.Height()));
  std::string where;
  EXPECT_TRUE(SamePixels(*a, *b, &where)) << where;
  // The bitmap covers (10, 40)-(14, 44), on top of the scene's fuchsia strip. Navy here shows that
  // the bitmap was stored and replayed, as the strip alone would give fuchsia.
  EXPECT_EQ(b->Canvas()->Pixel(12, 42), clNavy);
  // Through TPicture, which recognises the format.
  ms.SetPosition(0);
  TPicture pic;
  pic.LoadFromStream(&ms);
  ASSERT_NE(ObjectAs<TMetafile>(pic.Graphic()), nullptr);
  EXPECT_EQ(pic.Width(), mf.Width());
}

TEST_F(MetafileTest, EnhancedMetafilesAreWrittenAsEmfAndReadBack) {
  TMetafile mf;
  mf.SetWidth(64);
  mf.SetHeight(50);
  {
    TMetafileCanvas mc(&mf);
    Scene(&mc);
    TBitmap bmp(4, 4, pf24bit);
    bmp.Canvas()->Brush()->SetColor(clNavy);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    mc.Draw(10, 40, &bmp);
  }
  // This flag selects the EMF file layout when the metafile is saved.
  mf.SetEnhanced(true);
  TMemoryStream ms;
  mf.SaveToStream(&ms);
  std::string bytes = ms.Bytes();
  // 88 bytes is the size of the basic EMF header. The assertion also keeps the substr below within
  // the data.
  ASSERT_GT(bytes.size(), 88u);
  EXPECT_EQ(bytes.substr(40, 4), " EMF");
  ms.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&ms);
  EXPECT_TRUE(back.Enhanced());
  EXPECT_EQ(back.Width(), 64);
  EXPECT_EQ(back.Height(), 50);
  auto a = CreateWhiteBitmap(64, 50), b = CreateWhiteBitmap(64, 50);
  mf.Draw(a->Canvas(), Rect(0, 0, 64, 50));
  back.Draw(b->Canvas(), Rect(0, 0, 64, 50));
  std::string where;
  EXPECT_TRUE(SamePixels(*a, *b, &where)) << where;
  // The text has to survive as a text record: a copy that turned it into shapes would pass the
  // pixel comparison but give no run.
  ASSERT_EQ(back.TextRuns().size(), 1u);
  EXPECT_EQ(back.TextRuns()[0].Text, u"Hi there");
}

TEST_F(MetafileTest, DamagedDataIsRejected) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    Scene(&mc);
  }
  TMemoryStream ms;
  mf.SaveToStream(&ms);
  std::string bytes = ms.Bytes();
  // Every truncation and a few corrupted counts give an error, never a crash.
  for (size_t cut : {size_t(3), size_t(10), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    TStringStream s(String{});
    s.WriteBytes(bytes.substr(0, cut));
    s.SetPosition(0);
    TMetafile m;
    EXPECT_THROW(m.LoadFromStream(&s), EInvalidGraphic) << cut;
  }
  // Overwrites two neighbouring bytes at every 37th position with FF 7F, which reads as 32767 in a
  // little-endian 16-bit field. At the last byte there is no neighbour, so that byte alone becomes
  // 7F.
  for (size_t at = 40; at < bytes.size(); at += 37) {
    std::string bad = bytes;
    bad[at] = char(0xFF);
    bad[at + 1 < bad.size() ? at + 1 : at] = char(0x7F);
    TStringStream s(String{});
    s.WriteBytes(bad);
    s.SetPosition(0);
    TMetafile m;
    // Damage may hit a harmless value such as a colour, so a successful load is accepted too. The
    // picture is then also drawn, since a bad value may matter only in the replay. An exception of
    // another type fails the test.
    try {
      m.LoadFromStream(&s);
      auto b = CreateWhiteBitmap(20, 20);
      m.Draw(b->Canvas(), Rect(0, 0, 20, 20));
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST_F(MetafileTest, ANewRecordingReplacesThePictureAndKeepsAGivenSize) {
  TMetafile mf;
  mf.SetWidth(100);
  mf.SetHeight(50);
  {
    TMetafileCanvas mc(&mf);
    mc.FillRect(Rect(0, 0, 5, 5));
  }
  {
    TMetafileCanvas mc(&mf);
    mc.Brush()->SetColor(clRed);
    mc.FillRect(Rect(5, 5, 8, 8));
  }
  EXPECT_EQ(mf.Width(), 100);
  EXPECT_EQ(mf.Height(), 50);
  // The bounds cover the second recording only; joined with the first they would begin at (0, 0).
  EXPECT_EQ(mf.Bounds(), Rect(5, 5, 8, 8));
  auto b = CreateWhiteBitmap(100, 50);
  // Lime differs from the white sheet and from the red rectangle, so pixels left over from the
  // first recording would stand out.
  b->Canvas()->Brush()->SetColor(clLime);
  b->Canvas()->FillRect(Rect(0, 0, 100, 50));
  mf.Draw(b->Canvas(), Rect(0, 0, 100, 50));
  EXPECT_EQ(b->Canvas()->Pixel(1, 1), clLime);  // the first recording is gone
  EXPECT_EQ(b->Canvas()->Pixel(6, 6), clRed);
}

}  // namespace
