// The design surface's mouse input: hit and hover tests, handle codes and cursors, the press,
// the move (hover state, band edges, insertion feedback, move, resize, group scaling, rubber
// band, containers, automatic scrolling), the movement step with grid snapping, the release,
// double click, mouse leave and deletion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxAbsPosition.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxGeometryStamp.h"

namespace {

using M1 = TfrxDesignMode1;

// List entries are untyped pointers that must have been stored as TObject pointers. Callers test
// the result for null before using it, so an entry of another class is passed over.
TfrxComponent* MouseAsComponent(void* P) { return ObjectAs<TfrxComponent>(static_cast<TObject*>(P)); }

// The page can stand in the selection like an object, so moving, resizing, scaling and deleting
// use this test to leave it and the report untouched.
bool IsPageOrReport(TObject* O) { return O && (O->Is<TfrxPage>() || O->Is<TfrxReport>()); }

// Wider than IsSlopedLineObj: it takes the whole TfrxCustomLineView family and accepts a zero
// extent. HandleAt uses it to offer just the two end handles, and resizing uses it to leave
// negative extents alone.
bool IsDiagonalLine(TfrxComponent* C) {
  auto* l = ObjectAs<TfrxCustomLineView>(C);
  return l && l->Diagonal();
}

// A diagonal line view with both extents: the slope is only computed for these.
bool IsSlopedLineObj(TfrxComponent* C) {
  auto* l = ObjectAs<TfrxLineView>(C);
  return l && l->Diagonal() && C->Width() != 0 && C->Height() != 0;
}

Extended RoundTo8(Extended V) { return frxRoundTo8HalfEven(V); }

// Sets the bounds through the setters, so restrictions apply.
void SetLTWH(TfrxComponent* C, Extended L, Extended T, Extended W, Extended H) {
  // The four values arrive by value, so a caller may compute them from the object's present
  // bounds; setting Left first does not disturb the others.
  C->SetLeft(L);
  C->SetTop(T);
  C->SetWidth(W);
  C->SetHeight(H);
}

}  // namespace

// What a drag of the selection keeps from step to step: the movable objects, whether each is a
// view and whether its parent is selected too (then the parent carries it vertically). Made on
// the first step of a drag for the selection as it stands, made again when the selection
// changes; dropped at every press, release and deletion.
struct TfrxDesignerWorkspace::TDragCache {
  // The list's pointers in their original order, kept to detect a changed selection by comparing
  // memory. Sorting this vector itself would make that comparison fail.
  std::vector<void*> Selection;
  struct TItem {
    TfrxComponent* C;
    // The parent seen when ParentSelected was last worked out. MouseMove compares it with the
    // present parent and refreshes both when they differ.
    TfrxComponent* Parent;
    bool ParentSelected;
    bool View;
  };
  std::vector<TItem> Items;
  // Every object of the selection, in its order (the bounds are taken over these).
  std::vector<TfrxComponent*> Components;
  // Tells a cache never filled from one filled for an empty selection; both have an empty
  // Selection.
  bool Made = false;
  // Names this set of objects for the index of the objects (one for every set made).
  std::uint64_t Batch = 0;

  // A linear search over the kept selection, used when an object has changed its parent during the
  // drag. Building the cache uses a binary search instead, because there the question comes up for
  // the whole selection.
  bool ParentSelected(TfrxComponent* Parent) const {
    return Parent && std::find(Selection.begin(), Selection.end(), static_cast<void*>(Parent)) != Selection.end();
  }

  // Cheap to call on each step: if the count and the pointers, order included, are the same,
  // nothing is rebuilt. The test for n == 0 keeps memcmp away from the pointers of an empty list.
  void For(TList* Sel) {
    const Integer n = Sel->Count();
    if (Made && Integer(Selection.size()) == n &&
        (n == 0 || std::memcmp(Selection.data(), Sel->List(), size_t(n) * sizeof(void*)) == 0))
      return;
    Made = true;
    // Shared by all workspaces and raised before use, so the first batch is 1. The value 0 stays
    // free for MouseUp, which passes it to NoteMoved for a set that is not a drag's.
    static std::uint64_t batches = 0;
    Batch = ++batches;
    Selection.assign(Sel->List(), Sel->List() + n);
    // A sorted copy serves the parent lookups, which keeps building the items at about n log n for
    // a large selection.
    std::vector<void*> selected(Selection);
    std::sort(selected.begin(), selected.end());
    Items.clear();
    Components.clear();
    for (void* p : Selection) {
      TfrxComponent* c = MouseAsComponent(p);
      if (c) Components.push_back(c);
      // The page or report has already gone into Components, so it counts for the bounds, but it
      // gets no item and is not moved.
      if (!c || IsPageOrReport(c)) continue;
      TfrxComponent* parent = c->Parent();
      Items.push_back({c, parent, parent && std::binary_search(selected.begin(), selected.end(), static_cast<void*>(parent)),
                       c->Is<TfrxView>()});
    }
  }
};

// Creates the cache on first use and brings it up to date with the selection. The reference holds
// until a press, release or deletion drops the cache; MouseMove relies on this when it uses
// FDragCache directly after its loop.
TfrxDesignerWorkspace::TDragCache& TfrxDesignerWorkspace::DragCache() {
  if (!FDragCache) FDragCache = std::make_shared<TDragCache>();
  FDragCache->For(FSelectedObjects);
  return *FDragCache;
}

// GetSelectionBounds over the objects the drag keeps.
TfrxRect TfrxDesignerWorkspace::DragSelectionBounds() {
  if (SelectionCount() <= 1) return GetSelectionBounds();
  // The limits start inside out, so the first component replaces all four.
  Extended l = 1e10L, t = 1e10L, rr = -1e10L, b = -1e10L;
  TfrxAbsPosition abs;
  for (TfrxComponent* c : DragCache().Components) {
    Extended al, at;
    abs.Of(c, al, at);
    l = std::min(l, al);
    t = std::min(t, at);
    rr = std::max(rr, al + c->Width());
    b = std::max(b, at + c->Height());
  }
  // Right and Bottom of the result carry width and height, not edges. Objects spanning 10 to 50
  // and 30 to 90 across give Left 10 and Right 80.
  return MakeFloatRect(l, t, rr - l, b - t);
}

// ---------------------------------------------------------------------------------------------
// Hit tests and handles

bool TfrxDesignerWorkspace::IsUnderMouse(TfrxComponent* C, Extended px, Extended py) const {
  if (!C) return false;
  // Slack of 4 page units makes thin objects reachable: sideways for a zero width, otherwise above
  // and below. A horizontal line at top 100 with height 0 is hit from 96 to 104.
  const Extended h = C->Width() == 0 ? 4 : 0, v = C->Width() == 0 ? 0 : 4;
  const Extended l = C->AbsLeft(), t = C->AbsTop();
  return px >= l - h && px <= l + C->Width() + h && py >= t - v && py <= t + C->Height() + v;
}

// Finds the handle under a point given in page units. Each handle accepts from 2 units before its
// centre to 3 after it, and the first match in table order wins, so on a tiny object the corners
// take precedence over the edge middles.
TfrxCursorType TfrxDesignerWorkspace::HandleAt(TfrxComponent* C, Extended px, Extended py) const {
  if (!C) return ct0;
  const Extended l = C->AbsLeft(), t = C->AbsTop(), w = C->Width(), h = C->Height();
  const struct {
    TfrxCursorType Code;
    Extended X, Y;
  } handles[] = {
      {ct1, l, t},         {ct2, l + w, t + h},     {ct3, l + w, t},     {ct4, l, t + h},
      {ct5, l + w, t + h / 2}, {ct6, l, t + h / 2}, {ct7, l + w / 2, t}, {ct8, l + w / 2, t + h},
  };
  TfrxCursorType ct = ct0;
  for (const auto& hd : handles)
    if (px >= hd.X - 2 && px <= hd.X + 3 && py >= hd.Y - 2 && py <= hd.Y + 3) {
      ct = hd.Code;
      break;
    }
  // Handles of a line coincide, and the corner codes come first in the table, so the corner found
  // is translated into the code that fits the line. The ends of a diagonal line become ct9 and
  // ct10; its other handles are dropped.
  if (C->Is<TfrxCustomLineView>()) {
    if (IsDiagonalLine(C)) {
      ct = ct == ct1 ? ct9 : ct == ct2 ? ct10 : ct0;
    } else {
      // With zero width ct1, ct3 and ct7 share one point and ct1 is found there, so it is turned
      // into ct7, which changes just top and height. The middle of such a line is found as ct5 and
      // becomes ct0.
      if (w == 0) ct = (ct == ct1 || ct == ct3) ? ct7 : (ct == ct2 || ct == ct4) ? ct8 : ct0;
      if (h == 0) ct = (ct == ct1 || ct == ct4) ? ct6 : (ct == ct2 || ct == ct3) ? ct5 : ct0;
    }
  }
  return ct;
}

// Opposite handles share a cursor, so swapping a handle for its opposite in mid-resize leaves the
// cursor unchanged, while a swap between neighbouring corners changes it.
TCursor TfrxDesignerWorkspace::CursorOfHandle(TfrxCursorType CT) {
  switch (CT) {
    case ct1: case ct2: return crSizeNWSE;
    case ct3: case ct4: return crSizeNESW;
    case ct5: case ct6: return crSizeWE;
    case ct7: case ct8: return crSizeNS;
    case ct9: case ct10: return crCross;
    default: return crDefault;
  }
}

// Either restriction alone is enough to refuse, and so is a null or an object that is no
// TfrxCustomMemoView.
bool TfrxDesignerWorkspace::CanEditInPlace(TfrxComponent* C) {
  if (!C || !C->Is<TfrxCustomMemoView>()) return false;
  const TfrxRestrictions r = C->Restrictions();
  return !r.Contains(rfDontEdit) && !r.Contains(rfDontModify);
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::vector<void*> TfrxDesignerWorkspace::SelectionCopy() const {
  // Press and release take this snapshot before touching the selection and compare it afterwards
  // with SelectionEquals, to choose between a plain repaint and SelectionChanged.
  std::vector<void*> v;
  if (!FSelectedObjects) return v;
  v.reserve(FSelectedObjects->Count());
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i) v.push_back(FSelectedObjects->Items(i));
  return v;
}

// Order counts: the same objects in another order are reported as a change.
bool TfrxDesignerWorkspace::SelectionEquals(const std::vector<void*>& Copy) const {
  if (!FSelectedObjects || Integer(Copy.size()) != FSelectedObjects->Count()) return false;
  for (size_t i = 0; i < Copy.size(); ++i)
    if (FSelectedObjects->Items(Integer(i)) != Copy[i]) return false;
  return true;
}

// A null leaves the selection empty. No notice is sent from here, so the caller has to call
// SelectionChanged or compare with an earlier copy.
void TfrxDesignerWorkspace::SelectOnly(TObject* O) {
  FSelectedObjects->Clear();
  if (O) FSelectedObjects->Add(O);
}

void TfrxDesignerWorkspace::NotifyPosition(const TfrxRect& R) {
  if (OnNotifyPosition) OnNotifyPosition(R);
}

// Callers use kind 0 for the rubber band and kind 1 for the insertion marks.
void TfrxDesignerWorkspace::RemoveOverlays(Integer Kind) {
  // Running backwards keeps the indexes still to be visited valid after an erase. The bounds are
  // read before the entry goes, because they say which area to repaint.
  for (size_t i = FOverlays.size(); i-- > 0;)
    if (FOverlays[i].Kind == Kind) {
      const TRect b = OverlayBounds(FOverlays[i]);
      FOverlays.erase(FOverlays.begin() + Integer(i));
      InvalidateRect(&b);
    }
}

// Turns the raw mouse distance into the step to apply and returns false when there is none.
// Callers advance their reference point by the returned step, not by the mouse, so the remainder
// counts towards the next one: with a grid of 8, a distance of 11 gives a step of 8 and leaves 3.
bool TfrxDesignerWorkspace::TakeStep(TShiftState Shift, Extended& DX, Extended& DY) {
  bool skip = false;
  bool snap = FGridAlign;
  // Alt inverts the grid setting while it is held, so it turns snapping off or on for the moment.
  if (Shift.Contains(ssAlt)) snap = !snap;
  // The test for positive grid sizes also guards the divisions below.
  if (snap && FGridX > 0 && FGridY > 0) {
    // One axis reaching the grid is enough; the other is then cut to whole cells too. With a grid
    // of 8, a distance of (9, 3) becomes (8, 0), and -9 becomes -8 because trunc rounds towards
    // zero.
    if (std::fabs(DX) >= FGridX || std::fabs(DY) >= FGridY) {
      DX = std::trunc(DX / FGridX) * FGridX;
      DY = std::trunc(DY / FGridY) * FGridY;
    } else {
      skip = true;
    }
  }
  if (DX == 0 && DY == 0) skip = true;
  // A zero scale would make the distance infinite or not a number; such a value must not get into
  // the coordinates of an object.
  if (!std::isfinite(DX) || !std::isfinite(DY)) skip = true;
  AdjustMovement(DX, DY, skip);
  return !skip;
}

// ---------------------------------------------------------------------------------------------
// Press

void TfrxDesignerWorkspace::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseDown(Button, Shift, X, Y);
  // A second button pressed during a drag is ignored, so the running operation keeps its mode and
  // starting point.
  if (FDisableUpdate || FMouseDown) return;
  // DblClick leaves this flag behind after editing the object. The press that follows is consumed
  // once, so it does not select or start a drag.
  if (FDblClicked) {
    FDblClicked = false;
    return;
  }
  // The editor writes its text back before the selection changes below.
  if (FInplaceMemo && FInplaceMemo->Visible()) FInplaceMemo->EditDone();
  if (!FSelectedObjects || !FObjects) return;

  // Taken before the branches below alter the selection; the comparison near the end depends on
  // it.
  const std::vector<void*> copy = SelectionCopy();
  // On a report page the focus goes to the surface's parent; on other pages the form's active
  // control is cleared. A parent that cannot take the focus leaves the active control as it is.
  if (TCustomForm* form = GetParentForm()) {
    TWinControl* target = FPage && FPage->Is<TfrxReportPage>() ? Parent() : nullptr;
    if (!target || target->CanFocus()) form->SetActiveControl(target);
  }

  FMouseDown = true;
  FDragCache.reset();
  const Extended px = X / FScale, py = Y / FScale;
  FLastMousePointX = px;
  FLastMousePointY = py;
  bool evaluated = false;

  // Ctrl starts a rubber band even on top of an object, provided that hovering has not already
  // chosen a handle, a band edge or another operation.
  if (Shift.Contains(ssCtrl) && FMode1 == M1::dmNone) {
    SelectOnly(FPage);
    FMode1 = M1::dmSelectionRect;
    // The rubber band is kept in client pixels, unlike the page units used for dragging. MouseUp
    // divides it by the scale before testing objects.
    FSelectionRect = MakeFloatRect(X, Y, X, Y);
    evaluated = true;
  }

  // A mode set while hovering skips this block, so pressing a handle or a band edge leaves the
  // selection as it stands.
  if (FMode1 == M1::dmNone) {
    evaluated = true;
    TfrxComponent* item = nullptr;
    if (TfrxReportComponent* c = ObjectAtPoint(px, py)) {
      item = c;
      if (c->frComponentStyle().Contains(csContainer)) {
        // The container is asked first and may claim the drag. If it declines, its inner objects
        // are tried from the end of the list, so among overlapping ones the last in the list wins;
        // with no hit the container itself is the item.
        if (c->ContainerMouseDown(this, X, Y)) {
          FMode1 = M1::dmContainer;
        } else if (TList* inner = c->ContainerObjects()) {
          for (Integer k = inner->Count() - 1; k >= 0; --k) {
            TfrxComponent* o = MouseAsComponent(inner->Items(k));
            if (o && o->Visible() && IsHit(o, px, py)) {
              item = o;
              break;
            }
          }
        }
      }
    }
    if (item) {
      const Integer at = FSelectedObjects->IndexOf(item);
      // Shift toggles the object. Without Shift, a press on an object already selected changes
      // nothing, which lets a whole group be dragged by one of its members.
      if (Shift.Contains(ssShift)) {
        if (at >= 0) FSelectedObjects->Delete(at);
        else FSelectedObjects->Add(item);
      } else if (at < 0) {
        SelectOnly(item);
      }
      // Shift took away the last object: the page takes its place and no move begins from this
      // press.
      if (FSelectedObjects->Count() == 0) {
        SelectOnly(FPage);
        FMode1 = M1::dmNone;
      } else {
        // The page is not kept beside objects, otherwise the selection would count one too many
        // and single-object handling would not apply.
        if (FPage) FSelectedObjects->Remove(FPage);
        if (FSelectedObjects->Count() == 0) {
          // Shift toggled the page itself away: nothing else is selected.
          SelectOnly(FPage);
        } else if (FMode1 != M1::dmContainer) {
          FMode1 = M1::dmMove;
        }
      }
    } else {
      SelectOnly(FPage);
      FMode1 = M1::dmSelectionRect;
      FSelectionRect = MakeFloatRect(X, Y, X, Y);
    }
  }

  if (FMode1 == M1::dmMove && Shift.Contains(ssAlt) && SelectionCount() == 1 &&
      ObjectAs<TfrxBand>(static_cast<TObject*>(FSelectedObjects->Items(0))))
    AdjustBands(false);

  if (FMode1 == M1::dmScale) {
    const TfrxRect b = GetSelectionBounds();
    // GetSelectionBounds gives width and height in Right and Bottom; scaling needs edges. Bounds
    // of (10, 20, 80, 40) become the frame (10, 20, 90, 60).
    FScaleRect = MakeFloatRect(b.Left, b.Top, b.Left + b.Right, b.Top + b.Bottom);
    // FScaleRect follows the mouse, while FScaleRect1 and each FOriginalRect stay as they were at
    // the press. Every step scales from these originals, so rounding errors do not build up.
    FScaleRect1 = FScaleRect;
    for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
      if (TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(i)))
        c->FOriginalRect = MakeFloatRect(c->AbsLeft(), c->AbsTop(), c->Width(), c->Height());
  }

  if (FMode1 == M1::dmInsertLine) {
    // The press fixes the line's start at the insertion point; the moves that follow add to this
    // zero extent.
    FInsertion.Width = 0;
    FInsertion.Height = 0;
  }

  // Left false when the press fell on a handle or belongs to a pending insertion, since the
  // selection was not looked at then.
  if (evaluated) {
    if (SelectionEquals(copy)) Invalidate();
    else SelectionChanged();
  }

  // The selection is already settled, so the menu applies to the object under the mouse. The drag
  // state is cleared before the popup opens, and returning here means no alignment is saved that
  // would need restoring.
  if (Button == mbRight && PopupMenu()) {
    FMode1 = M1::dmNone;
    FMouseDown = false;
    Invalidate();
    const TPoint p = ClientToScreen(Point(X, Y));
    PopupMenu()->Popup(p.X, p.Y);
    return;
  }

  if (FMode1 == M1::dmMove) {
    // Alignments are switched off for the drag and stored as integers in the pointer list, in the
    // order of the selected views. The release pairs them by that order, so the views present at
    // the press must keep their relative order during the drag.
    FSavedAlign->Clear();
    for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
      if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FSelectedObjects->Items(i)))) {
        FSavedAlign->Add(reinterpret_cast<void*>(static_cast<intptr_t>(v->Align())));
        v->SetAlign(baNone);
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Move

void TfrxDesignerWorkspace::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseMove(Shift, X, Y);
  if (FDisableUpdate || !FObjects || !FSelectedObjects) return;
  const Extended px = X / FScale, py = Y / FScale;
  const Integer count = SelectionCount();
  // The position reported at the end: the selection's bounds as they were before this move
  // unless a section sets it; taken only when it will be reported.
  std::optional<TfrxRect> pos;
  // With nothing selected the report is the mouse position with no size.
  if (count == 0) pos = MakeFloatRect(px, py, 0, 0);
  // Sections that only look for something under the mouse run without a pressed button and in
  // select mode. They leave their finding in FMode1, and the next press carries it out.
  const bool hovering = !FMouseDown && FMode == TfrxDesignMode::dmSelect;
  TfrxComponent* first = count > 0 ? MouseAsComponent(FSelectedObjects->Items(0)) : nullptr;

  // 2. Handles of the selection.
  if (hovering) {
    // A single object offers its own handles; no handle under the mouse puts the mode back to
    // dmNone, which lets the band edges be tried next.
    if (count == 1 && first) {
      FMode1 = M1::dmSize;
      FCT = HandleAt(first, px, py);
      if (FCT == ct0) FMode1 = M1::dmNone;
      SetCursor(CursorOfHandle(FCT));
    } else if (count > 1) {
      FMode1 = M1::dmScale;
      // Several objects share one handle, at the bottom right corner of the object this call
      // returns. Without such an object the test fails and no scaling is offered.
      TfrxComponent* rb = GetRightBottomObject();
      const Extended hx = rb ? rb->AbsLeft() + rb->Width() : 0, hy = rb ? rb->AbsTop() + rb->Height() : 0;
      if (rb && px >= hx - 2 && px <= hx + 3 && py >= hy - 2 && py <= hy + 3) {
        SetCursor(crSizeNWSE);
      } else {
        SetCursor(crDefault);
        FMode1 = M1::dmNone;
      }
    } else {
      SetCursor(crDefault);
      // Nothing left to size or scale (the selection changed under a hovered handle).
      if (FMode1 == M1::dmSize || FMode1 == M1::dmScale) FMode1 = M1::dmNone;
    }
  }

  // 3. Band edges.
  if (hovering && FMode1 != M1::dmSize && FMode1 != M1::dmScale) {
    SetCursor(crDefault);
    FMode1 = M1::dmNone;
    if (TfrxBand* b = BandEdgeAt(px, py)) {
      // The band is remembered here because the drag keeps resizing it even when the mouse leaves
      // its edge.
      FSizedBand = b;
      FMode1 = M1::dmSizeBand;
      SetCursor(b->Vertical() ? crHSplit : crVSplit);
    }
  }

  // 4. Dragging a band edge.
  if (FMouseDown && FMode1 == M1::dmSizeBand && FSizedBand) {
    Extended dx = px - FLastMousePointX, dy = py - FLastMousePointY;
    // A refused step ends the whole move, so neither the automatic scrolling nor the position
    // report further down takes place.
    if (!TakeStep(Shift, dx, dy)) return;
    // A vertical band changes its width and any other band its height; the remaining part of the
    // step has no effect on the band.
    if (FSizedBand->Vertical()) FSizedBand->SetWidth(FSizedBand->Width() + dx);
    else FSizedBand->SetHeight(FSizedBand->Height() + dy);
    FModifyFlag = true;
    FitBandToObjects(FSizedBand);
    AdjustBands(true);
    FLastMousePointX += dx;
    FLastMousePointY += dy;
    Invalidate();
    pos = MakeFloatRect(FSizedBand->Left(), FSizedBand->Top(), FSizedBand->Width(), FSizedBand->Height());
  }

  // 5. Alt over a text object prepares in-place editing.
  if (Shift.Contains(ssAlt) && !FMouseDown && FMode == TfrxDesignMode::dmSelect) {
    // Alt overrides a handle or band edge found above. KeyDown calls this method when Alt is held,
    // so the cursor can change without the mouse moving; the release then opens the editor.
    SetCursor(crDefault);
    FMode1 = M1::dmNone;
    FInplaceObject = nullptr;
    for (Integer i = 0; i < FObjects->Count(); ++i) {
      auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(FObjects->Items(i)));
      if (!m || !IsUnderMouse(m, px, py)) continue;
      // A text object that may not be edited stops the search: nothing hidden under it opens.
      if (CanEditInPlace(m)) {
        FInplaceObject = m;
        SetCursor(crIBeam);
        FMode1 = M1::dmInplaceEdit;
      }
      break;
    }
  }

  // 6, 7. The pending object insertion follows the mouse, or is drawn out.
  if (FMode1 == M1::dmInsertObject) {
    // The distance is taken from the insertion point itself, so no last mouse point is needed.
    // With Left 100, the mouse at 133 and a grid of 8, the step is 32: hovering moves Left to 132,
    // while a pressed button keeps Left and makes the width 32.
    Extended dx = px - FInsertion.Left, dy = py - FInsertion.Top;
    if (!TakeStep(Shift, dx, dy)) return;
    if (!FMouseDown) {
      FInsertion.Left += dx;
      FInsertion.Top += dy;
    } else {
      FInsertion.Width = dx;
      FInsertion.Height = dy;
    }
    DrawInsertionRect();
    pos = MakeFloatRect(FInsertion.Left, FInsertion.Top, FInsertion.Width, FInsertion.Height);
  }

  // 8. Moving the selection.
  if (FMouseDown && FMode1 == M1::dmMove && !Shift.Contains(ssShift)) {
    // Shift is left out because a Shift press toggles the selection and should not drag it.
    Extended dx = px - FLastMousePointX, dy = py - FLastMousePointY;
    if (!TakeStep(Shift, dx, dy)) return;
    // This runs while no modification is flagged. The added views go to the end of the selection
    // and have no saved alignment; the bounds check at release leaves theirs alone.
    if (!FModifyFlag && SelectionCount() == 1) {
      auto* vb = ObjectAs<TfrxBand>(static_cast<TObject*>(FSelectedObjects->Items(0)));
      if (vb && vb->Vertical()) {
        // Objects in a vertical band's column belong to horizontal bands; they go with it.
        const Extended l = vb->Left(), r = vb->Left() + vb->Width();
        for (Integer i = 0; i < FObjects->Count(); ++i) {
          auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FObjects->Items(i)));
          if (v && v->Left() >= l - 0.0001L && v->Left() + v->Width() <= r + 0.0001L &&
              FSelectedObjects->IndexOf(v) < 0)
            FSelectedObjects->Add(v);
        }
      }
    }
    first = MouseAsComponent(FSelectedObjects->Items(0));
    // A vertical band leading the selection moves sideways only. The step's dy is dropped for all
    // objects, so the vertical reference point stays too.
    if (auto* b = ObjectAs<TfrxBand>(first); b && b->Vertical()) dy = 0;
    FModifyFlag = true;
    // The stamp has to be read before the first setter runs, as NoteMoved is given the state from
    // which this step started.
    const std::uint64_t before = frxGeometryStamp();
    // An axis the step does not move is left alone: setting a coordinate to itself changes
    // nothing, and most steps of a drag go along one axis.
    for (TDragCache::TItem& it : DragCache().Items) {
      TfrxComponent* c = it.C;
      // Left is shifted for each item, selected parent or not; just the vertical part is left to a
      // selected parent.
      if (dx != 0) c->SetLeft(c->Left() + dx);
      TfrxComponent* parent = c->Parent();
      // The parent can differ from the one cached, which would make the stored flag wrong, so it
      // is looked up again.
      if (parent != it.Parent) {
        it.Parent = parent;
        it.ParentSelected = FDragCache->ParentSelected(parent);
      }
      // Top is relative to the parent. If a band and its child are both selected and both moved
      // down by 8, the child would end 16 lower on the page.
      if (it.ParentSelected || dy == 0) continue;
      const Extended top = c->Top() + dy;
      // A view from the ancestor report stays within its parent's height. With a parent 40 high, a
      // step from 38 to 42 is not applied vertically; a view without a parent does not move
      // vertically at all.
      if (it.View && c->IsAncestor()) {
        if (parent && top >= -0.0001L && top <= parent->Height()) c->SetTop(top);
      } else {
        c->SetTop(top);
      }
    }
    // One notice for the whole step: the index of the objects takes the moved objects in at
    // its next search instead of being made again.
    NoteMoved(before, FDragCache->Components, FDragCache->Batch);
    FLastMousePointX += dx;
    FLastMousePointY += dy;
    Invalidate();
    // The position is the selection's bounds after the step, taken at the end: nothing after
    // this section moves the selection.
  }

  // 9. Resizing one object by a handle.
  if (FMouseDown && FMode1 == M1::dmSize && first && !IsPageOrReport(first)) {
    Extended dx = px - FLastMousePointX, dy = py - FLastMousePointY;
    if (!TakeStep(Shift, dx, dy)) return;
    FModifyFlag = true;
    TfrxComponent* o = first;
    // Read before any setter: the new bounds are computed from these, and an inherited view that
    // ends outside its parent is put back to them.
    const Extended ol = o->Left(), ot = o->Top(), ow = o->Width(), oh = o->Height();
    // Handles on the left or top move the origin and take the same amount off the extent, so the
    // opposite edge stays put. For ct1 with Left 10, Width 40 and dx 5 the result is Left 15,
    // Width 35, right edge still 50.
    switch (FCT) {
      case ct1: case ct9: SetLTWH(o, ol + dx, ot + dy, ow - dx, oh - dy); break;
      case ct2: case ct10: o->SetWidth(ow + dx); o->SetHeight(oh + dy); break;
      case ct3: o->SetTop(ot + dy); o->SetWidth(ow + dx); o->SetHeight(oh - dy); break;
      case ct4: o->SetLeft(ol + dx); o->SetWidth(ow - dx); o->SetHeight(oh + dy); break;
      case ct5: o->SetWidth(ow + dx); break;
      case ct6: o->SetLeft(ol + dx); o->SetWidth(ow - dx); break;
      case ct7: o->SetTop(ot + dy); o->SetHeight(oh - dy); break;
      case ct8: o->SetHeight(oh + dy); break;
      default: break;
    }
    // A diagonal line may keep a negative extent, as its sign gives the direction. Other objects
    // are turned over when dragged through themselves, and the handle in use becomes its mirror
    // image.
    if (!IsSlopedLineObj(o) && !IsDiagonalLine(o)) {
      const bool nw = o->Width() < 0, nh = o->Height() < 0;
      auto swap = [this](TfrxCursorType a, TfrxCursorType b) {
        if (FCT == a) FCT = b;
        else if (FCT == b) FCT = a;
      };
      // Crossing both ways sends a corner to the diagonally opposite one. ct0 matches no case in
      // the switch above, so further moves resize nothing.
      if (nw && nh) {
        if (FCT == ct1 || FCT == ct2) swap(ct1, ct2);
        else if (FCT == ct3 || FCT == ct4) swap(ct3, ct4);
        else FCT = ct0;
      } else if (nw) {
        if (FCT == ct7 || FCT == ct8) FCT = ct0;
        else if (FCT == ct1 || FCT == ct3) swap(ct1, ct3);
        else if (FCT == ct2 || FCT == ct4) swap(ct2, ct4);
        else if (FCT == ct5 || FCT == ct6) swap(ct5, ct6);
      } else if (nh) {
        if (FCT == ct5 || FCT == ct6) FCT = ct0;
        else if (FCT == ct1 || FCT == ct4) swap(ct1, ct4);
        else if (FCT == ct2 || FCT == ct3) swap(ct2, ct3);
        else if (FCT == ct7 || FCT == ct8) swap(ct7, ct8);
      }
      if (nw) {
        // The width is made positive first because the new Left is computed from it. Pulling ct5
        // by -15 on an object with Left 20 and Width 10 gives Width -5, then Width 5 and Left 15;
        // the edge at 20 holds and ct6 continues the drag.
        o->SetWidth(-o->Width());
        o->SetLeft(o->Left() - o->Width());
      }
      if (nh) {
        o->SetHeight(-o->Height());
        o->SetTop(o->Top() - o->Height());
      }
      if (nw || nh) SetCursor(CursorOfHandle(FCT));
    }
    if (o->Left() < 0) o->SetLeft(0);
    if (o->IsAncestor() && o->Is<TfrxView>() && o->Parent() &&
        (o->Top() < -0.0001L || o->Top() > o->Parent()->Height()))
      SetLTWH(o, ol, ot, ow, oh);
    if (auto* band = ObjectAs<TfrxBand>(o)) {
      // A child's Top counts from the band. When the band's top goes from 100 to 104, a child at
      // 10 is set to 6 and remains at 110 on the page.
      if (FCT == ct1 || FCT == ct3 || FCT == ct7) {
        // The children keep their page position while the top edge moves.
        TList* kids = band->Objects();
        for (Integer i = 0; i < kids->Count(); ++i)
          if (TfrxComponent* k = MouseAsComponent(kids->Items(i))) k->SetTop(k->Top() - dy);
      }
      // Runs after the children have been shifted, so the band is fitted to their final places.
      FitBandToObjects(band);
      AdjustBands(true);
    }
    FLastMousePointX += dx;
    FLastMousePointY += dy;
    Invalidate();
    pos = MakeFloatRect(o->Left(), o->Top(), o->Width(), o->Height());
  }

  // 10. Scaling several objects by the bottom-right handle.
  if (FMouseDown && FMode1 == M1::dmScale) {
    Extended dx = px - FLastMousePointX, dy = py - FLastMousePointY;
    if (!TakeStep(Shift, dx, dy)) return;
    FModifyFlag = true;
    const TfrxRect nr = MakeFloatRect(FScaleRect.Left, FScaleRect.Top, FScaleRect.Right + dx, FScaleRect.Bottom + dy);
    // A step that would turn the frame inside out is not taken into it; the last valid frame is
    // used for the factors.
    if (nr.Right >= nr.Left && nr.Bottom >= nr.Top) FScaleRect = nr;
    const Extended w1 = FScaleRect1.Right - FScaleRect1.Left, h1 = FScaleRect1.Bottom - FScaleRect1.Top;
    const Extended nw = FScaleRect.Right - FScaleRect.Left, nh = FScaleRect.Bottom - FScaleRect.Top;
    // A starting extent of 0 (two vertical lines) scales nothing in that direction.
    const Extended kx = w1 != 0 ? nw / w1 : 1, ky = h1 != 0 ? nh / h1 : 1;
    for (Integer i = 0; i < FSelectedObjects->Count(); ++i) {
      TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(i));
      if (!c || IsPageOrReport(c)) continue;
      // With a starting frame from 10 to 90 drawn out to 130, kx is 120 / 80 = 1.5. An object at
      // 50 and 20 wide then goes to (50 - 10) * 1.5 + 10 = 70 and becomes 30 wide.
      const TfrxRect& o = c->FOriginalRect;
      // FOriginalRect holds page positions, whereas Top counts from the band, so the band's top is
      // subtracted again.
      const Extended parentTop = c->Parent() && c->Parent()->Is<TfrxBand>() ? c->Parent()->Top() : 0;
      SetLTWH(c, (o.Left - FScaleRect1.Left) * kx + FScaleRect1.Left,
              (o.Top - FScaleRect1.Top) * ky + FScaleRect1.Top - parentTop, o.Right * kx, o.Bottom * ky);
    }
    FLastMousePointX += dx;
    FLastMousePointY += dy;
    Invalidate();
    // While scaling, the listener gets the frame's new width and height and the two factors
    // instead of a position.
    pos = MakeFloatRect(nw, nh, kx, ky);
  }

  // 11. Rubber band.
  if (FMouseDown && FMode1 == M1::dmSelectionRect) {
    // The old band is removed before the corner changes. Right and Bottom may lie before Left and
    // Top; the release sorts them.
    RemoveOverlays(0);
    FSelectionRect.Right = X;
    FSelectionRect.Bottom = Y;
    DrawSelectionRect();
  }

  // 12, 13. The line cross follows the mouse, or the line is drawn out.
  if (FMode1 == M1::dmInsertLine) {
    if (!FMouseDown) {
      // The cross is removed after the step has been accepted, so a move too small for the grid
      // leaves it on screen.
      Extended dx = px - FInsertion.Left, dy = py - FInsertion.Top;
      if (!TakeStep(Shift, dx, dy)) return;
      RemoveOverlays(1);
      FInsertion.Left += dx;
      FInsertion.Top += dy;
      DrawLineInsertion(false);
      pos = MakeFloatRect(FInsertion.Left, FInsertion.Top, 0, 0);
    } else {
      // Measured from the line's present end, so the step is added to the extent. Drawing out an
      // object differs: there the whole distance from the start replaces it.
      Extended dx = px - (FInsertion.Left + FInsertion.Width), dy = py - (FInsertion.Top + FInsertion.Height);
      if (!TakeStep(Shift, dx, dy)) return;
      RemoveOverlays(1);
      FInsertion.Width += dx;
      FInsertion.Height += dy;
      DrawLineInsertion(true);
      pos = MakeFloatRect(FInsertion.Left, FInsertion.Top, FInsertion.Width, FInsertion.Height);
    }
  }

  // 14. Containers under the hovering mouse (a copy of the list: a container may change
  // the objects).
  if (hovering && FMode1 != M1::dmSize && FMode1 != M1::dmScale) {
    const std::vector<TfrxComponent*> containers = ContainersOfObjects();
    // Taken before the containers are told of the mouse, as they may change what is selected or
    // where it lies.
    if (!pos && !containers.empty() && OnNotifyPosition) pos = GetSelectionBounds();
    for (TfrxComponent* c : containers)
      if (IsUnderMouse(c, px, py)) c->ContainerMouseMove(this, X, Y);
  }

  // 15. A container handling the drag itself.
  if (FMouseDown && FMode1 == M1::dmContainer) {
    if (!pos) pos = GetSelectionBounds();
    Extended dx = px - FLastMousePointX, dy = py - FLastMousePointY;
    if (!TakeStep(Shift, dx, dy)) return;
    FModifyFlag = true;
    // The container gets the raw mouse position; the snapped step just decides whether it is
    // called.
    if (TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(0))) c->ContainerMouseMove(this, X, Y);
    FLastMousePointX += dx;
    FLastMousePointY += dy;
    Invalidate();
  }

  // 16. Automatic scrolling of a scrolling parent while dragging.
  if (FMouseDown && Cursor() != 150)
    if (auto* sb = ObjectAs<TScrollingWinControl>(Parent())) {
      // The mouse position, with the scaled margins added, is compared with the visible part of
      // the scrolled area. For a client width of 800 at position 100, a mouse at 950 scrolls to
      // 150, which brings the right edge to 950; a mouse before the left edge makes its own place
      // the new position.
      const Integer x1 = X + frxRoundPx(FMargins.Left * FScale), y1 = Y + frxRoundPx(FMargins.Top * FScale);
      TControlScrollBar* h = sb->HorzScrollBar();
      TControlScrollBar* v = sb->VertScrollBar();
      const Integer cw = sb->ClientWidth(), ch = sb->ClientHeight();
      if (x1 > cw + h->Position()) h->SetPosition(h->Position() + x1 - (cw + h->Position()));
      else if (x1 < h->Position()) h->SetPosition(x1);
      if (y1 > ch + v->Position()) v->SetPosition(v->Position() + y1 - (ch + v->Position()));
      else if (y1 < v->Position()) v->SetPosition(y1);
    }

  // 17. (The bounds are only taken for a listener.)
  if ((SelectionCount() == 0 || FMouseDown) && OnNotifyPosition)
    NotifyPosition(pos ? *pos : FMouseDown && FMode1 == M1::dmMove ? DragSelectionBounds() : GetSelectionBounds());
}

// ---------------------------------------------------------------------------------------------
// Release

void TfrxDesignerWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPanel::MouseUp(Button, Shift, X, Y);
  if (FDisableUpdate || !FSelectedObjects || !FObjects) return;
  // An insertion is waiting to be placed: insert mode with a class chosen.
  const bool armed = FMode == TfrxDesignMode::dmInsert && FInsertion.ComponentClass;
  if (Button != mbLeft) {
    // A press of another button without a menu ends here, so no operation stays pending.
    if (FMouseDown) {
      FMouseDown = false;
      // Ends a move without rounding, but the alignments removed at the press still have to be
      // given back.
      if (FMode1 == M1::dmMove) {
        for (Integer i = 0, k = 0; i < FSelectedObjects->Count(); ++i)
          if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FSelectedObjects->Items(i))))
            if (k < FSavedAlign->Count())
              v->SetAlign(TfrxAlign(reinterpret_cast<intptr_t>(FSavedAlign->Items(k++))));
        FSavedAlign->Clear();
      }
      RemoveOverlays(0);
      // A pending insertion keeps its mode, so it goes on following the mouse after another button
      // was used.
      if (!armed) FMode1 = M1::dmNone;
      Invalidate();
    }
    return;
  }
  const std::vector<void*> copy = SelectionCopy();
  FMouseDown = false;
  FDragCache.reset();
  const Extended px = X / FScale, py = Y / FScale;

  if (armed) {
    TfrxInsertion& ins = FInsertion;
    // Copies are needed since ins refers to FInsertion, which is overwritten below. r is built
    // from edges, and width and height are derived from it again at the end.
    const Extended l = ins.Left, t = ins.Top, w = ins.Width, h = ins.Height;
    TfrxRect r = MakeFloatRect(l, t, l + w, t + h);
    TClass cls = ins.ComponentClass;
    // For these lines the longer extent keeps its direction and the shorter is mirrored to a
    // positive one. From 100 with w -30 and h 5 the line spans 70 to 100. A TfrxLineView with
    // Flags other than 0 enters neither branch and keeps its signs.
    if (cls->InheritsFrom(TfrxCustomLineView::StaticClass()) && ins.Flags == 0) {
      if (w < 0) r.Right = l - w;
      if (h < 0) r.Bottom = t - h;
      if (w < 0 && std::fabs(w) > std::fabs(h)) {
        r.Left = l + w;
        r.Right = l;
      }
      if (h < 0 && std::fabs(h) > std::fabs(w)) {
        r.Top = t + h;
        r.Bottom = t;
      }
    } else if (!(cls->InheritsFrom(TfrxLineView::StaticClass()) && ins.Flags != 0)) {
      // A plain click gives w = 0 and h = 0, which selects the default size from the insertion. A
      // larger drag towards the left or top is sorted into a normal rectangle.
      if ((w >= 0 && w < 4) || (h > 0 && h < 4))
        r = MakeFloatRect(l, t, l + ins.OriginalWidth, t + ins.OriginalHeight);
      if (r.Left > r.Right) std::swap(r.Left, r.Right);
      if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    }
    // OnInsert receives just the workspace, so the final bounds must be in FInsertion before it is
    // called.
    ins.Left = RoundTo8(r.Left);
    ins.Top = RoundTo8(r.Top);
    ins.Width = RoundTo8(r.Right - r.Left);
    ins.Height = RoundTo8(r.Bottom - r.Top);
    RemoveOverlays(1);
    if (OnInsert) OnInsert(this);
  }

  switch (FMode1) {
    case M1::dmSelectionRect: {
      RemoveOverlays(0);
      TfrxRect b = FSelectionRect;
      if (b.Left > b.Right) std::swap(b.Left, b.Right);
      if (b.Top > b.Bottom) std::swap(b.Top, b.Bottom);
      // From client pixels to page units, after sorting the corners: at a scale of 2, pixels 40 to
      // 100 become 20 to 50.
      b = MakeFloatRect(b.Left / FScale, b.Top / FScale, b.Right / FScale, b.Bottom / FScale);
      FSelectedObjects->Clear();
      std::unordered_set<void*> added;
      // Touching counts as meeting. Negative extents are sorted first, otherwise a line drawn
      // towards the left or top would fail the comparison.
      auto meets = [&](TfrxComponent* c) {
        Extended l = c->AbsLeft(), t = c->AbsTop(), r = l + c->Width(), bt = t + c->Height();
        if (l > r) std::swap(l, r);
        if (t > bt) std::swap(t, bt);
        if (!(l <= b.Right && r >= b.Left && t <= b.Bottom && bt >= b.Top)) return false;
        if (IsSlopedLineObj(c)) {
          // The band's corners must not all lie on one side of the line.
          const Extended x0 = c->AbsLeft(), y0 = c->AbsTop(), dx = c->Width(), dy = c->Height();
          auto side = [&](Extended x, Extended y) {
            // The sign tells on which side of the line a corner lies. For a line from (0, 0) to
            // (100, 100) and a band from (60, 10) to (90, 30) all four values are negative, so the
            // line is not selected although its rectangle overlaps the band. A zero, a corner on
            // the line, counts as a hit.
            const Extended v = dx * (y - y0) - dy * (x - x0);
            return v > 0 ? 1 : v < 0 ? -1 : 0;
          };
          const int s[4] = {side(b.Left, b.Top), side(b.Right, b.Top), side(b.Left, b.Bottom), side(b.Right, b.Bottom)};
          return !(s[0] != 0 && s[0] == s[1] && s[1] == s[2] && s[2] == s[3]);
        }
        return true;
      };
      auto add = [&](TfrxComponent* c) {
        // The set keeps an object from being added twice if it is met both inside a container and
        // in the main list, without searching the selection each time.
        if (added.insert(c).second) FSelectedObjects->Add(c);
      };
      for (Integer i = 0; i < FObjects->Count(); ++i) {
        auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(FObjects->Items(i)));
        if (!c || c->Is<TfrxBand>()) continue;
        // The rubber band selects a container's visible inner objects, not the container itself.
        if (c->frComponentStyle().Contains(csContainer)) {
          if (TList* inner = c->ContainerObjects())
            for (Integer k = 0; k < inner->Count(); ++k) {
              TfrxComponent* o = MouseAsComponent(inner->Items(k));
              if (o && o->Visible() && meets(o)) add(o);
            }
          continue;
        }
        if (meets(c)) add(c);
      }
      if (FSelectedObjects->Count() == 0) SelectOnly(FPage);
      break;
    }
    case M1::dmInplaceEdit:
      if (FInplaceObject) {
        // The object becomes the sole selection before the editor opens over it.
        SelectOnly(FInplaceObject);
        SelectionChanged();
        FInplaceMemo->Edit(FInplaceObject);
      }
      FMode1 = M1::dmNone;
      break;
    case M1::dmMove:
    case M1::dmSize: {
      const std::uint64_t before = frxGeometryStamp();
      std::vector<TfrxComponent*> rounded;
      rounded.reserve(size_t(FSelectedObjects->Count()));
      for (Integer i = 0; i < FSelectedObjects->Count(); ++i) {
        TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(i));
        if (!c || IsPageOrReport(c)) continue;
        // Steps add up floating-point errors during the drag, so the final bounds are rounded once
        // here, before alignments return.
        SetLTWH(c, RoundTo8(c->Left()), RoundTo8(c->Top()), RoundTo8(c->Width()), RoundTo8(c->Height()));
        rounded.push_back(c);
      }
      // Rounding often changes nothing; the notice is sent just when the geometry stamp has moved.
      if (frxGeometryStamp() != before) NoteMoved(before, rounded, 0);
      if (FMode1 == M1::dmMove) {
        // k advances for views alone, which matches how MouseDown filled the list.
        Integer k = 0;
        for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
          if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(FSelectedObjects->Items(i))))
            if (k < FSavedAlign->Count()) v->SetAlign(TfrxAlign(reinterpret_cast<intptr_t>(FSavedAlign->Items(k++))));
        FSavedAlign->Clear();
      }
      break;
    }
    case M1::dmSizeBand:
      if (FSizedBand) FSizedBand->SetHeight(RoundTo8(FSizedBand->Height()));
      break;
    case M1::dmContainer:
      if (FSelectedObjects->Count() > 0)
        if (TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(0))) c->ContainerMouseUp(this, X, Y);
      break;
    default: break;
  }

  // Bands are arranged after the rounding and before DoModify, so the modification is reported
  // with the bands in place.
  AdjustBands(true);
  if (SelectionEquals(copy)) Invalidate();
  else SelectionChanged();
  DoModify();

  FCT = ct0;
  // Tested afresh instead of using armed, because OnInsert may have ended the insertion. If it is
  // still pending, the mode stays and another object can be placed.
  if (!(FMode == TfrxDesignMode::dmInsert && FInsertion.ComponentClass)) FMode1 = M1::dmNone;
  NotifyPosition(SelectionCount() > 0 ? GetSelectionBounds() : MakeFloatRect(px, py, 0, 0));
}

void TfrxDesignerWorkspace::DblClick() {
  TPanel::DblClick();
  EditObject();
  FDblClicked = true;
}

void TfrxDesignerWorkspace::CMMouseLeave() {
  TPanel::CMMouseLeave();
  if (!FMouseDown) {
    if (FMode1 == M1::dmInsertObject) {
      // Parks the pending object far outside the surface so it does not stay at its last place. A
      // whole number of grid cells is used, so snapped steps from there land on the grid again.
      FInsertion.Left = -FGridX * 1000;
      FInsertion.Top = -FGridY * 1000;
      Invalidate();
    } else if (FMode1 == M1::dmInsertLine) {
      RemoveOverlays(1);
      const Extended d = FGridType == gtChar ? 2 : 1;
      FInsertion.Left = -FGridX / d;
      FInsertion.Top = -FGridY / d;
    }
  }
  // An insertion being dragged in is dropped when the mouse leaves, whatever the button state.
  if (FMode == TfrxDesignMode::dmDrag) SetInsertion(nullptr, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Deletion

void TfrxDesignerWorkspace::DeleteObjects() {
  if (SelectionCount() == 0 || !FObjects) return;
  // What goes: the selected objects that allow it. An object of the ancestor report among
  // them refuses the whole deletion before anything is touched.
  std::vector<TfrxComponent*> doomed;
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i) {
    TfrxComponent* c = MouseAsComponent(FSelectedObjects->Items(i));
    // Objects that forbid deletion are passed over silently and remain selected. This test comes
    // before the ancestor check, so an inherited object with that restriction does not cause the
    // exception.
    if (!c || IsPageOrReport(c) || c->Restrictions().Contains(rfDontDelete)) continue;
    if (c->IsAncestor())
      throw Exception(u"Could not delete " + c->Name() + u", it was introduced in the ancestor report");
    doomed.push_back(c);
  }
  // The cache holds plain pointers to objects that are about to be freed.
  FDragCache.reset();
  std::unordered_set<void*> gone(doomed.begin(), doomed.end());
  // Objects freed with a doomed ancestor are not freed again on their own.
  std::vector<TfrxComponent*> roots;
  for (TfrxComponent* c : doomed) {
    bool under = false;
    // Climbs the parents until a doomed one is found. With a band and its text both selected, just
    // the band becomes a root.
    for (TfrxComponent* p = c->Parent(); p && !under; p = p->Parent()) under = gone.count(p) > 0;
    if (!under) roots.push_back(c);
  }
  for (TfrxComponent* c : roots) {
    // Descendants go with their root, though they need not have been selected, so their pointers
    // must leave the lists as well.
    TList* all = c->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) gone.insert(all->Items(i));
  }
  // Closes the gaps in place and keeps the order. k is not ahead of i, so no entry is overwritten
  // before it is read: [a, b, c] without b becomes [a, c] with a count of 2.
  auto filter = [&](TList* L) {
    Integer k = 0;
    for (Integer i = 0; i < L->Count(); ++i)
      if (!gone.count(L->Items(i))) L->SetItems(k++, L->Items(i));
    L->SetCount(k);
  };
  filter(FSelectedObjects);
  filter(FObjects);
  if (gone.count(FInplaceObject)) {
    FInplaceObject = nullptr;
  }
  // Forget closes the editor without saving; EditDone would write the text into an object that is
  // going away.
  if (FInplaceMemo && gone.count(FInplaceMemo->EditedObject())) FInplaceMemo->Forget();
  if (gone.count(FSizedBand)) FSizedBand = nullptr;
  // Freed after the lists and the remembered pointers have been cleared of these objects, so
  // nothing called from here on finds them there.
  for (TfrxComponent* c : roots) delete c;
  if (FSelectedObjects->Count() == 0 && FPage) FSelectedObjects->Add(FPage);
  AdjustBands(true);
  FModifyFlag = true;
  // The flag is set before this call, and the listeners hear of the new selection last, when the
  // bands are already adjusted.
  DoModify();
  SelectionChanged();
}
