// Scripts name the engine's own classes: the engine library registers TfrxEngine and
// TfrxOutline by name at its start-up, and the report classes module offers them to scripts.
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "report/engine/frxEngine.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxClass.h"
#include "tests/script/fs_run_util.h"

namespace {

TEST(EngineScriptClasses, EngineAndOutlineAreKnownByNameToScripts) {
  frxClassStartup();
  frxEngineStartup();
  EXPECT_EQ(GetClass(u"TfrxEngine"), TfrxEngine::StaticClass());
  EXPECT_EQ(GetClass(u"TfrxOutline"), TfrxOutline::StaticClass());
  for (const char16_t* lang : {u"PascalScript", u"C++Script"}) {
    fsrun::Script s(lang);
    const String text = String(lang) == u"PascalScript"
                            ? String(u"var E: TfrxEngine; O: TfrxOutline; begin end.")
                            : String(u"TfrxEngine E; TfrxOutline O; { }");
    EXPECT_EQ(s.Compile(text), "") << fsrun::U8(lang);
  }
}

}  // namespace
