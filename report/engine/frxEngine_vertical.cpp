// The report engine: vertical bands. A horizontal band that crosses vertical bands (a master
// band) is output as a row of cells: before the run the objects of the master band that lie
// within a vertical band are handed to it; when the master band is shown, the vertical data
// bands iterate their datasets from left to right and every vertical band record copies its
// cells of the master band into the master band at the current X. Cells that do not fit the
// page width go on the next prepared pages: the master band is then added once per vertical
// page, each time with that page's cells, at the same height.
#include <algorithm>
#include <memory>

#include "report/engine/frxEngine.h"

namespace {
bool IsFooterLike(const TfrxBand* B) { return B->Is<TfrxFooter>() || B->Is<TfrxGroupFooter>(); }

// Saves a flag, sets it and restores it when the scope ends (also on exceptions).
struct TFlagScope {
  TFlagScope(bool& F, bool V) : Flag(F), Saved(F) { Flag = V; }
  ~TFlagScope() { Flag = Saved; }
  bool& Flag;
  bool Saved;
};
}  // namespace

void TfrxEngine::GiveAwayToVerticalBands(TfrxBand* Band) {
  if (Band->Is<TfrxOverlay>()) return;
  TList* pageObjs = FPage->Objects();
  for (Integer v = 0; v < pageObjs->Count(); ++v) {
    auto* vband = ObjectAs<TfrxBand>(static_cast<TObject*>(pageObjs->Items(v)));
    if (!vband || !vband->Vertical()) continue;
    const Extended vLeft = vband->Left(), vRight = vband->Left() + vband->Width();
    TList* objs = Band->Objects();
    for (Integer i = 0; i < objs->Count();) {
      auto* c = static_cast<TfrxComponent*>(objs->Items(i));
      if (c->Left() >= vLeft - 1e-4 && c->Left() + c->Width() <= vRight + 1e-4) {
        c->SetParent(vband);  // leaves Band's list: the same index holds the next object
        c->SetOriginalBand(Band);
        c->SetLeft(c->Left() - vLeft);
        RunOf(Band).HasVBands = true;
        continue;
      }
      ++i;
    }
    // A template run before keeps the cells it gave away in the vertical band.
    if (!RunOf(Band).HasVBands) {
      TList* cells = vband->Objects();
      for (Integer i = 0; i < cells->Count(); ++i)
        if (static_cast<TfrxComponent*>(cells->Items(i))->OriginalBand() == Band) {
          RunOf(Band).HasVBands = true;
          break;
        }
    }
  }
}

void TfrxEngine::AddToVHeaderList(TfrxBand* Band) {
  if (!Band) return;
  bool reprint = false;
  if (auto* h = ObjectAs<TfrxHeader>(Band)) reprint = h->ReprintOnNewPage();
  if (auto* g = ObjectAs<TfrxGroupHeader>(Band)) reprint = g->ReprintOnNewPage();
  if (reprint) FVHeaderList->Add(Band);
}

void TfrxEngine::RunVBands(TfrxBand* Band) {
  FVMasterBand = Band;
  RunOf(Band).OriginalObjectsCount = Band->Objects()->Count();
  Band->SetAllowSplit(false);
  const Integer savePage = FPreviewPages->CurPage();
  FVHeaderList->Clear();
  FVPageList.clear();
  FVPageList.push_back(0);
  FCurVColumn = 0;
  try {
    RunVDataBands(FPage);
  } catch (...) {
    FPreviewPages->SetCurPage(savePage);
    throw;
  }
  FVPageList.push_back(Band->Objects()->Count());
  FPreviewPages->SetCurPage(savePage);
}

void TfrxEngine::RunVDataBands(TfrxComponent* Owner) {
  if (FReport->Terminated()) return;
  TList* subs = nullptr;
  if (auto* page = ObjectAs<TfrxReportPage>(Owner))
    subs = page->FVSubBands.get();
  else if (auto* b = ObjectAs<TfrxBand>(Owner))
    subs = b->FSubBands.get();
  if (!subs) return;
  for (Integer n = 0; n < subs->Count(); ++n) {
    auto* band = static_cast<TfrxDataBand*>(subs->Items(n));
    TfrxDataSet* ds = band->DataSet();
    if (!ds) continue;
    ds->First();
    // The band's state lives as long as the run: the reference holds through the loop.
    TBandRun& run = RunOf(band);
    run.LineN = 1;
    band->FLineThrough = 1;
    SetColumn(band, 1);
    FCurLine = run.LineN;
    FCurLineThrough = band->FLineThrough;
    ResetSuppressValues(band);
    bool first = true, shown = false;
    const Integer rowCount = std::max<Integer>(band->RowCount(), 0);
    while (!ds->Eof()) {
      if (first) {
        ShowBand(band->FHeader);
        AddToVHeaderList(band->FHeader);
      }
      if (band->FGroup) {
        if (first)
          ShowGroupHeaders(band, 0, true);
        else
          CheckGroups(band, 0, 0);
      }
      FCurLine = run.LineN;
      FCurLineThrough = band->FLineThrough;
      ShowBand(band);
      NotifyObjects(band);
      first = false;
      shown = true;
      ++run.LineN;
      ++band->FLineThrough;
      RunVDataBands(band);
      if (band->FooterAfterEach()) ShowBand(band->FFooter);
      ds->Next();
      if ((rowCount != 0 && rowCount < run.LineN) || FReport->Terminated()) break;
    }
    // Unlike the horizontal loop, the group footers close also a band without records.
    if (band->FGroup) ShowGroupFooters(band, 0);
    if (shown) {
      FVHeaderList->Remove(band->FHeader);
      if (!band->FooterAfterEach()) ShowBand(band->FFooter);
    }
    if (FReport->Terminated()) return;
  }
}

void TfrxEngine::ShowVBand(TfrxBand* Band) {
  // Outside a master band's run (a vertical band asked for by name) there is no row to fill.
  if (!FVMasterBand) return;
  const bool isData = Band->Is<TfrxDataBand>();
  if (isData) ++FCurVColumn;
  FCurBand = IsFooterLike(Band) ? Band : FVMasterBand;
  FReport->SetCurObject(Band->Name());
  Band->BeforePrint();
  DoBeforePrint(Band);
  if (Band->Visible()) {
    if (FCurX + Band->Width() > FPageWidth + 1e-4) {
      if (FPage->EndlessWidth()) {
        FPageWidth += Band->Width();
      } else {
        // The next prepared page when there is one (for the page number of the cells). A
        // missing one is not added here: the row may still move to a new page before it is
        // placed, which would leave an added page blank; the vertical pages add it.
        if (FPreviewPages->CurPage() + 1 < FPreviewPages->Count())
          FPreviewPages->SetCurPage(FPreviewPages->CurPage() + 1);
        FCurX = 0;
        FVPageList.push_back(FVMasterBand->Objects()->Count());
        // The repeated vertical headers open the new page (a copy: showing them may change
        // the list).
        std::vector<TfrxBand*> headers;
        for (Integer i = 0; i < FVHeaderList->Count(); ++i) headers.push_back(static_cast<TfrxBand*>(FVHeaderList->Items(i)));
        for (TfrxBand* h : headers) ShowBand(h);
        FCurBand = IsFooterLike(Band) ? Band : FVMasterBand;
      }
    }
    // The cells the master band gave to this band, in order; copies are appended to the
    // master band (the band's own list does not change meanwhile).
    TList* objs = Band->Objects();
    for (Integer i = 0; i < objs->Count(); ++i) {
      auto* c = ObjectAs<TfrxReportComponent>(static_cast<TObject*>(objs->Items(i)));
      if (!c || c->OriginalBand() != FVMasterBand) continue;
      FReport->SetCurObject(c->Name());
      c->BeforePrint();
      DoBeforePrint(c);
      c->GetData();
      Notify(c, c->OnAfterData());
      std::unique_ptr<TfrxComponent> copy(static_cast<TfrxComponent*>(c->ClassType()->Create(nullptr)));
      copy->Assign(c);
      copy->SetAliasName(c->AliasName());
      copy->SetOriginalComponent(c->OriginalComponent());
      copy->SetLeft(c->Left() + FCurX);
      copy.release()->SetParent(FVMasterBand);
      c->AfterPrint();
    }
    FCurX += Band->Width();
  }
  FReport->SetCurObject(Band->Name());
  DoAfterPrint(Band);
  Band->AfterPrint();
  if (isData) FAggregates->AddValue(FVMasterBand, FCurVColumn);
  if (IsFooterLike(Band)) FAggregates->Reset(Band);
}

void TfrxEngine::OutputVPages(TfrxBand* Band, Extended SavedX) {
  TList* objs = Band->Objects();
  std::vector<void*> aside;
  aside.reserve(static_cast<size_t>(objs->Count()));
  for (Integer i = 0; i < objs->Count(); ++i) aside.push_back(objs->Items(i));
  const Integer savePage = FPreviewPages->CurPage();
  const Extended saveY = FCurY;
  FPreviewPages->SetAddPageAction(apWriteOver);
  FVOutputStack.push_back(Band);
  // Closing vertical pages is no end of the page the rows flow down.
  const bool firstPage = FIsFirstPage;
  const Integer flowPage = FVFlowPage;
  FVFlowPage = savePage;
  // An open keep-together block stays where it is: the vertical pages are no page break for
  // it (NewPage would carry it over to the next vertical page).
  const bool keeping = FKeeping, keepHeader = FKeepHeader;
  TfrxBand* const keepBand = FKeepBand;
  const Extended keepCurY = FKeepCurY;
  FKeeping = false;
  FKeepBand = nullptr;
  // The column and the page geometry the rows go on with.
  const Integer column = FCurColumn;
  const Extended firstColumnY = FFirstColumnY, prevFooterHeight = FPrevFooterHeight;
  const auto restore = [&] {
    FCurColumn = column;
    FFirstColumnY = firstColumnY;
    FPrevFooterHeight = prevFooterHeight;
    FKeeping = keeping;
    FKeepHeader = keepHeader;
    FKeepBand = keepBand;
    FKeepCurY = keepCurY;
    FIsFirstPage = firstPage;
    FVFlowPage = flowPage;
    objs->Clear();
    for (void* p : aside) objs->Add(p);
    FPreviewPages->SetCurPage(savePage);
    FCurY = saveY;
    FCurX = SavedX;
    FPreviewPages->SetAddPageAction(apAdd);
    FVOutputStack.pop_back();
  };
  try {
    const size_t pairs = FVPageList.size() > 0 ? FVPageList.size() - 1 : 0;
    for (size_t i = 0; i < pairs; ++i) {
      const size_t start = static_cast<size_t>(std::clamp<Integer>(FVPageList[i], 0, static_cast<Integer>(aside.size())));
      const size_t end = static_cast<size_t>(std::clamp<Integer>(FVPageList[i + 1], 0, static_cast<Integer>(aside.size())));
      objs->Clear();
      for (size_t k = start; k < end; ++k) objs->Add(aside[k]);
      FPreviewPages->AddObject(Band);
      if (pairs == 1) break;
      // The next vertical page is the next prepared page (written over when it exists); the
      // last one is closed with its page footer. Repeated data headers stay off these pages,
      // and no column footer lands in the middle of a page.
      TFlagScope noColumnFooter(FVPageBreak, true);
      if (i + 1 < pairs) {
        TFlagScope noHeaders(FDontShowHeaders, true);
        TFlagScope notInHeaders(FCallFromAddPage, false);
        TFlagScope notInPageHeader(FCallFromPHeader, false);
        NewPage();
      } else {
        EndPage();
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
