#pragma once
// The report library's own small XML dialect: an element tree whose elements keep their
// attributes as one raw text, a document that can keep parts of a large tree on disk
// (partial loading and unloading to a temporary file), a buffered reader and writer, and the
// escaping of attribute values.
//
// Files written: a header line, then the elements; attribute text and values in UTF-8,
// element names in the system ANSI code page. An element keeps its attribute text in memory as
// the UTF-8 that the file holds (half the room of UTF-16 for the usual ASCII texts, and read and
// written without conversion). Character content between tags is not read;
// numeric character references are decimal; comments are skipped.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

FENWIC_EXCEPTION(TfrxInvalidXMLException, Exception);

class TfrxXMLDocument;
class TfrxXMLReader;
class TfrxXMLWriter;

// An element's name. Names repeat (the objects of a prepared page are named by a few aliases,
// the elements of a template by a few class names), so a short name is one process-wide,
// read-only copy shared by every element of that name; a long name, or a new one once the
// shared table is full, is the element's own copy.
class TfrxXMLName {
 public:
  TfrxXMLName() = default;
  ~TfrxXMLName() { Release(); }
  TfrxXMLName(const TfrxXMLName&) = delete;
  TfrxXMLName& operator=(const TfrxXMLName&) = delete;
  TfrxXMLName& operator=(StringView Value) {
    Assign(Value);
    return *this;
  }
  TfrxXMLName& operator=(const String& Value) {
    Assign(Value);
    return *this;
  }
  TfrxXMLName& operator=(const char16_t* Value) {
    Assign(StringView(Value));
    return *this;
  }
  const String& Get() const;
  operator const String&() const { return Get(); }
  // The process's shared copy of Value, which names may take without a lookup (shared
  // copies live for the process); nullptr for an empty or a long name, or a full table.
  static const String* SharedCopy(StringView Value);
  // Names this the shared copy Shared (from SharedCopy, not nullptr).
  void AssignShared(const String* Shared) {
    Release();
    FBits = reinterpret_cast<std::uintptr_t>(Shared);
  }
  size_t size() const { return Get().size(); }
  bool empty() const { return FBits == 0; }
  void clear() { Release(); }

 private:
  void Assign(StringView Value);
  void Release();
  // 0: empty; a shared name's address; or an own name's address with the low bit set.
  std::uintptr_t FBits = 0;
};

// An element's attribute text, UTF-8: up to 15 bytes held in place (most attribute texts of
// prepared objects, such as a top and a short text, fit), longer texts in one block of their
// exact size.
class TfrxXMLText {
 public:
  TfrxXMLText() { FBuf[15] = kInline; }
  ~TfrxXMLText() { Free(); }
  TfrxXMLText(const TfrxXMLText&) = delete;
  TfrxXMLText& operator=(const TfrxXMLText&) = delete;
  TfrxXMLText& operator=(std::string_view Value) {
    assign(Value);
    return *this;
  }
  void assign(std::string_view Value);
  // Drops the text and gives room for N bytes, which the caller then writes.
  char* overwrite(size_t N);
  size_t size() const {
    if (OnHeap()) {
      std::uint32_t n;
      std::memcpy(&n, FBuf + 8, 4);
      return n;
    }
    return kInline - static_cast<unsigned char>(FBuf[15]);
  }
  const char* data() const {
    if (OnHeap()) {
      char* p;
      std::memcpy(&p, FBuf, sizeof p);
      return p;
    }
    return FBuf;
  }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }
  char operator[](size_t I) const { return data()[I]; }
  size_t find(char C, size_t Pos = 0) const { return view().find(C, Pos); }
  std::string str() const { return std::string(view()); }
  void clear() {
    Free();
    FBuf[15] = kInline;
  }

 private:
  static constexpr unsigned char kInline = 15, kHeap = 0xFF;
  bool OnHeap() const { return static_cast<unsigned char>(FBuf[15]) == kHeap; }
  void Free();
  // Holds the malloc'd block P of N bytes (the old text already freed).
  void TakeBlock(char* P, size_t N);
  // In place: the bytes, and in the last byte 15 minus their count. On the heap: the block's
  // address, its length (4 bytes) and kHeap in the last byte.
  alignas(8) char FBuf[16];
};

// One element. Owns its children: destroying it frees them and removes it from its parent.
// Elements are many (one per object of every prepared page), so an element is kept to 40
// bytes: its name shared, its attribute text mostly in place, its flags in the spare bits of
// its parent's address, and its children with their count and the rarely used parts
// (character content, user data, where an unloaded copy lies) in one block made on first use.
class TfrxXMLItem {
 public:
  TfrxXMLItem() = default;
  ~TfrxXMLItem();
  TfrxXMLItem(const TfrxXMLItem&) = delete;
  TfrxXMLItem& operator=(const TfrxXMLItem&) = delete;

  // Frees all children; an unloadable element becomes not loaded.
  void Clear();
  TfrxXMLItem* Add();
  TfrxXMLItem* Add(const String& AName);
  // Makes room for N more children, so that adding them allocates nothing more.
  void ReserveChildren(Integer N);
  // Appends an existing element, taking it from its former parent (a child of this element
  // moves to the end). Adding an element to itself or to its own subtree raises
  // EInvalidOperation.
  void AddItem(TfrxXMLItem* Item);
  // As AddItem, then moves it to position Index.
  void InsertItem(Integer Index, TfrxXMLItem* Item);
  // Index of the first child named AName (case ignored), -1 when none.
  Integer Find(const String& AName) const;
  // That child, or a new child of that name appended at the end.
  TfrxXMLItem* FindItem(const String& AName);
  Integer IndexOf(const TfrxXMLItem* Item) const;
  // The topmost ancestor (this element when it has no parent).
  TfrxXMLItem* Root();

  // Attribute access by name (case ignored); values are unescaped on reading and escaped on
  // writing. A missing attribute reads as the empty string.
  String GetProp(const String& Index) const;
  void SetProp(const String& Index, const String& Value);
  bool PropExists(const String& Index) const;
  void DeleteProp(const String& Index);
  String Prop(const String& Index) const { return GetProp(Index); }

  Integer Count() const { return FBlock ? static_cast<Integer>(FBlock->Count) : 0; }
  // The child at Index; raises EListError for an index outside the list.
  TfrxXMLItem* Items(Integer Index) const;
  TfrxXMLItem* Parent() const { return reinterpret_cast<TfrxXMLItem*>(FParentBits & ~kFlagBits); }

  const String& Name() const { return FName.Get(); }
  void SetName(const String& Value) { FName = Value; }
  // Names the element with a name's shared copy (TfrxXMLName::SharedCopy).
  void SetSharedName(const String* Shared) { FName.AssignShared(Shared); }
  // The raw attribute text (values escaped). Text converts from the UTF-8 kept in memory;
  // TextUtf8 is that text itself. A lone surrogate in a text set becomes U+FFFD, as it does in
  // the file written.
  String Text() const;
  void SetText(StringView Value);
  std::string_view TextUtf8() const { return FText.view(); }
  // Sets the UTF-8 text as it stands; a malformed sequence is replaced by U+FFFD.
  void SetTextUtf8(std::string Value);
  // Character content written unchanged between the tags of an element without children (it
  // may carry markup): escape plain text with EscapeXMLText before setting it.
  const String& Value() const;
  void SetValue(const String& V) { Extra().Value = V; }
  void SetValue(String&& V) { Extra().Value = std::move(V); }

  void* Data() const { return ExtraOrNull() ? ExtraOrNull()->Data : nullptr; }
  void SetData(void* V) {
    if (V || ExtraOrNull()) Extra().Data = V;
  }
  bool Modified() const { return Flag(kModified); }
  void SetModified(bool V) { SetFlag(kModified, V); }
  bool Loaded() const { return Flag(kLoaded); }
  bool Unloadable() const { return Flag(kUnloadable); }
  void SetUnloadable(bool V) { SetFlag(kUnloadable, V); }
  // Position of the element in the stream it was unloaded to (below 2^40).
  Int64 Offset() const { return ExtraOrNull() ? ExtraOrNull()->Offset : 0; }
  void SetOffset(Int64 Value);

 private:
  friend class TfrxXMLReader;
  friend class TfrxXMLWriter;
  friend class TfrxXMLDocument;
  // Where a copy of the element's content lies to read it back from: nowhere (an element
  // built in memory that was never unloaded; clearing it leaves nothing to read back), the
  // stream the document was partially loaded from, or the document's temporary file.
  enum class TStore : Byte { None, Source, TempFile };
  struct TExtra;
  // The children's count and room and the rare parts, followed by the children's addresses.
  struct TBlock {
    std::uint32_t Count = 0;
    std::uint32_t Capacity = 0;
    TExtra* Extra = nullptr;
    TfrxXMLItem** Items() { return reinterpret_cast<TfrxXMLItem**>(this + 1); }
  };
  // The rare parts, with the block of an element that has them and no room for children: an
  // element unloaded and read back again (a prepared page in a file cache) goes back to its
  // own block when it is cleared, and leaves nothing behind where its children were made.
  struct TExtra {
    String Value;
    void* Data = nullptr;
    Int64 Offset = 0;
    TStore Store = TStore::None;
    TBlock Spare;
  };
  static constexpr std::uintptr_t kModified = 1, kLoaded = 2, kUnloadable = 4, kFlagBits = 7;
  bool Flag(std::uintptr_t F) const { return (FParentBits & F) != 0; }
  void SetFlag(std::uintptr_t F, bool V) { FParentBits = V ? (FParentBits | F) : (FParentBits & ~F); }
  void SetParent(TfrxXMLItem* P) { FParentBits = reinterpret_cast<std::uintptr_t>(P) | (FParentBits & kFlagBits); }
  TExtra* ExtraOrNull() const { return FBlock ? FBlock->Extra : nullptr; }
  bool OnSpareBlock() const { return FBlock && FBlock->Extra && FBlock == &FBlock->Extra->Spare; }
  TExtra& Extra();
  TStore Store() const { return ExtraOrNull() ? ExtraOrNull()->Store : TStore::None; }
  void SetStore(TStore V) {
    if (V != TStore::None || ExtraOrNull()) Extra().Store = V;
  }
  // Makes room for Capacity children in all (never less than the count).
  void Reallocate(size_t Capacity);
  void DetachChild(TfrxXMLItem* Item);
  // Appends Item to the children (room grows by doubling).
  void PushChild(TfrxXMLItem* Item);
  // Forgets the children (already freed); the rare parts stay.
  void FreeChildList();
  // The stream that holds the element's stored copy: Source or TempFile by where it was
  // stored, nullptr when there is none.
  TStream* StoredIn(TStream* Source, TStream* TempFile) const;
  // Reads the stored copy back from Src at Offset with its children, keeping the name and
  // attribute text in memory. A damaged copy raises "Invalid file format" and leaves the
  // element as it was.
  void ReadBack(TStream* Src);
  // Finds an attribute: position of its name in FText and of the character behind its
  // opening quotation mark; false when absent.
  bool FindProp(StringView Name, size_t& NameStart, size_t& ValueStart) const;

  TfrxXMLName FName;
  TfrxXMLText FText;
  TBlock* FBlock = nullptr;
  // The parent's address with the flags in its low bits (elements are aligned to 8 bytes).
  std::uintptr_t FParentBits = kLoaded;
};

// Reads the dialect from a stream through a 4096-byte buffer. Creating it takes the stream's
// position; destroying it leaves the stream right behind the last byte consumed.
class TfrxXMLReader : public TObject {
  FENWIC_CLASS(TfrxXMLReader, TObject)
 public:
  explicit TfrxXMLReader(TStream* Stream);
  ~TfrxXMLReader() override;

  // Reads the header tag; raises "Invalid file format" when the first tag is not "?xml...".
  void ReadHeader();
  // Reads one element with its subtree into Item. Children of elements carrying the unload
  // mark are kept only when ReadChildren is true; otherwise such an element is left unloaded
  // with its offset set. Returns false when no element was found (end of stream or end tag).
  // The end of the stream before the element's end tag ends the open elements there; Closed
  // then tells the caller that the element was cut short.
  bool ReadRootItem(TfrxXMLItem* Item, bool ReadChildren = true);
  // Whether the element of the last ReadRootItem ended with its end tag (or was an empty
  // element); false when the stream ended inside it or no element was found.
  bool Closed() const { return FClosed; }
  [[noreturn]] void RaiseException();

  Int64 Position() const { return FPosition; }
  void SetPosition(Int64 Value);
  Int64 Size() const { return FSize; }
  bool OldVersion() const { return FOldVersion; }

 private:
  bool ReadBuffer();
  // Reads the next tag into FTag; false at the end of the stream.
  bool ReadTag();
  // Splits FTag into the element's name and attribute text (UTF-8).
  void SplitTag(String& Name, std::string& Text, bool& NameHasSlash);

  TStream* FStream;
  std::vector<char> FBuffer;
  size_t FBufPos = 0;
  size_t FBufEnd = 0;
  Int64 FBufStart = 0;  // stream position of FBuffer[0]
  Int64 FPosition = 0;
  Int64 FSize = 0;
  std::string FTag;
  bool FOldVersion = false;
  bool FClosed = false;
};

// Writes the dialect to a stream through a buffer flushed in blocks of 4096 bytes.
class TfrxXMLWriter : public TObject {
  FENWIC_CLASS(TfrxXMLWriter, TObject)
 public:
  explicit TfrxXMLWriter(TStream* Stream);
  ~TfrxXMLWriter() override;

  void WriteHeader();
  // Writes the element and its subtree, then flushes the buffer. Elements left unloaded are
  // read back on the way (from TempStream, or from TempFileStream for elements that were
  // unloaded to the document's temporary file) and unloaded again afterwards.
  void WriteRootItem(TfrxXMLItem* RootItem);

  bool AutoIndent = false;
  TStream* TempStream = nullptr;
  TStream* TempFileStream = nullptr;

 private:
  void WriteItem(TfrxXMLItem* Item, Integer Level);
  void WriteLoaded(TfrxXMLItem* Item, Integer Level);
  void Flush();
  // The buffer: room for n more bytes at its end (written, then counted in FLen).
  char* Room(size_t n);
  void Put(char c) { *Room(1) = c, ++FLen; }
  void Put(const char* p, size_t n);
  void Put(const char* text) { Put(text, std::char_traits<char>::length(text)); }
  void PutUtf8(StringView s);
  void PutAnsi(StringView s);
  TStream* FStream;
  std::unique_ptr<char[]> FBuf;
  size_t FLen = 0;
  size_t FCap = 0;
};

class TfrxXMLDocument : public TObject {
  FENWIC_CLASS(TfrxXMLDocument, TObject)
 public:
  TfrxXMLDocument();
  ~TfrxXMLDocument() override;

  // Clears the tree and releases the reload streams (a temporary file is deleted).
  void Clear();
  // Loads the document. With AllowPartialLoading the children of marked elements stay in the
  // stream, which the document then owns (when loading fails it stays the caller's). A
  // document without a root element, or whose root is cut short before its end tag, raises
  // "Invalid file format" like any other damage; the elements read so far stay in the tree.
  void LoadFromStream(TStream* Stream, bool AllowPartialLoading = false);
  void SaveToStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  // Writes FileName + ".tmp", replaces FileName with it and loads it again. When writing
  // fails, the ".tmp" file is deleted and FileName stays as it was.
  void SaveToFile(const String& FileName);
  // Reads an unloaded element back with its children. When the stored copy is damaged it
  // raises "Invalid file format" and the element stays unloaded, its name and attribute text
  // unchanged.
  void LoadItem(TfrxXMLItem* Item);
  // Writes a loaded unloadable element to the temporary file and frees its children.
  void UnloadItem(TfrxXMLItem* Item);

  TfrxXMLItem* Root() const { return FRoot.get(); }
  bool AutoIndent = false;
  String TempDir;
  bool OldVersion() const { return FOldVersion; }

 private:
  void ReleaseStreams();
  void CreateTempFile();
  std::unique_ptr<TfrxXMLItem> FRoot;
  std::unique_ptr<TStream> FSourceStream;  // the stream of a partial load
  std::unique_ptr<TStream> FTempStream;    // the temporary file of unloaded elements
  String FTempFile;
  bool FOldVersion = false;
};

// Makes a text safe for an attribute value: LF, CR, '"', '&', '<' and '>' become decimal
// character references ("&quot;" becomes "&#34;").
String EscapeXMLText(const String& S);
// Appends EscapeXMLText(S) to Out.
void AppendEscapedXMLText(String& Out, const String& S);
// Reverses EscapeXMLText; also reads &quot; &amp; &lt; &gt;. A numeric reference that is not
// a number raises EConvertError.
String UnescapeXMLText(const String& S);
// A Variant as attribute text.
String ValueToXMLText(const Variant& Value);
