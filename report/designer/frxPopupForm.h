#pragma once
// The borderless window in which the designer's drop-down lists and pickers open. It is the
// toolkit's pop-up window: it reaches past the edges of the designer's windows, and a click
// outside it, another window's activation or Esc end it. Ending it stamps the moment in
// PopupFormCloseTime and closes the form, which frees it (a form whose ModalResult was set
// is only hidden).
//
// The control that opened a list compares the moment of a press with PopupFormCloseTime:
// a press less than 100 ms after the list closed is the click that closed it, and must not
// open it again (frxPopupJustClosed).
#include <functional>

#include "platform/ui/Forms.h"

// The tick count (milliseconds, wrapping at 2^32) when the last pop-up form ended.
extern Cardinal PopupFormCloseTime;
// The tick source of the pop-up forms (GetTickCount; tests replace it).
extern std::function<Cardinal()> frxPopupTickCount;
// Whether a press at tick Now follows the end of the last pop-up form by less than 100 ms
// (unsigned 32-bit difference, so the count's wrap around is harmless).
bool frxPopupJustClosed(Cardinal Now);

class TfrxPopupForm : public TForm {
  FENWIC_CLASS(TfrxPopupForm, TForm)
 public:
  explicit TfrxPopupForm(TComponent* AOwner);

  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDeactivate(TObject* Sender);

  // While a handler of a control on the form runs a modal dialog, the form must outlive the
  // handler: a close that would free it in between only hides it, and the free follows when
  // the last EndBusy runs.
  void BeginBusy() { ++FBusy; }
  void EndBusy();

 private:
  Integer FBusy = 0;
  bool FFreePending = false;
};
