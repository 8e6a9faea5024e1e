#pragma once
// A member of an automation object reached late-bound, by name: reading it calls the member
// (or reads the property), writing it puts the property.
#include "script/fs_iinterpreter.h"

class TfsOLEHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsOLEHelper, TfsCustomHelper)
 public:
  explicit TfsOLEHelper(const String& AName);
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;

  // Most arguments one call can pass.
  static constexpr Integer MaxArgs = 64;

 private:
  TVariantArgs Arguments() const;
  IDispatchObject* Target() const;
};
