#pragma once
// The 'kern' table: its subtables are counted, not read; every kerning value is 0.
#include <memory>
#include <vector>

#include "report/export/frxTrueTypeTable.h"

struct CommonKerningHeader {
  std::uint16_t Coverage = 0, Length = 0, Version = 0;
};
struct FormatZero {
  std::uint16_t entrySelector = 0, nPairs = 0, rangeShift = 0, searchRange = 0;
};

class KerningSubtableClass : public TTF_Helpers {
 public:
  std::uint16_t Length() const { return common_header.Length; }
  Integer get_Item(std::uint32_t) const { return 0; }

  CommonKerningHeader common_header;
  FormatZero format_zero;
};

struct KerningTableHeader {
  std::uint16_t Version = 0, nTables = 0;
};

class KerningTableClass : public TrueTypeTable {
 public:
  explicit KerningTableClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  // The first subtable's value (always 0); 0 without subtables.
  Integer get_Item(std::uint32_t idx) const;

  KerningTableHeader kerning_table_header;
  std::vector<std::unique_ptr<KerningSubtableClass>> kerning_subtables_collection;
};
