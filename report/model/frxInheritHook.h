#pragma once
// The question asked when a report made the child of a template has objects named like the
// template's. The model shows no window, so the designer library, where a report is made a
// template's child, installs its window at its start-up.
#include <functional>

#include "report/model/frxClass_report.h"

// Asks whether the report's duplicates are deleted (imDelete) or renamed (imRename); imDefault
// when the user cancelled. Unset (no designer library started), no one is asked and the
// report stays as it was, as on Cancel.
extern std::function<TfrxInheriteMode()> frxAskInheritClash;
