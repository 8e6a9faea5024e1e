// The script debugger's line hook. During a debugger run the report's script calls it before
// every executable statement; at a breakpoint (or at every line while stepping) it shows the
// line, lets the designer take input under the modal preview, and waits on the event queue
// until Run, Step or Stop ends the pause.
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxWatchForm.h"
#include "report/model/frxClass_exprcache.h"
#include "script/fs_iinterpreter.h"

namespace {

// The line and column of a "line:column" position. The engine writes these texts itself, so
// this is the fast path of every statement; anything else is no position.
bool ParseRunPos(const String& Pos, Integer& Line, Integer& Column) {
  Line = 0;
  Column = 0;
  size_t i = 0;
  const size_t n = Pos.size();
  auto number = [&](Integer& V) {
    const size_t from = i;
    for (; i < n && Pos[i] >= u'0' && Pos[i] <= u'9'; ++i) {
      if (V > 100000000) return false;
      V = V * 10 + (Pos[i] - u'0');
    }
    return i > from;
  };
  if (!number(Line)) return false;
  if (i < n && Pos[i] == u':') {
    ++i;
    if (!number(Column)) Column = 1;
  }
  return Line > 0;
}

}  // namespace

bool TfrxDesignerForm::IsExpressionScript(TfsScript* Script) const {
  TfrxExpressionCache* cache = FReport ? FReport->ExpressionCache() : nullptr;
  TfsScript* expressions = cache ? cache->Script() : nullptr;
  // A procedure's statements run in a script of the procedure's own under its program.
  for (Integer depth = 0; Script && expressions && depth < 64; ++depth, Script = Script->Parent())
    if (Script == expressions) return true;
  return false;
}

void TfrxDesignerForm::ScriptRunLine(TfsScript* Sender, const String&, const String& SourcePos) {
  // A line reached while the window already waits at one (a script event raised by the
  // event loop of the pause) runs on: one pause at a time.
  if (!FCodeWindow || !FReport || FScriptStopped) return;
  // Only the report's own script has lines in the code window: the functions the report
  // makes for the expressions of its text objects ("[1 + 1]") are a script of their own
  // whose lines would show as the first line of the report's script.
  if (IsExpressionScript(Sender)) return;
  // 1.
  Integer line = 0, column = 0;
  if (!ParseRunPos(SourcePos, line, column)) return;
  // 2. Between breakpoints the script runs on.
  if (!FScriptStep && FCodeWindow->BreakPoints()->Count() > 0 && !FCodeWindow->IsBreakPoint(line)) return;
  // 3. A run-to-cursor breakpoint is reached once.
  if (FCodeWindow->GetBreakPointCondition(line) == u"F4") FCodeWindow->DeleteBreakPoint(line);
  // 4. The first stop marks the lines that carry code.
  if (FScriptFirstTime) {
    FScriptFirstTime = false;
    TfsScript* script = FReport->Script();
    const Integer count = FCodeWindow->Lines()->Count();
    for (Integer i = 1; i <= count; ++i) FCodeWindow->SetRunLine(i, script->IsExecutableLine(i));
  }
  // 5. The designer (or the form it is embedded in) takes input although the preview is
  // modal, and the focus.
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  const THandle32 activeHandle = active ? active->Handle() : 0;
  TCustomForm* host = ParentForm() ? ParentForm() : ::GetParentForm(this);
  if (!host) host = this;
  const THandle32 hostHandle = host->Handle();
  GrantInputUnderModal(host);
  if (host->Visible()) {
    try {
      host->SetFocus();
    } catch (const Exception&) {
    }
  }
  // 6.
  if (FPage) SetPage(nullptr);
  // 7.
  FCodeWindow->SetActiveLine(line);
  FCodeWindow->SetPos(column, line);
  FCodeWindow->UpdateView();
  // 8. The watches; what evaluating them added to the report's errors goes again.
  if (FWatchList) {
    TStringList before;
    before.Assign(FReport->Errors());
    FWatchList->UpdateWatches();
    TStringList* errors = FReport->Errors();
    for (Integer i = errors->Count() - 1; i >= 0; --i)
      if (before.IndexOf(errors->Strings(i)) < 0) errors->Delete(i);
  }
  // 9. The pause: blocked on the event queue (no processor time) until a command clears the
  // flag. An application that is asked to end stops the script, so that the build and the
  // preview end too.
  const THandle32 self = Handle();
  FScriptStopped = true;
  while (FScriptStopped) {
    if (Application->Terminated()) {
      StopScriptBClick(this);
      break;
    }
    Application->HandleMessage();
    // The window was freed meanwhile (a host deleting it): nothing of it may be touched.
    if (TObject::FromHandle(self) != this) return;
  }
  // 10. The modal preview blocks the designer again; the form active before gets the focus.
  if (auto* h = ObjectAs<TCustomForm>(TObject::FromHandle(hostHandle))) TakeBackInputUnderModal(h);
  if (auto* f = ObjectAs<TCustomForm>(TObject::FromHandle(activeHandle))) {
    if (f->Visible() && f->Enabled()) {
      try {
        f->SetFocus();
      } catch (const Exception&) {
      }
    }
  }
}
