/*
 * Holds the process-wide list of script grammars and the rules the script engine applies to types,
 * literals and declarations. Declaration text runs through a small scanner into
 * ParseDeclarationString, which resolves type names against the script and turns default values
 * into variants. Other routines convert variants to set masks and argument lists, test whether one
 * type accepts another, and write a script's scope into an XML tree. The grammar list and its
 * version counter are the shared state, and the counter is raised after each registration.
 */
#include "script/fs_itools.h"

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "script/fs_ibasic.h"
#include "script/fs_iconst.h"
#include "script/fs_icpp.h"
#include "script/fs_ijs.h"
#include "script/fs_ipascal.h"

namespace {

// Entries "name=grammar", in registration order.
TStringList* CreateLanguageList() {
  auto* list = new TStringList;
  list->Add(u"PascalScript=" + fsPascalScriptGrammar());
  list->Add(u"C++Script=" + fsCppScriptGrammar());
  list->Add(u"BasicScript=" + fsBasicScriptGrammar());
  list->Add(u"JScript=" + fsJScriptGrammar());
  return list;
}

// The list is built on the first call, so the four built-in grammars are in place before a lookup
// or registration touches it. Callers borrow the pointer; the static keeps ownership.
TStringList* LanguageList() {
  static std::unique_ptr<TStringList> list(CreateLanguageList());
  return list.get();
}

// Compares only the text before the first '=', ignoring case. An entry without '=' is passed over,
// and -1 means not found.
Integer IndexOfLanguage(TStringList* list, const String& Name) {
  for (Integer i = 0; i < list->Count(); ++i) {
    const String& entry = list->StringRef(i);
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && AnsiSameText(StringView(entry).substr(0, eq), Name)) return i;
  }
  return -1;
}

std::atomic<unsigned> RegistryVersion{0};

}  // namespace

// The acquire load pairs with the release in RegisterGrammar: whoever sees a new number also sees
// the list change made before it.
unsigned GrammarRegistryVersion() { return RegistryVersion.load(std::memory_order_acquire); }

// An existing name has its grammar replaced in place and keeps its position; a new one goes to the
// end. Name must not contain '=', because lookups cut the entry at the first one.
void RegisterGrammar(const String& Name, const String& Grammar) {
  TStringList* list = LanguageList();
  const Integer i = IndexOfLanguage(list, Name);
  if (i >= 0)
    list->SetStrings(i, Name + u"=" + Grammar);
  else
    list->Add(Name + u"=" + Grammar);
  // Raised after the list changes. Raised earlier, a reader could pair the new number with the old
  // grammar.
  RegistryVersion.fetch_add(1, std::memory_order_acq_rel);
}

String FindGrammar(const String& Name) {
  TStringList* list = LanguageList();
  const Integer i = IndexOfLanguage(list, Name);
  if (i < 0) throw Exception(Format(SLangNotFound, {Name}));
  const String& entry = list->StringRef(i);
  // Cutting at the first '=' leaves later ones in the grammar text intact.
  return entry.substr(entry.find(u'=') + 1);
}

void ListGrammarNames(TStrings* List) {
  TStringList* list = LanguageList();
  List->Clear();
  for (Integer i = 0; i < list->Count(); ++i) {
    const String& entry = list->StringRef(i);
    const String name = entry.substr(0, entry.find(u'='));
    // Names that begin with '@' stay out of the listing, though FindGrammar still finds them.
    if (name.empty() || name[0] != u'@') List->Add(name);
  }
}

// ---------------------------------------------------------------------------------------
// Type rules, literals and declaration strings.

#include "script/fs_xml.h"

// A name the script doesn't know, or a missing script, yields fvtClass, so undeclared types are
// treated as classes.
TfsVarType VarTypeOfTypeName(const String& TypeName, const TfsScript* Script) {
  if (!Script) return fvtClass;
  TfsCustomVariable* v = Script->Find(TypeName);
  return v ? v->Typ() : fvtClass;
}

bool IsSetTypeName(const String& TypeName, const TfsScript* Script) {
  if (!Script || TypeName.empty()) return false;
  auto* t = dynamic_cast<TfsTypeVariable*>(Script->Find(TypeName));
  return t && t->IsSet();
}

// A plain value is taken as the finished mask. In an array, elements are ORed together, so
// duplicates do no harm, and a Null between two elements marks a range: [1, Null, 8] sets 1, 2, 4
// and 8, giving 15.
Integer VariantToSetBits(const Variant& Value) {
  if (!Value.IsArray()) return Value.AsInteger();
  if (Value.ArrayDimCount() != 1) throw EVariantError(u"A set value must be a one-dimensional array");
  const Integer lo = Value.ArrayLowBound(1), hi = Value.ArrayHighBound(1);
  std::uint32_t bits = 0;
  for (Integer i = lo; i <= hi; ++i) {
    const Variant e = Value.GetElement({i});
    // A Null counts as a range marker only if an upper bound follows it.
    if (i + 2 <= hi && Value.GetElement({i + 1}).IsNull()) {
      // A range of elements: every single bit between the bounds (an empty range when the
      // lower bound is above the upper one).
      const Int64 first = e.AsInteger();
      const Int64 last = Value.GetElement({i + 2}).AsInteger();
      for (int b = 0; b < 32; ++b) {
        // Going through Integer makes bit 31 negative, as AsInteger delivers it, so the bounds and
        // the bit compare on the same signed scale.
        const Int64 v = static_cast<Int64>(static_cast<Integer>(std::uint32_t(1) << b));
        if (v >= first && v <= last) bits |= std::uint32_t(1) << b;
      }
      // Together with the loop's own step this passes the lower bound, the Null and the upper
      // bound.
      i += 2;
      continue;
    }
    bits |= static_cast<std::uint32_t>(e.AsInteger());
  }
  return static_cast<Integer>(bits);
}

// Name1 is the ancestor and Name2 the class being tested; equal classes pass. Both names must be
// registered in the script, otherwise the answer is false.
bool ClassDescendsFrom(const String& Name1, const String& Name2, const TfsScript* Script) {
  if (!Script) return false;
  TfsClassVariable* c1 = Script->FindClass(Name1);
  TfsClassVariable* c2 = Script->FindClass(Name2);
  if (!c1 || !c2) return false;
  return c2->ClassRef()->InheritsFrom(c1->ClassRef()) ||
         ScriptClassDescends(Script, c2->ClassRef(), c1->ClassRef());
}

// Climbs the native parents of Cls to the nearest class registered in the script, then follows the
// ancestor names declared there. This finds relations that exist in the script's registrations but
// not in the native hierarchy.
bool ScriptClassDescends(const TfsScript* Script, TClass Cls, TClass Target) {
  if (!Script || !Target) return false;
  for (TClass c = Cls; c; c = c->Parent) {
    const TfsClassVariable* e = Script->FindClass(String(c->Name));
    // A registered entry counts only if it refers to this very class, not to another one of the
    // same name.
    if (!e || e->ClassRef() != c) continue;
    // The depth limit ends the walk if ancestor names form a cycle.
    for (Integer depth = 0; e && depth < 256; ++depth) {
      if (e->ClassRef() == Target) return true;
      if (e->Ancestor().empty()) break;
      e = Script->FindClass(e->Ancestor());
    }
    return false;
  }
  return false;
}

// The relation is not symmetric: an integer accepts an enum, but a float does not. Class checks go
// through ClassDescendsFrom, and arrays match without comparing element types.
bool TypeAcceptsValue(const TfsTypeRec& Expected, const TfsTypeRec& Given, const TfsScript* Script) {
  const TfsVarType g = Given.Typ;
  switch (Expected.Typ) {
    case fvtInt:
    case fvtInt64:
      return g == fvtInt || g == fvtFloat || g == fvtVariant || g == fvtEnum || g == fvtInt64;
    case fvtFloat: return g == fvtInt || g == fvtFloat || g == fvtVariant || g == fvtInt64;
    case fvtBool: return g == fvtBool || g == fvtVariant;
    case fvtChar:
    case fvtString: return g == fvtChar || g == fvtString || g == fvtVariant;
    case fvtClass:
      return g == fvtVariant || (g == fvtClass && ClassDescendsFrom(Expected.TypeName, Given.TypeName, Script));
    case fvtArray: return g == fvtArray || g == fvtVariant;
    case fvtVariant: return true;
    case fvtEnum:
      // Integers fit any enum, while two enums must share a type name, compared without case.
      return g == fvtInt || g == fvtVariant || g == fvtInt64 ||
             (g == fvtEnum && SameText(Expected.TypeName, Given.TypeName));
    case fvtConstructor: return false;
  }
  return false;
}

// Stricter than TypeAcceptsValue in one case: an fvtInt target refuses a float. An fvtInt64 target
// still takes one.
bool VariableAcceptsValue(const TfsCustomVariable* Target, const TfsCustomVariable* Value, const TfsScript* Script) {
  if (Target->Typ() == fvtInt && Value->Typ() == fvtFloat) return false;
  return TypeAcceptsValue(TfsTypeRec{Target->Typ(), Target->TypeName()}, TfsTypeRec{Value->Typ(), Value->TypeName()},
                          Script);
}

// Picks the narrowest fitting kind: 2147483647 becomes an Integer, 2147483648 an Int64 and 1.5 a
// double. Empty text gives Null, which ParseDeclarationString reads as no default.
Variant LiteralToVariant(const String& Text) {
  if (Text.empty()) return NullVariant;
  // Only the outer quotes are removed; doubled inner quotes have already been joined by
  // TDeclScanner::Quoted. A lone quote gives an empty string.
  if (Text[0] == u'\'') return Variant(Text.size() >= 2 ? Text.substr(1, Text.size() - 2) : String());
  Int64 i = 0;
  if (TryStrToInt64(Text, i)) {
    if (i > 2147483647LL || i < -2147483648LL) return Variant(i);
    return Variant(static_cast<Integer>(i));
  }
  // Works on a copy of the settings so that a literal's '.' parses under any locale and the global
  // settings stay untouched.
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = u'.';
  return Variant(static_cast<double>(StrToFloat(Text, fs)));
}

namespace {

// A small tokenizer over a declaration text.
class TDeclScanner {
 public:
  TDeclScanner(const String& s, bool extended) : FText(s), FExtended(extended) {}
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] <= u' ') ++FPos;
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos >= FText.size();
  }
  // Moves past blanks as a side effect. At the end it returns 0, which equals none of the
  // delimiters the parser tests for.
  Char Peek() {
    SkipBlanks();
    return FPos < FText.size() ? FText[FPos] : Char(0);
  }
  // Doesn't pass over blanks itself, so call it after Peek, which has already stopped on the
  // character to drop.
  void Skip() {
    if (FPos < FText.size()) ++FPos;
  }
  bool IsIdent(Char c, bool first) const {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_') return true;
    if (!first && c >= u'0' && c <= u'9') return true;
    return FExtended && c >= 128 && c <= 255;
  }
  // Returns an empty string, consuming only blanks, when no identifier starts here. The parser
  // relies on this to stop on malformed text.
  String Word() {
    SkipBlanks();
    const size_t start = FPos;
    if (FPos < FText.size() && IsIdent(FText[FPos], true))
      while (FPos < FText.size() && IsIdent(FText[FPos], false)) ++FPos;
    return FText.substr(start, FPos - start);
  }
  // Takes '$' with hex digits, or digits and dots. A minus sign is not part of the number; the
  // caller handles it.
  String Number() {
    SkipBlanks();
    const size_t start = FPos;
    if (FPos < FText.size() && FText[FPos] == u'$') {
      // Characters from 128 up are tested as 0, because isxdigit is defined only for unsigned char
      // values and EOF.
      ++FPos;
      while (FPos < FText.size() && std::isxdigit(static_cast<int>(FText[FPos] < 128 ? FText[FPos] : 0))) ++FPos;
    } else {
      while (FPos < FText.size() && ((FText[FPos] >= u'0' && FText[FPos] <= u'9') || FText[FPos] == u'.')) ++FPos;
    }
    return FText.substr(start, FPos - start);
  }
  // Keeps the outer quotes and joins doubled inner ones, so 'it''s' returns as 'it's', ready for
  // LiteralToVariant. If the text ends before the closing quote, one is still appended.
  String Quoted() {
    SkipBlanks();
    if (FPos >= FText.size() || FText[FPos] != u'\'') return String();
    String r = u"'";
    ++FPos;
    while (FPos < FText.size()) {
      if (FText[FPos] == u'\'') {
        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
          r += u'\'';
          FPos += 2;
          continue;
        }
        ++FPos;
        break;
      }
      r += FText[FPos++];
    }
    return r + u"'";
  }

 private:
  // Held by value, so a scanner can be built over a temporary such as the result-type tail in
  // ParseDeclarationString.
  String FText;
  bool FExtended;
  size_t FPos = 0;
};

}  // namespace

// Builds a variable with its parameters from text such as "function F(A, B: Integer = 3): String".
// The result is allocated here and handed to the caller. Malformed parameter text raises nothing
// here: parsing stops, and the parameters added so far are kept.
TfsCustomVariable* ParseDeclarationString(const String& Declaration, TfsScript* Script) {
  TDeclScanner sc(Declaration, Script && Script->ExtendedCharset());
  String kind = sc.Word();
  bool isMacro = false;
  // The prefix is joined to the kind, so "macrofunction" is flagged as a macro and then handled as
  // "function".
  if (LowerCase(kind).rfind(u"macro", 0) == 0) {
    isMacro = true;
    kind = kind.substr(5);
  }
  const bool isFunc = SameText(kind, u"function");
  const String name = sc.Word();
  String typeName;
  if (isFunc) {
    // Parameters have colons too, so the result type is sought after the last one. A separate
    // scanner reads it, leaving the main one in front of the parameter list.
    const size_t colon = Declaration.rfind(u':');
    if (colon != String::npos) {
      TDeclScanner ts(Declaration.substr(colon + 1), Script && Script->ExtendedCharset());
      typeName = ts.Word();
    }
  }
  auto* result = new TfsCustomVariable(name, VarTypeOfTypeName(typeName, Script), typeName);
  result->SetIsMacro(isMacro);
  if (sc.Peek() != u'(') return result;
  sc.Skip();
  while (!sc.AtEnd()) {
    if (sc.Peek() == u')') break;
    // Reset for each group; a leading "var" applies to all names up to the next colon.
    bool byRef = false;
    std::vector<String> names;
    String w = sc.Word();
    if (SameText(w, u"var")) {
      byRef = true;
      w = sc.Word();
    } else if (SameText(w, u"const")) {
      w = sc.Word();
    }
    if (w.empty()) break;
    names.push_back(w);
    while (sc.Peek() == u',') {
      sc.Skip();
      const String n = sc.Word();
      if (n.empty()) break;
      names.push_back(n);
    }
    if (sc.Peek() != u':') break;  // names without a type are dropped
    sc.Skip();
    const String ptype = sc.Word();
    Variant def = NullVariant;
    if (sc.Peek() == u'=') {
      sc.Skip();
      const Char c = sc.Peek();
      if ((c >= u'0' && c <= u'9') || c == u'$') {
        def = LiteralToVariant(sc.Number());
      } else if (c == u'\'') {
        def = LiteralToVariant(sc.Quoted());
      } else if (c == u'-') {
        sc.Skip();
        // Number takes no sign, so "-5" is read as 5 and then negated.
        def = VarNeg(LiteralToVariant(sc.Number()));
      } else {
        // A named default is resolved once, to the value it has during parsing. An unknown name
        // leaves Null, and the parameter then has no default.
        const String id = sc.Word();
        TfsCustomVariable* v = Script && !id.empty() ? Script->Find(id) : nullptr;
        if (v) def = v->Value();
      }
    }
    const TfsVarType pt = VarTypeOfTypeName(ptype, Script);
    for (size_t i = 0; i < names.size(); ++i) {
      // Only the last name of a group receives the default: in "A, B: Integer = 3", B gets 3 and A
      // stays without one.
      const bool last = i + 1 == names.size();
      auto* p = new TfsParamItem(names[i], pt, ptype, last && !def.IsNull(), byRef);
      if (last) p->SetDefValue(def);
      result->Add(p);
    }
    if (sc.Peek() == u';')
      sc.Skip();
    else
      break;
  }
  return result;
}

// Character kinds are cut to their first character, objects are read as integers, and tags not
// listed give Null.
Variant ConstArgToVariant(const TfsConstArg& Arg) {
  switch (Arg.Tag) {
    case TfsConstArg::vtInteger: case TfsConstArg::vtObject: return Variant(Arg.Value.AsInteger());
    case TfsConstArg::vtBoolean: return Variant(Arg.Value.AsBoolean());
    case TfsConstArg::vtChar: case TfsConstArg::vtWideChar: {
      const String s = VarToStr(Arg.Value);
      return Variant(s.substr(0, 1));
    }
    case TfsConstArg::vtExtended: case TfsConstArg::vtCurrency: return Variant(Arg.Value.AsDouble());
    case TfsConstArg::vtString: case TfsConstArg::vtAnsiString: case TfsConstArg::vtWideString:
    case TfsConstArg::vtUnicodeString:
      return Variant(VarToStr(Arg.Value));
    case TfsConstArg::vtVariant: return Arg.Value;
    case TfsConstArg::vtInt64: return Variant(Arg.Value.AsInt64());
    default: return NullVariant;
  }
}

// Element i lands in slot i, whatever the lower bound: bounds 1..3 give four slots, with slot 0
// left at its default. Elements below index 0 are dropped, and a non-array empties the list.
void VariantArrayToConstArgs(const Variant& V, TfsConstArgs& A) {
  A.clear();
  if (!V.IsArray()) return;
  const Integer hi = V.ArrayHighBound(1);
  const Integer lo = V.ArrayLowBound(1);
  if (hi < 0) return;
  A.resize(static_cast<size_t>(hi) + 1);
  for (Integer i = std::max(0, lo); i <= hi; ++i) {
    const Variant e = V.GetElement({i});
    TfsConstArg& a = A[static_cast<size_t>(i)];
    // The mask strips flag bits so that the switch sees only the base type.
    switch (e.VarType() & varTypeMask) {
      case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
        a.Tag = TfsConstArg::vtInteger;
        a.Value = Variant(e.AsInteger());
        break;
      case varSingle: case varDouble: case varCurrency: case varDate:
        a.Tag = TfsConstArg::vtExtended;
        a.Value = Variant(e.AsDouble());
        break;
      case varOleStr: case varString: {
        a.Tag = TfsConstArg::vtString;
        String s = e.AsString();
        // These two string kinds are limited to 255 characters; varUString below passes at full
        // length.
        if (s.size() > 255) s.resize(255);
        a.Value = Variant(s);
        break;
      }
      case varBoolean: a.Tag = TfsConstArg::vtBoolean; a.Value = e; break;
      case varVariant: a.Tag = TfsConstArg::vtVariant; a.Value = e; break;
      case varInt64: a.Tag = TfsConstArg::vtInt64; a.Value = e; break;
      case varUString: a.Tag = TfsConstArg::vtUnicodeString; a.Value = e; break;
      // Null and other unlisted kinds are passed as integer 0.
      default: a.Tag = TfsConstArg::vtInteger; a.Value = Variant(0); break;
    }
  }
}

void FreeConstArgs(TfsConstArgs& A) { A.clear(); }

// ---------------------------------------------------------------------------------------
// Designer support.

TPoint ParseLineColumn(const String& Text) {
  // "12:5" gives Y = 12 and X = 5; empty text gives the point 0, 0.
  if (Text.empty()) return TPoint{0, 0};
  const size_t colon = Text.find(u':');
  TPoint p;
  p.Y = StrToInt(Text.substr(0, colon));
  p.X = StrToInt(colon == String::npos ? String() : Text.substr(colon + 1, 255));
  return p;
}

namespace {

String MemberText(TfsCustomHelper* m) {
  if (dynamic_cast<TfsPropertyHelper*>(m)) return u"property " + m->Name() + u": " + m->GetFullTypeName();
  if (auto* mh = dynamic_cast<TfsMethodHelper*>(m)) {
    String s = mh->Syntax();
    // For an index method the first word of the syntax is replaced, so "function Items(...)" reads
    // "index property Items(...)".
    if (mh->IndexMethod()) {
      const size_t blank = s.find(u' ');
      s = u"index property" + (blank == String::npos ? String() : s.substr(blank));
    }
    return s;
  }
  return u"event " + m->Name();
}

void AddTextItem(TfsXMLItem* parent, const String& text) {
  TfsXMLItem* i = parent->Add();
  i->SetName(u"item");
  i->SetText(u"text=\"" + text + u"\"");
}

}  // namespace

// Walks the script's items once and sorts them under five headings of Root. With FunctionsOnly,
// just the methods are written. Enum values are collected along the way and joined at the end,
// when all names of each type are known.
void BuildScopeXML(TfsScript* Script, TfsXMLItem* Root, bool FunctionsOnly) {
  TfsXMLItem* functions = Root->FindItem(u"Functions");
  TfsXMLItem* classes = Root->FindItem(u"Classes");
  TfsXMLItem* types = Root->FindItem(u"Types");
  TfsXMLItem* variables = Root->FindItem(u"Variables");
  TfsXMLItem* constants = Root->FindItem(u"Constants");
  std::vector<std::pair<TfsXMLItem*, String>> enumNames;
  for (Integer i = 0; i < Script->Count(); ++i) {
    TfsCustomVariable* v = Script->Items(i);
    if (!v) continue;
    if (auto* m = dynamic_cast<TfsMethodHelper*>(v)) {
      // Looking the category up by name puts methods of one category under the same node.
      TfsXMLItem* cat = functions->FindItem(m->Category());
      cat->SetText(u"text=\"" + m->Category() + u"\"");
      TfsXMLItem* f = cat->Add();
      f->SetName(u"item");
      f->SetText(u"text=\"" + m->Syntax() + u"\" description=\"" + m->Description() + u"\"");
      continue;
    }
    if (FunctionsOnly) continue;
    if (auto* c = dynamic_cast<TfsClassVariable*>(v)) {
      TfsXMLItem* ci = classes->Add();
      ci->SetName(u"item");
      ci->SetText(u"text=\"" + c->Name() + u" = class(" + c->Ancestor() + u")\"");
      for (Integer k = 0; k < c->MembersCount(); ++k) AddTextItem(ci, MemberText(c->Members(k)));
      continue;
    }
    if (!dynamic_cast<TfsVariable*>(v) || v->Name().empty()) continue;
    if (v->Typ() == fvtEnum) {
      // An entry named like its own type stands for the enum type, not for one of its values.
      if (SameText(v->Name(), v->TypeName())) continue;
      TfsXMLItem* t = types->FindItem(v->TypeName());
      bool found = false;
      for (auto& e : enumNames)
        if (e.first == t) {
          e.second += u"," + v->Name();
          found = true;
        }
      if (!found) enumNames.emplace_back(t, v->Name());
      continue;
    }
    if (v->IsReadOnly())
      AddTextItem(constants, v->Name() + u": " + v->GetFullTypeName() + u" = " + VarToStr(v->Value()));
    else
      AddTextItem(variables, v->Name() + u": " + v->GetFullTypeName());
  }
  for (Integer i = 0; i < types->Count(); ++i) {
    TfsXMLItem* t = types->Items(i);
    // Type nodes keep their type name during the scan because FindItem looks them up by it. Only
    // now are they renamed to "item", with text such as "TColor: (Red,Green)". Nodes already
    // renamed are left alone.
    if (t->Name() == u"item") continue;
    String names;
    for (auto& e : enumNames)
      if (e.first == t) names = e.second;
    t->SetText(u"text=\"" + t->Name() + u": (" + names + u")\"");
    t->SetName(u"item");
  }
}

// Adds the members of each registered class that AClass is or descends from, as one flat list in
// the script's order. A member registered at two levels appears twice.
void BuildMembersXML(TfsScript* Script, TClass AClass, TfsXMLItem* Root) {
  if (!AClass) return;
  for (Integer i = 0; i < Script->Count(); ++i) {
    auto* c = dynamic_cast<TfsClassVariable*>(Script->Items(i));
    if (!c || !AClass->InheritsFrom(c->ClassRef())) continue;
    for (Integer k = 0; k < c->MembersCount(); ++k) AddTextItem(Root, MemberText(c->Members(k)));
  }
}
