#pragma once
// Date parts, spans and shifts on TDateTime values.
#include "platform/rtl/SysUtils.h"

Word YearOf(TDateTime d);
Word MonthOf(TDateTime d);
Word DayOf(TDateTime d);
Word HourOf(TDateTime d);
Word MinuteOf(TDateTime d);
Word SecondOf(TDateTime d);
Word MilliSecondOf(TDateTime d);
// ISO day of the week: 1 = Monday .. 7 = Sunday.
Word DayOfTheWeek(TDateTime d);
// 1 .. 366.
Word DayOfTheYear(TDateTime d);
// ISO 8601 week number.
Word WeekOfTheYear(TDateTime d);

// Days of the month of the date / of the given year and month (0 for a month outside 1..12).
Word DaysInMonth(TDateTime d);
Integer DaysInMonth(Integer year, Integer month);
Word DaysInYear(TDateTime d);

TDateTime DateOf(TDateTime d);  // midnight of the day
TDateTime TimeOf(TDateTime d);  // time of day on day 0
TDateTime Today();
TDateTime Yesterday();
TDateTime Tomorrow();
TDateTime StartOfTheDay(TDateTime d);
TDateTime EndOfTheDay(TDateTime d);  // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime d);
TDateTime EndOfTheMonth(TDateTime d);
TDateTime StartOfTheYear(TDateTime d);
TDateTime EndOfTheYear(TDateTime d);

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                         Word milliSecond);
bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                       Word milliSecond, TDateTime& value);
void DecodeDateTime(TDateTime d, Word& year, Word& month, Word& day, Word& hour, Word& minute,
                    Word& second, Word& milliSecond);
bool IsValidDate(Word year, Word month, Word day);
bool IsValidTime(Word hour, Word minute, Word second, Word milliSecond);

// Whole units between two moments, counted on the millisecond-rounded values (never negative).
Int64 MilliSecondsBetween(TDateTime a, TDateTime b);
Int64 SecondsBetween(TDateTime a, TDateTime b);
Int64 MinutesBetween(TDateTime a, TDateTime b);
Int64 HoursBetween(TDateTime a, TDateTime b);
Integer DaysBetween(TDateTime a, TDateTime b);
Integer WeeksBetween(TDateTime a, TDateTime b);
// Whole calendar months / years from the earlier to the later moment.
Integer MonthsBetween(TDateTime a, TDateTime b);
Integer YearsBetween(TDateTime a, TDateTime b);

TDateTime IncYear(TDateTime d, Integer years = 1);
TDateTime IncWeek(TDateTime d, Integer weeks = 1);
TDateTime IncDay(TDateTime d, Integer days = 1);
TDateTime IncHour(TDateTime d, Int64 hours = 1);
TDateTime IncMinute(TDateTime d, Int64 minutes = 1);
TDateTime IncSecond(TDateTime d, Int64 seconds = 1);
TDateTime IncMilliSecond(TDateTime d, Int64 milliSeconds = 1);

// -1, 0, 1 (LessThanValue, EqualsValue, GreaterThanValue), compared to the millisecond.
Integer CompareDateTime(TDateTime a, TDateTime b);
Integer CompareDate(TDateTime a, TDateTime b);
Integer CompareTime(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameTime(TDateTime a, TDateTime b);
bool IsSameDay(TDateTime a, TDateTime b);
