// The preview run from the designer window (offscreen), on a report of 1,000 rows (a data
// band of 1,000 rows with three text objects, about 25 pages):
// - from the Preview command to the first page painted in the modal preview window;
// - the restore after the preview window closes: from the close to the command's return (the
//   report put back from the undo list, the views reloaded);
// - beside them, the build of the same report alone (PrepareReport) in the same run.
// The times are measured inside the modal loop by calls queued on the event loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "bench/DesignerBench.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreview.h"
#include "report/model/frxClass.h"

namespace {

using Clock = std::chrono::steady_clock;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartDesignerBench();
  // The designer's options go to a store of the benchmark's own.
  SetRegistryStoreFileName(GetTempFileName(String(), u"bdp", u".txt"));
}

// Title, page header, a data band of Rows rows (line number, a text and a calculation), page
// footer with the page number; a short script.
std::unique_ptr<TfrxReport> RowsReport(Integer Rows) {
  auto r = std::make_unique<TfrxReport>(nullptr);
  r->SetName(u"Report1");
  r->SetShowProgress(false);
  auto* data = new TfrxDataPage(r.get());
  data->SetName(u"Data");
  auto* page = new TfrxReportPage(r.get());
  page->SetName(u"Page1");
  page->SetDefaults();
  auto* title = new TfrxReportTitle(page);
  title->SetName(u"ReportTitle1");
  title->SetTop(20);
  title->SetHeight(30);
  auto* t = new TfrxMemoView(title);
  t->SetName(u"Title");
  t->SetBounds(0, 0, 400, 24);
  t->SetText(u"A list of 1,000 rows");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"MasterData1");
  band->SetTop(80);
  band->SetHeight(20);
  band->SetRowCount(Rows);
  const char16_t* texts[] = {u"[Line#]", u"Row text of the list", u"[<Line#> * 2.5]"};
  for (Integer i = 0; i < 3; ++i) {
    auto* m = new TfrxMemoView(band);
    m->SetName(u"Cell" + IntToStr(i + 1));
    m->SetBounds(10 + i * 220, 0, 200, 18);
    m->SetText(texts[i]);
  }
  auto* footer = new TfrxPageFooter(page);
  footer->SetName(u"PageFooter1");
  footer->SetTop(140);
  footer->SetHeight(24);
  auto* no = new TfrxMemoView(footer);
  no->SetName(u"PageNo");
  no->SetBounds(500, 0, 180, 20);
  no->SetText(u"Page [Page#]");
  r->ScriptText()->SetText(u"begin\r\nend.");
  return r;
}

struct TDesigned {
  std::unique_ptr<TfrxReport> Report = RowsReport(1000);
  TfrxDesignerForm* Designer = nullptr;
  TDesigned() {
    Designer = new TfrxDesignerForm(nullptr, Report.get(), false);
    Report->SetDesigner(Designer);
    Designer->SetBounds(0, 0, 1200, 800);
    Designer->Show();
    ProcessPendingEvents();
  }
  ~TDesigned() {
    Designer->SetModified(false);
    Designer->Close();
    Application->ProcessMessages();
    DeleteReleasedWidgets();
  }
};

// The times of one preview from the designer.
struct TPreviewTimes {
  double FirstPage = -1;  // seconds from the command to the first page painted
  double Restore = -1;    // seconds from the close to the command's return
  Integer Pages = 0;
};

TPreviewTimes RunPreview(TDesigned& D) {
  TPreviewTimes times;
  TfrxReport* report = D.Report.get();
  Clock::time_point start, closed;
  bool painted = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  // Polls from the event loop: the first page painted, then the end of the build, then the
  // close.
  std::function<void()> poll = [&] {
    auto* form = ObjectAs<TfrxPreviewForm>(report->PreviewForm());
    if (Clock::now() > deadline) {
      if (form) form->Close();
      return;
    }
    if (form && form->Visible()) {
      TfrxPreview* preview = form->PreviewControl();
      if (!painted && preview->PageCount() > 0 && preview->Workspace()->PageList()->Count() > 0) {
        preview->Workspace()->Repaint();
        times.FirstPage = std::chrono::duration<double>(Clock::now() - start).count();
        painted = true;
      }
      const bool building = (report->Timer() && report->Timer()->Enabled()) || report->Engine()->Running();
      if (painted && !building) {
        times.Pages = preview->PageCount();
        closed = Clock::now();
        form->Close();
        return;
      }
    }
    Application->QueueCall(poll);
  };
  Application->QueueCall(poll);
  start = Clock::now();
  D.Designer->PreviewCmd->Execute();
  const Clock::time_point back = Clock::now();
  if (painted && times.Pages > 0) times.Restore = std::chrono::duration<double>(back - closed).count();
  return times;
}

void BM_DesignerPreview_ToFirstPagePainted(benchmark::State& state) {
  StartOnce();
  TDesigned d;
  Integer pages = 0;
  for (auto _ : state) {
    const TPreviewTimes t = RunPreview(d);
    if (t.FirstPage < 0) {
      state.SkipWithError("the preview showed no page");
      break;
    }
    pages = t.Pages;
    state.SetIterationTime(t.FirstPage);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_DesignerPreview_ToFirstPagePainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesignerPreview_RestoreAfterClose(benchmark::State& state) {
  StartOnce();
  TDesigned d;
  for (auto _ : state) {
    const TPreviewTimes t = RunPreview(d);
    if (t.Restore < 0) {
      state.SkipWithError("the preview showed no page");
      break;
    }
    state.SetIterationTime(t.Restore);
  }
}
BENCHMARK(BM_DesignerPreview_RestoreAfterClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same report built alone, without a designer or a preview window.
void BM_DesignerPreview_PeerPrepareReport(benchmark::State& state) {
  StartOnce();
  std::unique_ptr<TfrxReport> r = RowsReport(1000);
  for (auto _ : state) benchmark::DoNotOptimize(r->PrepareReport(true));
  state.counters["pages"] = r->PreviewPages()->Count();
}
BENCHMARK(BM_DesignerPreview_PeerPrepareReport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
