// The registered series kinds and the creation of new series.
#include "platform/chart/ChartKinds.h"

#include "platform/rtl/SysUtils.h"

namespace {

// Keeps one table of series classes with their descriptions. RegisterChartSeries fills it and the
// lookups scan it in order, while CreateNewSeries does not consult it and accepts any creatable
// series class.
struct TSeriesEntry {
  TChartSeriesClass Class;
  String Description;
};

std::vector<TSeriesEntry>& Entries() {
  static std::vector<TSeriesEntry> entries;
  return entries;
}

}  // namespace

const std::vector<TChartSeriesClass>& RegisteredSeriesClasses() {
  // One vector is refilled on each call, so a loop over the returned reference must not call this
  // function again.
  static std::vector<TChartSeriesClass> classes;
  classes.clear();
  for (const TSeriesEntry& e : Entries()) classes.push_back(e.Class);
  return classes;
}

String GetSeriesDescription(TChartSeriesClass SeriesClass) {
  for (const TSeriesEntry& e : Entries())
    if (e.Class == SeriesClass) return e.Description;
  return String();
}

void RegisterChartSeries(TChartSeriesClass SeriesClass, const String& Description) {
  RegisterClass(SeriesClass);
  for (TSeriesEntry& e : Entries())
    if (e.Class == SeriesClass) {
      e.Description = Description;
      return;
    }
  Entries().push_back({SeriesClass, Description});
}

TChartSeries* CreateNewSeries(TCustomChart* Chart, TChartSeriesClass SeriesClass, TClass FunctionClass) {
  if (FunctionClass) throw EInvalidOperation(u"Series functions are not available");
  if (!Chart || !SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::StaticClass()) || !SeriesClass->Factory)
    throw EInvalidOperation(u"Not a series class");
  // The lowest free number among the chart's components.
  String name;
  // Gaps are reused: with Series1 and Series3 present, the loop stops at n = 2.
  for (Integer n = 1;; ++n) {
    name = u"Series" + IntToStr(n);
    if (!Chart->FindComponent(name)) break;
  }
  auto* s = static_cast<TChartSeries*>(SeriesClass->Create(Chart));
  s->SetName(name);
  // The constructor has already passed the series to AddSeries, because its owner is a chart.
  Chart->AddSeries(s);
  return s;
}
