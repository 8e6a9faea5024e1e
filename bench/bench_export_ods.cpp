// The OpenDocument spreadsheet export of a 1,000-page list report (20 rows of 4 columns per
// page: a number, a name, a date text and an amount with two frame styles and a bold header)
// against libxlsxwriter writing the same cells with the same formats as a workbook, same run.
// Ours is timed from the collected matrix on: Prepare and BuildPackage (Finish); the
// collection of the objects is not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportODF.h"
#include "report/model/frxClass.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPages = 1000, kRows = 20, kCols = 4;

String CellText(int Page, int Row, int Col) {
  const int n = Page * kRows + Row;
  switch (Col) {
    case 0: return IntToStr(n + 1);
    case 1: return u"Customer " + IntToStr(n % 997);
    case 2: return u"2024-" + IntToStr(1 + n % 12) + u"-" + IntToStr(1 + n % 28);
    default: return FormatFloat(u"0.00", n * 1.25);
  }
}

struct TListReport {
  std::unique_ptr<TfrxReport> Report;
  TListReport() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->EngineOptions()->SetNewSilentMode(simReThrow);
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"P");
    auto* header = new TfrxMasterData(page);
    header->SetName(u"H");
    header->SetBounds(0, 0, 680, 22);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"B");
    band->SetBounds(0, 0, 680, 22);
    TfrxMemoView* memos[kCols];
    for (int c = 0; c < kCols; ++c) {
      auto* h = new TfrxMemoView(header);
      h->SetName(u"H" + IntToStr(c));
      h->SetBounds(c * 170, 0, 170, 22);
      h->SetText(u"Column " + IntToStr(c + 1));
      h->Font()->SetStyle(TFontStyles{fsBold});
      h->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
      auto* m = new TfrxMemoView(band);
      m->SetName(u"M" + IntToStr(c));
      m->SetBounds(c * 170, 0, 170, 22);
      m->Frame()->SetTyp(c % 2 ? TfrxFrameTypes{ftBottom} : TfrxFrameTypes{ftLeft, ftBottom});
      if (c == 3) m->SetHAlign(haRight);
      memos[c] = m;
    }
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < kPages; ++p) {
      pages->AddPage(page);
      header->SetTop(20);
      pages->AddObject(header);
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) memos[c]->SetText(CellText(p, r, c));
        band->SetTop(44 + r * 22);
        pages->AddObject(band);
      }
    }
    pages->Finish();
  }
};

TListReport& List() {
  static TListReport r;
  return r;
}

// Start, the pages and their objects as the export driver hands them over, without Finish.
void Collect(TfrxReport* Report, TfrxCustomExportFilter* Filter) {
  TfrxCustomPreviewPages* pages = Report->PreviewPages();
  Filter->SetReport(Report);
  Filter->Start();
  for (Integer i = 0; i < pages->Count(); ++i) {
    TfrxReportPage* page = pages->GetPage(i);
    Filter->StartPage(page, i);
    for (Integer k = 0; k < page->Objects()->Count(); ++k) {
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(page->Objects()->Items(k)));
      if (!c) continue;
      Filter->ExportObject(c);
      for (Integer j = 0; j < c->Objects()->Count(); ++j)
        if (auto* o = ObjectAs<TfrxComponent>(static_cast<TObject*>(c->Objects()->Items(j)))) Filter->ExportObject(o);
    }
    Filter->FinishPage(page, i);
  }
}

void BM_ODSExport(benchmark::State& state) {
  TListReport& list = List();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + ".ods")).string();
  for (auto _ : state) {
    state.PauseTiming();
    TfrxODSExport ods(nullptr);
    ods.SetShowProgress(false);
    ods.SetFileName(Utf8ToString(out));
    Collect(list.Report.get(), &ods);
    state.ResumeTiming();
    ods.Finish();
  }
  state.counters["file_bytes"] = double(fs::file_size(out));
  state.counters["cells"] = double(kPages * (kRows + 1) * kCols);
  fs::remove(out);
}
BENCHMARK(BM_ODSExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Libxlsxwriter(benchmark::State& state) {
  List();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + ".xlsx")).string();
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(out.c_str());
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format* odd = workbook_add_format(wb);
    format_set_bottom(odd, LXW_BORDER_THIN);
    format_set_left(odd, LXW_BORDER_THIN);
    lxw_format* even = workbook_add_format(wb);
    format_set_bottom(even, LXW_BORDER_THIN);
    lxw_format* right = workbook_add_format(wb);
    format_set_bottom(right, LXW_BORDER_THIN);
    format_set_align(right, LXW_ALIGN_RIGHT);
    for (int p = 0; p < kPages; ++p) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, ("Page " + std::to_string(p + 1)).c_str());
      for (int c = 0; c < kCols; ++c) {
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 24, nullptr);
        worksheet_write_string(ws, 0, lxw_col_t(c), ("Column " + std::to_string(c + 1)).c_str(), head);
      }
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
          lxw_format* f = c == 3 ? right : c % 2 ? even : odd;
          worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), StringToUtf8(CellText(p, r, c)).c_str(), f);
        }
    }
    workbook_close(wb);
  }
  state.counters["file_bytes"] = double(fs::file_size(out));
  state.counters["cells"] = double(kPages * (kRows + 1) * kCols);
  fs::remove(out);
}
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
