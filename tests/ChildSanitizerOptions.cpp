// The programs a test starts (the test tools, fenwic, report-run) inherit its environment, and
// with it the sanitizers' options. At exit their leak check meets the few blocks the system's
// font configuration keeps for good; it matches them against the suppressions by library name,
// but first symbolizes the allocating frame, which reads the whole debug information of the
// program: about 0.7 s of every start. Started programs therefore print their frames as
// library and offset (`addr2line -f -C -e <program> <offset>` names them); the test program
// itself keeps its reports symbolized. Whoever sets "symbolize" in ASAN_OPTIONS keeps that.
#include <cstdlib>
#include <string>

namespace {

struct TChildSanitizerOptions {
  TChildSanitizerOptions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options ? options : "";
    if (value.find("symbolize=") != std::string::npos) return;
    if (!value.empty()) value += ':';
    value += "symbolize=0";
    ::setenv("ASAN_OPTIONS", value.c_str(), 1);
  }
};

// Set before main: the test program's own sanitizers read their options before this runs.
const TChildSanitizerOptions GChildSanitizerOptions;

}  // namespace
