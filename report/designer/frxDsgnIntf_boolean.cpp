// The Boolean property editor's check boxes.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDsgnIntf_editors.h"

namespace {

// The canvas an owner-drawn value list paints on (the inspector's list box), nil for a
// control without one.
TCanvas* ListCanvas(TControl* Control) {
  if (auto* l = ObjectAs<TCustomListBox>(Control)) return l->Canvas();
  if (auto* w = ObjectAs<TCustomControl>(Control)) return w->Canvas();
  return nullptr;
}

// Three two-segment strokes, one pixel apart, make a tick two pixels heavy.
void Tick(TCanvas* C, Integer X, Integer Y, Integer FirstK) {
  // With FirstK 5 the first stroke runs from (X+2, Y+5) down to (X+4, Y+7) and up to (X+9, Y+2);
  // the next two repeat it lower.
  for (Integer k = FirstK; k < FirstK + 3; ++k)
    C->Polyline({Point(X + 2, Y + k), Point(X + 4, Y + k + 2), Point(X + 9, Y + k - 3)});
}

}  // namespace

TfrxPropertyAttributes TfrxBooleanProperty::GetAttributes() {
  // Without paSortList the names stay in ordinal order, which OnDrawLBItem relies on.
  return {paValueList, paMultiSelect, paOwnerDraw};
}

void TfrxBooleanProperty::DrawRowBox(TCanvas* C, const TRect& R, bool Checked, Integer PixelsPerInch) {
  const Integer d = PixelsPerInch > 96 ? 2 : 0;
  const Integer h = R.Bottom - R.Top;
  C->Pen()->SetColor(RGB(128, 128, 128));
  // A square of h - 5 pixels: a row 18 high gets a box of 13 by 13.
  C->Rectangle(R.Left, R.Top + 1, R.Left + h - 5, R.Bottom - 4);
  if (!Checked) return;
  C->Pen()->SetColor(clBlack);
  Tick(C, R.Left + d, R.Top + d, 5);
}

void TfrxBooleanProperty::DrawListBox(TCanvas* C, const TRect& R, bool Checked, Integer PixelsPerInch) {
  const Integer d = PixelsPerInch > 96 ? 2 : 0;
  const Integer h = R.Bottom - R.Top;
  // Colour and style are put back below, so the white box fill does not leak into what is painted
  // next.
  const TColor savedBrush = C->Brush()->Color();
  const TBrushStyle savedStyle = C->Brush()->Style();
  C->Pen()->SetColor(RGB(128, 128, 128));
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWindow);
  C->Rectangle(R.Left + 2, R.Top + 2, R.Left + h - 2, R.Bottom - 2);
  C->Brush()->SetColor(savedBrush);
  C->Brush()->SetStyle(savedStyle);
  if (!Checked) return;
  C->Pen()->SetColor(clBlack);
  Tick(C, R.Left + d + 3, R.Top + d, 6);
}

void TfrxBooleanProperty::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  TfrxPropertyEditor::OnDrawItem(Canvas, ARect);
  DrawRowBox(Canvas, ARect, GetOrdValue() != 0, Screen->PixelsPerInch());
}

void TfrxBooleanProperty::OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) {
  TCanvas* c = ListCanvas(Control);
  // Values() is null until a value list has been filled.
  if (!c || !Values() || Index < 0 || Index >= Values()->Count()) return;
  // Must come before the box, because the base clears the whole row.
  TfrxPropertyEditor::OnDrawLBItem(Control, Index, ARect);
  // Index 1 is True, whatever the property's present value is.
  DrawListBox(c, ARect, Index == 1, Screen->PixelsPerInch());
}
