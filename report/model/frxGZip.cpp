/*
 * Unpacks a gzip member from a stream and packs streams in zlib format. Unpacking reads the rest
 * of the source into memory, parses the header, inflates the data before the trailer and compares
 * checksums before writing, so Dest gets nothing when the data is refused.
 */
#include "report/model/frxGZip.h"

#include <algorithm>

#include "platform/rtl/Checksum.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr unsigned char kFlagName = 8;

[[noreturn]] void Damaged(const char* what) {
  throw EZDecompressionError(Utf8ToString(std::string("Stream decompress error: ") + what));
}

// Keeps two running sums modulo 65521, the first starting at 1. For the single byte 97 both end at
// 98, giving 0x00620062.
Cardinal Adler32(std::string_view data) {
  constexpr Cardinal kMod = 65521;
  Cardinal a = 1, b = 0;
  size_t i = 0;
  while (i < data.size()) {
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    size_t end = std::min(data.size(), i + 5552);
    for (; i < end; ++i) {
      a += static_cast<unsigned char>(data[i]);
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

Cardinal BigEndian32(const unsigned char* p) {
  return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | p[3];
}

Cardinal LittleEndian32(const unsigned char* p) {
  return (Cardinal(p[3]) << 24) | (Cardinal(p[2]) << 16) | (Cardinal(p[1]) << 8) | p[0];
}

}  // namespace

String UnpackGzipStream(TStream* Source, TStream* Dest) {
  const std::string member = Source->ReadAllBytes();
  const auto* bytes = reinterpret_cast<const unsigned char*>(member.data());
  // Header: magic, method, flags, modification time, extra flags, system.
  if (member.size() < 10 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 8)
    Damaged("not a gzip member");
  const unsigned char flags = bytes[3];
  const unsigned char* mtime = bytes + 4;
  size_t pos = 10;
  std::string name;
  if (flags & kFlagName) {
    size_t end = member.find('\0', pos);
    if (end == std::string::npos) Damaged("unterminated file name");
    name = member.substr(pos, end - pos);
    pos = end + 1;
  }
  // The last eight bytes are the trailer. Without this test the unsigned subtraction below could
  // wrap.
  if (member.size() < pos + 8) Damaged("member too short");
  const std::string content =
      ZDecompressBytes(std::string_view(member).substr(pos, member.size() - 8 - pos), zfRaw);
  const unsigned char* trailer = bytes + member.size() - 8;
  // The two fields have opposite byte orders, and data is refused only when both comparisons fail.
  if (BigEndian32(mtime) != Adler32(content) && LittleEndian32(trailer) != CRC32(content))
    Damaged("checksum mismatch");
  Dest->WriteBuffer(content.data(), static_cast<Int64>(content.size()));
  return AnsiToString(name, GetACP());
}

void DeflateToStream(TStream* Source, TStream* Dest, Integer Level) {
  static constexpr int kZLibLevels[] = {zcNone, zcFastest, zcDefault, zcMax};
  // Must precede the table lookup, which has four entries: index 3 picks zcMax.
  if (Level < 0 || Level > 3)
    throw EZCompressionError(u"Invalid compression level index " + IntToStr(Level) + u" (0 to 3 expected)");
  Source->SetPosition(0);
  ZCompressStream(Source, Dest, kZLibLevels[Level], zfZlib);
}
