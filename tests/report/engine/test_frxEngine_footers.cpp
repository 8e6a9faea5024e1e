// The records a page's footers show: a page footer and a column footer printed when a group
// or a record moves on to the next page show the last record printed on the ending page, and
// a group footer its group's last record, whatever caused the break (a group that starts a
// new page, a record that does not fit, a keep-together block that moves on), in one pass
// and in two, with the page numbers reset per group or not.
#include "platform/data/SqlExpr.h"
#include "report/model/frxDBSet.h"
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

// Invoices over a query of order lines bound as "Report": 2025-0001 with 2 lines, 2025-0002
// with 12 (two pages), 2025-0003 with 1; pages of 60 mm hold nine 20-unit bands between the
// top and the column and page footers.
class InvoiceFooters : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    Report->EngineOptions()->SetDestroyForms(false);
    Conn.Params()->Add(u"Database=:memory:");
    Conn.ExecuteDirect(
        u"CREATE TABLE orders (order_id INTEGER PRIMARY KEY, order_no TEXT);"
        u"CREATE TABLE lines (order_id INTEGER, pos INTEGER, item TEXT, amount REAL);"
        u"INSERT INTO orders VALUES (1, '2025-0001'), (2, '2025-0002'), (3, '2025-0003');"
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
        u" INSERT INTO lines SELECT o, i, 'item ' || o || '.' || i, o * 100 + i FROM n,"
        u" (SELECT 1 AS o, 2 AS k UNION ALL SELECT 2, 12 UNION ALL SELECT 3, 1) WHERE i <= k;");
    Query = Conn.Query(
        u"SELECT o.order_id, o.order_no, l.pos, l.item, l.amount FROM lines l JOIN orders o USING (order_id)"
        u" ORDER BY o.order_id, l.pos");
    Data = std::make_unique<TfrxDBDataset>(nullptr);
    Data->SetName(u"ReportDS");
    Data->SetUserName(u"Report");
    Data->SetDataSet(Query.get());
    Report->DataSets()->Add(Data.get());

    Page = NewPage(u"Page1", 60);
    Group = NewBand<TfrxGroupHeader>(Page, u"GroupHeader1", 0, 20);
    Group->SetCondition(u"Report.\"order_id\"");
    NewMemo(Group, u"Head", u"Order [Report.\"order_no\"]");
    Lines = NewBand<TfrxMasterData>(Page, u"MasterData1", 30, 20);
    Lines->SetDataSet(Data.get());
    NewMemo(Lines, u"Line", u"[Report.\"item\"]");
    auto* total = NewBand<TfrxGroupFooter>(Page, u"GroupFooter1", 60, 20);
    NewMemo(total, u"Total", u"Total [Report.\"order_no\"] [SUM(<Report.\"amount\">,MasterData1)]");
    auto* column = NewBand<TfrxColumnFooter>(Page, u"ColumnFooter1", 150, 20);
    NewMemo(column, u"Column", u"Column [Report.\"order_no\"]");
    auto* footer = NewBand<TfrxPageFooter>(Page, u"PageFooter1", 200, 20);
    NewMemo(footer, u"Foot", u"Invoice [Report.\"order_no\"], page [Page] of [TotalPages]");
  }
  void TearDown() override {
    Report.reset();
    Data.reset();
    Query.reset();
    Conn.Close();
    EngineTest::TearDown();
  }

  // The texts of the bands named Name on every page, "|" between pages.
  std::string Of(const std::string& Name) {
    std::string out;
    for (Integer i = 0; i < Pages->Count(); ++i)
      for (const std::string& line : Dump(i, false))
        if (line.compare(0, Name.size() + 2, Name + ": ") == 0) out += (out.empty() ? "" : "|") + line.substr(Name.size() + 2);
    return out;
  }

  TSQLConnection Conn;
  std::unique_ptr<TDataSet> Query;
  std::unique_ptr<TfrxDBDataset> Data;
  TfrxReportPage* Page = nullptr;
  TfrxGroupHeader* Group = nullptr;
  TfrxMasterData* Lines = nullptr;
};

TEST_F(InvoiceFooters, EachPageFooterNamesTheInvoiceOnItsPage) {
  Group->SetStartNewPage(true);
  struct Case {
    bool Reset, TwoPasses;
    const char* Footers;
  };
  // In one pass the count of pages is not known yet: only "Invoice ..., page N" is compared.
  const Case cases[] = {
      {true, true,
       "Invoice 2025-0001, page 1 of 1|Invoice 2025-0002, page 1 of 2|Invoice 2025-0002, page 2 of 2|"
       "Invoice 2025-0003, page 1 of 1"},
      {false, true,
       "Invoice 2025-0001, page 1 of 4|Invoice 2025-0002, page 2 of 4|Invoice 2025-0002, page 3 of 4|"
       "Invoice 2025-0003, page 4 of 4"},
      {true, false, "Invoice 2025-0001, page 1|Invoice 2025-0002, page 1|Invoice 2025-0002, page 2|Invoice 2025-0003, page 1"},
      {false, false, "Invoice 2025-0001, page 1|Invoice 2025-0002, page 2|Invoice 2025-0002, page 3|Invoice 2025-0003, page 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Reset ? "reset" : "no reset") + (c.TwoPasses ? ", two passes" : ", one pass"));
    Group->SetResetPageNumbers(c.Reset);
    Report->EngineOptions()->SetDoublePass(c.TwoPasses);
    ASSERT_TRUE(Report->PrepareReport()) << Errors();
    ASSERT_EQ(Pages->Count(), 4);
    std::string footers = Of("PageFooter1");
    if (!c.TwoPasses)
      for (size_t at; (at = footers.find(" of ")) != std::string::npos;)
        footers.erase(at, footers.find('|', at) == std::string::npos ? std::string::npos : footers.find('|', at) - at);
    EXPECT_EQ(footers, c.Footers);
    EXPECT_EQ(Of("ColumnFooter1"), "Column 2025-0001|Column 2025-0002|Column 2025-0002|Column 2025-0003");
    EXPECT_EQ(Of("GroupFooter1"), "Total 2025-0001 203|Total 2025-0002 2478|Total 2025-0003 301");
    // The next invoice starts its page with its own header, the lines of the long one go on.
    EXPECT_EQ(Of("GroupHeader1"), "Order 2025-0001|Order 2025-0002|Order 2025-0003");
    EXPECT_EQ(Dump(2, false)[0], "MasterData1: item 2.9");
  }
}

// Without "Start new page" the invoices run on: a page that ends inside an invoice names it,
// and a page after which a whole invoice moves on (kept together) names the one before.
TEST_F(InvoiceFooters, APageThatEndsBeforeARecordOrAKeptGroupNamesItsOwnLastRecord) {
  Report->EngineOptions()->SetDoublePass(true);
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  // Page 1: order 1 (4 bands), order 2's header and 4 lines; page 2: its next 8 lines.
  ASSERT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Dump(1, false)[0], "MasterData1: item 2.5");
  EXPECT_EQ(Of("PageFooter1"),
            "Invoice 2025-0002, page 1 of 3|Invoice 2025-0002, page 2 of 3|Invoice 2025-0003, page 3 of 3");

  Group->SetKeepTogether(true);
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  // Order 2 does not fit the rest of page 1 and starts page 2 as a whole; its last four lines
  // and order 3 fill page 3.
  ASSERT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Dump(1, false)[0], "GroupHeader1: Order 2025-0002");
  EXPECT_EQ(Dump(2, false)[0], "MasterData1: item 2.9");
  EXPECT_EQ(Of("PageFooter1"),
            "Invoice 2025-0001, page 1 of 3|Invoice 2025-0002, page 2 of 3|Invoice 2025-0003, page 3 of 3");
  EXPECT_EQ(Of("ColumnFooter1"), "Column 2025-0001|Column 2025-0002|Column 2025-0003");
}

// A dataset that cannot move back: the footers show the record it stands on, as they always
// did, and the run goes on.
TEST_F(EngineTest, FootersOfADatasetThatCannotMoveBackShowItsCurrentRecord) {
  TTableDataSet* ds = NewTable(u"T", {u"G", u"V"}, {{Variant(1), Variant(u"a")}, {Variant(2), Variant(u"b")}});
  ds->ForwardOnly = true;
  TfrxReportPage* page = NewPage(u"Page1", 60);
  auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 0, 20);
  group->SetCondition(u"T.\"G\"");
  group->SetStartNewPage(true);
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 30, 20);
  data->SetDataSet(ds);
  NewMemo(data, u"Line", u"[T.\"V\"]");
  NewMemo(NewBand<TfrxPageFooter>(page, u"PageFooter1", 200, 20), u"Foot", u"[T.\"V\"]");
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), " a b / b b");
}

}  // namespace
}  // namespace enginetest
