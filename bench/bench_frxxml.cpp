// Writing and reading back an XML document of 100,000 elements with 10 attributes each, with
// the report library's XML tree and with pugixml on the same data. The counters give the
// bytes allocated while reading the document back (the memory the loaded tree holds).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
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

void BuildPugi(pugi::xml_document& doc) {
  pugi::xml_node root = doc.append_child("Report");
  for (int e = 0; e < kElements; ++e) {
    pugi::xml_node n = root.append_child("TfrxMemoView");
    for (int a = 0; a < kAttributes; ++a)
      n.append_attribute(AttrName(a).c_str()).set_value(AttrValue(e, a).c_str());
  }
}

void BM_FrxXML_WriteRead(benchmark::State& state) {
  TfrxXMLDocument doc;
  BuildFrx(doc);
  long long bytes = 0, memory = 0;
  for (auto _ : state) {
    TMemoryStream ms;
    doc.SaveToStream(&ms);
    bytes = ms.Size();
    ms.SetPosition(0);
    long long before = gAllocated.load();
    TfrxXMLDocument back;
    back.LoadFromStream(&ms);
    memory = gAllocated.load() - before;
    benchmark::DoNotOptimize(back.Root()->Count());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tree_alloc_bytes"] = static_cast<double>(memory);
}
BENCHMARK(BM_FrxXML_WriteRead)->Unit(benchmark::kMillisecond);

// The two halves separately.
void BM_FrxXML_Write(benchmark::State& state) {
  TfrxXMLDocument doc;
  BuildFrx(doc);
  for (auto _ : state) {
    TMemoryStream ms;
    doc.SaveToStream(&ms);
    benchmark::DoNotOptimize(ms.Size());
  }
}
BENCHMARK(BM_FrxXML_Write)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_FrxXML_Read)->Unit(benchmark::kMillisecond);

void BM_Pugixml_WriteRead(benchmark::State& state) {
  pugi::xml_document doc;
  BuildPugi(doc);
  long long bytes = 0, memory = 0;
  for (auto _ : state) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    std::string text = out.str();
    bytes = static_cast<long long>(text.size());
    long long before = gAllocated.load();
    pugi::xml_document back;
    back.load_buffer(text.data(), text.size());
    memory = gAllocated.load() - before;
    benchmark::DoNotOptimize(back.first_child());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tree_alloc_bytes"] = static_cast<double>(memory);
}
BENCHMARK(BM_Pugixml_WriteRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
