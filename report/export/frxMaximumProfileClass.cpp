#include "report/export/frxMaximumProfileClass.h"

#include <algorithm>
#include <cstring>

void MaximumProfileClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(32);
  std::memcpy(raw, font.data + entry.offset, 32);
  MaximumProfile& m = max_profile;
  m.Version = TTF_GetU32(raw);
  m.numGlyphs = TTF_GetU16(raw + 4);
  m.maxPoints = TTF_GetU16(raw + 6);
  m.maxContours = TTF_GetU16(raw + 8);
  m.maxCompositePoints = TTF_GetU16(raw + 10);
  m.maxCompositeContours = TTF_GetU16(raw + 12);
  m.maxZones = TTF_GetU16(raw + 14);
  m.maxTwilightPoints = TTF_GetU16(raw + 16);
  m.maxStorage = TTF_GetU16(raw + 18);
  m.maxFunctionDefs = TTF_GetU16(raw + 20);
  m.maxInstructionDefs = TTF_GetU16(raw + 22);
  m.maxStackElements = TTF_GetU16(raw + 24);
  m.maxSizeOfInstructions = TTF_GetU16(raw + 26);
  m.maxComponentElements = TTF_GetU16(raw + 28);
  m.maxComponentDepth = TTF_GetU16(raw + 30);
}

std::uint32_t MaximumProfileClass::Save(const TTF_File& font, TBytes& out, std::uint32_t offset) {
  // A longer table keeps its further bytes.
  if (entry.length > 32) {
    std::uint32_t end = TrueTypeTable::Save(font, out, offset);
    std::memcpy(out.data() + offset, raw, 32);
    return end;
  }
  Byte* p = Room(out, offset, 32);
  std::memcpy(p, raw, 32);
  entry.offset = offset;
  return offset + entry.length;
}
