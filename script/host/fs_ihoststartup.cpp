/*
 * Hands the script core callbacks rather than finished objects: the hooks run when the core calls
 * them, and each factory builds a module for the script it is given.
 */
#include "script/host/fs_ihoststartup.h"

#include "platform/automation/ComObj.h"
#include "platform/ui/Dialogs.h"
#include "script/fs_ihost.h"
#include "script/host/fs_idialogsrtti.h"
#include "script/host/fs_idisp.h"
#include "script/host/fs_iformsrtti.h"
#include "script/host/fs_igraphicsrtti.h"

namespace {
// Has no lock, so the first start-up must not race with another thread.
bool gHostStarted = false;
}  // namespace

void fsHostStartup() {
  if (gHostStarted) return;
  // Set before the registrations, so a nested call returns at once.
  gHostStarted = true;
  // Must stay a reference: assignments to a copy would never reach the core.
  TfsHostHooks& hooks = fsHostHooks();
  hooks.ShowMessage = [](const String& Msg) { ShowMessage(Msg); };
  hooks.CreateOleObject = [](const String& ClassName) { return CreateOleObject(ClassName); };
  hooks.MakeLateBoundMember = [](const String& Name) -> TfsLateBoundHelper* { return new TfsOLEHelper(Name); };
  // The core keeps these modules' places among its own; registering fills them.
  fsRegisterModule(u"fs_igraphicsrtti",
                   [](TfsScript* s) -> TfsRTTIModule* { return new fs_igraphicsrtti::TFunctions(s); });
  // The module classes share the name TFunctions, so the namespace alone selects the right one.
  fsRegisterModule(u"fs_iformsrtti", [](TfsScript* s) -> TfsRTTIModule* { return new fs_iformsrtti::TFunctions(s); });
  fsRegisterModule(u"fs_idialogsrtti",
                   [](TfsScript* s) -> TfsRTTIModule* { return new fs_idialogsrtti::TFunctions(s); });
}

bool fsHostStarted() { return gHostStarted; }
