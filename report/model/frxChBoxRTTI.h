#pragma once
// The check-box object's script module: the enumerations TfrxCheckStyle and TfrxUncheckStyle
// and the class TfrxCheckBoxView (its published properties) for report scripts.
#include "script/fs_iinterpreter.h"

namespace frxChBoxRTTI {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);
};

// Places the module after the ini-file module of the module list / takes it out.
void Register();
void Unregister();

}  // namespace frxChBoxRTTI
