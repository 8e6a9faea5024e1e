#!/usr/bin/env bash
# Takes docs/docking.png: a form with a control bar of two tool bars, a floating tool bar and a
# dock site with two docked tool windows (test DockingPicture of test_report_engine), under a
# virtual X display. BUILD_DIR names a build with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/screenshots}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-84}
if [ ! -x "$BUILD_DIR/tests/test_report_engine" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "${JOBS:-4}" --target test_report_engine
fi
mkdir -p docs
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
env -u QT_QPA_PLATFORM DISPLAY=":$DISPLAY_NUMBER" ASAN_OPTIONS=detect_leaks=0 FENWIC_DOCKING_SHOT_MS=9000 \
  "$BUILD_DIR/tests/test_report_engine" --gtest_filter='DockingPicture.*' >/dev/null 2>&1 &
run=$!
sleep 6
DISPLAY=":$DISPLAY_NUMBER" import -window root -crop 744x481+0+0 docs/docking.png
wait "$run" || true
echo "wrote docs/docking.png"
