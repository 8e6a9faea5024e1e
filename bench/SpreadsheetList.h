#pragma once
// The list report the spreadsheet-export benchmarks share: prepared pages of a bold framed
// header row and rows of text objects, one per column, built straight into the prepared
// document; and the hand-over of those pages to an export filter as the export driver does it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxClass.h"
#include "tests/report/export/ExportHandOver.h"

struct TSpreadsheetListShape {
  int Pages = 0, Rows = 0, Cols = 0;
  Extended ColWidth = 0, RowHeight = 0;
  Extended HeaderTop = 0;    // the header row's top on each page
  Extended FirstRowTop = 0;  // the first data row's top; the others follow RowHeight apart
  std::function<String(int Page, int Row, int Col)> Text;
  std::function<void(TfrxMemoView* Memo, int Col)> SetUpColumn;  // frames, alignment, formats
};

struct TSpreadsheetList {
  std::unique_ptr<TfrxReport> Report;

  explicit TSpreadsheetList(const TSpreadsheetListShape& S) {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->EngineOptions()->SetNewSilentMode(simReThrow);
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"P");
    auto* header = new TfrxMasterData(page);
    header->SetName(u"H");
    header->SetBounds(0, 0, S.ColWidth * S.Cols, S.RowHeight);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"B");
    band->SetBounds(0, 0, S.ColWidth * S.Cols, S.RowHeight);
    std::vector<TfrxMemoView*> memos;
    for (int c = 0; c < S.Cols; ++c) {
      auto* h = new TfrxMemoView(header);
      h->SetName(u"H" + IntToStr(c));
      h->SetBounds(c * S.ColWidth, 0, S.ColWidth, S.RowHeight);
      h->SetText(u"Column " + IntToStr(c + 1));
      h->Font()->SetStyle(TFontStyles{fsBold});
      h->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
      auto* m = new TfrxMemoView(band);
      m->SetName(u"M" + IntToStr(c));
      m->SetBounds(c * S.ColWidth, 0, S.ColWidth, S.RowHeight);
      if (S.SetUpColumn) S.SetUpColumn(m, c);
      memos.push_back(m);
    }
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < S.Pages; ++p) {
      pages->AddPage(page);
      header->SetTop(S.HeaderTop);
      pages->AddObject(header);
      for (int r = 0; r < S.Rows; ++r) {
        for (int c = 0; c < S.Cols; ++c) memos[c]->SetText(S.Text(p, r, c));
        band->SetTop(S.FirstRowTop + r * S.RowHeight);
        pages->AddObject(band);
      }
    }
    pages->Finish();
  }
};

// Start, the pages and their objects as the export driver hands them over (without the page
// backgrounds), without Finish.
inline void HandOverPages(TfrxReport* Report, TfrxCustomExportFilter* Filter) {
  exporttest::HandOverPages(Report, Filter, false);
}
