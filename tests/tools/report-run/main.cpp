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
//
//   report-run TEMPLATE --database FILE (--sql TEXT | --sql-file FILE) [--dataset NAME=SQL]...
//              [--var NAME=VALUE]... [--password TEXT] [--file-cache]   OUTPUTS
//   report-run --prepared FILE.fp3   OUTPUTS
//     Prepares the template over the SQLite database (the query's rows as the dataset
//     "Report", each --dataset under its own name) or loads a prepared report, then writes
//     the outputs, any number of them:
//       --output FILE   .fp3, or the default extension of a registered export filter
//       --text FILE|-   the text listing
//     and, for every output, --pages RANGES, --data-only, --suppress-headers.
//     --print PRINTER prints the report on that printer of the report library's list, with
//       --copies N, --collate | --no-collate, --pages RANGES, --odd | --even, --reverse,
//       --duplex none|long|short|simplex, --mode default|scale|split|join,
//       --sheet PAPER (a paper number or a name the printer lists; the sheet of the modes
//       other than default), --to-file FILE (the job's PDF goes to FILE) and --dialog (the
//       print dialog is shown first and waits for a person). It writes "job<TAB>ID" for
//       every job of the printing service it created.
//     --preview opens the preview window on the result, modally, after the other outputs,
//       with --page N, --zoom Z|page-width|whole-page (Z a factor such as 1.5, or "150%"),
//       --find TEXT (searched from the first page), --outline, --thumbnails (the side panels
//       shown) and --close-after MS (the window closes itself after MS milliseconds, for
//       scripted checks and screenshots). When it closes, "page=N zoom=Z" (the page and the
//       zoom in force) goes to stdout. While it is open nothing else answers its dialogs.
//     Nothing waits for a person: messages go to stderr and take their default button,
//     dialog pages are confirmed with their designed values, collected errors are written
//     to stderr under their heading.
//     Exit codes: 0 done; 1 report errors (template, script, engine); 2 usage, missing
//     files, database or SQL errors; 3 output errors (the message names the file and the
//     cause: "Cannot write "FILE": the disk is full."), nothing printed or a job the
//     printing service refused.
//
//   REPORT_RUN_WRITE_FAULT=STAGE:ERROR[:FOLDER] in the environment makes every file the run
//   writes (inside FOLDER, when given) fail as the system would, for tests on machines where a
//   full or read-only disk cannot be set up: STAGE is create, write, close or rename, ERROR one
//   of ENOSPC, EACCES, EROFS, ENOENT, EIO or a number.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPrintDialog.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPrinter.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxDBSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxDsgnIntf.h"
#include "report/engine/frxPassword.h"
#include "report/model/frxRes.h"
#include "report/model/frxVariables.h"
#include "report/model/frxUtils.h"
#include "tests/tools/report-run/frxConfirmDialogs.h"
#include "tests/tools/report-run/frxTextListExport.h"

// Font configuration keeps a cache for the life of the process; the leak checker of
// sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libcups\n"; }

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

const char* const UsageText =
    "usage: report-run --printers\n"
    "       report-run --text-list FILE.fp3 [PAGES]\n"
    "       report-run TEMPLATE --database FILE (--sql TEXT | --sql-file FILE) [--dataset NAME=SQL]...\n"
    "                  [--var NAME=VALUE]... [--password TEXT] [--file-cache] OUTPUTS\n"
    "       report-run --prepared FILE.fp3 OUTPUTS\n"
    "  OUTPUTS: [--output FILE]... [--text FILE|-]... [--pages RANGES] [--data-only] [--suppress-headers]\n"
    "           [--print PRINTER [--copies N] [--collate|--no-collate] [--odd|--even] [--reverse]\n"
    "            [--duplex none|long|short|simplex] [--mode default|scale|split|join] [--sheet PAPER]\n"
    "            [--to-file FILE] [--dialog]]\n"
    "           [--preview [--page N] [--zoom Z|page-width|whole-page] [--find TEXT] [--outline] [--thumbnails]\n"
    "            [--close-after MS]]\n";

int Usage(const std::string& Why = std::string()) {
  if (!Why.empty()) std::fprintf(stderr, "report-run: %s\n", Why.c_str());
  std::fputs(UsageText, stderr);
  return 2;
}

// A failure that ends the run with its exit code and a one-line message.
struct TRunFailure {
  int Code;
  std::string Message;
};

[[noreturn]] void Fail(int Code, const std::string& Message) { throw TRunFailure{Code, Message}; }

struct TRunOptions {
  std::string Template, Prepared, Database, Sql, SqlFile, Password, Pages;
  std::vector<std::pair<std::string, std::string>> DataSets, Vars;
  std::vector<std::string> Outputs, Texts;
  bool FileCache = false, DataOnly = false, SuppressHeaders = false;
  // Printing.
  std::string Printer, Sheet, ToFile;
  int Copies = 1;
  bool Collate = true, Reverse = false, Dialog = false, PrintOptionGiven = false;
  TfrxPrintPages Which = ppAll;
  TfrxDuplexMode Duplex = dmNone;
  TfrxPrintMode Mode = pmDefault;
  // The preview window.
  bool Preview = false, Outline = false, Thumbnails = false;
  int PreviewPage = -1, CloseAfter = -1;
  std::string Zoom, Find;
};

// A whole number of at least 0 within int, else -1.
int ParseCount(const std::string& Text) {
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(Text);
}

bool SplitPair(const std::string& Text, std::pair<std::string, std::string>& Out) {
  const size_t eq = Text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  Out = {Text.substr(0, eq), Text.substr(eq + 1)};
  return true;
}

// Parses the run options; returns an empty text when they are sound, else why not.
std::string ParseRun(int argc, char** argv, TRunOptions& o) {
  bool sqlGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& Into) -> bool {
      if (i + 1 >= argc) return false;
      Into = argv[++i];
      return true;
    };
    std::string v;
    std::pair<std::string, std::string> kv;
    if (a == "--prepared") {
      if (!value(o.Prepared)) return a + " needs a file";
    } else if (a == "--database") {
      if (!value(o.Database)) return a + " needs a file";
    } else if (a == "--sql") {
      if (sqlGiven || !value(o.Sql)) return "give one of --sql TEXT or --sql-file FILE";
      sqlGiven = true;
    } else if (a == "--sql-file") {
      if (sqlGiven || !value(o.SqlFile)) return "give one of --sql TEXT or --sql-file FILE";
      sqlGiven = true;
    } else if (a == "--dataset") {
      if (!value(v) || !SplitPair(v, kv)) return "--dataset needs NAME=SQL";
      o.DataSets.push_back(kv);
    } else if (a == "--var") {
      if (!value(v) || !SplitPair(v, kv)) return "--var needs NAME=VALUE";
      o.Vars.push_back(kv);
    } else if (a == "--password") {
      if (!value(o.Password)) return a + " needs a text";
    } else if (a == "--file-cache") {
      o.FileCache = true;
    } else if (a == "--output") {
      if (!value(v)) return a + " needs a file";
      o.Outputs.push_back(v);
    } else if (a == "--text") {
      if (!value(v)) return a + " needs a file or -";
      o.Texts.push_back(v);
    } else if (a == "--pages") {
      if (!value(o.Pages)) return a + " needs page ranges";
    } else if (a == "--data-only") {
      o.DataOnly = true;
    } else if (a == "--suppress-headers") {
      o.SuppressHeaders = true;
    } else if (a == "--print") {
      if (!value(o.Printer) || o.Printer.empty()) return a + " needs a printer name";
    } else if (a == "--copies") {
      o.PrintOptionGiven = true;
      if (!value(v) || (o.Copies = ParseCount(v)) < 0) return a + " needs a number";
    } else if (a == "--collate" || a == "--no-collate") {
      o.PrintOptionGiven = true;
      o.Collate = a == "--collate";
    } else if (a == "--odd" || a == "--even") {
      o.PrintOptionGiven = true;
      o.Which = a == "--odd" ? ppOdd : ppEven;
    } else if (a == "--reverse") {
      o.PrintOptionGiven = true;
      o.Reverse = true;
    } else if (a == "--duplex") {
      o.PrintOptionGiven = true;
      if (!value(v)) return a + " needs none, long, short or simplex";
      if (v == "none") o.Duplex = dmNone;
      else if (v == "long") o.Duplex = dmVertical;
      else if (v == "short") o.Duplex = dmHorizontal;
      else if (v == "simplex") o.Duplex = dmSimplex;
      else return a + " needs none, long, short or simplex";
    } else if (a == "--mode") {
      o.PrintOptionGiven = true;
      if (!value(v)) return a + " needs default, scale, split or join";
      if (v == "default") o.Mode = pmDefault;
      else if (v == "scale") o.Mode = pmScale;
      else if (v == "split") o.Mode = pmSplit;
      else if (v == "join") o.Mode = pmJoin;
      else return a + " needs default, scale, split or join";
    } else if (a == "--sheet") {
      o.PrintOptionGiven = true;
      if (!value(o.Sheet) || o.Sheet.empty()) return a + " needs a paper";
    } else if (a == "--to-file") {
      o.PrintOptionGiven = true;
      if (!value(o.ToFile) || o.ToFile.empty()) return a + " needs a file";
    } else if (a == "--preview") {
      o.Preview = true;
    } else if (a == "--page") {
      if (!value(v) || (o.PreviewPage = ParseCount(v)) < 0) return "--page needs a page number";
    } else if (a == "--zoom") {
      if (!value(o.Zoom) || o.Zoom.empty()) return "--zoom needs a factor, page-width or whole-page";
    } else if (a == "--find") {
      if (!value(o.Find)) return "--find needs a text";
    } else if (a == "--outline") {
      o.Outline = true;
    } else if (a == "--thumbnails") {
      o.Thumbnails = true;
    } else if (a == "--close-after") {
      if (!value(v) || (o.CloseAfter = ParseCount(v)) < 0) return "--close-after needs milliseconds";
    } else if (a == "--dialog") {
      o.PrintOptionGiven = true;
      o.Dialog = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return "unknown option " + a;
    } else if (o.Template.empty()) {
      o.Template = a;
    } else {
      return "more than one template: " + a;
    }
  }
  if (o.Template.empty() == o.Prepared.empty()) return "give a TEMPLATE or --prepared FILE.fp3";
  if (!o.Template.empty()) {
    if (o.Database.empty()) return "a template needs --database FILE";
    if (!sqlGiven) return "a template needs --sql TEXT or --sql-file FILE";
  } else if (!o.Database.empty() || sqlGiven || !o.DataSets.empty() || !o.Vars.empty() || o.FileCache ||
             !o.Password.empty()) {
    return "--prepared takes only output options";
  }
  if (o.PrintOptionGiven && o.Printer.empty()) return "printing options need --print PRINTER";
  if ((o.PreviewPage >= 0 || !o.Zoom.empty() || !o.Find.empty() || o.Outline || o.Thumbnails || o.CloseAfter >= 0) &&
      !o.Preview)
    return "preview options need --preview";
  if (o.Outputs.empty() && o.Texts.empty() && o.Printer.empty() && !o.Preview)
    return "no output: give --output FILE, --text FILE|-, --print PRINTER or --preview";
  return std::string();
}

bool IsFile(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Path, ec);
}

// The folder an output goes to must exist.
void CheckOutputFolder(const std::string& Path) {
  std::filesystem::path dir = std::filesystem::path(Path).parent_path();
  std::error_code ec;
  if (!dir.empty() && !std::filesystem::is_directory(dir, ec))
    Fail(3, StringToUtf8(EFileWriteError(Utf8ToString(Path), ENOENT).Message()));
}

// The message of an output that failed: a file that could not be written names itself and
// the cause; anything else is put after the output's name.
std::string OutputError(const std::string& Out, const Exception& E) {
  if (dynamic_cast<const EFileWriteError*>(&E)) return StringToUtf8(E.Message());
  return Out + ": " + StringToUtf8(E.Message());
}

// An extension as outputs are matched by: without its leading dot, in lower case.
std::string ExtKey(std::string e) {
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

std::string LowerExt(const std::string& Path) { return ExtKey(std::filesystem::path(Path).extension().string()); }

// Every export filter the report library offers, created once so that each joins the
// export-filter registry; output files pick theirs by default extension.
struct TExportFilters {
  TfrxJPEGExport Jpeg{nullptr};
  TfrxTIFFExport Tiff{nullptr};
  TfrxPDFExport Pdf{nullptr};
  TfrxHTMLExport Html{nullptr};
  TfrxODSExport Ods{nullptr};
  TfrxODTExport Odt{nullptr};
  TfrxRTFExport Rtf{nullptr};
  TfrxXLSExport Xls{nullptr};

  static TfrxCustomExportFilter* ByExtension(const std::string& Ext, std::string& Known) {
    TfrxExportFilterCollection* reg = GetExportFilterRegistry();
    TfrxCustomExportFilter* found = nullptr;
    Known = "fp3";
    for (Integer i = 0; i < reg->Count(); ++i) {
      TfrxCustomExportFilter* f = reg->GetExportFilterItem(i);
      const std::string e = ExtKey(StringToUtf8(f->DefaultExt()));
      if (e.empty()) continue;
      Known += ", " + e;
      if (!found && e == Ext) found = f;
    }
    return found;
  }
};

void SetUpFilter(TfrxCustomExportFilter& F, const TRunOptions& o) {
  F.SetShowDialog(false);
  F.SetShowProgress(false);
  F.SetOverwritePrompt(false);
  F.SetPageNumbers(Utf8ToString(o.Pages));
  F.SetDataOnly(o.DataOnly);
  F.SetSuppressPageHeadersFooters(o.SuppressHeaders);
}

// Refuses outputs that cannot be written (unknown extension, missing folder) before anything
// is prepared, so such a run fails at once with the output's exit code.
void CheckOutputs(const TRunOptions& o) {
  for (const std::string& out : o.Outputs) {
    CheckOutputFolder(out);
    const std::string ext = LowerExt(out);
    std::string known;
    if (ext != "fp3" && !TExportFilters::ByExtension(ext, known))
      Fail(3, out + ": unknown extension \"" + ext + "\" (known: " + known + ")");
  }
  for (const std::string& out : o.Texts)
    if (out != "-") CheckOutputFolder(out);
}

// Writes the prepared report as a prepared file, only the pages of Pages when given.
void SavePrepared(TfrxReport& Report, const std::string& Out, const std::string& Pages) {
  TfrxCustomPreviewPages* pages = Report.PreviewPages();
  if (Pages.empty()) {
    pages->SaveToFile(Utf8ToString(Out));
    return;
  }
  TStringList list;
  ExpandPageRanges(Utf8ToString(Pages), &list, pages->Count());
  std::vector<bool> keep(static_cast<size_t>(pages->Count()), false);
  for (Integer i = 0; i < list.Count(); ++i) {
    const Integer n = StrToIntDef(list.Strings(i), 0);
    if (n >= 1 && n <= pages->Count()) keep[static_cast<size_t>(n - 1)] = true;
  }
  // A copy of the document without the other pages; the run's document stays whole for the
  // other outputs.
  auto stream = std::make_unique<TMemoryStream>();
  pages->SaveToStream(stream.get());
  stream->SetPosition(0);
  TfrxReport copy(nullptr);
  copy.PreviewPages()->LoadFromStream(stream.get());
  for (Integer i = copy.PreviewPages()->Count() - 1; i >= 0; --i)
    if (!keep[static_cast<size_t>(i)]) copy.PreviewPages()->DeletePage(i);
  copy.PreviewPages()->SaveToFile(Utf8ToString(Out));
}

// Writes every output; the filters must be alive (TExportFilters).
void WriteOutputs(TfrxReport& Report, const TRunOptions& o) {
  for (const std::string& out : o.Outputs) {
    CheckOutputFolder(out);
    const std::string ext = LowerExt(out);
    if (ext == "fp3") {
      try {
        SavePrepared(Report, out, o.Pages);
      } catch (const Exception& e) {
        Fail(3, OutputError(out, e));
      }
      if (!IsFile(out)) Fail(3, out + ": cannot write");
      continue;
    }
    std::string known;
    TfrxCustomExportFilter* f = TExportFilters::ByExtension(ext, known);
    if (!f) Fail(3, out + ": unknown extension \"" + ext + "\" (known: " + known + ")");
    SetUpFilter(*f, o);
    f->SetFileName(Utf8ToString(out));
    bool ok = false;
    // The run is silent: an export's errors are collected in the report's list.
    const Integer before = Report.Errors()->Count();
    try {
      ok = Report.PreviewPages()->Export(f);
    } catch (const Exception& e) {
      Fail(3, OutputError(out, e));
    }
    if (!ok) {
      std::string why;
      for (Integer i = before; i < Report.Errors()->Count(); ++i) {
        const String line = Report.Errors()->Strings(i);
        if (line == GetResourceTable()->Get(u"clErrors")) continue;
        why += (why.empty() ? "" : "\n") + StringToUtf8(line);
      }
      Fail(3, why.empty() ? out + ": the export failed" : why);
    }
  }
  for (const std::string& out : o.Texts) {
    TfrxTextListExport filter;
    SetUpFilter(filter, o);
    bool ok = false;
    try {
      ok = Report.PreviewPages()->Export(&filter);
    } catch (const Exception& e) {
      Fail(3, out + ": " + StringToUtf8(e.Message()));
    }
    if (!ok) Fail(3, out + ": the export failed");
    if (out == "-") {
      std::fwrite(filter.Output().data(), 1, filter.Output().size(), stdout);
      std::fflush(stdout);
      continue;
    }
    CheckOutputFolder(out);
    try {
      WriteWholeFileBytes(Utf8ToString(out), filter.Output());
    } catch (const Exception& e) {
      Fail(3, OutputError(out, e));
    }
  }
}

std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) Fail(2, Path + ": cannot read the file");
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Writes the collected errors under their heading; true when there were any.
bool ReportErrors(TfrxReport& Report) {
  if (Report.Errors()->Count() == 0) return false;
  std::fprintf(stderr, "%s\n%s", StringToUtf8(GetResourceTable()->Get(u"clErrors")).c_str(),
               StringToUtf8(Report.Errors()->Text()).c_str());
  return true;
}

// Prints the report as the options say and writes the printing service's job ids; fails
// with 3 when nothing was printed or the printing service refused.
void PrintReport(TfrxReport& Report, const TRunOptions& o) {
  TfrxPrinters* list = GetPrinterList();
  const String name = Utf8ToString(o.Printer);
  const Integer index = list->IndexOf(name);
  if (index < 0) Fail(3, o.Printer + ": no such printer");
  TfrxPrintOptions* po = Report.PrintOptions();
  po->FPrinter = name;
  po->FCopies = o.Copies;
  po->FCollate = o.Collate;
  po->FPageNumbers = Utf8ToString(o.Pages);
  po->FPrintPages = o.Which;
  po->FReverse = o.Reverse;
  po->FDuplex = o.Duplex;
  po->FPrintMode = o.Mode;
  po->FShowDialog = o.Dialog;
  if (!o.ToFile.empty()) {
    CheckOutputFolder(o.ToFile);
    std::error_code ec;
    std::filesystem::remove(o.ToFile, ec);
  }
  po->FPrnOutFileName = Utf8ToString(o.ToFile);
  if (!o.Sheet.empty()) {
    TfrxCustomPrinter* p = list->GetItem(index);
    p->Init();
    const int number = ParseCount(o.Sheet);
    if (number > 0) {
      po->FPrintOnSheet = number;
    } else {
      const String sheet = Utf8ToString(o.Sheet);
      Integer found = -1;
      for (Integer i = 0; i < p->Papers()->Count(); ++i)
        if (SameText(p->Papers()->Strings(i), sheet)) found = ObjectToNumber(p->Papers()->Objects(i));
      if (found < 0) Fail(2, "--sheet " + o.Sheet + ": the printer has no such paper");
      po->FPrintOnSheet = found;
    }
  }
  bool printed = false;
  try {
    printed = Report.Print();
  } catch (const Exception& e) {
    Fail(3, o.Printer + ": " + StringToUtf8(e.Message()));
  }
  if (!printed) Fail(3, o.Printer + ": nothing was printed");
  TfrxCustomPrinter* p = list->Printer();
  if (!p->FileName().empty()) {
    if (!IsFile(StringToUtf8(p->FileName()))) Fail(3, o.Printer + ": nothing was printed");
    std::printf("file\t%s\n", StringToUtf8(p->FileName()).c_str());
    return;
  }
  TPrintDevice* device = p->Handle();
  if (!device || device->JobIds().empty()) Fail(3, o.Printer + ": nothing was printed");
  for (Integer id : device->JobIds()) std::printf("job\t%d\n", id);
  std::fflush(stdout);
}

// Nothing may wait for a person: a timer answers every modal window the run opens. The
// password prompt gets --password (an empty or wrong one is refused as "Invalid password");
// any other window is cancelled with a note on stderr.
class TModalAnswerer {
 public:
  // Windows of the class Spared (the print dialog asked for with --dialog) wait for the person.
  TClass Spared = nullptr;
  // While a person works in the preview window, its dialogs wait for them.
  bool Paused = false;
  explicit TModalAnswerer(String Password) : FPassword(std::move(Password)), FTimer(nullptr) {
    FTimer.SetInterval(50);
    FTimer.SetOnTimer([this](TObject*) { Answer(); });
    FTimer.SetEnabled(true);
  }

 private:
  void Answer() {
    if (Paused) return;
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (!f->FormState().Contains(fsModal) || f->ModalResult() != mrNone) continue;
      if (Spared && f->InheritsFrom(Spared)) continue;
      if (auto* pw = ObjectAs<TfrxPasswordForm>(f)) {
        pw->PasswordE->SetText(FPassword);
        pw->SetModalResult(mrOk);
      } else {
        std::fprintf(stderr, "report-run: window \"%s\" cancelled: nothing may wait for input\n",
                     StringToUtf8(f->Caption()).c_str());
        f->SetModalResult(mrCancel);
      }
    }
  }

  String FPassword;
  TTimer FTimer;
};

// Shows the preview window modally; when it closes, writes the page and zoom in force.
void ShowPreview(TfrxReport& Report, const TRunOptions& o) {
  TfrxPreviewOptions* po = Report.PreviewOptions();
  po->FModal = true;
  if (o.Outline) po->FOutlineVisible = true;
  if (o.Thumbnails) po->FThumbnailVisible = true;
  Extended zoom = 0;
  TfrxZoomMode mode = zmDefault;
  if (o.Zoom == "page-width") {
    mode = zmPageWidth;
  } else if (o.Zoom == "whole-page") {
    mode = zmWholePage;
  } else if (!o.Zoom.empty()) {
    std::string z = o.Zoom;
    const bool percent = z.back() == '%';
    if (percent) z.pop_back();
    try {
      zoom = TextToNumber(Utf8ToString(z));
    } catch (const Exception&) {
      Fail(2, "--zoom " + o.Zoom + ": not a number, page-width or whole-page");
    }
    if (percent) zoom /= 100;
    if (!(zoom > 0)) Fail(2, "--zoom " + o.Zoom + ": the zoom must be above 0");
  }
  Integer page = 0;
  std::string zoomText;
  TTimer closer(nullptr);
  closer.SetEnabled(false);
  Report.OnPreview = [&](TObject*) {
    auto* form = ObjectAs<TfrxPreviewForm>(Report.PreviewForm());
    if (!form) return;
    TfrxPreview* p = form->PreviewControl();
    if (mode != zmDefault) p->SetZoomMode(mode);
    else if (zoom > 0) p->SetZoom(zoom);
    if (o.PreviewPage >= 0) p->SetPageNo(o.PreviewPage);
    if (!o.Find.empty()) p->FindText(Utf8ToString(o.Find), true, false);
    form->UpdateZoomText();
    if (o.CloseAfter >= 0) {
      closer.SetInterval(std::max(1, o.CloseAfter));
      closer.SetOnTimer([form, &closer](TObject*) {
        closer.SetEnabled(false);
        form->Close();
      });
      closer.SetEnabled(true);
    }
  };
  Report.OnClosePreview = [&](TObject* Sender) {
    auto* form = ObjectAs<TfrxPreviewForm>(Sender);
    if (!form) return;
    page = form->PreviewControl()->PageNo();
    zoomText = StringToUtf8(FloatToStr(form->PreviewControl()->Zoom()));
  };
  Report.ShowPreparedReport();
  closer.SetEnabled(false);
  Report.OnPreview = nullptr;
  Report.OnClosePreview = nullptr;
  std::printf("page=%d zoom=%s\n", static_cast<int>(page), zoomText.c_str());
  std::fflush(stdout);
}

int RunReport(const TRunOptions& o) {
  frxClassStartup();
  frxEngineStartup();
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  report.EngineOptions()->SetUseFileCache(o.FileCache);
  report.SetShowProgress(false);
  TExportFilters filters;
  CheckOutputs(o);

  if (!o.Prepared.empty()) {
    if (!IsFile(o.Prepared)) Fail(2, o.Prepared + ": no such file");
    try {
      report.PreviewPages()->LoadFromFile(Utf8ToString(o.Prepared), true);
    } catch (const Exception& e) {
      Fail(1, o.Prepared + ": " + StringToUtf8(e.Message()));
    }
    WriteOutputs(report, o);
    if (!o.Printer.empty()) {
      TModalAnswerer answerer{String()};
      if (o.Dialog) answerer.Spared = TfrxPrintDialog::StaticClass();
      PrintReport(report, o);
    }
    if (o.Preview) ShowPreview(report, o);
    return 0;
  }

  if (!IsFile(o.Template)) Fail(2, o.Template + ": no such file");
  if (!IsFile(o.Database)) Fail(2, o.Database + ": no such file");
  const std::string mainSql = o.SqlFile.empty() ? o.Sql : ReadFile(o.SqlFile);

  TSQLConnection connection;
  connection.Params()->Add(u"Database=" + Utf8ToString(o.Database));
  connection.Params()->Add(u"FailIfMissing=True");
  std::vector<std::unique_ptr<TDataSet>> results;
  std::vector<std::unique_ptr<TfrxDBDataset>> datasets;
  auto bind = [&](const std::string& Name, const std::string& Sql) {
    try {
      results.push_back(connection.Query(Utf8ToString(Sql)));
    } catch (const Exception& e) {
      Fail(2, o.Database + ": " + Name + ": " + StringToUtf8(e.Message()));
    }
    auto ds = std::make_unique<TfrxDBDataset>(nullptr);
    ds->SetUserName(Utf8ToString(Name));
    ds->SetDataSet(results.back().get());
    datasets.push_back(std::move(ds));
  };
  bind("Report", mainSql);
  for (const auto& [name, sql] : o.DataSets) bind(name, sql);

  TModalAnswerer answerer(Utf8ToString(o.Password));
  report.LoadFromFile(Utf8ToString(o.Template), true);
  // Loading reads the template's engine options: the run stays silent whatever it says.
  report.EngineOptions()->SetNewSilentMode(simSilent);
  if (o.FileCache) report.EngineOptions()->SetUseFileCache(true);
  report.SetShowProgress(false);
  if (ReportErrors(report)) return 1;
  for (const auto& ds : datasets)
    if (report.DataSets()->Find(ds.get()) == nullptr) report.DataSets()->Add(ds.get());
  for (const auto& [name, value] : o.Vars) {
    const String n = Utf8ToString(name);
    if (report.Variables()->IndexOf(n) < 0) Fail(2, "--var " + name + ": the report has no such variable");
    report.Variables()->SetVariable(n, Variant(Utf8ToString(value)));
  }
  frxConfirmDialogPages(report);

  bool prepared = false;
  try {
    prepared = report.PrepareReport(true);
  } catch (const Exception& e) {
    report.Errors()->Add(e.Message());
  }
  const bool errors = ReportErrors(report);
  if (!prepared && !errors) std::fprintf(stderr, "%s: the report was not prepared\n", o.Template.c_str());
  // Outputs are still written so a failed run can be looked at; the exit code tells.
  WriteOutputs(report, o);
  if (errors || !prepared) return 1;
  if (!o.Printer.empty()) {
    if (o.Dialog) answerer.Spared = TfrxPrintDialog::StaticClass();
    PrintReport(report, o);
  }
  if (o.Preview) {
    answerer.Paused = true;
    ShowPreview(report, o);
  }
  return 0;
}

}  // namespace

// The test seam of REPORT_RUN_WRITE_FAULT (see the top of this file); false when it is malformed.
bool SetWriteFaultFromEnvironment() {
  const char* v = std::getenv("REPORT_RUN_WRITE_FAULT");
  if (!v || !*v) return true;
  const std::string text = v;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const size_t second = text.find(':', colon + 1);
  const std::string stage = text.substr(0, colon);
  const std::string error = text.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
  const std::string folder = second == std::string::npos ? std::string() : text.substr(second + 1);
  TFileWriteStage s;
  if (stage == "create") s = TFileWriteStage::Create;
  else if (stage == "write") s = TFileWriteStage::Write;
  else if (stage == "close") s = TFileWriteStage::Close;
  else if (stage == "rename") s = TFileWriteStage::Rename;
  else return false;
  static const std::pair<const char*, int> names[] = {
      {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EROFS", EROFS}, {"ENOENT", ENOENT}, {"EIO", EIO}};
  int e = ParseCount(error);
  for (const auto& [name, number] : names)
    if (error == name) e = number;
  if (e <= 0) return false;
  SetFileWriteFault(s, e, Utf8ToString(folder));
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (!SetWriteFaultFromEnvironment()) return Usage("REPORT_RUN_WRITE_FAULT needs STAGE:ERROR");
  std::string command = argv[1];
  const bool tool = command == "--printers" || command == "--text-list";
  TRunOptions run;
  if (tool) {
    if (command == "--printers" ? argc != 2 : argc < 3 || argc > 4) return Usage();
  } else {
    std::string why = ParseRun(argc, argv, run);
    if (!why.empty()) return Usage(why);
  }
  // Nothing of a run needs a display: without one that opens, the toolkit starts off screen.
  StartWithoutDisplayUnlessUsable();
  Application->Initialize();
  // With the print dialog shown to a person, its own dialogs (print to file) are real too.
  TStderrDialogs dialogs;
  if (!run.Dialog) SetDialogService(&dialogs);
  int rc = 0;
  try {
    if (command == "--printers")
      ListPrinters();
    else if (command == "--text-list")
      rc = TextList(Utf8ToString(argv[2]), argc > 3 ? Utf8ToString(argv[3]) : String()) ? 0 : 1;
    else
      rc = RunReport(run);
  } catch (const TRunFailure& f) {
    std::fprintf(stderr, "report-run: %s\n", f.Message.c_str());
    rc = f.Code;
  } catch (const Exception& e) {
    std::fprintf(stderr, "report-run: %s\n", StringToUtf8(e.Message()).c_str());
    rc = 1;
  }
  SetDialogService(nullptr);
  return rc;
}
