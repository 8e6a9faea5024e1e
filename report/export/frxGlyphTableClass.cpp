/*
 * Finds the glyphs that a composite glyph is built from. Load must run first: it checks the
 * table's range and keeps the file offset that CheckGlyph adds to its table-relative glyph
 * offsets.
 */
#include "report/export/frxGlyphTableClass.h"

#include <string>

void GlyphTableClass::Load(TTF_File& font) {
  CheckRange(font);
  glyph_table_ptr = entry.offset;
}

std::vector<std::uint16_t> GlyphTableClass::CheckGlyph(const TTF_File& font,
                                                       std::uint32_t glyph_offset,
                                                       std::uint32_t glyph_size) const {
  std::vector<std::uint16_t> result;
  // Comparing by subtraction keeps offset + size from overflowing 32 bits.
  if (glyph_offset > entry.length || glyph_size > entry.length - glyph_offset)
    TTF_FormatError("glyph data lie outside the 'glyf' table");
  if (glyph_size < 10) {
    // A size of 0 is a valid glyph without an outline, so it has no components.
    if (glyph_size == 0) return result;
    TTF_FormatError("glyph of " + std::to_string(glyph_size) + " bytes is too short");
  }
  const std::uint32_t start = glyph_table_ptr + glyph_offset;
  // A negative contour count marks a composite glyph.
  if (font.I16(start) >= 0) return result;
  std::uint32_t pos = 10;
  // pos never passes glyph_size, so the unsigned subtractions cannot wrap.
  for (;;) {
    if (glyph_size - pos < 4) TTF_FormatError("composite glyph record is truncated");
    const std::uint16_t flags = font.U16(start + pos);
    result.push_back(font.U16(start + pos + 2));
    // Flags 0x21 give 4 + 4 = 8 bytes, and bit 0x20 announces another record.
    std::uint32_t step = 4 + ((flags & 1) ? 4 : 2);
    if (flags & 8)
      step += 2;
    else if (flags & 0x40)
      step += 4;
    else if (flags & 0x80)
      step += 8;
    if (glyph_size - pos < step) TTF_FormatError("composite glyph record is truncated");
    pos += step;
    if (!(flags & 0x20)) break;
  }
  return result;
}
