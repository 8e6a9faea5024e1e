#pragma once
// Pointer lists and string lists.
//
// TList keeps untyped pointers (object lists hold TObject* or any other pointer).
// TStrings is the abstract list of strings with associated objects that controls (memo
// lines, combo items) implement; TStringList is the stand-alone implementation with
// sorting, duplicates handling, name=value access and delimited text.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"


// An event with only a sender. Unset events do nothing.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raises EListError with the list's message for a bad index: "List index out of bounds (%d)".
[[noreturn]] void ListIndexError(Integer Index);

// ---------------------------------------------------------------------------------------------
// TList
// ---------------------------------------------------------------------------------------------

// Compare callback of TList::Sort: negative, zero or positive like strcmp.
using TListSortCompare = std::function<Integer(void* Item1, void* Item2)>;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  FENWIC_CLASS(TList, TObject)
 public:
  TList() = default;
  ~TList() override;

  Integer Add(void* Item);
  void Insert(Integer Index, void* Item);
  void Delete(Integer Index);
  // Removes the first occurrence; returns the index it had or -1.
  Integer Remove(void* Item);
  // Removes the first occurrence without notifying it as deleted; returns the item or nullptr.
  void* Extract(void* Item);
  Integer IndexOf(const void* Item) const;
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  // Removes all nil entries.
  void Pack();
  virtual void Clear();
  // Sorts with the callback (stable: equal items keep their order).
  void Sort(const TListSortCompare& Compare);
  void Assign(const TList* Source);

  void* First() const;
  void* Last() const;

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  // Setting Count grows with nil entries or cuts the list.
  void SetCount(Integer NewCount);
  Integer Capacity() const { return static_cast<Integer>(FList.capacity()); }
  void SetCapacity(Integer NewCapacity);

  void* Items(Integer Index) const;
  void SetItems(Integer Index, void* Item);
  void* operator[](Integer Index) const { return Items(Index); }
  // Typed access for lists of objects.
  template <class T>
  T* ItemAs(Integer Index) const { return static_cast<T*>(Items(Index)); }

  // Direct access to the storage (valid until the next change).
  void** List() { return FList.data(); }

 protected:
  // Called after an item was added and before or after it was removed; lists that own their
  // items override this.
  virtual void Notify(void* Ptr, TListNotification Action) {}

 private:
  void CheckIndex(Integer Index) const;
  std::vector<void*> FList;
};

// A TList that frees its objects when they are deleted or the list is cleared or destroyed
// (when OwnsObjects is true, the default).
class TObjectList : public TList {
  FENWIC_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  TObjectList(TComponent*) = delete;  // not an owner: keeps a pointer from becoming the flag
  ~TObjectList() override;
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
  TObject* Items(Integer Index) const { return static_cast<TObject*>(TList::Items(Index)); }
  TObject* operator[](Integer Index) const { return Items(Index); }

 protected:
  void Notify(void* Ptr, TListNotification Action) override;

 private:
  bool FOwnsObjects;
};

// ---------------------------------------------------------------------------------------------
// TStrings
// ---------------------------------------------------------------------------------------------

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TObject {
  FENWIC_CLASS(TStrings, TObject)
 public:
  TStrings() = default;
  ~TStrings() override = default;

  // --- abstract part, implemented by every list ---
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Insert(Integer Index, const String& S) = 0;

  // --- operations built on the abstract part ---
  virtual Integer Add(const String& S);
  virtual Integer AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
  virtual void AddStrings(const TStrings* Strings);
  // Copies strings, objects and (between string lists) the delimiter settings.
  virtual void Assign(const TStrings* Source);
  // Same strings in the same order (objects are not compared).
  bool Equals(const TStrings* Strings) const;
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  virtual Integer IndexOf(const String& S) const;
  Integer IndexOfName(const String& Name) const;
  Integer IndexOfObject(const TObject* AObject) const;

  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // Loading replaces the contents; the encoding is detected as described at TTextEncoding.
  virtual void LoadFromFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::Default);
  virtual void LoadFromStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::Default);
  virtual void SaveToFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::Default) const;
  virtual void SaveToStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::Default) const;

  // --- properties ---
  Integer Count() const { return GetCount(); }
  String Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const String& S) { Put(Index, S); }
  String operator[](Integer Index) const { return Get(Index); }
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
  Integer Capacity() const { return GetCapacity(); }
  void SetCapacity(Integer NewCapacity) { SetCapacityImpl(NewCapacity); }

  // Name=Value access. Names(i) is the text before the first separator ("" when there is
  // none); ValueFromIndex(i) the text after it.
  String Names(Integer Index) const;
  String Values(const String& Name) const;
  // Setting an empty value deletes the entry; a missing name is added.
  void SetValues(const String& Name, const String& Value);
  String ValueFromIndex(Integer Index) const;
  void SetValueFromIndex(Integer Index, const String& Value);
  Char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char C) { FNameValueSeparator = C; }

  // All entries, each followed by LineBreak (CR LF). Setting splits at CR LF, LF or CR, or,
  // when LineBreak was set to something else, at LineBreak.
  String Text() const { return GetTextStr(); }
  void SetText(const String& Value) { SetTextStr(Value); }
  const String& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }

  // Delimited forms. CommaText always uses ',' and '"' without strict delimiting.
  String CommaText() const;
  void SetCommaText(const String& Value);
  String DelimitedText() const;
  void SetDelimitedText(const String& Value);
  Char Delimiter() const { return FDelimiter; }
  void SetDelimiter(Char C) { FDelimiter = C; }
  Char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char C) { FQuoteChar = C; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

  // Copy of the entries as a vector (for range loops).
  std::vector<String> ToVector() const;

 protected:
  virtual String Get(Integer Index) const = 0;
  virtual Integer GetCount() const = 0;
  virtual TObject* GetObject(Integer Index) const { return nullptr; }
  virtual void Put(Integer Index, const String& S);
  virtual void PutObject(Integer Index, TObject* AObject) {}
  virtual Integer GetCapacity() const { return GetCount(); }
  virtual void SetCapacityImpl(Integer NewCapacity) {}
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& Value);
  // Called with true by the first BeginUpdate and with false by the last EndUpdate.
  virtual void SetUpdateState(bool Updating) {}
  // The comparison IndexOf, IndexOfName and sorting use; the base class ignores case.
  virtual Integer CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] void Error(const String& Msg, Integer Data) const;

  String GetDelimitedText(Char Delim, Char Quote, bool Strict) const;
  void SetDelimitedTextImpl(const String& Value, Char Delim, Char Quote, bool Strict);

 private:
  Integer FUpdateCount = 0;
  Char FDelimiter = u',';
  Char FQuoteChar = u'"';
  Char FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
  String FLineBreak = u"\r\n";
};

// ---------------------------------------------------------------------------------------------
// TStringList
// ---------------------------------------------------------------------------------------------

class TStringList;
// Compare callback of CustomSort: compares the entries at Index1 and Index2.
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
  FENWIC_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  explicit TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  TStringList(TComponent*) = delete;  // not an owner: keeps a pointer from becoming the flag
  ~TStringList() override;

  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;
  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void Assign(const TStrings* Source) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  Integer IndexOf(const String& S) const override;

  // Binary search of a sorted list: true when S is present; Index receives its position (the
  // first of equal entries) or the position where it would be inserted.
  virtual bool Find(const String& S, Integer& Index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // When true, the list frees the objects of entries it deletes or clears, and on destruction.
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Event) { FOnChange = std::move(Event); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Event) { FOnChanging = std::move(Event); }

  // Fast access to an entry's text without copying.
  const String& StringRef(Integer Index) const;

 protected:
  String Get(Integer Index) const override;
  Integer GetCount() const override { return static_cast<Integer>(FList.size()); }
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  Integer GetCapacity() const override { return static_cast<Integer>(FList.capacity()); }
  void SetCapacityImpl(Integer NewCapacity) override;
  String GetTextStr() const override;
  void SetUpdateState(bool Updating) override;
  Integer CompareStrings(const String& S1, const String& S2) const override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(Integer Index, const String& S, TObject* AObject);

 private:
  struct TStringItem {
    String FString;
    TObject* FObject = nullptr;
  };
  // The entries in blocks of a few hundred, so inserting into a long sorted list moves one
  // block instead of the whole list.
  class TStringItems {
   public:
    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    TStringItem& operator[](std::size_t Index) {
      std::size_t b = Locate(Index);
      return FBlocks[b][Index - FStarts[b]];
    }
    const TStringItem& operator[](std::size_t Index) const {
      std::size_t b = Locate(Index);
      return FBlocks[b][Index - FStarts[b]];
    }
    void insert(std::size_t Index, TStringItem Item);
    void erase(std::size_t Index);
    // Exchanges the contents with a flat vector (for sorting and bulk changes).
    void swap(std::vector<TStringItem>& Flat);
    void reserve(std::size_t Capacity) { FCapacity = std::max(FCapacity, Capacity); }
    // For sorted contents: the index of the first entry for which Below is false (size() when
    // there is none). Searches the blocks first, then inside one block.
    template <class Pred>
    std::size_t LowerBound(const Pred& Below) const {
      std::size_t lo = 0, hi = FBlocks.size();
      while (lo < hi) {  // first block whose last entry is not below
        std::size_t mid = lo + (hi - lo) / 2;
        if (FBlocks[mid].empty() || Below(FBlocks[mid].back())) lo = mid + 1;
        else hi = mid;
      }
      if (lo == FBlocks.size()) return FCount;
      const auto& block = FBlocks[lo];
      std::size_t a = 0, b = block.size();
      while (a < b) {
        std::size_t mid = a + (b - a) / 2;
        if (Below(block[mid])) a = mid + 1;
        else b = mid;
      }
      return FStarts[lo] + a;
    }
    std::size_t capacity() const { return std::max(FCapacity, FCount); }

   private:
    std::size_t Locate(std::size_t Index) const;
    void Restart(std::size_t FromBlock);
    std::vector<std::vector<TStringItem>> FBlocks;
    std::vector<std::size_t> FStarts;  // index of the first entry of each block
    std::size_t FCount = 0;
    std::size_t FCapacity = 0;
  };
  void CheckIndex(Integer Index) const;
  void ExchangeItems(Integer Index1, Integer Index2);
  void SortWith(const std::function<bool(const TStringItem&, const TStringItem&)>& Less);
  TStringItems FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};
