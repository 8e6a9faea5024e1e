// SHA-1 compression and AES blocks with the processor's SHA and AES extensions, chosen at run
// time when the processor has them; elsewhere the portable code of frxCrypto.cpp runs.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/rtl/Types.h"
#include "report/export/frxCrypto_tables.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

// The SHA bit alone is not enough: the compression also shuffles bytes (SSSE3) and extracts a lane
// (SSE4.1), so leaf 1 must show both first.
bool frxCryptoHaveSHA1Instructions() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
  if (!ssse3 || !sse41) return false;
  // For a leaf beyond the reported maximum CPUID can return another leaf's data, and bit 29 would
  // then mean nothing.
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b >> 29) & 1;
}

bool frxCryptoHaveAESInstructions() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return ((c >> 25) & 1) && ((d >> 26) & 1);  // AES-NI and SSE2
}

// One block through the expanded keys (FNr + 1 round keys of 16 bytes, in the byte order of
// the state); decryption takes the keys of the equivalent inverse cipher.
__attribute__((target("aes,sse2"))) void frxCryptoAESEncryptX86(const std::uint32_t* Keys,
                                                                 int Rounds, void* Output,
                                                                 const void* Input) {
  // Key 0 is xored in first and the last key goes to the round without column mixing, so 10 rounds
  // read 11 keys. Unaligned loads and stores spare the caller any alignment.
  const __m128i* k = reinterpret_cast<const __m128i*>(Keys);
  __m128i s = _mm_xor_si128(_mm_loadu_si128(static_cast<const __m128i*>(Input)), _mm_loadu_si128(k));
  for (int r = 1; r < Rounds; ++r) s = _mm_aesenc_si128(s, _mm_loadu_si128(k + r));
  s = _mm_aesenclast_si128(s, _mm_loadu_si128(k + Rounds));
  _mm_storeu_si128(static_cast<__m128i*>(Output), s);
}

__attribute__((target("aes,sse2"))) void frxCryptoAESDecryptX86(const std::uint32_t* Keys,
                                                                 int Rounds, void* Output,
                                                                 const void* Input) {
  const __m128i* k = reinterpret_cast<const __m128i*>(Keys);
  // The keys must already stand in order of use, the inner ones passed through the inverse column
  // mixing; encryption keys merely read backwards would give wrong blocks.
  __m128i s = _mm_xor_si128(_mm_loadu_si128(static_cast<const __m128i*>(Input)), _mm_loadu_si128(k));
  for (int r = 1; r < Rounds; ++r) s = _mm_aesdec_si128(s, _mm_loadu_si128(k + r));
  s = _mm_aesdeclast_si128(s, _mm_loadu_si128(k + Rounds));
  _mm_storeu_si128(static_cast<__m128i*>(Output), s);
}

namespace {
// Four rounds of group G (0 .. 19): the message words of the group enter E, the rounds run
// with the group's function, and the schedule of the groups three ahead is advanced.
template <int G>
__attribute__((target("sha,sse4.1"), always_inline)) inline void Sha1Group(__m128i& ABCD,
                                                                          __m128i& ESaved,
                                                                          __m128i M[4],
                                                                          __m128i E0) {
  __m128i Ein;
  // In group 0 E is still a plain word and is added as it is. Later E is the A of four rounds
  // earlier, which sha1nexte rotates left by 30 before adding the message words.
  if constexpr (G == 0)
    Ein = _mm_add_epi32(E0, M[0]);
  else
    Ein = _mm_sha1nexte_epu32(ESaved, M[G & 3]);
  ESaved = ABCD;
  // A used register becomes new words in three steps on successive groups: msg1, xor, msg2. M[0]
  // passes them in groups 1, 2 and 3 and enters group 4 as words 16 to 19. The bounds on G leave
  // out results that no group would read.
  if constexpr (G >= 3 && G <= 18) M[(G + 1) & 3] = _mm_sha1msg2_epu32(M[(G + 1) & 3], M[G & 3]);
  // G / 5 picks the round function and constant: groups 5 to 9, which are rounds 20 to 39, use 1.
  ABCD = _mm_sha1rnds4_epu32(ABCD, Ein, G / 5);
  if constexpr (G >= 1 && G <= 16) M[(G - 1) & 3] = _mm_sha1msg1_epu32(M[(G - 1) & 3], M[G & 3]);
  if constexpr (G >= 2 && G <= 17) M[(G - 2) & 3] = _mm_xor_si128(M[(G - 2) & 3], M[G & 3]);
}

template <int... G>
__attribute__((target("sha,sse4.1"), always_inline)) inline void Sha1Groups(
    std::integer_sequence<int, G...>, __m128i& ABCD, __m128i& ESaved, __m128i M[4], __m128i E0) {
  (Sha1Group<G>(ABCD, ESaved, M, E0), ...);
}
}  // namespace

__attribute__((target("sha,sse4.1"))) void frxCryptoSHA1CompressX86(std::uint32_t State[5],
                                                                      const Byte* Blocks,
                                                                      std::size_t Count) {
  // Reversing all 16 bytes decodes the big-endian words and puts the first one in the top lane,
  // where the SHA instructions expect it.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
  __m128i ABCD = _mm_loadu_si128(reinterpret_cast<const __m128i*>(State));
  ABCD = _mm_shuffle_epi32(ABCD, 0x1B);
  __m128i E0 = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);
  for (; Count; --Count, Blocks += 64) {
    const __m128i abcdSave = ABCD, eSave = E0;
    __m128i M[4];
    for (int i = 0; i < 4; ++i)
      M[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * i)),
                              mask);
    __m128i ESaved = E0;
    Sha1Groups(std::make_integer_sequence<int, 20>(), ABCD, ESaved, M, E0);
    // ESaved holds ABCD from before the last group; its rotated A is the final E, and the same
    // instruction adds the E this block started with.
    E0 = _mm_sha1nexte_epu32(ESaved, eSave);
    ABCD = _mm_add_epi32(ABCD, abcdSave);
  }
  ABCD = _mm_shuffle_epi32(ABCD, 0x1B);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), ABCD);
  State[4] = static_cast<std::uint32_t>(_mm_extract_epi32(E0, 3));
}

#else

// Other processors have no such instructions. The empty functions below leave State and Output
// untouched, so callers must ask here first.
bool frxCryptoHaveSHA1Instructions() { return false; }
void frxCryptoSHA1CompressX86(std::uint32_t*, const Byte*, std::size_t) {}
bool frxCryptoHaveAESInstructions() { return false; }
void frxCryptoAESEncryptX86(const std::uint32_t*, int, void*, const void*) {}
void frxCryptoAESDecryptX86(const std::uint32_t*, int, void*, const void*) {}

#endif
