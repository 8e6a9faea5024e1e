// The control base: anchors and alignment, mouse and key events of a custom control with
// the platform's shift and double-click semantics, painting through the canvas.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

// These tests build small forms, drive them through the Simulate helpers and compare bounds, event
// logs, control states and grabbed pixels with expected values. ControlsFixture initialises the
// Application before each test body creates a form. ProbeFixture adds a shown form with a focused
// TProbe, whose overrides append a line of text to Log as events arrive, so a test can send input
// and compare the sequence. Where a check depends on queued events, ProcessPendingEvents runs
// first. Painting is checked by grabbing a control into a TBitmap and reading single pixels.
struct ControlsFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  void SetUp() override { Application->Initialize(); }
};

// Turns a shift state into text for the log, joining the names in enum order whatever order the
// set was built in: {ssCtrl, ssShift} gives "Shift+Ctrl". An empty state gives "-", so it still
// shows up in an entry.
String Str(TShiftState s) {
  String r;
  // Indexed directly by the enum value, so the names must stay in the order of TShiftStateItem
  // from ssShift to ssDouble.
  const char16_t* names[] = {u"Shift", u"Alt", u"Ctrl", u"Left", u"Right", u"Middle", u"Double"};
  for (int i = ssShift; i <= ssDouble; ++i)
    if (s.Contains(static_cast<TShiftStateItem>(i))) r += String(r.empty() ? u"" : u"+") + names[i];
  return r.empty() ? u"-" : r;
}

// The parent grows by 100 in width and 80 in height. An edge anchored on the far side moves by
// that amount, and anchoring both sides stretches the control: "all four" gives 100 + 100 = 200
// wide and 50 + 80 = 130 high. With no anchor on an axis the centre scales: 60 * 500 / 400 = 75,
// so the left is 75 - 50 = 25, and 45 * 380 / 300 = 57, so the top is 57 - 25 = 32.
TEST_F(ControlsFixture, AnchorsKeepTheirDistancesWhenTheParentResizes) {
  struct Case {
    const char* name;
    TAnchors anchors;
    TRect expected;  // left, top, right, bottom after the resize
  };
  // Parent client 400x300 -> 500x380; the control starts at (10, 20) with 100x50.
  const Case cases[] = {
      {"left top", {akLeft, akTop}, Bounds(10, 20, 100, 50)},
      {"right top", {akRight, akTop}, Bounds(110, 20, 100, 50)},
      {"left right", {akLeft, akRight, akTop}, Bounds(10, 20, 200, 50)},
      {"all four", {akLeft, akTop, akRight, akBottom}, Bounds(10, 20, 200, 130)},
      {"right bottom", {akRight, akBottom}, Bounds(110, 100, 100, 50)},
      // Without either horizontal anchor the centre keeps its proportional place.
      {"bottom only", {akBottom}, Bounds(25, 100, 100, 50)},
      {"none", {}, Bounds(25, 32, 100, 50)},
  };
  // Each case runs along both resize paths: client sizes set on a form that was never shown, and a
  // simulated window resize on a visible one. Both must give the same bounds.
  for (bool byUser : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (byUser ? " (window resized by the user)" : " (by the program)"));
      TForm form(nullptr);
      form.SetClientWidth(400);
      form.SetClientHeight(300);
      auto* edit = new TEdit(&form);
      edit->SetParent(&form);
      edit->SetBounds(10, 20, 100, 50);
      // The anchors are set after the bounds and before the resize, so the distances to keep are
      // those of a 400x300 parent.
      edit->SetAnchors(c.anchors);
      if (byUser) {
        form.Show();
        SimulateWindowResize(&form, 500, 380);
      } else {
        form.SetClientWidth(500);
        form.SetClientHeight(380);
      }
      // An assertion rather than an expectation: the expected bounds mean nothing unless the
      // client area really became 500x380.
      ASSERT_EQ(form.ClientWidth(), 500);
      ASSERT_EQ(form.ClientHeight(), 380);
      EXPECT_EQ(edit->BoundsRect(), c.expected);
      form.Hide();
    }
  }
}

// The distances must come through a size smaller than the control's original position. The button
// keeps 400 - 375 = 25 pixels to the right edge and 300 - 275 = 25 to the bottom, so a 100x50
// client area puts it at 100 - 25 - 75 = 0 and 50 - 25 - 25 = 0.
TEST_F(ControlsFixture, AnchorsSurviveShrinkingAndGrowingBack) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  auto* b = new TButton(&form);
  b->SetParent(&form);
  b->SetBounds(300, 250, 75, 25);
  b->SetAnchors({akRight, akBottom});
  form.SetClientWidth(100);  // the button moves off to the left, beyond the edge
  form.SetClientHeight(50);
  EXPECT_EQ(b->Left(), 0);
  EXPECT_EQ(b->Top(), 0);
  // Going back to the first size must restore the exact bounds, so no rounding or clamping on the
  // way may leak into the remembered distances.
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  EXPECT_EQ(b->BoundsRect(), Bounds(300, 250, 75, 25));
}

// Top and bottom take the full width first, left gets the height between them, and client gets
// what remains. Rect takes edges while Bounds takes a size: the bottom edit, 20 high in a client
// area of 300, spans 280 to 300.
TEST_F(ControlsFixture, AlignedControlsShareTheClientArea) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  auto* top = new TEdit(&form);
  top->SetParent(&form);
  top->SetHeight(30);
  top->SetAlign(alTop);
  auto* bottom = new TEdit(&form);
  bottom->SetParent(&form);
  bottom->SetHeight(20);
  bottom->SetAlign(alBottom);
  auto* left = new TMemo(&form);
  left->SetParent(&form);
  left->SetWidth(50);
  left->SetAlign(alLeft);
  auto* client = new TMemo(&form);
  client->SetParent(&form);
  client->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 30));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 280, 400, 300));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 50, 280));
  EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 400, 280));
  // Only the height changes: the bottom edit moves up to 200 - 20 = 180 and the client memo now
  // ends there, while its top and left stay.
  form.SetClientHeight(200);
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 400, 200));
  EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 400, 180));
  // A hidden aligned control gives its space back.
  top->Hide();
  EXPECT_EQ(client->BoundsRect(), Rect(50, 0, 400, 180));
}

// A custom-drawn control that logs what reaches it.
struct TProbe : TCustomControl {
  // Entries in order of arrival. Overrides that pass an event on log it before calling the base
  // class, so anything the base raises in turn appears after its cause.
  std::vector<String> Log;
  // Handed out by WMGetDlgCode, so a test can change which keys the control claims between two key
  // strokes. Zero claims none.
  Integer DlgCode = 0;
  // The colour of the next Paint. Assigning it repaints nothing by itself, which lets a test tell
  // old pixels from newly painted ones.
  TColor Fill = clRed;
  int Paints = 0;
  explicit TProbe(TComponent* Owner) : TCustomControl(Owner) { SetTabStop(true); }
  void Add(const String& s) { Log.push_back(s); }
  // Logs the button's number, the shift state and the position, as in "down 0 Left 5,6".
  void MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Add(u"down " + Utf8ToString(std::to_string(b)) + u" " + Str(s) + u" " + Utf8ToString(std::to_string(x) + "," + std::to_string(y)));
    TCustomControl::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Add(u"up " + Utf8ToString(std::to_string(b)) + u" " + Str(s));
    TCustomControl::MouseUp(b, s, x, y);
  }
  // Logs the state without the position and does not call the base class, unlike the press and
  // release handlers.
  void MouseMove(TShiftState s, Integer x, Integer y) override {
    Add(u"move " + Str(s));
  }
  void Click() override {
    Add(u"click");
    TCustomControl::Click();
  }
  void DblClick() override {
    Add(u"dblclick");
    TCustomControl::DblClick();
  }
  void KeyDown(Word& k, TShiftState s) override {
    Add(u"keydown " + Utf8ToString(std::to_string(k)) + u" " + Str(s));
    TCustomControl::KeyDown(k, s);
  }
  // Logs the character as a number, so control characters stay readable: Ctrl+A appears as "char
  // 1".
  void KeyPress(Char& c) override {
    Add(u"char " + Utf8ToString(std::to_string(static_cast<int>(c))));
    TCustomControl::KeyPress(c);
  }
  void KeyUp(Word& k, TShiftState s) override { Add(u"keyup " + Utf8ToString(std::to_string(k))); }
  // Returns true to report the wheel as handled. The base class is not called, so the log entry is
  // the only effect.
  bool DoMouseWheel(TShiftState s, Integer d, TPoint p) override {
    Add(u"wheel " + Utf8ToString(std::to_string(d)) + u" " + Str(s));
    return true;
  }
  // Hover notifications are logged only when a test asks (a real X pointer adds its own).
  bool LogHover = false;
  void CMMouseEnter() override {
    if (LogHover) Add(u"enter");
  }
  void CMMouseLeave() override {
    if (LogHover) Add(u"leave");
  }
  Integer WMGetDlgCode() override { return DlgCode; }
  void WMSetFocus() override {
    Add(u"setfocus");
    TCustomControl::WMSetFocus();
  }
  void WMKillFocus() override { Add(u"killfocus"); }
  // Logs the client size, not the outer size, so a frame or scroll bar that takes space would show
  // in the numbers.
  void WMSize() override {
    Add(u"size " + Utf8ToString(std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight())));
    TCustomControl::WMSize();
  }
  // The blue 10x10 square in the top left corner is a landmark: it shows where the client origin
  // ended up after scrolling or inside a frame. The rest has the colour in Fill.
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(0, 0, 10, 10));
  }
};

// The probe covers (10, 10) to (210, 110) of the form. The edit below it is a second place for the
// focus to go, which the tests of dialog keys and focus changes rely on.
struct ProbeFixture : ControlsFixture {
  TForm* Form = nullptr;
  TProbe* Probe = nullptr;
  TEdit* Other = nullptr;
  void SetUp() override {
    ControlsFixture::SetUp();
    Form = new TForm(nullptr);
    Form->SetClientWidth(300);
    Form->SetClientHeight(200);
    Probe = new TProbe(Form);
    Probe->SetParent(Form);
    Probe->SetBounds(10, 10, 200, 100);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 150, 100, 21);
    // The form is shown before the probe is focused. Pending events are then processed and the log
    // cleared, so entries caused by showing, sizing and focusing do not get into the sequences the
    // tests compare.
    Form->Show();
    Probe->SetFocus();
    ProcessPendingEvents();
    Probe->Log.clear();
  }
  // The probe and the edit were created with the form as their owner, so only the form is deleted
  // here.
  void TearDown() override { delete Form; }
};

// The click is reported before the release that completes it. The second press reports the double
// click first, then a press whose state includes Double, and its release brings no second click.
// The release entries show "-" because the button is no longer held by then.
TEST_F(ProbeFixture, DoubleClickFollowsThePlatformSequence) {
  SimulateDblClick(Probe, 5, 6);
  std::vector<String> expected = {u"down 0 Left 5,6", u"click",         u"up 0 -",
                                  u"dblclick",        u"down 0 Left+Double 5,6", u"up 0 -"};
  EXPECT_EQ(Probe->Log, expected);
}

// A press lists its own button in the state, while the matching release lists only the keys still
// held: "Shift+Ctrl+Right" becomes "Shift+Ctrl". A negative wheel distance must keep its sign.
TEST_F(ProbeFixture, MouseButtonsAndModifiersReachTheControl) {
  SimulateClick(Probe, 7, 8, mbRight, {ssShift, ssCtrl});
  SimulateMouseMove(Probe, {ssAlt, ssMiddle}, 9, 9);
  SimulateWheel(Probe, -WHEEL_DELTA, 4, 4, {ssCtrl});
  std::vector<String> expected = {u"down 1 Shift+Ctrl+Right 7,8", u"up 1 Shift+Ctrl", u"move Alt+Middle",
                                  u"wheel -120 Ctrl"};
  EXPECT_EQ(Probe->Log, expected);
  // A right click is not a click.
  EXPECT_EQ(std::count(Probe->Log.begin(), Probe->Log.end(), u"click"), 0);
}

TEST_F(ProbeFixture, AReleaseOutsideTheControlIsNoClick) {
  SimulateMouseDown(Probe, mbLeft, {}, 5, 5);
  // The probe is 200 wide, so x = 500 lies well outside it. The press alone must not produce a
  // click.
  SimulateMouseUp(Probe, mbLeft, {}, 500, 5);
  EXPECT_EQ(std::count(Probe->Log.begin(), Probe->Log.end(), u"click"), 0);
}

// One letter key gives different characters by modifier: Shift+A is 65, the capital letter, and
// Ctrl+A is 1, the control character. Alt+F5 has no character, so its key down is followed
// directly by its key up.
TEST_F(ProbeFixture, KeysWithShiftAndTheCharacters) {
  SimulateKey(Probe, 'A', {ssShift});
  SimulateKey(Probe, 'A', {ssCtrl});
  SimulateKey(Probe, VK_F5, {ssAlt});
  std::vector<String> expected = {u"keydown 65 Shift", u"char 65", u"keyup 65",
                                  u"keydown 65 Ctrl",  u"char 1",  u"keyup 65",
                                  u"keydown 116 Alt",  u"keyup 116"};
  EXPECT_EQ(Probe->Log, expected);
}

TEST_F(ProbeFixture, DialogCodesDecideWhetherArrowsAndTabReachTheControl) {
  // Without DLGC_WANTARROWS an arrow is a dialog key: it moves the focus on.
  Probe->DlgCode = 0;
  SimulateKey(Probe, VK_DOWN);
  EXPECT_EQ(Form->ActiveControl(), Other);
  // The arrow took the focus away, so it is brought back, and the log is cleared afterwards to
  // drop what the focus change wrote.
  Probe->SetFocus();
  Probe->Log.clear();
  Probe->DlgCode = DLGC_WANTARROWS;
  SimulateKey(Probe, VK_DOWN);
  SimulateKey(Probe, VK_TAB);  // no DLGC_WANTTAB: Tab moves the focus
  // Only the first entry is compared: the arrow must arrive as the first event. The Tab that
  // follows moves the focus to the edit, which the next check reads from the form.
  EXPECT_EQ(Probe->Log.front(), u"keydown 40 -");
  EXPECT_EQ(Form->ActiveControl(), Other);
  Probe->SetFocus();
  Probe->Log.clear();
  Probe->DlgCode = DLGC_WANTARROWS | DLGC_WANTTAB;
  // With DLGC_WANTTAB as well, even Shift+Tab stays with the probe as an ordinary key.
  SimulateKey(Probe, VK_TAB, {ssShift});
  EXPECT_EQ(Form->ActiveControl(), Probe);
  EXPECT_EQ(Probe->Log.front(), u"keydown 9 Shift");
}

// Hover entries are switched on for this test only. The last step changes the size but not the
// position, and must give exactly one size entry. The whole log is compared, so an extra
// notification fails the test too.
TEST_F(ProbeFixture, FocusSizeAndMouseLeaveNotifications) {
  Probe->LogHover = true;
  Other->SetFocus();
  Probe->SetFocus();
  SimulateMouseEnter(Probe);
  SimulateMouseLeave(Probe);
  Probe->SetBounds(10, 10, 150, 80);
  std::vector<String> expected = {u"killfocus", u"setfocus", u"enter", u"leave", u"size 150x80"};
  EXPECT_EQ(Probe->Log, expected);
}

TEST_F(ProbeFixture, ACustomControlPaintsThroughItsCanvas) {
  TBitmap shot;
  GrabControl(Probe, &shot);
  ASSERT_EQ(shot.Width(), 200);
  ASSERT_EQ(shot.Height(), 100);
  // Only that painting happened is checked, not how often, since the number of paints is not part
  // of the contract.
  EXPECT_GT(Probe->Paints, 0);
  EXPECT_EQ(shot.Canvas()->Pixel(5, 5), clBlue);
  EXPECT_EQ(shot.Canvas()->Pixel(100, 50), clRed);
  // Invalidate repaints with the new colour; drawing outside Paint shows as well.
  Probe->Fill = clLime;
  Probe->Invalidate();
  // The brush is set before the grab and used after it, so the last yellow check also needs this
  // colour to survive any painting in between, although Paint sets its own brush colours.
  Probe->Canvas()->Brush()->SetColor(clYellow);
  TBitmap again;
  GrabControl(Probe, &again);
  EXPECT_EQ(again.Canvas()->Pixel(100, 50), clLime);
  Probe->Canvas()->FillRect(Rect(190, 90, 200, 100));
  TBitmap third;
  GrabControl(Probe, &third);
  EXPECT_EQ(third.Canvas()->Pixel(195, 95), clYellow);
  EXPECT_EQ(third.Canvas()->Pixel(100, 50), clLime);
}

// Fill changes without an Invalidate, so red pixels must have been moved and green ones newly
// painted. After the scroll, (5, 25) shows what was at (5, 5), the blue corner, and (50, 50) shows
// what was at (50, 30), still red.
TEST_F(ProbeFixture, ScrollWindowMovesPixelsAndRepaintsTheUncoveredPart) {
  TBitmap before;
  GrabControl(Probe, &before);
  int paints = Probe->Paints;
  Probe->Fill = clGreen;
  Probe->ScrollWindow(0, 20);
  TBitmap after;
  GrabControl(Probe, &after);
  // The 20 rows uncovered at the top have no old pixels to show, so they need at least one more
  // paint.
  EXPECT_GT(Probe->Paints, paints);
  EXPECT_EQ(after.Canvas()->Pixel(5, 25), clBlue);   // the blue corner moved down 20 pixels
  EXPECT_EQ(after.Canvas()->Pixel(50, 50), clRed);   // moved pixels are not repainted
}

TEST_F(ProbeFixture, AWindowRegionShapesTheControl) {
  // A point is inside when x + y stays below 100. The test reads probe point (5, 50), sum 55,
  // which is inside and clear of the blue corner, and (150, 80), sum 230, which is outside.
  TRegion triangle = TRegion::FromPolygon({Point(0, 0), Point(100, 0), Point(0, 100)});
  Probe->SetWindowRegion(&triangle);
  TBitmap shot;
  GrabControl(Form, &shot);  // the form has no menu: its window is its client area
  // Inside the triangle the control paints; outside it the form shows through. The probe
  // lies at (10, 10) on the form.
  EXPECT_EQ(shot.Canvas()->Pixel(10 + 5, 10 + 50), clRed);
  EXPECT_NE(shot.Canvas()->Pixel(10 + 150, 10 + 80), clRed);
  Probe->SetWindowRegion(nullptr);
}

TEST_F(ProbeFixture, WindowScrollBarsFollowThePlatformsRangeAndPage) {
  TScrollInfo si;
  si.Min = 0;
  si.Max = 99;
  si.Page = 10;
  si.Pos = 95;  // beyond the last page: Max - Page + 1 = 90
  Probe->SetScrollInfo(SB_VERT, si, false);
  EXPECT_TRUE(Probe->ScrollBarVisible(SB_VERT));
  EXPECT_EQ(Probe->GetScrollPos(SB_VERT), 90);
  EXPECT_LT(Probe->ClientWidth(), 200);  // the bar takes client space
  // The range 0 to 5 holds 6 positions, fewer than the page of 10, so there is nothing to scroll.
  // With false as the last argument the bar goes and the client width returns to 200.
  si.Max = 5;  // everything fits: the bar hides
  si.Pos = 0;
  Probe->SetScrollInfo(SB_VERT, si, false);
  EXPECT_FALSE(Probe->ScrollBarVisible(SB_VERT));
  EXPECT_EQ(Probe->ClientWidth(), 200);
  Probe->SetScrollInfo(SB_VERT, si, true);  // disabled instead of hidden
  EXPECT_TRUE(Probe->ScrollBarVisible(SB_VERT));
}

TEST_F(ProbeFixture, NonClientMarginsHoldAFrameTheControlPaintsItself) {
  struct TFramed : TProbe {
    using TProbe::TProbe;
    // Fills the whole control, not just the margins. The blue and red pixels read below therefore
    // also show that the client area is painted over the frame.
    void WMNCPaint(TCanvas* c) override {
      c->Brush()->SetColor(clBlack);
      c->FillRect(Rect(0, 0, Width(), Height()));
    }
  };
  auto* f = new TFramed(Form);
  f->SetParent(Form);
  f->SetBounds(220, 10, 60, 40);
  // Two pixels on each side leave 60 - 4 = 56 by 40 - 4 = 36 for the client area and move the
  // client origin by 2.
  f->SetNonClientMargins(Rect(2, 2, 2, 2));
  EXPECT_EQ(f->ClientWidth(), 56);
  EXPECT_EQ(f->ClientHeight(), 36);
  TPoint origin = f->ClientToScreen(Point(0, 0));
  TPoint outer = Form->ClientToScreen(Point(220, 10));
  EXPECT_EQ(origin.X - outer.X, 2);
  // Drops the entries written while the control was placed and given its margins, so the search
  // below can only find the simulated press.
  f->Log.clear();
  SimulateClick(f, 0, 0);
  // The press takes the focus, then arrives in client coordinates.
  EXPECT_NE(std::find(f->Log.begin(), f->Log.end(), u"down 0 Left 0,0"), f->Log.end());
  TBitmap shot;
  GrabControl(f, &shot);
  ASSERT_EQ(shot.Width(), 60);
  EXPECT_EQ(shot.Canvas()->Pixel(0, 0), clBlack);    // the frame
  EXPECT_EQ(shot.Canvas()->Pixel(3, 3), clBlue);     // client (1, 1): the blue corner
  EXPECT_EQ(shot.Canvas()->Pixel(30, 20), clRed);
}

// A control's widget is on the screen with its form exactly when the control is visible,
// however it came onto the form: placed before the form shows or after, hidden and shown again
// before it was placed, moved between parents, taken off and placed again.
TEST_F(ControlsFixture, PlacedControlsShowWithTheirFormAsTheirVisibilitySays) {
  using Step = std::function<void(TForm&, TPanel&, TEdit&)>;
  // Fills the step a case does not need, so the loop can call both steps without testing for an
  // empty function.
  const Step none = [](TForm&, TPanel&, TEdit&) {};
  struct Case {
    const char* name;
    Step beforeShow, afterShow;
    bool shown;
  } cases[] = {
      {"placed", [](TForm& f, TPanel&, TEdit& e) { e.SetParent(&f); }, none, true},
      {"hidden and shown before placing",
       [](TForm& f, TPanel&, TEdit& e) {
         e.Hide();
         e.Show();
         e.SetParent(&f);
       },
       none, true},
      {"placed hidden",
       [](TForm& f, TPanel&, TEdit& e) {
         e.Hide();
         e.SetParent(&f);
       },
       none, false},
      {"hidden after placing",
       [](TForm& f, TPanel&, TEdit& e) {
         e.SetParent(&f);
         e.Hide();
       },
       none, false},
      {"on a panel", [](TForm&, TPanel& p, TEdit& e) { e.SetParent(&p); }, none, true},
      {"moved from the form to the panel",
       [](TForm& f, TPanel& p, TEdit& e) {
         e.SetParent(&f);
         e.SetParent(&p);
       },
       none, true},
      {"taken off and placed again",
       [](TForm& f, TPanel&, TEdit& e) {
         e.SetParent(&f);
         e.SetParent(nullptr);
         e.SetParent(&f);
       },
       none, true},
      {"placed after the form shows", none, [](TForm& f, TPanel&, TEdit& e) { e.SetParent(&f); }, true},
      {"hidden before the form shows, shown after",
       [](TForm& f, TPanel&, TEdit& e) {
         e.SetParent(&f);
         e.Hide();
       },
       [](TForm&, TPanel&, TEdit& e) { e.Show(); }, true},
      {"shown before the form shows, hidden after", [](TForm& f, TPanel&, TEdit& e) { e.SetParent(&f); },
       [](TForm&, TPanel&, TEdit& e) { e.Hide(); }, false},
  };
  // Each case gets its own form, so no visibility or parent carries over from the case before.
  for (const Case& k : cases) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 100);
    auto* edit = new TEdit(&form);
    // The edit gets its bounds while it has no parent yet. Placing it is up to the steps.
    edit->SetBounds(10, 10, 80, 20);
    k.beforeShow(form, *panel, *edit);
    form.Show();
    ProcessPendingEvents();
    k.afterShow(form, *panel, *edit);
    // Processed after each step so that showing or hiding that was queued has taken effect before
    // the widget is examined.
    ProcessPendingEvents();
    QWidget* w = WidgetOf(edit);
    ASSERT_NE(w, nullptr) << k.name;
    EXPECT_EQ(edit->Visible(), k.shown) << k.name;
    // Visible is what the control says of itself, while Qt's isVisible also needs every ancestor
    // to be shown. Comparing both catches a control that claims to be visible while its widget is
    // not on the screen.
    EXPECT_EQ(w->isVisible(), k.shown) << k.name;
    form.Hide();
  }
}

// With the grayed state allowed, clicks go from unchecked to grayed, then checked, then unchecked
// again. The three clicks and the one change made by the program give the count of 4.
TEST_F(ControlsFixture, CheckBoxCyclesThroughThreeStatesAndReportsClicks) {
  TForm form(nullptr);
  auto* cb = new TCheckBox(&form);
  cb->SetParent(&form);
  cb->SetAllowGrayed(true);
  int clicks = 0;
  cb->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  std::vector<TCheckBoxState> states;
  for (int i = 0; i < 3; ++i) {
    SimulateClick(cb, 3, 3);
    states.push_back(cb->State());
  }
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  cb->SetChecked(true);  // the program's change clicks as well
  EXPECT_EQ(clicks, 4);
  form.Hide();
}

// The two buttons are linked by nothing but their common parent. The first is checked by the
// program and the second by a click, so exclusion must work across both ways.
TEST_F(ControlsFixture, RadioButtonsOfOneParentExcludeEachOther) {
  TForm form(nullptr);
  auto* a = new TRadioButton(&form);
  auto* b = new TRadioButton(&form);
  a->SetParent(&form);
  b->SetParent(&form);
  a->SetChecked(true);
  SimulateClick(b, 3, 3);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
}

TEST_F(ControlsFixture, EditEventsAndCharCase) {
  TForm form(nullptr);
  auto* e = new TEdit(&form);
  e->SetParent(&form);
  e->SetCharCase(ecUpperCase);
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  // The handler compares with a lower-case x, so it must see the character before SetCharCase
  // turns it into a capital. Setting it to 0 drops the character without a change event.
  e->OnKeyPress = [](TObject*, Char& c) {
    if (c == u'x') c = 0;  // rejected
    if (c == u'1') c = u'2';  // replaced
  };
  form.Show();
  e->SetFocus();
  // Of the four characters "a", "1" and "b" get through, the second as "2", which gives "A2B" and
  // three changes.
  for (Char c : String(u"ax1b")) SimulateChar(e, c);
  EXPECT_EQ(e->Text(), u"A2B");
  EXPECT_EQ(changes, 3);
  // Text set by the program is also put into capitals and counts as the fourth change.
  e->SetText(u"mixed");
  EXPECT_EQ(e->Text(), u"MIXED");
  EXPECT_EQ(changes, 4);
  form.Hide();
}

TEST_F(ControlsFixture, ComboAndListBoxItemsAndIndexes) {
  TForm form(nullptr);
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add(u"one");
  combo->Items()->Add(u"two");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), u"two");
  // The match ignores case: "ONE" finds "one" at index 0.
  combo->SetText(u"ONE");  // a drop-down list selects the matching item
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->Items()->Delete(0);
  EXPECT_EQ(combo->Items()->Count(), 1);

  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetSorted(true);
  // Sorting gives apple, fig, pear whatever the order of adding, and filling the list selects
  // nothing.
  for (const char16_t* s : {u"pear", u"apple", u"fig"}) list->Items()->Add(s);
  EXPECT_EQ(list->Items()->Strings(0), u"apple");
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  EXPECT_TRUE(list->Selected(2));
  // With three items the last valid index is 2, so 3 must throw rather than answer false.
  EXPECT_THROW(list->Selected(3), EListError);
  // Item 2 stays selected when multiple selection is turned on, so adding 0 and 1 makes three.
  list->SetMultiSelect(true);
  list->SetSelected(0, true);
  list->SetSelected(1, true);
  EXPECT_EQ(list->SelCount(), 3);
}

// A combo box made in its final style (as the form loader makes its lists) behaves as one
// made editable and switched afterwards, and can still be switched to an editable box.
TEST_F(ControlsFixture, ComboBoxCreatedInItsStyleMatchesOneSwitchedToIt) {
  struct TStyledCombo : TComboBox {
    // Passes the style to the base constructor instead of calling SetStyle, which is the
    // difference this test compares.
    TStyledCombo(TComponent* AOwner, TComboBoxStyle Style) : TComboBox(AOwner, Style) {}
  };
  for (TComboBoxStyle style : {csDropDown, csDropDownList, csOwnerDrawFixed}) {
    SCOPED_TRACE(static_cast<int>(style));
    TForm form(nullptr);
    auto* made = new TStyledCombo(&form, style);
    auto* switched = new TComboBox(&form);
    switched->SetStyle(style);
    // The cast gives both elements the same pointer type, without which the braced list would not
    // compile.
    for (TComboBox* c : {static_cast<TComboBox*>(made), switched}) {
      c->SetParent(&form);
      EXPECT_EQ(c->Style(), style);
      c->Items()->Add(u"one");
      c->Items()->Add(u"two");
      c->SetText(u"TWO");
    }
    // The two boxes are compared with each other, not with a fixed index, so the check holds for
    // all three styles.
    EXPECT_EQ(made->ItemIndex(), switched->ItemIndex());
    EXPECT_EQ(made->Text(), switched->Text());
    // Typing reaches OnChange in an editable box only.
    int changes = 0;
    made->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    made->SetFocus();
    // Clearing the text from the program must not count as a change: the expected count of 1 for
    // an editable box leaves room only for the typed character.
    made->SetText(u"");
    SimulateChar(made, u'x');
    EXPECT_EQ(changes, style == csDropDown ? 1 : 0);
    // After the switch every style accepts typing. The "y" adds one change, giving 2 for the box
    // that was editable from the start and 1 for the others.
    made->SetStyle(csDropDown);
    made->SetText(u"");
    SimulateChar(made, u'y');
    EXPECT_EQ(made->Text(), u"y");
    EXPECT_EQ(changes, style == csDropDown ? 2 : 1);
    form.Hide();
  }
}

TEST_F(ControlsFixture, ScrollBarUsesThePlatformsRangeAndPage) {
  TScrollBar bar(nullptr);
  bar.SetParams(0, 0, 100);
  bar.SetPageSize(10);
  std::vector<Integer> scrolls;
  // Records the position each scroll reports. Only DoScroll may add to it: the SetPosition call
  // below moves the bar but must leave the list at 91 and 90.
  bar.OnScroll = [&](TObject*, TScrollCode, Integer& pos) { scrolls.push_back(pos); };
  bar.DoScroll(scBottom, 0);
  EXPECT_EQ(bar.Position(), 91);  // Max - PageSize + 1
  bar.DoScroll(scPageUp, 0);
  EXPECT_EQ(bar.Position(), 90);  // LargeChange 1
  // A position below Min is clamped to it, whereas a range with Min above Max, as in SetParams(0,
  // 10, 5), is refused with an exception.
  bar.SetPosition(-5);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_THROW(bar.SetParams(0, 10, 5), EInvalidOperation);
  EXPECT_EQ(scrolls, (std::vector<Integer>{91, 90}));
}

// An auto-scrolling box follows its children: a child grown, moved or shown after the box was
// laid out makes the content scrollable as far as it reaches, and hiding it takes that back.
TEST_F(ControlsFixture, ScrollBoxRangesFollowTheirChildren) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* box = new TScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 200, 150);
  auto* child = new TPanel(&form);
  child->SetParent(box);
  child->SetBounds(0, 0, 50, 50);
  form.Show();
  ProcessPendingEvents();
  // Asking for a position and reading it back shows whether there is a range: with nothing to
  // scroll, 30 is cut back to 0.
  box->HorzScrollBar()->SetPosition(30);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);  // nothing beyond the box yet
  // The child now reaches x = 600 in a box 200 wide, so position 30 is valid. Moving its top to
  // 400 later does the same for the vertical bar.
  child->SetWidth(600);
  box->HorzScrollBar()->SetPosition(30);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 30);
  child->SetTop(400);
  box->VertScrollBar()->SetPosition(40);
  EXPECT_EQ(box->VertScrollBar()->Position(), 40);
  // The hidden child was the only one, so both ranges vanish and the same positions that were
  // accepted above must now end at 0.
  child->SetVisible(false);
  box->HorzScrollBar()->SetPosition(30);
  box->VertScrollBar()->SetPosition(40);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(box->VertScrollBar()->Position(), 0);
}

}  // namespace

// Both handlers write to local vectors, and the item index picks the colour, so the grabbed
// picture shows which item was drawn where. The combo box is owner-drawn too but has no draw
// handler, so showing the form must also work without one.
TEST_F(ControlsFixture, OwnerDrawnListsPaintAndMeasureThroughTheirEvents) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 150, 150);
  list->SetStyle(lbOwnerDrawVariable);
  std::vector<Integer> drawn, measured;
  // The height comes back through the reference. At 40 pixels each, item 0 covers rows 0 to 39 and
  // item 1 rows 40 to 79, so the pixels read at y = 20 and y = 60 lie in the middle of each.
  list->OnMeasureItem = [&](TWinControl*, Integer index, Integer& height) {
    measured.push_back(index);
    height = 40;
  };
  list->OnDrawItem = [&](TWinControl* control, Integer index, TRect r, TOwnerDrawState) {
    drawn.push_back(index);
    TCanvas* c = static_cast<TListBox*>(control)->Canvas();
    c->Brush()->SetColor(index == 0 ? clRed : clBlue);
    c->FillRect(r);
  };
  list->Items()->Add(u"first");
  list->Items()->Add(u"second");
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->SetBounds(160, 0, 120, 24);
  combo->SetStyle(csOwnerDrawFixed);
  combo->Items()->Add(u"only");
  form.Show();
  ProcessPendingEvents();
  // How often items are drawn and measured is left open. It only matters that both events were
  // raised.
  EXPECT_FALSE(drawn.empty());
  EXPECT_FALSE(measured.empty());
  TBitmap shot;
  GrabControl(list, &shot);
  // Items are 40 pixels high: the first band is red, the second blue.
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixel(20, 20)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixel(20, 60)), ColorToRGB(clBlue));
  // A freed list leaves its delegate nothing to call.
  delete list;
  ProcessPendingEvents();
}

// The table from widget to control: a widget stands for its control while both live; a
// control freed after its widget, or given another widget, leaves no entry for the old one.
TEST_F(ControlsFixture, WidgetsStandForTheirControlsUntilEitherGoes) {
  auto* panel = new TPanel(nullptr);
  QWidget* first = WidgetOf(panel);
  EXPECT_EQ(LinkedControl(first), panel);
  EXPECT_EQ(ControlOfWidget(first), panel);
  // Deleting the widget alone leaves its entry in the table. It goes only when the control is
  // deleted.
  delete first;
  // The address is only looked up, never followed.
  EXPECT_EQ(LinkedControl(first), panel);
  delete panel;
  EXPECT_EQ(LinkedControl(first), nullptr);

  auto* edit = new TEdit(nullptr);
  QWidget* old = WidgetOf(edit);
  auto* replacement = new QWidget;
  // Attaching another widget must move the entry at once: the old widget is still alive here, yet
  // it no longer stands for the edit.
  TControlAccess::Attach(edit, replacement, false);
  EXPECT_EQ(LinkedControl(old), nullptr);
  EXPECT_EQ(LinkedControl(replacement), edit);
  delete edit;
  EXPECT_EQ(LinkedControl(replacement), nullptr);
  // The replaced widget outlives both the exchange and the control, and the test deletes it
  // itself.
  delete old;
  ProcessPendingEvents();
}
