/*
 * Declares an integer edit that keeps its limits, step and editor setting in fields, while its
 * number is read from the attached widget.
 */
#pragma once
// The spin edit: an integer edit with up and down arrows.
#include "platform/ui/StdCtrls.h"

class TSpinEdit : public TWinControl {
  FENWIC_CLASS(TSpinEdit, TWinControl)
 public:
  explicit TSpinEdit(TComponent* AOwner);
  Integer Value() const;
  void SetValue(Integer V);
  // MinValue = MaxValue = 0 means no limits.
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer V);
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer V);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer V);
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool V);
  String GetText() const override;
  TNotifyEvent OnChange;
  virtual void Change();
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

 protected:
  void SetTextInWidget(const String& Value) override;
  void ApplyRange();
  Integer FMinValue = 0, FMaxValue = 0, FIncrement = 1;
  bool FEditorEnabled = true;
  // Set while ApplyRange writes the range, so a number that new limits push to another value
  // changes without a call to Change.
  bool FUpdating = false;
};
