#pragma once
// The registry of script languages. A language is one grammar text (an XML document) stored
// under its name; the four languages of the engine are registered when the registry is first
// used, in the order PascalScript, C++Script, BasicScript, JScript.
#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"

// Stores the grammar under Name; an existing entry of that name (ignoring case) is replaced in
// place, otherwise the entry is appended.
void RegisterGrammar(const String& Name, const String& Grammar);
// Changes whenever RegisterGrammar stores a grammar; a grammar prepared earlier under the
// same name is out of date once this differs from the value it was prepared with.
unsigned GrammarRegistryVersion();
// The grammar text of the named language (name ignoring case); an unknown name raises an
// Exception with SLangNotFound formatted with the name.
String FindGrammar(const String& Name);
// Clears List and adds the registered names in registration order, leaving out names that
// begin with '@' (usable by name but hidden from language choosers).
void ListGrammarNames(TStrings* List);

// ---------------------------------------------------------------------------------------
// Type rules, literals and declaration strings (shared by the compiler and the run time).
#include "platform/classes/Variants.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iinterpreter.h"

class TfsXMLItem;

// The kind of the item the script finds under the name; fvtClass when there is none.
TfsVarType VarTypeOfTypeName(const String& TypeName, const TfsScript* Script);
// Both names registered classes, and the class of Name2 is or descends from that of Name1.
// The ancestors the script registers a class with count too (see ScriptClassDescends).
bool ClassDescendsFrom(const String& Name1, const String& Name2, const TfsScript* Script);
// Whether the script registers Cls (or, when it does not, Cls's nearest registered host
// ancestor) under a chain of ancestor names that reaches Target. A host class may sit
// elsewhere in the host's tree than the script places it: a string list is persistent to
// scripts although the host's string list is not.
bool ScriptClassDescends(const TfsScript* Script, TClass Cls, TClass Target);
bool TypeAcceptsValue(const TfsTypeRec& Expected, const TfsTypeRec& Given, const TfsScript* Script);
// As TypeAcceptsValue, except that an integer target refuses a float value.
bool VariableAcceptsValue(const TfsCustomVariable* Target, const TfsCustomVariable* Value,
                          const TfsScript* Script);
// Whether the script knows TypeName as a set type (registered with AddEnumSet).
bool IsSetTypeName(const String& TypeName, const TfsScript* Script);
// The bits of a set value. A set constructor's value is an array of its elements, a range
// being lower bound, Null, upper bound (TfsSetExpression); the result is the union of the
// elements' bits, a range taking every single bit from its lower to its upper bound. Any
// other value is taken as the bits already. An element that is no number raises the
// Variant conversion error; an array of more than one dimension raises EVariantError.
Integer VariantToSetBits(const Variant& Value);
// An intermediate-code literal: '' quoted string, integer (decimal or $hex), or float.
Variant LiteralToVariant(const String& Text);
// "function Name(a: T; var b: T = 1): R" into a new variable owning its parameters.
TfsCustomVariable* ParseDeclarationString(const String& Declaration, TfsScript* Script);

// One argument of a host routine with a variable argument list.
struct TfsConstArg {
  enum TTag { vtInteger, vtBoolean, vtChar, vtExtended, vtString, vtPointer, vtPChar, vtObject, vtClass,
              vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant, vtInterface, vtWideString,
              vtInt64, vtUnicodeString };
  TTag Tag = vtInteger;
  Variant Value;  // the argument's value in its natural Variant form
};
using TfsConstArgs = std::vector<TfsConstArg>;
Variant ConstArgToVariant(const TfsConstArg& Arg);
void VariantArrayToConstArgs(const Variant& V, TfsConstArgs& A);
void FreeConstArgs(TfsConstArgs& A);

// ---------------------------------------------------------------------------------------
// Designer support.

// "line:col" to (X = col, Y = line); "" gives (0, 0); other text raises the conversion error.
TPoint ParseLineColumn(const String& Text);
// Functions by category, classes with members, enumeration types, variables and constants.
void BuildScopeXML(TfsScript* Script, TfsXMLItem* Root, bool FunctionsOnly = false);
// The members of every registered class that AClass inherits from.
void BuildMembersXML(TfsScript* Script, TClass AClass, TfsXMLItem* Root);
