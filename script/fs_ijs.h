#pragma once
// The JScript language: its grammar text, compiled into the library from resources/script.
#include "platform/rtl/Types.h"

String fsJScriptGrammar();
