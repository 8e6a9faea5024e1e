#pragma once
// The designer benchmarks' common set-up: the libraries started once offscreen, a report of a
// data page and one report page, and a designer window opened on a report and closed again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

inline void StartDesignerBench() {
  static bool started = false;
  if (started) return;
  started = true;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
}

// A report named Report1 with a data page and a report page Page1 of 600 mm paper height.
inline std::unique_ptr<TfrxReport> NewBenchReport(TfrxReportPage*& Page) {
  auto r = std::make_unique<TfrxReport>(nullptr);
  r->SetName(u"Report1");
  auto* data = new TfrxDataPage(r.get());
  data->SetName(u"Data");
  Page = new TfrxReportPage(r.get());
  Page->SetName(u"Page1");
  Page->SetDefaults();
  Page->SetPaperHeight(600);
  return r;
}

// A master-data band of Count text objects (50 to a row, 20 pixels apart) on the page.
inline TfrxBand* AddBenchBand(TfrxReportPage* Page, int Count, Extended Height) {
  auto* band = new TfrxMasterData(Page);
  band->SetName(u"Band1");
  band->SetTop(20);
  band->SetHeight(Height);
  for (int i = 0; i < Count; ++i) {
    auto* m = new TfrxMemoView(band);
    m->SetName(u"Memo" + IntToStr(i + 1));
    m->SetBounds((i % 50) * 14.0L, (i / 50) * 20.0L, 13, 18);
    m->SetText(u"text " + IntToStr(i));
  }
  return band;
}

// A designer window of class T (TfrxDesignerForm or a benchmark's subclass) on the report,
// 1200 x 800, shown and with its pending events handled.
template <class T = TfrxDesignerForm>
T* OpenBenchDesigner(TfrxReport& Report) {
  auto* d = new T(nullptr, &Report, false);
  Report.SetDesigner(d);
  d->SetBounds(0, 0, 1200, 800);
  d->Show();
  ProcessPendingEvents();
  return d;
}

// Closes the window without the question about unsaved changes.
inline void CloseBenchDesigner(TfrxDesignerForm* D) {
  D->SetModified(false);
  D->Close();
  Application->ProcessMessages();
  DeleteReleasedWidgets();
}

// Times making a dialog (Make answers it as a std::unique_ptr), showing it and its first paint.
// Check looks at the shown dialog, and the dialog is hidden and freed, outside the timing.
template <class Make, class Check>
void TimeDialogShown(benchmark::State& state, Make make, Check check) {
  for (auto _ : state) {
    auto d = make();
    d->Show();
    ProcessPendingEvents();
    state.PauseTiming();
    check(*d);
    d->Hide();
    d.reset();
    DeleteReleasedWidgets();
    ProcessPendingEvents();
    state.ResumeTiming();
  }
}

template <class Make>
void TimeDialogShown(benchmark::State& state, Make make) {
  TimeDialogShown(state, make, [](auto&) {});
}
