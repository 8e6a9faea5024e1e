// The hash and cipher classes: published vectors, chunk buffering, the 64-bit message
// length, errors, and the start-up tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "report/export/frxCrypto.h"
#include "report/export/frxCrypto_tables.h"
#include "report/export/frxmd5.h"
#include "tests/report/export/HexText.h"

namespace {

// Checks the hash classes, the AES class and their lookup tables against fixed expected values,
// and the processor-instruction code against the portable code. Most hash tests go through small
// helpers that create a hash by name, push the message, and read the digest as lower-case hex text
// for comparison. Whether instructions may be used is a switch that belongs to no object, so the
// tests that turn it off turn it on again before they end.
std::vector<Byte> Unhex(const std::string& h) {
  std::vector<Byte> out;
  // Writing the bound as i + 1 < size keeps an empty string from wrapping the unsigned length, and
  // drops an unpaired last digit. "2b7e" gives 0x2b at i = 0 and 0x7e at i = 2.
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<Byte>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

// Sizes the buffer from the object itself, because GetDigest throws when the size passed is not
// the digest's own. Tests that go on using the same object call Reset before the next message.
std::string Digest(TCryptoHash& h) {
  std::vector<Byte> d(h.DigestSize());
  h.GetDigest(d.data(), h.DigestSize());
  return Hex(d.data(), d.size());
}

// The name must be one that Create knows: for an unknown name it returns null, and the pointer is
// used here without a test.
std::string HashOf(const char* name, const std::string& data) {
  std::unique_ptr<TCryptoHash> h = TCryptoHash::Create(Utf8ToString(name));
  h->Push(data.data(), data.size());
  return Digest(*h);
}

// A stream that delivers its bytes and then fails.
class TFailingStream : public TMemoryStream {
 public:
  // Cuts each request short at FFailAt, so that even one large read cannot pass the limit. The
  // error comes on the next read, when the position has reached it, and the reader has by then
  // taken in good bytes.
  Int64 Read(void* Buffer, Int64 Count) override {
    if (Position() >= FFailAt) throw EReadError("Stream read error");
    return TMemoryStream::Read(Buffer, std::min(Count, FFailAt - Position()));
  }
  Int64 FFailAt = 100;
};
}  // namespace

TEST(CryptoHash, PublishedVectors) {
  // A million bytes are exactly 15625 chunks of 64, so the padding falls into a chunk of its own.
  const std::string million(1000000, 'a');
  // At 62 bytes this leaves only 2 free in the first chunk, too few for the padding byte and the
  // bit count, so a second chunk is needed.
  const std::string alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string digits80 =
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  struct Case {
    const char* hash;
    std::string data;
    const char* digest;
  } cases[] = {
      // RFC 1321
      {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"MD5", "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"MD5", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"MD5", alnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"MD5", digits80, "57edf4a22be3c955ac49da2e2107b67a"},
      // FIPS 180
      {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA1", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"SHA1", million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // ISO/IEC 10118-3
      {"Whirlpool", "",
       "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4"
       "f0757ea8964e59b63d93708b138cc42a66eb3"},
      {"Whirlpool", "a",
       "8aca2602792aec6f11a67206531fb7d7f0dff59413145e6973c45001d0087b42d11bc645413aeff63a42391a391"
       "45a591a92200d560195e53b478584fdae231a"},
      {"Whirlpool", "abc",
       "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e3495711"
       "4cbd6c797fc9d95d8b582d225292076d4eef5"},
      {"Whirlpool", "message digest",
       "378c84a4126e2dc6e56dcc7458377aac838d00032230f53ce1f5700c0ffb4d3b8421557659ef55c106b4b52ac5a"
       "4aaa692ed920052838f3362e86dbd37a8903e"},
      {"Whirlpool", "abcdefghijklmnopqrstuvwxyz",
       "f1d754662636ffe92c82ebb9212a484a8d38631ead4238f5442ee13b8054e41b08bf2a9251c30b6a0b8aae86177"
       "ab4a6f68f673e7207865d5d9819a3dba4eb3b"},
      {"Whirlpool", alnum,
       "dc37e008cf9ee69bf11f00ed9aba26901dd7c28cdec066cc6af42e40f82f3a1e08eba26629129d8fb7cb57211b9"
       "281a65517cc879d7b962142c65f5a7af01467"},
      {"Whirlpool", digits80,
       "466ef18babb0154d25b9d38a6414f5c08784372bccb204d6549c4afadb6014294d5bd8df2a6c44e538cd047b268"
       "1a51a2c60481e88c5a20b2c2a80cf3a9a083b"},
      {"Whirlpool", "abcdbcdecdefdefgefghfghighijhijk",
       "2a987ea40f917061f5d6f0a0e4644f488a7a5a52deee656207c562f988e95c6916bdc8031bc5be1b7b947639fe0"
       "50b56939baaa0adff9ae6745b7b181c3be3fd"},
      {"Whirlpool", million,
       "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34"
       "ff9ad8c6008ad677f77126953b226e4ed8b01"},
      // This system's own construction: the one-at-a-time update over the padded message
      // (bit count as 32 bits at the start of the last 32 bytes), then the final mixing.
      {"Jenkins", "", "48c7df83"},
      {"Jenkins", "abc", "5aa77e5a"},
      {"Jenkins", std::string(1000, 'a'), "5be0da2d"},
  };
  // With the processor's SHA instructions where it has them, and with the portable code.
  for (const bool instructions : {true, false}) {
    // Set before any hash object is made, so that a whole message, padding included, is worked
    // through under one setting.
    frxCryptoAllowInstructions(instructions);
    for (const Case& c : cases) {
      // Only the first 20 characters go into the failure text, which keeps the million-byte
      // message out of the log.
      EXPECT_EQ(HashOf(c.hash, c.data), c.digest) << c.hash << " of " << c.data.substr(0, 20);
      // The class procedure over the 8-bit string gives the same.
      std::vector<Byte> d(std::string(c.digest).size() / 2);
      // The buffer size is taken from the expected text at two hex digits a byte: 40 digits for
      // SHA1 give 20 bytes. Hash throws if that is not the digest's size.
      TCryptoHash::Hash(Utf8ToString(c.hash), d.data(), static_cast<Integer>(d.size()), c.data);
      EXPECT_EQ(Hex(d.data(), d.size()), c.digest) << c.hash;
    }
  }
  // The setting outlives this test; left off, later tests in the same process would run on the
  // portable code alone.
  frxCryptoAllowInstructions(true);
}

TEST(CryptoHash, SizesAndNames) {
  const std::pair<const char*, Integer> members[] = {
      {"MD5", 16}, {"SHA1", 20}, {"Whirlpool", 64}, {"Jenkins", 4}};
  for (const auto& [name, size] : members) {
    std::unique_ptr<TCryptoHash> h = TCryptoHash::Create(Utf8ToString(name));
    ASSERT_TRUE(h) << name;
    EXPECT_EQ(h->DigestSize(), size);
    // The 64-byte chunk is common to all four hashes, which is why one list of boundary lengths
    // serves them all in the buffering test.
    EXPECT_EQ(h->ChunkSize(), 64);
  }
  // Names match exactly, with case, hyphen and trailing blank all counting. Create answers an
  // unknown name with null, while the class procedure Hash throws.
  for (const char* name : {"md5", "SHA-1", "sha1", "", "MD5 "})
    EXPECT_FALSE(TCryptoHash::Create(Utf8ToString(name))) << name;
}

// Byte by byte, in odd pieces across chunk boundaries, in one piece and as a stream: one
// digest for every member and every length around the chunk and padding boundaries.
TEST(CryptoHash, BufferingGivesOneDigest) {
  std::string data(300, '\0');
  // 37 is odd, so the pattern repeats only after 256 bytes. Neighbouring 64-byte chunks therefore
  // differ, and a chunk lost, doubled or swapped changes the digest.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 + 11);
  for (const char* name : {"MD5", "SHA1", "Whirlpool", "Jenkins"}) {
    // With an 8-byte bit count, 55 bytes are the most that still fit one chunk (55 + 1 + 8 = 64),
    // and 56 need a second. Whirlpool's 32-byte count moves that edge to 31 and 32.
    for (std::size_t len : {0, 1, 31, 32, 33, 55, 56, 63, 64, 65, 127, 128, 129, 300}) {
      const std::string msg = data.substr(0, len);
      // The digest from a single push is the reference; the three other ways of feeding the same
      // bytes must reach it.
      const std::string whole = HashOf(name, msg);

      std::unique_ptr<TCryptoHash> h = TCryptoHash::Create(Utf8ToString(name));
      for (char c : msg) h->Push(static_cast<Byte>(c));
      EXPECT_EQ(Digest(*h), whole) << name << " byte by byte, " << len;

      // Pieces of 1, 2, 3 ... bytes, reusing the same object after Reset.
      h->Reset();
      std::size_t pos = 0;
      // The sizes really run 8, 15, 22, 29 and so on up to 71, then 7. The + 1 keeps every piece
      // non-empty so the loop advances, and the minimum trims the last one. For 127 bytes the
      // fourth piece ends at 74, across the chunk boundary at 64.
      for (std::size_t piece = 1; pos < len; ++piece) {
        const std::size_t n = std::min(piece * 7 % 71 + 1, len - pos);
        h->Push(msg.data() + pos, n);
        pos += n;
      }
      // Length counts the bytes pushed since Reset, not those waiting in the buffer. The
      // byte-by-byte pass before it must leave nothing behind, or the count would be doubled.
      EXPECT_EQ(h->Length(), len);
      EXPECT_EQ(Digest(*h), whole) << name << " in pieces, " << len;

      // A stream is read from position 0 whatever its position.
      TMemoryStream stream;
      // Writing leaves the position at the end, so a Push that began at the current position would
      // find no bytes to hash.
      stream.WriteBuffer(msg.data(), static_cast<Int64>(msg.size()));
      h->Reset();
      h->Push(&stream);
      EXPECT_EQ(Digest(*h), whole) << name << " from a stream, " << len;
    }
  }
}

TEST(CryptoHash, Errors) {
  Byte d[64];
  try {
    // Lower-case "md5" is no known name, and the message must repeat it just as it was passed.
    TCryptoHash::Hash(u"md5", d, 16, "abc");
    FAIL() << "no exception";
  } catch (const ECryptoHashUnknown& e) {
    EXPECT_EQ(e.Message(), u"Hash function md5 is unknown");
    EXPECT_EQ(e.ClassName(), u"ECryptoHashUnknown");
  }
  // A wrong digest size raises in every build and writes nothing.
  TCryptoSHA1 sha;
  sha.Push("abc", 3);
  // The marker value is set before the two failing calls, so finding it in the first byte
  // afterwards shows that neither began to write.
  std::fill(std::begin(d), std::end(d), 0xEE);
  // One size too small and one too large are tried: 16 for SHA1, which has 20, and then 20 for
  // MD5, which has 16.
  EXPECT_THROW(sha.GetDigest(d, 16), ECryptoHash);
  EXPECT_THROW(TCryptoHash::Hash(u"MD5", d, 20, "abc"), ECryptoHash);
  EXPECT_EQ(d[0], 0xEE);
  // The hash is still usable for the right size.
  EXPECT_EQ(Digest(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");

  // A failing stream passes its error on; after Reset the hash works again.
  TFailingStream bad;
  const std::string text(500, 'x');
  // Of these 500 bytes at most 100 can be read before the stream throws, so the error strikes in
  // the middle of the message.
  bad.WriteBuffer(text.data(), 500);
  TCryptoMD5 md5;
  EXPECT_THROW(md5.Push(&bad), EReadError);
  // Bytes read before the error may already be in the hash; without Reset they would count as the
  // start of "abc".
  md5.Reset();
  md5.Push("abc", 3);
  EXPECT_EQ(Digest(md5), "900150983cd24fb0d6963f7d28e17f72");
}

// 600 MiB and 13 bytes, generated on the fly: the bit count no longer fits 32 bits, and the
// digests still equal the published functions' (values computed with another
// implementation).
TEST(CryptoHash, LengthBeyond512MiB) {
  std::vector<Byte> block(1 << 20);
  std::uint32_t x = 12345;
  for (Byte& b : block) {
    // The multiplication wraps in 32 bits, which is well defined for unsigned values. The seed is
    // fixed, so each run hashes the same bytes, and the expected digests hold only for this seed
    // and these constants.
    x = x * 1103515245u + 12345u;
    b = static_cast<Byte>(x >> 16);
  }
  TCryptoMD5 md5;
  TCryptoSHA1 sha;
  TfrxMD5 frx;
  // 600 blocks of 1 MiB and 13 bytes make 629,145,613 bytes, or 5,033,164,904 bits, which is past
  // the 4,294,967,296 that 32 bits can count.
  for (int k = 0; k < 600; ++k) {
    md5.Push(block.data(), block.size());
    sha.Push(block.data(), block.size());
    frx.Update(block.data(), block.size());
  }
  // Each 1 MiB block is a whole number of chunks, so these 13 bytes are the only ones left in the
  // buffer when the padding is added.
  md5.Push(block.data(), 13);
  sha.Push(block.data(), 13);
  frx.Update(block.data(), 13);
  // TfrxMD5 has to be closed with Finalize before its Digest is read, whereas the other two
  // classes need only GetDigest.
  frx.Finalize();
  EXPECT_EQ(Digest(md5), "c66394458c3471b4a1906eebca929a96");
  EXPECT_EQ(Hex(frx.Digest(), 16), "c66394458c3471b4a1906eebca929a96");
  EXPECT_EQ(Digest(sha), "bb2b410566aeb5c11eebf9b1d9686be290e333d2");
}

// Past 4 GiB the count of pushed bytes itself would wrap in 32 bits.
TEST(CryptoHash, LengthBeyond4GiB) {
  std::vector<Byte> block(1 << 20);
  std::uint32_t x = 12345;
  for (Byte& b : block) {
    x = x * 1103515245u + 12345u;
    b = static_cast<Byte>(x >> 16);
  }
  TCryptoSHA1 sha;
  // 4096 blocks of 1 MiB are exactly 4 GiB; with the 7 bytes after them, a 32-bit count would have
  // wrapped round to 7.
  for (int k = 0; k < 4096; ++k) sha.Push(block.data(), block.size());
  sha.Push(block.data(), 7);
  // The 4 is widened before the shift, because 4 << 30 does not fit a 32-bit int.
  EXPECT_EQ(sha.Length(), (UInt64(4) << 30) + 7);
  EXPECT_EQ(Digest(sha), "3240654cdee84eb7a293a105b9cb5ed800e7c71b");
}

TEST(CryptoHash, Sha1InstructionsMatchPortable) {
  // The instruction routine is called directly below, past the switch, so the processor has to be
  // asked first or the call could stop on an illegal instruction.
  if (!frxCryptoHaveSHA1Instructions()) GTEST_SKIP() << "the processor has no SHA instructions";
  std::vector<Byte> data(64 * 37);
  // i * 131 alone repeats every 256 bytes; adding i >> 7 shifts each repeat, so byte 0 is 0 but
  // byte 256 is 2.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Byte>(i * 131 + (i >> 7));
  std::uint32_t a[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::uint32_t b[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  // The last argument counts chunks, not bytes: 37 chunks of 64 are the whole buffer. Both
  // routines update the state in place, so each needs its own copy of the same starting words.
  frxCryptoSHA1CompressX86(a, data.data(), 37);
  frxCryptoSHA1CompressPortable(b, data.data(), 37);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(CryptoAES, Fips197Vectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      // Appendix B
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      // Appendix C.1, C.2, C.3
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const bool instructions : {true, false}) {
    frxCryptoAllowInstructions(instructions);
    for (const Case& c : cases) {
      const std::vector<Byte> key = Unhex(c.key), plain = Unhex(c.plain);
      TCryptoAES aes(key);
      // Key bytes / 4 + 6 gives 10, 12 and 14 rounds for keys of 16, 24 and 32 bytes. There is one
      // round key more than there are rounds, so 11, 13 and 15.
      EXPECT_EQ(aes.Rounds(), static_cast<Integer>(key.size() / 4 + 6));
      EXPECT_EQ(aes.RoundKeys().size(), static_cast<std::size_t>(aes.Rounds() + 1));
      Byte out[16], back[16];
      aes.Encrypt(out, plain.data());
      EXPECT_EQ(Hex(out, 16), c.cipher) << c.key;
      aes.Decrypt(back, out);
      EXPECT_EQ(Hex(back, 16), c.plain) << c.key;
      // The state forms, in place.
      TCryptoAESMatrix state;
      std::copy(plain.begin(), plain.end(), state.begin());
      aes.EncryptState(state);
      EXPECT_EQ(Hex(state.data(), 16), c.cipher);
      // Works on the ciphertext that EncryptState has just left in the same array, so the order of
      // the two calls matters.
      aes.DecryptState(state);
      EXPECT_EQ(Hex(state.data(), 16), c.plain);
    }
  }
  // The loop below takes its first ciphertext with instructions allowed, so the switch must be on
  // again by here.
  frxCryptoAllowInstructions(true);
  // The processor's instructions and the portable rounds agree in both directions for keys
  // and blocks of every length.
  std::uint32_t x = 7;
  // The state is captured by reference, so every key and block carries on from the one before. The
  // fixed seed makes a failure repeatable.
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return static_cast<Byte>(x >> 24);
  };
  for (std::size_t len : {16, 24, 32})
    for (int round = 0; round < 20; ++round) {
      std::vector<Byte> key(len);
      for (Byte& b : key) b = next();
      Byte block[16], a[16], b[16], back[16];
      for (Byte& v : block) v = next();
      // One object serves both settings, so its expanded key must suit the instructions and the
      // portable rounds alike.
      const TCryptoAES aes(key);
      aes.Encrypt(a, block);
      frxCryptoAllowInstructions(false);
      aes.Encrypt(b, block);
      // The directions are crossed: the instructions' ciphertext is decrypted by the portable code
      // here, and the portable ciphertext with instructions allowed further down.
      aes.Decrypt(back, a);
      frxCryptoAllowInstructions(true);
      EXPECT_EQ(Hex(a, 16), Hex(b, 16)) << len;
      EXPECT_EQ(Hex(back, 16), Hex(block, 16)) << len;
      aes.Decrypt(back, b);
      EXPECT_EQ(Hex(back, 16), Hex(block, 16)) << len;
    }
  // The last round key of the appendix A.1 expansion (w[40..43]).
  TCryptoAES aes(Unhex("2b7e151628aed2a6abf7158809cf4f3c"));
  // Each round key is derived from earlier ones, so a mistake anywhere along the expansion would
  // normally show in this last one.
  EXPECT_EQ(Hex(aes.RoundKeys().back().data(), 16), "d014f9a8c9ee2589e13f0cc8b6630ca6");
}

TEST(CryptoAES, InvalidKeyLength) {
  // Only 16, 24 and 32 bytes are valid. The list has close neighbours of 16 and 32, the empty key,
  // and 20, a whole number of 32-bit words that is still refused.
  for (std::size_t len : {0, 8, 15, 17, 20, 31, 33, 64}) {
    std::vector<Byte> key(len, 1);
    try {
      TCryptoAES aes(key);
      FAIL() << len;
    } catch (const ECryptoAESInvalidKeyLength& e) {
      // The message gives the length in bits: a 15-byte key reads "AES-120 is undefined".
      EXPECT_EQ(e.Message(), Utf8ToString("AES-" + std::to_string(len * 8) + " is undefined"));
    }
  }
  EXPECT_THROW(TCryptoAES(std::vector<Byte>(20)), ECryptoAESException);
}

TEST(CryptoTables, StartUpTables) {
  // The first and the last of the 64 entries are checked, which would reveal a table shifted by
  // one place.
  EXPECT_EQ(MD5_T[0], 0xD76AA478u);
  EXPECT_EQ(MD5_T[63], 0xEB86D391u);
  const auto& ws = TCryptoWhirlpool::SBox();
  EXPECT_EQ(Hex(ws.data(), 4), "1823c6e8");
  const auto& mul = TCryptoWhirlpool::MulTable();
  // The first index is the factor less one: row 0 leaves 0x80 as it is, row 8 turns 1 into 9, and
  // row 1 doubles. Doubling 0x80 leaves the byte range, so the result is reduced to 0x1D.
  EXPECT_EQ(mul[1][0x80], 0x1D);
  EXPECT_EQ(mul[0][0x80], 0x80);
  EXPECT_EQ(mul[8][0x01], 0x09);
  // The Whirlpool S-box is a permutation.
  std::vector<bool> seen(256);
  // Each of the 256 entries marks its value, so any duplicate would leave another value unmarked
  // and the count below 256.
  for (Byte b : ws) seen[b] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);

  // The AES S-box as FIPS-197 prints it.
  static const Byte fips[256] = {
      0x63, 0x7C, 0x77, 0x7B, 0xF2, 0x6B, 0x6F, 0xC5, 0x30, 0x01, 0x67, 0x2B, 0xFE, 0xD7, 0xAB,
      0x76, 0xCA, 0x82, 0xC9, 0x7D, 0xFA, 0x59, 0x47, 0xF0, 0xAD, 0xD4, 0xA2, 0xAF, 0x9C, 0xA4,
      0x72, 0xC0, 0xB7, 0xFD, 0x93, 0x26, 0x36, 0x3F, 0xF7, 0xCC, 0x34, 0xA5, 0xE5, 0xF1, 0x71,
      0xD8, 0x31, 0x15, 0x04, 0xC7, 0x23, 0xC3, 0x18, 0x96, 0x05, 0x9A, 0x07, 0x12, 0x80, 0xE2,
      0xEB, 0x27, 0xB2, 0x75, 0x09, 0x83, 0x2C, 0x1A, 0x1B, 0x6E, 0x5A, 0xA0, 0x52, 0x3B, 0xD6,
      0xB3, 0x29, 0xE3, 0x2F, 0x84, 0x53, 0xD1, 0x00, 0xED, 0x20, 0xFC, 0xB1, 0x5B, 0x6A, 0xCB,
      0xBE, 0x39, 0x4A, 0x4C, 0x58, 0xCF, 0xD0, 0xEF, 0xAA, 0xFB, 0x43, 0x4D, 0x33, 0x85, 0x45,
      0xF9, 0x02, 0x7F, 0x50, 0x3C, 0x9F, 0xA8, 0x51, 0xA3, 0x40, 0x8F, 0x92, 0x9D, 0x38, 0xF5,
      0xBC, 0xB6, 0xDA, 0x21, 0x10, 0xFF, 0xF3, 0xD2, 0xCD, 0x0C, 0x13, 0xEC, 0x5F, 0x97, 0x44,
      0x17, 0xC4, 0xA7, 0x7E, 0x3D, 0x64, 0x5D, 0x19, 0x73, 0x60, 0x81, 0x4F, 0xDC, 0x22, 0x2A,
      0x90, 0x88, 0x46, 0xEE, 0xB8, 0x14, 0xDE, 0x5E, 0x0B, 0xDB, 0xE0, 0x32, 0x3A, 0x0A, 0x49,
      0x06, 0x24, 0x5C, 0xC2, 0xD3, 0xAC, 0x62, 0x91, 0x95, 0xE4, 0x79, 0xE7, 0xC8, 0x37, 0x6D,
      0x8D, 0xD5, 0x4E, 0xA9, 0x6C, 0x56, 0xF4, 0xEA, 0x65, 0x7A, 0xAE, 0x08, 0xBA, 0x78, 0x25,
      0x2E, 0x1C, 0xA6, 0xB4, 0xC6, 0xE8, 0xDD, 0x74, 0x1F, 0x4B, 0xBD, 0x8B, 0x8A, 0x70, 0x3E,
      0xB5, 0x66, 0x48, 0x03, 0xF6, 0x0E, 0x61, 0x35, 0x57, 0xB9, 0x86, 0xC1, 0x1D, 0x9E, 0xE1,
      0xF8, 0x98, 0x11, 0x69, 0xD9, 0x8E, 0x94, 0x9B, 0x1E, 0x87, 0xE9, 0xCE, 0x55, 0x28, 0xDF,
      0x8C, 0xA1, 0x89, 0x0D, 0xBF, 0xE6, 0x42, 0x68, 0x41, 0x99, 0x2D, 0x0F, 0xB0, 0x54, 0xBB,
      0x16};
  const auto& s = TCryptoAES::SBox();
  const auto& inv = TCryptoAES::InvSBox();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(s[i], fips[i]) << i;
    // The inverse is looked up through the printed table, not through s, so each table is judged
    // on its own.
    EXPECT_EQ(inv[fips[i]], i) << i;
  }
  EXPECT_EQ(s[0x53], 0xED);
}
