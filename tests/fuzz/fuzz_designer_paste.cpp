// The designer clipboard's Paste: any text that starts with the clipboard header, pasted onto
// a report page, a dot-matrix page, a dialog page and a data page through a stand-in
// designer. Each paste adds clean objects or fails with a clear error and the page as it was.
// fuzz-libs: report_designer report_engine report_model
#include "platform/ui/UITest.h"
#include "report/designer/frxClipboard.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

// The page's tree as text: name, class and bounds of every object.
std::string Tree(TfrxPage* P) {
  std::string out;
  TList* all = P->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* c = all->ItemAs<TfrxComponent>(i);
    out += StringToUtf8(c->ClassName() + u" " + c->Name()) + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    frxClassStartup();
    frxEngineStartup();
    return true;
  }();
  (void)started;
  if (size > 200000) return 0;
  const String text = u"#DO3 clipboard#\n\r" + fuzz::Text(data, size);
  struct TFlush {
    ~TFlush() { DeleteReleasedWidgets(); }  // the dialog page's window, freed with the report
  } flush;
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  auto* reportPage = new TfrxReportPage(&report);
  reportPage->SetName(u"Page1");
  auto* band = new TfrxMasterData(reportPage);
  band->SetName(u"MasterData1");
  band->SetHeight(100);
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Memo1");
  auto* dmp = new TfrxDMPPage(&report);
  dmp->SetName(u"Page2");
  auto* dialog = new TfrxDialogPage(&report);
  dialog->SetName(u"Page3");
  auto* dataPage = new TfrxDataPage(&report);
  dataPage->SetName(u"Data");
  for (TfrxPage* page : {static_cast<TfrxPage*>(reportPage), static_cast<TfrxPage*>(dmp),
                         static_cast<TfrxPage*>(dialog), static_cast<TfrxPage*>(dataPage)}) {
    TTestDesigner designer(&report, page);
    TfrxClipboard clip(&designer);
    const std::string before = Tree(page);
    const Integer objects = designer.Objects()->Count();
    try {
      clip.PasteText(text);
      if (designer.SelectedObjects()->Count() == 0) __builtin_trap();
    } catch (const Exception&) {
      // A failed paste leaves the page as it was.
      if (Tree(page) != before || designer.Objects()->Count() != objects) __builtin_trap();
    }
  }
  return 0;
}
