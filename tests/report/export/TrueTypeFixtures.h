#pragma once
// Font fixtures for the TrueType tests: installed fonts read as bytes, a table-level editor
// that writes an sfnt file or a 'ttcf' collection again (with correct table checksums), a
// 'name' table writer, and FreeType as the independent reader of what the subsetter writes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "report/export/TTFHelpers.h"
#include "report/export/frxTrueTypeTable.h"

namespace ttf_test {

inline const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kLiberationBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

inline TBytes ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message of the exception f raises, or "(no error)".
inline std::string ErrorMessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "(no error)";
}

struct Table {
  std::string tag;
  TBytes data;
};

inline std::uint16_t GetU16(const TBytes& b, std::size_t at) { return TTF_GetU16(b.data() + at); }
inline std::uint32_t GetU32(const TBytes& b, std::size_t at) { return TTF_GetU32(b.data() + at); }
inline void PutU16(TBytes& b, std::size_t at, std::uint16_t v) { TTF_PutU16(b.data() + at, v); }
inline void PutU32(TBytes& b, std::size_t at, std::uint32_t v) { TTF_PutU32(b.data() + at, v); }

// The tables of the font whose offset table is at `at`, in source offset order.
inline std::vector<Table> ParseFont(const TBytes& file, std::size_t at = 0) {
  std::vector<std::pair<std::uint32_t, Table>> list;
  const std::uint16_t n = GetU16(file, at + 4);
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::size_t rec = at + 12 + 16 * i;
    Table t;
    t.tag.assign(reinterpret_cast<const char*>(file.data() + rec), 4);
    const std::uint32_t off = GetU32(file, rec + 8), len = GetU32(file, rec + 12);
    t.data.assign(file.begin() + off, file.begin() + off + len);
    list.emplace_back(off, std::move(t));
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Table> tables;
  for (auto& [off, t] : list) tables.push_back(std::move(t));
  return tables;
}

inline Table* FindTable(std::vector<Table>& tables, const std::string& tag) {
  for (Table& t : tables)
    if (t.tag == tag) return &t;
  return nullptr;
}

inline void RemoveTable(std::vector<Table>& tables, const std::string& tag) {
  tables.erase(std::remove_if(tables.begin(), tables.end(),
                              [&](const Table& t) { return t.tag == tag; }),
               tables.end());
}

// Writes the fonts (each a table list, data in list order) as one file: a single font when
// there is one and collection is false, else a 'ttcf' collection of the given version. The
// directory is in list order (tests that need it sorted sort the list); checksums are right,
// with the head's adjustment counted as 0.
inline TBytes BuildFonts(std::vector<std::vector<Table>> fonts, bool collection = false,
                         std::uint32_t version = 0x00010000, std::uint32_t sfnt = 0x00010000) {
  TBytes out;
  std::size_t header = collection ? 12 + 4 * fonts.size() : 0;
  std::size_t dirs = header;
  std::vector<std::size_t> dir_at;
  for (auto& f : fonts) {
    dir_at.push_back(dirs);
    dirs += 12 + 16 * f.size();
  }
  out.assign((dirs + 3) & ~std::size_t(3), 0);
  if (collection) {
    std::memcpy(out.data(), "ttcf", 4);
    PutU32(out, 4, version);
    PutU32(out, 8, static_cast<std::uint32_t>(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i)
      PutU32(out, 12 + 4 * i, static_cast<std::uint32_t>(dir_at[i]));
  }
  for (std::size_t fi = 0; fi < fonts.size(); ++fi) {
    auto& f = fonts[fi];
    const std::size_t d = dir_at[fi];
    PutU32(out, d, sfnt);
    PutU16(out, d + 4, static_cast<std::uint16_t>(f.size()));
    for (std::size_t i = 0; i < f.size(); ++i) {
      Table& t = f[i];
      if (t.tag == "head" && t.data.size() >= 12) PutU32(t.data, 8, 0);
      const std::size_t off = out.size();
      out.insert(out.end(), t.data.begin(), t.data.end());
      out.resize((out.size() + 3) & ~std::size_t(3), 0);
      const std::size_t rec = d + 12 + 16 * i;
      std::memcpy(out.data() + rec, t.tag.data(), 4);
      PutU32(out, rec + 4, TrueTypeTable::CalcChecksum(t.data.data(), t.data.size()));
      PutU32(out, rec + 8, static_cast<std::uint32_t>(off));
      PutU32(out, rec + 12, static_cast<std::uint32_t>(t.data.size()));
    }
  }
  return out;
}

struct NameRecord {
  std::uint16_t platform, encoding, language, id;
  String text;  // UTF-16BE for platforms 0 and 3, Latin-1 bytes for platform 1
};

inline TBytes MakeNameTable(const std::vector<NameRecord>& records) {
  TBytes storage, out(6 + 12 * records.size(), 0);
  PutU16(out, 2, static_cast<std::uint16_t>(records.size()));
  PutU16(out, 4, static_cast<std::uint16_t>(out.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const NameRecord& r = records[i];
    const std::size_t at = 6 + 12 * i, start = storage.size();
    for (Char c : r.text) {
      if (r.platform != 1) storage.push_back(static_cast<Byte>(c >> 8));
      storage.push_back(static_cast<Byte>(c));
    }
    PutU16(out, at, r.platform);
    PutU16(out, at + 2, r.encoding);
    PutU16(out, at + 4, r.language);
    PutU16(out, at + 6, r.id);
    PutU16(out, at + 8, static_cast<std::uint16_t>(storage.size() - start));
    PutU16(out, at + 10, static_cast<std::uint16_t>(start));
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

// A full name for Windows Unicode records (ids 1, 3 and 4 from the given texts).
inline TBytes WindowsNames(const String& family, const String& full) {
  return MakeNameTable({{3, 1, 0x409, 1, family}, {3, 1, 0x409, 3, full}, {3, 1, 0x409, 4, full}});
}

// FreeType over a memory font.
class FreeTypeFace {
 public:
  FreeTypeFace(const TBytes& bytes, long index = 0) : FData(bytes) {
    FT_Init_FreeType(&FLib);
    FError = FT_New_Memory_Face(FLib, FData.data(), static_cast<FT_Long>(FData.size()), index,
                                &FFace);
  }
  ~FreeTypeFace() {
    if (!FError) FT_Done_Face(FFace);
    FT_Done_FreeType(FLib);
  }
  bool Ok() const { return FError == 0; }
  long NumGlyphs() const { return FFace->num_glyphs; }
  // One of the tables FreeType parsed itself (FT_SFNT_HEAD, FT_SFNT_OS2 ...).
  template <class T>
  const T* Sfnt(FT_Sfnt_Tag tag) const {
    return static_cast<const T*>(FT_Get_Sfnt_Table(FFace, tag));
  }
  FT_UInt CharIndex(FT_ULong ch) const { return FT_Get_Char_Index(FFace, ch); }
  // The glyph's outline points in font units (an empty list for no outline).
  std::vector<std::pair<long, long>> Points(FT_UInt glyph) const {
    std::vector<std::pair<long, long>> pts;
    if (FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
      return {{-1, -1}};  // a load error never equals a real outline
    const FT_Outline& o = FFace->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) pts.emplace_back(o.points[i].x, o.points[i].y);
    return pts;
  }

 private:
  TBytes FData;
  FT_Library FLib = nullptr;
  FT_Face FFace = nullptr;
  FT_Error FError = 0;
};

}  // namespace ttf_test
