// String routines, integer and float parsing of SysUtils and StrUtils.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestText.h"

namespace {
}  // namespace

// Positions count from 1, which leaves 0 free to mean "not found"; an empty search text also
// counts as not found.
TEST(Strings, OneBasedPositionsAndClamping) {
  EXPECT_EQ(Pos(u"cd", u"abcdcd"), 3);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  // The match at 3 starts before the offset 4, so the next one is found, and its position is
  // counted from the start of the whole text. Offsets outside the text (7 and 0 below) give 0 and
  // are not clamped.
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 4), 5);
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 7), 0);
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 0), 0);

  EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab");   // a start below 1 counts as 1
  EXPECT_EQ(Copy(u"abcdef", -5, 2), u"ab");
  // Copy does not fail on odd ranges: a start past the end or a negative count gives an empty
  // text, and too large a count stops at the end.
  EXPECT_EQ(Copy(u"abc", 5, 1), u"");
  EXPECT_EQ(Copy(u"abc", 2, 100), u"bc");
  EXPECT_EQ(Copy(u"abc", 2, -1), u"");
  EXPECT_EQ(Copy(u"abc", 2), u"bc");

  // The same s runs through the edits below, so their order matters: removing 3 characters at 2
  // takes "bcd" out of "abcdef", and the next checks start from "aef".
  String s = u"abcdef";
  Delete(s, 2, 3);
  EXPECT_EQ(s, u"aef");
  // Delete differs from Copy here: a start of 0 is not raised to 1, and 4 is already one past the
  // end of "aef".
  Delete(s, 0, 1);  // outside: nothing
  Delete(s, 4, 1);
  EXPECT_EQ(s, u"aef");
  Delete(s, 2, 100);
  EXPECT_EQ(s, u"a");

  s = u"ac";
  Insert(u"b", s, 2);
  EXPECT_EQ(s, u"abc");
  // Insert clamps at both ends, where Delete does nothing: -3 puts the text in front, 100 puts it
  // at the end.
  Insert(u"<", s, -3);
  Insert(u">", s, 100);
  EXPECT_EQ(s, u"<abc>");

  SetLength(s, 2);
  EXPECT_EQ(s, u"<a");
  EXPECT_EQ(StringOfChar(u'*', 3), u"***");
  EXPECT_EQ(StringOfChar(u'*', -1), u"");
}

TEST(Strings, TrimRemovesControlCharactersAndBlanks) {
  // What is trimmed includes the control character \x01, not just tabs and line breaks; the blank
  // between b and c stays because only the ends are cut.
  EXPECT_EQ(Trim(u" \t\r\nab c\x01 "), u"ab c");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a \t"), u"  a");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u"\u00A0a\u00A0"), u"\u00A0a\u00A0");  // no-break space is not trimmed
}

TEST(Strings, CaseMapping) {
  EXPECT_EQ(UpperCase(u"abc Привет ä"), u"ABC Привет ä");  // ASCII only
  EXPECT_EQ(LowerCase(u"ABC ПРИВЕТ"), u"abc ПРИВЕТ");
  // The Ansi variants also map letters outside ASCII. ß stays as it is, so the result keeps its
  // length.
  EXPECT_EQ(AnsiUpperCase(u"abc привет ёжик äöü ß"), u"ABC ПРИВЕТ ЁЖИК ÄÖÜ ß");
  EXPECT_EQ(AnsiLowerCase(u"ABC ПРИВЕТ ЁЖИК ÄÖÜ ІЇЄҐ"), u"abc привет ёжик äöü іїєґ");
  // Ÿ is U+0178, far from ÿ at U+00FF. Taking off the usual 32 would give U+00DF, which is ß, so
  // this letter needs a mapping of its own.
  EXPECT_EQ(AnsiUpperCase(u"ÿ"), u"Ÿ");
  EXPECT_EQ(AnsiLowerCase(u"ΑΒΓ"), u"αβγ");
  EXPECT_EQ(AnsiUpperChar(u'ж'), u'Ж');
  EXPECT_EQ(UpCase(u'ж'), u'ж');
}

// The order checks look at the sign of the result and not its size, so callers should not rely on
// particular values such as -1 or 1.
TEST(Strings, Comparisons) {
  // CompareStr goes by character code: 'A' is 65 and 'a' is 97. A text that is a prefix of another
  // sorts before it, as "ab" does below.
  EXPECT_LT(CompareStr(u"ABC", u"abc"), 0);
  EXPECT_GT(CompareStr(u"abd", u"abc"), 0);
  EXPECT_LT(CompareStr(u"ab", u"abc"), 0);
  EXPECT_EQ(CompareText(u"ABC", u"abc"), 0);
  EXPECT_NE(CompareText(u"ПРИВЕТ", u"привет"), 0);  // ASCII-only folding
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameText(u"Hello", u"Hell"));

  EXPECT_EQ(AnsiCompareText(u"ПРИВЕТ", u"привет"), 0);
  EXPECT_TRUE(AnsiSameText(u"Ёлка", u"ёЛКА"));
  EXPECT_LT(AnsiCompareText(u"apple", u"Banana"), 0);  // letters before case
  // By character code "Banana" would come first, as 'B' is 66 and 'a' is 97. The Ansi comparison
  // weighs the letters first and lets case decide only between otherwise equal texts.
  EXPECT_LT(AnsiCompareStr(u"apple", u"Banana"), 0);
  EXPECT_LT(AnsiCompareStr(u"a", u"A"), 0);             // same letters: lower case first
  EXPECT_GT(AnsiCompareStr(u"B", u"a"), 0);
  EXPECT_LT(AnsiCompareText(u"10", u"a"), 0);           // digits before letters
  EXPECT_LT(AnsiCompareText(u"абв", u"где"), 0);
  EXPECT_EQ(AnsiCompareStr(u"x", u"x"), 0);
  // Accented letters sort with their base letter, after the plain one.
  EXPECT_LT(AnsiCompareText(u"cote", u"côte"), 0);
  // The accent counts only when the base letters tie: here e before f decides, although ô comes
  // earlier in the word. With the check above, the order is cote, côte, cotf.
  EXPECT_LT(AnsiCompareText(u"côte", u"cotf"), 0);
  // Ignoring case does not mean ignoring accents: é and è stay different, while É and é are equal.
  EXPECT_NE(AnsiCompareText(u"é", u"è"), 0);
  EXPECT_EQ(AnsiCompareText(u"É", u"é"), 0);
  // Cyrillic alphabets: ё sorts as е (after it when the words are otherwise equal), й
  // after и, Ukrainian і, ї, є, ґ in their places.
  EXPECT_LT(AnsiCompareText(u"ёж", u"ель"), 0);
  EXPECT_LT(AnsiCompareText(u"ель", u"ёль"), 0);
  // Character codes would give the reverse, since ё is U+0451 and ж is U+0436; the order has to
  // come from the alphabet.
  EXPECT_LT(AnsiCompareText(u"ёж", u"жук"), 0);
  EXPECT_LT(AnsiCompareText(u"ива", u"йод"), 0);
  EXPECT_LT(AnsiCompareText(u"йод", u"кот"), 0);
  EXPECT_LT(AnsiCompareText(u"гора", u"ґанок"), 0);
  EXPECT_LT(AnsiCompareText(u"ґанок", u"дім"), 0);
  EXPECT_LT(AnsiCompareText(u"ікло", u"йти"), 0);
  EXPECT_GT(AnsiCompareText(u"ящик", u"Ёж"), 0);
  // Punctuation and symbols before digits and letters.
  EXPECT_LT(AnsiCompareText(u"-", u"0"), 0);
  // The code of € (U+20AC) is far above that of 'a', so this too fails if codes are compared
  // directly.
  EXPECT_LT(AnsiCompareText(u"€", u"a"), 0);
}

TEST(Strings, StringReplaceFlags) {
  // Without rfReplaceAll the search stops after the first match, so the second point stays.
  EXPECT_EQ(StringReplace(u"a.b.c", u".", u"::", 0), u"a::b.c");
  EXPECT_EQ(StringReplace(u"a.b.c", u".", u"::", rfReplaceAll), u"a::b::c");
  EXPECT_EQ(StringReplace(u"Hello HELLO hello", u"hello", u"x", rfReplaceAll | rfIgnoreCase), u"x x x");
  EXPECT_EQ(StringReplace(u"Hello HELLO", u"hello", u"x", rfIgnoreCase), u"x HELLO");
  // Ignoring case covers Cyrillic here, unlike CompareText, which folds ASCII only.
  EXPECT_EQ(StringReplace(u"Привет ПРИВЕТ", u"привет", u"!", rfReplaceAll | rfIgnoreCase), u"! !");
  EXPECT_EQ(StringReplace(u"aaa", u"a", u"aa", rfReplaceAll), u"aaaaaa");  // no rescanning
  // An empty search text matches nowhere, so the text comes back unchanged even with rfReplaceAll.
  EXPECT_EQ(StringReplace(u"abc", u"", u"x", rfReplaceAll), u"abc");
  EXPECT_EQ(AnsiReplaceText(u"One one ONE", u"one", u"1"), u"1 1 1");
}

TEST(Strings, Quoting) {
  EXPECT_EQ(QuotedStr(u"It's"), u"'It''s'");
  EXPECT_EQ(QuotedStr(u""), u"''");
  EXPECT_EQ(AnsiQuotedStr(u"say \"hi\"", u'"'), u"\"say \"\"hi\"\"\"");
  // Dequoting reverses QuotedStr: the outer quotes go and each doubled quote inside becomes one. A
  // text that does not begin with the quote is returned as it is.
  EXPECT_EQ(AnsiDequotedStr(u"'It''s'", u'\''), u"It's");
  EXPECT_EQ(AnsiDequotedStr(u"\"a\"\"b\"", u'"'), u"a\"b");
  EXPECT_EQ(AnsiDequotedStr(u"plain", u'\''), u"plain");
  EXPECT_EQ(AnsiDequotedStr(u"'open", u'\''), u"'open");        // unterminated: unchanged
  EXPECT_EQ(AnsiDequotedStr(u"'a' tail", u'\''), u"a");  // text after the quote is dropped
  EXPECT_EQ(AnsiDequotedStr(u"''", u'\''), u"");
  EXPECT_EQ(AnsiDequotedStr(u"", u'\''), u"");
  // pos is an index from 0, unlike the positions of Pos and Copy, and is moved past the closing
  // quote. The quoted part 'a''b' takes 6 characters, so pos ends on the blank before "rest".
  size_t pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr(u"'a''b' rest", pos, u'\''), u"a'b");
  EXPECT_EQ(pos, 6u);
}

TEST(Strings, HexIdentifiersAndDelimiters) {
  // The second argument is a minimum width: 255 is padded to four digits, while longer values such
  // as 0xABCDEF with width 2 are never cut.
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(0, 0), u"0");
  // An Integer shows its 32 bits, an Int64 its 64 bits.
  EXPECT_EQ(IntToHex(-1, 8), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(-1, 4), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(Integer(0xFF00000F), 8), u"FF00000F");  // a system colour value
  EXPECT_EQ(IntToHex(Int64(-1), 8), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-2), 4), u"FFFFFFFFFFFFFFFE");
  // A Cardinal is not sign-extended: the same 32 bits give eight digits, where Int64(-1) gives
  // sixteen.
  EXPECT_EQ(IntToHex(Cardinal(0xFFFFFFFF), 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(0x123456789), 2), u"123456789");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), u"ABCDEF");
  EXPECT_TRUE(IsValidIdent(u"_abc1"));
  EXPECT_FALSE(IsValidIdent(u"1abc"));
  EXPECT_FALSE(IsValidIdent(u""));
  EXPECT_FALSE(IsValidIdent(u"a b"));
  EXPECT_FALSE(IsValidIdent(u"a.b"));
  // With true, points may join identifiers, but each part between them must be valid. That is why
  // the empty parts in "a." and "a..b" are refused.
  EXPECT_TRUE(IsValidIdent(u"a.b", true));
  EXPECT_FALSE(IsValidIdent(u"a.", true));
  EXPECT_FALSE(IsValidIdent(u"a..b", true));
  // The first argument is a set of single characters, not a text to find; the backslash at 4 wins
  // over the slash at 2.
  EXPECT_EQ(LastDelimiter(u"/\\", u"a/b\\c.txt"), 4);
  EXPECT_EQ(LastDelimiter(u".", u"abc"), 0);
  EXPECT_TRUE(IsDelimiter(u",;", u"a,b", 2));
  EXPECT_FALSE(IsDelimiter(u",;", u"a,b", 4));
  // A lone LF, a lone CR and a CR LF pair each become one CR LF, so text that already has the
  // right breaks does not get doubled ones.
  EXPECT_EQ(AdjustLineBreaks(u"a\nb\rc\r\nd"), u"a\r\nb\r\nc\r\nd");
}

TEST(Strings, WrapTextBreaksAfterBreakCharactersAndKeepsQuotes) {
  // The break goes after the blank, which stays at the end of its line. The quoted 'c d e f' has 9
  // characters and is kept whole although the limit is 4. A break already in the text starts the
  // count again: "cd efg" is measured from its own c.
  struct Case {
    const char16_t* line;
    int maxCol;
    const char16_t* expected;
  } cases[] = {
      {u"aaa bbb ccc", 5, u"aaa \r\nbbb \r\nccc"},
      {u"aaa bbb", 10, u"aaa bbb"},
      {u"abcdefgh", 3, u"abcdefgh"},  // nothing to break at
      {u"ab 'c d e f' gh", 4, u"ab \r\n'c d e f' \r\ngh"},
      {u"ab\r\ncd efg", 4, u"ab\r\ncd \r\nefg"},
      // A last line of a single character is not broken off, as the classic routine does.
      {u"aaa bbb c", 5, u"aaa \r\nbbb c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(WrapText(c.line, c.maxCol)), U8(c.expected)) << U8(c.line);
  // This form takes its own break text and break characters: "one," and "two," are 4 characters
  // each, and adding the next word would pass the limit of 5.
  EXPECT_EQ(WrapText(u"one,two,three", u"|", u",", 5), u"one,|two,|three");
}

TEST(Integers, ParsingAndErrors) {
  // The rows near the limit test both halves of an overflow check. 2147483639 ends in 9, more than
  // the final 7 of the maximum, but is in range; 2147483650 ends in 0 and is not. Hexadecimal
  // texts fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is refused.
  struct Case {
    const char16_t* text;
    bool ok;
    Integer value;
  } cases[] = {
      {u"0", true, 0},
      {u"123", true, 123},
      {u"-123", true, -123},
      {u"+7", true, 7},
      {u"  42", true, 42},
      {u"42 ", false, 0},
      {u"", false, 0},
      {u"-", false, 0},
      {u"12a", false, 0},
      {u"1.0", false, 0},
      {u"$FF", true, 255},
      {u"$ff", true, 255},
      {u"0x1A", true, 26},
      {u"x10", true, 16},
      {u"-$10", true, -16},
      {u"$FFFFFFFF", true, -1},
      {u"$100000000", false, 0},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, std::numeric_limits<Integer>::min()},
      {u"2147483648", false, 0},
      {u"2147483639", true, 2147483639},
      {u"2147483650", false, 0},
      {u"-2147483649", false, 0},
      {u"-2147483650", false, 0},
      {u"21474836470", false, 0},
      {u"99999999999999999999", false, 0},
      {u"$", false, 0},
      {u"１２", false, 0},  // full-width digits are not digits here
  };
  for (const Case& c : cases) {
    // No row expects -999, so an accepted text whose value was never stored fails the check below.
    Integer v = -999;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << U8(c.text);
    if (c.ok) EXPECT_EQ(v, c.value) << U8(c.text);
    // The default can equal a real result: "$FFFFFFFF" also gives -1. Only TryStrToInt tells the
    // two apart.
    EXPECT_EQ(StrToIntDef(c.text, -1), c.ok ? c.value : -1) << U8(c.text);
  }
  try {
    StrToInt(u"12a");
    // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'12a' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  // This text is refused as a 32-bit Integer in the table above, but 2^32 fits here.
  EXPECT_EQ(StrToInt64(u"$100000000"), 0x100000000LL);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToInt64Def(u"x", 5), 5);
  // The smallest Int64 is written as a subtraction because 9223372036854775808 does not fit a
  // signed 64-bit literal.
  EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), u"-9223372036854775808");
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(UIntToStr(18446744073709551615ULL), u"18446744073709551615");
}

TEST(Booleans, TextForms) {
  // True is written as -1 by default; the second argument asks for words instead. Reading is wider
  // than writing: 2 is also true, and the words match in any case.
  EXPECT_EQ(BoolToStr(true), u"-1");
  EXPECT_EQ(BoolToStr(false), u"0");
  EXPECT_EQ(BoolToStr(true, true), u"True");
  EXPECT_TRUE(StrToBool(u"true"));
  EXPECT_TRUE(StrToBool(u"TRUE"));
  EXPECT_FALSE(StrToBool(u"False"));
  EXPECT_TRUE(StrToBool(u"-1"));
  EXPECT_TRUE(StrToBool(u"2"));
  EXPECT_FALSE(StrToBool(u"0"));
  try {
    StrToBool(u"yes");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'yes' is not a valid boolean value");
  }
}

TEST(Floats, StrictParsing) {
  TFormatSettings fs;  // '.' decimal separator
  // Blanks are accepted on both sides, unlike in the integer parsing. Digits may be missing on one
  // side of the point but not on both. Thousand separators are refused, and so is a value too
  // large even for Extended.
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  } cases[] = {
      {u"1.5", true, 1.5},
      {u"-1.5", true, -1.5},
      {u"+2", true, 2},
      {u" 3.25 ", true, 3.25},
      {u"1.", true, 1},
      {u".5", true, 0.5},
      {u"1e3", true, 1000},
      {u"1.5E-2", true, 0.015},
      {u"-2.5e+2", true, -250},
      {u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001.5", true, 1.5},
      {u"", false, 0},
      {u".", false, 0},
      {u"-", false, 0},
      {u"1,5", false, 0},
      {u"1,000.5", false, 0},
      {u"1e", false, 0},
      {u"1e+", false, 0},
      {u"abc", false, 0},
      {u"1.5x", false, 0},
      {u"1 5", false, 0},
      {u"$10", false, 0},
      {u"1e99999", false, 0},
  };
  for (const Case& c : cases) {
    Extended v = -999;
    EXPECT_EQ(TryStrToFloat(c.text, v, fs), c.ok) << U8(c.text);
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place; exact nearness is checked in
    // ReadTheNearestDoubleOnEveryPath.
    if (c.ok) EXPECT_DOUBLE_EQ(double(v), c.value) << U8(c.text);
  }
  Extended v;
  // Texts read as the double nearest to them, equal to the same literal in code.
  EXPECT_EQ(StrToFloat(u"0.1", fs), 0.1);
  // The literal is a double, so this holds only if the result was rounded to double; an Extended
  // carrying more digits of -123.456 would compare unequal.
  EXPECT_EQ(StrToFloat(u"-123.456", fs), -123.456);
  // Beyond the double range the value is kept in the wider type.
  EXPECT_TRUE(TryStrToFloat(u"1e400", v, fs));
  // The product is about 1e399, itself beyond double, and leaves a factor of ten for rounding.
  EXPECT_GT(v, 1e300L * 1e99L);
  // Texts of any length read; digits beyond the precision only move the exponent.
  String longText = u"1" + String(400, u'0') + u".5e-400";
  // A 1 with 400 zeros is 1e400, and e-400 brings it back to 1; neither the digit count nor the
  // size of the mantissa alone may cause a refusal.
  EXPECT_TRUE(TryStrToFloat(longText, v, fs));
  EXPECT_NEAR(double(v), 1.0, 1e-15);
  // The 25 ends at the 502nd place after the point, so e502 makes it 25.
  EXPECT_TRUE(TryStrToFloat(u"0." + String(500, u'0') + u"25e502", v, fs));
  EXPECT_NEAR(double(v), 25.0, 1e-13);
  EXPECT_TRUE(TryStrToFloat(u"1e-99999", v, fs));  // underflow reads as zero
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(TryStrToFloat(u"INF", v, fs));
  EXPECT_TRUE(std::isinf(v));
  EXPECT_TRUE(TryStrToFloat(u"-inf", v, fs));
  EXPECT_TRUE(v < 0 && std::isinf(v));
  EXPECT_TRUE(TryStrToFloat(u"NAN", v, fs));
  EXPECT_TRUE(std::isnan(v));

  TFormatSettings de;
  de.DecimalSeparator = u',';
  de.ThousandSeparator = u'.';
  EXPECT_EQ(StrToFloat(u"1,5", de), 1.5);
  // The point is the thousand separator here, and it is refused rather than skipped, which would
  // read the text as 15.
  EXPECT_THROW(StrToFloat(u"1.5", de), EConvertError);
  try {
    StrToFloat(u"1.2.3", fs);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1.2.3' is not a valid floating point value");
  }
  EXPECT_EQ(StrToFloatDef(u"bad", 7), 7);
  double d;
  // The same text is accepted for an Extended above: the range checked is that of the type the
  // caller passes.
  EXPECT_FALSE(TryStrToFloat(u"1e400", d, fs));  // beyond double
  EXPECT_TRUE(TryStrToFloat(u"1e300", d, fs));
}

TEST(Floats, RoundTripThroughText) {
  // 15 significant digits survive FloatToStr and StrToFloat.
  TFormatSettings fs;
  for (double x : {0.1, 123.456, 1e-10, 98765.4321, -0.000123, 3.14159265358979, 1e100}) {
    Extended back = StrToFloat(FloatToStr(x, fs), fs);
    // The tolerance scales with x, about 1e-9 for 98765.4321; one fixed tolerance could not serve
    // both 1e-10 and 1e100.
    EXPECT_NEAR(double(back), x, std::fabs(x) * 1e-14) << x;
  }
}

TEST(Floats, ReadTheNearestDoubleOnEveryPath) {
  // Short texts take an exact shortcut (mantissa up to 2^53, power of ten up to 10^22); the
  // rest the general reading. Both must give the double nearest to the text.
  TFormatSettings fs;
  // Above 2^53 doubles are 2 apart, so 9007199254740995 lies midway between ...994 and ...996 and
  // goes to ...996, whose mantissa is even. The last two rows are the smallest and the largest
  // positive double.
  struct Case {
    const char16_t* text;
    double value;
  } cases[] = {
      {u"9007199254740992", 9007199254740992.0},   // 2^53: the shortcut's last mantissa
      {u"9007199254740993", 9007199254740992.0},   // 2^53 + 1: general, ties to even
      {u"9007199254740995", 9007199254740996.0},
      {u"1e22", 1e22},
      {u"1e23", 1e23},                             // 10^23 is no exact double
      {u"1.5e-22", 1.5e-22},
      {u"123e-24", 123e-24},
      {u"0.000001", 0.000001},
      {u"1234567890123456.7", 1234567890123456.7},  // 17 digits: general
      {u"-545321.850070586", -545321.850070586},
      {u"00012.50", 12.5},
      {u"0.0000000000000000000001", 1e-22},   // 22 digits after the point: still the shortcut
      {u"0.00000000000000000000001", 1e-23},  // 23: general
      {u"+.5", 0.5},
      {u"7.", 7.0},
      {u"4.9e-324", 4.9e-324},
      {u"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    Extended v = 0;
    ASSERT_TRUE(TryStrToFloat(c.text, v, fs)) << U8(c.text);
    // The comparison is exact on purpose: a neighbouring double is the very error this test looks
    // for.
    EXPECT_EQ(double(v), c.value) << U8(c.text);
  }
  // A negative zero keeps its sign on both paths.
  for (const char16_t* t : {u"-0", u"-0.000", u"-0e5"}) {
    Extended v = 1;
    ASSERT_TRUE(TryStrToFloat(t, v, fs)) << U8(t);
    // -0 compares equal to 0, so only signbit shows that the sign was kept.
    EXPECT_TRUE(v == 0 && std::signbit(v)) << U8(t);
  }
  // Random texts of 1 to 18 digits with a point and an exponent, against the library's
  // correctly rounded reading.
  std::uint64_t seed = 12345;
  // The fixed seed gives the same texts on each run, so a failure can be repeated. The shift drops
  // the low 33 bits, which in a generator of this kind repeat with short periods.
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL, seed >> 33; };
  for (int k = 0; k < 20000; ++k) {
    std::string t;
    if (next() % 2) t += '-';
    // point may be 0 or equal to digits, and both give a text without a point. With 4 digits and
    // point 2 the text looks like 12.34.
    int digits = 1 + next() % 18, point = next() % (digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) t += '.';
      t += char('0' + next() % 10);
    }
    // The cast to int comes before the subtraction, since next() is unsigned and would wrap below
    // zero. Exponents run from -30 to 30.
    if (next() % 3 == 0) t += "e" + std::to_string(int(next() % 61) - 30);
    double want = 0;
    // The comparison in the first argument adds 1 when there is a minus sign, so the library reads
    // only the unsigned part and the sign is put back afterwards.
    std::from_chars(t.data() + (t[0] == '-'), t.data() + t.size(), want);
    if (t[0] == '-') want = -want;
    Extended v = 0;
    ASSERT_TRUE(TryStrToFloat(String(t.begin(), t.end()), v, fs)) << t;
    ASSERT_EQ(double(v), want) << t;
    double d = 0;  // the double reading (its own one-pass path) gives the same
    ASSERT_TRUE(TryStrToFloat(String(t.begin(), t.end()), d, fs)) << t;
    ASSERT_EQ(d, want) << t;
  }
  // The double reading: negative zero, and texts its one-pass path must leave to the general
  // reading (which accepts or refuses them as the Extended reading does).
  double d = 1;
  ASSERT_TRUE(TryStrToFloat(u"-0.0", d, fs));
  EXPECT_TRUE(d == 0 && std::signbit(d));
  for (const char16_t* t : {u"", u"-", u".", u"+", u"1.2.3", u"1..", u"1,5", u" 1.5", u"1.5 ", u"--1", u"1e",
                            u"12345678901234567890.5", u"0.00000000000000000000001", u"9007199254740993"}) {
    Extended x = 0;
    d = 0;
    // The Extended reading serves as the reference: the double reading must agree on acceptance
    // and, when accepted, on the value rounded to double.
    const bool ok = TryStrToFloat(t, x, fs);
    EXPECT_EQ(TryStrToFloat(t, d, fs), ok) << U8(t);
    if (ok) EXPECT_EQ(d, double(x)) << U8(t);
  }
}

TEST(StrUtils, Substrings) {
  EXPECT_EQ(LeftStr(u"abc", 2), u"ab");
  EXPECT_EQ(LeftStr(u"abc", -1), u"");
  EXPECT_EQ(RightStr(u"abc", 5), u"abc");
  EXPECT_EQ(RightStr(u"abc", 2), u"bc");
  EXPECT_EQ(RightStr(u"abc", 0), u"");
  // MidStr treats a start below 1 as 1, as Copy does.
  EXPECT_EQ(MidStr(u"abcdef", 0, 2), u"ab");
  EXPECT_EQ(MidStr(u"abcdef", 3, 2), u"cd");
  EXPECT_EQ(DupeString(u"ab", 3), u"ababab");
  EXPECT_EQ(DupeString(u"ab", 0), u"");
  EXPECT_EQ(ReverseString(u"abc"), u"cba");
  EXPECT_EQ(ReverseString(u"a\U0001F600b"), u"b\U0001F600a");  // surrogate pair kept whole
  // The 3 characters from position 2, "bcd", give way to "XY"; the two lengths need not match.
  EXPECT_EQ(StuffString(u"abcdef", 2, 3, u"XY"), u"aXYef");
}

TEST(StrUtils, CaseInsensitiveTests) {
  // Mind the argument order: the Contains functions take the whole text first, the Starts and Ends
  // functions take the part first.
  EXPECT_TRUE(AnsiContainsText(u"Привет, Мир", u"мир"));
  EXPECT_FALSE(AnsiContainsStr(u"Привет, Мир", u"мир"));
  EXPECT_TRUE(AnsiStartsText(u"ПРИ", u"привет"));
  EXPECT_FALSE(AnsiStartsStr(u"ПРИ", u"привет"));
  EXPECT_TRUE(AnsiEndsText(u".TXT", u"file.txt"));
  EXPECT_FALSE(AnsiEndsText(u"longer than text", u"txt"));
  EXPECT_TRUE(AnsiStartsText(u"", u"x"));
  // These indexes count from 0, so a miss is -1 and not 0 as with Pos.
  EXPECT_EQ(AnsiIndexText(u"B", {u"a", u"b", u"c"}), 1);
  EXPECT_EQ(AnsiIndexStr(u"B", {u"a", u"b", u"c"}), -1);
  EXPECT_TRUE(AnsiMatchText(u"C", {u"a", u"c"}));
  EXPECT_EQ(PosText(u"B", u"abcb", 3), 4);
  EXPECT_EQ(IfThen(true, u"y", u"n"), u"y");
  EXPECT_EQ(IfThen(false, u"y"), u"");
}
