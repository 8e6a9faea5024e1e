#pragma once
// Opening files, folders and links with the desktop's default application.
#include <functional>

#include "platform/rtl/Types.h"

constexpr Integer SW_HIDE = 0;
constexpr Integer SW_SHOWNORMAL = 1;
constexpr Integer SW_SHOW = 5;
constexpr Integer SW_SHOWMAXIMIZED = 3;
constexpr Integer SE_ERR_FNF = 2;
constexpr Integer SE_ERR_NOASSOC = 31;

// Opens Target (a file, a folder or a URL such as "https://..." or "mailto:...") with the
// desktop's default application; an executable file is started with Parameters in
// Directory. Answers a value above 32 on success and SE_ERR_FNF (2) for a missing file, as
// the platform does. Operation "open" (or empty) and "print" open the file; "explore" opens
// a folder. A file that no program of the desktop opens is reported in a message box with
// its path (the desktop's opener tells so only when it ends: the message then comes from
// the event loop).
Integer ShellExecute(void* Wnd, const String& Operation, const String& Target,
                     const String& Parameters, const String& Directory, Integer ShowCmd);
// The same without the platform's arguments; answers whether the target was opened.
bool OpenDocument(const String& Target);

// Shows the folder that holds the file Path with the file selected: asks the desktop's file
// manager over the user's message bus (its ShowItems call); when no file manager answers,
// opens the containing folder. Answers whether either worked. With a test handler installed
// the handler is asked first with Target the file's URL and Parameters "ShowItems" (answer
// false: no file manager), then with the folder and no parameters.
bool ShowFileInFolder(const String& Path);

// Replaces how targets are opened (tests record them instead of starting programs).
// The handler answers whether it opened the target. Returns the previous handler; an empty
// handler restores the desktop's.
using TShellOpenHandler = std::function<bool(const String& Target, const String& Parameters)>;
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler);
