#!/usr/bin/env python3
"""The commands the README and docs/tools.md document do what they say.

The run-time starts on a copy of the sample and creates its database; each test tool of
docs/tools.md runs its documented example, and the output is compared with
what the page promises; every script the pages name exists and parses.
Usage: check_commands.py SOURCE_DIR FENWIC GRID_DEMO REPORT_RUN DESIGNER_VIEWS
"""
import configparser
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

failures = []


def fail(what):
    failures.append(what)
    print('FAIL: ' + what)


def run(args, cwd, timeout=300):
    # The tools keep their settings in the work folder, never in the user's own.
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(cwd, 'config'))
    p = subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def check_fenwic(root, exe, work):
    # "fenwic FOLDER": a copy of the sample without its database; the run-time creates
    # sqlite.db in the folder with the tables of tables.ini.
    folder = os.path.join(work, 'people')
    shutil.copytree(os.path.join(root, 'examples', 'people'), folder,
                    ignore=shutil.ignore_patterns('sqlite.db'))
    ini = configparser.ConfigParser()
    ini.read(os.path.join(folder, 'tables.ini'))
    wanted = set(ini.sections())
    db = os.path.join(folder, 'sqlite.db')
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, 'config'))
    p = subprocess.Popen([exe, folder], cwd=work, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    tables = set()
    try:
        deadline = time.time() + 120
        while time.time() < deadline and p.poll() is None and not wanted <= tables:
            time.sleep(0.5)
            if os.path.exists(db):
                try:
                    with sqlite3.connect('file:%s?mode=ro' % db, uri=True) as c:
                        tables = {r[0] for r in c.execute(
                            "SELECT name FROM sqlite_master WHERE type='table'")}
                except sqlite3.Error:
                    pass
    finally:
        ended = p.poll()
        if ended is None:
            p.terminate()
        err = p.communicate(timeout=60)[1]
    if ended is not None:
        fail('fenwic %s ended at start-up with %d: %s' % (folder, ended, err[-500:]))
    elif not wanted <= tables:
        fail('fenwic %s: sqlite.db holds the tables %s, not those of tables.ini %s'
             % (folder, sorted(tables), sorted(wanted)))
    else:
        check_sample_schema(root, db, work)


def schema(db):
    # Each table's CREATE statement as SQLite keeps it, white space folded.
    with sqlite3.connect('file:%s?mode=ro' % db, uri=True) as c:
        return {name: ' '.join(sql.split()) for name, sql in c.execute(
            "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name")}


def check_sample_schema(root, created, work):
    # examples/people/sample-data.sql makes the tables exactly as the run-time does from
    # tables.ini, so that the sample's data looks like data the run-time saved itself.
    made = os.path.join(work, 'sample-schema.db')
    with open(os.path.join(root, 'examples', 'people', 'sample-data.sql')) as sql:
        subprocess.run(['sqlite3', '-bail', made], stdin=sql, check=True)
    want, have = schema(created), schema(made)
    if want != have:
        fail('examples/people/sample-data.sql makes the tables %s; the run-time makes %s'
             % (have, want))


def check_first_start(root, exe, work):
    # "bash scripts/run.sh": the sample's database comes from sample-data.sql, then the run-time
    # starts and its main list shows the persons.
    run_sh = open(os.path.join(root, 'scripts', 'run.sh'), encoding='utf-8').read()
    if not re.search(r'^bash scripts/sample-db\.sh examples/people\s*\nexec ', run_sh, re.M):
        fail('scripts/run.sh does not make the sample database before it starts the run-time')
    folder = os.path.join(work, 'first-start')
    shutil.copytree(os.path.join(root, 'examples', 'people'), folder,
                    ignore=shutil.ignore_patterns('sqlite.db'))
    subprocess.run(['bash', os.path.join(root, 'scripts', 'sample-db.sh'), folder], check=True)
    db = os.path.join(folder, 'sqlite.db')
    with sqlite3.connect(db) as c:
        names = [r[0] for r in c.execute('SELECT name FROM person ORDER BY name')]
    if len(names) < 10:
        fail('the sample database made by scripts/sample-db.sh holds %d persons' % len(names))
        return
    names_file = os.path.join(work, 'names.txt')
    with open(names_file, 'w', encoding='utf-8') as f:
        f.write('\n'.join(names) + '\n')
    p = subprocess.run(['bash', os.path.join(root, 'scripts', 'run-under-openbox.sh'),
                        sys.executable, os.path.join(root, 'tests', 'docs', 'first_start.py'),
                        exe, folder, names_file], capture_output=True, text=True, timeout=300)
    if p.returncode != 0:
        fail('the first start of the sample does not list its persons: %s %s'
             % (p.stdout[-1500:], p.stderr[-1500:]))

    # An existing database, even an empty file, is left exactly as it is.
    for content in (b'', open(db, 'rb').read()):
        with open(db, 'wb') as f:
            f.write(content)
        subprocess.run(['bash', os.path.join(root, 'scripts', 'sample-db.sh'), folder], check=True)
        if open(db, 'rb').read() != content:
            fail('scripts/sample-db.sh changed an existing database of %d bytes' % len(content))
    # A folder with a database needs nothing more: no stray temporary files are left.
    stray = [f for f in os.listdir(folder) if f.startswith('.sqlite.db')]
    if stray:
        fail('scripts/sample-db.sh left %s behind' % stray)


def check_grid_demo(root, exe, work):
    # "--dump ... print and exit instead of staying open"
    code, out, err = run([exe, '--rows', '1000', '--dump'], work)
    if code != 0 or 'RowCount=1000' not in out:
        fail('grid-demo --rows 1000 --dump: exit %d, output %r %s' % (code, out[:200], err[-500:]))


def check_report_run(root, exe, work):
    # The documented example: the list with groups over the sample database, as text.
    db = os.path.join(work, 'reports.db')
    reports = os.path.join(root, 'examples', 'reports')
    with open(os.path.join(reports, 'reports.sql')) as sql:
        subprocess.run(['sqlite3', db], stdin=sql, check=True)
    code, out, err = run([exe, os.path.join(reports, 'list-groups.do3'), '--database', db,
                          '--sql-file', os.path.join(reports, 'list-groups.sql'), '--text', '-'],
                         work)
    if code != 0:
        fail('report-run list-groups.do3 --text -: exit %d %s' % (code, err[-500:]))
        return
    # "NAME.check.sql prints the texts the listing must show, in order"
    with open(os.path.join(reports, 'list-groups.check.sql')) as sql:
        wanted = subprocess.run(['sqlite3', db], stdin=sql, capture_output=True, text=True,
                                check=True).stdout.splitlines()
    at = 0
    for text in filter(None, wanted):
        found = out.find(text, at)
        if found < 0:
            fail('report-run list-groups.do3: "%s" missing from the listing (or out of order)' % text)
            return
        at = found + len(text)
    # Exit code 2 on usage errors.
    code, _, _ = run([exe, '--no-such-option'], work)
    if code != 2:
        fail('report-run --no-such-option: exit %d, not 2' % code)


def check_designer_views(root, exe, work):
    # The documented example changes the left margin through the page dialog.
    out_do3 = os.path.join(work, 'out.do3')
    code, out, err = run([exe, 'design', os.path.join(root, 'examples', 'reports', 'designer.do3'),
                          '--action', 'ui=type MarginLeftE 2.5;click OkB',
                          '--action', 'cmd=PageSettingsCmd', '--save', out_do3], work)
    if code != 0 or 'modified=1' not in out:
        fail('designer-views design ... PageSettingsCmd: exit %d, output %r %s'
             % (code, out[-300:], err[-500:]))
    elif 'LeftMargin="25"' not in open(out_do3, encoding='utf-8').read():
        fail('designer-views design: the saved template does not have the 2.5 cm left margin')
    # The trees of the script sample.
    code, out, err = run([exe, 'trees', os.path.join(root, 'examples', 'reports',
                                                     'designer-script.do3'),
                          '--print', 'report'], work)
    if code != 0 or not out.strip():
        fail('designer-views trees designer-script.do3 --print report: exit %d %s'
             % (code, err[-500:]))
    # Exit code 3 on bad arguments.
    code, _, _ = run([exe, 'nonsense'], work)
    if code != 3:
        fail('designer-views nonsense: exit %d, not 3' % code)


def check_scripts(root):
    pages = [os.path.join(root, 'README.md')] + [
        os.path.join(root, 'docs', f) for f in os.listdir(os.path.join(root, 'docs'))
        if f.endswith('.md')]
    named = set()
    for page in pages:
        named.update(re.findall(r'scripts/[A-Za-z0-9_.-]+\.(?:sh|py)',
                                open(page, encoding='utf-8').read()))
    for script in sorted(named):
        path = os.path.join(root, script)
        if not os.path.exists(path):
            fail('%s is named in the documentation but does not exist' % script)
            continue
        check = ['bash', '-n', path] if script.endswith('.sh') else \
            [sys.executable, '-c', 'import ast,sys; ast.parse(open(sys.argv[1]).read())', path]
        if subprocess.run(check).returncode != 0:
            fail('%s does not parse' % script)


def check_fenwic_check(root, exe, work):
    # "fenwic --check FOLDER": nothing printed and exit status 0 for the shipped samples; one
    # line per finding and 1 for a folder with a mistake; no database is created.
    for sample in ('people', 'library'):
        code, out, err = run([exe, '--check', os.path.join(root, 'examples', sample)], work)
        if code != 0 or out or err:
            fail('fenwic --check examples/%s: exit %d, output %r %r' % (sample, code, out, err))
    folder = os.path.join(work, 'faulty')
    shutil.copytree(os.path.join(root, 'examples', 'library'), folder,
                    ignore=shutil.ignore_patterns('sqlite.db'))
    forms = os.path.join(folder, 'forms.xml')
    text = open(forms, encoding='utf-8').read()
    open(forms, 'w', encoding='utf-8').write(text.replace('dbFormName="frmBooks"', 'dbFormName="frmBoks"', 1))
    code, out, err = run([exe, '--check', folder], work)
    lines = out.splitlines()
    if code != 1 or len(lines) != 1 or not lines[0].startswith(forms + ':') or \
            'did you mean "frmBooks"?' not in lines[0]:
        fail('fenwic --check of a folder with a mistake: exit %d, output %r %r' % (code, out, err))
    if os.path.exists(os.path.join(folder, 'sqlite.db')):
        fail('fenwic --check created a database')


def main():
    root, fenwic, grid_demo, report_run, designer_views = map(os.path.abspath, sys.argv[1:6])
    tools = {'grid-demo': (check_grid_demo, grid_demo),
             'report-run': (check_report_run, report_run),
             'designer-views': (check_designer_views, designer_views)}
    # Every tool docs/tools.md documents has a check here.
    documented = re.findall(r'^## (\S+)', open(os.path.join(root, 'docs', 'tools.md'),
                                               encoding='utf-8').read(), re.M)
    for name in documented:
        if name not in tools:
            fail('docs/tools.md documents %s, which this check does not run' % name)
    with tempfile.TemporaryDirectory() as work:
        check_fenwic(root, fenwic, work)
        check_first_start(root, fenwic, work)
        check_fenwic_check(root, fenwic, work)
        for name, (check, exe) in tools.items():
            check(root, exe, work)
    check_scripts(root)
    print('%d problems' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
