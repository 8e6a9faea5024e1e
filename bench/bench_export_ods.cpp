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

#include "bench/SpreadsheetList.h"
#include "report/export/frxExportODF.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPages = 1000, kRows = 20, kCols = 4;

// Both benchmarks take their cell texts from here, so the two files hold the same rows. n numbers
// the rows across the whole document: page 2, row 3 gives n = 43, hence "44", "Customer 43",
// "2024-8-16" and 43 * 1.25 = 53.75. Customer names repeat after 997 rows.
String CellText(int Page, int Row, int Col) {
  const int n = Page * kRows + Row;
  switch (Col) {
    case 0: return IntToStr(n + 1);
    case 1: return u"Customer " + IntToStr(n % 997);
    case 2: return u"2024-" + IntToStr(1 + n % 12) + u"-" + IntToStr(1 + n % 28);
    default: return FormatFloat(u"0.00", n * 1.25);
  }
}

// Built on the first call and kept, so later calls and repeated runs reuse the same pages.
TSpreadsheetList& List() {
  static TSpreadsheetList r([] {
    TSpreadsheetListShape s;
    s.Pages = kPages, s.Rows = kRows, s.Cols = kCols;
    // The header ends at 20 + 22 = 42, which leaves a gap of 2 before the first row at 44.
    s.ColWidth = 170, s.RowHeight = 22, s.HeaderTop = 20, s.FirstRowTop = 44;
    s.Text = CellText;
    s.SetUpColumn = [](TfrxMemoView* m, int c) {
      m->Frame()->SetTyp(c % 2 ? TfrxFrameTypes{ftBottom} : TfrxFrameTypes{ftLeft, ftBottom});
      if (c == 3) m->SetHAlign(haRight);
    };
    return s;
  }());
  return r;
}

void BM_ODSExport(benchmark::State& state) {
  TSpreadsheetList& list = List();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + ".ods")).string();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration needs a filter of its own, filled while the clock is stopped. It is destroyed
    // at the end of the loop body with the clock running, so releasing it counts in the time.
    TfrxODSExport ods(nullptr);
    ods.SetShowProgress(false);
    ods.SetFileName(Utf8ToString(out));
    HandOverPages(list.Report.get(), &ods);
    state.ResumeTiming();
    ods.Finish();
  }
  state.counters["file_bytes"] = double(fs::file_size(out));
  // The + 1 is the header row: 1000 * 21 * 4 = 84,000 cells.
  state.counters["cells"] = double(kPages * (kRows + 1) * kCols);
  fs::remove(out);
}
BENCHMARK(BM_ODSExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Libxlsxwriter(benchmark::State& state) {
  // The result is not used; the call has the list built before the loop, even when this benchmark
  // is run alone.
  List();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + ".xlsx")).string();
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(out.c_str());
    // Formats belong to their workbook and are freed by workbook_close, so they are created again
    // in each iteration.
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
          // The names count columns from one: c = 0 and 2 take odd (left and bottom lines), c = 1
          // takes even (bottom only), and c = 3 takes right. This mirrors SetUpColumn in List.
          lxw_format* f = c == 3 ? right : c % 2 ? even : odd;
          // Row 0 holds the header, hence r + 1. Numbers and amounts are written as strings too,
          // and making the text is part of the timed work.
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
