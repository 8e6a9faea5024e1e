// The template serializer: attribute texts per property kind, default rules, dotted names,
// references and fixups, defined-property data, element trees and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxXMLSerializer.h"
#include "tests/TestText.h"

FENWIC_ENUM(TSerTestKind, stkFirst, stkSecond, stkThird);
FENWIC_SET(TSerTestKinds, TSerTestKind);

namespace {
}  // namespace

// A sub-object with two properties, written as dotted attributes.
class TSerSub : public TPersistent {
  FENWIC_CLASS(TSerSub, TPersistent)
 public:
  Integer A = 0;
  String B;
};

// One published property of every kind the serializer handles.
class TSerTest : public TfrxComponent {
  FENWIC_CLASS(TSerTest, TfrxComponent)
 public:
  explicit TSerTest(TComponent* AOwner) : TfrxComponent(AOwner) {
    FList = std::make_unique<TStringList>();
    FSub = std::make_unique<TSerSub>();
  }
  Integer FInt = 0;
  Int64 FBig = 0;
  bool FFlagDefTrue = true;
  bool FFlagNoDef = false;
  TSerTestKind FKind = stkFirst;
  TSerTestKinds FKinds;
  double FNum = 0;
  String FStr;
  Variant FVar;
  std::unique_ptr<TStringList> FList;
  std::unique_ptr<TSerSub> FSub;
  TfrxComponent* FRef = nullptr;
  TStringList* List() const { return FList.get(); }
  TSerSub* Sub() const { return FSub.get(); }
  void SetRef(TfrxComponent* V) { FRef = V; }
};

FENWIC_PUBLISHED(TSerSub, TPersistent) {
  P.Field(u"A", &TSerSub::A).Default(0);
  P.Field(u"B", &TSerSub::B);
}

FENWIC_PUBLISHED(TSerTest, TfrxComponent) {
  P.Field(u"Int", &TSerTest::FInt).Default(0);
  P.Field(u"Big", &TSerTest::FBig).Default(0);
  P.Field(u"FlagDefTrue", &TSerTest::FFlagDefTrue).Default(true);
  P.Field(u"FlagNoDef", &TSerTest::FFlagNoDef);
  P.Field(u"Kind", &TSerTest::FKind).Default(stkFirst);
  P.Field(u"Kinds", &TSerTest::FKinds).Default(0);
  P.Field(u"Num", &TSerTest::FNum);
  P.Field(u"Str", &TSerTest::FStr);
  P.Field(u"Var", &TSerTest::FVar);
  P.Prop(u"List", &TSerTest::List);
  P.Prop(u"Sub", &TSerTest::Sub);
  P.Prop(u"Ref", &TSerTest::FRef, &TSerTest::SetRef);
}

// One extended and one double property, written whatever their values.
class TSerFloats : public TPersistent {
  FENWIC_CLASS(TSerFloats, TPersistent)
 public:
  Extended X = 0;
  double D = 0;
};

FENWIC_PUBLISHED(TSerFloats, TPersistent) {
  P.Field(u"X", &TSerFloats::X);
  P.Field(u"D", &TSerFloats::D);
}

namespace {

class SerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClass(TSerTest::StaticClass());
    FormatSettings.DecimalSeparator = u'.';
  }
};

TEST_F(SerializerTest, DefaultsAreLeftOutAndEveryKindRoundTrips) {
  TfrxReport report(nullptr);
  TSerTest a(&report);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  // Only the Boolean without a declared default, the float (always) and the always-written
  // list text appear for an object at its defaults.
  EXPECT_EQ(U8(xs.ObjToXML(&a)), " FlagNoDef=\"False\" Num=\"0\" List.Text=\"\"");

  TSerTest b(&report);
  b.SetName(u"Target");
  a.FInt = -7;
  a.FBig = (Int64(1) << 40) + 5;  // more than 32 bits
  a.FFlagDefTrue = false;
  a.FFlagNoDef = true;
  a.FKind = stkThird;
  a.FKinds = TSerTestKinds{stkFirst, stkThird};
  a.FNum = 137.74799;
  a.FStr = u"a \"q\" <b>&\r\nx";
  a.FVar = Variant(true);
  a.FList->SetText(u"one\r\ntwo\r\n");
  a.FSub->A = 3;
  a.FSub->B = u"sub";
  a.FRef = &b;
  const String text = xs.ObjToXML(&a);
  EXPECT_NE(text.find(u" Big=\"1099511627781\""), String::npos);
  EXPECT_NE(text.find(u" Kind=\"stkThird\""), String::npos);
  EXPECT_NE(text.find(u" Kinds=\"5\""), String::npos);
  EXPECT_NE(text.find(u" Var=\"True\""), String::npos);
  EXPECT_NE(text.find(u" List.Text=\"one&#13;&#10;two\""), String::npos);
  EXPECT_NE(text.find(u" Sub.A=\"3\" Sub.B=\"sub\""), String::npos);
  EXPECT_NE(text.find(u" Ref=\"Target\""), String::npos);
  EXPECT_NE(text.find(u" Num=\"137.74799\""), String::npos);

  TSerTest c(&report);
  TfrxXMLSerializer rs(nullptr);
  rs.SetOwner(&report);
  rs.ReadPersistentStr(&report, &c, text);
  EXPECT_EQ(rs.Errors()->Count(), 0);
  EXPECT_EQ(c.FInt, -7);
  EXPECT_EQ(c.FBig, (Int64(1) << 40) + 5);
  EXPECT_FALSE(c.FFlagDefTrue);
  EXPECT_TRUE(c.FFlagNoDef);
  EXPECT_EQ(c.FKind, stkThird);
  EXPECT_EQ(c.FKinds, (TSerTestKinds{stkFirst, stkThird}));
  EXPECT_DOUBLE_EQ(c.FNum, 137.74799);
  EXPECT_EQ(c.FStr, a.FStr);
  EXPECT_EQ(U8(c.FVar.AsString()), "True");
  EXPECT_EQ(U8(c.FList->Text()), "one\r\ntwo\r\n");
  EXPECT_EQ(c.FSub->A, 3);
  EXPECT_EQ(U8(c.FSub->B), "sub");
  EXPECT_EQ(c.FRef, &b);
  // Writing the copy gives the same text.
  EXPECT_EQ(xs.ObjToXML(&c), text);
}

TEST_F(SerializerTest, AncestorRules) {
  TfrxReport report(nullptr);
  TSerTest a(&report), anc(&report), ref1(&report);
  ref1.SetName(u"R1");
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  a.FNum = 1.0000005;
  anc.FNum = 1.0;
  a.FInt = 4;
  anc.FInt = 4;
  a.FList->SetText(u"x");
  anc.FList->SetText(u"x");
  // Within 1e-6 of the ancestor's float, equal ordinals and equal lists: nothing.
  EXPECT_EQ(U8(xs.ObjToXML(&a, String(), &anc)), "");
  // Only the ancestor has a reference: "nil".
  anc.FRef = &ref1;
  EXPECT_EQ(U8(xs.ObjToXML(&a, String(), &anc)), " Ref=\"nil\"");
  // Reading "nil" clears the reference.
  a.FRef = &ref1;
  TfrxXMLSerializer rs(nullptr);
  rs.ReadPersistentStr(&report, &a, u" Ref=\"nil\"");
  EXPECT_EQ(a.FRef, nullptr);
}

TEST_F(SerializerTest, ReadingRules) {
  TfrxReport report(nullptr);
  TSerTest a(&report);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  struct Case {
    const char16_t* Text;
    bool Error;
  };
  // Each line is read into a fresh state of the object; bad attributes give one error each
  // and the rest is read.
  xs.XMLToObj(u"Sub.A=\"12\" Sub.B=\"z\" Foo.Bar=\"1\" Unknown=\"3\"", &a);
  EXPECT_EQ(a.FSub->A, 12);
  EXPECT_EQ(U8(a.FSub->B), "z");
  EXPECT_EQ(xs.Errors()->Count(), 0);

  const Case cases[] = {
      {u" FlagNoDef=\"True\"", false}, {u" FlagNoDef=\"1\"", false},   {u" Kind=\"1\"", false},
      {u" Kind=\"stkSecond\"", false}, {u" Kind=\"99\"", true},         {u" Kind=\"stkNone\"", true},
      {u" Num=\"1,5\"", false},        {u" Num=\"1,2,3\"", true},       {u" Int=\"abc\"", true},
      {u" Kinds=\"64\"", true},        {u" PropData=\"0\"", true},      {u" PropData=\"ZZ\"", true},
      {u" PropData=\"0405\"", true},
  };
  for (const Case& c : cases) {
    TfrxXMLSerializer one(nullptr);
    one.SetOwner(&report);
    one.XMLToObj(c.Text, &a);
    EXPECT_EQ(one.Errors()->Count() > 0, c.Error) << U8(c.Text);
  }
  EXPECT_TRUE(a.FFlagNoDef);
  EXPECT_EQ(a.FKind, stkSecond);  // 99 and the unknown name left it
  EXPECT_DOUBLE_EQ(a.FNum, 1.5);

  // A value without a closing quotation mark runs to the last character but one.
  TfrxXMLSerializer open(nullptr);
  open.XMLToObj(u" Str=\"abcd", &a);
  EXPECT_EQ(U8(a.FStr), "ab" "c");
  // Several errors, each once.
  TfrxXMLSerializer two(nullptr);
  two.XMLToObj(u" Int=\"x\" Int=\"x\" Kind=\"77\"", &a);
  EXPECT_EQ(two.Errors()->Count(), 2);
}

TEST_F(SerializerTest, MemoTextIsWrittenLastAndOneLetterNames) {
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  auto* memo = new TfrxMemoView(page);
  memo->SetText(u"Total\r\n");
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  String t = xs.ObjToXML(memo);
  ASSERT_GE(t.size(), 13u);
  EXPECT_EQ(U8(t.substr(t.size() - 13)), " Text=\"Total\"");
  memo->SetText(u"a\r\nb");
  t = xs.ObjToXML(memo);
  EXPECT_NE(t.find(u" Text=\"a&#13;&#10;b\""), String::npos);

  xs.XMLToObj(u" l=\"10,5\" t=\"2\" w=\"30\" h=\"4\" x=\"new&#13;&#10;text\"", memo);
  EXPECT_DOUBLE_EQ(static_cast<double>(memo->Left()), 10.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(memo->Top()), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(memo->Width()), 30);
  EXPECT_DOUBLE_EQ(static_cast<double>(memo->Height()), 4);
  EXPECT_EQ(U8(memo->Text()), "new\r\ntext\r\n");
  // Old-format texts hold UTF-8 inside 8-bit text.
  xs.OldFormat = true;
  xs.XMLToObj(u" u=\"\u00C3\u00A9\"", memo);
  EXPECT_EQ(U8(memo->Text()), "\xC3\xA9\r\n");
  // "x" on an object that is no text object is not treated as one.
  xs.XMLToObj(u" x=\"1\"", page);
  EXPECT_EQ(xs.Errors()->Count(), 0);
}

TEST_F(SerializerTest, ControlCharactersAndLoneSurrogatesTravelAsReferences) {
  String s = u"a";
  s.push_back(Char(1));
  s.push_back(Char(0xD800));
  s += u"b";
  s.push_back(Char(0xDC00));
  s.push_back(Char(0xD83D));
  s.push_back(Char(0xDE00));  // a proper pair stays as it is
  const String e = frxEscapeAttrText(s);
  EXPECT_EQ(U8(e.substr(0, 17)), "a&#1;&#55296;b&#5");
  EXPECT_EQ(UnescapeXMLText(e), s);
}

// Strings and memo lines are escaped on their way into the attribute text and the document:
// both must read as frxEscapeAttrText of the whole value, also where an entity, a surrogate
// pair or a control character meets a line break or the end of the text.
TEST_F(SerializerTest, ValuesAreEscapedAsTheWholeTextWouldBe) {
  const Char hi = 0xD83D, lo = 0xDE00;
  const String texts[] = {u"plain",
                          u"&quot;",
                          u"a&quot;b&quot",
                          u"&quo",
                          u"end&",
                          u"<>&\"'",
                          String{Char(1), u'\t', Char(31), Char(0), u'x'},
                          String{hi},
                          String{lo, u'a'},
                          String{hi, lo},
                          String{hi, hi, lo, lo},
                          String{u'a', hi, u'\r', u'\n', lo, u'b'},
                          u"line1\r\n&quot;\r\nline3",
                          u"a&\r\nquot;",
                          u"\r\n\r\nlast",
                          u"caf\u00E9 \u20AC"};
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band1");
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Memo1");
  TfrxXMLSerializer xs(nullptr);
  for (const String& t : texts) {
    memo->SetHint(t);
    memo->Memo()->SetText(t);
    memo->Memo()->Add(t);
    String lines = memo->Memo()->Text();
    lines.resize(lines.size() - 2);
    const String hint = u" Hint=\"" + frxEscapeAttrText(t) + u"\"";
    const String text = u" Text=\"" + frxEscapeAttrText(lines) + u"\"";
    const String attrs = xs.ObjToXML(memo);
    EXPECT_NE(attrs.find(hint), String::npos) << U8(attrs);
    EXPECT_NE(attrs.find(text), String::npos) << U8(attrs);
    TMemoryStream doc;
    TfrxXMLSerializer writer(&doc);
    writer.WriteRootComponent(&report);
    const std::string bytes = doc.Bytes();
    EXPECT_NE(bytes.find(StringToUtf8(hint)), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(StringToUtf8(text)), std::string::npos) << bytes;
  }
}

TEST_F(SerializerTest, TreesRoundTripWithReferencesAndUnknownClasses) {
  FormatSettings.DecimalSeparator = u',';
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"MasterData1");
  band->SetTop(20);
  band->SetHeight(18.5);
  auto* first = new TSerTest(band);
  first->SetName(u"First");
  auto* later = new TSerTest(band);
  later->SetName(u"Later");
  first->FRef = later;  // a reference to a component further down
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"Memo1");
  memo->SetBounds(137.74799, 0, 126.2047, 20);
  memo->SetText(u"Address");

  TMemoryStream s1;
  report.SaveToStream(&s1);
  const std::string saved = s1.Bytes();
  EXPECT_EQ(saved.substr(0, 56), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n");
  EXPECT_NE(saved.find("Left=\"137,74799\""), std::string::npos);
  EXPECT_NE(saved.find("\r\n    <TfrxMasterData Name=\"MasterData1\""), std::string::npos);

  TfrxReport copy(nullptr);
  s1.SetPosition(0);
  copy.TfrxComponent::LoadFromStream(&s1);
  EXPECT_EQ(copy.Errors()->Count(), 0);
  auto* f = ObjectAs<TSerTest>(copy.FindObject(u"First"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FRef, copy.FindObject(u"Later"));
  auto* m = ObjectAs<TfrxMemoView>(copy.FindObject(u"Memo1"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(U8(m->Text()), "Address\r\n");
  EXPECT_EQ(m->Parent(), copy.FindObject(u"MasterData1"));
  EXPECT_FALSE(m->IsLoading());
  TMemoryStream s2;
  copy.SaveToStream(&s2);
  EXPECT_EQ(s2.Bytes(), saved);

  // An unknown class: one error, its subtree skipped; the rest loads.
  const std::string damaged =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\">"
      "<TfrxNoSuchView Name=\"X\"><TfrxMemoView Name=\"Inner\"/></TfrxNoSuchView>"
      "<TfrxMemoView Name=\"Outer\" Text=\"o\"/></TfrxReportPage></TfrxReport>";
  TMemoryStream d;
  d.WriteBuffer(damaged.data(), static_cast<Int64>(damaged.size()));
  d.SetPosition(0);
  TfrxReport r2(nullptr);
  r2.TfrxComponent::LoadFromStream(&d);
  ASSERT_EQ(r2.Errors()->Count(), 1);
  EXPECT_EQ(U8(r2.Errors()->Strings(0)), U8(GetResourceTable()->Get(u"xrCantFindClass")) + " TfrxNoSuchView");
  EXPECT_EQ(r2.FindObject(u"Inner"), nullptr);
  EXPECT_NE(r2.FindObject(u"Outer"), nullptr);
  FormatSettings.DecimalSeparator = u'.';
}

TEST_F(SerializerTest, NameOfAnotherClassOrDuplicateIsReportedAndSkipped) {
  const std::string xml =
      "<?xml version=\"1.0\"?><TfrxReport Name=\"Ignored\"><TfrxReportPage Name=\"P\">"
      "<TfrxMasterData Name=\"P\"><TfrxMemoView Name=\"Lost\"/></TfrxMasterData>"
      "<TfrxMemoView Name=\"M\" Text=\"1\"/><TfrxMemoView Name=\"M\" Text=\"2\"/>"
      "</TfrxReportPage></TfrxReport>";
  TMemoryStream d;
  d.WriteBuffer(xml.data(), static_cast<Int64>(xml.size()));
  d.SetPosition(0);
  TfrxReport r(nullptr);
  r.TfrxComponent::LoadFromStream(&d);
  EXPECT_EQ(r.Errors()->Count(), 2);
  EXPECT_EQ(U8(r.Name()), "");
  EXPECT_EQ(r.FindObject(u"Lost"), nullptr);
  auto* m = ObjectAs<TfrxMemoView>(r.FindObject(u"M"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(U8(m->Text()), "1\r\n");
}

TEST_F(SerializerTest, DeepNestingIsLimited) {
  std::string xml = "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\">";
  const int depth = 1100;
  for (int i = 0; i < depth; ++i) xml += "<TfrxMemoView Name=\"M" + std::to_string(i) + "\">";
  for (int i = 0; i < depth; ++i) xml += "</TfrxMemoView>";
  xml += "</TfrxReportPage></TfrxReport>";
  TMemoryStream d;
  d.WriteBuffer(xml.data(), static_cast<Int64>(xml.size()));
  d.SetPosition(0);
  TfrxReport r(nullptr);
  r.TfrxComponent::LoadFromStream(&d);
  EXPECT_EQ(r.Errors()->Count(), 1);
  EXPECT_NE(r.FindObject(u"M990"), nullptr);
  EXPECT_EQ(r.FindObject(u"M1050"), nullptr);
}

TEST_F(SerializerTest, ComponentStringsAndAssign) {
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  auto* memo = new TfrxMemoView(page);
  memo->SetName(u"Memo1");
  memo->SetText(u"hello");
  memo->SetLeft(5);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  const String line = xs.WriteComponentStr(memo);
  EXPECT_EQ(line.find(u"Name="), String::npos);
  EXPECT_EQ(U8(line.substr(0, 12)), "TfrxMemoView");
  TfrxComponent* c = xs.ReadComponentStr(page, line);
  ASSERT_NE(ObjectAs<TfrxMemoView>(c), nullptr);
  EXPECT_EQ(U8(static_cast<TfrxMemoView*>(c)->Text()), "hello\r\n");
  EXPECT_EQ(xs.ReadComponentStr(page, u"   "), nullptr);
  EXPECT_THROW(xs.ReadComponentStr(page, u"TfrxNoSuchView Left=\"1\""), EClassNotFound);

  TMemoryStream s;
  TfrxXMLSerializer ws(&s);
  ws.SetOwner(&report);
  ws.WriteComponent(memo);
  s.SetPosition(0);
  TfrxXMLSerializer rs(&s);
  rs.SetOwner(&report);
  TfrxComponent* back = rs.ReadComponent(page);
  ASSERT_NE(ObjectAs<TfrxMemoView>(back), nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(back->Left()), 5);

  auto* target = new TfrxMemoView(page);
  target->Assign(memo);
  EXPECT_EQ(U8(target->Text()), "hello\r\n");
  EXPECT_DOUBLE_EQ(static_cast<double>(target->Left()), 5);
}

TEST_F(SerializerTest, PropDataOfDialogComponents) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto* ds = new TfrxUserDataSet(page);
  ds->SetName(u"DS");
  ds->SetLeft(64);
  ds->SetTop(20);
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&report);
  const String t = xs.ObjToXML(ds);
  const size_t at = t.find(u" PropData=\"");
  ASSERT_NE(at, String::npos);
  auto* other = new TfrxUserDataSet(page);
  xs.XMLToObj(t.substr(at), other);
  EXPECT_EQ(xs.Errors()->Count(), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->Left()), 64);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->Top()), 20);
  // Equal defined data against an ancestor is left out.
  EXPECT_EQ(xs.ObjToXML(other, String(), ds).find(u"PropData"), String::npos);
}


// Numbers are formatted straight into the output: the text must be FloatToStr's, for values
// read from text (the extended value nearest a decimal), results of arithmetic, doubles,
// values that round at the 15th digit and extremes, under either decimal separator.
TEST_F(SerializerTest, FloatsAreWrittenAsFloatToStrWritesThem) {
  std::vector<Extended> values;
  for (const char16_t* t : {u"22.67718", u"18.89765", u"0.1", u"0.5", u"718.1107", u"1e-5", u"0.000123", u"0.0001",
                            u"123456789012345", u"1234567890123456", u"999999999999999", u"9999999999999995",
                            u"0.1234567890123455", u"1e15", u"1e16", u"1e20", u"1e22", u"1e27", u"1e28", u"3e-4",
                            u"2.5e-4", u"-3.5", u"-0.001", u"46369.4409549306", u"100", u"12.000000000000001"})
    values.push_back(TextToNumber(t));
  for (int i = 1; i < 60; ++i) {
    values.push_back(i * 23.5L);
    values.push_back(i * 0.1L);
    values.push_back(1.0L / i);
    values.push_back(static_cast<Extended>(1.0 / i));
    values.push_back(18.89765L + (i % 3));
  }
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(std::numeric_limits<double>::min());
  values.push_back(std::numeric_limits<double>::denorm_min());
  values.push_back(std::numeric_limits<Extended>::max());
  values.push_back(std::numeric_limits<Extended>::min());
  values.push_back(-0.0L);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Random doubles of every exponent.
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    // Decimals of 1 to 18 digits with exponents around the notation switches, read as
    // templates read them.
    const int digits = 1 + static_cast<int>(rng() % 18);
    String text = rng() % 2 ? u"-" : u"";
    for (int k = 0; k < digits; ++k) text.push_back(static_cast<Char>(u'0' + (k == 0 ? 1 + rng() % 9 : rng() % 10)));
    text += u"e" + IntToStr(static_cast<Integer>(rng() % 50) - 25);
    values.push_back(TextToNumber(text));
  }
  for (const Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    TfrxXMLSerializer xs(nullptr);
    TSerFloats f;
    for (const Extended v : values) {
      f.X = v;
      f.D = static_cast<double>(v);
      const String expected =
          u" X=\"" + FloatToStr(v) + u"\" D=\"" + FloatToStr(static_cast<Extended>(f.D)) + u"\"";
      ASSERT_EQ(U8(xs.ObjToXML(&f)), U8(expected)) << "separator " << char(sep);
    }
  }
}

// A document goes out straight as UTF-8; it must hold the bytes the element tree's writer
// gives for the same objects, with texts and names beyond ASCII, references and defined
// property data.
TEST_F(SerializerTest, DocumentTextEqualsTheElementTreeWriter) {
  TfrxReport report(nullptr);
  report.ReportOptions()->Description()->SetText(u"Отчёт \"№1\" & <more>\r\nzwei");
  report.Variables()->SetVariable(u"Ключ", Variant(u"Wert ü"));
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band1");
  band->SetBounds(0, 20, 718.1107L, 37.7953L);
  String odd = u"x";
  odd.push_back(Char(0xD800));  // a lone surrogate
  odd.push_back(Char(7));
  odd += u"\U0001F600 end";
  const String texts[] = {u"plain", u"Größe [Report.\"Name\"]", odd, u"a\r\nb", u"日本語"};
  Integer n = 0;
  for (const String& t : texts) {
    auto* m = new TfrxMemoView(band);
    m->SetName(u"Memo" + IntToStr(++n));
    m->SetBounds(n * 22.67718L, 0, 22.67718L, 18.89765L);
    m->SetText(t);
    m->Font()->SetName(t);
    m->Highlight()->SetCondition(t);
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
  }
  auto* data = new TfrxDataPage(&report);
  data->SetName(u"Data");
  auto* ds = new TfrxUserDataSet(data);
  ds->SetName(u"DS");
  band->SetDataSet(ds);

  TMemoryStream direct;
  {
    TfrxXMLSerializer xs(&direct);
    xs.WriteRootComponent(&report);
  }
  TMemoryStream viaTree;
  {
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    TfrxXMLSerializer xs(nullptr);
    xs.WriteRootComponent(&report, true, doc.Root());
    doc.SaveToStream(&viaTree);
  }
  const std::string a(static_cast<const char*>(direct.Memory()), static_cast<size_t>(direct.Size()));
  const std::string b(static_cast<const char*>(viaTree.Memory()), static_cast<size_t>(viaTree.Size()));
  EXPECT_NE(a.find("\xD0\x9E\xD1\x82"), std::string::npos);  // "От" in UTF-8
  EXPECT_NE(a.find("PropData=\""), std::string::npos);
  EXPECT_NE(a.find(" DataSet=\"DS\""), std::string::npos);
  EXPECT_EQ(a, b);
}

// A document written with a variant scope: the stream gets the document as it stands, the
// copy the document as a whole write gives it with the switched components switched, byte
// for byte; with the switched properties named or with the whole element written again.
// Pictures with and without a picture (one only gaining an attribute, one only losing one),
// an ImageIndex differing from the default, memos around them and a nested band.
TEST_F(SerializerTest, VariantCopyEqualsAWholeWriteOfTheSwitchedReport) {
  TfrxReport report(nullptr);
  report.SetName(u"Report1");
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band1");
  band->SetBounds(0, 20, 718.1107L, 37.7953L);
  std::vector<TfrxPictureView*> views;
  for (Integer i = 0; i < 4; ++i) {
    auto* m = new TfrxMemoView(band);
    m->SetName(u"Memo" + IntToStr(i + 1));
    m->SetBounds(i * 100, 0, 40, 18);
    m->SetText(u"text " + IntToStr(i));
    auto* v = new TfrxPictureView(band);
    v->SetName(u"Picture" + IntToStr(i + 1));
    v->SetBounds(i * 100 + 50, 0, 30, 30);
    v->SetImageIndex(i == 3 ? 0 : i + 1);
    if (i != 1) {
      TBitmap bmp;
      bmp.SetSize(4 + i, 3);
      bmp.Canvas()->Brush()->SetColor(i == 2 ? clBlue : clRed);
      bmp.Canvas()->FillRect(Rect(0, 0, 4 + i, 3));
      v->Picture()->Assign(&bmp);
    }
    views.push_back(v);
  }
  auto bytes = [](TMemoryStream& ms) {
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
  };
  auto switchView = [](TfrxPictureView* v, bool on) {
    v->FIsPictureStored = !on;
    v->FIsImageIndexStored = on;
  };
  TMemoryStream plainStream;
  report.SaveToStream(&plainStream);
  const std::string plain = bytes(plainStream);
  for (TfrxPictureView* v : views) switchView(v, true);
  TMemoryStream switchedStream;
  report.SaveToStream(&switchedStream);
  const std::string switched = bytes(switchedStream);
  for (TfrxPictureView* v : views) switchView(v, false);
  ASSERT_NE(plain, switched);
  ASSERT_NE(switched.find("ImageIndex=\"3\""), std::string::npos);
  // Every picture is written, also after the page's empty background picture and after a
  // view without a picture.
  size_t pictures = 0;
  for (size_t at = plain.find("Picture.PropData="); at != std::string::npos; at = plain.find("Picture.PropData=", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 3u);

  // The copy, or (with pieces) the document as written and the ranges the variant replaces;
  // the string handed over in a round is what the writer goes on with in the next.
  const std::vector<String> none, props{u"Picture", u"ImageIndex"};
  for (const bool withPieces : {false, true})
    for (const std::vector<String>* named : {&none, &props}) {
      SCOPED_TRACE(testing::Message() << "pieces " << withPieces << ", names " << named->size());
      std::string handed;
      for (int round = 0; round < 4; ++round) {
        std::string copy = std::move(handed);
        // Storage big enough for the document is written in, whatever it held.
        const char* storage = copy.capacity() >= plain.size() ? copy.data() : nullptr;
        std::vector<TfrxWrittenDocument::TPiece> pieces;
        TMemoryStream file;
        Integer calls = 0;
        {
          TfrxWrittenDocument scope(
              copy,
              [&](TfrxComponent* c, bool on) {
                auto* v = ObjectAs<TfrxPictureView>(c);
                if (!v) return false;
                calls += on ? 1 : 0;
                switchView(v, on);
                return true;
              },
              TfrxPictureView::StaticClass(), *named, withPieces ? &pieces : nullptr);
          report.SaveToStream(&file);
          EXPECT_TRUE(scope.Taken());
        }
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(bytes(file), plain);
        if (withPieces) {
          EXPECT_EQ(copy, plain);
          std::string applied;
          size_t at = 0;
          for (const auto& p : pieces) {
            ASSERT_LE(at, p.Start);
            ASSERT_LE(p.Start, p.End);
            ASSERT_LE(p.End, copy.size());
            applied.append(copy, at, p.Start - at);
            applied += p.Text;
            at = p.End;
          }
          applied.append(copy, at, std::string::npos);
          EXPECT_EQ(applied, switched);
          if (storage) EXPECT_EQ(copy.data(), storage);
          // A former document's storage, as the designer hands it back, or a longer text of
          // something else.
          if (round == 0) handed = std::string();
          else if (round == 1) handed.assign(plain.size() + 100, 'x');
          else handed = std::move(copy);
        } else {
          EXPECT_EQ(copy, switched);
        }
        for (TfrxPictureView* v : views) EXPECT_TRUE(v->FIsPictureStored && !v->FIsImageIndexStored);
      }
    }
}

}  // namespace
