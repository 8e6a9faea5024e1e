#pragma once
// The tab set: a row of tabs, drawn below their pages by default (TabPosition tpBottom) or
// above them (tpTop).
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"

// The look of the tabs: tsSoftTabs draws them flat, without the raised edges of tsStandard.
enum TTabSetTabStyle { tsStandard, tsOwnerDraw, tsSoftTabs, tsModernTabs, tsModernPopout };

using TTabChangeEvent = std::function<void(TObject* Sender, Integer NewTab, bool& AllowChange)>;

class TTabSet : public TWinControl {
  FENWIC_CLASS(TTabSet, TWinControl)
 public:
  explicit TTabSet(TComponent* AOwner);
  ~TTabSet() override;
  TStrings* Tabs() const { return FTabs.get(); }
  void SetTabs(TStrings* V) { FTabs->Assign(V); }
  Integer TabIndex() const { return FTabIndex; }
  // Runs OnChange (which may refuse) and then OnClick, as a user's choice does.
  void SetTabIndex(Integer V);
  void SelectNext(bool Direction);
  TTabChangeEvent OnChange;
  void TabsChanged();

  // tpTop or tpBottom; the sides are taken as tpTop.
  // The arrows choose the tab while the tab set has the focus.
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }

  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition V);
  TTabSetTabStyle Style() const { return FStyle; }
  void SetStyle(TTabSetTabStyle V);
  // When the tabs are wider than the control, ShrinkToFit narrows them (their texts elided) so
  // that all stay visible; without it the row scrolls behind two arrow buttons.
  bool ShrinkToFit() const { return FShrinkToFit; }
  void SetShrinkToFit(bool V);
  // The rectangle of a tab in the control's client coordinates (empty for a bad index), and the
  // tab under a client point (-1 for none).
  TRect ItemRect(Integer Index) const;
  Integer ItemAtPos(const TPoint& Pos) const;

 private:
  void ApplyLook();
  std::unique_ptr<TStrings> FTabs;
  Integer FTabIndex = -1;
  bool FUpdating = false;
  TTabPosition FTabPosition = tpBottom;
  TTabSetTabStyle FStyle = tsStandard;
  bool FShrinkToFit = false;
};
