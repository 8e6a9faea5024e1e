#include "report/export/frxOS2WindowsMetricsClass.h"

#include <algorithm>
#include <cstring>

namespace {
// The 96-byte record of version 2 and later in file order.
template <bool Write>
void Fields(TTF_Record<Write> r, OS2WindowsMetrics& m) {
  r.BE(m.Version).BE(m.xAvgCharWidth).BE(m.usWeightClass).BE(m.usWidthClass).BE(m.fsType);
  r.BE(m.ySubscriptXSize).BE(m.ySubscriptYSize).BE(m.ySubscriptXOffset).BE(m.ySubscriptYOffset);
  r.BE(m.ySuperscriptXSize).BE(m.ySuperscriptYSize).BE(m.ySuperscriptXOffset);
  r.BE(m.ySuperscriptYOffset).BE(m.yStrikeoutSize).BE(m.yStrikeoutPosition).BE(m.sFamilyClass);
  r.Raw(m.panose);
  r.BE(m.ulUnicodeRange1).BE(m.ulUnicodeRange2).BE(m.ulUnicodeRange3).BE(m.ulUnicodeRange4);
  r.Raw(m.achVendID);
  r.BE(m.fsSelection).BE(m.usFirstCharIndex).BE(m.usLastCharIndex);
  r.BE(m.sTypoAscender).BE(m.sTypoDescender).BE(m.sTypoLineGap);
  r.BE(m.usWinAscent).BE(m.usWinDescent).BE(m.ulCodePageRange1).BE(m.ulCodePageRange2);
  r.BE(m.sxHeight).BE(m.sCapHeight).BE(m.usDefaultChar).BE(m.usBreakChar).BE(m.usMaxContext);
}
}  // namespace

void OS2WindowsMetricsClass::Load(TTF_File& font) {
  const Byte* p = Data(font, 2);
  Byte record[96] = {};
  std::memcpy(record, p, std::min<std::uint32_t>(entry.length, 96));
  Fields(TTF_Record<false>(record), win_metrix);
}

std::uint32_t OS2WindowsMetricsClass::Save(const TTF_File& font, TBytes& out,
                                           std::uint32_t offset) {
  // The table's bytes padded to 4 (a longer table keeps its further ones), the record over
  // them, cut to the table's length when it is shorter.
  Byte record[96] = {};
  Fields(TTF_Record<true>(record), win_metrix);
  const std::uint32_t end = TrueTypeTable::Save(font, out, offset);
  std::memcpy(out.data() + offset, record, std::min<std::uint32_t>(entry.length, 96));
  return end;
}
