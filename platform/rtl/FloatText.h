#pragma once
// FloatToStr's general-format text laid out from a decimal's significant digits, for writers
// that find the digits themselves (the shortest decimal that reads back as the same double).
#include <cstddef>
#include <string_view>

#include "platform/rtl/Types.h"

// Writes into Out (room for at least 48 units) the text FloatToStr gives the value
// ±0.D1D2...Dn x 10^Exponent: Count (1 to 15) significant digits in Digits, the last one not
// '0' unless it is the only one; plain notation for exponents from -3 to 15, else "d.dddE±x".
// Answers the text's length.
size_t LayOutFloatDigits(bool Negative, const char* Digits, int Count, int Exponent, Char Separator, char16_t* Out);

// The digits (no trailing zeros, the sign left out) and the exponent for LayOutFloatDigits of
// |V| rounded to 15 significant digits, as FloatToStr rounds, taken from the shortest decimal
// of V when that decimal has at most 15 digits. It is then that rounding: V lies within one
// unit in the last place of the double (2^-52 of it) from the decimal, much closer than half a
// step of 15 digits (5*10^-16 of it at least). False for anything else (zero, subnormal and
// infinite values, longer decimals): FloatToStr formats those.
bool ShortestDecimalDigits(double V, char* Digits, int& Count, int& Exponent);

// Reads a number written with "." as its decimal point: an optional sign, digits, an optional
// point with digits, an optional exponent ("-1234.50", "+7", "1e-3"). The C library's own
// conversions follow the locale (under German settings they stop at the "."); this one reads
// the same text the same way under every locale. False when Text as a whole is no such number
// or it lies beyond the type's range.
bool ReadPointNumber(std::string_view Text, long double& Value);
bool ReadPointNumber(std::string_view Text, double& Value);
