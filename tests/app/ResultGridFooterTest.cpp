// The result grid's footers over database NULLs: a NULL fills as an empty cell and is no value
// for sums, minimum, maximum and average (as in SQL's own aggregates); counts count every row;
// any other text that is no number is an error. Also the people sample's search, whose "Years"
// footer sums the age of people of whom some have no birth date.
#include <gtest/gtest.h>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/StartUpFixture.h"
#include "tests/app/ResultGridFixture.h"
#include "tests/TestText.h"

namespace {


const char* const kFooterTables =
    "[item]\n"
    "-name=TEXT\n"
    "_price=REAL\n"
    "_stock=INTEGER\n"
    "_note=TEXT\n";

class ResultGridFooter : public TResultGridTest {
 public:
  void SetUp() override {
    TResultGridTest::SetUp();
    FormatSettings.DecimalSeparator = u'.';
    Open(kFooterTables);
    Grid->dbGeneralTable = u"item";
    Grid->dbListFields = u"item.name,item.price,item.stock,item.note";
    Grid->dbSortField = u"[item].[name]";
  }
  TColumnFooter* Footer(Integer Col) { return Grid->Columns()->Item(Col)->Footer(); }
};

TEST_F(ResultGridFooter, NullIsNoValueForSumsExtremesAndAverages) {
  Db->ExecuteDirect(
      u"INSERT INTO item (name, price, stock, note) VALUES"
      u" ('a', 2.5, 4, 'x'), ('b', NULL, NULL, NULL), ('c', 7.5, -2, 'y'), ('d', NULL, 10, NULL)");
  struct Case {
    const char16_t* Footers;  // for the price and stock columns
    double Price, Stock;
    const char16_t* PriceCaption;  // money: two decimals, a count a whole number
  } cases[] = {
      {u",Sum:^,Sum:^", 10, 12, u"10.00"},
      {u",Average:^,Average:^", 5, 4, u"5.00"},  // over the rows that hold a number
      {u",Maximum:^,Maximum:^", 7.5, 10, u"7.50"},
      {u",Minimum:^,Minimum:^", 2.5, -2, u"2.50"},
      {u",Count:^,Count:^", 4, 4, u"4"},  // counts count every row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Footers));
    Grid->dbListFooters = c.Footers;
    ASSERT_NO_THROW(Grid->dbExecute());
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(1, 1), u"");  // the NULL's cell
    EXPECT_TRUE(Grid->Options().Contains(goFooter));
    EXPECT_DOUBLE_EQ(Footer(1)->FormulaValue(), c.Price);
    EXPECT_DOUBLE_EQ(Footer(2)->FormulaValue(), c.Stock);
    EXPECT_EQ(Footer(1)->Caption(), c.PriceCaption);
    EXPECT_EQ(Footer(2)->Caption(), FloatToStr(c.Stock));
  }
  // OnFooterCalculate still has the last word.
  Grid->OnFooterCalculate = [](TObject*, Integer, double& v) { v *= 2; };
  Grid->dbListFooters = u",Sum:^";
  Grid->dbExecute();
  EXPECT_DOUBLE_EQ(Footer(1)->FormulaValue(), 20);
}

TEST_F(ResultGridFooter, OnlyNullsTotalZeroAndOtherTextsAreErrors) {
  Db->ExecuteDirect(u"INSERT INTO item (name, price, note) VALUES ('a', NULL, 'x'), ('b', NULL, NULL)");
  for (const char16_t* footers : {u",Sum:^", u",Average:^", u",Maximum:^", u",Minimum:^"}) {
    SCOPED_TRACE(U8(footers));
    Grid->dbListFooters = footers;
    ASSERT_NO_THROW(Grid->dbExecute());
    // A REAL field with no value has none with more than two decimals: money.
    EXPECT_EQ(Footer(1)->Caption(), u"0.00");
    EXPECT_EQ(Footer(1)->FormulaValue(), 0);
  }
  // A text that is no number is the grid's conversion error: the footers before it are
  // computed, the later ones not.
  Grid->dbListFooters = u"Count:^,,,Sum:^";
  try {
    Grid->dbExecute();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "'x' is not a valid floating point value");
  }
  EXPECT_EQ(Footer(0)->FormulaValue(), 2);
  EXPECT_EQ(Grid->RowCount(), 2);  // the rows stay
}

class ResultGridFooterSample : public TStartUpTest {};

TEST_F(ResultGridFooterSample, PeopleSearchWithAPersonWithoutBirthDate) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  StartWithoutDialogs();
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  RunScript(db, 
      u"INSERT INTO country (id, name) VALUES (1, 'Norway');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1);"
      u"INSERT INTO person (record_count, name, born, id_city) VALUES"
      u" (1, 'Ann', date('now', '-30 years', '-1 days') || ' 00:00:00.000', 1), (2, 'Bob', NULL, 1),"
      u" (3, 'Cid', date('now', '-20 years', '-1 days') || ' 00:00:00.000', 1)");
  auto* search = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bSearch"));
  auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
  ASSERT_NE(search, nullptr);
  ASSERT_NE(grid, nullptr);
  search->Click();
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  ASSERT_EQ(grid->RowCount(), 3);
  // Columns: No., Card, Name, Born, Age, ...; Bob's age is NULL.
  EXPECT_EQ(grid->Cells(2, 1), u"Bob");
  EXPECT_EQ(grid->Cells(4, 1), u"");
  TColumnFooter* persons = grid->Columns()->Item(2)->Footer();
  TColumnFooter* years = grid->Columns()->Item(4)->Footer();
  EXPECT_EQ(U8(persons->TextBefore()), "Persons: ");
  EXPECT_EQ(persons->FormulaValue(), 3);
  EXPECT_EQ(U8(years->TextBefore()), "Years: ");
  EXPECT_EQ(years->FormulaValue(), 50);
  EXPECT_EQ(years->Caption(), u"50");
}

}  // namespace
