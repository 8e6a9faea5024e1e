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
for b in "$@"; do echo "== $(basename "$b")"; "$b"; done
