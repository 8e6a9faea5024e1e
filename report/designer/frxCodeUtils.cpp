// Script code helpers: the dialect and event tables and the line-based handler routines.
#include "report/designer/frxCodeUtils.h"

#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

namespace {

// Dialect name, then its words in the order proc, begin, end, lastend, openquote, closequote.
struct TDialect {
  const char16_t* Name;
  const char16_t* Words[6];
};

const TDialect kDialects[] = {
    {u"PascalScript", {u"procedure", u"begin", u"end;", u"end.", u"{", u"}"}},
    {u"C++Script", {u"void", u"{", u"}", u"}", u"/*", u"*/"}},
    {u"BasicScript", {u"sub", u"", u"end sub", u"", u"/\\", u"/\\"}},
    {u"JScript", {u"function", u"{", u"}", u"", u"/*", u"*/"}},
};

const char16_t* const kWordNames[6] = {u"proc", u"begin", u"end", u"lastend", u"openquote", u"closequote"};

// Event type, then its parameter lists for the dialects in the order of kDialects.
struct TEventParams {
  const char16_t* Name;
  const char16_t* Params[4];
};

const TEventParams kEvents[] = {
    {u"TfrxNotifyEvent", {u"(Sender: TfrxComponent);", u"(TfrxComponent Sender)", u"(Sender)", u"(Sender)"}},
    {u"TfrxCloseQueryEvent",
     {u"(Sender: TfrxComponent; var CanClose: Boolean);", u"(TfrxComponent Sender, bool &CanClose)",
      u"(Sender, byref CanClose)", u"(Sender, &CanClose)"}},
    {u"TfrxKeyEvent",
     {u"(Sender: TfrxComponent; var Key: Word; Shift: Integer);", u"(TfrxComponent Sender, word &Key, int Shift)",
      u"(Sender, byref Key, Shift)", u"(Sender, &Key, Shift)"}},
    {u"TfrxKeyPressEvent",
     {u"(Sender: TfrxComponent; var Key: Char);", u"(TfrxComponent Sender, char &Key)", u"(Sender, byref Key)",
      u"(Sender, &Key)"}},
    {u"TfrxMouseEvent",
     {u"(Sender: TfrxComponent; Button: TMouseButton; Shift: Integer; X, Y: Integer);",
      u"(TfrxComponent Sender, TMouseButton Button, int Shift, int X, int Y)", u"(Sender, Button, Shift, X, Y)",
      u"(Sender, Button, Shift, X, Y)"}},
    {u"TfrxMouseMoveEvent",
     {u"(Sender: TfrxComponent; Shift: Integer; X, Y: Integer);", u"(TfrxComponent Sender, int Shift, int X, int Y)",
      u"(Sender, Shift, X, Y)", u"(Sender, Shift, X, Y)"}},
    {u"TfrxPreviewClickEvent",
     {u"(Sender: TfrxView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);",
      u"(TfrxView Sender, TMouseButton Button, int Shift, bool &Modified)", u"(Sender, Button, Shift, byref Modified)",
      u"(Sender, Button, Shift, &Modified)"}},
    {u"TfrxRunDialogsEvent", {u"(var Result: Boolean);", u"(bool &Result)", u"(byref Result)", u"(&Result)"}},
};

Char UpChar(Char C) { return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C; }

String Upper(StringView S) {
  String r(S);
  for (Char& c : r) c = UpChar(c);
  return r;
}

// Whether S at Pos holds UpperWord, letters compared without case.
bool MatchAt(StringView S, size_t Pos, StringView UpperWord) {
  if (Pos > S.size() || S.size() - Pos < UpperWord.size()) return false;
  for (size_t i = 0; i < UpperWord.size(); ++i)
    if (UpChar(S[Pos + i]) != UpperWord[i]) return false;
  return true;
}

// The first position at or after From where S holds UpperWord (letters without case), npos
// when none. An empty word is never found.
size_t FindNoCase(StringView S, StringView UpperWord, size_t From = 0) {
  if (UpperWord.empty() || S.size() < UpperWord.size()) return StringView::npos;
  const Char first = UpperWord[0];
  const Char lower = first >= u'A' && first <= u'Z' ? static_cast<Char>(first + 32) : first;
  const size_t last = S.size() - UpperWord.size();
  if (first == lower) {
    // No letter first: the library's search jumps from one candidate to the next.
    for (size_t i = S.find(first, From); i != StringView::npos && i <= last; i = S.find(first, i + 1))
      if (MatchAt(S, i + 1, UpperWord.substr(1))) return i;
    return StringView::npos;
  }
  for (size_t i = From; i <= last; ++i) {
    const Char c = S[i];
    if ((c == first || c == lower) && MatchAt(S, i + 1, UpperWord.substr(1))) return i;
  }
  return StringView::npos;
}

// Letters, digits, "_" and every character beyond ASCII (letters of other scripts) make words.
bool IsWordChar(Char C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_' || C >= 0x80;
}

// Whether S holds UpperWord as a whole word: where the word begins (ends) with a word
// character, the character before (after) it must not be one, so "begin" is not seen in
// "BeginUpdate" nor "end." in "Backend.Free". Words of other characters (the braces) match
// anywhere.
bool ContainsWord(StringView S, StringView UpperWord) {
  if (UpperWord.empty()) return false;
  const bool checkBefore = IsWordChar(UpperWord.front());
  const bool checkAfter = IsWordChar(UpperWord.back());
  for (size_t p = FindNoCase(S, UpperWord); p != StringView::npos; p = FindNoCase(S, UpperWord, p + 1)) {
    if (checkBefore && p > 0 && IsWordChar(S[p - 1])) continue;
    const size_t after = p + UpperWord.size();
    if (checkAfter && after < S.size() && IsWordChar(S[after])) continue;
    return true;
  }
  return false;
}

// The position of the first character that is no blank or tab.
size_t SkipIndent(StringView S) {
  size_t i = 0;
  while (i < S.size() && (S[i] == u' ' || S[i] == u'\t')) ++i;
  return i;
}

// The comment marks of a dialect and the comment depth they give line by line: a line holding
// the closer lowers the depth, then a line holding the opener raises it (marks are plain
// substrings, letters without case). Both marks are looked for in one pass over the line: the
// pass jumps from one character that may start a mark to the next (eight characters at a time
// where the processor allows) and compares the marks only there, so lines without such a
// character, the most of a script, cost one quick sweep.
class TCommentMarks {
 public:
  TCommentMarks(String UpperOpener, String UpperCloser) : FOpener(std::move(UpperOpener)), FCloser(std::move(UpperCloser)) {
    AddStart(FOpener);
    AddStart(FCloser);
    for (int i = FStartCount; i < 4; ++i) FStarts[i] = FStartCount > 0 ? FStarts[0] : u'\0';
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) FStartVectors[i] = _mm_set1_epi16(static_cast<short>(FStarts[i]));
#endif
  }

  // The depth after Line, from the depth before it.
  void Update(StringView Line, Integer& Depth) const {
    const unsigned found = Find(Line);
    if (found & kCloser) --Depth;
    if (found & kOpener) ++Depth;
  }

  // The same walking up from the end: the line's closer raises, then its opener lowers.
  void UpdateBackwards(StringView Line, Integer& Depth) const {
    const unsigned found = Find(Line);
    if (found & kCloser) ++Depth;
    if (found & kOpener) --Depth;
  }

 private:
  static constexpr unsigned kOpener = 1, kCloser = 2;

  void AddStart(const String& Mark) {
    if (Mark.empty()) return;
    const Char c = Mark[0];
    AddChar(c);
    if (c >= u'A' && c <= u'Z') AddChar(static_cast<Char>(c + 32));
  }
  void AddChar(Char C) {
    for (int i = 0; i < FStartCount; ++i)
      if (FStarts[i] == C) return;
    FStarts[FStartCount++] = C;
  }

  bool IsStart(Char C) const { return C == FStarts[0] || C == FStarts[1] || C == FStarts[2] || C == FStarts[3]; }

  // Which marks the line holds, stopping once both are seen.
  unsigned Check(StringView Line, size_t Pos, unsigned Found) const {
    if (!(Found & kCloser) && !FCloser.empty() && MatchAt(Line, Pos, FCloser)) Found |= kCloser;
    if (!(Found & kOpener) && !FOpener.empty() && MatchAt(Line, Pos, FOpener)) Found |= kOpener;
    return Found;
  }

  unsigned Find(StringView Line) const {
    if (FStartCount == 0) return 0;
    const unsigned all = (FOpener.empty() ? 0 : kOpener) | (FCloser.empty() ? 0 : kCloser);
    unsigned found = 0;
    const Char* p = Line.data();
    const size_t n = Line.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i s0 = FStartVectors[0], s1 = FStartVectors[1], s2 = FStartVectors[2], s3 = FStartVectors[3];
    // Two mask bits per character.
    const auto starts = [&](size_t At) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + At));
      const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, s0), _mm_cmpeq_epi16(v, s1)),
                                      _mm_or_si128(_mm_cmpeq_epi16(v, s2), _mm_cmpeq_epi16(v, s3)));
      return static_cast<unsigned>(_mm_movemask_epi8(eq));
    };
    if (n >= 8) {
      for (;; i += 8) {
        // The last block overlaps the one before; characters seen already are masked out.
        size_t at = i;
        unsigned mask;
        if (i + 8 <= n) {
          mask = starts(i);
        } else {
          if (i == n) break;
          at = n - 8;
          mask = starts(at) & ~((1u << (2 * (i - at))) - 1);
        }
        while (mask != 0) {
          const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
          found = Check(Line, at + bit / 2, found);
          if (found == all) return found;
          mask &= ~(3u << bit);
        }
        if (at != i) return found;
      }
      return found;
    }
#endif
    for (; i < n; ++i) {
      if (!IsStart(p[i])) continue;
      found = Check(Line, i, found);
      if (found == all) return found;
    }
    return found;
  }

  String FOpener, FCloser;
  Char FStarts[4] = {};
  int FStartCount = 0;
#if defined(__SSE2__)
  __m128i FStartVectors[4];
#endif
};

StringView TrimView(StringView S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= u' ') ++b;
  while (e > b && S[e - 1] <= u' ') --e;
  return S.substr(b, e - b);
}

bool SameNoCase(StringView A, StringView B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpChar(A[i]) != UpChar(B[i])) return false;
  return true;
}

// The lines of a script one by one: a string list's own texts without copying them, any other
// list's through a copy.
class TLines {
 public:
  explicit TLines(TStrings* Code) : FCode(Code), FList(ObjectAs<TStringList>(Code)) {}
  Integer Count() const { return FCode->Count(); }
  StringView operator[](Integer Index) {
    if (FList) return FList->StringRef(Index);
    FBuffer = FCode->Strings(Index);
    return FBuffer;
  }

 private:
  TStrings* FCode;
  TStringList* FList;
  String FBuffer;
};

// The lines of a script read front to back, each once. A string list's texts are looked up a
// few lines ahead of their use and their characters fetched into the cache meanwhile: a long
// script does not stay in the cache from one run to the next, and a line's characters lie
// wherever the heap put them.
class TForwardLines {
 public:
  explicit TForwardLines(TStrings* Code) : FCode(Code), FList(ObjectAs<TStringList>(Code)), FCount(Code->Count()) {
    if (FList)
      for (Integer k = 0; k < kAhead && k < FCount; ++k) Fetch(k);
  }
  Integer Count() const { return FCount; }
  // The line Index; called for 0, 1, 2 and so on in turn.
  StringView Next(Integer Index) {
    if (!FList) {
      FBuffer = FCode->Strings(Index);
      return FBuffer;
    }
    const StringView line = FAhead[Index & (kAhead - 1)];
    if (Index + kAhead < FCount) Fetch(Index + kAhead);
    return line;
  }

 private:
  static constexpr Integer kAhead = 8;
  void Fetch(Integer Index) {
    const String& s = FList->StringRef(Index);
    FAhead[Index & (kAhead - 1)] = s;
    __builtin_prefetch(s.data());
  }

  TStrings* FCode;
  TStringList* FList;
  Integer FCount;
  StringView FAhead[kAhead];
  String FBuffer;
};

// The longest parameter text of a head that is compared with an event's.
constexpr size_t kMaxParamsLength = 255;

}  // namespace

void AddCodeDialects() {
  TfrxResources* res = GetResourceTable();
  for (const TDialect& d : kDialects) {
    String text;
    for (int i = 0; i < 6; ++i) {
      if (i > 0) text += u' ';
      text += kWordNames[i];
      text += u"=\"";
      text += d.Words[i];
      text += u'"';
    }
    res->Add(d.Name, text);
  }
  for (const TEventParams& e : kEvents) {
    String text;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text += u"\r\n";
      text += kDialects[i].Name;
      text += u'=';
      text += e.Params[i];
    }
    res->Add(e.Name, text);
  }
}

String GetDialectWord(const String& Language, const String& Name) {
  if (Name.empty() || Language.empty()) return String();
  const String text = GetResourceTable()->Get(Language);
  if (text == Language) return String();
  const String pattern = Upper(Name) + u"=\"";
  for (size_t p = FindNoCase(text, pattern); p != StringView::npos; p = FindNoCase(text, pattern, p + 1)) {
    if (p > 0 && text[p - 1] != u' ') continue;
    const size_t from = p + pattern.size();
    const size_t to = text.find(u'"', from);
    return text.substr(from, to == String::npos ? String::npos : to - from);
  }
  return String();
}

String GetEventParams(PTypeInfo EventType, const String& Language) {
  if (!EventType || EventType->Name.empty() || Language.empty()) return String();
  const String text = GetResourceTable()->Get(EventType->Name);
  if (text == EventType->Name) return String();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const StringView line = StringView(text).substr(start, end - start);
    const size_t eq = line.find(u'=');
    if (eq != StringView::npos && SameNoCase(line.substr(0, eq), Language)) return String(line.substr(eq + 1));
    start = end + 1;
    if (start < text.size() && text[end] == u'\r' && text[start] == u'\n') ++start;
  }
  return String();
}

void ListEventHandlers(TStrings* Code, const String& Language, PTypeInfo EventType, TStrings* List) {
  if (!List) return;
  List->Clear();
  if (!Code) return;
  const String params = GetEventParams(EventType, Language);
  const String proc = Upper(GetDialectWord(Language, u"proc"));
  if (proc.empty() || params.empty()) return;
  const TCommentMarks marks(Upper(GetDialectWord(Language, u"openquote")), Upper(GetDialectWord(Language, u"closequote")));
  Integer depth = 0;
  TForwardLines lines(Code);
  const Integer n = lines.Count();
  for (Integer i = 0; i < n; ++i) {
    const StringView line = lines.Next(i);
    marks.Update(line, depth);
    if (depth != 0) continue;
    const size_t head = SkipIndent(line);
    if (!MatchAt(line, head, proc)) continue;
    const StringView rest = line.substr(head + proc.size());
    const size_t paren = rest.find(u'(');
    if (paren == StringView::npos) continue;
    const StringView name = TrimView(rest.substr(0, paren));
    const StringView actual = TrimView(rest.substr(paren, kMaxParamsLength));
    if (!name.empty() && SameNoCase(actual, params)) List->Add(String(name));
  }
}

Integer FindEventHandler(TStrings* Code, const String& Language, const String& Name) {
  if (!Code || Name.empty()) return -1;
  const String proc = GetDialectWord(Language, u"proc");
  if (proc.empty()) return -1;
  const String pattern = Upper(proc + u" " + Name + u"(");
  const TCommentMarks marks(Upper(GetDialectWord(Language, u"openquote")), Upper(GetDialectWord(Language, u"closequote")));
  Integer depth = 0;
  TForwardLines lines(Code);
  const Integer n = lines.Count();
  for (Integer i = 0; i < n; ++i) {
    const StringView s = lines.Next(i);
    marks.Update(s, depth);
    if (depth == 0 && MatchAt(s, SkipIndent(s), pattern)) return i;
  }
  return -1;
}

Integer FindHandlerPlace(TStrings* Code, const String& Language) {
  if (!Code || GetDialectWord(Language, u"proc").empty()) return -1;
  const Integer n = Code->Count();
  const String lastEnd = Upper(GetDialectWord(Language, u"lastend"));
  if (lastEnd.empty()) return n - 1;
  const TCommentMarks marks(Upper(GetDialectWord(Language, u"openquote")), Upper(GetDialectWord(Language, u"closequote")));
  // The line that closes the main block, walking up outside comments.
  Integer depth = 0;
  Integer last = -1;
  TLines lines(Code);
  for (Integer i = n - 1; i >= 0; --i) {
    const StringView s = lines[i];
    marks.UpdateBackwards(s, depth);
    if (depth == 0 && ContainsWord(s, lastEnd)) {
      last = i;
      break;
    }
  }
  if (last <= 0) return -1;
  // Its opening line: ends and begins counted as whole words up to the balance.
  const String beginWord = Upper(GetDialectWord(Language, u"begin"));
  const String endWord = Upper(GetDialectWord(Language, u"end"));
  Integer count = 1;
  for (Integer i = last - 1; i >= 0; --i) {
    const StringView s = lines[i];
    if (ContainsWord(s, endWord)) ++count;
    if (ContainsWord(s, beginWord)) --count;
    if (count == 0) return i;
  }
  return 0;
}

Integer AddEventHandler(TStrings* Code, const String& Language, PTypeInfo EventType, const String& Name) {
  const Integer a = FindHandlerPlace(Code, Language);
  if (a < 0) return -1;
  Code->BeginUpdate();
  Code->Insert(a, GetDialectWord(Language, u"proc") + u" " + Name + GetEventParams(EventType, Language));
  Code->Insert(a + 1, GetDialectWord(Language, u"begin"));
  Code->Insert(a + 2, String());
  Code->Insert(a + 3, GetDialectWord(Language, u"end"));
  Code->Insert(a + 4, String());
  Code->EndUpdate();
  return a + 3;
}

bool IsScriptEventType(PTypeInfo Type) {
  // A host's handler (a method type of the same naming) is none: the script names text.
  if (!Type || !tkStrings.Contains(Type->Kind)) return false;
  const String& t = Type->Name;
  if (t.rfind(u"Tfrx", 0) != 0) return false;
  const size_t e = t.find(u"Event");
  return e != String::npos && e + 5 == t.size();
}

Integer ClearEventHandlerNames(TComponent* Root) {
  if (!Root) return 0;
  Integer cleared = 0;
  auto clear = [&cleared](TComponent* C) {
    for (PPropInfo p : GetPropList(C))
      if (p && IsScriptEventType(p->PropType) && !GetStrProp(C, p).empty()) {
        SetStrProp(C, p, String());
        ++cleared;
      }
  };
  clear(Root);
  if (auto* fc = ObjectAs<TfrxComponent>(Root)) {
    TList* all = fc->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* c = ObjectAs<TComponent>(static_cast<TObject*>(all->Items(i)))) clear(c);
  }
  return cleared;
}

void EmptyScript(TStrings* Code, const String& Language) {
  if (!Code) return;
  Code->BeginUpdate();
  Code->Clear();
  const String lastEnd = GetDialectWord(Language, u"lastend");
  if (!lastEnd.empty()) {
    Code->Add(GetDialectWord(Language, u"begin"));
    Code->Add(String());
    Code->Add(lastEnd);
  }
  Code->EndUpdate();
}

Integer EnsureEventHandler(TStrings* Code, const String& Language, PTypeInfo EventType, const String& Name) {
  const Integer head = FindEventHandler(Code, Language, Name);
  if (head >= 0) return head + 3;
  // Inserted into a copy that the script takes in one change, so the code window sees one
  // new text.
  TStringList lines;
  lines.Assign(Code);
  const Integer caretLine = AddEventHandler(&lines, Language, EventType, Name);
  if (caretLine >= 0) Code->Assign(&lines);
  return caretLine;
}
