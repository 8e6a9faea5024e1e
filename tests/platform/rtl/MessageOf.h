#pragma once
// The message of the exception of type E that f raises, or "<no exception>".
#include <functional>

#include "platform/rtl/SysUtils.h"

template <class E>
String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return u"<no exception>";
}
