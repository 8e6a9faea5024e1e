#pragma once
// The 'maxp' table (version 1.0, 32 bytes), moved unchanged.
#include "report/export/frxTrueTypeTable.h"

struct MaximumProfile {
  std::uint16_t maxComponentDepth, maxComponentElements, maxCompositeContours,
      maxCompositePoints, maxContours, maxFunctionDefs, maxInstructionDefs, maxPoints,
      maxSizeOfInstructions, maxStackElements, maxStorage, maxTwilightPoints, maxZones,
      numGlyphs;
  std::uint32_t Version;
};

class MaximumProfileClass : public TrueTypeTable {
 public:
  explicit MaximumProfileClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  // Writes the record at offset (a longer table keeps its further bytes); returns the offset
  // behind the table.
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override;

  MaximumProfile max_profile{};
};
