#pragma once
// The 'loca' table, short (format 0) or long (format 1).
#include <vector>

#include "report/export/frxFontHeaderClass.h"

class IndexToLocationClass : public TrueTypeTable {
 public:
  explicit IndexToLocationClass(const TrueTypeTable& src) : TrueTypeTable(src) {}

  // Reads the entries in the head's format; other formats raise "Unsupported Index to
  // Location format".
  void LoadIndexToLocation(TTF_File& font, const FontHeaderClass& font_header);
  // The location of glyph i2l_idx in 'glyf' and its size (0 for other formats). Raises when
  // the glyph has no following entry or its next entry lies before it.
  std::uint32_t GetGlyph(std::uint32_t i2l_idx, const FontHeaderClass& font_header,
                         std::uint32_t& location) const;
  // The number of entries in the loaded format.
  std::size_t Count(const FontHeaderClass& font_header) const;

  const std::vector<std::uint32_t>& Long() const { return LongIndexToLocation; }
  const std::vector<std::uint16_t>& Short() const { return ShortIndexToLocation; }

  std::vector<std::uint32_t> LongIndexToLocation;
  std::vector<std::uint16_t> ShortIndexToLocation;
};
