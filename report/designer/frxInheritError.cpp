/*
 * Builds a small dialog with a warning picture, a message and two exclusive choices, deleting or
 * renaming. The constructor draws the picture once into an image list, and PaintBoxPaint copies it
 * from there at each repaint. Nothing is deleted or renamed here: the choice is only held in the
 * radio buttons.
 */
#include "report/designer/frxInheritError.h"

#include "report/engine/frxMirror.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxInheritErrorForm, TForm)

namespace {
// The window's picture: a warning sign, 32 x 32.
void DrawWarning(TCanvas* c) {
  // Fuchsia marks the transparent area and must match the mask colour given to AddMasked.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 0, 32, 32));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clYellow);
  const TPoint tri[] = {Point(16, 2), Point(30, 29), Point(2, 29)};
  c->Polygon(tri, 3);
  c->Brush()->SetColor(clBlack);
  // Right and bottom edges are exclusive, so the bar covers columns 15 to 17.
  c->FillRect(Rect(15, 10, 18, 21));
  c->FillRect(Rect(15, 23, 18, 26));
}
}  // namespace

TfrxInheritErrorForm::TfrxInheritErrorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDialog(this, 256, 152, res->GetTextById(6000));

  ImageList1 = new TImageList(this);
  ImageList1->SetSize(32, 32);
  {
    TBitmap bmp;
    bmp.SetSize(32, 32);
    DrawWarning(bmp.Canvas());
    ImageList1->AddMasked(&bmp, clFuchsia);
  }

  PaintBox1 = new TPaintBox(this);
  PaintBox1->SetParent(this);
  PaintBox1->SetBounds(8, 8, 32, 32);
  PaintBox1->OnPaint = [this](TObject* Sender) { PaintBoxPaint(Sender); };

  MessageL = new TLabel(this);
  MessageL->SetParent(this);
  MessageL->SetBounds(48, 8, 200, 40);
  MessageL->SetWordWrap(true);
  MessageL->SetCaption(res->GetTextById(6001));

  DeleteRB = new TRadioButton(this);
  DeleteRB->SetParent(this);
  DeleteRB->SetBounds(48, 56, 200, 17);
  DeleteRB->SetCaption(res->GetTextById(6002));

  RenameRB = new TRadioButton(this);
  RenameRB->SetParent(this);
  RenameRB->SetBounds(48, 80, 200, 17);
  RenameRB->SetCaption(res->GetTextById(6003));
  DeleteRB->SetChecked(true);

  frxAddOkCancelButtons(this, 92, 118, OkB, CancelB);

  // The reading direction is set first because UseRightToLeftAlignment depends on it.
  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

void TfrxInheritErrorForm::PaintBoxPaint(TObject*) {
  TCanvas* c = PaintBox1->Canvas();
  // The background is filled first, since the masked parts of the picture leave it showing.
  c->Brush()->SetColor(PaintBox1->Color());
  c->FillRect(Rect(0, 0, PaintBox1->Width(), PaintBox1->Height()));
  if (ImageList1->Count() > 0) ImageList1->Draw(c, 0, 0, 0);
}

