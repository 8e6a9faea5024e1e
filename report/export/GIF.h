#pragma once
// The GIF writer of the exports: one 8-bit bitmap as a GIF89a stream (global colour table of
// 256 entries, a graphic control extension, the comment "DiraZezari", one image) with an LZW
// coder of its own.
#include <cstddef>
#include <functional>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

// Converts Bitmap in place to 8 bits per pixel and writes it as one GIF89a image at the
// stream's position. A bitmap of at most 256 colours keeps them exactly; a bitmap of more
// colours gets a median-cut palette and every pixel the nearest colour of it. An 8-bit bitmap
// is written with its own palette and indices. Raises EInvalidGraphic for a bitmap without
// pixels or with a side above 65535 (the format keeps 16 bits).
void GIFWriteBitmap(TStream* Stream, TBitmap* Bitmap);

// The LZW coder of GIFWriteBitmap: codes the Width x Height pixels of an 8-bit picture (row 0
// first, RowOf(y) giving the Width bytes of row y) with the initial code size InitCodeSize
// (9 for 8-bit pixels) and writes them as data sub-blocks of at most 254 bytes each, without
// the LZW minimum code size before them nor the terminator after them.
void GIFCompressLZW(TStream* Stream, Integer Width, Integer Height, const std::function<const Byte*(Integer)>& RowOf,
                    Integer InitCodeSize = 9);

// The 8-bit form of a bitmap as GIFWriteBitmap makes it: the palette (at most 256 colours)
// and one index per pixel, rows top-down. Exposed for tests.
struct TGIFIndexedImage {
  std::vector<TColorRef> Palette;
  std::vector<Byte> Pixels;  // Width x Height
};
TGIFIndexedImage GIFQuantize(TBitmap* Bitmap);
