#pragma once
// The formula engine: a component that compiles formulas (infix expressions over numbers
// and texts) and small programs (sub-formulas, global variables, constants) into byte code
// and runs that byte code on a value stack.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

class TFormulaEngine;
class TFormulaCalc;

FENWIC_EXCEPTION(FormulaException, Exception);

// ---- values -----------------------------------------------------------------------------

// fdtgetvar: an external variable whose name is held in str and whose value is fetched
// through the engine's GetVarValue handler when it is needed.
enum TFormulaDataType : Byte { fdtnumber, fdtstring, fdtgetvar };

struct TCalcItem {
  Double data = 0;
  String str;
  TFormulaDataType typ = fdtnumber;
};
using PCalcItem = TCalcItem*;
using TCalcArray = std::vector<TCalcItem>;
using PCalcArray = TCalcArray*;
// Parameter defaults: entry k is the default of parameter k + 1; type fdtgetvar means none.
using TDefArray = std::array<TCalcItem, 256>;
using PDefArray = TDefArray*;

using StringArray = std::vector<String>;
using PStringArray = StringArray*;

enum TFormulaError : Byte {
  ER_Ok,
  ER_ILLEGAL,
  ER_UNKNOWN,
  ER_RIGHT,
  ER_LEFT,
  ER_SYNTAX,
  ER_VARS,
  ER_NOTENOUGH,
  ER_IDENT
};

// ---- function tables --------------------------------------------------------------------

// A function body: reads its arguments at the top of the value stack and returns the result
// (the stack itself is not moved by the body).
using pformulafunction = TCalcItem (*)(TFormulaCalc* C);

struct FTableItem;
using PTableItem = FTableItem*;
using ATableItem = std::vector<std::unique_ptr<FTableItem>>;

struct FTableItem {
  String name;              // upper case
  Integer paramcount = 0;   // -1: any number of arguments
  PDefArray defvalues = nullptr;
  pformulafunction fun = nullptr;
  bool module = false;      // the entry has members
  ATableItem funs;          // the members
};

struct TFormulaDecoded;

// The byte code of a formula. It reads as a string; it is changed only through its own
// members, each of which gives it a new stamp (unique in the process), so a form derived
// from the code can tell by its stamp alone whether the code is still what it was made from.
class TByteCode {
 public:
  TByteCode() = default;
  TByteCode(const String& s) : fcode(s), fstamp(NextStamp()) {}
  TByteCode& operator=(const String& s) {
    fcode = s;
    fstamp = NextStamp();
    return *this;
  }
  TByteCode& operator=(String&& s) {
    fcode = std::move(s);
    fstamp = NextStamp();
    return *this;
  }
  void clear() {
    fcode.clear();
    fstamp = NextStamp();
  }
  void push_back(Char c) {
    fcode.push_back(c);
    fstamp = NextStamp();
  }
  const String& str() const { return fcode; }
  operator const String&() const { return fcode; }
  bool empty() const { return fcode.empty(); }
  std::size_t size() const { return fcode.size(); }
  const Char* data() const { return fcode.data(); }
  // The same for the same text: a copy keeps the stamp along with the text.
  std::uint64_t stamp() const { return fstamp; }

 private:
  static std::uint64_t NextStamp();
  String fcode;
  std::uint64_t fstamp = 0;  // 0: the empty code nothing was derived from
};

// One formula with its variables: the global formula, or a sub-formula of a program.
struct TFormulaSub {
  String name;
  Integer paramcount = 0;  // declared variables or parameters
  StringArray varnames;    // declared ones first
  TCalcArray values;       // same order
  std::unique_ptr<TDefArray> defvalues;
  TByteCode fcompiled;     // byte code
  // The interpreter's decoded form of fcompiled, rebuilt when fcompiled changes.
  std::shared_ptr<TFormulaDecoded> fdecoded;
};
using PFormulaSub = TFormulaSub*;
using TFormulaSubArray = std::vector<std::unique_ptr<TFormulaSub>>;

// The process-wide table of the 76 built-in functions, in their fixed order.
constexpr Integer BuiltinFunctionCount = 76;
extern FTableItem BuiltinFunctions[BuiltinFunctionCount];

// ---- value conversions ------------------------------------------------------------------

inline void MakeNumberItem(TCalcItem& x, Double v) {
  x.typ = fdtnumber;
  x.data = v;
  x.str.clear();
}
inline void MakeStringItem(TCalcItem& x, const String& s) {
  x.typ = fdtstring;
  x.data = 0;
  x.str = s;
}
inline TCalcItem NumberItem(Double v) {
  TCalcItem r;
  r.data = v;
  return r;
}
inline TCalcItem StringItem(String s) {
  TCalcItem r;
  r.typ = fdtstring;
  r.str = std::move(s);
  return r;
}

// ---- stacks -----------------------------------------------------------------------------

// The compile-time stack of operator codes and call descriptors.
class TFormulaStack : public TObject {
  FENWIC_CLASS(TFormulaStack, TObject)
 public:
  explicit TFormulaStack(Integer i);
  void Push(Char c) {
    if (pos >= max) Grow();
    data[pos++] = c;
  }
  Char Pop() { return pos > 0 ? data[--pos] : Char(0); }
  Char Top() const { return pos > 0 ? data[pos - 1] : Char(0); }
  // The top entry as code: a whole call descriptor for 220, 245, 248 (three entries) and
  // 234 (four entries), otherwise the one entry; one U+0000 when the stack is empty.
  String PopEx();
  void Clear() { pos = 0; }
  Integer Num() const { return pos; }

  TFormulaEngine* Parent = nullptr;

 private:
  void Grow();
  Integer max;
  Integer pos = 0;
  std::vector<Char> data;
};

// The run-time value stack and the operators on its values.
class TFormulaCalc : public TObject {
  FENWIC_CLASS(TFormulaCalc, TObject)
 public:
  explicit TFormulaCalc(Integer i);

  void Clear() { pos = 0; }
  Integer Num() const { return pos; }
  TFormulaEngine* Parent() const { return fParent; }

  void PushN(Double n) {
    if (pos >= max) Grow();
    TCalcItem& x = data[pos++];
    x.typ = fdtnumber;
    x.data = n;
  }
  void PushS(const String& s) {
    if (pos >= max) Grow();
    TCalcItem& x = data[pos++];
    x.typ = fdtstring;
    x.str = s;
  }
  void Push(const TCalcItem& x) {
    if (pos >= max) Grow();
    TCalcItem& y = data[pos++];
    y.typ = x.typ;
    if (x.typ == fdtnumber)
      y.data = x.data;
    else
      y.str = x.str;
  }
  Double PopN();
  String PopS();
  void Pop(Integer n);
  Double TopN() { return ItemN(0); }
  String TopS() { return ItemS(0); }
  Double ItemN(Integer i);
  String ItemS(Integer i);
  // Item i counts from the top: 0 is the top. Raises when the stack holds fewer values.
  PCalcItem Item(Integer i) {
    if (i < 0 || i >= pos) Underflow();
    return &data[pos - 1 - i];
  }

  // Calls a function body on the top of the stack (see the interpreter).
  void DoFunction(const FTableItem& fun, Integer cnt, bool module, Integer addcnt);

  // Conversions of one value, with the engine's settings.
  Double CalcItemToNumber(const TCalcItem& x);
  String CalcItemToString(const TCalcItem& x);
  // False when a text does not convert (the conversion error); other errors still raise.
  bool TryCalcItemToNumber(const TCalcItem& x, Double& v);

  // Operators on two values: L is the value below the top, R the top; R is taken off and
  // L replaced by the result.
  void Plus();
  void PlusS();
  void Minus();
  void Mult();
  void Division();
  void cDiv();
  void cMod();
  void Pow();
  void EQ();
  void NE();
  void LT();
  void LE();
  void GT();
  void GE();
  void cAND();
  void cOR();
  void cXOR();
  void bAND();
  void bOR();
  void bXOR();
  void bSHL();
  void bSHR();
  void Like();
  // Operators on one value.
  void Uminus();
  void cNOT();
  void bNOT();

  [[noreturn]] static void Underflow();

 private:
  friend class TFormulaEngine;
  void Grow();
  // -1, 0 or 1 by the comparison of L and R (numbers, else texts).
  Integer Compare(TCalcItem& L, TCalcItem& R);
  void Need(Integer n) const {
    if (pos < n) Underflow();
  }

  Integer max;
  Integer pos = 0;
  TCalcArray data;
  TFormulaEngine* fParent = nullptr;
};

// ---- the component ----------------------------------------------------------------------

FENWIC_EVENT(TFormulaEngineGetVarProc, const String& /*Vname*/, Integer /*n*/, String& /*Val*/,
             bool /*wantnumber*/);
FENWIC_EVENT(TFormulaEngineGetVarsCountProc, const String& /*Vname*/, Integer& /*count*/,
             bool /*wantnumber*/);
FENWIC_EVENT(TFormulaEngineStepProc, TFormulaEngine* /*AF*/);
FENWIC_EVENT(TFormulaEngineLoadLangProc);

// Hooks to the user interface. Until the UI layer plugs in its event loop and dialog
// service, a run in step mode calls FormulaProcessMessages (when set) before each
// instruction, and INPUT and MSG ask these prompts.
// The input prompt returns False when cancelled; the message prompt returns the number of
// the button that closed the box.
using TFormulaInputQuery = std::function<bool(const String& Caption, const String& Prompt, String& Value)>;
using TFormulaMessageBox = std::function<Integer(const String& Text, const String& Caption, Integer Flags)>;
extern std::function<void()> FormulaProcessMessages;
extern TFormulaInputQuery FormulaInputQuery;
extern TFormulaMessageBox FormulaMessageBox;

struct TConstItem {
  String name;
  String value;
};

class TFormulaEngine : public TComponent {
  FENWIC_CLASS(TFormulaEngine, TComponent)
 public:
  explicit TFormulaEngine(TComponent* AOwner);
  ~TFormulaEngine() override;

  // ---- compile and run ----
  String Compile(const String& instr, Integer num, PStringArray vars);
  bool Test(const String& instr, Integer num, PStringArray vars);
  Double ComputeN(Integer num, PCalcArray vals);
  String Compute(Integer num, PCalcArray vals);
  Double ComputeStrN(const String& instr, Integer num, PStringArray vars, PCalcArray vals);
  String ComputeStr(const String& instr, Integer num, PStringArray vars, PCalcArray vals);
  void CompileProgram(const String& instr);
  String RunSub(const String& name, PCalcArray vals);
  String RunSub(Integer idx, PCalcArray vals);

  // ---- variables ----
  Integer FindVar(const String& name);
  PCalcItem GetVar(const String& name);
  PCalcItem IncVar(const String& name);
  PCalcItem DecVar(const String& name);
  void SetVar(const String& name, const TCalcItem& value);
  void AddVar(const String& name, const TCalcItem& value);
  void StartGetVars(Integer n);
  bool GetNextVar(TCalcItem& x, bool wantnumber);

  // ---- functions and constants ----
  PTableItem AddUserFunction(const String& name, Integer paramcount, pformulafunction fun,
                             PDefArray defval, bool ismodule, bool replace);
  PTableItem AddModuleFunction(PTableItem module, const String& name, Integer paramcount,
                               pformulafunction fun, bool ismodule, bool replace);
  void AddUserConstant(const String& name, const String& value, bool test);

  // ---- language texts ----
  void LoadLang(const String& lngfile);
  String GetLocalString(const String& name, const String& defvalue) const;
  void SetLocalString(const String& name, const String& value);

  // ---- published properties ----
  bool UnQuotedString() const { return funquotedstring; }
  void SetUnQuotedString(bool v) { funquotedstring = v; }
  bool TestUsedVars() const { return ftestused; }
  void SetTestUsedVars(bool v) { ftestused = v; }
  bool CaseSensitive() const { return fcasesensitive; }
  void SetCaseSensitive(bool v) { fcasesensitive = v; }
  bool Step() const { return fstep; }
  void SetStep(bool v) { fstep = v; }
  bool StoreLines() const { return flines; }
  void SetStoreLines(bool v) { flines = v; }
  bool CaseSensitiveString() const { return fcasesensitivestring; }
  void SetCaseSensitiveString(bool v) { fcasesensitivestring = v; }
  bool ExternGetVar() const { return fexgetvar; }
  void SetExternGetVar(bool v) { fexgetvar = v; }
  const String& VarNameLiterals() const { return fvarname; }
  void SetVarNameLiterals(const String& v);
  const TFormulaEngineGetVarProc& GetVarValue() const { return fgetvar; }
  void SetGetVarValue(TFormulaEngineGetVarProc v) { fgetvar = std::move(v); }
  const TFormulaEngineGetVarsCountProc& GetVarsCount() const { return fgetvarscount; }
  void SetGetVarsCount(TFormulaEngineGetVarsCountProc v) { fgetvarscount = std::move(v); }
  bool NoLeadingZero() const { return fnozero; }
  void SetNoLeadingZero(bool v) { fnozero = v; }
  bool ZeroEmptyString() const { return fzero; }
  void SetZeroEmptyString(bool v) { fzero = v; }
  const TFormulaSubArray& SubFormula() const { return fsubformula; }
  const TFormulaEngineStepProc& OnStep() const { return fonstep; }
  void SetOnStep(TFormulaEngineStepProc v) { fonstep = std::move(v); }
  bool AutoCreateVars() const { return fautovar; }
  void SetAutoCreateVars(bool v) { fautovar = v; }
  const TFormulaEngineLoadLangProc& OnLoadLang() const { return floadlang; }
  void SetOnLoadLang(TFormulaEngineLoadLangProc v) { floadlang = std::move(v); }

  // ---- public properties ----
  TFormulaCalc* Calc() const { return C.get(); }
  TFormulaError Error() const { return ferror; }
  Integer ErrPos() const { return spos + soffset + xsoffset; }
  Integer ErrLine() const { return lines + xlines; }
  Integer ErrStrPos() const { return pos + offset + xoffset; }
  void SetStop(bool v) { fstop = v; }
  const String& Compiled() const { return formula.fcompiled.str(); }
  // Installs byte code in the global formula without compiling it. The interpreter checks
  // every instruction and operand, so code from elsewhere fails with "Wrong bytecode!".
  void SetCompiled(const String& v);
  String FunctionName() const;
  const String& ModuleName() const { return fmodulename; }
  Integer ParamCount() const { return fparamcount; }
  TFormulaSub* Global() { return &formula; }
  PFormulaSub Subroutine() const { return pformula; }
  TStrings* LocalStrings() const { return flocalstrings; }
  // The engine takes the list over and frees the one it held.
  void SetLocalStrings(TStrings* v);

  // The message of a failed compile, from Error, tmp and the scanner's position.
  String ErrorMessage() const;

 private:
  friend class TFormulaCalc;
  friend struct FormulaBuiltins;
  struct CompileNest;
  struct RunGuard;

  // ---- scanner ----
  Char NextToken(bool peek = false, bool asstring = false, bool nolookup = false);
  Char ScanToken(bool asstring, bool nolookup);
  Char LookupIdentifier(const String& name);
  Char SignificantCharAhead() const;
  bool IsLetter(Char c) const { return c < 128 ? fletters[c] : fletterset.count(c) != 0; }
  Char Cur() const { return input[pos - 1]; }
  Char At(Integer p) const { return p >= 1 && p <= Integer(input.size()) ? input[p - 1] : Char(0); }
  void Advance() {
    if (pos < Integer(input.size())) ++pos;
    ++spos;
  }
  void SetInput(const String& text);
  bool SubstituteConstant(Integer ci, Integer start, Integer len, const String& value);

  // ---- compiler ----
  Char CompileExpression();
  Char CompileFunctionArgs(const FTableItem* callee, Integer n, PDefArray defaults,
                           Integer index, String prefix);
  Char CompilePart(Char expected, TFormulaError err);
  Char CompileControl(Char t);
  Char CompileIndirect();
  Char CompileMember(const FTableItem* module, Integer index, String prefix, bool called);
  bool EmitDefault(PDefArray defaults, Integer i);
  void EmitLineNumber();
  void EmitNumber(Double v);
  void EmitText(Char code, const String& s);
  void EmitInt32(Integer v);
  void PatchInt32(Integer at, Integer v);
  void PopTo(Char sentinel);
  Char Fail(TFormulaError e) {
    if (ferror == ER_Ok) ferror = e;
    return 0;
  }

  // ---- interpreter ----
  bool RunByteCode(const String& code, Integer argc, PCalcArray argv);
  // Runs the numeric form of the current formula's decoded code when it has one and every
  // variable it reads will hold a number; false (with nothing changed) otherwise.
  bool RunNumericForm(const TFormulaDecoded& dec, Integer argc, PCalcArray argv);
  // What a run of the numeric form does first, when it can run: lv receives the values of
  // the variables it reads (as they will be once the arguments are copied in), then the
  // line counters, the module name, the arguments and the error and stop flags are set as
  // for any run. False (with nothing changed) when the formula's variables or arguments are
  // not as the numeric form needs or one of those values is not a number. When watched (the
  // form's operators would run with the processor's status flags watched instead of checked),
  // finite tells whether they may: those values and the form's numbers are all finite.
  [[gnu::always_inline]] inline bool StartNumericRun(const TFormulaDecoded& dec, Integer argc, PCalcArray argv,
                                                     Double* lv, bool& finite, bool watched);
  // ComputeN through the numeric form dec of the current formula, the run in the same body
  // (kMode: how its operators are checked), or else through the general interpreter.
  template <std::uint8_t kMode>
  Double ComputeNumeric(const TFormulaDecoded& dec, Integer argc, PCalcArray argv);
  Double ComputeNGeneral(Integer num, PCalcArray vals);
  Double ComputeNRenewed(Integer num, PCalcArray vals);
  Integer ExecInstruction(const Char* code, Integer len, Integer pc, const ATableItem*& members,
                          bool& stopped);
  void CheckArgs(Integer num, PCalcArray vals, Integer declared) const;
  void PrepareRun();

  // ---- variables ----
  bool SameName(const String& a, const String& b) const;
  Integer FindInFormula(const TFormulaSub& f, const String& name, Integer count) const;
  [[noreturn]] void RaiseVarMissing(const String& name) const;
  PTableItem AddFunctionEntry(ATableItem& list, const String& name, Integer paramcount,
                              pformulafunction fun, PDefArray defval, bool ismodule,
                              bool replace, bool withdefaults);
  void ClearSubFormulas();

  // positions
  Integer offset = 0, soffset = 0, xoffset = 0, xsoffset = 0, xlines = 0;
  Integer pos = 1, spos = 1, lines = 1;
  TFormulaError ferror = ER_Ok;
  bool fstop = false;
  bool fstep = false;
  bool flines = false;
  bool fexsyntax = false;
  bool fexgetvar = false;
  bool fautovar = false;
  TFormulaEngineGetVarProc fgetvar;
  TFormulaEngineGetVarsCountProc fgetvarscount;
  TFormulaEngineStepProc fonstep;
  bool ftestused = false;
  bool fcasesensitive = false;
  bool fcasesensitivestring = true;
  bool funquotedstring = false;
  bool fnozero = false;
  bool fzero = false;
  String fvarname;
  const FTableItem* ffunc = nullptr;  // the function being called (FunctionName)
  String fmodulename;
  Integer fparamcount = 0;
  std::unique_ptr<TFormulaStack> S;
  std::unique_ptr<TFormulaCalc> C;
  String input;
  String temp;
  String tmp;
  Char tc = 0;
  TFormulaSub formula;
  PFormulaSub pformula = &formula;
  Double data = 0;
  Integer ncnt = 0, gvcnt = 0, gvpos = 0, npos = 0;
  StringArray vals;
  TFormulaSubArray fsubformula;
  std::vector<bool> usedvars;
  ATableItem userfunc;
  std::vector<TConstItem> ConstTable;
  std::unordered_map<String, Integer> fconstindex;  // upper-cased name -> ConstTable index
  TStrings* flocalstrings = nullptr;
  TFormulaEngineLoadLangProc floadlang;

  // identifier letters: a table for ASCII, a set for the rest
  bool fletters[128] = {};
  std::unordered_set<Char> fletterset;
  // Texts inserted by constant substitution, with the constants each came from, so that a
  // constant met again inside its own expansion is reported instead of expanded forever.
  struct TExpansion {
    Integer start, end;  // 1-based, end excluded
    std::vector<Integer> consts;
  };
  std::vector<TExpansion> fexpansions;
  Integer fscandepth = 0;
  Integer fpeeking = 0;
  bool fscantoodeep = false;
  Integer fsubstitutions = 0;
  Integer fnest = 0;      // nesting of the expression compiler
  Integer frundepth = 0;  // nesting of byte-code runs (sub-formula calls)
};

// Message texts, process-wide; LoadLang and SetLocalString replace them.
String FormulaErrorText(TFormulaError e);
