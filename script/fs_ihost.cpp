#include "script/fs_ihost.h"

#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TfsLateBoundHelper, TfsCustomHelper)

TfsLateBoundHelper::TfsLateBoundHelper(const String& AName) : TfsCustomHelper(AName, fvtVariant, String()) {}

Variant TfsLateBoundHelper::GetValue() { fsRaiseNeedsHost(FName); }

void TfsLateBoundHelper::DoSetValue(const Variant&) { fsRaiseNeedsHost(FName); }

TfsHostHooks& fsHostHooks() {
  static TfsHostHooks hooks;
  return hooks;
}

void fsRaiseNeedsHost(const String& What) {
  throw Exception(What + u" needs the script host bindings, which this program has not started");
}
