// Bad scripts end in errors, never in crashes or hangs: mutated programs in the four
// languages are compiled and run, and mutated intermediate code is loaded and run.
#include <random>

#include "platform/rtl/Streams.h"
#include "script/fs_xml.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// In each program n climbs to 5, which misses the range 1..3, so s becomes its own first
// character; then F(3) = 3 is divided by n - 5 = 0 and the handler stores the message in s. The
// order must match RunLanguages, since one index picks both.
const char* const Programs[4] = {
    "var a: array[0..3] of Integer; s: String; i, n: Integer;\r\n"
    "function F(x: Integer): Integer; begin if x > 0 then Result := F(x - 1) + 1 else Result := 0; end;\r\n"
    "begin\r\n  s := 'abc'; for i := 0 to 3 do a[i] := i * 2;\r\n  while n < 5 do n := n + 1;\r\n"
    "  case n of 1..3: s := s + 'x'; else s := s[1]; end;\r\n  try n := F(3) div (n - 5); except s := ExceptionMessage; end;\r\n"
    "  repeat n := n - 1 until n <= 0;\r\nend.\r\n",
    "int a[4]; string s; int i, n;\r\nint F(int x) { if (x > 0) return F(x - 1) + 1; else return 0; }\r\n"
    "{\r\n  s = \"abc\"; for (i = 0; i < 4; i++) a[i] = i * 2;\r\n  while (n < 5) n++;\r\n"
    "  switch (n) { case 1..3: s = s + \"x\"; default: s = s[1]; }\r\n  try { n = F(3) div (n - 5); } except { s = ExceptionMessage; }\r\n"
    "  do n--; while (n > 0);\r\n}\r\n",
    "Dim a[4]\r\nFunction F(x)\r\n  If x > 0 Then\r\n    Return F(x - 1) + 1\r\n  End If\r\n  Return 0\r\nEnd Function\r\n"
    "s = \"abc\"\r\nn = 0\r\nFor i = 0 To 3\r\n  a[i] = i * 2\r\nNext\r\nWhile n < 5\r\n  n = n + 1\r\nWend\r\n"
    "Select Case n\r\n  Case 1..3: s = s & \"x\"\r\n  Case Else: s = s[1]\r\nEnd Select\r\n"
    "Try\r\n  n = F(3) \\ (n - 5)\r\nCatch\r\n  s = ExceptionMessage\r\nEnd Try\r\n",
    "var a[4], s, i, n = 0;\r\nfunction F(x) { if (x > 0) return F(x - 1) + 1; else return 0; }\r\n"
    "s = \"abc\"; for (i = 0; i < 4; i++) a[i] = i * 2;\r\nwhile (n < 5) n++;\r\n"
    "switch (n) { case 1..3: s = s + \"x\"; default: s = s[1]; }\r\ntry { n = F(3) / (n - 5); } except { s = ExceptionMessage; }\r\n"
    "do n--; while (n > 0);\r\n"};
const char16_t* const RunLanguages[4] = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"};

// Compiles and runs; returns normally whatever the outcome, stopping endless loops.
void CompileAndRun(TfsScript& s, const String& text) {
  s.ClearItems(nullptr);
  s.Lines()->SetText(text);
  Integer lines = 0;
  s.SetOnRunLine([&](TfsScript*, const String&, const String&) {
    if (++lines > 20000) s.Terminate();
  });
  // A failed compile, a script error and a normal end are all accepted; an exception of a type not
  // derived from Exception still escapes and fails the test.
  try {
    if (s.Compile()) s.Execute();
  } catch (const Exception&) {
  }
  // The caller uses the same script again for the next text, so an error or Terminate must not
  // leave it marked as running.
  EXPECT_FALSE(s.IsRunning());
}

}  // namespace

TEST(ScriptBadInput, TheProgramsRunCleanly) {
  for (int l = 0; l < 4; ++l) {
    Script s(RunLanguages[l]);
    Integer lines = 0;
    std::string last;
    s.S.SetOnRunLine([&](TfsScript*, const String&, const String& pos) {
      last = U8(pos);
      // This limit lies far above the 1000 lines allowed below, so a looping program is stopped
      // and then reported with its last position instead of hanging the test.
      if (++lines > 100000) s.S.Terminate();
    });
    ASSERT_EQ(s.Run(Utf8ToString(Programs[l])), "") << U8(RunLanguages[l]);
    EXPECT_LT(lines, 1000) << U8(RunLanguages[l]) << " " << last;
    // The search leaves out the first letter, so the message may begin with a capital or not.
    EXPECT_NE(s.Str(u"s").find("ivision by zero"), std::string::npos) << s.Str(u"s") << " " << U8(RunLanguages[l]);
  }
}

TEST(ScriptBadInput, MutatedSourcesEndInErrors) {
  // The fixed seed makes each run produce the same mutants, so a failure can be repeated.
  std::mt19937 rng(12345);
  const char pieces[] = "()[];:.,=+-*/<>'\"&|!{}#@$ \r\n0123456789abcxyzbeginendifthen";
  for (int l = 0; l < 4; ++l) {
    TfsScript s;
    s.AddRTTI();
    s.SetSyntaxType(RunLanguages[l]);
    const std::string base = Programs[l];
    for (int round = 0; round < 120; ++round) {
      // Each round starts again from the whole program, so damage never builds up beyond one to
      // four edits.
      std::string t = base;
      const int edits = 1 + static_cast<int>(rng() % 4);
      // An erase or a cut at position 0 can empty the text, and rng() % t.size() would then divide
      // by zero.
      for (int e = 0; e < edits && !t.empty(); ++e) {
        const size_t at = rng() % t.size();
        switch (rng() % 4) {
          // erase stops at the end of the string, so a count reaching past it is harmless.
          case 0: t.erase(at, 1 + rng() % 8); break;
          // The - 1 keeps the literal's closing null character out of the choice.
          case 1: t.insert(at, 1, pieces[rng() % (sizeof(pieces) - 1)]); break;
          case 2: t[at] = pieces[rng() % (sizeof(pieces) - 1)]; break;
          default: t.resize(at); break;
        }
      }
      CompileAndRun(s, Utf8ToString(t));
    }
  }
}

namespace {

// Removes, duplicates or renames random elements of the tree.
void Mutate(TfsXMLItem* item, std::mt19937& rng, int depth) {
  static const char16_t* names[] = {u"expr", u"dsgn", u"node", u"op", u"number", u"compoundstmt", u"assignstmt",
                                    u"ifstmt", u"forstmt", u"var", u"ident", u"function", u"parameters", u"array"};
  // Going from last to first, a deletion or insertion at i shifts only elements already visited.
  // Four of the twelve outcomes change the element; the other eight leave it as it is.
  for (Integer i = item->Count() - 1; i >= 0; --i) {
    TfsXMLItem* c = item->Items(i);
    switch (rng() % 12) {
      // c no longer exists after this, so the step into its children must be skipped.
      case 0: delete c; continue;
      // The 14 is the length of names and has to change with it.
      case 1: c->SetName(names[rng() % 14]); break;
      case 2: {
        auto* copy = new TfsXMLItem;
        copy->Assign(c);
        item->InsertItem(i, copy);
        break;
      }
      case 3: c->SetProp(u"text", u"zz"); break;
      default: break;
    }
    if (depth < 40) Mutate(c, rng, depth + 1);
  }
}

}  // namespace

TEST(ScriptBadInput, MutatedIntermediateCodeEndsInErrors) {
  std::mt19937 rng(777);
  for (int l = 0; l < 4; ++l) {
    TfsScript source;
    source.AddRTTI();
    source.SetSyntaxType(RunLanguages[l]);
    source.Lines()->SetText(Utf8ToString(Programs[l]));
    TMemoryStream il;
    ASSERT_TRUE(source.GetILCode(&il));
    for (int round = 0; round < 60; ++round) {
      // The same intermediate code is read in every round, so the stream goes back to its start
      // first.
      il.SetPosition(0);
      TfsXMLDocument doc;
      doc.LoadFromStream(&il);
      Mutate(doc.Root(), rng, 0);
      TMemoryStream mutated;
      doc.SaveToStream(&mutated);
      // Saving leaves the position after the written data; loading has to begin at the front.
      mutated.SetPosition(0);
      TfsScript s;
      s.AddRTTI();
      s.SetSyntaxType(RunLanguages[l]);
      Integer lines = 0;
      s.SetOnRunLine([&](TfsScript*, const String&, const String&) {
        if (++lines > 20000) s.Terminate();
      });
      try {
        if (s.SetILCode(&mutated)) s.Execute();
      } catch (const Exception&) {
      }
    }
  }
  // Not XML at all.
  TfsScript s;
  // Three elements are opened and none is closed. The call stands outside any try, so it must
  // report this by returning false, not by throwing.
  TStringStream junk{AnsiString("<program><assignstmt><dsgn>")};
  EXPECT_FALSE(s.SetILCode(&junk));
}
