// The designer window's Find, Replace and Find Next: on a page (the walk over the page's
// objects, the confirmations, the texts the user types) and in the code window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxSearchDialog.h"
#include "report/model/frxRes.h"
#include "DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

String Res(const char16_t* Key) { return GetResourceTable()->Get(Key); }

// What the search dialog saw when it opened.
struct TDialogSeen {
  // All three stay false when the dialog never came up, so Shown has to be true before a false in
  // the other two means anything.
  bool Shown = false, ReplaceVisible = false, TopEnabled = false;
};

// Each test starts with a report holding a data page, a page and one band, but with no window yet.
// Tests fill the band or the script first and then call Open, so the designer starts on finished
// content.
class DesignerFind : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    auto* data = new TfrxDataPage(FReport.get());
    data->SetName(u"Data");
    auto* page = new TfrxReportPage(FReport.get());
    page->SetName(u"Page1");
    page->SetDefaults();
    Band = new TfrxMasterData(page);
    Band->SetName(u"Band1");
    Band->SetTop(100);
    Band->SetHeight(40);
  }
  void TearDown() override {
    // The window goes before the report, because the form was built on the raw pointer held by
    // FReport.
    CloseDesignerWindow(D);
    FReport.reset();
  }
  // The memos share the same bounds, so position cannot tell them apart. The tests rely on the
  // order of the AddMemo calls being the order in which the search visits them.
  TfrxMemoView* AddMemo(const char16_t* Name, const String& Text) {
    auto* m = new TfrxMemoView(Band);
    m->SetName(Name);
    m->SetBounds(10, 0, 100, 20);
    m->SetText(Text);
    return m;
  }
  TfrxDesignerForm* Open() {
    return D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get(), false), FReport.get());
  }
  // Runs Find (or Replace) with the dialog answered OK with these entries.
  TDialogSeen Search(bool Replace, const String& Text, const String& With = String(), bool CaseSensitive = false,
                     bool FromTop = false) {
    TDialogSeen seen;
    // The answers are queued before the command runs, because Execute does not return while the
    // dialog is open. The queued call then runs with the dialog as the active form, and the locals
    // it captures by reference are still alive.
    Application->QueueCall([&] {
      auto* dlg = ObjectAs<TfrxSearchDialog>(Screen->ActiveForm());
      // A failed assertion leaves only this lambda, not Search, so the caller then sees Shown
      // still false.
      ASSERT_NE(dlg, nullptr);
      seen.Shown = true;
      seen.ReplaceVisible = dlg->ReplacePanel->Visible();
      seen.TopEnabled = dlg->TopCB->Enabled();
      dlg->TextE->SetText(Text);
      dlg->ReplaceE->SetText(With);
      dlg->CaseCB->SetChecked(CaseSensitive);
      // Where the box is disabled, as on a page, FromTop is dropped without notice.
      if (dlg->TopCB->Enabled()) dlg->TopCB->SetChecked(FromTop);
      // The click comes last: it closes the dialog and lets the waiting command read the entries
      // set above.
      dlg->OkB->Click();
    });
    if (Replace) D->ReplaceCmd->Execute();
    else D->FindCmd->Execute();
    return seen;
  }
  // Gives null for an empty selection and also for several objects, so comparing with an object
  // proves that it is the only one selected.
  TfrxComponent* Selected() {
    return D->SelectedObjects()->Count() == 1 ? static_cast<TfrxComponent*>(D->SelectedObjects()->Items(0)) : nullptr;
  }
  std::vector<std::string> Messages(const TTestDialogResponder& R) {
    std::vector<std::string> r;
    for (const auto& q : R.Shown()) r.push_back(U8(q.Text));
    return r;
  }
  // The expected message is built from the same resource the designer shows, so the tests do not
  // depend on its wording.
  std::string NotFound(const String& Text) { return U8(Format(Res(u"dsTextNotFound"), {Text})); }
  std::string ReplaceQuestion(const String& Text) { return U8(Format(Res(u"dsReplace"), {Text})); }

  std::unique_ptr<TfrxReport> FReport;
  TfrxMasterData* Band = nullptr;
  TfrxDesignerForm* D = nullptr;
};

TEST_F(DesignerFind, FindWalksThePageObjectsAndFindNextDoesNotWrap) {
  TfrxMemoView* a = AddMemo(u"A", u"Hello world");
  AddMemo(u"B", u"nothing");
  TfrxMemoView* c = AddMemo(u"C", u"say HELLO");
  Open();
  // There is nothing to repeat until a first Find has supplied a text.
  EXPECT_FALSE(D->FindNextCmd->Enabled());
  TTestDialogResponder dialogs;
  const TDialogSeen seen = Search(false, u"hello");
  EXPECT_TRUE(seen.Shown);
  EXPECT_FALSE(seen.ReplaceVisible);
  EXPECT_FALSE(seen.TopEnabled);  // pages are always searched from their first object
  EXPECT_TRUE(D->FindNextCmd->Enabled());
  EXPECT_EQ(Selected(), a);
  // The index names the next object to look at, one past the hit, which is where Find Next
  // resumes.
  EXPECT_EQ(D->SearchIndex(), D->Objects()->IndexOf(a) + 1);
  // Find Next goes on after the found object (case ignored: the locale's upper case).
  D->FindNextCmd->Execute();
  EXPECT_EQ(Selected(), c);
  EXPECT_TRUE(dialogs.Shown().empty());
  // No more: the message, the selection stays, the index stays past the last object.
  D->FindNextCmd->Execute();
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{NotFound(u"hello")});
  EXPECT_EQ(dialogs.Shown()[0].DlgType, mtInformation);
  EXPECT_EQ(Selected(), c);
  EXPECT_EQ(D->SearchIndex(), D->Objects()->Count());
  D->FindNextCmd->Execute();
  // Repeating at the end gives the message again instead of wrapping round to the first memo. The
  // responder keeps adding to its list, hence two here and three below.
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  // A new Find starts over at the first object; a case-sensitive one skips "HELLO".
  Search(false, u"Hello", String(), true);
  EXPECT_EQ(Selected(), a);
  D->FindNextCmd->Execute();
  EXPECT_EQ(Selected(), a);
  EXPECT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_FALSE(D->Modified());
}

TEST_F(DesignerFind, LettersOfOtherScriptsMatchWithoutCase) {
  TfrxMemoView* a = AddMemo(u"A", u"ÄRGER und Ωmega");
  Open();
  TTestDialogResponder dialogs;
  for (const char16_t* text : {u"ärger", u"ωMEGA"}) {
    SCOPED_TRACE(U8(text));
    // Without this the hit of the first pass would still be selected and could hide a miss in the
    // second.
    D->SelectedObjects()->Clear();
    Search(false, text);
    EXPECT_EQ(Selected(), a);
  }
  Search(false, u"ärger", String(), true);
  // Both searches in the loop found the memo, so the single message belongs to this case-sensitive
  // one, where "ärger" does not equal "ÄRGER".
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(DesignerFind, ReplaceAnswers) {
  // A question covers a whole object, not one occurrence: Yes turns both matches in A into "bar"
  // and stops there, leaving C alone. All asks once and goes on to C, which stays selected as the
  // last object replaced. The expected texts end in a line break because Text() puts one after the
  // last line.
  struct TCase {
    TModalResult Answer;
    std::vector<std::string> Texts;  // of A, B, C afterwards
    size_t Questions;
    const char16_t* SelectedName;
    bool Modified;
  } cases[] = {
      {mrAll, {"bar and bar\r\n", "keep\r\n", "bar? bar\r\n"}, 1, u"C", true},
      {mrYes, {"bar and bar\r\n", "keep\r\n", "FOO? foo\r\n"}, 1, u"A", true},
      {mrNo, {"foo and Foo\r\n", "keep\r\n", "FOO? foo\r\n"}, 1, u"A", false},
      {mrCancel, {"foo and Foo\r\n", "keep\r\n", "FOO? foo\r\n"}, 1, u"A", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    // The framework has already run SetUp for the first case, so every case throws that state away
    // and builds a fresh report and window.
    TearDown();
    // TearDown leaves D pointing at the closed window, so it is cleared by hand before the next
    // round.
    D = nullptr;
    SetUp();
    AddMemo(u"A", u"foo and Foo");
    AddMemo(u"B", u"keep");
    AddMemo(u"C", u"FOO? foo");
    Open();
    // Read after Open, so that the difference below counts only the steps added by the
    // replacement.
    const Integer undo = D->UndoBuffer()->UndoCount();
    TTestDialogResponder dialogs;
    dialogs.Answer(c.Answer);
    const TDialogSeen seen = Search(true, u"foo", u"bar");
    EXPECT_TRUE(seen.ReplaceVisible);
    auto text = [&](const char16_t* n) { return U8(ObjectAs<TfrxMemoView>(FReport->FindObject(n))->Text()); };
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{text(u"A"), text(u"B"), text(u"C")}), c.Texts);
    // Stops here on a wrong count, since the lines below index the first message.
    ASSERT_EQ(dialogs.Shown().size(), c.Questions);
    EXPECT_EQ(U8(dialogs.Shown()[0].Text), ReplaceQuestion(u"foo"));
    EXPECT_EQ(dialogs.Shown()[0].DlgType, mtConfirmation);
    EXPECT_EQ(dialogs.Shown()[0].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll}));
    EXPECT_EQ(Selected(), FReport->FindObject(c.SelectedName));
    EXPECT_EQ(D->Modified(), c.Modified);
    // One snapshot per replaced object.
    EXPECT_EQ(D->UndoBuffer()->UndoCount(), undo + (c.Answer == mrAll ? 2 : c.Answer == mrYes ? 1 : 0));
  }
}

TEST_F(DesignerFind, ReplaceCaseSensitiveAndFindNextAfterYes) {
  AddMemo(u"A", u"foo and Foo");
  AddMemo(u"B", u"Foo");
  Open();
  TTestDialogResponder dialogs;
  dialogs.Answer(mrYes);
  Search(true, u"Foo", u"x", true);
  EXPECT_EQ(U8(ObjectAs<TfrxMemoView>(FReport->FindObject(u"A"))->Text()), "foo and x\r\n");
  // Find Next goes on in replace mode.
  dialogs.Answer(mrYes);
  D->FindNextCmd->Execute();
  EXPECT_EQ(U8(ObjectAs<TfrxMemoView>(FReport->FindObject(u"B"))->Text()), "x\r\n");
  // Both memos are done, so this run ends in the message. It is the last entry, after the two
  // confirmations.
  D->FindNextCmd->Execute();
  EXPECT_EQ(Messages(dialogs).back(), NotFound(u"Foo"));
}

TEST_F(DesignerFind, TypedTextsMatchLiterally) {
  const String longText(10000, u'q');
  // These texts would change meaning if taken as a format string, a wildcard or an escape. An
  // empty text counts as not found instead of matching the first object.
  struct TCase {
    const char* Name;
    String Search;
    const char16_t* Expect;  // the object found, nullptr for none
  } cases[] = {
      {"empty", String(), nullptr},
      {"percent s", u"%s", u"Pct"},
      {"percent d", u"%d%", nullptr},
      {"star", u"*", u"Star"},
      {"backslash", u"\\", u"Slash"},
      {"line break", u"one\r\ntwo", u"Lines"},
      {"10,000 characters", longText, nullptr},
  };
  AddMemo(u"Pct", u"100%s");
  AddMemo(u"Star", u"a*b");
  AddMemo(u"Slash", u"C:\\dir");
  AddMemo(u"Lines", u"one\r\ntwo");
  Open();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A responder for each case starts the message count at zero.
    TTestDialogResponder dialogs;
    D->SelectedObjects()->Clear();
    Search(false, c.Search);
    if (c.Expect) {
      EXPECT_EQ(Selected(), FReport->FindObject(c.Expect));
      EXPECT_TRUE(dialogs.Shown().empty());
    } else {
      ASSERT_EQ(dialogs.Shown().size(), 1u);
      // The text is an argument of the message, shown as typed.
      EXPECT_EQ(U8(dialogs.Shown()[0].Text), NotFound(c.Search));
      // This check does not go through Format, so it also catches a typed text mangled in the same
      // way on both sides. For the empty text it holds trivially.
      EXPECT_NE(U8(dialogs.Shown()[0].Text).find(U8(c.Search)), std::string::npos);
    }
  }
  // Replacing with such texts keeps them as they are.
  TTestDialogResponder dialogs;
  dialogs.Answer(mrAll);
  Search(true, u"%s", u"%d\\*");
  EXPECT_EQ(U8(ObjectAs<TfrxMemoView>(FReport->FindObject(u"Pct"))->Text()), "100%d\\*\r\n");
  EXPECT_EQ(U8(dialogs.Shown()[0].Text), ReplaceQuestion(u"%s"));
}

TEST_F(DesignerFind, APageWithOnlyTheReportAndThePage) {
  Band->Free();
  Band = nullptr;
  Open();
  ASSERT_EQ(D->Objects()->Count(), 2);
  TTestDialogResponder dialogs;
  // The report is named "Report1", so a hit here would mean that names are searched as well as
  // texts.
  Search(false, u"Report");
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{NotFound(u"Report")});
  EXPECT_EQ(D->SearchIndex(), 2);
}

// --- the code window ------------------------------------------------------------------------

TEST_F(DesignerFind, CodeWindowFindFromTheCaretOrFromTop) {
  FReport->ScriptText()->SetText(u"begin\r\n  x := 1;\r\n  x := 2;\r\nend.");
  Open();
  D->SwitchToCodeWindow();
  TfrxSynMemoModel* m = D->CodeWindow()->Model();
  m->SetPos(1, 3);
  TTestDialogResponder dialogs;
  const TDialogSeen seen = Search(false, u"X :=");
  EXPECT_TRUE(seen.TopEnabled);
  // From the caret: the second one.
  EXPECT_EQ(m->SelStart().Y, 3);
  // Two blanks stand before the x, which puts it in column 3.
  EXPECT_EQ(m->SelStart().X, 3);
  EXPECT_EQ(U8(m->SelText()), "x :=");
  D->FindNextCmd->Execute();
  EXPECT_EQ(Messages(dialogs), std::vector<std::string>{NotFound(u"X :=")});
  // From top: the first one, then the second.
  Search(false, u"x :=", String(), true, true);
  EXPECT_EQ(m->SelStart().Y, 2);
  D->FindNextCmd->Execute();
  EXPECT_EQ(m->SelStart().Y, 3);
  EXPECT_FALSE(D->Modified());
}

TEST_F(DesignerFind, CodeWindowReplaceAllResumesAfterTheReplacement) {
  // In "a to aa" the replacement contains the search text, so resuming inside it would find the
  // new "a" again and not end. Doubling blanks shows the same: runs of 1, 2 and 1 become 2, 4 and
  // 2. A lone "\n" as replacement splits the line and is read back as "\r\n".
  struct TCase {
    const char* Name;
    String Code, Search, With, Expect;
  } cases[] = {
      {"a to aa", u"a b a\r\nba", u"a", u"aa", u"aa b aa\r\nbaa\r\n"},
      {"blank to two blanks", u"a b  c ", u" ", u"  ", u"a  b    c  \r\n"},
      {"across a line break", u"one\r\ntwo\r\none", u"one\r\ntwo", u"1", u"1\r\none\r\n"},
      {"to a line break", u"a;b", u";", u"\n", u"a\r\nb\r\n"},
      {"to nothing", u"xaxbx", u"x", String(), u"ab\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FReport->ScriptText()->SetText(c.Code);
    // The first case opens the window; later ones keep it and reload, so that it takes up the
    // script just set.
    if (!D) Open();
    else D->ReloadReport();
    D->SwitchToCodeWindow();
    const Integer undo = D->UndoBuffer()->UndoCount();
    TTestDialogResponder dialogs;
    dialogs.Answer(mrAll);
    Search(true, c.Search, c.With, true, true);
    EXPECT_EQ(U8(D->CodeWindow()->Lines()->Text()), U8(c.Expect));
    EXPECT_EQ(dialogs.Shown().size(), 1u);  // the one question, no "not found"
    EXPECT_TRUE(D->Modified());
    // Only growth is required; the number of undo steps for one Replace All is left open.
    EXPECT_GT(D->UndoBuffer()->UndoCount(), undo);
    // The report's own script has to follow the editor without a separate save.
    EXPECT_EQ(U8(FReport->ScriptText()->Text()), U8(c.Expect));
  }
}

TEST_F(DesignerFind, CodeWindowReplaceYesThenNo) {
  FReport->ScriptText()->SetText(u"a a a");
  Open();
  D->SwitchToCodeWindow();
  TTestDialogResponder dialogs;
  dialogs.Answer(mrYes);
  Search(true, u"a", u"bb", false, true);
  // In the code window Yes replaces a single occurrence, unlike on a page, where it covers the
  // whole object.
  EXPECT_EQ(U8(D->CodeWindow()->Lines()->Text()), "bb a a\r\n");
  dialogs.Answer(mrNo);
  D->FindNextCmd->Execute();
  EXPECT_EQ(U8(D->CodeWindow()->Lines()->Text()), "bb a a\r\n");
  // The occurrence stays selected.
  EXPECT_EQ(U8(D->CodeWindow()->Model()->SelText()), "a");
  // "bb" fills columns 1 and 2 and the blank column 3, so the next "a" starts at 4.
  EXPECT_EQ(D->CodeWindow()->Model()->SelStart().X, 4);
}

}  // namespace
