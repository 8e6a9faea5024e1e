// What a real window manager makes of the forms' windows: the actions it allows, the buttons
// the window asks it for, the size a resize request leaves, the place a window placed off the
// screen ends up at (also once restored from maximised), the window a dialog or a modal form is
// kept with, and where the keyboard focus shows and goes. Suite WindowManager runs on a virtual
// X server under openbox (CTest's platform_ui_wm, scripts/run-under-openbox.sh) and is skipped
// elsewhere. The tests ask the X server directly and press keys through it, as another client
// would (tests/XServer.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"
#include "tests/XServer.h"

// A rectangle on the screen as the toolkit's screen geometry gives it.
static QRect WmScreenRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

namespace {

// How long the window manager and the X server get to answer.
constexpr int kWindowManagerWaitMs = 10000;

struct WindowManager : ::testing::Test {
  std::unique_ptr<TXServer> X;

  void SetUp() override {
    Application->Initialize();
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server";
    X = std::make_unique<TXServer>();
    ASSERT_TRUE(X->Connected());
    // The window manager may still be starting.
    if (!WaitForWindowSystem([&] { return X->WindowManagerRunning(); }, 5000)) GTEST_SKIP() << "needs a window manager";
  }

  static QWidget* Window(TCustomForm& F) { return WidgetOf(&F)->window(); }
  static xcb_window_t Id(TCustomForm& F) { return static_cast<xcb_window_t>(Window(F)->winId()); }

  // Shows the form and waits until the window manager manages and frames its window.
  void ShowManaged(TCustomForm& F) {
    F.Show();
    ASSERT_TRUE(Managed(F)) << "the window manager did not take the window";
  }
  bool Managed(TCustomForm& F) {
    return WaitForWindowSystem([&] { return Window(F)->isVisible() && X->Managed(Id(F)); }, kWindowManagerWaitMs);
  }

  // Sends a request to move the window by (20, 15) and give it the client size Request, and
  // waits until the move took effect: the window manager deals with the place and the size of a
  // request at once, so by then the size is decided. A new size may reach the program a little
  // later: when Expected differs from the size before, the wait goes on until the window has it.
  void RequestSize(TCustomForm& F, QSize Request, QSize Expected) {
    QWidget* w = Window(F);
    const QPoint from = w->geometry().topLeft();
    const QSize before = w->size();
    X->RequestGeometry(Id(F), from.x() + 20, from.y() + 15, Request.width(), Request.height());
    ASSERT_TRUE(WaitForWindowSystem([&] { return w->geometry().topLeft() != from; }, kWindowManagerWaitMs)) << "the window did not move";
    if (Expected != before) WaitForWindowSystem([&] { return w->size() == Expected; }, kWindowManagerWaitMs);
  }
};

// The border style and border icons decide what the window manager lets the user do; a resize
// request changes the size of a sizeable window only.
TEST_F(WindowManager, BorderStyleAndIconsSetWhatTheUserMayDoWithTheWindow) {
  struct Case {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    bool resize, minimize, maximize;
  };
  const TBorderIcons all = {biSystemMenu, biMinimize, biMaximize};
  const Case cases[] = {
      {"sizeable", bsSizeable, all, true, true, true},
      {"sizeable without minimise", bsSizeable, {biSystemMenu, biMaximize}, true, false, true},
      {"sizeable without maximise", bsSizeable, {biSystemMenu, biMinimize}, true, true, false},
      {"sizeable without any icon", bsSizeable, {}, true, false, false},
      {"single", bsSingle, all, false, true, false},
      {"dialog", bsDialog, all, false, false, false},
      {"tool window", bsToolWindow, all, false, false, false},
      {"sizeable tool window", bsSizeToolWin, all, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBorderStyle(c.style);
    form.SetBorderIcons(c.icons);
    form.SetBounds(120, 140, 300, 200);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    ShowManaged(form);
    const std::set<std::string> actions = X->AllowedActions(Id(form));
    EXPECT_EQ(actions.count("_NET_WM_ACTION_RESIZE") == 1, c.resize);
    EXPECT_EQ(actions.count("_NET_WM_ACTION_CLOSE"), 1u);
    // A window that cannot be resized cannot be maximised either.
    if (!c.resize) {
      EXPECT_EQ(actions.count("_NET_WM_ACTION_MAXIMIZE_HORZ"), 0u);
      EXPECT_EQ(actions.count("_NET_WM_ACTION_MAXIMIZE_VERT"), 0u);
    }
    const TXServer::TMotifButtons asked = X->MotifButtons(Id(form));
    EXPECT_EQ(asked.Minimize, c.minimize);
    EXPECT_EQ(asked.Maximize, c.maximize);

    const QSize expected = c.resize ? QSize(420, 290) : QSize(300, 200);
    RequestSize(form, QSize(420, 290), expected);
    EXPECT_EQ(Window(form)->size(), expected);
    EXPECT_EQ(form.ClientWidth(), expected.width());
    EXPECT_EQ(form.ClientHeight(), expected.height());
    form.Hide();
  }
}

// A sizeable window does not shrink below its Constraints, nor, without them, below the size it
// was designed at; it grows up to its maximum constraint.
TEST_F(WindowManager, ASizeableWindowKeepsWithinItsConstraintsAndDesignSize) {
  struct Case {
    const char* name;
    Integer minW, minH, maxW, maxH;  // outer sizes, 0: none
    QSize request, expected;          // client sizes
  };
  // The form's outer size is its client size plus 16 x 39 of frame and caption.
  const Case cases[] = {
      {"no constraints: not below the design size", 0, 0, 0, 0, {150, 100}, {400, 300}},
      {"no constraints: larger freely", 0, 0, 0, 0, {520, 380}, {520, 380}},
      {"only a minimum width", 216, 0, 0, 0, {150, 100}, {200, 300}},
      {"minimum", 316, 239, 0, 0, {150, 100}, {300, 200}},
      {"maximum", 0, 0, 516, 439, {700, 600}, {500, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBounds(100, 120, 416, 339);
    form.Constraints()->SetMinWidth(c.minW);
    form.Constraints()->SetMinHeight(c.minH);
    form.Constraints()->SetMaxWidth(c.maxW);
    form.Constraints()->SetMaxHeight(c.maxH);
    ShowManaged(form);
    ASSERT_EQ(Window(form)->size(), QSize(400, 300));
    RequestSize(form, c.request, c.expected);
    EXPECT_EQ(Window(form)->size(), c.expected);
    EXPECT_EQ(form.ClientWidth(), c.expected.width());
    EXPECT_EQ(form.ClientHeight(), c.expected.height());
    form.Hide();
  }
}

// A window whose frame does not lie wholly on the screen moves onto it, and shrinks when it is
// larger; the form's bounds follow. A window on the screen stays where the program put it.
TEST_F(WindowManager, AWindowPlacedOffTheScreenComesBackInside) {
  struct Case {
    const char* name;
    TRect bounds;  // Left, Top: the client area's place; Width, Height: the outer size
    bool inside;
    TWindowState state = wsNormal;
  };
  const Case cases[] = {
      {"on the screen", Bounds(100, 120, 316, 239), true},
      {"above and left of the screen", Bounds(-500, -400, 316, 239), false},
      {"title bar above the top", Bounds(200, 0, 316, 239), false},
      {"past the bottom right corner", Bounds(900, 650, 316, 239), false},
      {"larger than the screen", Bounds(10, 30, 1500, 1100), false},
      {"larger than the screen, maximised", Bounds(10, 30, 1500, 1100), false, wsMaximized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
    form.SetWindowState(c.state);
    ShowManaged(form);
    const xcb_window_t id = Id(form);
    const QRect area = Window(form)->screen()->availableGeometry();
    // The form's bounds follow what the window manager did once the program heard of it.
    auto follows = [&] {
      const QRect client = WmScreenRect(X->ClientOnScreen(id));
      return form.Left() == client.x() && form.Top() == client.y() && form.ClientWidth() == client.width() &&
             form.ClientHeight() == client.height();
    };
    WaitForWindowSystem([&] { return area.contains(WmScreenRect(X->FrameOnScreen(id))) && follows(); }, c.inside ? 300 : 10000);
    const QRect frame = WmScreenRect(X->FrameOnScreen(id)), client = WmScreenRect(X->ClientOnScreen(id));
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    EXPECT_TRUE(follows()) << "client " << client.x() << "," << client.y() << " " << client.width() << "x"
                           << client.height();
    if (c.inside) {
      EXPECT_EQ(client, QRect(c.bounds.Left, c.bounds.Top, c.bounds.Width() - 16, c.bounds.Height() - 39));
    }
    form.Hide();
  }
}

// A dialog form, shown or shown modally, is kept with the form that was active.
TEST_F(WindowManager, ADialogFormIsTransientForTheActiveForm) {
  TForm main(nullptr);
  main.SetBounds(50, 60, 500, 400);
  ShowManaged(main);
  TForm dialog(nullptr);
  dialog.SetBorderStyle(bsDialog);
  dialog.SetBounds(100, 120, 300, 200);
  ShowManaged(dialog);
  EXPECT_EQ(X->TransientFor(Id(dialog)), Id(main));
  dialog.Hide();

  xcb_window_t modalOwner = XCB_WINDOW_NONE;
  Application->QueueCall([&] {
    if (Managed(dialog)) modalOwner = X->TransientFor(Id(dialog));
    dialog.SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(modalOwner, Id(main));
  main.Hide();
}

// A form shown modally is kept with the window it blocks, with the buttons its border icons ask
// for (minimise included): minimised, it goes with that window, and when the user activates the
// blocked window (as a task bar does) the modal form comes back and takes the keyboard. Once
// the modal loop is over the form is a window of its own again.
TEST_F(WindowManager, AModalFormIsKeptWithTheWindowItBlocksAndComesBackWithIt) {
  TForm main(nullptr);
  main.SetBounds(50, 60, 500, 400);
  ShowManaged(main);
  TForm modal(nullptr);
  modal.SetBounds(120, 140, 300, 200);
  xcb_window_t owner = XCB_WINDOW_NONE;
  bool managed = false, minimiseAllowed = false, minimiseAsked = false, minimised = false, back = false;
  std::set<std::string> state;
  Application->QueueCall([&] {
    managed = Managed(modal);
    if (managed) {
      const xcb_window_t id = Id(modal);
      owner = X->TransientFor(id);
      state = X->State(id);
      minimiseAllowed = X->AllowedActions(id).count("_NET_WM_ACTION_MINIMIZE") == 1;
      minimiseAsked = X->MotifButtons(id).Minimize;
      // Each request again after a while: a window manager still busy with the new window may
      // let the first one pass.
      QElapsedTimer clock;
      auto repeated = [&](const std::function<void()>& Request, const std::function<bool()>& Done) {
        clock.restart();
        qint64 sent = -1000;
        return WaitForWindowSystem([&] {
          if (clock.elapsed() - sent >= 1000) {
            Request();
            sent = clock.elapsed();
          }
          return Done();
        }, kWindowManagerWaitMs);
      };
      minimised = repeated([&] { X->RequestMinimize(id); }, [&] { return !X->Viewable(id); });
      back = repeated([&] { X->RequestActivate(Id(main)); },
                      [&] { return X->Viewable(id) && Window(modal)->isActiveWindow() && X->InputFocus() == id; });
    }
    modal.SetModalResult(mrOk);
  });
  EXPECT_EQ(modal.ShowModal(), mrOk);
  ASSERT_TRUE(managed) << "the window manager did not take the modal window";
  EXPECT_EQ(owner, Id(main));
  EXPECT_EQ(state.count("_NET_WM_STATE_MODAL"), 1u);
  EXPECT_TRUE(minimiseAllowed);
  EXPECT_TRUE(minimiseAsked);
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(back) << "the minimised modal form did not come back with the window it blocks";

  ShowManaged(modal);
  EXPECT_EQ(X->TransientFor(Id(modal)), xcb_window_t(XCB_WINDOW_NONE));
  modal.Hide();
  main.Hide();
}

// With the focus moved there from the keyboard, a button looks different from the same button
// without the focus: the default button (which the style already outlines) as well as another.
// When a modal form closes, the control that opened it has the focus again.
TEST_F(WindowManager, TheFocusShowsOnButtonsAndComesBackWhenAModalFormCloses) {
  TForm main(nullptr);
  main.SetBounds(50, 60, 400, 200);
  auto* edit = new TEdit(&main);
  edit->SetParent(&main);
  edit->SetBounds(10, 10, 150, 22);
  auto button = [](TForm& Form, Integer Left, Integer Top, const char16_t* Caption) {
    auto* b = new TButton(&Form);
    b->SetParent(&Form);
    b->SetBounds(Left, Top, 90, 28);
    b->SetCaption(Caption);
    return b;
  };
  TButton* save = button(main, 10, 60, u"Save");
  save->SetDefault(true);
  TButton* open = button(main, 110, 60, u"Open");
  TForm dialog(nullptr);
  dialog.SetBounds(120, 140, 250, 120);
  TButton* close = button(dialog, 80, 40, u"Close");
  close->SetCancel(true);
  close->SetModalResult(mrCancel);
  TModalResult shown = mrNone;
  bool escaped = false;
  open->OnClick = [&](TObject*) {
    // Inside the dialog's modal loop: Escape once the dialog has the keyboard.
    Application->QueueCall([&] {
      if (WaitForWindowSystem([&] { return Managed(dialog) && X->InputFocus() == Id(dialog); }, kWindowManagerWaitMs))
        escaped = X->PressKey(0xff1b);
      else
        dialog.SetModalResult(mrAbort);
    });
    shown = dialog.ShowModal();
  };
  ShowManaged(main);
  ASSERT_TRUE(WaitForWindowSystem([&] { return FindControlWithFocus() == edit; }, kWindowManagerWaitMs));
  auto look = [&](TButton* B) {
    WaitForWindowSystem(200);
    TBitmap b;
    GrabControl(B, &b);
    TMemoryStream bytes;
    b.SaveToStream(&bytes);
    return std::string(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
  };
  auto tabTo = [&](TWinControl* Target) {
    return X->PressKey(0xff09) && WaitForWindowSystem([&] { return FindControlWithFocus() == Target; }, 3000);
  };
  const auto saveWithout = look(save), openWithout = look(open);
  ASSERT_TRUE(tabTo(save));
  const auto saveWith = look(save);
  ASSERT_TRUE(tabTo(open));
  const auto openWith = look(open);
  EXPECT_NE(saveWith, saveWithout) << "the default button looks the same with the focus";
  EXPECT_NE(openWith, openWithout) << "the button looks the same with the focus";
  EXPECT_EQ(look(save), saveWithout);

  // Enter on "Open" opens the dialog; Escape closes it, and "Open" has the focus again.
  ASSERT_TRUE(X->PressKey(0xff0d));
  ASSERT_TRUE(WaitForWindowSystem([&] { return shown != mrNone; }, 2 * kWindowManagerWaitMs));
  EXPECT_TRUE(escaped);
  EXPECT_EQ(shown, mrCancel);
  EXPECT_TRUE(WaitForWindowSystem([&] { return FindControlWithFocus() == open && Window(main)->isActiveWindow(); },
                                  kWindowManagerWaitMs));
  main.Hide();
}

// A request to activate a window that comes back to the program after the window was hidden
// again (the progress window of a short print) leaves the keys with the window that has them:
// the program does not take the hidden window for its active one and end with none.
TEST_F(WindowManager, ARequestToActivateAWindowHiddenMeanwhileLeavesTheKeysWhereTheyAre) {
  TForm main(nullptr), brief(nullptr);
  main.SetBounds(50, 60, 300, 150);
  brief.SetBounds(100, 100, 200, 80);
  ShowManaged(main);
  ASSERT_TRUE(WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &main && X->InputFocus() == Id(main); },
                                  kWindowManagerWaitMs));
  ShowManaged(brief);
  brief.Hide();
  ASSERT_TRUE(WaitForWindowSystem([&] { return FormWithKeyboardFocus() == &main && X->InputFocus() == Id(main); },
                                  kWindowManagerWaitMs));
  X->SendToWindow(Id(brief), "_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, 0});
  WaitForWindowSystem(500);
  EXPECT_EQ(FormWithKeyboardFocus(), &main);
  EXPECT_EQ(X->InputFocus(), Id(main));
  main.Hide();
}

// A window shown maximised lies wholly on the screen, title bar included, once it is restored,
// by the program or by the user through the window manager: its normal place and size were
// brought onto the screen before it showed (the designer of 1057 x 610 pixels, centred on a
// screen 1024 pixels wide, stood 17 pixels past its right edge).
TEST_F(WindowManager, AWindowShownMaximisedIsRestoredOntoTheScreen) {
  struct Case {
    const char* name;
    TRect bounds;  // Left, Top: the client area's place; Width, Height: the outer size
    bool byUser;
  };
  const Case cases[] = {
      {"wider than the screen, restored by the program", Bounds(-16, 79, 1057, 610), false},
      {"wider than the screen, restored by the user", Bounds(-16, 79, 1057, 610), true},
      {"title bar above the top", Bounds(200, 0, 600, 400), true},
      {"larger than the screen", Bounds(-40, -30, 1200, 900), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
    form.SetWindowState(wsMaximized);
    ShowManaged(form);
    const xcb_window_t id = Id(form);
    auto maximised = [&] { return X->State(id).count("_NET_WM_STATE_MAXIMIZED_VERT") == 1; };
    ASSERT_TRUE(WaitForWindowSystem(maximised, kWindowManagerWaitMs)) << "the window did not show maximised";
    if (c.byUser) X->RequestRestore(id);
    else form.SetWindowState(wsNormal);
    ASSERT_TRUE(WaitForWindowSystem([&] { return !maximised() && !Window(form)->isMaximized(); }, kWindowManagerWaitMs))
        << "the window was not restored";
    const QRect area = Window(form)->screen()->availableGeometry();
    // The window manager and the program may move the window more than once on the way back:
    // the place it keeps for half a second counts.
    QRect frame;
    QElapsedTimer steady;
    steady.start();
    WaitForWindowSystem([&] {
      const QRect now = WmScreenRect(X->FrameOnScreen(id));
      if (now != frame) {
        frame = now;
        steady.restart();
      }
      return steady.elapsed() >= 500;
    }, kWindowManagerWaitMs);
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    form.Hide();
  }
}

// A message box is a dialog of the active form: kept with it, without minimise and maximise.
TEST_F(WindowManager, AMessageBoxIsTransientForTheActiveFormWithoutMinimiseOrMaximise) {
  TForm main(nullptr);
  main.SetBounds(50, 60, 500, 400);
  ShowManaged(main);
  TDialogService* previous = SetDialogService(nullptr);  // the desktop's real windows
  xcb_window_t owner = XCB_WINDOW_NONE;
  std::set<std::string> actions;
  TXServer::TMotifButtons asked;
  bool seen = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box) {
      const xcb_window_t id = static_cast<xcb_window_t>(box->winId());
      if (X->Managed(id)) {
        actions = X->AllowedActions(id);
        seen = true;
        owner = X->TransientFor(id);
        asked = X->MotifButtons(id);
      }
    }
    // Closed once seen, and in any case after a while, so that the test cannot hang.
    if ((seen || clock.elapsed() > 10000) && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
  });
  poll.start(20);
  Application->MessageBox(u"Saved.", u"People", MB_OK | MB_ICONINFORMATION);
  poll.stop();
  SetDialogService(previous);
  ASSERT_TRUE(seen) << "the message box was not managed in time";
  EXPECT_EQ(owner, Id(main));
  EXPECT_FALSE(asked.Minimize);
  EXPECT_FALSE(asked.Maximize);
  EXPECT_EQ(actions.count("_NET_WM_ACTION_RESIZE"), 0u);
  EXPECT_EQ(actions.count("_NET_WM_ACTION_MAXIMIZE_HORZ"), 0u);
  main.Hide();
}

}  // namespace
