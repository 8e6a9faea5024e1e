#pragma once
// String, number and date routines with the semantics of the classic Pascal run-time:
// 1-based string positions, Format / FormatFloat / FormatDateTime, strict conversions that
// raise EConvertError, and one process-wide FormatSettings.
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Types.h"

// ---------------------------------------------------------------------------------------
// Format settings
// ---------------------------------------------------------------------------------------

struct TFormatSettings {
  String CurrencyString = u"$";
  Byte CurrencyFormat = 0;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte CurrencyDecimals = 2;
  Char DateSeparator = u'/';
  Char TimeSeparator = u':';
  Char ListSeparator = u',';
  String ShortDateFormat = u"M/d/yyyy";
  String LongDateFormat = u"dddd, MMMM d, yyyy";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  String ShortTimeFormat = u"h:mm AMPM";
  String LongTimeFormat = u"h:mm:ss AMPM";
  std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                        u"May",     u"June",     u"July",      u"August",
                                        u"September", u"October", u"November", u"December"};
  // Index 0 is Sunday.
  std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
  Char ThousandSeparator = u',';
  Char DecimalSeparator = u'.';
  Word TwoDigitYearCenturyWindow = 50;
  Byte NegCurrFormat = 0;  // 0 "($1)", 1 "-$1", ... 15 "(1 $)"
  // The case rules of Turkish and Azeri (i and İ, ı and I are pairs), which
  // LocaleUpperCase and LocaleLowerCase follow (platform/rtl/LocaleText.h).
  bool TurkicCase = false;

  // The settings of the US English locale, independent of the user's locale.
  static TFormatSettings Invariant();
};

// The settings of a POSIX locale name ("ru_RU.UTF-8", "de_DE", "C"); an empty name takes the
// user's locale from the environment (LC_ALL, LC_TIME / LC_NUMERIC / LC_MONETARY / LC_CTYPE,
// LANG).
// Unknown names give the invariant settings.
TFormatSettings GetLocaleFormatSettings(const std::string& localeName = std::string());
// The locale name the process-wide settings were read from (e.g. "ru_RU.UTF-8", "C").
std::string GetUserLocaleName();

// The one process-wide settings record: filled from the user's locale at start-up; tests and
// callers may assign to it.
extern TFormatSettings FormatSettings;
// A shared invariant record for reading and writing locale-independent texts (files, SQL),
// without building a new record on every call.
const TFormatSettings& InvariantFormatSettings();

// ---------------------------------------------------------------------------------------
// Strings (positions are 1-based)
// ---------------------------------------------------------------------------------------

inline Integer Length(StringView s) { return static_cast<Integer>(s.size()); }
// Position of the first occurrence of sub in s, 0 when absent or sub is empty.
Integer Pos(StringView sub, StringView s);
Integer Pos(Char c, StringView s);
// From the given 1-based offset; 0 when absent or offset is out of range.
Integer PosEx(StringView sub, StringView s, Integer offset = 1);
// Count characters from 1-based index; index below 1 counts from 1, beyond the end gives "".
String Copy(StringView s, Integer index, Integer count = 0x7FFFFFFF);
void Delete(String& s, Integer index, Integer count);
// Inserts src before the 1-based index (clamped to 1 .. Length(s) + 1).
void Insert(StringView src, String& s, Integer index);
void SetLength(String& s, Integer newLength);
String StringOfChar(Char c, Integer count);

// Characters up to and including the space (control characters) are trimmed.
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);

// ASCII only: 'a'..'z' <-> 'A'..'Z'.
String UpperCase(StringView s);
String LowerCase(StringView s);
Char UpCase(Char c);
// Full Unicode (Latin-1, Latin Extended, Greek, Cyrillic, ...).
String AnsiUpperCase(StringView s);
String AnsiLowerCase(StringView s);
Char AnsiUpperChar(Char c);
Char AnsiLowerChar(Char c);

// Ordinal comparisons: < 0, 0, > 0.
Integer CompareStr(StringView a, StringView b);
// Case-insensitive for ASCII letters only.
Integer CompareText(StringView a, StringView b);
// Equal texts, compared as bytes in one call (the character traits compare UTF-16 texts one
// character at a time), for the comparisons made again and again while a report runs.
inline bool SameStr(StringView a, StringView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0);
}
bool SameText(StringView a, StringView b);
// Case-sensitive / insensitive comparisons that are aware of letters of all scripts: case
// differences rank after letter differences (lower case first), as a user expects in sorted
// lists.
Integer AnsiCompareStr(StringView a, StringView b);
Integer AnsiCompareText(StringView a, StringView b);
bool AnsiSameStr(StringView a, StringView b);
bool AnsiSameText(StringView a, StringView b);
Integer AnsiPos(StringView sub, StringView s);

enum TReplaceFlag : Byte { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = Byte;
String StringReplace(StringView s, StringView oldPattern, StringView newPattern,
                     TReplaceFlags flags);

// 'It''s' style quoting with the given quote character. AnsiDequotedStr returns s unchanged
// when it is not quoted or its quote is not closed; text after the closing quote is dropped.
String QuotedStr(StringView s);
String AnsiQuotedStr(StringView s, Char quote);
String AnsiDequotedStr(StringView s, Char quote);
// Reads a quoted string starting at s[pos] (0-based, must be the quote); advances pos past the
// closing quote (or to the end when unterminated).
String AnsiExtractQuotedStr(StringView s, size_t& pos, Char quote);

// Hexadecimal digits of the value, at least Digits of them. An Int64 shows all 64 bits of a
// negative value (16 digits); an Integer its 32 bits (IntToHex(-1, 4) = "FFFFFFFF"), as
// negative colour values need. Only an argument of exactly type Integer takes the 32-bit form.
String IntToHex(Int64 value, Integer digits);
template <class T>
  requires std::is_same_v<T, Integer>
String IntToHex(T value, Integer digits) {
  return IntToHex(Int64(static_cast<Cardinal>(value)), digits);
}
// Letters, digits and '_', not starting with a digit; with allowDots, dotted identifiers.
bool IsValidIdent(StringView ident, bool allowDots = false);
// Breaks lines longer than maxCol at the break characters; quoted text is not broken.
String WrapText(StringView line, StringView breakStr, StringView breakChars, Integer maxCol);
String WrapText(StringView line, Integer maxCol = 45);
String AdjustLineBreaks(StringView s);  // any of CR, LF, CR LF -> CR LF
Integer LastDelimiter(StringView delimiters, StringView s);
bool IsDelimiter(StringView delimiters, StringView s, Integer index);
bool CharInSet(Char c, StringView set);
inline const Char sLineBreak[] = u"\r\n";

// ---------------------------------------------------------------------------------------
// Integers
// ---------------------------------------------------------------------------------------

String IntToStr(Int64 value);
String UIntToStr(UInt64 value);
// Leading blanks, an optional sign, then decimal digits or hexadecimal digits after '$', 'x'
// or "0x"; hexadecimal may use the full unsigned width (StrToInt("$FFFFFFFF") = -1). Nothing
// may follow. Raises EConvertError("'x' is not a valid integer value") on bad input or
// overflow.
Integer StrToInt(StringView s);
Integer StrToIntDef(StringView s, Integer def);
bool TryStrToInt(StringView s, Integer& value);
Int64 StrToInt64(StringView s);
Int64 StrToInt64Def(StringView s, Int64 def);
bool TryStrToInt64(StringView s, Int64& value);

String BoolToStr(bool b, bool useBoolStrs = false);  // "-1"/"0", or "True"/"False"
bool StrToBool(StringView s);  // "True"/"False" (any case), or a number (non-zero = true)
bool StrToBoolDef(StringView s, bool def);
bool TryStrToBool(StringView s, bool& value);

// ---------------------------------------------------------------------------------------
// Floating point
// ---------------------------------------------------------------------------------------

enum TFloatFormat : Byte { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue : Byte { fvExtended, fvCurrency };

// General format, 15 significant digits, the settings' decimal separator ("1E15" style
// exponents, "INF", "-INF", "NAN").
String FloatToStr(Extended value);
String FloatToStr(Extended value, const TFormatSettings& fs);
String FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits);
String FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits,
                   const TFormatSettings& fs);
String CurrToStr(Currency value);
String CurrToStrF(Currency value, TFloatFormat format, Integer digits);
// Sections separated by ';' (positive;negative;zero), '0', '#', '.', ',', 'E+', 'E-', 'e+',
// 'e-', quoted literals and the rest copied.
String FormatFloat(StringView format, Extended value);
String FormatFloat(StringView format, Extended value, const TFormatSettings& fs);
String FormatCurr(StringView format, Currency value);

// Strict: optional blanks around, sign, digits with the settings' decimal separator,
// exponent; no thousand separators; "INF", "-INF" and "NAN". The result is the double nearest
// to the text (so "0.1" equals 0.1 in code), or the Extended value beyond the double range.
// Raises EConvertError("'x' is not a valid floating point value").
Extended StrToFloat(StringView s);
Extended StrToFloat(StringView s, const TFormatSettings& fs);
Extended StrToFloatDef(StringView s, Extended def);
bool TryStrToFloat(StringView s, Extended& value);
bool TryStrToFloat(StringView s, Extended& value, const TFormatSettings& fs);
bool TryStrToFloat(StringView s, double& value);
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs);
Currency StrToCurr(StringView s);
bool TryStrToCurr(StringView s, Currency& value);

// ---------------------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------------------

// One argument of Format: an integer, a 64-bit integer, a floating-point value, a string, a
// character, a pointer or a Boolean. String arguments are referenced, not copied: the string
// must outlive the call (true for temporaries in an argument list).
struct TVarRec {
  enum TKind : Byte { vtInteger, vtInt64, vtUInt64, vtExtended, vtString, vtChar, vtPointer,
                      vtBoolean, vtCurrency };
  TKind VType = vtInteger;
  union {
    Integer VInteger;
    Int64 VInt64;
    UInt64 VUInt64;
    Extended VExtended;
    Char VChar;
    const void* VPointer;
    bool VBoolean;
  };
  StringView VString;

  TVarRec() : VInt64(0) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t> &&
             !std::is_same_v<T, char>)
  TVarRec(T v) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      VType = vtInteger;
      VInteger = static_cast<Integer>(v);
    } else if constexpr (std::is_signed_v<T>) {
      VType = vtInt64;
      VInt64 = static_cast<Int64>(v);
    } else if constexpr (sizeof(T) < 4) {
      VType = vtInteger;
      VInteger = static_cast<Integer>(v);
    } else if constexpr (sizeof(T) == 4) {
      VType = vtInt64;
      VInt64 = static_cast<Int64>(v);
    } else {
      VType = vtUInt64;
      VUInt64 = static_cast<UInt64>(v);
    }
  }
  template <class T>
    requires std::is_enum_v<T>
  TVarRec(T v) : VType(vtInteger), VInteger(static_cast<Integer>(v)) {}
  TVarRec(bool v) : VType(vtBoolean), VBoolean(v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(char16_t v) : VType(vtChar), VChar(v) {}
  TVarRec(char v) : VType(vtChar), VChar(static_cast<Char>(static_cast<unsigned char>(v))) {}
  TVarRec(const String& v) : VType(vtString), VInt64(0), VString(v) {}
  TVarRec(StringView v) : VType(vtString), VInt64(0), VString(v) {}
  TVarRec(const char16_t* v) : VType(vtString), VInt64(0), VString(v ? StringView(v) : StringView()) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
  TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
  // 8-bit text has no defined encoding here: convert it to String first.
  TVarRec(const char*) = delete;
  // Currency argument (formatted like a floating-point value).
  static TVarRec FromCurrency(Currency v);
};
using TVarRecs = std::span<const TVarRec>;

// An argument list built at run time (for example from a script's array) that owns copies of
// its strings, so the arguments stay valid while the list lives.
class TVarRecList {
 public:
  void Add(const TVarRec& arg) { FArgs.push_back(arg); }
  void AddString(String s) {
    FStrings.push_back(std::move(s));
    FArgs.emplace_back(StringView(FStrings.back()));
  }
  void Clear() {
    FArgs.clear();
    FStrings.clear();
  }
  size_t Count() const { return FArgs.size(); }
  TVarRecs Args() const { return TVarRecs(FArgs.data(), FArgs.size()); }

 private:
  std::vector<TVarRec> FArgs;
  std::deque<String> FStrings;  // a deque keeps the strings in place as it grows
};

// Directives: %[index:][-][width][.precision]type with type d u e f g n m p s x ('*' takes
// width or precision from the arguments). Raises EConvertError on a bad directive or a
// missing or mismatched argument.
String Format(StringView format, std::initializer_list<TVarRec> args);
String Format(StringView format, TVarRecs args);
String Format(StringView format, std::initializer_list<TVarRec> args, const TFormatSettings& fs);
String Format(StringView format, TVarRecs args, const TFormatSettings& fs);
inline String Format(StringView format) { return Format(format, TVarRecs()); }
inline String FmtStr(StringView format, std::initializer_list<TVarRec> args) { return Format(format, args); }

// ---------------------------------------------------------------------------------------
// Dates and times (TDateTime: days since 1899-12-30, time of day as the fraction)
// ---------------------------------------------------------------------------------------

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = 24 * 60;
inline constexpr Integer SecsPerDay = MinsPerDay * 60;
inline constexpr Integer MSecsPerDay = SecsPerDay * 1000;
inline constexpr Integer DateDelta = 693594;  // days from 0001-01-01 to 1899-12-31
inline constexpr Integer UnixDateDelta = 25569;  // 1970-01-01 as TDateTime
inline constexpr Word MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                          {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

struct TTimeStamp {
  Integer Time;  // milliseconds since midnight
  Integer Date;  // days since 0001-01-01 plus one
};

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);
// Years 1..9999; raises EConvertError("Invalid argument to date encode").
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
// Hours 0..23 (24:00:00.000 allowed), raises EConvertError("Invalid argument to time encode").
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
// Also gives the day of week (1 = Sunday); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dow);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
// 1 = Sunday .. 7 = Saturday.
Word DayOfWeek(TDateTime date);
TDateTime Now();
TDateTime Date();
TDateTime Time();
inline TDateTime GetTime() { return Time(); }
// Adds months, clamping the day to the target month's length.
TDateTime IncMonth(TDateTime date, Integer numberOfMonths = 1);
void IncAMonth(Word& year, Word& month, Word& day, Integer numberOfMonths = 1);
// Replaces the date part (keeping the time) or the time part (keeping the date).
void ReplaceDate(TDateTime& dateTime, TDateTime newDate);
void ReplaceTime(TDateTime& dateTime, TDateTime newTime);
TTimeStamp DateTimeToTimeStamp(TDateTime dateTime);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);
TDateTime UnixToDateTime(Int64 unixTime);
Int64 DateTimeToUnix(TDateTime dateTime);

// Tokens: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm / : "text" 'text'; m after h or hh means minutes.
String FormatDateTime(StringView format, TDateTime dateTime);
String FormatDateTime(StringView format, TDateTime dateTime, const TFormatSettings& fs);
void DateTimeToString(String& result, StringView format, TDateTime dateTime);
String DateToStr(TDateTime date);
String DateToStr(TDateTime date, const TFormatSettings& fs);
String TimeToStr(TDateTime time);
String TimeToStr(TDateTime time, const TFormatSettings& fs);
String DateTimeToStr(TDateTime dateTime);
String DateTimeToStr(TDateTime dateTime, const TFormatSettings& fs);

// Strict parsers following the settings' ShortDateFormat order and separators; raise
// EConvertError("'x' is not a valid date" / "... time" / "... date and time").
TDateTime StrToDate(StringView s);
TDateTime StrToDate(StringView s, const TFormatSettings& fs);
TDateTime StrToDateDef(StringView s, TDateTime def);
bool TryStrToDate(StringView s, TDateTime& value);
bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToTime(StringView s);
TDateTime StrToTime(StringView s, const TFormatSettings& fs);
TDateTime StrToTimeDef(StringView s, TDateTime def);
bool TryStrToTime(StringView s, TDateTime& value);
bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateTime(StringView s);
TDateTime StrToDateTime(StringView s, const TFormatSettings& fs);
TDateTime StrToDateTimeDef(StringView s, TDateTime def);
bool TryStrToDateTime(StringView s, TDateTime& value);
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs);

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------

// Raises EConvertError with the formatted message.
[[noreturn]] void ConvertError(StringView message);
[[noreturn]] void ConvertErrorFmt(StringView format, std::initializer_list<TVarRec> args);
