#pragma once
// The check-box object: a printable view showing a check mark, a cross or nothing from a
// dataset field, an expression or its stored state; its palette registration; and the
// component that puts the unit into a program.
#include "report/model/frxClass.h"

FENWIC_ENUM(TfrxCheckStyle, csCross, csCheck, csLineCross, csPlus);
FENWIC_ENUM(TfrxUncheckStyle, usEmpty, usCross, usLineCross, usMinus);

class TfrxCheckBoxView : public TfrxView {
  FENWIC_CLASS(TfrxCheckBoxView, TfrxView)
 public:
  // Checked, 18.89765 x 18.89765 (half a centimetre), a black cross.
  explicit TfrxCheckBoxView(TComponent* AOwner);
  String GetDescription() const override;
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // The state from the bound field (Null is false), else from Expression, else kept.
  void GetData() override;

  TColor CheckColor() const { return FCheckColor; }
  void SetCheckColor(TColor V) { FCheckColor = V; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool V) { FChecked = V; }
  TfrxCheckStyle CheckStyle() const { return FCheckStyle; }
  void SetCheckStyle(TfrxCheckStyle V) { FCheckStyle = V; }
  TfrxUncheckStyle UncheckStyle() const { return FUncheckStyle; }
  void SetUncheckStyle(TfrxUncheckStyle V) { FUncheckStyle = V; }
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& V) { FExpression = V; }

 protected:
  // The marks: the cross and the check mark as filled shapes in the glyph cell (height of the
  // rectangle, centred, clipped to it); lines as thick lines of the frame width.
  void DrawMark();
  void DrawGlyph(bool Check);

  TColor FCheckColor = clBlack;
  bool FChecked = true;
  TfrxCheckStyle FCheckStyle = csCross;
  TfrxUncheckStyle FUncheckStyle = usEmpty;
  String FExpression;
};

// Placed on a form so that the unit becomes part of a program.
class TfrxCheckBoxObject : public TComponent {
  FENWIC_CLASS(TfrxCheckBoxObject, TComponent)
 public:
  explicit TfrxCheckBoxObject(TComponent* AOwner) : TComponent(AOwner) {}
};

// The unit's start-up and shut-down (called by the report model's).
void frxChBoxStartup();
void frxChBoxShutdown();
