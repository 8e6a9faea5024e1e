// The report's script binding and expressions: what PrepareScript gives the script, the value
// lookup (data fields, system and report variables, host events), Calc's errors, the functions
// Get, Set, IIF and the aggregates (answered by a stand-in engine), user functions and the
// events that reach script procedures. Run in PascalScript and C++Script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_exprcache.h"
#include "report/model/frxVariables.h"
#include "script/fs_iinterpreter.h"
#include "tests/TestText.h"

namespace {

// Answers the aggregate calls and records them; Run does what the test asks.
class TScriptStandInEngine : public TfrxCustomEngine {
 public:
  explicit TScriptStandInEngine(TfrxReport* R) : TfrxCustomEngine(R) {}
  struct TCall {
    String Name, Expression;
    TfrxBand* Band;
    Integer Flags;
  };
  std::vector<TCall> Calls;
  Variant Answer = Variant(42);
  std::function<bool()> OnRun;
  Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) override {
    Calls.push_back({Name, Expression, Band, Flags});
    return Answer;
  }
  bool Run() override {
    SetRunning(true);
    const bool r = OnRun ? OnRun() : true;
    SetRunning(false);
    return r;
  }
};

// A user dataset with typed fields: Name (string), Member (Boolean), the rest numeric.
class TPeople : public TfrxUserDataSet {
 public:
  explicit TPeople(TComponent* AOwner) : TfrxUserDataSet(AOwner) {}
  TfrxFieldType GetFieldType(const String& Index) override {
    if (SameText(Index, u"Name")) return fftString;
    if (SameText(Index, u"Member")) return fftBoolean;
    return fftNumeric;
  }
};

struct TEngineClassScope {
  TfrxEngineClass Saved = frxEngineClass;
  TEngineClassScope() {
    frxClassStartup();
    frxEngineClass = [](TfrxReport* R) -> TfrxCustomEngine* { return new TScriptStandInEngine(R); };
  }
  ~TEngineClassScope() { frxEngineClass = Saved; }
};

struct ScriptRig {
  TEngineClassScope scope;
  TPeople people{nullptr};
  TfrxReport report{nullptr};
  TfrxReportPage* page;
  TfrxMasterData* master;
  TfrxFooter* footer;
  TfrxMemoView* memo;
  std::vector<Variant> row = {Variant(u"Ann"), Variant(41), Variant(true)};
  bool nullRow = false;

  explicit ScriptRig(const String& Lang = u"PascalScript") {
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.SetScriptLanguage(Lang);
    report.ScriptText()->SetText(Lang == u"C++Script" ? u"{\r\n}" : u"begin\r\nend.");
    people.SetUserName(u"People");
    people.Fields()->SetText(u"Name\r\nAge\r\nMember");
    people.OnGetValue = [this](const String& Field, Variant& Value) {
      if (nullRow) Value = Variant::Null();
      else if (SameText(Field, u"Name")) Value = row[0];
      else if (SameText(Field, u"Age")) Value = row[1];
      else if (SameText(Field, u"Member")) Value = row[2];
    };
    report.DataSets()->Add(&people);
    page = new TfrxReportPage(&report);
    page->SetName(u"Page1");
    master = new TfrxMasterData(page);
    master->SetName(u"MasterData1");
    footer = new TfrxFooter(page);
    footer->SetName(u"Footer1");
    memo = new TfrxMemoView(master);
    memo->SetName(u"Memo1");
  }
  TScriptStandInEngine* Engine() { return static_cast<TScriptStandInEngine*>(report.Engine()); }
  void Script(const String& Text) { report.ScriptText()->SetText(Text); }
  bool Prepare() { return report.PrepareScript(); }
  Variant Calc(const String& e) { return report.Calc(e); }
  String CalcText(const String& e) { return VarToStr(report.Calc(e)); }
  TfrxVariable* Var(const String& Name, const Variant& Value) {
    TfrxVariable* v = report.Variables()->Add();
    v->SetName(Name);
    v->SetValue(Value);
    return v;
  }
};

const String kLangs[] = {u"PascalScript", u"C++Script"};

TEST(ReportScript, PrepareBindsTheTreeTheReportAndItsFunctions) {
  for (const String& lang : kLangs) {
    ScriptRig r(lang);
    r.memo->SetIsDesigning(true);
    auto* pic = new TfrxPictureView(r.master);
    pic->SetName(u"Picture1");
    ASSERT_TRUE(r.Prepare()) << U8(lang) << " " << U8(r.report.Errors()->Text());
    TfsScript* s = r.report.Script();
    for (const char16_t* name : {u"Page1", u"MasterData1", u"Memo1", u"Picture1", u"Report", u"Engine", u"Outline",
                                 u"Value", u"Self", u"Get", u"Set", u"IIF", u"SUM", u"AVG", u"MIN", u"MAX", u"COUNT"})
      EXPECT_NE(s->FindLocal(name), nullptr) << U8(lang) << " " << U8(name);
    EXPECT_FALSE(r.memo->IsDesigning());
    EXPECT_TRUE(pic->FPictureChanged);
    EXPECT_EQ(VarToObject(s->FindLocal(u"Memo1")->Value()), r.memo);
    EXPECT_EQ(VarToObject(s->FindLocal(u"Report")->Value()), &r.report);
    ASSERT_NE(r.report.LocalValue(), nullptr);
    ASSERT_NE(r.report.SelfValue(), nullptr);
    EXPECT_EQ(r.report.LocalValue(), s->FindLocal(u"Value"));
    // A second preparation replaces what the first added: nothing is declared twice, and an
    // object that went is gone from the script.
    delete pic;
    ASSERT_TRUE(r.Prepare()) << U8(r.report.Errors()->Text());
    EXPECT_EQ(s->FindLocal(u"Picture1"), nullptr);
    EXPECT_NE(s->FindLocal(u"Memo1"), nullptr);
  }
}

TEST(ReportScript, CompileErrorsGiveTheScriptErrorLine) {
  const std::vector<std::pair<String, String>> cases = {
      {u"PascalScript", u"begin\r\n  x := ;\r\nend."},
      {u"C++Script", u"{\r\n  x = ;\r\n}"},
  };
  for (const auto& [lang, text] : cases) {
    ScriptRig r(lang);
    r.Script(text);
    EXPECT_FALSE(r.Prepare()) << U8(lang);
    ASSERT_EQ(r.report.Errors()->Count(), 1) << U8(lang);
    EXPECT_EQ(U8(r.report.Errors()->Strings(0)).rfind("Script error at 2:", 0), 0u)
        << U8(r.report.Errors()->Strings(0));
  }
}

TEST(Expressions, NamesResolveInOrder) {
  for (const String& lang : kLangs) {
    ScriptRig r(lang);
    r.Var(u"Sum5", Variant(u"2+3"));
    r.Var(u"Lines", Variant(u"2+3\r\nmore"));
    r.Var(u"Count", Variant(7));
    frxGlobalVariables->SetVariable(u"GlobalRate", Variant(u"1+1"));
    ASSERT_TRUE(r.Prepare()) << U8(r.report.Errors()->Text());
    EXPECT_EQ(U8(r.CalcText(u"People.\"Name\"")), "Ann");
    EXPECT_EQ(r.Calc(u"People.\"Age\"").AsInteger(), 41);
    // A variable holds an expression, unless its text has a line break.
    EXPECT_EQ(r.Calc(u"Sum5").AsInteger(), 5);
    EXPECT_EQ(U8(r.CalcText(u"Lines")), "2+3\r\nmore");
    EXPECT_EQ(r.Calc(u"Count").AsInteger(), 7);
    // Global variables are not evaluated.
    EXPECT_EQ(U8(r.CalcText(u"GlobalRate")), "1+1");
    // System variables ignore case.
    r.report.PreviewPages()->SetCurPage(2);
    r.Engine()->SetCurLine(4);
    r.Engine()->SetTotalPages(9);
    EXPECT_EQ(r.Calc(u"page#").AsInteger(), 3);
    EXPECT_EQ(r.Calc(u"LINE").AsInteger(), 4);
    EXPECT_EQ(r.Calc(u"TotalPages#").AsInteger(), 9);
    // Expressions reach the same names through Get.
    EXPECT_EQ(r.Calc(u"<People.\"Age\"> + <Sum5>").AsInteger(), 46) << U8(lang);
    const String bang = lang == u"C++Script" ? u"\"!\"" : u"'!'";
    EXPECT_EQ(U8(r.CalcText(u"<People.\"Name\"> + " + bang)), "Ann!") << U8(lang);
    frxGlobalVariables->Clear();
  }
}

TEST(Expressions, HostEventsComeBeforeVariables) {
  ScriptRig r;
  r.Var(u"Tax", Variant(u"10"));
  std::vector<String> asked;
  r.report.OnGetValue = [&](const String& Name, Variant& Value) {
    asked.push_back(Name);
    if (Name == u"Tax") Value = Variant(20);
  };
  r.report.OnNewGetValue = [&](TObject* Sender, const String& Name, Variant& Value) {
    EXPECT_EQ(Sender, &r.report);
    if (Name == u"Host") Value = Variant(u"host");
  };
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(r.Calc(u"Tax").AsInteger(), 20);
  EXPECT_EQ(U8(r.CalcText(u"Host")), "host");
  // Data fields and system variables never reach the host.
  r.Calc(u"People.\"Age\"");
  r.Calc(u"Page#");
  EXPECT_EQ(asked.size(), 2u);
}

TEST(Expressions, ConvertNullsByFieldType) {
  struct Case {
    const char16_t* field;
    bool convert;
    const char* want;  // VarToStr, "null" for Null
  };
  const std::vector<Case> cases = {
      {u"People.\"Age\"", true, "0"},   {u"People.\"Name\"", true, ""},      {u"People.\"Member\"", true, "False"},
      {u"People.\"Age\"", false, "null"}, {u"People.\"Name\"", false, "null"},
  };
  for (const auto& c : cases) {
    ScriptRig r;
    r.nullRow = true;
    r.report.EngineOptions()->SetConvertNulls(c.convert);
    ASSERT_TRUE(r.Prepare());
    Variant v = r.Calc(c.field);
    EXPECT_EQ(v.IsNull() ? std::string("null") : U8(VarToStr(v)), c.want) << U8(c.field) << " " << c.convert;
  }
}

TEST(Expressions, EachDistinctTextCompilesOnce) {
  ScriptRig r;
  ASSERT_TRUE(r.Prepare());
  TfrxExpressionCache* cache = r.report.ExpressionCache();
  EXPECT_EQ(r.Calc(u"<People.\"Age\"> * 2").AsInteger(), 82);
  EXPECT_EQ(r.Calc(u"<People.\"Age\"> * 2").AsInteger(), 82);
  EXPECT_EQ(r.Calc(u"<PEOPLE.\"Age\"> * 2").AsInteger(), 82);
  EXPECT_EQ(cache->Count(), 1);
  r.report.SetCaseSensitiveExpressions(true);
  EXPECT_TRUE(r.report.CaseSensitiveExpressions());
  r.Calc(u"<PEOPLE.\"Age\"> * 2");
  EXPECT_EQ(cache->Count(), 2);
  // Each preparation starts the cache again.
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(cache->Count(), 0);
}

TEST(Expressions, IIFEvaluatesOnlyTheChosenBranch) {
  for (const String& lang : kLangs) {
    ScriptRig r(lang);
    ASSERT_TRUE(r.Prepare());
    const String no = lang == u"C++Script" ? u"false" : u"False";
    EXPECT_EQ(r.Calc(u"IIF(" + no + u", 1/0, 2)").AsInteger(), 2) << U8(lang);
    EXPECT_EQ(r.Calc(u"IIF(<People.\"Age\"> > 40, 10, 1/0)").AsInteger(), 10) << U8(lang);
    EXPECT_EQ(r.report.Errors()->Count(), 0) << U8(r.report.Errors()->Text());
    // A failing branch is swallowed: Null, and the error line it collected stays.
    EXPECT_TRUE(r.Calc(u"IIF(True, <Missing>, 2)").IsNull()) << U8(lang);
    EXPECT_EQ(r.report.Errors()->Count(), 1);
  }
}

TEST(Expressions, GetAndSetFromTheScript) {
  ScriptRig r;
  r.Script(
      u"var A: Variant; U: Variant;\r\nbegin\r\n  A := Get('People.\"Age\"');\r\n  Set('Total', A + 1);\r\n"
      u"  U := Get('Nowhere');\r\nend.");
  ASSERT_TRUE(r.Prepare()) << U8(r.report.Errors()->Text());
  r.report.Script()->Execute();
  EXPECT_EQ(r.report.Script()->Variables(u"A").AsInteger(), 41);
  EXPECT_EQ(r.report.Variables()->Variables(u"Total").AsInteger(), 42);
  EXPECT_TRUE(r.report.Script()->Variables(u"U").IsNull());
  ASSERT_EQ(r.report.Errors()->Count(), 1);
  EXPECT_EQ(U8(r.report.Errors()->Strings(0)), "Unknown variable or datafield: Nowhere");
}

TEST(Expressions, ErrorsNameTheObjectOrTheScript) {
  ScriptRig r;
  ASSERT_TRUE(r.Prepare());
  r.report.SetCurObject(u"Memo1");
  try {
    r.Calc(u"1 +");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()).rfind("Memo1: Error in expression '1 +': ", 0), 0u) << U8(e.Message());
  }
  ASSERT_EQ(r.report.Errors()->Count(), 1);
  EXPECT_EQ(U8(r.report.Errors()->Strings(0)).rfind("Memo1: Error in expression", 0), 0u);
  // A call made by a script is prefixed with clErrorInExp and leaves Errors alone.
  r.report.Errors()->Clear();
  try {
    r.report.Calc(u"1 +", frxCalcFromScript);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()).rfind("clErrorInExpError in expression '1 +'", 0), 0u) << U8(e.Message());
  }
  EXPECT_EQ(r.report.Errors()->Count(), 0);
}

TEST(Expressions, DivisionByZeroIgnoredOnlyWhenAsked) {
  ScriptRig r;
  ASSERT_TRUE(r.Prepare());
  EXPECT_THROW(r.Calc(u"1 / 0"), Exception);
  EXPECT_NE(U8(r.report.Errors()->Text()).find("Floating point division by zero"), std::string::npos)
      << U8(r.report.Errors()->Text());
  r.report.Errors()->Clear();
  r.report.EngineOptions()->SetIgnoreDevByZero(true);
  EXPECT_TRUE(r.Calc(u"1 / 0").IsNull());
  EXPECT_EQ(r.report.Errors()->Count(), 0);
  // Only that error is dropped.
  EXPECT_THROW(r.Calc(u"1 +"), Exception);
}

TEST(Expressions, SelfReferringVariablesStopWithAnError) {
  ScriptRig r;
  r.Var(u"X", Variant(u"<X> + 1"));
  r.Var(u"A", Variant(u"<B>"));
  r.Var(u"B", Variant(u"<A> * 2"));
  ASSERT_TRUE(r.Prepare());
  for (const char16_t* name : {u"X", u"A"}) {
    try {
      r.Calc(name);
      FAIL() << "no exception for " << U8(name);
    } catch (const Exception& e) {
      EXPECT_NE(U8(e.Message()).find("nested deeper than 64 levels"), std::string::npos) << U8(e.Message());
    }
  }
  // One error line per failure, naming the object once.
  r.report.Errors()->Clear();
  r.report.SetCurObject(u"Memo1");
  EXPECT_THROW(r.Calc(u"X"), Exception);
  ASSERT_EQ(r.report.Errors()->Count(), 1) << U8(r.report.Errors()->Text());
  EXPECT_EQ(U8(r.report.Errors()->Strings(0)).rfind("Memo1: Error in expression '<X> + 1': ", 0), 0u)
      << U8(r.report.Errors()->Strings(0));
  // The report is usable afterwards.
  EXPECT_EQ(r.Calc(u"1 + 1").AsInteger(), 2);
}

TEST(Expressions, UnknownLanguageIsAnErrorNotAStaleProgram) {
  ScriptRig r;
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(r.Calc(u"1 + 1").AsInteger(), 2);
  r.report.ExpressionCache()->SetScriptLanguage(u"Cobol");
  try {
    r.Calc(u"7 * 6");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Error in expression '7 * 6': Language 'Cobol' not found");
  }
}

TEST(Expressions, AggregatesGoToTheEngineUnevaluated) {
  for (const String& lang : kLangs) {
    ScriptRig r(lang);
    ASSERT_TRUE(r.Prepare());
    TScriptStandInEngine* e = r.Engine();
    EXPECT_EQ(r.Calc(u"SUM(<People.\"Age\"> * 2, Footer1, 1 + 1)").AsInteger(), 42);
    EXPECT_EQ(r.Calc(u"COUNT()").AsInteger(), 42);
    EXPECT_EQ(r.Calc(u"AVG(<People.\"Age\">)").AsInteger(), 42);
    EXPECT_EQ(r.Calc(u"COUNT(MasterData1, 1)").AsInteger(), 42);
    // Get falls through to Calc for an aggregate call.
    const String get = lang == u"C++Script" ? u"Get(\"MAX(<People.Age>)\")" : u"Get('MAX(<People.\"Age\">)')";
    EXPECT_EQ(r.Calc(get).AsInteger(), 42);
    ASSERT_EQ(e->Calls.size(), 5u) << U8(lang);
    EXPECT_EQ(U8(e->Calls[0].Name), "SUM");
    EXPECT_EQ(U8(e->Calls[0].Expression), "<People.\"Age\"> * 2");
    EXPECT_EQ(e->Calls[0].Band, r.footer);
    EXPECT_EQ(e->Calls[0].Flags, 2);
    EXPECT_EQ(U8(e->Calls[1].Name), "COUNT");
    EXPECT_EQ(U8(e->Calls[1].Expression), "");
    EXPECT_EQ(e->Calls[1].Band, nullptr);
    EXPECT_EQ(e->Calls[1].Flags, 0);
    EXPECT_EQ(e->Calls[2].Band, nullptr);
    EXPECT_EQ(e->Calls[3].Band, r.master);
    EXPECT_EQ(e->Calls[3].Flags, 1);
    EXPECT_EQ(U8(e->Calls[4].Name), "MAX");
    EXPECT_EQ(r.report.Errors()->Count(), 0) << U8(r.report.Errors()->Text());
    // Flags that are no number are a run error.
    EXPECT_THROW(r.Calc(u"SUM(1, Footer1, 'abc')"), Exception);
  }
}

TEST(ReportScript, UserFunctionsSurvivePreparation) {
  ScriptRig r;
  std::vector<String> names;
  r.report.OnUserFunction = [&](const String& Name, Variant& Params) {
    names.push_back(Name);
    return Variant(Params.GetElement({0}).AsInteger() * 2);
  };
  r.report.AddFunction(u"function Twice(X: Integer): Integer", u"My functions", u"Doubles X");
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(r.Calc(u"Twice(21)").AsInteger(), 42);
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(r.Calc(u"Twice(5) + 1").AsInteger(), 11);
  EXPECT_EQ(names, (std::vector<String>{u"TWICE", u"TWICE"}));
}

TEST(ReportScript, EventsReachScriptProcedures) {
  const std::vector<std::pair<String, String>> scripts = {
      {u"PascalScript",
       u"var Hits: Integer;\r\n"
       u"procedure Touch(Sender: Variant);\r\nbegin\r\n  Hits := Hits + 1;\r\nend;\r\n"
       u"procedure Click(Sender: Variant; Button: Integer; Shift: Integer; var Modified: Boolean);\r\n"
       u"begin\r\n  Hits := Hits + 100 + Button * 10 + Shift;\r\n  Modified := True;\r\nend;\r\n"
       u"begin\r\nend."},
      {u"C++Script",
       u"int Hits;\r\n"
       u"void Touch(Variant Sender) {\r\n  Hits = Hits + 1;\r\n}\r\n"
       u"void Click(Variant Sender, int Button, int Shift, bool &Modified) {\r\n"
       u"  Hits = Hits + 100 + Button * 10 + Shift;\r\n  Modified = true;\r\n}\r\n"
       u"{\r\n  Hits = 0;\r\n}"},
  };
  for (const auto& [lang, text] : scripts) {
    ScriptRig r(lang);
    r.Script(text);
    r.memo->SetOnBeforePrint(u"Touch");
    r.memo->SetOnAfterPrint(u"Touch");
    r.memo->SetOnPreviewClick(u"Click");
    ASSERT_TRUE(r.Prepare()) << U8(lang) << U8(r.report.Errors()->Text());
    r.report.Script()->Execute();
    auto hits = [&] { return r.report.Script()->Variables(u"Hits").AsInteger(); };
    std::vector<TfrxReportComponent*> host;
    r.report.OnBeforePrint = [&](TfrxReportComponent* c) { host.push_back(c); };
    // Notify events run only while the engine runs, unless RunAlways.
    r.report.DoBeforePrint(r.memo);
    EXPECT_EQ(hits(), 0) << U8(lang);
    EXPECT_EQ(host.size(), 1u);
    r.report.DoNotifyEvent(r.memo, u"Touch", true);
    EXPECT_EQ(hits(), 1) << U8(lang);
    r.Engine()->OnRun = [&] {
      r.report.DoBeforePrint(r.memo);
      r.report.DoAfterPrint(r.memo);
      return true;
    };
    r.Engine()->Run();
    EXPECT_EQ(hits(), 3) << U8(lang);
    // A preview click: the procedure's Modified comes back, then the host event.
    bool modified = false, hostModified = false;
    r.report.OnClickObject = [&](TfrxView* v, TMouseButton, TShiftState, bool& Modified) {
      EXPECT_EQ(v, r.memo);
      hostModified = Modified;
    };
    r.report.DoPreviewClick(r.memo, mbRight, TShiftState{ssShift}, modified, false);
    EXPECT_TRUE(modified) << U8(lang);
    EXPECT_TRUE(hostModified);
    EXPECT_EQ(hits(), 3 + 100 + 10 * static_cast<Integer>(mbRight) + static_cast<Integer>(TShiftState{ssShift}.Bits()))
        << U8(lang);
  }
}

TEST(Expressions, OlderFormatHooksWhenSet) {
  ScriptRig r;
  ASSERT_NE(frxFR2Events, nullptr);
  Integer prepared = 0;
  frxFR2Events->OnPrepareScript = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &r.report);
    ++prepared;
  };
  frxFR2Events->OnGetValue = [](const String& Name, Variant& Value) {
    if (Name == u"Old") Value = Variant(u"from hook");
  };
  frxFR2Events->OnGetScriptValue = [](Variant& Params) { return Variant(u"script " + VarToStr(Params.GetElement({0}))); };
  struct TReset {
    ~TReset() {
      frxFR2Events->OnPrepareScript = nullptr;
      frxFR2Events->OnGetValue = nullptr;
      frxFR2Events->OnGetScriptValue = nullptr;
    }
  } reset;
  ASSERT_TRUE(r.Prepare());
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(U8(r.CalcText(u"Old")), "from hook");
  // With the script-value hook, names nothing else knows go to it instead of an error line.
  EXPECT_EQ(U8(r.CalcText(u"<Unknown>")), "script Unknown");
  EXPECT_EQ(r.report.Errors()->Count(), 0);
}

// The dialog page's handlers are protected: the window calls them.
class TDialogProbe : public TfrxDialogPage {
 public:
  explicit TDialogProbe(TComponent* AOwner) : TfrxDialogPage(AOwner) {}
  using TfrxDialogPage::DoCloseQuery;
  using TfrxDialogPage::DoKeyDown;
};

TEST(Expressions, ViewsAndTextObjectsEvaluateThroughTheScript) {
  ScriptRig r;
  r.Var(u"Zero", Variant(0));
  r.memo->SetText(u"Age [<People.\"Age\"> #n%2.2f], [<People.\"Name\">]");
  r.memo->Highlight()->SetCondition(u"<People.\"Age\"> > 40");
  r.memo->SetTagStr(u"[<People.\"Age\"> + 1]");
  auto* zero = new TfrxMemoView(r.master);
  zero->SetName(u"Memo2");
  zero->SetText(u"[<Zero>]");
  zero->SetHideZeros(true);
  ASSERT_TRUE(r.Prepare());
  r.memo->BeforePrint();
  EXPECT_EQ(VarToObject(r.report.SelfValue()->Value()), r.memo);
  r.memo->GetData();
  EXPECT_EQ(U8(TrimRight(r.memo->Text())), "Age 41.00, Ann");
  EXPECT_EQ(U8(r.memo->TagStr()), "42");
  EXPECT_TRUE(r.memo->Highlight()->Active());
  // Value holds the last value the text object evaluated.
  EXPECT_EQ(U8(VarToStr(r.report.LocalValue()->Value())), "Ann");
  r.memo->AfterPrint();
  zero->GetData();
  EXPECT_EQ(U8(TrimRight(zero->Text())), "");
  EXPECT_EQ(r.report.Errors()->Count(), 0) << U8(r.report.Errors()->Text());
}

// A text object prints its own text for every record: what GetData made of it, or what
// anything put into the lines while it printed, gives way to the text taken before printing,
// and a text changed between records is the one the next record evaluates. A line holding a
// line break of its own comes back split, as its text is set again.
TEST(Expressions, TextObjectsTakeTheirOwnTextBackAfterEveryRecord) {
  ScriptRig r;
  ASSERT_TRUE(r.Prepare());
  auto lines = [&] {
    std::vector<std::string> v;
    for (Integer i = 0; i < r.memo->Lines()->Count(); ++i) v.push_back(U8(r.memo->Lines()->Strings(i)));
    return v;
  };
  using L = std::vector<std::string>;
  auto print = [&](const std::function<void()>& WhilePrinting = nullptr) {
    r.memo->BeforePrint();
    r.memo->GetData();
    const String text = r.memo->Text();
    if (WhilePrinting) WhilePrinting();
    r.memo->AfterPrint();
    return U8(text);
  };
  r.memo->SetText(u"[<People.\"Name\">] is [<People.\"Age\">]\r\nyears");
  for (int round = 0; round < 3; ++round) {
    r.row[0] = Variant(round == 1 ? u"Bob" : u"Ann");
    EXPECT_EQ(print(), round == 1 ? "Bob is 41\r\nyears\r\n" : "Ann is 41\r\nyears\r\n");
    EXPECT_EQ(lines(), (L{"[<People.\"Name\">] is [<People.\"Age\">]", "years"})) << round;
  }
  // Changed while printing (an event): the text comes back all the same.
  EXPECT_EQ(print([&] { r.memo->Lines()->Add(u"added"); }), "Ann is 41\r\nyears\r\n");
  EXPECT_EQ(lines(), (L{"[<People.\"Name\">] is [<People.\"Age\">]", "years"}));
  EXPECT_EQ(print([&] { r.memo->SetText(u"other"); }), "Ann is 41\r\nyears\r\n");
  EXPECT_EQ(print(), "Ann is 41\r\nyears\r\n");
  // Changed between records: the next record takes the new text.
  r.memo->SetText(u"Name: [<People.\"Name\">]");
  EXPECT_EQ(print(), "Name: Ann\r\n");
  EXPECT_EQ(lines(), (L{"Name: [<People.\"Name\">]"}));
  r.memo->Lines()->Add(u"[<People.\"Age\">]");
  EXPECT_EQ(print(), "Name: Ann\r\n41\r\n");
  // A line with a break of its own.
  r.memo->Lines()->Clear();
  r.memo->Lines()->Add(u"a\rb [<People.\"Name\">]");
  EXPECT_EQ(print(), "a\r\nb Ann\r\n");
  EXPECT_EQ(lines(), (L{"a", "b [<People.\"Name\">]"}));
  r.row[0] = Variant(u"Bob");
  EXPECT_EQ(print(), "a\r\nb Bob\r\n");
  EXPECT_EQ(lines(), (L{"a", "b [<People.\"Name\">]"}));
  EXPECT_EQ(r.report.Errors()->Count(), 0) << U8(r.report.Errors()->Text());
}

TEST(ReportScript, DialogPageEventsReachTheScript) {
  ScriptRig r;
  r.Script(
      u"procedure CQ(Sender: Variant; var CanClose: Boolean);\r\nbegin\r\n  CanClose := False;\r\nend;\r\n"
      u"procedure KD(Sender: Variant; var Key: Integer; Shift: Integer);\r\nbegin\r\n  Key := Key + 1;\r\nend;\r\n"
      u"begin\r\nend.");
  auto* dialog = new TDialogProbe(&r.report);
  dialog->SetName(u"DialogPage1");
  dialog->OnCloseQuery = u"CQ";
  dialog->OnKeyDown = u"KD";
  ASSERT_TRUE(r.Prepare()) << U8(r.report.Errors()->Text());
  // Dialog events run whether or not the engine runs.
  bool canClose = true;
  dialog->DoCloseQuery(dialog, canClose);
  EXPECT_FALSE(canClose);
  Word key = 40;
  dialog->DoKeyDown(dialog, key, TShiftState{});
  EXPECT_EQ(key, 41);
}

}  // namespace
