// The registered series kinds with their descriptions, and the creation of named series.
#include <gtest/gtest.h>

#include "platform/chart/ChartKinds.h"

namespace {

TEST(ChartKinds, DescriptionsOfTheElevenKinds) {
  // The table follows the order of registration and is compared index by index, so a new kind has
  // to be entered here at the same position.
  const std::pair<TClass, const char16_t*> expected[] = {
      {TLineSeries::StaticClass(), u"Line"},        {TAreaSeries::StaticClass(), u"Area"},
      {TPointSeries::StaticClass(), u"Point"},      {TBarSeries::StaticClass(), u"Bar"},
      {THorizBarSeries::StaticClass(), u"Horiz. Bar"}, {TPieSeries::StaticClass(), u"Pie"},
      {TGanttSeries::StaticClass(), u"Gantt"},      {TFastLineSeries::StaticClass(), u"Fast Line"},
      {TArrowSeries::StaticClass(), u"Arrow"},      {TBubbleSeries::StaticClass(), u"Bubble"},
      {TChartShape::StaticClass(), u"Shape"},
  };
  const auto& classes = RegisteredSeriesClasses();
  // This has to stop the test on a mismatch, because the loop uses the index of one list to read
  // the other.
  ASSERT_EQ(classes.size(), std::size(expected));
  for (size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(classes[i], expected[i].first);
    EXPECT_EQ(GetSeriesDescription(expected[i].first), expected[i].second);
    // Streams find every kind by its class name.
    EXPECT_EQ(GetClass(expected[i].first->Name), expected[i].first);
  }
  // The common base class and the chart are not registered kinds; asking for their description
  // gives an empty text and no error.
  EXPECT_EQ(GetSeriesDescription(TChartSeries::StaticClass()), u"");
  EXPECT_EQ(GetSeriesDescription(TChart::StaticClass()), u"");
}

TEST(ChartKinds, CreateNewSeriesNamesUniquelyAndAttaches) {
  TChart chart(nullptr);
  TChartSeries* a = CreateNewSeries(&chart, TBarSeries::StaticClass());
  TChartSeries* b = CreateNewSeries(&chart, TPieSeries::StaticClass());
  EXPECT_EQ(a->Name(), u"Series1");
  EXPECT_EQ(b->Name(), u"Series2");
  EXPECT_EQ(a->Owner(), &chart);
  EXPECT_EQ(b->ParentChart(), &chart);
  EXPECT_EQ(chart.Series(1), b);
  // The declared result is the base class, so the cast shows that an object of the requested kind
  // was made.
  EXPECT_TRUE(ObjectAs<TPieSeries>(b));
  // The lowest free number is taken again, and names of other kinds count too.
  delete a;
  EXPECT_EQ(CreateNewSeries(&chart, TLineSeries::StaticClass())->Name(), u"Series1");
  // Renaming Series2 to Series3 frees the number 2 and blocks 3, so the next two series become
  // Series2 and Series4.
  b->SetName(u"Series3");
  EXPECT_EQ(CreateNewSeries(&chart, TLineSeries::StaticClass())->Name(), u"Series2");
  EXPECT_EQ(CreateNewSeries(&chart, TLineSeries::StaticClass())->Name(), u"Series4");
  // No function classes, no other classes.
  EXPECT_THROW(CreateNewSeries(&chart, TLineSeries::StaticClass(), TBarSeries::StaticClass()), EInvalidOperation);
  EXPECT_THROW(CreateNewSeries(&chart, TChart::StaticClass()), EInvalidOperation);
  EXPECT_THROW(CreateNewSeries(&chart, TChartSeries::StaticClass()), EInvalidOperation);
  // These are b and the three line series made after it; the calls that raised must not have left
  // a series behind.
  EXPECT_EQ(chart.SeriesCount(), 4);
}

}  // namespace
