// The report tree window.
#include "report/designer/frxReportTree.h"

#include <unordered_map>

#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxMirror.h"
#include "report/model/frxPassword.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CLASS(TfrxReportTreeForm, TForm)

TfrxReportTreeForm::TfrxReportTreeForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  // A tool window the designer docks into its dock sites (or that floats on its own).
  SetDragKind(dkDock);
  SetClientWidth(200);
  SetClientHeight(300);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  Tree = new TTreeView(this);
  Tree->SetParent(this);
  Tree->SetAlign(alClient);
  Tree->SetReadOnly(true);
  Tree->SetShowRoot(false);
  Tree->SetHideSelection(false);
  Tree->OnChange = [this](TObject* Sender, TTreeNode* Node) { TreeChange(Sender, Node); };
  Tree->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { TreeKeyDown(Sender, Key, Shift); };
  // FormCreate
  FDesigner = ObjectAs<TfrxCustomDesigner>(AOwner);
  FReport = FDesigner ? FDesigner->Report() : nullptr;
  Tree->SetImages(GetResourceTable()->ObjectImages());
  SetCaption(GetResourceTable()->GetTextById(2200));
  if (frxRightToLeftUI()) {
    SetBiDiMode(bdRightToLeft);
    frxMirrorControls(this);
  }
  OnShow = [this](TObject*) { UpdateItems(); };
}

TfrxReportTreeForm::~TfrxReportTreeForm() {
  // The tree outlives this part of the form (and the designer's lists may be gone already).
  Tree->OnChange = nullptr;
  Tree->OnKeyDown = nullptr;
  OnShow = nullptr;
}

Integer TfrxReportTreeForm::ImageOf(const TfrxComponent* C) {
  if (C->Is<TfrxReport>()) return frxReportTreeReportImage;
  if (C->Is<TfrxDialogPage>()) return frxReportTreeDialogPageImage;
  if (C->Is<TfrxDataPage>()) return frxReportTreeDataPageImage;
  if (C->Is<TfrxReportPage>()) return frxReportTreeReportPageImage;
  if (C->Is<TfrxBand>()) return frxReportTreeBandImage;
  TfrxObjectCollection* reg = GetObjectRegistry();
  for (Integer i = 0; i < reg->Count(); ++i) {
    TfrxObjectItem* item = reg->Items(i);
    if (item->ClassRef && item->ClassRef == C->ClassType()) return item->ButtonImageIndex;
  }
  return -1;
}

void TfrxReportTreeForm::AddComponent(TfrxComponent* C, TTreeNode* Parent, bool ShowDataPage) {
  // One registry look-up per class rather than per object.
  std::unordered_map<TClass, Integer> images;
  auto imageOf = [&](TfrxComponent* c) {
    auto it = images.find(c->ClassType());
    if (it != images.end()) return it->second;
    Integer image = ImageOf(c);
    images.emplace(c->ClassType(), image);
    return image;
  };
  struct TStep {
    TfrxComponent* C;
    TTreeNode* Parent;
  };
  // Depth first without recursion: nesting comes from templates and has no fixed bound.
  std::vector<TStep> stack{{C, Parent}};
  TTreeNodes* items = Tree->Items();
  while (!stack.empty()) {
    TStep s = stack.back();
    stack.pop_back();
    TfrxComponent* c = s.C;
    if (c->Is<TfrxDataPage>() && !ShowDataPage) continue;
    TTreeNode* node = items->AddChildObject(s.Parent, c->Is<TfrxReport>() ? String(u"Report") : c->Name(), c);
    // A new node has no image (-1); objects without one are left so.
    if (Integer image = imageOf(c); image >= 0) {
      node->SetStateIndex(image);
      node->SetSelectedIndex(image);
      node->SetImageIndex(image);
    }
    FComponents.push_back(c);
    FNodes.push_back(node);
    TList* children = c->Objects();
    const bool dataPage = c->Is<TfrxDataPage>();
    for (Integer i = children->Count() - 1; i >= 0; --i) {
      auto* child = ObjectAs<TfrxComponent>(static_cast<TObject*>(children->Items(i)));
      if (!child) continue;
      // A data page lists only its datasets and connections.
      if (dataPage && !child->Is<TfrxDialogComponent>()) continue;
      stack.push_back({child, node});
    }
  }
}

void TfrxReportTreeForm::UpdateItems() {
  TTreeNodes* items = Tree->Items();
  FUpdating = true;
  items->BeginUpdate();
  items->Clear();
  FComponents.clear();
  FNodes.clear();
  if (FReport) {
    AddComponent(FReport, nullptr, frxDesignerCheckOp(drDontEditInternalDatasets));
    Tree->FullExpand();
  }
  items->EndUpdate();
  FUpdating = false;
  UpdateSelection();
}

void TfrxReportTreeForm::UpdateSelection() {
  if (!FDesigner || FDesigner->SelectedObjects()->Count() == 0) return;
  void* first = FDesigner->SelectedObjects()->Items(0);
  for (size_t i = 0; i < FComponents.size(); ++i)
    if (FComponents[i] == first) {
      FUpdating = true;
      Tree->SetSelected(FNodes[i]);
      Tree->SetTopItem(FNodes[i]);
      FUpdating = false;
      return;
    }
}

void TfrxReportTreeForm::TreeChange(TObject*, TTreeNode* Node) {
  if (FUpdating || !FDesigner) return;
  FDesigner->SelectedObjects()->Clear();
  if (Node && Node->Data()) {
    FDesigner->SelectedObjects()->Add(Node->Data());
    if (OnSelectionChanged) OnSelectionChanged(this);
  }
}

void TfrxReportTreeForm::TreeKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (Key == VK_DELETE && OnSurfaceKeyDown) OnSurfaceKeyDown(Sender, Key, Shift);
}

void TfrxReportTreeForm::SetColor_(TColor Value) {
  Tree->SetColor(Value);
  UpdateItems();
}
