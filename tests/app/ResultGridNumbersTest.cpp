// Numbers in the result grid as the user reads and types them: a REAL field shows in the user's
// format, money (a field none of whose values has more than two decimals) with two decimals in
// its cells and footers, decided before the first row shows; the footers read the cells back
// as the same numbers; filters read a typed number as a save reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/dbControls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "tests/TestText.h"
#include "tests/app/AppUsersProcess.h"
#include "tests/app/ResultGridFixture.h"
#include "tests/app/StartUpFixture.h"

namespace {

const char* const kNumberTables =
    "[item]\n"
    "-name=TEXT\n"
    "_price=REAL\n"
    "_weight=REAL\n"
    "_stock=INTEGER\n"
    "%plain=[item].[weight]\n";

// A form with a list of the items' names and prices, in the order they were added.
const char* const kItemsListForm =
    "<main><frmItems Caption=\"Items\" Width=\"400\" Height=\"400\">"
    "<TdbStringGrid Name=\"grid\" Left=\"10\" Top=\"10\" Width=\"300\" Height=\"300\" dbGeneralTable=\"item\""
    " dbListFields=\"item.name,item.price\" dbSortField=\"item.id\" dbSortAsc=\"True\"/></frmItems></main>";

class ResultGridNumbers : public TResultGridTest {
 public:
  void SetUp() override {
    TResultGridTest::SetUp();
    Open(kNumberTables);
    Db->ExecuteDirect(
        u"INSERT INTO item (name, price, weight, stock) VALUES"
        u" ('a', 45.5, 1.125, 1500), ('b', 12.4, 2, NULL), ('c', 3, NULL, 7), ('d', NULL, 0.5, 2)");
    Grid->dbGeneralTable = u"item";
    Grid->dbListFields = u"item.name,item.price,item.weight,item.stock";
    Grid->dbListFooters = u"Count:^,Sum:^,Sum:^,Sum:^";
    Grid->dbSortField = u"[item].[name]";
  }
  std::vector<std::string> Column(Integer Col) {
    std::vector<std::string> cells;
    for (Integer r = 0; r < Grid->RowCount(); ++r) cells.push_back(U8(Grid->Cells(Col, r)));
    return cells;
  }
  std::string Footer(Integer Col) { return U8(Grid->Columns()->Item(Col)->Footer()->Caption()); }
};

TEST_F(ResultGridNumbers, MoneyShowsTwoDecimalsAndEveryNumberTheUsersFormat) {
  const struct {
    const char* Locale;
    std::vector<std::string> Price, Weight;
    const char *PriceSum, *WeightSum, *StockSum;
  } cases[] = {
      {"C", {"45.50", "12.40", "3.00", ""}, {"1.125", "2", "", "0.5"}, "60.90", "3.625", "1509"},
      {"de_DE.UTF-8", {"45,50", "12,40", "3,00", ""}, {"1,125", "2", "", "0,5"}, "60,90", "3,625", "1509"},
      {"fr_FR.UTF-8", {"45,50", "12,40", "3,00", ""}, {"1,125", "2", "", "0,5"}, "60,90", "3,625", "1509"},
      {"ja_JP.UTF-8", {"45.50", "12.40", "3.00", ""}, {"1.125", "2", "", "0.5"}, "60.90", "3.625", "1509"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    FormatSettings = GetLocaleFormatSettings(c.Locale);
    ASSERT_NO_THROW(Grid->dbExecute());
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Column(1), c.Price);
    EXPECT_EQ(Column(2), c.Weight);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1500", "", "7", "2"}));
    // The footers read the cells as the numbers they show: under German settings "1,125" is
    // 1.125, not 1125.
    EXPECT_EQ(Footer(0), "4");
    EXPECT_EQ(Footer(1), c.PriceSum);
    EXPECT_DOUBLE_EQ(Grid->Columns()->Item(2)->Footer()->FormulaValue(), 3.625);
    EXPECT_EQ(Footer(2), c.WeightSum);
    EXPECT_EQ(Footer(3), c.StockSum);
  }
}

// A column of another type (a calculated field) shows its numbers with the user's decimal
// mark, and its footers read them so: under German settings "1,125" is 1.125, not 1125.
TEST_F(ResultGridNumbers, ColumnsAsSQLiteWritesThemAreReadSo) {
  FormatSettings = GetLocaleFormatSettings("de_DE.UTF-8");
  Grid->dbListFields = u"item.name,item.plain";
  Grid->dbListFooters = u",Sum:^";
  ASSERT_NO_THROW(Grid->dbExecute());
  EXPECT_EQ(Column(1), (std::vector<std::string>{"1,125", "2", "", "0,5"}));
  EXPECT_DOUBLE_EQ(Grid->Columns()->Item(1)->Footer()->FormulaValue(), 3.625);
  EXPECT_EQ(Footer(1), "3,625");
}

// A REAL column of a long list, read beside the window in batches, shows alike from its first
// rows on: whether its field is money is decided from all its values before the first row
// shows, so the one value with three decimals in the last row keeps every row from showing two.
class ResultGridMoneyInBatches : public TStartUpTest {};

TEST_F(ResultGridMoneyInBatches, TheFirstRowsShowAsTheLastOnes) {
  Dir.Write("tables.ini", kNumberTables);
  Dir.Write("forms.xml", kItemsListForm);
  StartWithoutDialogs();
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  auto* grid = On<TdbStringGridEx>(frmMainFenwic, u"grid");
  for (const bool threeDecimals : {false, true}) {
    SCOPED_TRACE(threeDecimals ? "one value with three decimals" : "two decimals at most");
    db->ExecuteDirect(u"DELETE FROM item");
    db->ExecuteDirect(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
        u"INSERT INTO item (id, name, price) SELECT i, 'item ' || i, (i % 100) / 4.0 FROM n");
    if (threeDecimals) db->ExecuteDirect(u"UPDATE item SET price = 0.125 WHERE id = 40000");
    // The second fill of a long list goes beside the window at once.
    grid->dbExecute();
    grid->dbWaitFilled();
    bool newList = false;
    grid->OnDataChange = [&](TObject*, TDataChange Change, Integer) { newList = newList || Change == dcClearRows; };
    grid->dbExecute();
    ASSERT_TRUE(grid->dbFilling());
    while (grid->dbFilling() && (!newList || grid->RowCount() < 3)) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(grid->RowCount(), 3);
    const std::string first = U8(grid->Cells(1, 1));
    grid->dbWaitFilled();
    grid->OnDataChange = nullptr;
    EXPECT_EQ(first, threeDecimals ? "0.5" : "0.50");
    EXPECT_EQ(U8(grid->Cells(1, 1)), first);
    EXPECT_EQ(U8(grid->Cells(1, 39999)), threeDecimals ? "0.125" : "0.00");
  }
}

// Another program's change between two fills is seen by the next fill's decision, both ways;
// fills without a change between them decide alike.
TEST_F(ResultGridMoneyInBatches, AnotherProgramsChangeIsSeen) {
  Dir.Write("tables.ini", kNumberTables);
  Dir.Write("forms.xml", kItemsListForm);
  StartWithoutDialogs();
  frmMainFenwic->SQLConnection->ExecuteDirect(
      u"INSERT INTO item (id, name, price) VALUES (1, 'a', 0.5), (2, 'b', 1.25), (3, 'c', 2)");
  auto* grid = On<TdbStringGridEx>(frmMainFenwic, u"grid");
  const struct {
    const char* OtherProgram;  // nullptr: no change
    const char* Price;         // the price of item a as the list shows it
  } steps[] = {
      {nullptr, "0.50"},
      {nullptr, "0.50"},
      {"UPDATE item SET price = 2.125 WHERE id = 3", "0.5"},
      {nullptr, "0.5"},
      {"UPDATE item SET price = 2.25 WHERE id = 3", "0.50"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.OtherProgram ? s.OtherProgram : "no change");
    if (s.OtherProgram) {
      const TCommandRun run = OtherProgramRuns(Dir.Path("sqlite.db"), s.OtherProgram);
      ASSERT_EQ(run.Code, 0) << run.Out;
    }
    grid->dbExecute();
    grid->dbWaitFilled();
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(U8(grid->Cells(1, 0)), s.Price);
  }
}

// Whether a REAL field shows money is decided per field from all its values in its table (a
// joined table's rows that no listed record refers to among them), whichever rows hold the
// values that decide it, and anew after every change of the database.
TEST_F(ResultGridNumbers, EachFieldIsDecidedFromAllItsValues) {
  Open("[shop]\n-name=TEXT\n_area=REAL\n[item]\n-name=TEXT\n>id_shop=shop\n_price=REAL\n_weight=REAL\n");
  Grid->dbGeneralTable = u"item";
  Grid->dbListFields = u"item.name,item.price,item.weight,shop.name,shop.area";
  Grid->dbSortField = u"[item].[id]";
  const struct {
    const char* Name;
    const char16_t* Rows;  // items (id, name, id_shop, price, weight) and shops
    std::vector<std::string> FirstRow;  // price, weight, area of the first item
  } cases[] = {
      {"two decimals at most", u"INSERT INTO item VALUES (1, 'a', 1, 1.5, 2), (2, 'b', 2, 2.25, NULL)",
       {"1.50", "2.00", "10.50"}},
      {"the weight decided first, the price at the last row",
       u"INSERT INTO item VALUES (1, 'a', 1, 1.5, 0.125), (2, 'b', 1, 1, 1), (3, 'c', 1, 2.005, 1)",
       {"1.5", "0.125", "10.50"}},
      {"the price decided first, the weight at the last row",
       u"INSERT INTO item VALUES (1, 'a', 1, 0.001, 1), (2, 'b', 1, 2, 1.5), (3, 'c', 1, 1, 0.333)",
       {"0.001", "1", "10.50"}},
      {"one row deciding both", u"INSERT INTO item VALUES (1, 'a', 1, 1, 1), (2, 'b', 1, 0.125, 0.125)",
       {"1", "1", "10.50"}},
      {"ids below zero", u"INSERT INTO item VALUES (-5, 'a', 1, 0.001, 1), (3, 'b', 1, 1, 0.005)",
       {"0.001", "1", "10.50"}},
      {"a shop no item is in", u"INSERT INTO item VALUES (1, 'a', 1, 1, 1); INSERT INTO shop VALUES (3, 'U', 0.333)",
       {"1.00", "1.00", "10.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Db->ExecuteDirect(u"DELETE FROM item; DELETE FROM shop; INSERT INTO shop VALUES (1, 'S', 10.5), (2, 'T', 3.25)");
    Db->ExecuteDirect(c.Rows);
    ASSERT_NO_THROW(Grid->dbExecute());
    ASSERT_GE(Grid->RowCount(), 1);
    EXPECT_EQ((std::vector<std::string>{U8(Grid->Cells(1, 0)), U8(Grid->Cells(2, 0)), U8(Grid->Cells(4, 0))}),
              c.FirstRow);
  }
}

// Filters read a typed number as a save does: "1.500" is 1500 under German settings in a
// comparison, "1,5" is 1.5 in an equality of a number field; a text that is a number in no
// reading is refused with the field named, and the search runs without it.
TEST_F(ResultGridNumbers, FiltersReadNumbersAsTheUserTypesThem) {
  TTestDialogResponder dialogs;
  FormatSettings = GetLocaleFormatSettings("de_DE.UTF-8");
  Grid->dbListFields = u"item.name";
  Grid->dbListFooters = String();
  Grid->dbListControls = u"E";
  auto* e = Make<TdbEdit>(u"E");
  e->dbTable = u"item", e->dbField = u"stock";
  const struct {
    const char16_t* Filter;
    const char16_t* Field;
    const char16_t* Typed;
    const char* Condition;
    std::vector<std::string> Names;
  } cases[] = {
      {u">=", u"stock", u"1.500", "[item].[stock]>=1500", {"a"}},
      {u"<", u"stock", u"1.500", "[item].[stock]<1500", {"c", "d"}},
      {u"=", u"price", u"45,5", "[item].[price]=45.5", {"a"}},
      {u"=", u"price", u"12.4", "[item].[price]=12.4", {"b"}},
      {u">", u"weight", u"1,5", "[item].[weight]>1.5", {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Typed));
    e->dbFilter = c.Filter;
    e->dbField = c.Field;
    e->SetText(c.Typed);
    const String sql = Grid->dbComposeSelect();
    EXPECT_NE(U8(sql).find(std::string(" WHERE ") + c.Condition + " ORDER BY"), std::string::npos) << U8(sql);
    Grid->dbExecute();
    EXPECT_EQ(Column(0), c.Names);
  }
  EXPECT_TRUE(dialogs.Shown().empty());
  e->dbFilter = u">";
  e->dbField = u"price";
  e->SetText(u"1.2.3");
  Grid->dbExecute();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(dialogs.Shown()[0].Text), "price: \"1.2.3\" is not a number");
  EXPECT_EQ(Grid->RowCount(), 4);
}

}  // namespace
