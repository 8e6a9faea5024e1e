// The expression editor of the designer.
#include "report/designer/frxEditExpr.h"

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxExprEditorForm, TForm)

namespace {
const char16_t* const ExprEditorSection = u"Form4.TfrxExprEditorForm";
// Shared by every expression editor of the process, not kept in the settings.
TPoint gLastPosition{0, 0};
}  // namespace

TPoint TfrxExprEditorForm::LastPosition() { return gLastPosition; }
void TfrxExprEditorForm::ResetLastPosition() { gLastPosition = TPoint{0, 0}; }

TfrxExprEditorForm::TfrxExprEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 640, 546, 4400);
  SetBorderStyle(bsSizeable);
  SetBorderIcons({biSystemMenu, biMinimize, biMaximize, biHelp});
  if (auto* owner = ObjectAs<TCustomForm>(AOwner)) Icon()->Assign(owner->Icon());

  // From the bottom up: the buttons, the expression line, its label, the splitter and the
  // data tree's area over the rest.
  Panel1 = frxMakeControl<TPanel>(this, this, 0, 546 - 37, 640, 37);
  Panel1->SetAlign(alBottom);
  Panel1->SetBevelOuter(bvNone);
  frxAddOkCancelButtons(Panel1, 640 - 8 - 75 - 6 - 75, 6, OkB, CancelB);
  for (TButton* b : {OkB, CancelB}) b->SetAnchors({akTop, akRight});
  // Return neither breaks the line nor closes the dialog.
  OkB->SetDefault(false);

  ExprMemo = frxMakeControl<TMemo>(this, this, 0, 546 - 37 - 56, 640, 56);
  ExprMemo->SetName(u"ExprMemo");
  ExprMemo->SetAlign(alBottom);
  ExprMemo->Font()->SetName(u"Courier New");
  ExprMemo->Font()->SetHeight(-13);
  ExprMemo->SetWantReturns(false);
  ExprMemo->SetScrollBars(ssVertical);
  ExprMemo->SetHideSelection(false);
  ExprMemo->OnDragOver = [this](TObject* S, TObject* Src, Integer X, Integer Y, TDragState St, bool& A) {
    ExprMemoDragOver(S, Src, X, Y, St, A);
  };
  ExprMemo->OnDragDrop = [this](TObject* S, TObject* Src, Integer X, Integer Y) { ExprMemoDragDrop(S, Src, X, Y); };

  Panel2 = frxMakeControl<TPanel>(this, this, 0, 546 - 37 - 56 - 20, 640, 20);
  Panel2->SetAlign(alBottom);
  Panel2->SetBevelOuter(bvNone);
  ExprL = frxMakeControl<TLabel>(Panel2, this, 4, 4, 300, 13);
  ExprL->SetCaption(res->GetTextById(4401));
  Splitter1 = frxMakeControl<TSplitter>(this, this, 0, 546 - 37 - 56 - 20 - 4, 640, 4);
  Splitter1->SetAlign(alBottom);
  // A new splitter stands on the left; along the bottom it is a 4-pixel bar.
  Splitter1->SetHeight(4);
  Splitter1->SetCursor(crVSplit);
  Panel = frxMakeControl<TPanel>(this, this, 0, 0, 640, 546 - 37 - 56 - 20 - 4);
  Panel->SetAlign(alClient);
  Panel->SetBevelOuter(bvNone);

  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) FReport = d->Report();
  FDataTree = new TfrxDataTreeForm(this);
  FDataTree->SetReport(FReport);
  FDataTree->OnDblClick = [this](TObject* S) { InsertField(S); };
  FDataTree->OnInsertField = [this](TObject* S) { InsertField(S); };
  FDataTree->SetControlsParent(Panel);
  FDataTree->HintPanel->SetHeight(60);
  FDataTree->UpdateItems();
  FDataTree->UpdateSize();

  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  OnResize = [this](TObject* S) { FormResize(S); };
  // F1 (the shared dialog frame's) first, then this dialog's own keys.
  TKeyEvent f1 = OnKeyDown;
  OnKeyDown = [this, f1](TObject* S, Word& Key, TShiftState Shift) {
    if (f1) f1(S, Key, Shift);
    FormKeyDown(S, Key, Shift);
  };
  frxFinishDesignerDialog(this);
}

TfrxExprEditorForm::~TfrxExprEditorForm() {
  OnResize = nullptr;
  ExprMemo->OnDragOver = nullptr;
  ExprMemo->OnDragDrop = nullptr;
  // The tree's controls sit on Panel: the data tree goes first, while they still exist.
  if (FDataTree) {
    FDataTree->OnDblClick = nullptr;
    FDataTree->OnInsertField = nullptr;
  }
  delete FDataTree;
  FDataTree = nullptr;
}

void TfrxExprEditorForm::FormShow(TObject*) {
  if (FReport) {
    std::unique_ptr<TCustomIniFile> ini(FReport->GetIniFile());
    // A dialog hidden at its last close must not come back hidden.
    ini->WriteBool(ExprEditorSection, u"Visible", true);
    RestoreFormState(ini.get(), this);
  }
  FDataTree->UpdateSize();
  FDataTree->SetLastPosition(gLastPosition);
  SetActiveControl(ExprMemo);
}

void TfrxExprEditorForm::FormHide(TObject*) {
  if (FReport) {
    std::unique_ptr<TCustomIniFile> ini(FReport->GetIniFile());
    SaveFormState(ini.get(), this);
  }
  gLastPosition = FDataTree->GetLastPosition();
}

void TfrxExprEditorForm::FormResize(TObject*) {
  if (FDataTree) FDataTree->UpdateSize();
}

void TfrxExprEditorForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Key != VK_RETURN) return;
  // Ctrl+Return closes with OK, as in the designer's other text dialogs; Return in a tree puts
  // the chosen field into the expression (or opens the node); elsewhere it does nothing.
  if (Shift == TShiftState{ssCtrl}) {
    Key = 0;
    SetModalResult(mrOk);
    return;
  }
  if (!ObjectAs<TTreeView>(FindControlWithFocus())) Key = 0;
}

void TfrxExprEditorForm::InsertField(TObject*) {
  const String s = FDataTree->GetFieldName();
  ExprMemo->SetSelText(s);
  if (ExprMemo->CanFocus()) ExprMemo->SetFocus();
}

void TfrxExprEditorForm::ExprMemoDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  auto* tree = ObjectAs<TTreeView>(Source);
  Accept = tree && tree->Owner() == FDataTree && !FDataTree->GetFieldName().empty();
}

void TfrxExprEditorForm::ExprMemoDragDrop(TObject*, TObject* Source, Integer, Integer) {
  auto* tree = ObjectAs<TTreeView>(Source);
  if (!tree || tree->Owner() != FDataTree) return;
  InsertField(nullptr);
}
