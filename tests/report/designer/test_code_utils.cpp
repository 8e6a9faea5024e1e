// The script code helpers: dialect and event tables, listing and finding handlers, the place
// of a new handler, inserting one and the empty scripts of the four dialects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "report/designer/frxCodeUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxUnicodeUtils.h"

namespace {

class CodeUtils : public ::testing::Test {
 protected:
  void SetUp() override { AddCodeDialects(); }

  static std::unique_ptr<TStringList> Script(const std::vector<String>& Lines) {
    auto s = std::make_unique<TStringList>();
    for (const String& l : Lines) s->Add(l);
    return s;
  }
  static std::vector<String> Listed(TStrings* Code, const String& Language, PTypeInfo Event) {
    TStringList list;
    list.Add(u"stale");
    ListEventHandlers(Code, Language, Event, &list);
    return list.ToVector();
  }
};

TEST_F(CodeUtils, DialectWords) {
  struct Case {
    const char16_t* Language;
    const char16_t* Word;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {u"PascalScript", u"proc", u"procedure"},  {u"PascalScript", u"begin", u"begin"},
      {u"PascalScript", u"end", u"end;"},        {u"PascalScript", u"lastend", u"end."},
      {u"PascalScript", u"openquote", u"{"},     {u"PascalScript", u"closequote", u"}"},
      {u"C++Script", u"proc", u"void"},          {u"C++Script", u"begin", u"{"},
      {u"C++Script", u"end", u"}"},              {u"C++Script", u"lastend", u"}"},
      {u"C++Script", u"openquote", u"/*"},       {u"C++Script", u"closequote", u"*/"},
      {u"BasicScript", u"proc", u"sub"},         {u"BasicScript", u"begin", u""},
      {u"BasicScript", u"end", u"end sub"},      {u"BasicScript", u"lastend", u""},
      {u"BasicScript", u"openquote", u"/\\"},    {u"BasicScript", u"closequote", u"/\\"},
      {u"JScript", u"proc", u"function"},        {u"JScript", u"begin", u"{"},
      {u"JScript", u"end", u"}"},                {u"JScript", u"lastend", u""},
      {u"JScript", u"openquote", u"/*"},         {u"JScript", u"closequote", u"*/"},
      // Word and dialect names compare without case; the value keeps its own case.
      {u"pascalscript", u"PROC", u"procedure"},  {u"JScript", u"Proc", u"function"},
      // Unknown words and dialects, and words that only end like a known one.
      {u"PascalScript", u"quote", u""},          {u"PascalScript", u"", u""},
      {u"VBScript", u"proc", u""},               {u"", u"proc", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetDialectWord(c.Language, c.Word), String(c.Expected))
        << std::string(c.Language, c.Language + std::char_traits<char16_t>::length(c.Language)) << " / "
        << std::string(c.Word, c.Word + std::char_traits<char16_t>::length(c.Word));
}

// A word counts only at the start of the text or after a blank: "end" is not read out of
// "lastend" even when lastend comes first; a later addition replaces the text.
TEST_F(CodeUtils, DialectWordMatchesWholeNamesOfALaterTable) {
  TfrxResources* res = GetResourceTable();
  res->Add(u"TestDialect", u"lastend=\"stop\" end=\"End;\" xproc=\"no\" proc=\"Sub\" begin=\"open");
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"end"), u"End;");
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"lastend"), u"stop");
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"proc"), u"Sub");
  // A value without its closing quote runs to the end of the text.
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"begin"), u"open");
  res->Add(u"TestDialect", u"proc=\"def\"");
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"proc"), u"def");
  EXPECT_EQ(GetDialectWord(u"TestDialect", u"end"), u"");
}

TEST_F(CodeUtils, EventParametersOfEveryDialect) {
  struct Case {
    PTypeInfo Event;
    const char16_t* Params[4];
  };
  const Case cases[] = {
      {TypeInfo_TfrxNotifyEvent(), {u"(Sender: TfrxComponent);", u"(TfrxComponent Sender)", u"(Sender)", u"(Sender)"}},
      {TypeInfo_TfrxCloseQueryEvent(),
       {u"(Sender: TfrxComponent; var CanClose: Boolean);", u"(TfrxComponent Sender, bool &CanClose)",
        u"(Sender, byref CanClose)", u"(Sender, &CanClose)"}},
      {TypeInfo_TfrxKeyEvent(),
       {u"(Sender: TfrxComponent; var Key: Word; Shift: Integer);", u"(TfrxComponent Sender, word &Key, int Shift)",
        u"(Sender, byref Key, Shift)", u"(Sender, &Key, Shift)"}},
      {TypeInfo_TfrxKeyPressEvent(),
       {u"(Sender: TfrxComponent; var Key: Char);", u"(TfrxComponent Sender, char &Key)", u"(Sender, byref Key)",
        u"(Sender, &Key)"}},
      {TypeInfo_TfrxMouseEvent(),
       {u"(Sender: TfrxComponent; Button: TMouseButton; Shift: Integer; X, Y: Integer);",
        u"(TfrxComponent Sender, TMouseButton Button, int Shift, int X, int Y)", u"(Sender, Button, Shift, X, Y)",
        u"(Sender, Button, Shift, X, Y)"}},
      {TypeInfo_TfrxMouseMoveEvent(),
       {u"(Sender: TfrxComponent; Shift: Integer; X, Y: Integer);", u"(TfrxComponent Sender, int Shift, int X, int Y)",
        u"(Sender, Shift, X, Y)", u"(Sender, Shift, X, Y)"}},
      {TypeInfo_TfrxPreviewClickEvent(),
       {u"(Sender: TfrxView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);",
        u"(TfrxView Sender, TMouseButton Button, int Shift, bool &Modified)",
        u"(Sender, Button, Shift, byref Modified)", u"(Sender, Button, Shift, &Modified)"}},
      {TypeInfo_TfrxRunDialogsEvent(), {u"(var Result: Boolean);", u"(bool &Result)", u"(byref Result)", u"(&Result)"}},
  };
  const char16_t* languages[4] = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"};
  for (const Case& c : cases)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetEventParams(c.Event, languages[i]), String(c.Params[i]));
  // No entry for the type, no line for the dialect, no type.
  EXPECT_EQ(GetEventParams(TypeInfo<Integer>(), u"PascalScript"), u"");
  EXPECT_EQ(GetEventParams(TypeInfo_TfrxNotifyEvent(), u"Pascal"), u"");
  EXPECT_EQ(GetEventParams(nullptr, u"PascalScript"), u"");
}

TEST_F(CodeUtils, EmptyScriptsAndTheirHandlerPlaceAndTheFiveInsertedLines) {
  struct Case {
    const char16_t* Language;
    std::vector<String> Empty;   // EmptyScript's lines
    std::vector<String> Before;  // the script a handler is added to
    Integer Place;               // FindHandlerPlace of Before
    std::vector<String> Inserted;
  };
  const Case cases[] = {
      {u"PascalScript",
       {u"begin", u"", u"end."},
       {u"begin", u"", u"end."},
       0,
       {u"procedure Memo1OnBeforePrint(Sender: TfrxComponent);", u"begin", u"", u"end;", u""}},
      {u"C++Script",
       {u"{", u"", u"}"},
       {u"{", u"", u"}"},
       0,
       {u"void Memo1OnBeforePrint(TfrxComponent Sender)", u"{", u"", u"}", u""}},
      // Without a closing word of the main block, the handler goes before the last line.
      {u"BasicScript",
       {},
       {u"x = 1", u"y = 2", u"main"},
       2,
       {u"sub Memo1OnBeforePrint(Sender)", u"", u"", u"end sub", u""}},
      {u"JScript",
       {},
       {u"var x = 1;", u"main();"},
       1,
       {u"function Memo1OnBeforePrint(Sender)", u"{", u"", u"}", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Language, c.Language + std::char_traits<char16_t>::length(c.Language)));
    auto empty = Script({u"old", u"text"});
    EmptyScript(empty.get(), c.Language);
    EXPECT_EQ(empty->ToVector(), c.Empty);

    auto code = Script(c.Before);
    ASSERT_EQ(FindHandlerPlace(code.get(), c.Language), c.Place);
    EXPECT_EQ(AddEventHandler(code.get(), c.Language, TypeInfo_TfrxNotifyEvent(), u"Memo1OnBeforePrint"), c.Place + 3);
    std::vector<String> expected(c.Before.begin(), c.Before.begin() + c.Place);
    expected.insert(expected.end(), c.Inserted.begin(), c.Inserted.end());
    expected.insert(expected.end(), c.Before.begin() + c.Place, c.Before.end());
    EXPECT_EQ(code->ToVector(), expected);
    // The new handler is found and listed, and the main block stays last.
    EXPECT_EQ(FindEventHandler(code.get(), c.Language, u"memo1onbeforeprint"), c.Place);
    EXPECT_EQ(Listed(code.get(), c.Language, TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"Memo1OnBeforePrint"});
    EXPECT_EQ(code->Strings(code->Count() - 1), c.Before.back());
  }
}

// Scripts that offer no place: nothing is inserted.
TEST_F(CodeUtils, NoPlaceForAHandler) {
  struct Case {
    const char16_t* Language;
    std::vector<String> Lines;
    Integer Place;
  };
  const Case cases[] = {
      {u"PascalScript", {}, -1},
      {u"BasicScript", {}, -1},
      {u"JScript", {}, -1},
      {u"C++Script", {}, -1},
      // The closing line is missing, or is the first line.
      {u"PascalScript", {u"procedure A(Sender: TfrxComponent);", u"begin", u"end;"}, -1},
      {u"PascalScript", {u"end.", u"begin"}, -1},
      // "Backend." holds no closing word.
      {u"PascalScript", {u"a;", u"begin", u"Backend.Free;"}, -1},
      // A closing line inside a comment does not count.
      {u"PascalScript", {u"begin", u"{", u"end.", u"}"}, -1},
      // The top is reached before the main block's opening word: the first line.
      {u"PascalScript", {u"x := 1;", u"y := 2;", u"end."}, 0},
      // Dialects the table lacks have no words and no place.
      {u"VBScript", {u"begin", u"", u"end."}, -1},
      {u"", {u"begin", u"", u"end."}, -1},
  };
  for (const Case& c : cases) {
    auto code = Script(c.Lines);
    EXPECT_EQ(FindHandlerPlace(code.get(), c.Language), c.Place) << code->Text().size();
    if (c.Place >= 0) continue;
    EXPECT_EQ(AddEventHandler(code.get(), c.Language, TypeInfo_TfrxNotifyEvent(), u"X"), -1);
    EXPECT_EQ(code->ToVector(), c.Lines);
  }
}

// The main block's opening line is found by whole words: "BeginUpdate", "EndUpdate" and
// "ShowLegend;" are no begin or end; the braces of C++Script count wherever they stand.
TEST_F(CodeUtils, MainBlockFoundByWholeWords) {
  struct Case {
    const char16_t* Language;
    std::vector<String> Lines;
    Integer Place;
  };
  const Case cases[] = {
      {u"PascalScript",
       {u"procedure A(Sender: TfrxComponent);", u"begin", u"end;", u"", u"begin", u"  Lines.BeginUpdate;",
        u"  if X then", u"  begin", u"  end;", u"  Lines.EndUpdate;", u"end."},
       4},
      {u"PascalScript", {u"x := 1;", u"begin", u"  ShowLegend;", u"end."}, 1},
      {u"PascalScript", {u"begin", u"  Memo1.Text := 'x';", u"  Begin_Count := 1;", u"END."}, 0},
      {u"C++Script",
       {u"void A(TfrxComponent Sender)", u"{", u"}", u"{", u"  if (x) {", u"    y();", u"  }else{", u"  }", u"}"}, 3},
  };
  for (const Case& c : cases) {
    auto code = Script(c.Lines);
    EXPECT_EQ(FindHandlerPlace(code.get(), c.Language), c.Place) << code->Strings(0).size();
  }
}

// Which heads are listed for an event and found by name, with comments, indentation, case
// and spacing.
TEST_F(CodeUtils, HeadsListedAndFound) {
  const std::vector<String> lines = {
      u"{ A comment over",                                       // 0: opens a comment
      u"procedure Hidden(Sender: TfrxComponent);",               // 1: inside it
      u"}",                                                      // 2: closes it
      u"procedure Shown(Sender: TfrxComponent); { note }",       // 3: opens and closes one (the
                                                                 //    note is part of its text)
      u"PROCEDURE Upper(SENDER: TFRXCOMPONENT);",                // 4: case differs
      u"procedure NoSemicolon(Sender: TfrxComponent)",           // 5: not the event's text
      u"procedure Spaced(Sender : TfrxComponent);",              // 6: not the event's text
      u"  procedure Indented(Sender: TfrxComponent);",           // 7: blanks before the head
      u"\tprocedure Tabbed(Sender: TfrxComponent);",             // 8: a tab before the head
      u"procedure   Padded  (Sender: TfrxComponent);   ",        // 9: blanks trimmed around
      u"procedure Key(Sender: TfrxComponent; var Key: Char);",   // 10: another event
      u"procedure NoParams;",                                    // 11: no parameter list
      u"procedure Ümlaut_1(Sender: TfrxComponent);",             // 12: a name beyond ASCII
      u"x := 'procedure Quoted(Sender: TfrxComponent);';",       // 13: not at the start
      u"begin",
      u"end.",
  };
  auto code = Script(lines);
  EXPECT_EQ(Listed(code.get(), u"PascalScript", TypeInfo_TfrxNotifyEvent()),
            (std::vector<String>{u"Upper", u"Indented", u"Tabbed", u"Padded", u"Ümlaut_1"}));
  EXPECT_EQ(Listed(code.get(), u"PascalScript", TypeInfo_TfrxKeyPressEvent()), std::vector<String>{u"Key"});
  EXPECT_EQ(Listed(code.get(), u"PascalScript", TypeInfo<Integer>()), std::vector<String>{});
  EXPECT_EQ(Listed(code.get(), u"VBScript", TypeInfo_TfrxNotifyEvent()), std::vector<String>{});

  struct Find {
    const char16_t* Name;
    Integer Line;
  };
  const Find finds[] = {
      {u"Hidden", -1}, {u"Shown", 3},    {u"upper", 4},    {u"NoSemicolon", 5}, {u"Indented", 7},
      {u"Tabbed", 8},  {u"Padded", -1},  {u"NoParams", -1}, {u"Ümlaut_1", 12},  {u"Quoted", -1},
      {u"Show", -1},   {u"", -1},
  };
  for (const Find& f : finds)
    EXPECT_EQ(FindEventHandler(code.get(), u"PascalScript", f.Name), f.Line)
        << std::string(f.Name, f.Name + std::char_traits<char16_t>::length(f.Name));
  EXPECT_EQ(FindEventHandler(code.get(), u"VBScript", u"Shown"), -1);
}

// The other dialects' heads and comments: C++Script and JScript comments are "/*" and "*/",
// BasicScript's opener and closer are the same, so its lines never enter a comment.
TEST_F(CodeUtils, HeadsOfTheOtherDialects) {
  auto cpp = Script({u"/*", u"void Hidden(TfrxComponent Sender)", u"*/", u"void A(TfrxComponent Sender)",
                     u"void B(TfrxComponent Sender, bool &CanClose)", u"{", u"}"});
  EXPECT_EQ(Listed(cpp.get(), u"C++Script", TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"A"});
  EXPECT_EQ(Listed(cpp.get(), u"C++Script", TypeInfo_TfrxCloseQueryEvent()), std::vector<String>{u"B"});
  EXPECT_EQ(FindEventHandler(cpp.get(), u"C++Script", u"Hidden"), -1);

  auto basic = Script({u"/\\ note /\\", u"sub A(Sender)", u"end sub", u"sub K(Sender, byref Key)", u"end sub", u"x"});
  EXPECT_EQ(Listed(basic.get(), u"BasicScript", TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"A"});
  EXPECT_EQ(FindEventHandler(basic.get(), u"BasicScript", u"K"), 3);

  auto js = Script({u"function A(Sender)", u"{", u"}", u"/* function B(Sender)", u"function C(Sender) */", u"go();"});
  EXPECT_EQ(Listed(js.get(), u"JScript", TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"A"});
  // The line that closes a comment is examined again.
  EXPECT_EQ(FindEventHandler(js.get(), u"JScript", u"B"), -1);
  EXPECT_EQ(FindEventHandler(js.get(), u"JScript", u"C"), 4);
}

// Comment marks count wherever a line holds them: at every position of lines shorter and
// longer than the stretches the search sweeps at once, marks of two characters split across
// them, the letters of a mark in any case, both marks on one line, and lists other than a
// string list.
TEST_F(CodeUtils, CommentMarksAtEveryPositionOfALine) {
  GetResourceTable()->Add(u"TestLetterMarks", u"proc=\"proc\" begin=\"go\" end=\"stop\" lastend=\"\" "
                                              u"openquote=\"Rem\" closequote=\"Mer\"");
  struct Dialect {
    const char16_t* Language;
    const char16_t* Opener;  // as written in the script
    const char16_t* Closer;
    const char16_t* Proc;
  };
  const Dialect dialects[] = {
      {u"PascalScript", u"{", u"}", u"procedure"},
      {u"C++Script", u"/*", u"*/", u"void"},
      {u"TestLetterMarks", u"rEM", u"mer", u"proc"},
  };
  // Filled with a character that is no part of any mark.
  const auto lineWith = [](size_t Length, size_t Pos, const String& Mark) {
    String s(Length, u'.');
    if (!Mark.empty()) s.replace(Pos, Mark.size(), Mark);
    return s;
  };
  for (const Dialect& d : dialects) {
    const String opener = d.Opener, closer = d.Closer;
    const String hidden = String(d.Proc) + u" Hidden(", shown = String(d.Proc) + u" Shown(",
                 after = String(d.Proc) + u" After(";
    for (size_t length = 0; length <= 24; ++length) {
      for (size_t pos = 0; pos <= length; ++pos) {
        const bool fits = pos + std::max(opener.size(), closer.size()) <= length;
        TStringList list;
        TfrxWideStrings wide;
        for (TStrings* code : {static_cast<TStrings*>(&list), static_cast<TStrings*>(&wide)}) {
          // Without room for a mark the line holds none, and the head after it is seen.
          code->Add(lineWith(length, pos, fits ? opener : String()));
          code->Add(hidden);
          code->Add(lineWith(length, length - pos - closer.size(), fits ? closer : String()));
          code->Add(shown);
          // A line holding the closer and then the opener leaves the depth as it was.
          code->Add(String(pos, u'.') + closer + String(length, u'.') + opener);
          code->Add(after);
          const auto trace = [&] {
            return std::string(d.Language, d.Language + std::char_traits<char16_t>::length(d.Language)) +
                   " length " + std::to_string(length) + " at " + std::to_string(pos);
          };
          EXPECT_EQ(FindEventHandler(code, d.Language, u"Hidden"), fits ? -1 : 1) << trace();
          EXPECT_EQ(FindEventHandler(code, d.Language, u"Shown"), 3) << trace();
          EXPECT_EQ(FindEventHandler(code, d.Language, u"After"), 5) << trace();
        }
      }
    }
  }
}

// Templates bring long lines and unclosed comments: the routines answer without reading
// past a line.
TEST_F(CodeUtils, LongLinesAndUnclosedComments) {
  String longHead = u"procedure Long(" + String(100000, u'x') + u");";
  auto code = Script({longHead, u"procedure Short(Sender: TfrxComponent);", u"{ never closed",
                      u"procedure After(Sender: TfrxComponent);", u"begin", u"end."});
  EXPECT_EQ(Listed(code.get(), u"PascalScript", TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"Short"});
  EXPECT_EQ(FindEventHandler(code.get(), u"PascalScript", u"Long"), 0);
  EXPECT_EQ(FindEventHandler(code.get(), u"PascalScript", u"After"), -1);
  EXPECT_EQ(FindHandlerPlace(code.get(), u"PascalScript"), 4);
  // A parameter text longer than 255 characters is cut before it is compared.
  const String params = GetEventParams(TypeInfo_TfrxNotifyEvent(), u"PascalScript");
  auto padded = Script({u"procedure P" + params + String(300, u' ') + u"tail"});
  EXPECT_EQ(Listed(padded.get(), u"PascalScript", TypeInfo_TfrxNotifyEvent()), std::vector<String>{u"P"});
}

}  // namespace
