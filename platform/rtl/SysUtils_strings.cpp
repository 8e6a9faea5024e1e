// String routines: 1-based positions, trimming, case mapping, comparisons, replacing,
// quoting and wrapping.
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SysUtils_cases.h"

namespace {

// Maps each UTF-16 code unit straight to its upper or lower case partner. A mapping is one unit to
// one, so converted text keeps its length and positions.
struct TCaseTables {
  std::array<char16_t, 65536> Upper;
  std::array<char16_t, 65536> Lower;
};

// Builds the tables on the first call, which the language makes thread-safe for a local static.
// They are never deleted, so the reference stays usable while other static objects are being
// destroyed.
const TCaseTables& CaseTables() {
  static const TCaseTables* tables = [] {
    auto* t = new TCaseTables;
    // Every unit starts as its own partner, so characters without an entry in the pair lists come
    // through unchanged. This has to run before the pairs are written over it.
    for (unsigned c = 0; c < 65536; ++c) t->Upper[c] = t->Lower[c] = static_cast<char16_t>(c);
    for (unsigned i = 0; i < rtl_detail::kUpperPairCount; ++i)
      t->Upper[rtl_detail::kUpperPairs[i][0]] = rtl_detail::kUpperPairs[i][1];
    for (unsigned i = 0; i < rtl_detail::kLowerPairCount; ++i)
      t->Lower[rtl_detail::kLowerPairs[i][0]] = rtl_detail::kLowerPairs[i][1];
    return t;
  }();
  return *tables;
}

// The two ASCII cases lie 32 apart: 'a' (97) becomes 'A' (65). Accented and other non-ASCII
// letters are left alone.
inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

}  // namespace

// ---- positions -------------------------------------------------------------------------

Integer Pos(StringView sub, StringView s) {
  // An empty search text counts as not found. Without this test find would report index 0, and the
  // result would be 1.
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == StringView::npos ? 0 : static_cast<Integer>(p + 1);
}

Integer Pos(Char c, StringView s) {
  size_t p = s.find(c);
  return p == StringView::npos ? 0 : static_cast<Integer>(p + 1);
}

// The result counts from the start of s, not from offset: looking for "a" in "banana" from offset
// 3 gives 4. An offset outside 1..Length(s) gives 0.
Integer PosEx(StringView sub, StringView s, Integer offset) {
  if (sub.empty() || offset < 1 || offset > Length(s)) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == StringView::npos ? 0 : static_cast<Integer>(p + 1);
}

String Copy(StringView s, Integer index, Integer count) {
  // A start before the text moves to 1 without shortening count, so Copy("hello", -1, 3) gives
  // "hel".
  if (index < 1) index = 1;
  const Integer len = Length(s);
  if (index > len || count <= 0) return String();
  // Limiting count to what remains avoids computing index + count, which could overflow when a
  // caller passes a huge count to mean "up to the end".
  Integer avail = len - index + 1;
  if (count > avail) count = avail;
  return String(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

// Unlike Copy, an index below 1 is not moved to the start: the string stays as it is.
void Delete(String& s, Integer index, Integer count) {
  const Integer len = Length(s);
  if (index < 1 || index > len || count <= 0) return;
  Integer avail = len - index + 1;
  if (count > avail) count = avail;
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// An index out of range is moved to the nearest end, so a value past the text appends and one
// below 1 prepends.
void Insert(StringView src, String& s, Integer index) {
  if (src.empty()) return;
  if (index < 1) index = 1;
  if (index > Length(s) + 1) index = Length(s) + 1;
  s.insert(static_cast<size_t>(index - 1), src);
}

// A negative length empties the string; growth fills the new places with zero characters.
void SetLength(String& s, Integer newLength) { s.resize(newLength < 0 ? 0 : newLength, u'\0'); }

String StringOfChar(Char c, Integer count) { return count > 0 ? String(count, c) : String(); }

// ---- trimming --------------------------------------------------------------------------

String Trim(StringView s) {
  // Everything up to U+0020 counts as blank, including tabs, line breaks and other control
  // characters, but not the no-break space U+00A0. The second loop stops at b, so text of blanks
  // alone gives an empty string.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

// ---- case ------------------------------------------------------------------------------

String UpperCase(StringView s) {
  // Changes ASCII letters alone and so does not depend on the case tables; AnsiUpperCase handles
  // the others.
  String r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

Char UpCase(Char c) { return AsciiUpper(c); }

// Units below 0x80 are converted by arithmetic, so ASCII characters neither build nor read the
// tables.
Char AnsiUpperChar(Char c) { return c < 0x80 ? AsciiUpper(c) : CaseTables().Upper[c]; }
Char AnsiLowerChar(Char c) { return c < 0x80 ? AsciiLower(c) : CaseTables().Lower[c]; }

String AnsiUpperCase(StringView s) {
  String r(s);
  const auto& t = CaseTables().Upper;
  for (auto& c : r) c = t[c];
  return r;
}

String AnsiLowerCase(StringView s) {
  String r(s);
  const auto& t = CaseTables().Lower;
  for (auto& c : r) c = t[c];
  return r;
}

// ---- comparisons -----------------------------------------------------------------------

Integer CompareStr(StringView a, StringView b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<Integer>(a[i]) - static_cast<Integer>(b[i]);
  return static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
}

// Folding goes to upper case, which affects the characters between 'Z' and 'a': "_" (95) sorts
// after "a" (folded to 65), while CompareStr puts it before.
Integer CompareText(StringView a, StringView b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y) return static_cast<Integer>(x) - static_cast<Integer>(y);
  }
  return static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
}

bool SameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

namespace {

// Sort keys of the locale-aware comparisons. Primary: blanks, punctuation and symbols by
// code, then digits, then letters by their case-folded base letter (accents removed; the
// Cyrillic letters of Ukrainian and Belarusian placed after their neighbours in the
// alphabet). Secondary: the accented letter itself (0 for a plain letter).
struct TCollation {
  // Wider than a code unit because the keys of digits and letters start above 0xFFFF.
  std::array<unsigned, 65536> Primary;
  std::array<char16_t, 65536> Secondary;
};

// Letters that have no case partner to reveal them as letters, such as Hebrew, Arabic, Thai, kana,
// Chinese and Hangul. Without this list Collation would rank them among the symbols.
bool IsCaselessLetter(unsigned c) {
  return c == 0xAA || c == 0xBA || c == 0xDF || c == 0x138 || c == 0x149 ||
         (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0620 && c <= 0x064A) ||
         (c >= 0x0E01 && c <= 0x0E30) || (c >= 0x3040 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

const TCollation& Collation() {
  static const TCollation* table = [] {
    const TCaseTables& t = CaseTables();
    std::array<char16_t, 65536> base;
    for (unsigned c = 0; c < 65536; ++c) base[c] = static_cast<char16_t>(c);
    for (unsigned i = 0; i < rtl_detail::kBaseLetterPairCount; ++i)
      base[rtl_detail::kBaseLetterPairs[i][0]] = rtl_detail::kBaseLetterPairs[i][1];
    auto* col = new TCollation;
    // Symbols keep keys below 0x10000, digits start at 0x10030 and letters at 0x20000, so the
    // groups cannot mix. The factor 4 leaves gaps for inserted letters: г gets 0x210CC, ґ 0x210CE
    // and д 0x210D0.
    auto letter = [](unsigned c) { return 0x20000u + c * 4; };
    for (unsigned c = 0; c < 65536; ++c) {
      unsigned w;
      char16_t lo = t.Lower[base[c]];
      if (c >= u'0' && c <= u'9') {
        w = 0x10000 + c;
      } else if (lo == 0x0491) {  // ґ after г
        w = letter(0x0433) + 2;
      } else if (lo == 0x0454) {  // є after е
        w = letter(0x0435) + 2;
      } else if (lo == 0x0456) {  // і after и
        w = letter(0x0438) + 2;
      } else if (t.Upper[lo] != lo || t.Upper[c] != t.Lower[c] || IsCaselessLetter(c) ||
                 IsCaselessLetter(base[c])) {
        // Uses the folded base letter, so both cases share a key: 'A' and 'a' both get 0x20184.
        w = letter(lo);
      } else {
        w = c;
      }
      col->Primary[c] = w;
      char16_t own = t.Lower[c];
      // Taken from the lower case form, so two cases of one accented letter do not differ here;
      // case is left to the last pass of LocaleCompare.
      col->Secondary[c] = own == lo ? 0 : own;
    }
    return col;
  }();
  return *table;
}

// Compares in passes over the whole text: base letters, length, accents, then case if asked. A
// later pass matters only when the earlier ones tie, so "a" comes before "B" although its code is
// higher.
Integer LocaleCompare(StringView a, StringView b, bool caseSensitive) {
  const TCollation& col = Collation();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    unsigned x = col.Primary[a[i]], y = col.Primary[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  // Length is settled before accents, so a shorter text precedes a longer one that begins with the
  // same base letters. Past this point both lengths equal n, and the loops below cover both texts
  // completely.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    char16_t x = col.Secondary[a[i]], y = col.Secondary[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  if (!caseSensitive) return 0;
  // Same letters: the first case difference decides, lower case first.
  const TCaseTables& t = CaseTables();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    bool aLower = t.Upper[a[i]] != a[i];
    bool bLower = t.Upper[b[i]] != b[i];
    if (aLower != bLower) return aLower ? -1 : 1;
    // Units with equal keys and the same kind of case are still told apart by code, so a
    // case-sensitive comparison returns 0 for identical texts alone, in agreement with
    // AnsiSameStr.
    return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

Integer AnsiCompareStr(StringView a, StringView b) { return LocaleCompare(a, b, true); }
// Ignores case but not accents, since the accent pass still runs.
Integer AnsiCompareText(StringView a, StringView b) { return LocaleCompare(a, b, false); }
bool AnsiSameStr(StringView a, StringView b) { return a == b; }

bool AnsiSameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  const auto& t = CaseTables().Lower;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && t[a[i]] != t[b[i]]) return false;
  return true;
}

Integer AnsiPos(StringView sub, StringView s) { return Pos(sub, s); }

// ---- replacing ---------------------------------------------------------------------------

String StringReplace(StringView s, StringView oldPattern, StringView newPattern,
                     TReplaceFlags flags) {
  // An empty pattern would match without moving from forward, and replacing all would never end.
  if (oldPattern.empty()) return String(s);
  const bool all = (flags & rfReplaceAll) != 0;
  String searchIn, pattern;
  StringView hay = s, pat = oldPattern;
  if (flags & rfIgnoreCase) {
    // Case mapping is one code unit to one, so positions in the folded text match.
    searchIn = AnsiUpperCase(s);
    pattern = AnsiUpperCase(oldPattern);
    hay = searchIn;
    pat = pattern;
  }
  String out;
  size_t from = 0;
  while (from <= hay.size()) {
    size_t p = hay.find(pat, from);
    if (p == StringView::npos) break;
    // Copies from s rather than the folded hay, so the text between matches keeps its own case.
    out.append(s.substr(from, p - from));
    out.append(newPattern);
    // The search resumes after the match and never looks at inserted text: replacing "aa" by "a"
    // in "aaa" gives "aa".
    from = p + pat.size();
    if (!all) break;
  }
  out.append(s.substr(std::min(from, s.size())));
  return out;
}

// ---- quoting -----------------------------------------------------------------------------

String QuotedStr(StringView s) { return AnsiQuotedStr(s, u'\''); }

// Quotes inside the text are doubled so that AnsiExtractQuotedStr can read it back: it's becomes
// 'it''s'.
String AnsiQuotedStr(StringView s, Char quote) {
  String r;
  r.reserve(s.size() + 2);
  r.push_back(quote);
  for (Char c : s) {
    if (c == quote) r.push_back(quote);
    r.push_back(c);
  }
  r.push_back(quote);
  return r;
}

// Here pos is 0-based and moves past the closing quote. From position 0, 'a''b',c gives a'b and
// leaves pos at 6, on the comma. If there is no quote at pos, it stays put and the result is
// empty; if the quote is never closed, pos ends at the end of s and the text gathered so far is
// returned.
String AnsiExtractQuotedStr(StringView s, size_t& pos, Char quote) {
  String r;
  if (pos >= s.size() || s[pos] != quote) return r;
  size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r.push_back(quote);
        i += 2;
        continue;
      }
      ++i;
      pos = i;
      return r;
    }
    r.push_back(s[i++]);
  }
  pos = i;
  return r;
}

String AnsiDequotedStr(StringView s, Char quote) {
  size_t pos = 0;
  String r = AnsiExtractQuotedStr(s, pos, quote);
  // Text that is not quoted, or is not closed by the quote, comes back unchanged; text after
  // a closing quote is dropped.
  const bool atEnd = pos >= s.size();
  // An empty r alone does not mean unquoted text: '' also gives one, but both its ends are quotes,
  // so it correctly returns an empty string.
  if ((r.empty() || atEnd) && !s.empty() && (s.front() != quote || s.back() != quote))
    return String(s);
  return r;
}

// ---- misc ----------------------------------------------------------------------------------

String IntToHex(Int64 value, Integer digits) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  // The shift must be unsigned: a negative value would otherwise keep its sign bits and never
  // reach zero. So -1 gives sixteen F digits, which is exactly what buf holds.
  UInt64 v = static_cast<UInt64>(value);
  char16_t buf[16];
  int n = 0;
  // The body runs at least once, so zero still gives the digit "0".
  do {
    buf[n++] = hex[v & 15];
    v >>= 4;
  } while (v);
  String r;
  // digits is a minimum width, capped at 16; longer values are not cut. 255 with 4 digits gives
  // "00FF".
  if (digits > 16) digits = 16;
  for (int i = n; i < digits; ++i) r.push_back(u'0');
  while (n) r.push_back(buf[--n]);
  return r;
}

bool IsValidIdent(StringView ident, bool allowDots) {
  if (ident.empty()) return false;
  auto alpha = [](Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
  auto alnum = [&](Char c) { return alpha(c) || (c >= u'0' && c <= u'9'); };
  // True where a part of the name must begin. With dots allowed "a.b" passes, while "a..b" fails
  // because its second dot stands where a letter or underscore is needed.
  bool start = true;
  for (size_t i = 0; i < ident.size(); ++i) {
    Char c = ident[i];
    if (start) {
      if (!alpha(c)) return false;
      start = false;
    } else if (allowDots && c == u'.') {
      if (i + 1 == ident.size()) return false;
      start = true;
    } else if (!alnum(c)) {
      return false;
    }
  }
  return true;
}

String WrapText(StringView line, StringView breakStr, StringView breakChars, Integer maxCol) {
  // Scans the line keeping the last break character seen outside quotes; once the column
  // passes maxCol the line is cut after that character (which stays at the end of the line)
  // and breakStr is inserted. Break characters and line breaks right after the cut are not
  // counted as the start of the new line's scan. An existing breakStr in the text also ends
  // a line. Text inside single or double quotes is never broken. Positions are 1-based.
  String result;
  const Integer lineLen = Length(line);
  const Integer breakLen = Length(breakStr);
  // linePos is the first character not yet copied to the result, and breakPos the last character
  // the current line would keep if cut now.
  Integer col = 1, pos = 1, linePos = 1, breakPos = 0;
  Char quoteChar = 0;
  bool existingBreak = false;
  auto at = [&](Integer p) { return line[static_cast<size_t>(p - 1)]; };
  auto isQuote = [](Char c) { return c == u'\'' || c == u'"'; };
  auto isBreakChar = [&](Char c) { return breakChars.find(c) != StringView::npos; };
  while (pos <= lineLen) {
    Char cur = at(pos);
    if (breakLen > 0 && cur == breakStr[0]) {
      if (quoteChar == 0) {
        existingBreak = line.compare(static_cast<size_t>(pos - 1), breakStr.size(), breakStr) == 0;
        if (existingBreak) {
          // Moves to the last character of the break, so that the whole of it is copied with the
          // line it ends.
          pos += breakLen - 1;
          breakPos = pos;
        }
      }
    } else if (isBreakChar(cur)) {
      if (quoteChar == 0) breakPos = pos;
    } else if (isQuote(cur)) {
      if (cur == quoteChar) quoteChar = 0;
      else if (quoteChar == 0) quoteChar = cur;
    }
    ++pos;
    ++col;
    if (quoteChar == 0 && (existingBreak || (col > maxCol && breakPos > linePos))) {
      // The characters scanned after the cut already belong to the new line. With "hello big" and
      // maxCol 8 the cut comes after position 6 when pos is 9, so col restarts at 3, behind "bi".
      col = pos - breakPos;
      result.append(line.substr(static_cast<size_t>(linePos - 1), static_cast<size_t>(breakPos - linePos + 1)));
      if (!isQuote(cur)) {
        while (pos <= lineLen) {
          if (isBreakChar(at(pos))) {
            ++pos;
          } else if (line.compare(static_cast<size_t>(pos - 1), 2, u"\r\n") == 0) {
            pos += 2;
          } else {
            break;
          }
        }
      }
      // A break already in the text was copied with the line, so a second one is not added.
      if (!existingBreak && pos < lineLen) result.append(breakStr);
      // Leaves breakPos equal to linePos, so the length test cannot cut again until a later break
      // character is found.
      ++breakPos;
      linePos = breakPos;
      existingBreak = false;
    }
  }
  // Copies what follows the last cut, or the whole line if there was none.
  if (linePos <= lineLen) result.append(line.substr(static_cast<size_t>(linePos - 1)));
  return result;
}

String WrapText(StringView line, Integer maxCol) {
  return WrapText(line, sLineBreak, u" -\t", maxCol);
}

String AdjustLineBreaks(StringView s) {
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    if (c == u'\r') {
      r += u"\r\n";
      // Skips the second half of a CR LF pair, which would otherwise become two line breaks. Text
      // already in this form therefore comes back unchanged.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      r += u"\r\n";
    } else {
      r.push_back(c);
    }
  }
  return r;
}

Integer LastDelimiter(StringView delimiters, StringView s) {
  // i is the 1-based position, so the unsigned counter can stop at 0 without wrapping. For "/" in
  // "a/b/c" the result is 4.
  for (size_t i = s.size(); i > 0; --i)
    if (delimiters.find(s[i - 1]) != StringView::npos) return static_cast<Integer>(i);
  return 0;
}

bool IsDelimiter(StringView delimiters, StringView s, Integer index) {
  // The range test comes first because index - 1 is used directly as a subscript.
  if (index < 1 || index > Length(s)) return false;
  return delimiters.find(s[index - 1]) != StringView::npos;
}

bool CharInSet(Char c, StringView set) { return set.find(c) != StringView::npos; }
