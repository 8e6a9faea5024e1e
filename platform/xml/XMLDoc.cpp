/*
 * Wraps the pugixml parser in a small read-only document model that speaks the platform's strings.
 * The load methods empty the document, turn the input into UTF-8 text, parse it, and then keep
 * that text with an index of its line starts. Nodes are bare pointers into the parsed tree, so
 * Clear or a new load leaves earlier nodes dangling. The readers on a node check what it is first
 * and answer an empty value where it does not fit. The line queries apply the parser's byte
 * offsets to the kept text, so that text must be exactly what was parsed.
 */
#include "platform/xml/XMLDoc.h"

#include <algorithm>

#include <pugixml.hpp>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TXMLDocument, TObject)

namespace {

// The header holds a node as void* and so needs no pugixml; this turns the pointer back into a
// parser handle. The pointer must come from a node of a live document, and a null one gives an
// empty handle.
pugi::xml_node NodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

String ReasonText(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory: return u"Out of memory";
    case pugi::status_unrecognized_tag: return u"Unrecognized tag";
    case pugi::status_bad_pi: return u"Malformed declaration or processing instruction";
    case pugi::status_bad_comment: return u"Malformed comment";
    case pugi::status_bad_cdata: return u"Malformed CDATA section";
    case pugi::status_bad_doctype: return u"Malformed document type declaration";
    case pugi::status_bad_pcdata: return u"Malformed text";
    case pugi::status_bad_start_element: return u"Malformed start tag";
    case pugi::status_bad_attribute: return u"Malformed attribute";
    case pugi::status_bad_end_element: return u"Malformed end tag";
    case pugi::status_end_element_mismatch: return u"End tag does not match the start tag";
    case pugi::status_no_document_element: return u"The document has no element";
    default: return u"Malformed XML";
  }
}

// UTF-16 bytes (without BOM) to UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  String s;
  s.reserve(bytes.size() / 2);
  // Two bytes make one code unit, and an odd last byte is dropped. Big-endian 04 10 gives (0x04 <<
  // 8) | 0x10 = 0x0410; the same unit stands as 10 04 in little-endian text.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    s.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return StringToUtf8(s);
}

// The value of encoding="..." in a leading XML declaration, lower-cased; "" when none.
std::string DeclaredEncoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  const size_t end = text.find("?>");
  // The search stays inside the declaration, so the word "encoding" later in the document is not
  // taken for it. When no "?>" is found, at most the first 200 bytes are looked at.
  std::string_view decl = text.substr(0, end == std::string_view::npos ? std::min<size_t>(text.size(), 200) : end);
  const size_t pos = decl.find("encoding");
  if (pos == std::string_view::npos) return {};
  size_t i = pos + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const char quote = decl[i++];
  const size_t close = decl.find(quote, i);
  if (close == std::string_view::npos) return {};
  std::string enc(decl.substr(i, close - i));
  for (char& c : enc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return enc;
}

// The code page of an 8-bit encoding name; 0 for UTF-8 and unknown names (-1).
int CodePageOfEncoding(const std::string& enc) {
  // The caller tells three results apart: 0 takes the bytes as UTF-8 unchanged, a positive number
  // is the code page to convert from, and -1 refuses the document. The name must be in lower case,
  // as DeclaredEncoding returns it.
  if (enc.empty() || enc == "utf-8" || enc == "utf8") return 0;
  if (enc == "iso-8859-1" || enc == "latin1" || enc == "iso8859-1") return CP_LATIN1;
  if (enc == "us-ascii" || enc == "ascii") return CP_ASCII;
  if (enc == "cp866" || enc == "ibm866") return 866;
  for (const char* prefix : {"windows-", "cp", "win"}) {
    const std::string p(prefix);
    if (enc.compare(0, p.size(), p) == 0) {
      const std::string num = enc.substr(p.size());
      // Exactly four digits are accepted, which also keeps std::stoi far from overflow:
      // "windows-1251" leaves "1251" and gives 1251. The three digits of cp866 cannot pass here,
      // so that name is matched above.
      if (num.size() == 4 && num.find_first_not_of("0123456789") == std::string::npos) {
        const int cp = std::stoi(num);
        if (IsSupportedCodePage(static_cast<Word>(cp))) return cp;
      }
    }
  }
  return -1;
}

// Line and column (from 1, columns in characters) of a byte offset in UTF-8 text.
void LineAndColumn(std::string_view text, size_t offset, Integer& line, Integer& column) {
  if (offset > text.size()) offset = text.size();
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  column = 1;
  for (size_t i = lineStart; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
}

}  // namespace

// Loaded turns true after the parse and SetText have both succeeded, so a failed load reads as an
// empty document. Text is a separate copy because the parser changes its own buffer, where it
// decodes entities and ends names with zero bytes; AttributeLines needs the markup as written.
struct TXMLDocument::TImpl {
  pugi::xml_document Doc;
  bool Loaded = false;
  std::string Text;                 // the UTF-8 text that was parsed
  std::vector<size_t> LineStarts;   // the offset of each line's first byte

  void SetText(std::string utf8) {
    Text = std::move(utf8);
    LineStarts.assign(1, 0);
    for (size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n')))
        LineStarts.push_back(i + 1);
  }
  Integer LineAt(size_t Offset) const {
    const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), Offset);
    return static_cast<Integer>(it - LineStarts.begin());
  }
};

TXMLDocument::TXMLDocument() : FImpl(std::make_unique<TImpl>()) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  FImpl->Doc.reset();
  FImpl->Loaded = false;
  FImpl->Text.clear();
  FImpl->LineStarts.clear();
}

void TXMLDocument::LoadFromFile(const String& FileName) {
  Clear();
  const std::string bytes = ReadFileBytes(FileName);
  LoadFromBytes(bytes, FileName);
}

namespace {
// Parses UTF-8 text into the document; malformed text raises EDOMParseError.
void ParseUtf8(pugi::xml_document& doc, const std::string& utf8, const String& url) {
  // The parser works on its own copy of the bytes, so the caller may move its string away
  // afterwards. The encoding is fixed to UTF-8, so that a declaration such as windows-1251 in
  // already converted text is not applied a second time.
  pugi::xml_parse_result r = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
  if (r) return;
  // The parser keeps the part of the tree it read before the error; it is dropped so that a failed
  // load leaves nothing.
  doc.reset();
  Integer line, col;
  LineAndColumn(utf8, static_cast<size_t>(r.offset), line, col);
  const String reason = ReasonText(r.status);
  String msg = reason + u" (line " + Utf8ToString(std::to_string(line)) + u", column " + Utf8ToString(std::to_string(col)) + u")";
  if (!url.empty()) msg = url + u": " + msg;
  throw EDOMParseError(msg, reason, line, col, url);
}
}  // namespace

void TXMLDocument::LoadXML(const String& XML) {
  Clear();
  // The text is already decoded: parse it as UTF-8 whatever its declaration says.
  std::string utf8 = StringToUtf8(XML);
  ParseUtf8(FImpl->Doc, utf8, String());
  FImpl->SetText(std::move(utf8));
  FImpl->Loaded = true;
}

void TXMLDocument::LoadFromBytes(std::string_view Bytes, const String& Url) {
  Clear();
  std::string utf8;
  const auto* b = reinterpret_cast<const unsigned char*>(Bytes.data());
  // The byte order marks are tested first, then UTF-16 without a mark, known by the zero bytes
  // around "<?". What remains is read as 8-bit text whose declaration can be searched as plain
  // bytes. In the UTF-16 cases a declared encoding is not looked at.
  if (Bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    utf8 = Utf16ToUtf8(Bytes.substr(2), false);
  } else if (Bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    utf8 = Utf16ToUtf8(Bytes.substr(2), true);
  } else if (Bytes.size() >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) {
    utf8 = Utf16ToUtf8(Bytes, false);
  } else if (Bytes.size() >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') {
    utf8 = Utf16ToUtf8(Bytes, true);
  } else {
    std::string_view body = Bytes;
    if (body.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) body.remove_prefix(3);
    const std::string enc = DeclaredEncoding(body);
    const int cp = CodePageOfEncoding(enc);
    if (cp < 0) {
      const String reason = u"Unsupported encoding \"" + Utf8ToString(enc) + u"\"";
      throw EDOMParseError(Url.empty() ? reason : Url + u": " + reason, reason, 1, 1, Url);
    }
    utf8 = cp == 0 ? std::string(body) : StringToUtf8(AnsiToString(body, static_cast<Word>(cp)));
  }
  ParseUtf8(FImpl->Doc, utf8, Url);
  FImpl->SetText(std::move(utf8));
  FImpl->Loaded = true;
}

Integer TXMLDocument::LineOf(const TXMLNode& Node) const {
  if (!FImpl->Loaded || Node.NodeType() != ntElement) return 0;
  // For an element the parser's offset points at the name just after "<", so both stand on the
  // same line. A negative offset means that the parser has no position for the node.
  const ptrdiff_t offset = NodeOf(Node.FNode).offset_debug();
  if (offset < 0 || static_cast<size_t>(offset) > FImpl->Text.size()) return 0;
  return FImpl->LineAt(static_cast<size_t>(offset));
}

std::vector<Integer> TXMLDocument::AttributeLines(const TXMLNode& Node) const {
  const size_t count = Node.Attributes().size();
  std::vector<Integer> lines(count, 0);
  if (!FImpl->Loaded || Node.NodeType() != ntElement) return lines;
  const ptrdiff_t offset = NodeOf(Node.FNode).offset_debug();
  const std::string& t = FImpl->Text;
  if (offset < 0 || static_cast<size_t>(offset) > t.size()) return lines;
  // The start tag read again: the name, then name="value" pairs up to ">" or "/>".
  size_t i = static_cast<size_t>(offset);
  auto space = [&](size_t k) { return k < t.size() && (t[k] == ' ' || t[k] == '\t' || t[k] == '\r' || t[k] == '\n'); };
  while (i < t.size() && !space(i) && t[i] != '>' && t[i] != '/') ++i;
  // Entries are matched by position, since Attributes lists them in the order of the text. A
  // quoted value is jumped over as a whole, so ">" or "/" inside it does not end the tag. If the
  // scan stops early, the remaining entries stay 0.
  for (size_t a = 0; a < count; ++a) {
    while (space(i)) ++i;
    if (i >= t.size() || t[i] == '>' || t[i] == '/') break;
    lines[a] = FImpl->LineAt(i);
    while (i < t.size() && t[i] != '=' && !space(i) && t[i] != '>') ++i;
    while (space(i) || (i < t.size() && t[i] == '=')) ++i;
    if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) break;
    const size_t close = t.find(t[i], i + 1);
    if (close == std::string::npos) break;
    i = close + 1;
  }
  return lines;
}

TXMLNode TXMLDocument::DocumentElement() const {
  if (!FImpl->Loaded) return TXMLNode();
  pugi::xml_node e = FImpl->Doc.document_element();
  return e ? TXMLNode(e.internal_object()) : TXMLNode();
}

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------

namespace {
bool IsTreeNode(const pugi::xml_node& n) {
  const auto t = n.type();
  return t == pugi::node_element || t == pugi::node_pcdata || t == pugi::node_cdata;
}
pugi::xml_node SkipToTreeNode(pugi::xml_node n) {
  while (n && !IsTreeNode(n)) n = n.next_sibling();
  return n;
}
}  // namespace

TXMLNodeType TXMLNode::NodeType() const {
  if (!FNode) return ntNone;
  switch (NodeOf(FNode).type()) {
    case pugi::node_element: return ntElement;
    case pugi::node_pcdata: return ntText;
    case pugi::node_cdata: return ntCData;
    default: return ntNone;
  }
}

String TXMLNode::NodeName() const {
  switch (NodeType()) {
    case ntElement: return Utf8ToString(NodeOf(FNode).name());
    case ntText: return u"#text";
    case ntCData: return u"#cdata-section";
    default: return String();
  }
}

TXMLNodeList TXMLNode::ChildNodes() const {
  std::vector<TXMLNode> nodes;
  if (FNode)
    for (pugi::xml_node c = NodeOf(FNode).first_child(); c; c = c.next_sibling())
      if (IsTreeNode(c)) nodes.push_back(TXMLNode(c.internal_object()));
  return TXMLNodeList(std::move(nodes));
}

TXMLNode TXMLNode::FirstChild() const {
  if (!FNode) return TXMLNode();
  pugi::xml_node c = SkipToTreeNode(NodeOf(FNode).first_child());
  return c ? TXMLNode(c.internal_object()) : TXMLNode();
}

TXMLNode TXMLNode::NextSibling() const {
  if (!FNode) return TXMLNode();
  pugi::xml_node c = SkipToTreeNode(NodeOf(FNode).next_sibling());
  return c ? TXMLNode(c.internal_object()) : TXMLNode();
}

TXMLNode TXMLNode::ParentNode() const {
  if (!FNode) return TXMLNode();
  pugi::xml_node p = NodeOf(FNode).parent();
  // The root's parent is the parser's document node, which is not an element, so climbing ends
  // with null there.
  return p && p.type() == pugi::node_element ? TXMLNode(p.internal_object()) : TXMLNode();
}

bool TXMLNode::HasAttribute(StringView Name) const {
  if (NodeType() != ntElement) return false;
  const std::string name = StringToUtf8(Name);
  return static_cast<bool>(NodeOf(FNode).attribute(name.c_str()));
}

String TXMLNode::GetAttribute(StringView Name) const {
  if (NodeType() != ntElement) return String();
  const std::string name = StringToUtf8(Name);
  pugi::xml_attribute a = NodeOf(FNode).attribute(name.c_str());
  return a ? Utf8ToString(a.value()) : String();
}

std::vector<std::pair<String, String>> TXMLNode::Attributes() const {
  std::vector<std::pair<String, String>> result;
  if (NodeType() != ntElement) return result;
  for (pugi::xml_attribute a : NodeOf(FNode).attributes()) result.emplace_back(Utf8ToString(a.name()), Utf8ToString(a.value()));
  return result;
}

String TXMLNode::Text() const {
  switch (NodeType()) {
    case ntText:
    case ntCData: return Utf8ToString(NodeOf(FNode).value());
    case ntElement: break;
    default: return String();
  }
  // Walk the subtree without recursion, so deep documents cannot exhaust the stack.
  std::string text;
  const pugi::xml_node root = NodeOf(FNode);
  // From a leaf the walk climbs until a node has a next sibling, and it stops at the root, whose
  // own siblings are not part of the text. If a holds x, an element b around y, and z, it takes x,
  // goes down to y, climbs to b, moves on to z, climbs to a and ends with "xyz".
  pugi::xml_node n = root.first_child();
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    if (!n || n == root) break;
    n = n.next_sibling();
  }
  return Utf8ToString(text);
}

TXMLNode TXMLNodeList::Item(Integer Index) const {
  if (Index < 0 || Index >= Length()) ListIndexError(Index);
  return FNodes[static_cast<size_t>(Index)];
}
