// Prepared report files (".fp3"): loaded whole and with partial loading, every page rebuilt
// and drawn on a small bitmap, then saved again.
// fuzz-libs: report_engine
#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
void Exercise(TfrxPreviewPages* pages) {
  TBitmap bmp;
  bmp.SetSize(48, 64);
  // Pages are bounded by the input's size; a few are enough to reach every reader.
  const Integer n = std::min<Integer>(pages->Count(), 16);
  for (Integer i = 0; i < n; ++i) {
    fuzz::Guard([&] {
      pages->GetPageSize(i);
      pages->DrawPage(i, bmp.Canvas(), 0.1, 0.1, 0, 0);
    });
  }
  fuzz::Guard([&] {
    pages->Outline()->LevelRoot();
    for (Integer i = 0; i < std::min<Integer>(pages->Outline()->Count(), 16); ++i) {
      String text;
      Integer page = 0, top = 0;
      pages->Outline()->GetItem(i, text, page, top);
    }
    pages->GetAnchorPage(u"a");
  });
  fuzz::Guard([&] {
    TMemoryStream out;
    pages->SaveToStream(&out);
  });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    frxClassStartup();
    frxEngineStartup();
    return true;
  }();
  (void)started;
  static TSyntheticFontScope fonts(50);
  static TfrxReport* report = new TfrxReport(nullptr);
  auto* pages = ObjectAs<TfrxPreviewPages>(report->PreviewPages());
  for (bool partial : {false, true}) {
    fuzz::Guard([&] {
      if (partial) {
        auto* ms = new TMemoryStream;  // handed over to the document
        fuzz::Fill(*ms, data, size);
        pages->LoadFromStream(ms, true);
      } else {
        TMemoryStream ms;
        fuzz::Fill(ms, data, size);
        pages->LoadFromStream(&ms, false);
      }
      Exercise(pages);
    });
    pages->Clear();
  }
  return 0;
}
