// Measuring helpers the benchmarks share: the thread's processor time, and the median of a
// set of figures (the middle one, for paired runs whose outliers are a shared machine's).
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

// The thread's processor time in milliseconds: on a shared machine the wall time of a short
// step mostly measures the wait for a processor.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
