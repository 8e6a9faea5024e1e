#pragma once
// One TrueType font of a font file or collection: reads its table directory and tables,
// checks the table checksums and packs a subset that keeps only the wanted glyphs' outlines
// (every glyph keeps its id; dropped glyphs have no outline).
#include <map>
#include <memory>
#include <vector>

#include "report/export/frxCmapTableClass.h"
#include "report/export/frxFontHeaderClass.h"
#include "report/export/frxGlyphSubstitutionClass.h"
#include "report/export/frxGlyphTableClass.h"
#include "report/export/frxHorizontalHeaderClass.h"
#include "report/export/frxHorizontalMetrixClass.h"
#include "report/export/frxIndexToLocationClass.h"
#include "report/export/frxKerningTableClass.h"
#include "report/export/frxMaximumProfileClass.h"
#include "report/export/frxNameTableClass.h"
#include "report/export/frxOS2WindowsMetricsClass.h"
#include "report/export/frxPostScriptClass.h"
#include "report/export/frxPreProgramClass.h"
#include "report/export/frxTrueTypeTable.h"

enum ChecksumFaultAction { IgnoreChecksum, ThrowException, Warn };

// The offset table, in host byte order.
struct TableDirectory {
  std::uint32_t sfntversion = 0;
  std::uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
};

// The outline text metrics a font reports (the fields the exports could use).
struct OutlineTextMetric {
  std::uint32_t otmSize = 212;
  Integer tmHeight = 0, tmAscent = 0, tmDescent = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0;
  Char tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  Byte otmPanoseNumber[10] = {};
  Integer otmItalicAngle = 0;  // tenths of a degree
  std::uint32_t otmEMSquare = 0;
  Integer otmAscent = 0, otmDescent = 0;
  std::uint32_t otmLineGap = 0;
  String otmpFamilyName, otmpFullName;
};

class TrueTypeFont : public TTF_Helpers {
 public:
  // bgn: the file the table offsets count from; font: offset of the font's offset table in
  // that file; action: what a table checksum mismatch does.
  TrueTypeFont(TTF_File bgn, std::uint32_t font, ChecksumFaultAction action);
  ~TrueTypeFont() override;

  // Adds a glyph id to the keep list unless it is there.
  void AddCharacterToKeepList(std::uint16_t ch);
  // Replaces the keep list with the distinct values; a value beyond 16 bits raises.
  void set_UsedGlyphs(const std::vector<std::int64_t>& glyphs);
  // The name table (nil before the font is prepared).
  NameTableClass* Names() const { return name_table; }
  // A name of the font by id (1 family, 3 unique, 4 full name); empty when not prepared.
  String Name(std::uint16_t id) const;

  // Reads the directory (leaving out the tags of skip_list), loads the tables and checks
  // their checksums.
  void PrepareFont(const std::vector<TablesID>& skip_list);
  // The subset font's bytes. Consumes the keep list; a font is packed once.
  TBytes PackFont();
  void GetOutlineTextMetrics(OutlineTextMetric& metric) const;

  TTF_File beginfile_ptr;
  ChecksumFaultAction checksum_action;
  CmapTableClass* cmap_table = nullptr;
  TableDirectory dir;
  FontHeaderClass* font_header = nullptr;
  GlyphTableClass* glyph_table = nullptr;
  GlyphSubstitutionClass* gsub_table = nullptr;
  HorizontalHeaderClass* horizontal_header = nullptr;
  HorizontalMetrixClass* horizontal_metrix_table = nullptr;
  IndexToLocationClass* index_to_location = nullptr;
  KerningTableClass* kerning_table = nullptr;
  NameTableClass* name_table = nullptr;
  PostScriptClass* postscript = nullptr;
  MaximumProfileClass* profile = nullptr;
  std::uint32_t selector_ptr;
  OS2WindowsMetricsClass* windows_metrix = nullptr;
  PreProgramClass* preprogram_table = nullptr;
  std::map<TablesID, std::unique_ptr<TrueTypeTable>> ListOfTables;
  std::vector<std::uint16_t> ListOfUsedGlyphs;
  // With Warn: the checksum mismatches of the tables met by the last PrepareFont, each as the
  // message ThrowException would raise. They are kept, not shown: every table was read
  // before the checksums are checked, so a mismatch does not stop the font from being used
  // (fonts in common use carry a 'head' sum taken over their own adjustment field).
  std::vector<String> checksum_faults;

 private:
  // Which ids ListOfUsedGlyphs holds, so adding a glyph is not a search of the list; made
  // again from the list whenever the list's length differs from what was marked.
  std::vector<bool> used_mark_;
  std::size_t marked_count_ = 0;

  void ReadDirectory(const std::vector<TablesID>& skip_list);
  void LoadTables();
  void CheckChecksums();
  void AddGlyph(std::uint16_t id, int depth, std::vector<bool>& kept, std::vector<bool>& on_path);
  std::uint32_t GlyphLocation(std::uint16_t id, std::uint32_t& size) const;
};
