#pragma once
// The object model above TObject: persistent objects (Assign, defined properties, name
// paths), components (owners, owned components in creation order, names, notifications),
// collections, the class registry (create a class by name), and the filers that read and
// write the binary value stream of defined properties and of component streams.
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"

class TFiler;
class TReader;
class TWriter;
class TComponent;
struct TComponentNameIndex;
class TCollection;

// ---------------------------------------------------------------------------------------
// TPersistent

class TPersistent : public TObject {
  FENWIC_CLASS(TPersistent, TObject)
 public:
  TPersistent() = default;
  ~TPersistent() override = default;

  // Copies Source into this object. The base asks Source (when persistent) to AssignTo this
  // object and raises EConvertError "Cannot assign a X to a Y" when neither side knows the
  // other. Source may be any object, so a persistent class can accept a TStrings too.
  virtual void Assign(const TObject* Source);
  // The path designers and messages show: the class name, after the owner's path when there
  // is an owner ("Owner.TFont"); components give their Name, collection items
  // "Collection[Index]".
  virtual String GetNamePath() const;
  // The object that owns this one for name paths (a component's owner, an item's collection).
  virtual TPersistent* GetOwner() const { return nullptr; }
  // Declares the properties this object streams itself (TFiler::DefineProperty).
  virtual void DefineProperties(TFiler* Filer) {}

 protected:
  // Copies this object into Dest; the base raises the assign error.
  virtual void AssignTo(TPersistent* Dest) const;
  [[noreturn]] void AssignError(const TObject* Source) const;
};

// Copies Source into Dest whatever their kinds: a persistent Dest assigns, a string list
// takes another string list's lines; anything else raises the assign error.
void AssignObject(TObject* Dest, const TObject* Source);

// ---------------------------------------------------------------------------------------
// Class registry: classes found by name when streams and templates are read.

// Registers a class under its name (case-insensitive). Registering the same class twice is
// harmless; another class with a registered name raises EFilerError.
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void RegisterClassAlias(TClass cls, const String& alias);
void UnRegisterClass(TClass cls);
void UnRegisterClasses(std::initializer_list<TClass> classes);
// The registered class of that name, or nullptr.
TClass GetClass(StringView name);
// The registered class of that name; raises EClassNotFound "Class X not found".
TClass FindClass(StringView name);
// Creates an object of the registered class named name (its virtual constructor with the
// owner); raises EClassNotFound for an unknown name.
TObject* CreateObjectByClassName(StringView name, TComponent* owner = nullptr);

// ---------------------------------------------------------------------------------------
// TComponent

enum TComponentStateFlag {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
  csFixups, csFreeNotification, csInline, csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;
enum TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleFlag>;
enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent* Child)>;

// The components an owner holds, in creation order. Taking out the first one costs no
// move of the others (an owner that frees its components first created first stays linear).
class TOwnedComponents {
 public:
  using iterator = std::vector<TComponent*>::const_iterator;
  size_t size() const { return FItems.size() - FFirst; }
  bool empty() const { return size() == 0; }
  TComponent* operator[](size_t i) const { return FItems[FFirst + i]; }
  TComponent* back() const { return FItems.back(); }
  iterator begin() const { return FItems.cbegin() + std::ptrdiff_t(FFirst); }
  iterator end() const { return FItems.cend(); }
  void push_back(TComponent* c) { FItems.push_back(c); }
  void insert(size_t i, TComponent* c) { FItems.insert(FItems.begin() + std::ptrdiff_t(FFirst + i), c); }
  void erase(size_t i);

 private:
  std::vector<TComponent*> FItems;
  size_t FFirst = 0;  // entries before it are gone
};

class TComponent : public TPersistent {
  FENWIC_CLASS(TComponent, TPersistent)
 public:
  // Joins AOwner's components (last in creation order); AOwner frees it.
  explicit TComponent(TComponent* AOwner);
  // Marks itself destroying, notifies the components that asked for free notification,
  // frees its own components (last created first) and leaves its owner.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // Raises EListError for an index out of range.
  TComponent* Components(Integer Index) const;
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer Value);
  // Owned components whose name equals Name, ignoring case; nullptr for none or "".
  TComponent* FindComponent(StringView Name) const;

  const String& Name() const { return FName; }
  // A name must be empty or an identifier ("''X'' is not a valid component name") and unique
  // among the owner's components ("A component named X already exists"); EComponentError.
  virtual void SetName(const String& NewName);
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  void Destroying();
  // Asks to be told (Notification opRemove) when AComponent is freed; mutual.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Called after all components of a stream or template are read; clears csLoading.
  virtual void Loaded();
  // Sets csLoading (the reader calls it before reading the component).
  void Loading() { FComponentState.Include(csLoading); }
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetAncestor(bool Value);
  void SetStateFlag(TComponentStateFlag Flag, bool Value);
  void SetSubComponent(bool Value);

  // Children that a component stream writes after the component (none in the base).
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) {}
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}

  String GetNamePath() const override { return FName; }
  TPersistent* GetOwner() const override { return FOwner; }

  // Called on the owner (and, through it, on every owned component) when a component is
  // inserted or removed, and on the components that asked for free notification.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 protected:
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateContainer(TComponent* AComponent) {}
  virtual void ValidateInsert(TComponent* AComponent) {}
  virtual void ChangeName(const String& NewName) { FName = NewName; }

  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  // Looks a name up in the name index (made once there are many components); false when
  // the index does not answer and the list must be searched.
  bool IndexedFind(StringView Name, TComponent*& Found) const;

  TComponent* FOwner = nullptr;
  TOwnedComponents FComponents;
  // The owned components by name, ignoring case; kept in step by Insert, Remove and
  // SetName once it exists.
  std::unique_ptr<TComponentNameIndex> FNameIndex;
  std::vector<TComponent*> FFreeNotifies;
  String FName;
  Integer FTag = 0;
};

// ---------------------------------------------------------------------------------------
// Collections

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  FENWIC_CLASS(TCollectionItem, TPersistent)
 public:
  // Joins Collection (last). Created by TCollection::Add through the item class's virtual
  // constructor, an item already belongs to the collection when its own constructor runs.
  explicit TCollectionItem(TCollection* Collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  Integer ID() const { return FID; }
  Integer Index() const;
  virtual void SetIndex(Integer Value);
  virtual String DisplayName() const;
  virtual void SetDisplayName(const String& Value) { Changed(false); }
  String GetNamePath() const override;
  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  FENWIC_CLASS(TCollection, TPersistent)
 public:
  // ItemClass must descend from TCollectionItem and be creatable (default constructor or
  // one taking the collection with a default argument).
  explicit TCollection(TClass ItemClass, TPersistent* Owner = nullptr);
  ~TCollection() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TCollectionItem* Items(Integer Index) const;
  void SetItem(Integer Index, const TCollectionItem* Value);
  TCollectionItem* FindItemID(Integer ID) const;
  TClass ItemClass() const { return FItemClass; }
  TPersistent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }

  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  void Assign(const TObject* Source) override;
  String GetNamePath() const override;
  // The name of the owner's published property that holds this collection ("" when none).
  String PropName() const;

  // For TCollectionItem's constructor: the collection that Add is creating an item for.
  static TCollection* PendingOwner();

 protected:
  // Called after changes: Item, or nullptr when the whole collection changed.
  virtual void Update(TCollectionItem* Item) {}
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(Integer From, Integer To);

  TClass FItemClass;
  TPersistent* FOwner;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
};

// ---------------------------------------------------------------------------------------
// Filers: the binary value stream.

enum TValueType : Byte {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
  vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
  vaInt64, vaUTF8String, vaDouble
};

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
  FENWIC_CLASS(TFiler, TObject)
 public:
  explicit TFiler(TStream* Stream) : FStream(Stream) {}
  ~TFiler() override = default;

  // Declares a property the object streams itself: the writer calls WriteData when HasData,
  // the reader calls ReadData when the stream holds a property of that name.
  virtual void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData,
                              bool HasData) = 0;
  // The same with the value as raw bytes (a vaBinary value).
  virtual void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                                    bool HasData) = 0;

  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  // The object the writer compares with (nullptr: the declared defaults).
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren = false;

 protected:
  TStream* FStream;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
};

class TWriter : public TFiler {
  FENWIC_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* Stream) : TFiler(Stream) {}

  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;

  void WriteValue(TValueType Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // The smallest of vaInt8/vaInt16/vaInt32/vaInt64 that holds the value.
  void WriteInteger(Int64 Value);
  void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
  // vaWString when the UTF-8 form is at least twice as long as the UTF-16 one, else
  // vaUTF8String when any byte is above 127, else vaLString from 256 bytes, else vaString.
  void WriteString(StringView Value);
  void WriteWideString(StringView Value);
  void WriteChar(Char Value) { WriteString(StringView(&Value, 1)); }
  void WriteFloat(Extended Value);  // vaExtended: 10-byte extended
  void WriteDouble(double Value);
  void WriteSingle(float Value);
  void WriteCurrency(Currency Value);  // scaled by 10000 as a 64-bit integer
  void WriteDate(TDateTime Value);
  // An identifier: "False", "True", "nil" and "Null" have their own tags.
  void WriteIdent(StringView Ident);
  // Empty: vaNil; Null: vaNull; otherwise by kind. Arrays and automation objects raise.
  void WriteVariant(const Variant& Value);
  void WriteSet(PTypeInfo SetType, Int64 Value);
  void WriteBinary(const void* Data, Integer Count);
  // A name: one length byte and at most 255 bytes of UTF-8 (EWriteError when longer).
  void WriteStr(StringView Value);
  void WritePropName(StringView Name);
  void WriteSignature();  // "TPF0"

  // Every stored published property that differs from its default (or from Ancestor's
  // value), then the object's defined properties.
  void WriteProperties(TPersistent* Instance);
  void WriteProperty(TPersistent* Instance, PPropInfo Prop);
  void WriteCollection(TCollection* Value);
  // A component stream: the signature, then the root with its children.
  void WriteRootComponent(TComponent* Root);
  void WriteComponent(TComponent* Component);
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);

 private:
  void Write(const void* Data, Int64 Count) { FStream->WriteBuffer(Data, Count); }
  String FPropPath;
};

class TReader : public TFiler {
  FENWIC_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* Stream) : TFiler(Stream) {}
  ~TReader() override;

  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;

  // Every read checks the data: a tag that does not fit, a length beyond the end of the
  // stream or a truncated value raises EReadError.
  TValueType ReadValue();
  TValueType NextValue();
  void CheckValue(TValueType Value);
  // Whether the next byte ends a list; it may also start a name (a length byte of any value).
  bool EndOfList();
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  Integer ReadInteger();
  Int64 ReadInt64();
  bool ReadBoolean();
  String ReadString();
  String ReadWideString() { return ReadString(); }
  Char ReadChar();
  Extended ReadFloat();
  double ReadDouble() { return static_cast<double>(ReadFloat()); }
  float ReadSingle() { return static_cast<float>(ReadFloat()); }
  Currency ReadCurrency();
  TDateTime ReadDate();
  String ReadIdent();
  Variant ReadVariant();
  Int64 ReadSet(PTypeInfo SetType);
  // The bytes of a vaBinary value.
  std::string ReadBinary();
  String ReadStr();
  void ReadSignature();
  // Skips one value of any kind (lists and collections included).
  void SkipValue();

  // Reads one "name value" entry into Instance: a published property (dotted names walk
  // sub-objects) or one of the instance's defined properties; an unknown name raises
  // EReadError "Property X does not exist".
  void ReadProperty(TPersistent* Instance);
  void ReadCollection(TCollection* Collection);
  // Reads a component stream into Root (created from the stream's class name when nullptr),
  // with its children, resolves references and calls Loaded.
  TComponent* ReadRootComponent(TComponent* Root);
  TComponent* ReadComponent(TComponent* Component);
  // Resolves the component references read so far (by name within Root and its owner).
  void FixupReferences();
  // Drops the pending references.
  void ClearFixups() { FFixups.clear(); }
  Integer PendingFixupCount() const { return static_cast<Integer>(FFixups.size()); }

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  const String& PropName() const { return FPropName; }

  // Resolves a component name the reader cannot find in Root (a reference or a child).
  std::function<TComponent*(TReader* Reader, const String& Name)> OnFindComponent;
  // Called for a property that neither the class nor its defined properties know; set
  // Handled to skip its value instead of raising.
  std::function<void(TReader* Reader, TPersistent* Instance, const String& Name, bool& Handled)> OnPropertyNotFound;

 private:
  void Read(void* Data, Int64 Count);
  Int64 Remaining();
  void ReadPropValue(TPersistent* Instance, PPropInfo Prop);
  void ReadStrings(TStrings* Strings);
  TComponent* FindComponentByName(const String& Name);
  void SkipValue(int Depth);
  struct Fixup {
    TPersistent* Instance;
    PPropInfo Prop;
    String Name;
    THandle32 Handle;
  };
  std::vector<Fixup> FFixups;
  struct LoadedEntry {
    TComponent* Component;
    THandle32 Handle;
    bool Alive() const { return TObject::FromHandle(Handle) == Component; }
  };
  std::vector<LoadedEntry> FLoaded;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  String FPropName;
  bool FPropHandled = false;
  int FDepth = 0;
};

// Writes an object's defined properties (and nothing else) to Stream as "name value" entries,
// the data a template keeps as PropData; ReadDefinedProperties applies such data.
void WriteDefinedProperties(TPersistent* Instance, TStream* Stream, TComponent* Root = nullptr);
// Reads entries from the stream's position to its end, then resolves the references read.
void ReadDefinedProperties(TPersistent* Instance, TStream* Stream, TComponent* Root = nullptr);
