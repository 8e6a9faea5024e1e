// The run-time's entry: `fenwic [application folder]`. Without an argument the current
// folder is the application folder. `fenwic --check FOLDER` checks the folder instead, with the
// check the start runs: one line per finding on standard output, exit status 1 with findings
// and 0 (and nothing printed) for a sound folder; it opens no window and needs no display.
// Without a display that opens, the run-time says so on standard error and ends with 1.
#include <cstdio>
#include <cstring>

#include "app/dbCheckFolder.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/Forms.h"
#include "report/model/frxClass.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    if (argc != 3) {
      std::fputs("usage: fenwic --check FOLDER\n", stderr);
      return 2;
    }
    // The report library reads the templates the buttons name; the check opens no window, so
    // it is started without its windows (and without the toolkit).
    frxClassStartupWithoutWindows();
    const std::vector<String> findings = CheckAppFolder(Utf8ToString(argv[2]));
    for (const String& line : findings) std::printf("%s\n", StringToUtf8(line).c_str());
    return findings.empty() ? 0 : 1;
  }
  // The toolkit would end the program with an abort of its own: it is told in words instead.
  String why;
  if (!GraphicalDisplayUsable(why)) {
    std::fprintf(stderr, "fenwic needs a graphical display (%s)\n", StringToUtf8(why).c_str());
    return 1;
  }
  SetAppFolder(ExpandFileName(argc > 1 ? Utf8ToString(argv[1]) : GetCurrentDir()));
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  CreateFixedForms();
  Application->Run();
  return 0;
}
