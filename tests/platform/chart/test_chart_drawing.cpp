// Drawing: nice axis ranges, bar and pie geometry, gaps at null points, the 3D offset,
// metafiles, and input that must draw or be clipped without failing.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/chart/ChartKinds.h"
#include "platform/graphics/FontService.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/chart/ChartTestSupport.h"

using charttest::MakePlain;
using charttest::PixelAt;
using charttest::Render;

namespace {

// A member of the fixture is built before each test body and destroyed after it, so the font scope
// is active for the whole of each drawing test. The axis range tests draw no text and do without
// it.
class ChartDrawing : public ::testing::Test {
 protected:
  TSyntheticFontScope font{50};
};

TEST(ChartAxisRange, NiceRangesAndSteps) {
  struct Case {
    double Min, Max;
    Integer Ticks;
    double ExpMin, ExpMax, ExpStep;
  };
  // The step is the span divided by the tick count, raised to the next 1, 2 or 5 times a power of
  // ten, and the ends are rounded outwards to multiples of it. For 12 to 987 in 5 ticks: 975 / 5 =
  // 195 gives 200, so the range is 0 to 1000. For -250 to -20 in 4: 57.5 is above 50 and gives
  // 100.
  const Case cases[] = {
      {0, 10, 5, 0, 10, 2},
      {0, 9.3, 5, 0, 10, 2},
      {-3, 7, 10, -3, 7, 1},
      {0.001, 0.0042, 4, 0.001, 0.005, 0.001},
      {12, 987, 5, 0, 1000, 200},
      {-0.5, 4.5, 5, -1, 5, 1},
      {-250, -20, 4, -300, 0, 100},
      {5, 5, 5, 4, 6, 0.5},          // one value: a unit of its magnitude around it
      {0, 0, 5, -1, 1, 0.5},
      {-300, -300, 3, -400, -200, 100},
      {7, 3, 4, 3, 7, 1},            // swapped ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Min << ".." << c.Max << " in " << c.Ticks);
    TAxisRange r = NiceAxisRange(c.Min, c.Max, c.Ticks);
    // Multiples of steps such as 0.001 are not exact in binary, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(r.Min, c.ExpMin, 1e-12);
    EXPECT_NEAR(r.Max, c.ExpMax, 1e-12);
    EXPECT_NEAR(r.Increment, c.ExpStep, 1e-12);
  }
}

TEST(ChartAxisRange, DegenerateInputGivesAFiniteIncreasingRange) {
  const double big = 1e308;
  // The pairs aim at single steps of the calculation. From -1e308 to 1e308 the span is 2e308,
  // which overflows a double to infinity; with 1e-300 or 1e-310 a step can shrink to nothing or
  // vanish when added to an end.
  const double cases[][2] = {{NAN, NAN}, {NAN, 3}, {INFINITY, -INFINITY}, {-INFINITY, 2},
                             {big, big},  {-big, big}, {DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX},
                             {1e-300, 1e-300}, {0, 1e-310}};
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0] << ".." << c[1]);
    // Both range functions get the same input and must keep the same promise. A caller that
    // divides by the span or walks the axis by the increment needs both to be finite and above
    // zero.
    for (TAxisRange r : {NiceAxisRange(c[0], c[1], 5), NiceDateTimeRange(c[0], c[1], 5)}) {
      EXPECT_TRUE(std::isfinite(r.Min));
      EXPECT_TRUE(std::isfinite(r.Max));
      EXPECT_LT(r.Min, r.Max);
      EXPECT_GT(r.Increment, 0);
    }
  }
}

TEST(ChartAxisRange, DateTimeSteps) {
  struct Case {
    double Span;  // days
    double Step;
  };
  // The first step at least a fifth of the span; beyond a year, nice numbers of years.
  const Case cases[] = {{1.0 / 24, 15.0 / 1440}, {3, 1}, {60, 14}, {1000, 365.25}, {20000, 7305}};
  // Traced: a fifth of an hour is 12 minutes and gives 15; a fifth of 3 days is 0.6 and gives 1
  // day; 60 days give 12, so two weeks; 1000 days give 200, so one year. 20000 days give 4000,
  // almost 11 years, so the step is 20 years or 7305 days.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Span);
    TAxisRange r = NiceDateTimeRange(45000, 45000 + c.Span, 5);
    EXPECT_NEAR(r.Increment, c.Step, 1e-9);
    // The ends may be rounded outwards by any amount, but the range must still cover the data.
    EXPECT_LE(r.Min, 45000);
    EXPECT_GE(r.Max, 45000 + c.Span);
  }
}

TEST_F(ChartDrawing, AxesOfEmptyAndDegenerateSeriesAreSensible) {
  struct Case {
    const char* Name;
    std::vector<double> Values;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one point", {42}},
      {"equal values", {3, 3, 3}},
      {"only NaN and infinities", {NAN, INFINITY, -INFINITY}},
      {"huge values", {1e308, -1e308, DBL_MAX}},
      {"tiny values", {1e-300, 2e-300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TChart chart(nullptr);
    MakePlain(chart);
    auto* s = new TLineSeries(&chart);
    // NaN and infinities are stored as null points, so that case has three points and yet no value
    // to scale the axis by.
    for (double v : c.Values) s->Add(v);
    // The bitmap itself is not looked at; drawing is what works out the axis range, the label
    // texts and the plot rectangle read below.
    auto bmp = Render(chart, 200, 150);
    TChartAxis* a = chart.LeftAxis();
    EXPECT_TRUE(std::isfinite(a->CalcMinimum()));
    EXPECT_TRUE(std::isfinite(a->CalcMaximum()));
    EXPECT_LT(a->CalcMinimum(), a->CalcMaximum());
    EXPECT_FALSE(a->LabelTexts().empty());
    // The labels of huge or tiny values must not take up the whole width and leave no room for the
    // plot.
    EXPECT_GT(chart.ChartRect().Width(), 0);
  }
}

TEST_F(ChartDrawing, AxisLabelsAreValuesDatesOrPointLabels) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* s = new TBarSeries(&chart);
  s->Add(10, u"North");
  s->Add(20, u"South");
  s->Add(30, u"East");
  // The label texts are those of the last drawing, so each change of a setting is followed by
  // another Render before they are read.
  Render(chart, 400, 200);
  EXPECT_EQ(chart.BottomAxis()->LabelTexts(), (std::vector<String>{u"North", u"South", u"East"}));
  EXPECT_EQ(chart.LeftAxis()->LabelTexts().front(), u"0");
  EXPECT_EQ(chart.LeftAxis()->CalcMaximum(), 30);

  // The style set here forces plain numbers, although the points still have labels that were
  // chosen before.
  chart.BottomAxis()->SetLabelStyle(talValue);
  Render(chart, 400, 200);
  EXPECT_NE(chart.BottomAxis()->LabelTexts().front(), u"North");

  // Date-time X values: dates as labels.
  const TFormatSettings saved = FormatSettings;
  // FormatSettings is shared by the whole program; it is changed for fixed label texts and put
  // back at the end of the test, so that other tests see their own formats.
  FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
  FormatSettings.DateSeparator = u'-';
  TChart dates(nullptr);
  MakePlain(dates);
  auto* d = new TLineSeries(&dates);
  d->XValues()->SetDateTime(true);
  // The points fall on 1, 3, 5, 7 and 9 March 2024, so every label has to begin with the same
  // eight characters.
  for (int k = 0; k < 5; ++k) d->AddXY(EncodeDate(2024, 3, 1) + 2 * k, k);
  Render(dates, 500, 200);
  ASSERT_FALSE(dates.BottomAxis()->LabelTexts().empty());
  for (const String& t : dates.BottomAxis()->LabelTexts()) EXPECT_EQ(t.substr(0, 8), u"2024-03-") << StringToUtf8(t);
  // Dates beyond the calendar still give labels.
  d->Clear();
  // One billion days is about 2.7 million years, far more than a four-digit year can express.
  d->AddXY(1e9, 1);
  d->AddXY(2e9, 2);
  Render(dates, 500, 200);
  EXPECT_FALSE(dates.BottomAxis()->LabelTexts().empty());
  FormatSettings = saved;
}

TEST_F(ChartDrawing, ABarAtTheAxisMaximumReachesThePlotsTopRow) {
  // Both values give an axis that ends at 10, so one bar touches the maximum and the other stops
  // below it.
  for (double top : {10.0, 9.0}) {
    SCOPED_TRACE(top);
    TChart chart(nullptr);
    MakePlain(chart);
    auto* s = new TBarSeries(&chart);
    s->Add(3);
    s->Add(top);
    s->Add(5);
    auto bmp = Render(chart, 240, 160);
    ASSERT_EQ(chart.LeftAxis()->CalcMaximum(), 10);
    TRect plot = chart.ChartRect();
    // Add uses the index as X, so the bar with the tested value, the second one, stands at X = 1.
    Integer x = chart.BottomAxis()->CalcPosValue(1);
    // The scan goes down the bar's centre column from the top row of the plot to the first row
    // that is not background, which is the top of the bar.
    Integer row = plot.Top;
    while (row < plot.Bottom && PixelAt(*bmp, x, row) == clWhite) ++row;
    if (top == 10) EXPECT_EQ(row, plot.Top);
    else EXPECT_EQ(row, chart.LeftAxis()->CalcPosValue(9));
    // The row above the plot must stay background: a bar at the maximum touches the top row but
    // does not run over it.
    EXPECT_EQ(PixelAt(*bmp, x, plot.Top - 1), clWhite);
    // The bar's body is its colour down to the axis.
    EXPECT_EQ(PixelAt(*bmp, x, (row + plot.Bottom) / 2), s->SeriesColor());
  }
}

TEST_F(ChartDrawing, PieSlicesHaveAnglesProportionalToTheValues) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* pie = new TPieSeries(&chart);
  // The values add up to 12, so one unit is 30 degrees.
  for (double v : {1.0, 2.0, 3.0, 6.0}) pie->Add(v);  // 30, 60, 90 and 180 degrees
  std::vector<double> start, sweep;
  // The angles depend on the values alone and can be asked for before anything is drawn. Each
  // start is the sum of the sweeps before it.
  pie->SliceAngles(start, sweep);
  EXPECT_EQ(sweep, (std::vector<double>{30, 60, 90, 180}));
  EXPECT_EQ(start, (std::vector<double>{0, 30, 90, 180}));
  auto bmp = Render(chart, 300, 300);
  TRect area = chart.ChartRect();
  double cx = (area.Left + area.Right) / 2.0, cy = (area.Top + area.Bottom) / 2.0;
  // This is just an estimate of the pie's radius. The samples lie at 0.7 of it, well away from
  // both the centre and the rim, so it need not be exact.
  double r = std::min(area.Width(), area.Height()) / 2.0 - 4;
  struct Sample {
    double Degrees;
    Integer Slice;
  };
  // Counter-clockwise from the right; samples a few degrees inside every boundary.
  const Sample samples[] = {{3, 0}, {27, 0}, {33, 1}, {87, 1}, {93, 2}, {177, 2}, {183, 3}, {270, 3}, {357, 3}};
  for (const Sample& smp : samples) {
    SCOPED_TRACE(smp.Degrees);
    double a = smp.Degrees * M_PI / 180;
    // The sine is subtracted because pixel rows grow downwards while the angles run
    // counter-clockwise.
    Integer x = Integer(std::lround(cx + 0.7 * r * std::cos(a))), y = Integer(std::lround(cy - 0.7 * r * std::sin(a)));
    EXPECT_EQ(PixelAt(*bmp, x, y), pie->ValueColor(smp.Slice));
  }
  // A null point takes no angle.
  pie->AddNull(u"nothing");
  // The null point still gets its entry, with a sweep of 0, so an index into the vectors stays the
  // index of the point.
  pie->SliceAngles(start, sweep);
  EXPECT_EQ(sweep.back(), 0);
}

TEST_F(ChartDrawing, ANullPointLeavesAGapInALine) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* s = new TLineSeries(&chart);
  // A thin pen keeps the ends of the neighbouring segments from reaching into the gap.
  s->LinePen()->SetWidth(1);
  // All values are equal, so the line is horizontal and every sample can be taken from one pixel
  // row.
  s->Add(5);
  s->Add(5);
  s->AddNull();
  s->Add(5);
  s->Add(5);
  auto bmp = Render(chart, 300, 150);
  Integer y = chart.LeftAxis()->CalcPosValue(5);
  // Converts an X in axis units to a pixel on the line's row. The points stand at 0 to 4 with the
  // null one at 2, so the segments from 1 to 2 and from 2 to 3 are missing while those from 0 to 1
  // and from 3 to 4 remain.
  auto at = [&](double x) { return PixelAt(*bmp, chart.BottomAxis()->CalcPosValue(x), y); };
  EXPECT_EQ(at(0.5), s->SeriesColor());
  EXPECT_EQ(at(1.5), clWhite);
  EXPECT_EQ(at(2), clWhite);
  EXPECT_EQ(at(2.5), clWhite);
  EXPECT_EQ(at(3.5), s->SeriesColor());
}

TEST_F(ChartDrawing, View3DShiftsTheBackPlaneByTheDepth) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* s = new TBarSeries(&chart);
  s->Add(4);
  s->Add(8);
  // The flat drawing comes first and supplies the plot rectangle that the 3D one is compared with.
  Render(chart, 400, 300);
  TRect flat = chart.ChartRect();
  EXPECT_EQ(chart.Width3D(), 0);

  chart.SetView3D(true);
  chart.SetChart3DPercent(20);
  auto bmp = Render(chart, 400, 300);
  TRect deep = chart.ChartRect();
  Integer depth = chart.Width3D();
  EXPECT_GT(depth, 10);
  EXPECT_EQ(chart.Height3D(), depth);  // orthogonal: as far up as to the right
  // The plot gives up the depth at its right and top edges, so that the back plane, shifted by the
  // same amount, ends where the flat plot ended. The left and bottom edges do not move.
  EXPECT_EQ(deep.Right, flat.Right - depth);
  EXPECT_EQ(deep.Top, flat.Top + depth);
  EXPECT_EQ(deep.Left, flat.Left);
  EXPECT_EQ(deep.Bottom, flat.Bottom);
  // The back wall's frame lies at the shifted corner; the bar's top face rises behind it.
  EXPECT_NE(PixelAt(*bmp, deep.Right - 1 + depth, deep.Top - depth), clWhite);
  Integer x = chart.BottomAxis()->CalcPosValue(1), top = chart.LeftAxis()->CalcPosValue(8);
  // The sample lies halfway along the shift, one row lower to stay inside the top face. With a
  // depth of 20 it is 10 pixels to the right of the bar's top centre and 9 above it.
  EXPECT_NE(PixelAt(*bmp, x + depth / 2, top - depth / 2 + 1), clWhite);
  // A non-orthogonal view turns by rotation and elevation.
  chart.View3DOptions()->SetOrthogonal(false);
  chart.View3DOptions()->SetRotation(0);
  Render(chart, 400, 300);
  EXPECT_GT(chart.Width3D(), 0);
  EXPECT_GT(chart.Height3D(), 0);
  // The two offsets are no longer equal, as they were in the orthogonal view: with no rotation the
  // back plane moves less upwards than sideways.
  EXPECT_LT(chart.Height3D(), chart.Width3D());
}

TEST_F(ChartDrawing, InactiveSeriesAreNotDrawn) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* s = new TBarSeries(&chart);
  s->Add(10);
  auto shown = Render(chart, 200, 150);
  // The pixel is worked out from the first drawing and used for both, because the axes may scale
  // differently once their one series is inactive.
  Integer x = chart.BottomAxis()->CalcPosValue(0), y = chart.LeftAxis()->CalcPosValue(5);
  EXPECT_EQ(PixelAt(*shown, x, y), s->SeriesColor());
  s->SetActive(false);
  auto hidden = Render(chart, 200, 150);
  EXPECT_EQ(PixelAt(*hidden, x, y), clWhite);
}

// A chart with something of everything.
void FillRich(TChart& chart) {
  // The line break makes this a title of two lines; the metafile test looks for the first line as
  // a text run of its own.
  chart.Title()->Text()->SetText(u"Sales\r\nper region");
  chart.Foot()->Text()->Add(u"foot note");
  chart.Gradient()->SetVisible(true);
  chart.LeftAxis()->Title()->SetCaption(u"Amount");
  chart.BottomAxis()->Title()->SetCaption(u"Region");
  auto* bars = new TBarSeries(&chart);
  bars->SetBarStyle(bsCilinder);
  bars->Marks()->SetVisible(true);
  auto* line = new TLineSeries(&chart);
  line->Pointer()->SetVisible(true);
  const double values[] = {12, 18, 9, 22, 15};
  const char16_t* labels[] = {u"North", u"South", u"East", u"West", u"Centre"};
  for (int i = 0; i < 5; ++i) {
    bars->Add(values[i], labels[i]);
    // The line gets 0.8 of each bar's value, so the two series do not coincide.
    line->Add(values[i] * 0.8);
  }
}

TEST_F(ChartDrawing, AMetafileReplayedAtScaleOneEqualsDirectDrawing) {
  for (bool view3D : {false, true}) {
    SCOPED_TRACE(view3D);
    TChart chart(nullptr);
    FillRich(chart);
    chart.SetView3D(view3D);
    auto direct = Render(chart, 360, 260);
    // The same chart with the same rectangle is now recorded instead of drawn, so any difference
    // must come from recording or replaying.
    auto mf = chart.CreateMetafile(Rect(0, 0, 360, 260));
    EXPECT_EQ(mf->Width(), 360);
    EXPECT_EQ(mf->Height(), 260);
    auto replay = CreateWhiteBitmap(360, 260);
    mf->Play(replay->Canvas(), 1, 1, 0, 0);
    // diff counts every differing pixel; the position is noted just at the first one, while diff
    // is still 0 before its increment, and serves the failure message.
    Integer diff = 0, firstX = -1, firstY = -1;
    for (Integer y = 0; y < 260; ++y)
      for (Integer x = 0; x < 360; ++x)
        if (PixelAt(*direct, x, y) != PixelAt(*replay, x, y) && diff++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(diff, 0) << "first difference at " << firstX << "," << firstY;
    // The texts are kept as text runs.
    bool title = false;
    // The comparison is with the whole text of a run, so the lines of the title have to be
    // recorded one by one.
    for (const TMetafileTextRun& run : mf->TextRuns()) title = title || run.Text == u"Sales";
    EXPECT_TRUE(title);
  }
}

TEST_F(ChartDrawing, AMetafileReplaysStretchedIntoAnotherRectangle) {
  TChart chart(nullptr);
  MakePlain(chart);
  chart.SetColor(clYellow);
  // The size comes from the width and height of the rectangle, not from its right and bottom: 110
  // - 10 = 100 and 60 - 10 = 50.
  auto mf = chart.CreateMetafile(Rect(10, 10, 110, 60));
  EXPECT_EQ(mf->Width(), 100);
  EXPECT_EQ(mf->Height(), 50);
  auto bmp = CreateWhiteBitmap(300, 200);
  // The target is 200 by 100 pixels, so the recording is stretched to twice its size and moved to
  // 50, 40. The samples below lie a few pixels inside and outside that area to stay clear of its
  // edges.
  bmp->Canvas()->StretchDraw(Rect(50, 40, 250, 140), mf.get());
  EXPECT_EQ(PixelAt(*bmp, 52, 42), clYellow);
  EXPECT_EQ(PixelAt(*bmp, 247, 137), clYellow);
  EXPECT_EQ(PixelAt(*bmp, 48, 42), clWhite);
  EXPECT_EQ(PixelAt(*bmp, 252, 137), clWhite);
  // Nothing to record for an empty rectangle.
  EXPECT_TRUE(chart.CreateMetafile(Rect(5, 5, 5, 40))->Empty());
}

TEST_F(ChartDrawing, ExtremeInputDrawsOrIsClipped) {
  TChart chart(nullptr);
  FillRich(chart);
  auto* s = chart.Series(0);
  // The label has 1,048,576 characters, which text measuring and the legend have to cope with.
  s->Add(1e308, String(1 << 20, u'x'));
  s->AddXY(-1e308, DBL_MAX, u"far");
  auto* g = new TGanttSeries(&chart);
  g->StartValues()->SetDateTime(true);
  g->AddGantt(-1e12, 1e12, 1, u"beyond the calendar");
  // 5e9 is larger than a 32-bit index can hold, so the value has to be checked as a floating-point
  // number before it is turned into an index.
  g->NextTask()->SetValue(0, 5e9);  // a next task that does not exist
  auto* b = new TBubbleSeries(&chart);
  b->AddBubble(1, 1, 1e300);
  auto* p = new TPieSeries(&chart);
  // The two values add up to infinity in a double, and a share worked out from such a total would
  // be 0.
  p->Add(DBL_MAX);
  p->Add(DBL_MAX);
  chart.Legend()->SetLegendStyle(lsValues);
  chart.Title()->Text()->Add(String(1 << 20, u'T'));
  // Empty, reversed, one-pixel, very narrow and far larger rectangles. The width of the last is
  // 4294967294, which does not fit a 32-bit integer, so plain subtraction of its edges overflows.
  const TRect rects[] = {Rect(0, 0, 0, 0),          Rect(0, 0, -50, 80),     Rect(100, 100, 10, 10),
                         Rect(0, 0, 1, 1),          Rect(0, 0, 3, 200),      Rect(-1000000, -1000000, 80, 60),
                         Rect(0, 0, 2000000000, 2000000000), Rect(-2147483647, -2147483647, 2147483647, 2147483647)};
  for (bool view3D : {false, true}) {
    chart.SetView3D(view3D);
    for (const TRect& r : rects) {
      SCOPED_TRACE(::testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
      // The bitmap stays at 80 by 60 whatever the rectangle, so most of a large chart lies outside
      // it and has to be clipped.
      auto bmp = CreateWhiteBitmap(80, 60);
      EXPECT_NO_THROW(chart.Draw(bmp->Canvas(), r));
      EXPECT_NO_THROW(chart.CreateMetafile(r));
    }
  }
}

TEST_F(ChartDrawing, AMillionPointLineIsThinnedPerPixelColumn) {
  TChart chart(nullptr);
  MakePlain(chart);
  auto* fast = new TFastLineSeries(&chart);
  auto* line = new TLineSeries(&chart);
  for (Integer i = 0; i < 1000000; ++i) {
    // i % 7 adds a saw-tooth to the sine, so neighbouring points differ and a pixel column covers
    // a spread of values rather than one. The values stay between -100 and 106.
    double v = std::sin(i / 5000.0) * 100 + (i % 7);
    fast->AddXY(i, v);
    // Every fourth point gives 250,000 of them, mirrored and lowered to between -406 and -200.
    // Both series are thinned, and neither hides the other's pixels.
    if (i % 4 == 0) line->AddXY(i, -v - 300);  // below the fast line, never crossing it
  }
  // A metafile is used because its number of records shows how much drawing the two series ask
  // for, which a bitmap would not tell.
  auto mf = chart.CreateMetafile(Rect(0, 0, 500, 300));
  // A few hundred columns give a few thousand points, not a million.
  EXPECT_LT(mf->RecordCount(), 1000u);
  // And the thinned line looks as the full one: every column the data covers is drawn.
  auto bmp = CreateWhiteBitmap(500, 300);
  mf->Play(bmp->Canvas(), 1, 1, 0, 0);
  TRect plot = chart.ChartRect();
  // Every 17th column is enough to find a hole. Two pixels at each side are left out to keep away
  // from the edges of the plot.
  for (Integer x = plot.Left + 2; x < plot.Right - 2; x += 17) {
    bool drawn = false;
    // The search goes down the column and stops at the first pixel of the fast line's colour.
    for (Integer y = plot.Top; y < plot.Bottom && !drawn; ++y) drawn = PixelAt(*bmp, x, y) == fast->SeriesColor();
    EXPECT_TRUE(drawn) << x;
  }
}

TEST_F(ChartDrawing, LegendListsSeriesOrValues) {
  TChart chart(nullptr);
  auto* a = new TBarSeries(&chart);
  // This series gets no title, so the legend falls back on its name once it lists series; the
  // other one is shown by its title.
  a->SetName(u"Series1");
  a->Add(3, u"Apples");
  a->Add(5, u"Pears");
  Render(chart, 400, 250);
  // One series: its values.
  EXPECT_EQ(chart.Legend()->ItemTexts(), (std::vector<String>{u"3 Apples", u"5 Pears"}));
  // The percentages are shares of the total of 3 + 5 = 8, so 3 gives 37.5 and 5 gives 62.5. The
  // label now comes before the number.
  chart.Legend()->SetTextStyle(ltsRightPercent);
  Render(chart, 400, 250);
  EXPECT_EQ(chart.Legend()->ItemTexts(), (std::vector<String>{u"Apples 37.5%", u"Pears 62.5%"}));
  auto* b = new TLineSeries(&chart);
  b->SetTitle(u"Trend");
  Render(chart, 400, 250);
  // With two series to show, the legend turns from the values of one to the list of series.
  EXPECT_EQ(chart.Legend()->ItemTexts(), (std::vector<String>{u"Series1", u"Trend"}));
  b->SetShowInLegend(false);
  Render(chart, 400, 250);
  EXPECT_EQ(chart.Legend()->ItemTexts().size(), 2u);  // one series left: its values again
}

// Twenty entries: all of them where they fit; otherwise as many as fit, the last place taken
// by an ellipsis, beside the chart or below it.
TEST_F(ChartDrawing, ALegendThatCannotHoldEveryEntryEndsWithAnEllipsis) {
  TChart chart(nullptr);
  auto* pie = new TPieSeries(&chart);
  std::vector<String> all;
  for (Integer i = 1; i <= 20; ++i) {
    pie->Add(i, u"Item " + IntToStr(i));
    // The expected text is the value followed by the label, as the default text style writes it,
    // for example 7 Item 7.
    all.push_back(IntToStr(i) + u" Item " + IntToStr(i));
  }
  Render(chart, 500, 600);
  EXPECT_EQ(chart.Legend()->ItemTexts(), all);

  auto bmp = Render(chart, 500, 260);
  // This refers to the legend's own list, which a later drawing may change, so all checks on it
  // come before the next Render.
  const std::vector<String>& shown = chart.Legend()->ItemTexts();
  // Both sizes are asserted before the entries are looked at: the range built below needs at least
  // one entry, and fewer than twenty shows that something was left out.
  ASSERT_GE(shown.size(), 5u);
  ASSERT_LT(shown.size(), 20u);
  EXPECT_EQ(shown.back(), u"\u2026");
  // The entries before the ellipsis must be the first ones in their order. If ten places are
  // shown, nine of them are Item 1 to Item 9 and the tenth is the ellipsis.
  EXPECT_EQ(std::vector<String>(shown.begin(), shown.end() - 1), std::vector<String>(all.begin(), all.begin() + long(shown.size()) - 1));
  // The legend stays inside the chart.
  EXPECT_LE(chart.Legend()->RectLegend().Bottom, 260);

  // Below the chart the entries run from left to right, so the width is what limits them, and the
  // right edge is checked instead of the bottom.
  chart.Legend()->SetAlignment(laBottom);
  Render(chart, 500, 400);
  const std::vector<String>& row = chart.Legend()->ItemTexts();
  ASSERT_GE(row.size(), 2u);
  ASSERT_LT(row.size(), 20u);
  EXPECT_EQ(row.back(), u"\u2026");
  EXPECT_EQ(row.front(), all.front());
  EXPECT_LE(chart.Legend()->RectLegend().Right, 500);
}

}  // namespace
