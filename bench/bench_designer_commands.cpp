// The designer window's Undo, Redo, alignment and Find Next, offscreen:
// - Undo and Redo on a report of 2,000 objects (40 bands of 50 objects with fonts, frames,
//   display formats, pictures and lines), each with the tabs and the page shown again;
// - Select All and Align Lefts over the 1,000 objects of one band, with the recorded change
//   (the snapshot of the report); Align Lefts alone, and with the window's paint that follows;
// - Find Next across a page of 5,000 text objects that hold no hit, with the "not found"
//   message answered by the test dialog service.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/DesignerBench.h"
#include "bench/DesignerBigPage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "report/designer/frxUndoBuffer.h"

namespace {

// A designer window whose search can be started over without the search dialog.
class TBenchDesigner : public TfrxDesignerForm {
 public:
  using TfrxDesignerForm::TfrxDesignerForm;
  void StartSearch(const String& Text) {
    FSearchText = Text;
    FSearchReplace = false;
    FSearchCase = false;
    FSearchIndex = 0;
  }
};

TBenchDesigner* Open(TfrxReport& Report) { return OpenBenchDesigner<TBenchDesigner>(Report); }

// --- Undo and Redo --------------------------------------------------------------------------

struct TUndoFixture {
  std::unique_ptr<TfrxReport> Report;
  TBenchDesigner* D = nullptr;
  TfrxMemoView* Memo = nullptr;
  TUndoFixture() {
    StartDesignerBench();
    TfrxReportPage* page = nullptr;
    Report = NewBenchReport(page);
    FillBigDesignerPage(page);
    D = Open(*Report);
    // One change to go back and forth over.
    Memo = ObjectAs<TfrxMemoView>(static_cast<TObject*>(page->AllObjects()->Items(1)));
    if (Memo) Memo->SetText(u"changed");
    D->SetModified(true);
  }
  ~TUndoFixture() { CloseBenchDesigner(D); }
};

void BM_DesignerCommands_Undo(benchmark::State& state) {
  TUndoFixture f;
  for (auto _ : state) {
    f.D->UndoCmd->Execute();
    state.PauseTiming();
    f.D->RedoCmd->Execute();
    state.ResumeTiming();
  }
  state.counters["objects"] = f.D->Objects()->Count();
}
BENCHMARK(BM_DesignerCommands_Undo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DesignerCommands_Redo(benchmark::State& state) {
  TUndoFixture f;
  for (auto _ : state) {
    state.PauseTiming();
    f.D->UndoCmd->Execute();
    state.ResumeTiming();
    f.D->RedoCmd->Execute();
  }
  state.counters["objects"] = f.D->Objects()->Count();
}
BENCHMARK(BM_DesignerCommands_Redo)->Unit(benchmark::kMillisecond)->Iterations(20);

// --- Select All and Align Lefts ---------------------------------------------------------------

void BM_DesignerCommands_SelectAllAlignLefts1000(benchmark::State& state) {
  StartDesignerBench();
  TfrxReportPage* page = nullptr;
  std::unique_ptr<TfrxReport> report = NewBenchReport(page);
  TfrxBand* band = AddBenchBand(page, 1000, 400);
  TBenchDesigner* d = Open(*report);
  TList* sel = d->SelectedObjects();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < band->Objects()->Count(); ++i)
      static_cast<TfrxComponent*>(band->Objects()->Items(i))->SetLeft((i % 50) * 14.0L);
    // Select All from an object of the band selects the band's objects.
    sel->Clear();
    sel->Add(band->Objects()->Items(1));
    state.ResumeTiming();
    if (d->SelectAllCmd->OnExecute) {
      d->SelectAllCmd->Execute();
    } else {
      sel->Clear();
      for (int i = 0; i < band->Objects()->Count(); ++i) sel->Add(band->Objects()->Items(i));
      d->OnSelectionChanged(d);
    }
    d->AlignLeftsB->Click();
  }
  state.counters["selected"] = sel->Count();
  CloseBenchDesigner(d);
}
BENCHMARK(BM_DesignerCommands_SelectAllAlignLefts1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Align Lefts alone over the same 1,000 objects, selected without the selection broadcast:
// the command and its recorded change (snapshot, surface, inspector and report tree). Painted:
// with the window's next paint, which the change leaves to the event loop (the design surface
// with its 1,000 selected objects, the inspector and the report tree).
void AlignLefts1000(benchmark::State& state, bool Painted) {
  StartDesignerBench();
  TfrxReportPage* page = nullptr;
  std::unique_ptr<TfrxReport> report = NewBenchReport(page);
  TfrxBand* band = AddBenchBand(page, 1000, 400);
  TBenchDesigner* d = Open(*report);
  TList* sel = d->SelectedObjects();
  for (auto _ : state) {
    state.PauseTiming();
    sel->Clear();
    for (int i = 0; i < band->Objects()->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(band->Objects()->Items(i));
      c->SetLeft((i % 50) * 14.0L);
      sel->Add(c);
    }
    if (Painted) ProcessPendingEvents();
    state.ResumeTiming();
    d->AlignLeftsB->Click();
    if (Painted) ProcessPendingEvents();
  }
  state.counters["selected"] = sel->Count();
  CloseBenchDesigner(d);
}

void BM_DesignerCommands_AlignLefts1000(benchmark::State& state) { AlignLefts1000(state, false); }
BENCHMARK(BM_DesignerCommands_AlignLefts1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DesignerCommands_AlignLefts1000Painted(benchmark::State& state) { AlignLefts1000(state, true); }
BENCHMARK(BM_DesignerCommands_AlignLefts1000Painted)->Unit(benchmark::kMillisecond)->Iterations(20);

// --- Find Next ----------------------------------------------------------------------------------

void BM_DesignerCommands_FindNextNoHit5000(benchmark::State& state) {
  StartDesignerBench();
  TfrxReportPage* page = nullptr;
  std::unique_ptr<TfrxReport> report = NewBenchReport(page);
  page->SetPaperHeight(3000);
  for (int b = 0; b < 100; ++b) {
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band" + IntToStr(b + 1));
    band->SetTop(b * 30.0L);
    band->SetHeight(24);
    for (int m = 0; m < 50; ++m) {
      auto* memo = new TfrxMemoView(band);
      memo->SetName(u"Memo" + IntToStr(b * 50 + m + 1));
      memo->SetBounds(m * 14.0L, 2, 13, 20);
      memo->SetText(u"[Report.\"field" + IntToStr(m) + u"\"] Größe " + IntToStr(b));
    }
  }
  TBenchDesigner* d = Open(*report);
  TTestDialogResponder dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    d->StartSearch(u"no such text");
    state.ResumeTiming();
    d->FindNextCmdClick(d);
  }
  state.counters["objects"] = d->Objects()->Count();
  state.counters["messages"] = static_cast<double>(dialogs.Shown().size());
  CloseBenchDesigner(d);
}
BENCHMARK(BM_DesignerCommands_FindNextNoHit5000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
