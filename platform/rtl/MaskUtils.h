#pragma once
// Edit masks: the notation masked edits and FormatMaskText use.
//
// A mask is "body[;save[;blank]]". In the body:
//   L letter required    l letter optional     A letter or digit required   a ... optional
//   C any character required   c ... optional  0 digit required   9 digit optional
//   # digit, '+' or '-' optional
//   > upper-case what follows   < lower-case what follows   <> no case conversion
//   ! optional characters are taken from the right (leading blanks) instead of the left
//   \ the next character is a literal     : the time separator    / the date separator
//   any other character is a literal.
// save: '0' stores only the typed characters, anything else (the default) stores the
// literals too. blank: the character shown in unfilled positions (default '_').
#include <vector>

#include "platform/rtl/SysUtils.h"

enum TMaskCharType : Byte {
  mcNone,
  mcLiteral,
  mcIntlLiteral,
  mcDirective,
  mcMask,
  mcMaskOpt,
  mcFieldSeparator,
  mcField
};

enum TMaskDirective : Byte {
  mdReverseDir = 1,
  mdUpperCase = 2,
  mdLowerCase = 4,
  mdLiteralChar = 8
};
using TMaskDirectives = Byte;

inline constexpr Char mDirReverse = u'!';
inline constexpr Char mDirUpperCase = u'>';
inline constexpr Char mDirLowerCase = u'<';
inline constexpr Char mDirLiteral = u'\\';
inline constexpr Char MaskFieldSeparator = u';';
inline constexpr Char MaskNoSave = u'0';
inline constexpr Char DefaultBlank = u'_';

// Character classes of the mask character at a 1-based position of the whole mask text.
TMaskCharType MaskGetCharType(StringView editMask, Integer maskOffset);
// The directives in force at a 1-based position.
TMaskDirectives MaskGetCurrentDirectives(StringView editMask, Integer maskOffset);
// ':' and '/' as the settings' time and date separators.
Char MaskIntlLiteralToChar(Char c);
// Position of the field separator that ends the body (1-based), 0 without fields.
Integer MaskGetFldSeparator(StringView editMask);
bool MaskGetMaskSave(StringView editMask);
Char MaskGetMaskBlank(StringView editMask);

// One editable or literal position of a parsed mask.
struct TMaskPosition {
  TMaskCharType Type;    // mcLiteral, mcIntlLiteral, mcMask or mcMaskOpt
  Char Symbol;           // the mask character, or the literal to show
  TMaskDirectives Case;  // mdUpperCase, mdLowerCase or 0
};

// A parsed mask: the positions of the text a masked edit shows, in order.
class TEditMask {
 public:
  explicit TEditMask(StringView editMask);

  const std::vector<TMaskPosition>& Positions() const { return FPositions; }
  Integer Length() const { return static_cast<Integer>(FPositions.size()); }
  bool SaveLiterals() const { return FSaveLiterals; }
  Char Blank() const { return FBlank; }
  bool Reverse() const { return FReverse; }
  bool Empty() const { return FPositions.empty(); }

  bool IsLiteral(Integer index) const;  // 0-based
  // Caret helpers of a masked edit: the first input position at or after index (Length()
  // when none), the last one at or before index (-1 when none).
  Integer NextEditable(Integer index) const;
  Integer PrevEditable(Integer index) const;
  // Whether c may be typed at the 0-based position (literal positions accept nothing).
  bool IsValidChar(Integer index, Char c) const;
  // c with the position's case conversion.
  Char ConvertCase(Integer index, Char c) const;
  // The text shown for an empty value: literals and blanks.
  String EmptyText() const;
  // The shown text of a stored value (with or without literals, as SaveLiterals says).
  String FormatValue(StringView value, Char blank) const;
  // The value to store from a shown text: without the literals unless SaveLiterals; blank
  // positions become spaces.
  String ExtractValue(StringView shown) const;
  // Whether every required position of the shown text holds a valid character.
  bool IsComplete(StringView shown) const;
  // Raises EDBEditError(SMaskEditErr) when the shown text is incomplete.
  void Validate(StringView shown) const;

 private:
  std::vector<TMaskPosition> FPositions;
  bool FSaveLiterals = true;
  Char FBlank = DefaultBlank;
  bool FReverse = false;
};

// The value laid out in the mask, unfilled positions shown as blanks (' ').
String FormatMaskText(StringView editMask, StringView value);
// Inserts the literals into a value without them (for masks that do not save literals).
String MaskDoFormatText(StringView editMask, StringView value, Char blank);
// Pads a value that already holds the literals to the full mask.
String PadInputLiterals(StringView editMask, StringView value, Char blank);
