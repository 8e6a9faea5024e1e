#pragma once
// The picture dialog of the designer: a tool bar (Load, Copy, Paste, Clear, Cancel, OK), the
// picture centred in a scroll box and a status bar with the picture's size. The opener puts
// the picture into Image before showing the dialog and takes it from there on OK. A file or a
// clipboard content that is no readable picture shows an error box and leaves the picture as
// it was.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

class TfrxPictureEditorForm : public TForm {
  FENWIC_CLASS(TfrxPictureEditorForm, TForm)
 public:
  explicit TfrxPictureEditorForm(TComponent* AOwner);

  TToolBar* ToolBar = nullptr;
  TToolButton* LoadB = nullptr;
  TToolButton* CopyB = nullptr;
  TToolButton* PasteB = nullptr;
  TToolButton* ClearB = nullptr;
  TToolButton* SepTB = nullptr;
  TToolButton* CancelB = nullptr;
  TToolButton* OkB = nullptr;
  TScrollBox* Box = nullptr;
  TImage* Image = nullptr;
  TStatusBar* StatusBar = nullptr;
  TOpenDialog* OpenDlg = nullptr;

  // The filter of the open dialog: pictures of the six kinds, then all files.
  static String PictureFilter();

  void FormShow(TObject* Sender);
  void LoadBClick(TObject* Sender);
  void CopyBClick(TObject* Sender);
  void PasteBClick(TObject* Sender);
  void ClearBClick(TObject* Sender);
  // The status panel and the stretching after a change of the picture.
  void UpdateImage();
};
