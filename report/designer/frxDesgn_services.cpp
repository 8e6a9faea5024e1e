// The designer window's services: recording a change, showing a page, the code, the
// expression editor, locking, rebuilding the tabs, loading the report, the selection
// broadcast, new-report defaults and the dialog page shown inside the designer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"

namespace {

// Millimetres to design pixels (96 per inch). Paper sizes and margins come from templates a
// user may have been handed: a value that is no number or negative gives 0, and the result
// stays within what a window can hold.
Integer MmToPixels(Extended mm) {
  constexpr Extended MaxPixels = 1000000;
  if (!std::isfinite(static_cast<double>(mm)) || mm <= 0) return 0;
  const Extended px = mm * 96 / 25.4L;
  return frxRound(std::min(px, MaxPixels));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Recording a change

void TfrxDesignerForm::SetModified(bool Value) {
  TObject* by = FModifiedBy;
  // The marker is cleared however the refresh ends.
  struct TClearBy {
    TObject*& By;
    ~TClearBy() { By = nullptr; }
  } clearBy{FModifiedBy};

  // 1.
  TfrxCustomDesigner::SetModified(Value);
  // 2.
  if (FReport && FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  // 3. A snapshot of the page in a preview designer, else of the report.
  if (FUndoBuffer && FReport) {
    if (IsPreviewDesigner() && FPage) FUndoBuffer->AddUndo(FPage);
    else FUndoBuffer->AddUndo(FReport);
    FUndoBuffer->ClearRedo();
  }
  // 4.
  if (SaveCmd) SaveCmd->SetEnabled(FModified);
  // 5. A change from the formatting tool bars leaves their controls as the user set them;
  // the Undo and Redo commands follow every recorded change all the same.
  if (by != this) UpdateControls();
  else UpdateUndoRedoState();
  // 6. The inspector may have renamed the current page: its tab follows.
  if (by && by == FInspector && FPage && SelectedObjects()->Count() > 0 &&
      SelectedObjects()->Items(0) == static_cast<void*>(FPage) && FReport) {
    const bool old = FLockSelectionChanged;
    FLockSelectionChanged = true;
    try {
      ReloadPages(FReport->Objects()->IndexOf(FPage));
    } catch (...) {
      FLockSelectionChanged = old;
      throw;
    }
    FLockSelectionChanged = old;
  }
  // 7.
  if (FWorkspace && by != FWorkspace) {
    FWorkspace->UpdateView();
    FWorkspace->AdjustBands(true);
  }
  // 8.
  if (FInspector && by != FInspector) FInspector->UpdateProperties();
  // 9.
  if (FReportTree) FReportTree->UpdateItems();
}

void TfrxDesignerForm::OnModify(TObject* Sender) {
  FModifiedBy = Sender;
  SetModified(true);
}

// ---------------------------------------------------------------------------------------
// The selection broadcast

void TfrxDesignerForm::OnSelectionChanged(TObject* Sender) {
  if (FLockSelectionChanged) return;
  TList* sel = SelectedObjects();
  // 2.
  if (FReportTree) {
    bool done = false;
    if (Sender == FReportTree && sel->Count() > 0) {
      auto* c = static_cast<TfrxComponent*>(sel->Items(0));
      if (c && c != FReport && FPage) {
        TfrxPage* p = c->Page();
        if (p && p != FPage) {
          SetPage(p);
          SelectedObjects()->Clear();
          SelectedObjects()->Add(c);
          FReportTree->UpdateSelection();
          done = true;
        }
      }
    }
    if (!done) FReportTree->UpdateSelection();
  }
  // 3.
  if (FWorkspace && Sender != FWorkspace) FWorkspace->UpdateView();
  // 4.
  if (FInspector && Sender != FInspector) {
    FInspector->SetObjects(Objects());
    FInspector->UpdateProperties();
  }
  // 5.
  if (FDataTree) FDataTree->UpdateSelection();
  // 6.
  UpdateControls();
}

// ---------------------------------------------------------------------------------------
// Showing a page

void TfrxDesignerForm::SetPage(TfrxPage* Value) {
  // 1. The tab goes through the same change check as a click; refused, it stays where it
  // is and the page is shown all the same.
  TfrxCustomDesigner::SetPage(Value);
  Integer tab = 0;
  if (Value && FReport) {
    const Integer i = FReport->Objects()->IndexOf(Value);
    tab = i >= 0 ? i + 1 : -1;
  }
  if (FTabs && tab >= 0 && tab < FTabs->Tabs()->Count() && FTabs->TabIndex() != tab) {
    FShowingPage = true;
    try {
      FTabs->SetTabIndex(tab);
    } catch (...) {
      FShowingPage = false;
      throw;
    }
    FShowingPage = false;
  }
  // 2.
  DetachDialogForm();
  if (ScrollBoxPanel) ScrollBoxPanel->SetVisible(Value != nullptr);
  if (CodePanel) CodePanel->SetVisible(Value == nullptr);
  // 3.
  UpdateObjectsToolbar();
  UpdateControls();
  // 4.
  if (!Value) {
    if (FInspector) FInspector->LayOutReleasedGrid();
    if (FCodeWindow && Visible() && FCodeWindow->CanFocus()) FCodeWindow->SetFocus();
    return;
  }
  if (!FWorkspace) return;

  if (auto* rp = ObjectAs<TfrxReportPage>(Value)) {
    // 5. Report and dot-matrix pages.
    FWorkspace->SetAlign(alNone);
    FWorkspace->SetParent(ScrollBox);
    FWorkspace->SetColor(FWorkspaceColor);
    FWorkspace->SetScale(FScale);
    SetUnits(ObjectAs<TfrxDMPPage>(rp) ? duChars : FOldUnits);
    SetPageDimensions();
    if (Visible() && ScrollBox && ScrollBox->CanFocus()) ScrollBox->SetFocus();
  } else if (auto* dp = ObjectAs<TfrxDialogPage>(Value)) {
    // 6. Dialog pages: the surface lies on the page's own form, shown inside the designer.
    SetUnits(duPixels);
    auto* form = ObjectAs<TfrxDialogForm>(dp->DialogForm());
    FWorkspace->SetGridType(gtDialog);
    FWorkspace->SetGridX(FGridSize4);
    FWorkspace->SetGridY(FGridSize4);
    FWorkspace->SetColor(dp->Color());
    FWorkspace->SetScale(1);
    FWorkspace->SetPageDimensions(0, 0, Rect(0, 0, 0, 0));
    if (form) {
      FDialogForm = form;
      FWorkspace->SetParent(form);
      FWorkspace->SetAlign(alClient);
      form->SetPosition(poDesigned);
      form->SetBorderStyle(bsSizeable);
      AttachDialogForm(form);
      form->Show();
    }
  } else if (ObjectAs<TfrxDataPage>(Value)) {
    // 7. The data page: no grid, no scale.
    SetUnits(duPixels);
    FWorkspace->SetAlign(alNone);
    FWorkspace->SetParent(ScrollBox);
    FWorkspace->SetColor(FWorkspaceColor);
    FWorkspace->SetScale(1);
    FWorkspace->SetGridType(gtNone);
    FWorkspace->SetGridX(FGridSize4);
    FWorkspace->SetGridY(FGridSize4);
    SetPageDimensions();
    if (Visible() && ScrollBox && ScrollBox->CanFocus()) ScrollBox->SetFocus();
  } else {
    // 8. Not one of the four kinds: the surface stays as it was.
    if (FReport) FReport->Errors()->Add(u"Page object is not page");
    return;
  }
  // 9.
  ReloadObjects();
  RestorePagePosition(tab);
}

void TfrxDesignerForm::ReloadObjects() {
  TList* objs = Objects();
  objs->Clear();
  if (FPage) {
    TList* all = FPage->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) objs->Add(all->Items(i));
  }
  objs->Add(FReport);
  objs->Add(FPage);
  SelectedObjects()->Clear();
  SelectedObjects()->Add(FPage);
  if (FWorkspace) {
    FWorkspace->SetPage(FPage);
    FWorkspace->EnableUpdate();
    FWorkspace->AdjustBands(true);
  }
  if (FInspector) FInspector->EnableUpdate();
  UpdateDataTree();
  if (FReportTree) FReportTree->UpdateItems();
  OnSelectionChanged(this);
  // The inspector's grid, kept at its size across a Lock, is laid out for no rows when the
  // selection above did not reach it.
  if (FInspector) FInspector->LayOutReleasedGrid();
}

void TfrxDesignerForm::SetPageDimensions() {
  if (!FWorkspace || !FPage) return;
  auto zeroScroll = [this] {
    if (!ScrollBox) return;
    ScrollBox->HorzScrollBar()->SetPosition(0);
    ScrollBox->VertScrollBar()->SetPosition(0);
  };
  if (auto* rp = ObjectAs<TfrxReportPage>(FPage)) {
    zeroScroll();
    FWorkspace->SetOrigin(Point(10, 10));
    Extended h = rp->PaperHeight();
    if (rp->LargeDesignHeight()) h = h * 5;
    const Integer w = MmToPixels(rp->PaperWidth());
    const Integer hp = MmToPixels(h);
    // Margins never reach beyond the paper.
    const Integer l = std::min(MmToPixels(rp->LeftMargin()), w);
    const Integer r = std::min(MmToPixels(rp->RightMargin()), w - l);
    const Integer t = std::min(MmToPixels(rp->TopMargin()), hp);
    const Integer b = std::min(MmToPixels(rp->BottomMargin()), hp - t);
    FWorkspace->SetPageDimensions(w, hp, Rect(l, t, r, b));
  } else if (ObjectAs<TfrxDataPage>(FPage)) {
    zeroScroll();
    FWorkspace->SetOrigin(Point(0, 0));
    auto px = [](Extended v) {
      if (!std::isfinite(static_cast<double>(v)) || v <= 0) return 0;
      return frxRound(std::min<Extended>(v, 1000000));
    };
    FWorkspace->SetPageDimensions(px(FPage->Width()), px(FPage->Height()), Rect(0, 0, 0, 0));
  }
}

// ---------------------------------------------------------------------------------------
// The dialog page's form inside the designer

void TfrxDesignerForm::AttachDialogForm(TfrxDialogForm* Form) {
  // The form lies in the page area, its designed position counted from the area's corner
  // below the rulers (on the window itself it covered the menu and the tool bars).
  Form->SetParent(ScrollBox ? static_cast<TWinControl*>(ScrollBox) : this);
  Form->FOnModify = [this](TObject* Sender) { DialogFormModify(Sender); };
  Form->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { DialogFormKeyDown(Sender, Key, Shift); };
  Form->OnKeyUp = [this](TObject* Sender, Word& Key, TShiftState Shift) { DialogFormKeyUp(Sender, Key, Shift); };
  Form->OnKeyPress = [this](TObject* Sender, Char& Key) { DialogFormKeyPress(Sender, Key); };
}

void TfrxDesignerForm::DetachDialogForm() {
  if (!FDialogForm) return;
  TfrxDialogForm* form = FDialogForm;
  FDialogForm = nullptr;
  if (FWorkspace && FWorkspace->Parent() == form) FWorkspace->SetParent(nullptr);
  form->SetParent(nullptr);
  form->Hide();
  form->FOnModify = nullptr;
  form->OnKeyDown = nullptr;
  form->OnKeyUp = nullptr;
  form->OnKeyPress = nullptr;
}

void TfrxDesignerForm::DialogFormModify(TObject*) {
  auto* dp = ObjectAs<TfrxDialogPage>(FPage);
  if (!dp || !FDialogForm) return;
  dp->SetLeft(FDialogForm->Left());
  dp->SetTop(FDialogForm->Top());
  dp->SetWidth(FDialogForm->Width());
  dp->SetHeight(FDialogForm->Height());
  SetModified(true);
}

void TfrxDesignerForm::DialogFormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Shift == TShiftState{ssCtrl}) {
    TBasicAction* cmd = nullptr;
    switch (Key) {
      case 'C': cmd = CopyCmd; break;
      case 'V': cmd = PasteCmd; break;
      case 'X': cmd = CutCmd; break;
      case 'Z': cmd = UndoCmd; break;
      case 'Y': cmd = RedoCmd; break;
      case 'A': cmd = SelectAllCmd; break;
      case 'S': cmd = SaveCmd; break;
      default: break;
    }
    if (cmd) cmd->Execute();
  }
  if (FWorkspace && Key != 0) FWorkspace->KeyDown(Key, Shift);
}

void TfrxDesignerForm::DialogFormKeyUp(TObject*, Word& Key, TShiftState Shift) {
  if (FWorkspace) FWorkspace->KeyUp(Key, Shift);
}

void TfrxDesignerForm::DialogFormKeyPress(TObject*, Char& Key) {
  if (FWorkspace) FWorkspace->KeyPress(Key);
}

// ---------------------------------------------------------------------------------------
// The other services

String TfrxDesignerForm::GetCode() {
  return FCodeWindow ? FCodeWindow->Lines()->Text() : (FReport ? FReport->ScriptText()->Text() : String());
}

String TfrxDesignerForm::InsertExpression(const String& Expr) {
  TClass cls = GetClass(u"TfrxExprEditorForm");
  if (!cls || !cls->InheritsFrom(TCustomForm::StaticClass())) return String();
  std::unique_ptr<TCustomForm> form(static_cast<TCustomForm*>(CreateObjectByClassName(u"TfrxExprEditorForm", this)));
  auto* memo = ObjectAs<TControl>(form->FindComponent(u"ExprMemo"));
  if (memo) memo->SetText(Expr);
  String result;
  if (form->ShowModal() == mrOk && memo) result = memo->Text();
  return result;
}

void TfrxDesignerForm::Lock() {
  Objects()->Clear();
  SelectedObjects()->Clear();
  DetachDialogForm();
  // Whatever follows a Lock may free the report's objects (a snapshot loaded, a report opened
  // or cleared, a page deleted): the surface and the inspector let go of them first.
  ReleaseReportObjects();
  if (FWorkspace) FWorkspace->DisableUpdate();
  if (FInspector) FInspector->DisableUpdate();
}

void TfrxDesignerForm::ReleaseReportObjects() {
  if (FWorkspace) FWorkspace->SetPage(nullptr);
  if (FInspector) {
    FInspector->ReleaseObjects();
    // With the designer's selection empty (Lock empties it) the inspector shows no rows; its
    // grid keeps its size for the rows of the reloaded report.
    if (FInspector->SelectedObjects() == SelectedObjects() && SelectedObjects()->Count() == 0)
      FInspector->ReleaseRows();
    else
      FInspector->UpdateProperties();
  }
}

void TfrxDesignerForm::ReloadPages(Integer Index) {
  // 1.
  DetachDialogForm();
  if (!FReport) return;
  TList* objs = FReport->Objects();
  // 2.
  if (FTabs) {
    TfrxResources* res = GetResourceTable();
    std::vector<String> labels;
    labels.reserve(size_t(objs->Count()) + 1);
    labels.push_back(res->Get(u"dsCode"));
    for (Integer i = 0; i < objs->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(objs->Items(i));
      String label;
      auto* rp = ObjectAs<TfrxReportPage>(c);
      if (rp && rp->SubReport()) label = rp->SubReport()->Name();
      else if (ObjectAs<TfrxDataPage>(c)) label = res->Get(u"dsData");
      else if (c && !c->Name().empty()) label = c->Name();
      else label = res->Get(u"dsPage") + IntToStr(i + 1);
      if (c) c->SetIsDesigning(true);
      labels.push_back(std::move(label));
    }
    // The tab bar is built again only when a label changed (a reload of the same template
    // shows the same tabs).
    TStrings* tabs = FTabs->Tabs();
    bool same = tabs->Count() == Integer(labels.size());
    for (Integer i = 0; same && i < tabs->Count(); ++i) same = tabs->Strings(i) == labels[size_t(i)];
    if (!same) {
      tabs->BeginUpdate();
      try {
        tabs->Clear();
        for (const String& label : labels) tabs->Add(label);
      } catch (...) {
        tabs->EndUpdate();
        throw;
      }
      tabs->EndUpdate();
    }
  } else {
    for (Integer i = 0; i < objs->Count(); ++i)
      if (auto* c = static_cast<TfrxComponent*>(objs->Items(i))) c->SetIsDesigning(true);
  }
  // 3.
  if (Index == -1) {
    SetPage(nullptr);
    return;
  }
  if (Index == -2) {
    for (Integer i = 0; i < objs->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(objs->Items(i));
      if (!ObjectAs<TfrxDataPage>(c)) {
        ShowPageOfTab(i + 1);
        return;
      }
    }
    // Only data pages: the page shown stays while it is still one of the report's; a page
    // freed with the report's old contents gives way to the first data page.
    if (FPage && objs->IndexOf(FPage) < 0) {
      FPage = nullptr;
      if (objs->Count() > 0) ShowPageOfTab(1);
    }
    return;
  }
  if (objs->Count() == 0) return;
  ShowPageOfTab((Index >= 0 && Index < objs->Count() ? Index : 0) + 1);
}

void TfrxDesignerForm::ShowPageOfTab(Integer TabIndex) {
  if (TabIndex <= 0) {
    SetPage(nullptr);
    return;
  }
  if (!FReport || TabIndex > FReport->Objects()->Count()) return;
  auto* c = static_cast<TObject*>(FReport->Objects()->Items(TabIndex - 1));
  if (auto* p = ObjectAs<TfrxPage>(c)) {
    SetPage(p);
  } else {
    // A top-level object that is no page cannot be edited: said once, the view stays.
    FReport->Errors()->Add(u"Page object is not page");
  }
}

void TfrxDesignerForm::ReloadReport() {
  if (!FReport) return;
  // The tool bars' boxes take the state of the reloaded report once, at the end.
  BeginControlsBatch();
  struct TEndBatch {
    TfrxDesignerForm* Form;
    bool Done = false;
    ~TEndBatch() {
      if (Done) return;
      try {
        Form->EndControlsBatch();
      } catch (...) {
      }
    }
  } endBatch{this};
  // 1. A report without pages gets a data page and a first page.
  if (FReport->PagesCount() == 0) {
    auto* data = new TfrxDataPage(FReport);
    data->SetParent(FReport);
    data->SetName(u"Data");
    TfrxReportPage* page =
        FReport->DotMatrixReport() ? static_cast<TfrxReportPage*>(new TfrxDMPPage(FReport)) : new TfrxReportPage(FReport);
    page->SetParent(FReport);
    page->SetDefaults();
    page->SetName(u"Page1");
  }
  // 2.
  if (!IsPreviewDesigner()) FReport->CheckDataPage();
  // 3.
  if (LangCB) LangCB->SetItemIndex(LangCB->Items()->IndexOf(FReport->ScriptLanguage()));
  if (FCodeWindow) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  UpdateSyntaxType();
  // 4.
  ReloadPages(-2);
  // 5.
  UpdateRecentFiles(FReport->FileName());
  UpdateCaption();
  UpdateStyles();
  // 6.
  if (FPictureCache) {
    FPictureCache->Clear();
    TList* all = FReport->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* pv = ObjectAs<TfrxPictureView>(static_cast<TObject*>(all->Items(i)))) FPictureCache->AddPicture(pv);
  }
  // 7.
  if (FUndoBuffer) FUndoBuffer->ClearUndo();
  SetModified(false);
  endBatch.Done = true;
  EndControlsBatch();
}

void TfrxDesignerForm::UpdateDataTree() {
  if (FDataTree) FDataTree->UpdateItems();
}

void TfrxDesignerForm::UpdatePage() {
  if (FWorkspace) FWorkspace->Invalidate();
}

void TfrxDesignerForm::SetReportDefaults() {
  if (!FReport) return;
  TfrxReportPage* page = nullptr;
  if (FReport->Objects()->Count() > 1) page = ObjectAs<TfrxReportPage>(static_cast<TObject*>(FReport->Objects()->Items(1)));
  if (TfrxDesigner* comp = frxDesignerComp()) {
    FReport->SetScriptLanguage(comp->DefaultScriptLanguage());
    UpdateSyntaxType();
    if (page) {
      page->SetLeftMargin(comp->DefaultLeftMargin());
      page->SetBottomMargin(comp->DefaultBottomMargin());
      page->SetRightMargin(comp->DefaultRightMargin());
      page->SetTopMargin(comp->DefaultTopMargin());
      page->SetPaperSize(comp->DefaultPaperSize());
      page->SetOrientation(comp->DefaultOrientation());
    }
  } else {
    FReport->SetScriptLanguage(u"PascalScript");
    UpdateSyntaxType();
    if (page) page->SetDefaults();
  }
  if (FCodeWindow) FReport->ScriptText()->SetText(FCodeWindow->Lines()->Text());
}
