#pragma once
// The 'OS/2' table: the 96-byte record of version 2 and later; shorter tables (versions 0
// and 1) read the fields they lack as 0 and keep their own length when written.
#include "report/export/frxTrueTypeTable.h"

struct OS2WindowsMetrics {
  std::uint16_t Version;
  std::int16_t xAvgCharWidth;
  std::uint16_t usWeightClass, usWidthClass, fsType;
  std::int16_t ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset,
      ySuperscriptXSize, ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset,
      yStrikeoutSize, yStrikeoutPosition, sFamilyClass;
  Byte panose[10];
  std::uint32_t ulUnicodeRange1, ulUnicodeRange2, ulUnicodeRange3, ulUnicodeRange4;
  Byte achVendID[4];
  std::uint16_t fsSelection, usFirstCharIndex, usLastCharIndex;
  std::int16_t sTypoAscender, sTypoDescender, sTypoLineGap;
  std::uint16_t usWinAscent, usWinDescent;
  std::uint32_t ulCodePageRange1, ulCodePageRange2;
  std::int16_t sxHeight, sCapHeight;
  std::uint16_t usDefaultChar, usBreakChar, usMaxContext;
};

class OS2WindowsMetricsClass : public TrueTypeTable {
 public:
  explicit OS2WindowsMetricsClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  // Writes the record at offset: 96 bytes, or the table's own length when it is shorter
  // (a longer table keeps its further bytes unchanged).
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override;

  std::uint16_t Ascent() const { return win_metrix.usWinAscent; }
  std::int16_t AvgCharWidth() const { return win_metrix.xAvgCharWidth; }
  std::uint16_t BreakChar() const { return win_metrix.usBreakChar; }
  std::uint16_t DefaultChar() const { return win_metrix.usDefaultChar; }
  std::uint16_t Descent() const { return win_metrix.usWinDescent; }
  std::uint16_t FirstCharIndex() const { return win_metrix.usFirstCharIndex; }
  std::uint16_t LastCharIndex() const { return win_metrix.usLastCharIndex; }
  const Byte* Panose() const { return win_metrix.panose; }

  OS2WindowsMetrics win_metrix{};
};
