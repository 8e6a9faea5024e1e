// The code editor's colouring: the rules of SQL and of the registered languages, the class
// strings and their incremental update, and the flags of one character.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "SynMemoTestSupport.h"
#include "script/fs_itools.h"

namespace {

// The class codes of a line as digits ("." for a character without a class).
std::string Classes(TfrxSynMemoModel& m, Integer Y) {
  m.UpdateSyntax(Y);
  std::string r;
  const Integer n = static_cast<Integer>(m.Line(Y).size());
  for (Integer x = 1; x <= n; ++x) {
    const Byte c = m.CharAttr(x, Y).Class;
    r += c == 0 ? '.' : static_cast<char>('0' + c);
  }
  return r;
}

TEST(SyntaxColouring, ClassesByLanguage) {
  const struct {
    const char* Syntax;
    const char* Line;
    const char* Classes;
  } cases[] = {
      // SQL: double quotes make a string, single quotes do not.
      {"SQL", "select \"a b\" from t", "4444443555553444431"},
      {"sql", "where x = 'ab' -- note", "4444431313111133333333"},
      {"SQL", "/* c */ 0x1F 12", "333333336666366"},
      {"SQL", "SELECT Count(*)", "444444344444111"},
      // C++Script: keywords without case although the language itself has case.
      {"C++Script", "IF (x) return \"s\";", "443111344444435551"},
      {"PascalScript", "begin x := 'a'; { c } end", "4444431311355513333333444"},
      {"PascalScript", "y := $FF + 1.5e3; // c", "1311366631366666133333"},
      {"BasicScript", "dim a = \"x\" ' note", "444313135553333333"},
      {"JScript", "var s = 0x10; /* c */", "444313136666133333333"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Syntax) + ": " + c.Line);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    m.SetSyntax(Utf8ToString(c.Syntax));
    Load(m, c.Line);
    EXPECT_EQ(Classes(m, 1), c.Classes);
  }
}

TEST(SyntaxColouring, UnknownLanguageKeepsTheRulesBeforeWithoutKeywords) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "begin 'a' // x|\"b\" -- y");
  m.SetSyntax(u"PascalScript");
  EXPECT_EQ(Classes(m, 1), "44444355533333");
  m.SetSyntax(u"NoSuchLanguage");
  EXPECT_EQ(Classes(m, 1), "11111355533333");
  EXPECT_EQ(Classes(m, 2), "11131131");
  // After SQL the unknown name keeps SQL's rules.
  m.SetSyntax(u"SQL");
  m.SetSyntax(u"Other");
  EXPECT_EQ(Classes(m, 2), "55533333");
}

TEST(SyntaxColouring, EachLanguageStartsFromTheScannersOwnRules) {
  // BasicScript's second line comment "rem" is no comment in PascalScript.
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "remark := 1;");
  m.SetSyntax(u"BasicScript");
  EXPECT_EQ(Classes(m, 1), "333333333333");
  m.SetSyntax(u"PascalScript");
  EXPECT_EQ(Classes(m, 1), "111111311361");
}

TEST(SyntaxColouring, ALanguageRegisteredAgainColoursByItsNewRules) {
  // The rules read of a language are kept between settings of it; a new registration of the
  // language replaces them.
  auto grammar = [](const char16_t* Keyword) {
    return String(u"<?xml version=\"1.0\"?><language><parser><keywords><") + Keyword +
           u"/></keywords></parser></language>";
  };
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "alpha beta");
  RegisterGrammar(u"TestRecolour", grammar(u"alpha"));
  for (int pass = 0; pass < 2; ++pass) {
    m.SetSyntax(u"TestRecolour");
    const std::string c = Classes(m, 1);
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c.substr(0, 5), "44444") << pass;
    EXPECT_EQ(c.substr(6), "1111") << pass;
  }
  RegisterGrammar(u"TestRecolour", grammar(u"beta"));
  m.SetSyntax(u"TestRecolour");
  const std::string c = Classes(m, 1);
  EXPECT_EQ(c.substr(0, 5), "11111");
  EXPECT_EQ(c.substr(6), "4444");
}

TEST(SyntaxColouring, ClassStringsMatchTheirLines) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  m.SetSyntax(u"PascalScript");
  // Control characters keep their own code: no class, whatever their code is.
  m.Lines()->SetText(u"a\tb\x01;\x04\n{ open\nstill }x\n'unterminated\n\xD800z");
  m.UpdateSyntax(99);
  ASSERT_EQ(m.ClassifiedLines(), 5);
  for (Integer y = 1; y <= 5; ++y) {
    SCOPED_TRACE(y);
    ASSERT_NE(m.ClassString(y), nullptr);
    EXPECT_EQ(m.ClassString(y)->size(), m.Line(y).size());
  }
  EXPECT_EQ(Classes(m, 1), "1.1.1.");
  EXPECT_EQ(Classes(m, 2), "333333");
  EXPECT_EQ(Classes(m, 3), "33333331");
  EXPECT_EQ(Classes(m, 4), "1111111111111");
  EXPECT_EQ(Classes(m, 5), "11");
}

TEST(SyntaxColouring, OnlyTheLinesAsked) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  m.SetSyntax(u"PascalScript");
  String text;
  for (Integer i = 0; i < 100; ++i) text += u"x := 1;\n";
  m.Lines()->SetText(text);
  m.UpdateSyntax(10);
  EXPECT_EQ(m.ClassifiedLines(), 10);
  m.UpdateSyntax(5);
  EXPECT_EQ(m.ClassifiedLines(), 10);
  m.InvalidateSyntax(7);  // keeps lines 1 to 5
  EXPECT_EQ(m.ClassifiedLines(), 5);
  m.UpdateSyntax(1000);
  EXPECT_EQ(m.ClassifiedLines(), 100);
}

TEST(SyntaxColouring, ABlockCommentFarAboveStaysWhenAVisibleLineIsEdited) {
  TfrxSynMemoModel m;
  SetUpWindow(m, 40, 10);
  m.SetSyntax(u"PascalScript");
  String text = u"x := 1;\n{ opened here\n";
  for (Integer i = 0; i < 200; ++i) text += u"begin x := 1; end\n";
  text += u"} y := 2;\n";
  m.Lines()->SetText(text);
  m.SetPos(1, 150);
  m.UpdateSyntax(160);
  EXPECT_EQ(Classes(m, 150), "33333333333333333");
  // Typing on line 150 keeps the classes of lines 1 to 148 and colours line 150 as the
  // comment it still is.
  m.KeyPress(u'z', false);
  EXPECT_EQ(m.ClassifiedLines(), 148);
  EXPECT_EQ(Classes(m, 150), "333333333333333333");
  EXPECT_EQ(Classes(m, 203), "331311361");
  // Closing the comment early recolours what follows.
  m.SetPos(1, 3);
  m.KeyPress(u'}', false);
  EXPECT_EQ(Classes(m, 4), "44444313113613444");
}

TEST(SyntaxColouring, CharAttrFlagsTheSelection) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  m.SetSyntax(u"PascalScript");
  Load(m, "begin end|x");
  m.UpdateSyntax(2);
  m.SetSelection(Point(3, 1), Point(2, 2));
  EXPECT_EQ(m.CharAttr(2, 1), (TSynCharAttrs{scKeyword, false}));
  EXPECT_EQ(m.CharAttr(3, 1), (TSynCharAttrs{scKeyword, true}));
  EXPECT_EQ(m.CharAttr(6, 1), (TSynCharAttrs{scComment, true}));
  EXPECT_EQ(m.CharAttr(1, 2), (TSynCharAttrs{scText, true}));
  EXPECT_EQ(m.CharAttr(2, 2), (TSynCharAttrs{scText, false}));
  // Beyond the line or a line not yet classified: plain text.
  EXPECT_EQ(m.CharAttr(40, 2), (TSynCharAttrs{scText, false}));
  m.InvalidateSyntax(1);
  EXPECT_EQ(m.CharAttr(1, 1), (TSynCharAttrs{scText, false}));
}

TEST(SyntaxColouring, BadInput) {
  // A long line, many lines, unterminated strings and comments: classified without trouble.
  TfrxSynMemoModel m;
  SetUpWindow(m);
  m.SetSyntax(u"C++Script");
  String big(1 << 20, u'a');
  big[5000] = u' ';
  String text = big + u"\n\"open\n/* never closed\n";
  for (Integer i = 0; i < 200000; ++i) text += u"x\n";
  m.Lines()->SetText(text);
  m.KeyDown(VK_END, TShiftState{ssCtrl});
  m.UpdateSyntax(m.LineCount());
  EXPECT_EQ(m.ClassifiedLines(), 200003);
  EXPECT_EQ(m.ClassString(1)->size(), big.size());
  EXPECT_EQ(m.CharAttr(200003, 1).Class, scText);
  EXPECT_EQ(m.CharAttr(1, 2).Class, scText);  // the lone quote
  EXPECT_EQ(m.CharAttr(1, 200003).Class, scComment);
  // The caret of the long line stops at column 1024.
  m.SetPos(1, 1);
  m.KeyDown(VK_END, TShiftState{});
  EXPECT_EQ(PosText(m.GetPos()), "1024,1");
}

}  // namespace

#ifdef DESIGNER_VIEWS
namespace {

// The test tool's code mode prints the class codes of the lines asked for, without a window.
TEST(SyntaxColouring, DesignerViewsPrintsTheClassesOfLines) {
  const std::string file = testing::TempDir() + "synmemo-classes.sql";
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("select \"a\" -- c\r\n\tx\r\n", f);
    std::fclose(f);
  }
  const std::string cmd = std::string(DESIGNER_VIEWS) + " code " + file + " --syntax SQL --classes 1 --classes 2 --classes 9";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, "444444355533333\n01\n\n");
  EXPECT_NE(std::system((std::string(DESIGNER_VIEWS) + " code " + file + " --goto x 2>/dev/null").c_str()), 0);
}

}  // namespace
#endif
