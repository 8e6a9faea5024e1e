#pragma once
// The picture formats the table-like exports write, their file extensions, and the saving of
// any graphic (bitmap, metafile, JPEG, PNG ...) in one of them.
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

enum TfrxPictureType { gpPNG, gpBMP, gpEMF, gpWMF, gpJPG, gpGIF };

// The colour the PNG and BMP canvases are filled with before the graphic is drawn; PNG writes
// it transparent, so what the graphic does not paint stays transparent.
constexpr TColor frxConverterTransparentColor = 0x123456;

// "png", "bmp", "emf", "wmf", "jpg", "gif"; empty for any other value.
String GetPictureExtension(TfrxPictureType PictureType);

// Writes Graphic at the stream's position in the chosen format (the graphic is only read):
//  gpPNG  24-bit RGB, pre-filled with the transparent colour, which is written transparent;
//  gpBMP  24 bits per pixel, pre-filled with the transparent colour;
//  gpEMF  an enhanced metafile recorded by drawing the graphic on a metafile canvas;
//  gpWMF  a placeable Windows metafile holding one StretchDIB record of the picture drawn on
//         a 24-bit bitmap (readable by other programs);
//  gpJPG  JPEG at the encoder's default quality;
//  gpGIF  GIF89a through GIFWriteBitmap.
// An empty graphic is written as a 1 x 1 picture of the transparent colour, so that a
// document referring to the file still opens it. Any other type writes nothing.
void SaveGraphicToStream(TGraphic* Graphic, TStream* Stream, TfrxPictureType PictureType);

// The same into a file, created or replaced: the picture is written under a temporary name in
// the file's folder and renamed over FileName when complete, so a failure leaves neither a
// half-written file nor a damaged old one behind.
void SaveGraphicToFile(TGraphic* Graphic, const String& FileName, TfrxPictureType PictureType);

// The placeable Windows metafile of a 24-bit bitmap: header, window origin and extent, text
// and background colours, stretch mode, one StretchDIB record and the end record.
void WriteBitmapAsWMF(TBitmap* Bitmap, TStream* Stream);
