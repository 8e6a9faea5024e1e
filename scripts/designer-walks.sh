#!/usr/bin/env bash
# Runs the walks through the sample application's report designer (tests/app, suites
# DesignerWalkTest and DesignerRoad) on a virtual X display of their own and saves their
# pictures into docs/: designer.png (the first opening's layout), designer-debugger.png (a
# script paused at a breakpoint with the watch list), designer-people.png,
# designer-dialog-page.png and designer/walk-*.png. BUILD_DIR names a build with the tests
# (made when missing); DISPLAY_NUMBER the display (default 93).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/screenshots}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-93}
if [ ! -x "$BUILD_DIR/tests/test_app" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "${JOBS:-4}" --target test_app report-run
fi
mkdir -p docs/designer

Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
# The session bus is not there on a bare X server; its client library keeps a buffer for the
# life of the process, which the leak checker would report.
env -u QT_QPA_PLATFORM DISPLAY=":$DISPLAY_NUMBER" ASAN_OPTIONS=detect_leaks=0 FENWIC_SCREENSHOT_DIR="$PWD/docs" \
  timeout 600 "$BUILD_DIR/tests/test_app" --gtest_filter='DesignerWalkTest.*:DesignerRoad.*'
echo "pictures written to docs/"
