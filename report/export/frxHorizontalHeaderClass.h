/*
 * Holds the font-wide horizontal metrics as an editable struct, which Load fills and Save writes
 * back; the accessors read straight from it.
 */
#pragma once
// The 'hhea' table.
#include "report/export/frxTrueTypeTable.h"

struct HorizontalHeader {
  std::uint32_t Version;
  std::int16_t Ascender, Descender, LineGap;
  std::uint16_t advanceWidthMax;
  std::int16_t minLeftSideBearing, minRightSideBearing, xMaxExtent, caretSlopeRise,
      caretSlopeRun;
  std::int16_t reserved1, reserved2, reserved3, reserved4, reserved5;  // file byte order
  std::int16_t metricDataFormat;
  // Counts the advance and bearing pairs in 'hmtx'; HorizontalMetrixClass needs it before its own
  // Load.
  std::uint16_t numberOfHMetrics;
};

class HorizontalHeaderClass : public TrueTypeTable {
 public:
  explicit HorizontalHeaderClass(const TrueTypeTable& src) : TrueTypeTable(src) {}
  void Load(TTF_File& font) override;
  // Writes the record at offset and returns offset + the table's length (not rounded).
  std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset) override;

  std::int16_t Ascender() const { return horizontal_header.Ascender; }
  std::int16_t Descender() const { return horizontal_header.Descender; }
  std::int16_t LineGap() const { return horizontal_header.LineGap; }
  std::uint16_t MaxWidth() const { return horizontal_header.advanceWidthMax; }
  std::uint16_t NumberOfHMetrics() const { return horizontal_header.numberOfHMetrics; }

  // The braces zero the fields, which have no initializers of their own, so the accessors return 0
  // before Load.
  HorizontalHeader horizontal_header{};
};
