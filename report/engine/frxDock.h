#pragma once
// Docking parts of the report library. TfrxTBPanel: a panel that holds a non-button control
// (a zoom box, a page box) inside a tool bar.
#include "platform/ui/ExtCtrls.h"

class TfrxTBPanel : public TPanel {
  FENWIC_CLASS(TfrxTBPanel, TPanel)
 public:
  // Aligned left, 8 x 8, no bevels, opaque, not painting its parent's background.
  explicit TfrxTBPanel(TComponent* AOwner);
  // After the re-parenting, inside a panel whose own parent is aligned left or right (a
  // vertical bar) the panel aligns top, otherwise left.
  void SetParent(TWinControl* AParent) override;
};
