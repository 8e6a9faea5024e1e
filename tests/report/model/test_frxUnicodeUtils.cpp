/*
 * Checks the wide string list and the charset conversions by comparing exact results, bytes and
 * exceptions. The list tests follow text from splitting through index access and copying to
 * streams and files, where saved UTF-16 has to load back into the same lines. Stored properties
 * are driven through small filer subclasses, which pass the list's own callbacks to a real writer
 * and reader. The conversion tests look up charset numbers and translate short byte strings; one
 * of them changes the process-wide code pages and puts them back.
 */
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "report/model/frxUnicodeUtils.h"

// A break ends a line rather than separating two, so a final break adds no empty line and a lone
// CR LF gives exactly one. CR LF counts as one break, while CR CR counts as two and leaves an
// empty line between a and b.
TEST(frxWideStrings, TextSplitsAtLineBreaks) {
  struct Case {
    const char16_t* text;
    std::vector<String> lines;
  } cases[] = {
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
      {u"a\nb", {u"a", u"b"}},
      {u"one\u2028two", {u"one", u"two"}},
      {u"a\r\n\u2028b", {u"a", u"b"}},  // CR, LF and one U+2028 end one line
      {u"", {}},
      {u"\r\n", {u""}},
      {u"x", {u"x"}},
  };
  for (const auto& c : cases) {
    TfrxWideStrings l;
    l.SetText(c.text);
    EXPECT_EQ(l.ToVector(), c.lines) << StringToUtf8(c.text);
  }
  TfrxWideStrings l;
  l.SetText(u"a\r\nb\r\n");
  // Text puts CR LF after the last line too, so this input comes back unchanged.
  EXPECT_EQ(l.Text(), u"a\r\nb\r\n");
}

// Reads outside the range give an empty string or null and SetObjects ignores such an index, but
// Insert, SetStrings and Delete raise. The checks build on one another, so the order of the calls
// matters.
TEST(frxWideStrings, IndexRules) {
  TfrxWideStrings l;
  l.Add(u"a");
  l.Add(u"b");
  EXPECT_EQ(l.Strings(5), u"");
  EXPECT_EQ(l.Strings(-1), u"");
  EXPECT_EQ(l.Objects(5), nullptr);
  l.SetObjects(7, &l);  // outside: nothing happens

  // Insert inserts (before the index), appends at the count, refuses anything else.
  l.Insert(0, u"first");
  EXPECT_EQ(l.ToVector(), (std::vector<String>{u"first", u"a", u"b"}));
  // The list holds three lines here, so index 3 equals the count and appends.
  l.Insert(3, u"last");
  EXPECT_EQ(l.ToVector(), (std::vector<String>{u"first", u"a", u"b", u"last"}));
  try {
    l.Insert(9, u"x");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Wide String Out of Bounds");
  }
  EXPECT_THROW(l.Insert(-1, u"x"), Exception);

  // Put replaces (keeping the object), appends at the count.
  l.SetObjects(1, &l);
  l.SetStrings(1, u"A");
  EXPECT_EQ(l.Strings(1), u"A");
  EXPECT_EQ(l.Objects(1), &l);
  // With four lines, index 4 is the count and appends; index 9 below leaves a gap and raises.
  l.SetStrings(4, u"appended");
  EXPECT_EQ(l.Count(), 5);
  EXPECT_THROW(l.SetStrings(9, u"x"), Exception);

  EXPECT_EQ(l.IndexOf(u"A"), 1);
  EXPECT_EQ(l.IndexOf(u"a"), -1);  // case-sensitive
  // Removing "first" moves "A" from index 1 to 0.
  l.Delete(0);
  EXPECT_EQ(l.Strings(0), u"A");
  EXPECT_THROW(l.Delete(10), EStringListError);
}

// Assign and AssignTo replace what the target held, so "old" and "gone" must disappear. Object
// pointers travel with their lines; the list's own address serves merely as a recognisable
// pointer.
TEST(frxWideStrings, AssignBothWays) {
  TStringList plain;
  plain.AddObject(u"x", &plain);
  plain.Add(u"y");
  TfrxWideStrings w;
  w.Add(u"old");
  w.Assign(&plain);
  EXPECT_EQ(w.ToVector(), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(w.Objects(0), &plain);
  TfrxWideStrings w2;
  w2.Assign(&w);
  EXPECT_EQ(w2.ToVector(), w.ToVector());
  TStringList back;
  back.Add(u"gone");
  w.AssignTo(&back);
  EXPECT_EQ(back.ToVector(), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(back.Objects(0), &plain);
}

TEST(frxWideStrings, StreamsAreUtf16WithoutMark) {
  TfrxWideStrings l;
  l.SetText(u"Привет\r\nabc");
  TMemoryStream ms;
  l.SaveToStream(&ms);
  std::string bytes = ms.Bytes();
  // 13 UTF-16 units of 2 bytes make 26: six letters, CR LF, three letters and the CR LF that
  // saving adds after the last line.
  ASSERT_EQ(bytes.size(), (6 + 2 + 3 + 2) * 2u);
  EXPECT_EQ(bytes[0], '\x1F');  // П = U+041F, little-endian, no mark
  EXPECT_EQ(bytes[1], '\x04');
  ms.SetPosition(0);
  TfrxWideStrings w;
  w.LoadFromWStream(&ms);
  EXPECT_EQ(w.ToVector(), l.ToVector());

  // With the FF FE mark the rest is UTF-16LE; without it UTF-8 text is read.
  TMemoryStream marked;
  // The literal is in two pieces because a hex escape would otherwise swallow the following "a".
  // The length is passed explicitly since the data contains zero bytes.
  marked.WriteBuffer("\xFF\xFE" "a\0b\0", 6);
  marked.SetPosition(0);
  w.LoadFromStream(&marked);
  EXPECT_EQ(w.Text(), u"ab\r\n");
  TStringStream utf8(AnsiString("x\r\n\xD0\xAF"));
  w.LoadFromStream(&utf8);
  EXPECT_EQ(w.ToVector(), (std::vector<String>{u"x", u"Я"}));

  // What the list saves, it loads back: from a stream and from a file.
  ms.SetPosition(0);
  // These bytes carry no mark, so LoadFromStream has to tell UTF-16 from UTF-8 by the content
  // itself.
  w.LoadFromStream(&ms);
  EXPECT_EQ(w.ToVector(), l.ToVector());
  String file = GetTempFileName(String(), u"frxws");
  TfrxWideStrings latin;
  // The harder case for that decision: UTF-16 of plain ASCII has a zero in every second byte and
  // is also valid UTF-8. The empty middle line must survive as well.
  latin.SetText(u"plain\r\n\r\nascii");
  latin.SaveToFile(file);
  w.LoadFromFile(file);
  DeleteFile(file);
  EXPECT_EQ(w.ToVector(), latin.ToVector());
}

TEST(frxWideStrings, DefinedPropertiesWriteUtf8WAndReadAllThree) {
  // The list is written as "UTF8W" and read back by a reader through the same declaration.
  TfrxWideStrings l;
  l.Add(u"línea 1");
  l.Add(u"two");
  TMemoryStream ms;
  std::vector<String> names;
  {
    // The inner block destroys the writer before the stream is rewound and handed to the reader.
    TWriter w(&ms);
    // Records each declared name with + or - for HasData and runs the write callback directly on
    // W, so the stream receives the bare value without a property name.
    struct Spy : TFiler {
      std::vector<String>* Names;
      TWriter* W;
      Spy(std::vector<String>* n, TWriter* w) : TFiler(nullptr), Names(n), W(w) {}
      void DefineProperty(const String& Name, TReaderProc, TWriterProc WriteData, bool HasData) override {
        Names->push_back(Name + (HasData ? u"+" : u"-"));
        if (HasData && WriteData) WriteData(W);
      }
      void DefineBinaryProperty(const String&, TStreamProc, TStreamProc, bool) override {}
    } spy(&names, &w);
    l.DefineProperties(&spy);
  }
  // All three names are declared, but UTF8W alone has data to write; the other two are declared
  // without any.
  EXPECT_EQ(names, (std::vector<String>{u"Strings-", u"UTF8-", u"UTF8W+"}));
  ms.SetPosition(0);
  TReader r(&ms);
  // Runs the read callback of the wanted name and no other, because the stream holds that one
  // value and a second callback would read past it.
  struct ReadSpy : TFiler {
    TReader* R;
    String Want;
    explicit ReadSpy(TReader* r, String want) : TFiler(nullptr), R(r), Want(std::move(want)) {}
    void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc, bool) override {
      if (Name == Want) ReadData(R);
    }
    void DefineBinaryProperty(const String&, TStreamProc, TStreamProc, bool) override {}
  } rs(&r, u"UTF8W");
  TfrxWideStrings back;
  back.DefineProperties(&rs);
  EXPECT_EQ(back.ToVector(), l.ToVector());

  TfrxWideStrings empty;
  names.clear();
  struct Names : TFiler {
    std::vector<String>* N;
    explicit Names(std::vector<String>* n) : TFiler(nullptr), N(n) {}
    void DefineProperty(const String& Name, TReaderProc, TWriterProc, bool HasData) override {
      if (HasData) N->push_back(Name);
    }
    void DefineBinaryProperty(const String&, TStreamProc, TStreamProc, bool) override {}
  } nm(&names);
  empty.DefineProperties(&nm);
  // An empty list reports no data under any of the names, so nothing would be written for it.
  EXPECT_TRUE(names.empty());
}

TEST(frxCodePages, CharsetTables) {
  EXPECT_EQ(CodePageOfCharset(204), 1251);
  // Charset 1 follows the current ANSI code page, hence a comparison with GetACP() instead of a
  // constant.
  EXPECT_EQ(CodePageOfCharset(1), GetACP());
  EXPECT_EQ(CodePageOfCharset(77), 2);
  EXPECT_EQ(CodePageOfCharset(255), 1);
  EXPECT_EQ(CodePageOfCharset(0), 1252);
  EXPECT_EQ(CodePageOfCharset(238), 1250);
  // A charset missing from the table raises instead of falling back to a default page.
  EXPECT_THROW(CodePageOfCharset(99), EOSError);

  struct L {
    Integer charset, locale;
  } locales[] = {{128, 1041}, {129, 1042}, {130, 2066}, {134, 2052}, {136, 3076}, {161, 1032}, {162, 1055},
                 {163, 1066}, {177, 1037}, {178, 13313}, {186, 1061}, {204, 1049}, {222, 1054}, {238, 1029}};
  for (const auto& l : locales) EXPECT_EQ(LocaleOfCharset(l.charset), l.locale) << l.charset;
}

TEST(frxCodePages, Conversions) {
  // A code page of 0 leaves the choice to the charset: 204 maps to 1251, where these three bytes
  // are the Cyrillic letters.
  EXPECT_EQ(DecodeCharsetText("\xCF\xF0\xE8", 204, 0), u"При");
  EXPECT_EQ(DecodeCharsetText("\xCF\xF0\xE8", 0, 1251), u"При");  // the code page wins
  EXPECT_EQ(EncodeCharsetText(u"При", 204, 0), "\xCF\xF0\xE8");
  // Charset 0 maps to 1252, which has no Cyrillic, so the letter becomes a question mark.
  EXPECT_EQ(EncodeCharsetText(u"Ж", 0, 0), "?");
  EXPECT_EQ(DecodeCharsetText("abc", 0, 12345), u"");  // nothing converts
  // OEM (866) to ANSI: the same length.
  Word oldAcp = GetACP(), oldOem = GetOEMCP();
  // The conversion depends on both process-wide code pages. They are restored below even when the
  // check fails, because EXPECT does not leave the test.
  SetACP(1251);
  SetOEMCP(866);
  EXPECT_EQ(ConvertOemToAnsi("\x8F\xE0\xA8"), "\xCF\xF0\xE8");
  SetACP(oldAcp);
  SetOEMCP(oldOem);
}
