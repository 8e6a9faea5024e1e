/*
 * Takes dates and times apart, puts them together, shifts them and measures the distance between
 * them. Before day 0 a TDateTime has a negative day but a time fraction that still counts forward,
 * so raw arithmetic on it misleads. Differences and shifts by fixed units therefore go through
 * ToLinear, work on whole milliseconds, and return through FromLinear where a date is wanted.
 * Month and year steps depend on the calendar and use IncMonth instead.
 */
#include "platform/rtl/DateUtils.h"

#include <cmath>

namespace {

// Moments as milliseconds on a straight line from day 0 (TDateTime keeps the time of day
// positive before 1899-12-30, so plain subtraction is wrong there).
Int64 ToLinear(TDateTime d) {
  TTimeStamp ts = DateTimeToTimeStamp(d);
  return static_cast<Int64>(ts.Date - DateDelta) * MSecsPerDay + ts.Time;
}

// Inverse of ToLinear. The day is rounded down, not toward zero, so the time of day stays
// non-negative: -64,800,000 gives day -1 and 21,600,000 ms. The fraction is then subtracted for
// negative days, which yields -1.25 again.
TDateTime FromLinear(Int64 ms) {
  Int64 day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
  Int64 time = ms - day * MSecsPerDay;
  TDateTime t = static_cast<TDateTime>(time) / MSecsPerDay;
  return day >= 0 ? static_cast<TDateTime>(day) + t : static_cast<TDateTime>(day) - t;
}

// Shifts a moment by count units of unitMs milliseconds; results beyond the calendar raise.
TDateTime Shift(TDateTime d, Int64 count, Int64 unitMs) {
  // The tests run left to right, so result is set before it is compared with the limits. The lower
  // limit is included, the upper one is not.
  Int64 delta, result;
  if (__builtin_mul_overflow(count, unitMs, &delta) || __builtin_add_overflow(ToLinear(d), delta, &result) ||
      result >= static_cast<Int64>(2958466) * MSecsPerDay || result < static_cast<Int64>(-693593) * MSecsPerDay)
    throw EConvertError(SDateEncodeError);
  return FromLinear(result);
}

Int64 AbsDiff(TDateTime a, TDateTime b) {
  Int64 d = ToLinear(a) - ToLinear(b);
  return d < 0 ? -d : d;
}

}  // namespace

Word YearOf(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return y;
}

Word MonthOf(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return m;
}

Word DayOf(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return dd;
}

Word HourOf(TDateTime d) {
  Word h, n, s, ms;
  DecodeTime(d, h, n, s, ms);
  return h;
}

Word MinuteOf(TDateTime d) {
  Word h, n, s, ms;
  DecodeTime(d, h, n, s, ms);
  return n;
}

Word SecondOf(TDateTime d) {
  Word h, n, s, ms;
  DecodeTime(d, h, n, s, ms);
  return s;
}

Word MilliSecondOf(TDateTime d) {
  Word h, n, s, ms;
  DecodeTime(d, h, n, s, ms);
  return ms;
}

// Renumbers the week to start on Monday: Sunday turns from 1 into 7, Monday from 2 into 1.
Word DayOfTheWeek(TDateTime d) {
  Word w = DayOfWeek(d);  // 1 = Sunday
  return w == 1 ? 7 : static_cast<Word>(w - 1);
}

Word DayOfTheYear(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return static_cast<Word>(std::trunc(DateOf(d)) - EncodeDate(y, 1, 1) + 1);
}

Word WeekOfTheYear(TDateTime d) {
  // The week that holds the date's Thursday decides the year.
  TDateTime day = std::trunc(DateOf(d));
  // Friday 2021-01-01 has day number 5, so its Thursday is 2020-12-31. That lies 365 days after
  // January 1, 2020, and 365 / 7 + 1 cuts to week 53.
  TDateTime thursday = day + (4 - DayOfTheWeek(d));
  Word y = YearOf(thursday);
  return static_cast<Word>((thursday - EncodeDate(y, 1, 1)) / 7 + 1);
}

Word DaysInMonth(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return DaysInAMonth(y, m);
}

// Returns 0 for values out of range instead of raising. The check must precede the casts, because
// a year of 65537 would wrap to 1 as a Word.
Integer DaysInMonth(Integer year, Integer month) {
  if (month < 1 || month > 12 || year < 0 || year > 65535) return 0;
  return DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
}

Word DaysInYear(TDateTime d) { return IsLeapYear(YearOf(d)) ? 366 : 365; }

// Yields the whole day number: -1.25 gives -1, where rounding down would give -2.
TDateTime DateOf(TDateTime d) {
  return static_cast<TDateTime>(DateTimeToTimeStamp(d).Date - DateDelta);
}

// The fraction is non-negative on both sides of day 0: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime d) {
  return static_cast<TDateTime>(DateTimeToTimeStamp(d).Time) / MSecsPerDay;
}

TDateTime Today() { return Date(); }
TDateTime Yesterday() { return Date() - 1; }
TDateTime Tomorrow() { return Date() + 1; }

TDateTime StartOfTheDay(TDateTime d) { return DateOf(d); }

// The last millisecond is added on the linear scale, which also holds for days before day 0, where
// the fraction has to be subtracted.
TDateTime EndOfTheDay(TDateTime d) {
  return FromLinear(ToLinear(DateOf(d)) + MSecsPerDay - 1);
}

TDateTime StartOfTheMonth(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

TDateTime StartOfTheYear(TDateTime d) { return EncodeDate(YearOf(d), 1, 1); }
TDateTime EndOfTheYear(TDateTime d) { return EndOfTheDay(EncodeDate(YearOf(d), 12, 31)); }

bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                       Word milliSecond, TDateTime& value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, milliSecond, t))
    return false;
  // The fraction moves away from zero: day -1 at 06:00 becomes -1.25. On failure value is left
  // untouched.
  value = d >= 0 ? d + t : d - t;
  return true;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                         Word milliSecond) {
  TDateTime v;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, milliSecond, v))
    throw EConvertError(SDateEncodeError);
  return v;
}

void DecodeDateTime(TDateTime d, Word& year, Word& month, Word& day, Word& hour, Word& minute,
                    Word& second, Word& milliSecond) {
  DecodeDate(d, year, month, day);
  DecodeTime(d, hour, minute, second, milliSecond);
}

bool IsValidDate(Word year, Word month, Word day) {
  TDateTime d;
  return TryEncodeDate(year, month, day, d);
}

bool IsValidTime(Word hour, Word minute, Word second, Word milliSecond) {
  TDateTime t;
  return TryEncodeTime(hour, minute, second, milliSecond, t);
}

Int64 MilliSecondsBetween(TDateTime a, TDateTime b) { return AbsDiff(a, b); }
Int64 SecondsBetween(TDateTime a, TDateTime b) { return AbsDiff(a, b) / MSecsPerSec; }
// These functions count completed units and ignore the order of the arguments: 119 seconds are 1
// minute.
Int64 MinutesBetween(TDateTime a, TDateTime b) { return AbsDiff(a, b) / (MSecsPerSec * SecsPerMin); }
Int64 HoursBetween(TDateTime a, TDateTime b) { return AbsDiff(a, b) / (Int64(MSecsPerSec) * 3600); }
// Counts full 24-hour spans, not changes of date: from 23:00 to 01:00 the next day is 0.
Integer DaysBetween(TDateTime a, TDateTime b) { return static_cast<Integer>(AbsDiff(a, b) / MSecsPerDay); }
Integer WeeksBetween(TDateTime a, TDateTime b) { return DaysBetween(a, b) / 7; }

// Puts the earlier moment first, so the result is not negative. The calendar difference may be one
// too high: from January 15 to March 10 it is 2, but January 15 plus two months is March 15, past
// the end, so 1 is returned.
Integer MonthsBetween(TDateTime a, TDateTime b) {
  Int64 la = ToLinear(a), lb = ToLinear(b);
  if (la > lb) std::swap(a, b);
  Word y1, m1, d1, y2, m2, d2;
  DecodeDate(a, y1, m1, d1);
  DecodeDate(b, y2, m2, d2);
  Integer months = (y2 - y1) * 12 + (m2 - m1);
  // Not a whole month yet when the later day (and time) lies before the earlier one's.
  if (months > 0) {
    TDateTime shifted = IncMonth(a, months);
    if (ToLinear(shifted) > ToLinear(b)) --months;
  }
  return months;
}

Integer YearsBetween(TDateTime a, TDateTime b) { return MonthsBetween(a, b) / 12; }

TDateTime IncYear(TDateTime d, Integer years) { return IncMonth(d, years * 12); }
// This and the following steps use fixed lengths through Shift: negative counts go back in time,
// and leaving the permitted range raises EConvertError.
TDateTime IncWeek(TDateTime d, Integer weeks) { return Shift(d, weeks, Int64(7) * MSecsPerDay); }
TDateTime IncDay(TDateTime d, Integer days) { return Shift(d, days, MSecsPerDay); }
TDateTime IncHour(TDateTime d, Int64 hours) { return Shift(d, hours, 3600000); }
TDateTime IncMinute(TDateTime d, Int64 minutes) { return Shift(d, minutes, 60000); }
TDateTime IncSecond(TDateTime d, Int64 seconds) { return Shift(d, seconds, 1000); }
TDateTime IncMilliSecond(TDateTime d, Int64 ms) { return Shift(d, ms, 1); }

// Compares linear milliseconds because raw values mislead before day 0: -1.25 (06:00) is greater
// than -1.75 (18:00) of the same day, yet earlier.
Integer CompareDateTime(TDateTime a, TDateTime b) {
  Int64 la = ToLinear(a), lb = ToLinear(b);
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

Integer CompareDate(TDateTime a, TDateTime b) {
  Integer da = DateTimeToTimeStamp(a).Date, db = DateTimeToTimeStamp(b).Date;
  return da < db ? -1 : (da > db ? 1 : 0);
}

// Looks at the time of day alone, so equal clock times on different dates compare as 0.
Integer CompareTime(TDateTime a, TDateTime b) {
  Integer ta = DateTimeToTimeStamp(a).Time, tb = DateTimeToTimeStamp(b).Time;
  return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

// Equality is judged in whole milliseconds, so tiny floating-point differences within the same
// millisecond do not count.
bool SameDateTime(TDateTime a, TDateTime b) { return CompareDateTime(a, b) == 0; }
bool SameDate(TDateTime a, TDateTime b) { return CompareDate(a, b) == 0; }
bool SameTime(TDateTime a, TDateTime b) { return CompareTime(a, b) == 0; }
bool IsSameDay(TDateTime a, TDateTime b) { return SameDate(a, b); }
