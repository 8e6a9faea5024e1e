// The designer window's file commands and options, offscreen:
// - LoadFile and the reload into the views of a 2,000-object template, beside the template
//   load alone (TfrxReport::LoadFromFile) in the same run;
// - SaveFile of that report to its file, beside TfrxReport::SaveToFile alone, and the two
//   alternately on the same report, in pairs;
// - RestoreState from a stored set of options and placements.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/CpuClock.h"
#include "bench/DesignerBench.h"
#include "bench/DesignerBigPage.h"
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

// SaveFile and the report's own SaveToFile alternately, in pairs of blocks (the designer's
// first in every other pair), on the one report the designer is open on, with the ratio of
// each pair's processor times. The two benchmarks above each load a report of their own: on a
// shared machine the speed drifts between their runs, and where the 2,000 objects of each
// report lie in the heap (after the designers of the earlier repetitions) changes the writing
// time by more than the designer adds to it. Neighbouring blocks on the same objects compare
// only what SaveFile does beyond writing the template. Reports the medians of each side's
// time per save and of the pairs' ratios.
void BM_Designer_SaveFilePairs(benchmark::State& state) {
  constexpr int kPairs = 40, kSaves = 10;
  TfrxReport report(nullptr);
  TfrxDesignerForm* d = OpenToSave(report);
  const String peerFile = Folder() + u"saved-report.do3";
  for (auto _ : state) {
    std::vector<double> designer, peer, ratio;
    for (int p = 0; p < kPairs; ++p) {
      double ms[2] = {0, 0};
      for (int side = 0; side < 2; ++side) {
        const bool designerNow = (side == 0) == (p % 2 == 0);
        const double start = ThreadCpuMs();
        for (int i = 0; i < kSaves; ++i) {
          if (designerNow) d->SaveFile(false, false);
          else report.SaveToFile(peerFile);
        }
        ms[designerNow ? 0 : 1] = (ThreadCpuMs() - start) / kSaves;
      }
      designer.push_back(ms[0]);
      peer.push_back(ms[1]);
      ratio.push_back(ms[0] / ms[1]);
    }
    state.counters["designer_cpu_ms"] = Median(designer);
    state.counters["peer_cpu_ms"] = Median(peer);
    state.counters["ratio"] = Median(ratio);
  }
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
