// The report action of the people sample over 1,000 and 10,000 persons, from the click on the
// report button: (a) to the preview's first page painted, (b) to the PDF file written and
// closed. The button runs the query of the sample's report buttons without their WHERE clause,
// binds it, loads Report/person.do3 and shows or exports it. Files are not opened (the shell
// handler answers instead). Run with QT_QPA_PLATFORM=offscreen.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"

namespace {

namespace fs = std::filesystem;

struct TFolder {
  fs::path Dir;
  ~TFolder() {
    std::error_code ec;
    if (!Dir.empty()) fs::remove_all(Dir, ec);
  }
};

// The sample, started once, with Count persons in 50 cities (the database refilled when the
// count changes).
void People(int Count) {
  static TFolder folder;
  static int filled = -1;
  if (folder.Dir.empty()) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    folder.Dir = fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + "-report");
    fs::remove_all(folder.Dir);
    fs::create_directories(folder.Dir / "Report");
    fs::create_directories(folder.Dir / "out");
    const fs::path sample = fs::path(FENWIC_SOURCE_DIR) / "examples/people";
    for (const char* name : {"tables.ini", "forms.xml", "settings.ini", "Report/person.do3"})
      fs::copy_file(sample / name, folder.Dir / name);
    ::setenv("TMPDIR", (folder.Dir / "out").c_str(), 1);
    SetShellOpenHandler([](const String&, const String&) { return true; });
    SetAppFolder(Utf8ToString(folder.Dir.string()));
    CreateFixedForms();
    frmMainFenwic->Show();
  }
  if (filled == Count) return;
  std::string sql = "BEGIN;DELETE FROM person;DELETE FROM city;DELETE FROM country;"
                    "INSERT INTO country (id, name) VALUES (1, 'Norway');";
  for (int c = 1; c <= 50; ++c)
    sql += "INSERT INTO city (id, name, id_country) VALUES (" + std::to_string(c) + ", 'City " + std::to_string(c) + "', 1);";
  for (int p = 1; p <= Count; ++p)
    sql += "INSERT INTO person (record_count, name, born, phone, id_city) VALUES (" + std::to_string(p) + ", 'Person " +
           std::to_string(p) + "', '1980-04-17 00:00:00.000', '555-" + std::to_string(1000 + p % 9000) + "', " +
           std::to_string(1 + p % 50) + ");";
  sql += "COMMIT;";
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open_v2((folder.Dir / "sqlite.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!ok) throw std::runtime_error("cannot fill the benchmark's database");
  filled = Count;
  // The exported files of earlier runs go.
  for (const auto& e : fs::directory_iterator(folder.Dir / "out")) fs::remove(e.path());
}

// A report button of the main form listing every person.
TdbButton* ReportButton(TReportOpenIn Output) {
  static TdbButton* button = nullptr;
  if (!button) {
    button = new TdbButton(frmMainFenwic);
    button->dbActionType = adbReport;
    button->dbReportFile = u"person.do3";
    button->dbSQL = u"SELECT p.name, strftime('%d.%m.%Y', p.born) AS born, p.phone, c.name || IFNULL(', ' || co.name, '') "
                    u"AS city FROM person p LEFT JOIN city c ON c.id = p.id_city LEFT JOIN country co ON co.id = "
                    u"c.id_country ORDER BY p.name";
    button->OnClick = [](TObject* s) { frmMainFenwic->OnButtonClick(s); };
  }
  button->dbReportOpenIn = Output;
  return button;
}

void BM_ReportToPdf(benchmark::State& state) {
  People(int(state.range(0)));
  TTestDialogResponder dialogs;
  TdbButton* button = ReportButton(rpoPDF);
  frmMainFenwic->frxReport->SetShowProgress(false);
  for (auto _ : state) button->Click();
  if (!dialogs.Shown().empty()) state.SkipWithError("a message was shown");
}

// Click to the first page painted in the preview window: the window closes itself once its
// first page has been painted (the engine goes on with the rest before it is shown whole).
void BM_ReportToPreviewFirstPage(benchmark::State& state) {
  People(int(state.range(0)));
  TTestDialogResponder dialogs;
  TdbButton* button = ReportButton(rpoPreview);
  TfrxReport* report = frmMainFenwic->frxReport;
  report->SetShowProgress(false);
  TTimer poll(nullptr);
  poll.SetInterval(1);
  poll.SetOnTimer([&](TObject*) {
    TfrxCustomPreviewForm* form = report->PreviewForm();
    if (!form || report->PreviewPages()->Count() == 0) return;
    form->Repaint();
    Application->ProcessMessages();
    report->SetTerminated(true);
    form->SetModalResult(mrOk);
    poll.SetEnabled(false);
  });
  for (auto _ : state) {
    poll.SetEnabled(true);
    button->Click();
    while (report->Engine()->Running()) Application->ProcessMessages();
  }
  if (!dialogs.Shown().empty()) state.SkipWithError("a message was shown");
}

}  // namespace

BENCHMARK(BM_ReportToPreviewFirstPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
