// Checking bytes for well-formed UTF-8.
#pragma once

#include <string_view>

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short. Runs of ASCII are checked eight bytes at a time.
bool IsValidUtf8(std::string_view Bytes);
