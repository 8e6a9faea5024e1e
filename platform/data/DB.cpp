/*
 * Keeps a result set in memory and serves it through a cursor, together with the text, number and
 * date conversions that reading a cell needs. A filler adds the columns with AddField, then calls
 * AppendRow for each record, puts texts and blobs into block storage with StoreText or StoreBytes,
 * and ends with EndFill, which settles open column types and activates the set. From then on
 * navigation only moves FCur, and each TField accessor converts the cell of its column in that
 * row. Storage blocks come from a pool shared by the datasets and go back when a dataset is
 * destroyed. Parameters are separate holders of one typed value, and a data source is a link that
 * clears itself when its dataset goes away.
 */
#include "platform/data/DB.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TField, TObject)
FENWIC_IMPLEMENT_CLASS(TDataSet, TComponent)
FENWIC_IMPLEMENT_CLASS(TDataSource, TComponent)
FENWIC_IMPLEMENT_CLASS(TParam, TObject)
FENWIC_IMPLEMENT_CLASS(TParams, TObject)

namespace {

constexpr const char16_t* SDataSetClosed = u"Cannot perform this operation on a closed dataset";
constexpr const char16_t* SFieldNotFound = u"Field '%s' not found";
constexpr const char16_t* SParamNotFound = u"Parameter '%s' not found";
constexpr const char16_t* SRecordNotFound = u"Record not found";
constexpr const char16_t* SRecNoOutOfRange = u"Record number %d out of range";

// True when the bytes are all ASCII (checked eight at a time).
bool IsAscii(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // memcpy allows any alignment of p, and the mask tests the top bit of each of the eight bytes,
    // so byte order does not matter.
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

// The caller must have checked the bytes with IsAscii and must give room for n characters; no
// terminator is written.
void WidenAscii(const char* p, size_t n, char16_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(p[i]);
}

// UTF-8 to String with a fast path for the common all-ASCII text.
String TextOf(const char* p, size_t n) {
  if (!IsAscii(p, n)) return Utf8ToString(std::string_view(p, n));
  String s(n, u'\0');
  WidenAscii(p, n, s.data());
  return s;
}

// The same text as a string Variant; an ASCII text is widened straight into the value.
Variant TextVariantOf(const char* p, size_t n) {
  if (!IsAscii(p, n)) return Variant(Utf8ToString(std::string_view(p, n)));
  char16_t* out;
  Variant v = Variant::NewString(n, out);
  WidenAscii(p, n, out);
  return v;
}

// IntToStr's text, built in one piece.
String IntText(Int64 v) {
  // The longest Int64 text, -9223372036854775808, has 20 characters, so to_chars cannot run out of
  // room here. It writes no terminator, hence the length from r.ptr.
  char buf[24];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  char16_t wide[24];
  const size_t n = static_cast<size_t>(r.ptr - buf);
  for (size_t i = 0; i < n; ++i) wide[i] = static_cast<char16_t>(buf[i]);
  return String(wide, n);
}

// The digits of a double that is a decimal of at most 15 significant digits with at most
// seven places, as M / 10^k for the smallest k: money, quantities and most stored amounts.
// The division check makes the double the one nearest that decimal, so it is also the
// shortest decimal that reads back as the double.
bool ShortDecimalDigits(double a, char* digits, int& nd, int& exp10) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  // Written as a negation so that NaN is turned away as well. The caller passes the absolute
  // value, since the digits carry no sign.
  if (!(a < 1e15)) return false;
  for (int k = 0; k < 8; ++k) {
    // For 12.5, k = 0 gives m = 12, which does not divide back to 12.5; k = 1 gives m = 125 and
    // 125 / 10 is 12.5, so the digits are "125".
    const double m = std::nearbyint(a * kPowers[k]);
    // From 1e15 on m would have 16 digits, and a larger k only makes it larger, so the search
    // ends.
    if (m >= 1e15) return false;
    if (m == 0 || m / kPowers[k] != a) continue;
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, static_cast<Int64>(m));
    const int len = static_cast<int>(r.ptr - buf);
    // Trailing zeros are dropped from the digits, but len keeps counting them for the exponent:
    // 1200 gives the digits "12" with nd = 2 and len = 4.
    nd = len;
    while (nd > 1 && buf[nd - 1] == '0') --nd;
    std::memcpy(digits, buf, static_cast<size_t>(nd));
    // The power of ten of the first digit: 1200 gives 4 - 0 - 1 = 3, 12.5 gives 3 - 1 - 1 = 1, and
    // 0.05 (m = 5, k = 2) gives 1 - 2 - 1 = -2.
    exp10 = len - k - 1;
    return true;
  }
  return false;
}

// FloatToStr's text (general format, 15 significant digits) made from the shortest decimal
// that reads back as the same double. When that decimal has at most 15 significant digits, it is
// also what rounding the value to 15 digits gives, so the text is the same; longer ones, NaN and
// the infinities and subnormal values go through FloatToStr itself.
String FloatText(double v) {
  // Negative zero compares equal to zero too, so it also comes out as "0" without a sign.
  if (v == 0) return String(1, u'0');
  // Subnormal values carry fewer significant bits, so their shortest decimal can be shorter
  // than the 15-digit rounding.
  if (!std::isfinite(v) || std::fabs(v) < std::numeric_limits<double>::min()) return FloatToStr(v);
  char digits[20];
  int nd = 0;
  int exp10 = 0;
  int x = 0;
  // x is where the decimal point stands relative to the first digit, one more than the exponent:
  // 12.5 has exponent 1 and x = 2, so the point follows two digits.
  if (ShortDecimalDigits(std::fabs(v), digits, nd, exp10)) x = exp10 + 1;
  else if (!ShortestDecimalDigits(v, digits, nd, x)) return FloatToStr(v);
  char16_t out[48];
  const size_t n = LayOutFloatDigits(v < 0, digits, nd, x, FormatSettings.DecimalSeparator, out);
  return String(out, n);
}

const TFormatSettings& InvariantSettings() {
  // Built on the first call and then shared, so a column of texts does not build the settings
  // again for each cell.
  static const TFormatSettings fs = TFormatSettings::Invariant();
  return fs;
}

// Case-insensitive name match, trying the exact spelling first.
bool SameName(StringView a, StringView b) {
  if (a.size() == b.size() && a == b) return true;
  return AnsiSameText(a, b);
}

// A plain case-sensitive search: it ignores case only because the caller has upper-cased the text
// and passes the word in capitals.
bool ContainsNoCase(const String& upper, const char16_t* word) { return upper.find(word) != String::npos; }

// Reads `count` decimal digits at s[i]; false when fewer digits are there. The date readers
// below take UTF-16 texts and the UTF-8 bytes of cells alike (the forms are all ASCII).
template <class View>
bool Digits(View s, size_t& i, size_t minCount, size_t maxCount, int& value) {
  // At most maxCount digits are taken and any further ones are left at s[i]. i moves on even when
  // the result is false, so a caller that wants to try another form must restore it.
  size_t n = 0;
  value = 0;
  while (i < s.size() && n < maxCount && s[i] >= u'0' && s[i] <= u'9') {
    value = value * 10 + (s[i] - u'0');
    ++i;
    ++n;
  }
  return n >= minCount;
}

// "hh:nn[:ss[.zzz]]" at s[i]; leaves i after it.
template <class View>
bool ParseIsoTime(View s, size_t& i, TDateTime& t) {
  int h, n, sec = 0, ms = 0;
  // The hour may have one digit, but minutes and seconds need two: "9:05" is read and "9:5" is
  // not.
  if (!Digits(s, i, 1, 2, h) || i >= s.size() || s[i] != u':') return false;
  ++i;
  if (!Digits(s, i, 2, 2, n)) return false;
  if (i < s.size() && s[i] == u':') {
    ++i;
    if (!Digits(s, i, 2, 2, sec)) return false;
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
      ++i;
      size_t start = i;
      int frac;
      if (!Digits(s, i, 1, 3, frac)) return false;
      size_t len = i - start;
      // Scales the fraction by the digits present: ".5" is 500 ms, ".25" is 250 ms and ".125" is
      // 125 ms. With ".1239" the first three digits count and the 9 is skipped.
      ms = frac * (len == 1 ? 100 : len == 2 ? 10 : 1);
      while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;  // finer digits are dropped
    }
  }
  return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(sec),
                       static_cast<Word>(ms), t);
}

// TryEncodeDate with the days before each month taken from a table (a date column is read
// for every record).
bool EncodeIsoDate(int y, int m, int d, TDateTime& date) {
  static constexpr int kDaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                             {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
  if (y < 1 || y > 9999 || m < 1 || m > 12) return false;
  // The second row is for leap years: 2000 (divisible by 400) and 2024 use it, 1900 does not.
  const int* before = kDaysBefore[(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 1 : 0];
  // The difference of neighbouring entries is the length of the month: February of a leap year
  // gives 60 - 31 = 29.
  if (d < 1 || d > before[m] - before[m - 1]) return false;
  const int p = y - 1;
  // Counts days with 1 January of year 1 as day 1, then shifts to the zero day of TDateTime. For
  // 2000-03-01, p is 1999: 729635 + 499 - 19 + 4 + 60 + 1 = 730180, less DateDelta.
  date = static_cast<TDateTime>(p * 365 + p / 4 - p / 100 + p / 400 + before[m - 1] + d - DateDelta);
  return true;
}

// The ISO forms SQLite's date functions and the applications store.
template <class View>
bool ParseIsoDateTime(View s, TDateTime& result) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  size_t save = i;
  int y, m, d;
  // A text without a date leaves date at 0, so a time alone is a fraction of a day: "06:00" gives
  // 0.25. The same time on day -2 gives -2.25, not -1.75.
  TDateTime date = 0, time = 0;
  bool haveDate = false;
  // Four digits and a dash decide for a date. After that point a bad part fails the whole text; it
  // is not tried again as a time.
  if (Digits(s, i, 4, 4, y) && i < s.size() && s[i] == u'-') {
    ++i;
    if (!Digits(s, i, 1, 2, m) || i >= s.size() || s[i] != u'-') return false;
    ++i;
    if (!Digits(s, i, 1, 2, d)) return false;
    if (!EncodeIsoDate(y, m, d, date)) return false;
    haveDate = true;
    if (i < s.size() && (s[i] == u' ' || s[i] == u'T')) {
      // When only blanks follow the date, i stays in front of them and the loop below skips them.
      // A "T" with no time after it is not skipped, so "2024-01-05T" fails at the end check.
      size_t j = i + 1;
      while (j < s.size() && s[j] == u' ') ++j;
      if (j < s.size()) {
        i = j;
        if (!ParseIsoTime(s, i, time)) return false;
      }
    }
  } else {
    // The date attempt may have eaten digits: for "12:30" it has read "12" before failing, so the
    // time is read from the saved start.
    i = save;
    if (!ParseIsoTime(s, i, time)) return false;
  }
  while (i < s.size() && s[i] == u' ') ++i;
  // A closing "Z" is accepted but shifts nothing; the time is taken as written. An offset such as
  // "+02:00" is left over and fails the next check.
  if (i < s.size() && s[i] == u'Z') ++i;
  if (i != s.size()) return false;
  // Negative dates keep the time as a positive fraction away from day zero.
  result = haveDate && date < 0 ? date - time : date + time;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field types
// ---------------------------------------------------------------------------------------------

bool IsBlobFieldType(TFieldType t) {
  return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftWideMemo;
}

String FieldTypeName(TFieldType t) {
  switch (t) {
    case ftUnknown: return u"Unknown";
    case ftString: return u"String";
    case ftInteger: return u"Integer";
    case ftBoolean: return u"Boolean";
    case ftFloat: return u"Float";
    case ftCurrency: return u"Currency";
    case ftDate: return u"Date";
    case ftTime: return u"Time";
    case ftDateTime: return u"DateTime";
    case ftBlob: return u"Blob";
    case ftMemo: return u"Memo";
    case ftGraphic: return u"Graphic";
    case ftWideString: return u"WideString";
    case ftLargeint: return u"Largeint";
    case ftTimeStamp: return u"TimeStamp";
    case ftFMTBcd: return u"FMTBcd";
    case ftFixedWideChar: return u"FixedWideChar";
    case ftWideMemo: return u"WideMemo";
  }
  return u"Unknown";
}

// An empty declaration gives ftUnknown, which EndFill later replaces by a type taken from the
// cells. Other declarations get a type here, whatever the cells hold.
TFieldType FieldTypeFromDeclaredType(StringView declaredType) {
  String t = UpperCase(Trim(declaredType));
  if (t.empty()) return ftUnknown;
  // The base word, without a size such as "(20)".
  String word = t.substr(0, t.find(u'('));
  word = Trim(word);
  // These words are compared whole, before the substring rules, because none of those rules would
  // catch them: BOOLEAN or DATETIME would otherwise fall through to ftFloat.
  if (word == u"BOOLEAN" || word == u"BOOL") return ftBoolean;
  if (word == u"DATE") return ftDate;
  if (word == u"TIME") return ftTime;
  if (word == u"DATETIME" || word == u"TIMESTAMP") return ftDateTime;
  // SQLite's affinity rules, in their order.
  if (ContainsNoCase(t, u"INT")) return ftLargeint;
  if (ContainsNoCase(t, u"CHAR") || ContainsNoCase(t, u"CLOB") || ContainsNoCase(t, u"TEXT"))
    return ftWideString;
  if (ContainsNoCase(t, u"BLOB")) return ftBlob;
  if (ContainsNoCase(t, u"REAL") || ContainsNoCase(t, u"FLOA") || ContainsNoCase(t, u"DOUB"))
    return ftFloat;
  return ftFloat;  // NUMERIC, DECIMAL and other words: numbers
}

namespace {
// Takes the first number in the parentheses: "VARCHAR(20)" gives 20, "DECIMAL(10,2)" gives 10, and
// a declaration without a size gives 0.
Integer SizeFromDeclaredType(StringView declaredType) {
  size_t open = declaredType.find(u'(');
  if (open == StringView::npos) return 0;
  size_t i = open + 1;
  while (i < declaredType.size() && declaredType[i] == u' ') ++i;
  int v = 0;
  size_t n = 0;
  // Stopping after nine digits keeps v at 999999999 or less, so it cannot overflow.
  while (i < declaredType.size() && declaredType[i] >= u'0' && declaredType[i] <= u'9' && n < 9) {
    v = v * 10 + (declaredType[i] - u'0');
    ++i;
    ++n;
  }
  return n ? v : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TField
// ---------------------------------------------------------------------------------------------

TField::TField(TDataSet* ADataSet, Integer AIndex, String AFieldName, String ADeclaredType,
               TFieldType ADataType, Integer ASize)
    : FDataSet(ADataSet),
      FIndex(AIndex),
      FFieldName(std::move(AFieldName)),
      FDeclaredType(std::move(ADeclaredType)),
      FDataType(ADataType),
      FSize(ASize) {}

// A field stores no value of its own. This and the other accessors ask the dataset for the cell at
// the cursor, so the same TField gives another value after each move.
TFieldValueKind TField::ValueKind() const { return FDataSet->CurrentCell(FIndex).Kind; }

// The view points into the dataset's storage and is not a copy, so it must not outlive the
// dataset. Nulls and numbers give an empty view, just as an empty text does; ValueKind tells them
// apart.
std::string_view TField::RawBytes() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  if (c.Kind == fvkText || c.Kind == fvkBlob) return std::string_view(c.P, c.Len);
  return {};
}

String ValueText(TFieldValueKind Kind, Int64 I, double F, const char* P, size_t N) {
  switch (Kind) {
    case fvkNull: return String();
    case fvkInteger: return IntText(I);
    case fvkFloat: return FloatText(F);
    case fvkText: return TextOf(P, N);
    // Text cells are decoded as UTF-8, but blob bytes go through the ANSI code page, so the same
    // bytes can give different strings in the two kinds.
    case fvkBlob: return AnsiToString(std::string_view(P, N), CP_ACP);
  }
  return String();
}

String TField::AsString() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  return ValueText(c.Kind, c.I, c.F, c.P, c.Len);
}

Int64 TField::AsInt64() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  switch (c.Kind) {
    case fvkNull: return 0;
    case fvkInteger: return c.I;
    case fvkFloat: {
      double r = std::nearbyint(c.F);  // round half to even, as Round does
      // The upper bound is excluded because 2^63 itself does not fit in an Int64, and the negated
      // test catches NaN too. Without it the cast below would be undefined.
      if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        ConvertErrorFmt(SInvalidInteger, {FloatToStr(c.F)});
      return static_cast<Int64>(r);
    }
    case fvkText:
    case fvkBlob: {
      String s = TextOf(c.P, c.Len);
      Int64 v;
      // Text must be a whole number: the text "12.5" is a conversion error, while a float cell
      // holding 12.5 is rounded to 12.
      if (!TryStrToInt64(s, v)) ConvertErrorFmt(SInvalidInteger, {s});
      return v;
    }
  }
  return 0;
}

Integer TField::AsInteger() const {
  Int64 v = AsInt64();
  // A value that does not fit is reported and not cut down to its low bits.
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    ConvertErrorFmt(SInvalidInteger, {IntToStr(v)});
  return static_cast<Integer>(v);
}

double TField::AsFloat() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  switch (c.Kind) {
    case fvkNull: return 0;
    case fvkInteger: return static_cast<double>(c.I);
    case fvkFloat: return c.F;
    case fvkText:
    case fvkBlob: {
      String s = TextOf(c.P, c.Len);
      double v;
      // The invariant format comes first, so a stored "1.5" reads the same under any user
      // settings; the user's own format is only the second try.
      if (TryStrToFloat(s, v, InvariantSettings()) || TryStrToFloat(s, v)) return v;
      ConvertErrorFmt(SInvalidFloat, {s});
    }
  }
  return 0;
}

// Numeric cells are taken as TDateTime values as they stand. Texts are tried as ISO first, so the
// user's date order cannot reinterpret a stored "2024-01-05".
TDateTime TField::AsDateTime() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  switch (c.Kind) {
    case fvkNull: return 0;
    case fvkInteger: return static_cast<double>(c.I);
    case fvkFloat: return c.F;
    case fvkText:
    case fvkBlob: {
      String s = TextOf(c.P, c.Len);
      TDateTime v;
      if (ParseIsoDateTime(StringView(s), v) || TryStrToDateTime(s, v)) return v;
      ConvertErrorFmt(SInvalidDateTime, {s});
    }
  }
  return 0;
}

bool TField::AsBoolean() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  switch (c.Kind) {
    case fvkNull: return false;
    case fvkInteger: return c.I != 0;
    case fvkFloat: return c.F != 0;
    case fvkText:
    case fvkBlob: {
      // Only the first character that is not a blank counts: "true", "Yes" and "1" are true. Other
      // first characters, and empty or blank texts, give false without an error.
      size_t i = 0;
      while (i < c.Len && c.P[i] == ' ') ++i;
      if (i == c.Len) return false;
      const char ch = c.P[i];
      return ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y' || ch == '1';
    }
  }
  return false;
}

// The cell's kind selects the conversion and the column's type refines it: an integer cell 1 is
// True in a Boolean column, a date in a date column and an Int64 elsewhere.
Variant TField::AsVariant() const {
  const TDataSet::TCell c = FDataSet->CurrentCell(FIndex);
  switch (c.Kind) {
    case fvkNull: return Variant::Null();
    case fvkInteger:
      if (FDataType == ftBoolean) return Variant(c.I != 0);
      if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime || FDataType == ftTimeStamp)
        return Variant::FromDate(static_cast<double>(c.I));
      return Variant(static_cast<Int64>(c.I));
    case fvkFloat:
      if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime || FDataType == ftTimeStamp)
        return Variant::FromDate(c.F);
      return Variant(c.F);
    case fvkText: {
      // A text that is not in an ISO form drops out of this block and is returned as a string,
      // where AsDateTime would try the user's format and then report an error.
      if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime || FDataType == ftTimeStamp) {
        TDateTime v;
        // Read from the cell's bytes: the ISO forms are ASCII, so a byte of a multi-byte
        // character fails the parse just as the character would.
        if (ParseIsoDateTime(std::string_view(c.P, c.Len), v))
          return Variant::FromDate(v);
      }
      if (FDataType == ftBoolean) return Variant(AsBoolean());
      return TextVariantOf(c.P, c.Len);
    }
    case fvkBlob: {
      // The bytes as an 8-bit string, as BLOB values travel in variants.
      return Variant::FromAnsi(AnsiString(c.P, c.Len));
    }
  }
  return Variant::Null();
}

TBytes TField::AsBytes() const {
  std::string_view v = RawBytes();
  return TBytes(reinterpret_cast<const Byte*>(v.data()), reinterpret_cast<const Byte*>(v.data()) + v.size());
}

// Writes nothing for a null or empty cell, and the raw bytes without a length otherwise.
void TField::SaveToStream(TStream* Stream) const {
  std::string_view v = RawBytes();
  if (!v.empty()) Stream->WriteBuffer(v.data(), static_cast<Int64>(v.size()));
}

String TField::DisplayText() const {
  if (IsBlob()) {
    // Large columns show a marker instead of their contents, in lower case when the cell is null
    // and in capitals when it holds a value.
    const bool null = IsNull();
    switch (FDataType) {
      case ftMemo: return null ? u"(memo)" : u"(MEMO)";
      case ftWideMemo: return null ? u"(widememo)" : u"(WIDEMEMO)";
      case ftGraphic: return null ? u"(graphic)" : u"(GRAPHIC)";
      default: return null ? u"(blob)" : u"(BLOB)";
    }
  }
  return AsString();
}

Integer TField::DisplayWidth() const {
  switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftFixedWideChar:
      // The declared size is used when there is one, so VARCHAR(40) gives 40; a column declared
      // without a size gets 20.
      return FSize > 0 ? FSize : 20;
    case ftInteger: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate:
    case ftTime: return 10;
    case ftDateTime:
    case ftTimeStamp: return 20;
    default: return 10;
  }
}

namespace {
// The recycled blocks of result-set storage; a few megabytes at most are kept.
constexpr size_t kStoreBlock = 64 * 1024;
constexpr size_t kPoolLimit = 512;  // blocks (32 MB)
// Free is shared by the datasets of all threads, so Lock must be held to touch it. Every block in
// it must be exactly kStoreBlock bytes long, because Allocate hands it out without checking.
struct TBlockPool {
  std::mutex Lock;
  std::vector<char*> Free;
};
TBlockPool& Pool() {
  static TBlockPool* p = new TBlockPool;  // never destroyed: datasets may outlive static teardown
  return *p;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TDataSet
// ---------------------------------------------------------------------------------------------



TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

// Frees the storage behind all the rows, so pointers and views into cells end here. Blocks made to
// measure are never pooled, as their size differs; standard blocks are deleted once the pool is
// full.
TDataSet::~TDataSet() {
  TBlockPool& pool = Pool();
  std::lock_guard<std::mutex> g(pool.Lock);
  for (const TStoreBlock& b : FStore) {
    if (b.Pooled && pool.Free.size() < kPoolLimit)
      pool.Free.push_back(b.P);
    else
      ::operator delete(b.P);
  }
}

void TDataSet::CheckActive() const {
  if (!FActive) throw EDatabaseError(String(SDataSetClosed));
}

// Setting the present state again does nothing and fires no events. Closing here resets only the
// flags and the cursor, and does not release the stored rows.
void TDataSet::SetActive(bool Value) {
  if (Value == FActive) return;
  if (Value) {
    // Must be set before First, which raises an error on a closed dataset.
    FActive = true;
    First();
    if (AfterOpen) AfterOpen(this);
  } else {
    // The handler runs while the dataset is still active and on its row, so it can still read
    // fields; AfterClose runs when there is no current row.
    if (BeforeClose) BeforeClose(this);
    FActive = false;
    FEof = FBof = true;
    SetCur(-1);
    if (AfterClose) AfterClose(this);
  }
}

TField* TDataSet::Fields(Integer Index) const {
  if (Index < 0 || Index >= FieldCount()) ListIndexError(Index);
  return FFields[Index].get();
}

// All fields are tried for the exact spelling before any is matched without regard to case. With
// columns "id" and "ID", each name finds its own column; among equal names the first wins.
TField* TDataSet::FindField(StringView FieldName) const {
  for (const auto& f : FFields)
    if (f->FFieldName.size() == FieldName.size() && f->FFieldName == FieldName) return f.get();
  for (const auto& f : FFields)
    if (SameName(f->FFieldName, FieldName)) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(StringView FieldName) const {
  TField* f = FindField(FieldName);
  if (!f) throw EDatabaseError(Format(SFieldNotFound, {FieldName}));
  return f;
}

void TDataSet::GetFieldNames(TStrings* List) const {
  List->BeginUpdate();
  List->Clear();
  for (const auto& f : FFields) List->Add(f->FFieldName);
  List->EndUpdate();
}

std::vector<TFieldDef> TDataSet::FieldDefs() const {
  std::vector<TFieldDef> defs;
  defs.reserve(FFields.size());
  for (const auto& f : FFields) defs.push_back({f->FFieldName, f->FDataType, f->FSize, f->FDeclaredType});
  return defs;
}

Integer TDataSet::FindFieldDef(StringView Name) const {
  TField* f = FindField(Name);
  return f ? f->FIndex : -1;
}

void TDataSet::First() {
  CheckActive();
  // Row -1 means there is no current row. An empty set is at its beginning and its end at once, so
  // a loop that tests Eof first does not run.
  SetCur(FRowCount > 0 ? 0 : -1);
  FBof = true;
  FEof = FRowCount == 0;
}

void TDataSet::Last() {
  CheckActive();
  SetCur(FRowCount - 1);
  FEof = true;
  FBof = FRowCount == 0;
}

// Returns the rows really moved. With 3 rows and FCur = 1, MoveBy(5) stops at row 2, sets FEof and
// returns 1.
Integer TDataSet::MoveBy(Integer Distance) {
  CheckActive();
  if (Distance == 0 || FRowCount == 0) return 0;
  // FEof is set by stepping past the last row, not by reaching it: Next on the last row returns 0,
  // stays there and sets FEof. That lets a loop on Eof handle the last record too.
  if ((Distance > 0 && FEof) || (Distance < 0 && FBof)) return 0;
  FBof = FEof = false;
  // The sum is made in 64 bits because a large Distance added to FCur could overflow an Integer.
  Int64 target = static_cast<Int64>(FCur) + Distance;
  if (target >= FRowCount) {
    target = FRowCount - 1;
    FEof = true;
  } else if (target < 0) {
    target = 0;
    FBof = true;
  }
  Integer moved = static_cast<Integer>(target - FCur);
  SetCur(static_cast<Integer>(target));
  return moved;
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

Integer TDataSet::RecordCount() const {
  CheckActive();
  return FRowCount;
}

Integer TDataSet::RecNo() const {
  CheckActive();
  // Record numbers start at 1, so this gives 0 when there is no current row.
  return FCur + 1;
}

void TDataSet::SetRecNo(Integer Value) {
  CheckActive();
  if (Value < 1 || Value > FRowCount) throw EDatabaseError(Format(SRecNoOutOfRange, {Value}));
  SetCur(Value - 1);
  FBof = FEof = false;
}

// A bookmark is 8 bytes, the dataset's Handle and then the row index from 0. Without a current row
// it is empty, which BookmarkValid refuses.
TBookmark TDataSet::GetBookmark() const {
  if (!FActive || FCur < 0) return {};
  TBookmark b(8);
  const uint32_t h = Handle();
  const uint32_t r = static_cast<uint32_t>(FCur);
  std::memcpy(b.data(), &h, 4);
  std::memcpy(b.data() + 4, &r, 4);
  return b;
}

bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const {
  if (!FActive || ABookmark.size() != 8) return false;
  uint32_t h, r;
  std::memcpy(&h, ABookmark.data(), 4);
  std::memcpy(&r, ABookmark.data() + 4, 4);
  // Both parts are checked: the Handle must be this dataset's own, and the row must exist in it.
  return h == Handle() && r < static_cast<uint32_t>(FRowCount);
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark) {
  CheckActive();
  if (!BookmarkValid(ABookmark)) throw EDatabaseError(String(SRecordNotFound));
  uint32_t r;
  std::memcpy(&r, ABookmark.data() + 4, 4);
  SetCur(static_cast<Integer>(r));
  FBof = FEof = false;
}

// Orders by row number alone and does not look at the Handle. A bookmark of another size counts as
// row -1, so it sorts before the rest and equals others of that kind.
Integer TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
  auto row = [](const TBookmark& b) -> Int64 {
    if (b.size() != 8) return -1;
    uint32_t r;
    std::memcpy(&r, b.data() + 4, 4);
    return r;
  };
  Int64 a = row(A), b = row(B);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The field's index is its position in FFields and also its column in every row. Add all the
// columns before the first AppendRow, which fixes the row layout from their number.
TField* TDataSet::AddField(const String& Name, const String& DeclaredType) {
  auto f = std::make_unique<TField>(this, FieldCount(), Name, DeclaredType,
                                    FieldTypeFromDeclaredType(DeclaredType),
                                    SizeFromDeclaredType(DeclaredType));
  FFields.push_back(std::move(f));
  return FFields.back().get();
}


// Returns uninitialised memory that the dataset owns until it is destroyed. A request of up to
// kStoreBlock takes a whole block, however small it is, so callers divide the blocks themselves.
char* TDataSet::Allocate(size_t Size) {
  if (Size <= kStoreBlock) {
    char* p = nullptr;
    {
      TBlockPool& pool = Pool();
      std::lock_guard<std::mutex> g(pool.Lock);
      if (!pool.Free.empty()) {
        p = pool.Free.back();
        pool.Free.pop_back();
      }
    }
    // Runs after the lock is released, so other threads need not wait for the heap.
    if (!p) p = static_cast<char*>(::operator new(kStoreBlock));
    FStore.push_back({p, true});
    return p;
  }
  char* p = static_cast<char*>(::operator new(Size));
  // Until FStore has recorded the piece nobody else knows of it, so it is freed here if the vector
  // cannot grow.
  try {
    FStore.push_back({p, false});
  } catch (...) {
    ::operator delete(p);
    throw;
  }
  return p;
}

// Returns a writer for the new row. The memory is not cleared and may hold old contents of a
// recycled block, so the caller has to set the kind and value of each cell.
TDataSet::TRowWriter TDataSet::AppendRow() {
  const size_t n = FFields.size();
  if (FRowCount == std::numeric_limits<Integer>::max()) throw EDatabaseError(u"Too many records in the result");
  if (FRowCount == 0) {
    // A cell takes its value and one more byte for its kind. If a value has 8 bytes, ten columns
    // need 90 bytes a row and a block holds 65536 / 90 = 728 rows. Counting at least one column
    // avoids a division by zero.
    const size_t perRow = std::max<size_t>(n, 1) * (sizeof(TValue) + 1);
    FRowsPerBlock = static_cast<Integer>(std::max<size_t>(1, kStoreBlock / perRow));
  }
  // True for the first row of each block. A row wider than kStoreBlock has FRowsPerBlock = 1, and
  // Allocate then makes a piece of the needed size.
  if (FRowCount % FRowsPerBlock == 0) {
    const size_t values = std::max<size_t>(n, 1) * static_cast<size_t>(FRowsPerBlock);
    FBlocks.push_back(reinterpret_cast<TValue*>(Allocate(values * (sizeof(TValue) + 1))));
  }
  TRowWriter w{RowVals(FRowCount), RowKinds(FRowCount), this};
  ++FRowCount;
  return w;
}

// Stores a 4-byte length followed by the bytes and returns a pointer to the length, not to the
// data: "abc" takes 7 bytes.
const char* TDataSet::StoreBytes(const void* Data, size_t Len) {
  // Empty values share this constant, a stored length of 0, and use no storage.
  static const char kEmpty[sizeof(uint32_t)] = {0, 0, 0, 0};
  if (Len == 0) return kEmpty;
  if (Len > std::numeric_limits<uint32_t>::max() - sizeof(uint32_t))
    throw EDatabaseError(u"Value too large for a result set");
  const size_t need = Len + sizeof(uint32_t);
  char* dest;
  if (need > kStoreBlock / 4) {
    // Large values get a piece of their own, so the current block keeps its free space.
    dest = Allocate(need);
  } else {
    // The rest of the old chunk is given up. Values here need at most 16 KB, so less than that is
    // lost each time.
    if (need > FChunkLeft) {
      FChunkPos = Allocate(kStoreBlock);
      FChunkLeft = kStoreBlock;
    }
    dest = FChunkPos;
    FChunkPos += need;
    FChunkLeft -= need;
  }
  const uint32_t len32 = static_cast<uint32_t>(Len);
  // Copied with memcpy because values are packed without padding, so the length can start at any
  // address.
  std::memcpy(dest, &len32, sizeof(uint32_t));
  std::memcpy(dest + sizeof(uint32_t), Data, Len);
  return dest;
}

namespace {
// StoreText remembers kRecentTexts texts a column, of at most kSharedTextMax bytes each, in
// sets of two by a hash of their bytes (the text met last first).
constexpr size_t kRecentTexts = 128, kSharedTextMax = 64;

// The set of a short text, from its length and its first and last eight bytes.
inline size_t RecentTextSet(const char* P, size_t Len) {
  // Both words start at zero, so short texts leave the missing bytes zero. With 11 bytes, a takes
  // the first 8 and b the last 3; above 16 bytes the middle is not looked at, and SameText settles
  // such collisions.
  uint64_t a = 0, b = 0;
  std::memcpy(&a, P, std::min<size_t>(Len, 8));
  if (Len > 8) std::memcpy(&b, P + Len - std::min<size_t>(Len - 8, 8), std::min<size_t>(Len - 8, 8));
  // The top bits of the product depend on all the lower ones, so the set number is taken from
  // there.
  const uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ Len) * 0xFF51AFD7ED558CCDull;
  return static_cast<size_t>(h >> 58);  // 0 .. kRecentTexts / 2 - 1
}
static_assert(kRecentTexts == 2 << 6, "RecentTextSet gives six bits");

// A null entry is a slot not used yet. Comparing the length first keeps memcmp within the stored
// bytes.
inline bool SameText(const char* Stored, const char* P, size_t Len) {
  if (!Stored) return false;
  uint32_t len32;
  std::memcpy(&len32, Stored, sizeof len32);
  return len32 == Len && std::memcmp(Stored + sizeof len32, P, Len) == 0;
}
}  // namespace

// Repeated short texts of a column get the same pointer, so a column with few distinct values
// stores each about once. Stored bytes must therefore never be changed in place, as many cells may
// share them.
const char* TDataSet::StoreText(Integer Column, const void* Data, size_t Len) {
  if (Len == 0 || Len > kSharedTextMax) return StoreBytes(Data, Len);
  // Sized from the number of columns at the first short text, which is another reason for adding
  // all the columns before filling.
  if (FRecentTexts.empty()) FRecentTexts.assign(FFields.size() * kRecentTexts, nullptr);
  const char* p = static_cast<const char*>(Data);
  // Each column has its own 128 entries, two to a set: column 2 with set 5 starts at 2 * 128 + 2 *
  // 5 = 266.
  const char** set = &FRecentTexts[static_cast<size_t>(Column) * kRecentTexts + 2 * RecentTextSet(p, Len)];
  if (SameText(set[0], p, Len)) return set[0];
  if (SameText(set[1], p, Len)) {
    std::swap(set[0], set[1]);
    return set[0];
  }
  // The older text leaves only this table; its bytes stay stored, since cells may point at them.
  // If it comes again, it is stored a second time.
  set[1] = set[0];
  set[0] = StoreBytes(Data, Len);
  return set[0];
}

void TDataSet::EndFill() {
  const size_t n = FFields.size();
  for (size_t col = 0; col < n; ++col) {
    TField* f = FFields[col].get();
    // Only columns without a declared type are settled here, by their first cell that is not null.
    // A column with nothing but nulls becomes ftWideString.
    if (f->FDataType != ftUnknown) continue;
    TFieldType t = ftWideString;
    for (Integer row = 0; row < FRowCount; ++row) {
      const TFieldValueKind k = RowKinds(row)[col];
      if (k == fvkNull) continue;
      t = k == fvkInteger ? ftLargeint : k == fvkFloat ? ftFloat : k == fvkBlob ? ftBlob : ftWideString;
      break;
    }
    f->FDataType = t;
  }
  // Swapping with an empty vector gives the memory back, which clear would keep. The table serves
  // only while filling.
  std::vector<const char*>().swap(FRecentTexts);
  // Cleared first because SetActive returns at once when the state is unchanged; this way the
  // cursor goes to the first row and AfterOpen fires even if the set was active.
  FActive = false;
  SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// TDataSource
// ---------------------------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() { SetDataSet(nullptr); }

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // The notification is cancelled at the old dataset before the new one is asked, so only the
  // dataset in use reports its end to this object.
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The dataset is being destroyed, so the pointer is just dropped; going through SetDataSet would
  // call back into it.
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TParam, TParams
// ---------------------------------------------------------------------------------------------

void TParam::Clear() {
  // Clear removes the value but leaves FDataType, so a parameter set to null keeps its type.
  FKind = fvkNull;
  FInt = 0;
  FFloat = 0;
  FString.clear();
  FBlob.clear();
}

void TParam::SetAsString(String Value) {
  Clear();
  FKind = fvkText;
  FString = std::move(Value);
  // As in the other setters, a type that is already known stays, and only an unknown one is taken
  // from the value.
  if (FDataType == ftUnknown) FDataType = ftWideString;
}

void TParam::SetAsInteger(Integer Value) {
  SetAsInt64(Value);
  // SetAsInt64 has just turned an unknown type into ftLargeint, and this narrows it to ftInteger;
  // types other than ftLargeint stay.
  if (FDataType == ftLargeint) FDataType = ftInteger;
}

void TParam::SetAsInt64(Int64 Value) {
  Clear();
  FKind = fvkInteger;
  FInt = Value;
  if (FDataType == ftUnknown) FDataType = ftLargeint;
}

void TParam::SetAsFloat(double Value) {
  Clear();
  FKind = fvkFloat;
  FFloat = Value;
  if (FDataType == ftUnknown) FDataType = ftFloat;
}

void TParam::SetAsBoolean(bool Value) {
  SetAsInt64(Value ? 1 : 0);
  // Set whatever the type was before, because the value itself is stored as the integer 1 or 0 and
  // only the type shows it is a Boolean.
  FDataType = ftBoolean;
}

void TParam::SetAsBlob(TBytes Value) {
  Clear();
  FKind = fvkBlob;
  FBlob = std::move(Value);
  // A more exact type such as ftMemo or ftGraphic is kept.
  if (!IsBlobFieldType(FDataType)) FDataType = ftBlob;
}

void TParam::LoadFromStream(TStream* Stream, TFieldType BlobType) {
  // The whole stream is read from its start, wherever it stood before.
  Stream->SetPosition(0);
  Int64 size = Stream->Size();
  if (size < 0) size = 0;
  TBytes bytes(static_cast<size_t>(size));
  if (size > 0) Stream->ReadBuffer(bytes.data(), size);
  SetAsBlob(std::move(bytes));
  // Comes after SetAsBlob, which would keep an earlier blob type; here the caller's BlobType wins,
  // or ftBlob if it is not a blob type.
  FDataType = IsBlobFieldType(BlobType) ? BlobType : ftBlob;
}

void TParam::LoadFromFile(const String& FileName, TFieldType BlobType) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, BlobType);
}

void TParam::SetAsVariant(const Variant& Value) {
  // Null and empty variants both make the parameter null and leave its type alone.
  if (VarIsNull(Value) || VarIsEmpty(Value)) {
    Clear();
    return;
  }
  switch (VarType(Value) & varTypeMask) {
    case varBoolean: SetAsBoolean(Value.AsBoolean()); return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      SetAsInt64(Value.AsInt64());
      return;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
      // Currency and dates are stored as a double as well, so a date in a parameter of unknown
      // type is typed ftFloat.
      SetAsFloat(Value.AsDouble());
      return;
    default: break;
  }
  if (VarIsArray(Value)) {
    // An array of bytes (one dimension) is BLOB data.
    if (Value.ArrayDimCount() != 1) throw EDatabaseError(u"A parameter value cannot be a multi-dimensional array");
    const Variant* data = Value.ArrayData();
    const Integer n = Value.ArrayElementCount();
    TBytes bytes(static_cast<size_t>(n));
    for (Integer i = 0; i < n; ++i) bytes[i] = static_cast<Byte>(data[i].AsInteger());
    SetAsBlob(std::move(bytes));
    return;
  }
  SetAsString(VarToStr(Value));
}

TParam* TParams::CreateParam(TFieldType DataType, const String& Name, TParamType ParamType) {
  FItems.push_back(std::make_unique<TParam>(Name, DataType, ParamType));
  // The list owns the parameter. The pointer stays good when the vector grows, because only the
  // unique_ptr moves.
  return FItems.back().get();
}

TParam* TParams::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[Index].get();
}

TParam* TParams::FindParam(StringView Name) const {
  // Searches in order of creation without regard to case, so of two parameters with the same name
  // only the first is found.
  for (const auto& p : FItems)
    if (SameName(p->Name(), Name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(StringView Name) const {
  TParam* p = FindParam(Name);
  // Use FindParam where a missing name is acceptable; it returns null instead of raising an error.
  if (!p) throw EDatabaseError(Format(SParamNotFound, {Name}));
  return p;
}
