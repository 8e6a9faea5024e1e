// Leaks of the system's font configuration and message bus libraries (allocated once per
// process by the toolkit, never freed) are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\nleak:libQt6XcbQpa\n";
}
