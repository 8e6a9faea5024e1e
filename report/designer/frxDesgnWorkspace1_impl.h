#pragma once
// Helpers shared by the design surface's source files (not for other units).
#include <optional>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

namespace frxWorkspace1 {

// A guide or column position read from its text; none for text that is no finite number
// (such an entry is skipped and kept as it is).
std::optional<Extended> GuideValue(const String& Text);
std::vector<std::optional<Extended>> GuideValues(TStrings* List);
// The text a guide position is written as.
String GuideText(Extended V);

}  // namespace frxWorkspace1
