// Whether the program has a graphical display, checked before the toolkit starts: the toolkit
// itself ends the process (with an abort) when it finds none.
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {
std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}
}  // namespace

bool GraphicalDisplayUsable(String& Why) {
  Why.clear();
  const std::string platform = Env("QT_QPA_PLATFORM");
  const bool x = platform.rfind("xcb", 0) == 0;
  if (!platform.empty() && !x) return true;
  const std::string display = Env("DISPLAY");
  if (display.empty()) {
    if (!x && !Env("WAYLAND_DISPLAY").empty()) return true;
    Why = u"DISPLAY is not set";
    return false;
  }
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  const bool ok = c && xcb_connection_has_error(c) == 0;
  if (c) xcb_disconnect(c);
  if (!ok) Why = u"cannot open the display " + Utf8ToString(display);
  return ok;
}

void StartWithoutDisplayUnlessUsable() {
  String why;
  if (!GraphicalDisplayUsable(why)) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
