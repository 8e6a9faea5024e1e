// Leaks of the system libraries the toolkit loads (font configuration, D-Bus, X) that are
// allocated once per process and never freed are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\nleak:libdbus-1\nleak:libxcb\n";
}
