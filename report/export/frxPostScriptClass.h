#pragma once
// The 'post' table: its 32-byte header, written back as format 3.0 (no glyph names).
#include "report/export/frxTrueTypeTable.h"

struct PostScript {
  std::uint32_t isFixedPitch;
  std::int32_t ItalicAngle;  // 16.16 fixed point
  std::uint32_t maxMemType1, maxMemType42, minMemType1, minMemType42;
  std::int16_t underlinePosition, underlineThickness;
  std::uint32_t Version;
};

class PostScriptClass : public TrueTypeTable {
 public:
  explicit PostScriptClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override;
  std::int32_t ItalicAngle() const { return post_script.ItalicAngle; }

  PostScript post_script{};
};
