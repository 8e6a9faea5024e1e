// The grid's own file formats on the 1,000,000 x 5 grid (text columns holding the shared data
// set's values as texts, as the application's result grid holds them):
// - SaveToTextFile (ekAnsi) against libcsv writing the same cells (csv_fwrite for each field,
//   the same ANSI bytes), and LoadFromTextFile against csv_parse feeding the same grid's cells
//   (AddRow and SetCells from its callbacks, inside BeginUpdate and EndUpdate as the grid's
//   reader) from the file the grid wrote;
// - SaveToXMLFile (UTF-8) against pugixml building the same document from the grid's cells and
//   saving it;
// - SaveToHtml with every setting, alone.
// Each pair runs one after the other, three times, so that the figures compared come from the
// same moment of a shared machine. The counters give the file's size.
#include <benchmark/benchmark.h>
#include <csv.h>

#include <QtWidgets/QApplication>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "bench/bench_grid_data.h"
#include "grid/NxGrid.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace bench_grid;

const char* const kCaptions[kCols] = {"Text", "Integer", "Float", "Date", "Boolean"};

String Folder() {
  static const String dir = [] {
    String d = IncludeTrailingPathDelimiter(GetTempPath()) + u"fenwic_bench_grid_formats";
    ForceDirectories(d);
    return d;
  }();
  return dir;
}
String FileOf(const char* name) { return Folder() + u"/" + Utf8ToString(name); }
std::string PathOf(const char* name) { return StringToUtf8(FileOf(name)); }

double FileMB(const char* name) {
  std::error_code ec;
  auto n = std::filesystem::file_size(PathOf(name), ec);
  return ec ? 0 : double(n) / 1048576.0;
}

std::unique_ptr<TDataGrid> NewGrid() {
  auto g = std::make_unique<TDataGrid>(nullptr);
  g->SetName(u"Grid");
  g->SetBounds(0, 0, 800, 600);
  for (int c = 0; c < kCols; ++c) g->Columns()->Add<TNxTextColumn>(Utf8ToString(kCaptions[c]));
  return g;
}

// The grid every benchmark reads, filled once outside any timing.
TDataGrid& Grid() {
  static std::unique_ptr<TDataGrid> g = [] {
    auto grid = NewGrid();
    const auto& src = Source();
    grid->BeginUpdate();
    grid->CellStore()->ReserveRows(kRows);
    for (int r = 0; r < kRows; ++r) {
      grid->AddRow(1);
      const TSourceRow& s = src[r];
      grid->SetCells(0, r, s.Text);
      grid->SetCells(1, r, IntToStr(s.Int));
      grid->SetCells(2, r, FloatToStr(s.Float));
      grid->SetCells(3, r, DateTimeToStr(s.Date));
      grid->SetCells(4, r, s.Bool ? u"True" : u"False");
    }
    grid->EndUpdate();
    return grid;
  }();
  return *g;
}

// --- delimited text --------------------------------------------------------------------------

void BM_Grid_SaveToTextFile(benchmark::State& state) {
  TDataGrid& g = Grid();
  for (auto _ : state) g.SaveToTextFile(FileOf("grid.txt"), u';', u'|', ekAnsi);
  state.counters["file_MB"] = FileMB("grid.txt");
}

void BM_LibCsv_Write(benchmark::State& state) {
  TDataGrid& g = Grid();
  const std::string path = PathOf("csv.txt");
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot create the file");
      return;
    }
    static char buffer[1 << 16];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    const Integer rows = g.GetRowCount(), cols = g.Columns()->Count();
    for (Integer r = 0; r < rows; ++r) {
      for (Integer c = 0; c < cols; ++c) {
        if (c > 0) std::fputc(';', f);
        const std::string bytes = StringToAnsi(g.GetCells(c, r));
        csv_fwrite(f, bytes.data(), bytes.size());
      }
      std::fputs("\r\n", f);
    }
    std::fclose(f);
  }
  state.counters["file_MB"] = FileMB("csv.txt");
}

void BM_Grid_LoadFromTextFile(benchmark::State& state) {
  auto g = NewGrid();
  for (auto _ : state) g->LoadFromTextFile(FileOf("grid.txt"), u';', u'|', 0);
  if (g->RowCount() != kRows) state.SkipWithError("rows lost");
}

struct TCsvTarget {
  TDataGrid* Grid;
  Integer Row = -1, Col = 0;
  bool NewRow = true;
};

void CsvField(void* s, size_t len, void* data) {
  auto* t = static_cast<TCsvTarget*>(data);
  if (t->NewRow) {
    t->Grid->AddRow(1);
    ++t->Row;
    t->Col = 0;
    t->NewRow = false;
  }
  t->Grid->SetCells(t->Col++, t->Row, AnsiToString(std::string_view(static_cast<const char*>(s), len)));
}

void CsvRow(int, void* data) { static_cast<TCsvTarget*>(data)->NewRow = true; }

void BM_LibCsv_Parse(benchmark::State& state) {
  auto g = NewGrid();
  const std::string path = PathOf("grid.txt");
  for (auto _ : state) {
    g->ClearRows();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("write the file first");
      return;
    }
    g->BeginUpdate();  // as LoadFromTextFile does: the rows are shown once, at the end
    csv_parser p;
    csv_init(&p, 0);
    csv_set_delim(&p, ';');
    TCsvTarget target{g.get()};
    static char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) csv_parse(&p, buffer, n, CsvField, CsvRow, &target);
    csv_fini(&p, CsvField, CsvRow, &target);
    csv_free(&p);
    std::fclose(f);
    g->EndUpdate();
  }
  if (g->RowCount() != kRows) state.SkipWithError("rows lost");
}

// --- XML ---------------------------------------------------------------------------------------

void BM_Grid_SaveToXMLFile(benchmark::State& state) {
  TDataGrid& g = Grid();
  for (auto _ : state) g.SaveToXMLFile(FileOf("grid.xml"), enUTF_8);
  state.counters["file_MB"] = FileMB("grid.xml");
}

void BM_Pugixml_BuildAndSave(benchmark::State& state) {
  TDataGrid& g = Grid();
  const std::string path = PathOf("pugi.xml");
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("NxGrid");
    root.append_attribute("xmlns") = "urn:Grid";
    root.append_attribute("createdDate") = StringToUtf8(FormatDateTime(u"yyyy-mm-dd\"T\"hh:nn:ss", Now())).c_str();
    const Integer rows = g.GetRowCount(), cols = g.Columns()->Count();
    root.append_attribute("totalRows") = rows;
    for (Integer r = 0; r < rows; ++r) {
      pugi::xml_node row = root.append_child("Row");
      for (Integer c = 0; c < cols; ++c)
        row.append_child(kCaptions[c]).append_child(pugi::node_pcdata).set_value(StringToUtf8(g.GetCells(c, r)).c_str());
    }
    doc.save_file(path.c_str(), "  ", pugi::format_indent, pugi::encoding_utf8);
  }
  state.counters["file_MB"] = FileMB("pugi.xml");
}

// --- HTML --------------------------------------------------------------------------------------

void BM_Grid_SaveToHtml(benchmark::State& state) {
  TDataGrid& g = Grid();
  for (auto _ : state)
    g.SaveToHtml(FileOf("grid.html"), {hsAllRows, hsCreateStyleSheet, hsSaveHeaders, hsSaveFooter, hsSaveCaption});
  state.counters["file_MB"] = FileMB("grid.html");
}

}  // namespace

// Each pair runs three times, the grid's and the peer's turns alternating, so that neither
// always comes first (the first to fill a grid after the process started pays for new memory).
void RegisterRounds() {
  const std::pair<const char*, void (*)(benchmark::State&)> order[] = {
      {"BM_Grid_SaveToTextFile", BM_Grid_SaveToTextFile},
      {"BM_LibCsv_Write", BM_LibCsv_Write},
      {"BM_Grid_LoadFromTextFile", BM_Grid_LoadFromTextFile},
      {"BM_LibCsv_Parse", BM_LibCsv_Parse},
      {"BM_Grid_SaveToXMLFile", BM_Grid_SaveToXMLFile},
      {"BM_Pugixml_BuildAndSave", BM_Pugixml_BuildAndSave},
      {"BM_Grid_SaveToHtml", BM_Grid_SaveToHtml},
  };
  for (int round = 1; round <= 3; ++round)
    for (std::size_t k = 0; k < std::size(order); ++k) {
      // Pairs swap places from round to round; the HTML page has no peer.
      std::size_t pick = k;
      if (round == 2 && k < 6) pick = k ^ 1;
      auto* b = benchmark::RegisterBenchmark((std::string(order[pick].first) + "/round:" + std::to_string(round)).c_str(),
                                            order[pick].second);
      b->Iterations(1)->Unit(benchmark::kMillisecond);
    }
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Grid();  // the grid is filled before any timing
  {
    // One load before any timing: the allocator has its memory when the first round starts.
    Grid().SaveToTextFile(FileOf("grid.txt"), u';', u'|', ekAnsi);
    auto warm = NewGrid();
    warm->LoadFromTextFile(FileOf("grid.txt"), u';', u'|', 0);
  }
  RegisterRounds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(PathOf(""), ec);
  return 0;
}
