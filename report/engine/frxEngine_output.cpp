// The report engine's output side: showing a band with its child, preparing it (events,
// data, stretching and the shifting of the objects below grown ones), placing it on the
// prepared page or breaking to the next column or page first, and finishing it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngine.h"
#include "report/model/frxDMPClass.h"

namespace {
// Tells whether a dot-matrix memo has a bottom frame line. PrepareBand gives such a line a
// character row of its own below the text.
bool HasBottomLine(TfrxComponent* C) {
  auto* m = ObjectAs<TfrxDMPMemoView>(C);
  return m && m->Frame()->Typ().Contains(ftBottom);
}

TfrxReportComponent* ReportObject(TList* Objects, Integer Index) {
  return ObjectAs<TfrxReportComponent>(static_cast<TObject*>(Objects->Items(Index)));
}

// The number of a band's objects that belong to the template (the first
// OriginalObjectsCount of the vertical master band, else all).
Integer OwnObjectCount(TfrxBand* Band, Integer OriginalObjectsCount, TfrxBand* VMasterBand) {
  // Cells that vertical bands append to the master band lie behind its template objects. An
  // OriginalObjectsCount of -1 means no count was noted.
  const Integer n = Band->Objects()->Count();
  if (Band == VMasterBand && OriginalObjectsCount >= 0) return std::min(n, OriginalObjectsCount);
  return n;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// ShowBand

void TfrxEngine::ShowBand(TfrxBand* Band) {
  // Callers pass a band's header or footer unchecked, so null simply shows nothing.
  if (!Band) return;
  if (Band->Vertical()) {
    // A vertical band fills cells of the master band's row: no keep-together block.
    OutputBand(Band);
    if (TfrxBand* child = Band->Child(); child && (Band->Visible() || Band->PrintChildIfInvisible())) ShowBand(child);
    if (Band->Is<TfrxDataBand>()) FAggregates->AddValue(Band, 0);
    return;
  }
  // The block covers the band and its child, and through the recursion the child's own children.
  if (Band->KeepChild()) StartKeep(Band);
  OutputBand(Band);
  TfrxBand* child = Band->Child();
  // In a multi-column row the child is printed with the first cell only; the other cells would
  // repeat it.
  if (auto* db = ObjectAs<TfrxDataBand>(Band); db && db->CurColumn() > 1) child = nullptr;
  if (child && (Band->Visible() || Band->PrintChildIfInvisible())) ShowBand(child);
  if (Band->KeepChild()) EndKeep(Band);
  // Added after the output, so the row's values enter the totals once it has been placed, and a
  // footer caused by a break before this row does not count them yet.
  if (Band->Is<TfrxDataBand>()) FAggregates->AddValue(Band, 0);
}

void TfrxEngine::ShowBand(TClass Band) { ShowBand(FPage ? FPage->FindBand(Band) : nullptr); }

// Takes one band through a fixed sequence: a forced new page, preparation, placement or break,
// then FinishBand, the reset of its totals and its subreports. Placement has to follow
// preparation, since events and stretching decide visibility and height.
void TfrxEngine::OutputBand(TfrxBand* Band) {
  if (Band->Vertical()) {
    ShowVBand(Band);
    return;
  }
  TBandRun& run = RunOf(Band);
  const bool vbands = run.HasVBands && !Band->Is<TfrxPageHeader>();
  // A master band repeated on a continuation page that it is writing itself is already there.
  if (vbands && std::find(FVOutputStack.begin(), FVOutputStack.end(), Band) != FVOutputStack.end()) return;
  const bool multiColumn = Band->Is<TfrxDataBand>() && static_cast<TfrxDataBand*>(Band)->Columns() > 1;

  // The first row of a data band and the first group do not force a page, so the data starts on
  // the page already open. Bands copied into a parent, or shown while a page is being set up, do
  // not force one either.
  if (!FCallFromAddPage && Band->Visible() && Band->StartNewPage() && !FOutputTo &&
      (!(Band->Is<TfrxDataBand>() || Band->Is<TfrxGroupHeader>()) || run.LineN != 1)) {
    // Tells the page change which band caused it, and is cleared even if the page change throws.
    FStartNewPageBand = Band;
    if (auto* g = ObjectAs<TfrxGroupHeader>(Band); g && g->ResetPageNumbers())
      FPreviewPages->ResetLogicalPageNumber();
    try {
      NewPage();
    } catch (...) {
      FStartNewPageBand = nullptr;
      throw;
    }
    FStartNewPageBand = nullptr;
  }

  const Extended savedX = FCurX;
  std::vector<Integer> vPageList;
  TfrxBand* vMaster = nullptr;
  try {
    if (vbands) {
      FReport->SetCurObject(Band->Name());
      // Runs ahead of the vertical bands, whose cells are filled from this band. PrepareBand skips
      // these calls for the vertical master band so that events do not fire twice.
      Band->BeforePrint();
      DoBeforePrint(Band);
      RunVBands(Band);
      FCurX = 0;
      FCurLine = run.LineN;
      FCurLineThrough = Band->FLineThrough;
      FPreviewPages->SetAddPageAction(apAdd);
      // Bands shown on a new page before this one is placed may run vertical bands too.
      vPageList = FVPageList;
      vMaster = FVMasterBand;
    }
    PrepareBand(Band);
    run.StretchedHeight = Band->Height();
    if (Band->Visible()) {
      bool split = false;
      const bool isNull = Band->Is<TfrxNullBand>();
      // Overlays take no space, cells of a multi-column row are moved as a whole row by
      // AdvanceColumns, and bands shown during page set-up must not start another page.
      if (!multiColumn && !Band->Is<TfrxOverlay>() && !isNull && !FOutputTo && !FCallFromAddPage &&
          FreeSpace() < Band->Height()) {
        // Too high for an empty page as well: with a page height of 1000 and footers of 50, a band
        // of 960 exceeds the usable 950, and breaking alone would not help.
        const bool tooHigh = Band->Height() > PageHeight() - FooterHeight() && !run.HasVBands;
        if ((Band->AllowSplit() && !FKeeping) || tooHigh) {
          // A band higher than the page that is not its data band's first line first moves
          // on, then it is split like a splittable one.
          if (!Band->AllowSplit() && Band->FLineThrough > 1 && !Band->StartNewPage()) {
            FCurBand = Band;
            NewColumn();
          }
          if (FKeeping) EndKeep(Band);
          // Splitting cuts the content itself, so data left out in the first pass has to be
          // fetched now.
          if (!FFinalPass) FetchFirstPassData(Band);
          SplitBand(Band);
          split = true;
        } else {
          // The band is about to stand at the top of a new page, where values suppressed as
          // repeats have to appear again. In an open block this is left out.
          if (!FKeeping) RefreshSuppressed(Band);
          if (!(Band->Is<TfrxChild>() && FCallFromPHeader)) NewColumn();
        }
      }
      if (!split && !isNull) {
        // In a multi-column band Left already holds the column's offset, to which the current
        // position is added.
        Band->SetLeft(multiColumn ? Band->Left() + FCurX : FCurX);
        Band->SetTop(FCurY);
      }
      if (split) {
        // Placed in parts already.
      } else if (FOutputTo) {
        // The copy is owned by the parent band, so the parent prints it with its own objects. The
        // source band stays the template.
        auto* copy = new TfrxBand(FOutputTo);
        copy->AssignAll(Band);
        FCurY += Band->Height();
      } else if (vbands) {
        // Puts back the state of this band's own vertical run, which bands on a new page may have
        // replaced.
        FVPageList = vPageList;
        FVMasterBand = vMaster;
        Band->SetLeft(0);
        OutputVPages(Band, savedX);
        FCurY += Band->Height();
      } else {
        // During page set-up a band already on the page is not added twice, but its height still
        // counts.
        if (!FCallFromAddPage || !FPreviewPages->BandExists(Band)) FPreviewPages->AddObject(Band);
        FCurY += Band->Height();
      }
      // Noted after placement, so the page recorded with the record is the one the row really
      // stands on, not the one before a break. Split bands are not noted here.
      if (!split) NotePrintedRecord(Band);
    }
  } catch (...) {
    FinishBandOnError(Band);
    throw;
  }
  FinishBand(Band);
  FAggregates->Reset(Band);
  if (Band->Visible()) RunSubreports(Band);
}

// ---------------------------------------------------------------------------------------
// Preparing and finishing

void TfrxEngine::PrepareBand(TfrxBand* Band) {
  FCurBand = Band;
  if (RunOf(Band).Shift.Empty()) BuildShiftTree(Band);
  if (Band != FVMasterBand) {
    FReport->SetCurObject(Band->Name());
    Band->BeforePrint();
    DoBeforePrint(Band);
  }
  TList* objs = Band->Objects();
  const Integer n = OwnObjectCount(Band, RunOf(Band).OriginalObjectsCount, FVMasterBand);
  const TBandObjects* plan = BandObjects(Band);
  // Nothing to fetch, nothing that grows: the band keeps its height and its objects as they are.
  if (FirstPassIdle(Band, plan)) return;
  const bool mayHaveSubreports = !plan || plan->HasSubreports;
  bool printOnParent = false;
  std::unordered_map<const TfrxReportComponent*, Extended> grown;
  for (Integer i = 0; i < n && i < objs->Count(); ++i) {
    TfrxReportComponent* c = ComponentOf(plan, objs, i);
    // Nothing reads it in this pass: no data, no events, nothing to save and restore.
    if (!c || LeftOutOfFirstPass(plan, i, c)) continue;
    if (mayHaveSubreports)
      if (auto* s = ObjectAs<TfrxSubreport>(c); s && s->PrintOnParent()) printOnParent = true;
    // Set before each object's events and data, so that scripts and error messages refer to this
    // object.
    FReport->SetCurObject(c->Name());
    c->BeforePrint();
    if (Band->Visible()) {
      DoBeforePrint(c);
      if (c->Visible()) {
        c->GetData();
        Notify(c, c->OnAfterData());
      }
    }
    if (Band->Visible() && c->Visible())
      if (auto* s = StretcheableOf(plan, objs, i); s && s->StretchMode() != smDontStretch) {
        const Extended h = s->CalcHeight();
        // Stretching only makes objects higher; shorter content leaves the designed height. The
        // difference is taken before the new height is set, because ShiftObjects needs the growth
        // and not the result.
        if (h > s->Height()) {
          grown[s] = h - s->Height();
          s->SetHeight(h);
        }
      }
  }
  if (!Band->Visible()) return;
  // Done once, after the loop, since an object may hang below several others that grew.
  if (!grown.empty()) ShiftObjects(Band, grown);
  // Comes before the height is measured, so that whatever the subreports put into the band counts
  // towards it.
  if (printOnParent) RunPrintOnParent(Band);

  Extended lowest = 0;
  TfrxComponent* lowestObj = nullptr;
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(objs->Items(i));
    if (c->Top() + c->Height() > lowest) {
      lowest = c->Top() + c->Height();
      lowestObj = c;
    }
  }
  if (lowestObj && HasBottomLine(lowestObj)) lowest += fr1CharY;
  // The band may also become lower than designed, because it ends at its lowest object.
  if (Band->Stretched()) Band->SetHeight(lowest);
  FReport->SetCurObject(Band->Name());
  Notify(Band, Band->OnAfterCalcHeight());
  for (Integer i = 0; i < objs->Count(); ++i)
    if (auto* s = StretcheableOf(plan, objs, i); s && s->StretchMode() == smMaxHeight) {
      // Objects that fill the band are sized last, when its content height is known: with the
      // lowest edge at 80, an object at 30 becomes 50 high. The lower limit of 0 covers objects
      // that start below that edge.
      s->SetHeight(std::max<Extended>(lowest - s->Top(), 0));
      if (HasBottomLine(s)) s->SetHeight(std::max<Extended>(s->Height() - fr1CharY, 0));
    }
}

// Undoes PrepareBand once the band has been placed. The after-print events of all objects come
// first, while they still have their printed state; only then does AfterPrint run on the objects
// and at last on the band.
void TfrxEngine::FinishBand(TfrxBand* Band) {
  TList* objs = Band->Objects();
  const TBandObjects* plan = BandObjects(Band);
  const bool idle = FirstPassIdle(Band, plan);
  if (Band->Visible() && !idle)
    for (Integer i = 0; i < objs->Count(); ++i)
      if (TfrxReportComponent* c = ComponentOf(plan, objs, i); c && !LeftOutOfFirstPass(plan, i, c)) {
        FReport->SetCurObject(c->Name());
        DoAfterPrint(c);
      }
  TBandRun& run = RunOf(Band);
  const Integer n = idle ? 0 : OwnObjectCount(Band, run.OriginalObjectsCount, FVMasterBand);
  for (Integer i = 0; i < n && i < objs->Count(); ++i)
    if (TfrxReportComponent* c = ComponentOf(plan, objs, i); c && !LeftOutOfFirstPass(plan, i, c)) {
      c->AfterPrint();
      if (!FFinalPass && !FFirstPassFetched.empty()) FFirstPassFetched.erase(c);
    }
  FReport->SetCurObject(Band->Name());
  DoAfterPrint(Band);
  Band->AfterPrint();
  if (run.OriginalObjectsCount != -1) {
    // Removes the cells appended for vertical bands, from the end. The loop relies on an object's
    // destructor taking it out of the list; Count would not fall otherwise.
    while (objs->Count() > run.OriginalObjectsCount && objs->Count() > 0)
      delete static_cast<TfrxComponent*>(objs->Items(objs->Count() - 1));
    run.OriginalObjectsCount = -1;
  }
}

void TfrxEngine::FinishBandOnError(TfrxBand* Band) {
  // FinishBand sets the current object name as it goes. The name from the moment of the failure is
  // put back so that the error is reported for the right object, and a second exception is
  // swallowed so that the first one reaches the caller.
  const String cur = FReport->CurObject();
  try {
    FinishBand(Band);
  } catch (...) {
  }
  FReport->SetCurObject(cur);
}

// Caches the casts of a band's objects, since they are needed for each printed row. Bands with
// cells from vertical bands get null, as their list changes from row to row, and callers then cast
// directly.
const TfrxEngine::TBandObjects* TfrxEngine::BandObjects(TfrxBand* Band) {
  if (const TBandRun& run = RunOf(Band); run.HasVBands || run.OriginalObjectsCount != -1) return nullptr;
  TList* objs = Band->Objects();
  const size_t n = static_cast<size_t>(objs->Count());
  TBandObjects* plan = FLastPlanBand == Band ? FLastPlan : &FBandObjects[Band];
  FLastPlanBand = Band;
  FLastPlan = plan;
  // The plan is valid as long as the list holds the same pointers in the same order; an object
  // added, removed or moved rebuilds it.
  if (plan->Objects.size() == n && (n == 0 || std::memcmp(plan->Objects.data(), objs->List(), n * sizeof(void*)) == 0))
    return plan;
  plan->Objects.assign(objs->List(), objs->List() + n);
  plan->Components.assign(n, nullptr);
  plan->Stretcheables.assign(n, nullptr);
  plan->LeftOut.assign(n, 0);
  plan->HasSubreports = false;
  // An empty band does not count as left out.
  plan->AllLeftOut = n > 0;
  for (size_t i = 0; i < n; ++i) {
    auto* c = static_cast<TfrxComponent*>(plan->Objects[i]);
    plan->Components[i] = ReportObject(objs, static_cast<Integer>(i));
    plan->Stretcheables[i] = ObjectAs<TfrxStretcheable>(static_cast<TObject*>(c));
    plan->LeftOut[i] = FFirstPassNoData.count(c) ? 1 : 0;
    if (!plan->LeftOut[i]) plan->AllLeftOut = false;
    if (ObjectAs<TfrxSubreport>(c)) plan->HasSubreports = true;
  }
  return plan;
}

// The list may have changed since the plan was made, so the slot is compared again before a cached
// cast is used. With event handlers present the plan is not used for casts at all. Index must lie
// within the list.
bool TfrxEngine::PlanHolds(const TBandObjects* Plan, TList* Objs, Integer Index) const {
  const size_t i = static_cast<size_t>(Index);
  return FNoHandlers && Plan && i < Plan->Objects.size() && Plan->Objects[i] == Objs->List()[i];
}

TfrxReportComponent* TfrxEngine::ComponentOf(const TBandObjects* Plan, TList* Objs, Integer Index) const {
  if (PlanHolds(Plan, Objs, Index)) return Plan->Components[static_cast<size_t>(Index)];
  return ReportObject(Objs, Index);
}

TfrxStretcheable* TfrxEngine::StretcheableOf(const TBandObjects* Plan, TList* Objs, Integer Index) const {
  if (PlanHolds(Plan, Objs, Index)) return Plan->Stretcheables[static_cast<size_t>(Index)];
  return ObjectAs<TfrxStretcheable>(static_cast<TObject*>(Objs->Items(Index)));
}

void TfrxEngine::RefreshSuppressed(TfrxBand* Band) {
  bool any = false;
  TList* objs = Band->Objects();
  for (Integer i = 0; i < objs->Count(); ++i)
    if (auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(objs->Items(i))); m && m->SuppressRepeated()) {
      m->ResetSuppress();
      any = true;
    }
  // Without a suppressing memo the band would come out the same, so the second preparation is
  // saved.
  if (!any || RunOf(Band).HasVBands) return;
  // The first preparation has to be undone, or the objects would be stretched and shifted a second
  // time from their grown state.
  FinishBand(Band);
  FCurLine = RunOf(Band).LineN;
  FCurLineThrough = Band->FLineThrough;
  // Marks the repeated run of the events, and is cleared on an exception too.
  FSecondScriptCall = true;
  try {
    PrepareBand(Band);
  } catch (...) {
    FSecondScriptCall = false;
    throw;
  }
  FSecondScriptCall = false;
}

// ---------------------------------------------------------------------------------------
// Shift tree and shifting

void TfrxEngine::BuildShiftTree(TfrxBand* Band) {
  struct TNode {
    TfrxReportComponent* Obj;  // nil: the virtual object above everything
    TfrxRectArea Area;
  };
  TList* objs = Band->Objects();
  std::vector<TNode> nodes;
  nodes.reserve(static_cast<size_t>(objs->Count()) + 1);
  // Areas relative to the band; the virtual object stands 2 units above its top.
  nodes.push_back({nullptr, TfrxRectArea(0, -2, Band->Width(), -1)});
  for (Integer i = 0; i < objs->Count(); ++i) {
    TfrxReportComponent* c = ReportObject(objs, i);
    if (!c) continue;
    nodes.push_back({c, TfrxRectArea(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height())});
  }
  // By position rounded to two decimals; the virtual object stays first.
  std::stable_sort(nodes.begin() + 1, nodes.end(), [](const TNode& a, const TNode& b) {
    return std::llround(static_cast<double>(a.Obj->Top()) * 100.0) <
           std::llround(static_cast<double>(b.Obj->Top()) * 100.0);
  });
  TShiftTree& tree = RunOf(Band).Shift;
  tree.Objs.resize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) tree.Objs[i] = nodes[i].Obj;
  tree.Children.assign(nodes.size(), {});
  for (size_t j = 1; j < nodes.size(); ++j) {
    const TfrxRectArea& aj = nodes[j].Area;
    for (size_t i = 0; i < j; ++i) {
      const TfrxRectArea& ai = nodes[i].Area;
      // A child must lie wholly below its parent and share some width with it. Objects side by
      // side do not push each other.
      if (ai.InterceptsY(&aj) || !(ai.Y < aj.Y) || !ai.InterceptsX(&aj)) continue;
      std::unique_ptr<TfrxRectArea> overlap(ai.InterceptX(&aj));
      bool hidden = false;
      for (size_t k = j - 1; k > i && !hidden; --k) {
        const TfrxRectArea& ak = nodes[k].Area;
        // An object between the two hides the lower one if it covers part of their common width
        // and overlaps neither of them vertically.
        if (!ak.InterceptsY(&ai) && !ak.InterceptsY(&aj) && overlap && ak.InterceptsX(overlap.get())) hidden = true;
      }
      if (hidden) continue;
      tree.Children[i].push_back(static_cast<Integer>(j));
    }
  }
}

// Moves objects down below those that grew. The heights in Grown have already been applied; the
// map holds only the increase. Positions are read while they change, so an object must be handled
// after all those above it.
void TfrxEngine::ShiftObjects(TfrxBand* Band, const std::unordered_map<const TfrxReportComponent*, Extended>& Grown) {
  const TShiftTree& tree = RunOf(Band).Shift;
  const size_t count = tree.Objs.size();
  // Every object reachable from the band, with the objects it hangs below. An object below
  // several grown objects moves once, by the largest amount any of them asks for.
  std::vector<Integer> order;
  std::vector<std::vector<Integer>> parents(count);
  std::vector<char> seen(count, 0);
  std::vector<Integer> stack{0};
  while (!stack.empty()) {
    const Integer p = stack.back();
    stack.pop_back();
    for (Integer c : tree.Children[static_cast<size_t>(p)]) {
      parents[static_cast<size_t>(c)].push_back(p);
      // An object may have several parents. Each is noted, but the object is queued once and so
      // moves once.
      if (!seen[static_cast<size_t>(c)]) {
        seen[static_cast<size_t>(c)] = 1;
        order.push_back(c);
        stack.push_back(c);
      }
    }
  }
  // Parents stand above their children: handle the objects from the top down.
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) {
    return tree.Objs[static_cast<size_t>(a)]->Top() < tree.Objs[static_cast<size_t>(b)]->Top();
  });
  // What each object hands to those below it: its own movement plus its own growth. The top of the
  // band hands on 0.
  std::vector<Extended> passOn(count, 0);
  for (Integer n : order) {
    TfrxReportComponent* c = tree.Objs[static_cast<size_t>(n)];
    const auto g = Grown.find(c);
    const Extended amount = g == Grown.end() ? 0 : g->second;
    auto* v = ObjectAs<TfrxView>(c);
    const TfrxShiftMode mode = v ? v->ShiftMode() : smAlways;
    Extended inherited = 0, move = 0;
    const std::vector<Integer>& above = parents[static_cast<size_t>(n)];
    for (Integer p : above) inherited = std::max(inherited, passOn[static_cast<size_t>(p)]);
    switch (mode) {
      case smAlways:
        move = inherited;
        // Below an object that grew by 20 this one moves 20; if it grew by 5 itself, it passes on
        // 25.
        passOn[static_cast<size_t>(n)] = move + amount;
        break;
      case smDontShift:
        // The object stays in place but still passes on what it received, so those below it move
        // as if it had moved too.
        passOn[static_cast<size_t>(n)] = inherited + amount;
        break;
      case smWhenOverlapped:
        for (Integer p : above)
          if (p != 0) {
            TfrxReportComponent* po = tree.Objs[static_cast<size_t>(p)];
            // Moves just far enough to clear the parents: one at 0 that is now 30 high pushes an
            // object at 20 down by 10, while an object at 40 stays. Index 0 is left out because it
            // has no object.
            move = std::max(move, po->Top() + po->Height() - c->Top());
          }
        passOn[static_cast<size_t>(n)] = move + amount;
        break;
    }
    if (move > 0) c->SetTop(c->Top() + move);
  }
}
