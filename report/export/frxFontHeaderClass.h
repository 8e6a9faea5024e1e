#pragma once
// The 'head' table.
#include "report/export/frxTrueTypeTable.h"

// flags, unitsPerEm, magicNumber and indexToLocFormat are in host order; the other fields
// stay in file byte order and are written back as read.
struct FontHeader {
  std::uint32_t version, revision, checkSumAdjustment, magicNumber;
  std::uint16_t flags, unitsPerEm;
  std::uint64_t CreatedDateTime, ModifiedDateTime;
  std::int16_t xMin, yMin, xMax, yMax;
  std::uint16_t macStyle, lowestRecPPEM;
  std::int16_t fontDirectionHint, indexToLocFormat, glyphDataFormat;
};

class FontHeaderClass : public TrueTypeTable {
 public:
  explicit FontHeaderClass(const TrueTypeTable& src) : TrueTypeTable(src) {}

  // Reads the record, then sets checkSumAdjustment in the file to 0.
  void Load(TTF_File& font) override;
  // Writes the record at the table's current offset in the output with the given
  // checkSumAdjustment.
  void SaveFontHeader(TBytes& out, std::uint32_t CheckSum);

  std::uint16_t unitsPerEm() const { return font_header.unitsPerEm; }

  FontHeader font_header{};
};
