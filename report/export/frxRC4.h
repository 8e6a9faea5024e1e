#pragma once
// The RC4 stream cipher of the PDF standard security handler.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Types.h"

class TfrxRC4 {
 public:
  // Sets up the permutation from a key of 1 to 256 bytes; any other length changes nothing.
  void Start(const Byte* Key, std::size_t KeyLength);
  // XORs Length bytes of Source with the key stream into Target (they may be the same
  // buffer). The two counters start at 0 at every call; the permutation carries over.
  void Crypt(const Byte* Source, Byte* Target, std::size_t Length);

 private:
  Byte FKey[256] = {};
};
