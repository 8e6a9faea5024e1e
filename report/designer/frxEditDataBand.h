#pragma once
// The data band dialog of the designer: the band's dataset, chosen from the report's datasets
// sorted by name after "[not assigned]", or a fixed number of records. Written into the band
// only on OK.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxDataBandEditorForm : public TForm {
  FENWIC_CLASS(TfrxDataBandEditorForm, TForm)
 public:
  explicit TfrxDataBandEditorForm(TComponent* AOwner);

  TfrxDataBand* DataBand() const { return FDataBand; }
  void SetDataBand(TfrxDataBand* Value) { FDataBand = Value; }

  TListBox* DatasetsLB = nullptr;
  TLabel* RecordsL = nullptr;
  TEdit* RecordsE = nullptr;
  TUpDown* RecordsUD = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void DatasetsLBDrawItem(TWinControl* Control, Integer Index, TRect ARect, TOwnerDrawState State);
  void DatasetsLBClick(TObject* Sender);

 private:
  TfrxDataBand* FDataBand = nullptr;
  TComponent* FDesigner = nullptr;
};
