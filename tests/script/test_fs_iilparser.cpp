/*
 * Compiles programs in four script languages and compares the syntax tree, written as nested text
 * or XML, and the error message, position and unit with exact expectations. One large program per
 * language runs through its grammar, and smaller tests cover units, the language directive,
 * positions, report expressions and error texts. Units come from a callback set on the script
 * before compiling, or from its include path. Some tests keep one script or parser for several
 * compiles to show that earlier errors and code are replaced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "fs_test_util.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iconst.h"

using fstest::Compile;
using fstest::CompileResult;
using fstest::U8;

namespace {

// A program text with "\n" line ends as the compiler receives it: every line followed by CR LF.
String CRLF(const char* text) {
  String r;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      r += u"\r\n";
    else
      r.push_back(static_cast<unsigned char>(*p));
  }
  // Closes a last line that has no line feed of its own. The raw strings below end right at their
  // last character, so they need this; an empty text becomes one empty line, and a text already
  // ending in CR LF is left alone.
  if (r.size() < 2 || r.compare(r.size() - 2, 2, u"\r\n") != 0) r += u"\r\n";
  return r;
}

// Units for the programs below: u1.pas is a PascalScript unit declaring one variable; every
// other unit is empty.
void ProvideUnits(TfsScript& script) {
  // u1.pas names its language in its first line, so programs in all four languages can include it.
  // For other names the handler leaves text as it came, which shows up in the expected code as a
  // uses element without a program inside, such as uses{b.pas}.
  script.SetOnGetUnit([](TfsScript*, const String& name, String& text) {
    if (name == u"u1.pas") text = u"#language PascalScript\r\nvar q: Integer;\r\nbegin end.\r\n";
  });
}

// The text behind 'end.' checks that the parser stops there. The dimension 5 without a lower
// bound, the string 'x'#65 joined from two pieces, the empty loop body and the report expression
// in angle brackets each have a special form in the code below.
const char* const PascalProgram = R"SRC(program Test;
uses 'u1.pas', 'b.pas';
const
  c = 10;
var
  i, j: Integer;
  a: array[0..9, 5] of String = nil;
procedure P(var x: Integer; const y: String; z: Extended);
begin
end;
function F: Boolean;
begin
  Result := not (x in [1, 2..3]) and (y <> 5) or (z >= -1) xor (w <= $FF);
end;
begin
  @F;
  a.b[1, 2].c(3, 'x'#65);
  if a then b else c;
  case x of 1: a; 2, 3: b else c; end;
  for i := 1 to 10 do x; for i := 10 downto 1 do ;
  while x do begin end;
  repeat x until y;
  try a except b end; try a finally b end;
  with a, b do c;
  break; continue; exit;
  x := <Data."Name">;
  x := 5 div 2 mod 3 shl 1 shr 1 * 4 / 2 - 1 is T > 1 < 2 = 3;
end.
this text is not read)SRC";

// The clause names u1.pas first, but the code has b.pas first, since units are included from the
// last to the first. The operands and operators of an expression stay side by side in source
// order, with no nesting by precedence; parentheses appear as op elements. The single dimension 5
// becomes the bounds 5 and 5, 'x'#65 becomes 'xA', a leading minus becomes op[unminus], and an
// empty loop body leaves no element.
const char* const PascalCode =
    R"IL(uses{b.pas} uses{u1.pas}(program(var(ident[q] type[Integer]) compoundstmt types)) const(ident[c] expr(number[10])) var(ident[i] ident[j] type[Integer]) var(ident[a] array(dim(expr(number[0]) expr(number[9])) dim(expr(number[5]) expr(number[5]))) type[String] init(expr(dsgn(node[nil])))) procedure(name[P] parameters(varparams var(ident[x] type[Integer]) var(ident[y] type[String]) var(ident[z] type[Extended])) compoundstmt) function(name[F] type[Boolean] compoundstmt(assignstmt(dsgn(node[Result]) expr(op[not] op[(] expr(dsgn(node[x]) op[in] set(expr(number[1]) expr(number[2]) range[.] expr(number[3]))) op[)] op[and] op[(] expr(dsgn(node[y]) op[<>] number[5]) op[)] op[or] op[(] expr(dsgn(node[z]) op[>=] op[unminus] number[1]) op[)] op[xor] op[(] expr(dsgn(node[w]) op[<=] number[$FF]) op[)])))) compoundstmt(callstmt(dsgn(addr[@] node[F])) callstmt(dsgn(node[a] node[b] node[[] expr(number[1]) expr(number[2]) node[c] expr(number[3]) expr(string['xA']))) ifstmt(expr(dsgn(node[a])) thenstmt(callstmt(dsgn(node[b]))) elsestmt(callstmt(dsgn(node[c])))) casestmt(expr(dsgn(node[x])) caseselector(set(expr(number[1])) callstmt(dsgn(node[a]))) caseselector(set(expr(number[2]) expr(number[3])) callstmt(dsgn(node[b]))) callstmt(dsgn(node[c]))) forstmt(ident[i] expr(number[1]) expr(number[10]) callstmt(dsgn(node[x]))) forstmt(ident[i] expr(number[10]) downto[downto] expr(number[1])) whilestmt(expr(dsgn(node[x])) compoundstmt) repeatstmt(callstmt(dsgn(node[x])) expr(dsgn(node[y]))) trystmt(callstmt(dsgn(node[a])) exceptstmt(callstmt(dsgn(node[b])))) trystmt(callstmt(dsgn(node[a])) finallystmt(callstmt(dsgn(node[b])))) with(dsgn(node[a]) dsgn(node[b]) callstmt(dsgn(node[c]))) break continue exit assignstmt(dsgn(node[x]) expr(dsgn(node[Get] expr(string['Data."Name"'])))) assignstmt(dsgn(node[x]) expr(number[5] op[div] number[2] op[mod] number[3] op[shl] number[1] op[shr] number[1] op[*] number[4] op[/] number[2] op[-] number[1] op[is] dsgn(node[T]) op[>] number[1] op[<] number[2] op[=] number[3]))))IL";

const char* const CppProgram = R"SRC(#include "u1.pas", "b.h"
#define MAX 10
int i, j = 5, a[3][4], b[2,3];
float f(int x, bool &y = true) { return x; }
void g() { }
{
  i = 1; i += 2; i -= 3; i *= 4; i /= 5; i++; j--;
  if (i == 1 && j != 2 || !k) x(); else { y(); }
  switch (i) { case 1: a(); case 2, 3: b(); default: c(); }
  do { i++; } while (i < 10);
  while (i > 0) i--;
  for (i = 0, j = 1; i < 10; i++) ;
  for (int k = 0; k <= 10; k++) {}
  try { a(); } finally { b(); }
  try { a(); } except { b(); }
  delete x; return; return i % 2; break; continue; exit;
  x = new TObject(1); y = &z; a[1][2] = a[1, 2];
  s = "a\x41" + 0x1F ^ 3 || 4 >> 1 << 2 >= 1 <= 2 / [1, 2..3];
  If = <a>;
  ;
})SRC";

// Operators take their Pascal form: == becomes =, != becomes <>, && becomes and, % becomes mod,
// and 0x1F becomes $1F. i++ turns into a callstmt with modificator[+], and i += 2 into an
// assignstmt with the same mark. A do-while loop becomes a repeatstmt, which ends when its
// condition holds, so inverse[] marks a condition that keeps the loop going. Unlike in Pascal, an
// array size such as [3] stays a single expression.
const char* const CppCode =
    R"IL(uses{b.h} uses{u1.pas}(program(var(ident[q] type[Integer]) compoundstmt types)) const(ident[MAX] expr(number[10])) var(type[int] ident[i] ident[j] init(expr(number[5])) ident[a] array(dim(expr(number[3])) dim(expr(number[4]))) ident[b] array(dim(expr(number[2])) dim(expr(number[3])))) function(type[float] name[f] parameters(var(type[int] ident[x]) var(type[bool] varparam[&] ident[y] init(expr(dsgn(node[true]))))) compoundstmt(return(expr(dsgn(node[x]))))) function(type[void] name[g] parameters compoundstmt) compoundstmt(assignstmt(dsgn(node[i]) expr(number[1])) assignstmt(dsgn(node[i]) modificator[+] expr(number[2])) assignstmt(dsgn(node[i]) modificator[-] expr(number[3])) assignstmt(dsgn(node[i]) modificator[*] expr(number[4])) assignstmt(dsgn(node[i]) modificator[/] expr(number[5])) callstmt(dsgn(node[i]) modificator[+]) callstmt(dsgn(node[j]) modificator[-]) ifstmt(expr(dsgn(node[i]) op[=] number[1] op[and] dsgn(node[j]) op[<>] number[2] op[or] op[not] dsgn(node[k])) thenstmt(callstmt(dsgn(node[x]))) elsestmt(compoundstmt(callstmt(dsgn(node[y]))))) casestmt(expr(dsgn(node[i])) caseselector(set(expr(number[1])) callstmt(dsgn(node[a]))) caseselector(set(expr(number[2]) expr(number[3])) callstmt(dsgn(node[b]))) callstmt(dsgn(node[c]))) repeatstmt(compoundstmt(callstmt(dsgn(node[i]) modificator[+])) expr(dsgn(node[i]) op[<] number[10]) inverse[]) whilestmt(expr(dsgn(node[i]) op[>] number[0]) callstmt(dsgn(node[i]) modificator[-])) cppforstmt(compoundstmt(assignstmt(dsgn(node[i]) expr(number[0])) assignstmt(dsgn(node[j]) expr(number[1]))) expr(dsgn(node[i]) op[<] number[10]) compoundstmt(callstmt(dsgn(node[i]) modificator[+])) empty) cppforstmt(compoundstmt(var(type[int] ident[k] init(expr(number[0])))) expr(dsgn(node[k]) op[<=] number[10]) compoundstmt(callstmt(dsgn(node[k]) modificator[+])) compoundstmt) trystmt(compoundstmt(callstmt(dsgn(node[a]))) finallystmt(compoundstmt(callstmt(dsgn(node[b]))))) trystmt(compoundstmt(callstmt(dsgn(node[a]))) exceptstmt(compoundstmt(callstmt(dsgn(node[b]))))) delete(dsgn(node[x])) return return(expr(dsgn(node[i]) op[mod] number[2])) break continue exit assignstmt(dsgn(node[x]) expr(new(dsgn(node[TObject] expr(number[1]))))) assignstmt(dsgn(node[y]) expr(dsgn(addr[&] node[z]))) assignstmt(dsgn(node[a] node[[] expr(number[1]) expr(number[2])) expr(dsgn(node[a] node[[] expr(number[1]) expr(number[2])))) assignstmt(dsgn(node[s]) expr(string['aA'] op[+] number[$1F] op[xor] number[3] op[or] number[4] op[shr] number[1] op[shl] number[2] op[>=] number[1] op[<=] number[2] op[/] set(expr(number[1]) expr(number[2]) range[.] expr(number[3])))) assignstmt(dsgn(node[If]) expr(dsgn(node[Get] expr(string['a'])))) empty))IL";

// The underscore in sub P carries the assignment over the line end, which would otherwise close
// the statement. The colon separates statements on one line, and both comment forms, rem and the
// apostrophe, appear near the end.
const char* const BasicProgram = R"SRC(imports "u1.pas", "b.vb"
dim i, j as integer, a[3, 4] = 5 : dim s as string
sub P(byref x, byval y as integer = 1)
  x = y + 1 _
    - 2
end sub
function F(a) as decimal
  return a & "x" \ 2 mod 3 * 1 / 2 and not b or c xor d
end function
if a then b
if a then
  b
elseif c then
  d
else
  e
end if
if a then b : c
select case x
case 1: a
case 2, 3:
  b
case else: c
end select
for i = 1 to 10 step 2
  x += 1
next
do
  x++
loop until x > 5
do
  y--
loop while y <> [1..2]
while x
  x = x - 1
wend
try
  a
catch
  b
end try
try
  a
finally
end try
with o
  x = 1
end with
set o = new TObject(addressof P)
delete o : exit : break : continue
rem comment
x = <Data."y"> ' tail comment)SRC";

// The whole program lies in one compoundstmt, declarations included. In 'dim i, j as integer' the
// type belongs to j alone. The elseif becomes an ifstmt inside the elsestmt of the first if. The
// body of the sub and of the function is followed by an exit element. 'loop until' gives a plain
// repeatstmt, 'loop while' one with inverse[].
const char* const BasicCode =
    R"IL(compoundstmt(uses{b.vb} uses{u1.pas}(program(var(ident[q] type[Integer]) compoundstmt types)) var(ident[i]) var(ident[j] type[integer]) var(ident[a] array(dim(expr(number[3])) dim(expr(number[4]))) init(expr(number[5]))) var(ident[s] type[string]) procedure(name[P] parameters(varparams var(ident[x]) var(ident[y] type[integer] init(expr(number[1])))) compoundstmt(assignstmt(dsgn(node[x]) expr(dsgn(node[y]) op[+] number[1] op[-] number[2]))) exit) function(name[F] parameters(var(ident[a])) type[decimal] compoundstmt(return(expr(dsgn(node[a]) op[strcat] string['x'] op[div] number[2] op[mod] number[3] op[*] number[1] op[/] number[2] op[and] op[not] dsgn(node[b]) op[or] dsgn(node[c]) op[xor] dsgn(node[d])))) exit) ifstmt(expr(dsgn(node[a])) thenstmt(callstmt(dsgn(node[b])))) ifstmt(expr(dsgn(node[a])) thenstmt(compoundstmt(callstmt(dsgn(node[b])))) elsestmt(ifstmt(expr(dsgn(node[c])) thenstmt(compoundstmt(callstmt(dsgn(node[d])))) elsestmt(compoundstmt(callstmt(dsgn(node[e]))))))) ifstmt(expr(dsgn(node[a])) thenstmt(callstmt(dsgn(node[b])) callstmt(dsgn(node[c])))) casestmt(expr(dsgn(node[x])) caseselector(set(expr(number[1])) compoundstmt(callstmt(dsgn(node[a])))) caseselector(set(expr(number[2]) expr(number[3])) compoundstmt(callstmt(dsgn(node[b])))) compoundstmt(callstmt(dsgn(node[c])))) vbforstmt(ident[i] expr(number[1]) expr(number[10]) expr(number[2]) compoundstmt(assignstmt(dsgn(node[x]) modificator[+] expr(number[1])))) repeatstmt(compoundstmt(callstmt(dsgn(node[x]) modificator[+])) expr(dsgn(node[x]) op[>] number[5])) repeatstmt(compoundstmt(callstmt(dsgn(node[y]) modificator[-])) expr(dsgn(node[y]) op[<>] set(expr(number[1]) range[.] expr(number[2]))) inverse[]) whilestmt(expr(dsgn(node[x])) compoundstmt(assignstmt(dsgn(node[x]) expr(dsgn(node[x]) op[-] number[1])))) trystmt(compoundstmt(callstmt(dsgn(node[a]))) exceptstmt(compoundstmt(callstmt(dsgn(node[b]))))) trystmt(compoundstmt(callstmt(dsgn(node[a]))) finallystmt(compoundstmt)) with(dsgn(node[o]) compoundstmt(assignstmt(dsgn(node[x]) expr(number[1])))) assignstmt(assignstmt(dsgn(node[o]) expr(new(dsgn(node[TObject] expr(dsgn(addr[addressof] node[P]))))))) delete(dsgn(node[o])) exit break continue assignstmt(dsgn(node[x]) expr(dsgn(node[Get] expr(string['Data."y"']))))))IL";

// The last statement and the b() in the except block go without a semicolon, which the grammar
// accepts there. The ampersand before x marks a parameter passed by reference.
const char* const JScriptProgram = R"SRC(import "u1.pas";
var i = 1, a[2, 3], b;
function f(&x, y) { return x + y; }
if (i == 1) a(); else { b(); }
switch (i) { case 1: a(); case 2: { b(); c(); } default: d(); }
do i++; while (i < 5);
while (i > 0) i--;
for (i = 0; i < 10; i++) x += i;
for (var k = 0; k < 2; k++) {}
try { a(); } finally b();
try a(); except { b() }
with (o) x = 1;
delete o; break; continue; return;
x = new TObject(1) + <a> * 0xFF % 2 && !y || z - [1, 2..3] / 1 ^ 2 << 1 >> 1 != 3 >= 1 <= 2 > 3 < 4 in s is T;
x = -1)SRC";

// As in BasicScript, one compoundstmt encloses the whole program, and each name of a var statement
// gets a var element of its own. A single statement after finally or as a loop body stands there
// without a compoundstmt around it. The report expression becomes a call of Get with the text
// between the brackets as a string.
const char* const JScriptCode =
    R"IL(compoundstmt(uses{u1.pas}(program(var(ident[q] type[Integer]) compoundstmt types)) var(ident[i] init(expr(number[1]))) var(ident[a] array(dim(expr(number[2])) dim(expr(number[3])))) var(ident[b]) function(name[f] parameters(var(varparam[&] ident[x]) var(ident[y])) compoundstmt(return(expr(dsgn(node[x]) op[+] dsgn(node[y]))))) ifstmt(expr(dsgn(node[i]) op[=] number[1]) thenstmt(callstmt(dsgn(node[a]))) elsestmt(compoundstmt(callstmt(dsgn(node[b]))))) casestmt(expr(dsgn(node[i])) caseselector(set(expr(number[1])) callstmt(dsgn(node[a]))) caseselector(set(expr(number[2])) compoundstmt(callstmt(dsgn(node[b])) callstmt(dsgn(node[c])))) callstmt(dsgn(node[d]))) repeatstmt(callstmt(dsgn(node[i]) modificator[+]) expr(dsgn(node[i]) op[<] number[5]) inverse[]) whilestmt(expr(dsgn(node[i]) op[>] number[0]) callstmt(dsgn(node[i]) modificator[-])) cppforstmt(assignstmt(dsgn(node[i]) expr(number[0])) expr(dsgn(node[i]) op[<] number[10]) callstmt(dsgn(node[i]) modificator[+]) assignstmt(dsgn(node[x]) modificator[+] expr(dsgn(node[i])))) cppforstmt(var(ident[k] init(expr(number[0]))) expr(dsgn(node[k]) op[<] number[2]) callstmt(dsgn(node[k]) modificator[+]) compoundstmt) trystmt(compoundstmt(callstmt(dsgn(node[a]))) finallystmt(callstmt(dsgn(node[b])))) trystmt(callstmt(dsgn(node[a])) exceptstmt(compoundstmt(callstmt(dsgn(node[b]))))) with(dsgn(node[o]) assignstmt(dsgn(node[x]) expr(number[1]))) delete(dsgn(node[o])) break continue return assignstmt(dsgn(node[x]) expr(new(dsgn(node[TObject] expr(number[1]))) op[+] dsgn(node[Get] expr(string['a'])) op[*] number[$FF] op[mod] number[2] op[and] op[not] dsgn(node[y]) op[or] dsgn(node[z]) op[-] set(expr(number[1]) expr(number[2]) range[.] expr(number[3])) op[/] number[1] op[xor] number[2] op[shl] number[1] op[shr] number[1] op[<>] number[3] op[>=] number[1] op[<=] number[2] op[>] number[3] op[<] number[4] op[in] dsgn(node[s]) op[is] dsgn(node[T]))) assignstmt(dsgn(node[x]) expr(op[unminus] number[1]))))IL";


}  // namespace

// Shows the position rules on one line. A statement, designator or expression is placed where its
// first token starts: x at 1:7, the expression at 1:12. A leaf such as a node, number or operator
// is placed right behind its token, so the node of x has 1:8. pos1 marks the end of the
// expression, 1:17, right behind y. The types element is empty for PascalScript.
TEST(Compiler, WorkedExample) {
  TfsScript script;
  TfsILParser parser(&script);
  parser.SelectLanguage(u"PascalScript");
  ASSERT_TRUE(parser.MakeILScript(u"begin x := 1 + y end.\r\n"));
  EXPECT_EQ(script.ErrorMsg(), u"");
  EXPECT_EQ(script.ErrorPos(), u"");
  EXPECT_EQ(fstest::SaveXML(parser.ILScript()),
            "<?xml version=\"1.0\"?><program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:7\">"
            "<dsgn pos=\"1:7\"><node text=\"x\" pos=\"1:8\"/></dsgn><expr pos=\"1:12\" pos1=\"1:17\">"
            "<number text=\"1\" pos=\"1:13\"/><op text=\"+\" pos=\"1:15\"/><dsgn pos=\"1:16\">"
            "<node text=\"y\" pos=\"1:17\"/></dsgn></expr></assignstmt></compoundstmt><types/></program>");
}

TEST(Compiler, EveryRuleOfTheFourLanguages) {
  struct Case {
    const char16_t* language;
    const char* program;
    const char* code;
  };
  for (const Case& c : {Case{u"PascalScript", PascalProgram, PascalCode}, Case{u"C++Script", CppProgram, CppCode},
                        Case{u"BasicScript", BasicProgram, BasicCode}, Case{u"JScript", JScriptProgram, JScriptCode}}) {
    // A fresh script for each language, so that nothing carries over from the program before. The
    // unit handler must be set before Compile, which asks for u1.pas.
    TfsScript script;
    ProvideUnits(script);
    const CompileResult r = Compile(c.language, CRLF(c.program), &script);
    EXPECT_TRUE(r.Ok) << U8(c.language) << ": " << r.ErrorMsg << " at " << r.ErrorPos;
    EXPECT_EQ(r.Code, c.code) << U8(c.language);
  }
}

TEST(Compiler, TypesSectionIsCopiedLast) {
  TfsScript script;
  TfsILParser parser(&script);
  parser.SelectLanguage(u"C++Script");
  ASSERT_TRUE(parser.MakeILScript(u"{}\r\n"));
  TfsXMLItem* root = parser.ILScript()->Root();
  EXPECT_EQ(root->Name(), u"program");
  ASSERT_EQ(root->Count(), 2);
  TfsXMLItem* types = root->Items(1);
  EXPECT_EQ(types->Name(), u"types");
  // C++Script brings five types: int, long, void, bool and float. bool is at index 3 and is mapped
  // to boolean; the count is asserted first so that the index is in range.
  ASSERT_EQ(types->Count(), 5);
  EXPECT_EQ(types->Items(3)->Name(), u"bool");
  EXPECT_EQ(types->Items(3)->Prop(u"type"), u"boolean");
}

TEST(Compiler, PositionsOfElements) {
  TfsScript script;
  TfsILParser parser(&script);
  parser.SelectLanguage(u"PascalScript");
  ASSERT_TRUE(parser.MakeILScript(u"begin\r\n  x := foo(1) + 2 ;\r\n  { c } y\r\nend.\r\n"));
  TfsXMLItem* block = parser.ILScript()->Root()->Items(0);
  EXPECT_EQ(block->Prop(u"pos"), u"1:1");
  TfsXMLItem* assign = block->Items(0);
  EXPECT_EQ(assign->Prop(u"pos"), u"2:3");
  TfsXMLItem* expr = assign->Items(1);
  EXPECT_EQ(expr->Name(), u"expr");
  EXPECT_EQ(expr->Prop(u"pos"), u"2:8");
  EXPECT_EQ(expr->Prop(u"pos1"), u"2:18") << "right behind the last token, before the blank";
  EXPECT_EQ(expr->Items(0)->Prop(u"pos"), u"2:8");
  EXPECT_EQ(expr->Items(0)->Items(0)->Prop(u"pos"), u"2:11") << "an added element is placed behind its token";
  TfsXMLItem* call = block->Items(1);
  EXPECT_EQ(call->Name(), u"callstmt");
  EXPECT_EQ(call->Prop(u"pos"), u"3:9") << "comments before the first token are skipped";
}

TEST(Compiler, LanguageDirective) {
  TfsScript script;
  TfsILParser parser(&script);
  parser.SelectLanguage(u"PascalScript");
  // The directive overrides the selection made above: the text has no BEGIN and would fail as
  // PascalScript.
  ASSERT_TRUE(parser.MakeILScript(u"#language BasicScript\r\nx = 1\r\n"));
  EXPECT_EQ(parser.LangName(), u"BasicScript");
  TfsXMLItem* stmt = parser.ILScript()->Root()->Items(0)->Items(0);
  EXPECT_EQ(fstest::Describe(stmt), "assignstmt(dsgn(node[x]) expr(number[1]))");
  EXPECT_EQ(stmt->Prop(u"pos"), u"2:1") << "the directive line still counts";

  // The directive is matched without regard to case or extra blanks, and it switches the same
  // parser from BasicScript to JScript.
  ASSERT_TRUE(parser.MakeILScript(u"# LANGUAGE   JScript  \r\nx = 2;\r\n"));
  EXPECT_EQ(parser.LangName(), u"JScript");
  EXPECT_EQ(fstest::DescribeProgram(parser.ILScript()), "compoundstmt(assignstmt(dsgn(node[x]) expr(number[2])))");

  try {
    // An unknown name is thrown as an Exception instead of being reported through the return value
    // and ErrorMsg, so a caller has to catch it. FAIL covers the case where the call returns
    // normally.
    parser.MakeILScript(u"#language Klingon\r\nbegin end.\r\n");
    FAIL() << "an unknown language raises";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Language 'Klingon' not found");
  }
}

TEST(Compiler, CppIncludeIsNotADirective) {
  TfsScript script;
  script.SetOnGetUnit([](TfsScript*, const String&, String& text) { text = u"int z;\r\n{}\r\n"; });
  // The # of an include must not be taken for a language directive; the line has to reach the
  // grammar, which turns it into a uses element. The unit has no #language line and is read as
  // C++Script like its includer, so its types element is filled, whereas that of a Pascal unit is
  // empty.
  const CompileResult r = Compile("C++Script", {"#include \"z.h\"", "{ z = 1; }"}, &script);
  ASSERT_TRUE(r.Ok) << r.ErrorMsg;
  EXPECT_EQ(r.Code,
            "uses{z.h}(program(var(type[int] ident[z]) compoundstmt types(int long void bool float))) "
            "compoundstmt(assignstmt(dsgn(node[z]) expr(number[1])))");
}

TEST(Compiler, UnitsAreIncludedOnceInReverseOrderOfAClause) {
  TfsScript script;
  std::vector<std::string> asked;
  script.SetOnGetUnit([&](TfsScript*, const String& name, String& text) {
    asked.push_back(U8(name));
    const String n = LowerCase(name);
    if (n == u"a.pas") text = u"uses 'C.PAS';\r\nbegin end.\r\n";
    if (n == u"b.pas") text = u"uses 'c.pas';\r\nconst kb = 2;\r\nbegin end.\r\n";
    if (n == u"c.pas") text = u"begin end.\r\n";
  });
  // The names of a clause are taken from the last to the first.
  const CompileResult r = Compile("PascalScript", {"uses 'a.pas', 'b.pas', 'A.pas';", "begin end."}, &script);
  ASSERT_TRUE(r.Ok) << r.ErrorMsg;
  // From the last name back: A.pas is asked for first and pulls in C.PAS, then comes b.pas, whose
  // 'c.pas' is already included, and at the end 'a.pas', which is A.pas again. Names are compared
  // without regard to case, so three requests remain out of five names, and the skipped ones leave
  // no uses element in the code.
  EXPECT_EQ(asked, (std::vector<std::string>{"A.pas", "C.PAS", "b.pas"}));
  EXPECT_EQ(r.Code,
            "uses{A.pas}(program(uses{C.PAS}(program(compoundstmt types)) compoundstmt types)) "
            "uses{b.pas}(program(const(ident[kb] expr(number[2])) compoundstmt types)) compoundstmt");
}

TEST(Compiler, UnitsFromTheIncludePath) {
  const String dir = Utf8ToString(std::string(::testing::TempDir()) + "fs_units_" + std::to_string(::getpid()));
  ForceDirectories(dir + u"/second");
  WriteFileBytes(dir + u"/second/lib.pas", "const k = 1;\nbegin end.\n");
  TfsScript script;
  script.IncludePath()->Clear();
  // The directory 'first' is not created, so the search has to pass over an entry that does not
  // exist. The next entry ends in a slash and must still give a usable path.
  script.IncludePath()->Add(dir + u"/first");
  script.IncludePath()->Add(dir + u"/second/");
  CompileResult r = Compile("PascalScript", {"uses 'lib.pas';", "begin end."}, &script);
  ASSERT_TRUE(r.Ok) << r.ErrorMsg;
  EXPECT_EQ(r.Code, "uses{lib.pas}(program(const(ident[k] expr(number[1])) compoundstmt types)) compoundstmt");

  TfsScript missing;
  missing.IncludePath()->Clear();
  missing.IncludePath()->Add(dir + u"/first");
  // A unit that is not found in the path raises EFOpenError out of Compile; it does not come back
  // as a compile error.
  EXPECT_THROW(Compile("PascalScript", {"uses 'nothere.pas';", "begin end."}, &missing), EFOpenError);
  // The file goes first and then the directories from the inside out, since a directory must be
  // empty to be removed.
  DeleteFile(dir + u"/second/lib.pas");
  RemoveDir(dir + u"/second");
  RemoveDir(dir);
}

TEST(Compiler, ErrorInsideAUnit) {
  TfsScript script;
  script.SetOnGetUnit([](TfsScript*, const String& name, String& text) {
    if (name == u"outer.pas") text = u"uses 'inner.pas';\r\nbegin end.\r\n";
    if (name == u"inner.pas") text = u"begin\r\n  x := ;\r\nend.\r\n";
  });
  const CompileResult r = Compile("PascalScript", {"uses 'outer.pas';", "begin y := ; end."}, &script);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.ErrorMsg, "Expression expected");
  EXPECT_EQ(r.ErrorPos, "2:8");
  EXPECT_EQ(r.ErrorUnit, "inner.pas") << "the innermost unit is named";

  // A later compile of the same script reports its own unit, or none.
  script.SetOnGetUnit([](TfsScript*, const String& name, String& text) {
    if (name == u"other.pas") text = u"begin\r\n  z := ;\r\nend.\r\n";
  });
  CompileResult again = Compile("PascalScript", {"uses 'other.pas';", "begin end."}, &script);
  EXPECT_EQ(again.ErrorUnit, "other.pas");
  // The same script has just failed inside other.pas. An error in the main text must clear that
  // unit name, or the position 1:12 would be looked up in the wrong text.
  again = Compile("PascalScript", {"begin y := ; end."}, &script);
  EXPECT_EQ(again.ErrorUnit, "");
  EXPECT_EQ(again.ErrorPos, "1:12");
}

TEST(Compiler, ReportExpressions) {
  // The expression ends at the bracket that matches the first one: the inner pair around a."b" is
  // counted, and the '>' in quotes does not close anything. The text between the outer brackets
  // becomes the string argument of Get unchanged.
  CompileResult r = Compile("PascalScript", {"begin x := <Sum(<a.\"b\">, '>')> end."});
  ASSERT_TRUE(r.Ok) << r.ErrorMsg;
  EXPECT_EQ(r.Code, "compoundstmt(assignstmt(dsgn(node[x]) expr(dsgn(node[Get] expr(string['Sum(<a.\"b\">, '>')'])))))");
  r = Compile("PascalScript", {"begin x := <>; end."});
  EXPECT_FALSE(r.Ok) << "an empty pair of brackets is not a factor";
  EXPECT_EQ(r.ErrorMsg, "Expression expected");
}

// PascalScript has a closing 'end.' to stop at. JScript and BasicScript have none, so where a
// statement could follow, a token that cannot begin one ends the program, and the rest is dropped
// without an error. A successful compile therefore does not prove that the whole text was read.
TEST(Compiler, TextAfterTheProgramIsNotRead) {
  CompileResult r = Compile("PascalScript", {"begin end.", "#$%& not pascal"});
  EXPECT_TRUE(r.Ok);
  r = Compile("JScript", {"x = 1;", ") anything ("});
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Code, "compoundstmt(assignstmt(dsgn(node[x]) expr(number[1])))");
  r = Compile("BasicScript", {"x = 1", ") what"});
  EXPECT_TRUE(r.Ok) << "no element with an error key failed";
  EXPECT_EQ(r.Code, "compoundstmt(assignstmt(dsgn(node[x]) expr(number[1])))");
  r = Compile("BasicScript", {"x = 1", "if"});
  EXPECT_FALSE(r.Ok) << "the IF began a statement whose expression is missing";
  EXPECT_EQ(r.ErrorMsg, "Expression expected");
}

TEST(Compiler, EmptyBasicScriptCompilesToNothing) {
  // Without even a line end, the compile fails but leaves message and position empty, so a caller
  // must test the result and not the message. One empty line is enough for a valid program with an
  // empty block.
  CompileResult r = Compile(u"BasicScript", u"");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.ErrorMsg, "");
  EXPECT_EQ(r.ErrorPos, "");
  r = Compile("BasicScript", {""});
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Code, "compoundstmt");
}

TEST(Compiler, CaseSensitivityOfCppScript) {
  // IF in capitals is read as an identifier, so IF (x) parses as a call and the y behind it does
  // not fit. PascalScript ignores case in its keywords.
  CompileResult r = Compile("C++Script", {"{ IF (x) y(); }"});
  EXPECT_FALSE(r.Ok);
  r = Compile("C++Script", {"{ if (x) y(); }"});
  EXPECT_TRUE(r.Ok);
  r = Compile("PascalScript", {"BEGIN If X THEN Y END."});
  EXPECT_TRUE(r.Ok);
}

TEST(Compiler, CompilingAgainRebuildsTheCode) {
  TfsScript script;
  TfsILParser parser(&script);
  parser.SelectLanguage(u"PascalScript");
  ASSERT_TRUE(parser.MakeILScript(u"begin a end.\r\n"));
  // The failing compile in the middle leaves an error message behind; the third call must clear it
  // and build the tree anew, so that it holds b and nothing of a.
  EXPECT_FALSE(parser.MakeILScript(u"begin a := end.\r\n"));
  EXPECT_EQ(script.ErrorMsg(), u"Expression expected");
  ASSERT_TRUE(parser.MakeILScript(u"begin b end.\r\n"));
  EXPECT_EQ(script.ErrorMsg(), u"");
  EXPECT_EQ(fstest::DescribeProgram(parser.ILScript()), "compoundstmt(callstmt(dsgn(node[b])))");
}

// An error usually has the position of the token that does not fit, not of the gap before it: in
// 'begin if x y;' THEN is missed at y, column 12. Where the text runs out, the position is often
// the start of the line behind the last one, such as 3:1 after two lines.
TEST(Compiler, SyntaxErrors) {
  struct Case {
    const char* language;
    const char* text;
    const char* message;
    const char* position;
  };
  // Some rows need a second look. In '[1..;' the range fails as a whole, so ']' is missed at the
  // dots, 1:14. In BasicScript a line end counts as a token, so 'x = (1' fails at 1:7, right
  // behind the 1. Lines joined by an underscore are still counted one by one, which puts the
  // unterminated string at 3:5. A report expression without its closing bracket is searched to the
  // end of the text, hence 2:1.
  const Case cases[] = {
      {"PascalScript", "begin\r\n  x := 1\r\n", "';' expected", "3:1"},
      {"PascalScript", "begin x := ; end.\r\n", "Expression expected", "1:12"},
      {"PascalScript", "begin x := 1 end\r\n", "'.' expected", "2:1"},
      {"PascalScript", "program ; begin end.\r\n", "Identifier expected", "1:9"},
      {"PascalScript", "var x Integer; begin end.\r\n", "':' expected", "1:7"},
      {"PascalScript", "var x: ; begin end.\r\n", "Identifier expected", "1:8"},
      {"PascalScript", "const c 1; begin end.\r\n", "'=' expected", "1:9"},
      {"PascalScript", "begin if x y; end.\r\n", "'THEN' expected", "1:12"},
      {"PascalScript", "begin case x 1: a end; end.\r\n", "'OF' expected", "1:14"},
      {"PascalScript", "begin case x of 1 a end; end.\r\n", "':' expected", "1:19"},
      {"PascalScript", "begin case x of 1: a; 2: b end.\r\n", "';' expected", "1:31"},
      {"PascalScript", "begin case x of 1: a; 2: b; else c end.\r\n", "';' expected", "1:39"},
      {"PascalScript", "begin case x of 1: a; 2: b; else c; x end.\r\n", "'END' expected", "1:37"},
      {"PascalScript", "begin repeat x; end.\r\n", "'UNTIL' expected", "1:17"},
      {"PascalScript", "begin while x y end.\r\n", "'DO' expected", "1:15"},
      {"PascalScript", "begin for 1 := 1 to 2 do x end.\r\n", "Identifier expected", "1:11"},
      {"PascalScript", "begin for i = 1 to 2 do x end.\r\n", "':' expected", "1:13"},
      {"PascalScript", "begin for i := 1 up 2 do x end.\r\n", "'TO' or 'DOWNTO' expected", "1:18"},
      {"PascalScript", "begin try x; y end; end.\r\n", "'FINALLY' or 'EXCEPT' expected", "1:16"},
      {"PascalScript", "begin try x finally y; end.\r\n", "';' expected", "1:27"},
      {"PascalScript", "begin x(1; end.\r\n", "')' expected", "1:10"},
      {"PascalScript", "begin x[1; end.\r\n", "']' expected", "1:10"},
      {"PascalScript", "begin x.; end.\r\n", "Identifier expected", "1:9"},
      {"PascalScript", "begin x := (1 + 2; end.\r\n", "')' expected", "1:18"},
      {"PascalScript", "begin x := <abc; end.\r\n", "'>' expected", "2:1"},
      {"PascalScript", "begin x := [1..; end.\r\n", "']' expected", "1:14"},
      {"PascalScript", "var a: array[1 of Integer; begin end.\r\n", "']' expected", "1:16"},
      {"PascalScript", "var a: array[1] Integer; begin end.\r\n", "'OF' expected", "1:17"},
      {"PascalScript", "procedure P begin end; begin end.\r\n", "';' expected", "1:13"},
      {"PascalScript", "function F; begin end; begin end.\r\n", "':' expected", "1:11"},
      {"PascalScript", "function F: ; begin end; begin end.\r\n", "Identifier expected", "1:13"},
      {"PascalScript", "procedure P(x: Integer; begin end; begin end.\r\n", "')' expected", "1:25"},
      {"PascalScript", "uses ; begin end.\r\n", "Identifier expected", "1:6"},
      {"PascalScript", "x := 1;\r\n", "'BEGIN' expected", "1:1"},
      {"PascalScript", "begin end\r\n", "'.' expected", "2:1"},
      {"PascalScript", "begin x := 'abc; end.\r\n", "Expression expected", "1:12"},
      {"PascalScript", "begin x := 1 { unterminated\r\n", "';' expected", "2:1"},
      {"C++Script", "{ x = 1 }\r\n", "';' expected", "1:9"},
      {"C++Script", "{ if x) y(); }\r\n", "'(' expected", "1:6"},
      {"C++Script", "{ if (x y(); }\r\n", "')' expected", "1:9"},
      {"C++Script", "{ x = ; }\r\n", "Expression expected", "1:7"},
      {"C++Script", "#define 1\r\n{}\r\n", "Identifier expected", "1:9"},
      {"C++Script", "# defin x 1\r\n{}\r\n", "'DEFINE' expected", "1:3"},
      {"C++Script", "{ switch (x) case 1: a(); }\r\n", "'{' expected", "1:14"},
      {"C++Script", "{ switch (x) { case 1 a(); } }\r\n", "':' expected", "1:23"},
      {"C++Script", "{ switch (x) { case 1: a(); b(); } }\r\n", "'}' expected", "1:29"},
      {"C++Script", "{ do x(); (x); }\r\n", "'WHILE' expected", "1:11"},
      {"C++Script", "{ try { a(); } b(); }\r\n", "'FINALLY' or 'EXCEPT' expected", "1:16"},
      {"C++Script", "int x\r\n{}\r\n", "';' expected", "2:1"},
      {"C++Script", "{ x = 1;\r\n", "'}' expected", "2:1"},
      {"C++Script", "{ x[1 = 2; }\r\n", "']' expected", "1:7"},
      {"C++Script", "{ while (x) { y(); }\r\n", "'}' expected", "2:1"},
      {"C++Script", "int f(int ) {}\r\n{}\r\n", "Identifier expected", "1:11"},
      {"C++Script", "{ If (x) y(); }\r\n", "';' expected", "1:10"},
      {"BasicScript", "x = 1 y\r\n", "End of line expected", "1:7"},
      {"BasicScript", "if x y\r\n", "'THEN' expected", "1:6"},
      {"BasicScript", "if x then\r\n  y\r\nend\r\n", "'IF' expected", "3:4"},
      {"BasicScript", "if x then\r\n  y\r\n", "'END' expected", "3:1"},
      {"BasicScript", "for i 1 to 2\r\nnext\r\n", "'=' expected", "1:7"},
      {"BasicScript", "for i = 1 2\r\nnext\r\n", "'TO' expected", "1:11"},
      {"BasicScript", "for i = 1 to 2\r\n  x\r\n", "'NEXT' expected", "3:1"},
      {"BasicScript", "while x\r\n  y\r\n", "'WEND' expected", "3:1"},
      {"BasicScript", "select x\r\nend select\r\n", "'CASE' expected", "1:8"},
      {"BasicScript", "select case x\r\ncase 1: a\r\nend\r\n", "'SELECT' expected", "3:4"},
      {"BasicScript", "try\r\n  a\r\nend try\r\n", "'FINALLY' or 'CATCH' expected", "3:1"},
      {"BasicScript", "try\r\n  a\r\ncatch\r\n  b\r\nend\r\n", "'TRY' expected", "5:4"},
      {"BasicScript", "with x\r\n  y\r\nend\r\n", "'WITH' expected", "3:4"},
      {"BasicScript", "sub P\r\nend\r\n", "'SUB' expected", "2:4"},
      {"BasicScript", "function F\r\nend\r\n", "'FUNCTION' expected", "2:4"},
      {"BasicScript", "do\r\n  x\r\nloop y\r\n", "'WHILE' expected", "3:6"},
      {"BasicScript", "dim 1\r\n", "Identifier expected", "1:5"},
      {"BasicScript", "dim x as\r\n", "Identifier expected", "1:9"},
      {"BasicScript", "x = (1\r\n", "')' expected", "1:7"},
      {"BasicScript", "x = a[1\r\n", "']' expected", "1:8"},
      {"BasicScript", "if x then\r\n  y\r\nelseif z\r\n  w\r\nend if\r\n", "'THEN' expected", "3:9"},
      {"BasicScript", "x = 1 : y = 2 _\r\n  + 3 : z\r\nw = \"unterminated\r\n", "Expression expected", "3:5"},
      {"JScript", "if x) y();\r\n", "'(' expected", "1:4"},
      {"JScript", "if (x y();\r\n", "')' expected", "1:7"},
      {"JScript", "x = ;\r\n", "Expression expected", "1:5"},
      {"JScript", "switch (x) case 1: a();\r\n", "'{' expected", "1:12"},
      {"JScript", "switch (x) { case 1: a(); b(); }\r\n", "'}' expected", "1:27"},
      {"JScript", "do x(); (x);\r\n", "'WHILE' expected", "1:9"},
      {"JScript", "try { a(); } b();\r\n", "'FINALLY' or 'EXCEPT' expected", "1:14"},
      {"JScript", "function () {}\r\n", "Expression expected", "1:10"},
      {"JScript", "function f() { x = 1;\r\n", "'}' expected", "2:1"},
      {"JScript", "for (i = 0 i < 1; i++) {}\r\n", "';' expected", "1:12"},
      {"JScript", "with (x y;\r\n", "')' expected", "1:9"},
      {"JScript", "x = a[1;\r\n", "']' expected", "1:8"},
      {"JScript", "var x = ;\r\n", "Expression expected", "1:9"},
      {"C++Script", "{ x = <abc; }\r\n", "'>' expected", "2:1"},
      {"BasicScript", "select case x\r\ncase 1 a\r\nend select\r\n", "':' expected", "2:8"},
      {"BasicScript", "x = <abc\r\n", "'>' expected", "2:1"},
      {"BasicScript", "select case x\r\ncase 1: a\r\ncase\r\nend select\r\n", "'ELSE' expected", "3:5"},
      {"JScript", "import ;\r\n", "Identifier expected", "1:8"},
      {"JScript", "switch (x) { case 1 a(); }\r\n", "':' expected", "1:21"},
      {"JScript", "x = <abc;\r\n", "'>' expected", "2:1"},
      {"PascalScript", "begin x := [1.: a]; end.\r\n", "'.' expected", "1:15"},
  };
  for (const Case& c : cases) {
    // The checks below do not stop the loop, so one run lists each row that differs, named by its
    // language and text.
    const CompileResult r = Compile(Utf8ToString(c.language), Utf8ToString(c.text));
    EXPECT_FALSE(r.Ok) << c.language << ": " << c.text;
    EXPECT_EQ(r.ErrorMsg, c.message) << c.language << ": " << c.text;
    EXPECT_EQ(r.ErrorPos, c.position) << c.language << ": " << c.text;
  }
}
