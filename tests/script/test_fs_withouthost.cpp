// The script core without its host bindings: every script compiles and runs, the host's
// modules are absent, and what needs the host fails with an error that says so.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/classes/Variants.h"
#include "script/fs_iinterpreter.h"
#include "tests/script/fs_run_util.h"

using fsrun::Script;

// An automation object as only the host makes them: a script reaches its members late-bound.
class TAnswering : public IDispatchObject {
 public:
  Variant GetProperty(const String&, const TVariantArgs&) override { return Variant(1); }
  void SetProperty(const String&, const TVariantArgs&, const Variant&) override {}
  Variant Invoke(const String&, const TVariantArgs&) override { return Variant(1); }
};

TEST(ScriptWithoutHost, WhatNeedsTheHostFailsSayingSo) {
  struct Case {
    const char* what;
    const char16_t* body;
  } const cases[] = {
      {"ShowMessage", u"ShowMessage('hello');"},
      {"CreateOleObject", u"v := CreateOleObject('Any.Thing');"},
      {"Add", u"v := d.Add(2, 3);"},  // a late-bound call
      {"Value", u"d.Value := 7;"},     // a late-bound property written
  };
  for (const Case& c : cases) {
    Script s;
    s.Tagged([](TfsScript& S) { S.AddVariable(u"d", u"Variant", Variant(static_cast<IDispatchObject*>(new TAnswering))); });
    const std::string err = s.Run(u"var v: Variant;\r\nbegin\r\n  " + String(c.body) + u"\r\nend.\r\n");
    const std::string expected =
        std::string("run: ") + c.what + " needs the script host bindings, which this program has not started";
    EXPECT_EQ(err.rfind(expected, 0), 0u) << c.what << ": " << err;
  }
}

TEST(ScriptWithoutHost, TheHostsModulesAndClassesAreAbsent) {
  const std::vector<String> names = fsRegisteredModuleNames();
  for (const char16_t* host : {u"fs_igraphicsrtti", u"fs_iformsrtti", u"fs_idialogsrtti"})
    EXPECT_EQ(std::find(names.begin(), names.end(), String(host)), names.end()) << fsrun::U8(host);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], u"fs_isysrtti");
  EXPECT_EQ(names[1], u"fs_iclassesrtti");
  EXPECT_EQ(names[2], u"fs_iinirtti");
  Script s;
  EXPECT_NE(s.Compile(u"var f: TForm;\r\nbegin\r\nend.\r\n"), "");
  EXPECT_EQ(s.Run(u"var l: TStringList;\r\nbegin\r\n  l := TStringList.Create;\r\n  l.Free;\r\nend.\r\n"), "");
}
