#pragma once
// The 'name' table.
#include "report/export/frxTrueTypeTable.h"

struct NamingTableHeader {
  std::uint16_t TableVersion = 0, Count = 0, stringOffset = 0;
};

class NameTableClass : public TrueTypeTable {
 public:
  explicit NameTableClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  // The first name of the given id (low byte compared) from a Windows Unicode (3, 1) or a
  // Unicode platform (0) record, decoded from UTF-16BE; empty when none matches.
  String get_Item(const TTF_File& font, std::uint16_t id) const;

  NamingTableHeader name_header;
  std::uint32_t namerecord_ptr = 0;      // file offset of the first name record
  std::uint32_t string_storage_ptr = 0;  // file offset of the string storage
};
