/*
 * Keeps one table's bytes in memory between reading and writing, zero-padded so that the next
 * table starts aligned.
 */
#include "report/export/frxPreProgramClass.h"

#include <cstring>

void PreProgramClass::Load(TTF_File& font) {
  CheckRange(font);
  pre_program.assign((std::size_t(entry.length) + 3) & ~std::size_t(3), 0);
  if (entry.length) std::memcpy(pre_program.data(), font.data + entry.offset, entry.length);
}

std::uint32_t PreProgramClass::Save(const TTF_File&, TBytes& out, std::uint32_t offset) {
  const std::uint32_t size = static_cast<std::uint32_t>(pre_program.size());
  Byte* p = Room(out, offset, size);
  if (size) std::memcpy(p, pre_program.data(), size);
  // entry.length stays the unpadded count: 5 is recorded while 8 bytes are written.
  entry.offset = offset;
  return offset + size;
}
