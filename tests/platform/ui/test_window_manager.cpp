// What a real window manager makes of the forms' windows: the actions it allows, the buttons
// the window asks it for, the size a resize request leaves, the place a window placed off the
// screen ends up at, and the window a dialog is kept with. Suite WindowManager runs on a
// virtual X server under openbox (CTest's platform_ui_wm, scripts/run-under-openbox.sh) and
// is skipped elsewhere. The tests ask the X server directly, as another client would.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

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

#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITestScreen.h"

namespace {

// How long the window manager and the X server get to answer.
constexpr int kWindowManagerWaitMs = 10000;

// A connection of its own to the X server.
class TXServer {
 public:
  TXServer() {
    FConn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FConn)) {
      xcb_disconnect(FConn);
      FConn = nullptr;
      return;
    }
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data->root;
  }
  ~TXServer() {
    if (FConn) xcb_disconnect(FConn);
  }
  bool Connected() const { return FConn != nullptr; }

  xcb_atom_t Atom(const char* Name) {
    auto* r = xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, static_cast<uint16_t>(strlen(Name)), Name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
  }

  // A property of 32-bit items (atoms, windows, cardinals); empty when the window has none.
  std::vector<uint32_t> Property(xcb_window_t W, xcb_atom_t Prop) {
    std::vector<uint32_t> out;
    auto* r = xcb_get_property_reply(FConn, xcb_get_property(FConn, 0, W, Prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
  }

  bool WindowManagerRunning() { return !Property(FRoot, Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }

  // The actions the window manager allows on a window it manages, by name.
  std::set<std::string> AllowedActions(xcb_window_t W) {
    std::set<std::string> names;
    for (uint32_t a : Property(W, Atom("_NET_WM_ALLOWED_ACTIONS"))) {
      auto* r = xcb_get_atom_name_reply(FConn, xcb_get_atom_name(FConn, a), nullptr);
      if (r) names.insert(std::string(xcb_get_atom_name_name(r), static_cast<size_t>(xcb_get_atom_name_name_length(r))));
      free(r);
    }
    return names;
  }

  // The buttons the window asks the window manager for through its Motif hints (the hints
  // most window managers take their title bar buttons from; openbox decides those of a dialog
  // by its type and gives it a minimise button whatever the hints say).
  struct TMotifButtons {
    bool Minimize = true, Maximize = true;
  };
  TMotifButtons MotifButtons(xcb_window_t W) {
    enum : uint32_t { kFunctions = 1, kDecorations = 2, kAll = 1, kFuncMinimize = 8, kFuncMaximize = 16,
                      kDecorMinimize = 32, kDecorMaximize = 64 };
    std::vector<uint32_t> v = Property(W, Atom("_MOTIF_WM_HINTS"));
    if (v.size() < 3) return {};
    // A part the flags leave out allows everything; so does its "all" bit.
    auto offered = [&](uint32_t flag, uint32_t bits, uint32_t bit) { return !(v[0] & flag) || (bits & kAll) || (bits & bit); };
    TMotifButtons b;
    b.Minimize = offered(kFunctions, v[1], kFuncMinimize) || offered(kDecorations, v[2], kDecorMinimize);
    b.Maximize = offered(kFunctions, v[1], kFuncMaximize) || offered(kDecorations, v[2], kDecorMaximize);
    return b;
  }

  // Whether the window is mapped and shows (its frame mapped too).
  bool Viewable(xcb_window_t W) {
    auto* r = xcb_get_window_attributes_reply(FConn, xcb_get_window_attributes(FConn, W), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return viewable;
  }

  // Whether the window manager manages the window: it shows, and the window manager has told it
  // what it may do and how wide its frame is.
  bool Managed(xcb_window_t W) {
    return Viewable(W) && !AllowedActions(W).empty() && Property(W, Atom("_NET_FRAME_EXTENTS")).size() == 4;
  }

  // The window's client area on the screen, and with the window manager's frame around it.
  QRect ClientOnScreen(xcb_window_t W) {
    QRect r;
    auto* g = xcb_get_geometry_reply(FConn, xcb_get_geometry(FConn, W), nullptr);
    auto* t = xcb_translate_coordinates_reply(FConn, xcb_translate_coordinates(FConn, W, FRoot, 0, 0), nullptr);
    if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    free(g);
    free(t);
    return r;
  }
  QRect FrameOnScreen(xcb_window_t W) {
    const std::vector<uint32_t> e = Property(W, Atom("_NET_FRAME_EXTENTS"));  // left, right, top, bottom
    if (e.size() != 4) return ClientOnScreen(W);
    return ClientOnScreen(W).adjusted(-static_cast<int>(e[0]), -static_cast<int>(e[2]), static_cast<int>(e[1]),
                                      static_cast<int>(e[3]));
  }

  xcb_window_t TransientFor(xcb_window_t W) {
    std::vector<uint32_t> v = Property(W, XCB_ATOM_WM_TRANSIENT_FOR);
    return v.empty() ? xcb_window_t(XCB_WINDOW_NONE) : v[0];
  }

  // Asks for a new place and size of a window, as another program (a pager, a script) does;
  // the window manager decides what becomes of it.
  void RequestGeometry(xcb_window_t W, int X, int Y, int Width, int Height) {
    const uint32_t values[] = {static_cast<uint32_t>(X), static_cast<uint32_t>(Y), static_cast<uint32_t>(Width),
                               static_cast<uint32_t>(Height)};
    xcb_configure_window(FConn, W,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(FConn);
  }

 private:
  xcb_connection_t* FConn = nullptr;
  xcb_window_t FRoot = XCB_WINDOW_NONE;
};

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
      const QRect client = X->ClientOnScreen(id);
      return form.Left() == client.x() && form.Top() == client.y() && form.ClientWidth() == client.width() &&
             form.ClientHeight() == client.height();
    };
    WaitForWindowSystem([&] { return area.contains(X->FrameOnScreen(id)) && follows(); }, c.inside ? 300 : 10000);
    const QRect frame = X->FrameOnScreen(id), client = X->ClientOnScreen(id);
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
