// The designer's undo buffer and clipboard on a report of 2,000 objects (40 bands of 50 text
// objects with fonts, frames and display formats, plus pictures and lines): a snapshot
// (AddUndo, and written only), loading one back (GetUndo), and copying then pasting 200
// objects; against pugixml parsing the same template XML and walking every attribute, and
// saving it.
// The counters give the memory of one snapshot, deflated and raw.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "bench/DesignerBigPage.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

struct TBigReport {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  TfrxPictureCache Cache;
  TBigReport() {
    frxClassStartup();
    frxEngineStartup();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    FillBigDesignerPage(Page);
    TMemoryStream ms;
    Report.SaveToStream(&ms);
    Xml = ms.Bytes();
    TList* all = Report.AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* p = ObjectAs<TfrxPictureView>(static_cast<TObject*>(all->Items(i)))) Cache.AddPicture(p);
  }
  std::string Xml;
};

TBigReport& Big() {
  static TBigReport r;
  return r;
}

void BM_Designer_AddUndo(benchmark::State& state) {
  TBigReport& r = Big();
  for (auto _ : state) {
    TfrxUndoBuffer buffer;
    buffer.AddUndo(&r.Report);
    state.counters["deflated_bytes"] = static_cast<double>(buffer.StoredSize());
    state.counters["raw_bytes"] = static_cast<double>(buffer.RawSize());
  }
}
BENCHMARK(BM_Designer_AddUndo)->Unit(benchmark::kMillisecond);

// Writing a snapshot alone: the last snapshot of a list is kept as written, so nothing is
// deflated.
void BM_Designer_SnapshotOnly(benchmark::State& state) {
  TBigReport& r = Big();
  for (auto _ : state) {
    TfrxUndoBuffer buffer;
    buffer.AddUndo(&r.Report);
  }
}
BENCHMARK(BM_Designer_SnapshotOnly)->Unit(benchmark::kMillisecond);

void BM_Designer_GetUndo(benchmark::State& state) {
  TBigReport& r = Big();
  TfrxUndoBuffer buffer;
  buffer.SetPictureCache(&r.Cache);
  buffer.AddUndo(&r.Report);
  buffer.AddUndo(&r.Report);
  for (auto _ : state) {
    buffer.GetUndo(&r.Report);
    state.PauseTiming();
    buffer.AddUndo(&r.Report);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Designer_GetUndo)->Unit(benchmark::kMillisecond);

void BM_Designer_CopyPaste200(benchmark::State& state) {
  TBigReport& r = Big();
  auto* page = static_cast<TfrxReportPage*>(r.Report.FindObject(u"Page1"));
  for (auto _ : state) {
    state.PauseTiming();
    TTestDesigner designer(&r.Report, page);
    TList* all = page->AllObjects();
    for (Integer i = 0, n = 0; i < all->Count() && n < 200; ++i) {
      auto* c = static_cast<TfrxComponent*>(all->Items(i));
      if (!c->Is<TfrxBand>()) {
        designer.SelectedObjects()->Add(c);
        ++n;
      }
    }
    TfrxClipboard clip(&designer);
    clip.SetPictureCache(&r.Cache);
    state.ResumeTiming();
    const String text = clip.CopyText();
    clip.PasteText(text);
    state.PauseTiming();
    for (Integer i = designer.SelectedObjects()->Count() - 1; i >= 0; --i)
      delete static_cast<TfrxComponent*>(designer.SelectedObjects()->Items(i));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Designer_CopyPaste200)->Unit(benchmark::kMillisecond);

void Walk(const pugi::xml_node& node, size_t& chars) {
  for (const pugi::xml_attribute& a : node.attributes()) chars += std::char_traits<char>::length(a.value());
  for (const pugi::xml_node& c : node.children()) Walk(c, chars);
}

void Peer_Pugixml_ParseAndWalk(benchmark::State& state) {
  const std::string& xml = Big().Xml;
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    size_t chars = 0;
    Walk(doc, chars);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(Peer_Pugixml_ParseAndWalk)->Unit(benchmark::kMillisecond);

struct TStringWriter : pugi::xml_writer {
  std::string Out;
  void write(const void* data, size_t size) override { Out.append(static_cast<const char*>(data), size); }
};

void Peer_Pugixml_Save(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(Big().Xml.data(), Big().Xml.size());
  for (auto _ : state) {
    TStringWriter w;
    doc.save(w);
    benchmark::DoNotOptimize(w.Out.size());
  }
}
BENCHMARK(Peer_Pugixml_Save)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
