// Set values reaching set-typed items: a set constructor such as [fsBold, fsItalic] written
// to a set property (a font's Style) or passed to a set parameter becomes the set's bits; the
// property reads back as those bits and "in" tests them; elements of another type are refused
// when the script is compiled.
#include "platform/graphics/Graphics.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// A script of the language with the host font F that the test inspects.
struct FontScript : Script {
  TFont Font;
  explicit FontScript(const char16_t* lang = u"PascalScript") : Script(lang) {
    Tagged([&](TfsScript& s) { s.AddObject(u"F", &Font); });
  }
  std::string Pascal(const char* body) {
    return Run(Text({"var st: Integer; b1, b2: Boolean; v: Variant; s: TFontStyles;", "begin", body, "end."}));
  }
};

TFontStyles Styles(std::initializer_list<TFontStyle> l) {
  TFontStyles r;
  for (TFontStyle s : l) r.Include(s);
  return r;
}

}  // namespace

TEST(ScriptSetProperties, ASetConstructorSetsAndReadsBackInEveryLanguage) {
  struct TLang {
    const char16_t* Name;
    const char* Source;
  };
  const TLang langs[] = {
      {u"PascalScript",
       "var st: Integer; b1, b2: Boolean;\r\nbegin\r\n  F.Style := [fsBold, fsItalic];\r\n  st := F.Style;\r\n"
       "  b1 := fsItalic in F.Style;\r\n  b2 := fsUnderline in F.Style;\r\nend.\r\n"},
      {u"C++Script",
       "int st; bool b1, b2;\r\n{\r\n  F.Style = [fsBold, fsItalic];\r\n  st = F.Style;\r\n"
       "  b1 = fsItalic in F.Style;\r\n  b2 = fsUnderline in F.Style;\r\n}\r\n"},
      {u"BasicScript",
       "F.Style = [fsBold, fsItalic]\r\nst = F.Style\r\nb1 = fsItalic in F.Style\r\nb2 = fsUnderline in F.Style\r\n"},
      {u"JScript",
       "F.Style = [fsBold, fsItalic];\r\nst = F.Style;\r\nb1 = fsItalic in F.Style;\r\nb2 = fsUnderline in F.Style;\r\n"},
  };
  for (const TLang& l : langs) {
    FontScript s(l.Name);
    s.Font.SetStyle(Styles({fsStrikeOut}));
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "") << U8(l.Name);
    EXPECT_EQ(s.Font.Style(), Styles({fsBold, fsItalic})) << U8(l.Name);
    EXPECT_EQ(s.Var(u"st").AsInteger(), 3) << U8(l.Name);
    EXPECT_TRUE(s.Var(u"b1").AsBoolean()) << U8(l.Name);
    EXPECT_FALSE(s.Var(u"b2").AsBoolean()) << U8(l.Name);
  }
}

TEST(ScriptSetProperties, SetValuesBecomeTheirBits) {
  struct TCase {
    const char* Body;
    TFontStyles Expected;
  };
  const TCase cases[] = {
      {"F.Style := [fsBold];", Styles({fsBold})},
      {"F.Style := [fsStrikeout, fsBold, fsBold];", Styles({fsBold, fsStrikeOut})},
      // Numbers and Variants are accepted as elements; their values are bits.
      {"F.Style := [1, 4];", Styles({fsBold, fsUnderline})},
      {"v := fsItalic; F.Style := [v];", Styles({fsItalic})},
      // A set held by a variable of the set type, and the plain forms that worked before.
      {"s := [fsItalic, fsStrikeout]; F.Style := s;", Styles({fsItalic, fsStrikeOut})},
      {"F.Style := fsUnderline;", Styles({fsUnderline})},
      {"F.Style := fsBold or fsItalic;", Styles({fsBold, fsItalic})},
      {"F.Style := 0;", Styles({})},
  };
  for (const TCase& c : cases) {
    FontScript s;
    s.Font.SetStyle(Styles({fsStrikeOut}));
    ASSERT_EQ(s.Pascal(c.Body), "") << c.Body;
    EXPECT_EQ(s.Font.Style(), c.Expected) << c.Body;
  }
  // A range takes every element between its bounds. (PascalScript reads a name followed by
  // a dot as a member access, so ranges are written here in C++Script.)
  const TCase ranges[] = {
      {"F.Style = [fsBold..fsUnderline];", Styles({fsBold, fsItalic, fsUnderline})},
      {"F.Style = [fsItalic..fsStrikeout];", Styles({fsItalic, fsUnderline, fsStrikeOut})},
      {"F.Style = [fsUnderline..fsBold];", Styles({})},
      {"F.Style = [fsBold, fsUnderline..fsStrikeout];", Styles({fsBold, fsUnderline, fsStrikeOut})},
      {"F.Style = [2..8];", Styles({fsItalic, fsUnderline, fsStrikeOut})},
  };
  for (const TCase& c : ranges) {
    FontScript s(u"C++Script");
    s.Font.SetStyle(Styles({fsStrikeOut}));
    ASSERT_EQ(s.Run(Text({"{", c.Body, "}"})), "") << c.Body;
    EXPECT_EQ(s.Font.Style(), c.Expected) << c.Body;
  }
}

TEST(ScriptSetProperties, InTestsTheBitsOfASetTypedValue) {
  FontScript s;
  s.Font.SetStyle(Styles({fsItalic, fsUnderline}));
  struct TCase {
    const char* Expr;
    bool Expected;
  };
  const TCase cases[] = {
      {"fsItalic in F.Style", true},
      {"fsUnderline in F.Style", true},
      {"fsBold in F.Style", false},
      {"fsStrikeout in F.Style", false},
      // A variable of the set type holding the bits read from the property.
      {"fsItalic in s", true},
      {"fsBold in s", false},
      // A set held as a set constructor's array, as before.
      {"fsBold in [fsBold, fsStrikeout]", true},
      {"fsItalic in [fsBold, fsStrikeout]", false},
  };
  for (const TCase& c : cases) {
    const std::string body = std::string("s := F.Style; b1 := ") + c.Expr + ";";
    ASSERT_EQ(s.Pascal(body.c_str()), "") << c.Expr;
    EXPECT_EQ(s.Var(u"b1").AsBoolean(), c.Expected) << c.Expr;
  }
  // "in" on a value of no set type still compares the value itself.
  ASSERT_EQ(s.Pascal("st := 3; b1 := 3 in st; b2 := 1 in st;"), "");
  EXPECT_TRUE(s.Var(u"b1").AsBoolean());
  EXPECT_FALSE(s.Var(u"b2").AsBoolean());
}

TEST(ScriptSetProperties, ElementsOfAnotherTypeAreRefused) {
  struct TCase {
    const char* Body;
    const char* Error;
  };
  const TCase cases[] = {
      {"F.Style := [fsBold, fpFixed];", "Incompatible types: 'TFontStyles', 'TFontPitch' at 3:21"},
      {"F.Style := [psDot];", "Incompatible types: 'TFontStyles', 'TPenStyle' at 3:13"},
      {"F.Style := [fsBold, 'x'];", "Incompatible types: 'TFontStyles', 'String' at 3:24"},
      {"s := [fsItalic, True];", "Incompatible types: 'TFontStyles', 'Boolean' at 3:17"},
      {"F.Style := [1, bsClear];", "Incompatible types: 'TFontStyles', 'TBrushStyle' at 3:16"},
  };
  for (const TCase& c : cases) {
    FontScript s;
    s.Font.SetStyle(Styles({fsStrikeOut}));
    EXPECT_EQ(s.Pascal(c.Body), c.Error) << c.Body;
    EXPECT_EQ(s.Font.Style(), Styles({fsStrikeOut})) << c.Body;
  }
  // An element that is no number at run time raises the conversion error and leaves the
  // property as it was.
  FontScript s;
  s.Font.SetStyle(Styles({fsStrikeOut}));
  const std::string e = s.Pascal("v := 'abc'; F.Style := [fsBold, v];");
  EXPECT_EQ(e.rfind("run: Could not convert variant of type (UnicodeString) into type", 0), 0u) << e;
  EXPECT_EQ(s.Font.Style(), Styles({fsStrikeOut}));
}

TEST(ScriptSetProperties, ASetConstructorPassedToASetParameter) {
  Application->Initialize();
  TTestDialogResponder responder;
  responder.Answer(mrNo);
  responder.Answer(mrOk);
  Script s;
  ASSERT_EQ(s.Run(Text({"var a, b: Integer;", "begin",
                        "  a := MessageDlg('Save?', mtConfirmation, [mbYes, mbNo], 0);",
                        "  b := MessageDlg('Gone', mtWarning, [mbOK, mbCancel], 0);", "end."})),
            "");
  EXPECT_EQ(s.Str(u"a"), "7");
  const auto& shown = responder.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].Buttons == (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_TRUE(shown[1].Buttons == (TMsgDlgButtons{mbOK, mbCancel}));
  // A button of another type is refused where the call is compiled.
  EXPECT_EQ(s.Run(Text({"begin", "  MessageDlg('x', mtWarning, [mbYes, mtError], 0);", "end."})),
            "Incompatible types: 'TMsgDlgButtons', 'TMsgDlgType' at 2:38");
  EXPECT_EQ(responder.Shown().size(), 2u);
}
