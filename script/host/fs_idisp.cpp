/*
 * Carries out a script's access to a late-bound member: GetValue and DoSetValue collect the
 * evaluated parameters with Arguments, check the parent object with Target, and pass FName and
 * those values on to it.
 */
#include "script/host/fs_idisp.h"

#include "platform/automation/ComObj.h"
#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TfsOLEHelper, TfsLateBoundHelper)

TfsOLEHelper::TfsOLEHelper(const String& AName) : TfsLateBoundHelper(AName) {}

TVariantArgs TfsOLEHelper::Arguments() const {
  if (Count() > MaxArgs) throw EOleError(OleErrorMessage(DISP_E_BADPARAMCOUNT, FName));
  TVariantArgs args;
  args.reserve(static_cast<size_t>(Count()));
  for (Integer i = 0; i < Count(); ++i) args.push_back(Params(i)->Value());
  return args;
}

IDispatchObject* TfsOLEHelper::Target() const {
  // The mask drops modifier bits before the type is compared. A value of another type and a null
  // dispatch pointer both end in the error below.
  IDispatchObject* d = (FParentValue.VarType() & varTypeMask) == varDispatch ? FParentValue.AsDispatch() : nullptr;
  if (!d) throw EOleSysError(OleErrorMessage(DISP_E_UNKNOWNINTERFACE, FName), DISP_E_UNKNOWNINTERFACE);
  return d;
}

Variant TfsOLEHelper::GetValue() {
  const TVariantArgs args = Arguments();
  // Keep the object alive during the call even if the call drops the last other reference.
  const Variant keep = FParentValue;
  Variant r = Target()->Invoke(FName, args);
  // The member has already run by now, so skipping the result loses no side effect.
  if (!FNeedResult) return Variant();
  return r;
}

void TfsOLEHelper::DoSetValue(const Variant& Value) {
  const TVariantArgs args = Arguments();
  const Variant keep = FParentValue;
  Target()->SetProperty(FName, args, Value);
}
