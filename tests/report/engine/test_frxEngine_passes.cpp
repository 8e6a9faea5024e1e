// The report engine's two passes: the first pass leaves out the data of text objects that
// nothing reads in it, and "Page N of M" stays right whether or not it does.
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

// A list of records whose NAME holds three lines, with a page footer "page N of M". The
// record band shows NAME in Field (fixed size) and, when Stretching is set, a second text
// object Copy whose text is given and which grows with it.
class PassesTest : public EngineTest {
 protected:
  void Build(Integer Records, const String& CopyText = String()) {
    Report->EngineOptions()->SetDoublePass(true);
    FirstReads = FinalReads = 0;
    TfrxReportPage* page = NewPage();
    std::vector<std::vector<Variant>> rows;
    for (Integer i = 1; i <= Records; ++i)
      rows.push_back({Variant(u"R" + IntToStr(i) + u"\r\nsecond\r\nthird"), Variant(i)});
    DS = NewTable(u"List", {u"NAME", u"N"}, std::move(rows));
    // Counts the reads of NAME in each pass.
    auto read = DS->OnGetValue;
    DS->OnGetValue = [this, read](const String& Name, Variant& Value) {
      if (Name == u"NAME") ++(Engine->FinalPass() ? FinalReads : FirstReads);
      read(Name, Value);
    };
    auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 40, 20);
    data->SetDataSet(DS);
    data->SetStretched(true);
    NewMemo(data, u"Field", u"[List.\"NAME\"]", 0, 0, 100, 20);
    if (!CopyText.empty()) NewMemo(data, u"Copy", CopyText, 150, 0, 100, 20)->SetStretchMode(smActualHeight);
    auto* footer = NewBand<TfrxPageFooter>(page, u"PageFooter1", 300, 20);
    NewMemo(footer, u"PageNo", u"page [Page] of [TotalPages]");
  }
  // The footer texts of every page.
  std::vector<std::string> Footers() {
    std::vector<std::string> out;
    for (Integer i = 0; i < Pages->Count(); ++i) {
      std::vector<std::string> d = Dump(i, false);
      out.push_back(d.empty() ? std::string() : d.back());
    }
    return out;
  }
  std::vector<std::string> Expected(Integer Count) {
    std::vector<std::string> out;
    for (Integer i = 1; i <= Count; ++i)
      out.push_back("PageFooter1: page " + std::to_string(i) + " of " + std::to_string(Count));
    return out;
  }
  TTableDataSet* DS = nullptr;
  Integer FirstReads = 0, FinalReads = 0;
};

TEST_F(PassesTest, AFixedSizeFieldNothingReadsIsFetchedInTheFinalPassOnly) {
  Build(40);
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  ASSERT_GT(Pages->Count(), 2);
  EXPECT_EQ(Footers(), Expected(Pages->Count()));
  EXPECT_EQ(FirstReads, 0);
  EXPECT_EQ(FinalReads, 40);
  EXPECT_EQ(Dump(0, false)[0], "MasterData1: R1\r\nsecond\r\nthird");
}

TEST_F(PassesTest, TheOmissionsLeaveThePreparedFileAsItWas) {
  // Groups with totals, a growing copy and a title: the prepared file is the same byte for
  // byte when a host print event makes the first pass prepare every object.
  Build(40, u"[List.\"NAME\"]");
  TfrxReportPage* page = ObjectAs<TfrxReportPage>(Report->FindObject(u"Page1"));
  auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 20, 20);
  group->SetCondition(u"<List.\"N\"> div 7");
  NewMemo(group, u"GroupText", u"Group [List.\"N\"]");
  auto* footer = NewBand<TfrxGroupFooter>(page, u"GroupFooter1", 80, 20);
  NewMemo(footer, u"Total", u"Sum: [SUM(<List.\"N\">,MasterData1)]");
  auto file = [&] {
    EXPECT_TRUE(Report->PrepareReport()) << Errors();
    TMemoryStream m;
    Pages->SaveToStream(&m);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  };
  const std::string leftOut = file();
  EXPECT_EQ(FirstReads, 40) << "only the growing copy reads in the first pass";
  Report->OnBeforePrint = [](TfrxReportComponent*) {};
  FirstReads = 0;
  const std::string whole = file();
  EXPECT_EQ(FirstReads, 80);
  EXPECT_GT(Pages->Count(), 3);
  EXPECT_EQ(leftOut, whole);
}

TEST_F(PassesTest, PagesTheFirstPassReadsBackHoldThePositionsItPlacedBandsAt) {
  // Groups kept together that do not fit move to the next page as a whole: their bands are
  // taken off the page, put on the next one and the page's last line is read back, in the
  // first pass too. That pass's page count is the final one, and the prepared file is the
  // one the file cache's way of writing every position at once gives, and the one a host
  // print event (which makes the first pass prepare every object of every band) gives.
  for (const bool stretched : {true, false}) {
    SCOPED_TRACE(stretched ? "record band stretched" : "record band of fixed height");
    SetUp();
    Build(60);
    TfrxReportPage* page = ObjectAs<TfrxReportPage>(Report->FindObject(u"Page1"));
    ObjectAs<TfrxBand>(Report->FindObject(u"MasterData1"))->SetStretched(stretched);
    auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 20, 20);
    group->SetCondition(u"<List.\"N\"> div 9");
    group->SetKeepTogether(true);
    NewMemo(group, u"GroupText", u"Group [List.\"N\"]");
    auto* footer = NewBand<TfrxGroupFooter>(page, u"GroupFooter1", 80, 20);
    NewMemo(footer, u"Total", u"Sum: [SUM(<List.\"N\">,MasterData1)]");
    auto file = [&](bool FileCache) {
      Report->EngineOptions()->SetUseFileCache(FileCache);
      EXPECT_TRUE(Report->PrepareReport()) << Errors();
      TMemoryStream m;
      Pages->SaveToStream(&m);
      return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    };
    const std::string inMemory = file(false);
    ASSERT_GT(Pages->Count(), 2);
    EXPECT_EQ(Footers(), Expected(Pages->Count()));
    // A group starts each page after the first: the groups that did not fit were moved.
    for (Integer i = 1; i < Pages->Count(); ++i)
      EXPECT_EQ(Dump(i, false)[0].rfind("GroupHeader1: Group ", 0), 0u) << i;
    EXPECT_EQ(file(true), inMemory);
    Report->OnBeforePrint = [](TfrxReportComponent*) {};
    EXPECT_EQ(file(false), inMemory);
    Report->OnBeforePrint = nullptr;
  }
}

TEST_F(PassesTest, AFieldReadByAnotherExpressionOrTheScriptIsFetchedInBothPasses) {
  // The growing copy makes each record three lines high: read in the first pass too, the
  // page count of the first pass is the final one.
  const struct {
    const char* Name;
    String Copy;
    String Script;
  } cases[] = {
      {"read by an expression", u"[Field.Text]", String()},
      {"a script", u"[List.\"NAME\"]", u"begin\r\n  // a comment\r\nend."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Build(40, c.Copy);
    if (!c.Script.empty()) Report->ScriptText()->SetText(u"var Seen: Integer;\r\n" + c.Script);
    ASSERT_TRUE(Report->PrepareReport()) << Errors();
    EXPECT_GT(Pages->Count(), 3) << "three lines a record";
    EXPECT_EQ(Footers(), Expected(Pages->Count()));
    EXPECT_EQ(FirstReads, c.Copy == u"[Field.Text]" ? 40 : 80);
  }
}

TEST_F(PassesTest, ASplitBandFetchesTheLeftOutDataFirst) {
  // Records of twenty lines in a fixed-size text object of a band that may split: its parts,
  // and so the page count, follow the lines, in the first pass too.
  Report->EngineOptions()->SetDoublePass(true);
  TfrxReportPage* page = NewPage();
  std::vector<std::vector<Variant>> rows;
  for (Integer i = 1; i <= 4; ++i) {
    String text;
    for (Integer k = 1; k <= 20; ++k) text += u"R" + IntToStr(i) + u" line " + IntToStr(k) + u"\r\n";
    rows.push_back({Variant(text), Variant(i)});
  }
  DS = NewTable(u"List", {u"NAME", u"N"}, std::move(rows));
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 40, 200);
  data->SetDataSet(DS);
  data->SetAllowSplit(true);
  NewMemo(data, u"Field", u"[List.\"NAME\"]", 0, 0, 200, 200);
  auto* footer = NewBand<TfrxPageFooter>(page, u"PageFooter1", 400, 20);
  NewMemo(footer, u"PageNo", u"page [Page] of [TotalPages]");
  ASSERT_TRUE(Report->PrepareReport()) << Errors();
  EXPECT_GT(Pages->Count(), 2);
  EXPECT_EQ(Footers(), Expected(Pages->Count()));
}

// Totals whose texts the first pass leaves out are not summed in that pass at all; a total
// that changes a size there (a growing text, a band that may split) is summed in both passes,
// and "Page N of M" stays right either way.
TEST_F(PassesTest, TotalsAreSummedInTheFirstPassOnlyWhenItReadsThem) {
  struct Case {
    const char* Name;
    bool Grows, Splits;
    Integer FirstSums;
  };
  const Case cases[] = {
      {"fixed totals", false, false, 0},
      {"a growing total", true, false, 40},
      {"a footer that may split", false, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Report->EngineOptions()->SetDoublePass(true);
    TfrxReportPage* page = NewPage();
    std::vector<std::vector<Variant>> rows;
    for (Integer i = 1; i <= 40; ++i) rows.push_back({Variant(u"R" + IntToStr(i)), Variant(i), Variant(12345678)});
    DS = NewTable(u"List", {u"NAME", u"N", u"V"}, std::move(rows));
    Integer sums[2] = {0, 0};
    auto read = DS->OnGetValue;
    DS->OnGetValue = [this, read, &sums](const String& Name, Variant& Value) {
      if (Name == u"V") ++sums[Engine->FinalPass() ? 1 : 0];
      read(Name, Value);
    };
    auto* group = NewBand<TfrxGroupHeader>(page, u"GroupHeader1", 20, 20);
    group->SetCondition(u"<List.\"N\"> div 7");
    NewMemo(group, u"GroupText", u"Group [List.\"N\"]");
    auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 60, 20);
    data->SetDataSet(DS);
    NewMemo(data, u"Field", u"[List.\"NAME\"]", 0, 0, 100, 20);
    auto* footer = NewBand<TfrxGroupFooter>(page, u"GroupFooter1", 100, 20);
    footer->SetAllowSplit(c.Splits);
    // A total of eight digits, broken into lines when the text is narrow and grows.
    TfrxMemoView* total = NewMemo(footer, u"Total", u"[SUM(<List.\"V\">,MasterData1)]", 0, 0, c.Grows ? 12 : 200, 20);
    if (c.Grows) {
      total->SetStretchMode(smActualHeight);
      total->SetWordBreak(true);
      footer->SetStretched(true);
    }
    NewMemo(footer, u"Records", u"[COUNT(MasterData1)] records", 220, 0, 100, 20);
    auto* pageFooter = NewBand<TfrxPageFooter>(page, u"PageFooter1", 300, 20);
    NewMemo(pageFooter, u"PageNo", u"page [Page] of [TotalPages]");
    ASSERT_TRUE(Report->PrepareReport()) << Errors();
    EXPECT_EQ(sums[0], c.FirstSums);
    EXPECT_EQ(sums[1], 40);
    EXPECT_EQ(Footers(), Expected(Pages->Count()));
    if (c.Grows) EXPECT_GT(Pages->Count(), 2) << "the totals' lines take room";
    // The groups of seven records (7 to 13, ...) total seven times V; the first and the last
    // have six.
    std::string totals;
    for (Integer i = 0; i < Pages->Count(); ++i)
      for (const std::string& line : Dump(i, false))
        if (line.find("GroupFooter1: ") == 0) totals += line + "\n";
    EXPECT_NE(totals.find("6 records"), std::string::npos) << totals;
    EXPECT_NE(totals.find("7 records"), std::string::npos) << totals;
    if (!c.Grows) EXPECT_NE(totals.find("86419746|7 records"), std::string::npos) << totals;
  }
}

}  // namespace
}  // namespace enginetest
