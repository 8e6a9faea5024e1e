#pragma once
// The options form: where the database file lives (the application folder, or a file the
// user names, possibly in a network folder).
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrmOptionsFenwic : public TForm {
  FENWIC_CLASS(TfrmOptionsFenwic, TForm)
 public:
  explicit TfrmOptionsFenwic(TComponent* AOwner);

  TGroupBox* gbDatabase;
  TRadioButton* rbAppFolder;
  TRadioButton* rbDBFilename;
  TEdit* edFileName;
  TSpeedButton* bOpenFile;
  TLabel* lbPath;
  TButton* bOK;
  TButton* bCancel;
  TOpenDialog* OpenDialog;

  void FormShow(TObject* Sender);
  void bOpenFileClick(TObject* Sender);
  void rbAppFolderClick(TObject* Sender);
  void rbDBFilenameClick(TObject* Sender);
  void bOKClick(TObject* Sender);
  void bCancelClick(TObject* Sender);
};

extern TfrmOptionsFenwic* frmOptionsFenwic;
