// The built-in functions, constants and types, evaluated through scripts.
#include "tests/script/fs_run_util.h"

using namespace fsrun;

TEST(ScriptBuiltins, TableOfValues) {
  struct Case {
    const char* Expr;
    const char* Expected;
  };
  // Round takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Copy treats start 0
  // like 1 here and cuts an overlong count at the end of the string. Length counts array elements
  // or, for a number, the characters of its text. The type code of an array is varArray plus the
  // element type: 8192 + 12 = 8204.
  const Case cases[] = {
      {"BoolToStr(True)", "-1"},
      {"BoolToStr(False)", "0"},
      {"StrToBool('true') = True", "True"},
      {"IntToStr(123)", "123"},
      {"StrToInt('42') + 1", "43"},
      {"FloatToStr(1.5)", "1.5"},
      {"VarToStr(Null)", ""},
      {"Round(2.5)", "2"},
      {"Round(3.5)", "4"},
      {"Round(-2.5)", "-2"},
      {"Trunc(-1.7)", "-1"},
      {"Int(-1.7)", "-1"},
      {"Abs(Frac(-1.7) + 0.7) < 1E-9", "True"},
      {"Sqrt(16)", "4"},
      {"Abs(-3)", "3"},
      {"Round(Pi * 1000)", "3142"},
      {"Length(VarArrayCreate([0, 9], 12))", "10"},
      {"Length(12345)", "5"},
      {"Length('abc')", "3"},
      {"Copy('abcdef', 0, 2)", "ab"},
      {"Copy('abcdef', 3, 100)", "cdef"},
      {"Copy('abc', 5, 1)", ""},
      {"Pos('x', 'abc')", "0"},
      {"Pos('c', 'abc')", "3"},
      {"Uppercase('abc')", "ABC"},
      {"Lowercase('ABC')", "abc"},
      {"'[' + Trim('  x  ') + ']'", "[x]"},
      {"NameCase('JOHN o''neil-smith')", "John O'neil-smith"},
      {"NameCase(' abc')", " abc"},
      {"CompareText('abc', 'ABC')", "0"},
      {"Chr(65)", "A"},
      {"Ord('A')", "65"},
      {"DaysInMonth(2000, 2)", "29"},
      {"DaysInMonth(1900, 2)", "28"},
      {"DaysInMonth(2024, 4)", "30"},
      {"DayOfWeek(0)", "7"},
      {"IsLeapYear(2000)", "True"},
      {"IsLeapYear(1900)", "False"},
      {"VarType(Null)", "1"},
      {"VarType(VarArrayCreate([0, 1], 12))", "8204"},
      {"ValidInt('12a')", "False"},
      {"ValidInt('12')", "True"},
      {"ValidFloat('x')", "False"},
      {"ValidDate('not a date')", "False"},
      {"Format('%d-%s', [5, 'a'])", "5-a"},
      {"FormatFloat('0.00', 1.5)", "1.50"},
      {"ExtractFilePath('c:\\dir\\file.txt')", "c:\\dir\\"},
      {"varArray + varVariant", "8204"},
      {"varString", "256"},
      {"Exp(0)", "1"},
      {"Ln(1)", "0"},
  };
  Script s;
  for (const Case& c : cases) {
    const Variant v = s.S.Evaluate(Utf8ToString(c.Expr));
    // The flag tells whether Evaluate raised an error; it is read after each call because one
    // Script serves all rows.
    EXPECT_FALSE(s.S.EvaluteRiseError()) << c.Expr << ": " << U8(VarToStr(v));
    EXPECT_EQ(U8(VarToStr(v)), c.Expected) << c.Expr;
  }
}

TEST(ScriptBuiltins, VarParametersAndDates) {
  Script s;
  // ASSERT, because the reads below make sense only after a run without errors. Inc takes i from 1
  // to 2 and then to 7, and Dec takes j from 10 to 8. Delete drops 'bcd' from 'abcdef', and Insert
  // puts 'bc' before the 'd' at position 2, giving 'abcd'.
  ASSERT_EQ(s.Run(Text({"var i, j: Integer; s, t, u: String; y, m, d, h, mi, se, ms: Integer; a, dv, vd: Variant;", "begin",
                        "  i := 1; Inc(i); Inc(i, 5); j := 10; Dec(j, 2);", "  s := 'abcdef'; Delete(s, 2, 3);",
                        "  t := 'ad'; Insert('bc', t, 2);", "  u := 'abcdef'; SetLength(u, 3);",
                        "  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);",
                        "  DecodeTime(EncodeTime(13, 14, 15, 16), h, mi, se, ms);",
                        "  a := VarArrayCreate([0, 4], 12); SetLength(a, 3);",
                        "  dv := EncodeDate(2024, 2, 29); vd := ValidDate(dv);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"i"), "7");
  EXPECT_EQ(s.Str(u"j"), "8");
  EXPECT_EQ(s.Str(u"s"), "aef");
  EXPECT_EQ(s.Str(u"t"), "abcd");
  EXPECT_EQ(s.Str(u"u"), "abc");
  EXPECT_EQ(s.Str(u"y") + "-" + s.Str(u"m") + "-" + s.Str(u"d"), "2024-2-29");
  EXPECT_EQ(s.Str(u"h") + ":" + s.Str(u"mi") + ":" + s.Str(u"se") + "." + s.Str(u"ms"), "13:14:15.16");
  // The array starts with indexes 0 to 4; cut to 3 elements, its last index is 2.
  EXPECT_EQ(VarArrayHighBound(s.Var(u"a"), 1), 2);
  EXPECT_EQ(s.Str(u"vd"), "True");
}

// Run returns an empty string on success and 'run: ' plus the message for these run-time errors,
// so the checks against an empty string ask for some error without fixing its wording.
TEST(ScriptBuiltins, ErrorsReachTheScript) {
  Script s;
  // Round and Trunc beyond the 32-bit range raise instead of wrapping.
  EXPECT_EQ(s.Run(Text({"var i: Integer;", "begin i := Round(3e9); end."})), "run: Round: value out of the integer range");
  EXPECT_EQ(s.Run(Text({"var i: Integer;", "begin i := Trunc(-3e9); end."})), "run: Trunc: value out of the integer range");
  EXPECT_NE(s.Run(Text({"var i: Integer;", "begin i := StrToInt('x'); end."})), "");
  EXPECT_NE(s.Run(Text({"var d: Variant;", "begin d := EncodeDate(2023, 2, 29); end."})), "");
  EXPECT_NE(s.Run(Text({"var d: Variant;", "begin d := DaysInMonth(2023, 13); end."})), "");
  // Caught by the script, with the class name and message.
  ASSERT_EQ(s.Run(Text({"var c, m: String;", "begin", "  try RaiseException('bad thing'); except",
                        "    c := ExceptionClassName; m := ExceptionMessage; end;", "end."})),
            "");
  EXPECT_EQ(s.Str(u"c"), "Exception");
  EXPECT_EQ(s.Str(u"m"), "bad thing");
}

TEST(ScriptBuiltins, ConstantsAndTypes) {
  Script s;
  // dt and p are declared without being used, to show that their type names are known. 5000000000
  // does not fit into 32 bits, so a narrower store for i64 would show up below.
  ASSERT_EQ(s.Run(Text({"var b: Byte; w: Word; c: Cardinal; r: Real; dt: TDateTime; p: Pointer; i64: Int64;",
                        "  x: Variant; n: Variant;",
                        "begin b := 1; w := 2; c := 3; r := 1.25; i64 := 5000000000; x := varInteger; n := nil; end."})),
            "");
  EXPECT_EQ(s.Str(u"x"), "3");
  // A Variant that was given nil reads as 0, not as an empty text.
  EXPECT_EQ(s.Str(u"n"), "0");
  EXPECT_EQ(s.Str(u"r"), "1.25");
  EXPECT_EQ(s.Str(u"i64"), "5000000000");
  // A constant cannot be assigned.
  EXPECT_EQ(s.Compile(Text({"begin True := False; end."})), "Left side cannot be assigned to at 1:7");
}
