// Several users' programs on one database file (the people sample, rollback journal): N writer
// processes, each adding new persons and editing existing ones through the forms' own buttons,
// and 2 reader processes searching, picking cities and running the members' SQL and the
// report query, all at once for a fixed time (FENWIC_BENCH_MULTIUSER_SECONDS, 10 by default).
// Counters: the saves per second of all writers together, the 95th percentile of one Save
// click's time (from the click to the form closed, waiting for other users' locks included),
// what was refused or failed (expected 0), and the conflicts asked and card numbers renumbered.
// Run with QT_QPA_PLATFORM=offscreen.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dbSQL.h"
#include "platform/data/SqlExpr.h"
#include "tests/tools/app-users/AppUsers.h"

namespace {

namespace fs = std::filesystem;

double RunSeconds() {
  const char* s = std::getenv("FENWIC_BENCH_MULTIUSER_SECONDS");
  return s && std::atof(s) > 0 ? std::atof(s) : 10.0;
}

// A copy of the sample application with a new database: its tables, two countries, three
// cities and three persons.
fs::path NewSampleFolder(int Writers) {
  const fs::path dir =
      fs::temp_directory_path() / ("fenwic-bench-multiuser-" + std::to_string(::getpid()) + "-" + std::to_string(Writers));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path sample = fs::path(FENWIC_SOURCE_DIR) / "examples" / "people";
  for (const char* name : {"tables.ini", "settings.ini", "forms.xml", "graphics.dll"})
    fs::copy_file(sample / name, dir / name);
  // The report templates too: the start's folder check finds the folder whole.
  fs::copy(sample / "Report", dir / "Report", fs::copy_options::recursive);
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Utf8ToString((dir / "sqlite.db").string()));
  db.ExecuteDirect(u"PRAGMA foreign_keys=ON");
  auto statements = CreateTablesSQL(Utf8ToString((dir / "tables.ini").string()));
  for (Integer i = 0; i < statements->Count(); ++i) db.ExecuteDirect((*statements)[i]);
  db.ExecuteDirect(
      u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1), (3, 'Milan', 2);"
      u"INSERT INTO person (id, record_count, name, phone, id_city) VALUES"
      u" (1, 1, 'Ann Lee', '111', 1), (2, 2, 'Bo Chen', '222', 3), (3, 3, 'Cy Diaz', '333', 1)");
  return dir;
}

// A user in a child process of its own (forked before this process starts any toolkit); its
// counts come back through a pipe.
struct TChild {
  pid_t Pid = -1;
  FILE* Out = nullptr;
};

TChild StartUser(const fs::path& Folder, bool Writer, const std::string& Name, double Seconds) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text;
    try {
      text = CountsText(RunAppUser(Folder.string() + "/", Writer, Name, Seconds), true);
    } catch (...) {
      text = "message=the user did not start\n";
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  return {pid, ::fdopen(fds[0], "r")};
}

TAppUserCounts Collect(TChild& Child) {
  std::string text;
  char buf[4096];
  size_t n;
  while (Child.Out && (n = std::fread(buf, 1, sizeof buf, Child.Out)) > 0) text.append(buf, n);
  if (Child.Out) std::fclose(Child.Out);
  int status = 0;
  if (Child.Pid > 0) ::waitpid(Child.Pid, &status, 0);
  return ParseCounts(text);
}

void BM_SharedDatabase_WritersAndTwoReaders(benchmark::State& state) {
  const int writers = static_cast<int>(state.range(0));
  const double seconds = RunSeconds();
  TAppUserCounts total;
  for (auto _ : state) {
    const fs::path folder = NewSampleFolder(writers);
    std::vector<TChild> children;
    for (int w = 1; w <= writers; ++w) children.push_back(StartUser(folder, true, "W" + std::to_string(w), seconds));
    for (int r = 0; r < 2; ++r) children.push_back(StartUser(folder, false, std::string(), seconds));
    for (TChild& c : children) AddCounts(total, Collect(c));
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::sort(total.SaveMs.begin(), total.SaveMs.end());
  const double p95 = total.SaveMs.empty() ? 0 : total.SaveMs[(total.SaveMs.size() * 95) / 100];
  const double runs = static_cast<double>(state.iterations());
  state.counters["saves_per_s"] = static_cast<double>(total.Saves) / (seconds * runs);
  state.counters["save_p95_ms"] = p95;
  state.counters["refused_saves"] = static_cast<double>(total.RefusedSaves);
  state.counters["new_refused"] = static_cast<double>(total.NewRefused);
  state.counters["failed_reads"] = static_cast<double>(total.FailedReads);
  // Saves that asked about another user's change of the same field, and new persons stored
  // with another card number than their form showed (both expected now and then).
  state.counters["conflicts"] = static_cast<double>(total.Conflicts);
  state.counters["renumbered"] = static_cast<double>(total.Renumbered);
  state.counters["reads_per_s"] = static_cast<double>(total.Reads) / (seconds * runs);
}
BENCHMARK(BM_SharedDatabase_WritersAndTwoReaders)
    ->ArgName("writers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
