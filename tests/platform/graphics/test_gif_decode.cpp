// GIF pictures: a declared size the file cannot describe is refused before decoding; large
// pictures that compress well still load and save.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace {

TBytes SaveGif(TGIFImage& g) {
  TMemoryStream ms;
  g.SaveToStream(&ms);
  const Byte* p = static_cast<const Byte*>(ms.Memory());
  return TBytes(p, p + ms.Size());
}

void LoadGif(TGIFImage& g, const TBytes& data) {
  TBytesStream s(data);
  g.LoadFromStream(&s);
}

// Files whose screen and frame fields make a picture of millions of pixels (found by fuzzing:
// loading, drawing and saving them took seconds). The reader tells the size of the first
// before decoding, the size of the second only by decoding it.
const std::string kForgedScreen(
    "\x47\x49\x46\x38\x00\x39\x1A\x61\x00\x00\x00\x01\x2C\x2C\x00\x44\x00\x01\x00\x00\x08\x02\x00\x00\x02\x44"
    "\x01\x00\x3B",
    29);
const std::string kForgedFrame(
    "\x47\x49\x46\x38\x00\x39\x25\x1A\x61\x08\x00\x00\x01\x2C\x2C\x00\x44\x00\x01\x00\x00\x00\x00\x08\x00\x00"
    "\x00\xF7\xFD\x02\x44\x01\x03\x3B",
    34);

TEST(GifDecode, ScreenLargerThanTheFileCanDescribeIsRefused) {
  TBitmap small(8, 6, pf24bit);
  small.Canvas()->Brush()->SetColor(clBlue);
  small.Canvas()->FillRect(Rect(0, 0, 8, 6));
  TGIFImage g;
  g.Assign(&small);
  const TBytes good = SaveGif(g);
  TGIFImage loaded;
  LoadGif(loaded, good);
  for (const std::string& forged : {kForgedScreen, kForgedFrame}) {
    try {
      LoadGif(loaded, TBytes(forged.begin(), forged.end()));
      ADD_FAILURE() << "loaded " << forged.size() << " bytes";
    } catch (const EInvalidGraphic& e) {
      const std::string want =
          "Invalid GIF picture: the file (" + std::to_string(forged.size()) + " bytes) is too short for a picture of";
      EXPECT_NE(StringToUtf8(e.Message()).find(want), std::string::npos) << StringToUtf8(e.Message());
    }
    // The picture is left as it was.
    EXPECT_EQ(loaded.Width(), 8);
    EXPECT_EQ(loaded.Height(), 6);
    EXPECT_EQ(SaveGif(loaded), good);
  }
}

TEST(GifDecode, LargeSingleColourPictureLoadsAndSavesAgain) {
  // One colour over 2000 x 1500 is as much as GIF packs into a byte; it must load.
  TBitmap page(2000, 1500, pf24bit);
  page.Canvas()->Brush()->SetColor(TColor(RGB(10, 200, 30)));
  page.Canvas()->FillRect(Rect(0, 0, 2000, 1500));
  TGIFImage g;
  g.Assign(&page);
  const TBytes data = SaveGif(g);
  TGIFImage back;
  ASSERT_NO_THROW(LoadGif(back, data));
  EXPECT_EQ(back.Width(), 2000);
  EXPECT_EQ(back.Height(), 1500);
  TBitmap shown(20, 15, pf24bit);
  shown.Canvas()->StretchDraw(Rect(0, 0, 20, 15), &back);
  EXPECT_EQ(ColorToRGB(shown.Canvas()->Pixel(10, 7)), RGB(10, 200, 30));
  EXPECT_EQ(SaveGif(back), data);
}

}  // namespace
