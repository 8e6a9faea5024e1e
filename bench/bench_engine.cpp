// The report engine over the list-groups example (examples/reports): 10,000 order lines of
// 5 fields, two group levels with SUM and COUNT footers, a report summary, page header and
// footer, over a database made by examples/reports/make-big.sh. One core.
// - BM_ListGroups/one_pass, /two_passes ("Page N of M"), /stretching (the product column
//   grows with its text): pages_per_second counts the prepared pages per second of processor
//   time (the figure to compare is the median of the five repetitions); heap_per_page is the
//   heap the prepared document holds per page after the run, heap_per_40_rows the same for
//   40 rows.
// - BM_TenTimesRows: the list-groups template as saved (two passes) prepared and exported to
//   PDF over 10,000 and over 100,000 rows, one after the other in each iteration;
//   ms_10k and ms_100k are their processor times and ratio_100k_10k the second over the
//   first, which a run whose cost per page does not grow keeps near 10; prepare_ratio and
//   export_ratio are the same for the preparation and for the export alone.
// - BM_FileCache200k: the same report over 200,000 rows with the prepared document's file
//   cache; peak_rss_10k_mb and peak_rss_200k_mb are the peak resident sizes of a 10,000-row and
//   a 200,000-row run with the cache, each measured from the size before it.
// - BM_SqliteWalk: the peer for scale: the bare SQLite query of the same rows, every column
//   of every row read.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportPDF.h"
#include "report/model/frxDBSet.h"

#include "CpuClock.h"
#include "DiscardStream.h"
#include "SqliteWalk.h"

namespace {

namespace fs = std::filesystem;

const std::string Examples = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/";

std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The databases, made once per process in a temporary folder.
struct Databases {
  fs::path Dir;
  std::string Small, Big;
  Databases() {
    Dir = fs::temp_directory_path() / ("fenwic-bench-engine-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    Small = Make(10000);
    Big = Make(200000);
  }
  // 100,000 rows, made when first asked for.
  const std::string& Tenfold() {
    if (FTenfold.empty()) FTenfold = Make(100000);
    return FTenfold;
  }
  ~Databases() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string Make(int Rows) {
    const std::string file = (Dir / ("rows" + std::to_string(Rows) + ".db")).string();
    const std::string cmd = "sh '" + Examples + "make-big.sh' " + std::to_string(Rows) + " '" + file + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "bench_engine: %s failed\n", cmd.c_str());
      std::exit(1);
    }
    return file;
  }

 private:
  std::string FTenfold;
};

Databases& Dbs() {
  static Databases d;
  return d;
}

// The list-groups template bound to the query's result as the dataset "Report".
struct ListGroups {
  TSQLConnection Connection;
  std::unique_ptr<TDataSet> Rows;
  std::unique_ptr<TfrxDBDataset> Data;
  std::unique_ptr<TfrxReport> Report;

  ListGroups(const std::string& Db, bool DoublePass, bool Stretching, bool FileCache) {
    static const bool started = [] {
      Application->Initialize();
      frxClassStartup();
      frxEngineStartup();
      return true;
    }();
    (void)started;
    Connection.Params()->Add(u"Database=" + Utf8ToString(Db));
    Rows = Connection.Query(Utf8ToString(ReadAll(Examples + "list-groups.sql")));
    Data = std::make_unique<TfrxDBDataset>(nullptr);
    Data->SetUserName(u"Report");
    Data->SetDataSet(Rows.get());
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->LoadFromFile(Utf8ToString(Examples + "list-groups.do3"), true);
    Report->DataSets()->Add(Data.get());
    Report->EngineOptions()->SetSilentMode(true);
    Report->EngineOptions()->SetDoublePass(DoublePass);
    Report->EngineOptions()->SetUseFileCache(FileCache);
    Report->EngineOptions()->SetEnableThreadSafe(true);
    Report->SetShowProgress(false);
    if (Stretching)
      if (auto* m = ObjectAs<TfrxMemoView>(Report->FindObject(u"Product"))) m->SetStretchMode(smActualHeight);
  }
  // Prepares the report; the number of prepared pages (exits on errors).
  int Prepare() {
    if (!Report->PrepareReport(true)) {
      std::fprintf(stderr, "bench_engine: %s\n", StringToUtf8(Report->Errors()->Text()).c_str());
      std::exit(1);
    }
    return Report->PreviewPages()->Count();
  }
};

void BM_ListGroups(benchmark::State& state) {
  const bool doublePass = state.range(0) == 1, stretching = state.range(0) == 2;
  ListGroups r(Dbs().Small, doublePass, stretching, false);
  int pages = 0;
  for (auto _ : state) pages = r.Prepare();
  state.counters["pages"] = pages;
  state.counters["pages_per_second"] =
      benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
  // The heap the prepared document holds after a run, from an empty document.
  r.Report->PreviewPages()->Clear();
  malloc_trim(0);
  const size_t before = mallinfo2().uordblks;
  r.Prepare();
  const double heap = double(mallinfo2().uordblks) - double(before);
  state.counters["heap_per_page"] = pages > 0 ? heap / pages : 0;
  state.counters["rows_per_page"] = 10000.0 / (pages > 0 ? pages : 1);
  // The same for a page of 40 rows (the rows are nearly all of the document).
  state.counters["heap_per_40_rows"] = heap / 10000.0 * 40.0;
}
// Five repetitions each, reported as their mean, median, deviation and coefficient of
// variation: the median is the figure to compare from run to run on a shared machine.
BENCHMARK(BM_ListGroups)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The peak resident size reached by F, in megabytes above the size before it.
template <class F>
double PeakAbove(F&& Run) {
  // Writing 5 to clear_refs resets the peak (VmHWM) to the current size.
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  auto read = [](const char* Key) {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
      if (line.rfind(Key, 0) == 0) return std::stod(line.substr(std::string(Key).size())) / 1024.0;
    return 0.0;
  };
  malloc_trim(0);
  const double before = read("VmRSS:");
  Run();
  return read("VmHWM:") - before;
}

void BM_FileCache200k(benchmark::State& state) {
  Dbs();
  double small = 0, big = 0;
  int pages = 0;
  for (auto _ : state) {
    small = PeakAbove([&] {
      ListGroups r(Dbs().Small, true, false, true);
      r.Prepare();
    });
    big = PeakAbove([&] {
      ListGroups r(Dbs().Big, true, false, true);
      pages = r.Prepare();
    });
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_10k_mb"] = small;
  state.counters["peak_rss_200k_mb"] = big;
  state.counters["difference_mb"] = big - small;
}
BENCHMARK(BM_FileCache200k)->Iterations(1)->Unit(benchmark::kMillisecond);


// Prepares the template as saved over Db and writes it as PDF; the thread's processor time
// in milliseconds, that of the preparation alone in PrepareMs, the pages in Pages.
double PrepareAndExport(const std::string& Db, int& Pages, double& PrepareMs) {
  ListGroups r(Db, true, false, false);
  // The template's own passes: two.
  r.Report->EngineOptions()->SetDoublePass(true);
  const double start = ThreadCpuMs();
  Pages = r.Prepare();
  PrepareMs = ThreadCpuMs() - start;
  TDiscardStream out;
  TfrxPDFExport pdf(nullptr);
  pdf.SetShowDialog(false);
  pdf.SetShowProgress(false);
  pdf.SetStream(&out);
  if (!r.Report->PreviewPages()->Export(&pdf)) {
    std::fprintf(stderr, "bench_engine: the PDF export failed\n");
    std::exit(1);
  }
  return ThreadCpuMs() - start;
}

void BM_TenTimesRows(benchmark::State& state) {
  Dbs().Tenfold();
  double small = 0, big = 0, smallPrepare = 0, bigPrepare = 0;
  int smallPages = 0, bigPages = 0;
  for (auto _ : state) {
    small = PrepareAndExport(Dbs().Small, smallPages, smallPrepare);
    big = PrepareAndExport(Dbs().Tenfold(), bigPages, bigPrepare);
  }
  state.counters["prepare_ratio"] = smallPrepare > 0 ? bigPrepare / smallPrepare : 0;
  state.counters["export_ratio"] = small > smallPrepare ? (big - bigPrepare) / (small - smallPrepare) : 0;
  state.counters["pages_10k"] = smallPages;
  state.counters["pages_100k"] = bigPages;
  state.counters["ms_10k"] = small;
  state.counters["ms_100k"] = big;
  state.counters["ratio_100k_10k"] = small > 0 ? big / small : 0;
}
BENCHMARK(BM_TenTimesRows)->Iterations(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SqliteWalk(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Dbs().Small.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const std::string sql = ReadAll(Examples + "list-groups.sql");
  for (auto _ : state) WalkQuery(db, sql);
  sqlite3_close(db);
  state.counters["rows_per_second"] = benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
