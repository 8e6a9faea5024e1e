/*
 * Copies the segment arrays of a format 4 character map out of the font file and looks characters
 * up in them. Loading must come first: until then there are no segments and each lookup gives 0.
 */
#include "report/export/frxCmapTableClass.h"

void CmapTableClass::LoadCmapTable(TTF_File& font) {
  Data(font, 4);
  const std::uint32_t base = entry.offset;
  const std::uint16_t count = font.U16(base + 2);
  if (4u + 8u * count > entry.length) TTF_FormatError("'cmap' encoding records exceed the table");
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t rec = base + 4 + 8u * i;
    if (font.U16(rec) != 3 || font.U16(rec + 2) != 1) continue;
    const std::uint32_t sub_rel = font.U32(rec + 4);
    // Comparing sub_rel first keeps the subtraction from wrapping; the two bytes asked for are the
    // format word read next.
    if (sub_rel > entry.length || entry.length - sub_rel < 2)
      TTF_FormatError("'cmap' subtable lies outside the table");
    const std::uint32_t sub = base + sub_rel;
    // Formats 0, 2, 6 and 12 are passed over: the subsetter works on glyph ids.
    if (font.U16(sub) != 4) continue;
    if (entry.length - sub_rel < 14) TTF_FormatError("'cmap' format 4 subtable is truncated");
    const std::uint32_t sub_len = font.U16(sub + 2);
    const std::uint16_t segs = font.U16(sub + 6) / 2;
    // The 16 bytes are the 14-byte header and the reserved word; each segment adds four 16-bit
    // values. With 3 segments the arrays end at byte 40, so a length of 48 leaves 4 glyph indices.
    if (sub_len > entry.length - sub_rel || sub_len < 16u + 8u * segs)
      TTF_FormatError("'cmap' format 4 subtable length does not fit its segments");
    segment_count = segs;
    endCount.assign(segs, 0);
    startCount.assign(segs, 0);
    idDelta.assign(segs, 0);
    idRangeOffset.assign(segs, 0);
    std::uint32_t p = sub + 14;
    for (std::uint16_t s = 0; s < segs; ++s) endCount[s] = font.U16(p + 2u * s);
    p += 2u * segs + 2;  // the reserved word after the end codes
    for (std::uint16_t s = 0; s < segs; ++s) startCount[s] = font.U16(p + 2u * s);
    p += 2u * segs;
    for (std::uint16_t s = 0; s < segs; ++s) idDelta[s] = font.I16(p + 2u * s);
    p += 2u * segs;
    for (std::uint16_t s = 0; s < segs; ++s) idRangeOffset[s] = font.U16(p + 2u * s);
    p += 2u * segs;
    const std::uint32_t n = (sub_len - 16u - 8u * segs) / 2;
    GlyphIndexArray.assign(n, 0);
    for (std::uint32_t k = 0; k < n; ++k) GlyphIndexArray[k] = font.U16(p + 2u * k);
  }
}

std::uint16_t CmapTableClass::GetGlyphIndex(std::uint16_t ch) const {
  // The first segment whose end reaches ch decides, which relies on end codes in ascending order.
  for (std::uint16_t i = 0; i < segment_count; ++i) {
    if (endCount[i] < ch) continue;
    if (startCount[i] > ch) return 0;
    // The sum wraps modulo 65536: character 65 with delta -29 gives glyph 36.
    if (idRangeOffset[i] == 0) return static_cast<std::uint16_t>(ch + idDelta[i]);
    // The offset counts from the segment's own idRangeOffset word.
    const std::int64_t idx =
        std::int64_t(idRangeOffset[i] / 2) + (ch - startCount[i]) - (segment_count - i);
    // With 3 segments, segment 1 and offset 4, the first character gets 4 / 2 + 0 - (3 - 1) = 0,
    // the first array entry.
    if (idx < 0 || idx >= std::int64_t(GlyphIndexArray.size())) return 0;
    const std::uint16_t g = GlyphIndexArray[static_cast<std::size_t>(idx)];
    // A stored 0 means no glyph and must not be shifted by the delta.
    return g == 0 ? 0 : static_cast<std::uint16_t>(g + idDelta[i]);
  }
  return 0;
}
