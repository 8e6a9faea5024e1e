/*
 * Moves the 'hhea' record between the file's big-endian bytes and a struct. Load and Save share
 * one field list, so both directions keep the same layout.
 */
#include "report/export/frxHorizontalHeaderClass.h"

namespace {
// The record's 36 bytes in file order.
template <bool Write>
void Fields(TTF_Record<Write> r, HorizontalHeader& h) {
  r.BE(h.Version).BE(h.Ascender).BE(h.Descender).BE(h.LineGap).BE(h.advanceWidthMax);
  r.BE(h.minLeftSideBearing).BE(h.minRightSideBearing).BE(h.xMaxExtent);
  r.BE(h.caretSlopeRise).BE(h.caretSlopeRun);
  // Copied without swapping, so Save writes back the bytes that Load read.
  r.Raw(h.reserved1).Raw(h.reserved2).Raw(h.reserved3).Raw(h.reserved4).Raw(h.reserved5);
  r.BE(h.metricDataFormat).BE(h.numberOfHMetrics);
}
}  // namespace

void HorizontalHeaderClass::Load(TTF_File& font) {
  Fields(TTF_Record<false>(Data(font, 36)), horizontal_header);
}

std::uint32_t HorizontalHeaderClass::Save(const TTF_File&, TBytes& out, std::uint32_t offset) {
  Fields(TTF_Record<true>(Room(out, offset, entry.length)), horizontal_header);
  // From here on the entry describes the table's place in the output, not in the source font.
  entry.offset = offset;
  return offset + entry.length;
}
