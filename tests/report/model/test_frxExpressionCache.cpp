// The report's expression cache over a small host script: compiling once per distinct text,
// the four expression languages, errors of compiling and running, and the main-program flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass_exprcache.h"
#include "script/fs_iinterpreter.h"
#include "tests/TestText.h"

namespace {

struct CacheFixture {
  TfsScript main;
  TfrxExpressionCache cache{&main};
  Integer probes = 0;
  std::vector<bool> mainProgSeen;
  CacheFixture() {
    main.AddRTTI();
    main.AddVariable(u"Rate", u"Integer", Variant(2));
    main.AddMethod(u"function Probe: Integer", [this](TObject*, TClass, const String&, Variant&) {
      mainProgSeen.push_back(main.MainProg());
      return Variant(++probes);
    });
  }
  Variant Calc(const String& e, String& err) { return cache.Calc(e, err, &main); }
};

TEST(Expressions, CacheEvaluatesInEveryLanguage) {
  struct Case {
    const char16_t* lang;
    const char16_t* expr;
    const char* want;
  };
  const std::vector<Case> cases = {
      {u"PascalScript", u"Rate * 3 + 1", "7"},
      {u"PascalScript", u"'n=' + IntToStr(Rate)", "n=2"},
      {u"C++Script", u"Rate * 3 + 1", "7"},
      {u"BasicScript", u"Rate * 3 + 1", "7"},
      {u"JScript", u"Rate * 3 + 1", "7"},
      {u"jscript", u"Rate - 5", "-3"},
  };
  for (const auto& c : cases) {
    CacheFixture f;
    f.cache.SetScriptLanguage(c.lang);
    String err;
    Variant v = f.Calc(c.expr, err);
    EXPECT_EQ(U8(err), "") << U8(c.lang) << " " << U8(c.expr);
    EXPECT_EQ(U8(VarToStr(v)), c.want) << U8(c.lang) << " " << U8(c.expr);
    // A second expression adds a second function next to the first.
    EXPECT_EQ(f.Calc(u"Rate", err).AsInteger(), 2) << U8(c.lang) << U8(err);
    EXPECT_EQ(f.Calc(c.expr, err).AsString(), Utf8ToString(c.want));
    EXPECT_EQ(f.cache.Count(), 2);
  }
}

TEST(Expressions, CompilesEachDistinctTextOnce) {
  CacheFixture f;
  String err;
  EXPECT_EQ(f.Calc(u"Probe + Rate", err).AsInteger(), 3);
  EXPECT_EQ(f.Calc(u"Probe + Rate", err).AsInteger(), 4);
  EXPECT_EQ(f.Calc(u"PROBE + rate", err).AsInteger(), 5);
  EXPECT_EQ(f.cache.Count(), 1);
  f.cache.SetCaseSensitive(true);
  EXPECT_EQ(f.Calc(u"PROBE + rate", err).AsInteger(), 6);
  EXPECT_EQ(f.cache.Count(), 2);
  f.cache.Clear();
  EXPECT_EQ(f.cache.Count(), 0);
  EXPECT_EQ(f.Calc(u"Probe + Rate", err).AsInteger(), 7);
  EXPECT_EQ(f.cache.Count(), 1);
}

TEST(Expressions, MainProgramFlagIsClearedWhileAnExpressionRuns) {
  CacheFixture f;
  String err;
  f.main.SetMainProg(true);
  f.Calc(u"Probe", err);
  ASSERT_EQ(f.mainProgSeen.size(), 1u);
  EXPECT_FALSE(f.mainProgSeen[0]);
  EXPECT_TRUE(f.main.MainProg());
  // Also after a failure while running.
  f.Calc(u"Probe + StrToInt('x')", err);
  EXPECT_NE(err, u"");
  EXPECT_TRUE(f.main.MainProg());
}

TEST(Expressions, CompileAndRunErrorsLeaveNullAndAMessage) {
  CacheFixture f;
  String err;
  Variant v = f.Calc(u"Rate +", err);
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(U8(err).rfind("Error in expression 'Rate +': ", 0), 0u) << U8(err);
  EXPECT_EQ(f.cache.Count(), 0);
  // Nothing of the failed function stays behind; the next text compiles under the same name.
  EXPECT_EQ(f.cache.Script()->FindLocal(u"do3f0"), nullptr);
  EXPECT_EQ(f.Calc(u"Rate + 1", err).AsInteger(), 3);
  EXPECT_EQ(err, u"");
  // An error while running gives its message; the function stays compiled.
  v = f.Calc(u"StrToInt('x')", err);
  EXPECT_TRUE(v.IsNull());
  EXPECT_NE(U8(err).find("'x'"), std::string::npos) << U8(err);
  EXPECT_EQ(f.cache.Count(), 2);
  // A language the cache does not know compiles nothing and runs nothing.
  f.cache.SetScriptLanguage(u"Cobol");
  v = f.Calc(u"Probe", err);
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(U8(err), "Error in expression 'Probe': Language 'Cobol' not found");
  EXPECT_EQ(f.probes, 0);
}

}  // namespace
