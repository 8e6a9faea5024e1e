/*
 * Draws and measures a grid cell's text according to its column's settings. A display works on
 * state set beforehand: the canvas, the cell's rectangle and the value fields. Painting asks the
 * column for its draw text, then turns the column's alignment, wrapping and reading order into
 * DrawText flags; measuring takes the same path through the flags, so both wrap alike. Without a
 * canvas the drawing helpers do nothing and the measured size is zero.
 */
#include "grid/NxDisplays.h"

#include "platform/rtl/Math.h"

FENWIC_IMPLEMENT_CLASS(TVirtualColElement, TPersistent)
FENWIC_IMPLEMENT_CLASS(TColumnDisplay, TVirtualColElement)
FENWIC_IMPLEMENT_CLASS(TColumnPlay, TVirtualColElement)
FENWIC_IMPLEMENT_CREATABLE(TTextColumnDisplay, TColumnDisplay)
FENWIC_IMPLEMENT_CREATABLE(TIncrementColumnDisplay, TColumnDisplay)

TVirtualColElement::TVirtualColElement(TComponent* AColumn) : FColumn(ObjectAs<TNxCustomColumn>(AColumn)) {}

TRect TColumnDisplay::GetContentRect() {
  TRect r = ClientRect;
  r.Left += 2;
  r.Right -= 2;
  return r;
}

// Rect is in-out: for text that may span lines its top can move, because DrawText honours
// DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
void TColumnDisplay::GetTextFormat(const String& Text, TRect& Rect, bool Drawing, Cardinal& Flags) {
  Flags = DT_NOPREFIX;
  if (!FColumn) {
    Flags |= DT_SINGLELINE;
    return;
  }
  if (FColumn->BiDiMode() != bdLeftToRight) Flags |= DT_RTLREADING;
  switch (FColumn->Alignment()) {
    case taRightJustify: Flags |= DT_RIGHT; break;
    case taCenter: Flags |= DT_CENTER; break;
    default: break;
  }
  switch (FColumn->VerticalAlignment()) {
    case taAlignBottom: Flags |= DT_BOTTOM; break;
    case taVerticalCenter: Flags |= DT_VCENTER; break;
    default: break;
  }
  switch (FColumn->WrapKind()) {
    // Ellipsis flags are left out when measuring, so the size is that of the untrimmed text.
    case wkEllipsis: if (Drawing) Flags |= DT_END_ELLIPSIS; break;
    case wkPathEllipsis: if (Drawing) Flags |= DT_PATH_ELLIPSIS; break;
    case wkWordWrap: Flags |= DT_WORDBREAK | DT_EDITCONTROL; break;
    default: break;
  }
  if (FColumn->WrapKind() != wkWordWrap && !FColumn->GetDisplayOptions().Contains(doMultiLine)) {
    Flags |= DT_SINGLELINE;
    return;
  }
  if (FColumn->VerticalAlignment() != taAlignTop) AlignTextRect(Text, Rect, Flags);
}

// Measures in a copy, since DT_CALCRECT overwrites the rectangle it is given. With Rect from 10 to
// 50 and text 20 high, the top becomes 30 for bottom alignment and 20 for centring. FColumn must
// be set.
void TColumnDisplay::AlignTextRect(const String& Text, TRect& Rect, Cardinal Flags) {
  if (!Canvas) return;
  TRect r = Rect;
  Canvas->DrawText(Text, r, Flags | DT_CALCRECT);
  Integer h = r.Bottom - r.Top;
  if (FColumn->VerticalAlignment() == taAlignBottom) Rect.Top = Rect.Bottom - h;
  else if (FColumn->VerticalAlignment() == taVerticalCenter)
    Rect.Top = Rect.Top + static_cast<Integer>(Round(((Rect.Bottom - Rect.Top) - h) / 2.0L));
}

void TColumnDisplay::DrawContentText(const String& Text, TRect Rect) {
  if (!Canvas) return;
  // A clear brush keeps the text from painting over the cell's background.
  Canvas->Brush()->SetStyle(bsClear);
  Cardinal flags = 0;
  GetTextFormat(Text, Rect, true, flags);
  Canvas->DrawText(Text, Rect, flags);
  Canvas->Brush()->SetStyle(bsSolid);
}

void TColumnDisplay::DrawHintMark() {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(clRed);
  Canvas->Brush()->SetColor(clRed);
  TPoint pts[3] = {{ClientRect.Right - 5, ClientRect.Top},
                   {ClientRect.Right - 1, ClientRect.Top},
                   {ClientRect.Right - 1, ClientRect.Top + 4}};
  Canvas->Polygon(pts, 3);
}

TSize TColumnDisplay::GetTextSize() {
  if (!Canvas) return TSize{0, 0};
  TRect r = GetContentRect();
  Cardinal flags = 0;
  GetTextFormat(AsString, r, false, flags);
  flags |= DT_CALCRECT | DT_NOCLIP;
  Canvas->DrawText(AsString, r, flags);
  return TSize{r.Right - r.Left, r.Bottom - r.Top};
}

void TColumnDisplay::PaintBackground(TColor CellColor, bool ClientCell) {
  if (!Canvas) return;
  Canvas->Brush()->SetColor(CellColor);
  if (ClientCell) Canvas->FillRect(ClientRect);
  else Canvas->FrameRect(ClientRect);
}

void TColumnPlay::Show() {
  if (!FColumn) return;
  TColumnDisplay* d = FColumn->Display();
  if (!d) return;
  // The value must be copied before painting, because the column's display does the drawing, not
  // this object.
  AsBoolean = d->AsBoolean;
  d->Paint();
}

// Both painters show the column's draw text (texts before and after, the password character)
// rather than the raw value.
void TTextColumnDisplay::Paint() {
  TCellInfo info;
  info.AsString = AsString;
  DrawContentText(FColumn ? FColumn->GetDrawText(info) : AsString, GetContentRect());
}

void TIncrementColumnDisplay::Paint() {
  TCellInfo info;
  info.AsInteger = AsInteger;
  // Widened before adding, so 2147483647 gives 2147483648 instead of overflowing.
  DrawContentText(FColumn ? FColumn->GetDrawText(info) : IntToStr(Int64(AsInteger) + 1), GetContentRect());
}

TSize TIncrementColumnDisplay::GetTextSize() {
  String saved = AsString;
  // The inherited measurement reads AsString, so the number stands in for it during the call and
  // the old text is put back afterwards.
  AsString = IntToStr(Int64(AsInteger) + 1);
  TSize s = TColumnDisplay::GetTextSize();
  AsString = saved;
  return s;
}
