// In-place editing: the TNxEdit editor (typed accessors, margins, caret), editing a cell by
// program, by a typed character and by clicks, the order of the events, the editor's keys,
// the OnEndEditing veto, the editor's place, focus loss, the input row, a user's InplaceEdit,
// values a typed column refuses, and a random sequence of actions while editing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grid/NxEdit.h"
#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"
#include "platform/ui/UITest.h"
#include "tests/grid/GridFixture.h"
#include "tests/grid/GridUITest.h"
#include "tests/TestText.h"

namespace {

// --- the editor ------------------------------------------------------------------------------

TEST(NxEditTest, TypedAccessors) {
  TFormatScope format;
  TNxEdit e(nullptr);
  // Empty text reads 0, except as a Boolean.
  EXPECT_EQ(e.GetAsInteger(), 0);
  EXPECT_EQ(e.GetAsFloat(), 0.0);
  EXPECT_EQ(e.GetAsDateTime(), 0.0);
  EXPECT_THROW(e.GetAsBoolean(), EConvertError);
  // Int and Float are compared only when their Ok flag is set; in the other rows the accessor has
  // to throw and the 0 is a filler. The text 2.5 reads as a float but is refused as an integer,
  // neither rounded nor cut to 2.
  struct {
    const char16_t* Text;
    bool IntOk;
    Integer Int;
    bool FloatOk;
    double Float;
  } cases[] = {
      {u"12", true, 12, true, 12.0},
      {u"-7", true, -7, true, -7.0},
      {u"2.5", false, 0, true, 2.5},
      {u"abc", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    e.SetAsString(c.Text);
    if (c.IntOk) EXPECT_EQ(e.GetAsInteger(), c.Int);
    else EXPECT_THROW(e.GetAsInteger(), EConvertError);
    if (c.FloatOk) EXPECT_DOUBLE_EQ(e.GetAsFloat(), c.Float);
    else EXPECT_THROW(e.GetAsFloat(), EConvertError);
  }
  // The setters are checked through the text they leave in the editor, and the Boolean is also
  // read back from that text in both directions.
  e.SetAsBoolean(true);
  EXPECT_EQ(e.GetText(), u"True");
  EXPECT_TRUE(e.GetAsBoolean());
  e.SetAsBoolean(false);
  EXPECT_EQ(e.GetText(), u"False");
  e.SetAsInteger(42);
  EXPECT_EQ(e.GetText(), u"42");
  e.SetAsFloat(1.25);
  EXPECT_EQ(e.GetText(), u"1.25");
  // The fraction .5 is noon, so the value has no part of a second that a date and time written as
  // text could drop.
  e.SetAsDateTime(45000.5);
  EXPECT_DOUBLE_EQ(e.GetAsDateTime(), 45000.5);
}

TEST(NxEditTest, MarginsFollowPreviewAndGlyph) {
  TNxEdit e(nullptr);
  TBitmap glyph;
  glyph.SetSize(16, 16);
  // Expected is a sum: the configured margin, 25 with the preview and 20 with the 16-pixel glyph.
  // So both together give 25 + 20 = 45, and a margin of 3 with the preview gives 3 + 25 = 28.
  struct {
    const char* Name;
    bool Preview;
    bool Glyph;
    Integer Left;
    Integer Expected;
  } cases[] = {
      {"nothing", false, false, 0, 0},
      {"preview", true, false, 0, 25},
      {"glyph", false, true, 0, 20},
      {"both", true, true, 0, 45},
      {"configured margin", false, false, 3, 3},
      {"configured margin with preview", true, false, 3, 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each pass sets the margin, the preview and the glyph anew, with nullptr taking the glyph
    // away, so no case depends on what the one before it left behind.
    e.EditMargins()->SetLeft(c.Left);
    e.SetShowPreview(c.Preview);
    e.SetGlyph(c.Glyph ? &glyph : nullptr);
    EXPECT_EQ(e.AppliedLeftMargin(), c.Expected);
    EXPECT_EQ(e.TextMarginLeft(), c.Expected);
    // The preview square is asked for in each case, also with the preview switched off. Its place
    // depends on the glyph alone: it starts at 20 with one and at 0 without, and neither the
    // preview flag nor the configured margin moves it.
    TRect p = e.GetPreviewRect();
    EXPECT_EQ(p.Left, c.Glyph ? 20 : 0);
    EXPECT_EQ(p.Width(), 20);
  }
}

TEST(NxEditTest, InfoWindowShowsTheGlyphAndThePreview) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* e = new TNxEdit(&form);
  e->SetParent(&form);
  e->SetBounds(10, 10, 200, 22);
  form.Show();
  ProcessPendingEvents();
  EXPECT_FALSE(e->EditInfo()->Visible());
  // No glyph with preview: 20 wide; a 16-pixel glyph without preview: 20 wide.
  e->SetShowPreview(true);
  EXPECT_TRUE(e->EditInfo()->Visible());
  EXPECT_EQ(e->EditInfo()->Width(), 20);
  EXPECT_EQ(e->EditInfo()->Height(), e->ClientHeight());
  TBitmap glyph;
  glyph.SetSize(16, 16);
  e->SetShowPreview(false);
  e->SetGlyph(&glyph);
  EXPECT_EQ(e->EditInfo()->Width(), 20);
  EXPECT_EQ(e->AppliedLeftMargin(), 20);
  std::vector<TRect> previews;
  // The handler only collects rectangles, and it is set before the preview is switched on, so a
  // paint caused by the switch is collected as well.
  e->OnCustomPreviewDraw = [&](TObject*, TRect R) { previews.push_back(R); };
  e->SetShowPreview(true);
  EXPECT_EQ(e->EditInfo()->Width(), 40);
  e->EditInfo()->Repaint();
  ProcessPendingEvents();
  // The last rectangle is the one to compare, since earlier paints may have come first. The square
  // starts at 16 + 2 = 18 and is 20 wide, so it spans 18 to 38; one pixel off each side leaves 19
  // to 37, and top and bottom lose one pixel too.
  ASSERT_FALSE(previews.empty());
  // The square after the glyph (its width + 2), framed and shrunk by one pixel.
  EXPECT_EQ(previews.back(), (TRect{19, 1, 37, e->ClientHeight() - 1}));
  // A press on the glyph raises OnGlyphClick; beside it, nothing.
  int clicks = 0;
  e->OnGlyphClick = [&](TObject*) { ++clicks; };
  // With both parts shown the window is 40 wide: x = 5 falls on the 16-pixel glyph and x = 30 in
  // the preview square, so only the first press may count.
  SimulateClick(e->EditInfo(), 5, 5);
  SimulateClick(e->EditInfo(), 30, 5);
  EXPECT_EQ(clicks, 1);
  // A press just right of the info window selects all text; farther right it does not.
  e->SetText(u"hello world");
  // The caret is put at 3 before each press, so the selection found afterwards comes from the
  // press. At x = 41, just past the 40-pixel window, all 11 characters of the text are selected;
  // at x = 120 the selection stays empty.
  e->SetSelStart(3);
  SimulateClick(e, 41, 5);
  ProcessPendingEvents();
  EXPECT_EQ(e->SelLength(), 11);
  e->SetSelStart(3);
  SimulateClick(e, 120, 5);
  ProcessPendingEvents();
  EXPECT_EQ(e->SelLength(), 0);
  e->SetShowPreview(false);
  e->SetGlyph(nullptr);
  EXPECT_FALSE(e->EditInfo()->Visible());
}

TEST(NxEditTest, BeginEditingPutsTheCaretAfterTheText) {
  TForm form(nullptr);
  auto* e = new TNxEdit(&form);
  e->SetParent(&form);
  e->SetText(u"abcdef");
  // Everything is selected first so that BeginEditing has something to undo: the caret must end up
  // at 6, the length of the text, with no selection, or the next typed character would replace the
  // text.
  e->SelectAll();
  e->BeginEditing();
  EXPECT_EQ(e->SelStart(), 6);
  EXPECT_EQ(e->SelLength(), 0);
  // Dialog codes: Tab only with WantTabs.
  EXPECT_EQ(e->WMGetDlgCode() & DLGC_WANTTAB, 0);
  e->SetWantTabs(true);
  EXPECT_NE(e->WMGetDlgCode() & DLGC_WANTTAB, 0);
}

// An editor with its own background and a count of text changes.
class TCustomBackgroundEdit : public TNxEdit {
 public:
  using TNxEdit::TNxEdit;
  // Switches the answer of IsDefaultBackground, which decides whether DrawCustomBackground is
  // called at all.
  bool Custom = false;
  int TextChanges = 0;
  bool IsDefaultBackground() override { return !Custom; }
  void DrawCustomBackground() override {
    Canvas()->Brush()->SetColor(clBlue);
    // A strip of ten pixels at the right edge. In a control 200 wide it covers x = 190 to 199,
    // which is why the checks sample x = 195.
    Canvas()->FillRect(TRect{Width() - 10, 0, Width(), Height()});
  }
  void TextChanged() override { ++TextChanges; }
};

TEST(NxEditTest, PaintsTheBorderBandTheCustomBackgroundAndTheThemedFrame) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* e = new TCustomBackgroundEdit(&form);
  e->SetParent(&form);
  e->SetBounds(10, 10, 200, 24);
  e->SetColor(clYellow);
  e->SetText(u"WWWWWWWW");
  form.Show();
  ProcessPendingEvents();
  // Turns a pixel into a plain RGB value, in the same form as the named colours it is compared
  // with, which pass through ColorToRGB as well.
  auto rgb = [](TBitmap& b, Integer x, Integer y) { return static_cast<TColor>(ColorToRGB(b.Canvas()->Pixel(x, y))); };
  const TColor yellow = static_cast<TColor>(ColorToRGB(clYellow));
  TBitmap shot;

  // The band inside a single border (from 2 pixels in) and from the edge without a border, in
  // the editor's colour on all four sides; the text keeps clear of it.
  struct {
    // From is the distance from the control's edge to the first pixel of the band: the single
    // border takes the two outer pixels, and without a border the band starts at the edge.
    TBorderStyle Style;
    Integer From;
  } bands[] = {{bsSingle, 2}, {bsNone, 0}};
  for (const auto& b : bands) {
    SCOPED_TRACE(b.From);
    e->SetBorderStyle(b.Style);
    e->SetBorderWidth(3);
    EXPECT_EQ(e->TextMarginLeft(), 3);
    EXPECT_EQ(e->TextMarginRight(), 3);
    GrabControl(e, &shot);
    // Walks the three pixels of the band on all four sides of the 200 by 24 control. With a single
    // border d is 2, 3 and 4, so the right side is sampled at 197, 196 and 195 and the bottom at
    // 21, 20 and 19. Text drawn into the band would show up as another colour.
    for (Integer d = b.From; d < b.From + 3; ++d) {
      EXPECT_EQ(rgb(shot, d, 12), yellow) << d;
      EXPECT_EQ(rgb(shot, 199 - d, 12), yellow) << d;
      EXPECT_EQ(rgb(shot, 100, d), yellow) << d;
      EXPECT_EQ(rgb(shot, 100, 23 - d), yellow) << d;
    }
  }
  e->SetBorderWidth(0);
  EXPECT_EQ(e->TextMarginLeft(), 0);

  // The custom background is drawn only when the background is not the default one.
  GrabControl(e, &shot);
  EXPECT_NE(rgb(shot, 195, 12), static_cast<TColor>(ColorToRGB(clBlue)));
  e->Custom = true;
  GrabControl(e, &shot);
  EXPECT_EQ(rgb(shot, 195, 12), static_cast<TColor>(ColorToRGB(clBlue)));
  e->Custom = false;

  // With themes, a single border is the theme service's edit frame: the two outer pixels are
  // the frame drawn on its own (over the button face), the interior is untouched.
  e->SetBorderStyle(bsSingle);
  SetThemeServiceKind(tskToolkit);
  // The reference picture has the size and pixel layout of the control, so both can be compared at
  // the same coordinates.
  TBitmap frame(200, 24, pf24bit);
  frame.Canvas()->Brush()->SetColor(clBtnFace);
  frame.Canvas()->FillRect(TRect{0, 0, 200, 24});
  HTHEME theme = OpenThemeData(e, u"edit");
  ASSERT_NE(theme, 0);
  ASSERT_TRUE(DrawThemeBackground(theme, frame.Canvas(), EP_EDITTEXT, 0, TRect{0, 0, 200, 24}, nullptr));
  CloseThemeData(theme);
  GrabControl(e, &shot);
  // Differences are added up over the whole frame and checked once, so a failure reports how many
  // pixels are off. The corners are visited by both loops, which does not matter when the expected
  // sum is 0.
  int differing = 0;
  for (Integer x = 0; x < 200; ++x)
    for (Integer y : {0, 1, 22, 23}) differing += rgb(shot, x, y) != rgb(frame, x, y);
  for (Integer y = 0; y < 24; ++y)
    for (Integer x : {0, 1, 198, 199}) differing += rgb(shot, x, y) != rgb(frame, x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(rgb(shot, 100, 3), yellow);
  // The theme service is switched by a free function and not by a property of this edit, so it is
  // set back before the unframed case below.
  SetThemeServiceKind(tskNone);
  // Without a border nothing frames the edit.
  e->SetBorderStyle(bsNone);
  GrabControl(e, &shot);
  EXPECT_EQ(rgb(shot, 0, 12), yellow);

  // Every text change reaches the hook.
  int before = e->TextChanges;
  e->SetText(u"abc");
  e->SetText(u"abcd");
  EXPECT_EQ(e->TextChanges, before + 2);
}

TEST(NxEditTest, TextColumnsFindTheirEditorByName) {
  TForm form(nullptr);
  auto* g = new TDataGrid(&form);
  auto* c = g->Columns()->Add<TNxTextColumn>(u"C");
  // A null here means that the column has no editor or one of another class.
  auto* e = ObjectAs<TNxEdit>(c->Editor());
  ASSERT_NE(e, nullptr);
  // The column prepares its editor through the published properties.
  c->SetAlignment(taRightJustify);
  c->SetMaxLength(5);
  // The column is asked directly, without going through the grid's EditCell, so what the editor
  // holds afterwards was put there by the column's own BeginEditing. Alignment and length are set
  // beforehand because this is the moment they are handed over.
  c->BeginEditing();
  EXPECT_TRUE(e->EditorUpdating());
  EXPECT_TRUE(e->InplaceEditor());
  EXPECT_EQ(e->Alignment(), taRightJustify);
  EXPECT_EQ(e->MaxLength(), 5);
  EXPECT_EQ(e->BorderStyle(), bsNone);
}

// --- editing in a grid --------------------------------------------------------------------------

// A text column that keeps line breaks in the editor (Enter does not end its edit).
class TWantReturnsColumn : public TNxTextColumn {
  FENWIC_CLASS(TWantReturnsColumn, TNxTextColumn)
 public:
  explicit TWantReturnsColumn(TComponent* AOwner) : TNxTextColumn(AOwner) {}
  // Returns the complete set of styles and adds nothing from the base class, so a style not listed
  // here is off for this column.
  TColumnStyle GetColumnStyle() const override { return {csCanEdit, csWantReturns}; }
};
FENWIC_IMPLEMENT_CREATABLE(TWantReturnsColumn, TNxTextColumn)

struct EditTest : ::testing::Test {
  TForm* Form = nullptr;
  TDataGrid* G = nullptr;
  TEdit* Other = nullptr;
  // Messages of exceptions that reached the application's handler. Errors raised while keys,
  // clicks or paints are handled end up here and do not stop the test, so a test has to look at
  // this list to notice them.
  std::vector<std::string> Errors;
  // One line for each grid event in the order it came, filled only after Record has set its
  // handlers.
  std::vector<std::string> Events;

  void SetUp() override {
    Application->OnException = [this](TObject*, const Exception& E) { Errors.push_back(U8(E.Message())); };
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 520, 400);
    G = AddTestGrid(Form, 0, 0, 3);
    G->SetTabStop(true);
    for (int i = 0; i < 3; ++i) {
      auto* c = G->Columns()->Item(i);
      c->SetOptions(c->Options() + TColumnOptions{coEditing});
    }
    // The text of a cell is the letter of its column followed by its row number, so cell (1, 2)
    // holds b2 and the last row, 39, starts with a39.
    for (Integer r = 0; r < 40; ++r) G->AddCells({u"a" + IntToStr(r), u"b" + IntToStr(r), u"c" + IntToStr(r)});
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 320, 100, 22);
    Other->SetTabStop(true);
    Form->Show();
    ProcessPendingEvents();
    // Typed characters and keys go to the focused control, so each test starts with the focus in
    // the grid; Other is there as a place outside the grid to lose it to.
    G->SetFocus();
    ProcessPendingEvents();
  }
  void TearDown() override {
    // The form goes first, while the exception handler is still set. The handler captures the
    // fixture and must be taken away before the fixture itself is gone.
    delete Form;
    Application->OnException = nullptr;
  }
  // Sets a handler for each event of an edit that writes a line and leaves its reference arguments
  // alone, so recording does not change the outcome. A test that needs to refuse something assigns
  // its own handler after this call, which replaces the one set here.
  void Record() {
    G->OnBeforeEdit = [this](TObject*, Integer c, Integer r, bool&) { Events.push_back("before " + Cell(c, r)); };
    G->OnApplyEditText = [this](TObject*, Integer c, Integer r, String& v) {
      Events.push_back("applytext " + Cell(c, r) + " " + U8(v));
    };
    G->OnEditEnter = [this](TObject*) { Events.push_back("enter"); };
    G->OnEdit = [this](TObject*, Integer c, Integer r, const String& v) { Events.push_back("edit " + Cell(c, r) + " " + U8(v)); };
    G->OnEditAccept = [this](TObject*, Integer c, Integer r, const String& v, bool&) {
      Events.push_back("accept " + Cell(c, r) + " " + U8(v));
    };
    G->OnEditText = [this](TObject*, Integer c, Integer r, String& v) { Events.push_back("text " + Cell(c, r) + " " + U8(v)); };
    G->OnAfterEdit = [this](TObject*, Integer c, Integer r, const String& v) {
      Events.push_back("after " + Cell(c, r) + " " + U8(v));
    };
    G->OnEndEditing = [this](TObject*, Integer c, Integer r, String& v, bool&) {
      Events.push_back("end " + Cell(c, r) + " " + U8(v));
    };
    G->OnEditExit = [this](TObject*) { Events.push_back("exit"); };
  }
  static std::string Cell(Integer c, Integer r) { return std::to_string(c) + "," + std::to_string(r); }
  // Gives null when no editor is attached, and also when the attached one is a plain TEdit, so
  // tests with a user's editor look at InplaceEdit instead.
  TNxEdit* Editor() { return ObjectAs<TNxEdit>(G->InplaceEdit()); }
  void KeyTo(TWinControl* C, Word K, TShiftState S = {}) { SendKeyTo(C, K, S); }
  void TypeTo(TWinControl* C, const String& Text) { TypeInto(C, Text); }
  // The rule that holds between any two actions: an editor is attached exactly while the grid is
  // in the editing or the input state, and the grid is never in both states at once.
  bool Consistent() {
    bool typing = G->GridState().Contains(gtEdit) || G->GridState().Contains(gtInput);
    return typing == (G->InplaceEdit() != nullptr) &&
           !(G->GridState().Contains(gtEdit) && G->GridState().Contains(gtInput));
  }
};

TEST_F(EditTest, EditCellRefusedWithoutAnyEvent) {
  Record();
  // Each obstacle is tried alone, so the read-only flag is taken back before the next one. Then
  // follow a column without coEditing, row 99 of 40, column 7 of 3 and a column that has no
  // editor.
  G->SetReadOnly(true);
  G->EditCell(0, 1, String());
  G->SetReadOnly(false);
  G->Columns()->Item(1)->SetOptions(G->Columns()->Item(1)->Options() - TColumnOptions{coEditing});
  G->EditCell(1, 1, String());
  G->EditCell(0, 99, String());
  G->EditCell(7, 1, String());
  auto* inc = G->Columns()->Add<TNxIncrementColumn>(u"N");
  inc->SetOptions(inc->Options() + TColumnOptions{coEditing});
  G->EditCell(inc->Index(), 1, String());  // a column without an editor
  EXPECT_TRUE(Events.empty());
  EXPECT_FALSE(G->Editing());
  // Refused by OnBeforeEdit: that event only.
  G->OnBeforeEdit = [this](TObject*, Integer, Integer, bool& Accept) {
    Events.push_back("before");
    Accept = false;
  };
  G->EditCell(0, 1, String());
  EXPECT_EQ(Events, std::vector<std::string>{"before"});
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->InplaceEdit(), nullptr);
}

TEST_F(EditTest, AcceptedEditEventOrderAndWrite) {
  Record();
  // With an empty third argument the editor opens with the cell's own text, here b2; a text given
  // there is used instead.
  G->EditCell(1, 2, String());
  ASSERT_TRUE(G->Editing());
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->GetText(), u"b2");
  EXPECT_TRUE(Editor()->Visible());
  EXPECT_EQ(Editor()->Parent(), G);
  TypeTo(Editor(), u"X");
  KeyTo(Editor(), VK_RETURN);
  EXPECT_EQ(G->Cells(1, 2), u"b2X");
  EXPECT_FALSE(G->Editing());
  // OnApplyEditText sees the cell's text before the editor is entered. On Enter the value is first
  // accepted, then written between the text and after events, and only then does the edit end,
  // with the exit last.
  EXPECT_EQ(Events, (std::vector<std::string>{"before 1,2", "applytext 1,2 b2", "enter", "edit 1,2 b2X",
                                              "accept 1,2 b2X", "text 1,2 b2X", "after 1,2 b2X", "end 1,2 b2X",
                                              "exit"}));
  EXPECT_TRUE(G->Focused());
}

TEST_F(EditTest, RefusedEditWritesNothing) {
  Record();
  // Replaces the recording handler, which is why the log below shows a bare accept without cell
  // and value.
  G->OnEditAccept = [this](TObject*, Integer, Integer, const String&, bool& Accept) {
    Events.push_back("accept");
    Accept = false;
  };
  G->EditCell(0, 3, String());
  TypeTo(Editor(), u"Z");
  KeyTo(Editor(), VK_RETURN);
  EXPECT_EQ(G->Cells(0, 3), u"a3");
  // The text and after events are missing because they belong to the write. The end and exit
  // events still come: refusing a value drops it but does not keep the editor open.
  EXPECT_EQ(Events, (std::vector<std::string>{"before 0,3", "applytext 0,3 a3", "enter", "edit 0,3 a3Z", "accept",
                                              "end 0,3 a3Z", "exit"}));
}

TEST_F(EditTest, TypedCharacterStartsTheEditWithIt) {
  Record();
  // A character typed into the grid opens the selected cell, so the selection decides that this
  // edit is at column 2, row 4.
  G->SetSelectedRow(4);
  G->SetSelectedColumn(2);
  TypeTo(G, u"q");
  ASSERT_TRUE(G->Editing());
  EXPECT_EQ(G->EditingCell(), (TPoint{2, 4}));
  EXPECT_EQ(Editor()->GetText(), u"q");
  // The caret has to stand behind the first character, otherwise the rest would go in front of it
  // or replace it and the cell would not read qrs.
  EXPECT_EQ(Editor()->SelStart(), 1);
  TypeTo(Editor(), u"rs");
  KeyTo(Editor(), VK_TAB);
  EXPECT_EQ(G->Cells(2, 4), u"qrs");
  // Tab applied the edit and moved on to the next cell.
  EXPECT_FALSE(G->Editing());
  // Column 2 is the last of the three, so the next cell is column 0 of the row below, row 5.
  EXPECT_EQ(G->SelectedRow(), 5);
  EXPECT_EQ(G->SelectedColumn(), 0);
  EXPECT_EQ(Events.front(), "before 2,4");
  // No applytext event comes between the two: the typed character takes the place of the cell's
  // text, so c4 is never loaded into the editor.
  EXPECT_EQ(Events[1], "edit 2,4 q");
}

TEST_F(EditTest, EscEndsWithoutApplyingOrClearsWithEscClearEdit) {
  G->EditCell(0, 5, String());
  TypeTo(Editor(), u"zz");
  KeyTo(Editor(), VK_ESCAPE);
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Cells(0, 5), u"a5");
  EXPECT_TRUE(G->Focused());
  G->SetOptions(G->Options() + TGridOptions{goEscClearEdit});
  // The editor opens with a5 again, so the empty text found after Esc is the work of the key. The
  // edit is still open at that point.
  G->EditCell(0, 5, String());
  KeyTo(Editor(), VK_ESCAPE);
  ASSERT_TRUE(G->Editing());
  EXPECT_EQ(Editor()->GetText(), u"");
}

TEST_F(EditTest, EndingHandsTheFocusBackToTheGridDirectly) {
  std::vector<std::string> entered;
  // Other is the other tab stop on the form. If the focus passed through it while the editor was
  // being hidden, this handler would notice, even if the grid got the focus back in the end.
  Other->OnEnter = [&](TObject*) { entered.push_back("other"); };
  G->EditCell(0, 1, String());
  ASSERT_TRUE(Editor()->Focused());
  EXPECT_TRUE(G->Focused());  // the editor's focus counts as the grid's
  KeyTo(Editor(), VK_ESCAPE);
  G->EditCell(0, 2, String());
  G->EndEditing();
  ProcessPendingEvents();
  EXPECT_TRUE(G->Focused());
  EXPECT_TRUE(entered.empty());
}

TEST_F(EditTest, EnterKeepsTheEditOfAWantReturnsColumn) {
  auto* c = G->Columns()->Add<TWantReturnsColumn>(u"W");
  c->SetOptions(c->Options() + TColumnOptions{coEditing});
  G->EditCell(c->Index(), 0, String());
  ASSERT_TRUE(G->Editing());
  KeyTo(Editor(), VK_RETURN);
  EXPECT_TRUE(G->Editing());
}

TEST_F(EditTest, OnEndEditingVetoKeepsTheEditorOpen) {
  bool veto = true;
  G->OnEndEditing = [&](TObject*, Integer, Integer, String& Value, bool& Accept) {
    // The veto is read at each call, so the test can lift it later without setting a new handler.
    // The mark added to the value shows whether the handler's change reaches the editor.
    Accept = !veto;
    Value += u"!";
  };
  G->EditCell(0, 6, String());
  // Kept in a variable because the grid lets go of the editor when the edit ends; the last check
  // needs the pointer to see that the editor was hidden.
  TNxEdit* e = Editor();
  G->EndEditing();
  EXPECT_TRUE(G->Editing());
  EXPECT_TRUE(G->GridState().Contains(gtEdit));
  EXPECT_EQ(G->InplaceEdit(), e);
  EXPECT_EQ(e->GetText(), u"a6!");  // the handler's text goes back into the editor
  // Another EditCell cannot start while the edit is kept open.
  EXPECT_EQ(G->Cells(0, 6), u"a6");  // ending never writes
  // Another EditCell applies the open edit but cannot start while it is kept open.
  G->EditCell(1, 6, String());
  EXPECT_EQ(G->EditingCell(), (TPoint{0, 6}));
  // Applying comes before ending, so the cell gets the text as the first veto left it, with one
  // mark, before the handler runs again and adds another.
  EXPECT_EQ(G->Cells(0, 6), u"a6!");
  veto = false;
  G->EndEditing();
  EXPECT_FALSE(G->Editing());
  EXPECT_FALSE(e->Visible());
}

TEST_F(EditTest, EditorFollowsItsCellAndHidesWhenTheRowScrollsOut) {
  G->EditCell(1, 3, String());
  TNxEdit* e = Editor();
  // Reads the editor's position anew at each call, so it can be compared before and after the
  // column is widened.
  auto bounds = [&] { return TRect{e->Left(), e->Top(), e->Left() + e->Width(), e->Top() + e->Height()}; };
  TRect cell = G->GetCellRect(1, 3);
  TRect b = bounds();
  // The editor lies one pixel inside the cell on the sides checked here.
  EXPECT_EQ(b.Left, cell.Left + 1);
  EXPECT_EQ(b.Top, cell.Top + 1);
  EXPECT_EQ(b.Bottom, cell.Bottom - 1);
  // A wider column before it moves it right.
  G->Columns()->Item(0)->SetWidth(150);
  EXPECT_EQ(bounds().Left, b.Left + 50);
  // Scrolled out of the body: hidden.
  G->VertScrollBar()->SetPosition(10);
  G->UpdateEditorPosition();
  EXPECT_FALSE(e->Visible());
  G->VertScrollBar()->SetPosition(0);
  G->UpdateEditorPosition();
  EXPECT_TRUE(e->Visible());
}

TEST_F(EditTest, ArrowKeysLeaveTheEditorWithArrowKeyExitEditing) {
  G->SetSelectedRow(2);
  G->EditCell(0, 2, String());
  TypeTo(Editor(), u"1");
  KeyTo(Editor(), VK_DOWN);
  EXPECT_TRUE(G->Editing());  // the editor keeps its arrows without the option
  // The option is switched on while the edit is open and counts from the next key on. The second
  // Down then applies a2 + 1 = a21, ends the edit and moves the selection from row 2 to row 3.
  G->SetOptions(G->Options() + TGridOptions{goArrowKeyExitEditing});
  KeyTo(Editor(), VK_DOWN);
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Cells(0, 2), u"a21");
  EXPECT_EQ(G->SelectedRow(), 3);
}

TEST_F(EditTest, FocusLossAppliesTheValue) {
  G->EditCell(2, 7, String());
  TypeTo(Editor(), u"+");
  // No Enter is pressed: moving the focus to a control outside the grid is enough to write the
  // value and end the edit.
  Other->SetFocus();
  ProcessPendingEvents();
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Cells(2, 7), u"c7+");
  EXPECT_TRUE(Consistent());
}

TEST_F(EditTest, SecondClickEditing) {
  G->SetOptions(G->Options() + TGridOptions{goSecondClickEdit});
  TRect r = G->GetCellRect(1, 4);
  Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  SimulateClick(G, x, y);
  // The first click has to be fully handled before the second, because the edit starts only when
  // the clicked cell is already the selected one.
  ProcessPendingEvents();
  EXPECT_EQ(G->SelectedRow(), 4);
  EXPECT_FALSE(G->Editing());
  SimulateClick(G, x, y);
  ProcessPendingEvents();
  EXPECT_TRUE(G->Editing());
  EXPECT_EQ(G->EditingCell(), (TPoint{1, 4}));
}

TEST_F(EditTest, InputRowAddsRowsWithDefaultsAndOnInputAcceptRefuses) {
  G->SetOptions(G->Options() + TGridOptions{goInput});
  G->Columns()->Item(2)->SetDefaultValue(u"dflt");
  G->SetSelectedRow(0);
  // Up from row 0 leads into the input row. The typed character then starts an input and not an
  // edit, so no cell of the grid is reported as being edited.
  SimulateKey(G, VK_UP);
  ProcessPendingEvents();
  ASSERT_TRUE(G->InputSelected());
  TypeTo(G, u"n");
  ASSERT_TRUE(G->GridState().Contains(gtInput));
  EXPECT_EQ(G->InputingColumn(), 0);
  EXPECT_EQ(G->EditingCell(), (TPoint{-1, -1}));
  TypeTo(Editor(), u"ew");
  KeyTo(Editor(), VK_RETURN);
  // The 40 rows become 41 and the new one has index 40. Column 0 gets the typed text, column 1 has
  // no default and stays empty, and column 2 takes its default value.
  ASSERT_EQ(G->RowCount(), 41);
  EXPECT_EQ(G->Cells(0, 40), u"new");
  EXPECT_EQ(G->Cells(1, 40), u"");
  EXPECT_EQ(G->Cells(2, 40), u"dflt");
  // The input row stays active for the next row, its value emptied.
  EXPECT_TRUE(G->GridState().Contains(gtInput));
  EXPECT_EQ(Editor()->GetText(), u"");
  G->OnInputAccept = [](TObject*, bool& Accept) { Accept = false; };
  TypeTo(Editor(), u"no");
  KeyTo(Editor(), VK_RETURN);
  EXPECT_EQ(G->RowCount(), 41);
  // InputColumn by program: the text is the value given, else the column's input value.
  G->EndEditing();
  G->Columns()->Item(1)->SetInputValue(u"kept");
  G->InputColumn(G->Columns()->Item(1));
  EXPECT_EQ(Editor()->GetText(), u"kept");
  // Row -1 stands for the input row. An input started by InputColumn reports its column here,
  // whereas after the typed character above both parts were -1.
  EXPECT_EQ(G->EditingCell(), (TPoint{1, -1}));
  G->InputColumn(G->Columns()->Item(2), u"given");
  EXPECT_EQ(Editor()->GetText(), u"given");
  EXPECT_TRUE(Consistent());
}

TEST_F(EditTest, UserInplaceEditWithAndWithoutItsOwnEvents) {
  auto* user = new TEdit(Form);
  user->SetVisible(false);
  std::vector<std::string> own;
  user->OnKeyDown = [&](TObject*, Word&, TShiftState) { own.push_back("own key"); };
  G->Columns()->Item(0)->SetInplaceEdit(user);
  G->EditCell(0, 1, String());
  EXPECT_EQ(G->InplaceEdit(), user);
  EXPECT_EQ(user->GetText(), u"a1");
  // Without goInplaceEditEvents the grid takes the events over: Enter applies.
  user->SetText(u"changed");
  KeyTo(user, VK_RETURN);
  EXPECT_EQ(G->Cells(0, 1), u"changed");
  // The user's handler stayed silent although a key was sent, since the grid had put its own in
  // place. It is assigned again below, so the second part does not rely on what is left of it.
  EXPECT_TRUE(own.empty());
  // With it the editor keeps its own handler and the grid does not apply on Enter.
  user->OnKeyDown = [&](TObject*, Word&, TShiftState) { own.push_back("own key"); };
  G->SetOptions(G->Options() + TGridOptions{goInplaceEditEvents});
  G->EditCell(0, 2, String());
  KeyTo(user, VK_RETURN);
  EXPECT_EQ(own, std::vector<std::string>{"own key"});
  EXPECT_TRUE(G->Editing());
  // Freed while attached: the grid and the column forget it.
  delete user;
  EXPECT_EQ(G->InplaceEdit(), nullptr);
  EXPECT_EQ(G->Columns()->Item(0)->InplaceEdit(), nullptr);
  EXPECT_FALSE(G->Editing());
  // With the editor gone these two calls have nothing to work on and must simply return. The edit
  // after them falls back to the column's own editor.
  G->ApplyEditing();
  G->EndEditing();
  G->EditCell(0, 3, String());
  EXPECT_EQ(ObjectAs<TNxEdit>(G->InplaceEdit()), G->Columns()->Item(0)->Editor());
}

TEST_F(EditTest, RowsDeletedWhileEditingAreNotWritten) {
  Record();
  G->EditCell(0, 39, String());
  TypeTo(Editor(), u"#");
  G->CellStore()->DeleteRow(39);  // the store, behind the grid's back
  // Clears what opening the edit and typing have logged, the applytext line among it, so the
  // search below sees only what ApplyEditing raises.
  Events.clear();
  EXPECT_FALSE(G->ApplyEditing());
  // Searching for the word finds both the applytext and the text lines; neither may come for a row
  // that no longer exists.
  for (const std::string& e : Events) EXPECT_EQ(e.find("text"), std::string::npos) << e;
  EXPECT_EQ(G->RowCount(), 39);
  G->EndEditing();
  EXPECT_TRUE(Consistent());
}

TEST_F(EditTest, ValuesATypedColumnRefusesKeepTheEditOpen) {
  auto* c = G->Columns()->Add<TNxTextColumn>(u"N");
  c->SetColumnType(ctInteger);
  c->SetOptions(c->Options() + TColumnOptions{coEditing});
  // Gives each row a valid number first, so that the unchanged 5 in row 0 later proves that
  // nothing was written.
  for (Integer r = 0; r < G->RowCount(); ++r) G->SetCells(c->Index(), r, u"5");
  G->EditCell(c->Index(), 0, String());
  ASSERT_TRUE(G->Editing());
  Editor()->SetText(u"five");
  KeyTo(Editor(), VK_RETURN);
  // The conversion error reached the default handler; nothing was written and the edit
  // stays open with the text.
  EXPECT_EQ(Errors, std::vector<std::string>{"'five' is not a valid integer value"});
  EXPECT_EQ(G->Cells(c->Index(), 0), u"5");
  ASSERT_TRUE(G->Editing());
  EXPECT_EQ(Editor()->GetText(), u"five");
  Editor()->SetText(u"6");
  KeyTo(Editor(), VK_RETURN);
  EXPECT_EQ(G->Cells(c->Index(), 0), u"6");
  EXPECT_FALSE(G->Editing());
  Errors.clear();
}

TEST_F(EditTest, EmptyTextCellsOfNumberColumnsPaintAsZeroWithoutErrors) {
  // Columns typed after their cells were made keep text cells, empty ones included.
  auto* i = G->Columns()->Add<TNxTextColumn>(u"I");
  i->SetColumnType(ctInteger);
  auto* f = G->Columns()->Add<TNxTextColumn>(u"F");
  f->SetColumnType(ctFloat);
  // Only row 1 gets numbers. Row 0 keeps its empty cells, and those must read as 0 and 0.0.
  G->SetCells(i->Index(), 1, u"12");
  G->SetCells(f->Index(), 1, u"2.5");
  G->Invalidate();
  ProcessPendingEvents();
  G->Repaint();
  // A paint does not throw into the test, so a failed conversion would show only in this list.
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
  TCellInfo info;
  G->GetCellInfo(i->Index(), 0, info);
  EXPECT_EQ(info.AsInteger, 0);
  G->GetCellInfo(f->Index(), 0, info);
  EXPECT_EQ(info.AsFloat, 0.0);
  G->GetCellInfo(i->Index(), 1, info);
  EXPECT_EQ(info.AsInteger, 12);
  G->GetCellInfo(f->Index(), 1, info);
  EXPECT_EQ(info.AsFloat, 2.5);
  // Text that is no number is still an error.
  G->SetCells(i->Index(), 2, u"x");
  EXPECT_THROW(G->GetCellInfo(i->Index(), 2, info), EConvertError);
  // The bad text is replaced by an empty one, which reads as 0, so that no later paint of this
  // cell raises the error.
  G->SetCells(i->Index(), 2, u"");
}

TEST_F(EditTest, RandomActionsWhileEditingKeepTheStateConsistent) {
  // The fixed seed gives the same actions on each run of a build, and the step number printed on
  // failure tells how far to replay them.
  std::mt19937 rng(77);
  G->SetOptions({goHeader, goGrid, goInput, goArrowKeyExitEditing, goEscClearEdit});
  G->SetSelectedRow(0);
  const Word keys[] = {VK_RETURN, VK_ESCAPE, VK_TAB, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_NEXT, VK_DELETE};
  for (int k = 0; k < 400; ++k) {
    // Keys and characters go where a user's would: to the attached editor while it has the focus,
    // otherwise to the grid.
    TWinControl* target = G->InplaceEdit() && ObjectAs<TWinControl>(G->InplaceEdit())->Focused()
                              ? ObjectAs<TWinControl>(G->InplaceEdit())
                              : static_cast<TWinControl*>(G);
    // Twelve equally likely numbers weight the actions: three are keys, two are letters, and the
    // others have one each, with 11 falling to the default, which adds a row.
    switch (rng() % 12) {
      case 0: case 1: case 2: SimulateKey(target, keys[rng() % std::size(keys)]); break;
      case 3: case 4: SimulateChar(target, static_cast<Char>(u'a' + rng() % 26)); break;
      case 5: {
        // An empty grid would make this a division by zero, so row 0 is used then.
        Integer r = G->RowCount() ? static_cast<Integer>(rng() % G->RowCount()) : 0;
        G->EditCell(static_cast<Integer>(rng() % 3), r, rng() % 2 ? String() : String(u"p\r\nq"));
        break;
      }
      // The last row is never deleted here. The row deleted may be the one being edited, which is
      // part of the point.
      case 6: if (G->RowCount() > 1) G->DeleteRow(static_cast<Integer>(rng() % G->RowCount())); break;
      case 7: (rng() % 2 ? static_cast<TWinControl*>(Other) : static_cast<TWinControl*>(G))->SetFocus(); break;
      case 8: G->VertScrollBar()->SetPosition(static_cast<Integer>(rng() % 30)); break;
      case 9: {
        TRect r = G->GetCellRect(static_cast<Integer>(rng() % 3), static_cast<Integer>(rng() % 10));
        SimulateClick(G, r.Left + 5, r.Top + 5);
        break;
      }
      case 10: G->InputColumn(G->Columns()->Item(static_cast<Integer>(rng() % 3))); break;
      default: G->AddCells({u"x", u"y", u"z"}); break;
    }
    ProcessPendingEvents();
    ASSERT_TRUE(Consistent()) << k;
    // The row is -1 during an input or without an edit, so only the upper end is checked.
    ASSERT_LE(G->EditingCell().Y, G->RowCount());
  }
  // The message is evaluated only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

}  // namespace
