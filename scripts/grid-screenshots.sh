#!/usr/bin/env bash
# Builds grid-demo and takes the pictures of the seven header styles in docs/: one scene per
# style (a sorted column with a glyph in the header, the input row, the indicator with the
# selected row, a footer sum, grid lines, 12 rows, 640 x 300), and the same scene with the
# first header held down (…-pressed.png). Each run is under its own virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/screenshots}
JOBS=${JOBS:-4}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

# DEMO=path uses a grid-demo already built instead.
if [ -z "${DEMO:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS" --target grid-demo
  DEMO="$BUILD_DIR/tests/tools/grid-demo/grid-demo"
fi
mkdir -p docs

SCENE=(--rows 12 --size 640x300 --glyph --sort 0:asc --select 2 --footer fkSum:1 --lines lsNormal
       --options goDisableColumnMoving,goFooter,goGrid,goHeader,goIndicator,goInput,goSelectFullRow)
# The first header's middle, in client coordinates (right of the 12-pixel indicator).
PRESS="press:80,8"

shoot() {  # shoot FILE ARGS...
  local file=$1
  shift
  QT_QPA_PLATFORM=xcb xvfb-run -a "$DEMO" "${SCENE[@]}" "$@" --screenshot "$file"
  echo "wrote $file"
}

for style in auto flat office2007 office2010 old outlook vista; do
  shoot "docs/grid-style-$style.png" --style "$style"
  shoot "docs/grid-style-$style-pressed.png" --style "$style" --actions "$PRESS"
done
# The default style drawn by the toolkit's theme service (a test-only service: the product
# keeps the "none" theme).
shoot docs/grid-style-auto-themed.png --style auto --themes on
shoot docs/grid-style-auto-themed-pressed.png --style auto --themes on --actions "$PRESS"
