#pragma once
// Keeping a designer-views window open until the user is done with it.
#include "platform/ui/Forms.h"

// Runs the application's messages until Ctrl+Q is pressed in Form, Form is hidden or the
// application ends; other short cuts still reach Form's own handler.
inline void WaitForCtrlQ(TCustomForm* Form) {
  bool closed = false;
  Form->OnShortCut = [&, old = Form->OnShortCut](TObject* S, Word Key, TShiftState Shift, bool& Handled) {
    if (Key == 'Q' && Shift == TShiftState{ssCtrl}) {
      closed = true;
      Handled = true;
      return;
    }
    if (old) old(S, Key, Shift, Handled);
  };
  Form->OnHide = [&](TObject*) { closed = true; };
  while (!closed && !Application->Terminated()) Application->HandleMessage();
}
