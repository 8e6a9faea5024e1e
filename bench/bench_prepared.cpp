// The prepared document with a 1,000-page list report (40 bands of 5 text objects a page):
// - saving it as a prepared report file and loading it back, against pugixml writing and
//   parsing the same file (file_bytes gives the file's size, doc_heap_bytes the heap the
//   built document holds);
// - rebuilding pages without the page cache (pages_per_second);
// - drawing one page on a 96-dpi bitmap, against poppler rendering the same page at 96 dpi
//   from a PDF the platform's PDF canvas drew.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "bench/ListDocument.h"

#ifdef HAVE_POPPLER
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#endif

namespace {

constexpr int kPages = 1000, kBands = 40, kMemos = 5;

struct Document {
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::string Bytes;  // the document as a prepared report file
  double HeapBytes = 0;  // heap the built document holds (tree, source page, dictionary)

  Document() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->Engine()->SetFinalPass(true);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    TListSource source = AddListSource(Report.get(), kMemos, 140, true);
    const size_t heapBefore = mallinfo2().uordblks;
    PrepareListPages(Pages, source, kPages, kBands);
    HeapBytes = double(mallinfo2().uordblks) - double(heapBefore);
    TMemoryStream ms;
    Pages->SaveToStream(&ms);
    Bytes = ms.Bytes();
  }
};

Document& Doc() {
  static Document d;
  return d;
}

// --- save and load ----------------------------------------------------------------------

void BM_Fp3SaveLoad(benchmark::State& state) {
  Document& d = Doc();
  auto other = std::make_unique<TfrxReport>(nullptr);
  auto* loaded = ObjectAs<TfrxPreviewPages>(other->PreviewPages());
  size_t size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    d.Pages->SaveToStream(&out);
    size = static_cast<size_t>(out.Size());
    out.SetPosition(0);
    loaded->LoadFromStream(&out);
    benchmark::DoNotOptimize(loaded->Count());
  }
  state.counters["file_bytes"] = static_cast<double>(size);
  state.counters["doc_heap_bytes"] = d.HeapBytes;
}
BENCHMARK(BM_Fp3SaveLoad)->Unit(benchmark::kMillisecond);

void BM_Fp3SaveLoad_Pugixml(benchmark::State& state) {
  Document& d = Doc();
  pugi::xml_document src;
  src.load_buffer(d.Bytes.data(), d.Bytes.size());
  size_t size = 0;
  for (auto _ : state) {
    std::ostringstream out;
    src.save(out, "", pugi::format_raw);
    const std::string text = out.str();
    size = text.size();
    pugi::xml_document back;
    back.load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(back.first_child());
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Fp3SaveLoad_Pugixml)->Unit(benchmark::kMillisecond);

// --- rebuilding -----------------------------------------------------------------------------

void BM_RebuildPages(benchmark::State& state) {
  Document& d = Doc();
  d.Report->PreviewOptions()->FPagesInCache = 1;
  Integer i = 0;
  int64_t pages = 0;
  for (auto _ : state) {
    TfrxReportPage* p = d.Pages->GetPage(i);
    benchmark::DoNotOptimize(p);
    i = (i + 1) % kPages;  // every call misses the one-page cache
    ++pages;
  }
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RebuildPages)->Unit(benchmark::kMillisecond);

// --- drawing ---------------------------------------------------------------------------------

// One A4 page at 96 dpi.
constexpr int kW = 794, kH = 1123;

void BM_DrawPage(benchmark::State& state) {
  Document& d = Doc();
  d.Report->PreviewOptions()->FPagesInCache = 50;
  auto bmp = CreateWhiteBitmap(kW, kH);
  d.Pages->GetPage(7);
  for (auto _ : state) {
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(Rect(0, 0, kW, kH));
    d.Pages->DrawPage(7, bmp->Canvas(), 1, 1, 0, 0);
    benchmark::DoNotOptimize(bmp->Canvas()->Pixel(100, 100));
  }
  // How much of the page the drawing covered (text and frames), as a check that it drew.
  int64_t ink = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2) ink += bmp->Canvas()->Pixel(x, y) != clWhite;
  state.counters["ink_pixels_sampled"] = static_cast<double>(ink);
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);

#ifdef HAVE_POPPLER
void BM_DrawPage_Poppler(benchmark::State& state) {
  Document& d = Doc();
  const std::string file = (std::filesystem::temp_directory_path() / "fenwic-bench-page.pdf").string();
  {
    TPdfCanvas pdf(Utf8ToString(file), kW, kH, 96);
    d.Pages->DrawPage(7, &pdf, 1, 1, 0, 0);
    pdf.EndDoc();
  }
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file));
  if (!doc || doc->pages() < 1) {
    state.SkipWithError("poppler could not open the PDF");
    return;
  }
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  poppler::image img;
  for (auto _ : state) {
    img = renderer.render_page(page.get(), 96, 96);
    benchmark::DoNotOptimize(img.data());
  }
  int64_t ink = 0;
  if (img.is_valid() && img.format() == poppler::image::format_argb32)
    for (int y = 0; y < img.height() && y < kH; y += 2) {
      const auto* row = reinterpret_cast<const uint32_t*>(img.const_data() + y * img.bytes_per_row());
      for (int x = 0; x < img.width() && x < kW; x += 2) ink += (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
  state.counters["ink_pixels_sampled"] = static_cast<double>(ink);
  std::filesystem::remove(file);
}
BENCHMARK(BM_DrawPage_Poppler)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
