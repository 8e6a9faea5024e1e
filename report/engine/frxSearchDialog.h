#pragma once
// The find-text dialog of the preview (and, with its replace panel shown, of the designer):
// the text, "Case sensitive" and "Search from beginning". The last text confirmed with OK is
// remembered for the process and shown by the next dialog; the two boxes start unticked.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrxSearchDialog : public TForm {
  FENWIC_CLASS(TfrxSearchDialog, TForm)
 public:
  explicit TfrxSearchDialog(TComponent* AOwner);
  // Shows the remembered text, focused and selected; OK remembers the text.
  TModalResult ShowModal() override;

  TPanel* ReplacePanel;
  TLabel* ReplaceL;
  TEdit* ReplaceE;
  TPanel* Panel2;
  TLabel* TextL;
  TEdit* TextE;
  TPanel* Panel3;
  TButton* OkB;
  TButton* CancelB;
  TGroupBox* SearchL;
  TCheckBox* CaseCB;
  TCheckBox* TopCB;

 private:
  void Mirror();
};

// The text last confirmed in a search dialog.
String& frxSearchDialogText();
