#pragma once
// The charting component's script module: the type TChartValue, eighteen enumerations of the
// chart and its pens, and the chart control, its parts and the common series classes, with
// the series members Clear, Delete, Count, Add and Active and the bar series' Title.
#include "script/fs_iinterpreter.h"

namespace fs_ichartrtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
  void SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

// Places the module after the check box's module of the module list / takes it out.
void Register();
void Unregister();

}  // namespace fs_ichartrtti
