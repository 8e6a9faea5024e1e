/*
 * Parses RTF text into a tree of nodes, lets callers search and edit it, and writes it back. The
 * TGmlRtf constructor runs the whole parse: ParseRoot tries the token readers at FPos and hangs
 * their nodes below the root, then the font and colour lists are built as views into that tree.
 * Nodes refer to slices of the document's text, so a node detached from the tree still needs its
 * document. Sub-node lists hold plain pointers, and DestroyTree frees what is below a node.
 * Writing goes through WriteNodes, which puts WriteOpen and WriteClose around the sub-nodes.
 */
#include "report/export/frxGML.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TGmlList, TList)
FENWIC_IMPLEMENT_CLASS(TGmlRtfColor, TObject)
FENWIC_IMPLEMENT_CLASS(TGmlRtf, TObject)

namespace {

String A2S(const char* S) { return Utf8ToString(S); }

[[noreturn]] void RaiseFmt(const char* Fmt, std::initializer_list<TVarRec> Args) {
  throw Exception(Format(A2S(Fmt), Args));
}

// The tokens of ReadToken.
constexpr int kControl = 0x81, kOpen = 0x82, kClose = 0x83;

bool IsLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(int C) { return C >= '0' && C <= '9'; }
// Gives -1 for anything but a hexadecimal digit, including the 0 that PeekAt returns past the end,
// so TryNumber needs no length check.
int HexValue(int C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Every node of the subtrees of List, parents before children, in document order.
void CollectTree(const TGmlNodeList& List, std::vector<TGmlNode*>& Out) {
  std::vector<std::pair<const TGmlNodeList*, size_t>> stack{{&List, 0}};
  while (!stack.empty()) {
    auto& [list, i] = stack.back();
    if (i >= list->size()) {
      stack.pop_back();
      continue;
    }
    TGmlNode* n = (*list)[i++];
    Out.push_back(n);
    if (!n->SubNodes().empty()) stack.emplace_back(&n->SubNodes(), 0);
  }
}

void DestroyList(TGmlNodeList& List) {
  std::vector<TGmlNode*> stack(List.begin(), List.end());
  List.clear();
  while (!stack.empty()) {
    TGmlNode* n = stack.back();
    stack.pop_back();
    // The sub-nodes move to the stack before the node is deleted, because its destructor frees the
    // list but not the nodes in it.
    stack.insert(stack.end(), n->SubNodes().begin(), n->SubNodes().end());
    n->SubNodes().clear();
    delete n;
  }
}

// Writes the nodes List[First .. Last] and their subtrees.
void WriteNodes(AnsiString& Out, const TGmlNodeList& List, size_t First, size_t Last) {
  struct Frame {
    const TGmlNodeList* List;
    size_t I, End;
    const TGmlRtfNode* Owner;  // written closed after the list, nil for the outer range
  };
  // End is exclusive, hence Last + 1. A frame remembers how far its list has been written, so the
  // walk resumes at the next sibling once a sub-list is done.
  std::vector<Frame> stack{{&List, First, Last + 1, nullptr}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.I >= f.End) {
      // The owner is copied out first, since pop_back ends the life of the frame that f refers to.
      const TGmlRtfNode* owner = f.Owner;
      stack.pop_back();
      if (owner) owner->WriteClose(Out);
      continue;
    }
    const auto* n = static_cast<const TGmlRtfNode*>((*f.List)[f.I++]);
    n->WriteOpen(Out);
    // A control word directly followed by text gets a blank, so the text is not read as
    // part of the word.
    if (n->Kind() == rkControl && f.I < f.End && static_cast<const TGmlRtfNode*>((*f.List)[f.I])->Kind() == rkText)
      Out.push_back(' ');
    if (!n->SubNodes().empty()) {
      // This push may move the stack's storage and leave f dangling, so f must not be used after
      // it. The pushed owner gets its WriteClose when the sub-list is finished.
      stack.push_back({&n->SubNodes(), 0, n->SubNodes().size(), n});
    } else if (n->Kind() == rkGroup) {
      // A group without sub-nodes pushes no frame that would close it, so it is closed here and
      // comes out as "{}".
      n->WriteClose(Out);
    }
  }
}

void WriteToStream(TStream* Stream, const AnsiString& S) {
  if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
}

}  // namespace

// ---------------------------------------------------------------------------------------

TGmlList::~TGmlList() { Clear(); }

void TGmlList::Clear() {
  // The items are freed while the list still holds their pointers; the inherited Clear then drops
  // the pointers.
  for (Integer i = 0; i < Count(); ++i) delete static_cast<TObject*>(Items(i));
  TList::Clear();
}

// ---------------------------------------------------------------------------------------
// TGmlNode

void TGmlNode::DestroyTree() { DestroyList(FSubNodes); }

// Needed after sub-nodes are put in through SubNodes(), which does not touch their parent. The
// parent of the starting node itself stays as it is.
void TGmlNode::UpdateParent() {
  std::vector<TGmlNode*> stack{this};
  while (!stack.empty()) {
    TGmlNode* n = stack.back();
    stack.pop_back();
    for (TGmlNode* s : n->FSubNodes) {
      s->FParent = n;
      if (!s->FSubNodes.empty()) stack.push_back(s);
    }
  }
}

// Without DestroyItself the detached node and its subtree pass to the caller, who must free them.
// With it the node must come from new and must not be the root, which the document's FRoot owns;
// the caller's pointer is invalid afterwards.
void TGmlNode::Remove(bool DestroyItself) {
  if (FParent) {
    auto& list = FParent->FSubNodes;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    FParent = nullptr;
  }
  if (DestroyItself) {
    DestroyTree();
    delete this;
  }
}

Integer TGmlNode::SelfSubIndex() const {
  if (!FParent) return -1;
  const auto& list = FParent->FSubNodes;
  auto it = std::find(list.begin(), list.end(), this);
  // Reached when the parent pointer and the parent's list disagree, for instance after the list
  // was edited directly without resetting the parent.
  if (it == list.end()) throw Exception(A2S("RTF node is not contained in the list of parent's subnodes"));
  return static_cast<Integer>(it - list.begin());
}

TGmlNodeList TGmlNode::Select(Integer First, Integer Last) const {
  const Integer n = NodesCount();
  // With 5 sub-nodes, Select(2, -1) becomes [2, 4] and returns three nodes. Without sub-nodes any
  // range raises, as First cannot be below 0 or reach n.
  if (Last == -1) Last = n - 1;
  if (First < 0 || First >= n || Last < First || Last >= n)
    RaiseFmt("Invalid range of subnodes [%d, %d]", {First, Last});
  return TGmlNodeList(FSubNodes.begin() + First, FSubNodes.begin() + Last + 1);
}

// ---------------------------------------------------------------------------------------
// TGmlRtfNode and the node classes

AnsiString TGmlRtfNode::GetHeader() const { return FDoc ? FDoc->Copy(FHeader) : FHeader.Data; }
// An explicit header wins over the slice, as in GetHeader. Otherwise lengths are compared first
// and then the text in place, so a search over many nodes copies nothing. A node without a header
// has length 0 and equals an empty Hdr.
bool TGmlRtfNode::HeaderEquals(const AnsiString& Hdr) const {
  if (!FHeader.Data.empty() || !FDoc) return FHeader.Data == Hdr;
  if (FHeader.Len != Integer(Hdr.size())) return false;
  if (Hdr.empty()) return true;
  const AnsiString& t = FDoc->Text();
  if (FHeader.Pos < 0 || size_t(FHeader.Pos) + Hdr.size() > t.size()) return false;
  return t.compare(size_t(FHeader.Pos), Hdr.size(), Hdr) == 0;
}
AnsiString TGmlRtfNode::GetBody() const { return FDoc ? FDoc->Copy(FBody) : FBody.Data; }

void TGmlRtfNode::SerializeTo(AnsiString& Out) const {
  if (FKind == rkNode) {
    // The root and a bare node write their sub-nodes.
    if (!FSubNodes.empty()) WriteNodes(Out, FSubNodes, 0, FSubNodes.size() - 1);
    return;
  }
  // The node is wrapped in a list of one so that a group gets its braces from the same walk. The
  // const_cast just satisfies the list's element type; WriteNodes reads the node as const.
  const TGmlNodeList self{const_cast<TGmlRtfNode*>(this)};
  WriteNodes(Out, self, 0, 0);
}

void TGmlRtfNode::Serialize(TStream* Stream) const {
  AnsiString out;
  SerializeTo(out);
  WriteToStream(Stream, out);
}

void TGmlRtfNode::SerializeSubNodesTo(AnsiString& Out, Integer First, Integer Last) const {
  // An empty list is accepted for whatever range is given, unlike in Select, which raises.
  if (FSubNodes.empty()) return;
  const Integer n = NodesCount();
  if (Last == -1) Last = n - 1;
  if (First < 0 || First >= n || Last < First || Last >= n)
    RaiseFmt("Invalid range [%d, %d] for serialization", {First, Last});
  WriteNodes(Out, FSubNodes, size_t(First), size_t(Last));
}

void TGmlRtfNode::SerializeSubNodes(TStream* Stream, Integer First, Integer Last) const {
  AnsiString out;
  SerializeSubNodesTo(out, First, Last);
  WriteToStream(Stream, out);
}

TGmlRtfNode* TGmlRtfNode::Node(Integer Index) const {
  if (Index < 0 || Index >= NodesCount()) return nullptr;
  return static_cast<TGmlRtfNode*>(FSubNodes[size_t(Index)]);
}

namespace {
// Visits the nodes below Roots in document order (depth first), without recursion and without
// collecting the whole tree; returns the first node for which Stop answers true, or null.
template <class TStop>
TGmlRtfNode* WalkRtfTree(const TGmlNodeList& Roots, TStop Stop) {
  std::vector<std::pair<const TGmlNodeList*, size_t>> stack{{&Roots, 0}};
  while (!stack.empty()) {
    auto& [list, i] = stack.back();
    if (i >= list->size()) {
      stack.pop_back();
      continue;
    }
    auto* n = static_cast<TGmlRtfNode*>((*list)[i++]);
    // Stop sees a node before its sub-nodes are pushed, which gives document order. It must not
    // change the lists being walked, as the stack holds pointers to them and positions in them.
    if (Stop(n)) return n;
    if (!n->SubNodes().empty()) stack.emplace_back(&n->SubNodes(), 0);
  }
  return nullptr;
}
}  // namespace

TGmlRtfNode* TGmlRtfNode::Find(const AnsiString& Hdr) const {
  return WalkRtfTree(FSubNodes, [&](TGmlRtfNode* N) { return N->HeaderEquals(Hdr); });
}

std::vector<TGmlRtfNode*> TGmlRtfNode::FindAll(const AnsiString& Hdr, Integer MaxCount) {
  std::vector<TGmlRtfNode*> found;
  auto take = [&](TGmlRtfNode* N) {
    if (Hdr.empty() || N->HeaderEquals(Hdr)) found.push_back(N);
    // A true answer ends the walk. With MaxCount below 1 it stays false and the whole tree is
    // visited.
    return MaxCount >= 1 && Integer(found.size()) >= MaxCount;
  };
  // WalkRtfTree starts below this node, so the node itself is tested first and counts towards
  // MaxCount.
  if (take(this)) return found;
  WalkRtfTree(FSubNodes, take);
  return found;
}

void TGmlRtfText::WriteOpen(AnsiString& Out) const {
  if (!FBody.Data.empty() || !FDoc) {
    for (char c : FBody.Data)
      if (c != '\r' && c != '\n') Out.push_back(c);
    return;
  }
  const AnsiString& t = FDoc->Text();
  // The slice is clamped to the text, so a negative or overlong position or length writes less
  // instead of reading outside it.
  const size_t from = std::min<size_t>(size_t(std::max(FBody.Pos, 0)), t.size());
  const size_t to = std::min<size_t>(from + size_t(std::max(FBody.Len, 0)), t.size());
  for (size_t i = from; i < to; ++i)
    if (t[i] != '\r' && t[i] != '\n') Out.push_back(t[i]);
}

Integer TGmlRtfControl::Value() const {
  if (!FArg) throw Exception(A2S("RTF control word doesn't have a value"));
  return FArgValue;
}

void TGmlRtfControl::WriteOpen(AnsiString& Out) const {
  Out.push_back('\\');
  Out += GetHeader();
  // The number is written from its value, not its source digits: "\li+05" comes back as "\li5",
  // and -360 keeps its sign.
  if (FArg) Out += std::to_string(FArgValue);
}

void TGmlRtfNumber::WriteOpen(AnsiString& Out) const {
  static const char digits[] = "0123456789abcdef";
  Out += "\\'";
  const unsigned v = unsigned(FValue);
  if (v > 0xFF) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    Out += buf;
  } else {
    // Values up to 255 take two lower-case digits, with a leading zero where needed: 5 gives
    // "\'05" and 233 gives "\'e9".
    Out.push_back(digits[v >> 4]);
    Out.push_back(digits[v & 15]);
  }
}

void TGmlRtfSymbol::WriteOpen(AnsiString& Out) const {
  // The symbol 0 is a "\" at the very end of the text: written, it would put a NUL byte into
  // the document, or escape the brace of a group written around it.
  if (Symbol == 0) return;
  Out.push_back('\\');
  Out.push_back(Symbol);
}

// ---------------------------------------------------------------------------------------
// Fonts and colours

Integer TGmlRtfFont::Index() const {
  // Find compares whole headers, so "fcharset" does not match "f". The cast yields null for a
  // missing node, giving -1, while an "f" word without a number makes Value raise.
  TGmlRtfNode* n = FGroup->Find("f");
  auto* c = dynamic_cast<TGmlRtfControl*>(n);
  return c ? c->Value() : -1;
}

Integer TGmlRtfFont::Charset() const {
  auto* c = dynamic_cast<TGmlRtfControl*>(FGroup->Find("fcharset"));
  return c ? c->Value() : 0;
}

AnsiString TGmlRtfFont::Name() const {
  for (TGmlNode* n : FGroup->SubNodes())
    if (auto* t = dynamic_cast<TGmlRtfText*>(n)) {
      // Just the group's own sub-nodes are looked at, not nested groups, and the first text
      // decides: "Arial;" gives "Arial".
      AnsiString s = t->Body();
      if (!s.empty() && s.back() == ';') s.pop_back();
      return s;
    }
  return AnsiString();
}

AnsiString TGmlRtfColor::Serialize() const {
  return "\\red" + std::to_string(R->Value()) + "\\green" + std::to_string(G->Value()) + "\\blue" +
         std::to_string(B->Value());
}

// ---------------------------------------------------------------------------------------
// TGmlRtf

TGmlRtf::TGmlRtf(const AnsiString& Text) : FText(Text), FRoot(std::make_unique<TGmlRtfNode>(this)) {
  // The root's body is the entire text. ParseRoot needs First below Last, so a text shorter than
  // two characters raises.
  FRoot->FBody.Pos = 0;
  FRoot->FBody.Len = Length();
  try {
    // The parser sets every node's parent as it places the node.
    ParseRoot(0, Length() - 1);
    if (!FRoot->Empty()) {
      BuildFontList();
      BuildColorList();
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, and FRoot frees just the root node,
    // so the nodes below it must be freed here.
    FRoot->DestroyTree();
    throw;
  }
}

TGmlRtf::~TGmlRtf() {
  // Fonts and colours point at tree nodes, so these views go before the nodes do. The root itself
  // is freed by its unique_ptr.
  FFontList.clear();
  FColorList.reset();
  FRoot->DestroyTree();
}

Integer TGmlRtf::Copy(Integer Pos, Integer Len, char* Dest) const {
  if (Pos < 0 || Len <= 0 || Pos >= Length() || !Dest) return 0;
  // The count is cut at the end of the text: with length 10, Pos 7 and Len 5 copy 3 characters. No
  // terminating zero is written.
  const Integer n = std::min(Len, Length() - Pos);
  std::memcpy(Dest, FText.data() + Pos, size_t(n));
  return n;
}

AnsiString TGmlRtf::Copy(Integer Pos, Integer Len) const {
  if (Len <= 0 || Pos < 0 || Pos >= Length()) return AnsiString();
  const Integer n = std::min(Len, Length() - Pos);
  try {
    return FText.substr(size_t(Pos), size_t(n));
  } catch (const std::bad_alloc&) {
    RaiseFmt("Failed to allocate %d bytes", {Len});
  }
}

// Empty Data means "use the slice", so setting a parsed node's header or body to an empty text
// brings back the parsed one.
AnsiString TGmlRtf::Copy(const TGmlStr& Str) const { return Str.Data.empty() ? Copy(Str.Pos, Str.Len) : Str.Data; }

AnsiChar TGmlRtf::Char(Integer Pos) const {
  if (Pos < 0 || Pos >= Length()) RaiseFmt("The specified index %d is out of bounds [%d, %d]", {Pos, 0, Length() - 1});
  return FText[size_t(Pos)];
}

void TGmlRtf::Serialize(TStream* Stream) const { FRoot->Serialize(Stream); }

AnsiString TGmlRtf::SerializeToString() const {
  AnsiString out;
  out.reserve(FText.size());
  FRoot->SerializeTo(out);
  return out;
}

TGmlRtfFont* TGmlRtf::Font(Integer I) const {
  return I >= 0 && I < FontsCount() ? FFontList[size_t(I)].get() : nullptr;
}

TGmlRtfColor* TGmlRtf::Color(Integer I) const {
  return I >= 0 && I < ColorsCount() ? static_cast<TGmlRtfColor*>(FColorList->Items(I)) : nullptr;
}

// Ends a PushPos by accepting what was read, leaving FPos where it is; PopPos ends it by going
// back to the saved position.
void TGmlRtf::DropPos() {
  if (FStack.empty()) throw Exception(A2S("Parser stack is empty"));
  FStack.pop_back();
}

void TGmlRtf::PopPos() {
  if (FStack.empty()) throw Exception(A2S("Parser stack is empty"));
  FPos = FStack.back();
  FStack.pop_back();
}

TGmlRtfNode* TGmlRtf::TryControlWord() {
  // ReadToken: "\" not followed by "\", "{" or "}" is CONTROL; only the "\" is taken.
  if (Peek() != '\\') return nullptr;
  const int next = PeekAt(FPos + 1);
  if (next == '\\' || next == '{' || next == '}') return nullptr;
  PushPos();
  ++FPos;
  const Integer start = FPos;
  while (FPos - start < 32 && IsLetter(Peek())) ++FPos;
  // No letter follows, as in "\'" or "\*": the position goes back to the "\" for TryNumber or
  // TrySymbol.
  if (FPos == start) {
    PopPos();
    return nullptr;
  }
  auto* c = new TGmlRtfControl(this);
  c->FHeader.Pos = start;
  c->FHeader.Len = FPos - start;
  bool negative = false;
  if (Peek() == '+' || Peek() == '-') negative = NextChar() == '-';
  const Integer digits = FPos;
  while (FPos - digits < 10 && IsDigit(Peek())) ++FPos;
  if (FPos > digits) {
    // At most 10 digits were taken, so the sum fits in Int64 and can be compared with the integer
    // limit before narrowing.
    Int64 v = 0;
    for (Integer i = digits; i < FPos; ++i) v = v * 10 + (FText[size_t(i)] - '0');
    if (v > 2147483647) {
      // Beyond the integer range: StrToInt's conversion error.
      delete c;
      StrToInt(Utf8ToString(FText.substr(size_t(digits), size_t(FPos - digits))));
      throw EConvertError(u"'" + Utf8ToString(FText.substr(size_t(digits), size_t(FPos - digits))) +
                          u"' is not a valid integer value");
    }
    c->SetValue(negative ? -Integer(v) : Integer(v));
  }
  // One blank ends the word and belongs to it; a second one starts the following text. WriteNodes
  // puts the blank back where text follows.
  if (Peek() == ' ') ++FPos;
  DropPos();
  return c;
}

TGmlRtfNode* TGmlRtf::TryNumber() {
  if (Peek() != '\\' || PeekAt(FPos + 1) != '\'') return nullptr;
  const int hi = HexValue(PeekAt(FPos + 2)), lo = HexValue(PeekAt(FPos + 3));
  // Without two hexadecimal digits nothing is taken, and TrySymbol reads the rest: "\'zz" becomes
  // the symbol "'" and the text "zz".
  if (hi < 0 || lo < 0) return nullptr;
  auto* n = new TGmlRtfNumber(this);
  n->FValue = hi * 16 + lo;
  FPos += 4;
  return n;
}

TGmlRtfNode* TGmlRtf::TrySymbol() {
  if (Peek() != '\\') return nullptr;
  PushPos();
  NextChar();
  // Escaped braces and backslashes arrive here, so "\{" becomes a symbol and does not open a
  // group. At the end of the text NextChar gives 0 without moving.
  const int c = NextChar();
  if (IsLetter(c)) {
    PopPos();
    return nullptr;
  }
  DropPos();
  auto* s = new TGmlRtfSymbol(this);
  s->Symbol = AnsiChar(c);
  return s;
}

TGmlRtfNode* TGmlRtf::TryText() {
  const Integer start = FPos;
  // Peek gives 0 past the end and for a NUL byte alike, so both end the run. An empty run returns
  // null, which keeps ParseRoot's loop from repeating without progress.
  for (int c = Peek(); c != 0 && c != '\\' && c != '{' && c != '}'; c = Peek()) ++FPos;
  if (FPos == start) return nullptr;
  auto* t = new TGmlRtfText(this);
  t->FBody.Pos = start;
  t->FBody.Len = FPos - start;
  return t;
}

void TGmlRtf::ParseRoot(Integer First, Integer Last) {
  if (!(0 <= First && First < Last && Last < Length()))
    RaiseFmt("Range for parsing [%d, %d) is out of bounds [%d, %d)", {First, Last + 1, 0, Length()});
  FPos = First;
  FLast = Last;
  FStack.clear();
  // The lists being parsed: the root's and one per open group, innermost last. A group whose
  // list is empty or is not closed fails, and with it every group around it (each of them
  // then meets a "{" where it needs its "}"): the parse ends at the outermost one's "{".
  struct Open {
    TGmlRtfGroup* Group;  // nil for the root
    Integer Start;        // position of the "{"
  };
  std::vector<Open> open{{nullptr, First}};
  // Adds the node to the innermost open list and hands it to the tree, so DestroyTree on that
  // list's owner frees it from then on.
  auto place = [&](TGmlRtfNode* Node) {
    TGmlNode* parent = open.back().Group ? static_cast<TGmlNode*>(open.back().Group) : FRoot.get();
    Node->FParent = parent;
    parent->FSubNodes.push_back(Node);
  };
  try {
    for (;;) {
      TGmlRtfNode* node = TryControlWord();
      if (!node && Peek() == '{') {
        auto* g = new TGmlRtfGroup(this);
        // The group is not placed in its parent until its "}" is found, so a failed group leaves
        // nothing in the tree.
        open.push_back({g, FPos});
        ++FPos;
        continue;
      }
      // Numbers must be tried before symbols, as TrySymbol would take "\'" as a symbol and leave
      // the digits as text.
      if (!node) node = TryNumber();
      if (!node) node = TrySymbol();
      if (!node) node = TryText();
      if (node) {
        place(node);
        continue;
      }
      // No form fits: the list ends here.
      if (!open.back().Group) break;
      TGmlRtfGroup* g = open.back().Group;
      if (!g->FSubNodes.empty() && Peek() == '}') {
        // For "{\b x}" at position 0 the body starts at 1 and has length 4, with FPos on the "}"
        // at 5.
        g->FBody.Pos = open.back().Start + 1;
        g->FBody.Len = FPos - g->FBody.Pos;
        ++FPos;
        // The entry is popped before place is called, so the group lands in the enclosing list and
        // not in its own.
        open.pop_back();
        place(g);
        continue;
      }
      // The group fails, and every group around it.
      FPos = open[1].Start;
      // In "a{b{c}" the inner group is already part of the outer one, which lacks its "}" and is
      // freed with it; the root keeps just the text "a". Groups still open are not in each other's
      // lists, so none is freed twice.
      for (size_t i = open.size(); i-- > 1;) {
        open[i].Group->DestroyTree();
        delete open[i].Group;
      }
      open.resize(1);
      break;
    }
  } catch (...) {
    // Open groups cannot be reached from the root yet, so the constructor's cleanup would miss
    // them.
    for (size_t i = open.size(); i-- > 1;) {
      open[i].Group->DestroyTree();
      delete open[i].Group;
    }
    throw;
  }
  FStack.clear();
}

void TGmlRtf::BuildFontList() {
  TGmlRtfNode* table = FRoot->Find("fonttbl");
  if (!table || !table->Parent()) return;
  // The fonts are the groups that follow "fonttbl" in the same list: "{\fonttbl{\f0 Arial;}{\f1
  // Symbol;}}" gives two. Font(I) counts these groups, while the "\f" number comes from Index().
  // The list is not updated when the tree is edited.
  const TGmlNodeList& list = table->Parent()->SubNodes();
  auto it = std::find(list.begin(), list.end(), table);
  for (++it; it != list.end(); ++it)
    if (auto* g = dynamic_cast<TGmlRtfGroup*>(*it)) FFontList.push_back(std::make_unique<TGmlRtfFont>(g));
}

void TGmlRtf::BuildColorList() {
  TGmlRtfNode* table = FRoot->Find("colortbl");
  if (!table || !table->Parent()) return;
  FColorList = std::make_unique<TGmlList>();
  const TGmlNodeList& list = table->Parent()->SubNodes();
  auto it = std::find(list.begin(), list.end(), table);
  // Collects one colour at a time; the three words may come in any order. Text such as ";" is
  // skipped, so a leading empty entry makes no colour: "{\colortbl;\red255\green0\blue0;}" gives
  // one, at index 0.
  TGmlRtfControl* slots[3] = {nullptr, nullptr, nullptr};
  static const char* const names[3] = {"red", "green", "blue"};
  for (++it; it != list.end(); ++it) {
    auto* c = dynamic_cast<TGmlRtfControl*>(*it);
    if (!c) continue;
    const AnsiString h = c->Header();
    for (int k = 0; k < 3; ++k) {
      if (h != names[k]) continue;
      // A repeated component before the colour is complete raises, which fails the whole
      // construction.
      if (slots[k]) throw Exception(A2S("Invalid RTF color table"));
      slots[k] = c;
    }
    if (slots[0] && slots[1] && slots[2]) {
      auto* color = new TGmlRtfColor;
      color->R = slots[0];
      color->G = slots[1];
      color->B = slots[2];
      FColorList->Add(color);
      slots[0] = slots[1] = slots[2] = nullptr;
    }
  }
  // The list ended in the middle of a colour, for example after "\red0\green0".
  if (slots[0] || slots[1] || slots[2]) throw Exception(A2S("Invalid RTF color table"));
}
