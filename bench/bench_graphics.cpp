// Graphics benchmarks: an A4 page at 300 dpi (2480 x 3508 pixels) filled and written on,
// and a page of 500 text runs recorded into a display list and replayed.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr int kPageW = 2480, kPageH = 3508;

String RunText(int i) { return u"Line " + Utf8ToString(std::to_string(i)) + u": The quick brown fox jumps over the lazy dog"; }

void DrawPage(TCanvas* c) {
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-42);  // 10 points at 300 dpi
  c->Brush()->SetStyle(bsClear);
  for (int i = 0; i < 500; ++i) {
    int col = i / 100, row = i % 100;
    c->TextOut(100 + col * 450, 100 + row * 33, RunText(i));
  }
}

void BM_FillPage(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, kPageW, kPageH));
    c->Brush()->SetColor(clSilver);
    for (int i = 0; i < 100; ++i) c->FillRect(Rect(100, 100 + i * 33, 2380, 120 + i * 33));
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPage)->Unit(benchmark::kMillisecond);

// A jagged data line of 2000 points with a 2-pixel pen across the page, and a grid of
// one-pixel vertical lines: the strokes that cost most per point.
void BM_WideJaggedPolyline2000(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  std::vector<TPoint> pts;
  unsigned seed = 7;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    pts.push_back({100 + i, 100 + int((seed >> 8) % 3000)});
  }
  c->Pen()->SetWidth(2);
  for (auto _ : state) {
    c->Polyline(pts);
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
}
BENCHMARK(BM_WideJaggedPolyline2000)->Unit(benchmark::kMillisecond);

void BM_VerticalHairlines500(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) {
      c->MoveTo(100 + i * 4, 100);
      c->LineTo(100 + i * 4, 3400);
    }
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
}
BENCHMARK(BM_VerticalHairlines500)->Unit(benchmark::kMillisecond);

void BM_TextPage500Runs(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, kPageW, kPageH));
    DrawPage(c);
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TextPage500Runs)->Unit(benchmark::kMillisecond);

void BM_RecordPage500Runs(benchmark::State& state) {
  for (auto _ : state) {
    TMetafile mf;
    {
      TMetafileCanvas mc(&mf);
      DrawPage(&mc);
    }
    benchmark::DoNotOptimize(mf.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RecordPage500Runs)->Unit(benchmark::kMillisecond);

void BM_ReplayPage500Runs(benchmark::State& state) {
  TMetafile mf;
  mf.SetWidth(kPageW);
  mf.SetHeight(kPageH);
  {
    TMetafileCanvas mc(&mf);
    DrawPage(&mc);
  }
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    mf.Draw(c, Rect(0, 0, kPageW, kPageH));
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ReplayPage500Runs)->Unit(benchmark::kMillisecond);

void BM_ReplayPageScaledToScreen(benchmark::State& state) {
  TMetafile mf;
  mf.SetWidth(kPageW);
  mf.SetHeight(kPageH);
  {
    TMetafileCanvas mc(&mf);
    DrawPage(&mc);
  }
  TBitmap page(794, 1123, pfDevice);  // the page at 96 dpi, as a preview shows it
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    mf.Draw(c, Rect(0, 0, 794, 1123));
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ReplayPageScaledToScreen)->Unit(benchmark::kMillisecond);

void BM_MeasureText(benchmark::State& state) {
  TCanvas c;
  c.Font()->SetName(u"Arial");
  c.Font()->SetHeight(-83);
  String t = RunText(123);
  std::vector<Integer> ext(t.size());
  for (auto _ : state) {
    TSize sz;
    c.GetTextExtentExPoint(t, -1, nullptr, ext.data(), sz);
    benchmark::DoNotOptimize(sz);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureText);

}  // namespace

BENCHMARK_MAIN();
