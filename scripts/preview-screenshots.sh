#!/usr/bin/env bash
# Takes docs/preview-window.png (report-run's preview window over the list-groups example
# with the thumbnails shown) and docs/font-combo.png (the report library's font box with its
# list open), each under its own virtual X display. BUILD_DIR names a build with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/screenshots}
if [ ! -x "$BUILD_DIR/tests/tools/report-run/report-run" ] || [ ! -x "$BUILD_DIR/tests/test_report_engine" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "${JOBS:-4}" --target report-run test_report_engine
fi
mkdir -p docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sqlite3 "$tmp/reports.db" < examples/reports/reports.sql

# shoot DISPLAY_NUMBER FILE GEOMETRY DELAY COMMAND...: runs the command on a fresh display and
# takes the picture after DELAY seconds.
shoot() {
  local display=$1 file=$2 geometry=$3 delay=$4
  shift 4
  Xvfb ":$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  env -u QT_QPA_PLATFORM DISPLAY=":$display" ASAN_OPTIONS=detect_leaks=0 "$@" >/dev/null 2>&1 &
  local run=$!
  sleep "$delay"
  DISPLAY=":$display" import -window root -crop "$geometry" "$file"
  wait "$run" || true
  kill "$xvfb"
  echo "wrote $file"
}

shoot 81 docs/preview-window.png 803x584+0+0 6 \
  "$BUILD_DIR/tests/tools/report-run/report-run" examples/reports/list-groups.do3 --database "$tmp/reports.db" \
  --sql-file examples/reports/list-groups.sql --preview --thumbnails --zoom 1.25 --close-after 9000
FENWIC_FONT_COMBO_SHOT_MS=8000 \
  shoot 82 docs/font-combo.png 400x280+0+0 5 \
  "$BUILD_DIR/tests/test_report_engine" --gtest_filter=CtrlsTest.FontComboWithItsListOpenOnTheScreen
