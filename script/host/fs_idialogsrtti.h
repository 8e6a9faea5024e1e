#pragma once
// The dialogs module: the option sets and enumerations of the common dialogs and message
// boxes, TCommonDialog.Execute with the open, save, colour, font, print and printer-setup
// dialogs (their options, file names, fonts and page ranges are published properties), and
// the free functions MessageDlg, InputBox and InputQuery. Everything goes through the dialog
// service, so tests answer the dialogs.
//
// MessageDlg takes its buttons as an integer bit set (bit i = the i-th name of
// TMsgDlgButtons); an empty set shows an OK button, and a dialog type outside the list shows
// a plain box (mtCustom).
#include "script/fs_iinterpreter.h"

namespace fs_idialogsrtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
};

}  // namespace fs_idialogsrtti
