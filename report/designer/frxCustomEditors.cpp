// The context-menu editor shared by text objects.
#include "report/designer/frxCustomEditors.h"

#include <memory>

#include "platform/ui/Menus.h"
#include "report/designer/frxEditFormat.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"

// Builds the context menu of a text object and carries out the chosen item on the whole selection.
// GetMenuItems takes the check marks from the one object the editor stands for, while Execute
// writes the new state to the designer's selected text objects. The two methods are tied by the
// tag numbers alone, which must agree in both.
FENWIC_IMPLEMENT_CREATABLE(TfrxCustomMemoEditor, TfrxViewEditor)

void TfrxCustomMemoEditor::GetMenuItems() {
  auto* m = ObjectAs<TfrxCustomMemoView>(Component());
  if (m) {
    TfrxResources* res = GetResourceTable();
    AddMenuItem(res->Get(u"mvFormat"), 1, false);
    AddMenuItem(res->Get(u"mvClear"), 2, false);
    AddMenuItem(u"-", -1, false);
    AddMenuItem(res->Get(u"mvAutoWidth"), 3, m->AutoWidth());
    AddMenuItem(res->Get(u"mvWWrap"), 4, m->WordWrap());
    AddMenuItem(res->Get(u"mvSuppress"), 5, m->SuppressRepeated());
    AddMenuItem(res->Get(u"mvHideZ"), 6, m->HideZeros());
    AddMenuItem(res->Get(u"mvExpr"), 7, m->AllowExpressions());
    // Dot-matrix text has no HTML tags.
    if (!ObjectAs<TfrxDMPMemoView>(m)) AddMenuItem(res->Get(u"mvHTML"), 8, m->AllowHTMLTags());
    AddMenuItem(u"-", -1, false);
    // Tags 40 and 41 show two values of one property, so at most one is ticked; unticking either
    // sets smDontStretch.
    AddMenuItem(res->Get(u"mvStretch"), 40, m->StretchMode() == smActualHeight);
    AddMenuItem(res->Get(u"mvStretchToMax"), 41, m->StretchMode() == smMaxHeight);
  }
  TfrxViewEditor::GetMenuItems();
}

bool TfrxCustomMemoEditor::Execute(Integer Tag, bool Checked) {
  const bool viewChanged = TfrxViewEditor::Execute(Tag, Checked);
  if (!Designer()) return viewChanged;

  // The display format is chosen once, on a copy of the clicked object's format.
  std::unique_ptr<TfrxFormat> format;
  if (Tag == 1) {
    auto* m = ObjectAs<TfrxCustomMemoView>(Component());
    TfrxFormatEditorForm dialog(Designer());
    if (m) dialog.SetFormat(m->DisplayFormat());
    // Cancelling returns before the loop, so no object is touched.
    if (dialog.ShowModal() != mrOk) return viewChanged;
    format = std::make_unique<TfrxFormat>();
    // The dialog ends with this block, so its format is copied into an object that lasts through
    // the loop.
    format->Assign(dialog.Format());
  }

  bool walked = false;
  TList* sel = Designer()->SelectedObjects();
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(sel->Items(i)));
    if (!m || m->Restrictions().Contains(rfDontModify)) continue;
    switch (Tag) {
      case 1: m->DisplayFormat()->Assign(format.get()); break;
      case 2: m->Memo()->Clear(); break;
      case 3: m->SetAutoWidth(Checked); break;
      case 4: m->SetWordWrap(Checked); break;
      case 5: m->SetSuppressRepeated(Checked); break;
      case 6: m->SetHideZeros(Checked); break;
      case 7: m->SetAllowExpressions(Checked); break;
      case 8: m->SetAllowHTMLTags(Checked); break;
      case 40: m->SetStretchMode(Checked ? smActualHeight : smDontStretch); break;
      case 41: m->SetStretchMode(Checked ? smMaxHeight : smDontStretch); break;
      default: break;
    }
    // Set for each text object that may be modified, whatever the tag, so a tag the switch does
    // not know also answers true when such an object is selected.
    walked = true;
  }
  return viewChanged || walked;
}
