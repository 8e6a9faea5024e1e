#!/usr/bin/env bash
# Takes docs/fenwic-first-start.png: the first window of the people sample after `bash scripts/run.sh`
# on a fresh clone (the sample's database made from sample-data.sql), under a window manager
# (openbox on a virtual X display of its own). FENWIC=path uses a run-time already built;
# otherwise the release build of scripts/run.sh is made first.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v import >/dev/null || { apt-get install -y -qq imagemagick >/dev/null; }
if [ -z "${FENWIC:-}" ]; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENWIC_TESTS=OFF >/dev/null
  cmake --build build/release -j "${JOBS:-$(nproc)}" --target fenwic
  FENWIC=$PWD/build/release/fenwic
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/people "$work/people"
rm -f "$work/people/sqlite.db"
bash scripts/sample-db.sh "$work/people"
export FENWIC WORK="$work" OUT="$PWD/docs/fenwic-first-start.png"
bash scripts/run-under-openbox.sh bash -c '
  XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$FENWIC" "$WORK/people" &
  pid=$!
  wid=""
  for _ in $(seq 1 120); do
    wid=$(xdotool search --onlyvisible --name "^People$" 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.5
  done
  [ -n "$wid" ] || { echo "the main form did not appear" >&2; kill $pid; exit 1; }
  sleep 2
  # The frame openbox draws around the window belongs in the picture.
  frame=$(xwininfo -children -id "$wid" | awk "/Parent window id/ {print \$4}")
  import -window "$frame" "$OUT"
  kill $pid'
echo "wrote docs/fenwic-first-start.png"
