#pragma once
// The designer benchmarks' page of 2,000 objects: 40 master-data bands of 50 objects each,
// 48 text objects with fonts, frames and display formats, one picture and one line per band.
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

inline void FillBigDesignerPage(TfrxReportPage* Page) {
  TBitmap bmp;
  bmp.SetSize(16, 16);
  bmp.Canvas()->Brush()->SetColor(clNavy);
  bmp.Canvas()->FillRect(Rect(0, 0, 16, 16));
  for (int b = 0; b < 40; ++b) {
    auto* band = new TfrxMasterData(Page);
    band->CreateUniqueName();
    band->SetTop(b * 30.0L);
    band->SetHeight(24);
    for (int m = 0; m < 50; ++m) {
      TfrxView* v;
      if (m == 48) {
        auto* p = new TfrxPictureView(band);
        p->Picture()->Assign(&bmp);
        v = p;
      } else if (m == 49) {
        v = new TfrxLineView(band);
      } else {
        auto* memo = new TfrxMemoView(band);
        memo->Memo()->SetText(u"[Report.\"field" + IntToStr(m) + u"\"]");
        memo->Font()->SetName(u"Arial");
        memo->Font()->SetSize(8 + m % 4);
        memo->Font()->SetStyle(m % 2 ? TFontStyles{fsBold} : TFontStyles{});
        memo->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
        memo->DisplayFormat()->SetFormatStr(u"%2.2f");
        v = memo;
      }
      v->CreateUniqueName();
      v->SetBounds(m * 14.0L, 2, 13, 20);
    }
  }
}
