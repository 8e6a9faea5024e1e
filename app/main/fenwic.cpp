// The run-time's entry: `fenwic [application folder]`. Without an argument the current
// folder is the application folder.
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/Forms.h"

int main(int argc, char** argv) {
  SetAppFolder(ExpandFileName(argc > 1 ? Utf8ToString(argv[1]) : GetCurrentDir()));
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  CreateFixedForms();
  Application->Run();
  return 0;
}
