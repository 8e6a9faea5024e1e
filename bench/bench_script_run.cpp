// One loop in three interpreters: PascalScript (this engine), Lua 5.4 and python3, each doing
// 1,000,000 iterations of integer and float arithmetic, a string concatenation every 1,000
// iterations and a function call per iteration. Lua and python3 run as child processes whose
// wall time is measured (interpreter start-up included, a few milliseconds). Then the cost of
// one evaluation of a small expression as the report engine makes it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/OneProcessor.h"
#include "bench/bench_script_util.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iinterpreter.h"

namespace {

const char* const PascalLoop = R"(function F(x: Integer): Integer;
begin
  Result := x + 1;
end;
var i, a: Integer; d: Double; s: String;
begin
  a := 0; d := 0; s := '';
  for i := 1 to 1000000 do
  begin
    a := (a + i * 3) mod 1000;
    d := d + i * 0.5;
    if i mod 1000 = 0 then s := s + 'x';
    a := F(a);
  end;
end.
)";

const char* const LuaLoop = R"(local function f(x) return x + 1 end
local a, d, s = 0, 0.0, ""
for i = 1, 1000000 do
  a = (a + i * 3) % 1000
  d = d + i * 0.5
  if i % 1000 == 0 then s = s .. "x" end
  a = f(a)
end
if #s ~= 1000 then os.exit(1) end
)";

const char* const PythonLoop = R"(def f(x):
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
    assert len(s) == 1000

main()
)";

void BM_PascalScriptLoop(benchmark::State& state) {
  TfsScript script;
  script.AddRTTI();
  if (!bench_script::CompileOrSkip(state, script, Utf8ToString(PascalLoop))) return;
  for (auto _ : state) {
    script.Execute();
    if (VarToStr(script.Variables(u"s")).size() != 1000) state.SkipWithError("wrong result");
  }
}
BENCHMARK(BM_PascalScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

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

void BM_Lua54Loop(benchmark::State& state) { bench_script::RunChild(state, "lua5.4", LuaLoop, ".lua"); }
BENCHMARK(BM_Lua54Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Python3Loop(benchmark::State& state) { bench_script::RunChild(state, "python3", PythonLoop, ".py"); }
BENCHMARK(BM_Python3Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN_ON_ONE_PROCESSOR();
