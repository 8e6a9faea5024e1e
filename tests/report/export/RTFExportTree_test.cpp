// The RTF parse tree: the five token forms, groups that fail, the font and colour tables, the
// searching and editing operations with their errors, serialization, and texts nested or sized
// beyond what a recursive parser would survive.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxGML.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// The tree as a compact text: G(...) group, C:name[=value] control word, N:value number,
// S:char symbol, T:"text".
std::string Shape(const TGmlNode* N) {
  std::string out;
  // Walks depth first and writes the children only, so the node passed in leaves no mark of its
  // own. It recurses once per group level, so it suits shallow trees; the test with 100000 levels
  // counts them in a loop instead.
  std::function<void(const TGmlNode*)> walk = [&](const TGmlNode* n) {
    for (size_t i = 0; i < n->SubNodes().size(); ++i) {
      // The blank goes in before the kind of the node is known, so a node of none of the five
      // kinds would still show up as an extra blank.
      if (i) out += ' ';
      const TGmlNode* s = n->SubNodes()[i];
      if (auto* c = dynamic_cast<const TGmlRtfControl*>(s)) {
        out += "C:" + c->Header();
        if (c->HasValue()) out += "=" + std::to_string(c->Value());
      } else if (auto* v = dynamic_cast<const TGmlRtfNumber*>(s)) {
        out += "N:" + std::to_string(v->FValue);
      } else if (auto* y = dynamic_cast<const TGmlRtfSymbol*>(s)) {
        // Symbol 0 is spelled as a backslash and a zero digit, because a real zero byte would be
        // invisible in a failure message.
        out += std::string("S:") + (y->Symbol ? std::string(1, y->Symbol) : std::string("\\0"));
      } else if (dynamic_cast<const TGmlRtfText*>(s)) {
        out += "T:\"" + s->Body() + "\"";
      } else if (dynamic_cast<const TGmlRtfGroup*>(s)) {
        out += "G(";
        walk(s);
        out += ")";
      }
    }
  };
  walk(N);
  return out;
}

// Gives the text of the error F raises, so that a check compares one string. Only Exception and
// its descendants are caught; anything else leaves the helper and fails the test. A call that
// raises nothing gives a text that matches no expected message.
std::string Message(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& e) {
    return U8(e.Message());
  }
  return "(no error)";
}

TEST(RTFTree, TokenFormsAndSerialization) {
  const struct {
    // A std::string and not a character pointer, because one case has a zero byte inside and is
    // built with its length, 5.
    std::string In;
    std::string Tree;
    std::string Out;
  } cases[] = {
      {"{\\rtf1 a}", "G(C:rtf=1 T:\"a\")", "{\\rtf1 a}"},
      {"{\\b\\i x}", "G(C:b C:i T:\"x\")", "{\\b\\i x}"},
      {"\\'e9", "N:233", "\\'e9"},
      {"\\'E9", "N:233", "\\'e9"},
      {"\\'0A", "N:10", "\\'0a"},
      {"\\par\r\nmore", "C:par T:\"\r\nmore\"", "\\par more"},
      {"\\par\r\n", "C:par T:\"\r\n\"", "\\par "},
      // Signs: "+" is not written back; "-" negates; a sign without digits is dropped.
      {"\\li+5\\fi-20 x", "C:li=5 C:fi=-20 T:\"x\"", "\\li5\\fi-20 x"},
      {"\\b-x", "C:b T:\"x\"", "\\b x"},
      // Escaped characters are symbols; "\'" without two hexadecimal digits too.
      {"a\\\\b\\{c\\}", "T:\"a\" S:\\ T:\"b\" S:{ T:\"c\" S:}", "a\\\\b\\{c\\}"},
      {"\\'zz", "S:' T:\"zz\"", "\\'zz"},
      {"\\~\\-", "S:~ S:-", "\\~\\-"},
      // A "\" at the very end: the symbol 0, which writes nothing.
      {"x\\", "T:\"x\" S:\\0", "x"},
      // Parsing stops quietly where no form fits.
      {"a}b", "T:\"a\"", "a"},
      {"ab{}cd", "T:\"ab\"", "ab"},
      {"ab{c", "T:\"ab\"", "ab"},
      {"{a{b}{}}z", "", ""},
      {std::string("ab\0cd", 5), "T:\"ab\"", "ab"},
      // 40 letters keep 32, the rest is text; 11 digits keep 10.
      {"\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", "C:abcdefghijklmnopqrstuvwxyzABCDEF T:\"GHIJKLMN\"",
       "\\abcdefghijklmnopqrstuvwxyzABCDEF GHIJKLMN"},
      {"\\b12345678901", "C:b=1234567890 T:\"1\"", "\\b1234567890 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In.c_str());
    TGmlRtf doc(c.In);
    EXPECT_EQ(Shape(doc.Root()), c.Tree);
    // Out is often not In, since the writer has one spelling for each token: hexadecimal digits
    // come out in lower case, line breaks inside text are dropped though the tree keeps them, and
    // a control word followed by text gets one blank, so "\b-x" becomes "\b x".
    EXPECT_EQ(doc.SerializeToString(), c.Out);
    TMemoryStream ms;
    doc.Serialize(&ms);
    EXPECT_EQ(ms.Bytes(), doc.SerializeToString());
  }
}

TEST(RTFTree, ParseErrors) {
  // A single character is refused just like an empty text; the shortest text the token cases parse
  // has two.
  EXPECT_EQ(Message([] { TGmlRtf("x"); }), "Range for parsing [0, 1) is out of bounds [0, 1)");
  EXPECT_EQ(Message([] { TGmlRtf(""); }), "Range for parsing [0, 0) is out of bounds [0, 0)");
  // A 10-digit number beyond the integer range is a conversion error.
  try {
    // Caught by hand because the error's class matters here, which Message would hide. The ten
    // digits kept from an 11-digit number pass only if they fit: 1234567890 is below 2147483647,
    // 9999999999 is not.
    TGmlRtf("{\\f9999999999 x}");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(U8(e.Message()).find("9999999999"), std::string::npos) << U8(e.Message());
  }
  // The first table ends inside an entry that has no blue part; the second names red twice in one
  // entry.
  EXPECT_EQ(Message([] { TGmlRtf("{\\colortbl;\\red255\\green0}"); }), "Invalid RTF color table");
  EXPECT_EQ(Message([] { TGmlRtf("{\\colortbl;\\red255\\red0\\green0\\blue0;}"); }), "Invalid RTF color table");
}

TEST(RTFTree, FontAndColourTables) {
  TGmlRtf doc(
      "{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f2\\fswiss\\fcharset204 Arial;}\\f7 Loose;{\\fnil NoNumber}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\pard x}");
  // Only the groups inside the font table count, so "\f7 Loose;" is no font. Font takes a
  // position, not the \f number: position 1 holds \f2. A missing \fcharset reads as 0, a missing
  // \f number as -1, and the closing semicolon is not part of the name.
  ASSERT_EQ(doc.FontsCount(), 3);
  EXPECT_EQ(doc.Font(0)->Index(), 0);
  EXPECT_EQ(doc.Font(0)->Charset(), 0);
  EXPECT_EQ(doc.Font(0)->Name(), "Times");
  EXPECT_EQ(doc.Font(1)->Index(), 2);
  EXPECT_EQ(doc.Font(1)->Charset(), 204);
  EXPECT_EQ(doc.Font(1)->Name(), "Arial");
  EXPECT_EQ(doc.Font(2)->Index(), -1);
  EXPECT_EQ(doc.Font(2)->Name(), "NoNumber");
  EXPECT_EQ(doc.Font(3), nullptr);
  EXPECT_EQ(doc.Font(-1), nullptr);
  // The lone semicolon that opens the table stands for the automatic colour and is not counted, so
  // the text's \cf1 is Color(0).
  ASSERT_EQ(doc.ColorsCount(), 2);
  EXPECT_EQ(doc.Color(0)->Serialize(), "\\red255\\green0\\blue0");
  EXPECT_EQ(doc.Color(1)->Serialize(), "\\red0\\green0\\blue255");
  EXPECT_EQ(doc.Color(2), nullptr);

  TGmlRtf none("{\\rtf1 plain}");
  EXPECT_EQ(none.FontsCount(), 0);
  EXPECT_EQ(none.ColorsCount(), 0);
}

TEST(RTFTree, SearchingEditingAndTheirErrors) {
  // The group has six children: 0 \rtf1, 1 the bold group, 2 \pard, 3 "one", 4 \par, 5 the last
  // group. The indexes and counts below rest on this order, and the bounds on the text's 40
  // characters.
  TGmlRtf doc("{\\rtf1{\\b bold}\\pard one\\par{\\pard two}}");
  TGmlRtfNode* root = doc.Root();
  TGmlRtfNode* group = root->Node(0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(root->Node(1), nullptr);
  EXPECT_EQ(root->Node(-1), nullptr);
  EXPECT_EQ(group->Parent(), root);
  EXPECT_EQ(group->Body(), "\\rtf1{\\b bold}\\pard one\\par{\\pard two}");
  EXPECT_EQ(root->Find("zz"), nullptr);
  TGmlRtfNode* pard = root->Find("pard");
  ASSERT_NE(pard, nullptr);
  EXPECT_EQ(pard->Parent(), group);
  EXPECT_EQ(pard->SelfSubIndex(), 2);
  EXPECT_EQ(root->SelfSubIndex(), -1);
  // Find skips the node itself; FindAll starts with it.
  EXPECT_EQ(group->Find(""), group->Node(1));
  EXPECT_EQ(root->FindAll("pard").size(), 2u);
  EXPECT_EQ(root->FindAll("pard", 1).size(), 1u);
  // An empty name takes every node: the root, the group, its six children and two in each inner
  // group, 1 + 1 + 6 + 4 = 12. Find treats it differently: above it passes over \rtf1 and returns
  // the bold group, which has no header.
  EXPECT_EQ(root->FindAll("").size(), 12u);
  EXPECT_EQ(root->FindAll("", 3).front(), root);

  EXPECT_EQ(group->Select(1, 2).size(), 2u);
  // Both ends are inclusive, and -1 as the end means the last child, so this takes children 4 and
  // 5. As a start, -1 is an error.
  EXPECT_EQ(group->Select(4, -1).size(), 2u);
  EXPECT_EQ(Message([&] { group->Select(2, 1); }), "Invalid range of subnodes [2, 1]");
  EXPECT_EQ(Message([&] { group->Select(0, 9); }), "Invalid range of subnodes [0, 9]");
  EXPECT_EQ(Message([&] { group->Select(0, -1); group->Select(-1, 0); }), "Invalid range of subnodes [-1, 0]");
  AnsiString out;
  group->SerializeSubNodesTo(out, 2, 3);
  EXPECT_EQ(out, "\\pard one");
  EXPECT_EQ(Message([&] { group->SerializeSubNodesTo(out, 0, 9); }), "Invalid range [0, 9] for serialization");
  EXPECT_EQ(Message([&] { static_cast<TGmlRtfControl*>(root->Find("par"))->Value(); }),
            "RTF control word doesn't have a value");

  EXPECT_EQ(doc.Char(1), '\\');
  EXPECT_EQ(Message([&] { doc.Char(doc.Length()); }), "The specified index 40 is out of bounds [0, 39]");
  EXPECT_EQ(Message([&] { doc.Char(-1); }), "The specified index -1 is out of bounds [0, 39]");
  EXPECT_EQ(doc.Copy(35, 10), "two}}");
  EXPECT_EQ(doc.Copy(3, 0), "");
  char buf[8] = {};
  // Copy shortens the range to what is there and returns the number of characters copied: from 38
  // only two are left. The zeroed buffer makes the comparison as a string valid.
  EXPECT_EQ(doc.Copy(38, 8, buf), 2);
  EXPECT_EQ(std::string(buf), "}}");
  EXPECT_EQ(doc.Copy(99, 1, buf), 0);

  // Editing: every "pard" removed, a value and a header set, a subtree freed.
  for (TGmlRtfNode* n : root->FindAll("pard")) n->Remove(true);
  // Zero is a value like any other, so the word is written as "\b0" and not as "\b".
  static_cast<TGmlRtfControl*>(root->Find("b"))->SetValue(0);
  // Setting the header leaves the value alone: the output still says "\rtf1".
  root->Find("rtf")->SetHeader("rtf");
  // Looked up only now, because removing the \pard nodes has shifted the indexes; the last child
  // is the group that holds "two".
  TGmlRtfNode* last = group->Node(group->NodesCount() - 1);
  last->Remove(true);
  EXPECT_EQ(doc.SerializeToString(), "{\\rtf1{\\b0 bold}one\\par}");
  // Only what lies below the group goes; the group stays in the root and is written as "{}", a
  // form the parser itself would not accept.
  group->DestroyTree();
  EXPECT_TRUE(group->Empty());
  EXPECT_EQ(doc.SerializeToString(), "{}");

  // A node its parent does not list.
  TGmlRtf other("{\\a x}");
  TGmlRtfNode* a = other.Root()->Find("a");
  a->Parent()->SubNodes().erase(a->Parent()->SubNodes().begin());
  EXPECT_EQ(Message([&] { a->SelfSubIndex(); }), "RTF node is not contained in the list of parent's subnodes");
  // Removing works even when the parent no longer lists the node, where SelfSubIndex raises an
  // error.
  a->Remove(true);
}

TEST(RTFTree, DeepNestingAndLongTextsParseWithoutRecursion) {
  const int depth = 100000;
  const std::string nested = std::string(depth, '{') + "\\b x" + std::string(depth, '}');
  TGmlRtf doc(nested);
  // Writing has to manage the same depth as parsing, and so do the searches below.
  EXPECT_EQ(doc.SerializeToString(), nested);
  const TGmlNode* n = doc.Root();
  int levels = 0;
  // Follows the first child down. The innermost group starts with \b, which is no group, so the
  // loop ends there with one level counted per brace.
  while (!n->SubNodes().empty() && dynamic_cast<const TGmlRtfGroup*>(n->SubNodes()[0])) {
    n = n->SubNodes()[0];
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(doc.Root()->FindAll("b").size(), 1u);
  EXPECT_NE(doc.Root()->Find("b"), nullptr);

  // Unclosed: the parse ends at the first "{"; an unbalanced tail is left out.
  TGmlRtf open("a" + std::string(depth, '{') + "b");
  EXPECT_EQ(Shape(open.Root()), "T:\"a\"");
  TGmlRtf extra("{x}" + std::string(depth, '}'));
  EXPECT_EQ(extra.SerializeToString(), "{x}");
}

}  // namespace
