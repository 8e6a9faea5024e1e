// Metafiles and bitmap copies with extreme values from outside files: edges at the ends of
// the 32-bit range, huge fonts and source rectangles far larger than their bitmap. Each input
// is refused with EInvalidGraphic or drawn without overflow or unbounded allocation (the
// sanitizers of the test build catch overflows). The inputs are the fuzz corpus's files.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

std::string CorpusFile(const std::string& name) {
  std::ifstream in(std::string(FENWIC_SOURCE_DIR) + "/tests/fuzz/corpus/metafile/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Load(TMetafile& mf, const std::string& bytes) {
  TMemoryStream s;
  s.WriteBytes(bytes);
  s.SetPosition(0);
  mf.LoadFromStream(&s);
}

Int64 SavedSize(TMetafile& mf) {
  TMemoryStream s;
  mf.SaveToStream(&s);
  return s.Size();
}

bool IsWhite(TBitmap& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (b.Canvas()->Pixel(x, y) != clWhite) return false;
  return true;
}

TEST(MetafileReaderFaults, OutOfRangeValuesAreRefused) {
  const char* files[] = {
      "emf-frame-edge-int-min.emf",  // frame width 2^31 (0.01 mm) overflowed
      "own-moveto-int-min.fmf",      // stored MoveTo at -2^31 overflowed the replay
      "own-restoredc-level-int-max.fmf",  // a RestoreDC level of 2^31-1 overflowed the replay
  };
  for (const char* f : files) {
    TMetafile mf;
    EXPECT_THROW(Load(mf, CorpusFile(f)), EInvalidGraphic) << f;
    EXPECT_TRUE(mf.Empty()) << f;
  }
}

TEST(MetafileReaderFaults, ExtremeRecordsDrawWithoutOverflow) {
  TSyntheticFontScope font{50};
  struct Case {
    const char* file;
    Int64 maxSaved;  // the recorded bitmaps stay small
  } cases[] = {
      {"emf-stretchdibits-dest-x-int-max.emf", 4096},
      {"emf-bitblt-dest-x-int-max.emf", 4096},
      {"emf-stretchblt-source-int-max.emf", 4096},
      {"emf-stretchdibits-huge-source.emf", 4096},  // once 10.8 GB for a 1x1 bitmap
      {"emf-huge-font-text.emf", 4096},              // 48 characters of a 10^8-pixel font
      {"emf-font-height-int-min.emf", 4096},         // a font height of -2^31 overflowed its negation
      {"own-text-advances-sum-past-int-range.fmf", 4096},  // three advances of 2^30-1 summed in 32 bits
      // Figures tens of millions of pixels large with a wide and a one-pixel pen in a combining
      // mode: the stroke was rasterised (4 GB) or walked over its whole extent on an empty bitmap.
      {"own-wide-xor-pen-huge-figures.fmf", 4096},
      // A band of 2^31 lines saved as EMF wrote a line per pixel of the unflagged bounds, or of
      // flagged bounds of 2^31 pixels.
      {"own-parallel-lines-bounds-without-flag.fmf", 4096},
      {"own-parallel-lines-band-across-huge-bounds.fmf", 4096},
      // Lines moved along their own length 2^31 times were drawn one by one.
      {"own-parallel-lines-along-their-length.fmf", 4096},
      // A focus frame tens of millions of pixels large visited every pixel of an empty bitmap's.
      {"own-focus-rect-huge-on-empty-bitmap.fmf", 4096},
  };
  for (const Case& c : cases) {
    TMetafile mf;
    ASSERT_NO_THROW(Load(mf, CorpusFile(c.file))) << c.file;
    auto bmp = CreateWhiteBitmap(40, 40);
    EXPECT_NO_THROW(bmp->Canvas()->Draw(0, 0, &mf)) << c.file;
    EXPECT_NO_THROW(bmp->Canvas()->StretchDraw(Rect(0, 0, 40, 40), &mf)) << c.file;
    // An empty bitmap takes the drawing without effect, whatever its size.
    TBitmap empty;
    EXPECT_NO_THROW(empty.Canvas()->Draw(0, 0, &mf)) << c.file;
    for (const TMetafileTextRun& run : mf.TextRuns()) EXPECT_LE(run.Bounds.Left, run.Bounds.Right) << c.file;
    EXPECT_LE(SavedSize(mf), c.maxSaved) << c.file;
  }
}

// A recorded band of lines far wider than any picture, saved as EMF: the file stays small
// and, read back, shows the band where it was drawn.
TEST(MetafileReaderFaults, AHugeBandOfLinesSavedAsEmfKeepsItsPixels) {
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    mc.Pen()->SetColor(clRed);
    mc.ParallelLines(0, 20, 40, 20, -5, 2000000000, true);  // rows 15 and below
  }
  mf.SetWidth(40);
  mf.SetHeight(40);
  mf.SetEnhanced(true);
  TMemoryStream emf;
  mf.SaveToStream(&emf);
  EXPECT_LT(emf.Size(), 4096);
  emf.SetPosition(0);
  TMetafile back;
  ASSERT_NO_THROW(back.LoadFromStream(&emf));
  auto bmp = CreateWhiteBitmap(40, 40);
  bmp->Canvas()->StretchDraw(Rect(0, 0, 40, 40), &back);
  EXPECT_EQ(bmp->Canvas()->Pixel(20, 10), clWhite);
  EXPECT_EQ(bmp->Canvas()->Pixel(20, 20), clRed);
  EXPECT_EQ(bmp->Canvas()->Pixel(20, 38), clRed);
}

TEST(MetafileReaderFaults, ReplayAtAHugeScaleKeepsCoordinatesInRange) {
  // A stored metafile with a line reaching the largest stored coordinate, drawn a thousand
  // times larger: the mapped points are clamped instead of wrapping.
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    mc.MoveTo(0, 0);
    mc.LineTo(1 << 29, 0);
  }
  mf.SetWidth(10);
  mf.SetHeight(10);
  TMemoryStream s;
  mf.SetEnhanced(false);
  mf.SaveToStream(&s);
  s.SetPosition(0);
  TMetafile back;
  ASSERT_NO_THROW(back.LoadFromStream(&s));
  auto bmp = CreateWhiteBitmap(20, 20);
  bmp->Canvas()->StretchDraw(Rect(0, 0, 10000, 10000), &back);
  EXPECT_NE(bmp->Canvas()->Pixel(5, 0), clWhite);  // the line still runs along the top
  EXPECT_TRUE(IsWhite(*bmp, 0, 2, 20, 20));
}

// A 2x2 red bitmap copied with source rectangles reaching outside it: only the part on the
// bitmap is drawn, at the scale the whole rectangles ask for, directly and through the
// recording canvas.
TEST(BitmapCopies, SourceOutsideTheBitmapIsClippedAtTheSameScale) {
  TBitmap red;
  red.SetSize(2, 2);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(Rect(0, 0, 2, 2));
  struct Case {
    TRect src, dest, painted;
  } cases[] = {
      {Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4)},
      {Rect(-2, -2, 2, 2), Rect(0, 0, 8, 8), Rect(4, 4, 8, 8)},
      {Rect(-1, 0, 3, 2), Rect(0, 0, 12, 6), Rect(3, 0, 9, 6)},
      {Rect(0, 0, 60000, 60000), Rect(0, 0, 8, 8), Rect(0, 0, 0, 0)},  // less than a pixel
      {Rect(5, 5, 9, 9), Rect(0, 0, 8, 8), Rect(0, 0, 0, 0)},          // wholly outside
  };
  for (const Case& c : cases) {
    for (bool recorded : {false, true}) {
      auto bmp = CreateWhiteBitmap(12, 10);
      if (recorded) {
        TMetafile mf;
        {
          TMetafileCanvas mc(&mf);
          mc.StretchBlt(c.dest, &red, c.src, cmSrcCopy);
        }
        mf.Play(bmp->Canvas(), 1, 1, 0, 0);
      } else {
        bmp->Canvas()->StretchBlt(c.dest, &red, c.src, cmSrcCopy);
      }
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
          const bool in = x >= c.painted.Left && x < c.painted.Right && y >= c.painted.Top && y < c.painted.Bottom;
          EXPECT_EQ(bmp->Canvas()->Pixel(x, y), in ? clRed : clWhite)
              << (recorded ? "recorded " : "direct ") << x << "," << y << " src " << c.src.Left << "," << c.src.Top;
        }
    }
  }
}

}  // namespace
