#pragma once
// What custom-looking combo boxes need of the toolkit's combo box: painting over its frame and
// button through a TCanvas, the edit part's rectangle and read-only state, mouse enter and
// leave, the edit's focus, the drop-down list's size and direction when it opens, the entry
// highlighted in the open list; and the screen's font families with their type flags.
#include <functional>

#include "platform/ui/StdCtrls.h"

// Font type flags of a family (as the font enumeration reports them).
constexpr Integer RASTER_FONTTYPE = 1;
constexpr Integer DEVICE_FONTTYPE = 2;
constexpr Integer TRUETYPE_FONTTYPE = 4;

// Calls Proc once per font family of the screen: outline (scalable) families with
// TRUETYPE_FONTTYPE, bitmap families with RASTER_FONTTYPE. There are no device fonts.
void EnumScreenFontFamilies(const std::function<void(const String& Name, Integer FontType)>& Proc);

struct TComboBoxHooks {
  // After the toolkit painted the control: paints over it (client coordinates).
  std::function<void(TCanvas* Canvas)> PaintOver;
  std::function<void()> MouseEnter;
  std::function<void()> MouseLeave;
  // The edit part gained (true) or lost the focus.
  std::function<void(bool Focused)> EditFocus;
  // The control's window was resized or moved (the edit part may be placed again).
  std::function<void()> Placed;
  // The list is about to open: Width and Height (pixels) of the list window, Up: it opens
  // above the control instead of below. Called with the toolkit's own choice.
  std::function<void(Integer& Width, Integer& Height, bool& Up)> PlaceList;
  // The list opened or closed (after it is on the screen, after it is hidden).
  std::function<void(bool Shown)> ListShown;
  // An entry of the open list became the highlighted one.
  std::function<void(Integer Index)> Highlighted;
};

// Hooks the combo box's window; a later call replaces the hooks.
void InstallComboBoxHooks(TCustomComboBox* Combo, TComboBoxHooks Hooks);
// The edit part's rectangle in client coordinates (empty without an edit part).
TRect ComboEditRect(const TCustomComboBox* Combo);
void SetComboEditRect(TCustomComboBox* Combo, const TRect& R);
void SetComboEditReadOnly(TCustomComboBox* Combo, bool ReadOnly);
bool ComboEditReadOnly(const TCustomComboBox* Combo);
// Whether the edit part has the keyboard focus.
bool ComboEditFocused(const TCustomComboBox* Combo);
// The open list's bounds on the screen (empty when it is closed).
TRect ComboListBounds(const TCustomComboBox* Combo);
// Selects an entry in the open list (highlight only; the combo's own index is unchanged).
void SetComboListIndex(TCustomComboBox* Combo, Integer Index);
// Renders the control as it appears on the screen (with what PaintOver draws) into Bitmap,
// which takes the control's size.
void RenderComboBox(TCustomComboBox* Combo, TBitmap* Bitmap);
// The open list's entries are drawn by the control's DrawItem (OnDrawItem when set) at the
// control's ItemHeight, while the control stays editable.
void SetComboOwnerDrawList(TCustomComboBox* Combo);
// Calls Changed whenever the system's fonts change, while Combo lives.
void OnSystemFontsChanged(TCustomComboBox* Combo, std::function<void()> Changed);
