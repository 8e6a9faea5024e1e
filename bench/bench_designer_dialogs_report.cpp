// The dialogs of the designer's Report menu, offscreen: the variables editor on 5,000
// variables in 100 categories from creation to first paint, against a QTreeWidget filled with
// the same 5,101 items and painted in the same run (and the dialog on an empty list, its
// fixed cost); the variables editor's list as text lines
// and back for 5,000 lines; the style editor on 1,000 styles; the report settings dialog with
// a template folder of 1,000 templates.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/DesignerBench.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditReport.h"
#include "report/designer/frxEditStyle.h"
#include "report/designer/frxEditVar.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

constexpr int kCategories = 100;
constexpr int kPerCategory = 50;

struct World {
  World() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Dir = std::filesystem::temp_directory_path() / "fenwic-bench-report-dialogs";
    std::filesystem::create_directories(Dir / "templates");
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetIniFile(Utf8ToString((Dir / "settings.ini").string()));
    Page = new TfrxReportPage(Report.get());
    TfrxVariables* vars = Report->Variables();
    for (int c = 0; c < kCategories; ++c) {
      TfrxVariable* cat = vars->Add();
      cat->SetName(u" Category " + IntToStr(c));
      cat->SetValue(String());
      for (int v = 0; v < kPerCategory; ++v) {
        TfrxVariable* item = vars->Add();
        item->SetName(u"Var_" + IntToStr(c) + u"_" + IntToStr(v));
        item->SetValue(String(u"<Orders.\"Total\"> * ") + IntToStr(v));
      }
    }
    for (int i = 0; i < 1000; ++i) {
      TfrxStyleItem* s = Report->Styles()->Add();
      s->SetName(u"Style " + IntToStr(i));
      s->SetColor(static_cast<TColor>(i * 997));
    }
    for (int i = 0; i < 1000; ++i) std::ofstream(Dir / "templates" / ("t" + std::to_string(i) + ".do3")) << "x";
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
    Component = std::make_unique<TfrxDesigner>(nullptr);
  }
  std::filesystem::path Dir;
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  std::unique_ptr<TfrxDesigner> Component;
};

World& TheWorld() {
  static World w;
  return w;
}

template <class TDialog, class Prepare>
void ShowDialog(benchmark::State& state, Prepare prepare) {
  World& w = TheWorld();
  TimeDialogShown(state, [&] {
    auto d = std::make_unique<TDialog>(w.Designer.get());
    prepare(*d);
    return d;
  });
}

void VariablesEditor5000(benchmark::State& state) {
  ShowDialog<TfrxVarEditorForm>(state, [](TfrxVarEditorForm&) {});
}

// The same dialog on a report without variables: what the form, its tool bar and the data
// tree cost apart from the list.
void VariablesEditorEmpty(benchmark::State& state) {
  World& w = TheWorld();
  TfrxReport empty(nullptr);
  empty.SetIniFile(w.Report->IniFile());
  TTestDesigner designer(&empty, nullptr);
  TimeDialogShown(state, [&] { return std::make_unique<TfrxVarEditorForm>(&designer); });
}

// The peer: a tree widget of the same size filled with the same 5,101 items, shown and painted.
void Peer_QTreeWidget5101(benchmark::State& state) {
  World& w = TheWorld();
  TfrxVariables* vars = w.Report->Variables();
  for (auto _ : state) {
    auto tree = std::make_unique<QTreeWidget>();
    tree->resize(532, 548);
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Variables")));
    QTreeWidgetItem* cat = nullptr;
    for (Integer i = 0; i < vars->Count(); ++i) {
      const String& name = vars->Items(i)->Name();
      const QString text = QString::fromStdU16String(name);
      if (!name.empty() && name[0] == u' ')
        cat = new QTreeWidgetItem(root, QStringList(text.mid(1)));
      else if (cat)
        new QTreeWidgetItem(cat, QStringList(text));
    }
    tree->addTopLevelItem(root);
    tree->expandAll();
    tree->show();
    QApplication::processEvents();
    state.PauseTiming();
    tree.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void ListToLinesAndBack5000(benchmark::State& state) {
  World& w = TheWorld();
  TfrxVariables* vars = w.Report->Variables();
  for (auto _ : state) {
    TStringList lines;
    TfrxVarEditorForm::ListToLines(vars, &lines);
    TfrxVariables back;
    TfrxVarEditorForm::LinesToList(&lines, vars, &back);
    benchmark::DoNotOptimize(back.Count());
  }
}

void StyleEditor1000(benchmark::State& state) {
  ShowDialog<TfrxStyleEditorForm>(state, [](TfrxStyleEditorForm&) {});
}

void ReportSettings1000Templates(benchmark::State& state) {
  World& w = TheWorld();
  w.Component->SetTemplateDir(Utf8ToString((w.Dir / "templates").string()));
  // Without the designer window the dialog scans its own folder, set through the Return key's
  // path; here the folder is given as the window would give it.
  ShowDialog<TfrxReportEditorForm>(state, [&](TfrxReportEditorForm& d) {
    d.PathE->SetText(Utf8ToString((w.Dir / "templates").string()));
    Char ret = u'\r';
    d.PathEKeyPress(d.PathE, ret);
  });
}

BENCHMARK(VariablesEditor5000)->Unit(benchmark::kMillisecond);
BENCHMARK(VariablesEditorEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_QTreeWidget5101)->Unit(benchmark::kMillisecond);
BENCHMARK(ListToLinesAndBack5000)->Unit(benchmark::kMillisecond);
BENCHMARK(StyleEditor1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportSettings1000Templates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
