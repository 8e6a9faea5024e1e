// The record picture control's loader: the first byte chooses the file name's extension
// (".bmp", ".png", ".gif", ".jpg", ".jpeg"), the rest is the picture data. A picture that
// loads is drawn scaled and written back in its own format.
#include <cstdlib>

#include "app/dbControls.h"
#include "platform/ui/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
TdbImageDataBase* Control() {
  static TdbImageDataBase* control = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* form = new TForm(nullptr);
    auto* c = new TdbImageDataBase(form);
    c->SetParent(form);
    c->SetBounds(0, 0, 120, 150);
    c->SetProportional(true);
    return c;
  }();
  return control;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char16_t* const names[] = {u"x.bmp", u"x.png", u"x.gif", u"x.jpg", u"x.JPEG"};
  const String name = names[data[0] % 5];
  fuzz::Guard([&] {
    TdbImageDataBase* c = Control();
    TMemoryStream ms;
    fuzz::Fill(ms, data + 1, size - 1);
    c->LoadPictureFromStream(&ms, name);
    if (TGraphic* g = c->Picture()->Graphic()) {
      TBitmap bmp;
      bmp.SetSize(30, 40);
      bmp.Canvas()->StretchDraw(Rect(0, 0, 30, 40), g);
    }
    TMemoryStream out;
    c->SavePictureToStream(&out);
  });
  return 0;
}
