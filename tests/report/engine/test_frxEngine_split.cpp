// Bands output in parts across pages: text objects split line by line, objects below a split
// text, bands higher than a page, splits that cannot progress, cancelling during a split.
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

String Lines(Integer Count) {
  String s;
  for (Integer i = 1; i <= Count; ++i) s += u"Line " + IntToStr(i) + u"\r\n";
  return s;
}

class SplitTest : public EngineTest {
 public:
  // The texts of the objects named Name on every page, in page order ("*" for an object that
  // is no text).
  std::vector<std::string> Parts(const String& Name, bool Trim = false) {
    std::vector<std::string> out;
    for (Integer p = 0; p < Pages->Count(); ++p) {
      TList* all = Pages->GetPage(p)->AllObjects();
      for (Integer k = 0; k < all->Count(); ++k) {
        auto* c = static_cast<TfrxComponent*>(all->Items(k));
        if (c->Name() != Name) continue;
        auto* m = ObjectAs<TfrxCustomMemoView>(c);
        std::string t = m ? StringToUtf8(m->Text()) : "*";
        while (Trim && !t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        out.push_back(t);
      }
    }
    return out;
  }
  // A page header with the text "head".
  TfrxPageHeader* AddHeader(TfrxReportPage* Page) {
    auto* ph = NewBand<TfrxPageHeader>(Page, u"PageHeader1", 0, 30);
    NewMemo(ph, u"PH", u"head");
    return ph;
  }
  // A master-data band at Top over a table of Rows records that may split and stretches.
  TfrxMasterData* AddSplitData(TfrxReportPage* Page, Extended Top, Extended Height, Integer Rows) {
    auto* data = NewBand<TfrxMasterData>(Page, u"MasterData1", Top, Height);
    data->SetDataSet(NumberedTable(u"List", Rows));
    data->SetAllowSplit(true);
    data->SetStretched(true);
    return data;
  }
  // Every band lies within the page's printable height.
  void ExpectWithinPages(Extended PageHeight) {
    for (Integer p = 0; p < Pages->Count(); ++p) {
      TList* objs = Pages->GetPage(p)->Objects();
      for (Integer i = 0; i < objs->Count(); ++i) {
        auto* b = static_cast<TfrxComponent*>(objs->Items(i));
        EXPECT_LE(static_cast<double>(b->Top() + b->Height()), static_cast<double>(PageHeight) + 1e-3)
            << "page " << p + 1 << " band " << StringToUtf8(b->Name());
      }
    }
  }
};

TEST_F(SplitTest, LongTextSplitsAcrossPagesBelowTheRepeatedHeaders) {
  TfrxReportPage* page = NewPage();
  AddHeader(page);
  auto* title = NewBand<TfrxReportTitle>(page, u"Title1", 40, 40);
  NewMemo(title, u"T", u"title");
  auto* data = AddSplitData(page, 100, 40, 1);
  TfrxMemoView* text = NewMemo(data, u"Long", Lines(60), 0, 0, 200, 20);
  text->SetStretchMode(smActualHeight);
  TfrxMemoView* after = NewMemo(data, u"After", u"after", 0, 20, 200, 20);
  after->SetShiftMode(smAlways);
  auto* summary = NewBand<TfrxReportSummary>(page, u"Summary1", 200, 20);
  NewMemo(summary, u"S", u"end");
  ASSERT_TRUE(Run()) << Errors();

  ASSERT_GE(Pages->Count(), 3);
  std::vector<std::string> parts = Parts(u"Long");
  ASSERT_EQ(parts.size(), static_cast<size_t>(Pages->Count()));
  std::string joined;
  for (const auto& p : parts) joined += p;
  EXPECT_EQ(Utf8ToString(joined), Lines(60)) << "the parts joined give the whole text";
  ExpectWithinPages(Pages->GetPage(0)->Height());

  // The first part follows the title; the others start below the repeated page header.
  std::vector<std::string> first = Dump(0), second = Dump(1);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0].substr(0, 10), "Title1 0 4");
  EXPECT_EQ(first[1].substr(0, 15), "PageHeader1 40 ");
  EXPECT_EQ(first[2].substr(0, 15), "MasterData1 70 ");
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[1].substr(0, 15), "MasterData1 30 ");
  // The object below the text and the summary come after the last part.
  std::vector<std::string> last = Dump(Pages->Count() - 1, false);
  EXPECT_EQ(last.back(), "Summary1: end");
  EXPECT_EQ(Parts(u"After", true), std::vector<std::string>{"after"});
  EXPECT_EQ(last[last.size() - 2].find("after") != std::string::npos, true);

  // The template is left as it was designed.
  EXPECT_EQ(data->Objects()->Count(), 2);
  EXPECT_NEAR(static_cast<double>(text->Height()), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(after->Top()), 20, 1e-9);
}

TEST_F(SplitTest, BandHigherThanAPageMovesFirstWhenNotItsFirstLineThenSplits) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"List", 2));
  NewField(data, u"N", data->DataSet(), u"NAME");
  // The second record's band is 600 high: two objects, one at the top and one at 500.
  auto* low = NewMemo(data, u"Low", u"low", 0, 0, 100, 20);
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    if (c == data && data->DataSet()->RecNo() == 1) {
      data->SetHeight(600);
      low->SetTop(500);
    }
  };
  ASSERT_TRUE(Run()) << Errors();
  // Record 1 on page 1; record 2 moves to page 2 (it is not the first line), its first part
  // holds the name, the object at 500 comes on page 3 at 500 - 378.
  EXPECT_EQ(Texts(), " R1|low / R2 / low");
  ASSERT_EQ(Pages->Count(), 3);
  std::vector<std::string> third = Dump(2);
  EXPECT_EQ(third.size(), 1u);
  ExpectWithinPages(Pages->GetPage(0)->Height());
}

// Splits whose first piece never fits a fresh page: the object is placed unchanged on a
// fresh page and the run goes on.
TEST_F(SplitTest, ASplitThatCannotProgressPlacesTheObjectUnchanged) {
  struct TCase {
    const char* Name;
    bool HugeFont;  // a text whose first line is taller than the page
  };
  for (const TCase& tc : {TCase{"first line taller than the page", true},
                          TCase{"object taller than the space below the header", false}}) {
    SCOPED_TRACE(tc.Name);
    TearDown();
    SetUp();
    TfrxReportPage* page = NewPage();
    AddHeader(page);
    auto* data = AddSplitData(page, 100, 20, 2);
    if (tc.HugeFont) {
      TfrxMemoView* m = NewMemo(data, u"Big", u"X", 0, 0, 200, 20);
      m->Font()->SetSize(400);
      m->SetStretchMode(smActualHeight);
    } else {
      auto* shape = new TfrxShapeView(data);
      shape->SetName(u"Big");
      shape->SetBounds(0, 0, 200, 370);
    }
    ASSERT_TRUE(Run()) << Errors();
    EXPECT_LE(Pages->Count(), 4);
    EXPECT_EQ(Parts(u"Big", true), (std::vector<std::string>{tc.HugeFont ? "X" : "*", tc.HugeFont ? "X" : "*"}));
  }
}

TEST_F(SplitTest, CancellingDuringASplitEndsAfterTheCurrentPart) {
  TfrxReportPage* page = NewPage();
  auto* ph = AddHeader(page);
  auto* data = AddSplitData(page, 100, 20, 3);
  NewMemo(data, u"Long", Lines(100), 0, 0, 200, 20)->SetStretchMode(smActualHeight);
  Integer headers = 0;
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    if (c == ph && ++headers == 2) Engine->StopReport();
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(Pages->Count(), 2);
  EXPECT_EQ(Parts(u"Long").size(), 1u) << "no part after the one that broke the page";
}

}  // namespace
}  // namespace enginetest
