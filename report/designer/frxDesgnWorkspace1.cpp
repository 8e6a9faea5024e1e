#include "report/designer/frxDesgnWorkspace1.h"

#include <cmath>

FENWIC_IMPLEMENT_CREATABLE(TDesignerWorkspace, TfrxDesignerWorkspace)

TDesignerWorkspace::TDesignerWorkspace(TComponent* AOwner) : TfrxDesignerWorkspace(AOwner), FDesigner(AOwner) {}

void TDesignerWorkspace::SetShowGuides(bool Value) {
  FShowGuides = Value;
  Invalidate();
}

void TDesignerWorkspace::SimulateMove() {
  FMode1 = TfrxDesignMode1::dmMove;
  const TfrxRect b = GetSelectionBounds();
  auto px = [](Extended v) {
    const Extended r = std::nearbyint(v);
    return r > 1e9L ? 1000000000 : r < -1e9L ? -1000000000 : Integer(r);
  };
  MouseDown(mbLeft, TShiftState(), px(b.Left * FScale) + 20, px(b.Top * FScale) + 20);
  FSimulateMove = true;
}

void TDesignerWorkspace::KeyDown(Word& Key, TShiftState Shift) {
  // Escape while placing pasted objects removes them.
  if (Key == VK_ESCAPE && FSimulateMove) {
    MouseUp(mbLeft, TShiftState(), 0, 0);
    Key = VK_DELETE;
  }
  TfrxDesignerWorkspace::KeyDown(Key, Shift);
}

void TDesignerWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FSimulateMove = false;
  TfrxDesignerWorkspace::MouseUp(Button, Shift, X, Y);
}
