#pragma once
// The theme service: draws parts of the desktop's look for custom-drawn controls. Two
// services exist: "none" (the default: themes are not available and controls take their
// classic drawing paths) and one over the toolkit's style. A process-wide switch selects
// the toolkit service (tests and test tools; the run-time keeps "none").
#include <functional>

#include "platform/ui/Controls.h"

using HTHEME = Integer;  // 0: no theme data

enum TThemeServiceKind { tskNone, tskToolkit };
void SetThemeServiceKind(TThemeServiceKind Kind);  // raises the theme-changed notification
TThemeServiceKind GetThemeServiceKind();

// Parts and states the grid draws (the platform's numbers).
constexpr int HP_HEADERITEM = 1, HP_HEADERITEMLEFT = 2;
constexpr int HIS_NORMAL = 1, HIS_HOT = 2, HIS_PRESSED = 3;
constexpr int BP_CHECKBOX = 3;
constexpr int CBS_UNCHECKEDNORMAL = 1, CBS_UNCHECKEDHOT = 2, CBS_CHECKEDNORMAL = 5, CBS_CHECKEDHOT = 6,
              CBS_MIXEDNORMAL = 9, CBS_MIXEDHOT = 10;
constexpr int LVP_LISTITEM = 1;    // the list-view frame ("listview", part 1)
constexpr int EP_EDITTEXT = 1;     // the edit frame ("edit", part 1)
constexpr int TMT_SIZE_SCROLLBAR = 0;

// Theme data of a class name ("header", "button", "listview", "edit"); 0 when themes are off
// or the class is unknown.
HTHEME OpenThemeData(TWinControl* Window, const String& ClassList);
void CloseThemeData(HTHEME Theme);
// Draws a part in a state into Rect, clipped to Clip (Rect when nullptr). False when the
// theme cannot draw it.
bool DrawThemeBackground(HTHEME Theme, TCanvas* Canvas, int Part, int State, const TRect& Rect,
                         const TRect* Clip);
bool DrawThemeEdge(HTHEME Theme, TCanvas* Canvas, int Part, int State, const TRect& Rect, Cardinal Edge,
                   Cardinal Flags);
int GetThemeSysSize(HTHEME Theme, int SizeId);
bool IsThemeActive();
bool IsAppThemed();
// Tests: makes the next queries of the service fail with an exception (false restores).
void SetThemeServiceFailureForTesting(bool Fail);
// Called whenever the theme service changes; answers an id for RemoveThemeChangedHandler.
Integer AddThemeChangedHandler(std::function<void()> Handler);
void RemoveThemeChangedHandler(Integer Id);
