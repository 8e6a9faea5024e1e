/*
 * Reads day and month names from the process-wide format settings, measures text on a canvas,
 * passes hint-window calls on and parses numbers from cell text. The settings are read at the time
 * of each call, so a changed locale shows at once. Routines taking a canvas, hint window or
 * control accept null and then answer zero, false or do nothing. With IsWinNT true, width and
 * height both come from GetWideTextExtent.
 */
#include "grid/NxSharedCommon.h"

#include <memory>

#include "platform/rtl/Lists.h"
#include "platform/ui/Forms.h"

FENWIC_IMPLEMENT_CLASS(TLocalSettings, TObject)

const bool IsWinNT = true;

String TLocalSettings::GetLongDayNames(Integer Index) const {
  // Callers count from 1 while the array starts at 0, so index 7 reads element 6.
  if (Index < 1 || Index > 7) ListIndexError(Index);
  return FormatSettings.LongDayNames[Index - 1];
}

String TLocalSettings::GetShortDayNames(Integer Index) const {
  if (Index < 1 || Index > 7) ListIndexError(Index);
  return FormatSettings.ShortDayNames[Index - 1];
}

String TLocalSettings::GetLongMonthNames(Integer Index) const {
  if (Index < 1 || Index > 12) ListIndexError(Index);
  return FormatSettings.LongMonthNames[Index - 1];
}

TLocalSettings* LocalSettings() {
  // Created on the first call and freed at program exit; callers must not delete the pointer.
  static std::unique_ptr<TLocalSettings> instance(new TLocalSettings);
  return instance.get();
}

TSize GetWideTextExtent(TCanvas* Canvas, const String& Text) {
  if (Text.empty() || !Canvas) return TSize{0, 0};
  return Canvas->GetTextExtentPoint(Text);
}

Integer GetWideTextWidth(TCanvas* Canvas, const String& Text) {
  if (IsWinNT) return GetWideTextExtent(Canvas, Text).cx;
  return Canvas ? Canvas->TextWidth(Text) : 0;
}

Integer GetWideTextHeight(TCanvas* Canvas, const String& Text) {
  if (IsWinNT) return GetWideTextExtent(Canvas, Text).cy;
  return Canvas ? Canvas->TextHeight(Text) : 0;
}

Integer GetDrawTextWidth(TCanvas* Canvas, const String& Text) {
  if (!Canvas) return 0;
  TRect r{0, 0, 0, 0};
  // DT_CALCRECT only resizes r and paints nothing; DT_NOPREFIX keeps an ampersand as a measured
  // character.
  Canvas->DrawText(Text, r, DT_CALCRECT | DT_NOPREFIX);
  return r.Right - r.Left;
}

void ActivateHintWindow(THintWindow* Window, const TRect& Rect, const String& Text) {
  if (Window) Window->ActivateHint(Rect, Text);
}

TRect CalcHintWindowRect(THintWindow* Window, Integer MaxWidth, const String& Text, void* Data) {
  if (!Window) return TRect{0, 0, 0, 0};
  return Window->CalcHintRect(MaxWidth, Text, Data);
}

void ReleaseHintWindow(THintWindow* Window) {
  if (Window) Window->ReleaseHandle();
}

bool IsParentFormActive(TControl* Control) {
  if (!Control) return false;
  TCustomForm* form = GetParentForm(Control);
  return form && Screen && form == Screen->ActiveForm();
}

bool NxTryTextToFloat(const String& Text, double& Value) {
  if (Text.empty()) return false;
  if (TryStrToFloat(Text, Value)) return true;
  // With "." as the locale separator, a second pass would only repeat the reading that just
  // failed.
  if (FormatSettings.DecimalSeparator == u'.') return false;
  // Work on a copy, so the process-wide settings keep their separator.
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = u'.';
  // A "," thousand separator would turn "1,5" into 15 under the "." reading.
  if (fs.ThousandSeparator == u'.') fs.ThousandSeparator = u',';
  return TryStrToFloat(Text, Value, fs);
}
