// Vertical bands: horizontal bands output as rows of cells, one cell per vertical band
// record, continued on the next pages when the page width runs out.
#include <sstream>

#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

class VerticalTest : public EngineTest {
 public:
  // Prepares through the report (the script knows the datasets' fields for the totals); the
  // template stays as the run left it.
  bool Run() {
    Report->EngineOptions()->SetDestroyForms(false);
    Report->Errors()->Clear();
    return Report->PrepareReport();
  }
  // A cross table: a header row and one row per record of Rows; the columns are a caption
  // column (vertical header, 60 wide), one column per record of Cols (vertical data band,
  // 50 wide) and a total column (vertical footer, 50 wide) with the sum of the column numbers.
  void Build(Integer RowCount, Integer ColCount, Extended PageWidthMM = 100) {
    Page = NewPage(u"Page1");
    Page->SetPaperWidth(PageWidthMM);
    Rows = NumberedTable(u"Rows", RowCount, u"R");
    Cols = NumberedTable(u"Cols", ColCount, u"C");

    auto* head = NewBand<TfrxHeader>(Page, u"ColHead", 0, 20);
    head->SetReprintOnNewPage(true);
    NewMemo(head, u"HCaption", u"Name", 0, 0, 60);
    NewMemo(head, u"HCol", u"[Cols.\"NAME\"]", 60, 0, 50);
    NewMemo(head, u"HTotal", u"Total", 110, 0, 50);
    RowBand = NewBand<TfrxMasterData>(Page, u"RowData", 40, 20);
    RowBand->SetDataSet(Rows);
    NewMemo(RowBand, u"RCaption", u"[Rows.\"NAME\"]", 0, 0, 60);
    NewMemo(RowBand, u"RCell", u"[Cols.\"NAME\"]x[Rows.\"N\"]", 60, 0, 50);
    NewMemo(RowBand, u"RTotal", u"[SUM(<Cols.\"N\">,VData)]", 110, 0, 50);

    VHead = NewVBand<TfrxHeader>(u"VHead", 0, 60);
    VHead->SetReprintOnNewPage(true);
    VData = NewVBand<TfrxMasterData>(u"VData", 60, 50);
    VData->SetDataSet(Cols);
    NewVBand<TfrxFooter>(u"VFoot", 110, 50);
  }
  template <class T>
  T* NewVBand(const String& Name, Extended Left, Extended Width) {
    auto* band = new T(Page);
    band->SetName(Name);
    band->SetVertical(true);
    band->SetBounds(Left, 0, Width, 400);
    return band;
  }
  // The texts of each band of page Index.
  std::vector<std::string> Rows_(Integer Index) {
    std::vector<std::string> out;
    for (const std::string& l : Dump(Index, false)) out.push_back(l.substr(l.find(": ") + 2));
    return out;
  }
  // "left" of every object of band Band on page Index.
  std::vector<long long> Lefts(Integer Index, Integer Band) {
    std::vector<long long> out;
    auto* band = static_cast<TfrxComponent*>(Pages->GetPage(Index)->Objects()->Items(Band));
    TList* objs = band->Objects();
    for (Integer i = 0; i < objs->Count(); ++i) out.push_back(frxRound(static_cast<TfrxComponent*>(objs->Items(i))->Left()));
    return out;
  }

  TfrxReportPage* Page = nullptr;
  TTableDataSet *Rows = nullptr, *Cols = nullptr;
  TfrxMasterData *RowBand = nullptr, *VData = nullptr;
  TfrxHeader* VHead = nullptr;
};

TEST_F(VerticalTest, EachRowHasOneCellPerColumnRecordAndTheTotalOfItsColumns) {
  Build(3, 4);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  EXPECT_EQ(Rows_(0), (std::vector<std::string>{"Name|C1|C2|C3|C4|Total", "R1|C1x1|C2x1|C3x1|C4x1|10",
                                                "R2|C1x2|C2x2|C3x2|C4x2|10", "R3|C1x3|C2x3|C3x3|C4x3|10"}));
  // Cells stand side by side from the left edge, each vertical band as wide as designed.
  EXPECT_EQ(Lefts(0, 1), (std::vector<long long>{0, 60, 110, 160, 210, 260}));
  EXPECT_EQ(Dump(0)[1].substr(0, 11), "RowData 20 ");

  // The template keeps its cells in the vertical bands: a second run lays out alike.
  const std::vector<std::string> first = DumpAll();
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(DumpAll(), first);
}

TEST_F(VerticalTest, ColumnsBeyondThePageWidthGoOnTheNextPageAcrossThenDown) {
  // 60 + 8 * 50 + 50 = 510 units across a page of 378; 25 rows of 20 below a header of 20
  // down a page of 378 (17 rows on the first page).
  Build(25, 8);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 4) << ::testing::PrintToString(DumpAll());
  // Page 1: rows 1..17, columns 1..6 (60 + 6 * 50 = 360; the 7th would end at 410).
  std::vector<std::string> p1 = Rows_(0);
  ASSERT_EQ(p1.size(), 18u);
  EXPECT_EQ(p1[0], "Name|C1|C2|C3|C4|C5|C6");
  EXPECT_EQ(p1[17], "R17|C1x17|C2x17|C3x17|C4x17|C5x17|C6x17");
  // Page 2: the same rows, the repeated caption column, columns 7 and 8 and the total.
  std::vector<std::string> p2 = Rows_(1);
  ASSERT_EQ(p2.size(), 18u);
  EXPECT_EQ(p2[0], "Name|C7|C8|Total");
  EXPECT_EQ(p2[1], "R1|C7x1|C8x1|36");
  EXPECT_EQ(Lefts(1, 1), (std::vector<long long>{0, 60, 110, 160}));
  EXPECT_EQ(Dump(1)[17].substr(0, 12), "RowData 340 ") << "each row at the height it has on the first page";
  // Pages 3 and 4: the rest of the rows below the repeated header row.
  std::vector<std::string> p3 = Rows_(2), p4 = Rows_(3);
  ASSERT_EQ(p3.size(), 9u);
  EXPECT_EQ(p3[0], "Name|C1|C2|C3|C4|C5|C6");
  EXPECT_EQ(p3[1], "R18|C1x18|C2x18|C3x18|C4x18|C5x18|C6x18");
  ASSERT_EQ(p4.size(), 9u);
  EXPECT_EQ(p4[0], "Name|C7|C8|Total");
  EXPECT_EQ(p4[8], "R25|C7x25|C8x25|36");

  // Cells = rows x columns over all pages.
  size_t cells = 0;
  for (Integer p = 0; p < Pages->Count(); ++p)
    for (const std::string& r : Rows_(p))
      for (size_t pos = 0; (pos = r.find('x', pos)) != std::string::npos; ++pos) ++cells;
  EXPECT_EQ(cells, 25u * 8u);
}

TEST_F(VerticalTest, AnEndlessWidthPageGrowsInsteadOfBreaking) {
  Build(2, 8);
  Page->SetEndlessWidth(true);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  EXPECT_EQ(Rows_(0)[1], "R1|C1x1|C2x1|C3x1|C4x1|C5x1|C6x1|C7x1|C8x1|36");
  // The page grows by a band's width whenever a band would cross its edge: from 378 units
  // to 528, wide enough for the 510 of the cells.
  EXPECT_NEAR(static_cast<double>(Pages->GetPage(0)->PaperWidth()) * 3.7795, 528, 1.0);
}

TEST_F(VerticalTest, VerticalGroupsAndTheirFootersAlsoWithoutRecords) {
  Page = NewPage(u"Page1");
  Rows = NumberedTable(u"Rows", 2, u"R");
  Cols = NewTable(u"Cols", {u"NAME", u"GRP"}, {{Variant(u"C1"), Variant(u"A")}, {Variant(u"C2"), Variant(u"A")},
                                                {Variant(u"C3"), Variant(u"B")}});
  RowBand = NewBand<TfrxMasterData>(Page, u"RowData", 0, 20);
  RowBand->SetDataSet(Rows);
  NewMemo(RowBand, u"GCell", u"[Cols.\"GRP\"]:", 0, 0, 30);
  NewMemo(RowBand, u"RCell", u"[Cols.\"NAME\"]x[Rows.\"N\"]", 30, 0, 50);
  NewMemo(RowBand, u"FCell", u"/", 80, 0, 20);
  auto* gh = NewVBand<TfrxGroupHeader>(u"VGroup", 0, 30);
  gh->SetCondition(u"Cols.\"GRP\"");
  VData = NewVBand<TfrxMasterData>(u"VData", 30, 50);
  VData->SetDataSet(Cols);
  NewVBand<TfrxGroupFooter>(u"VGroupFoot", 80, 20);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Rows_(0), (std::vector<std::string>{"A:|C1x1|C2x1|/|B:|C3x1|/", "A:|C1x2|C2x2|/|B:|C3x2|/"}));

  // No column record: the group footer still closes the row, nothing else is shown.
  Cols->Where = [](const std::vector<Variant>&) { return false; };
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Rows_(0), (std::vector<std::string>{"/", "/"}));
}

TEST_F(VerticalTest, RowsWithoutCrossingsKeepTheirOwnObjectsAndCopiesAreFreed) {
  Build(2, 2);
  // An object outside every vertical band stays with the row (it straddles VHead and VData).
  NewMemo(RowBand, u"Wide", u"wide", 40, 0, 40);
  auto* summary = NewBand<TfrxReportSummary>(Page, u"Summary1", 100, 20);
  NewMemo(summary, u"S", u"end");
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Rows_(0)[1], "wide|R1|C1x1|C2x1|3");
  EXPECT_EQ(Rows_(0).back(), "end");
  // The row band holds only its template objects again.
  EXPECT_EQ(RowBand->Objects()->Count(), 1);
}

TEST_F(VerticalTest, EveryVerticalPageGetsOnePageFooterAndNoColumnFooterAmongTheRows) {
  Build(25, 8);
  auto* pf = NewBand<TfrxPageFooter>(Page, u"PageFooter1", 300, 18);
  NewMemo(pf, u"PF", u"page [Page#]");
  auto* cf = NewBand<TfrxColumnFooter>(Page, u"ColumnFooter1", 280, 10);
  NewMemo(cf, u"CF", u"column end");
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 4);
  for (Integer p = 0; p < Pages->Count(); ++p) {
    SCOPED_TRACE(p + 1);
    int footers = 0, columnFooters = 0;
    long long lastRowBottom = 0, columnFooterTop = -1;
    for (const std::string& l : Dump(p)) {
      std::istringstream in(l);
      std::string name;
      long long top = 0, height = 0;
      in >> name >> top >> height;
      if (name == "PageFooter1") ++footers;
      if (name == "ColumnFooter1") {
        ++columnFooters;
        columnFooterTop = top;
      }
      if (name == "RowData") lastRowBottom = std::max(lastRowBottom, top + height);
    }
    EXPECT_EQ(footers, 1);
    EXPECT_LE(columnFooters, 1);
    if (columnFooters == 1) EXPECT_GE(columnFooterTop, lastRowBottom);
  }
}

TEST_F(VerticalTest, AFailingCellEndsTheRunAndTheRowKeepsOnlyItsTemplateObjects) {
  Build(3, 4);
  // The total column fails after the row's other cells were copied into it.
  ObjectAs<TfrxMemoView>(Report->FindObject(u"RTotal"))->SetText(u"[1 +]");
  EXPECT_FALSE(Run());
  EXPECT_NE(Errors().find("RTotal"), std::string::npos) << Errors();
  EXPECT_EQ(RowBand->Objects()->Count(), 0);
}

TEST_F(VerticalTest, ARowThatMovesToANewPageLeavesNoBlankPageBehind) {
  Build(2, 8);
  // A title that leaves no room for the header row: the first row with cells beyond the
  // page width is also the first band on a new page.
  auto* title = NewBand<TfrxReportTitle>(Page, u"Title1", 0, 365);
  NewMemo(title, u"T", u"title", 0, 0, 100, 20);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 3) << ::testing::PrintToString(DumpAll());
  EXPECT_EQ(Rows_(0), std::vector<std::string>{"title"});
  EXPECT_EQ(Rows_(1).front(), "Name|C1|C2|C3|C4|C5|C6");
  EXPECT_EQ(Rows_(2), (std::vector<std::string>{"Name|C7|C8|Total", "R1|C7x1|C8x1|36", "R2|C7x2|C8x2|36"}));
}

TEST_F(VerticalTest, PageFooterTotalsCoverTheRowsOfTheirPage) {
  Build(25, 8);
  auto* pf = NewBand<TfrxPageFooter>(Page, u"PageFooter1", 300, 18);
  NewMemo(pf, u"PF", u"rows [SUM(<Rows.\"N\">,RowData)]");
  auto footer = [&](Integer Index) {
    for (const std::string& l : Dump(Index, false))
      if (l.rfind("PageFooter1", 0) == 0) return l.substr(l.find(": ") + 2);
    return std::string("none");
  };
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 4);
  // Rows 1 to 17 on the first page, 18 to 25 on the third.
  EXPECT_EQ(footer(0), "rows 153");
  EXPECT_EQ(footer(2), "rows 172");

  // Closing the vertical pages does not end the first page of the run: its footer stays off.
  pf->SetPrintOnFirstPage(false);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(footer(0), "none");
  EXPECT_NE(footer(1), "none");
  EXPECT_EQ(footer(2), "rows 325") << "the totals run on from the first page";
}

TEST_F(VerticalTest, ThePageOutlineEntryIsAddedOncePerPageNotPerRow) {
  Build(25, 8);
  Page->SetOutlineText(u"'Table'");
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 4);
  TfrxCustomOutline* outline = Pages->Outline();
  outline->LevelRoot();
  std::vector<Integer> pages;
  for (Integer i = 0; i < outline->GetCount(); ++i) {
    String text;
    Integer page = 0, top = 0;
    outline->GetItem(i, text, page, top);
    pages.push_back(page);
  }
  // The first page of the run and the page the rows move on to.
  EXPECT_EQ(pages, (std::vector<Integer>{0, 2}));
}

TEST_F(VerticalTest, RowsKeptTogetherLayOutAsOthers) {
  Build(25, 8);
  ASSERT_TRUE(Run()) << Errors();
  const std::vector<std::string> plain = DumpAll();
  // Each row is a keep-together block: closing its vertical pages must not carry the block
  // over to the next page.
  RowBand->SetKeepTogether(true);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(DumpAll(), plain);
}

}  // namespace
}  // namespace enginetest
