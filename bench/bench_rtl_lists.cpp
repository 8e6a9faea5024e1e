// TStringList with 100,000 entries: unsorted adds then Sort, adds into a sorted list, IndexOf on
// a sorted list and a CommaText round trip.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

namespace {
constexpr int kCount = 100000;

const std::vector<String>& Words() {
  static const std::vector<String> words = [] {
    // The constant seed gives the same words on every run, so timings can be compared.
    std::mt19937 rng(12345);
    // The entries with a space or a comma make CommaText quote some words, and the Cyrillic and
    // capitalised ones give the comparisons more than lower-case ASCII to deal with.
    const char16_t* syllables[] = {u"ka", u"lo", u"mi", u"ne", u"ru", u"та", u"ко", u"ми", u"Ab", u"Zy", u" x", u"q,"};
    std::vector<String> w;
    w.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      String s;
      int n = 2 + static_cast<int>(rng() % 5);
      for (int k = 0; k < n; ++k) s += syllables[rng() % 12];
      s += IntToStr(static_cast<Int64>(rng() % 1000));
      w.push_back(std::move(s));
    }
    return w;
  }();
  return words;
}

void BM_AddThenSort(benchmark::State& state) {
  const auto& w = Words();
  for (auto _ : state) {
    TStringList l;
    // Argument 0 sorts without regard to case, argument 1 with it.
    l.SetCaseSensitive(state.range(0) != 0);
    for (auto& s : w) l.Add(s);
    l.Sort();
    benchmark::DoNotOptimize(l.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AddThenSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AddSorted(benchmark::State& state) {
  const auto& w = Words();
  for (auto _ : state) {
    TStringList l;
    // Sorting is switched on while the list is empty, so each Add has to find its place.
    // Duplicates are accepted because the random words may repeat and every one should be stored.
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    for (auto& s : w) l.Add(s);
    benchmark::DoNotOptimize(l.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AddSorted)->Unit(benchmark::kMillisecond);

void BM_IndexOfSorted(benchmark::State& state) {
  const auto& w = Words();
  TStringList l;
  for (auto& s : w) l.Add(s);
  // The list is filled first and sorted once here, outside the timing, so the loop measures
  // lookups only.
  l.SetSorted(true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(l.IndexOf(w[i]));
    // 7919 shares no factor with 100,000, so the index visits every word before repeating while
    // jumping about the list: 0, 7919, up to 95028, then 2947.
    i = (i + 7919) % w.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexOfSorted);

void BM_CommaTextRoundTrip(benchmark::State& state) {
  const auto& w = Words();
  TStringList l;
  for (auto& s : w) l.Add(s);
  for (auto _ : state) {
    String text = l.CommaText();
    TStringList r;
    r.SetCommaText(text);
    benchmark::DoNotOptimize(r.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CommaTextRoundTrip)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
