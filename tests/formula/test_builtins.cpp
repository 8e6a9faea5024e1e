// The built-in functions: one table row or more for each of the 76, their defaults, and the
// errors they raise.
#include <cmath>

#include "formula_test.h"
#include "platform/rtl/Math.h"

namespace {

// A row for Check. Results are compared as text, so a number is written as the engine prints it,
// with up to 15 digits, as in 3.14159265358979.
struct Case {
  const char16_t* formula;
  const char16_t* expected;  // the text value, or the exception class after "!"
};

// Runs the rows in turn on the caller's engine, so a setting made on it before the call holds for
// the whole table. An exception is caught inside the loop, and the rows after it still run.
void Check(TFormulaEngine& e, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const String expected = c.expected;
    try {
      String v = e.ComputeStr(c.formula, 0, nullptr, nullptr);
      EXPECT_FALSE(!expected.empty() && expected[0] == u'!')
          << U8(c.formula) << " gave " << U8(v) << ", expected " << U8(expected);
      // A value given where an exception was expected has already failed above; this condition
      // keeps it from being reported twice. The empty test comes first because rows such as
      // CONCAT() expect an empty text, which has no first character.
      if (expected.empty() || expected[0] != u'!') {
        EXPECT_EQ(U8(v), U8(expected)) << U8(c.formula);
      }
    } catch (const Exception& ex) {
      // The class name must match exactly, so a derived class does not pass for its base. A row
      // that expected a value also ends here and fails, since "!EConvertError" cannot equal a text
      // like "3"; the message is printed to show why.
      EXPECT_EQ(U8(u"!" + ex.ClassName()), U8(expected)) << U8(c.formula) << ": " << U8(ex.Message());
    }
  }
}

}  // namespace

// Byte code names a built-in by its index in this table: 245, 29 in the byte code tests calls MAX.
// Inserting or moving an entry would make the same code call another function.
TEST_F(FormulaTest, TableHasSeventySixEntriesInTheirFixedOrder) {
  const char16_t* names[] = {
      u"SET", u"VAL", u"DEFINE", u"BLOCK", u"DEFINES", u"INC", u"DEC", u"SIN", u"COS", u"TAN",
      u"LOG", u"LG", u"EXP", u"SQRT", u"INT", u"FRAC", u"ABS", u"ATAN", u"ASIN", u"ACOS",
      u"ASINH", u"ACOSH", u"ATANH", u"COSH", u"SINH", u"TANH", u"SIGN", u"RND", u"RANDOMIZE",
      u"MAX", u"MIN", u"AVG", u"STDDEV", u"STDDEVP", u"SUM", u"CONCAT", u"SUMOFSQUARES",
      u"COUNT", u"VARIANCE", u"VARIANCEP", u"IFF", u"CHR", u"LENGTH", u"TRIM", u"TRIMLEFT",
      u"TRIMRIGHT", u"UPPERCASE", u"LOWERCASE", u"MIDSTR", u"LEFTSTR", u"RIGHTSTR", u"POS",
      u"DATE", u"NOW", u"DAYOFWEEK", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND",
      u"MILLISECOND", u"ISLEAPYEAR", u"ENCODEDATE", u"FORMAT", u"FORMATF", u"FORMATDATE",
      u"ISNUMBER", u"CODE", u"STRINGOFCHAR", u"INPUT", u"MSG", u"EXISTS", u"TRUNC", u"ROUND",
      u"HEX"};
  // Stops the build when the counts differ, so the loop below cannot read past the end of names.
  static_assert(sizeof(names) / sizeof(names[0]) == BuiltinFunctionCount);
  for (Integer i = 0; i < BuiltinFunctionCount; ++i) EXPECT_EQ(U8(BuiltinFunctions[i].name), U8(names[i]));
  // Entry 29 is MAX, where -1 stands for any number of arguments; 27 is RND, which takes none, and
  // 63 is ENCODEDATE, which takes year, month and day.
  EXPECT_EQ(BuiltinFunctions[29].paramcount, -1);
  EXPECT_EQ(BuiltinFunctions[27].paramcount, 0);
  EXPECT_EQ(BuiltinFunctions[63].paramcount, 3);
}

TEST_F(FormulaTest, MathematicalFunctions) {
  // INT cuts towards zero, so -2.7 gives -2 and not -3, and FRAC keeps the sign. The limits of a
  // domain differ: LOG(0) raises EZeroDivide, while ATANH(1) returns INF and ATANH(2) raises. RND
  // has no fixed value, so its row checks the range.
  Check(e, {
      {u"SIN(0)", u"0"},
      {u"COS(0)", u"1"},
      {u"TAN(PI/4)", u"1"},
      {u"LOG(EXP(2))", u"2"},
      {u"LN(1)", u"0"},  // LN is an alias of LOG
      {u"LG(1000)", u"3"},
      {u"SQRT(16)", u"4"},
      {u"INT(-2.7)", u"-2"},
      {u"FRAC(2.75)", u"0.75"},
      {u"FRAC(-2.75)", u"-0.75"},
      {u"ABS(-3)", u"3"},
      {u"ATAN(1) * 4", u"3.14159265358979"},
      {u"ASIN(1) * 2", u"3.14159265358979"},
      {u"ACOS(1)", u"0"},
      {u"ASINH(0)", u"0"},
      {u"ACOSH(1)", u"0"},
      {u"ATANH(0)", u"0"},
      {u"ATANH(1)", u"INF"},
      {u"ATANH(-1)", u"-INF"},
      {u"COSH(0)", u"1"},
      {u"SINH(0)", u"0"},
      {u"TANH(0)", u"0"},
      {u"SIGN(-5)", u"-1"},
      {u"SIGN(0)", u"0"},
      {u"SIGN(0.1)", u"1"},
      {u"RANDOMIZE()", u"0"},
      {u"RND < 1 AND RND >= 0", u"1"},
      {u"LOG(0)", u"!EZeroDivide"},
      {u"LOG(-1)", u"!EInvalidOp"},
      {u"LG(0)", u"!EZeroDivide"},
      {u"SQRT(-1)", u"!EInvalidOp"},
      {u"EXP(1000)", u"!EOverflow"},
      {u"ASIN(2)", u"!EInvalidOp"},
      {u"ACOSH(0.5)", u"!EInvalidOp"},
      {u"ATANH(2)", u"!EInvalidOp"},
      {u"COSH(1000)", u"!EOverflow"},
      {u"INT(1e30)", u"!EInvalidOp"},
      {u"SIN('x')", u"!EConvertError"},
  });
  // These results have no short exact text, so they are compared as numbers, without the rounding
  // to 15 digits that the text form brings.
  EXPECT_NEAR(EvalN(u"ASINH(1)"), std::asinh(1.0), 1e-15);
  EXPECT_NEAR(EvalN(u"ACOSH(2)"), std::acosh(2.0), 1e-15);
  EXPECT_NEAR(EvalN(u"ATANH(0.5)"), std::atanh(0.5), 1e-15);
  EXPECT_NEAR(EvalN(u"TANH(1)"), std::tanh(1.0), 1e-15);
}

TEST_F(FormulaTest, AggregatesOverAnyNumberOfArguments) {
  // For 1, 2, 3, 4 the mean is 2.5 and the squared deviations add up to 5: VARIANCE divides by n -
  // 1 (5 / 3) and VARIANCEP by n (5 / 4). In the same way the eight numbers give 32, so STDDEVP is
  // the root of 32 / 8 and STDDEV that of 32 / 7. COUNT leaves out empty texts.
  Check(e, {
      {u"MAX(3, 7, 5)", u"7"},
      {u"MIN(3, 7, 5)", u"3"},
      {u"MAX(-1)", u"-1"},
      {u"AVG(1, 2, 3, 4)", u"2.5"},
      {u"SUM(1, 2, 3.5)", u"6.5"},
      {u"SUM('1', 2)", u"3"},
      {u"SUMOFSQUARES(1, 2, 3)", u"14"},
      {u"VARIANCE(1, 2, 3, 4)", u"1.66666666666667"},
      {u"VARIANCEP(1, 2, 3, 4)", u"1.25"},
      {u"STDDEV(2, 4, 4, 4, 5, 5, 7, 9)", u"2.1380899352994"},
      {u"STDDEVP(2, 4, 4, 4, 5, 5, 7, 9)", u"2"},
      {u"CONCAT('a', 'b', 'c')", u"abc"},
      {u"CONCAT(1, '-', 2.5)", u"1-2.5"},
      {u"COUNT('', 'x', 2)", u"2"},
      {u"COUNT()", u"0"},
      {u"SUM()", u"0"},
      {u"CONCAT()", u""},
      {u"MAX()", u"!FormulaException"},  // no value to give
      {u"AVG()", u"!EInvalidOp"},        // 0 / 0
      {u"VARIANCE(5)", u"!EInvalidOp"},  // a single value divides 0 by 0
      {u"STDDEV(5)", u"!EInvalidOp"},
      {u"SUM(1, 'x')", u"!EConvertError"},
      {u"MAX(1,,2)", u"!FormulaException"},  // an empty argument has no default here
  });
}

TEST_F(FormulaTest, BlocksConditionsAndVariables) {
  // DEFINE refuses a name that exists, yet several rows define x on the same engine, so variables
  // must not outlive one evaluation. Names ignore case: x clashes with X. In the third row x goes
  // from 5 to 6 by INC and $x * 2 gives 12. DEFINES returns how many variables it made, and they
  // start at 0.
  Check(e, {
      {u"BLOCK(1, 2, 3)", u"3"},
      {u"BLOCK()", u"0"},
      {u"BLOCK(DEFINE('x', 5), INC('x'), $x * 2)", u"12"},
      {u"BLOCK(DEFINE('x', 5), DEC('x'))", u"4"},
      {u"BLOCK(DEFINE('x', 'a'), SET('x', 'b'), VAL('x'))", u"b"},
      {u"BLOCK(DEFINES('a', 'b'))", u"2"},
      {u"BLOCK(DEFINES('a'), $a)", u"0"},
      {u"BLOCK(DEFINES('a', 'b'), DEFINES('a'))", u"!FormulaException"},
      {u"BLOCK(DEFINE('x', 1), DEFINE('X', 2))", u"!FormulaException"},
      {u"VAL('nothing')", u"!FormulaException"},
      {u"SET('nothing', 1)", u"!FormulaException"},
      {u"BLOCK(DEFINE('s', 'a'), INC('s'))", u"!EConvertError"},
      {u"IFF(1, 'yes', 'no')", u"yes"},
      {u"IFF(0, 'yes', 'no')", u"no"},
      {u"IFF(0, 1)", u"0"},  // the default third argument
      {u"IFF(1, 2,)", u"2"},
      {u"EXISTS('nothing')", u"0"},
      {u"BLOCK(DEFINE('here', 1), EXISTS('HERE'))", u"1"},
  });
  // The table compares the class alone, and FormulaException covers many errors, so the texts are
  // checked here.
  String m;
  try {
    Eval(u"BLOCK(DEFINES('a', 'b'), DEFINES('a'))");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Variable a already exists");
  try {
    // If this raised nothing, m would still hold the first message and the comparison below would
    // fail.
    Eval(u"VAL('nothing')");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Variable nothing does not exists");
}

TEST_F(FormulaTest, TextFunctions) {
  // CHR keeps 16 bits: 65601 - 65536 = 65, an A. MIDSTR counts from 1, takes a start of 0 as 1 and
  // cuts fractions, so 2.9, 2.9 reads two characters from the second. The '|' joined on makes
  // blanks at the end visible. HEX reads a signed 64-bit number: sixteen F digits give -1, and a
  // seventeenth digit is refused.
  Check(e, {
      {u"CHR(65)", u"A"},
      {u"CHR(65601)", u"A"},
      {u"LENGTH('abc')", u"3"},
      {u"LENGTH(12.5)", u"4"},
      {u"TRIM('  a b  ')", u"a b"},
      {u"TRIMLEFT('  a ') @ '|'", u"a |"},
      {u"TRIMRIGHT('  a ') @ '|'", u"  a|"},
      {u"UPPERCASE('abc\u00e9')", u"ABC\u00c9"},  // by the locale's rules
      {u"LOWERCASE('ABC')", u"abc"},
      {u"MIDSTR('abcdef', 2, 3)", u"bcd"},
      {u"MIDSTR('abcdef', 0, 2)", u"ab"},
      {u"MIDSTR('abcdef', 7, 2)", u""},
      {u"MIDSTR('abcdef', 2, -1)", u""},
      {u"MIDSTR('abcdef', 2.9, 2.9)", u"bc"},
      {u"LEFTSTR('abc', 2)", u"ab"},
      {u"LEFTSTR('abc', -1)", u""},
      {u"RIGHTSTR('abc', 2)", u"bc"},
      {u"RIGHTSTR('abc', 5)", u"abc"},
      {u"RIGHTSTR('abc', 0)", u""},
      {u"POS('c', 'abc')", u"3"},
      {u"POS('B', 'abc')", u"0"},  // CaseSensitiveString is set
      {u"POS('x', 'abc')", u"0"},
      {u"CODE('A')", u"65"},
      {u"CODE('')", u"0"},
      {u"STRINGOFCHAR('xy', 3)", u"xxx"},
      {u"STRINGOFCHAR(, 3) @ '|'", u"   |"},  // the default blank
      {u"STRINGOFCHAR('x', -2)", u""},
      {u"STRINGOFCHAR('', 2)", u""},
      {u"STRINGOFCHAR('x', 1e12)", u"!EOutOfMemory"},
      {u"HEX('ff')", u"255"},
      {u"HEX('7FFFFFFFFFFFFFFF')", u"9.22337203685478E18"},
      {u"HEX('FFFFFFFFFFFFFFFF')", u"-1"},
      {u"HEX('1FFFFFFFFFFFFFFFF')", u"!EConvertError"},
      {u"HEX('xyz')", u"!EConvertError"},
      {u"HEX('')", u"!EConvertError"},
      {u"HEX('-1')", u"!EConvertError"},
      {u"ISNUMBER('12')", u"1"},
      {u"ISNUMBER('1x')", u"0"},
      {u"ISNUMBER(3)", u"1"},
  });
  // Comes after the table, which needs the case-sensitive search. The change ends with the test,
  // as each test has its own fixture and engine.
  e.SetCaseSensitiveString(false);
  Check(e, {{u"POS('B', 'abc')", u"2"}});
}

TEST_F(FormulaTest, RoundingFunctions) {
  // A negative count of digits rounds before the decimal point: 1250 is 12.5 hundreds, which
  // becomes 13 and gives 1300. Rounding halves to even would give 1200 here and 2 for 2.5. TRUNC
  // cuts towards zero, so -1.99 with one digit is -1.9 and not -2.
  Check(e, {
      {u"ROUND(2.5)", u"3"},
      {u"ROUND(-2.5)", u"-3"},  // halves away from zero
      {u"ROUND(3.5)", u"4"},
      {u"ROUND(1.2345, 2)", u"1.23"},
      {u"ROUND(1250, -2)", u"1300"},
      {u"TRUNC(-1.99, 1)", u"-1.9"},
      {u"TRUNC(2.789)", u"2"},
      {u"TRUNC(2.789, 2)", u"2.78"},
  });
}

TEST_F(FormulaTest, DateFunctionsAgreeWithTheRunTimeLibrary) {
  // The parts of this moment all differ, so a function that returned the wrong one would be
  // noticed.
  const TDateTime d = EncodeDate(2014, 4, 17) + EncodeTime(13, 45, 30, 250);
  StringArray vars{u"d"};
  TCalcArray vals{NumberItem(d)};
  // Compiles and computes f with d as its one variable. The count of 1 and the order of vars and
  // vals must agree, since values are matched to names by position. Errors of either step pass
  // through to the EXPECT_THROW lines.
  auto at = [&](const String& f) {
    e.Compile(f, 1, &vars);
    return e.Compute(1, &vals);
  };
  EXPECT_EQ(at(u"ENCODEDATE(2014, 4, 17)"), FloatToStr(EncodeDate(2014, 4, 17)));
  // The week runs from Monday as 1 to Sunday as 7.
  EXPECT_EQ(at(u"DAYOFWEEK(ENCODEDATE(2014, 4, 17))"), u"4");  // a Thursday
  EXPECT_EQ(at(u"DAYOFWEEK(ENCODEDATE(2014, 4, 20))"), u"7");  // a Sunday
  EXPECT_EQ(at(u"YEAR(d)"), u"2014");
  EXPECT_EQ(at(u"MONTH(d)"), u"4");
  EXPECT_EQ(at(u"DAY(d)"), u"17");
  EXPECT_EQ(at(u"HOUR(d)"), u"13");
  EXPECT_EQ(at(u"MINUTE(d)"), u"45");
  EXPECT_EQ(at(u"SECOND(d)"), u"30");
  EXPECT_EQ(at(u"MILLISECOND(d)"), u"250");
  EXPECT_EQ(at(u"ISLEAPYEAR(2000)"), u"1");
  // A century year is a leap year when 400 divides it, so 1900 is not one and 2000 is.
  EXPECT_EQ(at(u"ISLEAPYEAR(1900)"), u"0");
  EXPECT_EQ(at(u"ISLEAPYEAR(2024.9)"), u"1");
  EXPECT_EQ(at(u"FORMATDATE('yyyy-mm-dd hh:nn', d)"), FormatDateTime(u"yyyy-mm-dd hh:nn", d));
  EXPECT_EQ(at(u"FORMATDATE(, d)"), FormatDateTime(u"c", d));
  // The text is read as month/day/year under the invariant settings that SetUp puts in place.
  EXPECT_EQ(at(u"DATE('4/17/2014')"), FloatToStr(StrToDateTime(u"4/17/2014")));
  EXPECT_EQ(at(u"ENCODEDATE(2014, 4, 17) = DATE('4/17/2014')"), u"1");
  EXPECT_THROW(at(u"ENCODEDATE(2014, 2, 30)"), EConvertError);
  EXPECT_THROW(at(u"ENCODEDATE(2014, 100000, 1)"), EConvertError);
  EXPECT_THROW(at(u"DATE('no date')"), EConvertError);
  const Double now = EvalN(u"NOW");
  // The clock moves on between the two readings, so they may differ by a minute, 1 / 24 / 60 of a
  // day.
  EXPECT_NEAR(now, Now(), 1.0 / 24 / 60);
}

TEST_F(FormulaTest, FormatFunctionsAgreeWithTheRunTimeLibrary) {
  EXPECT_EQ(Eval(u"FORMAT('#,##0.00', 1234.5)"), FormatFloat(u"#,##0.00", 1234.5));
  // The sections between semicolons serve positive, negative and zero values: -2 takes the second,
  // 0 the third.
  EXPECT_EQ(Eval(u"FORMAT('0.0;(0.0);zero', -2)"), FormatFloat(u"0.0;(0.0);zero", -2));
  EXPECT_EQ(Eval(u"FORMAT('0.0;(0.0);zero', 0)"), u"zero");
  EXPECT_EQ(Eval(u"FORMATF('%.2f', 3.14159)"), u"3.14");
  EXPECT_EQ(Eval(u"FORMATF('%8.3e', 1234.5)"), Format(u"%8.3e", {1234.5}));
  EXPECT_EQ(Eval(u"FORMATF('%n', 1234567.891)"), Format(u"%n", {1234567.891}));
  // FORMATF hands its value over as a floating-point number, which %d does not accept.
  EXPECT_THROW(Eval(u"FORMATF('%d', 1)"), EConvertError);
  // The separators change the result but not the formula: 1234.5 is still written with a point.
  // TearDown restores the settings.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.ThousandSeparator = u'.';
  EXPECT_EQ(Eval(u"FORMAT('#,##0.00', 1234.5)"), u"1.234,50");
}

TEST_F(FormulaTest, InputAndMessageGoThroughThePrompts) {
  // Without a dialog service INPUT counts as cancelled and MSG as closed with its first button.
  EXPECT_EQ(Eval(u"INPUT()"), u"");
  EXPECT_EQ(Eval(u"MSG('hello')"), u"1");
  // The flags are those of the Windows MessageBox: 4 asks for Yes and No, so the first button is
  // Yes, which is 6.
  EXPECT_EQ(Eval(u"MSG('hello', 'cap', 4)"), u"6");

  String caption, prompt, initial, text, mcaption;
  Integer flags = -1;
  // The hooks are global and hold references to this test's locals; TearDown clears them so that
  // no later test calls them. v goes both ways: it brings the initial text in and takes the typed
  // text out.
  FormulaInputQuery = [&](const String& c, const String& p, String& v) {
    caption = c;
    prompt = p;
    initial = v;
    v = u"typed";
    return true;
  };
  FormulaMessageBox = [&](const String& t, const String& c, Integer f) {
    text = t;
    mcaption = c;
    flags = f;
    return idNo;
  };
  EXPECT_EQ(Eval(u"INPUT()"), u"typed");
  EXPECT_EQ(caption, u"Input value");
  EXPECT_EQ(prompt, u"Value:");
  EXPECT_EQ(initial, u"");
  EXPECT_EQ(Eval(u"INPUT('Name', 'Your name:', 'x')"), u"typed");
  EXPECT_EQ(initial, u"x");
  // The empty second argument takes the default caption, and 36 must arrive unchanged. The 7 is
  // the idNo that the hook returns.
  EXPECT_EQ(Eval(u"MSG('Sure?',, 36)"), u"7");
  EXPECT_EQ(text, u"Sure?");
  EXPECT_EQ(mcaption, u"Message");
  EXPECT_EQ(flags, 36);
  // False means cancelled, so the text left in v is dropped.
  FormulaInputQuery = [](const String&, const String&, String& v) {
    v = u"ignored";
    return false;
  };
  EXPECT_EQ(Eval(u"INPUT()"), u"");
}

TEST_F(FormulaTest, ExternalArraysExpandInAggregates) {
  // Lets names that are not declared, such as v and w, compile and be asked for through the
  // callbacks below.
  e.SetExternGetVar(true);
  std::vector<Integer> asked;
  e.SetGetVarsCount([](const String& name, Integer& count, bool) {
    count = name == u"v" ? 3 : (name == u"none" ? 0 : 1);
  });
  // Elements are numbered from 0 and hold n + 1, so v stands for 1, 2, 3 and SUM(v, 10) is 16.
  e.SetGetVarValue([&](const String& name, Integer n, String& val, bool) {
    if (name == u"v") {
      asked.push_back(n);
      val = IntToStr(n + 1);
    } else {
      val = u"42";
    }
  });
  EXPECT_EQ(Eval(u"SUM(v, 10)"), u"16");
  // The elements are fetched from last to first, though CONCAT below still joins them in order as
  // 123. This check must come before the next evaluation of v, which adds to asked.
  EXPECT_EQ((asked == std::vector<Integer>{2, 1, 0}), true);
  EXPECT_EQ(Eval(u"CONCAT(v)"), u"123");
  EXPECT_EQ(Eval(u"CONCAT('<', v, '>')"), u"<123>");
  EXPECT_EQ(Eval(u"COUNT(v, '')"), u"3");
  EXPECT_EQ(Eval(u"MAX(v)"), u"3");
  EXPECT_EQ(Eval(u"w + 1"), u"43");  // a plain external variable
  String m;
  try {
    Eval(u"SUM(none)");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"\"nonereturns zero vars!");
  // An array needs both callbacks, so losing the count alone is enough to fail.
  e.SetGetVarsCount(nullptr);
  try {
    Eval(u"SUM(v)");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"GetVarsCount or GetVarValue not set!");
  // Now both callbacks are gone, but a plain variable needs no count, so the message names
  // GetVarValue alone.
  e.SetGetVarValue(nullptr);
  try {
    Eval(u"w + 1");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"GetVarValue not set!");
}
