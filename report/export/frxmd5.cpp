#include "report/export/frxmd5.h"

#include <cstring>

const std::array<std::uint32_t, 64> MD5_T = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

namespace {
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
inline std::uint32_t Rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

void TfrxMD5::Init() {
  m_Count[0] = m_Count[1] = 0;
  m_State[0] = 0x67452301;
  m_State[1] = 0xefcdab89;
  m_State[2] = 0x98badcfe;
  m_State[3] = 0x10325476;
}

void TfrxMD5::Transform(const Byte* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
           (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
  std::uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    const std::uint32_t t = d;
    d = c;
    c = b;
    b = b + Rol(a + f + MD5_T[i] + x[g], kShift[i]);
    a = t;
  }
  m_State[0] += a;
  m_State[1] += b;
  m_State[2] += c;
  m_State[3] += d;
}

void TfrxMD5::Update(const Byte* chInput, std::size_t nInputLen) {
  std::size_t index = (m_Count[0] >> 3) & 0x3F;
  const std::uint64_t bits = (std::uint64_t(m_Count[1]) << 32 | m_Count[0]) + (std::uint64_t(nInputLen) << 3);
  m_Count[0] = static_cast<std::uint32_t>(bits);
  m_Count[1] = static_cast<std::uint32_t>(bits >> 32);
  std::size_t i = 0;
  const std::size_t part = 64 - index;
  if (nInputLen >= part) {
    std::memcpy(m_Buffer + index, chInput, part);
    Transform(m_Buffer);
    for (i = part; i + 63 < nInputLen; i += 64) Transform(chInput + i);
    index = 0;
  }
  if (nInputLen > i) std::memcpy(m_Buffer + index, chInput + i, nInputLen - i);
}

void TfrxMD5::Finalize() {
  Byte bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = static_cast<Byte>(m_Count[0] >> (8 * i));
    bits[i + 4] = static_cast<Byte>(m_Count[1] >> (8 * i));
  }
  const std::size_t index = (m_Count[0] >> 3) & 0x3F;
  const std::size_t pad = index < 56 ? 56 - index : 120 - index;
  static const Byte padding[64] = {0x80};
  Update(padding, pad);
  Update(bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) m_Digest[4 * i + k] = static_cast<Byte>(m_State[i] >> (8 * k));
  std::memset(m_State, 0, sizeof m_State);
  std::memset(m_Count, 0, sizeof m_Count);
  std::memset(m_Buffer, 0, sizeof m_Buffer);
}

void ComputeMD5Digest(const Byte* buffer, std::size_t length, Byte* result) {
  TfrxMD5 md5;
  md5.Update(buffer, length);
  md5.Finalize();
  std::memcpy(result, md5.Digest(), 16);
}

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
