// Internal to the report object classes: the attribute text of an object's differences.
#pragma once

#include "platform/rtl/SysUtils.h"

namespace frxattrs {

// Appends ' Name="Value"' to S.
inline void AddAttr(String& S, StringView Name, StringView Value) {
  S += u' ';
  S += Name;
  S += u"=\"";
  S += Value;
  S += u'"';
}

inline String BoolText(bool V) { return V ? u"1" : u"0"; }

}  // namespace frxattrs
