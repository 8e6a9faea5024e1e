// Format, FloatToStr, FloatToStrF and FormatFloat against the texts the classic run-time
// produces.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SysUtils_internal.h"
#include "tests/TestText.h"

namespace {

// A fixed settings record so results do not depend on the machine's locale.
TFormatSettings US() { return TFormatSettings::Invariant(); }

// Swaps the two separators of the invariant settings, so a hard-coded point or comma would show
// up. Currency formats 3 and 8 put the symbol after the number with a blank between, as in "1 €"
// and "-1 €".
TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  fs.CurrencyString = u"€";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

}  // namespace

// The value is rounded to 15 significant digits before the form is chosen. 1e14 has 15 integer
// digits and is written out, 1e15 has 16 and takes an exponent. 999999999999999.9 rounds up to 1
// followed by 15 zeros, so it becomes 1E15 as well. On the small side 0.0001 is still plain and
// 0.00001 is not.
TEST(FloatToStr, GeneralFormatWith15Digits) {
  struct Case {
    Extended value;
    const char16_t* expected;
  } cases[] = {
      {0, u"0"},
      {1, u"1"},
      {-1.5, u"-1.5"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3.0, u"0.333333333333333"},
      {2.0 / 3.0, u"0.666666666666667"},
      {123456789012345.0, u"123456789012345"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {1e15, u"1E15"},
      {1e14, u"100000000000000"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {1.5e-7, u"1.5E-7"},
      {-2.5e20, u"-2.5E20"},
      {3.14159265358979, u"3.14159265358979"},
      {100, u"100"},
      {1e-300, u"1E-300"},
      {999999999999999.9, u"1E15"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FloatToStr(c.value, US())), U8(c.expected)) << double(c.value);
}

// Negative zero loses its sign, while negative infinity keeps it. The decimal separator from the
// settings is used in the exponent form too.
TEST(FloatToStr, SpecialValuesAndSeparator) {
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), US()), u"INF");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), US()), u"-INF");
  EXPECT_EQ(FloatToStr(std::nan(""), US()), u"NAN");
  EXPECT_EQ(FloatToStr(-0.0, US()), u"0");
  EXPECT_EQ(FloatToStr(1234.5, German()), u"1234,5");
  EXPECT_EQ(FloatToStr(1.5e-7, German()), u"1,5E-7");
}

// Precision counts significant digits. For fixed, number and currency, digits counts decimals:
// 1.23456789 with 4 and 6 is first rounded to 1.235, then filled with zeros to 1.235000. For the
// exponent format digits is the least number of exponent digits, so 2 gives E+03. In the general
// format 1234.5 has more integer digits than a precision of 3 and becomes 1.23E3, but fits 4 and
// becomes 1235.
TEST(FloatToStrF, AllFormats) {
  struct Case {
    Extended value;
    TFloatFormat format;
    int precision, digits;
    const char16_t* expected;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, u"1234.57"},
      {-1234.5678, ffFixed, 15, 0, u"-1235"},
      {0.125, ffFixed, 15, 2, u"0.13"},   // halves away from zero on the decimal digits
      {2.5, ffFixed, 15, 0, u"3"},
      {-0.001, ffFixed, 15, 2, u"0.00"},  // no negative zero
      {-0.0004, ffFixed, 15, 2, u"0.00"},  // below 10^-(digits+1) too
      {-2.7755575615628914e-17, ffFixed, 15, 2, u"0.00"},  // 0.3 - 0.1 - 0.2
      {-0.04, ffFixed, 15, 0, u"0"},
      {-0.0004, ffNumber, 15, 2, u"0.00"},
      {-0.0004, ffCurrency, 15, 2, u"$0.00"},
      {-2.7755575615628914e-17, ffCurrency, 15, 2, u"$0.00"},
      {-0.005, ffFixed, 15, 2, u"-0.01"},  // rounds away from zero: keeps its sign
      {1.23456789, ffFixed, 4, 6, u"1.235000"},
      {1e20, ffFixed, 15, 2, u"1E20"},  // more integer digits than the precision
      {1234567.891, ffNumber, 15, 2, u"1,234,567.89"},
      {-1234567.891, ffNumber, 15, 0, u"-1,234,568"},
      {123, ffNumber, 15, 2, u"123.00"},
      {1234.5, ffExponent, 5, 2, u"1.2345E+03"},
      {0.00012345, ffExponent, 3, 0, u"1.23E-4"},
      {0, ffExponent, 4, 2, u"0.000E+00"},
      {-5, ffExponent, 1, 3, u"-5E+000"},
      {1234.5, ffGeneral, 3, 0, u"1.23E3"},
      {1234.5, ffGeneral, 4, 0, u"1235"},
      {1234.5, ffCurrency, 15, 2, u"$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, u"($1,234.50)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FloatToStrF(c.value, c.format, c.precision, c.digits, US())), U8(c.expected))
        << double(c.value) << " format " << int(c.format);
}

TEST(FloatToStrF, CurrencyPlacementFollowsSettings) {
  TFormatSettings fs = German();
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2, fs), u"1.234,50 €");
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, fs), u"-1.234,50 €");
  // The position in the array is the NegCurrFormat value that must give that layout, so the order
  // matters. The value 1 without decimals leaves just the sign or brackets, the symbol and the
  // blank to compare.
  const char16_t* negatives[] = {u"($1)", u"-$1", u"$-1", u"$1-", u"(1$)", u"-1$", u"1-$", u"1$-",
                                 u"-1 $", u"-$ 1", u"1 $-", u"$ 1-", u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};
  fs = US();
  for (int i = 0; i < 16; ++i) {
    fs.NegCurrFormat = static_cast<Byte>(i);
    EXPECT_EQ(U8(FloatToStrF(-1, ffCurrency, 15, 0, fs)), U8(negatives[i])) << i;
  }
  // Indexed by CurrencyFormat in the same way.
  const char16_t* positives[] = {u"$1", u"1$", u"$ 1", u"1 $"};
  for (int i = 0; i < 4; ++i) {
    fs.CurrencyFormat = static_cast<Byte>(i);
    EXPECT_EQ(U8(FloatToStrF(1, ffCurrency, 15, 0, fs)), U8(positives[i])) << i;
  }
}

// "0" forces a digit and "#" shows one only where it is needed, so 0.5 under "#.##" is ".5" and 0
// under "#" is empty. One comma switches on grouping for the whole number. Literals between digit
// places stay at their place counted from the right, and surplus digits go in front: 123456 under
// "0-00-00" is "12-34-56".
TEST(FormatFloat, Pictures) {
  // Sections separated by semicolons serve positive, negative and zero values, and the choice
  // depends on the rounded value: 0.001 under "0.00" counts as zero. In exponent pictures "E+"
  // writes either sign and "E-" only a minus. The number of integer places sets the mantissa:
  // 1234.5 under "00.00E+00" is 12.345 times 10^2, rounded to 12.35E+02.
  struct Case {
    const char16_t* format;
    Extended value;
    const char16_t* expected;
  } cases[] = {
      {u"0.00", 3.14159, u"3.14"},
      {u"0.00", 0.125, u"0.13"},
      {u"0.00", -0.001, u"0.00"},
      {u"#,##0.00", 1234567.891, u"1,234,567.89"},
      {u"#,##0.00", -1234.5, u"-1,234.50"},
      {u"#,##0", 999.5, u"1,000"},
      {u"#,##0", 12, u"12"},
      {u"#.##", 1.5, u"1.5"},
      {u"#.##", 0.5, u".5"},
      {u"0.0#", 1.256, u"1.26"},
      {u"0.0#", 1.2, u"1.2"},
      {u"000", 7, u"007"},
      {u"#", 0, u""},
      {u"0", 0.4, u"0"},
      {u"0", -0.4, u"0"},
      {u"0", 2.5, u"3"},
      {u"0", 1e20, u"1E20"},  // beyond 18 integer digits: the general format
      {u"0.0", 1e20, u"1E20"},
      {u"#,##0.00", -1e20, u"-1E20"},
      {u"0", 1e18, u"1E18"},
      {u"0", 999999999999999999.0L, u"1E18"},
      {u"0", 123456789012345678.0L, u"123456789012346000"},  // 18 digits: still the pattern
      {u"0.00E+00", 1e20, u"1.00E+20"},  // an exponent section keeps its form
      {u"0.00E+00", 1234.5, u"1.23E+03"},
      {u"0.00E-00", 1234.5, u"1.23E03"},
      {u"0.00E-00", 0.0012345, u"1.23E-03"},
      {u"0.###E+0", 12345, u"1.235E+4"},
      {u"00.00E+00", 1234.5, u"12.35E+02"},
      {u"0.00e+00", 0, u"0.00e+00"},
      {u"\"Total: \"0.00", 5, u"Total: 5.00"},
      {u"'x'#,##0'y'", 1234, u"x1,234y"},
      {u"0.00 'kg'", 2.5, u"2.50 kg"},
      {u"$#,##0.00;($#,##0.00)", -1234.5, u"($1,234.50)"},
      {u"$#,##0.00;($#,##0.00)", 1234.5, u"$1,234.50"},
      {u"0.00;-0.00;\"zero\"", 0, u"zero"},
      {u"0.00;-0.00;\"zero\"", 0.001, u"zero"},  // rounds to zero: the zero section
      {u"0.00;;\"zero\"", -2, u"-2.00"},          // empty negative section: the first one
      {u"0-00-00", 123456, u"12-34-56"},
      {u"0;(0);z;extra", 0, u"z"},
      {u"0%", 50, u"50%"},
      {u"", 1.5, u"1.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatFloat(c.format, c.value, US())), U8(c.expected))
        << U8(c.format) << " with " << double(c.value);
}

TEST(FormatFloat, UsesTheSettingsSeparators) {
  EXPECT_EQ(FloatToStr(0.5, InvariantFormatSettings()), u"0.5");
  EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891, German()), u"1.234.567,89");
  EXPECT_EQ(FormatFloat(u"0.###", 0.5, German()), u"0,5");
  // The overloads without a settings argument read the global FormatSettings, which other tests in
  // this process share, so it has to be put back. The checks in between are EXPECT because a
  // failing ASSERT would return before the restore.
  TFormatSettings saved = FormatSettings;
  FormatSettings = German();
  EXPECT_EQ(FormatFloat(u"0.0", 2.25), u"2,3");
  EXPECT_EQ(FloatToStr(0.5), u"0,5");
  FormatSettings = saved;
}

// The precision is a minimum number of digits, filled with zeros and not counting the sign: -42
// under "%.4d" is "-0042". The length of a negative hexadecimal value follows the argument's type,
// 8 digits for an int and 16 for an Int64. The last row is one above the largest Int64, so an
// unsigned argument must not pass through a signed one.
TEST(Format, IntegerDirectives) {
  struct Case {
    const char16_t* format;
    TVarRec arg;
    const char16_t* expected;
  } cases[] = {
      {u"%d", 42, u"42"},
      {u"%d", -42, u"-42"},
      {u"%5d|", 42, u"   42|"},
      {u"%-5d|", 42, u"42   |"},
      {u"%.4d", -42, u"-0042"},
      {u"%d", Int64(1) << 40, u"1099511627776"},
      {u"%d", std::numeric_limits<Int64>::min(), u"-9223372036854775808"},
      {u"%u", -1, u"4294967295"},
      {u"%x", 255, u"FF"},
      {u"%x", -1, u"FFFFFFFF"},
      {u"%.4x", 255, u"00FF"},
      {u"%X", Int64(-1), u"FFFFFFFFFFFFFFFF"},
      {u"%D", 7, u"7"},
      {u"%d", ffNumber, u"3"},                     // enumerations pass as integers
      {u"%u", 4000000000u, u"4000000000"},
      {u"%d", static_cast<unsigned char>(200), u"200"},
      {u"%d", static_cast<size_t>(1) << 63, u"9223372036854775808"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(Format(c.format, {c.arg}, US())), U8(c.expected)) << U8(c.format);
}

// Without a precision, "%f", "%n" and "%m" write two decimals here and "%e" 15 significant digits.
// For "%e" the precision counts all mantissa digits, so "%.3e" gives 1.23, and the exponent has at
// least three digits. The width is a minimum: "%2.2f" does not shorten 1234.50.
TEST(Format, FloatDirectives) {
  struct Case {
    const char16_t* format;
    double value;
    const char16_t* expected;
  } cases[] = {
      {u"%f", 1234.5678, u"1234.57"},
      {u"%.0f", 2.5, u"3"},
      {u"%.3f", -0.0005, u"-0.001"},
      {u"%.2f", -0.0004, u"0.00"},  // rounds to zero: no sign
      {u"%.0f", -0.04, u"0"},
      {u"%f", 0.3 - 0.1 - 0.2, u"0.00"},
      {u"%n", -0.0004, u"0.00"},
      {u"%m", -0.0004, u"$0.00"},
      {u"%.1m", 0.3 - 0.1 - 0.2, u"$0.0"},
      {u"%8.2f|", 3.14159, u"    3.14|"},
      {u"%-8.2f|", 3.14159, u"3.14    |"},
      {u"%2.2f", 1234.5, u"1234.50"},
      {u"%e", 1.0, u"1.00000000000000E+000"},
      {u"%.3e", 1234.5, u"1.23E+003"},
      {u"%.3e", -0.000123, u"-1.23E-004"},
      {u"%g", 1234.5, u"1234.5"},
      {u"%g", 0.00001, u"1E-5"},
      {u"%g", 1e20, u"1E20"},
      {u"%.3g", 1234.5, u"1.23E3"},
      {u"%n", 1234567.891, u"1,234,567.89"},
      {u"%.0n", 1234567.891, u"1,234,568"},
      {u"%2.2n", 1234.5, u"1,234.50"},
      {u"%m", 1234.5, u"$1,234.50"},
      {u"%.0m", -1234.5, u"($1,235)"},
      {u"%2.2m", 1234.5, u"$1,234.50"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(Format(c.format, {c.value}, US())), U8(c.expected)) << U8(c.format);
}

TEST(Format, StringsCharsPointersAndBooleans) {
  String name = u"Ivan";
  EXPECT_EQ(Format(u"Hello, %s!", {name}, US()), u"Hello, Ivan!");
  EXPECT_EQ(Format(u"[%6s]", {u"ab"}, US()), u"[    ab]");
  EXPECT_EQ(Format(u"[%-6s]", {u"ab"}, US()), u"[ab    ]");
  EXPECT_EQ(Format(u"[%.2s]", {u"abcdef"}, US()), u"[ab]");
  EXPECT_EQ(Format(u"[%s]", {u'x'}, US()), u"[x]");
  EXPECT_EQ(Format(u"%s/%s", {true, false}, US()), u"True/False");
  EXPECT_EQ(Format(u"%s", {String(u"Привет")}, US()), u"Привет");
  int dummy;
  String p = Format(u"%p", {static_cast<const void*>(&dummy)}, US());
  // A pointer is written at full length, two hexadecimal digits per byte, so null is a row of
  // zeros and not an empty text.
  EXPECT_EQ(p.size(), sizeof(void*) * 2);
  EXPECT_EQ(Format(u"%p", {nullptr}, US()), String(sizeof(void*) * 2, u'0'));
}

TEST(Format, IndexWidthPrecisionFromArguments) {
  // An explicit index also moves the running position. "%1:s" takes b, "%0:s" takes a, and the
  // plain "%s" goes on with argument 1, b again. The unused c is not an error.
  EXPECT_EQ(Format(u"%1:s %0:s %s", {u"a", u"b", u"c"}, US()), u"b a b");
  // A star takes its number from the list ahead of the value: 5 is the width and 42 the value.
  EXPECT_EQ(Format(u"%*d|", {5, 42}, US()), u"   42|");
  EXPECT_EQ(Format(u"%-*d|", {5, 42}, US()), u"42   |");
  // A negative width from '*' is ignored (no padding, no alignment).
  const struct {
    const char16_t* format;
    // The arrays behind these lists live as long as the table itself, because they are created in
    // its own initialiser. A list copied out of this scope would refer to dead storage.
    std::initializer_list<TVarRec> args;
    const char16_t* expected;
  } negative[] = {
      {u"%*s|", {-5, u"ab"}, u"ab|"},
      {u"%*d|", {-5, 42}, u"42|"},
      {u"%-*d|", {-5, 42}, u"42|"},
      {u"%*.2f|", {-8, 3.14159}, u"3.14|"},
  };
  for (const auto& c : negative) EXPECT_EQ(U8(Format(c.format, c.args, US())), U8(c.expected)) << U8(c.format);
  // Width first, then precision, then the value: "3.142" has five characters, so three blanks
  // bring it to 8.
  EXPECT_EQ(Format(u"%*.*f", {8, 3, 3.14159}, US()), u"   3.142");
  EXPECT_EQ(Format(u"%.*s", {3, u"abcdef"}, US()), u"abc");
  EXPECT_EQ(Format(u"100%%", {}, US()), u"100%");
  EXPECT_EQ(Format(u"%d%%", {5}, US()), u"5%");
  EXPECT_EQ(Format(u"no directives", {}, US()), u"no directives");
}

TEST(Format, ErrorsNameTheFormat) {
  try {
    Format(u"%d %d", {1}, US());
    // Reached only if Format does not throw. FAIL records the failure and returns from the test,
    // so the handler below does not see it.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"No argument for format '%d %d'");
  }
  // Returns the message of the error, or a fixed text when nothing was thrown, so a missing error
  // shows up as a plain text difference. Exceptions other than EConvertError pass through and fail
  // the test.
  auto invalid = [](const char16_t* f, std::initializer_list<TVarRec> args) {
    try {
      Format(f, args, US());
    } catch (const EConvertError& e) {
      return e.Message();
    }
    return String(u"no error");
  };
  // Nothing is converted between kinds of argument: a float for "%d", an integer for "%f" and an
  // integer for "%s" are all refused.
  EXPECT_EQ(invalid(u"%d", {1.5}), u"Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%f", {1}), u"Format '%f' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%s", {1}), u"Format '%s' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%k", {1}), u"Format '%k' invalid or incompatible with argument");
  // A format that ends inside a directive is an error, whether it stops after the percent sign or
  // after the width.
  EXPECT_EQ(invalid(u"abc%", {1}), u"Format 'abc%' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%5", {1}), u"Format '%5' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%*d", {u"x", 1}), u"Format '%*d' invalid or incompatible with argument");
  // The directive itself is valid here, so an index beyond the list reports a missing argument and
  // not an invalid format.
  EXPECT_EQ(invalid(u"%3:d", {1}), u"No argument for format '%3:d'");
  // Absurd widths are an error, not a gigabyte of blanks.
  EXPECT_EQ(invalid(u"%2000000000d", {1}), u"Format '%2000000000d' invalid or incompatible with argument");
  // The limit also holds for a width that comes from the argument list, and below for a precision.
  EXPECT_EQ(invalid(u"%*d", {2000000000, 1}), u"Format '%*d' invalid or incompatible with argument");
  EXPECT_EQ(invalid(u"%.99999999d", {1}), u"Format '%.99999999d' invalid or incompatible with argument");
}

TEST(Format, LocalisedSeparatorsAsReportsShowThem) {
  // "%2.2n" with a comma decimal and a point thousand separator.
  EXPECT_EQ(Format(u"%2.2n", {1234.5}, German()), u"1.234,50");
  // The width of 2 is shorter than the text and adds nothing; the symbol's place and its blank
  // come from the currency format in the settings.
  EXPECT_EQ(Format(u"%2.2m", {1234.5}, German()), u"1.234,50 €");
  EXPECT_EQ(Format(u"%g", {0.5}, German()), u"0,5");
}

TEST(Format, ArgumentListsBuiltAtRunTimeOwnTheirStrings) {
  TVarRecList args;
  for (int i = 0; i < 50; ++i) {
    if (i % 2) args.AddString(u"s" + IntToStr(i));  // temporaries: the list keeps copies
    else args.Add(i);
  }
  String format;
  // Must alternate exactly as the loop above did, strings at odd positions and integers at even
  // ones, because a directive that meets the wrong kind of argument throws.
  for (int i = 0; i < 50; ++i) format += i % 2 ? u"%s," : u"%d,";
  String out = Format(format, args.Args(), US());
  // Both ends are checked, so a list that lost or moved entries while growing to 50 would be
  // noticed. The first five items with their commas make 12 characters, the last two make 7.
  EXPECT_EQ(out.substr(0, 12), u"0,s1,2,s3,4,");
  EXPECT_EQ(out.substr(out.size() - 7), u"48,s49,");
  args.Clear();
  EXPECT_EQ(args.Count(), 0u);
}

// The digits of a double computed in integers against the library's conversion to 19
// significant digits, over random doubles of many magnitudes, decimal-looking values, whole
// numbers up to 2^63, and values whose 20th digit is an exact half (the halves go to even).
TEST(FloatDigits, IntegerDigitsAgreeWithTheLibrarysConversion) {
  auto reference = [](double d, std::string& digits, int& exponent) {
    char buf[64];
    // 18 places after the point plus the digit before it make 19 significant digits. to_chars
    // writes no terminator, so the next line adds the one that the loop and atoi below depend on.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 18);
    *r.ptr = 0;
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits.push_back(*p);
    // The library puts the point after the first digit, while the tested function counts as if it
    // stood before it, hence the 1 added. For 1.5 the library's exponent is 0 and the expected one
    // is 1.
    exponent = std::atoi(p + 1) + 1;
  };
  std::vector<double> values;
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200000; ++i) {
    const int exp = static_cast<int>(rng() % 160) - 100;
    // The shift leaves 53 random bits, as many as a double holds, and the added 1 rules out zero.
    // With exponents from -100 to 59 the values reach up to 2^59.
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11) + 1, exp - 53));
  }
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<double>(rng() % 100000000) / 100.0);
  // The random shift spreads the whole numbers over all bit lengths; without it nearly all of them
  // would be close to the top of the range.
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(rng() >> (rng() % 64)));
  // Sets a single low bit ever further below the leading one. From k = 53 on, 1 + 2^-k rounds back
  // to 1, so those entries just repeat it. The remainder by 60 keeps the last value at or below 5
  // * 2^59, which is under 2^63.
  for (int k = 1; k < 110; ++k) {
    values.push_back(1 + std::ldexp(1.0, -k));
    values.push_back(3 + std::ldexp(3.0, -k));
    values.push_back(std::ldexp(1.0, -k));
    values.push_back(std::ldexp(5.0, k % 60));
  }
  for (double v : {0.1, 0.5, 1.0, 9.5, 12.5, 49.99, 99.995, 1e15, 1e18, 9.999999999999999e18, 1e-15, 123456789.123456789})
    values.push_back(v);
  int taken = 0;
  for (double v : values) {
    char digits[19];
    int exponent = 0;
    // The function may decline a value by returning false, and its outputs are then not looked at.
    // Such values are skipped, and taken keeps count of the rest.
    if (!rtl_detail::NineteenDigitsOfDouble(v, digits, exponent)) continue;
    ++taken;
    std::string want;
    int wantExponent = 0;
    reference(v, want, wantExponent);
    // The digits carry no terminator, so the length is given. The value is printed in hexadecimal
    // because that shows its exact bits.
    ASSERT_EQ(std::string(digits, 19), want) << std::hexfloat << v;
    ASSERT_EQ(exponent, wantExponent) << std::hexfloat << v;
  }
  // Guards against a comparison that passes because nearly everything was skipped: more than
  // 250000 of the 320448 values must have been taken.
  EXPECT_GT(taken, 250000);
  // What it does not take.
  char digits[19];
  int exponent;
  for (double v : {0.0, std::ldexp(1.0, 64), std::numeric_limits<double>::denorm_min(), std::ldexp(1.0, -100),
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(rtl_detail::NineteenDigitsOfDouble(v, digits, exponent)) << v;
}

// The texts of doubles written from integers scaled by a power of ten against the texts of
// their 19 significant digits, for the general, fixed and number formats over random values of
// many magnitudes, decimal-looking values (prices, positions), halves at the place rounded to
// (which round away from zero), values a hair below a half (where rounding to 19 digits first
// makes a half), carries into a new digit, values rounding to zero, negative values and other
// separators.
TEST(FloatDigits, ScaledIntegersWriteTheTextsOfTheDigitPath) {
  std::vector<double> values;
  std::mt19937_64 rng(29);
  for (int i = 0; i < 60000; ++i) {
    const int exp = static_cast<int>(rng() % 80) - 20;
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11) + 1, exp - 53));
  }
  for (int i = 0; i < 60000; ++i) values.push_back(static_cast<double>(rng() % 100000000) / 100.0);
  // The added 0.0005 puts a 5 in the fourth decimal, such as 1.2345, which is a half for the case
  // with three decimals.
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(rng() % 1000000) / 1000.0 + 0.0005);
  for (int i = 0; i < 20000; ++i) values.push_back(18.9 * static_cast<double>(rng() % 2000) + 40);
  for (double v : {0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.005, 0.045, 1.0049999999999999, 99.995, 99.994999999999999,
                   999.9999999999999, 9.999999999999999e14, 999999999999999.0, 1e15, 0.0049, 0.005, 0.0051, 0.0005,
                   0.1 + 0.2, 1.0 / 3, 2.0 / 3, 123456789012.345, 4503599627370495.5, 9007199254740991.0,
                   9007199254740992.0, 12345678.125, 0.00048828125, 1234.5678})
    values.push_back(v);
  // Doubles next to the halves of two decimals: the digit path rounds them to 19 digits first.
  for (int c = 1; c < 4000; ++c) {
    // Gives 0.015, 0.025 and so on up to 39.995. Most of these have no exact binary form, so the
    // stored value already lies slightly to one side of the half; the two neighbours added below
    // are the closest doubles under and over it.
    const double h = (c + 0.5) / 100;
    values.push_back(h);
    values.push_back(std::nextafter(h, 0.0));
    values.push_back(std::nextafter(h, 1e300));
  }
  // The size is taken before the loop because each step appends to the same vector; testing
  // against size() would never end.
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i) values.push_back(-values[i]);
  struct TCase {
    TFloatFormat Format;
    int Precision, Digits;
  };
  // The small precisions matter as much as the large ones: fixed with 5 and 2 meets values with
  // more than five integer digits, which have to leave the plain form, and general with 1 rounds
  // nearly everything.
  const TCase cases[] = {{ffGeneral, 15, 0}, {ffGeneral, 7, 0}, {ffGeneral, 18, 0}, {ffGeneral, 1, 0},
                         {ffFixed, 18, 2}, {ffFixed, 18, 0}, {ffFixed, 18, 4}, {ffFixed, 15, 6},
                         {ffFixed, 5, 2}, {ffFixed, 18, 18}, {ffNumber, 18, 2}, {ffNumber, 18, 0},
                         {ffNumber, 9, 3}};
  size_t quick = 0, all = 0;
  for (const TFormatSettings& fs : {US(), German()})
    for (const TCase& c : cases)
      for (double v : values) {
        // The text made from the 19 digits is the reference. FloatToText may choose either way,
        // and the result must not show which one it took.
        const String want = rtl_detail::FloatToTextByDigits(v, c.Format, c.Precision, c.Digits, fs);
        ASSERT_EQ(rtl_detail::FloatToText(v, c.Format, c.Precision, c.Digits, fs), want)
            << std::hexfloat << v << " format " << c.Format << " " << c.Precision << "," << c.Digits;
        char16_t buf[rtl_detail::kQuickFloatRoom];
        size_t length = 0;
        ++all;
        // Called again only to learn whether the quick way accepts the value; the text in buf is
        // not compared here.
        if (rtl_detail::QuickFloatToText(v, c.Format, c.Precision, c.Digits, fs, buf, length)) ++quick;
      }
  // Most of them are written the quick way: the comparison above is of that way.
  EXPECT_GT(quick, all / 2);
  // What the scaling leaves to the digits.
  UInt64 q = 0;
  // Negative values are declined along with zero, so a sign has to be taken off before this call.
  for (double v : {0.0, -1.0, std::ldexp(1.0, 53), std::ldexp(1.0, -12), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(rtl_detail::ScaledDigitsOfDouble(v, 2, 18, q)) << v;
  // The value is scaled by 10^2 to 1234500, which has seven digits. A limit of 6 therefore refuses
  // it and a limit of 7 accepts it.
  EXPECT_FALSE(rtl_detail::ScaledDigitsOfDouble(12345.0, 2, 6, q));  // seven digits
  ASSERT_TRUE(rtl_detail::ScaledDigitsOfDouble(12345.0, 2, 7, q));
  EXPECT_EQ(q, 1234500u);
  // The stored double is slightly below 2.675, so the exact product is just under 267.5 and rounds
  // down to 267. A plain multiplication by 100 in doubles would give exactly 267.5 and round up to
  // 268.
  ASSERT_TRUE(rtl_detail::ScaledDigitsOfDouble(2.675, 2, 18, q));  // 2.67499999999999982236431605997495353221893310546875
  EXPECT_EQ(q, 267u);
}
