// JPEG decoding: what a declared size may cost, decodes at a reduced scale for pictures drawn
// smaller, and the colour spaces through both the full and the reduced decode.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

using TRgb = std::array<int, 3>;

TBytes SaveJpeg(TJPEGImage& j) {
  TMemoryStream ms;
  j.SaveToStream(&ms);
  const Byte* p = static_cast<const Byte*>(ms.Memory());
  return TBytes(p, p + ms.Size());
}

void LoadJpeg(TJPEGImage& j, const TBytes& data) {
  TBytesStream s(data);
  j.LoadFromStream(&s);
}

// A photograph-like picture: smooth gradients, a filled ellipse and, in the right fifth,
// stripes 6 pixels wide (fine detail that a decode at too small a scale loses).
std::unique_ptr<TBitmap> Photo(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int y = 0; y < h; ++y) {
    Byte* row = b->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[x * 3] = Byte(x * 255 / w);
      row[x * 3 + 1] = Byte(y * 255 / h);
      row[x * 3 + 2] = Byte(128 + 100 * std::sin(x / 90.0) * std::cos(y / 70.0));
      if (x >= w * 4 / 5 && (x / 6) % 2) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = 40;
    }
  }
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->Pen()->SetColor(clRed);
  b->Canvas()->Ellipse(w / 5, h / 5, w * 3 / 5, h * 3 / 5);
  return b;
}

TBytes EncodeBitmap(TBitmap& b, bool grey = false, bool progressive = false) {
  TJPEGImage j;
  j.Assign(&b);
  j.SetCompressionQuality(90);
  j.SetGrayscale(grey);
  j.SetProgressiveEncoding(progressive);
  j.Compress();
  return SaveJpeg(j);
}

// A uniform CMYK file with an Adobe marker, as image programs write them (values inverted:
// 255 is no ink).
TBytes EncodeCmyk(int w, int h, const std::array<Byte, 4>& cmyk) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<Byte> row(size_t(w) * 4);
  for (int x = 0; x < w; ++x) std::copy(cmyk.begin(), cmyk.end(), row.begin() + x * 4);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  TBytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

TRgb PixelOf(TBitmap& b, int x, int y) {
  const Byte* p = b.ScanLine(y) + x * 3;
  return {p[2], p[1], p[0]};
}

// The picture drawn into a white bitmap of W x H at Rect (smoothed with HALFTONE).
std::unique_ptr<TBitmap> Drawn(TGraphic& g, int w, int h, const TRect& rect, int stretchMode = COLORONCOLOR) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->FillRect(Rect(0, 0, w, h));
  b->Canvas()->SetStretchBltMode(stretchMode);
  b->Canvas()->StretchDraw(rect, &g);
  return b;
}

// The mean of Src's pixels that fall into target pixel (x, y) of a W x H reduction.
TRgb BoxAverage(TBitmap& src, int w, int h, int x, int y) {
  const int x0 = x * src.Width() / w, x1 = (x + 1) * src.Width() / w;
  const int y0 = y * src.Height() / h, y1 = (y + 1) * src.Height() / h;
  long sum[3] = {0, 0, 0};
  for (int sy = y0; sy < y1; ++sy) {
    const Byte* row = src.ScanLine(sy);
    for (int sx = x0; sx < x1; ++sx)
      for (int c = 0; c < 3; ++c) sum[c] += row[sx * 3 + 2 - c];
  }
  const long n = long(x1 - x0) * (y1 - y0);
  return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// 123 bytes declaring a 2137 x 18176 grey picture (found by fuzzing: decoding the declared
// size took seconds for a picture that is not in the file).
const char kHugeDeclared[] =
    "\xFF\xD8\xFF\xDB\x00\x43\x00\x01\x01\x21\x01\x01\x01\x01\x01\x01\xFF\xFF\x00\xFF\xFF\xFF\xFF\xFF"
    "\xFF\xEF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x01\x01\x01\xFF"
    "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x01\x01\x01\x01\x01"
    "\x01\xFF\xC0\x00\x0B\x08\x47\x00\x08\x59\x01\x01\x11\x00\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x01"
    "\x00\xFF\xD9";

// Data with the picture size of its first frame header replaced.
TBytes WithDeclaredSize(TBytes data, int w, int h) {
  for (size_t i = 2; i + 9 < data.size(); ++i)
    if (data[i] == 0xFF && (data[i + 1] == 0xC0 || data[i + 1] == 0xC2)) {
      data[i + 5] = Byte(h >> 8);
      data[i + 6] = Byte(h);
      data[i + 7] = Byte(w >> 8);
      data[i + 8] = Byte(w);
      return data;
    }
  ADD_FAILURE() << "no frame header";
  return data;
}

std::string MessageOf(const TBytes& data) {
  TJPEGImage j;
  try {
    LoadJpeg(j, data);
  } catch (const EInvalidGraphic& e) {
    return StringToUtf8(e.Message());
  }
  return "(loaded)";
}

TEST(JpegDecode, DeclaredSizesTheFileCannotHoldAreRefusedBeforeDecoding) {
  auto small = Photo(64, 48);
  const TBytes good = EncodeBitmap(*small);
  const TBytes progressive = EncodeBitmap(*small, false, true);
  struct Case {
    const char* Name;
    TBytes Data;
    const char* Message;
  } cases[] = {
      {"fuzzed 124-byte file", TBytes(kHugeDeclared, kHugeDeclared + sizeof kHugeDeclared - 1),
       "JPEG error: the file (123 bytes) is too short for a picture of 2137 x 18176 pixels"},
      {"small file declaring 8000 x 8000", WithDeclaredSize(good, 8000, 8000),
       "is too short for a picture of 8000 x 8000 pixels"},
      {"progressive file declaring 8000 x 6000", WithDeclaredSize(progressive, 8000, 6000),
       "is too short for a picture of 8000 x 6000 pixels"},
      {"beyond the side limit", WithDeclaredSize(good, 40000, 10), "picture size out of range"},
      {"beyond the pixel limit", WithDeclaredSize(good, 20000, 20000), "picture size out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NE(MessageOf(c.Data).find(c.Message), std::string::npos) << MessageOf(c.Data);
  }
  // A refused file leaves the picture as it was.
  TJPEGImage j;
  LoadJpeg(j, good);
  EXPECT_THROW(LoadJpeg(j, cases[0].Data), EInvalidGraphic);
  EXPECT_EQ(j.Width(), 64);
  EXPECT_EQ(j.Height(), 48);
  EXPECT_EQ(SaveJpeg(j), good);
}

TEST(JpegDecode, LargeFilesThatCompressWellStillLoad) {
  // A blank 2400 x 1600 page is the most a real file packs into few bytes; in both codings it
  // must load, and a cut-down copy still decodes its top.
  TBitmap page(2400, 1600, pf24bit);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(Rect(0, 0, 2400, 1600));
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const TBytes data = EncodeBitmap(page, false, progressive);
    TJPEGImage j;
    ASSERT_NO_THROW(LoadJpeg(j, data));
    EXPECT_EQ(j.Width(), 2400);
    EXPECT_EQ(j.Height(), 1600);
    auto shown = Drawn(j, 150, 100, Rect(0, 0, 150, 100));
    for (int c : PixelOf(*shown, 75, 50)) EXPECT_GE(c, 250);
  }
  auto photo = Photo(1600, 1200);
  TBytes data = EncodeBitmap(*photo);
  data.resize(data.size() * 2 / 3);
  TJPEGImage cut;
  ASSERT_NO_THROW(LoadJpeg(cut, data));
  auto shown = Drawn(cut, 160, 120, Rect(0, 0, 160, 120));
  const TRgb got = PixelOf(*shown, 100, 10), want = BoxAverage(*photo, 160, 120, 100, 10);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 8);
}

struct TFidelity {
  double Mean = 0;  // mean difference per channel
  long Far = 0;     // channel values more than 48 away
};

// How far the picture drawn at W x H in Shown (at 2, 2) is from the box averages of Full.
TFidelity FidelityOf(TBitmap& shown, TBitmap& full, int w, int h) {
  TFidelity f;
  long total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TRgb got = PixelOf(shown, x + 2, y + 2), want = BoxAverage(full, w, h, x, y);
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(got[c] - want[c]);
        total += d;
        if (d > 48) ++f.Far;
      }
    }
  f.Mean = double(total) / (3.0 * w * h);
  return f;
}

TEST(JpegDecode, PictureDrawnSmallerShowsTheSamePicture) {
  auto photo = Photo(1600, 1200);
  TJPEGImage j;
  LoadJpeg(j, EncodeBitmap(*photo));
  TJPEGImage copy;
  copy.Assign(&j);
  // Drawn at its size, the picture is exactly its full decode.
  TBitmap* full = j.Bitmap();
  auto same = Drawn(j, 1600, 1200, Rect(0, 0, 1600, 1200));
  for (int y : {0, 1, 599, 1199})
    for (int x : {0, 1, 800, 1599}) EXPECT_EQ(PixelOf(*same, x, y), PixelOf(*full, x, y)) << x << "," << y;
  // Drawn smaller (from a reduced decode, which the copy shares), in both stretch modes, the
  // picture is as close to the box averages of the full decode as the full decode itself
  // drawn at that size, the stripes included; and it fills exactly the rectangle it is
  // drawn in.
  const TRgb white{255, 255, 255};
  for (int mode : {HALFTONE, COLORONCOLOR})
    for (const TSize size : {TSize{120, 90}, TSize{150, 112}, TSize{333, 250}, TSize{900, 675}}) {
      SCOPED_TRACE(std::to_string(size.cx) + (mode == HALFTONE ? " smoothed" : " nearest"));
      const TRect at = Rect(2, 2, size.cx + 2, size.cy + 2);
      const TFidelity reference = FidelityOf(*Drawn(*full, size.cx + 4, size.cy + 4, at, mode), *full, size.cx, size.cy);
      for (TGraphic* g : {static_cast<TGraphic*>(&j), static_cast<TGraphic*>(&copy)}) {
        auto shown = Drawn(*g, size.cx + 4, size.cy + 4, at, mode);
        const TFidelity f = FidelityOf(*shown, *full, size.cx, size.cy);
        EXPECT_LT(f.Mean, reference.Mean + 2.0);
        EXPECT_LT(f.Far, reference.Far + size.cx * size.cy / 100) << "mean " << f.Mean;
        for (int i = 0; i < size.cx + 4; ++i) {
          EXPECT_EQ(PixelOf(*shown, i, 1), white);
          EXPECT_EQ(PixelOf(*shown, i, size.cy + 2), white);
        }
        for (int i = 0; i < size.cy + 4; ++i) {
          EXPECT_EQ(PixelOf(*shown, 1, i), white);
          EXPECT_EQ(PixelOf(*shown, size.cx + 2, i), white);
        }
      }
    }
}

TEST(JpegDecode, ColourSpacesAtFullAndReducedScale) {
  // Small pictures are decoded whole when loaded, large ones at an eighth and at the size
  // they are drawn: every colour space must come out the same through both.
  auto colour = [](int w, int h) {
    TBitmap b(w, h, pf24bit);
    b.Canvas()->Brush()->SetColor(TColor(RGB(200, 120, 40)));
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    return EncodeBitmap(b);
  };
  auto grey = [](int w, int h) {
    TBitmap b(w, h, pf24bit);
    b.Canvas()->Brush()->SetColor(TColor(RGB(200, 120, 40)));
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    return EncodeBitmap(b, true);
  };
  struct Case {
    const char* Name;
    TBytes Data;
    TRgb Want;
  } cases[] = {
      {"colour, small", colour(64, 48), {200, 120, 40}},
      {"colour, large", colour(1600, 1200), {200, 120, 40}},
      {"grey, small", grey(64, 48), {135, 135, 135}},
      {"grey, large", grey(1600, 1200), {135, 135, 135}},
      {"CMYK, small", EncodeCmyk(64, 48, {255, 128, 0, 255}), {255, 128, 0}},
      {"CMYK, large", EncodeCmyk(1600, 1200, {255, 128, 0, 255}), {255, 128, 0}},
      {"CMYK with black, large", EncodeCmyk(1600, 1200, {255, 255, 255, 128}), {128, 128, 128}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TJPEGImage j;
    LoadJpeg(j, c.Data);
    auto small = Drawn(j, 40, 30, Rect(0, 0, 40, 30));
    const TRgb got = PixelOf(*small, 20, 15);
    const TRgb whole = PixelOf(*j.Bitmap(), j.Width() / 2, j.Height() / 2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i], c.Want[i], 3);
      EXPECT_NEAR(whole[i], c.Want[i], 3);
    }
  }
}

}  // namespace
