#!/usr/bin/env bash
# Builds the run-time and starts it on the sample application in examples/people/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build/release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Reuse objects compiled in another checkout (CI builds in a fresh clone).
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENWIC_TESTS=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

if [ ! -x "$BUILD_DIR/fenwic" ]; then
  echo "The libraries are built; the run-time executable (fenwic) is not part of the build yet."
  exit 0
fi
# The sample starts with a few countries, cities and persons (examples/people/sample-data.sql)
# when it has no database yet; an existing sqlite.db is left as it is.
bash scripts/sample-db.sh examples/people
exec "$BUILD_DIR/fenwic" "$PWD/examples/people" "$@"
