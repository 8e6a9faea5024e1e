// The single table classes: tags, composite records, names, the character map and the keep
// list, on small hand-made tables and on the installed fonts.
#include <gtest/gtest.h>

#include "report/export/frxTrueTypeFont.h"
#include "tests/report/export/TrueTypeFixtures.h"

using namespace ttf_test;

namespace {

// A plain table object over [offset, offset + length) of a buffer.
TrueTypeTable Entry(const char* tag, std::uint32_t offset, std::uint32_t length) {
  // Builds the 16-byte directory record that the constructor parses: the tag in bytes 0 to 3, the
  // checksum in 4 to 7, the offset in 8 to 11 and the length in 12 to 15. The checksum is left at
  // 0, so a test that depends on it must set it afterwards.
  Byte rec[16] = {};
  std::memcpy(rec, tag, 4);
  TTF_PutU32(rec + 8, offset);
  TTF_PutU32(rec + 12, length);
  return TrueTypeTable(rec);
}

}  // namespace

// Goes the opposite way to Entry: the table object is built from a record, and StoreDescriptor
// must write an equal record back, big-endian on any host.
TEST(TrueTypeTables, TaglineAndDescriptorRoundTrip) {
  TrueTypeTable t = Entry("OS/2", 0x1234, 96);
  // Each byte of this value is different, so a wrong byte order in the stored record would show up
  // in the comparison below.
  t.set_checkSum(0xDEADBEEF);
  EXPECT_EQ(t.TAGLINE(), u"OS/2");
  EXPECT_EQ(t.tag(), TTF_Tag("OS/2"));
  Byte rec[16];
  // The returned pointer is the first byte after the record, which lets a caller write a directory
  // by passing each result to the next call.
  EXPECT_EQ(t.StoreDescriptor(rec), rec + 16);
  const Byte expected[16] = {'O', 'S', '/', '2', 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0x12, 0x34, 0, 0, 0, 96};
  EXPECT_EQ(std::memcmp(rec, expected, 16), 0);
  // The checksum of a table whose length is not a multiple of 4 pads the last word with 0.
  const Byte data[6] = {0, 0, 0, 1, 0x80, 0x01};
  // The words are 0x00000001 and 0x80010000, the second padded with two zero bytes, and they add
  // up to 0x80010001.
  EXPECT_EQ(TrueTypeTable::CalcChecksum(data, 6), 0x80010001u);
  // With length 5 the sixth byte lies outside the table although it is in the buffer. It must
  // count as 0, not 0x01, so the last word is 0x80000000 and the sum 0x80000001.
  EXPECT_EQ(TrueTypeTable::CalcChecksum(data, 5), 0x80000001u);
}

// The glyph is 34 bytes: a 10-byte header whose contour count of -1 marks a composite, then two
// component records. The first takes 10 bytes (flags, glyph id, two word arguments, one scale), so
// the second starts at byte 20. That one takes 14 (flags, glyph id, two byte arguments, four
// matrix words) and ends exactly at byte 34. If the size of the first record were misjudged, the
// second id would be read from the wrong place.
TEST(TrueTypeTables, CompositeComponentsWalkedByTheirFlags) {
  // Two components: word arguments and a scale, then byte arguments and a 2x2 matrix.
  TBytes glyph = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
                  0x00, 0x29, 0x00, 0x07, 0, 1, 0, 2, 0x40, 0x00,        // flags 1|8|0x20
                  0x00, 0x80, 0x01, 0x02, 5, 6, 0, 1, 0, 2, 0, 3, 0, 4};  // flags 0x80
  // The table starts at offset 0 of the buffer and spans all of it, so offsets within the table
  // are also offsets within the file.
  GlyphTableClass glyf(Entry("glyf", 0, static_cast<std::uint32_t>(glyph.size())));
  TTF_File file{glyph.data(), glyph.size()};
  glyf.Load(file);
  // The ids come back in record order. Flag 0x20 in the first record says that another follows;
  // the second record lacks it, which ends the walk.
  EXPECT_EQ(glyf.CheckGlyph(file, 0, static_cast<std::uint32_t>(glyph.size())),
            (std::vector<std::uint16_t>{7, 0x0102}));
  // A record cut short, and a glyph past the table, are errors.
  EXPECT_EQ(ErrorMessageOf([&] { glyf.CheckGlyph(file, 0, static_cast<std::uint32_t>(glyph.size()) - 1); })
                .rfind("TrueType font format error:", 0),
            0u);
  // The length alone would fit, but 34 bytes from offset 4 end at 38, past the 34-byte table, so
  // offset and length have to be checked together.
  EXPECT_EQ(ErrorMessageOf([&] { glyf.CheckGlyph(file, 4, static_cast<std::uint32_t>(glyph.size())); })
                .rfind("TrueType font format error:", 0),
            0u);
  // A simple glyph has no components.
  glyph[0] = 0;
  // The contour count is now 1 instead of -1. The component records are still in the bytes behind
  // it, so an empty result proves that the count decides and that those bytes are not walked.
  glyph[1] = 1;
  EXPECT_TRUE(glyf.CheckGlyph(file, 0, static_cast<std::uint32_t>(glyph.size())).empty());
}

// A NameRecord lists platform, encoding, language, name id and text. Platform 0 and the pair 3/1
// give a name; platform 1 and the pair 3/10 do not, and a table with only such records yields an
// empty string instead of an error.
TEST(TrueTypeTables, NamesFromUnicodeRecordsOnly) {
  struct Case {
    std::vector<NameRecord> records;
    String full;
  };
  // The fourth case uses language 0x419, so a Windows record need not be US English (0x409) to
  // count. In the third case both records qualify and the platform 0 record, which is also the
  // first, supplies the name.
  const Case cases[] = {
      {{{1, 0, 0, 4, u"Mac Only"}}, u""},
      {{{1, 0, 0, 4, u"Mac"}, {3, 1, 0x409, 4, u"Windows"}}, u"Windows"},
      {{{0, 3, 0, 4, u"Unicode"}, {3, 1, 0x409, 4, u"Windows"}}, u"Unicode"},
      {{{3, 1, 0x419, 4, u"\u0428\u0440\u0438\u0444\u0442 \u4e2d"}}, u"\u0428\u0440\u0438\u0444\u0442 \u4e2d"},
      {{{3, 10, 0x409, 4, u"UCS-4 record"}}, u""},
  };
  for (const Case& c : cases) {
    TBytes table = MakeNameTable(c.records);
    NameTableClass name(Entry("name", 0, static_cast<std::uint32_t>(table.size())));
    TTF_File file{table.data(), table.size()};
    name.Load(file);
    EXPECT_EQ(name.get_Item(file, 4), c.full);
  }
  // A record pointing past the string storage.
  TBytes bad = MakeNameTable({{3, 1, 0x409, 4, u"Name"}});
  // The name header takes 6 bytes, and the string offset sits 10 bytes into a 12-byte record, so
  // this rewrites the offset of the first record. At 200 it points far beyond the 8 bytes that the
  // four UTF-16 letters need.
  PutU16(bad, 6 + 10, 200);
  NameTableClass name(Entry("name", 0, static_cast<std::uint32_t>(bad.size())));
  TTF_File file{bad.data(), bad.size()};
  // Load runs outside ErrorMessageOf, so it has to accept this table; the bad offset is reported
  // only when the name is looked up.
  name.Load(file);
  EXPECT_EQ(ErrorMessageOf([&] { name.get_Item(file, 4); }).rfind("TrueType font format error:", 0), 0u);
}

// The format 4 mapping agrees with FreeType for every 16-bit code of the installed fonts.
TEST(TrueTypeTables, CmapFormat4MatchesFreeType) {
  for (const char* path : {kLiberationSans, kDejaVuSans}) {
    TBytes file = ReadFontFile(path);
    FreeTypeFace ft(file);
    TrueTypeFont font(TTF_File{file.data(), file.size()}, 0, ThrowException);
    font.PrepareFont({});
    // A font without a format 4 map would leave no segments, and stopping here tells that apart
    // from a wrong lookup.
    ASSERT_GT(font.cmap_table->segment_count, 0);
    // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end. Codes without a glyph are compared too: both sides must answer 0.
    for (std::uint32_t ch = 0; ch <= 0xFFFF; ++ch)
      ASSERT_EQ(font.cmap_table->GetGlyphIndex(static_cast<std::uint16_t>(ch)), ft.CharIndex(ch))
          << path << " U+" << std::hex << ch;
  }
}

// Windows Unicode subtables of other formats are passed over; the font still packs.
TEST(TrueTypeTables, OtherCmapFormatsArePassedOver) {
  for (std::uint16_t format : {0, 2, 6, 12}) {
    auto tables = ParseFont(ReadFontFile(kLiberationSans));
    // A cmap with one subtable: version 0, count 1, then platform 3, encoding 1 and offset 12,
    // which is where this 12-byte header ends and the subtable is appended.
    TBytes cmap = {0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12};
    // Format 0 gets its full size, 6 header bytes plus 256 glyph ids. The others are 24 bytes with
    // nothing but the format filled in, so the reader must decide by the format word and not rely
    // on what follows.
    TBytes sub(format == 0 ? 262 : 24, 0);
    PutU16(sub, 0, format);
    cmap.insert(cmap.end(), sub.begin(), sub.end());
    FindTable(tables, "cmap")->data = cmap;
    TBytes file = BuildFonts({tables});
    TrueTypeFont font(TTF_File{file.data(), file.size()}, 0, ThrowException);
    font.PrepareFont({});
    // The cmap object still exists but holds no segments, so a lookup answers glyph 0 instead of
    // failing.
    EXPECT_EQ(font.cmap_table->segment_count, 0) << format;
    EXPECT_TRUE(font.cmap_table->endCount.empty());
    EXPECT_EQ(font.cmap_table->GetGlyphIndex('A'), 0);
    // The keep list holds glyph ids, not characters, so packing works without a usable character
    // map.
    font.AddCharacterToKeepList(36);
    EXPECT_FALSE(font.PackFont().empty());
  }
}

TEST(TrueTypeTables, KeepListAndMetrics) {
  TBytes file = ReadFontFile(kLiberationSans);
  TrueTypeFont font(TTF_File{file.data(), file.size()}, 0, ThrowException);
  // The setter takes wider integers than the 16-bit ids it stores, so it must refuse 65536 and -1,
  // which would otherwise be cut down to 0 and 65535.
  EXPECT_EQ(ErrorMessageOf([&] { font.set_UsedGlyphs({1, 65536}); }), "Format errir");
  EXPECT_EQ(ErrorMessageOf([&] { font.set_UsedGlyphs({-1}); }), "Format errir");
  font.set_UsedGlyphs({5, 3, 5, 65535});
  // The repeated 5 is dropped and the order of first appearance is kept. The 1 from the refused
  // list is absent as well.
  EXPECT_EQ(font.ListOfUsedGlyphs, (std::vector<std::uint16_t>{5, 3, 65535}));
  font.AddCharacterToKeepList(3);
  font.AddCharacterToKeepList(4);
  // Glyph 3 was already listed and adds nothing, while 4 is new, so three entries become four.
  EXPECT_EQ(font.ListOfUsedGlyphs.size(), 4u);
  font.PrepareFont({});
  OutlineTextMetric m;
  font.GetOutlineTextMetrics(m);
  EXPECT_EQ(m.otmEMSquare, 2048u);
  EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
  EXPECT_GT(m.tmAscent, 0);
  EXPECT_EQ(m.otmItalicAngle, 0);
  EXPECT_EQ(m.otmpFamilyName, u"Liberation Sans");
  EXPECT_EQ(m.otmpFullName, u"Liberation Sans");
  // Glyph 65535 is past the font's glyphs and ignored.
  FreeTypeFace ft(font.PackFont());
  EXPECT_TRUE(ft.Ok());
}

// The fields of the fixed records read as FreeType reads them (a few from the file bytes), for a version 4 'OS/2'
// (Liberation Sans) and a version 1 one of 86 bytes (DejaVu Sans, later fields 0).
TEST(TrueTypeTables, RecordFieldsMatchFreeType) {
  for (const char* path : {kLiberationSans, kDejaVuSans}) {
    TBytes file = ReadFontFile(path);
    FreeTypeFace ft(file);
    ASSERT_TRUE(ft.Ok());
    TrueTypeFont font(TTF_File{file.data(), file.size()}, 0, ThrowException);
    font.PrepareFont({});
    // These references point into tables owned by the font, and PrepareFont has to run first
    // because it fills them.
    const FontHeader& h = font.font_header->font_header;
    const HorizontalHeader& hh = font.horizontal_header->horizontal_header;
    const MaximumProfile& m = font.profile->max_profile;
    const PostScript& p = font.postscript->post_script;
    const OS2WindowsMetrics& o = font.windows_metrix->win_metrix;
    const auto* fh = ft.Sfnt<TT_Header>(FT_SFNT_HEAD);
    const auto* fhh = ft.Sfnt<TT_HoriHeader>(FT_SFNT_HHEA);
    const auto* fm = ft.Sfnt<TT_MaxProfile>(FT_SFNT_MAXP);
    const auto* fp = ft.Sfnt<TT_Postscript>(FT_SFNT_POST);
    const auto* fo = ft.Sfnt<TT_OS2>(FT_SFNT_OS2);
    // The FreeType pointers are dereferenced while the list below is being built, so a missing
    // table must end the test here.
    ASSERT_TRUE(fh && fhh && fm && fp && fo);
    // FreeType raises a few 'maxp' limits for broken fonts: those are read from the file.
    auto tables = ParseFont(file);
    const TBytes& maxp = FindTable(tables, "maxp")->data;
    // Both sides are widened to long long, which holds signed 16-bit and unsigned 32-bit values
    // alike. A field read with the wrong sign therefore fails: -1 and 65535 stay different
    // numbers.
    const std::pair<const char*, std::pair<long long, long long>> fields[] = {
        {"head.magicNumber", {h.magicNumber, fh->Magic_Number}},
        {"head.flags", {h.flags, fh->Flags}},
        {"head.unitsPerEm", {h.unitsPerEm, fh->Units_Per_EM}},
        {"head.indexToLocFormat", {h.indexToLocFormat, fh->Index_To_Loc_Format}},
        {"hhea.Version", {hh.Version, fhh->Version}},
        {"hhea.Ascender", {hh.Ascender, fhh->Ascender}},
        {"hhea.Descender", {hh.Descender, fhh->Descender}},
        {"hhea.LineGap", {hh.LineGap, fhh->Line_Gap}},
        {"hhea.advanceWidthMax", {hh.advanceWidthMax, fhh->advance_Width_Max}},
        {"hhea.minLeftSideBearing", {hh.minLeftSideBearing, fhh->min_Left_Side_Bearing}},
        {"hhea.minRightSideBearing", {hh.minRightSideBearing, fhh->min_Right_Side_Bearing}},
        {"hhea.xMaxExtent", {hh.xMaxExtent, fhh->xMax_Extent}},
        {"hhea.caretSlopeRise", {hh.caretSlopeRise, fhh->caret_Slope_Rise}},
        {"hhea.caretSlopeRun", {hh.caretSlopeRun, fhh->caret_Slope_Run}},
        {"hhea.metricDataFormat", {hh.metricDataFormat, fhh->metric_Data_Format}},
        {"hhea.numberOfHMetrics", {hh.numberOfHMetrics, fhh->number_Of_HMetrics}},
        {"maxp.Version", {m.Version, fm->version}},
        {"maxp.numGlyphs", {m.numGlyphs, fm->numGlyphs}},
        {"maxp.maxPoints", {m.maxPoints, fm->maxPoints}},
        {"maxp.maxContours", {m.maxContours, fm->maxContours}},
        {"maxp.maxCompositePoints", {m.maxCompositePoints, fm->maxCompositePoints}},
        {"maxp.maxCompositeContours", {m.maxCompositeContours, fm->maxCompositeContours}},
        {"maxp.maxZones", {m.maxZones, GetU16(maxp, 14)}},
        {"maxp.maxTwilightPoints", {m.maxTwilightPoints, GetU16(maxp, 16)}},
        {"maxp.maxStorage", {m.maxStorage, fm->maxStorage}},
        {"maxp.maxFunctionDefs", {m.maxFunctionDefs, GetU16(maxp, 20)}},
        {"maxp.maxInstructionDefs", {m.maxInstructionDefs, fm->maxInstructionDefs}},
        {"maxp.maxStackElements", {m.maxStackElements, fm->maxStackElements}},
        {"maxp.maxSizeOfInstructions", {m.maxSizeOfInstructions, fm->maxSizeOfInstructions}},
        {"maxp.maxComponentElements", {m.maxComponentElements, fm->maxComponentElements}},
        {"maxp.maxComponentDepth", {m.maxComponentDepth, fm->maxComponentDepth}},
        {"post.Version", {p.Version, fp->FormatType}},
        {"post.ItalicAngle", {p.ItalicAngle, fp->italicAngle}},
        {"post.underlinePosition", {p.underlinePosition, fp->underlinePosition}},
        {"post.underlineThickness", {p.underlineThickness, fp->underlineThickness}},
        {"post.isFixedPitch", {p.isFixedPitch, fp->isFixedPitch}},
        {"post.minMemType42", {p.minMemType42, fp->minMemType42}},
        {"post.maxMemType42", {p.maxMemType42, fp->maxMemType42}},
        {"post.minMemType1", {p.minMemType1, fp->minMemType1}},
        {"post.maxMemType1", {p.maxMemType1, fp->maxMemType1}},
        {"OS/2.Version", {o.Version, fo->version}},
        {"OS/2.xAvgCharWidth", {o.xAvgCharWidth, fo->xAvgCharWidth}},
        {"OS/2.usWeightClass", {o.usWeightClass, fo->usWeightClass}},
        {"OS/2.usWidthClass", {o.usWidthClass, fo->usWidthClass}},
        {"OS/2.fsType", {o.fsType, fo->fsType}},
        {"OS/2.ySubscriptXSize", {o.ySubscriptXSize, fo->ySubscriptXSize}},
        {"OS/2.ySubscriptYSize", {o.ySubscriptYSize, fo->ySubscriptYSize}},
        {"OS/2.ySubscriptXOffset", {o.ySubscriptXOffset, fo->ySubscriptXOffset}},
        {"OS/2.ySubscriptYOffset", {o.ySubscriptYOffset, fo->ySubscriptYOffset}},
        {"OS/2.ySuperscriptXSize", {o.ySuperscriptXSize, fo->ySuperscriptXSize}},
        {"OS/2.ySuperscriptYSize", {o.ySuperscriptYSize, fo->ySuperscriptYSize}},
        {"OS/2.ySuperscriptXOffset", {o.ySuperscriptXOffset, fo->ySuperscriptXOffset}},
        {"OS/2.ySuperscriptYOffset", {o.ySuperscriptYOffset, fo->ySuperscriptYOffset}},
        {"OS/2.yStrikeoutSize", {o.yStrikeoutSize, fo->yStrikeoutSize}},
        {"OS/2.yStrikeoutPosition", {o.yStrikeoutPosition, fo->yStrikeoutPosition}},
        {"OS/2.sFamilyClass", {o.sFamilyClass, fo->sFamilyClass}},
        {"OS/2.panose[9]", {o.panose[9], fo->panose[9]}},
        {"OS/2.ulUnicodeRange1", {o.ulUnicodeRange1, fo->ulUnicodeRange1}},
        {"OS/2.ulUnicodeRange2", {o.ulUnicodeRange2, fo->ulUnicodeRange2}},
        {"OS/2.ulUnicodeRange3", {o.ulUnicodeRange3, fo->ulUnicodeRange3}},
        {"OS/2.ulUnicodeRange4", {o.ulUnicodeRange4, fo->ulUnicodeRange4}},
        {"OS/2.achVendID[0]", {o.achVendID[0], fo->achVendID[0]}},
        {"OS/2.fsSelection", {o.fsSelection, fo->fsSelection}},
        {"OS/2.usFirstCharIndex", {o.usFirstCharIndex, fo->usFirstCharIndex}},
        {"OS/2.usLastCharIndex", {o.usLastCharIndex, fo->usLastCharIndex}},
        {"OS/2.sTypoAscender", {o.sTypoAscender, fo->sTypoAscender}},
        {"OS/2.sTypoDescender", {o.sTypoDescender, fo->sTypoDescender}},
        {"OS/2.sTypoLineGap", {o.sTypoLineGap, fo->sTypoLineGap}},
        {"OS/2.usWinAscent", {o.usWinAscent, fo->usWinAscent}},
        {"OS/2.usWinDescent", {o.usWinDescent, fo->usWinDescent}},
        {"OS/2.ulCodePageRange1", {o.ulCodePageRange1, fo->ulCodePageRange1}},
        {"OS/2.ulCodePageRange2", {o.ulCodePageRange2, fo->ulCodePageRange2}},
        {"OS/2.sxHeight", {o.sxHeight, fo->sxHeight}},
        {"OS/2.sCapHeight", {o.sCapHeight, fo->sCapHeight}},
        {"OS/2.usDefaultChar", {o.usDefaultChar, fo->usDefaultChar}},
        {"OS/2.usBreakChar", {o.usBreakChar, fo->usBreakChar}},
        {"OS/2.usMaxContext", {o.usMaxContext, fo->usMaxContext}},
    };
    // EXPECT is used so that one run reports each differing field by name instead of stopping at
    // the first.
    for (const auto& [name, values] : fields)
      EXPECT_EQ(values.first, values.second) << path << " " << name;
    // The list above compares just one element of each array; these two checks cover all 10 panose
    // bytes and all 4 vendor bytes.
    EXPECT_EQ(std::memcmp(o.panose, fo->panose, 10), 0) << path;
    EXPECT_EQ(std::memcmp(o.achVendID, fo->achVendID, 4), 0) << path;
  }
}
