/*
 * Cuts script text into words, numbers, string literals and punctuation on request, from a 1-based
 * position that the caller can set back. The word, number and string readers first call SkipSpaces
 * (unless SkipSpace is off), which passes blanks and comments and leaves the token start in
 * FLastPosition; the result is cut from there. The Scan functions advance a position of their own
 * and hand it back on success, so a failed attempt consumes nothing of the token. SetText must
 * come after UseY is chosen, because it builds the line list that the line and column methods use.
 */
#include "script/fs_iparser.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TfsParser, TObject)

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Appends the character with this code (a surrogate pair above U+FFFF; U+FFFD when out of range).
void AppendCode(String& s, UInt64 code) {
  if (code <= 0xFFFF) {
    s.push_back(static_cast<Char>(code));
  } else if (code <= 0x10FFFF) {
    // Example: U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten bits 0xDE00.
    code -= 0x10000;
    s.push_back(static_cast<Char>(0xD800 + (code >> 10)));
    s.push_back(static_cast<Char>(0xDC00 + (code & 0x3FF)));
  } else {
    s.push_back(0xFFFD);
  }
}

// Saturating accumulation, so that long digit runs cannot overflow.
UInt64 Accumulate(UInt64 value, unsigned base, unsigned digit) {
  // Once the value is past this limit, further digits are dropped. The largest result, limit * 16
  // + 15, still fits 64 bits and lies above 0x10FFFF, so AppendCode turns it into U+FFFD.
  constexpr UInt64 limit = 0xFFFFFFFFull;
  if (value > limit) return value;
  return value * base + digit;
}

// Splits at the first comma: "(*,*)" gives "(*" and "*)". Without a comma the closing mark is
// empty, which MatchAt never finds, so such a comment runs to the end of the text.
void SplitPair(const String& value, String& open, String& close) {
  const size_t comma = value.find(u',');
  if (comma == String::npos) {
    open = value;
    close.clear();
  } else {
    open = value.substr(0, comma);
    close = value.substr(comma + 1);
  }
}

}  // namespace

TfsParser::TfsParser() : FKeywords(new TStringList) {
  FKeywords->SetSorted(true);
  // A change to the list only marks the index stale; IsKeyWord rebuilds it at the next look-up.
  FKeywords->SetOnChange([this](TObject*) { FKeywordIndexValid = false; });
  FUseY = true;
  // Keeps the rule that FText ends in one NUL even before the first SetText; FSize does not count
  // that NUL.
  FText = String(1, Char(0));
  FYList.push_back(0);
  Clear();
}

TfsParser::~TfsParser() {
  // The handler captures this, so it is taken off before the list is destroyed.
  FKeywords->SetOnChange(nullptr);
  delete FKeywords;
}

void TfsParser::Clear() {
  FKeywords->Clear();
  FKeywordIndexValid = false;
  FSpecStrChar = false;
  FCommentLine1 = u"//";
  SetCommentBlock1(u"{,}");
  SetCommentBlock2(u"(*,*)");
  FHexSequence = u"$";
  FIdentifierCharset.reset();
  for (Char c = u'0'; c <= u'9'; ++c) FIdentifierCharset.set(c);
  for (Char c = u'A'; c <= u'Z'; ++c) FIdentifierCharset.set(c);
  for (Char c = u'a'; c <= u'z'; ++c) FIdentifierCharset.set(c);
  FIdentifierCharset.set(u'_');
  FSkiPChar.clear();
  FSkipEOL = true;
  FStringQuotes = u"'";
  FSkipSpace = true;
}

void TfsParser::ConstructCharset(const String& s) {
  FIdentifierCharset.reset();
  // The mask keeps the index inside the 256 bits; set() throws on a larger one.
  for (Char c : s) FIdentifierCharset.set(c & 0xFF);
}

void TfsParser::SetCommentBlock1(const String& Value) {
  FCommentBlock1 = Value;
  SplitPair(Value, FCommentBlock11, FCommentBlock12);
}

void TfsParser::SetCommentBlock2(const String& Value) {
  FCommentBlock2 = Value;
  SplitPair(Value, FCommentBlock21, FCommentBlock22);
}

// Takes any value unchecked. FLastPosition moves along, so that no token start from before the
// jump is left behind.
void TfsParser::SetPosition(Integer Value) {
  FPosition = Value;
  FLastPosition = Value;
}

void TfsParser::SetText(const String& Value) {
  FText = Value;
  FText.push_back(0);
  FSize = static_cast<Integer>(Value.size());
  FPosition = FLastPosition = 1;
  // FYList holds the number of characters before each line: "ab\ncd" gives 0 and 3. With UseY off
  // it stays empty, and GetPlainPosition then answers -1 for every line.
  FYList.clear();
  if (FUseY) {
    FYList.push_back(0);
    for (Integer i = 0; i < FSize; ++i)
      if (Value[i] == u'\n') FYList.push_back(i + 1);
  }
}

bool TfsParser::MatchAt(Integer p, const String& s) const {
  if (s.empty() || p < 1) return false;
  // The sum is made in 64 bits so that a large position cannot overflow. Measuring against FSize
  // keeps the closing NUL out of a match.
  if (static_cast<Int64>(p) - 1 + static_cast<Int64>(s.size()) > FSize) return false;
  return FText.compare(p - 1, s.size(), s) == 0;
}

void TfsParser::SkipSpaces() {
  // Continuation characters whose line end has not been consumed yet (each one would take the
  // next run of line ends that the skipping stops at).
  Integer pendingEOL = 0;
  const Char skipChar = FSkiPChar.empty() ? Char(0) : FSkiPChar[0];
  for (;;) {
    while (FPosition <= FSize) {
      const Char c = FText[FPosition - 1];
      // With SkipEOL off a CR stops the run; the other codes up to 32, LF included, still count as
      // blanks.
      if (c <= 32 && (FSkipEOL || c != 13))
        ++FPosition;
      else
        break;
    }
    if (FPosition >= 1 && FPosition <= FSize) {
      const Char c = FText[FPosition - 1];
      if (!FSkiPChar.empty() && c == skipChar) {
        ++FPosition;
        ++pendingEOL;
        continue;
      }
    }
    if (FPosition >= 1 && FPosition < FSize) {
      if (MatchAt(FPosition, FCommentLine1) || MatchAt(FPosition, FCommentLine2)) {
        // With SkipEOL off, a comment behind code stops at the CR, so GetEOL still sees that
        // line's end. A comment in the first column swallows its CR too, and the LF then goes as a
        // blank, so the line leaves no line end behind.
        const bool beginsLine = FPosition == 1 || FText[FPosition - 2] == u'\n';
        while (FPosition <= FSize) {
          const Char c = FText[FPosition - 1];
          if (c == u'\n') break;
          if (c == 13 && !FSkipEOL && !beginsLine) break;
          ++FPosition;
        }
        continue;
      }
      const String* close = nullptr;
      if (!FCommentBlock1.empty() && MatchAt(FPosition, FCommentBlock11))
        close = &FCommentBlock12;
      else if (!FCommentBlock2.empty() && MatchAt(FPosition, FCommentBlock21))
        close = &FCommentBlock22;
      if (close) {
        FPosition += static_cast<Integer>(std::max<size_t>(close->size(), 1));
        while (FPosition <= FSize && !MatchAt(FPosition, *close)) ++FPosition;
        if (FPosition <= FSize) FPosition += static_cast<Integer>(close->size());
        // The step over the opening mark can overshoot when little text is left; the position is
        // held at FSize + 1, just behind the text.
        if (FPosition > FSize + 1) FPosition = FSize + 1;
        continue;
      }
    }
    // Nothing more to skip: a pending continuation takes the line end standing here.
    if (pendingEOL > 0 && FPosition >= 1 && FPosition <= FSize &&
        (FText[FPosition - 1] == 13 || FText[FPosition - 1] == 10)) {
      // The whole run goes at once, so one continuation character also joins across empty lines.
      while (FPosition <= FSize && (FText[FPosition - 1] == 13 || FText[FPosition - 1] == 10))
        ++FPosition;
      --pendingEOL;
      continue;
    }
    break;
  }
  FLastPosition = FPosition;
}

// Can succeed only with SkipEOL off, since otherwise SkipSpaces has already eaten the line ends.
// On failure the blanks and comments before the position stay consumed.
bool TfsParser::GetEOL() {
  SkipSpaces();
  if (FPosition < 1 || FPosition > FSize) return false;
  Char c = FText[FPosition - 1];
  if (c != 13 && c != 10) return false;
  while (FPosition <= FSize && ((c = FText[FPosition - 1]) == 13 || c == 10)) ++FPosition;
  return true;
}

String TfsParser::DoGetWord() {
  if (FSkipSpace)
    SkipSpaces();
  else
    FLastPosition = FPosition;
  if (FPosition < 1 || FPosition > FSize || !IsIdentStart(FText[FPosition - 1])) return String();
  Integer p = FPosition + 1;
  while (p <= FSize && IsIdentChar(FText[p - 1])) ++p;
  FPosition = p;
  // For "  ab1+" the token starts at 3 and the scan stops at 6, which gives the three characters
  // "ab1".
  return FText.substr(FLastPosition - 1, FPosition - FLastPosition);
}

String TfsParser::GetWord() { return DoGetWord(); }

String TfsParser::GetIdent() {
  String w = DoGetWord();
  if (!w.empty() && IsKeyWord(w)) {
    // Back to the start of the keyword, not to the blanks before it, so that GetWord can read the
    // same word next.
    FPosition = FLastPosition;
    return String();
  }
  return w;
}

String TfsParser::GetChar() {
  if (FPosition < 1 || FPosition > FSize) return String();
  const Char c = FText[FPosition - 1];
  // The four ranges are the printable ASCII characters between and around the digits and letters;
  // the underscore (95) is among them.
  if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) {
    ++FPosition;
    return String(1, c);
  }
  return String();
}

void TfsParser::RebuildKeywordIndex() const {
  FKeywordIndex.clear();
  for (Integer i = 0; i < FKeywords->Count(); ++i) {
    const String& k = FKeywords->StringRef(i);
    FKeywordIndex.insert(FCaseSensitive ? k : AnsiUpperCase(k));
  }
  // SetCaseSensitive does not touch the index, so the mode it was built in is kept here for
  // IsKeyWord to compare.
  FKeywordIndexCase = FCaseSensitive;
  FKeywordIndexValid = true;
}

bool TfsParser::IsKeyWord(const String& s) const {
  if (!FKeywordIndexValid || FKeywordIndexCase != FCaseSensitive) RebuildKeywordIndex();
  if (FCaseSensitive) return FKeywordIndex.count(s) > 0;
  return FKeywordIndex.count(AnsiUpperCase(s)) > 0;
}

bool TfsParser::ScanUnsigned(Integer& p) const {
  if (!FHexSequence.empty() && MatchAt(p, FHexSequence)) {
    Integer q = p + static_cast<Integer>(FHexSequence.size());
    // A prefix without a hexadecimal digit behind it is not a number by itself; the decimal scan
    // below then tries the same place. With the prefix "0x", "0xZ" reads as "0".
    if (q <= FSize && HexValue(FText[q - 1]) >= 0) {
      while (q <= FSize && HexValue(FText[q - 1]) >= 0) ++q;
      p = q;
      return true;
    }
  }
  if (p < 1 || p > FSize || !IsDigit(FText[p - 1])) return false;
  while (p <= FSize && IsDigit(FText[p - 1])) ++p;
  return true;
}

bool TfsParser::ScanReal(Integer& p) const {
  Integer q = p;
  if (!ScanUnsigned(q)) return false;
  if (q <= FSize && FText[q - 1] == u'.') {
    // A point must be followed by a digit. In "1..5" this fails, and GetNumber falls back to
    // ScanUnsigned, which takes "1" and leaves both points for the caller.
    if (q + 1 > FSize || !IsDigit(FText[q])) return false;
    ++q;
    while (q <= FSize && IsDigit(FText[q - 1])) ++q;
  }
  if (q <= FSize && (FText[q - 1] == u'E' || FText[q - 1] == u'e')) {
    Integer r = q + 1;
    if (r <= FSize && (FText[r - 1] == u'+' || FText[r - 1] == u'-')) ++r;
    // An exponent without digits is left unread: "1e+" gives "1" and stops at the "e".
    if (r <= FSize && IsDigit(FText[r - 1])) {
      while (r <= FSize && IsDigit(FText[r - 1])) ++r;
      q = r;
    }
  }
  p = q;
  return true;
}

String TfsParser::GetNumber() {
  if (FSkipSpace)
    SkipSpaces();
  else
    FLastPosition = FPosition;
  Integer p = FPosition;
  if (!ScanReal(p)) {
    p = FPosition;
    if (!ScanUnsigned(p)) return String();
  }
  FPosition = p;
  String r = FText.substr(FLastPosition - 1, FPosition - FLastPosition);
  if (FHexSequence != u"$" && !FHexSequence.empty()) {
    size_t at = 0;
    while ((at = r.find(FHexSequence, at)) != String::npos) {
      // "0x1F" becomes "$1F"; the search goes on behind the "$" just written.
      r.replace(at, FHexSequence.size(), u"$");
      at += 1;
    }
  }
  return r;
}

// Starts with p on the opening quote. The text is gathered in piece and added to value only at the
// closing quote, so a failure leaves both p and value as they were.
bool TfsParser::ScanQuotedPiece(Integer& p, String& value) const {
  const Char quote = FStringQuotes[0];
  Integer q = p + 1;
  String piece;
  for (;;) {
    if (q > FSize) return false;
    const Char c = FText[q - 1];
    // A control character other than tab counts as a missing end, so a literal cannot run over a
    // line end.
    if (c < 32 && c != 9) return false;
    if (c == quote) {
      // Without escapes a doubled quote stands for one: 'it''s' gives it's. With SpecStrChar on,
      // the first of the two closes the piece.
      if (!FSpecStrChar && q + 1 <= FSize && FText[q] == quote) {
        piece.push_back(quote);
        q += 2;
        continue;
      }
      ++q;
      break;
    }
    if (FSpecStrChar && c == u'\\') {
      if (q + 1 > FSize) return false;
      const Char d = FText[q];
      if (d < 32 && d != 9) return false;
      if (d == u'n' || d == u'N') {
        piece.push_back(10);
        q += 2;
      } else if (d == u'r' || d == u'R') {
        piece.push_back(13);
        q += 2;
      } else if (d == u'x' || d == u'X') {
        q += 2;
        if (q <= FSize && HexValue(FText[q - 1]) >= 0) {
          UInt64 code = 0;
          // Takes as many hexadecimal digits as follow: \x41 is "A", but \x41B is the single
          // character 0x41B. With no digit behind the x, nothing is added.
          while (q <= FSize && HexValue(FText[q - 1]) >= 0) {
            code = Accumulate(code, 16, static_cast<unsigned>(HexValue(FText[q - 1])));
            ++q;
          }
          AppendCode(piece, code);
        }
      } else {
        // Another escaped character stands for itself, which is how a quote or a backslash gets
        // into the text.
        piece.push_back(d);
        q += 2;
      }
      continue;
    }
    piece.push_back(c);
    ++q;
  }
  value += piece;
  p = q;
  return true;
}

bool TfsParser::ScanControlPiece(Integer& p, String& value) const {
  Integer q = p + 1;
  Integer digitsStart = q;
  // Moves q behind the digits first; the loops below then decode the range from digitsStart to q.
  // Both #13 and, with the prefix "$", #$0D give a CR.
  if (!ScanUnsigned(q)) return false;
  UInt64 code = 0;
  if (!FHexSequence.empty() && MatchAt(digitsStart, FHexSequence)) {
    for (Integer i = digitsStart + static_cast<Integer>(FHexSequence.size()); i < q; ++i)
      code = Accumulate(code, 16, static_cast<unsigned>(HexValue(FText[i - 1])));
  } else {
    for (Integer i = digitsStart; i < q; ++i)
      code = Accumulate(code, 10, static_cast<unsigned>(FText[i - 1] - u'0'));
  }
  AppendCode(value, code);
  p = q;
  return true;
}

// Joins adjoining pieces into one value: 'a'#13'b' is a, CR, b. Quotes inside the value are not
// doubled again. If a later piece is broken, the pieces before it are returned and the position
// stays in front of the broken one.
String TfsParser::GetString() {
  if (FSkipSpace)
    SkipSpaces();
  else
    FLastPosition = FPosition;
  const Char quote = FStringQuotes.empty() ? Char(0) : FStringQuotes[0];
  Integer p = FPosition;
  String value;
  // Tells an empty literal, returned as two quotes, from no literal at all, returned as "".
  bool any = false;
  for (;;) {
    if (p < 1 || p > FSize) break;
    const Char c = FText[p - 1];
    if (quote != 0 && c == quote) {
      if (!ScanQuotedPiece(p, value)) break;
    } else if (c == u'#') {
      if (!ScanControlPiece(p, value)) break;
    } else {
      break;
    }
    any = true;
  }
  if (!any) return String();
  FPosition = p;
  return u"'" + value + u"'";
}

String TfsParser::GetFRString() {
  const Integer start = FPosition;
  // The bracket already passed counts as the first level. "<" and "[" share one counter, and
  // brackets inside quotes do not count: from a["]"]> the result is a["]"]. Without a balancing
  // bracket the rest of the text is returned.
  Integer depth = 1;
  bool inSingle = false, inDouble = false;
  Integer p = start < 1 ? 1 : start;
  while (p <= FSize) {
    const Char c = FText[p - 1];
    if (!inSingle && !inDouble) {
      if (c == u'<' || c == u'[') {
        ++depth;
      } else if (c == u'>' || c == u']') {
        if (--depth == 0) break;
      }
    }
    if (c == u'"' && !inSingle) inDouble = !inDouble;
    if (c == u'\'' && !inDouble) inSingle = !inSingle;
    ++p;
  }
  FPosition = p;
  return p > start ? FText.substr(start - 1, p - start) : String();
}

String TfsParser::GetXYPosition() const {
  Integer line, col;
  if (!FYList.empty()) {
    // The number of line starts below the position is the line number. With starts 0 and 3,
    // position 3 (the line feed) is 1:3 and position 4 is 2:1.
    line = static_cast<Integer>(std::lower_bound(FYList.begin(), FYList.end(), FPosition) - FYList.begin());
    if (line < 1) line = 1;
    col = FPosition - FYList[line - 1];
  } else {
    // No line list was kept: count the line feeds before the position.
    line = 1;
    Integer lastLF = 0;
    for (Integer i = 1; i < FPosition && i <= FSize; ++i)
      if (FText[i - 1] == u'\n') {
        ++line;
        lastLF = i;
      }
    col = FPosition - lastLF;
  }
  return IntToStr(line) + u":" + IntToStr(col);
}

Integer TfsParser::GetPlainPosition(TPoint pt) const {
  if (pt.Y < 1 || pt.Y > static_cast<Integer>(FYList.size())) return -1;
  // The inverse of GetXYPosition; the column is not checked against the length of the line.
  return FYList[pt.Y - 1] + pt.X;
}
