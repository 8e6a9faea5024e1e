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

// Appends the decimal digits of an unsigned value.
void AppendUInt(String& out, UInt64 v);

[[noreturn]] void RaiseConvert(const char16_t* pattern, StringView arg);

}  // namespace rtl_detail
