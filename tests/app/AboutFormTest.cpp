// The about form's picture: compiled in, loaded at construction, and the picture control takes
// its size.
#include <gtest/gtest.h>

#include <memory>

#include "app/frm_FenwicAbout.h"

TEST(AboutForm, ShowsTheProductPictureAtItsOwnSize) {
  Application->Initialize();
  std::unique_ptr<TfrmFenwicAbout> about(new TfrmFenwicAbout(nullptr));
  auto* png = dynamic_cast<TPngImage*>(about->Image1->Picture()->Graphic());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Width(), 128);
  EXPECT_EQ(png->Height(), 128);
  EXPECT_TRUE(png->HasAlpha());
  EXPECT_EQ(about->Image1->Width(), 128);
  EXPECT_EQ(about->Image1->Height(), 128);
  // Opaque in the middle of the tile: the picture's pixels, not a blank image.
  EXPECT_NE(png->Bitmap()->Canvas()->Pixel(64, 10), png->Bitmap()->Canvas()->Pixel(64, 64));
}
