// Colours: the system colour table, names and conversions.
#include <array>
#include <cstdio>
#include <mutex>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Current values of the system colours (the classic desktop scheme).
std::array<TColorRef, 31> gSysColors = {
    RGB(0xC8, 0xC8, 0xC8),  // 0 scroll bar
    RGB(0x00, 0x00, 0x00),  // 1 background
    RGB(0x99, 0xB4, 0xD1),  // 2 active caption
    RGB(0xBF, 0xCD, 0xDB),  // 3 inactive caption
    RGB(0xF0, 0xF0, 0xF0),  // 4 menu
    RGB(0xFF, 0xFF, 0xFF),  // 5 window
    RGB(0x64, 0x64, 0x64),  // 6 window frame
    RGB(0x00, 0x00, 0x00),  // 7 menu text
    RGB(0x00, 0x00, 0x00),  // 8 window text
    RGB(0x00, 0x00, 0x00),  // 9 caption text
    RGB(0xB4, 0xB4, 0xB4),  // 10 active border
    RGB(0xF4, 0xF7, 0xFC),  // 11 inactive border
    RGB(0xAB, 0xAB, 0xAB),  // 12 application workspace
    RGB(0x33, 0x99, 0xFF),  // 13 highlight
    RGB(0xFF, 0xFF, 0xFF),  // 14 highlight text
    RGB(0xF0, 0xF0, 0xF0),  // 15 button face
    RGB(0xA0, 0xA0, 0xA0),  // 16 button shadow
    RGB(0x6D, 0x6D, 0x6D),  // 17 grey text
    RGB(0x00, 0x00, 0x00),  // 18 button text
    RGB(0x00, 0x00, 0x00),  // 19 inactive caption text
    RGB(0xFF, 0xFF, 0xFF),  // 20 button highlight
    RGB(0x69, 0x69, 0x69),  // 21 3-D dark shadow
    RGB(0xE3, 0xE3, 0xE3),  // 22 3-D light
    RGB(0x00, 0x00, 0x00),  // 23 info text
    RGB(0xFF, 0xFF, 0xE1),  // 24 info background
    RGB(0x00, 0x00, 0x00),  // 25 (unused)
    RGB(0x00, 0x66, 0xCC),  // 26 hot light
    RGB(0xB9, 0xD1, 0xEA),  // 27 gradient active caption
    RGB(0xD7, 0xE4, 0xF2),  // 28 gradient inactive caption
    RGB(0x33, 0x99, 0xFF),  // 29 menu highlight
    RGB(0xF0, 0xF0, 0xF0),  // 30 menu bar
};
std::mutex gSysColorLock;

struct TColorName {
  TColor Value;
  const char16_t* Name;
};

// The platform's list, in its order.
const TColorName kColorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

}  // namespace

TColorRef GetSysColor(int index) {
  std::lock_guard<std::mutex> g(gSysColorLock);
  if (index < 0 || index >= int(gSysColors.size())) return 0;
  return gSysColors[size_t(index)];
}

void SetSysColor(int index, TColorRef value) {
  std::lock_guard<std::mutex> g(gSysColorLock);
  if (index < 0 || index >= int(gSysColors.size())) return;
  gSysColors[size_t(index)] = value & 0xFFFFFF;
}

TColorRef ColorToRGB(TColor color) {
  if ((Cardinal(color) & 0xFF000000u) == 0xFF000000u) return GetSysColor(int(color & 0xFF));
  return Cardinal(color) & 0xFFFFFFu;
}

bool ColorToIdent(Integer color, String& ident) {
  for (const auto& c : kColorNames)
    if (c.Value == color) {
      ident = c.Name;
      return true;
    }
  return false;
}

bool IdentToColor(const String& ident, Integer& color) {
  for (const auto& c : kColorNames)
    if (SameText(ident, c.Name)) {
      color = c.Value;
      return true;
    }
  // The two aliases of the platform.
  if (SameText(ident, u"clLtGray")) return color = clLtGray, true;
  if (SameText(ident, u"clDkGray")) return color = clDkGray, true;
  return false;
}

namespace {
// Colour properties stream their named values ("clRed") as names, as stored forms write them.
const bool kColorConstsRegistered = [] {
  RegisterIntegerConsts(
      TypeInfo_TColor(),
      [](StringView ident, Integer& value) { return IdentToColor(String(ident), value); },
      [](Integer value, String& ident) { return ColorToIdent(value, ident); });
  return true;
}();
}  // namespace

String ColorToString(TColor color) {
  String s;
  if (ColorToIdent(color, s)) return s;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", unsigned(color));
  return Utf8ToString(buf);
}

TColor StringToColor(const String& s) {
  Integer v = 0;
  if (IdentToColor(s, v)) return v;
  if (TryStrToInt(TrimRight(s), v)) return v;
  throw EConvertError(u"'" + s + u"' is not a valid integer value");
}

void GetColorValues(const std::function<void(const String&)>& proc) {
  for (const auto& c : kColorNames) proc(c.Name);
}

std::unique_ptr<TBitmap> CreateWhiteBitmap(Integer width, Integer height) {
  auto b = std::make_unique<TBitmap>(width, height, pf24bit);
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->Brush()->SetStyle(bsSolid);
  b->Canvas()->FillRect(Rect(0, 0, width, height));
  return b;
}
