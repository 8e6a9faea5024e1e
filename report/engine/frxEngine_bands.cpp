// The report engine's data side: the band tree of a page, detail records, the data-band loop
// with master-detail nesting, groups and drill-down, multi-column rows, keep-together
// blocks, the header lists and the outline entries of bands.
#include <algorithm>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngine.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxRes.h"

namespace {
// Two-decimal key of a band's position: bands at positions that print alike sort alike.
long long PositionKey(Extended V) { return std::llround(static_cast<double>(V) * 100.0); }

bool IsDataBand(const TfrxBand* B) { return B->Is<TfrxDataBand>(); }

String Message(const char16_t* Key, const TfrxComponent* C) { return GetResourceTable()->Get(Key) + u" " + C->Name(); }

// The chain hangs on its outermost header, which is also the first member of its own FSubBands.
// Index 0 is therefore the outermost group and the last index the innermost. FGroup is not checked
// here, so callers must know that the band has a group.
TfrxGroupHeader* ChainMember(TfrxDataBand* Band, Integer Index) {
  return static_cast<TfrxGroupHeader*>(Band->FGroup->FSubBands->Items(Index));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Band tree

void TfrxEngine::PrepareBandLists(bool Vertical) {
  TStringList* errors = FReport->Errors();
  FPage->AlignChildren();
  TList* pageList = Vertical ? FPage->FVSubBands.get() : FPage->FSubBands.get();
  pageList->Clear();

  std::vector<TfrxBand*> list;
  TList* objs = FPage->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* band = ObjectAs<TfrxBand>(static_cast<TObject*>(objs->Items(i)));
    if (!band || band->Vertical() != Vertical) continue;
    RunOf(band).HasVBands = false;
    // The cells of the crossings with vertical bands leave the band before its shift tree
    // is built: they are output by the vertical bands.
    if (!Vertical) GiveAwayToVerticalBands(band);
    // The tree of the objects that move when others above them grow, built afresh per run.
    BuildShiftTree(band);
    if (!band->FSubBands) band->FSubBands = std::make_unique<TList>();
    // Links from an earlier run are dropped first, because the stages below set a link only where
    // they find a partner and would leave an old one standing.
    band->FSubBands->Clear();
    band->FHeader = nullptr;
    band->FFooter = nullptr;
    band->FGroup = nullptr;
    if (auto* db = ObjectAs<TfrxDataBand>(band))
      if (!db->DataSet() && db->RowCount() > 0) {
        // A band with a row count but no data source loops over its virtual dataset. Without this
        // the stages below would drop it, and RunDataBands would skip it.
        db->SetDataSet(db->VirtualDataSet());
        db->VirtualDataSet()->Initialize();
      }
    const Integer kind = band->BandNumber();
    if (kind >= 4 && kind <= 13) list.push_back(band);
  }

  // By position; bands at the same position keep the page's object order.
  std::stable_sort(list.begin(), list.end(), [Vertical](TfrxBand* a, TfrxBand* b) {
    // Positions 10.001 and 10.004 both give the key 1000, so for them the page's object order
    // decides.
    return Vertical ? PositionKey(a->Left()) < PositionKey(b->Left()) : PositionKey(a->Top()) < PositionKey(b->Top());
  });

  // Group chains: consecutive group headers, attached to the next data band.
  for (size_t i = 0; i < list.size();) {
    if (!list[i]->Is<TfrxGroupHeader>()) {
      ++i;
      continue;
    }
    // For group headers G1 and G2 above a master band M, G1's FSubBands becomes {G1, G2} and M's
    // FGroup becomes G1. Later code reaches G2 only through that list.
    TfrxBand* first = list[i];
    first->FSubBands->Clear();
    size_t j = i;
    while (j < list.size() && list[j]->Is<TfrxGroupHeader>()) first->FSubBands->Add(list[j++]);
    // Other bands between the chain and its data band, such as a header, are passed over.
    size_t k = j;
    while (k < list.size() && !IsDataBand(list[k])) ++k;
    if (k < list.size())
      list[k]->FGroup = first;
    else
      errors->Add(Message(u"enUnconnGroup", first));
    i = j;
  }
  for (size_t i = 0; i < list.size();) {
    if (!list[i]->Is<TfrxGroupFooter>()) {
      ++i;
      continue;
    }
    // A footer belongs to the nearest group header still in the list above it. In G1, G2, M, F2,
    // F1 the footer F2 finds G2 and both leave; F1 then finds G1. Pairs nest like brackets because
    // a matched header is gone before the next footer looks.
    size_t j = i;
    bool found = false;
    while (j > 0) {
      --j;
      if (list[j]->Is<TfrxGroupHeader>()) {
        found = true;
        break;
      }
    }
    if (!found) {
      ++i;
      continue;
    }
    list[j]->FFooter = list[i];
    // The footer stands behind its header, so it is erased first; the other way round its index
    // would have moved by one.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
    // Two bands up to this point are gone, so the scan resumes at j, where the band that followed
    // the header now stands. Continuing at the old index could skip a footer.
    i = j;
  }
  std::vector<TfrxBand*> rest;
  for (TfrxBand* b : list) {
    if (b->Is<TfrxGroupHeader>()) continue;
    if (b->Is<TfrxGroupFooter>()) {
      errors->Add(Message(u"enUnconnGFooter", b));
      continue;
    }
    rest.push_back(b);
  }
  list.swap(rest);

  // Headers directly above and footers directly below data bands.
  std::vector<bool> taken(list.size(), false);
  // Matches are marked, not erased, so indexes and neighbours stay the same during the scan. The
  // mark also keeps one header or footer from being given to two data bands.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!IsDataBand(list[i])) continue;
    if (i > 0 && list[i - 1]->Is<TfrxHeader>() && !taken[i - 1]) {
      list[i]->FHeader = list[i - 1];
      taken[i - 1] = true;
    }
    if (i + 1 < list.size() && list[i + 1]->Is<TfrxFooter>()) {
      list[i]->FFooter = list[i + 1];
      taken[i + 1] = true;
    }
  }
  rest.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    if (taken[i]) continue;
    if (list[i]->Is<TfrxHeader>() || list[i]->Is<TfrxFooter>()) {
      errors->Add(Message(u"enUnconnHeader", list[i]));
      continue;
    }
    rest.push_back(list[i]);
  }
  list.swap(rest);

  // Master bands and, below them by kind number, their details.
  auto hasDataSet = [](TfrxBand* b) { return static_cast<TfrxDataBand*>(b)->DataSet() != nullptr; };
  // Takes the details of the parent out of the list, starting at pos. A band one kind number
  // higher is a detail, and one of the same or a lower number ends the parent's range. After an
  // erase the next band slides into pos, so pos moves only over bands that are left in place.
  auto attach = [&](auto&& self, TfrxBand* parent, size_t pos) -> void {
    while (pos < list.size()) {
      TfrxBand* b = list[pos];
      if (b->BandNumber() == parent->BandNumber() + 1) {
        // A detail without a dataset is left out of the tree, yet it is still erased and its own
        // details are still collected, so they are neither attached to the parent nor reported as
        // misplaced.
        if (hasDataSet(b)) parent->FSubBands->Add(b);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
        // The sixth level is the deepest, so nothing can hang below it.
        if (!b->Is<TfrxDataBand6>()) self(self, b, pos);
      } else if (b->BandNumber() <= parent->BandNumber()) {
        break;
      } else {
        // A band that skips a level stays in the list and ends up among the errors at the end.
        ++pos;
      }
    }
  };
  for (size_t i = 0; i < list.size();) {
    if (!list[i]->Is<TfrxMasterData>()) {
      ++i;
      continue;
    }
    TfrxBand* master = list[i];
    if (hasDataSet(master)) pageList->Add(master);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    attach(attach, master, i);
  }
  for (TfrxBand* b : list) errors->Add(Message(u"enBandPos", b));
}

// Answers whether a record of the owner has anything to print below it. A band without details
// counts as having some, so the recursion ends with true at the lowest level; a page without bands
// gives false. One record with details in one sub-band is enough for that sub-band, but the loop
// goes on to the others, so each sub-band with a dataset is placed on its first usable record or
// at its end.
bool TfrxEngine::HasDetailRecords(TfrxComponent* Owner, bool PrintIfEmpty) {
  if (PrintIfEmpty) return true;
  TList* subs = nullptr;
  bool result;
  if (auto* page = ObjectAs<TfrxReportPage>(Owner)) {
    subs = page->FSubBands.get();
    result = false;
  } else if (auto* band = ObjectAs<TfrxBand>(Owner)) {
    subs = band->FSubBands.get();
    result = !subs || subs->Count() == 0;
  } else {
    return false;
  }
  if (!subs) return result;
  for (Integer i = 0; i < subs->Count(); ++i) {
    auto* sub = static_cast<TfrxDataBand*>(subs->Items(i));
    TfrxDataSet* ds = sub->DataSet();
    if (!ds) continue;
    FReport->SetCurObject(sub->Name());
    // The event runs before First, so a handler can set up the detail dataset for the current
    // master record before it is read.
    Notify(sub, sub->OnMasterDetail());
    ds->First();
    while (!ds->Eof()) {
      if (FReport->Terminated()) return result;
      if (HasDetailRecords(sub, sub->PrintIfDetailEmpty())) {
        result = true;
        break;
      }
      ds->Next();
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// The data-band loop

void TfrxEngine::RunDataBands(TfrxComponent* Owner) {
  ProcessMessages();
  if (FReport->Terminated()) return;
  TList* subs = nullptr;
  if (auto* page = ObjectAs<TfrxReportPage>(Owner))
    subs = page->FSubBands.get();
  else if (auto* b = ObjectAs<TfrxBand>(Owner))
    subs = b->FSubBands.get();
  if (!subs) return;
  Extended rowTop = FCurY;
  for (Integer n = 0; n < subs->Count(); ++n) {
    auto* band = static_cast<TfrxDataBand*>(subs->Items(n));
    TfrxDataSet* ds = band->DataSet();
    if (!ds) continue;
    // The loop is known while it runs (its footers and the breaks inside it included).
    struct TLoopScope {
      std::vector<TRunningLoop>& Loops;
      TLoopScope(std::vector<TRunningLoop>& L, TfrxDataSet* DS) : Loops(L) { Loops.push_back({DS}); }
      // Being a destructor, this also takes the loop off the list on the early return and on
      // exceptions, so the list matches the nesting at any time.
      ~TLoopScope() { Loops.pop_back(); }
    } loopScope(FRunningLoops, ds);
    ds->First();
    // The band's state lives as long as the run: the reference holds through the loop.
    TBandRun& run = RunOf(band);
    run.LineN = 1;
    // LineN restarts with each group, while FLineThrough counts on through the whole run of the
    // band.
    band->FLineThrough = 1;
    SetColumn(band, 1);
    ResetSuppressValues(band);
    // "first" stays true until a record has really been printed. Records skipped for lack of
    // details therefore neither use up the header nor advance the line numbers, and with no
    // printed record no footer appears.
    bool first = true, shown = false;
    Integer rowStart = 0, footerKeepPos = 0;
    const Integer rowCount = std::max<Integer>(band->RowCount(), 0);
    while (!ds->Eof()) {
      if (HasDetailRecords(band, band->PrintIfDetailEmpty())) {
        const bool keepHeaderBlock = first && band->KeepHeader() && band->FHeader;
        if (first) {
          if (keepHeaderBlock) {
            // StartKeep ignores requests while FIsFirstBand is set. If a title has been printed
            // there is something above the header, so the flag is cleared and the header can be
            // held together with the first row.
            if (FIsFirstBand) FIsFirstBand = !FTitlePrinted;
            FKeepHeader = !FIsFirstBand;
            StartKeep(band);
          }
          AddToHeaderList(band->FHeader);
          ShowBand(band->FHeader);
          if (band->KeepTogether()) StartKeep(band);
        } else if (!band->FGroup && band->KeepTogether()) {
          StartKeep(band);
        }
        if (band->FGroup) {
          if (first)
            ShowGroupHeaders(band, 0, true);
          else
            CheckGroups(band, rowStart, rowTop);
        }
        // Remembered before each row, so after the loop it points at the last one. The footer's
        // block can then start there and take that row along to the next page.
        if (band->KeepFooter()) footerKeepPos = FPreviewPages->GetCurPosition();
        if (band->Columns() > 1 && band->CurColumn() == 1) rowStart = FPreviewPages->GetCurPosition();
        rowTop = FCurY;
        FCurLine = run.LineN;
        FCurLineThrough = band->FLineThrough;
        ShowBand(band);
        FKeepHeader = false;
        NotifyObjects(band);
        if (keepHeaderBlock) EndKeep(band);
        first = false;
        shown = true;
        // The path of master records above the bands printed next, with their line numbers.
        // CheckDrill builds its names from it, so the number must be the one of the record just
        // shown, before it is counted up.
        FHBandNamesTree.emplace_back(band, band->FLineThrough);
        ++run.LineN;
        ++band->FLineThrough;
        AdvanceColumns(band, rowStart, rowTop);
        AddBandOutline(band);
        try {
          RunDataBands(band);
        } catch (...) {
          FHBandNamesTree.pop_back();
          throw;
        }
        FHBandNamesTree.pop_back();
        OutlineUp(band);
        FIsFirstBand = false;
        if (band->FooterAfterEach()) ShowBand(band->FFooter);
      }
      if (!band->FGroup && band->KeepTogether()) EndKeep(band);
      ds->Next();
      // LineN already holds the number of the next row here. With a row count of 3 and no group,
      // LineN is 4 after the third row, and 3 < 4 ends the loop; a row count of 0 sets no limit.
      if ((rowCount != 0 && rowCount < run.LineN) || FReport->Terminated()) break;
    }
    if (band->Columns() > 1) {
      // The last row may be incomplete. Acting as if its last column had just been filled moves
      // the position below the tallest cell, so the footers do not land beside the row.
      SetColumn(band, band->Columns());
      AdvanceColumns(band, rowStart, rowTop);
    }
    if (shown) {
      if (band->FGroup) ShowGroupFooters(band, 0);
      // While a block is open the header leaves the reprint list before the footer is shown, so a
      // break caused by the footer does not find it there. Otherwise it stays listed until the
      // footer is out.
      if (FKeeping) RemoveFromHeaderList(band->FHeader);
      if (!band->FooterAfterEach()) {
        if (band->KeepFooter()) StartKeep(band, footerKeepPos);
        // Set just while this footer is being shown, and cleared on an exception too, so it cannot
        // carry over to other bands.
        FKeepFooter = true;
        try {
          ShowBand(band->FFooter);
        } catch (...) {
          FKeepFooter = false;
          throw;
        }
        if (band->KeepFooter()) EndKeep(band);
        FKeepFooter = false;
      }
      RemoveFromHeaderList(band->FHeader);
      if (band->FGroup && band->KeepTogether()) EndKeep(band);
    }
    if (FReport->Terminated()) return;
    FIsFirstBand = false;
  }
}

// ---------------------------------------------------------------------------------------
// Groups

void TfrxEngine::ShowGroupHeaders(TfrxDataBand* Band, Integer Index, bool Initial) {
  const Integer count = Band->FGroup->FSubBands->Count();
  for (Integer i = Index; i < count; ++i) {
    TfrxGroupHeader* g = ChainMember(Band, i);
    if (Initial) {
      RunOf(g).LineN = 1;
      g->FLineThrough = 1;
      ResetSuppressValues(g);
    } else {
      ++RunOf(g).LineN;
      // A new outer group restarts the numbering inside it: the inner counter is set to 0 here and
      // the next turn raises it to 1. FLineThrough is not reset and keeps counting.
      if (i + 1 < count) RunOf(ChainMember(Band, i + 1)).LineN = 0;
      ++g->FLineThrough;
    }
  }
  CheckDrill(Band);
  for (Integer i = Index; i < count; ++i) {
    TfrxGroupHeader* g = ChainMember(Band, i);
    TBandRun& run = RunOf(g);
    FCurLine = run.LineN;
    FCurLineThrough = g->FLineThrough;
    FReport->SetCurObject(g->Name());
    // Cleared before the condition is evaluated, so that if the evaluation throws, CheckGroups
    // does not compare with the key of the previous group.
    run.LastKeyHeld = false;
    g->FLastValue = FReport->Calc(g->Condition());
    const String* field;
    TfrxDBDataset* ds = FReport->PlainFieldOf(g->Condition(), field);
    run.LastKeyHeld = ds && ds->StoredValueKey(*field, run.LastKey);
    if (g->Vertical()) {
      ShowBand(g);
      AddToVHeaderList(g);
      continue;
    }
    // The block opens before the header is shown, so that the header is part of it.
    // ShowGroupFooters closes it after the group's footer.
    if (g->KeepTogether()) StartKeep(g);
    ShowBand(g);
    AddBandOutline(g);
    AddToHeaderList(g);
  }
}

namespace {
// Whether two condition values differ; values that cannot be compared differ.
bool ValuesDiffer(const Variant& A, const Variant& B) {
  try {
    return !(A == B);
  } catch (const Exception&) {
    return true;
  }
}
}  // namespace

// Looks for the outermost group whose condition has changed and closes and reopens the groups from
// there inwards. Inner groups restart even if their own values are the same, because they now lie
// in another outer group. If nothing changed, only the drill-down visibility has been refreshed.
void TfrxEngine::CheckGroups(TfrxDataBand* Band, Integer RowStart, Extended RowTop) {
  CheckDrill(Band);
  const Integer count = Band->FGroup->FSubBands->Count();
  for (Integer i = 0; i < count; ++i) {
    TfrxGroupHeader* g = ChainMember(Band, i);
    FReport->SetCurObject(g->Name());
    // A field stored as it was when the group began has its value: nothing to evaluate.
    if (const TBandRun& run = RunOf(g); run.LastKeyHeld) {
      const String* field;
      TfrxDBDataset* ds = FReport->PlainFieldOf(g->Condition(), field);
      if (ds && ds->HasStoredValueKey(*field, run.LastKey)) continue;
    }
    const Variant value = FReport->Calc(g->Condition());
    if (!ValuesDiffer(value, g->FLastValue)) continue;
    if (Band->Columns() > 1) {
      // The row of cells still open belongs to the old group and is finished before that group's
      // footers.
      SetColumn(Band, Band->Columns());
      AdvanceColumns(Band, RowStart, RowTop);
    }
    TfrxDataSet* ds = Band->DataSet();
    bool prior = true;
    try {
      // The dataset already stands on the first record of the new group. Footers belong to the old
      // one, so they are shown one record back, and the matching Next returns to the new record
      // before its headers are evaluated.
      ds->Prior();
    } catch (const Exception&) {
      // A dataset that cannot move back: the footers show the current record.
      prior = false;
    }
    ShowGroupFooters(Band, i);
    if (prior) ds->Next();
    ShowGroupHeaders(Band, i, false);
    // Rows count from 1 again in the new group, and repeated values are shown again in its first
    // row.
    RunOf(Band).LineN = 1;
    ResetSuppressValues(Band);
    return;
  }
}

// Closes groups from the innermost out to Index, the reverse of the order in which they were
// opened; outline levels and footers nest correctly only this way.
void TfrxEngine::ShowGroupFooters(TfrxDataBand* Band, Integer Index) {
  for (Integer i = Band->FGroup->FSubBands->Count() - 1; i >= Index; --i) {
    TfrxGroupHeader* g = ChainMember(Band, i);
    if (TfrxBand* footer = g->FFooter) {
      auto* gf = ObjectAs<TfrxGroupFooter>(footer);
      // LineN is already one ahead, so it is 2 after a single record. The hidden footer's totals
      // are reset by hand because OutputBand, which does this for a shown footer, is not called.
      if (gf && gf->HideIfSingleDataRecord() && RunOf(Band).LineN < 3)
        FAggregates->Reset(footer);
      else
        ShowBand(footer);
    }
    if (g->Vertical()) {
      FVHeaderList->Remove(g);
      continue;
    }
    OutlineUp(g);
    RemoveFromHeaderList(g);
    if (g->KeepTogether()) EndKeep(g);
  }
}

// Sets the visibility of everything inside a drill-down group from the set of toggled names. It
// works from the outside in, and an expanded outer group leaves the decision about the inner ones
// to their own turn.
void TfrxEngine::CheckDrill(TfrxDataBand* Band) {
  const Integer count = Band->FGroup->FSubBands->Count();
  TfrxGroupHeader* firstMember = ChainMember(Band, 0);
  for (Integer i = 0; i < count; ++i) {
    TfrxGroupHeader* g = ChainMember(Band, i);
    if (!g->DrillDown()) continue;
    String name;
    // Line numbers make the name unique per printed group: group G in its third occurrence, below
    // the second record of M, becomes "M.2.G.3".
    for (const auto& [band, line] : FHBandNamesTree) name += band->Name() + u"." + IntToStr(line) + u".";
    name += g->Name() + u"." + IntToStr(g->FLineThrough);
    g->SetDrillName(name);
    bool expanded = FReport->DrillState()->IndexOf(name) != -1;
    // The list records toggled groups, so for groups that start expanded a listed name means
    // collapsed.
    if (g->ExpandDrillDown()) expanded = !expanded;
    // Whether a child band stays visible is asked of the outermost header, for the children of
    // inner headers too.
    if (g->Child() && !firstMember->ShowChildIfDrillDown()) g->Child()->SetVisible(expanded);
    for (Integer j = i + 1; j < count; ++j) {
      TfrxGroupHeader* inner = ChainMember(Band, j);
      inner->SetVisible(expanded);
      if (inner->FFooter) inner->FFooter->SetVisible(expanded);
    }
    Band->SetVisible(expanded);
    if (g->FFooter && !g->ShowFooterIfDrillDown()) g->FFooter->SetVisible(expanded);
    // Going on would let an expanded inner group make the data band visible again inside a
    // collapsed outer one.
    if (!expanded) break;
  }
}

// ---------------------------------------------------------------------------------------
// Columns, keep-together, header lists, outline

void TfrxEngine::AdvanceColumns(TfrxDataBand* Band, Integer RowStart, Extended RowTop) {
  if (Band->Columns() <= 1 || !Band->Visible()) return;
  TBandRun& run = RunOf(Band);
  if (FCurY > run.MaxY) run.MaxY = FCurY;
  if (Band->CurColumn() < Band->Columns()) {
    FCurY = RowTop;
  } else if (PageHeight() - FooterHeight() - run.MaxY > 1e-4 || IsEndlessHeight()) {
    FCurY = run.MaxY;
  } else if (FKeeping) {
    NewColumn();
  } else {
    // The row does not fit: it moves to the next column or page as a whole.
    const Extended maxY = run.MaxY;
    // RowStart was noted before the row's first cell, so the cut takes the cells of the whole row
    // off the page.
    FPreviewPages->CutObjects(RowStart);
    NewColumn();
    FPreviewPages->PasteObjects(FCurX, FCurY);
    // The height is taken from the copy made before the break: a row from 100 to 135 puts the
    // position 35 below where it was pasted.
    FCurY += maxY - RowTop;
  }
  if (Band->Visible()) SetColumn(Band, Band->CurColumn() + 1);
}

// Opens the one block there can be; requests made while a block is open, or for the first band, do
// nothing. It notes where objects, outline entries and anchors stand, so that a break can take
// over what came later. A Position of 0 means the current end of the page.
void TfrxEngine::StartKeep(TfrxBand* Band, Integer Position) {
  if (FKeeping || FIsFirstBand) return;
  for (TRunningLoop& loop : FRunningLoops) {
    // If the block is later cut from the page, the records printed before it are the ones the
    // page's footers have to show.
    loop.KeepRecNo = loop.RecNo;
    loop.KeepPage = loop.Page;
  }
  FKeepCurY = FCurY;
  FKeeping = true;
  FKeepBand = Band;
  FKeepPosition = Position != 0 ? Position : FPreviewPages->GetCurPosition();
  FKeepOutline = FPreviewPages->Outline()->GetCurPosition();
  FKeepAnchor = FPreviewPages->GetAnchorCurPosition();
  FAggregates->StartKeep();
}

void TfrxEngine::EndKeep(TfrxBand* Band) {
  // Only the band that opened the block closes it. Nested bands whose StartKeep was ignored can
  // thus call EndKeep without ending the outer block.
  if (!Band || Band != FKeepBand) return;
  BreakAllKeep();
}

void TfrxEngine::BreakAllKeep() {
  FKeepCurY = 0;
  FKeeping = false;
  FKeepBand = nullptr;
  FAggregates->EndKeep();
  FKeepHeader = false;
}

void TfrxEngine::AddToHeaderList(TfrxBand* Band) {
  if (!Band) return;
  bool reprint = false;
  if (auto* h = ObjectAs<TfrxHeader>(Band)) reprint = h->ReprintOnNewPage();
  if (auto* g = ObjectAs<TfrxGroupHeader>(Band)) reprint = g->ReprintOnNewPage();
  if (reprint) FHeaderList->AddItem(Band, FPageCurX, FKeeping && !Band->Is<TfrxHeader>());
}

void TfrxEngine::RemoveFromHeaderList(TfrxBand* Band) {
  if (Band) FHeaderList->RemoveItem(Band);
}

void TfrxEngine::AddBandOutline(TfrxBand* Band) {
  if (Band->OutlineText().empty()) return;
  FReport->SetCurObject(Band->Name());
  if (!Band->Visible()) return;
  const String text = VarToStr(FReport->Calc(Band->OutlineText()));
  // The entry needs the top of the band, but FCurY is already below it. OutputBand noted the
  // stretched height before FinishBand ran the band's AfterPrint.
  const Extended h = Band->Stretched() ? RunOf(Band).StretchedHeight : Band->Height();
  FPreviewPages->Outline()->AddItem(text, frxRound(FCurY - h));
  FOutlinedBands.push_back(Band);
}

void TfrxEngine::OutlineUp(TfrxBand* Band) {
  // Only a band whose entry was added goes back up a level.
  if (FOutlinedBands.empty() || FOutlinedBands.back() != Band) return;
  FOutlinedBands.pop_back();
  FPreviewPages->Outline()->LevelUp();
}

void TfrxEngine::ResetSuppressValues(TfrxBand* Band) {
  TList* objs = Band->Objects();
  for (Integer i = 0; i < objs->Count(); ++i)
    if (auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(objs->Items(i)))) m->FLastValue = Variant::Null();
}

void TfrxEngine::NotifyObjects(TfrxBand* Band) {
  TList* list = FNotifyList.get();
  for (Integer i = 0; i < list->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(list->Items(i)))) c->OnNotify(Band);
}

// ---------------------------------------------------------------------------------------
// The records a page's footers show

void TfrxEngine::NotePrintedRecord(TfrxBand* Band) {
  // Copies made for a parent band are placed with it.
  if (FOutputTo || FRunningLoops.empty()) return;
  auto* db = ObjectAs<TfrxDataBand>(Band);
  if (!db || !db->DataSet()) return;
  // Searched from the innermost loop outwards, so when nested loops share a dataset the running
  // one gets the record.
  for (auto it = FRunningLoops.rbegin(); it != FRunningLoops.rend(); ++it)
    if (it->DataSet == db->DataSet()) {
      it->RecNo = it->DataSet->RecNo();
      it->Page = FPreviewPages->CurPage();
      return;
    }
}

// Moves the running datasets back to the record last printed on the current page, and returns the
// steps so that StepForward can undo them. With the dataset on record 7 and record 5 printed last,
// it takes two steps. A loop that printed nothing on this page gives -1 and is left alone.
std::vector<TfrxEngine::TSteppedBack> TfrxEngine::StepBackToPrintedRecords(bool BlockCut) {
  std::vector<TSteppedBack> stepped;
  const Integer page = FPreviewPages->CurPage();
  for (const TRunningLoop& loop : FRunningLoops) {
    // When a block is cut, its rows are leaving the page, so the values noted by StartKeep count
    // instead of the latest ones.
    const Integer printed = BlockCut ? (loop.KeepPage == page ? loop.KeepRecNo : -1) : (loop.Page == page ? loop.RecNo : -1);
    if (printed < 0) continue;
    TfrxDataSet* ds = loop.DataSet;
    // At its end a dataset stands on its last record, which the band printed last.
    if (ds->Eof()) continue;
    const Integer steps = ds->RecNo() - printed;
    if (steps <= 0) continue;
    Integer done = 0;
    try {
      for (; done < steps; ++done) ds->Prior();
    } catch (const Exception&) {
      // A dataset that cannot move back: the footers show the record it stands on.
      for (; done > 0; --done) ds->Next();
      // The steps that did succeed have been undone, so this dataset must not get into the list,
      // or StepForward would move it too far.
      continue;
    }
    stepped.push_back({ds, steps});
  }
  return stepped;
}

void TfrxEngine::StepForward(const std::vector<TSteppedBack>& Steps) {
  // Undone in the opposite order of the steps back, because one dataset may occur in several
  // nested loops.
  for (auto it = Steps.rbegin(); it != Steps.rend(); ++it)
    for (Integer i = 0; i < it->Steps; ++i) it->DataSet->Next();
}
