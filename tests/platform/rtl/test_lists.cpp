/*
 * Pins down how TList, TObjectList, TStringList and the abstract TStrings behave: order after
 * edits, error messages, text and delimited forms, name=value access, sorting, events, ownership
 * and encodings. Each test builds its own lists and compares contents, positions or messages.
 * Ownership is checked through the global count of live objects, which includes the lists
 * themselves. Random tests compare a list with a plain vector or with its own round trip, and the
 * last part derives a minimal list to show what TStrings provides on top of a few overrides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/MessageOf.h"

using namespace std::string_literals;

namespace {
// A vector lets EXPECT_EQ compare and print the whole list at once.
std::vector<String> Items(const TStrings& l) { return l.ToVector(); }


// An empty object that tests attach to entries, recognise by its address, or count while it lives.
class Probe : public TObject {};
}  // namespace

// --- TList --------------------------------------------------------------------------------

TEST(TListTest, EditingOperationsKeepOrder) {
  // Only the addresses are used as list entries; the values are never read.
  int a, b, c, d;
  TList l;
  EXPECT_EQ(l.Add(&a), 0);
  EXPECT_EQ(l.Add(&b), 1);
  l.Insert(0, &c);  // c a b
  // An index equal to Count is allowed for Insert and appends.
  l.Insert(3, &d);  // c a b d
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.IndexOf(&b), 2);
  // Remove returns the index the entry had, or -1 when it is not in the list.
  EXPECT_EQ(l.Remove(&a), 1);  // c b d
  EXPECT_EQ(l.Remove(&a), -1);
  l.Exchange(0, 2);  // d b c
  // The target index applies to the list after the entry has been taken out: d leaves "d b c" and
  // lands at index 2 of "b c d".
  l.Move(0, 2);      // b c d
  EXPECT_EQ(l[0], &b);
  EXPECT_EQ(l[1], &c);
  EXPECT_EQ(l[2], &d);
  l.Delete(1);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Last(), &d);
  l.SetItems(0, nullptr);
  // Pack drops the null entries, so one of the two remains.
  l.Pack();
  EXPECT_EQ(l.Count(), 1);
}

TEST(TListTest, BadIndexRaisesListErrorWithIndex) {
  TList l;
  int x;
  l.Add(&x);
  EXPECT_EQ(MessageOf<EListError>([&] { l.Items(5); }), u"List index out of bounds (5)");
  EXPECT_EQ(MessageOf<EListError>([&] { l.Delete(-1); }), u"List index out of bounds (-1)");
  // With one entry Insert accepts 0 and 1, so 3 is out of range.
  EXPECT_EQ(MessageOf<EListError>([&] { l.Insert(3, &x); }), u"List index out of bounds (3)");
  EXPECT_THROW(l.Exchange(0, 1), EListError);
  // The refused calls must leave the list as it was.
  EXPECT_EQ(l.Count(), 1);
}

TEST(TListTest, SortUsesCallbackAndIsStable) {
  // The first number is the sort key, the second the original position, which makes the order of
  // equal keys visible.
  std::vector<std::pair<int, int>> v = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}};
  TList l;
  for (auto& p : v) l.Add(&p);
  l.Sort([](void* a, void* b) {
    // The sign of the difference gives the order; with keys this small the subtraction cannot
    // overflow.
    return static_cast<std::pair<int, int>*>(a)->first - static_cast<std::pair<int, int>*>(b)->first;
  });
  std::vector<int> order;
  for (int i = 0; i < l.Count(); ++i) order.push_back(l.ItemAs<std::pair<int, int>>(i)->second);
  // The keys come out as 1, 1, 2, 3, 3. Position 1 stays before 4 and 0 before 2, as stability
  // demands.
  EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
}

TEST(TListTest, ObjectListFreesOwnedObjects) {
  // The counter covers all TObject instances, so the test works with differences from this
  // starting value.
  std::size_t before = TObject::LiveObjectCount();
  {
    TObjectList l;
    // The starting value was taken before the list existed, and the list is counted as well.
    before += 1;  // the list itself
    l.Add(new Probe);
    l.Add(new Probe);
    l.Add(new Probe);
    l.Delete(0);
    EXPECT_EQ(TObject::LiveObjectCount(), before + 2);
    // Extract hands the object over without freeing it: the count stays the same, and the test
    // must delete it.
    TObject* kept = static_cast<TObject*>(l.Extract(l.Items(0)));
    EXPECT_EQ(TObject::LiveObjectCount(), before + 2);
    delete kept;
  }
  // Taking back the 1 added for the list gives the original count, so the last Probe was freed
  // along with the list.
  EXPECT_EQ(TObject::LiveObjectCount(), before - 1);
}

// --- TStringList: text ----------------------------------------------------------------------

TEST(TStringListTest, TextSplitsAtEveryLineBreakKind) {
  // A line break ends a line and does not open a new one: "a\r\n" is one line, "a\r\n\r\n" is two,
  // the second empty. CR followed by LF is one break, but LF followed by CR is two, hence two
  // empty lines for "\n\r".
  struct Case {
    String text;
    std::vector<String> lines;
  } cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\n\r\n", {u"a", u""}},
      {u"a\nb\n", {u"a", u"b"}},
      {u"a\rb", {u"a", u"b"}},
      {u"\r\n", {u""}},
      {u"\n\r", {u"", u""}},
      {u"a\n\nb", {u"a", u"", u"b"}},
  };
  for (auto& c : cases) {
    TStringList l;
    l.SetText(c.text);
    EXPECT_EQ(Items(l), c.lines) << StringToUtf8(c.text);
  }
}

TEST(TStringListTest, TextWithALineBreakOfItsOwn) {
  TStringList l;
  l.SetLineBreak(u";");
  // The double ';' gives an empty line, while the one at the end only closes the last line.
  l.SetText(u"[Form4.TfrxDesignerForm];Maximized=1;;EditAfterInsert=1;");
  EXPECT_EQ(Items(l), (std::vector<String>{u"[Form4.TfrxDesignerForm]", u"Maximized=1", u"", u"EditAfterInsert=1"}));
  EXPECT_EQ(l.Text(), u"[Form4.TfrxDesignerForm];Maximized=1;;EditAfterInsert=1;");
  l.SetText(u"a\r\nb");  // CR LF is no break now
  EXPECT_EQ(l.Count(), 1);
}

TEST(TStringListTest, TextEndsEveryLineWithCrLf) {
  TStringList l;
  EXPECT_EQ(l.Text(), u"");
  l.Add(u"a");
  l.Add(u"");
  l.Add(u"b");
  // The last line gets its CR LF too. Together with the reading rule above this lets empty lines
  // at the end survive a round trip.
  EXPECT_EQ(l.Text(), u"a\r\n\r\nb\r\n");
}

// --- TStringList: delimited text ------------------------------------------------------------

TEST(TStringListTest, CommaTextQuotesOnlyWhatNeedsIt) {
  // Each pair is checked in both directions. A list with one empty item is written as two quotes,
  // because empty text already stands for a list without items.
  struct Case {
    std::vector<String> items;
    String text;
  } cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"a", u"b"}, u"a,b"},
      {{u"a", u"", u"b"}, u"a,,b"},
      {{u"a b"}, u"\"a b\""},
      {{u"a,b"}, u"\"a,b\""},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"x\ty"}, u"\"x\ty\""},
      {{u"привет", u"мир"}, u"привет,мир"},
      {{u"a;b"}, u"a;b"},
  };
  for (auto& c : cases) {
    TStringList l;
    for (auto& s : c.items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.text);
    // And back again.
    TStringList r;
    r.SetCommaText(c.text);
    EXPECT_EQ(Items(r), c.items) << StringToUtf8(c.text);
  }
}

// Blanks and line breaks separate items outside quotes, but a comma at the end still opens a last
// empty item. A closing quote ends its item even without a separator, so "a" in quotes followed by
// b gives two items. A NUL ends the text: the explicit length 7 keeps it in the string, and "c,d"
// behind it is not read.
TEST(TStringListTest, CommaTextReadingRules) {
  struct Case {
    String text;
    std::vector<String> items;
  } cases[] = {
      {u"a b", {u"a", u"b"}},
      {u" a , b ", {u"a", u"b"}},
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"a,", {u"a", u""}},
      {u",", {u"", u""}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      {u"\"unclosed", {u"unclosed"}},
      {u"\"a\"b,c", {u"a", u"b", u"c"}},
      {u"   ", {}},
      {u"a\r\nb", {u"a", u"b"}},
      {String(u"a,b\0c,d", 7), {u"a", u"b"}},
      {String(u"\0", 1), {}},
  };
  for (auto& c : cases) {
    TStringList l;
    // An old entry shows that reading replaces the content instead of adding to it.
    l.Add(u"old");
    l.SetCommaText(c.text);
    EXPECT_EQ(Items(l), c.items) << StringToUtf8(c.text);
  }
}

TEST(TStringListTest, DelimitedTextWithOwnDelimiterQuoteAndStrictMode) {
  TStringList l;
  l.SetDelimiter(u';');
  l.SetQuoteChar(u'\'');
  // A blank still separates items next to the chosen ';', so "a b" becomes two. The quotes protect
  // the ';' in "c;d".
  l.SetDelimitedText(u"a b;'c;d';e");
  EXPECT_EQ(Items(l), (std::vector<String>{u"a", u"b", u"c;d", u"e"}));
  EXPECT_EQ(l.DelimitedText(), u"a;b;'c;d';e");

  l.SetStrictDelimiter(true);
  // In strict mode only the delimiter separates, and blanks belong to the items.
  l.SetDelimitedText(u" a b ; c");
  EXPECT_EQ(Items(l), (std::vector<String>{u" a b ", u" c"}));
  // Blanks no longer force quotes; the delimiter and the quote character still do.
  EXPECT_EQ(l.DelimitedText(), u" a b ; c");
  l.Clear();
  l.Add(u"x;y");
  l.Add(u"it's");
  // A quote character inside an item is doubled, so "it's" is written with two of them between the
  // outer quotes.
  EXPECT_EQ(l.DelimitedText(), u"'x;y';'it''s'");
  // CommaText ignores the list's own settings.
  EXPECT_EQ(l.CommaText(), u"x;y,it's");
}

// --- TStringList: names and values ------------------------------------------------------------

TEST(TStringListTest, NamesAndValues) {
  TStringList l;
  l.SetText(u"a=1\r\nb=2=3\r\nnoval\r\nc=\r\n");
  EXPECT_EQ(l.Values(u"B"), u"2=3");  // the first '=' splits; names ignore case
  EXPECT_EQ(l.Values(u"c"), u"");
  EXPECT_EQ(l.Values(u"missing"), u"");
  EXPECT_EQ(l.Names(1), u"b");
  // An entry without the separator has no name, so it is not found by name either, even under its
  // full text.
  EXPECT_EQ(l.Names(2), u"");
  EXPECT_EQ(l.ValueFromIndex(1), u"2=3");
  EXPECT_EQ(l.ValueFromIndex(2), u"");
  EXPECT_EQ(l.IndexOfName(u"C"), 3);
  EXPECT_EQ(l.IndexOfName(u"noval"), -1);

  l.SetValues(u"a", u"9");
  EXPECT_EQ(l[0], u"a=9");
  // Setting a name that is not there appends a new entry.
  l.SetValues(u"new", u"x");
  EXPECT_EQ(l[l.Count() - 1], u"new=x");
  l.SetValues(u"A", u"");  // empty value deletes
  EXPECT_EQ(l.IndexOfName(u"a"), -1);
  // The entry for "a" was deleted just above, so index 0 is now the one for "b".
  l.SetValueFromIndex(0, u"7");
  EXPECT_EQ(l[0], u"b=7");

  // The separator is looked for when a value is asked for, so an entry such as "k:v" splits at ':'
  // from here on.
  l.SetNameValueSeparator(u':');
  l.Add(u"k:v");
  EXPECT_EQ(l.Values(u"k"), u"v");
}

// --- TStringList: sorting and duplicates ------------------------------------------------------

TEST(TStringListTest, SortedListPlacesAndFindsIgnoringCase) {
  TStringList l;
  l.SetSorted(true);
  EXPECT_EQ(l.Add(u"b"), 0);
  // On a sorted list Add returns the place the entry was given: "A" goes in front of "b" and gets
  // 0.
  EXPECT_EQ(l.Add(u"A"), 0);
  EXPECT_EQ(l.Add(u"c"), 2);
  EXPECT_EQ(Items(l), (std::vector<String>{u"A", u"b", u"c"}));
  EXPECT_EQ(l.IndexOf(u"B"), 1);
  Integer i = -1;
  EXPECT_FALSE(l.Find(u"bb", i));
  // When the text is missing, the index tells where it would belong: "bb" fits between "b" at 1
  // and "c" at 2.
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(l.Find(u"C", i));
  EXPECT_EQ(i, 2);
}

TEST(TStringListTest, DuplicatesIgnoreAcceptError) {
  TStringList l;
  l.SetSorted(true);
  l.Add(u"x");
  l.Add(u"y");
  EXPECT_EQ(l.Add(u"X"), 0);  // dupIgnore: index of the one present
  EXPECT_EQ(l.Count(), 2);

  l.SetDuplicates(dupError);
  EXPECT_EQ(MessageOf<EStringListError>([&] { l.Add(u"Y"); }), u"String list does not allow duplicates");
  // The refused entry must not have been added.
  EXPECT_EQ(l.Count(), 2);

  l.SetDuplicates(dupAccept);
  l.Add(u"Y");
  EXPECT_EQ(l.Count(), 3);
  Integer i;
  EXPECT_TRUE(l.Find(u"y", i));
  // The list is now x, Y, y. The new "Y" went in front, and Find returns the first of the two.
  EXPECT_EQ(i, 1);  // the first of equal entries

  // An accepted duplicate goes in front of the equal entries, so a lookup finds the newest.
  Probe older, newer;
  TStringList items;
  items.SetSorted(true);
  items.SetDuplicates(dupAccept);
  items.AddObject(u"b", nullptr);
  items.AddObject(u"name", &older);
  items.AddObject(u"NAME", &newer);
  items.AddObject(u"a", nullptr);
  // The entries are now a, b, NAME, name, so the lookup stops at index 2 with the newer object.
  EXPECT_EQ(items.Objects(items.IndexOf(u"Name")), &newer);
  EXPECT_EQ(items.Objects(2), &newer);
  EXPECT_EQ(items.Objects(3), &older);

  // Duplicates does not matter for an unsorted list.
  TStringList u;
  u.SetDuplicates(dupError);
  u.Add(u"a");
  u.Add(u"a");
  EXPECT_EQ(u.Count(), 2);
}

TEST(TStringListTest, CaseSensitiveListsCompareWithCase) {
  TStringList l;
  l.SetCaseSensitive(true);
  l.Add(u"abc");
  EXPECT_EQ(l.IndexOf(u"ABC"), -1);
  l.SetCaseSensitive(false);
  EXPECT_EQ(l.IndexOf(u"ABC"), 0);

  TStringList s;
  s.SetCaseSensitive(true);
  s.SetSorted(true);
  s.SetDuplicates(dupError);
  s.Add(u"b");
  s.Add(u"B");  // different with case: accepted
  s.Add(u"a");
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s[0], u"a");
  // The comparison is strict because with case taken into account no two entries are equal.
  for (Integer k = 1; k < s.Count(); ++k) EXPECT_LT(AnsiCompareStr(s[k - 1], s[k]), 0);
}

TEST(TStringListTest, SortingUsesTheLanguageAwareComparison) {
  TStringList l;
  for (const char16_t* s : {u"яблоко", u"Арбуз", u"banana", u"Apple", u"ёж", u"Жук"}) l.Add(s);
  l.Sort();
  // Comparing neighbours checks the order without writing down where the comparison puts each
  // Cyrillic letter.
  for (Integer k = 1; k < l.Count(); ++k) EXPECT_LE(AnsiCompareText(l[k - 1], l[k]), 0) << k;
  EXPECT_EQ(l[0], u"Apple");
}

TEST(TStringListTest, ObjectsTravelWithTheirStrings) {
  // These objects live on the stack, which works because this list does not own what it holds.
  Probe p1, p2, p3;
  TStringList l;
  l.AddObject(u"c", &p3);
  l.AddObject(u"a", &p1);
  l.AddObject(u"b", &p2);
  l.Sort();
  EXPECT_EQ(l.Objects(0), &p1);
  EXPECT_EQ(l.Objects(2), &p3);
  l.Exchange(0, 2);
  EXPECT_EQ(l.Objects(0), &p3);
  l.Move(0, 1);  // b c a
  EXPECT_EQ(l.IndexOfObject(&p3), 1);
  EXPECT_EQ(l[1], u"c");
}

TEST(TStringListTest, SortedListRefusesPositionalChangesWithoutLosingEntries) {
  TStringList l;
  l.Add(u"b");
  l.Add(u"a");
  // Turning sorting on puts the existing entries in order at once.
  l.SetSorted(true);
  EXPECT_EQ(Items(l), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(MessageOf<EStringListError>([&] { l.Insert(0, u"z"); }), u"Operation not allowed on sorted list");
  EXPECT_THROW(l.SetStrings(0, u"z"), EStringListError);
  EXPECT_THROW(l.Move(0, 1), EStringListError);
  // Each refusal must come before anything is removed, or the entry would be lost.
  EXPECT_EQ(Items(l), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(MessageOf<EStringListError>([&] { l.Strings(2); }), u"List index out of bounds (2)");
}

TEST(TStringListTest, CustomSortByCallback) {
  TStringList l;
  l.SetCommaText(u"ccc,a,bb,dddd");
  l.CustomSort([](TStringList* list, Integer a, Integer b) {
    // Longest first: comparing "a" with "bb" gives 2 - 1 = 1, and a positive result places the
    // second text ahead. The casts are needed because the sizes are unsigned and their difference
    // could not become negative.
    return static_cast<Integer>(list->StringRef(b).size()) - static_cast<Integer>(list->StringRef(a).size());
  });
  EXPECT_EQ(l.CommaText(), u"dddd,ccc,bb,a");
}

TEST(TStringListTest, ChangeEventsFireOncePerUpdate) {
  TStringList l;
  int changes = 0, changing = 0;
  l.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &l);
    ++changes;
  });
  l.SetOnChanging([&](TObject*) { ++changing; });
  l.Add(u"a");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changing, 1);
  // Between BeginUpdate and EndUpdate the three edits count as one: each event fires once for the
  // group, and OnChange waits for EndUpdate.
  l.BeginUpdate();
  l.Add(u"b");
  l.Add(u"c");
  l.Delete(0);
  EXPECT_EQ(changes, 1);
  l.EndUpdate();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changing, 2);
  l.SetCommaText(u"x,y,z");  // one replacement, one notification
  EXPECT_EQ(changes, 3);
  // An unset event does nothing.
  l.SetOnChange(nullptr);
  l.Add(u"q");
  EXPECT_EQ(changes, 3);
}

TEST(TStringListTest, OwnsObjectsFreesOnDeleteClearAndDestroy) {
  std::size_t before = TObject::LiveObjectCount();
  {
    // With true the list frees an attached object when its entry is deleted, on Clear and when it
    // is destroyed itself.
    TStringList l(true);
    before += 1;  // the list itself
    l.AddObject(u"a", new Probe);
    l.AddObject(u"b", new Probe);
    l.AddObject(u"c", new Probe);
    l.Delete(0);
    EXPECT_EQ(TObject::LiveObjectCount(), before + 2);
    l.Clear();
    EXPECT_EQ(TObject::LiveObjectCount(), before);
    // This last object is left for the destructor of the list.
    l.AddObject(u"d", new Probe);
  }
  EXPECT_EQ(TObject::LiveObjectCount(), before - 1);
}

TEST(TStringListTest, AssignAddStringsAndEquals) {
  TStringList a;
  a.SetCommaText(u"x,y");
  a.SetSorted(true);
  a.SetDelimiter(u';');
  TStringList b;
  // Assign copies the settings along with the entries, as the two checks after Equals show.
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_TRUE(b.Sorted());
  EXPECT_EQ(b.Delimiter(), u';');
  b.AddStrings(&b);  // adding a list to itself doubles it... but sorted dupIgnore keeps two
  EXPECT_EQ(b.Count(), 2);
  TStringList c;
  c.AddStrings(&a);
  // Adding a list to itself must stop after the original two entries and not follow its own
  // growth.
  c.AddStrings(&c);
  EXPECT_EQ(c.CommaText(), u"x,y,x,y");
  EXPECT_FALSE(c.Equals(&a));
}

TEST(TStringListTest, SortsManyEntries) {
  std::mt19937 rng(42);
  TStringList l;
  for (int i = 0; i < 100000; ++i) l.Add(IntToStr(static_cast<Int64>(rng() % 1000000)));
  l.Sort();
  // ASSERT ends the test at the first wrong pair, which avoids a flood of messages from 100000
  // entries.
  for (Integer k = 1; k < l.Count(); ++k) ASSERT_LE(AnsiCompareText(l.StringRef(k - 1), l.StringRef(k)), 0);
  l.SetSorted(true);
  // The numbers can repeat, so the lookup may find an equal entry at an index other than 500.
  EXPECT_GE(l.IndexOf(l[500]), 0);
}

// --- loading and saving -----------------------------------------------------------------------

TEST(TStringListTest, LoadDetectsEncodingByBom) {
  // The suffix s on the second case keeps the NUL byte of the UTF-16 text, which would otherwise
  // end the string.
  struct Case {
    std::string bytes;
    std::vector<String> lines;
  } cases[] = {
      {"\xEF\xBB\xBF\xD0\xB4\xD0\xB0\r\nno", {u"да", u"no"}},
      {"\xFF\xFE\x34\x04\x30\x04\n\x00"s, {u"да"}},
      {"\xFE\xFF\x04\x34\x04\x30", {u"да"}},
      {"\xD0\xB4\xD0\xB0", {u"да"}},  // valid UTF-8 without BOM
      {"plain", {u"plain"}},
  };
  for (auto& c : cases) {
    TMemoryStream ms;
    ms.WriteBytes(c.bytes);
    // Writing leaves the position at the end, so the stream is rewound before loading.
    ms.SetPosition(0);
    TStringList l;
    l.LoadFromStream(&ms);
    EXPECT_EQ(Items(l), c.lines);
  }
}

TEST(TStringListTest, LoadFallsBackToTheAnsiCodePage) {
  Word old = GetACP();
  SetACP(1251);
  TMemoryStream ms;
  // These bytes are not valid UTF-8, which is what makes the loader turn to the ANSI code page.
  ms.WriteBytes("\xE4\xE0\r\n\xCF\xF0\xE8\xE2\xE5\xF2");  // "да", "Привет" in cp1251
  ms.SetPosition(0);
  TStringList l;
  l.LoadFromStream(&ms);
  // The code page is put back before the check, so a failure cannot leave 1251 set.
  SetACP(old);
  EXPECT_EQ(Items(l), (std::vector<String>{u"да", u"Привет"}));
}

TEST(TStringListTest, SaveAndLoadFileRoundTrip) {
  String name = GetTempFileName(String(), u"lst");
  TStringList l;
  l.SetText(u"один\r\ntwo\r\n\r\nthree");
  for (TTextEncoding e : {TTextEncoding::Default, TTextEncoding::UTF8, TTextEncoding::Unicode,
                          TTextEncoding::BigEndianUnicode}) {
    l.SaveToFile(name, e);
    TStringList r;
    // No encoding is passed here, so the loader must recognise each of the four forms from the
    // file itself.
    r.LoadFromFile(name);
    EXPECT_TRUE(r.Equals(&l));
  }
  DeleteFile(name);
  TStringList m;
  EXPECT_THROW(m.LoadFromFile(name), EFOpenError);
}

TEST(TStringListTest, LongListsStayConsistentUnderRandomEdits) {
  std::mt19937 rng(3);
  TStringList l;
  // The reference: every edit is done on this vector as well, and the two must stay equal.
  std::vector<String> ref;
  for (int step = 0; step < 30000; ++step) {
    Integer n = static_cast<Integer>(ref.size());
    // Values 0 to 4 insert, 5 and 6 delete, 7 moves, 8 exchanges and 9 replaces. Inserts outnumber
    // deletes, so the list grows over the run.
    unsigned op = rng() % 10;
    String s = IntToStr(static_cast<Int64>(step));
    // Forcing an insert below two entries also keeps the "% n" in the other branches from dividing
    // by zero.
    if (op < 5 || n < 2) {
      Integer at = static_cast<Integer>(rng() % (n + 1));
      l.Insert(at, s);
      ref.insert(ref.begin() + at, s);
    } else if (op < 7) {
      Integer at = static_cast<Integer>(rng() % n);
      l.Delete(at);
      ref.erase(ref.begin() + at);
    } else if (op == 7) {
      Integer a = static_cast<Integer>(rng() % n), b = static_cast<Integer>(rng() % n);
      l.Move(a, b);
      String t = ref[a];
      ref.erase(ref.begin() + a);
      // After the erase the vector has n - 1 entries, so b = n - 1 inserts at its end, matching
      // Move.
      ref.insert(ref.begin() + b, t);
    } else if (op == 8) {
      Integer a = static_cast<Integer>(rng() % n), b = static_cast<Integer>(rng() % n);
      l.Exchange(a, b);
      std::swap(ref[a], ref[b]);
    } else {
      Integer a = static_cast<Integer>(rng() % n);
      l.SetStrings(a, s);
      ref[a] = s;
    }
    // Comparing the whole list at every step would be slow, so it is done every 5000 steps and
    // once after the loop.
    if (step % 5000 == 0) {
      ASSERT_EQ(l.ToVector(), ref) << step;
    }
  }
  ASSERT_EQ(l.ToVector(), ref);
  // Sorting and then adding through the sorted path agrees with a sorted reference.
  l.SetSorted(true);
  l.SetDuplicates(dupAccept);
  for (int i = 0; i < 5000; ++i) l.Add(IntToStr(static_cast<Int64>(rng() % 100000)));
  for (Integer k = 1; k < l.Count(); ++k) ASSERT_LE(AnsiCompareText(l.StringRef(k - 1), l.StringRef(k)), 0);
  while (l.Count() > 0) l.Delete(static_cast<Integer>(rng() % l.Count()));
  // After all entries were deleted in random order the list must still accept new ones.
  l.Add(u"again");
  EXPECT_EQ(l.Text(), u"again\r\n");
}

TEST(TStringListTest, DelimitedTextRoundTripsAnyList) {
  std::mt19937 rng(11);
  const Char alphabet[] = {u',', u'"', u' ', u'\t', u'a', u';', u'\'', u'\r', u'я', u'\0'};
  for (int round = 0; round < 3000; ++round) {
    // Odd rounds are strict and every third round uses ';', so both modes meet both delimiters.
    bool strict = round % 2 == 1;
    TStringList l;
    l.SetStrictDelimiter(strict);
    l.SetDelimiter(round % 3 == 0 ? u';' : u',');
    int items = static_cast<int>(rng() % 5);
    for (int i = 0; i < items; ++i) {
      String s;
      int len = static_cast<int>(rng() % 5);
      // "% 9" leaves out the last character of the alphabet, the NUL. An item containing one could
      // not come back, because a NUL ends the text when reading.
      for (int k = 0; k < len; ++k) s += alphabet[rng() % 9];  // no NUL in items
      l.Add(s);
    }
    TStringList r;
    r.SetStrictDelimiter(strict);
    // The reader needs the same delimiter and mode as the writer, or the text would split
    // elsewhere.
    r.SetDelimiter(l.Delimiter());
    r.SetDelimitedText(l.DelimitedText());
    ASSERT_EQ(r.ToVector(), l.ToVector()) << StringToUtf8(l.DelimitedText());
    if (!strict) {
      r.SetCommaText(l.CommaText());
      ASSERT_EQ(r.ToVector(), l.ToVector());
    }
    // Any text at all reads without hanging or crashing, NUL characters included.
    String junk;
    for (int k = 0; k < 12; ++k) junk += alphabet[rng() % 10];
    r.SetDelimitedText(junk);
    r.SetCommaText(junk);
  }
}

TEST(TStringListTest, ListsAndStreamsCanBeCreatedByClass) {
  for (TClass c : {TStringList::StaticClass(), TList::StaticClass(), TMemoryStream::StaticClass()}) {
    ASSERT_NE(c->Factory, nullptr) << StringToUtf8(c->Name);
    // The factory returns a new object that belongs to the caller.
    std::unique_ptr<TObject> o(c->Factory(nullptr));
    EXPECT_EQ(o->ClassName(), String(c->Name));
  }
  std::unique_ptr<TObject> o(TStringList::StaticClass()->Factory(nullptr));
  // A list made through the factory does not own its objects.
  EXPECT_FALSE(static_cast<TStringList*>(o.get())->OwnsObjects());
  EXPECT_EQ(TStrings::StaticClass()->Factory, nullptr);  // abstract
}

namespace {
// The least a list of strings must implement; everything else comes from TStrings.
class MinimalStrings : public TStrings {
 public:
  void Clear() override { FItems.clear(); }
  // Index is not checked here, so callers must pass one from 0 to Count - 1; the getters use at(),
  // which throws on a bad index.
  void Delete(Integer Index) override { FItems.erase(FItems.begin() + Index); }
  void Insert(Integer Index, const String& S) override { FItems.insert(FItems.begin() + Index, {S, nullptr}); }

 protected:
  String Get(Integer Index) const override { return FItems.at(Index).first; }
  Integer GetCount() const override { return static_cast<Integer>(FItems.size()); }
  TObject* GetObject(Integer Index) const override { return FItems.at(Index).second; }
  void PutObject(Integer Index, TObject* AObject) override { FItems.at(Index).second = AObject; }

 private:
  // Text and object share one pair, so inserting or deleting an entry cannot separate them.
  std::vector<std::pair<String, TObject*>> FItems;
};
}  // namespace

TEST(TStringsTest, EverythingWorksOnTopOfTheAbstractPart) {
  Probe p;
  MinimalStrings s;
  s.SetText(u"b=2\r\na=1\r\nc");
  s.AddObject(u"d", &p);
  EXPECT_EQ(s.CommaText(), u"b=2,a=1,c,d");
  EXPECT_EQ(s.Values(u"A"), u"1");
  s.SetValues(u"a", u"9");
  EXPECT_EQ(s[1], u"a=9");
  s.SetStrings(3, u"D");  // replaces the text, keeps the object
  EXPECT_EQ(s.Objects(3), &p);
  s.Move(3, 0);
  // After the move the order is D, b=2, a=9, c, and the object came along with its text.
  EXPECT_EQ(s.IndexOfObject(&p), 0);
  s.Exchange(0, 3);
  EXPECT_EQ(s.CommaText(), u"c,b=2,a=9,D");
  EXPECT_EQ(s.IndexOf(u"d"), 3);
  // With four entries the last valid target is 3. The count below shows that the entry was not
  // taken out before the refusal.
  EXPECT_THROW(s.Move(0, 4), EStringListError);
  EXPECT_EQ(s.Count(), 4);
  TStringList copy;
  copy.Assign(&s);
  EXPECT_TRUE(copy.Equals(&s));
  EXPECT_EQ(copy.Objects(3), &p);
  // Assign works in both directions, between a TStringList and a list that knows only the abstract
  // part.
  s.Assign(&copy);
  EXPECT_TRUE(s.Equals(&copy));
}
