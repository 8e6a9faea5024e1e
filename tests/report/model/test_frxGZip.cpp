#include <gtest/gtest.h>

#include "platform/rtl/Checksum.h"
#include "report/model/frxGZip.h"

namespace {

void Put32(std::string& s, Cardinal v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) s.push_back(char(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

Cardinal Adler(const std::string& data) {
  // The zlib stream of the data ends with its Adler-32, big-endian.
  std::string z = ZCompressBytes(data, zcDefault, zfZlib);
  const auto* p = reinterpret_cast<const unsigned char*>(z.data() + z.size() - 4);
  return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | p[3];
}

// A gzip member with an optional stored name; the header's time field and the trailer are
// given by the caller.
std::string Member(const std::string& content, const std::string& name, Cardinal timeField,
                   bool goodTrailer) {
  std::string m = "\x1F\x8B\x08";
  m.push_back(name.empty() ? 0 : 8);
  Put32(m, timeField, true);
  m.push_back(0);  // extra flags
  m.push_back(3);  // system
  if (!name.empty()) m += name + '\0';
  m += ZCompressBytes(content, zcDefault, zfRaw);
  Put32(m, goodTrailer ? CRC32(content) : 0xDEADBEEF, false);
  Put32(m, Cardinal(content.size()), false);
  return m;
}

struct Unpacked {
  String name;
  std::string content;
};

Unpacked Unpack(const std::string& member) {
  TMemoryStream in, out;
  in.WriteBytes(member);
  in.SetPosition(0);
  Unpacked u;
  u.name = UnpackGzipStream(&in, &out);
  out.SetPosition(0);
  u.content = out.ReadAllBytes();
  return u;
}

}  // namespace

TEST(frxGZip, UnpacksMembersCheckedEitherWay) {
  const std::string content(5000, 'x');
  // The resources' form: the zlib checksum in the time field, no usable trailer.
  Unpacked a = Unpack(Member(content, "strip.bmp", Adler(content), false));
  EXPECT_EQ(a.name, u"strip.bmp");
  EXPECT_EQ(a.content, content);
  // An ordinary gzip member: its own CRC-32 trailer.
  Unpacked b = Unpack(Member("hello", "", 0, true));
  EXPECT_EQ(b.name, u"");
  EXPECT_EQ(b.content, "hello");
  // The same as what the library writes as a gzip member.
  EXPECT_EQ(Unpack(ZCompressBytes("abc", zcDefault, zfGZip)).content, "abc");
}

TEST(frxGZip, DamagedMembersRaise) {
  const std::string good = Member("some picture bytes", "p.bmp", 0, true);
  std::string badSum = Member("some picture bytes", "p.bmp", 0, false);
  std::string badData = good;
  badData[20] ^= 0x55;
  for (const std::string& bad :
       {std::string("plain text, not gzip"), good.substr(0, 9), good.substr(0, 14), badSum,
        badData, std::string("\x1F\x8B\x08\x08\0\0\0\0\0\3noterminator", 22)}) {
    EXPECT_THROW(Unpack(bad), EZDecompressionError);
  }
}

TEST(frxGZip, DeflateToStreamCompressesTheWholeSource) {
  const std::string data = std::string(10000, 'a') + "end";
  // Level indexes 0 to 3: stored, fastest, default, best.
  for (Integer level = 0; level <= 3; ++level) {
    TMemoryStream src, dst;
    src.WriteBytes(data);  // the position does not matter: the whole source is compressed
    dst.WriteBytes("HEAD");
    DeflateToStream(&src, &dst, level);
    std::string all = dst.Bytes();
    ASSERT_EQ(all.substr(0, 4), "HEAD") << level;
    if (level == 0)
      EXPECT_GT(all.size(), data.size()) << level;
    else
      EXPECT_LT(all.size(), 200u) << level;
    EXPECT_EQ(ZDecompressBytes(std::string_view(all).substr(4), zfZlib), data) << level;
  }
  TMemoryStream src, dst;
  src.WriteBytes(data);
  for (Integer bad : {-1, 4, 9}) EXPECT_THROW(DeflateToStream(&src, &dst, bad), EZCompressionError) << bad;
  EXPECT_EQ(dst.Size(), 0);
}
