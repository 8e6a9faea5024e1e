// The byte-code interpreter, the value and operator stacks and the operators.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "formula/AMask.h"
#include "formula/formula.h"
#include "formula/formula_internal.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#define FORMULA_FP_STATUS 1
#endif

using namespace formula_detail;

namespace {

// Sub-formula calls may nest this deep (a formula that calls itself without end fails
// with a clear error instead of exhausting the machine stack).
constexpr Integer kMaxRunDepth = 500;

const TFormatSettings& DotSettings() {
  static const TFormatSettings fs = [] {
    TFormatSettings f = TFormatSettings::Invariant();
    f.DecimalSeparator = u'.';
    f.ThousandSeparator = 0;
    return f;
  }();
  return fs;
}

[[noreturn]] void RaiseNotNumber(const String& s) {
  throw EConvertError(Format(SInvalidFloat, {s}));
}

// Floating-point results: a NaN is an invalid operation, an infinity made of finite
// operands an overflow.
[[noreturn]] __attribute__((noinline)) void BadResult(Double r, Double a, Double b) {
  if (std::isnan(r)) RaiseInvalidOp();
  if (std::isfinite(a) && std::isfinite(b)) RaiseOverflow();
  throw 0;  // not reached: callers check first
}
inline Double Checked(Double r, Double a, Double b) {
  if (!std::isfinite(r)) [[unlikely]] {
    if (std::isnan(r) || (std::isfinite(a) && std::isfinite(b))) BadResult(r, a, b);
  }
  return r;
}
inline Double CheckedDiv(Double a, Double b) {
  if (b == 0) [[unlikely]] {
    if (a == 0 || std::isnan(a)) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return Checked(a / b, a, b);
}

Double PowerOf(Double x, Double y) {
  if (y == 0) return 1;
  if (x == 0 && y > 0) return 0;
  if (y == std::trunc(y) && std::fabs(y) <= 64) {
    // whole exponents by repeated multiplication
    long double r = 1, base = x;
    for (int n = int(std::fabs(y)); n > 0; --n) r *= base;
    if (y < 0) {
      if (r == 0) RaiseZeroDivide();
      r = 1 / r;
    }
    Double d = Double(r);
    return Checked(d, x, y);
  }
  Double d = Double(Power(Extended(x), Extended(y)));
  return Checked(d, x, y);
}

inline Int64 Whole(Double x) { return TruncInt64(x); }

// Dense numbers of the instructions the interpreter runs on its fast path (a jump table).
enum TFastKind : std::uint8_t {
  kSlow, kNumber, kVar, kAdd, kSub, kMul, kDiv, kLT, kEQ, kGT, kLE, kGE, kNE, kJumpZero, kJump,
  kNeg, kDrop, kReturn,
  // a variable or a number and the operator after it, taken together (same order as kAdd
  // to kNE)
  kVarAdd, kVarSub, kVarMul, kVarDiv, kVarLT, kVarEQ, kVarGT, kVarLE, kVarGE, kVarNE,
  kNumAdd, kNumSub, kNumMul, kNumDiv, kNumLT, kNumEQ, kNumGT, kNumLE, kNumGE, kNumNE
};
constexpr std::array<std::uint8_t, 256> MakeFastKinds() {
  std::array<std::uint8_t, 256> k{};
  k[fcNumber] = kNumber;
  k[fcVar] = kVar;
  k[u'+'] = kAdd;
  k[u'-'] = kSub;
  k[u'*'] = kMul;
  k[u'/'] = kDiv;
  k[u'<'] = kLT;
  k[u'='] = kEQ;
  k[u'>'] = kGT;
  k[fcLE] = kLE;
  k[fcGE] = kGE;
  k[fcNE] = kNE;
  k[opJumpZero] = kJumpZero;
  k[opJump] = kJump;
  k[opNeg] = kNeg;
  k[opDrop] = kDrop;
  k[fcReturn] = kReturn;
  return k;
}
constexpr std::array<std::uint8_t, 256> kFastKind = MakeFastKinds();

}  // namespace

// ---- TFormulaStack ------------------------------------------------------------------------

TFormulaStack::TFormulaStack(Integer i) : max(i > 0 ? i : 200), data(max) {}

void TFormulaStack::Grow() {
  max += 200;
  data.resize(max);
}

String TFormulaStack::PopEx() {
  if (pos == 0) return String(1, Char(0));
  const Char c = data[pos - 1];
  if ((c == fcSub || c == fcBuiltin || c == fcUserFunc) && pos >= 3) {
    String r{c, data[pos - 2], data[pos - 3]};
    pos -= 3;
    return r;
  }
  if (c == opMember && pos >= 4) {
    String r{c, data[pos - 2], data[pos - 3], data[pos - 4]};
    pos -= 4;
    return r;
  }
  --pos;
  return String(1, c);
}

// ---- TFormulaCalc: values -----------------------------------------------------------------

TFormulaCalc::TFormulaCalc(Integer i) : max(i > 0 ? i : 200), data(max) {}

void TFormulaCalc::Grow() {
  max += 200;
  data.resize(max);
}

void TFormulaCalc::Underflow() { RaiseWrongByteCode(); }

bool TFormulaCalc::TryCalcItemToNumber(const TCalcItem& x, Double& v) {
  switch (x.typ) {
    case fdtnumber:
      v = x.data;
      return true;
    case fdtstring:
      if (x.str.empty() && fParent->fzero) {
        v = 0;
        return true;
      }
      return TryStrToFloat(x.str, v, DotSettings());
    case fdtgetvar: {
      if (!fParent->fgetvar) RaiseFormula(Texts().cGetVarValueNotSet);
      String val;
      fParent->fgetvar(x.str, 0, val, false);
      if (val.empty() && fParent->fzero) {
        v = 0;
        return true;
      }
      return TryStrToFloat(val, v, DotSettings());
    }
  }
  return false;
}

Double TFormulaCalc::CalcItemToNumber(const TCalcItem& x) {
  if (x.typ == fdtnumber) return x.data;
  Double v;
  if (TryCalcItemToNumber(x, v)) return v;
  RaiseNotNumber(CalcItemToString(x));
}

String TFormulaCalc::CalcItemToString(const TCalcItem& x) {
  switch (x.typ) {
    case fdtnumber:
      return FloatToStr(x.data);
    case fdtstring:
      return x.str;
    case fdtgetvar: {
      if (!fParent->fgetvar) RaiseFormula(Texts().cGetVarValueNotSet);
      String val;
      fParent->fgetvar(x.str, 0, val, false);
      return val;
    }
  }
  return String();
}

Double TFormulaCalc::PopN() {
  Need(1);
  Double v = CalcItemToNumber(data[pos - 1]);
  --pos;
  return v;
}

String TFormulaCalc::PopS() {
  Need(1);
  String v = CalcItemToString(data[pos - 1]);
  --pos;
  return v;
}

void TFormulaCalc::Pop(Integer n) {
  if (n < 0) return;
  Need(n);
  pos -= n;
}

Double TFormulaCalc::ItemN(Integer i) { return CalcItemToNumber(*Item(i)); }
String TFormulaCalc::ItemS(Integer i) { return CalcItemToString(*Item(i)); }

// ---- TFormulaCalc: operators --------------------------------------------------------------

#define BINARY_OPERANDS \
  Need(2);              \
  TCalcItem& L = data[pos - 2]; \
  TCalcItem& R = data[pos - 1];

namespace {
inline void SetNumber(TCalcItem& x, Double v) {
  x.typ = fdtnumber;
  x.data = v;
}
}  // namespace

void TFormulaCalc::Plus() {
  BINARY_OPERANDS
  Double a, b;
  if (TryCalcItemToNumber(L, a) && TryCalcItemToNumber(R, b)) {
    SetNumber(L, Checked(a + b, a, b));
  } else {
    String s = CalcItemToString(L);
    s += CalcItemToString(R);
    MakeStringItem(L, s);
  }
  --pos;
}

void TFormulaCalc::PlusS() {
  BINARY_OPERANDS
  String s = CalcItemToString(L);
  s += CalcItemToString(R);
  L.typ = fdtstring;
  L.str = std::move(s);
  --pos;
}

void TFormulaCalc::Minus() {
  BINARY_OPERANDS
  Double a = CalcItemToNumber(L), b = CalcItemToNumber(R);
  SetNumber(L, Checked(a - b, a, b));
  --pos;
}

void TFormulaCalc::Mult() {
  BINARY_OPERANDS
  Double a = CalcItemToNumber(L), b = CalcItemToNumber(R);
  SetNumber(L, Checked(a * b, a, b));
  --pos;
}

void TFormulaCalc::Division() {
  BINARY_OPERANDS
  Double a = CalcItemToNumber(L), b = CalcItemToNumber(R);
  SetNumber(L, CheckedDiv(a, b));
  --pos;
}

void TFormulaCalc::cDiv() {
  BINARY_OPERANDS
  Int64 a = Whole(CalcItemToNumber(L)), b = Whole(CalcItemToNumber(R));
  SetNumber(L, Double(Div(a, b)));
  --pos;
}

void TFormulaCalc::cMod() {
  BINARY_OPERANDS
  Int64 a = Whole(CalcItemToNumber(L)), b = Whole(CalcItemToNumber(R));
  SetNumber(L, Double(Mod(a, b)));
  --pos;
}

void TFormulaCalc::Pow() {
  BINARY_OPERANDS
  Double a = CalcItemToNumber(L), b = CalcItemToNumber(R);
  SetNumber(L, PowerOf(a, b));
  --pos;
}

Integer TFormulaCalc::Compare(TCalcItem& L, TCalcItem& R) {
  Double a, b;
  if (TryCalcItemToNumber(L, a) && TryCalcItemToNumber(R, b)) return a < b ? -1 : (a > b ? 1 : 0);
  String s = CalcItemToString(L), t = CalcItemToString(R);
  if (!fParent->fcasesensitivestring) {
    for (Char& c : s) c = AsciiUpChar(c);
    for (Char& c : t) c = AsciiUpChar(c);
  }
  return s.compare(t) < 0 ? -1 : (s == t ? 0 : 1);
}

#define COMPARISON(Name, Test)            \
  void TFormulaCalc::Name() {             \
    BINARY_OPERANDS                       \
    Integer c = Compare(L, R);            \
    SetNumber(L, (Test) ? 1 : 0);         \
    --pos;                                \
  }
COMPARISON(EQ, c == 0)
COMPARISON(NE, c != 0)
COMPARISON(LT, c < 0)
COMPARISON(LE, c <= 0)
COMPARISON(GT, c > 0)
COMPARISON(GE, c >= 0)
#undef COMPARISON

void TFormulaCalc::cAND() {
  BINARY_OPERANDS
  bool r = CalcItemToNumber(L) != 0 && CalcItemToNumber(R) != 0;
  SetNumber(L, r ? 1 : 0);
  --pos;
}

void TFormulaCalc::cOR() {
  BINARY_OPERANDS
  bool r = CalcItemToNumber(L) != 0 || CalcItemToNumber(R) != 0;
  SetNumber(L, r ? 1 : 0);
  --pos;
}

void TFormulaCalc::cXOR() {
  BINARY_OPERANDS
  bool a = CalcItemToNumber(L) != 0;
  bool b = CalcItemToNumber(R) != 0;
  SetNumber(L, a != b ? 1 : 0);
  --pos;
}

#define BITWISE(Name, Expr)                                                   \
  void TFormulaCalc::Name() {                                                 \
    BINARY_OPERANDS                                                           \
    const Int64 a = Whole(CalcItemToNumber(L)), b = Whole(CalcItemToNumber(R)); \
    SetNumber(L, Double(Expr));                                               \
    --pos;                                                                    \
  }
BITWISE(bAND, a & b)
BITWISE(bOR, a | b)
BITWISE(bXOR, a ^ b)
BITWISE(bSHL, static_cast<Int64>(static_cast<UInt64>(a) << (b & 63)))
BITWISE(bSHR, static_cast<Int64>(static_cast<UInt64>(a) >> (b & 63)))
#undef BITWISE

void TFormulaCalc::Like() {
  BINARY_OPERANDS
  bool r = MatchWildcard(CalcItemToString(L), CalcItemToString(R));
  SetNumber(L, r ? 1 : 0);
  --pos;
}

void TFormulaCalc::Uminus() {
  Need(1);
  TCalcItem& x = data[pos - 1];
  SetNumber(x, -CalcItemToNumber(x));
}

void TFormulaCalc::cNOT() {
  Need(1);
  TCalcItem& x = data[pos - 1];
  SetNumber(x, CalcItemToNumber(x) == 0 ? 1 : 0);
}

void TFormulaCalc::bNOT() {
  Need(1);
  TCalcItem& x = data[pos - 1];
  SetNumber(x, Double(~Whole(CalcItemToNumber(x))));
}

#undef BINARY_OPERANDS

void TFormulaCalc::DoFunction(const FTableItem& fun, Integer cnt, bool module, Integer addcnt) {
  (void)module;
  if (cnt == 65535) {
    Need(1);
    const Double n = CalcItemToNumber(data[pos - 1]);
    if (!(n >= 0 && n < pos)) Underflow();  // the count must describe values on the stack
    cnt = Integer(n) + 1;
  }
  if (cnt == 0) {
    PushN(0);
    cnt = 1;
  }
  if (addcnt < 0 || cnt + addcnt > pos) Underflow();
  fParent->ffunc = &fun;
  fParent->fparamcount = fun.paramcount;
  if (!fun.fun) {
    const FormulaTexts& t = Texts();
    RaiseFormula(t.cFunction + u" \"" + fun.name + u"\" " + t.cDoesNotExists);
  }
  TCalcItem r = fun.fun(this);
  data[pos - (cnt + addcnt)] = std::move(r);
  pos -= cnt - 1 + addcnt;
}

// ---- the interpreter ----------------------------------------------------------------------

struct TFormulaEngine::RunGuard {
  TFormulaEngine& e;
  explicit RunGuard(TFormulaEngine& eng) : e(eng) { ++e.frundepth; }
  ~RunGuard() { --e.frundepth; }
};

namespace {
inline Integer ReadInt32(const Char* code, Integer at) {
  return static_cast<Integer>(std::uint32_t(code[at]) | (std::uint32_t(code[at + 1]) << 16));
}
inline Double ReadDouble(const Char* code, Integer at) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint64_t(code[at + i]) << (16 * i);
  Double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
}  // namespace

// Runs the instruction at pc through the stack object and returns the position of the next
// one; sets stopped (and returns the end) when a sub-formula it called was stopped.
Integer TFormulaEngine::ExecInstruction(const Char* code, Integer len, Integer pc,
                                        const ATableItem*& members, bool& stopped) {
  TFormulaCalc& c = *C;
  const Char op = code[pc];
  Integer next = pc + 1;
  // Operands are read in place; none is trusted to lie inside the code.
#define need(units) \
  if (pc + (units) >= len) RaiseWrongByteCode()
  switch (op) {
    case u'!': c.cNOT(); break;
    case u'%': c.cMod(); break;
    case u'&': c.cAND(); break;
    case u'*': {
      c.Need(2);
      TCalcItem& L = c.data[c.pos - 2];
      TCalcItem& R = c.data[c.pos - 1];
      if (L.typ == fdtnumber && R.typ == fdtnumber) {
        L.data = Checked(L.data * R.data, L.data, R.data);
        --c.pos;
      } else {
        c.Mult();
      }
      break;
    }
    case u'+': {
      c.Need(2);
      TCalcItem& L = c.data[c.pos - 2];
      TCalcItem& R = c.data[c.pos - 1];
      if (L.typ == fdtnumber && R.typ == fdtnumber) {
        L.data = Checked(L.data + R.data, L.data, R.data);
        --c.pos;
      } else {
        c.Plus();
      }
      break;
    }
    case u'-': {
      c.Need(2);
      TCalcItem& L = c.data[c.pos - 2];
      TCalcItem& R = c.data[c.pos - 1];
      if (L.typ == fdtnumber && R.typ == fdtnumber) {
        L.data = Checked(L.data - R.data, L.data, R.data);
        --c.pos;
      } else {
        c.Minus();
      }
      break;
    }
    case u'/': c.Division(); break;
    case u'<': c.LT(); break;
    case u'=': c.EQ(); break;
    case u'>': c.GT(); break;
    case u'@': c.PlusS(); break;
    case u'\\': c.cDiv(); break;
    case u'^': c.Pow(); break;
    case u'|': c.cOR(); break;
    case opLine:
      need(2);
      lines = ReadInt32(code, pc + 1);
      next = pc + 3;
      break;
    case fcSub: {
      need(2);
      const Integer i = code[pc + 1], n = code[pc + 2];
      next = pc + 3;
      if (i >= Integer(fsubformula.size())) RaiseWrongByteCode();
      TFormulaSub* sub = fsubformula[i].get();
      if (n > sub->paramcount || n > c.pos) RaiseWrongByteCode();
      TCalcArray args(n);
      for (Integer k = 0; k < n; ++k) CopyCalcItem(args[k], c.data[c.pos - n + k]);
      c.pos -= n;
      const Integer base = c.pos;
      PFormulaSub saved = pformula;
      pformula = sub;
      bool inner;
      try {
        inner = RunByteCode(sub->fcompiled, n, &args);
      } catch (...) {
        pformula = saved;
        throw;
      }
      pformula = saved;
      if (inner) {
        stopped = true;
        return len;
      }
      // The result is the value the sub-formula left on top; anything a RETURN left
      // below it is dropped.
      if (c.pos <= base) RaiseWrongByteCode();
      if (c.pos > base + 1) {
        std::swap(c.data[base], c.data[c.pos - 1]);
        c.pos = base + 1;
      }
      break;
    }
    case fcGlobalVar: {
      need(1);
      const Integer i = code[pc + 1];
      next = pc + 2;
      if (i >= Integer(formula.values.size())) RaiseWrongByteCode();
      c.Push(formula.values[i]);
      break;
    }
    case fcLike: c.Like(); break;
    case fcReturn: next = len; break;
    case fcBNot: c.bNOT(); break;
    case fcBAnd: c.bAND(); break;
    case fcBOr: c.bOR(); break;
    case fcBXor: c.bXOR(); break;
    case fcShr: c.bSHR(); break;
    case fcShl: c.bSHL(); break;
    case fcExtern:
    case fcString: {
      need(2);
      const Integer n = ReadInt32(code, pc + 1);
      if (n < 0 || n >= len - pc - 2) RaiseWrongByteCode();
      if (c.pos >= c.max) c.Grow();
      TCalcItem& x = c.data[c.pos++];
      x.typ = code[pc] == fcString ? fdtstring : fdtgetvar;
      x.str.assign(code + pc + 3, std::size_t(n));
      next = pc + 3 + n;
      break;
    }
    case opModPath: {
      need(1);
      const Integer i = code[pc + 1];
      next = pc + 2;
      if (!members || i >= Integer(members->size())) RaiseWrongByteCode();
      const FTableItem* e = (*members)[i].get();
      if (fmodulename.empty())
        fmodulename = e->name;
      else
        fmodulename += u"." + e->name;
      members = &e->funs;
      break;
    }
    case opModStart: {
      need(1);
      const Integer i = code[pc + 1];
      next = pc + 2;
      if (i >= Integer(userfunc.size())) RaiseWrongByteCode();
      fmodulename = userfunc[i]->name;
      members = &userfunc[i]->funs;
      break;
    }
    case opMember: {
      need(3);
      const Integer i = code[pc + 1], a = code[pc + 2], n = code[pc + 3];
      next = pc + 4;
      if (!members || i >= Integer(members->size())) RaiseWrongByteCode();
      c.DoFunction(*(*members)[i], n, true, a);
      break;
    }
    case opDrop:
      c.Need(1);
      --c.pos;
      break;
    case opJump: {
      need(2);
      const Integer target = ReadInt32(code, pc + 1);
      if (target < 0 || target > len) RaiseWrongByteCode();
      next = target;
      break;
    }
    case opJumpZero: {
      need(2);
      const Integer target = ReadInt32(code, pc + 1);
      if (target < 0 || target > len) RaiseWrongByteCode();
      next = pc + 3;
      if (c.PopN() == 0) next = target;
      break;
    }
    case fcBuiltin: {
      need(2);
      const Integer i = code[pc + 1], n = code[pc + 2];
      next = pc + 3;
      if (i >= BuiltinFunctionCount) RaiseWrongByteCode();
      fmodulename.clear();
      c.DoFunction(BuiltinFunctions[i], n, false, 0);
      break;
    }
    case fcXor: c.cXOR(); break;
    case fcUserFunc: {
      need(2);
      const Integer i = code[pc + 1], n = code[pc + 2];
      next = pc + 3;
      if (i >= Integer(userfunc.size())) RaiseWrongByteCode();
      fmodulename.clear();
      c.DoFunction(*userfunc[i], n, false, 0);
      break;
    }
    case fcLE: c.LE(); break;
    case fcGE: c.GE(); break;
    case opNeg: {
      c.Need(1);
      TCalcItem& x = c.data[c.pos - 1];
      if (x.typ == fdtnumber)
        x.data = -x.data;
      else
        c.Uminus();
      break;
    }
    case fcNE: c.NE(); break;
    case fcVar: {
      need(1);
      const Integer i = code[pc + 1];
      next = pc + 2;
      if (i >= Integer(pformula->values.size())) RaiseWrongByteCode();
      c.Push(pformula->values[i]);
      break;
    }
    case fcNumber:
      need(4);
      c.PushN(ReadDouble(code, pc + 1));
      next = pc + 5;
      break;
    default:
      RaiseWrongByteCode();
  }
#undef need
  return next;
}

namespace {

// Sizes of instructions in code units; 0 for a code that is no instruction or an operand
// that runs past the end.
Integer InstructionSize(const Char* code, Integer len, Integer pc) {
  Integer size;
  switch (code[pc]) {
    case u'!': case u'%': case u'&': case u'*': case u'+': case u'-': case u'/': case u'<':
    case u'=': case u'>': case u'@': case u'\\': case u'^': case u'|': case fcLike:
    case fcReturn: case fcBNot: case fcBAnd: case fcBOr: case fcBXor: case fcShr: case fcShl:
    case opDrop: case fcXor: case fcLE: case fcGE: case opNeg: case fcNE:
      size = 1;
      break;
    case fcGlobalVar: case opModPath: case opModStart: case fcVar:
      size = 2;
      break;
    case opLine: case fcSub: case opJump: case opJumpZero: case fcBuiltin: case fcUserFunc:
      size = 3;
      break;
    case opMember:
      size = 4;
      break;
    case fcNumber:
      size = 5;
      break;
    case fcString:
    case fcExtern: {
      if (pc + 2 >= len) return 0;
      const Integer n = ReadInt32(code, pc + 1);
      if (n < 0 || n > len - pc - 3) return 0;
      size = 3 + n;
      break;
    }
    default:
      return 0;
  }
  return pc + size <= len ? size : 0;
}

}  // namespace

// The byte code of a formula taken apart once: the instructions the fast loop runs itself
// with their operands decoded, the others marked for ExecInstruction, jumps as indices.
struct TFormulaDecoded {
  struct Op {
    std::uint8_t kind;
    Integer a;    // variable index, or the index a jump leads to
    Integer pc;   // position of the instruction in the code
    Integer pc2;  // taken-together pairs: position of the operator
    Double v;     // number operand
  };
  String code;
  // The stamp of the formula's byte code this was made from (kNoStamp: made from other text).
  static constexpr std::uint64_t kNoStamp = ~std::uint64_t(0);
  std::uint64_t stamp = kNoStamp;
  bool ok = false;
  std::vector<Op> ops;
  std::vector<Integer> index;  // position in the code -> instruction index, -1 inside one

  // The numeric form: for code made only of numbers, variables, arithmetic, comparisons and
  // jumps whose stack depth is known at every instruction, a program over a stack of plain
  // numbers. It runs when every variable it reads holds a number (then no value can become a
  // text), so it needs no type tags and no stack bounds checks.
  struct NumOp {
    std::uint8_t kind;
    Integer a;  // first variable index, or line number
    Integer b;  // second variable index
    Integer t;  // jump target
    Double v;   // number operand
  };
  std::vector<NumOp> num;       // ends with an instruction that ends the run
  // The form's operators may run unchecked when the values are finite (RunNumericChecked):
  // every number of the form is finite, and the form has enough operators that checking
  // the processor's flags once costs less than checking each of them.
  bool unchecked = false;
  // Every number of the form is finite and it has only additions, subtractions,
  // multiplications and signs changed: a NaN or an infinity met on the way reaches the values
  // it leaves, so those tell alone whether an operator failed.
  bool propagating = false;
  // The form runs unchecked with the processor's status flags watched when the values of
  // its variables are finite: unchecked, and not propagating.
  bool watched = false;
  // How ComputeN runs the form: kRunPropagating, kRunWatched (when the flags can be read)
  // or kRunChecked; kRunNone when there is no numeric form.
  std::uint8_t runmode = 0;
  // numvars lists the variables 0, 1, 2 ... in their order.
  bool inorder = false;
  // The number of variables in numvars.
  Integer nvars = 0;
  // A call with at least this many arguments gives every variable the form reads, in order:
  // nvars when inorder, otherwise more than any call has.
  Integer inorderargs = std::numeric_limits<Integer>::max();
  // The highest variable index in numvars, -1 when none.
  Integer maxvar = -1;
  // The variables the numeric form reads, each once; its instructions name them by their
  // position in this list (their values are copied into a local array when a run starts).
  std::vector<Integer> numvars;
};

namespace {

// How ComputeN runs a numeric form (TFormulaDecoded::runmode).
enum : std::uint8_t { kRunNone, kRunChecked, kRunPropagating, kRunWatched };

// Instructions of the numeric form. The ten operators (in the order of kAdd to kNE) come in
// six operand forms, named by where the left and right operands come from:
//   S   two stack values, the result replaces them
//   V   the top value and a variable, the result replaces the top
//   N   the top value and a number, the result replaces the top
//   VV  two variables, the result is pushed
//   VN  a variable and a number, the result is pushed
//   NV  a number and a variable, the result is pushed
// and the six comparisons, followed by the conditional jump that takes their result, also as
// compare-and-jump instructions in the same six forms (the jump is taken when the comparison
// fails; S, V and N take their stack operands off).
#define FORMULA_NUM_OPS(X) X(Add) X(Sub) X(Mul) X(Div) X(LT) X(EQ) X(GT) X(LE) X(GE) X(NE)
#define FORMULA_NUM_CMPS(X) X(LT) X(EQ) X(GT) X(LE) X(GE) X(NE)
#define FORMULA_NUM_FORMS(X) X(S) X(V) X(N) X(VV) X(VN) X(NV)
enum TNumKind : std::uint8_t {
  nEnd, nPushNum, nPushVar, nLine, nJump, nJumpZero, nNeg, nDrop,
#define FORMULA_FORM_KINDS(Form) FORMULA_NUM_OPS(FORMULA_KIND_##Form)
#define FORMULA_KIND_S(Op) n##Op##S,
#define FORMULA_KIND_V(Op) n##Op##V,
#define FORMULA_KIND_N(Op) n##Op##N,
#define FORMULA_KIND_VV(Op) n##Op##VV,
#define FORMULA_KIND_VN(Op) n##Op##VN,
#define FORMULA_KIND_NV(Op) n##Op##NV,
  FORMULA_NUM_FORMS(FORMULA_FORM_KINDS)
#define FORMULA_JKIND_S(Op) nJ##Op##S,
#define FORMULA_JKIND_V(Op) nJ##Op##V,
#define FORMULA_JKIND_N(Op) nJ##Op##N,
#define FORMULA_JKIND_VV(Op) nJ##Op##VV,
#define FORMULA_JKIND_VN(Op) nJ##Op##VN,
#define FORMULA_JKIND_NV(Op) nJ##Op##NV,
#define FORMULA_JFORM_KINDS(Form) FORMULA_NUM_CMPS(FORMULA_JKIND_##Form)
  FORMULA_NUM_FORMS(FORMULA_JFORM_KINDS)
  // A product of two operands (as in MulVV, MulVN, MulNV) multiplied by a third, a variable.
  nMulMulVV, nMulMulVN, nMulMulNV,
  // Such a product (of two operands or three) added to or subtracted from the top value
  // instead of pushed (terms of a sum such as + 2*x*y).
  nMulAddVV, nMulAddVN, nMulAddNV, nMulMulAddVV, nMulMulAddVN, nMulMulAddNV,
  nMulSubVV, nMulSubVN, nMulSubNV, nMulMulSubVV, nMulMulSubVN, nMulMulSubNV,
  // A variable pushed as the last value (a branch that gives a variable and ends).
  nPushVarEnd,
  nKindCount
};
// First kinds of the groups: operator k of form f is kOpBase[f] + k; comparison k (4 to 9)
// and jump of form f is kJumpBase[f] + k - 4.
enum TNumForm : std::uint8_t { fS, fV, fN, fVV, fVN, fNV };
constexpr std::uint8_t kOpBase[6] = {nAddS, nAddV, nAddN, nAddVV, nAddVN, nAddNV};
constexpr std::uint8_t kJumpBase[6] = {nJLTS, nJLTV, nJLTN, nJLTVV, nJLTVN, nJLTNV};
constexpr int kOpCount = 10, kFirstCmp = 4;
// The numeric form keeps its stack and the variables it reads in local arrays of this size.
constexpr Integer kNumStack = 64;

bool IsOpKind(std::uint8_t k, int& form, int& op) {
  if (k < nAddS || k >= nJLTS) return false;
  form = (k - nAddS) / kOpCount;
  op = (k - nAddS) % kOpCount;
  return true;
}
bool HasTarget(std::uint8_t k) { return k == nJump || k == nJumpZero || (k >= nJLTS && k < nMulMulVV); }

// Joins instruction i with the one after it when fuse says how (returns true); jump targets
// are renumbered and no instruction that a jump leads to is swallowed.
template <class Fuse>
void FusePairs(std::vector<TFormulaDecoded::NumOp>& num, Fuse fuse) {
  std::vector<bool> target(num.size() + 1, false);
  for (const auto& o : num)
    if (HasTarget(o.kind)) target[std::size_t(o.t)] = true;
  std::vector<TFormulaDecoded::NumOp> out;
  std::vector<Integer> renumber(num.size() + 1, -1);
  for (std::size_t i = 0; i < num.size(); ++i) {
    renumber[i] = Integer(out.size());
    TFormulaDecoded::NumOp x = num[i];
    if (i + 1 < num.size() && !target[i + 1] && fuse(x, num[i + 1])) {
      out.push_back(x);
      ++i;
      continue;
    }
    out.push_back(x);
  }
  for (auto& o : out)
    if (HasTarget(o.kind)) o.t = renumber[std::size_t(o.t)];
  num = std::move(out);
}

// Builds the numeric form of decoded code when every instruction has one and the stack depth
// at each instruction is the same on every path that reaches it (so that no instruction can
// find fewer values than it takes).
void BuildNumeric(TFormulaDecoded& dec) {
  using NumOp = TFormulaDecoded::NumOp;
  const Char* code = dec.code.data();
  std::vector<NumOp> num;
  num.reserve(dec.ops.size() + 1);
  std::vector<Integer> vars;
  // The local slot of variable i.
  auto useVar = [&vars](Integer i) {
    auto it = std::find(vars.begin(), vars.end(), i);
    if (it != vars.end()) return Integer(it - vars.begin());
    vars.push_back(i);
    return Integer(vars.size() - 1);
  };
  for (const TFormulaDecoded::Op& o : dec.ops) {
    NumOp x{nEnd, 0, 0, 0, 0};
    if (o.kind == kNumber) {
      x.kind = nPushNum;
      x.v = o.v;
    } else if (o.kind == kVar) {
      x.kind = nPushVar;
      x.a = useVar(o.a);
    } else if (o.kind >= kAdd && o.kind <= kNE) {
      x.kind = std::uint8_t(kOpBase[fS] + (o.kind - kAdd));
    } else if (o.kind >= kVarAdd && o.kind <= kVarNE) {
      x.kind = std::uint8_t(kOpBase[fV] + (o.kind - kVarAdd));
      x.a = useVar(o.a);
    } else if (o.kind >= kNumAdd && o.kind <= kNumNE) {
      x.kind = std::uint8_t(kOpBase[fN] + (o.kind - kNumAdd));
      x.v = o.v;
    } else if (o.kind == kJumpZero || o.kind == kJump) {
      x.kind = o.kind == kJump ? nJump : nJumpZero;
      x.t = o.a;
    } else if (o.kind == kNeg) {
      x.kind = nNeg;
    } else if (o.kind == kDrop) {
      x.kind = nDrop;
    } else if (o.kind == kReturn) {
      x.kind = nEnd;
    } else if (o.kind == kSlow && code[o.pc] == opLine) {
      x.kind = nLine;
      x.a = ReadInt32(code, o.pc + 1);
    } else {
      return;  // an instruction the numeric form does not have
    }
    num.push_back(x);
  }
  num.push_back({nEnd, 0, 0, 0, 0});
  if (Integer(vars.size()) > kNumStack) return;

  // Stack depths by instruction, following every path from the start.
  std::vector<Integer> depth(num.size(), -1);
  std::vector<Integer> work{0};
  depth[0] = 0;
  Integer deepest = 0;
  while (!work.empty()) {
    const Integer i = work.back();
    work.pop_back();
    const NumOp& o = num[std::size_t(i)];
    Integer need = 0, delta = 0;
    int form, op;
    switch (o.kind) {
      case nPushNum: case nPushVar: delta = 1; break;
      case nEnd: case nLine: case nJump: break;
      case nJumpZero: case nDrop: need = 1; delta = -1; break;
      case nNeg: need = 1; break;
      default:
        if (!IsOpKind(o.kind, form, op)) return;
        need = form == fS ? 2 : 1;
        delta = form == fS ? -1 : 0;
    }
    const Integer d = depth[std::size_t(i)];
    if (d < need) return;
    const Integer nd = d + delta;
    deepest = std::max(deepest, nd);
    if (deepest > kNumStack) return;
    Integer succ[2];
    int ns = 0;
    if (o.kind == nJump) {
      succ[ns++] = o.t;
    } else if (o.kind != nEnd) {
      succ[ns++] = i + 1;
      if (o.kind == nJumpZero) succ[ns++] = o.t;
    }
    for (int k = 0; k < ns; ++k) {
      Integer& sd = depth[std::size_t(succ[k])];
      if (sd < 0) {
        sd = nd;
        work.push_back(succ[k]);
      } else if (sd != nd) {
        return;
      }
    }
  }

  // Operands taken into the operator that uses them: a variable or a number pushed just
  // before an operator on the top value and a variable or number.
  FusePairs(num, [](NumOp& x, const NumOp& y) {
    int form, op;
    if (!IsOpKind(y.kind, form, op)) return false;
    if (x.kind == nPushVar && form == fV) {
      x = {std::uint8_t(kOpBase[fVV] + op), x.a, y.a, 0, 0};
    } else if (x.kind == nPushVar && form == fN) {
      x = {std::uint8_t(kOpBase[fVN] + op), x.a, 0, 0, y.v};
    } else if (x.kind == nPushNum && form == fV) {
      x = {std::uint8_t(kOpBase[fNV] + op), y.a, 0, 0, x.v};
    } else {
      return false;
    }
    return true;
  });
  // A product pushed and multiplied by a variable at once (terms such as 3*x*y).
  FusePairs(num, [](NumOp& x, const NumOp& y) {
    constexpr int kMul = 2;
    if (y.kind != kOpBase[fV] + kMul) return false;
    if (x.kind == kOpBase[fVV] + kMul) {
      x.kind = nMulMulVV;
    } else if (x.kind == kOpBase[fVN] + kMul) {
      x.kind = nMulMulVN;
    } else if (x.kind == kOpBase[fNV] + kMul) {
      x.kind = nMulMulNV;
    } else {
      return false;
    }
    x.t = y.a;
    return true;
  });
  // A product pushed and added to or subtracted from the value below it at once.
  FusePairs(num, [](NumOp& x, const NumOp& y) {
    constexpr int kAddOp = 0, kSubOp = 1, kMul = 2;
    if (y.kind != kOpBase[fS] + kAddOp && y.kind != kOpBase[fS] + kSubOp) return false;
    int first;
    if (x.kind == kOpBase[fVV] + kMul) {
      first = 0;
    } else if (x.kind == kOpBase[fVN] + kMul) {
      first = 1;
    } else if (x.kind == kOpBase[fNV] + kMul) {
      first = 2;
    } else if (x.kind >= nMulMulVV && x.kind <= nMulMulNV) {
      first = 3 + (x.kind - nMulMulVV);
    } else {
      return false;
    }
    x.kind = std::uint8_t((y.kind == kOpBase[fS] + kAddOp ? nMulAddVV : nMulSubVV) + first);
    return true;
  });
  // A comparison and the conditional jump that takes its result.
  FusePairs(num, [](NumOp& x, const NumOp& y) {
    int form, op;
    if (y.kind != nJumpZero || !IsOpKind(x.kind, form, op) || op < kFirstCmp) return false;
    x.kind = std::uint8_t(kJumpBase[form] + (op - kFirstCmp));
    x.t = y.t;
    return true;
  });
  // Jumps to unconditional jumps go straight to where those lead.
  for (NumOp& o : num) {
    if (!HasTarget(o.kind)) continue;
    for (int hops = 0; hops < 64 && num[std::size_t(o.t)].kind == nJump; ++hops) o.t = num[std::size_t(o.t)].t;
    if (o.kind == nJump && num[std::size_t(o.t)].kind == nEnd) o.kind = nEnd;
  }
  FusePairs(num, [](NumOp& x, const NumOp& y) {
    if (x.kind != nPushVar || y.kind != nEnd) return false;
    x.kind = nPushVarEnd;
    return true;
  });
  bool finiteNumbers = true;
  int arithmetic = 0;
  for (const NumOp& o : num) {
    finiteNumbers = finiteNumbers && std::isfinite(o.v);
    int form, op;
    if (IsOpKind(o.kind, form, op) && op < kFirstCmp) arithmetic += 1;
    if (o.kind >= nMulMulVV && o.kind <= nMulMulNV) arithmetic += 2;
    if (o.kind >= nMulAddVV && o.kind <= nMulMulSubNV) arithmetic += 3;
  }
  dec.unchecked = finiteNumbers && arithmetic >= 4;
  dec.propagating = finiteNumbers && std::all_of(num.begin(), num.end(), [](const NumOp& o) {
    int form, op;
    if (IsOpKind(o.kind, form, op)) return op < 3;  // Add, Sub, Mul
    return o.kind == nPushNum || o.kind == nPushVar || o.kind == nPushVarEnd || o.kind == nLine || o.kind == nEnd ||
           o.kind == nNeg || (o.kind >= nMulMulVV && o.kind <= nMulMulSubNV);
  });
  dec.watched = dec.unchecked && !dec.propagating;
#ifdef FORMULA_FP_STATUS
  dec.runmode = dec.propagating ? kRunPropagating : dec.watched ? kRunWatched : kRunChecked;
#else
  dec.runmode = dec.propagating ? kRunPropagating : kRunChecked;
#endif
  dec.inorder = true;
  for (std::size_t k = 0; k < vars.size(); ++k) dec.inorder = dec.inorder && vars[k] == Integer(k);
  dec.maxvar = vars.empty() ? -1 : *std::max_element(vars.begin(), vars.end());
  dec.nvars = Integer(vars.size());
  if (dec.inorder) dec.inorderargs = dec.nvars;
  dec.num = std::move(num);
  dec.numvars = std::move(vars);
}

// Runs the numeric form over the values of its variables (in the order of numvars); returns
// the number of values it leaves, which are st[1] to st[count] (st holds kNumStack + 1
// numbers).
// kChecked: every operator's result is checked as the checking interpreter checks it;
// otherwise the operators compute alone (RunNumericChecked tells afterwards whether one of
// them failed).
template <bool kChecked>
[[gnu::noinline]] Integer RunNumeric(const TFormulaDecoded& dec, const Double* vars, Double* st, Integer& line) {
#define FORMULA_NUMERIC_DONE(count) return (count)
#include "formula/formula_numeric_run.inc"
#undef FORMULA_NUMERIC_DONE
}

// Whether a number is finite (not all of its exponent bits set).
inline bool IsFiniteBits(Double v) {
  constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & kExponent) != kExponent;
}

// Runs the numeric form with its operators' results checked. A propagating form runs
// unchecked: a NaN or an infinity that any of its operators makes or meets reaches the values
// it leaves, so when those are all finite no operator failed and the checked run would give
// the same; otherwise it runs again checked, which gives what the checking interpreter gives.
// When the variables' values and the form's numbers are all finite (finite), a watched form
// runs unchecked too, and the processor's status flags tell afterwards whether any operator
// failed: a NaN made of finite numbers raises the invalid-operation flag, an infinity the
// overflow or the division-by-zero flag. Only then the form runs again checked, which raises
// that failure's error. The flags the caller had raised before stay raised.
// Always inlined into its two callers: for a short form the call and the registers it saves
// are a good share of the whole evaluation.
[[gnu::always_inline]] inline Integer RunNumericChecked(const TFormulaDecoded& dec, const Double* vars, Double* st,
                                                        Integer& line, bool finite) {
  if (dec.propagating) {
    const Integer count = RunNumeric<false>(dec, vars, st, line);
    for (Integer k = 1; k <= count; ++k)
      if (!IsFiniteBits(st[k])) [[unlikely]]
        return RunNumeric<true>(dec, vars, st, line);
    return count;
  }
#ifdef FORMULA_FP_STATUS
  if (finite) {
    constexpr unsigned kErrors = _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW;
    const unsigned before = _mm_getcsr();
    if (before & kErrors) _mm_setcsr(before & ~kErrors);
    const Integer count = RunNumeric<false>(dec, vars, st, line);
    const unsigned after = _mm_getcsr();
    if (before & kErrors) _mm_setcsr(after | (before & kErrors));
    if (!(after & kErrors)) return count;
  }
#else
  (void)finite;
#endif
  return RunNumeric<true>(dec, vars, st, line);
}

std::shared_ptr<TFormulaDecoded> Decode(const String& codeStr) {
  auto dec = std::make_shared<TFormulaDecoded>();
  dec->code = codeStr;
  const Char* code = codeStr.data();
  const Integer len = Integer(codeStr.size());
  dec->index.assign(std::size_t(len) + 1, -1);
  std::vector<Integer> targets;
  for (Integer pc = 0; pc < len;) {
    const Integer size = InstructionSize(code, len, pc);
    if (size == 0) return dec;  // not ok: the checking loop reports it when it gets there
    TFormulaDecoded::Op o{kSlow, 0, pc, -1, 0};
    const Char op = code[pc];
    if (op < 256) o.kind = kFastKind[op];
    if (o.kind == kNumber) o.v = ReadDouble(code, pc + 1);
    if (o.kind == kVar) o.a = code[pc + 1];
    if (o.kind == kJump || o.kind == kJumpZero) {
      o.a = ReadInt32(code, pc + 1);
      if (o.a < 0 || o.a > len) return dec;
    }
    dec->index[pc] = Integer(dec->ops.size());
    dec->ops.push_back(o);
    pc += size;
  }
  dec->index[len] = Integer(dec->ops.size());
  std::vector<bool> target(dec->ops.size() + 1, false);
  for (auto& o : dec->ops)
    if (o.kind == kJump || o.kind == kJumpZero) {
      const Integer i = dec->index[o.a];
      if (i < 0) return dec;  // a jump into the middle of an instruction
      o.a = i;
      target[i] = true;
    }
  // Take a variable or number together with an arithmetic operator that follows it, unless
  // a jump leads to the operator.
  std::vector<TFormulaDecoded::Op> fused;
  std::vector<Integer> renumber(dec->ops.size() + 1, -1);
  for (std::size_t i = 0; i < dec->ops.size(); ++i) {
    TFormulaDecoded::Op o = dec->ops[i];
    renumber[i] = Integer(fused.size());
    if ((o.kind == kVar || o.kind == kNumber) && i + 1 < dec->ops.size() && !target[i + 1]) {
      const std::uint8_t next = dec->ops[i + 1].kind;
      if (next >= kAdd && next <= kNE) {
        o.kind = std::uint8_t((o.kind == kVar ? kVarAdd : kNumAdd) + (next - kAdd));
        o.pc2 = dec->ops[i + 1].pc;
        fused.push_back(o);
        ++i;
        continue;
      }
    }
    fused.push_back(o);
  }
  renumber[dec->ops.size()] = Integer(fused.size());
  for (auto& o : fused)
    if (o.kind == kJump || o.kind == kJumpZero) o.a = renumber[o.a];
  for (Integer& i : dec->index)
    if (i >= 0) i = renumber[i];
  dec->ops = std::move(fused);
  dec->ok = true;
  BuildNumeric(*dec);
  return dec;
}

}  // namespace

namespace {

// Whether dec is the decoded form of code.
inline bool IsDecodedFrom(const TFormulaDecoded& dec, const String& code) {
  return dec.code.size() == code.size() &&
         std::memcmp(dec.code.data(), code.data(), code.size() * sizeof(Char)) == 0;
}

// Whether f's decoded form is that of code. When code is f's own byte code, the stamps tell
// it at once; otherwise (or when they differ) the texts are compared, and a match under a
// new stamp is remembered.
inline bool HasDecodedForm(TFormulaSub& f, const String& code) {
  TFormulaDecoded* dec = f.fdecoded.get();
  if (!dec) return false;
  const bool own = &code == &f.fcompiled.str();
  if (own && dec->stamp == f.fcompiled.stamp()) return true;
  if (!IsDecodedFrom(*dec, code)) return false;
  if (own) dec->stamp = f.fcompiled.stamp();
  return true;
}

}  // namespace

namespace {
// Whether v holds n items (compared by address: no division by the item size).
template <class T>
inline bool HoldsExactly(const std::vector<T>& v, std::size_t n) {
  return v.data() + n == std::to_address(v.cend());
}
template <class T>
inline bool HoldsAtLeast(const std::vector<T>& v, std::size_t n) {
  return v.data() + n <= std::to_address(v.cend());
}
// Copies an argument into a variable; numbers without touching an empty text.
inline void CopyArgument(TCalcItem& dst, const TCalcItem& src) {
  if (src.typ != fdtnumber || &dst == &src) {
    CopyCalcItem(dst, src);
    return;
  }
  dst.typ = fdtnumber;
  dst.data = src.data;
  if (!dst.str.empty()) dst.str.clear();
}
}  // namespace

bool TFormulaEngine::StartNumericRun(const TFormulaDecoded& dec, Integer argc, PCalcArray argv, Double* lv,
                                     bool& finite, bool watched) {
  TFormulaSub* f = pformula;
  // Anything unusual (too many or missing arguments, variables to be resized) takes the
  // general path, which reports it.
  const Integer n = f->paramcount;
  // (argc below 0 fails as unsigned; so does a negative n, as maxvar is at least -1)
  if (unsigned(argc) > unsigned(n) || dec.maxvar >= n) return false;
  if (!HoldsExactly(f->varnames, std::size_t(n)) || !HoldsExactly(f->values, std::size_t(n))) return false;
  TCalcItem* vals = f->values.data();
  const TCalcItem* args = nullptr;
  if (argc > 0) {
    if (!argv || !HoldsAtLeast(*argv, std::size_t(argc))) return false;
    args = argv->data();
  }
  const Integer nv = dec.nvars;
  if (argc >= dec.inorderargs) {
    // The form reads the first variables in their order, and the arguments give them all:
    // each is copied and read at once. A value that is not a number leaves the rest to the
    // general path, which copies every argument again.
    auto take = [&](Integer k) __attribute__((always_inline)) {
      const TCalcItem& a = args[k];
      if (a.typ != fdtnumber) [[unlikely]]
        return false;
      const Double v = a.data;
      lv[k] = v;
      TCalcItem& d = vals[k];
      d.typ = fdtnumber;
      d.data = v;
      // A number keeps no text (unless it is its own argument, which stays as it is).
      if (!d.str.empty() && &d != &a) [[unlikely]]
        d.str.clear();
      return true;
    };
    // One or two variables, the most usual, without a loop.
    if (nv <= 2) {
      if (nv > 0 && !take(0)) return false;
      if (nv > 1 && !take(1)) return false;
    } else {
      for (Integer k = 0; k < nv; ++k)
        if (!take(k)) return false;
    }
    if (argc > nv) [[unlikely]]
      for (Integer k = nv; k < argc; ++k) CopyArgument(vals[k], args[k]);
  } else {
    // The arguments go into the variables first (the general path, taken when a value
    // below is not a number, copies them again to the same effect).
    for (Integer k = 0; k < argc; ++k) CopyArgument(vals[k], args[k]);
    // The values of the variables read.
    const Integer* nvp = dec.numvars.data();
    for (Integer k = 0; k < nv; ++k) {
      const TCalcItem& v = vals[nvp[k]];
      if (v.typ != fdtnumber) [[unlikely]]
        return false;
      lv[k] = v.data;
    }
  }
  finite = false;
  if (watched) {
    bool all = true;
    for (Integer k = 0; k < nv; ++k) all = all && IsFiniteBits(lv[k]);
    finite = all;
  }
  xlines = 0;
  lines = 1;
  if (!fmodulename.empty()) [[unlikely]]
    fmodulename.clear();
  ferror = ER_Ok;
  fstop = false;
  return true;
}

bool TFormulaEngine::RunNumericForm(const TFormulaDecoded& dec, Integer argc, PCalcArray argv) {
  Double lv[kNumStack];
  bool finite;
  if (!StartNumericRun(dec, argc, argv, lv, finite, dec.watched)) return false;
  Double st[kNumStack + 1];
  const Integer count = RunNumericChecked(dec, lv, st, lines, finite);
  TFormulaCalc& c = *C;
  while (c.pos + count > c.max) c.Grow();
  TCalcItem* d = c.data.data() + c.pos;
  for (Integer k = 0; k < count; ++k) {
    d[k].typ = fdtnumber;
    d[k].data = st[k + 1];
  }
  c.pos += count;
  return true;
}

// ComputeN of numeric code runs its numeric form when it has one and can use it; it is
// tried before the arguments are checked: every irregular call (and a form that leaves no
// value) takes the general path, which reports it.
// Every call it makes is its last step, so that it needs no frame of its own.
Double TFormulaEngine::ComputeN(Integer num, PCalcArray vals) {
  if (frundepth == 0) [[likely]] {
    TFormulaSub* f = pformula;
    const TFormulaDecoded* dec = f->fdecoded.get();
    if (dec && !fstep && dec->runmode != kRunNone) {
      if (dec->stamp != f->fcompiled.stamp()) [[unlikely]]
        return ComputeNRenewed(num, vals);
      switch (dec->runmode) {
        case kRunPropagating: return ComputeNumeric<kRunPropagating>(*dec, num, vals);
        case kRunWatched: return ComputeNumeric<kRunWatched>(*dec, num, vals);
        default: return ComputeNumeric<kRunChecked>(*dec, num, vals);  // kRunChecked
      }
    }
  }
  return ComputeNGeneral(num, vals);
}

// ComputeN when the formula's code has a new stamp: its decoded form is still current when the
// code reads the same.
Double TFormulaEngine::ComputeNRenewed(Integer num, PCalcArray vals) {
  TFormulaSub* f = pformula;
  if (!HasDecodedForm(*f, f->fcompiled)) return ComputeNGeneral(num, vals);
  return ComputeN(num, vals);
}

// The numeric form's run as RunNumericChecked makes it, for a form of the given run mode,
// with the arguments taken in and the value given as ComputeN gives them, all in one body.
template <std::uint8_t kMode>
[[gnu::noinline]] Double TFormulaEngine::ComputeNumeric(const TFormulaDecoded& dec, Integer argc, PCalcArray argv) {
  C->pos = 0;
  Double lv[kNumStack];
  bool finite;
  if (!StartNumericRun(dec, argc, argv, lv, finite, kMode == kRunWatched)) return ComputeNGeneral(argc, argv);
  constexpr bool kChecked = kMode == kRunChecked;
  const Double* const vars = lv;
  Double st[kNumStack + 1];
  Integer& line = lines;
  Integer count;
#ifdef FORMULA_FP_STATUS
  constexpr unsigned kErrors = _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW;
  unsigned before = 0;
  if constexpr (kMode == kRunWatched) {
    if (!finite) {
      count = RunNumeric<true>(dec, vars, st, line);
      goto done;
    }
    before = _mm_getcsr();
    if (before & kErrors) _mm_setcsr(before & ~kErrors);
  }
#endif
#define FORMULA_NUMERIC_DONE(n) \
  do {                          \
    count = (n);                \
    goto run_done;              \
  } while (false)
#include "formula/formula_numeric_run.inc"
#undef FORMULA_NUMERIC_DONE
run_done:
  if constexpr (kMode == kRunPropagating) {
    if (count == 1 && IsFiniteBits(st[1])) [[likely]]
      return st[1];
    for (Integer k = 1; k <= count; ++k)
      if (!IsFiniteBits(st[k])) [[unlikely]] {
        count = RunNumeric<true>(dec, vars, st, line);
        break;
      }
  }
#ifdef FORMULA_FP_STATUS
  if constexpr (kMode == kRunWatched) {
    const unsigned after = _mm_getcsr();
    if (before & kErrors) _mm_setcsr(after | (before & kErrors));
    if (after & kErrors) count = RunNumeric<true>(dec, vars, st, line);
  }
#endif
done:
  __attribute__((unused));
  // The numeric form has no instruction that writes a variable, so the arguments copied in
  // are what the variables still hold: nothing needs to go back to the caller's array.
  if (count == 1) [[likely]]
    return st[1];
  if (count == 0) return ComputeNGeneral(argc, argv);  // no value: the general path reports it
  TFormulaCalc& c = *C;
  while (count - 1 > c.max) c.Grow();
  for (Integer k = 1; k < count; ++k) {
    TCalcItem& x = c.data[std::size_t(c.pos++)];
    x.typ = fdtnumber;
    x.data = st[k];
  }
  return st[count];
}

bool TFormulaEngine::RunByteCode(const String& codeStr, Integer argc, PCalcArray argv) {
  // Numeric code in normal mode: no instruction of it calls out of the engine, so it runs
  // without the run-depth guard (within the depth limit).
  if (!fstep && frundepth < kMaxRunDepth) {
    const TFormulaDecoded* dec = pformula->fdecoded.get();
    if (HasDecodedForm(*pformula, codeStr) && !dec->num.empty() && RunNumericForm(*dec, argc, argv))
      return false;
  }
  RunGuard guard(*this);
  if (frundepth > kMaxRunDepth) RaiseFormula(u"Sub-formula calls are nested too deeply");
  xlines = 0;
  lines = 1;
  fmodulename.clear();
  TFormulaSub* f = pformula;
  {
    const std::size_t n = std::size_t(std::max(f->paramcount, 0));
    if (f->varnames.size() != n) f->varnames.resize(n);
    if (f->values.size() != n) f->values.resize(n);
    if (argc > Integer(n) || (argc > 0 && (!argv || Integer(argv->size()) < argc))) RaiseWrongByteCode();
    for (Integer k = 0; k < argc; ++k) CopyCalcItem(f->values[k], (*argv)[k]);
  }
  ferror = ER_Ok;
  fstop = false;
  if (!HasDecodedForm(*f, codeStr)) {
    f->fdecoded = Decode(codeStr);
    if (&codeStr == &f->fcompiled.str()) f->fdecoded->stamp = f->fcompiled.stamp();
  }
  // The formula's code cannot change while it runs (compiling is refused during a run), so
  // the decoded form stays in place until the run ends.
  const TFormulaDecoded* dec = f->fdecoded.get();

  const Char* code = codeStr.data();
  const Integer len = Integer(codeStr.size());
  const ATableItem* members = nullptr;
  TFormulaCalc& c = *C;
  bool stopped = false;

  if (!dec->ok || fstep) {
    // Step mode, and code that does not come apart cleanly, run instruction by instruction
    // with every operand checked, so that a fault is reported where it is met.
    for (Integer pc = 0; pc < len;) {
      if (fstep) {
        if (fstop) {
          stopped = true;
          break;
        }
        if (FormulaProcessMessages) FormulaProcessMessages();
      }
      const Integer next = ExecInstruction(code, len, pc, members, stopped);
      if (stopped) break;
      if (fstep && fonstep) fonstep(this);
      pc = next;
    }
  } else {
    // The hot instructions work on a cached view of the value stack (d, sp, cap) and of
    // the current formula's variables; ExecInstruction works through the stack object,
    // with the view written back before and read again after it.
    TCalcItem* d = c.data.data();
    Integer sp = c.pos, cap = c.max;
    const TCalcItem* vars = pformula->values.data();
    Integer nvars = Integer(pformula->values.size());
#define reload()                              \
  do {                                        \
    d = c.data.data();                        \
    sp = c.pos;                               \
    cap = c.max;                              \
    vars = pformula->values.data();           \
    nvars = Integer(pformula->values.size()); \
  } while (false)
    const TFormulaDecoded::Op* ops = dec->ops.data();
    const Integer nops = Integer(dec->ops.size());
    // Step mode is read when the run starts: outside it the loop does nothing but execute.
    for (Integer ip = 0; ip < nops;) {
      const TFormulaDecoded::Op& o = ops[ip];
      Integer nextip = ip + 1;
      switch (o.kind) {
        case kNumber:
          if (sp >= cap) goto slow;
          d[sp].typ = fdtnumber;
          d[sp].data = o.v;
          ++sp;
          break;
        case kVar: {
          if (o.a >= nvars || sp >= cap) goto slow;
          const TCalcItem& v = vars[o.a];
          if (v.typ != fdtnumber) goto slow;
          d[sp].typ = fdtnumber;
          d[sp].data = v.data;
          ++sp;
          break;
        }
#define FAST_BINARY(Kind, Expr)                              \
        case Kind: {                                         \
          if (sp < 2) goto slow;                             \
          TCalcItem& L = d[sp - 2];                          \
          const TCalcItem& R = d[sp - 1];                    \
          if (L.typ != fdtnumber || R.typ != fdtnumber) goto slow; \
          const Double a = L.data, b = R.data;               \
          L.data = (Expr);                                   \
          --sp;                                              \
          break;                                             \
        }
        FAST_BINARY(kAdd, Checked(a + b, a, b))
        FAST_BINARY(kSub, Checked(a - b, a, b))
        FAST_BINARY(kMul, Checked(a * b, a, b))
        FAST_BINARY(kDiv, CheckedDiv(a, b))
        FAST_BINARY(kLT, a < b ? 1.0 : 0.0)
        FAST_BINARY(kEQ, !(a < b) && !(a > b) ? 1.0 : 0.0)
        FAST_BINARY(kGT, a > b ? 1.0 : 0.0)
        FAST_BINARY(kLE, !(a > b) ? 1.0 : 0.0)
        FAST_BINARY(kGE, !(a < b) ? 1.0 : 0.0)
        FAST_BINARY(kNE, (a < b) || (a > b) ? 1.0 : 0.0)
#undef FAST_BINARY
#define FAST_FUSED(Kind, Operand, Expr)                      \
        case Kind: {                                         \
          if (sp < 1) goto slow;                             \
          TCalcItem& L = d[sp - 1];                          \
          if (L.typ != fdtnumber) goto slow;                 \
          Double b;                                          \
          Operand;                                           \
          const Double a = L.data;                           \
          L.data = (Expr);                                   \
          break;                                             \
        }
#define VAR_OPERAND                                          \
  if (o.a >= nvars || vars[o.a].typ != fdtnumber) goto slow; \
  b = vars[o.a].data
#define NUM_OPERAND b = o.v
        FAST_FUSED(kVarAdd, VAR_OPERAND, Checked(a + b, a, b))
        FAST_FUSED(kVarSub, VAR_OPERAND, Checked(a - b, a, b))
        FAST_FUSED(kVarMul, VAR_OPERAND, Checked(a * b, a, b))
        FAST_FUSED(kVarDiv, VAR_OPERAND, CheckedDiv(a, b))
        FAST_FUSED(kNumAdd, NUM_OPERAND, Checked(a + b, a, b))
        FAST_FUSED(kNumSub, NUM_OPERAND, Checked(a - b, a, b))
        FAST_FUSED(kNumMul, NUM_OPERAND, Checked(a * b, a, b))
        FAST_FUSED(kNumDiv, NUM_OPERAND, CheckedDiv(a, b))
        FAST_FUSED(kVarLT, VAR_OPERAND, a < b ? 1.0 : 0.0)
        FAST_FUSED(kVarEQ, VAR_OPERAND, !(a < b) && !(a > b) ? 1.0 : 0.0)
        FAST_FUSED(kVarGT, VAR_OPERAND, a > b ? 1.0 : 0.0)
        FAST_FUSED(kVarLE, VAR_OPERAND, !(a > b) ? 1.0 : 0.0)
        FAST_FUSED(kVarGE, VAR_OPERAND, !(a < b) ? 1.0 : 0.0)
        FAST_FUSED(kVarNE, VAR_OPERAND, (a < b) || (a > b) ? 1.0 : 0.0)
        FAST_FUSED(kNumLT, NUM_OPERAND, a < b ? 1.0 : 0.0)
        FAST_FUSED(kNumEQ, NUM_OPERAND, !(a < b) && !(a > b) ? 1.0 : 0.0)
        FAST_FUSED(kNumGT, NUM_OPERAND, a > b ? 1.0 : 0.0)
        FAST_FUSED(kNumLE, NUM_OPERAND, !(a > b) ? 1.0 : 0.0)
        FAST_FUSED(kNumGE, NUM_OPERAND, !(a < b) ? 1.0 : 0.0)
        FAST_FUSED(kNumNE, NUM_OPERAND, (a < b) || (a > b) ? 1.0 : 0.0)
#undef FAST_FUSED
#undef VAR_OPERAND
#undef NUM_OPERAND
        case kJumpZero:
          if (sp < 1 || d[sp - 1].typ != fdtnumber) goto slow;
          --sp;
          if (d[sp].data == 0) nextip = o.a;
          break;
        case kJump:
          nextip = o.a;
          break;
        case kNeg:
          if (sp < 1 || d[sp - 1].typ != fdtnumber) goto slow;
          d[sp - 1].data = -d[sp - 1].data;
          break;
        case kDrop:
          if (sp < 1) goto slow;
          --sp;
          break;
        case kReturn:
          nextip = nops;
          break;
        default:
          goto slow;
      }
      goto advance;
    slow: {
      c.pos = sp;
      Integer next = ExecInstruction(code, len, o.pc, members, stopped);
      if (!stopped && o.pc2 >= 0) {
        next = ExecInstruction(code, len, o.pc2, members, stopped);
        nextip = ip + 1;
      } else {
        nextip = next >= len ? nops : dec->index[next];
      }
      reload();
      if (stopped) break;
      if (nextip < 0) RaiseWrongByteCode();
    }
    advance:
      ip = nextip;
    }
    c.pos = sp;
#undef reload
  }
  if (argv) {
    TFormulaSub* g = pformula;
    const Integer n = std::min<Integer>(argc, Integer(g->values.size()));
    for (Integer k = 0; k < n; ++k) CopyCalcItem((*argv)[k], g->values[k]);
  }
  return stopped;
}
