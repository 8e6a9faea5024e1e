// The designer's stored options: the input read as ini text into an in-memory store that an
// offscreen designer window restores its options and placements from (at its first showing,
// then the window's own placement and the built-in layout on request), and saves them back to
// when it closes. Absurd or wrongly typed values are clamped or take their defaults, and the
// window closes cleanly, never a crash.
// fuzz-libs: report_designer report_engine report_model
#include <cstdlib>

#include "platform/rtl/IniFiles.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A designer whose store is the input's text, in memory.
class TTextStoreDesigner : public TfrxDesignerForm {
 public:
  TTextStoreDesigner(TfrxReport* R, const String& Text) : TfrxDesignerForm(nullptr, R, false), FText(Text) {}
  TCustomIniFile* GetIniFile() const override {
    auto* ini = new TMemIniFile(String());
    TStringList lines;
    lines.SetText(FText);
    ini->SetStrings(&lines);
    return ini;
  }

 private:
  String FText;
};

}  // namespace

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
  // Any box the window shows (a store that cannot be written at close) is answered.
  TTestDialogResponder dialogs;
  dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
    R.Result = mrNo;
    return true;
  };
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  TfrxDesignerForm* designer = nullptr;
  fuzz::Guard([&] {
    designer = new TTextStoreDesigner(&report, fuzz::Text(data, size));
    report.SetDesigner(designer);
    designer->SetBounds(0, 0, 900, 600);
    designer->Show();  // restores the options, then the window's placement
    designer->RestoreState(false, false);
    designer->RestoreState(true, false);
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
