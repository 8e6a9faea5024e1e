#pragma once
// Internal: tables of the Unicode simple case mappings (SysUtils_casetables.cpp).
namespace rtl_detail {
extern const char16_t kUpperPairs[][2];
extern const unsigned kUpperPairCount;
extern const char16_t kLowerPairs[][2];
extern const unsigned kLowerPairCount;
extern const char16_t kBaseLetterPairs[][2];
extern const unsigned kBaseLetterPairCount;
}  // namespace rtl_detail
