// Placeable WMF and EMF files read into the display list.
#include <gtest/gtest.h>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/graphics/draw_ways.h"

namespace {

struct TBuf {
  std::string B;
  void U16(unsigned v) {
    B += char(v & 0xFF);
    B += char((v >> 8) & 0xFF);
  }
  void I16(int v) { U16(unsigned(v) & 0xFFFF); }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  // A WMF record: size in words, function, parameters.
  void Wmf(unsigned fn, std::initializer_list<int> params) {
    U32(std::uint32_t(3 + params.size()));
    U16(fn);
    for (int p : params) I16(p);
  }
};

// A placeable WMF of 2 x 1 inches at 1000 units per inch: a red rectangle without a pen in
// the left half and a text.
std::string SampleWmf() {
  TBuf b;
  b.U32(0x9AC6CDD7);
  b.U16(0);
  b.I16(0);
  b.I16(0);
  b.I16(2000);
  b.I16(1000);
  b.U16(1000);  // units per inch
  b.U32(0);
  b.U16(0);  // checksum (not checked)
  b.U16(1);
  b.U16(9);
  b.U16(0x300);
  b.U32(0);
  b.U16(3);  // objects
  b.U32(0);
  b.U16(0);
  b.Wmf(0x020B, {0, 0});      // window origin
  b.Wmf(0x020C, {1000, 2000});  // window extent (y, x)
  b.Wmf(0x02FC, {0, 0x00FF, 0x0000, 0});  // solid brush, colour 0x0000FF (red)
  b.Wmf(0x02FA, {5, 0, 0, 0, 0});  // null pen
  b.Wmf(0x012D, {0});
  b.Wmf(0x012D, {1});
  b.Wmf(0x041B, {1000, 1000, 0, 0});  // rectangle (bottom, right, top, left)
  b.Wmf(0x0102, {1});  // transparent background
  // TEXTOUT "Hi" at (1100, 100).
  b.U32(3 + 1 + 1 + 2);
  b.U16(0x0521);
  b.U16(2);
  b.B += "Hi";
  b.I16(100);
  b.I16(1100);
  b.Wmf(0x0000, {});
  return b.B;
}

// An EMF file: the header (bounds in reference pixels, frame in 0.01 mm, the reference device's
// size in pixels and in millimetres) and the records.
std::string EmfFile(const TRect& Bounds, const TRect& Frame, TPoint DevicePixels, TPoint DeviceMm,
                    const std::string& Records) {
  TBuf h;
  h.U32(1);
  h.U32(88);
  for (Integer v : {Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom, Frame.Left, Frame.Top, Frame.Right, Frame.Bottom})
    h.I32(v);
  h.U32(0x464D4520);
  h.U32(0x10000);
  h.U32(std::uint32_t(88 + Records.size()));
  h.U32(6);
  h.U16(2);
  h.U16(0);
  h.U32(0); h.U32(0); h.U32(0);
  h.I32(DevicePixels.X); h.I32(DevicePixels.Y);
  h.I32(DeviceMm.X); h.I32(DeviceMm.Y);
  return h.B + Records;
}

// An EMF of 100 x 50 reference pixels (at 100 pixels per 25.4 mm, so 96-dpi pixels scale
// by 0.96): a blue ellipse and a wide text.
std::string SampleEmf() {
  TBuf rec;
  auto record = [&](std::uint32_t type, const std::string& body) {
    rec.U32(type);
    rec.U32(std::uint32_t(8 + body.size()));
    rec.B += body;
  };
  TBuf body;
  body.U32(1);  // brush index 1
  body.U32(0);  // solid
  body.U32(0xFF0000);  // blue
  body.U32(0);
  record(39, body.B);
  body.B.clear();
  body.U32(1);
  record(37, body.B);
  body.B.clear();
  body.U32(0x80000008);  // stock null pen
  record(37, body.B);
  body.B.clear();
  body.I32(0);
  body.I32(0);
  body.I32(50);
  body.I32(50);
  record(42, body.B);  // ellipse
  body.B.clear();
  // EXTTEXTOUTW "Ok" at (60, 10).
  body.I32(0); body.I32(0); body.I32(0); body.I32(0);  // bounds
  body.U32(1);  // graphics mode
  body.U32(0); body.U32(0);  // scales
  body.I32(60); body.I32(10);  // reference
  body.U32(2);  // chars
  body.U32(8 + 28 + 40);  // offset of the string from the record start
  body.U32(0);  // options
  body.I32(0); body.I32(0); body.I32(0); body.I32(0);
  body.U32(0);  // no advances
  body.U16('O');
  body.U16('k');
  record(84, body.B);
  body.B.clear();
  body.U32(0); body.U32(0); body.U32(20);
  record(14, body.B);
  // Frame in 0.01 mm: 100 x 50 pixels at 100 dpi; the device 1000 x 500 pixels on 254 x 127
  // millimetres, 100 pixels per inch.
  return EmfFile(Rect(0, 0, 99, 49), Rect(0, 0, 2540, 1270), Point(1000, 500), Point(254, 127), rec.B);
}

void Load(TMetafile& mf, const std::string& bytes) {
  TStringStream s(String{});
  s.WriteBytes(bytes);
  s.SetPosition(0);
  mf.LoadFromStream(&s);
}

TEST(WindowsMetafiles, PlaceableWmfShowsItsShapesAndText) {
  TSyntheticFontScope font(50);
  TMetafile mf;
  Load(mf, SampleWmf());
  EXPECT_TRUE(mf.Enhanced());
  EXPECT_EQ(mf.Width(), 192);  // 2 inches at 96 dpi
  EXPECT_EQ(mf.Height(), 96);
  auto b = CreateWhiteBitmap(192, 96);
  b->Canvas()->StretchDraw(Rect(0, 0, 192, 96), &mf);
  EXPECT_EQ(b->Canvas()->Pixel(10, 10), clRed);
  EXPECT_EQ(b->Canvas()->Pixel(94, 94), clRed);
  EXPECT_EQ(b->Canvas()->Pixel(150, 50), clWhite);
  auto runs = mf.TextRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, u"Hi");
  EXPECT_EQ(runs[0].Origin, Point(106, 10));  // 1100 and 100 thousandths of an inch
  // Through TPicture, recognised by its signature.
  TPicture pic;
  TStringStream s(String{});
  s.WriteBytes(SampleWmf());
  s.SetPosition(0);
  pic.LoadFromStream(&s);
  EXPECT_NE(ObjectAs<TMetafile>(pic.Graphic()), nullptr);
}

TEST(WindowsMetafiles, EmfShowsItsShapesAndText) {
  TSyntheticFontScope font(50);
  TMetafile mf;
  Load(mf, SampleEmf());
  EXPECT_EQ(mf.Width(), 96);
  EXPECT_EQ(mf.Height(), 48);
  auto b = CreateWhiteBitmap(96, 48);
  b->Canvas()->StretchDraw(Rect(0, 0, 96, 48), &mf);
  EXPECT_EQ(b->Canvas()->Pixel(24, 24), clBlue);  // the ellipse's centre
  EXPECT_EQ(b->Canvas()->Pixel(1, 1), clWhite);  // outside the ellipse
  auto runs = mf.TextRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, u"Ok");
  EXPECT_EQ(runs[0].Origin, Point(58, 10));  // 60 * 0.96 and 10 * 0.96, rounded
}

// An EMF of one pixel whose ellipse and rectangle reach far past the picture on both sides:
// drawn stretched, the figures' edges land at the display list's coordinate limit, and their
// width and height must still fit in 32 bits. Played onto a recording canvas, saved and loaded
// again, the recording keeps to the limit a stored record may hold.
TEST(WindowsMetafiles, FiguresReachingFarPastThePictureDrawCleanly) {
  TBuf rec;
  auto record = [&](std::uint32_t type, std::initializer_list<std::int32_t> params) {
    rec.U32(type);
    rec.U32(std::uint32_t(8 + 4 * params.size()));
    for (std::int32_t p : params) rec.I32(p);
  };
  const std::int32_t far = 2000000000;
  record(39, {1, 0, 0x0000FF, 0});  // a solid red brush as object 1
  record(37, {1});
  record(42, {-far, -far, far, far});  // ellipse
  record(43, {-far, -far, far, far});  // rectangle
  record(14, {0, 16, 20});
  TMetafile mf;
  // A frame of one pixel (0.26 mm).
  Load(mf, EmfFile(Rect(0, 0, 1, 1), Rect(0, 0, 26, 26), Point(1000, 1000), Point(264, 264), rec.B));
  ASSERT_EQ(mf.Width(), 1);
  auto b = CreateWhiteBitmap(40, 32);
  b->Canvas()->StretchDraw(Rect(0, 0, 40, 32), &mf);
  EXPECT_EQ(b->Canvas()->Pixel(20, 16), clRed);  // inside both figures

  // Recorded at that scale, stored and read back.
  TMetafile recorded;
  recorded.SetWidth(40);
  recorded.SetHeight(32);
  {
    TMetafileCanvas c(&recorded);
    c.StretchDraw(Rect(0, 0, 40, 32), &mf);
  }
  TMemoryStream stored;
  recorded.SaveToStream(&stored);
  stored.SetPosition(0);
  TMetafile again;
  again.LoadFromStream(&stored);
  auto b2 = CreateWhiteBitmap(40, 32);
  b2->Canvas()->StretchDraw(Rect(0, 0, 40, 32), &again);
  EXPECT_EQ(b2->Canvas()->Pixel(20, 16), clRed);
}

// The raster operation of SETROP2 records in both formats: lines drawn from a WMF and an EMF
// over a coloured background give, pixel by pixel, the line drawn directly with the pen mode
// that operation names. Every file that draws plainly says 13, copy pen.
TEST(WindowsMetafiles, RasterOperationsOfTheFileAreItsPenModes) {
  const TColor background = TColor(0x3080C0), pen = TColor(0xA02010);
  struct Case {
    int rop;
    TPenMode mode;
  } cases[] = {{13, pmCopy}, {7, pmXor}, {6, pmNot}, {16, pmWhite}, {1, pmBlack}, {9, pmMask}, {15, pmMerge}, {11, pmNop}};
  for (const Case& c : cases) {
    // A horizontal and a slanted line, in file units that map to whole pixels.
    TBuf wmf;
    wmf.U32(0x9AC6CDD7);
    wmf.U16(0);
    for (int v : {0, 0, 48, 48}) wmf.I16(v);
    wmf.U16(96);  // units per inch: one unit is one pixel
    wmf.U32(0);
    wmf.U16(0);
    for (unsigned v : {1u, 9u, 0x300u}) wmf.U16(v);
    wmf.U32(0);
    wmf.U16(1);
    wmf.U32(0);
    wmf.U16(0);
    wmf.Wmf(0x0104, {c.rop});
    wmf.Wmf(0x02FA, {0, 1, 0, int(pen & 0xFFFF), int(pen >> 16)});  // solid pen, one pixel
    wmf.Wmf(0x012D, {0});
    wmf.Wmf(0x0214, {24, 0});  // move to (0, 24): y first
    wmf.Wmf(0x0213, {24, 48});
    wmf.Wmf(0x0214, {0, 0});
    wmf.Wmf(0x0213, {24, 48});
    wmf.Wmf(0x0000, {});

    TBuf rec;
    auto record = [&](std::uint32_t type, std::initializer_list<std::int32_t> params) {
      rec.U32(type);
      rec.U32(std::uint32_t(8 + 4 * params.size()));
      for (std::int32_t p : params) rec.I32(p);
    };
    // At 100 reference pixels an inch, 25 of them are 24 pixels.
    record(20, {c.rop});
    record(38, {1, 0, 1, 0, std::int32_t(pen)});
    record(37, {1});
    record(27, {0, 25});
    record(54, {50, 25});
    record(27, {0, 0});
    record(54, {50, 25});
    record(14, {0, 16, 20});
    const std::string emf = EmfFile(Rect(0, 0, 49, 49), Rect(0, 0, 1270, 1270), Point(1000, 1000), Point(254, 254), rec.B);

    auto direct = CreateWhiteBitmap(48, 48);
    TCanvas* d = direct->Canvas();
    d->Brush()->SetColor(background);
    d->FillRect(Rect(0, 0, 48, 48));
    d->Pen()->SetColor(pen);
    d->Pen()->SetMode(c.mode);
    d->MoveTo(0, 24);
    d->LineTo(48, 24);
    d->MoveTo(0, 0);
    d->LineTo(48, 24);
    for (const std::string& file : {wmf.B, emf}) {
      TMetafile mf;
      Load(mf, file);
      auto drawn = CreateWhiteBitmap(48, 48);
      drawn->Canvas()->Brush()->SetColor(background);
      drawn->Canvas()->FillRect(Rect(0, 0, 48, 48));
      drawn->Canvas()->StretchDraw(Rect(0, 0, 48, 48), &mf);
      EXPECT_EQ(FirstDifference(*direct, *drawn), "") << "raster operation " << c.rop << (&file == &emf ? " EMF" : " WMF");
    }
  }
}

// A picture saved as EMF names its pen modes by the file's raster operations.
TEST(WindowsMetafiles, SavedEmfWritesThePenModesAsRasterOperations) {
  for (auto [mode, rop] : {std::pair{pmCopy, 13}, std::pair{pmXor, 7}, std::pair{pmNotXor, 10}}) {
    TMetafile mf;
    {
      TMetafileCanvas mc(&mf);
      mc.Pen()->SetMode(mode);
      mc.MoveTo(0, 5);
      mc.LineTo(30, 5);
    }
    mf.SetEnhanced(true);
    TMemoryStream s;
    mf.SaveToStream(&s);
    const std::string bytes = s.Bytes();
    std::vector<std::int32_t> rops;
    for (size_t at = 88; at + 8 <= bytes.size();) {
      auto u32 = [&](size_t i) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | Byte(bytes[i + size_t(k)]);
        return v;
      };
      const std::uint32_t type = u32(at), size = u32(at + 4);
      ASSERT_GE(size, 8u);
      if (type == 20) rops.push_back(std::int32_t(u32(at + 8)));
      at += size;
    }
    EXPECT_EQ(rops, std::vector<std::int32_t>{rop}) << int(mode);
  }
}

TEST(WindowsMetafiles, DamagedFilesGiveAnError) {
  for (const std::string& good : {SampleWmf(), SampleEmf()}) {
    for (size_t cut = 1; cut < good.size(); cut += 3) {
      TMetafile mf;
      try {
        Load(mf, good.substr(0, cut));
      } catch (const EInvalidGraphic&) {
      }
    }
    for (size_t at = 0; at < good.size(); ++at) {
      std::string bad = good;
      bad[at] = char(bad[at] ^ 0xA5);
      TMetafile mf;
      try {
        Load(mf, bad);
        auto b = CreateWhiteBitmap(50, 50);
        b->Canvas()->StretchDraw(Rect(0, 0, 50, 50), &mf);
      } catch (const EInvalidGraphic&) {
      }
    }
  }
  TMetafile mf;
  EXPECT_THROW(Load(mf, std::string("\xD7\xCD\xC6\x9A", 4)), EInvalidGraphic);
  EXPECT_THROW(Load(mf, "not a metafile at all"), EInvalidGraphic);
}

}  // namespace
