/*
 * Checks the binary format of TWriter and TReader, from single values up to whole component trees.
 * Bytes collects what a writer produces, Hex makes it comparable, and ReaderOver puts a reader on
 * given bytes. The FilerStreams tests share WritePanel, whose output is read back whole, cut short
 * at each length and damaged at random places. Others build small streams by hand to check errors,
 * named constants and long property names. Tests that read components need their classes
 * registered first, which the fixture's SetUp does for the shared ones.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"

namespace {

std::string Bytes(const std::function<void(TWriter&)>& write) {
  TMemoryStream ms;
  {
    // The inner block ends the writer's life before the bytes are taken, so anything its
    // destructor still does to the stream is included.
    TWriter w(&ms);
    write(w);
  }
  return ms.Bytes();
}

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a signed char of 0x80 or more would shift to a negative index. The
  // byte 0xFB gives 15 and 11, so "FB".
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct ReaderOver {
  explicit ReaderOver(const std::string& bytes) {
    ms.WriteBytes(bytes);
    // Writing leaves the position at the end, so without this step the reader would find nothing
    // to read.
    ms.SetPosition(0);
  }
  // Must stay declared before r, which takes its address; members are built in this order and
  // destroyed in reverse. The constructor body fills the stream after both exist.
  TMemoryStream ms;
  TReader r{&ms};
};

// Each row pairs one write with its exact bytes: a tag, then a little-endian payload. Integers
// take the smallest size that fits, so 300 is 0x012C and becomes 03 2C 01. Strings choose the
// shorter encoding: a lone é needs two bytes in UTF-8 and two in UTF-16 and goes wide, while "aé"
// needs three against four and goes as UTF-8. Currency is scaled by 10000, so 1.5 is 15000, or
// 0x3A98. The name row has no tag, just a length byte and the letters.
TEST(Filer, ValueTagsAndEncodings) {
  struct Row {
    const char* name;
    std::function<void(TWriter&)> write;
    const char* hex;
  } rows[] = {
      {"int8", [](TWriter& w) { w.WriteInteger(-5); }, "02FB"},
      {"int16", [](TWriter& w) { w.WriteInteger(300); }, "032C01"},
      {"int32", [](TWriter& w) { w.WriteInteger(70000); }, "0470110100"},
      {"int64", [](TWriter& w) { w.WriteInteger(Int64(1) << 40); }, "130000000000010000"},
      {"short ascii string", [](TWriter& w) { w.WriteString(u"abc"); }, "0603616263"},
      {"wide when UTF-8 doubles", [](TWriter& w) { w.WriteString(u"\u00e9"); }, "1201000000E900"},
      {"utf8 with high bytes", [](TWriter& w) { w.WriteString(u"a\u00e9"); }, "140300000061C3A9"},
      {"list", [](TWriter& w) { w.WriteListBegin(); w.WriteBoolean(true); w.WriteListEnd(); }, "010900"},
      {"ident", [](TWriter& w) { w.WriteIdent(u"haCenter"); }, "0708686143656E746572"},
      {"nil ident", [](TWriter& w) { w.WriteIdent(u"nil"); }, "0D"},
      {"binary", [](TWriter& w) { w.WriteBinary("\x01\x02", 2); }, "0A020000000102"},
      {"extended 1.0", [](TWriter& w) { w.WriteFloat(1.0L); }, "050000000000000080FF3F"},
      {"currency", [](TWriter& w) { w.WriteCurrency(1.5); }, "10983A000000000000"},
      {"name", [](TWriter& w) { w.WriteStr(u"Left"); }, "044C656674"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Hex(Bytes(r.write)), r.hex);
  }
  // A long ASCII string is a long 8-bit string.
  std::string longString = Bytes([](TWriter& w) { w.WriteString(String(300, u'x')); });
  // Tag 0C is followed by a four-byte length: 300 is 0x12C, stored as 2C 01 00 00. A one-byte
  // length would stop at 255.
  EXPECT_EQ(Hex(longString.substr(0, 5)), "0C2C010000");
  EXPECT_EQ(longString.size(), 5u + 300u);
}

TEST(Filer, ValuesRoundTrip) {
  std::string bytes = Bytes([](TWriter& w) {
    w.WriteListBegin();
    // One below the int8 range, so this needs the 16-bit form.
    w.WriteInteger(-129);
    w.WriteInteger(Int64(-1) << 35);
    w.WriteString(u"Привет, мир");
    w.WriteString(String(300, u'y'));
    w.WriteFloat(3.14159L);
    w.WriteDouble(-2.5);
    w.WriteSingle(0.25f);
    w.WriteDate(45000.5);
    w.WriteCurrency(12.3456);
    w.WriteIdent(u"taRight");
    // 5 is binary 101, the bits of tsBold and tsUnderline.
    w.WriteSet(TypeInfo<TTstStyles>(), 5);
    w.WriteVariant(Variant(u"v"));
    w.WriteVariant(NullVariant);
    w.WriteVariant(Variant());
    w.WriteVariant(Variant(7));
    w.WriteListEnd();
  });
  ReaderOver in(bytes);
  TReader& r = in.r;
  // The reads have to follow the order of the writes above, since the stream holds values without
  // names.
  r.ReadListBegin();
  EXPECT_EQ(r.ReadInteger(), -129);
  // The value is far below the 32-bit range, so it is read with ReadInt64 instead of ReadInteger.
  EXPECT_EQ(r.ReadInt64(), Int64(-1) << 35);
  EXPECT_EQ(r.ReadString(), u"Привет, мир");
  EXPECT_EQ(r.ReadString(), String(300, u'y'));
  EXPECT_NEAR(static_cast<double>(r.ReadFloat()), 3.14159, 1e-15);
  // Written by WriteDouble and read by ReadFloat. -2.5 has an exact binary form, so plain equality
  // works, unlike 3.14159 above.
  EXPECT_EQ(r.ReadFloat(), -2.5);
  EXPECT_EQ(r.ReadSingle(), 0.25f);
  EXPECT_EQ(r.ReadDate(), 45000.5);
  EXPECT_NEAR(r.ReadCurrency(), 12.3456, 1e-9);
  EXPECT_EQ(r.ReadIdent(), u"taRight");
  EXPECT_EQ(r.ReadSet(TypeInfo<TTstStyles>()), 5);
  EXPECT_EQ(r.ReadVariant().AsString(), u"v");
  EXPECT_TRUE(r.ReadVariant().IsNull());
  EXPECT_TRUE(r.ReadVariant().IsEmpty());
  EXPECT_EQ(r.ReadVariant().AsInteger(), 7);
  EXPECT_TRUE(r.EndOfList());
  r.ReadListEnd();
  EXPECT_THROW(r.ReadValue(), EReadError);  // nothing left
}

TEST(Filer, DefinedPropertiesRoundTrip) {
  TTstShape src(nullptr);
  src.FSecret = 42;
  // The explicit length is needed because the data starts with a zero byte, which would otherwise
  // end the literal at once.
  src.FBlob = std::string("\x00\x01zz", 4);
  TMemoryStream ms;
  WriteDefinedProperties(&src, &ms);
  std::string bytes = ms.Bytes();
  // Nine bytes cover the length 06, the six letters of the name, and the tag 02 with 2A, which is
  // 42.
  EXPECT_EQ(Hex(bytes.substr(0, 9)), "06536563726574022A");  // "Secret" = int8 42

  TTstShape dst(nullptr);
  ms.SetPosition(0);
  ReadDefinedProperties(&dst, &ms);
  EXPECT_EQ(dst.FSecret, 42);
  EXPECT_EQ(dst.FBlob, src.FBlob);

  // Nothing to write: no data at all.
  TTstShape empty(nullptr);
  // FSecret is 0 and FBlob is empty, so both conditions passed in DefineProperties are false.
  TMemoryStream none;
  WriteDefinedProperties(&empty, &none);
  EXPECT_EQ(none.Size(), 0);

  // An unknown name is an error (the serializer stops reading there).
  ReaderOver bad(Bytes([](TWriter& w) {
    w.WriteStr(u"Unknown");
    w.WriteInteger(1);
  }));
  EXPECT_THROW(bad.r.ReadProperty(&dst), EReadError);
}

class FilerStreams : public ::testing::Test {
 protected:
  // The reader creates components from the class names in the stream, so the classes have to be
  // known before any read.
  void SetUp() override { RegisterTestClasses(); }

  // A panel with properties of every kind and two children that refer to each other.
  static std::string WritePanel() {
    TTstPanel panel(nullptr);
    panel.SetName(u"Panel1");
    panel.FLeft = 5;
    panel.FCaption = u"Привет";
    panel.FAlign = taRight;
    panel.FStyles = {tsBold, tsUnderline};
    panel.FRatio = 2.5;
    // Differs from the default of true, as the other values set here differ from a fresh panel's.
    // A property that was lost on the way could otherwise pass unnoticed.
    panel.FVisible = false;
    panel.FFont->FSize = 12;
    panel.FFont->FStyle = {tsItalic};
    panel.FLines->Add(u"one");
    panel.FLines->Add(u"two");
    auto* i1 = static_cast<TTstItem*>(panel.FItems->Add());
    i1->FText = u"first";
    i1->FValue = 1;
    static_cast<TTstItem*>(panel.FItems->Add())->FText = u"second";
    panel.FData = Variant(u"data");
    panel.FHotKey = u'Q';
    panel.FBig = Int64(1) << 40;
    panel.FSecret = 9;
    // The panel owns both children and GetChildren passes them on in creation order, so S1 is
    // written before S2.
    auto* s1 = new TTstShape(&panel);
    s1->SetName(u"S1");
    auto* s2 = new TTstRect(&panel);
    s2->SetName(u"S2");
    s2->FCorner = 8;
    s1->SetBuddy(s2);  // refers to a component written after it
    TMemoryStream ms;
    TWriter w(&ms);
    w.WriteRootComponent(&panel);
    return ms.Bytes();
  }
};

TEST_F(FilerStreams, ComponentStreamRoundTrip) {
  std::string bytes = WritePanel();
  EXPECT_EQ(bytes.substr(0, 4), "TPF0");
  ReaderOver in(bytes);
  // No existing root is passed, so the reader creates the object itself and the caller must free
  // it.
  TComponent* root = in.r.ReadRootComponent(nullptr);
  std::unique_ptr<TComponent> holder(root);
  ASSERT_EQ(root->ClassType(), TTstPanel::StaticClass());
  auto* p = static_cast<TTstPanel*>(root);
  EXPECT_EQ(p->Name(), u"Panel1");
  EXPECT_EQ(p->FLeft, 5);
  EXPECT_EQ(p->FCaption, u"Привет");
  EXPECT_EQ(p->FAlign, taRight);
  EXPECT_EQ(p->FStyles, (TTstStyles{tsBold, tsUnderline}));
  EXPECT_EQ(p->FRatio, 2.5);
  EXPECT_FALSE(p->FVisible);
  EXPECT_EQ(p->FFont->FSize, 12);
  EXPECT_EQ(p->FFont->FStyle, TTstStyles{tsItalic});
  EXPECT_EQ(p->FLines->Text(), u"one\r\ntwo\r\n");
  ASSERT_EQ(p->FItems->Count(), 2);
  EXPECT_EQ(static_cast<TTstItem*>(p->FItems->Items(0))->FText, u"first");
  EXPECT_EQ(static_cast<TTstItem*>(p->FItems->Items(0))->FValue, 1);
  EXPECT_EQ(static_cast<TTstItem*>(p->FItems->Items(1))->FText, u"second");
  EXPECT_EQ(p->FData.AsString(), u"data");
  EXPECT_EQ(p->FHotKey, u'Q');
  EXPECT_EQ(p->FBig, Int64(1) << 40);
  EXPECT_EQ(p->FSecret, 9);
  ASSERT_EQ(p->ComponentCount(), 2);
  auto* s1 = static_cast<TTstShape*>(p->FindComponent(u"S1"));
  auto* s2 = p->FindComponent(u"S2");
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->ClassType(), TTstRect::StaticClass());
  EXPECT_EQ(static_cast<TTstRect*>(s2)->FCorner, 8);
  EXPECT_EQ(s1->FBuddy, s2);  // the forward reference was resolved
  // One Loaded call for the root and one for the child: neither skipped nor repeated.
  EXPECT_EQ(p->LoadedCalls, 1);
  EXPECT_EQ(s1->LoadedCalls, 1);
  EXPECT_FALSE(p->ComponentState().Contains(csLoading));
  EXPECT_FALSE(s1->ComponentState().Contains(csReading));
}

TEST_F(FilerStreams, TruncatedStreamsRaiseReadErrorAtEveryLength) {
  std::string bytes = WritePanel();
  size_t live = TObject::LiveObjectCount();
  // Stops one byte short of the full stream, so every input is incomplete and has to fail.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ReaderOver in(bytes.substr(0, n));
    // Taken after the reader is built, so objects belonging to the reader itself count on both
    // sides. An equal count after the exception means the half-built tree was freed. The count in
    // live checks the same over the whole loop.
    size_t before = TObject::LiveObjectCount();
    try {
      delete in.r.ReadRootComponent(nullptr);
      ADD_FAILURE() << "a stream cut at " << n << " bytes was accepted";
    } catch (const EReadError&) {
    }
    EXPECT_EQ(TObject::LiveObjectCount(), before) << "objects leaked at length " << n;
  }
  EXPECT_EQ(TObject::LiveObjectCount(), live);
}

TEST_F(FilerStreams, CorruptStreamsNeverCrash) {
  std::string bytes = WritePanel();
  // A fixed seed makes each run damage the same bytes, so a failure can be repeated. Unsigned
  // arithmetic wraps around, which the generator relies on.
  unsigned seed = 12345;
  size_t before = TObject::LiveObjectCount();
  for (int round = 0; round < 400; ++round) {
    std::string bad = bytes;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Adding 4 keeps the "TPF0" signature intact, so the damage reaches the component data and
      // does not stop at the first check.
      size_t pos = 4 + (seed >> 8) % (bad.size() - 4);
      seed = seed * 1103515245u + 12345u;
      bad[pos] = static_cast<char>(seed >> 16);
    }
    ReaderOver in(bad);
    try {
      // Some damage still leaves a readable stream, so success is accepted here. Apart from that
      // only the two exceptions below are allowed; any other one fails the test.
      delete in.r.ReadRootComponent(nullptr);
    } catch (const EReadError&) {
    } catch (const EClassNotFound&) {  // a class name that was changed
    }
  }
  EXPECT_EQ(TObject::LiveObjectCount(), before);
}

TEST(Filer, HostileLengthsAndNesting) {
  // A string that claims 2 GB: refused without allocating it.
  ReaderOver huge(std::string("\x0C\xFF\xFF\xFF\x7F" "abc", 8));
  // The length bytes give 0x7FFFFFFF while three bytes follow. The literal is split because "abc"
  // are hex digits and would join the escape before them.
  EXPECT_THROW(huge.r.ReadString(), EReadError);
  ReaderOver wide(std::string("\x12\xFF\xFF\xFF\x3F" "ab", 7));
  // The wide length counts characters: 0x3FFFFFFF of them would take twice as many bytes, and two
  // are there.
  EXPECT_THROW(wide.r.ReadString(), EReadError);
  ReaderOver negative(std::string("\x0A\xFF\xFF\xFF\xFF", 5));
  // Four FF bytes read as a signed 32-bit length give -1.
  EXPECT_THROW(negative.r.ReadBinary(), EReadError);
  // Unknown tag.
  ReaderOver tag(std::string("\xC8", 1));
  try {
    tag.r.ReadValue();
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Invalid stream format");
  }
  // Deeply nested lists are refused instead of exhausting the stack.
  ReaderOver deep(std::string(100000, '\x01'));
  // Each 0x01 opens another list inside the previous one, so the input asks for 100000 levels and
  // closes none.
  EXPECT_THROW(deep.r.SkipValue(), EReadError);
  // A signature that is not a component stream.
  ReaderOver sig(std::string("TPF1"));
  EXPECT_THROW(sig.r.ReadRootComponent(nullptr), EReadError);
}

TEST_F(FilerStreams, RefusedValuesNameTheProperty) {
  std::string bytes = Bytes([](TWriter& w) {
    w.WriteSignature();
    w.WriteStr(u"TTstShape");
    w.WriteStr(u"Shape1");
    w.WriteStr(u"Align");
    // TTstAlign has four members with the values 0 to 3.
    w.WriteInteger(42);  // no such member
    // The first end closes the property list and the second the list of children.
    w.WriteListEnd();
    w.WriteListEnd();
  });
  ReaderOver in(bytes);
  try {
    delete in.r.ReadRootComponent(nullptr);
    FAIL();
  } catch (const EReadError& e) {
    // The plain range error gains the component name and the property, so the message tells where
    // in the stream it happened.
    EXPECT_EQ(e.Message(), u"Error reading Shape1.Align: Range check error");
  }
}

TEST(Filer, UnknownClassInComponentStream) {
  std::string bytes = Bytes([](TWriter& w) {
    w.WriteSignature();
    w.WriteStr(u"TNoSuchThing");
    w.WriteStr(u"X");
    w.WriteListEnd();
    w.WriteListEnd();
  });
  ReaderOver in(bytes);
  // The class name is looked up before anything is created, and a failed lookup has its own
  // exception type, not EReadError.
  EXPECT_THROW(in.r.ReadRootComponent(nullptr), EClassNotFound);
}

}  // namespace

namespace {
// Returning false reports an unknown name and leaves value untouched. The two functions must list
// the same pairs, or a color written by name could not be read back.
bool TstColorFromIdent(StringView ident, Integer& value) {
  if (ident == u"tcRed") value = 0xFF;
  else if (ident == u"tcBlue") value = 0xFF0000;
  else return false;
  return true;
}
bool TstColorToIdent(Integer value, String& ident) {
  if (value == 0xFF) ident = u"tcRed";
  else if (value == 0xFF0000) ident = u"tcBlue";
  else return false;
  return true;
}
}  // namespace

TEST_F(FilerStreams, NamedIntegerConstantsTravelAsIdents) {
  // The static local makes the registration run once per process, even if the test is repeated.
  // The comma expression only supplies a value to initialize it with.
  static const bool registered =
      (RegisterIntegerConsts(TypeInfo_TTstColor(), TstColorFromIdent, TstColorToIdent), true);
  (void)registered;
  auto streamed = [](Integer color) {
    TTstShape shape(nullptr);
    shape.SetName(u"Shape1");
    shape.FColor = color;
    TMemoryStream ms;
    TWriter w(&ms);
    w.WriteRootComponent(&shape);
    return ms.Bytes();
  };
  std::string named = streamed(0xFF0000);
  EXPECT_NE(named.find("tcBlue"), std::string::npos);
  // 0x123456 has no name, so it is written as an ordinary integer and must still read back.
  std::string plain = streamed(0x123456);
  EXPECT_EQ(plain.find("tc"), std::string::npos);
  for (auto [bytes, color] : {std::pair{named, 0xFF0000}, std::pair{plain, 0x123456}}) {
    ReaderOver in(bytes);
    std::unique_ptr<TComponent> root(in.r.ReadRootComponent(nullptr));
    EXPECT_EQ(static_cast<TTstShape*>(root.get())->FColor, color);
  }
  // A name the type does not know is refused.
  std::string unknown = named;
  // The replacement is also six letters long, so the length byte before the name stays right and
  // just the name is wrong.
  unknown.replace(unknown.find("tcBlue"), 6, "tcPink");
  ReaderOver in(unknown);
  EXPECT_THROW(delete in.r.ReadRootComponent(nullptr), EReadError);
}

// Property names, and the paths through sub-objects and collection items, longer than any
// value tag: the reader must take the length byte that starts a name for a name, not for a
// value tag it does not know.
class TTstLongNames : public TComponent {
  FENWIC_CLASS(TTstLongNames, TComponent)
 public:
  explicit TTstLongNames(TComponent* AOwner) : TComponent(AOwner) {
    FFont = new TTstFont;
    // Created here, so the reader fills this collection; the property has no setter that could
    // replace it.
    FItems = new TCollection(TTstItem::StaticClass(), this);
  }
  ~TTstLongNames() override {
    delete FItems;
    delete FFont;
  }
  void SetFont(TTstFont* v) { FFont->Assign(v); }
  Integer FTag21 = 0, FTag22 = 0, FTag80 = 0;
  TTstFont* FFont;
  TCollection* FItems;
};

FENWIC_PUBLISHED(TTstLongNames, TComponent) {
  // These names start with the length bytes 0x15, 0x16 and 0x50.
  P.Field(u"NameOf21CharactersAbc", &TTstLongNames::FTag21).Default(0);
  P.Field(u"NameOf22CharactersAbcd", &TTstLongNames::FTag22).Default(0);
  P.Field(u"NameOf80CharactersAbcdefghijklmnopqrstuvwxyzAbcdefghijklmnopqrstuvwxyzAbcdefghij",
          &TTstLongNames::FTag80)
      .Default(0);
  P.Prop(u"FontOfTheCaptionAboveThePicture", &TTstLongNames::FFont, &TTstLongNames::SetFont);
  P.Prop(u"ItemsOfTheListBelowThePicture", &TTstLongNames::FItems);
}

TEST_F(FilerStreams, LongPropertyNamesAndPathsRoundTrip) {
  RegisterClasses({TTstLongNames::StaticClass()});
  TTstLongNames src(nullptr);
  src.SetName(u"NamesLongerThanAnyValueTagOfTheStream");
  src.FTag21 = 21;
  src.FTag22 = 22;
  src.FTag80 = 80;
  src.FFont->FSize = 14;
  auto* item = static_cast<TTstItem*>(src.FItems->Add());
  item->FText = u"first";
  item->FValue = 7;
  TMemoryStream ms;
  TWriter(&ms).WriteRootComponent(&src);
  const std::string bytes = ms.Bytes();
  // A sub-object's property is stored under one dotted name: 31 characters plus ".Size" make 36,
  // so its length byte is 0x24.
  for (const char* path : {"NameOf22CharactersAbcd", "FontOfTheCaptionAboveThePicture.Size"})
    EXPECT_NE(bytes.find(path), std::string::npos) << path;

  ReaderOver in(bytes);
  std::unique_ptr<TComponent> root(in.r.ReadRootComponent(nullptr));
  auto* dst = ObjectAs<TTstLongNames>(root.get());
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(dst->Name(), src.Name());
  EXPECT_EQ(dst->FTag21, 21);
  EXPECT_EQ(dst->FTag22, 22);
  EXPECT_EQ(dst->FTag80, 80);
  EXPECT_EQ(dst->FFont->FSize, 14);
  ASSERT_EQ(dst->FItems->Count(), 1);
  EXPECT_EQ(static_cast<TTstItem*>(dst->FItems->Items(0))->FText, u"first");
  EXPECT_EQ(static_cast<TTstItem*>(dst->FItems->Items(0))->FValue, 7);

  // Every byte value may start a name; only 0 ends the list.
  for (int len = 1; len < 256; ++len) {
    std::string one(1, char(len));
    // Builds a name of len letters after its length byte. At 200 that byte is 0xC8, which
    // ReadValue refuses as a tag in the test above, yet here it has to count as the start of a
    // name.
    ReaderOver peek(one + std::string(size_t(len), 'N'));
    EXPECT_FALSE(peek.r.EndOfList()) << len;
    EXPECT_EQ(peek.ms.Position(), 0) << len;  // peeking reads nothing
  }
  ReaderOver end(std::string(1, '\0'));
  EXPECT_TRUE(end.r.EndOfList());
  ReaderOver empty(std::string{});
  // Running out of data is not the same as an end marker, so a cut stream cannot pass for a
  // finished list.
  EXPECT_THROW(empty.r.EndOfList(), EReadError);
}
