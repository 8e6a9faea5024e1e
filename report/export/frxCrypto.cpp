/*
 * Computes MD5, SHA-1, Whirlpool and Jenkins digests over a common chunk buffer, and encrypts or
 * decrypts single AES blocks. Pushed data is cut into chunks that update the state of the chosen
 * hash; GetDigest then pads the last chunk, processes it and stores the state as bytes. Padding
 * changes both state and length, so a hash object needs Reset before it takes another message.
 * SHA-1 and AES choose between processor instructions and portable code on each call, under one
 * process-wide switch. An AES object expands its key once in the constructor, and its block
 * functions only read the result.
 */
#include "report/export/frxCrypto.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxCrypto_tables.h"
#include "report/export/frxmd5.h"

using namespace frxCryptoTables;

// ---------------------------------------------------------------------------------------
// Base: chunk buffering and padding

TCryptoHash::TCryptoHash(Integer AChunkSize) : FChunk(static_cast<std::size_t>(AChunkSize)) {}

// Names match exactly, case included. An unknown name gives a null pointer here, which the static
// Hash functions turn into an exception.
std::unique_ptr<TCryptoHash> TCryptoHash::Create(const String& Name) {
  if (Name == u"MD5") return std::make_unique<TCryptoMD5>();
  if (Name == u"SHA1") return std::make_unique<TCryptoSHA1>();
  if (Name == u"Whirlpool") return std::make_unique<TCryptoWhirlpool>();
  if (Name == u"Jenkins") return std::make_unique<TCryptoJenkins>();
  return nullptr;
}

void TCryptoHash::Hash(const String& Name, void* Digest, Integer DigestSize, const void* Data,
                       std::size_t Size) {
  std::unique_ptr<TCryptoHash> h = Create(Name);
  if (!h) throw ECryptoHashUnknown(Format(u"Hash function %s is unknown", {Name}));
  h->Push(Data, Size);
  h->GetDigest(Digest, DigestSize);
}

void TCryptoHash::Hash(const String& Name, void* Digest, Integer DigestSize, const AnsiString& s) {
  Hash(Name, Digest, DigestSize, s.data(), s.size());
}

// The chunk bytes need no clearing: FLength alone tells how many of them are valid. The derived
// classes call this and then restore their own starting state.
void TCryptoHash::Reset() { FLength = 0; }

// The default for a hash without a bulk form. MD5, SHA-1 and Whirlpool replace it to take the
// whole run of chunks in one call.
void TCryptoHash::ProcessChunks(const Byte* Chunks, std::size_t Count) {
  const std::size_t n = FChunk.size();
  for (std::size_t i = 0; i < Count; ++i) ProcessChunk(Chunks + i * n);
}

// The write position is derived from FLength, and a chunk is processed as soon as it fills. So
// between calls the buffer holds at most n - 1 pending bytes.
void TCryptoHash::Push(Byte b) {
  const std::size_t n = FChunk.size();
  const std::size_t pos = static_cast<std::size_t>(FLength % n);
  FChunk[pos] = b;
  ++FLength;
  if (pos + 1 == n) ProcessChunk(FChunk.data());
}

// Fills a partly used chunk first, then hashes whole chunks without copying, then keeps the
// remainder. With 64-byte chunks, 60 bytes pending and 200 pushed, 4 complete the old chunk, 192
// go through as 3 chunks and 4 stay in the buffer.
void TCryptoHash::Push(const void* Data, std::size_t Size) {
  const Byte* p = static_cast<const Byte*>(Data);
  const std::size_t n = FChunk.size();
  // The position has to be taken before FLength grows, since it is computed from the old length.
  std::size_t pos = static_cast<std::size_t>(FLength % n);
  FLength += Size;
  if (pos) {
    const std::size_t take = std::min(Size, n - pos);
    std::memcpy(FChunk.data() + pos, p, take);
    p += take;
    Size -= take;
    pos += take;
    // The data ran out before the chunk was full; going on would copy over the pending bytes from
    // the start of the buffer.
    if (pos < n) return;
    ProcessChunk(FChunk.data());
  }
  // Whole chunks straight from the caller's buffer, the rest into the chunk.
  const std::size_t whole = Size / n;
  if (whole) ProcessChunks(p, whole);
  p += whole * n;
  Size -= whole * n;
  if (Size) std::memcpy(FChunk.data(), p, Size);
}

// Hashes the stream from its beginning, wherever it stood, and leaves it where reading stopped.
// Bytes pushed earlier still count as the start of the message.
void TCryptoHash::Push(TStream* Stream) {
  Stream->SetPosition(0);
  // Read in pieces of many chunks; the digest is the same as chunk by chunk.
  std::vector<Byte> buffer(FChunk.size() * 1024);
  for (;;) {
    const Int64 got = Stream->Read(buffer.data(), static_cast<Int64>(buffer.size()));
    if (got <= 0) break;
    // A short read does no harm, because Push carries an incomplete chunk over to the next round.
    Push(buffer.data(), static_cast<std::size_t>(got));
  }
}

void TCryptoHash::PadChunk(Integer N, bool Little) {
  // The whole bit count: 64 bits, and up to 72 where the field is wider (Whirlpool).
  PadChunkWithCount(N, Little, std::min<Integer>(N, 9));
}

// Ends the message with the byte 0x80, zeros and the bit count in the last N bytes of a chunk. For
// a 3-byte message, 64-byte chunks and N = 8, the marker is byte 3 and the count 24 lands in byte
// 56 (little-endian) or byte 63 (big-endian).
void TCryptoHash::PadChunkWithCount(Integer N, bool Little, Integer CountBytes) {
  const std::size_t n = FChunk.size();
  const std::size_t field = static_cast<std::size_t>(N);
  // Saved before the marker is pushed, because Push raises FLength and the count must cover the
  // message only.
  const UInt64 L = FLength;
  Push(Byte(0x80));
  std::size_t pos = static_cast<std::size_t>(FLength % n);
  // The marker has run into the count field, so this chunk is closed with zeros and the count goes
  // into another one. With N = 8 a rest of 55 bytes still fits (pos 56), while 56 bytes need the
  // extra chunk.
  if (pos > n - field) {
    std::memset(FChunk.data() + pos, 0, n - pos);
    ProcessChunk(FChunk.data());
    pos = 0;
  }
  // This clears the count field too, so field bytes beyond CountBytes are zero.
  std::memset(FChunk.data() + pos, 0, n - pos);
  // The bit count as a number of up to 9 bytes: L x 8 needs 67 bits.
  Byte count[9];
  const UInt64 low = L << 3;
  for (int i = 0; i < 8; ++i) count[i] = static_cast<Byte>(low >> (8 * i));
  // The shift by 3 above drops the top three bits of L; they form the ninth byte.
  count[8] = static_cast<Byte>(L >> 61);
  for (Integer i = 0; i < CountBytes && i < 9; ++i) {
    if (Little)
      FChunk[n - field + i] = count[i];
    else
      FChunk[n - 1 - i] = count[i];
  }
  FLength += (n - pos);
  ProcessChunk(FChunk.data());
}

// The GetDigest methods call this before padding, so a wrong size raises while the hash state is
// still untouched.
void TCryptoHash::CheckDigestSize(Integer Size) const {
  if (Size != DigestSize())
    throw ECryptoHash(Format(u"A digest of %d bytes was asked for; this hash gives %d bytes",
                             {Size, DigestSize()}));
}

namespace {
// These helpers build words by shifting single bytes, so the results depend neither on the byte
// order of the processor nor on the alignment of the pointer.
inline void Store32LE(Byte* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<Byte>(v >> (8 * i));
}
inline void Store32BE(Byte* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<Byte>(v >> (24 - 8 * i));
}
inline std::uint32_t Load32BE(const Byte* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline std::uint32_t Load32LE(const Byte* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint64_t Load64BE(const Byte* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}
// n must lie between 1 and 31; with 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
inline std::uint32_t Rol32(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

// ---------------------------------------------------------------------------------------
// MD5

TCryptoMD5::TCryptoMD5() : TCryptoHash(64) { Reset(); }

void TCryptoMD5::Reset() {
  TCryptoHash::Reset();
  FState[0] = 0x67452301;
  FState[1] = 0xefcdab89;
  FState[2] = 0x98badcfe;
  FState[3] = 0x10325476;
}

void TCryptoMD5::ProcessChunk(const Byte* Chunk) { MD5Compress(FState, Chunk, 1); }
void TCryptoMD5::ProcessChunks(const Byte* Chunks, std::size_t Count) {
  MD5Compress(FState, Chunks, Count);
}

// Stores 16 bytes. MD5 is little-endian throughout, so both the bit count and the state words go
// out low byte first.
void TCryptoMD5::GetDigest(void* Digest, Integer Size) {
  CheckDigestSize(Size);
  PadChunk(8, true);
  Byte* out = static_cast<Byte*>(Digest);
  for (int i = 0; i < 4; ++i) Store32LE(out + 4 * i, FState[i]);
}

// ---------------------------------------------------------------------------------------
// SHA-1

namespace {
// Updates State with Count blocks of 64 bytes. The 80 schedule words share a ring of 16, each new
// word replacing the one 16 rounds older.
void SHA1CompressPortable(std::uint32_t State[5], const Byte* Blocks, std::size_t Count) {
  std::uint32_t a0 = State[0], b0 = State[1], c0 = State[2], d0 = State[3], e0 = State[4];
  for (; Count; --Count, Blocks += 64) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = Load32BE(Blocks + 4 * i);
    std::uint32_t a = a0, b = b0, c = c0, d = d0, e = e0;
// The offsets 13, 8 and 2 are -3, -8 and -14 modulo 16. Word 16, for example, is made from slots
// 13, 8, 2 and 0 and stored in slot 0. As the macro writes to the ring, it must be evaluated once
// per round and in rising order.
#define SHA1_W(i) \
  (w[(i) & 15] = Rol32(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Only e and b change. The usual shifting of the five variables is left to the caller, which
// passes them in rotated order.
#define SHA1_R(i, f, k, a, b, c, d, e, wi) \
  e += Rol32(a, 5) + (f) + (k) + (wi);     \
  b = Rol32(b, 30)
// Takes bits of c where b is 1 and bits of d where b is 0, without needing a NOT.
#define SHA1_F0(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_F1(b, c, d) ((b) ^ (c) ^ (d))
// The majority of the three bits at each position.
#define SHA1_F2(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// After five rounds each variable is back in its first role, so the groups can follow one another
// without moving values.
#define SHA1_5(i, F, k, W)                                \
  SHA1_R(i, F(b, c, d), k, a, b, c, d, e, W(i));          \
  SHA1_R(i + 1, F(a, b, c), k, e, a, b, c, d, W(i + 1));  \
  SHA1_R(i + 2, F(e, a, b), k, d, e, a, b, c, W(i + 2));  \
  SHA1_R(i + 3, F(d, e, a), k, c, d, e, a, b, W(i + 3));  \
  SHA1_R(i + 4, F(c, d, e), k, b, c, d, e, a, W(i + 4))
#define SHA1_WX(i) ((i) < 16 ? w[(i) & 15] : SHA1_W(i))
    SHA1_5(0, SHA1_F0, 0x5A827999u, SHA1_WX);
    SHA1_5(5, SHA1_F0, 0x5A827999u, SHA1_WX);
    SHA1_5(10, SHA1_F0, 0x5A827999u, SHA1_WX);
    // This group crosses from message words to computed ones: round 15 reads w[15], rounds 16 to
    // 19 expand the ring. Later groups need no such test and use SHA1_W directly.
    SHA1_5(15, SHA1_F0, 0x5A827999u, SHA1_WX);
    SHA1_5(20, SHA1_F1, 0x6ED9EBA1u, SHA1_W);
    SHA1_5(25, SHA1_F1, 0x6ED9EBA1u, SHA1_W);
    SHA1_5(30, SHA1_F1, 0x6ED9EBA1u, SHA1_W);
    SHA1_5(35, SHA1_F1, 0x6ED9EBA1u, SHA1_W);
    SHA1_5(40, SHA1_F2, 0x8F1BBCDCu, SHA1_W);
    SHA1_5(45, SHA1_F2, 0x8F1BBCDCu, SHA1_W);
    SHA1_5(50, SHA1_F2, 0x8F1BBCDCu, SHA1_W);
    SHA1_5(55, SHA1_F2, 0x8F1BBCDCu, SHA1_W);
    SHA1_5(60, SHA1_F1, 0xCA62C1D6u, SHA1_W);
    SHA1_5(65, SHA1_F1, 0xCA62C1D6u, SHA1_W);
    SHA1_5(70, SHA1_F1, 0xCA62C1D6u, SHA1_W);
    SHA1_5(75, SHA1_F1, 0xCA62C1D6u, SHA1_W);
#undef SHA1_W
#undef SHA1_WX
#undef SHA1_R
#undef SHA1_F0
#undef SHA1_F1
#undef SHA1_F2
#undef SHA1_5
    // The state from before the block is added to the round result, and the sums are the input of
    // the next block.
    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
    e0 += e;
  }
  State[0] = a0;
  State[1] = b0;
  State[2] = c0;
  State[3] = d0;
  State[4] = e0;
}
}  // namespace

namespace {
// Whether the instruction-based paths may run; tests switch them off to check the portable
// code on processors that have the instructions.
std::atomic<bool> gInstructionsAllowed{true};

// The processor is asked once, on the first call, while the switch is read every time so that it
// can be changed during a run. Relaxed order is enough because the flag guards no other data.
bool UseSHA1Instructions() {
  static const bool have = frxCryptoHaveSHA1Instructions();
  return have && gInstructionsAllowed.load(std::memory_order_relaxed);
}
bool UseAESInstructions() {
  static const bool have = frxCryptoHaveAESInstructions();
  return have && gInstructionsAllowed.load(std::memory_order_relaxed);
}
void SHA1Compress(std::uint32_t State[5], const Byte* Blocks, std::size_t Count) {
  if (UseSHA1Instructions())
    frxCryptoSHA1CompressX86(State, Blocks, Count);
  else
    SHA1CompressPortable(State, Blocks, Count);
}
}  // namespace

// Acts on SHA-1 and AES together and also on objects that already exist, since the paths are
// chosen anew on each call. Allowing instructions has no effect on a processor without them.
void frxCryptoAllowInstructions(bool Allowed) { gInstructionsAllowed = Allowed; }

// Reaches the portable code whatever the switch says, so that the two paths can be compared.
void frxCryptoSHA1CompressPortable(std::uint32_t State[5], const Byte* Blocks, std::size_t Count) {
  SHA1CompressPortable(State, Blocks, Count);
}

TCryptoSHA1::TCryptoSHA1() : TCryptoHash(64) { Reset(); }

void TCryptoSHA1::Reset() {
  TCryptoHash::Reset();
  FState[0] = 0x67452301;
  FState[1] = 0xEFCDAB89;
  FState[2] = 0x98BADCFE;
  FState[3] = 0x10325476;
  FState[4] = 0xC3D2E1F0;
}

void TCryptoSHA1::ProcessChunk(const Byte* Chunk) { SHA1Compress(FState, Chunk, 1); }
void TCryptoSHA1::ProcessChunks(const Byte* Chunks, std::size_t Count) {
  SHA1Compress(FState, Chunks, Count);
}

// Stores 20 bytes. Unlike MD5, the bit count and the state words go out high byte first.
void TCryptoSHA1::GetDigest(void* Digest, Integer Size) {
  CheckDigestSize(Size);
  PadChunk(8, false);
  Byte* out = static_cast<Byte*>(Digest);
  for (int i = 0; i < 5; ++i) Store32BE(out + 4 * i, FState[i]);
}

// ---------------------------------------------------------------------------------------
// Whirlpool

const std::array<Byte, 256>& TCryptoWhirlpool::SBox() { return WhirlpoolSBox; }
const std::array<std::array<Byte, 256>, 9>& TCryptoWhirlpool::MulTable() { return WhirlpoolMul; }

namespace {
// The round constants: row 0 holds S[8 (r - 1) .. 8 (r - 1) + 7], the other rows are zero.
constexpr std::array<std::uint64_t, 10> MakeWhirlpoolRC() {
  std::array<std::uint64_t, 10> rc{};
  for (int r = 0; r < 10; ++r) {
    std::uint64_t v = 0;
    // The first byte of each group of eight ends up in the top byte, which is column 0 of a row,
    // as Load64BE also places it.
    for (int j = 0; j < 8; ++j) v = (v << 8) | WhirlpoolSBox[8 * r + j];
    rc[r] = v;
  }
  return rc;
}
constexpr std::array<std::uint64_t, 10> WhirlpoolRC = MakeWhirlpoolRC();

// One round's substitution, column shift and diffusion of the 8 rows of In.
inline void WhirlpoolRound(const std::uint64_t In[8], std::uint64_t Out[8]) {
  // Column j of row i comes from row i - j modulo 8; for row 0, column 1 comes from row 7. Out
  // must not be the same array as In, because later rows still read the earlier ones.
  const auto& C = WhirlpoolC;
  for (int i = 0; i < 8; ++i)
    Out[i] = C[0][In[i] >> 56] ^ C[1][(In[(i + 7) & 7] >> 48) & 0xFF] ^
             C[2][(In[(i + 6) & 7] >> 40) & 0xFF] ^ C[3][(In[(i + 5) & 7] >> 32) & 0xFF] ^
             C[4][(In[(i + 4) & 7] >> 24) & 0xFF] ^ C[5][(In[(i + 3) & 7] >> 16) & 0xFF] ^
             C[6][(In[(i + 2) & 7] >> 8) & 0xFF] ^ C[7][In[(i + 1) & 7] & 0xFF];
}
}  // namespace

TCryptoWhirlpool::TCryptoWhirlpool() : TCryptoHash(64) { Reset(); }

void TCryptoWhirlpool::Reset() {
  TCryptoHash::Reset();
  std::fill(std::begin(FState), std::end(FState), 0);
}

// Here the single form calls the bulk form, the reverse of the base class. ProcessChunks must
// therefore never fall back on ProcessChunk, or the two would call each other without end.
void TCryptoWhirlpool::ProcessChunk(const Byte* Chunk) { ProcessChunks(Chunk, 1); }

// The rounds are eight independent table look-ups per row; vectorising them into gathers
// makes them about three times slower, so the compiler is told not to.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void TCryptoWhirlpool::ProcessChunks(const Byte* Chunks, std::size_t Count) {
  for (; Count; --Count, Chunks += 64) {
    std::uint64_t block[8], K[8], state[8], L[8];
    for (int i = 0; i < 8; ++i) {
      block[i] = Load64BE(Chunks + 8 * i);
      // The hash state so far serves as the cipher key and the message block as its plain text;
      // the XOR below is the key addition before round one.
      K[i] = FState[i];
      state[i] = block[i] ^ K[i];
    }
    // The W cipher: the key schedule runs the same rounds with the round constants.
    for (int r = 0; r < 10; ++r) {
      // The key moves on first, since the state round below needs the new K. L is a scratch array
      // for both, as a round cannot work in place.
      WhirlpoolRound(K, L);
      L[0] ^= WhirlpoolRC[r];
      std::memcpy(K, L, sizeof K);
      WhirlpoolRound(state, L);
      for (int i = 0; i < 8; ++i) state[i] = L[i] ^ K[i];
    }
    // Miyaguchi-Preneel: the cipher's output, its plain text and the old state.
    for (int i = 0; i < 8; ++i) FState[i] ^= state[i] ^ block[i];
  }
}

void TCryptoWhirlpool::GetDigest(void* Digest, Integer Size) {
  CheckDigestSize(Size);
  // The count field takes 32 bytes, so a rest of 32 bytes or more in the last chunk already needs
  // an extra one.
  PadChunk(32, false);
  Byte* out = static_cast<Byte*>(Digest);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) out[8 * i + j] = static_cast<Byte>(FState[i] >> (56 - 8 * j));
}

// ---------------------------------------------------------------------------------------
// Jenkins

TCryptoJenkins::TCryptoJenkins() : TCryptoHash(64) { Reset(); }

void TCryptoJenkins::Reset() {
  TCryptoHash::Reset();
  FState = 0;
}

// Mixes one byte after another into a single 32-bit value, so the chunk size matters only for the
// padding. All arithmetic wraps modulo 2^32.
void TCryptoJenkins::ProcessChunk(const Byte* Chunk) {
  std::uint32_t h = FState;
  for (std::size_t i = 0; i < FChunk.size(); ++i) {
    h += Chunk[i];
    // The same as h += h << 10.
    h *= 1025;
    h ^= h >> 6;
  }
  FState = h;
}

// Keeps the count to 4 bytes, the bit length modulo 2^32; the remaining bytes of the field stay
// zero.
void TCryptoJenkins::PadChunk(Integer N, bool Little) { PadChunkWithCount(N, Little, 4); }

// The padding is hashed like data, so the digest differs from that of the same mixing run over the
// bare message. The last steps spread the final bytes over the word: times 9 is h + (h << 3),
// times 32769 is h + (h << 15). Four bytes are stored, low byte first.
void TCryptoJenkins::GetDigest(void* Digest, Integer Size) {
  CheckDigestSize(Size);
  PadChunk(32, true);
  std::uint32_t h = FState;
  h *= 9;
  h ^= h >> 11;
  h *= 32769;
  Store32LE(static_cast<Byte*>(Digest), h);
}

// ---------------------------------------------------------------------------------------
// AES

const std::array<Byte, 256>& TCryptoAES::SBox() { return AESSBox; }
const std::array<Byte, 256>& TCryptoAES::InvSBox() { return AESInvSBox; }

namespace {
inline std::uint32_t SubWord(std::uint32_t w) {
  return std::uint32_t(AESSBox[w & 0xFF]) | std::uint32_t(AESSBox[(w >> 8) & 0xFF]) << 8 |
         std::uint32_t(AESSBox[(w >> 16) & 0xFF]) << 16 | std::uint32_t(AESSBox[w >> 24]) << 24;
}
// InvMixColumns of one column word.
inline std::uint32_t InvMixWord(std::uint32_t w) {
  // The decryption tables undo the S-box before they mix. Sending each byte through the S-box
  // first cancels that, and only the column mixing remains.
  const auto& T = AESTd;
  return T[0][AESSBox[w & 0xFF]] ^ T[1][AESSBox[(w >> 8) & 0xFF]] ^
         T[2][AESSBox[(w >> 16) & 0xFF]] ^ T[3][AESSBox[w >> 24]];
}
}  // namespace

// Expands the key into one round key more than there are rounds. A key of 16, 24 or 32 bytes gives
// Nk = 4, 6 or 8, then 10, 12 or 14 rounds and 44, 52 or 60 words; other lengths raise an
// exception.
TCryptoAES::TCryptoAES(const void* Key, std::size_t KeyLength) {
  if (KeyLength != 16 && KeyLength != 24 && KeyLength != 32)
    throw ECryptoAESInvalidKeyLength(
        Format(u"AES-%d is undefined", {static_cast<Integer>(KeyLength * 8)}));
  const int Nk = static_cast<int>(KeyLength / 4);
  FNr = Nk + 6;
  const int words = 4 * (FNr + 1);
  std::vector<std::uint32_t>& w = FEncWords;
  w.resize(words);
  const Byte* k = static_cast<const Byte*>(Key);
  for (int i = 0; i < Nk; ++i) w[i] = Load32LE(k + 4 * i);
  std::uint32_t rcon = 1;
  for (int i = Nk; i < words; ++i) {
    std::uint32_t t = w[i - 1];
    if (i % Nk == 0) {
      // Words hold their first byte in the low bits, so the byte rotation of the key schedule is a
      // rotation right by 8, and the round constant goes into the low byte.
      t = SubWord((t >> 8) | (t << 24)) ^ rcon;
      // Doubling in the AES field: 1, 2, 4 and so on up to 0x80, after which the reduction by
      // 0x11B gives 0x1B.
      rcon = frxCryptoTables::GFMul(rcon, 2, 0x11B, 8);
    } else if (Nk > 6 && i % Nk == 4) {
      // Reached only with 32-byte keys, which get a second substitution halfway through each group
      // of 8 words.
      t = SubWord(t);
    }
    w[i] = w[i - Nk] ^ t;
  }
  // The same round keys as bytes, 16 per round; the block functions below read the word form.
  FW.resize(FNr + 1);
  for (int r = 0; r <= FNr; ++r)
    for (int c = 0; c < 4; ++c) Store32LE(FW[r].data() + 4 * c, w[4 * r + c]);
  // The equivalent inverse cipher's keys: in reverse order, the inner ones column-unmixed.
  FDecWords.resize(words);
  for (int r = 0; r <= FNr; ++r)
    for (int c = 0; c < 4; ++c) {
      // With 10 rounds, decryption key 0 is words 40 to 43 and key 1 is words 36 to 39 after
      // InvMixWord. The outer two stay as they are because no column mixing stands next to them.
      const std::uint32_t v = w[4 * (FNr - r) + c];
      FDecWords[4 * r + c] = (r == 0 || r == FNr) ? v : InvMixWord(v);
    }
}

// Works in place, so both paths behind Encrypt and Decrypt must accept the same buffer as input
// and output. The portable ones read all 16 bytes before storing any.
void TCryptoAES::EncryptState(TCryptoAESMatrix& State) const { Encrypt(State.data(), State.data()); }
void TCryptoAES::DecryptState(TCryptoAESMatrix& State) const { Decrypt(State.data(), State.data()); }

// Encrypts exactly one 16-byte block, without chaining or padding; longer data is up to the
// caller.
void TCryptoAES::Encrypt(void* Output, const void* Input) const {
  if (UseAESInstructions()) return frxCryptoAESEncryptX86(FEncWords.data(), FNr, Output, Input);
  const Byte* in = static_cast<const Byte*>(Input);
  const std::uint32_t* rk = FEncWords.data();
  const auto& T = AESTe;
  std::uint32_t s0 = Load32LE(in) ^ rk[0], s1 = Load32LE(in + 4) ^ rk[1],
                s2 = Load32LE(in + 8) ^ rk[2], s3 = Load32LE(in + 12) ^ rk[3];
  for (int r = 1; r < FNr; ++r) {
    rk += 4;
    // One table look-up does substitution and column mixing for a byte. Taking the bytes from s0,
    // s1, s2 and s3 in turn is the row shift: row n comes from n columns further on.
    const std::uint32_t t0 = T[0][s0 & 0xFF] ^ T[1][(s1 >> 8) & 0xFF] ^ T[2][(s2 >> 16) & 0xFF] ^
                             T[3][s3 >> 24] ^ rk[0];
    const std::uint32_t t1 = T[0][s1 & 0xFF] ^ T[1][(s2 >> 8) & 0xFF] ^ T[2][(s3 >> 16) & 0xFF] ^
                             T[3][s0 >> 24] ^ rk[1];
    const std::uint32_t t2 = T[0][s2 & 0xFF] ^ T[1][(s3 >> 8) & 0xFF] ^ T[2][(s0 >> 16) & 0xFF] ^
                             T[3][s1 >> 24] ^ rk[2];
    const std::uint32_t t3 = T[0][s3 & 0xFF] ^ T[1][(s0 >> 8) & 0xFF] ^ T[2][(s1 >> 16) & 0xFF] ^
                             T[3][s2 >> 24] ^ rk[3];
    // The old columns are replaced only now, since each of the four new ones reads all of them.
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const auto& S = AESSBox;
  // The last round has no column mixing, so it uses the plain S-box with the same row shift.
  auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return std::uint32_t(S[a & 0xFF]) | std::uint32_t(S[(b >> 8) & 0xFF]) << 8 |
           std::uint32_t(S[(c >> 16) & 0xFF]) << 16 | std::uint32_t(S[d >> 24]) << 24;
  };
  Byte* out = static_cast<Byte*>(Output);
  Store32LE(out, last(s0, s1, s2, s3) ^ rk[0]);
  Store32LE(out + 4, last(s1, s2, s3, s0) ^ rk[1]);
  Store32LE(out + 8, last(s2, s3, s0, s1) ^ rk[2]);
  Store32LE(out + 12, last(s3, s0, s1, s2) ^ rk[3]);
}

// The inverse of Encrypt for one block. The reordered and unmixed keys in FDecWords let it run the
// same sequence of steps, with inverse tables; the encryption words would give wrong output here.
void TCryptoAES::Decrypt(void* Output, const void* Input) const {
  if (UseAESInstructions()) return frxCryptoAESDecryptX86(FDecWords.data(), FNr, Output, Input);
  const Byte* in = static_cast<const Byte*>(Input);
  const std::uint32_t* rk = FDecWords.data();
  const auto& T = AESTd;
  std::uint32_t s0 = Load32LE(in) ^ rk[0], s1 = Load32LE(in + 4) ^ rk[1],
                s2 = Load32LE(in + 8) ^ rk[2], s3 = Load32LE(in + 12) ^ rk[3];
  for (int r = 1; r < FNr; ++r) {
    rk += 4;
    // The row shift runs the other way: column 0 takes its bytes from s0, s3, s2 and s1.
    const std::uint32_t t0 = T[0][s0 & 0xFF] ^ T[1][(s3 >> 8) & 0xFF] ^ T[2][(s2 >> 16) & 0xFF] ^
                             T[3][s1 >> 24] ^ rk[0];
    const std::uint32_t t1 = T[0][s1 & 0xFF] ^ T[1][(s0 >> 8) & 0xFF] ^ T[2][(s3 >> 16) & 0xFF] ^
                             T[3][s2 >> 24] ^ rk[1];
    const std::uint32_t t2 = T[0][s2 & 0xFF] ^ T[1][(s1 >> 8) & 0xFF] ^ T[2][(s0 >> 16) & 0xFF] ^
                             T[3][s3 >> 24] ^ rk[2];
    const std::uint32_t t3 = T[0][s3 & 0xFF] ^ T[1][(s2 >> 8) & 0xFF] ^ T[2][(s1 >> 16) & 0xFF] ^
                             T[3][s0 >> 24] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const auto& S = AESInvSBox;
  // As in Encrypt, the last round only substitutes, here with the inverse S-box; the calls below
  // pass the columns in the reversed shift order.
  auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return std::uint32_t(S[a & 0xFF]) | std::uint32_t(S[(b >> 8) & 0xFF]) << 8 |
           std::uint32_t(S[(c >> 16) & 0xFF]) << 16 | std::uint32_t(S[d >> 24]) << 24;
  };
  Byte* out = static_cast<Byte*>(Output);
  Store32LE(out, last(s0, s3, s2, s1) ^ rk[0]);
  Store32LE(out + 4, last(s1, s0, s3, s2) ^ rk[1]);
  Store32LE(out + 8, last(s2, s1, s0, s3) ^ rk[2]);
  Store32LE(out + 12, last(s3, s2, s1, s0) ^ rk[3]);
}
