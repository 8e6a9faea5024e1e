#pragma once
// The forms and controls module: modal results, cursors, border styles, key codes,
// alignments, the control sets and enumerations, the control, form, data module and
// application classes with their members and events, and the object Application.
//
// Events are available exactly where they are registered here (with the adapters of
// fs_ievents): a host event that is not listed, such as an edit's OnChange, is not a member
// scripts can name. Published properties (Caption, Left, Text, Items, Checked ...) come from
// the reflection registry. A form's Hide and Show run the form's own operations (they are
// registered on TCustomForm, whose branch is found first for forms); Show brings the form to
// the front, Close runs the close query, the close event and then the close action.
#include "script/fs_iinterpreter.h"

namespace fs_iformsrtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
  void SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

}  // namespace fs_iformsrtti
