#!/usr/bin/env bash
# Compiles the fuzzing configuration (FENWIC_FUZZ=ON: every library and every fuzz target of
# tests/fuzz) with clang, syntax only, so that code clang rejects cannot break
# scripts/fuzz.sh unseen; the normal build uses GCC. The test build runs it as tests.
#   scripts/fuzz-build-check.sh [--configure-only | --configured] BUILD_DIR [JOBS] [SHARD/SHARDS]
# Configures BUILD_DIR (created when missing) and checks every translation unit of its
# compile_commands.json; prints clang's errors and exits 1 when there are any. With SHARD/SHARDS
# (e.g. 0/4) it checks only that share of them: the units are dealt to the shards by their
# sources' sizes, so that each shard has about as much to parse; all shards together check
# every unit. --configure-only only configures BUILD_DIR; --configured checks a BUILD_DIR so
# configured without configuring it again, so that shards run side by side can share one
# (configuring it from each of them at once would race).
#
# Units that passed are remembered, as the compiler cache remembers objects: a unit's key is
# clang's version, the unit's command line and the environment variables that add include
# folders; its record lists every file clang read for it (clang -MD) with a hash of its
# contents. When a unit's key has a record and every file listed still has the same contents,
# the unit is known to pass and is not parsed again; otherwise clang parses it, and a unit that
# passes gets a new record. Failures are never recorded, so the check fails on every unit that
# fails. Paths under the checkout and under BUILD_DIR are stored relative to them, so another
# checkout of the same sources (CI's fresh clone) finds the records. One limitation, as in the
# compiler cache: a new header that would be found before the one a record lists (same name,
# earlier include folder) goes unnoticed until a listed file changes.
# The records live in $FENWIC_SYNTAX_CHECK_CACHE, by default beside the compiler cache
# ($CCACHE_DIR/../fenwic-syntax-check) or in ~/.cache/fenwic-syntax-check; FENWIC_SYNTAX_CHECK_CACHE=off
# parses every unit. The folder is kept under $FENWIC_SYNTAX_CHECK_CACHE_MB megabytes (default
# 200): past that, the records used longest ago are deleted.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/fuzz-build-check.sh [--configure-only | --configured] BUILD_DIR [JOBS] [SHARD/SHARDS]"
MODE=all
case ${1:-} in
  --configure-only) MODE=configure; shift ;;
  --configured) MODE=check; shift ;;
esac
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
BUILD_DIR=$1
# Half the processors by default: the test build runs it beside the other tests.
JOBS=${2:-$(( ($(nproc) + 1) / 2 ))}
SHARD=${3:-0/1}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
[[ $SHARD =~ ^[0-9]+/[1-9][0-9]*$ ]] && (( ${SHARD%/*} < ${SHARD#*/} )) || { echo "$usage" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "clang++ is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
if [ "$MODE" != check ]; then
  mkdir -p "$BUILD_DIR"
  if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DFENWIC_FUZZ=ON -DFENWIC_TESTS=OFF -DFENWIC_SANITIZE=OFF -DFENWIC_BENCH=OFF >"$BUILD_DIR/configure.log" 2>&1; then
    cat "$BUILD_DIR/configure.log" >&2
    exit 1
  fi
  [ "$MODE" = configure ] && { echo "configured the fuzzing build in $BUILD_DIR"; exit 0; }
fi
[ -f "$BUILD_DIR/compile_commands.json" ] || { echo "$BUILD_DIR is not configured (no compile_commands.json)" >&2; exit 1; }
if [ -n "${FENWIC_SYNTAX_CHECK_CACHE:-}" ]; then
  CACHE=$FENWIC_SYNTAX_CHECK_CACHE
elif [ -n "${CCACHE_DIR:-}" ]; then
  CACHE=$CCACHE_DIR/../fenwic-syntax-check
else
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/fenwic-syntax-check
fi
CACHE_MB=${FENWIC_SYNTAX_CHECK_CACHE_MB:-200}
[[ $CACHE_MB =~ ^[1-9][0-9]*$ ]] || { echo "FENWIC_SYNTAX_CHECK_CACHE_MB must be a number of megabytes" >&2; exit 2; }
exec python3 - "$BUILD_DIR/compile_commands.json" "$JOBS" "$SHARD" "$PWD" "$(cd "$BUILD_DIR" && pwd)" "$CACHE" "$CACHE_MB" <<'PY'
import concurrent.futures, fcntl, hashlib, json, os, re, shlex, subprocess, sys, tempfile, threading, zlib

entries = json.load(open(sys.argv[1]))
jobs = max(1, int(sys.argv[2]))
shard, shards = map(int, sys.argv[3].split("/"))
source_root, build_root = sys.argv[4], sys.argv[5]
cache_dir = None if sys.argv[6] == "off" else sys.argv[6]
cache_limit = int(sys.argv[7]) * 1024 * 1024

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

# Paths under the build folder and the checkout, both as given and with links resolved, in the
# order that takes the longest first (the build folder may lie inside the checkout).
roots = []
for root, mark in ((build_root, "@BUILD@"), (source_root, "@SOURCE@")):
    for form in {root.rstrip("/"), os.path.realpath(root)}:
        roots.append((form, mark))
roots.sort(key=lambda r: -len(r[0]))

def relocatable(text):
    for root, mark in roots:
        text = text.replace(root, mark)
    return text

def located(text):
    for mark, root in (("@BUILD@", build_root.rstrip("/")), ("@SOURCE@", source_root.rstrip("/"))):
        text = text.replace(mark, root)
    return text

versions, versions_lock = {}, threading.Lock()
def compiler_version(compiler):
    with versions_lock:
        if compiler not in versions:
            r = subprocess.run([compiler, "--version"], capture_output=True, text=True)
            versions[compiler] = r.stdout
        return versions[compiler]

hashes, hashes_lock = {}, threading.Lock()
def content_hash(path):
    # The contents with the two roots written as marks: a generated file that names a path of
    # its checkout reads the same in another checkout. None for a file that is gone.
    with hashes_lock:
        if path in hashes:
            return hashes[path]
    try:
        data = open(path, "rb").read()
    except OSError:
        digest = None
    else:
        for root, mark in roots:
            data = data.replace(root.encode(), mark.encode())
        digest = hashlib.blake2b(data, digest_size=16).hexdigest()
    with hashes_lock:
        hashes[path] = digest
    return digest

def dependencies(depfile, directory):
    # A make rule "target: file file \<newline> file ..." with spaces in names escaped.
    text = open(depfile).read().replace("\\\n", " ")
    text = text.split(":", 1)[1] if ":" in text else ""
    files = [f.replace("\\ ", " ") for f in re.findall(r"(?:\\ |[^\s])+", text)]
    return sorted({os.path.normpath(os.path.join(directory, f)) for f in files})

def record_path(key):
    return os.path.join(cache_dir, key[:2], key[2:])

def known_to_pass(key):
    path = record_path(key)
    try:
        record = json.loads(zlib.decompress(open(path, "rb").read()))
    except (OSError, ValueError, zlib.error):
        return False
    if not isinstance(record, list):
        return False
    for item in record:
        if not (isinstance(item, list) and len(item) == 2 and all(isinstance(x, str) for x in item)):
            return False
        if content_hash(located(item[0])) != item[1]:
            return False
    try:
        os.utime(path)  # used now: evicted last
    except OSError:
        pass
    return True

def remember(key, files):
    record = []
    for f in files:
        digest = content_hash(f)
        if digest is None:
            return
        record.append([relocatable(f), digest])
    path = record_path(key)
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path))
        with os.fdopen(fd, "wb") as out:
            out.write(zlib.compress(json.dumps(record).encode()))
        os.replace(temporary, path)
    except OSError as e:
        print(f"warning: the syntax check cache cannot keep a record: {e}", file=sys.stderr)

counts = {"parsed": 0, "cached": 0}
counts_lock = threading.Lock()

def check(entry):
    # Sources made while building (embedded resources) are data tables, not code to check.
    if not os.path.exists(os.path.join(entry["directory"], entry["file"])):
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
    key = None
    if cache_dir:
        key_text = json.dumps([compiler_version(cmd[0]), relocatable(entry["directory"]),
                               [relocatable(a) for a in cmd],
                               [os.environ.get(v, "") for v in ("CPATH", "C_INCLUDE_PATH", "CPLUS_INCLUDE_PATH")]])
        key = hashlib.sha256(key_text.encode()).hexdigest()
        if known_to_pass(key):
            with counts_lock:
                counts["cached"] += 1
            return None
    with tempfile.TemporaryDirectory() as scratch:
        depfile = os.path.join(scratch, "unit.d")
        if key:
            cmd[2:2] = ["-MD", "-MF", depfile]
        r = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
        with counts_lock:
            counts["parsed"] += 1
        if r.returncode:
            return (entry["file"], r.stderr)
        if key and os.path.exists(depfile):
            remember(key, dependencies(depfile, entry["directory"]))
    return None

def trim_cache():
    # Past the bound, delete the records used longest ago until the folder is at 3/4 of it.
    try:
        os.makedirs(cache_dir, exist_ok=True)
        with open(os.path.join(cache_dir, "lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            records = []
            for folder, _, names in os.walk(cache_dir):
                for name in names:
                    if name == "lock":
                        continue
                    path = os.path.join(folder, name)
                    try:
                        st = os.stat(path)
                    except OSError:
                        continue
                    records.append((st.st_mtime, st.st_size, path))
            total = sum(r[1] for r in records)
            if total <= cache_limit:
                return
            for _, length, path in sorted(records):
                if total <= cache_limit * 3 // 4:
                    break
                try:
                    os.remove(path)
                except OSError:
                    pass
                total -= length
    except OSError as e:
        print(f"warning: the syntax check cache cannot be trimmed: {e}", file=sys.stderr)

with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    failures = [f for f in pool.map(check, entries) if f]
if cache_dir:
    trim_cache()
for file, err in failures:
    print(err, end="", file=sys.stderr)
checked = len(entries)
part = f" (shard {shard} of {shards})" if shards > 1 else ""
how = f"; {counts['parsed']} parsed, {counts['cached']} unchanged since they passed" if cache_dir else ""
if failures:
    print(f"clang rejects {len(failures)} of {checked} translation units of the fuzzing build{part}{how}", file=sys.stderr)
    sys.exit(1)
print(f"clang accepts all {checked} translation units of the fuzzing build{part}{how}")
PY
