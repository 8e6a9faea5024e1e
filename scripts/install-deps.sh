#!/usr/bin/env bash
# Installs, idempotently, every Debian package the build, the tests and the run-time need.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config lld
  qt6-base-dev libgl-dev qt6-charts-dev libqt6opengl6-dev qt6-tools-dev
  libsqlite3-dev sqlite3 zlib1g-dev libjpeg62-turbo-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libfribidi-dev
  libpugixml-dev libmuparser-dev libxml2-utils libcsv-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpoppler-cpp-dev
  fonts-liberation2 fonts-dejavu-core fonts-wqy-zenhei libssl-dev
  qpdf poppler-utils xvfb xauth lua5.4 liblua5.4-dev
  openbox x11-utils libxcb1-dev xdotool xclip
  cups cups-client cups-ipp-utils printer-driver-cups-pdf libcups2-dev
  libtiff-dev libtiff-tools libgif-dev python3 chromium clang
  unzip libreoffice-calc-nogui libreoffice-writer-nogui libminizip-dev libxlsxwriter-dev libgumbo-dev
  libpcre2-dev libxcb-xtest0-dev
  locales-all
)

# One query for the whole list (a query per package costs a second or more on a loaded machine).
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '$2 == "install" && $3 == "ok" && $4 == "installed" {printf "%s ", $1}' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in *" $p "*) ;; *) missing+=("$p") ;; esac
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
