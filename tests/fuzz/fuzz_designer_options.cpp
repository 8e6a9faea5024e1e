// The designer's stored options: the input read as ini text into an in-memory store that an
// offscreen designer window restores its options and placements from (at its first showing,
// then the window's own placement and the built-in layout on request), and saves them back to
// when it closes. Absurd or wrongly typed values are clamped or take their defaults, and the
// window closes cleanly, never a crash.
// fuzz-libs: report_designer report_engine report_model
#include "platform/rtl/IniFiles.h"
#include "tests/fuzz/DesignerFuzzSupport.h"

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
  if (size > 100000) return 0;
  fuzz::TDesignerRun run;
  // Showing restores the options, then the window's placement; a store that cannot be
  // written at close shows a box, answered.
  run.Run([&] { return new TTextStoreDesigner(&run.Report(), fuzz::Text(data, size)); },
          [](TfrxDesignerForm& designer) {
            designer.RestoreState(false, false);
            designer.RestoreState(true, false);
          });
  return 0;
}
