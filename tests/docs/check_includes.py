#!/usr/bin/env python3
"""Every #include of the project's code keeps the rules of docs/architecture.md.

The graph is what CMake declares: the top CMakeLists.txt writes it to a file of the build
folder (fenwic-graph.txt: each library with its folder, DEPS, PRIVATE_DEPS and sources, each
program with the libraries it links and its sources). The test fails when
- the table of libraries in docs/architecture.md differs from that graph (it prints the rows
  as they should read), or the graph has a cycle;
- a library uses, directly or through another, a library or package its row's "may not use"
  column names;
- a file includes a project header of a library that the target compiling it does not use
  (its own library, what it declares, and what those declare as DEPS, transitively): a
  library's own files, the headers they reach, and every program's (tests, test tools, the
  fuzz targets) are checked that way, so that a public header that includes a PRIVATE_DEPS
  header fails where a user of its library reaches it;
- a file includes a third-party header whose package the target does not declare (the same
  way), a Qt header outside platform/ and tests/platform/, a test header from a library, or a
  header this test does not know.
Each failure names the file, the line, the include and the rule. The known breaks are listed
below, each with the move that ends it.
Usage: check_includes.py SOURCE_DIR GRAPH_FILE
"""
import fnmatch
import os
import re
import sys

# Known breaks of the rules, each ended by the move named beside it, which deletes its line. An
# entry that no longer matches anything fails the test, so that the lists only shrink.
#
# Dependencies a library's row forbids but CMake still declares: (library, what it uses).
DEPENDENCY_EXCEPTIONS = set()
# Includes the rules forbid: (file, include as written).
INCLUDE_EXCEPTIONS = set()

# The folders that are outside the rules: the benchmarks may use every library and the
# programs they compare with (bench/CMakeLists.txt).
OUTSIDE = ('bench/',)

# Headers of the C++ and C standard libraries, POSIX and the compiler, usable everywhere.
STANDARD = set('''
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h wchar.h wctype.h
dirent.h dlfcn.h fcntl.h fnmatch.h glob.h iconv.h langinfo.h malloc.h poll.h pthread.h pwd.h
sched.h spawn.h strings.h termios.h unistd.h
sys/file.h sys/ioctl.h sys/mman.h sys/mount.h sys/resource.h sys/select.h sys/socket.h sys/stat.h
sys/statvfs.h
sys/time.h sys/types.h sys/un.h sys/wait.h
cpuid.h emmintrin.h immintrin.h nmmintrin.h smmintrin.h tmmintrin.h xmmintrin.h
'''.split())

# Third-party headers: a pattern of the include and the CMake targets that provide it (any one
# of them, declared by the target that compiles the file, or by a library it uses as DEPS).
THIRD_PARTY = [
    (r'Q[A-Za-z]+|Qt[A-Za-z]+/.+', ['Qt6::*']),
    (r'sqlite3\.h', ['SQLite::SQLite3']),
    (r'zlib\.h', ['ZLIB::ZLIB']),
    (r'jpeglib\.h|jerror\.h', ['JPEG::JPEG']),
    (r'ft2build\.h|freetype/.+', ['Freetype::Freetype']),
    (r'fontconfig/.+', ['Fontconfig::Fontconfig']),
    (r'hb\.h|hb-[a-z]+\.h|harfbuzz/.+', ['PkgConfig::HARFBUZZ']),
    (r'fribidi\.h|fribidi/.+', ['PkgConfig::FRIBIDI']),
    (r'pugixml\.hpp', ['PkgConfig::PUGIXML']),
    (r'xcb/xcb\.h', ['PkgConfig::XCBLIB', 'PkgConfig::XCB']),
    (r'xcb/xtest\.h', ['PkgConfig::XCB']),
    (r'xlsxwriter\.h|xlsxwriter/.+', ['PkgConfig::LIBXLSXWRITER']),
    (r'cups/.+', ['Cups::Cups']),
    (r'tiffio\.h', ['TIFF::TIFF']),
    (r'gif_lib\.h', ['GIF::GIF']),
    (r'gumbo\.h', ['PkgConfig::GUMBO']),
    (r'gtest/.+', ['GTest::gtest']),
    (r'gmock/.+', ['GTest::gmock']),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
HAS_INCLUDE = re.compile(r'__has_include\s*\(\s*([<"][^>"]+[>"])\s*\)')

failures = []


def fail(text):
    failures.append(text)


def tokens(cell):
    return re.findall(r'`([^`]+)`', cell)


def read_graph(path):
    source = generated = None
    libraries, programs = {}, {}
    for line in open(path, encoding='utf-8'):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'source':
            source = f[1]
        elif f[0] == 'generated':
            generated = f[1]
        elif f[0] in ('library', 'program'):
            split = lambda s: [x for x in s.split(';') if x]
            entry = {'folder': f[2], 'deps': split(f[3]), 'private': split(f[4]),
                     'sources': split(f[5])}
            (libraries if f[0] == 'library' else programs)[f[1]] = entry
    return source, generated, libraries, programs


def uses(libraries, declared):
    """What a target declaring `declared` may use: those, and the DEPS of every library among
    them, transitively."""
    seen, todo = set(), list(declared)
    while todo:
        d = todo.pop()
        if d in seen:
            continue
        seen.add(d)
        if d in libraries:
            todo.extend(libraries[d]['deps'])
    return seen


def find_cycle(libraries):
    state = {}

    def visit(l, path):
        state[l] = 1
        for d in libraries[l]['deps'] + libraries[l]['private']:
            if d not in libraries:
                continue
            if state.get(d) == 1:
                return path + [l, d]
            if d not in state:
                c = visit(d, path + [l])
                if c:
                    return c
        state[l] = 2
        return None

    for l in libraries:
        if l not in state:
            c = visit(l, [])
            if c:
                return c[c.index(c[-1]):]
    return None


def check_table(root, libraries, used):
    """docs/architecture.md's table of libraries states CMake's declarations and what each may
    include through them; returns each library's "may not use" patterns."""
    page = os.path.join(root, 'docs', 'architecture.md')
    rows, in_table = {}, False
    for line in open(page, encoding='utf-8'):
        if not line.startswith('|'):
            in_table = False
            continue
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if [c.lower() for c in cells[:2]] == ['library', 'folder']:
            in_table = True
        elif in_table and len(cells) == 6 and tokens(cells[0]):
            rows[tokens(cells[0])[0]] = cells
    if not rows:
        fail('docs/architecture.md: no table of libraries (| library | folder | DEPS | '
             'PRIVATE_DEPS | also through DEPS | may not use |)')
        return {}

    def joined(items):
        return ' '.join('`%s`' % i for i in items) or '-'

    forbidden = {}
    for name, lib in libraries.items():
        # The libraries it may include beyond its own declarations.
        direct = set(lib['deps'] + lib['private'])
        may = sorted(u for u in used[name] if u in libraries and u != name and u not in direct)
        want = '| `%s` | `%s` | %s | %s | %s |' % (name, lib['folder'], joined(lib['deps']),
                                                  joined(lib['private']), joined(may))
        row = rows.pop(name, None)
        if row is None:
            fail('docs/architecture.md: the table has no row for the library %s; CMake declares '
                 'it as\n  %s <may not use> |' % (name, want))
            continue
        have = [tokens(c) for c in row[:5]]
        if (have[1] != [lib['folder']] or sorted(have[2]) != sorted(lib['deps'])
                or sorted(have[3]) != sorted(lib['private']) or sorted(have[4]) != may):
            fail('docs/architecture.md: the row of %s differs from what CMake declares; it '
                 'should read\n  %s %s |' % (name, want, row[5]))
        forbidden[name] = tokens(row[5])
    for name in rows:
        fail('docs/architecture.md: the table has a row for %s, which CMake does not declare'
             % name)
    return forbidden


def check_forbidden(libraries, used, forbidden, universe):
    matched = set()
    for name, patterns in forbidden.items():
        for p in patterns:
            hits = [u for u in universe if fnmatch.fnmatchcase(u, p)]
            if not hits:
                fail('docs/architecture.md: the row of %s forbids `%s`, which names no library '
                     'or package CMake knows' % (name, p))
            for u in sorted(used[name]):
                if u == name or not fnmatch.fnmatchcase(u, p):
                    continue
                if (name, u) in DEPENDENCY_EXCEPTIONS:
                    matched.add((name, u))
                    continue
                fail('CMakeLists.txt: %s uses %s (declared, or through what it declares as DEPS), '
                     'which its row of docs/architecture.md forbids (`%s`)' % (name, u, p))
    for e in sorted(DEPENDENCY_EXCEPTIONS - matched):
        fail('tests/docs/check_includes.py: the known break %s -> %s is gone; delete its entry '
             'in DEPENDENCY_EXCEPTIONS' % e)


class Includes:
    """The includes of each file, resolved to project files where they name one."""

    def __init__(self, root, generated):
        self.root, self.generated = root, generated
        self.cache = {}

    def rel(self, path):
        if path.startswith(self.root + os.sep):
            return os.path.relpath(path, self.root)
        return path

    def of(self, path):
        if path not in self.cache:
            found = []
            try:
                lines = open(path, encoding='utf-8', errors='replace').read().split('\n')
            except OSError:
                lines = []
            # Headers the file includes only where they are found (#if __has_include(<x>)).
            optional = set()
            for number, line in enumerate(lines, 1):
                optional.update(HAS_INCLUDE.findall(line))
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, name = m.group(1) == '"', m.group(2)
                bases = ([os.path.dirname(path)] if quoted else []) + [self.root, self.generated]
                target = None
                for base in bases:
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        target = candidate
                        break
                written = ('"%s"' if quoted else '<%s>') % name
                found.append((number, written, name, quoted, target, written in optional))
            self.cache[path] = found
        return self.cache[path]


def third_party(name):
    for pattern, packages in THIRD_PARTY:
        if re.fullmatch(pattern, name):
            return packages
    return None


def check_includes(root, generated, libraries, programs, used):
    includes = Includes(root, generated)
    owner = {lib['folder']: name for name, lib in libraries.items()}
    # (file, line, include, rule) -> {target: how it reaches the file}
    breaks = {}
    matched = set()

    def rule_of(target, is_library, rel, name, quoted, resolved, optional):
        """Why the include breaks a rule where target compiles it, or None."""
        allowed = used[target]
        if resolved and resolved.startswith(generated + os.sep):
            return None
        if resolved and resolved.startswith(root + os.sep):
            header = os.path.relpath(resolved, root)
            folder = os.path.dirname(header)
            if header.startswith('tests/'):
                return 'a library includes no test code' if is_library else None
            if header.startswith(OUTSIDE):
                return 'the suite\'s code includes no benchmark\'s'
            if folder in owner:
                m = owner[folder]
                if m not in allowed:
                    return ('a header of %s, which the target does not use (neither its own '
                            'library nor declared, nor through DEPS)' % m)
                return None
            return '%s belongs to no library' % header if is_library else None
        if quoted:
            return 'names no file of the checkout'
        if name in STANDARD:
            return None
        packages = third_party(name)
        if packages is None:
            return ('not a header of the standard library, the system or a third-party '
                    'package this test knows (add its package to THIRD_PARTY)')
        if packages == ['Qt6::*'] and not rel.startswith(('platform/', 'tests/platform/')):
            return 'Qt is used only inside platform/ (and its tests)'
        if packages == ['Qt6::*'] and is_library and rel.endswith('.h') and not rel.endswith('_p.h'):
            return 'a header that includes Qt is a private one (named *_p.h)'
        if optional or any(fnmatch.fnmatchcase(a, p) for a in allowed for p in packages):
            return None
        return ('a header of %s, which the target does not declare (nor a library it uses as '
                'DEPS)' % ' or '.join(packages))

    def check_target(target, sources, is_library):
        # Every file the target compiles, its sources and the headers they reach; a header
        # whose include breaks a rule is not followed further.
        reached = {}
        todo = [(s, None) for s in sources]
        while todo:
            path, parent = todo.pop()
            if path in reached:
                continue
            reached[path] = parent
            rel = includes.rel(path)
            for number, written, name, quoted, resolved, optional in includes.of(path):
                follow = resolved and (resolved.startswith(root + os.sep) or
                                       resolved.startswith(generated + os.sep))
                if rel.startswith(OUTSIDE):
                    rule = None
                elif (rel, written) in INCLUDE_EXCEPTIONS:
                    matched.add((rel, written))
                    rule = None
                else:
                    rule = rule_of(target, is_library, rel, name, quoted, resolved, optional)
                if rule:
                    steps, p = [], path
                    while p is not None:
                        if p.startswith(root + os.sep) and p != path:
                            steps.append(includes.rel(p))
                        p = reached[p]
                    breaks.setdefault((rel, number, written, rule), {}).setdefault(
                        target, ' <- '.join(steps))
                elif follow:
                    todo.append((resolved, path))

    for name, lib in libraries.items():
        check_target(name, lib['sources'], True)
    for name, program in programs.items():
        if program['folder'].startswith(OUTSIDE):
            continue
        check_target(name, program['sources'], False)
    for (rel, number, written, rule), targets in sorted(breaks.items()):
        where = []
        for t, steps in sorted(targets.items()):
            if t in libraries or len(targets) == 1:
                uses_text = ', '.join(sorted(a for a in used[t] if a in libraries)) or 'no library'
                t = '%s (which uses %s)' % (t, uses_text)
            where.append(t + (' through ' + steps if steps else ''))
        fail('%s:%d: #include %s: %s; compiled in %s' % (rel, number, written, rule,
                                                        '; '.join(where)))
    for e in sorted(INCLUDE_EXCEPTIONS - matched):
        fail('tests/docs/check_includes.py: the known break %s #include %s is gone; delete its '
             'entry in INCLUDE_EXCEPTIONS' % e)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split('\n')[-1], file=sys.stderr)
        return 2
    root = os.path.realpath(sys.argv[1])
    source, generated, libraries, programs = read_graph(sys.argv[2])
    if os.path.realpath(source) != root:
        print('the graph file is of another checkout: %s' % source, file=sys.stderr)
        return 2
    generated = os.path.realpath(generated)

    # The fuzzing build makes each fuzz target a program of its own, which links the libraries
    # its "// fuzz-libs:" line names, or every library (tests/fuzz/CMakeLists.txt).
    fuzz = os.path.join(root, 'tests', 'fuzz')
    for f in sorted(os.listdir(fuzz)):
        if re.fullmatch(r'fuzz_\w+\.cpp', f):
            path = os.path.join(fuzz, f)
            line = next((l for l in open(path, encoding='utf-8') if l.startswith('// fuzz-libs:')), None)
            links = line.split(':', 1)[1].split() if line else list(libraries)
            for l in links:
                if l not in libraries:
                    fail('tests/fuzz/%s: its fuzz-libs line names %s, which CMake does not '
                         'declare' % (f, l))
            programs['%s (fuzzing build)' % f[:-4]] = {'folder': 'tests/fuzz', 'deps': links,
                                                      'private': [], 'sources': [path]}

    used = {}
    for name, lib in libraries.items():
        used[name] = uses(libraries, lib['deps'] + lib['private']) | {name}
    for name, program in programs.items():
        used[name] = uses(libraries, program['deps'])

    cycle = find_cycle(libraries)
    if cycle:
        fail('CMakeLists.txt: the libraries depend on each other in a circle: %s'
             % ' -> '.join(cycle))
    forbidden = check_table(root, libraries, used)
    universe = set(libraries)
    for u in used.values():
        universe |= u
    check_forbidden(libraries, used, forbidden, universe)
    check_includes(root, generated, libraries, programs, used)

    for f in failures:
        print('FAIL: ' + f)
    if failures:
        print('%d break(s) of the include rules of docs/architecture.md' % len(failures))
        return 1
    print('every include keeps the rules of docs/architecture.md')
    return 0


if __name__ == '__main__':
    sys.exit(main())
