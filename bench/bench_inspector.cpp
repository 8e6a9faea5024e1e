// The object inspector, offscreen, on a page of 2,000 text objects: selecting 100 of them
// (the common property list, the layout and the first paint of the grid), selecting one,
// filling the objects combo box with the 2,000, switching between the two tabs, and one
// scroll step of the grid with its repaint. No peer does the same job: the figures stand
// against the goals 25 ms, 3 ms, 10 ms, 5 ms and 4 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxInsp.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

struct TInspectorRig {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  TfrxObjectInspector* Insp = nullptr;
  TList Hundred, One;

  // The startup calls run before the page, bands and memos are made. 40 bands of 50 memos give the
  // 2,000 objects; Hundred fills up with the memos of the first two bands, and One keeps just the
  // very first memo.
  TInspectorRig() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    for (int b = 0; b < 40; ++b) {
      auto* band = new TfrxMasterData(Page);
      band->CreateUniqueName();
      band->SetTop(b * 30.0L);
      band->SetHeight(24);
      for (int m = 0; m < 50; ++m) {
        auto* memo = new TfrxMemoView(band);
        memo->CreateUniqueName();
        // A step of 14 with a width of 13 keeps neighbours apart: the last memo of a band runs
        // from 686 to 699. Top 2 plus height 20 stays inside the band's 24.
        memo->SetBounds(m * 14.0L, 2, 13, 20);
        memo->Memo()->SetText(u"[Report.\"field" + IntToStr(m) + u"\"]");
        if (Hundred.Count() < 100) Hundred.Add(memo);
        if (One.Count() == 0) One.Add(memo);
      }
    }
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    Insp = new TfrxObjectInspector(Designer.get());
    Insp->SetClientWidth(300);
    Insp->SetClientHeight(600);
    Insp->Show();
  }
};

// The rig is built on the first call, so after main has initialised Application. Later calls share
// it, and a benchmark finds the inspector as the one before left it.
TInspectorRig& Rig() {
  static TInspectorRig rig;
  return rig;
}

void BM_SelectHundredTextObjects(benchmark::State& state) {
  TInspectorRig& r = Rig();
  for (auto _ : state) {
    r.Insp->SetSelectedObjects(&r.Hundred);
    r.Insp->PBPaint(nullptr);
  }
  state.counters["rows"] = r.Insp->GetCount();
}
BENCHMARK(BM_SelectHundredTextObjects)->Unit(benchmark::kMillisecond);

void BM_SelectOneTextObject(benchmark::State& state) {
  TInspectorRig& r = Rig();
  for (auto _ : state) {
    r.Insp->SetSelectedObjects(&r.One);
    r.Insp->PBPaint(nullptr);
  }
  state.counters["rows"] = r.Insp->GetCount();
}
BENCHMARK(BM_SelectOneTextObject)->Unit(benchmark::kMillisecond);

void BM_ObjectsComboOf2000(benchmark::State& state) {
  TInspectorRig& r = Rig();
  for (auto _ : state) r.Insp->SetObjects(r.Designer->Objects());
  state.counters["entries"] = r.Insp->ObjectsCB->Items()->Count();
}
BENCHMARK(BM_ObjectsComboOf2000)->Unit(benchmark::kMillisecond);

void BM_SwitchTabs(benchmark::State& state) {
  TInspectorRig& r = Rig();
  r.Insp->SetSelectedObjects(&r.One);
  Integer tab = 0;
  for (auto _ : state) {
    // Flipping before the call gives 1, 0, 1 and so on, so no iteration asks for the tab the
    // previous one set.
    tab = 1 - tab;
    r.Insp->Tabs()->SetTabIndex(tab);
    r.Insp->PBPaint(nullptr);
  }
  // An odd number of iterations ends on tab 1; the shared rig gets tab 0 back for what runs next.
  r.Insp->Tabs()->SetTabIndex(0);
}
BENCHMARK(BM_SwitchTabs)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  TInspectorRig& r = Rig();
  r.Insp->SetSelectedObjects(&r.One);
  r.Insp->ToggleExpanded(0);
  bool down = true;
  for (auto _ : state) {
    bool handled = false;
    if (down)
      r.Insp->FormMouseWheelDown(nullptr, {}, Point(0, 0), handled);
    else
      r.Insp->FormMouseWheelUp(nullptr, {}, Point(0, 0), handled);
    // Turning back after each step keeps the grid from running to the end of its range, however
    // many iterations there are.
    down = !down;
    r.Insp->PBPaint(nullptr);
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application is initialised, so the default has to be set
  // before that; a value already in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
