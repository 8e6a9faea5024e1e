/*
 * Turns the built-in UTF-8 PascalScript grammar into a String on each call.
 */
#include "script/fs_ipascal.h"

extern const char fsGrammarPascalscript[];

String fsPascalScriptGrammar() { return Utf8ToString(fsGrammarPascalscript); }
