// Writing and reading back an XML document of 100,000 elements with 10 attributes each, with
// the report library's XML tree and with pugixml on the same data. The counters give the heap
// the tree read back holds (tree_heap_bytes) and the bytes allocated while reading it
// (read_alloc_bytes, temporaries included).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>
#include <string>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxXML.h"

namespace {
std::atomic<long long> gAllocated{0};
}

void* operator new(std::size_t n) {
  gAllocated.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void* CountingAlloc(size_t n) {
  gAllocated.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  return std::malloc(n);
}
void CountingFree(void* p) { std::free(p); }
const bool kPugiCounts = (pugi::set_memory_management_functions(CountingAlloc, CountingFree), true);

constexpr int kElements = 100000;
constexpr int kAttributes = 10;

std::string AttrName(int a) { return "Attr" + std::to_string(a); }
std::string AttrValue(int e, int a) { return "value " + std::to_string(e) + "-" + std::to_string(a) + " & \"q\""; }

void BuildFrx(TfrxXMLDocument& doc) {
  doc.Root()->SetName(u"Report");
  String names[kAttributes];
  for (int a = 0; a < kAttributes; ++a) names[a] = Utf8ToString(AttrName(a));
  for (int e = 0; e < kElements; ++e) {
    TfrxXMLItem* item = doc.Root()->Add(u"TfrxMemoView");
    for (int a = 0; a < kAttributes; ++a) item->SetProp(names[a], Utf8ToString(AttrValue(e, a)));
  }
}

// pugixml writes into a text of its own through a writer that appends, as our writer fills its
// memory stream: no stream buffer copied once more into the text.
struct TStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

std::string SavePugi(const pugi::xml_document& doc) {
  TStringWriter w;
  doc.save(w, "", pugi::format_raw);
  return std::move(w.Text);
}

void BuildPugi(pugi::xml_document& doc) {
  pugi::xml_node root = doc.append_child("Report");
  for (int e = 0; e < kElements; ++e) {
    pugi::xml_node n = root.append_child("TfrxMemoView");
    for (int a = 0; a < kAttributes; ++a)
      n.append_attribute(AttrName(a).c_str()).set_value(AttrValue(e, a).c_str());
  }
}

// Heap in use (bytes held by live allocations, malloc's own overhead included), so that the
// figure is what a loaded tree keeps, whichever allocator calls it makes on the way.
long long HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
}

// Write and read back. Each library runs the same number of timed iterations; the cold figure
// is the first write and read of the process for that library (the fresh tree's page faults
// included), the warm figure comes after one untimed round.
constexpr int kWarmIterations = 5;

void FrxWriteRead(benchmark::State& state, bool warmUp) {
  TfrxXMLDocument doc;
  BuildFrx(doc);
  long long bytes = 0, memory = 0, allocated = 0;
  auto round = [&](bool timed) {
    TMemoryStream ms;
    doc.SaveToStream(&ms);
    bytes = ms.Size();
    ms.SetPosition(0);
    if (timed) state.PauseTiming();
    const long long heap = HeapInUse(), count = gAllocated.load();
    if (timed) state.ResumeTiming();
    TfrxXMLDocument back;
    back.LoadFromStream(&ms);
    if (timed) state.PauseTiming();
    memory = HeapInUse() - heap;
    allocated = gAllocated.load() - count;
    if (timed) state.ResumeTiming();
    benchmark::DoNotOptimize(back.Root()->Count());
  };
  if (warmUp) round(false);
  for (auto _ : state) round(true);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tree_heap_bytes"] = static_cast<double>(memory);
  state.counters["read_alloc_bytes"] = static_cast<double>(allocated);
}

void PugiWriteRead(benchmark::State& state, bool warmUp) {
  pugi::xml_document doc;
  BuildPugi(doc);
  long long bytes = 0, memory = 0, allocated = 0;
  auto round = [&](bool timed) {
    std::string text = SavePugi(doc);
    bytes = static_cast<long long>(text.size());
    if (timed) state.PauseTiming();
    const long long heap = HeapInUse(), count = gAllocated.load();
    if (timed) state.ResumeTiming();
    pugi::xml_document back;
    back.load_buffer(text.data(), text.size());
    if (timed) state.PauseTiming();
    memory = HeapInUse() - heap;
    allocated = gAllocated.load() - count;
    if (timed) state.ResumeTiming();
    benchmark::DoNotOptimize(back.first_child());
  };
  if (warmUp) round(false);
  for (auto _ : state) round(true);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tree_heap_bytes"] = static_cast<double>(memory);
  state.counters["read_alloc_bytes"] = static_cast<double>(allocated);
}

void BM_FrxXML_WriteRead_Cold(benchmark::State& state) { FrxWriteRead(state, false); }
void BM_Pugixml_WriteRead_Cold(benchmark::State& state) { PugiWriteRead(state, false); }
void BM_FrxXML_WriteRead_Warm(benchmark::State& state) { FrxWriteRead(state, true); }
void BM_Pugixml_WriteRead_Warm(benchmark::State& state) { PugiWriteRead(state, true); }
BENCHMARK(BM_FrxXML_WriteRead_Cold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pugixml_WriteRead_Cold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FrxXML_WriteRead_Warm)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);
BENCHMARK(BM_Pugixml_WriteRead_Warm)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);

// The two halves separately (warm).
void BM_FrxXML_Write(benchmark::State& state) {
  TfrxXMLDocument doc;
  BuildFrx(doc);
  for (auto _ : state) {
    TMemoryStream ms;
    doc.SaveToStream(&ms);
    benchmark::DoNotOptimize(ms.Size());
  }
}
BENCHMARK(BM_FrxXML_Write)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);

void BM_Pugixml_Write(benchmark::State& state) {
  pugi::xml_document doc;
  BuildPugi(doc);
  for (auto _ : state) {
    const std::string text = SavePugi(doc);
    benchmark::DoNotOptimize(text.size());
  }
}
BENCHMARK(BM_Pugixml_Write)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);

void BM_FrxXML_Read(benchmark::State& state) {
  TfrxXMLDocument doc;
  BuildFrx(doc);
  TMemoryStream ms;
  doc.SaveToStream(&ms);
  for (auto _ : state) {
    ms.SetPosition(0);
    TfrxXMLDocument back;
    back.LoadFromStream(&ms);
    benchmark::DoNotOptimize(back.Root()->Count());
  }
}
BENCHMARK(BM_FrxXML_Read)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);

void BM_Pugixml_Read(benchmark::State& state) {
  pugi::xml_document doc;
  BuildPugi(doc);
  const std::string text = SavePugi(doc);
  for (auto _ : state) {
    pugi::xml_document back;
    back.load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(back.first_child());
  }
}
BENCHMARK(BM_Pugixml_Read)->Unit(benchmark::kMillisecond)->Iterations(kWarmIterations);

}  // namespace

BENCHMARK_MAIN();
