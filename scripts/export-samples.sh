#!/usr/bin/env bash
# Writes every sample export of the report library into OUTDIR, from the sample prepared
# report the export tests build in code (four pages, one landscape; scripts, alignments,
# rotations, tags, frames, shapes, pictures, check boxes, links, outline, header and footer):
#   OUTDIR/sample.1.jpg ... sample.4.jpg    JPEG, one picture per page
#   OUTDIR/sample.1.tif ... sample.4.tif    TIFF, one picture per page
#   OUTDIR/sample-all.tif                   TIFF, all pages in one picture
#   OUTDIR/sample-multi.tif                 TIFF, one image per page in one file
#   OUTDIR/sample.pdf                       PDF with the outline
#   OUTDIR/sample-protected.pdf             PDF, user password "user", owner "owner", print and copy
#   OUTDIR/sample.html (+ sample.files/)    HTML, all pages in one file with the page background
#   OUTDIR/sample-pages.files/1.html ...     HTML, one file per page (multipage, no frameset)
#   OUTDIR/sample-nav.html (+ .files/)      HTML, one file per page in a frameset with the navigator
#   OUTDIR/sample.ods, OUTDIR/sample.odt     OpenDocument spreadsheet and text, opened by LibreOffice
#   OUTDIR/sample.rtf, OUTDIR/sample-hf.rtf  RTF; the second with the page header and footer in the
#                                           document's header and footer (read by LibreOffice)
#   OUTDIR/sample.xls, OUTDIR/sample-cells.xls  workbooks of the spreadsheet export (fast and cell-by-cell
#                                           paths) written by the stand-in spreadsheet program
#   OUTDIR/report-picture-export-dialog.png the picture exports' options dialog
#   OUTDIR/report-pdf-export-dialog.png     the PDF export's options dialog, its four tabs
# Usage: scripts/export-samples.sh OUTDIR
# The test program is built in $FENWIC_BUILD_DIR (a configured build folder with the tests) or
# in build/samples (a release build made on first use).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FENWIC_BUILD_DIR:-$ROOT/build/samples}"
mkdir -p "$1"
OUT="$(cd "$1" && pwd)"

if [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1; then
  bash "$ROOT/scripts/install-deps.sh"
fi

# An existing build folder keeps its own settings.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENWIC_SANITIZE=OFF \
    -DFENWIC_TESTS=ON -DFENWIC_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target test_report_export -j "${FENWIC_JOBS:-3}"

EXE="$BUILD/tests/test_report_export"
export FENWIC_SAMPLE_DIR="$OUT" FENWIC_SCREENSHOT_DIR="$OUT"
if command -v xvfb-run >/dev/null 2>&1; then
  # A real X server, so the dialog is drawn by the desktop's own window system.
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    "$EXE" --gtest_brief=1 --gtest_filter='SampleExports.*:ExportDialog.Screenshot:PdfExportDialog.Screenshot'
else
  QT_QPA_PLATFORM=offscreen "$EXE" --gtest_brief=1 --gtest_filter='SampleExports.*:ExportDialog.Screenshot:PdfExportDialog.Screenshot'
fi
ls -1 "$OUT"
