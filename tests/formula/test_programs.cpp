// The block language: control forms, keyword aliases, and programs of sub-formulas, global
// variables and constants.
#include "formula_test.h"

namespace {

// Counts the message boxes a formula shows.
struct MessageCounter {
  int count = 0;
  // The handler captures this, so the counter has to stay alive and in place for as long as a
  // formula may show a box. Answering idOk at once keeps a test from waiting for input.
  MessageCounter() {
    FormulaMessageBox = [this](const String&, const String&, Integer) {
      ++count;
      return Integer(idOk);
    };
  }
};

}  // namespace

// MSG works as a probe here: an argument evaluated by mistake raises the count even when the
// formula's result is still right.
TEST_F(FormulaTest, ControlFormsEvaluateOnlyWhatTheyMust) {
  MessageCounter shown;
  EXPECT_EQ(Eval(u"CONDITION(1, 10, 20)"), u"10");
  EXPECT_EQ(Eval(u"CONDITION(0, 10, 20)"), u"20");
  EXPECT_EQ(Eval(u"CONDITION(1, 10, MSG('no'))"), u"10");
  EXPECT_EQ(Eval(u"CONDITION(0, MSG('no'), 20) + 1"), u"21");
  EXPECT_EQ(shown.count, 0);
  EXPECT_EQ(Eval(u"IFF(1, 10, MSG('yes'))"), u"10");  // IFF evaluates all three
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(Eval(u"LOOP(0, MSG('no'))"), u"0");
  // The condition is tested after the body, so the body runs once although the condition already
  // holds, and the count goes from 1 to 2.
  EXPECT_EQ(Eval(u"TILL(MSG('once'), 1)"), u"1");
  EXPECT_EQ(shown.count, 2);
  // The first argument of SERIES runs even when the condition fails at once: $i becomes 5, while
  // the step and the body are skipped.
  EXPECT_EQ(Eval(u"BLOCK(DEFINE('i', 0), SERIES($i := 5, 0, MSG('no'), MSG('no')), $i)"), u"5");
  EXPECT_EQ(Eval(u"SERIES(1, 0, 1, 1)"), u"0");
  EXPECT_EQ(shown.count, 2);
}

TEST_F(FormulaTest, LoopsCountTheirRuns) {
  // The value of a loop is its number of runs: the body runs for $i from 0 to 4, which gives 5.
  EXPECT_EQ(Eval(u"BLOCK(DEFINE('i', 0), LOOP($i < 5, $i++))"), u"5");
  EXPECT_EQ(Eval(u"BLOCK(DEFINE('i', 0), TILL($i++, $i >= 3))"), u"3");
  EXPECT_EQ(Eval(u"BLOCK(DEFINE('i', 0), DEFINE('s', 0), SERIES($i := 1, $i <= 4, $i++, "
                 u"$s := $s + $i), $s)"),
            u"10");
  // The result is the run count 4, not the final $i, which is 5 by then.
  EXPECT_EQ(Eval(u"BLOCK(DEFINE('i', 0), SERIES($i := 1, $i <= 4, $i++, 0))"), u"4");
  EXPECT_EQ(CompileError(u"LOOP 1"), ER_LEFT);
  EXPECT_EQ(CompileError(u"LOOP(1)"), ER_NOTENOUGH);
  EXPECT_EQ(CompileError(u"LOOP(1, 2"), ER_RIGHT);
  EXPECT_EQ(CompileError(u"CONDITION(1, 2)"), ER_NOTENOUGH);
  EXPECT_EQ(CompileError(u"SERIES(1, 2, 3)"), ER_NOTENOUGH);
  EXPECT_EQ(CompileError(u"TILL(1)"), ER_NOTENOUGH);
  // ER_RIGHT covers an argument too many as well as a text that ends early, since ")" is due in
  // both places.
  EXPECT_EQ(CompileError(u"RETURN(1, 2)"), ER_RIGHT);
}

TEST_F(FormulaTest, KeywordAliasesReadLikeBlocks) {
  EXPECT_EQ(Eval(u"IF 1 THEN 2 ELSE 3 ENDD"), u"2");
  EXPECT_EQ(Eval(u"IF 0 THEN 2 ELSE 3 ENDD"), u"3");
  // Without an ELSE part a false condition yields 0.
  EXPECT_EQ(Eval(u"IF 0 THEN 2 ENDIF"), u"0");
  EXPECT_EQ(Eval(u"if 1 then 2 endif"), u"2");  // aliases in any case
  // The else form ends with ENDD: with ENDIF CONDITION would get four arguments.
  EXPECT_NE(CompileError(u"IF 1 THEN 2 ELSE 3 ENDIF"), ER_Ok);
  // Neither variable is assigned before its first use, yet both act as 0: $s becomes 1, 3, 6 and
  // then 10.
  EXPECT_EQ(Eval(u"BEGIN VAR 'i', 's' END; WHILE $i < 4 DO $i := $i + 1; $s := $s + $i WEND; "
                 u"$s END"),
            u"10");
  // The first END closes REPEAT, the second closes BEGIN.
  EXPECT_EQ(Eval(u"BEGIN VAR 'i' END; REPEAT $i++ UNTIL $i >= 3 END END"), u"3");
  EXPECT_EQ(Eval(u"BEGIN VAR 'i' END; DEFINE('s', ''); FOR $i := 0, $i < 3, $i++ DO "
                 u"$s := $s @ $i NEXT; $s END"),
            u"012");
  // This is 2 + 3 + 3. If SHR bound looser than "+", 5 would be shifted by 7 and give 0.
  EXPECT_EQ(Eval(u"5 SHR 1 + 7 MOD 4 + 7 DIV 2"), u"8");  // shifts bind like "*"
}

TEST_F(FormulaTest, ProgramsOfSubFormulas) {
  // g passes one argument, so b takes its default: 3 * 2 = 6.
  e.CompileProgram(u"SUB f(a, b = 2) a * b\nSUB g f(3)");
  ASSERT_EQ(e.SubFormula().size(), 2u);
  EXPECT_EQ(e.RunSub(u"g", nullptr), u"6");
  TCalcArray args{NumberItem(4), NumberItem(5)};
  EXPECT_EQ(e.RunSub(u"F", &args), u"20");  // names without case
  EXPECT_EQ(e.RunSub(0, &args), u"20");
  EXPECT_EQ(e.Subroutine(), e.Global());
}

TEST_F(FormulaTest, RecursionGlobalsAndReturn) {
  e.CompileProgram(
      u"GLOBAL calls = 0, label = 'n='\n"
      u"SUB fact(n) BEGIN $calls++; IF n <= 1 THEN 1 ELSE n * fact(n - 1) ENDD END\n"
      u"SUB twice(x) BEGIN RETURN(x * 2); 99 END\n"
      u"SUB use twice(3) + 1\n"
      u"SUB show label @ calls");
  // The order of these runs matters: fact(5) calls itself down to n = 1 and leaves calls at 5,
  // which show then reads. Globals keep their values from one RunSub to the next.
  TCalcArray five{NumberItem(5)};
  EXPECT_EQ(e.RunSub(u"fact", &five), u"120");
  EXPECT_EQ(e.RunSub(u"use", nullptr), u"7");  // RETURN ends only the sub-formula's run
  EXPECT_EQ(e.RunSub(u"show", nullptr), u"n=5");
  EXPECT_EQ(e.GetVar(u"calls")->data, 5);
  EXPECT_EQ(e.Calc()->Num(), 0);  // the stacks are back at their heights
}

TEST_F(FormulaTest, ConstantsInPrograms) {
  e.CompileProgram(u"CONST k = 2 * 3\nSUB h k + 1");
  EXPECT_EQ(e.RunSub(u"h", nullptr), u"7");
  // The body becomes 1 + 1 * 3, which is 4; a constant computed beforehand would give 6.
  e.CompileProgram(u"CONST k = 1 + 1\nSUB h k * 3");
  EXPECT_EQ(e.RunSub(u"h", nullptr), u"4");  // replaced as text
  // h uses k ahead of the line that defines it, and the program still compiles. A plain formula
  // can read the constant afterwards.
  e.CompileProgram(u"SUB h k\nCONST k = 10");  // the last line needs no line break
  EXPECT_EQ(Eval(u"k"), u"10");
  // m starts out empty, so the comparison below also fails when nothing is thrown.
  String m;
  try {
    e.CompileProgram(u"CONST empty =\nSUB h 1");
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Syntax error");
}

TEST_F(FormulaTest, BodiesStartRightAfterTheirHeader) {
  e.CompileProgram(u"SUB f(a)a*2 SUB g(b)b+1");
  TCalcArray one{NumberItem(1)}, three{NumberItem(3)};
  EXPECT_EQ(e.RunSub(u"g", &one), u"2");
  EXPECT_EQ(e.RunSub(u"f", &three), u"6");
  e.CompileProgram(u"SUB f 1, SUB g 2");  // a top-level comma ends a body too
  EXPECT_EQ(e.RunSub(u"g", nullptr), u"2");
}

TEST_F(FormulaTest, ProgramErrors) {
  // Expects a FormulaException, the given code in Error() and the engine back at its global level.
  // The return in the handler skips ADD_FAILURE, which is reached when the program compiles after
  // all.
  auto fails = [&](const String& program, TFormulaError code) {
    try {
      e.CompileProgram(program);
    } catch (const FormulaException&) {
      EXPECT_EQ(e.Error(), code) << U8(program);
      EXPECT_EQ(e.Subroutine(), e.Global());
      return;
    }
    ADD_FAILURE() << U8(program) << " compiled";
  };
  // A name is refused when it is already a built-in function, a sub-formula, a global or, within
  // one header, another parameter.
  fails(u"SUB sin 1", ER_IDENT);
  fails(u"SUB f 1 SUB f 2", ER_IDENT);
  fails(u"GLOBAL g SUB g 1", ER_IDENT);
  fails(u"SUB f(a, a) 1", ER_IDENT);
  fails(u"SUB 12 1", ER_SYNTAX);
  // A default that names an identifier is refused, whereas a literal such as b = 2 compiles.
  fails(u"SUB f(a = x) 1", ER_SYNTAX);
  fails(u"SUB f(a", ER_SYNTAX);
  fails(u"1 + 2", ER_SYNTAX);
  fails(u"SUB f 1 +", ER_SYNTAX);
  fails(u"SUB f 1 SUB g (", ER_SYNTAX);
  // Errors in a later sub-formula point into the program text.
  try {
    e.CompileProgram(u"SUB f 1\nSUB g 2 + ?");
  } catch (const FormulaException& ex) {
    EXPECT_EQ(ex.Message(), u"Illegal character '?'");
  }
  EXPECT_EQ(e.ErrLine(), 2);
  // The first line takes 8 characters with its line break, and "?" is the 11th of the second: 8 +
  // 11 = 19.
  EXPECT_EQ(e.ErrStrPos(), 19);
  // The sub-formulas compiled before the error stay.
  ASSERT_EQ(e.SubFormula().size(), 2u);
  EXPECT_EQ(e.RunSub(u"f", nullptr), u"1");
  // The sub-formula that failed keeps its entry in the list, but has no compiled code.
  EXPECT_TRUE(e.SubFormula()[1]->fcompiled.empty());
}

TEST_F(FormulaTest, RunSubChecksItsArguments) {
  e.CompileProgram(u"SUB two(a, b) a + b");
  TCalcArray one{NumberItem(1)};
  String m;
  try {
    e.RunSub(u"two", &one);
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Not enough parameters");
  // A null argument list counts as no arguments, which is too few for two parameters.
  EXPECT_THROW(e.RunSub(u"two", nullptr), FormulaException);
  try {
    e.RunSub(u"three", nullptr);
  } catch (const FormulaException& ex) {
    m = ex.Message();
  }
  EXPECT_EQ(m, u"Unknown identifier 'three'");
  // The program has one sub-formula, at index 0, so 1 and -1 lie just outside the range on either
  // side.
  EXPECT_THROW(e.RunSub(1, nullptr), FormulaException);
  EXPECT_THROW(e.RunSub(-1, nullptr), FormulaException);
}

TEST_F(FormulaTest, VariablesCreatedInARunDoNotSurviveIt) {
  e.CompileProgram(u"SUB f BEGIN VAR 'tmp' END; $tmp := 3; $tmp * 2 END");
  EXPECT_EQ(e.RunSub(u"f", nullptr), u"6");
  EXPECT_EQ(e.RunSub(u"f", nullptr), u"6");  // no "already exists" on the second run
}

TEST_F(FormulaTest, ExistsInsideASubFormula) {
  e.CompileProgram(u"GLOBAL shared = 1\nSUB f(own) BLOCK(EXISTS('shared'), own)\nSUB g(own) "
                   u"EXISTS('shared') + EXISTS('own') * 10 + own");
  TCalcArray v{NumberItem(7)};
  EXPECT_EQ(e.RunSub(u"f", &v), u"7");  // its own variable is still reachable
  // EXISTS finds both the global and the parameter: 1 + 1 * 10 + 7 = 18.
  EXPECT_EQ(e.RunSub(u"g", &v), u"18");
}

// The engine has to stop the recursion itself, because running out of the native stack would end
// the test process instead of raising an exception.
TEST_F(FormulaTest, EndlessRecursionFailsClearly) {
  e.CompileProgram(u"SUB f(n) f(n + 1)");
  TCalcArray v{NumberItem(0)};
  EXPECT_THROW(e.RunSub(u"f", &v), FormulaException);
  EXPECT_EQ(e.Subroutine(), e.Global());
  // The engine is usable afterwards.
  EXPECT_EQ(Eval(u"1 + 1"), u"2");
}
