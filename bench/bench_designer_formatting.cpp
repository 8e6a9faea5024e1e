// The designer window's formatting tool bars and palette, offscreen:
// - Bold on 1,000 selected text objects, with the recorded change (the report's snapshot and
//   the views' refresh); beside it Align Lefts on the same selection, the peer command that
//   records a change the same way;
// - the refresh of the control states after a selection change, for one object and for 1,000;
// - the palette's refresh on a page switch (report page to dialog page and back);
// - inserting a text object drawn on the surface, with its recorded change.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/DesignerBench.h"
#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDesgnWorkspace1.h"

namespace {

// A report of one page with a band of Count text objects and a dialog page; the designer open
// on the report page.
struct TFixture {
  std::unique_ptr<TfrxReport> Report;
  TfrxDesignerForm* D = nullptr;
  TfrxReportPage* Page = nullptr;
  TfrxDialogPage* Dialog = nullptr;
  TfrxBand* Band = nullptr;
  explicit TFixture(int Count) {
    StartDesignerBench();
    Report = NewBenchReport(Page);
    Band = AddBenchBand(Page, Count, 1200);
    Dialog = new TfrxDialogPage(Report.get());
    Dialog->SetName(u"Dialog1");
    D = OpenBenchDesigner(*Report);
    D->SetEditAfterInsert(false);
    D->SetPage(Page);
    ProcessPendingEvents();
  }
  ~TFixture() { CloseBenchDesigner(D); }
  void SelectBand() {
    TList* sel = D->SelectedObjects();
    sel->Clear();
    for (int i = 0; i < Band->Objects()->Count(); ++i) sel->Add(Band->Objects()->Items(i));
  }
};

void BM_DesignerFormatting_Bold1000(benchmark::State& state) {
  TFixture f(1000);
  f.SelectBand();
  for (auto _ : state) f.D->BoldB->Click();
  state.counters["selected"] = f.D->SelectedObjects()->Count();
}
BENCHMARK(BM_DesignerFormatting_Bold1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The peer: a command that changes the same 1,000 objects and records the change alike.
void BM_DesignerFormatting_AlignLeftsPeer1000(benchmark::State& state) {
  TFixture f(1000);
  f.SelectBand();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < f.Band->Objects()->Count(); ++i)
      static_cast<TfrxComponent*>(f.Band->Objects()->Items(i))->SetLeft((i % 50) * 14.0L);
    state.ResumeTiming();
    f.D->AlignLeftsB->Click();
  }
}
BENCHMARK(BM_DesignerFormatting_AlignLeftsPeer1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DesignerFormatting_RefreshOne(benchmark::State& state) {
  TFixture f(1000);
  TList* sel = f.D->SelectedObjects();
  int i = 0;
  for (auto _ : state) {
    sel->Clear();
    sel->Add(f.Band->Objects()->Items(i++ % 1000));
    f.D->UpdateControls();
  }
}
BENCHMARK(BM_DesignerFormatting_RefreshOne)->Unit(benchmark::kMillisecond);

void BM_DesignerFormatting_Refresh1000(benchmark::State& state) {
  TFixture f(1000);
  f.SelectBand();
  for (auto _ : state) f.D->UpdateControls();
  state.counters["selected"] = f.D->SelectedObjects()->Count();
}
BENCHMARK(BM_DesignerFormatting_Refresh1000)->Unit(benchmark::kMillisecond);

// The palette alone on each page switch (the page switch itself is measured elsewhere).
void BM_DesignerFormatting_PaletteRefresh(benchmark::State& state) {
  TFixture f(10);
  bool dialog = false;
  for (auto _ : state) {
    state.PauseTiming();
    dialog = !dialog;
    f.D->SetPage(dialog ? static_cast<TfrxPage*>(f.Dialog) : f.Page);
    state.ResumeTiming();
    f.D->UpdateObjectsToolbar();
  }
  state.counters["buttons"] = f.D->ObjectsTB1->ButtonCount();
}
BENCHMARK(BM_DesignerFormatting_PaletteRefresh)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DesignerFormatting_InsertText(benchmark::State& state) {
  TFixture f(100);
  TDesignerWorkspace* w = f.D->Workspace();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w->SetInsertion(TfrxMemoView::StaticClass(), 80, 18, 0);
    const Integer x = 20 + (n % 20) * 30, y = 40 + (n / 20 % 40) * 20;
    ++n;
    SimulateMouseMove(w, {}, x, y);
    SimulateMouseDown(w, mbLeft, {}, x, y);
    state.ResumeTiming();
    SimulateMouseUp(w, mbLeft, {}, x, y);
  }
  state.counters["objects"] = f.D->Objects()->Count();
}
BENCHMARK(BM_DesignerFormatting_InsertText)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
