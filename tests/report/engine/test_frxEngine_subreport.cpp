// Subreports: side by side after their band (output going on below the longer one, also on
// a later page) and printed on their parent band.
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

class SubreportTest : public EngineTest {
 public:
  // A subreport page with one data band of Rows records of 20 units showing NAME.
  TfrxSubreport* NewSubreport(TfrxBand* Band, const String& Name, Extended Left, Extended Top, Integer Rows,
                              const String& Prefix) {
    TfrxReportPage* page = NewPage(Name + u"Page");
    auto* data = NewBand<TfrxMasterData>(page, Name + u"Data", 0, 20);
    data->SetDataSet(NumberedTable(Name + u"List", Rows, Prefix));
    NewField(data, Name + u"Field", data->DataSet(), u"NAME", 0, 80);
    auto* sub = new TfrxSubreport(Band);
    sub->SetName(Name);
    sub->SetBounds(Left, Top, 100, 20);
    sub->SetPage(page);
    return sub;
  }
  // "page:left,top" of every prepared band named Name.
  std::vector<std::string> Places(const String& Name) {
    std::vector<std::string> out;
    for (Integer p = 0; p < Pages->Count(); ++p) {
      TList* objs = Pages->GetPage(p)->Objects();
      for (Integer i = 0; i < objs->Count(); ++i) {
        auto* b = static_cast<TfrxComponent*>(objs->Items(i));
        if (b->Name() == Name)
          out.push_back(std::to_string(p + 1) + ":" + std::to_string(frxRound(b->Left())) + "," +
                        std::to_string(frxRound(b->Top())));
      }
    }
    return out;
  }
};

TEST_F(SubreportTest, SideBySideAndOutputContinuesBelowTheLongerOne) {
  TfrxReportPage* page = NewPage();
  auto* title = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 30);
  title->SetDataSet(NumberedTable(u"One", 1));
  NewMemo(title, u"T", u"title", 0, 0, 40, 10);
  NewSubreport(title, u"Short", 0, 10, 3, u"s");
  NewSubreport(title, u"Long", 150, 10, 22, u"l");  // 440 high: ends on page 2
  auto* summary = NewBand<TfrxReportSummary>(page, u"Summary1", 100, 20);
  NewMemo(summary, u"S", u"end");
  ASSERT_TRUE(Run()) << Errors();

  ASSERT_EQ(Pages->Count(), 2);
  EXPECT_EQ(Places(u"ShortData"), (std::vector<std::string>{"1:0,10", "1:0,30", "1:0,50"}));
  std::vector<std::string> longPlaces = Places(u"LongData");
  ASSERT_EQ(longPlaces.size(), 22u);
  EXPECT_EQ(longPlaces.front(), "1:150,10");
  // 18 records fit the rest of page 1 (10 + 18 * 20 = 370 <= 378); 4 follow on page 2.
  EXPECT_EQ(longPlaces[18], "2:150,0");
  EXPECT_EQ(longPlaces.back(), "2:150,60");
  EXPECT_EQ(Places(u"Summary1"), std::vector<std::string>{"2:0,80"}) << "below the longer subreport";

  // The same with the long one first: the result does not depend on the order.
  title->Objects()->Exchange(1, 2);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Places(u"Summary1"), std::vector<std::string>{"2:0,80"});
  EXPECT_EQ(Places(u"ShortData").front(), "1:0,10") << "each starts from the band's page and position";
}

TEST_F(SubreportTest, PrintOnParentCopiesTheRowsIntoTheBand) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"Masters", 2, u"M"));
  data->SetStretched(true);
  NewField(data, u"MName", data->DataSet(), u"NAME", 0, 50);
  TfrxSubreport* sub = NewSubreport(data, u"Inner", 100, 0, 3, u"d");
  sub->SetPrintOnParent(true);
  ASSERT_TRUE(Run()) << Errors();

  EXPECT_EQ(Dump(0), (std::vector<std::string>{"MasterData1 0 60: M1|d1|d2|d3", "MasterData1 60 60: M2|d1|d2|d3"}));
  // The copies stand at their absolute places on the band.
  TfrxComponent* prepared = static_cast<TfrxComponent*>(Pages->GetPage(0)->Objects()->Items(1));
  TList* objs = prepared->Objects();
  ASSERT_EQ(objs->Count(), 4);
  auto* last = static_cast<TfrxComponent*>(objs->Items(3));
  EXPECT_NEAR(static_cast<double>(last->Left()), 100, 1e-6);
  EXPECT_NEAR(static_cast<double>(last->Top()), 40, 1e-6);
  // The template keeps only its own objects; nothing else of the run stays.
  EXPECT_EQ(data->Objects()->Count(), 2);
  EXPECT_EQ(Engine->FOutputTo, nullptr);
}

TEST_F(SubreportTest, AFailureInsideAPrintOnParentRunLeavesTheTemplateClean) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"Masters", 2, u"M"));
  TfrxSubreport* sub = NewSubreport(data, u"Inner", 100, 0, 3, u"d");
  sub->SetPrintOnParent(true);
  TfrxComponent* inner = sub->Page()->FindObject(u"InnerField");
  ASSERT_NE(inner, nullptr);
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    if (c == inner && sub->Page()->FindObject(u"InnerData") &&
        static_cast<TfrxDataBand*>(sub->Page()->FindObject(u"InnerData"))->DataSet()->RecNo() == 2)
      throw Exception(u"boom");
  };
  EXPECT_THROW(Run(), Exception);
  EXPECT_EQ(data->Objects()->Count(), 1);
  EXPECT_EQ(Engine->FOutputTo, nullptr);
  EXPECT_FALSE(Engine->Running());
}

}  // namespace
}  // namespace enginetest
