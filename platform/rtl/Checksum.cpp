/*
 * Computes CRC-32 over memory and over whole streams. A lookup table, built once on first use,
 * lets CRC32Update take eight bytes per step and finish the tail singly; CRC32Stream feeds it
 * blocks and chains the results.
 */
#include "platform/rtl/Checksum.h"

#include <array>

#include "platform/rtl/Streams.h"

namespace {
// Eight tables for slicing-by-8: table[0] is the classic byte table.
struct CrcTables {
  std::array<std::array<Cardinal, 256>, 8> t{};
  CrcTables() {
    for (Cardinal i = 0; i < 256; ++i) {
      Cardinal c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // t[s][i] carries byte i through s further zero bytes, so p[0], with seven bytes after it,
    // uses t[7].
    for (Cardinal i = 0; i < 256; ++i)
      for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  }
};
const CrcTables& Tables() {
  static const CrcTables tables;
  return tables;
}
}  // namespace

Cardinal CRC32Update(Cardinal Crc, const void* Buffer, std::size_t Count) {
  const auto& t = Tables().t;
  const auto* p = static_cast<const unsigned char*>(Buffer);
  // Undoes the previous call's final inversion; a starting 0 becomes all ones.
  Cardinal c = ~Crc;
  while (Count >= 8) {
    // Shifts build the word identically on either byte order.
    Cardinal lo = c ^ (static_cast<Cardinal>(p[0]) | static_cast<Cardinal>(p[1]) << 8 |
                       static_cast<Cardinal>(p[2]) << 16 | static_cast<Cardinal>(p[3]) << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    p += 8;
    Count -= 8;
  }
  while (Count--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

Cardinal CRC32Stream(TStream* Stream) {
  if (!Stream) return 0;
  Int64 pos = Stream->Position();
  Stream->SetPosition(0);
  Cardinal crc = 0;
  char buf[64 * 1024];
  try {
    for (;;) {
      Int64 n = Stream->Read(buf, sizeof buf);
      if (n <= 0) break;
      crc = CRC32Update(crc, buf, static_cast<std::size_t>(n));
    }
  } catch (...) {
    // A failed read must also restore the caller's position.
    Stream->SetPosition(pos);
    throw;
  }
  Stream->SetPosition(pos);
  return crc;
}
