// The host bindings' tests run with the host started, as the report engine's start-up starts
// it for the programs: before any test makes a script.
#include "script/host/fs_ihoststartup.h"

namespace {
const bool kHostStarted = (fsHostStartup(), true);
}  // namespace
