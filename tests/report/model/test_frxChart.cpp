// The chart object: filling series from collected value texts (nulls, TopN, sorting, X types,
// colours, conversion errors), adding series, collecting values from a dataset and from band
// notifications, IgnoreNulls for both sources, removal notifications, templates with charts,
// damaged chart data, and drawing (the chart's recording in the view's rectangle).
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxChart.h"
#include "report/model/frxChartHelpers.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"
#include "tests/report/model/BitmapPixels.h"

namespace {

using modeltest::PixelAt;

// A user dataset of people: Name and City (strings) and Age (a number or Null).
struct TRow {
  String Name, City;
  Variant Age;
};

// Rows is the single source of the data: OnGetValue looks the current record up there by RecNo,
// and SetRows keeps the record count equal to its size. The handler captures this, so it is valid
// exactly as long as the object is.
class TPeople : public TfrxUserDataSet {
 public:
  explicit TPeople(TComponent* AOwner) : TfrxUserDataSet(AOwner) {
    SetUserName(u"People");
    Fields()->SetText(u"Name\r\nCity\r\nAge");
    // With reCount the end of the data comes from a number, which SetRows supplies through
    // SetRangeEndCount.
    SetRangeEnd(reCount);
    OnGetValue = [this](const String& Field, Variant& Value) {
      // Past the last row the value is left as the caller passed it in: with three rows, RecNo 3
      // returns here instead of indexing beyond the vector.
      if (RecNo() < 0 || RecNo() >= static_cast<Integer>(Rows.size())) return;
      const TRow& r = Rows[static_cast<size_t>(RecNo())];
      // Any field name other than Name and City, compared without regard to case, ends up as Age.
      if (SameText(Field, u"Name")) Value = Variant(r.Name);
      else if (SameText(Field, u"City")) Value = Variant(r.City);
      else Value = r.Age;
    };
  }
  // The rows and the end count have to change together. With a stale count, navigation would stop
  // too early or run over records that OnGetValue has no value for.
  void SetRows(std::vector<TRow> R) {
    Rows = std::move(R);
    SetRangeEndCount(static_cast<Integer>(Rows.size()));
  }
  TfrxFieldType GetFieldType(const String& Index) override {
    return SameText(Index, u"Age") ? fftNumeric : fftString;
  }
  std::vector<TRow> Rows;
};

// A report with the people dataset, a page with a master band over it and a chart view in
// the band's page.
struct Rig {
  // Builds the report from the outside in: class registration, engine options, dataset, page,
  // bands, chart. Objects with an owner argument belong to that owner; the dataset has none and is
  // held by owned. Tests that load a template after Clear look the objects up by name instead of
  // using the page, master, summary and chart pointers set here.
  Rig() {
    frxClassStartup();
    report = std::make_unique<TfrxReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    // Bob's Null age has to reach the chart as a Null, because the IgnoreNulls tests tell a Null
    // apart from a 0.
    report->EngineOptions()->SetConvertNulls(false);
    report->CheckDataPage();
    people = new TPeople(nullptr);
    owned.reset(people);
    people->SetRows({{u"Ann", u"Oslo", Variant(41)}, {u"Bob", u"Rome", Variant::Null()}, {u"Cy", u"Oslo", Variant(7)}});
    report->DataSets()->Add(people);
    page = new TfrxReportPage(report.get());
    page->SetName(u"Page1");
    master = new TfrxMasterData(page);
    master->SetName(u"MasterData1");
    master->SetDataSet(people);
    summary = new TfrxReportSummary(page);
    summary->SetName(u"ReportSummary1");
    // The chart sits in the summary and not in the master band, so the band whose records it
    // collects is a different object from its parent.
    chart = new TfrxChartView(summary);
    chart->SetName(u"Chart1");
    chart->SetBounds(0, 0, 300, 200);
    // An empty program is enough for PrepareScript; the series expressions are evaluated on top of
    // it.
    report->ScriptText()->SetText(u"begin\r\nend.");
  }
  // Members are destroyed in reverse order of declaration, which would free the dataset before the
  // report that lists it. The explicit reset makes the report go first.
  ~Rig() { report.reset(); }
  // Has to succeed before a test evaluates series expressions through GetData or OnNotify.
  bool Prepare() { return report->PrepareScript(); }
  std::unique_ptr<TfrxReport> report;
  std::unique_ptr<TPeople> owned;
  TPeople* people;
  TfrxReportPage* page;
  TfrxMasterData* master;
  TfrxReportSummary* summary;
  TfrxChartView* chart;
};

// A base class is constructed before the members of the derived class, so inheriting from this
// runs the startup before FixedChart creates its view member.
struct Started {
  Started() { frxClassStartup(); }
};

// A chart view on its own with one series of the kind and fixed data.
struct FixedChart : Started {
  // Sources are numbered from 1 in the order given. For the standard kinds slot 1 is the label, 2
  // the Y, 3 the X and 4 the colour, so {"a;b", "1;2", "", "clRed"} skips X by passing an empty
  // text. GetData then turns the sources into the value texts that Fill reads.
  FixedChart(TfrxChartSeries Kind, std::initializer_list<const char16_t*> Sources) {
    view.AddSeries(Kind);
    item = view.SeriesData()->Items(0);
    item->SetDataType(dtFixedData);
    Integer k = 1;
    for (const char16_t* s : Sources) item->SetSource(k++, s);
    view.GetData();
  }
  TChartSeries* Series() { return view.Chart()->Series(0); }
  // Sort order, TopN and X type are read here and not in GetData, so tests set them after
  // construction. Grouping by TopN writes back to the item: it changes its sort order.
  void Fill() { FillSeries(Series(), item); }
  // Gives the labels in the order of the series' points, which shows the effect of sorting and of
  // placing points by X.
  std::vector<std::string> Labels() {
    std::vector<std::string> r;
    for (Integer i = 0; i < Series()->Count(); ++i) r.push_back(U8(Series()->XLabel(i)));
    return r;
  }
  std::vector<double> Ys() { return Series()->YValues()->Values(); }
  TfrxChartView view{nullptr};
  // Belongs to the view; ClearSeries on the view would leave it dangling.
  TfrxSeriesItem* item;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Filling series

TEST(ChartView, FixedDataGivesAPointPerValueWithNullPoints) {
  // One kind from each of three families, since the way a point is added depends on the series
  // class while null handling has to be the same.
  for (TfrxChartSeries kind : {csBar, csPie, csLine}) {
    FixedChart f(kind, {u"a;b;c", u"1;NULL;3"});
    f.Fill();
    ASSERT_EQ(f.Series()->Count(), 3);
    EXPECT_EQ(f.Labels(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(f.Series()->IsNull(0));
    // The null value still takes its place as a point, so label c stays with the value 3 instead
    // of sliding onto b.
    EXPECT_TRUE(f.Series()->IsNull(1));
    EXPECT_EQ(f.Ys()[0], 1);
    EXPECT_EQ(f.Ys()[2], 3);
  }
  // "null" in any case, empty texts and a missing label alike.
  FixedChart g(csBar, {u"a;b;c;d", u"nUlL;;7"});
  g.Fill();
  // The number of Y texts decides the number of points: four labels against three values give
  // three points, and d is dropped.
  ASSERT_EQ(g.Series()->Count(), 3);
  EXPECT_TRUE(g.Series()->IsNull(0));
  EXPECT_TRUE(g.Series()->IsNull(1));
  EXPECT_FALSE(g.Series()->IsNull(2));
  // No Y values: nothing, whatever the other slots hold.
  FixedChart h(csBar, {u"a;b;c", u""});
  // The point put in by hand shows that Fill empties the series even when it has nothing to add.
  h.Series()->Add(5);
  h.Fill();
  EXPECT_EQ(h.Series()->Count(), 0);
}

TEST(ChartView, TopNKeepsTheLargestAndSumsTheRest) {
  struct Case {
    Integer TopN;
    TfrxSeriesSortOrder Sort;
    std::vector<std::string> Labels;
    std::vector<double> Ys;
    TfrxSeriesSortOrder SortAfter;
  };
  // Values are a=5, b=1, c=4, d=2, e=3. TopN counts the summed point too: with 3, the two largest
  // stay (5 and 4) and 3+2+1=6 becomes the last point. With 1 nothing stays and the sum is 15.
  // When TopN is 0 or not below the number of values, there is no grouping and the item's own sort
  // order applies. Grouping itself leaves the item on soDescending, even where soAscending was
  // asked for.
  const Case cases[] = {
      {3, soNone, {"a", "c", "Other"}, {5, 4, 6}, soDescending},
      {1, soAscending, {"Other"}, {15}, soDescending},
      {5, soNone, {"a", "b", "c", "d", "e"}, {5, 1, 4, 2, 3}, soNone},
      {9, soNone, {"a", "b", "c", "d", "e"}, {5, 1, 4, 2, 3}, soNone},
      {5, soAscending, {"b", "d", "e", "c", "a"}, {1, 2, 3, 4, 5}, soAscending},
      {0, soDescending, {"a", "c", "e", "d", "b"}, {5, 4, 3, 2, 1}, soDescending},
  };
  for (const Case& c : cases) {
    // A new chart for each case, because grouping changes the item's sort order and would leak
    // into the next one.
    FixedChart f(csBar, {u"a;b;c;d;e", u"5;1;4;2;3"});
    f.item->SetTopN(c.TopN);
    f.item->SetTopNCaption(u"Other");
    f.item->SetSortOrder(c.Sort);
    f.Fill();
    EXPECT_EQ(f.Labels(), c.Labels) << c.TopN;
    EXPECT_EQ(f.Ys(), c.Ys) << c.TopN;
    EXPECT_EQ(f.item->SortOrder(), c.SortAfter) << c.TopN;
  }
  // Labels and values of different lengths: neither TopN nor sorting.
  FixedChart g(csBar, {u"a;b", u"1;5;3"});
  g.item->SetTopN(2);
  g.Fill();
  // TopN 2 is below the three values and would group them, but two labels cannot be moved along
  // with three values, so the texts stay in their order and the sort order is not touched.
  EXPECT_EQ(g.Ys(), (std::vector<double>{1, 5, 3}));
  EXPECT_EQ(g.item->SortOrder(), soNone);
  // A summed value that is not a number is a conversion error.
  FixedChart h(csBar, {u"a;b;c", u"3;x;1"});
  h.item->SetTopN(2);
  // With TopN 2 only the value 3 is kept, so x falls into the part that is summed. Sorting
  // tolerates such a text, the sum does not.
  EXPECT_THROW(h.Fill(), EConvertError);
}

TEST(ChartView, SortingCountsTextsAsZeroAndKeepsEqualValuesInOrder) {
  FixedChart f(csBar, {u"p;q;r", u"10;x;2"});
  f.item->SetSortOrder(soAscending);
  f.Fill();
  // x counts as 0 and comes first. That 2 comes before 10 shows a comparison of numbers; as texts
  // "10" would be smaller than "2".
  EXPECT_EQ(f.Labels(), (std::vector<std::string>{"q", "r", "p"}));
  EXPECT_EQ(f.Ys(), (std::vector<double>{0, 2, 10}));

  FixedChart g(csBar, {u"a;b;c;d;e", u"2;1;2;1;2"});
  g.item->SetSortOrder(soDescending);
  g.Fill();
  // The three 2s keep the order a, c, e and the two 1s the order b, d, as they stood in the
  // source.
  EXPECT_EQ(g.Labels(), (std::vector<std::string>{"a", "c", "e", "b", "d"}));

  // A colour list shorter than the values moves only where the entries exist: after the
  // first move (b to the front) the second one comes from beyond its end.
  FixedChart h(csBar, {u"a;b;c", u"3;1;2", u"", u"clRed;clBlue"});
  h.item->SetSortOrder(soAscending);
  h.Fill();
  EXPECT_EQ(h.Labels(), (std::vector<std::string>{"b", "c", "a"}));
  // The colours start as red, blue for a, b. Moving b to the front gives blue, red. Moving c from
  // index 2 to index 1 finds no colour at index 2, so the list stays blue, red: b is blue, c takes
  // the red that a had, and a gets the automatic colour.
  EXPECT_EQ(h.Series()->PointColor(0), clBlue);
  EXPECT_EQ(h.Series()->PointColor(1), clRed);
  EXPECT_EQ(h.Series()->PointColor(2), clTeeColor);
}

TEST(ChartView, SortingManyValuesMatchesTheSelectionOrder) {
  // A pseudo-random list with many equal values: the result is the stable order.
  String labels, values;
  // Pairs of value and original index; the index doubles as the label, so a label alone tells
  // where a point came from.
  std::vector<std::pair<Integer, Integer>> expected;
  unsigned seed = 7;
  for (Integer i = 0; i < 400; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same list on each run
    // and platform with a 32-bit unsigned.
    seed = seed * 1103515245u + 12345u;
    // Only 17 different values for 400 points, so at least one value occurs 24 times or more and
    // the order among equals is really put to the test.
    const Integer v = Integer((seed >> 16) % 17);
    // The separator goes between items and not before the first, so the text holds exactly 400
    // entries.
    labels += (i ? u";" : u"") + IntToStr(i);
    values += (i ? u";" : u"") + IntToStr(v);
    expected.emplace_back(v, i);
  }
  // Compares the value alone. The default order of pairs would also compare the indexes, and then
  // equal values would come out in falling index order instead of source order.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  FixedChart f(csBar, {labels.c_str(), values.c_str()});
  f.item->SetSortOrder(soDescending);
  f.Fill();
  // Stops the test on a wrong count, since the loop indexes the vector of Y values without a
  // check.
  ASSERT_EQ(f.Series()->Count(), 400);
  for (Integer i = 0; i < 400; ++i) {
    EXPECT_EQ(U8(f.Series()->XLabel(i)), std::to_string(expected[size_t(i)].second)) << i;
    EXPECT_EQ(f.Ys()[size_t(i)], expected[size_t(i)].first) << i;
  }
}

TEST(ChartView, XTypesAndColours) {
  // Numeric X from the labels when there is no X text, from the X texts otherwise.
  FixedChart n(csPoint, {u"1;2,5;4", u"10;20;30"});
  // The text 2,5 is read with the comma as the decimal separator, which is why it comes out as
  // 2.5.
  n.item->SetXType(xtNumber);
  n.Fill();
  EXPECT_EQ(n.Series()->XValues()->Values(), (std::vector<double>{1, 2.5, 4}));
  FixedChart x(csPoint, {u"a;b", u"10;20", u"7;3"});
  x.item->SetXType(xtNumber);
  x.Fill();
  EXPECT_EQ(x.Series()->XValues()->Values(), (std::vector<double>{3, 7}));  // placed by X
  // The label moves with its point: b has X 3 and so stands before a with X 7.
  EXPECT_EQ(U8(x.Series()->XLabel(0)), "b");
  // Dates through the date parser.
  const TFormatSettings savedFormat = FormatSettings;
  FormatSettings.DateSeparator = u'.';
  FormatSettings.ShortDateFormat = u"dd.mm.yyyy";
  // The later date is given first. The line series orders its points by X, so index 0 holds the
  // first of January.
  FixedChart d(csLine, {u"02.01.2024;01.01.2024", u"1;2"});
  d.item->SetXType(xtDate);
  d.Fill();
  FormatSettings = savedFormat;
  EXPECT_EQ(d.Series()->XValues()->Values()[0], double(EncodeDate(2024, 1, 1)));
  // Text X: the point's index.
  FixedChart t(csBar, {u"a;b", u"1;2", u"9;9"});
  // The X texts 9;9 are present but ignored, because the X type was left at text: the points get 0
  // and 1.
  t.Fill();
  EXPECT_EQ(t.Series()->XValues()->Values(), (std::vector<double>{0, 1}));
  // Colours: names and numbers; empty and unreadable texts give the automatic colour.
  FixedChart c(csBar, {u"a;b;c;d", u"1;2;3;4", u"", u"clRed;255;;purple?"});
  c.Fill();
  EXPECT_EQ(c.Series()->PointColor(0), clRed);
  EXPECT_EQ(c.Series()->PointColor(1), 255);
  EXPECT_EQ(c.Series()->PointColor(2), clTeeColor);
  EXPECT_EQ(c.Series()->PointColor(3), clTeeColor);
}

TEST(ChartView, KindHelpersAndTheirConversionErrors) {
  // The standard helper counts a Y that is no number as 0; the others raise.
  FixedChart s(csBar, {u"a", u"abc"});
  s.Fill();
  // The unreadable text becomes an ordinary point with the value 0, unlike an empty or "null"
  // text, which gives a null point.
  EXPECT_EQ(s.Ys(), (std::vector<double>{0}));
  FixedChart p(csPie, {u"a;b", u"1;abc"});
  EXPECT_THROW(p.Fill(), EConvertError);
  FixedChart n(csPoint, {u"a", u"1"});
  // The Y value is a good number here. The error comes from the label a, which stands in for the
  // missing X text and cannot be read as a number.
  n.item->SetXType(xtNumber);
  EXPECT_THROW(n.Fill(), EConvertError);

  // For a Gantt series the slots are label, start, end, Y and next task, so "1;3;NULL" are the
  // starts and "4;6;7" the ends.
  FixedChart g(csGantt, {u"t1;t2;t3", u"1;3;NULL", u"4;6;7", u"0;1;2", u"1;;"});
  g.Fill();
  // The cast relies on AddSeries having created the class that belongs to the kind.
  auto* gantt = static_cast<TGanttSeries*>(g.Series());
  ASSERT_EQ(gantt->Count(), 3);
  EXPECT_EQ(gantt->EndValues()->Value(1), 6);
  // The next task is the index of another point: t1 points to t2. The empty entries for t2 and t3
  // are accepted, while the text "next" below raises.
  EXPECT_EQ(gantt->NextTask()->Value(0), 1);
  // The missing start alone makes the task null, although its end, 7, is there.
  EXPECT_TRUE(gantt->IsNull(2));
  FixedChart gbad(csGantt, {u"t1", u"1", u"4", u"0", u"next"});
  EXPECT_THROW(gbad.Fill(), EConvertError);

  // Slots are label, X0, Y0, X1, Y1 and colour. The NULL stands in X1 of the second arrow, so one
  // missing coordinate is enough to make that arrow null.
  FixedChart a(csArrow, {u"a;b", u"0;1", u"0;1", u"2;NULL", u"2;3", u"clGreen"});
  a.Fill();
  auto* arrows = static_cast<TArrowSeries*>(a.Series());
  ASSERT_EQ(arrows->Count(), 2);
  EXPECT_EQ(arrows->EndXValues()->Value(0), 2);
  EXPECT_EQ(arrows->PointColor(0), clGreen);
  EXPECT_TRUE(arrows->IsNull(1));

  // The bubble has its radius in slot 4, where standard kinds have the colour; the colour moves to
  // slot 5.
  FixedChart b(csBubble, {u"a", u"1", u"2", u"0,5", u"clBlue"});
  b.Fill();
  auto* bubbles = static_cast<TBubbleSeries*>(b.Series());
  EXPECT_EQ(bubbles->RadiusValues()->Value(0), 0.5);
  EXPECT_EQ(bubbles->PointColor(0), clBlue);
  FixedChart bbad(csBubble, {u"a", u"1", u"2", u"wide"});
  EXPECT_THROW(bbad.Fill(), EConvertError);

  // Parameter names by kind; other classes get the standard helper.
  const struct {
    TfrxChartSeries Kind;
    const char* Names;
  } names[] = {{csLine, "Label;Y;X (optional);Color (optional)"},
               {csPie, "Label;Pie;Color (optional)"},
               {csGantt, "Label;Start;End;Y;Next task"},
               {csArrow, "Label;X0;Y0;X1;Y1;Color (optional)"},
               {csBubble, "Label;X;Y;Radius;Color (optional)"},
               {csChartShape, "Label;Y;X (optional);Color (optional)"}};
  for (const auto& c : names) {
    // No sources are needed, since the helper is chosen from the class of the series and not from
    // its data.
    FixedChart f(c.Kind, {});
    EXPECT_EQ(U8(CreateSeriesHelper(f.Series())->GetParamNames()), c.Names);
  }
}

TEST(ChartView, ManyValuesAndBadTextsNeverCrash) {
  String labels, values;
  for (Integer i = 0; i < 5000; ++i) {
    // Each entry brings its separator in front, the form in which values are collected. The
    // leading one does not open an extra entry: 5000 entries give 5000 points.
    labels += u";L" + IntToStr(i);
    // The multiples of 7 are tested first, so 77 gives an empty text and not zz; 11 gives zz, and
    // 12 gives 12. Numbers repeat from 97 on, which adds many equal values.
    values += i % 7 == 0 ? String(u";") : (i % 11 == 0 ? String(u";zz") : u";" + IntToStr(i % 97));
  }
  // The X and colour texts have far fewer entries than there are points, and the colour entries
  // are mostly unreadable.
  FixedChart f(csBar, {labels.c_str(), values.c_str(), u";;;;", u"\xFFFF;;clNone;$zz"});
  f.item->SetSortOrder(soDescending);
  f.Fill();
  EXPECT_EQ(f.Series()->Count(), 5000);
  // The same item is filled a second time with a new setting; the collected texts are still there,
  // so GetData is not needed again.
  f.item->SetTopN(10);
  EXPECT_THROW(f.Fill(), EConvertError);  // "zz" is summed
  FixedChart g(csPie, {u";;;;;", u";1e999;-;.;,"});
  // The pie converts strictly, so one unreadable text among these is enough. Which of them raises
  // is left open.
  EXPECT_THROW(g.Fill(), EConvertError);
}

// ---------------------------------------------------------------------------------------
// Series and bindings

TEST(ChartView, AddSeriesSwitchesThePieViewAndRejectsKindsWithoutAClass) {
  frxClassStartup();
  TfrxChartView v(nullptr);
  // The series are added to this same chart object, so the pointer serves for the checks after
  // each AddSeries.
  TCustomChart* c = v.Chart();
  EXPECT_EQ(c->Color(), clWhite);
  EXPECT_EQ(U8(c->Name()), "Chart");
  EXPECT_FALSE(c->Frame()->Visible());
  EXPECT_EQ(c->View3DOptions()->Rotation(), 0);
  EXPECT_EQ(c->Title()->Text()->Count(), 0);
  v.AddSeries(csPie);
  EXPECT_EQ(c->Series(0)->ClassType(), TPieSeries::StaticClass());
  EXPECT_FALSE(c->View3DOptions()->Orthogonal());
  EXPECT_FALSE(c->AxisVisible());
  EXPECT_FALSE(c->View3DWalls());
  // The last series added decides the look of the chart: the pie switched off axes, walls and the
  // orthogonal view, and the bar switches them on again although the pie is still there.
  v.AddSeries(csBar);
  EXPECT_TRUE(c->View3DOptions()->Orthogonal());
  EXPECT_TRUE(c->AxisVisible());
  EXPECT_TRUE(c->View3DWalls());
  // Runs in parallel with classes below: the entry at each index is the class expected for the
  // kind at that index. A new kind needs an entry in both arrays and a larger bound in the loop.
  const TfrxChartSeries table[] = {csLine, csArea, csPoint, csBar, csHorizBar, csPie,
                                   csGantt, csFastLine, csArrow, csBubble, csChartShape};
  const TClass classes[] = {TLineSeries::StaticClass(), TAreaSeries::StaticClass(), TPointSeries::StaticClass(),
                            TBarSeries::StaticClass(), THorizBarSeries::StaticClass(), TPieSeries::StaticClass(),
                            TGanttSeries::StaticClass(), TFastLineSeries::StaticClass(), TArrowSeries::StaticClass(),
                            TBubbleSeries::StaticClass(), TChartShape::StaticClass()};
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(frxChartSeriesClass(table[i]), classes[i]);
  // Two named kinds that have no class, then values on either side of the enumeration.
  for (TfrxChartSeries bad : {csHorizArea, csBar3D, static_cast<TfrxChartSeries>(99), static_cast<TfrxChartSeries>(-1)}) {
    try {
      v.AddSeries(bad);
      ADD_FAILURE() << "no error for " << int(bad);
    } catch (const EInvalidOperation& e) {
      // The message has to name the kind, which is checked for just one of the named kinds.
      if (bad == csHorizArea) EXPECT_NE(U8(e.Message()).find("csHorizArea"), std::string::npos) << U8(e.Message());
    }
  }
  // The four refused calls left nothing behind. Series and items are paired by index, so a series
  // without its item would shift the pairs after it.
  EXPECT_EQ(c->SeriesCount(), 2);
  EXPECT_EQ(v.SeriesData()->Count(), 2);
  v.ClearSeries();
  // Asks the view for the chart again instead of using c, so the test does not depend on
  // ClearSeries keeping the same object.
  EXPECT_EQ(v.Chart()->SeriesCount(), 0);
  EXPECT_EQ(v.SeriesData()->Count(), 0);
  EXPECT_EQ(U8(v.GetDescription()), "Chart object");
}

TEST(ChartView, ItemsFindTheirDatasetByNameAndLoseRemovedDatasetsAndBands) {
  Rig r;
  r.chart->AddSeries(csBar);
  TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
  item->SetDataSetName(u"People");
  EXPECT_EQ(item->DataSet(), r.people);
  item->SetDataSetName(u"Nobody");
  EXPECT_EQ(item->DataSet(), nullptr);
  // A name that matches no dataset is kept as text while the pointer is null, so a binding can be
  // written before its dataset is there.
  EXPECT_EQ(U8(item->DataSetName()), "Nobody");
  item->SetDataSet(r.people);
  // Setting the pointer brings the name along; the earlier "Nobody" is gone.
  EXPECT_EQ(U8(item->DataSetName()), "People");
  item->SetDataBand(r.master);
  // There is one item, so index 1 is just past the end.
  EXPECT_THROW(r.chart->SeriesData()->Items(1), EListError);
  delete r.master;
  EXPECT_EQ(item->DataBand(), nullptr);
  // Frees the dataset while the report and the chart still live. After this r.people dangles and
  // must not be used.
  r.owned.reset();
  EXPECT_EQ(item->DataSet(), nullptr);
  // A removed dataset takes its name with it, unlike a name that was never found.
  EXPECT_EQ(U8(item->DataSetName()), "");
}

// ---------------------------------------------------------------------------------------
// Collecting values

TEST(ChartView, DatasetDataIsCollectedPerRecordAndTheDatasetGoesBack) {
  for (bool ignore : {false, true}) {
    Rig r;
    // Set before values are collected, since the choice between 0 and an empty text is made while
    // collecting.
    r.chart->SetIgnoreNulls(ignore);
    r.chart->AddSeries(csBar);
    TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
    item->SetDataSet(r.people);
    item->SetSource(1, u"<People.\"Name\">");
    item->SetSource(2, u"<People.\"Age\">");
    ASSERT_TRUE(r.Prepare()) << U8(r.report->Errors()->Text());
    r.chart->BeforeStartReport();
    // Puts the dataset on record 1, in the middle, so that both a reset to the first record and a
    // run to the end would show afterwards.
    r.people->First();
    r.people->Next();
    r.chart->GetData();
    EXPECT_EQ(U8(item->Values(1)), ";Ann;Bob;Cy");
    // Dataset data: a Null is 0 with IgnoreNulls off and no value with it on.
    EXPECT_EQ(U8(item->Values(2)), ignore ? ";41;;7" : ";41;0;7");
    // A slot without a source collects nothing at all, not one empty entry per record.
    EXPECT_EQ(U8(item->Values(3)), "");
    // The dataset is back at its record, so a band over it goes on from there.
    EXPECT_EQ(r.people->RecNo(), 1);
    EXPECT_FALSE(r.people->Eof());
    FillSeries(r.chart->Chart()->Series(0), item);
    // The empty text for Bob becomes a null point, the 0 an ordinary one. So with dataset data it
    // is IgnoreNulls on that leaves a gap.
    EXPECT_EQ(r.chart->Chart()->Series(0)->IsNull(1), ignore);
    r.chart->AfterPrint();
    // AfterPrint empties the collected texts, so the next GetData does not add to the old ones.
    EXPECT_EQ(U8(item->Values(1)), "");
    // A dataset already at its end stays there.
    while (!r.people->Eof()) r.people->Next();
    r.chart->GetData();
    EXPECT_TRUE(r.people->Eof());
    // All three records are collected although the dataset stood at its end, so GetData starts
    // from the first record itself.
    EXPECT_EQ(U8(item->Values(1)), ";Ann;Bob;Cy");
  }
}

TEST(ChartView, BandDataIsCollectedFromTheEnginesNotifications) {
  for (bool ignore : {false, true}) {
    Rig r;
    r.chart->SetIgnoreNulls(ignore);
    r.chart->AddSeries(csLine);
    r.chart->AddSeries(csPie);
    TfrxSeriesItem* band = r.chart->SeriesData()->Items(0);
    band->SetDataType(dtBandData);
    band->SetDataBand(r.master);
    band->SetSource(1, u"<People.\"Name\">");
    band->SetSource(2, u"<People.\"Age\">");
    TfrxSeriesItem* other = r.chart->SeriesData()->Items(1);
    other->SetDataType(dtBandData);
    other->SetSource(2, u"1");
    // A leftover from an earlier run, which BeforeStartReport has to clear; otherwise the new
    // names would be added behind it.
    band->SetValues(1, u"stale");
    ASSERT_TRUE(r.Prepare()) << U8(r.report->Errors()->Text());
    TList* notify = r.report->Engine()->NotifyList();
    r.chart->BeforeStartReport();
    // A second start must not register the view twice. With two entries in the list each record
    // would be collected twice.
    r.chart->BeforeStartReport();
    ASSERT_EQ(notify->Count(), 1);
    EXPECT_EQ(U8(band->Values(1)), "");
    // What the engine does after each record of a data band.
    for (r.people->First(); !r.people->Eof(); r.people->Next()) {
      // Plays the engine's part: each listed component is told which band has just been done. The
      // list holds untyped pointers, so they are cast back to TObject first and from there to the
      // component.
      for (Integer i = 0; i < notify->Count(); ++i)
        static_cast<TfrxComponent*>(static_cast<TObject*>(notify->Items(i)))->OnNotify(r.master);
      // A notification for a band other than the series' own has to add nothing; if it did, the
      // names would read ";Ann;Ann;Bob" and so on.
      static_cast<TfrxComponent*>(static_cast<TObject*>(notify->Items(0)))->OnNotify(r.summary);
    }
    // While the expressions are evaluated the report names the chart as its current object.
    EXPECT_EQ(U8(r.report->CurObject()), "Chart1");
    EXPECT_EQ(U8(band->Values(1)), ";Ann;Bob;Cy");
    // Band data: a Null is no value with IgnoreNulls off and 0 with it on.
    EXPECT_EQ(U8(band->Values(2)), ignore ? ";41;0;7" : ";41;;7");
    EXPECT_EQ(U8(other->Values(2)), "");  // no band: never notified
    r.chart->GetData();  // band data is not touched by GetData
    EXPECT_EQ(U8(band->Values(1)), ";Ann;Bob;Cy");
  }
  // A view freed after a run's start leaves the notify list.
  Rig r;
  r.chart->BeforeStartReport();
  ASSERT_EQ(r.report->Engine()->NotifyList()->Count(), 1);
  // The list holds plain pointers, so the engine would call a freed object if the view did not
  // take itself out.
  delete r.chart;
  EXPECT_EQ(r.report->Engine()->NotifyList()->Count(), 0);
}

TEST(ChartView, ExpressionErrorsLeaveTheDatasetAtItsRecord) {
  Rig r;
  r.chart->AddSeries(csBar);
  TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
  item->SetDataSet(r.people);
  // Fails when it is evaluated, not when the script is prepared, so Prepare still succeeds.
  item->SetSource(2, u"1 div 0");
  ASSERT_TRUE(r.Prepare());
  // Switched over after Prepare so that an evaluation error leaves GetData as an exception, the
  // path on which the record is easily lost.
  r.report->EngineOptions()->SetNewSilentMode(simReThrow);
  r.people->First();
  r.people->Next();
  r.people->Next();
  // Either outcome is accepted, with or without an exception; what counts is the position
  // afterwards.
  try {
    r.chart->GetData();
  } catch (const Exception&) {
  }
  // The evaluation fails while GetData walks the records from the first one. Without restoring on
  // the error path the dataset would be left there and not at 2.
  EXPECT_EQ(r.people->RecNo(), 2);
}

// ---------------------------------------------------------------------------------------
// Templates

TEST(ChartView, TemplatesKeepSeriesElevationAndBindings) {
  // Declared outside the block because the first report is destroyed before the second one loads
  // the text.
  String saved;
  {
    Rig r;
    r.chart->AddSeries(csPie);
    r.chart->AddSeries(csBar);
    r.chart->Chart()->Series(0)->SetName(u"Cities");
    r.chart->Chart()->Series(1)->SetTitle(u"Ages");
    r.chart->Chart()->View3DOptions()->SetElevation(315);
    r.chart->SetIgnoreNulls(true);
    TfrxSeriesItem* a = r.chart->SeriesData()->Items(0);
    a->SetDataSet(r.people);
    a->SetSource(1, u"<People.\"City\">");
    a->SetSource(2, u"1");
    a->SetTopN(3);
    a->SetTopNCaption(u"Other");
    TfrxSeriesItem* b = r.chart->SeriesData()->Items(1);
    b->SetDataType(dtBandData);
    b->SetDataBand(r.master);
    b->SetSortOrder(soAscending);
    b->SetXType(xtNumber);
    b->SetSource(1, u"<People.\"Name\">");
    // Collected values are stored besides the sources, so a template can carry a chart's data with
    // no dataset to read from.
    b->SetValues(2, u";4;5");
    TStringStream s;
    r.report->SaveToStream(&s);
    saved = s.DataString();
  }
  EXPECT_NE(U8(saved).find("TfrxChartView"), std::string::npos);
  Rig r2;
  // Drops the objects the rig built, so those found by name below can come only from the template.
  // The dataset is held by the rig itself and stays.
  r2.report->Clear();
  {
    TStringStream in(saved);
    r2.report->LoadFromStream(&in);
  }
  EXPECT_EQ(r2.report->Errors()->Count(), 0) << U8(r2.report->Errors()->Text());
  auto* v = ObjectAs<TfrxChartView>(r2.report->FindObject(u"Chart1"));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Chart()->SeriesCount(), 2);
  EXPECT_EQ(v->Chart()->Series(0)->ClassType(), TPieSeries::StaticClass());
  EXPECT_EQ(U8(v->Chart()->Series(0)->Name()), "Cities");
  EXPECT_EQ(U8(v->Chart()->Series(1)->Title()), "Ages");
  EXPECT_EQ(v->Chart()->View3DOptions()->Elevation(), 315);
  EXPECT_TRUE(v->IgnoreNulls());
  ASSERT_EQ(v->SeriesData()->Count(), 2);
  TfrxSeriesItem* a = v->SeriesData()->Items(0);
  EXPECT_EQ(U8(a->DataSetName()), "People");
  // The template holds just the name; loading ties it to this rig's own dataset.
  EXPECT_EQ(a->DataSet(), r2.people);
  EXPECT_EQ(U8(a->Source(1)), "<People.\"City\">");
  EXPECT_EQ(a->TopN(), 3);
  EXPECT_EQ(U8(a->TopNCaption()), "Other");
  TfrxSeriesItem* b = v->SeriesData()->Items(1);
  EXPECT_EQ(b->DataType(), dtBandData);
  // The binding has to lead to the band of the loaded report, not to the one it was saved from.
  EXPECT_EQ(b->DataBand(), r2.report->FindObject(u"MasterData1"));
  EXPECT_EQ(b->SortOrder(), soAscending);
  EXPECT_EQ(b->XType(), xtNumber);
  EXPECT_EQ(U8(b->Values(2)), ";4;5");
  // Saved again: the same bytes.
  TStringStream again;
  r2.report->SaveToStream(&again);
  // A stricter check than the properties above: a value lost, added or written in another order
  // would change the text.
  EXPECT_EQ(U8(again.DataString()), U8(saved));
}

// A series over a group's values keeps its kind of data and its group header through the
// template, and loses the group when the group header goes.
TEST(ChartView, AGroupSourceIsKeptByTheTemplate) {
  String saved;
  {
    Rig r;
    auto* group = new TfrxGroupHeader(r.page);
    group->SetName(u"Cities");
    group->SetCondition(u"People.\"City\"");
    r.chart->AddSeries(csBar);
    TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
    item->SetDataType(dtGroupData);
    item->SetGroupHeader(group);
    item->SetSource(2, u"<People.\"Age\">");
    TStringStream s;
    r.report->SaveToStream(&s);
    saved = s.DataString();
  }
  // The bindings travel in the object's property data, written as hexadecimal bytes.
  std::string hex;
  // The bytes are taken as unsigned, so neither half can give a negative index. The letter d is
  // 0x64 and becomes "64".
  for (unsigned char ch : std::string("dtGroupData")) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[ch >> 4];
    hex += digits[ch & 15];
  }
  EXPECT_NE(U8(saved).find(hex), std::string::npos);
  Rig r2;
  r2.report->Clear();
  TStringStream in(saved);
  r2.report->LoadFromStream(&in);
  EXPECT_EQ(r2.report->Errors()->Count(), 0) << U8(r2.report->Errors()->Text());
  auto* v = ObjectAs<TfrxChartView>(r2.report->FindObject(u"Chart1"));
  ASSERT_NE(v, nullptr);
  TfrxSeriesItem* item = v->SeriesData()->Items(0);
  EXPECT_EQ(item->DataType(), dtGroupData);
  auto* group = ObjectAs<TfrxGroupHeader>(r2.report->FindObject(u"Cities"));
  ASSERT_NE(group, nullptr);
  // The header was given by pointer and comes back as the group of the loaded report, matched by
  // its name.
  EXPECT_EQ(item->GroupHeader(), group);
  EXPECT_EQ(U8(item->Source(2)), "<People.\"Age\">");
  delete group;
  EXPECT_EQ(item->GroupHeader(), nullptr);
}

TEST(ChartView, DamagedChartDataIsAnErrorOfTheTemplateNotACrash) {
  Rig r;
  r.chart->AddSeries(csBar);
  r.chart->SeriesData()->Items(0)->SetValues(2, u";1;2");
  TStringStream s;
  r.report->SaveToStream(&s);
  const std::string text = U8(s.DataString());
  // Starts at the chart's own entry, so the property data of an earlier object is not picked up.
  // If the class name is absent, the search starts past the end, finds nothing, and the assertion
  // below stops the test.
  const size_t at = text.find("PropData=\"", text.find("TfrxChartView"));
  ASSERT_NE(at, std::string::npos);
  // The searched text PropData=" has 10 characters, so begin is the first hexadecimal digit and
  // end the closing quote.
  const size_t begin = at + 10, end = text.find('"', begin);
  const std::string data = text.substr(begin, end - begin);
  // The chart's class name spoiled ("TChart" -> "TXhart"), bytes that are no property data,
  // and the data cut short.
  std::string renamed = data;
  const size_t cls = renamed.find("544368617274");
  ASSERT_NE(cls, std::string::npos);
  // Twelve digits are replaced by twelve, so all lengths in the data still fit and the class name
  // alone is wrong.
  renamed.replace(cls, 12, "545868617274");
  // Sixty digits are 30 bytes. The last case cuts much later, so reading gets further before the
  // data runs out.
  for (const std::string& bad : {renamed, std::string("0A0B0C"), data.substr(0, 60), data.substr(0, data.size() / 2)}) {
    std::string t = text;
    // Works on a fresh copy each time, which keeps begin and end valid for all four cases.
    t.replace(begin, end - begin, bad);
    Rig r2;
    r2.report->Clear();
    TStringStream in(Utf8ToString(t));
    r2.report->LoadFromStream(&in);
    auto* v = ObjectAs<TfrxChartView>(r2.report->FindObject(u"Chart1"));
    // The view itself is still created; the damage costs its property data and adds an error to
    // the report's list.
    ASSERT_NE(v, nullptr);
    EXPECT_GT(r2.report->Errors()->Count(), 0);
    // Whatever was read, drawing pairs the series it has with the items it has.
    auto bmp = CreateWhiteBitmap(320, 220);
    v->GetData();
    EXPECT_NO_THROW(v->Draw(bmp->Canvas(), 1, 1, 0, 0));
  }
}

TEST(ChartView, ExtraItemsAreLeftAloneWhenDrawing) {
  frxClassStartup();
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* v = new TfrxChartView(page);
  v->SetBounds(0, 0, 200, 120);
  v->AddSeries(csBar);
  TfrxSeriesItem* first = v->SeriesData()->Items(0);
  first->SetValues(2, u";1;2");
  // An item with no series to match: the view now has one series and two items.
  TfrxSeriesItem* extra = v->SeriesData()->Add();
  extra->SetValues(2, u";bad;data");
  auto bmp = CreateWhiteBitmap(220, 140);
  EXPECT_NO_THROW(v->Draw(bmp->Canvas(), 1, 1, 0, 0));
  // The values were set directly and neither GetData nor FillSeries was called, so it is Draw that
  // filled the series.
  EXPECT_EQ(v->Chart()->Series(0)->Count(), 2);
  EXPECT_EQ(U8(extra->Values(2)), ";bad;data");
}

// ---------------------------------------------------------------------------------------
// Drawing

TEST(ChartView, DrawsTheChartInTheViewsRectangle) {
  frxClassStartup();
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* v = new TfrxChartView(page);
  v->SetBounds(10, 10, 200, 120);
  v->AddSeries(csBar);
  TfrxSeriesItem* item = v->SeriesData()->Items(0);
  item->SetDataType(dtFixedData);
  item->SetSource(1, u"a;b;c");
  item->SetSource(2, u"3;5;2");
  item->SetSource(4, u"clRed;clRed;clRed");
  v->GetData();
  auto bmp = CreateWhiteBitmap(440, 300);
  TCanvas* c = bmp->Canvas();
  // The grey ground makes it visible which pixels the chart painted and which it left alone.
  c->Brush()->SetColor(clGray);
  c->FillRect(Rect(0, 0, 440, 300));
  // Two colours used nowhere else in the picture, set so that the checks after Draw can tell
  // whether the brush and pen were put back.
  c->Brush()->SetColor(clLime);
  c->Pen()->SetColor(clAqua);
  // With both scales at 2 the bounds 10, 10, 200, 120 become the device rectangle from 20, 20 to
  // 420, 260, which the pixel checks below rely on.
  v->Draw(c, 2, 2, 0, 0);
  // A transparent view draws its chart on white, stretched to the device rectangle.
  EXPECT_EQ(PixelAt(bmp.get(), 22, 22), clWhite);
  // Just inside the lower right corner, while 425, 265 below is just outside it.
  EXPECT_EQ(PixelAt(bmp.get(), 417, 257), clWhite);
  EXPECT_EQ(PixelAt(bmp.get(), 15, 15), clGray);
  EXPECT_EQ(PixelAt(bmp.get(), 425, 265), clGray);
  Integer red = 0;
  for (Integer y = 20; y < 260; ++y)
    for (Integer x = 20; x < 420; ++x) red += PixelAt(bmp.get(), x, y) == clRed;
  // A low bound against the 96000 pixels of the rectangle: it proves that the red bars were drawn
  // without fixing their exact size.
  EXPECT_GT(red, 500);
  // The canvas is left as it was.
  EXPECT_EQ(c->Brush()->Color(), clLime);
  EXPECT_EQ(c->Pen()->Color(), clAqua);
  // A coloured view gives the chart its colour.
  v->SetColor(clYellow);
  v->Draw(c, 2, 2, 0, 0);
  EXPECT_EQ(PixelAt(bmp.get(), 22, 22), clYellow);
  // A value that does not convert raises out of Draw with the canvas restored.
  v->ClearSeries();
  // A pie is used because it raises on x; a bar series would count it as 0 and draw on.
  v->AddSeries(csPie);
  v->SeriesData()->Items(0)->SetValues(2, u";1;x");
  EXPECT_THROW(v->Draw(c, 2, 2, 0, 0), EConvertError);
  EXPECT_EQ(c->Brush()->Color(), clLime);
  EXPECT_EQ(c->Pen()->Color(), clAqua);
}

// Writes a picture for a person to look at; no pixel is checked. Without the environment variable
// the test is skipped.
TEST(ChartView, ScreenshotOfAReportChart) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  frxClassStartup();
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto bmp = CreateWhiteBitmap(840, 330);
  auto* pie = new TfrxChartView(page);
  pie->SetBounds(10, 10, 400, 300);
  pie->AddSeries(csPie);
  pie->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  TfrxSeriesItem* a = pie->SeriesData()->Items(0);
  a->SetDataType(dtFixedData);
  a->SetSource(1, u"Oslo;Rome;Lima;Kyiv;Perth;Quito");
  a->SetSource(2, u"12;9;7;5;2;1");
  // Six cities with TopN 5: the four largest stay (12, 9, 7, 5) and 2+1=3 goes to Other.
  a->SetTopN(5);
  a->SetTopNCaption(u"Other");
  pie->Chart()->Series(0)->Marks()->SetVisible(true);
  pie->GetData();
  pie->Draw(bmp->Canvas(), 1, 1, 0, 0);
  auto* bars = new TfrxChartView(page);
  bars->SetBounds(430, 10, 400, 300);
  bars->AddSeries(csBar);
  bars->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  TfrxSeriesItem* b = bars->SeriesData()->Items(0);
  b->SetDataType(dtFixedData);
  b->SetSource(1, u"Ann;Bob;Cy;Dan;Eve");
  b->SetSource(2, u"41;35;7;62;28");
  // The bars come out as Cy 7, Eve 28, Bob 35, Ann 41, Dan 62.
  b->SetSortOrder(soAscending);
  bars->Chart()->Series(0)->SetTitle(u"Age");
  bars->GetData();
  bars->Draw(bmp->Canvas(), 1, 1, 0, 0);
  TPngImage png;
  png.Assign(bmp.get());
  png.SaveToFile(Utf8ToString(std::string(dir) + "/report-chart.png"));
}

// ---------------------------------------------------------------------------------------
// The sample template

namespace {

// A file that cannot be read and an empty one both give an empty string, so the caller has a
// single case to test.
std::string ReadBytes(const String& Name) {
  TMemoryStream s;
  try {
    s.LoadFromFile(Name);
  } catch (const Exception&) {
    return std::string();
  }
  return s.Bytes();
}

// Gives the saved template as raw bytes, so two reports can be compared exactly.
std::string SaveBytes(TfrxReport& R) {
  TMemoryStream s;
  R.SaveToStream(&s);
  return s.Bytes();
}

// The sample application's chart report over its query result "Report" (fields name, born,
// phone, is_member, photo, city): the people listed, then a pie of the people per city from
// the dataset and a bar chart of their ages from the data band.
void BuildPeopleChartReport(TfrxReport& R) {
  // Numbers are written with a decimal point whatever the settings of the machine; the caller's
  // settings come back at the end.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u'.';
  R.ReportOptions()->FName = u"People by city and age";
  R.ReportOptions()->FAuthor = u"Fenwic";
  // The dates are fixed because the template is compared byte by byte; the current date would make
  // each build differ.
  R.ReportOptions()->FCreateDate = EncodeDate(2026, 12, 12);
  R.ReportOptions()->FLastChange = EncodeDate(2026, 12, 12);
  // The age from the field born, whether the query gives a date or a text: as SQLite keeps a
  // date ("1980-04-17 00:00:00.000") or as the sample's queries format it ("17.04.1980").
  R.ScriptText()->SetText(
      u"// The age of a person born on Born: a date, or a text \"yyyy-mm-dd ...\" or \"dd.mm.yyyy\".\r\n"
      u"// Null without a birth date.\r\n"
      u"function Age(Born: Variant): Variant;\r\n"
      u"var\r\n"
      u"  S: String;\r\n"
      u"  Year: Integer;\r\n"
      u"begin\r\n"
      u"  Result := Null;\r\n"
      u"  if VarType(Born) = varDate then\r\n"
      u"    Year := YearOf(Born)\r\n"
      u"  else\r\n"
      u"  begin\r\n"
      u"    S := Trim(VarToStr(Born));\r\n"
      u"    if (Length(S) >= 10) and (Copy(S, 5, 1) = '-') then\r\n"
      u"      Year := StrToInt(Copy(S, 1, 4))\r\n"
      u"    else if (Length(S) >= 10) and (Copy(S, 3, 1) = '.') then\r\n"
      u"      Year := StrToInt(Copy(S, 7, 4))\r\n"
      u"    else\r\n"
      u"      Exit;\r\n"
      u"  end;\r\n"
      u"  Result := YearOf(Date) - Year;\r\n"
      u"end;\r\n"
      u"\r\n"
      u"begin\r\n"
      u"\r\n"
      u"end.");
  // An entry without a dataset that is then given a name: the template refers to its data by name
  // alone and can be built without a database.
  R.DataSets()->Add(nullptr);
  R.DataSets()->Items(0)->SetDataSetName(u"Report");
  auto* page = new TfrxReportPage(&R);
  page->SetName(u"Page1");
  // The defaults come first, so the paper size and orientation set after them are the ones that
  // hold.
  page->SetDefaults();
  page->SetPaperSize(DMPAPER_A4);
  page->SetOrientation(poPortrait);

  auto* title = new TfrxReportTitle(page);
  title->SetName(u"ReportTitle1");
  title->SetBounds(0, 20, 718.1107L, 37.7953L);
  auto* t = new TfrxMemoView(title);
  t->SetName(u"TitleMemo");
  t->SetBounds(0, 0, 718.1107L, 37.7953L);
  t->SetText(u"People by city and age");
  t->Font()->SetSize(18);
  t->Font()->SetStyle(TFontStyles{fsBold});
  t->SetHAlign(haCenter);

  auto* data = new TfrxMasterData(page);
  data->SetName(u"MasterData1");
  data->SetBounds(0, 80, 718.1107L, 18.89765L);
  data->SetDataSetName(u"Report");
  // One memo per entry in the master band. The third column calls the script's Age function, the
  // same one that feeds the bar chart, so the list and the bars agree.
  const struct {
    const char16_t* Name;
    Extended Left, Width;
    const char16_t* Text;
  } columns[] = {{u"DataName", 0, 300, u"[Report.\"name\"]"},
                 {u"DataCity", 310, 200, u"[Report.\"city\"]"},
                 {u"DataAge", 520, 80, u"[Age(<Report.\"born\">)]"}};
  for (const auto& c : columns) {
    auto* m = new TfrxMemoView(data);
    m->SetName(c.Name);
    m->SetBounds(c.Left, 0, c.Width, 18.89765L);
    m->SetText(c.Text);
  }

  auto* summary = new TfrxReportSummary(page);
  summary->SetName(u"ReportSummary1");
  summary->SetBounds(0, 120, 718.1107L, 275);
  auto* pie = new TfrxChartView(summary);
  pie->SetName(u"CityChart");
  pie->SetBounds(0, 10, 350, 260);
  pie->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  pie->AddSeries(csPie);
  pie->Chart()->Series(0)->SetName(u"Cities");
  pie->Chart()->Series(0)->Marks()->SetVisible(true);
  pie->Chart()->Title()->Text()->SetText(u"People per city");
  TfrxSeriesItem* cities = pie->SeriesData()->Items(0);
  // The data type is left at its default, dataset data: the pie reads the records itself in
  // GetData and does not depend on the band.
  cities->SetDataSetName(u"Report");
  cities->SetSource(1, u"<Report.\"city\">");
  // A constant as the value: each record counts 1 under its city.
  cities->SetSource(2, u"1");
  cities->SetSortOrder(soAscending);

  auto* bars = new TfrxChartView(summary);
  bars->SetName(u"AgeChart");
  bars->SetBounds(368.1107L, 10, 350, 260);
  bars->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  bars->AddSeries(csBar);
  bars->Chart()->Series(0)->SetName(u"Ages");
  bars->Chart()->Series(0)->SetTitle(u"Age");
  bars->Chart()->Legend()->SetVisible(false);
  bars->Chart()->Title()->Text()->SetText(u"Ages");
  TfrxSeriesItem* ages = bars->SeriesData()->Items(0);
  // These values are gathered from notifications while the data band runs, so the chart has to
  // come after that band, which its place in the summary ensures.
  ages->SetDataType(dtBandData);
  ages->SetDataBand(data);
  ages->SetSource(1, u"<Report.\"name\">");
  ages->SetSource(2, u"Age(<Report.\"born\">)");
  R.CheckDataPage();
  FormatSettings = saved;
}

}  // namespace

TEST(ChartView, PeopleChartTemplateIsBuiltInCodeAndRoundTrips) {
  frxClassStartup();
  const TFormatSettings savedFormat = FormatSettings;
  // Set here as well as in the builder, which puts the old settings back before SaveBytes runs.
  FormatSettings.DecimalSeparator = u'.';
  TfrxReport built(nullptr);
  BuildPeopleChartReport(built);
  const std::string bytes = SaveBytes(built);
  const String file = Utf8ToString(FENWIC_SOURCE_DIR) + u"/examples/people/Report/people-chart.do3";
  // With the variable set, whatever its value, the stored template is rewritten first and the
  // comparison below then reads the new file.
  if (std::getenv("FENWIC_WRITE_FIXTURES")) built.SaveToFile(file);
  const std::string stored = ReadBytes(file);
  ASSERT_FALSE(stored.empty()) << "missing " << U8(file) << " (FENWIC_WRITE_FIXTURES=1 writes it)";
  // A change to the builder or to the way templates are saved shows up here until the stored file
  // is written again.
  EXPECT_EQ(stored, bytes) << "the chart template differs from the one built in code";
  TfrxReport loaded(nullptr);
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.Errors()->Count(), 0) << U8(loaded.Errors()->Text());
  // Loading and saving again has to give the same bytes, so nothing in the template is lost on the
  // way through the objects.
  EXPECT_EQ(SaveBytes(loaded), stored);
  auto* pie = ObjectAs<TfrxChartView>(loaded.FindObject(u"CityChart"));
  auto* bars = ObjectAs<TfrxChartView>(loaded.FindObject(u"AgeChart"));
  ASSERT_NE(pie, nullptr);
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(pie->Chart()->Series(0)->ClassType(), TPieSeries::StaticClass());
  // The name survives although no dataset called Report exists in this test.
  EXPECT_EQ(U8(pie->SeriesData()->Items(0)->DataSetName()), "Report");
  EXPECT_EQ(bars->SeriesData()->Items(0)->DataBand(), loaded.FindObject(u"MasterData1"));
  FormatSettings = savedFormat;
}
