// The run-time's direct paths give what the general ones give: a string built by appending to
// a variable (in place while no other value shares it), recursive calls that keep each
// call's locals, array elements read and written directly, operands read in source order
// across calls, the loop flags of statements the compiled code runs as objects, and small
// functions whose bodies run inside their caller's loop.
#include <string>
#include <vector>

#include "platform/classes/VariantAppend.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

TEST(ScriptRunPaths, AppendingToAStringVariable) {
  // Appends of constants and variables, a copy taken halfway that must keep its value, a
  // string appended to itself and a Variant variable, in each language's own append forms
  // (in BasicScript also a number, which the concatenation converts).
  struct Case {
    const char16_t* Language;
    const char* Program;
    const char* V;
  };
  const Case cases[] = {
      {u"PascalScript",
       "var s, t, u: String; v: Variant; i: Integer;\r\n"
       "begin\r\n  s := ''; u := 'yz';\r\n"
       "  for i := 1 to 300 do begin s := s + 'ab'; if i = 100 then t := s; end;\r\n"
       "  s := s + u; s := s + s; v := 'q'; for i := 1 to 3 do v := v + 'r';\r\nend.",
       "qrrr"},
      {u"C++Script",
       "string s, t, u; Variant v; int i;\r\n"
       "{\r\n  s = \"\"; u = \"yz\";\r\n"
       "  for (i = 1; i <= 300; i++) { s += \"ab\"; if (i == 100) t = s; }\r\n"
       "  s = s + u; s = s + s; v = \"q\"; for (i = 1; i <= 3; i++) v = v + \"r\";\r\n}",
       "qrrr"},
      {u"BasicScript",
       "s = \"\"\r\nu = \"yz\"\r\n"
       "For i = 1 To 300\r\n  s = s & \"ab\"\r\n  If i = 100 Then t = s\r\nNext\r\n"
       "s = s & u\r\ns = s & s\r\nv = \"q\"\r\nFor i = 1 To 3\r\n  v = v & \"r\"\r\nNext\r\nv = v & 1\r\n",
       "qrrr1"},
      {u"JScript",
       "var s, t, u, v, i;\r\n"
       "s = \"\"; u = \"yz\";\r\n"
       "for (i = 1; i <= 300; i++) { s = s + \"ab\"; if (i == 100) t = s; }\r\n"
       "s = s + u; s = s + s; v = \"q\"; for (i = 1; i <= 3; i++) v = v + \"r\";\r\n",
       "qrrr"},
  };
  std::string ab300;
  for (int i = 0; i < 300; ++i) ab300 += "ab";
  const std::string s = ab300 + "yz" + ab300 + "yz";
  for (const Case& c : cases) {
    Script sc(c.Language);
    ASSERT_EQ(sc.Run(Utf8ToString(c.Program)), "") << U8(c.Language);
    EXPECT_EQ(sc.Str(u"s"), s) << U8(c.Language);
    EXPECT_EQ(sc.Str(u"t"), ab300.substr(0, 200)) << U8(c.Language);
    EXPECT_EQ(sc.Str(u"u"), "yz") << U8(c.Language);
    EXPECT_EQ(sc.Str(u"v"), c.V) << U8(c.Language);
  }
}

TEST(ScriptRunPaths, AppendInPlaceOnlyToAnUnsharedString) {
  Variant s(String(u"ab"));
  const Variant tail(String(u"cd"));
  ASSERT_TRUE(VarAppendString(s, tail));
  Variant copy = s;  // shared now: appending would change the copy
  EXPECT_FALSE(VarAppendString(s, tail));
  EXPECT_EQ(VarToStr(copy), u"abcd");
  copy = Variant();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(VarAppendString(s, tail));
  EXPECT_EQ(VarToStr(s).size(), 204u);
  EXPECT_EQ(VarToStr(s).substr(198), u"cdcdcd");
  EXPECT_FALSE(VarAppendString(s, s));  // the tail is the string itself
  Variant n(5);
  EXPECT_FALSE(VarAppendString(n, tail));
  EXPECT_FALSE(VarAppendString(s, Variant(5)));
  EXPECT_EQ(VarToStr(n), u"5");
}

TEST(ScriptRunPaths, RecursiveCallsKeepEachCallsLocals) {
  // A local assigned before the recursive call and read after it, an unassigned local read
  // by the innermost call (it sees the value its caller left), a function called with two
  // arguments recursively, and a quick sort whose locals and parameters every level reuses.
  Script s;
  ASSERT_EQ(s.Run(Text({"var a: array[0..49] of Integer; d, g, i, x, ok: Integer;",
                        "function Depth(n: Integer): Integer;", "var k: Integer;", "begin",
                        "  if n = 0 then begin Result := k; exit; end;", "  k := n * 10;",
                        "  Result := Depth(n - 1) + k;", "end;",
                        "function Gcd(p, q: Integer): Integer;",
                        "begin if q = 0 then Result := p else Result := Gcd(q, p mod q); end;",
                        "procedure QSort(lo, hi: Integer);", "var i, j, p, t: Integer;", "begin",
                        "  i := lo; j := hi; p := a[(lo + hi) div 2];", "  repeat",
                        "    while a[i] < p do i := i + 1;", "    while a[j] > p do j := j - 1;",
                        "    if i <= j then begin t := a[i]; a[i] := a[j]; a[j] := t; i := i + 1; j := j - 1; end;",
                        "  until i > j;", "  if lo < j then QSort(lo, j);", "  if i < hi then QSort(i, hi);", "end;",
                        "begin", "  d := Depth(3); g := Gcd(1071, 462);",
                        "  x := 7; for i := 0 to 49 do begin x := (x * 75 + 74) mod 65537; a[i] := x mod 100; end;",
                        "  QSort(0, 49); ok := 1;", "  for i := 1 to 49 do if a[i - 1] > a[i] then ok := 0;", "end."})),
            "");
  EXPECT_EQ(s.Str(u"d"), "70");
  EXPECT_EQ(s.Str(u"g"), "21");
  EXPECT_EQ(s.Str(u"ok"), "1");
}

TEST(ScriptRunPaths, RecursiveCallsKeepStringsOfEachCall) {
  // Strings in every place a recursive call keeps for its caller: a string local (the inner
  // call starts with its caller's value and the caller gets its own back), a string parameter,
  // a partial result the caller holds while the inner call runs, and a string Result.
  Script s;
  ASSERT_EQ(s.Run(Text({"var e, t: String;", "function Echo(n: Integer): String;", "var w: String;", "begin",
                        "  if n = 0 then begin Result := w; exit; end;", "  w := 'w' + IntToStr(n);",
                        "  Result := Echo(n - 1) + w;", "end;", "function Tag(n: Integer; s: String): String;",
                        "var t: String;", "begin", "  t := s + IntToStr(n);", "  if n = 0 then Result := t",
                        "  else Result := (t + '<') + Tag(n - 1, t) + '>' + t;", "end;", "begin",
                        "  e := Echo(3); t := Tag(2, 'a');", "end."})),
            "");
  EXPECT_EQ(s.Str(u"e"), "w1w1w2w3");
  EXPECT_EQ(s.Str(u"t"), "a2<a21<a210>a21>a2");
}

TEST(ScriptRunPaths, DeepRecursionKeepsLocalsOfEveryTypeAndUnwindsOnErrors) {
  // Each call of Walk sets locals of several types from its parameters, calls itself and then
  // checks that its own locals and parameters still hold what it set (one point per call
  // whose locals survived), at depths of 41, 391 and 396 calls, the last near the limit of
  // 400 after three errors raised 301 calls deep and caught outside: the depth the errors
  // left behind must be 0 again. The error caught is the one the same division raises
  // outside any call. Count (up, then down, counting its own counter) checks a counter
  // that goes from an Integer to a number in the deepest call.
  struct Case {
    const char16_t* Language;
    const char* Program;
  };
  const Case cases[] = {
      {u"PascalScript",
       "var r1, r2, r3, r4, r5, j, z: Integer; m, m0: String;\r\n"
       "function Walk(n: Integer; s: String): Integer;\r\n"
       "var i: Integer; d: Double; t: String; v: Variant; b: Boolean;\r\n"
       "begin\r\n"
       "  i := n * 3; d := n / 2; t := s + 'x'; v := t + 'v'; b := n mod 2 = 0;\r\n"
       "  if n > 0 then Result := Walk(n - 1, t) else Result := 0;\r\n"
       "  if (i = n * 3) and (d = n / 2) and (t = s + 'x') and (v = s + 'xv') and (b = (n mod 2 = 0)) then\r\n"
       "    Result := Result + 1;\r\n"
       "end;\r\n"
       "function Down(n: Integer): Integer;\r\n"
       "var k: Integer;\r\n"
       "begin\r\n"
       "  k := n * 2;\r\n"
       "  if n = 0 then Result := k div n else Result := Down(n - 1) + k;\r\n"
       "end;\r\n"
       "function Count(n: Integer): Variant;\r\n"
       "var c: Variant;\r\n"
       "begin\r\n"
       "  c := n;\r\n"
       "  if n = 0 then c := 0.5 else c := Count(n - 1) + n;\r\n"
       "  c := c + 1;\r\n"
       "  Result := c;\r\n"
       "end;\r\n"
       "begin\r\n"
       "  z := 0; try m0 := IntToStr(z div z); except m0 := ExceptionMessage; end;\r\n"
       "  r1 := Walk(40, ''); r2 := Walk(390, 'a'); r3 := 0;\r\n"
       "  for j := 1 to 3 do\r\n"
       "    try r4 := Down(300); except r3 := r3 + 1; m := ExceptionMessage; end;\r\n"
       "  r4 := Walk(395, ''); r5 := Count(4) * 10;\r\n"
       "end."},
      {u"C++Script",
       "int r1, r2, r3, r4, r5, j, z; string m, m0;\r\n"
       "int Walk(int n, string s) {\r\n"
       "  int i, r; double d; string t; Variant v; bool b;\r\n"
       "  i = n * 3; d = n / 2; t = s + \"x\"; v = t + \"v\"; b = n % 2 == 0;\r\n"
       "  if (n > 0) r = Walk(n - 1, t); else r = 0;\r\n"
       "  if ((i == n * 3) && (d == n / 2) && (t == s + \"x\") && (v == s + \"xv\") && (b == (n % 2 == 0))) r = r + 1;\r\n"
       "  return r;\r\n"
       "}\r\n"
       "int Down(int n) {\r\n"
       "  int k;\r\n"
       "  k = n * 2;\r\n"
       "  if (n == 0) return k div n; else return Down(n - 1) + k;\r\n"
       "}\r\n"
       "Variant Count(int n) {\r\n"
       "  Variant c;\r\n"
       "  c = n;\r\n"
       "  if (n == 0) c = 0.5; else c = Count(n - 1) + n;\r\n"
       "  c++;\r\n"
       "  return c;\r\n"
       "}\r\n"
       "{\r\n"
       "  z = 0; try { m0 = IntToStr(z div z); } except { m0 = ExceptionMessage; }\r\n"
       "  r1 = Walk(40, \"\"); r2 = Walk(390, \"a\"); r3 = 0;\r\n"
       "  for (j = 1; j <= 3; j++)\r\n"
       "    try { r4 = Down(300); } except { r3 = r3 + 1; m = ExceptionMessage; }\r\n"
       "  r4 = Walk(395, \"\"); r5 = Count(4) * 10;\r\n"
       "}"},
      {u"BasicScript",
       "Function Walk(n, s)\r\n"
       "  Dim i, d, t, v, b, r\r\n"
       "  i = n * 3\r\n  d = n / 2\r\n  t = s & \"x\"\r\n  v = t & \"v\"\r\n  b = (n mod 2 = 0)\r\n"
       "  If n > 0 Then\r\n    r = Walk(n - 1, t)\r\n  Else\r\n    r = 0\r\n  End If\r\n"
       "  If (i = n * 3) And (d = n / 2) And (t = s & \"x\") And (v = s & \"xv\") And (b = (n mod 2 = 0)) Then r = r + 1\r\n"
       "  Return r\r\n"
       "End Function\r\n"
       "Function Down(n)\r\n"
       "  Dim k\r\n"
       "  k = n * 2\r\n"
       "  If n = 0 Then\r\n    Return k \\ n\r\n  Else\r\n    Return Down(n - 1) + k\r\n  End If\r\n"
       "End Function\r\n"
       "Function Count(n)\r\n"
       "  Dim c\r\n"
       "  c = n\r\n"
       "  If n = 0 Then\r\n    c = 0.5\r\n  Else\r\n    c = Count(n - 1) + n\r\n  End If\r\n"
       "  c = c + 1\r\n"
       "  Return c\r\n"
       "End Function\r\n"
       "z = 0\r\n"
       "Try\r\n  m0 = IntToStr(z \\ z)\r\nCatch\r\n  m0 = ExceptionMessage\r\nEnd Try\r\n"
       "r1 = Walk(40, \"\")\r\nr2 = Walk(390, \"a\")\r\nr3 = 0\r\n"
       "For j = 1 To 3\r\n"
       "  Try\r\n    r4 = Down(300)\r\n  Catch\r\n    r3 = r3 + 1\r\n    m = ExceptionMessage\r\n  End Try\r\n"
       "Next\r\n"
       "r4 = Walk(395, \"\")\r\nr5 = Count(4) * 10\r\n"},
      {u"JScript",
       "var r1, r2, r3, r4, r5, j, z, m, m0;\r\n"
       "function Walk(n, s) {\r\n"
       "  var i, d, t, v, b, r;\r\n"
       "  i = n * 3; d = n / 2; t = s + \"x\"; v = t + \"v\"; b = n % 2 == 0;\r\n"
       "  if (n > 0) r = Walk(n - 1, t); else r = 0;\r\n"
       "  if ((i == n * 3) && (d == n / 2) && (t == s + \"x\") && (v == s + \"xv\") && (b == (n % 2 == 0))) r = r + 1;\r\n"
       "  return r;\r\n"
       "}\r\n"
       "function Down(n) {\r\n"
       "  var k;\r\n"
       "  k = n * 2;\r\n"
       "  if (n == 0) return k div n; else return Down(n - 1) + k;\r\n"
       "}\r\n"
       "function Count(n) {\r\n"
       "  var c;\r\n"
       "  c = n;\r\n"
       "  if (n == 0) c = 0.5; else c = Count(n - 1) + n;\r\n"
       "  c++;\r\n"
       "  return c;\r\n"
       "}\r\n"
       "z = 0; try { m0 = IntToStr(z div z); } except { m0 = ExceptionMessage; }\r\n"
       "r1 = Walk(40, \"\"); r2 = Walk(390, \"a\"); r3 = 0;\r\n"
       "for (j = 1; j <= 3; j++)\r\n"
       "  try { r4 = Down(300); } except { r3 = r3 + 1; m = ExceptionMessage; }\r\n"
       "r4 = Walk(395, \"\"); r5 = Count(4) * 10;\r\n"},
  };
  for (const Case& c : cases) {
    Script s(c.Language);
    ASSERT_EQ(s.Run(Utf8ToString(c.Program)), "") << U8(c.Language);
    EXPECT_EQ(s.Str(u"r1") + " " + s.Str(u"r2") + " " + s.Str(u"r3") + " " + s.Str(u"r4"), "41 391 3 396")
        << U8(c.Language);
    EXPECT_FALSE(s.Str(u"m0").empty()) << U8(c.Language);
    EXPECT_EQ(s.Str(u"m"), s.Str(u"m0")) << U8(c.Language);
    // Count(0) = 1.5; Count(n) = Count(n - 1) + n + 1: 3.5, 6.5, 10.5, 15.5.
    EXPECT_EQ(s.Str(u"r5"), "155") << U8(c.Language);
  }
}

TEST(ScriptRunPaths, LineHandlerSeesTheLocalsOfTheRunningRecursiveCall) {
  // A running-line handler, as a debugger's, evaluates a recursive function's parameter and
  // local at the line after the recursive call: each call shows its own values, from the
  // deepest to the outermost. A handler that a host procedure sets while the recursion runs
  // (reached through another script procedure from the call at n = 3) sees the calls made
  // after it came; one taken away while the recursion runs (at n = 2) sees nothing more.
  // The result is the same in every case.
  const String program = Text({"var r, w: Integer;", "procedure Q(n: Integer); begin Watch(n); end;",
                               "function Sum(n: Integer): Integer;", "var k: Integer;", "begin",
                               "  k := n * 10;", "  if n = w then Q(n);",
                               "  if n > 0 then Result := Sum(n - 1) + k else Result := 0;",
                               "  Result := Result + k - n * 10 + 1;", "end;", "begin r := Sum(5); end."});
  Script s;
  std::vector<std::string> seen;
  auto handler = [&](TfsScript* sender, const String&, const String& pos) {
    if (sender != &s.S && U8(pos).rfind("9:", 0) == 0)
      seen.push_back(U8(VarToStr(s.S.Evaluate(u"n"))) + ":" + U8(VarToStr(s.S.Evaluate(u"k"))));
  };
  s.Tagged([&](TfsScript& t) {
    t.AddMethod(u"procedure Watch(n: Integer)", [&](TObject*, TClass, const String&, TfsMethodHelper* c) {
      if (c->GetVParam(0).AsInteger() == 3)
        s.S.SetOnRunLine(handler);
      else
        s.S.SetOnRunLine(nullptr);
      return Variant(0);
    });
  });
  struct Case {
    bool HandlerFirst;
    Integer W;
    std::vector<std::string> Seen;
  };
  const Case cases[] = {
      {true, -1, {"0:0", "1:10", "2:20", "3:30", "4:40", "5:50"}},
      {false, 3, {"0:0", "1:10", "2:20"}},
      {true, 2, {}},
      {false, -1, {}},
  };
  for (const Case& c : cases) {
    s.S.SetOnRunLine(c.HandlerFirst ? TfsRunLineEvent(handler) : TfsRunLineEvent());
    seen.clear();
    ASSERT_EQ(s.Compile(program), "");
    s.S.SetVariables(u"w", Variant(c.W));
    s.S.Execute();
    EXPECT_EQ(s.Str(u"r"), "156") << c.W;
    // With the handler set at n = 3 the calls running by then (n = 3, 4, 5) show the values
    // of the outermost call: only the deeper ones are checked.
    if (c.W == 3) {
      ASSERT_EQ(seen.size(), 6u);
      seen.resize(3);
    }
    EXPECT_EQ(seen, c.Seen) << c.W;
  }
  s.S.SetOnRunLine(nullptr);
}

TEST(ScriptRunPaths, ArrayElementsReadAndWrittenDirectly) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var a: array[1..3] of Integer; m: array[0..1, 0..2] of String;",
                        "    c: array[0..1, 0..1, 0..1] of Integer; v: Variant; r1, r2, r3, r4: Variant;",
                        "begin", "  a[1] := 10; a[2] := 20; a[3] := a[1] + a[2];",
                        "  m[1, 2] := 'x'; m[0, 0] := m[1, 2] + 'y';", "  c[1, 0, 1] := 5; c[0, 1, 1] := c[1, 0, 1] * 2;",
                        "  v := VarArrayCreate([0, 1], varVariant); v[1] := 'w';",
                        "  r1 := a[3]; r2 := m[0, 0]; r3 := c[0, 1, 1]; r4 := v[1];", "end."})),
            "");
  EXPECT_EQ(s.Str(u"r1"), "30");
  EXPECT_EQ(s.Str(u"r2"), "xy");
  EXPECT_EQ(s.Str(u"r3"), "10");
  EXPECT_EQ(s.Str(u"r4"), "w");
  // Indices outside the bounds, on reading and on writing.
  for (const char* stmt : {"x := a[4];", "a[0] := 1;", "x := m[2, 0];", "m[0, 3] := 'z';"}) {
    Script e;
    EXPECT_EQ(e.Run(Text({"var a: array[1..3] of Integer; m: array[0..1, 0..2] of String; x: Variant;", "begin",
                          stmt, "end."})),
              "run: Variant or safe array index out of bounds")
        << stmt;
  }
}

TEST(ScriptRunPaths, ArrayElementsOfSharedArraysAndOfEveryType) {
  // An array copied into a Variant shares its elements until one side is written: each
  // write leaves the other side's elements as they were. Elements holding strings, numbers,
  // Empty and an Int64 are read and written in place and keep their types.
  Script s;
  ASSERT_EQ(s.Run(Text({"var a: array[0..2] of Integer; x: array[0..4] of Variant; v, w: Variant;",
                        "    r1, r2, r3, r4, r5, r6, r7, r8: Variant;", "begin",
                        "  a[0] := 1; a[1] := 2; a[2] := 3;", "  v := a; a[1] := 20;", "  w := v; w[2] := 'z';",
                        "  x[0] := 'ab'; x[1] := 2.5; x[2] := x[0] + 'c'; x[3] := x[0]; x[0] := x[0] + 'd';",
                        "  x[4] := 2147483647; x[4] := x[4] + 1;",
                        "  r1 := IntToStr(a[1]) + '/' + VarToStr(v[1]) + '/' + VarToStr(w[1]);",
                        "  r2 := VarToStr(a[2]) + '/' + VarToStr(v[2]) + '/' + VarToStr(w[2]);",
                        "  r3 := x[2] + '/' + x[3] + '/' + x[0];", "  r4 := x[1] * 2;", "  r5 := x[4];",
                        "  r6 := VarType(x[4]); r7 := x[1] < x[4]; r8 := VarType(v[0]);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"r1"), "20/2/2");
  EXPECT_EQ(s.Str(u"r2"), "3/3/z");
  EXPECT_EQ(s.Str(u"r3"), "abc/ab/abd");
  EXPECT_EQ(s.Str(u"r4"), "5");
  EXPECT_EQ(s.Str(u"r5"), "2147483648");
  EXPECT_EQ(s.Str(u"r6"), std::to_string(varInt64));
  EXPECT_EQ(s.Str(u"r7"), "True");
  EXPECT_EQ(s.Str(u"r8"), std::to_string(varInteger));
}

TEST(ScriptRunPaths, ArithmeticWithAConstantAsWithAVariable) {
  // An Integer constant on the right of + - * div mod gives what the same value in a
  // variable gives: the result's value and type (an Integer past its range becomes an
  // Int64), the general rules for an Int64, a number, a string or a Boolean on the left, and
  // the same error for an operand that does not fit.
  const char* const lefts[] = {"7", "-7", "2147483647", "-2147483648", "3000000000", "2.5", "'12'", "'ab'", "True"};
  const char* const ops[] = {"+", "-", "*", "div", "mod"};
  const char* const rights[] = {"3", "1000"};
  Script s;
  auto run = [&s](const std::string& l, const std::string& k, const std::string& expr) {
    const std::string e = s.Run(Text({"var x, k, l, r, t: Variant;", "begin", ("  l := " + l + ";").c_str(),
                                      ("  k := " + k + ";").c_str(), ("  x := " + expr + ";").c_str(),
                                      "  r := x; t := VarType(r);", "end."}));
    return e.empty() ? s.Str(u"r") + " type " + s.Str(u"t") : e;
  };
  for (const char* l : lefts)
    for (const char* op : ops)
      for (const char* k : rights) {
        // (The operation's result goes on to another one, so it is computed on its own.)
        const std::string withConstant = run(l, k, std::string("(l ") + op + " " + k + ") + 0");
        const std::string withVariable = run(l, k, std::string("(l ") + op + " k) + 0");
        EXPECT_EQ(withConstant, withVariable) << l << " " << op << " " << k;
      }
}

TEST(ScriptRunPaths, OperandsReadInOrderAcrossCalls) {
  // A value held while a second call of the same function runs, arguments swapped between a
  // recursive call's own parameters, a variable read before a call that changes it (in an
  // operator, a comparison and an x := x + e), a string copied before it grows in place, and
  // a for loop at the end of the Integer range, downwards and over an empty range.
  Script s;
  ASSERT_EQ(s.Run(Text({"var g, x, c1, c2, c3, d, r1, r2, r3: Integer; s, t: String; i: Integer;",
                        "function F(n: Integer): Integer;",
                        "begin if n < 2 then Result := n else Result := F(n - 1) * 10 + F(n - 2); end;",
                        "procedure P(a, b, k: Integer);",
                        "begin if k > 0 then P(b, a, k - 1) else begin r1 := a; r2 := b; end; end;",
                        "function Bump: Integer; begin g := g + 10; x := 100; Result := 1; end;",
                        "begin",
                        "  r3 := F(6); P(1, 2, 3);",
                        "  g := 1; c1 := g + Bump;",
                        "  g := 1; if g = Bump then c2 := 1 else c2 := 2;",
                        "  x := 5; x := x + Bump;",
                        "  s := 'a'; t := s; s := s + 'b'; s := s + 'c';",
                        "  c3 := 0; for i := 2147483646 to 2147483647 do c3 := c3 + 1;",
                        "  d := 0; for i := 3 downto 1 do d := d * 10 + i;",
                        "  for i := 5 to 1 do d := -1;",
                        "end."})),
            "");
  // F(n) = 10 F(n-1) + F(n-2): 0, 1, 10, 101, 1020, 10301, 104030.
  EXPECT_EQ(s.Str(u"r3"), "104030");
  EXPECT_EQ(s.Str(u"r1") + s.Str(u"r2"), "21");
  EXPECT_EQ(s.Str(u"c1"), "2");
  EXPECT_EQ(s.Str(u"c2"), "1");
  EXPECT_EQ(s.Str(u"x"), "6");
  EXPECT_EQ(s.Str(u"s") + "/" + s.Str(u"t"), "abc/a");
  EXPECT_EQ(s.Str(u"c3"), "2");
  EXPECT_EQ(s.Str(u"d"), "321");
  EXPECT_EQ(s.Str(u"i"), "1");
  // A variable changed in place stays what its type keeps: a Variant grows to Int64, a
  // Double takes a fraction, an Integer past its range is refused.
  ASSERT_EQ(s.Run(Text({"var v: Variant; w: Double;", "begin v := 2147483647; v := v + 1; w := 3; w := w * 0.5; end."})),
            "");
  EXPECT_EQ(s.Str(u"v") + " " + s.Str(u"w"), "2147483648 1.5");
  EXPECT_NE(s.Run(Text({"var n: Integer;", "begin n := 2147483647; n := n + 1; end."})), "");
}

TEST(ScriptRunPaths, ResultsStoredAsTheStoreStoresThem) {
  // An Integer operation or a function's result assigned to a variable: to an Integer, a
  // Variant and a number variable, with negative operands, results beyond the Integer range,
  // a text result going to an Integer, and a division by zero (the operation and the store
  // give these as they always did).
  Script s;
  ASSERT_EQ(s.Run(Text({"var i1, i2, i3, i4, i5, i6: Integer; v1, v2, v3: Variant; f, g: Double; a, b: Integer;",
                        "function Twice(k: Integer): Integer; begin Result := k * 2; end;",
                        "function Big: Variant; begin Result := 3000000000; end;",
                        "function Digits: Variant; begin Result := '42'; end;", "begin", "  a := -7; b := 2;",
                        "  i1 := a - 10; i2 := a div b; i3 := a mod b; i4 := a * b;",
                        "  v1 := 2147483647 + b; v2 := a * 3;", "  f := a * b;",
                        "  i5 := Twice(a); v3 := Big; i6 := Digits; g := Twice(3);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"i1") + " " + s.Str(u"i2") + " " + s.Str(u"i3") + " " + s.Str(u"i4"), "-17 -3 -1 -14");
  EXPECT_EQ(s.Str(u"v1") + " " + s.Str(u"v2"), "2147483649 -21");
  EXPECT_EQ(s.Var(u"v1").BaseType(), varInt64);
  EXPECT_EQ(s.Var(u"f").BaseType(), varDouble);
  EXPECT_EQ(s.Str(u"f"), "-14");
  EXPECT_EQ(s.Str(u"i5") + " " + s.Str(u"v3") + " " + s.Str(u"i6") + " " + s.Str(u"g"), "-14 3000000000 42 6");
  EXPECT_EQ(s.Var(u"i6").BaseType(), varInteger);
  EXPECT_EQ(s.Var(u"g").BaseType(), varDouble);
  for (const char* stmt : {"i := a mod b;", "i := a div b;"}) {
    Script z;
    EXPECT_EQ(z.Run(Text({"var i, a, b: Integer;", "begin a := 1; b := 0;", stmt, "end."})), "run: Division by zero")
        << stmt;
  }
  Script o;
  EXPECT_EQ(o.Run(Text({"var i, a: Integer;", "begin a := 2; i := 2147483647 * a; end."})),
            "run: Overflow while converting variant of type (Int64) into type (Integer)");
}

TEST(ScriptRunPaths, LoopFlagsOfStatementsRunAsObjects) {
  // break, continue and exit inside try statements (which run as objects) act on the loop
  // around them and on the procedure, in each kind of loop; a break outside any loop of its
  // list ends the list.
  Script s;
  ASSERT_EQ(s.Run(Text({"var s: String; t, i, j, e: Integer;",
                        "function Find(n: Integer): Integer;",
                        "var k: Integer;",
                        "begin Result := -1; for k := 1 to 100 do try if k = n then begin Result := k; exit; end;",
                        "  finally e := e + 1; end; end;",
                        "begin",
                        "  s := ''; t := 0;",
                        "  for i := 1 to 10 do try if i = 3 then continue; if i = 6 then break; s := s + IntToStr(i);",
                        "    finally t := t + 1; end;",
                        "  j := 0; while j < 10 do begin j := j + 1; try if j mod 2 = 0 then continue; s := s + 'w';",
                        "    if j > 4 then break; except end; end;",
                        "  j := 0; repeat j := j + 1; try if j = 2 then continue; if j = 4 then break; s := s + 'r';",
                        "    finally end; until j > 9;",
                        "  e := 0; i := Find(7);",
                        "end."})),
            "");
  EXPECT_EQ(s.Str(u"s"), "1245wwwrr");
  EXPECT_EQ(s.Str(u"t"), "6");
  EXPECT_EQ(s.Str(u"j"), "4");
  EXPECT_EQ(s.Str(u"i"), "7");
  EXPECT_EQ(s.Str(u"e"), "7");
}

TEST(ScriptRunPaths, CallsOfAProcedureFromItsOwnBody) {
  // F calls itself from its body except at n = 3, where the call stands in a try: an error
  // raised at the bottom passes through the calls made from the body, and level 3 must find
  // its own local again; F(2) lets the error reach the main block. Both run 500 times, more
  // than the call depth allows, so a call that did not count itself out on the way would
  // stop the script. G's local keeps between calls what the outermost call left in it, also
  // when an error ended the calls. Wide holds twenty partial sums while it calls itself;
  // Count is a procedure left by exit at the bottom.
  std::string wide = "n + Wide(n - 1)";
  for (int i = 0; i < 19; ++i) wide = "n + (" + wide + ")";
  Script s;
  ASSERT_EQ(s.Run(Text({"var r, k, bad, sum, w, left: Integer;", "function F(n: Integer): Integer;", "var mine: Integer;",
                        "begin", "  mine := n;", "  if n = 0 then RaiseException('bottom');", "  if n = 3 then begin",
                        "    try Result := F(n - 1); except Result := mine * 1000; end;", "  end else",
                        "    Result := F(n - 1);", "  Result := Result + mine;", "end;",
                        "function G(n: Integer): Integer;", "var seen: Integer;", "begin", "  Result := seen;",
                        "  seen := n;", "  if n = 0 then RaiseException('bottom');", "  if n > 0 then G(n - 1);", "end;",
                        "function Wide(n: Integer): Integer;", "begin"}) +
                  Utf8ToString("  if n = 0 then Result := 1 else Result := " + wide + ";\r\n") +
                  Text({"end;", "procedure Count(n: Integer);", "begin", "  if n = 0 then exit;", "  w := w + n;",
                        "  Count(n - 1);", "  w := w + 100;", "end;", "begin", "  for k := 1 to 500 do r := F(5);",
                        "  bad := 0; for k := 1 to 500 do try F(2); except bad := bad + 1; end;",
                        "  try G(3); except end; left := G(-1);", "  sum := Wide(5); w := 0; Count(4);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"r"), "3012");
  EXPECT_EQ(s.Str(u"bad"), "500");
  EXPECT_EQ(s.Str(u"left"), "3");
  EXPECT_EQ(s.Str(u"sum"), "301");
  EXPECT_EQ(s.Str(u"w"), "410");
}

TEST(ScriptRunPaths, SmallFunctionsGiveWhatAFullCallGives) {
  // Functions and a procedure whose bodies run no code of their own callers (straight
  // arithmetic, an early exit, a Result left unset, a global changed, an error raised): each
  // language's program runs once as it is and once with a running-line handler, which every
  // call then tells of its lines, and both runs end with the same values. NoResult(5) after
  // NoResult(500) must start again from Result's first value; Quot(12, 0) raises the error
  // the same division raises outside any call, and the calls after it go on.
  struct Case {
    const char16_t* Language;
    const char* Program;
    const char* NoResult;  // what NoResult(5) gives
  };
  const Case cases[] = {
      {u"PascalScript",
       "var g, r1, r2, r3, r4, r5, r6, i: Integer; d: Double; v: Variant; m, m0: String;\r\n"
       "function Abs1(x: Integer): Integer;\r\n"
       "begin\r\n  if x < 0 then begin Result := -x; exit; end;\r\n  Result := x + 1;\r\nend;\r\n"
       "function Half(x: Integer): Double; begin Result := x / 2; end;\r\n"
       "function NoResult(x: Integer): Integer; begin if x > 100 then Result := 1; end;\r\n"
       "procedure AddG(n: Integer); begin g := g + n; end;\r\n"
       "function Quot(a, b: Integer): Integer; begin Result := a div b; end;\r\n"
       "function Cat(a, b: Variant): Variant; begin Result := a + b; end;\r\n"
       "begin\r\n"
       "  g := 0; r1 := 0; d := 0;\r\n"
       "  for i := -3 to 3 do begin r1 := r1 + Abs1(i); d := d + Half(i + 4); AddG(i * i); end;\r\n"
       "  r2 := NoResult(500); r6 := NoResult(5); r3 := 0;\r\n"
       "  for i := 1 to 3 do\r\n    try r4 := Quot(12, i - 2); except r3 := r3 + 1; m := ExceptionMessage; end;\r\n"
       "  try m0 := IntToStr(12 div (i - i)); except m0 := ExceptionMessage; end;\r\n"
       "  v := Cat('a', 'b'); v := Cat(v, 'c'); r5 := Cat(2, 3);\r\n"
       "end.",
       "0"},
      {u"C++Script",
       "int g, r1, r2, r3, r4, r5, r6, i; double d; Variant v; string m, m0;\r\n"
       "int Abs1(int x) { if (x < 0) return -x; return x + 1; }\r\n"
       "double Half(int x) { return x / 2; }\r\n"
       "int NoResult(int x) { if (x > 100) return 1; }\r\n"
       "void AddG(int n) { g = g + n; }\r\n"
       "int Quot(int a, int b) { return a div b; }\r\n"
       "Variant Cat(Variant a, Variant b) { return a + b; }\r\n"
       "{\r\n"
       "  g = 0; r1 = 0; d = 0;\r\n"
       "  for (i = -3; i <= 3; i++) { r1 = r1 + Abs1(i); d = d + Half(i + 4); AddG(i * i); }\r\n"
       "  r2 = NoResult(500); r6 = NoResult(5); r3 = 0;\r\n"
       "  for (i = 1; i <= 3; i++)\r\n    try { r4 = Quot(12, i - 2); } except { r3 = r3 + 1; m = ExceptionMessage; }\r\n"
       "  try { m0 = IntToStr(12 div (i - i)); } except { m0 = ExceptionMessage; }\r\n"
       "  v = Cat(\"a\", \"b\"); v = Cat(v, \"c\"); r5 = Cat(2, 3);\r\n"
       "}",
       "0"},
      {u"BasicScript",
       "Function Abs1(x)\r\n  If x < 0 Then\r\n    Return -x\r\n  End If\r\n  Return x + 1\r\nEnd Function\r\n"
       "Function Half(x)\r\n  Return x / 2\r\nEnd Function\r\n"
       "Function NoResult(x)\r\n  If x > 100 Then Return 1\r\nEnd Function\r\n"
       "Sub AddG(n)\r\n  g = g + n\r\nEnd Sub\r\n"
       "Function Quot(a, b)\r\n  Return a \\ b\r\nEnd Function\r\n"
       "Function Cat(a, b)\r\n  Return a + b\r\nEnd Function\r\n"
       "g = 0\r\nr1 = 0\r\nd = 0\r\n"
       "For i = -3 To 3\r\n  r1 = r1 + Abs1(i)\r\n  d = d + Half(i + 4)\r\n  AddG(i * i)\r\nNext\r\n"
       "r2 = NoResult(500)\r\nr6 = NoResult(5)\r\nr3 = 0\r\n"
       "For i = 1 To 3\r\n"
       "  Try\r\n    r4 = Quot(12, i - 2)\r\n  Catch\r\n    r3 = r3 + 1\r\n    m = ExceptionMessage\r\n  End Try\r\n"
       "Next\r\n"
       "Try\r\n  m0 = IntToStr(12 \\ (i - i))\r\nCatch\r\n  m0 = ExceptionMessage\r\nEnd Try\r\n"
       "v = Cat(\"a\", \"b\")\r\nv = Cat(v, \"c\")\r\nr5 = Cat(2, 3)\r\n",
       ""},
      {u"JScript",
       "var g, r1, r2, r3, r4, r5, r6, i, d, v, m, m0;\r\n"
       "function Abs1(x) { if (x < 0) return -x; return x + 1; }\r\n"
       "function Half(x) { return x / 2; }\r\n"
       "function NoResult(x) { if (x > 100) return 1; }\r\n"
       "function AddG(n) { g = g + n; }\r\n"
       "function Quot(a, b) { return a div b; }\r\n"
       "function Cat(a, b) { return a + b; }\r\n"
       "g = 0; r1 = 0; d = 0;\r\n"
       "for (i = -3; i <= 3; i++) { r1 = r1 + Abs1(i); d = d + Half(i + 4); AddG(i * i); }\r\n"
       "r2 = NoResult(500); r6 = NoResult(5); r3 = 0;\r\n"
       "for (i = 1; i <= 3; i++)\r\n  try { r4 = Quot(12, i - 2); } except { r3 = r3 + 1; m = ExceptionMessage; }\r\n"
       "try { m0 = IntToStr(12 div (i - i)); } except { m0 = ExceptionMessage; }\r\n"
       "v = Cat(\"a\", \"b\"); v = Cat(v, \"c\"); r5 = Cat(2, 3);\r\n",
       ""},
  };
  for (const Case& c : cases) {
    for (const bool lines : {false, true}) {
      Script s(c.Language);
      int seen = 0;
      if (lines) s.S.SetOnRunLine([&](TfsScript*, const String&, const String&) { ++seen; });
      ASSERT_EQ(s.Run(Utf8ToString(c.Program)), "") << U8(c.Language) << lines;
      EXPECT_EQ(lines, seen > 0) << U8(c.Language);
      // Abs1 over -3..3: 3 2 1 1 2 3 4; Half over 1..7: 28 / 2; the squares of -3..3.
      EXPECT_EQ(s.Str(u"r1") + " " + s.Str(u"d") + " " + s.Str(u"g"), "16 14 28") << U8(c.Language) << lines;
      EXPECT_EQ(s.Str(u"r2") + "/" + s.Str(u"r6"), std::string("1/") + c.NoResult) << U8(c.Language) << lines;
      EXPECT_EQ(s.Str(u"r3") + " " + s.Str(u"r4"), "1 12") << U8(c.Language) << lines;
      EXPECT_FALSE(s.Str(u"m0").empty()) << U8(c.Language);
      EXPECT_EQ(s.Str(u"m"), s.Str(u"m0")) << U8(c.Language) << lines;
      EXPECT_EQ(s.Str(u"v") + " " + s.Str(u"r5"), "abc 5") << U8(c.Language) << lines;
    }
  }
}

TEST(ScriptRunPaths, SmallFunctionCalledAtTheDeepestLevelRaises) {
  // Deep calls itself n times, then Leaf: the call of Leaf from Deep(0) is one level deeper
  // than Deep(0), so Deep(398) still runs and Deep(399) goes past the 400 levels. The depth
  // counts down again after the error.
  Script s;
  ASSERT_EQ(s.Compile(Text({"var n, r: Integer; m: String;", "function Leaf(x: Integer): Integer; begin Result := x + 1; end;",
                            "function Deep(n: Integer): Integer;",
                            "begin if n > 0 then Result := Deep(n - 1) else Result := Leaf(n); end;",
                            "begin try r := Deep(n); except m := ExceptionMessage; end; end."})),
            "");
  for (const int n : {398, 399, 398}) {
    s.S.SetVariables(u"n", Variant(n));
    s.S.SetVariables(u"r", Variant(0));
    s.S.SetVariables(u"m", Variant(String()));
    s.S.Execute();
    EXPECT_EQ(s.Str(u"r") + "|" + s.Str(u"m"),
              n == 398 ? "1|" : "0|Stack overflow: script calls nested deeper than 400 levels")
        << n;
  }
}

TEST(ScriptRunPaths, ScriptCompiledAgainRunsItsNewStatements) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var a: Integer;", "begin a := 1; end."})), "");
  EXPECT_EQ(s.Str(u"a"), "1");
  ASSERT_EQ(s.Run(Text({"var a, b: Integer;", "begin a := 2; b := a + 1; end."})), "");
  EXPECT_EQ(s.Str(u"a") + s.Str(u"b"), "23");
}

TEST(ScriptRunPaths, StatementsReorderedKeepingTheirNumberRunInTheNewOrder) {
  // The statements of a list put in the opposite order after a run: the next run follows the
  // new order, in the main block, in a function that calls nothing (run inside its caller's
  // loop) and in one that calls another. The number of statements stays the same.
  struct Case {
    const char* Where;
    const char16_t* List;  // the function whose body is reordered; nullptr: the main block
    const char* Expected;  // a, r1 and r2 of the second run
  };
  const Case cases[] = {{"main block", nullptr, "123"},
                        {"function calling nothing", u"Leaf", "212"},
                        {"function calling another", u"Caller", "221"}};
  for (const Case& c : cases) {
    Script s;
    ASSERT_EQ(s.Compile(Text({"var a, r1, r2: Integer;",
                              "function Leaf: Integer; begin Result := 1; Result := 2; end;",
                              "function Caller: Integer; begin Result := Leaf - 1; Result := Leaf + 1; end;",
                              "begin r1 := Leaf; r2 := Caller; a := 1; a := 2; end."})),
              "");
    s.S.Execute();
    ASSERT_EQ(s.Str(u"a") + s.Str(u"r1") + s.Str(u"r2"), "223") << c.Where;
    TfsStatement* list = s.S.Statement();
    if (c.List) list = dynamic_cast<TfsProcVariable*>(s.S.FindLocal(c.List))->Prog()->Statement();
    std::vector<TObject*> items = list->TakeItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) list->Add(*it);
    s.S.Execute();
    EXPECT_EQ(s.Str(u"a") + s.Str(u"r1") + s.Str(u"r2"), c.Expected) << c.Where;
  }
}

}  // namespace
