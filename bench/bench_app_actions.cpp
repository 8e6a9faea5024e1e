// Search as the user types over 100,000 persons in the people sample: one keystroke in the name
// edit runs the incremental search, whose composed LIKE query refills the result grid, which is
// then painted. The peer runs the same query through the bare SQLite C API and fills a
// QStandardItemModel with the same columns. The keystrokes type "4711" and take it back
// ("47", "471", "4711", "471"), so both sides see the same row counts in turn.
// Run with QT_QPA_PLATFORM=offscreen.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QStandardItemModel>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"

namespace {

namespace fs = std::filesystem;

const char* const kKeys[] = {"47", "471", "4711", "471"};

struct TFolder {
  fs::path Dir;
  ~TFolder() {
    std::error_code ec;
    if (!Dir.empty()) fs::remove_all(Dir, ec);
  }
};

void Init() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    return true;
  }();
  (void)ready;
}

// The sample with 100,000 persons in 200 cities; started once, kept open.
fs::path People() {
  static TFolder folder;
  if (!folder.Dir.empty()) return folder.Dir;
  folder.Dir = fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + "-actions");
  fs::remove_all(folder.Dir);
  fs::create_directories(folder.Dir);
  const fs::path sample = fs::path(FENWIC_SOURCE_DIR) / "examples/people";
  for (const char* name : {"tables.ini", "forms.xml", "settings.ini"}) fs::copy_file(sample / name, folder.Dir / name);
  SetAppFolder(Utf8ToString(folder.Dir.string()));
  // The copy leaves the sample's reports out, which the folder check would report at start.
  CheckFolderAtStart = false;
  CreateFixedForms();
  frmMainFenwic->Show();
  std::string sql = "BEGIN;INSERT INTO country (id, name) VALUES (1, 'Norway');";
  for (int c = 1; c <= 200; ++c)
    sql += "INSERT INTO city (id, name, id_country) VALUES (" + std::to_string(c) + ", 'City " + std::to_string(c) + "', 1);";
  for (int p = 1; p <= 100000; ++p)
    sql += "INSERT INTO person (record_count, name, phone, is_member, id_city) VALUES (" + std::to_string(p) + ", 'Person " +
           std::to_string(p) + "', '555-" + std::to_string(1000 + p % 9000) + "', " + std::to_string(p % 2) + ", " +
           std::to_string(1 + p % 200) + ");";
  sql += "COMMIT;";
  // Filled through SQLite itself: this is the benchmark's set-up, not what it measures.
  sqlite3* db = nullptr;
  const bool filled = sqlite3_open_v2((folder.Dir / "sqlite.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!filled) throw std::runtime_error("cannot fill the benchmark's database");
  return folder.Dir;
}

TdbStringGridEx* Grid() { return dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople")); }

// The statement each keystroke runs, as the grid composes it.
std::vector<std::string> ComposedQueries() {
  static std::vector<std::string> queries;
  if (!queries.empty()) return queries;
  auto* edit = dynamic_cast<TdbEdit*>(frmMainFenwic->FindComponent(u"edSearchName"));
  for (const char* key : kKeys) {
    edit->SetText(Utf8ToString(key));
    queries.push_back(StringToUtf8(Grid()->dbComposeSelect()));
  }
  return queries;
}

void BM_SearchAsYouType(benchmark::State& state) {
  Init();
  TTestDialogResponder dialogs;
  People();
  auto* edit = dynamic_cast<TdbEdit*>(frmMainFenwic->FindComponent(u"edSearchName"));
  TdbStringGridEx* grid = Grid();
  size_t k = 0;
  Int64 rows = 0;
  for (auto _ : state) {
    edit->SetText(Utf8ToString(kKeys[k++ % 4]));
    grid->Repaint();
    rows += grid->RowCount();
  }
  if (!dialogs.Shown().empty()) state.SkipWithError("the search reported a message");
  state.counters["rows_per_key"] = benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

void BM_SearchAsYouType_Peer_SQLite_QStandardItemModel(benchmark::State& state) {
  Init();
  const fs::path dir = People();
  const std::vector<std::string> queries = ComposedQueries();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((dir / "sqlite.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  QStandardItemModel model;
  size_t k = 0;
  Int64 rows = 0;
  for (auto _ : state) {
    const std::string& q = queries[k++ % 4];
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, q.c_str(), static_cast<int>(q.size()), &stmt, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    model.clear();
    const int columns = sqlite3_column_count(stmt);
    model.setColumnCount(columns);
    int row = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QList<QStandardItem*> items;
      items.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        items.append(new QStandardItem(text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)) : QString()));
      }
      model.appendRow(items);
      ++row;
    }
    sqlite3_finalize(stmt);
    rows += row;
  }
  sqlite3_close(db);
  state.counters["rows_per_key"] = benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_SearchAsYouType)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchAsYouType_Peer_SQLite_QStandardItemModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
