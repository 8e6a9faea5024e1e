/*
 * Reads one font's directory and tables from a file buffer and builds a smaller font with only the
 * wanted outlines. PrepareFont has to run first: it fills ListOfTables, which owns the table
 * objects, and the typed pointers into it. PackFont extends the keep list by the components of
 * composite glyphs, sets new outline and location data as replacements, lets each table write
 * itself, and fills in the directory and checksums last. After that the table entries describe the
 * output and no longer the source.
 */
#include "report/export/frxTrueTypeFont.h"

#include <algorithm>
#include <cstring>
#include <string>

TrueTypeFont::TrueTypeFont(TTF_File bgn, std::uint32_t font, ChecksumFaultAction action)
    : beginfile_ptr(bgn), checksum_action(action), selector_ptr(font) {}

TrueTypeFont::~TrueTypeFont() = default;

void TrueTypeFont::AddCharacterToKeepList(std::uint16_t ch) {
  // The list is public and PackFont empties it, so the marks may be out of date here. With 0x10000
  // flags, any 16-bit id is a valid index.
  if (marked_count_ != ListOfUsedGlyphs.size() || used_mark_.empty()) {
    used_mark_.assign(0x10000, false);
    for (std::uint16_t g : ListOfUsedGlyphs) used_mark_[g] = true;
    marked_count_ = ListOfUsedGlyphs.size();
  }
  if (used_mark_[ch]) return;
  used_mark_[ch] = true;
  ListOfUsedGlyphs.push_back(ch);
  ++marked_count_;
}

void TrueTypeFont::set_UsedGlyphs(const std::vector<std::int64_t>& glyphs) {
  // The new list is built aside and moved in at the end, so a value out of range raises with the
  // old keep list still intact.
  std::vector<std::uint16_t> list;
  std::vector<bool> seen(0x10000, false);
  for (std::int64_t g : glyphs) {
    if (g < 0 || g > 0xFFFF) throw Exception("Format errir");
    if (seen[std::size_t(g)]) continue;
    seen[std::size_t(g)] = true;
    list.push_back(static_cast<std::uint16_t>(g));
  }
  ListOfUsedGlyphs = std::move(list);
  used_mark_ = std::move(seen);
  marked_count_ = ListOfUsedGlyphs.size();
}

String TrueTypeFont::Name(std::uint16_t id) const {
  return name_table ? name_table->get_Item(beginfile_ptr, id) : String();
}

namespace {
// Makes the table object of the tag's class from the plain record.
std::unique_ptr<TrueTypeTable> MakeTable(const TrueTypeTable& plain) {
  // The class chosen here for a tag is the one LoadTables must ask for, because Find casts to it.
  // Tags without a class of their own are copied as plain bytes.
  switch (plain.tag()) {
    case TTF_Tag("OS/2"): return std::make_unique<OS2WindowsMetricsClass>(plain);
    case TTF_Tag("GSUB"): return std::make_unique<GlyphSubstitutionClass>(plain);
    case TTF_Tag("loca"): return std::make_unique<IndexToLocationClass>(plain);
    case TTF_Tag("hhea"): return std::make_unique<HorizontalHeaderClass>(plain);
    case TTF_Tag("head"): return std::make_unique<FontHeaderClass>(plain);
    case TTF_Tag("name"): return std::make_unique<NameTableClass>(plain);
    case TTF_Tag("glyf"): return std::make_unique<GlyphTableClass>(plain);
    case TTF_Tag("kern"): return std::make_unique<KerningTableClass>(plain);
    case TTF_Tag("cmap"): return std::make_unique<CmapTableClass>(plain);
    case TTF_Tag("prep"): return std::make_unique<PreProgramClass>(plain);
    case TTF_Tag("maxp"): return std::make_unique<MaximumProfileClass>(plain);
    case TTF_Tag("post"): return std::make_unique<PostScriptClass>(plain);
    case TTF_Tag("hmtx"): return std::make_unique<HorizontalMetrixClass>(plain);
    default: return std::make_unique<TrueTypeTable>(plain);
  }
}

template <class T>
T* Find(std::map<TablesID, std::unique_ptr<TrueTypeTable>>& tables, const char (&tag)[5]) {
  // The cast is unchecked: T has to be the class that MakeTable creates for this tag.
  auto it = tables.find(TTF_Tag(tag));
  return it == tables.end() ? nullptr : static_cast<T*>(it->second.get());
}

// The table of a tag the font cannot do without; raises `missing` when it is not there.
template <class T>
T* Require(std::map<TablesID, std::unique_ptr<TrueTypeTable>>& tables, const char (&tag)[5],
           const char* missing) {
  T* table = Find<T>(tables, tag);
  if (!table) throw Exception(missing);
  return table;
}
}  // namespace

void TrueTypeFont::ReadDirectory(const std::vector<TablesID>& skip_list) {
  const TTF_File& f = beginfile_ptr;
  f.Need(selector_ptr, 12, "the table directory");
  dir.sfntversion = f.U32(selector_ptr);
  dir.numTables = f.U16(selector_ptr + 4);
  dir.searchRange = f.U16(selector_ptr + 6);
  dir.entrySelector = f.U16(selector_ptr + 8);
  dir.rangeShift = f.U16(selector_ptr + 10);
  // The number of records is known only after the 12-byte header was read, hence a second check;
  // 20 tables need 320 more bytes.
  f.Need(std::uint64_t(selector_ptr) + 12, 16ull * dir.numTables, "the table directory");
  ListOfTables.clear();
  for (std::uint16_t i = 0; i < dir.numTables; ++i) {
    TrueTypeTable plain(f.data + selector_ptr + 12 + 16u * i);
    // Skipped tags are passed over before the range check, so a skipped table with a bad range
    // does not stop the font.
    if (std::find(skip_list.begin(), skip_list.end(), plain.tag()) != skip_list.end()) continue;
    plain.CheckRange(f);
    if (ListOfTables.count(plain.tag())) {
      TTF_Log(u"Font format error: the table '" + plain.TAGLINE() +
              u"' appears twice; the later one is left out");
      continue;
    }
    ListOfTables.emplace(plain.tag(), MakeTable(plain));
  }
  dir.numTables = static_cast<std::uint16_t>(ListOfTables.size());
}

// The order matters: 'head' comes before 'loca', whose loader is given the font header, and 'hhea'
// before 'hmtx', which is given its metric count. A table fetched with Require raises when
// missing; one fetched with Find leaves a null pointer, which later code has to test.
void TrueTypeFont::LoadTables() {
  TTF_File& f = beginfile_ptr;
  auto& t = ListOfTables;
  font_header = Require<FontHeaderClass>(t, "head", "FontHeader not found.");
  font_header->Load(f);
  profile = Require<MaximumProfileClass>(t, "maxp", "MaximuProfile not found.");
  profile->Load(f);
  horizontal_header = Require<HorizontalHeaderClass>(t, "hhea", "HorizontalHeader not found.");
  horizontal_header->Load(f);
  postscript = Find<PostScriptClass>(t, "post");
  if (postscript) postscript->Load(f);
  windows_metrix = Require<OS2WindowsMetricsClass>(t, "OS/2", "OS2WindowsMetrics table not found.");
  windows_metrix->Load(f);
  index_to_location = Require<IndexToLocationClass>(t, "loca", "IndexToLocation not found.");
  index_to_location->LoadIndexToLocation(f, *font_header);
  cmap_table = Require<CmapTableClass>(t, "cmap", "CMAP not found.");
  cmap_table->LoadCmapTable(f);
  name_table = Require<NameTableClass>(t, "name", "Name not found.");
  name_table->Load(f);
  glyph_table = Require<GlyphTableClass>(t, "glyf", "Glyphs not found.");
  glyph_table->Load(f);
  kerning_table = Find<KerningTableClass>(t, "kern");
  if (kerning_table) kerning_table->Load(f);
  gsub_table = Find<GlyphSubstitutionClass>(t, "GSUB");
  if (gsub_table) gsub_table->Load(f);
  preprogram_table = Find<PreProgramClass>(t, "prep");
  if (preprogram_table) preprogram_table->Load(f);
  horizontal_metrix_table = Find<HorizontalMetrixClass>(t, "hmtx");
  if (horizontal_metrix_table) {
    // The 'hmtx' table does not state how many full metrics it holds, so the count is handed over
    // before loading.
    horizontal_metrix_table->NumberOfMetrics = horizontal_header->NumberOfHMetrics();
    horizontal_metrix_table->Load(f);
  }
}

void TrueTypeFont::CheckChecksums() {
  checksum_faults.clear();
  if (checksum_action == IgnoreChecksum) return;
  for (auto& [id, table] : ListOfTables) {
    const std::uint32_t computed = table->CalcChecksum(beginfile_ptr);
    if (computed == table->checkSum()) continue;
    const String message = u"Table ID \"" + table->TAGLINE() + u"\" checksum error." +
                           Utf8ToString(std::to_string(computed)) + u" " +
                           Utf8ToString(std::to_string(table->checkSum()));
    // ThrowException ends at the first mismatch in map order, while Warn goes on and collects each
    // one.
    if (checksum_action == ThrowException) throw Exception(message);
    checksum_faults.push_back(message);
  }
}

void TrueTypeFont::PrepareFont(const std::vector<TablesID>& skip_list) {
  // ReadDirectory destroys the old table objects, so the pointers into them are cleared first. If
  // loading then raises before 'glyf' is reached, glyph_table is still null and PackFont refuses
  // the font.
  font_header = nullptr;
  profile = nullptr;
  horizontal_header = nullptr;
  postscript = nullptr;
  windows_metrix = nullptr;
  index_to_location = nullptr;
  cmap_table = nullptr;
  name_table = nullptr;
  glyph_table = nullptr;
  kerning_table = nullptr;
  gsub_table = nullptr;
  preprogram_table = nullptr;
  horizontal_metrix_table = nullptr;
  ReadDirectory(skip_list);
  LoadTables();
  CheckChecksums();
}

std::uint32_t TrueTypeFont::GlyphLocation(std::uint16_t id, std::uint32_t& size) const {
  std::uint32_t location = 0;
  size = index_to_location->GetGlyph(id, *font_header, location);
  // The size is compared with the room left, since location + size could overflow 32 bits. In a
  // table of 100 bytes, location 90 with size 20 fails because 20 > 10.
  if (location > glyph_table->length() || size > glyph_table->length() - location)
    TTF_FormatError("the outline of glyph " + std::to_string(id) +
                    " lies outside the 'glyf' table");
  return location;
}

namespace {
// Limits the recursion of AddGlyph: the starting glyph has depth 0, so 16 nested levels, 0 to 15,
// are accepted.
constexpr int kMaxComponentDepth = 16;
}

// Keeps a glyph after keeping its components, depth first. on_path marks the ids from the starting
// glyph down to this one, so meeting one of them again is a cycle; kept marks finished ids, which
// are not walked twice. If glyph 5 uses 7 and 7 uses 5, the call for 7 finds on_path[5] set and
// raises.
void TrueTypeFont::AddGlyph(std::uint16_t id, int depth, std::vector<bool>& kept,
                            std::vector<bool>& on_path) {
  std::uint32_t size = 0;
  const std::uint32_t location = GlyphLocation(id, size);
  // A glyph without an outline, such as a space, has no components and nothing to copy. It stays
  // unmarked and still gets an empty 'loca' entry.
  if (size == 0) return;
  on_path[id] = true;
  for (std::uint16_t c : glyph_table->CheckGlyph(beginfile_ptr, location, size)) {
    if (c >= kept.size())
      TTF_FormatError("glyph " + std::to_string(id) + " uses the missing glyph " +
                      std::to_string(c));
    if (on_path[c])
      TTF_FormatError("composite glyph " + std::to_string(id) + " contains itself");
    if (kept[c]) continue;
    if (depth + 1 >= kMaxComponentDepth)
      TTF_FormatError("composite glyph " + std::to_string(id) + " is nested too deeply");
    AddGlyph(c, depth + 1, kept, on_path);
  }
  on_path[id] = false;
  kept[id] = true;
}

TBytes TrueTypeFont::PackFont() {
  if (!glyph_table || !index_to_location || !profile || !font_header)
    throw Exception("The font is not prepared");
  const TTF_File& f = beginfile_ptr;
  const std::uint32_t numGlyphs = profile->max_profile.numGlyphs;
  // A glyph's data runs from its own 'loca' entry to the next one, so the last glyph needs one
  // entry more.
  if (index_to_location->Count(*font_header) < std::size_t(numGlyphs) + 1)
    TTF_FormatError("'loca' holds fewer entries than the " + std::to_string(numGlyphs) +
                    " glyphs need");

  // 1. Output order: by source offset, then by tag (empty tables may share an offset).
  std::vector<TrueTypeTable*> order;
  for (auto& [id, table] : ListOfTables) order.push_back(table.get());
  std::stable_sort(order.begin(), order.end(), [](TrueTypeTable* a, TrueTypeTable* b) {
    if (a->offset() != b->offset()) return a->offset() < b->offset();
    // Tags are held with the first byte lowest; swapping the bytes makes the numeric order the
    // alphabetical one.
    return SwapUInt32(a->tag()) < SwapUInt32(b->tag());
  });

  // 2. The glyphs to keep: the keep list ascending, then glyph 0, with their components.
  std::vector<std::uint16_t> keep = ListOfUsedGlyphs;
  ListOfUsedGlyphs.clear();
  std::sort(keep.begin(), keep.end());
  // Glyph 0 is the shape shown for characters the font lacks, so it is kept even with an empty
  // keep list.
  keep.push_back(0);
  std::vector<bool> kept(numGlyphs, false), on_path(numGlyphs, false);
  // Ids beyond the font's glyph count are dropped without an error, and a glyph already kept as a
  // component is not walked again.
  for (std::uint16_t g : keep)
    if (g < numGlyphs && !kept[g]) AddGlyph(g, 0, kept, on_path);

  // 3. The kept glyphs' data and the new 'loca' (dropped glyphs keep their ids, empty).
  const bool short_format = font_header->font_header.indexToLocFormat == 0;
  const std::size_t loca_count = index_to_location->Count(*font_header);
  TBytes glyphs, loca(loca_count * (short_format ? 2 : 4));
  std::uint32_t v = 0;
  // Writes the running offset v as entry i. The short format stores half the offset, so 300 is
  // written as 150.
  auto put_loca = [&](std::size_t i) {
    if (short_format)
      TTF_PutU16(loca.data() + 2 * i, static_cast<std::uint16_t>(v / 2));
    else
      TTF_PutU32(loca.data() + 4 * i, v);
  };
  // Each id gets the offset reached before its own data is added. If glyphs 0 and 2 of three are
  // kept with 40 and 60 bytes, the entries are 0, 40, 40 and, from the loop below, 100, which
  // leaves glyph 1 with length 0.
  for (std::uint32_t g = 0; g < numGlyphs; ++g) {
    put_loca(g);
    if (!kept[g]) continue;
    std::uint32_t size = 0;
    const std::uint32_t location = GlyphLocation(static_cast<std::uint16_t>(g), size);
    const Byte* src = f.data + glyph_table->glyph_table_ptr + location;
    glyphs.insert(glyphs.end(), src, src + size);
    v += size;
  }
  // The first entry written here ends the last glyph; surplus entries repeat the same end offset.
  for (std::size_t i = numGlyphs; i < loca_count; ++i) put_loca(i);
  // SetReplacement changes the table's length, which GlyphLocation checks against, so it must wait
  // until the outlines have been copied.
  glyph_table->SetReplacement(std::move(glyphs));
  index_to_location->SetReplacement(std::move(loca));

  // 4. The tables behind the directory, 4-aligned, in source order.
  TBytes out;
  std::uint64_t estimate = 12 + 16ull * order.size();
  for (TrueTypeTable* t : order) estimate += (std::uint64_t(t->length()) + 3) & ~3ull;
  // This only saves regrowth and need not be exact, as Room enlarges the buffer when a table needs
  // more.
  out.reserve(estimate + 96);
  // The first table follows the header and the records: with 10 tables it starts at 12 + 160 =
  // 172.
  std::uint32_t pos = 12 + 16u * static_cast<std::uint32_t>(order.size());
  out.resize(pos, 0);
  for (TrueTypeTable* t : order) {
    // The checksum pass and the directory below take the table's new place from its entry, so each
    // Save has to store the offset there.
    pos = t->Save(f, out, pos);
    if (pos % 4) throw Exception("Align error");
  }
  // Brings the output to the exact end of the last table, because the final sum runs over
  // out.size().
  out.resize(pos, 0);

  // Tables written from their fields ('post' as format 3.0, a shorter 'OS/2', zero padding)
  // get the checksum of what was written, so that the output's directory is right.
  for (TrueTypeTable* t : order)
    t->set_checkSum(TrueTypeTable::CalcChecksum(out.data() + t->offset(), t->length()));

  // 5. The directory, sorted by tag.
  TTF_PutU32(out.data(), dir.sfntversion);
  TTF_PutU16(out.data() + 4, static_cast<std::uint16_t>(order.size()));
  TTF_PutU16(out.data() + 6, dir.searchRange);
  TTF_PutU16(out.data() + 8, dir.entrySelector);
  TTF_PutU16(out.data() + 10, dir.rangeShift);
  std::vector<TrueTypeTable*> by_tag = order;
  // The format wants the records ascending by tag, whereas the data stays in source order, so a
  // second list is sorted.
  std::sort(by_tag.begin(), by_tag.end(), [](TrueTypeTable* a, TrueTypeTable* b) {
    return SwapUInt32(a->tag()) < SwapUInt32(b->tag());
  });
  Byte* record = out.data() + 12;
  for (TrueTypeTable* t : by_tag) record = t->StoreDescriptor(record);

  // 6. The whole font's checksum goes into the head table.
  const std::uint32_t sum = TrueTypeTable::CalcChecksum(out.data(), out.size());
  font_header->SaveFontHeader(out, 0xB1B0AFBAu - sum);
  return out;
}

void TrueTypeFont::GetOutlineTextMetrics(OutlineTextMetric& metric) const {
  if (!windows_metrix || !horizontal_header || !font_header)
    throw Exception("The font is not prepared");
  const OS2WindowsMetrics& os2 = windows_metrix->win_metrix;
  metric = OutlineTextMetric();
  metric.tmHeight = Integer(os2.usWinAscent) + os2.usWinDescent;
  metric.tmAscent = os2.usWinAscent;
  metric.tmDescent = os2.usWinDescent;
  metric.tmAveCharWidth = os2.xAvgCharWidth;
  metric.tmMaxCharWidth = horizontal_header->MaxWidth();
  metric.tmFirstChar = os2.usFirstCharIndex;
  metric.tmLastChar = os2.usLastCharIndex;
  metric.tmDefaultChar = os2.usDefaultChar;
  metric.tmBreakChar = os2.usBreakChar;
  std::memcpy(metric.otmPanoseNumber, os2.panose, 10);
  // Converts 16.16 fixed point to tenths of a degree, cutting off the rest: -819200 is -12.5
  // degrees and gives -125.
  metric.otmItalicAngle =
      postscript ? Integer(double(postscript->ItalicAngle()) / 65536.0 * 10.0) : 0;
  metric.otmEMSquare = font_header->unitsPerEm();
  metric.otmAscent = horizontal_header->Ascender();
  metric.otmDescent = horizontal_header->Descender();
  // The target field is unsigned, so a negative gap is reported as 0 and not as a huge number.
  metric.otmLineGap =
      horizontal_header->LineGap() < 0 ? 0u : std::uint32_t(horizontal_header->LineGap());
  metric.otmpFamilyName = Name(1);
  metric.otmpFullName = Name(4);
}
