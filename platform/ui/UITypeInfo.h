#pragma once
// Reflection descriptors of the control enumerations that controls outside platform/ui
// publish as well (border style and bevels).
#include "platform/classes/TypInfo.h"
#include "platform/ui/Controls.h"

FENWIC_ENUM_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
FENWIC_ENUM_INFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
FENWIC_ENUM_INFO(TBevelEdge, beLeft, beTop, beRight, beBottom);
FENWIC_TYPEINFO_OF(TBevelEdges, NewSetType(u"TBevelEdges", TypeInfo<TBevelEdge>()));
FENWIC_ENUM_INFO(TBevelKind, bkNone, bkTile, bkSoft, bkFlat);
