// The script debugger's windows: the value texts, the evaluate window in its two modes and
// the watch list, over a real PascalScript paused at a line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/classes/Variants.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxEvaluateForm.h"
#include "report/designer/frxWatchForm.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"

namespace {

std::vector<String> Lines(TfrxWatchForm& F) {
  std::vector<String> v;
  for (Integer i = 0; i < F.WatchLB->Items()->Count(); ++i) v.push_back(F.WatchLB->Items()->Strings(i));
  return v;
}

// Runs Body while the PascalScript below is paused before its line 11 (all four variables
// are set by then, v is left unassigned), then stops the script.
void WhilePaused(TfsScript& Script, const std::function<void()>& Body) {
  Script.AddRTTI();
  Script.Lines()->SetText(
      u"// stop-line: 11\r\n"
      u"var\r\n"
      u"  s: String;\r\n"
      u"  i: Integer;\r\n"
      u"  b: Boolean;\r\n"
      u"  v: Variant;\r\n"
      u"begin\r\n"
      u"  s := 'abc';\r\n"
      u"  i := 42;\r\n"
      u"  b := True;\r\n"
      u"  i := i + 1;\r\n"
      u"end.");
  ASSERT_TRUE(Script.Compile()) << StringToUtf8(Script.ErrorMsg());
  bool reached = false, done = false;
  Script.SetOnRunLine([&](TfsScript* Sender, const String&, const String& Pos) {
    if (reached || ParseLineColumn(Pos).Y != 11) return;
    reached = true;
    Body();
    // The handler is still alive after evaluating in its own script.
    done = true;
    Sender->Terminate();
  });
  Script.Execute();
  EXPECT_TRUE(reached);
  EXPECT_TRUE(done);
}

// Answers the next modal evaluate window: types Text and presses OK (or Cancel).
void AnswerWatchDialog(const String& Text, bool Ok, String* Shown = nullptr) {
  Application->QueueCall([=] {
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = ObjectAs<TfrxEvaluateForm>(Screen->Forms(i)))
        if (f->Visible()) {
          if (Shown) *Shown = f->ExpressionE->Text();
          EXPECT_TRUE(f->IsWatch());
          f->ExpressionE->SetText(Text);
          f->SetModalResult(Ok ? mrOk : mrCancel);
          return;
        }
    ADD_FAILURE() << "no evaluate window";
  });
}

TEST(DebuggerWindows, ValueTexts) {
  struct TCase {
    Variant Value;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Variant(String(u"abc")), u"'abc'"},
      {Variant::FromAnsi(AnsiString("ansi")), u"'ansi'"},
      {Variant(String()), u"''"},
      {NullVariant, u"Null"},
      {Variant(42), u"42"},
      {Variant(static_cast<Int64>(-7)), u"-7"},
      {Variant(), u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(frxDebugValueText(c.Value), String(c.Text)) << StringToUtf8(c.Text);
}

TEST(DebuggerWindows, EvaluateFormEvaluatesOnEnter) {
  TfsScript script(nullptr);
  script.AddRTTI();
  TfrxEvaluateForm f(nullptr);
  f.SetScript(&script);
  EXPECT_EQ(f.Caption(), GetResourceTable()->GetTextById(5500));
  EXPECT_EQ(f.Label1->Caption(), GetResourceTable()->GetTextById(5501));
  EXPECT_EQ(f.Label2->Caption(), GetResourceTable()->GetTextById(5502));
  EXPECT_EQ(f.OkB->Caption(), GetResourceTable()->GetTextById(1));
  EXPECT_EQ(f.CancelB->Caption(), GetResourceTable()->GetTextById(2));
  EXPECT_EQ(f.Position(), poScreenCenter);
  f.ExpressionE->SetText(u"1 + 2");
  f.Show();
  ProcessPendingEvents();
  EXPECT_FALSE(f.OkB->Visible());
  EXPECT_TRUE(f.ResultM->Visible());
  f.ExpressionE->SetFocus();
  SimulateKey(f.ExpressionE, VK_RETURN);
  EXPECT_EQ(Trim(f.ResultM->Lines()->Text()), u"3");
  // A syntax error shows the compiler's message, quoted like any string.
  f.ExpressionE->SetText(u"1 +");
  SimulateKey(f.ExpressionE, VK_RETURN);
  const String shown = Trim(f.ResultM->Lines()->Text());
  EXPECT_GT(shown.size(), 2u);
  EXPECT_EQ(shown.front(), u'\'');
  // A run-time error shows its message instead of escaping.
  f.ExpressionE->SetText(u"StrToInt('x')");
  SimulateKey(f.ExpressionE, VK_RETURN);
  EXPECT_NE(Trim(f.ResultM->Lines()->Text()), String());
  // Esc in the expression closes the window.
  SimulateKey(f.ExpressionE, VK_ESCAPE);
  ProcessPendingEvents();
  EXPECT_FALSE(f.Visible());
}

TEST(DebuggerWindows, WatchModeLayout) {
  TfrxEvaluateForm f(nullptr);
  f.SetIsWatch(true);
  f.ExpressionE->SetText(u"i");
  f.Show();
  ProcessPendingEvents();
  EXPECT_TRUE(f.OkB->Visible());
  EXPECT_TRUE(f.CancelB->Visible());
  EXPECT_FALSE(f.ResultM->Visible());
  EXPECT_FALSE(f.Label2->Visible());
  EXPECT_EQ(f.ClientHeight(), f.OkB->Top() + f.OkB->Height() + 4);
  EXPECT_TRUE(f.OkB->Default());
  EXPECT_TRUE(f.CancelB->Cancel());
  EXPECT_EQ(f.OkB->ModalResult(), mrOk);
  EXPECT_EQ(f.CancelB->ModalResult(), mrCancel);
  f.Hide();
}

TEST(DebuggerWindows, WatchListLines) {
  TfsScript script(nullptr);
  TfrxWatchForm f(nullptr);
  EXPECT_EQ(f.Caption(), GetResourceTable()->GetTextById(5900));
  EXPECT_EQ(f.AddB->ImageIndex(), 97);
  EXPECT_EQ(f.DeleteB->ImageIndex(), 98);
  EXPECT_EQ(f.EditB->ImageIndex(), 68);
  EXPECT_EQ(f.AddB->Hint(), GetResourceTable()->GetTextById(5901));
  f.SetScript(&script);
  f.Watches()->AddObject(u"s", reinterpret_cast<TObject*>(1));
  f.Watches()->AddObject(u"i", nullptr);
  f.UpdateWatches();
  EXPECT_EQ(Lines(f), (std::vector<String>{u"s: not accessible", u"i: disabled"}));
  EXPECT_TRUE(f.WatchLB->Checked(0));
  EXPECT_FALSE(f.WatchLB->Checked(1));

  f.Watches()->AddObject(u"b", reinterpret_cast<TObject*>(1));
  f.Watches()->AddObject(u"v", reinterpret_cast<TObject*>(1));
  f.Watches()->AddObject(u"i div 0", reinterpret_cast<TObject*>(1));
  f.Watches()->AddObject(u"nosuchname", reinterpret_cast<TObject*>(1));
  f.Watches()->AddObject(u"i * 2", reinterpret_cast<TObject*>(1));
  f.Watches()->SetObjects(1, reinterpret_cast<TObject*>(1));
  std::vector<String> lines;
  WhilePaused(script, [&] {
    f.SetScriptRunning(true);
    f.UpdateWatches();
    lines = Lines(f);
  });
  f.SetScriptRunning(false);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], u"s: 'abc'");
  EXPECT_EQ(lines[1], u"i: 42");
  EXPECT_EQ(lines[2], u"b: True");
  EXPECT_EQ(lines[3], u"v: Null");
  // A watch failing at run time shows its error and the list goes on.
  EXPECT_EQ(lines[4].rfind(u"i div 0: ", 0), 0u);
  EXPECT_GT(lines[4].size(), String(u"i div 0: ").size());
  // An unknown name is a compile error: the compiler's message, quoted.
  EXPECT_EQ(lines[5].rfind(u"nosuchname: '", 0), 0u);
  EXPECT_EQ(lines[6], u"i * 2: 84");
}

TEST(DebuggerWindows, AddEditToggleDeleteAndCloseRefused) {
  TForm owner(nullptr);
  auto* f = new TfrxWatchForm(&owner);
  f->SetBounds(100, 100, 240, 200);
  f->Show();
  ProcessPendingEvents();
  AnswerWatchDialog(u"1 + 1", true);
  f->AddBClick(f->AddB);
  ASSERT_EQ(f->Watches()->Count(), 1);
  EXPECT_EQ(Lines(*f), std::vector<String>{u"1 + 1: not accessible"});
  EXPECT_TRUE(frxWatchEnabled(f->Watches(), 0));
  AnswerWatchDialog(u"ignored", false);
  f->AddBClick(f->AddB);
  EXPECT_EQ(f->Watches()->Count(), 1);

  // Unticking disables; editing a disabled watch keeps it disabled.
  f->WatchLB->SetChecked(0, false);
  f->WatchLBClickCheck(f->WatchLB);
  EXPECT_EQ(Lines(*f), std::vector<String>{u"1 + 1: disabled"});
  f->WatchLB->SetItemIndex(0);
  String shown;
  AnswerWatchDialog(u"2 + 2", true, &shown);
  f->EditBClick(f->EditB);
  EXPECT_EQ(shown, u"1 + 1");
  EXPECT_EQ(Lines(*f), std::vector<String>{u"2 + 2: disabled"});
  EXPECT_FALSE(frxWatchEnabled(f->Watches(), 0));
  EXPECT_FALSE(f->WatchLB->Checked(0));
  // Editing or deleting with nothing selected does nothing.
  f->WatchLB->SetItemIndex(-1);
  f->EditBClick(f->EditB);
  f->DeleteBClick(f->DeleteB);
  EXPECT_EQ(f->Watches()->Count(), 1);

  // The window manager's close button does nothing.
  SimulateWindowClose(f);
  ProcessPendingEvents();
  EXPECT_TRUE(f->Visible());

  f->WatchLB->SetItemIndex(0);
  f->DeleteBClick(f->DeleteB);
  EXPECT_EQ(f->Watches()->Count(), 0);
  EXPECT_EQ(f->WatchLB->Items()->Count(), 0);
}

}  // namespace
