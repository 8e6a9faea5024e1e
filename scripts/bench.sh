#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (all, or those named as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/bench}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# The benchmarks build and paint their windows offscreen (no display needed), like the tests.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENWIC_TESTS=OFF -DFENWIC_BENCH=ON
cmake --build "$BUILD_DIR" -j "$(nproc)"
if [ $# -eq 0 ]; then set -- "$BUILD_DIR"/bench/bench_*; else set -- "${@/#/$BUILD_DIR/bench/}"; fi
# Benchmarks that set no iteration count or time of their own run for at least this many
# seconds (the library's default is 0.5): enough for stable figures, and the whole run stays
# within ten minutes. Benchmarks whose figures are compared from run to run repeat themselves
# (bench_engine: five repetitions, reported with their median and spread).
MIN_TIME=${BENCH_MIN_TIME:-0.2}
for b in "$@"; do echo "== $(basename "$b")"; "$b" --benchmark_min_time="$MIN_TIME"; done
