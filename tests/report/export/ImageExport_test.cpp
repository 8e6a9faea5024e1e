// The TIFF writer and the JPEG and TIFF exports: files read back with libtiff, tiffinfo and
// libjpeg; pages, tall pictures, resolution, crop, streams, multi-image files and the errors
// a run reports and survives.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>

#include <jpeglib.h>
#include <tiffio.h>

#include "report/export/frxExportImage.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxUtils.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/export/JpegRead.h"

using namespace exporttest;

namespace {

// The report model and engine start once, as the application starts them.
class TfrxExportEnvironment : public ::testing::Environment {
 public:
  // The class layer starts before the engine, and TearDown undoes the two in reverse order.
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
  }
  void TearDown() override {
    frxEngineShutdown();
    frxClassShutdown();
  }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object, which is why nothing here deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TfrxExportEnvironment);

// ---- reading TIFF files with libtiff

std::vector<std::string>& TiffMessages() {
  // A libtiff message handler is a plain function without a user pointer, so the collected
  // messages have to be reachable from a static.
  static std::vector<std::string> m;
  return m;
}
void TiffHandler(const char* Module, const char* Fmt, va_list Args) {
  // vsnprintf cuts longer messages to 511 characters plus the terminator. Module may be null,
  // hence the test below.
  char buf[512];
  std::vsnprintf(buf, sizeof buf, Fmt, Args);
  TiffMessages().push_back(std::string(Module ? Module : "") + ": " + buf);
}

struct TiffImage {
  uint32_t W = 0, H = 0;
  uint16_t Bits = 0, Photometric = 0, Samples = 0;
  float XRes = 0;
  std::vector<uint32_t> Rgba;  // top-down, ABGR as libtiff packs it
  TColor Pixel(uint32_t X, uint32_t Y) const {
    // Rows follow each other without padding, so pixel (X, Y) is at Y * W + X. The product is
    // formed in size_t to keep it from wrapping at 32 bits. X and Y are not checked against the
    // size.
    uint32_t p = Rgba[size_t(Y) * W + X];
    return TColor(RGB(Byte(TIFFGetR(p)), Byte(TIFFGetG(p)), Byte(TIFFGetB(p))));
  }
};

// Every image of a TIFF file, decoded by libtiff; libtiff's warnings and errors fail the test.
std::vector<TiffImage> ReadTiff(const std::string& Path) {
  // Messages left by an earlier file would otherwise be counted against this one. The handlers are
  // global to libtiff and stay installed after the call.
  TiffMessages().clear();
  TIFFSetWarningHandler(TiffHandler);
  TIFFSetErrorHandler(TiffHandler);
  std::vector<TiffImage> out;
  TIFF* t = TIFFOpen(Path.c_str(), "r");
  if (!t) {
    ADD_FAILURE() << "libtiff cannot open " << Path;
    // An empty list tells the caller that nothing was read; tests check the size before they index
    // into it.
    return out;
  }
  // TIFFOpen has already loaded the first directory, so the body runs once before
  // TIFFReadDirectory moves on. A file with three chained images gives three entries.
  do {
    TiffImage img;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &img.W);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &img.H);
    // The Defaulted variant fills in the standard's default when the tag is absent; the plain
    // getter would leave the zero from TiffImage.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &img.Bits);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &img.Photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &img.Samples);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &img.XRes);
    img.Rgba.resize(size_t(img.W) * img.H);
    // ORIENTATION_TOPLEFT puts the top row first, which Pixel relies on; libtiff's plain RGBA
    // reader starts at the bottom left.
    if (!TIFFReadRGBAImageOriented(t, img.W, img.H, img.Rgba.data(), ORIENTATION_TOPLEFT, 0))
      ADD_FAILURE() << "libtiff cannot decode " << Path;
    out.push_back(std::move(img));
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  // Checked after closing, so that messages from opening, decoding and walking the directories are
  // all included.
  for (auto& m : TiffMessages()) ADD_FAILURE() << "libtiff: " << m;
  return out;
}

// A second opinion on the file's structure: tiffinfo can print a complaint and still exit with 0,
// so its output is searched as well as its exit code.
void ExpectTiffinfoAccepts(const std::string& Path) {
  ReaderResult r = RunReader("tiffinfo", "'" + Path + "'", "libtiff-tools");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output.find("Error"), std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find("Warning"), std::string::npos) << r.Output;
}

// Little-endian read. Going through Byte stops a negative char from spreading its sign bits, and
// the top byte is widened to unsigned before the shift so that it never moves into an int's sign
// bit. The caller must make sure that four bytes exist at P.
uint32_t U32At(const std::string& B, size_t P) {
  return Byte(B[P]) | Byte(B[P + 1]) << 8 | Byte(B[P + 2]) << 16 | uint32_t(Byte(B[P + 3])) << 24;
}
uint16_t U16At(const std::string& B, size_t P) { return uint16_t(Byte(B[P]) | Byte(B[P + 1]) << 8); }

// One 12-byte directory entry. Value holds the value itself when it fits into four bytes,
// otherwise its offset in the file; a 16-bit value reads correctly as 32 bits as long as the two
// bytes after it are zero.
struct Entry {
  uint16_t Tag, Type;
  uint32_t Count, Value;
};
std::vector<Entry> Ifd(const std::string& B, uint32_t At) {
  std::vector<Entry> e;
  uint16_t n = U16At(B, At);
  for (uint16_t i = 0; i < n; ++i) {
    // The directory starts with a 2-byte entry count, then come 12 bytes for each entry. With At =
    // 60, entry 1 starts at 60 + 2 + 12 = 74.
    size_t p = At + 2 + 12u * i;
    e.push_back({U16At(B, p), U16At(B, p + 2), U32At(B, p + 4), U32At(B, p + 8)});
  }
  return e;
}
// The result points into E, so it is valid only while that vector lives unchanged. Null means the
// tag is absent, which the monochrome test checks for.
const Entry* Find(const std::vector<Entry>& E, uint16_t Tag) {
  for (auto& e : E)
    if (e.Tag == Tag) return &e;
  return nullptr;
}

// Writes one image into a fresh stream and returns all of its bytes, so the offsets in the file
// are also indexes into the string. A refused image is recorded as a failure, and the bytes are
// still returned.
std::string WriteOne(const TfrxTIFFSource& S, Integer Resolution = 96) {
  TMemoryStream ms;
  TfrxTIFFWriter w(&ms, Resolution);
  EXPECT_TRUE(w.WriteImage(S));
  return ms.Bytes();
}

// ---------------------------------------------------------------------------------------
// TIFF writer

TEST(TIFFWriter, ThreeByTwoRGBByteForByte) {
  TBitmap b(3, 2, pf24bit);
  // A TColor keeps red in its lowest byte, so 0x563412 is R 12, G 34, B 56. Three different
  // channel values reveal a swapped order, which black and white would not.
  const TColor px[6] = {clRed, clLime, clBlue, clWhite, clBlack, TColor(0x563412)};
  for (int i = 0; i < 6; ++i) b.Canvas()->SetPixel(i % 3, i / 3, px[i]);
  std::string t = WriteOne(frxBitmapTIFFSource(&b));
  // The length is given because the literal contains a zero byte, at which a conversion from a
  // plain C string would stop.
  EXPECT_EQ(t.substr(0, 4), std::string("II*\0", 4));
  const uint32_t ifd = U32At(t, 4);
  // Rationals 8 + 8, BitsPerSample 6, Software 11, pixels 18 (ending at 59), one pad byte.
  EXPECT_EQ(ifd, 60u);
  // The directory is the last thing in the file: the entry count (2 bytes), 15 entries of 12 bytes
  // and the 4-byte offset of the next directory, 246 bytes in all.
  EXPECT_EQ(t.size(), 60u + 2 + 15 * 12 + 4);
  // X and Y resolution, BitsPerSample values, Software, then the pixels as R G B.
  EXPECT_EQ(U32At(t, 8), 960u);
  EXPECT_EQ(U32At(t, 12), 10u);
  EXPECT_EQ(t.substr(24, 6), std::string("\x08\0\x08\0\x08\0", 6));
  EXPECT_EQ(t.substr(30, 11), std::string("DiraZezari\0", 11));
  EXPECT_EQ(t.substr(41, 18), std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF\0\0\0\x12\x34\x56", 18));
  std::vector<Entry> e = Ifd(t, ifd);
  const uint16_t tags[] = {254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 284, 296, 305};
  ASSERT_EQ(e.size(), 15u);
  // TIFF requires the entries in ascending tag order, so positions are compared and not just
  // presence.
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(e[i].Tag, tags[i]);
  EXPECT_EQ(Find(e, 258)->Count, 3u);
  // Three 16-bit values need 6 bytes and do not fit into the entry, so Value is the offset 24
  // where they are stored.
  EXPECT_EQ(Find(e, 258)->Value, 24u);
  EXPECT_EQ(Find(e, 262)->Value, 2u);
  EXPECT_EQ(Find(e, 273)->Value, 41u);
  EXPECT_EQ(Find(e, 279)->Value, 18u);
  EXPECT_EQ(Find(e, 282)->Value, 8u);
  EXPECT_EQ(Find(e, 283)->Value, 16u);
  EXPECT_EQ(Find(e, 305)->Type, 2u);
  EXPECT_EQ(Find(e, 305)->Count, 11u);
  // A next-directory offset of zero ends the chain: the file holds one image.
  EXPECT_EQ(U32At(t, ifd + 2 + 15 * 12), 0u);
}

TEST(TIFFWriter, MonochromeHasFourteenEntriesBlackIsZeroAndFourZeroBytes) {
  TBitmap b(10, 3, pf1bit);
  b.Canvas()->SetPixel(0, 0, clBlack);
  // Column 9 falls into the second byte of its row and row 2 is the last one, so this pixel checks
  // the row length and the row order together.
  b.Canvas()->SetPixel(9, 2, clBlack);
  std::string t = WriteOne(frxBitmapTIFFSource(&b));
  const uint32_t ifd = U32At(t, 4);
  // Header, rationals, Software, 3 rows of 2 bytes, 4 zero bytes: 8 + 16 + 11 + 6 + 4 = 45,
  // then one pad byte.
  EXPECT_EQ(ifd, 46u);
  // The pixels start at 8 + 16 + 11 = 35 and take 6 bytes, so the four zero bytes begin at 41.
  EXPECT_EQ(U32At(t, 41), 0u);
  std::vector<Entry> e = Ifd(t, ifd);
  EXPECT_EQ(e.size(), 14u);
  EXPECT_EQ(Find(e, 262)->Value, 1u);
  EXPECT_EQ(Find(e, 279)->Value, 6u);
  // Tags 284 and 320 must be absent. Without a colour table, the photometric value 1 alone says
  // that a 0 bit is black.
  EXPECT_EQ(Find(e, 284), nullptr);
  EXPECT_EQ(Find(e, 320), nullptr);
  TempDir dir;
  std::ofstream(dir.Str("mono.tif"), std::ios::binary) << t;
  auto imgs = ReadTiff(dir.Str("mono.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].Pixel(0, 0), clBlack);
  EXPECT_EQ(imgs[0].Pixel(1, 0), clWhite);
  EXPECT_EQ(imgs[0].Pixel(9, 2), clBlack);
}

// A bottom-up DIB with padded rows, of every bit depth, with the colours the TIFF must hold.
struct Dib {
  // Source.Bits points into the Bits vector next to it, so a Dib has to outlive the use of its
  // Source, and a copied Dib's Source still points into the original. Moving is fine, since a
  // moved vector keeps its buffer.
  TfrxTIFFSource Source;
  std::vector<Byte> Bits;
  std::vector<TColor> Expected;  // top-down
};
Dib MakeDib(int Bits, int W, int H, unsigned Seed) {
  Dib d;
  // A fixed seed gives the same picture on each run, so a failure can be repeated.
  std::mt19937 rng(Seed);
  // DIB rows are padded to a multiple of four bytes. A 24-bit row of 5 pixels has 120 bits: (120 +
  // 31) / 32 = 4 words, so 16 bytes, of which 15 hold pixels.
  const int stride = ((W * Bits + 31) / 32) * 4;
  d.Bits.assign(size_t(stride) * H + 4, 0xAA);  // padding bytes hold garbage
  std::vector<TColorRef> table;
  if (Bits <= 8)
    for (int i = 0; i < (1 << Bits); ++i) table.push_back(RGB(Byte(rng()), Byte(rng()), Byte(rng())));
  // The writer stores no colour table for 1-bit images, so random colours could not come back.
  // Black at 0 and white at 1 are the two that the format itself expresses.
  if (Bits == 1) table = {RGB(0, 0, 0), RGB(255, 255, 255)};
  d.Expected.resize(size_t(W) * H);
  for (int y = 0; y < H; ++y) {
    // y counts from the top while the buffer starts with the bottom row. With H = 7, picture row 0
    // is stored as the seventh row.
    Byte* row = d.Bits.data() + size_t(H - 1 - y) * stride;
    for (int x = 0; x < W; ++x) {
      TColor c;
      switch (Bits) {
        case 1: {
          int v = int(rng() & 1);
          // The leftmost pixel is the highest bit. For x = 9 that is byte 1, mask 0x40, shift 6.
          // The old bit is cleared first because the buffer was filled with 0xAA.
          row[x / 8] = Byte((row[x / 8] & ~(0x80 >> (x % 8))) | (v << (7 - x % 8)));
          c = TColor(table[size_t(v)]);
          break;
        }
        case 4: {
          int v = int(rng() & 15);
          // Even columns take the high half of the byte and odd ones the low half; the other half
          // is kept.
          row[x / 2] = Byte(x % 2 ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | (v << 4));
          c = TColor(table[size_t(v)]);
          break;
        }
        case 8: {
          int v = int(rng() & 255);
          row[x] = Byte(v);
          c = TColor(table[size_t(v)]);
          break;
        }
        case 16: {
          int r = int(rng() & 31), g = int(rng() & 31), b = int(rng() & 31);
          // Five bits per channel with red on top and the highest bit left at 0, stored low byte
          // first.
          int p = r << 10 | g << 5 | b;
          row[2 * x] = Byte(p);
          row[2 * x + 1] = Byte(p >> 8);
          // The expected widening from 5 to 8 bits fills the three low bits with ones: 31 becomes
          // 255, 16 becomes 135 and 0 becomes 7, not 0.
          c = TColor(RGB(Byte(r * 8 + 7), Byte(g * 8 + 7), Byte(b * 8 + 7)));
          break;
        }
        default: {
          Byte r = Byte(rng()), g = Byte(rng()), b = Byte(rng());
          Byte* p = row + x * (Bits / 8);
          // DIB pixels are stored blue first, whereas the TIFF holds red first, so the writer has
          // to swap them. In 32-bit rows the fourth byte is set to 0x77, which must not reach the
          // colours.
          p[0] = b;
          p[1] = g;
          p[2] = r;
          if (Bits == 32) p[3] = 0x77;
          c = TColor(RGB(r, g, b));
        }
      }
      d.Expected[size_t(y) * W + x] = c;
    }
  }
  d.Source.Width = W;
  d.Source.Height = H;
  d.Source.BitCount = Bits;
  // Taken after the vector has its final size; growing it later could move the buffer and leave
  // this pointer behind.
  d.Source.Bits = d.Bits.data();
  d.Source.Stride = stride;
  d.Source.BottomUp = true;
  d.Source.ColorTable = table;
  return d;
}

TEST(TIFFWriter, EveryBitDepthDecodesThroughLibtiffToTheSourceColours) {
  TempDir dir;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    // At 1 bit, widths 1 and 5 fill part of a byte, 13 runs into a second byte and 64 fills its
    // row without padding. The odd widths also leave half a byte unused at 4 bits.
    for (int w : {1, 5, 13, 64}) {
      Dib d = MakeDib(bits, w, 7, unsigned(bits * 100 + w));
      std::string t = WriteOne(d.Source, 150);
      const std::string name = "depth" + std::to_string(bits) + "-" + std::to_string(w) + ".tif";
      std::ofstream(dir.Str(name), std::ios::binary) << t;
      SCOPED_TRACE(name);
      EXPECT_EQ(U32At(t, 4) % 2, 0u);  // the IFD on a word boundary
      auto imgs = ReadTiff(dir.Str(name));
      ASSERT_EQ(imgs.size(), 1u);
      EXPECT_EQ(imgs[0].W, uint32_t(w));
      EXPECT_EQ(imgs[0].H, 7u);
      EXPECT_FLOAT_EQ(imgs[0].XRes, 150.f);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(imgs[0].Pixel(x, y), d.Expected[size_t(y * w + x)]) << x << "," << y;
      // tiffinfo is a separate process, so it runs for one width per bit depth, six times in all.
      if (w == 13) ExpectTiffinfoAccepts(dir.Str(name));
    }
  }
}

TEST(TIFFWriter, WideImagesLongEntriesExactResolutionAndNothingForOtherDepths) {
  // 70000 does not fit into 16 bits, so the width entry must switch to type 4 (32-bit), while the
  // height of 2 stays at type 3 (16-bit).
  Dib d = MakeDib(1, 70000, 2, 5);
  std::string t = WriteOne(d.Source, 7000);
  std::vector<Entry> e = Ifd(t, U32At(t, 4));
  EXPECT_EQ(Find(e, 256)->Type, 4u);
  EXPECT_EQ(Find(e, 256)->Value, 70000u);
  EXPECT_EQ(Find(e, 257)->Type, 3u);
  TempDir dir;
  std::ofstream(dir.Str("wide.tif"), std::ios::binary) << t;
  auto imgs = ReadTiff(dir.Str("wide.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].W, 70000u);
  EXPECT_FLOAT_EQ(imgs[0].XRes, 7000.f);
  // The last pixel of the second row: one full row of 70000 plus column 69999. A width cut to 16
  // bits would put it elsewhere.
  EXPECT_EQ(imgs[0].Pixel(69999, 1), d.Expected[size_t(70000 + 69999)]);

  TfrxTIFFSource odd = MakeDib(8, 4, 4, 1).Source;
  odd.BitCount = 2;
  TMemoryStream ms;
  TfrxTIFFWriter w(&ms, 96);
  // A depth of 2 bits is refused before anything is written: the stream stays empty, without even
  // a header.
  EXPECT_FALSE(w.WriteImage(odd));
  EXPECT_EQ(ms.Size(), 0);
}

TEST(TIFFWriter, ImagesChainThroughTheNextIFDFieldAtTheStreamsOffset) {
  TMemoryStream ms;
  ms.WriteBuffer("prefix", 6);  // a caller's stream that already holds data
  TfrxTIFFWriter w(&ms, 96);
  Dib a = MakeDib(24, 5, 4, 1), b = MakeDib(8, 3, 2, 2), c = MakeDib(1, 9, 9, 3);
  for (Dib* d : {&a, &b, &c}) EXPECT_TRUE(w.WriteImage(d->Source));
  EXPECT_EQ(w.ImageCount(), 3);
  // The offsets in the file count from where the writer began, not from the start of the stream.
  // Cutting off the 6 prefix bytes must therefore leave a TIFF that reads on its own.
  std::string t = ms.Bytes().substr(6);
  TempDir dir;
  std::ofstream(dir.Str("chain.tif"), std::ios::binary) << t;
  auto imgs = ReadTiff(dir.Str("chain.tif"));
  ASSERT_EQ(imgs.size(), 3u);
  EXPECT_EQ(imgs[1].W, 3u);
  // The third image is 9 by 9, so (8, 8) is its last pixel, the same one that back() returns. Its
  // colour shows that the third directory points to its own pixels.
  EXPECT_EQ(imgs[2].Pixel(8, 8), c.Expected.back());
  ExpectTiffinfoAccepts(dir.Str("chain.tif"));
}

// How far apart two colours are: the sum of the differences of their channels.
int Distance(TColor A, TColor B) {
  return std::abs(GetRValue(A) - GetRValue(B)) + std::abs(GetGValue(A) - GetGValue(B)) +
         std::abs(GetBValue(A) - GetBValue(B));
}

// ---------------------------------------------------------------------------------------
// The exports

class ImageExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FormatSettings is global, so it is set before each test to keep the texts independent of the
    // machine's locale.
    FormatSettings.DecimalSeparator = u'.';
    Report = NewSilentReport();
  }
  std::unique_ptr<TfrxReport> Report;
  // GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
  // own.
  TempDir Dir;
};

// A TIFF export that keeps a copy of each bitmap it saves.
class TCapturingTIFFExport : public TfrxTIFFExport {
 public:
  using TfrxTIFFExport::TfrxTIFFExport;
  // The copy is taken before the inherited method runs, so it shows what was painted, whatever
  // saving does to the bitmap. Saved gets one entry per call: one per page with separate files,
  // one for the whole run with a stacked picture.
  void SaveImage() override {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(Bitmap());
    Saved.push_back(std::move(copy));
    TfrxTIFFExport::SaveImage();
  }
  std::vector<std::unique_ptr<TBitmap>> Saved;
};

TEST_F(ImageExportTest, PropertiesTextsAndTheMainFormsStreamedValues) {
  TfrxJPEGExport jpeg(nullptr);
  TfrxTIFFExport tiff(nullptr);
  EXPECT_EQ(U8(jpeg.FilterDesc()), "Jpeg image (*.jpg)|*.jpg");
  EXPECT_EQ(U8(jpeg.DefaultExt()), ".jpg");
  EXPECT_EQ(U8(jpeg.GetDescription()), "JPEG image");
  EXPECT_EQ(U8(tiff.FilterDesc()), "Tiff image (*.tif)|*.tif");
  EXPECT_EQ(U8(tiff.DefaultExt()), ".tif");
  EXPECT_EQ(U8(tiff.GetDescription()), "TIFF image");
  for (TfrxCustomImageExport* f : {static_cast<TfrxCustomImageExport*>(&jpeg), static_cast<TfrxCustomImageExport*>(&tiff)}) {
    // The main form's instances stream only these four values; the rest stays as constructed.
    f->SetUseFileCache(true);
    f->SetShowProgress(true);
    f->SetOverwritePrompt(false);
    f->SetDataOnly(false);
    EXPECT_EQ(f->JPEGQuality(), 90);
    EXPECT_FALSE(f->CropImages());
    EXPECT_FALSE(f->Monochrome());
    EXPECT_EQ(f->Resolution(), 96);
    EXPECT_TRUE(f->SeparateFiles());
    EXPECT_FALSE(f->ExportNotPrintable());
    EXPECT_TRUE(f->ShowDialog());
  }
  EXPECT_FALSE(tiff.MultiImage());
  // Published: the JPEG export's quality, the TIFF export's multi-image switch.
  EXPECT_NE(GetPropInfo(jpeg.ClassType(), u"JPEGQuality"), nullptr);
  // The quality can be read on both exports through their common base, as the loop above does, but
  // it is published only on the JPEG export.
  EXPECT_EQ(GetPropInfo(tiff.ClassType(), u"JPEGQuality"), nullptr);
  EXPECT_NE(GetPropInfo(tiff.ClassType(), u"MultiImage"), nullptr);
  // Every filter is listed in the export-filter registry.
  EXPECT_GE(GetExportFilterRegistry()->IndexOf(&jpeg), 0);
  EXPECT_GE(GetExportFilterRegistry()->IndexOf(&tiff), 0);
}

TEST_F(ImageExportTest, SeparateFilesWriteOnePicturePerPageAndOneFileStacksThem) {
  // Three pages of 50 by 40 mm with a black box at (20, 30), 40 units square. Pixel (40, 50) lies
  // inside the box and (5, 5) outside.
  BuildPlainReport(Report.get(), 3, 50, 40, 20, 30, 40, clBlack);
  TCapturingTIFFExport sep(nullptr);
  sep.SetFileName(Dir.File("out.tif"));
  ASSERT_TRUE(ExportByHand(Report.get(), &sep));
  for (int i = 1; i <= 3; ++i) {
    auto imgs = ReadTiff(Dir.Str("out." + std::to_string(i) + ".tif"));
    ASSERT_EQ(imgs.size(), 1u);
    EXPECT_EQ(imgs[0].W, uint32_t(Round(50 * kUnitsPerMM)));
    EXPECT_EQ(imgs[0].H, uint32_t(Round(40 * kUnitsPerMM)));
    EXPECT_EQ(imgs[0].Pixel(40, 50), clBlack);
    EXPECT_EQ(imgs[0].Pixel(5, 5), clWhite);
  }
  // With separate files the page number goes before the extension, and the plain name itself is
  // not written.
  EXPECT_FALSE(std::filesystem::exists(Dir.Path / "out.tif"));

  TCapturingTIFFExport one(nullptr);
  one.SetFileName(Dir.File("all.tif"));
  one.SetSeparateFiles(false);
  ASSERT_TRUE(ExportByHand(Report.get(), &one));
  auto imgs = ReadTiff(Dir.Str("all.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  // Page p starts at row p * ph in the stacked picture, so the box is looked for at the same place
  // within each page.
  const uint32_t ph = uint32_t(Round(40 * kUnitsPerMM));
  EXPECT_EQ(imgs[0].H, 3 * ph);
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(imgs[0].Pixel(40, p * ph + 50), clBlack) << p;
  // Pixel-exact: what libtiff decodes is what the export painted.
  ASSERT_EQ(one.Saved.size(), 1u);
  TBitmap* b = one.Saved[0].get();
  // Stepping by 7 rows and 3 columns samples the picture instead of comparing each pixel; the
  // sample report's test compares them all.
  for (uint32_t y = 0; y < imgs[0].H; y += 7)
    for (uint32_t x = 0; x < imgs[0].W; x += 3) ASSERT_EQ(imgs[0].Pixel(x, y), b->Canvas()->Pixel(x, y));
}

TEST_F(ImageExportTest, Resolution192DoublesTheBitmapAndCropKeepsTheObjects) {
  BuildPlainReport(Report.get(), 1, 50, 40, 20, 30, 40, clBlack);
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("r.tif"));
  tiff.SetResolution(192);
  ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
  // Div is the scale against 96 dpi: 192 / 96 = 2. The box then covers 40 to 120 across and 60 to
  // 140 down, so (80, 100) is inside it.
  EXPECT_EQ(tiff.Div(), 2.0L);
  auto imgs = ReadTiff(Dir.Str("r.1.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].W, uint32_t(Round(50 * kUnitsPerMM * 2)));
  EXPECT_FLOAT_EQ(imgs[0].XRes, 192.f);
  EXPECT_EQ(imgs[0].Pixel(80, 100), clBlack);

  // Crop: the box at (20, 30), 40 units square, plus the one pixel the used area adds.
  TfrxTIFFExport crop(nullptr);
  crop.SetFileName(Dir.File("c.tif"));
  crop.SetCropImages(true);
  ASSERT_TRUE(ExportByHand(Report.get(), &crop));
  imgs = ReadTiff(Dir.Str("c.1.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].W, 41u);
  EXPECT_EQ(imgs[0].H, 41u);
  // The box now begins at the picture's corner. Without the crop, (0, 0) would be white page.
  EXPECT_EQ(imgs[0].Pixel(0, 0), clBlack);
}

TEST_F(ImageExportTest, CropWithOnlyTheBackgroundKeepsTheWholePage) {
  BuildPlainReport(Report.get(), 1, 30, 20, 0, 0, 10);
  TfrxJPEGExport jpeg(nullptr);
  jpeg.SetFileName(Dir.File("bg.jpg"));
  jpeg.SetCropImages(true);
  jpeg.SetExportNotPrintable(false);
  // Only the background: hide the box.
  TfrxReportPage* page = Report->PreviewPages()->GetPage(0);
  // The views sit inside bands, so the loop goes two levels down. Objects that are not components
  // or views come back as null from ObjectAs and are passed over.
  for (Integer k = 0; k < page->Objects()->Count(); ++k) {
    auto* band = ObjectAs<TfrxComponent>(static_cast<TObject*>(page->Objects()->Items(k)));
    for (Integer j = 0; band && j < band->Objects()->Count(); ++j)
      if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(band->Objects()->Items(j)))) v->SetPrintable(false);
  }
  // Hands the changed page back to the prepared pages, so that the export below works with the
  // hidden box.
  Report->PreviewPages()->ModifyPage(0, page);
  ASSERT_TRUE(ExportByHand(Report.get(), &jpeg));
  JpegImage img;
  ASSERT_TRUE(DecodeJpeg(ReadFile(Dir.Str("bg.1.jpg")), img));
  // With no object left there is no used area to crop to, and the full page size is expected
  // rather than an empty picture.
  EXPECT_EQ(img.W, Integer(Round(30 * kUnitsPerMM)));
  EXPECT_EQ(img.H, Integer(Round(20 * kUnitsPerMM)));
}

TEST_F(ImageExportTest, JPEGDecodesThroughLibjpegWithItsQuality) {
  BuildPlainReport(Report.get(), 2, 50, 40, 20, 30, 40, clBlue);
  std::string sizes[2];
  for (int q : {100, 10}) {
    TfrxJPEGExport jpeg(nullptr);
    jpeg.SetFileName(Dir.File("q" + std::to_string(q) + ".jpg"));
    jpeg.SetJPEGQuality(q);
    ASSERT_TRUE(ExportByHand(Report.get(), &jpeg));
    // The second page's file is read, so a page after the first is checked as well.
    const std::string data = ReadFile(Dir.Str("q" + std::to_string(q) + ".2.jpg"));
    // The comparison is the index: quality 100 goes to slot 0 and quality 10 to slot 1. The size
    // check after the loop depends on this.
    sizes[q == 10] = data;
    JpegImage img;
    ASSERT_TRUE(DecodeJpeg(data, img));
    EXPECT_EQ(img.W, Integer(Round(50 * kUnitsPerMM)));
    // JPEG is lossy, so colours are compared by distance: up to 6 over the three channels at
    // quality 100, and 60 at quality 10.
    EXPECT_LE(Distance(img.Pixel(40, 50), clBlue), q == 100 ? 6 : 60);
    EXPECT_LE(Distance(img.Pixel(3, 3), clWhite), q == 100 ? 6 : 60);
  }
  EXPECT_GT(sizes[0].size(), sizes[1].size());

  // Monochrome pages are written as black and white.
  TfrxJPEGExport mono(nullptr);
  mono.SetFileName(Dir.File("mono.jpg"));
  mono.SetMonochrome(true);
  ASSERT_TRUE(ExportByHand(Report.get(), &mono));
  JpegImage img;
  ASSERT_TRUE(DecodeJpeg(ReadFile(Dir.Str("mono.1.jpg")), img));
  // The box is blue in the report and must come back as black. The tolerance covers the loss at
  // the default quality.
  EXPECT_LE(Distance(img.Pixel(40, 50), clBlack), 30);
  EXPECT_LE(Distance(img.Pixel(3, 3), clWhite), 30);
}

TEST_F(ImageExportTest, MonochromeWritesABilevelTIFF) {
  // The box is navy, so black in the file shows that the colour was reduced to one bit and not
  // merely copied.
  BuildPlainReport(Report.get(), 1, 30, 20, 10, 10, 20, clNavy);
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("m.tif"));
  tiff.SetMonochrome(true);
  ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
  auto imgs = ReadTiff(Dir.Str("m.1.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].Bits, 1);
  EXPECT_EQ(imgs[0].Photometric, 1);
  EXPECT_EQ(imgs[0].Pixel(20, 20), clBlack);
  EXPECT_EQ(imgs[0].Pixel(2, 2), clWhite);
}

TEST_F(ImageExportTest, MultiImageWritesEachPageAsOneImageOfItsOwnSize) {
  BuildPlainReport(Report.get(), 2, 210, 297, 20, 30, 40);
  for (Integer res : {96, 192}) {
    TfrxTIFFExport tiff(nullptr);
    tiff.SetFileName(Dir.File("multi" + std::to_string(res) + ".tif"));
    // Both settings matter: one file instead of one per page, and within it one image per page
    // instead of a stacked picture.
    tiff.SetSeparateFiles(false);
    tiff.SetMultiImage(true);
    tiff.SetResolution(res);
    ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
    const std::string path = Dir.Str("multi" + std::to_string(res) + ".tif");
    auto imgs = ReadTiff(path);
    ASSERT_EQ(imgs.size(), 2u) << res;
    TfrxReportPage* page = Report->PreviewPages()->GetPage(0);
    for (auto& img : imgs) {
      EXPECT_EQ(img.W, uint32_t(Round(page->Width() * res / 96)));
      EXPECT_EQ(img.H, uint32_t(Round(page->Height() * res / 96)));
      // (40, 50) lies inside the box at 96 dpi. The point scales with the resolution, to (80, 100)
      // at 192.
      EXPECT_EQ(img.Pixel(uint32_t(40 * res / 96), uint32_t(50 * res / 96)), clBlack);
    }
    // The second IFD's offset stands in the first IFD's next field.
    const std::string t = ReadFile(path);
    const uint32_t first = U32At(t, 4);
    // The next field comes after the 2-byte count and 15 entries of 12 bytes, 182 bytes into the
    // directory. In the second directory it must be zero, which ends the chain.
    const uint32_t next = U32At(t, first + 2 + 15 * 12);
    EXPECT_GT(next, first);
    EXPECT_EQ(U32At(t, next + 2 + 15 * 12), 0u);
  }
}

TEST_F(ImageExportTest, AnOutputStreamGetsOnePictureOfAllPagesAndStaysOpen) {
  BuildPlainReport(Report.get(), 3, 50, 40, 20, 30, 40);
  TMemoryStream ms;
  TfrxTIFFExport tiff(nullptr);
  // SeparateFiles keeps its default of true here. A stream can take just one file, so the pages
  // are stacked all the same.
  tiff.SetStream(&ms);
  ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
  EXPECT_EQ(tiff.Stream(), &ms);
  // Checked before the test writes its own stream.tif into the same folder.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path));
  std::ofstream(Dir.Str("stream.tif"), std::ios::binary) << ms.Bytes();
  auto imgs = ReadTiff(Dir.Str("stream.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].H, 3 * uint32_t(Round(40 * kUnitsPerMM)));
}

TEST_F(ImageExportTest, TheTallPictureStopsAt30000PixelsAndSaysFromWhichPage) {
  // 10 pages of 297 mm at 300 dpi: 3508 pixels each, 35080 in all.
  BuildPlainReport(Report.get(), 10, 20, 297, 5, 5, 10);
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("tall.tif"));
  tiff.SetSeparateFiles(false);
  tiff.SetResolution(300);
  ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
  auto imgs = ReadTiff(Dir.Str("tall.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  // Eight pages take 28064 rows and the ninth would end at 31572, so the cut at 30000 falls within
  // page 9, the page that the message has to name. The export still returns true and keeps the
  // shortened picture.
  EXPECT_EQ(imgs[0].H, 30000u);
  ASSERT_EQ(Report->Errors()->Count(), 1);
  EXPECT_NE(U8(Report->Errors()->Strings(0)).find("page 9"), std::string::npos) << U8(Report->Errors()->Text());
}

TEST_F(ImageExportTest, TheTallPictureHoldsOnlyTheExportedPages) {
  BuildPlainReport(Report.get(), 5, 50, 40, 20, 30, 40);
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("some.tif"));
  tiff.SetSeparateFiles(false);
  tiff.SetPageNumbers(u"2,4");
  Report->PreviewPages()->SetCurPreviewPage(1);
  // Only pages 2 and 4, as the driver hands them over.
  tiff.SetReport(Report.get());
  ASSERT_TRUE(tiff.Start());
  // Page numbers count from 1 and page indexes from 0, so pages 2 and 4 are indexes 1 and 3.
  for (Integer i : {1, 3}) {
    TfrxReportPage* page = Report->PreviewPages()->GetPage(i);
    tiff.StartPage(page, i);
    tiff.FinishPage(page, i);
  }
  tiff.Finish();
  auto imgs = ReadTiff(Dir.Str("some.tif"));
  ASSERT_EQ(imgs.size(), 1u);
  // The height must come from the two selected pages, not from the report's five and not from the
  // highest index.
  EXPECT_EQ(imgs[0].H, 2 * uint32_t(Round(40 * kUnitsPerMM)));
}

TEST_F(ImageExportTest, ABadPageIsReportedAndTheRunGoesOn) {
  BuildPlainReport(Report.get(), 3, 50, 40, 20, 30, 40);
  // Already stands where page 2 would be written. A page that fails must leave the existing file
  // as it was.
  std::ofstream(Dir.Str("keep.2.tif")) << "old picture";
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("keep.tif"));
  tiff.SetReport(Report.get());
  ASSERT_TRUE(tiff.Start());
  for (Integer i = 0; i < 3; ++i) {
    TfrxReportPage* page = Report->PreviewPages()->GetPage(i);
    // Page 2 is beyond the platform's bitmap limit.
    if (i == 1) page->SetBounds(0, 0, 400000, 100);
    tiff.StartPage(page, i);
    TfrxShapeView far(nullptr);
    // 1e300 is far beyond the integer range, so the object has to be rejected before its position
    // is turned into pixels.
    far.SetBounds(1e300L, 0, 10, 10);
    tiff.ExportObject(&far);  // off every page: skipped
    tiff.FinishPage(page, i);
  }
  tiff.Finish();
  EXPECT_EQ(ReadFile(Dir.Str("keep.2.tif")), "old picture");
  EXPECT_EQ(ReadTiff(Dir.Str("keep.1.tif")).size(), 1u);
  EXPECT_EQ(ReadTiff(Dir.Str("keep.3.tif")).size(), 1u);
  // One error for the whole run: the bad page is reported once, and the skipped far-away objects
  // are not reported.
  ASSERT_EQ(Report->Errors()->Count(), 1);
  EXPECT_NE(U8(Report->Errors()->Strings(0)).find("too large"), std::string::npos) << U8(Report->Errors()->Text());

  // With simReThrow the error leaves the run.
  Report->EngineOptions()->SetNewSilentMode(simReThrow);
  TfrxTIFFExport again(nullptr);
  again.SetFileName(Dir.File("again.tif"));
  again.SetReport(Report.get());
  ASSERT_TRUE(again.Start());
  TfrxReportPage* page = Report->PreviewPages()->GetPage(0);
  // A page without width has no bitmap either. In this mode the exception reaches the caller of
  // StartPage instead of being added to the report's errors.
  page->SetBounds(0, 0, 0, 100);
  EXPECT_THROW(again.StartPage(page, 0), Exception);
}

TEST_F(ImageExportTest, StartNeedsAnOutputJoinsDefaultPathAndNamesSlaveExports) {
  TfrxTIFFExport tiff(nullptr);
  tiff.SetReport(Report.get());
  // Neither a file name nor a stream is set, so Start returns false and there is nothing to
  // finish.
  EXPECT_FALSE(tiff.Start());
  tiff.SetFileName(u"x.tif");
  tiff.SetDefaultPath(Dir.File("sub"));
  EXPECT_TRUE(tiff.Start());
  // A relative name is joined to the default path with a separator, and FileName returns the
  // joined result. The absolute name below is left alone although the default path is still set.
  EXPECT_EQ(U8(tiff.FileName()), Dir.Str("sub") + "/x.tif");
  tiff.SetFileName(u"/abs/y.tif");
  EXPECT_TRUE(tiff.Start());
  EXPECT_EQ(U8(tiff.FileName()), "/abs/y.tif");
  tiff.Finish();

  TfrxJPEGExport slave(nullptr);
  slave.SetReport(Report.get());
  slave.SetSlaveExport(true);
  Report->SetFileName(u"/some/where/Sales.fr3");
  EXPECT_TRUE(slave.Start());
  // A slave export takes its name from the report: Sales.fr3 becomes Sales.jpg in the temporary
  // folder. Start also turns separate files off, so the output is the single file of that name.
  EXPECT_EQ(U8(slave.FileName()), U8(QueryTempFolder()) + "Sales.jpg");
  EXPECT_FALSE(slave.SeparateFiles());
  // Without a report name the file name is made up, so only its folder and extension can be
  // checked.
  Report->SetFileName(String());
  EXPECT_TRUE(slave.Start());
  EXPECT_EQ(U8(ExtractFileExt(slave.FileName())), ".jpg");
  EXPECT_EQ(U8(ExtractFilePath(slave.FileName())), U8(QueryTempFolder()));
  slave.Finish();
}

TEST_F(ImageExportTest, TheSampleReportReadsBackPixelExact) {
  BuildSampleReport(Report.get());
  ASSERT_EQ(Report->PreviewPages()->Count(), 4);
  TCapturingTIFFExport tiff(nullptr);
  tiff.SetFileName(Dir.File("sample.tif"));
  ASSERT_TRUE(ExportByHand(Report.get(), &tiff));
  ASSERT_EQ(tiff.Saved.size(), 4u);
  for (int i = 1; i <= 4; ++i) {
    const std::string path = Dir.Str("sample." + std::to_string(i) + ".tif");
    KeepOutput(path);
    auto imgs = ReadTiff(path);
    ASSERT_EQ(imgs.size(), 1u);
    TBitmap* b = tiff.Saved[size_t(i - 1)].get();
    ASSERT_EQ(imgs[0].W, uint32_t(b->Width()));
    ASSERT_EQ(imgs[0].H, uint32_t(b->Height()));
    // The landscape page is wider than high.
    EXPECT_EQ(imgs[0].W > imgs[0].H, i == 3);
    // Differences are counted rather than stopping at the first, so a failure shows how much of
    // the page is wrong. The inked count guards against two blank pictures that agree with each
    // other.
    int differing = 0, inked = 0;
    for (uint32_t y = 0; y < imgs[0].H; ++y)
      for (uint32_t x = 0; x < imgs[0].W; ++x) {
        TColor c = b->Canvas()->Pixel(x, y);
        differing += imgs[0].Pixel(x, y) != c;
        inked += c != clWhite;
      }
    EXPECT_EQ(differing, 0) << i;
    EXPECT_GT(inked, 1000) << i;
  }
}

// The sample exports, run by the export driver: written into $FENWIC_SAMPLE_DIR when set
// (scripts/export-samples.sh), otherwise into a temporary folder, and read back.
TEST(SampleExports, JPEGAndTIFF) {
  auto report = NewSampleReport();
  // Declared for the whole test because dir may lie inside it: the folder has to exist until the
  // files have been read back.
  TempDir temp;
  const std::filesystem::path dir = SampleOutputDir(temp);
  auto file = [&](const std::string& Name) { return Utf8ToString((dir / Name).string()); };

  TfrxJPEGExport jpeg(nullptr);
  jpeg.SetFileName(file("sample.jpg"));
  jpeg.SetShowDialog(false);
  ASSERT_TRUE(report->PreviewPages()->Export(&jpeg));
  TfrxTIFFExport tiff(nullptr);
  tiff.SetFileName(file("sample.tif"));
  tiff.SetShowDialog(false);
  ASSERT_TRUE(report->PreviewPages()->Export(&tiff));
  TfrxTIFFExport all(nullptr);
  all.SetFileName(file("sample-all.tif"));
  all.SetSeparateFiles(false);
  all.SetShowDialog(false);
  ASSERT_TRUE(report->PreviewPages()->Export(&all));
  TfrxTIFFExport multi(nullptr);
  multi.SetFileName(file("sample-multi.tif"));
  multi.SetSeparateFiles(false);
  multi.SetMultiImage(true);
  multi.SetShowDialog(false);
  ASSERT_TRUE(report->PreviewPages()->Export(&multi));
  EXPECT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());

  for (int i = 1; i <= 4; ++i) {
    JpegImage img;
    EXPECT_TRUE(DecodeJpeg(ReadFile((dir / ("sample." + std::to_string(i) + ".jpg")).string()), img)) << i;
    EXPECT_EQ(ReadTiff((dir / ("sample." + std::to_string(i) + ".tif")).string()).size(), 1u) << i;
  }
  auto tall = ReadTiff((dir / "sample-all.tif").string());
  ASSERT_EQ(tall.size(), 1u);
  auto pages = ReadTiff((dir / "sample-multi.tif").string());
  ASSERT_EQ(pages.size(), 4u);
  uint32_t sum = 0;
  for (auto& p : pages) sum += p.H;
  // The same pages at the same resolution, once as separate images and once stacked, must add up
  // to the same height. This holds only while the stacked picture stays below its height limit.
  EXPECT_EQ(sum, tall[0].H);
  // Index 2 is the landscape page. In the multi-image file it keeps its own size.
  EXPECT_GT(pages[2].W, pages[2].H);
}

}  // namespace
