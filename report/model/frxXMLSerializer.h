#pragma once
// Turns report objects into XML attribute text and element trees and back. Every stored
// published property becomes one attribute, sub-objects become dotted attributes
// ("Font.Name"), component references become names resolved after reading, and the data an
// object streams itself (its defined properties) becomes one hexadecimal "PropData"
// attribute. Templates, prepared pages, style and variable files, collections inside
// templates and the designer's clipboard all go through this class.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "report/model/frxXML.h"

class TfrxComponent;
class TfrxWrittenDocument;

// Supplies the object a component is compared with when it is written.
using TfrxGetAncestorEvent = std::function<void(const String& ComponentName, TPersistent*& Ancestor)>;

// A component reference read but not yet resolved.
class TfrxFixupItem : public TObject {
  FENWIC_CLASS(TfrxFixupItem, TObject)
 public:
  TfrxFixupItem() = default;
  TPersistent* Obj = nullptr;
  PPropInfo PropInfo = nullptr;
  String Value;
  // The handle of Obj when it was recorded: a fixup whose object has gone is skipped.
  THandle32 ObjHandle = 0;
};

class TfrxXMLSerializer : public TObject {
  FENWIC_CLASS(TfrxXMLSerializer, TObject)
 public:
  explicit TfrxXMLSerializer(TStream* Stream);
  ~TfrxXMLSerializer() override;

  // The attribute text of one object, every attribute preceded by one blank and its name by
  // Add. Ancestor may be nil (then OnGetAncestor is asked for components).
  String ObjToXML(TPersistent* Obj, const String& Add = String(), TPersistent* Ancestor = nullptr);
  // Applies an attribute text; a bad attribute adds its error to Errors and reading goes on.
  void XMLToObj(StringView s, TPersistent* Obj);
  // Writes Root (with SaveChildren its subtree) into XMLItem, or, when it is nil, into a new
  // indented document saved to Stream with its header.
  void WriteRootComponent(TfrxComponent* Root, bool SaveChildren = true, TfrxXMLItem* XMLItem = nullptr,
                          bool Streaming = false);
  // Reads a component tree from XMLItem (nil: a document loaded from Stream) into Root.
  void ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* XMLItem = nullptr);
  // The class name of c followed by its attribute text.
  String WriteComponentStr(TfrxComponent* c);
  // A new component owned by Root from such a text; nil for an empty text. An unregistered
  // class raises EClassNotFound.
  TfrxComponent* ReadComponentStr(TComponent* Root, String s, bool DontFixup = false);
  // As ReadComponentStr with DontFixup for an object of a class already known: a new Cls
  // owned by Root with the attribute texts Attrs and then MoreAttrs applied, without copying
  // either text or looking the class up by name.
  TfrxComponent* ReadComponentAttrs(TComponent* Root, TClass Cls, StringView Attrs, StringView MoreAttrs);
  // "<" + WriteComponentStr in UTF-8 + "/>" to Stream.
  void WriteComponent(TfrxComponent* c);
  // Reads one element from Stream and creates its component.
  TfrxComponent* ReadComponent(TComponent* Root);
  // Applies an attribute text to any persistent object and resolves its references.
  void ReadPersistentStr(TComponent* Root, TPersistent* Obj, const String& s);
  // Appends copies of the pending fixups (new TfrxFixupItem objects the caller owns).
  void CopyFixupList(TList* FixList);
  // Resolves the pending references and empties the list.
  void FixupReferences();

  TStringList* Errors() const { return FErrors.get(); }
  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TStream* Stream() const { return FStream; }
  bool SerializeDefaultValues = false;
  bool OldFormat = false;
  TfrxGetAncestorEvent OnGetAncestor;
  // Deepest element nesting ReadRootComponent follows; deeper subtrees are reported and
  // skipped.
  static constexpr Integer MaxReadDepth = 1000;

 private:
  struct TFixup {
    TPersistent* Obj;
    THandle32 ObjHandle;
    PPropInfo PropInfo;
    String Value;
  };
  struct TReadEntry {
    TfrxComponent* Obj;
    THandle32 Handle;
  };
  struct TClassWriting;
  // An attribute prefix ("Font.", "Frame.LeftLine.") with its UTF-8 bytes.
  struct TPrefix {
    String Text;
    std::string Utf8;
  };
  // What the writer keeps per property of a class: the property, its attribute name in UTF-8
  // followed by the equals sign and quotation mark, and for object properties what the class
  // of the last value was found to be (so that the class checks and look-ups are made once
  // per class, not for every object) and the prefixes of the sub-object's attributes by the
  // prefix of the object holding the property.
  struct TPropWriting {
    // Copies of the property's facts every object's walk reads first (its kind, stored rule
    // and default), so that the walk over a class's properties reads this list in order
    // instead of the scattered property and type records.
    TTypeKind Kind = tkUnknown;
    TStoredKind StoredKind = skStoredAlways;
    bool HasDefault = false;
    Int64 Default = 0;
    PPropInfo Prop = nullptr;
    std::string Head;
    bool PropClassIsComponent = false;
    TClass ValueClass = nullptr;
    bool ValueIsComponent = false, ValueIsWideStrings = false, ValueIsStrings = false, ValueIsPersistent = false;
    TClassWriting* ValueInfo = nullptr;
    std::vector<std::pair<const TPrefix*, const TPrefix*>> Prefixes;
  };
  // What the writer keeps per class: the properties AppendObjToXML considers (no events, no
  // component "Name"), whether it is a component, and for sub-object classes (fonts,
  // frames, formats ...) whether it was found to define no properties of its own (its
  // defined-property data is then not written again for every object).
  struct TClassWriting {
    std::vector<TPropWriting> Props;
    bool IsComponent = false;
    bool IsReportComponent = false;
    bool NoDefinedProps = false;
    // Whether the class is the variant document's VariantClass, and the indexes in Props of
    // the variant's switched properties (found once per class and document, FVariantRound).
    unsigned VariantRound = 0;
    bool InVariantClass = false;
    std::vector<uint32_t> VariantProps;
  };
  TClassWriting& ClassWriting(TObject* Obj);
  // The writers append to Out: a String for attribute texts, or the UTF-8 bytes of a
  // document directly (values formatted in place, no text per attribute).
  // AddKept: Add is FNoPrefix or one of FPrefixes, which stay where they are.
  // With Marked (indexes into the class's Props, ascending), the byte range each of those
  // properties takes in Out is added to FMarkRanges; with OnlyMarked, only those properties
  // are written (no others, no text, no defined properties).
  template <class TOut>
  void AppendObjToXML(TOut& Out, TPersistent* Obj, const TPrefix& Add, bool AddKept, TPersistent* Ancestor,
                      TClassWriting* Info = nullptr, const std::vector<uint32_t>* Marked = nullptr,
                      bool OnlyMarked = false);
  template <class TOut>
  void PropToXML(TPersistent* Obj, TPropWriting& Entry, TPersistent* Ancestor, const TPrefix& Add, bool AddKept,
                 TOut& Out);
  template <class TOut>
  void DefinedPropsToXML(TPersistent* Obj, TClassWriting& Info, TPersistent* Ancestor, const TPrefix& Add,
                         TOut& Out);
  void ApplyAttribute(TPersistent* Obj, const String& Name, const String& Value);
  void ApplyPropData(TPersistent* Obj, const String& Value);
  void ReadItem(TfrxXMLItem* Item, TfrxComponent* Root, TfrxComponent* Parent, bool IsRoot, Integer Depth,
                std::vector<TReadEntry>& Read);
  void WriteItem(TfrxComponent* c, TfrxXMLItem* Item, bool IsRoot, bool SaveChildren, bool Streaming);
  // While a document is written for a TfrxWrittenDocument with a variant: the scope, and for
  // the switched components the byte ranges of the document that are replaced in the copy,
  // each by a range of FVariantText (the switched attributes as written after the switch).
  struct TVariantPiece {
    size_t Start, End;
    size_t TextStart, TextEnd;
  };
  TfrxWrittenDocument* FVariantOf = nullptr;
  unsigned FVariantRound = 0;
  std::vector<TVariantPiece> FVariantPieces;
  std::string FVariantText;
  size_t FVariantTextSize = 0;
  std::vector<std::pair<size_t, size_t>> FMarkRanges;
  // Writes c's attributes to Out while a variant is asked for; for a switched component also
  // the pieces the copy takes instead of the switched attributes.
  template <class TOut>
  void WriteVariantAttributes(TfrxComponent* c, TOut& Out);
  // Writes c (and with SaveChildren its subtree) as indented UTF-8 markup to Out.
  template <class TOut>
  void WriteElement(TfrxComponent* c, bool IsRoot, bool SaveChildren, bool Streaming, size_t Level, TOut& Out);
  void AddError(const String& Text);
  TReader* Reader();
  // Published property and registered class by name, remembered for this serializer's life
  // (a template names the same few properties and classes thousands of times).
  PPropInfo FindProp(TObject* Obj, StringView Name);
  TClass FindClassByName(const String& Name);
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(StringView S) const { return std::hash<StringView>{}(S); }
  };
  using TNameMap = std::unordered_map<String, PPropInfo, TNameHash, std::equal_to<>>;
  std::unordered_map<TClass, TNameMap> FPropCache;
  // In front of FPropCache: the last property found per slot of (class, name), so that most
  // lookups compare one name instead of hashing the class and the name.
  struct TPropSlot {
    TClass Cls = nullptr;
    String Name;
    PPropInfo Prop = nullptr;
  };
  static constexpr size_t kPropSlots = 256;
  std::unique_ptr<TPropSlot[]> FPropSlots;
  std::unordered_map<String, TClass, TNameHash, std::equal_to<>> FClassCache;
  std::unordered_map<TClass, TClassWriting> FClassWriting;
  TClass FLastClass = nullptr;
  TClassWriting* FLastClassWriting = nullptr;
  // The empty prefix of top-level attributes and the sub-object prefixes made so far.
  TPrefix FNoPrefix;
  std::deque<TPrefix> FPrefixes;
  // Buffers of DefinedPropsToXML and their writers, kept between objects instead of made for
  // each.
  std::unique_ptr<TMemoryStream> FDefinedData, FAncestorDefinedData;
  std::unique_ptr<TWriter> FDefinedWriter, FAncestorDefinedWriter;

  TStream* FStream;
  TComponent* FOwner = nullptr;
  std::unique_ptr<TStringList> FErrors;
  std::vector<TFixup> FFixups;
  std::unique_ptr<TMemoryStream> FReaderStream;
  std::unique_ptr<TReader> FReader;
};

// While alive, the first document WriteRootComponent writes to a stream on this thread is
// also copied into Bytes; documents written while another one is being made (a component
// writing a nested document of its own) are not taken. A caller that saves a template and
// needs its text again gets it without writing the report a second time.
// Without Variant the copy is exactly the bytes written. With Variant, each component for
// which Variant(c, true) answers true has its attributes written a second time for the copy,
// between that call and Variant(c, false), which puts the component back as it was: the copy
// is then the document as it would be written with those components switched (the designer's
// undo snapshot, which names pictures by their number, beside the template file). With
// VariantClass, only components of that class (or its descendants) are given to Variant.
// With VariantProps (the names of the published properties the switch changes; no other
// attribute of the component may depend on it), only those properties are written a second
// time and the rest of the component's attributes are taken from the document as written.
// With Pieces, nothing is copied: Bytes takes the document exactly as written and Pieces the
// ranges of it that differ in the variant, in order, each with the variant's bytes for it.
// The document is written straight into Bytes (over what it held) when Bytes has at least the
// room of the writer's own buffer: a caller that hands back the storage of its last document
// has every document made in the same memory. Otherwise it is written in the writer's buffer,
// which changes hands with Bytes' storage. When no document was taken, Bytes' content is
// undefined.
class TfrxWrittenDocument {
 public:
  using TVariant = std::function<bool(TfrxComponent* Component, bool On)>;
  struct TPiece {
    size_t Start = 0, End = 0;
    std::string Text;
  };
  explicit TfrxWrittenDocument(std::string& Bytes, TVariant Variant = nullptr, TClass VariantClass = nullptr,
                               std::vector<String> VariantProps = {}, std::vector<TPiece>* Pieces = nullptr);
  ~TfrxWrittenDocument();
  TfrxWrittenDocument(const TfrxWrittenDocument&) = delete;
  TfrxWrittenDocument& operator=(const TfrxWrittenDocument&) = delete;
  // Whether a document was written (and copied) since this scope began.
  bool Taken() const { return FTaken; }

 private:
  friend class TfrxXMLSerializer;
  std::string& FBytes;
  TVariant FVariant;
  TClass FVariantClass;
  std::vector<String> FVariantProps;
  std::vector<TPiece>* FPieces;
  bool FTaken = false;
  TfrxWrittenDocument* FOuter;
};

// Text escaping of attribute values: EscapeXMLText, and in addition control characters and
// lone UTF-16 surrogates as decimal character references, so every code unit reads back.
String frxEscapeAttrText(const String& S);

// The report's lists ("Datasets", "Variables", "Style") as lists of attribute texts inside a
// defined property. With the owner's IsWriting flag unset the platform's collection encoding
// is written instead; reading accepts both (the older encoding with the code-1 conversion of
// strings).
void WriteCollectionItems(TCollection* Collection, TWriter* Writer, TfrxComponent* Owner);
void ReadCollectionItems(TCollection* Collection, TReader* Reader, TfrxComponent* Owner);
