// The debugger commands of the code tool bar, reached by its buttons and by the window's keys
// (F9 run, F4 run to the cursor, F7 and F8 step, Ctrl+F2 stop, Ctrl+F7 evaluate, F5
// breakpoint). A run builds the report through the preview command with the script's line
// hook set; a paused run goes on with Run or Step and ends with Stop.
#include <memory>

#include "report/designer/frxDesgn.h"
#include "report/designer/frxEvaluateForm.h"
#include "report/designer/frxSynMemo.h"
#include "script/fs_iinterpreter.h"

// Run comes with a sender (its button, a key, the Preview command of a paused run);
// run-to-cursor calls it without one.
void TfrxDesignerForm::RunScriptBClick(TObject* Sender) {
  if (!FReport || !FCodeWindow) return;
  TfsScript* script = FReport->Script();
  const bool step = false;
  // Run without breakpoints needs no line hook; any other run stops somewhere.
  const bool hook = !Sender || FCodeWindow->BreakPoints()->Count() > 0;
  auto handler = [this](TfsScript* S, const String& U, const String& P) { ScriptRunLine(S, U, P); };
  // 1. A run in progress goes on.
  if (FScriptRunning) {
    FScriptStep = step;
    if (!hook) script->SetOnRunLine(nullptr);
    FScriptStopped = false;
    return;
  }
  // 2. A new run through the preview.
  FScriptStep = step;
  script->SetOnRunLine(hook ? TfsRunLineEvent(handler) : TfsRunLineEvent());
  FScriptRunning = true;
  FScriptFirstTime = true;
  struct TEnd {
    TfrxDesignerForm* F;
    ~TEnd() { F->EndDebuggerRun(); }
  } end{this};
  PreviewCmdExecute(PreviewCmd);
}

void TfrxDesignerForm::StepScriptBClick(TObject*) {
  if (!FReport || !FCodeWindow) return;
  TfsScript* script = FReport->Script();
  FScriptStep = true;
  if (FScriptRunning) {
    FScriptStopped = false;
    return;
  }
  script->SetOnRunLine([this](TfsScript* S, const String& U, const String& P) { ScriptRunLine(S, U, P); });
  FScriptRunning = true;
  FScriptFirstTime = true;
  struct TEnd {
    TfrxDesignerForm* F;
    ~TEnd() { F->EndDebuggerRun(); }
  } end{this};
  PreviewCmdExecute(PreviewCmd);
}

void TfrxDesignerForm::EndDebuggerRun() {
  FScriptRunning = false;
  FScriptStopped = false;
  if (FReport) FReport->Script()->SetOnRunLine(nullptr);
  if (FCodeWindow) {
    FCodeWindow->DeleteF4BreakPoints();
    FCodeWindow->SetActiveLine(-1);
    FCodeWindow->UpdateView();
  }
}

void TfrxDesignerForm::RunToCursorBClick(TObject*) {
  if (!FCodeWindow) return;
  FCodeWindow->AddBreakPoint(FCodeWindow->GetPos().Y, u"F4");
  RunScriptBClick(nullptr);
}

void TfrxDesignerForm::StopScriptBClick(TObject*) {
  if (!FReport) return;
  TfsScript* script = FReport->Script();
  script->SetOnRunLine(nullptr);
  script->Terminate();
  FReport->SetTerminated(true);
  FScriptStopped = false;
}

void TfrxDesignerForm::EvaluateBClick(TObject*) {
  if (!FReport || !FCodeWindow) return;
  auto form = std::make_unique<TfrxEvaluateForm>(this);
  form->SetScript(FReport->Script());
  const String selected = FCodeWindow->SelText();
  if (!selected.empty()) form->ExpressionE->SetText(selected);
  form->ShowModal();
}

void TfrxDesignerForm::BreakPointBClick(TObject*) {
  if (!FCodeWindow) return;
  FCodeWindow->ToggleBreakPoint(FCodeWindow->GetPos().Y, String());
  FCodeWindow->UpdateView();
}
