/*
 * Exercises the XML layer from the bottom up: value encoding, the attribute text of one item, the
 * item tree, then whole documents read from and written to streams and files. An item keeps its
 * attributes as one raw string; Prop decodes a value out of it and SetProp encodes one into it.
 * Loading is lenient about a stream that ends between tags, but other structural faults raise one
 * fixed message. The two helpers below turn byte strings into loads, so that a test can state
 * malformed input directly.
 */
#include <gtest/gtest.h>

#include "fs_test_util.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "script/fs_xml.h"

using fstest::SaveXML;
using fstest::U8;

namespace {

// The bytes go into the stream as they are, so a test can pass a byte order mark, raw UTF-8 or
// garbage.
void Load(TfsXMLDocument& doc, const std::string& bytes) {
  TStringStream s{AnsiString(bytes)};
  doc.LoadFromStream(&s);
}

// Answers the message of a failed load and an empty string for one that succeeds, so both outcomes
// can be compared in the same way.
std::string LoadError(const std::string& bytes) {
  TfsXMLDocument doc;
  try {
    Load(doc, bytes);
  } catch (const Exception& e) {
    return U8(e.Message());
  }
  return "";
}

}  // namespace

TEST(ScriptXML, EncodeAndDecodeValues) {
  struct Case {
    const char16_t* plain;
    const char16_t* encoded;
  };
  // Each pair is checked in both directions. The ampersand itself is not encoded, which is why
  // "R&D" and "a&amp;b" are the same on both sides.
  for (const Case& c : {Case{u"a<b", u"a&#60;b"}, Case{u"x>\"y\"", u"x&#62;&#34;y&#34;"},
                        Case{u"l1\r\nl2", u"l1&#13;&#10;l2"}, Case{u"a&amp;b", u"a&amp;b"},
                        Case{u"R&D", u"R&D"}, Case{u"", u""}}) {
    EXPECT_EQ(EncodeXMLValue(c.plain), c.encoded) << U8(c.plain);
    EXPECT_EQ(DecodeXMLValue(c.encoded), c.plain) << U8(c.plain);
  }
  // Kept out of the table because it does not come back unchanged: &quot; is encoded as &#34;, and
  // both forms decode to a plain quote.
  EXPECT_EQ(EncodeXMLValue(u"say &quot;hi&quot;"), u"say &#34;hi&#34;");
  EXPECT_EQ(DecodeXMLValue(u"say &quot;hi&quot;"), u"say \"hi\"");
  EXPECT_EQ(DecodeXMLValue(u"&lt;&gt;"), u"&lt;&gt;") << "named entities other than quot stay";
  EXPECT_EQ(DecodeXMLValue(u"a&#65"), u"a&#65") << "an entity without ';' stays";
  EXPECT_EQ(DecodeXMLValue(u"&#6;"), String(1, Char(6)));
  EXPECT_EQ(DecodeXMLValue(u"x&"), u"x&");
  EXPECT_THROW(DecodeXMLValue(u"&#zz;"), EConvertError);
}

TEST(ScriptXML, PropertiesReadFromTheRawAttributeText) {
  TfsXMLItem item;
  // The text is stored raw, and 1&#60;2 turns into 1<2 only when Prop reads it.
  item.SetText(u"text=\"1&#60;2\" pos=\"3:4\"");
  EXPECT_EQ(item.Prop(u"TEXT"), u"1<2");
  EXPECT_EQ(item.Prop(u"pos"), u"3:4");
  EXPECT_EQ(item.Prop(u"ext"), u"") << "a name must start the text or follow a blank";
  EXPECT_TRUE(item.PropExists(u"Pos"));
  EXPECT_FALSE(item.PropExists(u"os"));
  EXPECT_EQ(item.Prop(u"missing"), u"");
}

TEST(ScriptXML, SetPropReplacesInPlaceOrAppends) {
  TfsXMLItem item;
  item.SetProp(u"a", u"1");
  EXPECT_EQ(item.Text(), u"a=\"1\"");
  item.SetProp(u"b", u"x<y");
  EXPECT_EQ(item.Text(), u"a=\"1\" b=\"x&#60;y\"");
  // The name is found without regard to case and rewritten in the new spelling. The value grows
  // from one character to two, and the pair behind it must survive the shift.
  item.SetProp(u"A", u"22");
  EXPECT_EQ(item.Text(), u"A=\"22\" b=\"x&#60;y\"");
  EXPECT_EQ(item.Prop(u"b"), u"x<y");
  // The text already ends in a blank, so no second one is added before the new pair.
  item.SetText(u"a=\"1\" ");
  item.SetProp(u"c", u"3");
  EXPECT_EQ(item.Text(), u"a=\"1\" c=\"3\"");
}

TEST(ScriptXML, TreeOperations) {
  TfsXMLItem root;
  TfsXMLItem* a = root.Add();
  a->SetName(u"a");
  TfsXMLItem* b = root.Add();
  b->SetName(u"b");
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.Find(u"B"), 1);
  EXPECT_EQ(root.Find(u"c"), -1);
  TfsXMLItem* c = root.FindItem(u"c");
  EXPECT_EQ(root.Count(), 3) << "looking up an absent child adds it";
  EXPECT_EQ(c->Name(), u"c");
  // The order was a, b, c and is now b, c, a.
  root.AddItem(a);
  EXPECT_EQ(root.IndexOf(a), 2) << "re-adding a child moves it to the end";
  EXPECT_EQ(root.Count(), 3);
  TfsXMLItem* d = new TfsXMLItem;
  root.InsertItem(0, d);
  EXPECT_EQ(root.IndexOf(d), 0);
  EXPECT_EQ(d->Parent(), &root);
  EXPECT_EQ(d->Root(), &root);
  TfsXMLItem other;
  // Adding an item to another parent takes it out of the first one, so root goes from d, b, c, a
  // to d, c, a.
  other.AddItem(b);
  EXPECT_EQ(root.IndexOf(b), -1);
  EXPECT_EQ(b->Parent(), &other);
  delete c;
  EXPECT_EQ(root.Count(), 2) << "a freed item leaves its parent";
  TfsXMLItem copy;
  // Assign builds children of its own, so the copy holds two items as root does, but at other
  // addresses.
  copy.Assign(&root);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_NE(copy.Items(0), root.Items(0));
  EXPECT_THROW(root.Items(5), EListError);
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
}

TEST(ScriptXML, LoadElementForms) {
  TfsXMLDocument doc;
  // The byte order mark, the plain text and both comments leave no trace in the tree, even with
  // "--" inside a comment. What remains is x, x, br, e and f, and the blanks before "/>" or ">" do
  // not become attribute text.
  Load(doc,
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<root a=\"1\">text is ignored<!-- a -- comment -->"
       "<x text=\"1\"/><x text=\"1\"></x><br/><e /><f ></f><!---- --></root>");
  TfsXMLItem* root = doc.Root();
  EXPECT_EQ(root->Name(), u"root");
  EXPECT_EQ(root->Text(), u"a=\"1\"");
  ASSERT_EQ(root->Count(), 5);
  EXPECT_EQ(root->Items(0)->Text(), u"text=\"1\"");
  EXPECT_EQ(root->Items(1)->Text(), u"text=\"1\"");
  EXPECT_EQ(root->Items(1)->Count(), 0);
  EXPECT_EQ(root->Items(2)->Name(), u"br");
  EXPECT_EQ(root->Items(2)->Text(), u"");
  EXPECT_EQ(root->Items(3)->Name(), u"e");
  EXPECT_EQ(root->Items(3)->Text(), u"");
  EXPECT_EQ(root->Items(4)->Name(), u"f");
  EXPECT_EQ(root->Items(4)->Text(), u"");
}

TEST(ScriptXML, AttributeTextIsUtf8) {
  TfsXMLDocument doc;
  // The bytes D0 B6 are the UTF-8 form of U+0436: one character in memory, two bytes again when
  // saved.
  Load(doc, "<?xml version=\"1.0\"?><a text=\"\xD0\xB6\"/>");
  EXPECT_EQ(doc.Root()->Prop(u"text"), u"\u0436");
  const std::string saved = SaveXML(&doc);
  EXPECT_EQ(saved, "<?xml version=\"1.0\"?><a text=\"\xD0\xB6\"/>");
}

TEST(ScriptXML, UnclosedRootLoadsToTheEnd) {
  TfsXMLDocument doc;
  // Both b and the still open c count as children.
  Load(doc, "<?xml version=\"1.0\"?><a><b/><c>");
  EXPECT_EQ(doc.Root()->Count(), 2);
}

TEST(ScriptXML, StructuralFaults) {
  for (const char* bad : {"<a/>", "", "<?xml?><a><b</a>", "<?xml?><a><b>", "<?xml?><a></b>",
                          "<?xml?><a text=\"1"}) {
    if (std::string(bad) == "<?xml?><a><b>") {
      EXPECT_EQ(LoadError(bad), "") << "end of stream after a complete tag is accepted";
      continue;
    }
    EXPECT_EQ(LoadError(bad), "Invalid file format") << bad;
  }
  EXPECT_EQ(LoadError("<?xml?><a><!-- open comment"), "");
}

TEST(ScriptXML, DeepDocumentIsRefused) {
  std::string deep = "<?xml version=\"1.0\"?>";
  // Elements left open at the end of the stream are accepted elsewhere, so here the refusal can
  // only be due to the depth of the nesting.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(LoadError(deep), "Invalid file format");
}

TEST(ScriptXML, BinaryGarbage) {
  std::string bytes = "<?xml version=\"1.0\"?>";
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
  // arithmetic wraps in a defined way.
  unsigned seed = 7;
  for (int i = 0; i < 50000; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes.push_back(static_cast<char>((seed >> 16) & 0xFF));
  }
  TfsXMLDocument doc;
  // Garbage may load or be refused, but a refusal must carry the usual message, and an exception
  // of another kind escapes and fails the test.
  try {
    Load(doc, bytes);
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Invalid file format");
  }
}

TEST(ScriptXML, SaveOneLineOrIndented) {
  TfsXMLDocument doc;
  doc.Root()->SetName(u"r");
  TfsXMLItem* a = doc.Root()->Add();
  a->SetName(u"a");
  a->SetProp(u"text", u"<1>");
  TfsXMLItem* b = a->Add();
  b->SetName(u"b");
  // The leading blank is given on purpose: the saved tag still has a single blank between name and
  // attribute.
  b->SetText(u" x=\"1\"");
  EXPECT_EQ(SaveXML(&doc), "<?xml version=\"1.0\"?><r><a text=\"&#60;1&#62;\"><b x=\"1\"/></a></r>");
  doc.SetAutoIndent(true);
  // Indenting adds two blanks per level and a line break after each tag, the last one included.
  EXPECT_EQ(SaveXML(&doc),
            "<?xml version=\"1.0\"?>\r\n<r>\r\n  <a text=\"&#60;1&#62;\">\r\n    <b x=\"1\"/>\r\n  </a>\r\n</r>\r\n");
  TfsXMLDocument back;
  Load(back, SaveXML(&doc));
  EXPECT_EQ(back.Root()->Items(0)->Prop(u"text"), u"<1>");
}

TEST(ScriptXML, ReaderLeavesTheStreamBehindWhatItConsumed) {
  TStringStream s{AnsiString("<?xml version=\"1.0\"?><a/>tail")};
  {
    // The inner block destroys the reader before the position is checked.
    TfsXMLReader reader(&s);
    reader.ReadHeader();
    TfsXMLItem item;
    reader.ReadRootItem(&item);
    EXPECT_EQ(item.Name(), u"a");
  }
  // The header takes 21 bytes and <a/> four, so the stream stands at 25, on the first byte of
  // "tail".
  EXPECT_EQ(s.Position(), 25);
}

TEST(ScriptXML, LargeDocumentRoundTrip) {
  TfsXMLDocument doc;
  doc.Root()->SetName(u"list");
  for (int i = 0; i < 20000; ++i) doc.Root()->Add()->SetName(u"item");
  const std::string bytes = SaveXML(&doc);
  TfsXMLDocument back;
  Load(back, bytes);
  EXPECT_EQ(back.Root()->Count(), 20000);
}

TEST(ScriptXML, FileRoundTrip) {
  const String name = Utf8ToString(std::string(::testing::TempDir()) + "fs_xml_roundtrip.xml");
  TfsXMLDocument doc;
  doc.SetAutoIndent(true);
  doc.Root()->SetName(u"report");
  TfsXMLItem* item = doc.Root()->Add();
  item->SetName(u"item");
  // The value mixes quotes, angle brackets, a bare ampersand and a character beyond ASCII, so
  // encoding and UTF-8 are both tested on the way through the file.
  item->SetProp(u"caption", u"a \"quoted\" <b> & \u0436");
  doc.SaveToFile(name);
  TfsXMLDocument back;
  back.LoadFromFile(name);
  EXPECT_EQ(back.Root()->Name(), u"report");
  EXPECT_EQ(back.Root()->Items(0)->Prop(u"caption"), u"a \"quoted\" <b> & \u0436");
  EXPECT_THROW(back.LoadFromFile(name + u".missing"), EFOpenError);
  ::remove(StringToUtf8(name).c_str());
}
