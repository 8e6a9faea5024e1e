// The designer's design surface: creation, settings, drawing (column lines, page guides, the
// field drop-down button, alignment lines), guide snapping and alignment lines of a movement
// step, keys, deletion and insertion.
#include "report/designer/frxDesgnWorkspace1.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/ui/StdCtrls.h"
#include "report/designer/frxAbsPosition.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1_impl.h"
#include "report/designer/frxPopupForm.h"
#include "report/model/frxUtils.h"

// Adds page guides, alignment lines, placing of pasted objects and a field drop-down button to the
// base design surface. At a movement step AdjustMovement parses the guides and, where alignment
// lines are wanted, indexes object edges into a step record that the helpers read through GStep.
// They change DX and DY and collect lines in FVirtualGuides, which the next DrawObjects paints
// over the objects and empties. The objects to align with come from FVirtualGuideObjects, a copy
// of Objects that SetInsertion refreshes and DeleteObjects prunes. Guides are text on the page, so
// drawing and snapping both read them through GuideValue.
FENWIC_IMPLEMENT_CREATABLE(TfrxGuideItem, TCollectionItem)
FENWIC_IMPLEMENT_CLASS(TfrxVirtualGuides, TCollection)
FENWIC_IMPLEMENT_CREATABLE(TDesignerWorkspace, TfrxDesignerWorkspace)

namespace frxWorkspace1 {


// Empty, unparsable, infinite or NaN text gives nullopt instead of an exception, so one bad entry
// in a page's list cannot break off a repaint or a drag.
std::optional<Extended> GuideValue(const String& Text) {
  if (Text.empty()) return std::nullopt;
  try {
    const Extended v = TextToNumber(Text);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// An unreadable entry keeps an empty place, so the result has the same indices as the list and
// users must test each value. A null list gives an empty result.
std::vector<std::optional<Extended>> GuideValues(TStrings* List) {
  std::vector<std::optional<Extended>> r;
  if (!List) return r;
  const Integer n = List->Count();
  r.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) r.push_back(GuideValue(List->Strings(i)));
  return r;
}

String GuideText(Extended V) { return FloatToStr(V); }

}  // namespace frxWorkspace1

using namespace frxWorkspace1;
using M1 = TfrxDesignMode1;

TfrxGuideItem* TfrxVirtualGuides::GetGuides(Integer Index) const {
  // The bound is FUsed, not the collection's own count: items past FUsed may exist, but they hold
  // values of earlier lines.
  if (Index < 0 || Index >= FUsed) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return static_cast<TfrxGuideItem*>(Items(Index));
}

void TfrxVirtualGuides::Add(Extended Left, Extended Top, Extended Right, Extended Bottom) {
  // Items left from earlier use are overwritten before new ones are created, which spares
  // allocations during a drag. All four edges must be set here, because a reused item still
  // carries its old ones.
  auto* g = FUsed < TCollection::Count() ? static_cast<TfrxGuideItem*>(Items(FUsed))
                                         : static_cast<TfrxGuideItem*>(TCollection::Add());
  ++FUsed;
  g->Left = Left;
  g->Top = Top;
  g->Right = Right;
  g->Bottom = Bottom;
}

// FDesigner is null when the owner is not a designer form, so the code using it tests it first.
TDesignerWorkspace::TDesignerWorkspace(TComponent* AOwner)
    : TfrxDesignerWorkspace(AOwner),
      FDesigner(ObjectAs<TfrxDesignerForm>(AOwner)),
      FVirtualGuides(std::make_unique<TfrxVirtualGuides>()),
      FVirtualGuideObjects(std::make_unique<TList>()) {
  // New page guides are dragged out of the rulers: a press and move on a ruler drags it.
  if (FDesigner)
    for (TfrxRuler* r : {FDesigner->TopRuler, FDesigner->LeftRuler})
      if (r) r->SetDragMode(dmAutomatic);
}

TDesignerWorkspace::~TDesignerWorkspace() {
  // The surface withdraws from the memo's notification list and from the form's OnDestroy, so
  // neither can call back into a destroyed surface.
  if (FMemo) FMemo->RemoveFreeNotification(this);
  FMemo = nullptr;
  if (FPopupForm) FPopupForm->OnDestroy = nullptr;
  FPopupForm = nullptr;
  FListBox = nullptr;
}

void TDesignerWorkspace::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxDesignerWorkspace::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clears the pointer when the memo is destroyed elsewhere; otherwise the next repaint would read
  // a dead object to place the button.
  if (AComponent == FMemo) FMemo = nullptr;
}

void TDesignerWorkspace::SetShowGuides(bool Value) {
  // The flag governs more than drawing: while it is off AdjustMovement returns at once, so there
  // is neither snapping nor any new alignment line.
  FShowGuides = Value;
  Invalidate();
}

void TDesignerWorkspace::SetDropDownMemo(TfrxMemoView* M) {
  // Registration follows the pointer: the old memo is released before the new one is registered,
  // and setting the same memo again changes nothing. Assigning FMemo directly would lose the
  // notification that clears it.
  if (M == FMemo) return;
  if (FMemo) FMemo->RemoveFreeNotification(this);
  FMemo = M;
  if (FMemo) FMemo->FreeNotification(this);
}

void TDesignerWorkspace::CopyObjectsToGuideObjects() {
  // Copies the pointers only, without owning the objects. The copy can go out of date, which is
  // why TEdgeIndex::Build checks each entry against the current Objects before using it.
  FVirtualGuideObjects->Clear();
  if (FObjects) FVirtualGuideObjects->Assign(FObjects);
}

void TDesignerWorkspace::SimulateMove() {
  FMode1 = M1::dmMove;
  const TfrxRect b = GetSelectionBounds();
  FSimulateMove = true;
  // Presses 20 client pixels inside the top-left corner of the selection, whatever the zoom. With
  // Left at 100 and a scale of 1.5 the press is at x = 150 + 20 = 170.
  MouseDown(mbLeft, TShiftState(), frxRoundPx(b.Left * FScale) + 20, frxRoundPx(b.Top * FScale) + 20);
}

void TDesignerWorkspace::PlacePasted(TfrxBand* SelectionBand) {
  if (!FPage || !FSelectedObjects || !FObjects) return;
  // Pasted objects are already in Objects as well, so this set keeps a pasted band from being
  // picked as the target band below.
  std::unordered_set<void*> pasted(FSelectedObjects->List(), FSelectedObjects->List() + FSelectedObjects->Count());
  // The pasted objects lying on the page itself; those in a pasted band go with their band.
  std::vector<TfrxComponent*> loose;
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i))))
      if (!c->Is<TfrxBand>() && c->Parent() == FPage) loose.push_back(c);

  // The pointer, when it is over the part of the surface that shows.
  const TPoint screen = Mouse_CursorPos();
  const TPoint p = ScreenToClient(screen);
  bool onSurface = p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
  // Lying inside the surface is not enough: a scrolled or zoomed surface can extend beyond its
  // parent's client area, and a pointer over such a hidden part must not count.
  if (onSurface && Parent()) {
    const TPoint q = Parent()->ScreenToClient(screen);
    onSurface = q.X >= 0 && q.Y >= 0 && q.X < Parent()->ClientWidth() && q.Y < Parent()->ClientHeight();
  }
  // A scale of zero or less is replaced by 1 to keep the division to page units valid.
  const Extended scale = FScale > 0 ? FScale : 1;
  const Extended px = p.X / scale, py = p.Y / scale;

  TfrxBand* band = nullptr;
  Extended x = 0, y = 0;
  if (FPage->Is<TfrxReportPage>()) {
    TfrxBand* firstData = nullptr;
    TfrxBand* first = nullptr;
    bool selectionBandHere = false;
    for (Integer i = 0; i < FObjects->Count(); ++i) {
      auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(FObjects->Items(i)));
      if (!b || pasted.count(b) || b->Parent() != FPage) continue;
      // SelectionBand is only compared by address until it is found among the page's bands, so a
      // band that has since been deleted is never dereferenced and the fallback applies.
      if (b == SelectionBand) selectionBandHere = true;
      if (!first) first = b;
      if (!firstData && b->Is<TfrxDataBand>()) firstData = b;
      const Extended l = b->AbsLeft(), t = b->AbsTop();
      // Left and top edges belong to the band, right and bottom ones do not, so a point on the
      // border of two stacked bands hits just the lower one. The first match in Objects wins.
      if (onSurface && !band && px >= l && px < l + b->Width() && py >= t && py < t + b->Height()) band = b;
    }
    if (band) {
      x = px - band->AbsLeft();
      y = py - band->AbsTop();
    } else {
      // Without a band under the pointer the order of choice is the band of the selection, the
      // first data band, then the first band of any kind. The offset stays 0, so the objects land
      // at that band's top-left corner. On a page without bands the result is null and the objects
      // stay on the page.
      band = selectionBandHere ? SelectionBand : firstData ? firstData : first;
    }
  } else if (onSurface) {
    x = px;
    y = py;
  }
  if (!band && !onSurface) {
    x = 0;
    y = 0;
  }
  if (FGridAlign && FGridX > 0 && FGridY > 0) {
    // Truncates to the grid line at or before the point: with a grid of 4, x = 11 gives
    // trunc(2.75) * 4 = 8. Only the common offset is aligned, so the objects keep their distances
    // to one another.
    x = std::trunc(x / FGridX) * FGridX;
    y = std::trunc(y / FGridY) * FGridY;
  }
  x = frxRoundTo8HalfEven(std::max<Extended>(x, 0));
  y = frxRoundTo8HalfEven(std::max<Extended>(y, 0));

  Extended bottom = 0;
  for (TfrxComponent* c : loose) {
    // The parent is changed first because x and y are relative to the target band; the object's
    // own Left and Top then act as its offset within the pasted group.
    if (band) c->SetParent(band);
    c->SetLeft(x + c->Left());
    c->SetTop(y + c->Top());
    bottom = std::max(bottom, c->Top() + std::max<Extended>(c->Height(), 0));
  }
  // The band only grows, never shrinks, and this happens before AdjustBands so that the bands are
  // stacked with the final height.
  if (band && bottom > band->Height()) band->SetHeight(frxRoundTo8HalfEven(bottom));
  AdjustBands(true);
  FModifyFlag = true;
  Invalidate();
  SelectionChanged();
  DoModify();
}

void TDesignerWorkspace::KeyDown(Word& Key, TShiftState Shift) {
  // Escape while placing pasted objects removes them.
  if (Key == VK_ESCAPE && FSimulateMove) {
    // The release ends the simulated drag before the base class sees a key. Key is a reference, so
    // the base class then handles Delete instead of Escape.
    MouseUp(mbLeft, TShiftState(), 0, 0);
    Key = VK_DELETE;
  }
  TfrxDesignerWorkspace::KeyDown(Key, Shift);
}

void TDesignerWorkspace::DblClick() {
  // With any tool other than the selection tool a double click is ignored.
  if (FTool == dtSelect) TfrxDesignerWorkspace::DblClick();
}

void TDesignerWorkspace::SetInsertion(TfrxComponentClass AClass, Extended AWidth, Extended AHeight, Word AFlag) {
  TfrxDesignerWorkspace::SetInsertion(AClass, AWidth, AHeight, AFlag);
  // The copy is renewed when an insertion is armed, so its alignment lines are sought against the
  // objects present at that moment.
  CopyObjectsToGuideObjects();
}

void TDesignerWorkspace::DeleteObjects() {
  // The selection is examined before the deletion, since afterwards the selected objects may no
  // longer exist to be asked for their class.
  bool subreport = false;
  if (FSelectedObjects)
    for (Integer i = 0; i < FSelectedObjects->Count() && !subreport; ++i) {
      auto* o = static_cast<TObject*>(FSelectedObjects->Items(i));
      subreport = o && o->Is<TfrxSubreport>();
    }
  SetDropDownMemo(nullptr);
  TfrxDesignerWorkspace::DeleteObjects();
  // The objects that went are no longer sought for alignment lines.
  if (FVirtualGuideObjects->Count() > 0 && FObjects) {
    std::unordered_set<void*> alive(FObjects->List(), FObjects->List() + FObjects->Count());
    Integer k = 0;
    // Compacts the list in place. k never passes i, so no entry is overwritten before it is read,
    // and the pointers are only compared, so entries of deleted objects do no harm.
    for (Integer i = 0; i < FVirtualGuideObjects->Count(); ++i)
      if (alive.count(FVirtualGuideObjects->Items(i))) FVirtualGuideObjects->SetItems(k++, FVirtualGuideObjects->Items(i));
    FVirtualGuideObjects->SetCount(k);
  }
  if (subreport && FDesigner && FDesigner->Report() && FPage)
    FDesigner->ReloadPages(FDesigner->Report()->Objects()->IndexOf(FPage));
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TDesignerWorkspace::DrawObjects() {
  // The order of the parts decides what covers what: column lines and guides come before the base
  // call and lie under the objects, while the button and the alignment lines come after it and lie
  // on top.
  TCanvas* c = FCanvas;
  auto* rp = ObjectAs<TfrxReportPage>(FPage);
  const Integer w = Width(), h = Height();
  // 1. The column lines of a multi-column page (positions in millimetres).
  if (rp && rp->Columns() > 1 && c) {
    TStrings* pos = rp->ColumnPositions();
    c->Pen()->SetColor(TColor(0xC0C0C0));
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    for (Integer i = 0; i < rp->Columns() && pos && i < pos->Count(); ++i) {
      const std::optional<Extended> v = GuideValue(pos->Strings(i));
      if (!v) continue;
      const Integer x = frxRoundPx(*v * fr01cm * FScale);
      // A column starting at 0 coincides with the surface's left edge and gets no line. The clip's
      // right edge is exclusive.
      if (x == 0 || x < FClip.Left || x >= FClip.Right) continue;
      c->MoveTo(x, 0);
      c->LineTo(x, h);
    }
  }
  // 2. Page guides: only those inside the painted part are drawn.
  auto guidePen = [&] {
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(TColor(0xFFCC00));
    c->Pen()->SetMode(pmCopy);
  };
  if (FShowGuides && rp && c) {
    guidePen();
    TStrings* hg = rp->HGuides();
    for (Integer i = 0; i < hg->Count(); ++i) {
      const std::optional<Extended> g = GuideValue(hg->Strings(i));
      if (!g) continue;
      // Guides are stored in page units, so unlike the column positions they need only the scale:
      // 101 at a scale of 1.5 is 151.5, which rounds to the even 152.
      const Integer y = frxRoundPx(*g * FScale);
      if (y < FClip.Top || y >= FClip.Bottom) continue;
      c->MoveTo(0, y);
      c->LineTo(w, y);
    }
    TStrings* vg = rp->VGuides();
    for (Integer i = 0; i < vg->Count(); ++i) {
      const std::optional<Extended> g = GuideValue(vg->Strings(i));
      if (!g) continue;
      const Integer x = frxRoundPx(*g * FScale);
      if (x < FClip.Left || x >= FClip.Right) continue;
      c->MoveTo(x, 0);
      c->LineTo(x, h);
    }
  }
  // 3. The objects and the selection handles.
  TfrxDesignerWorkspace::DrawObjects();
  if (!c) return;
  // 4. The field drop-down button of the text object under the mouse.
  if (FMemo && FDesigner && FDesigner->DropFields()) {
    const Integer bx = frxRoundPx((FMemo->Left() + FMemo->Width()) * FScale) - 16;
    const Integer by = frxRoundPx(FMemo->AbsTop() * FScale) + 2;
    c->DrawFrameControl(Rect(bx, by, bx + 16, by + 16), DFC_BUTTON, DFCS_BUTTONPUSH);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBlack);
    const TPoint tri[3] = {{bx + 4, by + 6}, {bx + 7, by + 9}, {bx + 10, by + 6}};
    c->Polygon(tri, 3);
  }
  // 5. The alignment lines of the last movement step, shown once.
  if (FVirtualGuides->Count() > 0) {
    if (FMouseDown || FMode1 == M1::dmInsertObject || FMode1 == M1::dmInsertLine) {
      guidePen();
      // Many objects of a row or column give lines on the same pixel row or column: those
      // are drawn as the union of their spans, which leaves the same pixels.
      struct TSpan {
        Integer At, From, To;
        // Sorting by pixel row or column and then by start puts spans that can be joined next to
        // each other, as the single pass of drawMerged requires.
        bool operator<(const TSpan& O) const { return At != O.At ? At < O.At : From < O.From; }
      };
      std::vector<TSpan> rows, cols;
      for (Integer i = 0; i < FVirtualGuides->Count(); ++i) {
        TfrxGuideItem* g = FVirtualGuides->GetGuides(i);
        const Integer x1 = frxRoundPx(g->Left * FScale), y1 = frxRoundPx(g->Top * FScale);
        const Integer x2 = frxRoundPx(g->Right * FScale), y2 = frxRoundPx(g->Bottom * FScale);
        if (y1 == y2 && x1 != x2) {
          // LineTo leaves out the end point.
          rows.push_back({y1, std::min(x1, x2) + (x2 < x1 ? 1 : 0), std::max(x1, x2) - (x2 > x1 ? 1 : 0)});
        } else if (x1 == x2 && y1 != y2) {
          // Spans include both ends, so the pixel LineTo omits is taken off at whichever end the
          // line finishes. From 10 to 4 the drawn pixels are 5 to 10; from 4 to 10 they are 4 to
          // 9.
          cols.push_back({x1, std::min(y1, y2) + (y2 < y1 ? 1 : 0), std::max(y1, y2) - (y2 > y1 ? 1 : 0)});
        } else {
          c->MoveTo(x1, y1);
          c->LineTo(x2, y2);
        }
      }
      auto drawMerged = [&](std::vector<TSpan>& V, bool Row) {
        std::sort(V.begin(), V.end());
        for (size_t i = 0; i < V.size();) {
          TSpan m = V[i];
          size_t j = i + 1;
          // The + 1 also joins spans that merely touch: 5 to 10 and 11 to 20 become 5 to 20. The
          // LineTo below goes to To + 1 because its end point is left out.
          for (; j < V.size() && V[j].At == m.At && V[j].From <= m.To + 1; ++j) m.To = std::max(m.To, V[j].To);
          if (Row) {
            c->MoveTo(m.From, m.At);
            c->LineTo(m.To + 1, m.At);
          } else {
            c->MoveTo(m.At, m.From);
            c->LineTo(m.At, m.To + 1);
          }
          i = j;
        }
      };
      drawMerged(rows, true);
      drawMerged(cols, false);
    }
    // Emptied even when nothing was drawn, so lines of a finished operation cannot appear in a
    // later repaint.
    FVirtualGuides->Clear();
  }
  // The ruler line of a drag from a ruler.
  if (FDragLine.Right > FDragLine.Left || FDragLine.Bottom > FDragLine.Top) {
    // One positive extent is enough, since a horizontal line has equal Top and Bottom and a
    // vertical one equal Left and Right.
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBlack);
    c->MoveTo(FDragLine.Left, FDragLine.Top);
    c->LineTo(FDragLine.Right, FDragLine.Bottom);
  }
}

// ---------------------------------------------------------------------------------------------
// Guide snapping and alignment lines

namespace {

// What one movement step seeks alignment lines against: the absolute edges of the objects of
// the copy of Objects, sorted for each edge, so that a step of many selected objects over a
// page of many objects looks up each edge instead of comparing it with every object.
struct TEdgeIndex {
  // Bounds are absolute page positions taken once per build, so edges of objects in different
  // bands can be compared directly.
  struct TObj {
    TfrxComponent* C;
    Extended L, T, W, H;
  };
  std::vector<TObj> Objs;
  // (value, index into Objs) sorted by value.
  std::vector<std::pair<Extended, Integer>> Tops, Bottoms, Lefts, Rights;

  void Build(TList* List, TList* Alive) {
    std::unordered_set<void*> alive;
    if (Alive) alive.insert(Alive->List(), Alive->List() + Alive->Count());
    TfrxAbsPosition abs;
    for (Integer i = 0; i < List->Count(); ++i) {
      void* p = List->Items(i);
      // Tested by address before the pointer is used, because List may still name deleted objects.
      // A null Alive leaves the set empty and so indexes nothing.
      if (!alive.count(p)) continue;
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(p));
      if (!c || c->Is<TfrxPage>() || c->Is<TfrxReport>()) continue;
      Extended l, t;
      abs.Of(c, l, t);
      Objs.push_back({c, l, t, c->Width(), c->Height()});
    }
    const Integer n = Integer(Objs.size());
    Tops.reserve(size_t(n));
    Bottoms.reserve(size_t(n));
    Lefts.reserve(size_t(n));
    Rights.reserve(size_t(n));
    for (Integer i = 0; i < n; ++i) {
      const TObj& o = Objs[size_t(i)];
      Tops.emplace_back(o.T, i);
      Bottoms.emplace_back(o.T + o.H, i);
      Lefts.emplace_back(o.L, i);
      Rights.emplace_back(o.L + o.W, i);
    }
    for (auto* v : {&Tops, &Bottoms, &Lefts, &Rights}) std::sort(v->begin(), v->end());
  }

  // The indices of the entries whose value lies within 0.001 of V.
  static void Near(const std::vector<std::pair<Extended, Integer>>& V, Extended X, std::vector<Integer>& Out) {
    if (!std::isfinite(X)) return;
    // The index -1 sorts before every real one, so the search starts at the first entry with that
    // value. The loop then covers a closed range, and the strict test inside drops entries exactly
    // 0.001 away.
    auto it = std::lower_bound(V.begin(), V.end(), std::make_pair(X - 0.001L, Integer(-1)));
    for (; it != V.end() && it->first <= X + 0.001L; ++it)
      if (std::fabs(X - it->first) < 0.001L) Out.push_back(it->second);
  }
};

}  // namespace

// What one movement step looks up, gathered once so that a large selection does not parse the
// guide texts or collect the object edges again for each object.
struct TDesignerWorkspaceStep {
  TEdgeIndex Index;
  std::vector<std::optional<Extended>> HG, VG;
};

namespace {
// Points to a local of AdjustMovement and is set only while that runs; outside it the snap and
// line helpers return without doing anything.
thread_local TDesignerWorkspaceStep* GStep = nullptr;
}

void TDesignerWorkspace::SnapToHGuides(Extended Y, Extended& DY) {
  if (!GStep) return;
  // The first guide in list order closer than 6 page units wins, not the nearest one. With Y =
  // 100, DY = 3 and a guide at 108 the distance is 5, so DY becomes 8 and the edge lands on the
  // guide.
  for (const std::optional<Extended>& g : GStep->HG)
    if (g && std::fabs(Y + DY - *g) < 6) {
      DY = *g - Y;
      return;
    }
}

void TDesignerWorkspace::SnapToVGuides(Extended X, Extended& DX) {
  if (!GStep) return;
  for (const std::optional<Extended>& g : GStep->VG)
    if (g && std::fabs(X + DX - *g) < 6) {
      DX = *g - X;
      return;
    }
}

void TDesignerWorkspace::AddHAlignLines(TfrxComponent* C, Extended X, Extended Y, Extended DY) {
  if (!GStep) return;
  const TEdgeIndex& ix = GStep->Index;
  // Matches in the order of the objects, the top edge before the bottom one.
  std::vector<Integer> tops, bottoms;
  TEdgeIndex::Near(ix.Tops, Y + DY, tops);
  TEdgeIndex::Near(ix.Bottoms, Y + DY, bottoms);
  if (tops.empty() && bottoms.empty()) return;
  std::vector<std::pair<Integer, Integer>> hits;
  for (Integer i : tops) hits.emplace_back(i, 0);
  for (Integer i : bottoms) hits.emplace_back(i, 1);
  // Near returns matches in order of value; sorting the pairs restores object order, with kind 0
  // (top) before kind 1 (bottom).
  std::sort(hits.begin(), hits.end());
  for (const auto& [i, kind] : hits) {
    const TEdgeIndex::TObj& o = ix.Objs[size_t(i)];
    // An object must not align with its own edges. Insertions pass a null C, which excludes
    // nothing.
    if (o.C == C) continue;
    const Extended y = kind == 0 ? o.T : o.T + o.H;
    // The line lies on the found edge and runs from the moving object's X to the left side of the
    // object it matches.
    FVirtualGuides->Add(X, y, o.L, y);
  }
}

void TDesignerWorkspace::AddVAlignLines(TfrxComponent* C, Extended X, Extended Y, Extended DX) {
  if (!GStep) return;
  const TEdgeIndex& ix = GStep->Index;
  std::vector<Integer> lefts, rights;
  TEdgeIndex::Near(ix.Lefts, X + DX, lefts);
  TEdgeIndex::Near(ix.Rights, X + DX, rights);
  if (lefts.empty() && rights.empty()) return;
  std::vector<std::pair<Integer, Integer>> hits;
  for (Integer i : lefts) hits.emplace_back(i, 0);
  for (Integer i : rights) hits.emplace_back(i, 1);
  std::sort(hits.begin(), hits.end());
  for (const auto& [i, kind] : hits) {
    const TEdgeIndex::TObj& o = ix.Objs[size_t(i)];
    if (o.C == C) continue;
    const Extended x = kind == 0 ? o.L : o.L + o.W;
    // The vertical counterpart: the line runs from the top of the matched object to the moving
    // object's Y.
    FVirtualGuides->Add(x, o.T, x, Y);
  }
}

void TDesignerWorkspace::AdjustMovement(Extended& DX, Extended& DY, bool& Skip) {
  if (!FShowGuides) return;
  // Each step starts afresh; lines of a step that was not painted yet would otherwise mix with
  // those of this one.
  FVirtualGuides->Clear();
  TDesignerWorkspaceStep step;
  if (auto* rp = ObjectAs<TfrxReportPage>(FPage)) {
    step.HG = GuideValues(rp->HGuides());
    step.VG = GuideValues(rp->VGuides());
  }
  const bool insertion = FMode1 == M1::dmInsertObject || FMode1 == M1::dmInsertLine;
  const bool lines = (FMouseDown && (FMode1 == M1::dmMove || FMode1 == M1::dmSize)) || insertion;
  // Building the index visits all objects, so it is left out where only guides matter, such as
  // sizing a band.
  if (lines) step.Index.Build(FVirtualGuideObjects.get(), FObjects);
  GStep = &step;
  // Resets GStep on every way out, exceptions included. It is declared after step and is therefore
  // destroyed first, so GStep never points to a destroyed record.
  struct TReset {
    ~TReset() { GStep = nullptr; }
  } reset;

  if (FMouseDown && FMode1 == M1::dmSizeBand) {
    // Only the bottom edge of the band moves here, so only DY can snap.
    if (FSizedBand) SnapToHGuides(FSizedBand->Top() + FSizedBand->Height(), DY);
  } else if (insertion) {
    const TfrxInsertion& I = FInsertion;
    SnapToVGuides(I.Left, DX);
    SnapToHGuides(I.Top, DY);
    AddVAlignLines(nullptr, I.Left, I.Top, DX);
    AddHAlignLines(nullptr, I.Left, I.Top, DY);
    // Until the button is pressed the whole rectangle follows the mouse, so its right and bottom
    // edges take part too; after the press only the insertion's Left and Top are used.
    if (!FMouseDown) {
      SnapToVGuides(I.Left + I.Width, DX);
      SnapToHGuides(I.Top + I.Height, DY);
      AddVAlignLines(nullptr, I.Left + I.Width, I.Top, DX);
      AddHAlignLines(nullptr, I.Left, I.Top + I.Height, DY);
    }
  } else if (FMouseDown && FMode1 == M1::dmMove && FSelectedObjects) {
    // Guides are page positions: the edges are taken absolute (an object in a band would
    // otherwise snap by its band's offset).
    const Integer n = SelectionCount();
    TfrxAbsPosition abs;
    for (Integer i = 0; i < n && i < FSelectedObjects->Count(); ++i) {
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)));
      if (!c || c->Is<TfrxPage>() || c->Is<TfrxReport>()) continue;
      Extended l, t;
      abs.Of(c, l, t);
      const Extended w = c->Width(), h = c->Height();
      // Each edge starts from the DX left by the one before, so a later snap replaces an earlier
      // one. With Left 100, Width 50, DX 2 and guides at 105 and 150, the left edge makes DX 5;
      // the right edge at 155 is then 5 from 150 and makes DX 0.
      SnapToVGuides(l, DX);
      AddVAlignLines(c, l, t, DX);
      AddHAlignLines(c, l, t, DY);
      SnapToHGuides(t, DY);
      SnapToVGuides(l + w, DX);
      AddVAlignLines(c, l + w, t, DX);
      AddHAlignLines(c, l, t + h, DY);
      SnapToHGuides(t + h, DY);
    }
  } else if (FMouseDown && FMode1 == M1::dmSize && FSelectedObjects && FSelectedObjects->Count() > 0) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(0)));
    if (c && !c->Is<TfrxPage>() && !c->Is<TfrxReport>()) {
      const Extended l = c->AbsLeft(), t = c->AbsTop(), w = c->Width(), h = c->Height();
      const TfrxCursorType ct = FCT;
      // Only the edges the dragged handle moves may snap. The codes tested here show ct1 to ct4 as
      // corners, each appearing in two of the four tests, and ct5 to ct8 as single edges: right,
      // left, top and bottom.
      if (ct == ct1 || ct == ct4 || ct == ct6) {
        SnapToVGuides(l, DX);
        AddVAlignLines(c, l, t, DX);
      }
      if (ct == ct1 || ct == ct3 || ct == ct7) {
        SnapToHGuides(t, DY);
        AddHAlignLines(c, l, t, DY);
      }
      if (ct == ct2 || ct == ct3 || ct == ct5) {
        SnapToVGuides(l + w, DX);
        AddVAlignLines(c, l + w, t, DX);
      }
      if (ct == ct2 || ct == ct4 || ct == ct8) {
        SnapToHGuides(t + h, DY);
        AddHAlignLines(c, l, t + h, DY);
      }
    }
  }
  (void)Skip;
}
