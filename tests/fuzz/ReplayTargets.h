#pragma once
// The fuzz targets that the replay program fuzz_replay holds: each reader's entry point
// (LLVMFuzzerTestOneInput of tests/fuzz/fuzz_<reader>.cpp, renamed FuzzReplay_<reader> in that
// program) by the reader's name. The table is written by tests/fuzz/CMakeLists.txt.
#include <cstddef>
#include <cstdint>

struct TFuzzReplayTarget {
  const char* Reader;
  int (*TestOneInput)(const uint8_t* Data, size_t Size);
};

extern const TFuzzReplayTarget FuzzReplayTargets[];
extern const size_t FuzzReplayTargetCount;
