#pragma once
// The script engine's own small XML tree: grammars, intermediate code and the designer's
// scope trees are held in it. Elements and attributes only; an item keeps its attribute text
// raw (unparsed) and answers attribute look-ups from it. Character content between tags is
// not kept, comments are skipped, the only processing instruction is the header.
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// Escapes CR, LF, '"', '<' and '>' as decimal entities ("&#60;"); "&quot;" becomes "&#34;";
// any other '&' stays as it is.
String EncodeXMLValue(const String& Str);
// Decodes decimal entities "&#NN;" and "&quot;"; other entities stay as they are. A "&#" whose
// ';' is missing is left unchanged; a code that is not a decimal number raises EConvertError.
String DecodeXMLValue(const String& Str);

class TfsXMLItem : public TObject {
  FENWIC_CLASS(TfsXMLItem, TObject)
 public:
  TfsXMLItem() = default;
  ~TfsXMLItem() override;

  // Appends a new empty child and returns it.
  TfsXMLItem* Add();
  // Appends Item (taking it out of its former parent) and becomes its parent.
  void AddItem(TfsXMLItem* Item);
  void InsertItem(Integer Index, TfsXMLItem* Item);
  // Deep copy of Item (name, attribute text, data, children); nullptr only clears.
  void Assign(const TfsXMLItem* Item);
  // Frees every child; the item's own name and attribute text stay.
  void Clear();
  // Index of the first child named Name (ignoring case), -1 when none.
  Integer Find(const String& Name) const;
  // The child Find locates; a missing one is appended under that name and returned.
  TfsXMLItem* FindItem(const String& Name);
  Integer IndexOf(const TfsXMLItem* Item) const;
  bool PropExists(const String& Index) const;
  // The topmost ancestor (the item itself when it has no parent).
  TfsXMLItem* Root();

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfsXMLItem* Items(Integer Index) const;
  TfsXMLItem* operator[](Integer Index) const { return Items(Index); }
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TfsXMLItem* Parent() const { return FParent; }
  // Takes the item out of its former parent's children; does not add it to the new parent.
  void SetParent(TfsXMLItem* Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  // Attribute values: name matched without case, at the start of Text or after a blank.
  String Prop(const String& Index) const { return GetProp(Index); }
  String GetProp(const String& Index) const;
  void SetProp(const String& Index, const String& Value);

 private:
  // Position (0-based) of the attribute's name in Text, or npos.
  size_t FindPropStart(const String& Index) const;
  void RemoveChild(TfsXMLItem* Item);

  void* FData = nullptr;
  std::vector<TfsXMLItem*> FItems;
  String FName;
  TfsXMLItem* FParent = nullptr;
  String FText;
};

class TfsXMLDocument : public TObject {
  FENWIC_CLASS(TfsXMLDocument, TObject)
 public:
  TfsXMLDocument();
  ~TfsXMLDocument() override;

  void Clear();
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;

  TfsXMLItem* Root() const { return FRoot; }
  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool Value) { FAutoIndent = Value; }

 private:
  TfsXMLItem* FRoot;
  bool FAutoIndent = false;
};

// Reads a tree from a stream, 4096 bytes at a time. Structural faults raise
// "Invalid file format".
class TfsXMLReader : public TObject {
  FENWIC_CLASS(TfsXMLReader, TObject)
 public:
  explicit TfsXMLReader(TStream* Stream);
  // Leaves the stream just behind the last byte consumed.
  ~TfsXMLReader() override;

  [[noreturn]] void RaiseException();
  void ReadHeader();
  void ReadRootItem(TfsXMLItem* Item);

  Int64 Position() const { return FPosition; }
  void SetPosition(Int64 Value);
  Int64 Size() const { return FSize; }

 private:
  // Reads the next tag's element name and attribute text; both empty at the end of the stream.
  void ReadTag(String& Name, String& Text);
  // Reads one element (recursively with its children); returns false for a closing tag.
  bool ReadElement(TfsXMLItem* Item, Integer Depth);
  // Next byte, or -1 at the end of the stream.
  int NextByte();

  TStream* FStream;
  Int64 FSize;
  Int64 FPosition;
  std::vector<char> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
};

// Writes a tree to a stream; with AutoIndent one indented tag per line (CR LF), otherwise
// the whole document as one line.
class TfsXMLWriter : public TObject {
  FENWIC_CLASS(TfsXMLWriter, TObject)
 public:
  explicit TfsXMLWriter(TStream* Stream);
  ~TfsXMLWriter() override;

  void WriteHeader();
  void WriteRootItem(const TfsXMLItem* RootItem);

  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool Value) { FAutoIndent = Value; }
  TStream* TempStream() const { return FTempStream; }
  void SetTempStream(TStream* Value) { FTempStream = Value; }

 private:
  void WriteItem(const TfsXMLItem* Item, Integer Level);
  void WriteLn(const std::string& Line);
  void Flush();

  TStream* FStream;
  bool FAutoIndent = false;
  std::string FBuffer;
  TStream* FTempStream = nullptr;
};
