#!/usr/bin/env bash
# Runs a command on a virtual X server of its own under the openbox window manager, for the
# tests that need a real window manager (decorations, size hints, placement, transient dialogs):
#   scripts/run-under-openbox.sh <program> [arguments...]
# Starts Xvfb on a free display, starts openbox and waits until it manages the screen (each wait
# bounded), runs the command with DISPLAY set, stops both and answers the command's exit code.
# openbox keeps its configuration, cache and log in a temporary folder, removed at the end.
set -u
SCREEN_SIZE=${FENWIC_WM_SCREEN:-1024x768x24}

fail() { echo "run-under-openbox.sh: $*" >&2; exit 1; }
for p in Xvfb openbox xprop; do
  command -v "$p" >/dev/null || fail "$p is not installed (scripts/install-deps.sh installs it)"
done
[ $# -gt 0 ] || fail "no command given"

work=$(mktemp -d "${TMPDIR:-/tmp}/fenwic-openbox.XXXXXX") || fail "no temporary folder"
xvfb_pid=""
wm_pid=""
cmd_pid=""
cleanup() {
  [ -n "$cmd_pid" ] && kill "$cmd_pid" 2>/dev/null && wait "$cmd_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display itself and writes its number: no race with other servers
# started at the same time. It does not reset when its last client leaves (-noreset): the wait
# for openbox below connects and leaves while openbox may still be connecting, and a reset then
# drops openbox's half-made connection ("Failed to open the display").
: >"$work/display"
Xvfb -displayfd 3 -screen 0 "$SCREEN_SIZE" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$work/display" 2>/dev/null)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$display"

XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it names its check window on the root window.
up=""
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then up=1; break; fi
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$up" ] || { cat "$work/openbox.log" >&2; fail "openbox did not start on $DISPLAY"; }

# In the background, so that a stop (a test's time-out) ends the command as well.
"$@" &
cmd_pid=$!
wait "$cmd_pid"
rc=$?
cmd_pid=""
exit $rc
