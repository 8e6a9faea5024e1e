// A chart of a group's values built by the engine: one point per group of the group header
// (its condition's value as the label, the total of the value expression over the group's
// records as the value), also for an inner group whose value repeats across an outer group's
// change, for a group under a detail band whose records start over for every master record,
// and with empty values; the prepared chart draws those points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/model/frxChart.h"
#include "report/model/frxChartHelpers.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/TestText.h"

namespace {

using enginetest::EngineTest;

class ChartGroupValues : public EngineTest {
 protected:
  // A bar chart in the report summary over the group Group, totalling Value.
  TfrxChartView* AddChart(TfrxReportPage* Page, TfrxGroupHeader* Group, const String& Value, Extended Top) {
    auto* summary = NewBand<TfrxReportSummary>(Page, u"Summary", Top, 120);
    auto* chart = new TfrxChartView(summary);
    chart->SetName(u"SalesChart");
    chart->SetBounds(0, 0, 300, 110);
    chart->AddSeries(csBar);
    TfrxSeriesItem* item = chart->SeriesData()->Items(0);
    item->SetDataType(dtGroupData);
    item->SetGroupHeader(Group);
    item->SetSource(2, Value);
    return chart;
  }
  // The chart of the prepared pages: its label and value texts.
  TfrxChartView* PreparedChart() {
    for (Integer p = 0; p < Pages->Count(); ++p) {
      TList* all = Pages->GetPage(p)->AllObjects();
      for (Integer i = 0; i < all->Count(); ++i)
        if (auto* c = ObjectAs<TfrxChartView>(static_cast<TObject*>(all->Items(i)))) return c;
    }
    return nullptr;
  }
  std::string Points() {
    TfrxChartView* c = PreparedChart();
    if (!c) return "no chart";
    TfrxSeriesItem* item = c->SeriesData()->Items(0);
    return U8(item->Values(1)) + " = " + U8(item->Values(2));
  }
};

TEST_F(ChartGroupValues, OnePointPerGroupWithItsConditionAndTotal) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<Variant>> Rows;  // MONTH, AMOUNT
    const char* Points;
  } cases[] = {
      {"three months",
       {{Variant(u"2025-01"), Variant(10.5)},
        {Variant(u"2025-01"), Variant(20)},
        {Variant(u"2025-02"), Variant(12)},
        {Variant(u"2025-03"), Variant(3.25)},
        {Variant(u"2025-03"), Variant(4)}},
       ";2025-01;2025-02;2025-03 = ;30.5;12;7.25"},
      {"one record", {{Variant(u"2025-07"), Variant(99)}}, ";2025-07 = ;99"},
      // Empty values count nothing (the report keeps them empty: ConvertNulls is off); a group
      // of nothing but empty values has no value.
      {"empty values",
       {{Variant(u"a"), Variant::Null()}, {Variant(u"a"), Variant(2)}, {Variant(u"b"), Variant::Null()}},
       ";a;b = ;2;"},
      // A text that reads as a number counts as that number.
      {"numbers as texts", {{Variant(u"x"), Variant(u"1.5")}, {Variant(u"x"), Variant(u"2")}}, ";x = ;3.5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Report->Clear();
    DataSets.clear();
    Report->EngineOptions()->SetConvertNulls(false);
    TTableDataSet* sales = NewTable(u"Sales", {u"MONTH", u"AMOUNT"}, c.Rows);
    TfrxReportPage* page = NewPage(u"Page1", 300);
    auto* group = NewBand<TfrxGroupHeader>(page, u"Months", 0, 20);
    group->SetCondition(u"Sales.\"MONTH\"");
    auto* data = NewBand<TfrxMasterData>(page, u"Lines", 30, 20);
    data->SetDataSet(sales);
    NewField(data, u"Amount", sales, u"AMOUNT");
    AddChart(page, group, u"<Sales.\"AMOUNT\">", 60);
    ASSERT_TRUE(Report->PrepareReport()) << Errors();
    EXPECT_EQ(Points(), c.Points);
  }
}

// The sales of each month of two years, grouped by year and month: December closes 2024 and
// 2025 starts with December's number again, yet these are two groups and two bars.
TEST_F(ChartGroupValues, AnInnerGroupStartsAgainWhenTheOuterGroupChanges) {
  TTableDataSet* sales = NewTable(u"Sales", {u"YEAR", u"MONTH", u"AMOUNT"},
                                  {{Variant(u"2024"), Variant(u"11"), Variant(1)},
                                   {Variant(u"2024"), Variant(u"12"), Variant(2)},
                                   {Variant(u"2024"), Variant(u"12"), Variant(3)},
                                   {Variant(u"2025"), Variant(u"12"), Variant(40)},
                                   {Variant(u"2025"), Variant(u"12"), Variant(50)}});
  TfrxReportPage* page = NewPage(u"Page1", 400);
  auto* years = NewBand<TfrxGroupHeader>(page, u"Years", 0, 20);
  years->SetCondition(u"Sales.\"YEAR\"");
  auto* months = NewBand<TfrxGroupHeader>(page, u"Months", 30, 20);
  months->SetCondition(u"Sales.\"MONTH\"");
  auto* data = NewBand<TfrxMasterData>(page, u"Lines", 60, 20);
  data->SetDataSet(sales);
  TfrxChartView* chart = AddChart(page, months, u"<Sales.\"AMOUNT\">", 90);
  chart->AddSeries(csLine);
  TfrxSeriesItem* perYear = chart->SeriesData()->Items(1);
  perYear->SetDataType(dtGroupData);
  perYear->SetGroupHeader(years);
  perYear->SetSource(2, u"<Sales.\"AMOUNT\">");
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  EXPECT_EQ(Points(), ";11;12;12 = ;1;5;90");
  TfrxSeriesItem* prepared = PreparedChart()->SeriesData()->Items(1);
  EXPECT_EQ(U8(prepared->Values(1)) + " = " + U8(prepared->Values(2)), ";2024;2025 = ;6;90");
  // The prepared chart draws one bar per group.
  TChartSeries* bars = PreparedChart()->Chart()->Series(0);
  FillSeries(bars, PreparedChart()->SeriesData()->Items(0));
  ASSERT_EQ(bars->Count(), 3);
  EXPECT_EQ(U8(bars->XLabel(2)), "12");
  EXPECT_EQ(bars->YValues()->Values(), (std::vector<double>{1, 5, 90}));
}

// A group under a detail band starts over for every master record, also when the last run
// had a single group and this one's value is the same.
TEST_F(ChartGroupValues, AGroupUnderADetailBandStartsOverForEachMasterRecord) {
  TTableDataSet* customers = NewTable(u"Customers", {u"ID"}, {{Variant(1)}, {Variant(2)}, {Variant(3)}});
  TTableDataSet* orders = NewTable(u"Orders", {u"CUSTOMER", u"MONTH", u"AMOUNT"},
                                   {{Variant(1), Variant(u"01"), Variant(5)},
                                    {Variant(2), Variant(u"01"), Variant(7)},
                                    {Variant(3), Variant(u"01"), Variant(1)},
                                    {Variant(3), Variant(u"02"), Variant(2)}});
  orders->Where = [customers](const std::vector<Variant>& Row) {
    return Row[0] == customers->GetValue(u"ID");
  };
  TfrxReportPage* page = NewPage(u"Page1", 400);
  auto* master = NewBand<TfrxMasterData>(page, u"Customer", 0, 20);
  master->SetDataSet(customers);
  auto* group = NewBand<TfrxGroupHeader>(page, u"Months", 30, 20);
  group->SetCondition(u"Orders.\"MONTH\"");
  auto* detail = NewBand<TfrxDetailData>(page, u"Orders", 60, 20);
  detail->SetDataSet(orders);
  AddChart(page, group, u"<Orders.\"AMOUNT\">", 90);
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  EXPECT_EQ(Points(), ";01;01;01;02 = ;5;7;1;2");
}

// A total of something that is no number is an error of the run that names the chart.
TEST_F(ChartGroupValues, ATotalOfATextThatIsNoNumberFailsTheRun) {
  TTableDataSet* sales = NewTable(u"Sales", {u"MONTH", u"AMOUNT"}, {{Variant(u"01"), Variant(u"many")}});
  TfrxReportPage* page = NewPage(u"Page1", 300);
  auto* group = NewBand<TfrxGroupHeader>(page, u"Months", 0, 20);
  group->SetCondition(u"Sales.\"MONTH\"");
  auto* data = NewBand<TfrxMasterData>(page, u"Lines", 30, 20);
  data->SetDataSet(sales);
  AddChart(page, group, u"<Sales.\"AMOUNT\">", 60);
  EXPECT_FALSE(Report->PrepareReport());
  EXPECT_NE(Errors().find("many"), std::string::npos) << Errors();
}

}  // namespace
