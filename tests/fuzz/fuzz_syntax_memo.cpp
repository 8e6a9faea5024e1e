// The code editor's text model: a script text, then (after a byte 0xFE) a sequence of
// commands without the mouse: keys of the key table, typed characters, selection text, undo,
// find, block indent, outside changes of the lines, the completion prefix, composition,
// marks and changes of the language. After every command the caret stays in range, the
// editor keeps a line, and every class string matches its line.
// fuzz-libs: report_designer report_engine report_model
#include <array>
#include <cstdlib>

#include "platform/ui/UITypes.h"
#include "report/designer/frxSynMemo.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Fail(const char* What) {
  (void)What;
  std::abort();
}

// Caret positions are 1-based and the scroll offset is 0-based. The caret column is held to
// FMaxLength, not to the length of its line, so a caret beyond the end of a short line passes. The
// vertical offset has only a lower bound here.
void CheckCaret(const TfrxSynMemoModel& m) {
  if (m.LineCount() < 1) Fail("no line");
  const TPoint p = m.GetPos();
  if (p.X < 1 || p.X > TfrxSynMemoModel::FMaxLength || p.Y < 1 || p.Y > m.LineCount()) Fail("caret");
  const TPoint o = m.Offset();
  if (o.X < 0 || o.X > TfrxSynMemoModel::FMaxLength || o.Y < 0) Fail("offset");
}

// Only the first ClassifiedLines() lines have class strings to compare. Their lengths must match
// at any time; their contents are checked only when Complete is set, which callers do right after
// UpdateSyntax.
void CheckClasses(const TfrxSynMemoModel& m, bool Complete) {
  if (m.ClassifiedLines() > m.LineCount()) Fail("more class strings than lines");
  for (Integer y = 1; y <= m.ClassifiedLines(); ++y) {
    const String& cls = *m.ClassString(y);
    const String line = m.Line(y);
    if (cls.size() != line.size()) Fail("class string length");
    if (!Complete) continue;
    for (size_t i = 0; i < cls.size(); ++i) {
      if (line[i] < 32) {
        // A control character keeps its code; those of 1 to 6 (which read as classes) are 0.
        if (cls[i] != (line[i] >= 1 && line[i] <= 6 ? 0 : line[i])) Fail("control character classified");
      } else if (cls[i] < 1 || cls[i] > 6 || cls[i] == scBlock) {
        Fail("character without class");
      }
    }
  }
}

const std::array<Word, 14> kKeys = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN,  VK_HOME, VK_END, VK_PRIOR,
                                    VK_NEXT, VK_BACK,  VK_TAB,  VK_RETURN, VK_DELETE, VK_INSERT, VK_SPACE};
const std::array<Word, 12> kCtrlKeys = {'A', 'C', 'V', 'X', 'Y', 'I', 'U', 'Z', '0', '3', '9', VK_SPACE};
const std::array<const char16_t*, 7> kSyntax = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript",
                                                u"SQL",          u"sql",       u"NoSuchLanguage"};
// Besides plain text, the pieces hold nothing at all, line breaks, openers of strings and comments
// that are never closed, and a tab with control character 1 and an unpaired surrogate.
const std::array<const char16_t*, 6> kPieces = {u"", u"x", u"begin\r\n  end;", u"\r\n", u"'\"{/*", u"\t\x01\xD800"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  size_t split = 0;
  while (split < size && data[split] != 0xFE) ++split;
  const String text = fuzz::Text(data, split);
  // Without a 0xFE byte, split equals size; the min keeps the pointer at the end of the data and
  // ncmd is 0. With size 10 and split 4, the commands are the 5 bytes from index 5.
  const uint8_t* cmd = data + std::min(size, split + 1);
  const size_t ncmd = size > split ? size - split - 1 : 0;
  size_t at = 0;
  // Yields 0 once the bytes run out, so a command cut short still gets its operands.
  auto next = [&]() -> uint8_t { return at < ncmd ? cmd[at++] : 0; };

  TfrxSynMemoModel m;
  String clip = u"clip\r\nboard";
  // The clipboard is a local string, so copy and paste depend on the input alone.
  m.OnGetClipboard = [&] { return clip; };
  m.OnSetClipboard = [&](const String& s) { clip = s; };
  m.OnCodeCompletion = [](const String&, TStrings*) {};
  Integer completions = 0;
  m.OnOpenCompletion = [&] { ++completions; };
  m.SetCellSize(8, 16);
  m.Resize(30 + 80 * 8, 25 * 16);
  m.SetSyntax(u"PascalScript");
  m.Lines()->SetText(text);
  CheckCaret(m);
  Integer searchFrom = 0;
  while (at < ncmd) {
    // The low four bits choose the command, leaving 0x10 and 0x20 as flags for some of them: 0x36
    // is command 6 with both set.
    const uint8_t op = next();
    switch (op % 16) {
      case 0: {
        const uint8_t k = next();
        TShiftState s;
        // The top bit adds Shift but still counts in the key index: 0x81 is 129, 129 % 14 is 3, so
        // Shift with VK_DOWN.
        if (k & 0x80) s.Include(ssShift);
        m.KeyDown(kKeys[k % kKeys.size()], s);
        break;
      }
      case 1: {
        const uint8_t k = next();
        TShiftState s{ssCtrl};
        if (k & 0x80) s.Include(ssShift);
        m.KeyDown(kCtrlKeys[k % kCtrlKeys.size()], s);
        break;
      }
      case 2: {
        const Char c = static_cast<Char>(next() | (next() << 8));
        m.KeyPress(c, (op & 0x10) != 0);
        break;
      }
      case 3: m.KeyPress(static_cast<Char>(u'a' + next() % 26), false); break;
      case 4: m.SetSelText(kPieces[next() % kPieces.size()]); break;
      case 5: m.Undo(); break;
      case 6: {
        const uint8_t n = next() % 8;
        const String& line = m.Line(m.GetPos().Y);
        // Searching for the start of the caret's own line gives the search text that does occur;
        // an empty prefix is replaced by "a".
        String s = line.substr(0, std::min<size_t>(n, line.size()));
        if (s.empty()) s = u"a";
        m.Find(s, (op & 0x10) != 0, searchFrom);
        if (op & 0x20) searchFrom = next();
        break;
      }
      // Columns run from -3 to 1272 and rows from -2 to 763, so the caret check below also covers
      // requests outside the text.
      case 7: m.SetPos(next() * 5 - 3, next() * 3 - 2); break;
      case 8: {
        const TPoint a = Point(next() % 40, next() % 30);
        const TPoint b = Point(next() % 40 + 1, next() % 30 + 1);
        m.SetSelection(a, b);
        break;
      }
      case 9: {
        // These edits go through the line list directly, so the caret and class strings must
        // follow a change no editor command made.
        TStrings* l = m.Lines();
        switch (next() % 4) {
          case 0: l->Add(u"added"); break;
          case 1:
            if (l->Count() > 0) l->Delete(0);
            break;
          case 2: l->Clear(); break;
          default: l->SetText(text.substr(0, text.size() / 2)); break;
        }
        break;
      }
      case 10: {
        (void)m.CompletionPrefix();
        if (op & 0x10) m.InsertCompletion(op & 0x20 ? u"Foo(x: Integer)" : u"é");
        break;
      }
      case 11: m.SetSyntax(kSyntax[next() % kSyntax.size()]); break;
      case 12: {
        m.UpdateSyntax(m.Offset().Y + m.WindowSize().Y + 1);
        CheckClasses(m, true);
        // Asks up to column 40 whatever the line's length, so also past its end.
        for (Integer x = 1; x <= 40; ++x) (void)m.CharAttr(x, m.GetPos().Y);
        break;
      }
      case 13: m.Resize(next() * 4, next() * 2); break;
      case 14: {
        const uint8_t k = next();
        const Integer line = next() % 40;
        switch (k % 5) {
          case 0: m.AddBookmark(line, k % 12); break;
          case 1: m.ToggleBreakPoint(line, k & 0x80 ? u"F4" : u""); break;
          case 2: m.DeleteF4BreakPoints(); break;
          case 3: m.SetRunLine(line, true); break;
          default: m.GotoBookmark(k % 11); break;
        }
        break;
      }
      default: {
        const uint8_t k = next();
        // For k = 24 the text is empty while the second argument is 4, a value beyond its length.
        if (k % 3 == 0) m.CompositionUpdate(String(k % 4, u'ü'), k % 5);
        else if (k % 3 == 1) m.CompositionCommit(k & 0x80 ? u"ok" : u"");
        else m.CompositionStart();
        break;
      }
    }
    CheckCaret(m);
    CheckClasses(m, false);
  }
  // Asks for classes down to the last line, so lines below the window get their contents checked
  // too.
  m.UpdateSyntax(m.LineCount());
  CheckClasses(m, true);
  (void)completions;
  return 0;
}
