// The RTF export and the RTF parse tree:
// - a 1,000-page list report (per page 40 bands of 4 text objects with bottom frames) exported
//   to an RTF file through the export driver (pages_per_second), the whole run timed: the
//   matrix, the tables and the document;
// - the parse tree over a 5 MB RTF text of paragraphs with fonts, colours, character numbers,
//   control symbols and groups: parsing and writing it back (MB_per_second).
// No library here does the same job, so the figures are absolute.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/ListDocument.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxGML.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPages = 1000, kBands = 40, kMemos = 4;

struct TDocument {
  std::unique_ptr<TfrxReport> Report;
  TDocument() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetShowProgress(false);
    Report->EngineOptions()->SetNewSilentMode(simReThrow);
    Report->Engine()->SetFinalPass(true);
    PrepareListPages(ObjectAs<TfrxPreviewPages>(Report->PreviewPages()),
                     AddListSource(Report.get(), kMemos, 170, true), kPages, kBands);
  }
};

TDocument& Doc() {
  static TDocument d;
  return d;
}

void BM_RTFExportList(benchmark::State& state) {
  TDocument& doc = Doc();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-" + std::to_string(::getpid()) + ".rtf")).string();
  for (auto _ : state) {
    TfrxRTFExport rtf(nullptr);
    rtf.SetShowDialog(false);
    rtf.SetShowProgress(false);
    rtf.SetFileName(Utf8ToString(out));
    if (!doc.Report->PreviewPages()->Export(&rtf)) state.SkipWithError("the export did not run");
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = double(fs::file_size(out));
  fs::remove(out);
}
BENCHMARK(BM_RTFExportList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// About 5 MB of rich text as a word processor writes it.
const AnsiString& RichText() {
  static const AnsiString text = [] {
    AnsiString s =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 "
        "Times New Roman;}{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;"
        "\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1";
    int n = 0;
    while (s.size() < 5 * 1024 * 1024) {
      s += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\cf1 Paragraph " + std::to_string(n++) +
           " with \\b bold\\b0 , \\i italic\\i0  and {\\ul underlined \\cf3 blue} words; caf\\'e9 "
           "\\'c0\\'e1\\'e2 \\u8364\\'3f\\~and\\-more\\tab text\\f1\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
           "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt link}}\\par\r\n";
    }
    return s + "}\r\n";
  }();
  return text;
}

void BM_RTFParseTree(benchmark::State& state) {
  const AnsiString& text = RichText();
  size_t written = 0;
  for (auto _ : state) {
    TGmlRtf doc(text);
    const AnsiString out = doc.SerializeToString();
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(text.size()) * int64_t(state.iterations()));
  state.counters["MB_per_second"] = benchmark::Counter(double(text.size()) * double(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate);
  state.counters["input_bytes"] = double(text.size());
  state.counters["output_bytes"] = double(written);
}
BENCHMARK(BM_RTFParseTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
