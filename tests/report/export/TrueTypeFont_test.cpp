// The TrueType reader and subsetter against the installed fonts, a real collection and
// edited copies, with FreeType reading every subset.
#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/Graphics.h"
#include "report/export/frxTrueTypeCollection.h"
#include "tests/report/export/TrueTypeFixtures.h"

using namespace ttf_test;

namespace {

struct Subset {
  TBytes source;  // the source file as it was read (before the reader zeroes adjustments)
  TBytes output;
};

Subset Pack(const TBytes& file, const std::vector<std::uint16_t>& glyphs, Integer face = 0) {
  Subset s{file, {}};
  TBytes work = file;
  TrueTypeCollection c;
  c.Initialize(work.data(), work.size());
  s.output = c.PackFont(face, glyphs);
  return s;
}

std::string PackError(TBytes file, const std::vector<std::uint16_t>& glyphs = {36}) {
  return ErrorMessageOf([&] { Pack(file, glyphs); });
}

std::vector<std::string> Tags(const TBytes& font) {
  std::vector<std::string> tags;
  for (std::uint16_t i = 0; i < GetU16(font, 4); ++i)
    tags.emplace_back(reinterpret_cast<const char*>(font.data() + 12 + 16 * i), 4);
  return tags;
}

std::uint32_t RecordField(const TBytes& font, const std::string& tag, int field) {
  for (std::uint16_t i = 0; i < GetU16(font, 4); ++i)
    if (std::memcmp(font.data() + 12 + 16 * i, tag.data(), 4) == 0)
      return GetU32(font, 12 + 16 * i + 4 * field);
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// Checks the subset against the source with FreeType: same glyph count; every wanted glyph
// and glyph 0 has the source's outline; every other glyph either keeps its source outline
// (a component) or has none. Returns the glyphs that kept an outline.
std::set<FT_UInt> CheckWithFreeType(const Subset& s, const std::vector<std::uint16_t>& wanted,
                                    long face = 0) {
  FreeTypeFace src(s.source, face), out(s.output);
  EXPECT_TRUE(src.Ok());
  EXPECT_TRUE(out.Ok()) << "FreeType does not load the subset";
  if (!src.Ok() || !out.Ok()) return {};
  EXPECT_EQ(out.NumGlyphs(), src.NumGlyphs());
  std::set<FT_UInt> outlined;
  for (FT_UInt g = 0; g < FT_UInt(src.NumGlyphs()); ++g) {
    const auto pts = out.Points(g);
    if (!pts.empty()) {
      EXPECT_EQ(pts, src.Points(g)) << "glyph " << g;
      outlined.insert(g);
    }
  }
  for (std::uint16_t g : wanted) EXPECT_EQ(out.Points(g), src.Points(g)) << "wanted glyph " << g;
  EXPECT_EQ(out.Points(0), src.Points(0));
  return outlined;
}

std::vector<std::uint16_t> GlyphsOf(const TBytes& file, const std::u32string& text, long face = 0) {
  FreeTypeFace f(file, face);
  std::vector<std::uint16_t> glyphs;
  for (char32_t c : text) glyphs.push_back(static_cast<std::uint16_t>(f.CharIndex(c)));
  return glyphs;
}

}  // namespace

TEST(TrueTypeSubset, KeepsGlyphsAndTheirIdsForGlyphs36And68) {
  const Subset s = Pack(ReadFontFile(kLiberationSans), {68, 36});
  const auto outlined = CheckWithFreeType(s, {36, 68});
  EXPECT_EQ(outlined, (std::set<FT_UInt>{0, 36, 68}));
  EXPECT_LT(s.output.size(), s.source.size() / 2);
}

// Accented letters are composites, many of DejaVu's nested two levels deep: every component
// at any depth must come along, or FreeType draws the letter with parts missing.
TEST(TrueTypeSubset, CompositesAtAnyDepthKeepTheirOutlines) {
  struct Case {
    const char* file;
    std::u32string text;
  };
  const Case cases[] = {
      {kLiberationSans, U"Hello, W\u00f6rld \u00c5\u00e9\u01fa\u0151"},
      {kDejaVuSans, U"Gr\u00fc\u00dfe \u01fa\u01fb\u1ea4\u1ec7\u0419\u0401 \u03ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TBytes file = ReadFontFile(c.file);
    const auto wanted = GlyphsOf(file, c.text);
    const Subset s = Pack(file, wanted);
    const auto outlined = CheckWithFreeType(s, wanted);
    // Something was dropped: a letter that is neither wanted nor a component.
    EXPECT_EQ(outlined.count(GlyphsOf(file, U"Z")[0]), 0u);
    EXPECT_GT(outlined.size(), std::set<std::uint16_t>(wanted.begin(), wanted.end()).size());
  }
  // Glyph 267 of DejaVu Sans is a composite whose component 638 is a composite itself.
  const TBytes dejavu = ReadFontFile(kDejaVuSans);
  const auto outlined = CheckWithFreeType(Pack(dejavu, {267}), {267});
  EXPECT_GE(outlined.size(), 4u);
}

TEST(TrueTypeSubset, LayoutChecksumAndDroppedTables) {
  // Liberation Sans with the tables the subset leaves out added.
  auto tables = ParseFont(ReadFontFile(kLiberationSans));
  for (const char* tag : {"EBLC", "EBDT", "hdmx", "VDMX", "DSIG"})
    tables.push_back({tag, TBytes(10, 7)});
  const Subset s = Pack(BuildFonts({tables}), {36, 68});
  const auto tags = Tags(s.output);
  for (const char* tag : {"EBLC", "EBDT", "hdmx", "VDMX", "DSIG"})
    EXPECT_EQ(std::count(tags.begin(), tags.end(), tag), 0) << tag;
  EXPECT_EQ(tags.size(), tables.size() - 5);
  auto sorted = tags;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(tags, sorted) << "directory sorted by tag";
  // Data follow the source order (the fixture wrote them in list order).
  std::vector<std::uint32_t> offsets;
  for (const Table& t : tables)
    if (std::count(tags.begin(), tags.end(), t.tag)) offsets.push_back(RecordField(s.output, t.tag, 2));
  EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
  EXPECT_EQ(offsets.front(), 12 + 16 * tags.size());
  // The whole font sums to the constant; every table's recorded checksum is right (the head
  // counted with a zero adjustment).
  ASSERT_EQ(s.output.size() % 4, 0u);
  EXPECT_EQ(TrueTypeTable::CalcChecksum(s.output.data(), s.output.size()), 0xB1B0AFBAu);
  for (const auto& tag : tags) {
    TBytes table(s.output.begin() + RecordField(s.output, tag, 2),
                 s.output.begin() + RecordField(s.output, tag, 2) + RecordField(s.output, tag, 3));
    if (tag == "head") PutU32(table, 8, 0);
    EXPECT_EQ(TrueTypeTable::CalcChecksum(table.data(), table.size()), RecordField(s.output, tag, 1))
        << tag;
  }
  // 'post' goes out as format 3.0 in 32 bytes.
  EXPECT_EQ(RecordField(s.output, "post", 3), 32u);
  EXPECT_EQ(GetU32(s.output, RecordField(s.output, "post", 2)), 0x00030000u);
  CheckWithFreeType(s, {36, 68});
}

// DejaVu's OS/2 table is version 1 with 86 bytes: it keeps its length and its bytes, and the
// tables behind it are not overwritten.
TEST(TrueTypeSubset, ShortOS2TableKeepsItsLength) {
  const TBytes file = ReadFontFile(kDejaVuSans);
  const Subset s = Pack(file, {36});
  EXPECT_EQ(RecordField(s.output, "OS/2", 3), 86u);
  auto tables = ParseFont(file);
  const TBytes& src_os2 = FindTable(tables, "OS/2")->data;
  EXPECT_TRUE(std::equal(src_os2.begin(), src_os2.end(),
                         s.output.begin() + RecordField(s.output, "OS/2", 2)));
  CheckWithFreeType(s, {36});
}

// The tables read into fields and written back from them come out with the source's bytes:
// 'head' (but its adjustment), 'hhea', 'maxp', 'OS/2', and 'post' (but its version) within
// its 32-byte header.
TEST(TrueTypeSubset, RecordTablesKeepTheirBytes) {
  struct Case {
    const char* tag;
    std::size_t skip_at, skip_len;  // bytes the subsetter rewrites on purpose
    std::size_t length;             // bytes compared; 0 for the whole table
  };
  const Case cases[] = {
      {"head", 8, 4, 0}, {"hhea", 0, 0, 0}, {"maxp", 0, 0, 0}, {"OS/2", 0, 0, 0}, {"post", 0, 4, 32},
  };
  for (const char* path : {kLiberationSans, kDejaVuSans}) {
    const Subset s = Pack(ReadFontFile(path), {36, 68});
    auto tables = ParseFont(s.source);
    for (const Case& c : cases) {
      TBytes want = FindTable(tables, c.tag)->data;
      if (c.length) want.resize(c.length);
      const std::uint32_t at = RecordField(s.output, c.tag, 2);
      ASSERT_LE(at + want.size(), s.output.size()) << path << " " << c.tag;
      TBytes got(s.output.begin() + at, s.output.begin() + at + want.size());
      std::fill_n(want.begin() + c.skip_at, c.skip_len, 0);
      std::fill_n(got.begin() + c.skip_at, c.skip_len, 0);
      EXPECT_EQ(got, want) << path << " " << c.tag;
    }
  }
}

TEST(TrueTypeSubset, ShortLocaFormat) {
  // A short-format font: the subset of Liberation Sans (small 'glyf') with its 'loca'
  // rewritten in half-offsets.
  const Subset first = Pack(ReadFontFile(kLiberationSans), {36, 37, 38, 68, 69, 70});
  auto tables = ParseFont(first.output);
  Table* loca = FindTable(tables, "loca");
  Table* head = FindTable(tables, "head");
  TBytes shortLoca;
  for (std::size_t i = 0; i + 3 < loca->data.size(); i += 4) {
    const std::uint32_t v = GetU32(loca->data, i);
    ASSERT_EQ(v % 2, 0u);
    shortLoca.push_back(static_cast<Byte>((v / 2) >> 8));
    shortLoca.push_back(static_cast<Byte>(v / 2));
  }
  loca->data = shortLoca;
  PutU16(head->data, 50, 0);
  const TBytes shortFont = BuildFonts({tables});
  const Subset s = Pack(shortFont, {37, 69});
  const std::uint32_t locaAt = RecordField(s.output, "loca", 2), locaLen = RecordField(s.output, "loca", 3);
  EXPECT_EQ(locaLen, shortLoca.size());
  EXPECT_EQ(GetU16(s.output, locaAt + locaLen - 2) * 2u, RecordField(s.output, "glyf", 3));
  const auto outlined = CheckWithFreeType(s, {37, 69});
  EXPECT_EQ(outlined, (std::set<FT_UInt>{0, 37, 69}));
}

TEST(TrueTypeSubset, RealCollectionByFaceIndex) {
  const TBytes file = ReadFontFile(kZenHei);
  ASSERT_FALSE(file.empty()) << "fonts-wqy-zenhei is not installed";
  FreeTypeFace probe(file, 1);
  ASSERT_TRUE(probe.Ok());
  const auto wanted = GlyphsOf(file, U"\u4e2d\u6587\u5b57\u4f53\u6d4b\u8bd5ABC", 1);
  const Subset s = Pack(file, wanted, 1);
  const auto outlined = CheckWithFreeType(s, wanted, 1);
  EXPECT_GE(outlined.size(), 9u);
  EXPECT_EQ(TrueTypeTable::CalcChecksum(s.output.data(), s.output.size()), 0xB1B0AFBAu);
  EXPECT_LT(s.output.size(), file.size() / 4);
  EXPECT_EQ(ErrorMessageOf([&] { Pack(file, wanted, 7); }), "Font not found in collection");
}

// A collection of edited Liberation faces whose names the test sets.
TEST(TrueTypeCollectionName, ChoosesTheFaceByFullName) {
  auto regular = ParseFont(ReadFontFile(kLiberationSans));
  auto bold = ParseFont(ReadFontFile(kLiberationBold));
  auto named = [](std::vector<Table> t, const String& full) {
    FindTable(t, "name")->data = WindowsNames(u"Family", full);
    return t;
  };
  const String cyrillic = u"\u0428\u0440\u0438\u0444\u0442";
  const TBytes file = BuildFonts({named(regular, u"Arial"), named(bold, u"Arial Bold"),
                                  named(regular, u"MS PGothic"), named(bold, cyrillic),
                                  named(regular, u"Last")},
                                 true);
  struct Case {
    String name;
    bool bold, italic;
    String chosen;
  };
  const Case cases[] = {
      {u"Arial", false, false, u"Arial"},
      {u"Arial", true, false, u"Arial Bold"},
      {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", false, false, u"MS PGothic"},
      {cyrillic, false, false, cyrillic},
      {u"Arial", false, true, u"Last"},
      {u"Unknown", false, false, u"Last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    TBytes work = file;
    TrueTypeCollection col;
    col.Initialize(work.data(), work.size());
    ASSERT_EQ(col.FontCollection().size(), 5u);
    TFont font;
    font.SetName(c.name);
    TFontStyles style;
    if (c.bold) style.Include(fsBold);
    if (c.italic) style.Include(fsItalic);
    font.SetStyle(style);
    TBytes out = col.PackFont(font, {36});
    TrueTypeCollection check;
    check.Initialize(out.data(), out.size());
    check.PackFont(0, {});
    EXPECT_EQ(check.FontCollection()[0]->Name(4), c.chosen);
    FreeTypeFace ft(out);
    EXPECT_TRUE(ft.Ok());
  }
  // get_Item looks among the prepared fonts by name id 3.
  TBytes work = file;
  TrueTypeCollection col;
  col.Initialize(work.data(), work.size());
  col.PackFont(u"Arial", true, false, {36});
  EXPECT_EQ(col.get_Item(u"Arial Bold"), col.FontCollection()[1].get());
  EXPECT_EQ(ErrorMessageOf([&] { col.get_Item(u"Last"); }), "Font not found in collection");
}

TEST(TrueTypeErrors, BadFontsEndInClearErrors) {
  const TBytes liberation = ReadFontFile(kLiberationSans);
  auto edited = [&](const std::function<void(std::vector<Table>&)>& edit) {
    auto t = ParseFont(liberation);
    edit(t);
    return BuildFonts({t});
  };
  auto headFormat2 = edited([](auto& t) { PutU16(FindTable(t, "head")->data, 50, 2); });
  auto noHead = edited([](auto& t) { RemoveTable(t, "head"); });
  auto noMaxp = edited([](auto& t) { RemoveTable(t, "maxp"); });
  auto noOS2 = edited([](auto& t) { RemoveTable(t, "OS/2"); });
  auto locaPastGlyf = edited([](auto& t) {
    Table* loca = FindTable(t, "loca");
    PutU32(loca->data, 4 * 37, 0x7FFFFFF0);
  });
  auto locaDecreasing = edited([](auto& t) {
    Table* loca = FindTable(t, "loca");
    PutU32(loca->data, 4 * 37, GetU32(loca->data, 4 * 36) - 2);
  });
  auto shortHmtx = edited([](auto& t) { FindTable(t, "hmtx")->data.resize(8); });
  TBytes truncated(liberation.begin(), liberation.begin() + liberation.size() / 2);
  TBytes tableOutside = liberation;
  PutU32(tableOutside, 12 + 8, 0xFFFFFF00);
  TBytes collection3 = BuildFonts({ParseFont(liberation)}, true, 0x00030000);
  TBytes otto = liberation;
  std::memcpy(otto.data(), "OTTO", 4);
  TBytes manyFonts = BuildFonts({ParseFont(liberation)}, true);
  PutU32(manyFonts, 8, 0x40000000);

  struct Case {
    const char* what;
    TBytes file;
    std::string message;  // exact, or a prefix ending in ':'
  };
  const Case cases[] = {
      {"collection version 3.0", collection3, "Unknown font collection version"},
      {"OpenType outlines", otto, "TrueType font format error"},
      {"empty file", TBytes(), "TrueType font format error"},
      {"index format 2", headFormat2, "Unsupported Index to Location format"},
      {"no head", noHead, "FontHeader not found."},
      {"no maxp", noMaxp, "MaximuProfile not found."},
      {"no OS/2", noOS2, "OS2WindowsMetrics table not found."},
      {"truncated", truncated, "TrueType font format error:"},
      {"table outside", tableOutside, "TrueType font format error:"},
      {"loca past glyf", locaPastGlyf, "TrueType font format error:"},
      {"loca decreasing", locaDecreasing, "TrueType font format error:"},
      {"short hmtx", shortHmtx, "TrueType font format error:"},
      {"font count past the file", manyFonts, "TrueType font format error:"},
  };
  for (const Case& c : cases) {
    const std::string got = PackError(c.file);
    if (c.message.back() == ':')
      EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.what << ": " << got;
    else
      EXPECT_EQ(got, c.message) << c.what;
  }
}

TEST(TrueTypeErrors, MissingGlyfIsReportedAfterTheOtherTablesLoaded) {
  auto t = ParseFont(ReadFontFile(kLiberationSans));
  RemoveTable(t, "glyf");
  TBytes file = BuildFonts({t});
  TrueTypeFont font(TTF_File{file.data(), file.size()}, 0, ThrowException);
  EXPECT_EQ(ErrorMessageOf([&] { font.PrepareFont({}); }), "Glyphs not found.");
  ASSERT_NE(font.Names(), nullptr);
  EXPECT_EQ(font.Name(4), u"Liberation Sans");
  EXPECT_NE(font.cmap_table, nullptr);
}

// A composite glyph that names itself (directly or through another) is refused.
TEST(TrueTypeErrors, CompositeCyclesAreRefused) {
  auto t = ParseFont(ReadFontFile(kLiberationSans));
  Table* glyf = FindTable(t, "glyf");
  Table* loca = FindTable(t, "loca");
  // Glyph 36 becomes a composite of glyph 37, glyph 37 a composite of glyph 36.
  for (std::uint16_t g : {36, 37}) {
    const std::uint32_t at = GetU32(loca->data, 4 * g);
    PutU16(glyf->data, at, 0xFFFF);
    PutU16(glyf->data, at + 10, 0x0002);  // byte arguments, last component
    PutU16(glyf->data, at + 12, g == 36 ? 37 : 36);
  }
  const std::string got = PackError(BuildFonts({t}), {36});
  EXPECT_EQ(got.rfind("TrueType font format error: composite glyph", 0), 0u) << got;
}

// A mismatch raises with ThrowException; with Warn (what the PDF export uses) it is kept on
// the font and nothing is written to the log, and the font still packs.
TEST(TrueTypeChecksum, MismatchRaisesOrIsKeptQuietly) {
  TBytes file = ReadFontFile(kLiberationSans);
  // The 'name' record's stored checksum is changed.
  std::uint32_t stored = 0, computed = 0;
  for (std::uint16_t i = 0; i < GetU16(file, 4); ++i)
    if (std::memcmp(file.data() + 12 + 16 * i, "name", 4) == 0) {
      computed = GetU32(file, 12 + 16 * i + 4);
      stored = computed + 1;
      PutU32(file, 12 + 16 * i + 4, stored);
    }
  const std::string expected = "Table ID \"name\" checksum error." + std::to_string(computed) +
                               " " + std::to_string(stored);
  {
    TBytes work = file;
    TrueTypeFont font(TTF_File{work.data(), work.size()}, 0, ThrowException);
    EXPECT_EQ(ErrorMessageOf([&] { font.PrepareFont({}); }), expected);
  }
  {
    TBytes work = file;
    TrueTypeFont font(TTF_File{work.data(), work.size()}, 0, IgnoreChecksum);
    EXPECT_EQ(ErrorMessageOf([&] { font.PrepareFont({}); }), "(no error)");
  }
  {
    TBytes work = file;
    TrueTypeFont font(TTF_File{work.data(), work.size()}, 0, Warn);
    EXPECT_EQ(ErrorMessageOf([&] { font.PrepareFont({}); }), "(no error)");
    ASSERT_EQ(font.checksum_faults.size(), 1u);
    EXPECT_EQ(StringToUtf8(font.checksum_faults[0]), expected);
  }
  std::vector<String> log;
  auto old = TTF_SetLogSink([&](const String& s) { log.push_back(s); });
  const Subset s = Pack(file, {36});
  TTF_SetLogSink(old);
  EXPECT_TRUE(log.empty()) << StringToUtf8(log[0]);
  CheckWithFreeType(s, {36});
}

TEST(TrueTypeChecksum, DuplicateTableIsLoggedAndLeftOut) {
  auto t = ParseFont(ReadFontFile(kLiberationSans));
  t.push_back({"gasp", TBytes(16, 1)});
  std::vector<String> log;
  auto old = TTF_SetLogSink([&](const String& s) { log.push_back(s); });
  const Subset s = Pack(BuildFonts({t}), {36});
  TTF_SetLogSink(old);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(StringToUtf8(log[0]).find("'gasp'"), std::string::npos);
  const auto tags = Tags(s.output);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "gasp"), 1);
  auto src = ParseFont(ReadFontFile(kLiberationSans));
  const TBytes& gasp = FindTable(src, "gasp")->data;
  EXPECT_TRUE(std::equal(gasp.begin(), gasp.end(), s.output.begin() + RecordField(s.output, "gasp", 2)));
}

// Two empty tables at one offset are ordered by tag instead of failing.
TEST(TrueTypeSubset, EmptyTablesSharingAnOffset) {
  auto t = ParseFont(ReadFontFile(kLiberationSans));
  TBytes file = BuildFonts({t});
  // Point two extra empty records at the same offset: rebuild with two zero-length tables.
  t.push_back({"zzz1", {}});
  t.push_back({"zzz0", {}});
  const Subset s = Pack(BuildFonts({t}), {36});
  const auto tags = Tags(s.output);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "zzz0"), 1);
  EXPECT_EQ(RecordField(s.output, "zzz0", 3), 0u);
  CheckWithFreeType(s, {36});
}
