/*
 * Makes random GUIDs and converts them to and from braced text. Creation draws 128 bits from one
 * generator shared by all threads, then overwrites the version and variant bits. Both parsing
 * functions apply the same strict check, one reporting failure by its result and the other by an
 * exception.
 */
#include "platform/rtl/Guid.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/rtl/Exceptions.h"

bool operator==(const TGUID& a, const TGUID& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
}

bool TGUID::IsEmpty() const { return *this == TGUID{}; }

TGUID CreateGUID() {
  static std::mutex lock;
  static std::mt19937_64 rng([] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  UInt64 a, b;
  {
    // The generator's state is shared, so both draws happen under the lock; the rest works on
    // locals.
    std::lock_guard<std::mutex> g(lock);
    a = rng();
    b = rng();
  }
  TGUID g;
  g.D1 = static_cast<Cardinal>(a >> 32);
  g.D2 = static_cast<Word>(a >> 16);
  // Low bits 0xABCD become 0x4BCD.
  g.D3 = static_cast<Word>((a & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) g.D4[i] = static_cast<Byte>(b >> (8 * (7 - i)));
  g.D4[0] = static_cast<Byte>((g.D4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

String GUIDToString(const TGUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3,
                g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return Utf8ToString(buf);
}

bool TryStringToGUID(const String& S, TGUID& Guid) {
  // The length test comes first, so the fixed indexes after it are in range.
  if (S.size() != 38 || S[0] != u'{' || S[37] != u'}' || S[9] != u'-' || S[14] != u'-' ||
      S[19] != u'-' || S[24] != u'-')
    return false;
  auto hex = [&](std::size_t from, std::size_t count, UInt64& out) {
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      Char c = S[i];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10
            : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
      if (d < 0) return false;
      out = out << 4 | static_cast<UInt64>(d);
    }
    return true;
  };
  UInt64 d1, d2, d3, d4a, d4b;
  // Every group is decoded before Guid is touched, so a failed parse leaves it unchanged.
  if (!hex(1, 8, d1) || !hex(10, 4, d2) || !hex(15, 4, d3) || !hex(20, 4, d4a) || !hex(25, 12, d4b))
    return false;
  Guid.D1 = static_cast<Cardinal>(d1);
  Guid.D2 = static_cast<Word>(d2);
  Guid.D3 = static_cast<Word>(d3);
  Guid.D4[0] = static_cast<Byte>(d4a >> 8);
  Guid.D4[1] = static_cast<Byte>(d4a);
  // Highest byte first, so the bytes keep their text order: i = 0 shifts by 40.
  for (int i = 0; i < 6; ++i) Guid.D4[2 + i] = static_cast<Byte>(d4b >> (8 * (5 - i)));
  return true;
}

TGUID StringToGUID(const String& S) {
  TGUID g;
  if (!TryStringToGUID(S, g)) throw EConvertError(u"'" + S + u"' is not a valid GUID value");
  return g;
}
