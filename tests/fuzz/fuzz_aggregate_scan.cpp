// Aggregate scan: the input becomes the text of a text object in a data band's footer (and,
// split at the first two U+0001 characters, a report variable's value and the object's
// expression delimiters); the page is scanned for aggregate calls, a few records are
// accumulated and every call found is queried, reset and cleared. Bad input ends in a
// conversion error or in fewer calls found.
// fuzz-libs: report_model
#include "report/model/frxAggregate.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class TFuzzReport : public TfrxReport {
 public:
  TFuzzReport() : TfrxReport(nullptr) {}
  Integer N = 0;
  Variant Calc(const String&, TObject*) override {
    ++N;
    if (N % 5 == 0) return Variant::Null();
    if (N % 7 == 0) return Variant(true);
    return Variant(N);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    String text = fuzz::Text(data, size);
    String varValue, delims = u"[,]";
    size_t cut = text.find(u'\x01');
    if (cut != String::npos) {
      varValue = text.substr(0, cut);
      text.erase(0, cut + 1);
      cut = text.find(u'\x01');
      if (cut != String::npos) {
        delims = text.substr(0, cut);
        text.erase(0, cut + 1);
      }
    }
    TFuzzReport report;
    report.Variables()->SetVariable(u"V", varValue);
    auto* page = new TfrxReportPage(&report);
    auto* master = new TfrxMasterData(page);
    master->SetName(u"MasterData1");
    auto* footer = new TfrxFooter(page);
    footer->SetName(u"Footer1");
    auto* summary = new TfrxReportSummary(page);
    summary->SetName(u"ReportSummary1");
    page->FSubBands->Add(master);
    master->FFooter = footer;
    auto* memo = new TfrxMemoView(footer);
    memo->SetName(u"Memo1");
    memo->SetExpressionDelimiters(delims);
    memo->SetText(text);
    auto* memo2 = new TfrxMemoView(summary);
    memo2->SetName(u"Memo2");
    memo2->SetText(u"[V]");

    TfrxAggregateList list(&report);
    list.AddItems(page);
    for (Integer col = 0; col < 3; ++col) list.AddValue(master, col);
    list.StartKeep();
    list.AddValue(master);
    list.EndKeep();
    list.DeleteValue(master);
    for (Integer i = 0; i < list.Count(); ++i) {
      TfrxAggregateItem* it = list.GetItem(i);
      list.GetValue(it->FParentBand, it->FOriginalName, i % 3);
      list.GetValue(it->FParentBand, 0, u"SUM", it->FExpression, nullptr, i % 4);
    }
    list.Reset(footer);
    list.ClearValues();
  });
  return 0;
}
