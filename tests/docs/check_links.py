#!/usr/bin/env python3
"""Every link and picture of the README and of the pages under docs/ resolves.

Checks the targets of Markdown links and pictures (relative to the page), the paths of the
checkout a page names in backticks (relative to the checkout), that the pictures are PNG, JPEG
or GIF files, and that every page under docs/ is reachable from the README.
Usage: check_links.py SOURCE_DIR
"""
import os
import re
import sys

LINK = re.compile(r'(!?)\[[^\]]*\]\(([^)\s]+)\)')
CODE = re.compile(r'`([^`\n]+)`')
# Paths of the checkout named in backticks: a top-level folder, then only path characters
# (placeholders such as <build dir> or walk-*.png are not paths).
TOP = ('app', 'bench', 'docs', 'examples', 'formula', 'grid', 'platform', 'report',
       'resources', 'script', 'scripts', 'tests')
PATH = re.compile(r'^(?:%s)/[A-Za-z0-9_./-]*$' % '|'.join(TOP))
PICTURE_MAGIC = (b'\x89PNG\r\n\x1a\n', b'\xff\xd8\xff', b'GIF87a', b'GIF89a')


def check_page(root, page, errors, linked):
    text = open(page, encoding='utf-8').read()
    here = os.path.dirname(page)
    name = os.path.relpath(page, root)
    for bang, target in LINK.findall(text):
        if re.match(r'^[a-z]+:', target) or target.startswith('#'):
            continue
        path = os.path.normpath(os.path.join(here, target.split('#')[0]))
        if not os.path.exists(path):
            errors.append('%s: %s does not exist' % (name, target))
            continue
        linked.add(path)
        if bang:
            with open(path, 'rb') as f:
                head = f.read(8)
            if not head.startswith(PICTURE_MAGIC):
                errors.append('%s: %s is not a PNG, JPEG or GIF picture' % (name, target))
    for code in CODE.findall(text):
        if PATH.match(code) and not os.path.exists(os.path.join(root, code)):
            errors.append('%s: `%s` does not exist in the checkout' % (name, code))


def main():
    root = os.path.abspath(sys.argv[1])
    docs = os.path.join(root, 'docs')
    pages = [os.path.join(root, 'README.md')] + sorted(
        os.path.join(docs, f) for f in os.listdir(docs) if f.endswith('.md'))
    errors, linked = [], set()
    for page in pages:
        check_page(root, page, errors, linked)
    # Every page is reachable from the README, directly or through another page.
    reached, todo = set(), [os.path.join(root, 'README.md')]
    while todo:
        page = todo.pop()
        if page in reached:
            continue
        reached.add(page)
        text = open(page, encoding='utf-8').read()
        for _, target in LINK.findall(text):
            path = os.path.normpath(os.path.join(os.path.dirname(page), target.split('#')[0]))
            if path.endswith('.md') and os.path.exists(path):
                todo.append(path)
    for page in pages:
        if page not in reached:
            errors.append('%s: no link leads to it from the README' % os.path.relpath(page, root))
    for e in errors:
        print(e)
    print('%d pages checked, %d problems' % (len(pages), len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
