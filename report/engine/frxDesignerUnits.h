#pragma once
// The designer's measuring units. The designer window measures its surface and dialogs in
// them, and the preview's page settings dialog shows its sizes in the same units (its
// settings store keeps them as a number).
#include "platform/classes/TypInfo.h"

FENWIC_ENUM(TfrxDesignerUnits, duCM, duInches, duPixels, duChars);
