// The tab order dialog of the designer.
#include "report/designer/frxEditTabOrder.h"

#include <initializer_list>
#include <utility>

#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxTabOrderEditorForm, TForm)

TfrxTabOrderEditorForm::TfrxTabOrderEditorForm(TComponent* AOwner)
    : TForm(AOwner), FOldOrder(std::make_unique<TList>()) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 303, 215, 5400);
  Label1 = frxMakeControl<TLabel>(this, this, 8, 8, 200, 13);
  Label1->SetCaption(res->GetTextById(5401));
  ControlsLB = frxMakeControl<TListBox>(this, this, 8, 24, 200, 183);
  UpB = frxMakeControl<TButton>(this, this, 216, 24, 79, 25);
  UpB->SetCaption(res->GetTextById(5402));
  DownB = frxMakeControl<TButton>(this, this, 216, 54, 79, 25);
  DownB->SetCaption(res->GetTextById(5403));
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  frxAddOkCancelButtons(this, 216, 151, ok, cancel);
  // One above the other in the narrow column beside the list.
  OkB = ok;
  CancelB = cancel;
  OkB->SetBounds(216, 151, 79, 25);
  CancelB->SetBounds(216, 182, 79, 25);

  // Named as their fields, so that a dialog built in code finds its controls by name.
  frxNameControls({{Label1, u"Label1"}, {ControlsLB, u"ControlsLB"}, {UpB, u"UpB"}, {DownB, u"DownB"}, {OkB, u"OkB"}, {CancelB, u"CancelB"}});
  UpB->OnClick = [this](TObject* S) { UpBClick(S); };
  DownB->OnClick = [this](TObject* S) { DownBClick(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  frxFinishDesignerDialog(this);
}

namespace {
// A child the dialog lists: a dialog control whose live control is windowed.
TWinControl* ListedControl(TfrxComponent* Child) {
  auto* c = ObjectAs<TfrxDialogControl>(Child);
  return c ? ObjectAs<TWinControl>(c->Control()) : nullptr;
}
}  // namespace

void TfrxTabOrderEditorForm::FormShow(TObject*) {
  FParent = nullptr;
  FOldOrder->Clear();
  ControlsLB->Items()->Clear();
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  if (!d) return;
  if (d->SelectedObjects()->Count() > 0)
    FParent = ObjectAs<TfrxComponent>(static_cast<TObject*>(d->SelectedObjects()->Items(0)));
  if (!FParent) FParent = d->Page();
  if (!FParent) return;
  TList* children = FParent->Objects();
  ControlsLB->Items()->BeginUpdate();
  for (Integer i = 0; i < children->Count(); ++i) {
    auto* child = static_cast<TfrxComponent*>(children->Items(i));
    FOldOrder->Add(child);
    if (ListedControl(child)) ControlsLB->Items()->AddObject(child->Name() + u": " + child->GetDescription(), child);
  }
  ControlsLB->Items()->EndUpdate();
}

void TfrxTabOrderEditorForm::MoveLine(Integer I, Integer J) {
  TStrings* lines = ControlsLB->Items();
  TList* children = FParent->Objects();
  const Integer a = children->IndexOf(lines->Objects(I));
  const Integer b = children->IndexOf(lines->Objects(J));
  // A control freed or moved away while the dialog is open is not in the list any more.
  if (a < 0 || b < 0) return;
  children->Exchange(a, b);
  lines->Exchange(I, J);
  ControlsLB->SetItemIndex(J);
  RenumberTabOrder();
}

void TfrxTabOrderEditorForm::UpBClick(TObject*) {
  const Integer i = ControlsLB->ItemIndex();
  if (i <= 0 || !FParent) return;
  MoveLine(i, i - 1);
}

void TfrxTabOrderEditorForm::DownBClick(TObject*) {
  const Integer i = ControlsLB->ItemIndex();
  if (i < 0 || i >= ControlsLB->Items()->Count() - 1 || !FParent) return;
  MoveLine(i, i + 1);
}

void TfrxTabOrderEditorForm::RenumberTabOrder() {
  TStrings* lines = ControlsLB->Items();
  // Numbers far above the old ones first, so the second pass does not collide with them.
  for (Integer pass = 0; pass < 2; ++pass)
    for (Integer k = 0; k < lines->Count(); ++k)
      if (TWinControl* w = ListedControl(static_cast<TfrxComponent*>(lines->Objects(k))))
        w->SetTabOrder(pass == 0 ? k + 1000 : k);
}

void TfrxTabOrderEditorForm::FormHide(TObject*) {
  if (ModalResult() == mrOk || !FParent) return;
  TList* children = FParent->Objects();
  // Position by position; a list that changed its length meanwhile is left as it is.
  if (children->Count() != FOldOrder->Count()) return;
  for (Integer i = 0; i < FOldOrder->Count(); ++i) children->SetItems(i, FOldOrder->Items(i));
}
