#pragma once
// The start-up tables of the hash and cipher classes, computed at compile time: the
// Whirlpool substitution box and multiplication table, the AES substitution box and its
// inverse, and the word tables derived from them for the table-driven rounds.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Types.h"

namespace frxCryptoTables {

// Product in GF(2^n) reduced by Poly (which includes the x^n term).
constexpr unsigned GFMul(unsigned a, unsigned b, unsigned Poly, unsigned Bits) {
  unsigned r = 0;
  const unsigned top = 1u << Bits;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a & top) a ^= Poly;
  }
  return r;
}

// Whirlpool: E holds the powers of 0xB in GF(2^4) (x^4 + x + 1), Einv its inverse, R the
// constant mini-box; each byte's high and low nibbles pass through E and Einv, are mixed by R
// and leave through E and Einv again.
constexpr std::array<Byte, 256> MakeWhirlpoolSBox() {
  Byte E[16] = {};
  E[0] = 1;
  for (int i = 0; i < 14; ++i) E[i + 1] = static_cast<Byte>(GFMul(E[i], 0xB, 0x13, 4));
  E[15] = 0;
  Byte Einv[16] = {};
  for (int i = 0; i < 16; ++i) Einv[E[i]] = static_cast<Byte>(i);
  constexpr Byte R[16] = {7, 0xC, 0xB, 0xD, 0xE, 4, 9, 0xF, 6, 3, 8, 0xA, 2, 5, 1, 0};
  std::array<Byte, 256> S{};
  for (int u = 0; u < 256; ++u) {
    const Byte a = E[u >> 4], b = Einv[u & 15];
    const Byte r = R[a ^ b];
    S[u] = static_cast<Byte>(E[a ^ r] << 4 | Einv[b ^ r]);
  }
  return S;
}

// [k - 1][x] = k x x in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1 (0x11D), k = 1 .. 9.
constexpr std::array<std::array<Byte, 256>, 9> MakeWhirlpoolMul() {
  std::array<std::array<Byte, 256>, 9> m{};
  for (unsigned k = 1; k <= 9; ++k)
    for (unsigned x = 0; x < 256; ++x) m[k - 1][x] = static_cast<Byte>(GFMul(x, k, 0x11D, 8));
  return m;
}

// AES: the multiplicative inverse in GF(2^8) (0x11B; 0 for 0), then the affine map: eight
// steps with the mask starting at 0xF8 and rotated right each step, each shifting the
// result left and adding the parity of (inverse and mask); finally xor 0x63.
// The inverse comes from the powers of the generator 3 and their logarithms, which keeps the
// compile-time work within every compiler's step limit.
constexpr std::array<Byte, 256> MakeAESSBox() {
  unsigned pow3[255] = {}, log3[256] = {};
  for (unsigned i = 0, x = 1; i < 255; ++i) {
    pow3[i] = x;
    log3[x] = i;
    x = GFMul(x, 3, 0x11B, 8);
  }
  std::array<Byte, 256> S{};
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned n = i == 0 ? 0 : pow3[(255 - log3[i]) % 255];
    unsigned m = 0xF8, result = 0;
    for (int step = 0; step < 8; ++step) {
      result = (result << 1) | (__builtin_popcount(n & m) & 1);
      m = ((m >> 1) | (m << 7)) & 0xFF;
    }
    S[i] = static_cast<Byte>(result ^ 0x63);
  }
  return S;
}

constexpr std::array<Byte, 256> Invert(const std::array<Byte, 256>& S) {
  std::array<Byte, 256> inv{};
  for (unsigned i = 0; i < 256; ++i) inv[S[i]] = static_cast<Byte>(i);
  return inv;
}

inline constexpr std::array<Byte, 256> WhirlpoolSBox = MakeWhirlpoolSBox();
inline constexpr std::array<std::array<Byte, 256>, 9> WhirlpoolMul = MakeWhirlpoolMul();
inline constexpr std::array<Byte, 256> AESSBox = MakeAESSBox();
inline constexpr std::array<Byte, 256> AESInvSBox = Invert(AESSBox);

constexpr std::uint64_t Rotr64(std::uint64_t x, unsigned n) {
  return n == 0 ? x : (x >> n) | (x << (64 - n));
}
constexpr std::uint32_t Rotl32(std::uint32_t x, unsigned n) {
  return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// Whirlpool's substitution and diffusion of one byte in column position t of a row, as one
// big-endian row word: S[x] times the circulant row (1, 1, 4, 1, 8, 5, 2, 9) rotated by t.
constexpr std::array<std::array<std::uint64_t, 256>, 8> MakeWhirlpoolC() {
  constexpr unsigned row[8] = {1, 1, 4, 1, 8, 5, 2, 9};
  std::array<std::array<std::uint64_t, 256>, 8> c{};
  for (unsigned x = 0; x < 256; ++x) {
    std::uint64_t v = 0;
    for (unsigned j = 0; j < 8; ++j) v = (v << 8) | WhirlpoolMul[row[j] - 1][WhirlpoolSBox[x]];
    for (unsigned t = 0; t < 8; ++t) c[t][x] = Rotr64(v, 8 * t);
  }
  return c;
}
inline constexpr std::array<std::array<std::uint64_t, 256>, 8> WhirlpoolC = MakeWhirlpoolC();

// AES round tables for columns held as little-endian words (row 0 in the low byte): the
// contribution of one substituted byte of row t to a mixed column.
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeAESTe() {
  std::array<std::array<std::uint32_t, 256>, 4> te{};
  for (unsigned x = 0; x < 256; ++x) {
    const unsigned s = AESSBox[x];
    const std::uint32_t v = GFMul(s, 2, 0x11B, 8) | s << 8 | s << 16 | GFMul(s, 3, 0x11B, 8) << 24;
    for (unsigned t = 0; t < 4; ++t) te[t][x] = Rotl32(v, 8 * t);
  }
  return te;
}
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeAESTd() {
  std::array<std::array<std::uint32_t, 256>, 4> td{};
  for (unsigned x = 0; x < 256; ++x) {
    const unsigned s = AESInvSBox[x];
    const std::uint32_t v = GFMul(s, 14, 0x11B, 8) | GFMul(s, 9, 0x11B, 8) << 8 |
                            GFMul(s, 13, 0x11B, 8) << 16 | GFMul(s, 11, 0x11B, 8) << 24;
    for (unsigned t = 0; t < 4; ++t) td[t][x] = Rotl32(v, 8 * t);
  }
  return td;
}
inline constexpr std::array<std::array<std::uint32_t, 256>, 4> AESTe = MakeAESTe();
inline constexpr std::array<std::array<std::uint32_t, 256>, 4> AESTd = MakeAESTd();

}  // namespace frxCryptoTables

// The processor-specific paths (frxCrypto_x86.cpp): whether the processor has the SHA and AES
// instructions, and the SHA-1 compression and AES blocks through them.
bool frxCryptoHaveSHA1Instructions();
void frxCryptoSHA1CompressX86(std::uint32_t State[5], const Byte* Blocks, std::size_t Count);
bool frxCryptoHaveAESInstructions();
void frxCryptoAESEncryptX86(const std::uint32_t* Keys, int Rounds, void* Output, const void* Input);
void frxCryptoAESDecryptX86(const std::uint32_t* Keys, int Rounds, void* Output, const void* Input);
// The portable SHA-1 compression, and a switch that keeps the instruction paths off (true by
// default: they run where the processor has them); tests use both to check the portable code.
void frxCryptoSHA1CompressPortable(std::uint32_t State[5], const Byte* Blocks, std::size_t Count);
void frxCryptoAllowInstructions(bool Allowed);
