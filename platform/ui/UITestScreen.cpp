// Test helpers that go through the window system (see UITestScreen.h).
#include "platform/ui/UITestScreen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/ui/Controls_p.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UIQt_p.h"

// Lets a test act on and observe the program through the toolkit's focus window, active modal
// widget and screen pixels. Typed keys go as events to the focus window, and the focus queries
// start from that same window, so both follow where the focus really is. Focus and windows change
// while events are processed, so a caller runs WaitForWindowSystem between an action and the query
// that checks it. The window manager process is optional: FProcess stays null when it could not be
// started or did not keep running.
bool OnX11Screen() {
  EnsureQtApplication();
  return QGuiApplication::platformName() == u"xcb";
}

// Events are processed before Done is asked and before the time is checked, so even 0 milliseconds
// gives one round. At the deadline Done is asked once more, and its answer is the result. Without
// Done the whole time is waited out.
bool WaitForWindowSystem(const std::function<bool()>& Done, Integer Milliseconds) {
  EnsureQtApplication();
  QElapsedTimer t;
  t.start();
  for (;;) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (Done && Done()) return true;
    if (t.elapsed() >= Milliseconds) return Done ? Done() : true;
    QThread::msleep(5);
  }
}

void WaitForWindowSystem(Integer Milliseconds) { WaitForWindowSystem(nullptr, Milliseconds); }

namespace {
// The widget window of the program that has the keyboard focus.
QWidget* FocusWindowWidget() {
  QWindow* focus = QGuiApplication::focusWindow();
  if (!focus) return nullptr;
  // A top-level widget without a native window has a null handle; it cannot match, as focus is not
  // null here.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == focus) return w;
  return nullptr;
}

// Delivery is synchronous: the key's handlers have run when this returns. True means that a window
// had the focus, not that something used the key.
bool SendToFocusWindow(int QtKey, Qt::KeyboardModifiers Mods, const QString& Text) {
  QWindow* focus = QGuiApplication::focusWindow();
  if (!focus) return false;
  QKeyEvent down(QEvent::KeyPress, QtKey, Mods, Text);
  QCoreApplication::sendEvent(focus, &down);
  // The key may have closed the window.
  if (QGuiApplication::focusWindow() == focus) {
    QKeyEvent up(QEvent::KeyRelease, QtKey, Mods, Text);
    QCoreApplication::sendEvent(focus, &up);
  }
  return true;
}
}  // namespace

TCustomForm* FormWithKeyboardFocus() {
  EnsureQtApplication();
  QWidget* w = FocusWindowWidget();
  // Climbs from the control of the window towards its parents, so the innermost form wins.
  for (TControl* c = w ? ControlOfWidget(w) : nullptr; c; c = c->Parent())
    if (auto* f = ObjectAs<TCustomForm>(c)) return f;
  return nullptr;
}

unsigned long KeyboardFocusWindowId() {
  EnsureQtApplication();
  QWindow* focus = QGuiApplication::focusWindow();
  return focus ? static_cast<unsigned long>(focus->winId()) : 0;
}

unsigned long FormWindowId(TCustomForm* Form) {
  EnsureQtApplication();
  QWidget* w = Form ? WidgetOf(Form) : nullptr;
  if (!w) return 0;
  // A form inside another window answers with the id of that top-level window. Asking the
  // top-level widget also keeps winId() from making a child widget native.
  w = w->window();
  return static_cast<unsigned long>(w->winId());
}

bool ActiveMessageBox(String& Text, unsigned long& WindowId) {
  EnsureQtApplication();
  // The cast gives null for another kind of modal window as well; Text and WindowId are then left
  // untouched.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  Text = FromQ(box->text());
  WindowId = static_cast<unsigned long>(box->winId());
  return true;
}

void CloseActiveMessageBox() {
  EnsureQtApplication();
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->close();
}

bool ActiveFileDialog(String& FileName, unsigned long& WindowId) {
  EnsureQtApplication();
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog) return false;
  // The toolkit's own dialog names its name field so.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // A dialog without such a field still counts as found, with an empty name.
  FileName = name ? FromQ(name->text()) : String();
  WindowId = static_cast<unsigned long>(dialog->winId());
  return true;
}

bool TypeKey(Word Key, TShiftState Shift) {
  EnsureQtApplication();
  // Modifiers travel inside the key's own events; no separate press of Shift or Ctrl is sent.
  const TQtKey key = QtKeyOf(Key, Shift);
  return SendToFocusWindow(key.Key, key.Modifiers, key.Text);
}

bool TypeText(const String& Text) {
  EnsureQtApplication();
  for (Char ch : Text) {
    const QChar q(ch);
    int qk = 0;
    // Qt's codes for Latin letters are those of the capitals: "a" is sent as key 0x41 with the
    // text "a". A non-letter from 0x80 up keeps key 0 and is carried by its text alone.
    if (q.isLetter()) qk = q.toUpper().unicode();
    else if (q.unicode() < 0x80) qk = q.unicode();
    // Characters before the failing one have already been delivered.
    if (!SendToFocusWindow(qk, Qt::NoModifier, QString(q))) return false;
  }
  return true;
}

Integer MarkedListEntry(TCustomComboBox* Combo) {
  auto* cb = qobject_cast<QComboBox*>(WidgetOf(Combo));
  if (!cb || !cb->view() || !cb->view()->isVisible() || !cb->view()->selectionModel()) return -1;
  const QModelIndexList selected = cb->view()->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void SaveWindowScreenshot(TCustomForm* Form, const String& FileName) {
  QWidget* w = WidgetOf(Form);
  if (!w) throw EInvalidOperation("The form has no window");
  w = w->window();
  ProcessPendingEvents();
  QScreen* screen = w->screen();
  if (!screen) throw EInvalidOperation("The window is on no screen");
  // The frame geometry holds the window manager's frame where there is one.
  const QRect r = w->frameGeometry();
  // Window 0 stands for the whole screen, so whatever covers the form is in the picture too.
  const QPixmap shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
  if (shot.isNull() || !shot.save(ToQ(FileName), "PNG")) throw EInOutError(u"Cannot write " + FileName);
}

// Process is declared last and so destroyed first, while its folder still exists.
struct TTestWindowManager::TProcess {
  QTemporaryDir Home;
  QProcess Process;
};

TTestWindowManager::TTestWindowManager() {
  if (!OnX11Screen()) return;
  const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (program.isEmpty()) return;
  FProcess = std::make_unique<TProcess>();
  if (!FProcess->Home.isValid()) {
    FProcess.reset();
    return;
  }
  QProcess& p = FProcess->Process;
  // The rest of the environment, the display included, is inherited. The XDG folders are set as
  // well, since they take precedence over HOME.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString home = FProcess->Home.path();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, {QStringLiteral("--sm-disable")});
  // A display that has a window manager already makes this one give up at once.
  if (!p.waitForStarted(5000) || p.waitForFinished(800)) FProcess.reset();
}

TTestWindowManager::~TTestWindowManager() {
  if (!FProcess) return;
  QProcess& p = FProcess->Process;
  p.terminate();
  if (!p.waitForFinished(3000)) {
    p.kill();
    // Waits for the killed process to end before the members, and with them its folder, are
    // destroyed.
    p.waitForFinished(3000);
  }
}
