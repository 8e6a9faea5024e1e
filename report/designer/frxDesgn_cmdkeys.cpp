// The designer window's key preview and the design surface's context menu, with the items
// the selected object's component editor adds to it.
#include <memory>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxDsgnIntf.h"

namespace {

TfrxComponent* FirstSelected(TfrxCustomDesigner* D) {
  TList* sel = D->SelectedObjects();
  return sel && sel->Count() > 0 ? ObjectAs<TfrxComponent>(static_cast<TObject*>(sel->Items(0))) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Keys

void TfrxDesignerForm::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (Key == 0) return;
  TWinControl* focus = FindControlWithFocus();
  const bool fromInspector = FInspector && (Sender == FInspector || FInspector->ContainsControl(focus));
  const bool inspectorEdit =
      FInspector && FInspector->Edit1 && (focus == FInspector->Edit1 || ActiveControl() == FInspector->Edit1);
  const TShiftState none{};

  // F6 and Shift+F6: the next and the previous pane.
  if (Key == VK_F6 && (Shift == none || Shift == TShiftState{ssShift})) {
    FocusNextPane(Shift == none);
    Key = 0;
    return;
  }
  // 1. The inspector's own toggle key, pressed in the inspector.
  if (fromInspector && InspectorTBCmd && InspectorTBCmd->ShortCut() != 0 &&
      ShortCut(Key, Shift) == InspectorTBCmd->ShortCut()) {
    InspectorTBCmd->Execute();
    Key = 0;
    return;
  }
  // 2. A dialog form or the data page: the surface handles the keys (unless it has the focus
  // itself and gets them anyway).
  if ((FDialogForm || ObjectAs<TfrxDataPage>(FPage)) && !inspectorEdit && FWorkspace && focus != FWorkspace) {
    FWorkspace->KeyDown(Key, Shift);
    if (Key == 0) return;
  }
  // 3. Enter in the font size box and in the zoom box.
  if (Key == VK_RETURN) {
    if (FontSizeCB && (focus == FontSizeCB || FontSizeCB->ContainsControl(focus))) {
      if (FontSizeCB->OnClick) FontSizeCB->OnClick(FontSizeCB);
      Key = 0;
      return;
    }
    if (ScaleCB && (focus == ScaleCB || ScaleCB->ContainsControl(focus))) {
      ScaleCBClick(ScaleCB);
      Key = 0;
      return;
    }
  }
  // 4. The old clipboard keys on a page.
  if (FPage && !inspectorEdit) {
    TAction* cmd = nullptr;
    if (Key == VK_INSERT && Shift == TShiftState{ssShift}) cmd = PasteCmd;
    else if (Key == VK_INSERT && Shift == TShiftState{ssCtrl}) cmd = CopyCmd;
    else if (Key == VK_DELETE && Shift == TShiftState{ssShift}) cmd = CutCmd;
    if (cmd) {
      cmd->Execute();
      Key = 0;
      return;
    }
  }
  // 5. Ctrl+E: the code window.
  if (Key == 'E' && Shift == TShiftState{ssCtrl}) {
    if (CheckOp(drDontEditReportScript)) SwitchToCodeWindow();
    Key = 0;
    return;
  }
  // 6. Run to the cursor and breakpoints, on the code window only.
  if (!FPage && Shift == none && (Key == VK_F4 || Key == VK_F5)) {
    if (Key == VK_F4) RunToCursorBClick(this);
    else BreakPointBClick(this);
    Key = 0;
    return;
  }
  // 7. The other debugger keys.
  if (Key == VK_F2 && Shift == TShiftState{ssCtrl}) {
    StopScriptBClick(this);
    Key = 0;
  } else if (Key == VK_F7 && Shift == TShiftState{ssCtrl} && !FPage) {
    EvaluateBClick(this);
    Key = 0;
  } else if (Key == VK_F9) {
    // F9 runs whatever modifiers are held.
    RunScriptBClick(this);
    Key = 0;
  } else if ((Key == VK_F7 || Key == VK_F8) && Shift == none && !FPage) {
    StepScriptBClick(this);
    Key = 0;
  }
}

// ---------------------------------------------------------------------------------------
// The design surface's context menu

void TfrxDesignerForm::PagePopupPopup(TObject*) {
  if (!PagePopup) return;
  TMenuItem* items = PagePopup->Items();
  // 1. The editor's items of the last opening lie between SepMI12 and SepMI8.
  const Integer from = 3;
  if (SepMI8) {
    for (Integer end = items->IndexOf(SepMI8); end > from; --end) items->Delete(from);
  }
  TfrxComponent* first = FirstSelected(this);
  // 2.
  if (AddChildMI)
    AddChildMI->SetVisible(ObjectAs<TfrxBand>(first) && !ObjectAs<TfrxColumnFooter>(first) &&
                           !ObjectAs<TfrxOverlay>(first));
  // 3. The component editor fills a menu of its own; its items are copied in.
  auto temp = std::make_unique<TPopupMenu>(nullptr);
  std::unique_ptr<TfrxComponentEditor> editor(
      first ? GetComponentEditorRegistry()->GetComponentEditor(first, this, temp.get()) : nullptr);
  if (!editor) {
    if (EditMI1) EditMI1->SetEnabled(false);
    if (SepMI12) SepMI12->SetVisible(false);
    return;
  }
  const bool hasEditor = editor->HasEditor();
  if (EditMI1) {
    EditMI1->SetEnabled(hasEditor);
    EditMI1->SetDefault(hasEditor);
  }
  editor->GetMenuItems();
  TMenuItem* added = temp->Items();
  if (SepMI12) SepMI12->SetVisible(added->Count() > 0);
  // From the last to the first, each at the same index, so that they keep their order.
  for (Integer i = added->Count() - 1; i >= 0; --i) {
    TMenuItem* src = added->Items(i);
    auto* it = new TMenuItem(PagePopup);
    it->SetCaption(src->Caption());
    it->SetTag(src->Tag());
    it->SetChecked(src->Checked());
    it->Bitmap()->Assign(src->Bitmap());
    it->OnClick = [this](TObject* S) { EditorMenuItemClick(S); };
    items->Insert(from, it);
  }
}

void TfrxDesignerForm::EditorMenuItemClick(TObject* Sender) {
  auto* item = ObjectAs<TMenuItem>(Sender);
  TfrxComponent* first = FirstSelected(this);
  if (!item || !first || !CanChangeReport()) return;
  std::unique_ptr<TfrxComponentEditor> editor(GetComponentEditorRegistry()->GetComponentEditor(first, this, nullptr));
  if (editor && editor->Execute(item->Tag(), !item->Checked())) SetModified(true);
}
