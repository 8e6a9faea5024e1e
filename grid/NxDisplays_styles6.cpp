// The six header styles besides the default one: Flat, Old, Office 2007, Office 2010,
// Outlook and Vista.
#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"

namespace {

void Fill(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

}  // namespace

// --- Flat --------------------------------------------------------------------------------------

void TFlatStyleDisplay::PaintHeader(TNxCustomColumn* Column, TRect R) {
  if (!FCanvas) return;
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

void TFlatStyleDisplay::DrawIndicator(TRect R, Integer, bool, bool) { DrawCornerBox(R, bpAlone); }

void TFlatStyleDisplay::DrawAreaSplitter(TRect R) {
  if (!FCanvas) return;
  Fill(FCanvas, R, clBtnFace);
}
