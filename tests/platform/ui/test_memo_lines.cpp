// The memo's line list: the lines are the text split at line breaks, after every kind of
// change, also inside the change handler, and a long memo's lines can be walked by index.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

struct MemoLinesFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// The lines of a text as the memo shows them: split at CR LF, a final break starting no line.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> r;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t p = Text.find(u"\r\n", start);
    if (p == String::npos) {
      r.push_back(Text.substr(start));
      break;
    }
    r.push_back(Text.substr(start, p - start));
    start = p + 2;
  }
  return r;
}

std::vector<String> LinesOf(TMemo* M) {
  std::vector<String> r;
  for (Integer i = 0; i < M->Lines()->Count(); ++i) r.push_back(M->Lines()->Strings(i));
  return r;
}

TEST_F(MemoLinesFixture, TheLinesFollowEveryKindOfChange) {
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetBounds(0, 0, 300, 200);
  form.Show();
  std::vector<String> seenInOnChange;
  memo->OnChange = [&](TObject*) { seenInOnChange = LinesOf(memo); };
  auto check = [&](const char* what, const std::vector<String>& expected) {
    SCOPED_TRACE(what);
    EXPECT_EQ(LinesOf(memo), expected);
    EXPECT_EQ(LinesOf(memo), SplitLines(memo->Text()));
    EXPECT_EQ(seenInOnChange, expected);
  };

  memo->SetText(u"one\r\ntwo\r\nthree");
  check("SetText", {u"one", u"two", u"three"});
  memo->Lines()->Add(u"four");
  check("Add", {u"one", u"two", u"three", u"four"});
  memo->Lines()->SetStrings(1, u"TWO");
  check("Put", {u"one", u"TWO", u"three", u"four"});
  memo->Lines()->Delete(0);
  check("Delete", {u"TWO", u"three", u"four"});
  memo->Lines()->Insert(3, u"");
  check("Insert an empty last line", {u"TWO", u"three", u"four", u""});
  memo->Lines()->SetText(u"x\r\n\r\ny\r\n");
  check("Lines.Text with a final break", {u"x", u"", u"y"});

  memo->SetFocus();
  memo->SetCaretPos(Point(1, 2));
  SimulateChar(memo, u'z');
  check("typing", {u"x", u"", u"yz"});
  SimulateKey(memo, VK_RETURN);
  SimulateChar(memo, u'w');
  check("typing a line break", {u"x", u"", u"yz", u"w"});

  Clipboard()->SetAsText(u"p1\r\np2");
  memo->PasteFromClipboard();
  check("paste", {u"x", u"", u"yz", u"wp1", u"p2"});
  memo->Undo();
  EXPECT_EQ(LinesOf(memo), SplitLines(memo->Text()));
  EXPECT_EQ(seenInOnChange, SplitLines(memo->Text()));
  EXPECT_EQ(LinesOf(memo).size(), 4u);

  memo->Lines()->Clear();
  check("Clear", {});
  EXPECT_EQ(memo->Lines()->Count(), 0);
  EXPECT_THROW(memo->Lines()->Strings(0), Exception);
  form.Hide();
}

// Every kind of line break given to the memo reads back as CR LF, one break each; other
// characters (NUL) are kept.
TEST_F(MemoLinesFixture, LineBreaksOfEveryKindReadBackAsCrLf) {
  const String nul(1, u'\0');
  const struct {
    String In, Text;
    std::vector<String> Lines;
  } cases[] = {
      {u"a\r\nb", u"a\r\nb", {u"a", u"b"}},
      {u"a\rb", u"a\r\nb", {u"a", u"b"}},
      {u"a\nb", u"a\r\nb", {u"a", u"b"}},
      {u"a\r\r\nb", u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\n\rb", u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\r\n\r\nb\r", u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
      {u"\r", u"\r\n", {u""}},
      {u"a\u2029b", u"a\r\nb", {u"a", u"b"}},
      {u"a\u2028b", u"a\r\nb", {u"a", u"b"}},
      {u"a\u00A0b\r\n\u00A0", u"a b\r\n ", {u"a b", u" "}},
      {u"", u"", {}},
      {u"x" + nul + u"y\r\nz", u"x" + nul + u"y\r\nz", {u"x" + nul + u"y", u"z"}},
  };
  TMemo memo(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(StringToUtf8(c.In)));
    // Given as a temporary and as a stored string (left as it was): the same memo.
    memo.SetText(String(c.In));
    EXPECT_EQ(memo.Text(), c.Text);
    EXPECT_EQ(LinesOf(&memo), c.Lines);
    memo.Clear();
    String kept = c.In;
    memo.SetText(kept);
    EXPECT_EQ(memo.Text(), c.Text);
    EXPECT_EQ(kept, c.In);
  }
}

// A list of lines given to the memo at once: the memo's text is the list's text (each line
// followed by CR LF), also for lists far longer than one piece of the transfer and for lines
// that hold line breaks of their own; one change, the caret at the start, nothing to undo.
TEST_F(MemoLinesFixture, AssignedLinesBecomeTheListsText) {
  TStringList many;
  for (Integer i = 0; i < 6000; ++i) many.Add(u"line " + IntToStr(i) + u" with some words");
  TStringList breaks;
  for (Integer i = 0; i < 3000; ++i) {
    breaks.Add(u"ends in CR " + IntToStr(i) + u"\r");
    breaks.Add(u"");
    breaks.Add(u"holds\r\na break\nor two");
  }
  TStringList empty, one;
  one.Add(u"");
  const struct {
    const char* Name;
    const TStrings* Source;
  } cases[] = {{"many", &many}, {"breaks", &breaks}, {"one empty line", &one}, {"empty", &empty}};
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  form.Show();
  Integer changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  TMemo reference(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    memo->SetText(u"old text\r\n");
    memo->SetFocus();
    memo->SetCaretPos(Point(3, 0));
    SimulateChar(memo, u'x');
    ASSERT_TRUE(memo->CanUndo());
    ASSERT_TRUE(memo->Modified());
    changes = 0;
    memo->Lines()->Assign(c.Source);
    reference.SetText(c.Source->Text());
    EXPECT_EQ(memo->Text(), reference.Text());
    EXPECT_EQ(LinesOf(memo), LinesOf(&reference));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo->CaretPos(), Point(0, 0));
    EXPECT_FALSE(memo->Modified());
    EXPECT_FALSE(memo->CanUndo());
  }
  // The list's own settings come along, as for any list.
  TStringList semi;
  semi.SetDelimiter(u';');
  semi.Add(u"a");
  memo->Lines()->Assign(&semi);
  EXPECT_EQ(memo->Lines()->Delimiter(), u';');
  // Empty into empty changes nothing.
  memo->Clear();
  changes = 0;
  memo->Lines()->Assign(&empty);
  EXPECT_EQ(changes, 0);
  form.Hide();
}

TEST_F(MemoLinesFixture, ALongMemoIsWalkedLineByLine) {
  TMemo memo(nullptr);
  const Integer n = 20000;
  String text;
  for (Integer i = 0; i < n; ++i) text += u"line " + IntToStr(i) + u"\r\n";
  memo.SetText(text);
  ASSERT_EQ(memo.Lines()->Count(), n);
  Integer bad = 0;
  for (Integer i = 0; i < memo.Lines()->Count(); ++i)
    if (memo.Lines()->Strings(i) != u"line " + IntToStr(i)) ++bad;
  EXPECT_EQ(bad, 0);
  // Changed in the middle: the walk sees the new text.
  memo.Lines()->SetStrings(n / 2, u"changed");
  EXPECT_EQ(memo.Lines()->Count(), n);
  EXPECT_EQ(memo.Lines()->Strings(n / 2), u"changed");
  EXPECT_EQ(memo.Lines()->Strings(n / 2 + 1), u"line " + IntToStr(n / 2 + 1));
}

}  // namespace
