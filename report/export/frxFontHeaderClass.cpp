/*
 * Reads and writes the 54-byte font header record through one field list, so both directions share
 * the field order and the byte-order choice.
 */
#include "report/export/frxFontHeaderClass.h"

#include <cstring>

namespace {
// The record's 54 bytes in file order.
template <bool Write>
void Fields(TTF_Record<Write> r, FontHeader& h) {
  r.Raw(h.version).Raw(h.revision).Raw(h.checkSumAdjustment).BE(h.magicNumber);
  r.BE(h.flags).BE(h.unitsPerEm).Raw(h.CreatedDateTime).Raw(h.ModifiedDateTime);
  r.Raw(h.xMin).Raw(h.yMin).Raw(h.xMax).Raw(h.yMax).Raw(h.macStyle).Raw(h.lowestRecPPEM);
  r.Raw(h.fontDirectionHint).BE(h.indexToLocFormat).Raw(h.glyphDataFormat);
}
}  // namespace

void FontHeaderClass::Load(TTF_File& font) {
  Byte* p = Data(font, 54);
  Fields(TTF_Record<false>(p), font_header);
  // Bytes 8 to 11 follow version and revision; font_header keeps the value read before.
  std::memset(p + 8, 0, 4);
}

void FontHeaderClass::SaveFontHeader(TBytes& out, std::uint32_t CheckSum) {
  FontHeader h = font_header;
  Byte adjustment[4];
  TTF_PutU32(adjustment, CheckSum);
  // The field is written raw, so it must hold file-order bytes.
  std::memcpy(&h.checkSumAdjustment, adjustment, 4);
  Fields(TTF_Record<true>(Room(out, entry.offset, 54)), h);
}
