#include "report/export/frxMaximumProfileClass.h"

namespace {
// The version 1.0 record's 32 bytes in file order.
template <bool Write>
void Fields(TTF_Record<Write> r, MaximumProfile& m) {
  r.BE(m.Version).BE(m.numGlyphs).BE(m.maxPoints).BE(m.maxContours);
  r.BE(m.maxCompositePoints).BE(m.maxCompositeContours).BE(m.maxZones);
  r.BE(m.maxTwilightPoints).BE(m.maxStorage).BE(m.maxFunctionDefs).BE(m.maxInstructionDefs);
  r.BE(m.maxStackElements).BE(m.maxSizeOfInstructions).BE(m.maxComponentElements);
  r.BE(m.maxComponentDepth);
}
}  // namespace

void MaximumProfileClass::Load(TTF_File& font) {
  Fields(TTF_Record<false>(Data(font, 32)), max_profile);
}

std::uint32_t MaximumProfileClass::Save(const TTF_File& font, TBytes& out, std::uint32_t offset) {
  // The table's bytes (a longer table keeps its further ones), the record over them.
  const std::uint32_t end = TrueTypeTable::Save(font, out, offset);
  Fields(TTF_Record<true>(out.data() + offset), max_profile);
  return end;
}
