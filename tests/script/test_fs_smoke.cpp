/*
 * Runs one small Pascal program through the script helper and reads its global variables back
 * after the end.
 */
#include "tests/script/fs_run_util.h"

using namespace fsrun;

TEST(ScriptSmoke, PascalBasics) {
  Script s;
  EXPECT_EQ(s.Run(Text({"var i, a: Integer; r: String;", "begin", "  a := 0;", "  for i := 1 to 10 do a := a + i;",
                        "  r := 'x' + IntToStr(a);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"a"), "55");
  EXPECT_EQ(s.Str(u"r"), "x55");
}
