// Numbers as users type them under their locales, and casing by the locale's rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestText.h"

namespace {

// The settings of the locales the cases name (every one is installed where the tests run).
const TFormatSettings& LocaleSettings(const char* Name) {
  static const TFormatSettings c = GetLocaleFormatSettings("C"), en = GetLocaleFormatSettings("en_US.UTF-8"),
                               de = GetLocaleFormatSettings("de_DE.UTF-8"), fr = GetLocaleFormatSettings("fr_FR.UTF-8"),
                               tr = GetLocaleFormatSettings("tr_TR.UTF-8"), ru = GetLocaleFormatSettings("ru_RU.UTF-8"),
                               ar = GetLocaleFormatSettings("ar_EG.UTF-8"), ja = GetLocaleFormatSettings("ja_JP.UTF-8");
  const std::string n = Name;
  return n == "en" ? en : n == "de" ? de : n == "fr" ? fr : n == "tr" ? tr : n == "ru" ? ru : n == "ar" ? ar : n == "ja" ? ja : c;
}

struct TNumberCase {
  const char* Locale;
  const char16_t* Typed;
  const char* Number;  // as TryReadTypedNumber writes it, or nullptr: no number
};

TEST(TypedNumbers, GroupingIsTheLocalesAndEitherMarkIsTheDecimalMark) {
  const TNumberCase cases[] = {
      // One group separator and exactly three digits is grouping; otherwise a mark is decimal.
      {"de", u"1.500", "1500"},
      {"de", u"1,5", "1.5"},
      {"de", u"1.5", "1.5"},
      {"de", u"1,500", "1.500"},
      {"de", u"1.234,5", "1234.5"},
      {"de", u"1.234.567,89", "1234567.89"},
      {"de", u"-1.500", "-1500"},
      {"de", u"0.125", "0.125"},      // a leading 0 is never grouped
      {"de", u"1234.567", "1234.567"},  // nor four leading digits
      {"de", u"1.2345", "1.2345"},
      {"de", u"1,500.25", nullptr},
      {"en", u"1,500", "1500"},
      {"en", u"1,5", "1.5"},
      {"en", u"1.500", "1.500"},
      {"en", u"1,234.5", "1234.5"},
      {"en", u"1.500,25", nullptr},
      {"en", u" +42 ", "42"},
      {"en", u".5", "0.5"},
      {"en", u"5.", "5"},
      {"en", u"1.5e3", "1.5e3"},
      {"en", u"2E-2", "2e-2"},
      {"C", u"1,500", "1500"},
      {"ja", u"1,500", "1500"},
      {"ar", u"1,500.5", "1500.5"},
      {"tr", u"1.500", "1500"},
      {"tr", u"1,5", "1.5"},
      // A blank group separator stands for every blank.
      {"fr", u"1 500", "1500"},
      {"fr", u"1\u202F500,5", "1500.5"},
      {"ru", u"1\u00A0500", "1500"},
      {"fr", u"1.500", "1.500"},
      {"ru", u"1,5", "1.5"},
      // No number in any reading.
      {"en", u"1.2.3", nullptr},
      {"de", u"1,2,3", nullptr},
      {"en", u"12a", nullptr},
      {"en", u"", nullptr},
      {"en", u"-", nullptr},
      {"en", u".", nullptr},
      {"en", u"1,50,0", nullptr},
      {"en", u"1,5000", "1.5000"},  // four digits: no group
      {"en", u"1,500e3", nullptr},   // grouped, and then no number
      {"en", u"1,500,25", nullptr},
      {"en", u"inf", nullptr},
      {"en", u"0x10", nullptr},
      {"de", u"1 500", nullptr},
  };
  for (const TNumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " \"" + U8(c.Typed) + "\"");
    String number;
    const bool read = TryReadTypedNumber(c.Typed, number, LocaleSettings(c.Locale));
    if (!c.Number) {
      EXPECT_FALSE(read) << U8(number);
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(U8(number), c.Number);
  }
}

TEST(TypedNumbers, AsDoublesAndWholeNumbers) {
  double v = 0;
  EXPECT_TRUE(TryTypedTextToFloat(u"1.234,5", v, LocaleSettings("de")));
  EXPECT_EQ(v, 1234.5);
  EXPECT_TRUE(TryTypedTextToFloat(u"0,1", v, LocaleSettings("en")));
  EXPECT_EQ(v, 0.1);
  EXPECT_FALSE(TryTypedTextToFloat(u"1e999", v, LocaleSettings("en")));

  struct {
    const char* Locale;
    const char16_t* Typed;
    bool Whole, Number;
    Int64 Value;
  } cases[] = {
      {"de", u"1.500", true, true, 1500},    {"en", u"1,500", true, true, 1500},
      {"de", u"1.500,00", true, true, 1500}, {"en", u"-7", true, true, -7},
      {"en", u"1,5", false, true, 0},        {"en", u"1e3", false, true, 0},
      {"en", u"99999999999999999999", false, true, 0},
      {"en", u"1.2.3", false, false, 0},     {"en", u"abc", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " \"" + U8(c.Typed) + "\"");
    Int64 n = 0;
    bool isNumber = false;
    EXPECT_EQ(TryTypedTextToInt64(c.Typed, n, LocaleSettings(c.Locale), &isNumber), c.Whole);
    EXPECT_EQ(isNumber, c.Number);
    if (c.Whole) {
      EXPECT_EQ(n, c.Value);
    }
  }
}

// What a list shows is read back as the same number under the same locale, whatever its
// digits: the locale's decimal mark is never its group separator.
TEST(TypedNumbers, ShownNumbersReadBackUnderTheSameLocale) {
  for (const char* locale : {"C", "en", "de", "fr", "tr", "ru", "ar", "ja"}) {
    SCOPED_TRACE(locale);
    for (double v : {1.125, 1500.0, 0.5, -2.25, 1234567.891, 45.5, 1e-7, 3e20}) {
      const String shown = TypedNumberText(v, LocaleSettings(locale));
      double back = 0;
      ASSERT_TRUE(TryTypedTextToFloat(shown, back, LocaleSettings(locale))) << U8(shown);
      EXPECT_EQ(back, v) << U8(shown);
    }
  }
  EXPECT_EQ(U8(TypedNumberText(1234.5, LocaleSettings("de"))), "1234,5");
  EXPECT_EQ(U8(TypedNumberText(45.5, LocaleSettings("de"), 2)), "45,50");
  EXPECT_EQ(U8(TypedNumberText(29.645, LocaleSettings("en"), 2)), "29.65");
  EXPECT_EQ(U8(TypedNumberText(-0.001, LocaleSettings("en"), 2)), "0.00");
}

TEST(LocaleCase, FollowsTheLocaleBothWays) {
  struct {
    const char* Locale;
    const char16_t* Text;
    const char16_t* Upper;
    const char16_t* Lower;
  } cases[] = {
      {"tr_TR.UTF-8", u"Ilık", u"ILIK", u"ılık"},
      {"tr_TR.UTF-8", u"İstanbul", u"İSTANBUL", u"istanbul"},
      {"tr_TR.UTF-8", u"kiraz", u"KİRAZ", u"kiraz"},
      {"az_AZ.UTF-8", u"İlin", u"İLİN", u"ilin"},
      {"en_US.UTF-8", u"Ilık", u"ILIK", u"ilık"},
      {"en_US.UTF-8", u"ILIK", u"ILIK", u"ilik"},
      {"en_US.UTF-8", u"İstanbul", u"İSTANBUL", u"istanbul"},
      // One character to one: a text keeps its letters.
      {"de_DE.UTF-8", u"Straße Ødegård", u"STRAßE ØDEGÅRD", u"straße ødegård"},
      {"ru_RU.UTF-8", u"Ёлка", u"ЁЛКА", u"ёлка"},
      // A capital sigma that ends a word is ς in lower case.
      {"el_GR.UTF-8", u"ΟΔΟΣ ΣΤΟ ΣΠΙΤΙ Σ", u"ΟΔΟΣ ΣΤΟ ΣΠΙΤΙ Σ", u"οδος στο σπιτι σ"},
      {"el_GR.UTF-8", u"ΟΔΌΣ'", u"ΟΔΌΣ'", u"οδός'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " " + U8(c.Text));
    const TFormatSettings fs = GetLocaleFormatSettings(c.Locale);
    EXPECT_EQ(U8(LocaleUpperCase(c.Text, fs)), U8(c.Upper));
    EXPECT_EQ(U8(LocaleLowerCase(c.Text, fs)), U8(c.Lower));
  }
}

TEST(LocaleCase, CasedLettersAreNotSymbolsOrLettersWithoutCase) {
  for (Char c : {u'a', u'Z', u'\u00F8', u'\u00FC', u'\u0131', u'\u0130', u'\u0416', u'\u03C9', u'\u0561'})
    EXPECT_TRUE(IsCasedLetter(c)) << int(c);
  for (Char c : {u'1', u' ', u'\u00F7', u'\u20AC', u'\u2605', u'\u05D0', u'\u0627', u'\u6771', Char(0xD83D), Char(0xDE00)})
    EXPECT_FALSE(IsCasedLetter(c)) << int(c);
}

}  // namespace
