// The font library keeps its configuration caches for the life of the process; the leak
// checker would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
