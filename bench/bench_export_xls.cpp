// The spreadsheet export of a 10,000-row list report (250 pages of 40 rows, 6 columns: a
// numbered row, a name, a date text, an amount and a quantity with number formats, a city;
// three styles: the bold framed header, plain texts and right-aligned numbers) through the
// fast path and the stand-in spreadsheet program into a workbook file, against libxlsxwriter
// writing the same cells with the same formats directly, same run.
//   BM_XLSExportFinish: Finish (the matrix prepared, the sheet filled through the automation
//                       layer, the workbook written), the collection of the objects untimed;
//   BM_XLSExportAll:    Start, the pages handed over and Finish;
//   BM_Libxlsxwriter:   the same cells, formats, widths and heights written directly.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/SpreadsheetList.h"
#include "platform/automation/SpreadsheetApp.h"
#include "report/export/frxExportXLS.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPages = 250, kRows = 40, kCols = 6;
constexpr Extended kColWidth = 110, kRowHeight = 20;

String CellText(int Page, int Row, int Col) {
  const int n = Page * kRows + Row;
  switch (Col) {
    case 0: return IntToStr(n + 1);
    case 1: return u"Customer " + IntToStr(n % 997);
    case 2: return u"2024-" + IntToStr(1 + n % 12) + u"-" + IntToStr(1 + n % 28);
    case 3: return FormatFloat(u"0.00", n * 1.25);
    case 4: return IntToStr(n % 50);
    default: return u"City " + IntToStr(n % 31);
  }
}
bool IsNumber(int Col) { return Col == 0 || Col == 3 || Col == 4; }

TSpreadsheetList& List() {
  static TSpreadsheetList r([] {
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ThousandSeparator = u',';
    TSpreadsheetListShape s;
    s.Pages = kPages, s.Rows = kRows, s.Cols = kCols;
    s.ColWidth = kColWidth, s.RowHeight = kRowHeight, s.HeaderTop = 0, s.FirstRowTop = kRowHeight;
    s.Text = CellText;
    s.SetUpColumn = [](TfrxMemoView* m, int c) {
      if (!IsNumber(c)) return;
      m->SetHAlign(haRight);
      m->DisplayFormat()->SetKind(fkNumeric);
      m->DisplayFormat()->SetDecimalSeparator(u".");
      m->DisplayFormat()->SetFormatStr(c == 3 ? u"%2.2n" : u"%g.0n");
    };
    return s;
  }());
  return r;
}

std::string OutName(const char* Ext) {
  return (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + Ext)).string();
}

void Counters(benchmark::State& state, const std::string& Out) {
  state.counters["file_bytes"] = double(fs::file_size(Out));
  state.counters["cells"] = double(kPages * (kRows + 1) * kCols);
  fs::remove(Out);
}

void BM_XLSExportFinish(benchmark::State& state) {
  TSpreadsheetList& list = List();
  const std::string out = OutName(".xls");
  for (auto _ : state) {
    state.PauseTiming();
    TfrxXLSExport xls(nullptr);
    xls.SetShowProgress(false);
    xls.SetFileName(Utf8ToString(out));
    HandOverPages(list.Report.get(), &xls);
    state.ResumeTiming();
    xls.Finish();
  }
  Counters(state, out);
}
BENCHMARK(BM_XLSExportFinish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_XLSExportAll(benchmark::State& state) {
  TSpreadsheetList& list = List();
  const std::string out = OutName(".xls");
  for (auto _ : state) {
    TfrxXLSExport xls(nullptr);
    xls.SetShowProgress(false);
    xls.SetFileName(Utf8ToString(out));
    HandOverPages(list.Report.get(), &xls);
    xls.Finish();
  }
  Counters(state, out);
}
BENCHMARK(BM_XLSExportAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Libxlsxwriter(benchmark::State& state) {
  List();
  const std::string out = OutName(".xlsx");
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(out.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_text_wrap(head);
    lxw_format* text = workbook_add_format(wb);
    format_set_text_wrap(text);
    lxw_format* whole = workbook_add_format(wb);
    format_set_align(whole, LXW_ALIGN_RIGHT);
    format_set_num_format(whole, "#,##0");
    format_set_text_wrap(whole);
    lxw_format* money = workbook_add_format(wb);
    format_set_align(money, LXW_ALIGN_RIGHT);
    format_set_num_format(money, "#,##0.00");
    format_set_text_wrap(money);
    for (int c = 0; c < kCols; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), kColWidth / 8, nullptr);
    lxw_row_t row = 0;
    std::vector<lxw_row_t> breaks;
    for (int p = 0; p < kPages; ++p) {
      if (p > 0 && breaks.size() < LXW_BREAKS_MAX) breaks.push_back(row);
      worksheet_set_row(ws, row, double(kRowHeight / 1.315L), nullptr);
      for (int c = 0; c < kCols; ++c)
        worksheet_write_string(ws, row, lxw_col_t(c), ("Column " + std::to_string(c + 1)).c_str(), head);
      ++row;
      for (int r = 0; r < kRows; ++r, ++row) {
        worksheet_set_row(ws, row, double(kRowHeight / 1.315L), nullptr);
        for (int c = 0; c < kCols; ++c) {
          const String t = CellText(p, r, c);
          if (IsNumber(c))
            worksheet_write_number(ws, row, lxw_col_t(c), StrToFloat(t), c == 3 ? money : whole);
          else
            worksheet_write_string(ws, row, lxw_col_t(c), StringToUtf8(t).c_str(), text);
        }
      }
    }
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(ws, breaks.data());
    workbook_close(wb);
  }
  Counters(state, out);
}
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
