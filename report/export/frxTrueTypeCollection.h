#pragma once
// A font file or font collection ('ttcf'): its fonts, and the subset of the one that matches
// a face name and style or a face index.
#include <memory>
#include <vector>

#include "report/export/frxTrueTypeFont.h"

class TFont;

// The localised face names and the names the fonts carry (UTF-16 of the UTF-8 constants).
struct TTF_FaceNamePair {
  const char16_t* Localised;
  const char16_t* Latin;
};
extern const TTF_FaceNamePair TTF_FaceNameMap[5];

class TrueTypeCollection : public TTF_Helpers {
 public:
  TrueTypeCollection() = default;
  ~TrueTypeCollection() override;

  // Splits the buffer into its fonts. The buffer must outlive the collection; preparing and
  // packing change it (the head tables' checksum adjustments are zeroed).
  void Initialize(Byte* FD, std::size_t FontDataSize);
  // The subset of the font whose full name matches the font's name and style (the last font
  // when none matches). UsedAlphabet holds glyph ids.
  TBytes PackFont(const TFont& font, const std::vector<std::uint16_t>& UsedAlphabet);
  // The same for a face name and style given apart.
  TBytes PackFont(const String& name, bool bold, bool italic,
                  const std::vector<std::uint16_t>& UsedAlphabet);
  // The subset of the font at faceIndex (the index the font service resolved).
  TBytes PackFont(Integer faceIndex, const std::vector<std::uint16_t>& UsedAlphabet);
  // The first prepared font whose unique name (name id 3) is FamilyName.
  TrueTypeFont* get_Item(const String& FamilyName) const;

  const std::vector<std::unique_ptr<TrueTypeFont>>& FontCollection() const {
    return fonts_collection;
  }
  // The tables every packed font leaves out.
  static const std::vector<TablesID>& SkipList();

  std::vector<std::unique_ptr<TrueTypeFont>> fonts_collection;

 private:
  TBytes PackChosen(TrueTypeFont& chosen, const std::vector<std::uint16_t>& UsedAlphabet);
};
