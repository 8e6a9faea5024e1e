#pragma once
// The help viewer: shows a topic of the library's help file. The help file is opened with the
// desktop's default application when it exists; without it nothing happens.
#include "platform/rtl/Types.h"

// Path is the help file's path, optionally followed by "::/" and a topic page. Opens the file
// when it exists; nothing happens (and nothing is raised) otherwise. Owner is the window the
// help belongs to (may be null).
void DisplayHelpTopic(void* Owner, const String& Path);
