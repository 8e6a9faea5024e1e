// The six header styles besides the default one: Flat, Old, Office 2007, Office 2010,
// Outlook and Vista.
#include <algorithm>
#include <utility>

#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// Sets the brush style as well as the colour, because a brush left clear by earlier drawing would
// fill nothing. R.Right and R.Bottom themselves lie outside the fill.
void Fill(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

}  // namespace

// --- Flat --------------------------------------------------------------------------------------

void TFlatStyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  // The fill covers all of R, so the two lines have to follow it. Nothing here or in the style's
  // attributes looks at focus, so a pressed header looks like any other.
  Fill(FCanvas, R, Column->Header()->Color());
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom, clGrayText);
  Line(R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, clGrayText);
}

void TFlatStyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) { PaintHeader(Column, R); }

void TFlatStyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  Fill(FCanvas, R, clBtnFace);
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom, clGrayText);
  Line(R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, clGrayText);
}

// Index and row state play no part, so each row gets the same box.
void TFlatStyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) { DrawCornerBox(R, bpAlone); }

void TFlatStyleDisplay::DrawAreaSplitter(TRect R) {
  if (!FCanvas) return;
  Fill(FCanvas, R, clBtnFace);
}

// --- Old ---------------------------------------------------------------------------------------

void TOldStyleDisplay::DrawHeaderBackground(TNxCustomColumn*, TRect R) {
  if (!FCanvas) return;
  // The column's own header colour is not used, and the pressed look comes later from the
  // sdaInvertFocus step in DrawHeaderContent.
  TGraphicsProvider::DrawButton(FCanvas, R, true);
}

void TOldStyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  TGraphicsProvider::DrawButton(FCanvas, R, true);
}

void TOldStyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) {
  if (!FCanvas) return;
  // Fills first, since the frame lies on the outermost pixels of the same rectangle.
  Fill(FCanvas, R, clBtnFace);
  Frame3D(FCanvas, R, clBtnHighlight, clWindowFrame, 1);
}

// --- Office 2007 and 2010 ------------------------------------------------------------------------

namespace {

// These are element numbers for SchemeColor, not pixel sizes or colours; pass them through
// SchemeColor before use.
constexpr Integer OfficeOuterLine = 2, OfficeTop2010 = 6, OfficeBottom2010 = 7, OfficeSeparator = 10,
                  OfficeFace = 11;

// Leaves the pen selected and its position at X2, Y2, which PaintOfficeBox uses to carry on the
// stroke.
void SchemeLine(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Element) {
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetColor(SchemeColor(Element));
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

// The gradient (reversed for a pressed header), then the right edge: an inset separator between
// columns, a full-height outer line after the last one; the outer line along the bottom.
void PaintOfficeHeader(TCanvas* Canvas, TNxCustomColumn* Column, const TRect& R, TColor Top, TColor Bottom) {
  // Top and Bottom are copies, so the swap ends with this header.
  if (Column->Focused()) std::swap(Top, Bottom);
  FillVertGradient(Canvas, R, Top, Bottom);
  TColumnLocation loc = Column->Location();
  // With R from 0 to 20 in height the separator covers rows 2 to 16, clear of both edges. A
  // right-hand or lone column takes the other branch.
  if (loc == clLeftSide || loc == clMiddle) SchemeLine(Canvas, R.Right - 1, R.Top + 2, R.Right - 1, R.Bottom - 3, OfficeSeparator);
  else SchemeLine(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1, OfficeOuterLine);
  SchemeLine(Canvas, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, OfficeOuterLine);
}

void PaintOfficeBox(TCanvas* Canvas, const TRect& R, TColor Top, TColor Bottom) {
  FillVertGradient(Canvas, R, Top, Bottom);
  SchemeLine(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1, OfficeOuterLine);
  // Carries on from the bottom right corner with the pen SchemeLine left behind. This stroke also
  // paints the corner pixel, which the first line stops short of, and ends on R.Left.
  Canvas->LineTo(R.Left - 1, R.Bottom - 1);
}

}  // namespace

void TOfficeBoxCache::Draw(TCanvas* Canvas, const TRect& R, TColor ATop, TColor ABottom) {
  const Integer w = R.Right - R.Left, h = R.Bottom - R.Top;
  // An empty rectangle leaves before the bitmap is touched, so the cached box survives.
  if (w <= 0 || h <= 0) return;
  // Boxes are small; a large one (a splitter-like corner, a stretched test rectangle) is not
  // worth a bitmap.
  if (w > 256 || h > 256) {
    PaintOfficeBox(Canvas, R, ATop, ABottom);
    return;
  }
  // The cache holds a single box, so alternating sizes or colours repaint it each time. It starts
  // out 0 by 0, which no size reaching this test can match, so the first call paints it whatever
  // the initial colours are.
  if (Box.Width() != w || Box.Height() != h || Top != ATop || Bottom != ABottom) {
    Box.SetSize(w, h);
    // Painted at the origin rather than at R, so rows of equal size can share the box wherever
    // they stand.
    PaintOfficeBox(Box.Canvas(), TRect{0, 0, w, h}, ATop, ABottom);
    Top = ATop;
    Bottom = ABottom;
  }
  Canvas->Draw(R.Left, R.Top, &Box);
}

void TOffice2007StyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  PaintOfficeHeader(FCanvas, Column, R, clWhite, SchemeColor(OfficeFace));
}

void TOffice2007StyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) { PaintHeader(Column, R); }

void TOffice2007StyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  // Corner boxes and indicators share this one cache, so a corner of another size than the rows
  // makes the next indicator paint the box again.
  FBox.Draw(FCanvas, R, clWhite, SchemeColor(OfficeFace));
}

void TOffice2007StyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) { DrawCornerBox(R, bpAlone); }

void TOffice2007StyleDisplay::DrawAreaSplitter(TRect R) {
  if (!FCanvas) return;
  Fill(FCanvas, R, SchemeColor(OfficeFace));
}

void TOffice2010StyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  // Both ends of the gradient come from the scheme here, where the 2007 style starts from plain
  // white. A focused column gets them reversed.
  PaintOfficeHeader(FCanvas, Column, R, SchemeColor(OfficeTop2010), SchemeColor(OfficeBottom2010));
}

void TOffice2010StyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) { PaintHeader(Column, R); }

void TOffice2010StyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  FBox.Draw(FCanvas, R, SchemeColor(OfficeTop2010), SchemeColor(OfficeBottom2010));
}

void TOffice2010StyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) { DrawCornerBox(R, bpAlone); }

void TOffice2010StyleDisplay::DrawAreaSplitter(TRect R) {
  if (!FCanvas) return;
  // The splitter is a flat fill in the same scheme element as in the 2007 style, not in this
  // style's gradient colours.
  Fill(FCanvas, R, SchemeColor(OfficeFace));
}

// The same filled triangle with themes on or off.
void TOffice2010StyleDisplay::DrawSortArrow(Integer X, Integer Y, bool Up) {
  if (!FCanvas) return;
  FCanvas->Pen()->SetStyle(psSolid);
  FCanvas->Pen()->SetWidth(1);
  FCanvas->Pen()->SetColor(clBlack);
  FCanvas->Brush()->SetStyle(bsSolid);
  // TColor keeps blue in the high byte and red in the low one, so the hex digits read in reverse
  // of the RGB notation.
  FCanvas->Brush()->SetColor(static_cast<TColor>(0x00B5ACA5));  // RGB #A5ACB5
  if (Up) FCanvas->Polygon({{X, Y + 4}, {X + 4, Y}, {X + 8, Y + 4}});
  else FCanvas->Polygon({{X, Y}, {X + 4, Y + 4}, {X + 8, Y}});
}

// --- Outlook -----------------------------------------------------------------------------------

// Three lines across the bottom, the shadow blended in more strongly on each.
void TOutlookStyleDisplay::BottomLines(const TRect& R, TColor Face) {
  // The three lines fill the rows from R.Bottom - 3 to R.Bottom - 1. Face fills stop above this
  // band, and AdjustHeaderTextRect keeps captions out of it.
  Line(R.Left, R.Bottom - 3, R.Right, R.Bottom - 3, Blend(clBtnShadow, Face, 50));
  Line(R.Left, R.Bottom - 2, R.Right, R.Bottom - 2, Blend(clBtnShadow, Face, 100));
  Line(R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, Blend(clBtnShadow, Face, 150));
}

void TOutlookStyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  TColor face = Column->Header()->Color();
  Fill(FCanvas, TRect{R.Left, R.Top, R.Right, R.Bottom - 3}, face);
  TColumnLocation loc = Column->Location();
  // Sides that touch a neighbour are drawn shorter. For a height of 20 from 0 the inner line
  // covers rows 2 to 15, while an outer left one covers 0 to 16, down to the band.
  if (loc == clMiddle || loc == clRightSide) Line(R.Left, R.Top + 2, R.Left, R.Bottom - 4, clBtnHighlight);
  else Line(R.Left, R.Top, R.Left, R.Bottom - 3, clBtnHighlight);
  if (loc == clLeftSide || loc == clMiddle) Line(R.Right - 1, R.Top + 2, R.Right - 1, R.Bottom - 4, clBtnShadow);
  else Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1, clBtnShadow);
  // Has to come last: the outer right edge runs down into the band, and these lines paint over
  // that part.
  BottomLines(R, face);
}

void TOutlookStyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) { PaintHeader(Column, R); }

void TOutlookStyleDisplay::DrawCornerBox(TRect R, TBoxLocation) {
  if (!FCanvas) return;
  Fill(FCanvas, TRect{R.Left, R.Top, R.Right, R.Bottom - 3}, clBtnFace);
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom - 3, clBtnShadow);
  BottomLines(R, clBtnFace);
}

void TOutlookStyleDisplay::DrawAreaSplitter(TRect R) {
  if (!FCanvas) return;
  TGraphicsProvider::DrawButton(FCanvas, R, false);
}

// --- Vista -------------------------------------------------------------------------------------

namespace {

constexpr TColor VistaFace = static_cast<TColor>(0x00F0F0F0);    // RGB #F0F0F0
constexpr TColor VistaSorted = static_cast<TColor>(0x00F0DCAF);  // RGB #AFDCF0

}  // namespace

void TVistaStyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
  // Leaves one pixel column on each side for the white and grey lines drawn at the end.
  TRect inner{R.Left + 1, R.Top, R.Right - 1, R.Bottom};
  if (!Column->Sorted()) {
    Fill(FCanvas, inner, VistaFace);
  } else {
    // The gradient is 6 rows high, or less in a shorter header. At a height of 22 it takes rows 0
    // to 5 and white fills rows 6 to 21.
    TRect top{inner.Left, inner.Top, inner.Right, std::min(inner.Top + 6, inner.Bottom)};
    FillVertGradient(FCanvas, top, VistaSorted, clWhite);
    if (top.Bottom < inner.Bottom) Fill(FCanvas, TRect{inner.Left, top.Bottom, inner.Right, inner.Bottom}, clWhite);
    // Centres a triangle 6 wide and 3 high on the top edge: for a header from 0 to 100, x is 47
    // and the tip lies at 50. White shows up only against the gradient, so the triangle must be
    // drawn after it.
    Integer x = R.Left + (R.Right - R.Left) / 2 - 3, y = R.Top;
    FCanvas->Pen()->SetStyle(psSolid);
    FCanvas->Pen()->SetWidth(1);
    FCanvas->Pen()->SetColor(clWhite);
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(clWhite);
    if (Column->SortKind() == skAscending) FCanvas->Polygon({{x + 3, y}, {x + 6, y + 3}, {x, y + 3}});
    else FCanvas->Polygon({{x, y}, {x + 3, y + 3}, {x + 6, y}});
  }
  Line(R.Left, R.Top, R.Left, R.Bottom, clWhite);
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom, clBtnFace);
}

void TVistaStyleDisplay::DrawHeaderBackground(TNxCustomColumn* Column, TRect R) { PaintHeader(Column, R); }

void TVistaStyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) {
  if (!FCanvas) return;
  // Has no lines above or below, so the indicators of adjoining rows run together into one strip.
  Fill(FCanvas, TRect{R.Left + 1, R.Top, R.Right - 1, R.Bottom}, VistaFace);
  Line(R.Left, R.Top, R.Left, R.Bottom, clWhite);
  Line(R.Right - 1, R.Top, R.Right - 1, R.Bottom, clBtnFace);
}
