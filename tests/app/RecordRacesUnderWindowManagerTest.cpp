// The people sample under a window manager, as a clerk works it with the real keyboard and mouse
// while other users' programs change the database: whatever the list does meanwhile, Delete
// asks about the record highlighted when it was pressed, and Yes deletes that record and no
// other.
//  - A record is opened (Enter on the list) and saved (Enter on its form) while another
//    program adds a person whose row sorts above it: the list, read again, keeps the record
//    selected, and Delete then asks about it.
//  - A search is typed and Delete clicked within a few milliseconds, while the long list is
//    read beside the window: the question names the row highlighted at the click (the list
//    stays as it is until the question is answered), or, once the search's new list showed,
//    no row is selected and nothing is deleted.
//  - A search outlasts another program's exclusive lock: the list shows no rows of the search
//    before, so Delete finds nothing to delete.
// Each race runs 20 times in one window-manager session; the database is compared before and
// after each time. Suite RecordRacesUnderWindowManager runs under openbox (CTest's
// app_races_wm, scripts/run-under-openbox.sh) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "tests/TestText.h"
#include "tests/app/AppUsersProcess.h"
#include "tests/app/SampleUnderWindowManager.h"

namespace {

constexpr uint32_t kReturn = 0xff0d;
constexpr int kRepetitions = 20;

class RecordRacesUnderWindowManager : public TSampleUnderWindowManager {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSampleUnderWindowManager::SetUp());
    if (IsSkipped()) return;
    Grid = On<TdbStringGridEx>(frmMainFenwic, u"gridPeople");
    Delete = On<TdbButton>(frmMainFenwic, u"bDelete");
    Person = FormNamed(u"frmPerson");
    ASSERT_TRUE(Grid && Delete && Person);
    // The row highlighted when the mouse button goes down on Delete.
    Delete->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer, Integer) {
      PressedId = Grid->dbItemID();
      PressedRows = Grid->RowCount();
      PressedName = PressedId >= 0 ? ShownName(Grid->SelectedRow()) : std::string();
    };
    ASSERT_TRUE(WaitForWindowSystem([] { return FormWithKeyboardFocus() == frmMainFenwic; }, 5000));
    // The desktop's real message boxes.
    Previous = SetDialogService(nullptr);
  }
  void TearDown() override {
    if (!IsSkipped()) SetDialogService(Previous);
    TSampleUnderWindowManager::TearDown();
  }

  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // The persons stored, by id: "name|city|phone".
  std::map<Integer, std::string> People() {
    std::map<Integer, std::string> people;
    auto q = Db()->Query(u"SELECT id, name || '|' || IFNULL(id_city, '') || '|' || IFNULL(phone, '') FROM person");
    for (q->First(); !q->Eof(); q->Next()) people[q->Fields(0)->AsInteger()] = U8(q->Fields(1)->AsString());
    return people;
  }
  // The record of a row as the question names it: this list shows the name and the city (the
  // persons have no birth date, so that their born and age cells are empty).
  std::string ShownName(Integer Row) {
    return "Name \"" + U8(Grid->Cells(2, Row)) + "\", City \"" + U8(Grid->Cells(5, Row)) + "\"";
  }
  std::string Question(const std::string& Name) {
    return U8(Format(TLang.Are_you_sure_you_want_to_delete_the_record_named, {Utf8ToString(Name)}));
  }
  // Runs Step every 20 milliseconds of the event loop (modal loops included) until it answers
  // true or the timer goes.
  struct TPoll {
    explicit TPoll(std::function<bool()> Step) : Timer(nullptr) {
      Timer.SetInterval(20);
      Timer.SetOnTimer([this, Step](TObject*) {
        if (!Done) Done = Step();
      });
      Timer.SetEnabled(true);
    }
    ~TPoll() { Timer.SetEnabled(false); }
    TTimer Timer;
    bool Done = false;
  };

  // A real click on Delete.
  void ClickDelete() {
    const TPoint at = Delete->ClientToScreen(Point(Delete->Width() / 2, Delete->Height() / 2));
    X->ClickAt(at.X, at.Y);
  }
  // The text of the next message box, which is answered by Enter once it has had the keyboard
  // for OpenMs (Yes, the default, for the question); empty when none comes within the time.
  // While it is open, WhileOpen runs (once the OpenMs are over). The box runs its own loop
  // inside the click that showed it: the answer is given from a timer.
  std::string AnswerMessageBox(int OpenMs = 0, const std::function<void()>& WhileOpen = nullptr, int WithinMs = 20000) {
    std::string shown;
    unsigned long answered = 0;
    std::chrono::steady_clock::time_point since;
    TPoll poll([&] {
      String text;
      unsigned long box = 0;
      if (!ActiveMessageBox(text, box) || X->InputFocus() != box) return false;
      if (answered != box) {
        shown = StringToUtf8(text);
        answered = box;
        since = std::chrono::steady_clock::now();
      }
      if (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(OpenMs)) return false;
      if (WhileOpen) WhileOpen();
      return X->PressKey(kReturn);
    });
    const bool gone = WaitForWindowSystem(
        [&] {
          String text;
          unsigned long box = 0;
          return poll.Done && (!ActiveMessageBox(text, box) || box != answered);
        },
        WithinMs);
    if (!gone && poll.Done) {
      CloseActiveMessageBox();
      ADD_FAILURE() << "the box did not close on Enter: " << shown;
    }
    return shown;
  }
  TdbStringGridEx* Grid = nullptr;
  TdbButton* Delete = nullptr;
  TCustomForm* Person = nullptr;
  TDialogService* Previous = nullptr;
  Integer PressedId = -1, PressedRows = -1;
  std::string PressedName;
};

// Enter opens the highlighted person; while the form is open another program adds a person
// whose row sorts above; Enter on the form saves and closes it. The list, read again, still
// highlights the person opened (one row further down), and Delete asks about that person, whom
// Yes deletes: the other person added stays, no other record changes.
TEST_F(RecordRacesUnderWindowManager, OpenSaveWhileAnotherUserAddsAboveThenDelete) {
  Db()->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Lima')");
  Db()->ExecuteDirect(
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
      u" INSERT INTO person (id, record_count, name, id_city, phone) SELECT i, i, 'Person ' || printf('%02d', i),"
      u" 1 + i % 2, '555-' || i FROM n");
  Grid->dbExecute();
  ASSERT_EQ(Grid->RowCount(), 40);
  const std::string file = Dir.Path("sqlite.db");
  for (int rep = 0; rep < kRepetitions; ++rep) {
    SCOPED_TRACE(rep);
    // The fourth of the persons first listed (the persons added by the other program, and
    // listed above them, grow in number).
    Integer row = 0;
    while (row < Grid->RowCount() && U8(Grid->Cells(2, row)).rfind("Person", 0) != 0) ++row;
    row += 3;
    Grid->SelectCell(2, row);
    const Integer opened = Grid->dbItemID();
    const std::string openedName = ShownName(row);
    ASSERT_TRUE(FocusAndWaitForKeys(Grid, *X));
    const std::map<Integer, std::string> before = People();
    bool added = false;
    std::string addError;
    {
      const auto since = std::chrono::steady_clock::now();
      TPoll save([&] {
        if (Person->Visible() && std::chrono::steady_clock::now() - since > std::chrono::seconds(20)) {
          // The form never took the keyboard: closed, so that the test cannot hang.
          ADD_FAILURE() << "the person form did not take the keyboard: focus " << (FormWithKeyboardFocus() ? U8(FormWithKeyboardFocus()->Name()) : "none")
                        << ", keys reach it " << KeysReachFocusWindow(*X);
          Person->SetModalResult(mrCancel);
          return true;
        }
        if (!Person->Visible() || FormWithKeyboardFocus() != Person || !KeysReachFocusWindow(*X)) return false;
        const std::string name = "Aa " + std::to_string(rep);
        const TCommandRun run = OtherProgramRuns(
            file, "INSERT INTO person (name, id_city, record_count) VALUES ('" + name + "', 1, 1000 + " +
                      std::to_string(rep) + ")");
        added = run.Code == 0;
        if (!added) addError = run.Out;
        X->PressKey(kReturn);
        return true;
      });
      ASSERT_TRUE(X->PressKey(kReturn));
      ASSERT_TRUE(WaitForWindowSystem([&] { return save.Done && !Person->Visible() && !Grid->dbFilling(); }, 30000))
          << "the person form did not open, or did not close on Enter";
    }
    ASSERT_TRUE(added) << addError;
    EXPECT_EQ(Grid->dbItemID(), opened) << "the list highlights another record after the save";
    EXPECT_EQ(Grid->SelectedRow(), row + 1);

    PressedId = -1;
    ClickDelete();
    const std::string asked = AnswerMessageBox();
    EXPECT_EQ(PressedId, opened);
    EXPECT_EQ(asked, Question(openedName));
    // The database: the person added is there, the person asked about is gone, nobody else
    // changed.
    std::map<Integer, std::string> expected = before;
    expected.erase(opened);
    const std::map<Integer, std::string> after = People();
    std::map<Integer, std::string> afterWithoutAdded = after;
    for (auto it = afterWithoutAdded.begin(); it != afterWithoutAdded.end();)
      it = it->second.rfind("Aa " + std::to_string(rep) + "|", 0) == 0 ? afterWithoutAdded.erase(it) : std::next(it);
    EXPECT_EQ(afterWithoutAdded, expected);
    EXPECT_EQ(after.size(), before.size());
    if (HasFailure()) return;
  }
}

// The full list of 6000 persons shows with a row highlighted; "zoe" is typed into the search
// and Delete clicked at once, while the list of the search is read beside the window. Either
// the question names the person highlighted when the mouse button went down, the list stays as
// it was while the question is open (the search's rows, read meanwhile, wait) and Yes deletes
// that person alone, or the search's list had shown by then, no row is selected, the user reads
// that no entry is selected and nothing is deleted.
TEST_F(RecordRacesUnderWindowManager, DeleteClickedWhileASearchReplacesTheList) {
  Db()->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Lima')");
  Db()->ExecuteDirect(
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)"
      u" INSERT INTO person (id, record_count, name, id_city, phone) SELECT i, i,"
      u" CASE i % 3 WHEN 0 THEN 'Zoe ' ELSE 'Ann ' END || printf('%05d', i), 1 + i % 2, '555-' || i FROM n");
  auto* search = On<TdbEdit>(frmMainFenwic, u"edSearchName");
  int asked = 0, notSelected = 0;
  for (int rep = 0; rep < kRepetitions; ++rep) {
    SCOPED_TRACE(rep);
    // The whole list, a row of it highlighted.
    search->SetText(String());
    Grid->dbExecute();
    ASSERT_TRUE(WaitForWindowSystem([&] { return !Grid->dbFilling(); }, 60000));
    ASSERT_GT(Grid->RowCount(), 5000);
    Grid->SelectCell(2, 2 + rep);
    ASSERT_TRUE(FocusAndWaitForKeys(search, *X));
    const std::map<Integer, std::string> before = People();

    PressedId = -1;
    PressedName.clear();
    ASSERT_TRUE(X->TypeText("zoe"));
    ClickDelete();
    Integer rowsAsked = -1, idAsked = -1;
    const std::string shown = AnswerMessageBox(300, [&] {
      rowsAsked = Grid->RowCount();
      idAsked = Grid->dbItemID();
    });
    // No second box follows.
    String text;
    unsigned long box = 0;
    WaitForWindowSystem([&] { return ActiveMessageBox(text, box); }, 300);
    EXPECT_FALSE(ActiveMessageBox(text, box)) << StringToUtf8(text);

    std::map<Integer, std::string> expected = before;
    if (shown == U8(TLang.Entry_to_be_deleted_is_not_selected)) {
      ++notSelected;
    } else {
      ++asked;
      ASSERT_GE(PressedId, 0) << shown;
      EXPECT_EQ(shown, Question(PressedName));
      EXPECT_EQ(rowsAsked, PressedRows);
      EXPECT_EQ(idAsked, PressedId);
      expected.erase(PressedId);
    }
    EXPECT_EQ(People(), expected);
    ASSERT_TRUE(WaitForWindowSystem([&] { return !Grid->dbFilling(); }, 60000));
    EXPECT_EQ(search->Text(), u"zoe");
    if (HasFailure()) return;
  }
  // What the clerk meets depends on how fast the list is read; both outcomes are sound.
  RecordProperty("asked", asked);
  RecordProperty("not_selected", notSelected);
}

// Another program holds the database locked against readers past the wait (shortened here)
// while the clerk types a name into the search: what is typed stays, the message says that the
// list shows no rows, and the list shows none of the rows of the search before; Delete then
// finds no row selected and deletes nothing. Once the lock is gone the next key searches again.
TEST_F(RecordRacesUnderWindowManager, ASearchOutlastingAnotherProgramsLockShowsNoOldRows) {
  Db()->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (1, 'Oslo'), (2, 'Lima')");
  Db()->ExecuteDirect(
      u"INSERT INTO person (id, record_count, name, id_city) VALUES (1, 1, 'Ann Lee', 1), (2, 2, 'Bo Chen', 2),"
      u" (3, 3, 'Cy Diaz', 1)");
  Db()->SetBusyTimeout(400);
  auto* search = On<TdbEdit>(frmMainFenwic, u"edSearchName");
  Grid->dbExecute();
  ASSERT_TRUE(WaitForWindowSystem([&] { return !Grid->dbFilling(); }, 20000));
  ASSERT_EQ(Grid->RowCount(), 3);
  Grid->SelectCell(2, 0);
  const std::map<Integer, std::string> before = People();
  ASSERT_TRUE(FocusAndWaitForKeys(search, *X));
  std::string refused, deleteSays;
  Integer rowsAfter = -1;
  {
    TAppUsersProcess lock("lock " + ShellQuote(Dir.Path("sqlite.db")) + " 4000 exclusive");
    ASSERT_TRUE(lock.WaitForLine("locked"));
    ASSERT_TRUE(X->TypeText("bo"));
    refused = AnswerMessageBox(0, nullptr, 3500);
    rowsAfter = Grid->RowCount();
    ClickDelete();
    deleteSays = AnswerMessageBox(0, nullptr, 3000);
    lock.Finish();
  }
  EXPECT_EQ(search->Text(), u"bo");
  EXPECT_NE(refused.find(U8(TLang.The_list_shows_no_rows_it_could_not_be_read)), std::string::npos) << refused;
  EXPECT_EQ(rowsAfter, 0);
  EXPECT_EQ(deleteSays, U8(TLang.Entry_to_be_deleted_is_not_selected));
  EXPECT_EQ(People(), before);
  // The lock gone, the next key searches again.
  ASSERT_TRUE(FocusAndWaitForKeys(search, *X));
  ASSERT_TRUE(X->PressKey(0xff57));  // End: the text focused is all selected
  ASSERT_TRUE(X->TypeText(" "));
  ASSERT_TRUE(X->PressKey(0xff08));  // BackSpace: "bo" again
  WaitForWindowSystem([&] { return !Grid->dbFilling() && Grid->RowCount() == 1; }, 20000);
  String text;
  unsigned long box = 0;
  ASSERT_FALSE(ActiveMessageBox(text, box)) << StringToUtf8(text);
  ASSERT_EQ(Grid->RowCount(), 1) << U8(search->Text()) << " filling " << Grid->dbFilling();
  EXPECT_EQ(U8(Grid->Cells(2, 0)), "Bo Chen");
  EXPECT_EQ(Grid->SelectedRow(), -1);
}

}  // namespace
