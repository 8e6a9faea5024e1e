#pragma once
// The CppScript language: its grammar text, compiled into the library from resources/script.
#include "platform/rtl/Types.h"

String fsCppScriptGrammar();
