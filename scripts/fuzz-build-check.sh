#!/usr/bin/env bash
# Compiles the fuzzing configuration (FENWIC_FUZZ=ON: every library and every fuzz target of
# tests/fuzz) with clang, syntax only, so that code clang rejects cannot break
# scripts/fuzz.sh unseen; the normal build uses GCC. The test build runs it as a test.
#   scripts/fuzz-build-check.sh BUILD_DIR [JOBS] [SHARD/SHARDS]
# Configures BUILD_DIR (created when missing) and checks every translation unit of its
# compile_commands.json; prints clang's errors and exits 1 when there are any. With SHARD/SHARDS
# (e.g. 0/4) it checks only that share of them: the units are dealt to the shards by their
# sources' sizes, so that each shard has about as much to parse; all shards together check
# every unit. Shards run side by side need a BUILD_DIR each.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/fuzz-build-check.sh BUILD_DIR [JOBS] [SHARD/SHARDS]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
BUILD_DIR=$1
# Half the processors by default: the test build runs it beside the other tests.
JOBS=${2:-$(( ($(nproc) + 1) / 2 ))}
SHARD=${3:-0/1}
[[ $SHARD =~ ^[0-9]+/[1-9][0-9]*$ ]] && (( ${SHARD%/*} < ${SHARD#*/} )) || { echo "$usage" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "clang++ is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
mkdir -p "$BUILD_DIR"
if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENWIC_FUZZ=ON -DFENWIC_TESTS=OFF -DFENWIC_SANITIZE=OFF -DFENWIC_BENCH=OFF >"$BUILD_DIR/configure.log" 2>&1; then
  cat "$BUILD_DIR/configure.log" >&2
  exit 1
fi
exec python3 - "$BUILD_DIR/compile_commands.json" "$JOBS" "$SHARD" <<'PY'
import concurrent.futures, json, os, re, shlex, subprocess, sys

entries = json.load(open(sys.argv[1]))
jobs = max(1, int(sys.argv[2]))
shard, shards = map(int, sys.argv[3].split("/"))

def size(entry):
    # A unity batch costs about what the sources it includes cost.
    path = os.path.join(entry["directory"], entry["file"])
    if not os.path.exists(path):
        return 0
    total = os.path.getsize(path)
    if os.sep + "unity" + os.sep in path:
        for name in re.findall(r'^#include "([^"]+)"', open(path).read(), re.M):
            for base in [os.path.dirname(path)] + [a[2:] for a in shlex.split(entry["command"]) if a.startswith("-I")]:
                candidate = os.path.join(entry["directory"], base, name)
                if os.path.exists(candidate):
                    total += os.path.getsize(candidate)
                    break
    return total

if shards > 1:
    # The largest first, each to the shard with the least so far.
    sized = sorted(((size(e), e["file"], e) for e in entries), key=lambda s: (-s[0], s[1]))
    loads = [0] * shards
    mine = []
    for cost, _, entry in sized:
        least = loads.index(min(loads))
        loads[least] += max(cost, 1)
        if least == shard:
            mine.append(entry)
    entries = mine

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
part = f" (shard {shard} of {shards})" if shards > 1 else ""
if failures:
    print(f"clang rejects {len(failures)} of {checked} translation units of the fuzzing build{part}", file=sys.stderr)
    sys.exit(1)
print(f"clang accepts all {checked} translation units of the fuzzing build{part}")
PY
