// The highlight dialog of the designer.
#include "report/designer/frxEditHighlight.h"

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits a text object's highlight on working values: the two colours are held in FFontColor and
// FBackColor, the rest in the controls, and the highlight is written only when FormHide finds
// mrOk. The form runs either as a dialog of its own or with its groups placed on another window,
// where HostControls and UnhostControls call FormShow and FormHide by hand. In both uses
// SetMemoView has to come first, and FormHide writes nothing unless a FormShow has fetched the
// highlight.
FENWIC_IMPLEMENT_CREATABLE(TfrxHighlightEditorForm, TForm)

TfrxHighlightEditorForm::TfrxHighlightEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 294, 263, 4600);
  ConditionGB = frxMakeControl<TGroupBox>(this, this, 4, 4, 286, 53);
  ConditionGB->SetCaption(res->GetTextById(4601));
  ConditionE = frxMakeControl<TfrxComboEdit>(ConditionGB, this, 12, 20, 262, 21);
  ConditionE->OnButtonClick = [this](TObject* S) { ConditionEButtonClick(S); };

  FontGB = frxMakeControl<TGroupBox>(this, this, 4, 61, 140, 161);
  FontGB->SetCaption(res->GetTextById(4602));
  BoldCB = frxMakeControl<TCheckBox>(FontGB, this, 12, 20, 120, 17);
  BoldCB->SetCaption(res->GetTextById(4605));
  ItalicCB = frxMakeControl<TCheckBox>(FontGB, this, 12, 40, 120, 17);
  ItalicCB->SetCaption(res->GetTextById(4606));
  UnderlineCB = frxMakeControl<TCheckBox>(FontGB, this, 12, 60, 120, 17);
  UnderlineCB->SetCaption(res->GetTextById(4607));
  FontColorB = frxMakeControl<TBitBtn>(FontGB, this, 12, 124, 116, 25);
  FontColorB->SetCaption(res->GetTextById(4604));
  FontColorB->OnClick = [this](TObject* S) { FontColorBClick(S); };

  BackgroundGB = frxMakeControl<TGroupBox>(this, this, 150, 61, 140, 161);
  BackgroundGB->SetCaption(res->GetTextById(4603));
  TransparentRB = frxMakeControl<TRadioButton>(BackgroundGB, this, 12, 20, 120, 17);
  TransparentRB->SetCaption(res->GetTextById(4608));
  TransparentRB->SetChecked(true);
  OtherRB = frxMakeControl<TRadioButton>(BackgroundGB, this, 12, 40, 120, 17);
  OtherRB->SetCaption(res->GetTextById(4609));
  BackColorB = frxMakeControl<TBitBtn>(BackgroundGB, this, 12, 124, 116, 25);
  BackColorB->SetCaption(res->GetTextById(4610));
  BackColorB->OnClick = [this](TObject* S) { BackColorBClick(S); };
  // Attached after the initial SetChecked and after BackColorB is made, because the handler
  // enables that button and redraws the glyphs.
  TransparentRB->OnClick = [this](TObject* S) { TransparentRBClick(S); };
  OtherRB->OnClick = [this](TObject* S) { TransparentRBClick(S); };

  // One dialog serves both colours, so each button's handler loads its own colour before Execute.
  ColorDialog = new TColorDialog(this);
  frxAddOkCancelButtons(this, 134, 232, OkB, CancelB);
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  frxFinishDesignerDialog(this);
}

TfrxHighlightEditorForm::~TfrxHighlightEditorForm() {
  // The groups may sit on a host that outlives this form for a moment.
  ConditionE->OnButtonClick = nullptr;
  // The handlers cleared here capture this; a click reaching one after the form is gone would use
  // a dead object.
  FontColorB->OnClick = nullptr;
  BackColorB->OnClick = nullptr;
  TransparentRB->OnClick = nullptr;
  OtherRB->OnClick = nullptr;
}

void TfrxHighlightEditorForm::DrawColorGlyph(TBitmap* Glyph, TColor Color) {
  Glyph->SetSize(14, 15);
  TCanvas* c = Glyph->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  // Paints the whole bitmap first, so one reused from an earlier call keeps nothing of the
  // previous colour.
  c->FillRect(Rect(0, 0, 14, 15));
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(static_cast<TColor>(0x808080));
  c->Pen()->SetWidth(1);
  if (Color == clNone) {
    c->Brush()->SetStyle(bsClear);
  } else {
    c->Brush()->SetColor(Color);
  }
  // The right and bottom edges are exclusive: the square covers rows and columns 0 to 13, and row
  // 14 stays button face. With the clear brush only the outline is drawn.
  c->Rectangle(0, 0, 14, 14);
}

// Draws both samples in the same local bitmap, so SetGlyph has to take a copy before the second
// drawing and before the bitmap goes away.
void TfrxHighlightEditorForm::UpdateGlyphs() {
  TBitmap b;
  DrawColorGlyph(&b, FFontColor);
  FontColorB->SetGlyph(&b);
  DrawColorGlyph(&b, FBackColor);
  BackColorB->SetGlyph(&b);
}

void TfrxHighlightEditorForm::FormShow(TObject*) {
  if (FMemoView) {
    // This is the view's own highlight, not a copy, which is why edits wait in the fields and
    // controls until FormHide.
    FHighlight = FMemoView->Highlight();
    FBackColor = FHighlight->Color();
    FFontColor = FHighlight->Font()->Color();
    ConditionE->SetText(FHighlight->Condition());
    const TFontStyles st = FHighlight->Font()->Style();
    BoldCB->SetChecked(st.Contains(fsBold));
    ItalicCB->SetChecked(st.Contains(fsItalic));
    UnderlineCB->SetChecked(st.Contains(fsUnderline));
  }
  // The buttons have to match the colour before TransparentRBClick runs below: with TransparentRB
  // still checked it would reset a loaded colour to clNone.
  if (FBackColor == clNone)
    TransparentRB->SetChecked(true);
  else
    OtherRB->SetChecked(true);
  UpdateGlyphs();
  TransparentRBClick(nullptr);
}

void TfrxHighlightEditorForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FMemoView || !FHighlight) return;
  FHighlight->SetCondition(ConditionE->Text());
  // Starts from the view's own font, so the highlight gets its name and size from there; style and
  // colour come from this dialog.
  TFont font;
  font.Assign(FMemoView->Font());
  // Built from an empty set that replaces the copied style, so only bold, italic and underline can
  // be in the result.
  TFontStyles st;
  if (BoldCB->Checked()) st.Include(fsBold);
  if (ItalicCB->Checked()) st.Include(fsItalic);
  if (UnderlineCB->Checked()) st.Include(fsUnderline);
  font.SetStyle(st);
  font.SetColor(FFontColor);
  FHighlight->SetFont(&font);
  FHighlight->SetColor(FBackColor);
}

void TfrxHighlightEditorForm::FontColorBClick(TObject*) {
  ColorDialog->SetColor(FFontColor);
  if (!ColorDialog->Execute()) return;
  FFontColor = ColorDialog->Color();
  UpdateGlyphs();
}

void TfrxHighlightEditorForm::BackColorBClick(TObject*) {
  // clNone is not a colour to start the dialog from, so white takes its place. FBackColor itself
  // changes only when the dialog is confirmed.
  ColorDialog->SetColor(FBackColor == clNone ? clWhite : FBackColor);
  if (!ColorDialog->Execute()) return;
  FBackColor = ColorDialog->Color();
  UpdateGlyphs();
}

// Choosing transparent drops the colour picked so far. Going back to OtherRB only enables
// BackColorB; FBackColor stays clNone until a colour is picked there.
void TfrxHighlightEditorForm::TransparentRBClick(TObject*) {
  BackColorB->SetEnabled(OtherRB->Checked());
  if (TransparentRB->Checked()) {
    FBackColor = clNone;
    UpdateGlyphs();
  }
}

void TfrxHighlightEditorForm::ConditionEButtonClick(TObject*) {
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  if (!d) return;
  const String s = d->InsertExpression(ConditionE->Text());
  // An empty return keeps the old condition.
  if (!s.empty()) ConditionE->SetText(s);
}

// Only the parent changes; the fields still point to the same controls, so loading and writing
// work as in the dialog. FormShow is called by hand because the form itself is not shown here.
void TfrxHighlightEditorForm::HostControls(TWinControl* Host) {
  ConditionGB->SetParent(Host);
  FontGB->SetParent(Host);
  BackgroundGB->SetParent(Host);
  FormShow(this);
}

// The result has to be set first, as FormHide writes only on mrOk. The groups are not moved back
// to this form.
void TfrxHighlightEditorForm::UnhostControls(TModalResult Result) {
  SetModalResult(Result);
  FormHide(this);
}
