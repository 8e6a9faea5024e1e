// The chart object's benchmarks: FillSeries of 100,000 collected values (sorted, and with
// TopN), and drawing a chart view with 5 series of 1,000 points at preview scale. The
// reference for filling is the bare work underneath it: splitting the value texts, reading
// the numbers with strtod and a stable sort of the indexes, with no series at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxChart.h"
#include "report/model/frxChartHelpers.h"
#include "report/model/frxClass.h"

namespace {

constexpr int kValues = 100000;

struct TData {
  String Labels, Values;
  std::string Utf8Values;
  TData() {
    for (int i = 0; i < kValues; ++i) {
      Labels += u";P" + IntToStr(i);
      const String v = IntToStr((i * 7919) % 100003) + u"." + IntToStr(i % 10);
      Values += u";" + v;
    }
    Utf8Values = StringToUtf8(Values);
  }
};

const TData& Data() {
  static const TData d;
  return d;
}

struct TFillRig {
  TfrxChartView View{nullptr};
  TfrxSeriesItem* Item;
  explicit TFillRig(TfrxChartSeries Kind) {
    frxClassStartup();
    View.AddSeries(Kind);
    Item = View.SeriesData()->Items(0);
    Item->SetValues(1, Data().Labels);
    Item->SetValues(2, Data().Values);
  }
};

void BM_FillSeriesSorted100k(benchmark::State& state) {
  TFillRig r(csBar);
  r.Item->SetSortOrder(soDescending);
  for (auto _ : state) {
    FillSeries(r.View.Chart()->Series(0), r.Item);
    benchmark::DoNotOptimize(r.View.Chart()->Series(0)->Count());
  }
}
BENCHMARK(BM_FillSeriesSorted100k)->Unit(benchmark::kMillisecond);

void BM_FillSeriesTopN100k(benchmark::State& state) {
  TFillRig r(csPie);
  r.Item->SetTopN(10);
  r.Item->SetTopNCaption(u"Other");
  for (auto _ : state) {
    FillSeries(r.View.Chart()->Series(0), r.Item);
    benchmark::DoNotOptimize(r.View.Chart()->Series(0)->Count());
  }
}
BENCHMARK(BM_FillSeriesTopN100k)->Unit(benchmark::kMillisecond);

// The reference: split, strtod and a stable sort of 100,000 values.
void BM_ReferenceSplitParseSort100k(benchmark::State& state) {
  const std::string& text = Data().Utf8Values;
  for (auto _ : state) {
    std::vector<std::string> parts;
    size_t start = 1;
    while (start < text.size()) {
      size_t p = text.find(';', start);
      if (p == std::string::npos) p = text.size();
      parts.emplace_back(text, start, p - start);
      start = p + 1;
    }
    std::vector<double> keys(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) keys[i] = std::strtod(parts[i].c_str(), nullptr);
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_ReferenceSplitParseSort100k)->Unit(benchmark::kMillisecond);

// A chart view of 5 line series of 1,000 points each (fixed data), drawn at preview scale
// (the view 700 x 400 report units at 100 %) onto a bitmap: filling and drawing.
void BM_DrawChartView5x1000(benchmark::State& state) {
  frxClassStartup();
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* v = new TfrxChartView(page);
  v->SetBounds(0, 0, 700, 400);
  for (int s = 0; s < 5; ++s) {
    v->AddSeries(csLine);
    TfrxSeriesItem* item = v->SeriesData()->Items(s);
    item->SetDataType(dtFixedData);
    String labels, values;
    for (int i = 0; i < 1000; ++i) {
      labels += (i ? u";" : u"") + IntToStr(i);
      values += (i ? u";" : u"") + IntToStr(100 * s + (i * 37) % 91);
    }
    item->SetSource(1, labels);
    item->SetSource(2, values);
  }
  v->GetData();
  TBitmap target(720, 420, pf32bit);
  for (auto _ : state) {
    v->Draw(target.Canvas(), 1, 1, 0, 0);
    benchmark::DoNotOptimize(target.Canvas()->Pixel(350, 200));
  }
}
BENCHMARK(BM_DrawChartView5x1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
