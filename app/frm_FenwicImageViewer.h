#pragma once
// The picture viewer: one modeless form for the whole run that shows a picture at its own size
// (or, when it does not fit the screen, maximised and scaled down proportionally).
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

class TfrmFenwicImageViewer : public TForm {
  FENWIC_CLASS(TfrmFenwicImageViewer, TForm)
 public:
  explicit TfrmFenwicImageViewer(TComponent* AOwner);

  TImage* imgView;

  // Copies the picture into the view and shows the form: at the picture's size when the
  // picture exceeds the screen by at most 20 pixels each way, else maximised and stretched.
  void ShowImageViewer(TPicture* Picture);
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void imgViewDblClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TfrmFenwicImageViewer* frmFenwicImageViewer;
