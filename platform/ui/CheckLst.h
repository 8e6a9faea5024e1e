/*
 * Declares a list box whose check states live in the widget's items, not in fields here.
 * SyncChecks makes the items checkable, ItemsChanged carries the states over a rebuild, and
 * UserToggled turns the widget's signal into ClickCheck.
 */
#pragma once
// A list box with a check box before every entry.
#include <vector>

#include "platform/ui/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
  FENWIC_CLASS(TCheckListBox, TCustomListBox)
 public:
  explicit TCheckListBox(TComponent* AOwner);
  bool Checked(Integer Index) const;
  void SetChecked(Integer Index, bool V);
  TCheckBoxState State(Integer Index) const;
  void SetState(Integer Index, TCheckBoxState V);
  bool ItemEnabled(Integer Index) const;
  void SetItemEnabled(Integer Index, bool V);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool V) { FAllowGrayed = V; }
  void CheckAll(TCheckBoxState State, bool AllowGrayed = true, bool AllowDisabled = true);
  // Called when the user toggled an entry.
  TNotifyEvent OnClickCheck;
  virtual void ClickCheck();

  // Internal.
  void SyncChecks();
  void ItemsChanged() override;
  void UserToggled(Integer Index);

 private:
  void Check(Integer Index) const;
  bool FAllowGrayed = false;
  // Set while the code itself changes items, so that UserToggled ignores the signals this causes.
  bool FSyncing = false;
};
