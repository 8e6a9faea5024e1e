#!/usr/bin/env bash
# Takes docs/app-person-form-focus.png: the people sample's person form, opened by "New person"
# and filled from the keyboard, with the focus shown on its Save button, under a window manager
# (openbox, which the test starts on its own virtual X display). BUILD_DIR names a build with
# the tests (TEST_APP=path uses a test program already built instead).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/screenshots}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
if [ -z "${TEST_APP:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "${JOBS:-4}" --target test_app
  TEST_APP="$BUILD_DIR/tests/test_app"
fi
command -v openbox >/dev/null || { echo "openbox is not installed (scripts/install-deps.sh)"; exit 1; }
mkdir -p docs
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" FENWIC_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$TEST_APP" --gtest_filter=PersonFormFocus.TheNewPersonFormWorksFromTheKeyboard
echo "wrote docs/app-person-form-focus.png"
