/*
 * Checks an XML document class that parses from a file, a string or raw bytes and hands out light
 * node objects for walking the tree. The tests load a document, start at its root element and move
 * on through child lists, siblings and parents, comparing names, texts and attributes. Failed
 * loads are checked through the exception's position and text, and encodings by feeding the same
 * characters as different bytes. Several tests load one document object repeatedly, so each load
 * has to replace what the previous one left.
 */
#include "platform/xml/XMLDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/Lists.h"

namespace {

// The process id in the folder name keeps test programs running at the same time from overwriting
// each other's files.
std::string TempPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("fenwic_xml_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Binary mode stops newline translation, so the parser gets exactly the bytes given.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

const char* kForms =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- generated -->\n"
    "<main>\n"
    "  <frmMain Caption=\"Main &amp; more\" Width=\"800\" Sizeable=\"True\">\n"
    "    <TdbButton Name=\"btnSearch\" dbActionType=\"adbSearch\"/>\n"
    "    <TdbPanel Name=\"pnl\"><TdbEdit Name=\"edName\" dbField=\"name\"/></TdbPanel>\n"
    "  </frmMain>\n"
    "  <frmPerson Caption=\"\xD0\x9B\xD0\xB8\xD1\x86\xD0\xBE\"/>\n"
    "</main>\n";

TEST(XMLDoc, WalksElementsAttributesAndTextInDocumentOrder) {
  const std::string path = TempPath("forms.xml");
  WriteBytes(path, kForms);
  TXMLDocument doc;
  doc.LoadFromFile(Utf8ToString(path));
  TXMLNode root = doc.DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), u"main");
  EXPECT_FALSE(root.ParentNode());

  TXMLNodeList forms = root.ChildNodes();
  // Two, although line breaks and indentation surround the forms: whitespace-only text between
  // elements doesn't become a child node.
  ASSERT_EQ(forms.Length(), 2);
  EXPECT_EQ(forms[0].NodeName(), u"frmMain");
  EXPECT_EQ(forms[1].NodeName(), u"frmPerson");
  EXPECT_EQ(forms[0].GetAttribute(u"Caption"), u"Main & more");
  EXPECT_EQ(forms[0].GetAttribute(u"Width"), u"800");
  EXPECT_EQ(forms[1].GetAttribute(u"Caption"), u"\u041B\u0438\u0446\u043E");
  // Attribute names are case-sensitive; a missing attribute is told apart from an empty one.
  EXPECT_FALSE(forms[0].HasAttribute(u"width"));
  EXPECT_TRUE(forms[1].HasAttribute(u"Caption"));
  EXPECT_FALSE(forms[1].HasAttribute(u"Width"));
  EXPECT_EQ(forms[1].GetAttribute(u"Width"), u"");

  std::vector<String> names;
  for (TXMLNode c : forms[0].ChildNodes()) names.push_back(c.NodeName() + u":" + c.GetAttribute(u"Name"));
  EXPECT_EQ(names, (std::vector<String>{u"TdbButton:btnSearch", u"TdbPanel:pnl"}));
  TXMLNode edit = forms[0].ChildNodes()[1].FirstChild();
  EXPECT_EQ(edit.GetAttribute(u"dbField"), u"name");
  EXPECT_EQ(edit.ParentNode().GetAttribute(u"Name"), u"pnl");
  EXPECT_FALSE(edit.NextSibling());
  // With a length of 2 the valid indexes are 0 and 1, so 2 is the first one that must raise.
  EXPECT_THROW(forms.Item(2), EListError);
}

TEST(XMLDoc, TextJoinsDescendantsAndKeepsMixedContent) {
  TXMLDocument doc;
  doc.LoadXML(u"<a>one<b>two<![CDATA[<3>]]></b>three</a>");
  TXMLNode a = doc.DocumentElement();
  // Text is gathered depth first: "one", then "two" and "<3>" from inside b, then "three". The
  // CDATA content is taken literally, so its "<3>" is no tag.
  EXPECT_EQ(a.Text(), u"onetwo<3>three");
  TXMLNodeList kids = a.ChildNodes();
  ASSERT_EQ(kids.Length(), 3);
  EXPECT_EQ(kids[0].NodeType(), ntText);
  EXPECT_EQ(kids[0].NodeName(), u"#text");
  EXPECT_EQ(kids[1].ChildNodes()[1].NodeName(), u"#cdata-section");
  EXPECT_EQ(kids[2].Text(), u"three");
}

TEST(XMLDoc, MalformedInputReportsLineAndColumn) {
  struct Case {
    const char16_t* xml;
    Integer line, column;
  };
  // Positions count from 1. In "  </frm>" the column 5 is the "f" after two blanks and "</"; in
  // "<x a=1/>" column 6 is the unquoted 1. Empty input fails at the very start.
  const Case cases[] = {
      {u"<main>\n  <form a=\"1\">\n  </frm>\n</main>", 3, 5},
      {u"<main>\n<x a=1/>\n</main>", 2, 6},
      {u"", 1, 1},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    try {
      doc.LoadXML(c.xml);
      ADD_FAILURE() << "no error for " << StringToUtf8(c.xml);
    } catch (const EDOMParseError& e) {
      EXPECT_EQ(e.Line(), c.line) << StringToUtf8(e.Message());
      EXPECT_EQ(e.LinePos(), c.column) << StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"line " + Utf8ToString(std::to_string(c.line))), String::npos);
    }
    // A failed load leaves the document without a root element.
    EXPECT_FALSE(doc.DocumentElement());
  }
}

TEST(XMLDoc, MalformedFileNamesTheFile) {
  const std::string path = TempPath("broken.xml");
  WriteBytes(path, "<main>\n<\xD1\x84\xD0\xBE\xD1\x80\xD0\xBC\xD0\xB0 x=\"1\">\n</main>");
  TXMLDocument doc;
  try {
    doc.LoadFromFile(Utf8ToString(path));
    FAIL();
  } catch (const EDOMParseError& e) {
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(e.Url(), Utf8ToString(path));
    // A reverse search limited to position 0 finds the path only when the message begins with it.
    EXPECT_EQ(e.Message().rfind(Utf8ToString(path), 0), 0u);
  }
  EXPECT_THROW(doc.LoadFromFile(Utf8ToString(TempPath("missing.xml"))), EFOpenError);
}

TEST(XMLDoc, DecodesDeclaredAndMarkedEncodings) {
  // Cyrillic "Да" in windows-1251, UTF-16 LE with a BOM and UTF-8 with a BOM.
  const String expected = u"\u0414\u0430";
  TXMLDocument doc;
  doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r v=\"\xC4\xE0\"/>");
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"v"), expected);

  // No XML declaration follows, so the byte order mark alone tells the encoding.
  std::string utf16 = "\xFF\xFE";
  for (char16_t ch : String(u"<r v=\"\u0414\u0430\"/>")) {
    // Low byte first: U+0414 becomes 14 04.
    utf16.push_back(static_cast<char>(ch & 0xFF));
    utf16.push_back(static_cast<char>(ch >> 8));
  }
  doc.LoadFromBytes(utf16);
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"v"), expected);

  doc.LoadFromBytes("\xEF\xBB\xBF<r v=\"\xD0\x94\xD0\xB0\"/>");
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"v"), expected);

  EXPECT_THROW(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"x-unknown\"?><r/>"), EDOMParseError);
}

TEST(XMLDoc, DeepNestingAndEntitiesAreHandledSafely) {
  std::string deep;
  // At 20000 levels, code that recursed once per level could run out of stack while parsing,
  // collecting text or freeing the tree.
  for (int i = 0; i < 20000; ++i) deep += "<n>";
  deep += "x";
  for (int i = 0; i < 20000; ++i) deep += "</n>";
  TXMLDocument doc;
  doc.LoadFromBytes(deep);
  EXPECT_EQ(doc.DocumentElement().Text(), u"x");

  // Entities declared in a document type are not expanded.
  doc.LoadFromBytes("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>");
  // Full expansion would give 4 x 10 = 40 characters and a single "a" already 10, so a length
  // below 10 rules out both.
  EXPECT_LT(doc.DocumentElement().Text().size(), 10u);
}

}  // namespace

// Where elements and their attributes stand: the line of each element's "<" and of each of
// its attributes, also over several lines, in a document decoded from UTF-16, and none while
// nothing is loaded.
TEST(XMLDoc, LinesOfElementsAndAttributes) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<main>\n"
      "  <a x=\"1\" y='a>b'\n"
      "     z = \"2\"/>\n"
      "  <b/>\n"
      "</main>\n";
  TXMLDocument doc;
  doc.LoadFromBytes(text);
  const TXMLNode main = doc.DocumentElement();
  const TXMLNode a = main.FirstChild();
  EXPECT_EQ(doc.LineOf(main), 2);
  EXPECT_EQ(doc.LineOf(a), 3);
  EXPECT_EQ(doc.AttributeLines(a), (std::vector<Integer>{3, 3, 4}));
  EXPECT_EQ(doc.LineOf(a.NextSibling()), 5);

  std::string utf16("\xFF\xFE", 2);
  // The text is plain ASCII, so adding a zero high byte to each character makes valid UTF-16 LE.
  for (char c : text) utf16 += std::string{c, '\0'};
  TXMLDocument wide;
  wide.LoadFromBytes(utf16);
  EXPECT_EQ(wide.LineOf(wide.DocumentElement().FirstChild().NextSibling()), 5);
  TXMLDocument other;
  // The node comes from another document; one with nothing loaded answers 0, which is no real line
  // since lines start at 1.
  EXPECT_EQ(other.LineOf(a), 0);
}
