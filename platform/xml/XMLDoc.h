#pragma once
// A read-only XML document object model: load a document from a file or a string, walk its
// element tree in document order, read node names, attributes by name and text.
//
// Nodes are light handles into the document: they stay valid while the document that made
// them lives and is not reloaded. Names and attribute lookups are case-sensitive, as XML is.
// Comments, processing instructions and the document type are not part of the tree;
// whitespace-only text between elements is dropped.
//
// Encodings: UTF-8 (with or without BOM), UTF-16 with a BOM, and the 8-bit code pages that
// the platform converts (windows-1250 ... windows-1258, cp866, iso-8859-1) when the XML
// declaration names them.
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// A document that is not well-formed XML. The message names the file (when loaded from one),
// the reason and the line and column (from 1; the column counts characters).
class EDOMParseError : public Exception {
 public:
  EDOMParseError(String message, String reason, Integer line, Integer linePos, String url)
      : Exception(std::move(message)), FReason(std::move(reason)), FLine(line), FLinePos(linePos), FUrl(std::move(url)) {}
  String ClassName() const override { return u"EDOMParseError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EDOMParseError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  const String& Reason() const { return FReason; }
  Integer Line() const { return FLine; }
  Integer LinePos() const { return FLinePos; }
  const String& Url() const { return FUrl; }

 private:
  String FReason;
  Integer FLine;
  Integer FLinePos;
  String FUrl;
};

enum TXMLNodeType : Byte { ntNone, ntElement, ntText, ntCData };

class TXMLNodeList;

class TXMLNode {
 public:
  TXMLNode() = default;
  bool IsNull() const { return FNode == nullptr; }
  explicit operator bool() const { return FNode != nullptr; }
  friend bool operator==(const TXMLNode& a, const TXMLNode& b) { return a.FNode == b.FNode; }

  TXMLNodeType NodeType() const;
  // The element's name; "#text" for text and "#cdata-section" for CDATA nodes.
  String NodeName() const;
  // Child nodes in document order (elements, text and CDATA).
  TXMLNodeList ChildNodes() const;
  TXMLNode FirstChild() const;
  TXMLNode NextSibling() const;
  TXMLNode ParentNode() const;  // null for the document element

  bool HasAttribute(StringView Name) const;
  // The attribute's value, or "" when the element has no such attribute.
  String GetAttribute(StringView Name) const;
  // The element's attributes (name, value) in document order; empty for other nodes.
  std::vector<std::pair<String, String>> Attributes() const;
  // The text of the node: for an element, the text and CDATA of all its descendants in
  // document order; for a text node, its text.
  String Text() const;

 private:
  friend class TXMLDocument;
  explicit TXMLNode(void* node) : FNode(node) {}
  void* FNode = nullptr;  // the parser's node record
};

class TXMLNodeList {
 public:
  TXMLNodeList() = default;
  explicit TXMLNodeList(std::vector<TXMLNode> nodes) : FNodes(std::move(nodes)) {}
  Integer Length() const { return static_cast<Integer>(FNodes.size()); }
  // Raises EListError for an index outside 0 .. Length - 1.
  TXMLNode Item(Integer Index) const;
  TXMLNode operator[](Integer Index) const { return Item(Index); }
  auto begin() const { return FNodes.begin(); }
  auto end() const { return FNodes.end(); }

 private:
  std::vector<TXMLNode> FNodes;
};

class TXMLDocument : public TObject {
  FENWIC_CLASS(TXMLDocument, TObject)
 public:
  TXMLDocument();
  ~TXMLDocument() override;

  // Replace the document. A missing file raises EFOpenError; malformed XML EDOMParseError.
  // On failure the document is empty.
  void LoadFromFile(const String& FileName);
  void LoadXML(const String& XML);
  // Loads raw bytes as a file's content (encoding detected as for files).
  void LoadFromBytes(std::string_view Bytes, const String& Url = String());
  void Clear();

  // The root element; null when nothing is loaded.
  TXMLNode DocumentElement() const;

  // Where an element of this document stands in its text: the line (from 1) of its start
  // tag's "<", and the line of each of its attributes in document order (as Attributes
  // lists them); the node must be one of this document. 0 where it is not known (nothing is
  // loaded, a null node or one that is not an element).
  Integer LineOf(const TXMLNode& Node) const;
  std::vector<Integer> AttributeLines(const TXMLNode& Node) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
