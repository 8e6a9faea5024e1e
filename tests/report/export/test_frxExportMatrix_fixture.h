#pragma once
// Views built in code on a page of their own report, as the export driver hands them to the
// export matrix.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "tests/report/export/ExportTestKit.h"

namespace matrixtest {

using exporttest::U8;

inline TColor Pixel(TBitmap* b, Integer x, Integer y) { return TColor(ColorToRGB(b->Canvas()->Pixel(x, y))); }

// A picture view shows a bitmap of its own size filled with one colour.
inline void SetPicture(TfrxPictureView* Pic, TColor C) {
  TBitmap bmp;
  bmp.SetSize(Integer(Pic->Width()), Integer(Pic->Height()));
  bmp.Canvas()->Brush()->SetColor(C);
  bmp.Canvas()->FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
  Pic->Picture()->Assign(&bmp);
}

class MatrixFixture : public ::testing::Test {
 protected:
  MatrixFixture() {
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetBounds(0, 0, 700, 1000);
  }
  template <class V>
  V* Make(Extended L, Extended T, Extended W, Extended H) {
    auto* v = new V(Band);
    v->SetBounds(L, T, W, H);
    return v;
  }
  TfrxMemoView* Memo(Extended L, Extended T, Extended W, Extended H, const String& Text) {
    auto* m = Make<TfrxMemoView>(L, T, W, H);
    m->SetText(Text);
    return m;
  }

  TfrxReport Report{nullptr};
  TfrxReportPage* Page;
  TfrxMasterData* Band;
};

}  // namespace matrixtest
