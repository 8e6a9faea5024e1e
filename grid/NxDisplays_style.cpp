// The style painters: headers, footers, input cells, indicators, corner boxes and splitters.
#include <algorithm>

#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/rtl/MaskUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"

// Paints the parts of a grid around its cells onto a canvas that the caller sets beforehand. A
// header passes through DrawHeader, which has the style paint a background, then lays out glyph,
// caption and sort arrow in the shared DrawHeaderContent, and last raises an event. Styles replace
// the background and steer the shared content through StyleDisplayAttributes and
// AdjustHeaderTextRect. Footers follow a similar path but fill their own background. Pen, brush
// and font settings stay on the canvas after a call, so each painter selects what it needs. Many
// entry points return quietly without a canvas, while helpers such as Line use it unchecked.
FENWIC_IMPLEMENT_CLASS(TStyleDisplay, TPersistent)
FENWIC_IMPLEMENT_CLASS(TDefaultStyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TFlatStyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TOffice2007StyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TOffice2010StyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TOldStyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TOutlookStyleDisplay, TStyleDisplay)
FENWIC_IMPLEMENT_CLASS(TVistaStyleDisplay, TStyleDisplay)

TColor TStyleDisplay::OwnerColor() const {
  // An owner that is not a TControl has no colour to offer, so the button face stands in.
  if (auto* c = ObjectAs<TControl>(FOwner)) return c->Color();
  return clBtnFace;
}

// The end point is not painted, as usual for LineTo, so callers pass one past the last pixel: X2 =
// R.Right paints up to R.Right - 1. Callers test FCanvas before they come here. The pen stays
// solid, 1 pixel wide and in this colour afterwards.
void TStyleDisplay::Line(Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color) {
  FCanvas->Pen()->SetStyle(psSolid);
  FCanvas->Pen()->SetWidth(1);
  FCanvas->Pen()->SetColor(Color);
  FCanvas->MoveTo(X1, Y1);
  FCanvas->LineTo(X2, Y2);
}

void TStyleDisplay::DrawHeaderThemePart(int Part, int State, const TRect& R) {
  // R serves both as the part's bounds and as the clip rectangle, which keeps the theme from
  // painting outside it.
  if (FTheme) DrawThemeBackground(FTheme, FCanvas, Part, State, R, &R);
  else DrawThemedBackground(ObjectAs<TWinControl>(FOwner), FCanvas, R, State, Part, u"header");
}

Integer TStyleDisplay::GetHeaderMargin(TNxCustomColumn* Column) {
  if (!FDefaultDrawing || FDisplayMedia != dmScreen) return 0;
  // The condition covers both tests: 11 needs themes on and a text-only header, and any other
  // screen header gets 2.
  return FEnableThemes && Column->Header()->DisplayMode() == dmTextOnly ? 11 : 2;
}

// Measures with whatever font the canvas holds at the moment. Without a canvas the caption counts
// as 0 wide, so an image-only header still gets its right width.
Integer TStyleDisplay::GetHeaderContentWidth(TNxCustomColumn* Column) {
  TColumnHeader* h = Column->Header();
  Integer t = 0;
  if (FCanvas) {
    // A vertical caption is turned on its side, so its text height is the width it takes up.
    t = h->Orientation() == hoVertical ? GetWideTextHeight(FCanvas, h->Caption()) : GetWideTextWidth(FCanvas, h->Caption());
  }
  Integer g = h->Glyph() && !h->Glyph()->Empty() ? h->Glyph()->Width() : 0;
  switch (h->DisplayMode()) {
    case dmImageOnly: return g;
    // A 16-pixel glyph and a 40-pixel caption give 58. The gap counts even without a glyph, which
    // gives 42.
    case dmTextAndImage: return g + t + 2;
    default: return t;
  }
}

void TStyleDisplay::DoDrawText(TCanvas* ACanvas, TRect TextRect, const String& Caption, bool MultiLine) {
  if (!ACanvas) return;
  // DT_VCENTER only works together with DT_SINGLELINE, so multi-line captions start at the top of
  // the rectangle. DT_NOPREFIX keeps an ampersand in a caption visible.
  Cardinal flags = DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (!MultiLine) flags |= DT_SINGLELINE;
  if (FBidiMode != bdLeftToRight) flags |= DT_RTLREADING;
  // A clear brush lets the background already painted show through behind the letters; the style
  // goes back to solid below for the fills that follow.
  ACanvas->Brush()->SetStyle(bsClear);
  String t = Caption;
  ACanvas->DrawText(t, TextRect, flags);
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TStyleDisplay::DrawHeader(TNxCustomColumn* Column, TRect R) {
  TDrawingOptions o = Column->Header()->DrawingOptions();
  // Paper output gets no background at all, whatever the drawing options say.
  if (FDisplayMedia == dmScreen && o != doCustomOnly) DrawHeaderBackground(Column, R);
  if (o == doNormal || o == doCustom) DrawHeaderContent(Column, R);
  // Raised last and for every drawing option, so a handler paints over the style's work. Under
  // doCustomOnly nothing of the header has been drawn before it.
  CallEvent(OnHeaderDraw, this, Column->Index(), R);
}

void TStyleDisplay::DrawHeaderContent(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  TColumnHeader* h = Column->Header();
  // The font has to be in place before the measuring below, or the alignment would be worked out
  // for other letters.
  FCanvas->Font()->Assign(Column->Font());
  bool showsText = h->DisplayMode() != dmImageOnly;
  // Stays 0 for an image-only header, so the formulas below can include it without a further test.
  Integer tw = 0;
  if (showsText) {
    if (h->Orientation() == hoVertical) tw = GetWideTextHeight(FCanvas, h->Caption());
    else tw = (h->MultiLine() ? GetDrawTextWidth(FCanvas, h->Caption()) : GetWideTextWidth(FCanvas, h->Caption()));
    tw += 2;
  }
  TBitmap* glyph = h->Glyph();
  bool hasGlyph = glyph && !glyph->Empty() && h->DisplayMode() != dmTextOnly;
  Integer rw = R.Right - R.Left;
  Integer x;
  if (!hasGlyph) {
    switch (h->Alignment()) {
      // A sorted column keeps 31 pixels free for the arrow. With R.Right = 200 and tw = 52 the
      // text starts at 115, and the arrow further down starts at 115 + 52 + 19 = 186 and ends at
      // 194, still inside. Unsorted, the text starts at 146.
      case taRightJustify: x = R.Right - tw - 2 - (Column->Sorted() ? 31 : 0); break;
      // A caption wider than the header is pinned to the left, so that its beginning stays
      // readable.
      case taCenter: x = tw < rw ? R.Left + (rw - tw) / 2 : R.Left + 2; break;
      default: x = R.Left + 2; break;
    }
  } else {
    Integer gw = glyph->Width(), gh = glyph->Height();
    Integer gy = R.Top + (R.Bottom - R.Top) / 2 - gh / 2;
    Integer gx;
    switch (h->Alignment()) {
      case taRightJustify: gx = R.Right - gw - tw - 2 - (Column->Sorted() ? 31 : 0); break;
      case taCenter: gx = R.Left + rw / 2 - (gw + tw) / 2; break;
      default: gx = R.Left + 3; break;
    }
    DrawBitmap(FCanvas, gx, gy, glyph);
    x = gx + gw + 2;
  }
  if (showsText) {
    TRect tr{x, R.Top, R.Right, R.Bottom};
    // Only the text rectangle is shifted. The arrow is placed from the unchanged x, so a style's
    // adjustment does not move it.
    AdjustHeaderTextRect(tr);
    if (h->Orientation() == hoVertical) DrawVerticalText(FCanvas, tr, h->Caption(), h->MultiLine());
    else DoDrawText(FCanvas, tr, h->Caption(), h->MultiLine());
  }
  // With default drawing off, glyph and caption are still painted, but neither the arrow nor the
  // inverted focus.
  if (!FDefaultDrawing) return;
  if (Column->Sorted()) {
    Integer ax = x + tw + 19, ay = R.Top + (R.Bottom - R.Top) / 2 - 4;
    // HideArrow drops an arrow that would not fit before the right edge; otherwise it is drawn
    // regardless. Styles with sdaCustomArrow paint their own mark with the background.
    if ((ax + 8 < R.Right || !h->HideArrow()) && !StyleDisplayAttributes().Contains(sdaCustomArrow))
      DrawSortArrow(ax, ay, Column->SortKind() == skAscending);
  }
  // Inversion comes after everything else, so it flips background, caption and arrow together.
  if (Column->Focused() && StyleDisplayAttributes().Contains(sdaInvertFocus)) {
    TRect inv = Column->IsAlone() ? TRect{R.Left - 1, R.Top - 1, R.Right, R.Bottom} : TRect{R.Left, R.Top, R.Right - 1, R.Bottom};
    FCanvas->InvertRect(inv);
  }
}

void TStyleDisplay::DrawSortArrow(Integer X, Integer Y, bool Up) {
  if (!FCanvas) return;
  // With themes on the arrow is a filled grey triangle, 8 pixels wide and 4 high; without them it
  // is a two-tone outline.
  if (FEnableThemes) {
    FCanvas->Pen()->SetColor(clGrayText);
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(clGrayText);
    if (Up) FCanvas->Polygon({{X, Y + 4}, {X + 4, Y}, {X + 8, Y + 4}});
    else FCanvas->Polygon({{X, Y}, {X + 4, Y + 4}, {X + 8, Y}});
    return;
  }
  FCanvas->Pen()->SetStyle(psSolid);
  FCanvas->Pen()->SetWidth(1);
  // Each flank climbs in steps of one pixel sideways for two pixels of height. The shadow colour
  // takes the base and the left flank, the highlight the right one. The down arrow below mirrors
  // this, with the shadow on its top edge.
  if (Up) {
    FCanvas->Pen()->SetColor(clBtnShadow);
    FCanvas->Polyline({{X + 7, Y + 6}, {X, Y + 6}, {X, Y + 5}, {X + 1, Y + 5}, {X + 1, Y + 3}, {X + 2, Y + 3},
                       {X + 2, Y + 1}, {X + 3, Y + 1}, {X + 3, Y - 1}});
    FCanvas->Pen()->SetColor(clBtnHighlight);
    FCanvas->Polyline({{X + 7, Y + 5}, {X + 6, Y + 5}, {X + 6, Y + 3}, {X + 5, Y + 3}, {X + 5, Y + 1}, {X + 4, Y + 1},
                       {X + 4, Y - 1}});
  } else {
    FCanvas->Pen()->SetColor(clBtnShadow);
    FCanvas->Polyline({{X + 7, Y}, {X, Y}, {X, Y + 1}, {X + 1, Y + 1}, {X + 1, Y + 3}, {X + 2, Y + 3}, {X + 2, Y + 5},
                       {X + 3, Y + 5}, {X + 3, Y + 7}});
    FCanvas->Pen()->SetColor(clBtnHighlight);
    FCanvas->Polyline({{X + 7, Y + 1}, {X + 6, Y + 1}, {X + 6, Y + 3}, {X + 5, Y + 3}, {X + 5, Y + 5}, {X + 4, Y + 5},
                       {X + 4, Y + 7}});
  }
}

// An empty mask leaves the caption as it is. The texts before and after are joined on last, so
// they are neither parsed as a number nor run through the mask.
String TStyleDisplay::FooterText(TNxCustomColumn* Column) {
  TColumnFooter* f = Column->Footer();
  String text = f->Caption();
  if (!f->FormatMask().empty()) {
    if (f->FormatMaskKind() == mkText) {
      text = FormatMaskText(f->FormatMask(), text);
    } else {
      double v = 0;
      // A caption that is not a number counts as 0, so a numeric mask still yields a formatted
      // zero. Setting v again makes the result independent of what the failed parse left in it.
      if (!NxTryTextToFloat(text, v)) v = 0;
      try {
        text = FormatFloat(f->FormatMask(), v);
      } catch (const Exception&) {
        text = FloatToStr(v);  // an odd mask shows the plain number
      }
    }
  }
  return f->TextBefore() + text + f->TextAfter();
}

// Measures with the canvas font as it stands. DrawFooter assigns the column's font before each
// path that leads here.
void TStyleDisplay::DrawFooterContent(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  TColumnFooter* f = Column->Footer();
  String text = FooterText(Column);
  bool showsText = f->DisplayMode() != dmImageOnly;
  Integer tw = showsText ? GetWideTextWidth(FCanvas, text) : 0;
  TBitmap* glyph = f->Glyph();
  bool hasGlyph = glyph && !glyph->Empty() && f->DisplayMode() != dmTextOnly;
  Integer x;
  Integer cx = R.Left + (R.Right - R.Left) / 2;
  if (!hasGlyph) {
    switch (f->Alignment()) {
      case taRightJustify: x = R.Right - tw - Column->Padding(); break;
      case taCenter: x = cx - tw / 2; break;
      default: x = R.Left + 2; break;
    }
  } else {
    Integer gw = glyph->Width(), gh = glyph->Height();
    Integer gy = R.Top + (R.Bottom - R.Top) / 2 - gh / 2;
    Integer gx;
    switch (f->Alignment()) {
      case taRightJustify:
        // Leaves the same 31 pixels free that a sorted header keeps for its arrow.
        gx = R.Right - gw - tw - Column->Padding() - 2 - (Column->Sorted() ? 31 : 0);
        x = gx + gw + 2;
        break;
      case taCenter:
        gx = cx - (gw + tw) / 2;
        x = gx + gw + 2;
        break;
      default:
        gx = R.Left + 3;
        x = R.Left + gw + 5;
        break;
    }
    DrawBitmap(FCanvas, gx, gy, glyph);
  }
  // Long centred or right-aligned text would start left of the cell. With R.Left = 100, a width of
  // 60 and text of 100, x comes out as 80 and is raised to 100, so the ellipsis trims the end
  // instead of the start being lost.
  if (showsText) DoDrawText(FCanvas, TRect{std::max(x, R.Left), R.Top, R.Right, R.Bottom}, text, false);
}

void TStyleDisplay::DrawFooter(TNxCustomColumn* Column, TRect R, bool Grid) {
  if (!FCanvas) return;
  TColumnFooter* f = Column->Footer();
  TRect content = R;
  // The last pixel column and row are given up to the grid lines drawn below.
  if (Grid) {
    content.Right -= 1;
    content.Bottom -= 1;
  }
  if (f->DrawingOptions() != doCustomOnly) {
    FCanvas->Font()->Assign(Column->Font());
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(f->Color());
    FCanvas->FillRect(content);
  }
  if (Grid) {
    Line(R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1, clBtnFace);
    Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom + 1, clBtnFace);
  }
  // Clipping begins only after the grid lines, because the vertical one ends a pixel below R and
  // would be cut. Content and the event handler then stay within R until RestoreDC lifts the clip.
  Integer saved = FCanvas->SaveDC();
  FCanvas->IntersectClipRect(R.Left, R.Top, R.Right, R.Bottom);
  if (f->DrawingOptions() == doNormal || f->DrawingOptions() == doCustom) DrawFooterContent(Column, content);
  CallEvent(OnDraw, this, Column->Index(), content);
  FCanvas->RestoreDC(saved);
}

void TStyleDisplay::DrawInput(TNxCustomColumn* Column, TRect R, bool Grid, bool Selected, bool Focused) {
  if (!FCanvas) return;
  FCanvas->Font()->Assign(Column->Font());
  TFontStyles plain;
  FCanvas->Font()->SetStyle(plain);
  FCanvas->Brush()->SetStyle(bsSolid);
  // Input columns and unselected cells use the column's own colour with grey text. Other selected
  // cells take the highlight, or the button face without focus, unless the column itself is
  // selected, which brings back the first pair.
  if (!Selected || Column->Input()) {
    FCanvas->Font()->SetColor(clGrayText);
    FCanvas->Brush()->SetColor(Column->Color());
  } else {
    FCanvas->Font()->SetColor(clHighlightText);
    FCanvas->Brush()->SetColor(Focused ? clHighlight : clBtnFace);
    if (Column->Selected()) {
      FCanvas->Brush()->SetColor(Column->Color());
      FCanvas->Font()->SetColor(clGrayText);
    }
  }
  TRect cell = R;
  // The cell shrinks only when the highlight lines below will fill the freed edge.
  if (Selected && Grid) {
    cell.Right -= 1;
    cell.Bottom -= 1;
  }
  // FrameRect paints just a border with the brush, so the inside of an input column's cell keeps
  // what was there.
  if (Column->Input()) FCanvas->FrameRect(cell);
  else FCanvas->FillRect(cell);
  if (Selected && Grid) {
    Line(R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1, clHighlight);
    Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom + 1, clHighlight);
  }
  TRect tr{R.Left + 2, R.Top, R.Right - 1, R.Bottom - 1};
  // An empty input value is replaced by the column's InputCaption, centred whatever the column's
  // alignment.
  if (!Column->InputValue().empty())
    TGraphicsProvider::DrawTextRect(FCanvas, tr, Column->Alignment(), Column->GetInputDrawText(), FBidiMode);
  else
    TGraphicsProvider::DrawTextRect(FCanvas, tr, taCenter, Column->InputCaption(), FBidiMode);
}

// Horizontal positions count from 0 and not from R.Left, so the indicator has to sit at the left
// edge of the canvas. Selected and Highlighted are not used here; DrawIndicatorState shows them.
void TStyleDisplay::DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) {
  if (!FCanvas) return;
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->Brush()->SetColor(clBtnFace);
  FCanvas->FillRect(TRect{1, R.Top + 1, R.Right - 1, R.Bottom});
  Line(0, R.Top, 0, R.Bottom + 1, clBtnHighlight);
  // The first indicator has a full highlight along its top. Later ones have it shortened, with
  // face-coloured pixels at the ends, so that stacked rows look joined.
  if (Index < 1) {
    Line(1, R.Top, R.Right - 1, R.Top, clBtnHighlight);
  } else {
    Line(2, R.Top, R.Right - 2, R.Top, clBtnHighlight);
    FCanvas->SetPixel(1, R.Top, clBtnFace);
    FCanvas->SetPixel(R.Right - 2, R.Top, clBtnFace);
  }
  FCanvas->SetPixel(1, R.Bottom - 1, clBtnFace);
  FCanvas->SetPixel(R.Right - 2, R.Bottom - 1, clBtnFace);
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom, clBtnShadow);
  Line(2, R.Bottom - 1, R.Right - 2, R.Bottom - 1, clBtnShadow);
}

void TStyleDisplay::DrawIndicatorState(TRect R, bool Selected, bool Highlighted) {
  if (!FCanvas) return;
  if (Selected) {
    // Centres a marker 6 pixels wide and 11 high. In a box 20 by 21 at the origin l is 7 and t is
    // 5, so the triangle spans 7 to 12 across and 5 to 15 down.
    Integer l = R.Left + (R.Right - R.Left - 6) / 2, t = R.Top + (R.Bottom - R.Top - 11) / 2;
    FCanvas->Pen()->SetColor(clWindowText);
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(clWindowText);
    FCanvas->Polygon({{l, t}, {l + 5, t + 5}, {l, t + 10}});
  }
  // Done after the marker, which is therefore inverted along with the rest.
  if (Highlighted) FCanvas->InvertRect(R);
}

void TStyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->Brush()->SetColor(OwnerColor());
  FCanvas->FillRect(R);
}

// The owner's colour in every style, whatever the style's own corner box looks like.
void TStyleDisplay::DrawInactiveHeader(TRect R) { TStyleDisplay::DrawCornerBox(R, bpAlone); }

// --- the default style -------------------------------------------------------------------------

TStyleDisplayAttributes TDefaultStyleDisplay::StyleDisplayAttributes() {
  // The themed header has a pressed and a hot state of its own. The classic one looks the same
  // when focused, so it relies on the shared inversion.
  if (FEnableThemes) return {sdaHoverEnabled};
  return {sdaInvertFocus};
}

void TDefaultStyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) {
  if (FEnableThemes) PaintThemedHeader(Column, R);
  else PaintHeader(Column, R);
}

void TDefaultStyleDisplay::PaintThemedHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  // Focus wins over hover: a header with both is drawn pressed.
  int state = Column->Focused() ? HIS_PRESSED : Column->Hover() ? HIS_HOT : HIS_NORMAL;
  DrawHeaderThemePart(HP_HEADERITEM, state, R);
}

void TDefaultStyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  TColor face = Column->Header()->Color();
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->Brush()->SetColor(face);
  // The fill leaves a one-pixel border for the bevel lines, which is why some border pixels are
  // set one by one below.
  FCanvas->FillRect(TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
  TColumnLocation loc = Column->Location();
  if (loc == clAlone) {
    Frame3D(FCanvas, R, clBtnHighlight, clBtnShadow, 1);
    return;
  }
  Line(R.Left, R.Top, R.Right, R.Top, clBtnHighlight);
  if (loc == clLeftSide) {
    Line(R.Left, R.Top + 1, R.Left, R.Bottom - 1, clBtnHighlight);
  } else {
    // Edges shared with a neighbour are shortened so that the headers read as one bar. For a
    // height of 20 from 0 the highlight covers rows 2 to 17, and rows 1 and 18 get the face
    // colour, since the fill did not reach this column.
    Line(R.Left, R.Top + 2, R.Left, R.Bottom - 2, clBtnHighlight);
    FCanvas->SetPixel(R.Left, R.Top + 1, face);
    FCanvas->SetPixel(R.Left, R.Bottom - 2, face);
  }
  Line(R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, clBtnShadow);
  if (loc == clRightSide) {
    Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1, clBtnShadow);
  } else {
    Line(R.Right - 1, R.Top + 2, R.Right - 1, R.Bottom - 2, clBtnShadow);
    FCanvas->SetPixel(R.Right - 1, R.Top + 1, face);
    FCanvas->SetPixel(R.Right - 1, R.Bottom - 2, face);
  }
}

void TDefaultStyleDisplay::DrawCornerBox(TRect R, TBoxLocation Location) {
  if (!FCanvas) return;
  // A top box paints nothing and leaves the canvas as it was.
  if (Location == bpTop) return;
  if (Location == bpAlone) {
    if (FEnableThemes) DrawHeaderThemePart(HP_HEADERITEM, HIS_NORMAL, R);
    else TGraphicsProvider::DrawButton(FCanvas, R, false);
    return;
  }
  // The classic bevel.
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->Brush()->SetColor(clBtnFace);
  FCanvas->FillRect(TRect{1, R.Top + 1, R.Right - 1, R.Bottom});
  Line(0, R.Top, 0, R.Bottom, clBtnHighlight);
  Line(2, R.Top + 1, R.Right - 2, R.Top + 1, clBtnHighlight);
  FCanvas->SetPixel(1, R.Top + 1, clBtnFace);
  FCanvas->SetPixel(R.Right - 2, R.Top + 1, clBtnFace);
  // Changes only the colour and relies on the solid one-pixel pen that Line has just selected. The
  // two LineTo calls form one stroke, down the right side and back along the bottom.
  FCanvas->Pen()->SetColor(clBtnShadow);
  FCanvas->MoveTo(R.Right - 1, R.Top);
  FCanvas->LineTo(R.Right - 1, R.Bottom - 1);
  FCanvas->LineTo(R.Left - 1, R.Bottom - 1);
  Line(2, R.Top, R.Right - 2, R.Top, clBtnShadow);
  FCanvas->SetPixel(1, R.Top, clBtnFace);
  FCanvas->SetPixel(R.Right - 2, R.Top, clBtnFace);
}

void TDefaultStyleDisplay::DrawInactiveHeader(TRect R) {
  if (!FCanvas) return;
  // Without themes an inactive header is a plain area in the owner's colour, with no bevel.
  if (!FEnableThemes) {
    TStyleDisplay::DrawInactiveHeader(R);
    return;
  }
  DrawHeaderThemePart(HP_HEADERITEMLEFT, HIS_NORMAL, R);
}
