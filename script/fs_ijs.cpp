/*
 * Turns the built-in UTF-8 JScript grammar into a String on each call.
 */
#include "script/fs_ijs.h"

extern const char fsGrammarJscript[];

String fsJScriptGrammar() { return Utf8ToString(fsGrammarJscript); }
