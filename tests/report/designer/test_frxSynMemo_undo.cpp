// The code editor's undo over long series of edits: every step taken brings back exactly the
// lines and caret it was taken on, newest first, and the steps hold only the lines their
// edits replaced, never whole copies of the text.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SynMemoTestSupport.h"

namespace {

const TShiftState kNoShift{};
const TShiftState kWithCtrl{ssCtrl};
const TShiftState kShiftOnly{ssShift};

struct TState {
  std::vector<String> Lines;
  TPoint Caret;
};

TState Capture(const TfrxSynMemoModel& m) {
  TState s;
  for (Integer y = 1; y <= m.LineCount(); ++y) s.Lines.push_back(m.Line(y));
  s.Caret = m.GetPos();
  return s;
}

std::string Describe(const std::vector<String>& Lines) {
  std::string r;
  for (size_t i = 0; i < Lines.size() && i < 12; ++i) r += U8(Lines[i]) + "|";
  return r + " (" + std::to_string(Lines.size()) + " lines)";
}

// Moves the caret or selection, then edits; when the edit took an undo step, the state
// before it is what that step must bring back.
class TUndoRig {
 public:
  explicit TUndoRig(TfrxSynMemoModel& M) : m(M) {}
  void Do(const std::function<void()>& Prepare, const std::function<void()>& Action) {
    Prepare();
    TState before = Capture(m);
    const Integer n = m.UndoCount();
    Action();
    if (m.UndoCount() == n + 1) Expected.push_back(std::move(before));
    ASSERT_EQ(m.UndoCount(), static_cast<Integer>(Expected.size()));
  }
  // Undoes one step and checks the text and caret it restores.
  void UndoOne(const char* Where) {
    ASSERT_FALSE(Expected.empty());
    TState want = std::move(Expected.back());
    Expected.pop_back();
    m.Undo();
    const TState got = Capture(m);
    EXPECT_TRUE(got.Lines == want.Lines) << Where << ": undo " << Expected.size() + 1 << " gave "
                                         << Describe(got.Lines) << " instead of " << Describe(want.Lines);
    EXPECT_EQ(PosText(got.Caret), PosText(want.Caret)) << Where << ": undo " << Expected.size() + 1;
    EXPECT_EQ(m.UndoCount(), static_cast<Integer>(Expected.size()));
  }
  std::vector<TState> Expected;

 private:
  TfrxSynMemoModel& m;
};

String Script(Integer Lines) {
  String s;
  for (Integer i = 0; i < Lines; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0: s += Utf8ToString("procedure P" + n + ";\n"); break;
      case 1: s += Utf8ToString("begin\n"); break;
      case 2: s += Utf8ToString("  ShowMessage('line " + n + "');   \n"); break;
      default: s += Utf8ToString("end;\n"); break;
    }
  }
  return s;
}

TEST(SyntaxMemoText, UndoAfterALongSeriesOfEditsRestoresEveryStateExactly) {
  TfrxSynMemoModel m;
  SetUpWindow(m, 80, 20);
  String clip;
  m.OnSetClipboard = [&](const String& s) { clip = s; };
  m.OnGetClipboard = [&] { return clip; };
  m.Lines()->SetText(Script(2000));
  const size_t textSize = m.PlainText().size();
  const String original = m.PlainText();
  TUndoRig r(m);
  auto typeAt = [&](Integer x, Integer y, const char* s) {
    r.Do(
        [&] {
          m.SetPos(x, y);
          m.KeyDown(VK_RIGHT, kNoShift);  // a caret move: the typing is a step of its own
          m.KeyDown(VK_LEFT, kNoShift);
        },
        [&] { Type(m, s); });
  };
  auto key = [&](Integer x, Integer y, Word k, TShiftState s) {
    r.Do([&] { m.SetPos(x, y); }, [&] { m.KeyDown(k, s); });
  };
  auto none = [] {};
  typeAt(3, 1000, "abc");                         // typing inside a line
  r.Do(none, [&] { Type(m, "def"); });            // the same run of typing: no new step
  key(5, 1000, VK_DELETE, kNoShift);                 // delete a character
  key(1, 1001, VK_BACK, kNoShift);                   // join with the line above
  key(40, 999, VK_DELETE, kNoShift);                 // join the next line, filling with blanks
  key(8, 500, VK_RETURN, kNoShift);                  // split with auto-indent
  key(1, 501, VK_RETURN, kNoShift);                  // Enter in column 1
  key(3, 10, VK_TAB, kNoShift);                      // blanks up to the next tab stop
  key(3, 11, VK_BACK, kNoShift);                     // smart unindent
  key(6, 12, VK_BACK, kWithCtrl);                     // delete the word before the caret
  key(1, 13, VK_DELETE, kWithCtrl);                   // delete the word after the caret
  // Copy a block of lines, paste it over a selection spanning lines.
  r.Do([&] { m.SetSelection(Point(1, 20), Point(1, 60)); }, [&] { m.KeyDown('C', kWithCtrl); });
  r.Do(
      [&] {
        m.KeyDown(VK_DOWN, kNoShift);
        m.SetSelection(Point(4, 1500), Point(7, 1510));
      },
      [&] { m.KeyDown('V', kWithCtrl); });
  // Indent a block, unindent part of it.
  r.Do([&] { m.SetSelection(Point(1, 100), Point(1, 400)); }, [&] { m.KeyDown('I', kWithCtrl); });
  r.Do([&] { m.SetSelection(Point(3, 150), Point(5, 170)); }, [&] { m.KeyDown('U', kWithCtrl); });
  key(2, 1999, 'Y', kWithCtrl);                       // delete a line
  key(2, m.LineCount(), 'Y', kWithCtrl);              // empty the last line
  // Paste at the very end and type on; then cut across lines at the top, which (no caret
  // key between) belongs to the same step.
  r.Do([&] { m.KeyDown(VK_END, kWithCtrl); },
       [&] {
         m.KeyDown('V', kWithCtrl);
         Type(m, "tail");
         m.SetSelection(Point(2, 1), Point(3, 4));
         m.KeyDown('X', kWithCtrl);
       });
  // Every step holds the lines it replaced, not the text: all of them together far less than
  // one copy of it (whole copies would be twenty).
  EXPECT_LT(m.UndoHeldChars(), textSize / 4);
  // Select all and replace it by typing.
  r.Do(
      [&] {
        m.KeyDown(VK_LEFT, kNoShift);
        m.SelectAll();
      },
      [&] { Type(m, "new"); });
  typeAt(4, 1, "!");
  ASSERT_EQ(r.Expected.size(), 17u);

  // The select-all step holds the whole text once, the others still only their lines.
  EXPECT_LT(m.UndoHeldChars(), textSize + textSize / 4);
  while (r.Expected.size() > 1) r.UndoOne("series");
  // The first step left holds the one line typed on.
  EXPECT_EQ(m.UndoHeldLines(), 1);
  while (!r.Expected.empty()) r.UndoOne("series");
  EXPECT_TRUE(m.PlainText() == original);
  EXPECT_EQ(m.UndoHeldLines(), 0);
}

TEST(SyntaxMemoText, UndoKeepsTheWholeTextBehaviour) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "a|b|c|d");
  m.SetRunLine(1, true);
  m.SetRunLine(4, true);
  m.SetPos(1, 2);
  Type(m, "x");
  EXPECT_TRUE(m.GetRunLine(4));
  m.Undo();
  EXPECT_EQ(Show(m), "a|b|c|d");
  // The text comes back as a whole: no line keeps its executable-line flag.
  EXPECT_FALSE(m.GetRunLine(1));
  EXPECT_FALSE(m.GetRunLine(4));
  // A step taken with nothing changed after it (unindenting lines without indent) restores
  // the caret only.
  m.SetPos(2, 3);
  m.SetSelection(Point(1, 1), Point(2, 2));
  m.KeyDown('U', kWithCtrl);
  ASSERT_EQ(m.UndoCount(), 1);
  EXPECT_EQ(m.UndoHeldLines(), 0);
  m.SetPos(1, 4);
  m.Undo();
  EXPECT_EQ(m.UndoCount(), 0);
  EXPECT_EQ(Show(m), "a|b|c|d");
  EXPECT_EQ(PosText(m.GetPos()), "2,3");
}

// Random edits of every kind with undos in between, on a text with long and blank lines: each
// undo must give back exactly the state its step was taken on.
TEST(SyntaxMemoText, UndoInterleavedWithRandomEditsRestoresEachState) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    auto pick = [&](Integer n) { return static_cast<Integer>(rnd() % static_cast<unsigned>(n)); };
    TfrxSynMemoModel m;
    SetUpWindow(m, 30, 8);
    String clip = u"x\r\n  yz\r\n";
    m.OnSetClipboard = [&](const String& s) { clip = s; };
    m.OnGetClipboard = [&] { return clip; };
    m.Lines()->SetText(Script(60) + String(300, u'w') + u"\n\n      \n  end");
    TUndoRig r(m);
    auto none = [] {};
    for (Integer i = 0; i < 400; ++i) {
      if (m.UndoCount() >= 30 || (pick(6) == 0 && m.UndoCount() > 0)) {
        for (Integer k = pick(4) + 1; k > 0 && !r.Expected.empty(); --k) r.UndoOne("random");
        continue;
      }
      const Integer x = pick(40) + 1, y = pick(m.LineCount()) + 1;
      const Integer kind = pick(12);
      const bool ctrl = pick(3) == 0;
      const TPoint other = Point(pick(40) + 1, pick(m.LineCount()) + 1);
      // Moving the caret without a caret key (as the designer does): the edits that follow
      // may join the step before.
      auto at = [&] { m.SetPos(x, y); };
      auto select = [&] { m.SetSelection(Point(x, y), other); };
      switch (kind) {
        case 0: r.Do([&] { at(); m.KeyDown(VK_LEFT, kNoShift); }, [&] { Type(m, "ab"); }); break;
        case 1: r.Do(none, [&] { Type(m, "c"); }); break;
        case 2: r.Do(at, [&] { m.KeyDown(VK_BACK, ctrl ? kWithCtrl : kNoShift); }); break;
        case 3: r.Do(at, [&] { m.KeyDown(VK_DELETE, ctrl ? kWithCtrl : kNoShift); }); break;
        case 4: r.Do(at, [&] { m.KeyDown(VK_RETURN, kNoShift); }); break;
        case 5: r.Do(at, [&] { m.KeyDown(VK_TAB, kNoShift); }); break;
        case 6: r.Do(select, [&] { m.KeyDown(ctrl ? 'U' : 'I', kWithCtrl); }); break;
        case 7: r.Do(select, [&] { m.KeyDown(ctrl ? 'X' : 'V', kWithCtrl); }); break;
        case 8: r.Do(at, [&] { m.KeyDown('Y', kWithCtrl); }); break;
        case 9:
          r.Do([&] { m.SetSelection(Point(x, y), Point(pick(40) + 1, y)); }, [&] { m.KeyDown('C', kWithCtrl); });
          break;
        case 10: r.Do([&] { m.ClearSelection(); at(); }, [&] { m.KeyDown(VK_INSERT, kShiftOnly); }); break;
        default: r.Do(at, [&] { m.InsertCompletion(u"Foo(x: Integer)"); }); break;
      }
      if (HasFailure()) return;
    }
    while (!r.Expected.empty()) r.UndoOne("random, at the end");
  }
}

}  // namespace
