// Pictures of every registered format (BMP, JPEG, PNG, GIF, icons, metafiles), recognised by
// their signature, then drawn on a bitmap and saved again.
// fuzz-libs: platform_graphics
#include "platform/graphics/Graphics.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    TPicture pic;
    pic.LoadFromStream(&ms);
    TBitmap bmp;
    bmp.SetSize(40, 32);
    if (TGraphic* g = pic.Graphic()) {
      bmp.Canvas()->StretchDraw(Rect(0, 0, 40, 32), g);
      TMemoryStream out;
      g->SaveToStream(&out);
    }
  });
  return 0;
}
