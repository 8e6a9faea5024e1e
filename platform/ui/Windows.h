#pragma once
// The few platform queries the application asks by their platform names: the user's
// language as the platform's language id (platform/rtl/Language.h), the system metrics and
// the times of the toolkit.
#include "platform/rtl/Language.h"
#include "platform/rtl/Types.h"

// System metrics by the platform's indexes; the scroll-bar sizes come from the toolkit's
// scroll-bar extent. Unknown indexes answer 0.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYVSCROLL = 20,
              SM_CXHSCROLL = 21;
int GetSystemMetrics(int Index);
// Milliseconds since an arbitrary start (a monotonic clock), wrapping at 2^32.
Cardinal GetTickCount();
// The longest time between the clicks of a double click, in milliseconds (the toolkit's).
Cardinal GetDoubleClickTime();
// Milliseconds a text caret stays shown, and then hidden, while it blinks (half the toolkit's
// cursor flash period); 0 when it does not blink.
Cardinal GetCaretBlinkTime();
