// The result grid: 100,000 persons (five listed fields: the name, the city's name through a
// join, a DATE, a REAL and a note; footers Count and Sum) loaded by dbExecute into an
// offscreen grid, against the same SELECT read with the bare SQLite C API into an item model
// filled cell by cell (with the same Count and Sum), in the same run. A list that long is read
// beside the window: a fill is timed until its last row is in, and the time until its first
// rows show is a counter of its own; a fill follows a change of the table (whether the REAL
// field shows money is then decided anew) or none. Also a refill of the filled grid and the
// first paint after a fill. Peak heap is sampled during each fill.
// Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QtGui/QStandardItemModel>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

constexpr int kPersons = 100000;
constexpr int kCities = 200;

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The highest heap in use while it lives, sampled every 200 microseconds on its own thread.
class TPeakSampler {
 public:
  TPeakSampler() : FBase(HeapInUse()), FPeak(FBase) {
    FThread = std::thread([this] {
      while (!FStop.load(std::memory_order_relaxed)) {
        const std::size_t h = HeapInUse();
        if (h > FPeak.load(std::memory_order_relaxed)) FPeak.store(h, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  // The peak above the heap at construction, in MiB.
  double StopMiB() {
    const std::size_t h = HeapInUse();
    FStop = true;
    FThread.join();
    const std::size_t peak = std::max(FPeak.load(), h);
    return static_cast<double>(peak - FBase) / (1024.0 * 1024.0);
  }

 private:
  std::size_t FBase;
  std::atomic<std::size_t> FPeak;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// The application folder with its database of 100,000 persons, made once.
struct TFixture {
  TFixture() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    TLang = EnglishTexts();
    Folder = std::filesystem::temp_directory_path() / ("fenwic-bench-resultgrid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    std::ofstream((Folder / "tables.ini").string()) << "[city]\n-name=TEXT\nisdictionary=1\n"
                                                     << "[person]\n-name=TEXT\n>id_city=city\n_born=DATE\n"
                                                     << "_score=REAL\n_note=TEXT\n";
    SetAppFolder(Utf8ToString(Folder.string() + "/"));
    LoadSchema(Utf8ToString((Folder / "tables.ini").string()));
    DbPath = (Folder / "sqlite.db").string();
    Db = std::make_unique<TSQLConnection>(nullptr);
    Db->Params()->Add(u"Database=" + Utf8ToString(DbPath));
    auto create = CreateTablesSQL(Utf8ToString((Folder / "tables.ini").string()));
    for (Integer i = 0; i < create->Count(); ++i) Db->ExecuteDirect((*create)[i]);
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> len(5, 12), ch(0, 25), city(1, kCities), year(1940, 2010), month(1, 12),
        day(1, 28), cents(0, 1000000);
    auto word = [&] {
      String s(static_cast<size_t>(len(rng)), u'a');
      for (auto& c : s) c = static_cast<Char>(u'a' + ch(rng));
      s[0] = static_cast<Char>(s[0] - 32);
      return s;
    };
    Db->ExecuteDirect(u"BEGIN");
    TParams p;
    for (int i = 1; i <= kCities; ++i) {
      p.Clear();
      p.CreateParam(ftString, u"n", ptInput)->SetAsString(word());
      Db->Execute(u"INSERT INTO city (name) VALUES (:n)", &p);
    }
    for (int i = 1; i <= kPersons; ++i) {
      p.Clear();
      p.CreateParam(ftString, u"n", ptInput)->SetAsString(word() + u" " + word());
      p.CreateParam(ftInteger, u"c", ptInput)->SetAsInteger(city(rng));
      p.CreateParam(ftString, u"b", ptInput)
          ->SetAsString(Format(u"%.4d-%.2d-%.2d 00:00:00.000", {year(rng), month(rng), day(rng)}));
      p.CreateParam(ftFloat, u"s", ptInput)->SetAsFloat(cents(rng) / 100.0);
      p.CreateParam(ftString, u"t", ptInput)->SetAsString(word());
      Db->Execute(u"INSERT INTO person (name, id_city, born, score, note) VALUES (:n, :c, :b, :s, :t)", &p);
    }
    Db->ExecuteDirect(u"COMMIT");
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(900);
    Form->SetClientHeight(600);
    Grid = NewGrid(Form.get());
    Sql = Grid->dbComposeSelect();
  }
  ~TFixture() {
    Form.reset();
    Db.reset();
    FreeSchemaLists();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  TdbStringGridEx* NewGrid(TForm* Owner) {
    auto* g = new TdbStringGridEx(Owner);
    g->SetParent(Owner);
    g->SetBounds(0, 0, 900, 600);
    g->SetOptions({goDisableColumnMoving, goGrid, goHeader, goSelectFullRow});
    g->SetdbSQLConnection(Db.get());
    g->dbGeneralTable = u"person";
    g->dbListFields = u"person.name,city.name,person.born,person.score,person.note";
    g->dbListFieldsNames = u"Name,City,Born,Score,Note";
    g->dbListFooters = u"Count:^,,,Sum:^";
    return g;
  }

  std::filesystem::path Folder;
  std::string DbPath;
  std::unique_ptr<TSQLConnection> Db;
  std::unique_ptr<TForm> Form;
  TdbStringGridEx* Grid = nullptr;
  String Sql;
};

// Made on first use and freed by main after the run, while the application it shows its
// form in still exists (a static freed at exit would outlive it).
std::unique_ptr<TFixture> gFixture;

TFixture& Fixture() {
  if (!gFixture) gFixture = std::make_unique<TFixture>();
  return *gFixture;
}

double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Fills G by dbExecute and waits for its last row; the time until dbExecute returns (the
// window waits that long) and until its first rows show (ms) go to Returned and FirstRows.
void FillWhole(TdbStringGridEx* G, double& FirstRows, double* Returned = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  G->dbExecute();
  if (Returned) *Returned = MsSince(start);
  while (G->dbFilling() && G->RowCount() == 0) {
    ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  FirstRows = MsSince(start);
  G->dbWaitFilled();
}

// A fresh offscreen grid filled by dbExecute (the grid's creation and freeing not timed);
// with the argument 1, after a change of one person's score (untimed).
void BM_ResultGrid_dbExecute(benchmark::State& state) {
  TFixture& f = Fixture();
  double peak = 0, firstRows = 0, returned = 0;
  Integer rows = 0;
  std::vector<double> firsts, returns;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 1) f.Db->ExecuteDirect(u"UPDATE person SET score = score WHERE id = 1");
    auto form = std::make_unique<TForm>(nullptr);
    TdbStringGridEx* g = f.NewGrid(form.get());
    TPeakSampler sampler;
    state.ResumeTiming();
    FillWhole(g, firstRows, &returned);
    state.PauseTiming();
    firsts.push_back(firstRows);
    returns.push_back(returned);
    peak = std::max(peak, sampler.StopMiB());
    rows = g->RowCount();
    if (g->Columns()->Item(0)->Footer()->FormulaValue() != kPersons) state.SkipWithError("wrong count");
    // The scores have two decimals at most: money, shown with two.
    const String score = g->Cells(3, 0);
    if (score.size() < 3 || score[score.size() - 3] != FormatSettings.DecimalSeparator)
      state.SkipWithError("the score does not show money");
    form.reset();
    state.ResumeTiming();
  }
  std::sort(firsts.begin(), firsts.end());
  std::sort(returns.begin(), returns.end());
  state.counters["rows"] = rows;
  state.counters["returned_ms"] = returns.empty() ? 0 : returns[returns.size() / 2];
  state.counters["first_rows_ms"] = firsts.empty() ? 0 : firsts[firsts.size() / 2];
  state.counters["peak_heap_MiB"] = peak;
}

// The peer: the same statement through the SQLite C API into an item model, one item per
// cell, with the count and the sum the footers show.
void BM_Peer_SqliteItemModel(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::string sql = StringToUtf8(f.Sql);
  double peak = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPeakSampler sampler;
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.DbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    auto model = std::make_unique<QStandardItemModel>(0, 6);
    model->setHorizontalHeaderLabels({"Name", "City", "Born", "Score", "Note", ""});
    const int cols = sqlite3_column_count(stmt);
    long long count = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QList<QStandardItem*> items;
      items.reserve(cols);
      for (int c = 0; c < cols; ++c) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, c));
        const int bytes = sqlite3_column_bytes16(stmt, c);
        items.append(new QStandardItem(QString::fromUtf16(text ? text : u"", bytes / 2)));
      }
      ++count;
      sum += sqlite3_column_double(stmt, 3);
      model->appendRow(items);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    peak = std::max(peak, sampler.StopMiB());
    rows = model->rowCount();
    if (count != kPersons) state.SkipWithError("wrong count");
    model.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["peak_heap_MiB"] = peak;
}

// A refill of a filled grid: widths and the selected row carried over.
void BM_ResultGrid_Refill(benchmark::State& state) {
  TFixture& f = Fixture();
  double firstRows = 0;
  FillWhole(f.Grid, firstRows);
  f.Grid->SelectCell(0, 5000);
  for (auto _ : state) FillWhole(f.Grid, firstRows);
  state.counters["rows"] = f.Grid->RowCount();
}

// The first paint of a shown grid after its fill.
void BM_ResultGrid_FirstPaintAfterFill(benchmark::State& state) {
  TFixture& f = Fixture();
  f.Form->Show();
  ProcessPendingEvents();
  double fill = 0, paint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t0 = std::chrono::steady_clock::now();
    double firstRows = 0;
    FillWhole(f.Grid, firstRows);
    fill = MsSince(t0);
    state.ResumeTiming();
    auto t1 = std::chrono::steady_clock::now();
    f.Grid->Repaint();
    paint = MsSince(t1);
  }
  state.counters["fill_ms"] = fill;
  state.counters["first_paint_ms"] = paint;
}

BENCHMARK(BM_ResultGrid_dbExecute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Peer_SqliteItemModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResultGrid_Refill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResultGrid_FirstPaintAfterFill)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gFixture.reset();
  return 0;
}
