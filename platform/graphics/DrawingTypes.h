#pragma once
// Small enumerations that window controls and drawings without a window (the chart) both
// store and stream: the horizontal alignment of a text and the cut of a bevel, with their
// reflection descriptors. No toolkit here.
#include "platform/classes/TypInfo.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
FENWIC_ENUM_INFO(TAlignment, taLeftJustify, taRightJustify, taCenter);
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
FENWIC_ENUM_INFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
