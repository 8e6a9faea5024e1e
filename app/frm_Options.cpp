/*
 * Lets the user choose between the default database place and a named file. Each time the form is
 * shown, FormShow sets the choice from the stored options; the radio buttons then switch the file
 * name controls on or off, and only OK calls SaveOptions. The menu opens the form modally, and
 * start-up in main.cpp opens it modelessly when the configured file is not found. The database is
 * opened during start-up, which reads the stored path there.
 */
#include "app/frm_Options.h"

#include "app/uLang.h"
#include "app/uSaveSettings.h"
#include "platform/rtl/FileUtils.h"

TfrmOptionsFenwic* frmOptionsFenwic = nullptr;

FENWIC_IMPLEMENT_CLASS(TfrmOptionsFenwic, TForm)

TfrmOptionsFenwic::TfrmOptionsFenwic(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"frmOptionsFenwic");
  SetCaption(u"Options");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(447);
  SetClientHeight(202);

  gbDatabase = new TGroupBox(this);
  gbDatabase->SetName(u"gbDatabase");
  gbDatabase->SetParent(this);
  gbDatabase->SetCaption(u"Database");
  gbDatabase->SetBounds(8, 8, 431, 150);

  rbAppFolder = new TRadioButton(this);
  rbAppFolder->SetName(u"rbAppFolder");
  rbAppFolder->SetParent(gbDatabase);
  rbAppFolder->SetCaption(u"Save the database file in the folder with the application.");
  rbAppFolder->SetBounds(12, 22, 405, 19);
  rbAppFolder->OnClick = [this](TObject* s) { rbAppFolderClick(s); };

  rbDBFilename = new TRadioButton(this);
  rbDBFilename->SetName(u"rbDBFilename");
  rbDBFilename->SetParent(gbDatabase);
  rbDBFilename->SetCaption(u"Specify the filename of the database.");
  rbDBFilename->SetBounds(12, 48, 405, 19);
  rbDBFilename->OnClick = [this](TObject* s) { rbDBFilenameClick(s); };

  edFileName = new TEdit(this);
  edFileName->SetName(u"edFileName");
  edFileName->SetParent(gbDatabase);
  edFileName->SetText(String());
  edFileName->SetBounds(28, 74, 364, 23);

  bOpenFile = new TSpeedButton(this);
  bOpenFile->SetName(u"bOpenFile");
  bOpenFile->SetParent(gbDatabase);
  bOpenFile->SetCaption(u"...");
  bOpenFile->SetBounds(394, 74, 23, 23);
  bOpenFile->OnClick = [this](TObject* s) { bOpenFileClick(s); };

  lbPath = new TLabel(this);
  lbPath->SetName(u"lbPath");
  lbPath->SetParent(gbDatabase);
  lbPath->SetAutoSize(false);
  lbPath->SetAlignment(taCenter);
  lbPath->SetWordWrap(true);
  lbPath->Font()->SetColor(clBtnShadow);
  lbPath->SetBounds(12, 106, 405, 36);
  lbPath->SetCaption(u"The database may also lie in a network folder (example: " + NetworkPathExample + u")");

  bOK = new TButton(this);
  bOK->SetName(u"bOK");
  bOK->SetParent(this);
  bOK->SetCaption(u"OK");
  bOK->SetBounds(276, 168, 75, 25);
  // Enter presses OK, while Escape presses the Cancel button below.
  bOK->SetDefault(true);
  bOK->OnClick = [this](TObject* s) { bOKClick(s); };

  bCancel = new TButton(this);
  bCancel->SetName(u"bCancel");
  bCancel->SetParent(this);
  bCancel->SetCaption(u"Cancel");
  bCancel->SetBounds(364, 168, 75, 25);
  bCancel->SetCancel(true);
  bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName(u"OpenDialog");

  OnShow = [this](TObject* s) { FormShow(s); };
}

// An empty stored path means the application folder; any other path selects the file option and is
// shown in the edit.
void TfrmOptionsFenwic::FormShow(TObject*) {
  // The same form is shown repeatedly, so the controls are first put in the state of the
  // application folder choice, which the else branch relies on.
  edFileName->SetEnabled(false);
  bOpenFile->SetEnabled(false);
  String path;
  LoadOptions(path);
  if (!path.empty()) {
    edFileName->SetEnabled(true);
    bOpenFile->SetEnabled(true);
    rbDBFilename->SetChecked(true);
    edFileName->SetText(path);
  } else {
    rbAppFolder->SetChecked(true);
  }
}

// Only disables the file name controls; text already entered stays and is there again when the
// user switches back.
void TfrmOptionsFenwic::rbAppFolderClick(TObject*) {
  edFileName->SetEnabled(false);
  bOpenFile->SetEnabled(false);
}

void TfrmOptionsFenwic::rbDBFilenameClick(TObject*) {
  edFileName->SetEnabled(true);
  bOpenFile->SetEnabled(true);
}

void TfrmOptionsFenwic::bOpenFileClick(TObject*) {
  // A cancelled dialog or a name that does not exist leaves the edit as it was. The name is stored
  // in full, so it does not depend on the current folder at a later start. A path typed straight
  // into the edit does not pass through this check; OpenDatabase tests it for existence at
  // start-up.
  if (OpenDialog->Execute() && FileExists(OpenDialog->FileName()))
    edFileName->SetText(ExpandFileName(OpenDialog->FileName()));
}

void TfrmOptionsFenwic::bOKClick(TObject*) {
  // Saving comes before closing, while the controls still hold the user's choice.
  SaveOptions();
  Close();
}

// Closes without SaveOptions, so the stored options stay as they were.
void TfrmOptionsFenwic::bCancelClick(TObject*) { Close(); }
