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
