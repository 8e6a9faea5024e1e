#pragma once
// The 'hmtx' table.
#include <vector>

#include "report/export/frxTrueTypeTable.h"

struct longHorMetric {
  std::uint16_t advanceWidth = 0;
  std::int16_t lsb = 0;
};

class HorizontalMetrixClass : public TrueTypeTable {
 public:
  explicit HorizontalMetrixClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  // Reads NumberOfMetrics pairs (set from the 'hhea' table before loading).
  void Load(TTF_File& font) override;
  // The pair at index (below NumberOfMetrics).
  longHorMetric GetItem(std::uint16_t index) const;

  std::vector<longHorMetric> MetrixTable;
  std::uint16_t NumberOfMetrics = 0;
};
