#pragma once
// Borderless floating windows of the grid: the base TNxFlyoutControl and the roll origin
// window TRollShadow. A floating window placed at screen coordinates is a child overlay of
// the top-level form of the control it belongs to: it never takes the focus and stays above
// the form's other controls.
#include "platform/ui/Controls.h"

FENWIC_ENUM(TRollShadowKind, rkBoth, rkVertical, rkHorizontal);

class TNxFlyoutControl : public TCustomControl {
  FENWIC_CLASS(TNxFlyoutControl, TCustomControl)
 public:
  explicit TNxFlyoutControl(TComponent* AOwner);
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }
  bool CanFocus() const override { return false; }
  // Places the window with its top-left corner at a screen point, on top of the top-level
  // form of the control it was given as parent (that control itself when it has no form).
  void PlaceAtScreen(const TPoint& ScreenPos, Integer AWidth, Integer AHeight);
  void SetParent(TWinControl* AParent) override;
  TWinControl* AnchorControl() const { return FAnchor; }

 private:
  TWinControl* FAnchor = nullptr;
};

class TRollShadow : public TNxFlyoutControl {
  FENWIC_CLASS(TRollShadow, TNxFlyoutControl)
 public:
  explicit TRollShadow(TComponent* AOwner);
  TPoint Position() const { return FPosition; }
  void SetPosition(const TPoint& Value);
  TRollShadowKind Kind() const { return FKind; }
  void SetKind(TRollShadowKind Value) { FKind = Value; }
  void Paint() override;
  virtual void UpdateShape();

 private:
  TPoint FPosition{};
  TRollShadowKind FKind = rkVertical;
};
