#pragma once
// The RTF parse tree: a small, lenient parser that takes an RTF text apart into groups, control
// words, hexadecimal character numbers (\'hh), control symbols and plain text, without
// interpreting RTF; searching and editing of the tree; the document's font and colour tables;
// and writing a (possibly edited) tree back as RTF.
//
// Nodes do not copy text: a node refers to a slice (position and length) of the document's
// 8-bit text, unless its header or body has been set explicitly.
//
// Every walk over the tree (parsing, searching, serializing, freeing) keeps its own stack, so
// a text nested a hundred thousand groups deep is handled like a flat one. The nodes are plain
// objects (not TObject): a document of a few megabytes holds a million of them, and none ever
// travels in a Variant.
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

class TGmlRtf;

// A slice of the document text, or an explicit value.
struct TGmlStr {
  Integer Pos = 0;  // 0-based position in the document text
  Integer Len = 0;
  AnsiString Data;  // when not empty, the value (the slice is ignored)
};

// A list that owns its items: Clear (and the destructor) free every item.
class TGmlList : public TList {
  FENWIC_CLASS(TGmlList, TList)
 public:
  TGmlList() = default;
  ~TGmlList() override;
  void Clear() override;
};

class TGmlNode;
using TGmlNodeList = std::vector<TGmlNode*>;

class TGmlNode {
 public:
  TGmlNode() = default;
  TGmlNode(const TGmlNode&) = delete;
  TGmlNode& operator=(const TGmlNode&) = delete;
  // Frees the node and its list of sub-nodes, not the sub-nodes (see DestroyTree).
  virtual ~TGmlNode() = default;

  virtual AnsiString GetHeader() const = 0;
  virtual AnsiString GetBody() const = 0;
  AnsiString Header() const { return GetHeader(); }
  AnsiString Body() const { return GetBody(); }
  void SetHeader(const AnsiString& V) { FHeader.Data = V; }
  void SetBody(const AnsiString& V) { FBody.Data = V; }

  TGmlNode* Parent() const { return FParent; }
  // The sub-nodes (empty when there are none); the list does not own them.
  TGmlNodeList& SubNodes() { return FSubNodes; }
  const TGmlNodeList& SubNodes() const { return FSubNodes; }

  // Frees every sub-node's subtree and the sub-node, depth first; the node itself stays.
  void DestroyTree();
  bool Empty() const { return FSubNodes.empty(); }
  // Sets the parent of every node below to its container.
  void UpdateParent();
  // Takes the node out of its parent's list (first occurrence); with DestroyItself also frees
  // its subtree and the node itself.
  void Remove(bool DestroyItself);
  // The position in the parent's list; -1 without a parent.
  Integer SelfSubIndex() const;
  // The sub-nodes First to Last (Last -1: the last one).
  TGmlNodeList Select(Integer First, Integer Last) const;
  Integer NodesCount() const { return static_cast<Integer>(FSubNodes.size()); }

 protected:
  friend class TGmlRtf;
  TGmlStr FHeader;
  TGmlStr FBody;
  TGmlNode* FParent = nullptr;
  TGmlNodeList FSubNodes;
};

// What a node was made from (so that walks need no dynamic casts).
enum TGmlRtfKind : unsigned char { rkNode, rkGroup, rkText, rkControl, rkNumber, rkSymbol };

class TGmlRtfNode : public TGmlNode {
 public:
  explicit TGmlRtfNode(TGmlRtf* Doc = nullptr, TGmlRtfKind Kind = rkNode) : FDoc(Doc), FKind(Kind) {}
  TGmlRtfKind Kind() const { return FKind; }
  AnsiString GetHeader() const override;
  AnsiString GetBody() const override;
  // Whether the header equals Hdr (without copying it).
  bool HeaderEquals(const AnsiString& Hdr) const;
  // Writes the node as RTF (8-bit text). The root (a plain TGmlRtfNode) writes its sub-nodes.
  virtual void Serialize(TStream* Stream) const;
  // The same, appended to Out.
  void SerializeTo(AnsiString& Out) const;
  // Writes the sub-nodes First to Last (Last -1: the last one); nothing without sub-nodes.
  void SerializeSubNodes(TStream* Stream, Integer First, Integer Last) const;
  void SerializeSubNodesTo(AnsiString& Out, Integer First, Integer Last) const;

  // The sub-node at Index, nil outside the list.
  TGmlRtfNode* Node(Integer Index) const;
  // The first node below this one (depth first, document order) whose header is Hdr.
  TGmlRtfNode* Find(const AnsiString& Hdr) const;
  // This node and those below, in depth-first document order, whose header is Hdr (every
  // node for an empty Hdr); with MaxCount of 1 or more the walk stops at MaxCount nodes.
  std::vector<TGmlRtfNode*> FindAll(const AnsiString& Hdr, Integer MaxCount = 0);

  TGmlRtf* Doc() const { return FDoc; }
  void SetDoc(TGmlRtf* V) { FDoc = V; }

  // The piece this node writes before its sub-nodes (and the one after them, for a group).
  virtual void WriteOpen(AnsiString& Out) const {}
  virtual void WriteClose(AnsiString& Out) const {}

 protected:
  TGmlRtf* FDoc = nullptr;
  TGmlRtfKind FKind = rkNode;
};

// "{" list "}"; the body is the text between the braces.
class TGmlRtfGroup : public TGmlRtfNode {
 public:
  explicit TGmlRtfGroup(TGmlRtf* Doc = nullptr) : TGmlRtfNode(Doc, rkGroup) {}
  void WriteOpen(AnsiString& Out) const override { Out.push_back('{'); }
  void WriteClose(AnsiString& Out) const override { Out.push_back('}'); }
};

// A run of plain characters (CR and LF included); written without CR and LF.
class TGmlRtfText : public TGmlRtfNode {
 public:
  explicit TGmlRtfText(TGmlRtf* Doc = nullptr) : TGmlRtfNode(Doc, rkText) {}
  void WriteOpen(AnsiString& Out) const override;
};

// "\" letters [sign] [digits] [blank]: the header is the letters.
class TGmlRtfControl : public TGmlRtfNode {
 public:
  explicit TGmlRtfControl(TGmlRtf* Doc = nullptr) : TGmlRtfNode(Doc, rkControl) {}
  // The number; raises "RTF control word doesn't have a value" without one.
  Integer Value() const;
  void SetValue(Integer V) {
    FArgValue = V;
    FArg = true;
  }
  bool HasValue() const { return FArg; }
  void WriteOpen(AnsiString& Out) const override;

  bool FArg = false;
  Integer FArgValue = 0;
};

// "\'" and two hexadecimal digits.
class TGmlRtfNumber : public TGmlRtfNode {
 public:
  explicit TGmlRtfNumber(TGmlRtf* Doc = nullptr) : TGmlRtfNode(Doc, rkNumber) {}
  void WriteOpen(AnsiString& Out) const override;
  Integer FValue = 0;
};

// "\" and one character that is not a letter.
class TGmlRtfSymbol : public TGmlRtfNode {
 public:
  explicit TGmlRtfSymbol(TGmlRtf* Doc = nullptr) : TGmlRtfNode(Doc, rkSymbol) {}
  void WriteOpen(AnsiString& Out) const override;
  AnsiChar Symbol = 0;
};

// A view of one group of the font table.
class TGmlRtfFont {
 public:
  explicit TGmlRtfFont(TGmlRtfNode* Group) : FGroup(Group) {}
  // The value of the first "f" word of the group, -1 when there is none.
  Integer Index() const;
  // The value of the first "fcharset" word, 0 when there is none.
  Integer Charset() const;
  // The body of the first direct text sub-node, one trailing ";" removed.
  AnsiString Name() const;
  TGmlRtfNode* Group() const { return FGroup; }

 private:
  TGmlRtfNode* FGroup;
};

// One entry of the colour table (the nodes are the tree's).
class TGmlRtfColor : public TObject {
  FENWIC_CLASS(TGmlRtfColor, TObject)
 public:
  TGmlRtfControl* R = nullptr;
  TGmlRtfControl* G = nullptr;
  TGmlRtfControl* B = nullptr;
  // "\red%d\green%d\blue%d".
  AnsiString Serialize() const;
};

class TGmlRtf : public TObject {
  FENWIC_CLASS(TGmlRtf, TObject)
 public:
  // Parses Text; raises Exception with the messages below (and EConvertError for a number
  // beyond the integer range).
  explicit TGmlRtf(const AnsiString& Text);
  ~TGmlRtf() override;

  Integer Length() const { return static_cast<Integer>(FText.size()); }
  // Copies up to Len characters from Pos (no further than the end) to Dest; the number copied.
  Integer Copy(Integer Pos, Integer Len, char* Dest) const;
  AnsiString Copy(Integer Pos, Integer Len) const;
  AnsiString Copy(const TGmlStr& Str) const;
  // Raises "The specified index %d is out of bounds [%d, %d]" outside the text.
  AnsiChar Char(Integer Pos) const;
  // Writes the root's sub-nodes.
  void Serialize(TStream* Stream) const;
  AnsiString SerializeToString() const;

  TGmlRtfNode* Root() const { return FRoot.get(); }
  const AnsiString& Text() const { return FText; }

  Integer FontsCount() const { return static_cast<Integer>(FFontList.size()); }
  TGmlRtfFont* Font(Integer I) const;
  Integer ColorsCount() const { return FColorList ? FColorList->Count() : 0; }
  TGmlRtfColor* Color(Integer I) const;

 private:
  void ParseRoot(Integer First, Integer Last);
  void BuildFontList();
  void BuildColorList();
  // The reader over FPos .. FLast.
  int Peek() const { return FPos <= FLast ? static_cast<unsigned char>(FText[size_t(FPos)]) : 0; }
  int PeekAt(Integer P) const { return P <= FLast ? static_cast<unsigned char>(FText[size_t(P)]) : 0; }
  int NextChar() {
    const int c = Peek();
    if (c != 0) ++FPos;
    return c;
  }
  void PushPos() { FStack.push_back(FPos); }
  void DropPos();
  void PopPos();
  TGmlRtfNode* TryControlWord();
  TGmlRtfNode* TryNumber();
  TGmlRtfNode* TrySymbol();
  TGmlRtfNode* TryText();

  AnsiString FText;
  std::unique_ptr<TGmlRtfNode> FRoot;
  std::vector<Integer> FStack;
  Integer FPos = 0;
  Integer FLast = -1;
  std::vector<std::unique_ptr<TGmlRtfFont>> FFontList;
  std::unique_ptr<TGmlList> FColorList;
};
