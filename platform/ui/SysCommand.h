#pragma once
// System commands of a form's window: the user's minimise button reaches the program before it
// is carried out, so a window may do something else instead (minimise the application, say).
#include <functional>

#include "platform/ui/Forms.h"

using TSysCommandHandler = std::function<void(Integer Command)>;

// Handler is called with SC_MINIMIZE when the window manager minimised Form's window (the
// user's minimise button). The window has been put back in its previous state by then, so the
// handler decides what happens; DefaultSysCommand carries the command out. A form without a
// handler stays minimised as the window manager left it. Changes of the window state the
// program makes itself (WindowState, the application's Minimize and Restore, showing a form
// minimised) never arrive here. An empty Handler removes it; the handler goes with the form.
void SetSysCommandHandler(TCustomForm* Form, TSysCommandHandler Handler);
// What the window does by itself with a system command: SC_MINIMIZE, SC_MAXIMIZE and
// SC_RESTORE set its window state; other commands do nothing.
void DefaultSysCommand(TCustomForm* Form, Integer Command);
