#include "script/fs_icpp.h"

extern const char fsGrammarCppscript[];

String fsCppScriptGrammar() { return Utf8ToString(fsGrammarCppscript); }
