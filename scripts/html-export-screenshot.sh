#!/usr/bin/env bash
# Writes the sample HTML export (scripts/export-samples.sh) and takes a screenshot of its first
# page in headless Chromium: docs/report-html-export.png. Installs Chromium when it is missing.
# Usage: scripts/html-export-screenshot.sh [OUTDIR]   (the samples go to OUTDIR, default a
# temporary folder)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$(mktemp -d)}"

if ! command -v chromium >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends chromium
fi
bash "$ROOT/scripts/export-samples.sh" "$OUT" >/dev/null
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,1200 \
  --screenshot="$ROOT/docs/report-html-export.png" "file://$OUT/sample.html" 2>/dev/null
echo "$ROOT/docs/report-html-export.png"
