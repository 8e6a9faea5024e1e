#pragma once
// Lower-case hexadecimal text of bytes, as test vectors print digests, keys and ciphertexts.
#include <cstddef>
#include <string>

#include "platform/rtl/Types.h"

inline std::string Hex(const Byte* p, std::size_t n) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s += hex[p[i] >> 4];
    s += hex[p[i] & 15];
  }
  return s;
}

inline std::string Hex(const std::string& s) { return Hex(reinterpret_cast<const Byte*>(s.data()), s.size()); }
