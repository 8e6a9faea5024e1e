// The script object at run time: errors with their positions, termination, recursion depth,
// flags that must not leak, Evaluate, CallFunction, executable lines and compile errors.
#include "tests/script/fs_run_util.h"

using namespace fsrun;

// Each program fails on purpose. The line handler overwrites one string at every reported line, so
// what remains after the run is the position of the statement that raised the error.
TEST(ScriptRuntime, RunTimeErrorsCarryTheStatementPosition) {
  struct Case {
    const char16_t* Lang;
    const char* Source;
    const char* Message;  // a part of the message
    const char* Pos;      // the last line reported before the error
  };
  // Positions are line:column. In the first program the fourth line is "  c := s[10];", indented
  // by two spaces, and s holds three characters, so the error belongs to 4:3.
  const Case cases[] = {
      {u"PascalScript", "var s: String; c: String;\r\nbegin\r\n  s := 'abc';\r\n  c := s[10];\r\nend.\r\n",
       "String index out of range", "4:3"},
      {u"PascalScript", "var a: array[0..2] of Integer;\r\nbegin\r\n  a[5] := 1;\r\nend.\r\n", "", "3:3"},
      {u"C++Script", "int a[3];\r\n{\r\n  a[0] = 1;\r\n  a[-1] = 2;\r\n}\r\n", "", "4:3"},
      {u"BasicScript", "x = 1\r\ny = x / 0\r\n", "", "2:1"},
      {u"JScript", "var s = \"abc\";\r\ns[0] = \"x\";\r\n", "String index out of range", "2:1"},
      {u"PascalScript", "var i: Integer;\r\nbegin\r\n  i := StrToInt('abc');\r\nend.\r\n", "abc", "3:3"},
  };
  for (const Case& c : cases) {
    Script s(c.Lang);
    std::string last;
    s.S.SetOnRunLine([&](TfsScript*, const String&, const String& pos) { last = U8(pos); });
    const std::string r = s.Run(Utf8ToString(c.Source));
    // A search limited to offset 0 is a prefix test, so an empty result, which means a run without
    // an error, fails here too.
    EXPECT_EQ(r.rfind("run: ", 0), 0u) << c.Source << " -> " << r;
    // An empty Message is found in any text, so those cases check only the prefix and the
    // position.
    EXPECT_NE(r.find(c.Message), std::string::npos) << r;
    EXPECT_EQ(last, c.Pos) << c.Source;
    EXPECT_FALSE(s.S.IsRunning());
  }
}

TEST(ScriptRuntime, CompileErrorsWithPositions) {
  struct Case {
    const char16_t* Lang;
    const char* Source;
    const char* Error;
  };
  // The column for a bad name is the one just after it: in "begin zz := 1" the name fills columns
  // 7 and 8, so the error is at 1:9. The last program leaves x undeclared yet expects only the
  // missing '.', so that syntax error is reported ahead of the unknown name. Its position, 2:1,
  // lies beyond the single line of source.
  const Case cases[] = {
      {u"PascalScript", "begin zz := 1; end.", "Undeclared identifier: 'zz' at 1:9"},
      {u"PascalScript", "var i: Integer;\r\nbegin i := 1.5; end.", "Incompatible types: 'Integer', 'Extended' at 2:15"},
      {u"PascalScript", "var i: Integer;\r\nbegin i := 'a' - 1; end.", "Incompatible types at 2:17"},
      {u"PascalScript", "var i: Integer; i: String;\r\nbegin end.", "Identifier redeclared: 'i' at 1:18"},
      {u"PascalScript", "var i: TNoSuchType;\r\nbegin end.", "Unknown type: 'TNoSuchType' at 1:19"},
      {u"PascalScript", "var s: String;\r\nbegin for s := 1 to 2 do ; end.", "For loop variable must be numeric variable at 2:12"},
      {u"PascalScript", "var s: String;\r\nbegin s.Foo := 1; end.", "Strings doesn't have properties or methods at 2:12"},
      {u"PascalScript", "var i: Integer;\r\nbegin i[1] := 1; end.", "Array type required at 2:9"},
      {u"PascalScript", "begin IntToStr(1, 2); end.", "Too many actual parameters at 1:15"},
      {u"PascalScript", "begin Copy('a'); end.", "Not enough actual parameters at 1:11"},
      {u"PascalScript", "var i: Integer;\r\nbegin with i do i := 1; end.", "Class type required at 2:13"},
      {u"C++Script", "{ zz = 1; }", "Undeclared identifier: 'zz' at 1:5"},
      {u"PascalScript", "begin x := 1 end", "'.' expected at 2:1"},
  };
  for (const Case& c : cases) {
    // A new script for each case keeps the declarations of one program, such as i, from being
    // redeclared by the next.
    Script s(c.Lang);
    EXPECT_EQ(s.Compile(Utf8ToString(c.Source)), c.Error) << c.Source;
  }
  // Undeclared names become global Variant variables in BasicScript and JScript.
  Script b(u"BasicScript");
  EXPECT_EQ(b.Run(u"zz = 5\r\n"), "");
  EXPECT_EQ(b.Str(u"zz"), "5");
}

// The variable i of the first compile stays in the script, so compiling the same unchanged text
// again meets its own declaration.
TEST(ScriptRuntime, CompilingTwiceWithoutClearingRedeclares) {
  Script s;
  s.S.Lines()->SetText(u"var i: Integer;\r\nbegin end.");
  ASSERT_TRUE(s.S.Compile());
  EXPECT_FALSE(s.S.Compile());
  // ErrorMsg holds the bare message; the position that the helper's Compile appends in the test
  // above is not part of it.
  EXPECT_EQ(U8(s.S.ErrorMsg()), "Identifier redeclared: 'i'");
  // Setting an unknown language is accepted without complaint. Only the next Compile looks it up
  // and raises, which is why this call stands outside the try.
  s.S.SetSyntaxType(u"Klingon");
  try {
    s.S.Compile();
    FAIL() << "an unknown language raises";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Language 'Klingon' not found");
  }
}

// The loop body is a statement in all four languages, so the handler is called in every round and
// can count up to the call of Terminate.
TEST(ScriptRuntime, EndlessLoopEndsByTerminate) {
  for (const char16_t* lang : {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"}) {
    Script s(lang);
    const String src = String(lang) == u"PascalScript" ? u"var x: Integer;\r\nbegin while True do x := x + 1; end."
                       : String(lang) == u"BasicScript" ? u"While True\r\nx = x + 1\r\nWend\r\n"
                       : String(lang) == u"C++Script"   ? u"int x;\r\n{ while (true) x = x + 1; }"
                                                        : u"x = 0;\r\nwhile (true) x = x + 1;";
    Integer lines = 0;
    s.S.SetOnRunLine([&](TfsScript* sender, const String&, const String&) {
      if (++lines == 1000) s.S.Terminate();
    });
    // A terminated run counts as a normal end: the result is empty, not an error text.
    ASSERT_EQ(s.Run(src), "") << U8(lang);
    EXPECT_GE(lines, 1000);
    // Terminate takes effect between statements, so up to two more reports after the thousandth
    // are accepted.
    EXPECT_LE(lines, 1002);
    EXPECT_FALSE(s.S.IsRunning());
    // All four flags must be down once the run is over, or they would still be set when the next
    // one begins.
    EXPECT_FALSE(s.S.FTerminated || s.S.FExitCalled || s.S.FBreakCalled || s.S.FContinueCalled);
  }
}

// R has no end condition, so only the depth limit can stop it, and it does so with an ordinary
// run-time error that the host can read.
TEST(ScriptRuntime, RecursionDepthIsLimited) {
  Script s;
  const std::string r = s.Run(Text({"function R(n: Integer): Integer;", "begin Result := R(n + 1); end;",
                                    "begin R(0); end."}));
  EXPECT_EQ(r, "run: Stack overflow: script calls nested deeper than 400 levels");
  // The depth is counted per call: the script can run again.
  ASSERT_EQ(s.Run(Text({"var f: Integer;", "function Fib(n: Integer): Integer;",
                        "begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;",
                        "begin f := Fib(20); end."})),
            "");
  // Fib(20) makes 21891 calls but nests only 20 deep. It passes because the limit applies to calls
  // open at the same time, not to their total, and because the levels of the failed run were given
  // back.
  EXPECT_EQ(s.Str(u"f"), "6765");
}

// Tracing m: the rounds i = 1 and i = 2 each add 10 in the finally block, the break prevents round
// 3, and the statement after the loop adds 1, giving 21.
TEST(ScriptRuntime, BreakAndContinueNeverLeakOutOfTheirLoop) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var i, n, m: Integer;", "procedure P; begin break; end;",
                        "begin", "  for i := 1 to 3 do begin P; n := n + 1; end;",
                        "  for i := 1 to 3 do try if i = 2 then break; finally m := m + 10; end;",
                        "  m := m + 1;", "end."})),
            "");
  // The break inside P ends P's own block only; the loop goes on.
  EXPECT_EQ(s.Str(u"n"), "3");
  // The finally block runs whole before the break leaves the loop, and the loop's end
  // clears the flag.
  EXPECT_EQ(s.Str(u"m"), "21");
  // A break outside any loop stops the main block, and the next run starts clean.
  ASSERT_EQ(s.Run(Text({"var x: Integer;", "begin x := 1; break; x := 2; end."})), "");
  // The break skips x := 2, so x keeps the value of the first assignment.
  EXPECT_EQ(s.Str(u"x"), "1");
  // No loop was there to take up the break, so the end of the run itself has to clear the flag.
  EXPECT_FALSE(s.S.FBreakCalled);
}

TEST(ScriptRuntime, ExitInsideTryFinallyRunsTheFinallyBlock) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var log: String;", "procedure P;", "begin",
                        "  try log := log + 'a'; exit; log := log + 'x'; finally log := log + 'f'; end;",
                        "  log := log + 'y';", "end;", "begin P; log := log + 'b'; end."})),
            "");
  // The exit skips 'x', the finally block adds 'f', and P then ends without 'y'. The main block
  // goes on and adds 'b', so the exit ended P alone.
  EXPECT_EQ(s.Str(u"log"), "afb");
}

TEST(ScriptRuntime, LoopEdges) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var i, n, k: Integer; r: Integer;", "begin", "  i := 7; for i := 1 to 0 do n := n + 1; k := i;",
                        "  for i := 1 to 3 do begin i := 100; n := n + 1; end;", "  r := 0; repeat r := r + 1 until True;",
                        "end."})),
            "");
  // The range 1 to 0 is empty: the body does not run and the counter is not even assigned, so i
  // still holds 7 when k copies it.
  EXPECT_EQ(s.Str(u"k"), "7");
  // The rounds are fixed by the loop, not by the variable: setting i to 100 in the body neither
  // ends the loop early nor changes the next value. The empty loop before it added nothing.
  EXPECT_EQ(s.Str(u"n"), "3");
  // A repeat loop tests its condition after the body, so the body runs once even though the
  // condition is True from the start.
  EXPECT_EQ(s.Str(u"r"), "1");
  Script b(u"BasicScript");
  ASSERT_EQ(b.Run(u"s = \"\"\r\nFor i = 3 To 1 Step -1\r\ns = s & i\r\nNext\r\n"), "");
  EXPECT_EQ(b.Str(u"s"), "321");
  // Steps past the end, downwards by more than one, and a counter that leaves the Integer range
  // after its last round; the counter keeps its last value.
  Script v(u"BasicScript");
  ASSERT_EQ(v.Run(u"s = \"\"\r\nFor i = 1 To 6 Step 2\r\ns = s & i\r\nNext\r\n"
                  u"t = \"\"\r\nFor k = 10 To 1 Step -4\r\nt = t & k\r\nNext\r\n"
                  u"c = 0\r\nFor j = 2147483646 To 2147483647\r\nc = c + 1\r\nNext\r\n"),
            "");
  // The rounds are 1, 3 and 5. The next value, 7, is past the end and is not stored in i.
  EXPECT_EQ(v.Str(u"s") + " " + v.Str(u"i"), "135 5");
  // The rounds are 10, 6 and 2, which join to 1062; -2 would be past the end, so k stays 2.
  EXPECT_EQ(v.Str(u"t") + " " + v.Str(u"k"), "1062 2");
  // Both values get their round and j stops at the largest 32-bit integer. Stepping the counter
  // before testing for the end would overflow here.
  EXPECT_EQ(v.Str(u"c") + " " + v.Str(u"j"), "2 2147483647");
}

TEST(ScriptRuntime, ShortCircuitAndSets) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var calls: Integer; a, b, c, d, e: Boolean;", "function F: Boolean; begin calls := calls + 1; Result := True; end;",
                        "begin", "  a := False and F; b := True or F;", "  c := 4 in [1, 3..5]; d := 2 in [1, 3..5]; e := 6 in [1, 3..5];",
                        "end."})),
            "");
  // F counts its own calls. "False and" and "True or" are decided by their left operand, so F must
  // not run at all.
  EXPECT_EQ(s.Str(u"calls"), "0");
  // The set is 1 and 3 to 5: 4 lies inside the range, 2 in the gap before it, and 6 just beyond
  // its end.
  EXPECT_EQ(s.Str(u"c") + s.Str(u"d") + s.Str(u"e"), "TrueFalseFalse");
}

TEST(ScriptRuntime, EvaluateAndCallFunction) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var g: Integer;", "function Add(a, b: Integer): Integer; begin Result := a + b; end;",
                        "procedure Twice(var x: Integer); begin x := x * 2; end;",
                        "procedure Three(a, b, c: Integer); begin g := a + b + c; end;", "begin g := 5; end."})),
            "");
  EXPECT_EQ(U8(VarToStr(s.S.Evaluate(u"1 + 2"))), "3");
  EXPECT_FALSE(s.S.EvaluteRiseError());
  // Globals outlive the run: g is still 5 from the main block.
  EXPECT_EQ(U8(VarToStr(s.S.Evaluate(u"g * 10"))), "50");
  const Variant err = s.S.Evaluate(u"1 +");
  // A failed Evaluate does not raise. It returns the error text as its value, so only this flag
  // tells an error from an expression that yields a string.
  EXPECT_TRUE(s.S.EvaluteRiseError());
  EXPECT_EQ(U8(VarToStr(err)), "';' expected");
  EXPECT_EQ(U8(VarToStr(s.S.CallFunction(u"Add", VarArrayOf({Variant(2), Variant(3)})))), "5");
  // Calling an unknown function gives Null instead of an exception.
  EXPECT_TRUE(s.S.CallFunction(u"NoSuch", NullVariant).IsNull());
  Variant params = VarArrayOf({Variant(21)});
  // CallFunction1 writes the final value of a var parameter back into the array, so params must be
  // a variable that can be read afterwards.
  s.S.CallFunction1(u"Twice", params);
  EXPECT_EQ(U8(VarToStr(params.GetElement({0}))), "42");
  // A parameter that receives no element keeps its value of the previous call.
  s.S.CallFunction(u"Three", VarArrayOf({Variant(1), Variant(2), Variant(3)}));
  s.S.CallFunction(u"Three", VarArrayOf({Variant(10), Variant(20)}));
  // The second call passes only 10 and 20, and c still holds 3 from the first: 10 + 20 + 3 = 33.
  EXPECT_EQ(s.Str(u"g"), "33");
  // Evaluate in the other languages.
  for (const char16_t* lang : {u"C++Script", u"BasicScript", u"JScript"}) {
    // Nothing has been compiled or run in this script, so Evaluate has to work without a program.
    Script o(lang);
    EXPECT_EQ(U8(VarToStr(o.S.Evaluate(u"2 * 3 + 1"))), "7") << U8(lang);
  }
}

TEST(ScriptRuntime, EvaluateSeesTheParametersOfThePausedProcedure) {
  Script s;
  std::string seen;
  s.S.SetOnRunLine([&](TfsScript* sender, const String&, const String&) {
    // A procedure's body runs as a script object of its own, so a sender other than the main
    // script means that F is executing. The expression is still evaluated on the main script,
    // which must find F's parameter: 20 * 2 = 40.
    if (sender != &s.S) seen = U8(VarToStr(s.S.Evaluate(u"n * 2")));
  });
  ASSERT_EQ(s.Run(Text({"var r: Integer;", "function F(n: Integer): Integer; begin Result := n + 1; end;",
                        "begin r := F(20); end."})),
            "");
  EXPECT_EQ(seen, "40");
}

// Lines count from 1. The declaration, the comment and the blank line are not executable; the two
// assignments are.
TEST(ScriptRuntime, ExecutableLines) {
  Script s;
  ASSERT_EQ(s.Compile(Text({"var i: Integer;", "// comment", "begin", "  i := 1;", "", "  i := 2;", "end."})), "");
  EXPECT_FALSE(s.S.IsExecutableLine(1));
  EXPECT_FALSE(s.S.IsExecutableLine(2));
  EXPECT_TRUE(s.S.IsExecutableLine(4));
  EXPECT_FALSE(s.S.IsExecutableLine(5));
  EXPECT_TRUE(s.S.IsExecutableLine(6));
  EXPECT_FALSE(s.S.IsExecutableLine(4, u"other"));
}

TEST(ScriptRuntime, ItemTableAndClear) {
  TfsScript s;
  s.AddVariable(u"A", u"Variant", Variant(1));
  auto* second = new TfsVariable(u"a", fvtVariant, String());
  second->SetValue(Variant(2));
  s.Add(u"a", second);
  // Names ignore case, and of two items with the same name the one added last is found.
  EXPECT_EQ(U8(VarToStr(s.FindLocal(u"A")->Value())), "2");
  // Remove only takes the item out of the table, which uncovers the first A again. The caller then
  // owns the object and has to delete it.
  s.Remove(second);
  EXPECT_EQ(U8(VarToStr(s.FindLocal(u"A")->Value())), "1");
  delete second;
  s.AddRTTI();
  const Integer n = s.Count();
  s.Clear();
  EXPECT_EQ(s.Count(), n - 1);  // only the host variable went; the built-ins stay
  EXPECT_NE(s.Find(u"IntToStr"), nullptr);
  // Registering the built-ins again adds nothing, so the count does not change.
  s.AddRTTI();
  EXPECT_EQ(s.Count(), n - 1);
  // A real value given to an Integer constant is rounded, not cut off: 2.7 becomes 3.
  s.AddConst(u"K", u"Integer", Variant(2.7));
  EXPECT_EQ(U8(VarToStr(s.Variables(u"K"))), "3");
  // Setting a variable that does not exist creates it.
  s.SetVariables(u"NewOne", Variant(5));
  EXPECT_EQ(U8(VarToStr(s.Variables(u"NewOne"))), "5");
}

TEST(ScriptRuntime, GetVarValueHook) {
  Script s;
  // The hook can replace the value when a variable is read; Null means that the variable's own
  // value is used. So h reads as 5 despite h := 1, k stays 2, and r is 5 * 10 + 2 = 52.
  s.S.SetOnGetVarValue([](const String& name, TfsVarType, const Variant&) -> Variant {
    if (name == u"h") return Variant(5);
    return NullVariant;
  });
  ASSERT_EQ(s.Run(Text({"var h, k, r: Integer;", "begin h := 1; k := 2; r := h * 10 + k; end."})), "");
  EXPECT_EQ(s.Str(u"r"), "52");
}

TEST(ScriptRuntime, ArgumentsGoToValueParametersAndStayTheCallersOwn) {
  // Calls with no, one, two and nine arguments, calls as arguments, a parameter changed inside
  // the callee, a recursive call whose caller reads its own parameter and Result afterwards,
  // a default parameter and a var parameter.
  const String program = Text({
      "function Inc1(x: Integer): Integer; begin x := x + 1; Result := x; end;",
      "function Join(a: String; b: String): String; begin Result := a + '-' + b; end;",
      "function Nine(a, b, c, d, e, f, g, h, i: Integer): Integer;",
      "begin Result := a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i; end;",
      "function Sum(n: Integer): Integer;",
      "begin if n = 0 then Result := 0 else begin Result := Sum(n - 1); Result := Result + n; end; end;",
      "function Seven: Integer; begin Result := 7; end;",
      "function Def(x: Integer; y: Integer = 10): Integer; begin Result := x * y; end;",
      "procedure Dbl(var x: Integer); begin x := x * 2; end;",
      "var a, b, c, d, e, f, g, h: Integer; j: String;",
      "begin",
      "  a := 5; b := Inc1(a); c := Inc1(Inc1(Inc1(a)));",
      "  j := Join(Join('x', 'y'), IntToStr(Inc1(a)));",
      "  d := Nine(1, 1, 1, 1, 1, 1, 1, 1, Inc1(0));",
      "  e := Sum(10) + Seven;",
      "  f := Def(3) + Def(3, 2);",
      "  g := 3; Dbl(g); Dbl(g);",
      "  h := 0; while h < 5 do h := Inc1(h);",
      "end.",
  });
  Script s;
  ASSERT_EQ(s.Run(program), "");
  // Some of the sums: d is 1 + 2 + ... + 8 = 36 plus 9 * Inc1(0) = 9, so 45; e is 55 + 7; f is 3 *
  // 10 + 3 * 2. That a is still 5 shows that Inc1 changed only its own copy, while g doubles twice
  // through the var parameter, from 3 to 12.
  const std::pair<const char16_t*, const char*> expected[] = {
      {u"a", "5"}, {u"b", "6"}, {u"c", "8"}, {u"j", "x-y-6"}, {u"d", "45"},
      {u"e", "62"}, {u"f", "36"}, {u"g", "12"}, {u"h", "5"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(s.Str(name), value) << U8(name);
}

TEST(ScriptRuntime, LineHandlerKeepsWorkingWhileOtherScriptsChangeTheirs) {
  // Other scripts setting, replacing, clearing and freeing their handlers leave this script's
  // handler in force, for its own statements and those of its procedures.
  const String program = Text({
      "function Inc1(x: Integer): Integer; begin Result := x + 1; end;",
      "var i, a: Integer;",
      "begin",
      "  for i := 1 to 3 do a := Inc1(a);",
      "end.",
  });
  Script s;
  std::vector<std::string> lines;
  auto record = [&](TfsScript*, const String&, const String& pos) { lines.push_back(U8(pos)); };
  s.S.SetOnRunLine(record);
  ASSERT_EQ(s.Run(program), "");
  const std::vector<std::string> first = lines;
  std::string all;
  for (const std::string& l : first) all += l + " ";
  // Column 43 of the first line is where Result := x + 1 starts, inside Inc1. Without this check
  // the later comparisons could pass with the procedure's lines missing from every run.
  EXPECT_NE(std::find(first.begin(), first.end(), "1:43"), first.end()) << "the procedure's statement: " << all;
  auto nothing = [](TfsScript*, const String&, const String&) {};
  {
    // Held by pointer so that it can be destroyed at a chosen moment, with its handler still set
    // and while the other scripts are alive.
    auto other = std::make_unique<Script>();
    other->S.SetOnRunLine(nothing);
    other->S.SetOnRunLine(nothing);
    Script cleared;
    cleared.S.SetOnRunLine(nothing);
    cleared.S.SetOnRunLine(nullptr);
    // Clearing a handler that is already gone is part of the test: it must not count against the
    // handler of another script.
    cleared.S.SetOnRunLine(nullptr);
    other.reset();
  }
  lines.clear();
  ASSERT_EQ(s.Run(program), "");
  // The handler was not set again for this run, so equal lists mean that it reported the same
  // positions in the same order.
  EXPECT_EQ(lines, first);
  // Cleared, no line is reported; set again, every line is.
  s.S.SetOnRunLine(nullptr);
  lines.clear();
  ASSERT_EQ(s.Run(program), "");
  EXPECT_TRUE(lines.empty());
  s.S.SetOnRunLine(record);
  ASSERT_EQ(s.Run(program), "");
  EXPECT_EQ(lines, first);
}

TEST(ScriptRuntime, HandlerOrTerminateFromHostCodeActsFromTheNextStatement) {
  // Host code run in the middle of a script sets a running-line handler or terminates the
  // script. The handler hears every statement from the one after the call on (also those of
  // a script function and of a loop); a terminated script ends the statement it is in and
  // runs no other, whether the host code ran as a statement, as an operand or inside a
  // script function.
  struct Case {
    const char16_t* Lang;
    // The list does not own its strings. It stays valid because the cases are initialised in
    // place, which keeps the underlying arrays alive as long as the table.
    std::initializer_list<const char*> Lines;
    const char* Heard;   // the positions the handler heard
    const char* Values;  // x, y, n, m after the run
  };
  const Case cases[] = {
      {u"PascalScript",
       {"var x, y, n, m, i: Integer;", "function Twice(v: Integer): Integer;", "begin Result := v * 2; end;", "begin",
        "  x := 1; Hook;", "  y := Twice(x) + 1;", "  for i := 1 to 2 do n := n + i;", "end."},
       "6:3 3:7 7:3 7:22 7:22 ", "1 3 3 0"},
      {u"PascalScript",
       {"var x, y, n, m, i: Integer;", "begin", "  for i := 1 to 10 do", "  begin", "    n := n + 1;",
        "    if i = 3 then Stop;", "    m := m + 1;", "  end;", "end."},
       "", "0 0 3 2"},
      {u"BasicScript",
       {"Dim x, y, n, m, i", "n = 0", "m = 0", "For i = 1 To 10", "  n = n + 1", "  If i = 3 Then Stop", "  m = m + 1",
        "Next"},
       "", "  3 2"},
      {u"PascalScript", {"var x, y, n, m: Integer;", "begin", "  x := StopWith(10) + 1;", "  y := 5;", "end."}, "",
       "11 0 0 0"},
      {u"PascalScript",
       {"var x, y, n, m: Integer;", "function F: Integer; begin Stop; Result := 7; end;", "begin", "  x := F + 1;",
        "  y := 5;", "end."},
       "", "1 0 0 0"},
  };
  for (const Case& c : cases) {
    Script s(c.Lang);
    std::string heard;
    // The host routines are registered before the compile because the programs refer to them by
    // name.
    s.Tagged([&](TfsScript& x) {
      x.AddMethod(u"procedure Hook", [&](TObject*, TClass, const String&, TfsMethodHelper*) {
        s.S.SetOnRunLine([&](TfsScript*, const String&, const String& pos) { heard += U8(pos) + " "; });
        return Variant(0);
      });
      x.AddMethod(u"procedure Stop", [&](TObject*, TClass, const String&, TfsMethodHelper*) {
        s.S.Terminate();
        return Variant(0);
      });
      x.AddMethod(u"function StopWith(v: Integer): Integer", [&](TObject*, TClass, const String&, TfsMethodHelper* m) {
        s.S.Terminate();
        // Terminate does not cut the host code short: the function still returns its argument,
        // which the interrupted expression goes on to use.
        return m->GetVParam(0);
      });
    });
    const String text = Text(c.Lines);
    ASSERT_EQ(s.Run(text), "") << U8(text);
    const std::string values = s.Str(u"x") + " " + s.Str(u"y") + " " + s.Str(u"n") + " " + s.Str(u"m");
    EXPECT_EQ(heard, c.Heard) << U8(text);
    // In the BasicScript case x and y are never assigned and read as empty strings, so the
    // expected text starts with two spaces.
    EXPECT_EQ(values, c.Values) << U8(text);
  }
}
