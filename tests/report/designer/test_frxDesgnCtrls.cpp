// Rulers (the tick and label computation, a few painted pixels), the pop-up form's end and
// the 100 ms rule, and the colour and line pickers: hit mapping, choices, custom colours,
// cancel and releases outside the cells.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "DesignerTestSupport.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxPopupForm.h"
#include "tests/TestText.h"

namespace {

// Marks as "at:length" for ticks and "at:'text'" for labels.
std::string Show(const TfrxRulerMarks& m) {
  std::string out;
  for (const TfrxRulerMark& k : m.Marks) {
    if (!out.empty()) out += ' ';
    // Length 0 marks a label and other values a tick of that many pixels, so a mark at 38 with
    // length 0 and text 1 prints as 38:'1'.
    out += std::to_string(k.At) + ":" + (k.Length ? std::to_string(k.Length) : "'" + U8(k.Text) + "'");
  }
  if (m.HasPosition) out += " |" + std::to_string(m.PositionAt);
  return out;
}

// Six pixels per character, as a small font measures digits.
Integer SixPerChar(const String& s) { return static_cast<Integer>(s.size()) * 6; }

// Each row compares the full list of marks. Positions are rounded after scaling: at scale 1 half a
// centimetre is 18.9 px and lands on 19. Offset shifts the marks on, Start scrolls them back, and
// Length limits the distance from the origin before either is applied. With offset 20, start 30
// and length 100, 2.5 cm (94.5 px) comes out at 84, while 3 cm (113.4 px) is left out.
TEST(Ruler, TicksAndLabels) {
  // As a position, NaN means that no position line is wanted; as a scale it must give an empty
  // result, like zero and negative scales.
  const Extended nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* What;
    TfrxRulerUnits Units;
    bool Vertical;
    Extended Scale;
    Integer Offset, Start, Length;
    Extended Position;
    const char* Expected;
  } cases[] = {
      // 1 cm = 37.8 px: millimetre ticks (G < 41) vanish, half centimetres stay.
      {"cm at 1", ruCM, false, 1, 0, 0, 100, nan, "19:4 38:'1' 57:4 76:'2' 94:4"},
      // 18.9 px per cm: only the centimetres, all labelled.
      {"cm at 0.5", ruCM, false, 0.5L, 0, 0, 100, nan, "19:'1' 38:'2' 57:'3' 76:'4' 94:'5'"},
      {"inches", ruInches, false, 1, 0, 0, 30, nan, "10:2 19:2 29:2"},
      {"pixels", ruPixels, false, 1, 0, 0, 250, nan, "50:4 100:'100' 150:4 200:'200'"},
      // Four-digit labels on 10 px periods: every fourth major tick carries one.
      {"long pixel labels", ruPixels, false, 0.1L, 0, 0, 100, nan,
       "10:6 20:6 30:6 40:'400' 50:6 60:6 70:6 80:'800' 90:6"},
      // Ticks in the middle of the character cells.
      {"chars across", ruChars, false, 1, 0, 0, 50, nan, "15:'1' 24:'2' 34:'3' 43:'4' 53:'5'"},
      {"chars down", ruChars, true, 1, 0, 0, 40, nan, "25:'1' 42:'2'"},
      // Scrolled by 30 with the origin at 20: nothing before 20, labels count from the origin.
      {"offset and start", ruCM, false, 1, 20, 30, 100, nan, "28:'1' 47:4 66:'2' 84:4"},
      {"position line", ruCM, false, 1, 0, 0, 40, 2.5L, "19:4 38:'1' |94"},
      {"position before the offset", ruCM, false, 1, 50, 0, 40, -0.5L, "69:4 88:'1'"},
      {"scale 0", ruCM, false, 0, 0, 0, 100, 1, ""},
      {"negative scale", ruPixels, false, -2, 0, 0, 100, 1, ""},
      {"NaN scale", ruInches, false, nan, 0, 0, 100, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The position line has limits of its own: 2.5 cm gives 94 although the length is only 40, but
    // a position before the origin, -0.5 cm, gives no line.
    EXPECT_EQ(Show(frxRulerMarks(c.Units, c.Vertical, c.Scale, c.Offset, c.Start, c.Length, c.Position, SixPerChar)),
              c.Expected);
  }
}

TEST(Ruler, TinyScalesEndAtOnce) {
  // A typed zoom of 0.0001 % would otherwise walk a billion ticks.
  const auto t0 = std::chrono::steady_clock::now();
  for (TfrxRulerUnits u : {ruCM, ruInches, ruPixels, ruChars}) {
    TfrxRulerMarks m = frxRulerMarks(u, false, 0.000001L, 0, 0, 2000, 1, SixPerChar);
    EXPECT_LE(m.Marks.size(), 2000u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST(Ruler, PaintsTheStripTicksAndPositionLine) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* top = new TfrxRuler(&form);
  top->SetParent(&form);
  top->SetBounds(0, 0, 200, 25);
  top->SetUnits(ruCM);
  top->SetOffset(10);
  top->SetPosition(1.5L);
  form.Show();
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(top, &shot);
  TCanvas* c = shot.Canvas();
  EXPECT_EQ(ColorToRGB(c->Pixel(5, 10)), ColorToRGB(clBtnFace)) << "before the offset";
  EXPECT_EQ(ColorToRGB(c->Pixel(12, 18)), ColorToRGB(clWindow)) << "the strip";
  // The half-centimetre tick at 10 + 19 runs from y 7 to 10.
  EXPECT_EQ(ColorToRGB(c->Pixel(29, 8)), 0u);
  EXPECT_EQ(ColorToRGB(c->Pixel(29, 12)), ColorToRGB(clWindow));
  // The position line at 10 + 57, from y 3 over 13 pixels.
  EXPECT_EQ(ColorToRGB(c->Pixel(67, 4)), 0u);
  // A half-centimetre tick also falls on 1.5 cm and covers y 7 to 10. Sampling y 4 and y 15 tests
  // the line where the tick cannot stand in for it; 15 is the line's last row.
  EXPECT_EQ(ColorToRGB(c->Pixel(67, 15)), 0u);
}

// --- pop-up form

class PopupForm : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    // Replaces the clock by the fixture's counter, so a test sets the time instead of waiting. The
    // lambda captures this, so TearDown must swap it out before the fixture is destroyed.
    frxPopupTickCount = [this] { return Now; };
  }
  void TearDown() override {
    frxPopupTickCount = [] { return static_cast<Cardinal>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              std::chrono::steady_clock::now().time_since_epoch())
                                                              .count()); };
    ProcessPendingEvents();
  }
  Cardinal Now = 0;
};

// Closing by the toolkit, by Esc or by two EndPopup calls must lead to a single deactivation. That
// one event stamps the close time and leads to the form's release, so a repeat would run both
// steps again.
TEST_F(PopupForm, EveryWayOutEndsInOneDeactivationThatStampsAndFrees) {
  const struct {
    const char* What;
    std::function<void(TfrxPopupForm*)> End;
  } ways[] = {
      {"the toolkit closes it", [](TfrxPopupForm* f) { SimulateWindowClose(f); }},
      {"Esc", [](TfrxPopupForm* f) { SimulateKey(f, VK_ESCAPE); }},
      {"ended twice", [](TfrxPopupForm* f) {
         f->EndPopup();
         f->EndPopup();
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.What);
    auto* f = new TfrxPopupForm(nullptr);
    EXPECT_EQ(f->ClientWidth(), 658);
    EXPECT_EQ(f->ClientHeight(), 28);
    EXPECT_EQ(U8(f->Font()->Name()), "Tahoma");
    EXPECT_EQ(f->BorderStyle(), bsNone);
    EXPECT_TRUE(f->PopupMode());
    Integer deactivations = 0;
    // Counts the call, then passes it on to FormDeactivate so that the form's own closing work
    // still runs.
    f->OnDeactivate = [&, f](TObject* s) {
      ++deactivations;
      f->FormDeactivate(s);
    };
    // Taken now because f dangles once the form is freed; the handle can still be looked up and
    // gives nullptr for an object that is gone.
    const THandle32 h = f->Handle();
    f->Show();
    Now = 0xABCDEF01u;
    w.End(f);
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(PopupFormCloseTime, 0xABCDEF01u);
    // The release waits in the event queue, so the form is freed here and not inside End.
    ProcessPendingEvents();
    EXPECT_EQ(TObject::FromHandle(h), nullptr) << "closing freed it";
  }
}

// With a modal result set, ending the pop-up hides the form but does not free it. It stays with
// its creator, hence the explicit delete at the end.
TEST_F(PopupForm, AFormWithAModalResultIsOnlyHidden) {
  auto* f = new TfrxPopupForm(nullptr);
  const THandle32 h = f->Handle();
  f->Show();
  f->SetModalResult(mrOk);
  f->EndPopup();
  ProcessPendingEvents();
  ASSERT_EQ(TObject::FromHandle(h), f);
  EXPECT_FALSE(f->Visible());
  delete f;
}

// The difference counts as unsigned and must be below 100. From 0xFFFFFFC0 there are 64 ticks to
// the wrap, so 0x10 is 64 + 16 = 80 ms later and 0x30 is 64 + 48 = 112. A press before the close,
// 4000 against 5000, wraps to a huge difference and does not count.
TEST_F(PopupForm, APressWithin100msOfTheCloseIsTheClosingClick) {
  const struct {
    Cardinal Closed, Pressed;
    bool JustClosed;
  } cases[] = {
      {1000, 1000, true},          {1000, 1099, true},          {1000, 1100, false},
      {0xFFFFFFC0u, 0x10, true},   // 80 ms across the wrap of the tick count
      {0xFFFFFFC0u, 0x30, false},  // 112 ms across it
      {5000, 4000, false},
  };
  for (const auto& c : cases) {
    PopupFormCloseTime = c.Closed;
    EXPECT_EQ(frxPopupJustClosed(c.Pressed), c.JustClosed) << c.Closed << " " << c.Pressed;
  }
}

// --- pickers

class Selectors : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    // The palette is global and collects custom colours, so it is reset before and after each test
    // to keep the expected slot numbers stable.
    frxResetSelectorPalette();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Opener = new TPanel(Form.get());
    Opener->SetParent(Form.get());
    Opener->SetBounds(10, 10, 23, 22);
    Opener->SetTag(7);
    Form->Show();
    ProcessPendingEvents();
  }
  void TearDown() override {
    // Lets ended pop-ups free themselves before the form and the opener are destroyed.
    ProcessPendingEvents();
    frxResetSelectorPalette();
  }
  std::unique_ptr<TForm> Form;
  TPanel* Opener = nullptr;
};

// Colour cells are numbered row by row, eight to a row: 0 to 47 are swatches and 48 is the button
// underneath. Points in the outer margin go to the nearest cell, so 0,0 gives cell 0, and y 105 in
// the line picker gives its last row, 5.
TEST_F(Selectors, ColourCellsAndLineRows) {
  const struct {
    Integer X, Y, Cell;
  } colour[] = {{0, 0, 0},    {8, 8, 0},     {23, 8, 1},    {140, 8, 7},   {154, 8, 7},
                {8, 23, 8},   {148, 112, 47}, {8, 113, 48},  {80, 142, 48}};
  for (const auto& c : colour) EXPECT_EQ(TfrxColorSelector::CellAt(c.X, c.Y), c.Cell) << c.X << "," << c.Y;
  const struct {
    Integer Y, Row;
  } line[] = {{0, 0}, {4, 0}, {5, 0}, {20, 0}, {21, 1}, {84, 4}, {100, 5}, {105, 5}};
  for (const auto& c : line) EXPECT_EQ(TfrxLineSelector::RowAt(c.Y), c.Row) << c.Y;
}

TEST_F(Selectors, CustomColoursFillRowFiveThenPushTheOldestOut) {
  for (int i = 0; i < 8; ++i) TfrxColorSelector::AddCustomColor(static_cast<TColor>(0x010101 * (i + 1)));
  // Custom colours occupy entries 40 to 47 and fill them in order, so eight additions put 0x010101
  // first and 0x080808 last.
  EXPECT_EQ(SelectorPalette[40], static_cast<TColor>(0x010101));
  EXPECT_EQ(SelectorPalette[47], static_cast<TColor>(0x080808));
  // A colour the palette has already changes nothing.
  const auto before = SelectorPalette;
  // The first of these is already a custom entry, the second one of the standard colours; a
  // duplicate of either kind is ignored.
  TfrxColorSelector::AddCustomColor(static_cast<TColor>(0x030303));
  TfrxColorSelector::AddCustomColor(static_cast<TColor>(0x0000FF));
  EXPECT_EQ(SelectorPalette, before);
  // The ninth new colour: entries 41-47 move down, the new one goes last.
  TfrxColorSelector::AddCustomColor(static_cast<TColor>(0x090909));
  EXPECT_EQ(SelectorPalette[40], static_cast<TColor>(0x020202));
  EXPECT_EQ(SelectorPalette[46], static_cast<TColor>(0x080808));
  EXPECT_EQ(SelectorPalette[47], static_cast<TColor>(0x090909));
  EXPECT_EQ(SelectorPalette[38], static_cast<TColor>(0x006ACFFF));
}

TEST_F(Selectors, AColourPickerOpensUnderItsOpenerAndReportsTheSwatch) {
  auto* s = new TfrxColorSelector(Opener);
  EXPECT_EQ(s->Tag(), 7);
  EXPECT_EQ(U8(s->BtnCaption()), "Other...");
  TfrxPopupForm* popup = s->PopupForm();
  const THandle32 h = popup->Handle();
  EXPECT_TRUE(popup->Visible());
  // The pop-up starts at the opener's left edge, 2 px below its bottom: with a height of 22 that
  // is y 24 in the opener's coordinates.
  const TPoint at = Opener->ClientToScreen(Point(0, Opener->Height() + 2));
  EXPECT_EQ(popup->Left(), at.X);
  EXPECT_EQ(popup->Top(), at.Y);
  EXPECT_EQ(popup->ClientWidth(), 155);
  EXPECT_EQ(popup->ClientHeight(), 143);
  std::vector<TColor> events;
  s->OnColorChanged = [&](TObject* Sender) { events.push_back(static_cast<TfrxColorSelector*>(Sender)->Color()); };
  // A press on the picker released outside it chooses nothing.
  SimulateMouseDown(s, mbLeft, {}, 44, 26);
  SimulateMouseUp(s, mbLeft, {}, -30, 26);
  // The release outside has already used up the press, so this one has nothing to complete
  // although it is over a swatch.
  SimulateMouseUp(s, mbLeft, {}, 44, 26);  // a release without a press
  EXPECT_TRUE(events.empty());
  // Row 1, column 2.
  SimulateClick(s, 44, 26);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], static_cast<TColor>(0x00808000));
  ProcessPendingEvents();
  EXPECT_EQ(TObject::FromHandle(h), nullptr) << "the pop-up ended and freed itself";
}

// The keyboard has a picker as soon as it shows: the first arrow frames the current value,
// the arrows move the frame (Down by a row of swatches), Enter chooses; Esc closes the picker
// without a choice.
TEST_F(Selectors, ThePickersWorkFromTheKeyboard) {
  auto* s = new TfrxColorSelector(Opener);
  s->SetColor(SelectorPalette[9]);
  ProcessPendingEvents();
  ASSERT_EQ(FindControlWithFocus(), s);
  std::vector<TColor> events;
  s->OnColorChanged = [&](TObject* Sender) { events.push_back(static_cast<TfrxColorSelector*>(Sender)->Color()); };
  SimulateKey(s, VK_DOWN);
  EXPECT_EQ(s->KeyChoice(), 9);
  SimulateKey(s, VK_RIGHT);
  SimulateKey(s, VK_DOWN);
  // From 9, Right goes to 10 and Down adds a row of 8, giving 18. Moving the frame raises no
  // event.
  EXPECT_EQ(s->KeyChoice(), 18);
  EXPECT_TRUE(events.empty());
  const THandle32 h = s->PopupForm()->Handle();
  SimulateKey(s, VK_RETURN);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], SelectorPalette[18]);
  ProcessPendingEvents();
  EXPECT_EQ(TObject::FromHandle(h), nullptr);

  auto* esc = new TfrxColorSelector(Opener);
  const THandle32 he = esc->PopupForm()->Handle();
  Integer chosen = 0;
  esc->OnColorChanged = [&](TObject*) { ++chosen; };
  ProcessPendingEvents();
  SimulateKey(esc, VK_RIGHT);
  SimulateKey(esc, VK_ESCAPE);
  ProcessPendingEvents();
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(TObject::FromHandle(he), nullptr) << "Esc did not close the picker";

  auto* line = new TfrxLineSelector(Opener);
  Integer style = -1;
  line->OnStyleChanged = [&](TObject* Sender) { style = static_cast<TfrxLineSelector*>(Sender)->Style(); };
  ProcessPendingEvents();
  // The first Down only frames the current row, so three presses move two rows on, from 0 to 2.
  for (int i = 0; i < 3; ++i) SimulateKey(line, VK_DOWN);
  SimulateKey(line, VK_SPACE);
  EXPECT_EQ(style, 2);
  ProcessPendingEvents();
}

TEST_F(Selectors, OtherOpensTheColourDialogAndCancelSendsNothing) {
  TTestDialogResponder dialogs;
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    auto* s = new TfrxColorSelector(Opener);
    s->SetColor(clRed);
    const THandle32 h = s->PopupForm()->Handle();
    Integer events = 0;
    s->OnColorChanged = [&](TObject*) { ++events; };
    // The answer has to be prepared before the click, because the dialog runs inside it.
    if (accept) {
      TDialogResponse r;
      r.Result = mrOk;
      r.Color = 0x123456;
      dialogs.Queue(r);
    } else {
      dialogs.AnswerCancel();
    }
    SimulateClick(s, 60, 125);
    EXPECT_EQ(dialogs.LastShown().Kind, TDialogKind::Color);
    // The dialog opens on the picker's current colour. TColor keeps red in the low byte, so clRed
    // is 0x0000FF.
    EXPECT_EQ(dialogs.LastShown().Color, 0x0000FF);
    EXPECT_EQ(events, accept ? 1 : 0);
    if (accept) {
      EXPECT_EQ(s->Color(), static_cast<TColor>(0x123456));
      // An accepted colour also becomes a custom colour, in the first slot because the palette was
      // reset and the cancelled round added nothing.
      EXPECT_EQ(SelectorPalette[40], static_cast<TColor>(0x123456));
    }
    ProcessPendingEvents();
    EXPECT_EQ(TObject::FromHandle(h), nullptr);
  }
}

// Ending the pop-up and running the queue inside the dialog must not free it yet: the picker still
// has to take the colour and raise OnColorChanged once the dialog returns. The release comes with
// the event pass after the click.
TEST_F(Selectors, ThePopupOutlivesAHandlerThatEndsItWhileADialogIsOpen) {
  TTestDialogResponder dialogs;
  auto* s = new TfrxColorSelector(Opener);
  TfrxPopupForm* popup = s->PopupForm();
  const THandle32 h = popup->Handle();
  Integer events = 0;
  s->OnColorChanged = [&](TObject*) { ++events; };
  // The modal dialog takes the activation: the pop-up ends while the handler still runs.
  dialogs.OnDialog = [&](const TDialogRequest&, TDialogResponse& r) {
    popup->EndPopup();
    ProcessPendingEvents();
    EXPECT_EQ(TObject::FromHandle(h), popup) << "not freed under the running handler";
    r.Result = mrOk;
    r.Color = 0x00ABCDEF;
    return true;
  };
  SimulateClick(s, 60, 125);
  EXPECT_EQ(events, 1);
  ProcessPendingEvents();
  EXPECT_EQ(TObject::FromHandle(h), nullptr);
}

TEST_F(Selectors, ALinePickerReportsTheRow) {
  const struct {
    Integer Y;
    Byte Style;
  } cases[] = {{2, 0}, {40, 2}, {60, 3}, {101, 5}};
  for (const auto& c : cases) {
    auto* s = new TfrxLineSelector(Opener);
    EXPECT_EQ(s->PopupForm()->ClientWidth(), 98);
    EXPECT_EQ(s->PopupForm()->ClientHeight(), 106);
    // Starts at -1 because 0 is a valid style, so a missing event can be told from a choice of row
    // 0.
    Integer style = -1;
    s->OnStyleChanged = [&](TObject* Sender) { style = static_cast<TfrxLineSelector*>(Sender)->Style(); };
    SimulateMouseDown(s, mbLeft, {}, 30, c.Y);
    // The pop-up is only 106 px high. It must survive this release so that the click after it can
    // still choose.
    SimulateMouseUp(s, mbLeft, {}, 30, 300);  // released below the picker: nothing
    EXPECT_EQ(style, -1);
    SimulateClick(s, 30, c.Y);
    EXPECT_EQ(style, c.Style) << c.Y;
    ProcessPendingEvents();
  }
}

}  // namespace
