#pragma once
// What the script core asks of the host bindings (the library script_host: forms, dialogs,
// graphics, automation objects), which fill these hooks when they start (fsHostStartup in
// script/host/fs_ihoststartup.h). The core builds and runs without them: unset, a built-in
// function that needs the host raises an error that says so, and a late-bound member
// ("V.Name" on a Variant) compiles as a TfsLateBoundHelper, which raises that error when it is
// read or written.
#include "platform/classes/Variants.h"
#include "platform/rtl/Types.h"
#include "script/fs_iinterpreter.h"

// A member of an object reached late-bound, by name, through a Variant. The compiler makes one
// per name of such a chain (with a parameter per argument); the host's helper derives from it
// and calls the object.
class TfsLateBoundHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsLateBoundHelper, TfsCustomHelper)
 public:
  explicit TfsLateBoundHelper(const String& AName);
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;
};

struct TfsHostHooks {
  // The built-in ShowMessage: shows the text to the user.
  void (*ShowMessage)(const String& Msg) = nullptr;
  // The built-in CreateOleObject: the automation object its name (ProgID) makes.
  Variant (*CreateOleObject)(const String& ClassName) = nullptr;
  // The member Name of a late-bound chain, as the compiler meets it.
  TfsLateBoundHelper* (*MakeLateBoundMember)(const String& Name) = nullptr;
};

// The process-wide hooks; filled once at the host's start-up, before scripts run, and only
// read after.
TfsHostHooks& fsHostHooks();

// The error a function or member raises when the host bindings have not been started.
[[noreturn]] void fsRaiseNeedsHost(const String& What);
