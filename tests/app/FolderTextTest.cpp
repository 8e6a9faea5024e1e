// The folder's SQL runs as one statement and keeps to the folder's database: a grid's filter,
// a calculated field, a type word or a button's SQL that carries a second statement runs none
// of it, at the start and at a click, and the message names the file, the form and the
// control, as the check does; `fenwic --check` and the start write, create and delete no file
// outside the folder's sqlite.db and settings.ini.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/dbCheckFolder.h"
#include "app/dbControls.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "tests/CommandOutput.h"
#include "tests/TestText.h"
#include "tests/app/StartUpFixture.h"

namespace {

namespace fs = std::filesystem;

// Replaces the first From in Text by To (a failure of the test when there is none).
std::string TextWithReplaced(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

class FolderText : public TStartUpTest {
 protected:
  // The sample started once, so that its database holds three people, then closed.
  void SampleWithPeople() {
    CopySampleApplication();
    StartWithoutDialogs();
    AddSamplePeopleAnsweringNo(3);
    FreeFixedForms();
    Dialogs.ClearShown();
  }
  Int64 People() {
    TSQLConnection db;
    db.Params()->Add(u"Database=" + Dir.File("sqlite.db"));
    return db.Query(u"SELECT count(*) FROM person")->Fields(0)->AsInt64();
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const TDialogRequest& r : Dialogs.Shown()) texts.push_back(U8(r.Text));
    return texts;
  }
  // The check's lines as the start shows them, in one message.
  std::string CheckMessage() {
    std::string text;
    for (const String& l : CheckAppFolder(Dir.Dir())) text += (text.empty() ? "" : "\n") + U8(l);
    return text;
  }
};

// A self-filling grid whose filter carries a DELETE deletes nothing at the start: the start
// shows the check's lines, then refuses the list naming the file, the form and the grid.
TEST_F(FolderText, AFilterCarryingAStatementRunsNoneOfItAtTheStart) {
  SampleWithPeople();
  Dir.Write("forms.xml", TextWithReplaced(Dir.Read("forms.xml"), "dbGeneralTable=\"person\" dbAutoExecute=\"True\"",
                                  "dbGeneralTable=\"person\" dbAutoExecute=\"True\" "
                                  "dbFilter=\"1) ; DELETE FROM person; SELECT * FROM person WHERE (1\""));
  CheckFolderAtStart = true;
  Start();
  EXPECT_EQ(People(), 3);
  const std::string refused = "holds more than one statement, and only one may run, so none of it ";
  const std::string after = " (after the first statement comes \"DELETE FROM person; SELECT * FROM person WHERE (1)\")";
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         U8(Dir.Dir()) + "forms.xml:18: frmPeople, gridPeople: dbFilter " + refused + "runs" + after +
                             ", and the list is refused",
                         "forms.xml: frmPeople, gridPeople: dbFilter " + refused + "ran" + after}));
  EXPECT_EQ(Shown()[0], CheckMessage());
}

// A calculated field that carries an ATTACH creates no file when the main list fills, and its
// list is refused; a type word that carries one creates no file and no table, and the start
// says so.
TEST_F(FolderText, ACalculatedFieldOrTypeWordCarryingAStatementRunsNoneOfIt) {
  SampleWithPeople();
  const std::string attach = "ATTACH DATABASE '" + Dir.Path("attached.db") + "' AS a";
  Dir.Write("tables.ini", TextWithReplaced(Dir.Read("tables.ini"), "%age=CAST(", "%age=1 FROM person; " + attach + "; SELECT CAST("));
  Start();
  EXPECT_FALSE(Dir.Exists("attached.db"));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("forms.xml: frmPeople, gridPeople: the list's statement (made of dbListFields, dbFilter, "
                             "dbSortField and the calculated fields of tables.ini) holds more than one statement",
                             0),
            0u)
      << Shown()[0];

  FreeFixedForms();
  Dialogs.ClearShown();
  fs::remove(Dir.Path("sqlite.db"));
  CopySampleApplication();
  Dir.Write("tables.ini", TextWithReplaced(Dir.Read("tables.ini"), "_phone=TEXT", "_phone=TEXT); " + attach + "; --"));
  Start();
  EXPECT_FALSE(Dir.Exists("attached.db"));
  ASSERT_GE(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Exception raised with message: tables.ini: [person] _phone: the type word \"TEXT); " + attach +
                            "; --\" cannot go into SQL: a \")\" closes no \"(\"; no table was created");
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Dir.File("sqlite.db"));
  EXPECT_EQ(db.Query(u"SELECT count(*) FROM sqlite_master")->Fields(0)->AsInt64(), 0);
}

// An SQL or report button whose text holds two statements runs neither when clicked and names
// the file, the form and the button; the author's one statement runs as written, an ATTACH
// too: the user clicked it.
TEST_F(FolderText, ButtonsRunTheirOneStatement) {
  SampleWithPeople();
  std::string forms = Dir.Read("forms.xml");
  forms = TextWithReplaced(forms, "dbSQL=\"SELECT p.id, p.name, c.name AS city",
                   "dbSQL=\"UPDATE person SET name = 'x'; DELETE FROM person; SELECT p.id, p.name, c.name AS city");
  forms = TextWithReplaced(forms, "dbSQL=\"SELECT p.name, strftime('%d.%m.%Y', p.born) AS born, p.phone, c.name AS city",
                   "dbSQL=\"DELETE FROM person; SELECT p.name, strftime('%d.%m.%Y', p.born) AS born, p.phone, c.name AS city");
  Dir.Write("forms.xml", forms);
  StartWithoutDialogs();
  ClickButton(frmMainFenwic, u"bMembers");
  ClickButton(frmMainFenwic, u"bDesign");
  EXPECT_EQ(People(), 3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "forms.xml: frmPeople, bMembers: dbSQL holds more than one statement, and only one may run, "
                         "so none of it ran (after the first statement comes \"DELETE FROM person; SELECT p.id, p.name, "
                         "c.name AS city, p.phone FROM person p L...\")",
                         "forms.xml: frmPeople, bDesign: dbSQL holds more than one statement, and only one may run, "
                         "so none of it ran (after the first statement comes \"SELECT p.name, strftime('%d.%m.%Y', "
                         "p.born) AS born, p.phone, c.name AS city FRO...\")"}));

  auto* members = On<TdbButton>(frmMainFenwic, u"bMembers");
  members->dbResultControl.clear();
  members->dbSQL = u"ATTACH DATABASE '" + Dir.File("extra.db") + u"' AS extra";
  Dialogs.ClearShown();
  ClickButton(frmMainFenwic, u"bMembers");
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_TRUE(Dir.Exists("extra.db"));
}

// Tables and fields named like words of SQL: every statement the run-time writes brackets
// them, so the start, the check, a search, New, Open, a save and a delete with its cascade all
// work.
TEST_F(FolderText, NamesLikeWordsOfSqlWork) {
  Dir.Write("tables.ini",
            "[group]\nisdictionary=1\n-select=TEXT\n\n"
            "[order]\n*record_count=1\n-from=TEXT\n_where=DATE\n_index=REAL\n_table=BOOLEAN\n^id_group=group\n"
            "%values=[order].[index] * 2\n\n"
            "[line]\n^id_order=order\n-by=TEXT\n");
  Dir.Write("forms.xml", R"(<main>
  <frmMain Caption="Orders">
    <TdbEdit Name="edFind" dbTable="order" dbField="from" dbFilter="%s%"/>
    <TdbCheckBox Name="chTable" dbTable="order" dbField="table" AllowGrayed="True" dbDefaultState="cbGrayed"/>
    <TdbComboBox Name="cbGroup" dbForeignKey="order.id_group" dbField="select" dbSort="True"/>
    <TdbStringGrid Name="gridOrders" dbGeneralTable="order" dbAutoExecute="True" dbSortField="[order].[from]" dbSortAsc="True"
                   dbListFields="order.from,order.where,order.index,order.values,group.select"
                   dbListFieldsNames="From,Where,Index,Values,Group" dbListFooters=",,Sum:^"/>
    <TdbButton Name="bFind" dbGeneralTable="order" dbResultControl="gridOrders" dbListControls="edFind,chTable,cbGroup"
               dbListFields="order.from,group.select" dbListFieldsNames="From,Group" dbSortField="[group].[select]"/>
    <TdbButton Name="bNew" dbActionType="adbNewRecord" dbGeneralTable="order" dbFormName="frmOrder"/>
    <TdbButton Name="bOpen" dbActionType="adbShowRecord" dbGeneralTable="order" dbFormName="frmOrder" dbResultControl="gridOrders"/>
    <TdbButton Name="bDelete" dbActionType="adbDelete" dbGeneralTable="order" dbResultControl="gridOrders"/>
  </frmMain>
  <frmOrder>
    <TdbEditCount Name="ecCount" dbTable="order" dbBeginValue="1"/>
    <TdbEdit Name="edFrom" dbTable="order" dbField="from"/>
    <TdbEdit Name="edIndex" dbTable="order" dbField="index"/>
    <TdbCheckBox Name="chOrderTable" dbTable="order" dbField="table"/>
    <TdbDateTimePicker Name="dtWhere" dbTable="order" dbField="where"/>
    <TdbComboBox Name="cbOrderGroup" dbForeignKey="order.id_group" dbField="select"/>
    <TdbEdit Name="edGroup" dbTable="group" dbField="select" ReadOnly="True"/>
    <TdbStringGrid Name="gridLines" dbGeneralTable="line" dbAutoExecute="True" dbListFields="line.by"/>
    <TdbButton Name="bSave" dbActionType="adbSaveRecord" dbGeneralTable="order"
               dbListControls="ecCount,edFrom,edIndex,chOrderTable,dtWhere,cbOrderGroup"/>
  </frmOrder>
</main>
)");
  EXPECT_EQ(CheckMessage(), "");
  CheckFolderAtStart = true;
  StartWithoutDialogs();
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  db->ExecuteDirect(u"INSERT INTO [group] ([select]) VALUES ('B'), ('A')");
  TCustomForm* order = FormNamed(u"frmOrder");
  ASSERT_NE(order, nullptr);
  auto* grid = On<TdbStringGridEx>(frmMainFenwic, u"gridOrders");
  const auto value = [&](const char16_t* Sql) {
    auto q = db->Query(Sql);
    return q->IsEmpty() ? std::string("<none>") : U8(q->Fields(0)->AsString());
  };

  // New, then Open and change it.
  Application->QueueCall([&] {
    On<TdbEdit>(order, u"edFrom")->SetText(u"Oslo");
    On<TdbEdit>(order, u"edIndex")->SetText(u"2,5");
    On<TdbCheckBox>(order, u"chOrderTable")->SetState(cbChecked);
    On<TdbComboBox>(order, u"cbOrderGroup")->SetdbItemID(2);
    On<TdbButton>(order, u"bSave")->Click();
  });
  ClickButton(frmMainFenwic, u"bNew");
  EXPECT_EQ(value(u"SELECT [from] || '|' || [index] || '|' || [table] || '|' || [id_group] || '|' || [record_count] "
                  u"FROM [order]"),
            "Oslo|2.5|1|2|1");
  grid->dbExecute();
  ASSERT_EQ(grid->RowCount(), 1);
  EXPECT_EQ(U8(grid->Cells(3, 0)), "5");
  EXPECT_EQ(U8(grid->Cells(4, 0)), "A");
  grid->SelectCell(0, 0);
  db->ExecuteDirect(u"INSERT INTO [line] ([id_order], [by]) VALUES (1, 'x')");
  std::string shown;
  Application->QueueCall([&] {
    shown = U8(On<TdbEdit>(order, u"edGroup")->Text()) + "|" + U8(On<TdbStringGridEx>(order, u"gridLines")->Cells(0, 0));
    On<TdbEdit>(order, u"edFrom")->SetText(u"Lima");
    On<TdbButton>(order, u"bSave")->Click();
  });
  ClickButton(frmMainFenwic, u"bOpen");
  EXPECT_EQ(shown, "A|x");
  EXPECT_EQ(value(u"SELECT [from] FROM [order]"), "Lima");

  // A search by every kind of filter, then the delete with its line.
  On<TdbEdit>(frmMainFenwic, u"edFind")->SetText(u"im");
  On<TdbCheckBox>(frmMainFenwic, u"chTable")->SetState(cbChecked);
  On<TdbComboBox>(frmMainFenwic, u"cbGroup")->SetdbItemID(2);
  ClickButton(frmMainFenwic, u"bFind");
  ASSERT_EQ(grid->RowCount(), 1);
  EXPECT_EQ(U8(grid->Cells(1, 0)), "A");
  grid->SelectCell(0, 0);
  ClickButton(frmMainFenwic, u"bDelete");
  EXPECT_EQ(value(u"SELECT count(*) FROM [order]") + value(u"SELECT count(*) FROM [line]"), "00");
  EXPECT_EQ(Shown(), std::vector<std::string>{});
}

// The files of a folder and of the system's temporary folder, relative to them.
std::set<std::string> FilesUnder(const fs::path& Dir) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Dir)) files.insert(fs::relative(e.path(), Dir).string());
  return files;
}

// `fenwic --check` and a start, each a program of its own with a temporary folder of its own,
// over folders whose texts carry statements that would attach, write or create files there,
// and over a sound sample: afterwards the temporary folder is as empty as before, and the
// application folder holds what it held and its sqlite.db (and settings.ini); the database
// got no trigger.
TEST(FolderTextFiles, CheckAndStartWriteNoOtherFile) {
  TTestFolder base;
  struct TCase {
    const char* Name;
    std::string Tables, Forms;
    int CheckCode;
  };
  const fs::path root = base.Path("");
  auto tmp = [&](const std::string& Name) { return (root / Name / "tmp").string(); };
  auto file = [&](const std::string& Name, const char* File) { return (root / Name / "tmp" / File).string(); };
  const std::string forms =
      "<main>\n  <frmMain>\n"
      "    <TdbStringGrid Name=\"gridBooks\" dbGeneralTable=\"book\" dbAutoExecute=\"True\" "
      "dbListFields=\"book.title,book.label\" FILTER/>\n"
      "    <TdbComboBox Name=\"cbBook\" dbForeignKey=\"loan.id_book\" dbField=\"title\"/>\n"
      "  </frmMain>\n</main>\n";
  std::vector<TCase> cases{
      {"types",
       "[book]\n-title=TEXT\n_a=TEXT); ATTACH DATABASE '" + file("types", "attach.db") + "' AS a; --\n"
       "_v=INTEGER DEFAULT 1; VACUUM INTO '" + file("types", "vacuum.db") + "'\n"
       "_t=TEXT); CREATE TRIGGER gone AFTER INSERT ON book BEGIN DELETE FROM book; END; --\n"
       "%label=title\n[loan]\n^id_book=book\n",
       TextWithReplaced(forms, " FILTER", ""), 1},
      {"lists",
       "[book]\n-title=TEXT\n%label=1 FROM book; ATTACH DATABASE '" + file("lists", "calc.db") +
           "' AS c; SELECT 1\n[loan]\n^id_book=book\n",
       TextWithReplaced(forms, "FILTER", "dbFilter=\"1) ; VACUUM INTO '" + file("lists", "filter.db") + "'; SELECT 1 WHERE (1\""), 1},
  };
  std::vector<std::string> commands;
  for (const TCase& c : cases) {
    const fs::path dir = root / c.Name;
    fs::create_directories(dir / "app");
    fs::create_directories(dir / "tmp");
    std::ofstream(dir / "app" / "tables.ini") << c.Tables;
    std::ofstream(dir / "app" / "forms.xml") << c.Forms;
  }
  fs::create_directories(root / "library" / "tmp");
  fs::copy(fs::path(FENWIC_SOURCE_DIR) / "examples" / "library", root / "library" / "app", fs::copy_options::recursive);
  cases.push_back({"library", "", "", 0});
  std::vector<std::set<std::string>> before;
  for (const TCase& c : cases) {
    before.push_back(FilesUnder(root / c.Name / "app"));
    // The session's runtime folder of a desktop, which the toolkit otherwise makes in the
    // temporary folder.
    const fs::path run = root / c.Name / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    const std::string env = "TMPDIR=" + ShellQuote(tmp(c.Name)) + " XDG_RUNTIME_DIR=" + ShellQuote(run.string()) + " ";
    const std::string app = ShellQuote((root / c.Name / "app").string());
    commands.push_back(env + ShellQuote(FENWIC_APP) + " --check " + app + " >/dev/null 2>&1; echo check=$?; " + env +
                       ShellQuote(APP_USERS) + " start " + app + " 2>/dev/null | grep -c '^controls='");
  }
  const std::vector<TCommandRun> runs = RunCommandsSideBySide(commands);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(runs[i].Out, "check=" + std::to_string(cases[i].CheckCode) + "\n1\n");
    EXPECT_EQ(FilesUnder(tmp(cases[i].Name)), std::set<std::string>{});
    std::set<std::string> after = FilesUnder(root / cases[i].Name / "app");
    EXPECT_EQ(after.erase("sqlite.db"), 1u);
    after.erase("settings.ini");
    std::set<std::string> was = before[i];
    was.erase("settings.ini");
    EXPECT_EQ(after, was);
    TSQLConnection db;
    db.Params()->Add(u"Database=" + Utf8ToString((root / cases[i].Name / "app" / "sqlite.db").string()));
    db.Params()->SetValues(u"ReadOnly", u"True");
    EXPECT_EQ(db.Query(u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")->Fields(0)->AsInt64(), 0);
  }
}

}  // namespace
