// Small form descriptions built offscreen: any bytes under 4 KiB give forms and controls or a
// clear error; the forms are freed again after each input.
// fuzz-libs: app
#include <cstdlib>

#include "app/dbLoadForm.h"
#include "app/main.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    return true;
  }();
  (void)ready;
  FreeFixedForms();
  CreateFixedForms();
  fuzz::Guard([&] {
    const std::vector<TFormElement> forms =
        ParseFormsDescription(std::string_view(reinterpret_cast<const char*>(data), size));
    LoadForms(frmMainFenwic, forms);
  });
  FreeFixedForms();
  DeleteReleasedWidgets();  // no event loop runs to delete the freed forms' widgets
  return 0;
}
