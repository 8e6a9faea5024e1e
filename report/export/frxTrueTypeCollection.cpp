/*
 * Splits a font buffer into font objects and builds the subset of one of them. Initialize accepts
 * a single font or a collection and only notes where each font starts; the tables are read when a
 * font is prepared, which the public packing calls do themselves. The chosen font then gets the
 * used glyph ids added to its keep list and is packed. Lookup by unique name does not prepare
 * anything, so it finds only fonts prepared earlier.
 */
#include "report/export/frxTrueTypeCollection.h"

#include "platform/graphics/Graphics.h"

const TTF_FaceNamePair TTF_FaceNameMap[5] = {
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"MS Gothic"},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"MS PGothic"},
    {u"\uFF2D\uFF33 \u660E\u671D", u"MS Mincho"},
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", u"MS PMincho"},
    {u"\u30E1\u30A4\u30EA\u30AA", u"Meiryo"},
};

TrueTypeCollection::~TrueTypeCollection() = default;

const std::vector<TablesID>& TrueTypeCollection::SkipList() {
  static const std::vector<TablesID> list = {TTF_Tag("EBLC"), TTF_Tag("EBDT"), TTF_Tag("hdmx"),
                                             TTF_Tag("VDMX"), TTF_Tag("DSIG")};
  return list;
}

void TrueTypeCollection::Initialize(Byte* FD, std::size_t FontDataSize) {
  fonts_collection.clear();
  TTF_File file{FD, FontDataSize};
  if (FontDataSize < 4) throw Exception("TrueType font format error");
  const std::uint32_t signature = TTF_GetU32(FD);
  if (signature == 0x00010000) {
    // With Warn, a font whose table checksums are wrong still loads, and the mismatches are
    // gathered in its checksum_faults.
    fonts_collection.push_back(std::make_unique<TrueTypeFont>(file, 0, Warn));
    return;
  }
  if (signature != 0x74746366)  // 'ttcf'
    throw Exception("TrueType font format error");
  const std::uint32_t version = file.U32(4);
  if (version != 0x00010000 && version != 0x00020000)
    throw Exception("Unknown font collection version");
  const std::uint32_t count = file.U32(8);
  // 4ull makes the product 64 bits wide; in 32 bits a count of 0x40000000 would wrap to a request
  // for 0 bytes.
  file.Need(12, 4ull * count, "the collection's font offsets");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t offset = file.U32(12 + 4ull * i);
    file.Need(offset, 12, "a font of the collection");
    fonts_collection.push_back(std::make_unique<TrueTypeFont>(file, offset, Warn));
  }
}

TBytes TrueTypeCollection::PackChosen(TrueTypeFont& chosen,
                                      const std::vector<std::uint16_t>& UsedAlphabet) {
  for (std::uint16_t g : UsedAlphabet) chosen.AddCharacterToKeepList(g);
  return chosen.PackFont();
}

TBytes TrueTypeCollection::PackFont(const String& name, bool bold, bool italic,
                                    const std::vector<std::uint16_t>& UsedAlphabet) {
  if (fonts_collection.empty()) throw Exception("Font not found in collection");
  String find = name;
  for (const TTF_FaceNamePair& pair : TTF_FaceNameMap)
    if (find == pair.Localised) {
      find = pair.Latin;
      break;
    }
  // The style words follow the translated name, Bold before Italic: the localised Meiryo with both
  // styles is searched as "Meiryo Bold Italic".
  if (bold) find += u" Bold";
  if (italic) find += u" Italic";
  TrueTypeFont* chosen = nullptr;
  for (auto& font : fonts_collection) {
    // Name returns an empty string until the font is prepared, so this must come before the
    // comparison. Fonts behind the match are left unprepared.
    font->PrepareFont(SkipList());
    chosen = font.get();
    if (font->Name(4) == find) break;
  }
  return PackChosen(*chosen, UsedAlphabet);
}

TBytes TrueTypeCollection::PackFont(const TFont& font,
                                    const std::vector<std::uint16_t>& UsedAlphabet) {
  return PackFont(font.Name(), font.Style().Contains(fsBold), font.Style().Contains(fsItalic),
                  UsedAlphabet);
}

TBytes TrueTypeCollection::PackFont(Integer faceIndex,
                                    const std::vector<std::uint16_t>& UsedAlphabet) {
  if (faceIndex < 0 || std::size_t(faceIndex) >= fonts_collection.size())
    throw Exception("Font not found in collection");
  TrueTypeFont& font = *fonts_collection[faceIndex];
  font.PrepareFont(SkipList());
  return PackChosen(font, UsedAlphabet);
}

TrueTypeFont* TrueTypeCollection::get_Item(const String& FamilyName) const {
  for (auto& font : fonts_collection)
    if (font->Names() && font->Name(3) == FamilyName) return font.get();
  throw Exception("Font not found in collection");
}
