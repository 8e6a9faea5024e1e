// The report settings dialog of the designer.
#include "report/designer/frxEditReport.h"

#include <initializer_list>
#include <vector>
#include <utility>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditReportData.h"
#include "report/designer/frxEditStyle.h"
#include "report/designer/frxEditVar.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Shows a report's print, engine, inheritance and description settings on three tabs and writes
// them back when the form closes with OK. The constructor takes the report from the owning
// designer and builds the controls, FormShow copies the settings into them, OkBClick validates and
// sets the modal result, and FormHide does the writing. FTemplates and the icon view are filled
// together, because each view item carries the index of its path in FTemplates. The functions at
// the end register and unregister the designer's dialog classes from one shared list.
FENWIC_IMPLEMENT_CREATABLE(TfrxReportEditorForm, TForm)

namespace {
String Txt(Integer Id) { return GetResourceTable()->GetTextById(Id); }

TLabel* MakeLabel(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width, const String& Caption) {
  TLabel* l = frxMakeControl<TLabel>(Parent, Owner, Left, Top, Width, 13);
  l->SetCaption(Caption);
  return l;
}

// Sheets join the page control in the order of the calls, which therefore is the order of the
// tabs.
TTabSheet* MakeTab(TPageControl* Pages, TComponent* Owner, Integer Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetPageControl(Pages);
  t->SetCaption(Txt(Caption));
  return t;
}
}  // namespace

TfrxReportEditorForm::TfrxReportEditorForm(TComponent* AOwner)
    : TForm(AOwner), FTemplates(std::make_unique<TStringList>()) {
  // When no designer is found FReport stays null, and FormShow and FormHide then return without
  // doing anything.
  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) FReport = d->Report();
  // Set before the first filling, so that paths added later are put in order and the indexes kept
  // in the icon view refer to that sorted order.
  FTemplates->SetSorted(true);
  frxSetUpDesignerDialog(this, 414, 371, 4700);
  TComponent* const O = this;

  PageControl = frxMakeControl<TPageControl>(this, O, 4, 4, 406, 330);
  GeneralTS = MakeTab(PageControl, O, 4701);
  InheritTS = MakeTab(PageControl, O, 4728);
  DescriptionTS = MakeTab(PageControl, O, 4709);

  // General
  ReportSettingsL = frxMakeControl<TGroupBox>(GeneralTS, O, 8, 4, 382, 176);
  ReportSettingsL->SetCaption(Txt(4702));
  PrintersLB = frxMakeControl<TListBox>(ReportSettingsL, O, 10, 18, 362, 116);
  PrintersLB->SetStyle(lbOwnerDrawFixed);
  // Fixed owner-drawn rows do not take their height from the font, so it is chosen here: 19 at 120
  // pixels per inch, 16 at 96 or when there is no Screen.
  PrintersLB->SetItemHeight(Screen && Screen->PixelsPerInch() > 96 ? 19 : 16);
  CopiesL = MakeLabel(ReportSettingsL, O, 12, 146, 64, Txt(4703));
  CopiesE = frxMakeControl<TEdit>(ReportSettingsL, O, 80, 142, 50, 21);
  CollateCB = frxMakeControl<TCheckBox>(ReportSettingsL, O, 150, 144, 220, 17);
  CollateCB->SetCaption(Txt(4706));
  GeneralL = frxMakeControl<TGroupBox>(GeneralTS, O, 8, 186, 382, 106);
  GeneralL->SetCaption(Txt(4704));
  DoublePassCB = frxMakeControl<TCheckBox>(GeneralL, O, 12, 20, 360, 17);
  DoublePassCB->SetCaption(Txt(4707));
  PrintIfEmptyCB = frxMakeControl<TCheckBox>(GeneralL, O, 12, 42, 360, 17);
  PrintIfEmptyCB->SetCaption(Txt(4708));
  PasswordL = MakeLabel(GeneralL, O, 12, 72, 84, Txt(4705));
  PasswordE = frxMakeControl<TEdit>(GeneralL, O, 100, 68, 160, 21);
  PasswordE->SetPasswordChar(u'*');

  // Inheritance
  InheritGB = frxMakeControl<TGroupBox>(InheritTS, O, 8, 4, 382, 290);
  InheritGB->SetCaption(Txt(4723));
  InheritStateL = frxMakeControl<TLabel>(InheritGB, O, 12, 18, 360, 28);
  InheritStateL->SetWordWrap(true);
  SelectL = MakeLabel(InheritGB, O, 12, 50, 360, Txt(4724));
  DontChangeRB = frxMakeControl<TRadioButton>(InheritGB, O, 12, 68, 360, 17);
  DontChangeRB->SetCaption(Txt(4725));
  // The starting choice makes FormHide skip the whole inheritance step unless the user picks
  // another button.
  DontChangeRB->SetChecked(true);
  DetachRB = frxMakeControl<TRadioButton>(InheritGB, O, 12, 88, 360, 17);
  DetachRB->SetCaption(Txt(4726));
  InheritRB = frxMakeControl<TRadioButton>(InheritGB, O, 12, 108, 360, 17);
  InheritRB->SetCaption(Txt(4727));
  InheritLV = frxMakeControl<TListView>(InheritGB, O, 28, 128, 344, 112);
  InheritLV->SetViewStyle(vsIcon);
  InheritLV->SetReadOnly(true);
  // Keeps the chosen template visibly marked while the focus is elsewhere, for example in the path
  // edit.
  InheritLV->SetHideSelection(false);
  InheritLV->SetLargeImages(GetResourceTable()->WizardImages());
  PathLB = MakeLabel(InheritGB, O, 12, 254, 104, Txt(4729));
  PathE = frxMakeControl<TEdit>(InheritGB, O, 118, 250, 172, 21);
  BrowseB = frxMakeControl<TButton>(InheritGB, O, 296, 249, 76, 23);
  BrowseB->SetCaption(Txt(4722));

  // Description
  DescriptionL = frxMakeControl<TGroupBox>(DescriptionTS, O, 8, 4, 382, 182);
  DescriptionL->SetCaption(Txt(4720));
  NameL = MakeLabel(DescriptionL, O, 12, 22, 74, Txt(4710));
  NameE = frxMakeControl<TEdit>(DescriptionL, O, 90, 18, 280, 21);
  AuthorL = MakeLabel(DescriptionL, O, 12, 48, 74, Txt(4713));
  AuthorE = frxMakeControl<TEdit>(DescriptionL, O, 90, 44, 190, 21);
  Description1L = MakeLabel(DescriptionL, O, 12, 74, 74, Txt(4711));
  DescriptionE = frxMakeControl<TMemo>(DescriptionL, O, 90, 70, 190, 102);
  DescriptionE->SetScrollBars(ssVertical);
  PictureL = MakeLabel(DescriptionL, O, 290, 54, 80, Txt(4712));
  PictureImg = frxMakeControl<TImage>(DescriptionL, O, 290, 70, 80, 72);
  PictureImg->SetCenter(true);
  PictureB = frxMakeControl<TButton>(DescriptionL, O, 290, 148, 80, 24);
  PictureB->SetCaption(Txt(4722));
  VersionL = frxMakeControl<TGroupBox>(DescriptionTS, O, 8, 190, 382, 104);
  VersionL->SetCaption(Txt(4721));
  // Creates a label with its edit and stores both through the reference parameters. The label sits
  // 4 pixels lower to line up with the edit's text: for (200, 18) the label is at (200, 22) and
  // the edit at (256, 18).
  auto versionField = [&](Integer Left, Integer Top, Integer Caption, TLabel*& L, TEdit*& E) {
    L = MakeLabel(VersionL, O, Left, Top + 4, 54, Txt(Caption));
    E = frxMakeControl<TEdit>(VersionL, O, Left + 56, Top, 110, 21);
  };
  versionField(12, 18, 4714, MajorL, MajorE);
  versionField(200, 18, 4715, MinorL, MinorE);
  versionField(12, 44, 4716, ReleaseL, ReleaseE);
  versionField(200, 44, 4717, BuildL, BuildE);
  CreatedL = MakeLabel(VersionL, O, 12, 78, 54, Txt(4718));
  Created1L = MakeLabel(VersionL, O, 68, 78, 126, String());
  ModifiedL = MakeLabel(VersionL, O, 200, 78, 54, Txt(4719));
  Modified1L = MakeLabel(VersionL, O, 256, 78, 120, String());

  frxAddOkCancelButtons(this, 253, 340, OkB, CancelB);
  // OK checks the copies first: the button closes the dialog only when they are valid.
  OkB->SetModalResult(mrNone);
  OkB->OnClick = [this](TObject* S) { OkBClick(S); };

  PrintersLB->OnDrawItem = [this](TWinControl* C, Integer I, TRect R, TOwnerDrawState St) {
    PrintersLBDrawItem(C, I, R, St);
  };
  PictureB->OnClick = [this](TObject* S) { PictureBClick(S); };
  BrowseB->OnClick = [this](TObject* S) { BrowseBClick(S); };
  PathE->OnKeyPress = [this](TObject* S, Char& K) { PathEKeyPress(S, K); };
  PageControl->OnChange = [this](TObject* S) { PageControlChange(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Named as their fields, so that they are found by name.
  frxNameControls({
      {PageControl, u"PageControl"},
      {GeneralTS, u"GeneralTS"},
      {ReportSettingsL, u"ReportSettingsL"},
      {PrintersLB, u"PrintersLB"},
      {CopiesL, u"CopiesL"},
      {CopiesE, u"CopiesE"},
      {CollateCB, u"CollateCB"},
      {GeneralL, u"GeneralL"},
      {DoublePassCB, u"DoublePassCB"},
      {PrintIfEmptyCB, u"PrintIfEmptyCB"},
      {PasswordL, u"PasswordL"},
      {PasswordE, u"PasswordE"},
      {InheritTS, u"InheritTS"},
      {InheritGB, u"InheritGB"},
      {InheritStateL, u"InheritStateL"},
      {SelectL, u"SelectL"},
      {DontChangeRB, u"DontChangeRB"},
      {DetachRB, u"DetachRB"},
      {InheritRB, u"InheritRB"},
      {InheritLV, u"InheritLV"},
      {PathLB, u"PathLB"},
      {PathE, u"PathE"},
      {BrowseB, u"BrowseB"},
      {DescriptionTS, u"DescriptionTS"},
      {DescriptionL, u"DescriptionL"},
      {NameL, u"NameL"},
      {NameE, u"NameE"},
      {AuthorL, u"AuthorL"},
      {AuthorE, u"AuthorE"},
      {Description1L, u"Description1L"},
      {DescriptionE, u"DescriptionE"},
      {PictureL, u"PictureL"},
      {PictureImg, u"PictureImg"},
      {PictureB, u"PictureB"},
      {VersionL, u"VersionL"},
      {MajorL, u"MajorL"},
      {MajorE, u"MajorE"},
      {MinorL, u"MinorL"},
      {MinorE, u"MinorE"},
      {ReleaseL, u"ReleaseL"},
      {ReleaseE, u"ReleaseE"},
      {BuildL, u"BuildL"},
      {BuildE, u"BuildE"},
      {CreatedL, u"CreatedL"},
      {Created1L, u"Created1L"},
      {ModifiedL, u"ModifiedL"},
      {Modified1L, u"Modified1L"},
      {OkB, u"OkB"},
      {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

TfrxReportEditorForm::~TfrxReportEditorForm() = default;

// ---------------------------------------------------------------------------------------
// Templates

void TfrxReportEditorForm::GetTemplateList(const String& Path, const String& Ext, TStrings* List) {
  List->Clear();
  TfrxDesigner* comp = frxDesignerComp();
  // An installed event replaces the folder search completely: its entries are taken as they are,
  // and Path and Ext are not used.
  if (comp && comp->OnGetTemplateList) {
    comp->OnGetTemplateList(List);
    return;
  }
  String folder = Trim(Path);
  if (folder.empty() || folder == u".") folder = QueryExeFolder();
  // The folder is joined directly to the mask and to each file name, so without the closing
  // delimiter a folder "T" would be searched as "T*.do3".
  folder = IncludeTrailingPathDelimiter(folder);
  TSearchRec f;
  if (FindFirst(folder + u"*." + Ext, faAnyFile, f) == 0) {
    do {
      // faAnyFile also brings up directories whose names match the mask; they are left out here.
      if (!(f.Attr & faDirectory)) List->Add(folder + f.Name);
    } while (FindNext(f) == 0);
  }
  FindClose(f);
}

// With the designer window as owner the path lives in the window and so outlasts this dialog; with
// another owner it lives in the form's own field and ends with it.
String TfrxReportEditorForm::TemplatePath() const {
  if (auto* window = ObjectAs<TfrxDesignerForm>(Owner())) return window->TemplatePath();
  return FTemplatePath;
}

// Makes the same choice by owner as TemplatePath, so a path set here is the one read back there.
// The list is not refreshed; callers follow with FillTemplatelist.
void TfrxReportEditorForm::SetTemplatePath(const String& Path) {
  if (auto* window = ObjectAs<TfrxDesignerForm>(Owner()))
    window->SetTemplatePath(Path);
  else
    FTemplatePath = Path;
}

// Rebuilds the path edit, FTemplates and the icon view from the current template folder. All three
// change in one call because the view items are tied to positions in FTemplates.
void TfrxReportEditorForm::FillTemplatelist() {
  PathE->SetText(TemplatePath());
  auto* window = ObjectAs<TfrxDesignerForm>(Owner());
  TStringList list;
  // The extension is the designer window's; "do3" is used when the owner is not that window or the
  // window has none set.
  GetTemplateList(TemplatePath(), window && !window->TemplateExt().empty() ? window->TemplateExt() : String(u"do3"),
                  &list);
  FTemplates->Clear();
  // The names are gathered in a plain temporary list, which an event handler may fill in any
  // order, and get sorted as they are added here.
  FTemplates->AddStrings(&list);
  TListItems* items = InheritLV->Items();
  items->BeginUpdate();
  items->Clear();
  for (Integer i = 0; i < FTemplates->Count(); ++i) {
    TListItem* it = items->Add();
    it->SetCaption(ExtractFileName(FTemplates->Strings(i)));
    // The data is the item's index in FTemplates packed into a pointer, never an address to
    // follow. The caption holds only the file name, so FormHide needs this index to get the full
    // path.
    it->SetData(reinterpret_cast<void*>(intptr_t(i)));
    it->SetImageIndex(5);
  }
  items->EndUpdate();
}

// Cancelling the folder dialog changes nothing. The path edit is not set here because
// FillTemplatelist does it.
void TfrxReportEditorForm::BrowseBClick(TObject*) {
  String dir;
  if (!SelectDirectory(u"Select folder", PathE->Text(), dir)) return;
  SetTemplatePath(dir);
  FillTemplatelist();
}

void TfrxReportEditorForm::PathEKeyPress(TObject*, Char& Key) {
  if (Key != u'\r') return;
  // The Return counts as used even when the folder turns out not to exist, so the edit does not
  // process it further.
  Key = 0;
  // A folder that does not exist is ignored: the list stays as it was.
  if (!DirectoryExists(PathE->Text())) return;
  SetTemplatePath(PathE->Text());
  FillTemplatelist();
}

// Besides serving as the tab change handler it is called directly by FormShow and OkBClick, so
// that the default button also fits the active page at those moments.
void TfrxReportEditorForm::PageControlChange(TObject*) {
  // Return in the folder's edit must not close the dialog.
  OkB->SetDefault(PageControl->ActivePage() != InheritTS);
}

// ---------------------------------------------------------------------------------------
// Printers and picture

void TfrxReportEditorForm::PrintersLBDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
  TCanvas* c = PrintersLB->Canvas();
  c->FillRect(Rect);
  GetResourceTable()->PreviewButtonImages()->Draw(c, Rect.Left + 2, Rect.Top, 2);
  // Background and icon are already painted, so an index outside the list gives a row without
  // text.
  if (Index < 0 || Index >= PrintersLB->Items()->Count()) return;
  String text = PrintersLB->Items()->Strings(Index);
  // Row 0 is the default printer entry that FormShow inserts, so row n belongs to printer n - 1:
  // row 3 reads Items(2). This relies on Printers() and Items() having the same order. A row with
  // no matching printer, or one whose port is empty, shows the name alone.
  if (Index > 0) {
    TfrxPrinters* printers = GetPrinterList();
    TfrxCustomPrinter* p = Index - 1 < printers->Count() ? printers->Items(Index - 1) : nullptr;
    if (p && !p->Port().empty()) text += u" " + GetResourceTable()->Get(u"rePrnOnPort") + u" " + p->Port();
  }
  c->TextOut(Rect.Left + 24, Rect.Top + 1, text);
}

// Stretches only what does not fit the 80 x 72 control: a 100 x 50 picture is stretched, one of 80
// x 72 is shown as it is. Call it after each change of the picture.
void TfrxReportEditorForm::UpdatePictureStretch() {
  TPicture* p = PictureImg->Picture();
  PictureImg->SetStretch(p->Width() > PictureImg->Width() || p->Height() > PictureImg->Height());
}

// Edits the picture through a second dialog, which gets it by Assign and hands it back only on OK.
// Even then the result is held just in this form; the report receives it in FormHide.
void TfrxReportEditorForm::PictureBClick(TObject*) {
  std::unique_ptr<TfrxPictureEditorForm> dlg(new TfrxPictureEditorForm(Owner()));
  dlg->Image->Picture()->Assign(PictureImg->Picture());
  if (dlg->ShowModal() == mrOk) {
    PictureImg->Picture()->Assign(dlg->Image->Picture());
    UpdatePictureStretch();
  }
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TfrxReportEditorForm::FormShow(TObject*) {
  if (!FReport) return;
  TfrxPrintOptions* po = FReport->PrintOptions();
  TfrxReportOptions* ro = FReport->ReportOptions();
  TStrings* items = PrintersLB->Items();
  items->BeginUpdate();
  items->Clear();
  items->AddStrings(GetPrinterList()->Printers());
  // The default entry has to be at index 0, because PrintersLBDrawItem subtracts one from the row
  // to find the printer.
  items->Insert(0, GetResourceTable()->Get(u"prDefault"));
  items->EndUpdate();
  // A stored printer name that is not in the list gives -1 and no row is selected; FormHide then
  // leaves the report's printer as it is.
  PrintersLB->SetItemIndex(items->IndexOf(po->FPrinter));

  CollateCB->SetChecked(po->FCollate);
  CopiesE->SetText(IntToStr(po->FCopies));
  DoublePassCB->SetChecked(FReport->EngineOptions()->DoublePass());
  PrintIfEmptyCB->SetChecked(FReport->EngineOptions()->PrintIfEmpty());

  // A hidden password is not shown: the edit is emptied and disabled. FormHide tests the same
  // condition before it stores the password, otherwise the emptied edit would be written back. The
  // two tests have to stay alike.
  if (!ro->HiddenPassword().empty()) {
    PasswordE->SetEnabled(false);
    PasswordE->SetColor(static_cast<TColor>(8421504));
    PasswordE->SetText(String());
  } else {
    PasswordE->SetText(ro->Password());
  }

  // A parent name made only of blanks counts as none, and with no parent there is nothing to
  // detach from.
  if (!Trim(FReport->ParentReport()).empty()) {
    InheritStateL->SetCaption(Format(GetResourceTable()->Get(u"riInherited"), {FReport->ParentReport()}));
  } else {
    InheritStateL->SetCaption(GetResourceTable()->Get(u"riNotInherited"));
    DetachRB->SetEnabled(false);
  }
  FillTemplatelist();

  NameE->SetText(ro->FName);
  AuthorE->SetText(ro->FAuthor);
  DescriptionE->Lines()->Assign(ro->Description());
  PictureImg->Picture()->Assign(ro->Picture());
  UpdatePictureStretch();
  MajorE->SetText(ro->FVersionMajor);
  MinorE->SetText(ro->FVersionMinor);
  ReleaseE->SetText(ro->FVersionRelease);
  BuildE->SetText(ro->FVersionBuild);
  Created1L->SetCaption(DateTimeToStr(ro->FCreateDate));
  Modified1L->SetCaption(DateTimeToStr(ro->FLastChange));
  PageControlChange(nullptr);
}

void TfrxReportEditorForm::OkBClick(TObject*) {
  // Nothing is written while the copies are not a whole number of at least 1.
  Integer copies = 0;
  // Blanks around the number are accepted, so " 3 " gives 3, while an empty text, "2.5", "0" and
  // "-1" are refused.
  if (!TryStrToInt(Trim(CopiesE->Text()), copies) || copies < 1) {
    // The copies edit is on this tab and can take the focus only while its page is showing, so the
    // page is switched first. The focus is set after the error box has closed.
    PageControl->SetActivePage(GeneralTS);
    PageControlChange(nullptr);
    ShowErrorBox(Format(SInvalidInteger, {CopiesE->Text()}));
    if (CopiesE->CanFocus()) CopiesE->SetFocus();
    return;
  }
  // Ends the modal loop; the values are written afterwards, when hiding the form runs FormHide.
  SetModalResult(mrOk);
}

// Runs whenever the form is hidden, so the modal result decides: anything but mrOk leaves the
// report's settings alone.
void TfrxReportEditorForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FReport) return;
  TfrxPrintOptions* po = FReport->PrintOptions();
  TfrxReportOptions* ro = FReport->ReportOptions();
  if (PrintersLB->ItemIndex() >= 0) {
    // Row 0 stores the text of the prDefault resource itself, and FormShow finds the row again by
    // that text, so both have to use the same resource. The name is set before SelectPrinter,
    // which gets no argument.
    po->FPrinter = PrintersLB->Items()->Strings(PrintersLB->ItemIndex());
    FReport->SelectPrinter();
  }
  po->FCollate = CollateCB->Checked();
  Integer copies = 1;
  // Repeats the check of OkBClick, so that a modal result set in another way cannot store a bad
  // count; the old count is kept then.
  if (TryStrToInt(Trim(CopiesE->Text()), copies) && copies >= 1) po->FCopies = copies;
  FReport->EngineOptions()->SetDoublePass(DoublePassCB->Checked());
  FReport->EngineOptions()->SetPrintIfEmpty(PrintIfEmptyCB->Checked());
  if (ro->HiddenPassword().empty()) ro->SetPassword(PasswordE->Text());

  // Changes the parent with the designer locked. Exceptions are caught inside, so ReloadReport
  // follows a failure as well as a success. It also runs when the inherit button is checked but no
  // template is selected, in which case the parent stays as it was.
  if (!DontChangeRB->Checked()) {
    TfrxCustomDesigner* d = frxDesignerOf(Owner());
    if (d) d->Lock();
    try {
      if (DetachRB->Checked()) {
        FReport->SetParentReport(String());
      } else if (InheritRB->Checked() && InheritLV->Selected()) {
        // Turns the item's data back into the index that FillTemplatelist stored; the range check
        // comes before it is used on FTemplates.
        const Integer i = static_cast<Integer>(reinterpret_cast<intptr_t>(InheritLV->Selected()->Data()));
        if (i >= 0 && i < FTemplates->Count()) {
          // The present parent is cleared before the chosen template is applied.
          FReport->SetParentReport(String());
          FReport->InheritFromTemplate(FTemplates->Strings(i), imDefault);
        }
      }
    } catch (const Exception& E) {
      // A template that cannot be read is reported; the report is shown again as it is now.
      ShowErrorBox(E.Message());
    }
    if (d) d->ReloadReport();
  }

  // These fields are written after the inheritance step, so the texts in the dialog win over
  // whatever that step may have put there. ro was fetched before the step, so the report has to
  // keep the same options object throughout.
  ro->FName = NameE->Text();
  ro->FAuthor = AuthorE->Text();
  ro->Description()->SetText(DescriptionE->Lines()->Text());
  ro->SetPicture(PictureImg->Picture());
  ro->FVersionMajor = MajorE->Text();
  ro->FVersionMinor = MinorE->Text();
  ro->FVersionRelease = ReleaseE->Text();
  ro->FVersionBuild = BuildE->Text();
}

// ---------------------------------------------------------------------------------------
// Registration

namespace {
// The single list behind both functions below: a dialog class added here is registered and
// unregistered alike.
std::vector<TClass> ReportDialogClasses() {
  return {TfrxVarEditorForm::StaticClass(), TfrxStyleEditorForm::StaticClass(), TfrxReportEditorForm::StaticClass(),
          TfrxReportDataForm::StaticClass()};
}
}  // namespace

void frxRegisterReportDialogs() {
  for (TClass c : ReportDialogClasses()) RegisterClass(c);
}

void frxUnregisterReportDialogs() {
  for (TClass c : ReportDialogClasses()) UnRegisterClass(c);
}
