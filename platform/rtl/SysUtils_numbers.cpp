// Integer and floating-point conversions: IntToStr, StrToInt, FloatToStr, FloatToStrF,
// FormatFloat and StrToFloat.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/rtl/SysUtils_internal.h"
#include "platform/rtl/FloatText.h"

namespace rtl_detail {

// The text goes in as an argument, not as part of the pattern, so a '%' in the user's input is
// copied rather than read as a directive.
void RaiseConvert(const char16_t* pattern, StringView arg) {
  throw EConvertError(Format(pattern, {arg}));
}

// Digits are produced from the last to the first and appended in reverse. The largest 64-bit value
// has 20 digits, so the buffer suffices, and zero yields "0".
void AppendUInt(String& out, UInt64 v) {
  char16_t buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out.push_back(buf[--n]);
}

// Splits the value into a whole part and a binary fraction, takes 20 digits from them in integer
// arithmetic, and rounds on the twentieth. The caller passes a positive value and gets 19
// characters in digits without a terminator.
bool NineteenDigitsOfDouble(double d, char* digits, int& exponent) {
  // d = m * 2^e exactly.
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF) return false;  // subnormal, zero, infinite, NaN
  // A normal double stores 52 bits of its 53-bit significand; the leading one is implied and has
  // to be put back. The 1075 below is the exponent bias 1023 plus those 52 places.
  const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
  const int e = biased - 1075;
  // The whole part and the fraction (f / 2^k) of the value, exactly.
  std::uint64_t whole;
  unsigned __int128 f = 0;
  int k = 0;
  if (e >= 0) {
    // m is below 2^53, so a shift of at most 10 keeps whole below 2^63.
    if (e > 10) return false;  // 2^63 and beyond: not worth it here
    whole = m << e;
  } else {
    k = -e;
    // f is below 2^k, and one multiplication by ten adds fewer than four bits, so with k up to 120
    // the product stays within 128 bits.
    if (k > 120) return false;  // the fraction's digits would overflow 128 bits
    // Shifting a 64-bit value by 64 or more is undefined, hence the separate case. With k that
    // large m is all fraction, since it has just 53 bits.
    whole = k >= 64 ? 0 : m >> k;
    f = k >= 64 ? static_cast<unsigned __int128>(m) : static_cast<unsigned __int128>(m & ((std::uint64_t(1) << k) - 1));
  }
  // The first 20 significant digits, and whether anything non-zero follows them.
  char d20[21];
  int n = 0;
  exponent = 0;
  if (whole != 0) {
    char tmp[24];
    int t = 0;
    for (std::uint64_t w = whole; w != 0; w /= 10) tmp[t++] = static_cast<char>('0' + w % 10);
    // The digit count is the exponent in the 0.d1d2... form: 123.45 has the whole part 123 and
    // gets exponent 3.
    exponent = t;
    while (t > 0 && n < 20) d20[n++] = tmp[--t];
    if (t > 0) return false;  // more than 20 whole digits
  }
  // The fraction's digits, one multiplication by ten each (in 64 bits while ten times the
  // fraction fits).
  auto fractionDigits = [&](auto fraction) {
    using T = decltype(fraction);
    // The fraction is f / 2^k, so after multiplying by ten the bits above k are the next digit and
    // the mask keeps what remains. The 64-bit version is used up to k = 60 because ten times a
    // value below 2^60 still fits.
    const T mask = (static_cast<T>(1) << k) - 1;
    while (n < 20) {
      fraction *= 10;
      const char digit = static_cast<char>('0' + static_cast<int>(fraction >> k));
      fraction &= mask;
      // Reached with n == 0 only when the whole part is zero. For 0.05 the first zero lowers the
      // exponent to -1 and the 5 becomes the first stored digit: 0.5 * 10^-1.
      if (n == 0 && digit == '0') {
        --exponent;  // leading zeros of the fraction
        continue;
      }
      d20[n++] = digit;
    }
    // Tells the rounding whether the twentieth digit is followed by anything, which separates an
    // exact half from a value just above it.
    return fraction != 0;
  };
  bool rest = false;
  if (k == 0) {
    while (n < 20) d20[n++] = '0';  // no fraction: zeros
  } else if (k <= 60) {
    rest = fractionDigits(static_cast<std::uint64_t>(f));
  } else {
    rest = fractionDigits(f);
  }
  // Correctly rounded to 19 digits, halves to even as the library's conversion rounds them.
  std::memcpy(digits, d20, 19);
  const char last = d20[19];
  // A last digit of 5 with nothing after it is a tie and rounds up only if the nineteenth digit is
  // odd; with any remainder it lies above the half and rounds up regardless.
  const bool up = last > '5' || (last == '5' && (rest || ((digits[18] - '0') & 1) != 0));
  if (up) {
    // The carry turns trailing nines into zeros. If all 19 were nines, the digits become 1000...
    // and the exponent grows by one.
    int i = 18;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
  return true;
}

// Rounds twice: first to 19 significant digits, then on those decimal digits to the place asked
// for. The double nearest 2.675 reads as 2.674999999999999822, so with two decimals the digit that
// decides is 4 and the result is 2.67.
void FloatToDecimal(TFloatRec& rec, Extended value, int precision, int decimals) {
  rec = TFloatRec();
  if (std::isnan(value)) {
    rec.Special = TFloatRec::fsNan;
    return;
  }
  if (std::isinf(value)) {
    rec.Special = TFloatRec::fsInf;
    rec.Negative = value < 0;
    return;
  }
  // The fresh record already means zero. Negative stays false, so a negative zero prints without a
  // sign.
  if (value == 0) return;
  rec.Negative = value < 0;
  if (precision < 1) precision = 1;
  // The limit of 18 also keeps digits[keep] inside the 19 digits collected below.
  if (precision > 18) precision = 18;

  // 19 significant digits, correctly rounded; values that are exactly doubles take the
  // double paths, which are faster.
  char digits[20];
  int nd = 0;
  int exponent = 0;
  const double d = static_cast<double>(value);
  // The round trip through double tests that the value is exactly a double; an Extended with more
  // bits must take the to_chars call on the full type, or its extra digits would be lost.
  if (static_cast<Extended>(d) == value && NineteenDigitsOfDouble(std::fabs(d), digits, exponent)) {
    nd = 19;
  } else {
    // Scientific notation with 18 digits after the point gives 19 significant digits. The
    // terminator written afterwards is needed by the scan and by atoi.
    char buf[64];
    std::to_chars_result r;
    if (static_cast<Extended>(d) == value)
      r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 18);
    else
      r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 18);
    *r.ptr = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9' && nd < 19) digits[nd++] = *p;
    int exp10 = 0;
    if (*p == 'e') exp10 = std::atoi(p + 1);
    // The text has the form d.ddd, while the record uses 0.dddd, so the exponent is one higher.
    exponent = exp10 + 1;
  }

  int keep = precision;
  // Exponent plus decimals is the number of digits down to the last wanted decimal place. 1234.567
  // with two decimals has exponent 4 and keeps 6 digits, giving 1234.57. A decimals value of 9999
  // stands for no limit, leaving precision alone to decide.
  if (decimals < 9999 && exponent + decimals < keep) keep = exponent + decimals;
  if (keep < 0) {  // rounds to zero, which has no sign
    rec.Negative = false;
    return;
  }
  if (keep < nd) {
    // With keep equal to 0 the first digit alone decides. For 0.006 with two decimals the exponent
    // is -2 and nothing is kept, but the 6 rounds up, and the carry below yields the digit 1 with
    // exponent -1, which is 0.01.
    bool up = digits[keep] >= '5';
    nd = keep;
    if (up) {
      int i = nd - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        digits[i]++;
      } else {
        // All nines (or nothing kept): carry into a new leading digit.
        digits[0] = '1';
        nd = 1;
        exponent++;
      }
    }
  }
  while (nd > 0 && digits[nd - 1] == '0') --nd;
  // Nothing kept and nothing carried, as for 0.004 with two decimals. The record's own Exponent
  // and NDigits are still 0, so it reads as a plain zero.
  if (nd == 0) {
    rec.Negative = false;
    return;
  }
  std::memcpy(rec.Digits, digits, nd);
  rec.NDigits = nd;
  rec.Exponent = exponent;
}

namespace {

// Call it only with Special set: whatever is not fsNan is written as an infinity. NAN takes no
// sign.
void AppendSpecial(String& out, const TFloatRec& rec) {
  if (rec.Special == TFloatRec::fsNan) {
    out += u"NAN";
  } else {
    out += rec.Negative ? u"-INF" : u"INF";
  }
}

// The sign comes before the zero padding, so -5 with minDigits 3 gives "E-005". A plus sign
// appears only if asked for, and minDigits 0 writes just the digits needed.
void AppendExponent(String& out, int exp, bool plus, int minDigits) {
  out.push_back(u'E');
  if (exp < 0) {
    out.push_back(u'-');
    exp = -exp;
  } else if (plus) {
    out.push_back(u'+');
  }
  char16_t buf[8];
  int n = 0;
  do {
    buf[n++] = static_cast<char16_t>(u'0' + exp % 10);
    exp /= 10;
  } while (exp);
  for (int i = n; i < minDigits; ++i) out.push_back(u'0');
  while (n) out.push_back(buf[--n]);
}

// Room for Length characters in out, asked for only beyond what the string holds in place:
// the usual short numbers need no allocation at all.
void Reserve(String& out, int Length) {
  if (static_cast<size_t>(Length) > out.capacity()) out.reserve(static_cast<size_t>(Length));
}

// General format of an already rounded record.
void FormatGeneral(String& out, const TFloatRec& rec, int precision, Char decSep) {
  {
    // The room needed includes the text already in out, because reserve counts the total length
    // and not what is added.
    const int x = rec.Exponent, n = rec.NDigits, lead = static_cast<int>(out.size()) + (rec.Negative ? 1 : 0);
    if (n == 0) Reserve(out, lead + 1);
    else if (x > precision || x < -3) Reserve(out, lead + n + 8);  // separator, E, sign, 5 digits
    else if (x <= 0) Reserve(out, lead + 2 - x + n);
    else Reserve(out, lead + std::max(x, n) + 1);
  }
  if (rec.NDigits == 0) {
    out.push_back(u'0');
    return;
  }
  if (rec.Negative) out.push_back(u'-');
  const int x = rec.Exponent, n = rec.NDigits;
  // Fixed notation covers exponents from -3 up to precision. 0.0001 is 0.1 * 10^-3 and stays
  // fixed, while 0.00001 has exponent -4 and becomes "1E-5". At precision 15 the value 1e15 has
  // exponent 16 and becomes "1E15".
  if (x > precision || x < -3) {
    out.push_back(static_cast<char16_t>(rec.Digits[0]));
    if (n > 1) {
      out.push_back(decSep);
      for (int i = 1; i < n; ++i) out.push_back(static_cast<char16_t>(rec.Digits[i]));
    }
    AppendExponent(out, x - 1, false, 0);
    return;
  }
  if (x <= 0) {
    out.push_back(u'0');
    out.push_back(decSep);
    for (int i = 0; i < -x; ++i) out.push_back(u'0');
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(rec.Digits[i]));
    return;
  }
  // The record drops trailing zeros, so they are restored here: 1200 is stored as "12" with
  // exponent 4.
  for (int i = 0; i < x; ++i) out.push_back(i < n ? static_cast<char16_t>(rec.Digits[i]) : u'0');
  if (n > x) {
    out.push_back(decSep);
    for (int i = x; i < n; ++i) out.push_back(static_cast<char16_t>(rec.Digits[i]));
  }
}

// Integer and fraction digits of a rounded record in fixed notation, with optional thousand
// separators; no sign.
void AppendFixedDigits(String& out, const TFloatRec& rec, int decimals, bool thousands,
                       const TFormatSettings& fs) {
  const int x = rec.Exponent, n = rec.NDigits;
  Reserve(out, static_cast<int>(out.size()) + (x <= 0 ? 1 : x + (thousands ? (x - 1) / 3 : 0)) +
                   (decimals > 0 ? 1 + decimals : 0));
  if (x <= 0) {
    out.push_back(u'0');
  } else {
    for (int i = 0; i < x; ++i) {
      out.push_back(i < n ? static_cast<char16_t>(rec.Digits[i]) : u'0');
      // Counts the whole digits still to come; a separator follows whenever that is a positive
      // multiple of three, which turns 1234567 into 1,234,567. A ThousandSeparator of zero
      // switches grouping off.
      int left = x - 1 - i;
      if (thousands && left > 0 && left % 3 == 0 && fs.ThousandSeparator != 0)
        out.push_back(fs.ThousandSeparator);
    }
  }
  if (decimals > 0) {
    out.push_back(fs.DecimalSeparator);
    for (int i = 0; i < decimals; ++i) {
      // A negative pos is a zero between the point and the first digit. 0.05 has exponent -1 and
      // the digit 5, so i = 0 gives pos -1 and a '0', and i = 1 gives the 5.
      int pos = x + i;
      out.push_back(pos >= 0 && pos < n ? static_cast<char16_t>(rec.Digits[pos]) : u'0');
    }
  }
}

// number arrives without a sign, because the position of the minus or the parentheses depends on
// NegCurrFormat. Format 0 and values outside the listed cases share the default branch.
void ApplyCurrency(String& out, const String& number, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: out += number + c; break;
      case 2: out += c + u" " + number; break;
      case 3: out += number + u" " + c; break;
      default: out += c + number; break;
    }
    return;
  }
  switch (fs.NegCurrFormat) {
    case 1: out += u"-" + c + number; break;
    case 2: out += c + u"-" + number; break;
    case 3: out += c + number + u"-"; break;
    case 4: out += u"(" + number + c + u")"; break;
    case 5: out += u"-" + number + c; break;
    case 6: out += number + u"-" + c; break;
    case 7: out += number + c + u"-"; break;
    case 8: out += u"-" + number + u" " + c; break;
    case 9: out += u"-" + c + u" " + number; break;
    case 10: out += number + u" " + c + u"-"; break;
    case 11: out += c + u" " + number + u"-"; break;
    case 12: out += c + u" -" + number; break;
    case 13: out += number + u"- " + c; break;
    case 14: out += u"(" + c + u" " + number + u")"; break;
    case 15: out += u"(" + number + u" " + c + u")"; break;
    default: out += u"(" + c + number + u")"; break;
  }
}

// Indexed by the exponent. 10^19 is the highest power of ten that fits 64 bits, so an index above
// 19 must not be used.
constexpr UInt64 kPowersOfTen[20] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Zero counts as having no digits, and 1000 has four because it reaches the entry for 10^3. The
// limit of 20 stops the scan at the table's end for the largest values.
int DecimalDigitCount(UInt64 v) {
  int n = 0;
  while (n < 20 && v >= kPowersOfTen[n]) ++n;
  return n;
}

// Writes the decimal digits of v, at least MinDigits of them, ending at End; the first one.
char16_t* WriteDigitsBefore(char16_t* End, UInt64 v, int MinDigits) {
  // The minimum keeps zeros that matter after a decimal point: 5 with MinDigits 2 gives "05". Zero
  // with a minimum of 0 writes nothing, and the caller must have left enough room before End.
  int n = 0;
  while (v != 0 || n < MinDigits) {
    *--End = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
    ++n;
  }
  return End;
}

}  // namespace

// Multiplies the 53-bit significand by the power of ten exactly and reads the rounded result from
// the bits above k. It declines doubtful cases so that its answers agree with the digit-by-digit
// route.
bool ScaledDigitsOfDouble(double x, int decimals, int maxDigits, UInt64& q) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative values.
  if (!(x > 0) || decimals < 0 || decimals > 18 || maxDigits < 1 || maxDigits > 18) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF) return false;
  const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
  const int k = 1075 - biased;  // x = m / 2^k
  // Keeps the shift within 64 bits, so the part below the point fits the 64-bit rest.
  if (k < 0 || k > 63) return false;
  // m is below 2^53 and 10^18 below 2^60, so the product stays under 2^113 and nothing is lost.
  const unsigned __int128 p = static_cast<unsigned __int128>(m) * kPowersOfTen[decimals];
  const unsigned __int128 whole = p >> k;
  if (whole >= kPowersOfTen[maxDigits]) return false;
  q = static_cast<UInt64>(whole);
  if (k == 0) return true;
  const std::uint64_t rest = static_cast<std::uint64_t>(p) & ((std::uint64_t(1) << k) - 1);
  const std::uint64_t half = std::uint64_t(1) << (k - 1);
  if (rest >= half) {
    // A value at or above the half also stays there when first rounded to 19 digits, so no further
    // test is needed. The increment can bring q to 10^maxDigits, which is why callers compare q
    // with that bound again.
    ++q;
    return true;
  }
  // The digit path rounds to 19 significant digits first, j places past the last one kept
  // here: a rest within 10^-j of a half could become a half there.
  const int j = 19 - DecimalDigitCount(q);
  if (static_cast<unsigned __int128>(half - rest) * kPowersOfTen[j] <= (static_cast<unsigned __int128>(half) << 1))
    return false;
  return true;
}

// Writes from the end of buf towards its start, so no length has to be known beforehand. The
// result points into buf, has no terminator and lasts as long as buf does. Callers must have
// limited precision to 1..18, because it indexes kPowersOfTen.
const char16_t* QuickFloatToText(Extended value, TFloatFormat format, int precision, int digits,
                                 const TFormatSettings& fs, char16_t (&buf)[kQuickFloatRoom], size_t& length) {
  const double d = static_cast<double>(value);
  // The integer route needs an exact double, and zero has no leading digit to scale by; both go to
  // the digit route.
  if (static_cast<Extended>(d) != value || d == 0) return nullptr;
  const bool negative = d < 0;
  const double a = std::fabs(d);
  char16_t* const end = buf + kQuickFloatRoom;
  char16_t* p = end;
  UInt64 q = 0;
  switch (format) {
    case ffGeneral: {
      // Fixed notation of at most `precision` significant digits, trailing zeros dropped.
      if (a < 1 || a >= 1e15) return nullptr;
      const int wholeDigits = DecimalDigitCount(static_cast<UInt64>(a));
      // Spends the precision left after the whole part on decimals. 12.5 at precision 15 gets 13
      // decimals and q = 125000000000000; the loops below strip twelve zeros and leave 125 with
      // one decimal.
      int decimals = precision - wholeDigits;
      // The last test catches a carry into a new digit: 99.996 at precision 4 scales to 10000, one
      // digit too many, and is left to the digit route.
      if (decimals < 0 || !ScaledDigitsOfDouble(a, decimals, precision, q) || q >= kPowersOfTen[precision])
        return nullptr;
      // Trailing zeros dropped four at a time, then one at a time.
      while (decimals >= 4 && q % 10000 == 0) {
        q /= 10000;
        decimals -= 4;
      }
      while (decimals > 0 && q % 10 == 0) {
        q /= 10;
        --decimals;
      }
      if (decimals > 0) {
        // The remainder is written with exactly decimals digits, so 105 with two decimals gives
        // "05" after the point and not "5".
        p = WriteDigitsBefore(p, q % kPowersOfTen[decimals], decimals);
        *--p = fs.DecimalSeparator;
      }
      p = WriteDigitsBefore(p, q / kPowersOfTen[decimals], 1);
      break;
    }
    case ffFixed:
    case ffNumber: {
      if (digits < 0) digits = 0;
      if (digits > 18) digits = 18;
      // The precision bound matters here too: a number with more digits than precision must be cut
      // off or shown in general format, which the digit route handles.
      if (!ScaledDigitsOfDouble(a, digits, precision, q) || q >= kPowersOfTen[precision]) return nullptr;
      if (digits > 0) {
        p = WriteDigitsBefore(p, q % kPowersOfTen[digits], digits);
        *--p = fs.DecimalSeparator;
      }
      UInt64 whole = q / kPowersOfTen[digits];
      if (format == ffNumber && fs.ThousandSeparator != 0) {
        int n = 0;
        // Works from the last whole digit to the first, putting a separator in front of every
        // third one already written when more follow. The do-while makes a zero whole part print
        // as "0".
        do {
          if (n > 0 && n % 3 == 0) *--p = fs.ThousandSeparator;
          *--p = static_cast<char16_t>(u'0' + whole % 10);
          whole /= 10;
          ++n;
        } while (whole != 0);
      } else {
        p = WriteDigitsBefore(p, whole, 1);
      }
      if (q == 0) {  // rounds to zero, which has no sign
        length = static_cast<size_t>(end - p);
        return p;
      }
      break;
    }
    default:
      // Exponent and currency formats have no quick form and go through the digit route.
      return nullptr;
  }
  if (negative) *--p = u'-';
  length = static_cast<size_t>(end - p);
  return p;
}

String FloatToText(Extended value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs) {
  // The limits are applied before the quick attempt, since that function uses precision as a table
  // index without checking it.
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  char16_t buf[kQuickFloatRoom];
  size_t length = 0;
  // quick points into the local buffer, so the text is copied into the String before returning.
  if (const char16_t* quick = QuickFloatToText(value, format, precision, digits, fs, buf, length))
    return String(quick, length);
  return FloatToTextByDigits(value, format, precision, digits, fs);
}

// Rounds into a TFloatRec first and lays out the text from it afterwards, so signs and zeros are
// decided by the rounded value and not by the original one.
String FloatToTextByDigits(Extended value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs) {
  String out;  // given its room by the formatting below
  TFloatRec rec;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  switch (format) {
    case ffGeneral:
      FloatToDecimal(rec, value, precision, 9999);
      if (rec.Special) {
        AppendSpecial(out, rec);
        return out;
      }
      FormatGeneral(out, rec, precision, fs.DecimalSeparator);
      return out;
    case ffExponent: {
      // In this format digits is the minimum length of the exponent, not a number of decimals.
      if (digits < 0) digits = 0;
      if (digits > 4) digits = 4;
      FloatToDecimal(rec, value, precision, 9999);
      if (rec.Special) {
        AppendSpecial(out, rec);
        return out;
      }
      if (rec.Negative) out.push_back(u'-');
      out.push_back(rec.NDigits ? static_cast<char16_t>(rec.Digits[0]) : u'0');
      // Missing digits are filled with zeros up to precision: 1234.5 at precision 15 with three
      // exponent digits gives 1.23450000000000E+003.
      if (precision > 1) {
        out.push_back(fs.DecimalSeparator);
        for (int i = 1; i < precision; ++i)
          out.push_back(i < rec.NDigits ? static_cast<char16_t>(rec.Digits[i]) : u'0');
      }
      AppendExponent(out, rec.NDigits ? rec.Exponent - 1 : 0, true, digits);
      return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      if (digits < 0) digits = 0;
      if (digits > 18) digits = 18;
      FloatToDecimal(rec, value, precision, digits);
      if (rec.Special) {
        AppendSpecial(out, rec);
        return out;
      }
      // The whole part has more digits than precision covers, so fixed notation would print
      // invented zeros. The value is rounded again without a decimals limit and shown in general
      // format; for ffCurrency this also means no currency string.
      if (rec.Exponent > precision) {
        FloatToDecimal(rec, value, precision, 9999);
        FormatGeneral(out, rec, precision, fs.DecimalSeparator);
        return out;
      }
      if (format == ffCurrency) {
        // The number is built apart from out because ApplyCurrency may need to put the currency
        // string or the sign on either side of it.
        String number;
        AppendFixedDigits(number, rec, digits, true, fs);
        ApplyCurrency(out, number, rec.Negative, fs);
        return out;
      }
      // Negative was cleared if the value rounded to zero, so -0.001 with two decimals gives
      // "0.00".
      if (rec.Negative) out.push_back(u'-');
      AppendFixedDigits(out, rec, digits, format == ffNumber, fs);
      return out;
    }
  }
  // A format value outside the handled ones yields an empty string.
  return out;
}

}  // namespace rtl_detail

using namespace rtl_detail;

// ---- integers -------------------------------------------------------------------------------

String IntToStr(Int64 value) {
  String out;
  if (value < 0) {
    out.push_back(u'-');
    // Negated as unsigned, because the lowest Int64 cannot be negated in its own type; the result
    // 9223372036854775808 is correct.
    AppendUInt(out, 0 - static_cast<UInt64>(value));
  } else {
    AppendUInt(out, static_cast<UInt64>(value));
  }
  return out;
}

String UIntToStr(UInt64 value) {
  String out;
  AppendUInt(out, value);
  return out;
}

namespace {

// Parses an integer text: leading blanks, sign, decimal digits or hexadecimal after '$', 'x',
// "0x". bits is 32 or 64. Decimal values must fit the signed range; hexadecimal values may
// use the whole unsigned range and are read as two's complement.
bool ParseInteger(StringView s, int bits, Int64& result) {
  // result is written only on success. Blanks are skipped in front but not at the end, so "12 " is
  // rejected by the digit test.
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Rejects text that ends after the blanks, the sign or the hexadecimal prefix, such as "-" or
  // "$".
  if (i >= n) return false;
  UInt64 v = 0;
  if (hex) {
    const UInt64 maxValue = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    for (; i < n; ++i) {
      Char c = s[i];
      unsigned d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      // Tested before the shift, so the value's size counts and not the text's length: leading
      // zeros may be as many as they like.
      if (v > (maxValue >> 4)) return false;
      v = (v << 4) | d;
    }
    if (bits == 32) {
      // Going through Cardinal reads the 32 bits as two's complement: "$FFFFFFFF" gives -1 and
      // "-$FFFFFFFF" gives 1. The lowest Integer stays as it is when negated, because its positive
      // counterpart would not fit.
      Integer x = static_cast<Integer>(static_cast<Cardinal>(v));
      result = negative ? -static_cast<Int64>(x) : x;
      if (negative && x == std::numeric_limits<Integer>::min()) result = x;
    } else {
      Int64 x = static_cast<Int64>(v);
      // Negation in unsigned arithmetic wraps instead of overflowing for the lowest Int64.
      result = negative ? static_cast<Int64>(0 - v) : x;
    }
    return true;
  }
  // The negative side reaches one further than the positive, so the limit depends on the sign read
  // earlier.
  const UInt64 limit = bits == 32 ? (negative ? 0x80000000ull : 0x7FFFFFFFull)
                                  : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
  // v * 10 + d stays within limit exactly when v < limit / 10, or v == limit / 10 and d is at
  // most limit's last digit.
  const UInt64 limitTens = limit / 10, limitLast = limit % 10;
  for (; i < n; ++i) {
    // Characters below '0' wrap to large unsigned values, so one comparison rejects everything
    // that is not a digit.
    const unsigned d = static_cast<unsigned>(s[i]) - u'0';
    if (d > 9) return false;
    // For 32 bits the positive limit splits into 214748364 and 7. At the last digit of
    // "2147483648" v equals the first part and 8 exceeds 7, so it fails; with a minus sign the
    // last digit may be 8 and the text is accepted.
    if (v >= limitTens && (v > limitTens || d > limitLast)) return false;
    v = v * 10 + d;
  }
  result = negative ? static_cast<Int64>(0 - v) : static_cast<Int64>(v);
  return true;
}

}  // namespace

bool TryStrToInt(StringView s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, 32, v)) return false;
  // The cast loses nothing, since parsing with 32 bits keeps the result in the Integer range.
  value = static_cast<Integer>(v);
  return true;
}

Integer StrToInt(StringView s) {
  Integer v;
  // RaiseConvert does not return, so v is set whenever the return below is reached.
  if (!TryStrToInt(s, v)) RaiseConvert(SInvalidInteger, s);
  return v;
}

Integer StrToIntDef(StringView s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(StringView s, Int64& value) { return ParseInteger(s, 64, value); }

Int64 StrToInt64(StringView s) {
  Int64 v;
  if (!ParseInteger(s, 64, v)) RaiseConvert(SInvalidInteger, s);
  return v;
}

Int64 StrToInt64Def(StringView s, Int64 def) {
  Int64 v;
  return ParseInteger(s, 64, v) ? v : def;
}

// ---- Booleans -------------------------------------------------------------------------------

String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? u"True" : u"False";
  return b ? u"-1" : u"0";
}

bool TryStrToBool(StringView s, bool& value) {
  // The trimmed copy serves the two words; the number readings get the original text. " 1 " fails
  // as an integer because of its trailing blank, but the float reading strips blanks on both sides
  // and accepts it.
  String t = Trim(s);
  if (SameText(t, u"True")) {
    value = true;
    return true;
  }
  if (SameText(t, u"False")) {
    value = false;
    return true;
  }
  Int64 i;
  if (ParseInteger(s, 64, i)) {
    // Any non-zero number is true, so the "-1" that BoolToStr writes reads back as true.
    value = i != 0;
    return true;
  }
  Extended f;
  if (TryStrToFloat(s, f)) {
    value = f != 0;
    return true;
  }
  return false;
}

bool StrToBool(StringView s) {
  bool b;
  if (!TryStrToBool(s, b)) RaiseConvert(SInvalidBoolean, s);
  return b;
}

bool StrToBoolDef(StringView s, bool def) {
  bool b;
  return TryStrToBool(s, b) ? b : def;
}

// ---- floats to text ---------------------------------------------------------------------------

String FloatToStr(Extended value) { return FloatToText(value, ffGeneral, 15, 0, FormatSettings); }
String FloatToStr(Extended value, const TFormatSettings& fs) {
  // Rounding to 15 significant digits hides the binary tail of a double, so 0.1 prints as "0.1".
  // The digits argument of 0 has no effect in general format.
  return FloatToText(value, ffGeneral, 15, 0, fs);
}

String FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits) {
  return FloatToText(value, format, precision, digits, FormatSettings);
}
String FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits,
                   const TFormatSettings& fs) {
  return FloatToText(value, format, precision, digits, fs);
}

// FloatToText lowers the 19 to its maximum of 18 significant digits.
String CurrToStr(Currency value) { return FloatToText(value, ffGeneral, 19, 0, FormatSettings); }
String CurrToStrF(Currency value, TFloatFormat format, Integer digits) {
  return FloatToText(value, format, 18, digits, FormatSettings);
}

// ---- FormatFloat -------------------------------------------------------------------------------

namespace {

// Gathered by ScanSection in a first pass, because FormatSection must know the decimals, the
// forced digits and the grouping before it can round and write the first character.
struct TSectionInfo {
  int IntPlaceholders = 0;  // '0' and '#' before the decimal point
  int MinInt = 0;           // digits forced by the first '0' before the point
  int FracPlaceholders = 0;
  int MinFrac = 0;          // up to the last '0' after the point
  bool Thousands = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

TSectionInfo ScanSection(StringView sec) {
  TSectionInfo info;
  bool point = false;
  int firstZero = -1;
  for (size_t i = 0; i < sec.size(); ++i) {
    Char c = sec[i];
    // Quoted text is skipped so that a '0' or ',' inside it does not count as a placeholder. A
    // quote left open runs to the end of the section.
    if (c == u'"' || c == u'\'') {
      size_t close = sec.find(c, i + 1);
      i = close == StringView::npos ? sec.size() : close;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (!point) {
        // Remembers how many placeholders precede the first '0'. From there on digits are forced:
        // "#,##0" has four placeholders with the zero at position 3, so MinInt is 1, while "0##"
        // forces all three.
        if (c == u'0' && firstZero < 0) firstZero = info.IntPlaceholders;
        ++info.IntPlaceholders;
      } else {
        ++info.FracPlaceholders;
        // Set to the position of the latest '0', so "0.#0" forces two decimals even though the
        // first placeholder is '#'.
        if (c == u'0') info.MinFrac = info.FracPlaceholders;
      }
    } else if (c == u'.') {
      point = true;
    } else if (c == u',') {
      if (!point) info.Thousands = true;
    } else if ((c == u'E' || c == u'e') && i + 1 < sec.size() &&
               (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
      // Only an E directly followed by a sign reaches this branch; otherwise the letter is literal
      // text. The zeros after the sign give the minimum exponent length, and scanning stops there.
      info.Scientific = true;
      size_t j = i + 2;
      while (j < sec.size() && sec[j] == u'0') {
        ++info.ExpDigits;
        ++j;
      }
      if (info.ExpDigits > 4) info.ExpDigits = 4;
      break;
    }
  }
  if (firstZero >= 0) info.MinInt = info.IntPlaceholders - firstZero;
  return info;
}

// Formats |value| with one section; the caller adds the sign. Returns false when the value
// rounds to zero (so a zero section may take over).
bool FormatSection(String& out, StringView sec, Extended value, const TFormatSettings& fs,
                   bool negativeSign) {
  // Rounds the value to what the section can show, splits it into whole and fraction digit
  // strings, then walks the section again and replaces placeholders with those digits.
  TSectionInfo info = ScanSection(sec);
  TFloatRec rec;
  String intDigits, fracDigits;
  int expValue = 0;
  if (info.Scientific) {
    int precision = info.IntPlaceholders + info.FracPlaceholders;
    if (precision < 1) precision = 1;
    if (precision > 15) precision = 15;
    FloatToDecimal(rec, value, precision, 9999);
    if (rec.Special) {
      AppendSpecial(out, rec);
      return true;
    }
    const int n = rec.NDigits;
    const int k = info.IntPlaceholders;
    if (n > 0) {
      // The mantissa gets as many whole digits as there are placeholders before the point. 12345
      // with "0.00E+00" rounds to the digits 123 with exponent 5; one whole digit leaves an
      // exponent of 4, giving "1.23E+04".
      expValue = rec.Exponent - k;
      for (int i = 0; i < k; ++i) intDigits.push_back(i < n ? rec.Digits[i] : u'0');
      for (int i = 0; i < info.FracPlaceholders; ++i)
        fracDigits.push_back(k + i < n ? rec.Digits[k + i] : u'0');
    } else {
      fracDigits.assign(info.FracPlaceholders, u'0');
    }
  } else {
    // At most 15 significant digits are used, and the rounding place is the last fraction
    // placeholder.
    FloatToDecimal(rec, value, 15, info.FracPlaceholders);
    if (rec.Special) {
      AppendSpecial(out, rec);
      return true;
    }
    const int x = rec.Exponent, n = rec.NDigits;
    // For values below one x is zero or less and no whole digit is produced, so 0.5 with "#.##"
    // gives ".5"; a '0' placeholder would bring back the leading zero below.
    for (int i = 0; i < x; ++i) intDigits.push_back(i < n ? rec.Digits[i] : u'0');
    for (int i = 0; i < info.FracPlaceholders; ++i) {
      int pos = x + i;
      fracDigits.push_back(pos >= 0 && pos < n ? rec.Digits[pos] : u'0');
    }
  }
  const bool isZero = rec.NDigits == 0;
  // Leading zeros required by '0' placeholders; trailing zeros beyond the last '0' dropped.
  if (static_cast<int>(intDigits.size()) < info.MinInt)
    intDigits.insert(0, info.MinInt - intDigits.size(), u'0');
  // '#' placeholders drop trailing zeros, but '0' ones keep them: 1.5 with "0.0##" has the
  // fraction "500", of which just the 5 remains.
  int fracLen = static_cast<int>(fracDigits.size());
  while (fracLen > info.MinFrac && fracDigits[fracLen - 1] == u'0') --fracLen;

  // The sign waits until after rounding, so a negative value that shows as zero gets none.
  if (negativeSign && !isZero) out.push_back(u'-');

  const int L = static_cast<int>(intDigits.size());
  // Positive when there are more whole digits than placeholders, negative when there are fewer.
  // 1234 with "0" has an excess of 3, and the first placeholder writes those three before its own
  // digit. 5 with "###" has -2, so the first two placeholders write nothing.
  const int excess = L - info.IntPlaceholders;
  int intSeen = 0, fracSeen = 0;
  bool point = false;
  auto emitInt = [&](int idx) {
    out.push_back(intDigits[idx]);
    // Grouping depends on the digits left, not on where the comma stood in the section.
    int left = L - 1 - idx;
    if (info.Thousands && left > 0 && left % 3 == 0 && fs.ThousandSeparator != 0)
      out.push_back(fs.ThousandSeparator);
  };
  for (size_t i = 0; i < sec.size(); ++i) {
    Char c = sec[i];
    if (c == u'"' || c == u'\'') {
      size_t close = sec.find(c, i + 1);
      size_t end = close == StringView::npos ? sec.size() : close;
      // The text between the quotes is copied literally, without the quotes themselves.
      out.append(sec.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (!point) {
        int j = intSeen++;
        if (j == 0)
          for (int e = 0; e < excess; ++e) emitInt(e);
        int idx = j + excess;
        if (idx >= 0 && idx < L) emitInt(idx);
      } else {
        int j = fracSeen++;
        // Placeholders past fracLen stand for dropped zeros and write nothing.
        if (j < fracLen) out.push_back(fracDigits[j]);
      }
      continue;
    }
    if (c == u'.') {
      if (!point) {
        point = true;
        // With no integer placeholders at all, integer digits still have to appear.
        if (info.IntPlaceholders == 0)
          for (int e = 0; e < L; ++e) emitInt(e);
        // No separator when the whole fraction was dropped, so 2 with "0.##" gives "2" and not
        // "2.".
        if (fracLen > 0) out.push_back(fs.DecimalSeparator);
      }
      continue;
    }
    if (c == u',') continue;
    if (info.Scientific && (c == u'E' || c == u'e') && i + 1 < sec.size() &&
        (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
      // The letter keeps its case from the section. "E+" shows a sign for both directions, "E-"
      // only for negative exponents.
      out.push_back(c);
      if (expValue < 0) out.push_back(u'-');
      else if (sec[i + 1] == u'+') out.push_back(u'+');
      int ev = expValue < 0 ? -expValue : expValue;
      String digits;
      AppendUInt(digits, static_cast<UInt64>(ev));
      for (int k = static_cast<int>(digits.size()); k < info.ExpDigits; ++k) out.push_back(u'0');
      out += digits;
      // Skips the sign and the zeros already accounted for in ExpDigits; otherwise the loop would
      // treat those zeros as digit placeholders.
      i += 1;
      while (i + 1 < sec.size() && sec[i + 1] == u'0') ++i;
      continue;
    }
    out.push_back(c);
  }
  return !isZero;
}

struct TSections {
  // Views into the format text, not copies, in the order positive, negative, zero. The format must
  // stay alive while they are used.
  StringView Items[3];
  size_t Count = 0;
};

TSections SplitSections(StringView format) {
  TSections sections;
  size_t start = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    Char c = format[i];
    if (c == u'"' || c == u'\'') {
      size_t close = format.find(c, i + 1);
      // Jumping over quoted text keeps a ';' inside quotes from splitting a section.
      i = close == StringView::npos ? format.size() - 1 : close;
      continue;
    }
    if (c == u';') {
      sections.Items[sections.Count++] = format.substr(start, i - start);
      start = i + 1;
      // Returning here also keeps the final store below from writing past the three items.
      if (sections.Count == 3) return sections;  // anything after a third section is ignored
    }
  }
  // The remainder is stored even if empty, so Count is at least 1 and sections[0] can be used
  // without a test.
  sections.Items[sections.Count++] = format.substr(start);
  return sections;
}

}  // namespace

// Chooses the section by the value's sign, formats with it, and switches to the zero section if
// the value turns out to round to zero. An empty format falls back to FloatToStr.
String FormatFloat(StringView format, Extended value, const TFormatSettings& fs) {
  if (format.empty()) return FloatToStr(value, fs);
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  TSections split = SplitSections(format);
  const StringView* sections = split.Items;
  // An empty section counts as absent, so in "0.00;;nil" negative values use the first section
  // with a minus sign.
  auto hasSection = [&](size_t i) { return split.Count > i && !sections[i].empty(); };
  String out;
  if (value == 0) {
    FormatSection(out, hasSection(2) ? sections[2] : sections[0], 0, fs, false);
    return out;
  }
  // Beyond 18 integer digits a digit pattern cannot show the value: the general format does,
  // unless the section asks for an exponent.
  // (Counted after rounding to the 15 digits shown: 999999999999999999 has 19.)
  if (std::fabs(value) >= 1e17L) {
    TFloatRec rec;
    FloatToDecimal(rec, value, 15, 9999);
    const StringView sec = value < 0 && hasSection(1) ? sections[1] : sections[0];
    if (rec.Exponent > 18 && !ScanSection(sec).Scientific) return FloatToText(value, ffGeneral, 15, 0, fs);
  }
  bool nonZero;
  if (value < 0 && hasSection(1)) {
    // The negative section receives the positive value and no automatic sign, since it carries its
    // own marking: -5 with "0.00;(0.00)" gives "(5.00)".
    nonZero = FormatSection(out, sections[1], -value, fs, false);
  } else {
    nonZero = FormatSection(out, sections[0], std::fabs(value), fs, value < 0);
  }
  if (!nonZero && hasSection(2)) {
    // The first attempt has already written text such as "0.00" for 0.001, which must be removed
    // before the zero section is written.
    out.clear();
    FormatSection(out, sections[2], 0, fs, false);
  }
  return out;
}

String FormatFloat(StringView format, Extended value) { return FormatFloat(format, value, FormatSettings); }
String FormatCurr(StringView format, Currency value) { return FormatFloat(format, value, FormatSettings); }

// ---- text to floats ------------------------------------------------------------------------------

namespace {

// The plain form most texts have ("-1234.5678": sign, digits, one separator, digits, nothing
// else), read in one pass: the digits as one integer m and the count k of digits after the
// separator. Where m is at most 2^53 and k at most 22, m and 10^k are exact doubles and the one
// division rounds once, which is what the general reading below computes for the same digits
// (its exact path divides the same integer by the same power). Anything else answers false
// and is read by the general reading.
bool ParsePlainDouble(StringView s, double& value, Char decSep) {
  const size_t n = s.size();
  // Bounds the digit loops below. m may wrap on more than 19 digits, but such texts are refused by
  // the digit count before m is used.
  if (n == 0 || n > 24) return false;
  const Char* p = s.data();
  const Char* const end = p + n;
  const bool negative = *p == u'-';
  if (negative || *p == u'+') ++p;
  std::uint64_t m = 0;
  const Char* const first = p;
  // The digits before the separator, then those after it.
  for (unsigned d; p < end && (d = static_cast<unsigned>(*p) - u'0') <= 9; ++p) m = m * 10 + d;
  int digits = static_cast<int>(p - first), fraction = 0;
  if (p < end) {
    if (*p != decSep) return false;
    const Char* const after = ++p;
    for (unsigned d; p < end && (d = static_cast<unsigned>(*p) - u'0') <= 9; ++p) m = m * 10 + d;
    // Blanks, exponents and other trailing characters end up here and are left to the general
    // reading.
    if (p < end) return false;
    fraction = static_cast<int>(p - after);
    digits += fraction;
  }
  // 19 digits cannot overflow; the separator's digits must not be missing on both sides.
  if (digits == 0 || digits > 19 || m > (std::uint64_t{1} << 53)) return false;
  if (fraction > 22) return false;
  static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double dv = static_cast<double>(m) / kPow10[fraction];
  // value is written on success only, so a caller may go on to another reading after false.
  // Negating the double keeps the sign of "-0".
  value = negative ? -dv : dv;
  return true;
}

// Tries the plain form first, then INF and NAN, then collects digits and a decimal exponent. Short
// mantissas are finished with one multiplication or division; the others are rewritten in a
// neutral form with '.' for from_chars, whatever separator the text used.
bool ParseFloat(StringView s, Extended& value, Char decSep) {
  if (double plain; ParsePlainDouble(s, plain, decSep)) {
    value = plain;
    return true;
  }
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  while (n > i && s[n - 1] == u' ') --n;
  if (i >= n) return false;
  bool negative = false;
  if (s[i] == u'+' || s[i] == u'-') {
    negative = s[i] == u'-';
    ++i;
  }
  // Special values.
  StringView rest = s.substr(i, n - i);
  // The tests on the first character let ordinary numbers of three characters, such as "1e5", skip
  // the upper-case copy. The comparison ignores case, and a sign in front of NAN is accepted
  // without effect.
  if (rest.size() == 3 && !(rest[0] >= u'0' && rest[0] <= u'9') && rest[0] != decSep) {
    String up = UpperCase(rest);
    if (up == u"INF") {
      value = negative ? -std::numeric_limits<Extended>::infinity()
                       : std::numeric_limits<Extended>::infinity();
      return true;
    }
    if (up == u"NAN") {
      value = std::numeric_limits<Extended>::quiet_NaN();
      return true;
    }
  }
  // Up to 40 significant digits are kept; the rest only shift the decimal exponent, so any
  // length of text reads without overflowing the buffer.
  constexpr int kMaxDigits = 40;
  char digits[kMaxDigits];
  int nd = 0;
  long exp10 = 0;  // value = 0.digits * 10^exp10 once the mantissa is read
  int mantissaDigits = 0;
  bool seenNonZero = false;
  for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    ++mantissaDigits;
    // Leading zeros count as mantissa digits, so "0" is valid, but they add neither a digit nor a
    // power of ten.
    if (!seenNonZero && s[i] == u'0') continue;
    seenNonZero = true;
    if (nd < kMaxDigits) digits[nd++] = static_cast<char>(s[i]);
    // Counted even when the buffer is full: a whole digit that is not stored still makes the value
    // ten times larger.
    ++exp10;
  }
  if (i < n && s[i] == decSep) {
    ++i;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
      ++mantissaDigits;
      if (!seenNonZero && s[i] == u'0') {
        // Zeros between the separator and the first non-zero digit lower the exponent: "0.005"
        // stores the digit 5 with exp10 = -2, which is 0.5 * 10^-2.
        --exp10;
        continue;
      }
      seenNonZero = true;
      if (nd < kMaxDigits) digits[nd++] = static_cast<char>(s[i]);
    }
  }
  // Refuses texts without a digit on either side of the separator, such as "." or "e5".
  if (mantissaDigits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
      expNegative = s[i] == u'-';
      ++i;
    }
    long e = 0;
    int expDigits = 0;
    // Further exponent digits are still consumed once e has reached 100000, but they no longer
    // change it, so a long exponent cannot overflow and is caught by the range tests below.
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits)
      if (e < 100000) e = e * 10 + (s[i] - u'0');
    if (expDigits == 0) return false;
    exp10 += expNegative ? -e : e;
  }
  if (i != n) return false;
  // A zero mantissa is zero whatever its exponent, so this comes before the range tests. The sign
  // is kept: "-0.0" reads as negative zero.
  if (nd == 0) {
    value = negative ? -0.0L : 0.0L;
    return true;
  }
  // Together with the next test this limits the exponent to four digits, which tmp and buf rely
  // on.
  if (exp10 > 5000) return false;  // far beyond any floating type
  if (exp10 < -5000) {
    value = 0;
    return true;
  }
  // Exact fast path: a mantissa of at most 2^53 and a power of ten up to 10^22 are both exact
  // doubles, so one IEEE multiplication or division rounds once, to the same nearest double
  // as the general reading below.
  if (nd <= 16) {
    std::uint64_t m = 0;
    for (int k = 0; k < nd; ++k) m = m * 10 + static_cast<unsigned>(digits[k] - '0');
    // Moves the point from before the first digit to after the last. "1.5e3" has the digits 15 and
    // exp10 = 4, so k10 is 2 and the value is 15 * 100.
    const long k10 = exp10 - nd;  // value = m * 10^k10
    if (m <= (std::uint64_t{1} << 53) && k10 >= -22 && k10 <= 22) {
      static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      const double dm = static_cast<double>(m);
      double dv = k10 >= 0 ? dm * kPow10[k10] : dm / kPow10[-k10];
      value = negative ? -static_cast<Extended>(dv) : static_cast<Extended>(dv);
      return true;
    }
  }
  char buf[kMaxDigits + 16];
  int b = 0;
  buf[b++] = '.';
  for (int k = 0; k < nd; ++k) buf[b++] = digits[k];
  buf[b++] = 'e';
  if (exp10 < 0) buf[b++] = '-';
  {
    char tmp[8];
    int t = 0;
    unsigned long e = static_cast<unsigned long>(exp10 < 0 ? -exp10 : exp10);
    do {
      tmp[t++] = static_cast<char>('0' + e % 10);
      e /= 10;
    } while (e);
    while (t) buf[b++] = tmp[--t];
  }
  // Read as the nearest double where the value fits one, so that a text compares equal to
  // the same literal in code ("0.1" gives exactly 0.1); beyond the double range, as Extended.
  double dv = 0;
  auto dr = std::from_chars(buf, buf + b, dv);
  // A zero result at a very small exponent is not accepted here, because Extended may still hold a
  // value too small for a double.
  if (dr.ec == std::errc() && dr.ptr == buf + b && (dv != 0 || exp10 > -300)) {
    value = negative ? -static_cast<Extended>(dv) : static_cast<Extended>(dv);
    return true;
  }
  Extended v = 0;
  auto r = std::from_chars(buf, buf + b, v);
  if (r.ec == std::errc::result_out_of_range) {
    if (exp10 > 0) return false;  // overflow is not a valid value
    v = 0;                        // underflow reads as zero
  } else if (r.ec != std::errc() || r.ptr != buf + b) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool TryStrToFloat(StringView s, Extended& value, const TFormatSettings& fs) {
  return ParseFloat(s, value, fs.DecimalSeparator);
}
bool TryStrToFloat(StringView s, Extended& value) { return ParseFloat(s, value, FormatSettings.DecimalSeparator); }

bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs) {
  // The plain form's double is the general reading's value converted (exactly) to double.
  if (ParsePlainDouble(s, value, fs.DecimalSeparator)) return true;
  Extended v;
  if (!ParseFloat(s, v, fs.DecimalSeparator)) return false;
  // A finite number beyond the double range is an error, while an infinity read from "INF" passes
  // through.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<double>::max()) return false;
  value = static_cast<double>(v);
  return true;
}
bool TryStrToFloat(StringView s, double& value) { return TryStrToFloat(s, value, FormatSettings); }

Extended StrToFloat(StringView s, const TFormatSettings& fs) {
  Extended v;
  if (!ParseFloat(s, v, fs.DecimalSeparator)) RaiseConvert(SInvalidFloat, s);
  return v;
}
Extended StrToFloat(StringView s) { return StrToFloat(s, FormatSettings); }

Extended StrToFloatDef(StringView s, Extended def) {
  Extended v;
  return ParseFloat(s, v, FormatSettings.DecimalSeparator) ? v : def;
}

bool TryStrToCurr(StringView s, Currency& value) {
  Extended v;
  // INF and NAN parse as floats but have no currency value, so they are refused. Accepted values
  // are then rounded at the fourth decimal: 2.71828 becomes 2.7183.
  if (!ParseFloat(s, v, FormatSettings.DecimalSeparator) || !std::isfinite(v)) return false;
  // Currency keeps four decimals.
  value = static_cast<Currency>(std::round(v * 10000) / 10000);
  return true;
}

Currency StrToCurr(StringView s) {
  Currency v;
  if (!TryStrToCurr(s, v)) RaiseConvert(SInvalidCurrency, s);
  return v;
}

// Follows the layout of FormatGeneral at precision 15, but into a plain character array, and
// returns the length without writing a terminator. Count must be at least 1 and Digits free of
// trailing zeros. With 15 digits and a double's exponent the longest text is 22 characters.
size_t LayOutFloatDigits(bool Negative, const char* Digits, int Count, int Exponent, Char Separator, char16_t* Out) {
  size_t n = 0;
  if (Negative) Out[n++] = u'-';
  // The same limits as in FormatGeneral: 0.0001 has exponent -3 and stays fixed, 0.00001 has -4
  // and becomes "1E-5".
  if (Exponent > 15 || Exponent < -3) {
    Out[n++] = static_cast<char16_t>(Digits[0]);
    if (Count > 1) {
      Out[n++] = Separator;
      for (int i = 1; i < Count; ++i) Out[n++] = static_cast<char16_t>(Digits[i]);
    }
    Out[n++] = u'E';
    int e = Exponent - 1;
    if (e < 0) {
      Out[n++] = u'-';
      e = -e;
    }
    char16_t eb[8];
    int en = 0;
    do {
      eb[en++] = static_cast<char16_t>(u'0' + e % 10);
      e /= 10;
    } while (e);
    while (en) Out[n++] = eb[--en];
  } else if (Exponent <= 0) {
    Out[n++] = u'0';
    Out[n++] = Separator;
    for (int i = 0; i < -Exponent; ++i) Out[n++] = u'0';
    for (int i = 0; i < Count; ++i) Out[n++] = static_cast<char16_t>(Digits[i]);
  } else {
    // Whole places beyond the last stored digit are filled with zeros, so "12" with exponent 4
    // gives 1200.
    for (int i = 0; i < Exponent; ++i) Out[n++] = i < Count ? static_cast<char16_t>(Digits[i]) : u'0';
    if (Count > Exponent) {
      Out[n++] = Separator;
      for (int i = Exponent; i < Count; ++i) Out[n++] = static_cast<char16_t>(Digits[i]);
    }
  }
  return n;
}

// Gives the fewest digits that still read back as the same double, in the 0.d1d2... form that
// LayOutFloatDigits takes: 0.1 gives the digit 1 with Exponent 0. The sign is dropped and left to
// the caller, and Digits needs room for 15 characters. On false Digits may be partly written, but
// Count and Exponent are untouched.
bool ShortestDecimalDigits(double V, char* Digits, int& Count, int& Exponent) {
  if (!std::isnormal(V)) return false;
  char buf[40];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(V), std::chars_format::scientific);
  if (r.ec != std::errc()) return false;
  int nd = 0;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p == '.') continue;
    // A value that needs more than 15 digits, such as 0.1 + 0.2 with its 17, is declined, because
    // text at 15 digits would have to round it.
    if (nd == 15) return false;
    Digits[nd++] = *p;
  }
  if (p == r.ptr) return false;
  ++p;  // 'e'
  bool negative = false;
  if (p < r.ptr && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int e = 0;
  for (; p < r.ptr; ++p) e = e * 10 + (*p - '0');
  Count = nd;
  // The text has one digit before the point and the result none, so the exponent goes up by one.
  Exponent = (negative ? -e : e) + 1;
  return true;
}
