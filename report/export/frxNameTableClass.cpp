/*
 * Looks up strings in the 'name' table. Load checks the record array and the storage start against
 * the table and keeps their file offsets; get_Item then scans the records in file order and must
 * run after it.
 */
#include "report/export/frxNameTableClass.h"

void NameTableClass::Load(TTF_File& font) {
  TTF_Record<false>(Data(font, 6))
      .BE(name_header.TableVersion)
      .BE(name_header.Count)
      .BE(name_header.stringOffset);
  // The header takes 6 bytes and each record 12, so three records need 42.
  if (6u + 12u * name_header.Count > entry.length)
    TTF_FormatError("'name' records exceed the table");
  if (name_header.stringOffset > entry.length)
    TTF_FormatError("'name' string storage lies outside the table");
  namerecord_ptr = entry.offset + 6;
  string_storage_ptr = entry.offset + name_header.stringOffset;
}

String NameTableClass::get_Item(const TTF_File& font, std::uint16_t id) const {
  // Cannot wrap, because Load rejects a stringOffset beyond the table.
  const std::uint32_t storage_len = entry.length - name_header.stringOffset;
  for (std::uint16_t i = 0; i < name_header.Count; ++i) {
    const std::uint32_t rec = namerecord_ptr + 12u * i;
    const std::uint16_t platform = font.U16(rec), encoding = font.U16(rec + 2);
    if (!((platform == 3 && encoding == 1) || platform == 0)) continue;
    if ((font.U16(rec + 6) & 0xFF) != (id & 0xFF)) continue;
    const std::uint32_t len = font.U16(rec + 8), off = font.U16(rec + 10);
    // Only a matching record is checked; a bad one that is skipped does not raise.
    if (off > storage_len || len > storage_len - off)
      TTF_FormatError("'name' record points outside the string storage");
    String s;
    s.reserve(len / 2);
    // Takes whole 2-byte units, so a length of 5 yields two characters and drops the last byte.
    for (std::uint32_t k = 0; k + 1 < len; k += 2)
      s += static_cast<Char>(font.U16(string_storage_ptr + off + k));
    return s;
  }
  return String();
}
