/*
 * Turns an edit mask, a pattern string with optional save and blank fields at its end, into a list
 * of shown positions, and moves text between its stored and shown forms. The free functions
 * classify the pattern by 1-based offset; the TEditMask constructor runs them over the body once,
 * and its methods then work on the resulting positions by 0-based index. FormatValue lays a stored
 * value into the positions and ExtractValue takes it out again. The formatting functions at the
 * end build a temporary TEditMask for its positions alone, without validation or case conversion.
 */
#include "platform/rtl/MaskUtils.h"

namespace {

// Offsets count from 1. An offset of 0 would wrap to a huge index, so callers test the offset
// before they look back.
inline Char At(StringView s, Integer offset) { return s[static_cast<size_t>(offset - 1)]; }

bool IsLetter(Char c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  // Letters of other scripts have a case pair or lie in the letter blocks.
  return AnsiUpperChar(c) != AnsiLowerChar(c) || (c >= 0x0100 && c != 0xD7 && c != 0xF7);
}

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// The order of the tests decides. The escape comes first, so an escaped separator near the end
// stays text; the separator comes before the field, so the second of two adjacent separators is no
// field. Separators and fields are recognised only in the last four characters: with length 9 and
// separators at 6 and 8, offsets 7 and 9 are fields.
TMaskCharType MaskGetCharType(StringView editMask, Integer maskOffset) {
  const Integer len = Length(editMask);
  if (maskOffset < 1 || maskOffset > len) return mcNone;
  const Char maskChar = At(editMask, maskOffset);
  // After a single '\' (not the second of "\\") the character is a literal.
  if (maskOffset > 1 && At(editMask, maskOffset - 1) == mDirLiteral &&
      !(maskOffset > 2 && At(editMask, maskOffset - 2) == mDirLiteral))
    return mcLiteral;
  if (maskChar == MaskFieldSeparator && len >= 4 && maskOffset > len - 4) return mcFieldSeparator;
  if (len >= 4 && maskOffset > len - 4 && maskOffset > 1 &&
      At(editMask, maskOffset - 1) == MaskFieldSeparator &&
      !(maskOffset > 2 && At(editMask, maskOffset - 2) == mDirLiteral))
    return mcField;
  switch (maskChar) {
    case u':':
    case u'/': return mcIntlLiteral;
    case mDirReverse:
    case mDirUpperCase:
    case mDirLowerCase:
    case mDirLiteral: return mcDirective;
    case u'l':
    case u'a':
    case u'c':
    case u'#':
    case u'9': return mcMaskOpt;
    case u'L':
    case u'A':
    case u'C':
    case u'0': return mcMask;
    default: return mcLiteral;
  }
}

// The reverse directive counts wherever it stands, since it governs the whole mask, while a case
// directive counts only before maskOffset and replaces the one before it.
TMaskDirectives MaskGetCurrentDirectives(StringView editMask, Integer maskOffset) {
  TMaskDirectives result = 0;
  const Integer len = Length(editMask);
  for (Integer i = 1; i <= len; ++i) {
    if (MaskGetCharType(editMask, i) != mcDirective) continue;
    Char c = At(editMask, i);
    if (c == mDirReverse) {
      result |= mdReverseDir;
    } else if (c == mDirUpperCase && i < maskOffset) {
      result &= static_cast<Byte>(~mdLowerCase);
      // "<>" switches case conversion off.
      if (!(i > 1 && At(editMask, i - 1) == mDirLowerCase)) result |= mdUpperCase;
    } else if (c == mDirLowerCase && i < maskOffset) {
      result &= static_cast<Byte>(~mdUpperCase);
      result |= mdLowerCase;
    }
  }
  if (MaskGetCharType(editMask, maskOffset) == mcLiteral) result |= mdLiteralChar;
  return result;
}

Char MaskIntlLiteralToChar(Char c) {
  if (c == u':') return FormatSettings.TimeSeparator;
  if (c == u'/') return FormatSettings.DateSeparator;
  return c;
}

// Scans forward to find the first separator, which ends the body: with separators at 6 and 8 the
// result is 6. The result 0 means that the whole mask is body.
Integer MaskGetFldSeparator(StringView editMask) {
  const Integer len = Length(editMask);
  if (len < 4) return 0;
  for (Integer i = len - 3; i <= len; ++i)
    if (At(editMask, i) == MaskFieldSeparator && MaskGetCharType(editMask, i) == mcFieldSeparator)
      return i;
  return 0;
}

bool MaskGetMaskSave(StringView editMask) {
  const Integer len = Length(editMask);
  if (len < 4) return true;
  Integer sep1 = -1, sep2 = -1;
  // Runs backwards, so sep1 is the last separator and sep2 the one before it. The save field
  // follows the earlier one, or the only one when there is no second.
  for (Integer i = len; i > 0 && i >= len - 4 && sep2 < 0; --i) {
    if (MaskGetCharType(editMask, i) == mcFieldSeparator) {
      if (sep1 < 0) sep1 = i;
      else sep2 = i;
    }
  }
  if (sep2 < 0) sep2 = sep1;
  // A separator that is the last character has no field after it, and reading one would run past
  // the end; literals are then saved.
  if (sep2 > 0 && sep2 != len) return At(editMask, sep2 + 1) != MaskNoSave;
  return true;
}

Char MaskGetMaskBlank(StringView editMask) {
  const Integer len = Length(editMask);
  // The last character is the blank only when a save field or another separator precedes its
  // separator. After a single separator it is the save field, and the default blank applies.
  if (len >= 4 && MaskGetCharType(editMask, len - 1) == mcFieldSeparator &&
      (MaskGetCharType(editMask, len - 2) == mcField ||
       MaskGetCharType(editMask, len - 3) == mcFieldSeparator))
    return At(editMask, len);
  return DefaultBlank;
}

// ---- TEditMask ------------------------------------------------------------------------------

TEditMask::TEditMask(StringView editMask) {
  const Integer sep = MaskGetFldSeparator(editMask);
  const Integer bodyEnd = sep > 0 ? sep - 1 : ::Length(editMask);
  FSaveLiterals = MaskGetMaskSave(editMask);
  FBlank = MaskGetMaskBlank(editMask);
  // The case in force carries over to later positions until another directive changes it.
  // Directives take no position: ">LL-00" gives five positions, and both letters are upper-cased.
  TMaskDirectives dir = 0;
  for (Integer i = 1; i <= bodyEnd; ++i) {
    TMaskCharType t = MaskGetCharType(editMask, i);
    Char c = At(editMask, i);
    switch (t) {
      case mcDirective:
        if (c == mDirReverse) {
          FReverse = true;
        } else if (c == mDirUpperCase) {
          dir = (i > 1 && At(editMask, i - 1) == mDirLowerCase) ? 0 : mdUpperCase;
        } else if (c == mDirLowerCase) {
          dir = mdLowerCase;
        }
        break;
      case mcLiteral:
        FPositions.push_back({mcLiteral, c, 0});
        break;
      case mcIntlLiteral:
        // The locale's separator is fixed here, so a later change of FormatSettings does not reach
        // a mask already built.
        FPositions.push_back({mcIntlLiteral, MaskIntlLiteralToChar(c), 0});
        break;
      case mcMask:
      case mcMaskOpt:
        FPositions.push_back({t, c, dir});
        break;
      default:
        break;
    }
  }
}

bool TEditMask::IsLiteral(Integer index) const {
  if (index < 0 || index >= Length()) return false;
  TMaskCharType t = FPositions[static_cast<size_t>(index)].Type;
  return t == mcLiteral || t == mcIntlLiteral;
}

// Returns Length() when no editable position follows, so callers must test the result before using
// it as an index.
Integer TEditMask::NextEditable(Integer index) const {
  if (index < 0) index = 0;
  while (index < Length() && IsLiteral(index)) ++index;
  return index < Length() ? index : Length();
}

// Returns -1 when only literals lie at or before index, and also for an empty mask.
Integer TEditMask::PrevEditable(Integer index) const {
  if (index >= Length()) index = Length() - 1;
  while (index >= 0 && IsLiteral(index)) --index;
  return index;
}

bool TEditMask::IsValidChar(Integer index, Char c) const {
  if (index < 0 || index >= Length() || IsLiteral(index)) return false;
  const TMaskPosition& p = FPositions[static_cast<size_t>(index)];
  // A space leaves an optional position empty, even where its symbol admits digits only.
  if (p.Type == mcMaskOpt && c == u' ') return true;
  switch (p.Symbol) {
    case u'L':
    case u'l': return IsLetter(c);
    case u'A':
    case u'a': return IsLetter(c) || IsDigit(c);
    case u'C':
    case u'c': return c >= u' ';
    case u'0':
    case u'9': return IsDigit(c);
    case u'#': return IsDigit(c) || c == u'+' || c == u'-';
    default: return false;
  }
}

Char TEditMask::ConvertCase(Integer index, Char c) const {
  if (index < 0 || index >= Length()) return c;
  TMaskDirectives d = FPositions[static_cast<size_t>(index)].Case;
  if (d & mdUpperCase) return AnsiUpperChar(c);
  if (d & mdLowerCase) return AnsiLowerChar(c);
  return c;
}

String TEditMask::EmptyText() const {
  String s;
  s.reserve(FPositions.size());
  for (const TMaskPosition& p : FPositions)
    s.push_back(p.Type == mcLiteral || p.Type == mcIntlLiteral ? p.Symbol : FBlank);
  return s;
}

// Literals come from the mask, so "1234" and, when literals are saved, "12-34" both show as
// "12-34" under "00-00". Characters of the value beyond the last editable position are dropped.
String TEditMask::FormatValue(StringView value, Char blank) const {
  const size_t n = FPositions.size();
  String out(n, blank);
  auto isLit = [&](size_t i) {
    return FPositions[i].Type == mcLiteral || FPositions[i].Type == mcIntlLiteral;
  };
  for (size_t i = 0; i < n; ++i)
    if (isLit(i)) out[i] = FPositions[i].Symbol;
  if (!FReverse) {
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
      if (isLit(i)) {
        // A stored value with literals has the literal here: step over it.
        if (FSaveLiterals && j < value.size() && value[j] == FPositions[i].Symbol) ++j;
        continue;
      }
      if (j < value.size()) {
        Char c = value[j++];
        out[i] = c == u' ' ? blank : ConvertCase(static_cast<Integer>(i), c);
      }
    }
  } else {
    // Filled from the right: unfilled optional positions stay at the start.
    size_t j = value.size();
    // The index is tested before it is decremented, because an unsigned i would never fall below
    // zero. Under "!999" the value "12" leaves the first position blank.
    for (size_t i = n; i-- > 0;) {
      if (isLit(i)) {
        if (FSaveLiterals && j > 0 && value[j - 1] == FPositions[i].Symbol) --j;
        continue;
      }
      if (j > 0) {
        Char c = value[--j];
        out[i] = c == u' ' ? blank : ConvertCase(static_cast<Integer>(i), c);
      }
    }
  }
  return out;
}

String TEditMask::ExtractValue(StringView shown) const {
  String out;
  const size_t n = FPositions.size();
  for (size_t i = 0; i < n; ++i) {
    Char c = i < shown.size() ? shown[i] : FBlank;
    if (IsLiteral(static_cast<Integer>(i))) {
      if (FSaveLiterals) out.push_back(FPositions[i].Symbol);
      continue;
    }
    // An unfilled position becomes a space rather than vanishing, so later characters keep their
    // places and FormatValue can turn it back into a blank. A typed character equal to FBlank
    // therefore counts as unfilled.
    out.push_back(c == FBlank ? u' ' : c);
  }
  return out;
}

bool TEditMask::IsComplete(StringView shown) const {
  const size_t n = FPositions.size();
  for (size_t i = 0; i < n; ++i) {
    const TMaskPosition& p = FPositions[i];
    // Only required positions are checked; optional ones and literals never make the text
    // incomplete.
    if (p.Type != mcMask) continue;
    Char c = i < shown.size() ? shown[i] : FBlank;
    // The space needs its own test, because IsValidChar accepts it for the symbol C.
    if (c == FBlank || c == u' ' || !IsValidChar(static_cast<Integer>(i), c)) return false;
  }
  return true;
}

void TEditMask::Validate(StringView shown) const {
  if (!IsComplete(shown)) throw EDBEditError(SMaskEditErr);
}

// ---- formatting -----------------------------------------------------------------------------

String MaskDoFormatText(StringView editMask, StringView value, Char blank) {
  // Each value character goes to an editable position, with no stepping over literals: "12-34"
  // under "00-00" would come out as "12--34". The value must therefore come without its literals.
  TEditMask mask(editMask);
  String out;
  const auto& pos = mask.Positions();
  const size_t n = pos.size();
  out.assign(n, blank);
  auto isLit = [&](size_t i) { return pos[i].Type == mcLiteral || pos[i].Type == mcIntlLiteral; };
  if (!mask.Reverse()) {
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
      if (isLit(i)) out[i] = pos[i].Symbol;
      else if (j < value.size()) out[i] = value[j++];
    }
    // Characters beyond the mask are kept, as the classic routine does.
    if (j < value.size()) out.append(value.substr(j));
  } else {
    size_t j = value.size();
    for (size_t i = n; i-- > 0;) {
      if (isLit(i)) out[i] = pos[i].Symbol;
      else if (j > 0) out[i] = value[--j];
    }
    // Filling from the right leaves the surplus at the front of the value, so it goes before the
    // text: "123" under "!99" stays "123".
    if (j > 0) out.insert(0, value.substr(0, j));
  }
  return out;
}

String PadInputLiterals(StringView editMask, StringView value, Char blank) {
  TEditMask mask(editMask);
  const auto& pos = mask.Positions();
  const size_t n = pos.size();
  String out;
  out.reserve(n);
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    if (pos[i].Type == mcLiteral || pos[i].Type == mcIntlLiteral) {
      out.push_back(pos[i].Symbol);
      // A literal present in the value is consumed and a missing one is supplied, so "1234" and
      // "12-34" give the same text. Filling runs from the left even for a reversed mask.
      if (j < value.size() && value[j] == pos[i].Symbol) ++j;
      continue;
    }
    out.push_back(j < value.size() ? value[j++] : blank);
  }
  if (j < value.size()) out.append(value.substr(j));
  return out;
}

String FormatMaskText(StringView editMask, StringView value) {
  // The save field tells whether the value carries its literals, and so which routine fits. Both
  // fill with spaces, not with the mask's own blank.
  if (MaskGetMaskSave(editMask)) return PadInputLiterals(editMask, value, u' ');
  return MaskDoFormatText(editMask, value, u' ');
}
