// The watch list of the script debugger.
#include "report/designer/frxWatchForm.h"

#include "platform/ui/Windows.h"
#include "report/designer/frxEvaluateForm.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CLASS(TfrxWatchForm, TForm)

namespace {
// The state is the number 0 or 1 cast to a pointer. No object lies behind it, so it must not be
// dereferenced or freed.
TObject* Flag(bool Enabled) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Enabled ? 1 : 0)); }
}  // namespace

// The test is for exactly 1, so an entry with a null object or some other value counts as
// disabled.
bool frxWatchEnabled(const TStrings* Watches, Integer Index) { return Watches->Objects(Index) == Flag(true); }

TfrxWatchForm::TfrxWatchForm(TComponent* AOwner) : TForm(AOwner), FWatches(std::make_unique<TStringList>()) {
  TfrxResources* res = GetResourceTable();
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  // A tool window the designer docks into its dock sites (or that floats on its own).
  SetDragKind(dkDock);
  SetKeyPreview(true);
  SetShowHint(true);
  SetCaption(res->GetTextById(5900));
  SetClientWidth(240);
  SetClientHeight(160);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  ToolBar1 = new TToolBar(this);
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(alTop);
  auto button = [this](Integer Image, Integer Hint, TNotifyEvent Click) {
    auto* b = new TToolButton(this);
    b->SetParent(ToolBar1);
    b->SetImageIndex(Image);
    b->SetHint(GetResourceTable()->GetTextById(Hint));
    b->OnClick = std::move(Click);
    return b;
  };
  AddB = button(97, 5901, [this](TObject* S) { AddBClick(S); });
  DeleteB = button(98, 5902, [this](TObject* S) { DeleteBClick(S); });
  EditB = button(68, 5903, [this](TObject* S) { EditBClick(S); });
  WatchLB = new TCheckListBox(this);
  WatchLB->SetParent(this);
  WatchLB->SetAlign(alClient);
  WatchLB->SetBorderStyle(bsNone);
  WatchLB->OnClickCheck = [this](TObject* S) { WatchLBClickCheck(S); };
  WatchLB->OnDblClick = [this](TObject* S) { EditBClick(S); };
  // The images are fetched at each show, so the toolbar takes whatever list the resource table
  // holds at that moment.
  OnShow = [this](TObject*) { ToolBar1->SetImages(GetResourceTable()->MainButtonImages()); };
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) GetResourceTable()->Help(this);
  };
  // Mirroring comes last because the toolbar, its buttons and the list must already exist as
  // children of the form.
  if (frxRightToLeftUI()) {
    SetBiDiMode(bdRightToLeft);
    frxMirrorControls(this);
  }
}

TfrxWatchForm::~TfrxWatchForm() {
  // The handlers capture this form, and the controls it owns outlive this destructor's body.
  // Clearing them first keeps a late event from reaching a form that is partly destroyed.
  WatchLB->OnClickCheck = nullptr;
  WatchLB->OnDblClick = nullptr;
  for (TToolButton* b : {AddB, DeleteB, EditB}) b->OnClick = nullptr;
  OnShow = nullptr;
  OnKeyDown = nullptr;
}

bool TfrxWatchForm::EditExpression(String& Expr) {
  // Owned by the watch form's owner (the designer), as the designer's other dialogs are.
  auto* f = new TfrxEvaluateForm(Owner());
  // The guard deletes the dialog on return and on an exception alike, so it does not pile up under
  // its owner.
  std::unique_ptr<TfrxEvaluateForm> guard(f);
  f->SetIsWatch(true);
  f->ExpressionE->SetText(Expr);
  // On cancel Expr stays as it was, and the callers then leave the watch list alone.
  if (f->ShowModal() != mrOk) return false;
  Expr = f->ExpressionE->Text();
  return true;
}

void TfrxWatchForm::UpdateWatches() {
  TStrings* items = WatchLB->Items();
  items->BeginUpdate();
  items->Clear();
  for (Integer i = 0; i < FWatches->Count(); ++i) {
    const String expr = FWatches->Strings(i);
    const bool enabled = frxWatchEnabled(FWatches.get(), i);
    String text;
    // Disabled is tested first, so such an expression is not evaluated even while the script can
    // be reached.
    if (!enabled) text = expr + u": disabled";
    else if (FScript && FScriptRunning) text = expr + u": " + frxEvaluateText(FScript, expr);
    else text = expr + u": not accessible";
    items->Add(text);
  }
  items->EndUpdate();
  // The boxes are set from the flags in a second pass by index. Row i of the list is watch i,
  // which the edit, delete and check handlers rely on.
  for (Integer i = 0; i < FWatches->Count(); ++i) WatchLB->SetChecked(i, frxWatchEnabled(FWatches.get(), i));
}

void TfrxWatchForm::AddBClick(TObject*) {
  String expr;
  if (!EditExpression(expr)) return;
  FWatches->AddObject(expr, Flag(true));
  UpdateWatches();
}

void TfrxWatchForm::EditBClick(TObject*) {
  const Integer i = WatchLB->ItemIndex();
  // The index is negative when no row is selected, and a double click can arrive in that state.
  if (i < 0 || i >= FWatches->Count()) return;
  String expr = FWatches->Strings(i);
  if (!EditExpression(expr)) return;
  FWatches->SetStrings(i, expr);
  UpdateWatches();
}

void TfrxWatchForm::DeleteBClick(TObject*) {
  const Integer i = WatchLB->ItemIndex();
  if (i < 0 || i >= FWatches->Count()) return;
  FWatches->Delete(i);
  UpdateWatches();
}

void TfrxWatchForm::WatchLBClickCheck(TObject*) {
  // The entry whose box no longer matches its watch is the one the user toggled.
  bool changed = false;
  for (Integer i = 0; i < FWatches->Count() && i < WatchLB->Items()->Count(); ++i)
    if (WatchLB->Checked(i) != frxWatchEnabled(FWatches.get(), i)) {
      // The box is copied to the flag before the rebuild, because UpdateWatches sets the boxes
      // from the flags and would otherwise undo the click.
      FWatches->SetObjects(i, Flag(WatchLB->Checked(i)));
      changed = true;
    }
  if (changed) UpdateWatches();
}
