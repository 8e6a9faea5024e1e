// Dates and times: encoding, decoding, the clock, FormatDateTime and the strict parsers.
#include <sys/time.h>

#include <cmath>
#include <ctime>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils_internal.h"

using namespace rtl_detail;

// ---- calendar -----------------------------------------------------------------------------

bool IsLeapYear(Word year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

// A month outside 1..12 gives 0 instead of raising. IncAMonth passes a month it has already
// brought into 1..12, so it gets a real length to clamp to.
Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

// Leaves date untouched on failure. The parsers depend on this function to reject impossible days
// such as 30 February, since they check just the shape of the text.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // The days of the year before each month, in common and leap years.
  static constexpr Integer kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                                 {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const int leap = IsLeapYear(year) ? 1 : 0;
  if (day < 1 || day > MonthDays[leap][month - 1]) return false;
  const Integer y = year - 1;
  // Counts whole days from 0001-01-01 as day 1, then shifts so that 1899-12-30 is 0. For that date
  // y is 1898: 692770 + 474 - 18 + 4 + 334 + 30 = 693594, which is DateDelta.
  date = static_cast<TDateTime>(y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[leap][month - 1] + day - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(SDateEncodeError);
  return d;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  // 24:00:00.000 is the one accepted value with hour 24. It gives 1, a whole day, so adding it to
  // a date lands on the next midnight.
  if (hour == 24 && min == 0 && sec == 0 && msec == 0) {
    time = 1;
    return true;
  }
  if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
  time = static_cast<TDateTime>(hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

// Splits a value into day number and milliseconds. DecodeDateFully, DecodeTime and DayOfWeek all
// go through here, so the date and the time of one value round the same way and cannot disagree
// around midnight.
TTimeStamp DateTimeToTimeStamp(TDateTime dateTime) {
  // Rounded to the millisecond first, so 23:59:59.9996 is the next midnight.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3e6) RaiseInvalidOp();
  Int64 ms = static_cast<Int64>(std::llround(dateTime * MSecsPerDay));
  TTimeStamp ts;
  // Division truncates towards zero and the time is the size of the remainder, because the
  // fraction of a negative value counts away from zero. For -1.25 the whole part is -1
  // (1899-12-29) and the remainder of -21600000 ms becomes 06:00.
  ts.Date = static_cast<Integer>(DateDelta + ms / MSecsPerDay);
  Int64 t = ms % MSecsPerDay;
  ts.Time = static_cast<Integer>(t < 0 ? -t : t);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  TDateTime t = static_cast<TDateTime>(ts.Time) / MSecsPerDay;
  Integer d = ts.Date - DateDelta;
  // The inverse of the split above: before day 0 the time is subtracted, so day -1 at 06:00 gives
  // -1.25 and not -0.75.
  return d < 0 ? d - t : d + t;
}

namespace {

// Day number (1 = 0001-01-01) to year, month, day.
void DecodeDays(Integer days, Word& year, Word& month, Word& day) {
  // Day numbers before 0001-01-01 have no calendar date and give zeros. FormatInto tests for these
  // zeros before it indexes the name tables.
  if (days <= 0) {
    year = month = day = 0;
    return;
  }
  // Days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097. A century has one day less than
  // 25 four-year blocks, and 400 years have one day more than four centuries.
  const Integer D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  Integer t = days - 1;
  Integer y = 1;
  y += (t / D400) * 400;
  t %= D400;
  Integer i = t / D100;
  Integer d = t % D100;
  // The last day of a 400-year cycle would divide into a fifth century, so it is put back into the
  // fourth. Day 146097 has t = 146096, which gives i = 4 and d = 0, corrected to i = 3 and d =
  // 36524.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d %= D4;
  y += i * 4;
  i = d / D1;
  d %= D1;
  // The same correction for 31 December of a leap year. Continuing with day 146097, d = 1460 gives
  // i = 4, corrected to i = 3 and d = 365, so the result is 31 December of year 400.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const Word* md = MonthDays[IsLeapYear(static_cast<Word>(y)) ? 1 : 0];
  Integer m = 1;
  // d is now the zero-based day within the year and smaller than the year's length, so the loop
  // stops by December at the latest.
  while (d >= md[m - 1]) {
    d -= md[m - 1];
    ++m;
  }
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(d + 1);
}

}  // namespace

bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dow) {
  TTimeStamp ts = DateTimeToTimeStamp(date);
  DecodeDays(ts.Date, year, month, day);
  // Day number 7 is a Sunday, so the remainder plus one gives 1 for Sunday. For 1899-12-30, 693594
  // % 7 + 1 = 7, a Saturday. Dates before year 1 give 0, in line with the zero year, month and
  // day.
  dow = ts.Date > 0 ? static_cast<Word>(ts.Date % 7 + 1) : 0;
  return year ? IsLeapYear(year) : false;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  Word dow;
  DecodeDateFully(date, year, month, day, dow);
}

// The hour is at most 23, because a time that rounds up to midnight has already moved into the day
// number.
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  Integer t = DateTimeToTimeStamp(time).Time;
  hour = static_cast<Word>(t / 3600000);
  min = static_cast<Word>(t / 60000 % 60);
  sec = static_cast<Word>(t / 1000 % 60);
  msec = static_cast<Word>(t % 1000);
}

Word DayOfWeek(TDateTime date) {
  Integer d = DateTimeToTimeStamp(date).Date;
  Integer r = d % 7;
  // The remainder takes the sign of d, so day numbers before year 1 are shifted into 0..6. Unlike
  // DecodeDateFully, this gives them a weekday too.
  if (r < 0) r += 7;
  return static_cast<Word>(r + 1);
}

// The clock is read once, so date and time belong to the same moment even when midnight passes
// during the call. The result is local time with whole milliseconds.
TDateTime Now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  struct tm lt;
  localtime_r(&secs, &lt);
  TDateTime d = EncodeDate(static_cast<Word>(lt.tm_year + 1900), static_cast<Word>(lt.tm_mon + 1),
                           static_cast<Word>(lt.tm_mday));
  // tm_sec can be 60 in a leap second, which EncodeTime would refuse with an exception, so it is
  // held at 59.
  TDateTime t = EncodeTime(static_cast<Word>(lt.tm_hour), static_cast<Word>(lt.tm_min),
                           static_cast<Word>(lt.tm_sec > 59 ? 59 : lt.tm_sec),
                           static_cast<Word>(tv.tv_usec / 1000));
  return d + t;
}

TDateTime Date() { return std::trunc(Now()); }

// Takes the fraction of a single reading. Subtracting Date() from Now() would read the clock twice
// and could straddle midnight.
TDateTime Time() {
  TDateTime n = Now();
  return n - std::trunc(n);
}

void IncAMonth(Word& year, Word& month, Word& day, Integer numberOfMonths) {
  // Months are counted from year 0 with January as 0, which makes both carry and borrow plain
  // division. 31 January 2024 plus one month is 24289, that is year 2024 and month 2, and the day
  // is clamped to 29. Int64 keeps a large month count from overflowing, and the range check comes
  // before the arguments are changed.
  Int64 total = static_cast<Int64>(year) * 12 + (month - 1) + numberOfMonths;
  // Years 1 to 9999 only.
  if (total < 12 || total > 9999 * 12 + 11) throw EConvertError(SDateEncodeError);
  year = static_cast<Word>(total / 12);
  month = static_cast<Word>(total % 12 + 1);
  Word dim = DaysInAMonth(year, month);
  if (day > dim) day = dim;
}

TDateTime IncMonth(TDateTime date, Integer numberOfMonths) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  IncAMonth(y, m, d, numberOfMonths);
  TDateTime r = EncodeDate(y, m, d);
  // Keep the time of day.
  TDateTime frac = date - std::trunc(date);
  // The size of the fraction is applied with the sign of the new date, since a move can cross day
  // 0. One month after -1.25 (1899-12-29 06:00) is 30.25, not 29.75.
  return r >= 0 ? r + std::fabs(frac) : r - std::fabs(frac);
}

// The time is taken as a size without sign and then put on the side of zero where the new date
// lies. Moving -1.25 to day 5 gives 5.25. ReplaceTime follows the same rule.
void ReplaceDate(TDateTime& dateTime, TDateTime newDate) {
  TDateTime t = std::fabs(dateTime - std::trunc(dateTime));
  TDateTime d = std::trunc(newDate);
  dateTime = d >= 0 ? d + t : d - t;
}

void ReplaceTime(TDateTime& dateTime, TDateTime newTime) {
  TDateTime t = std::fabs(newTime - std::trunc(newTime));
  TDateTime d = std::trunc(dateTime);
  dateTime = d >= 0 ? d + t : d - t;
}

// No time zone is applied: 0 gives 25569 and 86400 gives 25570, whatever the local zone is.
TDateTime UnixToDateTime(Int64 unixTime) {
  return static_cast<TDateTime>(unixTime) / SecsPerDay + UnixDateDelta;
}

Int64 DateTimeToUnix(TDateTime dateTime) {
  // Rounds to the nearest second, because a time of day stored as a fraction is seldom exact and
  // truncation could lose a second.
  return static_cast<Int64>(std::llround((dateTime - UnixDateDelta) * SecsPerDay));
}

// ---- FormatDateTime -----------------------------------------------------------------------

namespace {

// The value being formatted, with its parts decoded on first use. One instance is shared by
// FormatInto and its nested calls, so date and time are each decoded at most once per
// FormatDateTime call. Value must be set before GetDate or GetTime is called.
struct TDateParts {
  bool DateDone = false, TimeDone = false;
  Word Year = 0, Month = 0, Day = 0, Dow = 0;
  Word Hour = 0, Min = 0, Sec = 0, MSec = 0;
  TDateTime Value;
  void GetDate() {
    if (!DateDone) {
      DecodeDateFully(Value, Year, Month, Day, Dow);
      DateDone = true;
    }
  }
  void GetTime() {
    if (!TimeDone) {
      DecodeTime(Value, Hour, Min, Sec, MSec);
      TimeDone = true;
    }
  }
};

// Digits come out lowest first, so they are buffered and written backwards after the padding.
// minDigits pads but never cuts, and zero still gives one digit.
void AppendNumber(String& out, unsigned v, int minDigits) {
  char16_t buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = n; i < minDigits; ++i) out.push_back(u'0');
  while (n) out.push_back(buf[--n]);
}

inline Char Up(Char c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

bool StartsWithNoCase(StringView s, size_t pos, StringView what) {
  if (pos + what.size() > s.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (Up(s[pos + i]) != Up(what[i])) return false;
  return true;
}

// Whether the format holds an am/pm, a/p or ampm token outside quoted text (the day name
// tokens aaa and aaaa are not such tokens).
bool HasAmPmToken(StringView f) {
  const size_t n = f.size();
  for (size_t j = 0; j < n; ++j) {
    const Char x = f[j];
    if (x == u'\'' || x == u'"') {
      // Quotes are paired as in FormatInto: a quote closes at the next character of the same kind,
      // and an unclosed one makes the rest literal. The two must agree, or a quoted "am/pm" would
      // switch the hours to the 12-hour clock.
      const size_t close = f.find(x, j + 1);
      if (close == StringView::npos) return false;
      j = close;
      continue;
    }
    if (x != u'A' && x != u'a') continue;
    if (StartsWithNoCase(f, j, u"AM/PM") || StartsWithNoCase(f, j, u"A/P") || StartsWithNoCase(f, j, u"AMPM"))
      return true;
    while (j + 1 < n && Up(f[j + 1]) == u'A') ++j;  // a run of a's (day names) is one token
  }
  return false;
}

// Appends the value to out by walking the format one token at a time. The tokens c, ddddd, dddddd,
// t and tt call it again with a format taken from the settings.
void FormatInto(String& out, StringView f, TDateParts& dp, const TFormatSettings& fs, int depth) {
  // A settings format may contain a token that refers back to itself, such as ddddd inside
  // ShortDateFormat. The depth limit ends that recursion.
  if (depth > 2) return;
  Char lastToken = 0;
  int twelveHour = -1;  // whether hours use the 12-hour clock: decided at the first hour token
  const size_t n = f.size();
  size_t i = 0;
  while (i < n) {
    Char c = f[i];
    Char token = Up(c);
    if (token >= u'A' && token <= u'Z') {
      // An m run means minutes when the last letter token was h; separators and quoted text in
      // between do not matter. The token is then remembered as N, so in "h:mm mm" the first run
      // gives minutes and the second the month.
      if (token == u'M' && lastToken == u'H') token = u'N';
      lastToken = token;
    }
    // Length of the run of the same letter (case-insensitive).
    auto runLength = [&]() {
      // Compares with c and not with token, which may have been turned from M into N by now. The
      // result is at least 1, so the caller moves forward.
      size_t j = i + 1;
      while (j < n && Up(f[j]) == Up(c)) ++j;
      return static_cast<int>(j - i);
    };
    switch (token) {
      case u'Y': {
        int count = runLength();
        i += count;
        dp.GetDate();
        if (count <= 2) AppendNumber(out, dp.Year % 100, 2);
        else AppendNumber(out, dp.Year, 4);
        break;
      }
      case u'G': {
        // Era names are not used by these locales: the letters are skipped.
        i += runLength();
        break;
      }
      case u'E': {
        // Year of the era: the plain year.
        i += runLength();
        dp.GetDate();
        AppendNumber(out, dp.Year, 1);
        break;
      }
      case u'M': {
        int count = runLength();
        i += count;
        dp.GetDate();
        // The name tables are zero-based and Month is 0 for dates before year 1, so names are left
        // out for those, while the numeric forms print zero.
        switch (count) {
          case 1: AppendNumber(out, dp.Month, 1); break;
          case 2: AppendNumber(out, dp.Month, 2); break;
          case 3: if (dp.Month) out += fs.ShortMonthNames[dp.Month - 1]; break;
          default: if (dp.Month) out += fs.LongMonthNames[dp.Month - 1]; break;
        }
        break;
      }
      case u'D': {
        int count = runLength();
        i += count;
        switch (count) {
          case 1: dp.GetDate(); AppendNumber(out, dp.Day, 1); break;
          case 2: dp.GetDate(); AppendNumber(out, dp.Day, 2); break;
          case 3: dp.GetDate(); if (dp.Dow) out += fs.ShortDayNames[dp.Dow - 1]; break;
          case 4: dp.GetDate(); if (dp.Dow) out += fs.LongDayNames[dp.Dow - 1]; break;
          // The nested format gets the same dp and out but starts with its own token memory and
          // its own choice between the 12-hour and 24-hour clock.
          case 5: FormatInto(out, fs.ShortDateFormat, dp, fs, depth + 1); break;
          default: FormatInto(out, fs.LongDateFormat, dp, fs, depth + 1); break;
        }
        break;
      }
      case u'H': {
        int count = runLength();
        i += count;
        dp.GetTime();
        // A 12-hour clock when the format holds an am/pm, a/p or ampm token anywhere.
        if (twelveHour < 0) twelveHour = HasAmPmToken(f) ? 1 : 0;
        const bool twelve = twelveHour == 1;
        unsigned h = dp.Hour;
        if (twelve) {
          // Maps 0 to 12, leaves 12 as it is and turns 13 into 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, count >= 2 ? 2 : 1);
        break;
      }
      case u'N': {
        int count = runLength();
        i += count;
        dp.GetTime();
        AppendNumber(out, dp.Min, count >= 2 ? 2 : 1);
        break;
      }
      case u'S': {
        int count = runLength();
        i += count;
        dp.GetTime();
        AppendNumber(out, dp.Sec, count >= 2 ? 2 : 1);
        break;
      }
      case u'Z': {
        int count = runLength();
        i += count;
        dp.GetTime();
        // One z gives the plain number, two or more give three digits: 7 ms is "7" or "007".
        AppendNumber(out, dp.MSec, count >= 2 ? 3 : 1);
        break;
      }
      case u'T': {
        int count = runLength();
        i += count;
        FormatInto(out, count >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, dp, fs, depth + 1);
        break;
      }
      case u'C': {
        i += runLength();
        dp.GetTime();
        FormatInto(out, fs.ShortDateFormat, dp, fs, depth + 1);
        // The time is left out at exact midnight, judged after rounding to milliseconds, so a pure
        // date prints without "12:00:00 AM".
        if (dp.Hour || dp.Min || dp.Sec || dp.MSec) {
          out.push_back(u' ');
          FormatInto(out, fs.LongTimeFormat, dp, fs, depth + 1);
        }
        break;
      }
      case u'A': {
        dp.GetTime();
        // The longer forms must be tried before their prefixes, so AAAA comes before AAA. For
        // "am/pm" at 15:00 the two letters at i + 3 are copied, which keeps the case used in the
        // format. An "a" that starts none of these tokens is copied as text.
        if (StartsWithNoCase(f, i, u"AM/PM")) {
          // The letters as written in the format.
          out.append(f.substr(dp.Hour >= 12 ? i + 3 : i, 2));
          i += 5;
        } else if (StartsWithNoCase(f, i, u"A/P")) {
          out.push_back(f[dp.Hour >= 12 ? i + 2 : i]);
          i += 3;
        } else if (StartsWithNoCase(f, i, u"AMPM")) {
          out += dp.Hour >= 12 ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else if (StartsWithNoCase(f, i, u"AAAA")) {
          dp.GetDate();
          if (dp.Dow) out += fs.LongDayNames[dp.Dow - 1];
          i += runLength();
        } else if (StartsWithNoCase(f, i, u"AAA")) {
          dp.GetDate();
          if (dp.Dow) out += fs.ShortDayNames[dp.Dow - 1];
          i += 3;
        } else {
          out.push_back(c);
          ++i;
        }
        break;
      }
      case u'/':
        // A separator of zero means that the locale has none, and nothing is written. The time
        // separator is treated alike.
        if (fs.DateSeparator) out.push_back(fs.DateSeparator);
        ++i;
        break;
      case u':':
        if (fs.TimeSeparator) out.push_back(fs.TimeSeparator);
        ++i;
        break;
      case u'\'':
      case u'"': {
        size_t close = f.find(c, i + 1);
        // Without a closing quote, the rest of the format is copied as text. A doubled quote is
        // not an escape: it closes one literal and opens the next.
        size_t end = close == StringView::npos ? n : close;
        out.append(f.substr(i + 1, end - i - 1));
        i = end == n ? n : end + 1;
        break;
      }
      default:
        out.push_back(c);
        ++i;
        break;
    }
  }
}

}  // namespace

String FormatDateTime(StringView format, TDateTime dateTime, const TFormatSettings& fs) {
  TDateParts dp;
  dp.Value = dateTime;
  String out;
  out.reserve(format.size() + 16);
  // An empty format means the same as "c": short date, then the long time unless it is midnight.
  if (format.empty()) FormatInto(out, u"C", dp, fs, 0);
  else FormatInto(out, format, dp, fs, 0);
  return out;
}

String FormatDateTime(StringView format, TDateTime dateTime) {
  return FormatDateTime(format, dateTime, FormatSettings);
}

void DateTimeToString(String& result, StringView format, TDateTime dateTime) {
  result = FormatDateTime(format, dateTime);
}

String DateToStr(TDateTime date, const TFormatSettings& fs) { return FormatDateTime(u"ddddd", date, fs); }
String DateToStr(TDateTime date) { return DateToStr(date, FormatSettings); }
String TimeToStr(TDateTime time, const TFormatSettings& fs) { return FormatDateTime(u"tt", time, fs); }
String TimeToStr(TDateTime time) { return TimeToStr(time, FormatSettings); }
String DateTimeToStr(TDateTime dateTime, const TFormatSettings& fs) { return FormatDateTime(u"c", dateTime, fs); }
String DateTimeToStr(TDateTime dateTime) { return DateTimeToStr(dateTime, FormatSettings); }

// ---- parsing --------------------------------------------------------------------------------

namespace {

enum TDateOrder { doMDY, doDMY, doYMD };

// The first letter found among y, e, m and d settles the whole order: "dd.MM.yyyy" gives doDMY. A
// format with none of them counts as doMDY.
TDateOrder GetDateOrder(StringView fmt) {
  for (Char c : fmt) {
    switch (Up(c)) {
      case u'E':
      case u'Y': return doYMD;
      case u'M': return doMDY;
      case u'D': return doDMY;
      default: break;
    }
  }
  return doMDY;
}

// A cursor over the text for the tolerant parsers. Its readers skip blanks first and answer false
// on a mismatch, but the cursor may have moved by then, so a caller that wants to try another
// reading must save Pos or start with a new scanner.
struct TScanner {
  StringView S;
  size_t Pos = 0;

  void Blanks() {
    while (Pos < S.size() && S[Pos] == u' ') ++Pos;
  }
  bool Number(Word& value, int& digits) {
    Blanks();
    size_t start = Pos;
    unsigned v = 0;
    // Stopping once v reaches 1000 keeps the value at 9999 or less, which fits a Word. Leading
    // zeros do not use up this limit: "00012" reads as 12 with digits = 5, while "12345" stops
    // after 1234 and is refused below.
    while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9' && v < 1000) {
      v = v * 10 + (S[Pos] - u'0');
      ++Pos;
    }
    // The digit count lets ScanDate tell the two-digit year "24" from "0024", which is the year
    // 24.
    digits = static_cast<int>(Pos - start);
    if (digits == 0) return false;
    // More digits than a Word holds are not a date part.
    if (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9') return false;
    value = static_cast<Word>(v);
    return true;
  }
  bool Char_(Char c) {
    Blanks();
    if (Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool Str(StringView what) {
    // An empty AM or PM string in the settings would otherwise match at every position.
    if (what.empty()) return false;
    Blanks();
    if (Pos >= S.size()) return false;
    // Quick rejection: ASCII characters other than letters only ever match themselves (a
    // digit where an AM/PM string would start is the common case).
    const Char a = S[Pos], b = what[0];
    auto nonLetterAscii = [](Char c) { return c < 0x80 && !((c | 0x20) >= u'a' && (c | 0x20) <= u'z'); };
    if (a != b && (nonLetterAscii(a) || nonLetterAscii(b))) return false;
    // Case-insensitive for letters of any script.
    if (Pos + what.size() <= S.size() && AnsiSameText(S.substr(Pos, what.size()), what)) {
      Pos += what.size();
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Blanks();
    return Pos >= S.size();
  }
};

Word CurrentYear() {
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  return y;
}

// Reads two or three numbers in the order of ShortDateFormat. It does not require the text to end
// there, so that a time may follow; callers check AtEnd themselves.
bool ScanDate(TScanner& sc, TDateTime& date, const TFormatSettings& fs) {
  TDateOrder order = GetDateOrder(fs.ShortDateFormat);
  Word n1, n2, n3;
  int l1, l2, l3;
  Word y, m, d;
  if (!(sc.Number(n1, l1) && sc.Char_(fs.DateSeparator) && sc.Number(n2, l2))) return false;
  if (sc.Char_(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return false;
    int yearLen;
    switch (order) {
      case doMDY: y = n3; yearLen = l3; m = n1; d = n2; break;
      case doDMY: y = n3; yearLen = l3; m = n2; d = n1; break;
      default: y = n1; yearLen = l1; m = n2; d = n3; break;
    }
    if (yearLen <= 2) {
      // Two-digit years fall in the century window ending TwoDigitYearCenturyWindow years
      // before the current year.
      int cur = CurrentYear();
      // With a current year of 2025 and a window of 50, base is 1975. Then "80" becomes 1980,
      // while "24" first becomes 1924, lies before base and moves on to 2024. A window of 0 keeps
      // the current century.
      int base = cur - fs.TwoDigitYearCenturyWindow;
      int yy = y + base / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && yy < base) yy += 100;
      if (yy < 1 || yy > 9999) return false;
      y = static_cast<Word>(yy);
    }
  } else {
    // Two numbers are a day and a month of the current year. The year-first order reads them as
    // month, then day.
    y = CurrentYear();
    if (order == doDMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // A trailing period after the year is allowed ("31.12.2024." in some locales).
  if (fs.DateSeparator == u'.' || fs.DateSeparator == u'/') {
    size_t save = sc.Pos;
    // Char_ skips blanks even when it finds no period, so the position is put back.
    if (!sc.Char_(u'.')) sc.Pos = save;
  }
  return TryEncodeDate(y, m, d, date);
}

// The AM or PM string may stand before the hour or after the time. Minutes, seconds and
// milliseconds are optional, so "5 PM" is a valid time.
bool ScanTime(TScanner& sc, TDateTime& time, const TFormatSettings& fs) {
  int baseHour = -1;
  if (sc.Str(fs.TimeAMString) || sc.Str(u"AM")) baseHour = 0;
  else if (sc.Str(fs.TimePMString) || sc.Str(u"PM")) baseHour = 12;
  Word hour = 0, min = 0, sec = 0, msec = 0;
  int len;
  if (!sc.Number(hour, len)) return false;
  if (sc.Char_(fs.TimeSeparator)) {
    if (!sc.Number(min, len)) return false;
    if (sc.Char_(fs.TimeSeparator)) {
      if (!sc.Number(sec, len)) return false;
      // The digits here are a count of milliseconds, not a decimal fraction: "1:02:03.5" means 5
      // ms. Values above 999 are refused by TryEncodeTime.
      if (sc.Char_(fs.DecimalSeparator)) {
        if (!sc.Number(msec, len)) return false;
      }
    }
  }
  if (baseHour < 0) {
    if (sc.Str(fs.TimeAMString) || sc.Str(u"AM")) baseHour = 0;
    else if (sc.Str(fs.TimePMString) || sc.Str(u"PM")) baseHour = 12;
  }
  if (baseHour >= 0) {
    // With AM or PM the hour must be 1..12. Twelve counts as 0 before the offset is added, so 12
    // AM is 0, 12 PM is 12 and 1 PM is 13.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour = static_cast<Word>(hour + baseHour);
  }
  return TryEncodeTime(hour, min, sec, msec, time);
}

// The texts DateTimeToStr writes ("12/31/2024 1:05:09 PM" in the settings' order and
// separators: three date numbers with a year of more than two digits, one space, hours,
// minutes, optional seconds, optional one space and an AM or PM string), read in one pass with
// the results the scanner above gives them. Anything else (blanks elsewhere, two-digit years,
// milliseconds, a trailing period, AM/PM strings that start with a digit, invalid values)
// answers false and goes to the scanner, which decides.
bool ParsePlainDateTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  const Char ds = fs.DateSeparator, ts = fs.TimeSeparator;
  auto digitOrBlank = [](Char c) { return c == u' ' || (c >= u'0' && c <= u'9'); };
  // A digit or blank as separator would make the number boundaries ambiguous here, so such
  // settings are left to the scanner.
  if (digitOrBlank(ds) || digitOrBlank(ts)) return false;
  const Char* p = s.data();
  const Char* const e = p + s.size();
  // Up to four digits as one date or time number. False when there is no digit or a fifth one
  // follows (the scanner reads such a run differently).
  auto number = [&p, e](unsigned& v, int& len) {
    const Char* const from = p;
    const Char* const stop = e - p > 4 ? p + 4 : e;
    unsigned x = 0, d;
    // The subtraction is unsigned, so characters below '0' wrap to huge values and one comparison
    // covers both ends of the digit range.
    while (p < stop && (d = static_cast<unsigned>(*p) - u'0') <= 9) {
      x = x * 10 + d;
      ++p;
    }
    len = static_cast<int>(p - from);
    if (len == 0 || (p < e && static_cast<unsigned>(*p) - u'0' <= 9)) return false;
    v = x;
    return true;
  };
  unsigned n1, n2, n3;
  int l1, l2, l3;
  if (!number(n1, l1) || p >= e || *p++ != ds) return false;
  if (!number(n2, l2) || p >= e || *p++ != ds) return false;
  if (!number(n3, l3)) return false;
  unsigned y, m, d;
  int yearLen;
  switch (GetDateOrder(fs.ShortDateFormat)) {
    case doMDY: y = n3; yearLen = l3; m = n1; d = n2; break;
    case doDMY: y = n3; yearLen = l3; m = n2; d = n1; break;
    default: y = n1; yearLen = l1; m = n2; d = n3; break;
  }
  (void)l2;
  // time stays 0 when the text ends after the date. A short year needs the century window and is
  // left to the scanner.
  TDateTime date, time = 0;
  // Each number has at most four digits, so it fits a Word.
  if (yearLen <= 2 || !TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date))
    return false;
  if (p < e) {
    if (*p++ != u' ') return false;
    // The scanner looks for an AM or PM string before it reads the hour, so a string that starts
    // with a digit could take the hour's place. Such settings are not handled here.
    auto digitFirst = [](const String& t) { return !t.empty() && t[0] >= u'0' && t[0] <= u'9'; };
    if (digitFirst(fs.TimeAMString) || digitFirst(fs.TimePMString)) return false;
    unsigned hour, min = 0, sec = 0;
    int len;
    if (!number(hour, len)) return false;
    if (p < e && *p == ts) {
      ++p;
      if (!number(min, len)) return false;
      if (p < e && *p == ts) {
        ++p;
        if (!number(sec, len)) return false;
      }
    }
    int baseHour = -1;
    if (p < e) {
      if (*p++ != u' ' || p >= e) return false;
      const StringView rest(p, static_cast<size_t>(e - p));
      // The first of the four strings the text starts with decides, as in the scanner; the
      // text must end with it.
      const StringView am = fs.TimeAMString, pm = fs.TimePMString;
      const StringView candidates[4] = {am, u"AM", pm, u"PM"};
      // Letters of ASCII compare without the case tables; other characters through them.
      auto startsWith = [&rest](StringView c) {
        if (c.empty() || c.size() > rest.size()) return false;
        for (size_t k = 0; k < c.size(); ++k) {
          const Char a = rest[k], b = c[k];
          if (a == b) continue;
          // From the first unequal non-ASCII character on, the whole candidate is compared with
          // the case tables, and that answer is final.
          if (a >= 0x80 || b >= 0x80) return AnsiSameText(rest.substr(0, c.size()), c);
          // Bit 0x20 separates upper from lower case, but it also separates pairs such as '@' and
          // '`'. The range test limits the match to letters.
          if ((a | 0x20) != (b | 0x20) || (a | 0x20) < u'a' || (a | 0x20) > u'z') return false;
        }
        return true;
      };
      for (int k = 0; k < 4 && baseHour < 0; ++k) {
        const StringView c = candidates[k];
        if (!startsWith(c)) continue;
        if (c.size() != rest.size()) return false;
        baseHour = k < 2 ? 0 : 12;
      }
      if (baseHour < 0) return false;
    }
    if (baseHour >= 0) {
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += static_cast<unsigned>(baseHour);
    }
    if (!TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(min), static_cast<Word>(sec), 0, time))
      return false;
  }
  // value is written here and nowhere earlier, so a false answer leaves it untouched for the
  // scanner. 12/29/1899 6:00 gives -1 - 0.25 = -1.25.
  value = date >= 0 ? date + time : date - time;
  return true;
}

}  // namespace

bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs) {
  TScanner sc{s};
  TDateTime d;
  // Anything after the date except blanks makes the text invalid. The caller's value changes only
  // on success.
  if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
  value = d;
  return true;
}
bool TryStrToDate(StringView s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings); }

TDateTime StrToDate(StringView s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDate(s, d, fs)) RaiseConvert(SInvalidDate, s);
  return d;
}
TDateTime StrToDate(StringView s) { return StrToDate(s, FormatSettings); }
TDateTime StrToDateDef(StringView s, TDateTime def) {
  TDateTime d;
  return TryStrToDate(s, d) ? d : def;
}

bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  TScanner sc{s};
  TDateTime t;
  if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
  value = t;
  return true;
}
bool TryStrToTime(StringView s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings); }

TDateTime StrToTime(StringView s, const TFormatSettings& fs) {
  TDateTime t;
  if (!TryStrToTime(s, t, fs)) RaiseConvert(SInvalidTime, s);
  return t;
}
TDateTime StrToTime(StringView s) { return StrToTime(s, FormatSettings); }
TDateTime StrToTimeDef(StringView s, TDateTime def) {
  TDateTime t;
  return TryStrToTime(s, t) ? t : def;
}

// Tries the quick reading first, then a date with an optional time, and last a time alone. All
// three must use up the whole text.
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  if (ParsePlainDateTime(s, value, fs)) return true;
  TScanner sc{s};
  TDateTime d, t = 0;
  if (ScanDate(sc, d, fs)) {
    if (sc.AtEnd() || (ScanTime(sc, t, fs) && sc.AtEnd())) {
      // The fraction goes away from zero for dates before day 0, as DateTimeToTimeStamp expects
      // when it splits the value again.
      value = d >= 0 ? d + t : d - t;
      return true;
    }
  }
  // Starts again from the beginning of s, because the failed date attempt has moved sc. "10:30"
  // arrives here when ':' is not the date separator, and gives 0.4375 with no date part.
  return TryStrToTime(s, value, fs);
}
bool TryStrToDateTime(StringView s, TDateTime& value) { return TryStrToDateTime(s, value, FormatSettings); }

TDateTime StrToDateTime(StringView s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, fs)) RaiseConvert(SInvalidDateTime, s);
  return v;
}
TDateTime StrToDateTime(StringView s) { return StrToDateTime(s, FormatSettings); }
// Bad text gives def instead of an exception. The process-wide FormatSettings decide what counts
// as valid.
TDateTime StrToDateTimeDef(StringView s, TDateTime def) {
  TDateTime v;
  return TryStrToDateTime(s, v) ? v : def;
}
