// A report template opened in the designer window: the input loaded as a template (errors kept
// silent), the window shown offscreen with the report reloaded into its views, then every tab
// chosen in turn (page tabs, the code and data tabs, and tabs of objects that are no page) and
// every page set directly. A damaged or odd template gives error lines or a clamped view and
// the window closes cleanly, never a crash.
// fuzz-libs: report_designer report_engine report_model
#include "platform/ui/Tabs.h"
#include "tests/fuzz/DesignerFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  fuzz::TDesignerRun run;
  TfrxReport& report = run.Report();
  // No password prompt: nobody would answer it.
  report.EngineOptions()->SetEnableThreadSafe(true);
  fuzz::Guard([&] {
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    report.LoadFromStream(&in);
  });
  run.Run([&] { return new TfrxDesignerForm(nullptr, &report, false); },
          [&](TfrxDesignerForm& designer) {
            designer.ReloadReport();
            TTabSet* tabs = designer.Tabs();
            const Integer tabCount = tabs->Tabs()->Count();
            for (Integer i = 0; i < tabCount && i < 400; ++i)
              fuzz::Guard([&] { tabs->SetTabIndex(i); });
            for (Integer i = 0; i < report.PagesCount() && i < 400; ++i)
              fuzz::Guard([&] { designer.SetPage(report.Pages(i)); });
          });
  return 0;
}
