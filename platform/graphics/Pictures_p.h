#pragma once
// Private helpers of the picture classes.
#include <QByteArray>
#include <QImage>

#include "platform/graphics/Graphics.h"

class TStream;

// Limits for pictures read from outside data.
constexpr int kMaxPictureSide = 30000;
constexpr double kMaxPicturePixels = 200e6;
constexpr Int64 kMaxPictureBytes = Int64(1) << 30;

// The rest of a stream (from its position); raises EInvalidGraphic beyond Limit bytes.
TBytes ReadRestOfStream(TStream* stream, Int64 limit);
void WriteBytes(TStream* stream, const TBytes& data);
void WriteQByteArray(TStream* stream, const QByteArray& data);
// Decodes with Qt's codec of Format; raises EInvalidGraphic naming What on failure.
QImage DecodeImage(const TBytes& data, const char* format, const char16_t* what);
// The bitmap inside a PNG, GIF, icon or JPEG picture (nullptr for other graphics).
TBitmap* GraphicBitmap(TGraphic* g);
// Draws Src's SrcRect into Dest (logical) of the canvas with a raster operation.
void DrawImageRop(TCanvas& c, const TRect& dest, const QImage& src, const QRect& srcRect, TCopyMode rop);
// Intersects the source rectangle of a bitmap copy with the bitmap (width w, height h) and
// moves the destination's edges in proportion: a source reaching outside the bitmap neither
// copies (nor allocates) pixels that do not exist nor changes the scale of what remains.
// False when no part of the source lies on the bitmap (nothing to draw).
bool ClipBltSource(Integer w, Integer h, TRect& src, TRect& dest);
// A 32-bit bitmap holding Img (with its alpha).
void SetBitmapImage(TBitmap& b, const QImage& img, TPixelFormat format);
