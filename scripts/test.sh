#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Reuse objects compiled in another checkout (CI builds in a fresh clone): paths under the
# checkout are hashed relative to it, and the working folder is left out of the hash.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
export QT_QPA_PLATFORM=offscreen

# The libraries compile at -Og: the sanitizers check the same code, GCC spends about 30 % less
# on it than at -O1, and the suite runs as fast.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DFENWIC_SANITIZE=ON -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$JOBS"

# The CUPS scheduler and the test queue "fenwic-pdf" (cups-pdf), which the tests labelled
# "cups" print to. Needs root (or sudo without a password); when it cannot be set up, those
# tests report why (and fail under CI=true).
export FENWIC_CUPS_PDF_OUT=${FENWIC_CUPS_PDF_OUT:-/var/spool/cups-pdf/fenwic}
cups_setup() {
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then SUDO="sudo -n"; else
      echo "test.sh: not root and no password-less sudo: the CUPS queue is not set up" >&2; return 0
    fi
  fi
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    $SUDO cupsd || { echo "test.sh: the CUPS scheduler does not start" >&2; return 0; }
    local i
    for i in $(seq 1 60); do
      lpstat -r 2>/dev/null | grep -q "is running" && break
      sleep 0.5
    done
  fi
  lpstat -r 2>/dev/null | grep -q "is running" || { echo "test.sh: the CUPS scheduler is not running" >&2; return 0; }
  # cups-pdf writes into a known folder, each file named after its job ("job_<id>-<title>.pdf").
  $SUDO mkdir -p "$FENWIC_CUPS_PDF_OUT"
  $SUDO chmod 1777 "$FENWIC_CUPS_PDF_OUT"
  local conf=/etc/cups/cups-pdf.conf
  if [ -f "$conf" ]; then
    if ! grep -qx "Out $FENWIC_CUPS_PDF_OUT" "$conf"; then
      $SUDO sed -i -e '/^Out[[:space:]]/d' "$conf"
      echo "Out $FENWIC_CUPS_PDF_OUT" | $SUDO tee -a "$conf" >/dev/null
    fi
    if ! grep -qx "Label 1" "$conf"; then
      $SUDO sed -i -e '/^Label[[:space:]]/d' "$conf"
      echo "Label 1" | $SUDO tee -a "$conf" >/dev/null
    fi
  fi
  if ! lpstat -p fenwic-pdf >/dev/null 2>&1; then
    local ppd
    ppd=$(lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}')
    if [ -z "$ppd" ]; then echo "test.sh: no cups-pdf PPD found by lpinfo -m" >&2; return 0; fi
    $SUDO lpadmin -p fenwic-pdf -E -v cups-pdf:/ -m "$ppd" -L "Test queue" -D "PDF test printer"
  fi
  # The queue turns PDF into PostScript for cups-pdf; this renderer keeps the text searchable.
  $SUDO lpadmin -p fenwic-pdf -o pdftops-renderer-default=pdftocairo
  $SUDO cupsenable fenwic-pdf 2>/dev/null || true
  $SUDO cupsaccept fenwic-pdf 2>/dev/null || true
}
cups_setup
# The tests that need a real window manager (platform_ui_wm) start a virtual X server with
# openbox of their own through scripts/run-under-openbox.sh.
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" "$@"
