// The designer window's alignment palette: aligning the selection to its first object, giving
// it the same size, spacing it evenly and centring it in its band.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"

namespace {

std::vector<TfrxComponent*> Selection(TList* List) {
  std::vector<TfrxComponent*> r;
  r.reserve(static_cast<size_t>(List->Count()));
  for (Integer i = 0; i < List->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(List->Items(i)))) r.push_back(c);
  return r;
}

bool CanMove(const TfrxComponent* C) { return !C->Restrictions().Contains(rfDontMove); }
bool CanSize(const TfrxComponent* C) { return !C->Restrictions().Contains(rfDontSize); }

// The Top that puts O's absolute top at AbsTop, whatever O's parent.
Extended TopForAbsTop(const TfrxComponent* O, Extended AbsTop) {
  if (std::fabs(static_cast<double>(O->Top() - O->AbsTop())) < 0.0001) return AbsTop;
  return AbsTop - O->AbsTop() + O->Top();
}

// The sort key of the spacing commands: the position rounded to whole pixels. Positions that
// are no number sort first, so that the order stays a strict one.
double PositionKey(Extended Value) {
  const double v = static_cast<double>(Value);
  if (std::isnan(v)) return -HUGE_VAL;
  return std::nearbyint(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Align to the first selected object

namespace {

// Runs Apply on every selected object after the first (the reference R) that the
// restrictions allow; needs at least two selected objects. Answers whether it ran.
template <class F>
bool AlignToFirst(TList* List, bool Sizes, F Apply) {
  const std::vector<TfrxComponent*> sel = Selection(List);
  if (sel.size() < 2) return false;
  TfrxComponent* r = sel.front();
  for (size_t i = 1; i < sel.size(); ++i) {
    TfrxComponent* o = sel[i];
    if (!CanMove(o)) continue;
    if (Sizes && !CanSize(o)) continue;
    Apply(r, o);
  }
  return true;
}

}  // namespace

void TfrxDesignerForm::AlignLeftsBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false, [](TfrxComponent* R, TfrxComponent* O) { O->SetLeft(R->Left()); }))
    SetModified(true);
}

void TfrxDesignerForm::AlignHorzCentersBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false, [](TfrxComponent* R, TfrxComponent* O) {
        O->SetLeft(R->Left() + R->Width() / 2 - O->Width() / 2);
      }))
    SetModified(true);
}

void TfrxDesignerForm::AlignRightsBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false,
                   [](TfrxComponent* R, TfrxComponent* O) { O->SetLeft(R->Left() + R->Width() - O->Width()); }))
    SetModified(true);
}

void TfrxDesignerForm::AlignTopsBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false,
                   [](TfrxComponent* R, TfrxComponent* O) { O->SetTop(TopForAbsTop(O, R->AbsTop())); }))
    SetModified(true);
}

// Vertical centres line up on the page, as tops and bottoms do: objects of different bands
// get the reference's absolute centre (for objects of one parent this is the reference's
// Top + Height / 2 - their Height / 2).
void TfrxDesignerForm::AlignVertCentersBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false, [](TfrxComponent* R, TfrxComponent* O) {
        O->SetTop(TopForAbsTop(O, R->AbsTop() + R->Height() / 2 - O->Height() / 2));
      }))
    SetModified(true);
}

void TfrxDesignerForm::AlignBottomsBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), false, [](TfrxComponent* R, TfrxComponent* O) {
        O->SetTop(TopForAbsTop(O, R->AbsTop() + R->Height() - O->Height()));
      }))
    SetModified(true);
}

void TfrxDesignerForm::SameWidthBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), true, [](TfrxComponent* R, TfrxComponent* O) { O->SetWidth(R->Width()); }))
    SetModified(true);
}

void TfrxDesignerForm::SameHeightBClick(TObject*) {
  if (FScriptRunning) return;
  if (AlignToFirst(SelectedObjects(), true, [](TfrxComponent* R, TfrxComponent* O) { O->SetHeight(R->Height()); }))
    SetModified(true);
}

// ---------------------------------------------------------------------------------------
// Even spacing

namespace {

// Sorts the selection by position (numerically, by the rounded position; equal positions
// keep their selection order) and steps every object between the first and the last by the
// same distance from the one before it. Needs more than two objects.
template <class Get, class Set>
bool Space(TList* List, Get Pos, Set SetPos) {
  std::vector<TfrxComponent*> sel = Selection(List);
  if (sel.size() <= 2) return false;
  std::vector<std::pair<double, TfrxComponent*>> order;
  order.reserve(sel.size());
  for (TfrxComponent* c : sel) order.emplace_back(PositionKey(Pos(c)), c);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  const size_t n = order.size();
  const Extended step = (Pos(order[n - 1].second) - Pos(order[0].second)) / static_cast<Extended>(n - 1);
  for (size_t i = 1; i + 1 < n; ++i) {
    TfrxComponent* c = order[i].second;
    if (!CanMove(c)) continue;
    SetPos(c, step + Pos(order[i - 1].second));
  }
  return true;
}

}  // namespace

void TfrxDesignerForm::SpaceHorzBClick(TObject*) {
  if (FScriptRunning) return;
  if (Space(
          SelectedObjects(), [](TfrxComponent* C) { return C->Left(); },
          [](TfrxComponent* C, Extended V) { C->SetLeft(V); }))
    SetModified(true);
}

void TfrxDesignerForm::SpaceVertBClick(TObject*) {
  if (FScriptRunning) return;
  if (Space(
          SelectedObjects(), [](TfrxComponent* C) { return C->Top(); },
          [](TfrxComponent* C, Extended V) { C->SetTop(V); }))
    SetModified(true);
}

// ---------------------------------------------------------------------------------------
// Centring in the band

namespace {

// Every selected view that may move is centred in its parent band, or, outside a band, in
// the design surface's extent at scale 1 (Extent). Needs one selected object or more.
template <class F>
bool CenterViews(TList* List, F Center) {
  const std::vector<TfrxComponent*> sel = Selection(List);
  if (sel.empty()) return false;
  for (TfrxComponent* c : sel) {
    auto* v = ObjectAs<TfrxView>(c);
    if (!v || !CanMove(v)) continue;
    Center(v, ObjectAs<TfrxBand>(v->Parent()));
  }
  return true;
}

}  // namespace

void TfrxDesignerForm::CenterHorzBClick(TObject*) {
  if (FScriptRunning) return;
  const Extended surface = FWorkspace && FWorkspace->Scale() > 0 ? FWorkspace->Width() / FWorkspace->Scale() : 0;
  if (CenterViews(SelectedObjects(), [surface](TfrxView* V, TfrxBand* Band) {
        const Extended w = Band ? Band->Width() : surface;
        V->SetLeft((w - V->Width()) * 0.5L);
      }))
    SetModified(true);
}

void TfrxDesignerForm::CenterVertBClick(TObject*) {
  if (FScriptRunning) return;
  const Extended surface = FWorkspace && FWorkspace->Scale() > 0 ? FWorkspace->Height() / FWorkspace->Scale() : 0;
  if (CenterViews(SelectedObjects(), [surface](TfrxView* V, TfrxBand* Band) {
        const Extended h = Band ? Band->Height() : surface;
        V->SetTop((h - V->Height()) * 0.5L);
      }))
    SetModified(true);
}
