#pragma once
// Shared enumerations, the process-wide locale settings object and small routines of the
// grid suite: wide-text measuring, hint windows, points and integers.
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

class THintWindow;

FENWIC_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter);
FENWIC_ENUM(TDrawingOptions, doNormal, doBackgroundOnly, doCustom, doCustomOnly);
FENWIC_ENUM(TWrapKind, wkNone, wkEllipsis, wkPathEllipsis, wkWordWrap);
FENWIC_ENUM(TEncodingKind, ekAnsi, ekUnicode, ekUnicodeBigEndian);
FENWIC_ENUM(TUniEncoding, enUnspecified, enISO_8859_1, enUTF_16, enUTF_8);

// Read-only view of the process-wide locale format settings at the moment of reading.
class TLocalSettings : public TObject {
  FENWIC_CLASS(TLocalSettings, TObject)
 public:
  Char DateSeparator() const { return FormatSettings.DateSeparator; }
  Char DecimalSeparator() const { return FormatSettings.DecimalSeparator; }
  Char ListSeparator() const { return FormatSettings.ListSeparator; }
  Char TimeSeparator() const { return FormatSettings.TimeSeparator; }
  String LongTimeFormat() const { return FormatSettings.LongTimeFormat; }
  // Index 1 (Sunday) to 7; raises EListError outside.
  String GetLongDayNames(Integer Index) const;
  String GetShortDayNames(Integer Index) const;
  // Index 1 to 12; raises EListError outside.
  String GetLongMonthNames(Integer Index) const;
};

// The one instance for the whole process.
TLocalSettings* LocalSettings();

// Selects the wide text-measuring path; always true here (our canvases measure UTF-16).
extern const bool IsWinNT;

TSize GetWideTextExtent(TCanvas* Canvas, const String& Text);
Integer GetWideTextWidth(TCanvas* Canvas, const String& Text);
Integer GetWideTextHeight(TCanvas* Canvas, const String& Text);
// Width of the rectangle DrawText computes with DT_CALCRECT from an empty rectangle.
Integer GetDrawTextWidth(TCanvas* Canvas, const String& Text);

void ActivateHintWindow(THintWindow* Window, const TRect& Rect, const String& Text);
TRect CalcHintWindowRect(THintWindow* Window, Integer MaxWidth, const String& Text, void* Data = nullptr);
void ReleaseHintWindow(THintWindow* Window);

inline void SwapIntegers(Integer& A, Integer& B) {
  Integer t = A;
  A = B;
  B = t;
}
bool IsParentFormActive(TControl* Control);
inline bool IsPointUnset(const TPoint& Point) { return Point.X == -1 || Point.Y == -1; }

// Reads a number from a cell text: with the locale's decimal separator first, then with "."
// (the database hands its REAL values over with "."). False for empty or other texts.
bool NxTryTextToFloat(const String& Text, double& Value);

// --- drawing ---------------------------------------------------------------------------------
// Colours: system colours are resolved to RGB first by every routine that blends or splits.

class TGraphicsProvider {
 public:
  // (Amount x Color1 + (255 - Amount) x Color2) / 256 per channel, red and blue computed
  // together; an Amount outside 0..255 raises ERangeError.
  static TColor BlendColor(TColor Color1, TColor Color2, Integer Amount);
  // round(Color2 x Ratio + Color1 x (1 - Ratio)) per channel, halves to even.
  static TColor BlendColor(TColor Color1, TColor Color2, double Ratio);
  static void DrawGradient(TCanvas* Canvas, TRect ARect, TColor FromColor, TColor ToColor);
  static void DrawVertGradient(TCanvas* Canvas, TRect ARect, TColor FromColor, TColor ToColor);
  static void DrawTextRect(TCanvas* Canvas, TRect ARect, TAlignment Alignment, const String& Text,
                           TBiDiMode BiDiMode = bdLeftToRight);
  static void DrawWrapedTextRect(TCanvas* Canvas, TRect ARect, TAlignment Alignment,
                                 TVerticalAlignment VerticalAlignment, bool WordWrap, const String& Text,
                                 TBiDiMode BiDiMode = bdLeftToRight);
  // 32-bit bitmaps with per-pixel alpha, others plainly (with their own transparency).
  static void DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap);
  static void DrawButton(TCanvas* Canvas, TRect ARect, bool OldStyle);
  static void DrawFocused(TCanvas* Canvas, TRect R, bool XPStyle = false);
  static void DrawCheckBox(TWinControl* Handle, TCanvas* Canvas, TRect ARect, TAlignment Alignment,
                           TVerticalAlignment VerticalAlignment, bool Checked, bool Grayed, bool Hover);
};

class TMaskProvider {
 public:
  static TColor MixColors(TColor C1, TColor C2, Integer W1);
  static Integer GetColorLevel(TColor C);
  static void GetRGB(TColor C, Byte& R, Byte& G, Byte& B);
  // Raises "Image and Mask size differ"; Image and Mask become 24-bit in place.
  static void DrawMaskedImage(TCanvas* Canvas, Integer Left, Integer Top, TBitmap* Image, TBitmap* Mask);
};

class TCalcProvider {
 public:
  static double GetRatio(double Value, double Max);
  static bool IsRectInRect(const TRect& GuestRect, const TRect& HostRect);
  static TPoint PosInRect(Integer Width, Integer Height, Integer Margin, const TRect& ARect,
                          TAlignment Alignment, TVerticalAlignment VerticalAlignment);
  static TRect ResizeRect(const TRect& ARect, Integer DeltaLeft, Integer DeltaTop, Integer DeltaRight,
                          Integer DeltaBottom);
  static void SetClipingPolygon(TCanvas* Canvas, const std::vector<TPoint>& Points);
};

void DrawTextAligned(TCanvas* Canvas, TRect Rect, TAlignment Alignment, bool RightToLeft, const String& Text);
void DrawVerticalText(TCanvas* Canvas, TRect Rect, const String& Text, bool MultiLine);
// The canvas clip becomes Rect shifted by the negative window origin.
void ClipToRect(TCanvas* Canvas, const TRect& Rect);
bool PointsDiffer(const TPoint& P1, const TPoint& P2, Integer Tolerance);
// Draws the bitmap picture resources/grid/<ResStr>.bmp (or .png); with Transparent its
// bottom-left pixel is the transparent colour. Raises EResNotFound when there is none and
// EInvalidGraphic for a damaged picture.
void DrawBitmapFromRes(TCanvas* Canvas, Integer X, Integer Y, const String& ResStr, bool Transparent);
void DrawImageFromRes(TCanvas* Canvas, Integer X, Integer Y, const String& ResStr);
FENWIC_EXCEPTION(EResNotFound, Exception);
