#pragma once
// Whether the user interface reads right to left, which the report library's windows ask
// to mirror themselves.

// True when the user's language reads right to left (Arabic, Hebrew, Farsi, Urdu).
bool frxRightToLeftUI();
