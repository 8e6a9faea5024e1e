/*
 * Holds the formula engine's message texts, variables and registration of constants and functions,
 * and the entry points that compile and run formulas. Compile has Test translate the text and
 * stores the byte code in pformula; the Compute methods pass that code to RunByteCode and pop the
 * result from the value stack C. pformula selects whose names and values are in use, the main
 * formula's or a sub-formula's. FindVar can move it, so its callers here save it first. Compile,
 * Compute and RunSub refuse to start while frundepth is above zero, because they change state that
 * a run is using.
 */
#include <atomic>
#include "formula/formula.h"

#include "formula/formula_internal.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

using namespace formula_detail;

FENWIC_IMPLEMENT_CLASS(TFormulaStack, TObject)
FENWIC_IMPLEMENT_CLASS(TFormulaCalc, TObject)

std::function<void()> FormulaProcessMessages;
TFormulaInputQuery FormulaInputQuery;
TFormulaMessageBox FormulaMessageBox;

namespace formula_detail {

namespace {

// The underscore and the ASCII letters, without digits; the constructor passes them to
// SetVarNameLiterals.
const char16_t* const kDefaultVarNameLiterals =
    u"_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The keyword aliases, installed as constants in this order.
const char16_t* const kAliases[][2] = {
    {u"FALSE", u"0"},         {u"TRUE", u"1"},          {u"DIV", u"\\"},
    {u"MOD", u"%"},           {u"AND", u"&"},           {u"OR", u"|"},
    {u"NOT", u"!"},           {u"BAND", u"&&"},         {u"BOR", u"||"},
    {u"BNOT", u"!!"},         {u"SHR", u">>"},          {u"SHL", u"<<"},
    {u"BEGIN", u"BLOCK("},    {u"END", u")"},           {u"ENDD", u"))"},
    {u"VAR", u"DEFINES("},    {u"IF", u"CONDITION("},   {u"THEN", u",BLOCK("},
    {u"ELSE", u"),BLOCK("},   {u"ENDIF", u"),0)"},      {u"WHILE", u"LOOP("},
    {u"DO", u",BLOCK("},      {u"WEND", u"))"},         {u"FOR", u"SERIES("},
    {u"NEXT", u"))"},         {u"REPEAT", u"TILL(BLOCK("}, {u"UNTIL", u"),"},
    {u"LN", u"LOG"},          {u"PROCEDURE", u"SUB"},   {u"FUNCTION", u"SUB"},
};

// Puts the bracket in quotes before the word: ")" and "expected" give ")" expected, with the
// quotes kept round the bracket.
String Expected(const String& open, const String& word) { return u"\"" + open + u"\" " + word; }

// One entry per key in the order LoadLang and SetLocalString go through them.
struct TTextKey {
  const char16_t* key;
  const char16_t* english;
  String FormulaTexts::*field;  // nullptr for the error texts
  int error;                    // index into errors, or -1
};

// The English defaults, LoadLang and SetLocalString all walk this table, so a new translatable
// text needs a row here. A row must have either a field or an error index of 0 or more, since
// SetKeyText uses the index whenever the field is null.
const TTextKey kTextKeys[] = {
    {u"cGetVarValueNotSet", u"GetVarValue not set!", &FormulaTexts::cGetVarValueNotSet, -1},
    {u"cGetVarsCountorGetVarValuenotset", u"GetVarsCount or GetVarValue not set!",
     &FormulaTexts::cGetVarsCountorGetVarValuenotset, -1},
    {u"cReturnsZeroVars", u"returns zero vars!", &FormulaTexts::cReturnsZeroVars, -1},
    {u"cDoesNotExists", u"does not exists", &FormulaTexts::cDoesNotExists, -1},
    {u"cVariable", u"Variable", &FormulaTexts::cVariable, -1},
    {u"cAlreadyExists", u"already exists", &FormulaTexts::cAlreadyExists, -1},
    {u"cFunction", u"Function", &FormulaTexts::cFunction, -1},
    {u"cAlreadyDefined", u"already defined", &FormulaTexts::cAlreadyDefined, -1},
    {u"cTooManyFunctionsDefined", u"Too many functions defined",
     &FormulaTexts::cTooManyFunctionsDefined, -1},
    {u"cUserFunction", u"User Function", &FormulaTexts::cUserFunction, -1},
    {u"cTooManyUserFunctionsDefined", u"Too many user functions defined",
     &FormulaTexts::cTooManyUserFunctionsDefined, -1},
    {u"cConstant", u"Constant", &FormulaTexts::cConstant, -1},
    {u"cWrongbytecode", u"Wrong bytecode!", &FormulaTexts::cWrongbytecode, -1},
    {u"cIllegalCharacter", u"Illegal character", nullptr, ER_ILLEGAL},
    {u"cUnknownIdentifier", u"Unknown identifier", nullptr, ER_UNKNOWN},
    {u"cExpected", u"expected", nullptr, ER_RIGHT},  // also ER_LEFT
    {u"cSyntaxError", u"Syntax error", nullptr, ER_SYNTAX},
    {u"cVariableNotUsed", u"Variable not used", nullptr, ER_VARS},
    {u"cNotEnoughParameters", u"Not enough parameters", nullptr, ER_NOTENOUGH},
    {u"cIdentifierAlreadyDefined", u"Identifier already defined", nullptr, ER_IDENT},
};

void SetKeyText(FormulaTexts& t, const TTextKey& k, const String& value) {
  if (k.field) {
    t.*(k.field) = value;
  } else if (k.error == ER_RIGHT) {
    // One translated word serves both bracket errors, so the ER_RIGHT row also fills ER_LEFT and
    // no row names ER_LEFT itself.
    t.errors[ER_RIGHT] = Expected(u")", value);
    t.errors[ER_LEFT] = Expected(u"(", value);
  } else {
    t.errors[k.error] = value;
  }
}

FormulaTexts MakeEnglish() {
  FormulaTexts t;
  for (const TTextKey& k : kTextKeys) SetKeyText(t, k, k.english);
  // ER_Ok has no key in the table, so loading a language leaves this text alone.
  t.errors[ER_Ok] = u"Ok";
  return t;
}

}  // namespace

// Built on first use and shared by every engine in the process: a language loaded through one
// engine changes the messages of all of them.
FormulaTexts& Texts() {
  static FormulaTexts texts = MakeEnglish();
  return texts;
}

void RaiseFormula(const String& text) { throw FormulaException(text); }
void RaiseWrongByteCode() { throw FormulaException(Texts().cWrongbytecode); }

Int64 TruncInt64(Double x) { return Trunc(Extended(x)); }

}  // namespace formula_detail

String FormulaErrorText(TFormulaError e) {
  // The cast turns a negative value into a large one, so a single comparison keeps the index
  // within 0 to 8. Other values give an empty text.
  return unsigned(e) < 9 ? Texts().errors[e] : String();
}

namespace {
// Not part of kTextKeys, so it stays in English whatever language is loaded.
const String kBusy = u"The formula engine is running a formula";
[[noreturn]] void RaiseBusy() { RaiseFormula(kBusy); }
}  // namespace

FENWIC_PUBLISHED(TFormulaEngine, TComponent) {
  using E = TFormulaEngine;
  P.Prop(u"UnQuotedString", &E::UnQuotedString, &E::SetUnQuotedString);
  // As in the VCL, a declared default describes the property's initial value and does not set it,
  // so it has to agree with what a new engine starts with.
  P.Prop(u"TestUsedVars", &E::TestUsedVars, &E::SetTestUsedVars).Default(false);
  P.Prop(u"CaseSensitive", &E::CaseSensitive, &E::SetCaseSensitive).Default(false);
  P.Prop(u"Step", &E::Step, &E::SetStep);
  P.Prop(u"StoreLines", &E::StoreLines, &E::SetStoreLines);
  P.Prop(u"CaseSensitiveString", &E::CaseSensitiveString, &E::SetCaseSensitiveString)
      .Default(true);
  P.Prop(u"ExternGetVar", &E::ExternGetVar, &E::SetExternGetVar);
  P.Prop(u"VarNameLiterals", &E::VarNameLiterals, &E::SetVarNameLiterals);
  P.Prop(u"GetVarValue", &E::GetVarValue, &E::SetGetVarValue)
      .Type(TypeInfo_TFormulaEngineGetVarProc());
  P.Prop(u"GetVarsCount", &E::GetVarsCount, &E::SetGetVarsCount)
      .Type(TypeInfo_TFormulaEngineGetVarsCountProc());
  P.Prop(u"NoLeadingZero", &E::NoLeadingZero, &E::SetNoLeadingZero);
  P.Prop(u"ZeroEmptyString", &E::ZeroEmptyString, &E::SetZeroEmptyString);
  P.Prop(u"OnStep", &E::OnStep, &E::SetOnStep).Type(TypeInfo_TFormulaEngineStepProc());
  P.Prop(u"AutoCreateVars", &E::AutoCreateVars, &E::SetAutoCreateVars);
  P.Prop(u"OnLoadLang", &E::OnLoadLang, &E::SetOnLoadLang)
      .Type(TypeInfo_TFormulaEngineLoadLangProc());
}

// ---- construction ------------------------------------------------------------------------

TFormulaEngine::TFormulaEngine(TComponent* AOwner) : TComponent(AOwner) {
  // Both stacks get a plain pointer back to this engine, which owns them.
  S = std::make_unique<TFormulaStack>(200);
  S->Parent = this;
  C = std::make_unique<TFormulaCalc>(200);
  C->fParent = this;
  SetVarNameLiterals(kDefaultVarNameLiterals);
  // The values are pieces of formula text whose brackets balance only over a whole construct. IF,
  // THEN and ENDIF together give CONDITION( ,BLOCK( ),0), with two brackets opened and two closed.
  // Change one alias only together with its partners.
  for (const auto& a : kAliases) AddUserConstant(a[0], a[1], false);
  auto* list = new TStringList;
  list->SetDelimiter(u'=');
  flocalstrings = list;
}

TFormulaEngine::~TFormulaEngine() {
  ClearSubFormulas();
  // The engine owns this list, including one handed over through SetLocalStrings.
  delete flocalstrings;
}

// Replaces the whole set of letters. Codes below 128 go into a flag table and the others into a
// set: "A" (65) sets a flag, while a character with code 233 is inserted into fletterset.
void TFormulaEngine::SetVarNameLiterals(const String& v) {
  fvarname = v;
  for (bool& b : fletters) b = false;
  fletterset.clear();
  for (Char c : v) {
    if (c == 0) continue;  // the end marker of the scanned text is never a letter
    if (c < 128)
      fletters[c] = true;
    else
      fletterset.insert(c);
  }
}

// The first stamp is 1, so 0 is free to mean no stamp. Stamps only have to differ from each other,
// even between threads, which is why relaxed ordering is enough.
std::uint64_t TByteCode::NextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Sets the code of the main formula, whatever pformula points to. The change is refused during a
// run because the interpreter may be reading that code.
void TFormulaEngine::SetCompiled(const String& v) {
  if (frundepth > 0) RaiseBusy();
  formula.fcompiled = v;
}

String TFormulaEngine::FunctionName() const { return ffunc ? ffunc->name : String(); }

void TFormulaEngine::SetLocalStrings(TStrings* v) {
  // Assigning the current list again must do nothing, or the delete below would free the list that
  // is then kept. Ownership passes to the engine. Null is accepted: GetLocalString then returns
  // its defaults and LoadLang creates a new list.
  if (v == flocalstrings) return;
  delete flocalstrings;
  flocalstrings = v;
}

String TFormulaEngine::ErrorMessage() const {
  String m = FormulaErrorText(ferror);
  if (ferror == ER_ILLEGAL) {
    // pos counts from 1, so pos 3 reads input[2]. A position outside the text gives a zero
    // character instead of an out-of-range read.
    Char c = pos >= 1 && pos <= Integer(input.size()) ? input[pos - 1] : Char(0);
    m += u" '" + String(1, c) + u"'";
  } else if (ferror == ER_UNKNOWN || ferror == ER_IDENT) {
    // tmp must hold the offending name by now; RunSub fills it just before asking for this
    // message.
    m += u" '" + tmp + u"'";
  }
  return m;
}

void TFormulaEngine::ClearSubFormulas() { fsubformula.clear(); }

// ---- variables ---------------------------------------------------------------------------

bool TFormulaEngine::SameName(const String& a, const String& b) const {
  return fcasesensitive ? a == b : SameTextAscii(a, b);
}

Integer TFormulaEngine::FindInFormula(const TFormulaSub& f, const String& name,
                                      Integer count) const {
  // Cutting count to the number of names keeps the index in range. The first match wins, and -1
  // means none.
  Integer n = std::min<Integer>(count, Integer(f.varnames.size()));
  for (Integer i = 0; i < n; ++i)
    if (SameName(f.varnames[i], name)) return i;
  return -1;
}

// Looks in the current formula, then in the main one. The index belongs to whatever pformula
// points to on return, and after a failed search from a sub-formula that is the main formula.
// Callers must save pformula first and restore it when done.
Integer TFormulaEngine::FindVar(const String& name) {
  Integer r = FindInFormula(*pformula, name, Integer(pformula->varnames.size()));
  if (r < 0 && pformula != &formula) {
    pformula = &formula;
    r = FindInFormula(formula, name, Integer(formula.varnames.size()));
  }
  return r;
}

void TFormulaEngine::RaiseVarMissing(const String& name) const {
  const FormulaTexts& t = Texts();
  RaiseFormula(t.cVariable + u" " + name + u" " + t.cDoesNotExists);
}

PCalcItem TFormulaEngine::GetVar(const String& name) {
  PFormulaSub saved = pformula;
  Integer i = FindVar(name);
  PFormulaSub found = pformula;
  pformula = saved;
  if (i < 0) RaiseVarMissing(name);
  // values can be shorter than varnames, so it is grown before indexing: three names, no values
  // and i = 2 give three values. The returned pointer is good only until the array grows again.
  if (Integer(found->values.size()) <= i) found->values.resize(found->varnames.size());
  return &found->values[i];
}

PCalcItem TFormulaEngine::IncVar(const String& name) {
  PCalcItem v = GetVar(name);
  // The old value is read as a number before the item is rewritten in place, so the variable holds
  // a number afterwards whatever its type was.
  Double d = C->CalcItemToNumber(*v);
  MakeNumberItem(*v, d + 1);
  return v;
}

PCalcItem TFormulaEngine::DecVar(const String& name) {
  PCalcItem v = GetVar(name);
  Double d = C->CalcItemToNumber(*v);
  MakeNumberItem(*v, d - 1);
  return v;
}

// Assigns to the variable FindVar sees first, a sub-formula's own before one of the same name in
// the main formula. An unknown name is an error unless fautovar is set. Each way out restores
// pformula.
void TFormulaEngine::SetVar(const String& name, const TCalcItem& value) {
  PFormulaSub saved = pformula;
  TCalcItem v = value;  // value may live in the array that grows below
  Integer i = FindVar(name);
  if (i >= 0) {
    if (Integer(pformula->values.size()) <= i) pformula->values.resize(pformula->varnames.size());
    CopyCalcItem(pformula->values[i], v);
    pformula = saved;
    return;
  }
  if (!fautovar) {
    pformula = saved;
    RaiseVarMissing(name);
  }
  try {
    // The failed search left pformula on the main formula, so a variable created automatically
    // becomes one of the main formula, even when a sub-formula assigned it.
    AddVar(name, v);
  } catch (...) {
    pformula = saved;
    throw;
  }
  pformula = saved;
}

void TFormulaEngine::AddVar(const String& name, const TCalcItem& value) {
  PFormulaSub saved = pformula;
  Integer i = FindVar(name);
  // Restored before adding, so the variable goes into the formula the caller had selected. The
  // check covers the main formula too: a sub-formula cannot add a name that exists there.
  pformula = saved;
  if (i >= 0) {
    const FormulaTexts& t = Texts();
    RaiseFormula(t.cVariable + u" " + name + u" " + t.cAlreadyExists);
  }
  TCalcItem v;
  // The copy is taken before the arrays change, because value may refer to an element of the array
  // resized next.
  CopyCalcItem(v, value);
  // Brings both arrays to equal length first, so that the new name and its value get the same
  // index.
  pformula->values.resize(pformula->varnames.size());
  pformula->varnames.push_back(name);
  pformula->values.push_back(std::move(v));
}

// Starts a walk over the n arguments of a call; GetNextVar then delivers one value at a time. Both
// share npos, ncnt, gvpos, gvcnt and vals, so one engine can have only one walk in progress.
void TFormulaEngine::StartGetVars(Integer n) {
  npos = 1;
  ncnt = n;
  gvpos = 0;
  gvcnt = 0;
}

// Delivers the next value and returns whether more follow. With two plain arguments the first call
// returns true and the second false. An fdtgetvar argument expands into several values, which are
// handed out from vals before the next argument is read.
bool TFormulaEngine::GetNextVar(TCalcItem& x, bool wantnumber) {
  if (gvcnt > 0) {
    MakeStringItem(x, vals[gvpos]);
    ++gvpos;
    if (gvpos >= gvcnt) gvcnt = 0;
  } else {
    // Never read below the arguments of the call being enumerated.
    if (npos > ncnt) TFormulaCalc::Underflow();
    const TCalcItem& v = *C->Item(npos);
    if (v.typ == fdtgetvar) {
      const FormulaTexts& t = Texts();
      if (!fgetvar || !fgetvarscount) RaiseFormula(t.cGetVarsCountorGetVarValuenotset);
      // v refers to a slot of the value stack, so the name is copied before the handlers are
      // called.
      String name = v.str;
      Integer count = 0;
      fgetvarscount(name, count, wantnumber);
      if (count <= 0) RaiseFormula(u"\"" + name + t.cReturnsZeroVars);
      vals.assign(count, String());
      // Filled backwards, so the highest index comes out first: with a count of 3, vals[0] gets
      // index 2 and vals[2] gets index 0.
      for (Integer k = 0; k < count; ++k) fgetvar(name, count - 1 - k, vals[k], wantnumber);
      ++npos;
      MakeStringItem(x, vals[0]);
      gvpos = 1;
      // The first value is delivered at once, so a single value leaves nothing pending and gvcnt
      // stays 0.
      gvcnt = count == 1 ? 0 : count;
    } else {
      CopyCalcItem(x, v);
      ++npos;
    }
  }
  return ncnt >= npos || gvcnt != 0;
}

// ---- registration ------------------------------------------------------------------------

void TFormulaEngine::AddUserConstant(const String& name, const String& value, bool test) {
  // With test set, this only raises an error if the name is taken and adds nothing; function
  // registration uses it to keep functions and constants apart. Otherwise an existing constant may
  // be redefined only when fexsyntax is set.
  String up = AsciiUpper(name);
  auto it = fconstindex.find(up);
  if (it != fconstindex.end()) {
    if (test || !fexsyntax) {
      const FormulaTexts& t = Texts();
      RaiseFormula(t.cConstant + u" \"" + name + u"\" " + t.cAlreadyDefined);
    }
    // Overwriting in place keeps the position that fconstindex stores for this name.
    ConstTable[it->second].value = value;
    return;
  }
  if (test) return;
  // The size before the append is the index of the new entry, so these two steps must keep their
  // order.
  fconstindex.emplace(up, Integer(ConstTable.size()));
  ConstTable.push_back({up, value});
}

PTableItem TFormulaEngine::AddFunctionEntry(ATableItem& list, const String& name,
                                            Integer paramcount, pformulafunction fun,
                                            PDefArray defval, bool ismodule, bool replace,
                                            bool withdefaults) {
  String up = AsciiUpper(name);
  PTableItem entry = nullptr;
  for (auto& e : list)
    if (e->name == up) {
      entry = e.get();
      break;
    }
  if (entry && !replace) {
    const FormulaTexts& t = Texts();
    RaiseFormula((&list == &userfunc ? t.cUserFunction : t.cFunction) + u" \"" + name + u"\" " +
                 t.cAlreadyDefined);
  }
  if (!entry) {
    list.push_back(std::make_unique<FTableItem>());
    // Entries are allocated one by one, so pointers returned earlier stay valid when the list
    // grows.
    entry = list.back().get();
  }
  // A replaced entry keeps its address and its own funs list, so functions registered under a
  // module survive its replacement.
  entry->name = up;
  entry->paramcount = paramcount;
  entry->fun = fun;
  entry->defvalues = withdefaults ? defval : nullptr;
  entry->module = ismodule;
  return entry;
}

namespace {
// The declared count travels in one 16-bit code unit of the byte code, where 65535 marks a
// variable number of arguments.
void CheckParamCount(const String& name, Integer paramcount) {
  // -1 declares a variable number of arguments and becomes 65535 in 16 bits, which leaves 65534 as
  // the largest fixed count.
  if (paramcount < -1 || paramcount > 65534)
    RaiseFormula(Texts().cFunction + u" \"" + name + u"\": " + Texts().errors[ER_NOTENOUGH]);
}
}  // namespace

PTableItem TFormulaEngine::AddUserFunction(const String& name, Integer paramcount,
                                           pformulafunction fun, PDefArray defval,
                                           bool ismodule, bool replace) {
  // The name and count checks come first, so a refused registration changes no table.
  AddUserConstant(name, u"", true);
  CheckParamCount(name, paramcount);
  String up = AsciiUpper(name);
  // Built-in functions are searched before the user list. With replace set, the built-in entry
  // itself is overwritten and nothing is added to userfunc.
  for (FTableItem& b : BuiltinFunctions) {
    if (b.name != up) continue;
    if (!replace) {
      const FormulaTexts& t = Texts();
      RaiseFormula(t.cFunction + u" \"" + name + u"\" " + t.cAlreadyDefined);
    }
    b.name = up;
    b.paramcount = paramcount;
    b.defvalues = defval;
    b.fun = fun;
    b.module = ismodule;
    return &b;
  }
  return AddFunctionEntry(userfunc, name, paramcount, fun, defval, ismodule, replace, true);
}

PTableItem TFormulaEngine::AddModuleFunction(PTableItem module, const String& name,
                                             Integer paramcount, pformulafunction fun,
                                             bool ismodule, bool replace) {
  AddUserConstant(name, u"", true);
  CheckParamCount(name, paramcount);
  if (!module) RaiseFormula(Texts().cFunction + u" \"" + name + u"\" " + Texts().cDoesNotExists);
  // Only this module's list is searched for duplicates, so two modules may each have a function of
  // the same name. Default values are not supported here.
  return AddFunctionEntry(module->funs, name, paramcount, fun, nullptr, ismodule, replace, false);
}

// ---- language texts ----------------------------------------------------------------------

void TFormulaEngine::LoadLang(const String& lngfile) {
  // The list is null after SetLocalStrings was given null.
  if (!flocalstrings) {
    auto* list = new TStringList;
    list->SetDelimiter(u'=');
    flocalstrings = list;
  }
  {
    TIniFile ini(lngfile);
    ini.ReadSectionValues(u"FormulaEngine", flocalstrings);
  }
  FormulaTexts& t = Texts();
  // Every key is written, so one without an entry in the list returns to English instead of
  // keeping the text set before. The event comes afterwards and sees the finished table.
  for (const TTextKey& k : kTextKeys) SetKeyText(t, k, GetLocalString(k.key, k.english));
  CallEvent(floadlang);
}

String TFormulaEngine::GetLocalString(const String& name, const String& defvalue) const {
  if (!flocalstrings) return defvalue;
  Integer i = flocalstrings->IndexOfName(name);
  if (i < 0) return defvalue;
  String v = flocalstrings->ValueFromIndex(i);
  // An entry with nothing after the delimiter counts as untranslated.
  return v.empty() ? defvalue : v;
}

void TFormulaEngine::SetLocalString(const String& name, const String& value) {
  // Changes the shared table but not flocalstrings, so a later LoadLang overwrites the text. An
  // unknown name is ignored.
  for (const TTextKey& k : kTextKeys)
    if (SameTextAscii(name, k.key)) {
      SetKeyText(Texts(), k, value);
      return;
    }
}

// ---- compile and run ---------------------------------------------------------------------

String TFormulaEngine::Compile(const String& instr, Integer num, PStringArray vars) {
  if (frundepth > 0) RaiseBusy();
  // Both stacks are emptied so that leftovers of an earlier failed run cannot reach this one.
  S->Clear();
  C->Clear();
  xlines = 0;
  if (!Test(instr, num, vars)) RaiseFormula(ErrorMessage());
  // temp holds the code produced by Test; the closing fcReturn is added only here.
  pformula->fcompiled = temp;
  pformula->fcompiled.push_back(Char(fcReturn));
  return pformula->fcompiled;
}

void TFormulaEngine::CheckArgs(Integer num, PCalcArray vals, Integer declared) const {
  // Fewer arguments than declared are accepted, more are not. With 3 declared, 2 arguments pass if
  // vals has at least 2 entries, and 4 fail. vals may be null only when num is 0.
  if (num < 0 || num > declared || (num > 0 && (!vals || Integer(vals->size()) < num)))
    RaiseFormula(Texts().errors[ER_NOTENOUGH]);
}

// ComputeN's fast path, the numeric form, is with the interpreter.
Double TFormulaEngine::ComputeNGeneral(Integer num, PCalcArray vals) {
  if (frundepth > 0) RaiseBusy();
  C->Clear();
  CheckArgs(num, vals, pformula->paramcount);
  // True means the run was stopped, so there is no result to pop and 0 is returned.
  if (RunByteCode(pformula->fcompiled, num, vals)) return 0;
  // A number on top is taken directly; any other item, or an empty stack, is left to PopN.
  if (C->pos > 0 && C->data[C->pos - 1].typ == fdtnumber) return C->data[--C->pos].data;
  return C->PopN();
}

String TFormulaEngine::Compute(Integer num, PCalcArray vals) {
  if (frundepth > 0) RaiseBusy();
  C->Clear();
  CheckArgs(num, vals, pformula->paramcount);
  // A stopped run gives an empty string, just as the numeric form gives 0.
  if (RunByteCode(pformula->fcompiled, num, vals)) return String();
  return C->PopS();
}

Double TFormulaEngine::ComputeStrN(const String& instr, Integer num, PStringArray vars,
                                   PCalcArray vals) {
  // The compiled code stays in pformula, so Compute or ComputeN can run it again with other values
  // without compiling.
  Compile(instr, num, vars);
  return ComputeN(num, vals);
}

String TFormulaEngine::ComputeStr(const String& instr, Integer num, PStringArray vars,
                                  PCalcArray vals) {
  Compile(instr, num, vars);
  return Compute(num, vals);
}

String TFormulaEngine::RunSub(const String& name, PCalcArray vals) {
  if (frundepth > 0) RaiseBusy();
  // Names follow the engine's case setting, and the first match is run by its index.
  for (std::size_t i = 0; i < fsubformula.size(); ++i)
    if (SameName(fsubformula[i]->name, name)) return RunSub(Integer(i), vals);
  tmp = name;
  ferror = ER_UNKNOWN;
  RaiseFormula(ErrorMessage());
}

String TFormulaEngine::RunSub(Integer idx, PCalcArray vals) {
  if (frundepth > 0) RaiseBusy();
  if (idx < 0 || idx >= Integer(fsubformula.size())) {
    tmp = IntToStr(idx);
    ferror = ER_UNKNOWN;
    RaiseFormula(ErrorMessage());
  }
  // Unlike Compute, this does not clear the stacks. It notes their heights and cuts them back
  // after a successful run, so that items already there remain.
  Integer hs = S->Num(), hc = C->Num();
  TFormulaSub* sub = fsubformula[idx].get();
  // The count must match exactly, whereas CheckArgs lets Compute pass fewer. Null is accepted only
  // for a sub-formula without parameters.
  if ((sub->paramcount > 0 && !vals) || (vals && Integer(vals->size()) != sub->paramcount)) {
    ferror = ER_NOTENOUGH;
    RaiseFormula(Texts().errors[ER_NOTENOUGH]);
  }
  // From here on names are looked up in the sub-formula first and then in the main one. Both ways
  // out, normal and by exception, select the main formula again.
  pformula = sub;
  String result;
  try {
    bool stopped = RunByteCode(sub->fcompiled, sub->paramcount, vals);
    if (!stopped) result = C->PopS();
  } catch (...) {
    pformula = &formula;
    throw;
  }
  pformula = &formula;
  while (S->Num() > hs) S->Pop();
  // The minimum can only lower the height, so a run that took items below hc does not bring them
  // back.
  C->pos = std::min(C->pos, hc);
  return result;
}
