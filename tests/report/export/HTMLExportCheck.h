#pragma once
// Reads written HTML files with python3's html.parser and checks their structure: in every
// table the cells of each row, with the rowspans from above carried down, cover exactly the
// width row's columns; every class used is defined in the file's style sheet; every img,
// frame and background source and every link to a file of the export exists, and every
// "#PageN" target is an anchor of the file it points into; the files are valid UTF-8. Prints
// "ERR ..." per fault and "TEXT <tab> file <tab> text" per non-empty cell.
#include <string>
#include <vector>

#include "tests/report/export/ExportTestKit.h"

namespace exporttest {

inline constexpr const char* kHTMLCheckScript = R"PY(
import sys, os, re
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

anchors_of = {}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = []; self.done = []; self.classes = set(); self.css = ''
        self.in_style = False; self.refs = []; self.anchors = set(); self.texts = []
        self.cell = None
    def starttag(self, tag, attrs, closed):
        a = dict(attrs)
        if tag == 'style': self.in_style = True
        if 'class' in a and a['class']: self.classes.update(a['class'].split())
        if tag == 'a' and 'name' in a: self.anchors.add(a['name'])
        if tag == 'a' and 'href' in a: self.refs.append(('a', a['href']))
        if tag in ('img', 'frame'): self.refs.append((tag, a.get('src', '')))
        if tag == 'body' and 'background' in a: self.refs.append(('background', a['background']))
        if tag == 'table': self.tables.append([])
        elif tag == 'tr' and self.tables: self.tables[-1].append([])
        elif tag == 'td' and self.tables and self.tables[-1]:
            self.end_cell()
            self.tables[-1][-1].append((int(a.get('colspan', '1')), int(a.get('rowspan', '1'))))
            if not closed: self.cell = []
    def handle_starttag(self, tag, attrs): self.starttag(tag, attrs, False)
    def handle_startendtag(self, tag, attrs): self.starttag(tag, attrs, True)
    def end_cell(self):
        if self.cell is not None:
            t = ' '.join(''.join(self.cell).replace('\xa0', ' ').split())
            if t: self.texts.append(t)
            self.cell = None
    def handle_endtag(self, tag):
        if tag == 'style': self.in_style = False
        if tag in ('td', 'tr'): self.end_cell()
        if tag == 'table' and self.tables: self.done.append(self.tables.pop())
    def handle_data(self, d):
        if self.in_style: self.css += d
        elif self.cell is not None: self.cell.append(d)

def check_table(f, rows):
    if not rows: print('ERR', f, 'table without rows'); return
    n = len(rows[0])
    if any(c != (1, 1) for c in rows[0]): print('ERR', f, 'width row with spans')
    carry = [0] * n
    for i, row in enumerate(rows[1:], 1):
        busy = [c > 0 for c in carry]
        col = 0
        for (cs, rs) in row:
            while col < n and busy[col]: col += 1
            if col + cs > n: print('ERR', f, 'row', i, 'runs past', n, 'columns'); return
            for k in range(col, col + cs):
                busy[k] = True; carry[k] = rs
            col += cs
        if not all(busy): print('ERR', f, 'row', i, 'covers', sum(busy), 'of', n, 'columns'); return
        carry = [max(c - 1, 0) for c in carry]

parsed = {}
for f in sys.argv[1:]:
    raw = open(f, 'rb').read()
    try: text = raw.decode('utf-8')
    except UnicodeDecodeError as e: print('ERR', f, 'not UTF-8', e); continue
    p = P(); p.feed(text); p.close(); p.end_cell()
    parsed[f] = p
    for t in p.done + p.tables: check_table(f, t)
    if p.tables: print('ERR', f, 'unclosed table')
    defined = set(re.findall(r'\.([A-Za-z_][\w-]*)\s*\{', p.css))
    for c in p.classes:
        if c not in defined and c != 'nav': print('ERR', f, 'class', c, 'not defined')
    for t in p.texts: print('TEXT\t%s\t%s' % (os.path.basename(f), t))
for f, p in parsed.items():
    base = os.path.dirname(f)
    for kind, ref in p.refs:
        u = urlsplit(ref)
        if u.scheme or ref.startswith('mailto:'): continue
        target = os.path.normpath(os.path.join(base, unquote(u.path))) if u.path else f
        if u.path and not os.path.isfile(target): print('ERR', f, kind, ref, 'missing'); continue
        if u.fragment.startswith('PageN'):
            q = parsed.get(target)
            if q is None:
                q = P(); q.feed(open(target, encoding='utf-8').read()); parsed[target] = q
            if u.fragment not in q.anchors: print('ERR', f, kind, ref, 'no such anchor')
print('CHECKED', len(sys.argv) - 1)
)PY";

struct HTMLCheck {
  std::vector<std::string> Errors;
  std::vector<std::string> Texts;  // "file\ttext"
  bool Ran = false;
};

inline HTMLCheck CheckHTMLFiles(const std::vector<std::string>& Files) {
  HTMLCheck r;
  const std::string script =
      (std::filesystem::temp_directory_path() / ("fenwic-htmlcheck-" + std::to_string(::getpid()) + ".py")).string();
  {
    std::ofstream f(script);
    f << kHTMLCheckScript;
  }
  std::string args = "'" + script + "'";
  for (auto& f : Files) args += " '" + f + "'";
  ReaderResult out = RunReader("python3", args, "python3");
  std::remove(script.c_str());
  size_t pos = 0;
  while (pos < out.Output.size()) {
    size_t e = out.Output.find('\n', pos);
    if (e == std::string::npos) e = out.Output.size();
    std::string line = out.Output.substr(pos, e - pos);
    pos = e + 1;
    if (line.rfind("ERR", 0) == 0 || line.rfind("Traceback", 0) == 0 || line.rfind("  ", 0) == 0) r.Errors.push_back(line);
    if (line.rfind("TEXT\t", 0) == 0) r.Texts.push_back(line.substr(5));
    if (line.rfind("CHECKED", 0) == 0) r.Ran = true;
  }
  if (out.ExitCode != 0) r.Errors.push_back("python3 exited with " + std::to_string(out.ExitCode) + ": " + out.Output);
  return r;
}

}  // namespace exporttest
