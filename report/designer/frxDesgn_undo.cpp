// The designer window's Undo and Redo commands: the whole report (in a designer opened on a
// prepared page, that page) is replaced by the previous or the next snapshot of the undo
// buffer, and the page shown and its scroll position are kept. Typing in the code window
// marks the report as changed without a snapshot.
#include <memory>

#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnMessages.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxUtils.h"

namespace {

// The scroll box's positions, taken before the report is replaced and given back after the
// page is shown again.
struct TScrollPositions {
  Integer Horz = 0, Vert = 0;
  void Take(TfrxScrollBox* Box) {
    if (!Box) return;
    Horz = Box->HorzScrollBar()->Position();
    Vert = Box->VertScrollBar()->Position();
  }
  void Restore(TfrxScrollBox* Box) const {
    if (!Box) return;
    Box->VertScrollBar()->SetPosition(Vert);
    Box->HorzScrollBar()->SetPosition(Horz);
  }
};

// A new page of the current page's kind, without owner.
TfrxReportPage* NewPageLike(TfrxPage* Page) {
  if (ObjectAs<TfrxDMPPage>(Page)) return new TfrxDMPPage(nullptr);
  return new TfrxReportPage(nullptr);
}

}  // namespace

void TfrxDesignerForm::UpdateUndoRedoState() {
  const Integer undo = FUndoBuffer ? FUndoBuffer->UndoCount() : 0;
  const Integer redo = FUndoBuffer ? FUndoBuffer->RedoCount() : 0;
  const bool typedCode = !FPage && FCodeWindow && FCodeWindow->Modified();
  if (UndoCmd) UndoCmd->SetEnabled(undo > 1 || typedCode);
  if (RedoCmd) RedoCmd->SetEnabled(redo > 0 && FPage != nullptr);
}

void TfrxDesignerForm::CodeWindowChangeText(TObject*) {
  // Only typing on the code tab: text given to the window by program while a page is shown
  // (a loaded report, an undone state) is no change of the user's.
  if (FPage || !CodePanel || !CodePanel->Visible()) return;
  FModified = true;
  if (SaveCmd) SaveCmd->SetEnabled(true);
  if (UndoCmd) UndoCmd->SetEnabled(true);
}

// The steps Undo and Redo share around the buffer's load: the report (in a preview designer,
// a new page of the current page's kind) takes the snapshot Load gives it; the page shown and
// its scroll positions stay, and a load that fails leaves everything as it was and shows why.
void TfrxDesignerForm::ReplaceBySnapshot(const TSnapshotLoad& Load) {
  Lock();
  if (FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  TScrollPositions scroll;
  scroll.Take(ScrollBox);
  String error;
  bool loaded = false;
  Integer index;

  if (IsPreviewDesigner()) {
    // The page is the unit of the snapshots: a new page of its kind takes the other state
    // and the current page goes. The current page stays until the new one is loaded, so that
    // a snapshot that fails to load leaves it in place.
    TfrxPage* current = FPage;
    std::unique_ptr<TfrxReportPage> page(NewPageLike(current));
    index = FReport->Objects()->IndexOf(current);
    loaded = Load(current, page.get(), error);
    if (loaded) {
      FPage = nullptr;
      delete current;
      TfrxReportPage* p = page.release();
      p->SetParent(FReport);
      FPage = p;
      index = 1;
    }
  } else {
    index = FReport->Objects()->IndexOf(FPage);
    loaded = Load(FReport, FReport, error);
    if (FCodeWindow) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  }

  ReloadPages(index);
  scroll.Restore(ScrollBox);
  if (loaded) {
    // The state loaded differs from what was opened or saved: closing must ask.
    TfrxCustomDesigner::SetModified(true);
    if (SaveCmd) SaveCmd->SetEnabled(true);
  }
  UpdateUndoRedoState();
  if (!error.empty()) ShowErrorBox(error);
}

void TfrxDesignerForm::UndoCmdClick(TObject*) {
  // On the code tab the code window undoes its own typing and nothing else.
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->Undo();
    return;
  }
  if (!FReport || !FUndoBuffer || FUndoBuffer->UndoCount() < 2 || FScriptRunning) return;
  ReplaceBySnapshot([this](TfrxComponent* Current, TfrxComponent* Target, String& Error) {
    bool undone = false;
    try {
      FUndoBuffer->AddRedo(Current);
      try {
        FUndoBuffer->GetUndo(Target);
        undone = true;
      } catch (const std::exception& e) {
        // The buffer has left its lists as they were but for the state just saved for redo:
        // loading that one takes it off again.
        Error = frxExceptionMessage(e);
        try {
          FUndoBuffer->GetRedo(Current);
        } catch (...) {
        }
      }
    } catch (const std::exception& e) {
      if (Error.empty()) Error = frxExceptionMessage(e);
    }
    return undone;
  });
}

void TfrxDesignerForm::RedoCmdClick(TObject*) {
  if (!FPage || !FReport || !FUndoBuffer || FUndoBuffer->RedoCount() < 1 || FScriptRunning) return;
  ReplaceBySnapshot([this](TfrxComponent* Current, TfrxComponent* Target, String& Error) {
    bool redone = false;
    try {
      // The buffer marks the report as reloading while it loads. A report once loaded is
      // changed even if the undo step after it fails; a new page is taken only with both.
      FUndoBuffer->GetRedo(Target);
      redone = Current == Target;
      FUndoBuffer->AddUndo(Target);
      redone = true;
    } catch (const std::exception& e) {
      Error = frxExceptionMessage(e);
    }
    return redone;
  });
}
