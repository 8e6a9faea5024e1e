// The start-up against temporary application folders, the menu, the options and about forms
// and the choice of language. Every dialog is answered by the test responder.
#include <gtest/gtest.h>

#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/frm_FenwicAbout.h"
#include "app/frm_Options.h"
#include "app/main.h"
#include "app/uLang.h"
#include "app/uSaveSettings.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/Windows.h"
#include "tests/app/StartUpFixture.h"
#include "tests/app/TestFolder.h"
#include "tests/TestText.h"

namespace {

// The tables of a database file, sorted by name.
std::vector<std::string> TablesOf(const String& path) {
  // The file is read through a connection of its own, not the application's, so the result is what
  // the start-up left in the file itself.
  TSQLConnection db;
  db.Params()->Add(u"Database=" + path);
  // A missing file is meant to fail here; opened as a new database it would give an empty list,
  // which tests would take for "no tables".
  db.Params()->Add(u"FailIfMissing=True");
  // Sorting lets callers compare with an alphabetical list whatever the order of creation: extra,
  // created last in a later test, stands between city and person. Indexes and views are left out
  // by the type.
  auto q = db.Query(u"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  std::vector<std::string> names;
  for (q->First(); !q->Eof(); q->Next()) names.push_back(U8(q->Fields(0)->AsString()));
  return names;
}

// Base of the tests in this file that need an application folder. A test writes its ini files into
// Dir first and then calls Start, because the start-up reads them there; Dialogs then holds the
// boxes shown.
class StartUp : public TStartUpTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes Dir the application's folder and turns the folder check off.
    TStartUpTest::SetUp();
    // 1033 is US English, so the English texts expected below do not depend on the machine's
    // language. A test of Russian texts sets 1049 before Start or LoadLanguage.
    SetUserDefaultLangIDForTesting(1033);
    // Every application folder describes its forms; this one only the main form.
    Dir.Write("forms.xml", "<main><frmMain/></main>");
  }
  void TearDown() override {
    TStartUpTest::TearDown();
    // The language id outlives the fixture; left alone, a test's 1049 would reach tests of other
    // fixtures.
    SetUserDefaultLangIDForTesting(0);
  }
};

TEST_F(StartUp, FixedFormsInOrder) {
  CreateFixedForms();
  EXPECT_EQ(Application->MainForm(), frmMainFenwic);
  ASSERT_NE(frmFenwicImageViewer, nullptr);
  ASSERT_NE(frmOptionsFenwic, nullptr);
  ASSERT_NE(frmFenwicAbout, nullptr);
  EXPECT_EQ(frmMainFenwic->ClientWidth(), 719);
  // The main menu: File (Close), Options (Database location, Report designer), About.
  TMenuItem* items = frmMainFenwic->MainMenu->Items();
  // An assertion that ends the test, since the items are read by index below.
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Caption(), u"File");
  EXPECT_EQ(items->Items(0)->Items(0)->Caption(), u"Close");
  EXPECT_EQ(items->Items(1)->Caption(), u"Options");
  EXPECT_EQ(items->Items(1)->Items(0)->Caption(), u"Database location");
  EXPECT_EQ(items->Items(1)->Items(1)->Caption(), u"Report designer");
  EXPECT_EQ(items->Items(2)->Caption(), u"About");
}

TEST_F(StartUp, NewDatabaseGetsItsTablesAndLaterStartsTheMissingOnes) {
  // The sign before a field's name is not part of it: _x further down is found as x. The line
  // ^id_city=city makes id_city a reference to the table city, which is why the insert with city 5
  // is refused while city is empty.
  Dir.Write("tables.ini", "[city]\nisdictionary=1\n-name=TEXT\n[person]\n-name=TEXT\n^id_city=city\n");
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(frmMainFenwic->Visible());
  EXPECT_TRUE(frmMainFenwic->SQLConnection->Connected());
  EXPECT_EQ(TablesOf(Dir.File("sqlite.db")), (std::vector<std::string>{"city", "person"}));
  // Foreign keys are on for the connection: a reference to no city is refused.
  EXPECT_THROW(frmMainFenwic->SQLConnection->ExecuteDirect(
                   u"INSERT INTO [person] (name, id_city) VALUES ('a', 5)"),
               EDatabaseError);
  // The rest of the start-up ran: texts and schema lists.
  EXPECT_EQ(TLang.Error, u"Error");
  ASSERT_TRUE(SchemaList);
  // One entry for each field line: city's name, person's name and person's id_city. The line
  // isdictionary=1 adds none.
  EXPECT_EQ(SchemaList->Count(), 3);

  // The next start finds the file and creates only the table added meanwhile; the tables
  // that exist keep their rows.
  frmMainFenwic->SQLConnection->ExecuteDirect(u"INSERT INTO [city] (name) VALUES ('Oslo')");
  // This version also drops person's reference, but the start-up compares no columns here: what is
  // checked is that the missing table extra appears.
  Dir.Write("tables.ini", "[city]\n-name=TEXT\n[person]\n-name=TEXT\n[extra]\n_x=TEXT\n");
  // Start frees the forms of the first run and builds new ones, so frmMainFenwic is another object
  // from here on; a pointer into the old form must not be kept across this call.
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(TablesOf(Dir.File("sqlite.db")), (std::vector<std::string>{"city", "extra", "person"}));
  EXPECT_TRUE(FieldExists(u"extra", u"x"));
  // The row written before the second start is still there, so city was not dropped and created
  // again.
  EXPECT_EQ(frmMainFenwic->SQLConnection->Query(u"SELECT name FROM city")->RecordCount(), 1);
}

// An empty file (a start killed before it wrote anything) is a new database.
TEST_F(StartUp, EmptyFileGetsItsTables) {
  Dir.Write("tables.ini", "[city]\n-name=TEXT\n");
  // SQLite takes a file of zero bytes for a valid empty database, so opening it succeeds and the
  // missing tables can be added.
  Dir.Write("sqlite.db", "");
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(TablesOf(Dir.File("sqlite.db")), (std::vector<std::string>{"city"}));
}

TEST_F(StartUp, WithoutTablesIniTheFileIsCreatedEmpty) {
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(Dir.Exists("sqlite.db"));
  EXPECT_TRUE(TablesOf(Dir.File("sqlite.db")).empty());
  // A list that exists but is empty tells that the start-up reached the schema step. Where it
  // breaks off earlier, as with a file that cannot be opened, SchemaList is null.
  ASSERT_TRUE(SchemaList);
  EXPECT_EQ(SchemaList->Count(), 0);
}

// The configured file is used where it is; it gets the tables of tables.ini it lacks and keeps
// its own.
TEST_F(StartUp, ConfiguredFileInAnotherFolderIsUsed) {
  TTestFolder other;
  {
    // The inner block ends this connection before Start opens the same file.
    TSQLConnection db;
    db.Params()->Add(u"Database=" + other.File("data.db"));
    db.ExecuteDirect(u"CREATE TABLE keep (id INTEGER)");
  }
  // The two sets of tables do not overlap: keep is in the file only and person in tables.ini only,
  // so the expected list of both shows that one was added and the other left alone.
  Dir.Write("tables.ini", "[person]\n-name=TEXT\n");
  Dir.Write("settings.ini", "[Options]\nserver=" + other.Path("data.db") + "\n");
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_FALSE(Dir.Exists("sqlite.db"));
  EXPECT_EQ(TablesOf(other.File("data.db")), (std::vector<std::string>{"keep", "person"}));
  EXPECT_TRUE(FieldExists(u"person", u"name"));  // tables.ini still read from the app folder
}

TEST_F(StartUp, ConfiguredMissingFileShowsMessageAndOptions) {
  // The folder gone does not exist either, so the checks at the end can tell that neither the file
  // nor its folder was made.
  const std::string missing = Dir.Path("gone/data.db");
  Dir.Write("tables.ini", "[person]\n-name=TEXT\n");
  Dir.Write("settings.ini", "[Options]\nserver=" + missing + "\n");
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  const TDialogRequest& box = Dialogs.Shown()[0];
  EXPECT_EQ(U8(box.Text), "The database file is not found.\r" + missing);
  EXPECT_EQ(box.Title, u"Error");
  EXPECT_EQ(box.DlgType, mtInformation);
  // The options form is up beside the empty main form, offering the configured file.
  EXPECT_TRUE(frmMainFenwic->Visible());
  // Start has returned while this form is still open, so it was not shown modally here, unlike
  // from the menu.
  EXPECT_TRUE(frmOptionsFenwic->Visible());
  EXPECT_TRUE(frmOptionsFenwic->rbDBFilename->Checked());
  EXPECT_EQ(U8(frmOptionsFenwic->edFileName->Text()), missing);
  EXPECT_TRUE(frmOptionsFenwic->edFileName->Enabled());
  // Nothing else was loaded or created.
  EXPECT_FALSE(frmMainFenwic->SQLConnection->Connected());
  EXPECT_FALSE(SchemaList);
  EXPECT_FALSE(Dir.Exists("sqlite.db"));
  EXPECT_FALSE(Dir.Exists("gone"));
}

TEST_F(StartUp, ConfiguredMissingFileInRussian) {
  // This replaces the 1033 of SetUp and has to come before Start, which loads the texts. The path
  // in the message is appended untranslated.
  SetUserDefaultLangIDForTesting(1049);
  Dir.Write("settings.ini", "[Options]\nserver=/nowhere/x.db\n");
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Файл базы не найден.\r/nowhere/x.db");
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), "Ошибка");
  EXPECT_EQ(U8(frmMainFenwic->mniDBLocation->Caption()), "Расположение файла базы данных");
  EXPECT_EQ(U8(frmOptionsFenwic->Caption()), "Настройка");
}

TEST_F(StartUp, FailingCreateTableCreatesNoneOfThem) {
  // The middle statement names a collation SQLite does not know and so fails after first was
  // already created. That table must vanish again, and third must not appear.
  Dir.Write("tables.ini",
            "[first]\n-name=TEXT\n[second]\n_bad=TEXT COLLATE nosuch\n[third]\n_x=TEXT\n");
  Start();
  // One plain message box with the database's own message for the failing statement.
  String expected;
  {
    // The expected message is taken from a real failure in a scratch database instead of being
    // written out, so the test does not depend on SQLite's wording.
    TTestFolder scratch;
    TSQLConnection db;
    db.Params()->Add(u"Database=" + scratch.File("scratch.db"));
    auto statements = CreateTablesSQL(Dir.File("tables.ini"));
    ASSERT_EQ(statements->Count(), 3);
    // The first statement is run too, so that the second fails from the same state as in the
    // start-up.
    db.ExecuteDirect((*statements)[0]);
    try {
      db.ExecuteDirect((*statements)[1]);
    } catch (const Exception& e) {
      expected = e.Message();
    }
  }
  // An empty text would mean that the second statement did not fail in the scratch database, and
  // the comparison below would prove nothing.
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Exception raised with message: " + U8(expected));
  // The type tells who showed the box: the start-up itself reports this failure, while an
  // exception that reaches the default handler gives mtError, as in the next test.
  EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtCustom);
  // The tables are created together or not at all.
  EXPECT_TRUE(TablesOf(Dir.File("sqlite.db")).empty());
  // The start-up went on.
  ASSERT_TRUE(SchemaList);
  // The schema list comes from tables.ini and not from the database: third is known here although
  // no such table exists.
  EXPECT_TRUE(FieldExists(u"third", u"x"));
  EXPECT_TRUE(frmMainFenwic->Visible());
}

TEST_F(StartUp, OpenFailureGoesToTheDefaultHandler) {
  Dir.Write("tables.ini", "[person]\n-name=TEXT\n");
  // A directory under the database's name makes the open itself fail, whatever rights the test
  // runs with.
  std::filesystem::create_directory(Dir.Path("sqlite.db"));  // cannot be opened as a file
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtError);
  EXPECT_EQ(Dialogs.Shown()[0].Title, Application->Title());
  EXPECT_TRUE(frmMainFenwic->Visible());
  EXPECT_FALSE(SchemaList);  // the rest of the start-up was skipped
}

// The sample application of the repository starts on a new database without a message: its
// tables are created, with the reference to the dictionary table enforced.
TEST_F(StartUp, SampleApplicationCreatesItsDatabase) {
  // An ASSERT inside the helper leaves only the helper; this wrapper ends the test as well when a
  // sample file could not be copied.
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Start();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(TablesOf(Dir.File("sqlite.db")), (std::vector<std::string>{"city", "country", "person"}));
  EXPECT_TRUE(IsDictionary(u"city"));
  EXPECT_TRUE(HasCalcField(u"person.age"));
  EXPECT_EQ(SchemaFieldType(u"person", u"photo"), u"IMAGE");
  EXPECT_EQ(SchemaFieldType(u"person", u"record_count"), u"1");
  EXPECT_TRUE(frmMainFenwic->mniReport->Visible());
  auto* db = frmMainFenwic->SQLConnection;
  // Oslo is the first row of a new table and gets id 1, so the reference to 1 below is valid and
  // the one to 7 is not.
  db->ExecuteDirect(u"INSERT INTO [city] (name) VALUES ('Oslo')");
  db->ExecuteDirect(u"INSERT INTO [person] (name, id_city, record_count) VALUES ('Ann', 1, 1)");
  EXPECT_THROW(db->ExecuteDirect(u"INSERT INTO [person] (name, id_city) VALUES ('Bob', 7)"),
               EDatabaseError);
  auto q = db->Query(u"SELECT [person].name, [person].photo_filename FROM [person]");
  // Ann alone: the refused insert left no row behind.
  EXPECT_EQ(q->RecordCount(), 1);
}

TEST_F(StartUp, ReportItemVisibilityFromSettings) {
  Dir.Write("settings.ini", "[Options]\nmniReport=0\n");
  Start();
  EXPECT_FALSE(frmMainFenwic->mniReport->Visible());
  // Showing the options form applies the setting again.
  frmMainFenwic->mniReport->SetVisible(true);
  // The item was made visible by hand just before, so its hiding can come only from the options
  // form reading settings.ini as it is shown.
  frmOptionsFenwic->Show();
  EXPECT_FALSE(frmMainFenwic->mniReport->Visible());
  frmOptionsFenwic->Hide();

  Dir.Write("settings.ini", "[Options]\nmniReport=1\n");
  Start();
  EXPECT_TRUE(frmMainFenwic->mniReport->Visible());
  // Without the key the item is visible; it takes an explicit 0 to hide it.
  Dir.Write("settings.ini", "");
  Start();
  EXPECT_TRUE(frmMainFenwic->mniReport->Visible());
}

// --- the options form -----------------------------------------------------------------------

class Options : public StartUp {
 protected:
  void SetUp() override {
    StartUp::SetUp();
    CreateFixedForms();
    // The forms must exist first, because LoadLanguage also sets their captions. Start is not
    // called, so these tests open no database.
    LoadLanguage();
  }
  String Server() {
    // The file is loaded afresh at each call, so the answer is what the form wrote to disk. The
    // marker keeps a removed key apart from one with an empty value.
    TMemIniFile ini(SettingsFileName());
    return ini.ValueExists(u"Options", u"server") ? ini.ReadString(u"Options", u"server", u"")
                                                   : u"<absent>";
  }
};

// The application folder is stored as the absence of "server", so the first row loses /old.db and
// ignores /typed.db. A chosen file is stored as typed, except that an empty edit keeps the former
// value.
TEST_F(Options, SavePaths) {
  struct {
    const char* Settings;
    bool AppFolder;
    const char* Edit;
    const char* Expected;
  } cases[] = {
      {"[Options]\nserver=/old.db\nmniReport=1\n", true, "/typed.db", "<absent>"},
      {"", false, "/data/new.db", "/data/new.db"},
      {"[Options]\nserver=/old.db\n", false, "/data/new.db", "/data/new.db"},
      {"[Options]\nserver=/old.db\n", false, "", "/old.db"},  // empty edit: unchanged
      {"", true, "", "<absent>"},
  };
  for (const auto& c : cases) {
    Dir.Write("settings.ini", c.Settings);
    // Each row expects exactly one box, so those of the row before are forgotten.
    Dialogs.ClearShown();
    frmOptionsFenwic->Show();
    (c.AppFolder ? frmOptionsFenwic->rbAppFolder : frmOptionsFenwic->rbDBFilename)->SetChecked(true);
    // The text is set after Show, which fills the edit with the configured file: set earlier, the
    // empty text of the fourth row would be replaced by /old.db.
    frmOptionsFenwic->edFileName->SetText(Utf8ToString(c.Edit));
    frmOptionsFenwic->bOK->Click();
    EXPECT_EQ(U8(Server()), c.Expected) << c.Settings << c.Edit;
    EXPECT_FALSE(frmOptionsFenwic->Visible());
    // The restart message comes for every row, also where the stored value did not change.
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].Text, u"Restart the program to apply the settings.");
    EXPECT_EQ(Dialogs.Shown()[0].Title, u"Information");
    EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtInformation);
  }
  // Other keys of the file survive.
  Dir.Write("settings.ini", "[Options]\nserver=/old.db\nmniReport=0\n[Grids]\nf.g.ColCount=2\n");
  frmOptionsFenwic->Show();
  frmOptionsFenwic->rbAppFolder->SetChecked(true);
  frmOptionsFenwic->bOK->Click();
  const std::string text = Dir.Read("settings.ini");
  EXPECT_EQ(text.find("server"), std::string::npos);
  EXPECT_NE(text.find("mniReport=0"), std::string::npos);
  EXPECT_NE(text.find("f.g.ColCount=2"), std::string::npos);
}

TEST_F(Options, CancelWritesNothing) {
  Dir.Write("settings.ini", "[Options]\nserver=/old.db\n");
  frmOptionsFenwic->Show();
  frmOptionsFenwic->rbAppFolder->SetChecked(true);
  frmOptionsFenwic->bCancel->Click();
  EXPECT_EQ(U8(Server()), "/old.db");
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_FALSE(frmOptionsFenwic->Visible());
}

// A settings file that cannot be written raises to the caller (the default handler): no
// restart message, and the form stays open.
TEST_F(Options, WriteFailureIsNotReportedAsSuccess) {
  // A directory in the place of settings.ini makes the write fail.
  std::filesystem::create_directory(Dir.Path("settings.ini"));
  frmOptionsFenwic->Show();
  frmOptionsFenwic->rbDBFilename->SetChecked(true);
  frmOptionsFenwic->edFileName->SetText(u"/data/new.db");
  // Click is called directly and not through the event loop, so the exception arrives here instead
  // of in the default handler.
  EXPECT_THROW(frmOptionsFenwic->bOK->Click(), Exception);
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(frmOptionsFenwic->Visible());
  frmOptionsFenwic->Hide();
}

TEST_F(Options, ShowAndChoiceEnableTheEdit) {
  // Set before Show to prove that showing the form without a configured file disables the edit but
  // leaves its text alone.
  frmOptionsFenwic->edFileName->SetText(u"kept");
  frmOptionsFenwic->Show();  // no "server": the application folder
  EXPECT_TRUE(frmOptionsFenwic->rbAppFolder->Checked());
  EXPECT_FALSE(frmOptionsFenwic->edFileName->Enabled());
  EXPECT_FALSE(frmOptionsFenwic->bOpenFile->Enabled());
  EXPECT_EQ(frmOptionsFenwic->edFileName->Text(), u"kept");
  frmOptionsFenwic->rbDBFilename->SetChecked(true);
  frmOptionsFenwic->rbDBFilename->Click();
  EXPECT_TRUE(frmOptionsFenwic->edFileName->Enabled());
  EXPECT_TRUE(frmOptionsFenwic->bOpenFile->Enabled());
  frmOptionsFenwic->rbAppFolder->SetChecked(true);
  frmOptionsFenwic->rbAppFolder->Click();
  EXPECT_FALSE(frmOptionsFenwic->edFileName->Enabled());
  frmOptionsFenwic->Hide();
}

TEST_F(Options, OpenFileTakesAnExistingFileOnly) {
  // An empty file will do, as the handler asks whether the file exists and not whether it is a
  // database.
  Dir.Write("found.db", "");
  frmOptionsFenwic->edFileName->SetText(u"before");
  // The answer is laid ready before the call, since the dialog is answered while the handler runs.
  Dialogs.AnswerFile(Dir.File("missing.db"));
  frmOptionsFenwic->bOpenFileClick(nullptr);
  EXPECT_EQ(frmOptionsFenwic->edFileName->Text(), u"before");
  Dialogs.AnswerCancel();
  frmOptionsFenwic->bOpenFileClick(nullptr);
  EXPECT_EQ(frmOptionsFenwic->edFileName->Text(), u"before");
  Dialogs.AnswerFile(Dir.File("found.db"));
  frmOptionsFenwic->bOpenFileClick(nullptr);
  EXPECT_EQ(frmOptionsFenwic->edFileName->Text(), Dir.File("found.db"));
}

// --- menu and about form --------------------------------------------------------------------

TEST_F(Options, MenuShowsOptionsAndAboutModally) {
  bool optionsWasModal = false;
  // The menu click below does not return until the form closes, so the check and the closing are
  // queued beforehand and run inside the modal loop. Queued after the click, they would not be
  // reached. Cancel closes the form without writing settings or showing a message.
  Application->QueueCall([&] {
    optionsWasModal = frmOptionsFenwic->FormState().Contains(fsModal);
    frmOptionsFenwic->bCancel->Click();
  });
  frmMainFenwic->mniDBLocation->Click();
  EXPECT_TRUE(optionsWasModal);
  EXPECT_FALSE(frmOptionsFenwic->Visible());

  bool aboutWasModal = false;
  Application->QueueCall([&] {
    aboutWasModal = frmFenwicAbout->FormState().Contains(fsModal);
    frmFenwicAbout->Button1->Click();
  });
  frmMainFenwic->mniAbout->Click();
  EXPECT_TRUE(aboutWasModal);
  EXPECT_FALSE(frmFenwicAbout->Visible());
  EXPECT_EQ(frmFenwicAbout->Caption(), u"About");
}

TEST_F(Options, AboutLinkShowsTheVersionAndOpensTheWebPage) {
  // "Designed By " and one link that shows the product's name and the project's version.
  TLinkLabel* link = frmFenwicAbout->LinkLabel1;
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(link->Caption().rfind(u"Designed By <a ", 0), 0u);
  // With an empty version the next check would still pass on the product's name and a space.
  EXPECT_FALSE(FenwicVersion.empty());
  // The surrounding > and </a> make sure that the link's shown text is this and nothing more.
  EXPECT_NE(link->Caption().find(u">" + FenwicProductName + u" " + FenwicVersion + u"</a>"),
            String::npos);
  ASSERT_EQ(link->LinkCount(), 1);

  String opened;
  // The handler stands in for the shell, so no browser opens; true reports the page as opened. It
  // writes to a local variable and must be replaced before the test ends.
  auto previous = SetShellOpenHandler([&](const String& target, const String&) {
    opened = target;
    return true;
  });
  link->ClickLink(0);
  SetShellOpenHandler(previous);
  EXPECT_EQ(opened, FenwicWebPage);
}

// --- language -------------------------------------------------------------------------------

TEST(Language, ChoiceByLanguageId) {
  // The whole id decides, not just its language part in the low ten bits: 2092 is 2 * 1024 + 44
  // and 1068 is 1024 + 44, the same language in Cyrillic and in Latin script, and only the first
  // gets Russian texts. An id of 0 gives English.
  const std::pair<LANGID, bool> ids[] = {
      {1049, true}, {1058, true}, {1059, true}, {1087, true}, {1067, true}, {2092, true},
      {1088, true}, {1064, true}, {1033, false}, {2057, false}, {1031, false}, {1068, false},
      {0, false}};
  for (auto [id, russian] : ids) EXPECT_EQ(IsRussianLangID(id), russian) << id;
}

TEST_F(Options, LoadLanguageTranslatesTextsAndCaptions) {
  const String viewerCaption = frmFenwicImageViewer->Caption();
  SetUserDefaultLangIDForTesting(1049);
  // SetUp has already loaded the English texts, so this call must replace them in forms that
  // exist.
  LoadLanguage();
  EXPECT_EQ(U8(TLang.Error), "Ошибка");
  EXPECT_EQ(U8(TLang.Info), "Информация");
  EXPECT_EQ(U8(TLang.Yes), "Да");
  // This text is English under the Russian choice too.
  EXPECT_EQ(TLang.No_data_to_add, u"No data to add.");
  EXPECT_EQ(U8(frmMainFenwic->mniFile->Caption()), "Файл");
  EXPECT_EQ(U8(frmMainFenwic->mniReport->Caption()), "Открыть дизайнер отчетов");
  EXPECT_EQ(U8(frmOptionsFenwic->gbDatabase->Caption()), " Файл базы данных ");
  EXPECT_EQ(frmOptionsFenwic->bOK->Caption(), u"OK");
  EXPECT_EQ(U8(frmOptionsFenwic->lbPath->Caption()).rfind("Допустимо использовать базу данных в сети", 0), 0u);
  EXPECT_NE(frmOptionsFenwic->lbPath->Caption().find(u"пример: " + NetworkPathExample), String::npos);
  EXPECT_EQ(frmFenwicImageViewer->Caption(), viewerCaption);  // not translated

  // New forms start from their built-in captions, so the English ones below are not compared with
  // forms still holding Russian.
  FreeFixedForms();
  CreateFixedForms();
  SetUserDefaultLangIDForTesting(1033);
  LoadLanguage();
  EXPECT_EQ(TLang.Error, u"Error");
  EXPECT_EQ(TLang.Info, u"Information");
  EXPECT_EQ(TLang.Please_select_record_in_grid, u"Please, select record in grid.");
  EXPECT_EQ(frmMainFenwic->mniFile->Caption(), u"File");
  EXPECT_EQ(frmOptionsFenwic->Caption(), u"Options");
}

}  // namespace

namespace {
TEST_F(StartUp, FormulaEngineAsksThroughTheApplicationsDialogs) {
  CreateFixedForms();
  // The answer must be waiting before the formula runs, because INPUT() asks during the
  // computation and returns the typed text.
  Dialogs.AnswerText(u"typed");
  EXPECT_EQ(frmMainFenwic->FormulaEngine->ComputeStr(u"INPUT()", 0, nullptr, nullptr), u"typed");
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  Dialogs.Answer(mrNo);
  // The result is the pressed button's number as text: mrNo is 7.
  EXPECT_EQ(frmMainFenwic->FormulaEngine->ComputeStr(u"MSG('hello', 'cap', 4)", 0, nullptr, nullptr),
            u"7");
  // The list was not cleared in between, so the box of INPUT() counts as well: 1 + 1.
  EXPECT_EQ(Dialogs.Shown().size(), 2u);
}
}  // namespace
