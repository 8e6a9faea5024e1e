// The designer's text dialogs: creation to first paint, offscreen, of the memo dialog on a
// 20,000-line text against a QPlainTextEdit given the same text and painted in the same run;
// the expression editor on a report of 50 datasets of 40 fields; the display-format,
// highlight and system memo dialogs; the platform memo alone on the same text.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/DesignerBench.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditExpr.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

// The report library started once; a report of 50 datasets x 40 fields with a settings file
// of its own, a page with a data band and a memo of 20,000 lines, a designer on the page.
struct World {
  World() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetIniFile(Utf8ToString((std::filesystem::temp_directory_path() / "fenwic-bench-memo-dialogs.ini").string()));
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    for (Integer d = 0; d < 50; ++d) {
      auto* ds = new TfrxUserDataSet(nullptr);
      ds->SetUserName(u"DataSet" + IntToStr(d));
      for (Integer f = 0; f < 40; ++f) ds->Fields()->Add(u"Field" + IntToStr(f));
      Report->DataSets()->Add(ds);
      DataSets.emplace_back(ds);
    }
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Memo = new TfrxMemoView(Band);
    Memo->SetName(u"Memo1");
    for (Integer i = 0; i < 20000; ++i) Text += u"Line " + IntToStr(i) + u" of the text [Date] and some more words\r\n";
    Memo->SetText(Text);
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
  }
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  String Text;
  std::vector<std::unique_ptr<TfrxUserDataSet>> DataSets;
  std::unique_ptr<TTestDesigner> Designer;
};

World& TheWorld() {
  static World w;
  return w;
}

// Creation, the show handler and the first paint, then the dialog hidden and freed.
template <class TDialog, class Prepare>
void ShowDialog(benchmark::State& state, Prepare prepare) {
  World& w = TheWorld();
  TimeDialogShown(state, [&] {
    auto d = std::make_unique<TDialog>(w.Designer.get());
    prepare(*d, w);
    return d;
  });
}

void MemoDialog20000Lines(benchmark::State& state) {
  ShowDialog<TfrxMemoEditorForm>(state, [](TfrxMemoEditorForm& d, World& w) { d.SetMemoView(w.Memo); });
}

// The peer: the toolkit's plain text editor given the same text and painted.
void QPlainTextEdit20000Lines(benchmark::State& state) {
  World& w = TheWorld();
  const QString text = QString::fromUtf16(w.Text.data(), qsizetype(w.Text.size()));
  for (auto _ : state) {
    auto e = std::make_unique<QPlainTextEdit>();
    e->resize(440, 300);
    e->setPlainText(text);
    e->show();
    ProcessPendingEvents();
    state.PauseTiming();
    e.reset();
    ProcessPendingEvents();
    state.ResumeTiming();
  }
}

// The platform memo alone in a form, given the same text and painted: what the dialog costs
// beyond its edit control.
void PlatformMemo20000Lines(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBounds(0, 0, 440, 300);
    auto* m = new TMemo(f.get());
    m->SetParent(f.get());
    m->SetAlign(alClient);
    m->SetScrollBars(ssBoth);
    m->SetWordWrap(false);
    m->SetText(w.Text);
    f->Show();
    ProcessPendingEvents();
    state.PauseTiming();
    f.reset();
    DeleteReleasedWidgets();
    ProcessPendingEvents();
    state.ResumeTiming();
  }
}

void ExpressionEditor50x40(benchmark::State& state) {
  ShowDialog<TfrxExprEditorForm>(state, [](TfrxExprEditorForm&, World&) {});
}
void FormatDialog(benchmark::State& state) {
  ShowDialog<TfrxFormatEditorForm>(state, [](TfrxFormatEditorForm& d, World& w) {
    d.SetFormat(w.Memo->DisplayFormat());
  });
}
void HighlightDialog(benchmark::State& state) {
  ShowDialog<TfrxHighlightEditorForm>(state, [](TfrxHighlightEditorForm& d, World& w) { d.SetMemoView(w.Memo); });
}
void SysMemoDialog(benchmark::State& state) {
  ShowDialog<TfrxSysMemoEditorForm>(state, [](TfrxSysMemoEditorForm& d, World&) { d.SetText(u"[PAGE#]\r\n"); });
}
BENCHMARK(MemoDialog20000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(QPlainTextEdit20000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(PlatformMemo20000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpressionEditor50x40)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(HighlightDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(SysMemoDialog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
