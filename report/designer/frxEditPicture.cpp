// The picture dialog of the designer.
#include "report/designer/frxEditPicture.h"

#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "report/designer/frxDialogCommon.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Builds a small modal form around one image control whose picture is its whole working state: the
// caller fills it and reads it back, and the tool button handlers copy, replace or clear it. Load
// and paste decode into a temporary picture and assign that only on success. Each handler that
// changes the picture then calls UpdateImage to refresh the size text and the stretching. OK and
// Cancel only set the modal result.
FENWIC_IMPLEMENT_CREATABLE(TfrxPictureEditorForm, TForm)

TfrxPictureEditorForm::TfrxPictureEditorForm(TComponent* AOwner) : TForm(AOwner) {
  frxSetUpDesignerDialog(this, 336, 307, 4000);
  ToolBar = frxMakeToolBar(this, this, 0, 0, 336);
  ToolBar->SetAlign(alTop);
  LoadB = frxAddToolButton(ToolBar, this, 1, 4001);
  CopyB = frxAddToolButton(ToolBar, this, 6, 4002);
  PasteB = frxAddToolButton(ToolBar, this, 7, 4003);
  ClearB = frxAddToolButton(ToolBar, this, 82, 4004);
  SepTB = frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  CancelB = frxAddToolButton(ToolBar, this, 55, 2);
  OkB = frxAddToolButton(ToolBar, this, 56, 1);
  LoadB->OnClick = [this](TObject* S) { LoadBClick(S); };
  CopyB->OnClick = [this](TObject* S) { CopyBClick(S); };
  PasteB->OnClick = [this](TObject* S) { PasteBClick(S); };
  ClearB->OnClick = [this](TObject* S) { ClearBClick(S); };
  CancelB->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  OkB->OnClick = [this](TObject*) { SetModalResult(mrOk); };
  // OK and Cancel are tool buttons: Ctrl+Return and Esc stand for them.
  frxChainKeyDown(this, [this](TObject*, Word& Key, TShiftState Shift) {
    // The shift state must be exactly Ctrl, so Ctrl+Shift+Return is not taken as OK. Setting Key
    // to 0 marks the key as used.
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
      Key = 0;
      SetModalResult(mrOk);
    } else if (Key == VK_ESCAPE && Shift.Empty()) {
      Key = 0;
      SetModalResult(mrCancel);
    }
  });

  StatusBar = new TStatusBar(this);
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  StatusBar->SetHeight(19);
  StatusBar->SetSizeGrip(false);
  // UpdateImage writes to panel 0, so this panel has to exist before the form is shown.
  StatusBar->AddPanel()->SetWidth(50);

  Box = new TScrollBox(this);
  Box->SetParent(this);
  Box->SetAlign(alClient);
  Box->SetColor(clWindow);
  Box->SetBorderStyle(bsNone);
  Image = new TImage(this);
  Image->SetParent(Box);
  // The picture control keeps its size in the middle of the box.
  const Integer w = 325, h = 241;
  // Computed once from the box's client size, which is why the box is parented and aligned first.
  // For a client width of 336 the left edge is (336 - 325) / 2 = 5.
  Image->SetBounds((Box->ClientWidth() - w) / 2, (Box->ClientHeight() - h) / 2, w, h);
  Image->SetCenter(true);

  OpenDlg = new TOpenDialog(this);
  OpenDlg->SetOptions({});
  OpenDlg->SetFilter(PictureFilter());

  OnShow = [this](TObject* S) { FormShow(S); };
  frxNameControls({{LoadB, u"LoadB"},
                   {CopyB, u"CopyB"},
                   {PasteB, u"PasteB"},
                   {ClearB, u"ClearB"},
                   {CancelB, u"CancelB"},
                   {OkB, u"OkB"},
                   {Image, u"Image"},
                   {StatusBar, u"StatusBar"}});
  frxFinishDesignerDialog(this);
}

String TfrxPictureEditorForm::PictureFilter() {
  TfrxResources* res = GetResourceTable();
  // Two pairs of label and masks, all separated by bars. The picture masks appear twice, once as
  // text for the user and once for matching, so a new kind has to be added in both places.
  return res->Get(u"ftPictures") + u" (*.bmp " + u"*.jpg " + u"*.png " + u"*.ico *.wmf *.emf)|*.bmp;" + u"*.jpg;" +
         u"*.png;" + u"*.ico;*.wmf;*.emf|" + res->Get(u"ftAllFiles") + u"|*.*";
}

void TfrxPictureEditorForm::FormShow(TObject*) { UpdateImage(); }

void TfrxPictureEditorForm::UpdateImage() {
  TPicture* p = Image->Picture();
  // No graphic and an empty graphic count as the same state; the null test has to come first.
  const bool empty = !p->Graphic() || p->Graphic()->Empty();
  if (empty) {
    StatusBar->Panels(0)->SetText(GetResourceTable()->Get(u"piEmpty"));
    Image->SetStretch(false);
  } else {
    StatusBar->Panels(0)->SetText(Format(u"%d x %d", {p->Width(), p->Height()}));
    // One side larger than the control is enough: in the 325 x 241 control a 400 x 100 picture is
    // stretched, while one of exactly 325 x 241 is not.
    Image->SetStretch(p->Width() > Image->Width() || p->Height() > Image->Height());
  }
}

void TfrxPictureEditorForm::LoadBClick(TObject*) {
  if (!OpenDlg->Execute()) return;
  // Read into a picture of its own: a file that cannot be read leaves the shown one.
  auto loaded = std::make_unique<TPicture>();
  try {
    loaded->LoadFromFile(OpenDlg->FileName());
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
    return;
  }
  Image->Picture()->Assign(loaded.get());
  UpdateImage();
}

void TfrxPictureEditorForm::CopyBClick(TObject*) {
  TPicture* p = Image->Picture();
  // Returning here keeps what the clipboard already holds when there is nothing to copy.
  if (!p->Graphic() || p->Graphic()->Empty()) return;
  Clipboard()->Assign(p);
}

void TfrxPictureEditorForm::PasteBClick(TObject*) {
  TClipboard* cb = Clipboard();
  auto pasted = std::make_unique<TPicture>();
  bool ok = false;
  // No picture format, a failed or throwing GetPicture and an empty result all leave ok false and
  // end in the same error box.
  if (cb->HasFormat(CF_BITMAP) || cb->HasFormat(CF_PICTURE)) {
    try {
      ok = cb->GetPicture(pasted.get()) && pasted->Graphic() && !pasted->Graphic()->Empty();
    } catch (const Exception&) {
      ok = false;
    }
  }
  if (!ok) {
    ShowErrorBox(GetResourceTable()->Get(u"erInvalidImg"));
    return;
  }
  Image->Picture()->Assign(pasted.get());
  UpdateImage();
}

void TfrxPictureEditorForm::ClearBClick(TObject*) {
  // Only the graphic goes; the TPicture object stays, so a later load or paste can still assign to
  // it.
  Image->Picture()->SetGraphic(nullptr);
  UpdateImage();
}
