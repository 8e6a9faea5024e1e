// Inserting 100,000 rows and walking them through the result set, against the same work done
// with the bare SQLite C API. Each row holds an integer key, a text, a float and a small BLOB;
// the walk reads every value into the application's types (64-bit integer, double, String,
// the BLOB's bytes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Inserts, walks, and inserts then walks a table of kRows rows, timing each job once through
// TSQLConnection and once through plain SQLite calls. Both sides take their values from RowName
// and RowData and wrap the inserts in one transaction, so the times can be compared. The SQL texts
// exist in a UTF-16 and a UTF-8 form that must stay alike. A benchmark calls FreshPath, opens the
// file, fills it and may then walk it; the fill creates the table, so it needs a new file.
constexpr int kRows = 100000;

// The process id in the directory name keeps two runs at the same time from deleting each other's
// files. Each caller passes its own tag, so the benchmarks of one run don't share a file either.
std::string FreshPath(const char* tag) {
  auto dir = std::filesystem::temp_directory_path() / ("fenwic_bench_data_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / (std::string(tag) + ".db");
  std::filesystem::remove(path);
  // A rollback journal left by an interrupted run belongs to the deleted database and must not be
  // found beside the new one. Removing a file that doesn't exist is no error.
  std::filesystem::remove(path.string() + "-journal");
  return path.string();
}

// An INTEGER PRIMARY KEY is SQLite's rowid. The inserts leave id out, so an empty table numbers
// the rows from 1 and row i gets id i + 1.
const char* kCreate = "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, value REAL, data BLOB)";
const char16_t* kInsert16 = u"INSERT INTO t (name, value, data) VALUES (:name, :value, :data)";
const char* kInsert8 = "INSERT INTO t (name, value, data) VALUES (:name, :value, :data)";
const char16_t* kSelect16 = u"SELECT id, name, value, data FROM t ORDER BY id";
const char* kSelect8 = "SELECT id, name, value, data FROM t ORDER BY id";

String RowName(int i) { return u"customer name " + IntToStr(i); }
// The cast keeps the low eight bits, so row 300 holds 16 bytes of value 44.
TBytes RowData(int i) { return TBytes(16, static_cast<Byte>(i)); }

// --- through the data layer ---

void FillThroughConnection(TSQLConnection& db) {
  db.ExecuteDirect(Utf8ToString(kCreate));
  // Without an open transaction SQLite would commit after each insert, and the time would be
  // mostly disk work.
  db.ExecuteDirect(u"BEGIN");
  TParams p;
  // The three parameters are made once and refilled for each row. Their names are the placeholders
  // of kInsert16 without the colon.
  TParam* name = p.CreateParam(ftWideString, u"name");
  TParam* value = p.CreateParam(ftFloat, u"value");
  TParam* data = p.CreateParam(ftBlob, u"data");
  for (int i = 0; i < kRows; ++i) {
    name->SetAsString(RowName(i));
    value->SetAsFloat(i * 0.5);
    data->SetAsBlob(RowData(i));
    // The SQL text is handed over again for each row, while FillRaw prepares its statement once.
    db.Execute(kInsert16, &p);
  }
  db.ExecuteDirect(u"COMMIT");
}

Int64 WalkDataSet(TSQLConnection& db) {
  auto ds = db.Query(kSelect16);
  // Fields are looked up once, by their position in kSelect16, and read again after each Next. A
  // change to the column order must be made here too.
  TField* id = ds->Fields(0);
  TField* name = ds->Fields(1);
  TField* value = ds->Fields(2);
  TField* data = ds->Fields(3);
  Int64 sum = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    String s = name->AsString();
    std::string_view b = data->RawBytes();
    // The first byte is read as unsigned, so row 200 adds 200 and not -56; an empty BLOB adds 0.
    sum += id->AsInt64() + static_cast<Int64>(value->AsFloat()) + static_cast<Int64>(s.size()) +
           static_cast<Int64>(b.size()) + (b.empty() ? 0 : static_cast<unsigned char>(b[0]));
  }
  return sum;
}

std::unique_ptr<TSQLConnection> OpenConnection(const std::string& path) {
  auto db = std::make_unique<TSQLConnection>(nullptr);
  // The database path has to be in Params before Open.
  db->Params()->Add(u"Database=" + Utf8ToString(path));
  db->Open();
  return db;
}

// --- through the C API ---

sqlite3* OpenRaw(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Table t has no foreign keys, so this setting doesn't affect its rows.
  sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
  // The caller owns the handle and ends it with sqlite3_close.
  return db;
}

void FillRaw(sqlite3* db) {
  sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kInsert8, -1, &st, nullptr);
  // Here the name includes the colon, unlike in TParams.
  const int iName = sqlite3_bind_parameter_index(st, ":name");
  const int iValue = sqlite3_bind_parameter_index(st, ":value");
  const int iData = sqlite3_bind_parameter_index(st, ":data");
  for (int i = 0; i < kRows; ++i) {
    String name = RowName(i);
    TBytes data = RowData(i);
    // The length is in bytes, two per UTF-16 unit: 15 characters give 30. SQLITE_STATIC makes
    // SQLite keep the pointer without copying, so name and data must stay alive and unchanged
    // through the step.
    sqlite3_bind_text16(st, iName, name.data(), static_cast<int>(name.size() * 2), SQLITE_STATIC);
    sqlite3_bind_double(st, iValue, i * 0.5);
    sqlite3_bind_blob(st, iData, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    // A statement must be reset before it can be bound again. Reset keeps the bindings, so they
    // are cleared as well, before the buffers they point to go out of scope.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  // sqlite3_close refuses to close a connection that still has an unfinalized statement.
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

Int64 WalkRaw(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect8, -1, &st, nullptr);
  Int64 sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st, 1));
    // The byte count is asked for after the text, because sqlite3_column_text16 may convert the
    // value first. Half of it is the number of UTF-16 units.
    String s(text, static_cast<size_t>(sqlite3_column_bytes16(st, 1)) / 2);
    const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, 3));
    const int n = sqlite3_column_bytes(st, 3);
    // SQLite returns a null pointer for an empty BLOB, so n is tested before b[0] is read.
    sum += sqlite3_column_int64(st, 0) + static_cast<Int64>(sqlite3_column_double(st, 2)) +
           static_cast<Int64>(s.size()) + n + (n ? b[0] : 0);
  }
  sqlite3_finalize(st);
  return sum;
}

// --- benchmarks ---

void BM_Insert_DataLayer(benchmark::State& state) {
  for (auto _ : state) {
    // Making the file and opening the connection stay outside the measured time.
    state.PauseTiming();
    const std::string path = FreshPath("layer_insert");
    auto db = OpenConnection(path);
    state.ResumeTiming();
    FillThroughConnection(*db);
  }
  // One item is one row, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Insert_CApi(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshPath("raw_insert");
    sqlite3* db = OpenRaw(path);
    state.ResumeTiming();
    FillRaw(db);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryWalk_DataLayer(benchmark::State& state) {
  const std::string path = FreshPath("layer_walk");
  auto db = OpenConnection(path);
  FillThroughConnection(*db);
  // The table is filled once before the loop; each pass runs the query again from the start.
  for (auto _ : state) benchmark::DoNotOptimize(WalkDataSet(*db));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryWalk_CApi(benchmark::State& state) {
  const std::string path = FreshPath("raw_walk");
  sqlite3* db = OpenRaw(path);
  FillRaw(db);
  for (auto _ : state) benchmark::DoNotOptimize(WalkRaw(db));
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The whole task in one: insert the rows, then walk them.
void BM_InsertAndWalk_DataLayer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshPath("layer_all");
    auto db = OpenConnection(path);
    state.ResumeTiming();
    FillThroughConnection(*db);
    benchmark::DoNotOptimize(WalkDataSet(*db));
  }
  // An item here is a row that was both inserted and walked.
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertAndWalk_CApi(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshPath("raw_all");
    sqlite3* db = OpenRaw(path);
    state.ResumeTiming();
    FillRaw(db);
    benchmark::DoNotOptimize(WalkRaw(db));
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_Insert_DataLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_CApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryWalk_DataLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryWalk_CApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAndWalk_DataLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAndWalk_CApi)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
