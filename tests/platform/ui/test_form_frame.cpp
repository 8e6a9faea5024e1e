// A form placed inside another control: its own caption and frame, moving and resizing with the
// mouse, its controls and keys, and leaving the parent again. Also tool windows kept with and
// above their owner window, and a form that declines dialog keys.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "platform/ui/Controls_p.h"
#include "platform/ui/Docking.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

struct FrameFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// A form that counts the moves and resizes the user finished.
struct TCountingForm : TForm {
  explicit TCountingForm(TComponent* Owner) : TForm(Owner) {}
  Integer Exits = 0;
  void WMExitSizeMove() override { ++Exits; }
};

// A host window with a form inside it at (40, 30), 240 x 160.
struct THost {
  TForm Host{nullptr};
  TCountingForm* Inner;
  THost(TFormBorderStyle Style = bsSizeable) {
    Host.SetClientWidth(700);
    Host.SetClientHeight(500);
    Inner = new TCountingForm(&Host);
    Inner->SetCaption(u"Dialog");
    Inner->SetBorderStyle(Style);
    Inner->SetBounds(40, 30, 240, 160);
    Inner->SetParent(&Host);
    Host.Show();
    Inner->Show();
    ProcessPendingEvents();
  }
  ~THost() { Host.Hide(); }
  // A drag of the frame with the mouse from (X1, Y1) to (X2, Y2), host client coordinates.
  void Drag(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    SimulateFrameMouseMove(Inner, {}, X1, Y1);
    SimulateFrameMouseDown(Inner, mbLeft, {}, X1, Y1);
    SimulateFrameMouseMove(Inner, {ssLeft}, (X1 + X2) / 2, (Y1 + Y2) / 2);
    SimulateFrameMouseMove(Inner, {ssLeft}, X2, Y2);
    SimulateFrameMouseUp(Inner, mbLeft, {}, X2, Y2);
  }
};

TColor Rgb(TColor C) { return static_cast<TColor>(ColorToRGB(C)); }

TRect BoundsOf(const TControl* C) { return Bounds(C->Left(), C->Top(), C->Width(), C->Height()); }

TEST_F(FrameFixture, TheFrameLiesOutsideTheClientAreaAndTheBoundsStayTheOuterOnes) {
  THost h;
  TCountingForm& f = *h.Inner;
  ASSERT_TRUE(f.DrawsOwnFrame());
  EXPECT_EQ(BoundsOf(&f), Bounds(40, 30, 240, 160));
  // The same client size as the form has as a window of its own.
  TForm alone(nullptr);
  alone.SetBounds(0, 0, 240, 160);
  EXPECT_EQ(f.ClientWidth(), alone.ClientWidth());
  EXPECT_EQ(f.ClientHeight(), alone.ClientHeight());
  EXPECT_LT(f.ClientWidth(), 240);
  EXPECT_LT(f.ClientHeight(), 160);
  // Client coordinates start inside the frame, below the caption.
  TPoint origin = f.ClientToScreen(Point(0, 0));
  TPoint hostOrigin = h.Host.ClientToScreen(Point(0, 0));
  Integer side = (240 - f.ClientWidth()) / 2;
  EXPECT_EQ(origin.X - hostOrigin.X, 40 + side);
  EXPECT_EQ(origin.Y - hostOrigin.Y, 30 + 160 - f.ClientHeight() - side);
  // SetClientWidth keeps counting the frame.
  f.SetClientWidth(300);
  EXPECT_EQ(f.Width(), 300 + 2 * side);
  // What each part of the frame is (form coordinates from the outer corner).
  struct Case { Integer x, y, hit; };
  const Integer w = f.Width(), ht = f.Height();
  for (const Case& c : {Case{60, 15, HTCAPTION}, Case{2, 80, HTLEFT}, Case{w - 2, 80, HTRIGHT},
                        Case{100, ht - 2, HTBOTTOM}, Case{100, 1, HTTOP}, Case{1, 1, HTTOPLEFT},
                        Case{w - 1, ht - 1, HTBOTTOMRIGHT}, Case{w - 3, 2, HTTOPRIGHT},
                        Case{3, ht - 3, HTBOTTOMLEFT}, Case{100, 80, HTCLIENT}, Case{w, 10, HTNOWHERE}})
    EXPECT_EQ(f.WMNCHitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(FrameFixture, DraggingTheCaptionMovesTheFormAndReportsOnceAtTheEnd) {
  THost h;
  TCountingForm& f = *h.Inner;
  h.Drag(40 + 80, 30 + 12, 40 + 80 + 55, 30 + 12 + 25);
  EXPECT_EQ(BoundsOf(&f), Bounds(95, 55, 240, 160));
  EXPECT_EQ(f.Exits, 1);
  // The controls went with it.
  TPoint hostOrigin = h.Host.ClientToScreen(Point(0, 0));
  EXPECT_EQ(f.ClientToScreen(Point(0, 0)).X - hostOrigin.X, 95 + (240 - f.ClientWidth()) / 2);
  // A press and release on the caption without moving is no move.
  SimulateFrameMouseDown(&f, mbLeft, {}, 95 + 50, 55 + 12);
  SimulateFrameMouseUp(&f, mbLeft, {}, 95 + 50, 55 + 12);
  EXPECT_EQ(f.Exits, 1);
  // Moving the form by program reports nothing.
  f.SetBounds(10, 10, 240, 160);
  EXPECT_EQ(f.Exits, 1);
}

TEST_F(FrameFixture, DraggingAnEdgeOrACornerResizesWithinTheLimits) {
  struct Case {
    const char* name;
    Integer x, y;      // the press, form coordinates from the outer corner
    Integer dx, dy;    // the drag
    TRect bounds;      // the result
    TCursor cursor;    // shown over the press point
  };
  // The form is at (40, 30), 240 x 160; the smallest size is 200 x 120 (its constraints).
  const Case cases[] = {
      {"bottom-right corner", 239, 159, 50, 20, Bounds(40, 30, 290, 180), crSizeNWSE},
      {"right edge", 238, 80, -30, 0, Bounds(40, 30, 210, 160), crSizeWE},
      {"bottom edge", 120, 158, 0, 35, Bounds(40, 30, 240, 195), crSizeNS},
      {"left edge outwards", 1, 80, -20, 0, Bounds(20, 30, 260, 160), crSizeWE},
      {"left edge past the minimum", 1, 80, 150, 0, Bounds(80, 30, 200, 160), crSizeWE},
      {"top edge past the minimum", 120, 1, 0, 100, Bounds(40, 70, 240, 120), crSizeNS},
      {"top-left corner", 1, 1, -10, -5, Bounds(30, 25, 250, 165), crSizeNWSE},
      {"bottom-left corner", 2, 158, 10, 10, Bounds(50, 30, 230, 170), crSizeNESW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THost h;
    TCountingForm& f = *h.Inner;
    f.Constraints()->SetMinWidth(200);
    f.Constraints()->SetMinHeight(120);
    SimulateFrameMouseMove(&f, {}, 40 + c.x, 30 + c.y);
    EXPECT_EQ(FrameCursor(&f), c.cursor);
    h.Drag(40 + c.x, 30 + c.y, 40 + c.x + c.dx, 30 + c.y + c.dy);
    EXPECT_EQ(BoundsOf(&f), c.bounds);
    EXPECT_EQ(f.Exits, 1);
  }
  // Without constraints the frame itself is the limit: the caption keeps some room.
  THost h;
  const Integer frame = 240 - h.Inner->ClientWidth();
  h.Drag(40 + 238, 30 + 80, 40 + 238 - 400, 30 + 80);
  EXPECT_GT(h.Inner->Width(), frame);
  EXPECT_GT(h.Inner->ClientWidth(), 50);
  EXPECT_LT(h.Inner->Width(), 240);
  EXPECT_EQ(h.Inner->Left(), 40);
  // Over the caption the cursor is the arrow again.
  SimulateFrameMouseMove(h.Inner, {}, 40 + 60, 30 + 12);
  EXPECT_EQ(FrameCursor(h.Inner), crDefault);
}

TEST_F(FrameFixture, AFormThatIsNotSizeableOnlyMoves) {
  THost h(bsDialog);
  TCountingForm& f = *h.Inner;
  EXPECT_EQ(f.WMNCHitTest(2, 80), HTBORDER);
  h.Drag(40 + 238, 30 + 80, 40 + 300, 30 + 80);
  h.Drag(40 + 120, 30 + 158, 40 + 120, 30 + 200);
  EXPECT_EQ(BoundsOf(&f), Bounds(40, 30, 240, 160));
  EXPECT_EQ(f.Exits, 0);
  h.Drag(40 + 100, 30 + 10, 40 + 90, 30 + 20);
  EXPECT_EQ(BoundsOf(&f), Bounds(30, 40, 240, 160));
  EXPECT_EQ(f.Exits, 1);
}

TEST_F(FrameFixture, ControlsInsideGetClicksAndTheFormPreviewsTheirKeys) {
  THost h;
  TCountingForm& f = *h.Inner;
  auto* button = new TButton(&f);
  button->SetParent(&f);
  button->SetBounds(10, 10, 80, 25);
  auto* edit = new TEdit(&f);
  edit->SetParent(&f);
  edit->SetBounds(10, 50, 120, 21);
  Integer clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  SimulateClick(button, 5, 5);
  EXPECT_EQ(clicks, 1);

  std::vector<std::string> order;
  h.Host.SetKeyPreview(true);
  h.Host.OnKeyDown = [&](TObject*, Word&, TShiftState) { order.push_back("host"); };
  f.OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    order.push_back("inner");
    if (key == VK_F2) key = 0;
  };
  f.OnKeyPress = [&](TObject*, Char& ch) { order.push_back(std::string("press ") + static_cast<char>(ch)); };
  edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { order.push_back("edit"); };
  edit->SetFocus();
  f.SetKeyPreview(true);
  SimulateKey(edit, VK_F3);
  SimulateKey(edit, VK_F2);
  SimulateChar(edit, u'q');
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "edit", "inner", "press q"}));
  EXPECT_EQ(edit->Text(), u"q");
  // Without its own preview the window's preview sees them.
  order.clear();
  f.SetKeyPreview(false);
  SimulateKey(edit, VK_F3);
  EXPECT_EQ(order, (std::vector<std::string>{"host", "edit"}));
  // Shortcuts: the inner form's first, then the window's.
  order.clear();
  f.OnShortCut = [&](TObject*, Word key, TShiftState, bool& handled) {
    order.push_back("inner shortcut");
    handled = key == VK_F5;
  };
  h.Host.OnShortCut = [&](TObject*, Word, TShiftState, bool&) { order.push_back("host shortcut"); };
  SimulateKey(edit, VK_F5);
  SimulateKey(edit, VK_F6);
  EXPECT_EQ(order, (std::vector<std::string>{"inner shortcut", "inner shortcut", "host shortcut", "host", "edit"}));
}

TEST_F(FrameFixture, TheCaptionAndFrameAreDrawnAroundTheClientArea) {
  THost h;
  TCountingForm& f = *h.Inner;
  f.SetColor(clWhite);
  auto* edit = new TEdit(&f);
  edit->SetParent(&f);
  edit->SetBounds(10, 10, 100, 21);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(&f, &shot);
  ASSERT_EQ(shot.Width(), 240);
  ASSERT_EQ(shot.Height(), 160);
  TColor inactive = Rgb(clInactiveCaption), active = Rgb(clActiveCaption);
  ASSERT_NE(active, inactive);
  EXPECT_EQ(shot.Canvas()->Pixel(200, 12), inactive);
  EXPECT_EQ(shot.Canvas()->Pixel(120, 120), clWhite);  // the client area
  EXPECT_EQ(shot.Canvas()->Pixel(3, 100), Rgb(clBtnFace));  // the frame
  // With the focus inside the form the caption takes the active colour.
  edit->SetFocus();
  ProcessPendingEvents();
  TBitmap focused;
  GrabControl(&f, &focused);
  EXPECT_EQ(focused.Canvas()->Pixel(200, 12), active);
}

TEST_F(FrameFixture, TakingTheParentAwayMakesItAHiddenWindowAgain) {
  THost h;
  TCountingForm& f = *h.Inner;
  const Integer cw = f.ClientWidth(), ch = f.ClientHeight();
  Integer hides = 0;
  f.OnHide = [&](TObject*) { ++hides; };
  f.SetParent(nullptr);
  EXPECT_FALSE(f.DrawsOwnFrame());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(f.ClientWidth(), cw);
  EXPECT_EQ(f.ClientHeight(), ch);
  QWidget* w = WidgetOf(&f);
  EXPECT_TRUE(w->isWindow());
  EXPECT_FALSE(w->isVisible());
  EXPECT_THROW(SimulateFrameMouseDown(&f, mbLeft, {}, 0, 0), EInvalidOperation);
  f.Show();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  f.Hide();
  // And placed inside again.
  f.SetParent(&h.Host);
  f.Show();
  EXPECT_TRUE(f.DrawsOwnFrame());
  EXPECT_FALSE(w->isWindow());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(FrameFixture, ADockedFormAndABorderlessOneDrawNoFrame) {
  TForm host(nullptr);
  auto* site = new TPanel(&host);
  site->SetParent(&host);
  site->SetAlign(alLeft);
  site->SetDockSite(true);
  auto* docked = new TForm(&host);
  docked->SetBorderStyle(bsSizeToolWin);
  docked->SetDragKind(dkDock);
  docked->ManualDock(site);
  EXPECT_FALSE(docked->DrawsOwnFrame());
  auto* plain = new TForm(&host);
  plain->SetBorderStyle(bsNone);
  plain->SetBounds(0, 0, 100, 80);
  plain->SetParent(&host);
  EXPECT_FALSE(plain->DrawsOwnFrame());
  EXPECT_EQ(plain->ClientWidth(), 100);
  EXPECT_EQ(plain->ClientHeight(), 80);
}

// --- tool windows ------------------------------------------------------------------------------

// A window that hears when it is enabled and disabled.
struct TEnableForm : TForm {
  explicit TEnableForm(TComponent* Owner) : TForm(Owner) {}
  std::vector<bool> Changes;
  void WMEnable(bool Enabled) override { Changes.push_back(Enabled); }
};

bool OnTopFlag(TControl* Form) { return WidgetOf(Form)->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
QWindow* TransientOf(TControl* Form) {
  QWidget* w = WidgetOf(Form);
  return w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
}

TEST_F(FrameFixture, ToolWindowsBelongToTheirOwnerAndStayOnTopOnlyWhileItSaysSo) {
  TEnableForm owner(nullptr);
  owner.Show();
  auto* tool = new TForm(&owner);
  tool->SetBorderStyle(bsSizeToolWin);
  SetToolWindowOwner(tool, &owner);
  EXPECT_EQ(ToolWindowOwnerOf(tool), &owner);
  tool->Show();
  ASSERT_NE(WidgetOf(&owner)->windowHandle(), nullptr);
  EXPECT_EQ(TransientOf(tool), WidgetOf(&owner)->windowHandle());
  EXPECT_TRUE(OnTopFlag(tool));
  EXPECT_TRUE(ToolWindowsOnTop(&owner));

  SetToolWindowsOnTop(&owner, false);
  EXPECT_FALSE(OnTopFlag(tool));
  EXPECT_TRUE(WidgetOf(tool)->isVisible());  // changed in place, not hidden
  EXPECT_EQ(TransientOf(tool), WidgetOf(&owner)->windowHandle());
  // A new border style keeps the state.
  tool->SetBorderStyle(bsToolWindow);
  EXPECT_FALSE(OnTopFlag(tool));
  EXPECT_EQ(TransientOf(tool), WidgetOf(&owner)->windowHandle());
  SetToolWindowsOnTop(&owner, true);
  EXPECT_TRUE(OnTopFlag(tool));

  // A tool bar floating in a window of its own: the floating window is the tool window.
  auto* bar = new TPanel(&owner);
  bar->SetCaption(u"Bar");
  SetToolWindowOwner(bar, &owner);
  bar->SetParent(&owner);
  bar->ManualFloat(Bounds(50, 50, 120, 30));
  auto* host = ObjectAs<TCustomForm>(bar->Parent());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(ToolWindowOwnerOf(host), &owner);
  EXPECT_EQ(TransientOf(host), WidgetOf(&owner)->windowHandle());
  SetToolWindowsOnTop(&owner, false);
  EXPECT_FALSE(OnTopFlag(host));
  EXPECT_FALSE(OnTopFlag(tool));

  // A tool window docked and floated again is the owner's tool window once more.
  auto* site = new TPanel(&owner);
  site->SetParent(&owner);
  site->SetAlign(alLeft);
  site->SetDockSite(true);
  auto* docked = new TForm(&owner);
  docked->SetBorderStyle(bsSizeToolWin);
  docked->SetDragKind(dkDock);
  SetToolWindowOwner(docked, &owner);
  docked->ManualDock(site);
  EXPECT_EQ(ToolWindowOwnerOf(docked), nullptr);  // not a window while docked
  docked->ManualFloat(Bounds(300, 100, 150, 200));
  EXPECT_EQ(ToolWindowOwnerOf(docked), &owner);
  EXPECT_EQ(TransientOf(docked), WidgetOf(&owner)->windowHandle());
  EXPECT_FALSE(OnTopFlag(docked));
  docked->Hide();

  // Released: an ordinary window with its own style again.
  SetToolWindowOwner(tool, nullptr);
  EXPECT_EQ(ToolWindowOwnerOf(tool), nullptr);
  EXPECT_EQ(TransientOf(tool), nullptr);
  EXPECT_FALSE(OnTopFlag(tool));
  tool->SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(OnTopFlag(tool));
  tool->Hide();
  host->Hide();
  owner.Hide();
}

TEST_F(FrameFixture, TheOwnerHearsWhenItIsDisabledAndWhenAModalWindowBlocksIt) {
  TEnableForm owner(nullptr);
  owner.Show();
  owner.SetEnabled(false);
  owner.SetEnabled(true);
  EXPECT_EQ(owner.Changes, (std::vector<bool>{false, true}));
  owner.Changes.clear();
  TForm dialog(nullptr);
  std::vector<bool> seenWhileModal;
  Application->QueueCall([&] {
    seenWhileModal = owner.Changes;
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  ProcessPendingEvents();
  EXPECT_EQ(seenWhileModal, (std::vector<bool>{false}));
  EXPECT_EQ(owner.Changes, (std::vector<bool>{false, true}));
  owner.Hide();
}

// A window that declines dialog keys: Tab does nothing but reach the focused control.
TEST_F(FrameFixture, AFormThatDeclinesDialogKeysLeavesTabToTheControls) {
  struct TNoDialogKeys : TForm {
    explicit TNoDialogKeys(TComponent* Owner) : TForm(Owner) {}
    bool CMDialogKey(Word, TShiftState) override { return false; }
  };
  TNoDialogKeys form(nullptr);
  auto* first = new TEdit(&form);
  first->SetParent(&form);
  first->SetBounds(10, 10, 100, 21);
  auto* second = new TEdit(&form);
  second->SetParent(&form);
  second->SetBounds(10, 40, 100, 21);
  std::vector<Word> keys;
  first->OnKeyDown = [&](TObject*, Word& key, TShiftState) { keys.push_back(key); };
  form.Show();
  first->SetFocus();
  SimulateKey(first, VK_TAB);
  SimulateKey(first, VK_RETURN);
  EXPECT_TRUE(first->Focused());
  EXPECT_EQ(keys, (std::vector<Word>{VK_TAB, VK_RETURN}));
  form.Hide();
  // An ordinary form still moves the focus.
  TForm normal(nullptr);
  auto* a = new TEdit(&normal);
  a->SetParent(&normal);
  auto* b = new TEdit(&normal);
  b->SetParent(&normal);
  b->SetTop(40);
  normal.Show();
  a->SetFocus();
  SimulateKey(a, VK_TAB);
  EXPECT_TRUE(b->Focused());
  normal.Hide();
}

}  // namespace
