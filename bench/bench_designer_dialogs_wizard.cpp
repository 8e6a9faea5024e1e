// The report wizard and the New... gallery: Finish over a dataset of 200 fields with three
// groups and fitting on (the report emptied and built again each time), the wizard dialog
// from creation to first paint, and the gallery from creation to first paint on a designer
// window whose template folder holds 1,000 templates. No peer: the figures stand alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/DesignerBench.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxStdWizard.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

class TWideDataSet : public TfrxCustomDBDataSet {
 public:
  explicit TWideDataSet(Integer Fields) : TfrxCustomDBDataSet(nullptr), FCount(Fields) { SetUserName(u"Wide"); }
  void GetFieldList(TStrings* List) override {
    List->Clear();
    for (Integer i = 0; i < FCount; ++i) List->Add(u"Field number " + IntToStr(i));
  }
  Integer GetDisplayWidth(const String&) override { return 12; }
  Integer FCount;
};

// The library started, a report with a dataset of 200 fields and a designer without a window
// for the wizard; a designer window whose template folder holds 1,000 templates for the gallery.
struct World {
  World() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    DataSet = std::make_unique<TWideDataSet>(200);
    Designer = std::make_unique<TTestDesigner>(Report.get(), nullptr);
    Dir = std::filesystem::temp_directory_path() / ("fenwic-bench-wizard-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    for (int i = 0; i < 1000; ++i) std::ofstream(Dir / ("template " + std::to_string(i) + ".do3")) << "x";
    WindowReport = std::make_unique<TfrxReport>(nullptr);
    Window = new TfrxDesignerForm(nullptr, WindowReport.get());
    WindowReport->SetDesigner(Window);
    Window->SetTemplatePath(Utf8ToString(Dir.string()));
  }
  ~World() { std::filesystem::remove_all(Dir); }
  std::unique_ptr<TfrxReport> Report;
  std::unique_ptr<TWideDataSet> DataSet;
  std::unique_ptr<TTestDesigner> Designer;
  std::filesystem::path Dir;
  std::unique_ptr<TfrxReport> WindowReport;
  TfrxDesignerForm* Window = nullptr;
};

World& TheWorld() {
  static World w;
  return w;
}

void WizardFinish200Fields3Groups(benchmark::State& state) {
  World& w = TheWorld();
  auto f = std::make_unique<TfrxStdWizardForm>(w.Designer.get());
  f->FormShow(nullptr);
  f->DatasetsCB->SetItemIndex(f->DatasetsCB->Items()->IndexOf(u"Wide"));
  f->DatasetsCBClick(nullptr);
  f->AddAllFieldsBClick(nullptr);
  f->GroupsTabShow(nullptr);
  for (int i = 0; i < 3; ++i) f->AddGroupBClick(nullptr);
  if (!f->FitWidthCB->Checked() || f->GroupsLB->Items()->Count() != 3 || f->AvailableFieldsLB->Items()->Count() != 197)
    state.SkipWithError("the wizard was not set up");
  for (auto _ : state) f->FinishBClick(nullptr);
  state.counters["objects"] = double(w.Report->AllObjects()->Count());
}

void WizardOpen(benchmark::State& state) {
  World& w = TheWorld();
  TimeDialogShown(state, [&] { return std::make_unique<TfrxStdWizardForm>(w.Designer.get()); });
}

void GalleryOpen1000Templates(benchmark::State& state) {
  World& w = TheWorld();
  TimeDialogShown(
      state, [&] { return std::make_unique<TfrxNewItemForm>(w.Window); },
      [&](TfrxNewItemForm& d) {
        if (d.TemplateLV->Items()->Count() != 1000) state.SkipWithError("the templates are not listed");
      });
}

}  // namespace

BENCHMARK(WizardFinish200Fields3Groups)->Unit(benchmark::kMillisecond);
BENCHMARK(WizardOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(GalleryOpen1000Templates)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
