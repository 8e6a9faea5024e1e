// Script code helpers: the dialect and event tables and the line-based handler routines.
#include "report/designer/frxCodeUtils.h"

#include <string_view>

#include "platform/rtl/SysUtils.h"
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

bool Contains(StringView S, StringView UpperWord) { return FindNoCase(S, UpperWord) != StringView::npos; }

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

// The comment depth before a line is examined: its closer lowers it, then its opener raises it.
void UpdateDepth(StringView Line, StringView Opener, StringView Closer, Integer& Depth) {
  if (Contains(Line, Closer)) --Depth;
  if (Contains(Line, Opener)) ++Depth;
}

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
  const String opener = Upper(GetDialectWord(Language, u"openquote"));
  const String closer = Upper(GetDialectWord(Language, u"closequote"));
  if (proc.empty() || params.empty()) return;
  Integer depth = 0;
  TLines lines(Code);
  const Integer n = lines.Count();
  for (Integer i = 0; i < n; ++i) {
    const StringView line = lines[i];
    UpdateDepth(line, opener, closer, depth);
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
  const String opener = Upper(GetDialectWord(Language, u"openquote"));
  const String closer = Upper(GetDialectWord(Language, u"closequote"));
  Integer depth = 0;
  TLines lines(Code);
  const Integer n = lines.Count();
  for (Integer i = 0; i < n; ++i) {
    const StringView s = lines[i];
    UpdateDepth(s, opener, closer, depth);
    if (depth == 0 && MatchAt(s, SkipIndent(s), pattern)) return i;
  }
  return -1;
}

Integer FindHandlerPlace(TStrings* Code, const String& Language) {
  if (!Code || GetDialectWord(Language, u"proc").empty()) return -1;
  const Integer n = Code->Count();
  const String lastEnd = Upper(GetDialectWord(Language, u"lastend"));
  if (lastEnd.empty()) return n - 1;
  const String opener = Upper(GetDialectWord(Language, u"openquote"));
  const String closer = Upper(GetDialectWord(Language, u"closequote"));
  // The line that closes the main block, walking up outside comments.
  Integer depth = 0;
  Integer last = -1;
  TLines lines(Code);
  for (Integer i = n - 1; i >= 0; --i) {
    const StringView s = lines[i];
    if (Contains(s, closer)) ++depth;
    if (Contains(s, opener)) --depth;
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
