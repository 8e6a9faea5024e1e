#pragma once
// The small drawing set the header painters use: blending, a vertical gradient, bitmaps with
// per-pixel alpha and clipping to a rectangle.
#include "platform/graphics/Graphics.h"

// (Amount x Color1 + (255 - Amount) x Color2) / 256 per channel; Amount must lie in 0..255.
TColor Blend(TColor Color1, TColor Color2, Integer Amount);
// round(Color2 x Ratio + Color1 x (1 - Ratio)) per channel, halves to even.
TColor BlendRatio(TColor Color1, TColor Color2, double Ratio);
void FillVertGradient(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);
void DrawBitmap(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap);
void SetClipRect(TCanvas* Canvas, const TRect& Rect);
