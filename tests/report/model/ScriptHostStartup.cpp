// The report model's tests run report scripts as the programs run them, with the script host
// bindings (forms, dialogs, graphics, automation objects) that the engine's start-up starts:
// started before any test makes a script.
#include "script/host/fs_ihoststartup.h"

namespace {
const bool kHostStarted = (fsHostStartup(), true);
}  // namespace
