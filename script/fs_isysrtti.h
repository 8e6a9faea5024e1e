#pragma once
// The built-in vocabulary of every script: the basic type names, constants, the exception
// variables, the string and array helpers and the 68 built-in functions. ShowMessage and
// CreateOleObject reach the user and the automation objects through the host's hooks
// (script/fs_ihost.h); without the host they raise an error that says so.
#include "script/fs_iinterpreter.h"

class TfsSysFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TfsSysFunctions, TfsRTTIModule)
 public:
  explicit TfsSysFunctions(TfsScript* AScript);

 private:
  Variant CallMethod1(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod2(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod3(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod4(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod5(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod6(const String& MethodName, TfsMethodHelper* Caller);
  Variant CallMethod7(const String& MethodName, TfsMethodHelper* Caller);
  String FCatConv, FCatDate, FCatFormat, FCatMath, FCatOther, FCatStr;
};
