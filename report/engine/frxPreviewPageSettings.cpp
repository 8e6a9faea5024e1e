// The page settings dialog of the preview.
#include "report/engine/frxPreviewPageSettings.h"

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Builds a dialog from code-made controls and moves one report page's values through it. SetPage
// and SetReport supply the data before ShowModal, which picks the unit, fills the controls and
// enters the modal loop. While the user edits, choosing a paper or an orientation recalculates the
// size through the current printer, and typing a size switches the paper list to its first entry.
// FUpdating is shared by the filling code and the handlers, so that values set by code do not
// count as edits. On OK, CheckNumbers runs in the close query and FormHide then writes the
// controls back to the page.
FENWIC_IMPLEMENT_CLASS(TfrxPageSettingsForm, TForm)

TfrxPageSettingsForm::TfrxPageSettingsForm(TComponent* AOwner) : TForm(AOwner) {
  frxSetUpDialog(this, 286, 359, String());
  // Key preview passes keys to the form before the focused control, so F1 below works from inside
  // an edit field.
  SetKeyPreview(true);
  SizeL = frxMakeControl<TGroupBox>(this, this, 8, 4, 270, 104);
  SizeCB = frxMakeControl<TComboBox>(SizeL, this, 12, 20, 246, 21);
  SizeCB->SetStyle(csDropDownList);
  WidthL = frxMakeControl<TLabel>(SizeL, this, 12, 52, 60, 13);
  WidthE = frxMakeControl<TEdit>(SizeL, this, 80, 48, 60, 21);
  UnitL1 = frxMakeControl<TLabel>(SizeL, this, 146, 52, 30, 13);
  HeightL = frxMakeControl<TLabel>(SizeL, this, 12, 78, 60, 13);
  HeightE = frxMakeControl<TEdit>(SizeL, this, 80, 74, 60, 21);
  UnitL2 = frxMakeControl<TLabel>(SizeL, this, 146, 78, 30, 13);

  OrientationL = frxMakeControl<TGroupBox>(this, this, 8, 112, 270, 64);
  // Both pictures take the same rectangle, so just one of them may be visible at a time; ShowModal
  // and PortraitRBClick see to that.
  PortraitImg = frxMakeControl<TImage>(OrientationL, this, 12, 20, 32, 32);
  LandscapeImg = frxMakeControl<TImage>(OrientationL, this, 12, 20, 32, 32);
  frxLoadResourcePicture("frxPortrait", PortraitImg->Picture()->Bitmap());
  frxLoadResourcePicture("frxLandscape", LandscapeImg->Picture()->Bitmap());
  PortraitRB = frxMakeControl<TRadioButton>(OrientationL, this, 60, 18, 190, 17);
  PortraitRB->SetChecked(true);
  LandscapeRB = frxMakeControl<TRadioButton>(OrientationL, this, 60, 38, 190, 17);

  MarginsL = frxMakeControl<TGroupBox>(this, this, 8, 180, 270, 80);
  LeftL = frxMakeControl<TLabel>(MarginsL, this, 12, 24, 44, 13);
  MarginLeftE = frxMakeControl<TEdit>(MarginsL, this, 58, 20, 48, 21);
  UnitL3 = frxMakeControl<TLabel>(MarginsL, this, 110, 24, 20, 13);
  TopL = frxMakeControl<TLabel>(MarginsL, this, 12, 50, 44, 13);
  MarginTopE = frxMakeControl<TEdit>(MarginsL, this, 58, 46, 48, 21);
  UnitL4 = frxMakeControl<TLabel>(MarginsL, this, 110, 50, 20, 13);
  RightL = frxMakeControl<TLabel>(MarginsL, this, 140, 24, 44, 13);
  MarginRightE = frxMakeControl<TEdit>(MarginsL, this, 186, 20, 48, 21);
  UnitL5 = frxMakeControl<TLabel>(MarginsL, this, 238, 24, 20, 13);
  BottomL = frxMakeControl<TLabel>(MarginsL, this, 140, 50, 44, 13);
  MarginBottomE = frxMakeControl<TEdit>(MarginsL, this, 186, 46, 48, 21);
  UnitL6 = frxMakeControl<TLabel>(MarginsL, this, 238, 50, 20, 13);

  OtherL = frxMakeControl<TGroupBox>(this, this, 8, 264, 270, 60);
  ApplyToCurRB = frxMakeControl<TRadioButton>(OtherL, this, 12, 18, 246, 17);
  ApplyToCurRB->SetChecked(true);
  ApplyToAllRB = frxMakeControl<TRadioButton>(OtherL, this, 12, 38, 246, 17);

  frxAddOkCancelButtons(this, 122, 330, OKB, CancelB);

  // Both radio buttons use one handler, which reads the state of PortraitRB and ignores the
  // sender.
  PortraitRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  LandscapeRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  SizeCB->OnClick = [this](TObject* S) { SizeCBClick(S); };
  WidthE->OnChange = [this](TObject* S) { WidthEChange(S); };
  HeightE->OnChange = [this](TObject* S) { WidthEChange(S); };
  // The numbers are checked for OK alone: Cancel closes the form whatever the fields hold.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() == mrOk) CanClose = CheckNumbers();
  };
  OnHide = [this](TObject* S) { FormHide(S); };
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) GetResourceTable()->Help(this);
  };
}

// The page keeps millimetres. A width of 210 shows as 21 in centimetres and as about 8.27 in
// inches.
Extended TfrxPageSettingsForm::ToDisplay(Extended Mm) const { return FUnits == duInches ? Mm / 25.4L : Mm / 10; }
// The inverse of ToDisplay, valid as long as FUnits has not changed since the fields were filled:
// 8.5 inches become 215.9 mm.
Extended TfrxPageSettingsForm::ToMm(Extended Value) const { return FUnits == duInches ? Value * 25.4L : Value * 10; }

TModalResult TfrxPageSettingsForm::ShowModal() {
  TfrxResources* res = GetResourceTable();
  // The SetText calls below can raise OnChange, and WidthEChange would then move the paper list
  // back to entry 0.
  FUpdating = true;
  SetCaption(res->GetTextById(400));
  WidthL->SetCaption(res->GetTextById(401));
  HeightL->SetCaption(res->GetTextById(402));
  SizeL->SetCaption(res->GetTextById(403));
  OrientationL->SetCaption(res->GetTextById(404));
  LeftL->SetCaption(res->GetTextById(405));
  TopL->SetCaption(res->GetTextById(406));
  RightL->SetCaption(res->GetTextById(407));
  BottomL->SetCaption(res->GetTextById(408));
  MarginsL->SetCaption(res->GetTextById(409));
  PortraitRB->SetCaption(res->GetTextById(410));
  LandscapeRB->SetCaption(res->GetTextById(411));
  OKB->SetCaption(res->GetTextById(1));
  CancelB->SetCaption(res->GetTextById(2));
  OtherL->SetCaption(res->GetTextById(412));
  ApplyToCurRB->SetCaption(res->GetTextById(413));
  ApplyToAllRB->SetCaption(res->GetTextById(414));

  // Set anew at each showing, because the form may be shown again with another report or with
  // none.
  FUnits = duCM;
  if (FReport) {
    std::unique_ptr<TCustomIniFile> ini(FReport->GetIniFile());
    const Integer u = ini ? ini->ReadInteger(u"Form4.TfrxDesignerForm", u"Units", 0) : 0;
    // Values the designer never writes show centimetres.
    FUnits = u == duInches ? duInches : duCM;
  }
  const String unit = res->Get(FUnits == duInches ? u"uInch" : u"uCm");
  for (TLabel* l : {UnitL1, UnitL2, UnitL3, UnitL4, UnitL5, UnitL6}) l->SetCaption(unit);

  SizeCB->Items()->Clear();
  if (TfrxCustomPrinter* p = GetPrinterList()->Printer()) SizeCB->Items()->Assign(p->Papers());
  if (FPage) {
    Integer index = 0;
    // A paper the printer does not list gives a negative index, which is raised to 0, the first
    // entry. The test on the next line keeps an empty list, as when there is no printer, without a
    // selection.
    if (TfrxCustomPrinter* p = GetPrinterList()->Printer()) index = std::max<Integer>(0, p->PaperIndex(FPage->PaperSize()));
    if (index < SizeCB->Items()->Count()) SizeCB->SetItemIndex(index);
    WidthE->SetText(NumberToText(ToDisplay(FPage->PaperWidth())));
    HeightE->SetText(NumberToText(ToDisplay(FPage->PaperHeight())));
    PortraitRB->SetChecked(FPage->Orientation() == poPortrait);
    LandscapeRB->SetChecked(FPage->Orientation() == poLandscape);
    MarginLeftE->SetText(NumberToText(ToDisplay(FPage->LeftMargin())));
    MarginRightE->SetText(NumberToText(ToDisplay(FPage->RightMargin())));
    MarginTopE->SetText(NumberToText(ToDisplay(FPage->TopMargin())));
    MarginBottomE->SetText(NumberToText(ToDisplay(FPage->BottomMargin())));
  }
  PortraitImg->SetVisible(PortraitRB->Checked());
  LandscapeImg->SetVisible(LandscapeRB->Checked());
  // Must be cleared before the modal loop starts, or SizeCBClick and WidthEChange would ignore
  // what the user does.
  FUpdating = false;
  return TForm::ShowModal();
}

// Swaps the pictures, then lets SizeCBClick work out the sides for the new orientation. While
// ShowModal fills the form that second step returns at once and the pictures alone change.
void TfrxPageSettingsForm::PortraitRBClick(TObject*) {
  PortraitImg->SetVisible(PortraitRB->Checked());
  LandscapeImg->SetVisible(!PortraitRB->Checked());
  SizeCBClick(nullptr);
}

// Hands the chosen paper, the typed sides in millimetres and the orientation to the printer
// object, then shows the sides it reports back. Without a printer, or while a side is not yet a
// number, the fields stay as they are.
void TfrxPageSettingsForm::SizeCBClick(TObject*) {
  if (FUpdating) return;
  TfrxCustomPrinter* p = GetPrinterList()->Printer();
  if (!p || !IsNumberText(WidthE->Text()) || !IsNumberText(HeightE->Text())) return;
  // Writing the new sides would otherwise run WidthEChange and lose the paper just chosen. The
  // flag is cleared on the exception path too, since a flag left set would silence the handlers.
  FUpdating = true;
  try {
    const Integer paper = p->PaperNameToNumber(SizeCB->Text());
    const Extended w = ToMm(TextToNumber(WidthE->Text())), h = ToMm(TextToNumber(HeightE->Text()));
    const TPrinterOrientation o = PortraitRB->Checked() ? poPortrait : poLandscape;
    // The custom size goes in turned, so that a change of orientation exchanges the sides.
    if (paper == DMPAPER_USER)
      p->SetViewParams(paper, h, w, o);
    else
      p->SetViewParams(paper, w, h, o);
    WidthE->SetText(NumberToText(ToDisplay(p->PaperWidth())));
    HeightE->SetText(NumberToText(ToDisplay(p->PaperHeight())));
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

// A typed side no longer belongs to the named paper, so the list goes to its first entry, the
// custom size, and FormHide stores the paper number of that entry.
void TfrxPageSettingsForm::WidthEChange(TObject*) {
  if (FUpdating) return;
  SizeCB->SetItemIndex(0);
}

// Tries the fields in the order listed and stops at the first one that fails. It uses the same
// TextToNumber as FormHide, so text accepted here also converts there.
bool TfrxPageSettingsForm::CheckNumbers() {
  const std::pair<TEdit*, TLabel*> fields[] = {{WidthE, WidthL},           {HeightE, HeightL},
                                               {MarginLeftE, LeftL},       {MarginRightE, RightL},
                                               {MarginTopE, TopL},         {MarginBottomE, BottomL}};
  for (auto [edit, label] : fields) {
    try {
      TextToNumber(edit->Text());
    } catch (const EConvertError& e) {
      ShowErrorBox(label->Caption() + u": " + e.Message());
      // Focusing a control that cannot take the focus raises an error, hence the test.
      if (edit->CanFocus()) edit->SetFocus();
      return false;
    }
  }
  return true;
}

// Runs as the form hides. Any result other than mrOk leaves the page untouched, and with mrOk the
// close query has already tested the six numbers, so the page is not left half written by a bad
// field.
void TfrxPageSettingsForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FPage) return;
  FPage->SetOrientation(PortraitRB->Checked() ? poPortrait : poLandscape);
  FPage->SetPaperWidth(ToMm(TextToNumber(WidthE->Text())));
  FPage->SetPaperHeight(ToMm(TextToNumber(HeightE->Text())));
  TfrxCustomPrinter* p = GetPrinterList()->Printer();
  // With no printer there is nothing to turn a paper name into a number, so the page is stored
  // with the user-defined size.
  FPage->SetPaperSize(p ? p->PaperNameToNumber(SizeCB->Text()) : DMPAPER_USER);
  FPage->SetLeftMargin(ToMm(TextToNumber(MarginLeftE->Text())));
  FPage->SetRightMargin(ToMm(TextToNumber(MarginRightE->Text())));
  FPage->SetTopMargin(ToMm(TextToNumber(MarginTopE->Text())));
  FPage->SetBottomMargin(ToMm(TextToNumber(MarginBottomE->Text())));
  // Comes last, when the paper size and the margins that bound the children are in place.
  FPage->AlignChildren();
}
