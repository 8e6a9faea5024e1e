#pragma once
// Reflection descriptors of the control enumerations that controls outside platform/ui
// publish as well (bevels; the border style's is in platform/classes/WindowTypes.h, the bevel
// cut's in platform/graphics/DrawingTypes.h).
#include "platform/classes/TypInfo.h"
#include "platform/ui/Controls.h"

FENWIC_ENUM_INFO(TBevelEdge, beLeft, beTop, beRight, beBottom);
FENWIC_TYPEINFO_OF(TBevelEdges, NewSetType(u"TBevelEdges", TypeInfo<TBevelEdge>()));
FENWIC_ENUM_INFO(TBevelKind, bkNone, bkTile, bkSoft, bkFlat);
