#pragma once
// Handing the prepared pages of a report to an export filter the way the export driver does,
// without a dialog: for the export tests and the spreadsheet-export benchmarks.
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxClass.h"

namespace exporttest {

// Report units (screen pixels at 96 dpi) per millimetre.
inline constexpr Extended kUnitsPerMM = 3.77953L;

// Hands the prepared pages to Filter as the export driver does: Start, then per page
// StartPage, the page background (when PageBackground), each band and its objects, and
// FinishPage; Finish is left to the caller. False when Start refuses.
inline bool HandOverPages(TfrxReport* Report, TfrxCustomExportFilter* Filter, bool PageBackground = true) {
  TfrxCustomPreviewPages* pages = Report->PreviewPages();
  Filter->SetReport(Report);
  if (!Filter->Start()) return false;
  for (Integer i = 0; i < pages->Count(); ++i) {
    TfrxReportPage* page = pages->GetPage(i);
    Filter->StartPage(page, i);
    if (PageBackground) {
      page->SetLeft(page->LeftMargin() * kUnitsPerMM);
      page->SetTop(page->TopMargin() * kUnitsPerMM);
      TfrxPictureView background(nullptr);
      background.SetName(u"_pagebackground");
      background.SetColor(page->Color());
      background.SetBounds(page->Left(), page->Top(),
                           page->Width() - (page->LeftMargin() + page->RightMargin()) * kUnitsPerMM,
                           page->Height() - (page->TopMargin() + page->BottomMargin()) * kUnitsPerMM);
      Filter->ExportObject(&background);
    }
    for (Integer k = 0; k < page->Objects()->Count(); ++k) {
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(page->Objects()->Items(k)));
      if (!c) continue;
      Filter->ExportObject(c);
      for (Integer j = 0; j < c->Objects()->Count(); ++j)
        if (auto* o = ObjectAs<TfrxComponent>(static_cast<TObject*>(c->Objects()->Items(j)))) Filter->ExportObject(o);
    }
    Filter->FinishPage(page, i);
  }
  return true;
}

}  // namespace exporttest
