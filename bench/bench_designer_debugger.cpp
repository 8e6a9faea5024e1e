// The designer's script debugger, offscreen:
// - a PascalScript report whose script runs a loop of 1,000,000 statements, built through the
//   designer's Run with a breakpoint on a line never reached (the line hook called before
//   every statement), beside the same build with no breakpoint (no line hook);
// - code completion after "Memo1.", "Engine." and "Report.Engine." on a report of 200 objects;
// - the processor time of a run paused at a breakpoint for 5 seconds (counter cpu_ms).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench/DesignerBench.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

namespace {

// Line 8 is never reached.
const char16_t* const kLoop[] = {u"var",
                                 u"  i, s: Integer;",
                                 u"begin",
                                 u"  s := 0;",
                                 u"  for i := 1 to 1000000 do",
                                 u"    s := s + 1;",
                                 u"  if s < 0 then",
                                 u"    s := 0;",
                                 u"end."};

// Holds a designer opened on a report with one band, a chosen number of memos and the kLoop
// script. The member order matters: Dialogs comes first, so it can answer boxes during set-up and
// is destroyed last, and Report outlives the designer, which the destructor closes before any
// member goes.
struct TBench {
  // A message box (a script error) is answered at once instead of waiting for a user.
  TTestDialogResponder Dialogs;
  std::unique_ptr<TfrxReport> Report;
  TfrxDesignerForm* Designer = nullptr;

  TBench(Integer Memos) {
    StartDesignerBench();
    TfrxReportPage* page = nullptr;
    Report = NewBenchReport(page);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band1");
    band->SetHeight(40);
    for (Integer i = 1; i <= Memos; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Memo" + IntToStr(i));
      m->SetBounds(0, 0, 50, 20);
    }
    Report->SetScriptLanguage(u"PascalScript");
    Report->ScriptText()->Clear();
    for (const char16_t* l : kLoop) Report->ScriptText()->Add(l);
    Designer = OpenBenchDesigner(*Report);
    Designer->SetPage(nullptr);
    ProcessPendingEvents();
    // The preview closes as soon as the report is built.
    Report->OnEndDoc = [this](TObject*) {
      // The close is queued and not done here, because this handler is called from within the run
      // it would be closing. The preview is looked up when the queued call runs, and may be
      // absent.
      Application->QueueCall([this] {
        if (Report->PreviewForm()) Report->PreviewForm()->Close();
      });
    };
  }
  ~TBench() { CloseBenchDesigner(Designer); }
};

void RunLoop(benchmark::State& State, bool BreakPoint) {
  TBench b(1);
  if (BreakPoint) b.Designer->CodeWindow()->AddBreakPoint(8, String());
  bool built = false;
  // The handler set by TBench is kept and called from the new one; without it the preview would
  // stay open.
  auto endDoc = b.Report->OnEndDoc;
  b.Report->OnEndDoc = [&](TObject* S) {
    built = true;
    endDoc(S);
  };
  for (auto _ : State) b.Designer->RunScriptBClick(b.Designer->RunScriptB);
  // A run counts when the report reached its end and no message box appeared. Otherwise the error
  // shows the code window's message and the text of the first box.
  if (!built || !b.Dialogs.Shown().empty())
    State.SkipWithError(StringToUtf8(u"not built: " + b.Designer->CodeWindow()->Model()->Message() + u" " +
                                     (b.Dialogs.Shown().empty() ? String() : b.Dialogs.Shown()[0].Text))
                            .c_str());
  // An item is one turn of the script's loop, not one executed statement.
  State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_DebuggerRunNoHook(benchmark::State& State) { RunLoop(State, false); }
void BM_DebuggerRunBreakpointNeverReached(benchmark::State& State) { RunLoop(State, true); }

void Complete(benchmark::State& State, const String& Text) {
  // The 200 memos give completion a report of some size to look through.
  TBench b(200);
  TStringList list;
  for (auto _ : State) {
    b.Designer->CodeCompletion(Text, &list);
    benchmark::DoNotOptimize(list.Count());
  }
  // The count after the last pass; a value of 0 would show that completion found nothing.
  State.counters["entries"] = list.Count();
}

void BM_CompletionMemo(benchmark::State& State) { Complete(State, u"Memo1."); }
void BM_CompletionEngine(benchmark::State& State) { Complete(State, u"Engine."); }
void BM_CompletionReportEngine(benchmark::State& State) { Complete(State, u"Report.Engine."); }

// User and system time of the whole process, all threads included. With 1 s and 500,000 µs of user
// time and 250,000 µs of system time it returns 1.75.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PausedFiveSeconds(benchmark::State& State) {
  TBench b(1);
  b.Designer->CodeWindow()->AddBreakPoint(4, String());
  double cpu = 0, wall = 0;
  for (auto _ : State) {
    bool paused = false;
    double cpuStart = 0;
    auto start = std::chrono::steady_clock::now();
    // Both timers are local to this pass, so they have to fire while RunScriptBClick is still
    // running.
    TTimer poll(nullptr), resume(nullptr);
    poll.SetInterval(5);
    poll.SetOnTimer([&](TObject*) {
      // Polls every 5 ms until the script has stopped, and takes the pause just once.
      if (!b.Designer->ScriptStopped() || paused) return;
      paused = true;
      poll.SetEnabled(false);
      // Both clocks start at the pause, which leaves the build before it out of the result.
      start = std::chrono::steady_clock::now();
      cpuStart = CpuSeconds();
      resume.SetEnabled(true);
    });
    resume.SetInterval(5000);
    resume.SetOnTimer([&](TObject*) {
      resume.SetEnabled(false);
      // The readings are taken before the script is stopped, so the work of ending the run isn't
      // counted.
      cpu = CpuSeconds() - cpuStart;
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      b.Designer->StopScriptBClick(b.Designer);
    });
    poll.SetEnabled(true);
    b.Designer->RunScriptBClick(b.Designer->RunScriptB);
  }
  // wall is set in the resume handler alone, so 0 means the five seconds never ran out.
  if (wall == 0)
    State.SkipWithError("the run never paused");
  State.counters["cpu_ms"] = cpu * 1000;
  State.counters["paused_s"] = wall;

}

}  // namespace

BENCHMARK(BM_DebuggerRunNoHook)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DebuggerRunBreakpointNeverReached)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompletionMemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionReportEngine)->Unit(benchmark::kMicrosecond);
// One pass is enough, as it already lasts over five seconds.
BENCHMARK(BM_PausedFiveSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
