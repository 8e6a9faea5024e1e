/*
 * Key setup shuffles a 256-entry permutation, and encryption keeps swapping its entries while
 * drawing one key byte per data byte.
 */
#include "report/export/frxRC4.h"

#include <utility>

void TfrxRC4::Start(const Byte* Key, std::size_t KeyLength) {
  if (KeyLength < 1 || KeyLength > 256) return;
  for (int i = 0; i < 256; ++i) FKey[i] = static_cast<Byte>(i);
  Byte j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<Byte>(j + FKey[i] + Key[i % KeyLength]);
    std::swap(FKey[i], FKey[j]);
  }
}

void TfrxRC4::Crypt(const Byte* Source, Byte* Target, std::size_t Length) {
  Byte i = 0, j = 0;
  Byte* s = FKey;
  for (std::size_t k = 0; k < Length; ++k) {
    i = static_cast<Byte>(i + 1);
    // Both entries are read before the swap; their sum, wrapped to a byte, picks the key byte
    // afterwards.
    const Byte si = s[i];
    j = static_cast<Byte>(j + si);
    const Byte sj = s[j];
    s[i] = sj;
    s[j] = si;
    Target[k] = static_cast<Byte>(Source[k] ^ s[static_cast<Byte>(si + sj)]);
  }
}
