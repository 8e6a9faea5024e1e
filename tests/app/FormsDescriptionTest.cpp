// forms.xml read into the form description model: forms and controls in document order with
// their attributes, and the clear errors for files that cannot describe forms.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include "app/dbLoadForm.h"
#include "platform/xml/XMLDoc.h"
#include "tests/app/TestFolder.h"
#include "tests/TestText.h"

namespace {

// Feeds XML text to ParseFormsDescription, or a path to ReadFormsDescription, and checks the tree
// of TFormElement values that comes back. Elements directly under main become the forms, elements
// nested in them become Children, and attributes are kept as name and value pairs. Malformed,
// wrongly rooted or too deeply nested input must end in an Exception rather than a partial tree.
// The tests share no state and can run in any order.
TEST(FormsDescription, FormsControlsAndAttributesInDocumentOrder) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<main>\n"
      "  <frmMain Caption=\"People\" Width=\"720\"><!-- a comment -->\n"
      "    <TdbPanel Name=\"p\" Left=\"1\">text between\n"
      "      <TdbEdit Name=\"e\" dbFilter=\"(=\" Name=\"dup\"/>\n"
      "      <TdbLabel Name=\"l\" Caption=\"\xd0\x98\xd0\xbc\xd1\x8f\"/>\n"
      "    </TdbPanel>\n"
      "    <Unknown/>\n"
      "  </frmMain>\n"
      "  <frmPerson/>\n"
      "</main>\n";
  const std::vector<TFormElement> forms = ParseFormsDescription(xml);
  // An ASSERT, since the indexing below would be undefined on a shorter vector.
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(U8(forms[0].Name), "frmMain");
  EXPECT_EQ(U8(forms[1].Name), "frmPerson");
  ASSERT_EQ(forms[0].Attributes.size(), 2u);
  EXPECT_EQ(U8(forms[0].Attributes[0].first), "Caption");
  EXPECT_EQ(U8(forms[0].Attributes[1].second), "720");
  EXPECT_TRUE(forms[0].Has(u"Width"));
  EXPECT_FALSE(forms[0].Has(u"width"));  // names are case-sensitive
  // A missing attribute reads as empty text, so only Has can tell it from one that is present but
  // empty.
  EXPECT_EQ(forms[0].Value(u"Height"), u"");
  // The XML comment inside frmMain is not counted: only TdbPanel and Unknown are children.
  ASSERT_EQ(forms[0].Children.size(), 2u);
  const TFormElement& panel = forms[0].Children[0];
  EXPECT_EQ(U8(panel.Name), "TdbPanel");
  ASSERT_EQ(panel.Children.size(), 2u);
  EXPECT_EQ(U8(panel.Children[0].Value(u"dbFilter")), "(=");
  EXPECT_EQ(U8(panel.Children[1].Value(u"Caption")), "\xd0\x98\xd0\xbc\xd1\x8f");
  EXPECT_EQ(U8(forms[0].Children[1].Name), "Unknown");
  EXPECT_TRUE(forms[1].Children.empty());
}

TEST(FormsDescription, ClearErrors) {
  struct Case {
    std::string Xml;
    // An empty string is found in any message, so those cases check only that an Exception is
    // thrown.
    const char* Message;  // a part of the message
  } cases[] = {
      {"<main><frmMain><TdbEdit Name=\"a\"></frmMain></main>", "line 1"},
      {"", ""},
      {"<forms><frmMain/></forms>", "not \"main\""},
      {"\xef\xbb\xbf<main><frm", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Xml);
    try {
      ParseFormsDescription(c.Xml);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(U8(e.Message()).find(c.Message), std::string::npos) << U8(e.Message());
    }
  }
  EXPECT_THROW(ReadFormsDescription(u"/nonexistent/forms.xml"), Exception);
}

// Nesting stops at 64 levels below a form with an error naming the element, instead of
// exhausting the stack; 64 levels still load.
TEST(FormsDescription, NestingLimit) {
  // For two levels this gives p0 holding p1 inside frm; the form itself is not counted as a level.
  auto nested = [](int levels) {
    std::string xml = "<main><frm>";
    for (int i = 0; i < levels; ++i) xml += "<TdbPanel Name=\"p" + std::to_string(i) + "\">";
    for (int i = 0; i < levels; ++i) xml += "</TdbPanel>";
    return xml + "</frm></main>";
  };
  const std::vector<TFormElement> ok = ParseFormsDescription(nested(MaxFormNesting));
  int depth = 0;
  // Starts at the form with depth 0 and adds one per step to a first child, so 64 nested panels
  // give 64.
  for (const TFormElement* e = &ok[0]; !e->Children.empty(); e = &e->Children[0]) ++depth;
  EXPECT_EQ(depth, MaxFormNesting);
  try {
    ParseFormsDescription(nested(MaxFormNesting + 1));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The literal 64 ties the wording to the current MaxFormNesting; changing the constant means
    // changing this text too.
    EXPECT_NE(U8(e.Message()).find("nested deeper than 64"), std::string::npos) << U8(e.Message());
    EXPECT_NE(U8(e.Message()).find("TdbPanel"), std::string::npos);
  }
  EXPECT_THROW(ParseFormsDescription(nested(100000)), Exception);
}

TEST(FormsDescription, LargeFiles) {
  // 10,000 controls and a text of a megabyte load as they stand.
  std::string xml = "<main><frm Caption=\"" + std::string(1 << 20, 'x') + "\">";
  for (int i = 0; i < 10000; ++i) xml += "<TdbEdit Name=\"e" + std::to_string(i) + "\"/>";
  xml += "</frm></main>";
  const std::vector<TFormElement> forms = ParseFormsDescription(xml);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].Children.size(), 10000u);
  // Each x is one character after conversion, so the length must be exactly 1048576, with nothing
  // cut off.
  EXPECT_EQ(forms[0].Value(u"Caption").size(), size_t(1 << 20));
}

TEST(FormsDescription, TheSampleApplication) {
  const std::vector<TFormElement> forms =
      ReadFormsDescription(Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/people/forms.xml"));
  // Stops here if no form was read, because the next line takes the first one.
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(U8(forms[0].Name), "frmPeople");
}

}  // namespace
