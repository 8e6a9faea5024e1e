// The data band dialog of the designer.
#include "report/designer/frxEditDataBand.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Lets the user tie a data band to a dataset or give it a fixed number of records. FormShow loads
// the list and the count from FDataBand, so SetDataBand has to be called before the dialog is
// shown. FormHide writes both back, and only when the modal result is mrOk. Row 0 of the list
// stands for no dataset, a rule that the show, hide, draw and click handlers share.
FENWIC_IMPLEMENT_CREATABLE(TfrxDataBandEditorForm, TForm)

TfrxDataBandEditorForm::TfrxDataBandEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 261, 221, 3100);
  DatasetsLB = frxMakeControl<TListBox>(this, this, 8, 8, 245, 148);
  DatasetsLB->SetStyle(lbOwnerDrawFixed);
  DatasetsLB->SetItemHeight(18);
  DatasetsLB->OnDrawItem = [this](TWinControl* C, Integer I, TRect R, TOwnerDrawState S) {
    DatasetsLBDrawItem(C, I, R, S);
  };
  DatasetsLB->OnClick = [this](TObject* S) { DatasetsLBClick(S); };
  DatasetsLB->OnDblClick = [this](TObject*) { SetModalResult(mrOk); };
  RecordsL = frxMakeControl<TLabel>(this, this, 8, 168, 130, 13);
  RecordsL->SetCaption(res->GetTextById(3101));
  RecordsE = frxMakeControl<TEdit>(this, this, 140, 164, 57, 21);
  RecordsUD = frxMakeControl<TUpDown>(this, this, 197, 164, 16, 21);
  RecordsUD->SetMin(0);
  RecordsUD->SetMax(32767);
  RecordsUD->SetThousands(false);
  RecordsUD->SetAssociate(RecordsE);
  frxAddOkCancelButtons(this, 97, 192, OkB, CancelB);
  // The sums allow 75 for a button and 6 for the gap, which puts OK at 101 and Cancel at 182.
  OkB->SetLeft(259 - 81 - 75 - 2);
  CancelB->SetLeft(259 - 75 - 2);
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  frxNameControls({{DatasetsLB, u"DatasetsLB"},
                   {RecordsE, u"RecordsE"},
                   {RecordsUD, u"RecordsUD"},
                   {OkB, u"OkB"},
                   {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

void TfrxDataBandEditorForm::FormShow(TObject*) {
  FDesigner = Owner();
  DatasetsLB->Items()->Clear();
  if (!FDataBand) return;
  TStringList list;
  if (TfrxReport* r = FDataBand->Report()) r->GetDataSetList(&list);
  list.SetSorted(true);
  DatasetsLB->Items()->Assign(&list);
  // Inserted after the sorted names are copied, so it stays at row 0 whatever its caption; its
  // null object marks "no dataset".
  DatasetsLB->Items()->InsertObject(0, GetResourceTable()->Get(u"dbNotAssigned"), nullptr);
  Integer index = 0;
  // IndexOfObject gives -1 for a dataset the report does not list, and the max turns that into row
  // 0.
  if (FDataBand->DataSet()) index = std::max<Integer>(0, DatasetsLB->Items()->IndexOfObject(FDataBand->DataSet()));
  DatasetsLB->SetItemIndex(index);
  RecordsUD->SetPosition(FDataBand->RowCount());
}

void TfrxDataBandEditorForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FDataBand) return;
  const Integer i = DatasetsLB->ItemIndex();
  TfrxDataSet* ds = i > 0 ? static_cast<TfrxDataSet*>(DatasetsLB->Items()->Objects(i)) : nullptr;
  FDataBand->SetDataSet(ds);
  // The number typed into the edit counts as much as one stepped with the arrows.
  const Integer typed = StrToIntDef(Trim(RecordsE->Text()), RecordsUD->Position());
  // Typing 40000 stores 32767 and -5 stores 0; text that is no number falls back to the up-down's
  // position.
  RecordsUD->SetPosition(std::clamp<Integer>(typed, RecordsUD->Min(), RecordsUD->Max()));
  FDataBand->SetRowCount(RecordsUD->Position());
}

void TfrxDataBandEditorForm::DatasetsLBDrawItem(TWinControl*, Integer Index, TRect ARect, TOwnerDrawState) {
  TCanvas* c = DatasetsLB->Canvas();
  c->FillRect(ARect);
  // Row 0 gets no image, but its text keeps the same indent of 22 so the captions line up.
  if (Index > 0) GetResourceTable()->MainButtonImages()->Draw(c, ARect.Left + 2, ARect.Top + 1, 53);
  c->TextOut(ARect.Left + 22, ARect.Top + 2, DatasetsLB->Items()->Strings(Index));
}

void TfrxDataBandEditorForm::DatasetsLBClick(TObject*) {
  // Picking a real dataset drops the fixed count; going back to row 0 leaves the count as it is.
  if (DatasetsLB->ItemIndex() > 0) RecordsUD->SetPosition(0);
}
