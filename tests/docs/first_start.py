#!/usr/bin/env python3
"""The sample's first start, as scripts/run.sh makes it, lists the persons of its SQL file.

Runs on a display with a window manager (scripts/run-under-openbox.sh): starts the run-time on
FOLDER (whose sqlite.db scripts/sample-db.sh made), clicks a row of the main form's list with
the mouse, copies the whole list with Ctrl+Shift+C as a user would and reads the clipboard.
Prints the copied text; exits 1 when any name of NAMES_FILE (one per line) is not in it.
Usage: first_start.py FENWIC FOLDER NAMES_FILE
"""
import os
import subprocess
import sys
import tempfile
import time


def x(*args, timeout=20):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=timeout)


def main():
    exe, folder, names_file = sys.argv[1:4]
    names = [n for n in open(names_file, encoding='utf-8').read().splitlines() if n]
    env = dict(os.environ, QT_QPA_PLATFORM='xcb',
               ASAN_OPTIONS='detect_leaks=0:abort_on_error=1')
    with tempfile.TemporaryDirectory() as config:
        env['XDG_CONFIG_HOME'] = config
        p = subprocess.Popen([exe, folder], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        copied = ''
        try:
            # The main form's caption is the one forms.xml gives it.
            wid = ''
            deadline = time.time() + 90
            while time.time() < deadline and p.poll() is None and not wid:
                r = x('xdotool', 'search', '--onlyvisible', '--name', '^People$')
                wid = r.stdout.split()[0] if r.stdout.split() else ''
                if not wid:
                    time.sleep(0.5)
            if not wid:
                print('the main form "People" did not appear')
                return 1
            geo = dict(line.split('=', 1) for line in
                       x('xdotool', 'getwindowgeometry', '--shell', wid).stdout.split())
            left, top = int(geo['X']), int(geo['Y'])
            x('xdotool', 'windowactivate', '--sync', wid)
            # The list (gridPeople) lies at 10,42 and is 700 x 296: click its second row.
            for _ in range(20):
                x('xdotool', 'mousemove', '--sync', str(left + 200), str(top + 42 + 30), 'click', '1')
                time.sleep(0.3)
                x('xdotool', 'key', '--clearmodifiers', 'ctrl+shift+c')
                time.sleep(0.5)
                copied = x('xclip', '-o', '-selection', 'clipboard').stdout
                if all(n in copied for n in names):
                    break
        finally:
            if p.poll() is None:
                p.terminate()
            try:
                err = p.communicate(timeout=30)[1]
            except subprocess.TimeoutExpired:
                p.kill()
                err = p.communicate()[1]
    print(copied)
    missing = [n for n in names if n not in copied]
    if missing:
        print('not listed: %s' % ', '.join(missing))
        print(err[-2000:])
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
