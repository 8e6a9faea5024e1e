// The report tree window.
#include "report/designer/frxReportTree.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxGeometryStamp.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRightToLeft.h"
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
  // Every collapse, the user's or a program's, passes here.
  Tree->OnCollapsed = [this](TObject*, TTreeNode*) { FMayBeCollapsed = true; };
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
  Tree->OnCollapsed = nullptr;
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
// text), referred to rather than copied: the entries live only while the tree is filled.
const String kReportText = u"Report";
struct TTreeEntry {
  TfrxComponent* C;
  Integer Parent;
  const String* Text;
  Integer Image;
};

// What the tree needs of an object's class, found once per class and walk.
struct TClassFacts {
  TClass Class;
  bool Component, DataPage, Report, DialogComponent;
  Integer Image;
};

class TClassFactsCache {
 public:
  // Copied out: looking up another class may move the entries.
  TClassFacts Of(TObject* O) {
    const TClass cls = O->ClassType();
    if (FLast < FFacts.size() && FFacts[FLast].Class == cls) return FFacts[FLast];
    for (FLast = 0; FLast < FFacts.size(); ++FLast)
      if (FFacts[FLast].Class == cls) return FFacts[FLast];
    auto* c = ObjectAs<TfrxComponent>(O);
    FFacts.push_back({cls, c != nullptr, c && c->Is<TfrxDataPage>(), c && c->Is<TfrxReport>(),
                      c && c->Is<TfrxDialogComponent>(), c ? TfrxReportTreeForm::ImageOf(c) : -1});
    return FFacts[FLast];
  }

 private:
  std::vector<TClassFacts> FFacts;
  size_t FLast = 0;
};

// Walks the nodes of the tree below C depth first, in the order they are added, without
// recursion (nesting comes from templates and has no fixed bound). Visit(C, Facts, Parent)
// answers the index of C's entry, or -1 to stop the walk.
template <class TVisit>
void WalkTree(TfrxComponent* C, bool ShowDataPage, TVisit&& Visit) {
  TClassFactsCache facts;
  struct TStep {
    TfrxComponent* C;
    Integer Parent;
  };
  std::vector<TStep> stack{{C, -1}};
  while (!stack.empty()) {
    const TStep s = stack.back();
    stack.pop_back();
    TfrxComponent* c = s.C;
    const TClassFacts f = facts.Of(c);
    if (f.DataPage && !ShowDataPage) continue;
    const Integer self = Visit(c, f, s.Parent);
    if (self < 0) return;
    const TList* children = c->ChildrenIfAny();
    for (Integer i = children ? children->Count() - 1 : -1; i >= 0; --i) {
      auto* child = static_cast<TObject*>(children->Items(i));
      if (!child) continue;
      const TClassFacts cf = facts.Of(child);
      if (!cf.Component) continue;
      // A data page lists only its datasets and connections.
      if (f.DataPage && !cf.DialogComponent) continue;
      stack.push_back({static_cast<TfrxComponent*>(child), self});
    }
  }
}

const String& TextOf(TfrxComponent* C, const TClassFacts& F) { return F.Report ? kReportText : C->Name(); }

// The nodes of the tree below C, in the order they are added.
std::vector<TTreeEntry> TreeEntries(TfrxComponent* C, bool ShowDataPage) {
  std::vector<TTreeEntry> entries;
  WalkTree(C, ShowDataPage, [&](TfrxComponent* c, const TClassFacts& f, Integer parent) {
    entries.push_back({c, parent, &TextOf(c, f), f.Image});
    return static_cast<Integer>(entries.size() - 1);
  });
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
    FShown.push_back({e.Parent < 0 ? -1 : static_cast<Integer>(first) + e.Parent, *e.Text, e.Image});
  }
}

bool TfrxReportTreeForm::ShowsShape(bool ShowDataPage, std::vector<std::pair<size_t, TfrxComponent*>>& Moved) const {
  Moved.clear();
  const size_t n = FShown.size();
  if (!FReport || n == 0 || n != FComponents.size() || FKidsStart.size() != n + 1) return false;
  // The object each node stands for now, found in its parent's children list: a node comes
  // after its parent. The objects the nodes were made from may be gone (a reload) and are
  // only compared, never read.
  std::vector<TfrxComponent*> now(n, nullptr);
  now[0] = FReport;
  TClassFactsCache facts;
  // The objects lie apart on the heap and each is read once: the next ones are asked for
  // ahead of their turn, once their parent has found them.
  constexpr size_t kAhead = 8;
  auto prefetch = [](const void* P) {
    const char* b = static_cast<const char*>(P);
    for (int line = 0; line < 4; ++line) __builtin_prefetch(b + 64 * line);
  };
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && now[i + kAhead]) prefetch(now[i + kAhead]);
    TfrxComponent* c = now[i];
    const TClassFacts f = facts.Of(c);
    if (f.DataPage && !ShowDataPage) return false;
    const TShown& shown = FShown[i];
    const String& text = TextOf(c, f);
    if (shown.Image != f.Image || !SameStr(shown.Text, text)) return false;
    if (c != FComponents[i]) Moved.emplace_back(i, c);
    size_t k = FKidsStart[i];
    const size_t end = FKidsStart[i + 1];
    const TList* children = c->ChildrenIfAny();
    const Integer count = children ? children->Count() : 0;
    for (Integer j = 0; j < count; ++j) {
      auto* child = static_cast<TObject*>(children->Items(j));
      if (!child) continue;
      const TClassFacts cf = facts.Of(child);
      if (!cf.Component || (f.DataPage && !cf.DialogComponent) || (cf.DataPage && !ShowDataPage)) continue;
      if (k == end) return false;
      now[FKids[k]] = static_cast<TfrxComponent*>(child);
      ++k;
    }
    if (k != end) return false;
  }
  return true;
}

bool TfrxReportTreeForm::ShowsUnchangedTree(bool ShowDataPage) const {
  if (!FNoted || FNotedStamp != frxTreeStamp() || FNotedDataPage != ShowDataPage ||
      FNotedRegistry != GetObjectRegistry()->Count())
    return false;
  // No object was freed either (it would have left its parent's list): every node's object is
  // still there to be read.
  TfrxListRecord::TReader noted(FNotedLists);
  for (size_t i : FParents) {
    const TList* children = FComponents[i]->ChildrenIfAny();
    if (!children || !noted.Next(children)) return false;
  }
  return true;
}

void TfrxReportTreeForm::NoteShown(bool ShowDataPage) {
  FNotedLists.Clear();
  FNoted = FReport && FKidsStart.size() == FComponents.size() + 1;
  if (!FNoted) return;
  FNotedStamp = frxTreeStamp();
  FNotedDataPage = ShowDataPage;
  FNotedRegistry = GetObjectRegistry()->Count();
  for (size_t i : FParents) {
    const TList* children = FComponents[i]->ChildrenIfAny();
    // Child nodes come from a children list: without one the nodes are not what the report is.
    if (!children) {
      FNoted = false;
      return;
    }
    FNotedLists.Add(children);
  }
}

void TfrxReportTreeForm::UpdateItems() {
  // The designer calls this after every change, and most changes leave the tree as it is
  // (same names, nesting and images): then the nodes stay and are only expanded again where
  // they were collapsed. A report reloaded whole (undo, redo, a template opened again) has
  // new objects in the same shape: the nodes stay too and are pointed at the new objects.
  const bool showDataPage = frxDesignerCheckOp(drDontEditInternalDatasets);
  if (FReport && !FNodes.empty() && Tree->Items()->GetFirstNode() == FNodes.front()) {
    // Without a rename or a change of membership anywhere, only the order of the lists shown
    // is compared. Otherwise what the nodes were made from is compared, object by object,
    // without a list of the report's nodes in between: this runs after every change, saves
    // included.
    bool shows = ShowsUnchangedTree(showDataPage);
    if (!shows) {
      std::vector<std::pair<size_t, TfrxComponent*>> moved;
      shows = ShowsShape(showDataPage, moved);
      if (shows) {
        for (const auto& [i, c] : moved) {
          FComponents[i] = c;
          FNodes[i]->SetData(c);
        }
        NoteShown(showDataPage);
      }
    }
    if (shows) {
      // The nodes were all expanded when last looked at: only a collapse since can have
      // changed that (asking each node is a look-up in the widget per node).
      if (FMayBeCollapsed) {
        for (size_t i : FParents)
          if (FNodes[i]->Count() > 0 && !FNodes[i]->Expanded()) {
            Tree->FullExpand();
            break;
          }
        FMayBeCollapsed = false;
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
  FShown.clear();
  FKidsStart.clear();
  FKids.clear();
  FParents.clear();
  if (FReport) {
    AddComponent(FReport, nullptr, showDataPage);
    // Child nodes come after their parent, in their order.
    FKidsStart.assign(FShown.size() + 1, 0);
    for (const TShown& e : FShown)
      if (e.Parent >= 0) ++FKidsStart[size_t(e.Parent) + 1];
    for (size_t i = 0; i < FShown.size(); ++i) FKidsStart[i + 1] += FKidsStart[i];
    FKids.resize(FKidsStart.back());
    std::vector<size_t> fill(FKidsStart.begin(), FKidsStart.end() - 1);
    for (size_t i = 0; i < FShown.size(); ++i)
      if (FShown[i].Parent >= 0) FKids[fill[size_t(FShown[i].Parent)]++] = i;
    for (size_t i = 0; i < FShown.size(); ++i)
      if (FKidsStart[i + 1] > FKidsStart[i]) FParents.push_back(i);
    Tree->FullExpand();
    FMayBeCollapsed = false;
  }
  NoteShown(showDataPage);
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
