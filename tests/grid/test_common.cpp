/*
 * Checks the small helpers the grid relies on: unset points, integer swapping, wide-text
 * measuring, hint-window calls that get no window, and the month and day names and separator read
 * from the process settings. Each test stands alone and sets up what it needs.
 */
#include <gtest/gtest.h>

#include "platform/graphics/FontService.h"
#include "tests/grid/GridFixture.h"

TEST(GridCommon, PointUnset) {
  struct Case {
    TPoint P;
    bool Unset;
  } cases[] = {{{-1, 5}, true}, {{3, -1}, true}, {{0, 0}, false}, {{-2, 7}, false}};
  // Only -1 in either coordinate marks a point unset; {-2, 7} is negative and still counts as set.
  for (auto& c : cases) EXPECT_EQ(IsPointUnset(c.P), c.Unset) << c.P.X << "," << c.P.Y;
}

TEST(GridCommon, SwapIntegers) {
  Integer a = 1, b = 2;
  SwapIntegers(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(GridCommon, WideTextMeasuring) {
  TSyntheticFontScope fonts(50);
  TCanvas canvas;
  canvas.Font()->SetHeight(-10);
  EXPECT_EQ(GetWideTextWidth(&canvas, u""), 0);
  EXPECT_EQ(GetWideTextExtent(&canvas, u"").cy, 0);
  // A character measures 5 at height 10 here, so four give 20.
  EXPECT_EQ(GetWideTextWidth(&canvas, u"abcd"), 20);
  EXPECT_EQ(GetWideTextHeight(&canvas, u"abcd"), 10);
  // The widest line; lines break only at line breaks.
  EXPECT_EQ(GetDrawTextWidth(&canvas, u"ab\r\nabcdef"), 30);
}

TEST(GridCommon, HintWindowWithoutWindowDoesNothing) {
  ActivateHintWindow(nullptr, TRect{0, 0, 10, 10}, u"x");
  ReleaseHintWindow(nullptr);
  TRect r = CalcHintWindowRect(nullptr, 100, u"x");
  EXPECT_EQ(r.Right - r.Left, 0);
}

TEST(GridCommon, LocalSettingsFollowTheProcessSettings) {
  TFormatScope scope;
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.LongMonthNames[0] = u"Janvier";
  EXPECT_EQ(LocalSettings()->DecimalSeparator(), u',');
  EXPECT_EQ(LocalSettings()->GetLongMonthNames(1), u"Janvier");
  EXPECT_EQ(LocalSettings()->GetLongDayNames(1), u"Sunday");
  EXPECT_EQ(LocalSettings()->GetShortDayNames(7), u"Sat");
  // Names count from 1: month 1 reads LongMonthNames[0], so 0 and 13 raise.
  EXPECT_THROW(LocalSettings()->GetLongMonthNames(13), EListError);
  EXPECT_THROW(LocalSettings()->GetShortDayNames(0), EListError);
}
