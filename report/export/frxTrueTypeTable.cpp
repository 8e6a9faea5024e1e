/*
 * Carries a table from its directory record in the source file to its place in the output font.
 * The constructor decodes the record, and the range check comes before source bytes are read. Save
 * copies the source bytes or a replacement and then rewrites the entry, so StoreDescriptor
 * afterwards describes the output and the entry no longer leads to the source.
 */
#include "report/export/frxTrueTypeTable.h"

#include <bit>
#include <cstring>
#include <string>

TrueTypeTable::TrueTypeTable(const Byte* entry_ptr) {
  std::memcpy(&entry.tag, entry_ptr, 4);
  entry.checkSum = TTF_GetU32(entry_ptr + 4);
  entry.offset = TTF_GetU32(entry_ptr + 8);
  entry.length = TTF_GetU32(entry_ptr + 12);
}

String TrueTypeTable::TAGLINE() const {
  String s;
  for (int i = 0; i < 4; ++i) s += Char((entry.tag >> (8 * i)) & 0xFF);
  return s;
}

void TrueTypeTable::CheckRange(const TTF_File& font) const {
  // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that could
  // overflow.
  if (entry.offset > font.size || entry.length > font.size - entry.offset)
    TTF_FormatError("table '" + StringToUtf8(TAGLINE()) + "' lies outside the file");
}

void TrueTypeTable::NeedLength(std::uint32_t n) const {
  if (entry.length < n)
    TTF_FormatError("table '" + StringToUtf8(TAGLINE()) + "' is " + std::to_string(entry.length) +
                    " bytes long, shorter than " + std::to_string(n));
}

Byte* TrueTypeTable::Data(const TTF_File& font, std::uint32_t n) const {
  CheckRange(font);
  NeedLength(n);
  return font.data + entry.offset;
}

void TrueTypeTable::Load(TTF_File& font) { CheckRange(font); }

Byte* TrueTypeTable::Room(TBytes& out, std::uint32_t offset, std::uint32_t size) {
  std::size_t end = std::size_t(offset) + size;
  // The buffer only grows here. Growing may move it, so the returned pointer holds only until the
  // next resize.
  if (out.size() < end) out.resize(end, 0);
  return out.data() + offset;
}

std::uint32_t TrueTypeTable::Save(const TTF_File& font, TBytes& out, std::uint32_t offset) {
  const Byte* src;
  std::uint32_t len;
  if (has_replacement) {
    src = replacement.data();
    len = static_cast<std::uint32_t>(replacement.size());
  } else {
    CheckRange(font);
    src = font.data + entry.offset;
    len = entry.length;
  }
  // Rounds up to a multiple of 4: 13 bytes take 16, with 3 zeros behind them, while the entry
  // records 13.
  std::uint32_t size = (len + 3u) & ~3u;
  Byte* dst = Room(out, offset, size);
  if (len) std::memcpy(dst, src, len);
  std::memset(dst + len, 0, size - len);
  entry.offset = offset;
  entry.length = len;
  return offset + size;
}

Byte* TrueTypeTable::StoreDescriptor(Byte* descriptor_ptr) const {
  std::memcpy(descriptor_ptr, &entry.tag, 4);
  TTF_PutU32(descriptor_ptr + 4, entry.checkSum);
  TTF_PutU32(descriptor_ptr + 8, entry.offset);
  TTF_PutU32(descriptor_ptr + 12, entry.length);
  return descriptor_ptr + 16;
}

std::uint32_t TrueTypeTable::CalcChecksum(const Byte* p, std::size_t length) {
  // The sum of the big-endian words, read with memcpy and a byte swap so the compiler can
  // keep the loop in vector registers (a collection's glyph tables are megabytes long).
  std::uint32_t sum = 0;
  std::size_t words = length / 4;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    sum += std::endian::native == std::endian::little ? __builtin_bswap32(w) : w;
  }
  std::size_t rest = length % 4;
  // The leftover bytes count as the high end of a word: 0x12 0x34 adds 0x12340000.
  if (rest) {
    Byte last[4] = {0, 0, 0, 0};
    std::memcpy(last, p + 4 * words, rest);
    sum += TTF_GetU32(last);
  }
  return sum;
}

std::uint32_t TrueTypeTable::CalcChecksum(const TTF_File& font) const {
  if (has_replacement) return CalcChecksum(replacement.data(), replacement.size());
  CheckRange(font);
  return CalcChecksum(font.data + entry.offset, entry.length);
}

void TrueTypeTable::SetReplacement(TBytes bytes) {
  replacement = std::move(bytes);
  has_replacement = true;
  // The length changes at once, but the offset keeps pointing at the source until Save.
  entry.length = static_cast<std::uint32_t>(replacement.size());
}
