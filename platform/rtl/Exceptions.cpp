/*
 * Converts the message to UTF-8 on demand for what(), and raises EAbort.
 */
#include "platform/rtl/Exceptions.h"

const char* Exception::what() const noexcept {
  try {
    if (FWhat.empty()) FWhat = StringToUtf8(FMessage);
  } catch (...) {
    return "Exception";
  }
  return FWhat.c_str();
}

void Abort() { throw EAbort(u"Operation aborted"); }
