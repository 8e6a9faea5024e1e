// The designer window's commands: editing the selection (cut, copy, paste, delete, edit,
// group, select all, z-order), pages (new page, new dialog, delete page, page settings, tab
// order), the report dialogs found by class name, the designer options, the tool bar and tool
// window toggles, rulers and guides, help, and the states of the commands.
#include <memory>

#include "platform/classes/TypInfo.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"

namespace {

// Shows the dialog registered under ClassName modally, owned by Owner, with its Report
// property (when it has one) set to Report, and frees it. mrNone when no form class is
// registered under that name: the dialog's unit is not part of the program.
TModalResult RunRegisteredDialog(const char16_t* ClassName, TComponent* Owner, TfrxReport* Report) {
  TClass cls = GetClass(ClassName);
  if (!cls || !cls->InheritsFrom(TCustomForm::StaticClass()) || !cls->Factory) return mrNone;
  std::unique_ptr<TCustomForm> form(static_cast<TCustomForm*>(cls->Create(Owner)));
  if (!form) return mrNone;
  if (Report)
    if (PPropInfo p = GetPropInfo(form.get(), u"Report", TTypeKinds{tkClass})) SetObjectProp(form.get(), p, Report);
  return form->ShowModal();
}

TfrxComponent* SelectedComponent(void* P) { return ObjectAs<TfrxComponent>(static_cast<TObject*>(P)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void TfrxDesignerForm::CreateCommandHandlers() {
  auto on = [this](TAction* A, void (TfrxDesignerForm::*Handler)(TObject*)) {
    if (A) A->OnExecute = [this, Handler](TObject* S) { (this->*Handler)(S); };
  };
  on(CutCmd, &TfrxDesignerForm::CutCmdExecute);
  on(CopyCmd, &TfrxDesignerForm::CopyCmdExecute);
  on(PasteCmd, &TfrxDesignerForm::PasteCmdExecute);
  on(DeleteCmd, &TfrxDesignerForm::DeleteCmdExecute);
  on(EditCmd, &TfrxDesignerForm::EditCmdExecute);
  on(GroupCmd, &TfrxDesignerForm::GroupCmdExecute);
  on(UngroupCmd, &TfrxDesignerForm::UngroupCmdExecute);
  on(SelectAllCmd, &TfrxDesignerForm::SelectAllCmdExecute);
  on(BringToFrontCmd, &TfrxDesignerForm::BringToFrontCmdExecute);
  on(SendToBackCmd, &TfrxDesignerForm::SendToBackCmdExecute);
  on(NewPageCmd, &TfrxDesignerForm::NewPageCmdExecute);
  on(NewDialogCmd, &TfrxDesignerForm::NewDialogCmdExecute);
  on(DeletePageCmd, &TfrxDesignerForm::DeletePageCmdExecute);
  on(PageSettingsCmd, &TfrxDesignerForm::PageSettingsCmdClick);
  on(ReportDataCmd, &TfrxDesignerForm::ReportDataCmdExecute);
  on(VariablesCmd, &TfrxDesignerForm::VariablesCmdExecute);
  on(ReportStylesCmd, &TfrxDesignerForm::ReportStylesCmdExecute);
  on(ReportOptionsCmd, &TfrxDesignerForm::ReportOptionsCmdExecute);
  on(NewItemCmd, &TfrxDesignerForm::NewItemCmdExecute);
  on(AboutCmd, &TfrxDesignerForm::AboutCmdExecute);
  on(OptionsCmd, &TfrxDesignerForm::OptionsCmdExecute);
  on(ToolbarsCmd, &TfrxDesignerForm::ToolbarsCmdExecute);
  for (TAction* a : {StandardTBCmd, TextTBCmd, FrameTBCmd, AlignTBCmd, ExtraTBCmd, InspectorTBCmd, DataTreeTBCmd,
                     ReportTreeTBCmd})
    on(a, &TfrxDesignerForm::ToolbarCmdExecute);
  on(ShowRulersCmd, &TfrxDesignerForm::ShowRulersCmdExecute);
  on(ShowGuidesCmd, &TfrxDesignerForm::ShowGuidesCmdExecute);
  on(DeleteGuidesCmd, &TfrxDesignerForm::DeleteGuidesCmdExecute);
  on(HelpContentsCmd, &TfrxDesignerForm::HelpContentsCmdExecute);
  // The Toolbars sub-menu runs its item's OnClick each time before it opens.
  if (ToolbarsMI) ToolbarsMI->OnClick = [this](TObject* S) { ToolbarsCmdExecute(S); };
  if (TabOrderMI) TabOrderMI->OnClick = [this](TObject* S) { TabOrderMIClick(S); };
  if (ConnectionsMI) ConnectionsMI->OnClick = [this](TObject* S) { ConnectionsMIClick(S); };
  if (PagePopup) PagePopup->OnPopup = [this](TObject* S) { PagePopupPopup(S); };
  // The code tool bar's debugger buttons.
  auto click = [this](TToolButton* B, void (TfrxDesignerForm::*Handler)(TObject*)) {
    if (B) B->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
  };
  click(RunScriptB, &TfrxDesignerForm::RunScriptBClick);
  click(RunToCursorB, &TfrxDesignerForm::RunToCursorBClick);
  click(StepScriptB, &TfrxDesignerForm::StepScriptBClick);
  click(StopScriptB, &TfrxDesignerForm::StopScriptBClick);
  click(EvaluateB, &TfrxDesignerForm::EvaluateBClick);
  click(BreakPointB, &TfrxDesignerForm::BreakPointBClick);
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
}

// ---------------------------------------------------------------------------------------
// Command states

bool TfrxDesignerForm::CanDeletePage() const {
  if (!FPage || !FReport || ObjectAs<TfrxDataPage>(FPage)) return false;
  if (FReport->PagesCount() <= 2 || FPage->IsAncestor()) return false;
  return CheckOp(drDontDeletePage);
}

void TfrxDesignerForm::UpdateCommandStates() {
  TList* sel = SelectedObjects();
  void* first = sel && sel->Count() > 0 ? sel->Items(0) : nullptr;
  const bool onPage = FPage != nullptr;
  const bool notPage = first != static_cast<void*>(FPage);
  auto enable = [](TAction* A, bool V) {
    if (A) A->SetEnabled(V);
  };
  enable(CutCmd, !onPage || notPage);
  enable(CopyCmd, !onPage || notPage);
  enable(DeleteCmd, onPage && notPage);
  enable(BringToFrontCmd, onPage && notPage);
  enable(SendToBackCmd, onPage && notPage);
  if (SetToGridB) SetToGridB->SetEnabled(onPage && notPage);
  const bool notReport = first != static_cast<void*>(FReport);
  enable(GroupCmd, onPage && notPage && notReport);
  enable(UngroupCmd, onPage && notPage && notReport);
  enable(EditCmd, onPage && sel && sel->Count() == 1);
  // Objects always ends with the report and the page: two entries mean nothing else.
  enable(SelectAllCmd, !(onPage && Objects()->Count() <= 2));
  enable(PageSettingsCmd, ObjectAs<TfrxReportPage>(FPage) && CheckOp(drDontChangePageOptions));
  enable(DeletePageCmd, CanDeletePage());
  enable(SaveCmd, Modified() && CheckOp(drDontSaveReport));
  if (TabOrderMI) TabOrderMI->SetVisible(ObjectAs<TfrxDialogPage>(FPage) != nullptr);
  if (PasteCmd) PasteCmd->SetEnabled(!onPage || (FClipboard && FClipboard->PasteAvailable()));
  UpdateUndoRedoState();
}

// ---------------------------------------------------------------------------------------
// Editing the selection

void TfrxDesignerForm::CutCmdExecute(TObject*) {
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->CutToClipboard();
    return;
  }
  if (!CanChangeReport() || !FClipboard || !FWorkspace) return;
  FClipboard->Copy();
  // The surface records the deletion as a change of its own.
  FWorkspace->DeleteObjects();
  if (FInspector) FInspector->SetObjects(Objects());
}

void TfrxDesignerForm::CopyCmdExecute(TObject*) {
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->CopyToClipboard();
    return;
  }
  if (!FClipboard) return;
  FClipboard->Copy();
  if (PasteCmd) PasteCmd->SetEnabled(FClipboard->PasteAvailable());
}

void TfrxDesignerForm::PasteCmdExecute(TObject*) {
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->PasteFromClipboard();
    return;
  }
  if (!CanChangeReport() || !FClipboard || !FWorkspace) return;
  // Without designer objects on the clipboard the selection would be picked up and moved.
  if (!FClipboard->PasteAvailable()) return;
  // The band of what is selected now: the pasted objects go there when the pointer is off the
  // surface.
  TfrxBand* selectionBand = nullptr;
  if (SelectedObjects()->Count() > 0)
    for (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(SelectedObjects()->Items(0))); c && !selectionBand;
         c = c->Parent())
      selectionBand = ObjectAs<TfrxBand>(c);
  const Integer objectsBefore = Objects()->Count();
  FClipboard->Paste();
  // Nothing pasted (every object was refused): the selection is the one from before.
  if (Objects()->Count() == objectsBefore) return;
  FWorkspace->BringToFront();
  if (FInspector) {
    FInspector->SetObjects(Objects());
    FInspector->UpdateProperties();
  }
  TList* sel = SelectedObjects();
  void* first = sel->Count() > 0 ? sel->Items(0) : nullptr;
  if (ObjectAs<TfrxDialogComponent>(static_cast<TObject*>(first))) {
    SetModified(true);
  } else if (first != static_cast<void*>(FPage)) {
    // Placed and shown at once (the surface reports the change).
    FWorkspace->PlacePasted(selectionBand);
  }
}

void TfrxDesignerForm::DeleteCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport() || !FWorkspace) return;
  FWorkspace->DeleteObjects();
}

void TfrxDesignerForm::EditCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport() || !FWorkspace) return;
  FWorkspace->EditObject();
}

void TfrxDesignerForm::GroupCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport() || !FWorkspace) return;
  FWorkspace->GroupObjects();
  // The surface neither repaints nor reports a grouping: the change is recorded here, so
  // that it is saved, undone and shown like any other.
  SetModified(true);
}

void TfrxDesignerForm::UngroupCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport() || !FWorkspace) return;
  FWorkspace->UngroupObjects();
  SetModified(true);
}

void TfrxDesignerForm::SelectAllCmdExecute(TObject*) {
  if (!FPage) {
    if (FCodeWindow) FCodeWindow->SelectAll();
    return;
  }
  TList* sel = SelectedObjects();
  TfrxComponent* container = FPage;
  if (sel->Count() == 1) {
    TfrxComponent* c = SelectedComponent(sel->Items(0));
    if (ObjectAs<TfrxBand>(c)) container = c;
    else if (c && ObjectAs<TfrxBand>(c->Parent())) container = c->Parent();
  }
  TList* children = container->Objects();
  if (children->Count() > 0) {
    sel->Clear();
    for (Integer i = 0; i < children->Count(); ++i) sel->Add(children->Items(i));
  }
  OnSelectionChanged(this);
}

namespace {

// Moves each selected report component that may be moved to the end (front) or the start
// (back) of its parent's children, keeping the selection's order among them.
void ChangeZOrder(TList* Selection, bool ToFront) {
  std::vector<TfrxReportComponent*> moved;
  for (Integer i = 0; i < Selection->Count(); ++i) {
    auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(Selection->Items(i)));
    if (!c || !c->Parent() || c->Restrictions().Contains(rfDontMove)) continue;
    moved.push_back(c);
  }
  for (TfrxReportComponent* c : moved) {
    TList* list = c->Parent()->Objects();
    const Integer at = list->IndexOf(c);
    if (at < 0) continue;
    list->Delete(at);
    if (ToFront) list->Add(c);
    else list->Insert(0, c);
  }
}

}  // namespace

void TfrxDesignerForm::BringToFrontCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport()) return;
  ChangeZOrder(SelectedObjects(), true);
  ReloadObjects();
  SetModified(true);
}

void TfrxDesignerForm::SendToBackCmdExecute(TObject*) {
  if (!FPage || !CanChangeReport()) return;
  ChangeZOrder(SelectedObjects(), false);
  ReloadObjects();
  SetModified(true);
}

// ---------------------------------------------------------------------------------------
// Pages

void TfrxDesignerForm::NewPageCmdExecute(TObject*) {
  if (!FReport || !CheckOp(drDontCreatePage) || !CanChangeReport()) return;
  Lock();
  TfrxReportPage* page =
      FReport->DotMatrixReport() ? static_cast<TfrxReportPage*>(new TfrxDMPPage(FReport)) : new TfrxReportPage(FReport);
  page->SetParent(FReport);
  page->CreateUniqueName();
  page->SetDefaults();
  ReloadPages(FReport->PagesCount() - 1);
  SetModified(true);
}

void TfrxDesignerForm::NewDialogCmdExecute(TObject*) {
  if (!FReport || !CheckOp(drDontCreatePage) || !CanChangeReport()) return;
  Lock();
  auto* page = new TfrxDialogPage(FReport);
  page->SetParent(FReport);
  page->CreateUniqueName();
  page->SetBounds(265, 150, 300, 200);
  if (TfrxDesigner* comp = frxDesignerComp()) page->SetFont(comp->DefaultFont());
  ReloadPages(FReport->PagesCount() - 1);
  SetModified(true);
}

void TfrxDesignerForm::DeletePageCmdExecute(TObject*) {
  // The enabled rules are checked again: a call from another path must never free the last
  // report page or the data page, which would leave the designer on a freed page.
  if (!CanDeletePage() || !CanChangeReport()) return;
  TfrxPage* page = FPage;
  // Lock makes the views let go of the page before it is freed.
  Lock();
  if (auto* rp = ObjectAs<TfrxReportPage>(page))
    if (TfrxSubreport* sub = rp->SubReport()) delete sub;
  delete page;
  ReloadPages(-2);
  SetModified(true);
}

// Page Settings: the page options dialog, found by its class name so that the window does
// not depend on the dialogs' unit; on OK the change is recorded and the page shown again
// with its new paper and margins.
void TfrxDesignerForm::PageSettingsCmdClick(TObject*) {
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  if (!rp || rp->SubReport() || !CheckOp(drDontChangePageOptions) || !CanChangeReport()) return;
  if (RunRegisteredDialog(u"TfrxPageEditorForm", this, nullptr) != mrOk) return;
  SetModified(true);
  SetPageDimensions();
  UpdatePage();
}

void TfrxDesignerForm::TabOrderMIClick(TObject*) {
  if (!ObjectAs<TfrxDialogPage>(FPage) || !CanChangeReport()) return;
  if (!GetClass(u"TfrxTabOrderEditorForm")) return;
  const TModalResult r = RunRegisteredDialog(u"TfrxTabOrderEditorForm", this, nullptr);
  if (r == mrOk) SetModified(true);
  ReloadObjects();
}

// ---------------------------------------------------------------------------------------
// Report dialogs

void TfrxDesignerForm::ReportDataCmdExecute(TObject*) {
  if (!CheckOp(drDontEditReportData) || !CanChangeReport()) return;
  if (RunRegisteredDialog(u"TfrxReportDataForm", this, FReport) != mrOk) return;
  SetModified(true);
  UpdateDataTree();
}

void TfrxDesignerForm::VariablesCmdExecute(TObject*) {
  if (!CheckOp(drDontEditVariables) || !CanChangeReport()) return;
  if (RunRegisteredDialog(u"TfrxVarEditorForm", this, nullptr) != mrOk) return;
  SetModified(true);
  UpdateDataTree();
}

void TfrxDesignerForm::ReportStylesCmdExecute(TObject*) {
  if (!CheckOp(drDontChangeReportOptions) || !CanChangeReport()) return;
  if (RunRegisteredDialog(u"TfrxStyleEditorForm", this, nullptr) != mrOk) return;
  SetModified(true);
  UpdateStyles();
  if (FReport && FReport->Styles()) FReport->Styles()->Apply();
}

void TfrxDesignerForm::ReportOptionsCmdExecute(TObject*) {
  if (!CheckOp(drDontChangeReportOptions) || !CanChangeReport()) return;
  if (RunRegisteredDialog(u"TfrxReportEditorForm", this, nullptr) != mrOk) return;
  // The report's printer may have changed, and with it the fonts on offer.
  if (FontNameCB) FontNameCB->PopulateList();
  SetModified(true);
}

void TfrxDesignerForm::NewItemCmdExecute(TObject*) {
  if (!CheckOp(drDontCreateReport) || !CanChangeReport()) return;
  // The gallery creates and records what the user chooses itself.
  RunRegisteredDialog(u"TfrxNewItemForm", this, nullptr);
}

void TfrxDesignerForm::AboutCmdExecute(TObject*) { RunRegisteredDialog(u"TfrxAboutForm", this, nullptr); }

void TfrxDesignerForm::ConnectionsMIClick(TObject*) { RunRegisteredDialog(u"TfrxConnEditorForm", nullptr, FReport); }

void TfrxDesignerForm::OptionsCmdExecute(TObject*) {
  if (!GetClass(u"TfrxOptionsEditor")) return;
  const TfrxDesignerUnits old = FUnits;
  RunRegisteredDialog(u"TfrxOptionsEditor", this, nullptr);
  if (FUnits != old) FOldUnits = FUnits;
  if (FWorkspace) {
    if (FWorkspace->GridType() == gtDialog) {
      FWorkspace->SetGridX(FGridSize4);
      FWorkspace->SetGridY(FGridSize4);
    }
    FWorkspace->UpdateView();
  }
  if (FCodeWindow) FCodeWindow->Repaint();
}

// ---------------------------------------------------------------------------------------
// Tool bars, tool windows, rulers and guides

namespace {

TControl* ToggleTarget(TfrxDesignerForm* D, Integer Tag) {
  switch (Tag) {
    case 0: return D->StandardTB;
    case 1: return D->TextTB;
    case 2: return D->FrameTB;
    case 3: return D->AlignTB;
    case 4: return D->ExtraToolsTB;
    case 5: return D->Inspector();
    case 6: return D->DataTree();
    case 7: return D->ReportTree();
    default: return nullptr;
  }
}

}  // namespace

void TfrxDesignerForm::ToolbarsCmdExecute(TObject*) {
  for (TAction* a : {StandardTBCmd, TextTBCmd, FrameTBCmd, AlignTBCmd, ExtraTBCmd, InspectorTBCmd, DataTreeTBCmd,
                     ReportTreeTBCmd}) {
    if (!a) continue;
    TControl* c = ToggleTarget(this, a->Tag());
    a->SetChecked(c && c->Visible());
  }
}

void TfrxDesignerForm::ToolbarCmdExecute(TObject* Sender) {
  auto* a = ObjectAs<TAction>(Sender);
  if (!a) return;
  TControl* c = ToggleTarget(this, a->Tag());
  if (!c) {
    a->SetChecked(!a->Checked());
    return;
  }
  // The check mark is only brought up to date when the Toolbars sub-menu opens; the toggle
  // goes from what is on the screen, so that the first F11 after a tool window was closed by
  // its own button shows it instead of doing nothing.
  a->SetChecked(!c->Visible());
  // A docked tool window keeps its width across hiding and showing as its site's saved size.
  auto* site = a->Tag() >= 5 ? ObjectAs<TfrxDockSite>(c->HostDockSite()) : nullptr;
  if (a->Checked()) {
    c->SetVisible(true);
    if (site && site->SavedSize() > 0) c->SetWidth(site->SavedSize());
  } else {
    if (site && c->Width() > 0) site->SetSavedSize(c->Width());
    c->SetVisible(false);
  }
}

void TfrxDesignerForm::ShowRulersCmdExecute(TObject*) {
  if (!ShowRulersCmd) return;
  ShowRulersCmd->SetChecked(!ShowRulersCmd->Checked());
  SetShowRulers(ShowRulersCmd->Checked());
}

void TfrxDesignerForm::ShowGuidesCmdExecute(TObject*) {
  if (!ShowGuidesCmd) return;
  ShowGuidesCmd->SetChecked(!ShowGuidesCmd->Checked());
  SetShowGuides(ShowGuidesCmd->Checked());
}

void TfrxDesignerForm::DeleteGuidesCmdExecute(TObject*) {
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  if (!rp || !CanChangeReport()) return;
  rp->ClearGuides();
  UpdatePage();
  SetModified(true);
}

// ---------------------------------------------------------------------------------------
// Help

TObject* TfrxDesignerForm::HelpSender(std::unique_ptr<TObject>& Temp) {
  if (!FPage) return FCodeWindow ? static_cast<TObject*>(FCodeWindow) : this;
  if (ObjectAs<TfrxDialogPage>(FPage)) return FPage;
  TList* sel = SelectedObjects();
  if (sel->Count() > 0)
    if (ObjectAs<TfrxDialogComponent>(static_cast<TObject*>(sel->Items(0)))) {
      // The topic is that of dialog components in general, not of the component's own class.
      Temp = std::make_unique<TfrxDialogComponent>(nullptr);
      return Temp.get();
    }
  return this;
}

void TfrxDesignerForm::HelpContentsCmdExecute(TObject*) {
  std::unique_ptr<TObject> temp;
  GetResourceTable()->Help(HelpSender(temp));
}
