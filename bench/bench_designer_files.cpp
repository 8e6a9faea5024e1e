// The designer window's file commands and options, offscreen:
// - LoadFile and the reload into the views of a 2,000-object template, beside the template
//   load alone (TfrxReport::LoadFromFile) in the same run;
// - SaveFile of that report to its file, beside TfrxReport::SaveToFile alone;
// - both again with the designer's and the peer's side alternately, in pairs;
// - RestoreState from a stored set of options and placements.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/DesignerBench.h"
#include "bench/DesignerBigPage.h"
#include "bench/PairedRuns.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace {

String Folder() {
  static const String f = [] {
    const auto p = std::filesystem::temp_directory_path() / ("fenwic-bench-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return Utf8ToString(p.string()) + u"/";
  }();
  return f;
}

// The 2,000-object template, written once.
const String& BigTemplate() {
  static const String file = [] {
    StartDesignerBench();
    TfrxReport r(nullptr);
    auto* data = new TfrxDataPage(&r);
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(&r);
    page->SetName(u"Page1");
    page->SetDefaults();
    FillBigDesignerPage(page);
    const String f = Folder() + u"big.do3";
    r.SaveToFile(f);
    return f;
  }();
  return file;
}

// The options go to a file of the benchmark's own.
void UseOwnStore(TfrxReport& Report) { Report.SetIniFile(Folder() + u"designer.ini"); }

void BM_Designer_LoadFile2000(benchmark::State& state) {
  StartDesignerBench();
  const String file = BigTemplate();
  TfrxReport report(nullptr);
  UseOwnStore(report);
  TfrxDesignerForm* d = OpenBenchDesigner(report);
  for (auto _ : state) d->LoadFile(file, false);
  CloseBenchDesigner(d);
}
BENCHMARK(BM_Designer_LoadFile2000)->Unit(benchmark::kMillisecond);

void Peer_Report_LoadFromFile2000(benchmark::State& state) {
  StartDesignerBench();
  const String file = BigTemplate();
  TfrxReport report(nullptr);
  for (auto _ : state) report.LoadFromFile(file, false);
}
BENCHMARK(Peer_Report_LoadFromFile2000)->Unit(benchmark::kMillisecond);

// A designer on the 2,000-object template loaded into Report, which saves to a file of its own.
TfrxDesignerForm* OpenToSave(TfrxReport& Report) {
  StartDesignerBench();
  UseOwnStore(Report);
  Report.LoadFromFile(BigTemplate());
  TfrxDesignerForm* d = OpenBenchDesigner(Report);
  Report.SetFileName(Folder() + u"saved-designer.do3");
  return d;
}

void BM_Designer_SaveFile2000(benchmark::State& state) {
  TfrxReport report(nullptr);
  TfrxDesignerForm* d = OpenToSave(report);
  for (auto _ : state) d->SaveFile(false, false);
  CloseBenchDesigner(d);
}
BENCHMARK(BM_Designer_SaveFile2000)->Unit(benchmark::kMillisecond);

void Peer_Report_SaveToFile2000(benchmark::State& state) {
  StartDesignerBench();
  TfrxReport report(nullptr);
  report.LoadFromFile(BigTemplate());
  const String file = Folder() + u"saved-report.do3";
  for (auto _ : state) report.SaveToFile(file);
}
BENCHMARK(Peer_Report_SaveToFile2000)->Unit(benchmark::kMillisecond);

// The pairs below run the designer's side and the peer's alternately, in blocks (RunPairs). The
// benchmarks above each run on a report of their own: on a shared machine the speed drifts
// between their runs, and where the 2,000 objects of a report lie in the heap (after the
// designers of the earlier repetitions) changes the time of writing or reading them by more
// than the designer adds to it. Neighbouring blocks compare what the designer adds.
void Untimed() {}
void UntimedSide(bool) {}

// LoadFile with the reload into the views beside LoadFromFile into a second report: both
// make their 2,000 objects anew in the same heap, block after block.
void BM_Designer_LoadFilePairs(benchmark::State& state) {
  StartDesignerBench();
  const String file = BigTemplate();
  TfrxReport report(nullptr), peer(nullptr);
  UseOwnStore(report);
  TfrxDesignerForm* d = OpenBenchDesigner(report);
  for (auto _ : state)
    RunPairs(state, {"designer", "peer", 20, 5}, ThreadCpuMs, Untimed, UntimedSide, [&](bool designerNow) {
      if (designerNow) d->LoadFile(file, false);
      else peer.LoadFromFile(file, false);
    });
  CloseBenchDesigner(d);
}
BENCHMARK(BM_Designer_LoadFilePairs)->Iterations(1)->Unit(benchmark::kMillisecond);

// SaveFile beside the report's own SaveToFile on the one report the designer is open on: the
// same objects, so the pairs compare only what SaveFile does beyond writing the template.
void BM_Designer_SaveFilePairs(benchmark::State& state) {
  TfrxReport report(nullptr);
  TfrxDesignerForm* d = OpenToSave(report);
  const String peerFile = Folder() + u"saved-report.do3";
  for (auto _ : state)
    RunPairs(state, {"designer", "peer", 40, 10}, ThreadCpuMs, Untimed, UntimedSide, [&](bool designerNow) {
      if (designerNow) d->SaveFile(false, false);
      else report.SaveToFile(peerFile);
    });
  CloseBenchDesigner(d);
}
BENCHMARK(BM_Designer_SaveFilePairs)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Designer_RestoreState(benchmark::State& state) {
  StartDesignerBench();
  TfrxReport report(nullptr);
  UseOwnStore(report);
  TfrxDesignerForm* d = OpenBenchDesigner(report);
  // A stored set: what this window writes when it closes.
  d->SaveState();
  for (auto _ : state) d->RestoreState(false, false);
  CloseBenchDesigner(d);
}
BENCHMARK(BM_Designer_RestoreState)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
