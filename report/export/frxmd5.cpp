/*
 * Computes MD5 digests of byte buffers, in pieces through TfrxMD5 or in one call through the two
 * functions at the end. Update counts the bits, collects partial blocks in m_Buffer and passes
 * whole 64-byte blocks to MD5Compress, which folds them into m_State. Finalize pads through Update
 * as well, stores the digest and wipes the working state, so Init must run again before another
 * message.
 */
#include "report/export/frxmd5.h"

#include <cstring>

namespace {
// n must lie between 1 and 31, since a shift by 32 is undefined; the steps use 4 to 23.
inline std::uint32_t Rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
// Copying with memcpy allows input at any alignment. MD5 reads words low byte first, hence the
// swap on big-endian machines.
inline std::uint32_t Load32LE(const Byte* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

// One step of each round; the constants and shifts are written out so that they become
// immediates and the four rounds run without branches.
#define MD5_STEP(F, a, b, c, d, x, t, s) \
  a += F(b, c, d) + (x) + (t);           \
  a = Rol(a, s) + b
// Takes the bits of y where x is 1 and those of z where it is 0, without needing a NOT.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same selection with z as the selector: x where z is 1, else y.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
}  // namespace

// Blocks must hold 64 * Count bytes. A Count of 0 leaves State unchanged, which Update relies on
// when no whole block follows.
void MD5Compress(std::uint32_t State[4], const Byte* Blocks, std::size_t Count) {
  std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  const auto& T = MD5_T;
  for (; Count; --Count, Blocks += 64) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32LE(Blocks + 4 * i);
    // The values before the block are added back after the 64 steps, which chains each block to
    // the previous ones.
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;
    // The variables change roles from step to step (a, d, c, b) instead of being moved around. The
    // order matters, as each step uses the result of the one before. This round takes the words in
    // sequence.
    MD5_STEP(MD5_F, a, b, c, d, x[0], T[0], 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], T[1], 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], T[2], 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], T[3], 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], T[4], 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], T[5], 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], T[6], 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], T[7], 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], T[8], 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], T[9], 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], T[10], 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], T[11], 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], T[12], 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], T[13], 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], T[14], 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], T[15], 22);

    // The word index now advances by 5 modulo 16: 1, 6, 11, 0 and so on.
    MD5_STEP(MD5_G, a, b, c, d, x[1], T[16], 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], T[17], 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], T[18], 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], T[19], 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], T[20], 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], T[21], 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], T[22], 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], T[23], 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], T[24], 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], T[25], 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], T[26], 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], T[27], 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], T[28], 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], T[29], 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], T[30], 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], T[31], 20);

    // The word index advances by 3 modulo 16 from 5: 5, 8, 11, 14, 1.
    MD5_STEP(MD5_H, a, b, c, d, x[5], T[32], 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], T[33], 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], T[34], 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], T[35], 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], T[36], 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], T[37], 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], T[38], 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], T[39], 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], T[40], 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], T[41], 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], T[42], 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], T[43], 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], T[44], 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], T[45], 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], T[46], 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], T[47], 23);

    // The word index advances by 7 modulo 16 from 0: 0, 7, 14, 5.
    MD5_STEP(MD5_I, a, b, c, d, x[0], T[48], 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], T[49], 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], T[50], 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], T[51], 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], T[52], 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], T[53], 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], T[54], 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], T[55], 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], T[56], 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], T[57], 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], T[58], 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], T[59], 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], T[60], 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], T[61], 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], T[62], 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], T[63], 21);
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  State[0] = a;
  State[1] = b;
  State[2] = c;
  State[3] = d;
}

// Resets the bit count and loads the four starting words that the MD5 standard fixes.
void TfrxMD5::Init() {
  m_Count[0] = m_Count[1] = 0;
  m_State[0] = 0x67452301;
  m_State[1] = 0xefcdab89;
  m_State[2] = 0x98badcfe;
  m_State[3] = 0x10325476;
}

void TfrxMD5::Update(const Byte* chInput, std::size_t nInputLen) {
  // m_Count holds bits, so this is the number of bytes waiting in m_Buffer: after 70 bytes it is
  // 560 >> 3 = 70, and 70 & 63 = 6.
  std::size_t index = (m_Count[0] >> 3) & 0x3F;
  const std::uint64_t bits = (std::uint64_t(m_Count[1]) << 32 | m_Count[0]) + (std::uint64_t(nInputLen) << 3);
  m_Count[0] = static_cast<std::uint32_t>(bits);
  m_Count[1] = static_cast<std::uint32_t>(bits >> 32);
  std::size_t i = 0;
  const std::size_t part = 64 - index;
  // With 60 bytes waiting and 200 new ones, 4 complete the buffer, 3 blocks are compressed
  // straight from the input, and the last 4 go to the start of the buffer.
  if (nInputLen >= part) {
    std::memcpy(m_Buffer + index, chInput, part);
    MD5Compress(m_State, m_Buffer, 1);
    i = part;
    const std::size_t blocks = (nInputLen - i) / 64;
    MD5Compress(m_State, chInput + i, blocks);
    i += blocks * 64;
    index = 0;
  }
  // The test also keeps memcpy from being called for an empty input.
  if (nInputLen > i) std::memcpy(m_Buffer + index, chInput + i, nInputLen - i);
}

void TfrxMD5::Finalize() {
  // The length is saved before padding, because Update counts the padding bytes as well.
  Byte bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = static_cast<Byte>(m_Count[0] >> (8 * i));
    bits[i + 4] = static_cast<Byte>(m_Count[1] >> (8 * i));
  }
  const std::size_t index = (m_Count[0] >> 3) & 0x3F;
  // Padding runs up to byte 56 of a block, leaving 8 for the length. An index of 3 needs 53 bytes;
  // 60 needs 60, running into the next block. The result is 1 to 64, so the 0x80 byte is always
  // included and the array suffices.
  const std::size_t pad = index < 56 ? 56 - index : 120 - index;
  static const Byte padding[64] = {0x80};
  Update(padding, pad);
  // These 8 bytes complete the last block, so Update compresses it at once and m_State is final.
  Update(bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) m_Digest[4 * i + k] = static_cast<Byte>(m_State[i] >> (8 * k));
  // Must follow the copy into m_Digest, which itself stays readable; ComputeMD5Digest fetches it
  // afterwards.
  std::memset(m_State, 0, sizeof m_State);
  std::memset(m_Count, 0, sizeof m_Count);
  std::memset(m_Buffer, 0, sizeof m_Buffer);
}

// result must have room for 16 bytes.
void ComputeMD5Digest(const Byte* buffer, std::size_t length, Byte* result) {
  TfrxMD5 md5;
  md5.Update(buffer, length);
  md5.Finalize();
  std::memcpy(result, md5.Digest(), 16);
}

// Gives 32 lowercase digits, high half of each byte first, so 0x0A becomes "0a".
AnsiString MD5HexString(const AnsiString& s) {
  Byte digest[16];
  ComputeMD5Digest(reinterpret_cast<const Byte*>(s.data()), s.size(), digest);
  static const char hex[] = "0123456789abcdef";
  AnsiString out;
  for (Byte b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}
