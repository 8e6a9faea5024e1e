#pragma once
// The script engine's message texts. They are process-wide variables, not constants: the
// report library replaces them at its start-up with the texts of its own string table.
#include "platform/rtl/Types.h"

extern String SLangNotFound;       // "Language '%s' not found" (the language name)
extern String SInvalidLanguage;    // "Invalid language definition"
extern String SIdRedeclared;       // "Identifier redeclared: " (the name follows)
extern String SUnknownType;        // "Unknown type: " (the type name follows)
extern String SIncompatibleTypes;  // "Incompatible types"
extern String SIdUndeclared;       // "Undeclared identifier: " (the name follows)
extern String SClassRequired;      // "Class type required"
extern String SIndexRequired;      // "Index required"
extern String SStringError;        // "Strings doesn't have properties or methods"
extern String SClassError;         // "Class %s does not have a default property" (class name)
extern String SArrayRequired;      // "Array type required"
extern String SVarRequired;        // "Variable required"
extern String SNotEnoughParams;    // "Not enough actual parameters"
extern String STooManyParams;      // "Too many actual parameters"
extern String SLeftCantAssigned;   // "Left side cannot be assigned to"
extern String SForError;           // "For loop variable must be numeric variable"
extern String SEventError;         // "Event handler must be a procedure"
