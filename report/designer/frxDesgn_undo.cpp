// The designer window's Undo and Redo commands: the whole report (in a designer opened on a
// prepared page, that page) is replaced by the previous or the next snapshot of the undo
// buffer, and the page shown and its scroll position are kept. Typing in the code window
// marks the report as changed without a snapshot.
#include <memory>

#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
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

String MessageOf(const std::exception& E) {
  if (auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
  return Utf8ToString(E.what());
}

}  // namespace

// Loading a snapshot frees every object of the report: the surface lets go of the page and
// the inspector of its property editors (the selection is empty after Lock) before that.
void TfrxDesignerForm::ReleaseReportObjects() {
  if (FWorkspace) FWorkspace->SetPage(nullptr);
  if (FInspector) {
    FInspector->SetObjects(Objects());
    FInspector->UpdateProperties();
  }
}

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

void TfrxDesignerForm::UndoCmdClick(TObject*) {
  // On the code tab the code window undoes its own typing and nothing else.
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->Undo();
    return;
  }
  if (!FReport || !FUndoBuffer || FUndoBuffer->UndoCount() < 2 || FScriptRunning) return;

  Lock();
  ReleaseReportObjects();
  if (FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  TScrollPositions scroll;
  scroll.Take(ScrollBox);
  String error;
  bool undone = false;
  Integer index;

  if (IsPreviewDesigner()) {
    // The page is the unit of the snapshots: a new page of its kind takes the previous state
    // and the current page goes. The current page stays until the new one is loaded, so that
    // a snapshot that fails to load leaves it in place.
    TfrxPage* current = FPage;
    std::unique_ptr<TfrxReportPage> page(NewPageLike(current));
    index = FReport->Objects()->IndexOf(current);
    try {
      FUndoBuffer->AddRedo(current);
      try {
        FUndoBuffer->GetUndo(page.get());
        undone = true;
      } catch (const std::exception& e) {
        error = MessageOf(e);
        // The state just saved for redo comes back off the list.
        try {
          FUndoBuffer->GetRedo(current);
        } catch (...) {
        }
      }
    } catch (const std::exception& e) {
      if (error.empty()) error = MessageOf(e);
    }
    if (undone) {
      FPage = nullptr;
      delete current;
      TfrxReportPage* p = page.release();
      p->SetParent(FReport);
      FPage = p;
      index = 1;
    }
  } else {
    index = FReport->Objects()->IndexOf(FPage);
    try {
      FUndoBuffer->AddRedo(FReport);
      try {
        FUndoBuffer->GetUndo(FReport);
        undone = true;
      } catch (const std::exception& e) {
        // The buffer has put the current state back and left its lists as they were but for
        // the state just saved for redo: loading that one takes it off again.
        error = MessageOf(e);
        try {
          FUndoBuffer->GetRedo(FReport);
        } catch (...) {
        }
      }
    } catch (const std::exception& e) {
      if (error.empty()) error = MessageOf(e);
    }
    if (FCodeWindow) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  }

  ReloadPages(index);
  scroll.Restore(ScrollBox);
  if (undone) {
    // The undone state differs from what was loaded or saved: closing must ask.
    TfrxCustomDesigner::SetModified(true);
    if (SaveCmd) SaveCmd->SetEnabled(true);
  }
  UpdateUndoRedoState();
  if (!error.empty()) ShowErrorBox(error);
}

void TfrxDesignerForm::RedoCmdClick(TObject*) {
  if (!FPage || !FReport || !FUndoBuffer || FUndoBuffer->RedoCount() < 1 || FScriptRunning) return;

  Lock();
  ReleaseReportObjects();
  if (FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  TScrollPositions scroll;
  scroll.Take(ScrollBox);
  String error;
  bool redone = false;
  Integer index;

  if (IsPreviewDesigner()) {
    TfrxPage* current = FPage;
    std::unique_ptr<TfrxReportPage> page(NewPageLike(current));
    index = FReport->Objects()->IndexOf(current);
    try {
      FUndoBuffer->GetRedo(page.get());
      FUndoBuffer->AddUndo(page.get());
      redone = true;
    } catch (const std::exception& e) {
      error = MessageOf(e);
    }
    if (redone) {
      FPage = nullptr;
      delete current;
      TfrxReportPage* p = page.release();
      p->SetParent(FReport);
      FPage = p;
      index = 1;
    }
  } else {
    index = FReport->Objects()->IndexOf(FPage);
    try {
      // The buffer marks the report as reloading while it loads.
      FUndoBuffer->GetRedo(FReport);
      redone = true;
      FUndoBuffer->AddUndo(FReport);
    } catch (const std::exception& e) {
      error = MessageOf(e);
    }
    if (FCodeWindow) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  }

  ReloadPages(index);
  scroll.Restore(ScrollBox);
  if (redone) {
    TfrxCustomDesigner::SetModified(true);
    if (SaveCmd) SaveCmd->SetEnabled(true);
  }
  UpdateUndoRedoState();
  if (!error.empty()) ShowErrorBox(error);
}
