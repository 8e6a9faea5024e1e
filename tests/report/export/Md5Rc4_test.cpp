// MD5 against RFC 1321's test suite and RC4 against RFC 6229's key streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/export/frxRC4.h"
#include "report/export/frxmd5.h"
#include "tests/report/export/HexText.h"

TEST(Md5, Rfc1321Suite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(MD5HexString(text), digest) << text;
    // The same text fed one byte at a time.
    TfrxMD5 md5;
    for (const char* p = text; *p; ++p) md5.Update(reinterpret_cast<const Byte*>(p), 1);
    md5.Finalize();
    EXPECT_EQ(Hex(md5.Digest(), 16), digest) << text;
  }
  // Finalize clears the state: without Init the next digest is not the standard one.
  TfrxMD5 md5;
  md5.Finalize();
  md5.Update(reinterpret_cast<const Byte*>("abc"), 3);
  md5.Finalize();
  EXPECT_NE(Hex(md5.Digest(), 16), "900150983cd24fb0d6963f7d28e17f72");
  md5.Init();
  md5.Update(reinterpret_cast<const Byte*>("abc"), 3);
  md5.Finalize();
  EXPECT_EQ(Hex(md5.Digest(), 16), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5_T[0], 0xD76AA478u);
  EXPECT_EQ(MD5_T[63], 0xEB86D391u);
}

TEST(Rc4, Rfc6229KeyStreams) {
  struct Case {
    std::vector<Byte> key;
    const char* first16;  // key stream at offset 0
    const char* at240;    // key stream at offset 240
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, "b2396305f03dc027ccc3524a0a1118a8", "28cb1132c96ce286421dcaadb8b69eae"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       "9ac7cc9a609d1ef7b2932899cde41b97", "065902e4b620f6cc36c8589f66432f2b"},
      {{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32},
       "eaa6bd25880bf93d3f5d1e4ca2611d91", "114ae344ded71b35f2e60febad727fd8"},
  };
  for (const Case& c : cases) {
    std::vector<Byte> stream(256, 0);
    TfrxRC4 rc4;
    rc4.Start(c.key.data(), c.key.size());
    rc4.Crypt(stream.data(), stream.data(), stream.size());  // in place
    EXPECT_EQ(Hex(stream.data(), 16), c.first16);
    EXPECT_EQ(Hex(stream.data() + 240, 16), c.at240);
    // Encrypting twice from a fresh start gives the text back.
    std::vector<Byte> text(100, 'x'), enc(100);
    rc4.Start(c.key.data(), c.key.size());
    rc4.Crypt(text.data(), enc.data(), enc.size());
    rc4.Start(c.key.data(), c.key.size());
    rc4.Crypt(enc.data(), enc.data(), enc.size());
    EXPECT_EQ(enc, text);
  }
}
