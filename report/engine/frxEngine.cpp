// The report engine: the run as a whole, dialog pages, report pages, starting and ending
// prepared pages, page and column breaks and the space computations.
#include "report/engine/frxEngine.h"

#include <chrono>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxRes.h"

// Runs a report from start to end: checks the template, shows the dialog pages, then builds the
// prepared pages in one pass or two. Control goes from Run through RunReportPages and
// RunReportPage to DoBuildReportPage, which starts a page, prints its bands and ends it. At a
// break, NewPage and NewColumn print the footers, repeat the headers from FHeaderList and carry
// over a block that is being kept together. The methods share the output position (FCurX, FCurY,
// FCurColumn) and flags such as FIsLastPage and FCallFromEndPage, so Initialize must reset them
// before a pass.
FENWIC_IMPLEMENT_CLASS(TfrxEngine, TfrxCustomEngine)

namespace {
// Paper sizes and margins are multiplied by this to get the engine's coordinates; NewPage divides
// by it to go back.
constexpr Extended c = fr01cm;

// CheckPage needs this beside its test for <= 0, because a NaN compares false with everything and
// would pass that test.
bool IsFinite(Extended X) { return std::isfinite(static_cast<double>(X)); }
}  // namespace

TfrxCustomEngine* frxCreateEngine(TfrxReport* AReport) { return new TfrxEngine(AReport); }

// ---------------------------------------------------------------------------------------
// Header list

void TfrxHeaderList::AddItem(TfrxBand* ABand, Extended ALeft, bool AInKeepList) {
  // ABand may be null: StartReportPage adds the title and header without testing them, and the
  // loops over the list skip entries without a band.
  auto item = std::make_unique<TfrxHeaderListItem>();
  item->Band = ABand;
  item->Left = ALeft;
  item->IsInKeepList = AInKeepList;
  FList.push_back(std::move(item));
}

void TfrxHeaderList::RemoveItem(TfrxBand* ABand) {
  // Removes the first match and returns at once, since erase invalidates the iterator. A band that
  // is not in the list changes nothing, but a null ABand would match an entry whose band is null,
  // so StartReportPage tests the title first.
  for (auto it = FList.begin(); it != FList.end(); ++it)
    if ((*it)->Band == ABand) {
      FList.erase(it);
      return;
    }
}

// ---------------------------------------------------------------------------------------
// Engine

TfrxEngine::TfrxEngine(TfrxReport* AReport) : TfrxCustomEngine(AReport) {
  FAggregates = std::make_unique<TfrxAggregateList>(AReport);
  FHeaderList = std::make_unique<TfrxHeaderList>();
  FVHeaderList = std::make_unique<TList>();
}

TfrxEngine::~TfrxEngine() = default;

bool TfrxEngine::IsEndlessHeight() const { return FPage && FPage->EndlessHeight(); }

// On an endless page the height follows the output: FCurY 500 with footers of 30 gives 530, and
// more after the next band.
Extended TfrxEngine::GetPageHeight() { return IsEndlessHeight() ? FooterHeight() + FCurY : FPageHeight; }

Variant TfrxEngine::GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) {
  return FAggregates->GetValue(FCurBand, FCurVColumn, Name, Expression, Band, Flags);
}

void TfrxEngine::Notify(TObject* Obj, const String& Handler) {
  // Most objects have no handler: nothing to trim.
  if (Handler.empty() || Trim(Handler).empty()) return;
  FReport->DoNotifyEvent(Obj, Handler);
}

void TfrxEngine::DoBeforePrint(TfrxReportComponent* C) { FReport->DoBeforePrint(C); }

void TfrxEngine::DoAfterPrint(TfrxReportComponent* C) { FReport->DoAfterPrint(C); }

void TfrxEngine::ProcessMessages() {
  if (FReport->EngineOptions()->EnableThreadSafe() || !Application) return;
  const Int64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
  // FMessagesAt is -1 at the start of a run, so the first call goes through; later calls within
  // kMessagesInterval milliseconds return here. The steady clock keeps this right when the system
  // time is changed.
  if (FMessagesAt >= 0 && now - FMessagesAt < kMessagesInterval) return;
  FMessagesAt = now;
  Application->ProcessMessages();
}

// ---------------------------------------------------------------------------------------
// Run

bool TfrxEngine::Run() {
  // Returns true when the dialogs let the report run, false when Initialize found errors or a
  // dialog was cancelled. The stop handler still runs after a cancelled dialog, but not after a
  // failed Initialize, because the start handler has not run then.
  FMessagesAt = -1;
  if (!Initialize()) {
    Finalize();
    return false;
  }
  bool result = false;
  try {
    try {
      FReport->DataSets()->Initialize();
      FReport->SetCurObject(FReport->Name());
      Notify(FReport, FReport->OnStartReport());
      if (RunDialogs()) {
        result = true;
        for (Integer i = 0; i < FReport->PagesCount(); ++i)
          if (auto* page = ObjectAs<TfrxReportPage>(FReport->Pages(i))) {
            FPage = page;
            FPreviewPages->AddSourcePage(page);
            FAggregates->AddItems(page);
          }
        // With a single pass the first pass is already the final one; with DoublePass the flag
        // turns true just before the second RunReportPages.
        FFinalPass = !FReport->EngineOptions()->DoublePass();
        FFirstPassNoData.clear();
        FFirstPassNoAggregates = false;
        if (!FFinalPass) FindFirstPassNoData();
        FBandObjects.clear();
        FLastPlanBand = nullptr;
        FLastPlan = nullptr;
        FNoHandlers = !FReport->OnBeforePrint && !FReport->OnAfterPrint && ScriptHasNoCode(FReport);
        FTotalPages = 0;
        FPreviewPages->BeginPass();
        // Takes the aggregates out of their pause when the first pass throws; without it they
        // would stay paused after the failed run.
        struct TResume {
          TfrxAggregateList* List;
          ~TResume() { List->SetPaused(false); }
        } resume{FAggregates.get()};
        FAggregates->SetPaused(!FFinalPass && FFirstPassNoAggregates);
        RunReportPages();
        FAggregates->SetPaused(false);
        // The page count must be read before the first pass's pages are cleared, and it becomes
        // FTotalPages, which is 0 all through the first pass. The aggregate values are cleared
        // too, or the second pass would add the same records on top of them.
        if (FReport->EngineOptions()->DoublePass()) {
          FTotalPages = FPreviewPages->Count();
          FPreviewPages->SetCurPage(FPreviewPages->Count() - 1);
          FPreviewPages->ClearFirstPassPages();
          FAggregates->ClearValues();
          FFinalPass = true;
          RunReportPages();
        }
      }
    } catch (...) {
      // The stop handler runs on every way out; the first exception is the one reported.
      const String cur = FReport->CurObject();
      try {
        Notify(FReport, FReport->OnStopReport());
      } catch (...) {
      }
      // Puts back the object that was current when the run failed, whatever the stop handler has
      // set.
      FReport->SetCurObject(cur);
      throw;
    }
    // An exception from the stop handler itself goes to the outer catch, so Finalize still runs.
    Notify(FReport, FReport->OnStopReport());
  } catch (...) {
    try {
      Finalize();
    } catch (...) {
    }
    throw;
  }
  Finalize();
  return result;
}

// Resets the state of an earlier run, then checks the template. The result is true when the
// report's error list is empty; the list is not emptied here, so entries made before this call
// count as well.
bool TfrxEngine::Initialize() {
  FPreviewPages = FReport->PreviewPages();
  FPrevFooterHeight = 0;
  FPreviewPages->Initialize();
  FPreviewPages->SetAddPageAction(apAdd);
  FStartDate = Date();
  FStartTime = Time();
  FRunning = true;
  FKeeping = false;
  FKeepBand = nullptr;
  FKeepHeader = false;
  FKeepFooter = false;
  FCurVColumn = 0;
  FOutputTo = nullptr;
  FAggregates->Clear();
  // A second run of the same report lays out like the first.
  FTitlePrinted = false;
  FCallFromAddPage = FCallFromPHeader = FCallFromEndPage = false;
  FDontShowHeaders = false;
  FStartNewPageBand = FLastBandOnPage = nullptr;
  FCurBand = nullptr;
  FVMasterBand = nullptr;
  FHeaderList->Clear();
  FVHeaderList->Clear();
  FHBandNamesTree.clear();
  FRunningLoops.clear();
  FOutlinedBands.clear();
  FBreakDepth = 0;
  FVOutputStack.clear();
  FVPageBreak = false;
  // No page has index -1, so EndPageBands finds no flow page until a vertical break sets one.
  FVFlowPage = -1;
  FVPageList.clear();
  FFooterBands = TFooterBands();
  FBandObjects.clear();
  FLastPlanBand = nullptr;
  FLastPlan = nullptr;
  ClearBandRuns();
  FNoHandlers = false;

  TStringList* errors = FReport->Errors();
  for (Integer i = 0; i < FReport->PagesCount(); ++i)
    if (auto* page = ObjectAs<TfrxReportPage>(FReport->Pages(i))) {
      // PrepareBandLists takes no page argument, so FPage has to point at the page first.
      FPage = page;
      CheckPage(page);
      PrepareBandLists(false);
      PrepareBandLists(true);
    }

  TfrxDataSet* reportDS = FReport->DataSet();
  for (Integer i = 0; i < FReport->PagesCount(); ++i) {
    auto* page = ObjectAs<TfrxReportPage>(FReport->Pages(i));
    if (!page) continue;
    // The report and page loops each call First and then Next up to Eof. Sharing one dataset, the
    // inner loop would run it to the end and the outer loop would stop after its first record.
    if (reportDS && reportDS == page->DataSet()) {
      errors->Add(u"Cannot use the same dataset for Report.DataSet and Page.DataSet");
      break;
    }
    for (Integer j = 0; j < page->FSubBands->Count(); ++j) {
      auto* band = static_cast<TfrxDataBand*>(page->FSubBands->Items(j));
      TfrxDataSet* ds = band->DataSet();
      // Bands without a dataset are passed over, so the comparisons below cannot match two nulls.
      if (!ds) continue;
      if (ds == reportDS) {
        errors->Add(u"Cannot use the same dataset for Report.DataSet and Band.DataSet");
        break;
      }
      if (ds == page->DataSet()) {
        errors->Add(u"Cannot use the same dataset for Page.DataSet and Band.DataSet");
        break;
      }
    }
  }
  return errors->Count() == 0;
}

void TfrxEngine::CheckPage(TfrxReportPage* Page) {
  TStringList* errors = FReport->Errors();
  // Subreport pages and hidden pages never reach StartReportPage, so their paper size and columns
  // are not checked.
  if (Page->IsSubReport() || !Page->Visible()) return;
  // A paper height of 297 with margins of 10 and 10 leaves 277, times c.
  const Extended h = (Page->PaperHeight() - Page->TopMargin() - Page->BottomMargin()) * c;
  const Extended w = (Page->PaperWidth() - Page->LeftMargin() - Page->RightMargin()) * c;
  // A page without printable area would add pages without end.
  if (!IsFinite(h) || !IsFinite(w) || h <= 0 || w <= 0) errors->Add(GetResourceTable()->Get(u"enPageSize") + u" " + Page->Name());
  // The first column needs no position, as output starts at 0. With three columns the entries at
  // index 1 and 2 are checked, the ones StartNextColumn will read; the first bad one ends the
  // loop, so a page gets one such error.
  if (Page->Columns() > 1)
    for (Integer i = 1; i < Page->Columns(); ++i) {
      Extended x = 0;
      const bool ok = i < Page->ColumnPositions()->Count() && IsNumberText(Page->ColumnPositions()->Strings(i));
      if (ok) x = TextToNumber(Page->ColumnPositions()->Strings(i));
      if (!ok || !IsFinite(x)) {
        errors->Add(GetResourceTable()->Get(u"enColumnPos") + u" " + Page->Name());
        break;
      }
    }
  TList* all = Page->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* obj = static_cast<TfrxComponent*>(all->Items(i));
    if (obj->Width() < 0 || obj->Height() < 0) errors->Add(GetResourceTable()->Get(u"enBadSize") + u" " + obj->Name());
    // As many columns as a page may have at most (a damaged template's millions of columns
    // would run one record per column).
    if (auto* db = ObjectAs<TfrxDataBand>(obj); db && db->Columns() > 1000)
      errors->Add(GetResourceTable()->Get(u"enBadColumns") + u" " + obj->Name());
  }
}

void TfrxEngine::Finalize() {
  // The report may reload its template after the run: no reference into it is kept.
  auto forget = [this] {
    FPreviewPages->Finish();
    FRunning = false;
    FPage = nullptr;
    FCurBand = FKeepBand = FLastBandOnPage = FStartNewPageBand = FVMasterBand = nullptr;
    FHeaderList->Clear();
    FVHeaderList->Clear();
    FOutlinedBands.clear();
    FRunningLoops.clear();
    FFirstPassNoData.clear();
    FFirstPassFetched.clear();
    FFooterBands = TFooterBands();
    FBandObjects.clear();
    FLastPlanBand = nullptr;
    FLastPlan = nullptr;
    ClearBandRuns();
  };
  // The references are dropped whether or not the datasets finalize without an exception, so the
  // engine is not left marked as running.
  try {
    FReport->DataSets()->Finalize();
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

bool TfrxEngine::RunDialogs() {
  if (!Trim(FReport->OnRunDialogs()).empty()) {
    // The parameter starts as true, so a handler that does not touch it lets the report run. This
    // event replaces the loop over the dialog pages below.
    Variant params = VarArrayOf({Variant(true)});
    FReport->DoParamEvent(FReport->OnRunDialogs(), params);
    return params[0].AsBoolean();
  }
  for (Integer i = 0; i < FReport->PagesCount(); ++i) {
    auto* page = ObjectAs<TfrxDialogPage>(FReport->Pages(i));
    if (!page || !page->Visible()) continue;
    // Without a window (no user interface) the page holds no controls either.
    TForm* form = page->DialogForm();
    if (!form) continue;
    form->SetBorderStyle(page->BorderStyle());
    // A form without controls is not shown, so it cannot cancel the run either.
    if (form->ControlCount() == 0) continue;
    if (OnRunDialog)
      OnRunDialog(page);
    else
      page->ShowModal();
    // Just mrCancel stops the report; any other result goes on to the next dialog page. This holds
    // for OnRunDialog too, so its handler must leave its answer in the page's ModalResult.
    if (page->ModalResult() == mrCancel) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Report pages

void TfrxEngine::RunReportPages() {
  // StartReportPage reads this flag to record which prepared page is the first one of the pass.
  // With a report dataset the whole list of pages runs once per record, and the flag stays false
  // from the second record on.
  FFirstReportPage = true;
  auto runPages = [this] {
    for (Integer i = 0; i < FReport->PagesCount(); ++i) {
      auto* page = ObjectAs<TfrxReportPage>(FReport->Pages(i));
      if (!page) continue;
      FPage = page;
      if (!page->IsSubReport() && page->Visible()) RunReportPage(page);
      if (FReport->Terminated()) return;
      FFirstReportPage = false;
    }
  };
  if (TfrxDataSet* ds = FReport->DataSet()) {
    ds->First();
    while (!ds->Eof()) {
      if (FReport->Terminated()) break;
      runPages();
      ds->Next();
    }
  } else {
    runPages();
  }
}

void TfrxEngine::RunReportPage(TfrxReportPage* Page) {
  FPage = Page;
  // A subreport page starts no prepared page of its own here and its page handlers are not called;
  // just its data bands run.
  if (Page->IsSubReport()) {
    RunDataBands(Page);
    return;
  }
  FIsFirstBand = true;
  FReport->SetCurObject(Page->Name());
  Notify(Page, Page->OnBeforePrint());
  // A page dataset takes precedence over PageCount: with 3 records and a PageCount of 2 the page
  // is built 3 times. An empty dataset builds nothing, yet both page handlers still run.
  if (TfrxDataSet* ds = Page->DataSet()) {
    ds->First();
    while (!ds->Eof() && !FReport->Terminated()) {
      DoBuildReportPage();
      ds->Next();
    }
  } else {
    for (Integer i = 0; i < Page->PageCount(); ++i) {
      if (FReport->Terminated()) break;
      DoBuildReportPage();
    }
  }
  FReport->SetCurObject(Page->Name());
  Notify(Page, Page->OnAfterPrint());
}

void TfrxEngine::DoBuildReportPage() {
  // Returning before StartReportPage leaves out the whole page, with its title, headers and
  // footers.
  if (!FReport->EngineOptions()->PrintIfEmpty() && !HasDetailRecords(FPage, false)) return;
  StartReportPage();
  ShowPageObjects();
  // A handler set on the report comes first, then the page's script handler; in both cases the
  // data bands are not run from here.
  if (FReport->OnManualBuild) {
    FReport->OnManualBuild(FPage);
  } else if (!Trim(FPage->OnManualBuild()).empty()) {
    FReport->SetCurObject(FPage->Name());
    Notify(FPage, FPage->OnManualBuild());
  } else {
    RunDataBands(FPage);
  }
  // Set just around this last EndPage. Breaks during the data bands end their pages with the flag
  // false, which keeps the report summary off those pages.
  FIsLastPage = true;
  if (FPage->EndlessHeight() || FPage->EndlessWidth()) {
    const Extended width = FPage->EndlessWidth()
                               ? FPage->LeftMargin() * c + FPageWidth + FPage->RightMargin() * c
                               : FPage->PaperWidth() * c;
    Extended height;
    if (FPage->EndlessHeight()) {
      // The height is fixed from what has been printed so far. A summary printed in EndPage makes
      // the page longer, so EndPageBands updates the dimensions again.
      FPageHeight = FooterHeight() + FCurY;
      height = PageHeight() + FPage->TopMargin() * c + FPage->BottomMargin() * c;
    } else {
      height = FPage->PaperHeight() * c;
    }
    if (auto* pp = ObjectAs<TfrxPreviewPages>(FPreviewPages)) pp->UpdatePageDimensions(FPage, width, height);
  }
  EndPage();
  FIsLastPage = false;
}

void TfrxEngine::ShowPageObjects() {
  // Objects lying directly on the page are gathered in a temporary band so that ShowBand can print
  // them like the contents of any band.
  auto band = std::make_unique<TfrxNullBand>(nullptr);
  TList* objs = FPage->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* obj = static_cast<TfrxComponent*>(objs->Items(i));
    if (!obj->Is<TfrxBand>()) band->Objects()->Add(obj);
  }
  if (band->Objects()->Count() == 0) return;
  const Extended saveY = FCurY;
  try {
    band->SetWidth(FPageWidth);
    band->SetHeight(PageHeight());
    band->AlignChildren();
    ShowBand(band.get());
  } catch (...) {
    FCurY = saveY;
    band->Objects()->Clear();
    if (FCurBand == band.get()) FCurBand = nullptr;
    throw;
  }
  // The page's objects take no space from the bands, so the position goes back. The list is
  // emptied and FCurBand cleared because the temporary band is destroyed on return; the catch
  // block does the same.
  FCurY = saveY;
  band->Objects()->Clear();
  if (FCurBand == band.get()) FCurBand = nullptr;
}

// ---------------------------------------------------------------------------------------
// Pages

void TfrxEngine::StartReportPage() {
  TfrxBand* title = FPage->FindBand(TfrxReportTitle::StaticClass());
  TfrxBand* header = FPage->FindBand(TfrxPageHeader::StaticClass());
  FHeaderList->Clear();
  // The list order is the print order in AddPageWithHeaders.
  if (FPage->TitleBeforeHeader()) {
    FHeaderList->AddItem(title, 0, false);
    FHeaderList->AddItem(header, 0, false);
  } else {
    FHeaderList->AddItem(header, 0, false);
    FHeaderList->AddItem(title, 0, false);
  }
  FPageHeight = FPage->PaperHeight() * c - FPage->TopMargin() * c - FPage->BottomMargin() * c;
  FPageWidth = FPage->PaperWidth() * c - FPage->LeftMargin() * c - FPage->RightMargin() * c;
  FCurX = 0;
  FCurY = 0;
  FCurColumn = 1;
  FPageCurX = 0;
  FVMasterBand = nullptr;
  FIsFirstPage = true;
  FIsLastPage = false;
  FPreviewPages->Outline()->LevelRoot();
  if (FPage->ResetPageNumbers()) FPreviewPages->ResetLogicalPageNumber();
  // Continues under the last output of the previous page. No page is added, so no headers are
  // repeated, and the title is shown directly after being taken off the list.
  if (FPreviewPages->Count() > 0 && FPage->PrintOnPreviousPage()) {
    FPreviewPages->SetCurPage(FPreviewPages->Count() - 1);
    FCurY = FPreviewPages->GetLastY(0);
    if (title) FHeaderList->RemoveItem(title);
    ShowBand(TfrxReportTitle::StaticClass());
  } else {
    AddPageWithHeaders();
  }
  if (FFirstReportPage) FPreviewPages->SetFirstPage(FPreviewPages->CurPage());
  // Taken before the column header is shown, because StartNextColumn prints that header again from
  // the list. With 80 used so far and a column header of 20, the second column starts its header
  // at 80 and its data at 100, level with the first.
  FFirstColumnY = FCurY;
  ShowBand(TfrxColumnHeader::StaticClass());
  // Listed after it was shown, so that it is not printed twice on this page but is repeated on
  // later pages and columns. The title leaves the list for the opposite reason.
  FHeaderList->AddItem(FPage->FindBand(TfrxColumnHeader::StaticClass()), 0, false);
  if (title) FHeaderList->RemoveItem(title);
  AddPageOutline();
}

void TfrxEngine::AddPageOutline() {
  if (FPage->OutlineText().empty()) return;
  FPreviewPages->Outline()->LevelRoot();
  FReport->SetCurObject(FPage->Name());
  const String text = VarToStr(FReport->Calc(FPage->OutlineText()));
  FPreviewPages->Outline()->AddItem(text, 0);
}

void TfrxEngine::AddPageWithHeaders() {
  FPrevFooterHeight = 0;
  FPreviewPages->AddPage(FPage);
  FCurY = 0;
  // An overlay that is not on top is output before the headers, and FCurY goes back to 0 so that
  // it takes no space. EndPageBands outputs the other kind.
  if (auto* overlay = ObjectAs<TfrxOverlay>(FPage->FindBand(TfrxOverlay::StaticClass())))
    if (!overlay->PrintOnTop()) {
      ShowBand(overlay);
      FCurY = 0;
    }
  const Extended saveX = FCurX;
  FFirstColumnY = 0;
  for (Integer i = 0; i < FHeaderList->Count(); ++i) {
    TfrxHeaderListItem* item = FHeaderList->Items(i);
    FCurX = item->Left;
    TfrxBand* band = item->Band;
    if (!band || band == FStartNewPageBand) continue;
    // A page header kept off the first page may still let its child band print in its place.
    if (FIsFirstPage)
      if (auto* ph = ObjectAs<TfrxPageHeader>(band); ph && !ph->PrintOnFirstPage()) {
        if (!ph->PrintChildIfInvisible()) continue;
        band = ph->Child();
      }
    if (!band) continue;
    const bool isHeader = band->Is<TfrxHeader>();
    // These headers belong to the block being kept, which NewPage pastes below the repeated
    // headers; printed here as well, they would appear twice.
    if (((isHeader && FKeepHeader) || item->IsInKeepList) && !FKeepFooter) continue;
    // FLastBandOnPage is the band that was current at the break, so a header that caused the break
    // itself is not repeated before it prints.
    if (isHeader && (FDontShowHeaders || band == FLastBandOnPage)) continue;
    if (band->Is<TfrxGroupHeader>() && FDontShowHeaders) continue;

    band->SetOverflow(true);
    const Integer saveLine = FCurLine, saveLineThrough = FCurLineThrough;
    // A repeated header shows the line numbers it had when it was first printed; the running
    // numbers come back in restore.
    FCurLine = RunOf(band).LineN;
    FCurLineThrough = band->FLineThrough;
    // While this is set, NewPage and NewColumn throw instead of breaking.
    FCallFromAddPage = true;
    FCallFromPHeader = band->Is<TfrxPageHeader>();
    // The title prints once. The entry is emptied, not removed, because the loop goes through the
    // list by index.
    if (band->Is<TfrxReportTitle>()) item->Band = nullptr;
    auto restore = [&] {
      FCallFromPHeader = false;
      FCallFromAddPage = false;
      band->SetOverflow(false);
      FCurLine = saveLine;
      FCurLineThrough = saveLineThrough;
    };
    try {
      ShowBand(band);
      // Later columns of this page start below the page header at its stretched height, or at 0
      // when none was printed.
      if (band->Is<TfrxPageHeader>()) FFirstColumnY = RunOf(band).StretchedHeight;
      if (FIsFirstBand && band->Is<TfrxReportTitle>()) FTitlePrinted = true;
    } catch (...) {
      restore();
      throw;
    }
    restore();
  }
  FCurX = saveX;
}

void TfrxEngine::OutputColumnFooter() {
  TfrxBand* band = FPage->FindBand(TfrxColumnFooter::StaticClass());
  if (!band || FVPageBreak) return;
  try {
    PrepareBand(band);
    if (band->Visible()) {
      band->SetLeft(FCurX - FPageCurX);
      band->SetTop(FCurY);
      FPreviewPages->AddObject(band);
      FCurY += band->Height();
    }
  } catch (...) {
    FinishBandOnError(band);
    throw;
  }
  FinishBand(band);
  // The totals start afresh for the next column, also when the footer was invisible.
  FAggregates->Reset(band);
}

void TfrxEngine::OutputPageEdgeBand(TfrxBand* Band) {
  bool skipped = false;
  try {
    PrepareBand(Band);
    if (Band->Visible()) {
      Band->SetLeft(0);
      Band->SetTop(FCurY);
      auto* pf = ObjectAs<TfrxPageFooter>(Band);
      // FCallFromEndPage is set while the summary prints. If the summary breaks onto another page,
      // the page it leaves is not really the last, so PrintOnLastPage does not suppress its
      // footer.
      if (pf && ((FIsFirstPage && !pf->PrintOnFirstPage()) ||
                 (FIsLastPage && !pf->PrintOnLastPage() && !FCallFromEndPage))) {
        skipped = true;
      } else {
        // A band that is already on the page is not added again, but its height still counts in
        // FCurY.
        if (!FPreviewPages->BandExists(Band)) FPreviewPages->AddObject(Band);
        FCurY += Band->Height();
      }
    }
  } catch (...) {
    FinishBandOnError(Band);
    throw;
  }
  FinishBand(Band);
  // The footer of a vertical page shows the totals so far; they run on to the page's end.
  if (!skipped && !FVPageBreak) FAggregates->Reset(Band);
}

template <class F>
void TfrxEngine::WithPrintedRecords(bool BlockCut, F&& Output) {
  // Moves the datasets back for the time of Output, then forward again, also when Output throws.
  // In that case an error while stepping forward is dropped in favour of the first exception.
  const std::vector<TSteppedBack> stepped = StepBackToPrintedRecords(BlockCut);
  if (stepped.empty()) {
    Output();
    return;
  }
  try {
    Output();
  } catch (...) {
    try {
      StepForward(stepped);
    } catch (...) {
    }
    throw;
  }
  StepForward(stepped);
}

void TfrxEngine::EndPage() {
  // The footers show the page's own last records; a keep-together block being moved to the
  // next page (NewPage cut it already) takes its records with it.
  WithPrintedRecords(FKeeping, [this] { EndPageBands(); });
}

void TfrxEngine::EndPageBands() {
  // A break inside the summary comes back here with the flag set; the column footer was already
  // printed before the summary began.
  if (!FCallFromEndPage) OutputColumnFooter();
  if (!FIsLastPage) {
    FCurX = FPageCurX;
    FCurColumn = 1;
  }
  if (FIsLastPage && !FCallFromEndPage) {
    // Keeps a page break inside the summary from starting the summary a second time.
    FCallFromEndPage = true;
    try {
      ShowBand(TfrxReportSummary::StaticClass());
      if (FPage->FindBand(TfrxReportSummary::StaticClass()) && FPage->EndlessHeight())
        if (auto* pp = ObjectAs<TfrxPreviewPages>(FPreviewPages))
          pp->UpdatePageDimensions(FPage, FPage->LeftMargin() * c + FPageWidth + FPage->RightMargin() * c,
                                   PageHeight() + FPage->TopMargin() * c + FPage->BottomMargin() * c);
    } catch (...) {
      FCallFromEndPage = false;
      throw;
    }
    FCallFromEndPage = false;
  }
  // A vertical page break on the page the rows flow down: its footers come at its real end.
  const bool flowPage = FVPageBreak && FPreviewPages->CurPage() == FVFlowPage;
  if (TfrxBand* pf = flowPage ? nullptr : FPage->FindBand(TfrxPageFooter::StaticClass())) {
    // The footer goes to the bottom edge: a page of 1000 with a footer of 30 puts it at 970.
    FCurY = PageHeight() - pf->Height();
    // Remembered for a next report page that prints on this same page: it calls no
    // AddPageWithHeaders, which would reset the value, so FreeSpace keeps clear of the footer
    // already printed.
    FPrevFooterHeight =
        FIsLastPage && static_cast<TfrxPageFooter*>(pf)->PrintOnLastPage() && !FCallFromEndPage ? pf->Height() : 0;
    OutputPageEdgeBand(pf);
  }
  if (auto* overlay = ObjectAs<TfrxOverlay>(flowPage ? nullptr : FPage->FindBand(TfrxOverlay::StaticClass())))
    if (overlay->PrintOnTop()) {
      FCurY = 0;
      OutputPageEdgeBand(overlay);
    }
  FIsFirstPage = false;
}

namespace {
// Counts the nesting of page and column breaks for the time of one call.
struct TBreakDepth {
  // The destructor counts down again when the break throws, so the depth stays right.
  explicit TBreakDepth(Integer& D) : Depth(D) { ++Depth; }
  ~TBreakDepth() { --Depth; }
  Integer& Depth;
};
}  // namespace

// Ends the current page and starts the next one. A kept block is cut before the footers print and
// pasted under the new page's headers, so the order of cut, EndPage, AddPageWithHeaders and paste
// matters.
void TfrxEngine::NewPage() {
  // A break asked for while the repeated headers of a new page are being output would start
  // the next page from within this one, without end.
  if (FCallFromAddPage) throw Exception(GetResourceTable()->Get(u"enBreakInHeaders"));
  TBreakDepth depth(FBreakDepth);
  // The block's height so far plus the next band is compared with an empty page. From 200 to 900
  // with a band of 150 it needs 850, which fits into 1000 less footers of 30, so it moves; from 50
  // it would need 1000 and stays.
  if (FKeepBand && FCurY - FKeepCurY + FKeepBand->Height() > PageHeight() - FooterHeight()) {
    // The block cannot fit an empty page either: it stays where it is.
    FKeeping = false;
    FAggregates->EndKeep();
  }
  TfrxBand* restoreHeader = nullptr;
  if (FKeeping) {
    // The kept band's values leave the totals before the old page's footers print and are added
    // again after the paste, so they count on the new page.
    if (FKeepFooter) FAggregates->DeleteValue(FKeepBand);
    FPreviewPages->CutObjects(FKeepPosition);
    // A changed last position means the cut really took something away. The data band's header is
    // then off the list while the new page is made, and goes back on it afterwards for later
    // pages.
    if (std::fabs(static_cast<double>(FPreviewPages->GetLastY(0) - FCurY)) >= 1e-4 && FCurBand &&
        FCurBand->Is<TfrxDataBand>()) {
      restoreHeader = FCurBand->FHeader;
      RemoveFromHeaderList(restoreHeader);
    }
  }
  // Must be set before AddPageWithHeaders, which skips this band among the repeated headers.
  FLastBandOnPage = FCurBand;
  EndPage();
  if (FPage->EndlessHeight()) {
    const Integer last = FPreviewPages->Count() - 1;
    if (TfrxReportPage* p = FPreviewPages->GetPage(last)) {
      p->SetPaperWidth(FPageWidth / c + FPage->LeftMargin() + FPage->RightMargin());
      p->SetPaperHeight((FooterHeight() + FCurY) / c + FPage->TopMargin() + FPage->BottomMargin());
      p->SetPaperSize(256);
      FPreviewPages->ModifyPage(last, p);
    }
  }
  // Noted before the current page changes. A loop whose record and page still equal those saved at
  // the start of the block has printed nothing in it, so its record stays with the ended page.
  const Integer endedPage = FPreviewPages->CurPage();
  AddPageWithHeaders();
  FLastBandOnPage = nullptr;
  if (FKeeping) {
    // The records the block printed are on the new page now.
    for (TRunningLoop& loop : FRunningLoops)
      if (loop.Page == endedPage && !(loop.RecNo == loop.KeepRecNo && loop.Page == loop.KeepPage))
        loop.Page = FPreviewPages->CurPage();
    FAggregates->EndKeep();
    // The headers' end is both the paste position and the shift for outline entries and anchors,
    // so FCurY may move on only after all three. With headers of 80 and a block 150 high, FCurY
    // ends at 230.
    FPreviewPages->PasteObjects(0, FCurY);
    FPreviewPages->Outline()->ShiftItems(FKeepOutline, frxRound(FCurY));
    FPreviewPages->ShiftAnchors(FKeepAnchor, frxRound(FCurY));
    FCurY = FPreviewPages->GetLastY(0);
    if (FKeepFooter) FAggregates->AddValue(FKeepBand);
    AddToHeaderList(restoreHeader);
  }
  // The block has had its move; a later break does not cut it again unless a new keep begins.
  FKeeping = false;
  FKeepHeader = false;
  FKeepCurY = 0;
  // A vertical page continues a page that has its entry already.
  if (!FVPageBreak) AddPageOutline();
}

void TfrxEngine::NewColumn() {
  if (FCallFromAddPage) throw Exception(GetResourceTable()->Get(u"enBreakInHeaders"));
  // After the last column a new page starts; with one column this is the case at once.
  if (FCurColumn >= FPage->Columns()) {
    NewPage();
    return;
  }
  TBreakDepth depth(FBreakDepth);
  if (FKeeping) {
    if (FKeepFooter) FAggregates->DeleteValue(FKeepBand);
    FPreviewPages->CutObjects(FKeepPosition);
    // Goes back to the end of what remains in the column, so the column footer follows directly on
    // it.
    FCurY = FPreviewPages->GetLastY(0);
  }
  FLastBandOnPage = FCurBand;
  WithPrintedRecords(FKeeping, [this] { OutputColumnFooter(); });
  StartNextColumn();
  FLastBandOnPage = nullptr;
  if (FKeeping) {
    FAggregates->EndKeep();
    FPreviewPages->PasteObjects(FCurX, FCurY);
    FPreviewPages->Outline()->ShiftItems(FKeepOutline, frxRound(FCurY));
    FPreviewPages->ShiftAnchors(FKeepAnchor, frxRound(FCurY));
    FCurY = FPreviewPages->GetLastY(FCurX);
    if (FKeepFooter) FAggregates->AddValue(FKeepBand);
  }
  FKeeping = false;
  FKeepHeader = false;
}

Extended TfrxEngine::ColumnPosition(Integer Index) const {
  TStrings* positions = FPage->ColumnPositions();
  // CheckPage tests the positions once, before the run; this catches an entry that is unusable
  // when the column is started.
  if (Index < 0 || Index >= positions->Count() || !IsNumberText(positions->Strings(Index)))
    throw Exception(GetResourceTable()->Get(u"enColumnPos") + u" " + FPage->Name());
  return TextToNumber(positions->Strings(Index));
}

void TfrxEngine::StartNextColumn() {
  ++FCurColumn;
  // The column number is 1-based and the position list 0-based: going from column 1 to 2 reads
  // entry 1.
  const Extended x = ColumnPosition(FCurColumn - 1) * c;
  FCurY = FFirstColumnY;
  for (Integer i = 0; i < FHeaderList->Count(); ++i) {
    TfrxHeaderListItem* item = FHeaderList->Items(i);
    FCurX = item->Left + x;
    TfrxBand* band = item->Band;
    // The page header stands once above all columns. While FKeepHeader is set no header is
    // repeated, since the pasted block brings its own.
    if (!band || band->Is<TfrxPageHeader>() || band == FLastBandOnPage || item->IsInKeepList || FKeepHeader) continue;
    // The bands are output here without ShowBand, so their child bands have to be followed by
    // hand. An invisible band ends the chain unless it lets its child print.
    while (band) {
      band->SetOverflow(true);
      bool visible = false;
      try {
        PrepareBand(band);
        visible = band->Visible();
        if (visible) {
          band->SetLeft(FCurX);
          band->SetTop(FCurY);
          FPreviewPages->AddObject(band);
          FCurY += band->Height();
        }
      } catch (...) {
        FinishBandOnError(band);
        band->SetOverflow(false);
        throw;
      }
      FinishBand(band);
      band->SetOverflow(false);
      if (!visible && !band->PrintChildIfInvisible()) break;
      band = band->Child();
    }
  }
  FCurX = FPageCurX + x;
}

// ---------------------------------------------------------------------------------------
// Space

Extended TfrxEngine::HeaderHeight() {
  // Adds the current heights of both headers and their child bands, whether visible or not;
  // without a page the sum is 0.
  Extended result = 0;
  for (TClass cls : {TfrxColumnHeader::StaticClass(), TfrxPageHeader::StaticClass()})
    for (TfrxBand* b = FPage ? FPage->FindBand(cls) : nullptr; b; b = b->Child()) result += b->Height();
  return result;
}

Extended TfrxEngine::FooterHeight() {
  Extended result = 0;
  if (!FPage) return 0;
  // Asked for every band placed: the footers are looked up again only when the page or the
  // number of its objects changed since the last time.
  if (FFooterBands.Page != FPage || FFooterBands.Count != FPage->Objects()->Count()) {
    FFooterBands.Page = FPage;
    FFooterBands.Count = FPage->Objects()->Count();
    FFooterBands.ColumnFooter = FPage->FindBand(TfrxColumnFooter::StaticClass());
    FFooterBands.PageFooter = FPage->FindBand(TfrxPageFooter::StaticClass());
  }
  // Just the lookup is remembered. The heights are read on each call, so a footer that changes its
  // height is counted correctly.
  if (TfrxBand* b = FFooterBands.ColumnFooter) result += b->Height();
  if (TfrxBand* b = FFooterBands.PageFooter) result += b->Height();
  return result;
}

Extended TfrxEngine::FreeSpace() {
  // An endless page grows with its content, so a very large fixed value stands for unlimited
  // space.
  if (IsEndlessHeight()) return 1e6;
  if (FPrevFooterHeight != 0) return PageHeight() - FPrevFooterHeight - FCurY;
  // With a page of 1000, footers of 30 and FCurY at 600, 370 is left. The result is negative once
  // output has gone past the footer line.
  return PageHeight() - FooterHeight() - FCurY;
}
