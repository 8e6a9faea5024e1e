// Loading and saving a report template of 10,000 objects (one page, 200 bands; text objects
// with changed fonts, frames, highlights and display formats, shapes, lines and check boxes;
// about a dozen attributes each) with LoadFromFile and SaveToFile, against pugixml parsing the
// same file and reading every attribute (as_string, as_double), and saving it. pugixml only
// parses: its figures bound the serializer's overhead. The counters give the file's bytes per
// object.
#include <benchmark/benchmark.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxChBox.h"
#include "report/model/frxClass.h"

namespace {

// Builds one large report, saves it once to a temporary folder and lets the load, parse and save
// benchmarks work from that same file. File() triggers the build on its first call, so each
// benchmark calls it before its timed loop. The save benchmarks write to files of their own, which
// leaves the shared template unchanged for whichever benchmark runs next. The report class library
// is started before any benchmark runs and shut down after the last one.
constexpr int kBands = 200;
// Must equal the sum of the literal loop counts in Build, because kObjects serves both as the
// divisor for bytes per object and as the threshold of the load check. The page and the 200 bands
// are not counted.
constexpr int kObjectsPerBand = 50;  // 30 texts, 8 shapes, 6 lines, 6 check boxes
constexpr int kObjects = kBands * kObjectsPerBand;

String Folder() {
  // The lambda runs on the first call only, so the folder is created once and later calls just
  // copy the path.
  static const String dir = [] {
    String d = IncludeTrailingPathDelimiter(QueryTempFolder()) + u"fenwic_bench_template";
    ForceDirectories(d);
    return d;
  }();
  return dir;
}
String TemplateFile() { return Folder() + u"/big.do3"; }

void Build(TfrxReport& r) {
  auto* page = new TfrxReportPage(&r);
  page->SetName(u"Page1");
  // One counter serves all four kinds of object, which keeps names unique across the report: the
  // first band gets Memo1 to Memo30, Shape31 to Shape38, Line39 to Line44 and Check45 to Check50,
  // and the second starts at Memo51.
  Integer n = 0;
  for (int b = 0; b < kBands; ++b) {
    auto* band = new TfrxMasterData(page);
    band->SetName(u"MasterData" + IntToStr(b + 1));
    band->SetBounds(0, 20 + b * 40, 718.1107L, 37.7953L);
    band->SetDataSetName(u"Report");
    for (int i = 0; i < 30; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Memo" + IntToStr(++n));
      m->SetBounds(i * 23.5L, 0, 22.67718L, 18.89765L + (i % 3));
      // The quotes and the ampersand are there in every text, so writing needs escaping and
      // reading has to undo it.
      m->SetText(u"[Report.\"field" + IntToStr(i) + u"\"] & more");
      m->Font()->SetName(i % 2 ? u"Tahoma" : u"Times New Roman");
      // Sizes run from 8 to 12. Font name, style, size and frame width repeat with periods 2, 3, 5
      // and 4, so neighbouring memos differ in several attributes at once.
      m->Font()->SetSize(8 + i % 5);
      m->Font()->SetStyle(i % 3 ? TFontStyles{fsBold} : TFontStyles{fsItalic});
      m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
      m->Frame()->SetWidth(0.5L + (i % 4));
      m->Highlight()->SetCondition(u"Value > " + IntToStr(i));
      m->Highlight()->SetColor(clRed);
      m->DisplayFormat()->SetKind(fkNumeric);
      m->DisplayFormat()->SetFormatStr(u"%2.2f");
      m->SetHAlign(haRight);
    }
    for (int i = 0; i < 8; ++i) {
      auto* s = new TfrxShapeView(band);
      s->SetName(u"Shape" + IntToStr(++n));
      s->SetBounds(i * 30.25L, 20, 28.5L, 15.125L);
      // Eight shapes over seven values: the last one, i = 7, gets kind 0 again.
      s->SetShape(static_cast<TfrxShapeKind>(i % 7));
      s->SetColor(clYellow);
    }
    for (int i = 0; i < 6; ++i) {
      auto* l = new TfrxLineView(band);
      l->SetName(u"Line" + IntToStr(++n));
      l->SetBounds(250 + i * 20.5L, 20, 18.75L, 0);
      l->Frame()->SetWidth(2);
      l->Frame()->SetColor(clBlue);
    }
    for (int i = 0; i < 6; ++i) {
      auto* c = new TfrxCheckBoxView(band);
      c->SetName(u"Check" + IntToStr(++n));
      c->SetBounds(400 + i * 20.5L, 20, 18.89765L, 18.89765L);
      c->SetDataSetName(u"Report");
      c->SetDataField(u"flag" + IntToStr(i));
      c->SetCheckStyle(csCheck);
    }
  }
}

const String& File() {
  // The report is built, saved and destroyed within the first call; later calls return the stored
  // path without touching the disk.
  static const String file = [] {
    TfrxReport r(nullptr);
    Build(r);
    r.SaveToFile(TemplateFile());
    return TemplateFile();
  }();
  return file;
}

void SetBytesPerObject(benchmark::State& state) {
  state.counters["bytes_per_object"] = static_cast<double>(FileSizeByName(File())) / kObjects;
  state.counters["objects"] = kObjects;
}

// Into a new report, as the application loads a template for each report it runs.
void BM_Template_LoadFromFile(benchmark::State& state) {
  const String file = File();
  Integer count = 0;
  for (auto _ : state) {
    // Creating and freeing the report stay outside the timing, so only LoadFromFile is measured.
    state.PauseTiming();
    auto r = std::make_unique<TfrxReport>(nullptr);
    r->EngineOptions()->SetNewSilentMode(simSilent);
    state.ResumeTiming();
    r->LoadFromFile(file);
    state.PauseTiming();
    // Has to be read before reset(), which destroys the report that owns the list.
    count = r->AllObjects()->Count();
    r.reset();
    state.ResumeTiming();
  }
  if (count < kObjects) state.SkipWithError("the template did not load whole");
  SetBytesPerObject(state);
}
BENCHMARK(BM_Template_LoadFromFile)->Unit(benchmark::kMillisecond);

// Loading again into a report that holds the template: the old objects are freed first.
void BM_Template_LoadFromFileAgain(benchmark::State& state) {
  const String file = File();
  TfrxReport r(nullptr);
  r.EngineOptions()->SetNewSilentMode(simSilent);
  // The untimed first load makes sure that even the first timed pass replaces a full tree.
  r.LoadFromFile(file);
  for (auto _ : state) r.LoadFromFile(file);
  SetBytesPerObject(state);
}
BENCHMARK(BM_Template_LoadFromFileAgain)->Unit(benchmark::kMillisecond);

// Visits a node's attributes, then its children, recursing as deep as the XML is nested. The
// totals go back through the references so that the caller can keep the reads from being optimized
// away.
void Walk(const pugi::xml_node& node, size_t& chars, double& sum) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    chars += std::char_traits<char>::length(a.as_string());
    sum += a.as_double();
  }
  for (const pugi::xml_node& c : node.children()) Walk(c, chars, sum);
}

void Peer_Pugixml_ParseAndWalk(benchmark::State& state) {
  const std::string file = StringToUtf8(File());
  for (auto _ : state) {
    // Declared inside the loop, so freeing the parsed tree counts towards the time as well.
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) state.SkipWithError("pugixml cannot parse the template");
    size_t chars = 0;
    double sum = 0;
    Walk(doc, chars, sum);
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(sum);
  }
  SetBytesPerObject(state);
}
BENCHMARK(Peer_Pugixml_ParseAndWalk)->Unit(benchmark::kMillisecond);

void BM_Template_SaveToFile(benchmark::State& state) {
  TfrxReport r(nullptr);
  r.EngineOptions()->SetNewSilentMode(simSilent);
  r.LoadFromFile(File());
  // A separate name, since overwriting big.do3 would change the input of the other benchmarks.
  const String out = Folder() + u"/saved.do3";
  for (auto _ : state) r.SaveToFile(out);
  SetBytesPerObject(state);
}
BENCHMARK(BM_Template_SaveToFile)->Unit(benchmark::kMillisecond);

void Peer_Pugixml_Save(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_file(StringToUtf8(File()).c_str());
  const std::string out = StringToUtf8(Folder() + u"/peer.do3");
  for (auto _ : state)
    if (!doc.save_file(out.c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
      state.SkipWithError("pugixml cannot save");
  SetBytesPerObject(state);
}
BENCHMARK(Peer_Pugixml_Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the benchmarks, which create reports; those are all local to their functions
  // and gone by the time frxClassShutdown runs.
  frxClassStartup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  frxClassShutdown();
  return 0;
}
