/*
 * Checks the checksum, compression and GUID helpers against published values, against the zlib
 * library itself and by round trips. Test data comes from a seeded generator, so a failure repeats
 * with the same bytes. The compression tests go from whole strings to streams fed in pieces, then
 * to several zlib streams packed into one memory stream, where the position left by one read is
 * the start of the next. The last compression test damages valid data and expects an
 * EZDecompressionError, or at least no crash. The tests share no state.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <set>

#include "platform/rtl/Checksum.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"

namespace {
// The alphabet sets how well the result compresses: 256 gives noise that deflate cannot shrink,
// while 16 uses only the values 0 to 15, about four bits of information per byte. It must not be
// 0, since it is the divisor.
std::string RandomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() % alphabet);
  return s;
}

template <class T>
void Put(TStream& s, T v) {
  // Writes the value's bytes as they lie in memory, so T must be a plain type, read back with
  // ReadValue of the same type.
  s.WriteBuffer(&v, sizeof v);
}
}  // namespace

// --- CRC-32 ---------------------------------------------------------------------------------

TEST(Crc32Test, KnownValuesIncrementalAndStreams) {
  EXPECT_EQ(CRC32(std::string_view("")), 0u);
  EXPECT_EQ(CRC32(std::string_view("123456789")), 0xCBF43926u);
  EXPECT_EQ(CRC32(std::string_view("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  std::string data = RandomBytes(100003, 1);
  Cardinal whole = CRC32(data);
  EXPECT_EQ(whole, static_cast<Cardinal>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                               static_cast<uInt>(data.size()))));
  Cardinal parts = 0;
  // Each result is the start value of the next call. 100003 is not a multiple of 777, so the 129th
  // and last piece has 547 bytes and std::min keeps it inside the data.
  for (std::size_t p = 0; p < data.size(); p += 777)
    parts = CRC32Update(parts, data.data() + p, std::min<std::size_t>(777, data.size() - p));
  EXPECT_EQ(parts, whole);

  TMemoryStream ms;
  ms.WriteBytes(data);
  ms.SetPosition(50);
  EXPECT_EQ(CRC32Stream(&ms), whole);  // from position 0, whatever the position
  EXPECT_EQ(ms.Position(), 50);
}

// --- deflate and inflate ----------------------------------------------------------------------

TEST(ZLibTest, RoundTripsInEveryFormat) {
  std::string text = RandomBytes(300000, 2, 16);  // compressible
  for (TZStreamFormat f : {zfZlib, zfRaw, zfGZip}) {
    for (int level : {zcNone, zcFastest, zcDefault, zcMax}) {
      std::string packed = ZCompressBytes(text, level, f);
      // Level zcNone only stores the data and adds framing, so its output is not smaller than the
      // input.
      if (level != zcNone) {
        EXPECT_LT(packed.size(), text.size());
      }
      EXPECT_EQ(ZDecompressBytes(packed, f), text);
    }
  }
  EXPECT_EQ(ZDecompressBytes(ZCompressBytes("", zcDefault, zfZlib)), "");
  // Auto detects zlib and gzip headers.
  EXPECT_EQ(ZDecompressBytes(ZCompressBytes("abc", zcDefault, zfGZip), zfAuto), "abc");
  EXPECT_EQ(ZDecompressBytes(ZCompressBytes("abc", zcDefault, zfZlib), zfAuto), "abc");
  // The zlib format is what the library itself reads.
  std::string packed = ZCompressBytes(text);
  // On entry len is the room in the output buffer; uncompress replaces it with the length
  // produced.
  uLongf len = static_cast<uLongf>(text.size());
  std::string out(text.size(), '\0');
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  EXPECT_EQ(out, text);
}

TEST(ZLibTest, StreamsCompressAndDecompressInPieces) {
  std::string data = RandomBytes(200000, 3, 40);
  TMemoryStream packed;
  {
    TCompressionStream c(&packed, zcMax, zfRaw);
    for (std::size_t p = 0; p < data.size(); p += 1000) c.WriteBuffer(data.data() + p, 1000);
    // The position counts the bytes put in, not the compressed bytes that reached the stream
    // below.
    EXPECT_EQ(c.Position(), 200000);
  }  // the destructor finishes the data
  // Rewinding has to wait until the block above has ended, because the compressor's destructor
  // still writes to this stream.
  packed.SetPosition(0);
  TDecompressionStream d(&packed, zfRaw);
  std::string out;
  // 333 does not divide 200000, so reads fall across the 1000-byte pieces that were written and
  // the last 200 bytes fill the buffer only in part.
  char buf[333];
  for (;;) {
    Int64 n = d.Read(buf, sizeof buf);
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(out, data);
  EXPECT_TRUE(d.Finished());
  // Seeking forward drops data; back to 0 starts over.
  EXPECT_EQ(d.Seek(0, soFromBeginning), 0);
  EXPECT_EQ(d.Seek(1000, soFromCurrent), 1000);
  d.ReadBuffer(buf, 10);
  EXPECT_EQ(std::string(buf, 10), data.substr(1000, 10));
  EXPECT_THROW(d.Seek(0, soFromEnd), EZDecompressionError);
  EXPECT_THROW(d.Write("x", 1), EZDecompressionError);
}

// Packed pictures: count, then per entry a name, an inflated size and one zlib stream whose
// compressed length is not stored. The reader must stop exactly at each stream's end.
TEST(ZLibTest, InflateStopsExactlyAtTheEndOfEachBlock) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"a.frmMain.imgLogo.png", RandomBytes(70000, 4)},  // incompressible: longer than one chunk
      {"b.frmMain.imgSmall.bmp", std::string(10, 'x')},
      {"c.frmOther.img.gif", std::string()},
  };
  TMemoryStream file;
  Put<Integer>(file, static_cast<Integer>(entries.size()));
  for (auto& [name, data] : entries) {
    Put<Integer>(file, static_cast<Integer>(name.size()));
    file.WriteBytes(name);
    // The inflated size is stored, not the compressed one, so only the zlib stream itself tells
    // where the next entry begins.
    Put<Integer>(file, static_cast<Integer>(data.size()));
    file.WriteBytes(ZCompressBytes(data, 9));
  }
  file.WriteBytes("TRAILER");
  file.SetPosition(0);
  Integer count = file.ReadValue<Integer>();
  ASSERT_EQ(count, 3);
  for (auto& [name, data] : entries) {
    Integer len = file.ReadValue<Integer>();
    std::string n(static_cast<std::size_t>(len), '\0');
    file.ReadBuffer(n.data(), len);
    EXPECT_EQ(n, name);
    Integer size = file.ReadValue<Integer>();
    TMemoryStream pic;
    // Input taken beyond the stream's end must be given back, or the next name length is read from
    // the wrong place. The empty third entry has size 0, yet its stream still takes up bytes that
    // must be consumed before the trailer.
    EXPECT_EQ(ZDecompressStream(&file, &pic, zfZlib, size), size);
    EXPECT_EQ(pic.Bytes(), data);
  }
  char tail[7];
  file.ReadBuffer(tail, 7);
  EXPECT_EQ(std::string(tail, 7), "TRAILER");
}

TEST(ZLibTest, DamagedInputRaisesClearErrors) {
  std::string data = RandomBytes(50000, 5, 20);
  std::string packed = ZCompressBytes(data);

  // Truncated anywhere.
  for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(2), packed.size() / 2, packed.size() - 1}) {
    try {
      ZDecompressBytes(packed.substr(0, cut));
      FAIL() << cut;
    } catch (const EZDecompressionError& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
  // A damaged header, damaged data and a wrong checksum.
  std::string badHeader = packed;
  // The low four bits of the first byte name the compression method; here they become 2, where
  // deflate is 8.
  badHeader[0] = 0x12;
  EXPECT_THROW(ZDecompressBytes(badHeader), EZDecompressionError);
  std::string badSum = packed;
  // The stream ends with its Adler-32 checksum. XOR with a nonzero value is certain to change the
  // byte.
  badSum.back() ^= 0x55;
  EXPECT_THROW(ZDecompressBytes(badSum), EZDecompressionError);
  std::mt19937 rng(9);
  for (int i = 0; i < 200; ++i) {
    std::string junk = packed;
    // The offset of 2 spares the header, so the damage reaches the inflating code or the checksum
    // instead of being refused at once.
    for (int k = 0; k < 5; ++k) junk[2 + rng() % (junk.size() - 2)] = static_cast<char>(rng());
    try {
      std::string out = ZDecompressBytes(junk);
      (void)out;  // a damage that happens to stay valid is possible but must not crash
    } catch (const EZDecompressionError&) {
    }
  }
  // Random bytes as raw deflate data: mostly errors, sometimes a short valid block; never a crash.
  int errors = 0;
  for (int i = 0; i < 50; ++i) {
    try {
      ZDecompressBytes(RandomBytes(1000, 100 + i), zfRaw);
    } catch (const EZDecompressionError&) {
      ++errors;
    }
  }
  EXPECT_GT(errors, 25);

  // A stored size that does not match the inflated length.
  TMemoryStream in, out;
  in.WriteBytes(packed);
  in.SetPosition(0);
  // The data inflates to 50000 bytes: 60000 asks for more than there is, and 100 below for less.
  EXPECT_THROW(ZDecompressStream(&in, &out, zfZlib, 60000), EZDecompressionError);
  in.SetPosition(0);
  // A fresh output stream, so that its size shows what the second call alone produced.
  TMemoryStream out2;
  EXPECT_THROW(ZDecompressStream(&in, &out2, zfZlib, 100), EZDecompressionError);
  EXPECT_LE(out2.Size(), 100);  // stops producing once the size is exceeded
  EXPECT_THROW(ZDecompressBytes(packed, zfZlib, 10), EZDecompressionError);
}

// --- GUIDs ------------------------------------------------------------------------------------

TEST(GuidTest, CreateFormatAndParse) {
  std::set<String> seen;
  for (int i = 0; i < 100; ++i) {
    TGUID g = CreateGUID();
    String s = GUIDToString(g);
    // 32 digits, 4 hyphens and 2 braces. The fixed indexes below rely on this length, hence the
    // ASSERT.
    ASSERT_EQ(s.size(), 38u);
    EXPECT_EQ(s[0], u'{');
    EXPECT_EQ(s[37], u'}');
    // Index 15 is the first digit of the third group: a brace, 8 digits, a hyphen, 4 digits and a
    // hyphen come before it.
    EXPECT_EQ(s[15], u'4');  // version 4
    for (Char c : s) EXPECT_TRUE(c == u'{' || c == u'}' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    EXPECT_EQ(StringToGUID(s), g);
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 100u);

  // Lower-case digits are accepted, but formatting gives upper case. D4 holds the last two groups
  // as eight bytes in written order, from 0x01 to 0xEF.
  TGUID g = StringToGUID(u"{01234567-89ab-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(g.D1, 0x01234567u);
  EXPECT_EQ(g.D2, 0x89AB);
  EXPECT_EQ(g.D3, 0xCDEF);
  EXPECT_EQ(g.D4[0], 0x01);
  EXPECT_EQ(g.D4[7], 0xEF);
  EXPECT_EQ(GUIDToString(g), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_TRUE(TGUID().IsEmpty());

  // In turn: empty, no braces, a digit beyond F, a wrong separator and no closing brace.
  for (const char16_t* bad : {u"", u"01234567-89AB-CDEF-0123-456789ABCDEF", u"{01234567-89AB-CDEF-0123-456789ABCDEG}",
                              u"{01234567+89AB-CDEF-0123-456789ABCDEF}", u"{01234567-89AB-CDEF-0123-456789ABCDEF"}) {
    try {
      StringToGUID(bad);
      FAIL() << StringToUtf8(bad);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid GUID value");
    }
  }
}
