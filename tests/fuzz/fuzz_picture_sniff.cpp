// Picture data from BLOB fields and files as the picture object receives it: the optional
// 8-byte header, recognition by the first bytes, loading, then drawing the object. Any input
// ends with a picture or a cleared picture and E_INVALIDARG; nothing may be raised.
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream ms;
  fuzz::Fill(ms, data, size);
  TfrxPictureView view(nullptr);
  view.SetBounds(0, 0, 40, 30);
  const Integer result = view.LoadPictureFromStream(&ms, true);
  if (result != S_OK && result != E_INVALIDARG) __builtin_trap();
  TGraphic* g = view.Picture()->Graphic();
  if (result == E_INVALIDARG && g && !g->Empty()) __builtin_trap();
  TBitmap bmp;
  bmp.SetSize(48, 36);
  for (bool stretched : {true, false}) {
    view.SetStretched(stretched);
    view.Draw(bmp.Canvas(), 1, 1, 0, 0);
  }
  return 0;
}
