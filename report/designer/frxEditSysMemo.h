#pragma once
// The system memo dialog of the designer: composes the text of a system text object, one of
// the system variables, an aggregate function over a data band or plain text. With
// AggregateOnly it shows only the aggregate part (the memo dialog's "Insert Aggregate"). The
// opener sets Text (or AggregateOnly) and reads Text on OK.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxClass.h"

class TfrxSysMemoEditorForm : public TForm {
  FENWIC_CLASS(TfrxSysMemoEditorForm, TForm)
 public:
  explicit TfrxSysMemoEditorForm(TComponent* AOwner);
  ~TfrxSysMemoEditorForm() override;

  bool AggregateOnly() const { return FAggregateOnly; }
  void SetAggregateOnly(bool Value) { FAggregateOnly = Value; }
  const String& Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }

  TGroupBox* VariableGB = nullptr;
  TRadioButton* SysVariableRB = nullptr;
  TComboBox* SysVariableCB = nullptr;
  // What the page numbers of the list count: [PAGE] and [TOTALPAGES] the pages since the last
  // "Reset Page Numbers", [PAGE#] and [TOTALPAGES#] the whole report's.
  TLabel* PageNoteL = nullptr;
  TGroupBox* AggregateGB = nullptr;
  TRadioButton* AggregateRB = nullptr;
  TLabel* FunctionL = nullptr;
  TComboBox* FunctionCB = nullptr;
  TLabel* DataBandL = nullptr;
  TComboBox* DataBandCB = nullptr;
  TLabel* DataSetL = nullptr;
  TComboBox* DataSetCB = nullptr;
  TLabel* DataFieldL = nullptr;
  TComboBox* DataFieldCB = nullptr;
  TLabel* ExpressionL = nullptr;
  TfrxComboEdit* ExpressionE = nullptr;
  TCheckBox* CountInvisibleCB = nullptr;
  TCheckBox* RunningTotalCB = nullptr;
  TLabel* SampleL = nullptr;
  TGroupBox* TextGB = nullptr;
  TRadioButton* TextRB = nullptr;
  TEdit* TextE = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  void FormShow(TObject* Sender);
  // On OK: Text becomes the variable, the bracketed aggregate or the plain text.
  void FormHide(TObject* Sender);
  void DataBandCBChange(TObject* Sender);
  void DataSetCBChange(TObject* Sender);
  void DataFieldCBChange(TObject* Sender);
  void ExpressionEButtonClick(TObject* Sender);
  // One of the three radios was clicked: the others go off.
  void RadioClick(TObject* Sender);
  void UpdateSample();
  // FUNC(<DataSet."Field">|expression[,band][,flags]) or COUNT(band[,flags]).
  String AggregateText() const;

 private:
  bool FAggregateOnly = false;
  TfrxReport* FReport = nullptr;
  String FText;
  bool FFilling = false;
};
