// Aggregate functions: finding the calls in text objects and accumulating their values. The
// engine's band state (footers, groups, the page's band lists) is set by hand, and the
// report's expressions are answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxAggregate.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

namespace {

// Checks how aggregate calls in the memos of a page become items of a TfrxAggregateList, and how
// those items accumulate, reset and answer. A test builds a PageFixture, puts memos on its bands
// and calls AddItems, which turns the calls it finds into items. Records then come in through
// AddValue, which asks the report to evaluate the expression, and GetValue reads the totals. Memos
// must therefore be in place before AddItems, and records must follow it. Expressions are not run
// as script: Calc looks their text up in Values, so a key has to match the text in the memo
// exactly.
class TCalcReport : public TfrxReport {
 public:
  TCalcReport() : TfrxReport(nullptr) {}
  std::map<String, Variant> Values;
  std::vector<String> CurObjects;
  Variant Calc(const String& Expr, TObject*) override {
    // CurObject is noted at the moment of evaluation, so a test can check which memo the list had
    // made current when it asked for the value.
    CurObjects.push_back(CurObject());
    auto it = Values.find(Expr);
    // A text without an entry gives Null and no error, so a mistyped key behaves like a null
    // record, which sums leave out.
    return it == Values.end() ? Variant::Null() : it->second;
  }
};

// A page with MasterData1 (its footer Footer1 and a group GroupHeader1/GroupFooter1), a
// page footer, a column footer and a report summary, wired as the engine wires them.
struct PageFixture {
  // The report comes first because the initialisers of the page, the bands and the list below use
  // it. Members are destroyed in reverse order, so it also goes last.
  TCalcReport report;
  TfrxReportPage* page = new TfrxReportPage(&report);
  TfrxMasterData* master = new TfrxMasterData(page);
  TfrxFooter* footer = new TfrxFooter(page);
  TfrxGroupHeader* groupHeader = new TfrxGroupHeader(page);
  TfrxGroupFooter* groupFooter = new TfrxGroupFooter(page);
  TfrxPageFooter* pageFooter = new TfrxPageFooter(page);
  TfrxColumnFooter* columnFooter = new TfrxColumnFooter(page);
  TfrxReportSummary* summary = new TfrxReportSummary(page);
  TfrxAggregateList list{&report};
  Integer memoCount = 0;

  PageFixture() {
    page->SetName(u"Page1");
    master->SetName(u"MasterData1");
    footer->SetName(u"Footer1");
    groupHeader->SetName(u"GroupHeader1");
    groupFooter->SetName(u"GroupFooter1");
    pageFooter->SetName(u"PageFooter1");
    columnFooter->SetName(u"ColumnFooter1");
    summary->SetName(u"ReportSummary1");
    // This entry makes the master a horizontal data band of the page. Without it the page footer
    // and the summary yield no items, as PageBandsNeedAHorizontalDataBand shows.
    page->FSubBands->Add(master);
    master->FFooter = footer;
    master->FGroup = groupHeader;
    groupHeader->FSubBands->Add(groupHeader);
    groupHeader->FFooter = groupFooter;
  }
  TfrxMemoView* Memo(TfrxBand* band, const String& text) {
    auto* m = new TfrxMemoView(band);
    // The count rises before use, so the first memo of a fixture is Memo1, the name that the scan
    // test and the CurObject check expect.
    m->SetName(u"Memo" + IntToStr(++memoCount));
    m->SetText(text);
    return m;
  }
  // Outputs one record of MasterData1 with the given value of <X>.
  void Record(const Variant& x) {
    // The value must be in place before AddValue, which evaluates <X>. The angle brackets belong
    // to the key because the scan keeps them in the expression.
    report.Values[u"<X>"] = x;
    list.AddValue(master);
  }
};

TEST(Aggregates, ScanFindsCallsWithArgumentsAndFlags) {
  struct Case {
    const char16_t* text;
    std::vector<std::string> calls;  // original name | function | expression | band | flags bits
  };
  // Functions are numbered SUM 0, AVG 1, MIN 2, MAX 3 and COUNT 4. So "AVG(<X>, MasterData1, 1)"
  // is expected as function 1, expression <X>, band MasterData1 and flags 1.
  const std::vector<Case> cases = {
      {u"Total: [SUM(<X>)]", {"SUM(<X>)|0|<X>|MasterData1|0"}},
      {u"[AVG(<X>, MasterData1, 1)] and [COUNT(MasterData1,2)]",
       {"AVG(<X>, MasterData1, 1)|1|<X>|MasterData1|1", "COUNT(MasterData1,2)|4||MasterData1|2"}},
      {u"[min(<A>)][Max(<B> * 2)]", {"min(<A>)|2|<A>|MasterData1|0", "Max(<B> * 2)|3|<B> * 2|MasterData1|0"}},
      // Quoted texts are passed over; a call inside parentheses is found.
      {u"[IIF(SUM(<X>) > 0, 'SUM(<Y>)', \"COUNT()\")]", {"SUM(<X>)|0|<X>|MasterData1|0"}},
      // Commas and parentheses inside quotes and nested calls belong to the argument.
      {u"[SUM(Copy('a,b)', 1, 2))]", {"SUM(Copy('a,b)', 1, 2))|0|Copy('a,b)', 1, 2)|MasterData1|0"}},
      // A fourth argument followed by a comma takes the second's place; a final one is dropped.
      {u"[SUM(<X>,Nowhere,2,MasterData1,3)]", {"SUM(<X>,Nowhere,2,MasterData1,3)|0|<X>|MasterData1|2"}},
      // A band name that names no data band gives the default band.
      {u"[COUNT(Footer1)]", {"COUNT(Footer1)|4||MasterData1|0"}},
      {u"[COUNT()]", {"COUNT()|4||MasterData1|0"}},
      // Words that merely look like aggregates, and a call that never closes.
      {u"[SUMMARY + COUNTER][SUM(<X>", {}},
      {u"no brackets SUM(<X>)", {}},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps items from piling up and makes the memo's name Memo1
    // again.
    PageFixture f;
    f.Memo(f.footer, c.text);
    f.list.AddItems(f.page);
    std::vector<std::string> got;
    for (Integer i = 0; i < f.list.Count(); ++i) {
      auto* it = f.list.GetItem(i);
      // The two booleans are packed the way the third argument of a call gives them: 1 counts
      // invisible bands, 2 keeps the value over a reset.
      got.push_back(U8(it->FOriginalName) + "|" + std::to_string(it->FAggregateFunction) + "|" +
                    U8(it->FExpression) + "|" + (it->FBand ? U8(it->FBand->Name()) : "") + "|" +
                    std::to_string((it->FCountInvisibleBands ? 1 : 0) | (it->FDontReset ? 2 : 0)));
      EXPECT_EQ(it->FParentBand, f.footer);
      EXPECT_EQ(it->FMemoName, u"Memo1");
    }
    EXPECT_EQ(got, c.calls) << U8(c.text);
  }
}

TEST(Aggregates, ScanCoversFooterBandsOnlyAndFollowsVariables) {
  PageFixture f;
  f.report.Variables()->SetVariable(u"Total", u"SUM(<X>) + 1");
  // Loop and Other refer to each other, so the scan has to stop following them and still report
  // the MAX inside Other once.
  f.report.Variables()->SetVariable(u"Loop", u"Loop + Other");
  f.report.Variables()->SetVariable(u"Other", u"Loop * MAX(<X>)");
  f.Memo(f.master, u"[SUM(<X>)]");  // a data band is not scanned
  f.Memo(f.groupFooter, u"[Total]");
  f.Memo(f.pageFooter, u"[<Total>]");
  f.Memo(f.columnFooter, u"[COUNT()]");
  f.Memo(f.summary, u"[Loop]");
  auto* off = f.Memo(f.footer, u"[SUM(<X>)]");
  // With expressions off the memo's brackets are plain text, which is why Footer1 has no entry in
  // the expected list.
  off->SetAllowExpressions(false);
  auto* child = new TfrxChild(f.page);
  child->SetName(u"Child1");
  f.footer->SetChild(child);
  auto* custom = f.Memo(child, u"<%AVG(<X>)%> [SUM(<X>)]");
  // Only text between the memo's own delimiters counts, so AVG is found and the SUM in square
  // brackets is not.
  custom->SetExpressionDelimiters(u"<%,%>");
  auto* broken = f.Memo(f.footer, u"[SUM(<X>)]");
  broken->SetExpressionDelimiters(u"[,");  // an empty closing delimiter is ignored

  f.list.AddItems(f.page);
  std::vector<std::string> got;
  for (Integer i = 0; i < f.list.Count(); ++i) {
    auto* it = f.list.GetItem(i);
    got.push_back(U8(it->FParentBand->Name()) + ":" + U8(it->FOriginalName) + (it->FIsPageFooter ? "*" : ""));
  }
  // The order matters: the data band's footer chain, with its child, comes first, then the group
  // footer, then the page's own footers and the summary. An asterisk marks an item flagged as a
  // page footer.
  const std::vector<std::string> want = {"Child1:AVG(<X>)", "GroupFooter1:SUM(<X>)", "PageFooter1:SUM(<X>)*",
                                         "ColumnFooter1:COUNT()", "ReportSummary1:MAX(<X>)"};
  EXPECT_EQ(got, want);
}

TEST(Aggregates, PageBandsNeedAHorizontalDataBand) {
  PageFixture f;
  f.page->FSubBands->Clear();
  f.Memo(f.summary, u"[COUNT()]");
  f.list.AddItems(f.page);
  EXPECT_EQ(f.list.Count(), 0);
}

TEST(Aggregates, FlagsThatAreNoIntegerRaise) {
  PageFixture f;
  // The third argument is converted to an integer during the scan, so a bad one raises out of
  // AddItems and is not taken as 0.
  f.Memo(f.footer, u"[SUM(<X>, MasterData1, two)]");
  EXPECT_THROW(f.list.AddItems(f.page), EConvertError);
}

TEST(Aggregates, HostileTextsEndTheScan) {
  // Very deep nesting, long unclosed quotes and long runs of "<" must neither exhaust the stack
  // nor keep the scan from ending. The first text has no bracket at all.
  for (const String& text : {String(100000, u'(') + u"SUM(<X>)", u"[" + String(100000, u'(') + u"SUM(<X>)]",
                             u"[SUM(\"" + String(50000, u'x'), u"['" + String(50000, u'<') + u"]",
                             u"[" + String(100000, u'<') + u"]"}) {
    PageFixture f;
    f.Memo(f.footer, text);
    f.list.AddItems(f.page);
    EXPECT_LE(f.list.Count(), 1);
  }
}

TEST(Aggregates, AccumulatesByFunctionWithNullRules) {
  PageFixture f;
  f.Memo(f.footer, u"[SUM(<X>)][AVG(<X>)][MIN(<X>)][MAX(<X>)][COUNT()]");
  f.list.AddItems(f.page);
  ASSERT_EQ(f.list.Count(), 5);
  auto values = [&] {
    std::vector<double> v;
    // The query " <x> " differs from the memo's <X> in case and outer blanks, yet must match.
    // COUNT() is looked up with an empty expression.
    for (const char16_t* n : {u"SUM", u"AVG", u"MIN", u"MAX", u"COUNT"})
      v.push_back(f.list.GetValue(f.footer, 0, n, n == String(u"COUNT") ? u"" : u" <x> ", nullptr, 0).AsDouble());
    return v;
  };
  // An empty group gives 0 everywhere.
  EXPECT_EQ(values(), (std::vector<double>{0, 0, 0, 0, 0}));
  // For 2, null and 4 the sum is 6 and the average 6 / 2 = 3, as the null is left out of the
  // divisor, while COUNT reaches 3.
  f.Record(Variant(2));
  f.Record(Variant::Null());
  f.Record(Variant(4));
  // Nulls are neither summed nor averaged; COUNT counts the records.
  EXPECT_EQ(values(), (std::vector<double>{6, 3, 2, 4, 3}));
  EXPECT_EQ(f.report.CurObjects.back(), u"Memo1");
  f.list.Reset(f.footer);
  EXPECT_EQ(values(), (std::vector<double>{0, 0, 0, 0, 0}));
  // Only the exact function name selects; other names mean COUNT.
  EXPECT_TRUE(f.list.GetValue(f.footer, 0, u"sum", u"<X>", nullptr, 0).IsNull());
  // An item that exists but has no records gives 0, while a query that matches no item gives Null.
  // These three miss on the parent band, the data band and the expression.
  EXPECT_TRUE(f.list.GetValue(f.groupFooter, 0, u"SUM", u"<X>", nullptr, 0).IsNull());
  EXPECT_TRUE(f.list.GetValue(f.footer, 0, u"SUM", u"<X>", f.footer, 0).IsNull());
  EXPECT_TRUE(f.list.GetValue(f.footer, u"SUM(<Y>)", 0).IsNull());
}

TEST(Aggregates, BooleansCountTrueRecords) {
  PageFixture f;
  f.Memo(f.footer, u"[SUM(<X>)]");
  f.list.AddItems(f.page);
  for (bool b : {true, false, true, true, false}) f.Record(Variant(b));
  // This form of GetValue takes the whole call as text and ignores case and outer blanks. Three of
  // the five records are true, so the sum is 3.
  EXPECT_EQ(f.list.GetValue(f.footer, u" sum(<x>) ", 0).AsInteger(), 3);
}

TEST(Aggregates, RunningTotalAndInvisibleBands) {
  PageFixture f;
  f.Memo(f.groupFooter, u"[SUM(<X>)][SUM(<X>,MasterData1,2)][COUNT(MasterData1)][COUNT(MasterData1,1)]");
  f.list.AddItems(f.page);
  // The call's text is the key, so the plain SUM and the SUM with flag 2 stay separate items
  // although they add up the same expression.
  auto get = [&](const char16_t* call) { return f.list.GetValue(f.groupFooter, call, 0).AsInteger(); };
  f.Record(Variant(1));
  f.Record(Variant(2));
  // The reset drops 1 and 2 from the plain items but not from the running total, which ends at 1 +
  // 2 + 4 = 7. The 10 comes while the band is invisible, so just the COUNT with flag 1 notices
  // that record and gives 2.
  f.list.Reset(f.groupFooter);
  f.master->SetVisible(false);
  f.Record(Variant(10));
  f.master->SetVisible(true);
  f.Record(Variant(4));
  EXPECT_EQ(get(u"SUM(<X>)"), 4);
  EXPECT_EQ(get(u"SUM(<X>,MasterData1,2)"), 7);
  EXPECT_EQ(get(u"COUNT(MasterData1)"), 1);
  EXPECT_EQ(get(u"COUNT(MasterData1,1)"), 2);
  EXPECT_EQ(f.list.GetValue(f.groupFooter, 0, u"SUM", u"<X>", f.master, 2).AsInteger(), 7);
  // Between the passes of a run every value goes, running totals included.
  f.list.ClearValues();
  EXPECT_EQ(get(u"SUM(<X>,MasterData1,2)"), 0);
  // ClearValues empties the values but leaves the items and their flags, so a second pass needs no
  // new scan.
  EXPECT_TRUE(f.list.GetItem(1)->FDontReset);
}

TEST(Aggregates, DeleteValueTakesBackTheLastRecord) {
  PageFixture f;
  f.Memo(f.footer, u"[SUM(<X>)]");
  f.list.AddItems(f.page);
  f.Record(Variant(5));
  f.Record(Variant(7));
  // The argument is the data band whose record is withdrawn, not the footer: 5 + 7 goes back to 5.
  f.list.DeleteValue(f.master);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 0).AsInteger(), 5);
}

TEST(Aggregates, VerticalColumnsKeepTheirOwnValues) {
  PageFixture f;
  f.Memo(f.footer, u"[SUM(<X>)][AVG(<X>)]");
  f.list.AddItems(f.page);
  // Each record's value is its column number, so column 1 sums to 1 + 1 = 2 and column 1500 to
  // 3000 with an average of 1500.
  for (Integer col : {1, 2, 1, 1500, 1500}) {
    f.report.Values[u"<X>"] = Variant(col);
    f.list.AddValue(f.master, col);
  }
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 1).AsInteger(), 2);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 2).AsInteger(), 2);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 1500).AsInteger(), 3000);
  EXPECT_EQ(f.list.GetValue(f.footer, u"AVG(<X>)", 1500).AsInteger(), 1500);
  // Column 3 got no record and 99999 lies beyond any column used; both read as 0 and do not fail.
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 3).AsInteger(), 0);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 99999).AsInteger(), 0);
  f.list.Reset(f.footer);
  EXPECT_TRUE(f.list.GetItem(0)->FItemsArray.empty());
}

TEST(Aggregates, KeepTogetherMovesRecordsToTheNextPageFooter) {
  PageFixture f;
  f.Memo(f.pageFooter, u"[SUM(<X>)][MIN(<X>)]");
  f.Memo(f.footer, u"[SUM(<X>)]");
  f.list.AddItems(f.page);
  f.Record(Variant(1));
  // From here page footer items hold new records apart, so PageFooter1 still shows 1 while Footer1
  // goes on to 1 + 10 + 20 = 31.
  f.list.StartKeep();
  f.Record(Variant(10));
  f.Record(Variant(20));
  // The block does not fit: the page footer shows what came before it.
  EXPECT_EQ(f.list.GetValue(f.pageFooter, u"SUM(<X>)", 0).AsInteger(), 1);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 0).AsInteger(), 31);  // not a page footer
  // The reset for the new page comes before EndKeep, which then moves the held 10 and 20 into the
  // emptied item. In the other order the reset would wipe them out.
  f.list.Reset(f.pageFooter);
  f.list.EndKeep();
  EXPECT_EQ(f.list.GetValue(f.pageFooter, u"SUM(<X>)", 0).AsInteger(), 30);
  EXPECT_EQ(f.list.GetValue(f.pageFooter, u"MIN(<X>)", 0).AsInteger(), 10);
  // After the block ends, records count at once again: 30 + 5 = 35, and the minimum drops from 10
  // to 5.
  f.Record(Variant(5));
  EXPECT_EQ(f.list.GetValue(f.pageFooter, u"SUM(<X>)", 0).AsInteger(), 35);
  EXPECT_EQ(f.list.GetValue(f.pageFooter, u"MIN(<X>)", 0).AsInteger(), 5);
}

TEST(Aggregates, DuplicateCallsAccumulateAlikeAndTheFirstAnswers) {
  PageFixture f;
  f.Memo(f.footer, u"[SUM(<X>)]");
  f.Memo(f.footer, u"[SUM(<X>)]");
  f.list.AddItems(f.page);
  ASSERT_EQ(f.list.Count(), 2);
  f.Record(Variant(3));
  EXPECT_EQ(f.list.GetItem(0)->Value().AsInteger(), 3);
  EXPECT_EQ(f.list.GetItem(1)->Value().AsInteger(), 3);
  // Changing the second item by hand makes the duplicates differ, so the 3 below proves that the
  // lookup stops at the first match.
  f.list.GetItem(1)->FItemsValue = Variant(99);
  EXPECT_EQ(f.list.GetValue(f.footer, u"SUM(<X>)", 0).AsInteger(), 3);
  EXPECT_THROW(f.list.GetItem(2), EListError);
}

TEST(Aggregates, VerticalBandsShowTheirHorizontalFootersTotals) {
  PageFixture f;
  auto* vband = new TfrxMasterData(f.page);
  vband->SetName(u"MasterData2");
  vband->SetVertical(true);
  f.page->FVSubBands->Add(vband);
  auto* fromSummary = f.Memo(vband, u"[SUM(<X>)]");
  // A memo that came from the summary gives an item under the summary. One that came from a data
  // band, as below, stays under the vertical band.
  fromSummary->SetOriginalBand(f.summary);
  auto* fromData = f.Memo(vband, u"[COUNT()]");
  fromData->SetOriginalBand(f.master);
  f.list.AddItems(f.page);
  ASSERT_EQ(f.list.Count(), 2);
  EXPECT_EQ(f.list.GetItem(0)->FParentBand, f.summary);
  EXPECT_EQ(f.list.GetItem(1)->FParentBand, vband);
  // Whatever the parent band is, the records that feed the item are those of the vertical band.
  EXPECT_EQ(f.list.GetItem(0)->FBand, vband);
}

}  // namespace
