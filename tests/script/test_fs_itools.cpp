/*
 * Checks the shared list of grammars, in which a name finds an XML text, and what selecting a
 * grammar and compiling with it do. RegisterGrammar adds a text or replaces one, SelectLanguage
 * sets up the scanner and its keywords from it, and a compile then follows the program rule. The
 * list belongs to no object, so what one test registers stays visible to the next, and each
 * registering test uses names of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fs_test_util.h"
#include "platform/rtl/Lists.h"
#include "script/fs_iconst.h"
#include "script/fs_itools.h"
#include "platform/rtl/SysUtils.h"

using fstest::U8;

namespace {

// A language whose whole program is the word GO. The keyword rule names err1 for its failure text
// and go as the node it writes, so the output stays go even when the word itself is changed.
const char16_t* const TinyGrammar =
    u"<?xml version=\"1.0\"?><language text=\"Tiny\"><parser><keywords><go/></keywords>"
    u"<errors><err1 text=\"GO expected\"/></errors></parser><types/><empty/>"
    u"<program><keyword text=\"GO\" err=\"err1\" node=\"go\"/></program></language>";

}  // namespace

TEST(LanguageRegistry, StandardLanguagesInOrder) {
  TStringList names;
  ListGrammarNames(&names);
  // At least four, not exactly four, because another test adds the visible name TestTiny to the
  // same list.
  ASSERT_GE(names.Count(), 4);
  EXPECT_EQ(names[0], u"PascalScript");
  EXPECT_EQ(names[1], u"C++Script");
  EXPECT_EQ(names[2], u"BasicScript");
  EXPECT_EQ(names[3], u"JScript");
}

TEST(LanguageRegistry, FindIgnoresCase) {
  const String g = FindGrammar(u"pascalscript");
  EXPECT_EQ(g.compare(0, 21, u"<?xml version=\"1.0\"?>"), 0);
  EXPECT_NE(g.find(u"<language text=\"PascalScript\">"), String::npos);
  EXPECT_EQ(g.find(u'\n'), String::npos) << "each grammar is stored as one line";
}

TEST(LanguageRegistry, UnknownLanguageRaises) {
  try {
    FindGrammar(u"Cobol");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Language 'Cobol' not found");
  }
}

TEST(LanguageRegistry, ReplaceInPlaceAndHiddenNames) {
  RegisterGrammar(u"TestTiny", u"first");
  RegisterGrammar(u"@TestHidden", TinyGrammar);
  // Differs from the first name only in case, so it replaces that text instead of adding an entry.
  // The name starting with @ is found by FindGrammar but not listed.
  RegisterGrammar(u"testtiny", TinyGrammar);
  TStringList names;
  ListGrammarNames(&names);
  Integer count = 0;
  for (Integer i = 0; i < names.Count(); ++i) {
    if (AnsiSameText(names[i], u"TestTiny")) ++count;
    EXPECT_NE(names[i], u"@TestHidden");
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FindGrammar(u"TestTiny"), TinyGrammar);
  EXPECT_EQ(FindGrammar(u"@TestHidden"), TinyGrammar);
}

TEST(LanguageRegistry, SelectingAGrammarConfiguresTheScanner) {
  TfsScript script;
  TfsILParser p(&script);
  p.SelectLanguage(u"BasicScript");
  TfsParser* s = p.Parser();
  EXPECT_EQ(s->CommentLine1(), u"'");
  EXPECT_EQ(s->CommentLine2(), u"rem");
  EXPECT_EQ(s->CommentBlock1(), u"/\\,/\\");
  EXPECT_EQ(s->StringQuotes(), u"\"");
  EXPECT_EQ(s->HexSequence(), u"0x");
  EXPECT_FALSE(s->SkipEOL());
  EXPECT_EQ(s->SkiPChar(), u"_");
  EXPECT_FALSE(p.NeedDeclareVars());
  EXPECT_EQ(s->Keywords()->Count(), 40);
  EXPECT_TRUE(s->IsKeyWord(u"ElseIf"));
  EXPECT_FALSE(s->IdentifierCharset().test(200));

  TfsScript ext;
  // Character 200 lies above ASCII and is an identifier character here, while the script without
  // this setting leaves it out.
  ext.SetExtendedCharset(true);
  TfsILParser q(&ext);
  q.SelectLanguage(u"C++Script");
  EXPECT_TRUE(q.Parser()->IdentifierCharset().test(200));
  EXPECT_TRUE(q.Parser()->CaseSensitive());
  EXPECT_TRUE(q.Parser()->SpecStrChar());
  EXPECT_EQ(q.Parser()->Keywords()->Count(), 19);
  q.SelectLanguage(u"PascalScript");
  EXPECT_TRUE(q.Parser()->CaseSensitive()) << "the reset keeps case sensitivity";
  EXPECT_FALSE(q.Parser()->SpecStrChar());
  EXPECT_EQ(q.Parser()->Keywords()->Count(), 40);
  EXPECT_TRUE(p.NeedDeclareVars() == false);
}

TEST(LanguageRegistry, KeywordAndErrorTables) {
  struct Lang {
    const char16_t* name;
    Integer keywords;
    Integer errors;
    const char* types;
  };
  // The numbers in error names are not positions: JScript has 17 entries and still has an err20,
  // so a message must be looked up by name. Types are compared as name=type pairs in grammar
  // order.
  for (const Lang& l : {Lang{u"PascalScript", 40, 20, ""},
                        Lang{u"C++Script", 19, 18, "int=integer long=integer void=integer bool=boolean float=extended "},
                        Lang{u"BasicScript", 40, 28, "decimal=extended "}, Lang{u"JScript", 22, 17, ""}}) {
    TfsScript script;
    TfsILParser p(&script);
    p.SelectLanguage(l.name);
    TfsXMLItem* parser = p.Grammar()->Root()->FindItem(u"parser");
    EXPECT_EQ(parser->FindItem(u"keywords")->Count(), l.keywords) << U8(l.name);
    TfsXMLItem* errors = parser->FindItem(u"errors");
    EXPECT_EQ(errors->Count(), l.errors) << U8(l.name);
    EXPECT_EQ(errors->FindItem(u"err20")->Prop(u"text"), u"'>' expected");
    EXPECT_EQ(errors->FindItem(u"err1")->Prop(u"text"), u"Identifier expected");
    std::string types;
    TfsXMLItem* t = p.Grammar()->Root()->FindItem(u"types");
    for (Integer i = 0; i < t->Count(); ++i)
      types += U8(t->Items(i)->Name()) + "=" + U8(t->Items(i)->Prop(u"type")) + " ";
    EXPECT_EQ(types, l.types) << U8(l.name);
  }
}

TEST(LanguageRegistry, MissingRuleRaisesWhenReached) {
  RegisterGrammar(u"@TestBroken",
                  u"<?xml version=\"1.0\"?><language><parser/><program><optional><nosuchrule/></optional>"
                  u"</program></language>");
  TfsScript script;
  TfsILParser p(&script);
  // Selecting does not report the missing rule: an exception here would be outside the try block
  // and fail the test. The compile raises it on reaching the rule.
  p.SelectLanguage(u"@TestBroken");
  try {
    p.MakeILScript(u"x\r\n");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), SInvalidLanguage);
  }
  // Broken XML fails earlier, already at the selection.
  RegisterGrammar(u"@TestMalformed", u"<?xml version=\"1.0\"?><language><parser</language>");
  EXPECT_THROW(p.SelectLanguage(u"@TestMalformed"), Exception);
}

TEST(LanguageRegistry, RegisteredGrammarCompiles) {
  RegisterGrammar(u"@TestTiny2", TinyGrammar);
  auto r = fstest::Compile(u"@TestTiny2", u"go\r\n");
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Code, "go");
  r = fstest::Compile(u"@TestTiny2", u"  stop\r\n");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.ErrorMsg, "GO expected");
  EXPECT_EQ(r.ErrorPos, "1:3");
}

// Grammars are prepared once and shared; a grammar registered again under the same name
// replaces the prepared one at the next compile.
TEST(LanguageRegistry, ARegisteredAgainGrammarIsUsedByTheNextCompile) {
  RegisterGrammar(u"@TestSwap", TinyGrammar);
  EXPECT_TRUE(fstest::Compile(u"@TestSwap", u"go\r\n").Ok);
  String run = TinyGrammar;
  run.replace(run.find(u"<go/>"), 5, u"<run/>");
  // The closing quote in the search text matters: without it the match would be the message GO
  // expected, which comes first, and the rule would keep its old word.
  run.replace(run.find(u"text=\"GO\""), 9, u"text=\"RUN\"");
  RegisterGrammar(u"@TestSwap", run);
  auto r = fstest::Compile(u"@TestSwap", u"run\r\n");
  EXPECT_TRUE(r.Ok) << r.ErrorMsg;
  EXPECT_EQ(r.Code, "go");
  EXPECT_FALSE(fstest::Compile(u"@TestSwap", u"go\r\n").Ok);
}

TEST(LanguageRegistry, ThreadsCompilingOneLanguageShareItsGrammar) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i)
        if (fstest::Compile(u"JScript", u"var x = 1; x = x + 2;\r\n").Ok) ++ok;
    });
  // The threads hold references to ok, so they must end before it is read. Four threads with five
  // compiles each make 20.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok.load(), 20);
}
