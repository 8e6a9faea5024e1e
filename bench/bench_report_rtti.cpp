// Report classes in scripts and the object inspector's model: creating a report (its script
// gets every registered module, report classes included), PrepareScript of a template of
// 500 objects, and the inspector's property list common to 200 selected text objects and to
// one. No peer library does this job: the figures are absolute.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/model/frxClass.h"

namespace {

// The model, and the common property editors the property lists use (the designer's start-up
// registers them).
struct Started {
  Started() {
    frxClassStartup();
    frxRegisterInitialPropertyEditors();
  }
};

void BM_CreateReportWithAllModules(benchmark::State& state) {
  static Started started;
  for (auto _ : state) {
    auto report = std::make_unique<TfrxReport>(nullptr);
    benchmark::DoNotOptimize(report->Script());
  }
}
BENCHMARK(BM_CreateReportWithAllModules)->Unit(benchmark::kMillisecond);

void BM_PrepareScript500Objects(benchmark::State& state) {
  static Started started;
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  for (int b = 0; b < 10; ++b) {
    auto* band = new TfrxMasterData(page);
    band->SetName(u"MasterData" + IntToStr(b + 1));
    for (int i = 0; i < 49; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Memo" + IntToStr(b * 49 + i + 1));
      m->SetText(u"[Memo" + IntToStr(i) + u"]");
    }
  }
  report.ScriptText()->SetText(
      u"procedure Memo1OnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n  Memo1.Text := Memo2.Text;\r\nend;\r\n"
      u"\r\nbegin\r\nend.");
  for (auto _ : state) benchmark::DoNotOptimize(report.PrepareScript());
}
BENCHMARK(BM_PrepareScript500Objects)->Unit(benchmark::kMillisecond);

void BM_CommonPropertyList(benchmark::State& state) {
  static Started started;
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  std::vector<TObject*> selection;
  for (int i = 0; i < state.range(0); ++i) selection.push_back(new TfrxMemoView(page));
  for (auto _ : state) {
    std::unique_ptr<TfrxPropertyList> list(BuildCommonPropertyList(selection, nullptr));
    benchmark::DoNotOptimize(list->Count());
  }
}
BENCHMARK(BM_CommonPropertyList)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
