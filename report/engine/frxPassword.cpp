/*
 * Builds the whole dialog in its constructor: the window is sized first, then the picture, the
 * label, the masked edit box and the buttons are placed for left-to-right reading. The layout is
 * turned around as the last step when the language asks for it.
 */
#include "report/engine/frxPassword.h"

#include "platform/ui/Windows.h"
#include "report/engine/frxMirror.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxPasswordForm, TForm)

TfrxPasswordForm::TfrxPasswordForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDialog(this, 252, 92, res->GetTextById(5000));

  // A small key drawn on the picture.
  Image1 = new TImage(this);
  Image1->SetParent(this);
  Image1->SetBounds(8, 8, 32, 32);
  TCanvas* c = Image1->Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 32, 32));
  c->Pen()->SetColor(clMaroon);
  c->Pen()->SetWidth(2);
  c->Brush()->SetColor(clYellow);
  c->Ellipse(3, 3, 15, 15);
  c->MoveTo(13, 13);
  c->LineTo(28, 28);
  c->MoveTo(22, 22);
  c->LineTo(26, 18);
  c->MoveTo(25, 25);
  c->LineTo(29, 21);

  PasswordL = new TLabel(this);
  PasswordL->SetParent(this);
  PasswordL->SetBounds(48, 10, 196, 13);
  PasswordL->SetCaption(res->GetTextById(5001));

  PasswordE = new TEdit(this);
  PasswordE->SetParent(this);
  PasswordE->SetBounds(48, 28, 196, 21);
  PasswordE->SetPasswordChar(u'*');

  frxAddOkCancelButtons(this, 88, 60, OkB, CancelB);

  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  // Asked after the reading mode is set, because the answer depends on it. Mirroring comes last so
  // that it also reaches the two buttons.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

