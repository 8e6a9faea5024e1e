// The designer's script page: the language and what follows it, script files, the caret in
// the status bar, field names from the data tree, and code completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxRes.h"
#include "tests/report/designer/ScriptPageTestSupport.h"

using namespace scriptpage;

namespace {

std::string ReadBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary);
  out << Bytes;
}

class DesignerScript : public ScriptPageFixture {
 protected:
  // The completion list for a text before the caret, starting from a list holding "keep".
  std::vector<std::pair<std::string, intptr_t>> Complete(const String& Text) {
    TStringList list;
    list.AddObject(u"keep", reinterpret_cast<TObject*>(static_cast<intptr_t>(9)));
    FDesigner->CodeCompletion(Text, &list);
    std::vector<std::pair<std::string, intptr_t>> r;
    for (Integer i = 0; i < list.Count(); ++i)
      r.emplace_back(U8(list.Strings(i)), reinterpret_cast<intptr_t>(list.Objects(i)));
    return r;
  }
  static bool Has(const std::vector<std::pair<std::string, intptr_t>>& L, const std::string& Text, intptr_t Kind) {
    for (auto& e : L)
      if (e.first == Text) return e.second == Kind;
    return false;
  }
};

// --- the language ---------------------------------------------------------------------------

TEST_F(DesignerScript, TheLanguageChoosesSyntaxDialogsAndBox) {
  TfrxDesignerForm* d = Open();
  struct TCase {
    const char16_t* Language;
    Integer FilterIndex;
    const char* Ext;
    const char* Listed;  // the entry the language box shows, "" none
  } cases[] = {
      {u"PascalScript", 1, "pas", "PascalScript"},
      {u"C++Script", 2, "cpp", "C++Script"},
      {u"JScript", 3, "js", "JScript"},
      {u"BasicScript", 4, "vb", "BasicScript"},
      {u"basicscript", 4, "vb", "BasicScript"},  // any case
      {u"PASCALSCRIPT", 1, "pas", "PascalScript"},
      {u"LuaScript", 5, "", ""},
      {u"", 5, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Language));
    FReport->SetScriptLanguage(c.Language);
    d->ReloadReport();
    EXPECT_EQ(U8(d->CodeWindow()->Syntax()), U8(c.Language));
    for (TOpenDialog* dlg : {d->OpenScriptDialog, static_cast<TOpenDialog*>(d->SaveScriptDialog)}) {
      EXPECT_EQ(dlg->FilterIndex(), c.FilterIndex);
      EXPECT_EQ(U8(dlg->DefaultExt()), c.Ext);
    }
    const Integer i = d->LangCB->ItemIndex();
    EXPECT_EQ(i < 0 ? std::string() : U8(d->LangCB->Items()->Strings(i)), c.Listed);
  }
  // The box holds the registered languages.
  EXPECT_EQ(LinesOf(d->LangCB->Items()), (std::vector<std::string>{"PascalScript", "C++Script", "BasicScript", "JScript"}));
  // The defaults of a new report come with the dialogs' settings.
  FReport->SetScriptLanguage(u"JScript");
  d->ReloadReport();
  d->SetReportDefaults();
  EXPECT_EQ(d->OpenScriptDialog->FilterIndex(), 1);
  EXPECT_EQ(U8(d->SaveScriptDialog->DefaultExt()), "pas");
}

TEST_F(DesignerScript, ChangingTheLanguageAsksAndClearsTheCode) {
  SetScript(u"PascalScript", {u"procedure A;", u"begin", u"end;", u"", u"begin", u"  A;", u"end."});
  // Events that name procedures of the script, and breakpoints in it.
  Memo1->SetOnBeforePrint(u"A");
  Memo1->SetOnAfterData(u"A");
  Band->SetOnAfterPrint(u"A");
  Page1->SetOnBeforePrint(u"A");
  FReport->SetOnStartReport(u"A");
  Memo1->SetText(u"A");
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  d->CodeWindow()->AddBreakPoint(2, String());
  d->CodeWindow()->AddBreakPoint(6, String());
  const std::vector<std::string> code = LinesOf(d->CodeWindow()->Lines());
  auto events = [&] {
    std::vector<std::string> r;
    for (TfrxComponent* c : std::initializer_list<TfrxComponent*>{Memo1, Band, Page1, FReport.get()})
      for (PPropInfo p : GetPropList(c))
        if (IsScriptEventType(p->PropType) && !GetStrProp(c, p).empty())
          r.push_back(U8(c->Name()) + "." + U8(p->Name) + "=" + U8(GetStrProp(c, p)));
    std::sort(r.begin(), r.end());
    return r;
  };
  const std::vector<std::string> named = {"Band1.OnAfterPrint=A", "Memo1.OnAfterData=A", "Memo1.OnBeforePrint=A",
                                          "Page1.OnBeforePrint=A", "Report1.OnStartReport=A"};
  const Integer basic = d->LangCB->Items()->IndexOf(u"BasicScript");
  const Integer cpp = d->LangCB->Items()->IndexOf(u"C++Script");
  ASSERT_GE(basic, 0);

  // No: the code stays, the box shows the report's language again, nothing is recorded.
  const Integer undo = d->UndoBuffer()->UndoCount();
  Dialogs.Answer(mrNo);
  d->LangCB->SetItemIndex(basic);
  d->LangCB->OnSelect(d->LangCB);
  EXPECT_EQ(U8(Dialogs.LastShown().Text), U8(GetResourceTable()->Get(u"dsClearScript")));
  EXPECT_EQ(U8(FReport->ScriptLanguage()), "PascalScript");
  EXPECT_EQ(LinesOf(d->CodeWindow()->Lines()), code);
  EXPECT_EQ(U8(d->LangCB->Items()->Strings(d->LangCB->ItemIndex())), "PascalScript");
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), undo);
  EXPECT_EQ(d->CodeWindow()->BreakPoints()->Count(), 2);
  EXPECT_EQ(events(), named);

  // Yes: the language, its empty script, the syntax and the dialogs; one recorded change.
  for (Integer index : {cpp, basic}) {
    const String lang = d->LangCB->Items()->Strings(index);
    SCOPED_TRACE(U8(lang));
    Dialogs.Answer(mrYes);
    d->LangCB->SetItemIndex(index);
    d->LangCB->OnSelect(d->LangCB);
    EXPECT_EQ(FReport->ScriptLanguage(), lang);
    TStringList expected;
    EmptyScript(&expected, lang);
    // The window always holds a line.
    if (expected.Count() == 0) expected.Add(String());
    EXPECT_EQ(LinesOf(d->CodeWindow()->Lines()), LinesOf(&expected));
    EXPECT_EQ(LinesOf(FReport->ScriptText()), LinesOf(&expected));
    EXPECT_EQ(d->CodeWindow()->Syntax(), lang);
    EXPECT_EQ(d->OpenScriptDialog->FilterIndex(), index == basic ? 4 : 2);
    EXPECT_TRUE(d->Modified());
    // Nothing points into the old script any more: no breakpoint, no event name; what is
    // no event stays.
    EXPECT_EQ(d->CodeWindow()->BreakPoints()->Count(), 0);
    EXPECT_EQ(events(), std::vector<std::string>{});
    EXPECT_EQ(U8(Memo1->Text()), "A\r\n");
  }
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), undo + 2);
}

// --- script files ---------------------------------------------------------------------------

TEST_F(DesignerScript, ScriptFilesRoundTripAndEightBitFilesLoad) {
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  const std::string dir = testing::TempDir();
  const std::string cyr = dir + "script-cyrillic.pas";
  // A Cyrillic script is written as UTF-8 without a byte-order mark.
  d->CodeWindow()->Lines()->SetText(u"begin\r\n  ShowMessage('\u041F\u0440\u0438\u0432\u0435\u0442');\r\nend.");
  Dialogs.AnswerFile(Utf8ToString(cyr));
  d->SaveScriptB->Click();
  EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::SaveFile);
  EXPECT_TRUE(Dialogs.LastShown().Options.Contains(ofNoChangeDir));
  const std::string bytes = ReadBytes(cyr);
  EXPECT_EQ(bytes.substr(0, 3), "beg");
  EXPECT_NE(bytes.find("\xD0\x9F\xD1\x80\xD0\xB8"), std::string::npos);

  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"the saved Cyrillic file", bytes, {"begin", "  ShowMessage('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82');", "end."}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "a := '\xC3\xA9';", {"a := '\xC3\xA9';"}},
      {"an 8-bit file", "a := '\xE9t\xE9';\r\nb;", {U8(AnsiToString("a := '\xE9t\xE9';")), "b;"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir + "script-open.txt";
    WriteBytes(path, c.Bytes);
    d->SetModified(false);
    Dialogs.AnswerFile(Utf8ToString(path));
    d->OpenScriptB->Click();
    EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::OpenFile);
    EXPECT_TRUE(Dialogs.LastShown().Options.Contains(ofNoChangeDir));
    EXPECT_EQ(LinesOf(d->CodeWindow()->Lines()), c.Lines);
    EXPECT_TRUE(d->Modified());
  }

  // A cancelled dialog changes nothing; a file that is gone says so and keeps the code.
  d->SetModified(false);
  Dialogs.AnswerCancel();
  d->OpenScriptB->Click();
  EXPECT_FALSE(d->Modified());
  Dialogs.AnswerFile(Utf8ToString(dir + "no-such-folder/none.pas"));
  d->OpenScriptB->Click();
  EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::Message);
  EXPECT_EQ(LinesOf(d->CodeWindow()->Lines()), cases[2].Lines);
  EXPECT_FALSE(d->Modified());
}

TEST_F(DesignerScript, AnyBytesLoadAsText) {
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  const std::string path = testing::TempDir() + "script-bad.bin";
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
  struct TCase {
    const char* Name;
    std::string Bytes;
    Integer MinLines;
  } cases[] = {
      {"binary data with NUL bytes", binary, 1},
      {"invalid UTF-8", std::string("a\xC3(\xFF\xFE\x80z\n\xED\xA0\x80"), 2},
      {"a line of 1 MB", std::string(1 << 20, 'x') + "\nend.", 2},
      {"a 50 MB file", std::string(50 << 20, 'y'), 1},
      {"nothing", std::string(), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(path, c.Bytes);
    Dialogs.AnswerFile(Utf8ToString(path));
    d->OpenScriptB->Click();
    EXPECT_GE(d->CodeWindow()->Lines()->Count(), c.MinLines);
    // The window goes on working on what it loaded.
    d->CodeWindow()->SetPos(1, 1);
    d->CodeWindow()->SetSelText(u"x");
  }
}

// --- the caret and the data tree -------------------------------------------------------------

TEST_F(DesignerScript, TheCaretIsShownInTheStatusBarOnTheCodeWindowOnly) {
  SetScript(u"PascalScript", {u"begin", u"  a := 1;", u"end."});
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  d->CodeWindow()->SetPos(5, 2);
  EXPECT_EQ(U8(d->Coord1()), "2; 5");
  EXPECT_EQ(U8(d->Coord2()), "");
  EXPECT_EQ(U8(d->Coord3()), "");
  d->CodeWindow()->SetPos(1, 3);
  EXPECT_EQ(U8(d->Coord1()), "3; 1");
  // On a page the caret's moves leave the surface's texts alone.
  d->SetPage(Page1);
  const String before = d->Coord1();
  d->CodeWindow()->SetPos(2, 1);
  EXPECT_EQ(d->Coord1(), before);
}

TEST_F(DesignerScript, FieldNamesFromTheDataTree) {
  AddCustomers();
  SetScript(u"PascalScript", {u"begin", u"  a := ;", u"end."});
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  TfrxDataTreeForm* tree = d->DataTree();
  tree->UpdateItems();
  TTreeNode* customers = nullptr;
  TTreeNode* name = nullptr;
  for (TTreeNode* n = tree->DataTree->Items()->GetFirstNode(); n; n = n->GetNext()) {
    if (n->Text() == u"Customers") customers = n;
    if (n->Text() == u"Name") name = n;
  }
  ASSERT_TRUE(customers);
  ASSERT_TRUE(name);
  TfrxSyntaxMemo* code = d->CodeWindow();
  TTreeView otherTree(nullptr);

  struct TCase {
    const char* Name;
    TObject* Source;
    TTreeNode* Selected;
    bool Accepted;
  } cases[] = {
      {"a field of the data tree", tree->DataTree, name, true},
      {"a dataset node names nothing", tree->DataTree, customers, false},
      {"another control", d->LangCB, name, false},
      {"a tree of another window", &otherTree, name, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tree->DataTree->SetSelected(c.Selected);
    bool accept = !c.Accepted;
    code->OnDragOver(code, c.Source, 10, 10, dsDragMove, accept);
    EXPECT_EQ(accept, c.Accepted);
  }

  // The drop goes in at the caret and is a change of the code.
  tree->DataTree->SetSelected(name);
  d->SetModified(false);
  code->SetPos(8, 2);
  code->OnDragDrop(code, tree->DataTree, 10, 10);
  EXPECT_EQ(U8(code->Lines()->Strings(1)), "  a := <Customers.\"Name\">;");
  EXPECT_TRUE(d->Modified());

  // A double click does the same while the code window is shown; one naming nothing leaves a
  // selected text alone.
  code->SetPos(1, 3);
  tree->DataTree->OnDblClick(tree->DataTree);
  EXPECT_EQ(U8(code->Lines()->Strings(2)), "<Customers.\"Name\">end.");
  code->Model()->SetSelection(Point(1, 1), Point(6, 1));
  tree->DataTree->SetSelected(customers);
  tree->DataTree->OnDblClick(tree->DataTree);
  EXPECT_EQ(U8(code->Lines()->Strings(0)), "begin");

  // On a page a double click of a report with datasets inserts nothing into the code (the
  // page rebuilt the tree).
  d->SetPage(Page1);
  for (TTreeNode* n = tree->DataTree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Text() == u"Name") tree->DataTree->SetSelected(n);
  tree->DataTree->OnDblClick(tree->DataTree);
  EXPECT_EQ(U8(code->Lines()->Strings(0)), "begin");
}

// --- completion -----------------------------------------------------------------------------

TEST_F(DesignerScript, CompletionWithoutANameListsEveryObject) {
  TfrxDesignerForm* d = Open();
  (void)d;
  auto list = Complete(u"");
  std::vector<std::string> texts;
  for (auto& e : list) texts.push_back(e.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"Data : TfrxDataPage", "Page1 : TfrxReportPage",
                                             "Band1 : TfrxMasterData", "Memo1 : TfrxMemoView"}));
}

TEST_F(DesignerScript, CompletionListsTheMembersOfTheNamedType) {
  Open();
  // After a memo's name: its class's members and those of its ancestors, sorted, each once,
  // with their kind (1 property, 2 procedure, 3 function, 0 other).
  auto memo = Complete(u"Memo1.");
  ASSERT_GT(memo.size(), 5u);
  for (size_t i = 1; i < memo.size(); ++i)
    EXPECT_LT(CompareText(Utf8ToString(memo[i - 1].first), Utf8ToString(memo[i].first)), 0) << memo[i].first;
  for (auto& e : memo) {
    EXPECT_NE(e.first.rfind("property ", 0), 0u) << e.first;
    EXPECT_NE(e.first.rfind("function ", 0), 0u) << e.first;
    EXPECT_NE(e.first.rfind("procedure ", 0), 0u) << e.first;
  }
  EXPECT_TRUE(Has(memo, "Text: String", 1));
  EXPECT_TRUE(Has(memo, "Name: String", 1));  // from TComponent: an ancestor's member
  // Blanks around the parts do not matter, nor the case of the object's name.
  EXPECT_EQ(Complete(u" Memo1 . "), memo);
  EXPECT_EQ(Complete(u"memo1."), memo);

  // The report and the engine by their own names, in any case.
  auto report = Complete(u"Report.");
  EXPECT_TRUE(Has(report, "Calc(const Expr: String): Variant", 3));
  EXPECT_TRUE(Has(report, "ShowReport", 2));
  EXPECT_TRUE(Has(report, "Terminated: Boolean", 1));
  EXPECT_EQ(Complete(u"report."), report);
  auto engine = Complete(u"Engine.");
  EXPECT_TRUE(Has(engine, "NewPage", 2));
  EXPECT_TRUE(Has(engine, "FreeSpace: Extended", 3));
  EXPECT_EQ(Complete(u"ENGINE."), engine);
  // A member's type leads on: the report's variables.
  auto variables = Complete(u"Report.Variables.");
  EXPECT_NE(variables, report);
  EXPECT_FALSE(variables.empty());
  EXPECT_NE(variables.front().first, "keep");

  // A text list's index property loses both words.
  auto lines = Complete(u"Memo1.Lines.");
  std::string all;
  for (auto& e : lines) all += e.first + "; ";
  EXPECT_TRUE(Has(lines, "Objects(p0: Integer): TObject", 1)) << all;
  EXPECT_TRUE(Has(lines, "Add(const S: string): Integer", 3)) << all;
  EXPECT_TRUE(Has(lines, "Clear", 2)) << all;
}

TEST_F(DesignerScript, CompletionLeavesTheListForWhatItCannotResolve) {
  TfrxDesignerForm* d = Open();
  const std::vector<std::pair<std::string, intptr_t>> kept{{"keep", 9}};
  std::string dots(10000, '.');
  for (const String& text : std::initializer_list<String>{
           u"Nothing.", u"Memo1.NoSuchMember.", u"Memo1.Text.", u"'Memo1.", u"Memo1.\"Text", u".", u"..",
           Utf8ToString("Memo1" + dots), Utf8ToString(dots), u"Report.Engine.Nothing.Text."}) {
    SCOPED_TRACE(U8(text).substr(0, 40));
    EXPECT_EQ(Complete(text), kept);
  }
  // An object deleted after the designer opened is unknown by then.
  d->Lock();
  delete Memo1;
  Memo1 = nullptr;
  d->ReloadReport();
  EXPECT_EQ(Complete(u"Memo1."), kept);
}

}  // namespace
