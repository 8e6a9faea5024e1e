/*
 * Holds script XML as a tree of TfsXMLItem nodes and converts it to and from bytes. TfsXMLDocument
 * owns the root; loading runs a TfsXMLReader, which must take the header before the root element,
 * and saving runs a TfsXMLWriter in the same order. Each item owns its children and points back to
 * its parent, so adding, moving and freeing keep both sides in step. Attributes stay escaped
 * inside the item's text: SetProp encodes, GetProp decodes, and reader and writer pass that text
 * through without touching the entities.
 */
#include "script/fs_xml.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CLASS(TfsXMLItem, TObject)
FENWIC_IMPLEMENT_CLASS(TfsXMLDocument, TObject)
FENWIC_IMPLEMENT_CLASS(TfsXMLReader, TObject)
FENWIC_IMPLEMENT_CLASS(TfsXMLWriter, TObject)

namespace {

const char16_t* const SInvalidFileFormat = u"Invalid file format";
// Both the size of the reader's buffer and the fill level above which the writer flushes.
constexpr Integer BufferSize = 4096;
// Deeper documents are refused: the reader and the tree's own teardown recurse per level.
constexpr Integer MaxElementDepth = 1024;

// Element names are 8-bit text in the system's ANSI code page; in practice they are ASCII.
std::string NameToBytes(const String& s) {
  // Plain ASCII is copied directly; the first character from 128 up drops the partial result and
  // converts the whole string instead.
  std::string r;
  r.reserve(s.size());
  for (Char c : s) {
    if (c >= 128) return StringToAnsi(s);
    r.push_back(static_cast<char>(c));
  }
  return r;
}

String BytesToName(const std::string& s, size_t from, size_t to) {
  // Takes the half-open range from..to. As in NameToBytes, one byte from 128 up sends the whole
  // range through the code page, since a character may span several bytes.
  String r;
  r.reserve(to - from);
  for (size_t i = from; i < to; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 128) return AnsiToString(std::string_view(s).substr(from, to - from));
    r.push_back(c);
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Escaping
// ---------------------------------------------------------------------------------------------

String EncodeXMLValue(const String& Str) {
  // The reader ends a tag at the first '>' and refuses '<' even inside quotes, and GetProp ends a
  // value at the next '"', so these characters must not reach the attribute text unescaped.
  String r;
  r.reserve(Str.size() + 8);
  const size_t n = Str.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = Str[i];
    switch (c) {
      case 13: r += u"&#13;"; break;
      case 10: r += u"&#10;"; break;
      case u'"': r += u"&#34;"; break;
      case u'<': r += u"&#60;"; break;
      case u'>': r += u"&#62;"; break;
      case u'&':
        // With '&' as the last character i + 1 equals the length, which compare accepts as an
        // empty, unequal piece. On a match i moves by 5 and the loop adds 1, passing all six
        // characters of "&quot;".
        if (Str.compare(i + 1, 5, u"quot;") == 0) {
          r += u"&#34;";
          i += 5;
        } else {
          r.push_back(c);
        }
        break;
      default: r.push_back(c);
    }
  }
  return r;
}

String DecodeXMLValue(const String& Str) {
  String r;
  r.reserve(Str.size());
  const size_t n = Str.size();
  size_t i = 0;
  // The last character is never examined as the start of an entity.
  while (i < n) {
    const Char c = Str[i];
    if (c == u'&' && i + 1 < n) {
      // The shortest entity, such as "&#9;", takes four characters, hence i + 3 < n. For "&#60;"
      // at i = 0, semi is 4, the two characters from 2 give 60, and reading goes on at 5.
      if (i + 3 < n && Str[i + 1] == u'#') {
        const size_t semi = Str.find(u';', i + 2);
        if (semi != String::npos) {
          const Integer code = StrToInt(StringView(Str).substr(i + 2, semi - i - 2));
          r.push_back(static_cast<Char>(code));
          i = semi + 1;
          continue;
        }
      } else if (Str.compare(i + 1, 5, u"quot;") == 0) {
        r.push_back(u'"');
        i += 6;
        continue;
      }
    }
    r.push_back(c);
    ++i;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// TfsXMLItem
// ---------------------------------------------------------------------------------------------

TfsXMLItem::~TfsXMLItem() {
  // Leaving the parent's list lets a caller delete a child directly; otherwise the parent's Clear
  // would free it a second time.
  Clear();
  if (FParent) FParent->RemoveChild(this);
}

void TfsXMLItem::RemoveChild(TfsXMLItem* Item) {
  // Finding nothing is allowed: SetParent sets FParent without entering the item in the new
  // parent's list.
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
}

TfsXMLItem* TfsXMLItem::Add() {
  auto* item = new TfsXMLItem;
  AddItem(item);
  return item;
}

void TfsXMLItem::AddItem(TfsXMLItem* Item) {
  if (!Item) return;
  // An item cannot become a child of itself or of one of its descendants.
  for (const TfsXMLItem* p = this; p; p = p->FParent)
    if (p == Item) throw EInvalidOperation(u"An XML item cannot be added to its own subtree");
  // Appending comes before the removal below, so re-adding a to [a, b, c] gives [a, b, c, a] and
  // then [b, c, a].
  FItems.push_back(Item);
  if (Item->FParent) {
    // Remove the first occurrence; for a re-added child of this item that is its old place.
    auto& list = Item->FParent->FItems;
    auto it = std::find(list.begin(), list.end(), Item);
    if (it != list.end()) list.erase(it);
  }
  Item->FParent = this;
}

void TfsXMLItem::InsertItem(Integer Index, TfsXMLItem* Item) {
  // AddItem does the checks and the change of parent; the new last entry is then moved to Index.
  // The valid range is therefore 0 to the count after appending, less one. Inserting a at 1 into
  // its own list [a, b, c] gives [b, c, a] and then [b, a, c].
  AddItem(Item);
  const Integer last = Count() - 1;
  if (Index < 0 || Index > last) ListIndexError(Index);
  TfsXMLItem* moved = FItems[last];
  FItems.erase(FItems.begin() + last);
  FItems.insert(FItems.begin() + Index, moved);
}

void TfsXMLItem::Clear() {
  // Children are detached first, so that freeing them does not search this list each time.
  std::vector<TfsXMLItem*> items;
  items.swap(FItems);
  for (TfsXMLItem* item : items) item->FParent = nullptr;
  for (TfsXMLItem* item : items) delete item;
}

void TfsXMLItem::Assign(const TfsXMLItem* Item) {
  // Item must not be this item or lie below it, because Clear runs before anything is copied. The
  // parent link is left alone, and FData is copied as a bare pointer, so both items then refer to
  // the same data.
  Clear();
  if (!Item) return;
  FName = Item->FName;
  FText = Item->FText;
  FData = Item->FData;
  for (const TfsXMLItem* child : Item->FItems) Add()->Assign(child);
}

Integer TfsXMLItem::Find(const String& Name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (AnsiSameText(FItems[i]->FName, Name)) return static_cast<Integer>(i);
  return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const String& Name) {
  const Integer i = Find(Name);
  if (i >= 0) return FItems[i];
  TfsXMLItem* item = Add();
  item->FName = Name;
  return item;
}

Integer TfsXMLItem::IndexOf(const TfsXMLItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

TfsXMLItem* TfsXMLItem::Root() {
  TfsXMLItem* r = this;
  while (r->FParent) r = r->FParent;
  return r;
}

TfsXMLItem* TfsXMLItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[Index];
}

void TfsXMLItem::SetParent(TfsXMLItem* Value) {
  if (FParent) FParent->RemoveChild(this);
  FParent = Value;
}

size_t TfsXMLItem::FindPropStart(const String& Index) const {
  // The search is for ' ' + NAME + '="' in ' ' + TEXT, both upper-cased: the name matches
  // without case, at the start of the text or after a blank.
  const size_t n = FText.size(), m = Index.size();
  // The 2 stands for '="' after the name; this test and the loop bound keep p + m + 1 inside the
  // text.
  if (m + 2 > n) return String::npos;
  for (size_t p = 0; p + m + 2 <= n; ++p) {
    if (p > 0 && FText[p - 1] != u' ') continue;
    size_t k = 0;
    while (k < m && AnsiUpperChar(FText[p + k]) == AnsiUpperChar(Index[k])) ++k;
    if (k == m && FText[p + m] == u'=' && FText[p + m + 1] == u'"') return p;
  }
  return String::npos;
}

String TfsXMLItem::GetProp(const String& Index) const {
  // A missing attribute and an empty one both give an empty string; PropExists tells them apart.
  // In name="x" type="y" the name type starts at 9, so its value runs from 15 up to the quote at
  // 16. Without a closing quote the rest of the text is the value.
  const size_t p = FindPropStart(Index);
  if (p == String::npos) return String();
  const size_t from = p + Index.size() + 2;
  size_t to = FText.find(u'"', from);
  if (to == String::npos) to = FText.size();
  return DecodeXMLValue(FText.substr(from, to - from));
}

bool TfsXMLItem::PropExists(const String& Index) const {
  return FindPropStart(Index) != String::npos;
}

void TfsXMLItem::SetProp(const String& Index, const String& Value) {
  // An existing attribute is cut out from its name through its closing quote and rewritten in the
  // same place, so the order is kept and the name takes the spelling of Index. Setting a to 9 in
  // a="1" b="2" erases positions 0 to 4 and gives a="9" b="2".
  const String attr = Index + u"=\"" + EncodeXMLValue(Value) + u"\"";
  size_t at = FindPropStart(Index);
  if (at != String::npos) {
    size_t close = FText.find(u'"', at + Index.size() + 2);
    const size_t end = close == String::npos ? FText.size() : close + 1;
    FText.erase(at, end - at);
  } else {
    at = FText.size();
  }
  String ins = attr;
  // FindPropStart recognises a name only at the start or after a blank, so a blank is added where
  // none precedes.
  if (at > 0 && FText[at - 1] != u' ') ins.insert(ins.begin(), u' ');
  FText.insert(at, ins);
}

// ---------------------------------------------------------------------------------------------
// TfsXMLDocument
// ---------------------------------------------------------------------------------------------

TfsXMLDocument::TfsXMLDocument() : FRoot(new TfsXMLItem) {}

TfsXMLDocument::~TfsXMLDocument() { delete FRoot; }

void TfsXMLDocument::Clear() { FRoot->Clear(); }

void TfsXMLDocument::LoadFromStream(TStream* Stream) {
  TfsXMLReader reader(Stream);
  // The old children are freed before any byte is read, so a load that raises does not bring the
  // former tree back.
  FRoot->Clear();
  reader.ReadHeader();
  reader.ReadRootItem(FRoot);
}

void TfsXMLDocument::SaveToStream(TStream* Stream) const {
  TfsXMLWriter writer(Stream);
  // Must come before WriteHeader, which already ends its line according to this setting.
  writer.SetAutoIndent(FAutoIndent);
  writer.WriteHeader();
  writer.WriteRootItem(FRoot);
}

void TfsXMLDocument::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TfsXMLDocument::SaveToFile(const String& FileName) const {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); });
}

// ---------------------------------------------------------------------------------------------
// TfsXMLReader
// ---------------------------------------------------------------------------------------------

TfsXMLReader::TfsXMLReader(TStream* Stream) : FStream(Stream), FBuffer(BufferSize) {
  FSize = FStream->Size();
  // Reading starts where the stream stands, so a document may follow other data in it.
  FPosition = FStream->Position();
}

TfsXMLReader::~TfsXMLReader() {
  try {
    // The buffer usually reads past the last tag, so the stream is set back to the bytes really
    // consumed. An exception must not leave a destructor, hence the catch.
    FStream->SetPosition(FPosition);
  } catch (...) {
  }
}

void TfsXMLReader::RaiseException() { throw Exception(String(SInvalidFileFormat)); }

void TfsXMLReader::SetPosition(Int64 Value) {
  FPosition = Value;
  FStream->SetPosition(Value);
  // Buffered bytes belong to the old position and are dropped, so the next NextByte reads afresh.
  FBufPos = FBufEnd = 0;
}

int TfsXMLReader::NextByte() {
  if (FBufPos >= FBufEnd) {
    FBufPos = 0;
    const Int64 got = FStream->Read(FBuffer.data(), BufferSize);
    FBufEnd = got > 0 ? static_cast<Integer>(got) : 0;
    if (FBufEnd == 0) return -1;
  }
  // Counts bytes handed out, not bytes fetched from the stream; the destructor relies on this.
  ++FPosition;
  // The unsigned cast keeps byte 255 distinct from the -1 that marks the end.
  return static_cast<unsigned char>(FBuffer[FBufPos++]);
}

void TfsXMLReader::ReadTag(String& Name, String& Text) {
  Name.clear();
  Text.clear();
  enum { Outside, InTag, InComment } state = Outside;
  std::string bytes;
  int dashes = 0;
  for (;;) {
    const int c = NextByte();
    if (c < 0) {
      if (state == InTag) RaiseException();
      return;  // end of the stream outside a tag: an empty tag
    }
    // Everything before a '<' is skipped, including line breaks, indentation and a byte order
    // mark.
    if (state == Outside) {
      if (c == '<') {
        state = InTag;
        bytes.clear();
      }
    } else if (state == InTag) {
      if (c == '>') break;
      if (c == '<') RaiseException();
      bytes.push_back(static_cast<char>(c));
      // Only a tag that begins with "!--" turns into a comment; its bytes are dropped and the
      // search for a tag starts again after it.
      if (bytes.size() == 3 && bytes == "!--") {
        bytes.clear();
        state = InComment;
        dashes = 0;
      }
    } else {
      if (c == '-') {
        // Counts the unbroken run of '-' just before the current byte; any other byte resets it.
        ++dashes;
      } else {
        if (c == '>' && dashes == 2) state = Outside;
        dashes = 0;
      }
    }
  }
  if (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  // Bytes are split before decoding because the two parts differ in encoding: the name is in the
  // ANSI code page, the attribute text in UTF-8.
  const size_t blank = bytes.find(' ');
  if (blank == std::string::npos) {
    Name = BytesToName(bytes, 0, bytes.size());
  } else {
    Name = BytesToName(bytes, 0, blank);
    Text = Utf8ToString(std::string_view(bytes).substr(blank + 1));
  }
}

void TfsXMLReader::ReadHeader() {
  String name, text;
  ReadTag(name, text);
  // Only the first four characters are tested, and an empty stream fails here too, as its name is
  // empty.
  if (name.compare(0, 4, u"?xml") != 0) RaiseException();
}

void TfsXMLReader::ReadRootItem(TfsXMLItem* Item) { ReadElement(Item, 0); }

bool TfsXMLReader::ReadElement(TfsXMLItem* Item, Integer Depth) {
  // The root has depth 0. An element at depth 1024 passes only if it closes itself, since even its
  // closing tag would be read at depth 1025.
  if (Depth > MaxElementDepth) RaiseException();
  String name, text;
  ReadTag(name, text);
  // The closing tag's name is left in Item, slash included, for the caller to compare.
  if (name.empty() || name[0] == u'/') {
    Item->SetName(name);
    Item->SetText(text);
    return false;
  }
  // Without a blank, as in <a/>, the slash ends up on the name; with attributes or a blank before
  // it, it ends the text and is handled below.
  if (name.back() == u'/') {
    name.pop_back();
    Item->SetName(name);
    Item->SetText(text);
    return true;
  }
  if (!text.empty() && text.back() == u'/') {
    text.pop_back();
    Item->SetName(name);
    Item->SetText(text);
    return true;
  }
  Item->SetName(name);
  Item->SetText(text);
  for (;;) {
    // The unique_ptr frees the child if a nested read raises or if it only held a closing tag;
    // ownership passes to Item once the element is complete.
    auto child = std::make_unique<TfsXMLItem>();
    if (!ReadElement(child.get(), Depth + 1)) {
      const String& closing = child->Name();
      // Case is ignored, so </A> closes <a>. An empty name, as at the end of the stream, closes
      // this element and then each open ancestor in turn.
      if (!closing.empty() && !AnsiSameText(closing, u"/" + Item->Name())) RaiseException();
      return true;
    }
    Item->AddItem(child.release());
  }
}

// ---------------------------------------------------------------------------------------------
// TfsXMLWriter
// ---------------------------------------------------------------------------------------------

TfsXMLWriter::TfsXMLWriter(TStream* Stream) : FStream(Stream) {}

TfsXMLWriter::~TfsXMLWriter() {
  try {
    // Errors are swallowed here because a destructor must not throw; WriteRootItem flushes itself
    // so that a failed write reaches the caller.
    Flush();
  } catch (...) {
  }
}

void TfsXMLWriter::Flush() {
  if (FBuffer.empty()) return;
  FStream->WriteBuffer(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
  FBuffer.clear();
}

void TfsXMLWriter::WriteLn(const std::string& Line) {
  FBuffer += Line;
  if (FAutoIndent) FBuffer += "\r\n";
  if (FBuffer.size() > static_cast<size_t>(BufferSize)) Flush();
}

void TfsXMLWriter::WriteHeader() { WriteLn("<?xml version=\"1.0\"?>"); }

void TfsXMLWriter::WriteRootItem(const TfsXMLItem* RootItem) {
  WriteItem(RootItem, 0);
  Flush();
}

void TfsXMLWriter::WriteItem(const TfsXMLItem* Item, Integer Level) {
  const std::string indent = FAutoIndent ? std::string(static_cast<size_t>(Level), ' ') : std::string();
  std::string line = indent + "<" + NameToBytes(Item->Name());
  if (!Item->Text().empty()) {
    if (Item->Text()[0] != u' ') line += ' ';
    // The text goes out without escaping, so whoever uses SetText must supply values already
    // encoded, as SetProp does. Name a with text x="1" and no children gives <a x="1"/>.
    line += StringToUtf8(Item->Text());
  }
  line += Item->Count() > 0 ? ">" : "/>";
  WriteLn(line);
  if (Item->Count() == 0) return;
  for (Integer i = 0; i < Item->Count(); ++i) WriteItem(Item->Items(i), Level + 2);
  WriteLn(indent + "</" + NameToBytes(Item->Name()) + ">");
}
