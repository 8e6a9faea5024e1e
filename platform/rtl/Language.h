#pragma once
// The user's language as the platform's language id, derived from the locale: from the
// environment (LC_ALL, LC_MESSAGES, LANG), else from the locale the user-interface toolkit
// reports when the user interface is linked in (it installs the system locale source).
#include "platform/rtl/Types.h"

using LANGID = Word;
constexpr LANGID LANG_ENGLISH_US = 1033;

// The language id of a locale name ("ru_RU.UTF-8", "uk", "az_AZ@cyrillic", "en_US"...):
// ru 1049, uk 1058, be 1059, kk 1087, hy 1067, az 2092, ky 1088, tg 1064, en 1033, and the
// platform's ids of the other common languages; unknown names give 1033.
LANGID LangIDFromLocaleName(const String& LocaleName);
// The user's default language id: from LC_ALL, LC_MESSAGES or LANG (the first set that is not
// "C" or "POSIX"), else from the system locale source's name (1033 without a source).
// SetUserDefaultLangIDForTesting overrides it (0 removes the override).
LANGID GetUserDefaultLangID();
void SetUserDefaultLangIDForTesting(LANGID Id);
// The primary language and sub-language parts of an id.
inline Word PRIMARYLANGID(LANGID Id) { return Id & 0x3FF; }
inline Word SUBLANGID(LANGID Id) { return Id >> 10; }

// The name of the system's locale ("ru_RU"), asked when the environment names none. The user
// interface installs the toolkit's before main runs; nullptr removes the source. Returns the
// previous source.
using TSystemLocaleNameSource = String (*)();
TSystemLocaleNameSource SetSystemLocaleNameSource(TSystemLocaleNameSource Source);
