// Report scripts that give views sets of font styles and frame lines with set constructors
// (Memo2.Font.Style := [fsBold, fsItalic]), run while the report is prepared: the main block
// and the memo's OnBeforePrint event, which the stand-in engine fires as the engine does, in
// the four script languages; and the compile error of an element of another type. The font
// style and frame line types come with the script host's graphics bindings, as in every
// program that runs reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "script/host/fs_ihoststartup.h"
#include "tests/TestText.h"
#include "tests/report/model/StandInEngine.h"

namespace {

struct TSetEngineClassScope {
  TfrxEngineClass Saved = frxEngineClass;
  TSetEngineClassScope() {
    frxClassStartup();
    fsHostStartup();
    frxEngineClass = [](TfrxReport* R) -> TfrxCustomEngine* { return new modeltest::TStandInEngine(R); };
  }
  ~TSetEngineClassScope() { frxEngineClass = Saved; }
};

// What the views held while the engine ran.
struct TSetSeen {
  TFontStyles Style1, Style2;
  TfrxFrameTypes Frame2;
  std::string Text2;
};

struct TSetRig {
  TSetEngineClassScope scope;
  TfrxReport report{nullptr};
  TfrxMemoView* memo1;
  TfrxMemoView* memo2;
  TSetSeen seen;
  explicit TSetRig(const String& Lang, const String& Text) {
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.EngineOptions()->SetUseFileCache(false);
    auto* page = new TfrxReportPage(&report);
    page->SetName(u"Page1");
    memo1 = new TfrxMemoView(page);
    memo1->SetName(u"Memo1");
    memo2 = new TfrxMemoView(page);
    memo2->SetName(u"Memo2");
    memo2->SetText(u"plain");
    memo2->Font()->SetStyle(TFontStyles{fsStrikeOut});
    memo2->SetOnBeforePrint(u"Memo2OnBeforePrint");
    report.SetScriptLanguage(Lang);
    report.ScriptText()->SetText(Text);
    // Fires the memo's OnBeforePrint, as the engine does before it prints a view, and records
    // what the views hold then (PrepareReport reloads the template afterwards).
    static_cast<modeltest::TStandInEngine*>(report.Engine())->OnRun = [this] {
      auto* m1 = static_cast<TfrxMemoView*>(report.FindObject(u"Memo1"));
      auto* m2 = static_cast<TfrxMemoView*>(report.FindObject(u"Memo2"));
      report.DoBeforePrint(m2);
      seen = {m1->Font()->Style(), m2->Font()->Style(), m2->Frame()->Typ(), U8(TrimRight(m2->Text()))};
      return true;
    };
  }
};

}  // namespace

TEST(ReportScriptSets, SetConstructorsGiveViewsStylesAndFrameLines) {
  const std::pair<const char16_t*, const char16_t*> scripts[] = {
      {u"PascalScript",
       u"procedure Memo2OnBeforePrint(Sender: TfrxComponent);\r\n"
       u"begin\r\n"
       u"  Memo2.Font.Style := [fsBold, fsItalic];\r\n"
       u"  Memo2.Frame.Typ := [ftLeft, ftBottom];\r\n"
       u"  if (fsItalic in Memo2.Font.Style) and not (fsUnderline in Memo2.Font.Style) then\r\n"
       u"    Memo2.Text := 'italic ' + IntToStr(Memo2.Font.Style);\r\n"
       u"end;\r\n"
       u"begin\r\n  Memo1.Font.Style := [fsUnderline];\r\nend."},
      {u"C++Script",
       u"void Memo2OnBeforePrint(TfrxComponent Sender)\r\n{\r\n"
       u"  Memo2.Font.Style = [fsBold, fsItalic];\r\n"
       u"  Memo2.Frame.Typ = [ftLeft, ftBottom];\r\n"
       u"  if ((fsItalic in Memo2.Font.Style) && !(fsUnderline in Memo2.Font.Style))\r\n"
       u"    Memo2.Text = \"italic \" + IntToStr(Memo2.Font.Style);\r\n"
       u"}\r\n"
       u"{\r\n  Memo1.Font.Style = [fsUnderline];\r\n}"},
      {u"BasicScript",
       u"Sub Memo2OnBeforePrint(Sender)\r\n"
       u"  Memo2.Font.Style = [fsBold, fsItalic]\r\n"
       u"  Memo2.Frame.Typ = [ftLeft, ftBottom]\r\n"
       u"  If (fsItalic in Memo2.Font.Style) And Not (fsUnderline in Memo2.Font.Style) Then "
       u"Memo2.Text = \"italic \" & IntToStr(Memo2.Font.Style)\r\n"
       u"End Sub\r\n"
       u"Memo1.Font.Style = [fsUnderline]\r\n"},
      {u"JScript",
       u"function Memo2OnBeforePrint(Sender) {\r\n"
       u"  Memo2.Font.Style = [fsBold, fsItalic];\r\n"
       u"  Memo2.Frame.Typ = [ftLeft, ftBottom];\r\n"
       u"  if ((fsItalic in Memo2.Font.Style) && !(fsUnderline in Memo2.Font.Style))\r\n"
       u"    Memo2.Text = \"italic \" + IntToStr(Memo2.Font.Style);\r\n"
       u"}\r\n"
       u"Memo1.Font.Style = [fsUnderline];\r\n"},
  };
  for (const auto& [lang, text] : scripts) {
    TSetRig r(lang, text);
    ASSERT_TRUE(r.report.PrepareReport()) << U8(lang) << ": " << U8(r.report.Errors()->Text());
    EXPECT_TRUE(r.seen.Style1 == (TFontStyles{fsUnderline})) << U8(lang);
    EXPECT_TRUE(r.seen.Style2 == (TFontStyles{fsBold, fsItalic})) << U8(lang);
    EXPECT_TRUE(r.seen.Frame2 == (TfrxFrameTypes{ftLeft, ftBottom})) << U8(lang);
    EXPECT_EQ(r.seen.Text2, "italic 3") << U8(lang);
  }
}

TEST(ReportScriptSets, AnElementOfAnotherTypeStopsTheCompile) {
  TSetRig r(u"PascalScript",
        u"procedure Memo2OnBeforePrint(Sender: TfrxComponent);\r\n"
        u"begin\r\n  Memo2.Font.Style := [fsBold, ftLeft];\r\nend;\r\n"
        u"begin\r\nend.");
  EXPECT_FALSE(r.report.PrepareReport());
  const std::string errors = U8(r.report.Errors()->Text());
  EXPECT_NE(errors.find("Incompatible types: 'TFontStyles', 'TfrxFrameTypes'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("3:32"), std::string::npos) << errors;
  // Nothing ran: the engine never saw the memo.
  EXPECT_EQ(r.seen.Text2, "");
}
