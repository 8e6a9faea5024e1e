/*
 * Feeds short texts to a TfsParser and checks both the tokens it returns and the position where it
 * stops. SetText puts the position back to 1, and each getter goes on from where the last one
 * stopped, so the order of calls within a test matters. Positions count from 1, and a text of n
 * characters ends at n + 1. A getter that finds nothing of its kind returns an empty string, or
 * false for GetEOL. Two helpers replace the Pascal-like defaults with other rules.
 */
#include <gtest/gtest.h>

#include "fs_test_util.h"
#include "script/fs_iparser.h"

using fstest::U8;

namespace {

// Scanner set up as the BasicScript grammar does.
void ConfigureBasic(TfsParser& p) {
  p.SetCommentLine1(u"'");
  p.SetCommentLine2(u"rem");
  // Both block comment slots get the same pair, since a slot left alone would keep its default
  // braces or (* *).
  p.SetCommentBlock1(u"/\\,/\\");
  p.SetCommentBlock2(u"/\\,/\\");
  p.SetStringQuotes(u"\"");
  p.SetHexSequence(u"0x");
  p.SetSkipEOL(false);
  p.SetSkiPChar(u"_");
}

// Scanner set up as the C++Script grammar does.
void ConfigureCpp(TfsParser& p) {
  p.SetCommentBlock1(u"/*,*/");
  p.SetCommentBlock2(u"/*,*/");
  p.SetStringQuotes(u"\"");
  p.SetHexSequence(u"0x");
  // Turns on backslash sequences inside strings. The line comment mark is not set here, so the
  // default // stays.
  p.SetSpecStrChar(true);
  p.SetCaseSensitive(true);
}

}  // namespace

TEST(Scanner, DefaultsAfterCreate) {
  TfsParser p;
  EXPECT_EQ(p.CommentLine1(), u"//");
  EXPECT_EQ(p.CommentBlock1(), u"{,}");
  EXPECT_EQ(p.CommentBlock2(), u"(*,*)");
  EXPECT_EQ(p.HexSequence(), u"$");
  EXPECT_EQ(p.StringQuotes(), u"'");
  EXPECT_TRUE(p.SkipEOL());
  EXPECT_TRUE(p.SkipSpace());
  EXPECT_TRUE(p.UseY());
  EXPECT_EQ(p.Keywords()->Count(), 0);
  EXPECT_TRUE(p.IdentifierCharset().test('_'));
  EXPECT_TRUE(p.IdentifierCharset().test('7'));
  EXPECT_FALSE(p.IdentifierCharset().test('$'));
}

TEST(Scanner, ClearKeepsCaseSensitivityAndSecondLineComment) {
  TfsParser p;
  p.SetCaseSensitive(true);
  p.SetCommentLine2(u"rem");
  p.SetCommentLine1(u"'");
  p.SetSpecStrChar(true);
  p.Keywords()->Add(u"begin");
  p.Clear();
  EXPECT_TRUE(p.CaseSensitive());
  EXPECT_EQ(p.CommentLine2(), u"rem");
  EXPECT_EQ(p.CommentLine1(), u"//");
  EXPECT_FALSE(p.SpecStrChar());
  EXPECT_EQ(p.Keywords()->Count(), 0);
}

TEST(Scanner, TextKeepsTerminatorAndResetsPosition) {
  TfsParser p;
  p.SetText(u"abc");
  EXPECT_EQ(p.Text(), String(u"abc") + Char(0));
  EXPECT_EQ(p.Position(), 1);
  EXPECT_EQ(p.GetWord(), u"abc");
  EXPECT_EQ(p.Position(), 4);
}

TEST(Scanner, WordsIdentsAndKeywords) {
  TfsParser p;
  p.Keywords()->Add(u"begin");
  p.SetText(u"  Begin x1 _y 9z");
  // GetIdent skips the blanks, reads Begin and rejects it because it matches the keyword begin
  // when case is ignored. GetWord has no such check, so it takes the same word next.
  EXPECT_EQ(p.GetIdent(), u"");
  EXPECT_EQ(p.Position(), 3) << "a rejected keyword leaves the position at its start";
  EXPECT_EQ(p.GetWord(), u"Begin");
  EXPECT_EQ(p.GetIdent(), u"x1");
  EXPECT_EQ(p.GetIdent(), u"_y");
  EXPECT_EQ(p.GetIdent(), u"") << "an identifier does not start with a digit";
  EXPECT_EQ(p.GetNumber(), u"9");
  EXPECT_EQ(p.GetWord(), u"z");
}

TEST(Scanner, NonAsciiCharactersAreIdentifierCharacters) {
  TfsParser p;
  p.SetText(u"\u0444\u0430\u0439\u043b1 + x");
  EXPECT_EQ(p.GetIdent(), u"\u0444\u0430\u0439\u043b1");
}

TEST(Scanner, ConstructCharsetReplacesTheSet) {
  TfsParser p;
  p.ConstructCharset(u"ab$");
  p.SetText(u"a$b_c");
  EXPECT_EQ(p.GetWord(), u"a$b");
  EXPECT_EQ(p.GetWord(), u"");
}

TEST(Scanner, KeywordCaseSensitivity) {
  TfsParser p;
  p.Keywords()->Add(u"if");
  EXPECT_TRUE(p.IsKeyWord(u"IF"));
  p.SetCaseSensitive(true);
  EXPECT_FALSE(p.IsKeyWord(u"If"));
  EXPECT_TRUE(p.IsKeyWord(u"if"));
  p.Keywords()->Add(u"while");
  EXPECT_TRUE(p.IsKeyWord(u"while"));
}

TEST(Scanner, GetCharTakesPunctuationOnlyAndSkipsNothing) {
  TfsParser p;
  p.SetText(u":= a");
  EXPECT_EQ(p.GetChar(), u":");
  EXPECT_EQ(p.GetChar(), u"=");
  EXPECT_EQ(p.GetChar(), u"");
  EXPECT_EQ(p.Position(), 3);
  p.SetText(u"a");
  EXPECT_EQ(p.GetChar(), u"");
  // These are the first and last characters of the four ASCII punctuation ranges, such as ! and /
  // for 0x21 to 0x2F.
  for (const char16_t c : String(u"!/:@[`{~")) {
    p.SetText(String(1, c));
    EXPECT_EQ(p.GetChar(), String(1, c));
  }
}

TEST(Scanner, Comments) {
  TfsParser p;
  p.SetText(u"{ one } (* two *) // three\r\n  x");
  EXPECT_EQ(p.GetWord(), u"x");
  // The search for *) starts at character 3 and finds it at 4 and 5. Starting at 2 would reuse the
  // opening star and leave *) y behind.
  p.SetText(u"(*)*) y");
  EXPECT_EQ(p.GetWord(), u"y") << "the closing mark is looked for behind the opening mark";
  p.SetText(u"{ { nested } z");
  EXPECT_EQ(p.GetWord(), u"z") << "comments do not nest";
}

TEST(Scanner, UnterminatedBlockCommentEndsAtTheTextEnd) {
  TfsParser p;
  p.SetText(u"a (* never closed");
  EXPECT_EQ(p.GetWord(), u"a");
  p.SkipSpaces();
  EXPECT_EQ(p.Position(), 18);
  EXPECT_EQ(p.GetWord(), u"");
  p.SetText(u"{");
  p.SkipSpaces();
  EXPECT_LE(p.Position(), 2);
}

TEST(Scanner, LineFeedsAreBlanksWhenLineEndsAreSignificant) {
  TfsParser p;
  ConfigureBasic(p);
  p.SetText(u"a\nb");
  EXPECT_EQ(p.GetWord(), u"a");
  EXPECT_FALSE(p.GetEOL());
  EXPECT_EQ(p.GetWord(), u"b");
  p.SetText(u"a\r\n\r\nb");
  EXPECT_EQ(p.GetWord(), u"a");
  EXPECT_TRUE(p.GetEOL());
  EXPECT_EQ(p.Position(), 6) << "the whole run of line ends is consumed";
  EXPECT_FALSE(p.GetEOL());
}

TEST(Scanner, BasicRemComment) {
  TfsParser p;
  ConfigureBasic(p);
  p.SetText(u"x remainder\r\ny");
  EXPECT_EQ(p.GetWord(), u"x");
  EXPECT_TRUE(p.GetEOL()) << "a word beginning with rem starts a comment";
  EXPECT_EQ(p.GetWord(), u"y");
  p.SetText(u"REM x");
  EXPECT_EQ(p.GetWord(), u"REM") << "the comment mark is compared exactly";
}

TEST(Scanner, LineCommentTakesItsLineEndOnlyAtTheStartOfALine) {
  TfsParser p;
  ConfigureBasic(p);
  p.SetText(u"a ' note\r\nb");
  EXPECT_EQ(p.GetWord(), u"a");
  EXPECT_TRUE(p.GetEOL());
  p.SetText(u"' whole line\r\nb");
  EXPECT_FALSE(p.GetEOL());
  EXPECT_EQ(p.GetWord(), u"b");
}

TEST(Scanner, ContinuationCharacter) {
  TfsParser p;
  ConfigureBasic(p);
  p.SetText(u"a _\r\n  b");
  EXPECT_EQ(p.GetWord(), u"a");
  EXPECT_FALSE(p.GetEOL()) << "the continued line end is swallowed";
  EXPECT_EQ(p.GetWord(), u"b");
  p.SetText(u"x _name");
  EXPECT_EQ(p.GetWord(), u"x");
  EXPECT_EQ(p.GetWord(), u"name") << "an underscore after a blank is a continuation character";
  // Many continuation characters in a row are handled without recursion.
  p.SetText(String(200000, u'_') + u"\r\nz");
  EXPECT_EQ(p.GetWord(), u"z");
}

TEST(Scanner, Numbers) {
  struct Case {
    const char16_t* text;
    const char16_t* number;
    Integer after;
  };
  TfsParser pascal;
  // The third value is the position after the scan. A dot or an exponent counts only with digits
  // behind it: 1e+ gives 1 and stops at 2, on the e. A lone $ takes nothing.
  for (const Case& c : {Case{u"123 ", u"123", 4}, Case{u"1.5", u"1.5", 4}, Case{u"1.5e3", u"1.5e3", 6},
                        Case{u"2E-4", u"2E-4", 5}, Case{u"1e", u"1", 2}, Case{u"1e+", u"1", 2},
                        Case{u"1..5", u"1", 2}, Case{u"1.x", u"1", 2}, Case{u"$1F", u"$1F", 4},
                        Case{u"$", u"", 1}, Case{u"x", u"", 1}}) {
    pascal.SetText(c.text);
    EXPECT_EQ(pascal.GetNumber(), c.number) << U8(c.text);
    EXPECT_EQ(pascal.Position(), c.after) << U8(c.text);
  }
  TfsParser cpp;
  ConfigureCpp(cpp);
  cpp.SetText(u"0xFF");
  // The hex mark of the language is replaced by $ in the result, so 0xFF and $FF come out in the
  // same form.
  EXPECT_EQ(cpp.GetNumber(), u"$FF");
  cpp.SetText(u"0XFF");
  EXPECT_EQ(cpp.GetNumber(), u"0");
  EXPECT_EQ(cpp.GetWord(), u"XFF");
}

TEST(Scanner, PascalStrings) {
  TfsParser p;
  p.SetText(u"'it''s'");
  EXPECT_EQ(p.GetString(), u"'it's'");
  // Quoted pieces and # codes that touch are joined into one string. The result gets single quotes
  // around it, and quotes inside are not doubled, so its size here is 1 + 4 + 1.
  p.SetText(u"'a'#13#10'b' x");
  const String s = p.GetString();
  EXPECT_EQ(s, u"'a\r\nb'");
  EXPECT_EQ(s.size(), 6u) << "four characters between the quotes";
  EXPECT_EQ(p.GetWord(), u"x");
  p.SetText(u"#$41#66");
  EXPECT_EQ(p.GetString(), u"'AB'");
  p.SetText(u"#x");
  EXPECT_EQ(p.GetString(), u"");
  p.SetText(u"''");
  EXPECT_EQ(p.GetString(), u"''");
  p.SetText(u"'\ttab'");
  EXPECT_EQ(p.GetString(), u"'\ttab'");
}

TEST(Scanner, UnterminatedStringFailsAtItsQuote) {
  TfsParser p;
  p.SetText(u"  'abc");
  EXPECT_EQ(p.GetString(), u"");
  EXPECT_EQ(p.Position(), 3);
  p.SetText(u"'abc\r\ndef'");
  EXPECT_EQ(p.GetString(), u"") << "a line end inside a string ends the scan";
  EXPECT_EQ(p.Position(), 1);
  // The pieces read before the broken one are kept: 'ok' fills 1 to 4, #13 fills 5 to 7, and the
  // scan stops at 8.
  p.SetText(u"'ok'#13'broken");
  EXPECT_EQ(p.GetString(), u"'ok\r'");
  EXPECT_EQ(p.Position(), 8) << "left at the opening quote of the broken piece";
}

TEST(Scanner, CStrings) {
  TfsParser p;
  ConfigureCpp(p);
  struct Case {
    const char16_t* text;
    const char16_t* value;
  };
  // Here \n gives a line feed and \R a carriage return, while \q and \t just lose the backslash.
  // \x takes hex digits and gives nothing without them. Adjacent strings are joined, and the
  // result has single quotes although the source uses double ones.
  for (const Case& c : {Case{u"\"a\\\"b\"", u"'a\"b'"}, Case{u"\"\\x41\"", u"'A'"}, Case{u"\"\\q\"", u"'q'"},
                        Case{u"\"\\t\"", u"'t'"}, Case{u"\"\\n\\R\"", u"'\n\r'"}, Case{u"\"\\x\"", u"''"},
                        Case{u"\"a\"\"b\"", u"'ab'"}, Case{u"\"\\\\\"", u"'\\'"}}) {
    p.SetText(c.text);
    EXPECT_EQ(p.GetString(), c.value) << U8(c.text);
  }
  p.SetText(u"\"abc\\");
  EXPECT_EQ(p.GetString(), u"");
  EXPECT_EQ(p.Position(), 1);
}

TEST(Scanner, ReportExpression) {
  TfsParser p;
  const String text = u"<Sum(<Data.\"x>\">, '>')> + 1";
  p.SetText(text);
  // The scan starts behind the opening <. The inner pair at 6 and 16 is balanced, and the > at 14
  // and 20 lie inside quotes, so the bracket at 23 ends the expression and is not consumed.
  p.SetPosition(2);
  EXPECT_EQ(p.GetFRString(), u"Sum(<Data.\"x>\">, '>')");
  EXPECT_EQ(p.Text()[p.Position() - 1], u'>');
  EXPECT_EQ(p.Position(), 23);
  p.SetText(u"<[a]");
  p.SetPosition(2);
  EXPECT_EQ(p.GetFRString(), u"[a]") << "an unbalanced expression runs to the end";
  EXPECT_EQ(p.Position(), 5);
}

TEST(Scanner, LineAndColumn) {
  TfsParser p;
  p.SetText(u"ab\r\ncd\r\n\r\nef");
  struct Case {
    Integer pos;
    const char16_t* xy;
  };
  for (const Case& c : {Case{1, u"1:1"}, Case{3, u"1:3"}, Case{4, u"1:4"}, Case{5, u"2:1"}, Case{6, u"2:2"},
                        Case{11, u"4:1"}, Case{13, u"4:3"}}) {
    p.SetPosition(c.pos);
    EXPECT_EQ(p.GetXYPosition(), c.xy) << c.pos;
  }
  EXPECT_EQ(p.GetPlainPosition(TPoint{1, 2}), 5);
  EXPECT_EQ(p.GetPlainPosition(TPoint{2, 4}), 12);
  EXPECT_EQ(p.GetPlainPosition(TPoint{1, 0}), -1);
  EXPECT_EQ(p.GetPlainPosition(TPoint{1, 5}), -1);
}

TEST(Scanner, BinaryGarbageNeverHangs) {
  TfsParser p;
  String text;
  unsigned seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    text.push_back(static_cast<Char>((seed >> 16) & 0xFF));
  }
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 1) ConfigureBasic(p);
    p.SetText(text);
    int steps = 0;
    while (p.Position() <= static_cast<Integer>(text.size()) && steps < 100000) {
      const Integer before = p.Position();
      p.SkipSpaces();
      // The getters are tried in turn until one takes something. Only when none does, and skipping
      // blanks did not move the position either, is one character stepped over, which keeps the
      // loop moving past characters that no getter accepts.
      if (p.GetString().empty() && p.GetNumber().empty() && p.GetWord().empty() && p.GetChar().empty() &&
          !p.GetEOL() && p.Position() == before)
        p.SetPosition(before + 1);
      ++steps;
    }
    // Moving at least one character a round needs at most 20000 rounds, so the limit is reached
    // only when the scanner stands still.
    EXPECT_LT(steps, 100000);
    EXPECT_LE(p.Position(), static_cast<Integer>(text.size()) + 1);
  }
}
