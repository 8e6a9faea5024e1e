// A line too wide for its box cut to end in "...": DrawText with DT_END_ELLIPSIS (and
// DT_WORD_ELLIPSIS) of a single line of 100, 1,000 and 10,000 characters of words, Arial
// 10 pt into a box 200 pixels wide on a small bitmap, as a grid cell or a label draws it.
#include <benchmark/benchmark.h>

#include "platform/graphics/Graphics.h"

namespace {

String Words(int64_t length) {
  static const char16_t* kWords[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur",
                                     u"adipiscing", u"elit", u"sed", u"eiusmod", u"tempor"};
  String s;
  for (size_t i = 0; int64_t(s.size()) < length; ++i) {
    if (!s.empty()) s += u' ';
    s += kWords[i % std::size(kWords)];
  }
  s.resize(size_t(length));
  return s;
}

void Cut(benchmark::State& state, Cardinal flag) {
  TBitmap bitmap(220, 20, pf32bit);
  TCanvas* c = bitmap.Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(10);
  c->Brush()->SetStyle(bsClear);
  const String line = Words(state.range(0));
  for (auto _ : state) {
    String text = line;
    TRect r = Rect(0, 0, 200, 20);
    c->DrawText(text, r, DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING | flag);
    benchmark::DoNotOptimize(text.size());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawText_EndEllipsis(benchmark::State& state) { Cut(state, DT_END_ELLIPSIS); }
BENCHMARK(BM_DrawText_EndEllipsis)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawText_WordEllipsis(benchmark::State& state) { Cut(state, DT_WORD_ELLIPSIS); }
BENCHMARK(BM_DrawText_WordEllipsis)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
