// Replays fuzz inputs through a target's entry point without the fuzzer:
//   fuzz_replay <reader> <file or folder>...
// feeds every file (a folder's recursively, in name order) one by one to the reader's entry
// point. Used by the normal test build to keep every corpus input, and every input that once
// crashed, working. Exits non-zero when a path is missing or the reader is unknown.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/ReplayTargets.h"

namespace fs = std::filesystem;

// The leak checker's suppressions of every target (each target's own list is renamed in this
// program): what the font configuration library and the toolkit allocate once per process and
// keep for its life.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\n";
}

static bool Feed(const TFuzzReplayTarget& target, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
  // A copy of exactly the input's length, so that reading past the end is caught.
  std::vector<uint8_t> exact(bytes);
  target.TestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  return true;
}

int main(int argc, char** argv) {
  const TFuzzReplayTarget* target = nullptr;
  for (size_t i = 0; argc > 1 && i < FuzzReplayTargetCount; ++i)
    if (std::strcmp(FuzzReplayTargets[i].Reader, argv[1]) == 0) target = &FuzzReplayTargets[i];
  if (!target) {
    std::fprintf(stderr, "usage: fuzz_replay <reader> <file or folder>...; readers:");
    for (size_t i = 0; i < FuzzReplayTargetCount; ++i) std::fprintf(stderr, " %s", FuzzReplayTargets[i].Reader);
    std::fprintf(stderr, "\n");
    return 2;
  }
  bool ok = true;
  int count = 0;
  for (int i = 2; i < argc; ++i) {
    fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        ok = Feed(*target, f) && ok;
        ++count;
      }
    } else if (fs::is_regular_file(p, ec)) {
      ok = Feed(*target, p) && ok;
      ++count;
    } else {
      std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
      ok = false;
    }
  }
  std::fprintf(stderr, "replayed %d input(s)\n", count);
  return ok ? 0 : 1;
}
