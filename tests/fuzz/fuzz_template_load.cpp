// Report templates (".do3"): LoadFromStream of the input into a report that reports errors
// silently, then the loaded report saved and the saved text loaded once more. A damaged
// template ends in error lines (or the system's own exception), never a crash.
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
    report.EngineOptions()->SetNewSilentMode(simSilent);
    // No password prompt: nobody would answer it.
    report.EngineOptions()->SetEnableThreadSafe(true);
    TMemoryStream in;
    fuzz::Fill(in, data, size);
    report.LoadFromStream(&in);
    TMemoryStream out;
    report.SaveToStream(&out);
    out.SetPosition(0);
    TfrxReport again(nullptr);
    again.EngineOptions()->SetNewSilentMode(simSilent);
    again.EngineOptions()->SetEnableThreadSafe(true);
    again.LoadFromStream(&out);
  });
  return 0;
}
