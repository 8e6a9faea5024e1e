/*
 * Gives report scripts the check-box object's two enumerations and its view class; Register hands
 * the module list a function that builds the module for a script, and Unregister removes it by the
 * same name.
 */
#include "report/model/frxChBoxRTTI.h"

#include "report/model/frxChBox.h"

namespace frxChBoxRTTI {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  AScript->AddEnum(u"TfrxCheckStyle", u"csCross, csCheck, csLineCross, csPlus");
  AScript->AddEnum(u"TfrxUncheckStyle", u"usEmpty, usCross, usLineCross, usMinus");
  AScript->AddClass(TfrxCheckBoxView::StaticClass(), u"TfrxView");
}

void Register() {
  fsRegisterModule(u"frxChBoxRTTI", [](TfsScript* s) -> TfsRTTIModule* { return new TFunctions(s); }, u"fs_iinirtti");
}

void Unregister() { fsUnregisterModule(u"frxChBoxRTTI"); }

}  // namespace frxChBoxRTTI
