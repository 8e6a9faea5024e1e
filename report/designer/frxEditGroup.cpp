// The group dialog of the designer.
#include "report/designer/frxEditGroup.h"

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits what a group header breaks on and its options. The constructor builds the controls and
// wires the handlers; FormShow copies the header into the controls and FormHide copies them back.
// The opener has to call SetGroupHeader before showing, because both return at once without a
// header. FormShow also sets FReport, which DataSetCBChange needs to list fields. DataFieldRB
// decides both which inputs are enabled and which of them FormHide turns into the condition.
FENWIC_IMPLEMENT_CREATABLE(TfrxGroupEditorForm, TForm)

TfrxGroupEditorForm::TfrxGroupEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 365, 307, 3200);
  BreakOnL = frxMakeControl<TGroupBox>(this, this, 8, 4, 349, 153);
  BreakOnL->SetCaption(res->GetTextById(3201));
  DataFieldRB = frxMakeControl<TRadioButton>(BreakOnL, this, 12, 20, 325, 17);
  DataFieldRB->SetCaption(res->GetTextById(3203));
  DataFieldRB->SetChecked(true);
  DataSetCB = frxMakeControl<TComboBox>(BreakOnL, this, 28, 42, 150, 21);
  DataSetCB->SetStyle(csDropDownList);
  DataSetCB->SetDropDownCount(16);
  DataFieldCB = frxMakeControl<TComboBox>(BreakOnL, this, 186, 42, 151, 21);
  DataFieldCB->SetDropDownCount(16);
  ExpressionRB = frxMakeControl<TRadioButton>(BreakOnL, this, 12, 80, 325, 17);
  ExpressionRB->SetCaption(res->GetTextById(3204));
  ExpressionE = frxMakeControl<TfrxComboEdit>(BreakOnL, this, 28, 102, 309, 21);
  ExpressionE->OnButtonClick = [this](TObject* S) { ExpressionEButtonClick(S); };

  OptionsL = frxMakeControl<TGroupBox>(this, this, 8, 161, 349, 109);
  OptionsL->SetCaption(res->GetTextById(3202));
  // The option boxes differ only in Y and caption: Y runs from 18 to 90 in steps of 18, which
  // leaves one pixel between boxes 17 high.
  auto check = [&](Integer Y, const String& Caption) {
    TCheckBox* cb = frxMakeControl<TCheckBox>(OptionsL, this, 12, Y, 325, 17);
    cb->SetCaption(Caption);
    return cb;
  };
  KeepGroupTogetherCB = check(18, res->GetTextById(3205));
  StartNewPageCB = check(36, res->GetTextById(3206));
  OutlineCB = check(54, res->GetTextById(3207));
  DrillCB = check(72, res->Get(u"bvDrillDown"));
  ResetCB = check(90, res->Get(u"bvResetPageNo"));

  frxAddOkCancelButtons(this, 201, 276, OkB, CancelB);
  // Both radio buttons share a handler that looks only at DataFieldRB, so it does not matter which
  // was clicked. It is attached after the SetChecked above and so cannot run before the controls
  // it enables exist.
  DataFieldRB->OnClick = [this](TObject* S) { DataFieldRBClick(S); };
  ExpressionRB->OnClick = [this](TObject* S) { DataFieldRBClick(S); };
  DataSetCB->OnChange = [this](TObject* S) { DataSetCBChange(S); };
  DataSetCB->OnSelect = [this](TObject* S) { DataSetCBChange(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  frxNameControls({{DataFieldRB, u"DataFieldRB"},
                   {DataSetCB, u"DataSetCB"},
                   {DataFieldCB, u"DataFieldCB"},
                   {ExpressionRB, u"ExpressionRB"},
                   {ExpressionE, u"ExpressionE"},
                   {KeepGroupTogetherCB, u"KeepGroupTogetherCB"},
                   {StartNewPageCB, u"StartNewPageCB"},
                   {OutlineCB, u"OutlineCB"},
                   {DrillCB, u"DrillCB"},
                   {ResetCB, u"ResetCB"},
                   {OkB, u"OkB"},
                   {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

// Sorts the condition into one of three cases: an empty one selects the first dataset, one that
// the report resolves to a dataset fills the two boxes, and the rest is shown as an expression.
// Without a report ds stays null, so a non-empty condition ends up in the expression box.
void TfrxGroupEditorForm::FormShow(TObject*) {
  if (!FGroupHeader) return;
  // Read again at each showing, as the header set since the last one may belong to another report.
  FReport = FGroupHeader->Report();
  DataSetCB->Items()->Clear();
  if (FReport) FReport->GetDataSetList(DataSetCB->Items());
  TfrxDataSet* ds = nullptr;
  String field;
  const String condition = FGroupHeader->Condition();
  if (FReport) FReport->GetDatasetAndField(condition, ds, field);
  if (condition.empty()) {
    if (DataSetCB->Items()->Count() > 0) DataSetCB->SetItemIndex(0);
    DataSetCBChange(nullptr);
    DataFieldRB->SetChecked(true);
    SetActiveControl(DataFieldCB);
  } else if (ds) {
    // The list is searched by alias; an alias that is not in it gives -1, which selects nothing.
    DataSetCB->SetItemIndex(DataSetCB->Items()->IndexOf(FReport->GetAlias(ds)));
    DataSetCBChange(nullptr);
    // Has to follow DataSetCBChange, which rebuilds the field list.
    DataFieldCB->SetText(field);
    DataFieldRB->SetChecked(true);
    SetActiveControl(DataFieldCB);
  } else {
    ExpressionE->SetText(condition);
    ExpressionRB->SetChecked(true);
    SetActiveControl(ExpressionE);
  }
  DataFieldRBClick(nullptr);
  KeepGroupTogetherCB->SetChecked(FGroupHeader->KeepTogether());
  StartNewPageCB->SetChecked(FGroupHeader->StartNewPage());
  // The box only tells whether there is an outline text; one made of blanks counts as none.
  OutlineCB->SetChecked(!Trim(FGroupHeader->OutlineText()).empty());
  DrillCB->SetChecked(FGroupHeader->DrillDown());
  ResetCB->SetChecked(FGroupHeader->ResetPageNumbers());
}

void TfrxGroupEditorForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FGroupHeader) return;
  // Dataset Customers and field City become Customers."City", which FormShow takes apart again
  // through GetDatasetAndField.
  if (DataFieldRB->Checked())
    FGroupHeader->SetCondition(DataSetCB->Text() + u"." + u"\"" + DataFieldCB->Text() + u"\"");
  else
    FGroupHeader->SetCondition(ExpressionE->Text());
  FGroupHeader->SetKeepTogether(KeepGroupTogetherCB->Checked());
  FGroupHeader->SetStartNewPage(StartNewPageCB->Checked());
  // Has to come after SetCondition, since the outline text becomes the new condition, not the one
  // the dialog was opened with.
  FGroupHeader->SetOutlineText(OutlineCB->Checked() ? FGroupHeader->Condition() : String());
  FGroupHeader->SetDrillDown(DrillCB->Checked());
  FGroupHeader->SetResetPageNumbers(ResetCB->Checked());
}

void TfrxGroupEditorForm::DataFieldRBClick(TObject*) {
  const bool field = DataFieldRB->Checked();
  DataSetCB->SetEnabled(field);
  DataFieldCB->SetEnabled(field);
  ExpressionE->SetEnabled(!field);
}

// Refills the field list for the dataset named in DataSetCB. The old entries go first, so an
// unknown name leaves the list empty, and a selection that fires both OnChange and OnSelect does
// not double it.
void TfrxGroupEditorForm::DataSetCBChange(TObject*) {
  DataFieldCB->Items()->Clear();
  if (!FReport) return;
  if (TfrxDataSet* ds = FReport->GetDataset(DataSetCB->Text())) ds->GetFieldList(DataFieldCB->Items());
}

void TfrxGroupEditorForm::ExpressionEButtonClick(TObject*) {
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  if (!d) return;
  const String s = d->InsertExpression(ExpressionE->Text());
  // An empty return leaves the expression as it is.
  if (!s.empty()) ExpressionE->SetText(s);
}
