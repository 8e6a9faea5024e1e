// Pictures: round trips of every format, the format registry, damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

// A bitmap with a few distinct colours.
std::unique_ptr<TBitmap> Sample(TPixelFormat pf, int w = 12, int h = 9) {
  // The quarters are black at top left, red at top right, blue at bottom left and white at bottom
  // right. At 12 x 9 the split falls at column 6 and row 4, so the lower half is one row taller.
  auto b = std::make_unique<TBitmap>(w, h, pf);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, w, h));
  c->Brush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, w / 2, h / 2));
  // One bit per pixel holds two colours only, so that format keeps just black and white.
  if (pf != pf1bit) {
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(w / 2, 0, w, h / 2));
    c->Brush()->SetColor(clBlue);
    c->FillRect(Rect(0, h / 2, w / 2, h));
  }
  return b;
}

std::string SaveBytes(TGraphic& g) {
  TMemoryStream ms;
  g.SaveToStream(&ms);
  return ms.Bytes();
}

// Copies raw bytes into a stream and loads from its start. Exceptions from the loader pass
// through, which the tests for damaged data depend on.
void LoadBytes(TGraphic& g, const std::string& bytes) {
  TStringStream s(String{});
  s.WriteBytes(bytes);
  s.SetPosition(0);
  g.LoadFromStream(&s);
}

TEST(Bitmap, BmpRoundTripKeepsFormatAndPixels) {
  for (TPixelFormat pf : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    auto a = Sample(pf);
    std::string bytes = SaveBytes(*a);
    ASSERT_EQ(bytes.substr(0, 2), "BM");
    TBitmap b;
    LoadBytes(b, bytes);
    EXPECT_EQ(b.PixelFormat(), pf);
    ASSERT_EQ(b.Width(), 12);
    ASSERT_EQ(b.Height(), 9);
    for (int y = 0; y < 9; ++y) {
      if (pf == pf1bit) {
        // 12 pixels: one byte and the high half of the next (the rest is padding).
        ASSERT_EQ(a->ScanLine(y)[0], b.ScanLine(y)[0]) << y;
        ASSERT_EQ(a->ScanLine(y)[1] & 0xF0, b.ScanLine(y)[1] & 0xF0) << y;
        continue;
      }
      // Compares pixel bytes only: 12 pixels take 12, 36 or 48 bytes at 8, 24 or 32 bits.
      ASSERT_EQ(std::memcmp(a->ScanLine(y), b.ScanLine(y), size_t(pf == pf8bit ? 12 : pf == pf24bit ? 36 : 48)), 0)
          << "format " << int(pf) << " row " << y;
    }
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), clBlack);
    EXPECT_EQ(b.Canvas()->Pixel(11, 8), clWhite);
    if (pf != pf1bit) EXPECT_EQ(b.Canvas()->Pixel(11, 0), clRed) << pf;
  }
}

TEST(Bitmap, ScanLinesAreTopDownInTheFormatsLayout) {
  TBitmap b(3, 2, pf24bit);
  // Row 1 is the second from the top, although BMP files usually store the bottom row first.
  Byte* row = b.ScanLine(1);
  row[0] = 0x10;  // blue
  row[1] = 0x20;  // green
  row[2] = 0x30;  // red
  EXPECT_EQ(b.Canvas()->Pixel(0, 1), TColor(RGB(0x30, 0x20, 0x10)));
  b.Canvas()->SetPixel(2, 0, clRed);
  // Pixel 2 occupies bytes 6 to 8 in blue, green, red order, so red sets byte 8 and leaves byte 6
  // at zero.
  EXPECT_EQ(b.ScanLine(0)[8], 0xFF);
  EXPECT_EQ(b.ScanLine(0)[6], 0x00);
  // A bitmap two rows high has rows 0 and 1 only; a row outside that range throws instead of
  // giving a pointer.
  EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
  TBitmap m(10, 1, pf1bit);
  m.Canvas()->SetPixel(0, 0, clBlack);
  EXPECT_EQ(m.ScanLine(0)[0] & 0x80, 0);  // black is palette entry 0
  // The highest bit is the leftmost pixel. The next pixel was never drawn, so its set bit shows
  // that a new 1-bit bitmap starts out white.
  EXPECT_EQ(m.ScanLine(0)[0] & 0x40, 0x40);
  // Resizing keeps the top-left pixels.
  b.SetSize(5, 5);
  // Each row grows from 9 to 15 bytes of pixels, so this pixel of the second row survives only if
  // rows are copied one by one and not as a single block.
  EXPECT_EQ(b.Canvas()->Pixel(0, 1), TColor(RGB(0x30, 0x20, 0x10)));
}

TEST(Bitmap, AnEmptyBitmapTakesDrawingWithoutEffect) {
  TBitmap b;
  // Code may draw on a bitmap before giving it a size; these calls must neither fail nor make the
  // bitmap non-empty.
  b.Canvas()->FillRect(Rect(0, 0, 10, 10));
  b.Canvas()->TextOut(0, 0, u"x");
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);  // then it draws normally
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(b.Canvas()->Pixel(1, 1), clRed);
}

// Copies of a 24-bit bitmap draw from the pixels converted once for the source: each draws
// what it holds, also after it, the source or another copy was drawn on, whether the source
// was drawn before the copying or not.
TEST(Bitmap, CopiesDrawTheirOwnPixelsAfterChanges) {
  TBitmap target(6, 4, pf24bit);
  // Draws the bitmap over the whole target and reads one pixel back. The target has the same size
  // as the bitmaps, so nothing of the previous call remains.
  auto drawn = [&](TBitmap& B) {
    target.Canvas()->Draw(0, 0, &B);
    return target.Canvas()->Pixel(1, 1);
  };
  // Drawing the source first means its converted pixels already exist when the copies are made;
  // otherwise the conversion happens only after the copying. Both orders must give the same
  // results.
  for (bool drawnFirst : {false, true}) {
    TBitmap source(6, 4, pf24bit);
    source.Canvas()->Brush()->SetColor(clRed);
    source.Canvas()->FillRect(Rect(0, 0, 6, 4));
    if (drawnFirst) EXPECT_EQ(drawn(source), clRed);
    TBitmap a, b;
    a.Assign(&source);
    b.Assign(&source);
    EXPECT_EQ(drawn(a), clRed) << drawnFirst;
    a.Canvas()->Brush()->SetColor(clBlue);
    // Drawing on one copy has to detach it from the shared pixels: a turns blue while b stays red.
    a.Canvas()->FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(drawn(a), clBlue) << drawnFirst;
    EXPECT_EQ(drawn(b), clRed) << drawnFirst;
    source.Canvas()->Brush()->SetColor(clLime);
    source.Canvas()->FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(drawn(source), clLime) << drawnFirst;
    EXPECT_EQ(drawn(b), clRed) << drawnFirst;
    TBitmap c;
    // A copy made after the source has changed must take the new lime pixels, not the earlier red
    // conversion.
    c.Assign(&source);
    EXPECT_EQ(drawn(c), clLime) << drawnFirst;
  }
}

TEST(Bitmap, BareDibWithoutFileHeaderLoads) {
  auto a = Sample(pf24bit);
  // The BMP file header takes 14 bytes. Without it the data starts at the info header, and the
  // loader has neither the "BM" signature nor the stored offset of the pixels.
  std::string bytes = SaveBytes(*a).substr(14);
  TBitmap b;
  LoadBytes(b, bytes);
  EXPECT_EQ(b.Width(), 12);
  EXPECT_EQ(b.Canvas()->Pixel(11, 0), clRed);
}

TEST(Bitmap, TransparentColourLetsTheBackgroundShow) {
  auto src = Sample(pf24bit, 4, 4);  // bottom-left pixel is blue
  src->SetTransparent(true);
  // No colour was set, so the one at the bottom left, (0, 3), is used.
  EXPECT_EQ(src->TransparentColor(), clBlue);
  auto dst = CreateWhiteBitmap(10, 10);
  dst->Canvas()->Brush()->SetColor(clLime);
  dst->Canvas()->FillRect(Rect(0, 0, 10, 10));
  dst->Canvas()->Draw(0, 0, src.get());
  EXPECT_EQ(dst->Canvas()->Pixel(0, 3), clLime);  // was blue
  EXPECT_EQ(dst->Canvas()->Pixel(0, 0), clBlack);
}

TEST(Pictures, PngKeepsAlpha) {
  TPngImage png;
  TBitmap b(4, 4, pf32bit);
  for (int y = 0; y < 4; ++y) {
    Byte* row = b.ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      row[x * 4] = 0;
      row[x * 4 + 1] = 0;
      row[x * 4 + 2] = 255;
      // The transparent half is also red, so a reader that loses the alpha channel shows red at
      // (0, 0) instead of the white background.
      row[x * 4 + 3] = x < 2 ? 0 : 255;  // left half transparent
    }
  }
  png.Assign(&b);
  std::string bytes = SaveBytes(png);
  // The PNG signature starts with a byte that is not a letter; the name follows from position 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  TPngImage back;
  LoadBytes(back, bytes);
  EXPECT_TRUE(back.HasAlpha());
  EXPECT_TRUE(back.Transparent());
  auto dst = CreateWhiteBitmap(4, 4);
  dst->Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(dst->Canvas()->Pixel(0, 0), clWhite);
  EXPECT_EQ(dst->Canvas()->Pixel(3, 0), clRed);
}

TEST(Pictures, BlankPngWithATransparentColour) {
  // As picture conversion does: fill with the transparent colour, draw, save.
  TPngImage png;
  // After the colour type come the bit depth, the width and the height: 8 bits, 6 x 4 pixels.
  png.CreateBlank(COLOR_RGB, 8, 6, 4);
  png.SetTransparentColor(0x123456);
  png.Canvas()->Brush()->SetColor(0x123456);
  png.Canvas()->FillRect(png.Canvas()->ClipRect());
  png.Canvas()->Brush()->SetColor(clRed);
  png.Canvas()->FillRect(Rect(0, 0, 3, 4));
  TPngImage back;
  LoadBytes(back, SaveBytes(png));
  // No alpha value was ever written for a pixel; the transparency of the loaded picture comes from
  // the chosen colour alone.
  EXPECT_TRUE(back.HasAlpha());
  auto dst = CreateWhiteBitmap(6, 4);
  dst->Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(dst->Canvas()->Pixel(1, 1), clRed);
  EXPECT_EQ(dst->Canvas()->Pixel(4, 1), clWhite);  // transparent
}

TEST(Pictures, JpegRoundTripQualityAndGreyscale) {
  auto a = Sample(pf24bit, 32, 32);
  TJPEGImage j;
  j.Assign(a.get());
  j.SetCompressionQuality(95);
  std::string hi = SaveBytes(j);
  // The cast is needed because char may be signed, and 0xFF would then compare as -1. FF D8 is the
  // marker that opens a JPEG file.
  EXPECT_EQ(Byte(hi[0]), 0xFF);
  EXPECT_EQ(Byte(hi[1]), 0xD8);
  TJPEGImage back;
  LoadBytes(back, hi);
  EXPECT_EQ(back.Width(), 32);
  EXPECT_FALSE(back.Grayscale());
  // JPEG is lossy, so the colour is checked against limits rather than for equality. The pixel
  // lies well inside the red quarter, columns 16 to 31 and rows 0 to 15, away from edges where
  // colours bleed.
  TColorRef c = ColorToRGB(back.Bitmap()->Canvas()->Pixel(28, 4));  // red area
  EXPECT_GT(GetRValue(c), 200);
  EXPECT_LT(GetGValue(c), 60);
  TJPEGImage low;
  low.Assign(a.get());
  low.SetCompressionQuality(10);
  // The same picture at quality 10 must give a smaller file than at 95, which shows that the
  // setting reaches the encoder.
  EXPECT_LT(SaveBytes(low).size(), hi.size());
  TJPEGImage grey;
  grey.Assign(a.get());
  grey.SetGrayscale(true);
  TJPEGImage g2;
  LoadBytes(g2, SaveBytes(grey));
  EXPECT_TRUE(g2.Grayscale());
  c = ColorToRGB(g2.Bitmap()->Canvas()->Pixel(28, 4));
  EXPECT_EQ(GetRValue(c), GetGValue(c));
}

TEST(Pictures, GifRoundTripWithTransparency) {
  TBitmap b(6, 3, pf32bit);
  for (int y = 0; y < 3; ++y) {
    Byte* row = b.ScanLine(y);
    for (int x = 0; x < 6; ++x) {
      row[x * 4] = Byte(x * 40);
      row[x * 4 + 1] = Byte(y * 100);
      row[x * 4 + 2] = 7;
      // Exactly one pixel is transparent. The 18 pixels all fit into a GIF palette of 256 entries,
      // so the others can be compared exactly.
      row[x * 4 + 3] = (x == 0 && y == 0) ? 0 : 255;
    }
  }
  TGIFImage gif;
  gif.Assign(&b);
  std::string bytes = SaveBytes(gif);
  // Transparency needs the 89a version of the format; 87a has no way to state it.
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  TGIFImage back;
  LoadBytes(back, bytes);
  ASSERT_EQ(back.Width(), 6);
  EXPECT_TRUE(back.Transparent());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      if (x == 0 && y == 0) continue;
      EXPECT_EQ(back.Bitmap()->Canvas()->Pixel(x, y), TColor(RGB(7, Byte(y * 100), Byte(x * 40)))) << x << "," << y;
    }
  // A larger picture exercises the LZW table resets.
  auto big = std::make_unique<TBitmap>(300, 200, pf24bit);
  for (int y = 0; y < 200; ++y) {
    Byte* row = big->ScanLine(y);
    for (int x = 0; x < 300; ++x) {
      // Blue takes at most 16 values and green at most 8, so there are no more than 128 colours.
      // The palette holds them without loss while the changing pattern keeps filling the LZW
      // table.
      row[x * 3] = Byte((x * 7 + y * 3) % 16 * 16);
      row[x * 3 + 1] = Byte((x ^ y) % 8 * 32);
      row[x * 3 + 2] = 0;
    }
  }
  TGIFImage g2;
  g2.Assign(big.get());
  TGIFImage g3;
  LoadBytes(g3, SaveBytes(g2));
  // The steps of 13 and 11 check a sample spread over the whole picture without reading all 60000
  // pixels.
  for (int y = 0; y < 200; y += 13)
    for (int x = 0; x < 300; x += 11) ASSERT_EQ(g3.Bitmap()->Canvas()->Pixel(x, y), big->Canvas()->Pixel(x, y)) << x << "," << y;
}

TEST(Pictures, IconRoundTrip) {
  auto a = Sample(pf32bit, 16, 16);
  TIcon ico;
  ico.Assign(a.get());
  std::string bytes = SaveBytes(ico);
  // An icon file starts with a reserved word of 0 and the type 1, both little-endian. The explicit
  // length is needed because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4));
  TIcon back;
  LoadBytes(back, bytes);
  EXPECT_EQ(back.Width(), 16);
  EXPECT_EQ(back.Bitmap()->Canvas()->Pixel(15, 0), clRed);
}

TEST(Pictures, PictureChoosesTheClassByExtensionAndSignature) {
  char tmpl[] = "/tmp/fenwic_pic_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  String dir = Utf8ToString(tmpl);
  auto a = Sample(pf24bit);
  // The table holds plain pointers; the loop hands each one to a unique_ptr, which deletes it.
  struct {
    TGraphic* G;
    const char16_t* Ext;
    TClass Class;
  } cases[] = {
      {new TBitmap(), u"bmp", TBitmap::StaticClass()},
      {new TPngImage(), u"png", TPngImage::StaticClass()},
      {new TJPEGImage(), u"jpg", TJPEGImage::StaticClass()},
      {new TGIFImage(), u"gif", TGIFImage::StaticClass()},
      {new TIcon(), u"ico", TIcon::StaticClass()},
  };
  for (auto& c : cases) {
    std::unique_ptr<TGraphic> g(c.G);
    g->Assign(a.get());
    String file = dir + u"/p." + c.Ext;
    g->SaveToFile(file);
    TPicture pic;
    pic.LoadFromFile(file);
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Graphic()->ClassType(), c.Class) << StringToUtf8(c.Ext);
    EXPECT_EQ(pic.Width(), 12);
    // By signature from a stream.
    TFileStream f(file, fmOpenRead);
    TPicture p2;
    // No file name is passed here, so the class can be found only from the data itself.
    p2.LoadFromStream(&f);
    EXPECT_EQ(p2.Graphic()->ClassType(), c.Class);
    std::remove(StringToUtf8(file).c_str());
  }
  TPicture pic;
  // The extension is unknown and no such file exists; the expected error is the one about the
  // graphic format.
  EXPECT_THROW(pic.LoadFromFile(dir + u"/x.xyz"), EInvalidGraphic);
  std::remove(tmpl);
  EXPECT_EQ(TPicture::FindGraphicClass(u"TPNGObject"), TPNGObject::StaticClass());
  // The lookup accepts a leading dot and ignores case.
  EXPECT_EQ(TPicture::FindGraphicClassByExtension(u".JPEG"), TJPEGImage::StaticClass());
  // The latest registration for an extension wins. The registry is shared by the whole process, so
  // TPngImage is registered again below to give later tests the usual class for png.
  TPicture::RegisterFileFormat(u"png", u"PNG_OLD", TPNGObject::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClassByExtension(u"png"), TPNGObject::StaticClass());
  TPicture::RegisterFileFormat(u"png", u"Portable Network Graphics", TPngImage::StaticClass());
  EXPECT_NE(TPicture::GraphicFilter().find(u"*.png"), String::npos);
}

TEST(Pictures, PictureDataInComponentStreams) {
  auto a = Sample(pf24bit);
  std::vector<std::unique_ptr<TGraphic>> graphics;
  graphics.push_back(std::make_unique<TBitmap>());
  graphics.push_back(std::make_unique<TPngImage>());
  graphics.push_back(std::make_unique<TJPEGImage>());
  for (auto& g : graphics) {
    g->Assign(a.get());
    TPicture pic;
    pic.SetGraphic(g.get());
    TMemoryStream ms;
    pic.WriteData(&ms);
    std::string bytes = ms.Bytes();
    std::string name = StringToUtf8(g->ClassName());
    // The data starts with the class name as a length byte followed by its characters; this is how
    // ReadData knows which class to create.
    ASSERT_EQ(Byte(bytes[0]), name.size());
    EXPECT_EQ(bytes.substr(1, name.size()), name);
    ms.SetPosition(0);
    TPicture back;
    back.ReadData(&ms);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_EQ(back.Graphic()->ClassType(), g->ClassType());
    EXPECT_EQ(back.Width(), 12);
  }
  // A bitmap's data carries its length before the file; a damaged length is an error.
  TPicture pic;
  pic.SetGraphic(a.get());
  TMemoryStream ms;
  pic.WriteData(&ms);
  std::string bytes = ms.Bytes();
  // "TBitmap" has 7 letters: byte 0 is the name's length, bytes 1 to 7 are the name, bytes 8 to 11
  // the length of the data, and the file begins at 12.
  EXPECT_EQ(bytes.substr(12, 2), "BM");
  // Changes the first byte of that data length, so it no longer matches what follows.
  bytes[8] = char(0x7F);
  TStringStream bad(String{});
  bad.WriteBytes(bytes);
  bad.SetPosition(0);
  TPicture p2;
  EXPECT_THROW(p2.ReadData(&bad), EInvalidGraphic);
}

TEST(Pictures, DamagedFilesGiveAnError) {
  auto a = Sample(pf24bit, 20, 20);
  // Each pair has one object that writes a valid file and one that reads all the damaged versions.
  // Reusing the reader also checks that a failed load leaves it fit for the next one.
  std::vector<std::pair<std::unique_ptr<TGraphic>, std::unique_ptr<TGraphic>>> pairs;
  pairs.emplace_back(std::make_unique<TBitmap>(), std::make_unique<TBitmap>());
  pairs.emplace_back(std::make_unique<TPngImage>(), std::make_unique<TPngImage>());
  pairs.emplace_back(std::make_unique<TJPEGImage>(), std::make_unique<TJPEGImage>());
  pairs.emplace_back(std::make_unique<TGIFImage>(), std::make_unique<TGIFImage>());
  pairs.emplace_back(std::make_unique<TIcon>(), std::make_unique<TIcon>());
  for (auto& [writer, reader] : pairs) {
    writer->Assign(a.get());
    std::string bytes = SaveBytes(*writer);
    String name = writer->ClassName();
    // Empty data, garbage and the bare signature.
    EXPECT_THROW(LoadBytes(*reader, ""), EInvalidGraphic) << StringToUtf8(name);
    EXPECT_THROW(LoadBytes(*reader, std::string(100, 'x')), EInvalidGraphic) << StringToUtf8(name);
    // Twelve bytes hold the signature but not enough of the file to give a picture, so here an
    // error is required.
    EXPECT_THROW(LoadBytes(*reader, bytes.substr(0, 12)), EInvalidGraphic) << StringToUtf8(name);
    // Truncated and corrupted files: an error or a picture, never a crash.
    for (size_t cut = 1; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 17)) {
      // A cut file may still give a partial picture, so both results pass. The step is a 17th of
      // the file, which keeps the number of loads small, and at least 1 so that the loop moves on
      // for tiny files.
      try {
        LoadBytes(*reader, bytes.substr(0, cut));
      } catch (const EInvalidGraphic&) {
      }
    }
    for (size_t at = 0; at < bytes.size(); at += 7) {
      std::string bad = bytes;
      // Inverts all bits of every seventh byte, one per attempt, so each load meets a single
      // damaged spot.
      bad[at] = char(~bad[at]);
      try {
        LoadBytes(*reader, bad);
        auto dst = CreateWhiteBitmap(8, 8);
        // A picture that loads despite the damage is drawn too, because a bad value may do harm
        // only when the pixels are used.
        dst->Canvas()->StretchDraw(Rect(0, 0, 8, 8), reader.get());
      } catch (const EInvalidGraphic&) {
      }
    }
  }
  // A bitmap header claiming an enormous size.
  std::string huge = SaveBytes(*a);
  // Bytes 18 to 21 of a BMP file hold the width, low byte first. FF FF FF 7F makes it 2147483647,
  // the largest signed 32-bit value; at 3 bytes a pixel the row size no longer fits 32 bits, so
  // the loader must reject the width before allocating.
  huge[18] = char(0xFF);
  huge[19] = char(0xFF);
  huge[20] = char(0xFF);
  huge[21] = char(0x7F);
  TBitmap b;
  EXPECT_THROW(LoadBytes(b, huge), EInvalidGraphic);
  // Unknown data through TPicture.
  TPicture pic;
  TStringStream s(u"hello world");
  // The text matches no registered signature, so there is no class to load it with, and the
  // picture reports an error instead of staying silently empty.
  EXPECT_THROW(pic.LoadFromStream(&s), EInvalidGraphic);
}

}  // namespace
