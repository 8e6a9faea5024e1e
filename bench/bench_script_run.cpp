// Five programs in the four script languages of this engine and in Lua 5.4 (and the first one
// in python3), each side timing only the run:
//   Loop   1,000,000 iterations of integer and float arithmetic, a string concatenation every
//          1,000 iterations and a function call per iteration;
//   Fib    the recursive Fibonacci function of 27;
//   Append 100,000 appends of a short text to a string;
//   Sort   100,000 numbers of a fixed pseudo-random sequence in an array, sorted with a quick
//          sort written in the language, then summed;
//   Props  a host object's properties read and written 1,000,000 times: a report memo's Left
//          and Top in the script languages, in Lua a table whose __index and __newindex keep
//          the values in a second table.
// A script is compiled once, then run per iteration; its time is the run alone. The Lua and
// python programs run as child processes that time themselves (os.clock, time.process_time:
// the processor time of the run) and print their result and that time; the child's start and
// its compiling are not counted. Their figure compares with the CPU column of the scripts'
// benchmarks (on a busy machine the wall time of a run grows while its processor time does not).
// Each program's result (the loop's values, the Fibonacci value, the string's length, the
// sorted array's sum and its first and last elements, the final property values) is checked
// against the value computed here in C++ and shown as the benchmark's label; a wrong result
// fails the benchmark. Compiling is measured apart: a generated 1,000-line PascalScript
// program of the same functions beside Lua's loadfile of its Lua twin. Then the cost of one
// evaluation of a small expression as the report engine makes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/OneProcessor.h"
#include "bench/bench_script_util.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "script/fs_iinterpreter.h"
#include "script/host/fs_ihoststartup.h"

namespace {

// ---------------------------------------------------------------------------------------
// The programs. A script leaves its result in global variables (R1, R2, R3) that the
// benchmark reads after the run; a Lua or python program prints "<result>\t<seconds>".

struct TProgram {
  const char* Name;
  const char* Pascal;
  const char* Cpp;
  const char* Basic;
  const char* JScript;
  const char* Lua;
  const char* Python;  // nullptr: none
  // The result names: the globals whose values, joined by blanks, form the result.
  std::vector<const char16_t*> Results;
  bool HostObject;  // the program reaches Memo1 of a report
};

const char* const PascalLoop = R"(function F(x: Integer): Integer;
begin
  Result := x + 1;
end;
var i, a: Integer; d: Double; s: String; R1, R2: Variant;
begin
  a := 0; d := 0; s := '';
  for i := 1 to 1000000 do
  begin
    a := (a + i * 3) mod 1000;
    d := d + i * 0.5;
    if i mod 1000 = 0 then s := s + 'x';
    a := F(a);
  end;
  R1 := a; R2 := Length(s);
end.
)";

const char* const CppLoop = R"(int F(int x) { return x + 1; }
int i, a; double d; string s; Variant R1, R2;
{
  a = 0; d = 0; s = "";
  for (i = 1; i <= 1000000; i++) {
    a = (a + i * 3) % 1000;
    d = d + i * 0.5;
    if (i % 1000 == 0) s = s + "x";
    a = F(a);
  }
  R1 = a; R2 = Length(s);
}
)";

const char* const BasicLoop = R"(Function F(x)
  Return x + 1
End Function
Dim i, a, d, s
a = 0
d = 0
s = ""
For i = 1 To 1000000
  a = (a + i * 3) mod 1000
  d = d + i * 0.5
  If i mod 1000 = 0 Then s = s & "x"
  a = F(a)
Next
R1 = a
R2 = Length(s)
)";

const char* const JScriptLoop = R"(function F(x) { return x + 1; }
var i, a, d, s;
a = 0; d = 0; s = "";
for (i = 1; i <= 1000000; i++) {
  a = (a + i * 3) % 1000;
  d = d + i * 0.5;
  if (i % 1000 == 0) s = s + "x";
  a = F(a);
}
R1 = a; R2 = Length(s);
)";

const char* const LuaLoop = R"(local t0 = os.clock()
local function f(x) return x + 1 end
local a, d, s = 0, 0.0, ""
for i = 1, 1000000 do
  a = (a + i * 3) % 1000
  d = d + i * 0.5
  if i % 1000 == 0 then s = s .. "x" end
  a = f(a)
end
local t = os.clock() - t0
print(a .. " " .. #s .. "\t" .. t)
)";

const char* const PythonLoop = R"(import time
def f(x):
    return x + 1

def main():
    a = 0
    d = 0.0
    s = ""
    for i in range(1, 1000001):
        a = (a + i * 3) % 1000
        d = d + i * 0.5
        if i % 1000 == 0:
            s = s + "x"
        a = f(a)
    return a, s

t0 = time.process_time()
a, s = main()
t = time.process_time() - t0
print("%d %d\t%f" % (a, len(s), t))
)";

const char* const PascalFib = R"(function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
var R1: Variant;
begin
  R1 := Fib(27);
end.
)";

const char* const CppFib = R"(int Fib(int n) { if (n < 2) return n; else return Fib(n - 1) + Fib(n - 2); }
Variant R1;
{
  R1 = Fib(27);
}
)";

const char* const BasicFib = R"(Function Fib(n)
  If n < 2 Then
    Return n
  Else
    Return Fib(n - 1) + Fib(n - 2)
  End If
End Function
R1 = Fib(27)
)";

const char* const JScriptFib = R"(function Fib(n) { if (n < 2) return n; else return Fib(n - 1) + Fib(n - 2); }
R1 = Fib(27);
)";

const char* const LuaFib = R"(local t0 = os.clock()
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local r = fib(27)
local t = os.clock() - t0
print(r .. "\t" .. t)
)";

const char* const PascalAppend = R"(var i: Integer; s: String; R1: Variant;
begin
  s := '';
  for i := 1 to 100000 do s := s + 'abc';
  R1 := Length(s);
end.
)";

const char* const CppAppend = R"(int i; string s; Variant R1;
{
  s = "";
  for (i = 1; i <= 100000; i++) s = s + "abc";
  R1 = Length(s);
}
)";

const char* const BasicAppend = R"(Dim i, s
s = ""
For i = 1 To 100000
  s = s & "abc"
Next
R1 = Length(s)
)";

const char* const JScriptAppend = R"(var i, s;
s = "";
for (i = 1; i <= 100000; i++) s = s + "abc";
R1 = Length(s);
)";

// Lua builds a long string in a table of parts joined once: appending to a Lua string copies
// it whole each time (100,000 appends of this text take tens of seconds).
const char* const LuaAppend = R"(local t0 = os.clock()
local parts = {}
for i = 1, 100000 do parts[#parts + 1] = "abc" end
local s = table.concat(parts)
local t = os.clock() - t0
print(#s .. "\t" .. t)
)";

const char* const PascalSort = R"(var a: array[0..99999] of Integer;
procedure QSort(lo, hi: Integer);
var i, j, p, t: Integer;
begin
  i := lo; j := hi; p := a[(lo + hi) div 2];
  repeat
    while a[i] < p do i := i + 1;
    while a[j] > p do j := j - 1;
    if i <= j then
    begin
      t := a[i]; a[i] := a[j]; a[j] := t;
      i := i + 1; j := j - 1;
    end;
  until i > j;
  if lo < j then QSort(lo, j);
  if i < hi then QSort(i, hi);
end;
var i, x, total: Integer; R1, R2, R3: Variant;
begin
  x := 1;
  for i := 0 to 99999 do
  begin
    x := (x * 75 + 74) mod 65537;
    a[i] := x mod 10000;
  end;
  QSort(0, 99999);
  total := 0;
  for i := 0 to 99999 do total := total + a[i];
  R1 := total; R2 := a[0]; R3 := a[99999];
end.
)";

const char* const CppSort = R"(int a[100000];
void QSort(int lo, int hi) {
  int i, j, p, t;
  i = lo; j = hi; p = a[(lo + hi) div 2];
  do {
    while (a[i] < p) i++;
    while (a[j] > p) j--;
    if (i <= j) { t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
  } while (i <= j);
  if (lo < j) QSort(lo, j);
  if (i < hi) QSort(i, hi);
}
int i, x, total; Variant R1, R2, R3;
{
  x = 1;
  for (i = 0; i < 100000; i++) { x = (x * 75 + 74) % 65537; a[i] = x % 10000; }
  QSort(0, 99999);
  total = 0;
  for (i = 0; i < 100000; i++) total = total + a[i];
  R1 = total; R2 = a[0]; R3 = a[99999];
}
)";

const char* const BasicSort = R"(Dim a[100000]
Sub QSort(lo, hi)
  Dim i, j, p, t
  i = lo
  j = hi
  p = a[(lo + hi) \ 2]
  Do
    While a[i] < p
      i = i + 1
    Wend
    While a[j] > p
      j = j - 1
    Wend
    If i <= j Then
      t = a[i]
      a[i] = a[j]
      a[j] = t
      i = i + 1
      j = j - 1
    End If
  Loop Until i > j
  If lo < j Then QSort(lo, j)
  If i < hi Then QSort(i, hi)
End Sub
Dim i, x, total
x = 1
For i = 0 To 99999
  x = (x * 75 + 74) mod 65537
  a[i] = x mod 10000
Next
QSort(0, 99999)
total = 0
For i = 0 To 99999
  total = total + a[i]
Next
R1 = total
R2 = a[0]
R3 = a[99999]
)";

const char* const JScriptSort = R"(var a[100000];
function QSort(lo, hi) {
  var i, j, p, t;
  i = lo; j = hi; p = a[(lo + hi) div 2];
  do {
    while (a[i] < p) i++;
    while (a[j] > p) j--;
    if (i <= j) { t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
  } while (i <= j);
  if (lo < j) QSort(lo, j);
  if (i < hi) QSort(i, hi);
}
var i, x, total;
x = 1;
for (i = 0; i < 100000; i++) { x = (x * 75 + 74) % 65537; a[i] = x % 10000; }
QSort(0, 99999);
total = 0;
for (i = 0; i < 100000; i++) total = total + a[i];
R1 = total; R2 = a[0]; R3 = a[99999];
)";

const char* const LuaSort = R"(local t0 = os.clock()
local a = {}
local x = 1
for i = 1, 100000 do
  x = (x * 75 + 74) % 65537
  a[i] = x % 10000
end
local function qsort(lo, hi)
  local i, j = lo, hi
  local p = a[(lo + hi) // 2]
  repeat
    while a[i] < p do i = i + 1 end
    while a[j] > p do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i = i + 1; j = j - 1
    end
  until i > j
  if lo < j then qsort(lo, j) end
  if i < hi then qsort(i, hi) end
end
qsort(1, 100000)
local sum = 0
for i = 1, 100000 do sum = sum + a[i] end
local t = os.clock() - t0
print(sum .. " " .. a[1] .. " " .. a[100000] .. "\t" .. t)
)";

const char* const PascalProps = R"(var i: Integer; R1, R2: Variant;
begin
  Memo1.Left := 0; Memo1.Top := 0;
  for i := 1 to 1000000 do
  begin
    Memo1.Left := Memo1.Left + 1;
    Memo1.Top := Memo1.Top + 2;
  end;
  R1 := Memo1.Left; R2 := Memo1.Top;
end.
)";

const char* const CppProps = R"(int i; Variant R1, R2;
{
  Memo1.Left = 0; Memo1.Top = 0;
  for (i = 1; i <= 1000000; i++) {
    Memo1.Left = Memo1.Left + 1;
    Memo1.Top = Memo1.Top + 2;
  }
  R1 = Memo1.Left; R2 = Memo1.Top;
}
)";

const char* const BasicProps = R"(Dim i
Memo1.Left = 0
Memo1.Top = 0
For i = 1 To 1000000
  Memo1.Left = Memo1.Left + 1
  Memo1.Top = Memo1.Top + 2
Next
R1 = Memo1.Left
R2 = Memo1.Top
)";

const char* const JScriptProps = R"(var i;
Memo1.Left = 0; Memo1.Top = 0;
for (i = 1; i <= 1000000; i++) {
  Memo1.Left = Memo1.Left + 1;
  Memo1.Top = Memo1.Top + 2;
}
R1 = Memo1.Left; R2 = Memo1.Top;
)";

const char* const LuaProps = R"(local t0 = os.clock()
local store = {left = 0, top = 0}
local o = setmetatable({}, {
  __index = function(t, k) return store[k] end,
  __newindex = function(t, k, v) store[k] = v end})
for i = 1, 1000000 do
  o.left = o.left + 1
  o.top = o.top + 2
end
local t = os.clock() - t0
print(o.left .. " " .. o.top .. "\t" .. t)
)";

const TProgram Programs[] = {
    {"Loop", PascalLoop, CppLoop, BasicLoop, JScriptLoop, LuaLoop, PythonLoop, {u"R1", u"R2"}, false},
    {"Fib", PascalFib, CppFib, BasicFib, JScriptFib, LuaFib, nullptr, {u"R1"}, false},
    {"Append", PascalAppend, CppAppend, BasicAppend, JScriptAppend, LuaAppend, nullptr, {u"R1"}, false},
    {"Sort", PascalSort, CppSort, BasicSort, JScriptSort, LuaSort, nullptr, {u"R1", u"R2", u"R3"}, false},
    {"Props", PascalProps, CppProps, BasicProps, JScriptProps, LuaProps, nullptr, {u"R1", u"R2"}, true},
};

// ---------------------------------------------------------------------------------------
// The expected results, computed here.

std::string Expected(const std::string& Name) {
  if (Name == "Loop") {
    long a = 0;
    int s = 0;
    for (long i = 1; i <= 1000000; ++i) {
      a = (a + i * 3) % 1000;
      if (i % 1000 == 0) ++s;
      a = a + 1;
    }
    return std::to_string(a) + " " + std::to_string(s);
  }
  if (Name == "Fib") {
    long x = 0, y = 1;
    for (int i = 0; i < 27; ++i) {
      const long z = x + y;
      x = y;
      y = z;
    }
    return std::to_string(x);
  }
  if (Name == "Append") return std::to_string(100000 * 3);
  if (Name == "Sort") {
    std::vector<long> a;
    long x = 1;
    for (int i = 0; i < 100000; ++i) {
      x = (x * 75 + 74) % 65537;
      a.push_back(x % 10000);
    }
    std::sort(a.begin(), a.end());
    long sum = 0;
    for (long v : a) sum += v;
    return std::to_string(sum) + " " + std::to_string(a.front()) + " " + std::to_string(a.back());
  }
  if (Name == "Props") return "1000000 2000000";
  return std::string();
}

// ---------------------------------------------------------------------------------------
// Running.

// As a report program starts: the report model, and the script host the engine's start-up
// starts (forms, dialogs and graphics modules among each script's modules).
struct Started {
  Started() {
    frxClassStartup();
    fsHostStartup();
  }
};

// A compiled program in one language: a plain script, or the script of a report holding a
// memo named Memo1 for the programs that reach it.
class TScriptRun {
 public:
  TScriptRun(const TProgram& P, const char16_t* Language) : FProgram(P) {
    static Started started;
    const String text = Utf8ToString(Source(P, Language));
    if (P.HostObject) {
      FReport = std::make_unique<TfrxReport>(nullptr);
      auto* page = new TfrxReportPage(FReport.get());
      page->SetName(u"Page1");
      auto* band = new TfrxMasterData(page);
      band->SetName(u"MasterData1");
      auto* memo = new TfrxMemoView(band);
      memo->SetName(u"Memo1");
      FReport->SetScriptLanguage(Language);
      FReport->ScriptText()->SetText(text);
      if (!FReport->PrepareScript()) FError = StringToUtf8(FReport->Script()->ErrorMsg());
      FScript = FReport->Script();
    } else {
      FOwn = std::make_unique<TfsScript>();
      FScript = FOwn.get();
      FScript->AddRTTI();
      FScript->SetSyntaxType(Language);
      FScript->Lines()->SetText(text);
      if (!FScript->Compile()) FError = StringToUtf8(FScript->ErrorMsg() + u" at " + FScript->ErrorPos());
    }
  }
  const std::string& Error() const { return FError; }
  void Run() { FScript->Execute(); }
  std::string Result() const {
    std::string r;
    for (const char16_t* n : FProgram.Results) {
      if (!r.empty()) r += ' ';
      r += StringToUtf8(VarToStr(FScript->Variables(n)));
    }
    return r;
  }

 private:
  static const char* Source(const TProgram& P, const char16_t* Language) {
    const String l(Language);
    if (l == u"C++Script") return P.Cpp;
    if (l == u"BasicScript") return P.Basic;
    if (l == u"JScript") return P.JScript;
    return P.Pascal;
  }
  const TProgram& FProgram;
  std::unique_ptr<TfrxReport> FReport;
  std::unique_ptr<TfsScript> FOwn;
  TfsScript* FScript = nullptr;
  std::string FError;
};

void RunScript(benchmark::State& state, const TProgram& P, const char16_t* Language) {
  TScriptRun run(P, Language);
  if (!run.Error().empty()) {
    state.SkipWithError(("compile failed: " + run.Error()).c_str());
    return;
  }
  const std::string expected = Expected(P.Name);
  for (auto _ : state) {
    run.Run();
    state.PauseTiming();
    const std::string got = run.Result();
    if (got != expected) {
      state.SkipWithError(("wrong result: " + got + ", expected " + expected).c_str());
      state.ResumeTiming();
      break;
    }
    state.SetLabel(got);
    state.ResumeTiming();
  }
}

void RunPeer(benchmark::State& state, const char* Interpreter, const char* Program, const char* Ext,
             const std::string& Expected) {
  bench_script::RunSelfTimedChild(state, Interpreter, Program, Ext, Expected);
}

const bool Registered = [] {
  const char16_t* const languages[] = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"};
  for (const TProgram& p : Programs) {
    for (const char16_t* l : languages) {
      const std::string name = std::string(p.Name) + "/" + StringToUtf8(l);
      benchmark::RegisterBenchmark(name.c_str(), [&p, l](benchmark::State& s) { RunScript(s, p, l); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    }
    const std::string expected = Expected(p.Name);
    benchmark::RegisterBenchmark((std::string(p.Name) + "/Lua54").c_str(),
                                 [&p, expected](benchmark::State& s) { RunPeer(s, "lua5.4", p.Lua, ".lua", expected); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    if (p.Python)
      benchmark::RegisterBenchmark(
          (std::string(p.Name) + "/Python3").c_str(),
          [&p, expected](benchmark::State& s) { RunPeer(s, "python3", p.Python, ".py", expected); })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(5);
  }
  return true;
}();

// ---------------------------------------------------------------------------------------
// Compiling: a 1,000-line program of the same functions, in PascalScript and in Lua.

std::string PascalFunctions(int k) {
  const std::string n = std::to_string(k);
  return "function F" + n + "(x: Integer): Integer;\nbegin\n  Result := x + 1;\nend;\n"
         "function Fib" + n + "(n: Integer): Integer;\nbegin\n"
         "  if n < 2 then Result := n else Result := Fib" + n + "(n - 1) + Fib" + n + "(n - 2);\nend;\n"
         "procedure QSort" + n + "(lo, hi: Integer);\nvar i, j, p, t: Integer;\nbegin\n"
         "  i := lo; j := hi; p := a[(lo + hi) div 2];\n  repeat\n"
         "    while a[i] < p do i := i + 1;\n    while a[j] > p do j := j - 1;\n"
         "    if i <= j then\n    begin\n      t := a[i]; a[i] := a[j]; a[j] := t;\n"
         "      i := i + 1; j := j - 1;\n    end;\n  until i > j;\n"
         "  if lo < j then QSort" + n + "(lo, j);\n  if i < hi then QSort" + n + "(i, hi);\nend;\n"
         "procedure Append" + n + "(var s: String; k: Integer);\nvar i: Integer;\nbegin\n"
         "  for i := 1 to k do s := s + 'abc';\nend;\n";
}

// The twin: the functions are fields of a table (a chunk takes at most 200 local names).
std::string LuaFunctions(int k) {
  const std::string n = std::to_string(k);
  return "function M.f" + n + "(x)\n  return x + 1\nend\n"
         "function M.fib" + n + "(n)\n  if n < 2 then return n end\n  return M.fib" + n + "(n - 1) + M.fib" + n +
         "(n - 2)\nend\n"
         "function M.qsort" + n + "(lo, hi)\n  local i, j = lo, hi\n  local p = a[(lo + hi) // 2]\n"
         "  repeat\n    while a[i] < p do i = i + 1 end\n    while a[j] > p do j = j - 1 end\n"
         "    if i <= j then\n      a[i], a[j] = a[j], a[i]\n      i = i + 1; j = j - 1\n    end\n"
         "  until i > j\n  if lo < j then M.qsort" + n + "(lo, j) end\n  if i < hi then M.qsort" + n +
         "(i, hi) end\nend\n"
         "function M.append" + n + "(s, k)\n  for i = 1, k do s = s .. 'abc' end\n  return s\nend\n";
}

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Function groups added until the program has about Target lines; the ending is added last.
std::string Generate(int Target, const std::string& Head, const std::string& Tail, std::string (*Group)(int)) {
  std::string s = Head;
  for (int k = 0; Lines(s) + Lines(Group(k)) + Lines(Tail) <= Target; ++k) s += Group(k);
  return s + Tail;
}

void BM_CompileFunctions1000Lines(benchmark::State& state) {
  const String text = Utf8ToString(Generate(1000, "var a: array[0..99] of Integer;\n", "begin\nend.\n", PascalFunctions));
  for (auto _ : state) {
    TfsScript script;
    script.AddRTTI();
    script.Lines()->SetText(text);
    if (!script.Compile()) {
      state.SkipWithError(StringToUtf8(script.ErrorMsg() + u" at " + script.ErrorPos()).c_str());
      break;
    }
  }
  Integer n = 0;
  for (Char c : text)
    if (c == u'\n') ++n;
  state.counters["lines"] = n;
}
BENCHMARK(BM_CompileFunctions1000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Lua54LoadFile1000Lines(benchmark::State& state) {
  const std::string twin = Generate(1000, "local a = {}\nlocal M = {}\n", "return M\n", LuaFunctions);
  const std::string file = "/tmp/fs_bench_twin_" + std::to_string(::getpid()) + ".lua";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(twin.c_str(), f);
    std::fclose(f);
  }
  const std::string driver = "local t0 = os.clock()\nlocal f = assert(loadfile('" + file +
                             "'))\nlocal t = os.clock() - t0\nprint('loaded\\t' .. t)\n";
  bench_script::RunSelfTimedChild(state, "lua5.4", driver.c_str(), ".lua", "loaded");
  state.counters["lines"] = Lines(twin);
  std::remove(file.c_str());
}
BENCHMARK(BM_Lua54LoadFile1000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---------------------------------------------------------------------------------------
// What the report engine does for every object of every record: a small expression compiled
// once as a function of a second script whose parent is the report's script, then read once
// per record after the host has put the record's values into the script's variables. One
// benchmark iteration is one record: the time per iteration is the cost of one evaluation.
struct TReportScripts {
  TfsScript main;
  TfsScript cache;
  TfsCustomVariable* qty = nullptr;
  TfsCustomVariable* price = nullptr;
  TfsCustomVariable* first = nullptr;
  TfsCustomVariable* last = nullptr;
  TfsCustomVariable* product = nullptr;
  TfsCustomVariable* fullName = nullptr;
  String error;
  TReportScripts() {
    main.AddRTTI();
    main.AddVariable(u"Qty", u"Integer", Variant(0));
    main.AddVariable(u"Price", u"Double", Variant(0.0));
    main.AddVariable(u"FirstName", u"String", Variant(String()));
    main.AddVariable(u"LastName", u"String", Variant(String()));
    main.Lines()->SetText(u"begin end.");
    if (!main.Compile()) error = main.ErrorMsg();
    main.Execute();
    cache.SetParent(&main);
    cache.Lines()->SetText(
        u"function do3f0: Variant; begin Result := Qty * Price end;\n"
        u"function do3f1: Variant; begin Result := FirstName + ' ' + LastName end;\n"
        u"begin end.");
    if (error.empty() && !cache.Compile()) error = cache.ErrorMsg();
    qty = main.FindLocal(u"Qty");
    price = main.FindLocal(u"Price");
    first = main.FindLocal(u"FirstName");
    last = main.FindLocal(u"LastName");
    product = cache.FindLocal(u"do3f0");
    fullName = cache.FindLocal(u"do3f1");
  }
};

constexpr int kRecords = 100000;

void BM_ScriptExpressionProduct(benchmark::State& state) {
  TReportScripts s;
  if (!s.error.empty() || !s.product) {
    state.SkipWithError("compile failed");
    return;
  }
  double sum = 0;
  int i = 0;
  for (auto _ : state) {
    s.qty->SetValue(Variant(i % 50 + 1));
    s.price->SetValue(Variant(0.25 * (i % 400)));
    sum += s.product->Value().AsDouble();
    ++i;
  }
  if (sum <= 0) state.SkipWithError("wrong result");
}
BENCHMARK(BM_ScriptExpressionProduct)->Iterations(kRecords);

void BM_ScriptExpressionConcat(benchmark::State& state) {
  TReportScripts s;
  if (!s.error.empty() || !s.fullName) {
    state.SkipWithError("compile failed");
    return;
  }
  const String firsts[4] = {u"Anna", u"Boris", u"Clara", u"Dmitri"};
  const String lasts[3] = {u"Smith", u"Ivanova", u"Lee"};
  std::size_t total = 0;
  int i = 0;
  for (auto _ : state) {
    s.first->SetValue(Variant(firsts[i % 4]));
    s.last->SetValue(Variant(lasts[i % 3]));
    total += s.fullName->Value().AsString().size();
    ++i;
  }
  if (total == 0) state.SkipWithError("wrong result");
}
BENCHMARK(BM_ScriptExpressionConcat)->Iterations(kRecords);

// The same product through Evaluate, which compiles the expression on every call (the
// designer's evaluate window), for comparison.
void BM_ScriptEvaluateProduct(benchmark::State& state) {
  TReportScripts s;
  if (!s.error.empty()) {
    state.SkipWithError("compile failed");
    return;
  }
  double sum = 0;
  int i = 0;
  for (auto _ : state) {
    s.qty->SetValue(Variant(i % 50 + 1));
    s.price->SetValue(Variant(0.25 * (i % 400 + 1)));
    sum += s.main.Evaluate(u"Qty * Price").AsDouble();
    ++i;
  }
  if (sum <= 0) state.SkipWithError("wrong result");
}
BENCHMARK(BM_ScriptEvaluateProduct)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN_ON_ONE_PROCESSOR();
