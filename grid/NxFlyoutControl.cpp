#include "grid/NxFlyoutControl.h"

#include <cmath>
#include <vector>

#include "platform/ui/Forms.h"

FENWIC_IMPLEMENT_CREATABLE(TNxFlyoutControl, TCustomControl)
FENWIC_IMPLEMENT_CREATABLE(TRollShadow, TNxFlyoutControl)

TNxFlyoutControl::TNxFlyoutControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csNoDesignVisible);
  SetTabStop(false);
}

void TNxFlyoutControl::SetParent(TWinControl* AParent) {
  // The first parent given is the control the window belongs to; later the window may move
  // onto that control's form.
  if (AParent && (!FAnchor || (AParent != FAnchor && !ObjectAs<TCustomForm>(AParent))))
    FAnchor = AParent;
  if (!AParent) FAnchor = nullptr;
  inherited::SetParent(AParent);
  if (AParent) BringToFront();
}

void TNxFlyoutControl::PlaceAtScreen(const TPoint& ScreenPos, Integer AWidth, Integer AHeight) {
  TWinControl* host = FAnchor;
  if (FAnchor) {
    if (TCustomForm* form = ::GetParentForm(FAnchor)) host = form;
  }
  if (host && Parent() != host) {
    TWinControl* anchor = FAnchor;
    inherited::SetParent(host);
    FAnchor = anchor;
  }
  TPoint p = Parent() ? Parent()->ScreenToClient(ScreenPos) : ScreenPos;
  SetBounds(p.X, p.Y, AWidth, AHeight);
  BringToFront();
}

// --- TRollShadow -------------------------------------------------------------------------------

TRollShadow::TRollShadow(TComponent* AOwner) : TNxFlyoutControl(AOwner) {
  UpdateShape();
  FKind = rkVertical;
}

void TRollShadow::SetPosition(const TPoint& Value) {
  UpdateShape();
  FPosition = Value;
  PlaceAtScreen(TPoint{Value.X - 7, Value.Y - 11}, 32, 32);
}

void TRollShadow::Paint() {
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clGrayText);
  c->FillRect(ClientRect());
}

void TRollShadow::UpdateShape() {
  // An upward triangle, a downward triangle and a dot between them, centred on the origin
  // 7 and 11 pixels from the window's corner.
  const TPoint up[] = {{-1, 7}, {7, -1}, {8, 0}, {14, 7}, {0, 6}};
  const TPoint down[] = {{-1, 15}, {14, 15}, {6, 22}, {6, 22}, {-1, 14}};
  TRegion a(up, 5, WINDING);
  TRegion b(down, 5, WINDING);
  // The ellipse inscribed in the box (5, 9) - (10, 14), right and bottom edges excluded.
  std::vector<TPoint> ellipse;
  const double cx = 7.5, cy = 11.5, rx = 2.5, ry = 2.5;
  for (int i = 0; i < 32; ++i) {
    double t = 2 * M_PI * i / 32;
    ellipse.push_back(TPoint{static_cast<Integer>(std::lround(cx + rx * std::cos(t))),
                             static_cast<Integer>(std::lround(cy + ry * std::sin(t)))});
  }
  TRegion e = TRegion::FromPolygon(ellipse, WINDING);
  TRegion ab;
  ab.Combine(a, b, RGN_OR);
  TRegion all;
  all.Combine(ab, e, RGN_OR);
  SetWindowRegion(&all);
}
