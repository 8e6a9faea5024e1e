/*
 * Implements lists of pointers, with a variant that can own its objects, and lists of strings that
 * carry an object each. Pointer lists report added and removed non-null items through Notify,
 * where the owning variant deletes what was removed. The base string list builds text, name-value
 * and delimited forms on a few operations such as Get, Insert and Delete; the concrete list
 * supplies these and keeps its entries in blocks, so an insertion shifts the entries of one block
 * only. Its changes are bracketed by Changing and Changed, and nested BeginUpdate and EndUpdate
 * calls fold a batch into one such pair.
 */
#include "platform/rtl/Lists.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CREATABLE(TList, TObject)
FENWIC_IMPLEMENT_CREATABLE(TObjectList, TList)
FENWIC_IMPLEMENT_CLASS(TStrings, TObject)
FENWIC_IMPLEMENT_CREATABLE(TStringList, TStrings)

// =============================================================================================
// Blocked storage of string list entries
// =============================================================================================

namespace {
constexpr std::size_t kBlockMax = 512;  // a block is split in two when it grows past this
}

// Needs at least one block and relies on FStarts being in ascending order. With starts 0, 256 and
// 500, index 300 makes upper_bound stop at 500, position 2, and the result is block 1.
std::size_t TStringList::TStringItems::Locate(std::size_t Index) const {
  if (FBlocks.size() == 1) return 0;
  // The last block whose first index is <= Index.
  auto it = std::upper_bound(FStarts.begin(), FStarts.end(), Index);
  return static_cast<std::size_t>(it - FStarts.begin()) - 1;
}

// Recomputes the first indexes from FromBlock on, each from the block before it, so the starts
// below FromBlock must already be right. The cost grows with the number of blocks, not of entries.
void TStringList::TStringItems::Restart(std::size_t FromBlock) {
  for (std::size_t b = FromBlock; b < FBlocks.size(); ++b)
    FStarts[b] = b == 0 ? 0 : FStarts[b - 1] + FBlocks[b - 1].size();
}

// Index may be at most FCount, which appends; the callers check this, since a larger one would
// give a position past the end of the last block.
void TStringList::TStringItems::insert(std::size_t Index, TStringItem Item) {
  if (FBlocks.empty()) {
    FBlocks.emplace_back();
    FStarts.push_back(0);
  }
  // Appending goes to the last block; otherwise to the block holding Index.
  std::size_t b = Index >= FCount ? FBlocks.size() - 1 : Locate(Index);
  auto& block = FBlocks[b];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(Index - FStarts[b]), std::move(Item));
  ++FCount;
  if (block.size() > kBlockMax) {
    std::vector<TStringItem> tail;
    tail.reserve(kBlockMax);  // it will grow to the limit again
    // A block is split at 513 entries: 256 stay and 257 move to the new block after it.
    std::size_t half = block.size() / 2;
    std::move(block.begin() + static_cast<std::ptrdiff_t>(half), block.end(), std::back_inserter(tail));
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(half), block.end());
    // Inserting into FBlocks may move the blocks in memory, so the reference block must not be
    // used after this line.
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
    // The 0 only holds the place; Restart below fills in the real start.
    FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(b + 1), 0);
  }
  // Block b keeps its start, as only the entries after it have shifted.
  Restart(b + 1);
}

void TStringList::TStringItems::erase(std::size_t Index) {
  std::size_t b = Locate(Index);
  auto& block = FBlocks[b];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(Index - FStarts[b]));
  --FCount;
  // An emptied block is dropped, but the last remaining one stays, empty, for the next insert to
  // use.
  if (block.empty() && FBlocks.size() > 1) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(b));
    FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(b));
    // The following blocks have moved down by one, so the one now at b needs a new start as well.
    Restart(b);
  } else {
    Restart(b + 1);
  }
}

// Exchanges the contents with a flat vector: Flat receives the old entries in order, and its
// former ones are cut into half-full blocks, which leaves each room to grow before it splits. 600
// entries give blocks of 256, 256 and 88 with starts 0, 256 and 512. This moves every entry, so it
// suits whole-list work such as sorting.
void TStringList::TStringItems::swap(std::vector<TStringItem>& Flat) {
  std::vector<TStringItem> out;
  out.reserve(FCount);
  for (auto& block : FBlocks)
    for (auto& it : block) out.push_back(std::move(it));
  FBlocks.clear();
  FStarts.clear();
  FCount = Flat.size();
  for (std::size_t p = 0; p < Flat.size(); p += kBlockMax / 2) {
    std::size_t end = std::min(Flat.size(), p + kBlockMax / 2);
    std::vector<TStringItem> block;
    block.reserve(end - p);
    std::move(Flat.begin() + static_cast<std::ptrdiff_t>(p), Flat.begin() + static_cast<std::ptrdiff_t>(end),
              std::back_inserter(block));
    FStarts.push_back(p);
    FBlocks.push_back(std::move(block));
  }
  Flat.swap(out);
}

namespace {
const char16_t* const kListIndexError = u"List index out of bounds (%d)";
const char16_t* const kDuplicateString = u"String list does not allow duplicates";
const char16_t* const kSortedListError = u"Operation not allowed on sorted list";
const char16_t* const kListCapacityError = u"List capacity out of bounds (%d)";
const char16_t* const kListCountError = u"List count out of bounds (%d)";

// Replaces the first "%d" of Msg with Data.
String FormatIndex(const char16_t* Msg, Integer Data) {
  String m = Msg;
  auto p = m.find(u"%d");
  // Messages without a placeholder come back unchanged, which is why callers can pass 0 as Data
  // for them.
  if (p != String::npos) m.replace(p, 2, Utf8ToString(std::to_string(Data)));
  return m;
}

// Everything from 1 up to the space counts as blank, so tabs and line breaks do too; NUL does not.
bool IsBlank(Char c) { return c >= 1 && c <= u' '; }
}  // namespace

// Pointer lists throw EListError through this function, while string lists throw EStringListError
// through TStrings::Error.
void ListIndexError(Integer Index) { throw EListError(FormatIndex(kListIndexError, Index)); }

// =============================================================================================
// TList
// =============================================================================================

TList::~TList() { Clear(); }

void TList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

Integer TList::Add(void* Item) {
  FList.push_back(Item);
  // Null pointers are stored like others but are never reported to Notify.
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Insert(Integer Index, void* Item) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
  CheckIndex(Index);
  void* p = FList[Index];
  // The entry is taken out before Notify runs, so a handler that looks at the list, or an object
  // being deleted there, no longer finds it.
  FList.erase(FList.begin() + Index);
  if (p) Notify(p, lnDeleted);
}

// Removes the first occurrence only and returns the index it had, or -1 if there was none.
Integer TList::Remove(void* Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Takes an item out without freeing it: the action is lnExtracted, which TObjectList::Notify
// ignores, so the caller becomes responsible for the object.
void* TList::Extract(void* Item) {
  Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  void* p = FList[i];
  FList.erase(FList.begin() + i);
  if (p) Notify(p, lnExtracted);
  return p;
}

Integer TList::IndexOf(const void* Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

void TList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[Index1], FList[Index2]);
}

// NewIndex is the position the item has afterwards: moving 0 to 2 in A, B, C, D first leaves B, C,
// D and then gives B, C, A, D. Nothing is notified, as the item never leaves the list for good.
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* p = FList[CurIndex];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, p);
}

// Drops the null entries and keeps the order of the rest; later indexes shift down.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Clear() {
  // Notify from the end, so an owning list frees its objects in reverse order of addition
  // and a notification that looks at the list sees a consistent state.
  while (!FList.empty()) {
    void* p = FList.back();
    FList.pop_back();
    if (p) Notify(p, lnDeleted);
  }
  FList.shrink_to_fit();
}

// Items that compare equal keep their order. Null entries are passed to Compare too, so it must
// cope with them if the list holds some.
void TList::Sort(const TListSortCompare& Compare) {
  if (FList.size() < 2 || !Compare) return;
  std::stable_sort(FList.begin(), FList.end(),
                   [&](void* a, void* b) { return Compare(a, b) < 0; });
}

// A null Source empties the list. Pointers are copied, not the objects behind them, so at most one
// of the two lists may own them.
void TList::Assign(const TList* Source) {
  if (Source == this || !Source) {
    if (!Source) Clear();
    return;
  }
  Clear();
  for (void* p : Source->FList) Add(p);
}

void* TList::First() const {
  if (FList.empty()) ListIndexError(0);
  return FList.front();
}

void* TList::Last() const {
  if (FList.empty()) ListIndexError(-1);
  return FList.back();
}

// Shrinking deletes from the end through Delete, so an owning list frees what it drops; growing
// appends null entries without notification.
void TList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw EListError(FormatIndex(kListCountError, NewCount));
  while (Count() > NewCount) Delete(Count() - 1);
  FList.resize(static_cast<std::size_t>(NewCount), nullptr);
}

void TList::SetCapacity(Integer NewCapacity) {
  // As Count is never negative, this also refuses negative capacities before the cast below. A
  // capacity between Count and the current one is accepted but releases no memory.
  if (NewCapacity < Count()) throw EListError(FormatIndex(kListCapacityError, NewCapacity));
  if (static_cast<std::size_t>(NewCapacity) > FList.capacity()) FList.reserve(NewCapacity);
}

void* TList::Items(Integer Index) const {
  CheckIndex(Index);
  return FList[Index];
}

void TList::SetItems(Integer Index, void* Item) {
  CheckIndex(Index);
  void* old = FList[Index];
  // Storing the same pointer again must do nothing; otherwise an owning list would delete the
  // object it still holds.
  if (old == Item) return;
  FList[Index] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

// The list must be cleared here already: when the base destructor calls Clear, this class's Notify
// is no longer reached and owned objects would stay allocated.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // Ptr must have been stored as a TObject pointer, because the cast from void* cannot adjust the
  // address of another base.
  if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
}

// =============================================================================================
// TStrings
// =============================================================================================

Integer TStrings::Add(const String& S) {
  Integer r = GetCount();
  Insert(r, S);
  return r;
}

Integer TStrings::AddObject(const String& S, TObject* AObject) {
  // The index comes from Add, not from the count, because a sorted list may place the string
  // anywhere.
  Integer r = Add(S);
  PutObject(r, AObject);
  return r;
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  // Holding the update open gives one change notification for the whole batch instead of one per
  // string.
  BeginUpdate();
  try {
    // Copy first: Strings may be this list.
    Integer n = Strings->Count();
    std::vector<std::pair<String, TObject*>> items;
    items.reserve(n);
    for (Integer i = 0; i < n; ++i) items.emplace_back(Strings->Get(i), Strings->GetObject(i));
    for (auto& it : items) AddObject(it.first, it.second);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings* Source) {
  if (Source == this) return;
  BeginUpdate();
  try {
    Clear();
    if (Source) {
      FNameValueSeparator = Source->FNameValueSeparator;
      FQuoteChar = Source->FQuoteChar;
      FDelimiter = Source->FDelimiter;
      FLineBreak = Source->FLineBreak;
      FStrictDelimiter = Source->FStrictDelimiter;
      AddStrings(Source);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Compares the strings exactly, not through CompareStrings, so "a" and "A" differ here even in a
// list that ignores case. Objects and settings are not compared.
bool TStrings::Equals(const TStrings* Strings) const {
  if (!Strings) return false;
  Integer n = GetCount();
  if (n != Strings->GetCount()) return false;
  for (Integer i = 0; i < n; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  try {
    String s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    // Checked before the entry is deleted, since a refused insertion afterwards would lose it.
    if (NewIndex < 0 || NewIndex >= GetCount()) Error(kListIndexError, NewIndex);
    String s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TStrings::IndexOf(const String& S) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// The name ends at the first separator: with "=", the entry "a=b=c" has the name "a". Entries
// without a separator are skipped, even if their whole text equals Name.
Integer TStrings::IndexOfName(const String& Name) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    auto p = s.find(FNameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* AObject) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TStrings::BeginUpdate() {
  // The state is switched while the count is still 0, because TStringList::Changing stays silent
  // at any other count. EndUpdate lowers the count before its own call for the same reason.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // A surplus call is ignored, so the count never goes below 0.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String& FileName, TTextEncoding Encoding) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&fs, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TTextEncoding Encoding) {
  BeginUpdate();
  try {
    // Reading and decoding come before SetTextStr clears the list, so a failure in either leaves
    // the old entries in place.
    std::string bytes = Stream->ReadAllBytes();
    SetTextStr(DecodeText(bytes, Encoding));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::SaveToFile(const String& FileName, TTextEncoding Encoding) const {
  WriteWholeFile(FileName, [&](TStream* S) { SaveToStream(S, Encoding); });
}

void TStrings::SaveToStream(TStream* Stream, TTextEncoding Encoding) const {
  std::string bytes = EncodeText(GetTextStr(), Encoding);
  Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

String TStrings::Names(Integer Index) const {
  String s = Get(Index);
  auto p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

// An empty result means either that the name is missing or that its value is empty; IndexOfName
// tells the two apart.
String TStrings::Values(const String& Name) const {
  Integer i = IndexOfName(Name);
  return i >= 0 ? ValueFromIndex(i) : String();
}

// An empty Value deletes the entry. For a new name an empty string is added first and then
// replaced, so name "a" with value "1" becomes "a=1" when the separator is "=".
void TStrings::SetValues(const String& Name, const String& Value) {
  Integer i = IndexOfName(Name);
  if (!Value.empty()) {
    if (i < 0) i = Add(String());
    Put(i, Name + FNameValueSeparator + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(Integer Index) const {
  // A negative index gives an empty string, so the result of a failed search can be passed on
  // directly.
  if (Index < 0) return String();
  String s = Get(Index);
  auto p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
  if (!Value.empty()) {
    if (Index < 0) Index = Add(String());
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// Each entry is followed by the line break, the last one too: "a" and "b" with "\n" give "a\nb\n".
// SetTextStr adds no entry for that final break, so the text reads back as the same two.
String TStrings::GetTextStr() const {
  Integer n = GetCount();
  std::size_t total = 0;
  std::vector<String> items;
  items.reserve(n);
  for (Integer i = 0; i < n; ++i) {
    items.push_back(Get(i));
    total += items.back().size() + FLineBreak.size();
  }
  String r;
  r.reserve(total);
  for (auto& s : items) {
    r += s;
    r += FLineBreak;
  }
  return r;
}

void TStrings::SetTextStr(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    const std::size_t n = Value.size();
    std::size_t p = 0;
    if (FLineBreak != u"\r\n" && FLineBreak != u"\n" && FLineBreak != u"\r" && !FLineBreak.empty()) {
      // A line break of our own choice (";" for instance) splits exactly at itself.
      while (p < n) {
        std::size_t q = Value.find(FLineBreak, p);
        if (q == String::npos) q = n;
        Add(Value.substr(p, q - p));
        // Skips the break just found, or ends the loop when there was none. "a;b;" split at ";"
        // gives "a" and "b", with no empty entry after the last break.
        p = q + (q < n ? FLineBreak.size() : 0);
      }
      // This branch leaves early and so must close the update itself.
      EndUpdate();
      return;
    }
    while (p < n) {
      std::size_t start = p;
      while (p < n && Value[p] != u'\r' && Value[p] != u'\n') ++p;
      Add(Value.substr(start, p - start));
      // "\r\n", "\r" and "\n" each count as one break, even mixed in one text, so "a\r\n\r\nb"
      // gives "a", an empty entry and "b".
      if (p < n && Value[p] == u'\r') ++p;
      if (p < n && Value[p] == u'\n') ++p;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::CommaText() const { return GetDelimitedText(u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { SetDelimitedTextImpl(Value, u',', u'"', false); }

String TStrings::DelimitedText() const {
  return GetDelimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const String& Value) {
  SetDelimitedTextImpl(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::GetDelimitedText(Char Delim, Char Quote, bool Strict) const {
  Integer n = GetCount();
  // A single empty entry is written as two quote characters, as an empty result already stands for
  // an empty list.
  if (n == 1 && Get(0).empty()) return String(2, Quote);
  String r;
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (Char c : s) {
      // Quotes are added only where the entry would otherwise be split or misread. In strict mode
      // blanks are ordinary characters and need none.
      if (c == 0 || c == Quote || c == Delim || (!Strict && IsBlank(c))) {
        quote = true;
        break;
      }
    }
    if (quote) {
      r += Quote;
      for (Char c : s) {
        // A quote character inside the entry is doubled, so a"b is written as "a""b" and reads
        // back as it was.
        if (c == Quote) r += Quote;
        r += c;
      }
      r += Quote;
    } else {
      r += s;
    }
    if (i + 1 < n) r += Delim;
  }
  return r;
}

void TStrings::SetDelimitedTextImpl(const String& Value, Char Delim, Char Quote, bool Strict) {
  BeginUpdate();
  try {
    Clear();
    // The text ends at a NUL character, as it always did for this routine.
    const std::size_t n = std::min(Value.size(), Value.find(u'\0'));
    std::size_t p = 0;
    // In strict mode blanks belong to the items, so nothing is skipped.
    auto skipBlanks = [&] {
      if (!Strict)
        while (p < n && IsBlank(Value[p])) ++p;
    };
    skipBlanks();
    while (p < n) {
      String s;
      if (Value[p] == Quote) {
        // Quoted item: doubled quote characters stand for one; an unclosed quote takes the
        // rest of the text.
        ++p;
        while (p < n) {
          if (Value[p] == Quote) {
            if (p + 1 < n && Value[p + 1] == Quote) {
              s += Quote;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += Value[p++];
        }
      } else {
        // Outside strict mode a blank ends the item as a delimiter does, so "a b,c" gives "a", "b"
        // and "c".
        std::size_t start = p;
        while (p < n && Value[p] != Delim && (Strict || Value[p] > u' ')) ++p;
        s = Value.substr(start, p - start);
      }
      Add(s);
      // Needed for the loop to end: outside strict mode a pass that started at a blank would add
      // an empty entry without advancing p.
      skipBlanks();
      if (p < n && Value[p] == Delim) {
        // A delimiter at the very end still announces an item, so "a," gives "a" and an empty
        // entry; the loop itself would stop before adding it.
        if (p + 1 == n) Add(String());
        ++p;
        skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<String> TStrings::ToVector() const {
  std::vector<String> v;
  Integer n = GetCount();
  v.reserve(n);
  for (Integer i = 0; i < n; ++i) v.push_back(Get(i));
  return v;
}

// The general way to replace a string: delete the entry and insert it again with its object, which
// is fetched first. TStringList overrides this to store the text in place.
void TStrings::Put(Integer Index, const String& S) {
  TObject* o = GetObject(Index);
  BeginUpdate();
  try {
    Delete(Index);
    InsertObject(Index, S, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The default order ignores case; TStringList overrides it to follow its own setting, which
// changes the searches in this class as well.
Integer TStrings::CompareStrings(const String& S1, const String& S2) const {
  return AnsiCompareText(S1, S2);
}

void TStrings::Error(const String& Msg, Integer Data) const {
  throw EStringListError(FormatIndex(Msg.c_str(), Data));
}

// =============================================================================================
// TStringList
// =============================================================================================

TStringList::~TStringList() {
  // The handlers are dropped first, so nothing that happens while the objects are freed can call
  // them on a list being destroyed.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObjects)
    for (std::size_t i = 0; i < FList.size(); ++i) delete FList[i].FObject;
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(kListIndexError, Index);
}

// The reference points into the list's storage and holds only until the list is next changed.
const String& TStringList::StringRef(Integer Index) const {
  CheckIndex(Index);
  return FList[Index].FString;
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

// BeginUpdate and EndUpdate call this with the count at 0, so the outermost pair fires both events
// once, even if nothing was changed in between.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> old;
  // The entries leave the list before their objects are deleted, so a destructor that looks at the
  // list finds it empty.
  FList.swap(old);
  if (FOwnsObjects)
    for (auto& it : old) delete it.FObject;
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  TObject* o = FList[Index].FObject;
  FList.erase(Index);
  if (FOwnsObjects) delete o;
  Changed();
}

// Checks neither the index nor the order: InsertObject validates first, and AddObject passes a
// position that fits.
void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  Changing();
  // The new entry copies S before any entry is shifted, so S may refer to a string of this list.
  FList.insert(Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
  // A sorted list chooses positions itself, so inserting at a given index is refused; Add is the
  // way in.
  if (FSorted) Error(kSortedListError, 0);
  if (Index < 0 || Index > GetCount()) Error(kListIndexError, Index);
  InsertItem(Index, S, AObject);
}

Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

Integer TStringList::AddObject(const String& S, TObject* AObject) {
  Integer index;
  if (!FSorted) {
    index = GetCount();
  } else if (Find(S, index)) {
    switch (FDuplicates) {
      case dupIgnore:
        // Nothing is stored in this case, so AObject is not taken over and the existing entry
        // keeps its own object.
        return index;
      case dupError:
        // Error throws, so control never runs on into the next case.
        Error(kDuplicateString, 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Assign(const TStrings* Source) {
  if (Source == this) return;
  // Another TStringList is copied entry by entry in its existing order, without searching a place
  // for each string. FSorted and FCaseSensitive must come along together, because the order is
  // only valid for the comparison that made it. FOwnsObjects keeps this list's own value.
  if (auto* sl = ObjectAs<TStringList>(const_cast<TStrings*>(Source))) {
    BeginUpdate();
    try {
      Clear();
      FCaseSensitive = sl->FCaseSensitive;
      FDuplicates = sl->FDuplicates;
      FSorted = sl->FSorted;
      SetNameValueSeparator(sl->NameValueSeparator());
      SetQuoteChar(sl->QuoteChar());
      SetDelimiter(sl->Delimiter());
      SetLineBreak(sl->LineBreak());
      SetStrictDelimiter(sl->StrictDelimiter());
      std::vector<TStringItem> items;
      items.reserve(sl->FList.size());
      for (std::size_t i = 0; i < sl->FList.size(); ++i) items.push_back(sl->FList[i]);
      FList.swap(items);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TStrings::Assign(Source);
}

void TStringList::ExchangeItems(Integer Index1, Integer Index2) {
  std::swap(FList[Index1], FList[Index2]);
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  ExchangeItems(Index1, Index2);
  Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // Check everything before changing anything, so a refused move loses no entry.
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (FSorted) Error(kSortedListError, 0);
  Changing();
  // The entry is moved out and put back with its object, so an owning list frees nothing, as it
  // would if this went through Delete.
  TStringItem it = std::move(FList[CurIndex]);
  FList.erase(CurIndex);
  FList.insert(NewIndex, std::move(it));
  Changed();
}

// Unsorted lists are searched from the start; sorted ones by bisection. Either way the first of
// several equal entries is returned.
Integer TStringList::IndexOf(const String& S) const {
  if (!FSorted) {
    Integer n = GetCount();
    for (Integer i = 0; i < n; ++i)
      if (CompareStrings(FList[i].FString, S) == 0) return i;
    return -1;
  }
  Integer index;
  return Find(S, index) ? index : -1;
}

// Meaningful only while the entries are ordered by CompareStrings. In "a", "c" the string "b"
// gives false with Index 1, its insertion point, and "c" gives true with Index 1.
bool TStringList::Find(const String& S, Integer& Index) const {
  std::size_t i = FList.LowerBound([&](const TStringItem& it) { return CompareStrings(it.FString, S) < 0; });
  Index = static_cast<Integer>(i);
  return i < FList.size() && CompareStrings(FList[i].FString, S) == 0;
}

// The sort needs one contiguous sequence, so the entries are taken out flat and cut into blocks
// again afterwards. The list is empty while Less runs, so Less must work from its arguments alone.
void TStringList::SortWith(const std::function<bool(const TStringItem&, const TStringItem&)>& Less) {
  std::vector<TStringItem> items;
  FList.swap(items);
  std::stable_sort(items.begin(), items.end(), Less);
  FList.swap(items);
}

void TStringList::Sort() {
  // A list marked sorted is taken to be in order, so code that needs a real sort must call this
  // while FSorted is false.
  if (FSorted || FList.size() < 2) return;
  Changing();
  // The two comparisons must match CompareStrings, or the bisection in Find would miss entries.
  if (FCaseSensitive)
    SortWith([](const TStringItem& a, const TStringItem& b) {
      return AnsiCompareStr(a.FString, b.FString) < 0;
    });
  else
    SortWith([](const TStringItem& a, const TStringItem& b) {
      return AnsiCompareText(a.FString, b.FString) < 0;
    });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // A sorted list is left alone, since an order of the caller's own would break Find.
  if (FSorted || FList.size() < 2 || !Compare) return;
  Changing();
  // The callback compares by index, so sort a permutation and apply it afterwards; the list
  // itself stays unchanged while the callback runs.
  std::vector<Integer> order(FList.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  try {
    std::stable_sort(order.begin(), order.end(),
                     [&](Integer a, Integer b) { return Compare(this, a, b) < 0; });
  } catch (...) {
    // Closes the Changing above; the entries have not been touched yet.
    Changed();
    throw;
  }
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  // order holds old indexes by new position: 2, 0, 1 turns a, b, c into c, a, b.
  for (Integer i : order) sorted.push_back(std::move(FList[i]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Must come before the flag is set, because Sort does nothing on a list already marked sorted.
  // Switching the flag off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // The flag is lowered so that Sort really runs with the new comparison. Entries that have
    // become equal, such as "a" and "A", all stay.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

String TStringList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[Index].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return FList[Index].FObject;
}

void TStringList::Put(Integer Index, const String& S) {
  // A new text could break the order, so a sorted list refuses it. PutObject has no such check, as
  // objects play no part in the order.
  if (FSorted) Error(kSortedListError, 0);
  CheckIndex(Index);
  Changing();
  FList[Index].FString = S;
  Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[Index].FObject = AObject;
  Changed();
}

void TStringList::SetCapacityImpl(Integer NewCapacity) {
  if (NewCapacity < GetCount()) Error(kListCapacityError, NewCapacity);
  FList.reserve(NewCapacity);
}

String TStringList::GetTextStr() const {
  // As the base class does, without copying every entry first.
  const String& lb = LineBreak();
  std::size_t total = 0;
  for (std::size_t i = 0; i < FList.size(); ++i) total += FList[i].FString.size() + lb.size();
  String r;
  r.reserve(total);
  for (std::size_t i = 0; i < FList.size(); ++i) {
    r += FList[i].FString;
    r += lb;
  }
  return r;
}

// IndexOf, Find and the name searches of the base class all compare through this, so the case
// setting applies to names too.
Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
