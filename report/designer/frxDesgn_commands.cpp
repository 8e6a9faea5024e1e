// The designer window's commands that open an editor dialog on the current page.
#include <memory>

#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"

// Page Settings: the page options dialog, found by its class name so that the window does
// not depend on the dialogs' unit; on OK the change is recorded and the page shown again
// with its new paper and margins.
void TfrxDesignerForm::PageSettingsCmdClick(TObject*) {
  if (!ObjectAs<TfrxReportPage>(FPage)) return;
  TClass cls = GetClass(u"TfrxPageEditorForm");
  if (!cls || !cls->InheritsFrom(TCustomForm::StaticClass())) return;
  std::unique_ptr<TCustomForm> form(static_cast<TCustomForm*>(CreateObjectByClassName(u"TfrxPageEditorForm", this)));
  if (form->ShowModal() != mrOk) return;
  SetModified(true);
  SetPageDimensions();
  UpdatePage();
}
