// The designer window, offscreen, on a report of 2,000 objects (40 bands of 50 text objects
// with fonts, frames and display formats, plus pictures and lines): DesignReport (modeless)
// until the design surface has painted the page once, and one recorded change (Modified set
// by nobody in particular, so every view is refreshed and a snapshot is taken). The counters
// give the bytes one snapshot holds, deflated and raw.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/DesignerBigPage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

namespace {

struct TBigReport {
  TfrxReport Report{nullptr};
  TBigReport() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Report.SetName(u"Report1");
    auto* data = new TfrxDataPage(&Report);
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(&Report);
    page->SetName(u"Page1");
    page->SetDefaults();
    page->SetPaperHeight(600);  // room for the 40 bands
    FillBigDesignerPage(page);
  }
};

TBigReport& Big() {
  static TBigReport r;
  return r;
}

TfrxDesignerForm* OpenDesigner(TfrxReport& Report) {
  Report.DesignReport(false);
  return ObjectAs<TfrxDesignerForm>(Report.Designer());
}

void CloseDesigner(TfrxDesignerForm* D) {
  D->SetModified(false);
  D->Close();
  Application->ProcessMessages();
  DeleteReleasedWidgets();
}

void BM_DesignerWindow_DesignReportToFirstPaint(benchmark::State& state) {
  TBigReport& r = Big();
  for (auto _ : state) {
    TfrxDesignerForm* d = OpenDesigner(r.Report);
    if (!d) {
      state.SkipWithError("no designer window");
      break;
    }
    d->Workspace()->Repaint();
    benchmark::DoNotOptimize(d->Objects()->Count());
    state.PauseTiming();
    CloseDesigner(d);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DesignerWindow_DesignReportToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DesignerWindow_RecordedChange(benchmark::State& state) {
  TBigReport& r = Big();
  TfrxDesignerForm* d = OpenDesigner(r.Report);
  if (!d) {
    state.SkipWithError("no designer window");
    return;
  }
  d->Workspace()->Repaint();
  ProcessPendingEvents();
  TfrxUndoBuffer* undo = d->UndoBuffer();
  Int64 stored = 0, raw = 0;
  Integer snapshots = 0;
  for (auto _ : state) {
    const Int64 storedBefore = undo->StoredSize(), rawBefore = undo->RawSize();
    const Integer countBefore = undo->UndoCount();
    d->SetModifiedBy(nullptr);
    d->SetModified(true);
    state.PauseTiming();
    if (undo->UndoCount() > countBefore) {
      stored += undo->StoredSize() - storedBefore;
      raw += undo->RawSize() - rawBefore;
      ++snapshots;
    }
    state.ResumeTiming();
  }
  if (snapshots > 0) {
    state.counters["snapshot_deflated_bytes"] = static_cast<double>(stored) / snapshots;
    state.counters["snapshot_raw_bytes"] = static_cast<double>(raw) / snapshots;
  }
  CloseDesigner(d);
}
BENCHMARK(BM_DesignerWindow_RecordedChange)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
