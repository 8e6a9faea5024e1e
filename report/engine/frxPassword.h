#pragma once
// The password prompt shown when a protected template is opened: a masked edit box with
// OK and Cancel. The engine library's start-up installs it as the model's password prompt.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxRightToLeft.h"

class TfrxPasswordForm : public TForm {
  FENWIC_CLASS(TfrxPasswordForm, TForm)
 public:
  // Captions from the numbered string table (5000, 5001, 1, 2); the controls are mirrored
  // when the window reads right to left (the user interface's language).
  explicit TfrxPasswordForm(TComponent* AOwner);

  TImage* Image1;
  TLabel* PasswordL;
  TEdit* PasswordE;
  TButton* OkB;
  TButton* CancelB;

 private:
};
