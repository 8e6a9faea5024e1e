// Rounding, Pascal division and the checked floating-point helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "platform/rtl/Math.h"

// Ties go to the even neighbour in Round, so 2.5 gives 2 and 3.5 gives 4, while Trunc drops the
// fraction toward zero. The two large cases are exact doubles: 1e15 + 0.5 is a true tie that goes
// to the even ...000, and doubles just below 2^63 lie 1024 apart, so the last literal is really
// 9223372036854700032, which still fits Int64.
TEST(Rounding, BankersRoundTruncIntFrac) {
  struct Case {
    Extended x;
    Int64 round, trunc;
  } cases[] = {
      {2.5, 2, 2},    {3.5, 4, 3},   {-2.5, -2, -2}, {-3.5, -4, -3}, {0.5, 0, 0},
      {1.5, 2, 1},    {2.4999, 2, 2}, {2.5001, 3, 2}, {-1.7, -2, -1}, {0, 0, 0},
      {1e15 + 0.5, 1000000000000000, 1000000000000000},
      {9.2233720368547e18, 9223372036854700032LL, 9223372036854700032LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << double(c.x);
    EXPECT_EQ(Trunc(c.x), c.trunc) << double(c.x);
  }
  // Int and Frac split a value toward zero and both parts keep its sign: -1.7 gives -1 and -0.7.
  // Frac is compared with a tolerance because 1.7 has no exact binary form.
  EXPECT_EQ(Int(-1.7), -1);
  EXPECT_NEAR(double(Frac(-1.7)), -0.7, 1e-12);
  EXPECT_NEAR(double(Frac(2.25)), 0.25, 1e-15);
  EXPECT_EQ(Ceil(1.2), 2);
  EXPECT_EQ(Ceil(-1.2), -1);
  EXPECT_EQ(Floor(-1.2), -2);
  EXPECT_EQ(Floor(1.9), 1);
}

// Int64 ends near 9.22e18, so 1e19 of either sign, infinity and NaN have no result and must raise
// instead of yielding an arbitrary integer.
TEST(Rounding, OutOfRangeRaisesInvalidOp) {
  for (Extended x : {Extended(1e19), Extended(-1e19), Extended(std::numeric_limits<double>::infinity()),
                     Extended(std::nan(""))}) {
    try {
      Round(x);
      // Reached when Round returns. ADD_FAILURE records the failure without leaving the test, so
      // the remaining values are still tried.
      ADD_FAILURE() << double(x);
    } catch (const EInvalidOp& e) {
      EXPECT_EQ(e.Message(), u"Invalid floating point operation");
    }
    EXPECT_THROW(Trunc(x), EInvalidOp);
  }
  // 3e9 is above the 32-bit maximum 2147483647, so the plain Ceil raises where the 64-bit one has
  // room.
  EXPECT_THROW(Ceil(3e9), EInvalidOp);
  EXPECT_EQ(Ceil64(3e9), 3000000000LL);
  // EInvalidOp is a math error and an external error, as handlers expect.
  try {
    Round(1e30);
  } catch (const EMathError& e) {
    // ClassName reports the class that was thrown, although the handler caught it by its base.
    EXPECT_EQ(e.ClassName(), u"EInvalidOp");
  }
}

// A negative digit counts decimals and a positive one powers of ten: -2 rounds to hundredths, 2 to
// hundreds. 1250 to digit 2 is 12.5 hundreds, which RoundTo takes to the even 12 (1200) and
// SimpleRoundTo away from zero to 13 (1300).
TEST(Rounding, RoundToAndSimpleRoundTo) {
  struct Case {
    Extended value;
    int digit;
    double roundTo, simple;
  } cases[] = {
      {1.235, -2, 1.24, 1.24},  // 1.235 * 100 is 123.5 in long double
      {1.125, -2, 1.12, 1.13},  // banker's vs halves away from zero
      {-1.125, -2, -1.12, -1.13},
      {1.245, -2, 1.25, 1.25},  // the double nearest 1.245 lies above the half
      {1234.0, 2, 1200, 1200},
      {1250.0, 2, 1200, 1300},
      {1350.0, 2, 1400, 1400},
      {2.5, 0, 2, 3},
      {0.0, -2, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(double(RoundTo(c.value, c.digit)), c.roundTo, 1e-12) << double(c.value) << " " << c.digit;
    EXPECT_NEAR(double(SimpleRoundTo(c.value, c.digit)), c.simple, 1e-12) << double(c.value) << " " << c.digit;
  }
  EXPECT_THROW(RoundTo(1, 40), EInvalidOp);
  EXPECT_EQ(RoundTo(1e30, -2), 1e30);  // too large to scale: unchanged
}

// Half cents as a bookkeeper reads them: the double nearest 29.645 lies below the half, yet the
// written value rounds up; printf of the result at the same decimals gives the expected text.
TEST(Rounding, RoundAsWrittenRoundsTheWrittenValueHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {29.645, 2, "29.65"},    {8.575, 2, "8.58"},      {9.405, 2, "9.41"},      {-0.125, 2, "-0.13"},
      {1.005, 2, "1.01"},      {0.285, 2, "0.29"},      {423.5 * 0.07, 2, "29.65"}, {2.675, 2, "2.68"},
      {29.644, 2, "29.64"},    {29.6449, 2, "29.64"},   {-29.645, 2, "-29.65"},  {0.5, 0, "1"},
      {-0.5, 0, "-1"},         {1.5, 0, "2"},           {2.5, 0, "3"},           {9.995, 2, "10.00"},
      {99999.995, 2, "100000.00"}, {0.004, 2, "0.00"},  {-0.004, 2, "0.00"},     {0.005, 2, "0.01"},
      {0.0005, 2, "0.00"},     {12.4, 2, "12.40"},      {45.5, 1, "45.5"},       {1e20, 2, "100000000000000000000.00"},
      {1234567.8915, 3, "1234567.892"}, {0, 2, "0.00"},
  };
  for (const Case& c : cases) {
    char text[64];
    // Printing also shows the sign of zero: -0.004 must come back as positive zero, since a
    // negative one would print as "-0.00".
    std::snprintf(text, sizeof text, "%.*f", c.decimals, RoundAsWritten(c.value, c.decimals));
    EXPECT_STREQ(text, c.text) << c.value << " to " << c.decimals;
  }
  // Values already written with no more decimals, and values the 15 digits cannot reach, are
  // returned as they were; so are NaN, infinities and decimals out of range.
  for (double v : {0.1, 29.65, 123456789012345.6, -7.0})
    EXPECT_EQ(RoundAsWritten(v, 2), v) << v;
  EXPECT_TRUE(std::isnan(RoundAsWritten(std::nan(""), 2)));
  EXPECT_EQ(RoundAsWritten(INFINITY, 2), INFINITY);
  EXPECT_EQ(RoundAsWritten(29.645, -1), 29.645);
}

// The rounding reads the value's 15 digits as printf writes them: checked against printf's
// digits, rounded half up as text, over amounts in cents and tenths of cents, their products
// and thirds, and raw bit patterns of every magnitude.
TEST(Rounding, RoundAsWrittenReadsTheDigitsPrintfWrites) {
  // Second implementation working on text. For 29.645 to 2 decimals printf writes
  // 2.96450000000000e+01; the digits are 29645 and zeros, last is 1 + 2 = 3, so 2964 is kept, the
  // next digit 5 raises it to 2965, and strtod reads 02965e-2 as 29.65.
  const auto reference = [](double v, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(v));
    std::string digits;
    for (const char* c = text; *c != 'e'; ++c)
      if (*c != '.') digits += *c;
    // Index of the last digit to keep: the decimal exponent plus the decimals. It is negative when
    // the first digit already lies beyond the last wanted place.
    const int last = std::atoi(std::strchr(text, 'e') + 1) + decimals;
    // With no digit after the kept ones, or zeros alone, the value is returned bit for bit rather
    // than rebuilt from text.
    if (last >= 14 || digits.find_first_not_of('0', static_cast<size_t>(std::max(last + 1, 0))) == std::string::npos)
      return v;
    // At -1 the first digit sits just past the last place and decides alone: 0.004 to 2 decimals
    // gives 0, while 0.005 goes on and becomes 0.01. Below -1 the value is under a tenth of that
    // place.
    if (last < -1 || (last == -1 && digits[0] < '5')) return 0.0;
    // The leading 0 gives a carry somewhere to go and stops the loop over nines: 9.995 keeps 0999,
    // which turns into 1000 and so 10.00.
    std::string kept = "0" + digits.substr(0, static_cast<size_t>(last + 1));
    if (digits[static_cast<size_t>(last + 1)] >= '5') {
      size_t i = kept.size() - 1;
      for (; kept[i] == '9'; --i) kept[i] = '0';
      ++kept[i];
    }
    const double r = std::strtod((kept + "e" + std::to_string(-decimals)).c_str(), nullptr);
    return r == 0 ? 0.0 : v < 0 ? -r : r;
  };
  // A fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(random() % 16);
    const double cents = static_cast<double>(static_cast<Int64>(random() % 2000000001) - 1000000000) / 100.0;
    uint64_t bits = random();
    double raw;
    std::memcpy(&raw, &bits, sizeof raw);
    for (double v : {cents, cents / 10.0, cents * 0.07, cents / 3.0, raw}) {
      // Raw bits can form NaN or infinity, which printf writes without an exponent; the reference
      // scans up to the 'e' and would run past the text.
      if (!std::isfinite(v) || v == 0) continue;
      const double want = reference(v, decimals), got = RoundAsWritten(v, decimals);
      // Comparing the bytes tells 0.0 from -0.0, which == treats as equal.
      EXPECT_EQ(std::memcmp(&want, &got, sizeof got), 0) << v << " to " << decimals << ": " << got << " for " << want;
    }
  }
}

// The quotient is cut toward zero and the remainder takes the sign of the dividend, so a = b * div
// + mod holds: -7 = 2 * -3 + -1.
TEST(IntegerDivision, PascalDivAndMod) {
  struct Case {
    Int64 a, b, div, mod;
  } cases[] = {
      {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0},
      {std::numeric_limits<Int64>::min(), 1, std::numeric_limits<Int64>::min(), 0},
      {std::numeric_limits<Int64>::min(), -2, Int64(1) << 62, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Div(c.a, c.b), c.div) << c.a << " div " << c.b;
    EXPECT_EQ(Mod(c.a, c.b), c.mod) << c.a << " mod " << c.b;
  }
  EXPECT_EQ(Div(Integer(-7), Integer(2)), -3);
  // The remainder is 0 although the matching quotient, 2^63, does not fit Int64. Plain C++ leaves
  // this % undefined, so Mod has to handle a divisor of -1 itself; Div raises for the same
  // operands.
  EXPECT_EQ(Mod(std::numeric_limits<Int64>::min(), Int64(-1)), 0);
  try {
    Div(Int64(1), Int64(0));
    FAIL();
  } catch (const EDivByZero& e) {
    EXPECT_EQ(e.Message(), u"Division by zero");
  }
  EXPECT_THROW(Mod(Int64(1), Int64(0)), EDivByZero);
  EXPECT_THROW(Div(std::numeric_limits<Int64>::min(), Int64(-1)), EIntOverflow);
  EXPECT_THROW(Div(std::numeric_limits<Integer>::min(), Integer(-1)), EIntOverflow);
  EXPECT_EQ(Mod(std::numeric_limits<Integer>::min(), Integer(-1)), 0);
  // In C++ -3 % 2 is -1, so a test for a remainder of 1 would miss negative odd numbers.
  EXPECT_TRUE(Odd(-3));
  EXPECT_FALSE(Odd(4));
}

TEST(CheckedFloat, RaiseWhereCppWouldNot) {
  // Turns the outcome of a call into text, so one comparison covers both the class raised and its
  // message. An exception outside EMathError is not caught here and fails the test.
  auto message = [](auto fn) -> String {
    try {
      fn();
    } catch (const EMathError& e) {
      return e.ClassName() + u": " + e.Message();
    }
    return u"no error";
  };
  EXPECT_EQ(message([] { FloatDiv(1, 0); }), u"EZeroDivide: Floating point division by zero");
  EXPECT_EQ(message([] { FloatDiv(-1, 0); }), u"EZeroDivide: Floating point division by zero");
  // Zero by zero has no defined quotient and counts as invalid, unlike a nonzero value divided by
  // zero.
  EXPECT_EQ(message([] { FloatDiv(0, 0); }), u"EInvalidOp: Invalid floating point operation");
  // Each factor fits an 80-bit long double, which reaches about 1e4932, but the product 1e8000
  // does not.
  EXPECT_EQ(message([] { FloatMul(1e4000L, 1e4000L); }), u"EOverflow: Floating point overflow");
  EXPECT_EQ(message([] { Sqrt(-1); }), u"EInvalidOp: Invalid floating point operation");
  EXPECT_EQ(message([] { Ln(0); }), u"EZeroDivide: Floating point division by zero");
  EXPECT_EQ(message([] { Ln(-1); }), u"EInvalidOp: Invalid floating point operation");
  EXPECT_EQ(message([] { Exp(100000); }), u"EOverflow: Floating point overflow");
  EXPECT_EQ(message([] { FloatMod(1, 0); }), u"EInvalidOp: Invalid floating point operation");
  EXPECT_EQ(message([] { CheckFloat(std::nan("")); }), u"EInvalidOp: Invalid floating point operation");
  EXPECT_EQ(FloatDiv(1, 4), 0.25);
  EXPECT_NEAR(double(FloatMod(7.9, 2)), 1.9, 1e-12);
  EXPECT_NEAR(double(Log10(1000)), 3, 1e-15);
  // The base comes first: log 8 to base 2 is 3; swapped arguments would give a third.
  EXPECT_NEAR(double(LogN(2, 8)), 3, 1e-15);
}

TEST(Powers, IntegralAndFractionalExponents) {
  EXPECT_EQ(Power(2, 10), 1024);
  EXPECT_EQ(Power(-2, 3), -8);
  EXPECT_EQ(Power(2, -2), 0.25);
  EXPECT_EQ(Power(0, 5), 0);
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_EQ(Power(5, 0), 1);
  EXPECT_NEAR(double(Power(2, 0.5)), std::sqrt(2.0), 1e-15);
  EXPECT_THROW(Power(0, -1), EZeroDivide);
  // A negative base with a fractional exponent raises, even though -8 has a real cube root: 1.0 /
  // 3 is not exactly a third.
  EXPECT_THROW(Power(-8, 1.0 / 3), EInvalidOp);
  EXPECT_THROW(Power(10, 1e6), EOverflow);
  EXPECT_EQ(IntPower(3, 4), 81);
  EXPECT_EQ(IntPower(2, -1), 0.5);
  // The smallest Integer has no positive counterpart, so the exponent cannot simply be negated to
  // compute a reciprocal.
  EXPECT_EQ(IntPower(1, std::numeric_limits<Integer>::min()), 1);
  EXPECT_THROW(IntPower(0, -2), EZeroDivide);
}

TEST(Comparisons, MinMaxSignAndFuzzyEquality) {
  EXPECT_EQ(Min(3, 7), 3);
  EXPECT_EQ(Max(3, Int64(7)), 7);
  // Mixed argument types must not narrow the result: as an int, 2.5 would become 2.
  EXPECT_EQ(Max(2, 2.5), 2.5);
  EXPECT_EQ(Sign(-0.5), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Sign(Int64(9)), 1);
  EXPECT_EQ(EnsureRange(15, 0, 10), 10);
  EXPECT_TRUE(InRange(5, 0, 10));
  // In doubles 0.1 + 0.2 is slightly above 0.3, so == would fail; the default tolerance absorbs
  // that but not a difference of 0.001.
  EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
  EXPECT_FALSE(SameValue(1.0, 1.001));
  EXPECT_EQ(CompareValue(1.0, 2.0), LessThanValue);
  EXPECT_EQ(CompareValue(Int64(5), Int64(5)), EqualsValue);
  EXPECT_TRUE(IsZero(1e-13));
  EXPECT_FALSE(IsZero(1e-3));
}

// RandSeed is global state shared by both forms of Random, so setting it again replays the
// sequence, provided the calls are made in the same order.
TEST(RandomNumbers, ReproducibleFromASeedAndInRange) {
  RandSeed = 12345;
  Extended a = Random();
  Integer b = Random(100);
  RandSeed = 12345;
  EXPECT_EQ(Random(), a);
  EXPECT_EQ(Random(100), b);
  std::set<Integer> seen;
  for (int i = 0; i < 2000; ++i) {
    Extended r = Random();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
    Integer k = Random(10);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 10);
    seen.insert(k);
    Integer rr = RandomRange(-5, 5);
    ASSERT_GE(rr, -5);
    ASSERT_LT(rr, 5);
  }
  // With 2000 draws, each of the ten values must have turned up, so neither end of the range is
  // left out.
  EXPECT_EQ(seen.size(), 10u);
  // An empty range yields its lower bound instead of failing.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandomRange(3, 3), 3);
  Cardinal before = RandSeed;
  Randomize();
  EXPECT_NE(RandSeed, before);
}
