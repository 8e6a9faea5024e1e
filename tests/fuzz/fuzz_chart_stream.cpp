// Chart streams (the "Chart" property of chart report objects in templates): read into a
// chart, drawn on a bitmap and into a metafile, and written again.
#include "platform/chart/Chart.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TChart* chart = new TChart(nullptr);  // one control for all inputs
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    try {
      ReadChartStream(chart, &ms);
    } catch (const EReadError&) {
      // The answer to a bad stream; the chart must now be empty.
      if (chart->SeriesCount() != 0 || chart->ComponentCount() != 0) __builtin_trap();
      return;
    }
    for (Integer i = 0; i < chart->SeriesCount(); ++i) {
      TChartSeries* s = chart->Series(i);
      s->Add(3, u"a");
      s->Add(-1, u"b");
      s->AddNull(u"c");
      s->AddXY(2, 5, u"d");
    }
    TBitmap bmp;
    bmp.SetSize(64, 48);
    chart->Draw(bmp.Canvas(), TRect{0, 0, 64, 48});
    chart->CreateMetafile(TRect{0, 0, 40, 30});
    TMemoryStream out;
    WriteChartStream(chart, &out);
  });
  return 0;
}

// Allocations the font configuration library makes once per process and never frees are
// not the chart's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\n"; }
