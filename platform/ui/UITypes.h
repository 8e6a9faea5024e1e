#pragma once
// Keyboard shortcuts of menus and actions, beside the value types of windows and their input
// (platform/classes/WindowTypes.h: modal results, shift states, mouse buttons, cursor ids,
// key codes). No Qt here: this header is included by code outside platform/.
#include "platform/classes/WindowTypes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// A keyboard shortcut: a virtual-key code in the low byte, modifiers in the high bits.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
inline TShortCut ShortCut(Word Key, TShiftState Shift) {
  TShortCut r = Key & 0xFF;
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}
// "Ctrl+S", "Shift+F3", "Del" ... and back; an unknown text gives 0.
String ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const String& Text);
