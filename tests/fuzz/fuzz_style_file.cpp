// Style files (".fs3") and style sheets ("wizstyle.xml"): the input loaded as a report's
// style collection (applied to a text object) and as a style sheet, each saved and loaded
// again. Bad input ends in the XML reader's error, error lines or an empty result.
// fuzz-libs: report_model
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    frxClassStartup();
    return true;
  }();
  (void)started;
  fuzz::Guard([&] {
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(u"Page1");
    auto* memo = new TfrxMemoView(page);
    memo->SetName(u"Memo1");
    memo->SetStyle(u"Style1");
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    report.Styles()->LoadFromStream(&in);
    TStringList names;
    report.Styles()->GetList(&names);
    TMemoryStream out;
    report.Styles()->SaveToStream(&out);
    out.SetPosition(0);
    TfrxStyles again(nullptr);
    again.LoadFromStream(&out);
  });
  fuzz::Guard([&] {
    TfrxStyleSheet sheet;
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    sheet.LoadFromStream(&in);
    TStringList names;
    sheet.GetList(&names);
    for (Integer i = 0; i < names.Count(); ++i) (void)sheet.Find(names[i]);
    TMemoryStream out;
    sheet.SaveToStream(&out);
    out.SetPosition(0);
    TfrxStyleSheet again;
    again.LoadFromStream(&out);
  });
  return 0;
}
