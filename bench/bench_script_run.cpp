// One loop in three interpreters: PascalScript (this engine), Lua 5.4 and python3, each doing
// 1,000,000 iterations of integer and float arithmetic, a string concatenation every 1,000
// iterations and a function call per iteration. Lua and python3 run as child processes whose
// wall time is measured (interpreter start-up included, a few milliseconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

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
  script.Lines()->SetText(Utf8ToString(PascalLoop));
  if (!script.Compile()) {
    state.SkipWithError(StringToUtf8(script.ErrorMsg()).c_str());
    return;
  }
  for (auto _ : state) {
    script.Execute();
    if (VarToStr(script.Variables(u"s")).size() != 1000) state.SkipWithError("wrong result");
  }
}
BENCHMARK(BM_PascalScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs an interpreter on a program written to a temporary file; the wall time of the child.
void RunChild(benchmark::State& state, const char* interpreter, const char* program, const char* ext) {
  const std::string file = std::string("/tmp/fs_bench_loop_") + std::to_string(::getpid()) + ext;
  {
    std::ofstream out(file);
    out << program;
  }
  const std::string probe = std::string("command -v ") + interpreter + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    state.SkipWithError((std::string(interpreter) + " is not installed").c_str());
    return;
  }
  const std::string cmd = std::string(interpreter) + " " + file;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) state.SkipWithError("child failed");
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  std::remove(file.c_str());
}

void BM_Lua54Loop(benchmark::State& state) { RunChild(state, "lua5.4", LuaLoop, ".lua"); }
BENCHMARK(BM_Lua54Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Python3Loop(benchmark::State& state) { RunChild(state, "python3", PythonLoop, ".py"); }
BENCHMARK(BM_Python3Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
