// Variables with categories and their files; styles applied to text objects, style files and
// style sheets.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"
#include "report/model/frxXML.h"

namespace {

// Copies the list into a vector so that one comparison covers both the number of lines and their
// order.
std::vector<String> Lines(const TStrings& l) {
  std::vector<String> v;
  for (Integer i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

// Names are taken as stored, so a category keeps its leading blank in the expected lists.
std::vector<String> Names(const TfrxVariables& vars) {
  std::vector<String> v;
  for (Integer i = 0; i < vars.Count(); ++i) v.push_back(vars.Items(i)->Name());
  return v;
}

// Entries are added in the given order, which matters because a variable belongs to the category
// entry before it.
void Fill(TfrxVariables& vars, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names) vars.Add()->SetName(n);
}

// Reads the stream from the start and rewinds it again. Tests that inspect saved text and then
// load from the same stream rely on that last rewind.
std::string Text(TMemoryStream& s) {
  std::string t(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(t.data(), s.Size());
  s.SetPosition(0);
  return t;
}

// Categories and variables share one flat list. A leading blank marks a category, which owns the
// entries up to the next such name. Calls that take a category expect its name without the blank.
TEST(Variables, CategoryOperations) {
  TfrxVariables vars;
  Fill(vars, {u" A", u"x", u"y", u" B", u"z"});
  TStringList list;
  vars.GetCategoriesList(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"A", u"B"}));
  vars.GetCategoriesList(&list, false);
  // The two categories from the first call stay and the same two are added again, which makes
  // four.
  EXPECT_EQ(list.Count(), 4) << "without clearing the names are appended";
  vars.GetVariablesList(u"A", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"x", u"y"}));
  // An empty category name asks for the variables before the first category, and here there are
  // none.
  vars.GetVariablesList(u"", &list);
  EXPECT_EQ(list.Count(), 0) << "the first entry is a category";
  vars.GetVariablesList(u"None", &list);
  EXPECT_EQ(list.Count(), 0);
  // The new entry goes to the end of its category, just before " B", and not to the end of the
  // whole list.
  vars.AddVariable(u"A", u"w", Variant(1));
  EXPECT_EQ(Names(vars), (std::vector<String>{u" A", u"x", u"y", u"w", u" B", u"z"}));
  // Names are unique across all categories and ignore case, so "X" finds the x under A and changes
  // its value there.
  vars.AddVariable(u"B", u"X", Variant(7));  // exists in A: replaced, not moved
  EXPECT_EQ(vars.GetVariable(u"x").AsInteger(), 7);
  EXPECT_EQ(vars.Count(), 6);
  vars.AddVariable(u"B", u"last", Variant(2));  // the last category: appended
  EXPECT_EQ(vars.Items(vars.Count() - 1)->Name(), u"last");
  // An unknown category is not created, and the variable is dropped without an error.
  vars.AddVariable(u"None", u"q", Variant(3));
  EXPECT_EQ(vars.IndexOf(u"q"), -1);
  EXPECT_EQ(vars.IndexOf(u"A"), -1) << "a category entry matches only with its blank";
  // Removes the category entry and its variables x, y and w together, leaving the next category
  // untouched.
  vars.DeleteCategory(u"A");
  EXPECT_EQ(Names(vars), (std::vector<String>{u" B", u"z", u"last"}));
  vars.DeleteVariable(u"Z");
  vars.DeleteVariable(u"nothing");
  EXPECT_EQ(Names(vars), (std::vector<String>{u" B", u"last"}));
}

// An empty name has no leading blank, so it does not start a category. Listing stops at it, while
// adding and deleting carry on to the next real category.
TEST(Variables, EmptyNamesCountAsVariables) {
  TfrxVariables vars;
  Fill(vars, {u"a", u"", u"b", u" C", u"", u"c", u" D"});
  TStringList list;
  vars.GetVariablesList(u"", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a"})) << "an empty name ends the list";
  vars.GetVariablesList(u"C", &list);
  EXPECT_EQ(list.Count(), 0);
  vars.AddVariable(u"C", u"n", Variant(1));
  // The new variable goes behind c, past the empty entry, because the end of C is where " D"
  // begins.
  EXPECT_EQ(Names(vars), (std::vector<String>{u"a", u"", u"b", u" C", u"", u"c", u"n", u" D"}));
  // Deletion covers the empty entry, c and n, although listing C showed nothing.
  vars.DeleteCategory(u"C");
  EXPECT_EQ(Names(vars), (std::vector<String>{u"a", u"", u"b", u" D"}));
}

TEST(Variables, SetAndGetIgnoreCaseAndArrayKeys) {
  TfrxVariables vars;
  vars.SetVariable(u"X", Variant(5));
  EXPECT_EQ(vars.Count(), 1);
  EXPECT_EQ(vars.GetVariable(u"x").AsInteger(), 5);
  vars.SetVariable(u"x", Variant(6));
  EXPECT_EQ(vars.Count(), 1);
  // A missing name reads as Null and does not raise.
  EXPECT_TRUE(vars.Variables(u"missing").IsNull());

  TfrxArray arr;
  // Array keys are compared as text without regard to case, so the number 10 is found again as
  // "10".
  arr.SetVariable(Variant(10), Variant(u"ten"));
  arr.SetVariable(Variant(u"Key"), Variant(1));
  EXPECT_EQ(arr.GetVariable(Variant(u"10")).AsString(), u"ten");
  EXPECT_EQ(arr.GetVariable(Variant(u"KEY")).AsInteger(), 1);
  // "key" matches the stored "Key" and replaces its value, so the count stays at 2.
  arr.SetVariable(Variant(u"key"), Variant(2));
  EXPECT_EQ(arr.Count(), 2);
  EXPECT_TRUE(arr.GetVariable(Variant(3.5)).IsNull());
}

// Numbers are written with the current decimal separator, so 0.05 becomes "0,05" under a comma.
// Loading does not convert values, so the text comes back exactly as it stands in the file.
TEST(Variables, FileRoundTripUnderTwoLocales) {
  const TFormatSettings saved = FormatSettings;
  for (Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    TfrxVariables vars;
    vars.Add()->SetName(u" Totals");
    vars.SetVariable(u"Discount", Variant(0.05));
    // A Null value leaves out the Value attribute altogether, which is how it can be read back as
    // Null instead of an empty text.
    vars.SetVariable(u"Nothing", Variant::Null());
    vars.SetVariable(u"Quote", Variant(u"a \"b\" <c>"));
    TMemoryStream s;
    vars.SaveToStream(&s);
    const std::string text = Text(s);
    const std::string num = sep == u'.' ? "0.05" : "0,05";
    EXPECT_NE(text.find("<variables>"), std::string::npos) << text;
    EXPECT_NE(text.find("<item Name=\" Totals\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<item Name=\"Discount\" Value=\"" + num + "\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<item Name=\"Nothing\"/>"), std::string::npos) << text;
    TfrxVariables back;
    back.LoadFromStream(&s);
    EXPECT_EQ(Names(back), Names(vars));
    EXPECT_TRUE(back.GetVariable(u"Nothing").IsNull());
    EXPECT_EQ(VarType(back.GetVariable(u"Discount")), varUString) << "values come back as texts";
    EXPECT_EQ(back.GetVariable(u"Discount").AsString(), Utf8ToString(num));
    EXPECT_EQ(back.GetVariable(u"Quote").AsString(), u"a \"b\" <c>");
    EXPECT_EQ(back.Errors()->Count(), 0);
  }
  // The separator is process-wide and has to be put back for later tests; a failed EXPECT above
  // still reaches this line.
  FormatSettings = saved;
}

// A well-formed file with another root loads as an empty list without an error. Root and item
// names ignore case, and child elements other than items are skipped, so the second text gives two
// entries. Broken or empty XML raises.
TEST(Variables, DamagedFiles) {
  struct Case {
    const char* text;
    Integer count;   // entries loaded, -1: the XML reader's error
    bool errors;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><style><item Name=\"a\"/></style>", 0, false},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><VARIABLES><item Name=\"a\"/><other/><ITEM Name=\"b\"/></VARIABLES>", 2, false},
      // An attribute no variable has is passed over.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><variables><item Nope=\"1\" Name=\"a\"/><item Name=\"b\"/></variables>", 2, false},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><variables><item Name=\"a", -1, false},
      {"", -1, false},
  };
  for (const Case& c : cases) {
    TfrxVariables vars;
    // An entry from before the load shows that loading replaces the list: a foreign root has to
    // bring the count down to 0.
    vars.SetVariable(u"old", Variant(1));
    TMemoryStream s;
    s.WriteBytes(c.text);
    s.SetPosition(0);
    // A failed load must raise, and nothing is checked about the list afterwards, so the case ends
    // here.
    if (c.count < 0) {
      EXPECT_THROW(vars.LoadFromStream(&s), Exception) << c.text;
      continue;
    }
    vars.LoadFromStream(&s);
    EXPECT_EQ(vars.Count(), c.count) << c.text;
    EXPECT_EQ(vars.Errors()->Count() > 0, c.errors) << c.text;
  }
  TfrxVariables vars;
  EXPECT_THROW(vars.LoadFromFile(u"/nonexistent/folder/x.fd3"), Exception);
}

// ---------------------------------------------------------------------------------------

class Styles : public ::testing::Test {
 protected:
  // Builds a report with one page, two text objects and two styles. The test framework makes a new
  // fixture for each test, so changes to the styles do not carry over. The page and the text
  // objects are created under the report, and the fixture does not delete them.
  void SetUp() override {
    page_ = new TfrxReportPage(&report_);
    page_->SetName(u"Page1");
    memo1_ = new TfrxMemoView(page_);
    memo1_->SetName(u"Memo1");
    memo2_ = new TfrxMemoView(page_);
    memo2_->SetName(u"Memo2");
    TfrxStyleItem* title = report_.Styles()->Add();
    title->SetName(u"Title");
    title->SetColor(clYellow);
    title->Font()->SetSize(20);
    title->Frame()->SetWidth(3);
    TfrxStyleItem* body = report_.Styles()->Add();
    body->SetName(u"Body");
    body->SetColor(clAqua);
  }
  TfrxReport report_{nullptr};
  TfrxReportPage* page_;
  TfrxMemoView* memo1_;
  TfrxMemoView* memo2_;
};

// A text object copies the look of its style when the name is set and keeps the name for later.
// Changes to a style reach the object through Apply.
TEST_F(Styles, TextObjectsTakeTheirStyleAndLoseARemovedOne) {
  // The lookup ignores case, but the object keeps the spelling it was given, as the check after
  // Apply shows.
  memo1_->SetStyle(u"title");
  EXPECT_EQ(memo1_->Color(), clYellow);
  EXPECT_EQ(memo1_->Font()->Size(), 20);
  EXPECT_DOUBLE_EQ(static_cast<double>(memo1_->Frame()->Width()), 3);
  memo2_->SetStyle(u"Body");
  memo2_->SetColor(clRed);
  report_.Styles()->Find(u"Title")->SetColor(clLime);
  // Deleting the item also takes it out of the report's list, so Apply no longer finds "Body".
  delete report_.Styles()->Find(u"Body");
  report_.Styles()->Apply();
  EXPECT_EQ(memo1_->Style(), u"title");
  EXPECT_EQ(memo1_->Color(), clLime);
  EXPECT_EQ(memo2_->Style(), u"") << "a style no longer present becomes empty";
  // Losing the style clears the name alone; the colour set by hand stays.
  EXPECT_EQ(memo2_->Color(), clRed);

  // The report's setter copies and applies.
  TfrxStyles other(nullptr);
  TfrxStyleItem* t = other.Add();
  t->SetName(u"Title");
  t->SetColor(clNavy);
  report_.SetStyles(&other);
  EXPECT_EQ(memo1_->Color(), clNavy);
  // Null empties the report's styles, and applying that clears the name on the object too.
  report_.SetStyles(nullptr);
  EXPECT_EQ(memo1_->Style(), u"");
}

TEST_F(Styles, StyleFileRoundTripAppliesOnLoad) {
  report_.Styles()->SetName(u"Mine");
  report_.Styles()->Find(u"Title")->Font()->SetStyle(TFontStyles{fsBold});
  TMemoryStream s;
  report_.Styles()->SaveToStream(&s);
  const std::string text = Text(s);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<style Name=\"Mine\">", 0), 0u)
      << text;
  // The font is stored by height: 20 points at 96 pixels per inch are 20 * 96 / 72 = 26.67,
  // rounded to 27 and written as negative. Loading turns it back into size 20.
  EXPECT_NE(text.find("Font.Height=\"-27\""), std::string::npos) << text;

  memo1_->SetStyle(u"Title");
  memo1_->SetColor(clRed);
  // Clear must not touch the text objects. If it dropped the style name of memo1, the load below
  // could not turn it yellow again.
  report_.Styles()->Clear();
  report_.Styles()->LoadFromStream(&s);
  EXPECT_EQ(report_.Styles()->Name(), u"Mine");
  ASSERT_EQ(report_.Styles()->Count(), 2);
  TfrxStyleItem* title = report_.Styles()->Items(0);
  EXPECT_EQ(title->Name(), u"Title");
  EXPECT_EQ(title->Color(), clYellow);
  EXPECT_EQ(title->Font()->Size(), 20);
  EXPECT_TRUE(title->Font()->Style().Contains(fsBold));
  EXPECT_DOUBLE_EQ(static_cast<double>(title->Frame()->Width()), 3);
  EXPECT_EQ(memo1_->Color(), clYellow) << "loading ends with Apply";
  TMemoryStream again;
  report_.Styles()->SaveToStream(&again);
  // Saving what was just loaded has to give the same bytes, which would expose a property lost or
  // changed on the way.
  EXPECT_EQ(Text(again), text);
}

TEST_F(Styles, UniqueNamesDuplicatesAndBadFiles) {
  TfrxStyles styles(nullptr);
  styles.Add()->SetName(u"Style1");
  styles.Add()->SetName(u"Style3");
  TfrxStyleItem* n = styles.Add();
  // Takes the lowest free number: Style1 and Style3 are in use, so the gap at 2 is filled.
  n->CreateUniqueName();
  EXPECT_EQ(n->Name(), u"Style2");
  // Names are unique without regard to case. The refused name leaves the old one in place.
  EXPECT_THROW(n->SetName(u"STYLE1"), Exception);
  EXPECT_EQ(n->Name(), u"Style2");

  // A style sheet root is not a style file and loads as empty without an error. In the second text
  // all three items are kept, and the problems are noted in Errors instead of stopping the load.
  struct Case {
    const char* text;
    Integer count;
    bool errors;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><stylesheet><style/></stylesheet>", 0, false},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><style><item Name=\"A\"/><item Name=\"a\"/><item Color=\"zz\" Name=\"B\"/></style>",
       3, true},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    s.WriteBytes(c.text);
    s.SetPosition(0);
    TfrxStyles st(nullptr);
    // An item added beforehand has to be gone after loading, or the counts would be one too high.
    st.Add();
    st.LoadFromStream(&s);
    EXPECT_EQ(st.Count(), c.count) << c.text;
    EXPECT_EQ(st.Errors()->Count() > 0, c.errors) << c.text;
  }
  TMemoryStream bad;
  bad.WriteBytes("<?xml version=\"1.0\"?><style");
  bad.SetPosition(0);
  // Cut-off XML raises, unlike a bad attribute value, which is merely recorded.
  EXPECT_THROW(styles.LoadFromStream(&bad), Exception);
}

// A sheet is a list of named style sets, each with its own items. Names are looked up without
// regard to case; a missing one gives -1 or null, whereas an index outside the range raises.
TEST_F(Styles, StyleSheetOperationsAndFile) {
  TfrxStyleSheet sheet;
  TfrxStyles* a = sheet.Add();
  a->SetName(u"Plain");
  a->Add()->SetName(u"Header");
  TfrxStyles* b = sheet.Add();
  b->SetName(u"Gray");
  b->Add()->SetName(u"Data");
  b->Items(0)->SetColor(clGray);
  EXPECT_EQ(sheet.Count(), 2);
  EXPECT_EQ(sheet.Find(u"GRAY"), b);
  EXPECT_EQ(sheet.IndexOf(u"plain"), 0);
  EXPECT_EQ(sheet.IndexOf(u"none"), -1);
  EXPECT_EQ(sheet.Find(u"none"), nullptr);
  TStringList list;
  sheet.GetList(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"Plain", u"Gray"}));
  EXPECT_THROW(sheet.Items(2), EListError);

  TMemoryStream s;
  sheet.SaveToStream(&s);
  const std::string text = Text(s);
  EXPECT_NE(text.find("<stylesheet>\r\n  <style Name=\"Plain\">"), std::string::npos) << text;
  TfrxStyleSheet back;
  back.LoadFromStream(&s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(1)->Name(), u"Gray");
  EXPECT_EQ(back.Items(1)->Items(0)->Color(), clGray);
  TMemoryStream again;
  back.SaveToStream(&again);
  EXPECT_EQ(Text(again), text);
  // Deleting the first set moves "Gray" down to index 0.
  back.Delete(0);
  EXPECT_EQ(back.Items(0)->Name(), u"Gray");
  back.Clear();
  EXPECT_EQ(back.Count(), 0);

  // A single style file read as a sheet: empty.
  TMemoryStream single;
  // This must come before the load below, because a belongs to the sheet whose contents that load
  // replaces.
  a->SaveToStream(&single);
  single.SetPosition(0);
  // The root here is a single style and not a style sheet, so the sheet loses its two sets and
  // gains none.
  sheet.LoadFromStream(&single);
  EXPECT_EQ(sheet.Count(), 0);
}

}  // namespace
