#pragma once
// A member of an automation object reached late-bound, by name: reading it calls the member
// (or reads the property), writing it puts the property. The compiler makes these through the
// host hook MakeLateBoundMember (script/fs_ihost.h).
#include "platform/classes/Variants.h"
#include "script/fs_ihost.h"

class TfsOLEHelper : public TfsLateBoundHelper {
  FENWIC_CLASS(TfsOLEHelper, TfsLateBoundHelper)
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
