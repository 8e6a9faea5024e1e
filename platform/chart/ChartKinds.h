#pragma once
// The series kinds: the series classes registered with their descriptions ("Line",
// "Horiz. Bar" ...), and CreateNewSeries, which makes an owned, uniquely named series in a
// chart. The series gallery (platform/chart/gallery) shows the registered kinds.
#include <vector>

#include "platform/chart/Chart.h"

// The registered series classes in registration order (the eleven kinds).
const std::vector<TChartSeriesClass>& RegisteredSeriesClasses();
// The description of a series class ("Line", "Horiz. Bar" ...); "" for an unregistered class.
String GetSeriesDescription(TChartSeriesClass SeriesClass);
// Registers (or renames) a series class with its description; it is also put into the class
// registry so that chart streams can create it.
void RegisterChartSeries(TChartSeriesClass SeriesClass, const String& Description);

// Creates a series of SeriesClass owned by Chart, named "Series" and the lowest number no
// component of the chart uses, and attaches it to the chart. FunctionClass is accepted for
// callers that pass the gallery's answer through; this component has no function classes,
// so it must be nullptr (EInvalidOperation otherwise). Raises EInvalidOperation for a class
// that is not a creatable series class.
TChartSeries* CreateNewSeries(TCustomChart* Chart, TChartSeriesClass SeriesClass,
                              TClass FunctionClass = nullptr);
