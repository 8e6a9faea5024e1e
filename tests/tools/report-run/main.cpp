// report-run: a test tool that drives the report library from outside.
//
//   report-run --printers
//     Lists every printer of the report library's printer list, one block per printer:
//       printer<TAB>name
//         port<TAB>text
//         default<TAB>yes|no          (the system's default printer; the virtual printer: yes)
//         kind<TAB>physical|virtual
//         resolution<TAB>X x Y
//         default paper<TAB>number<TAB>W x H mm<TAB>portrait|landscape
//         paper<TAB>number<TAB>name<TAB>W x H mm<TAB>margins L T R B
//         bin<TAB>number<TAB>name
//     Sizes and margins are millimetres (portrait). Messages the library shows go to stderr.
//
//   report-run --text-list FILE.fp3 [PAGES]
//     Loads a prepared report and writes its text listing (frxTextListExport.h) to stdout:
//     "#pages N", then per page "#page I" and one "X<TAB>Y<TAB>TEXT" line per text object.
//     PAGES selects pages as the export dialogs do ("1,3,5-7").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxUtils.h"
#include "tests/tools/report-run/frxTextListExport.h"

namespace {

// Messages go to stderr and are answered with their default button.
class TStderrDialogs : public TDialogService {
 public:
  TDialogResponse Execute(const TDialogRequest& Request) override {
    std::fprintf(stderr, "%s\n", StringToUtf8(Request.Text).c_str());
    TDialogResponse r;
    r.Result = ModalResultOfButton(Request.DefaultButton);
    return r;
  }
};

std::string Mm(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string U8(const String& s) { return StringToUtf8(s); }

void ListPrinters() {
  TfrxPrinters* list = GetPrinterList();
  String systemDefault = list->HasPhysicalPrinters() ? SystemDefaultPrinterName() : String();
  for (Integer i = 0; i < list->Count(); ++i) {
    TfrxCustomPrinter* p = list->GetItem(i);
    p->Init();
    bool physical = list->HasPhysicalPrinters();
    bool isDefault = physical ? SameText(p->Name(), systemDefault) : true;
    std::printf("printer\t%s\n", U8(p->Name()).c_str());
    std::printf("  port\t%s\n", U8(p->Port()).c_str());
    std::printf("  default\t%s\n", isDefault ? "yes" : "no");
    std::printf("  kind\t%s\n", physical ? "physical" : "virtual");
    if (!p->Initialized()) {
      std::printf("  state\tnot available\n");
      continue;
    }
    std::printf("  resolution\t%d x %d\n", p->DPI().X, p->DPI().Y);
    std::printf("  default paper\t%d\t%s x %s mm\t%s\n", p->DefPaper(), Mm(double(p->DefPaperWidth())).c_str(),
                Mm(double(p->DefPaperHeight())).c_str(), p->DefOrientation() == poPortrait ? "portrait" : "landscape");
    if (TPrintDevice* d = p->Handle()) {
      for (const TPrinterPaper& paper : d->Papers())
        std::printf("  paper\t%d\t%s\t%s x %s mm\tmargins %s %s %s %s\n", paper.Number, U8(paper.Name).c_str(),
                    Mm(paper.Width).c_str(), Mm(paper.Height).c_str(), Mm(paper.Left).c_str(), Mm(paper.Top).c_str(),
                    Mm(paper.Right).c_str(), Mm(paper.Bottom).c_str());
    } else {
      // The virtual printer: the table's papers with its 5-mm margins.
      for (Integer k = 1; k < p->Papers()->Count(); ++k) {
        Integer n = ObjectToNumber(p->Papers()->Objects(k));
        Extended w = 0, h = 0;
        FindStandardPaper(n, w, h);
        std::printf("  paper\t%d\t%s\t%s x %s mm\tmargins 5 5 5 5\n", n, U8(p->Papers()->Strings(k)).c_str(),
                    Mm(double(w)).c_str(), Mm(double(h)).c_str());
      }
    }
    for (Integer k = 0; k < p->Bins()->Count(); ++k)
      std::printf("  bin\t%d\t%s\n", ObjectToNumber(p->Bins()->Objects(k)), U8(p->Bins()->Strings(k)).c_str());
  }
}

// The text listing of a prepared report file; false when the export failed.
bool TextList(const String& FileName, const String& PageNumbers) {
  frxClassStartup();
  frxEngineStartup();
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simReThrow);
  report.PreviewPages()->LoadFromFile(FileName, true);
  TfrxTextListExport filter;
  filter.SetShowDialog(false);
  filter.SetShowProgress(false);
  filter.SetPageNumbers(PageNumbers);
  if (!report.PreviewPages()->Export(&filter)) return false;
  std::fwrite(filter.Output().data(), 1, filter.Output().size(), stdout);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: report-run --printers\n       report-run --text-list FILE.fp3 [PAGES]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--printers" ? argc != 2 : command != "--text-list" || argc < 3 || argc > 4) return Usage();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  TStderrDialogs dialogs;
  SetDialogService(&dialogs);
  int rc = 0;
  try {
    if (command == "--printers")
      ListPrinters();
    else if (!TextList(Utf8ToString(argv[2]), argc > 3 ? Utf8ToString(argv[3]) : String()))
      rc = 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    rc = 1;
  }
  SetDialogService(nullptr);
  return rc;
}
