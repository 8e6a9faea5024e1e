#pragma once
// The tab set: a row of tabs (drawn below their pages, as the platform's tab set does).
#include <memory>

#include "platform/ui/Controls.h"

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

 private:
  std::unique_ptr<TStrings> FTabs;
  Integer FTabIndex = -1;
  bool FUpdating = false;
};
