/*
 * Implements a check box whose state comes from a data field, an expression or its own Checked
 * property. GetData settles the state, then Draw prepares the device coordinates and paints
 * background, mark and frame in that order. DrawMark picks the shape from the state and the
 * matching style, using filled polygons for the glyphs and thick lines for the rest.
 * frxChBoxStartup makes the class known to the object registry and the script side, and
 * frxChBoxShutdown takes those two registrations back.
 */
#include "report/model/frxChBox.h"

#include <algorithm>
#include <cmath>

#include "report/model/frxChBoxRTTI.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxCheckBoxObject, TComponent)

FENWIC_PUBLISHED(TfrxCheckBoxView, TfrxView) {
  P.Prop(u"CheckColor", &TfrxCheckBoxView::CheckColor, &TfrxCheckBoxView::SetCheckColor).Type(TypeInfo_TColor());
  P.Prop(u"Checked", &TfrxCheckBoxView::Checked, &TfrxCheckBoxView::SetChecked).Default(true);
  P.Prop(u"CheckStyle", &TfrxCheckBoxView::CheckStyle, &TfrxCheckBoxView::SetCheckStyle);
  P.Prop(u"UncheckStyle", &TfrxCheckBoxView::UncheckStyle, &TfrxCheckBoxView::SetUncheckStyle).Default(usEmpty);
  P.Prop(u"Expression", &TfrxCheckBoxView::Expression, &TfrxCheckBoxView::SetExpression);
  P.Prop(u"BrushStyle", &TfrxView::BrushStyle, &TfrxView::SetBrushStyle).Default(bsSolid);
  P.Prop(u"Color", &TfrxView::Color, &TfrxView::SetColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Cursor", &TfrxView::Cursor, &TfrxView::SetCursor).Default(0);
  P.Prop(u"DataField", &TfrxView::DataField, &TfrxView::SetDataField);
  P.Prop(u"DataSet", &TfrxView::DataSet, &TfrxView::SetDataSet);
  P.Prop(u"DataSetName", &TfrxView::DataSetName, &TfrxView::SetDataSetName);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"URL", &TfrxView::URL, &TfrxView::SetURL);
}

TfrxCheckBoxView::TfrxCheckBoxView(TComponent* AOwner) : TfrxView(AOwner) {
  // Agrees with the default declared for the Checked property, so the two should change together.
  FChecked = true;
  SetWidth(5 * fr01cm);
  SetHeight(5 * fr01cm);
}

String TfrxCheckBoxView::GetDescription() const { return GetResourceTable()->Get(u"obChBox"); }

void TfrxCheckBoxView::GetData() {
  TfrxView::GetData();
  // A data field takes precedence over the expression. With neither, Checked keeps its value. A
  // Null or empty field counts as unchecked.
  if (IsDataField()) {
    const Variant v = FDataSet->GetValue(FDataField);
    FChecked = VarIsNull(v) || v.IsEmpty() ? false : v.AsBoolean();
  } else if (!FExpression.empty()) {
    TfrxReport* r = Report();
    if (!r) throw EInvalidOperation(u"Report expressions need a report: " + FExpression);
    FChecked = r->Calc(FExpression).AsBoolean();
  }
}

void TfrxCheckBoxView::DrawGlyph(bool Check) {
  TCanvas* c = FCanvas;
  const Integer h = FY1 - FY;
  // An empty rectangle has no room for a glyph, and returning here leaves the canvas untouched.
  if (h <= 0 || FX1 <= FX) return;
  // The glyph cell of a symbol font of height h: about 0.8 h wide, at the top, centred.
  const Extended cw = h * 0.8L;
  // With h = 20 and a width of 20 the cell is 16 wide and starts at FX + 2. With a width of 10 it
  // starts at FX - 3, and the clip rectangle cuts off what sticks out.
  const Extended x0 = FX + ((FX1 - FX) - cw) / 2;
  const Extended y0 = FY;
  // Maps fractions of the cell to device points, so the outlines below scale with the height.
  auto pt = [&](Extended u, Extended v) { return TPoint{frxRound(x0 + u * cw), frxRound(y0 + v * h)}; };
  TRegion previous;
  const bool hadClip = c->GetClipRgn(previous);
  c->IntersectClipRect(FX, FY, FX1, FY1);
  // Without an outline the polygons cover just their filled area.
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FCheckColor);
  if (Check) {
    c->Polygon(std::vector<TPoint>{pt(0.06L, 0.52L), pt(0.2L, 0.38L), pt(0.4L, 0.58L), pt(0.8L, 0.1L),
                                   pt(0.94L, 0.24L), pt(0.4L, 0.88L)});
  } else {
    // Each bar of the cross is a four-cornered polygon, and d is how far its corners are cut back,
    // which sets the thickness.
    const Extended d = 0.11L;
    c->Polygon(std::vector<TPoint>{pt(0.12L, 0.18L + d), pt(0.12L + d, 0.18L), pt(0.88L, 0.84L - d), pt(0.88L - d, 0.84L)});
    c->Polygon(std::vector<TPoint>{pt(0.88L - d, 0.18L), pt(0.88L, 0.18L + d), pt(0.12L + d, 0.84L), pt(0.12L, 0.84L - d)});
  }
  // Puts back the clipping found on entry; nullptr removes clipping when there was none.
  c->SelectClipRgn(hadClip ? &previous : nullptr);
  c->Pen()->SetStyle(psSolid);
}

void TfrxCheckBoxView::DrawMark() {
  TCanvas* c = FCanvas;
  const Integer L = FX, T = FY, R = FX1, B = FY1;
  const Integer mx = L + (R - L) / 2, my = T + (B - T) / 2;
  auto lines = [&]() {
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(FCheckColor);
    c->Pen()->SetWidth(1);
  };
  auto diagonals = [&]() {
    lines();
    DrawThickLine(L, T, R, B, FFrameWidth);
    DrawThickLine(L, B, R, T, FFrameWidth);
  };
  auto minus = [&]() {
    lines();
    // The stroke keeps off the edges: from L = 10 to R = 30 it runs from 13 to 28.
    DrawThickLine(L + 3, my, R - 2, my, FFrameWidth);
  };
  if (FChecked) {
    switch (FCheckStyle) {
      case csCross: DrawGlyph(false); break;
      case csCheck: DrawGlyph(true); break;
      case csLineCross: diagonals(); break;
      case csPlus:
        // The plus is the minus with a vertical stroke added; minus also sets the pen for both.
        minus();
        DrawThickLine(mx, T + 3, mx, B - 2, FFrameWidth);
        break;
    }
  } else {
    switch (FUncheckStyle) {
      case usEmpty: break;
      case usCross: DrawGlyph(false); break;
      case usLineCross: diagonals(); break;
      case usMinus: minus(); break;
    }
  }
}

void TfrxCheckBoxView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  // Has to come first, because DrawMark works on the FCanvas, FX to FY1 and FFrameWidth values of
  // the current drawing.
  PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  DrawMark();
  DrawFrame();
}

void frxChBoxStartup() {
  RegisterClass(TfrxCheckBoxObject::StaticClass());
  GetObjectRegistry()->RegisterObject1(TfrxCheckBoxView::StaticClass(), nullptr, String(), String(), 0, 24);
  frxChBoxRTTI::Register();
}

void frxChBoxShutdown() {
  frxChBoxRTTI::Unregister();
  // The registry may be null at this point, in which case there is nothing to unregister from.
  if (TfrxObjectCollection* reg = GetObjectRegistry()) reg->Unregister(TfrxCheckBoxView::StaticClass());
}
