// The people sample with a million persons (examples/people/make-big.sh), driven as a user
// drives its main form, each figure beside its floor measured in the same run: the grid's
// own statement run through the SQLite library on the same file, warm (its LIMIT for a first
// screen, all its rows for a whole list; every value read as text, as a shell prints them),
// and the same in the sqlite3 shell (shell_*: with the shell's own start and printing).
//  - start: from creating the forms to the main window's first paint (goal: under 1 s), to
//    the list's first screen and to its last row;
//  - typing "a" into the Name edit; "anna" at 60 ms a key; four Backspaces 120 ms apart:
//    keys are posted to the edit from another thread as a keyboard delivers them; a key is
//    shown when the edit has painted after it (goal: p95 under 50 ms); the list's first
//    screen and its last row after the last key; the lists shown on the way (a search
//    superseded by the next key is abandoned, not shown);
//  - navigation on the whole list (End, Page Down, a row click) and header sorts (Name, Card,
//    Born, City), each the time the window is busy with it;
//  - memory: the peak resident set less that of the run-time started on the empty sample (a
//    child process), per listed row (goal: at most 200 bytes).
// The sample is made once per run in a temporary folder (a minute or so). Run with
// QT_QPA_PLATFORM=offscreen; pin with taskset on a quiet processor for figures to compare.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kPersons = 1000000;

double Ms(TClock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

double P95(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[std::min(V.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(V.size())))];
}

// The peak resident set of the process in KB.
double PeakKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// The folder of the sample with Persons persons (0: the run-time makes the empty database).
fs::path SampleFolder(int Persons) {
  const fs::path dir = fs::temp_directory_path() / ("fenwic-bench-million-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(Persons));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path sample = fs::path(FENWIC_SOURCE_DIR) / "examples/people";
  for (const char* name : {"tables.ini", "forms.xml", "settings.ini", "graphics.dll"})
    fs::copy_file(sample / name, dir / name);
  if (Persons > 0) {
    const std::string command = "sh '" + (sample / "make-big.sh").string() + "' " + std::to_string(Persons) + " '" +
                                (dir / "sqlite.db").string() + "'";
    if (std::system(command.c_str()) != 0) return fs::path();
  }
  return dir;
}

struct TRemove {
  fs::path Dir;
  ~TRemove() {
    std::error_code ec;
    if (!Dir.empty()) fs::remove_all(Dir, ec);
  }
};

// --- the floor: the statement through the SQLite library -----------------------------------

struct TFloor {
  double LimitMs = 0;  // the first screen: the statement with LIMIT 50
  double WholeMs = 0;  // every row
  long Rows = 0;
  // The same in the sqlite3 shell, its output thrown away (with the shell's start; -1: no
  // shell on the PATH).
  double ShellLimitMs = -1, ShellWholeMs = -1;
};

double RunStatement(sqlite3* Db, const std::string& Sql, long* Rows) {
  const TClock::time_point start = TClock::now();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
  long n = 0;
  std::size_t bytes = 0;
  const int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i)) + (sqlite3_column_text(st, i) ? 1 : 0);
    ++n;
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(bytes);
  if (Rows) *Rows = n;
  return Ms(TClock::now() - start);
}

// The time the sqlite3 shell takes for Sql on Db, its rows printed to nowhere (-1: it failed).
double ShellMs(const fs::path& Db, const std::string& Sql) {
  const fs::path file = Db.parent_path() / "floor.sql";
  std::ofstream(file) << Sql << ";\n";
  const std::string command = "sqlite3 -readonly '" + Db.string() + "' < '" + file.string() + "' > /dev/null 2>&1";
  const TClock::time_point start = TClock::now();
  const int rc = std::system(command.c_str());
  const double ms = Ms(TClock::now() - start);
  return rc == 0 ? ms : -1;
}

// The floor of the grid's statement now, warm: the better of two runs each.
TFloor FloorOf(const fs::path& Db, const String& Sql) {
  TFloor f;
  sqlite3* db = nullptr;
  sqlite3_open_v2(Db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
  const std::string sql = StringToUtf8(Sql);
  f.LimitMs = 1e9;
  f.WholeMs = 1e9;
  for (int run = 0; run < 2; ++run) {
    f.LimitMs = std::min(f.LimitMs, RunStatement(db, sql + " LIMIT 50", nullptr));
    f.WholeMs = std::min(f.WholeMs, RunStatement(db, sql, &f.Rows));
  }
  sqlite3_close(db);
  if (std::system("command -v sqlite3 > /dev/null 2>&1") == 0) {
    f.ShellLimitMs = f.ShellWholeMs = 1e9;
    for (int run = 0; run < 2; ++run) {
      f.ShellLimitMs = std::min(f.ShellLimitMs, ShellMs(Db, sql + " LIMIT 50"));
      f.ShellWholeMs = std::min(f.ShellWholeMs, ShellMs(Db, sql));
    }
  }
  return f;
}

// --- the application, driven -----------------------------------------------------------------

// Paint times of a widget (or of the widgets in it), as their paint events arrive.
class TPaints : public QObject {
 public:
  explicit TPaints(QWidget* W) : FWidget(W) { qApp->installEventFilter(this); }
  ~TPaints() override { qApp->removeEventFilter(this); }
  std::vector<TClock::time_point> Times;

 protected:
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() != QEvent::Paint || !O->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(O);
    if (w == FWidget || FWidget->isAncestorOf(w) || (w->isAncestorOf(FWidget) && !w->isWindow()))
      Times.push_back(TClock::now());
    return false;
  }

 private:
  QWidget* FWidget;
};

// The first paint at or after T (a far time when none came).
TClock::time_point FirstPaintAfter(const std::vector<TClock::time_point>& Paints, TClock::time_point T) {
  for (TClock::time_point p : Paints)
    if (p >= T) return p;
  return T + std::chrono::hours(1);
}

struct TApp {
  fs::path Dir;
  TdbStringGridEx* Grid = nullptr;
  TdbEdit* Name = nullptr;
  QWidget* EditWidget = nullptr;
  QWidget* GridWidget = nullptr;
  std::unique_ptr<TPaints> EditPaints, GridPaints;
  // When the grid showed a new list (its rows were cleared for it).
  std::vector<TClock::time_point> NewLists;
  TTestDialogResponder Dialogs;
};

TApp* App = nullptr;
double StartWindowMs = 0, StartFirstScreenMs = 0, StartCompleteMs = 0;
TFloor StartFloor;

// Runs the event loop until Done answers true (or the limit passes); it sleeps while no event
// comes, a timer looking every 5 ms.
template <class F>
void RunUntil(F Done, double LimitMs = 120000) {
  const TClock::time_point start = TClock::now();
  QTimer tick;
  tick.start(5);
  while (!Done() && Ms(TClock::now() - start) < LimitMs) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs until the grid's fill is complete and the window has painted it.
void RunUntilListed() {
  RunUntil([] { return !App->Grid->dbFilling(); });
  QApplication::processEvents();
}

void Start() {
  if (App) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  App = new TApp;
  App->Dir = SampleFolder(kPersons);
  if (App->Dir.empty()) return;
  SetAppFolder(Utf8ToString(App->Dir.string() + "/"));
  const TClock::time_point start = TClock::now();
  CreateFixedForms();
  frmMainFenwic->Show();
  App->Grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
  App->Name = dynamic_cast<TdbEdit*>(frmMainFenwic->FindComponent(u"edSearchName"));
  if (!App->Grid || !App->Name) return;
  App->Grid->OnDataChange = [](TObject*, TDataChange Change, Integer) {
    if (Change == dcClearRows) App->NewLists.push_back(TClock::now());
  };
  // The main window's first paint.
  QWidget* window = QApplication::activeWindow();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !window) window = w;
  TPaints windowPaints(window);
  RunUntil([&] { return !windowPaints.Times.empty(); }, 10000);
  StartWindowMs = windowPaints.Times.empty() ? -1 : Ms(windowPaints.Times.front() - start);
  App->Grid->SetFocus();
  QApplication::processEvents();
  App->GridWidget = QApplication::focusWidget();
  // A first key event made here: Qt makes its keyboard device with the first one, which
  // must happen on this thread.
  QKeyEvent warm(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  App->GridPaints = std::make_unique<TPaints>(App->GridWidget);
  // The first screen: the first rows in, and the window done with them.
  RunUntil([] { return App->Grid->RowCount() > 0; });
  QApplication::processEvents();
  StartFirstScreenMs = Ms(TClock::now() - start);
  RunUntilListed();
  StartCompleteMs = Ms(TClock::now() - start);
  StartFloor = FloorOf(App->Dir / "sqlite.db", App->Grid->dbComposeSelect());
  App->Name->SetFocus();
  QApplication::processEvents();
  App->EditWidget = QApplication::focusWidget();
  App->EditPaints = std::make_unique<TPaints>(App->EditWidget);
}

// Keys posted to the Name edit from another thread, Gap apart; answers the post times.
std::vector<TClock::time_point> Type(const std::vector<std::pair<int, QString>>& Keys, double GapMs) {
  std::vector<TClock::time_point> posted(Keys.size());
  std::atomic<bool> done{false};
  std::thread keyboard([&] {
    TClock::time_point next = TClock::now();
    for (size_t i = 0; i < Keys.size(); ++i) {
      std::this_thread::sleep_until(next);
      posted[i] = TClock::now();
      QCoreApplication::postEvent(App->EditWidget, new QKeyEvent(QEvent::KeyPress, Keys[i].first, Qt::NoModifier, Keys[i].second));
      QCoreApplication::postEvent(App->EditWidget, new QKeyEvent(QEvent::KeyRelease, Keys[i].first, Qt::NoModifier, Keys[i].second));
      next += std::chrono::microseconds(static_cast<long>(GapMs * 1000));
    }
    done = true;
  });
  RunUntil([&] { return done.load(); });
  keyboard.join();
  return posted;
}

struct TTyping {
  std::vector<double> KeyMs;  // each key: posted to shown
  double FirstScreenMs = 0;   // the last key to the new list's first screen
  double CompleteMs = 0;      // the last key to the new list's last row
  long Lists = 0;             // lists shown after the first key
  long Rows = 0;
  TFloor Floor;
};

TTyping TypeAndList(const std::vector<std::pair<int, QString>>& Keys, double GapMs) {
  TTyping t;
  const size_t lists = App->NewLists.size();
  const std::vector<TClock::time_point> posted = Type(Keys, GapMs);
  RunUntilListed();
  const TClock::time_point end = TClock::now();
  for (TClock::time_point p : posted) t.KeyMs.push_back(Ms(FirstPaintAfter(App->EditPaints->Times, p) - p));
  t.Lists = static_cast<long>(App->NewLists.size() - lists);
  if (t.Lists > 0) {
    const TClock::time_point shown = App->NewLists.back();
    t.FirstScreenMs = Ms(FirstPaintAfter(App->GridPaints->Times, shown) - posted.back());
  }
  t.CompleteMs = Ms(end - posted.back());
  t.Rows = App->Grid->RowCount();
  t.Floor = FloorOf(App->Dir / "sqlite.db", App->Grid->dbComposeSelect());
  return t;
}

void Report(benchmark::State& State, const TTyping& T) {
  State.counters["key_p95_ms"] = P95(T.KeyMs);
  State.counters["key_max_ms"] = *std::max_element(T.KeyMs.begin(), T.KeyMs.end());
  State.counters["first_screen_ms"] = T.FirstScreenMs;
  State.counters["floor_limit50_ms"] = T.Floor.LimitMs;
  State.counters["first_screen_x_floor"] = T.Floor.LimitMs > 0 ? T.FirstScreenMs / T.Floor.LimitMs : 0;
  State.counters["complete_ms"] = T.CompleteMs;
  State.counters["floor_whole_ms"] = T.Floor.WholeMs;
  State.counters["shell_limit50_ms"] = T.Floor.ShellLimitMs;
  State.counters["shell_whole_ms"] = T.Floor.ShellWholeMs;
  State.counters["rows"] = static_cast<double>(T.Rows);
  State.counters["floor_rows"] = static_cast<double>(T.Floor.Rows);
  State.counters["lists_shown"] = static_cast<double>(T.Lists);
}

std::vector<std::pair<int, QString>> Letters(const char* Text) {
  std::vector<std::pair<int, QString>> keys;
  for (const char* p = Text; *p; ++p) keys.push_back({Qt::Key_A + (*p - 'a'), QString(QChar(*p))});
  return keys;
}

std::vector<std::pair<int, QString>> Backspaces(int N) {
  return std::vector<std::pair<int, QString>>(static_cast<size_t>(N), {Qt::Key_Backspace, QString()});
}

void SetUp(benchmark::State& State) {
  Start();
  if (!App || !App->Grid || !App->EditWidget) State.SkipWithError("the sample did not start");
}

void BM_Start(benchmark::State& State) {
  SetUp(State);
  for (auto _ : State) State.SetIterationTime(StartWindowMs / 1000);
  State.counters["peak_MB"] = PeakKB() / 1024;
  State.counters["window_ms"] = StartWindowMs;
  State.counters["goal_window_ms"] = 1000;
  State.counters["first_screen_ms"] = StartFirstScreenMs;
  State.counters["floor_limit50_ms"] = StartFloor.LimitMs;
  State.counters["complete_ms"] = StartCompleteMs;
  State.counters["floor_whole_ms"] = StartFloor.WholeMs;
  State.counters["shell_limit50_ms"] = StartFloor.ShellLimitMs;
  State.counters["shell_whole_ms"] = StartFloor.ShellWholeMs;
  State.counters["rows"] = App && App->Grid ? App->Grid->RowCount() : 0;
}

// "a" typed into the empty Name edit.
void BM_TypeA(benchmark::State& State) {
  SetUp(State);
  TTyping t;
  for (auto _ : State) {
    t = TypeAndList(Letters("a"), 0);
    State.SetIterationTime(t.CompleteMs / 1000);
    State.PauseTiming();
    App->Name->SetText(String());
    RunUntilListed();
    State.ResumeTiming();
  }
  Report(State, t);
  State.counters["peak_MB"] = PeakKB() / 1024;
}

// "anna" at 60 ms a key, then four Backspaces 120 ms apart.
void BM_TypeAnnaThenBackspaces(benchmark::State& State) {
  SetUp(State);
  TTyping anna, back;
  for (auto _ : State) {
    anna = TypeAndList(Letters("anna"), 60);
    back = TypeAndList(Backspaces(4), 120);
    State.SetIterationTime((anna.CompleteMs + back.CompleteMs) / 1000);
  }
  Report(State, anna);
  State.counters["back_key_p95_ms"] = P95(back.KeyMs);
  State.counters["back_first_screen_ms"] = back.FirstScreenMs;
  State.counters["back_floor_limit50_ms"] = back.Floor.LimitMs;
  State.counters["back_complete_ms"] = back.CompleteMs;
  State.counters["back_floor_whole_ms"] = back.Floor.WholeMs;
  State.counters["back_shell_limit50_ms"] = back.Floor.ShellLimitMs;
  State.counters["back_shell_whole_ms"] = back.Floor.ShellWholeMs;
  State.counters["back_rows"] = static_cast<double>(back.Rows);
  State.counters["back_lists_shown"] = static_cast<double>(back.Lists);
  State.counters["peak_MB"] = PeakKB() / 1024;
}

// The time the window is busy with an action, up to its repaint.
template <class F>
double Busy(F Action) {
  QApplication::processEvents();
  const TClock::time_point start = TClock::now();
  Action();
  QApplication::processEvents();
  return Ms(TClock::now() - start);
}

void BM_Navigation(benchmark::State& State) {
  SetUp(State);
  std::vector<double> end, pageDown, click;
  App->Grid->SetFocus();
  for (auto _ : State) {
    end.push_back(Busy([] { SimulateKey(App->Grid, VK_END); }));
    pageDown.push_back(Busy([] { SimulateKey(App->Grid, VK_HOME); }));
    pageDown.push_back(Busy([] { SimulateKey(App->Grid, VK_NEXT); }));
    click.push_back(Busy([] {
      const Integer y = App->Grid->GetRowTop(App->Grid->SelectedRow()) + App->Grid->RowSize() * 3 + 2;
      SimulateClick(App->Grid, 150, y);
    }));
    State.SetIterationTime((end.back() + pageDown.back() + click.back()) / 1000);
  }
  // The footers of the whole list (a count and a sum), which its last row brings.
  std::vector<double> footers;
  for (int i = 0; i < 3; ++i) footers.push_back(Busy([] { App->Grid->CalculateFooter(); }));
  State.counters["footers_ms"] = Median(footers);
  State.counters["end_ms"] = Median(end);
  State.counters["page_down_ms"] = Median(pageDown);
  State.counters["row_click_ms"] = Median(click);
  State.counters["peak_MB"] = PeakKB() / 1024;
  State.counters["goal_ms"] = 50;
  State.counters["rows"] = App->Grid->RowCount();
}

// A header click on the column captioned Caption.
double SortBy(const String& Caption) {
  TNxColumns* columns = App->Grid->Columns();
  for (Integer i = 0; i < columns->Count(); ++i) {
    TNxCustomColumn* c = columns->Item(i);
    if (c->Header()->Caption() != Caption) continue;
    return Busy([&] { SimulateClick(App->Grid, c->Left() + c->Width() / 2, App->Grid->HeaderSize() / 2); });
  }
  return -1;
}

void BM_HeaderSorts(benchmark::State& State) {
  SetUp(State);
  std::vector<double> all;
  double name = 0, card = 0, born = 0, city = 0;
  for (auto _ : State) {
    name = SortBy(u"Name");
    card = SortBy(u"Card");
    born = SortBy(u"Born");
    city = SortBy(u"City");
    all.insert(all.end(), {name, card, born, city});
    State.SetIterationTime((name + card + born + city) / 1000);
  }
  State.counters["name_ms"] = name;
  State.counters["card_ms"] = card;
  State.counters["born_ms"] = born;
  State.counters["city_ms"] = city;
  State.counters["max_ms"] = *std::max_element(all.begin(), all.end());
  State.counters["peak_MB"] = PeakKB() / 1024;
  State.counters["goal_ms"] = 600;
  State.counters["rows"] = App->Grid->RowCount();
}

// The empty sample's start in a child process: its peak resident set in KB.
double EmptyPeakKB() {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "FENWIC_BENCH_EMPTY_START=1 '" + self + "' --benchmark_filter=none";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return -1;
  char line[256];
  double kb = -1;
  while (std::fgets(line, sizeof line, out))
    if (std::string(line).rfind("peak_kb ", 0) == 0) kb = std::atof(line + 8);
  ::pclose(out);
  return kb;
}

void BM_Memory(benchmark::State& State) {
  SetUp(State);
  for (auto _ : State) State.SetIterationTime(0.001);
  const double peak = PeakKB(), empty = EmptyPeakKB();
  State.counters["peak_MB"] = peak / 1024;
  State.counters["empty_sample_peak_MB"] = empty / 1024;
  State.counters["bytes_per_row"] = (peak - empty) * 1024 / kPersons;
  State.counters["goal_bytes_per_row"] = 200;
  // Of which the list's store: rows and cells, and their texts.
  State.counters["store_bytes_per_row"] = static_cast<double>(App->Grid->CellStore()->MemoryUsage()) / App->Grid->RowCount();
  State.counters["text_bytes_per_row"] = static_cast<double>(App->Grid->CellStore()->TextMemoryUsage()) / App->Grid->RowCount();
}

BENCHMARK(BM_Start)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeA)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAnnaThenBackspaces)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Navigation)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSorts)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The child of BM_Memory: the run-time started on the empty sample, as the big one starts.
int EmptyStart() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  TTestDialogResponder dialogs;
  const fs::path dir = SampleFolder(0);
  TRemove remove{dir};
  SetAppFolder(Utf8ToString(dir.string() + "/"));
  CreateFixedForms();
  frmMainFenwic->Show();
  RunUntil([] { return false; }, 1500);
  std::printf("peak_kb %.0f\n", PeakKB());
  FreeFixedForms();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("FENWIC_BENCH_EMPTY_START")) return EmptyStart();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (App) {
    TRemove remove{App->Dir};
    App->EditPaints.reset();
    App->GridPaints.reset();
    FreeFixedForms();
  }
  return 0;
}
