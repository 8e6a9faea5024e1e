#pragma once
// The string list dialog of the designer: a sizeable window with a tool bar holding Cancel and
// OK and a memo without word wrap filling the rest. The opener fills Memo before showing the
// dialog and reads it back on OK. In the memo Ctrl+Enter closes with OK, Esc with Cancel.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrxStringsEditorForm : public TForm {
  FENWIC_CLASS(TfrxStringsEditorForm, TForm)
 public:
  explicit TfrxStringsEditorForm(TComponent* AOwner);

  TToolBar* ToolBar = nullptr;
  TToolButton* CancelB = nullptr;
  TToolButton* OkB = nullptr;
  TMemo* Memo = nullptr;

  void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};
