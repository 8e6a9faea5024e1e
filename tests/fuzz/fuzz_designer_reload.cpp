// A report template opened in the designer window: the input loaded as a template (errors kept
// silent), the window shown offscreen with the report reloaded into its views, then every tab
// chosen in turn (page tabs, the code and data tabs, and tabs of objects that are no page) and
// every page set directly. A damaged or odd template gives error lines or a clamped view and
// the window closes cleanly, never a crash.
// fuzz-libs: report_designer report_engine report_model
#include <cstdlib>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    return true;
  }();
  (void)started;
  if (size > 100000) return 0;
  // Any question the window asks (the close question among them) is answered No.
  TTestDialogResponder dialogs;
  dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
    R.Result = mrNo;
    return true;
  };
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  // No password prompt: nobody would answer it.
  report.EngineOptions()->SetEnableThreadSafe(true);
  fuzz::Guard([&] {
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    report.LoadFromStream(&in);
  });
  TfrxDesignerForm* designer = nullptr;
  fuzz::Guard([&] {
    designer = new TfrxDesignerForm(nullptr, &report, false);
    report.SetDesigner(designer);
    designer->SetBounds(0, 0, 900, 600);
    designer->Show();
    designer->ReloadReport();
    TTabSet* tabs = designer->Tabs();
    const Integer tabCount = tabs->Tabs()->Count();
    for (Integer i = 0; i < tabCount && i < 400; ++i)
      fuzz::Guard([&] { tabs->SetTabIndex(i); });
    for (Integer i = 0; i < report.PagesCount() && i < 400; ++i)
      fuzz::Guard([&] { designer->SetPage(report.Pages(i)); });
    ProcessPendingEvents();
  });
  if (designer) {
    fuzz::Guard([&] {
      designer->SetModified(false);
      designer->Close();
    });
    Application->ProcessMessages();
  }
  DeleteReleasedWidgets();
  return 0;
}
