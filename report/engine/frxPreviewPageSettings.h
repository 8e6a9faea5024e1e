#pragma once
// The page settings dialog of the preview: paper size (the current printer's papers, the
// custom size first), orientation and margins of one report page, in the units the designer
// uses (centimetres or inches), and whether the change applies to the current prepared page
// or to every page of the template (NeedRebuild). OK checks all six numbers first: a field
// that holds no number is named, focused, and nothing is written.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxDesignerUnits.h"
#include "report/model/frxClass.h"

class TfrxPageSettingsForm : public TForm {
  FENWIC_CLASS(TfrxPageSettingsForm, TForm)
 public:
  explicit TfrxPageSettingsForm(TComponent* AOwner);
  // Shows the page's values (captions, units, papers, sizes, orientation, margins).
  TModalResult ShowModal() override;

  TButton* OKB;
  TButton* CancelB;
  TGroupBox* SizeL;
  TLabel* WidthL;
  TLabel* HeightL;
  TLabel* UnitL1;
  TLabel* UnitL2;
  TEdit* WidthE;
  TEdit* HeightE;
  TComboBox* SizeCB;
  TGroupBox* OrientationL;
  TImage* PortraitImg;
  TImage* LandscapeImg;
  TRadioButton* PortraitRB;
  TRadioButton* LandscapeRB;
  TGroupBox* MarginsL;
  TLabel* LeftL;
  TLabel* TopL;
  TLabel* RightL;
  TLabel* BottomL;
  TLabel* UnitL3;
  TLabel* UnitL4;
  TLabel* UnitL5;
  TLabel* UnitL6;
  TEdit* MarginLeftE;
  TEdit* MarginTopE;
  TEdit* MarginRightE;
  TEdit* MarginBottomE;
  TGroupBox* OtherL;
  TRadioButton* ApplyToCurRB;
  TRadioButton* ApplyToAllRB;

  TfrxReportPage* Page() const { return FPage; }
  void SetPage(TfrxReportPage* V) { FPage = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  bool NeedRebuild() const { return ApplyToAllRB->Checked(); }
  TfrxDesignerUnits Units() const { return FUnits; }

  void PortraitRBClick(TObject* Sender);
  void SizeCBClick(TObject* Sender);
  void WidthEChange(TObject* Sender);
  void FormHide(TObject* Sender);

 protected:
  TfrxReportPage* FPage = nullptr;
  TfrxReport* FReport = nullptr;
  TfrxDesignerUnits FUnits = duCM;
  bool FUpdating = false;

 private:
  Extended ToDisplay(Extended Mm) const;
  Extended ToMm(Extended Value) const;
  // False (with the field named and focused) when one of the six fields is no number.
  bool CheckNumbers();
};
