// The export texts, the GIF writer and the picture converter, read back by giflib, libjpeg and
// the graphics layer's own readers.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "report/export/GIF.h"
#include "report/export/frxImageConverter.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxRes.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// ---------------------------------------------------------------------------------------
// Export texts

TEST(ExportTexts, StartUpAddsTheTableOnceAndALanguageFileLoadedAfterItWins) {
  // Start-up must run before the look-ups below, since it puts the export texts into the shared
  // resource table.
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  struct {
    const char16_t* Key;
    const char16_t* Text;
  } cases[] = {{u"8211", u".html"},
               {u"8505", u".rtf"},
               {u"HTMLNavTotal", u"Total pages"},
               {u"ProgressWait", u"Please wait"},
               {u"8601", u" Image settings "},
               {u"8208", u"Mozilla browser"},
               {u"8009", u"Excel file (*.xls)|*.xls"},
               {u"TIFFexportFilter", u"Tiff image (*.tif)|*.tif"},
               {u"9155", u"Grid Lines"}};
  for (auto& c : cases) EXPECT_EQ(U8(res->Get(c.Key)), U8(c.Text)) << U8(c.Key);
  // Looks the text up by number instead of by string key; both ways must reach the same table.
  EXPECT_EQ(U8(res->GetTextById(8600)), "Export Settings");
  // Keys whose texts nothing reads are left out.
  EXPECT_EQ(U8(res->Get(u"8001")), "8001");

  // A language file loaded after start-up keeps its texts, also when start-up runs again (as
  // every filter's constructor does).
  TempDir dir;
  // The stream is a temporary, so it is closed and its text is on disk at the end of this
  // statement, before LoadFromFile opens the file.
  std::ofstream(dir.Str("lang.frc")) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<Resources CodePage=\"1251\"><StrRes Name=\"8602\" Text=\"Qualita JPEG\"/>"
                                        "</Resources>\n";
  // Kept so that the last line can put it back: the table is not this test's own, and later tests
  // would otherwise read the changed text.
  const String before = res->Get(u"8602");
  res->LoadFromFile(dir.File("lang.frc"));
  // This second run must leave key 8602 alone; if it added its texts again, the language file's
  // text would be overwritten.
  frxrcExportsStartup();
  EXPECT_EQ(U8(res->Get(u"8602")), "Qualita JPEG");
  EXPECT_TRUE(frxrcExportsStarted());
  res->Add(u"8602", before);
}

TEST(ExportTexts, TheTableHoldsEveryTextInKeyOrder) {
  std::string_view xml = FindReportResource("frxrcExports");
  ASSERT_FALSE(xml.empty());
  EXPECT_EQ(xml.substr(0, 38), "<?xml version=\"1.1\" encoding=\"utf-8\"?>");
  EXPECT_NE(xml.find("<Resources CodePage=\"1252\">"), std::string_view::npos);
  size_t entries = 0;
  for (size_t p = xml.find("<StrRes "); p != std::string_view::npos; p = xml.find("<StrRes ", p + 1)) ++entries;
  EXPECT_EQ(entries, 105u);  // the 104 texts the filters read and "Mozilla browser"
  // A missing first name gives npos, the largest value, and so fails the comparison. The order is
  // not plain text order: HTMLNavTotal stands before 8950 although digits sort before letters.
  EXPECT_LT(xml.find("Name=\"8000\""), xml.find("Name=\"RTFexport\""));
  EXPECT_LT(xml.find("Name=\"HTMLNavTotal\""), xml.find("Name=\"8950\""));
  EXPECT_LT(xml.find("Name=\"8988\""), xml.find("Name=\"9155\""));
}

// ---------------------------------------------------------------------------------------
// GIF writer

std::string GifOf(TBitmap* B) {
  TMemoryStream ms;
  // The writer may change B: a 24-bit bitmap comes back as pf8bit. A caller that wants to compare
  // with the source pixels must read them before this call.
  GIFWriteBitmap(&ms, B);
  return ms.Bytes();
}

// The data sub-blocks after the LZW minimum code size at offset 813; Sizes receives the
// lengths of the blocks; returns the offset after the zero terminator.
size_t ReadSubBlocks(const std::string& Gif, std::vector<int>& Sizes, std::string& Data) {
  // The data starts at a fixed offset because the palette is written with 256 entries: 6 bytes
  // signature, 7 screen descriptor, 768 palette, 8 graphic control, 14 comment, 10 image
  // descriptor and 1 code size make 814.
  size_t p = 814;
  while (p < Gif.size() && Byte(Gif[p]) != 0) {
    int n = Byte(Gif[p]);
    Sizes.push_back(n);
    Data.append(Gif, p + 1, size_t(n));
    p += size_t(n) + 1;
  }
  // Skips the zero terminator. In a complete file this is the offset of the closing semicolon, the
  // last byte.
  return p + 1;
}

// The codes of a GIF data stream, read as a standard decoder reads them (width from 9 bits,
// one more when the decoder's table reaches the width's limit, back to 9 after a clear code).
std::vector<int> Codes(const std::string& Data) {
  std::vector<int> out;
  size_t bit = 0;
  // With 8-bit pixels, codes 0 to 255 are pixel values, 256 clears the table and 257 ends the
  // data, so 258 is the first free entry.
  int width = 9, next = 258;
  // The first code after a clear has no predecessor to be joined with, so it adds no entry.
  bool afterClear = true;
  while (bit + size_t(width) <= Data.size() * 8) {
    int code = 0;
    // GIF packs codes from the lowest bit up: bit 0 of a code comes first, and a code may run
    // across two or three bytes.
    for (int i = 0; i < width; ++i, ++bit)
      if (Byte(Data[bit / 8]) & (1 << (bit % 8))) code |= 1 << i;
    out.push_back(code);
    // Stops here so that the padding bits of the last byte are not read as another code.
    if (code == 257) break;
    if (code == 256) {
      width = 9;
      next = 258;
      afterClear = true;
      continue;
    }
    // Follows the decoder's table size. From 258 it takes 254 additions to reach 512, and the
    // first code adds none, so the 255th code after a clear is the last of 9 bits. At 4096 entries
    // the table stays as it is and the width remains 12.
    if (!afterClear && next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    afterClear = false;
  }
  return out;
}

// Read position in a GIF held in memory. It only points to the string, which must outlive the
// decoding.
struct GifMem {
  const std::string* Data;
  size_t Pos = 0;
};
// The input callback of giflib, which finds the GifMem in UserData. Near the end it copies only
// what is left and returns that smaller count, which giflib takes as a failed read, so a truncated
// file does not decode.
int ReadMem(GifFileType* F, GifByteType* Buf, int N) {
  auto* m = static_cast<GifMem*>(F->UserData);
  size_t n = std::min(size_t(N), m->Data->size() - m->Pos);
  std::memcpy(Buf, m->Data->data() + m->Pos, n);
  m->Pos += n;
  return int(n);
}

// Decodes with giflib: the palette and the indices of the first image.
bool DecodeGif(const std::string& Gif, std::vector<TColorRef>& Palette, std::vector<Byte>& Pixels, int& W, int& H) {
  GifMem mem{&Gif};
  int err = 0;
  GifFileType* f = DGifOpen(&mem, ReadMem, &err);
  if (!f) return false;
  // The image count and the raster can be relied on only after DGifSlurp has succeeded, so it is
  // tested first. On failure the output arguments stay untouched, and callers must check the
  // result before using them.
  bool ok = DGifSlurp(f) == GIF_OK && f->ImageCount >= 1 && f->SColorMap;
  if (ok) {
    W = f->SWidth;
    H = f->SHeight;
    Palette.clear();
    for (int i = 0; i < f->SColorMap->ColorCount; ++i)
      Palette.push_back(RGB(f->SColorMap->Colors[i].Red, f->SColorMap->Colors[i].Green, f->SColorMap->Colors[i].Blue));
    const SavedImage& img = f->SavedImages[0];
    // Copied here because the raster belongs to the giflib handle and is freed by DGifCloseFile
    // below.
    Pixels.assign(img.RasterBits, img.RasterBits + size_t(img.ImageDesc.Width) * size_t(img.ImageDesc.Height));
  }
  DGifCloseFile(f, &err);
  return ok;
}

// Makes a repeatable noise picture: the same seed gives the same pixels. Colours limits the
// indices to 0 up to Colours - 1, while the palette still gets 256 entries; Colours = 1 gives a
// picture of index 0 only.
std::unique_ptr<TBitmap> Random8Bit(int W, int H, unsigned Seed, int Colours = 256) {
  auto b = std::make_unique<TBitmap>(W, H, pf8bit);
  std::mt19937 rng(Seed);
  std::vector<TColorRef> pal;
  for (int i = 0; i < 256; ++i) pal.push_back(RGB(Byte(rng()), Byte(rng()), Byte(rng())));
  b->SetPalette(pal);
  for (int y = 0; y < H; ++y) {
    Byte* row = b->ScanLine(y);
    for (int x = 0; x < W; ++x) row[x] = Byte(rng() % unsigned(Colours));
  }
  return b;
}

TEST(GIFWriter, OnePixelGivesTheCodesClearZeroEndInOneBlock) {
  TBitmap b(1, 1, pf8bit);
  b.SetPalette({RGB(1, 2, 3), RGB(4, 5, 6)});
  b.ScanLine(0)[0] = 0;
  std::string gif = GifOf(&b);
  ASSERT_EQ(gif.size(), 821u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  // Width 1 and height 1, low byte first. 0xE7 says that a global palette follows, and its low
  // three bits, 7, give the palette 2^(7+1) = 256 entries.
  const unsigned char screen[] = {1, 0, 1, 0, 0xE7, 0, 0};
  EXPECT_EQ(gif.substr(6, 7), std::string(reinterpret_cast<const char*>(screen), 7));
  EXPECT_EQ(gif.substr(13, 6), std::string("\x01\x02\x03\x04\x05\x06", 6));
  EXPECT_EQ(gif.substr(19, 3), std::string("\0\0\0", 3));  // entries the palette lacks
  EXPECT_EQ(gif.substr(781, 8), std::string("\x21\xF9\x04\0\0\0\0\0", 8));
  // The literal is split after \x0A because the D that follows is a hex digit and would be taken
  // into the escape. The explicit length keeps the zero byte at the end.
  EXPECT_EQ(gif.substr(789, 14), std::string("\x21\xFE\x0A" "DiraZezari\0", 14));
  EXPECT_EQ(gif.substr(803, 11), std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x08", 11));
  // The codes 256, 0 and 257 at 9 bits make 27 bits, so 4 bytes. Code 256 sets bit 8 of the
  // stream, and 257 starts at bit 18 and sets bits 18 and 26, which gives 00 01 04 04. Before them
  // stands the block length 4, after them the terminator and the semicolon.
  EXPECT_EQ(gif.substr(814), std::string("\x04\x00\x01\x04\x04\x00\x3B", 7));
}

TEST(GIFWriter, BlocksHoldAtMost254BytesAndTheTableClearsAfter3838Codes) {
  // 60000 random pixels are enough to fill the code table more than once.
  auto b = Random8Bit(300, 200, 7);
  std::string gif = GifOf(b.get());
  std::vector<int> sizes;
  std::string data;
  size_t end = ReadSubBlocks(gif, sizes, data);
  ASSERT_GT(sizes.size(), 2u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 254) << i;
  EXPECT_LE(sizes.back(), 254);
  EXPECT_EQ(end + 1, gif.size());
  EXPECT_EQ(gif.back(), ';');

  // Random pixels miss the table at almost every step: the clear code, 3838 codes that each
  // add an entry, the code of the miss that finds the table full, then the clear code, after
  // which codes are 9 bits wide again.
  std::vector<int> codes = Codes(data);
  ASSERT_GT(codes.size(), 3845u);
  EXPECT_EQ(codes[0], 256);
  for (size_t i = 1; i < 3840; ++i) ASSERT_NE(codes[i], 256) << i;
  // Entries 258 to 4095 are 3838. Index 0 is the first clear code, 1 to 3838 add those entries,
  // 3839 is the code that finds the table full, so the next clear code stands at 3840.
  EXPECT_EQ(codes[3840], 256);
  EXPECT_EQ(codes.back(), 257);
  EXPECT_LT(codes[3841], 256);  // a pixel value, read at 9 bits
}

TEST(GIFWriter, DataOfExactly254BytesEndsWithThatBlockThenTheTerminator) {
  std::mt19937 rng(11);
  std::vector<Byte> px(400);
  for (Byte& p : px) p = Byte(rng());
  bool found = false;
  // A stream of 254 bytes needs 225 codes of 9 bits (2025 bits): clear, 223 for pixels, end. One
  // more pixel adds at most one code, so widening the row step by step cannot jump over that
  // length.
  for (int w = 120; w < 400 && !found; ++w) {
    TBitmap b(w, 1, pf8bit);
    std::memcpy(b.ScanLine(0), px.data(), size_t(w));
    std::string gif = GifOf(&b);
    std::vector<int> sizes;
    std::string data;
    ReadSubBlocks(gif, sizes, data);
    if (data.size() != 254) continue;
    found = true;
    ASSERT_EQ(sizes.size(), 1u);
    // 814 bytes before the data, 255 for the length byte and its block, then the terminator and
    // the semicolon.
    EXPECT_EQ(gif.size(), 814u + 255 + 2);
    EXPECT_EQ(gif.substr(gif.size() - 2), std::string("\0;", 2));
  }
  // Without this the test would pass even if no width had given 254 bytes.
  EXPECT_TRUE(found);
}

TEST(GIFWriter, RandomBitmapsRoundTripExactlyThroughGiflib) {
  // The sizes cover a single pixel, odd row widths and data that fills the table repeatedly. The
  // one-colour picture makes long runs, where a code refers to the entry that is just being added,
  // a special case for LZW decoders.
  struct {
    int W, H, Colours;
  } cases[] = {{1, 1, 256}, {7, 3, 2}, {640, 480, 256}, {1000, 17, 16}, {64, 1500, 256}, {333, 333, 1}};
  unsigned seed = 1;
  for (auto& c : cases) {
    auto b = Random8Bit(c.W, c.H, seed++, c.Colours);
    std::vector<TColorRef> pal = b->Palette();
    std::vector<Byte> src;
    // Copies row by row and only W bytes of each, so that padding at a row's end does not get into
    // the comparison.
    for (int y = 0; y < c.H; ++y) src.insert(src.end(), b->ScanLine(y), b->ScanLine(y) + c.W);
    std::vector<TColorRef> outPal;
    std::vector<Byte> out;
    int w = 0, h = 0;
    ASSERT_TRUE(DecodeGif(GifOf(b.get()), outPal, out, w, h)) << c.W << "x" << c.H;
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
    EXPECT_TRUE(out == src) << c.W << "x" << c.H;
    ASSERT_EQ(outPal.size(), 256u);
    for (size_t i = 0; i < pal.size(); ++i) EXPECT_EQ(outPal[i], pal[i]);
  }
}

TEST(GIFWriter, ColourPicturesKeepUpTo256ColoursExactlyAndMapMoreToTheNearest) {
  // 200 colours: every pixel keeps its colour.
  TBitmap few(50, 40, pf24bit);
  std::mt19937 rng(3);
  std::vector<TColor> colours;
  for (int i = 0; i < 200; ++i) colours.push_back(TColor(rng() & 0xFFFFFF));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) few.Canvas()->SetPixel(x, y, colours[size_t((x * 7 + y * 13) % 200)]);
  // Read before GifOf, which converts the bitmap in place.
  std::vector<TColor> expect;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) expect.push_back(few.Canvas()->Pixel(x, y));
  std::vector<TColorRef> pal;
  std::vector<Byte> idx;
  int w, h;
  ASSERT_TRUE(DecodeGif(GifOf(&few), pal, idx, w, h));
  EXPECT_EQ(few.PixelFormat(), pf8bit);  // converted in place
  for (size_t i = 0; i < idx.size(); ++i) ASSERT_EQ(TColor(pal[idx[i]]), expect[i]) << i;

  // A smooth gradient of thousands of colours: each pixel within a small distance.
  TBitmap many(256, 64, pf24bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) many.Canvas()->SetPixel(x, y, TColor(RGB(Byte(x), Byte(y * 4), Byte(255 - x))));
  ASSERT_TRUE(DecodeGif(GifOf(&many), pal, idx, w, h));
  long worst = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) {
      TColorRef c = pal[idx[size_t(y * 256 + x)]];
      // The distance is the sum of the three channel differences. At x = 10, y = 5 the source is
      // (10, 20, 245); a palette colour of (16, 24, 240) would give 6 + 4 + 5 = 15.
      long d = std::abs(GetRValue(c) - x) + std::abs(GetGValue(c) - y * 4) + std::abs(GetBValue(c) - (255 - x));
      worst = std::max(worst, d);
    }
  EXPECT_LE(worst, 40);
}

TEST(GIFWriter, APictureWithoutPixelsIsRefused) {
  TBitmap empty;
  TMemoryStream ms;
  EXPECT_THROW(GIFWriteBitmap(&ms, &empty), EInvalidGraphic);
  // The refusal must come before the first byte is written.
  EXPECT_EQ(ms.Size(), 0);
}

// ---------------------------------------------------------------------------------------
// Picture conversion

// A 40 x 30 metafile that paints only a red rectangle in its middle.
std::unique_ptr<TMetafile> PartlyPainted() {
  auto mf = std::make_unique<TMetafile>();
  mf->SetWidth(40);
  mf->SetHeight(30);
  {
    // The canvas lives in its own block because the drawing is stored in the metafile only when
    // the canvas is destroyed.
    TMetafileCanvas c(mf.get(), nullptr);
    c.Brush()->SetColor(clRed);
    c.Pen()->SetColor(clRed);
    // Right and bottom edges are excluded: columns 10 to 29 and rows 10 to 19 are red. The tests
    // probe (20, 15) inside and points near the corner outside.
    c.FillRect(Rect(10, 10, 30, 20));
  }
  return mf;
}

// Gives a graphic without pixels of its own, such as a metafile, pixels that a test can read.
std::unique_ptr<TBitmap> Drawn(TGraphic* G, int W, int H) {
  auto b = std::make_unique<TBitmap>(W, H, pf24bit);
  b->Canvas()->StretchDraw(Rect(0, 0, W, H), G);
  return b;
}

TEST(PictureConverter, ExtensionsAndNothingForAnUnknownType) {
  // Indexed by the enum value, so the order must follow TfrxPictureType from gpPNG to gpGIF.
  const char* ext[] = {"png", "bmp", "emf", "wmf", "jpg", "gif"};
  for (int t = gpPNG; t <= gpGIF; ++t) EXPECT_EQ(U8(GetPictureExtension(TfrxPictureType(t))), ext[t]);
  EXPECT_EQ(GetPictureExtension(TfrxPictureType(17)), u"");
  TMemoryStream ms;
  auto mf = PartlyPainted();
  SaveGraphicToStream(mf.get(), &ms, TfrxPictureType(17));
  EXPECT_EQ(ms.Size(), 0);
}

TEST(PictureConverter, EveryTypeDecodesBack) {
  auto mf = PartlyPainted();
  TempDir dir;
  for (int t = gpPNG; t <= gpGIF; ++t) {
    const auto type = TfrxPictureType(t);
    const std::string name = "picture." + U8(GetPictureExtension(type));
    SaveGraphicToFile(mf.get(), dir.File(name), type);
    KeepOutput(dir.Str(name));
    const std::string bytes = ReadFile(dir.Str(name));
    ASSERT_FALSE(bytes.empty()) << name;
    SCOPED_TRACE(name);
    switch (type) {
      case gpPNG: {
        TPngImage png;
        png.LoadFromFile(dir.File(name));
        ASSERT_EQ(png.Width(), 40);
        ASSERT_EQ(png.Height(), 30);
        ASSERT_TRUE(png.HasAlpha());
        // Four bytes a pixel in the order blue, green, red, alpha; index 3 is the alpha of the
        // first pixel.
        EXPECT_EQ(png.Bitmap()->ScanLine(0)[3], 0);              // unpainted: transparent
        const Byte* mid = png.Bitmap()->ScanLine(15) + 20 * 4;  // painted: opaque red
        EXPECT_EQ(mid[3], 255);
        EXPECT_EQ(mid[2], 255);
        break;
      }
      case gpBMP: {
        TBitmap b;
        b.LoadFromFile(dir.File(name));
        EXPECT_EQ(b.Width(), 40);
        // This bitmap carries no transparency, so the unpainted area shows the converter's
        // substitute colour.
        EXPECT_EQ(b.Canvas()->Pixel(0, 0), frxConverterTransparentColor);
        EXPECT_EQ(b.Canvas()->Pixel(20, 15), clRed);
        break;
      }
      case gpEMF:
      case gpWMF: {
        TMetafile back;
        back.LoadFromFile(dir.File(name));
        EXPECT_TRUE(back.Enhanced());
        auto b = Drawn(&back, 40, 30);
        EXPECT_EQ(b->Canvas()->Pixel(20, 15), clRed);
        // The metafile paints nothing here, so the test asks only that the red has not spread.
        EXPECT_NE(b->Canvas()->Pixel(2, 2), clRed);
        if (type == gpWMF) {
          // Placeable header with its checksum, then the metafile header.
          EXPECT_EQ(bytes.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
          Word sum = 0;
          // The checksum is the exclusive or of the header's first ten 16-bit words, low byte
          // first; it is stored in bytes 20 and 21.
          for (int i = 0; i < 20; i += 2) sum ^= Word(Byte(bytes[size_t(i)]) | Byte(bytes[size_t(i) + 1]) << 8);
          EXPECT_EQ(Byte(bytes[20]) | Byte(bytes[21]) << 8, sum);
          // Type 1, a header of 9 words and version 0x0300, each low byte first.
          EXPECT_EQ(bytes.substr(22, 6), std::string("\x01\0\x09\0\0\x03", 6));
        }
        break;
      }
      case gpJPG: {
        TJPEGImage jpg;
        jpg.LoadFromFile(dir.File(name));
        // JPEG is lossy, so colours are not compared exactly, only the size.
        EXPECT_EQ(jpg.Width(), 40);
        EXPECT_EQ(jpg.Height(), 30);
        break;
      }
      case gpGIF: {
        std::vector<TColorRef> pal;
        std::vector<Byte> idx;
        int w, h;
        ASSERT_TRUE(DecodeGif(bytes, pal, idx, w, h));
        EXPECT_EQ(w, 40);
        EXPECT_EQ(TColor(pal[idx[size_t(15 * 40 + 20)]]), clRed);
        break;
      }
    }
  }
}

TEST(PictureConverter, AnEmptyGraphicIsWrittenAsOnePixelOfTheTransparentColour) {
  TBitmap empty;
  for (int t = gpPNG; t <= gpGIF; ++t) {
    TMemoryStream ms;
    SaveGraphicToStream(&empty, &ms, TfrxPictureType(t));
    // Saving leaves the position behind the written bytes; loading has to start at the first one.
    // TPicture is not told the type and must recognise it from the data.
    ms.SetPosition(0);
    TPicture pic;
    pic.LoadFromStream(&ms);
    EXPECT_EQ(pic.Width(), 1) << t;
    EXPECT_EQ(pic.Height(), 1) << t;
  }
}

TEST(PictureConverter, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  std::ofstream(dir.Str("old.bmp")) << "old contents";
  // Wider than any bitmap the platform makes: drawing it fails.
  TMetafile wide;
  wide.SetWidth(40000);
  wide.SetHeight(10);
  EXPECT_THROW(SaveGraphicToFile(&wide, dir.File("old.bmp"), gpBMP), Exception);
  EXPECT_EQ(ReadFile(dir.Str("old.bmp")), "old contents");
  size_t files = 0;
  // Counts regular files only; a temporary file left by the failed save would make it two.
  for (auto& e : std::filesystem::directory_iterator(dir.Path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

}  // namespace
