#pragma once
// The records of a display list (private to the graphics layer).
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

enum class TMfRec : Byte {
  // state
  Font = 1,       // S: name; I: height, style bits, charset, pitch, orientation, colour
  Pen,            // I: colour, width, style, mode, geometric, end cap, join, dash...
  Brush,          // I: colour, style; Bmp: pattern
  TextAlign,      // I: flags
  BkMode,         // I: mode
  BkColor,        // I: colour
  TextColor,      // I: colour
  CharExtra,      // I: extra
  CopyMode,       // I: mode
  SaveDC,         //
  RestoreDC,      // I: relative level (negative)
  Clip,           // Rgn: the clip in recording pixels; HasRgn false: no clip
  // drawing (recording pixels)
  MoveTo,         // I: x, y
  LineTo,         // I: x, y
  Polyline,       // I: x0, y0, x1, y1, ...
  Polygon,
  PolyBezier,
  Rectangle,      // I: x1, y1, x2, y2
  RoundRect,      // I: x1, y1, x2, y2, x3, y3
  Ellipse,        // I: x1, y1, x2, y2
  Arc,            // I: eight values
  Pie,
  Chord,
  FillRect,       // I: l, t, r, b
  FrameRect,
  FocusRect,
  InvertRect,
  PatBlt,         // I: x, y, w, h, rop
  FillRgn,        // Rgn
  FrameRgn,       // Rgn; I: w, h
  FloodFill,      // I: x, y, colour, style
  SetPixel,       // I: x, y, colour
  Text,           // I: x, y, options, has rect, l, t, r, b; S: text; Dx
  StretchBlt,     // I: l, t, r, b, rop; Bmp (the source piece)
  StretchMode,    // I: mode
  ParallelLines,  // I: x, y, x1, y1, first, last, along y (1) or x (0)
};

struct TMetafileRecord {
  TMfRec Kind = TMfRec::MoveTo;
  std::vector<Integer> I;
  String S;
  std::vector<Integer> Dx;
  bool HasRgn = false;
  std::vector<TRect> Rgn;
  std::shared_ptr<TBitmap> Bmp;
};

// Reads a placeable WMF or an EMF file into the metafile (raises EInvalidGraphic).
void ReadWindowsMetafile(TMetafile& mf, const TBytes& data);
// Writes the display list as an EMF file (reference pixels at the recording's resolution).
TBytes WriteEnhancedMetafile(const TMetafile& mf);
