/*
 * Shows one picture at a time in a form that is reused: ShowImageViewer copies the picture in and
 * chooses the window's size, Escape or a double click closes it, and closing drops the copy.
 */
#include "app/frm_FenwicImageViewer.h"

TfrmFenwicImageViewer* frmFenwicImageViewer = nullptr;

FENWIC_IMPLEMENT_CLASS(TfrmFenwicImageViewer, TForm)

TfrmFenwicImageViewer::TfrmFenwicImageViewer(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"frmFenwicImageViewer");
  // The caption is the same in every language.
  SetCaption(u"Просмотр изображений");
  SetColor(clBlack);
  SetPosition(poScreenCenter);
  SetClientWidth(664);
  SetClientHeight(481);
  // The form itself must see the keys for FormKeyUp to catch Escape whichever control has the
  // focus.
  SetKeyPreview(true);

  imgView = new TImage(this);
  imgView->SetName(u"imgView");
  imgView->SetParent(this);
  imgView->SetAlign(alClient);
  imgView->SetCenter(true);
  imgView->SetProportional(true);
  imgView->OnDblClick = [this](TObject* s) { imgViewDblClick(s); };

  OnKeyUp = [this](TObject* s, Word& key, TShiftState shift) { FormKeyUp(s, key, shift); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
}

void TfrmFenwicImageViewer::ShowImageViewer(TPicture* Picture) {
  SetAutoSize(false);
  imgView->Picture()->Assign(Picture);
  const Integer w = imgView->Picture()->Width(), h = imgView->Picture()->Height();
  // On a screen 1920 wide, a picture of 1940 still passes (1940 - 20 = 1920) and one of 1941 is
  // maximised; both directions must pass.
  if (w - 20 <= Screen->Width() && h - 20 <= Screen->Height()) {
    // Both branches set stretch and window state, because the previous picture may have left the
    // other mode.
    imgView->SetStretch(false);
    SetWindowState(wsNormal);
    SetClientWidth(w);
    SetClientHeight(h);
  } else {
    imgView->SetStretch(true);
    SetWindowState(wsMaximized);
  }
  Show();
}

void TfrmFenwicImageViewer::FormKeyUp(TObject*, Word& Key, TShiftState) {
  if (Key == 27) Close();
}

void TfrmFenwicImageViewer::imgViewDblClick(TObject*) { Close(); }

void TfrmFenwicImageViewer::FormClose(TObject*, TCloseAction&) { imgView->Picture()->SetGraphic(nullptr); }
