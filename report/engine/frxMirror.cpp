/*
 * Turns a laid-out window around in one pass over the components it owns: in a parent 252 wide, an
 * unaligned control at left 8, 32 wide, goes to 212. A second call would move everything back.
 */
#include "report/engine/frxMirror.h"

void frxMirrorControls(TWinControl* Form) {
  if (!Form) return;
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* c = ObjectAs<TControl>(Form->Components(i));
    if (!c || !c->Parent()) continue;
    c->SetBiDiMode(bdRightToLeft);
    if (c->Align() == alLeft) c->SetAlign(alRight);
    else if (c->Align() == alRight) c->SetAlign(alLeft);
    else if (c->Align() == alNone)
      c->SetBounds(c->Parent()->ClientWidth() - c->Left() - c->Width(), c->Top(), c->Width(), c->Height());
  }
}
