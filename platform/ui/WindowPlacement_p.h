#pragma once
// Private: where a form's window may lie on the screens (only .cpp files of platform/ui and the
// tests of platform/ui include this).
#include <cstddef>
#include <vector>

#include "platform/rtl/Types.h"

class TCustomForm;
class QWindow;

// The outer rectangle (frame included) a window takes so that it lies wholly inside one of the
// screens' available areas: unchanged when it already does; otherwise moved into the area that
// holds the largest part of it (the area at index Primary when it overlaps none), and shrunk to
// that area's size first when it is larger. No areas: unchanged.
TRect FitWindowIntoScreens(const TRect& Window, const std::vector<TRect>& Areas, std::size_t Primary);

// A form kept with the window it blocked while it was shown modally becomes a window of its
// own again (a dialog stays with the form it was opened from).
void ReleaseFromBlockedWindow(TCustomForm* Form);
// Tells the window manager which window a modal form of the normal kind is kept with (the
// window it blocks); called once the form's window shows.
void HintWindowKeptWith(TCustomForm* Form);

// The window manager's hint of the window Self is kept with (WM_TRANSIENT_FOR) as the window
// system's id of that window: 0 for none, and always 0 off an X server. Setting it to 0 removes
// the hint.
unsigned long KeptWithHint(QWindow* Self);
void SetKeptWithHint(QWindow* Self, unsigned long Owner);

// Makes the program ignore a request to activate one of its windows that comes back to it
// after the window was hidden again. Called once, when the toolkit starts.
void IgnoreActivationOfHiddenWindows();
