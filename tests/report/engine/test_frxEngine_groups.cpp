// The report engine with expressions: groups over a query result, totals, "Page N of M"
// in two passes, drill-down, outline entries and the keep flags, run through the report's
// PrepareReport.
#include <cmath>
#include <filesystem>

#include "platform/data/SqlExpr.h"
#include "report/model/frxDBSet.h"
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

// A sales list in SQLite, bound as the report dataset "Sales", ordered by region and city.
class SalesReport : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    Report->EngineOptions()->SetDestroyForms(false);
    Conn.Params()->Add(u"Database=:memory:");
    Conn.ExecuteDirect(
        u"CREATE TABLE sales (REGION TEXT, CITY TEXT, CUSTOMER TEXT, AMOUNT INTEGER);"
        u"INSERT INTO sales VALUES ('North', 'Ames', 'Ann', 10), ('North', 'Ames', 'Bob', 20),"
        u"('North', 'Bath', 'Cid', 5), ('South', 'Cork', 'Dan', 7), ('South', 'Cork', 'Eve', 3),"
        u"('South', 'Cork', 'Fay', 1), ('South', 'Cork', 'Gus', 2), ('South', 'Cork', 'Hal', 4),"
        u"('South', 'Cork', 'Ivy', 6), ('South', 'Cork', 'Jon', 8);");
    Query = Conn.Query(u"SELECT * FROM sales ORDER BY REGION, CITY, CUSTOMER");
    Sales = std::make_unique<TfrxDBDataset>(nullptr);
    Sales->SetName(u"SalesDS");
    Sales->SetUserName(u"Sales");
    Sales->SetDataSet(Query.get());
    Report->DataSets()->Add(Sales.get());
  }
  void TearDown() override {
    Report.reset();
    Sales.reset();
    Query.reset();
    Conn.Close();
    EngineTest::TearDown();
  }

  // Page header, two group levels with footers holding their totals, the report total and a
  // page footer with "Page N of M", on pages of 60 mm (nine 20-unit bands between header and
  // footer).
  void Build() {
    Page = NewPage(u"Page1", 60);
    NewMemo(NewBand<TfrxPageHeader>(Page, u"PageHeader1", 0, 20), u"PH", u"Sales");
    Region = NewBand<TfrxGroupHeader>(Page, u"GroupHeader1", 30, 20);
    Region->SetCondition(u"Sales.\"REGION\"");
    NewMemo(Region, u"RegionName", u"[Sales.\"REGION\"]");
    City = NewBand<TfrxGroupHeader>(Page, u"GroupHeader2", 60, 20);
    City->SetCondition(u"Sales.\"CITY\"");
    NewMemo(City, u"CityName", u"[Sales.\"CITY\"]");
    Data = NewBand<TfrxMasterData>(Page, u"MasterData1", 90, 20);
    Data->SetDataSet(Sales.get());
    NewMemo(Data, u"Line", u"[Sales.\"CUSTOMER\"] [Sales.\"AMOUNT\"]");
    CityFooter = NewBand<TfrxGroupFooter>(Page, u"GroupFooter2", 120, 20);
    NewMemo(CityFooter, u"CityTotal", u"[SUM(<Sales.\"AMOUNT\">,MasterData1)]");
    RegionFooter = NewBand<TfrxGroupFooter>(Page, u"GroupFooter1", 150, 20);
    NewMemo(RegionFooter, u"RegionTotal", u"[SUM(<Sales.\"AMOUNT\">,MasterData1)]");
    auto* summary = NewBand<TfrxReportSummary>(Page, u"ReportSummary1", 180, 20);
    NewMemo(summary, u"GrandTotal", u"[SUM(<Sales.\"AMOUNT\">,MasterData1)]");
    auto* footer = NewBand<TfrxPageFooter>(Page, u"PageFooter1", 220, 20);
    NewMemo(footer, u"PageNo", u"Page [Page] of [TotalPages]");
    Report->EngineOptions()->SetDoublePass(true);
  }
  bool Prepare() { return Report->PrepareReport(); }

  TSQLConnection Conn;
  std::unique_ptr<TDataSet> Query;
  std::unique_ptr<TfrxDBDataset> Sales;
  TfrxReportPage* Page = nullptr;
  TfrxGroupHeader *Region = nullptr, *City = nullptr;
  TfrxGroupFooter *CityFooter = nullptr, *RegionFooter = nullptr;
  TfrxMasterData* Data = nullptr;
};

TEST_F(SalesReport, TwoGroupLevelsWithTotalsAndPageNOfMInTwoPasses) {
  Build();
  Region->SetReprintOnNewPage(true);
  Report->EngineOptions()->SetDoublePass(true);
  ASSERT_TRUE(Prepare()) << Errors();
  ASSERT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Dump(0), (std::vector<std::string>{
                         "PageHeader1 0 20: Sales", "GroupHeader1 20 20: North", "GroupHeader2 40 20: Ames",
                         "MasterData1 60 20: Ann 10", "MasterData1 80 20: Bob 20", "GroupFooter2 100 20: 30",
                         "GroupHeader2 120 20: Bath", "MasterData1 140 20: Cid 5", "GroupFooter2 160 20: 5",
                         "GroupFooter1 180 20: 35", "PageFooter1 207 20: Page 1 of 3"}));
  EXPECT_EQ(Dump(1), (std::vector<std::string>{
                         "PageHeader1 0 20: Sales", "GroupHeader1 20 20: South", "GroupHeader2 40 20: Cork",
                         "MasterData1 60 20: Dan 7", "MasterData1 80 20: Eve 3", "MasterData1 100 20: Fay 1",
                         "MasterData1 120 20: Gus 2", "MasterData1 140 20: Hal 4", "MasterData1 160 20: Ivy 6",
                         "MasterData1 180 20: Jon 8", "PageFooter1 207 20: Page 2 of 3"}));
  // The region header is repeated on the new page; the city header is not.
  std::vector<std::string> p3 = Dump(2, false);
  ASSERT_EQ(p3.size(), 6u);
  EXPECT_EQ(p3[0], "PageHeader1: Sales");
  EXPECT_EQ(p3[1].substr(0, 13), "GroupHeader1:");
  EXPECT_EQ(p3[2], "GroupFooter2: 31");
  EXPECT_EQ(p3[3], "GroupFooter1: 31");
  EXPECT_EQ(p3[4], "ReportSummary1: 66");
  EXPECT_EQ(p3[5], "PageFooter1: Page 3 of 3");
}

TEST_F(SalesReport, AnOuterChangeClosesInnerThenOuterAndRestartsTheInnerLineNumbers) {
  Build();
  Page->SetPaperHeight(300);
  NewMemo(City, u"CityLine", u"#[Line]", 150);
  NewMemo(Data, u"DataLine", u"#[Line]", 150);
  ASSERT_TRUE(Prepare()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  EXPECT_EQ(Texts(),
            " Sales North Ames|#1 Ann 10|#1 Bob 20|#2 30 Bath|#2 Cid 5|#1 5 35 South Cork|#1 Dan 7|#1 Eve 3|#2 Fay 1|#3 "
            "Gus 2|#4 Hal 4|#5 Ivy 6|#6 Jon 8|#7 31 31 66 Page 1 of 1");
}

TEST_F(SalesReport, HideIfSingleDataRecordLeavesTheFooterOutAndResetsItsTotal) {
  Build();
  Page->SetPaperHeight(300);
  CityFooter->SetHideIfSingleDataRecord(true);
  ASSERT_TRUE(Prepare()) << Errors();
  // Bath has one record: no footer, and its 5 does not leak into the next city's total.
  EXPECT_EQ(Texts(),
            " Sales North Ames Ann 10 Bob 20 30 Bath Cid 5 35 South Cork Dan 7 Eve 3 Fay 1 Gus 2 Hal 4 Ivy 6 Jon 8 31 "
            "31 66 Page 1 of 1");
}

// Totals of one field in several footers read it once per record; a total of an expression
// between them, a total of a field the dataset lacks and a host handler that may answer the
// name first each still get their own evaluation for every record.
TEST_F(SalesReport, TotalsOfOneFieldAndTotalsBetweenThemEachGetTheirValues) {
  Build();
  Page->SetPaperHeight(300);
  NewMemo(CityFooter, u"Doubled", u"[SUM(<Sales.\"AMOUNT\"> * 2,MasterData1)]", 100);
  NewMemo(CityFooter, u"Again", u"[SUM(<Sales.\"AMOUNT\">,MasterData1)]", 200);
  ASSERT_TRUE(Prepare()) << Errors();
  EXPECT_EQ(Texts(),
            " Sales North Ames Ann 10 Bob 20 30|60|30 Bath Cid 5 5|10|5 35 South Cork Dan 7 Eve 3 Fay 1 Gus 2 Hal 4 "
            "Ivy 6 Jon 8 31|62|31 31 66 Page 1 of 1");

  NewMemo(CityFooter, u"Missing", u"[SUM(<Sales.\"NOFIELD\">,MasterData1)]", 250);
  NewMemo(RegionFooter, u"Missing2", u"[SUM(<Sales.\"NOFIELD\">,MasterData1)]", 250);
  Prepare();
  // Each total of the missing field reports it under its own name.
  const Integer missing = Report->Errors()->Count();
  EXPECT_EQ(Errors(), "Missing: Field not found: Sales.\"NOFIELD\"\r\nMissing2: Field not found: Sales.\"NOFIELD\"\r\n");

  std::vector<std::string> asked;
  Report->OnGetValue = [&](const String& Name, Variant&) {
    if (Name == u"<Sales.\"AMOUNT\">") asked.push_back(StringToUtf8(Name));
  };
  ASSERT_TRUE(Prepare() || Report->Errors()->Count() == missing);
  // The four totals of the field itself (two in the city footer, the region's, the report's)
  // for each of the ten records, in each of the two passes.
  EXPECT_EQ(asked.size(), 80u);
}

TEST_F(SalesReport, GroupFootersShowTheLastRecordOfTheirGroup) {
  Build();
  Page->SetPaperHeight(300);
  NewMemo(CityFooter, u"LastCustomer", u"[Sales.\"CUSTOMER\"]", 150);
  ASSERT_TRUE(Prepare()) << Errors();
  EXPECT_NE(Texts().find(" 30|Bob "), std::string::npos) << Texts();
}

TEST_F(EngineTest, AGroupChangeOnADataSetThatCannotMoveBackShowsTheFootersWithTheCurrentRecord) {
  Report->EngineOptions()->SetDestroyForms(false);
  TfrxReportPage* page = NewPage();
  TTableDataSet* ds = NewTable(u"T", {u"G", u"V"}, {{u"a", u"a1"}, {u"a", u"a2"}, {u"b", u"b1"}});
  auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 0, 20);
  group->SetCondition(u"T.\"G\"");
  NewMemo(group, u"GN", u"[T.\"G\"]");
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 30, 20);
  data->SetDataSet(ds);
  NewMemo(data, u"V", u"[T.\"V\"]");
  auto* footer = NewBand<TfrxGroupFooter>(page, u"GroupFooter1", 60, 20);
  NewMemo(footer, u"FV", u"end [T.\"V\"]");
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  EXPECT_EQ(Texts(), " a a1 a2 end a2 b b1 end b1");
  ds->ForwardOnly = true;
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  EXPECT_EQ(Texts(), " a a1 a2 end b1 b b1 end b1");
}

TEST_F(SalesReport, DrillDownShowsGroupHeadersUntilExpanded) {
  Build();
  Page->SetPaperHeight(300);
  Region->SetDrillDown(true);
  ASSERT_TRUE(Prepare()) << Errors();
  // Hidden records are not counted in the totals.
  EXPECT_EQ(Texts(), " Sales North South 0 Page 1 of 1") << "collapsed: headers only";

  Report->DrillState()->Add(u"GroupHeader1.1");
  ASSERT_TRUE(Prepare()) << Errors();
  EXPECT_EQ(Texts(), " Sales North Ames Ann 10 Bob 20 30 Bath Cid 5 5 35 South 35 Page 1 of 1");
  TfrxReportPage* p = Pages->GetPage(0);
  auto* first = ObjectAs<TfrxGroupHeader>(static_cast<TObject*>(p->Objects()->Items(1)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DrillName(), u"GroupHeader1.1");

  Report->DrillState()->Clear();
  RegionFooter->SetVisible(true);
  Region->SetShowFooterIfDrillDown(true);
  Region->SetExpandDrillDown(true);
  Report->DrillState()->Add(u"GroupHeader1.2");
  ASSERT_TRUE(Prepare()) << Errors();
  EXPECT_EQ(Texts(),
            " Sales North Ames Ann 10 Bob 20 30 Bath Cid 5 5 35 South 0 35 Page 1 of 1")
      << "expanded by default; the listed group is collapsed and keeps its footer";
}

TEST_F(SalesReport, OutlineEntriesNestAndFollowTheirBands) {
  Build();
  Region->SetOutlineText(u"Sales.\"REGION\"");
  City->SetOutlineText(u"Sales.\"CITY\"");
  ASSERT_TRUE(Prepare()) << Errors();
  TfrxCustomOutline* outline = Pages->Outline();
  outline->LevelRoot();
  ASSERT_EQ(outline->Count(), 2);
  String text;
  Integer page = 0, top = 0;
  outline->GetItem(0, text, page, top);
  EXPECT_EQ(text, u"North");
  EXPECT_EQ(page, 0);
  EXPECT_EQ(top, 20);
  outline->GetItem(1, text, page, top);
  EXPECT_EQ(text, u"South");
  EXPECT_EQ(page, 1);
  EXPECT_EQ(top, 20);
  outline->LevelDown(0);
  ASSERT_EQ(outline->Count(), 2);
  outline->GetItem(1, text, page, top);
  EXPECT_EQ(text, u"Bath");
  EXPECT_EQ(top, 120);
}

TEST_F(SalesReport, KeepTogetherGroupMovesWithItsOutlineEntry) {
  Build();
  Page->SetPaperHeight(80);  // 302 units: the South group (10 bands) does not fit below North
  Region->SetKeepTogether(true);
  Region->SetOutlineText(u"Sales.\"REGION\"");
  ASSERT_TRUE(Prepare()) << Errors();
  ASSERT_GE(Pages->Count(), 2);
  EXPECT_EQ(Dump(1, false)[1], "GroupHeader1: South") << "the whole group starts the next page";
  TfrxCustomOutline* outline = Pages->Outline();
  outline->LevelRoot();
  String text;
  Integer page = 0, top = 0;
  outline->GetItem(1, text, page, top);
  EXPECT_EQ(text, u"South");
  EXPECT_EQ(page, 1);
  EXPECT_EQ(top, 20);
}

TEST_F(SalesReport, StartNewPageGroupsAndResetPageNumbers) {
  Build();
  Page->SetPaperHeight(300);
  Region->SetStartNewPage(true);
  Region->SetResetPageNumbers(true);
  ASSERT_TRUE(Prepare()) << Errors();
  ASSERT_EQ(Pages->Count(), 2);
  EXPECT_EQ(Dump(1, false)[1], "GroupHeader1: South");
  EXPECT_EQ(Dump(0, false).back(), "PageFooter1: Page 1 of 1");
  EXPECT_EQ(Dump(1, false).back(), "PageFooter1: Page 1 of 1");
}

TEST_F(SalesReport, KeepHeaderOnTheFirstDataBandNeedsARepeatedTitle) {
  Page = NewPage(u"Page1", 30);  // 113 units
  auto* title = NewBand<TfrxReportTitle>(Page, u"ReportTitle1", 0, 80);
  NewMemo(title, u"T", u"Title");
  auto* header = NewBand<TfrxHeader>(Page, u"Header1", 100, 20);
  NewMemo(header, u"H", u"Head");
  Data = NewBand<TfrxMasterData>(Page, u"MasterData1", 130, 20);
  Data->SetDataSet(Sales.get());
  NewMemo(Data, u"Line", u"[Sales.\"CUSTOMER\"]");
  Data->SetKeepHeader(true);
  Data->SetRowCount(2);
  ASSERT_TRUE(Prepare()) << Errors();
  // The title was output as a repeated header: the header keeps with its first record.
  EXPECT_EQ(Texts(), " Title / Head Ann Bob");
}

TEST_F(SalesReport, TheTemplateReloadedAfterTheRunLeavesTheEngineUsable) {
  Build();
  Report->EngineOptions()->SetDestroyForms(true);
  ASSERT_TRUE(Prepare()) << Errors();
  ASSERT_EQ(Pages->Count(), 3);
  // The template objects of the run are gone; the engine keeps no reference to them.
  EXPECT_EQ(Engine->HeaderHeight(), 0);
  EXPECT_EQ(Engine->FooterHeight(), 0);
  EXPECT_TRUE(std::isfinite(static_cast<double>(Engine->FreeSpace())));
  ASSERT_TRUE(Prepare()) << Errors();
  EXPECT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Dump(2, false).back(), "PageFooter1: Page 3 of 3");
}

TEST_F(SalesReport, AFailingGroupConditionEndsTheRunNamingTheGroup) {
  Build();
  City->SetCondition(u"Sales.\"NO_SUCH_FIELD\" + Nowhere");
  EXPECT_FALSE(Prepare());
  EXPECT_NE(Errors().find("GroupHeader2"), std::string::npos) << Errors();
  EXPECT_FALSE(Engine->Running());
}

// A group over a column whose values change kind from record to record (integers, texts of
// the same digits, floats, NULL (0 with ConvertNulls), empty texts, BLOBs), written as a
// field and as "<field>", in one and in two passes, the table refilled between the cases:
// a group begins exactly where the value differs from the one its group began with, also
// after a NULL group ended a group of the same text.
TEST_F(EngineTest, GroupsBreakWhereAFieldChangesItsValueKindOrBecomesNull) {
  Report->EngineOptions()->SetDestroyForms(false);
  TSQLConnection conn;
  conn.Params()->Add(u"Database=:memory:");
  // G has no declared type: each value keeps its own kind.
  conn.ExecuteDirect(u"CREATE TABLE t (N INTEGER PRIMARY KEY, G, V TEXT)");
  std::unique_ptr<TDataSet> query;
  TfrxDBDataset data(nullptr);
  data.SetUserName(u"T");
  Report->DataSets()->Add(&data);
  TfrxReportPage* page = NewPage(u"Page1", 400);
  auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 0, 10);
  NewMemo(group, u"GV", u"|[T.\"V\"]");
  auto* band = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 10);
  band->SetDataSet(&data);
  NewMemo(band, u"DV", u"[T.\"V\"]");
  struct Case {
    const char16_t* Rows;  // (G, V) pairs
    bool ConvertNulls;
    const char* Groups;  // the texts: "|V" where a group begins
  };
  const Case cases[] = {
      {u"(1,'a'),('1','b'),(1.0,'c'),(1,'d'),(NULL,'e'),(NULL,'f'),('','g'),('','h'),(1,'i')", false, " |a a b c d |e e f |g g h |i i"},
      {u"(1,'a'),(NULL,'b'),(0,'c'),(0,'d'),(NULL,'e'),('0','f'),(1,'g')", false, " |a a |b b |c c d |e e |f f |g g"},
      {u"(1,'a'),(NULL,'b'),(0,'c'),(0,'d'),(NULL,'e'),('0','f'),(1,'g')", true, " |a a |b b c d e f |g g"},
      {u"('x','a'),(NULL,'b'),('x','c'),('x','d'),('y','e'),(NULL,'f'),('y','g')", false, " |a a |b b |c c d |e e |f f |g g"},
      {u"(0.5,'a'),(0.5,'b'),(2,'c'),(2.0,'d'),(2,'e'),('Ab','f'),('AB','g'),('AB ','h'),(x'4142','i'),('AB','j')", false, " |a a b |c c d e |f f |g g |h h |i i j"},
  };
  for (const Case& c : cases)
    for (const char16_t* condition : {u"T.\"G\"", u"<T.\"G\">"})
      for (const bool twoPasses : {false, true}) {
        conn.ExecuteDirect(String(u"DELETE FROM t; INSERT INTO t (G, V) VALUES ") + c.Rows);
        data.SetDataSet(nullptr);
        query = conn.Query(u"SELECT G, V FROM t ORDER BY N");
        data.SetDataSet(query.get());
        group->SetCondition(condition);
        Report->EngineOptions()->SetConvertNulls(c.ConvertNulls);
        Report->EngineOptions()->SetDoublePass(twoPasses);
        ASSERT_TRUE(Report->PrepareReport()) << Errors();
        EXPECT_EQ(Texts(), c.Groups) << StringToUtf8(c.Rows) << " " << StringToUtf8(condition) << " nulls "
                                     << c.ConvertNulls << " passes " << (twoPasses ? 2 : 1);
      }
}

TEST_F(SalesReport, OnRunDialogsDecidesTheRunWithoutShowingDialogs) {
  Build();
  auto* dialog = new TfrxDialogPage(Report.get());
  dialog->SetName(u"Dialog1");
  Integer shown = 0;
  Engine->OnRunDialog = [&](TfrxDialogPage*) { ++shown; };
  Report->SetOnRunDialogs(u"RunDialogs");
  Report->ScriptText()->SetText(
      u"var Go: Boolean;\r\nprocedure RunDialogs(var Result: Boolean);\r\nbegin\r\n  Result := Go;\r\nend;\r\n"
      u"begin\r\n  Go := False;\r\nend.");
  EXPECT_FALSE(Prepare());
  EXPECT_EQ(Pages->Count(), 0);
  Report->ScriptText()->SetText(
      u"var Go: Boolean;\r\nprocedure RunDialogs(var Result: Boolean);\r\nbegin\r\n  Result := Go;\r\nend;\r\n"
      u"begin\r\n  Go := True;\r\nend.");
  EXPECT_TRUE(Prepare()) << Errors();
  EXPECT_EQ(Pages->Count(), 3);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace enginetest
