#pragma once
// Internal helpers shared by the SysUtils implementation files.
#include "platform/rtl/SysUtils.h"

namespace rtl_detail {

// A floating value as decimal digits: value = 0.D1 D2 D3 ... * 10^Exponent.
// Digits holds no trailing zeros; an empty Digits means zero (Exponent 0).
struct TFloatRec {
  enum TSpecial : Byte { fsNone, fsInf, fsNan };
  TSpecial Special = fsNone;
  bool Negative = false;
  int Exponent = 0;
  int NDigits = 0;
  char Digits[24] = {};
};

// Rounds to at most `precision` significant digits (1..18) and at most `decimals` digits
// after the decimal point (halves away from zero), as the classic run-time's FloatToDecimal.
void FloatToDecimal(TFloatRec& rec, Extended value, int precision, int decimals);
// The first 19 significant digits of a positive normal double, correctly rounded (halves to
// even), and its decimal exponent (the value is 0.d1d2... * 10^exponent), computed exactly in
// integers; false (nothing set) for values it does not take (beyond 2^63, fractions of more
// than 120 bits, subnormals, zero, infinities, NaN).
bool NineteenDigitsOfDouble(double d, char* digits, int& exponent);

// FloatToStrF with an explicit settings record.
String FloatToText(Extended value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs);
// The same through the 19 significant digits of FloatToDecimal, for every value.
String FloatToTextByDigits(Extended value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs);
// The text of the usual numbers (doubles of general, fixed and number formats that integers
// of 64 bits can scale) written from x * 10^decimals in integers, as FloatToTextByDigits
// writes them, at the end of buf (the text's first character returned, its length in length);
// nullptr for the others. Precision is 1..18.
constexpr size_t kQuickFloatRoom = 64;
const char16_t* QuickFloatToText(Extended value, TFloatFormat format, int precision, int digits,
                                 const TFormatSettings& fs, char16_t (&buf)[kQuickFloatRoom], size_t& length);
// x * 10^decimals (x > 0, decimals 0..18) rounded as FloatToDecimal rounds at that place, from
// the exact value in integers; false when x is not taken (beyond 2^53, below 2^-11, not a
// normal double), when the whole part has more than maxDigits (1..18) digits, or when the
// value lies so near a half that the rounding to 19 significant digits could change the result.
bool ScaledDigitsOfDouble(double x, int decimals, int maxDigits, UInt64& q);

// Appends the decimal digits of an unsigned value.
void AppendUInt(String& out, UInt64 v);

[[noreturn]] void RaiseConvert(const char16_t* pattern, StringView arg);

}  // namespace rtl_detail
