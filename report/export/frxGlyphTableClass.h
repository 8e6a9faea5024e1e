#pragma once
// The 'glyf' table.
#include <vector>

#include "report/export/frxTrueTypeTable.h"

class GlyphTableClass : public TrueTypeTable {
 public:
  explicit GlyphTableClass(const TrueTypeTable& src) : TrueTypeTable(src) {}

  void Load(TTF_File& font) override;
  // The component glyph ids of the glyph at glyph_offset (relative to the table) when it is
  // a composite glyph, in their order; empty for a simple glyph. Every record is checked
  // against the glyph's size.
  std::vector<std::uint16_t> CheckGlyph(const TTF_File& font, std::uint32_t glyph_offset,
                                        std::uint32_t glyph_size) const;

  std::uint32_t glyph_table_ptr = 0;  // offset of the table's data in the file
};
