// Several users' programs on one database file, as a team shares examples/people in a network
// folder: the sample application in this process and other programs (app-users processes, or
// another connection) on the same sqlite.db of a temporary application folder. Locks are waited
// for with the busy cursor and, past the bound, told without writing anything; a committed save
// is never offered again; a save writes only the fields its user changed, so another user's
// change of other fields is kept and one of the same field is not written over unasked; the
// look-up lists learn of other users' records; a card number taken meanwhile is told; the
// tables are created whole; the delete question counts what goes with the record; settings.ini
// loses no key to another program's save; a removed database folder is named; a search refused
// for a lock keeps what was typed and shows none of the old list's rows.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "app/uLang.h"
#include "app/uSaveSettings.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/UITest.h"
#include "tests/CommandOutput.h"
#include "tests/app/AppUsersProcess.h"
#include "tests/app/OtherUser.h"
#include "tests/TestText.h"
#include "tests/app/StartUpFixture.h"
#include "tests/tools/app-users/AppUsers.h"

namespace multiuser {

using TClock = std::chrono::steady_clock;

// An app-users process (another user's program, or a lock held by one).
using TProcess = TAppUsersProcess;

std::string Q(const std::string& S) { return ShellQuote(S); }

// Another user's connection to the database file.
using TPeer = TOtherUser;

// Where the person form's save names its database errors.
const std::string kSavePlace = "Form \"frmPerson\", button \"bSave\", table \"person\": ";

const char16_t* kSeed =
    u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
    u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1), (3, 'Milan', 2);"
    u"INSERT INTO person (id, record_count, name, phone, id_city) VALUES"
    u" (1, 1, 'Ann Lee', '111', 1), (2, 2, 'Bo Chen', '222', 3), (3, 3, 'Cy Diaz', '333', 1)";

class MultiUser : public TStartUpTest {
 protected:
  // The sample application started in this process on its new database, with two countries,
  // three cities and three persons.
  void StartSample() {
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    StartWithoutDialogs();
    RunScript(Db(), kSeed);
    frmMainFenwic->FillDictionaries(String());
    Main = On<TdbStringGridEx>(frmMainFenwic, u"gridPeople");
    Main->dbExecute();
    Person = FormNamed(u"frmPerson");
    ASSERT_NE(Person, nullptr);
    Peer = std::make_unique<TPeer>(Dir.File("sqlite.db"));
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // The messages shown, but for the question of the helpers' closing of a form whose changes
  // were not saved (answered Discard).
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const TDialogRequest& r : Dialogs.Shown())
      if (r.Kind == TDialogKind::Message && r.Text != TLang.Save_the_changes) out.push_back(U8(r.Text));
    return out;
  }
  static void Click(TComponent* Form, const char16_t* Name) { ClickButton(Form, Name); }
  // "Open" on the person of the list named Name; Act runs while the form is open, then the
  // form is closed if it still is.
  void OpenPerson(const char* Name, const std::function<void()>& Act) {
    Integer row = -1;
    for (Integer r = 0; r < Main->RowCount(); ++r)
      if (U8(Main->Cells(2, r)) == Name) row = r;
    ASSERT_GE(row, 0) << Name;
    Main->SelectCell(2, row);
    ClickToPersonForm(u"bShow", Act);
  }
  // "New person": Act runs while the form is open (a name typed, Save clicked ...).
  void NewPerson(const std::function<void()>& Act) { ClickToPersonForm(u"bNew", Act); }
  // A click on the main form's Button, which opens the person form: Act runs while it is
  // open, then it is closed if it still is.
  void ClickToPersonForm(const char16_t* Button, const std::function<void()>& Act) {
    Application->QueueCall([this, Act] {
      if (!Person->Visible()) return;
      Act();
      if (!Person->Visible()) return;
      if (frmMainFenwic->FormChangedByUser(Person)) Dialogs.Answer(mrNo);
      Person->Close();
    });
    Click(frmMainFenwic, Button);
    ProcessPendingEvents();
  }
  // Whether the person form is closing (a modal form ends its loop after the click).
  bool Closing() const { return !Person->Visible() || Person->ModalResult() != mrNone; }
  // A new person's name and city (Oslo, chosen through its country); a person needs a city.
  void TypeNewPerson(const String& Name) {
    Type(u"edName", Name);
    auto* country = On<TdbComboBox>(Person, u"cbCountry");
    country->SetdbItemID(1);
    frmMainFenwic->OnComboChange(country);
    On<TdbComboBox>(Person, u"cbCity")->SetdbItemID(1);
  }
  String Text(const char16_t* Edit) { return On<TdbEdit>(Person, Edit)->Text(); }
  void Type(const char16_t* Edit, const String& Value) { On<TdbEdit>(Person, Edit)->SetText(Value); }
  // Another user's program makes one change through its own forms (app-users change) and ends.
  void OtherUser(const std::vector<std::string>& Change) {
    std::string args = "change " + Q(U8(Dir.Dir()));
    for (const std::string& a : Change) args += " " + Q(a);
    const TCommandRun run = TProcess(args).Finish();
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "done\n");
  }
  static std::vector<std::string> ItemsOf(TdbComboBox* Combo) {
    std::vector<std::string> items;
    for (Integer i = 0; i < Combo->Items()->Count(); ++i) items.push_back(U8(Combo->Items()->Strings(i)));
    return items;
  }
  static bool Has(const std::vector<std::string>& Items, const std::string& Item) {
    return std::find(Items.begin(), Items.end(), Item) != Items.end();
  }

  TdbStringGridEx* Main = nullptr;
  TCustomForm* Person = nullptr;
  std::unique_ptr<TPeer> Peer;
};

// --- 1. locks are waited for ---------------------------------------------------------------------

// Another program holds the write lock for 3 seconds while the user saves a new person: the
// save waits (the bound is 10 seconds) with the busy cursor, then goes through.
TEST_F(MultiUser, ALockHeldForThreeSecondsIsWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  EXPECT_EQ(Db()->BusyTimeout(), 10000);
  std::vector<bool> waits;
  TCursor during = crDefault;
  const auto shown = Db()->OnBusyWait;
  Db()->OnBusyWait = [&](bool Waiting) {
    shown(Waiting);
    waits.push_back(Waiting);
    if (Waiting) during = Screen->Cursor();
  };
  double waited = 0;
  bool closed = false;
  NewPerson([&] {
    TypeNewPerson(u"Eve Ray");
    TProcess lock("lock " + Q(Dir.Path("sqlite.db")) + " 3000");
    ASSERT_TRUE(lock.WaitForLine("locked"));
    const TClock::time_point start = TClock::now();
    Click(Person, u"bSave");
    waited = std::chrono::duration<double>(TClock::now() - start).count();
    closed = Closing();
    EXPECT_EQ(lock.Finish().Code, 0);
  });
  EXPECT_TRUE(closed);
  EXPECT_GE(waited, 2.0);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));
  EXPECT_EQ(during, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(Peer->Value(u"SELECT COUNT(*) FROM person WHERE name = 'Eve Ray'"), "1");
}

// A lock held longer than the bound (shortened here; the program's own is 10 seconds): the user
// reads that the database is busy with another user, the form stays open with what was typed,
// and nothing is written.
TEST_F(MultiUser, ALockHeldPastTheBoundIsToldAndNothingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  Db()->SetBusyTimeout(300);
  bool open = false;
  std::string typed;
  OpenPerson("Ann Lee", [&] {
    Type(u"edName", u"Ann Smith");
    TProcess lock("lock " + Q(Dir.Path("sqlite.db")) + " 1500");
    ASSERT_TRUE(lock.WaitForLine("locked"));
    Click(Person, u"bSave");
    open = !Closing();
    typed = U8(Text(u"edName"));
    lock.Finish();
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(typed, "Ann Smith");
  // Named, as every database error of a button's action, by the form, the button and the table.
  EXPECT_EQ(Messages(), std::vector<std::string>{kSavePlace + U8(TLang.The_database_is_busy)});
  EXPECT_EQ(Peer->Value(u"SELECT name FROM person WHERE id = 1"), "Ann Lee");
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// --- 2. a committed save is a save ---------------------------------------------------------------

// Another program locks the file between the save's COMMIT and the refill of the lists: the
// form closes as after any save and the user reads that the record was saved but the list
// could not be refreshed; the record is there once.
TEST_F(MultiUser, ARefreshFailingAfterTheCommitClosesTheForm) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  Db()->SetBusyTimeout(300);
  std::unique_ptr<TProcess> lock;
  bool committed = false;
  Db()->OnTrace = [&](const String& Sql) {
    if (Sql == u"COMMIT") committed = true;
    else if (committed && !lock && Sql.compare(0, 6, u"SELECT") == 0) {
      lock = std::make_unique<TProcess>("lock " + Q(Dir.Path("sqlite.db")) + " 1500 exclusive");
      EXPECT_TRUE(lock->WaitForLine("locked"));
    }
  };
  bool closed = false;
  NewPerson([&] {
    TypeNewPerson(u"Eve Ray");
    Click(Person, u"bSave");
    closed = Closing();
  });
  Db()->OnTrace = nullptr;
  ASSERT_TRUE(lock);
  lock->Finish();
  EXPECT_TRUE(closed);
  const std::vector<std::string> messages = Messages();
  ASSERT_GE(messages.size(), 1u);
  EXPECT_EQ(messages[0], U8(TLang.The_record_was_saved_but_the_list_could_not_be_refreshed +
                            TLang.The_list_shows_no_rows_it_could_not_be_read + TLang.The_database_is_busy));
  EXPECT_EQ(Peer->Value(u"SELECT COUNT(*) FROM person WHERE name = 'Eve Ray'"), "1");
}

// --- 3. field-level saves -----------------------------------------------------------------------

// User A opens Ann; another user's program changes her phone and saves; A changes her name and
// saves. Only the name is written: no question, and both changes are stored.
TEST_F(MultiUser, AnotherUsersChangeOfAnotherFieldIsKept) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  bool closed = false;
  OpenPerson("Ann Lee", [&] {
    OtherUser({"edit", "Ann Lee", "edPhone=999"});
    Type(u"edName", u"Ann Smith");
    Click(Person, u"bSave");
    closed = Closing();
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(Peer->Value(u"SELECT name || '|' || phone FROM person WHERE id = 1"), "Ann Smith|999");
}

// Another user's program changes Ann's name and phone while A's form shows her; A changes the
// phone too. A is asked, the field named by its caption with the stored and the typed value;
// each answer does what it says, and Overwrite writes A's phone only, keeping the other
// user's name.
TEST_F(MultiUser, AnotherUsersChangeOfTheSameFieldAsks) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  struct TCase {
    TModalResult Answer;
    bool OpenAfter;
    const char* Shown;   // name|phone the form shows after the answer
    const char* Stored;  // name|phone stored after the answer
  };
  const TCase cases[] = {
      {mrCancel, true, "Ann Lee|555", "Ann B|999"},  // nothing written, the form as typed
      {mrRetry, true, "Ann B|999", "Ann B|999"},     // the form takes the stored values
      {mrIgnore, false, "", "Ann B|555"},            // A's phone over the other's, the name kept
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    Peer->Db.ExecuteDirect(u"UPDATE person SET name = 'Ann Lee', phone = '111' WHERE id = 1");
    Main->dbExecute();
    Dialogs.ClearShown();
    bool open = false;
    std::string shown;
    OpenPerson("Ann Lee", [&] {
      OtherUser({"edit", "Ann Lee", "edPhone=999", "edName=Ann B"});
      Type(u"edPhone", u"555");
      Dialogs.Answer(c.Answer);
      Click(Person, u"bSave");
      open = !Closing();
      if (open) shown = U8(Text(u"edName")) + "|" + U8(Text(u"edPhone"));
    });
    ASSERT_GE(Dialogs.Shown().size(), 1u);
    const TDialogRequest& question = Dialogs.Shown()[0];
    EXPECT_EQ(U8(question.Text), U8(TLang.Another_user_changed_the_record) + "\r\nPhone: stored \"999\", yours \"555\"\r\n\r\n" +
                                     U8(TLang.Reload_Overwrite_or_Cancel));
    EXPECT_EQ(question.DefaultButton, mbCancel);
    ASSERT_EQ(question.ButtonCaptions.size(), 3u);
    EXPECT_EQ(question.ButtonCaptions[0].second, TLang.Reload);
    EXPECT_EQ(question.ButtonCaptions[1].second, TLang.Overwrite);
    EXPECT_EQ(open, c.OpenAfter);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(Peer->Value(u"SELECT name || '|' || phone FROM person WHERE id = 1"), c.Stored);
  }
  // After a reload the form holds the stored values: the next save asks nothing. A record
  // nobody else changed saves without a question.
  Peer->Db.ExecuteDirect(u"UPDATE person SET name = 'Ann Lee', phone = '111' WHERE id = 1");
  Main->dbExecute();
  Dialogs.ClearShown();
  OpenPerson("Ann Lee", [&] {
    OtherUser({"edit", "Ann Lee", "edPhone=999"});
    Type(u"edPhone", u"555");
    Dialogs.Answer(mrRetry);
    Click(Person, u"bSave");
    Type(u"edPhone", u"556");
    Click(Person, u"bSave");
  });
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Peer->Value(u"SELECT name || '|' || phone FROM person WHERE id = 1"), "Ann Lee|556");
  Dialogs.ClearShown();
  OpenPerson("Bo Chen", [&] {
    Type(u"edPhone", u"223");
    Click(Person, u"bSave");
  });
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(Peer->Value(u"SELECT phone FROM person WHERE id = 2"), "223");
}

// --- 4. look-up lists follow other users ---------------------------------------------------------

// Cities and a country that another user's program adds: the main form's City list offers the
// city once dropped down (keeping the city chosen), a second drop-down with nothing new reads
// only the data version; the person form offers the new country when it opens, and its City
// list, dropped down, the new city of the chosen country, keeping the person's city.
TEST_F(MultiUser, LookUpListsFollowOtherUsers) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  auto* search = On<TdbComboBox>(frmMainFenwic, u"cbSearchCity");
  search->SetdbItemID(1);
  OtherUser({"city", "Arendal", "Norway"});
  EXPECT_FALSE(Has(ItemsOf(search), "Arendal"));
  search->DropDown();
  EXPECT_EQ(ItemsOf(search), (std::vector<std::string>{"", "Arendal", "Bergen", "Milan", "Oslo"}));
  EXPECT_EQ(search->dbItemID(), 1);
  std::vector<std::string> statements;
  Db()->OnTrace = [&](const String& Sql) { statements.push_back(U8(Sql)); };
  search->DropDown();
  Db()->OnTrace = nullptr;
  EXPECT_EQ(statements, std::vector<std::string>{"PRAGMA data_version"});

  OtherUser({"country", "Peru"});
  std::vector<std::string> countries, citiesBefore, citiesAfter;
  std::string country, city;
  Integer cityId = -1;
  OpenPerson("Ann Lee", [&] {
    auto* cbCountry = On<TdbComboBox>(Person, u"cbCountry");
    auto* cbCity = On<TdbComboBox>(Person, u"cbCity");
    countries = ItemsOf(cbCountry);
    country = U8(cbCountry->Text());
    citiesBefore = ItemsOf(cbCity);
    OtherUser({"city", "Tromso", "Norway"});
    cbCity->DropDown();
    citiesAfter = ItemsOf(cbCity);
    city = U8(cbCity->Text());
    cityId = cbCity->dbItemID();
  });
  EXPECT_EQ(countries, (std::vector<std::string>{"", "Italy", "Norway", "Peru"}));
  EXPECT_EQ(country, "Norway");
  EXPECT_EQ(citiesBefore, (std::vector<std::string>{"Arendal", "Bergen", "Oslo"}));
  EXPECT_EQ(citiesAfter, (std::vector<std::string>{"Arendal", "Bergen", "Oslo", "Tromso"}));
  EXPECT_EQ(city, "Oslo");
  EXPECT_EQ(cityId, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// --- 5. the card number stored -------------------------------------------------------------------

// Two clerks' new forms both show card 4: the other user's program saves first; this user's
// record is stored as card 5 and the user is told. The list then shows the new person's row
// selected; without another user there is no message, and the row is selected all the same.
TEST_F(MultiUser, ACardNumberTakenMeanwhileIsTold) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  std::string shown;
  NewPerson([&] {
    shown = U8(On<TdbEditCount>(Person, u"edCard")->Text());
    OtherUser({"new", "Dee Fox", "Milan"});
    TypeNewPerson(u"Eve Ray");
    Click(Person, u"bSave");
  });
  EXPECT_EQ(shown, "4");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Saved as card 5; card 4 was taken by another user meanwhile"});
  EXPECT_EQ(Dialogs.Shown().back().Title, TLang.Info);
  EXPECT_EQ(Peer->Value(u"SELECT record_count FROM person WHERE name = 'Eve Ray'"), "5");
  EXPECT_EQ(Peer->Value(u"SELECT record_count FROM person WHERE name = 'Dee Fox'"), "4");
  EXPECT_EQ(std::to_string(Main->dbItemID()), Peer->Value(u"SELECT id FROM person WHERE name = 'Eve Ray'"));
  EXPECT_EQ(U8(Main->Cells(2, Main->SelectedRow())), "Eve Ray");

  Dialogs.ClearShown();
  Main->SelectCell(2, 0);
  NewPerson([&] {
    TypeNewPerson(u"Bea Lund");
    Click(Person, u"bSave");
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(U8(Main->Cells(2, Main->SelectedRow())), "Bea Lund");
  EXPECT_EQ(Peer->Value(u"SELECT record_count FROM person WHERE name = 'Bea Lund'"), "6");
}

// --- 6. the delete question counts what goes with the record -------------------------------------

// Deleting the city Oslo deletes its two persons: the question names the city and says so. No
// keeps all.
TEST_F(MultiUser, TheDeleteQuestionCountsTheRowsThatGoWithTheRecord) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  TCustomForm* cities = FormNamed(u"frmCities");
  ASSERT_NE(cities, nullptr);
  Application->QueueCall([&] {
    auto* grid = On<TdbStringGridEx>(cities, u"gridCities");
    for (Integer r = 0; r < grid->RowCount(); ++r)
      if (U8(grid->Cells(0, r)) == "Oslo") grid->SelectCell(0, r);
    Dialogs.Answer(mrNo);
    Click(cities, u"bDeleteCity");
    cities->Close();
  });
  Click(frmMainFenwic, u"bCities");
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text),
            "Are you sure you want to delete the record City \"Oslo\", Country \"Norway\"?\r\nThis also deletes: person: 2");
  EXPECT_EQ(Peer->Value(u"SELECT COUNT(*) FROM person"), "3");
}

// The chain of cascading references is followed: a country, its cities, their persons and the
// persons' visits; references without ON DELETE CASCADE and rows of other records count not.
TEST(MultiUserCascade, CountsFollowTheChain) {
  TTestFolder dir;
  dir.Write("tables.ini",
            "[country]\n-name=TEXT\n[city]\n-name=TEXT\n^id_country=country\n"
            "[person]\n-name=TEXT\n^id_city=city\n>id_country=country\n"
            "[visit]\n_day=TEXT\n^id_person=person\n");
  TSQLConnection db;
  db.Params()->Add(u"Database=" + dir.File("x.db"));
  db.ExecuteDirect(u"PRAGMA foreign_keys=ON");
  auto statements = CreateTablesSQL(dir.File("tables.ini"));
  for (Integer i = 0; i < statements->Count(); ++i) db.ExecuteDirect((*statements)[i]);
  db.ExecuteDirect(
      u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1), (3, 'Milan', 2);"
      u"INSERT INTO person (id, name, id_city, id_country) VALUES (1, 'a', 1, 2), (2, 'b', 1, 2), (3, 'c', 2, 1),"
      u" (4, 'd', 3, 1);"
      u"INSERT INTO visit (day, id_person) VALUES ('x', 1), ('y', 1), ('z', 4)");
  using TCounts = std::vector<std::pair<String, Int64>>;
  EXPECT_EQ(CascadeCounts(&db, u"country", 1), (TCounts{{u"city", 2}, {u"person", 3}, {u"visit", 2}}));
  EXPECT_EQ(CascadeCounts(&db, u"city", 3), (TCounts{{u"person", 1}, {u"visit", 1}}));
  EXPECT_EQ(CascadeCounts(&db, u"visit", 1), TCounts{});
}

// --- 7. settings.ini -----------------------------------------------------------------------------

// Four programs save their settings at once, one the database location, three their grids'
// widths: no key is lost.
TEST_F(MultiUser, SettingsSavedByFourProgramsAtOnceLoseNoKey) {
  Dir.Write("settings.ini", "[Options]\nmniReport=1\n");
  const int n = 40;
  {
    std::vector<std::unique_ptr<TProcess>> programs;
    for (const char* key : {"server", "a", "b", "c"})
      programs.push_back(std::make_unique<TProcess>("settings " + Q(U8(Dir.Dir())) + " " + key + " " +
                                                    std::to_string(n)));
    for (auto& p : programs) EXPECT_EQ(p->Finish().Code, 0);
  }
  TMemIniFile ini(Dir.File("settings.ini"));
  EXPECT_EQ(U8(ini.ReadString(u"Options", u"server", u"")), U8(Dir.Dir()) + "sqlite.db");
  EXPECT_EQ(ini.ReadString(u"Options", u"mniReport", u""), u"1");
  int missing = 0;
  for (const char* key : {"a", "b", "c"})
    for (int i = 0; i < n; ++i)
      if (!ini.ValueExists(u"Grids", Utf8ToString(std::string(key) + "." + std::to_string(i)))) ++missing;
  EXPECT_EQ(missing, 0);
}

// Settings that cannot be written (a read-only application folder; running as root, which
// writes anywhere, a folder where settings.ini should be): closing says so once and closes.
TEST_F(MultiUser, ClosingWhenTheSettingsCannotBeWrittenSaysItOnce) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  ASSERT_TRUE(Main->dbIfUsed);
  const bool root = ::geteuid() == 0;
  if (root) {
    std::filesystem::remove(Dir.Path("settings.ini"));
    std::filesystem::create_directory(Dir.Path("settings.ini"));
  } else {
    ::chmod(Dir.Path("").c_str(), 0555);
  }
  Dialogs.ClearShown();
  frmMainFenwic->Close();
  if (!root) ::chmod(Dir.Path("").c_str(), 0755);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(U8(TLang.The_settings_could_not_be_saved), 0), 0u) << messages[0];
  EXPECT_FALSE(frmMainFenwic->Visible());
}

// --- 8. messages name the cause ------------------------------------------------------------------

// The database's folder is removed while the program runs: a save names the folder.
TEST_F(MultiUser, ARemovedDatabaseFolderIsNamed) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  std::filesystem::create_directory(Dir.Path("data"));
  Dir.Write("data/sqlite.db", "");
  Dir.Write("settings.ini", "[Options]\nserver=" + Dir.Path("data/sqlite.db") + "\n");
  StartWithoutDialogs();
  Person = FormNamed(u"frmPerson");
  ASSERT_NE(Person, nullptr);
  std::filesystem::remove_all(Dir.Path("data"));
  bool open = false;
  NewPerson([&] {
    TypeNewPerson(u"Eve Ray");
    Click(Person, u"bSave");
    open = !Closing();
  });
  EXPECT_TRUE(open);
  // Told by the default handler, which ends the text with a full stop.
  EXPECT_EQ(Messages(), std::vector<std::string>{kSavePlace + U8(Format(TLang.The_database_folder_no_longer_exists,
                                                                        {Utf8ToString(Dir.Path("data"))})) +
                                                 "."});
}

// Every new text has its Russian form, and the Format texts take their values in both.
TEST(MultiUserTexts, RussianTextsOfTheNewMessages) {
  const TLangTexts en = EnglishTexts(), ru = RussianTexts();
  for (auto field : {&TLangTexts::The_database_is_busy, &TLangTexts::The_record_was_saved_but_the_list_could_not_be_refreshed,
                     &TLangTexts::Another_user_changed_the_record, &TLangTexts::Reload_Overwrite_or_Cancel,
                     &TLangTexts::Reload, &TLangTexts::Overwrite, &TLangTexts::Cancel, &TLangTexts::This_also_deletes,
                     &TLangTexts::The_database_folder_no_longer_exists, &TLangTexts::The_settings_could_not_be_saved,
                     &TLangTexts::Field_stored_yours, &TLangTexts::Must_be_filled_in,
                     &TLangTexts::Saved_as_counter_taken, &TLangTexts::Are_you_sure_you_want_to_delete_the_record_named,
                     &TLangTexts::Save_the_changes, &TLangTexts::Save, &TLangTexts::Discard,
                     &TLangTexts::The_list_shows_no_rows_it_could_not_be_read}) {
    EXPECT_FALSE((en.*field).empty());
    EXPECT_FALSE((ru.*field).empty());
    EXPECT_NE(en.*field, ru.*field);
  }
  struct {
    String TLangTexts::*Field;
    std::vector<String> Values;
    const char* English;
    const char* Russian;
  } formats[] = {
      {&TLangTexts::Field_stored_yours, {u"Phone", u"999", u"555"}, "Phone: stored \"999\", yours \"555\"",
       "Phone: сохранено \"999\", у вас \"555\""},
      {&TLangTexts::Must_be_filled_in, {u"City"}, "City must be filled in", "Поле \"City\" должно быть заполнено"},
      {&TLangTexts::Saved_as_counter_taken, {u"card", u"22", u"21"},
       "Saved as card 22; card 21 was taken by another user meanwhile",
       "Запись сохранена с номером 22 (card); номер 21 тем временем занял другой пользователь"},
      {&TLangTexts::Are_you_sure_you_want_to_delete_the_record_named, {u"Name \"Ann Lee\", City \"Oslo\""},
       "Are you sure you want to delete the record Name \"Ann Lee\", City \"Oslo\"?",
       "Вы действительно желаете удалить запись Name \"Ann Lee\", City \"Oslo\"?"},
  };
  for (const auto& f : formats) {
    TVarRecList values;
    for (const String& v : f.Values) values.AddString(v);
    EXPECT_EQ(U8(Format(en.*f.Field, values.Args())), f.English);
    EXPECT_EQ(U8(Format(ru.*f.Field, values.Args())), f.Russian);
  }
}

// --- processes on one file -----------------------------------------------------------------------

class MultiUserProcesses : public MultiUser {
 protected:
  // The sample application copied into the folder and started once by a program of its own,
  // which creates the database; then the seed rows.
  void CreateSampleDatabase() {
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    const TCommandRun start = TProcess("start " + Q(U8(Dir.Dir()))).Finish();
    ASSERT_EQ(start.Code, 0) << start.Out;
    TPeer peer(Dir.File("sqlite.db"));
    peer.Db.ExecuteDirect(kSeed);
  }
  std::vector<std::string> Tables() {
    TPeer peer(Dir.File("sqlite.db"));
    std::vector<std::string> names;
    auto q = peer.Db.Query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    for (q->First(); !q->Eof(); q->Next()) names.push_back(U8(q->Fields(0)->AsString()));
    return names;
  }
  static bool HasMessages(const std::string& Out) { return Out.find("message=") != std::string::npos; }
};

// Four writers and two readers for half a minute: no save or read is refused, no row doubled,
// no card number drawn twice, and the file is whole.
TEST_F(MultiUserProcesses, FourWritersAndTwoReadersForHalfAMinute) {
  ASSERT_NO_FATAL_FAILURE(CreateSampleDatabase());
  const std::string folder = Q(U8(Dir.Dir()));
  std::vector<std::unique_ptr<TProcess>> users;
  for (int w = 1; w <= 4; ++w)
    users.push_back(std::make_unique<TProcess>("writer " + folder + " W" + std::to_string(w) + " 30"));
  for (int r = 0; r < 2; ++r) users.push_back(std::make_unique<TProcess>("reader " + folder + " 30"));
  TAppUserCounts total;
  for (auto& u : users) {
    const TCommandRun run = u->Finish();
    EXPECT_EQ(run.Code, 0) << run.Out;
    AddCounts(total, ParseCounts(run.Out));
  }
  for (const std::string& m : total.Messages) ADD_FAILURE() << m;
  EXPECT_GT(total.Saves, 0);
  EXPECT_GT(total.Reads, 0);
  EXPECT_EQ(total.RefusedSaves, 0);
  EXPECT_EQ(total.NewRefused, 0);
  EXPECT_EQ(total.OpenRefused, 0);
  EXPECT_EQ(total.FailedReads, 0);
  TPeer peer(Dir.File("sqlite.db"));
  EXPECT_EQ(peer.Value(u"SELECT COUNT(*) FROM (SELECT name FROM person GROUP BY name HAVING COUNT(*) > 1)"), "0");
  EXPECT_EQ(peer.Value(u"SELECT COUNT(*) - COUNT(DISTINCT record_count) FROM person"), "0");
  EXPECT_EQ(peer.Value(u"PRAGMA integrity_check"), "ok");
}

// A first start killed while it creates the tables leaves none of them; the next start
// creates them all and builds the forms.
TEST_F(MultiUserProcesses, AKilledFirstStartThenANormalStart) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  const TCommandRun killed = TProcess("start " + Q(U8(Dir.Dir())) + " " + Q("CREATE TABLE [city]")).Finish();
  EXPECT_NE(killed.Code, 0);
  EXPECT_EQ(killed.Out, "");
  const TCommandRun next = TProcess("start " + Q(U8(Dir.Dir()))).Finish();
  EXPECT_EQ(next.Code, 0);
  EXPECT_FALSE(HasMessages(next.Out)) << next.Out;
  EXPECT_EQ(Tables(), (std::vector<std::string>{"city", "country", "person"}));
  TPeer peer(Dir.File("sqlite.db"));
  EXPECT_EQ(peer.Value(u"PRAGMA integrity_check"), "ok");
}

// Two first starts at once: one complete schema, both programs with their forms.
TEST_F(MultiUserProcesses, TwoFirstStartsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  TProcess a("start " + Q(U8(Dir.Dir()))), b("start " + Q(U8(Dir.Dir())));
  const TCommandRun ra = a.Finish(), rb = b.Finish();
  EXPECT_EQ(ra.Code, 0);
  EXPECT_EQ(rb.Code, 0);
  EXPECT_FALSE(HasMessages(ra.Out)) << ra.Out;
  EXPECT_FALSE(HasMessages(rb.Out)) << rb.Out;
  EXPECT_EQ(ra.Out, rb.Out);  // the same controls
  EXPECT_EQ(Tables(), (std::vector<std::string>{"city", "country", "person"}));
}

// --- a search refused for a busy database ----------------------------------------------------------

// Another program holds the file locked against readers past the wait (shortened here) while
// the user types a name into the search field: every key typed is kept, at once; the refusal
// is told once, when the last search gives up, saying that the list shows no rows; the list
// then shows none of the rows of the search before (its captions stay, its footers are
// empty), so that Open and Delete find nothing to act on; once the lock is gone, the next key
// searches again.
TEST_F(MultiUser, ASearchRefusedForABusyDatabaseKeepsTheKeysAndShowsNoOldRows) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  Db()->SetBusyTimeout(400);
  auto* edit = On<TdbEdit>(frmMainFenwic, u"edSearchName");
  ASSERT_EQ(Main->RowCount(), 3);
  const Integer columns = Main->Columns()->Count();
  const String caption = Main->Columns()->Item(2)->Header()->Caption();
  Main->SelectCell(2, 0);
  edit->SetFocus();
  ProcessPendingEvents();
  auto runFor = [](int Ms) {
    const TClock::time_point start = TClock::now();
    while (std::chrono::duration<double, std::milli>(TClock::now() - start).count() < Ms) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  TCursor during = crDefault;
  const auto shown = Db()->OnBusyWait;
  Db()->OnBusyWait = [&](bool Waiting) {
    shown(Waiting);
    if (Waiting) during = Screen->Cursor();
  };
  {
    TProcess lock("lock " + Q(Dir.Path("sqlite.db")) + " 2500 exclusive");
    ASSERT_TRUE(lock.WaitForLine("locked"));
    for (Char c : String(u"che")) {
      PostChar(edit, c);
      runFor(100);
      EXPECT_EQ(edit->Text().back(), c);
    }
    EXPECT_TRUE(Messages().empty());
    for (int i = 0; i < 300 && Messages().empty(); ++i) runFor(10);
    EXPECT_EQ(edit->Text(), u"che");
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Form \"frmPeople\", button \"bSearch\", table \"person\": " +
                                    U8(TLang.The_list_shows_no_rows_it_could_not_be_read + TLang.The_database_is_busy),
                                0),
              0u)
        << messages[0];
    EXPECT_EQ(during, crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Main->RowCount(), 0);
    EXPECT_EQ(Main->Columns()->Count(), columns);
    EXPECT_EQ(Main->Columns()->Item(2)->Header()->Caption(), caption);
    for (Integer c = 0; c < columns; ++c) {
      TColumnFooter* footer = Main->Columns()->Item(c)->Footer();
      EXPECT_EQ(footer->TextBefore() + footer->Caption() + footer->TextAfter(), u"") << c;
    }
    // Nothing to open or delete.
    Dialogs.ClearShown();
    Click(frmMainFenwic, u"bDelete");
    Click(frmMainFenwic, u"bShow");
    EXPECT_EQ(Messages(), (std::vector<std::string>{U8(TLang.Entry_to_be_deleted_is_not_selected),
                                                    U8(TLang.Entry_to_edit_is_no_selected)}));
    EXPECT_EQ(Peer->Value(u"SELECT COUNT(*) FROM person"), "3");
    lock.Finish();
  }
  PostChar(edit, u'n');
  for (int i = 0; i < 500 && (edit->Text() != u"chen" || Main->dbFilling()); ++i) runFor(10);
  ASSERT_EQ(Main->RowCount(), 1);
  EXPECT_EQ(U8(Main->Cells(2, 0)), "Bo Chen");
  EXPECT_EQ(U8(Main->Columns()->Item(2)->Footer()->TextBefore()), "Persons: ");
  EXPECT_EQ(Messages().size(), 2u);
}

}  // namespace multiuser
