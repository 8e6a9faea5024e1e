// The code editor, offscreen, 1000 x 700, on a generated PascalScript script of 20,000 lines
// (block comments across lines, line comments, strings, numbers, keywords). Cases: loading and
// the first paint; one Page Down with its paint (50 from the top, then back to the top with the
// colouring thrown away); Ctrl+End with its paint from a script never classified (so every line
// is classified); one character typed on line 10,000 with its paint (the first key after a caret
// move, so it takes its undo snapshot). Keys go through the platform's key events.
//
// Peer_: QPlainTextEdit of the same size and font with a QSyntaxHighlighter applying the same
// rules (keywords, "{ }" and "(* *)" block comments, "//" comments, strings, numbers), driven by
// the same key events. Its highlighting runs when the text is set, so its Ctrl+End case
// includes a full rehighlight() to stand for the whole classification.
//
// BM_UndoMemory32 and Peer_UndoMemory32: the heap held after 32 separate one-character edits
// (each its own undo step), counted with mallinfo2 (heap_MB_process_loaded: the whole process
// after loading, both rigs included). Ours also paints line 15,600 at the end, which colours
// every line above it, so its heap figure holds that colouring as well; undo_held_KB is what
// the undo steps themselves hold (their lines' characters and string headers).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

namespace {

constexpr int kLines = 20000;
constexpr int kTypedLine = 10000;

// 20,000 lines: two header lines, then blocks of 20 (line 10,000 is the ShowMessage line): a procedure with a block comment over three lines, strings,
// integer and real numbers, line comments and a "(* *)" comment over two lines.
const std::string& ScriptText() {
  static const std::string text = [] {
    std::string s;
    s.reserve(kLines * 32);
    int line = 0;
    auto add = [&](const std::string& l) {
      if (line < kLines) {
        s += l;
        s += '\n';
        ++line;
      }
    };
    add("program Bench;");
    add("uses Classes;");
    for (int b = 0; line < kLines; ++b) {
      const std::string n = std::to_string(b);
      add("{ Procedure " + n + " sums the values");
      add("  of the table and shows them;");
      add("  the comment runs over three lines }");
      add("procedure Sum" + n + "(Count: Integer);");
      add("var");
      add("  i, Total: Integer;");
      add("  Name: String;");
      add("begin");
      add("  Total := " + n + ";");
      add("  Name := 'Table ' + IntToStr(" + n + ");  // the caption");
      add("  for i := 1 to Count do");
      add("    if i mod 3 = 0 then");
      add("      Total := Total + i * 2.5e1");
      add("    else");
      add("      Total := Total - $" + std::to_string(b % 256) + ";");
      add("  (* the result goes to the message");
      add("     box below *)");
      add("  ShowMessage(Name + ': ' + IntToStr(Total));");
      add("end;");
      add("");
    }
    return s;
  }();
  return text;
}

String ScriptString() { return Utf8ToString(ScriptText()); }

// --- ours ---

struct TEditorRig {
  std::unique_ptr<TForm> Form;
  TfrxSyntaxMemo* Memo = nullptr;

  TEditorRig() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 1000, 700);
    Memo = new TfrxSyntaxMemo(Form.get());
    Memo->SetParent(Form.get());
    Memo->SetBounds(0, 0, 1000, 700);
    Memo->SetSyntax(u"PascalScript");
    Form->Show();
    Memo->SetFocus();
    ProcessPendingEvents();
  }
  void Load(const String& s) {
    Memo->Lines()->SetText(s);
    Memo->Repaint();
  }
};

TEditorRig& Rig() {
  static TEditorRig* r = new TEditorRig();
  return *r;
}

// --- the peer ---

class TPeerHighlighter : public QSyntaxHighlighter {
 public:
  explicit TPeerHighlighter(QTextDocument* d) : QSyntaxHighlighter(d) {
    Keyword.setForeground(Qt::darkBlue);
    Keyword.setFontWeight(QFont::Bold);
    Comment.setForeground(Qt::darkGreen);
    Comment.setFontItalic(true);
    Str.setForeground(Qt::darkBlue);
    Number.setForeground(Qt::darkGreen);
  }

 protected:
  // States: 0 none, 1 inside "{ }", 2 inside "(* *)".
  void highlightBlock(const QString& t) override {
    const int n = t.size();
    int i = 0;
    int state = previousBlockState() < 0 ? 0 : previousBlockState();
    while (i < n) {
      if (state != 0) {
        const int end = state == 1 ? t.indexOf(u'}', i) : t.indexOf(QLatin1String("*)"), i);
        const int stop = end < 0 ? n : end + (state == 1 ? 1 : 2);
        setFormat(i, stop - i, Comment);
        i = stop;
        if (end >= 0) state = 0;
        continue;
      }
      const QChar c = t[i];
      if (c == u'{') {
        state = 1;
        continue;
      }
      if (c == u'(' && i + 1 < n && t[i + 1] == u'*') {
        state = 2;
        setFormat(i, 2, Comment);
        i += 2;
        continue;
      }
      if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
        setFormat(i, n - i, Comment);
        break;
      }
      if (c == u'\'') {
        int j = i + 1;
        while (j < n && t[j] != u'\'') ++j;
        if (j < n) ++j;
        setFormat(i, j - i, Str);
        i = j;
        continue;
      }
      if (c.isDigit() || (c == u'$' && i + 1 < n && isxdigit(t[i + 1].unicode()))) {
        int j = i + 1;
        while (j < n && (t[j].isLetterOrNumber() || t[j] == u'.' ||
                         ((t[j] == u'+' || t[j] == u'-') && (t[j - 1] == u'e' || t[j - 1] == u'E'))))
          ++j;
        setFormat(i, j - i, Number);
        i = j;
        continue;
      }
      if (c.isLetter() || c == u'_') {
        int j = i + 1;
        while (j < n && (t[j].isLetterOrNumber() || t[j] == u'_')) ++j;
        if (IsKeyword(t.mid(i, j - i).toLower())) setFormat(i, j - i, Keyword);
        i = j;
        continue;
      }
      ++i;
    }
    setCurrentBlockState(state);
  }

 private:
  static bool IsKeyword(const QString& w) {
    static const QStringList words = {
        QStringLiteral("and"),   QStringLiteral("array"), QStringLiteral("begin"),     QStringLiteral("case"),   QStringLiteral("const"),  QStringLiteral("div"),
        QStringLiteral("do"),    QStringLiteral("downto"), QStringLiteral("else"),     QStringLiteral("end"),    QStringLiteral("except"), QStringLiteral("finally"),
        QStringLiteral("for"),   QStringLiteral("function"), QStringLiteral("goto"),   QStringLiteral("if"),     QStringLiteral("in"),     QStringLiteral("is"),
        QStringLiteral("label"), QStringLiteral("mod"),   QStringLiteral("nil"),       QStringLiteral("not"),    QStringLiteral("of"),     QStringLiteral("or"),
        QStringLiteral("procedure"), QStringLiteral("program"), QStringLiteral("repeat"), QStringLiteral("record"), QStringLiteral("shl"), QStringLiteral("shr"),
        QStringLiteral("then"),  QStringLiteral("to"),    QStringLiteral("try"),       QStringLiteral("until"),  QStringLiteral("uses"),   QStringLiteral("var"),
        QStringLiteral("while"), QStringLiteral("with"),  QStringLiteral("xor")};
    return words.contains(w);
  }
  QTextCharFormat Keyword, Comment, Str, Number;
};

struct TPeerRig {
  QPlainTextEdit Edit;
  TPeerHighlighter* Hl;
  QString Text;

  TPeerRig() : Hl(new TPeerHighlighter(Edit.document())) {
    QFont f(QStringLiteral("Courier New"), 10);
    Edit.setFont(f);
    Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    Edit.resize(1000, 700);
    Edit.show();
    Edit.setFocus();
    Text = QString::fromStdString(ScriptText());
    Text.chop(1);  // the same 20,000 lines: no empty block after the last break
    QApplication::processEvents();
  }
  void Load() {
    Edit.setPlainText(Text);
    Edit.viewport()->repaint();
  }
  void Key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(&Edit, &e);
  }
  void ToTop() {
    QTextCursor c(Edit.document());
    c.movePosition(QTextCursor::Start);
    Edit.setTextCursor(c);
    Edit.verticalScrollBar()->setValue(0);
  }
  void ToLine(int line, int col) {
    QTextCursor c(Edit.document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, col);
    Edit.setTextCursor(c);
    Edit.centerCursor();
    Edit.viewport()->repaint();
  }
};

TPeerRig& Peer() {
  static TPeerRig* r = new TPeerRig();
  return *r;
}

// --- load and first paint ---

void BM_LoadAndFirstPaint(benchmark::State& state) {
  TEditorRig& r = Rig();
  const String s = ScriptString();
  for (auto _ : state) {
    state.PauseTiming();
    r.Memo->Lines()->Clear();
    r.Memo->Repaint();
    state.ResumeTiming();
    r.Load(s);
  }
  state.counters["lines"] = r.Memo->Model()->LineCount();
}
BENCHMARK(BM_LoadAndFirstPaint)->Unit(benchmark::kMillisecond);

void Peer_LoadAndFirstPaint(benchmark::State& state) {
  TPeerRig& p = Peer();
  for (auto _ : state) {
    state.PauseTiming();
    p.Edit.clear();
    p.Edit.viewport()->repaint();
    state.ResumeTiming();
    p.Load();
  }
  state.counters["lines"] = p.Edit.document()->blockCount();
}
BENCHMARK(Peer_LoadAndFirstPaint)->Unit(benchmark::kMillisecond);

// --- one Page Down frame (50 from the top, then back to the top) ---

void BM_PageDownFrame(benchmark::State& state) {
  TEditorRig& r = Rig();
  r.Load(ScriptString());
  int step = 50;
  for (auto _ : state) {
    if (step == 50) {
      state.PauseTiming();
      r.Memo->SetPos(1, 1);
      r.Memo->InvalidateSyntax(1);
      r.Memo->Repaint();
      step = 0;
      state.ResumeTiming();
    }
    SimulateKey(r.Memo, VK_NEXT);
    r.Memo->Repaint();
    ++step;
  }
  state.counters["line_after"] = r.Memo->GetPos().Y;
}
BENCHMARK(BM_PageDownFrame)->Unit(benchmark::kMillisecond);

void Peer_PageDownFrame(benchmark::State& state) {
  TPeerRig& p = Peer();
  p.Load();
  int step = 50;
  for (auto _ : state) {
    if (step == 50) {
      state.PauseTiming();
      p.ToTop();
      p.Edit.viewport()->repaint();
      step = 0;
      state.ResumeTiming();
    }
    p.Key(Qt::Key_PageDown);
    p.Edit.viewport()->repaint();
    ++step;
  }
  state.counters["line_after"] = p.Edit.textCursor().blockNumber() + 1;
}
BENCHMARK(Peer_PageDownFrame)->Unit(benchmark::kMillisecond);

// --- Ctrl+End and paint, classifying every line ---

void BM_CtrlEndClassifyAll(benchmark::State& state) {
  TEditorRig& r = Rig();
  r.Load(ScriptString());
  for (auto _ : state) {
    state.PauseTiming();
    r.Memo->SetPos(1, 1);
    r.Memo->InvalidateSyntax(1);
    r.Memo->Repaint();
    state.ResumeTiming();
    SimulateKey(r.Memo, VK_END, TShiftState{ssCtrl});
    r.Memo->Repaint();
  }
  state.counters["classified"] = r.Memo->Model()->ClassifiedLines();
}
BENCHMARK(BM_CtrlEndClassifyAll)->Unit(benchmark::kMillisecond);

void Peer_CtrlEndWithFullRehighlight(benchmark::State& state) {
  TPeerRig& p = Peer();
  p.Load();
  for (auto _ : state) {
    state.PauseTiming();
    p.ToTop();
    p.Edit.viewport()->repaint();
    state.ResumeTiming();
    p.Hl->rehighlight();
    p.Key(Qt::Key_End, Qt::ControlModifier);
    p.Edit.viewport()->repaint();
  }
  state.counters["line_after"] = p.Edit.textCursor().blockNumber() + 1;
}
BENCHMARK(Peer_CtrlEndWithFullRehighlight)->Unit(benchmark::kMillisecond);

// The peer's full highlighting alone (what the Ctrl+End goal is set against).
void Peer_FullRehighlight(benchmark::State& state) {
  TPeerRig& p = Peer();
  p.Load();
  for (auto _ : state) p.Hl->rehighlight();
}
BENCHMARK(Peer_FullRehighlight)->Unit(benchmark::kMillisecond);

// One character typed on line kTypedLine and painted, timed; the Backspace that takes it away
// again is not.
void TimeTypedCharacter(benchmark::State& state, TEditorRig& r) {
  r.Memo->SetPos(10, kTypedLine);
  r.Memo->Repaint();
  for (auto _ : state) {
    state.PauseTiming();
    r.Memo->SetPos(10, kTypedLine);
    state.ResumeTiming();
    SimulateChar(r.Memo, u'x');
    r.Memo->Repaint();
    state.PauseTiming();
    SimulateKey(r.Memo, VK_BACK);
    r.Memo->Repaint();
    state.ResumeTiming();
  }
}

// --- a character typed on line 10,000 ---

void BM_TypeOnLine10000(benchmark::State& state) {
  TEditorRig& r = Rig();
  r.Load(ScriptString());
  TimeTypedCharacter(state, r);
  state.counters["undo_steps"] = r.Memo->Model()->UndoCount();
}
BENCHMARK(BM_TypeOnLine10000)->Unit(benchmark::kMillisecond);

void Peer_TypeOnLine10000(benchmark::State& state) {
  TPeerRig& p = Peer();
  p.Load();
  p.ToLine(kTypedLine, 9);
  for (auto _ : state) {
    p.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    p.Edit.viewport()->repaint();
    state.PauseTiming();
    p.Key(Qt::Key_Backspace);
    p.Edit.viewport()->repaint();
    state.ResumeTiming();
  }
  state.counters["line"] = p.Edit.textCursor().blockNumber() + 1;
}
BENCHMARK(Peer_TypeOnLine10000)->Unit(benchmark::kMillisecond);

// A character typed inside a run of typing on line 10,000: no undo snapshot is taken.
void BM_TypeInRunOnLine10000(benchmark::State& state) {
  TEditorRig& r = Rig();
  r.Load(ScriptString());
  r.Memo->SetPos(10, kTypedLine);
  SimulateChar(r.Memo, u'x');
  r.Memo->Repaint();
  int typed = 0;
  for (auto _ : state) {
    if (typed == 500) {
      state.PauseTiming();
      r.Load(ScriptString());
      r.Memo->SetPos(10, kTypedLine);
      SimulateChar(r.Memo, u'x');
      r.Memo->Repaint();
      typed = 0;
      state.ResumeTiming();
    }
    SimulateChar(r.Memo, u'x');
    r.Memo->Repaint();
    ++typed;
  }
  state.counters["undo_steps"] = r.Memo->Model()->UndoCount();
}
BENCHMARK(BM_TypeInRunOnLine10000)->Unit(benchmark::kMillisecond);

// A character typed on line 10,000 below a block comment opened on line 1 and never closed
// (the script with its closing braces blanked): every line is one comment.
String OpenCommentScript() {
  String s = u"{ " + ScriptString();
  for (Char& c : s)
    if (c == u'}') c = u' ';
  if (!s.empty() && s.back() == u'\n') s.pop_back();
  return s;
}

void BM_TypeOnLine10000InOpenComment(benchmark::State& state) {
  TEditorRig& r = Rig();
  r.Load(OpenCommentScript());
  TimeTypedCharacter(state, r);
  state.counters["classified"] = r.Memo->Model()->ClassifiedLines();
}
BENCHMARK(BM_TypeOnLine10000InOpenComment)->Unit(benchmark::kMillisecond);

void Peer_TypeOnLine10000InOpenComment(benchmark::State& state) {
  TPeerRig& p = Peer();
  p.Edit.setPlainText(QString::fromStdU16String(OpenCommentScript()));
  p.Edit.viewport()->repaint();
  p.ToLine(kTypedLine, 9);
  for (auto _ : state) {
    p.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    p.Edit.viewport()->repaint();
    state.PauseTiming();
    p.Key(Qt::Key_Backspace);
    p.Edit.viewport()->repaint();
    state.ResumeTiming();
  }
  state.counters["line"] = p.Edit.textCursor().blockNumber() + 1;
}
BENCHMARK(Peer_TypeOnLine10000InOpenComment)->Unit(benchmark::kMillisecond);

// --- heap held by 32 undo steps ---

double HeapMB() {
  malloc_trim(0);
  return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_UndoMemory32(benchmark::State& state) {
  TEditorRig& r = Rig();
  double loaded = 0, after = 0;
  for (auto _ : state) {
    r.Memo->Lines()->Clear();
    r.Load(ScriptString());
    loaded = HeapMB();
    for (int i = 0; i < 32; ++i) {
      r.Memo->SetPos(5, 100 + i * 500);
      SimulateKey(r.Memo, VK_DOWN);  // a caret key: every edit is its own step
      SimulateChar(r.Memo, u'x');
    }
    r.Memo->Repaint();
    after = HeapMB();
  }
  state.counters["undo_steps"] = r.Memo->Model()->UndoCount();
  state.counters["heap_MB_process_loaded"] = loaded;
  state.counters["heap_MB_for_32_undo"] = after - loaded;
  state.counters["undo_held_KB"] =
      double(r.Memo->Model()->UndoHeldChars() * sizeof(Char) + r.Memo->Model()->UndoHeldLines() * sizeof(String)) /
      1024.0;
}
BENCHMARK(BM_UndoMemory32)->Unit(benchmark::kMillisecond)->Iterations(1);

void Peer_UndoMemory32(benchmark::State& state) {
  TPeerRig& p = Peer();
  double loaded = 0, after = 0;
  for (auto _ : state) {
    p.Load();
    loaded = HeapMB();
    for (int i = 0; i < 32; ++i) {
      p.ToLine(100 + i * 500, 4);
      p.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    }
    p.Edit.viewport()->repaint();
    after = HeapMB();
  }
  state.counters["undo_steps"] = p.Edit.document()->availableUndoSteps();
  state.counters["heap_MB_process_loaded"] = loaded;
  state.counters["heap_MB_for_32_undo"] = after - loaded;
}
BENCHMARK(Peer_UndoMemory32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
