#pragma once
// The list report the prepared-document benchmarks build: one source page with a master-data
// band of text objects, and the prepared pages made by adding that band again and again.
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"

struct TListSource {
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  int Memos = 0;
};

// A page "Page1" (10 mm margins) on Report with a master-data band "MasterData1", 718 by 24,
// holding Memos text objects "Memo1", ... MemoStep pixels apart and 4 pixels narrower, each
// with a bottom frame line where BottomFrames is set.
inline TListSource AddListSource(TfrxReport* Report, int Memos, int MemoStep, bool BottomFrames) {
  TListSource s;
  s.Memos = Memos;
  s.Page = new TfrxReportPage(Report);
  s.Page->SetName(u"Page1");
  s.Page->SetLeftMargin(10);
  s.Page->SetTopMargin(10);
  s.Band = new TfrxMasterData(s.Page);
  s.Band->SetName(u"MasterData1");
  s.Band->SetBounds(0, 0, 718, 24);
  for (int k = 0; k < Memos; ++k) {
    auto* m = new TfrxMemoView(s.Band);
    m->SetName(u"Memo" + IntToStr(k + 1));
    m->SetBounds(k * MemoStep, 2, MemoStep - 4, 20);
    if (BottomFrames) m->Frame()->SetTyp(TfrxFrameTypes{ftBottom});
    m->SetText(u"x");
  }
  return s;
}

// Pages prepared pages of Bands copies of the source band, 25 pixels apart, the texts reading
// "Record <n> field <k>".
inline void PrepareListPages(TfrxPreviewPages* Pages, const TListSource& Source, int PageCount, int Bands) {
  Pages->Initialize();
  Pages->AddSourcePage(Source.Page);
  Pages->BeginPass();
  for (int p = 0; p < PageCount; ++p) {
    Pages->AddPage(Source.Page);
    for (int b = 0; b < Bands; ++b) {
      Source.Band->SetTop(b * 25);
      for (int k = 0; k < Source.Memos; ++k)
        static_cast<TfrxMemoView*>(Source.Band->Objects()->Items(k))
            ->SetText(u"Record " + IntToStr(p * Bands + b) + u" field " + IntToStr(k));
      Pages->AddObject(Source.Band);
    }
  }
  Pages->Finish();
}
