// What the user reads when something fails: database errors in words (what happened, what to
// do, SQLite's own text in brackets) in English and Russian; a read-only settings.ini kept as it
// is and told once; stored dates of every year; and the run-time without a display.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "app/uSaveSettings.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "tests/CommandOutput.h"
#include "tests/TestText.h"
#include "tests/app/StartUpFixture.h"

namespace {

class FailureMessages : public TStartUpTest {
 protected:
  void StartSample() {
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    StartWithoutDialogs();
    Db()->ExecuteDirect(u"INSERT INTO country (id, name) VALUES (1, 'Norway')");
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // The message of the error Statement raises on the application's connection.
  std::string MessageOf(const String& Statement) {
    try {
      Db()->ExecuteDirect(Statement);
    } catch (const ESQLiteError& e) {
      return U8(e.Message());
    }
    return "<no error>";
  }
  String DbFile() { return Dir.File("sqlite.db"); }
};

// Each failure made for real on the started sample: the message says what happened and what to
// do, in the user's words, and SQLite's own text follows in brackets.
TEST_F(FailureMessages, DatabaseErrorsAreToldInWords) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  EXPECT_EQ(MessageOf(u"INSERT INTO country (id, name) VALUES (1, 'Sweden')"),
            U8(TLang.The_values_break_a_rule_of_the_database) + " (UNIQUE constraint failed: country.id)");
  // A statement of the folder's own that names a table wrongly keeps SQLite's text.
  EXPECT_EQ(MessageOf(u"INSERT INTO countries (name) VALUES ('Sweden')"), "no such table: countries");
  // Someone empties the file while the program has it open.
  { std::ofstream(Dir.Path("sqlite.db"), std::ios::trunc); }
  EXPECT_EQ(MessageOf(u"INSERT INTO person (name) VALUES ('Eve')"),
            U8(Format(TLang.The_database_no_longer_holds_the_tables, {DbFile()})) + " (no such table: person)");
}

TEST_F(FailureMessages, ADeletedDatabaseFileIsNamed) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  std::filesystem::remove(Dir.Path("sqlite.db"));
  EXPECT_EQ(MessageOf(u"INSERT INTO country (name) VALUES ('Sweden')"),
            U8(Format(TLang.The_database_file_no_longer_exists, {DbFile()})) + " (attempt to write a readonly database)");
}

// A file that is no database, named in settings.ini: the start says so (through the
// application's handler) and what to do.
TEST_F(FailureMessages, AFileThatIsNoDatabase) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Dir.Write("junk.db", std::string(4096, 'j'));
  Dir.Write("settings.ini", "[Options]\nserver=" + Dir.Path("junk.db") + "\n");
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text),
            U8(Format(TLang.The_file_is_not_a_database, {Dir.File("junk.db")})) + " (file is not a database)");
}

// Every kind has its text in both languages, and the texts that name a file take it.
TEST(FailureMessageTexts, EveryKindInEnglishAndRussian) {
  const TLangTexts en = EnglishTexts(), ru = RussianTexts();
  for (auto field : {&TLangTexts::The_database_file_is_read_only, &TLangTexts::The_database_folder_is_read_only,
                     &TLangTexts::The_database_file_no_longer_exists, &TLangTexts::The_disk_of_the_database_is_full,
                     &TLangTexts::The_file_is_not_a_database, &TLangTexts::The_values_break_a_rule_of_the_database,
                     &TLangTexts::The_database_no_longer_holds_the_tables, &TLangTexts::The_database_work_was_stopped,
                     &TLangTexts::The_settings_will_not_be_kept}) {
    EXPECT_FALSE((en.*field).empty());
    EXPECT_FALSE((ru.*field).empty());
    EXPECT_NE(en.*field, ru.*field);
  }
  const String path = u"/srv/share/app/sqlite.db";
  const struct {
    TSQLiteErrorKind Kind;
    String Expected;
  } cases[] = {
      {TSQLiteErrorKind::ReadOnlyFile, Format(en.The_database_file_is_read_only, {path}) + u" (raw)"},
      {TSQLiteErrorKind::ReadOnlyFolder, Format(en.The_database_folder_is_read_only, {String(u"/srv/share/app")}) + u" (raw)"},
      {TSQLiteErrorKind::FileGone, Format(en.The_database_folder_no_longer_exists, {String(u"/srv/share/app")})},
      {TSQLiteErrorKind::DiskFull, en.The_disk_of_the_database_is_full + u" (raw)"},
      {TSQLiteErrorKind::NotADatabase, Format(en.The_file_is_not_a_database, {path}) + u" (raw)"},
      {TSQLiteErrorKind::Constraint, en.The_values_break_a_rule_of_the_database + u" (raw)"},
      {TSQLiteErrorKind::TablesGone, Format(en.The_database_no_longer_holds_the_tables, {path}) + u" (raw)"},
      {TSQLiteErrorKind::Interrupted, en.The_database_work_was_stopped + u" (raw)"},
      {TSQLiteErrorKind::Busy, en.The_database_is_busy},
      {TSQLiteErrorKind::Other, u"raw"},
  };
  TLang = en;
  for (const auto& c : cases) EXPECT_EQ(U8(DatabaseErrorText(c.Kind, u"raw", path)), U8(c.Expected));
  TLang = TLangTexts();
}

// A settings.ini nobody may write: the start tells the user once that settings will not be
// kept, closing writes nothing and says nothing, and the file is as it was.
TEST_F(FailureMessages, AReadOnlySettingsFileIsLeftAsItIsAndToldOnce) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  const std::string ini = Dir.Path("settings.ini");
  const std::string before = Dir.Read("settings.ini");
  ::chmod(ini.c_str(), 0444);
  struct stat was{};
  ::stat(ini.c_str(), &was);
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(Format(TLang.The_settings_will_not_be_kept, {Dir.File("settings.ini")})));
  Dialogs.ClearShown();
  auto* grid = On<TdbStringGridEx>(frmMainFenwic, u"gridPeople");
  grid->dbExecute();
  ASSERT_TRUE(grid->dbIfUsed);
  // What closing the main form saves (closing it here would leave the process's application
  // closed for the tests after this one).
  SaveGridSettings();
  EXPECT_TRUE(Dialogs.Shown().empty());
  struct stat now{};
  ::stat(ini.c_str(), &now);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0444u);
  EXPECT_EQ(Dir.Read("settings.ini"), before);
  // The options form's choice cannot be kept either, and says so instead of asking for a restart.
  SaveOptions();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(Format(TLang.The_settings_will_not_be_kept, {Dir.File("settings.ini")})));
  EXPECT_EQ(Dir.Read("settings.ini"), before);
}

// Stored dates of every year from 1 to 9999 show in the user's format; a stored date of a year
// no date holds shows as it is stored rather than as an empty cell.
TEST(StoredDates, EveryYearIsShown) {
  const std::pair<const char*, const char*> cases[] = {
      {"0001-01-01 00:00:00.000", "01.01.0001 00:00"},
      {"0099-07-04", "04.07.0099 00:00"},
      {"9999-12-31 23:59:00.000", "31.12.9999 23:59"},
      {"10000-01-01 00:00:00.000", "10000-01-01 00:00:00.000"},
      {"0000-12-31", "0000-12-31"},
      {"-0044-03-15", "-0044-03-15"},
      // Texts that are no stored date at all stay empty, as before.
      {"garbage", ""},
      {"2024-13-45 10:00:00.000", ""},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(StringToUtf8(FormatDbDateTime(Utf8ToString(in), u"dd.mm.yyyy hh:nn")), out) << in;
}

#if defined(FENWIC_APP)
// Without a display the run-time says so and ends with 1, instead of the toolkit's abort;
// checking a folder needs no display at all.
TEST(NoDisplay, TheRunTimeSaysItNeedsOneAndTheCheckNeedsNone) {
  const std::string sample = std::string(FENWIC_SOURCE_DIR) + "/examples/people";
  const std::string run = "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY ";
  const struct {
    const char* Env;
    const char* Said;
  } cases[] = {
      {"-u DISPLAY", "fenwic needs a graphical display (DISPLAY is not set)\n"},
      {"DISPLAY=:4093", "fenwic needs a graphical display (cannot open the display :4093)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Env);
    const TCommandRun r = RunCommand(run + c.Env + " " + ShellQuote(FENWIC_APP) + " " + ShellQuote(sample) + " 2>&1");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, c.Said);
    const TCommandRun check =
        RunCommand(run + c.Env + " " + ShellQuote(FENWIC_APP) + " --check " + ShellQuote(sample) + " 2>&1");
    EXPECT_EQ(check.Code, 0) << check.Out;
    EXPECT_EQ(check.Out, "");
  }
}
#endif

}  // namespace
