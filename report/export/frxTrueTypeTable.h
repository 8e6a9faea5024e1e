#pragma once
// The common base of the TrueType table classes: a table's directory entry, its checksum and
// the move of its bytes to a new place in the output font.
#include <cstdint>

#include "report/export/TTFHelpers.h"

// A directory record. tag holds the four file bytes unchanged (first byte lowest); the
// other fields are in host order.
struct TableEntry {
  std::uint32_t tag = 0;
  std::uint32_t checkSum = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The tag's four bytes as one number, first byte in the lowest byte.
using TablesID = std::uint32_t;
constexpr TablesID TTF_Tag(const char (&t)[5]) {
  return std::uint32_t(Byte(t[0])) | (std::uint32_t(Byte(t[1])) << 8) |
         (std::uint32_t(Byte(t[2])) << 16) | (std::uint32_t(Byte(t[3])) << 24);
}

class TrueTypeTable : public TTF_Helpers {
 public:
  // Reads a 16-byte directory record.
  explicit TrueTypeTable(const Byte* entry_ptr);
  // Copies another table's entry.
  explicit TrueTypeTable(const TrueTypeTable& src) : TTF_Helpers(), entry(src.entry) {}

  std::uint32_t tag() const { return entry.tag; }
  std::uint32_t checkSum() const { return entry.checkSum; }
  void set_checkSum(std::uint32_t v) { entry.checkSum = v; }
  std::uint32_t offset() const { return entry.offset; }
  void set_offset(std::uint32_t v) { entry.offset = v; }
  std::uint32_t length() const { return entry.length; }
  void set_length(std::uint32_t v) { entry.length = v; }
  // The four tag characters in file order ("OS/2").
  String TAGLINE() const;

  // Reads the table from the file; the base reads nothing but checks the table's range.
  virtual void Load(TTF_File& font);
  // Puts the table at offset in the output and returns the offset behind it. The base
  // copies the table's bytes (or the replacement bytes set by the subsetter) padded with
  // zeros to a multiple of 4.
  virtual std::uint32_t Save(const TTF_File& font, TBytes& out, std::uint32_t offset);

  // Raises unless the table lies inside the file.
  void CheckRange(const TTF_File& font) const;

  // Writes the entry as a big-endian directory record; returns the address behind it.
  Byte* StoreDescriptor(Byte* descriptor_ptr) const;

  // The table checksum of its bytes in the file (or of the replacement bytes): the
  // big-endian words summed modulo 2^32, a last partial word padded with zeros.
  std::uint32_t CalcChecksum(const TTF_File& font) const;
  static std::uint32_t CalcChecksum(const Byte* p, std::size_t length);

  // New contents that replace the table's bytes in the output ('glyf' and 'loca').
  void SetReplacement(TBytes bytes);
  bool HasReplacement() const { return has_replacement; }

  TableEntry entry;

 protected:
  // Makes sure the output holds size bytes from offset.
  static Byte* Room(TBytes& out, std::uint32_t offset, std::uint32_t size);
  // Raises unless the table is at least n bytes long.
  void NeedLength(std::uint32_t n) const;
  // Raises unless the table lies inside the file and is at least n bytes long; returns the
  // table's first byte.
  Byte* Data(const TTF_File& font, std::uint32_t n) const;

  TBytes replacement;
  bool has_replacement = false;
};
