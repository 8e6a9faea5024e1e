#pragma once
// The 'GSUB' table: its header is read; the table is moved unchanged.
#include "report/export/frxTrueTypeTable.h"

struct GSUB_Header {
  std::uint32_t Version = 0;
  std::uint16_t ScriptList = 0, FeatureList = 0, LookupList = 0;
};

class GlyphSubstitutionClass : public TrueTypeTable {
 public:
  explicit GlyphSubstitutionClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override {
    return TrueTypeTable::Save(font, out, offset);
  }
  GSUB_Header header;
};
