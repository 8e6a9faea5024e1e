#pragma once
// The text an error box shows for a caught exception: the message of the system's own
// exceptions, the UTF-8 text of any other.
#include <exception>

#include "platform/rtl/SysUtils.h"

inline String frxExceptionMessage(const std::exception& E) {
  if (auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
  return Utf8ToString(E.what());
}
