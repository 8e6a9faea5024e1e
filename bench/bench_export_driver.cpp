// The export driver and the preview's object links on a 1,000-page list report (per page 40
// bands of 4 text objects, 200 objects):
// - exporting every page through a filter that does nothing, without a preview
//   (pages_per_second), against rebuilding the same pages alone, the driver's floor;
// - the heap while 10,000 pages are exported (heap_peak_bytes: the most the heap grew at
//   any page end; heap_growth_bytes: what stayed after), one rebuilt page at a time;
// - one ObjectOver on a page of 200 objects: the pointer over nothing (the whole walk) and
//   over the first band's first text (found last).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "bench/ListDocument.h"

namespace {

constexpr int kPages = 1000, kBands = 40, kMemos = 4;

// A report whose status texts can be switched off.
class TBenchReport : public TfrxReport {
 public:
  TBenchReport() : TfrxReport(nullptr) {}
  bool Quiet = false;
  void SetProgressMessage(const String& Value, bool Ishint) override {
    if (!Quiet) TfrxReport::SetProgressMessage(Value, Ishint);
  }
};

struct Document {
  std::unique_ptr<TBenchReport> Report;
  TfrxPreviewPages* Pages = nullptr;

  Document() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TBenchReport>();
    Report->SetShowProgress(false);
    Report->Engine()->SetFinalPass(true);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    PrepareListPages(Pages, AddListSource(Report.get(), kMemos, 170, false), kPages, kBands);
  }
};

Document& Doc() {
  static Document d;
  return d;
}

// Does nothing with what it is handed; samples the heap at every page end.
class TNullFilter : public TfrxCustomExportFilter {
 public:
  TNullFilter() : TfrxCustomExportFilter(NoRegister{}) {
    SetShowDialog(false);
    SetShowProgress(false);
  }
  void ExportObject(TfrxComponent* Obj) override {
    benchmark::DoNotOptimize(Obj);
    ++Objects;
  }
  void FinishPage(TfrxReportPage*, Integer) override {
    if (SampleHeap) PeakHeap = std::max(PeakHeap, mallinfo2().uordblks);
  }
  int64_t Objects = 0;
  bool SampleHeap = false;
  size_t PeakHeap = 0;
};

void BM_ExportPages(benchmark::State& state) {
  Document& d = Doc();
  TNullFilter f;
  int64_t pages = 0;
  for (auto _ : state) {
    if (!d.Pages->Export(&f)) state.SkipWithError("the export failed");
    pages += kPages;
  }
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["objects_per_page"] = static_cast<double>(f.Objects) / static_cast<double>(pages);
}
BENCHMARK(BM_ExportPages)->Unit(benchmark::kMillisecond);

// The floor: the same pages rebuilt (and dropped) without the driver.
void BM_ExportPages_RebuildOnly(benchmark::State& state) {
  Document& d = Doc();
  d.Report->PreviewOptions()->FPagesInCache = 1;
  int64_t pages = 0;
  for (auto _ : state) {
    for (Integer i = 0; i < kPages; ++i) benchmark::DoNotOptimize(d.Pages->GetPage(i));
    pages += kPages;
  }
  d.Report->PreviewOptions()->FPagesInCache = 50;
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportPages_RebuildOnly)->Unit(benchmark::kMillisecond);

void BM_ExportHeap10000Pages(benchmark::State& state) {
  Document& d = Doc();
  double peak = 0, growth = 0;
  for (auto _ : state) {
    TNullFilter f;
    f.SampleHeap = true;
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    f.PeakHeap = before;
    for (int k = 0; k < 10; ++k)
      if (!d.Pages->Export(&f)) state.SkipWithError("the export failed");
    const size_t after = mallinfo2().uordblks;
    peak = std::max(peak, double(f.PeakHeap) - double(before));
    growth = double(after) - double(before);
  }
  state.counters["heap_peak_bytes"] = peak;
  state.counters["heap_growth_bytes"] = growth;
}
BENCHMARK(BM_ExportHeap10000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

void ObjectOverAt(benchmark::State& state, Integer X, Integer Y, const char* Expect) {
  Document& d = Doc();
  d.Pages->GetPage(0);  // the page stays in the cache as it does under the preview
  TfrxView* found = nullptr;
  d.Report->OnMouseOverObject = [&](TfrxView* v) { found = v; };
  for (auto _ : state) {
    TCursor cursor = crDefault;
    d.Pages->ObjectOver(0, X, Y, mbLeft, TShiftState{}, 1, 0, 0, false, cursor);
    benchmark::DoNotOptimize(cursor);
  }
  d.Report->OnMouseOverObject = nullptr;
  const std::string name = found ? StringToUtf8(found->Name()) : std::string("none");
  if (name != Expect) state.SkipWithError(("found " + name).c_str());
  state.counters["objects_on_page"] = static_cast<double>(d.Pages->GetPage(0)->AllObjects()->Count());
}

void BM_ObjectOver_Nothing(benchmark::State& state) { ObjectOverAt(state, 5, 5, "none"); }
BENCHMARK(BM_ObjectOver_Nothing)->Unit(benchmark::kMicrosecond);

// The first band's first text: 10 mm margins, the text at 0 + 2 in the band at 0.
void BM_ObjectOver_FirstText(benchmark::State& state) { ObjectOverAt(state, 40, 42, "Memo1"); }
BENCHMARK(BM_ObjectOver_FirstText)->Unit(benchmark::kMicrosecond);

// The walk alone: the report's two status texts (each processes pending window messages)
// left out.
void BM_ObjectOver_Nothing_WalkOnly(benchmark::State& state) {
  Doc().Report->Quiet = true;
  ObjectOverAt(state, 5, 5, "none");
  Doc().Report->Quiet = false;
}
BENCHMARK(BM_ObjectOver_Nothing_WalkOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
