// The small forms the prepared pages rely on: an element's attribute text held in place up to
// 15 bytes and on the heap beyond, names shared between elements, flags and children kept
// beside the parent's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxXML.h"

namespace {

std::string Save(TfrxXMLDocument& Doc) {
  TMemoryStream ms;
  Doc.SaveToStream(&ms);
  return ms.Bytes();
}

}  // namespace

// Texts on both sides of the in-place limit, set whole and grown and shrunk attribute by
// attribute, read back exactly and written to the file as they stand.
TEST(frxCompactElements, AttributeTextAcrossTheInPlaceLimit) {
  for (size_t n : {0u, 1u, 14u, 15u, 16u, 17u, 40u, 5000u}) {
    TfrxXMLDocument doc;
    doc.Root()->SetName(u"r");
    TfrxXMLItem* e = doc.Root()->Add(u"e");
    const String value(n, u'x');
    const String text = n ? u"v=\"" + value + u"\"" : String();
    e->SetText(text);
    EXPECT_EQ(StringToUtf8(e->Text()), StringToUtf8(text)) << n;
    EXPECT_EQ(e->TextUtf8().size(), n ? n + 4 : 0) << n;
    EXPECT_EQ(StringToUtf8(e->Prop(u"v")), StringToUtf8(value)) << n;
    // Grown past the limit, then the first attribute changed in place.
    e->SetProp(u"w", u"0123456789");
    EXPECT_EQ(StringToUtf8(e->Prop(u"w")), "0123456789");
    EXPECT_EQ(StringToUtf8(e->Prop(u"v")), StringToUtf8(value));
    e->SetProp(u"v", u"y");
    const std::string grown = "v=\"y\" w=\"0123456789\"";
    EXPECT_EQ(StringToUtf8(e->Text()), n ? grown : "w=\"0123456789\" v=\"y\"") << n;
    // Set back to the text it had: in place again when it fits.
    e->SetText(text);
    EXPECT_EQ(StringToUtf8(e->Text()), StringToUtf8(text)) << n;
    const std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><r><e" +
                                 (n ? " " + StringToUtf8(text) : std::string()) + "/></r>";
    EXPECT_EQ(Save(doc), expected) << n;
    // A text set from its own bytes stays the same.
    e->SetTextUtf8(std::string(e->TextUtf8()));
    EXPECT_EQ(StringToUtf8(e->Text()), StringToUtf8(text)) << n;
  }
  // Text outside ASCII, short and long.
  TfrxXMLItem e;
  for (const String& t : {String(u"a=\"\u00e9\""), String(u"a=\"\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\"")}) {
    e.SetText(t);
    EXPECT_EQ(StringToUtf8(e.Text()), StringToUtf8(t));
  }
}

// Names: equal names of different elements, a name longer than the shared ones, renaming, and
// the empty name; each element keeps its own whatever happens to the others.
TEST(frxCompactElements, Names) {
  TfrxXMLItem root;
  const String longName(200, u'n');
  std::vector<TfrxXMLItem*> items;
  for (int i = 0; i < 3; ++i) items.push_back(root.Add(u"m" + IntToStr(i % 2)));
  items.push_back(root.Add(longName));
  items.push_back(root.Add(longName));
  items[0]->SetName(items[0]->Name());  // from itself
  EXPECT_EQ(StringToUtf8(items[0]->Name()), "m0");
  EXPECT_EQ(StringToUtf8(items[2]->Name()), "m0");
  items[3]->SetName(items[3]->Name());
  EXPECT_EQ(items[3]->Name(), longName);
  EXPECT_EQ(items[4]->Name(), longName);
  delete items[4];
  EXPECT_EQ(items[3]->Name(), longName);
  items[2]->SetName(String());
  EXPECT_TRUE(items[2]->Name().empty());
  EXPECT_EQ(StringToUtf8(items[0]->Name()), "m0");
  EXPECT_EQ(root.Find(u"M1"), 1);
  EXPECT_EQ(root.Find(longName), 3);
}

// Many children added, inserted and removed in every position, with flags and content on the
// parent that must survive the moves of its child list.
TEST(frxCompactElements, ChildrenAndFlags) {
  TfrxXMLItem root;
  root.SetModified(true);
  root.SetUnloadable(true);
  root.SetValue(u"content");
  root.ReserveChildren(3);
  std::vector<TfrxXMLItem*> expect;
  for (int i = 0; i < 1000; ++i) expect.push_back(root.Add(u"c" + IntToStr(i)));
  auto* front = new TfrxXMLItem;
  root.InsertItem(0, front);
  expect.insert(expect.begin(), front);
  for (int i = 999; i >= 0; i -= 7) {
    delete expect[size_t(i)];
    expect.erase(expect.begin() + i);
  }
  ASSERT_EQ(root.Count(), static_cast<Integer>(expect.size()));
  for (size_t i = 0; i < expect.size(); ++i) {
    EXPECT_EQ(root.Items(static_cast<Integer>(i)), expect[i]);
    EXPECT_EQ(expect[i]->Parent(), &root);
    EXPECT_TRUE(expect[i]->Loaded());
    EXPECT_FALSE(expect[i]->Modified());
  }
  EXPECT_TRUE(root.Modified());
  EXPECT_TRUE(root.Unloadable());
  EXPECT_EQ(StringToUtf8(root.Value()), "content");
  // Clearing an unloadable element marks it not loaded and keeps its content.
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  EXPECT_FALSE(root.Loaded());
  EXPECT_EQ(StringToUtf8(root.Value()), "content");
  EXPECT_THROW(root.Items(0), EListError);
  // A cleared element takes children again, round after round, with its rare parts kept;
  // the sanitizer build checks that no block is freed twice or lost on the way.
  int data = 0;
  root.SetData(&data);
  root.SetOffset(12345);
  for (int round = 0; round < 3; ++round) {
    root.ReserveChildren(round);
    for (int i = 0; i <= round * 5; ++i) root.Add(u"r" + IntToStr(i));
    ASSERT_EQ(root.Count(), round * 5 + 1);
    EXPECT_EQ(root.Items(round * 5)->Name(), u"r" + IntToStr(round * 5));
    EXPECT_EQ(root.Items(0)->Parent(), &root);
    root.Clear();
    EXPECT_EQ(root.Count(), 0);
    EXPECT_EQ(StringToUtf8(root.Value()), "content");
    EXPECT_EQ(root.Data(), &data);
    EXPECT_EQ(root.Offset(), 12345);
  }
  // Rare parts given to an element that has children already, and elements freed in every
  // state: with children and rare parts, with rare parts alone, with children alone.
  TfrxXMLItem* withBoth = root.Add(u"both");
  withBoth->Add(u"child");
  withBoth->SetValue(u"value");
  withBoth->Add(u"second");
  EXPECT_EQ(withBoth->Count(), 2);
  EXPECT_EQ(StringToUtf8(withBoth->Value()), "value");
  root.Add(u"rare")->SetOffset(7);
  root.Add(u"plain")->Add(u"child");
  EXPECT_EQ(root.Items(1)->Offset(), 7);
  delete withBoth;
  EXPECT_EQ(root.Count(), 2);
}
