#include "grid/NxEdit.h"

#include "grid/NxScrollControl.h"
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

// --- the editor ------------------------------------------------------------------------------

FENWIC_PUBLISHED(TNxCustomEdit, TCustomEdit) {
  using C = TNxCustomEdit;
  P.Prop(u"Alignment", &C::Alignment, &C::SetAlignment).Default(taLeftJustify);
  P.Prop(u"BorderStyle", &C::EditBorderStyle, &C::SetEditBorderStyle).Default(1);
  P.Prop(u"BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
  P.Prop(u"EditorUpdating", &C::EditorUpdating, &C::SetEditorUpdating).Default(false).Stored(false);
  P.Prop(u"InplaceEditor", &C::InplaceEditor, &C::SetInplaceEditor).Default(false).Stored(false);
  P.Prop(u"PreviewBorder", &C::PreviewBorder, &C::SetPreviewBorder).Default(true);
  P.Prop(u"ShowPreview", &C::ShowPreview, &C::SetShowPreview).Default(false);
  P.Prop(u"WantTabs", &C::WantTabs, &C::SetWantTabs).Default(false);
  P.Field(u"OnGlyphClick", &C::OnGlyphClick);
}

FENWIC_PUBLISHED(TNxEdit, TNxCustomEdit) {}

TNxCustomEdit::TNxCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FEditMargins = new TNxEditMargins(this);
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
    ApplyMargins();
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
  if (FGlyph) FGlyph->OnChange = nullptr;
  delete FGlyph;
  FGlyph = nullptr;
  delete FEditMargins;
  FEditMargins = nullptr;
}

void TNxCustomEdit::SetGlyph(TBitmap* Value) {
  if (Value) FGlyph->Assign(Value);
  else FGlyph->SetSize(0, 0);
  // (Assign raises the change notification; an empty assignment re-lays out too.)
  ApplyMargins();
}

void TNxCustomEdit::SetPreviewBorder(bool Value) {
  FPreviewBorder = Value;
  RefreshPreview();
}

void TNxCustomEdit::SetShowPreview(bool Value) {
  FShowPreview = Value;
  ApplyMargins();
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
  if (FShowPreview) Left = 2 * Left + 25;
  if (!FGlyph->Empty()) Left += FGlyph->Width() + 4;
}

void TNxCustomEdit::ApplyMargins() {
  Integer l = FEditMargins ? FEditMargins->Left() : 0, r = FEditMargins ? FEditMargins->Right() : 0;
  AdjustMargins(l, r);
  // The window takes each margin as 16 bits.
  FAppliedLeft = l & 0xFFFF;
  FAppliedRight = r & 0xFFFF;
  SetTextMargins(FAppliedLeft, FAppliedRight);
}

void TNxCustomEdit::RefreshPreview() { Invalidate(); }

void TNxCustomEdit::PressKey(Char Key) {
  Char k = Key;
  KeyPress(k);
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
