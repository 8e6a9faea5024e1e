// designer-views design: steps that go on in a dialog that a step opens.
//
// A step that clicks a button whose handler shows another form modally (a connection's item
// form from the connections dialog, the expression editor from a dialog's button) does not
// return until that form closes. The steps after it are handed to the new form: a timer set
// before the step runs looks for a modal form above the one the step acted on and runs the
// next step there; the step's own return then finds the script gone on and queues nothing.
#include "tests/tools/designer-views/design_checks.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

TNestedDialogWatch::TNestedDialogWatch(TCustomForm* Before, std::function<TCustomForm*()> Active,
                                       std::function<void()> Next)
    : FTimer(std::make_unique<TTimer>(nullptr)) {
  // A timer, not a queued call: a call that queues itself again would keep the event loop's
  // queue from ever running dry while the step waits in it.
  FTimer->SetInterval(5);
  TTimer* timer = FTimer.get();
  FTimer->SetOnTimer([timer, Before, Active = std::move(Active), Next = std::move(Next)](TObject*) {
    TCustomForm* now = Active();
    if (!now || now == Before) return;  // the step is still on its way to a dialog (or opens none)
    timer->SetEnabled(false);
    Next();
  });
}

TNestedDialogWatch::~TNestedDialogWatch() = default;

void CancelOpenDialogs() {
  for (Integer i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Visible() && f->FormState().Contains(fsModal)) f->SetModalResult(mrCancel);
  }
}
