/*
 * Ends a pop-up form when it loses activation: FormDeactivate stamps the tick and calls Close,
 * then FormClose picks between freeing the form and, while a handler is busy, hiding it until
 * EndBusy releases it.
 */
#include "report/designer/frxPopupForm.h"

#include "platform/ui/Windows.h"

Cardinal PopupFormCloseTime = 0;
std::function<Cardinal()> frxPopupTickCount = [] { return GetTickCount(); };

// Closed at 0xFFFFFFF0 and pressed at 0x10, the difference wraps to 32, so the press counts as the
// closing click.
bool frxPopupJustClosed(Cardinal Now) { return static_cast<Cardinal>(Now - PopupFormCloseTime) < 100; }

FENWIC_IMPLEMENT_CREATABLE(TfrxPopupForm, TForm)

TfrxPopupForm::TfrxPopupForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetPopupMode(true);
  SetClientWidth(658);
  SetClientHeight(28);
  SetColor(clBtnFace);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnDeactivate = [this](TObject* Sender) { FormDeactivate(Sender); };
}

void TfrxPopupForm::FormClose(TObject* Sender, TCloseAction& Action) {
  if (ModalResult() != mrNone) return;
  if (FBusy > 0) {
    FFreePending = true;
    Action = caHide;
    return;
  }
  Action = caFree;
}

void TfrxPopupForm::FormDeactivate(TObject* Sender) {
  PopupFormCloseTime = frxPopupTickCount ? frxPopupTickCount() : GetTickCount();
  Close();
}

void TfrxPopupForm::EndBusy() {
  if (FBusy > 0) --FBusy;
  if (FBusy == 0 && FFreePending) {
    FFreePending = false;
    Hide();
    Release();
  }
}
