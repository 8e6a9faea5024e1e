// The HTML export's options dialog and ShowModal.
#include "report/export/frxExportHTML.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Builds the options form in code and runs it for the export filter. ShowModal copies the filter's
// fields into the controls, shows the form, and on OK copies them back before asking for the file
// name. The picture list is tied to the filter only by item positions, so the constructor and
// ShowModal have to agree on their order.
FENWIC_PUBLISHED(TfrxHTMLExportDialog, TForm) {}

TfrxHTMLExportDialog::TfrxHTMLExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 290, 302, res->GetTextById(8200));

  Range.Create(this, 4, 4, 282);

  GroupQuality = new TGroupBox(this);
  GroupQuality->SetParent(this);
  GroupQuality->SetBounds(4, 138, 282, 108);
  GroupQuality->SetCaption(res->GetTextById(8));
  // Makes one check box inside GroupQuality, so L and T count from the group's corner; the calls
  // below fill two columns, at 12 and 146.
  auto check = [&](Integer L, Integer T, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(GroupQuality);
    cb->SetBounds(L, T, 128, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  StylesCB = check(12, 20, 8202);
  PicsSameCB = check(12, 40, 8204);
  FixWidthCB = check(12, 60, 8205);
  NavigatorCB = check(146, 20, 8206);
  MultipageCB = check(146, 40, 8207);
  BackgrCB = check(146, 60, 8209);
  PicturesL = new TLabel(this);
  PicturesL->SetParent(GroupQuality);
  PicturesL->SetBounds(12, 84, 120, 13);
  PicturesL->SetCaption(res->GetTextById(8203));
  PFormatCB = new TComboBox(this);
  PFormatCB->SetParent(GroupQuality);
  PFormatCB->SetBounds(146, 80, 124, 21);
  PFormatCB->SetStyle(csDropDownList);
  // Position 0 means no pictures; ShowModal reads 1, 2 and 3 as JPEG, BMP and GIF, so a new entry
  // must be added there too.
  PFormatCB->Items()->Add(res->GetTextById(8313));
  PFormatCB->Items()->Add(u"JPEG");
  PFormatCB->Items()->Add(u"BMP");
  PFormatCB->Items()->Add(u"GIF");

  OpenAfterCB = new TCheckBox(this);
  OpenAfterCB->SetParent(this);
  OpenAfterCB->SetBounds(12, 252, 270, 17);
  OpenAfterCB->SetCaption(res->GetTextById(8201));

  frxAddOkCancelButtons(this, 128, 272, OkB, CancelB);
  SaveDialog1 = new TSaveDialog(this);
  // Comes last because mirroring needs the controls already created and placed.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

TModalResult TfrxHTMLExport::ShowModal() {
  // Output to a stream needs no file name, so the options stay as the caller set them.
  if (Stream()) return mrOk;
  TfrxHTMLExportDialog dialog(nullptr);
  const bool slave = SlaveExport();
  dialog.OpenAfterCB->SetVisible(!slave);
  dialog.MultipageCB->SetEnabled(!slave);
  dialog.BackgrCB->SetEnabled(!slave);
  dialog.NavigatorCB->SetEnabled(!slave);
  dialog.PicsSameCB->SetEnabled(!slave);
  // Set before the controls are loaded, so the disabled boxes show these values and OK stores them
  // again. They stay in the filter even if the dialog is cancelled.
  if (slave) {
    FOpenAfterExport = false;
    FExportPictures = true;
    FPicsInSameFolder = true;
    FNavigator = false;
    FMultipage = false;
    FBackground = false;
  }
  frxPrepareExportSaveDialog(dialog.SaveDialog1, this);
  dialog.StylesCB->SetChecked(FExportStyles);
  dialog.PicsSameCB->SetChecked(FPicsInSameFolder);
  dialog.OpenAfterCB->SetChecked(FOpenAfterExport);
  dialog.FixWidthCB->SetChecked(FFixedWidth);
  dialog.NavigatorCB->SetChecked(FNavigator);
  dialog.MultipageCB->SetChecked(FMultipage);
  dialog.BackgrCB->SetChecked(FBackground);
  // A type without its own entry, such as gpPNG, shows as JPEG, and OK then stores gpJPG.
  Integer item = 1;
  if (!FExportPictures)
    item = 0;
  else if (FPictureType == gpBMP)
    item = 2;
  else if (FPictureType == gpGIF)
    item = 3;
  dialog.PFormatCB->SetItemIndex(item);
  dialog.Range.Load(this);

  TModalResult result = dialog.ShowModal();
  if (result == mrOk) {
    dialog.Range.Store(this);
    FExportStyles = dialog.StylesCB->Checked();
    FPicsInSameFolder = dialog.PicsSameCB->Checked();
    FOpenAfterExport = dialog.OpenAfterCB->Checked();
    FFixedWidth = dialog.FixWidthCB->Checked();
    FMultipage = dialog.MultipageCB->Checked();
    FNavigator = dialog.NavigatorCB->Checked();
    FBackground = dialog.BackgrCB->Checked();
    const Integer chosen = dialog.PFormatCB->ItemIndex();
    FExportPictures = chosen > 0;
    FPictureType = chosen == 1 ? gpJPG : chosen == 2 ? gpBMP : chosen == 3 ? gpGIF : gpPNG;
    // Cancelling here turns the result into mrCancel, but the options stored above remain.
    if (!slave && !frxExecuteExportSaveDialog(dialog.SaveDialog1, this)) result = mrCancel;
  }
  return result;
}
