/*
 * Puts range, NaN and division checks around C++ arithmetic, so that a bad operand or result
 * raises a Pascal-style exception. The Raise functions are the single place where the
 * floating-point errors are thrown. Rounding to whole numbers goes through CheckInt64Range before
 * the cast, and checked arithmetic passes its result through CheckFloat. RoundTo, SimpleRoundTo
 * and Power build on IntPower, while RoundAsWritten works on decimal digits instead of scaling.
 * The random functions share one global seed, so each draw moves the sequence on for every other
 * caller.
 */
#include "platform/rtl/Math.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr Extended kTwo63 = 9223372036854775808.0L;  // 2^63

// The upper bound is exclusive because the largest Int64 is 2^63 - 1, while -2^63 itself fits. It
// must run before a cast to Int64, which is undefined for a value out of range.
void CheckInt64Range(Extended x) {
  if (std::isnan(x) || !(x >= -kTwo63 && x < kTwo63)) RaiseInvalidOp();
}
}  // namespace

// ---- errors -----------------------------------------------------------------------------

void RaiseZeroDivide() { throw EZeroDivide(SZeroDivide); }
void RaiseOverflow() { throw EOverflow(SOverflow); }
void RaiseInvalidOp() { throw EInvalidOp(SInvalidOp); }
void RaiseDivByZero() { throw EDivByZero(SDivByZero); }

// The operators call this on their result: a NaN made from valid operands, such as infinity minus
// infinity, raises EInvalidOp, and a result too large to hold raises EOverflow.
Extended CheckFloat(Extended x) {
  if (std::isnan(x)) RaiseInvalidOp();
  if (std::isinf(x)) RaiseOverflow();
  return x;
}

// ---- rounding ---------------------------------------------------------------------------

Int64 Round(Extended x) {
  CheckInt64Range(x);
  Extended f = std::floor(x);
  Extended d = x - f;
  // A tie moves up only from an odd floor. For 3.5 the floor 3 is odd, giving 4; for 2.5 it is 2
  // and stays; for -2.5 it is -3 and moves up to -2.
  if (d > 0.5L || (d == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  // Checked again because the step up can leave the range: 2^63 - 0.5 passes the first check, but
  // its odd floor 2^63 - 1 rounds to 2^63.
  CheckInt64Range(f);
  return static_cast<Int64>(f);
}

Int64 Trunc(Extended x) {
  CheckInt64Range(std::trunc(x));
  return static_cast<Int64>(std::trunc(x));
}

Extended Int(Extended x) { return std::trunc(x); }
Extended Frac(Extended x) { return x - std::trunc(x); }

Int64 Ceil64(Extended x) {
  Extended c = std::ceil(x);
  // The check follows the rounding, since a value just under 2^63 can round up to it.
  CheckInt64Range(c);
  return static_cast<Int64>(c);
}

Int64 Floor64(Extended x) {
  Extended f = std::floor(x);
  CheckInt64Range(f);
  return static_cast<Int64>(f);
}

// Narrows in two steps, both raising EInvalidOp: 2147483647.5 gives 2147483648, which fits an
// Int64 but not an Integer.
Integer Ceil(Extended x) {
  Int64 v = Ceil64(x);
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    RaiseInvalidOp();
  return static_cast<Integer>(v);
}

Integer Floor(Extended x) {
  Int64 v = Floor64(x);
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    RaiseInvalidOp();
  return static_cast<Integer>(v);
}

Extended RoundTo(Extended value, Integer digit) {
  if (digit < -37 || digit > 37) RaiseInvalidOp();
  if (std::isnan(value) || std::isinf(value)) return value;
  // Scaling by a power of ten held exactly (up to 10^27 in long double) keeps 1.235 * 100
  // at 123.5 where a division by 0.01 would not.
  if (digit < 0) {
    Extended factor = IntPower(10, -digit);
    Extended scaled = value * factor;
    // Round would raise from here on, so a value this large comes back as it is.
    if (std::fabs(scaled) >= kTwo63) return value;
    return static_cast<Extended>(Round(scaled)) / factor;
  }
  // For example 1234 with digit 2 is scaled to 12.34, rounded to 12 and multiplied back to 1200.
  Extended factor = IntPower(10, digit);
  Extended scaled = value / factor;
  if (std::fabs(scaled) >= kTwo63) return value;
  return static_cast<Extended>(Round(scaled)) * factor;
}

Extended SimpleRoundTo(Extended value, Integer digit) {
  if (std::isnan(value) || std::isinf(value)) return value;
  if (digit < 0) {
    Extended factor = IntPower(10, -digit);
    Extended scaled = value * factor;
    return (value < 0 ? std::trunc(scaled - 0.5L) : std::trunc(scaled + 0.5L)) / factor;
  }
  Extended factor = IntPower(10, digit);
  Extended scaled = value / factor;
  return (value < 0 ? std::trunc(scaled - 0.5L) : std::trunc(scaled + 0.5L)) * factor;
}

// Rounds the decimal text, not the binary value. For 29.645 with 2 decimals the digits are 29645
// and zeros, exp10 is 1 and last is 3; 2964 is kept, the 5 after it rounds it to 2965, and
// "2965e-2" is read back as 29.65.
double RoundAsWritten(double value, Integer decimals) {
  if (!std::isfinite(value) || value == 0 || decimals < 0 || decimals > 15) return value;
  // The value's 15 significant digits, correctly rounded as printf's "%.14e" writes them
  // (std::to_chars gives the same digits many times faster than printf; a report rounds every
  // number it shows here, some twice): d[0] stands at 10^exp10.
  char text[40];
  const std::to_chars_result w =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 14);
  if (w.ec != std::errc()) return value;
  char digits[16];
  int n = 0;
  const char* c = text;
  for (; c != w.ptr && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9' && n < 15) digits[n++] = *c;
  if (c == w.ptr || n != 15) return value;
  const char* e = c + 1;
  // from_chars does not accept a leading plus sign, which the scientific form writes for exponents
  // from zero up.
  if (e != w.ptr && *e == '+') ++e;
  int exp10 = 0;
  if (std::from_chars(e, w.ptr, exp10).ec != std::errc()) return value;
  // The last digit kept stands at 10^-decimals.
  const int last = exp10 + decimals;
  // All 15 digits stand at or before the rounding place, so nothing is dropped.
  if (last >= 14) return value;
  const bool negative = value < 0;
  // The first digit stands at least two places below the last one kept, so the value is under a
  // tenth of a unit: 0.0004 to 2 decimals has last = -2.
  if (last < -1) return 0.0;
  // No digit is kept, but the first one dropped decides between zero and one unit: 0.05 to 1
  // decimal gives 0.1, and 0.04 gives 0.
  if (last == -1) {
    if (digits[0] < '5') return 0.0;
    const double unit = std::pow(10.0, -decimals);
    return negative ? -unit : unit;
  }
  bool changed = false;
  for (int i = last + 1; i < 15; ++i)
    if (digits[i] != '0') changed = true;
  // Returning the original avoids a trip through text when only zeros would be dropped.
  if (!changed) return value;
  // The kept digits, rounded half up at the first digit dropped; a carry out of the first
  // digit puts a 1 before them.
  char kept[40];
  int k = 1;
  kept[0] = '0';
  for (int i = 0; i <= last; ++i) kept[k++] = digits[i];
  if (digits[last + 1] >= '5') {
    int i = k - 1;
    // Nines turn to zeros until a digit can take the carry; the spare 0 in front stops the loop.
    // For 9.995 to 2 decimals, 0999 becomes 1000 and reads back as 10.
    for (; i >= 1 && kept[i] == '9'; --i) kept[i] = '0';
    ++kept[i];
  }
  const char* first = kept[0] == '0' ? kept + 1 : kept;
  bool zero = true;
  for (const char* p = first; p != kept + k; ++p)
    if (*p != '0') zero = false;
  if (zero) return 0.0;
  kept[k++] = 'e';
  const std::to_chars_result x = std::to_chars(kept + k, kept + sizeof kept, -decimals);
  double rounded = 0;
  if (x.ec != std::errc() || std::from_chars(first, x.ptr, rounded).ec != std::errc()) return value;
  return negative ? -rounded : rounded;
}

// ---- integer division ---------------------------------------------------------------------

Int64 Div(Int64 a, Int64 b) {
  if (b == 0) RaiseDivByZero();
  // The smallest Int64 has no positive counterpart, so dividing it by -1 is undefined in C++ and
  // must be caught before the division.
  if (b == -1) {
    if (a == std::numeric_limits<Int64>::min()) throw EIntOverflow(SIntOverflow);
    return -a;
  }
  return a / b;
}

Int64 Mod(Int64 a, Int64 b) {
  if (b == 0) RaiseDivByZero();
  // The remainder by -1 is zero for every dividend; answering directly avoids the same overflow in
  // the processor's division.
  if (b == -1) return 0;
  return a % b;
}

// ---- checked floating point ---------------------------------------------------------------

Extended FloatDiv(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  // The zero divisor is sorted out before dividing, because CheckFloat would report the infinity
  // as an overflow instead of a division by zero.
  if (b == 0) {
    if (a == 0) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return CheckFloat(a / b);
}

Extended FloatMul(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  return CheckFloat(a * b);
}

Extended FloatAdd(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  return CheckFloat(a + b);
}

Extended FloatSub(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  return CheckFloat(a - b);
}

Extended FloatMod(Extended a, Extended b) {
  if (b == 0 || std::isnan(a) || std::isnan(b) || std::isinf(a)) RaiseInvalidOp();
  return std::fmod(a, b);
}

Extended Sqrt(Extended x) {
  if (std::isnan(x) || x < 0) RaiseInvalidOp();
  return std::sqrt(x);
}

Extended Ln(Extended x) {
  if (std::isnan(x) || x < 0) RaiseInvalidOp();
  if (x == 0) RaiseZeroDivide();
  return std::log(x);
}

Extended Log10(Extended x) { return Ln(x) / std::log(10.0L); }
Extended Log2(Extended x) { return Ln(x) / std::log(2.0L); }

// Base 1 has logarithm 0, so FloatDiv raises EZeroDivide, or EInvalidOp when x is 1 as well.
Extended LogN(Extended base, Extended x) { return FloatDiv(Ln(x), Ln(base)); }

Extended Exp(Extended x) {
  if (std::isnan(x)) RaiseInvalidOp();
  return CheckFloat(std::exp(x));
}

// ---- powers ---------------------------------------------------------------------------------

Extended IntPower(Extended base, Integer exponent) {
  if (exponent == 0) return 1;
  bool negative = exponent < 0;
  // Widen before negating: -MinInt overflows an Integer.
  Int64 e = negative ? -static_cast<Int64>(exponent) : exponent;
  Extended result = 1;
  Extended b = base;
  // Squares the base once per exponent bit and multiplies in the set bits: exponent 13 (binary
  // 1101) takes b, b^4 and b^8.
  while (e) {
    if (e & 1) result *= b;
    e >>= 1;
    if (e) b *= b;
  }
  // A zero power raises EZeroDivide here, while one that overflowed to infinity gives 0.
  if (negative) return FloatDiv(1, result);
  return CheckFloat(result);
}

Extended Power(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) RaiseInvalidOp();
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent > 0) return 0;
    RaiseZeroDivide();
  }
  // Whole exponents use multiplication, which allows negative bases and avoids the logarithm's
  // rounding. The bound keeps the cast within Integer.
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
    return IntPower(base, static_cast<Integer>(exponent));
  if (base < 0) RaiseInvalidOp();
  return CheckFloat(std::exp(exponent * std::log(base)));
}

// ---- comparisons ------------------------------------------------------------------------------

namespace {
// Double resolution with a fuzz factor of 1000, scaled by the smaller magnitude.
constexpr Extended kResolution = 1E-12L;
// Never below 1E-12, so values near zero still compare with a usable tolerance. For two values
// near 1000 it is about 1E-9.
Extended DefaultEpsilon(Extended a, Extended b) {
  Extended m = std::fmin(std::fabs(a), std::fabs(b)) * kResolution;
  return m > kResolution ? m : kResolution;
}
}  // namespace

// A NaN is not the same as anything and not less either, so it comes out as GreaterThanValue.
TValueRelationship CompareValue(Extended a, Extended b, Extended epsilon) {
  if (SameValue(a, b, epsilon)) return EqualsValue;
  return a < b ? LessThanValue : GreaterThanValue;
}

TValueRelationship CompareValue(Int64 a, Int64 b) {
  return a == b ? EqualsValue : (a < b ? LessThanValue : GreaterThanValue);
}

bool SameValue(Extended a, Extended b, Extended epsilon) {
  if (epsilon == 0) epsilon = DefaultEpsilon(a, b);
  if (a > b) return a - b <= epsilon;
  return b - a <= epsilon;
}

bool IsZero(Extended x, Extended epsilon) {
  if (epsilon == 0) epsilon = kResolution;
  return std::fabs(x) <= epsilon;
}

// ---- trigonometry -------------------------------------------------------------------------------

Extended Tan(Extended x) { return std::tan(x); }
Extended ArcTan2(Extended y, Extended x) { return std::atan2(y, x); }
Extended Hypot(Extended x, Extended y) { return std::hypot(x, y); }

// ---- random numbers ------------------------------------------------------------------------------

Cardinal RandSeed = 0;

namespace {
// Unsigned arithmetic wraps modulo 2^32, which is the modulus of the generator.
inline Cardinal NextSeed() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}
}  // namespace

void Randomize() {
  auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
             std::chrono::system_clock::now().time_since_epoch().count();
  RandSeed = static_cast<Cardinal>(now ^ (now >> 32));
}

Extended Random() {
  // 32 random bits scaled into [0, 1).
  return static_cast<Extended>(NextSeed()) / 4294967296.0L;
}

Integer Random(Integer range) {
  if (range <= 0) return 0;
  // Scales the 32-bit draw by its high part instead of taking a remainder: from seed 1 the next
  // seed is 134775814, and with range 100 the result is 3.
  return static_cast<Integer>((static_cast<UInt64>(NextSeed()) * static_cast<UInt64>(range)) >> 32);
}

Integer RandomRange(Integer from, Integer to) {
  if (from > to) std::swap(from, to);
  // Computed in 64 bits, as the distance between two Integers can exceed an Integer.
  Int64 span = static_cast<Int64>(to) - from;
  if (span == 0) return from;
  if (span > 0x7FFFFFFF) span = 0x7FFFFFFF;
  return static_cast<Integer>(from + Random(static_cast<Integer>(span)));
}
