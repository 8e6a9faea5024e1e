// The check of an application folder: a table of small folders, one for each kind of mistake,
// each with the exact lines the check prints; the shipped samples and sound variants with none;
// the start showing the same findings once and going on; and docs/app-folder.md kept whole
// against the loader's own tables.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dbCheckFolder.h"
#include "app/dbLoadForm.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

const char* kTables =
    "[author]\n"           // 1
    "-name=TEXT\n"         // 2
    "_born=INTEGER\n"      // 3
    "\n"                   // 4
    "[book]\n"             // 5
    "-title=TEXT\n"        // 6
    ">id_author=author\n"  // 7
    "_lent=DATE\n";        // 8

const char* kForms =
    "<main>\n"                                                                                              // 1
    "  <frmMain Caption=\"Main\">\n"                                                                         // 2
    "    <TdbStringGrid Name=\"gridBooks\" dbGeneralTable=\"book\" dbListFields=\"book.title,author.name\"/>\n"  // 3
    "    <TdbButton Name=\"bNew\" dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"/>\n"                  // 4
    "  </frmMain>\n"                                                                                         // 5
    "  <frmAuthor>\n"                                                                                        // 6
    "    <TdbEdit Name=\"edName\" dbTable=\"author\" dbField=\"name\"/>\n"                                   // 7
    "    <TdbEdit Name=\"edBorn\" dbTable=\"author\" dbField=\"born\"/>\n"                                   // 8
    "    <TdbButton Name=\"bSave\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"author\"\n"               // 9
    "               dbListControls=\"edName,edBorn\" dbSortAsc=\"False\"/>\n"                                // 10
    "  </frmAuthor>\n"                                                                                       // 11
    "</main>\n";

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

// The check's lines with the folder left out of the file names.
std::vector<std::string> Check(const TTestFolder& Dir) {
  std::vector<std::string> lines;
  const std::string folder = U8(Dir.Dir());
  for (const String& l : CheckAppFolder(Dir.Dir())) {
    std::string s = U8(l);
    if (s.compare(0, folder.size(), folder) == 0) s.erase(0, folder.size());
    lines.push_back(s);
  }
  return lines;
}

void MakeDatabase(const TTestFolder& Dir, const char16_t* Sql) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Dir.File("sqlite.db"));
  db.ExecuteDirect(Sql);
}

struct TCheckCase {
  const char* Name;
  const char* File;  // the file changed: "tables.ini", "forms.xml", or "" for another change
  const char* From;
  const char* To;
  std::vector<std::string> Expected;
};

const char* kNotSaved = ": what is typed there is not saved";

std::vector<TCheckCase> Cases() {
  return {
      {"an action word that is no action", "forms.xml", "adbSaveRecord", "adbSave",
       {"forms.xml:9: frmAuthor, bSave: dbActionType=\"adbSave\" is not one of its words, so it is read as \"adbSearch\""}},
      {"a save list naming a control that is not there", "forms.xml", "edName,edBorn", "edName,edBron",
       {"forms.xml:10: frmAuthor, bSave: dbListControls names \"edBron\", which is no control of the form (did you "
        "mean \"edBorn\"?)",
        std::string("forms.xml:10: frmAuthor, bSave: dbListControls leaves out \"edBorn\", which is bound to "
                    "author.born") + kNotSaved}},
      {"a bound control left out of the save list", "forms.xml", "edName,edBorn", "edName",
       {std::string("forms.xml:10: frmAuthor, bSave: dbListControls leaves out \"edBorn\", which is bound to "
                    "author.born") + kNotSaved}},
      {"a form name naming nothing", "forms.xml", "dbFormName=\"frmAuthor\"", "dbFormName=\"frmAuthr\"",
       {"forms.xml:4: frmMain, bNew: dbFormName names the form \"frmAuthr\", which forms.xml does not have (did you "
        "mean \"frmAuthor\"?)"}},
      {"a result control naming nothing", "forms.xml", "Name=\"bNew\" dbActionType=\"adbNewRecord\"",
       "Name=\"bOpen\" dbActionType=\"adbShowRecord\" dbResultControl=\"gridBook\"",
       {"forms.xml:4: frmMain, bOpen: dbResultControl names \"gridBook\", which is no control of the form (did you "
        "mean \"gridBooks\"?)"}},
      {"an action without what it needs", "forms.xml", "dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"",
       "dbActionType=\"adbShowForm\"", {"forms.xml:4: frmMain, bNew: adbShowForm needs dbFormName (the form it opens)"}},
      {"an unknown element", "forms.xml", "<TdbEdit Name=\"edBorn\"", "<TdbEditt Name=\"edBorn\"",
       {"forms.xml:8: frmAuthor, edBorn: unknown element <TdbEditt> (did you mean \"TdbEdit\"?), which builds nothing",
        "forms.xml:10: frmAuthor, bSave: dbListControls names \"edBorn\", which is no control of the form"}},
      {"an unknown attribute", "forms.xml", "dbField=\"born\"", "dbFeild=\"born\"",
       {"forms.xml:8: frmAuthor, edBorn: unknown attribute \"dbFeild\" of <TdbEdit> (did you mean \"dbField\"?), "
        "which the loader ignores"}},
      {"a yes/no value that is not True or False", "forms.xml", "dbSortAsc=\"False\"", "dbSortAsc=\"true\"",
       {"forms.xml:10: frmAuthor, bSave: dbSortAsc=\"true\" is read as False; write \"True\" or \"False\""}},
      {"a field the table does not have", "forms.xml", "dbField=\"born\"", "dbField=\"bron\"",
       {"forms.xml:8: frmAuthor, edBorn: dbField names the field \"bron\", which the table \"author\" does not have "
        "(did you mean \"born\"?)"}},
      {"a table of a grid's columns that is not there", "forms.xml", "book.title,author.name", "book.title,autor.name",
       {"forms.xml:3: frmMain, gridBooks: dbListFields names the table \"autor\", which tables.ini does not have (did "
        "you mean \"author\"?)"}},
      {"a key without a prefix character", "tables.ini", "_born=INTEGER", "born=INTEGER",
       {"tables.ini:3: [author] \"born\" has no prefix character, so it makes no column: write _born (may be empty), "
        "-born (required), >born or +born or ^born (a reference), *born (a whole number) or %born (calculated)",
        "forms.xml:8: frmAuthor, edBorn: dbField names the field \"born\", which the table \"author\" does not have"}},
      {"an unknown type word", "tables.ini", "_born=INTEGER", "_born=INTEGR",
       {"tables.ini:3: [author] _born: unknown type word \"INTEGR\" (did you mean \"INTEGER\"?); the known words are "
        "TEXT, INTEGER, REAL, NUMERIC, DATE, TIME, DATETIME, BOOLEAN, IMAGE, FILE and BLOB"}},
      {"a reference to a table that is not there", "tables.ini", ">id_author=author", ">id_author=authr",
       {"tables.ini:7: [book] >id_author refers to the table \"authr\", which tables.ini does not have (did you mean "
        "\"author\"?)"}},
      {"a report file that is not there", "forms.xml", "Name=\"bNew\" dbActionType=\"adbNewRecord\" dbFormName=\"frmAuthor\"",
       "Name=\"bReport\" dbActionType=\"adbReport\" dbReportFile=\"book.do3\"",
       {"forms.xml:4: frmMain, bReport: dbReportFile names \"book.do3\", which is not in the folder Report (did you "
        "mean \"books.do3\"?)"}},
      {"forms.xml that is not well-formed", "forms.xml", "</frmAuthor>", "</frmAuthr>",
       {"forms.xml:11: End tag does not match the start tag (column 5)"}},
  };
}

class FolderCheck : public ::testing::Test {
 protected:
  void Write(const std::string& Tables, const std::string& Forms) {
    Dir.Write("tables.ini", Tables);
    Dir.Write("forms.xml", Forms);
    std::filesystem::create_directories(Dir.Path("Report"));
    Dir.Write("Report/books.do3", "");
  }
  TTestFolder Dir;
};

// One small folder per mistake: exactly the lines a user gets, in file and line order.
TEST_F(FolderCheck, EachMistakeIsReportedWithItsPlace) {
  for (const TCheckCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TTestFolder dir;
    const std::string file = c.File;
    dir.Write("tables.ini", file == "tables.ini" ? Replaced(kTables, c.From, c.To) : kTables);
    dir.Write("forms.xml", file == "forms.xml" ? Replaced(kForms, c.From, c.To) : kForms);
    std::filesystem::create_directories(dir.Path("Report"));
    dir.Write("Report/books.do3", "");
    EXPECT_EQ(Check(dir), c.Expected);
  }
}

// A database made before tables.ini changed: each missing table and field, with what to do.
TEST_F(FolderCheck, TablesAndFieldsAnExistingDatabaseLacks) {
  Write(kTables, kForms);
  MakeDatabase(Dir, u"CREATE TABLE author (id INTEGER PRIMARY KEY, name TEXT NOT NULL);");
  const auto before = std::filesystem::last_write_time(Dir.Path("sqlite.db"));
  EXPECT_EQ(Check(Dir), (std::vector<std::string>{
                            "tables.ini:3: [author] the field \"born\" is not in the database sqlite.db, which was made "
                            "before: add the column by hand (ALTER TABLE [author] ADD COLUMN [born] INTEGER) or let the "
                            "next start make a new sqlite.db (rename the old one)",
                            "tables.ini:5: [book] the table is not in the database sqlite.db, which was made before: the "
                            "next start of the run-time creates it"}));
  // Read-only: the file is as it was.
  EXPECT_EQ(std::filesystem::last_write_time(Dir.Path("sqlite.db")), before);
}

// Missing files: each reported once; no database is created by the check.
TEST_F(FolderCheck, MissingFiles) {
  EXPECT_EQ(Check(Dir), (std::vector<std::string>{
                            "tables.ini:1: the file is missing: without it the database gets no tables (each start "
                            "creates the tables of tables.ini that the database lacks)",
                            "forms.xml:1: the file is missing: the start builds no form"}));
  Dir.Write("forms.xml", kForms);
  EXPECT_EQ(Check(Dir).size(), 1u) << "without tables.ini no table or field is held against it";
  EXPECT_FALSE(Dir.Exists("sqlite.db"));
}

// Sound folders print nothing: the base folder, type words in lower case, the samples.
TEST_F(FolderCheck, SoundFoldersHaveNoFinding) {
  Write(Replaced(kTables, "_lent=DATE", "_lent=date"), kForms);
  EXPECT_EQ(Check(Dir), std::vector<std::string>{});
  for (const char* sample : {"people", "library"}) {
    SCOPED_TRACE(sample);
    const String folder = Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/" + sample);
    std::vector<std::string> lines;
    for (const String& l : CheckAppFolder(folder)) lines.push_back(U8(l));
    EXPECT_EQ(lines, std::vector<std::string>{});
  }
}

TEST(NearestName, WithinTwoEditsIgnoringCase) {
  const std::vector<String> names{u"edBorn", u"edName", u"TdbEdit"};
  EXPECT_EQ(U8(NearestName(u"edBron", names)), "edBorn");
  EXPECT_EQ(U8(NearestName(u"EDBORN", names)), "edBorn");
  EXPECT_EQ(U8(NearestName(u"TdbEditt", names)), "TdbEdit");
  EXPECT_EQ(U8(NearestName(u"edCountry", names)), "");
}

// A start over a folder with a mistake shows the check's lines once, in one message, and
// builds the forms all the same.
class FolderCheckAtStart : public TStartUpTest {};

TEST_F(FolderCheckAtStart, TheStartShowsTheFindingsOnceAndGoesOn) {
  Dir.Write("tables.ini", kTables);
  Dir.Write("forms.xml", Replaced(kForms, "dbFormName=\"frmAuthor\"", "dbFormName=\"frmAuthr\""));
  CheckFolderAtStart = true;
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(FolderFindingsCaption));
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text),
            U8(Dir.Dir()) + "forms.xml:4: frmMain, bNew: dbFormName names the form \"frmAuthr\", which forms.xml does "
                            "not have (did you mean \"frmAuthor\"?)");
  EXPECT_NE(FormNamed(u"frmAuthor"), nullptr);
  EXPECT_TRUE(Dir.Exists("sqlite.db"));
}

// The reference page names every element, attribute, enumeration word, prefix and type word
// that the loader's own tables know, each in backticks.
TEST(AppFolderPage, NamesEverythingTheLoaderKnows) {
  std::ifstream in(std::string(FENWIC_SOURCE_DIR) + "/docs/app-folder.md");
  ASSERT_TRUE(in);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto named = [&](const String& Name) {
    EXPECT_NE(page.find("`" + U8(Name) + "`"), std::string::npos) << "`" << U8(Name) << "` is not in the page";
  };
  named(u"main");
  for (const TAttrInfo& a : FormAttributes()) named(a.Name);
  for (const TAttrInfo& a : FontAttributes()) named(a.Name);
  for (const TAttrInfo& a : TabAttributes()) named(a.Name);
  for (const TControlKind& k : ControlKinds()) {
    named(k.Element);
    for (const TAttrInfo& a : k.Attributes) named(a.Name);
  }
  for (const String& attribute : EnumAttributes())
    for (const String& word : EnumWords(attribute)) named(word);
  for (TAttrKind kind : {TAttrKind::EditFilter, TAttrKind::PickerFilter, TAttrKind::CalendarFilter})
    for (const String& word : FilterWords(kind)) named(word);
  for (const char16_t* prefix : {u"_", u"-", u">", u"+", u"^", u"*", u"%"}) named(prefix);
  named(u"isdictionary");
  for (const String& word : KnownTypeWords()) named(word);
  for (const char16_t* section : {u"[Options]", u"[Grids]", u"[DisableUpperCase]", u"server", u"mniReport"}) named(section);
}

}  // namespace
