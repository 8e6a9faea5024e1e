// Date-time pickers and month calendars: their values as the stored date-time text.
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/uLang.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

String DbDateTimeText(TDateTime Value) {
  return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.000", Value, DbFormatSettings());
}

TDateTime DbTextToDateTime(const String& Text) { return StrToDateTime(Text, DbFormatSettings()); }

TdbDateTimePicker::TdbDateTimePicker(TComponent* AOwner) : TDateTimePicker(AOwner) {
  SetShowCheckbox(true);
}

String TdbDateTimePicker::dbStringDateTime() const { return DbDateTimeText(DateTime()); }

void TdbDateTimePicker::SetdbStringDateTime(const String& Value) { SetDateTime(DbTextToDateTime(Value)); }

String TdbDateTimePicker::dbGetDate() const { return DbDateTimeText(Date()); }

String TdbDateTimePicker::dbGetTime() const { return DbDateTimeText(Time()); }

String TdbMonthCalendar::dbStringDateTime() const {
  return FormatDateTime(u"yyyy-mm-dd 00:00:00.000", Date(), DbFormatSettings());
}

void TdbMonthCalendar::SetdbStringDateTime(const String& Value) {
  TDateTime value = 0;
  if (!TryStrToDateTime(Value, value, DbFormatSettings())) value = 0;
  SetDate(value);
}

String TdbMonthCalendar::dbGetDate() const { return DbDateTimeText(Date()); }

// --- typing a date -------------------------------------------------------------------------------

namespace {

// One part of a numeric date format: a number (day, month or year, up to Width digits) or a
// character shown as it stands.
struct TDatePart {
  Char Kind;  // 'd', 'm', 'y', or 0 for a literal
  size_t Width = 0;
  Char Literal = 0;
};

// The parts of a format made of d, m, y and other characters ("/" is the date separator);
// empty when the format holds month or day names or misses a part.
std::vector<TDatePart> NumericDateParts(const String& Format) {
  std::vector<TDatePart> parts;
  bool seen[3] = {false, false, false};
  for (size_t i = 0; i < Format.size();) {
    const Char c = static_cast<Char>(Format[i] >= u'A' && Format[i] <= u'Z' ? Format[i] + 32 : Format[i]);
    if (c == u'd' || c == u'm' || c == u'y') {
      size_t n = 0;
      while (i < Format.size() && (Format[i] == c || Format[i] == c - 32)) ++i, ++n;
      if ((c != u'y' && n > 2) || seen[c == u'd' ? 0 : c == u'm' ? 1 : 2]) return {};
      seen[c == u'd' ? 0 : c == u'm' ? 1 : 2] = true;
      parts.push_back({c, c == u'y' ? (n <= 2 ? size_t(2) : size_t(4)) : size_t(2), 0});
    } else if (c == u'h' || c == u'n' || c == u's' || c == u'z' || c == u'a' || c == u'"' || c == u'\'') {
      return {};
    } else {
      parts.push_back({0, 0, c == u'/' ? FormatSettings.DateSeparator : c});
      ++i;
    }
  }
  if (!seen[0] || !seen[1] || !seen[2]) return {};
  // A trailing text after the last number is not typed.
  while (!parts.empty() && parts.back().Kind == 0) parts.pop_back();
  return parts;
}

// How far Text goes as the format's own entry: -1 when it cannot become one, 0 while it may,
// 1 when it is whole. Numbers go into Values by kind.
int MatchFormatted(const String& Text, const std::vector<TDatePart>& Parts, Integer Values[3]) {
  size_t i = 0;
  for (size_t p = 0; p < Parts.size(); ++p) {
    const TDatePart& part = Parts[p];
    if (i == Text.size()) return 0;
    if (part.Kind == 0) {
      if (Text[i] != part.Literal) return -1;
      ++i;
      continue;
    }
    size_t n = 0;
    Integer v = 0;
    while (i < Text.size() && n < part.Width && Text[i] >= u'0' && Text[i] <= u'9') v = v * 10 + (Text[i++] - u'0'), ++n;
    if (n == 0) return -1;
    Values[part.Kind == u'd' ? 0 : part.Kind == u'm' ? 1 : 2] = v;
    // Typing stopped inside this number: whole when it is the last and has all its digits.
    if (i == Text.size()) return p + 1 == Parts.size() && n == part.Width ? 1 : 0;
  }
  return i == Text.size() ? 1 : -1;
}

// The same for the digits alone: two for the day and the month, the year's width for the year.
int MatchDigits(const String& Text, const std::vector<TDatePart>& Parts, Integer Values[3]) {
  size_t total = 0;
  for (const TDatePart& p : Parts) total += p.Width;
  if (Text.size() > total) return -1;
  for (Char c : Text)
    if (c < u'0' || c > u'9') return -1;
  if (Text.size() < total) return 0;
  size_t i = 0;
  for (const TDatePart& p : Parts) {
    if (p.Kind == 0) continue;
    Integer v = 0;
    for (size_t n = 0; n < p.Width; ++n) v = v * 10 + (Text[i++] - u'0');
    Values[p.Kind == u'd' ? 0 : p.Kind == u'm' ? 1 : 2] = v;
  }
  return 1;
}

}  // namespace

String TdbDateTimePicker::TypedDateFormat() const {
  if (!Format().empty() && !NumericDateParts(Format()).empty()) return Format();
  return FormatSettings.ShortDateFormat;
}

void TdbDateTimePicker::RefuseTypedDate() {
  const String typed = FTyped;
  FTyped.clear();
  String format = StringReplace(TypedDateFormat(), u"/", String(1, FormatSettings.DateSeparator), rfReplaceAll);
  MessageBoxFlags(::Format(TLang.Not_a_date_type_it_as, {typed, format}), TLang.Error, MB_ICONINFORMATION);
}

void TdbDateTimePicker::KeyPress(Char& Key) {
  TDateTimePicker::KeyPress(Key);
  const std::vector<TDatePart> parts = Kind() == dtkDate ? NumericDateParts(TypedDateFormat()) : std::vector<TDatePart>();
  if (parts.empty() || Key <= u' ' || Key == 127) return;
  FTyped += Key;
  Key = 0;
  Integer formatted[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  const int a = MatchFormatted(FTyped, parts, formatted);
  const int b = MatchDigits(FTyped, parts, digits);
  if (a < 0 && b < 0) return RefuseTypedDate();
  if (a < 1 && b < 1) return;
  const Integer* v = a == 1 ? formatted : digits;
  Integer year = v[2];
  for (const TDatePart& p : parts)
    if (p.Kind == u'y' && p.Width == 2) year += year < 50 ? 2000 : 1900;
  TDateTime date = 0;
  if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(v[1]), static_cast<Word>(v[0]), date))
    return RefuseTypedDate();
  FTyped.clear();
  SetDateTime(date + Time());
  dbKeepStoredValue = false;
  Change();
}

void TdbDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
  if (!FTyped.empty() && Key == VK_BACK) {
    FTyped.pop_back();
    Key = 0;
    return;
  }
  if (!FTyped.empty() && Key == VK_ESCAPE) {
    FTyped.clear();
    Key = 0;
    return;
  }
  TDateTimePicker::KeyDown(Key, Shift);
}

void TdbDateTimePicker::DoExit() {
  if (!FTyped.empty()) RefuseTypedDate();
  TDateTimePicker::DoExit();
}
