#pragma once
// The lexical scanner of all script languages. It holds no grammar: the compiler configures
// it from a language's grammar and pulls tokens from it on demand, setting Position back when
// a rule fails. The designer's code editor uses it the same way to colour script text.
// Positions are 1-based character indexes into Text.
#include <bitset>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// The characters allowed in identifiers, by their 8-bit code.
using TfsIdentifierCharset = std::bitset<256>;

class TfsParser : public TObject {
  FENWIC_CLASS(TfsParser, TObject)
 public:
  TfsParser();
  ~TfsParser() override;

  // Resets the lexical settings to their defaults; CaseSensitive, CommentLine2 and UseY stay.
  void Clear();
  // The identifier characters become exactly the characters of s (by their low 8 bits).
  void ConstructCharset(const String& s);
  // Skips blanks, continuation characters and comments; the token start becomes the result.
  void SkipSpaces();
  // True when a run of line ends (CR and LF) stood at the position; consumes it.
  bool GetEOL();
  // The next word, or "" when it is a keyword.
  String GetIdent();
  // The next word, keywords included.
  String GetWord();
  // Without skipping: the current character when it is ASCII punctuation, consumed.
  String GetChar();
  // The next number; hexadecimal numbers come with the prefix "$" whatever HexSequence is.
  String GetNumber();
  // The next string literal as its value between single quotes; "" when none.
  String GetString();
  // From just behind an opening '<': the report expression up to the bracket that balances it
  // (which is left unread).
  String GetFRString();
  bool IsKeyWord(const String& s) const;
  // The position as "line:col".
  String GetXYPosition() const;
  // The character position of line pt.Y, column pt.X; -1 when the line does not exist.
  Integer GetPlainPosition(TPoint pt) const;

  // --- properties ---
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  const String& CommentBlock1() const { return FCommentBlock1; }
  void SetCommentBlock1(const String& Value);
  const String& CommentBlock2() const { return FCommentBlock2; }
  void SetCommentBlock2(const String& Value);
  const String& CommentLine1() const { return FCommentLine1; }
  void SetCommentLine1(const String& Value) { FCommentLine1 = Value; }
  const String& CommentLine2() const { return FCommentLine2; }
  void SetCommentLine2(const String& Value) { FCommentLine2 = Value; }
  const String& HexSequence() const { return FHexSequence; }
  void SetHexSequence(const String& Value) { FHexSequence = Value; }
  const TfsIdentifierCharset& IdentifierCharset() const { return FIdentifierCharset; }
  void SetIdentifierCharset(const TfsIdentifierCharset& Value) { FIdentifierCharset = Value; }
  TStringList* Keywords() const { return FKeywords; }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  const String& SkiPChar() const { return FSkiPChar; }
  void SetSkiPChar(const String& Value) { FSkiPChar = Value; }
  bool SkipEOL() const { return FSkipEOL; }
  void SetSkipEOL(bool Value) { FSkipEOL = Value; }
  bool SkipSpace() const { return FSkipSpace; }
  void SetSkipSpace(bool Value) { FSkipSpace = Value; }
  bool SpecStrChar() const { return FSpecStrChar; }
  void SetSpecStrChar(bool Value) { FSpecStrChar = Value; }
  const String& StringQuotes() const { return FStringQuotes; }
  void SetStringQuotes(const String& Value) { FStringQuotes = Value; }
  // The stored text: the value written plus one NUL character.
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  bool UseY() const { return FUseY; }
  void SetUseY(bool Value) { FUseY = Value; }

 private:
  // The character at 1-based position p; NUL beyond the text.
  Char At(Integer p) const { return p >= 1 && p <= FSize ? FText[p - 1] : Char(0); }
  bool MatchAt(Integer p, const String& s) const;
  bool IsIdentChar(Char c) const { return c >= 127 || FIdentifierCharset.test(c); }
  bool IsIdentStart(Char c) const { return IsIdentChar(c) && !(c >= u'0' && c <= u'9'); }
  // Scans a word from the position; "" when none.
  String DoGetWord();
  bool ScanUnsigned(Integer& p) const;
  bool ScanReal(Integer& p) const;
  // One quoted piece of a string literal from p; false when it is not terminated.
  bool ScanQuotedPiece(Integer& p, String& value) const;
  bool ScanControlPiece(Integer& p, String& value) const;
  // Keyword look-up form (upper-cased unless case-sensitive).
  void RebuildKeywordIndex() const;

  bool FCaseSensitive = false;
  String FCommentBlock1, FCommentBlock11, FCommentBlock12;
  String FCommentBlock2, FCommentBlock21, FCommentBlock22;
  String FCommentLine1, FCommentLine2;
  String FHexSequence;
  TfsIdentifierCharset FIdentifierCharset;
  TStringList* FKeywords;
  Integer FLastPosition = 1;
  Integer FPosition = 1;
  Integer FSize = 0;
  String FSkiPChar;
  bool FSkipEOL = true;
  bool FSkipSpace = true;
  String FStringQuotes;
  String FText;
  bool FUseY = true;
  std::vector<Integer> FYList;
  bool FSpecStrChar = false;
  // Keywords as IsKeyWord looks them up (upper-cased unless case-sensitive), rebuilt after the
  // keyword list or CaseSensitive changed.
  mutable std::unordered_set<String> FKeywordIndex;
  mutable bool FKeywordIndexValid = false;
  mutable bool FKeywordIndexCase = false;
};
