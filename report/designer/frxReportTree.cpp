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

namespace {

// One node of the tree: its object, its text, the index of its parent's entry (-1: top level)
// and its object image (-1: none). The text is the object's own name (or the report's fixed
// text), referred to rather than copied: the entries live only while the tree is compared or
// filled, and the designer checks them after every change.
const String kReportText = u"Report";
struct TTreeEntry {
  TfrxComponent* C;
  Integer Parent;
  const String* Text;
  Integer Image;
};

// The nodes of the tree below C, in the order they are added.
std::vector<TTreeEntry> TreeEntries(TfrxComponent* C, bool ShowDataPage) {
  std::vector<TTreeEntry> entries;
  // One registry look-up per class rather than per object.
  std::unordered_map<TClass, Integer> images;
  auto imageOf = [&](TfrxComponent* c) {
    auto it = images.find(c->ClassType());
    if (it != images.end()) return it->second;
    Integer image = TfrxReportTreeForm::ImageOf(c);
    images.emplace(c->ClassType(), image);
    return image;
  };
  struct TStep {
    TfrxComponent* C;
    Integer Parent;
  };
  // Depth first without recursion: nesting comes from templates and has no fixed bound.
  std::vector<TStep> stack{{C, -1}};
  while (!stack.empty()) {
    TStep s = stack.back();
    stack.pop_back();
    TfrxComponent* c = s.C;
    if (c->Is<TfrxDataPage>() && !ShowDataPage) continue;
    const Integer self = static_cast<Integer>(entries.size());
    entries.push_back({c, s.Parent, c->Is<TfrxReport>() ? &kReportText : &c->Name(), imageOf(c)});
    TList* children = c->Objects();
    const bool dataPage = c->Is<TfrxDataPage>();
    for (Integer i = children->Count() - 1; i >= 0; --i) {
      auto* child = ObjectAs<TfrxComponent>(static_cast<TObject*>(children->Items(i)));
      if (!child) continue;
      // A data page lists only its datasets and connections.
      if (dataPage && !child->Is<TfrxDialogComponent>()) continue;
      stack.push_back({child, self});
    }
  }
  return entries;
}

}  // namespace

void TfrxReportTreeForm::AddComponent(TfrxComponent* C, TTreeNode* Parent, bool ShowDataPage) {
  TTreeNodes* items = Tree->Items();
  const size_t first = FNodes.size();
  for (const TTreeEntry& e : TreeEntries(C, ShowDataPage)) {
    TTreeNode* parent = e.Parent < 0 ? Parent : FNodes[first + static_cast<size_t>(e.Parent)];
    TTreeNode* node = items->AddChildObject(parent, *e.Text, e.C);
    // A new node has no image (-1); objects without one are left so.
    if (e.Image >= 0) {
      node->SetStateIndex(e.Image);
      node->SetSelectedIndex(e.Image);
      node->SetImageIndex(e.Image);
    }
    FComponents.push_back(e.C);
    FNodes.push_back(node);
  }
}

void TfrxReportTreeForm::UpdateItems() {
  // The designer calls this after every change, and most changes leave the tree as it is
  // (same names, nesting and images): then the nodes stay and are only expanded again where
  // they were collapsed. A report reloaded whole (undo, redo, a template opened again) has
  // new objects in the same shape: the nodes stay too and are pointed at the new objects.
  if (FReport && !FNodes.empty() && Tree->Items()->GetFirstNode() == FNodes.front()) {
    const std::vector<TTreeEntry> entries = TreeEntries(FReport, frxDesignerCheckOp(drDontEditInternalDatasets));
    bool same = entries.size() == FNodes.size();
    for (size_t i = 0; same && i < entries.size(); ++i) {
      const TTreeEntry& e = entries[i];
      TTreeNode* node = FNodes[i];
      TTreeNode* parent = e.Parent < 0 ? nullptr : FNodes[static_cast<size_t>(e.Parent)];
      same = node->Parent() == parent && node->Text() == *e.Text && node->ImageIndex() == e.Image;
    }
    if (same) {
      for (size_t i = 0; i < entries.size(); ++i) {
        FComponents[i] = entries[i].C;
        FNodes[i]->SetData(entries[i].C);
      }
      for (TTreeNode* node : FNodes)
        if (node->Count() > 0 && !node->Expanded()) {
          Tree->FullExpand();
          break;
        }
      UpdateSelection();
      return;
    }
  }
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
