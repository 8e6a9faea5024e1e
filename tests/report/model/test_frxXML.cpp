#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxXML.h"

namespace {

std::string Save(TfrxXMLDocument& doc) {
  TMemoryStream ms;
  doc.SaveToStream(&ms);
  return ms.Bytes();
}

void Load(TfrxXMLDocument& doc, const std::string& bytes) {
  TStringStream ms{AnsiString(bytes)};
  doc.LoadFromStream(&ms);
}

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";

}  // namespace

TEST(frxXMLEscape, EveryEscapedCharacterShortAndLongTexts) {
  const String shortText = u"a & b\"<>\r\n";
  const String longText = u"0123456789012345678901234567890 a & b\"<>\r\n";
  ASSERT_LT(shortText.size(), 32u);
  ASSERT_GE(longText.size(), 32u);
  EXPECT_EQ(EscapeXMLText(shortText), u"a &#38; b&#34;&#60;&#62;&#13;&#10;");
  EXPECT_EQ(EscapeXMLText(longText), u"0123456789012345678901234567890 a &#38; b&#34;&#60;&#62;&#13;&#10;");
  for (const String& t : {shortText, longText, String(u"Привет \"мир\" & <тег>")}) {
    TfrxXMLItem item;
    item.SetProp(u"Text", t);
    EXPECT_EQ(item.GetProp(u"Text"), t);
    EXPECT_EQ(UnescapeXMLText(EscapeXMLText(t)), t);
  }
  EXPECT_EQ(EscapeXMLText(u"&quot;"), u"&#34;");
  EXPECT_EQ(UnescapeXMLText(EscapeXMLText(u"&quot;")), u"\"");
  EXPECT_EQ(EscapeXMLText(u"&quo"), u"&#38;quo");
}

TEST(frxXMLEscape, UnescapeTable) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"&quot;&amp;&lt;&gt;", u"\"&<>"},
      {u"&amp;lt;", u"&lt;"},             // a replacement is not examined again
      {u"&QUOT;", u"&QUOT;"},             // names are case-sensitive
      {u"&#65;&#1046;x", u"AЖx"},
      {u"&#65601;", u"A"},                 // taken to 16 bits
      {u"a&", u"a&"},
      {u"&#12", u"&#12"},                  // no semicolon anywhere behind
      {u"plain", u"plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeXMLText(c.in), c.out) << StringToUtf8(c.in);
  EXPECT_THROW(UnescapeXMLText(u"&#xx;"), EConvertError);
  TfrxXMLItem item;
  item.SetText(u"a=\"&#zz;\"");
  EXPECT_THROW(item.GetProp(u"a"), EConvertError);
}

TEST(frxXMLItem, AttributeAccess) {
  TfrxXMLItem item;
  item.SetText(u"Name=\"M\" Left=\"1\"");
  item.SetProp(u"Left", u"5");
  EXPECT_EQ(item.Text(), u"Name=\"M\" Left=\"5\"");
  EXPECT_EQ(item.GetProp(u"left"), u"5");
  EXPECT_EQ(item.GetProp(u"eft"), u"");  // only at the start or after a blank
  EXPECT_TRUE(item.PropExists(u"NAME"));
  EXPECT_FALSE(item.PropExists(u"Top"));
  item.SetProp(u"Top", u"a\"b");
  EXPECT_EQ(item.Text(), u"Name=\"M\" Left=\"5\" Top=\"a&#34;b\"");
  item.DeleteProp(u"Left");
  EXPECT_EQ(item.Text(), u"Name=\"M\" Top=\"a&#34;b\"");
  item.DeleteProp(u"Missing");
  EXPECT_EQ(item.Text(), u"Name=\"M\" Top=\"a&#34;b\"");
  item.DeleteProp(u"Top");
  EXPECT_EQ(item.GetProp(u"Name"), u"M");
  EXPECT_FALSE(item.PropExists(u"Top"));

  TfrxXMLItem empty;
  empty.SetProp(u"Left", u"5");
  EXPECT_EQ(empty.Text(), u"Left=\"5\"");
  TfrxXMLItem open;
  open.SetText(u"a=\"1");
  EXPECT_EQ(open.GetProp(u"a"), u"");  // closing quotation mark missing
}

// An element's text is stored as the UTF-8 of the text set, whatever its length and kind,
// and the room of a text set before (in place or on the heap) gives way to the next one.
TEST(frxXMLItem, SetTextStoresTheUtf8OfEveryKindOfText) {
  const String longAscii = u"Name=\"Memo12\" l=\"18.89765\" t=\"245.66929\" u=\"Order 10042\"";
  const String cases[] = {
      u"",
      u"a",
      u"x=\"123456789\"",                   // 15 characters: the most held in place
      u"x=\"1234567890\"",                  // 16: the fewest on the heap
      longAscii,
      u"u=\"Pérson Ünïcode\"",              // two-byte characters
      u"u=\"\u20AC 5\"",                     // three bytes
      u"u=\"𝄞\"",                            // a surrogate pair: four bytes
      String(u"u=\"") + Char(0xD834) + u"\"",  // a lone high surrogate
      String(u"u=\"") + Char(0xDD1E) + u"x\"", // a lone low surrogate
      longAscii + u"\u00FF",                  // ASCII up to the last character
      String(u"a\0b", 3),                     // a NUL among ASCII characters
  };
  TfrxXMLItem reused;
  for (const String& text : cases) {
    TfrxXMLItem item;
    item.SetText(text);
    EXPECT_EQ(item.TextUtf8(), StringToUtf8(text)) << StringToUtf8(text);
    // Every pair of lengths in turn, so that each kind of room is given up for each other.
    for (const String& before : cases) {
      reused.SetText(before);
      reused.SetText(text);
      EXPECT_EQ(reused.TextUtf8(), StringToUtf8(text)) << StringToUtf8(before) << " then " << StringToUtf8(text);
    }
  }
}

// Attribute text is kept as UTF-8: names and values outside ASCII are found and replaced at
// the right byte positions, including the two letters that fold to ASCII (dotless i, long s).
TEST(frxXMLItem, AttributesOutsideAscii) {
  TfrxXMLItem item;
  item.SetText(u"Имя=\"Ж\" Größe=\"1\" last=\"€\"");
  EXPECT_EQ(item.GetProp(u"имя"), u"Ж");
  EXPECT_EQ(item.GetProp(u"GRÖSSE"), u"");  // folding keeps the length
  EXPECT_EQ(item.GetProp(u"größe"), u"1");
  item.SetProp(u"Größe", u"𝄞 ü");
  EXPECT_EQ(item.Text(), u"Имя=\"Ж\" Größe=\"𝄞 ü\" last=\"€\"");
  item.DeleteProp(u"Имя");
  EXPECT_EQ(item.Text(), u"Größe=\"𝄞 ü\" last=\"€\"");
  EXPECT_EQ(item.GetProp(u"LAST"), u"€");

  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* value;
  } cases[] = {
      {u"\u0131d=\"1\" id=\"2\"", u"ID", u"1"},   // dotless i reads as I
      {u"x=\"\u0131\" id=\"2\"", u"id", u"2"},    // one in a value is no name
      {u"\u017Fize=\"3\"", u"SIZE", u"3"},          // long s reads as S
      {u"a=\"1\" \u0131=\"4\"", u"I", u"4"},
  };
  for (const auto& c : cases) {
    TfrxXMLItem t;
    t.SetText(c.text);
    EXPECT_EQ(t.GetProp(c.name), c.value) << StringToUtf8(c.text);
    t.SetProp(c.name, u"v");
    EXPECT_EQ(t.GetProp(c.name), u"v") << StringToUtf8(c.text);
  }

  // Malformed UTF-8 is replaced by U+FFFD when set or read, so that the text stays well formed.
  TfrxXMLItem bad;
  bad.SetTextUtf8("a=\"\xC3(\xFF\" b=\"2\"");
  EXPECT_EQ(bad.Text(), u"a=\"\uFFFD(\uFFFD\" b=\"2\"");
  EXPECT_EQ(bad.GetProp(u"b"), u"2");
  TfrxXMLDocument doc;
  Load(doc, kHeader + "<r a=\"\xE2\x82\" b=\"\xC3\xA9\"/>");
  EXPECT_EQ(doc.Root()->Text(), u"a=\"\uFFFD\" b=\"é\"");
  EXPECT_EQ(doc.Root()->TextUtf8(), "a=\"\xEF\xBF\xBD\" b=\"\xC3\xA9\"");
  EXPECT_EQ(Save(doc), kHeader + "<r a=\"\xEF\xBF\xBD\" b=\"\xC3\xA9\"/>");
}

TEST(frxXMLItem, TreeOperations) {
  TfrxXMLItem root;
  TfrxXMLItem* a = root.Add(u"a");
  TfrxXMLItem* b = root.Add(u"b");
  TfrxXMLItem* c = root.Add(u"c");
  EXPECT_EQ(root.Find(u"B"), 1);
  EXPECT_EQ(root.Find(u"x"), -1);
  EXPECT_EQ(root.FindItem(u"C"), c);
  TfrxXMLItem* x = root.FindItem(u"x");
  EXPECT_EQ(root.Count(), 4);
  EXPECT_EQ(root.Items(3), x);
  root.AddItem(a);  // moves to the end
  EXPECT_EQ(root.IndexOf(a), 3);
  EXPECT_EQ(root.Items(0), b);
  root.InsertItem(0, a);
  EXPECT_EQ(root.IndexOf(a), 0);
  EXPECT_EQ(root.Count(), 4);
  TfrxXMLItem other;
  other.AddItem(c);
  EXPECT_EQ(root.IndexOf(c), -1);
  EXPECT_EQ(c->Parent(), &other);
  TfrxXMLItem* deep = c->Add(u"d");
  EXPECT_EQ(deep->Root(), &other);
  // An element cannot go into its own subtree; the tree stays as it was.
  EXPECT_THROW(deep->AddItem(c), EInvalidOperation);
  EXPECT_THROW(c->InsertItem(0, c), EInvalidOperation);
  EXPECT_EQ(c->Parent(), &other);
  EXPECT_EQ(deep->Parent(), c);
  EXPECT_EQ(c->Count(), 1);
  delete b;
  EXPECT_EQ(root.Count(), 2);
  EXPECT_THROW(root.Items(5), EListError);
}

TEST(frxXMLDocument, WritesTheDialect) {
  TfrxXMLDocument doc;
  doc.Root()->SetName(u"Report");
  doc.Root()->SetProp(u"Name", u"R & D");
  TfrxXMLItem* page = doc.Root()->Add(u"Page");
  page->SetProp(u"Left", u"1");
  doc.Root()->Add(u"Empty");
  doc.Root()->Add(u"Val")->SetValue(u"x<i>y</i>");  // element text goes out as given
  TfrxXMLItem* unl = doc.Root()->Add(u"page2");
  unl->SetUnloadable(true);
  unl->Add(u"child");
  EXPECT_EQ(Save(doc), kHeader +
                           "<Report Name=\"R &#38; D\"><Page Left=\"1\"/><Empty/><Val>x<i>y</i></Val>"
                           "<page2 ld=\"0\"><child/></page2></Report>");
  doc.AutoIndent = true;
  EXPECT_EQ(Save(doc), kHeader + "\r\n<Report Name=\"R &#38; D\">\r\n  <Page Left=\"1\"/>\r\n  <Empty/>\r\n"
                                  "  <Val>x<i>y</i></Val>\r\n  <page2 ld=\"0\">\r\n    <child/>\r\n  </page2>\r\n"
                                  "</Report>\r\n");
}

TEST(frxXMLDocument, RoundTripKeepsNamesAttributesAndNonAscii) {
  TfrxXMLDocument doc;
  doc.Root()->SetName(u"root");
  for (int i = 0; i < 50; ++i) {
    TfrxXMLItem* it = doc.Root()->Add(u"item");
    it->SetProp(u"Index", IntToStr(i));
    it->SetProp(u"Text", u"Строка \"" + IntToStr(i) + u"\"\r\n& <b>");
    it->Add(u"sub")->SetProp(u"v", u"€");
  }
  for (bool indent : {false, true}) {
    doc.AutoIndent = indent;
    std::string bytes = Save(doc);
    TfrxXMLDocument back;
    Load(back, bytes);
    EXPECT_FALSE(back.OldVersion());
    ASSERT_EQ(back.Root()->Count(), 50);
    EXPECT_EQ(back.Root()->Name(), u"root");
    for (int i = 0; i < 50; ++i) {
      TfrxXMLItem* it = back.Root()->Items(i);
      EXPECT_EQ(it->GetProp(u"Index"), IntToStr(i));
      EXPECT_EQ(it->GetProp(u"Text"), u"Строка \"" + IntToStr(i) + u"\"\r\n& <b>");
      EXPECT_EQ(it->Items(0)->GetProp(u"V"), u"€");
    }
    back.AutoIndent = indent;
    EXPECT_EQ(Save(back), bytes);
  }
}

TEST(frxXMLReader, Structure) {
  TfrxXMLDocument doc;
  Load(doc, kHeader + "<a><b x=\"1\"/></a>");
  ASSERT_EQ(doc.Root()->Name(), u"a");
  ASSERT_EQ(doc.Root()->Count(), 1);
  EXPECT_EQ(doc.Root()->Items(0)->Name(), u"b");
  EXPECT_EQ(doc.Root()->Items(0)->Text(), u"x=\"1\"");

  // The end of the stream before the end tags: the reader ends the open elements there and
  // says so; a document cut short (or holding no element at all) is a damaged file, and
  // what was read stays in the tree.
  {
    TStringStream ms{AnsiString(kHeader + "<a><b>")};
    TfrxXMLReader r(&ms);
    r.ReadHeader();
    TfrxXMLItem item;
    EXPECT_TRUE(r.ReadRootItem(&item));
    EXPECT_FALSE(r.Closed());
    EXPECT_EQ(item.Count(), 1);
  }
  for (const std::string& cut : {kHeader + "<a><b>", kHeader + "<a><b/>", kHeader + "\r\n", kHeader}) {
    EXPECT_THROW(Load(doc, cut), TfrxInvalidXMLException) << cut;
  }
  EXPECT_EQ(doc.Root()->Name(), u"");
  try {
    Load(doc, kHeader + "<a><b/><c>");
  } catch (const TfrxInvalidXMLException& e) {
    EXPECT_EQ(e.Message(), u"Invalid file format");
  }
  EXPECT_EQ(doc.Root()->Name(), u"a");
  EXPECT_EQ(doc.Root()->Count(), 2);
  Load(doc, kHeader + "<a/>");
  EXPECT_EQ(doc.Root()->Name(), u"a");

  // Comments are skipped; "--->" does not end one.
  Load(doc, kHeader + "<!-- c1 --><a><!-- x ---> still <b/> --><c/></a>");
  ASSERT_EQ(doc.Root()->Count(), 1);
  EXPECT_EQ(doc.Root()->Items(0)->Name(), u"c");

  // A byte-order mark and text between tags are skipped; nothing behind the root is read.
  Load(doc, "\xEF\xBB\xBF" + kHeader + "\r\n<a> text <b/></a><c/>");
  EXPECT_EQ(doc.Root()->Count(), 1);

  // Old format: version 1.0 without standalone, attribute text in the ANSI code page.
  Load(doc, "<?xml version=\"1.0\"?><a t=\"\xE9\"/>");
  EXPECT_TRUE(doc.OldVersion());
  EXPECT_EQ(doc.Root()->GetProp(u"t"), AnsiToString("\xE9"));
  EXPECT_THROW(Load(doc, "<a/>"), TfrxInvalidXMLException);  // the old format does not linger
  EXPECT_FALSE(doc.OldVersion());
  Load(doc, "<?xml version=\"1.0\"?><a/>");
  Load(doc, "<?xml version=\"1.0\" standalone=\"yes\"?><a/>");
  EXPECT_FALSE(doc.OldVersion());
}

TEST(frxXMLReader, MalformedDocumentsRaiseInvalidFileFormat) {
  const std::string bad[] = {
      "<a/>",                        // the first tag is not the header
      "",                            // nothing at all
      kHeader + "<a><b></a>",        // end tag of another element
      kHeader + "<a x=\"<\"/>",      // '<' inside a tag
      kHeader + "<a><b x=\"1\"",     // the stream ends inside a tag
      kHeader + "<a></b>",
  };
  for (const auto& text : bad) {
    TfrxXMLDocument doc;
    try {
      Load(doc, text);
      ADD_FAILURE() << "no error for: " << text;
    } catch (const TfrxInvalidXMLException& e) {
      EXPECT_EQ(e.Message(), u"Invalid file format") << text;
    }
  }
  // The stream stands right behind the last byte consumed.
  TStringStream ms{AnsiString(kHeader + "<a><b></c><d/>")};
  {
    TfrxXMLReader r(&ms);
    r.ReadHeader();
    TfrxXMLItem item;
    EXPECT_THROW(r.ReadRootItem(&item), TfrxInvalidXMLException);
    EXPECT_EQ(item.Count(), 1);
  }
  EXPECT_EQ(ms.Position(), static_cast<Int64>(kHeader.size() + std::string("<a><b></c>").size()));
}

TEST(frxXMLReader, EveryTruncationOrDamageEndsCleanly) {
  // Every prefix of a document, and the document with single bytes replaced, either loads or
  // raises the format error: no crash, no hang, no other error.
  TfrxXMLDocument src;
  src.Root()->SetName(u"r");
  TfrxXMLItem* p = src.Root()->Add(u"page");
  p->SetUnloadable(true);
  p->Add(u"m")->SetProp(u"t", u"a<\"&>\r\n€");
  src.Root()->Add(u"v")->SetValue(u"x");
  std::string bytes = Save(src).insert(kHeader.size(), "<!-- note -->");
  for (size_t n = 0; n <= bytes.size(); ++n) {
    for (bool partial : {false, true}) {
      TfrxXMLDocument doc;
      auto* ms = new TStringStream(AnsiString(bytes.substr(0, n)));
      try {
        doc.LoadFromStream(ms, partial);
        if (partial) {
          for (Integer i = 0; i < doc.Root()->Count(); ++i) doc.LoadItem(doc.Root()->Items(i));
          ms = nullptr;  // owned by the document
        }
      } catch (const TfrxInvalidXMLException&) {
      }
      delete ms;
    }
  }
  const char replacements[] = {'<', '>', '/', '"', ' ', '-', '!', '\0', '\xFF'};
  for (size_t n = 0; n < bytes.size(); ++n)
    for (char c : replacements) {
      std::string damaged = bytes;
      damaged[n] = c;
      TfrxXMLDocument doc;
      try {
        Load(doc, damaged);
      } catch (const TfrxInvalidXMLException&) {
      }
    }
}

TEST(frxXMLReader, DeepNestingIsRefused) {
  std::string text = kHeader;
  for (int i = 0; i < 100000; ++i) text += "<a>";
  TfrxXMLDocument doc;
  EXPECT_THROW(Load(doc, text), TfrxInvalidXMLException);
}

TEST(frxXMLDocument, UnloadableWithoutAttributesAndPartialLoading) {
  TfrxXMLDocument doc;
  doc.Root()->SetName(u"pages");
  TfrxXMLItem* p = doc.Root()->Add(u"page2");
  p->SetUnloadable(true);
  p->Add(u"obj")->SetProp(u"x", u"1");
  std::string bytes = Save(doc);
  EXPECT_NE(bytes.find("<page2 ld=\"0\"><obj x=\"1\"/></page2>"), std::string::npos);

  auto* stream = new TStringStream(AnsiString(bytes));
  TfrxXMLDocument part;
  part.LoadFromStream(stream, true);  // the document owns the stream now
  TfrxXMLItem* page = part.Root()->Items(0);
  EXPECT_FALSE(page->Loaded());
  EXPECT_TRUE(page->Unloadable());
  EXPECT_EQ(page->Text(), u"");
  EXPECT_EQ(page->Count(), 0);
  part.LoadItem(page);
  EXPECT_TRUE(page->Loaded());
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Items(0)->GetProp(u"x"), u"1");
  // Loading again from the stream the document holds.
  stream->SetPosition(0);
  part.LoadFromStream(stream, true);
  part.LoadItem(part.Root()->Items(0));
  EXPECT_EQ(part.Root()->Items(0)->Count(), 1);

  // Without partial loading the mark is dropped and the children are read.
  TfrxXMLDocument full;
  Load(full, bytes);
  EXPECT_TRUE(full.Root()->Items(0)->Loaded());
  EXPECT_EQ(full.Root()->Items(0)->Count(), 1);
  EXPECT_EQ(full.Root()->Items(0)->Text(), u"");
}

// Builds a document of pages, each with objects, the pages unloadable.
static void BuildPages(TfrxXMLDocument& doc, int pages, int objects) {
  doc.Root()->SetName(u"preparedreport");
  TfrxXMLItem* list = doc.Root()->Add(u"previewpages");
  for (int p = 0; p < pages; ++p) {
    TfrxXMLItem* page = list->Add(u"page" + IntToStr(p));
    page->SetUnloadable(true);
    page->SetProp(u"Number", IntToStr(p));
    for (int o = 0; o < objects; ++o) {
      TfrxXMLItem* obj = page->Add(u"TfrxMemoView");
      obj->SetProp(u"Name", u"Memo" + IntToStr(o));
      obj->SetProp(u"Text", u"Page " + IntToStr(p) + u" \"object\" " + IntToStr(o));
    }
  }
}

static void CheckPages(TfrxXMLDocument& doc, int pages, int objects) {
  TfrxXMLItem* list = doc.Root()->Items(0);
  ASSERT_EQ(list->Count(), pages);
  for (int p = 0; p < pages; ++p) {
    TfrxXMLItem* page = list->Items(p);
    doc.LoadItem(page);
    ASSERT_EQ(page->Count(), objects) << p;
    EXPECT_EQ(page->GetProp(u"Number"), IntToStr(p));
    EXPECT_EQ(page->Items(objects - 1)->GetProp(u"Text"),
              u"Page " + IntToStr(p) + u" \"object\" " + IntToStr(objects - 1));
  }
}

TEST(frxXMLDocument, UnloadAndLoadLargeDocument) {
  const int pages = 300, objects = 40;
  TfrxXMLDocument doc;
  BuildPages(doc, pages, objects);
  std::string full = Save(doc);
  TfrxXMLItem* list = doc.Root()->Items(0);
  for (int p = 0; p < pages; p += 2) doc.UnloadItem(list->Items(p));
  EXPECT_FALSE(list->Items(0)->Loaded());
  EXPECT_EQ(list->Items(0)->Count(), 0);
  EXPECT_EQ(list->Items(0)->GetProp(u"Number"), u"0");  // attributes stay in memory
  // Saving writes unloaded pages in full and leaves them unloaded.
  EXPECT_EQ(Save(doc), full);
  EXPECT_FALSE(list->Items(0)->Loaded());
  CheckPages(doc, pages, objects);
  // Unload again (appending to the temporary file) and check once more.
  for (int p = 0; p < pages; ++p) doc.UnloadItem(list->Items(p));
  CheckPages(doc, pages, objects);
}

TEST(frxXMLDocument, UnloadingAfterPartialLoadLosesNoElement) {
  const int pages = 50, objects = 10;
  TfrxXMLDocument src;
  BuildPages(src, pages, objects);
  std::string bytes = Save(src);

  TfrxXMLDocument doc;
  doc.LoadFromStream(new TStringStream(AnsiString(bytes)), true);
  TfrxXMLItem* list = doc.Root()->Items(0);
  // Load some pages from the source stream, unload them to the temporary file, while the
  // others are still in the source stream.
  for (int p = 0; p < pages; p += 3) doc.LoadItem(list->Items(p));
  for (int p = 0; p < pages; p += 3) doc.UnloadItem(list->Items(p));
  EXPECT_EQ(Save(doc), bytes);
  CheckPages(doc, pages, objects);
}

TEST(frxXMLDocument, DamagedReloadStreamRaises) {
  TfrxXMLDocument src;
  BuildPages(src, 3, 2);
  const std::string bytes = Save(src);
  String dir = GetTempPath() + u"frxxml_damaged_" + IntToStr(static_cast<Int64>(::getpid())) + u"/";
  ForceDirectories(dir);
  // The page's copy cut off before it, and damaged in the middle of its children.
  enum Damage { CutBefore, BrokenChild };
  for (Damage damage : {CutBefore, BrokenChild}) {
    SCOPED_TRACE(damage);
    auto* ms = new TStringStream(AnsiString(bytes));
    TfrxXMLDocument doc;
    doc.LoadFromStream(ms, true);
    TfrxXMLItem* page = doc.Root()->Items(0)->Items(2);
    const String text = page->Text();
    if (damage == CutBefore) {
      ms->SetSize(page->Offset());
    } else {
      ms->SetPosition(static_cast<Int64>(bytes.find("<TfrxMemoView", static_cast<size_t>(page->Offset())) + 3));
      ms->WriteBuffer("<", 1);
    }
    // Each failed attempt leaves the element unloaded, as it was.
    auto unchanged = [&] {
      EXPECT_EQ(page->Name(), u"page2");
      EXPECT_EQ(page->Text(), text);
      EXPECT_FALSE(page->Loaded());
      EXPECT_EQ(page->Count(), 0);
    };
    EXPECT_THROW(doc.LoadItem(page), TfrxInvalidXMLException);
    unchanged();
    TMemoryStream out;
    EXPECT_THROW(doc.SaveToStream(&out), TfrxInvalidXMLException);
    unchanged();
    // A file that cannot be written completely is not written at all.
    EXPECT_THROW(doc.SaveToFile(dir + u"doc.fp3"), TfrxInvalidXMLException);
    unchanged();
    EXPECT_FALSE(FileExists(dir + u"doc.fp3"));
    EXPECT_FALSE(FileExists(dir + u"doc.fp3.tmp"));
  }
  RemoveDir(dir);
}

TEST(frxXMLDocument, NothingIsReadBackWhereNoCopyWasStored) {
  TfrxXMLDocument src;
  BuildPages(src, 3, 2);
  const std::string bytes = Save(src);

  // An unloadable element built in memory and cleared has no stored copy: it is written
  // empty, not read from some place of the stream the document was loaded from.
  TfrxXMLDocument doc;
  doc.LoadFromStream(new TStringStream(AnsiString(bytes)), true);
  TfrxXMLItem* added = doc.Root()->Add(u"extra");
  added->SetUnloadable(true);
  added->Add(u"child");
  added->Clear();
  doc.LoadItem(added);
  EXPECT_FALSE(added->Loaded());
  EXPECT_EQ(added->Count(), 0);
  std::string saved = Save(doc);
  EXPECT_EQ(saved.substr(saved.size() - 32), "<extra ld=\"0\"/></preparedreport>");
  TfrxXMLDocument back;
  Load(back, saved);
  CheckPages(back, 3, 2);

  // A root left unloaded by one document does not make the next one's root unloaded.
  TfrxXMLDocument unloadableRoot;
  unloadableRoot.Root()->SetName(u"r");
  unloadableRoot.Root()->SetUnloadable(true);
  unloadableRoot.Root()->Add(u"c");
  doc.LoadFromStream(new TStringStream(AnsiString(Save(unloadableRoot))), true);
  EXPECT_FALSE(doc.Root()->Loaded());
  doc.LoadItem(doc.Root());
  EXPECT_EQ(doc.Root()->Count(), 1);
  doc.LoadFromStream(new TStringStream(AnsiString(bytes)), true);
  EXPECT_TRUE(doc.Root()->Loaded());
  EXPECT_FALSE(doc.Root()->Unloadable());
  EXPECT_EQ(Save(doc), bytes);
}

TEST(frxXMLDocument, ChangesToAnUnloadedElementsAttributesAreSaved) {
  TfrxXMLDocument doc;
  BuildPages(doc, 3, 2);
  TfrxXMLItem* page = doc.Root()->Items(0)->Items(1);
  doc.UnloadItem(page);
  page->SetProp(u"Number", u"changed");
  std::string bytes = Save(doc);
  TfrxXMLDocument back;
  Load(back, bytes);
  EXPECT_EQ(back.Root()->Items(0)->Items(1)->GetProp(u"Number"), u"changed");
  EXPECT_EQ(back.Root()->Items(0)->Items(1)->Count(), 2);
}

TEST(frxXMLDocument, FilesAndTempDir) {
  String dir = GetTempPath() + u"frxxml_test_" + IntToStr(static_cast<Int64>(::getpid())) + u"/";
  ForceDirectories(dir);
  String file = dir + u"doc.fp3";
  {
    TfrxXMLDocument doc;
    doc.TempDir = dir;
    BuildPages(doc, 20, 5);
    doc.UnloadItem(doc.Root()->Items(0)->Items(3));
    EXPECT_EQ(ListFiles(dir, u"fr*").size(), 1u);  // the temporary file, in TempDir
    doc.SaveToFile(file);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(file + u".tmp"));
    EXPECT_TRUE(ListFiles(dir, u"fr*").empty());  // released by SaveToFile
    // The document was loaded again from the file, pages left in it.
    TfrxXMLItem* page = doc.Root()->Items(0)->Items(3);
    EXPECT_FALSE(page->Loaded());
    doc.LoadItem(page);
    EXPECT_EQ(page->Count(), 5);
    doc.UnloadItem(page);  // loaded from the file, unloaded to a new temporary file
    EXPECT_EQ(ListFiles(dir, u"fr*").size(), 1u);
  }
  EXPECT_TRUE(ListFiles(dir, u"fr*").empty());  // deleted with the document
  {
    TfrxXMLDocument doc;
    doc.LoadFromFile(file);
    CheckPages(doc, 20, 5);
  }
  DeleteFile(file);
  RemoveDir(dir);
}

TEST(frxXMLDocument, TempFileThatCannotBeCreatedRaises) {
  TfrxXMLDocument doc;
  BuildPages(doc, 2, 1);
  const char* old = getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent-folder-for-frx-test", 1);
  doc.TempDir = u"/also/not/there";
  EXPECT_THROW(doc.UnloadItem(doc.Root()->Items(0)->Items(0)), Exception);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  // Nothing was lost.
  EXPECT_TRUE(doc.Root()->Items(0)->Items(0)->Loaded());
  EXPECT_EQ(doc.Root()->Items(0)->Items(0)->Count(), 1);
}

TEST(frxXMLValue, VariantsAsAttributeText) {
  EXPECT_EQ(ValueToXMLText(Variant(Integer(42))), u"42");
  EXPECT_EQ(ValueToXMLText(Variant(SmallInt(-3))), u"-3");
  EXPECT_EQ(ValueToXMLText(Variant(true)), u"1");
  EXPECT_EQ(ValueToXMLText(Variant(false)), u"0");
  EXPECT_EQ(ValueToXMLText(Variant(String(u"a\"b"))), u"a&#34;b");
  EXPECT_EQ(ValueToXMLText(Variant()), u"");
  EXPECT_EQ(ValueToXMLText(Variant(Int64(5))), u"");
  EXPECT_EQ(ValueToXMLText(Variant(2.5)), FloatToStr(2.5));
}
