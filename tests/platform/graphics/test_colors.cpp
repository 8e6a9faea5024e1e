#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"

TEST(Colors, NamesAndValues) {
  EXPECT_EQ(clBtnFace, -16777201);
  EXPECT_EQ(ColorToString(clRed), u"clRed");
  EXPECT_EQ(StringToColor(u"clbtnface"), clBtnFace);
  EXPECT_EQ(ColorToString(0x123456), u"$00123456");
  EXPECT_EQ(StringToColor(u"$00123456"), 0x123456);
  EXPECT_EQ(StringToColor(u"255"), 255);
  EXPECT_THROW(StringToColor(u"clNoSuch"), EConvertError);
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  int n = 0;
  GetColorValues([&](const String&) { ++n; });
  EXPECT_EQ(n, 52);
}
