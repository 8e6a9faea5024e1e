// The same program in the four languages: expressions, every statement kind, procedures and
// functions with var and default parameters, recursion, arrays of one to three dimensions and
// an exception caught by the script.
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// The while loop adds 1, 2, 4, 5, 6 and 7, because 3 is skipped and 8 leaves the loop, so sumw is
// 25. The break at j = 2 leaves only the inner loop, so sumc gains one for each of the three
// values of i. AddTo changes v through its var parameter: 1, then 6 with the default step, then
// 16. w collects letters in the order the blocks run: a from the body, f from finally, e from the
// outer except.
const char* const kPascalProgram = R"(var r1, r2, r3, r4, r5, r6, s, f, t, sumw, sumr, sumf, sumc, c, a1, a2, a3, e, w: Variant;
function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;
procedure AddTo(var x: Integer; n: Integer = 5);
begin
  x := x + n;
end;
var i, j, k, v: Integer;
    arr1: array[0..4] of Integer;
    arr2: array[0..2, 0..2] of Integer;
    arr3: array[0..1, 0..1, 0..1] of Integer;
begin
  r1 := 2 + 3 * 4; r2 := (2 + 3) * 4; r3 := 10 - 4 - 3; r4 := 7 / 2; r5 := 7 div 2; r6 := 7 mod 2;
  s := 'ab' + 'cd';
  f := Fact(10);
  v := 1; AddTo(v); AddTo(v, 10); t := v;
  i := 0; sumw := 0;
  while i < 10 do begin i := i + 1; if i = 3 then continue; if i = 8 then break; sumw := sumw + i; end;
  i := 0; repeat i := i + 1 until i >= 5; sumr := i;
  sumf := 0; for i := 5 downto 1 do sumf := sumf * 10 + i;
  sumc := 0; for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then break; sumc := sumc + 1; end;
  case 4 of 1: c := 'one'; 3..5: c := 'three-five'; else c := 'other'; end;
  for i := 0 to 4 do arr1[i] := i * i; a1 := arr1[4];
  for i := 0 to 2 do for j := 0 to 2 do arr2[i, j] := i * 3 + j; a2 := arr2[2, 1];
  for i := 0 to 1 do for j := 0 to 1 do for k := 0 to 1 do arr3[i, j, k] := i * 4 + j * 2 + k; a3 := arr3[1, 1, 0];
  try RaiseException('boom'); e := 'not here'; except e := ExceptionMessage; end;
  w := '';
  try try w := w + 'a'; RaiseException('x'); finally w := w + 'f'; end; except w := w + 'e'; end;
end.
)";

// Here / between two int constants must still give 3.5, and div is the whole-number form. The
// matching case runs on to default without a break, yet c must stay three-five, so a switch runs
// one branch and does not fall through. Array declarations give sizes: arr1[5] has the indices 0
// to 4.
const char* const kCppProgram = R"(Variant r1, r2, r3, r4, r5, r6, s, f, t, sumw, sumr, sumf, sumc, c, a1, a2, a3, e, w;
int Fact(int n) { if (n <= 1) return 1; else return n * Fact(n - 1); }
void AddTo(int &x, int n = 5) { x = x + n; }
int i, j, k, v;
int arr1[5];
int arr2[3][3];
int arr3[2][2][2];
{
  r1 = 2 + 3 * 4; r2 = (2 + 3) * 4; r3 = 10 - 4 - 3; r4 = 7 / 2; r5 = 7 div 2; r6 = 7 % 2;
  s = "ab" + "cd";
  f = Fact(10);
  v = 1; AddTo(v); AddTo(v, 10); t = v;
  i = 0; sumw = 0;
  while (i < 10) { i++; if (i == 3) continue; if (i == 8) break; sumw = sumw + i; }
  i = 0; do { i++; } while (i < 5); sumr = i;
  sumf = 0; for (i = 5; i >= 1; i--) sumf = sumf * 10 + i;
  sumc = 0; for (i = 1; i <= 3; i++) for (j = 1; j <= 3; j++) { if (j == 2) break; sumc += 1; }
  switch (4) { case 1: c = "one"; case 3..5: c = "three-five"; default: c = "other"; }
  for (i = 0; i < 5; i++) arr1[i] = i * i; a1 = arr1[4];
  for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) arr2[i][j] = i * 3 + j; a2 = arr2[2][1];
  for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) for (k = 0; k < 2; k++) arr3[i][j][k] = i * 4 + j * 2 + k;
  a3 = arr3[1][1][0];
  try { RaiseException("boom"); e = "not here"; } except { e = ExceptionMessage; }
  w = "";
  try { try { w = w + "a"; RaiseException("x"); } finally { w = w + "f"; } } except { w = w + "e"; }
}
)";

// Only the arrays are declared; the main program's other variables come into being when assigned.
// Loop Until tests after the body, so i is raised five times and sumr is 5.
const char* const kBasicProgram = R"(Function Fact(n)
  If n <= 1 Then
    Return 1
  Else
    Return n * Fact(n - 1)
  End If
End Function
Sub AddTo(ByRef x, n = 5)
  x = x + n
End Sub
Dim arr1[5], arr2[3, 3], arr3[2, 2, 2]
r1 = 2 + 3 * 4
r2 = (2 + 3) * 4
r3 = 10 - 4 - 3
r4 = 7 / 2
r5 = 7 \ 2
r6 = 7 mod 2
s = "ab" & "cd"
f = Fact(10)
v = 1
AddTo(v)
AddTo(v, 10)
t = v
i = 0
sumw = 0
While i < 10
  i = i + 1
  If i = 3 Then Continue
  If i = 8 Then Break
  sumw = sumw + i
Wend
i = 0
Do
  i = i + 1
Loop Until i >= 5
sumr = i
sumf = 0
For i = 5 To 1 Step -1
  sumf = sumf * 10 + i
Next
sumc = 0
For i = 1 To 3
  For j = 1 To 3
    If j = 2 Then Break
    sumc += 1
  Next
Next
Select Case 4
  Case 1: c = "one"
  Case 3..5: c = "three-five"
  Case Else: c = "other"
End Select
For i = 0 To 4
  arr1[i] = i * i
Next
a1 = arr1[4]
For i = 0 To 2
  For j = 0 To 2
    arr2[i, j] = i * 3 + j
  Next
Next
a2 = arr2[2, 1]
For i = 0 To 1
  For j = 0 To 1
    For k = 0 To 1
      arr3[i, j, k] = i * 4 + j * 2 + k
    Next
  Next
Next
a3 = arr3[1, 1, 0]
Try
  RaiseException("boom")
  e = "not here"
Catch
  e = ExceptionMessage
End Try
w = ""
Try
  Try
    w = w & "a"
    RaiseException("x")
  Finally
    w = w & "f"
  End Try
Catch
  w = w & "e"
End Try
)";

// AddTo has no default for n here, so the first call passes 5 itself to reach the same t of 16.
// The & before x makes the parameter a reference; without it v would stay 1.
const char* const kJScriptProgram = R"(function Fact(n) { if (n <= 1) return 1; else return n * Fact(n - 1); }
function AddTo(&x, n) { x = x + n; }
var arr1[5], arr2[3, 3], arr3[2, 2, 2];
r1 = 2 + 3 * 4; r2 = (2 + 3) * 4; r3 = 10 - 4 - 3; r4 = 7 / 2; r5 = 7 div 2; r6 = 7 % 2;
s = "ab" + "cd";
f = Fact(10);
v = 1; AddTo(v, 5); AddTo(v, 10); t = v;
i = 0; sumw = 0;
while (i < 10) { i++; if (i == 3) continue; if (i == 8) break; sumw = sumw + i; }
i = 0; do { i++; } while (i < 5); sumr = i;
sumf = 0; for (i = 5; i >= 1; i--) sumf = sumf * 10 + i;
sumc = 0; for (i = 1; i <= 3; i++) for (j = 1; j <= 3; j++) { if (j == 2) break; sumc += 1; }
switch (4) { case 1: c = "one"; case 3..5: c = "three-five"; default: c = "other"; }
for (i = 0; i < 5; i++) arr1[i] = i * i; a1 = arr1[4];
for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) arr2[i, j] = i * 3 + j; a2 = arr2[2, 1];
for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) for (k = 0; k < 2; k++) arr3[i, j, k] = i * 4 + j * 2 + k;
a3 = arr3[1, 1, 0];
try { RaiseException("boom"); e = "not here"; } except { e = ExceptionMessage; }
w = "";
try { try { w = w + "a"; RaiseException("x"); } finally { w = w + "f"; } } except { w = w + "e"; }
)";

}  // namespace

TEST(ScriptPrograms, SameProgramInFourLanguages) {
  struct Lang {
    const char16_t* Name;
    const char* Source;
  };
  // Values are compared as text, so whole numbers, fractions and strings share one table. r3 is 3
  // only if subtraction groups from the left; 10 - (4 - 3) would give 9. sumf grows 5, 54, 543,
  // 5432, 54321, which shows the order of the descending loop. a2 is 2 * 3 + 1 = 7 and a3 is 4 + 2
  // + 0 = 6.
  const std::pair<const char16_t*, const char*> expected[] = {
      {u"r1", "14"}, {u"r2", "20"},    {u"r3", "3"},       {u"r4", "3.5"},   {u"r5", "3"},
      {u"r6", "1"},  {u"s", "abcd"},   {u"f", "3628800"},  {u"t", "16"},     {u"sumw", "25"},
      {u"sumr", "5"}, {u"sumf", "54321"}, {u"sumc", "3"}, {u"c", "three-five"}, {u"a1", "16"},
      {u"a2", "7"},  {u"a3", "6"},     {u"e", "boom"},     {u"w", "afe"}};
  for (const Lang& l : {Lang{u"PascalScript", kPascalProgram}, Lang{u"C++Script", kCppProgram},
                        Lang{u"BasicScript", kBasicProgram}, Lang{u"JScript", kJScriptProgram}}) {
    // A fresh script for each language keeps the previous program's results from satisfying the
    // checks.
    Script s(l.Name);
    // Run returns an empty string on success and the error text otherwise; a failure here ends the
    // test before the remaining languages.
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "") << U8(l.Name);
    for (const auto& e : expected) EXPECT_EQ(s.Str(e.first), e.second) << U8(l.Name) << " " << U8(e.first);
  }
}
