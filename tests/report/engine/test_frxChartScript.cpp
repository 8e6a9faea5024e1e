// The chart classes in scripts: the chart object's members (SeriesCount, AddSeries, Series,
// SeriesData and its Items), the series members (Clear, Add, Delete, Count, Active, Title),
// the enumerations of both modules, the modules' place in the module list, and scripts that
// pass wrong indexes and kinds. The scripts name colours, which the script host's graphics
// bindings bring, as in every program that runs reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxChart.h"
#include "report/model/frxClass.h"
#include "script/host/fs_ihoststartup.h"
#include "tests/script/fs_run_util.h"

using fsrun::Script;
using fsrun::U8;

namespace {

// Script programs can name the chart classes only once both startups have run. Doing this in the
// constructor of a base class lets a derived struct have it finished before its other bases are
// built.
struct Started {
  Started() {
    frxClassStartup();
    fsHostStartup();
  }
};

// A script with every registered module and a chart view named Chart1.
struct ChartScript : Started, Script {
  // Bases are built in the order they are listed, so Started runs its startups before Script is
  // constructed. The view is a member and therefore exists by the time this body hands its address
  // to the script as Chart1.
  explicit ChartScript(const char16_t* lang = u"PascalScript") : Script(lang) {
    Tagged([&](TfsScript& x) { x.AddObject(u"Chart1", &view); });
  }
  // Created without an owner, so its lifetime is that of the fixture. Tests use it to prepare the
  // chart before a run and to check afterwards what the script did to it.
  TfrxChartView view{nullptr};
};

// The tests pick the source text by comparing a loop pointer with element 0, so it is the array
// element that counts, not the spelling. Passing another literal with the same text could select
// the C++Script branch.
const char16_t* const kChartLangs[] = {u"PascalScript", u"C++Script"};

}  // namespace

TEST(ChartScript, ModulesFollowTheCheckBoxModuleInOrder) {
  frxClassStartup();
  const std::vector<String> names = fsRegisteredModuleNames();
  // Gives the position of a name, or the list's size when the name is absent.
  auto at = [&](const char16_t* n) { return std::find(names.begin(), names.end(), String(n)) - names.begin(); };
  // Proves that the last module of the chain was found. The two equalities below then place the
  // others: with frxChartRTTI at 12, fs_ichartrtti must be at 11 and frxChBoxRTTI at 10.
  ASSERT_LT(at(u"frxChartRTTI"), Integer(names.size()));
  EXPECT_EQ(at(u"fs_ichartrtti"), at(u"frxChBoxRTTI") + 1);
  EXPECT_EQ(at(u"frxChartRTTI"), at(u"fs_ichartrtti") + 1);
}

TEST(ChartScript, EnumerationsAndTypes) {
  ChartScript s;
  // An empty result means that the script compiled and ran. The variable v is never read back; it
  // is there to show that TChartValue is a known type that takes 1.5.
  ASSERT_EQ(s.Run(u"var a, b, c, d, e, f, g: Variant; v: TChartValue;\r\nbegin\r\n"
                  u"  a := csPie; b := csBar3D; c := dtFixedData; d := laBottom;\r\n"
                  u"  e := psInsideFrame; f := pmNotXor; g := ltsXValue; v := 1.5;\r\nend."),
            "");
  // The expected values are written as plain numbers, not as the C++ constants, so that
  // renumbering an enumeration fails here instead of changing both sides together.
  EXPECT_EQ(s.Var(u"a").AsInteger(), 5);
  EXPECT_EQ(s.Var(u"b").AsInteger(), 43);
  EXPECT_EQ(s.Var(u"c").AsInteger(), 2);
  EXPECT_EQ(s.Var(u"d").AsInteger(), 3);
  EXPECT_EQ(s.Var(u"e").AsInteger(), 6);
  EXPECT_EQ(s.Var(u"f").AsInteger(), 15);
  EXPECT_EQ(s.Var(u"g").AsInteger(), 5);
  // The chart object's sort order and X type are not published to scripts.
  EXPECT_NE(s.Run(u"var a: Variant;\r\nbegin\r\n  a := soAscending;\r\nend."), "");
}

TEST(ChartScript, AddSeriesAndReachItsSeriesAndBinding) {
  for (const char16_t* lang : kChartLangs) {
    // A new view for each language, so that n0 starts at 0 and n1 is 1 in both rounds.
    ChartScript s(lang);
    const String src =
        lang == kChartLangs[0]
            ? String(u"var n0, n1, o, d, i, j: Variant;\r\nbegin\r\n  n0 := Chart1.SeriesCount;\r\n"
                     u"  Chart1.AddSeries(csPie);\r\n  n1 := Chart1.SeriesCount;\r\n  o := Chart1.Series[0];\r\n"
                     u"  d := Chart1.SeriesData;\r\n  i := Chart1.SeriesData[0];\r\n  j := Chart1.SeriesData.Items[0];\r\n"
                     u"  Chart1.SeriesData[0].TopN := 4;\r\nend.")
            : String(u"Variant n0, n1, o, d, i, j;\r\n{\r\n  n0 = Chart1.SeriesCount;\r\n"
                     u"  Chart1.AddSeries(csPie);\r\n  n1 = Chart1.SeriesCount;\r\n  o = Chart1.Series[0];\r\n"
                     u"  d = Chart1.SeriesData;\r\n  i = Chart1.SeriesData[0];\r\n  j = Chart1.SeriesData.Items[0];\r\n"
                     u"  Chart1.SeriesData[0].TopN = 4;\r\n}");
    ASSERT_EQ(s.Run(src), "") << U8(lang);
    EXPECT_EQ(s.Var(u"n0").AsInteger(), 0);
    EXPECT_EQ(s.Var(u"n1").AsInteger(), 1);
    TObject* series = VarToObject(s.Var(u"o"));
    // Must stop the test here, since the next line dereferences the pointer.
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->ClassType(), TPieSeries::StaticClass());
    EXPECT_EQ(VarToObject(s.Var(u"d")), s.view.SeriesData());
    // The script reached i through the default index and j through Items; both must be the very
    // object the view holds, not a copy.
    EXPECT_EQ(VarToObject(s.Var(u"i")), s.view.SeriesData()->Items(0));
    EXPECT_EQ(VarToObject(s.Var(u"j")), s.view.SeriesData()->Items(0));
    EXPECT_EQ(s.view.SeriesData()->Items(0)->TopN(), 4);
    // The pie switched the axes off, as the chart object's AddSeries does.
    EXPECT_FALSE(s.view.Chart()->AxisVisible());
  }
}

TEST(ChartScript, SeriesPointsActiveAndTitle) {
  for (const char16_t* lang : kChartLangs) {
    ChartScript s(lang);
    s.view.AddSeries(csBar);
    // A point present before the script runs, so that c0 being 0 shows that Clear removed
    // something.
    s.view.Chart()->Series(0)->Add(9);
    // The script adds a, b and c, counts 3, then deletes index 0 and counts 2. What remains is b
    // with 2.5 at index 0 and c in blue at index 1, which the checks on the series rely on.
    const String src =
        lang == kChartLangs[0]
            ? String(u"var c0, c3, c2, a, t: Variant;\r\nbegin\r\n  Chart1.Series[0].Clear;\r\n"
                     u"  c0 := Chart1.Series[0].Count;\r\n  Chart1.Series[0].Add(1, 'a', clRed);\r\n"
                     u"  Chart1.Series[0].Add(2.5, 'b', 0);\r\n  Chart1.Series[0].Add(3, 'c', clBlue);\r\n"
                     u"  c3 := Chart1.Series[0].Count;\r\n  Chart1.Series[0].Delete(0);\r\n"
                     u"  c2 := Chart1.Series[0].Count;\r\n  Chart1.Series[0].Active := False;\r\n"
                     u"  a := Chart1.Series[0].Active;\r\n  TBarSeries(Chart1.Series[0]).Title := 'Ages';\r\n"
                     u"  t := TBarSeries(Chart1.Series[0]).Title;\r\nend.")
            : String(u"Variant c0, c3, c2, a, t;\r\n{\r\n  Chart1.Series[0].Clear;\r\n"
                     u"  c0 = Chart1.Series[0].Count;\r\n  Chart1.Series[0].Add(1, \"a\", clRed);\r\n"
                     u"  Chart1.Series[0].Add(2.5, \"b\", 0);\r\n  Chart1.Series[0].Add(3, \"c\", clBlue);\r\n"
                     u"  c3 = Chart1.Series[0].Count;\r\n  Chart1.Series[0].Delete(0);\r\n"
                     u"  c2 = Chart1.Series[0].Count;\r\n  Chart1.Series[0].Active = false;\r\n"
                     u"  a = Chart1.Series[0].Active;\r\n  TBarSeries(Chart1.Series[0]).Title = \"Ages\";\r\n"
                     u"  t = TBarSeries(Chart1.Series[0]).Title;\r\n}");
    ASSERT_EQ(s.Run(src), "") << U8(lang);
    EXPECT_EQ(s.Var(u"c0").AsInteger(), 0);
    EXPECT_EQ(s.Var(u"c3").AsInteger(), 3);
    EXPECT_EQ(s.Var(u"c2").AsInteger(), 2);
    EXPECT_FALSE(s.Var(u"a").AsBoolean());
    EXPECT_EQ(s.Str(u"t"), "Ages");
    TChartSeries* series = s.view.Chart()->Series(0);
    EXPECT_FALSE(series->Active());
    EXPECT_EQ(U8(series->Title()), "Ages");
    EXPECT_EQ(U8(series->XLabel(0)), "b");
    EXPECT_EQ(series->YValues()->Value(0), 2.5);
    EXPECT_EQ(series->PointColor(1), clBlue);
  }
}

TEST(ChartScript, WrongIndexesAndKindsAreScriptErrors) {
  const struct {
    const char* Body;
    // Text the error has to contain. An empty string is found in any result, so those cases check
    // only that the run failed.
    const char* Message;
  } cases[] = {
      {"o := Chart1.Series[0];", "out of bounds"},
      {"Chart1.AddSeries(csBar); o := Chart1.Series[1];", "out of bounds"},
      {"o := Chart1.SeriesData[0];", "out of bounds"},
      {"o := Chart1.SeriesData.Items[-1];", "out of bounds"},
      {"Chart1.AddSeries(csHorizArea);", "csHorizArea"},
      {"Chart1.AddSeries(1000);", "1000"},
      {"Chart1.AddSeries(csBar); Chart1.Series[0].Delete(3);", "out of bounds"},
      {"Chart1.AddSeries(csBar); o := 'ten'; Chart1.Series[0].Add(o, 'x', 0);", ""},
      {"Chart1.AddSeries(csBar); TBarSeries(Chart1.SeriesData).Title := 'x';", ""},
  };
  for (const auto& c : cases) {
    // A fresh chart for each case: the indexes are chosen for a chart that has no series until the
    // body adds one, so index 1 is the first invalid one after a single AddSeries.
    ChartScript s;
    const std::string r =
        s.Run(u"var o: Variant;\r\nbegin\r\n  " + Utf8ToString(c.Body) + u"\r\nend.");
    // Searching backwards from position 0 matches only at the start. The result must begin with
    // "run: ", so a script that succeeds and returns an empty text fails here too.
    EXPECT_EQ(r.rfind("run: ", 0), 0u) << c.Body << " -> " << r;
    EXPECT_NE(r.find(c.Message), std::string::npos) << c.Body << " -> " << r;
  }
  // Nothing half-done: the rejected kind added no series and no binding.
  ChartScript s;
  // The result is dropped on purpose, as only the state left behind matters here. csBar3D is a
  // valid name in scripts, yet AddSeries refuses it.
  s.Run(u"begin\r\n  Chart1.AddSeries(csBar3D);\r\nend.");
  // A successful AddSeries creates a series and its binding together, so both counts are checked:
  // one without the other would break their pairing by index.
  EXPECT_EQ(s.view.Chart()->SeriesCount(), 0);
  EXPECT_EQ(s.view.SeriesData()->Count(), 0);
}

TEST(ChartScript, ChartPropertyAndPublishedMembers) {
  ChartScript s;
  s.view.AddSeries(csLine);
  // The order inside the script matters: v takes DataType before the assignment, so it holds what
  // AddSeries had set, dtDBData, while the item itself ends as dtBandData.
  ASSERT_EQ(s.Run(u"var c, v: Variant;\r\nbegin\r\n  c := Chart1.Chart;\r\n  Chart1.Chart.View3D := False;\r\n"
                  u"  Chart1.IgnoreNulls := True;\r\n  v := Chart1.SeriesData[0].DataType;\r\n"
                  u"  Chart1.SeriesData[0].DataType := dtBandData;\r\nend."),
            "");
  EXPECT_EQ(VarToObject(s.Var(u"c")), s.view.Chart());
  EXPECT_FALSE(s.view.Chart()->View3D());
  EXPECT_TRUE(s.view.IgnoreNulls());
  EXPECT_EQ(s.Var(u"v").AsInteger(), dtDBData);
  EXPECT_EQ(s.view.SeriesData()->Items(0)->DataType(), dtBandData);
}
