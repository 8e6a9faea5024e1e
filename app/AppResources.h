#pragma once
// The pictures compiled in from resources/app, found by name.
#include <string_view>

// The bytes of the compiled-in resource named Name; empty when there is none.
std::string_view FindAppResource(const char* Name);
