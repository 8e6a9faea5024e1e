#pragma once
// Opening and closing a designer window in the designer's tests: shown at 1000 x 700 over its
// report, and closed without the save question, its window freed before the next step.
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxClass.h"

// Makes D the report's designer and shows it; answers D.
template <class TDesigner>
TDesigner* ShowDesignerWindow(TDesigner* D, TfrxReport* Report) {
  Report->SetDesigner(D);
  D->SetBounds(0, 0, 1000, 700);
  D->Show();
  return D;
}

// Closes D as unmodified and lets the window go; D is null afterwards.
template <class TDesigner>
void CloseDesignerWindow(TDesigner*& D) {
  if (!D) return;
  D->SetModified(false);
  D->Close();
  Application->ProcessMessages();
  D = nullptr;
}

// Adds a data page "Data" and report pages Page1 and Page2, each with a master data band
// "<page>Band" at 100 (40 high) holding a memo "<page>Memo" at 10, 0 (100 x 20) that reads
// MemoText.
inline void AddDataPageAndTwoBandedPages(TfrxReport* Report, const String& MemoText = String()) {
  auto* data = new TfrxDataPage(Report);
  data->SetName(u"Data");
  for (const char16_t* name : {u"Page1", u"Page2"}) {
    auto* page = new TfrxReportPage(Report);
    page->SetName(name);
    page->SetDefaults();
    auto* band = new TfrxMasterData(page);
    band->SetName(String(name) + u"Band");
    band->SetTop(100);
    band->SetHeight(40);
    auto* memo = new TfrxMemoView(band);
    memo->SetName(String(name) + u"Memo");
    memo->SetBounds(10, 0, 100, 20);
    if (!MemoText.empty()) memo->SetText(MemoText);
  }
}

// Adds a data page "Data" and a report page Page1 with a master data band "Band1" at 100
// (40 high) holding the memo "OldMemo" at 10, 0 (100 x 20) that reads "designed"; answers the memo.
inline TfrxMemoView* AddDataPageAndBandedPage1(TfrxReport* Report) {
  auto* data = new TfrxDataPage(Report);
  data->SetName(u"Data");
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetDefaults();
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band1");
  band->SetTop(100);
  band->SetHeight(40);
  auto* memo = new TfrxMemoView(band);
  memo->SetName(u"OldMemo");
  memo->SetBounds(10, 0, 100, 20);
  memo->SetText(u"designed");
  return memo;
}
