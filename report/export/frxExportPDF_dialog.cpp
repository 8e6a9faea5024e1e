// The PDF export's options dialog and ShowModal: four tabs (export settings with the page
// range, document information, security, viewer preferences), then the save dialog.
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Builds the PDF export form in code, fills it from an export object and writes the user's choices
// back once the form closes with OK. ShowModal drives the sequence: it settles a few defaults on
// the export, constructs the dialog, calls Load, runs the form, then copies the controls into the
// export's fields. The close query set up in the constructor stands between OK and that copy,
// holding the form open while the page ranges or passwords do not convert. A settings change
// therefore reaches the export only after both checks pass.
FENWIC_PUBLISHED(TfrxPDFExportDialog, TForm) {}

TfrxPDFExportDialog::TfrxPDFExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 294, 351, res->GetTextById(8700));

  PageControl1 = new TPageControl(this);
  PageControl1->SetParent(this);
  PageControl1->SetBounds(4, 4, 285, 301);
  // Tabs appear in the order of these calls. The page control is the sheet's parent, so SetParent
  // is not called.
  auto tab = [&](Integer Id) {
    auto* t = new TTabSheet(this);
    t->SetPageControl(PageControl1);
    t->SetCaption(res->GetTextById(Id));
    return t;
  };
  ExportPage = tab(107);
  InfoPage = tab(8972);
  SecurityPage = tab(8962);
  ViewerPage = tab(8981);

  auto group = [&](TWinControl* Parent, Integer Top, Integer Height, Integer Id) {
    auto* g = new TGroupBox(this);
    g->SetParent(Parent);
    g->SetBounds(4, Top, 269, Height);
    g->SetCaption(res->GetTextById(Id));
    return g;
  };
  auto check = [&](TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(Parent);
    cb->SetBounds(Left, Top, Width, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };

  // Export.
  Range.Create(this, 4, 4, 269);
  // Create was handed the form, so the finished group box is moved onto the Export tab here.
  Range.GroupPageRange->SetParent(ExportPage);
  // Positions are fixed pixels: this group ends at 136 + 110 = 246, which leaves a 6 pixel gap
  // above OpenCB at 252. A taller group means moving what lies below it.
  GroupQuality = group(ExportPage, 136, 110, 8);
  CompressedCB = check(GroupQuality, 12, 20, 120, 8701);
  EmbeddedCB = check(GroupQuality, 12, 40, 120, 8702);
  PrintOptCB = check(GroupQuality, 12, 60, 120, 8703);
  OutlineCB = check(GroupQuality, 140, 20, 120, 8704);
  BackgrCB = check(GroupQuality, 140, 40, 120, 8705);
  Label2 = new TLabel(this);
  Label2->SetParent(GroupQuality);
  Label2->SetBounds(12, 85, 100, 13);
  Label2->SetCaption(u"JPEG Quality");
  Quality = new TEdit(this);
  Quality->SetParent(GroupQuality);
  Quality->SetBounds(140, 82, 50, 21);
  Quality->SetText(u"100");
  // Whole numbers only.
  Quality->OnKeyPress = [](TObject*, Char& Key) {
    // Setting Key to 0 swallows the character: '7' passes, '-' is dropped. Backspace also arrives
    // as a key press, so it has to be let through or typed digits could not be erased.
    if (!(Key >= u'0' && Key <= u'9') && Key != Char(VK_BACK)) Key = 0;
  };
  OpenCB = check(ExportPage, 8, 252, 250, 8706);

  // Information.
  DocInfoGB = group(InfoPage, 4, 200, 8971);
  // L and E are references to the form's own pointers, so each call fills in two members. Rows are
  // 28 pixels apart; row 5 puts its edit at 20 + 140 = 160, ending at 181 inside the 200 pixel
  // group. The label sits 3 pixels lower to line up with the edit's text.
  auto field = [&](Integer Row, Integer Id, TLabel*& L, TEdit*& E) {
    L = new TLabel(this);
    L->SetParent(DocInfoGB);
    L->SetBounds(12, 23 + Row * 28, 70, 13);
    L->SetCaption(res->GetTextById(Id));
    E = new TEdit(this);
    E->SetParent(DocInfoGB);
    E->SetBounds(88, 20 + Row * 28, 169, 21);
  };
  field(0, 8973, TitleL, TitleE);
  field(1, 8974, AuthorL, AuthorE);
  field(2, 8975, SubjectL, SubjectE);
  field(3, 8976, KeywordsL, KeywordsE);
  field(4, 8977, CreatorL, CreatorE);
  field(5, 8978, ProducerL, ProducerE);

  // Security.
  SecGB = group(SecurityPage, 4, 80, 8979);
  auto pass = [&](Integer Row, Integer Id, TLabel*& L, TEdit*& E) {
    L = new TLabel(this);
    L->SetParent(SecGB);
    L->SetBounds(12, 23 + Row * 28, 110, 13);
    L->SetCaption(res->GetTextById(Id));
    E = new TEdit(this);
    E->SetParent(SecGB);
    E->SetBounds(128, 20 + Row * 28, 129, 21);
    E->SetPasswordChar(u'*');
  };
  pass(0, 8964, OwnPassL, OwnPassE);
  pass(1, 8965, UserPassL, UserPassE);
  PermGB = group(SecurityPage, 90, 106, 8980);
  PrintCB = check(PermGB, 12, 20, 245, 8966);
  ModCB = check(PermGB, 12, 40, 245, 8967);
  CopyCB = check(PermGB, 12, 60, 245, 8968);
  AnnotCB = check(PermGB, 12, 80, 245, 8969);

  // Viewer.
  ViewerGB = group(ViewerPage, 4, 146, 8982);
  HideToolbarCB = check(ViewerGB, 12, 20, 245, 8983);
  HideMenubarCB = check(ViewerGB, 12, 40, 245, 8984);
  HideWindowUICB = check(ViewerGB, 12, 60, 245, 8985);
  FitWindowCB = check(ViewerGB, 12, 80, 245, 8986);
  CenterWindowCB = check(ViewerGB, 12, 100, 245, 8987);
  PrintScalingCB = check(ViewerGB, 12, 120, 245, 8988);

  frxAddOkCancelButtons(this, 132, 318, OkB, CancelB);
  SaveDialog1 = new TSaveDialog(this);
  PageControl1->SetActivePage(ExportPage);

  // Only OK is validated; any other result closes the form whatever the fields hold. Clearing
  // CanClose keeps the form open with its input intact. Page numbers come first and return early,
  // so one error is shown at a time.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() != mrOk) return;
    String message;
    if (!PageNumbersValid(message)) {
      CanClose = false;
      // The tab is switched before focus is set, because an edit on a hidden tab cannot take
      // focus.
      PageControl1->SetActivePage(ExportPage);
      ShowErrorBox(message);
      if (Range.PageNumbersE->CanFocus()) Range.PageNumbersE->SetFocus();
      return;
    }
    if (!PasswordsValid(message)) {
      CanClose = false;
      PageControl1->SetActivePage(SecurityPage);
      ShowErrorBox(message);
    }
  };

  // Mirroring comes last, since it needs the controls already created and placed.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

bool TfrxPDFExportDialog::PasswordsValid(String& Message) const {
  try {
    // The converted text is discarded; the call is made only for the exception it throws on a
    // password it cannot convert. ShowModal repeats the same conversion to store the result.
    frxPDFPasswordToAnsi(OwnPassE->Text());
    frxPDFPasswordToAnsi(UserPassE->Text());
  } catch (const Exception& e) {
    Message = e.Message();
    return false;
  }
  return true;
}

bool TfrxPDFExportDialog::PageNumbersValid(String& Message) const {
  // The edit's text matters only while its radio button is selected, so leftover text there does
  // not block OK.
  if (!Range.PageNumbersRB->Checked()) return true;
  try {
    // The count of pages only bounds ranges and fills an open end: any count checks the form.
    TStringList pages;
    ExpandPageRanges(Range.PageNumbersE->Text(), &pages, 1);
  } catch (const Exception& e) {
    Message = e.Message() + u"\r\n" + GetResourceTable()->GetTextById(9);
    return false;
  }
  return true;
}

// Expects FOutline to be settled already. ShowModal holds the reverse assignments, so an option
// added here needs its counterpart there.
void TfrxPDFExportDialog::Load(TfrxPDFExport* F) {
  Range.Load(F);
  CompressedCB->SetChecked(F->Compressed());
  EmbeddedCB->SetChecked(F->EmbeddedFonts());
  PrintOptCB->SetChecked(F->PrintOptimized());
  OutlineCB->SetChecked(F->Outline());
  // With the outline off, the box is unchecked and disabled: the user can drop an outline but not
  // request one.
  OutlineCB->SetEnabled(F->Outline());
  BackgrCB->SetChecked(F->Background());
  OpenCB->SetChecked(F->OpenAfterExport());
  TitleE->SetText(F->Title());
  AuthorE->SetText(F->Author());
  SubjectE->SetText(F->Subject());
  KeywordsE->SetText(F->Keywords());
  CreatorE->SetText(F->Creator());
  ProducerE->SetText(F->Producer());
  OwnPassE->SetText(AnsiToString(F->OwnerPassword()));
  UserPassE->SetText(AnsiToString(F->UserPassword()));
  PrintCB->SetChecked(F->ProtectionFlags().Contains(ePrint));
  ModCB->SetChecked(F->ProtectionFlags().Contains(eModify));
  CopyCB->SetChecked(F->ProtectionFlags().Contains(eCopy));
  AnnotCB->SetChecked(F->ProtectionFlags().Contains(eAnnot));
  HideToolbarCB->SetChecked(F->HideToolbar());
  HideMenubarCB->SetChecked(F->HideMenubar());
  HideWindowUICB->SetChecked(F->HideWindowUI());
  FitWindowCB->SetChecked(F->FitWindow());
  CenterWindowCB->SetChecked(F->CenterWindow());
  PrintScalingCB->SetChecked(F->PrintScaling());
}

TModalResult TfrxPDFExport::ShowModal() {
  // Done before the stream check so that an export without a dialog also gets a default title. A
  // title already set is kept.
  if (FTitle.empty() && Report()) FTitle = Report()->ReportOptions()->FName;
  // With a stream as target there is no file to choose, so the dialog is skipped and the export's
  // settings stand.
  if (Stream()) return mrOk;
  FOutline = Report() ? Report()->PreviewOptions()->FOutlineVisible : true;

  TfrxPDFExportDialog dialog(nullptr);
  if (SlaveExport()) {
    dialog.OpenCB->SetVisible(false);
    // Cleared before Load, so the hidden box is loaded unchecked.
    FOpenAfterExport = false;
  }
  frxPrepareExportSaveDialog(dialog.SaveDialog1, this);

  dialog.Load(this);

  TModalResult result = dialog.ShowModal();
  if (result != mrOk) return result;

  // The close query has already converted these same texts, so a password that fails does not get
  // this far.
  FOwnerPassword = frxPDFPasswordToAnsi(dialog.OwnPassE->Text());
  FUserPassword = frxPDFPasswordToAnsi(dialog.UserPassE->Text());
  // The set is rebuilt from the boxes, so unticking one withdraws its permission: Print and Copy
  // ticked give ePrint and eCopy alone.
  TfrxPDFEncBits flags;
  if (dialog.PrintCB->Checked()) flags.Include(ePrint);
  if (dialog.ModCB->Checked()) flags.Include(eModify);
  if (dialog.CopyCB->Checked()) flags.Include(eCopy);
  if (dialog.AnnotCB->Checked()) flags.Include(eAnnot);
  SetProtectionFlags(flags);
  dialog.Range.Store(this);
  FCompressed = dialog.CompressedCB->Checked();
  FEmbedded = dialog.EmbeddedCB->Checked();
  FPrintOptimized = dialog.PrintOptCB->Checked();
  FOutline = dialog.OutlineCB->Checked();
  FBackground = dialog.BackgrCB->Checked();
  FOpenAfterExport = dialog.OpenCB->Checked() && !SlaveExport();
  // Text that is not a number, such as an emptied field, leaves FQuality as it was.
  FQuality = StrToIntDef(Trim(dialog.Quality->Text()), FQuality);
  FTitle = dialog.TitleE->Text();
  FAuthor = dialog.AuthorE->Text();
  FSubject = dialog.SubjectE->Text();
  FKeywords = dialog.KeywordsE->Text();
  FCreator = dialog.CreatorE->Text();
  FProducer = dialog.ProducerE->Text();
  FHideToolbar = dialog.HideToolbarCB->Checked();
  FHideMenubar = dialog.HideMenubarCB->Checked();
  FHideWindowUI = dialog.HideWindowUICB->Checked();
  FFitWindow = dialog.FitWindowCB->Checked();
  FCenterWindow = dialog.CenterWindowCB->Checked();
  FPrintScaling = dialog.PrintScalingCB->Checked();

  // A slave export asks for no file name. Cancelling the save dialog turns the result into
  // mrCancel, but the settings stored above remain on the export.
  if (!SlaveExport() && !frxExecuteExportSaveDialog(dialog.SaveDialog1, this)) result = mrCancel;
  return result;
}
