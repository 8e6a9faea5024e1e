#include "report/export/frxOS2WindowsMetricsClass.h"

#include <algorithm>
#include <cstring>

namespace {
// One pass over the record's file layout, reading or writing.
template <bool Write>
void Walk(Byte* p, OS2WindowsMetrics& m) {
  std::size_t at = 0;
  auto u16 = [&](auto& v) {
    if constexpr (Write)
      TTF_PutU16(p + at, static_cast<std::uint16_t>(v));
    else
      v = static_cast<std::remove_reference_t<decltype(v)>>(TTF_GetU16(p + at));
    at += 2;
  };
  auto u32 = [&](std::uint32_t& v) {
    if constexpr (Write)
      TTF_PutU32(p + at, v);
    else
      v = TTF_GetU32(p + at);
    at += 4;
  };
  auto bytes = [&](Byte* b, std::size_t n) {
    if constexpr (Write)
      std::memcpy(p + at, b, n);
    else
      std::memcpy(b, p + at, n);
    at += n;
  };
  u16(m.Version);
  u16(m.xAvgCharWidth);
  u16(m.usWeightClass);
  u16(m.usWidthClass);
  u16(m.fsType);
  u16(m.ySubscriptXSize);
  u16(m.ySubscriptYSize);
  u16(m.ySubscriptXOffset);
  u16(m.ySubscriptYOffset);
  u16(m.ySuperscriptXSize);
  u16(m.ySuperscriptYSize);
  u16(m.ySuperscriptXOffset);
  u16(m.ySuperscriptYOffset);
  u16(m.yStrikeoutSize);
  u16(m.yStrikeoutPosition);
  u16(m.sFamilyClass);
  bytes(m.panose, 10);
  u32(m.ulUnicodeRange1);
  u32(m.ulUnicodeRange2);
  u32(m.ulUnicodeRange3);
  u32(m.ulUnicodeRange4);
  bytes(m.achVendID, 4);
  u16(m.fsSelection);
  u16(m.usFirstCharIndex);
  u16(m.usLastCharIndex);
  u16(m.sTypoAscender);
  u16(m.sTypoDescender);
  u16(m.sTypoLineGap);
  u16(m.usWinAscent);
  u16(m.usWinDescent);
  u32(m.ulCodePageRange1);
  u32(m.ulCodePageRange2);
  u16(m.sxHeight);
  u16(m.sCapHeight);
  u16(m.usDefaultChar);
  u16(m.usBreakChar);
  u16(m.usMaxContext);
}
}  // namespace

void OS2WindowsMetricsClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(2);
  Byte record[96] = {};
  std::memcpy(record, font.data + entry.offset, std::min<std::uint32_t>(entry.length, 96));
  Walk<false>(record, win_metrix);
}

std::uint32_t OS2WindowsMetricsClass::Save(const TTF_File& font, TBytes& out,
                                           std::uint32_t offset) {
  Byte record[96] = {};
  Walk<true>(record, win_metrix);
  if (entry.length > 96) {
    std::uint32_t end = TrueTypeTable::Save(font, out, offset);
    std::memcpy(out.data() + offset, record, 96);
    return end;
  }
  const std::uint32_t len = entry.length;
  const std::uint32_t size = (len + 3u) & ~3u;
  Byte* p = Room(out, offset, size);
  std::memcpy(p, record, len);
  std::memset(p + len, 0, size - len);
  entry.offset = offset;
  return offset + size;
}
