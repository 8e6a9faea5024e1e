/*
 * Implements the built-in functions of the formula language and the table through which they are
 * found by name. A function reads its arguments from the calculator's stack without removing them
 * and returns a new item as its result. Functions with a fixed argument count address them by
 * distance from the top; those with a free count find the count on top and either pick items below
 * it or let the engine walk through them. Variables and the state of that walk live in the parent
 * engine. Failures leave as exceptions, and the arithmetic helpers turn NaN, overflow and division
 * by zero into such errors.
 */
#include "formula/formulaf.h"

#include <cmath>
#include <limits>

#include "formula/formula_internal.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

using namespace formula_detail;

namespace {

// Longest text STRINGOFCHAR builds; beyond it the call fails instead of exhausting memory.
constexpr Int64 kMaxRepeat = 1 << 26;

// ---- argument access ---------------------------------------------------------------------

// Argument k (1-based) of a call with a fixed count n.
inline TCalcItem& Arg(TFormulaCalc* C, Integer n, Integer k) { return *C->Item(n - k); }
// Item(0) is the top of the stack and holds the last argument, so argument 1 of 3 is Item(2). The
// n passed here has to equal the count in the function's table row, or the wrong items are read.
inline Double N(TFormulaCalc* C, Integer n, Integer k) { return C->CalcItemToNumber(Arg(C, n, k)); }
inline String T(TFormulaCalc* C, Integer n, Integer k) { return C->CalcItemToString(Arg(C, n, k)); }
// Fills only the field that the type uses. Inside this namespace the name hides the runtime
// library's Copy for texts, which is why CopyText calls that one with a leading ::.
inline TCalcItem Copy(const TCalcItem& x) {
  TCalcItem r;
  r.typ = x.typ;
  if (x.typ == fdtnumber)
    r.data = x.data;
  else
    r.str = x.str;
  return r;
}
// The argument count of a call with any number of arguments (on top of them).
inline Integer Count(TFormulaCalc* C) {
  Double m = C->CalcItemToNumber(*C->Item(0));
  // The count itself takes one place, so m must stay below Num(). Written as a negation, the test
  // also refuses NaN.
  if (!(m >= 0 && m < C->Num())) TFormulaCalc::Underflow();
  return Integer(m);
}

// Floating-point results: NaN is an invalid operation, an infinity out of a finite argument
// an overflow.
Double Checked(Double r, Double x) {
  if (std::isnan(r)) RaiseInvalidOp();
  if (std::isinf(r) && std::isfinite(x)) RaiseOverflow();
  return r;
}
// Tests the divisor first, so 5/0 is a zero divide, 0/0 an invalid operation and 1e300/1e-300 an
// overflow, none of them a silent infinity or NaN.
Double Div(Double a, Double b) {
  if (b == 0) {
    if (a == 0) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return Checked(a / b, a);
}
Double Ln1(Double x) { return Checked(Double(Ln(Extended(x))), x); }
// Limits the value instead of letting it wrap: 3000000000 becomes the largest Integer. A huge
// count for a text function thus still means "as much as there is".
Integer ToInteger(Double x) {
  Int64 v = TruncInt64(x);
  if (v > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
  if (v < std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
  return Integer(v);
}

// ---- variables and blocks ----------------------------------------------------------------

TCalcItem fSET(TFormulaCalc* C) {
  // Arg gives a reference into the stack, so the value is copied before the engine is called; the
  // same copy is then the result, which lets an assignment be used inside an expression.
  TCalcItem v = Copy(Arg(C, 2, 2));
  C->Parent()->SetVar(T(C, 2, 1), v);
  return v;
}
TCalcItem fVAL(TFormulaCalc* C) { return Copy(*C->Parent()->GetVar(T(C, 1, 1))); }
TCalcItem fDEFINE(TFormulaCalc* C) {
  TCalcItem v = Copy(Arg(C, 2, 2));
  C->Parent()->AddVar(T(C, 2, 1), v);
  return v;
}
// The arguments have been evaluated by the time this runs, so all that is left is to return the
// last one. It is Item(1), as the count lies on top; an empty block gives 0.
TCalcItem fBLOCK(TFormulaCalc* C) {
  Integer m = Count(C);
  if (m == 0) return NumberItem(0);
  return Copy(*C->Item(1));
}
TCalcItem fDEFINES(TFormulaCalc* C) {
  Integer m = Count(C);
  // Starts at 1 because place 0 holds the count. Every variable begins as the number 0, and the
  // result is how many names were given.
  for (Integer k = 1; k <= m; ++k) C->Parent()->AddVar(C->ItemS(k), NumberItem(0));
  return NumberItem(m);
}
TCalcItem fINC(TFormulaCalc* C) { return Copy(*C->Parent()->IncVar(T(C, 1, 1))); }
TCalcItem fDEC(TFormulaCalc* C) { return Copy(*C->Parent()->DecVar(T(C, 1, 1))); }

// ---- arithmetic --------------------------------------------------------------------------

#define UNARY(Name, Expr)                 \
  TCalcItem Name(TFormulaCalc* C) {       \
    const Double x = N(C, 1, 1);          \
    return NumberItem(Checked(Expr, x));  \
  }
// Each of these passes its result through Checked: ASIN(2) is NaN and raises an invalid operation,
// COSH(1000) overflows. LOG is the natural logarithm and LG the decimal one. FRAC keeps the sign,
// so -2.75 gives -0.75. ACOSH uses x + (x+1)*sqrt((x-1)/(x+1)), which for x from 1 up equals x +
// sqrt(x*x-1).
UNARY(fSIN, std::sin(x))
UNARY(fCOS, std::cos(x))
UNARY(fTAN, Double(Tan(x)))
UNARY(fLOG, Ln1(x))
UNARY(fLG, Double(Log10(x)))
UNARY(fEXP, Double(Exp(x)))
UNARY(fSQRT, Double(Sqrt(x)))
UNARY(fINT, Double(TruncInt64(x)))
UNARY(fFRAC, x - std::trunc(x))
UNARY(fABS, std::fabs(x))
UNARY(fATAN, std::atan(x))
UNARY(fASIN, std::asin(x))
UNARY(fACOS, std::acos(x))
UNARY(fASINH, Ln1(x + Double(Sqrt(x * x + 1))))
UNARY(fACOSH, Ln1(x + (x + 1) * Double(Sqrt(Div(x - 1, x + 1)))))
UNARY(fCOSH, x == 0 ? 1 : std::cosh(x))
UNARY(fSINH, x == 0 ? 0 : std::sinh(x))
UNARY(fTANH, std::tanh(x))
UNARY(fSIGN, Double(x < 0 ? -1 : (x > 0 ? 1 : 0)))
#undef UNARY

TCalcItem fATANH(TFormulaCalc* C) {
  const Double x = N(C, 1, 1);
  // The two limits are answered directly, because Div would raise a zero divide at 1. Elsewhere
  // the result is half the logarithm of (1+x)/(1-x): for 0.5 that is ln(3)/2, about 0.549.
  if (x == 1) return NumberItem(std::numeric_limits<Double>::infinity());
  if (x == -1) return NumberItem(-std::numeric_limits<Double>::infinity());
  return NumberItem(Ln1(Div(1 + x, 1 - x)) / 2);
}

TCalcItem fRND(TFormulaCalc*) { return NumberItem(Double(Random())); }
TCalcItem fRANDOMIZE(TFormulaCalc*) {
  Randomize();
  return NumberItem(0);
}

// ---- aggregates --------------------------------------------------------------------------

// Enumerates the arguments (last first, external arrays element by element) as numbers.
struct Sums {
  // Number of values, their sum and the sum of their squares; max and min mean something only when
  // n is above 0.
  Double n = 0, s = 0, q = 0, max = 0, min = 0;
};
// One pass collects everything the aggregates need. n counts values, not arguments, so an array
// adds one for each element, and AVG divides by that number.
Sums Enumerate(TFormulaCalc* C) {
  TFormulaEngine* e = C->Parent();
  Sums r;
  Integer m = Count(C);
  // Must return before the loop, which always fetches one value before it asks whether there are
  // more.
  if (m == 0) return r;
  e->StartGetVars(m);
  TCalcItem x;
  bool more;
  do {
    more = e->GetNextVar(x, true);
    const Double v = C->CalcItemToNumber(x);
    // The first value is taken unconditionally. Comparing with the initial 0 instead would make
    // the maximum of -3 and -5 come out as 0.
    if (r.n == 0 || v > r.max) r.max = v;
    if (r.n == 0 || v < r.min) r.min = v;
    r.n += 1;
    r.s += v;
    r.q += v * v;
  } while (more);
  return r;
}
[[noreturn]] void NoArguments() { RaiseFormula(Texts().errors[ER_NOTENOUGH]); }

TCalcItem fMAX(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  if (r.n == 0) NoArguments();
  return NumberItem(r.max);
}
TCalcItem fMIN(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  if (r.n == 0) NoArguments();
  return NumberItem(r.min);
}
// Without values this is 0/0, so Div raises an invalid operation; MAX and MIN report missing
// arguments instead.
TCalcItem fAVG(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  return NumberItem(Div(r.s, r.n));
}
// Sample deviation from the running sums. For 2 and 4: n=2, s=6, q=20, so (40-36)/(2*1)=2 and the
// root is about 1.414. A single value leads to 0/0 and so to an error.
TCalcItem fSTDDEV(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  return NumberItem(Double(Sqrt(Div(r.n * r.q - r.s * r.s, r.n * (r.n - 1)))));
}
// Deviation of the whole population, dividing by n outside the root: for 2 and 4 it is sqrt(4)/2 =
// 1.
TCalcItem fSTDDEVP(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  return NumberItem(Div(Double(Sqrt(r.n * r.q - r.s * r.s)), r.n));
}
// The finite 0 given to Checked makes any infinite sum an overflow, even when an argument was
// infinite already. No arguments give 0.
TCalcItem fSUM(TFormulaCalc* C) { return NumberItem(Checked(Enumerate(C).s, 0)); }
TCalcItem fSUMOFSQUARES(TFormulaCalc* C) { return NumberItem(Checked(Enumerate(C).q, 0)); }
TCalcItem fVARIANCE(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  return NumberItem(Div(r.n * r.q - r.s * r.s, r.n * (r.n - 1)));
}
TCalcItem fVARIANCEP(TFormulaCalc* C) {
  Sums r = Enumerate(C);
  return NumberItem(Div(r.n * r.q - r.s * r.s, r.n * r.n));
}

TCalcItem fCONCAT(TFormulaCalc* C) {
  TFormulaEngine* e = C->Parent();
  Integer m = Count(C);
  String s;
  if (m == 0) return StringItem(s);
  e->StartGetVars(m);
  TCalcItem x;
  bool more;
  do {
    more = e->GetNextVar(x, false);
    // Values arrive last first, so each goes in front: c, then bc, then abc.
    s.insert(0, C->CalcItemToString(x));
  } while (more);
  return StringItem(std::move(s));
}

// Counts the values whose text is not empty, array elements included, rather than the arguments
// themselves.
TCalcItem fCOUNT(TFormulaCalc* C) {
  TFormulaEngine* e = C->Parent();
  Integer m = Count(C);
  Integer n = 0;
  if (m == 0) return NumberItem(0);
  e->StartGetVars(m);
  TCalcItem x;
  bool more;
  do {
    more = e->GetNextVar(x, false);
    if (!C->CalcItemToString(x).empty()) ++n;
  } while (more);
  return NumberItem(n);
}

// ---- texts -------------------------------------------------------------------------------

TCalcItem fIFF(TFormulaCalc* C) { return Copy(N(C, 3, 1) != 0 ? Arg(C, 3, 2) : Arg(C, 3, 3)); }
// Keeps the low 16 bits, as the scanner does for # codes: 65601 gives an A.
TCalcItem fCHR(TFormulaCalc* C) {
  return StringItem(String(1, Char(TruncInt64(N(C, 1, 1)) & 0xFFFF)));
}
TCalcItem fLENGTH(TFormulaCalc* C) { return NumberItem(Double(T(C, 1, 1).size())); }
TCalcItem fTRIM(TFormulaCalc* C) { return StringItem(Trim(T(C, 1, 1))); }
TCalcItem fTRIMLEFT(TFormulaCalc* C) { return StringItem(TrimLeft(T(C, 1, 1))); }
TCalcItem fTRIMRIGHT(TFormulaCalc* C) { return StringItem(TrimRight(T(C, 1, 1))); }
TCalcItem fUPPERCASE(TFormulaCalc* C) { return StringItem(AnsiUpperCase(T(C, 1, 1))); }
TCalcItem fLOWERCASE(TFormulaCalc* C) { return StringItem(AnsiLowerCase(T(C, 1, 1))); }

// Copy with the start and count given as numbers: a start below 1 counts as 1, a start
// beyond the end or a negative count gives the empty text.
String CopyText(const String& s, Double start, Double count) {
  Integer i = ToInteger(start), c = ToInteger(count);
  if (i < 1) i = 1;
  if (c <= 0 || i > Integer(s.size())) return String();
  return ::Copy(s, i, c);
}
TCalcItem fMIDSTR(TFormulaCalc* C) {
  return StringItem(CopyText(T(C, 3, 1), N(C, 3, 2), N(C, 3, 3)));
}
TCalcItem fLEFTSTR(TFormulaCalc* C) { return StringItem(CopyText(T(C, 2, 1), 1, N(C, 2, 2))); }
// The start is counted from the end: for the last 2 of 6 characters it is 6-2+1 = 5. It is
// computed as a Double, so even the smallest Integer cannot overflow; CopyText then gives an empty
// text for a count of 0 or less.
TCalcItem fRIGHTSTR(TFormulaCalc* C) {
  const String s = T(C, 2, 1);
  const Integer n = ToInteger(N(C, 2, 2));
  if (n > Integer(s.size())) return StringItem(s);
  return StringItem(CopyText(s, Double(s.size()) - n + 1, n));
}
TCalcItem fPOS(TFormulaCalc* C) {
  String sub = T(C, 2, 1), s = T(C, 2, 2);
  // Both texts are folded, never just one, so the comparison stays even. The setting belongs to
  // the engine and not to the call.
  if (!C->Parent()->CaseSensitiveString()) {
    sub = AsciiUpper(sub);
    s = AsciiUpper(s);
  }
  return NumberItem(Pos(sub, s));
}

// ---- dates -------------------------------------------------------------------------------

TCalcItem fDATE(TFormulaCalc* C) { return NumberItem(StrToDateTime(T(C, 1, 1))); }
TCalcItem fNOW(TFormulaCalc*) { return NumberItem(Now()); }
// The runtime library counts from Sunday 1 to Saturday 7. Sunday becomes (1+5)%7+1 = 7 and Monday
// (2+5)%7+1 = 1.
TCalcItem fDAYOFWEEK(TFormulaCalc* C) {
  // Monday 1 to Sunday 7
  return NumberItem((DayOfWeek(N(C, 1, 1)) + 5) % 7 + 1);
}
// The letter m is the month and n the minute.
struct DateParts {
  Word y, m, d, h, n, s, ms;
};
DateParts Decode(Double dt) {
  DateParts p{};
  DecodeDate(dt, p.y, p.m, p.d);
  DecodeTime(dt, p.h, p.n, p.s, p.ms);
  return p;
}
TCalcItem fYEAR(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).y); }
TCalcItem fMONTH(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).m); }
TCalcItem fDAY(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).d); }
TCalcItem fHOUR(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).h); }
TCalcItem fMINUTE(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).n); }
TCalcItem fSECOND(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).s); }
TCalcItem fMILLISECOND(TFormulaCalc* C) { return NumberItem(Decode(N(C, 1, 1)).ms); }
// Expects a year number, not a date: 2000 gives 1, 1900 gives 0.
TCalcItem fISLEAPYEAR(TFormulaCalc* C) {
  const Int64 y = TruncInt64(N(C, 1, 1));
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return NumberItem(leap ? 1 : 0);
}
TCalcItem fENCODEDATE(TFormulaCalc* C) {
  const Int64 y = TruncInt64(N(C, 3, 1)), m = TruncInt64(N(C, 3, 2)), d = TruncInt64(N(C, 3, 3));
  // Checked before the casts because Word would wrap: year 67560 would quietly turn into 2024.
  if (y < 0 || y > 65535 || m < 0 || m > 65535 || d < 0 || d > 65535)
    throw EConvertError(SDateEncodeError);
  return NumberItem(EncodeDate(Word(y), Word(m), Word(d)));
}

// ---- formats -----------------------------------------------------------------------------

TCalcItem fFORMAT(TFormulaCalc* C) { return StringItem(FormatFloat(T(C, 2, 1), N(C, 2, 2))); }
TCalcItem fFORMATF(TFormulaCalc* C) {
  const String f = T(C, 2, 1);
  return StringItem(Format(f, {N(C, 2, 2)}));
}
TCalcItem fFORMATDATE(TFormulaCalc* C) {
  return StringItem(FormatDateTime(T(C, 2, 1), N(C, 2, 2)));
}
// Tests by trying the conversion, not by looking at the stored type, so the answer matches what
// the numeric functions would accept.
TCalcItem fISNUMBER(TFormulaCalc* C) {
  try {
    (void)N(C, 1, 1);
    return NumberItem(1);
  } catch (const Exception&) {
    return NumberItem(0);
  }
}
TCalcItem fCODE(TFormulaCalc* C) {
  const String s = T(C, 1, 1);
  return NumberItem(s.empty() ? 0 : s[0]);  // an empty text has no first character: 0
}
// Repeats only the first character: ab with 3 gives aaa. The count stays an Int64 until it has
// passed both limits, so a negative one never reaches the cast to size_t.
TCalcItem fSTRINGOFCHAR(TFormulaCalc* C) {
  const String s = T(C, 2, 1);
  const Int64 n = TruncInt64(N(C, 2, 2));
  if (s.empty() || n <= 0) return StringItem(String());
  if (n > kMaxRepeat) throw EOutOfMemory("Out of memory");
  return StringItem(String(std::size_t(n), s[0]));
}

// ---- dialogs -----------------------------------------------------------------------------

TCalcItem fINPUT(TFormulaCalc* C) {
  const String caption = T(C, 3, 1), prompt = T(C, 3, 2);
  String value = T(C, 3, 3);
  if (FormulaInputQuery && FormulaInputQuery(caption, prompt, value)) return StringItem(value);
  return StringItem(String());
}
TCalcItem fMSG(TFormulaCalc* C) {
  const String text = T(C, 3, 1), caption = T(C, 3, 2);
  const Integer flags = ToInteger(N(C, 3, 3));
  if (FormulaMessageBox) return NumberItem(FormulaMessageBox(text, caption, flags));
  // Without a dialog service the box is taken as closed with its first button.
  static const Integer first[] = {idOk, idOk, idAbort, idYes, idYes, idRetry};
  // The low four bits choose the set of buttons: flags 36 give style 4, whose first button is
  // idYes. Styles beyond the list answer idOk.
  const Integer style = flags & 0x0F;
  return NumberItem(style < 6 ? first[style] : idOk);
}

// ---- the rest ----------------------------------------------------------------------------

TCalcItem fHEX(TFormulaCalc* C) {
  const String s = T(C, 1, 1);
  Int64 v;
  // The $ that marks hexadecimal is added here, so a text that brings its own prefix or sign is
  // refused. FF becomes $FF and gives 255.
  if (s.empty() || s[0] == u'$' || s[0] == u'-' || s[0] == u'+' || !TryStrToInt64(u"$" + s, v))
    throw EConvertError(Format(SInvalidInteger, {s}));
  return NumberItem(Double(v));
}

// Shifts the wanted digits in front of the point, cuts and shifts back: 2.789 with 2 digits gives
// 278.9, then 278, then 2.78. The cut goes towards zero for negative numbers too.
TCalcItem fTRUNC(TFormulaCalc* C) {
  const Double x = N(C, 2, 1);
  const Integer d = ToInteger(N(C, 2, 2));
  const float p = float(IntPower(10, d));
  // With a digit count such as -50 the power is too small for a float and becomes 0.
  if (p == 0) RaiseZeroDivide();
  return NumberItem(Double(TruncInt64(x * p)) / p);
}

// Rounds halves away from zero: -2.5 with 0 digits becomes -3. A negative digit count works left
// of the point: 1250 with -2 has p=100 and q=12.5, which gives 13 and so 1300.
TCalcItem fROUND(TFormulaCalc* C) {
  const Double x = N(C, 2, 1);
  const Integer d = ToInteger(N(C, 2, 2));
  const Double p = Double(IntPower(10, -d));
  const Double q = Div(x, p);
  return NumberItem(Checked(p * std::trunc(x < 0 ? q - 0.5 : q + 0.5), x));
}

}  // namespace

struct FormulaBuiltins {
  static TCalcItem EXISTS(TFormulaCalc* C) {
    TFormulaEngine* e = C->Parent();
    const String name = T(C, 1, 1);
    // The engine's current formula is put back after the search, so asking for a name cannot
    // change where later lookups begin.
    PFormulaSub saved = e->pformula;
    const bool found = e->FindVar(name) >= 0;
    e->pformula = saved;
    return NumberItem(found ? 1 : 0);
  }
};

namespace {

// Every place first gets the type fdtgetvar, the mark for "no default", and the entries then fill
// the array from the front. There may be no more entries than TDefArray has places.
TDefArray MakeDefaults(std::initializer_list<TCalcItem> entries) {
  TDefArray d;
  for (TCalcItem& x : d) x.typ = fdtgetvar;
  std::size_t i = 0;
  for (const TCalcItem& x : entries) d[i++] = x;
  return d;
}
// Holds the place of an argument that has no default, so that the entries after it land at the
// right index.
TCalcItem None() {
  TCalcItem x;
  x.typ = fdtgetvar;
  return x;
}

// Shared by TRUNC and ROUND: without a digit count both work to whole numbers.
TDefArray defRound = MakeDefaults({None(), NumberItem(0)});
// Without a third argument a false condition gives 0.
TDefArray defIff = MakeDefaults({None(), None(), NumberItem(0)});
// The default is for the first argument, the pattern; the date in second place has none.
TDefArray defFormatDate = MakeDefaults({StringItem(u"c"), None()});
TDefArray defStringOfChar = MakeDefaults({StringItem(u" "), None()});
TDefArray defInput =
    MakeDefaults({StringItem(u"Input value"), StringItem(u"Value:"), StringItem(u"")});
TDefArray defMsg = MakeDefaults({None(), StringItem(u"Message"), NumberItem(0)});

}  // namespace

// The row position is the index the scanner hands out, so lookups and calls must use this same
// order. Names must be upper case, and one equal to a scanner keyword would never be reached. The
// number is the argument count and must match the n used inside the function; -1 marks a free
// count, for functions that call Count. After it come the defaults, or nullptr for none, and the
// function. BuiltinFunctionCount has to change along with the rows, since the scanner's index runs
// over that many.
FTableItem BuiltinFunctions[BuiltinFunctionCount] = {
    {u"SET", 2, nullptr, fSET, false, {}},
    {u"VAL", 1, nullptr, fVAL, false, {}},
    {u"DEFINE", 2, nullptr, fDEFINE, false, {}},
    {u"BLOCK", -1, nullptr, fBLOCK, false, {}},
    {u"DEFINES", -1, nullptr, fDEFINES, false, {}},
    {u"INC", 1, nullptr, fINC, false, {}},
    {u"DEC", 1, nullptr, fDEC, false, {}},
    {u"SIN", 1, nullptr, fSIN, false, {}},
    {u"COS", 1, nullptr, fCOS, false, {}},
    {u"TAN", 1, nullptr, fTAN, false, {}},
    {u"LOG", 1, nullptr, fLOG, false, {}},
    {u"LG", 1, nullptr, fLG, false, {}},
    {u"EXP", 1, nullptr, fEXP, false, {}},
    {u"SQRT", 1, nullptr, fSQRT, false, {}},
    {u"INT", 1, nullptr, fINT, false, {}},
    {u"FRAC", 1, nullptr, fFRAC, false, {}},
    {u"ABS", 1, nullptr, fABS, false, {}},
    {u"ATAN", 1, nullptr, fATAN, false, {}},
    {u"ASIN", 1, nullptr, fASIN, false, {}},
    {u"ACOS", 1, nullptr, fACOS, false, {}},
    {u"ASINH", 1, nullptr, fASINH, false, {}},
    {u"ACOSH", 1, nullptr, fACOSH, false, {}},
    {u"ATANH", 1, nullptr, fATANH, false, {}},
    {u"COSH", 1, nullptr, fCOSH, false, {}},
    {u"SINH", 1, nullptr, fSINH, false, {}},
    {u"TANH", 1, nullptr, fTANH, false, {}},
    {u"SIGN", 1, nullptr, fSIGN, false, {}},
    {u"RND", 0, nullptr, fRND, false, {}},
    {u"RANDOMIZE", 0, nullptr, fRANDOMIZE, false, {}},
    {u"MAX", -1, nullptr, fMAX, false, {}},
    {u"MIN", -1, nullptr, fMIN, false, {}},
    {u"AVG", -1, nullptr, fAVG, false, {}},
    {u"STDDEV", -1, nullptr, fSTDDEV, false, {}},
    {u"STDDEVP", -1, nullptr, fSTDDEVP, false, {}},
    {u"SUM", -1, nullptr, fSUM, false, {}},
    {u"CONCAT", -1, nullptr, fCONCAT, false, {}},
    {u"SUMOFSQUARES", -1, nullptr, fSUMOFSQUARES, false, {}},
    {u"COUNT", -1, nullptr, fCOUNT, false, {}},
    {u"VARIANCE", -1, nullptr, fVARIANCE, false, {}},
    {u"VARIANCEP", -1, nullptr, fVARIANCEP, false, {}},
    {u"IFF", 3, &defIff, fIFF, false, {}},
    {u"CHR", 1, nullptr, fCHR, false, {}},
    {u"LENGTH", 1, nullptr, fLENGTH, false, {}},
    {u"TRIM", 1, nullptr, fTRIM, false, {}},
    {u"TRIMLEFT", 1, nullptr, fTRIMLEFT, false, {}},
    {u"TRIMRIGHT", 1, nullptr, fTRIMRIGHT, false, {}},
    {u"UPPERCASE", 1, nullptr, fUPPERCASE, false, {}},
    {u"LOWERCASE", 1, nullptr, fLOWERCASE, false, {}},
    {u"MIDSTR", 3, nullptr, fMIDSTR, false, {}},
    {u"LEFTSTR", 2, nullptr, fLEFTSTR, false, {}},
    {u"RIGHTSTR", 2, nullptr, fRIGHTSTR, false, {}},
    {u"POS", 2, nullptr, fPOS, false, {}},
    {u"DATE", 1, nullptr, fDATE, false, {}},
    {u"NOW", 0, nullptr, fNOW, false, {}},
    {u"DAYOFWEEK", 1, nullptr, fDAYOFWEEK, false, {}},
    {u"YEAR", 1, nullptr, fYEAR, false, {}},
    {u"MONTH", 1, nullptr, fMONTH, false, {}},
    {u"DAY", 1, nullptr, fDAY, false, {}},
    {u"HOUR", 1, nullptr, fHOUR, false, {}},
    {u"MINUTE", 1, nullptr, fMINUTE, false, {}},
    {u"SECOND", 1, nullptr, fSECOND, false, {}},
    {u"MILLISECOND", 1, nullptr, fMILLISECOND, false, {}},
    {u"ISLEAPYEAR", 1, nullptr, fISLEAPYEAR, false, {}},
    {u"ENCODEDATE", 3, nullptr, fENCODEDATE, false, {}},
    {u"FORMAT", 2, nullptr, fFORMAT, false, {}},
    {u"FORMATF", 2, nullptr, fFORMATF, false, {}},
    {u"FORMATDATE", 2, &defFormatDate, fFORMATDATE, false, {}},
    {u"ISNUMBER", 1, nullptr, fISNUMBER, false, {}},
    {u"CODE", 1, nullptr, fCODE, false, {}},
    {u"STRINGOFCHAR", 2, &defStringOfChar, fSTRINGOFCHAR, false, {}},
    {u"INPUT", 3, &defInput, fINPUT, false, {}},
    {u"MSG", 3, &defMsg, fMSG, false, {}},
    {u"EXISTS", 1, nullptr, FormulaBuiltins::EXISTS, false, {}},
    {u"TRUNC", 2, &defRound, fTRUNC, false, {}},
    {u"ROUND", 2, &defRound, fROUND, false, {}},
    {u"HEX", 1, nullptr, fHEX, false, {}},
};
