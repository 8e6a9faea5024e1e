// A result grid with a long list, searched as the user types: the list is read beside the
// window, which keeps taking keys; a search that a newer key supersedes is abandoned (its
// statement interrupted), not run to its end; the list, its row count and its footers are
// those of the last text typed; commands that need every row get them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/dbControls.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/UITest.h"
#include "tests/TestText.h"
#include "tests/app/StartUpFixture.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point T) { return std::chrono::duration<double, std::milli>(TClock::now() - T).count(); }

// Items named "item 1" to "item N"; the slow field costs a few thousand steps of the database
// for every row it is read in.
const char* kTables =
    "[item]\n-name=TEXT\n_price=REAL\n"
    "%slow=(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000 + [item].[id] * 0) "
    "SELECT count(*) FROM c)\n";

// An edit searching as it changes, its button and the grid; and the same for the slow list.
const char* kForms =
    "<main><frmItems Caption=\"Items\" Width=\"640\" Height=\"480\">"
    "<TdbEdit Name=\"edName\" Left=\"10\" Top=\"10\" Width=\"200\" Height=\"21\" TabOrder=\"0\" dbTable=\"item\""
    " dbField=\"name\" dbFilter=\"%s%\" dbIncremSearch=\"bSearch\"/>"
    "<TdbButton Name=\"bSearch\" Caption=\"Search\" Left=\"220\" Top=\"8\" Width=\"80\" Height=\"25\""
    " dbActionType=\"adbSearch\" dbGeneralTable=\"item\" dbListControls=\"edName\" dbResultControl=\"grid\""
    " dbSortField=\"item.name\" dbSortAsc=\"True\" dbListFields=\"item.name,item.price\""
    " dbListFieldsNames=\"Name,Price\" dbListFooters=\"Count:Items: ^,Sum:Total: ^\"/>"
    "<TdbStringGrid Name=\"grid\" Left=\"10\" Top=\"40\" Width=\"300\" Height=\"400\" dbGeneralTable=\"item\"/>"
    "<TdbButton Name=\"bDelete\" Caption=\"Delete\" Left=\"10\" Top=\"445\" Width=\"80\" Height=\"25\""
    " dbActionType=\"adbDelete\" dbResultControl=\"grid\" dbConfirmDelete=\"True\"/>"
    "<TdbEdit Name=\"edSlow\" Left=\"320\" Top=\"10\" Width=\"200\" Height=\"21\" TabOrder=\"1\" dbTable=\"item\""
    " dbField=\"name\" dbFilter=\"%s%\" dbIncremSearch=\"bSlow\"/>"
    "<TdbButton Name=\"bSlow\" Caption=\"Slow\" Left=\"530\" Top=\"8\" Width=\"80\" Height=\"25\""
    " dbActionType=\"adbSearch\" dbGeneralTable=\"item\" dbListControls=\"edSlow\" dbResultControl=\"slowGrid\""
    " dbSortField=\"item.name\" dbSortAsc=\"True\" dbListFields=\"item.name,item.slow\" dbListFieldsNames=\"Name,Slow\"/>"
    "<TdbStringGrid Name=\"slowGrid\" Left=\"320\" Top=\"40\" Width=\"300\" Height=\"400\" dbGeneralTable=\"item\"/>"
    "</frmItems></main>";

class ResultGridFill : public TStartUpTest {
 protected:
  void StartWithItems(int Items) {
    Dir.Write("tables.ini", kTables);
    Dir.Write("forms.xml", kForms);
    StartWithoutDialogs();
    Db()->ExecuteDirect(Utf8ToString(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Items) +
        ") INSERT INTO item (id, name, price) SELECT i, 'item ' || i, (i % 100) / 4.0 FROM n"));
    Grid = On<TdbStringGridEx>(frmMainFenwic, u"grid");
    Edit = On<TdbEdit>(frmMainFenwic, u"edName");
    Grid->OnDataChange = [this](TObject*, TDataChange Change, Integer) {
      if (Change == dcClearRows) ++ListsShown;
    };
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  // Runs the event loop until Done holds (a failure of the test after a minute).
  template <class F>
  void RunUntil(F Done) {
    const TClock::time_point start = TClock::now();
    while (!Done()) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (MsSince(start) > 60000) {
        ADD_FAILURE() << "waited a minute";
        return;
      }
    }
  }
  void RunUntilListed(TdbStringGridEx* G) {
    RunUntil([G] { return !G->dbFilling(); });
  }
  // The names and ids the grid lists, in order, against those of the grid's own statement, with
  // the count and total of its footers.
  void ExpectTheListOf(const String& Text) {
    ASSERT_EQ(Edit->Text(), Text);
    ASSERT_FALSE(Grid->dbFilling());
    std::unique_ptr<TDataSet> q = Db()->Query(Grid->dbComposeSelect());
    ASSERT_EQ(Grid->RowCount(), q->RecordCount());
    double total = 0;
    Integer r = 0;
    for (q->First(); !q->Eof(); q->Next(), ++r) {
      if (Grid->Cells(0, r) != q->Fields(0)->AsString() || Grid->Cells(2, r) != q->Fields(2)->AsString()) {
        ADD_FAILURE() << "row " << r << ": " << U8(Grid->Cells(0, r)) << " for " << U8(q->Fields(0)->AsString());
        return;
      }
      total += q->Fields(1)->AsFloat();
    }
    EXPECT_EQ(Grid->Columns()->Item(0)->Footer()->FormulaValue(), q->RecordCount());
    EXPECT_NEAR(Grid->Columns()->Item(1)->Footer()->FormulaValue(), total, 1e-6);
  }

  TdbStringGridEx* Grid = nullptr;
  TdbEdit* Edit = nullptr;
  int ListsShown = 0;
};

// A list too long to be read at once is read beside the window: the search returns at once,
// the list as it was stays until the new one's first rows come, and the whole list, its
// count and its total are exact once the last row is in.
TEST_F(ResultGridFill, ALongListIsReadBesideTheWindow) {
  StartWithItems(30000);
  Edit->SetText(u"item 2");
  EXPECT_TRUE(Grid->dbFilling());
  RunUntilListed(Grid);
  ExpectTheListOf(u"item 2");
  EXPECT_EQ(Grid->RowCount(), 11111);
  // Every row is read as the grid reads a short list.
  Edit->SetText(String());
  RunUntilListed(Grid);
  ExpectTheListOf(String());
  EXPECT_EQ(Grid->RowCount(), 30000);
  EXPECT_EQ(Grid->Columns()->Item(0)->Footer()->Caption(), u"30000");
}

// Keys typed while a long search runs are taken at once and all kept; each abandons the search
// before it (its statement is interrupted: the abandoned reading ends long before the slow
// statement could), the lists of the abandoned searches never show, and the list, count and
// footers are those of the whole text.
TEST_F(ResultGridFill, KeysTypedDuringASearchAreKeptAndSupersedeIt) {
  StartWithItems(30000);
  auto* slowEdit = On<TdbEdit>(frmMainFenwic, u"edSlow");
  auto* slowGrid = On<TdbStringGridEx>(frmMainFenwic, u"slowGrid");
  int slowLists = 0;
  slowGrid->OnDataChange = [&](TObject*, TDataChange Change, Integer) {
    if (Change == dcClearRows) ++slowLists;
  };
  // Keys as the keyboard delivers them: each is in the edit at once, while the search of the
  // text before it still runs (each of them would take many seconds to the end of its
  // statement).
  slowEdit->SetFocus();
  ProcessPendingEvents();
  for (Char c : String(u"item 7")) {
    PostChar(slowEdit, c);
    const TClock::time_point posted = TClock::now();
    RunUntil([&] { return !slowEdit->Text().empty() && slowEdit->Text().back() == c; });
    EXPECT_LT(MsSince(posted), 1000);
    EXPECT_TRUE(slowGrid->dbFilling());
  }
  EXPECT_EQ(slowEdit->Text(), u"item 7");
  // The last search: its list, and no other, shows; the abandoned readings end at once.
  const TClock::time_point start = TClock::now();
  slowEdit->SetText(u"item 7777");
  RunUntilListed(slowGrid);
  JoinGridFills();
  EXPECT_LT(MsSince(start), 5000);
  EXPECT_EQ(slowLists, 1);
  ASSERT_EQ(slowGrid->RowCount(), 1);
  EXPECT_EQ(slowGrid->Cells(0, 0), u"item 7777");
  EXPECT_EQ(slowGrid->Cells(1, 0), u"4000");

  // Typing on the fast list: only the list of the whole text stays, exact.
  Edit->SetFocus();
  ProcessPendingEvents();
  for (Char c : String(u"12")) PostChar(Edit, c);
  RunUntil([&] { return Edit->Text() == u"12"; });
  for (Char c : String(u"3")) PostChar(Edit, c);
  RunUntil([&] { return Edit->Text() == u"123" && !Grid->dbFilling(); });
  ExpectTheListOf(u"123");
}

// Commands that need every row wait for the rest of the list: Copy all copies every row, a
// header click while the grid fills sorts once the last row is in.
TEST_F(ResultGridFill, CommandsThatNeedEveryRowGetThem) {
  StartWithItems(30000);
  Edit->SetText(u"item 1");
  ASSERT_TRUE(Grid->dbFilling());
  const String all = Grid->CopyAllText();
  EXPECT_FALSE(Grid->dbFilling());
  EXPECT_EQ(std::count(all.begin(), all.end(), u'\n'), 11111);
  Edit->SetText(u"item 2");
  ASSERT_TRUE(Grid->dbFilling());
  Grid->SortColumn(Grid->Columns()->Item(1), false);
  RunUntilListed(Grid);
  EXPECT_EQ(Grid->Cells(1, 0), u"24.75");
  EXPECT_EQ(Grid->Cells(1, Grid->RowCount() - 1), u"0.00");  // money: two decimals
}

// A record's row wished selected while a long list fills (a newly saved record's row, or
// dbItemID set) is selected once its row comes, though it comes last; a wish for a record the
// list lacks selects nothing (the search is a new list: the row selected before is not
// carried over).
TEST_F(ResultGridFill, ARecordsRowIsSelectedWhenItComes) {
  StartWithItems(30000);
  Edit->SetText(u"item 2");
  RunUntilListed(Grid);
  const struct {
    Integer Id;
    bool BySetter;
    Integer Row;  // the row expected selected; -1: the last
  } cases[] = {
      {29999, false, -1},  // the last row of the list ("item 29999")
      {2, true, 0},        // the first
      {25000, true, -2},   // in between: the row of "item 25000"
      {1, false, -3},      // not listed: none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    Grid->SelectCell(0, 5);
    Edit->SetText(String());
    Edit->SetText(u"item 2");
    ASSERT_TRUE(Grid->dbFilling());
    if (c.BySetter) Grid->SetdbItemID(c.Id);
    else Grid->dbSelectWhenFilled(c.Id);
    RunUntilListed(Grid);
    ASSERT_EQ(Grid->RowCount(), 11111);
    if (c.Row == -2) {
      EXPECT_EQ(Grid->Cells(0, Grid->SelectedRow()), u"item 25000");
      EXPECT_EQ(Grid->dbItemID(), c.Id);
    } else if (c.Row == -3) {
      EXPECT_EQ(Grid->SelectedRow(), -1);
    } else {
      EXPECT_EQ(Grid->SelectedRow(), c.Row == -1 ? Grid->RowCount() - 1 : c.Row);
      EXPECT_EQ(Grid->dbItemID(), c.Id);
    }
  }
}

// Delete asks about the row highlighted when it was clicked, while a new search is read beside
// the window: the list stays as it is shown until the question is answered (the search's rows
// wait), Yes deletes that record and no other, and the search's list then shows, with no row
// selected.
TEST_F(ResultGridFill, TheDeleteQuestionHoldsTheListItAsksAbout) {
  StartWithItems(30000);
  Edit->SetText(u"item 2");
  RunUntilListed(Grid);
  Grid->SelectCell(0, 5);
  const Integer id = Grid->dbItemID();
  const String asked = Format(TLang.Are_you_sure_you_want_to_delete_the_record_named,
                              {u"Name \"" + Grid->Cells(0, 5) + u"\", Price \"" + Grid->Cells(1, 5) + u"\""});
  Edit->SetText(u"item 3");
  ASSERT_TRUE(Grid->dbFilling());
  const int listsBefore = ListsShown;
  String question;
  Integer rowsDuring = -1, idDuring = -1;
  int listsDuring = -1;
  Dialogs.OnDialog = [&](const TDialogRequest& Q, TDialogResponse& R) {
    question = Q.Text;
    // Long enough for the search's rows to be read.
    const TClock::time_point start = TClock::now();
    while (MsSince(start) < 1500) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    rowsDuring = Grid->RowCount();
    idDuring = Grid->dbItemID();
    listsDuring = ListsShown;
    R.Result = mrYes;
    return true;
  };
  ClickButton(frmMainFenwic, u"bDelete");
  Dialogs.OnDialog = nullptr;
  EXPECT_EQ(question, asked);
  EXPECT_EQ(rowsDuring, 11111);
  EXPECT_EQ(idDuring, id);
  EXPECT_EQ(listsDuring, listsBefore);
  RunUntilListed(Grid);
  auto count = [&](const String& Sql) {
    std::unique_ptr<TDataSet> q = Db()->Query(Sql);
    q->First();
    return q->Fields(0)->AsInteger();
  };
  EXPECT_EQ(count(u"SELECT COUNT(*) FROM item WHERE id = " + IntToStr(id)), 0);
  EXPECT_EQ(count(u"SELECT COUNT(*) FROM item"), 29999);
  ExpectTheListOf(u"item 3");
  EXPECT_EQ(Grid->SelectedRow(), -1);
}

}  // namespace
