// A side of a benchmark and its peer run alternately, in pairs, with the ratio of each pair's
// times: on a machine shared with other work the speed drifts between the runs of two separate
// benchmarks, much less between two neighbouring runs.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CpuClock.h"

struct TPairedRuns {
  // The counters' names: <Side>_cpu_ms and <Peer>_cpu_ms.
  const char* Side;
  const char* Peer;
  int Pairs;
  // Runs of each side in a row, one after the other, timed together.
  int Runs = 1;
};

// Runs the side and the peer alternately, P.Pairs times (the side first in every other pair):
// prepare() before each pair and untimed(sideNow) before each side, neither timed; timed(sideNow)
// P.Runs times, measured by Clock (milliseconds). Sets the counters to the medians of each side's
// time per run and "ratio" to the median of the pairs' ratios.
template <class Clock, class Prepare, class Untimed, class Timed>
void RunPairs(benchmark::State& state, const TPairedRuns& P, Clock clock, Prepare prepare, Untimed untimed,
              Timed timed) {
  std::vector<double> side, peer, ratio;
  for (int p = 0; p < P.Pairs; ++p) {
    prepare();
    double ms[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
      const bool sideNow = (s == 0) == (p % 2 == 0);
      untimed(sideNow);
      const double start = clock();
      for (int i = 0; i < P.Runs; ++i) timed(sideNow);
      ms[sideNow ? 0 : 1] = (clock() - start) / P.Runs;
    }
    side.push_back(ms[0]);
    peer.push_back(ms[1]);
    ratio.push_back(ms[0] / ms[1]);
  }
  state.counters[std::string(P.Side) + "_cpu_ms"] = Median(side);
  state.counters[std::string(P.Peer) + "_cpu_ms"] = Median(peer);
  state.counters["ratio"] = Median(ratio);
}
