// The packed pictures file (graphics.dll) read into a fixture form: the input is the whole
// file. Entries may name the fixture's static picture control, its record picture control
// (skipped) or nothing; a clear error is a correct answer to damaged data.
// fuzz-libs: app
#include <cstdlib>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/ui/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {
void Fixture() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    CreateFixedForms();
    auto* form = new TForm(Application);
    form->SetName(u"frmMain");
    auto* logo = new TdbImage(form);
    logo->SetName(u"imgLogo");
    logo->SetParent(form);
    auto* record = new TdbImageDataBase(form);
    record->SetName(u"imRecord");
    record->SetParent(form);
    return true;
  }();
  (void)ready;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture();
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    frmMainFenwic->LoadGraphics(&ms, String());
  });
  return 0;
}
