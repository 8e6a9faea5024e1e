#!/usr/bin/env bash
# Compiles the fuzzing configuration (FENWIC_FUZZ=ON: every library and every fuzz target of
# tests/fuzz) with clang, syntax only, so that code clang rejects cannot break
# scripts/fuzz.sh unseen; the normal build uses GCC. The test build runs it as a test.
#   scripts/fuzz-build-check.sh BUILD_DIR [JOBS]
# Configures BUILD_DIR (created when missing) and checks every translation unit of its
# compile_commands.json; prints clang's errors and exits 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/fuzz-build-check.sh BUILD_DIR [JOBS]" >&2; exit 2; }
BUILD_DIR=$1
# Half the processors by default: the test build runs it beside the other tests.
JOBS=${2:-$(( ($(nproc) + 1) / 2 ))}
command -v clang++ >/dev/null || { echo "clang++ is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
mkdir -p "$BUILD_DIR"
if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENWIC_FUZZ=ON -DFENWIC_TESTS=OFF -DFENWIC_SANITIZE=OFF -DFENWIC_BENCH=OFF >"$BUILD_DIR/configure.log" 2>&1; then
  cat "$BUILD_DIR/configure.log" >&2
  exit 1
fi
exec python3 - "$BUILD_DIR/compile_commands.json" "$JOBS" <<'PY'
import concurrent.futures, json, os, shlex, subprocess, sys

entries = json.load(open(sys.argv[1]))
jobs = max(1, int(sys.argv[2]))

def check(entry):
    # Sources made while building (embedded resources) are data tables, not code to check.
    if not os.path.exists(entry["file"]):
        return None
    args = shlex.split(entry["command"])
    cmd, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c":
            cmd.append(a)
    cmd.insert(1, "-fsyntax-only")
    r = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
    return (entry["file"], r.stderr) if r.returncode else None

with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    failures = [f for f in pool.map(check, entries) if f]
for file, err in failures:
    print(err, end="", file=sys.stderr)
checked = len(entries)
if failures:
    print(f"clang rejects {len(failures)} of {checked} translation units of the fuzzing build", file=sys.stderr)
    sys.exit(1)
print(f"clang accepts all {checked} translation units of the fuzzing build")
PY
