#pragma once
// The colour a report object drew at one pixel of a test bitmap, as an RGB colour.
#include "platform/graphics/Graphics.h"

namespace modeltest {

inline TColor PixelAt(TBitmap* b, Integer x, Integer y) { return TColor(ColorToRGB(b->Canvas()->Pixel(x, y))); }

}  // namespace modeltest
