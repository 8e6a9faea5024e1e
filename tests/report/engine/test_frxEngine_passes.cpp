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

}  // namespace
}  // namespace enginetest
