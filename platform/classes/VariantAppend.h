#pragma once
// Appending to a string Variant in place (a loop that builds a string one piece at a time).
#include "platform/classes/Variants.h"

// Dest = Dest + Tail for two Unicode strings, done in place: when Dest holds a varUString that
// no other variant shares and Tail holds a Unicode string (varUString or varOleStr), Tail's
// characters are appended to Dest's own (its room grows by half, so a run of appends takes
// time linear in the final length) and true is returned; in every other case nothing changes
// and false is returned.
bool VarAppendString(Variant& Dest, const Variant& Tail);
