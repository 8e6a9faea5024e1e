#include "report/export/frxHorizontalHeaderClass.h"

#include <cstring>

void HorizontalHeaderClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(36);
  const Byte* p = font.data + entry.offset;
  HorizontalHeader& h = horizontal_header;
  h.Version = TTF_GetU32(p);
  h.Ascender = static_cast<std::int16_t>(TTF_GetU16(p + 4));
  h.Descender = static_cast<std::int16_t>(TTF_GetU16(p + 6));
  h.LineGap = static_cast<std::int16_t>(TTF_GetU16(p + 8));
  h.advanceWidthMax = TTF_GetU16(p + 10);
  h.minLeftSideBearing = static_cast<std::int16_t>(TTF_GetU16(p + 12));
  h.minRightSideBearing = static_cast<std::int16_t>(TTF_GetU16(p + 14));
  h.xMaxExtent = static_cast<std::int16_t>(TTF_GetU16(p + 16));
  h.caretSlopeRise = static_cast<std::int16_t>(TTF_GetU16(p + 18));
  h.caretSlopeRun = static_cast<std::int16_t>(TTF_GetU16(p + 20));
  std::memcpy(&h.reserved1, p + 22, 2);
  std::memcpy(&h.reserved2, p + 24, 2);
  std::memcpy(&h.reserved3, p + 26, 2);
  std::memcpy(&h.reserved4, p + 28, 2);
  std::memcpy(&h.reserved5, p + 30, 2);
  h.metricDataFormat = static_cast<std::int16_t>(TTF_GetU16(p + 32));
  h.numberOfHMetrics = TTF_GetU16(p + 34);
}

std::uint32_t HorizontalHeaderClass::Save(const TTF_File&, TBytes& out, std::uint32_t offset) {
  Byte* p = Room(out, offset, entry.length);
  const HorizontalHeader& h = horizontal_header;
  TTF_PutU32(p, h.Version);
  TTF_PutU16(p + 4, static_cast<std::uint16_t>(h.Ascender));
  TTF_PutU16(p + 6, static_cast<std::uint16_t>(h.Descender));
  TTF_PutU16(p + 8, static_cast<std::uint16_t>(h.LineGap));
  TTF_PutU16(p + 10, h.advanceWidthMax);
  TTF_PutU16(p + 12, static_cast<std::uint16_t>(h.minLeftSideBearing));
  TTF_PutU16(p + 14, static_cast<std::uint16_t>(h.minRightSideBearing));
  TTF_PutU16(p + 16, static_cast<std::uint16_t>(h.xMaxExtent));
  TTF_PutU16(p + 18, static_cast<std::uint16_t>(h.caretSlopeRise));
  TTF_PutU16(p + 20, static_cast<std::uint16_t>(h.caretSlopeRun));
  std::memcpy(p + 22, &h.reserved1, 2);
  std::memcpy(p + 24, &h.reserved2, 2);
  std::memcpy(p + 26, &h.reserved3, 2);
  std::memcpy(p + 28, &h.reserved4, 2);
  std::memcpy(p + 30, &h.reserved5, 2);
  TTF_PutU16(p + 32, static_cast<std::uint16_t>(h.metricDataFormat));
  TTF_PutU16(p + 34, h.numberOfHMetrics);
  entry.offset = offset;
  return offset + entry.length;
}
