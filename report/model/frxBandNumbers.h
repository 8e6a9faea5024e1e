#pragma once
// The band classes by their number: report title 0, summary 1, page header 2, page footer 3,
// header 4, footer 5, master data 6, detail 7, subdetail 8, data levels 4 to 6 (9 to 11), group
// header 12, group footer 13, child 14, column header 15, column footer 16, overlay 17. A band's
// number is TfrxBand::BandNumber; the designer's band menu tags its items with it.
#include "platform/rtl/System.h"

constexpr int frxBandClassCount = 18;

// The class of band Number; nullptr outside 0 .. frxBandClassCount - 1.
TClass frxBandClassOfNumber(int Number);
