// Text objects over the text layout: the height of 100,000 texts measured through text
// objects against the bare layout object doing the same work in the same run, and a
// 20,000-line text object split across pages part by part.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

namespace {

// 100,000 texts of one to four lines of words of varied length (a fixed sequence).
const std::vector<String>& Texts() {
  static const std::vector<String> texts = [] {
    std::vector<String> r;
    r.reserve(100000);
    unsigned seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 100000; ++i) {
      String t;
      const int lines = 1 + next() % 4;
      for (int l = 0; l < lines; ++l) {
        const int words = 1 + next() % 9;
        for (int w = 0; w < words; ++w) {
          const int len = 1 + next() % 10;
          for (int k = 0; k < len; ++k) t += Char(u'a' + next() % 26);
          t += u' ';
        }
        t += u"\r\n";
      }
      r.push_back(t);
    }
    return r;
  }();
  return texts;
}

struct Model {
  Model() { frxClassStartup(); }
};

void EnsureModel() { static Model m; }

// The bare layout object: the calls a text object makes to measure its height.
void BM_LayoutCalcHeight(benchmark::State& state) {
  EnsureModel();
  const auto& texts = Texts();
  TfrxDrawText* d = frxSharedDrawText();
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(10);
  TStringList lines;
  const TRect r = Rect(2, 1, 157, 1002);  // the text rectangle of the object below
  for (auto _ : state) {
    Extended sum = 0;
    for (const String& t : texts) {
      d->Lock();
      d->SetUseDefaultCharset(false);
      d->SetFont(&font);
      d->SetOptions(true, false, false, false, true, true, 0);
      d->SetGaps(0, 0, 2);
      d->SetDimensions(1, 1, 1, r, r);
      lines.SetText(t);
      d->SetText(&lines);
      sum += d->CalcHeight();
      d->Unlock();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_LayoutCalcHeight)->Unit(benchmark::kMillisecond);

// The same texts through a text object of 150 x 1000 units.
void BM_MemoCalcHeight(benchmark::State& state) {
  EnsureModel();
  const auto& texts = Texts();
  TfrxMemoView memo(nullptr);
  memo.SetBounds(0, 0, 158, 1002);
  for (auto _ : state) {
    Extended sum = 0;
    for (const String& t : texts) {
      memo.SetText(t);
      sum += memo.CalcHeight();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_MemoCalcHeight)->Unit(benchmark::kMillisecond);

// A 20,000-line text split into pages of 1,000 units.
void BM_MemoSplit20000Lines(benchmark::State& state) {
  EnsureModel();
  String text;
  for (int i = 0; i < 20000; ++i) text += u"Line " + IntToStr(i) + u" of a long text that is split across pages\r\n";
  TfrxMemoView memo(nullptr);
  memo.SetBounds(0, 0, 400, 1000);
  Integer parts = 0;
  for (auto _ : state) {
    memo.SetText(text);
    memo.SetHeight(1000);
    memo.InitPart();
    parts = 0;
    while (!memo.PartMemo().empty()) {
      memo.SetHeight(1000);
      benchmark::DoNotOptimize(memo.DrawPart());
      ++parts;
    }
  }
  state.counters["parts"] = parts;
}
BENCHMARK(BM_MemoSplit20000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
