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

// 2,000 filled figures (rectangles, ellipses, rounded rectangles and diamonds) in cells of
// 50 x 40 pixels, outlined with a pen of the given width (argument).
void BM_FiguresPage(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  c->Pen()->SetWidth(Integer(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      const int x = 20 + (i % 48) * 50, y = 20 + (i / 48) * 40;
      c->Brush()->SetColor(i % 3 ? clSkyBlue : clInfoBk);
      switch (i % 4) {
        case 0: c->Rectangle(x, y, x + 44, y + 34); break;
        case 1: c->Ellipse(x, y, x + 44, y + 34); break;
        case 2: c->RoundRect(x, y, x + 44, y + 34, 12, 12); break;
        default: c->Polygon(std::vector<TPoint>{{x + 22, y}, {x + 43, y + 17}, {x + 22, y + 33}, {x, y + 17}}); break;
      }
    }
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FiguresPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 400 diagonal lines 12 pixels thick, each drawn as 12 one-pixel lines side by side (the
// way report frames draw thick dashed and diagonal lines).
void BM_ThickDiagonalsAsHairlines(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    for (int i = 0; i < 400; ++i) {
      const int x = 40 + (i % 20) * 120, y = 40 + (i / 20) * 170;
      for (int d = -6; d < 6; ++d) {
        c->MoveTo(x, y + d);
        c->LineTo(x + 100, y + 150 + d);
      }
    }
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_ThickDiagonalsAsHairlines)->Unit(benchmark::kMillisecond);

// The same thick lines as a report view draws them: 12 one-pixel lines side by side across
// the line's minor axis, one after another (argument 0) and as one ParallelLines band (1).
void BM_ThickDiagonalsParallelLines(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  for (auto _ : state) {
    for (int i = 0; i < 400; ++i) {
      const int x = 40 + (i % 20) * 120, y = 40 + (i / 20) * 170;
      if (state.range(0)) {
        c->ParallelLines(x, y, x + 100, y + 150, -6, 5, false);
      } else {
        for (int d = -6; d < 6; ++d) {
          c->MoveTo(x + d, y);
          c->LineTo(x + 100 + d, y + 150);
        }
      }
    }
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_ThickDiagonalsParallelLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 200 pictures of 64 x 48 pixels stretched to 187 x 125 on the page: 24-bit bitmaps, and
// 32-bit pictures with alpha recorded into a display list and replayed (argument 1).
void BM_PicturesPage(benchmark::State& state) {
  TBitmap page(kPageW, kPageH, pfDevice);
  TBitmap picture(64, 48, state.range(0) ? pf32bit : pf24bit);
  for (int y = 0; y < 48; ++y) {
    Byte* row = picture.ScanLine(y);
    for (int x = 0; x < 64; ++x) {
      Byte* p = row + x * (state.range(0) ? 4 : 3);
      p[0] = Byte(x * 4);
      p[1] = Byte(y * 5);
      p[2] = 128;
      if (state.range(0)) p[3] = Byte(x < 8 ? 0 : 255);
    }
  }
  TPngImage png;
  png.Assign(&picture);
  auto draw = [&](TCanvas* c) {
    for (int i = 0; i < 200; ++i) {
      const TRect r = Bounds(15 + (i % 10) * 246, 15 + (i / 10) * 170, 187, 125);
      if (state.range(0)) c->StretchDraw(r, &png);
      else c->StretchDraw(r, &picture);
    }
  };
  for (auto _ : state) {
    if (state.range(0)) {
      TMetafile mf;
      {
        TMetafileCanvas mc(&mf);
        draw(&mc);
      }
      mf.Play(page.Canvas(), 1, 1, 0, 0);
    } else {
      draw(page.Canvas());
    }
    benchmark::DoNotOptimize(page.Canvas()->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PicturesPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
