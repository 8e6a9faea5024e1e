#pragma once
// The password prompt of protected templates. The model shows no window (windows belong to
// the engine library and above), so the engine library installs the prompt at its start-up.
#include <functional>

#include "platform/rtl/Types.h"

// Asks the user for a template's password: true with the typed text in Password, false when
// the user cancelled. Unset (no engine library started), no one is asked and a protected
// template is refused as with a wrong password.
extern std::function<bool(String& Password)> frxAskPassword;
