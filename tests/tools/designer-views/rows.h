#pragma once
// The object inspector's rows by name, for the modes that read and write them.
#include <string>

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDsgnIntf_editors.h"
#include "report/designer/frxInsp.h"

// The visible row of a dotted path, expanding the rows on the way; -1 when there is none.
inline Integer InspectorRow(TfrxObjectInspector* I, const std::string& Path) {
  Integer from = 0, level = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = Path.find('.', start);
    const std::string part = Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    Integer found = -1;
    for (Integer i = from; i < I->GetCount(); ++i) {
      if (I->GetOffset(i) < level) break;
      if (I->GetOffset(i) == level && SameText(I->GetName(i), Utf8ToString(part))) {
        found = i;
        break;
      }
    }
    if (found < 0 || dot == std::string::npos) return found;
    if (!I->GetItem(found)->Expanded) I->ToggleExpanded(found);
    from = found + 1;
    ++level;
    start = dot + 1;
  }
}

