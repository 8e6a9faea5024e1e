/*
 * Hands out the BasicScript grammar, converted from UTF-8 to a String.
 */
#include "script/fs_ibasic.h"

extern const char fsGrammarBasicscript[];

String fsBasicScriptGrammar() { return Utf8ToString(fsGrammarBasicscript); }
