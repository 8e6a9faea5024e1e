// The designer's options, tab order, connections and about dialogs: creation to first paint,
// offscreen; the connections dialog reading and writing 1,000 connections of a registry store
// in a temporary file (one store write per scope); a move in the tab order of a dialog page of
// 500 controls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/DesignerBench.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxAbout.h"
#include "report/designer/frxConnEditor.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditOptions.h"
#include "report/designer/frxEditTabOrder.h"
#include "report/engine/frxDialogWindows.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

// A dialog control over a platform edit.
class TBenchEdit : public TfrxDialogControl {
 public:
  TBenchEdit(TfrxComponent* AParent, const String& AName) : TfrxDialogControl(AParent) {
    SetParent(AParent);
    SetName(AName);
    InitControl(frxControlPeer(new TEdit(nullptr)));
  }
  String GetDescription() const override { return u"Edit"; }
};

// The report library started once; a report with a page and a dialog page of 500 edits; the
// designer window on the report; a stand-in designer on the dialog page; a registry store in
// a temporary file.
struct World {
  World() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Dir = std::filesystem::temp_directory_path() / ("fenwic-bench-conn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    SetRegistryStoreFileName(Utf8ToString((Dir / "registry.txt").string()));
    Report = std::make_unique<TfrxReport>(nullptr);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    Dialog = new TfrxDialogPage(Report.get());
    Dialog->SetName(u"Dialog1");
    for (Integer i = 0; i < 500; ++i) new TBenchEdit(Dialog, u"Edit" + IntToStr(i + 1));
    Window = new TfrxDesignerForm(nullptr, Report.get());
    Report->SetDesigner(Window);
    Window->SetBounds(0, 0, 1000, 700);
    Window->Show();
    ProcessPendingEvents();
    Designer = std::make_unique<TTestDesigner>(Report.get(), Dialog);
  }
  ~World() {
    SetRegistryStoreFileName(String());
    std::filesystem::remove_all(Dir);
  }
  std::filesystem::path Dir;
  std::unique_ptr<TfrxReport> Report;
  TfrxDialogPage* Dialog = nullptr;
  TfrxDesignerForm* Window = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
};

World& TheWorld() {
  static World w;
  return w;
}

// Creation, the show handler and the first paint, then the dialog freed.
template <class TDialog>
void ShowDialog(benchmark::State& state, TComponent* Owner) {
  TimeDialogShown(state, [&] { return std::make_unique<TDialog>(Owner); });
}

void Options(benchmark::State& state) { ShowDialog<TfrxOptionsEditor>(state, TheWorld().Window); }
void TabOrder500(benchmark::State& state) { ShowDialog<TfrxTabOrderEditorForm>(state, TheWorld().Designer.get()); }
void About(benchmark::State& state) { ShowDialog<TfrxAboutForm>(state, TheWorld().Window); }

void WriteConnections(Integer Count) {
  std::vector<TRegistry::TStringValue> values;
  for (Integer i = 0; i < Count; ++i)
    values.push_back({u"Connection " + IntToStr(i), u"Provider=SQLite;Data Source=/data/db" + IntToStr(i) + u".sqlite"});
  TRegistry reg;
  reg.ReplaceStringValues(frxConnectionsKey, values);
}

// The list dialog shown with the store's connections (read), then closed with Close (written).
void Connections(benchmark::State& state) {
  TheWorld();
  WriteConnections(static_cast<Integer>(state.range(0)));
  for (auto _ : state) {
    auto d = std::make_unique<TfrxConnEditorForm>(nullptr);
    d->Show();
    ProcessPendingEvents();
    if (d->ConnLV->Items()->Count() != state.range(0)) state.SkipWithError("connections missing");
    if (!d->WriteConnections()) state.SkipWithError("write failed");
    state.PauseTiming();
    d->Hide();
    d.reset();
    DeleteReleasedWidgets();
    state.ResumeTiming();
  }
}

// One move of a control in the tab order of 500 (the child list, the lines and the live tab
// order renumbered).
void TabOrderMove(benchmark::State& state) {
  World& w = TheWorld();
  TfrxTabOrderEditorForm d(w.Designer.get());
  d.Show();
  ProcessPendingEvents();
  d.ControlsLB->SetItemIndex(250);
  bool up = true;
  for (auto _ : state) {
    if (up) d.UpBClick(nullptr);
    else d.DownBClick(nullptr);
    up = !up;
  }
  d.Hide();
}

BENCHMARK(Options)->Unit(benchmark::kMillisecond);
BENCHMARK(TabOrder500)->Unit(benchmark::kMillisecond);
BENCHMARK(About)->Unit(benchmark::kMillisecond);
BENCHMARK(Connections)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(TabOrderMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
