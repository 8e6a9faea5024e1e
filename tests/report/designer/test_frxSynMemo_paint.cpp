// The code editor as a control: painted pixels (gutter and its symbols, selections, the
// active line, the cell grid, the message bar, the caret), and input through the platform's
// events (keys of any layout, mouse, wheel, input-method composition, the completion list).
#include <gtest/gtest.h>

#include "SynMemoTestSupport.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxPopupForm.h"

namespace {

// Drives the editor control on a shown form and judges it by what it paints and by how it answers
// simulated input. Each test starts from a fresh form: LoadText fills the model, Shot grabs the
// control into FShot, and At reads one pixel of that grab. At therefore tells the state at the
// last Shot, so a change to the control needs another Shot before its pixels are checked. The
// editor starts without focus; tests of the caret, typing or composition call SetFocus first.
class SyntaxMemoPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 500, 300);
    Memo = new TfrxSyntaxMemo(Form.get());
    Memo->SetParent(Form.get());
    Memo->SetBounds(0, 0, 480, 260);
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(0, 270, 100, 20);
    Form->Show();
    // Focus goes to the plain edit so that the editor starts unfocused; CaretWithFocusOnly checks
    // for a hidden caret before it moves the focus.
    Other->SetFocus();
    ProcessPendingEvents();
  }
  void TearDown() override {
    // The form was passed as owner to both controls, so Memo and Other are gone after this line
    // and must not be used.
    Form.reset();
    ProcessPendingEvents();
  }
  void LoadText(const std::string& Text) {
    Load(*Memo->Model(), Text);
    ProcessPendingEvents();
  }
  TBitmap& Shot() {
    // Pending repaints are handled first, so the grab shows the changes just made. The returned
    // bitmap is overwritten by the next Shot.
    ProcessPendingEvents();
    GrabControl(Memo, &FShot);
    return FShot;
  }
  // The pixel at client (X, Y) (the control has a one-pixel frame).
  TColorRef At(Integer X, Integer Y) {
    // Client (0, 0) is bitmap pixel (1, 1). ColorToRGB turns system colours into plain values,
    // which lets tests compare them with numbers.
    return ColorToRGB(FShot.Canvas()->Pixel(X + 1, Y + 1));
  }
  Integer LineTop(Integer Line) { return (Line - 1) * Memo->CharHeight(); }

  std::unique_ptr<TForm> Form;
  TfrxSyntaxMemo* Memo = nullptr;
  TEdit* Other = nullptr;
  TBitmap FShot;
};

TEST_F(SyntaxMemoPaint, DefaultsAndCell) {
  EXPECT_EQ(U8(Memo->Font()->Name()), "Courier New");
  EXPECT_EQ(Memo->Font()->Size(), 10);
  EXPECT_TRUE(Memo->IsMonoType());
  EXPECT_EQ(ColorToRGB(Memo->Color()), ColorToRGB(clWindow));
  EXPECT_EQ(Memo->Cursor(), crIBeam);
  EXPECT_TRUE(Memo->TabStop());
  EXPECT_TRUE(Memo->TextSelected());
  EXPECT_GT(Memo->CharWidth(), 4);
  EXPECT_GT(Memo->CharHeight(), Memo->CharWidth());
  // Colour values are in blue, green, red order, so 0x800000 is navy and not dark red.
  EXPECT_EQ(ColorToRGB(Memo->CommentAttr()->Color()), 0x800000u);
  EXPECT_TRUE(Memo->CommentAttr()->Style().Contains(fsItalic));
  EXPECT_TRUE(Memo->KeywordAttr()->Style().Contains(fsBold));
  EXPECT_EQ(ColorToRGB(Memo->NumberAttr()->Color()), 0x008000u);
  // The attribute fonts follow the editor font's name and size.
  Memo->Font()->SetName(u"Liberation Sans");
  Memo->Font()->SetSize(14);
  EXPECT_EQ(U8(Memo->StringAttr()->Name()), "Liberation Sans");
  EXPECT_EQ(Memo->StringAttr()->Size(), 14);
  // Only name and size are taken over; the attribute keeps its own colour.
  EXPECT_EQ(ColorToRGB(Memo->StringAttr()->Color()), 0x800000u);
  EXPECT_FALSE(Memo->IsMonoType());
  // The window size follows the cell and the client area.
  const TPoint w = Memo->Model()->WindowSize();
  // Text starts 30 pixels from the left, and a cell cut off at the edge is not counted: a client
  // width of 478 with cells 8 wide gives 448 / 8 = 56 columns.
  EXPECT_EQ(w.X, (Memo->ClientWidth() - 30) / Memo->CharWidth());
  EXPECT_EQ(w.Y, Memo->ClientHeight() / Memo->CharHeight());
  Memo->SetShowGutter(false);
  EXPECT_EQ(Memo->GutterWidth(), 0);
}

TEST_F(SyntaxMemoPaint, GutterAndItsSymbols) {
  LoadText("a|b|c|d");
  Memo->AddBookmark(0, 1);
  Memo->AddBreakPoint(2, String());
  Memo->SetRunLine(3, true);
  Memo->SetRunLine(2, true);
  Shot();
  EXPECT_EQ(At(20, LineTop(4) + 2), ColorToRGB(clBtnFace)) << "gutter";
  EXPECT_EQ(At(26, LineTop(4) + 2), ColorToRGB(clBtnHighlight)) << "gutter edge";
  // Bookmark: its black shadow, the green square.
  EXPECT_EQ(At(22, LineTop(1) + 5), 0x000000u);
  EXPECT_EQ(At(13, LineTop(1) + 14), 0x008000u);
  // Breakpoint over the executable-line mark of line 2.
  EXPECT_EQ(At(7, LineTop(2) + 9), ColorToRGB(clRed));
  // Executable line 3: the blue dot with its aqua highlight.
  EXPECT_EQ(At(6, LineTop(3) + 9), 0xFF0000u);
  EXPECT_EQ(At(5, LineTop(3) + 7), 0xFFFF00u);
  // Without the gutter no symbols.
  Memo->SetShowGutter(false);
  Shot();
  EXPECT_NE(At(7, LineTop(2) + 9), ColorToRGB(clRed));
}

TEST_F(SyntaxMemoPaint, SelectionsAndTheActiveLine) {
  LoadText("abc|defgh|ij|kl");
  // Far to the right of the short texts, so this pixel tells a line filled to the edge from one
  // highlighted under its characters only.
  const Integer right = Memo->ClientWidth() - 3;
  Memo->Model()->SetSelection(Point(1, 1), Point(2, 2));
  Shot();
  EXPECT_EQ(At(right, LineTop(1) + 4), ColorToRGB(clHighlight)) << "from column 1: to the right edge";
  EXPECT_EQ(At(30 + Memo->CharWidth() / 2, LineTop(2) + 1), ColorToRGB(clHighlight));
  EXPECT_EQ(At(right, LineTop(2) + 4), ColorToRGB(clWindow));
  Memo->Model()->SetSelection(Point(2, 3), Point(3, 3));
  Shot();
  EXPECT_EQ(At(right, LineTop(3) + 4), ColorToRGB(clWindow)) << "from inside the line: the characters only";
  EXPECT_EQ(At(30 + Memo->CharWidth() + 1, LineTop(3) + 1), ColorToRGB(clHighlight));
  EXPECT_EQ(At(30 + 1, LineTop(3) + 1), ColorToRGB(clWindow));
  // With the selection gone, the highlight found below can come only from the active line.
  Memo->Model()->ClearSelection();
  Memo->SetActiveLine(4);
  Shot();
  EXPECT_EQ(At(right, LineTop(4) + 4), ColorToRGB(clHighlight));
  // "kl" fills two cells, so this pixel lies in the third, just past the text.
  EXPECT_EQ(At(30 + 2 * Memo->CharWidth() + 2, LineTop(4) + 1), ColorToRGB(clHighlight));
  EXPECT_EQ(At(right, LineTop(3) + 4), ColorToRGB(clWindow));
}

TEST_F(SyntaxMemoPaint, AProportionalFontSitsOnTheCellGrid) {
  Memo->Font()->SetName(u"Liberation Sans");
  LoadText("iiiiiiiiiiiiiiii");
  Shot();
  const Integer cw = Memo->CharWidth();
  // The sixteenth "i" stands in the sixteenth cell, far right of where the font's own
  // advance would put it.
  bool ink = false;
  // Column 16 begins 15 cells after the start of the text. The cell width was read after the font
  // change, since it follows the font.
  for (Integer x = 30 + 15 * cw; x < 30 + 16 * cw; ++x)
    for (Integer y = 0; y < Memo->CharHeight(); ++y)
      if (At(x, y) != ColorToRGB(clWindow)) ink = true;
  EXPECT_TRUE(ink);
}

TEST_F(SyntaxMemoPaint, ColoursOfTheRuns) {
  Memo->SetSyntax(u"PascalScript");
  LoadText("x := 'abc';");
  Shot();
  const Integer cw = Memo->CharWidth();
  bool navy = false;
  // The string with its quotes fills columns 6 to 10, that is, cells 5 to 9 counted from 0. One
  // pixel of pure navy is enough, as glyph edges may be blended.
  for (Integer x = 30 + 5 * cw; x < 30 + 10 * cw; ++x)
    for (Integer y = 0; y < Memo->CharHeight(); ++y)
      if (At(x, y) == 0x800000u) navy = true;
  EXPECT_TRUE(navy) << "the string in navy";
}

TEST_F(SyntaxMemoPaint, MessageBar) {
  LoadText("a");
  Memo->ShowMessage(u"Undeclared identifier");
  Shot();
  EXPECT_EQ(At(2, Memo->ClientHeight() - 3), 0x000080u);
  // Pixels at both ends show that the bar spans the whole width.
  EXPECT_EQ(At(Memo->ClientWidth() - 2, Memo->ClientHeight() - 3), 0x000080u);
  // Setting the position is enough to dismiss the message; no key is needed.
  Memo->SetPos(1, 1);
  Shot();
  EXPECT_NE(At(2, Memo->ClientHeight() - 3), 0x000080u);
}

TEST_F(SyntaxMemoPaint, CaretWithFocusOnly) {
  LoadText("abc|def");
  Memo->SetPos(3, 2);
  EXPECT_FALSE(Memo->CaretShown());
  Memo->SetFocus();
  ProcessPendingEvents();
  ASSERT_TRUE(Memo->Focused());
  EXPECT_TRUE(Memo->CaretShown());
  const TPoint p = Memo->CaretPos();
  EXPECT_EQ(p.Y, Memo->CharHeight());
  // Column 3 starts two cells into the text; one pixel either way is allowed.
  EXPECT_NEAR(p.X, 30 + 2 * Memo->CharWidth(), 1);
  Shot();
  // Inverted pixels over the window colour.
  EXPECT_EQ(At(p.X, p.Y + 2), 0x000000u);
  EXPECT_EQ(At(p.X + 1, p.Y + 2), 0x000000u);
  // Scrolled out: hidden.
  Memo->Model()->SetOffsetX(5);
  EXPECT_EQ(PosText(Memo->CaretPos()), "-100,-100");
}

TEST_F(SyntaxMemoPaint, KeysThroughThePlatform) {
  LoadText("abc|def");
  Memo->SetFocus();
  ProcessPendingEvents();
  Memo->SetPos(1, 2);
  // Shift+Ctrl+3 as a layout with "#" over the 3 reports it: the bookmark key still.
  SimulateLayoutKey(Memo, u'#', 12, TShiftState{ssCtrl, ssShift});
  EXPECT_EQ(Memo->IsBookmark(1), 3);
  EXPECT_EQ(Show(*Memo->Model()), "abc|def");
  // Ctrl+digit goes to the bookmark and types nothing.
  Memo->SetPos(2, 1);
  SimulateKey(Memo, '3', TShiftState{ssCtrl});
  EXPECT_EQ(PosText(Memo->GetPos()), "1,2");
  EXPECT_EQ(Show(*Memo->Model()), "abc|def");
  SimulateChar(Memo, u'x');
  SimulateKey(Memo, VK_TAB);
  // Tab fills with blanks and inserts no tab character.
  EXPECT_EQ(Show(*Memo->Model()), "abc|x      def");
  EXPECT_TRUE(Memo->Focused()) << "Tab stays in the editor";
  // Tab right after typing joins the typing's undo step.
  SimulateKey(Memo, 'Z', TShiftState{ssCtrl});
  EXPECT_EQ(Show(*Memo->Model()), "abc|def");
}

TEST_F(SyntaxMemoPaint, Mouse) {
  LoadText("alpha beta|gamma|delta");
  const Integer cw = Memo->CharWidth(), ch = Memo->CharHeight();
  // Press and release in the gutter: a breakpoint on that line, and off again.
  SimulateClick(Memo, 10, ch + 3);
  EXPECT_TRUE(Memo->IsBreakPoint(2));
  EXPECT_TRUE(Memo->Focused());
  SimulateMouseMove(Memo, {}, 10, 3);
  EXPECT_EQ(Memo->Cursor(), crArrow);
  SimulateMouseMove(Memo, {}, 100, 3);
  EXPECT_EQ(Memo->Cursor(), crIBeam);
  SimulateClick(Memo, 10, ch + 3);
  EXPECT_FALSE(Memo->IsBreakPoint(2));
  // Drag selection.
  SimulateMouseDown(Memo, mbLeft, {}, 30 + 1 * cw + 1, 2);
  SimulateMouseMove(Memo, TShiftState{ssLeft}, 30 + 3 * cw + 1, ch + 2);
  SimulateMouseUp(Memo, mbLeft, {}, 30 + 3 * cw + 1, ch + 2);
  EXPECT_EQ(U8(Memo->SelText()), "lpha beta\r\ngam");
  EXPECT_FALSE(Memo->IsBreakPoint(2));
  // Double click: the word.
  SimulateDblClick(Memo, 30 + 7 * cw + 2, 3);
  EXPECT_EQ(U8(Memo->SelText()), "beta");
  // Shift+click extends.
  SimulateClick(Memo, 30 + 2 * cw + 1, 2 * ch + 2);
  SimulateClick(Memo, 30 + 4 * cw + 1, 2 * ch + 2, mbLeft, TShiftState{ssShift});
  EXPECT_EQ(U8(Memo->SelText()), "lt");
}

TEST_F(SyntaxMemoPaint, WheelAndScrollBars) {
  String text;
  for (Integer i = 0; i < 100; ++i) text += u"x\n";
  Memo->Lines()->SetText(text);
  ProcessPendingEvents();
  // One wheel notch of 120 moves the view by one line; negative values scroll down.
  SimulateWheel(Memo, -120, 100, 50);
  EXPECT_EQ(Memo->Model()->Offset().Y, 1);
  SimulateWheel(Memo, 120, 100, 50);
  EXPECT_EQ(Memo->Model()->Offset().Y, 0);
  SimulateScrollBar(Memo, SB_VERT, sbaThumb, 40);
  EXPECT_EQ(Memo->Model()->Offset().Y, 40);
  // The line break after the last "x" adds no line to the range.
  EXPECT_EQ(Memo->VertRange(), 100);
  // The horizontal range is 1024 columns although each line holds a single character.
  EXPECT_EQ(Memo->HorzRange(), 1024);
}

TEST_F(SyntaxMemoPaint, CompositionThroughThePlatform) {
  LoadText("ab");
  Memo->SetFocus();
  ProcessPendingEvents();
  Memo->SetPos(2, 1);
  // A caret key ends the current undo step, so the composition gets one of its own; SetPos then
  // brings the caret back between "a" and "b".
  Memo->Model()->KeyDown(VK_END, {});
  Memo->SetPos(2, 1);
  SimulateComposition(Memo, u"n", 1);
  EXPECT_EQ(Show(*Memo->Model()), "anb");
  // Each composition text replaces the one before it: "ni" takes the place of "n". Its cursor
  // counts from the start of the composition, so 2 from column 2 gives column 4.
  SimulateComposition(Memo, u"ni", 2);
  EXPECT_EQ(Show(*Memo->Model()), "anib");
  EXPECT_EQ(PosText(Memo->GetPos()), "4,1");
  SimulateComposition(Memo, u"你", 0);
  EXPECT_EQ(Show(*Memo->Model()), "a你b");
  EXPECT_EQ(PosText(Memo->GetPos()), "2,1");
  // The candidate window goes to the caret.
  const TRect r = InputMethodCursorRect(Memo);
  EXPECT_EQ(r.Left, Memo->CaretPos().X);
  EXPECT_EQ(r.Top, Memo->CaretPos().Y);
  // The commit replaces the provisional character with two final ones, which leaves the caret at 2
  // + 2 = 4.
  SimulateCompositionCommit(Memo, u"你好");
  EXPECT_EQ(Show(*Memo->Model()), "a你好b");
  EXPECT_EQ(PosText(Memo->GetPos()), "4,1");
  // The result stays as typed: one undo step.
  Memo->Undo();
  EXPECT_EQ(Show(*Memo->Model()), "ab");
}

TEST_F(SyntaxMemoPaint, CompletionList) {
  LoadText("x := Memo1.Te");
  Memo->SetFocus();
  ProcessPendingEvents();
  // The text has 13 characters, so column 14 is just past its end.
  Memo->SetPos(14, 1);
  String asked;
  Memo->SetOnCodeCompletion([&](const String& Name, TStrings* List) {
    asked = Name;
    List->AddObject(u"Text: String", reinterpret_cast<TObject*>(intptr_t(1)));
    List->AddObject(u"SetBounds(L, T, W, H: Integer)", reinterpret_cast<TObject*>(intptr_t(2)));
    List->AddObject(u"Create(AOwner: TComponent): Constructor", reinterpret_cast<TObject*>(intptr_t(3)));
  });
  SimulateKey(Memo, VK_SPACE, TShiftState{ssCtrl});
  ProcessPendingEvents();
  // The handler gets the text before the caret back to the blank, with that blank included.
  EXPECT_EQ(U8(asked), " Memo1.Te");
  TfrxPopupForm* f = Memo->CompletionForm();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Width(), 300);
  EXPECT_EQ(f->Height(), 100);
  const TPoint at = Memo->ClientToScreen(Point(Memo->CaretPos().X, Memo->CharHeight()));
  EXPECT_EQ(PosText(Point(f->Left(), f->Top())), PosText(at));
  TListBox* lb = Memo->CompletionList();
  ASSERT_EQ(lb->Items()->Count(), 3);
  EXPECT_EQ(U8(lb->Items()->Strings(0)), "Create(AOwner: TComponent): Constructor") << "sorted";
  // In sorted order index 1 is SetBounds, between Create and Text.
  lb->SetItemIndex(1);
  SimulateKey(lb, VK_RETURN);
  ProcessPendingEvents();
  // The parameter list shrinks to empty parentheses, and the "Te" already typed stays.
  EXPECT_EQ(Show(*Memo->Model()), "x := Memo1.TeSetBounds()");
  // 13 characters plus the 9 of "SetBounds" put "(" in column 23, so column 24 is between the
  // parentheses, ready for arguments.
  EXPECT_EQ(PosText(Memo->GetPos()), "24,1");
  // The form is closed by now, so f and lb must not be used any more.
  EXPECT_EQ(Memo->CompletionForm(), nullptr);
  // Esc closes without inserting.
  SimulateKey(Memo, VK_SPACE, TShiftState{ssCtrl});
  ProcessPendingEvents();
  ASSERT_NE(Memo->CompletionList(), nullptr);
  SimulateKey(Memo->CompletionList(), VK_ESCAPE);
  ProcessPendingEvents();
  EXPECT_EQ(Memo->CompletionForm(), nullptr);
  EXPECT_EQ(Show(*Memo->Model()), "x := Memo1.TeSetBounds()");
  // Without a handler Ctrl+Space opens nothing.
  Memo->SetOnCodeCompletion(nullptr);
  SimulateKey(Memo, VK_SPACE, TShiftState{ssCtrl});
  EXPECT_EQ(Memo->CompletionForm(), nullptr);
}

TEST_F(SyntaxMemoPaint, ClipboardOfThePlatform) {
  LoadText("hello world");
  Memo->Model()->SetSelection(Point(1, 1), Point(6, 1));
  Memo->CopyToClipboard();
  EXPECT_EQ(U8(Clipboard()->AsText()), "hello");
  // Without this the paste could replace the selected "hello" instead of adding to the text.
  Memo->Model()->ClearSelection();
  Memo->SetPos(12, 1);
  Memo->PasteFromClipboard();
  EXPECT_EQ(Show(*Memo->Model()), "hello worldhello");
}

}  // namespace
