#pragma once
// The report library's script module: the report constants, enumerations (made from the
// library's own types), the report classes with their public members that are not published
// properties, the process-wide variables object and the date-part and aggregate functions.
// One method handler, one getter and one setter answer every call, choosing the branch by the
// class that registered the member and then by the member's upper-case name.
#include "report/model/frxUnicodeUtils.h"
#include "script/fs_iinterpreter.h"

namespace frxClassRTTI {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
  void SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

// Places the module after the forms module of the module list / takes it out.
void Register();
void Unregister();

}  // namespace frxClassRTTI
