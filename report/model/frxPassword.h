#pragma once
// The password prompt shown when a protected template is opened: a masked edit box with
// OK and Cancel. The caller shows it modally and compares PasswordE's text.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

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

// Whether the user interface reads right to left (Arabic, Hebrew, Farsi, Urdu).
bool frxRightToLeftUI();
