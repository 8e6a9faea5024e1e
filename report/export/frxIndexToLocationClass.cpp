/*
 * Translates a glyph index into the glyph's place and size in 'glyf'. LoadIndexToLocation fills
 * one of two vectors according to the format in the 'head' table, so that table must be loaded
 * first, and the lookups must be given the same header to pick the same vector.
 */
#include "report/export/frxIndexToLocationClass.h"

#include <string>

void IndexToLocationClass::LoadIndexToLocation(TTF_File& font,
                                               const FontHeaderClass& font_header) {
  const Byte* p = Data(font, 0);
  switch (font_header.font_header.indexToLocFormat) {
    case 0: {
      // The entry count comes from the table's length; an odd last byte is ignored.
      ShortIndexToLocation.resize(entry.length / 2);
      for (std::size_t i = 0; i < ShortIndexToLocation.size(); ++i)
        ShortIndexToLocation[i] = TTF_GetU16(p + 2 * i);
      break;
    }
    case 1: {
      LongIndexToLocation.resize(entry.length / 4);
      for (std::size_t i = 0; i < LongIndexToLocation.size(); ++i)
        LongIndexToLocation[i] = TTF_GetU32(p + 4 * i);
      break;
    }
    default:
      throw Exception("Unsupported Index to Location format");
  }
}

std::size_t IndexToLocationClass::Count(const FontHeaderClass& font_header) const {
  return font_header.font_header.indexToLocFormat == 0 ? ShortIndexToLocation.size()
                                                       : LongIndexToLocation.size();
}

std::uint32_t IndexToLocationClass::GetGlyph(std::uint32_t i2l_idx,
                                             const FontHeaderClass& font_header,
                                             std::uint32_t& location) const {
  std::uint32_t value, next;
  switch (font_header.font_header.indexToLocFormat) {
    case 0:
      // A glyph's size needs the following entry, so n entries serve n - 1 glyphs.
      if (std::size_t(i2l_idx) + 1 >= ShortIndexToLocation.size())
        TTF_FormatError("'loca' has no entry for glyph " + std::to_string(i2l_idx));
      // Short entries hold half the offset. Entries 0, 50, 50 place glyph 0 at 0 with 100 bytes
      // and glyph 1 at 100 with none.
      value = ShortIndexToLocation[i2l_idx] * 2u;
      next = ShortIndexToLocation[i2l_idx + 1] * 2u;
      break;
    case 1:
      if (std::size_t(i2l_idx) + 1 >= LongIndexToLocation.size())
        TTF_FormatError("'loca' has no entry for glyph " + std::to_string(i2l_idx));
      value = LongIndexToLocation[i2l_idx];
      next = LongIndexToLocation[i2l_idx + 1];
      break;
    default:
      location = 0;
      return 0;
  }
  // Without this check the unsigned difference below would wrap to a huge size.
  if (next < value)
    TTF_FormatError("'loca' entries of glyph " + std::to_string(i2l_idx) + " decrease");
  location = value;
  return next - value;
}
