// The report classes in scripts: constants and enumerations (equal to the library's own
// values), the members the module adds to report classes, the wide string list, the report's
// calls, the engine and outline calls, and scripts that call members on wrong, freed or nil
// objects. Run in PascalScript and C++Script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClassRTTI.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxVariables.h"
#include "script/fs_iclassesrtti.h"
#include "tests/script/fs_run_util.h"

using fsrun::Script;
using fsrun::Text;
using fsrun::U8;

namespace {

// Holds no data. As the first base of ReportScript it is constructed before Script, so
// frxClassStartup has run by the time the script object is built. Swapping the two bases would
// reverse that order. It runs again for each ReportScript, so the call has to tolerate repeats.
struct StartedRTTI {
  StartedRTTI() { frxClassStartup(); }
};

// A script with every registered module, report classes included.
struct ReportScript : StartedRTTI, Script {
  explicit ReportScript(const char16_t* lang = u"PascalScript") : Script(lang) {}
  // Makes Obj reachable in the script under Name. The pointer goes in as it is, so call this
  // before the Run that uses the name, and keep the object alive as long as scripts may touch it.
  void Object(const char16_t* Name, TObject* Obj) {
    Tagged([&](TfsScript& x) { x.AddObject(Name, Obj); });
  }
};

// Records what scripts ask of the engine.
class TRecordingEngine : public TfrxCustomEngine {
 public:
  explicit TRecordingEngine(TfrxReport* R) : TfrxCustomEngine(R) {}
  std::vector<TfrxBand*> Shown;
  // Keeps the pointers in call order and draws nothing, so a test can compare the whole vector
  // with the bands it expects.
  void ShowBand(TfrxBand* Band) override { Shown.push_back(Band); }
  // A fixed answer with a fraction: a script that reads back 123.5 shows that the call reached
  // this override and that the value was not cut to an integer.
  Extended FreeSpace() override { return 123.5L; }
};

class TRecordingOutline : public TfrxCustomOutline {
 public:
  using TfrxCustomOutline::TfrxCustomOutline;
  std::vector<std::pair<String, Integer>> Items;
  // Top is stored beside the text because the script passes only the text. The recorded pair
  // therefore shows which position was supplied on the way here.
  void AddItem(const String& Text, Integer Top) override { Items.emplace_back(Text, Top); }
};

// Swaps the global engine and outline factories for the recording ones while it lives. Declare it
// before the TfrxReport: the report then gets its engine and outline from these factories, and is
// destroyed before the old ones return.
struct EngineScope {
  // These initializers run before the constructor body, so they capture the factories as they
  // stood before frxClassStartup and the two assignments below.
  TfrxEngineClass SavedEngine = frxEngineClass;
  TfrxOutlineClass SavedOutline = frxOutlineClass;
  EngineScope() {
    frxClassStartup();
    frxEngineClass = [](TfrxReport* R) -> TfrxCustomEngine* { return new TRecordingEngine(R); };
    frxOutlineClass = [](TfrxCustomPreviewPages* P) -> TfrxCustomOutline* { return new TRecordingOutline(P); };
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
  // later tests do not inherit the recording factories.
  ~EngineScope() {
    frxEngineClass = SavedEngine;
    frxOutlineClass = SavedOutline;
  }
};

// PascalScript has to stay at index 0: the tests choose the Pascal source by comparing a pointer
// taken from this array with kScriptLangs[0]. That compares addresses, not text, so a separate
// literal with the same spelling need not match.
const char16_t* const kScriptLangs[] = {u"PascalScript", u"C++Script"};

}  // namespace

TEST(ScriptClasses, ConstantsAndEnumerationsInBothLanguages) {
  const char* pascal = "var a, b, c, d, e: Variant;\r\nbegin\r\n  a := fr1cm; b := clTransparent; c := haCenter;"
                       " d := ftLeft or ftTop; e := pbExportQuick;\r\nend.";
  // The C++Script source joins the two frame constants with + where Pascal uses or. Both give the
  // same number because each constant is a different single bit.
  const char* cpp = "Variant a, b, c, d, e;\r\n{\r\n  a = fr1cm; b = clTransparent; c = haCenter;"
                    " d = ftLeft + ftTop; e = pbExportQuick;\r\n}";
  for (const char16_t* lang : kScriptLangs) {
    ReportScript s(lang);
    // Run returns an empty string on success and the error text otherwise, so comparing with ""
    // checks for failure and prints the reason in one step.
    ASSERT_EQ(s.Run(Utf8ToString(lang == kScriptLangs[0] ? pascal : cpp)), "") << U8(lang);
    EXPECT_NEAR(double(s.Var(u"a").AsExtended()), 37.7953, 1e-9) << U8(lang);
    EXPECT_EQ(s.Var(u"b").AsInteger(), 536870911) << U8(lang);
    EXPECT_EQ(s.Var(u"c").AsInteger(), 2) << U8(lang);
    // The two set members are the bits 1 and 4, which makes 5. Ordinals joined this way would not
    // give a usable set.
    EXPECT_EQ(s.Var(u"d").AsInteger(), 5) << U8(lang);
    // In C++ pbExportQuick is the member's ordinal, while the script constant of that name is
    // already the mask, hence the shift on the expected side only.
    EXPECT_EQ(s.Var(u"e").AsInteger(), 1 << pbExportQuick) << U8(lang);
  }
}

// These sources declare no variables, yet a, c and n can be read back after the run. The memo
// holds "one" and "two", so Lines.Count gives 2.
TEST(ScriptClasses, BasicScriptAndJScriptReachTheReportClasses) {
  const struct {
    const char16_t* Lang;
    const char16_t* Source;
  } cases[] = {
      {u"BasicScript", u"a = fr1cm\r\nc = haCenter\r\nM.TagStr = \"basic\"\r\nn = M.Lines.Count\r\n"},
      {u"JScript", u"a = fr1cm; c = haCenter; M.TagStr = \"js\"; n = M.Lines.Count;\r\n"},
  };
  for (const auto& c : cases) {
    ReportScript s(c.Lang);
    TfrxMemoView memo(nullptr);
    memo.SetText(u"one\r\ntwo");
    s.Object(u"M", &memo);
    ASSERT_EQ(s.Run(c.Source), "") << U8(c.Lang);
    EXPECT_NEAR(double(s.Var(u"a").AsExtended()), 37.7953, 1e-9) << U8(c.Lang);
    EXPECT_EQ(s.Var(u"c").AsInteger(), 2) << U8(c.Lang);
    EXPECT_EQ(s.Var(u"n").AsInteger(), 2) << U8(c.Lang);
    EXPECT_EQ(memo.TagStr(), c.Lang == cases[0].Lang ? u"basic" : u"js");
  }
}

// Takes the names from the library's own type information, so a member added to a listed
// enumeration is checked without touching this test. A new enumeration still needs its own row in
// the table.
TEST(ScriptClasses, EveryEnumerationHasTheLibrarysValues) {
  ReportScript s;
  struct Case {
    PTypeInfo Type;
    bool IsSet;
  };
  const Case cases[] = {
      {TypeInfo<TfrxStretchMode>(), false}, {TypeInfo<TfrxShiftMode>(), false},   {TypeInfo<TfrxDuplexMode>(), false},
      {TypeInfo<TfrxAlign>(), false},       {TypeInfo<TfrxFrameStyle>(), false},  {TypeInfo<TfrxFrameType>(), true},
      {TypeInfo<TfrxHAlign>(), false},      {TypeInfo<TfrxVAlign>(), false},      {TypeInfo<TfrxRestriction>(), true},
      {TypeInfo<TfrxShapeKind>(), false},   {TypeInfo<TfrxPreviewButton>(), true}, {TypeInfo<TfrxZoomMode>(), false},
      {TypeInfo<TfrxPrintPages>(), false},  {TypeInfo<TfrxDMPFontStyle>(), true}, {TypeInfo<TfrxRangeBegin>(), false},
      {TypeInfo<TfrxRangeEnd>(), false},    {TypeInfo<TfrxFieldType>(), false},   {TypeInfo<TfrxFormatKind>(), false},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.Type->EnumNames.size(); ++i) {
      const String& name = c.Type->EnumNames[i];
      TfsCustomVariable* v = s.S.Find(name);
      ASSERT_NE(v, nullptr) << U8(name);
      // The position in EnumNames serves as the ordinal. For the name at index 2, a plain
      // enumeration expects 2 and a set's element type expects 1 << 2 = 4.
      EXPECT_EQ(v->Value().AsInteger(), c.IsSet ? (1 << i) : Integer(i)) << U8(name);
    }
  }
  // Library members the older script lists lacked, and the script-only preview names.
  EXPECT_EQ(s.S.Find(u"fsAltDot")->Value().AsInteger(), fsAltDot);
  EXPECT_EQ(s.S.Find(u"fsSquare")->Value().AsInteger(), fsSquare);
  EXPECT_EQ(s.S.Find(u"rfDontEdit")->Value().AsInteger(), 1 << rfDontEdit);
  EXPECT_EQ(s.S.Find(u"pbTree")->Value().AsInteger(), 1 << pbOutline);
  // pbRefresh exists as a name but carries no bit, so combining it with other buttons leaves the
  // set unchanged. pbTree, by contrast, shares the bit of pbOutline.
  EXPECT_EQ(s.S.Find(u"pbRefresh")->Value().AsInteger(), 0);
  EXPECT_EQ(s.S.Find(u"pbTools")->Value().AsInteger(), 1 << pbTools);
  // A script writing a set property gets the library's set.
  TfrxMemoView memo(nullptr);
  s.Object(u"M", &memo);
  ASSERT_EQ(s.Run(u"begin\r\n  M.Frame.Typ := ftTop or ftBottom; M.HAlign := haBlock;\r\nend."), "");
  // The script assigned a plain integer mask. Comparing with the whole set also proves that no
  // other side was switched on.
  EXPECT_EQ(memo.Frame()->Typ(), (TfrxFrameTypes{ftTop, ftBottom}));
  EXPECT_EQ(memo.HAlign(), haBlock);
}

TEST(ScriptClasses, DatePartsAndFunctionsOutsideAReport) {
  for (const char16_t* lang : kScriptLangs) {
    ReportScript s(lang);
    s.Tagged([](TfsScript& x) { x.AddVariable(u"D", u"TDateTime", Variant(EncodeDate(2014, 3, 15))); });
    const bool pascal = lang == kScriptLangs[0];
    ASSERT_EQ(s.Run(pascal ? u"var a, b, c, t, n: Variant;\r\nbegin\r\n  a := DayOf(D); b := MonthOf(D); c := YearOf(D);"
                             u" t := SUM(5); n := COUNT;\r\nend."
                           : u"Variant a, b, c, t, n;\r\n{\r\n  a = DayOf(D); b = MonthOf(D); c = YearOf(D);"
                             u" t = SUM(5); n = COUNT;\r\n}"),
              "")
        << U8(lang);
    EXPECT_EQ(s.Var(u"a").AsInteger(), 15);
    EXPECT_EQ(s.Var(u"b").AsInteger(), 3);
    EXPECT_EQ(s.Var(u"c").AsInteger(), 2014);
    // The aggregates answer 0 outside a report's script.
    EXPECT_EQ(s.Var(u"t").AsInteger(), 0);
    EXPECT_EQ(s.Var(u"n").AsInteger(), 0);
  }
}

TEST(ScriptClasses, WideStringsOnlyWithTheClassesModule) {
  {
    ReportScript s;
    // The list becomes zero, one, two, and then index 2 is overwritten with TWO. So a is 3, b is
    // TWO and IndexOf('one') is 1. Setting Text to two lines replaces the content, and a ends as 3
    // * 10 + 2 = 32.
    ASSERT_EQ(s.Run(Text({"var L: TWideStrings; a, b, c: Variant;", "begin", "  L := TWideStrings.Create;",
                          "  L.Add('one'); L.Add('two'); L.Insert(0, 'zero'); L[2] := 'TWO';",
                          "  a := L.Count; b := L[2]; c := L.IndexOf('one'); L.Text := 'x'#13#10'y';",
                          "  a := a * 10 + L.Count; L.Free;", "end."})),
              "");
    EXPECT_EQ(s.Var(u"a").AsInteger(), 32);
    EXPECT_EQ(s.Str(u"b"), "TWO");
    EXPECT_EQ(s.Var(u"c").AsInteger(), 1);
    // An index outside the list is a script error.
    EXPECT_NE(s.Run(Text({"var L: TWideStrings;", "begin", "  L := TWideStrings.Create;", "  L.Delete(3);", "end."})),
              "");
  }
  // A plain script with only the functions module attached: it knows the report classes but not
  // TWideStrings, which ReportScript gets from its further modules.
  TfsScript bare;
  frxClassStartup();
  frxClassRTTI::TFunctions module(&bare);
  EXPECT_EQ(bare.FindClass(u"TWideStrings"), nullptr);
  EXPECT_NE(bare.FindClass(u"TfrxMemoView"), nullptr);
}

TEST(ScriptClasses, TextObjectMembersAndCyrillicEightBitText) {
  for (const char16_t* lang : kScriptLangs) {
    ReportScript s(lang);
    TfrxMemoView memo(nullptr);
    // Set before any text arrives, since the test needs the bytes CF F0 E8 read as Cyrillic
    // letters.
    memo.Font()->SetCharset(RUSSIAN_CHARSET);
    memo.SetText(u"start");
    s.Object(u"M", &memo);
    // "При" in code page 1251.
    s.Tagged([](TfsScript& x) { x.AddVariable(u"A", u"Variant", Variant::FromAnsi(AnsiString("\xCF\xF0\xE8"))); });
    const bool pascal = lang == kScriptLangs[0];
    ASSERT_EQ(s.Run(pascal ? u"var n: Variant;\r\nbegin\r\n  n := M.Lines.Count; M.Lines.Add('second');"
                             u" n := n * 10 + M.Lines.Count; M.TagStr := 'tag';\r\nend."
                           : u"Variant n;\r\n{\r\n  n = M.Lines.Count; M.Lines.Add(\"second\");"
                             u" n = n * 10 + M.Lines.Count; M.TagStr = \"tag\";\r\n}"),
              "")
        << U8(lang);
    // One line before the Add and two after it: 1 * 10 + 2 = 12. The memo is created anew for each
    // language, so the count starts from one both times.
    EXPECT_EQ(s.Var(u"n").AsInteger(), 12) << U8(lang);
    EXPECT_EQ(memo.TagStr(), u"tag");
    ASSERT_EQ(s.Run(pascal ? u"begin\r\n  M.Text := A;\r\nend." : u"{\r\n  M.Text = A;\r\n}"), "") << U8(lang);
    // Text ends every line with a line break, even the last one, so the three letters come back
    // with CR LF. Strings(0) below returns the line without it.
    EXPECT_EQ(memo.Text(), u"\u041F\u0440\u0438\r\n") << U8(lang);
    ASSERT_EQ(s.Run(pascal ? u"var r: Variant;\r\nbegin\r\n  M.AnsiText := A; r := M.AnsiText;\r\nend."
                           : u"Variant r;\r\n{\r\n  M.AnsiText = A; r = M.AnsiText;\r\n}"),
              "")
        << U8(lang);
    EXPECT_EQ(memo.Lines()->Strings(0), u"\u041F\u0440\u0438") << U8(lang);
    EXPECT_EQ(s.Var(u"r").AsAnsiString(), AnsiString("\xCF\xF0\xE8\r\n")) << U8(lang);
  }
}

TEST(ScriptClasses, ReportCallsFromAScript) {
  EngineScope scope;
  TfrxReport report(nullptr);
  // A marker entry: if a later call cleared or extended the list, the comparison at the end of the
  // loop would show it. The report is shared by both languages, so the marker must survive both
  // rounds.
  report.Errors()->SetText(u"earlier");
  for (const char16_t* lang : kScriptLangs) {
    ReportScript s(lang);
    s.Object(u"R", &report);
    const bool pascal = lang == kScriptLangs[0];
    ASSERT_EQ(s.Run(pascal ? u"var ok, v: Variant;\r\nbegin\r\n  ok := R.LoadFromFile('/nonexistent/none.fr3');"
                             u" R.Variables['X'] := 7; v := R.Variables['X'];\r\nend."
                           : u"Variant ok, v;\r\n{\r\n  ok = R.LoadFromFile(\"/nonexistent/none.fr3\");"
                             u" R.Variables[\"X\"] = 7; v = R.Variables[\"X\"];\r\n}"),
              "")
        << U8(lang);
    // A missing file is reported through the False result and not as a script error, which is why
    // the Run above must still return an empty string.
    EXPECT_FALSE(s.Var(u"ok").AsBoolean()) << U8(lang);
    EXPECT_EQ(s.Var(u"v").AsInteger(), 7) << U8(lang);
    // A bad expression raises the expression error in the script; the report's error list
    // does not change.
    const std::string err = s.Run(pascal ? u"var v: Variant;\r\nbegin\r\n  v := R.Calc('1 +');\r\nend."
                                         : u"Variant v;\r\n{\r\n  v = R.Calc(\"1 +\");\r\n}");
    EXPECT_NE(err.find("Error in expression"), std::string::npos) << err;
    EXPECT_EQ(U8(report.Errors()->Text()), "earlier\r\n");
  }
}

TEST(ScriptClasses, EngineShowBandAndOutlineAddItem) {
  EngineScope scope;
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  page->SetName(u"Page1");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"MasterData1");
  // The cast succeeds only if the report built its engine through the factory that EngineScope
  // installed. The outline is checked in the same way.
  auto* engine = dynamic_cast<TRecordingEngine*>(report.Engine());
  ASSERT_NE(engine, nullptr);
  auto* outline = dynamic_cast<TRecordingOutline*>(report.PreviewPages()->Outline());
  ASSERT_NE(outline, nullptr);
  // A fractional position shows how Top is derived: 41.6 has to arrive as 42, so it is rounded,
  // whereas truncation would give 41.
  engine->SetCurY(41.6L);
  for (const char16_t* lang : kScriptLangs) {
    ReportScript s(lang);
    s.Object(u"Engine", engine);
    s.Object(u"Outline", outline);
    s.Object(u"MasterData1", band);
    const bool pascal = lang == kScriptLangs[0];
    ASSERT_EQ(s.Run(pascal ? u"var f: Variant;\r\nbegin\r\n  Engine.ShowBand(MasterData1); Outline.AddItem('Ann');"
                             u" f := Engine.FreeSpace;\r\nend."
                           : u"Variant f;\r\n{\r\n  Engine.ShowBand(MasterData1); Outline.AddItem(\"Ann\");"
                             u" f = Engine.FreeSpace;\r\n}"),
              "")
        << U8(lang);
    EXPECT_NEAR(double(s.Var(u"f").AsExtended()), 123.5, 1e-9);
  }
  // One entry per language, both for the same band, because engine and outline outlive the loop
  // while the script is made anew in each round.
  EXPECT_EQ(engine->Shown, (std::vector<TfrxBand*>{band, band}));
  ASSERT_EQ(outline->Items.size(), 2u);
  EXPECT_EQ(outline->Items[0], (std::pair<String, Integer>(u"Ann", 42)));
}

TEST(ScriptClasses, WrongFreedAndNilObjectsAreScriptErrors) {
  ReportScript s;
  TfrxReport report(nullptr);
  auto* memo = new TfrxMemoView(nullptr);
  auto* picture = new TfrxPictureView(nullptr);
  // The objects go in as Variants, so the scripts can assign them to variables of another declared
  // class. This lets the mismatch show up as an error of the script.
  s.Tagged([&](TfsScript& x) {
    x.AddVariable(u"Wrong", u"Variant", ObjectToVar(&report));
    x.AddVariable(u"Freed", u"Variant", ObjectToVar(memo));
    x.AddVariable(u"Pic", u"Variant", ObjectToVar(picture));
  });
  // Deleted only after registration, so the variable Freed still holds the old address when the
  // second script uses it.
  delete memo;
  const char* cases[] = {
      // a text object's member on the report
      "var m: TfrxMemoView; t: String;\r\nbegin\r\n  m := Wrong; t := m.Text;\r\nend.",
      // on a freed object
      "var m: TfrxMemoView; t: String;\r\nbegin\r\n  m := Freed; t := m.Text;\r\nend.",
      // on nil
      "var m: TfrxMemoView; w: Extended;\r\nbegin\r\n  m := nil; w := m.CalcWidth;\r\nend.",
      // a band expected, a picture given
      "var e: TfrxCustomEngine;\r\nbegin\r\n  e := nil; e.ShowBand(Pic);\r\nend.",
      // a missing picture file
      "var p: TfrxPictureView;\r\nbegin\r\n  p := Pic; p.LoadFromFile('/nonexistent/x.png');\r\nend.",
  };
  for (const char* c : cases) {
    // All cases share one script object, so a failed run must leave it able to take the next
    // source. Only a non-empty result is required, not a particular message or the statement that
    // raised it.
    const std::string r = s.Run(Utf8ToString(c));
    EXPECT_NE(r, "") << c;
  }
  // The picture has no owner, so the test frees it, and only after the last script that refers to
  // it.
  delete picture;
}
