// Malformed formulas and byte code: a clear error, never a crash or a hang.
#include <random>

#include "formula_test.h"

namespace {

String Repeat(const String& s, int n) {
  String r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Runs f and reports whether it raised one of the system's exceptions; anything else
// (a crash, another exception type) fails the test.
bool RaisesCleanly(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception&) {
    return true;
  }
  return false;
}

}  // namespace

TEST_F(FormulaTest, DeepNestingIsASyntaxErrorNotAStackOverflow) {
  EXPECT_EQ(CompileError(Repeat(u"(", 100000) + u"1" + Repeat(u")", 100000)), ER_SYNTAX);
  EXPECT_EQ(CompileError(Repeat(u"SIN(", 50000) + u"1" + Repeat(u")", 50000)), ER_SYNTAX);
  EXPECT_EQ(CompileError(Repeat(u"CONDITION(1,", 50000) + u"1,2" + Repeat(u")", 50000)),
            ER_SYNTAX);
  EXPECT_EQ(CompileError(Repeat(u"$(", 50000) + u"'x'" + Repeat(u")", 50000)), ER_SYNTAX);
  // Moderate nesting is fine.
  EXPECT_EQ(Eval(Repeat(u"(", 200) + u"1" + Repeat(u")", 200)), u"1");
  EXPECT_EQ(Eval(Repeat(u"ABS(", 100) + u"-1" + Repeat(u")", 100)), u"1");
}

TEST_F(FormulaTest, LongFlatFormulasNeedNoDeepRecursion) {
  EXPECT_EQ(Eval(u"0" + Repeat(u"+1", 20000)), u"20000");
  EXPECT_EQ(Eval(Repeat(u"- (", 100) + u"1" + Repeat(u")", 100)), u"1");
  EXPECT_EQ(Eval(Repeat(u"!-", 10000) + u"1"), u"1");  // a chain of prefixes
  EXPECT_EQ(Eval(u"MAX(" + Repeat(u"1,", 5000) + u"2)"), u"2");
  EXPECT_EQ(Eval(u"BLOCK(" + Repeat(u"1;", 5000) + u"7)"), u"7");
}

TEST_F(FormulaTest, RunsOfOperatorCharacters) {
  EXPECT_NE(CompileError(Repeat(u"+ ", 100000) + u"1"), ER_Ok);
  EXPECT_EQ(CompileError(u"1 + " + Repeat(u"! ", 1000) + u"1"), ER_SYNTAX);
  EXPECT_EQ(Eval(u"!!!5"), u"0");  // "!" then "!!"
  EXPECT_EQ(Eval(u"!!!!5"), u"5");  // "!!" twice
  EXPECT_NE(CompileError(u"1" + Repeat(u" -", 100000) + u" 1"), ER_Ok);
  EXPECT_NE(CompileError(Repeat(u";", 100000)), ER_Ok);
  EXPECT_NE(CompileError(Repeat(u"{", 1000)), ER_Ok);
  EXPECT_NE(CompileError(Repeat(u"// x\n", 100000)), ER_Ok);
}

TEST_F(FormulaTest, HugeLiterals) {
  EXPECT_EQ(CompileError(u"1e999"), ER_SYNTAX);
  EXPECT_EQ(CompileError(Repeat(u"9", 400)), ER_SYNTAX);
  EXPECT_EQ(Eval(u"1e-999"), u"0");
  EXPECT_EQ(Eval(u"LENGTH('" + Repeat(u"x", 100000) + u"')"), u"100000");
  EXPECT_EQ(CompileError(u"$" + Repeat(u"F", 100) + u"1"), ER_Ok);  // "$" and a name
  EXPECT_EQ(CompileError(u"$1" + Repeat(u"F", 100)), ER_SYNTAX);
  EXPECT_EQ(CompileError(u"#" + Repeat(u"9", 100)), ER_SYNTAX);
  EXPECT_EQ(Eval(u"1" + Repeat(u"0", 300)), u"1E300");
}

TEST_F(FormulaTest, TooManyNamesForTheByteCode) {
  StringArray vars;
  for (int i = 0; i < 70000; ++i) vars.push_back(u"v" + IntToStr(i));
  // A variable beyond the 16-bit index of the byte code is refused.
  EXPECT_FALSE(e.Test(u"v69999", 70000, &vars));
  EXPECT_TRUE(e.Test(u"v100", 70000 - 10000, &vars));
  String program = u"SUB f(";
  for (int i = 0; i < 300; ++i) program += u"p" + IntToStr(i) + u" ";
  program += u") 1";
  EXPECT_THROW(e.CompileProgram(program), FormulaException);  // more than 256 parameters
}

TEST_F(FormulaTest, ByteCodeIsNeverTrustedPastItsEnd) {
  auto run = [&](std::initializer_list<Char> codes) {
    e.SetCompiled(String(codes));
    String m;
    try {
      e.Compute(0, nullptr);
    } catch (const FormulaException& ex) {
      m = ex.Message();
    }
    return m;
  };
  const String wrong = u"Wrong bytecode!";
  EXPECT_EQ(run({200}), wrong);                     // no such instruction
  EXPECT_EQ(run({254, 1}), wrong);                  // a number cut short
  EXPECT_EQ(run({246, 10, 0, u'a'}), wrong);        // a text longer than the code
  EXPECT_EQ(run({246, 0xFFFF, 0xFFFF}), wrong);     // a negative text length
  EXPECT_EQ(run({u'+'}), wrong);                    // operands missing on the stack
  EXPECT_EQ(run({253, 5, 224}), wrong);             // no variable 5
  EXPECT_EQ(run({222, 0, 224}), wrong);             // no global variable
  EXPECT_EQ(run({220, 3, 0, 224}), wrong);          // no sub-formula 3
  EXPECT_EQ(run({245, 76, 0, 224}), wrong);         // no built-in 76
  EXPECT_EQ(run({245, 29, 65535, 224}), wrong);     // a variable count that is not there
  EXPECT_EQ(run({248, 0, 0, 224}), wrong);          // no user function
  EXPECT_EQ(run({234, 0, 0, 0, 224}), wrong);       // a member without a module
  EXPECT_EQ(run({233, 0, 224}), wrong);
  EXPECT_EQ(run({242, 100, 0}), wrong);             // a jump outside the code
  EXPECT_EQ(run({242}), wrong);                     // a jump without its target
  EXPECT_EQ(run({219, 1}), wrong);
  EXPECT_EQ(run({241}), wrong);                     // nothing to drop
  EXPECT_EQ(run({}), wrong);                        // no value to give
  EXPECT_EQ(run({224, 254}), wrong);                // nothing ran before the return
  EXPECT_EQ(run({254, 0, 0, 0, 0x4000, 224}), u""); // 2.0: a valid program
  e.SetCompiled(String{254, 0, 0, 0, 0x4000, 224});
  EXPECT_EQ(e.Compute(0, nullptr), u"2");
}

TEST_F(FormulaTest, RandomByteCodeOnlyRaises) {
  std::mt19937 rng(12345);
  const Char interesting[] = {33, 37, 38, 42, 43, 45, 47, 60, 61, 62, 64, 92, 94, 124, 219, 220,
                              222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234,
                              241, 242, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254,
                              0, 1, 2, 3, 29, 65535};
  e.AddUserFunction(u"uf", -1, [](TFormulaCalc*) { return NumberItem(1); }, nullptr, true, false);
  e.CompileProgram(u"SUB s(a) a + 1");
  for (int round = 0; round < 20000; ++round) {
    String code;
    const int len = int(rng() % 24);
    for (int i = 0; i < len; ++i)
      code.push_back(rng() % 4 ? interesting[rng() % std::size(interesting)] : Char(rng()));
    e.SetCompiled(code);
    // Either a value or one of the system's exceptions; ASan and UBSan watch the rest.
    try {
      e.Compute(0, nullptr);
    } catch (const Exception&) {
    }
  }
  EXPECT_EQ(Eval(u"1 + 1"), u"2");
}

TEST_F(FormulaTest, RandomFormulasOnlyRaise) {
  std::mt19937 rng(777);
  const char16_t* pieces[] = {
      u"1", u"2.5", u"'a'", u"\"b\"", u"x", u"y", u"+", u"-", u"*", u"/", u"^", u"\\", u"%",
      u"(", u")", u",", u";", u"$", u"[", u"]", u":=", u"++", u"--", u"<", u">", u"=", u"<>",
      u"LIKE", u"XOR", u"SIN(", u"MAX(", u"IFF(", u"BLOCK(", u"CONDITION(", u"LOOP(", u"TILL(",
      u"SERIES(", u"RETURN(", u"IF", u"THEN", u"ELSE", u"END", u"BEGIN", u"#65", u"$1F",
      u"{c}", u"//c\n", u" ", u"'", u"?", u"SUB", u"GLOBAL", u"CONST", u"k", u"STRINGOFCHAR(",
      u"DEFINE('x',", u"INPUT(", u"MSG(", u".", u"@", u"!", u"&", u"|", u"&&", u"||"};
  e.AddUserConstant(u"k", u"(x + 1)", false);
  StringArray vars{u"x", u"y"};
  TCalcArray vals{NumberItem(3), StringItem(u"7")};
  int compiled = 0;
  for (int round = 0; round < 20000; ++round) {
    String f;
    const int n = 1 + int(rng() % 12);
    for (int i = 0; i < n; ++i) f += pieces[rng() % std::size(pieces)];
    bool ok = true;
    try {
      e.Compile(f, 2, &vars);
    } catch (const FormulaException&) {
      ok = false;
      EXPECT_NE(e.Error(), ER_Ok) << U8(f);
    }
    if (!ok) continue;
    ++compiled;
    // Loops whose condition never turns 0 would run for ever: only run loop-free formulas.
    if (f.find(u"LOOP") != String::npos || f.find(u"TILL") != String::npos ||
        f.find(u"SERIES") != String::npos)
      continue;
    EXPECT_TRUE(RaisesCleanly([&] {
      e.Compute(2, &vals);
      throw Exception("done");
    })) << U8(f);
    vals = {NumberItem(3), StringItem(u"7")};
  }
  EXPECT_GT(compiled, 100);
}

TEST_F(FormulaTest, RandomProgramsOnlyRaise) {
  std::mt19937 rng(99);
  const char16_t* pieces[] = {u"SUB ", u"f", u"g", u"(", u")", u"a", u"b", u"=", u"2", u"'s'",
                              u",", u"\n", u"GLOBAL ", u"CONST ", u"k", u" = 1 + 1\n", u"+",
                              u"*", u"f(", u"g(", u"RETURN(", u"IF ", u" THEN ", u" ENDIF",
                              u"PROCEDURE ", u";", u" "};
  for (int round = 0; round < 5000; ++round) {
    String p;
    const int n = 1 + int(rng() % 16);
    for (int i = 0; i < n; ++i) p += pieces[rng() % std::size(pieces)];
    TFormulaEngine fresh(nullptr);
    try {
      fresh.CompileProgram(p);
    } catch (const FormulaException&) {
      continue;
    }
    for (std::size_t s = 0; s < fresh.SubFormula().size(); ++s) {
      TCalcArray args(fresh.SubFormula()[s]->paramcount, NumberItem(1));
      try {
        fresh.RunSub(Integer(s), &args);
      } catch (const Exception&) {
      }
    }
  }
  SUCCEED();
}
