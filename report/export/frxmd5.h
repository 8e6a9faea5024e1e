#pragma once
// MD5 (RFC 1321) for the PDF export: file identifiers and the security handler's keys.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Types.h"

// The 64 additive constants T[1..64] (index 0 is T[1]): floor(2^32 * |sin(i)|).
extern const std::array<std::uint32_t, 64> MD5_T;

class TfrxMD5 {
 public:
  TfrxMD5() { Init(); }
  void Init();
  void Update(const Byte* chInput, std::size_t nInputLen);
  // Pads, stores the digest and clears the state: Init is needed before the next use.
  void Finalize();
  const Byte* Digest() const { return m_Digest; }

 private:
  void Transform(const Byte* block);
  std::uint32_t m_State[4] = {};
  std::uint32_t m_Count[2] = {};  // message length in bits, low word first
  Byte m_Buffer[64] = {};
  Byte m_Digest[16] = {};
};

// MD5 of the string's bytes as 32 lower-case hexadecimal digits.
AnsiString MD5HexString(const AnsiString& s);
// MD5 of a buffer into the 16-byte result.
void ComputeMD5Digest(const Byte* buffer, std::size_t length, Byte* result);
