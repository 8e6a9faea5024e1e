/*
 * Feeds the script compiler input that is broken, huge or deeply nested and checks that it either
 * compiles or answers with an error, within bounded CPU time. Two generators build the large texts
 * in code, and a thread clock is read before and after single Compile calls. Expected positions
 * are written as line:column, both counted from 1. The garbage comes from fixed seeds, so a
 * failing run can be repeated exactly.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "fs_test_util.h"
#include "script/fs_iconst.h"

using fstest::Compile;
using fstest::CompileResult;
using fstest::U8;

namespace {

const char16_t* const Languages[] = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"};

String Repeat(const String& s, int n) {
  String r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A linear congruential generator whose unsigned arithmetic wraps, so one seed gives the same text
// on each run. Bits 16 to 23 of the state become a character from 0 to 255: seed 1 steps to
// 1103527590, and the first character is 198.
String Garbage(size_t size, unsigned seed) {
  String r;
  r.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245 + 12345;
    r.push_back(static_cast<Char>((seed >> 16) & 0xFF));
  }
  return r;
}

// CPU seconds of the calling thread: bounds on the compiler's work that hold on a busy machine,
// where wall-clock time also counts the time other processes take.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double SecondsSince(double Start) { return ThreadCpuSeconds() - Start; }

}  // namespace

// An unclosed string is reported where it opens, because no string token forms there: the quote in
// the first row stands at column 12. An unclosed comment swallows the rest of the text, so the
// error falls behind the last line, as 3:1 for a text of two lines.
TEST(CompilerBadInput, UnterminatedStringsAndComments) {
  struct Case {
    const char* language;
    const char* text;
    const char* message;
    const char* position;
  };
  for (const Case& c : {Case{"PascalScript", "begin x := 'abc\r\nend.\r\n", "Expression expected", "1:12"},
                        Case{"PascalScript", "begin x := 1; { open comment\r\nend.\r\n", "';' expected", "3:1"},
                        Case{"PascalScript", "begin x := 1; (* open\r\n", "';' expected", "2:1"},
                        Case{"C++Script", "{ s = \"abc; }\r\n", "Expression expected", "1:7"},
                        Case{"C++Script", "{ s = 1; /* open\r\n", "'}' expected", "2:1"},
                        Case{"BasicScript", "s = \"abc\r\n", "Expression expected", "1:5"},
                        Case{"JScript", "s = \"abc\\\r\n", "Expression expected", "1:5"}}) {
    const CompileResult r = Compile(Utf8ToString(c.language), Utf8ToString(c.text));
    EXPECT_FALSE(r.Ok) << c.text;
    EXPECT_EQ(r.ErrorMsg, c.message) << c.text;
    EXPECT_EQ(r.ErrorPos, c.position) << c.text;
  }
}

TEST(CompilerBadInput, DeepNestingIsACompileError) {
  struct Case {
    const char16_t* language;
    String text;
  };
  const Case cases[] = {
      {u"PascalScript", u"begin x := " + Repeat(u"(", 100000) + u"1" + Repeat(u")", 100000) + u" end.\r\n"},
      {u"PascalScript", Repeat(u"begin ", 50000) + Repeat(u"end; ", 50000) + u"\r\n"},
      {u"PascalScript", u"begin " + Repeat(u"if a then ", 50000) + u"b end.\r\n"},
      {u"C++Script", u"{ x = " + Repeat(u"-(", 100000) + u"\r\n"},
      {u"BasicScript", Repeat(u"x = a[", 50000) + u"\r\n"},
      {u"JScript", Repeat(u"{", 100000) + u"\r\n"},
  };
  for (const Case& c : cases) {
    const CompileResult r = Compile(c.language, c.text);
    EXPECT_FALSE(r.Ok) << U8(c.language);
    EXPECT_EQ(r.ErrorMsg, "Program nesting is too deep") << U8(c.language);
    EXPECT_EQ(r.ErrorPos.rfind("1:", 0), 0u) << r.ErrorPos;
  }
}

TEST(CompilerBadInput, ModerateNestingStillCompiles) {
  const int depth = 100;
  CompileResult r = Compile(u"PascalScript",
                            u"begin x := " + Repeat(u"(", depth) + u"1" + Repeat(u")", depth) + u" end.\r\n");
  EXPECT_TRUE(r.Ok) << r.ErrorMsg;
  // One 'end; ' fewer than 'begin ', because the outermost block is closed by the final 'end.'.
  r = Compile(u"PascalScript", Repeat(u"begin ", depth) + Repeat(u"end; ", depth - 1) + u"end.\r\n");
  EXPECT_TRUE(r.Ok) << r.ErrorMsg;
}

TEST(CompilerBadInput, BinaryGarbage) {
  for (const char16_t* language : Languages) {
    for (unsigned seed : {1u, 2u, 3u}) {
      String text = Garbage(20000, seed);
      if (seed == 3) text = u"begin x := " + text;
      const auto start = ThreadCpuSeconds();
      const CompileResult r = Compile(language, text);
      EXPECT_LT(SecondsSince(start), 20.0) << U8(language);
      // Either verdict is accepted for garbage; a success must just carry no message.
      if (r.Ok) EXPECT_EQ(r.ErrorMsg, "");
    }
  }
}

TEST(CompilerBadInput, EmbeddedNulAndControlCharacters) {
  String text = u"begin x := 1;";
  // Appended by itself because a NUL inside the literal would end the conversion to String. The
  // expected code holds both assignments, so the NUL acts as a blank and does not end the program.
  text.push_back(0);
  text += u" y := 2; end.\r\n";
  CompileResult r = Compile(u"PascalScript", text);
  EXPECT_TRUE(r.Ok) << r.ErrorMsg;
  EXPECT_EQ(r.Code,
            "compoundstmt(assignstmt(dsgn(node[x]) expr(number[1])) assignstmt(dsgn(node[y]) expr(number[2])))");
}

TEST(CompilerBadInput, OneMegabyteScript) {
  // A valid program of about 1 MB compiles.
  String text = u"var s: Integer;\r\nbegin\r\n";
  const String line = u"  s := s + 12345 * (s - 1) div 7; Foo(s, 'abc', [1, 2]);\r\n";
  while (text.size() < 1024 * 1024) text += line;
  text += u"end.\r\n";
  auto start = ThreadCpuSeconds();
  CompileResult r = Compile(u"PascalScript", text);
  EXPECT_TRUE(r.Ok) << r.ErrorMsg << " at " << r.ErrorPos;
  EXPECT_LT(SecondsSince(start), 60.0);

  // 1 MB that breaks at its end is answered with the error there.
  text.resize(text.size() - 6);
  text += u"s := ;\r\nend.\r\n";
  r = Compile(u"PascalScript", text);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.ErrorMsg, "Expression expected");

  // 1 MB of garbage in every language.
  const String garbage = Garbage(1024 * 1024, 99);
  for (const char16_t* language : Languages) {
    start = ThreadCpuSeconds();
    Compile(language, garbage);
    EXPECT_LT(SecondsSince(start), 60.0) << U8(language);
  }
}

TEST(CompilerBadInput, OneHugeLineAndAHugeString) {
  const String big(1024 * 1024, u'a');
  CompileResult r = Compile(u"PascalScript", u"begin x := '" + big + u"' end.\r\n");
  EXPECT_TRUE(r.Ok);
  r = Compile(u"PascalScript", u"begin " + big + u" end.\r\n");
  EXPECT_TRUE(r.Ok);
  r = Compile(u"JScript", u"x = \"" + big + u"\r\n");
  EXPECT_FALSE(r.Ok);
}
