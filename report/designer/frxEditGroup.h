#pragma once
// The group dialog of the designer: a group header's break condition, either a dataset field
// or an expression, and its options. Written into the header only on OK.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxClass.h"

class TfrxGroupEditorForm : public TForm {
  FENWIC_CLASS(TfrxGroupEditorForm, TForm)
 public:
  explicit TfrxGroupEditorForm(TComponent* AOwner);

  TfrxGroupHeader* GroupHeader() const { return FGroupHeader; }
  void SetGroupHeader(TfrxGroupHeader* Value) { FGroupHeader = Value; }

  TGroupBox* BreakOnL = nullptr;
  TRadioButton* DataFieldRB = nullptr;
  TComboBox* DataSetCB = nullptr;
  TComboBox* DataFieldCB = nullptr;
  TRadioButton* ExpressionRB = nullptr;
  TfrxComboEdit* ExpressionE = nullptr;
  TGroupBox* OptionsL = nullptr;
  TCheckBox* KeepGroupTogetherCB = nullptr;
  TCheckBox* StartNewPageCB = nullptr;
  TCheckBox* OutlineCB = nullptr;
  TCheckBox* DrillCB = nullptr;
  TCheckBox* ResetCB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void DataFieldRBClick(TObject* Sender);
  void DataSetCBChange(TObject* Sender);
  void ExpressionEButtonClick(TObject* Sender);

 private:
  TfrxGroupHeader* FGroupHeader = nullptr;
  TfrxReport* FReport = nullptr;
};
