// The scanner: literals, comments, operators that combine across blanks, constants, and the
// positions that compile errors report.
#include "formula_test.h"

TEST_F(FormulaTest, StringAndCharacterLiterals) {
  EXPECT_EQ(Eval(u"'It''s'"), u"It's");
  EXPECT_EQ(Eval(u"\"say \"\"hi\"\"\""), u"say \"hi\"");
  EXPECT_EQ(Eval(u"'a'#65'b'"), u"aAb");
  EXPECT_EQ(Eval(u"''''"), u"");  // an empty piece followed by another
  EXPECT_EQ(Eval(u"#72#105"), u"Hi");
  EXPECT_EQ(Eval(u"#65601"), u"A");  // the low 16 bits of the code
  EXPECT_EQ(Eval(u"'x'\"y\""), u"xy");  // adjacent pieces join
  EXPECT_EQ(CompileError(u"#A"), ER_SYNTAX);
  EXPECT_EQ(CompileError(u"'abc"), ER_SYNTAX);  // not closed before the end
  EXPECT_EQ(CompileError(u"1 + \"abc"), ER_SYNTAX);
  EXPECT_EQ(CompileError(u"'ab''"), ER_SYNTAX);
  EXPECT_EQ(CompileError(u"#99999999999"), ER_SYNTAX);
}

TEST_F(FormulaTest, NumberLiterals) {
  EXPECT_EQ(Eval(u"$1F"), u"31");
  EXPECT_EQ(Eval(u"$0FFFFFFFF"), u"-1");  // a 32-bit signed value
  EXPECT_EQ(CompileError(u"$1FFFFFFFF"), ER_SYNTAX);
  EXPECT_EQ(Eval(u"1e5"), u"100000");
  EXPECT_EQ(Eval(u"2.5E-1"), u"0.25");
  EXPECT_EQ(Eval(u"PI"), u"3.14159265358979");
  EXPECT_EQ(CompileError(u"1.2.3"), ER_SYNTAX);  // 1.2 then "."
  EXPECT_EQ(CompileError(u"1e"), ER_SYNTAX);
  EXPECT_EQ(CompileError(u".5"), ER_SYNTAX);
  e.SetNoLeadingZero(true);
  EXPECT_EQ(Eval(u".5"), u"0.5");
  EXPECT_EQ(Eval(u"1 + .25"), u"1.25");
}

TEST_F(FormulaTest, DollarBeforeALetterIsTheIndirectForm) {
  // $FF is "$" and the identifier FF: the value of a variable named FF.
  StringArray vars{u"FF"};
  TCalcArray vals{NumberItem(7)};
  e.Compile(u"$FF", 1, &vars);
  EXPECT_EQ(e.Compute(1, &vals), u"7");
}

TEST_F(FormulaTest, CommentsAndBlanks) {
  EXPECT_EQ(Eval(u"1 + 2 // the rest of the line"), u"3");
  EXPECT_EQ(Eval(u"1 + // first\n 2"), u"3");
  EXPECT_EQ(Eval(u"{a comment} 1 + 2"), u"3");
  EXPECT_EQ(Eval(u"1 + {inner} 2"), u"3");
  EXPECT_EQ(Eval(u"\t1\r\n+\n2 "), u"3");
  // Only one brace comment is skipped at a time.
  EXPECT_EQ(CompileError(u"{a}{b} 1"), ER_ILLEGAL);
  // A brace comment that never ends swallows the rest of the text.
  EXPECT_EQ(CompileError(u"1 + { 2"), ER_SYNTAX);
}

TEST_F(FormulaTest, OperatorsCombineAcrossBlanks) {
  EXPECT_EQ(CompileError(u"1 + + 2"), ER_SYNTAX);  // "+ +" reads as "++"
  EXPECT_EQ(CompileError(u"1 ++ 2"), ER_SYNTAX);
  EXPECT_EQ(Eval(u"1 + (+2)"), u"3");
  EXPECT_EQ(Eval(u"6 & & 3"), u"2");  // "& &" is the bitwise and
  EXPECT_EQ(Eval(u"6 & AND 3"), u"2");  // also when a constant supplies the second "&"
  EXPECT_EQ(Eval(u"BLOCK(1; 2)"), u"2");  // ";" reads as ","
  EXPECT_EQ(Eval(u"MAX(1, 2;)"), u"2");   // a ";" before ")" is dropped
  EXPECT_EQ(Eval(u"3 == 3"), u"1");       // "==" is LIKE
  EXPECT_EQ(Eval(u"3 <> 3"), u"0");
  EXPECT_EQ(CompileError(u"1 : 2"), ER_SYNTAX);
}

TEST_F(FormulaTest, ErrorTextsAndPositions) {
  String m;
  EXPECT_EQ(CompileError(u"1 ? 2", &m), ER_ILLEGAL);
  EXPECT_EQ(m, u"Illegal character '?'");
  EXPECT_EQ(e.ErrStrPos(), 3);
  EXPECT_EQ(e.ErrPos(), 3);
  EXPECT_EQ(e.ErrLine(), 1);

  EXPECT_EQ(CompileError(u"1 + foo * 2", &m), ER_UNKNOWN);
  EXPECT_EQ(m, u"Unknown identifier 'foo'");
  EXPECT_EQ(e.ErrStrPos(), 7);  // the last character of the identifier

  EXPECT_EQ(CompileError(u"(1 + 2", &m), ER_RIGHT);
  EXPECT_EQ(m, u"\")\" expected");
  EXPECT_EQ(CompileError(u"SIN 1", &m), ER_LEFT);
  EXPECT_EQ(m, u"\"(\" expected");
  EXPECT_EQ(CompileError(u"", &m), ER_SYNTAX);
  EXPECT_EQ(m, u"Syntax error");
  EXPECT_EQ(CompileError(u"   "), ER_SYNTAX);
  EXPECT_EQ(CompileError(u"1, 2, 3"), ER_SYNTAX);  // a list is no formula

  // The second line: the first character of a later line has column 2.
  EXPECT_EQ(CompileError(u"1 +\n?"), ER_ILLEGAL);
  EXPECT_EQ(e.ErrLine(), 2);
  EXPECT_EQ(e.ErrPos(), 2);
  EXPECT_EQ(e.ErrStrPos(), 5);

  // Positions count in the text as written, also after a constant was replaced.
  EXPECT_EQ(CompileError(u"TRUE + ?"), ER_ILLEGAL);
  EXPECT_EQ(e.ErrStrPos(), 8);
  EXPECT_EQ(e.ErrPos(), 8);

  // The next compile sets the error back.
  e.Compile(u"1", 0, nullptr);
  EXPECT_EQ(e.Error(), ER_Ok);
}

TEST_F(FormulaTest, ConstantsAreReplacedAsText) {
  e.AddUserConstant(u"k", u"1 + 1", false);
  EXPECT_EQ(Eval(u"k * 3"), u"4");
  EXPECT_EQ(Eval(u"K * K"), u"3");  // names without case; every use expands
  e.AddUserConstant(u"two", u"k + k", false);
  EXPECT_EQ(Eval(u"two"), u"4");  // a constant's value may name other constants
  EXPECT_THROW(e.AddUserConstant(u"K", u"2", false), FormulaException);
  String m;
  try {
    e.AddUserConstant(u"k", u"2", true);
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Constant \"k\" already defined");
}

TEST_F(FormulaTest, SelfReferentialConstantIsASyntaxError) {
  e.AddUserConstant(u"loopy", u"loopy + 1", false);
  EXPECT_EQ(CompileError(u"loopy"), ER_SYNTAX);
  e.AddUserConstant(u"tail", u"1 + tail", false);
  EXPECT_EQ(CompileError(u"tail"), ER_SYNTAX);
  e.AddUserConstant(u"ping", u"pong", false);
  e.AddUserConstant(u"pong", u"(ping)", false);
  EXPECT_EQ(CompileError(u"2 * ping"), ER_SYNTAX);
  // Exponential but finite expansion is cut off as well.
  e.AddUserConstant(u"c0", u"1", false);
  for (int i = 1; i <= 40; ++i)
    e.AddUserConstant(u"c" + IntToStr(i),
                      u"(c" + IntToStr(i - 1) + u"+c" + IntToStr(i - 1) + u")", false);
  EXPECT_EQ(Eval(u"c3"), u"8");
  EXPECT_EQ(CompileError(u"c40"), ER_SYNTAX);
}
