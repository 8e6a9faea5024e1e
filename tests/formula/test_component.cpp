// The component: variables, user functions and modules, language texts, step mode, byte code
// and published properties.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "formula_test.h"
#include "platform/classes/TypInfo.h"

namespace {

// Restores a built-in table entry that a test replaced (the table is process-wide).
struct SavedBuiltin {
  Integer index;
  FTableItem saved;
  // The entry is copied here, so the guard has to exist before the replacement is registered. The
  // destructor writes the copy back to the same index at the end of the scope, also when an
  // exception leaves it.
  explicit SavedBuiltin(Integer i) : index(i) {
    const FTableItem& b = BuiltinFunctions[i];
    saved.name = b.name;
    saved.paramcount = b.paramcount;
    saved.defvalues = b.defvalues;
    saved.fun = b.fun;
    saved.module = b.module;
  }
  ~SavedBuiltin() {
    FTableItem& b = BuiltinFunctions[index];
    b.name = saved.name;
    b.paramcount = saved.paramcount;
    b.defvalues = saved.defvalues;
    b.fun = saved.fun;
    b.module = saved.module;
  }
};

// Puts the English message texts back after a test that changed them.
struct EnglishTexts {
  ~EnglishTexts() {
    TFormulaEngine e(nullptr);
    // The path names no file, so no key is found and each text falls back to English. A temporary
    // engine is enough because the texts are shared between instances.
    e.LoadLang(u"/nonexistent/formula-language.ini");
  }
};

// Gives the message of the raised Exception as a value, so that a test can compare it. The fixed
// text at the end makes a call that raises nothing fail that comparison. Exceptions of other types
// pass through.
String Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& ex) {
    return ex.Message();
  }
  return u"(nothing raised)";
}

TCalcItem Twice(TFormulaCalc* C) { return NumberItem(C->ItemN(0) * 2); }
TCalcItem NameAndCount(TFormulaCalc* C) {
  TFormulaEngine* e = C->Parent();
  // Joins what the engine reports during the call: Mod1.info(1, 2) gives "MOD1|INFO|2", while a
  // function called outside a module has an empty first part.
  return StringItem(e->ModuleName() + u"|" + e->FunctionName() + u"|" + IntToStr(e->ParamCount()));
}
// Serves a function registered with -1 parameters. The compiler pushes the number of arguments
// after the arguments themselves, so item 0 is that count and not a value to add.
TCalcItem SumAll(TFormulaCalc* C) {
  TFormulaEngine* e = C->Parent();
  Integer m = Integer(C->ItemN(0));
  Double s = 0;
  // Without this return the loop below, which fetches before it tests, would ask for an argument
  // that sumall() does not have.
  if (m == 0) return NumberItem(0);
  e->StartGetVars(m);
  TCalcItem x;
  bool more;
  do {
    // The result tells whether another value follows, and x is already filled when it is false.
    // The value must therefore be added before the loop condition is looked at.
    more = e->GetNextVar(x, true);
    s += C->CalcItemToNumber(x);
  } while (more);
  return NumberItem(s);
}
// Keeps the last value handed to Store, so that a test can check the argument itself and not just
// the result of the formula.
Double gStored = 0;
TCalcItem Store(TFormulaCalc* C) {
  gStored = C->ItemN(0);
  return NumberItem(gStored);
}
TCalcItem Hundred(TFormulaCalc*) { return NumberItem(100); }

}  // namespace

TEST_F(FormulaTest, VariablesArePassedInAndCopiedBack) {
  StringArray vars{u"a", u"b"};
  // The position in vars ties a name to its value in vals: a is 3 and b is 4, so 3 * 10 + 4 gives
  // 34.
  e.Compile(u"a * 10 + b", 2, &vars);
  TCalcArray vals{NumberItem(3), NumberItem(4)};
  EXPECT_EQ(e.ComputeN(2, &vals), 34);
  EXPECT_EQ(e.Compute(2, &vals), u"34");
  // Assignments reach the caller's array after the run. a becomes 3 + 1 = 4; b becomes "x" joined
  // to 4, which also turns its item from a number into a string. The block's result is that of its
  // last part.
  e.Compile(u"BLOCK($a := a + 1, $b := 'x' @ b)", 2, &vars);
  EXPECT_EQ(e.Compute(2, &vals), u"x4");
  EXPECT_EQ(vals[0].data, 4);
  EXPECT_EQ(vals[1].typ, fdtstring);
  EXPECT_EQ(vals[1].str, u"x4");
  // Compile and run in one go.
  TCalcArray two{NumberItem(2), NumberItem(5)};
  EXPECT_EQ(e.ComputeStrN(u"a ^ b", 2, &vars, &two), 32);
  EXPECT_EQ(e.ComputeStr(u"b @ a", 2, &vars, &two), u"52");
}

TEST_F(FormulaTest, VariableOperations) {
  TCalcItem one = NumberItem(1);
  e.AddVar(u"x", one);
  // FindVar gives the index counted from 0, and -1 for an unknown name.
  EXPECT_EQ(e.FindVar(u"X"), 0);  // names without case
  EXPECT_EQ(e.IncVar(u"x")->data, 2);
  EXPECT_EQ(e.DecVar(u"x")->data, 1);
  e.SetVar(u"x", StringItem(u"text"));
  EXPECT_EQ(e.GetVar(u"x")->str, u"text");
  EXPECT_EQ(Raised([&] { e.GetVar(u"y"); }), u"Variable y does not exists");
  EXPECT_EQ(Raised([&] { e.AddVar(u"x", one); }), u"Variable x already exists");
  EXPECT_EQ(Raised([&] { e.SetVar(u"y", one); }), u"Variable y does not exists");
  // From here SetVar adds an unknown name instead of raising, so y lands behind x at index 1.
  e.SetAutoCreateVars(true);
  e.SetVar(u"y", one);
  EXPECT_EQ(e.FindVar(u"y"), 1);
  // The setting acts at lookup, also on variables added earlier: "X" found index 0 above and is
  // now unknown.
  e.SetCaseSensitive(true);
  EXPECT_EQ(e.FindVar(u"X"), -1);
  EXPECT_EQ(e.FindVar(u"x"), 0);
}

TEST_F(FormulaTest, AutoCreatedVariableFromASubFormulaGoesToTheGlobalFormula) {
  e.SetAutoCreateVars(true);
  PFormulaSub seen = nullptr;
  // The callback below has no captures, so the engine and the place for its finding reach it
  // through statics. They are assigned anew on each run of the test because both targets last no
  // longer than the test.
  static TFormulaEngine* engine;
  static PFormulaSub* seenPtr;
  engine = &e;
  seenPtr = &seen;
  e.AddUserFunction(u"makeit", 0,
                    [](TFormulaCalc*) {
                      engine->SetVar(u"created", NumberItem(9));
                      *seenPtr = engine->Subroutine();
                      return NumberItem(0);
                    },
                    nullptr, false, false);
  e.CompileProgram(u"SUB s(p) makeit()");
  TCalcArray v{NumberItem(1)};
  e.RunSub(u"s", &v);
  // Creating the variable has to reach the global formula while s is running. Both halves are
  // checked: the current subroutine is still s after SetVar, and the new name is in the global
  // list.
  EXPECT_EQ(seen, e.SubFormula()[0].get());  // the sub-formula stayed current
  EXPECT_EQ(e.FindVar(u"created"), 0);
  EXPECT_EQ(e.Global()->varnames[0], u"created");
}

TEST_F(FormulaTest, UserFunctionsAndModules) {
  // The last two flags mark the entry as a module and allow it to replace an existing one. A
  // parameter count of -1 accepts a varying number of arguments.
  e.AddUserFunction(u"twice", 1, Twice, nullptr, false, false);
  e.AddUserFunction(u"sumall", -1, SumAll, nullptr, false, false);
  EXPECT_EQ(Eval(u"TWICE(21)"), u"42");
  EXPECT_EQ(Eval(u"sumall(1, 2, 3) + sumall()"), u"6");
  EXPECT_EQ(Raised([&] { e.AddUserFunction(u"twice", 1, Twice, nullptr, false, false); }),
            u"User Function \"twice\" already defined");
  e.AddUserFunction(u"twice", 1, Hundred, nullptr, false, true);  // replaced in place
  EXPECT_EQ(Eval(u"twice(1)"), u"100");

  // The returned entry is the handle under which members are registered. A member can be a module
  // itself, which is how "inner" gets its own member "deep" and the name MOD1.INNER.
  PTableItem m = e.AddUserFunction(u"Mod1", 0, NameAndCount, nullptr, true, false);
  e.AddModuleFunction(m, u"info", 2, NameAndCount, false, false);
  e.AddModuleFunction(m, u"setValue", 1, Store, false, false);
  e.AddModuleFunction(m, u"hundred", 0, Hundred, false, false);
  PTableItem sub = e.AddModuleFunction(m, u"inner", 0, nullptr, true, false);
  e.AddModuleFunction(sub, u"deep", 1, NameAndCount, false, false);
  EXPECT_EQ(Eval(u"Mod1.info(1, 2)"), u"MOD1|INFO|2");
  EXPECT_EQ(Eval(u"Mod1.hundred + 1"), u"101");
  EXPECT_EQ(Eval(u"Mod1.inner.deep(5)"), u"MOD1.INNER|DEEP|1");
  // The right side is computed first and passed as the one argument of setValue. Store returns
  // what it saved, so the assignment as a whole also yields 42.
  EXPECT_EQ(Eval(u"Mod1.value := 6 * 7"), u"42");  // assignment calls "set" and the name
  EXPECT_EQ(gStored, 42);
  // A module can have a body of its own. Called directly it stands outside any module, so the
  // module part is empty and MOD1 is the function name.
  EXPECT_EQ(Eval(u"Mod1()"), u"|MOD1|0");
  // A called module's result is replaced by its member's result.
  EXPECT_EQ(Eval(u"1 + Mod1().hundred"), u"101");
  EXPECT_EQ(CompileError(u"Mod1.nothing"), ER_UNKNOWN);
  EXPECT_EQ(CompileError(u"twice(1).x"), ER_UNKNOWN);
  EXPECT_EQ(CompileError(u"Mod1.info := 1"), ER_UNKNOWN);  // no member "setinfo"
  // The member was registered with 0 parameters, so an argument between the parentheses is a
  // compile error and is not silently dropped.
  EXPECT_EQ(CompileError(u"Mod1.hundred(1)"), ER_RIGHT);
  EXPECT_EQ(Raised([&] { e.AddModuleFunction(m, u"INFO", 1, Twice, false, false); }),
            u"Function \"INFO\" already defined");
}

TEST_F(FormulaTest, RegistrationConflicts) {
  EXPECT_EQ(Raised([&] { e.AddUserFunction(u"sin", 1, Twice, nullptr, false, false); }),
            u"Function \"sin\" already defined");
  EXPECT_EQ(Raised([&] { e.AddUserFunction(u"true", 1, Twice, nullptr, false, false); }),
            u"Constant \"true\" already defined");
  // A parameter count must be -1 or a number that the byte code can hold in one 16-bit unit. 70000
  // exceeds 65535, and -2 has no meaning, so both are refused at registration.
  EXPECT_THROW(e.AddUserFunction(u"bad", 70000, Twice, nullptr, false, false), FormulaException);
  EXPECT_THROW(e.AddUserFunction(u"bad", -2, Twice, nullptr, false, false), FormulaException);
  EXPECT_THROW(e.AddModuleFunction(nullptr, u"x", 0, Twice, false, false), FormulaException);
  {
    SavedBuiltin keep(7);  // SIN
    // Replacing a built-in needs the last flag; without it the same call raised above. With Twice
    // in its place SIN(4) gives 8, in an engine that never registered anything.
    e.AddUserFunction(u"sin", 1, Twice, nullptr, false, true);
    TFormulaEngine other(nullptr);  // the built-in table is shared by every instance
    EXPECT_EQ(other.ComputeStr(u"SIN(4)", 0, nullptr, nullptr), u"8");
  }
  EXPECT_EQ(Eval(u"SIN(0)"), u"0");
}

TEST_F(FormulaTest, FunctionWithoutBodyFailsWhenCalled) {
  // Registration accepts a null body. The error appears when the formula is evaluated, and names
  // the function in capitals.
  e.AddUserFunction(u"nobody", 0, nullptr, nullptr, false, false);
  EXPECT_EQ(Raised([&] { Eval(u"nobody"); }), u"Function \"NOBODY\" does not exists");
}

TEST_F(FormulaTest, LanguageTexts) {
  // Declared first so that its destructor runs however the test ends; otherwise German texts would
  // stay behind for later tests in the same process.
  EnglishTexts restore;
  const std::string path = ::testing::TempDir() + "formula-lang.ini";
  {
    std::ofstream f(path);
    // The same key stands in two sections with different texts. Getting "Syntaxfehler" and not
    // "wrong" shows that the section is respected. The block closes the stream, so the text is on
    // disk before LoadLang reads it.
    f << "[Other]\ncSyntaxError=wrong\n[FormulaEngine]\ncSyntaxError=Syntaxfehler\n"
         "cExpected=erwartet\ncVariable=Variable\ncDoesNotExists=fehlt\n";
  }
  bool loaded = false;
  e.SetOnLoadLang([&] { loaded = true; });
  e.LoadLang(Utf8ToString(path));
  EXPECT_TRUE(loaded);
  String m;
  CompileError(u"", &m);
  EXPECT_EQ(m, u"Syntaxfehler");
  // Messages are put together from parts: the missing character in quotes, then the text of
  // cExpected. The variable message below joins cVariable, the name and cDoesNotExists in the same
  // way.
  CompileError(u"(1", &m);
  EXPECT_EQ(m, u"\")\" erwartet");
  EXPECT_EQ(Raised([&] { e.GetVar(u"q"); }), u"Variable q fehlt");
  EXPECT_EQ(e.GetLocalString(u"CSYNTAXERROR", u"x"), u"Syntaxfehler");
  EXPECT_EQ(e.GetLocalString(u"cMissing", u"fallback"), u"fallback");
  {
    TFormulaEngine other(nullptr);  // the texts are shared by every instance
    String m2;
    try {
      other.Compile(u"", 0, nullptr);
    } catch (const FormulaException& ex) {
      m2 = ex.Message();
    }
    EXPECT_EQ(m2, u"Syntaxfehler");
  }
  // A file that sets only one key brings every other text back to English.
  {
    std::ofstream f(path);
    f << "[FormulaEngine]\ncIllegalCharacter=Zeichen?\n";
  }
  e.LoadLang(Utf8ToString(path));
  CompileError(u"", &m);
  EXPECT_EQ(m, u"Syntax error");
  CompileError(u"1 ~", &m);
  EXPECT_EQ(m, u"Zeichen? '~'");
  // Changes a single text in memory, with the key matched without case. Both bracket messages
  // below follow, since they share this part.
  e.SetLocalString(u"CEXPECTED", u"missing");
  CompileError(u"(1", &m);
  EXPECT_EQ(m, u"\")\" missing");
  CompileError(u"SIN 1", &m);
  EXPECT_EQ(m, u"\"(\" missing");
  e.SetLocalString(u"noSuchKey", u"x");  // changes nothing
  e.SetLocalString(u"cWrongbytecode", u"Kaputt");
  // SetCompiled takes the string without checking it. Code unit 200 is no instruction, so the
  // error comes from the run.
  e.SetCompiled(String(1, Char(200)));
  EXPECT_EQ(Raised([&] { e.Compute(0, nullptr); }), u"Kaputt");
  std::remove(path.c_str());
}

TEST_F(FormulaTest, LocalStringsBelongToTheComponent) {
  auto* list = new TStringList;
  list->Add(u"cA=1");
  e.SetLocalStrings(list);  // the old list is freed, this one is owned now
  EXPECT_EQ(e.LocalStrings(), list);
  EXPECT_EQ(e.GetLocalString(u"ca", u""), u"1");
  // The list is used as it was handed over: its delimiter stays a comma, while the list an engine
  // creates for itself uses "=".
  EXPECT_EQ(e.LocalStrings()->Delimiter(), u',');
  TFormulaEngine fresh(nullptr);
  EXPECT_EQ(fresh.LocalStrings()->Delimiter(), u'=');
}

TEST_F(FormulaTest, ArgumentEnumerationOrder) {
  // An external array of three elements comes out as elements 2, 1 and 0; plain arguments
  // come from the last to the first.
  e.SetExternGetVar(true);
  // With ExternGetVar on, the unknown name arr compiles, and these two handlers supply it: the
  // count first, then one text for each element number counted from 0.
  e.SetGetVarsCount([](const String&, Integer& count, bool) { count = 3; });
  e.SetGetVarValue([](const String&, Integer n, String& val, bool) { val = u"e" + IntToStr(n); });
  static std::vector<String> order;
  // A static vector outlives the test, so it is emptied in case the test runs more than once in
  // one process.
  order.clear();
  e.AddUserFunction(u"collect", -1,
                    [](TFormulaCalc* C) {
                      TFormulaEngine* eng = C->Parent();
                      eng->StartGetVars(Integer(C->ItemN(0)));
                      TCalcItem x;
                      bool more;
                      do {
                        more = eng->GetNextVar(x, false);
                        order.push_back(C->CalcItemToString(x));
                      } while (more);
                      return NumberItem(0);
                    },
                    nullptr, false, false);
  Eval(u"collect('first', arr, 'last')");
  // The extra parentheses keep the commas of the braced list from being taken as separators of
  // macro arguments.
  EXPECT_EQ((order == std::vector<String>{u"last", u"e2", u"e1", u"e0", u"first"}), true);
}

TEST_F(FormulaTest, StepModeAndStop) {
  e.SetStep(true);
  int steps = 0, pumped = 0;
  FormulaProcessMessages = [&] { ++pumped; };
  e.SetOnStep([&](TFormulaEngine* af) {
    EXPECT_EQ(af, &e);
    // The formula compiles to eight instructions (four numbers, three additions, the return), so a
    // stop at the third step falls in the middle of the run. The result is then empty, not a
    // partial sum.
    if (++steps == 3) af->SetStop(true);
  });
  e.Compile(u"1 + 2 + 3 + 4", 0, nullptr);
  EXPECT_EQ(e.Compute(0, nullptr), u"");
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(pumped, 3);
  steps = 0;
  // A number cannot be empty, so a stopped ComputeN gives 0.
  EXPECT_EQ(e.ComputeN(0, nullptr), 0);
  // A stopped sub-formula stops the formula that called it.
  e.CompileProgram(u"SUB inner 1 + 2 + 3\nSUB outer inner() * 100");
  // The third step falls inside inner, which alone has six instructions. If the stop ended just
  // that level, outer would go on to multiply and return a text.
  steps = 0;
  EXPECT_EQ(e.RunSub(u"outer", nullptr), u"");
  // Without step mode, Stop has no effect on a run.
  e.SetStep(false);
  steps = 0;
  static TFormulaEngine* engine;
  engine = &e;
  e.AddUserFunction(u"stopnow", 0,
                    [](TFormulaCalc*) {
                      // The flag is set in the middle of the run, yet the addition still happens:
                      // 1 + 1 gives 2.
                      engine->SetStop(true);
                      return NumberItem(1);
                    },
                    nullptr, false, false);
  e.Compile(u"stopnow() + 1", 0, nullptr);
  EXPECT_EQ(e.Compute(0, nullptr), u"2");
  EXPECT_EQ(steps, 0);
}

TEST_F(FormulaTest, LineNumbersOfRunTimeErrors) {
  e.SetStoreLines(true);
  e.Compile(u"1 +\n1/0", 0, nullptr);
  EXPECT_THROW(e.Compute(0, nullptr), EZeroDivide);
  EXPECT_EQ(e.ErrLine(), 2);
  // LOG(0) is on the third line of SUB b but on the fourth of the program. ErrLine counts from the
  // start of the whole text, so it gives 4.
  e.CompileProgram(u"SUB a 1\nSUB b BEGIN\n  2;\n  LOG(0)\nEND");
  EXPECT_THROW(e.RunSub(u"b", nullptr), EZeroDivide);
  EXPECT_EQ(e.ErrLine(), 4);  // lines of the program text
  EXPECT_EQ(e.RunSub(u"a", nullptr), u"1");
}

TEST_F(FormulaTest, ByteCodeLayout) {
  auto codes = [](std::initializer_list<Char> c) { return String(c); };
  auto number = [](Double v) {
    // A number takes five units: the code 254, then the eight bytes of the double cut into four
    // 16-bit units, lowest first.
    String s(1, Char(254));
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 4; ++i) s.push_back(Char((bits >> (16 * i)) & 0xFFFF));
    return s;
  };
  // Operands come before their operator, operators stand as their own character, and 224 ends the
  // code. For 2+3*4 the product is formed first, so "*" precedes "+".
  EXPECT_EQ(e.Compile(u"2+3*4", 0, nullptr),
            number(2) + number(3) + number(4) + u"*+" + String(1, Char(224)));
  // Equal operators group from the left: 2 and 3 are subtracted before 4 is loaded, giving -5 and
  // not 3.
  EXPECT_EQ(e.Compile(u"2-3-4", 0, nullptr),
            number(2) + number(3) + u"-" + number(4) + u"-" + String(1, Char(224)));
  // For a varying number of arguments the count is pushed as one more number, hence the second 3.
  // The call then carries 65535, which is -1 in 16 bits, where IFF below carries its fixed count
  // 3.
  EXPECT_EQ(e.Compile(u"MAX(1, 2, 3)", 0, nullptr),
            number(1) + number(2) + number(3) + number(3) + codes({245, 29, 65535, 224}));
  // The omitted third argument is written into the code as its default 0, so the run finds the
  // full three.
  EXPECT_EQ(e.Compile(u"IFF(1, 2)", 0, nullptr),
            number(1) + number(2) + number(0) + codes({245, 40, 3, 224}));
  EXPECT_EQ(e.Compiled(), number(1) + number(2) + number(0) + codes({245, 40, 3, 224}));
  StringArray vars{u"x"};
  // A variable is stored as 253 and its index, not by name; 251 then negates it. Code is therefore
  // bound to the order of the names given to Compile.
  EXPECT_EQ(e.Compile(u"-x", 1, &vars), codes({253, 0, 251, 224}));
  // Byte code moves between instances.
  e.Compile(u"SQRT(2) * 10", 0, nullptr);
  TFormulaEngine other(nullptr);
  other.SetCompiled(e.Compiled());
  EXPECT_EQ(other.Compute(0, nullptr), e.Compute(0, nullptr));
}

TEST_F(FormulaTest, RunsTheByteCodeItHoldsAfterEveryChange) {
  // Each way of changing the byte code between runs: the next run follows the new code, also
  // when the same text comes back or a sub-formula's code is assigned.
  StringArray vars{u"x", u"y"};
  TFormulaEngine other(nullptr);
  // Compile also returns the byte code, so a second engine can produce code for e. Product and
  // difference have the same length and differ just in the operator, so a test for change by
  // length would miss the switch.
  const String product = other.Compile(u"x * y", 2, &vars);
  const String difference = other.Compile(u"x - y", 2, &vars);
  TCalcArray vals{NumberItem(6), NumberItem(2)};
  e.Compile(u"x + y", 2, &vars);
  EXPECT_EQ(e.ComputeN(2, &vals), 8);
  e.SetCompiled(product);
  EXPECT_EQ(e.ComputeN(2, &vals), 12);
  e.SetCompiled(product);
  EXPECT_EQ(e.ComputeN(2, &vals), 12);
  // Writes the field directly, past SetCompiled. The next run has to notice the new code by
  // itself; stale prepared code would give 12 instead of 6 - 2 = 4.
  e.Global()->fcompiled = difference;
  EXPECT_EQ(e.Compute(2, &vals), u"4");
  e.Global()->fcompiled = String(difference);
  EXPECT_EQ(e.ComputeN(2, &vals), 4);
  e.Compile(u"x / y", 2, &vars);
  EXPECT_EQ(e.ComputeN(2, &vals), 3);
  // Emptying and refilling the string may reuse its old buffer, so the address of the text cannot
  // tell old code from new either.
  e.Global()->fcompiled.clear();
  e.Global()->fcompiled = product;
  EXPECT_EQ(e.ComputeN(2, &vals), 12);
}

TEST_F(FormulaTest, TestReportsInsteadOfRaising) {
  StringArray vars{u"a", u"b"};
  EXPECT_TRUE(e.Test(u"a + b", 2, &vars));
  EXPECT_FALSE(e.Test(u"a +", 2, &vars));
  EXPECT_EQ(e.Error(), ER_SYNTAX);
  e.SetTestUsedVars(true);
  // The setting asks for each name to be used at least once. b is missing here, so a formula that
  // is otherwise correct fails with ER_VARS.
  EXPECT_FALSE(e.Test(u"a + 1", 2, &vars));
  EXPECT_EQ(e.Error(), ER_VARS);
  EXPECT_EQ(FormulaErrorText(ER_VARS), u"Variable not used");
  EXPECT_TRUE(e.Test(u"b + a", 2, &vars));
  // A count larger than the names given is refused, not read past the array.
  EXPECT_FALSE(e.Test(u"a", 3, &vars));
  EXPECT_EQ(e.Error(), ER_NOTENOUGH);
  // A count without an array and a negative count are reported as false too, not raised.
  EXPECT_FALSE(e.Test(u"a", 1, nullptr));
  EXPECT_FALSE(e.Test(u"a", -1, &vars));
}

TEST_F(FormulaTest, NameResolutionSettings) {
  String m;
  EXPECT_EQ(CompileError(u"hello", &m), ER_UNKNOWN);
  // An unknown name now stands for its own text, so hello joined to 1 gives "hello1".
  e.SetUnQuotedString(true);
  EXPECT_EQ(Eval(u"hello @ 1"), u"hello1");
  e.SetUnQuotedString(false);
  e.SetExternGetVar(true);
  e.SetGetVarValue([](const String& name, Integer n, String& val, bool) { val = name + u"!"; });
  EXPECT_EQ(Eval(u"hello"), u"hello!");
  e.SetExternGetVar(false);
  StringArray vars{u"Val1"};
  TCalcArray vals{NumberItem(5)};
  e.SetCaseSensitive(true);
  EXPECT_FALSE(e.Test(u"val1", 1, &vars));
  e.SetCaseSensitive(false);
  e.Compile(u"VAL1 + val1", 1, &vars);
  EXPECT_EQ(e.Compute(1, &vals), u"10");
  // The string lists the characters that may begin a name. This applies to built-in functions as
  // well, so even SIN is refused as an illegal character.
  e.SetVarNameLiterals(u"abc");
  EXPECT_EQ(CompileError(u"SIN(0)"), ER_ILLEGAL);  // "S" no longer begins a name
  e.SetZeroEmptyString(true);
  e.SetVarNameLiterals(u"_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // With ZeroEmptyString on, an empty string counts as 0 in arithmetic: 0 * 2 is 0 and 0 + 1 is 1.
  EXPECT_EQ(Eval(u"'' * 2"), u"0");
  EXPECT_EQ(Eval(u"'' + 1"), u"1");
}

TEST_F(FormulaTest, CallerSuppliedCountsAreChecked) {
  StringArray vars{u"a"};
  e.Compile(u"a + 1", 1, &vars);
  TCalcArray none;
  TCalcArray two{NumberItem(1), NumberItem(2)};
  EXPECT_THROW(e.Compute(1, &none), FormulaException);   // fewer values than the count
  EXPECT_THROW(e.Compute(1, nullptr), FormulaException);
  EXPECT_THROW(e.Compute(2, &two), FormulaException);    // more than the formula has
  EXPECT_THROW(e.ComputeN(-1, &two), FormulaException);
  // An array longer than the count is accepted. Only the first value is used, so 1 + 1 gives 2.
  EXPECT_EQ(e.Compute(1, &two), u"2");
}

TEST_F(FormulaTest, ReentryDuringARunIsRefused) {
  static TFormulaEngine* engine;
  engine = &e;
  e.AddUserFunction(u"nested", 0,
                    [](TFormulaCalc*) {
                      // Compiling here would replace the byte code that is being run, so the
                      // engine raises instead.
                      engine->Compile(u"1", 0, nullptr);
                      return NumberItem(0);
                    },
                    nullptr, false, false);
  EXPECT_THROW(Eval(u"nested()"), FormulaException);
  // The refused call must not leave the engine marked as running, or this ordinary evaluation
  // would fail as well.
  EXPECT_EQ(Eval(u"2 * 3"), u"6");
}

TEST_F(FormulaTest, PublishedProperties) {
  const auto& props = GetPropList(&e);
  std::vector<String> names;
  for (PPropInfo p : props) names.push_back(p->Name);
  for (const char16_t* n : {u"UnQuotedString", u"TestUsedVars", u"CaseSensitive", u"Step",
                            u"StoreLines", u"CaseSensitiveString", u"ExternGetVar",
                            u"VarNameLiterals", u"GetVarValue", u"GetVarsCount", u"NoLeadingZero",
                            u"ZeroEmptyString", u"OnStep", u"AutoCreateVars", u"OnLoadLang"})
    EXPECT_NE(std::find(names.begin(), names.end(), String(n)), names.end()) << U8(n);
  PPropInfo css = GetPropInfo(&e, u"CaseSensitiveString");
  ASSERT_NE(css, nullptr);
  EXPECT_TRUE(css->HasDefault);
  EXPECT_EQ(css->Default, 1);
  EXPECT_EQ(css->GetOrd(&e), 1);
  // Writing through the property information has to reach the component itself, which is why the
  // check uses the ordinary getter.
  css->SetOrd(&e, 0);
  EXPECT_FALSE(e.CaseSensitiveString());
  PPropInfo names2 = GetPropInfo(&e, u"VarNameLiterals");
  EXPECT_EQ(names2->GetStr(&e), u"_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_FALSE(GetPropInfo(&e, u"Step")->HasDefault);  // always stored
  // The component lives in an owner's component list.
  TComponent owner(nullptr);
  auto* owned = new TFormulaEngine(&owner);
  // FindComponent searches by name, so the name has to be set first. Ownership came with the
  // constructor argument, and the owner frees the component.
  owned->SetName(u"FormulaEngine");
  EXPECT_EQ(owner.FindComponent(u"FormulaEngine"), owned);
}

TEST_F(FormulaTest, FastPathsAgreeWithTheCheckingInterpreter) {
  // Step mode runs every instruction through the checking interpreter; without it numbers
  // take the fast paths. Both must give the same values and raise the same errors.
  const char16_t* formulas[] = {
      u"x + y", u"x - 1", u"2 * x", u"x / y", u"x < y", u"x = 'a'", u"1 + x", u"x @ y",
      u"x * x + y * 3 - 2 / y", u"-x", u"CONDITION(x < y, x, -y)", u"CONDITION(x, 1, 2) * 2",
      u"x >= 3", u"x <> y", u"3 <= x", u"MAX(x, y) - x", u"LOOP(0, x) + x",
      u"BLOCK(DEFINE('i', 0), LOOP($i < 3, $i := $i + 1), $i * x)",
      u"SERIES(0, 0, 0, 0) - y", u"x = y", u"x <= y", u"y >= x", u"x <> 1", u"x > 1",
      u"x / 0", u"x * 1e300 * y", u"CONDITION(x = y, 1, 2) + CONDITION(x <> y, 4, 8)",
      u"CONDITION(x > 0, CONDITION(y < 10, y * 2, y), -x)",
      u"CONDITION(x * 2 < y + 1, 1, 2)", u"CONDITION(x + 1 > y, 1, 2)",
      u"CONDITION(x * y >= 2, 1, 2)", u"CONDITION(2 = x, 1, 2)", u"CONDITION(x <> 2, 1, 2)",
      u"CONDITION(x <= y, 1, 2) / x", u"3 * x * y", u"x * y * y", u"x * 2 * y - x * x * x",
      u"y + 2 * x * y * x", u"CONDITION(x * y * x > y, x * x * 1e300, 1)",
      u"x + x * y", u"x - x * 2", u"x + 2 * y", u"x - y * x * y", u"x + y * 2 * x",
      u"x - 2 * y * x", u"1 - x * y + y * 2 - 3 * x * x + x * y * x - x * 2 * y",
      u"x * y - y * 1e300 * x", u"CONDITION(x < y, x - y * y, 2 * x) + 1"};
  // Deeper than the numeric form's stack: 70 nested additions.
  String deep = u"x";
  // Each pass puts another y in front, and no addition can run until the innermost x is loaded. By
  // then 70 values of y and one x, 71 in all, are on the stack.
  for (int i = 0; i < 70; ++i) deep = u"(y + " + deep + u")";
  const Double nan = std::numeric_limits<Double>::quiet_NaN();
  const Double inf = std::numeric_limits<Double>::infinity();
  const TCalcItem values[][2] = {
      {NumberItem(nan), NumberItem(1)},    {NumberItem(1), NumberItem(nan)},
      {NumberItem(3), NumberItem(4)},      {StringItem(u"3"), StringItem(u"4")},
      {StringItem(u"a"), StringItem(u"b")}, {NumberItem(0), NumberItem(0)},
      {NumberItem(1e308), NumberItem(10)}, {StringItem(u""), NumberItem(1)},
      {NumberItem(-2.5), StringItem(u"x")}, {NumberItem(inf), NumberItem(2)},
      {NumberItem(1), NumberItem(-inf)},   {NumberItem(inf), NumberItem(-inf)},
      {NumberItem(1e200), NumberItem(-1e200)}};
  StringArray vars{u"x", u"y"};
  std::vector<String> all(std::begin(formulas), std::end(formulas));
  all.push_back(deep);
  for (const String& f : all) {
    for (const auto& v : values) {
      // Compute and ComputeN (which has a fast path of its own), each without and with steps.
      for (const bool number : {false, true}) {
        Outcome out[2];
        for (int step = 0; step < 2; ++step) {
          e.SetStep(step == 1);
          // Built anew for each run, because a run copies variables back into the array and the
          // second one must start from the same values.
          TCalcArray vals{v[0], v[1]};
          try {
            // Compiling inside the try block records a compile error in the same way as a run-time
            // error, so the two modes are compared on either.
            e.Compile(f, 2, &vars);
            out[step].value = number ? FloatToStr(e.ComputeN(2, &vals)) : e.Compute(2, &vals);
            out[step].ok = true;
          } catch (const Exception& ex) {
            out[step].errorClass = ex.ClassName();
          }
        }
        const std::string where = U8(f) + (number ? " ComputeN " : " Compute ") + U8(v[0].str) +
                                  std::to_string(v[0].data) + ", " + U8(v[1].str) + std::to_string(v[1].data);
        EXPECT_EQ(out[0].ok, out[1].ok) << where;
        // Results are compared as text. NaN is unequal to itself, so comparing the doubles would
        // report a difference where both modes agree.
        EXPECT_EQ(U8(out[0].value), U8(out[1].value)) << where;
        EXPECT_EQ(U8(out[0].errorClass), U8(out[1].errorClass)) << where;
      }
    }
  }
  // The loops end with step mode on; without this line the code below would not reach the fast
  // paths.
  e.SetStep(false);
  // A jump that leads between a variable and its operator keeps the two apart.
  auto number = [](Double v) {
    String s(1, Char(254));
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 4; ++i) s.push_back(Char((bits >> (16 * i)) & 0xFFFF));
    return s;
  };
  // 1, 2, a jump over "100" to the "+" that follows it, then return: 1 + 2.
  String code = number(1) + number(2) + String{Char(242), Char(18), Char(0)} + number(100) +
                String{u'+', Char(224)};
  // Each number takes five units, so the jump stands at 10 to 12, the 100 at 13 to 17 and "+" at
  // 18, the target. Treating 100 and "+" as one instruction would lose that target.
  e.SetCompiled(code);
  EXPECT_EQ(e.Compute(0, nullptr), u"3");
  // Code that leaves two values, or none: ComputeN gives the top one and leaves the rest on
  // the value stack, or fails, as the checking interpreter does (the first run of new code
  // takes it apart, the second takes the fast path).
  const String ret(1, Char(224));
  for (const String& c : {number(1) + number(2) + ret, number(1e300) + number(1e300) + number(7) + ret, ret,
                          number(1) + String(1, Char(241)) + ret}) {
    Outcome out[3];
    // Stays -1 for a run that raises, so the comparison below also tells a failed run from one
    // that left an empty stack.
    Integer left[3] = {-1, -1, -1};
    // Set once for all three runs: assigning it again inside the loop would make the code new each
    // time, and the second run would not be a repeat. The third run, in step mode, is the
    // reference for the other two.
    e.SetCompiled(c);
    for (int run = 0; run < 3; ++run) {
      e.SetStep(run == 2);
      try {
        out[run].value = FloatToStr(e.ComputeN(0, nullptr));
        out[run].ok = true;
        left[run] = e.Calc()->Num();
      } catch (const Exception& ex) {
        out[run].errorClass = ex.ClassName();
      }
    }
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(out[run].ok, out[2].ok);
      EXPECT_EQ(U8(out[run].value), U8(out[2].value));
      EXPECT_EQ(U8(out[run].errorClass), U8(out[2].errorClass));
      EXPECT_EQ(left[run], left[2]);
    }
  }
  e.SetStep(false);
}
