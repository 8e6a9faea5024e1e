#pragma once
// The registry of script languages. A language is one grammar text (an XML document) stored
// under its name; the four languages of the engine are registered when the registry is first
// used, in the order PascalScript, C++Script, BasicScript, JScript.
#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"

// Stores the grammar under Name; an existing entry of that name (ignoring case) is replaced in
// place, otherwise the entry is appended.
void RegisterGrammar(const String& Name, const String& Grammar);
// The grammar text of the named language (name ignoring case); an unknown name raises an
// Exception with SLangNotFound formatted with the name.
String FindGrammar(const String& Name);
// Clears List and adds the registered names in registration order, leaving out names that
// begin with '@' (usable by name but hidden from language choosers).
void ListGrammarNames(TStrings* List);
