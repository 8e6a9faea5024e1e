// The code editor's text model without a window: lines and their reset, caret and scrolling,
// selection text, undo, find, completion prefix, marks, and the key table.
#include <gtest/gtest.h>

#include "SynMemoTestSupport.h"

namespace {

// The modifier sets are passed as the second argument of KeyDown. KeyPress takes a plain bool
// there instead, true while Ctrl is held.
const TShiftState kNone{};
const TShiftState kCtrl{ssCtrl};
const TShiftState kShift{ssShift};
const TShiftState kCtrlShift{ssCtrl, ssShift};

// ---------------------------------------------------------------------------------------
// SyntaxMemoText

TEST(SyntaxMemoText, Defaults) {
  // No SetUpWindow here, so these values come from the model itself. An empty text still counts as
  // one line, and the caret counts columns and lines from 1.
  TfrxSynMemoModel m;
  EXPECT_EQ(m.LineCount(), 1);
  EXPECT_EQ(PosText(m.GetPos()), "1,1");
  EXPECT_EQ(m.GutterWidth(), 30);
  EXPECT_EQ(m.ActiveLine(), -1);
  // Bookmark numbers run from 0 to 9. Bookmark lines count from 0, so 0 is a real line and only -1
  // can stand for a bookmark that is not set.
  for (Integer i = 0; i < 10; ++i) EXPECT_EQ(m.Bookmark(i), -1);
  EXPECT_TRUE(m.Moved());
  EXPECT_FALSE(m.HasSelection());
}

// An unbroken run of typing is one undo step, and a caret move ends the run. Here "abc" and "d"
// make two steps although only four characters were typed.
TEST(SyntaxMemoText, UndoStepsFollowCaretMoves) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Type(m, "abc");
  m.KeyDown(VK_LEFT, kNone);
  Type(m, "d");
  EXPECT_EQ(Show(m), "abdc");
  m.Undo();
  EXPECT_EQ(Show(m), "abc");
  // Undo brings back the caret along with the text: column 3 is where the caret stood just before
  // "d" was typed, not the end of "abc".
  EXPECT_EQ(PosText(m.GetPos()), "3,1");
  m.Undo();
  EXPECT_EQ(Show(m), "");
  EXPECT_EQ(PosText(m.GetPos()), "1,1");
  m.Undo();  // nothing left: nothing changes
  EXPECT_EQ(Show(m), "");
}

// A Backspace right after typing belongs to the same step, while the next character opens another.
// The states that can be restored are therefore "a" (before "c") and the empty text (before "ab");
// "ab" itself never comes back.
TEST(SyntaxMemoText, BackspaceJoinsTheTypingBeforeItAndStartsANewStep) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Type(m, "ab");
  m.KeyDown(VK_BACK, kNone);
  Type(m, "c");
  EXPECT_EQ(Show(m), "ac");
  m.Undo();
  EXPECT_EQ(Show(m), "a");
  m.Undo();
  EXPECT_EQ(Show(m), "");
  EXPECT_EQ(m.UndoCount(), 0);
}

// At most 32 snapshots are kept, each holding the state before its character. The 33rd arrival
// drops the empty text, so 32 undos end at "A" and not at an empty editor.
TEST(SyntaxMemoText, TheThirtyThirdSnapshotPushesOutTheOldest) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  for (Integer i = 0; i < 33; ++i) {
    m.KeyDown(VK_END, kNone);  // a caret move: the next character is a new step
    m.KeyPress(static_cast<Char>(u'A' + (i % 26)), false);
  }
  EXPECT_EQ(m.UndoCount(), 32);
  for (Integer i = 0; i < 32; ++i) m.Undo();
  // The state before the first character is gone; the oldest kept is the one after it.
  EXPECT_EQ(Show(m), "A");
}

TEST(SyntaxMemoText, UndoOfALongScriptRestoresCaretAndTextExactly) {
  // 100,000 lines and more: the caret's line number has six digits.
  TfrxSynMemoModel m;
  SetUpWindow(m);
  String text;
  for (Integer i = 0; i < 100005; ++i) text += u"line\n";
  m.Lines()->SetText(text);
  const String before = m.PlainText();
  m.SetPos(3, 100004);
  Type(m, "x");
  m.Undo();
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of some half a million
  // characters each.
  EXPECT_TRUE(m.PlainText() == before);
  EXPECT_EQ(PosText(m.GetPos()), "3,100004");
  EXPECT_EQ(m.Line(1), u"line");
}

TEST(SyntaxMemoText, OutsideChangesOfLinesResetTheEditor) {
  const struct {
    const char* What;
    std::function<void(TfrxSynMemoModel&)> Change;
    const char* Expected;
  } cases[] = {
      {"add", [](TfrxSynMemoModel& m) { m.Lines()->Add(u"nine"); }, "one|two|three|four|five|six|seven|eixght|nine"},
      {"clear", [](TfrxSynMemoModel& m) { m.Lines()->Clear(); }, ""},
      {"set text", [](TfrxSynMemoModel& m) { m.Lines()->SetText(u"a\nb"); }, "a|b"},
      {"a kept list changed later", [](TfrxSynMemoModel& m) { TStrings* l = m.Lines(); l->Delete(0); }, "two|three|four|five|six|seven|eixght"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TfrxSynMemoModel m;
    SetUpWindow(m, 10, 5);
    Load(m, "one|two|three|four|five|six|seven|eight");
    m.SetPos(3, 8);
    Type(m, "x");
    m.SetSelection(Point(1, 1), Point(2, 2));
    m.UpdateSyntax(8);
    // These two must hold before the change. Otherwise the zeros expected afterwards would prove
    // nothing about the reset.
    ASSERT_EQ(m.UndoCount(), 1);
    ASSERT_GT(m.Offset().Y, 0);
    c.Change(m);
    EXPECT_EQ(Show(m), c.Expected);
    EXPECT_EQ(PosText(m.GetPos()), "1,1");
    EXPECT_EQ(PosText(m.Offset()), "0,0");
    EXPECT_EQ(m.UndoCount(), 0);
    EXPECT_FALSE(m.HasSelection());
    EXPECT_EQ(m.ClassifiedLines(), 0);
  }
  // The editor's own edits never reset it, even right after Lines was read.
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "ab");
  // Only the call matters and its result is dropped: reading Lines arms the reset. The typing that
  // follows must not be taken for an outside change, which would send the caret to 1,1 and empty
  // the undo list.
  m.Lines();
  m.SetPos(2, 1);
  Type(m, "yz");
  EXPECT_EQ(Show(m), "ayzb");
  EXPECT_EQ(PosText(m.GetPos()), "4,1");
  EXPECT_EQ(m.UndoCount(), 1);
}

TEST(SyntaxMemoText, SetPosClampsAndScrollsOneAxisAtATime) {
  TfrxSynMemoModel m;
  SetUpWindow(m, 10, 5);
  Load(m, "a|b|c|d|e|f|g|h|i|j");
  // Positions below the range are raised to 1, and those above it are cut to column 1024 and to
  // the last line, here 10.
  m.SetPos(0, 0);
  EXPECT_EQ(PosText(m.GetPos()), "1,1");
  m.SetPos(5000, 99);
  EXPECT_EQ(PosText(m.GetPos()), "1024,10");
  // Right of the visible columns and below the visible lines: only the columns scroll.
  EXPECT_EQ(PosText(m.Offset()), "1014,0");
  // The same position again: the columns are already in view, so this call scrolls the lines, by
  // 10 - 5 = 5. Code that needs the caret visible after a far jump can't rely on a single SetPos.
  m.SetPos(1024, 10);
  EXPECT_EQ(PosText(m.Offset()), "1014,5");
  m.SetPos(3, 10);
  EXPECT_EQ(PosText(m.Offset()), "2,5");
  m.SetPos(3, 2);
  EXPECT_EQ(PosText(m.Offset()), "2,1");
  // The caret scrolled out to the left is hidden.
  m.SetOffsetX(5);
  EXPECT_EQ(PosText(m.CaretPixel()), "-100,-100");
  m.SetOffsetX(0);
  m.SetOffsetY(0);
  m.SetPos(3, 2);
  EXPECT_EQ(PosText(m.CaretPixel()), std::to_string(30 + 2 * 8) + ",16");
}

TEST(SyntaxMemoText, PlainPosCountsCrLf) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "abc|de|f");
  m.SetPos(2, 3);
  // The plain position counts from 1 over the text with two-character breaks: "abc" and its break
  // are 5, "de" and its break 4, then column 2 gives 11.
  EXPECT_EQ(m.GetPlainPos(), 5 + 4 + 2);
  m.SetPos(1, 1);
  EXPECT_EQ(m.GetPlainPos(), 1);
}

TEST(SyntaxMemoText, SelTextReadAndWrite) {
  // From and To are column and line, and the column of To is not included: 2 to 5 in "abcdef"
  // reads "bcd". Breaks are read as CR LF, but on writing a lone LF breaks a line too. A start
  // right of the text reads from the next line, yet removing such a selection first fills its line
  // with blanks up to the start: "ab" and "cd" become "ab", three blanks and "d", with the caret
  // still in column 6.
  const struct {
    const char* What;
    const char* Text;
    TPoint From, To;
    const char* Read;
    const char* Write;
    const char* After;
    const char* Caret;
  } cases[] = {
      {"in a line", "abcdef", {2, 1}, {5, 1}, "bcd", "X", "aXef", "3,1"},
      {"backwards", "abcdef", {5, 1}, {2, 1}, "bcd", "", "aef", "2,1"},
      {"across lines", "abc|def|ghi", {2, 1}, {3, 3}, "bc\r\ndef\r\ngh", "-", "a-i", "3,1"},
      {"whole line with its break", "abc|def|ghi", {1, 2}, {1, 3}, "def\r\n", "", "abc|ghi", "1,2"},
      {"start right of the text moves to the next line", "ab|cd", {6, 1}, {2, 2}, "c", "", "ab   d", "6,1"},
      {"end right of the text is pulled back", "ab|cdef", {1, 2}, {9, 2}, "cdef", "Z", "ab|Z", "2,2"},
      {"inserting right of the text fills with blanks", "ab", {5, 1}, {5, 1}, "", "x", "ab  x", "6,1"},
      {"text with line breaks", "ab", {2, 1}, {2, 1}, "", "1\r\n2\n3", "a1|2|3b", "2,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, c.Text);
    // Equal ends mean a bare caret: nothing is selected, SelText reads empty and SetSelText
    // inserts at that place.
    if (c.From.X == c.To.X && c.From.Y == c.To.Y) {
      m.SetPos(c.From.X, c.From.Y);
    } else {
      m.SetSelection(c.From, c.To);
    }
    EXPECT_EQ(U8(m.SelText()), c.Read);
    m.SetSelText(Utf8ToString(c.Write));
    EXPECT_EQ(Show(m), c.After);
    EXPECT_EQ(PosText(m.GetPos()), c.Caret);
    EXPECT_FALSE(m.HasSelection());
    // Writing sets Modified in the rows that write an empty text as well, since those delete the
    // selection.
    EXPECT_TRUE(m.Modified());
  }
}

TEST(SyntaxMemoText, FindWithAndWithoutCase) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "xx ABC|abc abc");
  Integer from = 0;
  ASSERT_TRUE(m.Find(u"abc", false, from));
  EXPECT_EQ(PosText(m.SelStart()), "4,1");
  EXPECT_EQ(PosText(m.SelEnd()), "7,1");
  EXPECT_EQ(PosText(m.GetPos()), "4,1");
  EXPECT_EQ(from, 7);
  ASSERT_TRUE(m.Find(u"abc", false, from));
  EXPECT_EQ(PosText(m.SelStart()), "1,2");
  ASSERT_TRUE(m.Find(u"abc", false, from));
  EXPECT_EQ(PosText(m.SelStart()), "5,2");
  EXPECT_FALSE(m.Find(u"abc", false, from));
  EXPECT_EQ(PosText(m.SelStart()), "5,2") << "a miss changes nothing";
  from = 1;
  ASSERT_TRUE(m.Find(u"abc", true, from));
  EXPECT_EQ(PosText(m.SelStart()), "1,2");

  // A text of one line is searched too.
  TfrxSynMemoModel one;
  SetUpWindow(one);
  Load(one, "say HELLO");
  from = 0;
  EXPECT_TRUE(one.Find(u"hello", false, from));
  EXPECT_EQ(PosText(one.SelStart()), "5,1");

  // Upper-casing one unit at a time keeps lengths: the match lands on its own characters.
  TfrxSynMemoModel sharp;
  // Full upper-casing would turn "ß" into "SS" and shift all that follows by one: the match would
  // be reported in column 9 instead of 8, and the selected text would be wrong.
  SetUpWindow(sharp);
  Load(sharp, "straße abc");
  from = 0;
  ASSERT_TRUE(sharp.Find(u"ABC", false, from));
  EXPECT_EQ(PosText(sharp.SelStart()), "8,1");
  EXPECT_EQ(U8(sharp.SelText()), "abc");
}

TEST(SyntaxMemoText, CompletionPrefix) {
  // The prefix is gathered backwards from the caret over identifier characters and dots.
  // Parameters and indexes in brackets are skipped, so "Foo(1, 'x').Ba" gives "Foo.Ba". One blank
  // stays in front when other code stands before the word, as in " Re", and none when only the
  // indent does.
  const struct {
    const char* Line;
    Integer X;
    const char* Prefix;
  } cases[] = {
      {"  Memo1.Te", 11, "Memo1.Te"},
      {"x := Memo1.Te", 14, " Memo1.Te"},
      {"a := Foo(1, 'x').Ba", 20, " Foo.Ba"},
      {"s := 'a.b' + Re", 16, " Re"},
      {"List[i].Na", 11, "List.Na"},
      {"y := ß_1.x", 11, " ß_1.x"},
      // Inside the line: everything before the caret.
      {"Memo1.Text := 1", 9, "Memo1.Te"},
      // Right of the line's text: the whole line, its last character included.
      {"Memo1.Te", 20, "Memo1.Te"},
      {"Memo1.Te", 9, "Memo1.Te"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, c.Line);
    m.SetPos(c.X, 1);
    EXPECT_EQ(U8(m.CompletionPrefix()), c.Prefix);
  }
}

TEST(SyntaxMemoText, CompletionInsertsTheIdentifier) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "x := ");
  m.SetPos(6, 1);
  // The parameter list and the result type are cut off and an empty pair of brackets is put in. "x
  // := " and "IntToStr" take 13 columns and the opening bracket the 14th, so the caret lands
  // between the brackets in column 15.
  m.InsertCompletion(u"IntToStr(i: Integer): String");
  EXPECT_EQ(Show(m), "x := IntToStr()");
  EXPECT_EQ(PosText(m.GetPos()), "15,1");
  m.SetPos(16, 1);
  // An entry without parameters gets no brackets; only the name before the colon goes in.
  m.InsertCompletion(u"Text: String");
  EXPECT_EQ(Show(m), "x := IntToStr()Text");
}

TEST(SyntaxMemoText, BreakPointsBookmarksAndRunLines) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "a|b|c|d");
  m.AddBreakPoint(2, u"x > 1");
  m.AddBreakPoint(3, u"F4");
  m.ToggleBreakPoint(4, String());
  EXPECT_TRUE(m.IsBreakPoint(2));
  EXPECT_EQ(U8(m.GetBreakPointCondition(2)), "x > 1");
  // A line without a breakpoint gives an empty condition, the same as a breakpoint set without
  // one, so use IsBreakPoint to tell them apart.
  EXPECT_EQ(U8(m.GetBreakPointCondition(1)), "");
  m.ToggleBreakPoint(4, String());
  EXPECT_FALSE(m.IsBreakPoint(4));
  m.DeleteF4BreakPoints();
  EXPECT_FALSE(m.IsBreakPoint(3));
  EXPECT_TRUE(m.IsBreakPoint(2));
  m.DeleteBreakPoint(2);
  EXPECT_EQ(m.BreakPoints()->Count(), 0);

  // The line comes first and counts from 0, the bookmark number second. Index 2 is therefore the
  // third line, where GotoBookmark(5) puts the caret in column 1.
  m.AddBookmark(2, 5);
  m.AddBookmark(1, 12);  // numbers of 10 and more are ignored
  EXPECT_EQ(m.IsBookmark(2), 5);
  EXPECT_EQ(m.IsBookmark(1), -1);
  m.SetPos(4, 1);
  m.GotoBookmark(5);
  EXPECT_EQ(PosText(m.GetPos()), "1,3");
  m.GotoBookmark(7);  // not set
  EXPECT_EQ(PosText(m.GetPos()), "1,3");

  m.SetRunLine(2, true);
  // Run lines count from 1, unlike bookmark lines. With four lines loaded, 0 and 99 are both out
  // of range: setting them does nothing and reading them gives false.
  m.SetRunLine(0, true);
  m.SetRunLine(99, true);
  EXPECT_TRUE(m.GetRunLine(2));
  EXPECT_FALSE(m.GetRunLine(1));
  EXPECT_FALSE(m.GetRunLine(0));
  EXPECT_FALSE(m.GetRunLine(99));
  // Flagging lines while Lines is armed does not reset the editor.
  m.Lines();
  m.SetPos(2, 2);
  m.SetRunLine(3, true);
  EXPECT_EQ(PosText(m.GetPos()), "2,2");

  m.ShowMessage(u"Error");
  EXPECT_EQ(U8(m.Message()), "Error");
  // A shown message lasts only until the caret is moved.
  m.SetPos(1, 1);
  EXPECT_EQ(U8(m.Message()), "");
}

TEST(SyntaxMemoText, EventsAndModified) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  // The two events are counted apart. Moving right in an empty text changes the position alone and
  // leaves Modified false, while typing raises the text event exactly once for each character.
  Integer pos = 0, text = 0;
  m.OnChangePos = [&](TObject*) { ++pos; };
  m.OnChangeText = [&](TObject*) { ++text; };
  m.KeyDown(VK_RIGHT, kNone);
  EXPECT_GT(pos, 0);
  EXPECT_EQ(text, 0);
  EXPECT_FALSE(m.Modified());
  Type(m, "ab");
  EXPECT_EQ(text, 2);
  EXPECT_TRUE(m.Modified());
}

// ---------------------------------------------------------------------------------------
// SyntaxMemoKeys

struct KeyCase {
  const char* What;
  const char* Text;
  TPoint Caret;
  Word Key;
  TShiftState Shift;
  const char* After;
  const char* CaretAfter;
};

// The count comes as an argument because an array passed as a pointer loses its size. Each row
// gets a model of its own, so no undo step, selection or scroll offset carries over to the next.
void RunKeys(const KeyCase* Cases, size_t N) {
  for (size_t i = 0; i < N; ++i) {
    const KeyCase& c = Cases[i];
    SCOPED_TRACE(c.What);
    TfrxSynMemoModel m;
    SetUpWindow(m, 40, 5);
    Load(m, c.Text);
    m.SetPos(c.Caret.X, c.Caret.Y);
    m.KeyDown(c.Key, c.Shift);
    EXPECT_EQ(Show(m), c.After);
    EXPECT_EQ(PosText(m.GetPos()), c.CaretAfter);
  }
}

TEST(SyntaxMemoKeys, Editing) {
  // Tab fills with blanks up to the next column that is a multiple of 8: from 1 or 3 to 8, from 8
  // to 16. Enter copies the indent of the line. Backspace with only blanks before the caret goes
  // back to the indent of the nearest line above that is not blank, or by one column if that
  // indent is not smaller. The Ctrl forms take the whole word, even from its middle, and leave the
  // blanks around it. Ctrl+Y on the last line empties it but keeps the line.
  const KeyCase cases[] = {
      {"Tab in column 1", "ab", {1, 1}, VK_TAB, kNone, "       ab", "8,1"},
      {"Tab in column 8", "ab", {8, 1}, VK_TAB, kNone, "ab             ", "16,1"},
      {"Tab in column 3", "abcd", {3, 1}, VK_TAB, kNone, "ab     cd", "8,1"},
      {"Enter in an indented line", "    begin end", {10, 1}, VK_RETURN, kNone, "    begin|     end", "5,2"},
      {"Enter with a blank left part", "      x", {3, 1}, VK_RETURN, kNone, "  |      x", "3,2"},
      {"Enter right of the text", "  ab", {9, 1}, VK_RETURN, kNone, "  ab|  ", "3,2"},
      {"Enter in column 1", "ab|cd", {1, 2}, VK_RETURN, kNone, "ab||cd", "1,3"},
      {"Backspace in a word", "abc", {3, 1}, VK_BACK, kNone, "ac", "2,1"},
      {"Backspace in column 1 joins", "ab   |cd", {1, 2}, VK_BACK, kNone, "abcd", "3,1"},
      {"Backspace in column 1 of line 1", "ab", {1, 1}, VK_BACK, kNone, "ab", "1,1"},
      {"Backspace right of the text moves only", "ab", {6, 1}, VK_BACK, kNone, "ab  ", "5,1"},
      {"smart unindent to the line above", "    a|        b", {9, 2}, VK_BACK, kNone, "    a|    b", "5,2"},
      {"smart unindent by one", "        a|        b", {9, 2}, VK_BACK, kNone, "        a|       b", "8,2"},
      {"smart unindent on a blank line", "  a|      ", {7, 2}, VK_BACK, kNone, "  a|  ", "3,2"},
      {"smart unindent skips blank lines", "  a|      |    b", {5, 3}, VK_BACK, kNone, "  a|      |  b", "3,3"},
      {"Delete a character", "abc", {2, 1}, VK_DELETE, kNone, "ac", "2,1"},
      {"Delete right of the text joins with blanks", "ab|cd", {5, 1}, VK_DELETE, kNone, "ab  cd", "5,1"},
      {"Delete right of the last line", "ab", {5, 1}, VK_DELETE, kNone, "ab", "5,1"},
      {"Ctrl+Delete a word", "foo bar baz", {5, 1}, VK_DELETE, kCtrl, "foo  baz", "5,1"},
      {"Ctrl+Delete inside a word", "foo bar baz", {6, 1}, VK_DELETE, kCtrl, "foo  baz", "5,1"},
      {"Ctrl+Delete before a blank", "foo bar", {4, 1}, VK_DELETE, kCtrl, "foobar", "4,1"},
      {"Ctrl+Backspace after a word", "foo bar baz", {8, 1}, VK_BACK, kCtrl, "foo  baz", "5,1"},
      {"Ctrl+Backspace after blanks", "foo bar   ", {11, 1}, VK_BACK, kCtrl, "foo    ", "5,1"},
      {"Ctrl+Y", "a|b|c", {2, 2}, 'Y', kCtrl, "a|c", "2,2"},
      {"Ctrl+Y on the last line", "a|b|c", {2, 3}, 'Y', kCtrl, "a|b|", "1,3"},
      {"Ctrl+Y on the only line", "abc", {2, 1}, 'Y', kCtrl, "", "1,1"},
  };
  RunKeys(cases, std::size(cases));
}

TEST(SyntaxMemoKeys, Movement) {
  // The caret may stand right of the text, up to column 1024, and plain Left does not go on to the
  // line above. Home goes to column 1 rather than to the first character after the indent, while
  // End stops before trailing blanks.
  const KeyCase cases[] = {
      {"Left stops at column 1", "ab|cd", {1, 2}, VK_LEFT, kNone, "ab|cd", "1,2"},
      {"Right beyond the text", "ab", {3, 1}, VK_RIGHT, kNone, "ab", "4,1"},
      {"Right stops at 1024", "ab", {1024, 1}, VK_RIGHT, kNone, "ab", "1024,1"},
      {"Up stops at line 1", "ab", {2, 1}, VK_UP, kNone, "ab", "2,1"},
      {"Down keeps the column", "ab|c", {2, 1}, VK_DOWN, kNone, "ab|c", "2,2"},
      {"Home", "  ab|cd", {4, 2}, VK_HOME, kNone, "  ab|cd", "1,2"},
      {"Ctrl+Home", "  ab|cd", {4, 2}, VK_HOME, kCtrl, "  ab|cd", "1,1"},
      {"End leaves trailing blanks out", "ab   |c", {1, 1}, VK_END, kNone, "ab   |c", "3,1"},
      {"Ctrl+End", "ab|cde", {1, 1}, VK_END, kCtrl, "ab|cde", "4,2"},
  };
  RunKeys(cases, std::size(cases));
}

TEST(SyntaxMemoKeys, WordMoves) {
  // Left and Right are the carets expected after Ctrl+Left and Ctrl+Right, both from the same
  // place. Ctrl+Left goes to the start of the current word, or from there to the word before: 6
  // gives 5, and 5 gives 1. Signs such as ":=" are passed over, while underscores, digits and
  // Cyrillic letters belong to words. With no word ahead, Ctrl+Right stops at the end of the last
  // line's text, and it stays put when only blanks follow.
  const struct {
    const char* Text;
    TPoint From;
    const char* Left;
    const char* Right;
  } cases[] = {
      {"foo bar baz", {6, 1}, "5,1", "9,1"},
      {"foo bar baz", {5, 1}, "1,1", "9,1"},
      {"foo := bar;", {8, 1}, "1,1", "12,1"},
      {"foo(x_1, y)", {5, 1}, "1,1", "10,1"},
      {"a.b", {3, 1}, "1,1", "4,1"},
      {"x   ", {2, 1}, "1,1", "2,1"},
      // Right of the text: Ctrl+Right goes on past the blanks of the next line, Ctrl+Left
      // from the text's end.
      {"foo  |  bar baz", {9, 1}, "1,1", "3,2"},
      // Column 1: Ctrl+Left goes to the end of the line above.
      {"foo|bar", {1, 2}, "4,1", "4,2"},
      {"привет мир", {3, 1}, "1,1", "8,1"},
      {"ab", {3, 1}, "1,1", "3,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " from " + PosText(c.From));
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, c.Text);
    m.SetPos(c.From.X, c.From.Y);
    m.KeyDown(VK_LEFT, kCtrl);
    EXPECT_EQ(PosText(m.GetPos()), c.Left);
    // The first key has moved the caret, so it is put back before the other direction is tried.
    m.SetPos(c.From.X, c.From.Y);
    m.KeyDown(VK_RIGHT, kCtrl);
    EXPECT_EQ(PosText(m.GetPos()), c.Right);
  }
}

TEST(SyntaxMemoKeys, PageUpAndDown) {
  TfrxSynMemoModel m;
  SetUpWindow(m, 20, 10);
  String text;
  for (Integer i = 1; i <= 35; ++i) text += u"line\n";
  m.Lines()->SetText(text);
  m.SetPos(2, 3);
  // A page is one line less than the window, so 10 lines give steps of 9, and caret and offset
  // move together: 3 + 9 = 12 and 0 + 9 = 9. Two more pages give 30 and 27.
  m.KeyDown(VK_NEXT, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,12");
  EXPECT_EQ(m.Offset().Y, 9);
  m.KeyDown(VK_NEXT, kNone);
  m.KeyDown(VK_NEXT, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,30");
  EXPECT_EQ(m.Offset().Y, 27);
  // Fewer lines below the window than it holds: the last line heads the window.
  m.KeyDown(VK_NEXT, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,35");
  EXPECT_EQ(m.Offset().Y, 34);
  m.KeyDown(VK_PRIOR, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,26");
  EXPECT_EQ(m.Offset().Y, 25);
  m.KeyDown(VK_PRIOR, kNone);
  m.KeyDown(VK_PRIOR, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,8");
  EXPECT_EQ(m.Offset().Y, 7);
  // Less than a window above: to the top, the caret up by the offset.
  m.KeyDown(VK_PRIOR, kNone);
  // Offset 7 is less than a page of 9, so the window moves by 7 only and the caret by the same
  // amount: 8 - 7 = 1.
  EXPECT_EQ(PosText(m.GetPos()), "2,1");
  EXPECT_EQ(m.Offset().Y, 0);
  m.SetPos(2, 5);
  m.KeyDown(VK_PRIOR, kNone);
  EXPECT_EQ(PosText(m.GetPos()), "2,1");
  // With Shift the selection runs from where the caret was.
  m.SetPos(2, 5);
  m.KeyDown(VK_NEXT, kShift);
  EXPECT_EQ(PosText(m.SelStart()), "2,5");
  EXPECT_EQ(PosText(m.SelEnd()), "2,14");
}

TEST(SyntaxMemoKeys, ShiftSelectsAndPlainMovesClear) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "abcdef|gh");
  m.SetPos(2, 1);
  m.KeyDown(VK_RIGHT, kShift);
  m.KeyDown(VK_RIGHT, kShift);
  EXPECT_EQ(U8(m.SelText()), "bc");
  // The selection keeps its start at 2,1 while the caret goes from column 4 down to 4,2. That is
  // right of "gh", so the end is read as the end of that line.
  m.KeyDown(VK_DOWN, kShift);
  EXPECT_EQ(U8(m.SelText()), "bcdef\r\ngh");
  m.KeyDown(VK_LEFT, kNone);
  EXPECT_FALSE(m.HasSelection());
  m.KeyDown('A', kCtrl);
  EXPECT_EQ(U8(m.SelText()), "abcdef\r\ngh");
}

TEST(SyntaxMemoKeys, TypedCharacters) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  // Control characters below the blank are never typed, as the tab and \x1f show. The blank is
  // refused only while Ctrl is held; other printable characters get in either way.
  m.KeyPress(u' ', true);  // Ctrl+Space types nothing
  m.KeyPress(u'\t', false);
  m.KeyPress(u'\x1f', false);
  EXPECT_EQ(Show(m), "");
  m.KeyPress(u' ', false);
  m.KeyPress(u'!', true);
  m.KeyPress(u'ж', false);
  m.KeyPress(u'\u20ac', true);  // AltGr+E reaches here with Ctrl not held; with it, too
  EXPECT_EQ(Show(m), " !ж€");
  // Typing replaces the selection.
  m.SetSelection(Point(2, 1), Point(4, 1));
  m.KeyPress(u'x', false);
  EXPECT_EQ(Show(m), " x€");
}

TEST(SyntaxMemoKeys, Consumption) {
  // Consumed is what KeyDown returns, and false does not mean that the key did nothing: Ctrl+A
  // selects all, Ctrl+Y deletes a line and the digit keys work the bookmarks, yet all of them
  // return false.
  const struct {
    Word Key;
    TShiftState Shift;
    bool Consumed;
  } cases[] = {
      {VK_LEFT, kNone, true},   {VK_RIGHT, kCtrl, true},  {VK_NEXT, kNone, true},   {VK_BACK, kNone, true},
      {VK_TAB, kNone, true},    {VK_RETURN, kNone, true}, {VK_DELETE, kNone, true}, {'C', kCtrl, true},
      {'V', kCtrl, true},       {'X', kCtrl, true},       {'I', kCtrl, true},       {'U', kCtrl, true},
      {'Z', kCtrl, true},       {VK_SPACE, kCtrl, true},  {'A', kCtrl, false},      {'Y', kCtrl, false},
      {'3', kCtrl, false},      {'3', kCtrlShift, false}, {VK_F9, kNone, false},    {VK_TAB, kCtrl, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, "abc|def");
    EXPECT_EQ(m.KeyDown(c.Key, c.Shift), c.Consumed);
  }
}

TEST(SyntaxMemoKeys, BookmarkKeys) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "a|b|c|d");
  m.SetPos(1, 2);
  m.KeyDown('3', kCtrlShift);
  EXPECT_EQ(m.IsBookmark(1), 3);
  m.SetPos(1, 4);
  m.KeyDown('3', kCtrlShift);  // moves it here
  EXPECT_EQ(m.IsBookmark(1), -1);
  EXPECT_EQ(m.IsBookmark(3), 3);
  m.SetPos(2, 1);
  m.KeyDown('3', kCtrl);
  EXPECT_EQ(PosText(m.GetPos()), "1,4");
  m.KeyDown('3', kCtrlShift);  // the same bookmark on its line: removed
  EXPECT_EQ(m.Bookmark(3), -1);
}

TEST(SyntaxMemoKeys, BlockIndentAndUnindent) {
  // Both keys shift the selected lines by 2 columns. Unindenting is limited by the smallest indent
  // among the lines that are not blank, so that their layout to each other is kept: indents of 4
  // and 1 allow only 1, and an indent of 0 allows nothing. Blank lines neither count nor change.
  const struct {
    const char* What;
    const char* Text;
    TPoint From, To;
    bool Indent;
    const char* After;
  } cases[] = {
      {"indent", "a|  b|c", {1, 1}, {2, 2}, true, "  a|    b|c"},
      {"the end in column 1 leaves its line out", "a|b|c", {2, 1}, {1, 3}, true, "  a|  b|c"},
      {"unindent by 2", "    a|  b|c", {1, 1}, {2, 2}, false, "  a|b|c"},
      {"unindent by the smallest indent", "    a| b|      ", {1, 1}, {3, 3}, false, "   a|b|      "},
      {"nothing to unindent", "a|  b", {1, 1}, {3, 2}, false, "a|  b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, c.Text);
    m.SetSelection(c.From, c.To);
    m.KeyDown(c.Indent ? 'I' : 'U', kCtrl);
    EXPECT_EQ(Show(m), c.After);
    m.Undo();
    EXPECT_EQ(Show(m), c.Text) << "one undo step";
  }
  // Without a selection nothing happens.
  TfrxSynMemoModel m;
  SetUpWindow(m);
  Load(m, "a");
  m.KeyDown('I', kCtrl);
  EXPECT_EQ(Show(m), "a");
}

TEST(SyntaxMemoKeys, Clipboard) {
  TfrxSynMemoModel m;
  SetUpWindow(m);
  String clip;
  // Both handlers share one string, which stands in for the system clipboard: what a copy or cut
  // stores is what the next paste reads.
  m.OnSetClipboard = [&](const String& s) { clip = s; };
  m.OnGetClipboard = [&] { return clip; };
  Load(m, "one two|three");
  m.KeyDown('C', kCtrl);  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(U8(clip), "");
  m.SetSelection(Point(5, 1), Point(3, 2));
  m.KeyDown(VK_INSERT, kCtrl);
  EXPECT_EQ(U8(clip), "two\r\nth");
  // Shift+Delete cuts, so the paste below reads what this stored. Removing the break with the
  // selection joins "one " and "ree" into one line.
  m.KeyDown(VK_DELETE, kShift);
  EXPECT_EQ(Show(m), "one ree");
  m.KeyDown(VK_END, kNone);
  m.KeyDown('V', kCtrl);
  EXPECT_EQ(Show(m), "one reetwo|th");
  // The first paste left the caret behind the pasted text, so the second one goes on from there.
  m.KeyDown(VK_INSERT, kShift);
  EXPECT_EQ(Show(m), "one reetwo|thtwo|th");
  m.SetSelection(Point(1, 1), Point(4, 1));
  m.KeyDown('X', kCtrl);
  EXPECT_EQ(U8(clip), "one");
  EXPECT_EQ(Show(m), " reetwo|thtwo|th");
}

// Where the marks of lines 2 and 3 (a breakpoint and a bookmark on each) end after a key: a
// mark follows the start of its line's text.
TEST(SyntaxMemoKeys, MarksFollowTheirLines) {
  const struct {
    const char* What;
    TPoint Caret;
    Word Key;
    TShiftState Shift;
    const char* Paste;  // instead of a key
    const char* Marks;  // lines of the marks of the old lines 2 and 3; 0 when dropped
  } cases[] = {
      {"Enter in column 1 of line 2", {1, 2}, VK_RETURN, kNone, nullptr, "3 4"},
      {"Enter inside line 2", {2, 2}, VK_RETURN, kNone, nullptr, "2 4"},
      {"Enter at the end of line 1", {4, 1}, VK_RETURN, kNone, nullptr, "3 4"},
      {"Backspace joining line 2 to line 1", {1, 2}, VK_BACK, kNone, nullptr, "1 2"},
      {"Backspace joining line 3 to line 2", {1, 3}, VK_BACK, kNone, nullptr, "2 2"},
      {"Delete joining line 3 to line 2", {9, 2}, VK_DELETE, kNone, nullptr, "2 2"},
      {"Delete joining line 2 to line 1", {9, 1}, VK_DELETE, kNone, nullptr, "1 2"},
      {"Ctrl+Y on line 2", {3, 2}, 'Y', kCtrl, nullptr, "0 2"},
      {"Ctrl+Y on line 1", {3, 1}, 'Y', kCtrl, nullptr, "1 2"},
      {"Tab in line 2", {1, 2}, VK_TAB, kNone, nullptr, "2 3"},
      {"paste of two lines in line 1", {2, 1}, 0, kNone, "x\r\ny\r\n", "4 5"},
      {"paste of two lines in column 1 of line 2", {1, 2}, 0, kNone, "x\r\ny\r\n", "4 5"},
      {"paste of two lines at the end of line 2", {9, 2}, 0, kNone, "x\r\ny\r\n", "2 5"},
      {"paste of one line in line 3", {1, 3}, 0, kNone, "x", "2 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TfrxSynMemoModel m;
    SetUpWindow(m);
    Load(m, "one|two|three|four");
    m.AddBreakPoint(2, String());
    m.AddBreakPoint(3, String());
    m.AddBookmark(1, 2);  // bookmark lines count from 0
    m.AddBookmark(2, 3);
    m.SetPos(c.Caret.X, c.Caret.Y);
    if (c.Paste) {
      m.SetSelText(Utf8ToString(c.Paste));
    } else {
      m.KeyDown(c.Key, c.Shift);
    }
    // The breakpoint list keeps each line number, counted from 1, in the object slot of its entry,
    // cast to a pointer; the cast through intptr_t gets it back. An index past the end gives 0,
    // the sign for a dropped mark.
    auto breakLineOf = [&](Integer i) {
      return i < m.BreakPoints()->Count()
                 ? static_cast<Integer>(reinterpret_cast<intptr_t>(m.BreakPoints()->Objects(i)))
                 : 0;
    };
    // Adding 1 brings bookmark lines to the same count as breakpoint lines, so one expected string
    // serves for both. The -1 of a missing bookmark becomes 0.
    auto bookmarkLineOf = [&](Integer n) { return m.Bookmark(n) < 0 ? 0 : m.Bookmark(n) + 1; };
    std::string breaks, bookmarks;
    if (m.BreakPoints()->Count() == 2) {
      breaks = std::to_string(breakLineOf(0)) + " " + std::to_string(breakLineOf(1));
    } else {
      // One was dropped: the other is the second one's.
      breaks = "0 " + std::to_string(breakLineOf(0));
    }
    bookmarks = std::to_string(bookmarkLineOf(2)) + " " + std::to_string(bookmarkLineOf(3));
    EXPECT_EQ(breaks, c.Marks) << "breakpoints";
    EXPECT_EQ(bookmarks, c.Marks) << "bookmarks";
  }
}

}  // namespace
