// The designer's script debugger: runs through the preview driven by calls on the event loop
// (Run, Step, Run to cursor, Stop, the Preview command), the lines it stops at, what the
// designer shows and allows while a run is paused, and the processor time of a pause.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxCtrls.h"
#include "platform/ui/CheckLst.h"
#include "script/fs_iinterpreter.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/report/designer/ScriptPageTestSupport.h"

using namespace scriptpage;

namespace {

// 1  var
// 2    i, s: Integer;
// 3  begin
// 4    s := 0;
// 5    for i := 1 to 3 do
// 6      s := s + i;
// 7    if s > 100 then
// 8      s := 0;
// 9    Memo1.Text := IntToStr(s);
// 10 end.
const std::initializer_list<const char16_t*> kPascal = {
    u"var", u"  i, s: Integer;", u"begin", u"  s := 0;", u"  for i := 1 to 3 do", u"    s := s + i;",
    u"  if s > 100 then", u"    s := 0;", u"  Memo1.Text := IntToStr(s);", u"end."};
// The same in JScript, on the same lines (line 8 never runs).
const std::initializer_list<const char16_t*> kJScript = {
    u"var i;", u"var s;", u"", u"s = 0;", u"for (i = 1; i <= 3; i++)", u"  s = s + i;",
    u"if (s > 100)", u"  s = 0;", u"Memo1.Text = IntToStr(s);", u""};

// Processor time of the calling thread (the one whose pause is measured: the toolkit's and
// the sanitizers' own threads are not part of it).
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

enum class TAct { Run, Step, Stop, Preview, RemoveBreakPointsAndRun };

// Drives a debugger run from a timer on the event loop: at each stop it records the active
// line and does the next action (Run when the list is used up); once the report is built it
// closes the preview. A run that does not end within a minute is stopped as a failure.
class TRunDriver {
 public:
  TRunDriver(TfrxDesignerForm* D, TfrxReport* R, std::vector<TAct> Acts) : FD(D), FR(R), FActs(std::move(Acts)) {
    FR->OnEndDoc = [this](TObject*) { Built = true; };
    FTimer.SetInterval(5);
    FTimer.SetOnTimer([this](TObject*) { Tick(); });
    FStart = std::chrono::steady_clock::now();
    FTimer.SetEnabled(true);
  }
  ~TRunDriver() {
    FTimer.SetEnabled(false);
    FR->OnEndDoc = nullptr;
  }
  std::vector<Integer> Lines;
  bool Built = false;
  // Runs at each stop before the action (the designer as it is while paused).
  std::function<void(size_t Stop)> AtStop;

 private:
  void Tick() {
    if (std::chrono::steady_clock::now() - FStart > std::chrono::seconds(60)) {
      FTimer.SetEnabled(false);
      ADD_FAILURE() << "the run did not end";
      FD->StopScriptBClick(FD);
      if (FR->PreviewForm()) FR->PreviewForm()->Close();
      return;
    }
    if (FD->ScriptStopped()) {
      const size_t n = Lines.size();
      Lines.push_back(FD->CodeWindow()->ActiveLine());
      if (AtStop) AtStop(n);
      const TAct act = n < FActs.size() ? FActs[n] : (n > 40 ? TAct::Stop : TAct::Run);
      switch (act) {
        case TAct::Run: FD->RunScriptBClick(FD->RunScriptB); break;
        case TAct::Step: FD->StepScriptBClick(FD->StepScriptB); break;
        case TAct::Stop: FD->StopScriptBClick(FD->StopScriptB); break;
        case TAct::Preview: FD->PreviewCmd->Execute(); break;
        case TAct::RemoveBreakPointsAndRun:
          FD->CodeWindow()->BreakPoints()->Clear();
          FD->RunScriptBClick(FD->RunScriptB);
          break;
      }
      return;
    }
    if (Built && FR->PreviewForm() && FR->PreviewForm()->Visible()) FR->PreviewForm()->Close();
  }
  TfrxDesignerForm* FD;
  TfrxReport* FR;
  std::vector<TAct> FActs;
  TTimer FTimer{nullptr};
  std::chrono::steady_clock::time_point FStart;
};

class DesignerDebugger : public ScriptPageFixture {
 protected:
  // What every run leaves behind: no run, no hook, no run-to-cursor breakpoint, no active line.
  void ExpectIdle() {
    EXPECT_FALSE(FDesigner->ScriptRunning());
    EXPECT_FALSE(FDesigner->ScriptStopped());
    EXPECT_FALSE(static_cast<bool>(FReport->Script()->OnRunLine()));
    EXPECT_EQ(FDesigner->CodeWindow()->ActiveLine(), -1);
    for (Integer i = 0; i < FDesigner->CodeWindow()->BreakPoints()->Count(); ++i)
      EXPECT_NE(U8(FDesigner->CodeWindow()->BreakPoints()->Strings(i)), "F4");
  }
};

TEST_F(DesignerDebugger, RunsStopWhereTheyShould) {
  enum class TStart { Run, Step, RunToCursor };
  struct TCase {
    const char* Name;
    const char16_t* Language;
    std::initializer_list<const char16_t*> Script;
    std::vector<Integer> BreakPoints;
    TStart Start;
    Integer Caret;  // the caret's line for Run to cursor
    std::vector<TAct> Acts;
    std::vector<Integer> Stops;
    bool Built;
    std::vector<Integer> BreakPointsAfter;
  } cases[] = {
      {"Run without breakpoints runs to the end", u"PascalScript", kPascal, {}, TStart::Run, 0, {}, {}, true, {}},
      {"Run stops at the breakpoints reached", u"PascalScript", kPascal, {6, 8, 9}, TStart::Run, 0, {}, {6, 6, 6, 9}, true, {6, 8, 9}},
      {"Step stops at the first executable line, also with breakpoints; Run then stops at breakpoints only",
       u"PascalScript", kPascal, {9}, TStart::Step, 0, {TAct::Step, TAct::Run}, {4, 5, 9}, true, {9}},
      {"Run to cursor on a line never run ends with no temporary breakpoint", u"PascalScript", kPascal, {},
       TStart::RunToCursor, 8, {}, {}, true, {}},
      {"Run to cursor stops once at the cursor's line", u"PascalScript", kPascal, {}, TStart::RunToCursor, 6, {}, {6}, true, {}},
      {"Stop while paused ends the build", u"PascalScript", kPascal, {6}, TStart::Run, 0, {TAct::Stop}, {6}, false, {6}},
      {"the Preview command resumes a paused run", u"PascalScript", kPascal, {6}, TStart::Run, 0,
       {TAct::Preview, TAct::RemoveBreakPointsAndRun}, {6, 6}, true, {}},
      {"JScript: Run stops at the breakpoints reached", u"JScript", kJScript, {6, 9}, TStart::Run, 0, {}, {6, 6, 6, 9}, true, {6, 9}},
      {"JScript: Step, then Run", u"JScript", kJScript, {9}, TStart::Step, 0, {TAct::Step, TAct::Run}, {4, 5, 9}, true, {9}},
      {"JScript: Stop while paused", u"JScript", kJScript, {4}, TStart::Run, 0, {TAct::Stop}, {4}, false, {4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetScript(c.Language, c.Script);
    TfrxDesignerForm* d = Open();
    d->SetPage(nullptr);
    for (Integer l : c.BreakPoints) d->CodeWindow()->AddBreakPoint(l, String());
    {
      TRunDriver driver(d, FReport.get(), c.Acts);
      switch (c.Start) {
        case TStart::Run: d->RunScriptBClick(d->RunScriptB); break;
        case TStart::Step: d->StepScriptBClick(d->StepScriptB); break;
        case TStart::RunToCursor:
          d->CodeWindow()->SetPos(1, c.Caret);
          d->RunToCursorBClick(d->RunToCursorB);
          break;
      }
      EXPECT_EQ(driver.Lines, c.Stops);
      EXPECT_EQ(driver.Built, c.Built);
    }
    ExpectIdle();
    std::vector<Integer> after;
    for (Integer i = 0; i < d->CodeWindow()->BreakPoints()->Count(); ++i)
      after.push_back(static_cast<Integer>(reinterpret_cast<intptr_t>(d->CodeWindow()->BreakPoints()->Objects(i))));
    EXPECT_EQ(after, c.BreakPointsAfter);
    // The design is back as it was: the script's changes are undone.
    EXPECT_EQ(U8(ObjectAs<TfrxMemoView>(FReport->FindObject(u"Memo1"))->Text()), "");
    EXPECT_FALSE(FReport->PreviewForm() && FReport->PreviewForm()->Visible());
    CloseDesigner();
  }
}

TEST_F(DesignerDebugger, ARunAfterASteppingRunStopsAtBreakpointsOnly) {
  SetScript(u"PascalScript", kPascal);
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  {
    TRunDriver driver(d, FReport.get(), {TAct::Stop});
    d->StepScriptBClick(d->StepScriptB);
    EXPECT_EQ(driver.Lines, std::vector<Integer>{4});
  }
  d->CodeWindow()->AddBreakPoint(9, String());
  {
    TRunDriver driver(d, FReport.get(), {});
    d->RunScriptBClick(d->RunScriptB);
    EXPECT_EQ(driver.Lines, std::vector<Integer>{9});
    EXPECT_TRUE(driver.Built);
  }
  ExpectIdle();
}

TEST_F(DesignerDebugger, APausedRunShowsTheLineAndKeepsTheReport) {
  SetScript(u"PascalScript", kPascal);
  TfrxDesignerForm* d = Open();
  d->SetPage(Page1);
  d->CodeWindow()->AddBreakPoint(9, String());
  // Watches a designer before stored in the settings are none of this test's.
  d->WatchList()->Watches()->Clear();
  d->WatchList()->Watches()->AddObject(u"s", reinterpret_cast<TObject*>(static_cast<intptr_t>(1)));
  const Integer undo = d->UndoBuffer()->UndoCount();
  const Integer pages = FReport->PagesCount();
  const std::vector<std::string> code = LinesOf(d->CodeWindow()->Lines());
  struct TSeen {
    bool Code = false;
    Integer Tab = -1;
    TPoint Caret;
    std::vector<bool> RunLines;
    std::string Watch;
    bool Blocked = true;
    bool CanClose = true;
    bool TabRefused = false;
    Integer DialogsShown = 0;
  } seen;
  {
    TRunDriver driver(d, FReport.get(), {TAct::Run});
    driver.AtStop = [&](size_t) {
      seen.Code = d->Page() == nullptr;
      seen.Tab = d->Tabs()->TabIndex();
      seen.Caret = d->CodeWindow()->GetPos();
      for (Integer i = 1; i <= 10; ++i) seen.RunLines.push_back(d->CodeWindow()->GetRunLine(i));
      seen.Watch = d->WatchList()->WatchLB->Items()->Count() ? U8(d->WatchList()->WatchLB->Items()->Strings(0)) : "";
      d->WatchList()->Show();
      d->WatchList()->UpdateWatches();
      seen.Blocked = IsInputBlockedByModal(d);
      // docs/designer-debugger.png: paused at the breakpoint, the active line, the watch.
      ProcessPendingEvents();
      dialogtest::Shot(*d, "designer-debugger.png");
      // The window refuses to close and the tabs refuse the user's change.
      bool canClose = true;
      d->FormCloseQuery(d, canClose);
      seen.CanClose = canClose;
      d->SetTabIndexChecked(2);
      seen.TabRefused = d->Tabs()->TabIndex() == 0 && d->Page() == nullptr;
      // Commands that would replace or change the report under the paused script refuse.
      Dialogs.ClearShown();
      d->NewReportCmdExecute(d);
      d->UndoCmdClick(d);
      d->DeletePageCmdExecute(d);
      d->OpenScriptBClick(d);
      d->LangCB->SetItemIndex(d->LangCB->Items()->IndexOf(u"BasicScript"));
      d->LangCB->OnSelect(d->LangCB);
      seen.DialogsShown = static_cast<Integer>(Dialogs.Shown().size());
    };
    d->RunScriptBClick(d->RunScriptB);
    EXPECT_EQ(driver.Lines, std::vector<Integer>{9});
  }
  EXPECT_TRUE(seen.Code);
  EXPECT_EQ(seen.Tab, 0);
  EXPECT_EQ(seen.Caret.Y, 9);
  EXPECT_EQ(seen.Caret.X, 3);
  // The lines that carry code are marked at the first stop.
  EXPECT_EQ(seen.RunLines, (std::vector<bool>{false, false, false, true, true, true, true, true, true, false}))
      << "begin/end lines may count as code in the engine";
  EXPECT_EQ(seen.Watch, "s: 6");
  EXPECT_FALSE(seen.Blocked);
  EXPECT_FALSE(seen.CanClose);
  EXPECT_TRUE(seen.TabRefused);
  EXPECT_EQ(seen.DialogsShown, 0);
  EXPECT_EQ(U8(FReport->ScriptLanguage()), "PascalScript");
  EXPECT_EQ(LinesOf(d->CodeWindow()->Lines()), code);
  EXPECT_EQ(FReport->PagesCount(), pages);
  EXPECT_EQ(d->UndoBuffer()->UndoCount(), undo);
  ExpectIdle();
  // Afterwards the page (restored with the report) is shown again and the tabs switch.
  ASSERT_TRUE(d->Page());
  EXPECT_EQ(U8(d->Page()->Name()), "Page1");
  d->SetTabIndexChecked(0);
  EXPECT_EQ(d->Page(), nullptr);
}

TEST_F(DesignerDebugger, TheKeysDriveAPausedRun) {
  SetScript(u"PascalScript", kPascal);
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  // F5 toggles breakpoints at the caret.
  for (Integer line : {4, 6, 9, 6}) {
    d->CodeWindow()->SetPos(1, line);
    Word f5 = VK_F5;
    d->FormKeyDown(d, f5, {});
  }
  EXPECT_TRUE(d->CodeWindow()->IsBreakPoint(4));
  EXPECT_FALSE(d->CodeWindow()->IsBreakPoint(6));
  EXPECT_TRUE(d->CodeWindow()->IsBreakPoint(9));
  std::vector<Integer> lines;
  TTimer timer(nullptr);
  timer.SetInterval(5);
  timer.SetOnTimer([&](TObject*) {
    if (d->ScriptStopped()) {
      lines.push_back(d->CodeWindow()->ActiveLine());
      // F7 steps, F9 runs on, Ctrl+F2 stops.
      Word key = lines.size() == 1 ? VK_F7 : lines.size() == 2 ? VK_F9 : VK_F2;
      d->FormKeyDown(d, key, lines.size() == 3 ? TShiftState{ssCtrl} : TShiftState{});
    }
  });
  timer.SetEnabled(true);
  Word f9 = VK_F9;
  d->FormKeyDown(d, f9, {});
  timer.SetEnabled(false);
  EXPECT_EQ(lines, (std::vector<Integer>{4, 5, 9}));
  ExpectIdle();
}

// Trace Into goes through an event handler line by line, once per object printed; the
// expressions of the text objects are functions the report makes itself, and their lines are
// none of the script's (before, each showed as a stop on the script's first line).
TEST_F(DesignerDebugger, TraceIntoStopsOnTheHandlersLinesOnly) {
  SetScript(u"PascalScript", {u"var", u"  n: Integer;", u"", u"procedure Memo1OnBeforePrint(Sender: TfrxComponent);",
                              u"begin", u"  n := n + 1;", u"  Memo1.Color := clRed;", u"end;", u"", u"begin",
                              u"  n := 0;", u"end."});
  AddCustomers();
  FCustomers->SetRangeEnd(reCount);
  FCustomers->SetRangeEndCount(2);
  static_cast<TfrxDataBand*>(Band)->SetDataSet(FCustomers.get());
  Memo1->SetText(u"[1 + 1] [Page#]");
  Memo1->SetOnBeforePrint(u"Memo1OnBeforePrint");
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  TRunDriver driver(d, FReport.get(), std::vector<TAct>(8, TAct::Step));
  d->StepScriptBClick(d->StepScriptB);
  EXPECT_EQ(driver.Lines, (std::vector<Integer>{11, 6, 7, 6, 7}));
  EXPECT_TRUE(driver.Built);
}

TEST_F(DesignerDebugger, APauseTakesNoProcessorTime) {
  SetScript(u"PascalScript", kPascal);
  TfrxDesignerForm* d = Open();
  d->SetPage(nullptr);
  d->CodeWindow()->AddBreakPoint(4, String());
  double cpu = 0, wall = 0;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = 0;
  bool stopped = false;
  TTimer poll(nullptr), resume(nullptr);
  poll.SetInterval(5);
  poll.SetOnTimer([&](TObject*) {
    if (!d->ScriptStopped() || stopped) return;
    // Paused: nothing polls any more until the pause has lasted a second.
    stopped = true;
    poll.SetEnabled(false);
    // The stop shows the code page: its painting is the stop's work, not the pause's.
    Application->ProcessMessages();
    start = std::chrono::steady_clock::now();
    cpuStart = CpuSeconds();
    resume.SetEnabled(true);
  });
  resume.SetInterval(1000);
  resume.SetOnTimer([&](TObject*) {
    resume.SetEnabled(false);
    cpu = CpuSeconds() - cpuStart;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d->StopScriptBClick(d);
  });
  poll.SetEnabled(true);
  d->RunScriptBClick(d->RunScriptB);
  ASSERT_TRUE(stopped);
  EXPECT_GE(wall, 0.9);
  // A pause that spins would take the whole second; waiting on the queue takes almost none.
  EXPECT_LT(cpu, 0.25 * wall) << cpu << " s of processor time in " << wall << " s";
  ExpectIdle();
}

TEST_F(DesignerDebugger, AnApplicationEndingWhilePausedEndsTheRun) {
  // Ending the application is for good: the run happens in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetScript(u"PascalScript", kPascal);
  EXPECT_EXIT(
      {
        TfrxDesignerForm* d = Open();
        d->SetPage(nullptr);
        d->CodeWindow()->AddBreakPoint(6, String());
        bool paused = false;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.SetOnTimer([&](TObject*) {
          if (d->ScriptStopped() && !paused) {
            paused = true;
            Application->Terminate();
          }
        });
        timer.SetEnabled(true);
        d->RunScriptBClick(d->RunScriptB);
        const bool ok = paused && !d->ScriptRunning() && !FReport->PreviewForm();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
