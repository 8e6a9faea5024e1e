#pragma once
// FloatToStr's general-format text laid out from a decimal's significant digits, for writers
// that find the digits themselves (the shortest decimal that reads back as the same double).
#include <cstddef>

#include "platform/rtl/Types.h"

// Writes into Out (room for at least 48 units) the text FloatToStr gives the value
// ±0.D1D2...Dn x 10^Exponent: Count (1 to 15) significant digits in Digits, the last one not
// '0' unless it is the only one; plain notation for exponents from -3 to 15, else "d.dddE±x".
// Answers the text's length.
size_t LayOutFloatDigits(bool Negative, const char* Digits, int Count, int Exponent, Char Separator, char16_t* Out);
