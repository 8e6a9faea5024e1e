/*
 * Reads the 'kern' header and creates one placeholder object per counted subtable; lookups go to
 * the first.
 */
#include "report/export/frxKerningTableClass.h"

void KerningTableClass::Load(TTF_File& font) {
  TTF_Record<false>(Data(font, 4))
      .BE(kerning_table_header.Version)
      .BE(kerning_table_header.nTables);
  // Clearing first lets a repeated Load replace the subtables instead of adding to them.
  kerning_subtables_collection.clear();
  for (std::uint16_t i = 0; i < kerning_table_header.nTables; ++i)
    kerning_subtables_collection.push_back(std::make_unique<KerningSubtableClass>());
}

Integer KerningTableClass::get_Item(std::uint32_t idx) const {
  return kerning_subtables_collection.empty() ? 0 : kerning_subtables_collection[0]->get_Item(idx);
}
