#pragma once
// The 'prep' table: its bytes, copied.
#include <vector>

#include "report/export/frxTrueTypeTable.h"

class PreProgramClass : public TrueTypeTable {
 public:
  explicit PreProgramClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  // Copies the table's bytes padded with zeros to a multiple of 4.
  void Load(TTF_File& font) override;
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override;

  std::vector<Byte> pre_program;
};
