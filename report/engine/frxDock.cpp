// Docking parts of the report library.
#include "report/engine/frxDock.h"

#include "platform/classes/TypInfo.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxTBPanel, TPanel)

TfrxTBPanel::TfrxTBPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetAlign(alLeft);
  SetBounds(Left(), Top(), 8, 8);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetParentBackground(false);
  SetCaption(String());
}

void TfrxTBPanel::SetParent(TWinControl* AParent) {
  TPanel::SetParent(AParent);
  if (ComponentState().Contains(csDestroying) || !AParent) return;
  if (ObjectAs<TCustomPanel>(AParent)) {
    TWinControl* outer = AParent->Parent();
    const bool vertical = outer && (outer->Align() == alLeft || outer->Align() == alRight);
    SetAlign(vertical ? alTop : alLeft);
  }
}
