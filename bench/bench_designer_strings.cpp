// The designer's string table: adding its built-in table (848 entries) over the report
// library's, and 100,000 lookups by number and by key, against a QHash<QString, QString> of
// the same entries looked up the same way (keys ignore case, so both sides upper-case the key)
// in the same run.
#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "report/designer/frxrcDesgn.h"
#include "report/model/frxRes.h"

namespace {

// Lookups per timed iteration. The four lookup cases share it, so their times and item rates
// compare directly.
constexpr int kLookups = 100000;

// Keys and Texts run in parallel, one pair per element. Numbers holds just the keys that start
// with a digit, so its indexes don't match theirs.
struct Entries {
  std::vector<String> Keys, Texts;
  std::vector<Integer> Numbers;
};

// The table's entries, read once with platform/xml.
const Entries& TableEntries() {
  // The static local is filled on the first call. The lookup cases make that call during setup,
  // which keeps the parsing out of their timed loops.
  static const Entries e = [] {
    Entries r;
    TXMLDocument doc;
    doc.LoadFromBytes(frxDesignerStringTable());
    for (TXMLNode n : doc.DocumentElement().ChildNodes()) {
      // Child nodes can also be whitespace or comments, which carry no attributes to read.
      if (n.NodeType() != ntElement) continue;
      const String key = n.GetAttribute(u"Name");
      r.Keys.push_back(key);
      r.Texts.push_back(n.GetAttribute(u"Text"));
      // Testing the first character keeps named keys away from StrToInt; the empty test must come
      // first because key[0] is read next.
      if (!key.empty() && key[0] >= u'0' && key[0] <= u'9') r.Numbers.push_back(StrToInt(key));
    }
    return r;
  }();
  return e;
}

// Adds the library's table first and the designer's over it, the same order that AddDesignerTable
// times.
std::unique_ptr<TfrxResources> FilledTable() {
  auto t = std::make_unique<TfrxResources>();
  t->AddXML(AnsiString(FindReportResource("frxrcClass")));
  t->AddXML(AnsiString(frxDesignerStringTable()));
  return t;
}

void AddDesignerTable(benchmark::State& state) {
  const AnsiString library(FindReportResource("frxrcClass")), designer(frxDesignerStringTable());
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration needs a new table holding the library's entries alone; reusing one would time
    // adding entries that are already there.
    auto t = std::make_unique<TfrxResources>();
    t->AddXML(library);
    state.ResumeTiming();
    t->AddXML(designer);
    benchmark::DoNotOptimize(t.get());
    state.PauseTiming();
    // Destroyed while the timer is paused, so freeing the table isn't counted.
    t.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(AddDesignerTable)->Unit(benchmark::kMillisecond);

void LookupByNumber(benchmark::State& state) {
  auto t = FilledTable();
  const std::vector<Integer>& numbers = TableEntries().Numbers;
  for (auto _ : state) {
    size_t total = 0;
    // The modulo cycles through the numbers and needs at least one. Summing the sizes uses every
    // result, so the lookups can't be optimized away.
    for (int i = 0; i < kLookups; ++i) total += t->GetTextById(numbers[static_cast<size_t>(i) % numbers.size()]).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(LookupByNumber)->Unit(benchmark::kMillisecond);

void LookupByKey(benchmark::State& state) {
  auto t = FilledTable();
  const std::vector<String>& keys = TableEntries().Keys;
  for (auto _ : state) {
    size_t total = 0;
    // With 848 keys, 100,000 lookups make 117 full passes and 784 more.
    for (int i = 0; i < kLookups; ++i) total += t->Get(keys[static_cast<size_t>(i) % keys.size()]).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(LookupByKey)->Unit(benchmark::kMillisecond);

// Holds the designer's entries alone, under upper-cased keys. Inserting a repeated key replaces
// the earlier text.
QHash<QString, QString> PeerHash() {
  const Entries& e = TableEntries();
  QHash<QString, QString> h;
  for (size_t i = 0; i < e.Keys.size(); ++i)
    h.insert(QString::fromUtf16(e.Keys[i].data(), static_cast<qsizetype>(e.Keys[i].size())).toUpper(),
             QString::fromUtf16(e.Texts[i].data(), static_cast<qsizetype>(e.Texts[i].size())));
  return h;
}

void Peer_LookupByNumber(benchmark::State& state) {
  const QHash<QString, QString> h = PeerHash();
  const std::vector<Integer>& numbers = TableEntries().Numbers;
  for (auto _ : state) {
    qsizetype total = 0;
    for (int i = 0; i < kLookups; ++i)
      total += h.value(QString::number(numbers[static_cast<size_t>(i) % numbers.size()])).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(Peer_LookupByNumber)->Unit(benchmark::kMillisecond);

void Peer_LookupByKey(benchmark::State& state) {
  const QHash<QString, QString> h = PeerHash();
  // Converted to QString before timing, so the loop pays just for upper-casing and the hash
  // lookup.
  std::vector<QString> keys;
  for (const String& k : TableEntries().Keys)
    keys.push_back(QString::fromUtf16(k.data(), static_cast<qsizetype>(k.size())));
  for (auto _ : state) {
    qsizetype total = 0;
    for (int i = 0; i < kLookups; ++i) total += h.value(keys[static_cast<size_t>(i) % keys.size()].toUpper()).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(Peer_LookupByKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
