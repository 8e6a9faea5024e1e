/*
 * Implements the grid's single-line editor together with its text margins and the small child
 * window that shows a glyph and a preview square. Changes to the glyph, preview, border width or
 * margins lead to ApplyMargins, which works out the text margins afresh from the current state,
 * while PlaceEditInfo sizes and shows the child window. Typed values are held only as text: the
 * getters convert it and the setters format into it. TNxEdit adds the strip that selects all text,
 * the border band and the themed frame.
 */
#include "grid/NxEdit.h"

#include "grid/NxScrollControl.h"
#include "grid/NxSharedCommon.h"
#include "grid/NxThemesSupport.h"
#include "platform/rtl/Math.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"

// --- margins -----------------------------------------------------------------------------------

FENWIC_PUBLISHED(TNxEditMargins, TPersistent) {
  using C = TNxEditMargins;
  P.Prop(u"Left", &C::Left, &C::SetLeft).Default(0);
  P.Prop(u"Right", &C::Right, &C::SetRight).Default(0);
}

void TNxEditMargins::Assign(const TObject* Source) {
  if (auto* m = SourceAs<TNxEditMargins>(Source)) {
    // Both fields are written directly rather than through the setters, so the owner lays out its
    // margins once for the pair.
    FLeft = m->FLeft;
    FRight = m->FRight;
    if (FOwner) FOwner->ApplyMargins();
    return;
  }
  TPersistent::Assign(Source);
}

void TNxEditMargins::SetLeft(Integer Value) {
  FLeft = Value;
  if (FOwner) FOwner->ApplyMargins();
}

void TNxEditMargins::SetRight(Integer Value) {
  FRight = Value;
  if (FOwner) FOwner->ApplyMargins();
}

// --- the info window ---------------------------------------------------------------------------

FENWIC_IMPLEMENT_CLASS(TNxEditInfo, TCustomControl)

TNxEditInfo::TNxEditInfo(TNxCustomEdit* AOwner) : TCustomControl(AOwner), FOwner(AOwner) {
  // Stays hidden until PlaceEditInfo finds a glyph or a preview to show.
  SetVisible(false);
  SetParent(AOwner);
}

void TNxEditInfo::Paint() {
  TCanvas* c = Canvas();
  TBitmap* glyph = FOwner->Glyph();
  Integer w = 0;
  c->Brush()->SetColor(FOwner->Color());
  c->FillRect(ClientRect());
  if (!glyph->Empty()) {
    // Centres the glyph vertically: a client height of 20 and a glyph of 16 give 10 - 8 = 2. A
    // glyph taller than the window gets a negative top and loses rows at both ends.
    Integer top = static_cast<Integer>(Round(ClientHeight() / 2.0 - glyph->Height() / 2.0));
    TGraphicsProvider::DrawGlyph(c, 0, top, glyph);
    w = glyph->Width() + 2;
  }
  if (FOwner->ShowPreview()) {
    TRect r{w, 0, w + 20, ClientHeight()};
    if (FOwner->PreviewBorder()) {
      c->Brush()->SetColor(static_cast<TColor>(0x808080));
      c->FrameRect(r);
      // The frame takes the outermost pixel on each side, so the drawing code gets an 18 pixel
      // wide area inside the 20 pixel one and cannot paint over the frame.
      r.Left += 1;
      r.Top += 1;
      r.Right -= 1;
      r.Bottom -= 1;
    }
    FOwner->DrawPreview(c, r);
  }
}

void TNxEditInfo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  FOwner->InfoMouseDown(Button, Shift, X, Y);
  TBitmap* glyph = FOwner->Glyph();
  // The hit area is as wide as the glyph but as high as the window, so a press above or below a
  // short glyph counts too.
  if (!glyph->Empty() && X >= 0 && X < glyph->Width() && Y >= 0 && Y < ClientHeight() && FOwner->OnGlyphClick)
    FOwner->OnGlyphClick(FOwner);
}

// --- the editor ------------------------------------------------------------------------------

FENWIC_PUBLISHED(TNxCustomEdit, TCustomEdit) {
  using C = TNxCustomEdit;
  P.Prop(u"Alignment", &C::Alignment, &C::SetAlignment).Default(taLeftJustify);
  P.Prop(u"BorderStyle", &C::EditBorderStyle, &C::SetEditBorderStyle).Default(1);
  P.Prop(u"BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
  // Stored(false) on this and the next property keeps the state of a running edit out of the saved
  // form.
  P.Prop(u"EditorUpdating", &C::EditorUpdating, &C::SetEditorUpdating).Default(false).Stored(false);
  P.Prop(u"InplaceEditor", &C::InplaceEditor, &C::SetInplaceEditor).Default(false).Stored(false);
  P.Prop(u"PreviewBorder", &C::PreviewBorder, &C::SetPreviewBorder).Default(true);
  P.Prop(u"ShowPreview", &C::ShowPreview, &C::SetShowPreview).Default(false);
  P.Prop(u"WantTabs", &C::WantTabs, &C::SetWantTabs).Default(false);
  P.Field(u"OnGlyphClick", &C::OnGlyphClick);
}

FENWIC_PUBLISHED(TNxEdit, TNxCustomEdit) {}

TNxCustomEdit::TNxCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FCanvas = new TCanvas;
  FEditInfo = new TNxEditInfo(this);
  FEditMargins = new TNxEditMargins(this);
  // ApplyMargins and PlaceEditInfo read FGlyph without a null test, so it must exist before the
  // setters further down can lead to either of them.
  FGlyph = new TBitmap;
  FGlyph->OnChange = [this](TObject*) {
    // Setting the transparency changes the glyph again: that change is no new glyph.
    if (FGlyphChanging) return;
    FGlyphChanging = true;
    // The bottom-left pixel is the glyph's transparent colour.
    if (!FGlyph->Empty()) {
      FGlyph->SetTransparentColor(FGlyph->Canvas()->Pixel(0, FGlyph->Height() - 1));
      FGlyph->SetTransparent(true);
    }
    FGlyphChanging = false;
    // Laying out from the handler covers changes made directly on Glyph() as well as those that
    // come through SetGlyph.
    ApplyMargins();
    PlaceEditInfo();
  };
  SetAlignment(taLeftJustify);
  SetBorderStyle(bsSingle);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), 121, 20);
  RegisterGridCursor(crReversedArrow, u"REVERSEDARROW", crArrow);
}

TNxCustomEdit::~TNxCustomEdit() {
  // The handler goes first: a change raised while the bitmap is being deleted would otherwise lay
  // out an editor that is half gone.
  if (FGlyph) FGlyph->OnChange = nullptr;
  delete FGlyph;
  FGlyph = nullptr;
  delete FEditMargins;
  FEditMargins = nullptr;
  delete FEditInfo;
  FEditInfo = nullptr;
  delete FCanvas;
  FCanvas = nullptr;
}

void TNxCustomEdit::CMEnabledChanged() {
  TCustomEdit::CMEnabledChanged();
  for (Integer i = 0; i < ComponentCount(); ++i)
    if (auto* c = ObjectAs<TControl>(Components(i))) c->Invalidate();
}

void TNxCustomEdit::SetBorderWidth(Integer Value) {
  // The base class stores the width first because ApplyMargins reads it back through
  // BorderWidth().
  TCustomEdit::SetBorderWidth(Value);
  ApplyMargins();
  Invalidate();
}

void TNxCustomEdit::PlaceEditInfo() {
  if (!FEditInfo || IsDestroying()) return;
  // A 16 pixel glyph gives a window 20 wide, or 40 with the preview square. With neither, the
  // width is 0 and the window is hidden.
  Integer w = FGlyph->Empty() ? 0 : FGlyph->Width() + 4;
  FEditInfo->SetBounds(0, 0, FShowPreview ? w + 20 : w, ClientHeight());
  FEditInfo->SetVisible(FShowPreview || !FGlyph->Empty());
  FEditInfo->Invalidate();
}

void TNxCustomEdit::WMSize() {
  TCustomEdit::WMSize();
  PlaceEditInfo();
}

void TNxCustomEdit::WMSetFocus() {
  TCustomEdit::WMSetFocus();
  if (FEditInfo && FEditInfo->Visible()) FEditInfo->Invalidate();
}

void TNxCustomEdit::WMKillFocus() {
  TCustomEdit::WMKillFocus();
  if (FEditInfo && FEditInfo->Visible()) FEditInfo->Invalidate();
}

void TNxCustomEdit::SetGlyph(TBitmap* Value) {
  // The content goes into the editor's own bitmap and the caller's pointer is not kept; null
  // empties the glyph.
  if (Value) FGlyph->Assign(Value);
  else FGlyph->SetSize(0, 0);
  // (Assign raises the change notification; an empty assignment re-lays out too.)
  ApplyMargins();
}

void TNxCustomEdit::SetPreviewBorder(bool Value) {
  FPreviewBorder = Value;
  // The border lies inside the preview square, so no margin changes and repainting the info window
  // is enough.
  RefreshPreview();
}

void TNxCustomEdit::SetShowPreview(bool Value) {
  FShowPreview = Value;
  ApplyMargins();
  PlaceEditInfo();
  Invalidate();
}

bool TNxCustomEdit::GetAsBoolean() { return StrToBool(GetText()); }

TDateTime TNxCustomEdit::GetAsDateTime() {
  String t = GetText();
  return t.empty() ? TDateTime(0) : StrToDateTime(t);
}

double TNxCustomEdit::GetAsFloat() {
  String t = GetText();
  return t.empty() ? 0.0 : static_cast<double>(StrToFloat(t));
}

Integer TNxCustomEdit::GetAsInteger() {
  String t = GetText();
  return t.empty() ? 0 : StrToInt(t);
}

String TNxCustomEdit::GetAsString() { return GetText(); }

// The typed setters here all pass through the virtual SetAsString, so a descendant that overrides
// it sees every one of these writes. The true argument asks for words instead of digits.
void TNxCustomEdit::SetAsBoolean(bool Value) { SetAsString(BoolToStr(Value, true)); }
void TNxCustomEdit::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }
void TNxCustomEdit::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }
void TNxCustomEdit::SetAsInteger(Integer Value) { SetAsString(IntToStr(Value)); }
void TNxCustomEdit::SetAsString(const String& Value) { SetText(Value); }

TRect TNxCustomEdit::GetPreviewRect() {
  TRect r = ClientRect();
  Integer g = FGlyph->Empty() ? 0 : FGlyph->Width() + 4;
  r.Left = g;
  r.Right = g + 20;
  return r;
}

void TNxCustomEdit::DrawPreview(TCanvas* Canvas, const TRect& Rect) {
  if (OnCustomPreviewDraw) OnCustomPreviewDraw(this, Rect);
}

void TNxCustomEdit::AdjustMargins(Integer& Left, Integer& Right) {
  // The configured left margin counts once, the preview square adds its 25 pixels.
  if (FShowPreview) Left = Left + 25;
  // With a configured left margin of 3, a preview and a 16 pixel glyph, the result is 3 + 25 + 20
  // = 48. The right margin is left as it came.
  if (!FGlyph->Empty()) Left += FGlyph->Width() + 4;
}

void TNxCustomEdit::ApplyMargins() {
  // Starts from the configured margins on each call, never from the applied ones, so repeated
  // calls do not add up.
  Integer l = FEditMargins ? FEditMargins->Left() : 0, r = FEditMargins ? FEditMargins->Right() : 0;
  AdjustMargins(l, r);
  // The border-width band is painted over the window's edge: the text keeps clear of it.
  if (BorderWidth() > 0) {
    l += BorderWidth();
    r += BorderWidth();
  }
  // The window takes each margin as 16 bits.
  FAppliedLeft = l & 0xFFFF;
  FAppliedRight = r & 0xFFFF;
  SetTextMargins(FAppliedLeft, FAppliedRight);
}

void TNxCustomEdit::RefreshPreview() {
  if (FEditInfo) FEditInfo->Invalidate();
}

void TNxCustomEdit::PressKey(Char Key) {
  Char k = Key;
  KeyPress(k);
  // KeyPress may change the character or set it to zero, so the test looks at k, not Key. Control
  // characters insert nothing, and a handler may have begun to destroy the editor.
  if (k >= u' ' && !IsDestroying()) SetSelText(String(1, k));
}

Integer TNxCustomEdit::WMGetDlgCode() {
  Integer code = TCustomEdit::WMGetDlgCode() | DLGC_WANTARROWS;
  if (FWantTabs) code |= DLGC_WANTTAB;
  else code &= ~DLGC_WANTTAB;
  return code;
}

void TNxEdit::SetAsString(const String& Value) { SetText(Value); }

void TNxEdit::BeginEditing() { SetSelStart(static_cast<Integer>(GetText().size())); }

bool TNxEdit::InSelectStrip(Integer X) const {
  TNxEditInfo* info = EditInfo();
  // With the info window hidden the strip is just X 0 and 1; with one 20 pixels wide at the left
  // edge it runs from 0 to 21.
  Integer right = info && info->Visible() ? info->Left() + info->Width() : 0;
  return X >= 0 && X < right + 2;
}

void TNxEdit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TNxCustomEdit::MouseMove(Shift, X, Y);
  TCursor c = InSelectStrip(X) ? NxCursor(crReversedArrow) : crDefault;
  if (Cursor() != c) SetCursor(c);
}

void TNxEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TNxCustomEdit::MouseDown(Button, Shift, X, Y);
  if (!InSelectStrip(X)) return;
  SelectAll();
  // The edit's own press handling places the caret after this: the selection is made again
  // once the press is through.
  PostCall([this] { SelectAll(); });
}

void TNxEdit::WMSize() {
  TNxCustomEdit::WMSize();
  ApplyMargins();
}

void TNxEdit::CMFontChanged() {
  TNxCustomEdit::CMFontChanged();
  // Runs after the base class has handled the new font, so the editor's margins are the last ones
  // applied.
  ApplyMargins();
}

void TNxEdit::PaintAfterEdit(TCanvas* Canvas) {
  FPaintCanvas = Canvas;
  // Clears FPaintCanvas on every way out, an exception included, so that Canvas() never hands out
  // a paint canvas after its paint has ended.
  struct Reset {
    TCanvas*& C;
    ~Reset() { C = nullptr; }
  } reset{FPaintCanvas};
  if (BorderWidth() > 0) {
    TRect r{0, 0, Width(), Height()};
    // The loop shrinks the rectangle before it draws, so the start is set one step early. With a
    // single border the first frame lies 2 pixels in, clear of the border; without one it lies on
    // the outermost pixel.
    Integer d = BorderStyle() == bsSingle ? 1 : -1;
    r = TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
    Canvas->Brush()->SetColor(Color());
    Canvas->Brush()->SetStyle(bsSolid);
    for (Integer i = 0; i < BorderWidth(); ++i) {
      r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      // A band wider than a small editor stops here instead of drawing inverted rectangles.
      if (r.Right <= r.Left || r.Bottom <= r.Top) break;
      Canvas->FrameRect(r);
    }
  }
  if (!IsDefaultBackground()) DrawCustomBackground();
}

void TNxEdit::WMNCPaint(TCanvas* Canvas) {
  TNxCustomEdit::WMNCPaint(Canvas);
  if (BorderStyle() != bsSingle || !ThemesAvailable()) return;
  TRect r{0, 0, Width(), Height()};
  Integer saved = Canvas->SaveDC();
  // Only the outer 2 pixels stay open to the themed drawing, which would otherwise cover the text.
  // RestoreDC lifts the exclusion again.
  Canvas->ExcludeClipRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  DrawThemedBackground(this, Canvas, r, 0, EP_EDITTEXT, u"edit");
  Canvas->RestoreDC(saved);
}

void TNxEdit::CMTextChanged() {
  TNxCustomEdit::CMTextChanged();
  TextChanged();
}
