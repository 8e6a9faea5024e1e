// Metafiles: the stored metafile format, placeable WMF and EMF, loaded, replayed on a
// bitmap (direct and stretched) and on an empty one, searched for its text and saved again.
// fuzz-libs: platform_graphics
#include "platform/graphics/Graphics.h"
#include "tests/fuzz/FuzzSupport.h"

// Font configuration keeps what it allocates for each new face name for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    TMetafile mf;
    mf.LoadFromStream(&ms);
    TBitmap bmp;
    bmp.SetSize(48, 40);
    bmp.Canvas()->Draw(0, 0, &mf);
    bmp.Canvas()->StretchDraw(Rect(3, 2, 45, 37), &mf);
    // An empty bitmap takes drawing without effect: its surface is one scratch pixel.
    TBitmap empty;
    empty.Canvas()->Draw(0, 0, &mf);
    (void)mf.TextRuns();
    TMemoryStream out;
    mf.SaveToStream(&out);
  });
  return 0;
}
