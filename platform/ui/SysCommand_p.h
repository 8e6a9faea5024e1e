#pragma once
// Internal to platform/ui: how the event bridge and the forms reach the system-command hook.
#include "platform/ui/SysCommand.h"

class QWidget;

// Marks a change of a window's state the program makes itself (no system command).
struct TOwnWindowStateChange {
  TOwnWindowStateChange();
  ~TOwnWindowStateChange();
};

// The window manager minimised Form's window Outer, which was maximised before when
// WasMaximized is set.
void SysCommandWindowMinimized(TCustomForm* Form, QWidget* Outer, bool WasMaximized);
// Form is being destroyed: its handler goes.
void SysCommandFormDestroyed(TCustomForm* Form);
