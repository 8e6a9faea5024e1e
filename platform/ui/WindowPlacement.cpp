// How a form's window meets the window manager: the sizes the user may give it, the screen it
// lies on, and the window a dialog is kept with.
#include "platform/ui/WindowPlacement_p.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "platform/ui/Controls_p.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Forms.h"

namespace {

std::int64_t OverlapArea(const TRect& A, const TRect& B) {
  const Integer w = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
  const Integer h = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
  return w > 0 && h > 0 ? static_cast<std::int64_t>(w) * h : 0;
}

bool Contains(const TRect& Outer, const TRect& Inner) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

bool SizeableBorder(TFormBorderStyle Style) { return Style == bsSizeable || Style == bsSizeToolWin; }

// The offscreen platform shows no window to anyone: there is no screen a window could be lost
// on, and the program's own bounds stay as it set them.
bool ScreensShowWindows() {
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  return !offscreen;
}

// The frame around a window's client area in its normal state: the window manager's once the
// window was shown, else the frame the form reckons with (NonClientWidth and NonClientHeight,
// the caption at the top). A maximised window's frame is not the one it gets back when restored
// (window managers leave out the borders of a maximised window): the form's reckoning stands in.
TRect FrameAround(QWidget* Outer, Integer NonClientW, Integer NonClientH) {
  const bool normal = !(Outer->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  if (QWindow* wh = normal ? Outer->windowHandle() : nullptr) {
    const QMargins real = wh->frameMargins();
    if (!real.isNull()) return Rect(real.left(), real.top(), real.right(), real.bottom());
  }
  const Integer side = NonClientW / 2;
  return Rect(side, NonClientH - side, side, side);
}

// The window manager's hint that keeps Self with Owner (WM_TRANSIENT_FOR; none: removed). The
// toolkit sets it for dialogs and tool windows only. Only on an X server.
void SetTransientHint(QWindow* Self, QWindow* Owner) {
  SetKeptWithHint(Self, Owner ? static_cast<unsigned long>(Owner->winId()) : 0);
}

}  // namespace

TRect FitWindowIntoScreens(const TRect& Window, const std::vector<TRect>& Areas, std::size_t Primary) {
  if (Areas.empty()) return Window;
  for (const TRect& a : Areas)
    if (Contains(a, Window)) return Window;
  std::size_t best = Primary < Areas.size() ? Primary : 0;
  std::int64_t bestOverlap = 0;
  for (std::size_t i = 0; i < Areas.size(); ++i) {
    const std::int64_t o = OverlapArea(Window, Areas[i]);
    if (o > bestOverlap) {
      bestOverlap = o;
      best = i;
    }
  }
  const TRect& a = Areas[best];
  const Integer w = std::min(Window.Width(), a.Width()), h = std::min(Window.Height(), a.Height());
  const Integer l = std::clamp(Window.Left, a.Left, a.Right - w);
  const Integer t = std::clamp(Window.Top, a.Top, a.Bottom - h);
  return Bounds(l, t, w, h);
}

// The window (client area and menu bar) may take these sizes: a border style that is not
// sizeable keeps the size the program gives it; a sizeable one lies between its Constraints,
// and without a minimum it keeps at least the size it was designed at (the size it had when it
// was first shown, or a smaller one the program gave it since). A form that is not a window of
// its own, or a pop-up, has no limits.
void TCustomForm::ApplyWindowSizeHints() {
  QWidget* outer = WidgetOf(this);
  if (!outer) return;
  const QSize none(0, 0), unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QSize minSize = none, maxSize = unlimited;
  if (!FParent && !FPopupMode) {
    const TRect cr = ClientRect();
    const int w = std::max<Integer>(1, cr.Width()), h = std::max<Integer>(1, cr.Height() + MenuHeight());
    if (!SizeableBorder(FBorderStyle)) {
      // Maximised or minimised (or on the way back from it): the window manager sizes it.
      const bool normal = FWindowState == wsNormal &&
                          !(outer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
      if (normal) minSize = maxSize = QSize(w, h);
    } else {
      // The constraints are outer sizes; the window is the form less its frame and caption.
      const Integer ncw = NonClientWidth(), nch = NonClientHeight();
      const bool designMinimum = FDesignSizeKnown && !ObjectAs<TCustomDockForm>(this);
      // The design size as a minimum never keeps the window from fitting on its screen (or
      // from being maximised there).
      QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (QScreen* screen = outer->screen()) {
        const TRect m = FrameAround(outer, ncw, nch);
        const QRect area = screen->availableGeometry();
        room = QSize(std::max<int>(1, area.width() - m.Left - m.Right), std::max<int>(1, area.height() - m.Top - m.Bottom));
      }
      auto lower = [&](Integer constraint, Integer nc, Integer design, int now, int fits) {
        if (constraint > 0) return std::max<Integer>(1, constraint - nc);
        return designMinimum ? std::min<Integer>({design, now, fits}) : 0;
      };
      minSize = QSize(lower(Constraints()->MinWidth(), ncw, FDesignWindowSize.X, w, room.width()),
                      lower(Constraints()->MinHeight(), nch, FDesignWindowSize.Y, h, room.height()));
      if (Constraints()->MaxWidth() > 0)
        maxSize.setWidth(std::max<int>(minSize.width(), Constraints()->MaxWidth() - ncw));
      if (Constraints()->MaxHeight() > 0)
        maxSize.setHeight(std::max<int>(minSize.height(), Constraints()->MaxHeight() - nch));
    }
  }
  if (outer->minimumSize() == minSize && outer->maximumSize() == maxSize) return;
  // Widened first, so that no step asks for a minimum above the maximum.
  if (outer->maximumSize() != unlimited) outer->setMaximumSize(unlimited);
  if (outer->minimumSize() != minSize) outer->setMinimumSize(minSize);
  if (maxSize != unlimited) outer->setMaximumSize(maxSize);
}

// Runs each time the form's window is about to show: remembers the size the form was designed
// at (on the first showing), keeps a dialog, and a form shown modally, with the window it was
// opened from (the window it blocks: the window manager then minimises and restores the two
// together and hands the blocked window's activation to the modal one), and brings a window
// whose normal place does not lie wholly on one screen onto the screen that shows most of it
// (also when it shows maximised: restored, it lies on the screen with its title bar).
void TCustomForm::PrepareWindowForShow() {
  if (FParent || FPopupMode) return;
  QWidget* outer = WidgetOf(this);
  if (!outer) return;
  const TRect cr = ClientRect();
  const Integer w = cr.Width(), h = cr.Height() + MenuHeight();
  if (!FDesignSizeKnown) {
    FDesignSizeKnown = true;
    FDesignWindowSize = Point(w, h);
  }
  if (FBorderStyle == bsDialog) KeepWithActiveForm();
  // A window shown maximised or minimised gets its normal place too: the window manager
  // restores it there.
  if (!ScreensShowWindows()) return;
  const TRect m = FrameAround(outer, NonClientWidth(), NonClientHeight());
  const TRect frame = Rect(FLeft - m.Left, FTop - m.Top, FLeft + w + m.Right, FTop + h + m.Bottom);
  std::vector<TRect> areas;
  std::size_t primary = 0;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* s : screens) {
    if (s == QGuiApplication::primaryScreen()) primary = areas.size();
    const QRect r = s->availableGeometry();
    areas.push_back(Bounds(r.x(), r.y(), r.width(), r.height()));
  }
  const TRect fitted = FitWindowIntoScreens(frame, areas, primary);
  if (fitted == frame) return;
  SetBounds(fitted.Left + m.Left, fitted.Top + m.Top, FWidth - (frame.Width() - fitted.Width()),
            FHeight - (frame.Height() - fitted.Height()));
}

// A dialog is transient for the active form: the window manager keeps it above that window and
// gives it the decorations of a dialog. Tool windows keep their owner; a window that the active
// form is itself kept with would make a cycle and is kept with none.
void TCustomForm::KeepWithActiveForm() {
  if (ToolWindowOwnerOf(this)) return;
  QWidget* outer = WidgetOf(this);
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  QWidget* owner = active && active != this && WidgetOf(active) ? WidgetOf(active)->window() : nullptr;
  if (owner && (owner == outer || !owner->isVisible())) owner = nullptr;
  outer->winId();
  QWindow* self = outer->windowHandle();
  QWindow* transient = nullptr;
  if (owner) {
    owner->winId();
    transient = owner->windowHandle();
    int depth = 0;
    for (QWindow* p = transient; p && depth < 64; p = p->transientParent(), ++depth)
      if (p == self) {
        transient = nullptr;
        break;
      }
  }
  if (self && self->transientParent() != transient) self->setTransientParent(transient);
}

unsigned long KeptWithHint(QWindow* Self) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !Self) return 0;
  const xcb_window_t w = static_cast<xcb_window_t>(Self->winId());
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
  unsigned long owner = 0;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    owner = *static_cast<const uint32_t*>(xcb_get_property_value(r));
  free(r);
  return owner;
#else
  (void)Self;
  return 0;
#endif
}

void SetKeptWithHint(QWindow* Self, unsigned long Owner) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !Self) return;
  const xcb_window_t w = static_cast<xcb_window_t>(Self->winId());
  if (Owner) {
    const xcb_window_t o = static_cast<xcb_window_t>(Owner);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o);
  } else {
    xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(c);
#else
  (void)Self;
  (void)Owner;
#endif
}

// The toolkit tells the window manager of the window a dialog is kept with, and removes the
// hint from a window of the normal kind each time it shows; a modal form of the normal kind
// (which keeps its minimise and maximise buttons) says so itself once it shows.
// Only the window manager hears of it: the toolkit's own record of the window a window is kept
// with decides which windows its modal loop lets work, and lends a blocked form the input.
void HintWindowKeptWith(TCustomForm* Form) {
  if (Form->BorderStyle() == bsDialog || ToolWindowOwnerOf(Form)) return;
  QWidget* outer = WidgetOf(Form);
  QWindow* self = outer ? outer->windowHandle() : nullptr;
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  QWidget* owner = active && active != Form && WidgetOf(active) ? WidgetOf(active)->window() : nullptr;
  if (!self || !owner || owner == outer || !owner->isVisible() || !owner->windowHandle()) return;
  for (QWindow* p = owner->windowHandle(); p; p = p->transientParent())
    if (p == self) return;  // the owner is kept with this form: a cycle
  SetTransientHint(self, owner->windowHandle());
}

// A form that was kept with the window it blocked while modal is a window of its own again
// (a dialog stays with the form it was opened from).
void ReleaseFromBlockedWindow(TCustomForm* Form) {
  if (Form->BorderStyle() == bsDialog || ToolWindowOwnerOf(Form)) return;
  QWidget* outer = WidgetOf(Form);
  if (QWindow* self = outer ? outer->windowHandle() : nullptr) SetTransientHint(self, nullptr);
}

#if QT_CONFIG(xcb)
namespace {
// The toolkit's request to the window manager to activate a window (_NET_ACTIVE_WINDOW, sent to
// the root window) comes back to the program itself, and the toolkit then takes that window for
// the active one, before the X server moved the keyboard. A window shown and hidden again
// within a moment (the progress window of a short print) can have its request come back after
// it went away: the toolkit would take the hidden window for the active one, although the keys
// never left the window below, and have no active window at all once the hidden one is
// destroyed, so that the keys reach no control until the user clicks. Such a message is
// dropped when its window is no longer visible.
class TStaleActivationFilter : public QAbstractNativeEventFilter {
 public:
  explicit TStaleActivationFilter(xcb_atom_t ActiveWindow) : FActiveWindow(ActiveWindow) {}
  bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
    if (EventType != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(Message);
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    if (m->type != FActiveWindow) return false;
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle() && w->winId() == m->window) return !w->isVisible();
    return false;
  }

 private:
  xcb_atom_t FActiveWindow;
};
}  // namespace
#endif

void IgnoreActivationOfHiddenWindows() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  static const char name[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  if (atom == xcb_atom_t(XCB_ATOM_NONE)) return;
  static TStaleActivationFilter filter(atom);
  QCoreApplication::instance()->installNativeEventFilter(&filter);
#endif
}
