#pragma once
// The user interface of dialog pages and dialog controls: the window of a dialog page
// (TfrxDialogForm and the TfrxDialogWindow over it that the report engine's start-up hands to
// the model through frxDialogWindowClass), the native control of a dialog control
// (frxControlPeer wraps a control for TfrxDialogControl::InitControl), and the hidden parent
// window of native controls that are on no dialog page.
#include <memory>

#include "platform/ui/Forms.h"
#include "report/model/frxClass.h"

// The window of a dialog page. It answers the dialog-code query with arrows and tab, runs
// FOnModify after every move or resize by the user, and refuses to close until its page
// replaces the close-query handler.
class TfrxDialogForm : public TForm {
  FENWIC_CLASS(TfrxDialogForm, TForm)
 public:
  // Without an owner: the dialog page frees it. FThreadSafe when AOwner's Tag is 318.
  explicit TfrxDialogForm(TComponent* AOwner);
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTTAB; }
  void WMExitSizeMove() override;
  bool ThreadSafe() const { return FThreadSafe; }

  TNotifyEvent FOnModify;

 protected:
  bool FThreadSafe = false;
};

// Makes the window of Page (a TfrxDialogForm showing hints), for frxDialogWindowClass.
TfrxDialogWindow* frxCreateDialogWindow(TfrxDialogPage* Page);

// Wraps AControl (taken over; nullptr gives nullptr) for TfrxDialogControl::InitControl.
std::unique_ptr<TfrxDialogControlPeer> frxControlPeer(TControl* AControl);

// The hidden parent window of native controls that are on no dialog page.
class TParentForm : public TForm {
  FENWIC_CLASS(TParentForm, TForm)
 public:
  explicit TParentForm(TComponent* AOwner);
  // The two private messages of the window, as direct calls: make sure the control's window
  // exists / release it from the hidden window.
  void CreateControlWindow(TWinControl* Control);
  void ReleaseControlWindow(TWinControl* Control);
};

// The hidden form, created on first use (nil after the engine's shut-down until used again).
TParentForm* GetHiddenParentForm();
// Sets the parent of every control on the hidden form to nil.
void ReleaseParentedControls();
// Releases the controls on the hidden form and frees it (the engine's shut-down).
void frxFreeHiddenParentForm();
