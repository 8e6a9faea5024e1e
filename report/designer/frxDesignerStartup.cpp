// Start-up and shut-down of the report designer library.
#include "report/designer/frxDesignerStartup.h"

#include <memory>

#include "report/designer/frxChartEditor.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnEditors.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditReport.h"
#include "report/designer/frxInheritError.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxStdWizard.h"
#include "report/designer/frxrcDesgn.h"
#include "report/designer/frxrcInsp.h"
#include "report/model/frxInheritHook.h"

namespace {
bool gStarted = false;
}  // namespace

void frxDesignerStartup() {
  if (gStarted) return;
  // The common property editors and the chart's component editor come first: the registries
  // answer with the latest entry of a name or class, so the designer's own entries below
  // override them where both apply.
  frxRegisterInitialPropertyEditors();
  frxChartEditorStartup();
  frxAddDesignerStrings();
  frxAddInspectorStrings();
  RegisterClass(TfrxDesigner::StaticClass());
  frxRegisterObjectInspector();
  frxRegisterDesignerEditors();
  frxDesignerClass = frxCreateDesignerForm;
  frxRegisterDesignerDialogs();
  frxRegisterReportDialogs();
  frxAskInheritClash = [] {
    // Owned by the application, freed in every case.
    std::unique_ptr<TfrxInheritErrorForm> form(new TfrxInheritErrorForm(Application));
    if (form->ShowModal() != mrOk) return imDefault;
    return form->DeleteRB->Checked() ? imDelete : imRename;
  };
  frxRegisterMemoDialogs();
  // The report wizards of the New... gallery.
  frxRegisterStdWizards();
  frxRegisterNewItemForm();
  // The unit type is named by no published property of the component; making its descriptor
  // here lets the inspector and scripts find it by name.
  (void)TypeInfo<TfrxDesignerUnits>();
  gStarted = true;
}

void frxDesignerShutdown() {
  if (!gStarted) return;
  frxChartEditorShutdown();
  UnRegisterClass(TfrxDesigner::StaticClass());
  frxUnregisterObjectInspector();
  if (frxDesignerClass == frxCreateDesignerForm) frxDesignerClass = nullptr;
  frxUnregisterDesignerDialogs();
  frxUnregisterReportDialogs();
  frxAskInheritClash = nullptr;
  frxUnregisterMemoDialogs();
  frxUnregisterStdWizards();
  frxUnregisterNewItemForm();
  frxFreeCollapsedDataSets();
  gStarted = false;
}

bool frxDesignerStarted() { return gStarted; }
