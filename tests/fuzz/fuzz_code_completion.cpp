// Code completion in the designer's code window: the input is the text before the caret,
// against a report with text objects, bands and a dataset. The list is filled with what the
// text names, or left as it was; never a crash.
// fuzz-libs: report_designer report_engine report_model
#include <cstdlib>
#include <memory>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct TSetUp {
  std::unique_ptr<TfrxUserDataSet> Customers;
  std::unique_ptr<TfrxReport> Report;
  TfrxDesignerForm* Designer = nullptr;

  TSetUp() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Customers = std::make_unique<TfrxUserDataSet>(nullptr);
    Customers->SetUserName(u"Customers");
    Customers->Fields()->Add(u"Name");
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    Report->DataSets()->Add(Customers.get());
    auto* data = new TfrxDataPage(Report.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    auto* title = new TfrxReportTitle(page);
    title->SetName(u"ReportTitle1");
    title->SetHeight(30);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band1");
    band->SetTop(60);
    band->SetHeight(40);
    band->SetDataSet(Customers.get());
    for (int i = 1; i <= 5; ++i) {
      auto* m = new TfrxMemoView(i % 2 ? static_cast<TfrxBand*>(band) : title);
      m->SetName(u"Memo" + IntToStr(i));
      m->SetBounds(10 * i, 0, 80, 20);
      m->SetText(u"[Customers.\"Name\"]");
    }
    Designer = new TfrxDesignerForm(nullptr, Report.get(), false);
    Report->SetDesigner(Designer);
    Designer->SetBounds(0, 0, 900, 600);
    Designer->Show();
    ProcessPendingEvents();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetUp* setUp = new TSetUp;
  if (size > 65536) return 0;
  const String text = fuzz::Text(data, size);
  TStringList list;
  list.AddObject(u"keep", nullptr);
  fuzz::Guard([&] { setUp->Designer->CodeCompletion(text, &list); });
  if (list.Count() == 0 && !Trim(text).empty()) {
    // Only an empty text clears the list and it lists the report's objects: a filled list is
    // never emptied.
    __builtin_trap();
  }
  return 0;
}
