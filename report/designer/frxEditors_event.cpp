// The script event editor of the object inspector.
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditors.h"
#include "report/designer/frxSynMemo.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxEventProperty, TfrxStringProperty)

namespace {

TfrxReport* EventReportOf(TfrxPropertyEditor* E) {
  if (E->Designer() && E->Designer()->Report()) return E->Designer()->Report();
  if (TfrxComponent* c = E->frComponent()) return c->Report();
  return nullptr;
}

// The script being edited: the designer window's code window, else the report's script text.
TStrings* ScriptLines(TfrxPropertyEditor* E) {
  if (auto* d = ObjectAs<TfrxDesignerForm>(E->Designer()))
    if (d->CodeWindow()) return d->CodeWindow()->Lines();
  TfrxReport* r = EventReportOf(E);
  return r ? r->ScriptText() : nullptr;
}

// Shows the code window with the caret at column X of line Y (counted from 1).
void ShowCode(TfrxPropertyEditor* E, Integer X, Integer Y) {
  auto* d = ObjectAs<TfrxDesignerForm>(E->Designer());
  if (!d || !d->CodeWindow()) return;
  d->SwitchToCodeWindow();
  d->CodeWindow()->SetPos(X, Y);
  d->CodeWindow()->UpdateView();
  if (d->CodeWindow()->CanFocus()) d->CodeWindow()->SetFocus();
}

}  // namespace

TfrxPropertyAttributes TfrxEventProperty::GetAttributes() { return {paValueList, paMultiSelect}; }

void TfrxEventProperty::GetValues() {
  TfrxPropertyEditor::GetValues();
  TfrxReport* report = EventReportOf(this);
  TStrings* script = ScriptLines(this);
  if (!report || !script || !PropInfo()) return;
  ListEventHandlers(script, report->ScriptLanguage(), PropInfo()->PropType, Values());
}

bool TfrxEventProperty::Edit() {
  if (!frxDesignerCheckOp(drDontEditReportScript)) return false;
  TfrxReport* report = EventReportOf(this);
  TStrings* script = ScriptLines(this);
  if (!report || !script || !PropInfo()) return false;
  const String language = report->ScriptLanguage();

  const String current = GetValue();
  if (!current.empty()) {
    // An existing handler: shown with the caret in its body; nothing changes.
    const Integer head = FindEventHandler(script, language, current);
    if (head >= 0) ShowCode(this, 1, head + 3);
    else ShowCode(this, 1, 1);
    return false;
  }

  TComponent* owner = ObjectAs<TComponent>(Component());
  const String name = (owner ? owner->Name() : String()) + GetName();
  SetStrValue(name);
  const Integer caretLine = EnsureEventHandler(script, language, PropInfo()->PropType, name);
  if (caretLine < 0) {
    SetStrValue(String());
    throw Exception(GetResourceTable()->Get(u"dsCantFindProc"));
  }
  ShowCode(this, 3, caretLine);
  return true;
}
