#pragma once
// Text helpers shared by the test programs.
#include <string>

#include "platform/rtl/Types.h"

// The UTF-8 form of a String, for comparing with narrow literals and for failure messages.
inline std::string U8(const String& s) { return StringToUtf8(s); }
