#!/usr/bin/env bash
# Fuzzes one reader: scripts/fuzz.sh <reader> [seconds]
#
# Builds tests/fuzz/fuzz_<reader>.cpp with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on every library) in build/fuzz, then runs it on a working copy
# of tests/fuzz/corpus/<reader>/ for the given time (default 60 s of wall time). Inputs that
# crash are written to build/fuzz/crashes/<reader>/; new interesting inputs stay in
# build/fuzz/corpus/<reader>/ (copy the small useful ones into the corpus by hand).
#
# Environment: BUILD_DIR (default build/fuzz), JOBS for the build (default 4), FUZZ_JOBS
# parallel fuzzing processes (default 1), FUZZ_ARGS more libFuzzer options.
# Without a reader name, lists the targets.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh <reader> [seconds]" >&2
  echo "readers:" >&2
  for f in tests/fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); echo "  ${n#fuzz_}" >&2; done
  exit 2
fi
READER=$1
SECONDS_TO_RUN=${2:-60}
if [ ! -f "tests/fuzz/fuzz_${READER}.cpp" ]; then
  echo "no fuzz target tests/fuzz/fuzz_${READER}.cpp" >&2
  exit 2
fi

# clang and the fuzzer run-time come with the clang package, which install-deps.sh installs.
bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build/fuzz}
JOBS=${JOBS:-4}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DFENWIC_FUZZ=ON -DFENWIC_TESTS=OFF \
    -DFENWIC_SANITIZE=OFF -DFENWIC_BENCH=OFF
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_${READER}"

WORK="$BUILD_DIR/corpus/$READER"
CRASHES="$BUILD_DIR/crashes/$READER"
mkdir -p "$WORK" "$CRASHES"
SEEDS=()
if [ -d "tests/fuzz/corpus/$READER" ]; then SEEDS+=("tests/fuzz/corpus/$READER"); fi

FUZZ_JOBS=${FUZZ_JOBS:-1}
PARALLEL=()
if [ "$FUZZ_JOBS" -gt 1 ]; then PARALLEL=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS"); fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# -rss_limit_mb and -malloc_limit_mb make an unbounded allocation a finding, not a stall.
"$BUILD_DIR/tests/fuzz/fuzz_${READER}" "$WORK" "${SEEDS[@]}" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -max_len=65536 -artifact_prefix="$CRASHES/" -print_final_stats=1 "${PARALLEL[@]}" \
  ${FUZZ_ARGS:-}
