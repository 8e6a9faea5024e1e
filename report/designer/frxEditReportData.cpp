// The report datasets dialog of the designer.
#include "report/designer/frxEditReportData.h"

#include <algorithm>

#include <initializer_list>
#include <utility>

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Fills a check list afresh at each showing and turns its ticks into report settings when the
// dialog hides with mrOk. The constructor fixes FStandalone, and that flag decides what the list
// holds: connection names from the registry, or datasets with their TfrxDataSet pointers as item
// objects. FormShow has to run before DatasetsLBClickCheck, because it takes the snapshot FChecks
// that the click handler compares with. FormHide reads the ticks back and keeps the size in
// gLastSize, which the next FormShow takes over.
FENWIC_IMPLEMENT_CREATABLE(TfrxReportDataForm, TForm)

namespace {
const char16_t* const kConnectionsKey = u"\\Software\\Diva Rirazez\\Connections";
// The size of the dialog at its last close in this run.
TPoint gLastSize{0, 0};
}  // namespace

TPoint TfrxReportDataForm::LastSize() { return gLastSize; }
void TfrxReportDataForm::ResetLastSize() { gLastSize = TPoint{0, 0}; }

TfrxReportDataForm::TfrxReportDataForm(TComponent* AOwner) : TForm(AOwner) {
  // Report stays null when the owner leads to no designer; the listing methods and FormHide check
  // for that.
  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) Report = d->Report();
  TfrxDesigner* comp = frxDesignerComp();
  FStandalone = comp && comp->Standalone();
  frxSetUpDesignerDialog(this, 237, 272, FStandalone ? 5800 : 2800);
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{});
  DatasetsLB = frxMakeControl<TCheckListBox>(this, this, 4, 4, 229, 239);
  DatasetsLB->SetItemHeight(16);
  DatasetsLB->SetTabOrder(0);
  // Enter closes with OK (Space ticks a dataset).
  frxAddOkCancelButtons(this, 77, 243, OKB, CancelB);
  DatasetsLB->OnClickCheck = [this](TObject* S) { DatasetsLBClickCheck(S); };
  OnResize = [this](TObject*) { Arrange(); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  Arrange();
  // Named as their fields, so that they are found by name.
  frxNameControls({
      {DatasetsLB, u"DatasetsLB"},
      {OKB, u"OKB"},
      {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

void TfrxReportDataForm::Arrange() {
  if (!DatasetsLB || !OKB || !CancelB) return;
  const Integer w = ClientWidth(), h = ClientHeight();
  // The 12 pixels are three gaps of 4: above the list, between list and buttons, and below the
  // buttons. The std::max calls keep a very small window from giving the list a negative size.
  DatasetsLB->SetBounds(4, 4, std::max(0, w - 8), std::max(0, h - CancelB->Height() - 12));
  CancelB->SetBounds(w - CancelB->Width() - 4, h - CancelB->Height() - 4, CancelB->Width(), CancelB->Height());
  // Placed from the right edge: with w = 300 and both buttons 75 wide, Cancel starts at 221 and OK
  // at 142, so OK ends at 217, 4 pixels before Cancel.
  OKB->SetBounds(w - OKB->Width() - CancelB->Width() - 8, h - OKB->Height() - 4, OKB->Width(), OKB->Height());
}

void TfrxReportDataForm::ListConnections() {
  TStrings* items = DatasetsLB->Items();
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    // A root without the key adds nothing, and the other root is still read.
    if (!reg.OpenKeyReadOnly(kConnectionsKey)) continue;
    TStringList names;
    reg.GetValueNames(&names);
    // A connection is a text value; values of other kinds are no connections.
    for (Integer i = 0; i < names.Count(); ++i) {
      const TRegDataType t = reg.GetDataType(names.Strings(i));
      if (t == rdString || t == rdExpandString) items->Add(names.Strings(i));
    }
  }
  // The report stores only the connection's name, so the tick is found by comparing names without
  // regard to case.
  const String current = Report ? Report->ReportOptions()->ConnectionName() : String();
  for (Integer i = 0; i < items->Count(); ++i)
    if (AnsiCompareText(items->Strings(i), current) == 0) DatasetsLB->SetChecked(i, true);
}

void TfrxReportDataForm::ListReportDatasets() {
  if (!Report) return;
  TStringList candidates;
  // Enabled datasets, if there are some, replace the general list altogether; entries without a
  // dataset are passed over.
  if (Report->EnabledDataSets()->Count() > 0) {
    for (Integer i = 0; i < Report->EnabledDataSets()->Count(); ++i)
      if (TfrxDataSet* ds = Report->EnabledDataSets()->Items(i)->DataSet()) candidates.AddObject(ds->UserName(), ds);
  } else {
    Report->GetActiveDataSetList(&candidates);
  }
  // Each dataset pointer travels with its name as the string's object, so sorting keeps the pairs
  // together.
  candidates.Sort();
  TStrings* items = DatasetsLB->Items();
  for (Integer i = 0; i < candidates.Count(); ++i) {
    auto* ds = static_cast<TfrxDataSet*>(candidates.Objects(i));
    // A dataset that belongs to another report is that report's own.
    auto* ownerReport = ObjectAs<TfrxReport>(ds->Owner());
    if (ownerReport && ownerReport != Report) continue;
    // The tick goes to the index AddObject returns, which holds wherever the list box puts the
    // item.
    const Integer at = items->AddObject(ds->UserName(), ds);
    DatasetsLB->SetChecked(at, Report->DataSets()->Find(ds) != nullptr);
  }
}

void TfrxReportDataForm::FormShow(TObject*) {
  if (gLastSize.X > 0 && gLastSize.Y > 0) {
    SetWidth(gLastSize.X);
    SetHeight(gLastSize.Y);
  }
  Arrange();
  DatasetsLB->Items()->BeginUpdate();
  DatasetsLB->Items()->Clear();
  DatasetsLB->Items()->EndUpdate();
  if (FStandalone)
    ListConnections();
  else
    ListReportDatasets();
  // The snapshot must match the freshly filled list, or the first click would be compared with
  // ticks of an earlier showing.
  FChecks.assign(static_cast<size_t>(DatasetsLB->Items()->Count()), false);
  for (Integer i = 0; i < DatasetsLB->Items()->Count(); ++i) FChecks[static_cast<size_t>(i)] = DatasetsLB->Checked(i);
}

void TfrxReportDataForm::DatasetsLBClickCheck(TObject*) {
  const Integer n = DatasetsLB->Items()->Count();
  if (FStandalone) {
    // A single choice: the entry just ticked unticks the others.
    Integer ticked = -1;
    // The new tick is the one set now but not in FChecks. With FChecks {1,0,0} and ticks {1,0,1},
    // ticked becomes 2 and entry 0 is cleared. Unticking leaves ticked at -1, so having no choice
    // at all is possible.
    for (Integer i = 0; i < n; ++i)
      if (DatasetsLB->Checked(i) && !(static_cast<size_t>(i) < FChecks.size() && FChecks[static_cast<size_t>(i)])) ticked = i;
    if (ticked >= 0)
      for (Integer i = 0; i < n; ++i)
        if (i != ticked && DatasetsLB->Checked(i)) DatasetsLB->SetChecked(i, false);
  }
  FChecks.assign(static_cast<size_t>(n), false);
  for (Integer i = 0; i < n; ++i) FChecks[static_cast<size_t>(i)] = DatasetsLB->Checked(i);
}

void TfrxReportDataForm::FormHide(TObject*) {
  // Kept before the result is tested, so that Cancel remembers the size too.
  gLastSize = TPoint{Width(), Height()};
  if (ModalResult() != mrOk || !Report) return;
  TStrings* items = DatasetsLB->Items();
  if (FStandalone) {
    // Emptied first, so that OK with nothing ticked leaves the report without a connection name.
    Report->ReportOptions()->SetConnectionName(String());
    for (Integer i = 0; i < items->Count(); ++i)
      if (DatasetsLB->Checked(i)) Report->ReportOptions()->SetConnectionName(items->Strings(i));
  } else {
    // The report's list is rebuilt from the ticks alone, in the order of the check list.
    Report->DataSets()->Clear();
    for (Integer i = 0; i < items->Count(); ++i)
      if (DatasetsLB->Checked(i)) Report->DataSets()->Add(static_cast<TfrxDataSet*>(items->Objects(i)));
  }
}
