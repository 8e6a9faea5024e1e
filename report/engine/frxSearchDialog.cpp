// The find-text dialog.
#include "report/engine/frxSearchDialog.h"

#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxSearchDialog, TForm)

String& frxSearchDialogText() {
  // Built on the first call and returned by reference, so ShowModal can both read and replace the
  // one shared text.
  static String text;
  return text;
}

TfrxSearchDialog::TfrxSearchDialog(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDialog(this, 252, 206, res->GetTextById(300));
  // Lets the form see F1 before the focused edit box does.
  SetKeyPreview(true);
  auto panel = [&](Integer Top, Integer Height) {
    auto* p = new TPanel(this);
    p->SetParent(this);
    p->SetBounds(0, Top, 252, Height);
    p->SetBevelOuter(bvNone);
    return p;
  };
  // The three panels stack to the client height of 206: the text from 0 to 52, this one from 52 to
  // 100, the options from 100 to 206.
  ReplacePanel = panel(52, 48);
  ReplacePanel->SetVisible(false);
  ReplaceL = new TLabel(this);
  ReplaceL->SetParent(ReplacePanel);
  ReplaceL->SetBounds(8, 4, 236, 13);
  ReplaceL->SetCaption(res->GetTextById(303));
  ReplaceE = new TEdit(this);
  ReplaceE->SetParent(ReplacePanel);
  ReplaceE->SetBounds(8, 20, 236, 21);
  Panel2 = panel(0, 52);
  TextL = new TLabel(this);
  TextL->SetParent(Panel2);
  TextL->SetBounds(8, 8, 236, 13);
  TextL->SetCaption(res->GetTextById(301));
  TextE = new TEdit(this);
  TextE->SetParent(Panel2);
  TextE->SetBounds(8, 24, 236, 21);
  Panel3 = panel(100, 106);
  SearchL = new TGroupBox(this);
  SearchL->SetParent(Panel3);
  SearchL->SetBounds(8, 0, 236, 64);
  SearchL->SetCaption(res->GetTextById(302));
  TopCB = new TCheckBox(this);
  TopCB->SetParent(SearchL);
  TopCB->SetBounds(12, 18, 216, 17);
  TopCB->SetCaption(res->GetTextById(304));
  CaseCB = new TCheckBox(this);
  CaseCB->SetParent(SearchL);
  CaseCB->SetBounds(12, 38, 216, 17);
  CaseCB->SetCaption(res->GetTextById(305));
  // Cancel ends at 88 + 75 + 6 + 75 = 244, level with the right edge of the group box (8 + 236).
  frxAddOkCancelButtons(Panel3, 88, 74, OkB, CancelB);
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) GetResourceTable()->Help(this);
  };
  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  // Comes last because mirroring works on controls that already exist; one created later would
  // keep its left-to-right place.
  if (UseRightToLeftAlignment()) Mirror();
}

TModalResult TfrxSearchDialog::ShowModal() {
  TextE->SetText(frxSearchDialogText());
  // The focus is set on activation, since the edit box cannot take it while the window is still
  // hidden.
  OnActivate = [this](TObject*) {
    if (TextE->CanFocus()) TextE->SetFocus();
    TextE->SelectAll();
  };
  const TModalResult result = TForm::ShowModal();
  // Any result other than mrOk leaves the remembered text unchanged.
  if (result == mrOk) frxSearchDialogText() = TextE->Text();
  return result;
}

void TfrxSearchDialog::Mirror() { frxMirrorControls(this); }
