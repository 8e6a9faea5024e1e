// The designer's tool-window trees, offscreen: the report tree rebuilt on a report of 2,000
// objects (the designer does it after every change) against a QTreeWidget cleared, filled with
// the same 2,000 items and expanded; the data tree with 20 datasets of 50 fields; the first
// showing of the Functions and Classes tabs; the watch list with 20 watches in a paused script.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

void Start() {
  static bool started = false;
  if (started) return;
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
  started = true;
}

// Untimed, after each iteration: the events the toolkit posted meanwhile are handled, as the
// designer's event loop would between two changes (with no loop they pile up).
void Untimed(benchmark::State& State) {
  State.PauseTiming();
  Application->ProcessMessages();
  State.ResumeTiming();
}

// A report page with 40 bands of 49 text objects: 2,000 objects with the bands and the page.
struct TBigReport {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page;
  TBigReport() {
    Start();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    for (int b = 0; b < 40; ++b) {
      auto* band = new TfrxMasterData(Page);
      band->SetName(u"Band" + IntToStr(b));
      for (int m = 0; m < 49; ++m) {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(u"Memo" + IntToStr(b * 49 + m));
      }
    }
  }
};

void BM_ReportTreeUpdateItems(benchmark::State& State) {
  TBigReport big;
  TTestDesigner designer(&big.Report, big.Page);
  TfrxReportTreeForm form(&designer);
  for (auto _ : State) {
    form.UpdateItems();
    Untimed(State);
  }
  State.counters["nodes"] = static_cast<double>(form.Components().size());
}
BENCHMARK(BM_ReportTreeUpdateItems)->Unit(benchmark::kMillisecond);

void Peer_QTreeWidgetFill(benchmark::State& State) {
  TBigReport big;
  // The same texts in the same shape.
  struct TItem {
    QString Text;
    int Parent;
  };
  std::vector<TItem> items;
  TList* all = big.Report.AllObjects();
  items.push_back({QStringLiteral("Report"), -1});
  items.push_back({QStringLiteral("Page1"), 0});
  std::vector<TfrxComponent*> comps{&big.Report, big.Page};
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(all->Items(i));
    if (c == big.Page) continue;
    int parent = 0;
    for (int k = static_cast<int>(comps.size()) - 1; k >= 0; --k)
      if (comps[static_cast<size_t>(k)] == c->Parent()) {
        parent = k;
        break;
      }
    comps.push_back(c);
    items.push_back({QString::fromStdU16String(c->Name()), parent});
  }
  QTreeWidget tree;
  tree.setHeaderHidden(true);
  std::vector<QTreeWidgetItem*> made(items.size());
  for (auto _ : State) {
    tree.clear();
    for (size_t i = 0; i < items.size(); ++i) {
      auto* it = new QTreeWidgetItem;
      it->setText(0, items[i].Text);
      made[i] = it;
      if (items[i].Parent < 0) tree.addTopLevelItem(it);
      else made[static_cast<size_t>(items[i].Parent)]->addChild(it);
    }
    tree.expandAll();
    Untimed(State);
  }
  State.counters["nodes"] = static_cast<double>(items.size());
}
BENCHMARK(Peer_QTreeWidgetFill)->Unit(benchmark::kMillisecond);

void BM_DataTreeUpdateItems(benchmark::State& State) {
  Start();
  TfrxReport report(nullptr);
  std::vector<std::unique_ptr<TfrxUserDataSet>> sets;
  for (int d = 0; d < 20; ++d) {
    auto ds = std::make_unique<TfrxUserDataSet>(nullptr);
    ds->SetUserName(u"DataSet" + IntToStr(d));
    for (int f = 0; f < 50; ++f) ds->Fields()->Add(u"Field" + IntToStr(f));
    report.DataSets()->Add(ds.get());
    sets.push_back(std::move(ds));
  }
  TfrxDataTreeForm form(nullptr);
  form.SetReport(&report);
  for (auto _ : State) {
    form.UpdateItems();
    Untimed(State);
  }
  report.DataSets()->Clear();
}
BENCHMARK(BM_DataTreeUpdateItems)->Unit(benchmark::kMillisecond);

// The first showing of a tab in a new window: the scope description and the tree are built.
void FirstTab(benchmark::State& State, Integer Tab) {
  Start();
  TfrxReport report(nullptr);
  report.Script()->AddRTTI();
  for (auto _ : State) {
    TfrxDataTreeForm form(nullptr);
    form.SetReport(&report);
    const auto t0 = std::chrono::steady_clock::now();
    form.ShowTab(Tab);
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Untimed: the toolkit's posted events and timers of the windows made so far, which would
    // otherwise pile up with no event loop running.
    Application->ProcessMessages();
  }
}
void BM_DataTreeFirstFunctionsTab(benchmark::State& State) { FirstTab(State, 2); }
BENCHMARK(BM_DataTreeFirstFunctionsTab)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_DataTreeFirstClassesTab(benchmark::State& State) { FirstTab(State, 3); }
BENCHMARK(BM_DataTreeFirstClassesTab)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UpdateWatches20(benchmark::State& State) {
  Start();
  TfsScript script(nullptr);
  script.AddRTTI();
  script.Lines()->SetText(
      u"var s: String; i: Integer; b: Boolean;\r\n"
      u"begin\r\n"
      u"  s := 'abc'; i := 42; b := True;\r\n"
      u"  i := i + 1;\r\n"
      u"end.");
  if (!script.Compile()) {
    State.SkipWithError("compile");
    return;
  }
  TfrxWatchForm form(nullptr);
  form.SetScript(&script);
  for (int k = 0; k < 20; ++k)
    form.Watches()->AddObject(k % 3 == 0 ? u"s + 'x'" : k % 3 == 1 ? u"i * " + IntToStr(k) : String(u"not b"),
                              reinterpret_cast<TObject*>(1));
  bool ran = false;
  script.SetOnRunLine([&](TfsScript* Sender, const String&, const String& Pos) {
    if (ran || ParseLineColumn(Pos).Y != 4) return;
    ran = true;
    form.SetScriptRunning(true);
    for (auto _ : State) form.UpdateWatches();
    form.SetScriptRunning(false);
    Sender->Terminate();
  });
  script.Execute();
  if (!ran) State.SkipWithError("the script did not stop");
}
BENCHMARK(BM_UpdateWatches20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
