#pragma once
// The 'cmap' table: the Windows Unicode (platform 3, encoding 1) subtable of format 4.
#include <vector>

#include "report/export/frxTrueTypeTable.h"

class CmapTableClass : public TrueTypeTable {
 public:
  explicit CmapTableClass(const TrueTypeTable& src) : TrueTypeTable(src) {}

  // Reads the platform 3, encoding 1 subtables of format 4 (the last one wins); other
  // formats are passed over.
  void LoadCmapTable(TTF_File& font);
  // The glyph of a character by the format 4 mapping (0 when unmapped).
  std::uint16_t GetGlyphIndex(std::uint16_t ch) const;

  std::vector<std::uint16_t> endCount;
  std::vector<std::uint16_t> GlyphIndexArray;
  std::vector<std::int16_t> idDelta;
  std::vector<std::uint16_t> idRangeOffset;
  std::vector<std::uint16_t> startCount;
  std::uint16_t segment_count = 0;
};
