#pragma once
// designer-views design: steps that go on in a dialog that a step opens (see design_checks.cpp).
#include <functional>
#include <memory>

class TCustomForm;
class TTimer;

// Set up before a step runs and dropped when it returns: once a modal form other than Before
// is the active one (the step opened it and waits for it), runs Next once on that form's
// event loop, so the steps after the one that opened a dialog act on it.
class TNestedDialogWatch {
 public:
  TNestedDialogWatch(TCustomForm* Before, std::function<TCustomForm*()> Active, std::function<void()> Next);
  ~TNestedDialogWatch();

 private:
  std::unique_ptr<TTimer> FTimer;
};

// Cancels every modal form that is open (a dialog and the dialogs under it), so that a script
// that stops in a nested dialog leaves no dialog waiting.
void CancelOpenDialogs();
