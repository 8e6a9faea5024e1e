#pragma once
// Numeric routines with the classic Pascal semantics: banker's rounding, truncation, Pascal
// div/mod, and floating-point helpers that raise EZeroDivide / EOverflow / EInvalidOp where
// C++ would silently give infinities or NaN.
#include <cmath>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Types.h"

// ---- rounding -------------------------------------------------------------------------

// Nearest integer, a half going to the even neighbour (Round(2.5) = 2, Round(-2.5) = -2).
// NaN, infinities and values beyond the Int64 range raise EInvalidOp.
Int64 Round(Extended x);
// Towards zero; NaN, infinities and values beyond the Int64 range raise EInvalidOp.
Int64 Trunc(Extended x);
// Integer part as a floating value (Int(-1.7) = -1) and the fractional part (Frac(-1.7) = -0.7).
Extended Int(Extended x);
Extended Frac(Extended x);
// Smallest integer >= x, largest integer <= x (raise EInvalidOp beyond the Integer range,
// like Round).
Integer Ceil(Extended x);
Integer Floor(Extended x);
Int64 Ceil64(Extended x);
Int64 Floor64(Extended x);

// Rounds to 10^digit with banker's rounding of the scaled value (RoundTo(1.235, -2) = 1.24,
// RoundTo(1234, 2) = 1200). digit is -37 .. 37.
Extended RoundTo(Extended value, Integer digit);
// Rounds to 10^digit with halves away from zero (SimpleRoundTo(1.245) = 1.25).
Extended SimpleRoundTo(Extended value, Integer digit = -2);
// Rounds to Decimals places (0 .. 15) as the value reads when written with at most 15
// significant digits, as spreadsheets and bookkeepers read it, halves away from zero: the double
// nearest 29.645 lies just below it, yet RoundAsWritten(29.645, 2) = 29.65 and
// RoundAsWritten(-0.125, 2) = -0.13. A value whose written form has no digit past the rounding
// place comes back unchanged; NaN and infinities too. A result of zero is +0 (never "-0.00").
double RoundAsWritten(double value, Integer decimals);

// ---- integer division -----------------------------------------------------------------

// Pascal div and mod: truncating division, the remainder takes the dividend's sign.
// A zero divisor raises EDivByZero("Division by zero"); MinInt div -1 raises EIntOverflow.
Int64 Div(Int64 a, Int64 b);
Int64 Mod(Int64 a, Int64 b);
inline Integer Div(Integer a, Integer b) {
  Int64 q = Div(Int64(a), Int64(b));
  if (q > 2147483647) throw EIntOverflow(SIntOverflow);  // MinInt div -1
  return static_cast<Integer>(q);
}
inline Integer Mod(Integer a, Integer b) { return static_cast<Integer>(Mod(Int64(a), Int64(b))); }
inline bool Odd(Int64 x) { return (x & 1) != 0; }

// ---- checked floating point -----------------------------------------------------------

// Raise the matching exception with the run-time's message text.
[[noreturn]] void RaiseZeroDivide();  // EZeroDivide "Floating point division by zero"
[[noreturn]] void RaiseOverflow();    // EOverflow "Floating point overflow"
[[noreturn]] void RaiseInvalidOp();   // EInvalidOp "Invalid floating point operation"
[[noreturn]] void RaiseDivByZero();   // EDivByZero "Division by zero"
// Returns x, raising EInvalidOp for NaN and EOverflow for an infinity.
Extended CheckFloat(Extended x);
// a / b: x / 0 raises EZeroDivide, 0 / 0 raises EInvalidOp, an infinite result EOverflow.
Extended FloatDiv(Extended a, Extended b);
Extended FloatMul(Extended a, Extended b);
Extended FloatAdd(Extended a, Extended b);
Extended FloatSub(Extended a, Extended b);
// Floating remainder with the dividend's sign; zero divisor raises EInvalidOp.
Extended FloatMod(Extended a, Extended b);
// Checked elementary functions: Sqrt of a negative, Ln of a non-positive value raise
// EInvalidOp (Ln(0) raises EZeroDivide); Exp overflow raises EOverflow.
Extended Sqrt(Extended x);
Extended Ln(Extended x);
Extended Log10(Extended x);
Extended Log2(Extended x);
Extended LogN(Extended base, Extended x);
Extended Exp(Extended x);

// ---- powers ---------------------------------------------------------------------------

// base ^ exponent; integral exponents of negative bases are allowed; 0 ^ negative raises
// EZeroDivide, other undefined results EInvalidOp, overflow EOverflow.
Extended Power(Extended base, Extended exponent);
Extended IntPower(Extended base, Integer exponent);

// ---- comparisons ----------------------------------------------------------------------

template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
constexpr std::common_type_t<A, B> Min(A a, B b) {
  using C = std::common_type_t<A, B>;
  return C(a) < C(b) ? C(a) : C(b);
}
template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
constexpr std::common_type_t<A, B> Max(A a, B b) {
  using C = std::common_type_t<A, B>;
  return C(a) > C(b) ? C(a) : C(b);
}
template <class T>
  requires std::is_arithmetic_v<T>
constexpr T EnsureRange(T value, T lo, T hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}
template <class T>
  requires std::is_arithmetic_v<T>
constexpr bool InRange(T value, T lo, T hi) {
  return value >= lo && value <= hi;
}
// -1, 0 or 1.
template <class T>
  requires std::is_arithmetic_v<T>
constexpr Integer Sign(T x) {
  return x < T(0) ? -1 : (x > T(0) ? 1 : 0);
}
template <class T>
  requires std::is_arithmetic_v<T>
constexpr T Abs(T x) {
  return x < T(0) ? -x : x;
}
inline Extended Sqr(Extended x) { return x * x; }

enum TValueRelationship : Integer { LessThanValue = -1, EqualsValue = 0, GreaterThanValue = 1 };
// epsilon 0 picks a default that scales with the magnitude of the values.
TValueRelationship CompareValue(Extended a, Extended b, Extended epsilon = 0);
TValueRelationship CompareValue(Int64 a, Int64 b);
inline TValueRelationship CompareValue(Integer a, Integer b) { return CompareValue(Int64(a), Int64(b)); }
inline TValueRelationship CompareValue(double a, double b, double epsilon = 0) {
  return CompareValue(Extended(a), Extended(b), Extended(epsilon));
}
bool SameValue(Extended a, Extended b, Extended epsilon = 0);
bool IsZero(Extended x, Extended epsilon = 0);
inline bool IsNan(Extended x) { return std::isnan(x); }
inline bool IsInfinite(Extended x) { return std::isinf(x); }

// ---- trigonometry and others ----------------------------------------------------------

inline Extended Pi() { return 3.14159265358979323846264338327950288L; }
inline Extended DegToRad(Extended d) { return d * Pi() / 180; }
inline Extended RadToDeg(Extended r) { return r * 180 / Pi(); }
Extended Tan(Extended x);
Extended ArcTan2(Extended y, Extended x);
Extended Hypot(Extended x, Extended y);

// ---- random numbers -------------------------------------------------------------------

// The classic linear congruential generator (RandSeed * 134775813 + 1), so a given seed
// gives a reproducible sequence.
extern Cardinal RandSeed;
// Seeds RandSeed from the clock.
void Randomize();
// A value in [0, 1).
Extended Random();
// An integer in [0, range); 0 when range <= 0.
Integer Random(Integer range);
// An integer in [min(a, b), max(a, b)).
Integer RandomRange(Integer from, Integer to);
