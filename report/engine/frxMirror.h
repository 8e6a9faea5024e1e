#pragma once
// The right-to-left layout of the report library's windows.
#include "platform/ui/Controls.h"

// Every control owned by Form moves to its mirror image within its parent's client area (a
// control aligned left becomes aligned right and the other way round; other aligned controls
// keep their alignment) and reads right to left. Controls of other owners (the inner parts of
// a composite control) are left to their owners.
void frxMirrorControls(TWinControl* Form);
