#pragma once
// The help viewer: shows a topic of the library's help file. The help file is opened with the
// desktop's default application when it exists; without it nothing happens. The model opens
// nothing itself: the engine library installs the opener at its start-up.
#include <functional>

#include "platform/rtl/Types.h"

// Path is the help file's path, optionally followed by "::/" and a topic page. Opens the file
// when it exists; nothing happens (and nothing is raised) otherwise. Owner is the window the
// help belongs to (may be null).
void DisplayHelpTopic(void* Owner, const String& Path);

// Opens the help file with the desktop's default application. Unset (no engine library
// started), no help shows.
extern std::function<void(const String& File)> frxOpenHelpFile;
