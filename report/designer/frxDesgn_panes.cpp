// The designer window's panes and the keyboard: F6 and Shift+F6 move the focus round the design
// surface, the object inspector, the data tree and the report tree; the pane that has the focus
// shows a frame; Tab walks the controls of the tool window it is pressed in.
#include <algorithm>
#include <array>
#include <map>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"

namespace {

constexpr std::array<TfrxDesignerPane, 4> kPaneOrder = {TfrxDesignerPane::Surface, TfrxDesignerPane::Inspector,
                                                        TfrxDesignerPane::DataTree, TfrxDesignerPane::ReportTree};

bool IsInside(const TControl* C, const TControl* Container) {
  if (!C || !Container) return false;
  for (; C; C = C->Parent())
    if (C == Container) return true;
  return false;
}

bool IsToolWindowPane(TfrxDesignerPane Pane) {
  return Pane == TfrxDesignerPane::Inspector || Pane == TfrxDesignerPane::DataTree ||
         Pane == TfrxDesignerPane::ReportTree;
}

}  // namespace

// The frame round the focused pane: four thin strips in the highlight colour laid along the
// edges of the pane's outer control, above its other controls, following its size. Each pane
// has strips of its own, made the first time it gets the frame and kept there (a control
// moved between windows would take its window system resources along); they go with their
// pane's control, and are held by handle.
class TfrxPaneFrame {
 public:
  static constexpr Integer kWidth = 2;

  TfrxPaneFrame() = default;
  ~TfrxPaneFrame() {
    for (const auto& [host, strips] : FStrips)
      for (THandle32 h : strips)
        if (auto* s = ObjectAs<TPanel>(TObject::FromHandle(h))) s->Free();
  }
  TfrxPaneFrame(const TfrxPaneFrame&) = delete;
  TfrxPaneFrame& operator=(const TfrxPaneFrame&) = delete;

  TWinControl* Host() const { return ObjectAs<TWinControl>(TObject::FromHandle(FHost)); }

  void Show(TWinControl* Host) {
    if (!Host) {
      Hide();
      return;
    }
    if (Host->Handle() != FHost) Hide();
    const TRect r = Host->ClientRect();
    const Integer w = r.Width(), h = r.Height();
    const TRect bounds[4] = {Rect(0, 0, w, kWidth), Rect(0, h - kWidth, w, h), Rect(0, 0, kWidth, h),
                             Rect(w - kWidth, 0, w, h)};
    const TAnchors anchors[4] = {TAnchors{akLeft, akTop, akRight}, TAnchors{akLeft, akBottom, akRight},
                                 TAnchors{akLeft, akTop, akBottom}, TAnchors{akTop, akRight, akBottom}};
    std::array<THandle32, 4>& strips = FStrips[Host->Handle()];
    for (std::size_t i = 0; i < 4; ++i) {
      auto* s = ObjectAs<TPanel>(TObject::FromHandle(strips[i]));
      if (!s) {
        s = new TPanel(nullptr);
        s->SetVisible(false);
        s->SetBevelOuter(bvNone);
        s->SetCaption(String());
        s->SetParentBackground(false);
        s->SetColor(clHighlight);
        s->SetTabStop(false);
        s->SetParent(Host);
        strips[i] = s->Handle();
      }
      s->SetAnchors(TAnchors{akLeft, akTop});
      s->SetBounds(bounds[i].Left, bounds[i].Top, bounds[i].Width(), bounds[i].Height());
      s->SetAnchors(anchors[i]);
      s->SetVisible(true);
      s->BringToFront();
    }
    FHost = Host->Handle();
  }

  void Hide() {
    auto it = FStrips.find(FHost);
    if (it != FStrips.end())
      for (THandle32 h : it->second)
        if (auto* s = ObjectAs<TPanel>(TObject::FromHandle(h))) s->SetVisible(false);
    FHost = 0;
  }

 private:
  std::map<THandle32, std::array<THandle32, 4>> FStrips;
  THandle32 FHost = 0;
};

TWinControl* TfrxDesignerForm::PaneRoot(TfrxDesignerPane Pane) const {
  switch (Pane) {
    case TfrxDesignerPane::Surface: return FPage ? static_cast<TWinControl*>(ScrollBoxPanel) : CodePanel;
    case TfrxDesignerPane::Inspector: return FInspector;
    case TfrxDesignerPane::DataTree: return FDataTree;
    case TfrxDesignerPane::ReportTree: return FReportTree;
    default: return nullptr;
  }
}

TWinControl* TfrxDesignerForm::PaneMainControl(TfrxDesignerPane Pane) const {
  switch (Pane) {
    case TfrxDesignerPane::Surface:
      return FPage ? static_cast<TWinControl*>(ScrollBox) : static_cast<TWinControl*>(FCodeWindow);
    case TfrxDesignerPane::Inspector:
      if (!FInspector) return nullptr;
      // The value of the chosen property once there are properties, else the object list.
      if (FInspector->Edit1 && FInspector->Edit1->Visible()) return FInspector->Edit1;
      return FInspector->ObjectsCB;
    case TfrxDesignerPane::DataTree:
      return FDataTree ? FDataTree->TreeOfTab(FDataTree->GetActivePage()) : nullptr;
    case TfrxDesignerPane::ReportTree: return FReportTree ? FReportTree->Tree : nullptr;
    default: return nullptr;
  }
}

TfrxDesignerPane TfrxDesignerForm::PaneOf(const TControl* Control) const {
  if (!Control) return TfrxDesignerPane::None;
  if (IsInside(Control, FInspector)) return TfrxDesignerPane::Inspector;
  if (IsInside(Control, FDataTree)) return TfrxDesignerPane::DataTree;
  if (IsInside(Control, FReportTree)) return TfrxDesignerPane::ReportTree;
  if (IsInside(Control, ScrollBoxPanel) || IsInside(Control, FCodeWindow)) return TfrxDesignerPane::Surface;
  return TfrxDesignerPane::None;
}

bool TfrxDesignerForm::PaneShown(TfrxDesignerPane Pane) const {
  TWinControl* main = PaneMainControl(Pane);
  if (main && main->CanFocus()) return true;
  // A tool window without its main control (the data tree without datasets) shows when any
  // control of it can take the focus.
  TWinControl* root = PaneRoot(Pane);
  return IsToolWindowPane(Pane) && root && root->Visible() && root->FindNextControl(nullptr, true, true, false);
}

bool TfrxDesignerForm::FocusPane(TfrxDesignerPane Pane) {
  if (!PaneShown(Pane)) return false;
  TWinControl* target = nullptr;
  const auto slot = static_cast<std::size_t>(Pane);
  if (auto* last = ObjectAs<TWinControl>(TObject::FromHandle(FPaneFocus[slot]));
      last && PaneOf(last) == Pane && last->CanFocus())
    target = last;
  if (!target) {
    TWinControl* main = PaneMainControl(Pane);
    if (main && main->CanFocus()) target = main;
  }
  if (!target)
    if (TWinControl* root = PaneRoot(Pane)) target = root->FindNextControl(nullptr, true, true, false);
  if (!target) return false;
  // A floating tool window comes to the front with the focus.
  if (auto* form = ObjectAs<TCustomForm>(PaneRoot(Pane)); form && IsToolWindowPane(Pane) && form->Floating())
    form->BringToFront();
  target->SetFocus();
  ShowKeyboardFocus(this);
  if (TCustomForm* window = ::GetParentForm(target); window && window != this) ShowKeyboardFocus(window);
  return true;
}

void TfrxDesignerForm::FocusNextPane(bool Forward) {
  TWinControl* focus = FindControlWithFocus();
  const TfrxDesignerPane current = PaneOf(focus);
  // The pane keeps the control it is left from, for the next time it gets the focus.
  if (current != TfrxDesignerPane::None) FPaneFocus[static_cast<std::size_t>(current)] = focus->Handle();
  const Integer n = static_cast<Integer>(kPaneOrder.size());
  Integer at = -1;
  for (Integer i = 0; i < n; ++i)
    if (kPaneOrder[static_cast<std::size_t>(i)] == current) at = i;
  // From outside the panes F6 starts at the surface and Shift+F6 at the report tree.
  if (at < 0) at = Forward ? n - 1 : 0;
  for (Integer step = 1; step < n + (current == TfrxDesignerPane::None ? 1 : 0); ++step) {
    const Integer i = ((at + (Forward ? step : -step)) % n + n) % n;
    if (FocusPane(kPaneOrder[static_cast<std::size_t>(i)])) return;
  }
}

TWinControl* TfrxDesignerForm::PaneFrameHost() const { return FPaneFrame ? FPaneFrame->Host() : nullptr; }

bool TfrxDesignerForm::CMDialogKey(Word Key, TShiftState Shift) {
  if (Key != VK_TAB || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
  TWinControl* focus = FindControlWithFocus();
  const TfrxDesignerPane pane = PaneOf(focus);
  if (!IsToolWindowPane(pane)) return false;
  if (TWinControl* root = PaneRoot(pane)) {
    ShowKeyboardFocus(this);
    if (TWinControl* next = root->FindNextControl(focus, !Shift.Contains(ssShift), true, false)) next->SetFocus();
  }
  return true;
}

void TfrxDesignerForm::WatchPaneFocus() {
  if (FWatchingFocus || !Screen) return;
  FWatchingFocus = true;
  FPaneFrame = new TfrxPaneFrame;
  FOldActiveControlChange = Screen->OnActiveControlChange;
  const THandle32 h = Handle();
  TNotifyEvent previous = FOldActiveControlChange;
  Screen->OnActiveControlChange = [h, previous](TObject* Sender) {
    if (auto* d = ObjectAs<TfrxDesignerForm>(TObject::FromHandle(h))) d->PaneFocusChanged();
    if (previous) previous(Sender);
  };
  PaneFocusChanged();
}

void TfrxDesignerForm::EndPaneFocusWatch() {
  if (!FWatchingFocus) return;
  FWatchingFocus = false;
  if (Screen) Screen->OnActiveControlChange = FOldActiveControlChange;
  FOldActiveControlChange = nullptr;
  delete FPaneFrame;
  FPaneFrame = nullptr;
}

void TfrxDesignerForm::PaneFocusChanged() {
  if (!FPaneFrame || IsDestroying()) return;
  TWinControl* focus = Screen ? Screen->ActiveControl() : nullptr;
  const TfrxDesignerPane pane = PaneOf(focus);
  if (pane == TfrxDesignerPane::None) {
    // The focus went to another window (a dialog, the preview) or to the tool bars.
    FPaneFrame->Hide();
    return;
  }
  TWinControl* root = PaneRoot(pane);
  if (FPaneFrame->Host() != root) FPaneFrame->Show(root);
}

// ---------------------------------------------------------------------------------------
// A field put on the surface from the data tree's keyboard

namespace {

// The band a field from the keyboard goes into: the selected band, the band of the selected
// object, else the page's first data band, else its first band.
TfrxBand* TargetBand(TfrxPage* Page, TList* Selected) {
  if (Selected && Selected->Count() > 0)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(Selected->Items(0)))) {
      if (auto* b = ObjectAs<TfrxBand>(c)) return b;
      if (auto* b = ObjectAs<TfrxBand>(c->Parent())) return b;
    }
  TfrxBand* first = nullptr;
  for (Integer i = 0; Page && i < Page->Objects()->Count(); ++i)
    if (auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(Page->Objects()->Items(i)))) {
      if (b->Is<TfrxDataBand>()) return b;
      if (!first) first = b;
    }
  return first;
}

}  // namespace

void TfrxDesignerForm::DataTreeInsert(TObject* Sender) {
  if (!FDataTree || !FReport) return;
  if (!FPage) {
    DataTreeDblClick(Sender);
    return;
  }
  if (!ObjectAs<TfrxReportPage>(FPage) || !FWorkspace || !CanChangeReport()) return;
  TTreeView* tree = FDataTree->TreeOfTab(FDataTree->GetActivePage());
  if (!tree) return;
  // The selected band, else the page's first (data) band; on a page without bands the field
  // goes onto the page, where a drop of it lands as well.
  TfrxBand* band = TargetBand(FPage, SelectedObjects());
  TfrxComponent* target = band ? static_cast<TfrxComponent*>(band) : FPage;
  // Right of the objects in the target's first row, or at its left edge when the row is full.
  Extended x = 0;
  const Extended rowHeight = GetDefaultObjectSize().Y;
  for (Integer i = 0; i < target->Objects()->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(target->Objects()->Items(i))))
      if (!c->Is<TfrxBand>() && c->Top() < rowHeight) x = std::max(x, c->Left() + c->Width());
  const Extended width = band ? band->Width() : FWorkspace->Width() / std::max<Extended>(FWorkspace->Scale(), 0.01L);
  const Extended height = band ? band->Height() : rowHeight * 2;
  if (x >= width - rowHeight) x = 0;
  // A drop there: the surface's drop puts the object's top left corner 8 pixels above and left
  // of the point, snapped down to the grid; one grid step in keeps the corner inside the band.
  const bool grid = FWorkspace->GridAlign();
  const Extended gx = grid ? FWorkspace->GridX() : 0, gy = grid ? FWorkspace->GridY() : 0;
  const Extended s = FWorkspace->Scale();
  const Extended left = (band ? band->AbsLeft() : 0) + x + (x > 0 && x + gx < width ? gx : 0);
  const Extended top = (band ? band->AbsTop() : 0) + (gy < height ? gy : 0);
  const Integer px = frxRoundPx(left * s) + 8, py = frxRoundPx(top * s) + 8;
  // The tree keeps the node it is on (the new object's selection would clear it), so that the
  // arrows go on from there to the next field.
  TTreeNode* chosen = tree->Selected();
  const Integer chosenIndex = chosen ? chosen->AbsoluteIndex() : -1;
  const String chosenText = chosen ? chosen->Text() : String();
  bool accept = false;
  FWorkspace->DragOver(tree, px, py, dsDragMove, accept);
  if (!accept) {
    FWorkspace->DragOver(tree, px, py, dsDragLeave, accept);
    return;
  }
  FWorkspace->DragDrop(tree, px, py);
  if (chosenIndex >= 0 && chosenIndex < tree->Items()->Count()) {
    TTreeNode* node = tree->Items()->Item(chosenIndex);
    if (node && node->Text() == chosenText && tree->Selected() != node) {
      node->MakeVisible();
      tree->SetSelected(node);
    }
  }
  if (tree->CanFocus() && !tree->Focused()) tree->SetFocus();
}
