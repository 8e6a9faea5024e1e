#include "report/export/frxFontHeaderClass.h"

#include <cstring>

namespace {
// File layout of the record's 54 bytes.
template <class T>
void Raw(const Byte* p, std::size_t at, T& v) { std::memcpy(&v, p + at, sizeof v); }
template <class T>
void PutRaw(Byte* p, std::size_t at, const T& v) { std::memcpy(p + at, &v, sizeof v); }
}  // namespace

void FontHeaderClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(54);
  Byte* p = font.data + entry.offset;
  FontHeader& h = font_header;
  Raw(p, 0, h.version);
  Raw(p, 4, h.revision);
  Raw(p, 8, h.checkSumAdjustment);
  h.magicNumber = TTF_GetU32(p + 12);
  h.flags = TTF_GetU16(p + 16);
  h.unitsPerEm = TTF_GetU16(p + 18);
  Raw(p, 20, h.CreatedDateTime);
  Raw(p, 28, h.ModifiedDateTime);
  Raw(p, 36, h.xMin);
  Raw(p, 38, h.yMin);
  Raw(p, 40, h.xMax);
  Raw(p, 42, h.yMax);
  Raw(p, 44, h.macStyle);
  Raw(p, 46, h.lowestRecPPEM);
  Raw(p, 48, h.fontDirectionHint);
  h.indexToLocFormat = static_cast<std::int16_t>(TTF_GetU16(p + 50));
  Raw(p, 52, h.glyphDataFormat);
  std::memset(p + 8, 0, 4);
}

void FontHeaderClass::SaveFontHeader(TBytes& out, std::uint32_t CheckSum) {
  Byte* p = Room(out, entry.offset, 54);
  const FontHeader& h = font_header;
  PutRaw(p, 0, h.version);
  PutRaw(p, 4, h.revision);
  TTF_PutU32(p + 8, CheckSum);
  TTF_PutU32(p + 12, h.magicNumber);
  TTF_PutU16(p + 16, h.flags);
  TTF_PutU16(p + 18, h.unitsPerEm);
  PutRaw(p, 20, h.CreatedDateTime);
  PutRaw(p, 28, h.ModifiedDateTime);
  PutRaw(p, 36, h.xMin);
  PutRaw(p, 38, h.yMin);
  PutRaw(p, 40, h.xMax);
  PutRaw(p, 42, h.yMax);
  PutRaw(p, 44, h.macStyle);
  PutRaw(p, 46, h.lowestRecPPEM);
  PutRaw(p, 48, h.fontDirectionHint);
  TTF_PutU16(p + 50, static_cast<std::uint16_t>(h.indexToLocFormat));
  PutRaw(p, 52, h.glyphDataFormat);
}
