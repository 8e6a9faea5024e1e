// Speed buttons and bitmap buttons.
#include "platform/ui/Buttons.h"

#include <QIcon>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/Controls_p.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

FENWIC_IMPLEMENT_CREATABLE(TSpeedButton, TGraphicControl)

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FColor = clBtnFace;
  SetBounds(0, 0, 23, 22);
}

// The handler captures this, so it is removed before the bitmap is destroyed along with the
// button's members.
TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The image list is not owned; forgetting it here keeps Paint from using a dead pointer.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TSpeedButton::SetGlyph(TBitmap* V) {
  if (V) FGlyph->Assign(V);
  else FGlyph->SetSize(0, 0);
  Invalidate();
}

// A group is the set of speed buttons with the same nonzero FGroupIndex on one parent. Group 0
// cannot stay down. With A down and B up, SetDown(true) on B releases A, while SetDown(false) on A
// is ignored unless FAllowAllUp is set.
void TSpeedButton::SetDown(bool V) {
  if (FGroupIndex == 0) V = false;
  if (V == FDown) return;
  if (FDown && !V && !FAllowAllUp) {
    // The last pressed button of a group stays down unless all may be up.
    bool other = false;
    if (FParent)
      for (Integer i = 0; i < FParent->ControlCount(); ++i) {
        auto* b = ObjectAs<TSpeedButton>(FParent->Controls(i));
        if (b && b != this && b->FGroupIndex == FGroupIndex && b->FDown) other = true;
      }
    if (!other) return;
  }
  FDown = V;
  FState = V ? bsExclusive : bsUp;
  if (V && FParent) {
    for (Integer i = 0; i < FParent->ControlCount(); ++i) {
      auto* b = ObjectAs<TSpeedButton>(FParent->Controls(i));
      if (b && b != this && b->FGroupIndex == FGroupIndex && b->FDown) {
        b->FDown = false;
        b->FState = bsUp;
        b->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && FEnabled) {
    FPressed = true;
    // A button already held down keeps bsExclusive while pressed.
    if (!FDown) FState = bsDown;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  bool wasPressed = FPressed;
  // Cleared before Click, so code run by the handler finds the press finished.
  FPressed = false;
  if (wasPressed && Button == mbLeft) {
    // Releasing outside cancels the click. At the initial size of 23 by 22, X must be 0..22 and Y
    // 0..21.
    bool inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
    // Reset here because SetDown is not called for group 0 and returns early when nothing changes,
    // which would leave bsDown showing.
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
    if (inside) {
      // Done before Click, so the handler sees the new down state. Without FAllowAllUp a click can
      // only press the button, not release it.
      if (FGroupIndex != 0) SetDown(FAllowAllUp ? !FDown : true);
      Click();
    }
  }
  // The click handler may have started destroying the button; the inherited handling is skipped
  // then.
  if (!IsDestroying()) TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMMouseEnter() {
  TGraphicControl::CMMouseEnter();
  FMouseInControl = true;
  // Hovering alters only the frame of a flat button, so others need no repaint.
  if (FFlat) Invalidate();
}

void TSpeedButton::CMMouseLeave() {
  TGraphicControl::CMMouseLeave();
  FMouseInControl = false;
  if (FFlat) Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  bool down = FState == bsDown || FState == bsExclusive || FDown;
  // A flat, transparent button that is up skips the fill, leaving what is behind it visible.
  if (!FFlat || !FTransparent || down) {
    c->Brush()->SetColor(down && FState == bsExclusive ? clBtnHighlight : clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  TRect fr = r;
  if (!FFlat) {
    if (down) Frame3D(c, fr, clBtnShadow, clBtnHighlight, 1);
    else Frame3D(c, fr, clBtnHighlight, clBtnShadow, 1);
  } else if (down || (FMouseInControl && FEnabled)) {
    if (down) Frame3D(c, fr, clBtnShadow, clBtnHighlight, 1);
    else Frame3D(c, fr, clBtnHighlight, clBtnShadow, 1);
  }
  // Glyph: the image list's image, else the bitmap (its first part when it holds several).
  Integer gw = 0, gh = 0;
  // An index outside the list falls back to the bitmap instead of drawing nothing.
  bool listGlyph = FImages && FImageIndex >= 0 && FImageIndex < FImages->Count();
  if (listGlyph) {
    gw = FImages->Width();
    gh = FImages->Height();
  } else if (!FGlyph->Empty()) {
    // The parts lie side by side: a 32-pixel bitmap with two glyphs gives gw 16. max guards
    // against dividing by zero.
    gw = FGlyph->Width() / std::max(1, FNumGlyphs);
    gh = FGlyph->Height();
  }
  c->Font()->Assign(FFont.get());
  String text = GetText();
  TSize ts = text.empty() ? TSize{0, 0} : c->TextExtent(text);
  Integer spacing = (gw > 0 && !text.empty()) ? FSpacing : 0;
  bool horiz = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  // Glyph, spacing and text are centred as one block. On an 80-pixel button with a 16-pixel glyph
  // on the left, spacing 4 and text 30 wide, totalW is 50, x0 is 15 and the text starts at 35.
  Integer totalW = horiz ? gw + spacing + ts.cx : std::max(gw, ts.cx);
  Integer totalH = horiz ? std::max(gh, ts.cy) : gh + spacing + ts.cy;
  Integer x0 = (FWidth - totalW) / 2, y0 = (FHeight - totalH) / 2;
  // A negative margin keeps the block centred.
  if (FMargin >= 0) {
    if (FLayout == blGlyphLeft) x0 = FMargin;
    if (FLayout == blGlyphTop) y0 = FMargin;
  }
  // Glyph and text move one pixel right and down while pressed.
  Integer off = down ? 1 : 0;
  Integer gx, gy, tx, ty;
  switch (FLayout) {
    case blGlyphLeft: gx = x0; gy = (FHeight - gh) / 2; tx = x0 + gw + spacing; ty = (FHeight - ts.cy) / 2; break;
    case blGlyphRight: tx = x0; ty = (FHeight - ts.cy) / 2; gx = x0 + ts.cx + spacing; gy = (FHeight - gh) / 2; break;
    case blGlyphTop: gx = (FWidth - gw) / 2; gy = y0; tx = (FWidth - ts.cx) / 2; ty = y0 + gh + spacing; break;
    default: tx = (FWidth - ts.cx) / 2; ty = y0; gx = (FWidth - gw) / 2; gy = y0 + ts.cy + spacing; break;
  }
  if (listGlyph) {
    FImages->Draw(c, gx + off, gy + off, FImageIndex, FEnabled);
  } else if (gw > 0) {
    // Part 1 is for disabled, part 2 for down, and part 0 serves when the bitmap has too few.
    // Disabled wins over down. With gw 16, part 2 is copied from x 32.
    Integer part = (!FEnabled && FNumGlyphs > 1) ? 1 : (down && FNumGlyphs > 2) ? 2 : 0;
    TBitmap piece;
    piece.SetPixelFormat(pf32bit);
    piece.SetSize(gw, gh);
    piece.Canvas()->CopyRect(Rect(0, 0, gw, gh), FGlyph->Canvas(), Bounds(part * gw, 0, gw, gh));
    piece.SetTransparent(true);
    c->Draw(gx + off, gy + off, &piece);
  }
  if (!text.empty()) {
    c->Brush()->SetStyle(bsClear);
    // Changes the canvas font, a copy assigned above, so the button's own FFont keeps its colour.
    if (!FEnabled) c->Font()->SetColor(clGrayText);
    c->TextOut(tx + off, ty + off, text);
  }
}

// ---------------------------------------------------------------------------------------------
// TBitBtn
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TBitBtn, TButton)

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->OnChange = [this](TObject*) { UpdateIcon(); };
}

TBitBtn::~TBitBtn() { FGlyph->OnChange = nullptr; }

void TBitBtn::SetGlyph(TBitmap* V) {
  if (V) FGlyph->Assign(V);
  UpdateIcon();
}

void TBitBtn::SetImages(TImageList* V) {
  FImages = V;
  UpdateIcon();
}

void TBitBtn::SetImageIndex(Integer V) {
  FImageIndex = V;
  UpdateIcon();
}

void TBitBtn::SetLayout(TButtonLayout V) {
  FLayout = V;
  // Qt puts the icon on the leading side, so a right-to-left direction moves it to the right.
  // Other layouts all show it on the left.
  if (auto* b = qobject_cast<QPushButton*>(WidgetOf(this)))
    b->setLayoutDirection(V == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::UpdateIcon() {
  auto* b = qobject_cast<QPushButton*>(WidgetOf(this));
  // Without a push button widget there is nothing to update; the glyph and image settings stay in
  // the fields.
  if (!b) return;
  QIcon icon;
  if (FImages && FImageIndex >= 0) {
    icon = ImageListIcon(FImages, FImageIndex);
  } else if (!FGlyph->Empty()) {
    Integer n = std::max(1, FNumGlyphs);
    QImage img = FGlyph->Image().Image;
    int w = img.width() / n;
    // Only the first part is used. ARGB32 is needed because the loop below writes pixels with zero
    // alpha.
    QImage first = img.copy(0, 0, w, img.height()).convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel is the transparent colour of glyph bitmaps.
    QRgb key = first.pixel(0, first.height() - 1);
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x)
        if (first.pixel(x, y) == key) first.setPixel(x, y, qRgba(0, 0, 0, 0));
    icon = QIcon(QPixmap::fromImage(first));
    // Sets the icon size to the glyph's own, since Qt would otherwise shrink a glyph larger than
    // its default icon size.
    b->setIconSize(QSize(w, img.height()));
  }
  b->setIcon(icon);
}

void TBitBtn::SetKind(TBitBtnKind V) {
  FKind = V;
  struct KindInfo {
    const char16_t* Caption;
    TModalResult Result;
  };
  // Indexed directly by the kind, so the order must match TBitBtnKind.
  static const KindInfo kinds[] = {
      {u"", mrNone},        {u"OK", mrOk},          {u"Cancel", mrCancel}, {u"&Help", mrNone},
      {u"&Yes", mrYes},     {u"&No", mrNo},         {u"&Close", mrNone},   {u"Abort", mrAbort},
      {u"&Retry", mrRetry}, {u"&Ignore", mrIgnore}, {u"&All", mrAll},
  };
  // A custom button keeps its present caption, result and handler.
  if (V == bkCustom) return;
  SetCaption(kinds[V].Caption);
  SetModalResult(kinds[V].Result);
  if (V == bkOK || V == bkYes) SetDefault(true);
  if (V == bkCancel || V == bkNo) SetCancel(true);
  if (V == bkClose) {
    // Replaces any OnClick set earlier. The handler keeps the handle rather than this and looks
    // the button up at click time, doing nothing if it no longer resolves to a TBitBtn.
    THandle32 h = Handle();
    OnClick = [h](TObject*) {
      auto* self = ObjectAs<TBitBtn>(TObject::FromHandle(h));
      if (self)
        if (TCustomForm* f = ::GetParentForm(self)) f->Close();
    };
  }
}
