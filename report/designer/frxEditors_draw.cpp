// The owner-drawn enumeration editors: brush styles and frame styles with samples.
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxEditors.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxBrushProperty, TfrxEnumProperty)
FENWIC_IMPLEMENT_CREATABLE(TfrxFrameStyleProperty, TfrxEnumProperty)

namespace {

// The canvas an owner-drawn value list paints on (the inspector's list box), nil for a
// control without one.
TCanvas* ListCanvas(TControl* Control) {
  if (auto* l = ObjectAs<TCustomListBox>(Control)) return l->Canvas();
  if (auto* w = ObjectAs<TCustomControl>(Control)) return w->Canvas();
  return nullptr;
}

const TColor kGrey = RGB(128, 128, 128);

// A square with a grey outline filled with the brush style in black; the brush is put back.
void StyleSquare(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Style) {
  const TColor savedColor = C->Brush()->Color();
  const TBrushStyle savedStyle = C->Brush()->Style();
  C->Pen()->SetColor(kGrey);
  C->Brush()->SetColor(clBlack);
  C->Brush()->SetStyle(static_cast<TBrushStyle>(Style));
  C->Rectangle(X1, Y1, X2, Y2);
  C->Brush()->SetColor(savedColor);
  C->Brush()->SetStyle(savedStyle);
}

// A white box with a grey outline; the brush is put back.
void WhiteBox(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  const TColor savedColor = C->Brush()->Color();
  const TBrushStyle savedStyle = C->Brush()->Style();
  C->Pen()->SetColor(kGrey);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  C->Rectangle(X1, Y1, X2, Y2);
  C->Brush()->SetColor(savedColor);
  C->Brush()->SetStyle(savedStyle);
}

bool ValidStyle(PPropInfo P, Integer V) {
  return P && P->PropType && V >= 0 && V < static_cast<Integer>(P->PropType->EnumNames.size());
}

}  // namespace

// --- brush styles

TfrxPropertyAttributes TfrxBrushProperty::GetAttributes() { return {paValueList, paMultiSelect, paOwnerDraw}; }

void TfrxBrushProperty::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  TfrxPropertyEditor::OnDrawItem(Canvas, ARect);
  const Integer h = ARect.Bottom - ARect.Top;
  const Integer v = static_cast<Integer>(GetOrdValue());
  if (v < bsSolid || v > bsDiagCross) return;
  StyleSquare(Canvas, ARect.Left, ARect.Top + 1, ARect.Left + h - 5, ARect.Bottom - 4, v);
}

void TfrxBrushProperty::OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) {
  TCanvas* c = ListCanvas(Control);
  if (!c || !Values() || Index < 0 || Index >= Values()->Count()) return;
  TfrxPropertyEditor::OnDrawLBItem(Control, Index, ARect);
  if (Index > bsDiagCross) return;
  const Integer h = ARect.Bottom - ARect.Top;
  StyleSquare(c, ARect.Left + 2, ARect.Top + 2, ARect.Left + h - 2, ARect.Bottom - 2, Index);
}

// --- frame styles

TfrxPropertyAttributes TfrxFrameStyleProperty::GetAttributes() {
  return {paValueList, paMultiSelect, paOwnerDraw};
}

Integer TfrxFrameStyleProperty::GetExtraLBSize() { return 36; }

void TfrxFrameStyleProperty::DrawSample(TCanvas* C, Integer X, Integer Y, Integer Style) {
  TPen* pen = C->Pen();
  pen->SetColor(clBlack);
  pen->SetWidth(1);
  if (Style == fsDouble) {
    pen->SetStyle(psSolid);
    C->MoveTo(X, Y - 2);
    C->LineTo(X + 32, Y - 2);
    C->MoveTo(X, Y);
    C->LineTo(X + 32, Y);
  } else {
    // The pen style of the same number (solid, dash, dot, dash-dot, dash-dot-dot); the
    // styles past those that have no pen pattern of their own draw solid.
    pen->SetStyle(Style >= fsSolid && Style <= fsDashDotDot ? static_cast<TPenStyle>(Style) : psSolid);
    C->MoveTo(X, Y - 1);
    C->LineTo(X + 32, Y - 1);
    C->MoveTo(X, Y);
    C->LineTo(X + 32, Y);
  }
  pen->SetStyle(psSolid);
}

void TfrxFrameStyleProperty::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  const Integer h = ARect.Bottom - ARect.Top;
  Canvas->TextOut(ARect.Left + 38, ARect.Top, GetValue());
  WhiteBox(Canvas, ARect.Left, ARect.Top + 1, ARect.Left + 34, ARect.Bottom - 4);
  const Integer v = static_cast<Integer>(GetOrdValue());
  if (ValidStyle(PropInfo(), v)) DrawSample(Canvas, ARect.Left + 1, ARect.Top + h / 2 - 1, v);
}

void TfrxFrameStyleProperty::OnDrawLBItem(TControl* Control, Integer Index, const TRect& ARect) {
  TCanvas* c = ListCanvas(Control);
  if (!c || !Values() || Index < 0 || Index >= Values()->Count()) return;
  const Integer h = ARect.Bottom - ARect.Top;
  c->FillRect(ARect);
  c->TextOut(ARect.Left + 40, ARect.Top + 1, Values()->Strings(Index));
  WhiteBox(c, ARect.Left + 2, ARect.Top + 2, ARect.Left + 36, ARect.Bottom - 2);
  DrawSample(c, ARect.Left + 3, ARect.Top + h / 2, Index);
}
