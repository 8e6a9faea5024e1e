// The string list dialog of the designer.
#include "report/designer/frxEditStrings.h"

#include "platform/ui/Windows.h"
#include "report/designer/frxDialogCommon.h"

// Builds a memo under a tool bar and ends the dialog through its modal result, set either by the
// two buttons or by MemoKeyDown; the text itself is left to the opener.
FENWIC_IMPLEMENT_CREATABLE(TfrxStringsEditorForm, TForm)

TfrxStringsEditorForm::TfrxStringsEditorForm(TComponent* AOwner) : TForm(AOwner) {
  frxSetUpDesignerDialog(this, 432, 226, 4800);
  SetBorderStyle(bsSizeable);
  ToolBar = frxMakeToolBar(this, this, 0, 0, 432);
  ToolBar->SetAlign(alTop);
  CancelB = frxAddToolButton(ToolBar, this, 55, 2);
  OkB = frxAddToolButton(ToolBar, this, 56, 1);
  CancelB->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  OkB->OnClick = [this](TObject*) { SetModalResult(mrOk); };
  Memo = new TMemo(this);
  Memo->SetParent(this);
  Memo->SetAlign(alClient);
  Memo->SetWordWrap(false);
  Memo->SetScrollBars(ssBoth);
  Memo->SetTabOrder(0);
  Memo->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { MemoKeyDown(Sender, Key, Shift); };
  frxNameControls({{CancelB, u"CancelB"},
                   {OkB, u"OkB"},
                   {Memo, u"Memo"}});
  frxFinishDesignerDialog(this);
}

void TfrxStringsEditorForm::MemoKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // Shift must be exactly Ctrl: plain Return stays with the memo as a line break, and
  // Ctrl+Shift+Return is not taken either. Key is zeroed to mark the keystroke as used.
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    SetModalResult(mrOk);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    SetModalResult(mrCancel);
  }
}
