#pragma once
// Shared by the chart tests: a chart reduced to its plot (no title, legend, frame, grid,
// bevel or margins) and pixel helpers.
#include <memory>

#include "platform/chart/Chart.h"
#include "platform/graphics/Graphics.h"

namespace charttest {

inline void MakePlain(TCustomChart& c) {
  c.Title()->Text()->Clear();
  c.Legend()->SetVisible(false);
  c.SetView3D(false);
  c.Frame()->SetVisible(false);
  c.SetBevelOuter(bvNone);
  c.SetMarginLeft(0);
  c.SetMarginTop(0);
  c.SetMarginRight(0);
  c.SetMarginBottom(0);
  for (TChartAxis* a : {c.LeftAxis(), c.RightAxis(), c.TopAxis(), c.BottomAxis()}) a->Grid()->SetVisible(false);
}

inline std::unique_ptr<TBitmap> Render(TCustomChart& c, Integer w, Integer h) {
  auto bmp = CreateWhiteBitmap(w, h);
  c.Draw(bmp->Canvas(), Rect(0, 0, w, h));
  return bmp;
}

inline TColor PixelAt(TBitmap& b, Integer x, Integer y) { return b.Canvas()->Pixel(x, y) & 0xFFFFFF; }

}  // namespace charttest
