// Reports of a million rows written to PDF by report-run, each in a process of its own, with
// the prepared document's file cache: the peak resident memory of the whole process (its
// maximum resident set as the system counts it) and the times.
// - BM_ListGroupsMillion: examples/reports/list-groups.do3 over examples/reports/make-big.sh
//   1000000 rows (the template as saved: two passes, "Page N of M"); the same over 100,000
//   rows gives the time per row to compare (ratio_1m_100k near 10 when the time grows with
//   the rows alone).
// - BM_PeopleMillion: the people sample's report (examples/people/Report/people.do3, persons
//   grouped by city with counts) over a million persons in ten cities, and the same over
//   100,000 persons (ratio_1m_100k as above).
// Counters: peak_rss_mb (the million-row run), seconds (wall) and cpu_seconds (user and
// system time of the child); sqlite_cpu_seconds is the floor, the bare query of the same rows
// with every column read (and sqlite_ratio_1m_100k its time over a million rows against a
// hundred thousand).
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SqliteWalk.h"

namespace {

namespace fs = std::filesystem;

struct TFolder {
  fs::path Dir;
  TFolder() {
    Dir = fs::temp_directory_path() / ("fenwic-bench-memory-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  ~TFolder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TFolder& Folder() {
  static TFolder f;
  return f;
}

void Shell(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) {
    std::fprintf(stderr, "bench_report_memory: %s failed\n", Command.c_str());
    std::exit(1);
  }
}

// The list-groups database of Rows order lines, made once.
std::string ListGroupsDb(int Rows) {
  const std::string file = (Folder().Dir / ("lines" + std::to_string(Rows) + ".db")).string();
  if (!fs::exists(file))
    Shell("sh '" FENWIC_SOURCE_DIR "/examples/reports/make-big.sh' " + std::to_string(Rows) + " '" + file + "'");
  return file;
}

// The people sample's tables with Count persons in ten cities, made once.
std::string PeopleDb(int Count) {
  const std::string file = (Folder().Dir / ("people" + std::to_string(Count) + ".db")).string();
  if (fs::exists(file)) return file;
  const std::string sql = (Folder().Dir / "people.sql").string();
  FILE* f = std::fopen(sql.c_str(), "w");
  if (!f) std::exit(1);
  std::fprintf(f,
               "BEGIN;DELETE FROM person;\n"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d)\n"
               "INSERT INTO person (id, record_count, name, born, phone, is_member, id_city)\n"
               "  SELECT i, i, printf('Person %%07d', (i * 7919) %% %d), printf('%%04d-%%02d-%%02d 00:00:00.000', "
               "1940 + i %% 66, i %% 12 + 1, i %% 28 + 1), printf('555-%%07d', i), i %% 2,\n"
               "         i %% 10 + 1\n"
               "  FROM n;\nCOMMIT;\n",
               Count, Count);
  std::fclose(f);
  Shell("sqlite3 '" + file + "' < '" FENWIC_SOURCE_DIR "/examples/people/sample-data.sql' && sqlite3 '" + file +
        "' < '" + sql + "'");
  return file;
}

struct TRun {
  double Seconds = 0, CpuSeconds = 0, PeakMb = 0;
};

// Runs report-run with Args; exits when it fails.
TRun ReportRun(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  std::string program = REPORT_RUN;
  argv.push_back(program.data());
  std::vector<std::string> copies = Args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_report_memory: report-run failed (%d)\n", status);
    std::exit(1);
  }
  TRun r;
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.PeakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes
  return r;
}

// The floor: the bare query of the report over Db, every column of every row read; the
// processor time in seconds.
double SqliteWalk(const std::string& Db, const std::string& Sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  WalkQuery(db, Sql);
  ::getrusage(RUSAGE_SELF, &after);
  sqlite3_close(db);
  auto seconds = [](const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return seconds(after) - seconds(before);
}

std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TRun ListGroups(int Rows) {
  const std::string pdf = (Folder().Dir / "list-groups.pdf").string();
  TRun r = ReportRun({FENWIC_SOURCE_DIR "/examples/reports/list-groups.do3", "--database", ListGroupsDb(Rows),
                      "--sql-file", FENWIC_SOURCE_DIR "/examples/reports/list-groups.sql", "--file-cache", "--output",
                      pdf});
  fs::remove(pdf);
  return r;
}

// The report run by Run over the database Db(n) of 100k and of 1M rows: the peak and times of
// the 1M run, the 100k run's, the ratio of their processor times, and the same ratio of the
// report's bare query Sql (the floor: a query that sorts grows as n log n by itself).
template <class TRunOf, class TDbOf>
void MillionAgainstHundredThousand(benchmark::State& state, TRunOf&& Run, TDbOf&& Db, const std::string& Sql) {
  Db(100000);
  Db(1000000);
  TRun small, big;
  for (auto _ : state) {
    small = Run(100000);
    big = Run(1000000);
  }
  state.counters["peak_rss_mb"] = big.PeakMb;
  state.counters["seconds"] = big.Seconds;
  state.counters["cpu_seconds"] = big.CpuSeconds;
  state.counters["peak_rss_mb_100k"] = small.PeakMb;
  state.counters["cpu_seconds_100k"] = small.CpuSeconds;
  state.counters["ratio_1m_100k"] = small.CpuSeconds > 0 ? big.CpuSeconds / small.CpuSeconds : 0;
  const double sqlSmall = SqliteWalk(Db(100000), Sql), sqlBig = SqliteWalk(Db(1000000), Sql);
  state.counters["sqlite_cpu_seconds"] = sqlBig;
  state.counters["sqlite_ratio_1m_100k"] = sqlSmall > 0 ? sqlBig / sqlSmall : 0;
}

void BM_ListGroupsMillion(benchmark::State& state) {
  MillionAgainstHundredThousand(state, ListGroups, ListGroupsDb,
                                ReadAll(FENWIC_SOURCE_DIR "/examples/reports/list-groups.sql"));
}
BENCHMARK(BM_ListGroupsMillion)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

const char* const kPeopleSql =
    "SELECT city.name AS city, person.name AS name, born, phone, is_member, photo FROM person "
    "LEFT JOIN city ON city.id = person.id_city ORDER BY 1, 2";

TRun People(int Count) {
  const std::string pdf = (Folder().Dir / "people.pdf").string();
  TRun r = ReportRun({FENWIC_SOURCE_DIR "/examples/people/Report/people.do3", "--database", PeopleDb(Count), "--sql",
                      kPeopleSql, "--file-cache", "--output", pdf});
  fs::remove(pdf);
  return r;
}

void BM_PeopleMillion(benchmark::State& state) {
  MillionAgainstHundredThousand(state, People, PeopleDb, kPeopleSql);
}
BENCHMARK(BM_PeopleMillion)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
