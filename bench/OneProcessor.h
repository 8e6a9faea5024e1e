// Benchmarks that compare this system with a peer run on one processor: the processors of a
// virtual machine can differ in speed (on the machine these figures come from, two of eight
// ran the same loop at about half the speed of the others), and the scheduler may move a
// program, or start a peer's child process, on another one. Pinned to the processor it starts
// on, a program and the children it starts (they inherit the mask) compare like with like.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

namespace bench_one_processor {

inline void PinToThisProcessor() {
  const int cpu = ::sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

}  // namespace bench_one_processor

// BENCHMARK_MAIN with the program pinned to the processor it starts on.
#define BENCHMARK_MAIN_ON_ONE_PROCESSOR()                              \
  int main(int argc, char** argv) {                                   \
    bench_one_processor::PinToThisProcessor();                        \
    benchmark::Initialize(&argc, argv);                               \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                              \
    benchmark::Shutdown();                                            \
    return 0;                                                         \
  }                                                                   \
  int main(int, char**)
