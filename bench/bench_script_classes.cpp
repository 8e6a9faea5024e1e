// Scripts using the class library: a PascalScript program fills a TStringList with 100,000
// strings, sorts it, finds 10,000 of them and saves the list to a TMemoryStream; python3 does
// the same with a list, sort, bisect and io.StringIO as a child process whose wall time is
// measured (start-up included), as the script run-time benchmark does. Also 100,000 OnClick
// events of a host object dispatched to a script procedure.
#include <benchmark/benchmark.h>

#include "bench/OneProcessor.h"
#include "bench/bench_script_util.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "script/host/fs_ievents.h"
#include "script/fs_iinterpreter.h"

namespace {

const char* const PascalLists = R"(var SL: TStringList; M: TMemoryStream; i, found, idx: Integer;
begin
  SL := TStringList.Create;
  for i := 0 to 99999 do
    SL.Add('key' + IntToStr((i * 7919) mod 100003));
  SL.Sort;
  SL.Sorted := True;
  found := 0;
  for i := 0 to 9999 do
    if SL.Find('key' + IntToStr((i * 7919) mod 100003), idx) then found := found + 1;
  M := TMemoryStream.Create;
  SL.SaveToStream(M);
  SL.Free;
  M.Free;
end.
)";

const char* const PythonLists = R"(import bisect, io

def main():
    sl = []
    for i in range(100000):
        sl.append('key' + str((i * 7919) % 100003))
    sl.sort()
    found = 0
    for i in range(10000):
        k = 'key' + str((i * 7919) % 100003)
        j = bisect.bisect_left(sl, k)
        if j < len(sl) and sl[j] == k:
            found += 1
    m = io.StringIO()
    for s in sl:
        m.write(s)
        m.write('\r\n')
    assert found == 10000

main()
)";

void BM_PascalScriptStringList(benchmark::State& state) {
  TfsScript script;
  script.AddRTTI();
  if (!bench_script::CompileOrSkip(state, script, Utf8ToString(PascalLists))) return;
  for (auto _ : state) {
    script.Execute();
    if (script.Variables(u"found").AsInteger() != 10000) state.SkipWithError("wrong result");
  }
}
BENCHMARK(BM_PascalScriptStringList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Python3StringList(benchmark::State& state) { bench_script::RunChild(state, "python3", PythonLists, ".py"); }
BENCHMARK(BM_Python3StringList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

class TClicker : public TComponent {
  FENWIC_CLASS(TClicker, TComponent)
 public:
  explicit TClicker(TComponent* AOwner) : TComponent(AOwner) {}
  TNotifyEvent OnClick;
};

}  // namespace

FENWIC_PUBLISHED(TClicker, TComponent) { P.Field(u"OnClick", &TClicker::OnClick); }

namespace {

// One event: the host raises OnClick, the adapter runs a script procedure that counts.
void BM_OnClickToScript(benchmark::State& state) {
  TClicker clicker(nullptr);
  TfsScript script;
  script.AddRTTI();
  if (TfsClassVariable* c = script.AddClass(TClicker::StaticClass(), u"TComponent"))
    c->AddEvent(u"OnClick", TfsNotifyEvent::Make);
  script.AddObject(u"Clicker", &clicker);
  if (!bench_script::CompileOrSkip(
          state, script,
          u"var n: Integer;\r\nprocedure Clicked(Sender: TObject);\r\nbegin\r\n  n := n + 1;\r\nend;\r\n"
          u"begin\r\n  n := 0;\r\n  Clicker.OnClick := @Clicked;\r\nend.\r\n"))
    return;
  script.Execute();
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) clicker.OnClick(&clicker);
  }
  if (script.Variables(u"n").AsInt64() != static_cast<Int64>(state.iterations()) * 100000)
    state.SkipWithError("the handler did not run once per event");
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_OnClickToScript)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN_ON_ONE_PROCESSOR();
