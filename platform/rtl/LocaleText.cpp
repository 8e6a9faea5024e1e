#include "platform/rtl/LocaleText.h"

#include <cmath>

#include "platform/rtl/Math.h"

// --- numbers a user types ------------------------------------------------------------------

namespace {

bool IsAsciiDigit(Char C) { return C >= u'0' && C <= u'9'; }

// Blanks a locale may group digits with: a blank, a no-break space, a narrow no-break space
// and a thin space.
bool IsBlankSeparator(Char C) { return C == u' ' || C == 0x00A0 || C == 0x202F || C == 0x2009; }

// The locale's group separator as a predicate: a blank one stands for every blank.
struct TGroupMark {
  Char Separator;
  bool operator()(Char C) const {
    if (Separator == 0) return false;
    if (IsBlankSeparator(Separator)) return IsBlankSeparator(C);
    return C == Separator;
  }
};

bool IsDecimalMark(Char C, const TFormatSettings& Settings) {
  return C == u'.' || C == u',' || C == Settings.DecimalSeparator;
}

size_t DigitsFrom(StringView S, size_t I) {
  size_t n = 0;
  while (I + n < S.size() && IsAsciiDigit(S[I + n])) ++n;
  return n;
}

enum class TGrouping { None, Read, Refused };

// The grouping reading of Body (no sign, no blanks around): lead digits, groups, optional
// decimals; Integer and Fraction get the digits. None when Body does not begin as a grouped
// number (one to three digits, not from 0, a group separator and exactly three digits);
// Refused when it does and the rest is no number, which no other reading then takes.
TGrouping ReadGrouped(StringView Body, const TGroupMark& Group, const TFormatSettings& Settings, String& Integer,
                      String& Fraction) {
  const size_t lead = DigitsFrom(Body, 0);
  if (lead == 0 || lead > 3 || Body[0] == u'0' || lead == Body.size() || !Group(Body[lead]) ||
      DigitsFrom(Body, lead + 1) != 3)
    return TGrouping::None;
  Integer.assign(Body.substr(0, lead));
  size_t i = lead;
  while (i < Body.size() && Group(Body[i])) {
    if (DigitsFrom(Body, i + 1) != 3) return TGrouping::Refused;
    Integer.append(Body.substr(i + 1, 3));
    i += 4;
  }
  if (i == Body.size()) return TGrouping::Read;
  // The decimals: one mark that is not the group separator, and digits.
  if (!IsDecimalMark(Body[i], Settings) || Group(Body[i])) return TGrouping::Refused;
  const size_t decimals = DigitsFrom(Body, i + 1);
  if (decimals == 0 || i + 1 + decimals != Body.size()) return TGrouping::Refused;
  Fraction.assign(Body.substr(i + 1, decimals));
  return TGrouping::Read;
}

// The plain reading: digits, at most one decimal mark, digits on at least one side of it, and an
// optional exponent.
bool ReadPlain(StringView Body, const TFormatSettings& Settings, String& Integer, String& Fraction, String& Exponent) {
  size_t i = DigitsFrom(Body, 0);
  Integer.assign(Body.substr(0, i));
  if (i < Body.size() && IsDecimalMark(Body[i], Settings)) {
    const size_t decimals = DigitsFrom(Body, i + 1);
    Fraction.assign(Body.substr(i + 1, decimals));
    i += 1 + decimals;
  }
  if (Integer.empty() && Fraction.empty()) return false;
  if (i < Body.size() && (Body[i] == u'e' || Body[i] == u'E')) {
    size_t j = i + 1;
    if (j < Body.size() && (Body[j] == u'+' || Body[j] == u'-')) ++j;
    const size_t digits = DigitsFrom(Body, j);
    if (digits == 0) return false;
    if (Body[i + 1] == u'-') Exponent = u"-";
    Exponent.append(Body.substr(j, digits));
    i = j + digits;
  }
  return i == Body.size();
}

}  // namespace

bool TryReadTypedNumber(StringView Text, String& Number, const TFormatSettings& Settings) {
  size_t first = 0, last = Text.size();
  while (first < last && (Text[first] <= u' ' || IsBlankSeparator(Text[first]))) ++first;
  while (last > first && (Text[last - 1] <= u' ' || IsBlankSeparator(Text[last - 1]))) --last;
  StringView body = Text.substr(first, last - first);
  bool negative = false;
  if (!body.empty() && (body[0] == u'+' || body[0] == u'-')) {
    negative = body[0] == u'-';
    body.remove_prefix(1);
  }
  if (body.empty()) return false;
  const TGroupMark group{Settings.ThousandSeparator};
  String integer, fraction, exponent;
  const TGrouping grouping = ReadGrouped(body, group, Settings, integer, fraction);
  if (grouping == TGrouping::Refused) return false;
  if (grouping == TGrouping::None && !ReadPlain(body, Settings, integer, fraction, exponent)) return false;
  Number = negative ? u"-" : u"";
  Number += integer.empty() ? String(u"0") : integer;
  if (!fraction.empty()) Number += u"." + fraction;
  if (!exponent.empty()) Number += u"e" + exponent;
  return true;
}

bool TryTypedTextToFloat(StringView Text, double& Value, const TFormatSettings& Settings) {
  String number;
  if (!TryReadTypedNumber(Text, number, Settings)) return false;
  double v = 0;
  if (!TryStrToFloat(StringReplace(number, u"e", u"E", rfReplaceAll), v, InvariantFormatSettings()) ||
      !std::isfinite(v))
    return false;
  Value = v;
  return true;
}

bool TryTypedTextToInt64(StringView Text, Int64& Value, const TFormatSettings& Settings, bool* IsNumber) {
  String number;
  const bool read = TryReadTypedNumber(Text, number, Settings);
  if (IsNumber) *IsNumber = read;
  if (!read || number.find(u'e') != String::npos) return false;
  const size_t point = number.find(u'.');
  if (point != String::npos) {
    for (size_t i = point + 1; i < number.size(); ++i)
      if (number[i] != u'0') return false;
    number.erase(point);
  }
  return TryStrToInt64(number, Value);
}

String TypedNumberText(double Value, const TFormatSettings& Settings, Integer Decimals) {
  if (Decimals < 0 || !std::isfinite(Value)) return FloatToStr(Value, Settings);
  String format = u"0";
  if (Decimals > 0) format += u"." + String(static_cast<size_t>(Decimals), u'0');
  return FormatFloat(format, RoundAsWritten(Value, Decimals), Settings);
}

// --- case ----------------------------------------------------------------------------------

namespace {

constexpr Char kCapitalDottedI = 0x0130, kSmallDotlessI = 0x0131;
constexpr Char kCapitalSigma = 0x03A3, kSmallSigma = 0x03C3, kFinalSigma = 0x03C2;

// Characters a word goes on across when its case is looked at: combining marks, apostrophes,
// the soft hyphen and the middle dot.
bool IsCaseIgnorable(Char C) {
  return (C >= 0x0300 && C <= 0x036F) || (C >= 0x0483 && C <= 0x0489) || C == u'\'' || C == 0x2019 ||
         C == 0x00AD || C == 0x00B7;
}

// Whether the capital sigma at I ends a word: a cased letter comes before it and none after it
// (case-ignorable characters skipped on both sides).
bool EndsWord(StringView S, size_t I) {
  size_t b = I;
  while (b > 0 && IsCaseIgnorable(S[b - 1])) --b;
  if (b == 0 || !IsCasedLetter(S[b - 1])) return false;
  size_t a = I + 1;
  while (a < S.size() && IsCaseIgnorable(S[a])) ++a;
  return a == S.size() || !IsCasedLetter(S[a]);
}

}  // namespace

// The dotted capital I has no one-to-one lower case in the tables (its full lower case is i
// and a combining dot): it is a cased letter, and i is its lower case here.
bool IsCasedLetter(Char C) { return C == kCapitalDottedI || AnsiUpperChar(C) != C || AnsiLowerChar(C) != C; }

String LocaleUpperCase(StringView Text, const TFormatSettings& Settings) {
  String r(Text);
  for (Char& c : r) c = Settings.TurkicCase && c == u'i' ? kCapitalDottedI : AnsiUpperChar(c);
  return r;
}

String LocaleLowerCase(StringView Text, const TFormatSettings& Settings) {
  String r(Text);
  for (size_t i = 0; i < r.size(); ++i) {
    const Char c = Text[i];
    if (Settings.TurkicCase && c == u'I') r[i] = kSmallDotlessI;
    else if (c == kCapitalDottedI) r[i] = u'i';
    else if (c == kCapitalSigma) r[i] = EndsWord(Text, i) ? kFinalSigma : kSmallSigma;
    else r[i] = AnsiLowerChar(c);
  }
  return r;
}
