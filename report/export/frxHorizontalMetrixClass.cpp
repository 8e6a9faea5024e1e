/*
 * Turns the leading 4-byte records of 'hmtx' into a vector that GetItem reads with a bounds check.
 * The count must be set before Load.
 */
#include "report/export/frxHorizontalMetrixClass.h"

#include <string>

void HorizontalMetrixClass::Load(TTF_File& font) {
  CheckRange(font);
  // Three metrics need 12 bytes; a longer table passes and its further bytes are not read.
  if (std::uint64_t(NumberOfMetrics) * 4 > entry.length)
    TTF_FormatError("'hmtx' holds fewer than the " + std::to_string(NumberOfMetrics) +
                    " metrics the 'hhea' table counts");
  MetrixTable.resize(NumberOfMetrics);
  for (std::uint16_t i = 0; i < NumberOfMetrics; ++i) {
    MetrixTable[i].advanceWidth = font.U16(entry.offset + 4u * i);
    MetrixTable[i].lsb = font.I16(entry.offset + 4u * i + 2);
  }
}

longHorMetric HorizontalMetrixClass::GetItem(std::uint16_t index) const {
  if (index >= MetrixTable.size()) throw Exception("Horizontal metric index out of range");
  return MetrixTable[index];
}
