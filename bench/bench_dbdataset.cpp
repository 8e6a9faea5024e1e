// A query result walked as a report dataset: 100,000 rows of five columns (integer, float,
// text, date, BLOB) in a SQLite file, run through TfrxDBDataset (First, Next, Eof, GetValue
// and GetDisplayText of every field), against the same query stepped with the bare SQLite C
// API reading the same columns into the application's types.
// Also: loading a child template whose parent holds 5,000 objects, against loading the parent
// alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"

namespace {

// Walks one generated SQLite table through TfrxDBDataset and through plain SQLite calls, and loads
// a large report template alone and through a child. DbPath and TemplateDir build their files on
// the first call, inside function-local statics, and later calls just return the path. The
// benchmarks call them before their timed loops, so building the files isn't measured. A wrong row
// or object count marks the benchmark as failed, so a broken run can't pass for a fast one.
constexpr int kRows = 100000;

// The database and the templates share this directory, named after the process id. Calling it
// again is harmless, as create_directories accepts an existing directory.
std::filesystem::path Dir() {
  auto dir = std::filesystem::temp_directory_path() / ("fenwic_bench_dbdataset_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

const std::string& DbPath() {
  static const std::string path = [] {
    const std::string p = (Dir() / "walk.db").string();
    // CREATE TABLE would fail on a file left by an earlier process with the same id.
    std::filesystem::remove(p);
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (id INTEGER, amount REAL, name VARCHAR(40), born DATETIME, photo BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string name = "customer name " + std::to_string(i);
      char date[16];
      // Row 13 gives 2013-02-14. The day stops at 28, so the date exists in any month.
      std::snprintf(date, sizeof date, "20%02d-%02d-%02d", i % 100, i % 12 + 1, i % 28 + 1);
      const std::string blob(16, static_cast<char>(i));
      // The LL suffix makes the product 64-bit. An int would overflow from row 2148 on, and the
      // last row holds 99,999,299,997.
      sqlite3_bind_int64(st, 1, i * 1000003LL);
      sqlite3_bind_double(st, 2, i * 0.25);
      // SQLITE_TRANSIENT makes SQLite copy the value. The bindings stay in place after the reset,
      // when these locals are already gone, until the next row replaces them.
      sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(st, 5, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

// Peer_SQLite_Walk reads these columns by position and DBDataset_Walk by name, so a change here
// touches both.
const char* kSelect = "SELECT id, amount, name, born, photo FROM t";

void DBDataset_Walk(benchmark::State& state) {
  TSQLConnection conn;
  conn.Params()->Add(u"Database=" + Utf8ToString(DbPath()));
  const String fields[] = {u"id", u"amount", u"name", u"born", u"photo"};
  for (auto _ : state) {
    // The query is opened anew in each pass and is part of the measured time, as the prepare is in
    // Peer_SQLite_Walk.
    auto ds = conn.Query(Utf8ToString(kSelect));
    TfrxDBDataset set(nullptr);
    set.SetUserName(u"Report");
    set.SetDataSet(ds.get());
    set.Initialize();
    Int64 n = 0;
    size_t chars = 0;
    for (set.First(); !set.Eof(); set.Next()) {
      for (const String& f : fields) {
        Variant v = set.GetValue(f);
        benchmark::DoNotOptimize(v);
        // Each field is fetched twice, as a value and as display text. Adding up the lengths keeps
        // the text in use.
        chars += set.GetDisplayText(f).size();
      }
      ++n;
    }
    set.Finalize();
    // The dataset is detached before ds is freed; set, declared later, is also destroyed first.
    set.SetDataSet(nullptr);
    if (n != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(DBDataset_Walk)->Unit(benchmark::kMillisecond);

void Peer_SQLite_Walk(benchmark::State& state) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file isn't created; DbPath has already written it.
  sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    Int64 n = 0;
    size_t chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const Int64 id = sqlite3_column_int64(st, 0);
      const double amount = sqlite3_column_double(st, 1);
      const String name = Utf8ToString(
          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2)));
      // The date is read as its stored text and not turned into a date value.
      const std::string born(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3));
      // Each photo was stored with 16 bytes, so the pointer isn't null here.
      const std::string photo(static_cast<const char*>(sqlite3_column_blob(st, 4)), sqlite3_column_bytes(st, 4));
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(amount);
      chars += name.size() + born.size() + photo.size();
      ++n;
    }
    sqlite3_finalize(st);
    if (n != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(chars);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(Peer_SQLite_Walk)->Unit(benchmark::kMillisecond);

// --- templates ---

const std::filesystem::path& TemplateDir() {
  static const std::filesystem::path dir = [] {
    frxClassStartup();
    const auto d = Dir();
    TfrxReport parent(nullptr);
    auto* page = new TfrxReportPage(&parent);
    page->SetName(u"Page1");
    // The count starts at 1 for the page. A full band adds 50, itself and 49 memos, so 99 bands
    // bring it to 4,951; the hundredth adds itself and 48 memos to reach 5,000.
    int objects = 1;
    for (int b = 0; objects < 5000; ++b) {
      auto* band = new TfrxMasterData(page);
      band->SetName(u"MasterData" + IntToStr(b + 1));
      band->SetTop(b * 40);
      band->SetHeight(30);
      ++objects;
      for (int m = 0; m < 49 && objects < 5000; ++m, ++objects) {
        auto* memo = new TfrxMemoView(band);
        // Numbering runs on across the bands, so names stay unique: the second band starts with
        // Memo50.
        memo->SetName(u"Memo" + IntToStr(b * 49 + m + 1));
        memo->SetLeft(m * 15);
        memo->SetWidth(14);
        memo->SetHeight(20);
        memo->SetText(u"[Report.\"field" + IntToStr(m) + u"\"]");
      }
    }
    // The parent must be on disk before the child refers to it.
    parent.SaveToFile(Utf8ToString((d / "parent.do3").string()));
    TfrxReport child(nullptr);
    child.SetFileName(Utf8ToString((d / "child.do3").string()));
    // The parent's objects have to be in the child once this returns, since the next lines use
    // Memo1 and MasterData1 without a null check.
    child.SetParentReport(u"parent.do3");
    static_cast<TfrxMemoView*>(child.FindObject(u"Memo1"))->SetText(u"Child title");
    // The child differs from its parent by a changed text and this one added object.
    auto* extra = new TfrxMemoView(static_cast<TfrxComponent*>(child.FindObject(u"MasterData1")));
    extra->SetName(u"Extra");
    child.SaveToFile(Utf8ToString((d / "child.do3").string()));
    return d;
  }();
  return dir;
}

void LoadTemplate(benchmark::State& state, const char* file) {
  const String path = Utf8ToString((TemplateDir() / file).string());
  for (auto _ : state) {
    // A new report in each pass, so creating and freeing the objects is measured along with
    // reading the file.
    TfrxReport r(nullptr);
    r.EngineOptions()->SetNewSilentMode(simSilent);
    r.EngineOptions()->SetEnableThreadSafe(true);
    r.LoadFromFile(path);
    if (r.AllObjects()->Count() < 5000) state.SkipWithError("template not loaded");
  }
}

void Template_LoadParentAlone(benchmark::State& state) { LoadTemplate(state, "parent.do3"); }
BENCHMARK(Template_LoadParentAlone)->Unit(benchmark::kMillisecond);

// Loading the child takes in the parent's objects too, so the difference from
// Template_LoadParentAlone is the cost of inheritance.
void Template_LoadChild(benchmark::State& state) { LoadTemplate(state, "child.do3"); }
BENCHMARK(Template_LoadChild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
