// The application's start-up and record loading, against absolute targets (no peer does this):
//  - the start-up of the people sample in-process, from creating the fixed forms to the first
//    paint of the main form with its grid filled, over 10,000 persons, 200 cities in 20
//    countries and a graphics.dll of 20 pictures (target: under 300 ms and 60 MB resident);
//  - FillForm of one record with three joined tables into a form of 50 controls, shown and
//    closed by a queued call after its first paint (target: under 15 ms).
// Run with QT_QPA_PLATFORM=offscreen.
#include "fenwic_build_paths.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/PackedPicturesWriter.h"

namespace {

namespace fs = std::filesystem;

// The resident set of the process in MB ("VmRSS"; "VmHWM" for its peak).
double ResidentMB(const char* Key = "VmRSS:") {
  // Scans the kernel's status file for the line that begins with Key; rfind from position 0 is a
  // prefix test. stod skips the blanks after the colon and stops before the unit, and the figure
  // is in kB, so "VmRSS:  51200 kB" gives 50.0. If the file can't be opened the loop never runs
  // and the result is 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Key, 0) == 0) return std::stod(line.substr(std::string(Key).size())) / 1024.0;
  return 0;
}

// The benchmark's folders, removed when the program ends.
struct TFolders {
  std::vector<fs::path> List;
  ~TFolders() {
    // The error_code overload reports a failure instead of throwing, so one folder that can't be
    // removed neither ends the program from a destructor nor stops the rest of the list.
    std::error_code ec;
    for (const fs::path& p : List) fs::remove_all(p, ec);
  }
};

// The process id in the name keeps two runs at the same time apart. The static list is built on
// the first call and destroyed at normal program exit, which is when the folders go.
fs::path NewFolder(const std::string& Name) {
  static TFolders folders;
  const fs::path dir = fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + "-" + Name);
  // Clears what an earlier process with the same id may have left, so the database always starts
  // empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  folders.List.push_back(dir);
  return dir;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step reads it. Binary mode matters for the packed pictures.
void Write(const fs::path& File, const std::string& Bytes) { std::ofstream(File, std::ios::binary) << Bytes; }

std::string Read(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Init() {
  // The static initialiser runs once however many benchmarks call Init. The overwrite flag 0 keeps
  // a platform already set by the caller, and the variable must be set before Initialize because
  // Qt reads it when its application object is created.
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    return true;
  }();
  (void)ready;
}

// The people sample with its database filled and 20 packed pictures.
fs::path PeopleFolder() {
  // Built on the first call and reused afterwards: the benchmark library may call a benchmark
  // function several times with growing iteration counts, and the database must not be filled
  // again.
  static const fs::path dir = [] {
    const fs::path d = NewFolder("people");
    const fs::path sample = fs::path(FENWIC_SOURCE_DIR) / "examples/people";
    // Works on copies, so the run never writes into the sample's source folder. copy_file throws
    // if one of the three is missing.
    for (const char* name : {"tables.ini", "forms.xml", "settings.ini"}) fs::copy_file(sample / name, d / name);
    std::vector<packed::TEntry> entries;
    for (int i = 0; i < 20; ++i)
      entries.push_back({u"logo" + IntToStr(i) + u".frmPeople.imgLogo.png",
                         packed::PngBytes(96 + i, 34, TColor(0x102030 * (i + 1)))});
    Write(d / "graphics.dll", packed::File(entries));
    // One start-up creates the tables; the rows go in with one transaction.
    SetAppFolder(Utf8ToString(d.string()));
    CreateFixedForms();
    frmMainFenwic->Show();
    TSQLConnection* db = frmMainFenwic->SQLConnection;
    // All 10,220 inserts go into one batch, so the database commits once and not after each row.
    // Countries come first, then cities, then persons, so each id referred to exists already.
    std::string sql = "BEGIN;";
    for (int c = 1; c <= 20; ++c)
      sql += "INSERT INTO country (id, name) VALUES (" + std::to_string(c) + ", 'Country " + std::to_string(c) + "');";
    // The country is 1 + c % 20, which stays within 1 to 20: city 19 belongs to country 20 and
    // city 20 to country 1, ten cities for each country.
    for (int c = 1; c <= 200; ++c)
      sql += "INSERT INTO city (id, name, id_country) VALUES (" + std::to_string(c) + ", 'City " + std::to_string(c) +
             "', " + std::to_string(1 + c % 20) + ");";
    // Each part is bounded so that the date is valid: years 1950 to 1999, months 01 to 09, days 10
    // to 19. Person 1 gets 1951-02-11, phone 555-1001, member 1 and city 2.
    for (int p = 1; p <= 10000; ++p)
      sql += "INSERT INTO person (record_count, name, born, phone, is_member, id_city) VALUES (" + std::to_string(p) +
             ", 'Person " + std::to_string(p) + "', '19" + std::to_string(50 + p % 50) + "-0" +
             std::to_string(1 + p % 9) + "-1" + std::to_string(p % 10) + " 00:00:00.000', '555-" +
             std::to_string(1000 + p % 9000) + "', " + std::to_string(p % 2) + ", " + std::to_string(1 + p % 200) + ");";
    sql += "COMMIT;";
    db->ExecuteDirect(Utf8ToString(sql));
    // Ends this preparatory start-up, so the timed loop creates the forms from nothing and finds
    // the rows in the folder. The db pointer came from the main form and must not be used after
    // this.
    FreeFixedForms();
    return d;
  }();
  return dir;
}

void BM_StartUp_People(benchmark::State& state) {
  Init();
  TTestDialogResponder dialogs;
  // Read before PeopleFolder, whose first call runs a whole start-up itself and would raise the
  // figure.
  const double toolkitMB = ResidentMB();
  const fs::path dir = PeopleFolder();
  // Needed on each run, since PeopleFolder sets the application folder only on its first call and
  // the record benchmark points it elsewhere.
  SetAppFolder(Utf8ToString(dir.string()));
  Integer rows = 0;
  for (auto _ : state) {
    CreateFixedForms();
    frmMainFenwic->Show();
    // Paints inside the timed part, so that the first paint counts towards the start-up.
    frmMainFenwic->Repaint();
    // The checks and the freeing of the forms are left out of the time. The forms must be gone
    // before timing resumes, because the next pass creates them again.
    state.PauseTiming();
    auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
    // A row count of -1 tells a missing grid, or one of another type, from an empty one.
    rows = grid ? grid->RowCount() : -1;
    if (!dialogs.Shown().empty()) state.SkipWithError("the start-up reported a message");
    FreeFixedForms();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["toolkit_MB"] = toolkitMB;  // the process before the first start-up
  // Read after the last FreeFixedForms, so the forms are no longer part of it. The peak below
  // covers the whole life of the process, the filling of the database included.
  state.counters["rss_MB"] = ResidentMB();
  state.counters["peak_rss_MB"] = ResidentMB("VmHWM:");
}

// Three referenced tables and a form of 50 controls: 23 edits (15 of the record, 8 of two
// joined tables), 8 memos, 6 check boxes, 6 date pickers, 3 combos, 2 pictures (one of the
// third joined table) and 2 labels.
fs::path RecordFolder() {
  // Writes the table and form descriptions, lets one start-up create the tables from them, then
  // inserts the rows. The field lines carry a leading underscore, while the form and the SQL use
  // the bare name: "_f0" here is dbField "f0" and column f0.
  static const fs::path dir = [] {
    const fs::path d = NewFolder("record");
    std::string tables;
    for (const char* t : {"alpha", "beta", "gamma"}) {
      tables += std::string("[") + t + "]\nisdictionary=1\n";
      for (int f = 0; f < 4; ++f) tables += "_f" + std::to_string(f) + "=TEXT\n";
      tables += "_pic=IMAGE\n\n";
    }
    tables += "[rec]\n";
    for (int f = 0; f < 14; ++f) tables += "_e" + std::to_string(f) + "=TEXT\n";
    for (int f = 0; f < 8; ++f) tables += "_m" + std::to_string(f) + "=TEXT\n";
    for (int f = 0; f < 6; ++f) tables += "_c" + std::to_string(f) + "=BOOLEAN\n";
    for (int f = 0; f < 6; ++f) tables += "_d" + std::to_string(f) + "=DATE\n";
    tables += "_amount=REAL\n_photo=IMAGE\n>id_alpha=alpha\n>id_beta=beta\n>id_gamma=gamma\n";
    Write(d / "tables.ini", tables);

    std::string form = "<frmRec Caption=\"Record\" Width=\"900\" Height=\"640\">";
    int n = 0;
    // Numbers the controls in the order of the calls and lays them out five to a row. Control 46
    // is named c46 at Left 10 + 1 * 175 = 185 and Top 10 + 9 * 60 = 550. Adding or moving a
    // control shifts the later names, and the benchmark looks up c46.
    auto place = [&n] {
      const int i = n++;
      return " Name=\"c" + std::to_string(i) + "\" Left=\"" + std::to_string(10 + (i % 5) * 175) + "\" Top=\"" +
             std::to_string(10 + (i / 5) * 60) + "\" Width=\"165\" Height=\"24\"";
    };
    for (int f = 0; f < 14; ++f) form += "<TdbEdit" + place() + " dbTable=\"rec\" dbField=\"e" + std::to_string(f) + "\"/>";
    for (const char* t : {"alpha", "beta"})
      for (int f = 0; f < 4; ++f)
        form += "<TdbEdit" + place() + " dbTable=\"" + t + "\" dbField=\"f" + std::to_string(f) + "\"/>";
    for (int f = 0; f < 8; ++f) form += "<TdbMemo" + place() + " dbTable=\"rec\" dbField=\"m" + std::to_string(f) + "\"/>";
    for (int f = 0; f < 6; ++f)
      form += "<TdbCheckBox" + place() + " Caption=\"Check\" dbTable=\"rec\" dbField=\"c" + std::to_string(f) + "\"/>";
    for (int f = 0; f < 6; ++f)
      form += "<TdbDateTimePicker" + place() + " dbTable=\"rec\" dbField=\"d" + std::to_string(f) + "\"/>";
    for (const char* t : {"alpha", "beta", "gamma"})
      form += "<TdbComboBox" + place() + " dbForeignKey=\"rec.id_" + t + "\" dbField=\"f0\" dbSort=\"True\"/>";
    form += "<TdbEdit" + place() + " dbTable=\"rec\" dbField=\"amount\"/>";
    form += "<TdbImageDataBase" + place() + " dbTable=\"rec\" dbField=\"photo\"/>";
    form += "<TdbImageDataBase" + place() + " dbTable=\"gamma\" dbField=\"pic\"/>";
    form += "<TdbLabel" + place() + " Caption=\"Label\"/><TdbLabel" + place() + " Caption=\"Label\"/>";
    form += "</frmRec>";
    Write(d / "forms.xml",
          "<main><frmMain><TdbButton Name=\"bShow\" dbActionType=\"adbShowRecord\" dbGeneralTable=\"rec\""
          " dbFormName=\"frmRec\"/></frmMain>" +
              form + "</main>");

    SetAppFolder(Utf8ToString(d.string()));
    CreateFixedForms();
    frmMainFenwic->Show();
    TSQLConnection* db = frmMainFenwic->SQLConnection;
    const std::string png = packed::PngBytes(120, 150, clTeal);
    // The one parameter, pic, serves both statements below, so the dictionary picture and the
    // record's photo hold the same bytes.
    TParams params;
    params.CreateParam(ftBlob, u"pic", ptInput)->SetAsBytes(TBytes(png.begin(), png.end()));
    std::string rows = "BEGIN;";
    for (const char* t : {"alpha", "beta", "gamma"})
      for (int r = 1; r <= 50; ++r)
        rows += std::string("INSERT INTO ") + t + " (id, f0, f1, f2, f3) VALUES (" + std::to_string(r) + ", '" + t +
                " " + std::to_string(r) + "', 'one', 'two', 'three');";
    rows += "COMMIT;";
    db->ExecuteDirect(Utf8ToString(rows));
    // Row 7 is the one the record's id_gamma points to, so the picture control of the joined table
    // has something to load.
    db->Execute(u"UPDATE gamma SET pic=:pic, pic_filename='g.png' WHERE id=7", &params);
    // Columns and values grow side by side and must keep the same order; each loop extends both in
    // one statement. The photo comes last as the parameter :pic.
    std::string columns = "id, amount, id_alpha, id_beta, id_gamma, photo_filename", values = "1, '3,25', 3, 5, 7, 'p.png'";
    for (int f = 0; f < 14; ++f) columns += ", e" + std::to_string(f), values += ", 'Text " + std::to_string(f) + "'";
    for (int f = 0; f < 8; ++f) columns += ", m" + std::to_string(f), values += ", 'Line one\r\nLine two'";
    for (int f = 0; f < 6; ++f) columns += ", c" + std::to_string(f), values += ", " + std::to_string(f % 2);
    for (int f = 0; f < 6; ++f) columns += ", d" + std::to_string(f), values += ", '2024-0" + std::to_string(f + 1) + "-15 00:00:00.000'";
    db->Execute(Utf8ToString("INSERT INTO rec (" + columns + ", photo) VALUES (" + values + ", :pic)"), &params);
    FreeFixedForms();
    return d;
  }();
  return dir;
}

void BM_FillForm_Form50(benchmark::State& state) {
  Init();
  TTestDialogResponder dialogs;
  // The forms are built once, outside the loop, so that only FillForm, the paint and the closing
  // are timed.
  SetAppFolder(Utf8ToString(RecordFolder().string()));
  CreateFixedForms();
  frmMainFenwic->Show();
  auto* button = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bShow"));
  TCustomForm* form = nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Name() == u"frmRec") form = Screen->Forms(i);
  if (!button || !form) {
    state.SkipWithError("the record form was not built");
    return;
  }
  Integer components = form->ComponentCount();
  for (auto _ : state) {
    // Queued before FillForm, because the form it shows has to be closed from within that call.
    // Without the queued call nothing here would close it. Repaint comes first so that the drawing
    // is part of the time.
    Application->QueueCall([form] {
      form->Repaint();
      form->SetModalResult(mrCancel);
    });
    // Loads the record with id 1, the only row RecordFolder puts into rec.
    frmMainFenwic->FillForm(1, button);
  }
  // c46 is the photo: 14 + 8 edits, 8 memos, 6 check boxes, 6 date pickers, 3 combos and the
  // amount take c0 to c45. Its file name can only be p.png if the record's values reached the
  // form.
  auto* photo = dynamic_cast<TdbImageDataBase*>(form->FindComponent(u"c46"));
  if (!photo || photo->dbFileName != u"p.png") state.SkipWithError("the record did not load");
  if (!dialogs.Shown().empty()) state.SkipWithError("the record reported a message");
  state.counters["components"] = components;
  FreeFixedForms();
}

BENCHMARK(BM_StartUp_People)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillForm_Form50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
