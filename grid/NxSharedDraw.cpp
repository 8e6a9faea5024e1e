/*
 * Forwards blending, gradient and bitmap drawing straight to TGraphicsProvider; only the clipping
 * call does work of its own, turning the rectangle into a region.
 */
#include "grid/NxSharedDraw.h"

#include <cmath>

#include "grid/NxSharedCommon.h"
#include "platform/rtl/SysUtils.h"

TColor Blend(TColor Color1, TColor Color2, Integer Amount) { return TGraphicsProvider::BlendColor(Color1, Color2, Amount); }

TColor BlendRatio(TColor Color1, TColor Color2, double Ratio) {
  return TGraphicsProvider::BlendColor(Color1, Color2, Ratio);
}

void FillVertGradient(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor) {
  TGraphicsProvider::DrawGradient(Canvas, Rect, FromColor, ToColor);
}

void DrawBitmap(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap) { TGraphicsProvider::DrawGlyph(Canvas, X, Y, Bitmap); }

void SetClipRect(TCanvas* Canvas, const TRect& Rect) {
  // With no canvas the call does nothing, so no region is built.
  if (!Canvas) return;
  TRegion r(Rect);
  Canvas->SelectClipRgn(&r);
}
