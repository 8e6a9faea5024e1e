// The operators: precedence and associativity, numbers versus texts, and the errors they raise.
#include "formula_test.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

struct OpCase {
  const char16_t* formula;
  const char16_t* expected;  // the text value, or the exception class after "!"
};

void RunTable(FormulaTest* t, TFormulaEngine& e, std::initializer_list<OpCase> cases) {
  for (const OpCase& c : cases) {
    String expected = c.expected;
    Outcome o;
    try {
      o.value = e.ComputeStr(c.formula, 0, nullptr, nullptr);
      o.ok = true;
    } catch (const Exception& ex) {
      o.errorClass = ex.ClassName();
      o.message = ex.Message();
    }
    if (!expected.empty() && expected[0] == u'!') {
      EXPECT_FALSE(o.ok) << U8(c.formula) << " gave " << U8(o.value);
      EXPECT_EQ(U8(o.errorClass), U8(expected.substr(1))) << U8(c.formula) << ": " << U8(o.message);
    } else {
      EXPECT_TRUE(o.ok) << U8(c.formula) << " raised " << U8(o.errorClass) << ": " << U8(o.message);
      EXPECT_EQ(U8(o.value), U8(expected)) << U8(c.formula);
    }
  }
  (void)t;
}

}  // namespace

TEST_F(FormulaTest, PrecedenceAndAssociativity) {
  RunTable(this, e, {
      {u"2+3*4", u"14"},
      {u"2-3-4", u"-5"},
      {u"2^3^2", u"64"},  // "^" associates to the left
      {u"-2^2", u"-4"},
      {u"2^-1", u"0.5"},
      {u"(2+3)*4", u"20"},
      {u"1 | 2 = 2", u"0"},  // comparisons bind loosest: (1 | 2) = 2
      {u"1 | (2 = 2)", u"1"},
      {u"1 + 2 < 2 + 2", u"1"},
      {u"2 * 3 ^ 2", u"18"},
      {u"2 - -3", u"!FormulaException"},  // "- -" reads as "--"
      {u"-3 * -2", u"6"},
      {u"-3 * (-2)", u"6"},
      {u"+5", u"5"},
      {u"!0 + 1", u"2"},
      {u"NOT 0 AND 1", u"1"},
      {u"10 - 2 @ 'x'", u"8x"},
      {u"8 / 2 / 2", u"2"},
      {u"2 ^ 0.5 * 2 ^ 0.5", u"2"},
  });
}

TEST_F(FormulaTest, ArithmeticOnNumbersAndTexts) {
  RunTable(this, e, {
      {u"'2' + '3'", u"5"},
      {u"'2' @ '3'", u"23"},
      {u"1 + 'a'", u"1a"},
      {u"'a' + 'b'", u"ab"},
      {u"'a' - 1", u"!EConvertError"},
      {u"'2.5' * 2", u"5"},
      {u"' 2 ' * 2", u"4"},
      {u"'1e2' + 1", u"101"},
      {u"'1,5' * 2", u"!EConvertError"},
      {u"'' + 1", u"1"},
      {u"'' * 2", u"!EConvertError"},
      {u"0.1 + 0.2", u"0.3"},
      {u"1/3", u"0.333333333333333"},
      {u"1e15 * 10", u"1E16"},
  });
}

TEST_F(FormulaTest, IntegerDivisionAndRemainder) {
  RunTable(this, e, {
      {u"7 \\ 2", u"3"},
      {u"-7 \\ 2", u"-3"},
      {u"-7 % 2", u"-1"},
      {u"7 % -2", u"1"},
      {u"7.9 % 2", u"1"},
      {u"10 DIV 3", u"3"},
      {u"10 MOD 3", u"1"},
      {u"1 \\ 0", u"!EDivByZero"},
      {u"1 % 0.5", u"!EDivByZero"},  // the divisor truncates to 0
      {u"1e300 \\ 1", u"!EInvalidOp"},  // beyond the 64-bit range
  });
}

TEST_F(FormulaTest, FloatingPointErrorsRaise) {
  RunTable(this, e, {
      {u"1/0", u"!EZeroDivide"},
      {u"0/0", u"!EInvalidOp"},
      {u"1e308 * 10", u"!EOverflow"},
      {u"-1e308 - 1e308", u"!EOverflow"},
      {u"10 ^ 400", u"!EOverflow"},
      {u"(-8) ^ (1/3)", u"!EInvalidOp"},
      {u"0 ^ -1", u"!EZeroDivide"},
      {u"0 ^ 0.5", u"0"},
      {u"0 ^ 0", u"1"},
      {u"(-2) ^ 3", u"-8"},
      {u"2 ^ -2", u"0.25"},
      {u"4 ^ 0.5", u"2"},
  });
}

// Formulas of numbers and variables with several operators compute without checking each
// operator and ask the processor afterwards whether one failed: the errors are still those
// of the first failing operator, also when a later one hides the failure (an overflow
// divided into zero), and non-finite arguments are checked operator by operator. Status
// flags the caller had raised stay raised, and are not taken for a failure.
TEST_F(FormulaTest, FloatingPointErrorsOfVariablesRaiseAsTheyHappen) {
  struct Case {
    const char16_t* formula;
    double x, y;
    const char16_t* expected;  // the value as FloatToStr writes it, or the exception class after "!"
  };
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {u"3*x*x + 2*x*y - 5*y*y + 7*x - y + 11", 2, 3, u"1"},
      {u"1 / (x*x*y) + y - x + 1", 1e200, 1, u"!EOverflow"},  // x*x overflows; 1/inf would be 0
      {u"x*y - x*y + 1 + x / (y - y)", 2, 3, u"!EZeroDivide"},
      {u"x*y - x*y + 1 + (x - x) / (y - y)", 2, 3, u"!EInvalidOp"},
      {u"x*2 + y*3 - 1 + y", 1e308, 1, u"!EOverflow"},
      {u"x*2 + y*3 - 1 + y", inf, 1, u"INF"},  // an infinite argument stays infinite
      {u"x*2 + y*3 - 1 + y", nan, 1, u"!EInvalidOp"},
      {u"x*2 + y*3 - 1 + y", inf, -inf, u"!EInvalidOp"},
      {u"x*x*x*x*y", 1e-200, 1, u"0"},  // underflow is not a failure
      // Sums and products alone: their value shows a failure, and the error is still that of
      // the first failing operator.
      {u"x*y", 1e200, 1e200, u"!EOverflow"},
      {u"x - y", 1e308, -1e308, u"!EOverflow"},
      {u"x*x*0 + 1", 1e200, 1, u"!EOverflow"},  // the overflow times zero is a NaN
      {u"x*x - x*x", 1e200, 1, u"!EOverflow"},  // infinity minus infinity
      {u"-x*y + y", 2, 3, u"-3"},
      {u"y*y - x", 2, 3, u"7"},  // the variables read in another order than declared
  };
  StringArray vars{u"x", u"y"};
  for (const bool flagsRaised : {false, true}) {
    for (const Case& c : cases) {
      e.Compile(c.formula, 2, &vars);
      TCalcArray vals{NumberItem(c.x), NumberItem(c.y)};
      if (flagsRaised) std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
      String got;
      try {
        got = FloatToStr(e.ComputeN(2, &vals));
      } catch (const Exception& ex) {
        got = u"!" + ex.ClassName();
      }
      EXPECT_EQ(U8(got), U8(String(c.expected))) << U8(c.formula) << " x=" << c.x << " y=" << c.y;
      if (flagsRaised) EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
      std::feclearexcept(FE_ALL_EXCEPT);
      // The variables hold the arguments afterwards, also after a failure.
      const double held = e.GetVar(u"x")->data;
      EXPECT_TRUE(held == c.x || (std::isnan(held) && std::isnan(c.x))) << U8(c.formula);
    }
  }
}

// A numeric formula given fewer arguments than it reads, or a text among them, computes with
// what the variables hold, and takes a text that reads as a number as that number.
TEST_F(FormulaTest, NumericFormulasTakeMissingAndTextArguments) {
  StringArray vars{u"x", u"y"};
  e.Compile(u"x*10 + y", 2, &vars);
  TCalcArray both{NumberItem(1), NumberItem(2)};
  EXPECT_EQ(e.ComputeN(2, &both), 12);
  TCalcArray first{NumberItem(3)};
  EXPECT_EQ(e.ComputeN(1, &first), 32);  // y keeps 2
  TCalcArray text{NumberItem(4), StringItem(u"5")};
  EXPECT_EQ(e.ComputeN(2, &text), 45);
  TCalcArray textFirst{StringItem(u"6"), NumberItem(7)};
  EXPECT_EQ(e.ComputeN(2, &textFirst), 67);
  EXPECT_EQ(e.ComputeN(1, &first), 37);  // y holds the number 7 again
  // More variables than the usual one or two, each call made twice (the first run of new
  // code takes it apart, later ones take the fast path).
  StringArray four{u"a", u"b", u"c", u"d"};
  e.Compile(u"a*1000 + b*100 + c*10 + d", 4, &four);
  TCalcArray digits{NumberItem(1), NumberItem(2), NumberItem(3), NumberItem(4)};
  TCalcArray withText{NumberItem(5), NumberItem(6), StringItem(u"7"), NumberItem(8)};
  TCalcArray three{NumberItem(9), NumberItem(8), NumberItem(7)};
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(e.ComputeN(4, &digits), 1234);
    EXPECT_EQ(e.ComputeN(4, &withText), 5678);
    EXPECT_EQ(e.ComputeN(3, &three), 9878);  // d keeps 8
  }
  // Arguments past the variables the formula reads are copied into their variables too.
  StringArray abc{u"a", u"b", u"c"};
  e.Compile(u"a*10 + b", 3, &abc);
  for (int twice = 0; twice < 2; ++twice) {
    TCalcArray args{NumberItem(1), NumberItem(5), StringItem(u"text")};
    EXPECT_EQ(e.ComputeN(3, &args), 15);
    EXPECT_EQ(e.GetVar(u"c")->typ, fdtstring);
    EXPECT_EQ(e.GetVar(u"c")->str, u"text");
    args[2] = NumberItem(2);
    EXPECT_EQ(e.ComputeN(3, &args), 15);
    EXPECT_EQ(e.GetVar(u"c")->typ, fdtnumber);
    EXPECT_EQ(e.GetVar(u"c")->data, 2);
    EXPECT_EQ(e.GetVar(u"c")->str, u"");
  }
}

TEST_F(FormulaTest, ComparisonsFallBackToTexts) {
  RunTable(this, e, {
      {u"'10' < '9'", u"0"},  // compared as numbers
      {u"'b' > 'a'", u"1"},
      {u"'abc' = 'ABC'", u"0"},  // CaseSensitiveString is set by default
      {u"'a' <> 'b'", u"1"},
      {u"2 <= 2", u"1"},
      {u"3 >= 4", u"0"},
      {u"'x' = 1", u"0"},
      {u"'1' = 1", u"1"},
      {u"'ab' < 'abc'", u"1"},
      {u"'B' < 'a'", u"1"},
  });
  e.SetCaseSensitiveString(false);
  RunTable(this, e, {
      {u"'abc' = 'ABC'", u"1"},
      {u"'B' < 'a'", u"0"},
      {u"'\u00e9' = '\u00c9'", u"0"},  // only ASCII letters are folded
  });
}

TEST_F(FormulaTest, LogicalOperators) {
  RunTable(this, e, {
      {u"1 & 2", u"1"},
      {u"1 & 0", u"0"},
      {u"0 | 0", u"0"},
      {u"0 | 3", u"1"},
      {u"1 XOR 0", u"1"},
      {u"1 XOR 1", u"0"},
      {u"!5", u"0"},
      {u"TRUE AND FALSE", u"0"},
      {u"TRUE OR FALSE", u"1"},
      {u"0 & 'x'", u"0"},  // the right side is not converted
      {u"1 & 'x'", u"!EConvertError"},
  });
}

TEST_F(FormulaTest, BitwiseOperators) {
  RunTable(this, e, {
      {u"1 BAND 3", u"1"},
      {u"1 && 3", u"1"},
      {u"6 BOR 3", u"7"},
      {u"6 || 3", u"7"},
      {u"6 BXOR 3", u"5"},
      {u"BNOT 0", u"-1"},
      {u"!!5", u"-6"},
      {u"-1 >> 60", u"15"},
      {u"1 << 64", u"1"},  // the count is taken modulo 64
      {u"1 << 3", u"8"},
      {u"5 SHR 1", u"2"},
      {u"5 SHL 1", u"10"},
      {u"7.9 BAND 3.9", u"3"},
  });
}

TEST_F(FormulaTest, WildcardComparison) {
  RunTable(this, e, {
      {u"'abc' LIKE 'a*c'", u"1"},
      {u"'abc' == 'a?c'", u"1"},
      {u"'ABC' LIKE 'a*c'", u"0"},
      {u"'a.txt' LIKE '*.txt'", u"1"},
      {u"12 LIKE '1?'", u"1"},
      {u"'a' LIKE '[a'", u"!EMaskException"},
  });
}

TEST_F(FormulaTest, NumbersPrintWithTheLocaleSeparatorButTextsReadWithADot) {
  FormatSettings.DecimalSeparator = u',';
  EXPECT_EQ(Eval(u"1.5"), u"1,5");
  EXPECT_EQ(Eval(u"'1.5' * 2"), u"3");
  EXPECT_EQ(Eval(u"1.5 @ ''"), u"1,5");
  // A number turned into text with the locale's comma no longer reads as a number.
  EXPECT_THROW(Eval(u"(1.5 @ '') * 2"), EConvertError);
}
