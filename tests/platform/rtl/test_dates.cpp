// Dates and times: encoding, FormatDateTime tokens, the strict parsers and DateUtils.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestText.h"

namespace {

// The settings come back by value, so a test can change separators or formats in its own copy
// without touching other tests.
TFormatSettings InvariantSettings() { return TFormatSettings::Invariant(); }

// Russian conventions written out by hand, so the tests that use them do not depend on an
// installed locale. LocaleReading at the end covers the installed one.
TFormatSettings Russian() {
  TFormatSettings fs;
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u':';
  fs.DecimalSeparator = u',';
  fs.ShortDateFormat = u"dd.MM.yyyy";
  // The quotes make г. literal text, so it is copied to the output and not searched for tokens.
  fs.LongDateFormat = u"d MMMM yyyy 'г.'";
  fs.ShortTimeFormat = u"h:mm";
  fs.LongTimeFormat = u"h:mm:ss";
  // Empty markers go with the 24-hour formats above, which contain no am/pm token.
  fs.TimeAMString = u"";
  fs.TimePMString = u"";
  // Month lists start with January at index 0, and the day lists below start with Sunday.
  fs.ShortMonthNames = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                        u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
  fs.LongMonthNames = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                       u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
  fs.ShortDayNames = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};
  fs.LongDayNames = {u"воскресенье", u"понедельник", u"вторник", u"среда",
                     u"четверг",     u"пятница",     u"суббота"};
  return fs;
}

// Thursday, 17 April 2014, 09:05:03.007.
TDateTime Sample() { return EncodeDate(2014, 4, 17) + EncodeTime(9, 5, 3, 7); }

}  // namespace

TEST(Dates, EncodeAndDecode) {
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and earlier dates are negative. Whole
  // days are exact in a double, which is why plain equality is used.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2014, 4, 17), 41746);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // 24:00:00.000 is accepted as the end of the day and equals one full day. EncodeErrors shows
  // that one millisecond more is refused.
  EXPECT_DOUBLE_EQ(EncodeTime(24, 0, 0, 0), 1.0);

  // The list takes in day 0, both ends of the calendar and a leap day, and each must come back
  // unchanged through DecodeDate and EncodeDate.
  for (TDateTime d : {0.0, 2.0, 41746.0, -693593.0, 2958465.0, 36585.0 /* 2000-02-29 */}) {
    Word y, m, dd;
    DecodeDate(d, y, m, dd);
    EXPECT_EQ(EncodeDate(y, m, dd), d);
  }
  Word y, m, d, h, n, s, ms;
  DecodeDate(Sample(), y, m, d);
  DecodeTime(Sample(), h, n, s, ms);
  EXPECT_EQ(y, 2014);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(d, 17);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(ms, 7);

  // Times a hair before midnight round to the next day, not to 23:59:59.1000.
  DecodeDate(41746.9999999999, y, m, d);
  // The value is 1e-10 of a day, about 9 microseconds, short of midnight. Date and time must round
  // together: with only one of them rounded, the result would be a whole day off.
  DecodeTime(41746.9999999999, h, n, s, ms);
  EXPECT_EQ(d, 18);
  EXPECT_EQ(h, 0);

  // Before day 0 the time of day is still counted forwards: -1.5 is 29 Dec 1899, noon.
  DecodeDate(-1.5, y, m, d);
  // The whole part -1 selects the day and the size of the fraction, 0.5, gives noon. Adding a
  // negative fraction to the day would land on the wrong side.
  DecodeTime(-1.5, h, n, s, ms);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 12);
}

TEST(Dates, EncodeErrors) {
  struct Case {
    Word y, m, d;
  } bad[] = {{2014, 2, 30}, {2013, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2014, 13, 1}, {2014, 0, 1}, {2014, 1, 0}};
  // Every bad date goes through both forms: TryEncodeDate reports it by its result, EncodeDate by
  // an exception with a fixed message.
  for (const Case& c : bad) {
    TDateTime out = -1;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out));
    try {
      EncodeDate(c.y, c.m, c.d);
      // ADD_FAILURE lets the loop go on to the remaining dates, where FAIL would leave the test at
      // the first one.
      ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
  EXPECT_TRUE(IsLeapYear(2000));
  // Century years are leap years only when divisible by 400, so 2000 is one and 1900 is not.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  try {
    EncodeTime(25, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
  }
  EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
  // Hour 24 is allowed only when minutes, seconds and milliseconds are all zero.
  EXPECT_THROW(EncodeTime(24, 0, 0, 1), EConvertError);
}

TEST(Dates, WeekdaysMonthsAndShifts) {
  // DayOfWeek counts from Sunday = 1 to Saturday = 7.
  EXPECT_EQ(DayOfWeek(0), 7);  // 30 Dec 1899 was a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2014, 4, 17)), 5);  // Thursday, counted from Sunday
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2014, 4, 17)), 4);  // ISO: Monday first
  // Day -1 is a Friday, 6. A bare remainder of a negative day number would be negative, so dates
  // before day 0 need their own check.
  EXPECT_EQ(DayOfWeek(-1), 6);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  // A month outside 1 to 12 has no days; the result is 0 and nothing is thrown.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);

  // When the target month is shorter, the day is cut to its last one: 31 January plus a month is
  // 28 February, or 29 February in 2016.
  EXPECT_EQ(IncMonth(EncodeDate(2014, 1, 31), 1), EncodeDate(2014, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2016, 1, 31), 1), EncodeDate(2016, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2014, 3, 31), -1), EncodeDate(2014, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2014, 12, 15), 1), EncodeDate(2015, 1, 15));
  // Thirteen months back is one year and one month: January 2014 to January 2013, then to December
  // 2012.
  EXPECT_EQ(IncMonth(EncodeDate(2014, 1, 15), -13), EncodeDate(2012, 12, 15));
  // Taking the date away from both sides leaves the fractions, so this checks that the shift keeps
  // the time of day.
  EXPECT_DOUBLE_EQ(IncMonth(Sample(), 1) - EncodeDate(2014, 5, 17), Sample() - EncodeDate(2014, 4, 17));

  // Shifts beyond the calendar raise instead of wrapping.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  // The extreme arguments here and on the next line would overflow in unguarded integer
  // arithmetic, so they check that the range test comes first.
  EXPECT_THROW(IncMonth(EncodeDate(2014, 1, 1), std::numeric_limits<Integer>::min()), EConvertError);
  EXPECT_THROW(IncHour(Sample(), std::numeric_limits<Int64>::max()), EConvertError);
  EXPECT_THROW(IncDay(EncodeDate(9999, 12, 31), 1), EConvertError);

  TDateTime v = Sample();
  // ReplaceTime and ReplaceDate change v in place, each keeping the other half: 18:00 is 0.75 of a
  // day and survives the change of date below.
  ReplaceTime(v, EncodeTime(18, 0, 0, 0));
  EXPECT_DOUBLE_EQ(v, EncodeDate(2014, 4, 17) + 0.75);
  ReplaceDate(v, EncodeDate(2000, 1, 1));
  EXPECT_DOUBLE_EQ(v, EncodeDate(2000, 1, 1) + 0.75);
}

TEST(Dates, ClockIsLocalAndConsistent) {
  TDateTime now = Now();
  TDateTime today = Date();
  // A date without a time of day is a whole number, so cutting off the fraction must change
  // nothing.
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_LE(today, now);
  EXPECT_LT(now - today, 1.0 + 1e-6);
  TDateTime t = Time();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
}

TEST(FormatDateTime, EveryToken) {
  struct Case {
    const char16_t* format;
    const char16_t* expected;
  } cases[] = {
      {u"d/m/yy", u"17/4/14"},
      {u"dd.mm.yyyy", u"17.04.2014"},
      {u"ddd dddd", u"Thu Thursday"},
      {u"ddddd", u"4/17/2014"},
      {u"dddddd", u"Thursday, April 17, 2014"},
      {u"m mm mmm mmmm", u"4 04 Apr April"},
      {u"MMMM", u"April"},
      {u"yy yyyy y", u"14 2014 14"},
      {u"h:n:s.z", u"9:5:3.7"},
      {u"hh:nn:ss.zzz", u"09:05:03.007"},
      {u"hh:mm", u"09:05"},        // m after h means minutes
      {u"h:m", u"9:5"},
      {u"hh 'x' mm", u"09 x 05"},  // quoted text keeps the rule
      {u"mm/dd hh:mm", u"04/17 09:05"},
      {u"h:mm am/pm", u"9:05 am"},
      {u"h:mm AM/PM", u"9:05 AM"},
      {u"h:mm a/p", u"9:05 a"},
      {u"h:mm ampm", u"9:05 AM"},
      {u"t", u"9:05 AM"},
      {u"tt", u"9:05:03 AM"},
      {u"c", u"4/17/2014 9:05:03 AM"},
      {u"'Day' d \"of\" mmmm", u"Day 17 of April"},
      {u"yyyy-mm-dd hh:nn:ss.000", u"2014-04-17 09:05:03.000"},
      {u"mm.dd.yyyy", u"04.17.2014"},
      {u"dd mmm yyyy", u"17 Apr 2014"},
      {u"mmmm dd, yyyy", u"April 17, 2014"},
      {u"hh:mm am/pm, mmmm dd, yyyy", u"09:05 am, April 17, 2014"},
      {u"xyz", u"x147"},  // letters that are tokens are tokens
      {u"qwi", u"qwi"},
      {u"", u"4/17/2014 9:05:03 AM"},
  };
  // The sample has one-digit month, hour, minute and second, so padded and unpadded tokens give
  // different texts. In the last cases, y gives 14 and z gives 7, hence x147 from xyz, and an
  // empty format acts like c.
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatDateTime(c.format, Sample(), InvariantSettings())), U8(c.expected)) << U8(c.format);
}

TEST(FormatDateTime, TwelveHourClockAndSeparators) {
  TDateTime evening = EncodeDate(2014, 4, 17) + EncodeTime(21, 0, 0, 0);
  TDateTime midnight = EncodeDate(2014, 4, 17);
  TDateTime noon = midnight + 0.5;
  EXPECT_EQ(FormatDateTime(u"h:nn AM/PM", evening, InvariantSettings()), u"9:00 PM");
  EXPECT_EQ(FormatDateTime(u"h:nn am/pm", evening, InvariantSettings()), u"9:00 pm");
  // On the 12-hour clock, hour 0 is written as 12, and so is noon; only the marker tells them
  // apart.
  EXPECT_EQ(FormatDateTime(u"hh AM/PM", midnight, InvariantSettings()), u"12 AM");
  EXPECT_EQ(FormatDateTime(u"hh AM/PM", noon, InvariantSettings()), u"12 PM");
  EXPECT_EQ(FormatDateTime(u"hh", evening, InvariantSettings()), u"21");  // no am/pm: 24-hour clock
  EXPECT_EQ(FormatDateTime(u"h a/p", evening, InvariantSettings()), u"9 p");
  // An am/pm token anywhere in the format, before the hours too, switches to the 12-hour
  // clock; the day-name tokens do not.
  struct Case {
    const char16_t* format;
    // The hour is a double so that c.hour / 24 below is a fraction of a day: 14 gives 0.5833,
    // where integer division would give 0.
    double hour;
    const char16_t* expected;
  } cases[] = {
      {u"am/pm hh:nn", 14, u"pm 02:00"},
      {u"AMPM h", 14, u"PM 2"},
      {u"a/p h", 0, u"a 12"},
      {u"hh 'am/pm' hh", 14, u"14 am/pm 14"},  // quoted text is not a token
      {u"aaa hh", 14, u"Thu 14"},
      {u"hh:nn, hh am/pm", 23, u"11:00, 11 pm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatDateTime(c.format, midnight + c.hour / 24, InvariantSettings())), U8(c.expected)) << U8(c.format);
  // Date-time with a zero time shows the date alone.
  EXPECT_EQ(DateTimeToStr(midnight, InvariantSettings()), u"4/17/2014");
  // The short date format has no time tokens and the long time format no date tokens, so each call
  // shows just its own half of the sample.
  EXPECT_EQ(DateToStr(Sample(), InvariantSettings()), u"4/17/2014");
  EXPECT_EQ(TimeToStr(Sample(), InvariantSettings()), u"9:05:03 AM");

  TFormatSettings ru = Russian();
  // The slash and the colon in a format stand for the separators of the settings, so dd/mm/yyyy
  // comes out with periods here.
  EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn", Sample(), ru), u"17.04.2014 09:05");
  EXPECT_EQ(U8(FormatDateTime(u"dddddd", Sample(), ru)), U8(u"17 Апрель 2014 г."));
  EXPECT_EQ(U8(FormatDateTime(u"ddd, d mmm", Sample(), ru)), U8(u"Чт, 17 апр"));
  // The text is the short date, a space and the long time, each in the format of the settings
  // passed in.
  EXPECT_EQ(DateTimeToStr(Sample(), ru), u"17.04.2014 9:05:03");
  // Changing only the separator is enough to turn hh:nn into 09.05.
  ru.TimeSeparator = u'.';
  EXPECT_EQ(FormatDateTime(u"hh:nn", Sample(), ru), u"09.05");
}

TEST(FormatDateTime, NestedFormatsDoNotRecurseForever) {
  TFormatSettings fs = InvariantSettings();
  // The c token expands to the short date format, which is c again. Without a limit on nesting,
  // this would recurse until the stack ran out.
  fs.ShortDateFormat = u"c";  // refers to itself
  fs.LongTimeFormat = u"tt";
  String s = FormatDateTime(u"c", Sample(), fs);
  // The exact text is left open. What counts is that the call returns and that the output stays
  // short.
  EXPECT_LT(s.size(), 100u);
}

TEST(StrToDate, StrictWithTheSettingsOrder) {
  TFormatSettings us = InvariantSettings();
  Word cy, cm, cd;
  // The current year is needed for the case 4/17, where the text leaves the year out.
  DecodeDate(Date(), cy, cm, cd);
  struct Case {
    const char16_t* text;
    bool ok;
    TDateTime value;
  } cases[] = {
      {u"4/17/2014", true, EncodeDate(2014, 4, 17)},
      {u" 4/17/2014 ", true, EncodeDate(2014, 4, 17)},
      {u"04/17/2014", true, EncodeDate(2014, 4, 17)},
      {u"4 / 17 / 2014", true, EncodeDate(2014, 4, 17)},
      {u"4/17", true, EncodeDate(cy, 4, 17)},
      {u"17/4/2014", false, 0},
      {u"2/30/2014", false, 0},
      {u"4-17-2014", false, 0},
      {u"4/17/2014x", false, 0},
      {u"4/17/2014 10:00", false, 0},
      {u"", false, 0},
      {u"4/", false, 0},
      {u"abc", false, 0},
      {u"4/17/20145", false, 0},
  };
  // Parts are read in the order of ShortDateFormat and never swapped to make them fit: 17/4/2014
  // fails because 17 is not a month. The value is compared only when parsing is expected to
  // succeed.
  for (const Case& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToDate(c.text, v, us), c.ok) << U8(c.text);
    if (c.ok) EXPECT_EQ(v, c.value) << U8(c.text);
  }
  try {
    StrToDate(u"31/31/2014", us);
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the text exactly as it was passed in.
    EXPECT_EQ(e.Message(), u"'31/31/2014' is not a valid date");
  }

  TFormatSettings ru = Russian();
  EXPECT_EQ(StrToDate(u"17.04.2014", ru), EncodeDate(2014, 4, 17));
  // One separator after the year is accepted, as Russian dates are often written with a closing
  // period.
  EXPECT_EQ(StrToDate(u"17.04.2014.", ru), EncodeDate(2014, 4, 17));
  EXPECT_THROW(StrToDate(u"4/17/2014", ru), EConvertError);

  TFormatSettings iso = InvariantSettings();
  iso.ShortDateFormat = u"yyyy-mm-dd";
  iso.DateSeparator = u'-';
  // With the year first in the format, the first number is read as the year.
  EXPECT_EQ(StrToDate(u"2014-04-17", iso), EncodeDate(2014, 4, 17));
}

TEST(StrToDate, TwoDigitYearsUseTheCenturyWindow) {
  TFormatSettings us = InvariantSettings();
  Word cy, cm, cd;
  DecodeDate(Date(), cy, cm, cd);
  // The window of 50 years: two-digit years fall within (current - 50, current + 50].
  int base = cy - 50;
  for (int yy : {0, 14, 49, 50, 51, 80, 99}) {
    // Put the year in base's century, then move it on by 100 if it falls before base. With a
    // current year of 2025, base is 1975: 80 gives 1980 and stays, while 14 gives 1914 and becomes
    // 2014.
    int expected = base / 100 * 100 + yy;
    if (expected < base) expected += 100;
    // Values below ten get a leading zero so that each year has two digits, such as 05.
    String text = u"1/2/" + String(yy < 10 ? u"0" : u"") + IntToStr(yy);
    EXPECT_EQ(StrToDate(text, us), EncodeDate(static_cast<Word>(expected), 1, 2)) << yy;
  }
  // With a window of 0 nothing moves to another century: in 2025 the text 05 means 2005.
  us.TwoDigitYearCenturyWindow = 0;  // no window: the current century
  EXPECT_EQ(StrToDate(u"1/2/05", us), EncodeDate(static_cast<Word>(cy / 100 * 100 + 5), 1, 2));
}

TEST(StrToTime, HoursMinutesSecondsAndMarkers) {
  TFormatSettings us = InvariantSettings();
  struct Case {
    const char16_t* text;
    bool ok;
    TDateTime value;
  } cases[] = {
      {u"9:05", true, EncodeTime(9, 5, 0, 0)},
      {u"9:05:03", true, EncodeTime(9, 5, 3, 0)},
      {u"09:05:03.250", true, EncodeTime(9, 5, 3, 250)},
      {u"9:05 PM", true, EncodeTime(21, 5, 0, 0)},
      {u"9:05pm", true, EncodeTime(21, 5, 0, 0)},
      {u"12:00 AM", true, 0},
      {u"12:30 PM", true, EncodeTime(12, 30, 0, 0)},
      {u"AM 9:05", true, EncodeTime(9, 5, 0, 0)},
      {u"9", true, EncodeTime(9, 0, 0, 0)},
      {u"13:00 PM", false, 0},
      {u"0:00 AM", false, 0},
      {u"25:00", false, 0},
      {u"9:60", false, 0},
      {u"9:", false, 0},
      {u"9:05 XM", false, 0},
      {u"", false, 0},
  };
  // A marker requires an hour from 1 to 12, so 13:00 PM and 0:00 AM fail. 12 AM counts as hour 0
  // and 12 PM stays 12. A lone hour is enough, but a colon with nothing after it is not.
  for (const Case& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToTime(c.text, v, us), c.ok) << U8(c.text);
    // The tolerance of 1e-12 day is under 0.1 microsecond, far less than the one millisecond that
    // tells two times apart.
    if (c.ok) EXPECT_NEAR(v, c.value, 1e-12) << U8(c.text);
  }
  try {
    StrToTime(u"25:00", us);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'25:00' is not a valid time");
  }
}

TEST(StrToTime, MarkersOfOtherScriptsAndCases) {
  TFormatSettings fs = InvariantSettings();
  // Markers come from the settings, may stand before or after the time and are matched without
  // regard to case. The built-in am and pm stay valid beside them.
  fs.TimeAMString = u"\u5348\u524d";  // two ideographs
  fs.TimePMString = u"pm.";
  struct Case {
    const char16_t* text;
    bool ok;
    TDateTime value;
  } cases[] = {
      {u"\u5348\u524d 9:05", true, EncodeTime(9, 5, 0, 0)},
      {u"9:05 \u5348\u524d", true, EncodeTime(9, 5, 0, 0)},
      {u"9:05 PM.", true, EncodeTime(21, 5, 0, 0)},
      {u"9:05 pm", true, EncodeTime(21, 5, 0, 0)},  // the built-in marker
      {u"9:05 am", true, EncodeTime(9, 5, 0, 0)},
      {u"9:05 \u5348", false, 0},
      {u"9:05 .m", false, 0},
      {u"9:05 p", false, 0},
  };
  // A marker has to match as a whole: its first ideograph alone, the single letter p or the
  // fragment .m make the text invalid.
  for (const Case& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToTime(c.text, v, fs), c.ok) << U8(c.text);
    if (c.ok) EXPECT_NEAR(v, c.value, 1e-12) << U8(c.text);
  }
}

TEST(StrToDateTime, DateTimeAndTimeAlone) {
  TFormatSettings us = InvariantSettings();
  // The text stops at seconds, so the sample's 7 milliseconds are taken off first. Near day 41746
  // neighbouring doubles are about 7e-12 apart, so the tolerance must be wider than the 1e-12 used
  // for bare times.
  EXPECT_NEAR(StrToDateTime(u"4/17/2014 9:05:03 AM", us), Sample() - EncodeTime(0, 0, 0, 7), 1e-9);
  EXPECT_EQ(StrToDateTime(u"4/17/2014", us), EncodeDate(2014, 4, 17));
  // A text with a time only gives that time on day 0, a plain fraction.
  EXPECT_NEAR(StrToDateTime(u"21:30", us), EncodeTime(21, 30, 0, 0), 1e-12);
  try {
    StrToDateTime(u"4/17/2014 x", us);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'4/17/2014 x' is not a valid date and time");
  }
  // The stored text form of the data-aware date controls reads back exactly.
  TFormatSettings stored = TFormatSettings::Invariant();
  stored.ShortDateFormat = u"yyyy-mm-dd";
  stored.DateSeparator = u'-';
  stored.LongTimeFormat = u"hh:nn:ss.zzz";
  stored.TimeSeparator = u':';
  TDateTime v = StrToDateTime(u"2014-04-17 09:30:15.000", stored);
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.000", v, stored), u"2014-04-17 09:30:15.000");
  // A bare time has 0 as its day, which prints as 30 December 1899.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.000", EncodeTime(14, 5, 0, 0), stored),
            u"1899-12-30 14:05:00.000");
  // A date before day 0 with a time keeps the time of day.
  TDateTime old = StrToDateTime(u"1899-12-29 12:00:00.000", stored);
  // The parser has to give -1.5 for this text, with the time counted away from zero. Simply adding
  // 0.5 to day -1 would give -0.5, which reads as noon on 30 December.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", old, stored), u"1899-12-29 12:00");
}

TEST(StrToDateTime, WrittenTextsReadAsTheirDateAndTimeParts) {
  // DateTimeToStr's texts under several settings read back as their date part and time part
  // read apart would (to the second), whatever path reads them.
  TFormatSettings us = InvariantSettings();
  TFormatSettings ru = Russian();
  TFormatSettings iso = InvariantSettings();
  iso.ShortDateFormat = u"yyyy-mm-dd";
  iso.DateSeparator = u'-';
  iso.LongTimeFormat = u"hh:nn:ss";
  TFormatSettings dmy = InvariantSettings();
  // The order, both separators and the markers all differ from the defaults here, and the period
  // serves as time separator as well as part of the markers.
  dmy.ShortDateFormat = u"d-M-yyyy";
  dmy.DateSeparator = u'-';
  dmy.TimeSeparator = u'.';
  dmy.LongTimeFormat = u"h.mm.ss AMPM";
  dmy.TimeAMString = u"a.m.";
  dmy.TimePMString = u"p.m.";
  const TDateTime values[] = {EncodeDate(2014, 4, 17) + EncodeTime(9, 5, 3, 0),
                              EncodeDate(2014, 4, 17),                               // midnight
                              EncodeDate(2000, 2, 29) + EncodeTime(12, 0, 0, 0),     // noon
                              EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0),
                              EncodeDate(1899, 12, 29) + EncodeTime(0, 0, 1, 0),     // before day 0
                              EncodeDate(1, 1, 1) + EncodeTime(12, 30, 0, 0),
                              EncodeDate(9999, 12, 31) + EncodeTime(0, 30, 0, 0)};
  for (const TFormatSettings* fs : {&us, &ru, &iso, &dmy}) {
    for (TDateTime v : values) {
      String text = DateTimeToStr(v, *fs);
      // The first space ends the date. Later ones belong to the time, as in 9.05.03 a.m.
      size_t space = text.find(u' ');
      TDateTime d = 0, t = 0;
      ASSERT_TRUE(TryStrToDate(StringView(text).substr(0, space), d, *fs)) << U8(text);
      // A value at midnight is written without a time, so there is no space and t stays 0.
      if (space != String::npos) ASSERT_TRUE(TryStrToTime(StringView(text).substr(space + 1), t, *fs)) << U8(text);
      TDateTime got = -1;
      ASSERT_TRUE(TryStrToDateTime(text, got, *fs)) << U8(text);
      // Before day 0 the time is subtracted, because the fraction counts away from zero: day -1
      // and time 0.5 make -1.5. Equality is exact, so reading the whole text must give the same
      // double as reading its two parts.
      EXPECT_EQ(got, d >= 0 ? d + t : d - t) << U8(text);
    }
  }
  // Every day of a leap year, of a century year that is none and of a common year.
  for (Word y : {Word(2000), Word(1900), Word(2023)})
    for (Word m = 1; m <= 12; ++m)
      for (Word dd = 1; dd <= DaysInAMonth(y, m); ++dd) {
        // The earliest day here, 1 January 1900, is day 2, so no value is negative and adding the
        // time is enough. An hour of 13 also sends each text through the PM marker.
        const TDateTime v = EncodeDate(y, m, dd) + EncodeTime(13, 4, 5, 0);
        TDateTime got = -1;
        ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(v, us), got, us)) << y << "-" << m << "-" << dd;
        ASSERT_EQ(got, v) << y << "-" << m << "-" << dd;
      }
  // Texts near that form: each reads (or fails) as the general rules say.
  const TDateTime day = EncodeDate(2014, 4, 17);
  struct Case {
    const char16_t* text;
    bool ok;
    TDateTime value;
  } cases[] = {
      {u"4/17/2014 12:00:00 AM", true, day},
      {u"4/17/2014 12:00:00 PM", true, day + 0.5},
      {u"4/17/2014 12:00:00 pm", true, day + 0.5},
      {u"4/17/2014 9:05", true, day + EncodeTime(9, 5, 0, 0)},
      {u"4/17/2014 9", true, day + EncodeTime(9, 0, 0, 0)},
      {u"4/17/2014  9:05", true, day + EncodeTime(9, 5, 0, 0)},
      {u"4/17/2014 9:05:03.250", true, day + EncodeTime(9, 5, 3, 250)},
      {u"4/17/2014 9:05 PM ", true, day + EncodeTime(21, 5, 0, 0)},
      {u"04/17/02014 9:05", true, day + EncodeTime(9, 5, 0, 0)},  // a fifth year digit after a zero
      {u"4/17/14 9:05", true, StrToDate(u"4/17/14", us) + EncodeTime(9, 5, 0, 0)},  // the century window
      {u"4/17/2014 0:00:00 AM", false, 0},
      {u"4/17/2014 13:00:00 PM", false, 0},
      {u"4/17/2014 24:00:01", false, 0},
      {u"4/17/2014 24:00:00", true, day + 1},
      {u"2/29/2023 9:05", false, 0},
      {u"2/29/2024 9:05", true, EncodeDate(2024, 2, 29) + EncodeTime(9, 5, 0, 0)},
      {u"13/1/2014 9:05", false, 0},
      {u"4/17/2014 9:60", false, 0},
      {u"2/30/2014 9:05", false, 0},
      {u"4/17/2014 9:05 PMX", false, 0},
      {u"4/17/2014 9:05 P", false, 0},
      {u"4/17/2014 9:05:", false, 0},
      {u"4/17/2014 ", true, day},
      {u"4/17/20145 9:05", false, 0},
  };
  // The calendar and clock rules hold for combined texts too: 24:00:00 is the start of the next
  // day, 24:00:01 is refused, and 29 February passes in 2024 but not in 2023. Extra blanks between
  // and after the parts do no harm.
  for (const Case& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToDateTime(c.text, v, us), c.ok) << U8(c.text);
    if (c.ok) EXPECT_NEAR(v, c.value, 1e-9) << U8(c.text);
  }
  // A trailing period after the year, and markers of the settings before the built-in ones.
  EXPECT_NEAR(StrToDateTime(u"17.04.2014. 9:05:03", ru), day + EncodeTime(9, 5, 3, 0), 1e-9);
  // The settings' marker p.m. matches in capitals too.
  EXPECT_NEAR(StrToDateTime(u"17-4-2014 9.05 P.M.", dmy), day + EncodeTime(21, 5, 0, 0), 1e-9);
  EXPECT_NEAR(StrToDateTime(u"17-4-2014 9.05 am", dmy), day + EncodeTime(9, 5, 0, 0), 1e-9);
  TDateTime v = 0;
  // Without its last period, a.m matches neither the settings' marker nor the built-in am, so the
  // text is refused.
  EXPECT_FALSE(TryStrToDateTime(u"17-4-2014 9.05 a.m", v, dmy));
}

TEST(DateUtils, PartsSpansAndShifts) {
  TDateTime d = Sample();
  EXPECT_EQ(YearOf(d), 2014);
  EXPECT_EQ(MonthOf(d), 4);
  EXPECT_EQ(DayOf(d), 17);
  EXPECT_EQ(HourOf(d), 9);
  EXPECT_EQ(MinuteOf(d), 5);
  EXPECT_EQ(SecondOf(d), 3);
  EXPECT_EQ(MilliSecondOf(d), 7);
  // 31 + 28 + 31 days come before April, and 17 more make 107.
  EXPECT_EQ(DayOfTheYear(d), 107);
  EXPECT_EQ(WeekOfTheYear(EncodeDate(2014, 1, 1)), 1);
  // ISO weeks belong to the year that holds their Thursday. 1 January 2016 was a Friday, so its
  // week still counts as week 53 of 2015.
  EXPECT_EQ(WeekOfTheYear(EncodeDate(2016, 1, 1)), 53);
  EXPECT_EQ(DateOf(d), EncodeDate(2014, 4, 17));
  EXPECT_NEAR(TimeOf(d), EncodeTime(9, 5, 3, 7), 1e-12);
  // The fraction is cut towards zero. Rounding down would give -2, which is 28 December.
  EXPECT_EQ(DateOf(-1.5), -1);

  EXPECT_EQ(DaysBetween(EncodeDate(2014, 1, 1), EncodeDate(2014, 3, 1)), 59);
  EXPECT_EQ(DaysBetween(EncodeDate(2014, 3, 1), EncodeDate(2014, 1, 1)), 59);
  // Only complete days count, so 1.9 days are 1.
  EXPECT_EQ(DaysBetween(1.9, 0.0), 1);
  // Subtracting the raw values would give 2, since the fraction of -1.5 runs the other way; both
  // have to be put on one continuous scale first.
  EXPECT_EQ(DaysBetween(-1.5, 0.5), 1);  // 29 Dec noon to 30 Dec noon: one day
  EXPECT_EQ(HoursBetween(d, d + 0.5), 12);
  EXPECT_EQ(MinutesBetween(d, IncMinute(d, 90)), 90);
  EXPECT_EQ(SecondsBetween(d, IncSecond(d, -5)), 5);
  // A month is complete only once its day is reached: 14 March is one day short of two months
  // after 15 January.
  EXPECT_EQ(MonthsBetween(EncodeDate(2014, 1, 15), EncodeDate(2014, 3, 14)), 1);
  EXPECT_EQ(MonthsBetween(EncodeDate(2014, 1, 15), EncodeDate(2014, 3, 15)), 2);
  // Years are counted on the calendar, with 29 February falling on the 28th in a common year.
  // Dividing the 5113 days by 365.25 would give just under 14.
  EXPECT_EQ(YearsBetween(EncodeDate(2000, 2, 29), EncodeDate(2014, 2, 28)), 14);

  EXPECT_EQ(IncDay(EncodeDate(2014, 2, 28)), EncodeDate(2014, 3, 1));
  EXPECT_EQ(IncYear(EncodeDate(2016, 2, 29)), EncodeDate(2017, 2, 28));
  EXPECT_EQ(IncWeek(EncodeDate(2014, 4, 17), -1), EncodeDate(2014, 4, 10));
  // Thirty hours are 1.25 days: the next day at 06:00.
  EXPECT_NEAR(IncHour(EncodeDate(2014, 4, 17), 30), EncodeDate(2014, 4, 18) + 0.25, 1e-9);
  // Crossing day 0 backwards keeps the time of day right.
  TDateTime back = IncHour(0.25, -12);  // 30 Dec 06:00 minus 12 hours = 29 Dec 18:00
  // Plain subtraction, 0.25 - 0.5, gives -0.25, which reads as 06:00 on 30 December. The right
  // value for 29 December 18:00 is -1.75.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", back, InvariantSettings()), u"1899-12-29 18:00");

  EXPECT_EQ(StartOfTheMonth(d), EncodeDate(2014, 4, 1));
  // The end of a month is its last millisecond, not the start of the next month.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", EndOfTheMonth(d), InvariantSettings()), u"2014-04-30 23:59:59.999");
  EXPECT_EQ(StartOfTheYear(d), EncodeDate(2014, 1, 1));
  // The difference of 1e-10 day is about 9 microseconds, below the millisecond at which the
  // comparison is made.
  EXPECT_EQ(CompareDateTime(d, d + 1e-10), 0);  // same millisecond
  EXPECT_EQ(CompareDate(d, EncodeDate(2014, 4, 17)), 0);
  // Only the times of day are compared, 09:05 against midnight, so the first is later and the
  // result is 1.
  EXPECT_EQ(CompareTime(d, EncodeDate(2014, 4, 17)), 1);
  EXPECT_TRUE(IsSameDay(d, EncodeDate(2014, 4, 17) + 0.99));
  EXPECT_EQ(EncodeDateTime(2014, 4, 17, 9, 5, 3, 7), Sample());
  EXPECT_THROW(EncodeDateTime(2014, 4, 31, 0, 0, 0, 0), EConvertError);
  EXPECT_FALSE(IsValidDate(2014, 2, 29));
  EXPECT_TRUE(IsValidTime(23, 59, 59, 999));
}

TEST(FormatSettings, LocaleReading) {
  TFormatSettings c = GetLocaleFormatSettings("C");
  EXPECT_EQ(c.DecimalSeparator, u'.');
  EXPECT_EQ(c.ShortDateFormat, u"M/d/yyyy");
  TFormatSettings unknown = GetLocaleFormatSettings("xx_NOWHERE.UTF-8");
  // An unknown locale name falls back to the same defaults as C and raises nothing.
  EXPECT_EQ(unknown.ShortDateFormat, u"M/d/yyyy");

  // With a Russian or German locale installed, its separators and names are read.
  locale_t ru = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", static_cast<locale_t>(nullptr));
  // newlocale returns null when the locale is not installed, and the checks are then left out. The
  // handle serves only as a probe and is freed at once, because GetLocaleFormatSettings takes the
  // name.
  if (ru) {
    freelocale(ru);
    TFormatSettings fs = GetLocaleFormatSettings("ru_RU.UTF-8");
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.DateSeparator, u'.');
    EXPECT_EQ(U8(fs.LongMonthNames[0]), "Январь");
    // The ddddd token prints the short date format, so this checks that the locale's order and
    // separator were read together; the next line reads the same text back.
    EXPECT_EQ(FormatDateTime(u"ddddd", Sample(), fs), u"17.04.2014");
    EXPECT_EQ(StrToDate(u"17.04.2014", fs), EncodeDate(2014, 4, 17));
  }
  locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (de) {
    freelocale(de);
    TFormatSettings fs = GetLocaleFormatSettings("de_DE.UTF-8");
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
  }
}
