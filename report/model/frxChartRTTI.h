#pragma once
// The chart object's script module: the enumerations TfrxSeriesDataType and TfrxChartSeries,
// and the classes TfrxSeriesItem, TfrxSeriesData (Add, the default Items) and TfrxChartView
// (Chart, Series[i], SeriesData, SeriesCount, AddSeries).
#include "script/fs_iinterpreter.h"

namespace frxChartRTTI {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
};

// Places the module after the charting component's module / takes it out.
void Register();
void Unregister();

}  // namespace frxChartRTTI
