#pragma once
// The few platform queries the application asks by their platform names: the user's
// language as the platform's language id, derived from the locale.
#include "platform/rtl/Types.h"

using LANGID = Word;
constexpr LANGID LANG_ENGLISH_US = 1033;

// The language id of a locale name ("ru_RU.UTF-8", "uk", "az_AZ@cyrillic", "en_US"...):
// ru 1049, uk 1058, be 1059, kk 1087, hy 1067, az 2092, ky 1088, tg 1064, en 1033, and the
// platform's ids of the other common languages; unknown names give 1033.
LANGID LangIDFromLocaleName(const String& LocaleName);
// The user's default language id: from LC_ALL, LC_MESSAGES or LANG (the first set), else the
// toolkit's locale. SetUserDefaultLangIDForTesting overrides it (0 removes the override).
LANGID GetUserDefaultLangID();
void SetUserDefaultLangIDForTesting(LANGID Id);
// The primary language and sub-language parts of an id.
inline Word PRIMARYLANGID(LANGID Id) { return Id & 0x3FF; }
inline Word SUBLANGID(LANGID Id) { return Id >> 10; }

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
