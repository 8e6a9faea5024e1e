// The preview control over a 1,000-page prepared list report held in memory (offscreen):
// creating the control (1000 x 800) and Init until the first page is painted in the back
// buffer; a full repaint at zoom 1 with two pages in view; wheel-scrolling through all pages
// (the most rebuilt pages held at once against PagesInCache); opening the report saved as
// ".fp3" and painting its first page. The preview window: the report's ShowPreparedReport
// (modeless) from the window's creation to the first page painted; the font box's list of
// every installed family.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/ListDocument.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxPreview.h"
#include "tests/report/engine/PreviewFixture.h"

namespace {

struct TPreviewBench {
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;

  explicit TPreviewBench(int PageCount) {
    Report = previewfix::NewQuietReport(Pages);
    Report->Engine()->SetFinalPass(true);
    TListSource source = AddListSource(Report.get(), 5, 140, true);
    PrepareListPages(Pages, source, PageCount, 40);
  }
};

struct TShownPreview {
  TfrxPreview* Preview = nullptr;
  std::unique_ptr<TForm> Form = previewfix::NewPreviewForm(Preview);
  explicit TShownPreview(TfrxReport* Report) {
    Report->SetPreview(Preview);
    Preview->Init();
    Preview->Workspace()->Repaint();
  }
};

void BM_Preview_CreateAndInitToFirstPaint(benchmark::State& state) {
  TPreviewBench b(1000);
  for (auto _ : state) {
    TShownPreview shown(b.Report.get());
    benchmark::DoNotOptimize(shown.Preview->PageCount());
    state.PauseTiming();
    b.Report->SetPreview(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Preview_CreateAndInitToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Preview_RepaintTwoPagesAtZoom1(benchmark::State& state) {
  TPreviewBench b(1000);
  TShownPreview shown(b.Report.get());
  TfrxPreviewWorkspace* w = shown.Preview->Workspace();
  // Between pages 10 and 11: the bottom of one and the top of the next in view.
  w->SetVertPosition(w->PageList()->Items(10)->OffsetY - 400);
  for (auto _ : state) w->Repaint();
  state.counters["pages in view"] = 2;
}
BENCHMARK(BM_Preview_RepaintTwoPagesAtZoom1)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Preview_WheelThroughAllPages(benchmark::State& state) {
  TPreviewBench b(1000);
  TShownPreview shown(b.Report.get());
  TfrxPreviewWorkspace* w = shown.Preview->Workspace();
  Integer maxCached = 0;
  for (auto _ : state) {
    w->SetVertPosition(0);
    while (w->VertPosition() < w->VertRange() - w->VertPage()) {
      for (int k = 0; k < 60; ++k) shown.Preview->MouseWheelScroll(-120, false, false);
      w->Repaint();
      maxCached = std::max(maxCached, b.Pages->PageCacheCount());
    }
  }
  state.counters["max cached pages"] = maxCached;
  state.counters["PagesInCache"] = b.Report->PreviewOptions()->FPagesInCache;
}
BENCHMARK(BM_Preview_WheelThroughAllPages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Preview_OpenFp3AndPaintFirstPage(benchmark::State& state) {
  const std::string file = (std::filesystem::temp_directory_path() / "fenwic-bench-preview.fp3").string();
  {
    TPreviewBench b(1000);
    b.Pages->SaveToFile(Utf8ToString(file));
  }
  for (auto _ : state) {
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    TShownPreview shown(&report);
    shown.Preview->LoadFromFile(Utf8ToString(file));
    shown.Preview->Workspace()->Repaint();
    benchmark::DoNotOptimize(shown.Preview->PageCount());
    state.PauseTiming();
    report.SetPreview(nullptr);
    state.ResumeTiming();
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_Preview_OpenFp3AndPaintFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreviewWindow_ShowPreparedReportToFirstPaint(benchmark::State& state) {
  TPreviewBench b(1000);
  b.Report->PreviewOptions()->FModal = false;
  b.Report->PreviewOptions()->FMaximized = false;
  for (auto _ : state) {
    b.Report->ShowPreparedReport();
    auto* form = ObjectAs<TfrxPreviewForm>(b.Report->PreviewForm());
    form->PreviewControl()->Workspace()->Repaint();
    benchmark::DoNotOptimize(form->PreviewControl()->PageCount());
    state.PauseTiming();
    delete form;
    b.Report->SetPreview(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PreviewWindow_ShowPreparedReportToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FontComboBox_PopulateList(benchmark::State& state) {
  Application->Initialize();
  // The recent fonts go to a store of the benchmark's own.
  const std::string store = (std::filesystem::temp_directory_path() / "fenwic-bench-fonts.txt").string();
  SetRegistryStoreFileName(Utf8ToString(store));
  TForm form(nullptr);
  auto* box = new TfrxFontComboBox(&form);
  box->SetParent(&form);
  for (auto _ : state) box->PopulateList();
  state.counters["families"] = box->Items()->Count() - (box->Numused() + 1);
  SetRegistryStoreFileName(String());
  std::filesystem::remove(store);
}
BENCHMARK(BM_FontComboBox_PopulateList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
