/*
 * Draws window parts through the theme service and looks up colours in a built-in table; the two
 * halves share no state. Both theme calls go through LoadThemeLibrary first, which sets gLoaded
 * once and leaves it set. A theme handle lives only within one draw call. SchemeColor needs no
 * theme service: it reduces its two numbers, checks them and reads the table.
 */
#include "grid/NxThemesSupport.h"

#include <array>

#include "platform/rtl/SysUtils.h"

namespace {

bool gLoaded = false;

using Scheme = std::array<TColor, 24>;

// #RRGGBB as a colour value (red in the low byte).
constexpr TColor Hex(unsigned rgb) {
  // Swaps red and blue and leaves green in place: 0x7F9DB9 becomes 0xB99D7F.
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Filled on first use. Scheme 2 is the one in use; the others are blue-grey, silver, olive,
// black and plain variants with the same roles per element. Scheme 0 and elements 0, 15, 16
// and 17 stay 0; in schemes 2 to 6 element 13 copies element 2.
const std::array<Scheme, 7>& Table() {
  // The static is built once, by the first call. s{} zeroes each entry, so an element missing from
  // a list reads as 0, as element 5 does outside scheme 1.
  static const std::array<Scheme, 7> t = [] {
    std::array<Scheme, 7> s{};
    auto fill = [&](int k, std::initializer_list<std::pair<int, unsigned>> v) {
      for (auto [e, c] : v) s[k][e] = Hex(c);
    };
    fill(1, {{1, 0x7F9DB9}, {2, 0x8CA0B4}, {3, 0xF0F4F8}, {4, 0xD5DEE8}, {5, 0xFB8C3C}, {6, 0xFFFFFF},
             {7, 0xC9D6E3}, {8, 0xE8EDF2}, {9, 0x2A4A6E}, {10, 0xB4C4D4}, {11, 0xC4D2E0}, {12, 0xF0F4F8},
             {14, 0xB0B8C4}, {18, 0xD0DCE8}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xF0F4F8},
             {23, 0xCCDAE8}});
    fill(2, {{1, 0x6692CE}, {2, 0x6593CF}, {3, 0xE3EFFF}, {4, 0xC2D9F0}, {6, 0xFFFFFF}, {7, 0xAFD2FF},
             {8, 0xDDE7EE}, {9, 0x15428B}, {10, 0x9AC6FF}, {11, 0xAFD2FF}, {12, 0xE3EFFF}, {14, 0xA7B0C9},
             {18, 0xB8CFE9}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xE3EFFF}, {23, 0xB6D6FF}});
    fill(3, {{1, 0x9199A8}, {2, 0x8B93A3}, {3, 0xF1F2F5}, {4, 0xD8DBE2}, {6, 0xFFFFFF}, {7, 0xD6DAE2},
             {8, 0xE9EBEF}, {9, 0x3B3B3B}, {10, 0xBCC1CB}, {11, 0xCDD1D9}, {12, 0xF1F2F5}, {14, 0xA9AEB8},
             {18, 0xC9CDD5}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xF1F2F5}, {23, 0xD2D6DD}});
    fill(4, {{1, 0x8C9A6B}, {2, 0x90A070}, {3, 0xF1F4E6}, {4, 0xDCE3C8}, {6, 0xFFFFFF}, {7, 0xD5DDB8},
             {8, 0xE8ECDA}, {9, 0x3F4A24}, {10, 0xB9C596}, {11, 0xC8D2AA}, {12, 0xF1F4E6}, {14, 0xA8B08E},
             {18, 0xCCD5B2}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xF1F4E6}, {23, 0xD0D9B4}});
    fill(5, {{1, 0x4C4C4C}, {2, 0x555555}, {3, 0xDCDCDC}, {4, 0xB4B4B4}, {6, 0xF0F0F0}, {7, 0xA0A0A0},
             {8, 0xC8C8C8}, {9, 0x101010}, {10, 0x8C8C8C}, {11, 0x9C9C9C}, {12, 0xDCDCDC}, {14, 0x7C7C7C},
             {18, 0xAAAAAA}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xDCDCDC}, {23, 0xA8A8A8}});
    fill(6, {{1, 0xA0A0A0}, {2, 0x999999}, {3, 0xFAFAFA}, {4, 0xEBEBEB}, {6, 0xFFFFFF}, {7, 0xE6E6E6},
             {8, 0xF2F2F2}, {9, 0x333333}, {10, 0xD2D2D2}, {11, 0xDCDCDC}, {12, 0xFAFAFA}, {14, 0xBEBEBE},
             {18, 0xE0E0E0}, {19, 0xFFE7A2}, {20, 0xFFBD69}, {21, 0xFB8C3C}, {22, 0xFAFAFA}, {23, 0xE4E4E4}});
    // Must follow the fills, or it would copy zeros. Scheme 1 is left out, so its element 13 stays
    // 0.
    for (int k = 2; k <= 6; ++k) s[k][13] = s[k][2];
    return s;
  }();
  return t;
}

}  // namespace

void LoadThemeLibrary() {
  if (gLoaded) return;
  gLoaded = true;
}

bool ThemesAvailable() {
  try {
    LoadThemeLibrary();
    return IsAppThemed() && IsThemeActive();
  } catch (...) {
    throw Exception(u"Error in Themes");
  }
}

void DrawThemedBackground(TWinControl* Window, TCanvas* Canvas, const TRect& Rect, int State, int Part,
                          const String& ClassName) {
  LoadThemeLibrary();
  HTHEME theme = OpenThemeData(Window, ClassName);
  // Without theme data nothing is drawn and the caller is not told.
  if (!theme) return;
  try {
    // Part goes before State here, the reverse of this function's own parameters; both are int, so
    // a swap would still compile.
    DrawThemeBackground(theme, Canvas, Part, State, Rect, &Rect);
  } catch (...) {
    CloseThemeData(theme);
    throw;
  }
  CloseThemeData(theme);
}

TColor SchemeColor(Integer Element, Integer Scheme) {
  // The mask leaves no negative numbers, so only upper bounds need checking: -1 becomes 127 and
  // raises, while scheme 128 becomes 0 and so selects scheme 2.
  Integer e = Element & 0x7F, s = Scheme & 0x7F;
  if (s == 0) s = NxCurrentScheme;
  if (e > 23 || s > 6) throw ERangeError(Format(u"Colour scheme entry (%d, %d) out of range", {Element, Scheme}));
  return Table()[static_cast<std::size_t>(s)][static_cast<std::size_t>(e)];
}
