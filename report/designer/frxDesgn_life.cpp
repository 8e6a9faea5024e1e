// The designer window's life after set-up: the start-up call, the close question, the close,
// and the system commands.
#include "platform/rtl/FileUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxSynMemo.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

void TfrxDesignerForm::WMStartUp() {
  // Queued once by the report; the event runs at most once per window.
  if (FStartupShown) return;
  FStartupShown = true;
  TfrxDesigner* comp = frxDesignerComp();
  if (FShowStartup && comp && comp->OnShowStartupScreen) comp->OnShowStartupScreen(this);
}

// ---------------------------------------------------------------------------------------
// Closing

void TfrxDesignerForm::FormCloseQuery(TObject*, bool& CanClose) {
  // 1.
  EndInspectorEdit();
  // 2. No close while the debugger runs the script.
  if (FScriptRunning) {
    CanClose = false;
    return;
  }
  // 3.
  CanClose = true;
  if (FReport && FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  // 4.
  TfrxDesigner* comp = frxDesignerComp();
  if ((comp && !comp->CloseQuery()) || !FModified || !FReport ||
      FReport->ComponentState().Contains(csDesigning) || !CheckOp(drDontSaveReport))
    return;
  // 5.
  TfrxResources* res = GetResourceTable();
  String question;
  if (IsPreviewDesigner()) {
    question = res->Get(u"dsSavePreviewChanges");
  } else {
    String title = ExtractFileName(FReport->FileName());
    if (title.empty()) title = u"Untitled." + FTemplateExt;
    question = res->Get(u"dsSaveChangesTo") + u" " + title + u"?";
  }
  const Integer answer = ShowConfirmBox(question, MB_YESNOCANCEL);
  if (IsPreviewDesigner()) {
    // 6.
    if (answer == IDNO) SetModified(false);
  } else {
    // 7. A save that fails (a read-only folder, a full disk) keeps the window open with the
    // changes marked and says why.
    if (answer == IDYES) {
      bool saved = false;
      try {
        saved = SaveFile(false, true);
      } catch (const EAbort&) {
        saved = false;
      } catch (const Exception& e) {
        saved = false;
        ShowErrorBox(e.Message());
      }
      if (!saved) CanClose = false;
    }
    SetModified(answer != IDNO);
  }
  // 8.
  if (answer == IDCANCEL) CanClose = false;
}

void TfrxDesignerForm::FormClose(TObject*, TCloseAction& Action) {
  // 1. The options are saved by the options code (RestoreState's counterpart).
  SaveState();
  // 2.
  if (Timer) Timer->SetEnabled(false);
  ReleaseAuxObjects();
  // 3.
  if (FReport) {
    FReport->SetModified(FModified);
    // 4.
    if (FReport->Designer() == this) FReport->SetDesigner(nullptr);
  }
  // 5.
  Action = caFree;
}

bool TfrxDesignerForm::WMSysCommand(Integer Command) {
  constexpr Integer SC_MINIMIZE_ = 0xF020;
  if ((Command & 0xFFF0) == SC_MINIMIZE_ && FormState().Contains(fsModal) && FormStyle() != fsMDIChild &&
      !(FReport && FReport->ComponentState().Contains(csDesigning))) {
    if (Application) Application->Minimize();
    return true;
  }
  return false;
}
