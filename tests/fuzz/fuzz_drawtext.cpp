// Report text layout: random text (with tags), options, gaps, scales and rectangle through
// SetText, CalcHeight, CalcWidth, GetOutBoundsText and DrawText on a recording canvas, on the
// screen and on a canvas that reports itself as a printer. The layout never raises: any
// exception is a fault.
//
// Input: 16 parameter bytes, then the text. Text bytes below 0x80 are ASCII ("\n" starts a
// new line), bytes from 0x80 are Cyrillic letters (0x410 + the byte's low six bits), so that
// tags, blanks and hyphenation are all reachable.
#include <cstdint>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "report/model/frxGraphicUtils.h"

namespace {

class TPrinterRecorder : public TMetafileCanvas {
 public:
  TPrinterRecorder(TMetafile* mf, Integer dpi) : TMetafileCanvas(mf), FDpi(dpi) {}
  Integer GetDeviceCaps(int index) const override {
    if (index == TECHNOLOGY) return DT_RASPRINTER;
    if (index == LOGPIXELSX || index == LOGPIXELSY) return FDpi;
    return TMetafileCanvas::GetDeviceCaps(index);
  }

 private:
  Integer FDpi;
};

struct TInputBytes {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  int16_t Short() { return int16_t(uint16_t(Byte()) | uint16_t(Byte()) << 8); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSyntheticFontScope fonts(50);
  TInputBytes in{data, size};
  const uint8_t flags = in.Byte();
  const uint8_t mode = in.Byte();
  const Integer rotation = in.Short();
  const Integer fontSize = in.Short() % 10001;
  const Extended gap = int8_t(in.Byte()) * 4, charSpacing = int8_t(in.Byte()) / 8.0L,
                 lineSpacing = int8_t(in.Byte());
  const Extended scale = (in.Byte() % 32) / 8.0L;
  const Integer left = int8_t(in.Byte()) * 4, top = int8_t(in.Byte()) * 4;
  const Integer width = in.Short(), height = in.Short();
  TStringList text;
  String line;
  while (in.n) {
    uint8_t b = in.Byte();
    if (b == '\n') {
      text.Add(line);
      line.clear();
    } else {
      line += b < 0x80 ? Char(b) : Char(0x410 + (b & 0x3F));
    }
  }
  text.Add(line);

  TfrxDrawText dt;
  dt.Lock();
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(fontSize);
  font.SetStyle(TFontStyles::FromBits(mode >> 4));
  const TRect rect = Rect(left, top, left + width, top + height);
  const TRect scaled = Rect(left, top, left + Integer(width * scale), top + Integer(height * scale));
  auto setUp = [&] {
    dt.SetFont(&font);
    dt.SetOptions(flags & 1, flags & 2, flags & 4, flags & 8, flags & 16, flags & 32, rotation);
    dt.SetGaps(gap, charSpacing, lineSpacing);
    dt.SetDimensions(scale, scale, scale, rect, scaled);
    dt.SetText(&text);
  };
  const TfrxHAlign h = TfrxHAlign(mode & 3);
  const TfrxVAlign v = TfrxVAlign((mode >> 2) % 3);

  setUp();
  (void)dt.CalcHeight();
  (void)dt.UnusedSpace();
  (void)dt.WrappedText();
  {
    TMetafile mf;
    TMetafileCanvas c(&mf);
    dt.DrawText(&c, h, v);
  }
  setUp();
  {
    TMetafile mf;
    TPrinterRecorder c(&mf, 600);
    dt.DrawText(&c, h, v);
  }
  setUp();
  (void)dt.CalcWidth();
  setUp();
  bool paraBreak = false;
  String rest = dt.GetOutBoundsText(paraBreak);
  dt.SetParaBreaks(paraBreak, flags & 64);
  (void)dt.GetInBoundsText();
  (void)dt.DeleteTags(rest);
  dt.Unlock();
  return 0;
}
