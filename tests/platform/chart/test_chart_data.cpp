// Points of the series kinds: adding, deleting, nulls, ordering, automatic colours and the
// kind-specific lists; the chart's series list.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/ChartKinds.h"

namespace {

TEST(ChartData, AddAddXYAddNullClearAndDelete) {
  TChart chart(nullptr);
  // Handing the chart to the constructor both makes it the owner and lists the series in it; the
  // next test finds its series through chart.Series(0) without an AddSeries call.
  auto* s = new TLineSeries(&chart);
  // Each add call returns the index of the new point, so three calls give 0, 1 and 2.
  EXPECT_EQ(s->Add(4, u"a", clRed), 0);
  EXPECT_EQ(s->AddXY(7.5, 2, u"b"), 1);
  EXPECT_EQ(s->AddNull(u"c"), 2);
  ASSERT_EQ(s->Count(), 3);
  EXPECT_EQ(s->XValues()->Value(0), 0);  // Add puts the point at its index
  EXPECT_EQ(s->YValues()->Value(0), 4);
  EXPECT_EQ(s->XValues()->Value(1), 7.5);
  EXPECT_EQ(s->XLabel(1), u"b");
  EXPECT_EQ(s->XLabel(2), u"c");
  EXPECT_FALSE(s->IsNull(1));
  // A null point still takes an index, counts in Count and keeps its label.
  EXPECT_TRUE(s->IsNull(2));
  EXPECT_EQ(s->ValueColor(0), clRed);

  s->Clear();
  EXPECT_EQ(s->Count(), 0);
  for (double v : {1.0, 2.0, 3.0}) s->Add(v);
  EXPECT_EQ(s->Count(), 3);
  s->Delete(0);
  ASSERT_EQ(s->Count(), 2);
  // Deleting index 0 from 1, 2, 3 leaves 2, 3, so the former second point now answers to index 0.
  EXPECT_EQ(s->YValues()->Value(0), 2);
  EXPECT_EQ(s->YValues()->Count(), 2);
}

TEST(ChartData, IndexesOutOfRangeRaiseListErrors) {
  TChart chart(nullptr);
  auto* s = new TBarSeries(&chart);
  s->Add(1);
  // With one point the valid range is 0 to 0; 1 is just past the end and -1 just before the start,
  // and both must raise rather than be clamped.
  EXPECT_THROW(s->Delete(1), EListError);
  EXPECT_THROW(s->Delete(-1), EListError);
  EXPECT_THROW(s->XLabel(5), EListError);
  EXPECT_THROW(s->YValues()->Value(1), EListError);
  EXPECT_THROW(chart.Series(1), EListError);
  EXPECT_THROW(chart.Series(-1), EListError);
  EXPECT_EQ(chart.Series(0), s);
  // The failed deletions must not have taken the point away.
  EXPECT_EQ(s->Count(), 1);
}

TEST(ChartData, AddXYKeepsTheOrderOfTheXList) {
  struct Case {
    TChartListOrder Order;
    std::vector<double> Expected;
  };
  const Case cases[] = {
      {loAscending, {1, 2, 2, 3, 5}},
      {loDescending, {5, 3, 2, 2, 1}},
      {loNone, {3, 1, 5, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Order));
    TChart chart(nullptr);
    auto* s = new TPointSeries(&chart);
    // The order is set while the list is still empty and nothing sorts afterwards, so each AddXY
    // has to find the right place itself.
    s->XValues()->SetOrder(c.Order);
    s->AddXY(3, 30, u"three");
    s->AddXY(1, 10);
    s->AddXY(5, 50);
    s->AddXY(2, 20, u"first two");
    // Every Y is ten times its X plus a digit that tells duplicates apart, so floor(Y / 10) gives
    // X back, as with floor(21 / 10) = 2. A Y left behind by its X would break that.
    s->AddXY(2, 21, u"second two");
    ASSERT_EQ(s->Count(), 5);
    for (Integer i = 0; i < 5; ++i) {
      EXPECT_EQ(s->XValues()->Value(i), c.Expected[size_t(i)]);
      // Y values and labels travel with their X.
      EXPECT_EQ(std::floor(s->YValues()->Value(i) / 10), s->XValues()->Value(i));
    }
    // The order of the two equal X is checked for ascending lists; for descending ones the test
    // leaves it open.
    if (c.Order == loAscending) {
      EXPECT_EQ(s->XLabel(1), u"first two");  // equal X keep their order
      EXPECT_EQ(s->XLabel(2), u"second two");
    }
  }
}

TEST(ChartData, NaNAndInfiniteValuesBecomeNullPoints) {
  TChart chart(nullptr);
  auto* s = new TLineSeries(&chart);
  s->Add(NAN);
  s->Add(INFINITY);
  // Here Y is a usable 3, but the infinite X alone is enough to make the point null.
  s->AddXY(-INFINITY, 3);
  s->Add(2);
  ASSERT_EQ(s->Count(), 4);
  EXPECT_TRUE(s->IsNull(0));
  EXPECT_TRUE(s->IsNull(1));
  EXPECT_TRUE(s->IsNull(2));
  EXPECT_FALSE(s->IsNull(3));
  // The lists hold finite numbers even at null points, so code that runs over them for a minimum
  // or maximum meets no NaN.
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(s->XValues()->Value(i)));
    EXPECT_TRUE(std::isfinite(s->YValues()->Value(i)));
  }
}

TEST(ChartData, AutomaticColoursComeFromThePalette) {
  TChart chart(nullptr);
  auto* a = new TBarSeries(&chart);
  auto* b = new TBarSeries(&chart);
  EXPECT_EQ(a->SeriesColor(), ChartPaletteColor(0));
  EXPECT_EQ(b->SeriesColor(), ChartPaletteColor(1));
  // A freed colour is taken again by the next series.
  delete a;
  auto* c = new TLineSeries(&chart);
  // The first colour became free while b still holds the second, so the new series gets the lowest
  // unused one and not the third.
  EXPECT_EQ(c->SeriesColor(), ChartPaletteColor(0));
  // A series created with a colour of its own keeps it.
  auto* d = new TLineSeries(nullptr);
  // The series has no chart yet; AddSeries must see that a colour is already set and leave it
  // alone.
  d->SetSeriesColor(clFuchsia);
  chart.AddSeries(d);
  EXPECT_EQ(d->SeriesColor(), clFuchsia);

  b->Add(1, u"", clTeeColor);
  b->Add(2, u"", clLime);
  b->Add(3);
  // clTeeColor marks a point without a colour of its own. PointColor returns that marker as
  // stored, while ValueColor resolves it to the colour to draw with.
  EXPECT_EQ(b->PointColor(0), clTeeColor);
  EXPECT_EQ(b->ValueColor(0), b->SeriesColor());
  EXPECT_EQ(b->ValueColor(1), clLime);
  // This changes the fallback from the series colour to the palette entry at the point's index. A
  // point with an explicit colour, such as clLime, is not affected.
  b->SetColorEachPoint(true);
  EXPECT_EQ(b->ValueColor(0), ChartPaletteColor(0));
  EXPECT_EQ(b->ValueColor(2), ChartPaletteColor(2));
  EXPECT_EQ(b->ValueColor(1), clLime);
  // The series was created without an owner, so the test takes it out of the chart and frees it
  // itself.
  chart.RemoveSeries(d);
  delete d;
}

TEST(ChartData, KindSpecificPoints) {
  TChart chart(nullptr);
  auto* g = new TGanttSeries(&chart);
  g->StartValues()->SetDateTime(true);
  g->EndValues()->SetDateTime(true);
  EXPECT_EQ(g->AddGantt(45000, 45010, 1, u"Design"), 0);
  EXPECT_EQ(g->AddGantt(45010, 45020, 2, u"Build"), 1);
  EXPECT_EQ(g->NextTask()->Value(0), -1);  // no next task until one is set
  // The value is the index of the task that follows, kept as a number like the other lists; -1
  // stands for none.
  g->NextTask()->SetValue(0, 1);
  EXPECT_EQ(g->NextTask()->Value(0), 1);
  EXPECT_EQ(g->StartValues()->Value(1), 45010);
  EXPECT_EQ(g->EndValues()->Value(1), 45020);
  EXPECT_EQ(g->YValues()->Value(1), 2);
  EXPECT_TRUE(g->StartValues()->DateTime());
  EXPECT_EQ(g->Count(), 2);

  auto* a = new TArrowSeries(&chart);
  // The arguments are start X, start Y, end X, end Y; four different numbers show up any swapped
  // pair of lists.
  a->AddArrow(1, 2, 3, 4, u"up", clBlue);
  EXPECT_EQ(a->StartXValues()->Value(0), 1);
  EXPECT_EQ(a->StartYValues()->Value(0), 2);
  EXPECT_EQ(a->EndXValues()->Value(0), 3);
  EXPECT_EQ(a->EndYValues()->Value(0), 4);
  EXPECT_EQ(a->ValueColor(0), clBlue);

  auto* b = new TBubbleSeries(&chart);
  b->AddBubble(5, 6, 0.5, u"b");
  EXPECT_EQ(b->RadiusValues()->Value(0), 0.5);
  EXPECT_EQ(b->XLabel(0), u"b");

  // Deleting a point shortens every list of the kind.
  g->Delete(0);
  EXPECT_EQ(g->EndValues()->Count(), 1);
  EXPECT_EQ(g->NextTask()->Count(), 1);
  // The remaining point is the former second one, so its end has moved to index 0 together with
  // the rest.
  EXPECT_EQ(g->EndValues()->Value(0), 45020);

  auto* h = new THorizBarSeries(&chart);
  h->Add(7);
  h->Add(9);
  EXPECT_EQ(h->XValues()->Value(1), 9);  // horizontal bars keep their values in X
  EXPECT_EQ(h->YValues()->Value(1), 1);
  // The mandatory list is the one that receives the value passed to Add; the index goes into the
  // other list, here Y.
  EXPECT_EQ(h->MandatoryValueList(), h->XValues());
}

TEST(ChartData, ShapeCornersAreItsFirstTwoPoints) {
  TChartShape shape(nullptr);
  // The corners are set without adding points first. Point 0 holds X0 and Y0, point 1 holds X1 and
  // Y1.
  shape.SetX0(1);
  shape.SetY0(2);
  shape.SetX1(8);
  shape.SetY1(9);
  EXPECT_EQ(shape.Count(), 2);
  EXPECT_EQ(shape.X1(), 8);
  EXPECT_EQ(shape.YValues()->Value(1), 9);
  shape.Clear();
  // After Clear the corner reads as 0 instead of the 1 set before, and reading it does not raise.
  EXPECT_EQ(shape.X0(), 0);
}

TEST(ChartSeriesList, AddRemoveMoveAndFree) {
  TChart chart(nullptr);
  auto* a = new TLineSeries(&chart);
  auto* b = new TBarSeries(&chart);
  auto* c = new TPieSeries(&chart);
  EXPECT_EQ(chart.SeriesCount(), 3);
  EXPECT_EQ(a->ParentChart(), &chart);
  // Up means one place towards index 0: a, b, c becomes a, c, b.
  chart.SeriesUp(c);
  EXPECT_EQ(chart.Series(1), c);
  EXPECT_EQ(chart.Series(2), b);
  chart.SeriesUp(a);  // the first stays first
  EXPECT_EQ(chart.Series(0), a);
  // Down is one place towards the end: a, c, b becomes c, a, b.
  chart.SeriesDown(a);
  EXPECT_EQ(chart.Series(0), c);
  EXPECT_EQ(chart.Series(1), a);
  chart.SeriesDown(b);  // the last stays last
  EXPECT_EQ(chart.Series(2), b);
  // Freeing a series removes it from the list; removing keeps it alive.
  delete a;
  EXPECT_EQ(chart.SeriesCount(), 2);
  chart.RemoveSeries(b);
  EXPECT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(b->ParentChart(), nullptr);
  chart.AddSeries(b);
  // A series added again goes to the end, here behind c, and not to its old place.
  EXPECT_EQ(chart.SeriesList()->IndexOf(b), 1);
  // Moving a series to another chart.
  TChart other(nullptr);
  b->SetParentChart(&other);
  EXPECT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(other.Series(0), b);
  // This frees what the chart lists, which is just c by now. Ownership does not count: b still
  // belongs to this chart but is listed elsewhere, so it survives.
  chart.FreeAllSeries();
  EXPECT_EQ(chart.SeriesCount(), 0);
  EXPECT_EQ(other.SeriesCount(), 1);  // b is shown by the other chart and owned by this one
}

TEST(ChartSeriesList, ASeriesOutlivingItsChartIsDetached) {
  auto* s = new TLineSeries(nullptr);
  {
    TChart chart(nullptr);
    // Listing a series does not make the chart its owner, so the chart's destructor must leave it
    // alive and clear its back pointer. Otherwise deleting the series later would reach into a
    // chart that is gone.
    chart.AddSeries(s);
    EXPECT_EQ(s->ParentChart(), &chart);
  }
  EXPECT_EQ(s->ParentChart(), nullptr);
  delete s;
}

}  // namespace
