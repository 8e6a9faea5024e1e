#include "report/model/frxXML.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxXMLReader, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxXMLWriter, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxXMLDocument, TObject)

namespace {

constexpr size_t kBlock = 4096;
// Nesting deeper than this is refused as a damaged file (keeps the recursive writer and the
// destructor far from the stack's limit).
constexpr size_t kMaxDepth = 4096;
const char kInvalid[] = "Invalid file format";
const char kUnloadMark[] = "ld=\"0\"";

inline Char UpChar(Char c) {
  if (c < 128) return (c >= u'a' && c <= u'z') ? Char(c - 32) : c;
  return AnsiUpperChar(c);
}

inline bool SameChars(const Char* a, const Char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i] && UpChar(a[i]) != UpChar(b[i])) return false;
  return true;
}

bool SameName(StringView a, StringView b) {
  if (a.size() != b.size()) {
    // Case mapping keeps the length of UTF-16 text for the letters we map, so texts of
    // different lengths differ.
    return false;
  }
  return SameChars(a.data(), b.data(), a.size());
}

// Length of the leading run of ASCII bytes (eight at a time where it can).
size_t AsciiPrefix(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// Length of the leading run of code units below 0x80 (four at a time where it can).
size_t AsciiPrefix(const Char* p, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0xFF80FF80FF80FF80ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Widens ASCII bytes (a loop the compiler turns into vector code).
void Widen(const char* p, size_t n, Char* d) {
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(p[i]);
}

// UTF-8 -> UTF-16 with a fast path for ASCII.
void DecodeUtf8(const char* p, size_t n, String& out) {
  const size_t ascii = AsciiPrefix(p, n);
  if (ascii == n) {
    out.resize(n);
    Widen(p, n, out.data());
    return;
  }
  // The rest through the shared converter (rare in practice).
  out.resize(ascii);
  Widen(p, ascii, out.data());
  out += Utf8ToString(std::string_view(p + ascii, n - ascii));
}

// Whether the bytes are UTF-8 as Utf8ToString reads it without replacing anything: no stray or
// missing continuation bytes, no overlong forms, surrogates or code points above U+10FFFF.
bool WellFormedUtf8(const char* s, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  while (i < n) {
    i += AsciiPrefix(s + i, n - i);
    if (i >= n) break;
    const unsigned c = p[i];
    unsigned need;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) need = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) need = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) need = 3, cp = c & 0x07;
    else return false;
    if (i + need >= n) return false;
    for (unsigned j = 1; j <= need; ++j) {
      if ((p[i + j] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    if ((need == 1 && cp < 0x80) || (need == 2 && cp < 0x800) || (need == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += need + 1;
  }
  return true;
}

// Keeps the attribute text well formed, so that reading it as UTF-16 and writing it back gives
// the same bytes (positions found in the UTF-16 form map back to byte positions).
void MakeWellFormed(std::string& text) {
  if (!WellFormedUtf8(text.data(), text.size())) text = StringToUtf8(Utf8ToString(text));
}

// UTF-16 -> UTF-8 with a fast path for ASCII.
std::string EncodeUtf8(StringView s) {
  const size_t n = s.size();
  const size_t ascii = AsciiPrefix(s.data(), n);
  if (ascii < n) return StringToUtf8(s);
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(s[i]);
  return out;
}

void DecodeAnsi(const char* p, size_t n, String& out) {
  if (AsciiPrefix(p, n) != n) {
    out = AnsiToString(std::string_view(p, n));
    return;
  }
  out.resize(n);
  Widen(p, n, out.data());
}

// Finds the unload mark among the attributes (standing first or after a blank, case
// ignored); returns its position or npos.
inline char UpAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

size_t FindUnloadMark(std::string_view text) {
  const size_t m = 6;
  if (text.size() < m) return std::string::npos;
  for (size_t i = 0; i + m <= text.size(); ++i) {
    if ((i == 0 || text[i - 1] == ' ') && (text[i] == 'l' || text[i] == 'L')) {
      size_t k = 1;
      while (k < m && UpAscii(text[i + k]) == UpAscii(kUnloadMark[k])) ++k;
      if (k == m) return i;
    }
  }
  return std::string::npos;
}

void RemoveUnloadMark(std::string& text, size_t pos) {
  size_t start = pos > 0 ? pos - 1 : pos;  // the blank before it
  text.erase(start, pos + 6 - start);
}

void FreeChildren(TfrxXMLItem* item) {
  while (item->Count() > 0) delete item->Items(item->Count() - 1);
}

}  // namespace

// --- escaping -------------------------------------------------------------------------------

static inline bool NeedsEscape(Char c) {
  return c == 10 || c == 13 || c == 34 || c == 38 || c == 60 || c == 62;
}

static inline bool IsQuotEntity(const String& s, size_t i) {
  return s.compare(i + 1, 5, u"quot;") == 0 && i + 6 <= s.size();
}

String EscapeXMLText(const String& S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n && !NeedsEscape(S[i])) ++i;
  if (i == n) return S;
  String out;
  out.reserve(n + 16);
  AppendEscapedXMLText(out, S);
  return out;
}

void AppendEscapedXMLText(String& Out, const String& S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n && !NeedsEscape(S[i])) ++i;
  Out.append(S, 0, i);
  for (; i < n; ++i) {
    Char c = S[i];
    if (!NeedsEscape(c)) {
      Out.push_back(c);
      continue;
    }
    if (c == 38 && IsQuotEntity(S, i)) {
      Out += u"&#34;";
      i += 5;
      continue;
    }
    Out += u"&#";
    if (c >= 10 && c < 100) {
      Out.push_back(Char(u'0' + c / 10));
      Out.push_back(Char(u'0' + c % 10));
    }
    Out.push_back(u';');
  }
}

String UnescapeXMLText(const String& S) {
  size_t first = S.find(u'&');
  if (first == String::npos) return S;
  String out;
  out.reserve(S.size());
  out.append(S, 0, first);
  const size_t n = S.size();
  size_t i = first;
  // The last character is never the start of a reference.
  while (i < n) {
    Char c = S[i];
    if (c != u'&' || i + 1 >= n) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (S[i + 1] == u'#' && i + 3 < n) {
      size_t semi = S.find(u';', i + 2);
      if (semi == String::npos) {
        // No semicolon behind: the rest of the text is not a reference.
        out.append(S, i, String::npos);
        break;
      }
      Integer code = StrToInt(StringView(S).substr(i + 2, semi - i - 2));
      out.push_back(static_cast<Char>(code & 0xFFFF));
      i = semi + 1;
      continue;
    }
    StringView rest = StringView(S).substr(i);
    if (rest.substr(0, 6) == u"&quot;") {
      out.push_back(u'"');
      i += 6;
    } else if (rest.substr(0, 5) == u"&amp;") {
      out.push_back(u'&');
      i += 5;
    } else if (rest.substr(0, 4) == u"&lt;") {
      out.push_back(u'<');
      i += 4;
    } else if (rest.substr(0, 4) == u"&gt;") {
      out.push_back(u'>');
      i += 4;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

String ValueToXMLText(const Variant& Value) {
  switch (Value.BaseType()) {
    case varSmallint:
    case varInteger:
    case varByte:
      return IntToStr(Value.RawInt());
    case varSingle:
    case varDouble:
    case varCurrency:
      return FloatToStr(Value.AsDouble());
    case varDate:
      return DateToStr(Value.AsDate());
    case varOleStr:
    case varString:
    case varUString:
      return EscapeXMLText(Value.AsString());
    case varBoolean:
      return Value.AsBoolean() ? u"1" : u"0";
    default:
      return String();
  }
}

// --- TfrxXMLName ----------------------------------------------------------------------------

namespace {

// The shared names: a name is added once and never removed, so every thread may keep the
// addresses it found. The table is bounded; names beyond it are kept by their elements.
constexpr size_t kSharedNameLength = 32;
constexpr size_t kSharedNames = 16384;

struct TNameHash {
  using is_transparent = void;
  size_t operator()(StringView S) const { return std::hash<StringView>{}(S); }
};
struct TNameEqual {
  using is_transparent = void;
  bool operator()(StringView A, StringView B) const { return A == B; }
};
struct TSharedNames {
  std::mutex Lock;
  std::unordered_set<String, TNameHash, TNameEqual> Names;
};
TSharedNames& SharedNames() {
  // Never destroyed: elements of static objects may still name themselves at exit.
  static auto* names = new TSharedNames;
  return *names;
}

// The shared copy of Value, nullptr when it is too long or the table is full.
const String* SharedName(StringView Value) {
  if (Value.size() > kSharedNameLength) return nullptr;
  // Each thread remembers the names it met last, by their hash, and takes them without the
  // lock (shared names live for the process).
  thread_local const String* recent[128] = {};
  const size_t h = TNameHash{}(Value);
  const String*& slot = recent[(h ^ (h >> 17)) & 127];
  if (slot && StringView(*slot) == Value) return slot;
  TSharedNames& t = SharedNames();
  std::lock_guard<std::mutex> lock(t.Lock);
  auto it = t.Names.find(Value);
  if (it == t.Names.end()) {
    if (t.Names.size() >= kSharedNames) return nullptr;
    it = t.Names.emplace(Value).first;
  }
  slot = &*it;
  return slot;
}

const String& EmptyString() {
  static const String* empty = new String;
  return *empty;
}

}  // namespace

const String* TfrxXMLName::SharedCopy(StringView Value) { return Value.empty() ? nullptr : SharedName(Value); }

const String& TfrxXMLName::Get() const {
  if (FBits == 0) return EmptyString();
  return *reinterpret_cast<const String*>(FBits & ~std::uintptr_t(1));
}

void TfrxXMLName::Assign(StringView Value) {
  if (Value.empty()) {
    Release();
    return;
  }
  if (const String* shared = SharedName(Value)) {
    Release();
    FBits = reinterpret_cast<std::uintptr_t>(shared);
    return;
  }
  // Value may be this name itself: copy before releasing.
  auto* own = new String(Value);
  Release();
  FBits = reinterpret_cast<std::uintptr_t>(own) | 1;
}

void TfrxXMLName::Release() {
  if (FBits & 1) delete reinterpret_cast<String*>(FBits & ~std::uintptr_t(1));
  FBits = 0;
}

// --- TfrxXMLText ----------------------------------------------------------------------------

void TfrxXMLText::assign(std::string_view Value) {
  const size_t n = Value.size();
  if (n > 0xFFFFFFFFu) throw EOutOfMemory(u"XML attribute text too long");
  if (n <= kInline) {
    // Value may lie in this text's own block: move it first.
    char tmp[kInline];
    if (n) std::memcpy(tmp, Value.data(), n);
    Free();
    if (n) std::memcpy(FBuf, tmp, n);
    FBuf[15] = static_cast<char>(kInline - n);
    return;
  }
  char* p = static_cast<char*>(std::malloc(n));
  if (!p) throw EOutOfMemory(u"Out of memory");
  std::memcpy(p, Value.data(), n);
  Free();
  TakeBlock(p, n);
}

void TfrxXMLText::TakeBlock(char* P, size_t N) {
  const std::uint32_t n32 = static_cast<std::uint32_t>(N);
  std::memcpy(FBuf, &P, sizeof P);
  std::memcpy(FBuf + 8, &n32, 4);
  FBuf[15] = static_cast<char>(kHeap);
}

char* TfrxXMLText::overwrite(size_t N) {
  if (N > 0xFFFFFFFFu) throw EOutOfMemory(u"XML attribute text too long");
  if (N <= kInline) {
    Free();
    FBuf[15] = static_cast<char>(kInline - N);
    return FBuf;
  }
  char* p = static_cast<char*>(std::malloc(N));
  if (!p) throw EOutOfMemory(u"Out of memory");
  Free();
  TakeBlock(p, N);
  return p;
}

void TfrxXMLText::Free() {
  if (!OnHeap()) return;
  char* p;
  std::memcpy(&p, FBuf, sizeof p);
  std::free(p);
  FBuf[15] = kInline;
}

// --- TfrxXMLItem ----------------------------------------------------------------------------

// With the allocator's own header an element is one block of 48 bytes.
static_assert(sizeof(TfrxXMLItem) == 40);

TfrxXMLItem::~TfrxXMLItem() {
  FreeChildren(this);
  if (FBlock) {
    TExtra* extra = FBlock->Extra;
    if (!OnSpareBlock()) std::free(FBlock);
    FBlock = nullptr;
    delete extra;
  }
  if (TfrxXMLItem* p = Parent()) p->DetachChild(this);
}

const String& TfrxXMLItem::Value() const { return ExtraOrNull() ? ExtraOrNull()->Value : EmptyString(); }

TfrxXMLItem::TExtra& TfrxXMLItem::Extra() {
  if (FBlock && FBlock->Extra) return *FBlock->Extra;
  auto* extra = new TExtra;
  extra->Spare.Extra = extra;
  if (FBlock)
    FBlock->Extra = extra;
  else
    FBlock = &extra->Spare;
  return *extra;
}

void TfrxXMLItem::Reallocate(size_t Capacity) {
  const size_t count = FBlock ? FBlock->Count : 0;
  if (Capacity < count) Capacity = count;
  if (Capacity >= (size_t(1) << 28)) throw EOutOfMemory(u"Too many XML elements");
  const bool spare = OnSpareBlock();
  auto* b = static_cast<TBlock*>(
      std::realloc(spare ? nullptr : FBlock, sizeof(TBlock) + Capacity * sizeof(TfrxXMLItem*)));
  if (!b) throw EOutOfMemory(u"Out of memory");
  if (!FBlock)
    new (b) TBlock();
  else if (spare)
    new (b) TBlock(*FBlock);
  b->Capacity = static_cast<std::uint32_t>(Capacity);
  FBlock = b;
}

void TfrxXMLItem::FreeChildList() {
  if (!FBlock || OnSpareBlock()) return;
  TExtra* extra = FBlock->Extra;
  std::free(FBlock);
  FBlock = nullptr;
  // The rare parts stay, in their own block: the room for children goes.
  if (extra) FBlock = &extra->Spare;
}

void TfrxXMLItem::ReserveChildren(Integer N) {
  if (N <= 0) return;
  const size_t want = size_t(Count()) + size_t(N);
  if (FBlock && want <= FBlock->Capacity) return;
  Reallocate(want);
}

void TfrxXMLItem::PushChild(TfrxXMLItem* Item) {
  const size_t n = size_t(Count());
  if (!FBlock || n == FBlock->Capacity) Reallocate(n == 0 ? 1 : 2 * n);
  FBlock->Items()[FBlock->Count++] = Item;
}

void TfrxXMLItem::DetachChild(TfrxXMLItem* Item) {
  // Children are usually freed from the end.
  if (FBlock) {
    TfrxXMLItem** items = FBlock->Items();
    for (size_t i = FBlock->Count; i-- > 0;)
      if (items[i] == Item) {
        std::memmove(items + i, items + i + 1, (FBlock->Count - i - 1) * sizeof(TfrxXMLItem*));
        --FBlock->Count;
        break;
      }
  }
  Item->SetParent(nullptr);
}

void TfrxXMLItem::Clear() {
  FreeChildren(this);
  FreeChildList();
  if (Unloadable()) SetFlag(kLoaded, false);
}

TfrxXMLItem* TfrxXMLItem::Add() {
  auto item = std::make_unique<TfrxXMLItem>();
  PushChild(item.get());
  item->SetParent(this);
  return item.release();
}

TfrxXMLItem* TfrxXMLItem::Add(const String& AName) {
  TfrxXMLItem* item = Add();
  item->FName = AName;
  return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* Item) {
  if (!Item) return;
  // An element inside its own subtree would make a cycle that no destructor could free.
  for (const TfrxXMLItem* p = this; p; p = p->Parent())
    if (p == Item) throw EInvalidOperation(u"An XML element cannot be added to its own subtree");
  if (TfrxXMLItem* p = Item->Parent()) p->DetachChild(Item);
  PushChild(Item);
  Item->SetParent(this);
}

void TfrxXMLItem::InsertItem(Integer Index, TfrxXMLItem* Item) {
  AddItem(Item);
  const size_t n = size_t(Count());
  if (Index < 0 || static_cast<size_t>(Index) >= n) return;
  TfrxXMLItem** items = FBlock->Items();
  std::memmove(items + Index + 1, items + Index, (n - 1 - size_t(Index)) * sizeof(TfrxXMLItem*));
  items[Index] = Item;
}

Integer TfrxXMLItem::Find(const String& AName) const {
  const size_t n = size_t(Count());
  for (size_t i = 0; i < n; ++i)
    if (SameName(FBlock->Items()[i]->Name(), AName)) return static_cast<Integer>(i);
  return -1;
}

TfrxXMLItem* TfrxXMLItem::FindItem(const String& AName) {
  Integer i = Find(AName);
  return i == -1 ? Add(AName) : FBlock->Items()[i];
}

Integer TfrxXMLItem::IndexOf(const TfrxXMLItem* Item) const {
  const size_t n = size_t(Count());
  for (size_t i = 0; i < n; ++i)
    if (FBlock->Items()[i] == Item) return static_cast<Integer>(i);
  return -1;
}

TfrxXMLItem* TfrxXMLItem::Root() {
  TfrxXMLItem* r = this;
  while (TfrxXMLItem* p = r->Parent()) r = p;
  return r;
}

TfrxXMLItem* TfrxXMLItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FBlock->Items()[Index];
}

void TfrxXMLItem::SetOffset(Int64 Value) {
  if (Value < 0 || Value >= (Int64(1) << 40))
    throw EStreamError(u"Position of an XML element beyond the supported size");
  if (Value != 0 || ExtraOrNull()) Extra().Offset = Value;
}

TStream* TfrxXMLItem::StoredIn(TStream* Source, TStream* TempFile) const {
  switch (Store()) {
    case TStore::Source:
      return Source;
    case TStore::TempFile:
      return TempFile;
    default:
      return nullptr;
  }
}

void TfrxXMLItem::ReadBack(TStream* Src) {
  String name = Name();
  std::string text = FText.str();
  const Integer before = Count();
  auto restore = [&] {
    while (Count() > before) delete Items(Count() - 1);
    if (before == 0) FreeChildList();
    FName = name;
    FText = text;
  };
  bool found;
  try {
    Src->SetPosition(Offset());
    TfrxXMLReader reader(Src);
    found = reader.ReadRootItem(this, true);
  } catch (...) {
    restore();
    throw;
  }
  // Nothing at the element's place: the stream was damaged or cut short.
  if (!found) {
    restore();
    throw TfrxInvalidXMLException(S(kInvalid));
  }
  // The name and attribute text in memory win over the stored ones, so that changes made
  // while the element was unloaded are kept.
  FName = name;
  FText = text;
}

String TfrxXMLItem::Text() const {
  String out;
  DecodeUtf8(FText.data(), FText.size(), out);
  return out;
}

void TfrxXMLItem::SetText(StringView Value) {
  // ASCII text, the usual case, is narrowed straight into the element's own room.
  const size_t n = Value.size();
  if (AsciiPrefix(Value.data(), n) == n) {
    char* out = FText.overwrite(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(Value[i]);
    return;
  }
  FText = StringToUtf8(Value);
}

void TfrxXMLItem::SetTextUtf8(std::string Value) {
  MakeWellFormed(Value);
  FText = Value;
}

bool TfrxXMLItem::FindProp(StringView Name, size_t& NameStart, size_t& ValueStart) const {
  const size_t n = Name.size();
  const std::string_view t = FText.view();
  if (n == 0 || t.size() < n + 2) return false;
  // An ASCII name is compared with the bytes directly. Only two characters outside ASCII
  // fold to an ASCII letter (dotless i and long s, led by the bytes C4 and C5): a text holding
  // one where a name character is compared takes the UTF-16 way below, as a name outside
  // ASCII always does.
  bool ascii = AsciiPrefix(Name.data(), n) == n;
  if (ascii) {
    const char first = UpAscii(static_cast<char>(Name[0]));
    for (size_t i = 0; i + n + 2 <= t.size(); ++i) {
      if (i > 0 && t[i - 1] != ' ') continue;
      const unsigned char c0 = static_cast<unsigned char>(t[i]);
      if (c0 == 0xC4 || c0 == 0xC5) {
        ascii = false;
        break;
      }
      if (UpAscii(t[i]) != first) continue;
      size_t k = 1;
      for (; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(t[i + k]);
        if (c == 0xC4 || c == 0xC5) break;
        if (UpAscii(static_cast<char>(c)) != UpAscii(static_cast<char>(Name[k]))) break;
      }
      if (k < n) {
        const unsigned char c = static_cast<unsigned char>(t[i + k]);
        if (c == 0xC4 || c == 0xC5) {
          ascii = false;
          break;
        }
        continue;
      }
      if (t[i + n] != '=' || t[i + n + 1] != '"') continue;
      NameStart = i;
      ValueStart = i + n + 2;
      return true;
    }
    if (ascii) return false;
  }
  // The text as UTF-16, positions mapped back to bytes (the text is well formed, so that its
  // UTF-16 prefixes encode to its byte prefixes).
  const String w = Text();
  if (w.size() < n + 2) return false;
  const Char first = UpChar(Name[0]);
  for (size_t i = 0; i + n + 2 <= w.size(); ++i) {
    if (i > 0 && w[i - 1] != u' ') continue;
    if (UpChar(w[i]) != first) continue;
    if (w[i + n] != u'=' || w[i + n + 1] != u'"') continue;
    if (!SameChars(w.data() + i, Name.data(), n)) continue;
    NameStart = StringToUtf8(StringView(w).substr(0, i)).size();
    ValueStart = NameStart + StringToUtf8(StringView(w).substr(i, n + 2)).size();
    return true;
  }
  return false;
}

String TfrxXMLItem::GetProp(const String& Index) const {
  size_t ns, vs;
  if (!FindProp(Index, ns, vs)) return String();
  size_t ve = FText.find('"', vs);
  if (ve == std::string::npos) return String();
  String v;
  DecodeUtf8(FText.data() + vs, ve - vs, v);
  return UnescapeXMLText(v);
}

bool TfrxXMLItem::PropExists(const String& Index) const {
  size_t ns, vs;
  return FindProp(Index, ns, vs);
}

void TfrxXMLItem::SetProp(const String& Index, const String& Value) {
  size_t ns, vs;
  size_t at;
  std::string text = FText.str();
  if (FindProp(Index, ns, vs)) {
    size_t ve = text.find('"', vs);
    size_t end = ve == std::string::npos ? text.size() : ve + 1;
    text.erase(ns, end - ns);
    at = ns;
  } else {
    at = text.size();
  }
  const std::string name = EncodeUtf8(Index);
  const std::string esc = EncodeUtf8(EscapeXMLText(Value));
  std::string ins;
  ins.reserve(name.size() + esc.size() + 4);
  if (at > 0 && text[at - 1] != ' ') ins.push_back(' ');
  ins += name;
  ins += "=\"";
  ins += esc;
  ins.push_back('"');
  text.insert(at, ins);
  FText = text;
}

void TfrxXMLItem::DeleteProp(const String& Index) {
  size_t ns, vs;
  if (!FindProp(Index, ns, vs)) return;
  SetProp(Index, String());
  FindProp(Index, ns, vs);
  std::string text = FText.str();
  size_t ve = text.find('"', vs);
  size_t end = ve == std::string::npos ? text.size() : ve + 1;
  if (end < text.size()) ++end;  // the separating blank
  text.erase(ns, end - ns);
  FText = text;
}

// --- TfrxXMLReader --------------------------------------------------------------------------

TfrxXMLReader::TfrxXMLReader(TStream* Stream) : FStream(Stream), FBuffer(kBlock) {
  FPosition = Stream->Position();
  FSize = Stream->Size();
  FBufStart = FPosition;
  FTag.reserve(kBlock);
}

TfrxXMLReader::~TfrxXMLReader() {
  try {
    FStream->SetPosition(FPosition);
  } catch (...) {
  }
}

void TfrxXMLReader::SetPosition(Int64 Value) {
  FPosition = Value;
  FBufPos = FBufEnd = 0;
  FBufStart = Value;
  FStream->SetPosition(Value);
}

void TfrxXMLReader::RaiseException() { throw TfrxInvalidXMLException(S(kInvalid)); }

bool TfrxXMLReader::ReadBuffer() {
  Int64 left = FSize - FPosition;
  if (left <= 0) return false;
  FBufStart = FPosition;
  FStream->SetPosition(FPosition);
  Int64 want = std::min<Int64>(left, static_cast<Int64>(FBuffer.size()));
  Int64 got = FStream->Read(FBuffer.data(), want);
  if (got <= 0) return false;
  FBufPos = 0;
  FBufEnd = static_cast<size_t>(got);
  return true;
}

bool TfrxXMLReader::ReadTag() {
  enum { Outside, InTag, InComment } state = Outside;
  int dashes = 0;
  FTag.clear();
  for (;;) {
    if (FBufPos >= FBufEnd) {
      if (!ReadBuffer()) {
        if (state == InTag) RaiseException();
        FTag.clear();
        return false;
      }
    }
    const char* buf = FBuffer.data();
    if (state == Outside) {
      const void* p = std::memchr(buf + FBufPos, '<', FBufEnd - FBufPos);
      if (!p) {
        FPosition += static_cast<Int64>(FBufEnd - FBufPos);
        FBufPos = FBufEnd;
        continue;
      }
      size_t at = static_cast<size_t>(static_cast<const char*>(p) - buf) + 1;
      FPosition += static_cast<Int64>(at - FBufPos);
      FBufPos = at;
      state = InTag;
      continue;
    }
    if (state == InTag) {
      if (FTag.size() >= 3) {
        size_t q = FBufPos;
        while (q < FBufEnd && buf[q] != '>' && buf[q] != '<') ++q;
        FTag.append(buf + FBufPos, q - FBufPos);
        FPosition += static_cast<Int64>(q - FBufPos);
        FBufPos = q;
        if (q == FBufEnd) continue;
      }
      char c = buf[FBufPos++];
      ++FPosition;
      if (c == '>') return true;
      if (c == '<') RaiseException();
      FTag.push_back(c);
      if (FTag.size() == 3 && FTag[0] == '!' && FTag[1] == '-' && FTag[2] == '-') {
        FTag.clear();
        state = InComment;
        dashes = 0;
      }
      continue;
    }
    // In a comment.
    char c = buf[FBufPos++];
    ++FPosition;
    if (dashes == 2) {
      if (c == '>') {
        state = Outside;
        FTag.clear();
        continue;
      }
      dashes = 0;
    } else if (c == '-') {
      ++dashes;
    } else {
      dashes = 0;
    }
  }
}

void TfrxXMLReader::SplitTag(String& Name, std::string& Text, bool& NameHasSlash) {
  size_t len = FTag.size();
  if (len > 0 && FTag[len - 1] == ' ') --len;
  const char* p = FTag.data();
  const void* blank = std::memchr(p, ' ', len);
  size_t nameLen = blank ? static_cast<size_t>(static_cast<const char*>(blank) - p) : len;
  DecodeAnsi(p, nameLen, Name);
  NameHasSlash = false;
  if (blank) {
    const char* t = p + nameLen + 1;
    const size_t n = len - nameLen - 1;
    const bool ascii = AsciiPrefix(t, n) == n;
    if (ascii) {
      Text.assign(t, n);
    } else if (FOldVersion) {
      String w;
      DecodeAnsi(t, n, w);
      Text = StringToUtf8(w);
    } else {
      Text.assign(t, n);
      MakeWellFormed(Text);
    }
  } else {
    Text.clear();
  }
}

void TfrxXMLReader::ReadHeader() {
  if (!ReadTag()) RaiseException();
  if (FTag.compare(0, 4, "?xml") != 0) RaiseException();
  size_t v = FTag.find("version=");
  std::string version;
  if (v != std::string::npos && v + 8 < FTag.size()) version = FTag.substr(v + 9, 3);
  FOldVersion = version == "1.0" && FTag.find("standalone=") == std::string::npos;
}

bool TfrxXMLReader::ReadRootItem(TfrxXMLItem* Item, bool ReadChildren) {
  struct Frame {
    TfrxXMLItem* Item;   // nullptr while skipping the subtree of an element read unloaded
    String Name;         // for skipped elements: the name to match the end tag
    Int64 Start;
    bool Skipping;       // the element's children are dropped (unloaded element)
  };
  String name;
  std::string text;
  bool slash;

  FClosed = false;
  Int64 start = FPosition;
  if (!ReadTag()) {
    Item->FName.clear();
    Item->FText.clear();
    return false;
  }
  SplitTag(name, text, slash);
  if (name.empty() || name[0] == u'/') {
    Item->FName = name;
    Item->FText = text;
    return false;
  }

  auto endsWithSlash = [](auto& s) {
    if (!s.empty() && s.back() == '/') {
      s.pop_back();
      return true;
    }
    return false;
  };
  bool empty1 = endsWithSlash(name);
  bool empty2 = endsWithSlash(text);
  Item->FName = name;
  Item->FText = text;
  if (empty1 || empty2) {
    FClosed = true;
    return true;
  }

  // Finishes an element whose children have been read: the unload mark is removed and,
  // without ReadChildren, the children are dropped and the element left unloaded.
  auto finish = [&](TfrxXMLItem* item, Int64 pos) {
    size_t mark = FindUnloadMark(item->FText.view());
    if (mark == std::string::npos) return;
    std::string text = item->FText.str();
    RemoveUnloadMark(text, mark);
    item->FText = text;
    if (!ReadChildren) {
      FreeChildren(item);
      item->FreeChildList();
      item->SetOffset(pos);
      item->SetFlag(TfrxXMLItem::kUnloadable, true);
      item->SetFlag(TfrxXMLItem::kLoaded, false);
      item->SetStore(TfrxXMLItem::TStore::Source);
    }
  };
  auto willUnload = [&](std::string_view t) { return !ReadChildren && FindUnloadMark(t) != std::string::npos; };

  std::vector<Frame> stack;
  stack.push_back({Item, String(), start, willUnload(Item->FText.view())});
  size_t skipDepth = stack.back().Skipping ? 1 : 0;  // frames at or above a skipping one

  while (!stack.empty()) {
    Int64 childStart = FPosition;
    if (!ReadTag()) {
      // End of the stream: every open element simply ends here (Closed stays false).
      while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.Item) finish(f.Item, f.Start);
        stack.pop_back();
      }
      return true;
    }
    bool skipping = skipDepth > 0;
    if (skipping) {
      // Only the name matters inside a subtree that is dropped.
      size_t len = FTag.size();
      if (len > 0 && FTag[len - 1] == ' ') --len;
      const void* blank = std::memchr(FTag.data(), ' ', len);
      size_t nameLen = blank ? static_cast<size_t>(static_cast<const char*>(blank) - FTag.data()) : len;
      DecodeAnsi(FTag.data(), nameLen, name);
      text.clear();
      if (blank && len > 0 && FTag[len - 1] == '/') text = "/";
    } else {
      SplitTag(name, text, slash);
    }
    if (name.empty() || name[0] == u'/') {
      Frame& f = stack.back();
      const String& open = f.Item ? f.Item->Name() : f.Name;
      if (!name.empty() && !(name.size() == open.size() + 1 && SameName(StringView(name).substr(1), open)))
        RaiseException();
      if (name.empty()) {
        // An empty tag "<>" ends the element like the end of the stream would.
      }
      if (f.Item) finish(f.Item, f.Start);
      if (f.Skipping || (!f.Item)) {
        if (skipDepth > 0) --skipDepth;
      }
      stack.pop_back();
      continue;
    }
    bool e1 = endsWithSlash(name);
    bool e2 = endsWithSlash(text);
    if (stack.size() >= kMaxDepth) RaiseException();
    if (skipping) {
      if (!(e1 || e2)) {
        stack.push_back({nullptr, std::move(name), childStart, false});
        ++skipDepth;
      }
      continue;
    }
    TfrxXMLItem* child = stack.back().Item->Add();
    child->FName = name;
    child->FText = text;
    if (e1 || e2) continue;
    bool unload = willUnload(child->FText.view());
    stack.push_back({child, String(), childStart, unload});
    if (unload) ++skipDepth;
  }
  FClosed = true;
  return true;
}

// --- TfrxXMLWriter --------------------------------------------------------------------------

TfrxXMLWriter::TfrxXMLWriter(TStream* Stream) : FStream(Stream) {}

TfrxXMLWriter::~TfrxXMLWriter() = default;

char* TfrxXMLWriter::Room(size_t n) {
  if (FCap - FLen < n) {
    const size_t cap = std::max({FCap * 2, FLen + n, 2 * kBlock});
    auto grown = std::make_unique<char[]>(cap);
    if (FLen) std::memcpy(grown.get(), FBuf.get(), FLen);
    FBuf = std::move(grown);
    FCap = cap;
  }
  return FBuf.get() + FLen;
}

void TfrxXMLWriter::Put(const char* p, size_t n) {
  if (n == 0) return;
  std::memcpy(Room(n), p, n);
  FLen += n;
}

// UTF-16 -> UTF-8, ASCII narrowed directly.
void TfrxXMLWriter::PutUtf8(StringView s) {
  const size_t n = s.size();
  char* d = Room(n);
  const size_t ascii = AsciiPrefix(s.data(), n);
  for (size_t i = 0; i < ascii; ++i) d[i] = static_cast<char>(s[i]);
  FLen += ascii;
  if (ascii < n) {
    const std::string rest = StringToUtf8(s.substr(ascii));
    Put(rest.data(), rest.size());
  }
}

void TfrxXMLWriter::PutAnsi(StringView s) {
  const size_t n = s.size();
  if (AsciiPrefix(s.data(), n) != n) {
    const AnsiString a = StringToAnsi(s);
    Put(a.data(), a.size());
    return;
  }
  char* d = Room(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>(s[i]);
  FLen += n;
}

void TfrxXMLWriter::Flush() {
  if (FLen) FStream->WriteBuffer(FBuf.get(), static_cast<Int64>(FLen));
  FLen = 0;
}

void TfrxXMLWriter::WriteHeader() {
  Put("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>");
  if (AutoIndent) Put("\r\n");
  Flush();
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* RootItem) {
  WriteItem(RootItem, 0);
  Flush();
}

void TfrxXMLWriter::WriteItem(TfrxXMLItem* Item, Integer Level) {
  bool readBack = false;
  if (Item->Unloadable() && !Item->Loaded()) {
    if (TStream* src = Item->StoredIn(TempStream, TempFileStream)) {
      // The source may be the stream being written (unloading into the temporary file):
      // write out what is buffered and come back to the same place afterwards.
      Flush();
      Int64 outPos = FStream->Position();
      Item->ReadBack(src);
      FStream->SetPosition(outPos);
      readBack = true;
    }
  }
  if (!readBack) {
    WriteLoaded(Item, Level);
    return;
  }
  // An element read back only for writing is unloaded again, also when writing fails.
  try {
    WriteLoaded(Item, Level);
  } catch (...) {
    Item->Clear();
    throw;
  }
  Item->Clear();
}

void TfrxXMLWriter::WriteLoaded(TfrxXMLItem* Item, Integer Level) {
  if (AutoIndent) std::memset(Room(size_t(Level)), ' ', size_t(Level)), FLen += size_t(Level);
  Put('<');
  PutAnsi(Item->Name());
  if (!Item->FText.empty() || Item->Unloadable()) {
    if (!Item->FText.empty()) {
      if (Item->FText[0] != ' ') Put(' ');
      Put(Item->FText.data(), Item->FText.size());
    }
    if (Item->Unloadable()) {
      if (FBuf[FLen - 1] != ' ') Put(' ');
      Put("ld=\"0\"");
    }
  }
  const Integer count = Item->Count();
  if (count > 0) {
    Put('>');
  } else if (!Item->Value().empty()) {
    Put('>');
    // The element's value goes out as it stands: callers put prepared markup there and escape
    // plain text themselves (EscapeXMLText).
    PutUtf8(Item->Value());
    Put("</");
    PutAnsi(Item->Name());
    Put('>');
  } else {
    Put("/>");
  }
  if (AutoIndent) Put("\r\n");
  if (FLen > kBlock) Flush();

  for (Integer i = 0; i < count; ++i) WriteItem(Item->FBlock->Items()[i], Level + 2);

  if (count > 0) {
    if (AutoIndent) std::memset(Room(size_t(Level)), ' ', size_t(Level)), FLen += size_t(Level);
    Put("</");
    PutAnsi(Item->Name());
    Put('>');
    if (AutoIndent) Put("\r\n");
    if (FLen > kBlock) Flush();
  }
}

// --- TfrxXMLDocument ------------------------------------------------------------------------

TfrxXMLDocument::TfrxXMLDocument() : FRoot(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument() {
  ReleaseStreams();
  FRoot.reset();
}

void TfrxXMLDocument::ReleaseStreams() {
  FSourceStream.reset();
  if (FTempStream) {
    FTempStream.reset();
    if (!FTempFile.empty()) DeleteFile(FTempFile);
  }
  FTempFile.clear();
}

void TfrxXMLDocument::Clear() {
  FRoot->Clear();
  ReleaseStreams();
}

void TfrxXMLDocument::LoadFromStream(TStream* Stream, bool AllowPartialLoading) {
  // Loading again from the stream the document already holds: keep it alive.
  std::unique_ptr<TStream> same;
  if (Stream == FSourceStream.get()) same.reset(FSourceStream.release());
  ReleaseStreams();
  FRoot->Clear();
  FRoot->FName.clear();
  FRoot->FText.clear();
  FRoot->SetOffset(0);
  // The root is read afresh: flags left by an earlier document do not carry over.
  FRoot->SetUnloadable(false);
  FRoot->SetFlag(TfrxXMLItem::kLoaded, true);
  FRoot->SetStore(TfrxXMLItem::TStore::None);
  FOldVersion = false;
  {
    TfrxXMLReader reader(Stream);
    reader.ReadHeader();
    FOldVersion = reader.OldVersion();
    const bool found = reader.ReadRootItem(FRoot.get(), !AllowPartialLoading);
    // A file cut short (no root element, or a root without its end tag) is damaged: loading
    // it silently would let a later save make the loss permanent.
    if (!found || !reader.Closed()) reader.RaiseException();
  }
  if (AllowPartialLoading) FSourceStream.reset(same ? same.release() : Stream);
}

namespace {
// Bytes the loaded part of a tree takes when written (ASCII counted once per character).
Int64 WrittenSizeEstimate(const TfrxXMLItem* item) {
  Int64 n = 0;
  std::vector<const TfrxXMLItem*> work{item};
  while (!work.empty()) {
    const TfrxXMLItem* i = work.back();
    work.pop_back();
    n += Int64(2 * i->Name().size() + i->TextUtf8().size() + i->Value().size() + 8);
    for (Integer k = 0; k < i->Count(); ++k) work.push_back(i->Items(k));
  }
  return n;
}
}  // namespace

void TfrxXMLDocument::SaveToStream(TStream* Stream) {
  // A memory stream gets its room at once instead of growing block by block.
  if (auto* ms = dynamic_cast<TMemoryStream*>(Stream))
    ms->SetCapacity(ms->Position() + WrittenSizeEstimate(FRoot.get()) + 64);
  TfrxXMLWriter writer(Stream);
  writer.AutoIndent = AutoIndent;
  writer.TempStream = FSourceStream.get();
  writer.TempFileStream = FTempStream.get();
  writer.WriteHeader();
  writer.WriteRootItem(FRoot.get());
}

void TfrxXMLDocument::LoadFromFile(const String& FileName) {
  auto* stream = new TFileStream(FileName, fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(stream, true);
  } catch (...) {
    delete stream;
    throw;
  }
}

void TfrxXMLDocument::SaveToFile(const String& FileName) {
  frxSaveThroughTempFile(FileName, [this](TStream* Stream) {
    SaveToStream(Stream);
    ReleaseStreams();  // the source file is read again below
  });
  LoadFromFile(FileName);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* Item) {
  if (!Item || !Item->Unloadable() || Item->Loaded()) return;
  TStream* src = Item->StoredIn(FSourceStream.get(), FTempStream.get());
  if (!src) return;
  Item->ReadBack(src);
  Item->SetFlag(TfrxXMLItem::kLoaded, true);
}

void TfrxXMLDocument::CreateTempFile() {
  String dir = !TempDir.empty() && DirectoryExists(TempDir) ? TempDir : GetTempPath();
  FTempFile = GetTempFileName(dir, u"fr");
  try {
    FTempStream = std::make_unique<TFileStream>(FTempFile, fmOpenReadWrite);
  } catch (...) {
    DeleteFile(FTempFile);
    FTempFile.clear();
    throw;
  }
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* Item) {
  if (!Item || !Item->Loaded() || !Item->Unloadable()) return;
  if (!FTempStream) CreateTempFile();
  Int64 pos = FTempStream->Seek(0, soFromEnd);
  {
    TfrxXMLWriter writer(FTempStream.get());
    writer.TempStream = FSourceStream.get();
    writer.TempFileStream = FTempStream.get();
    writer.WriteRootItem(Item);
  }
  Item->SetOffset(pos);
  Item->SetStore(TfrxXMLItem::TStore::TempFile);
  Item->Clear();
}
