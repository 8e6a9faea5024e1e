// Input simulation for tests through real toolkit events.
#include <QIcon>
#include "platform/ui/UITest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIQt_p.h"

namespace {

// Prefers the bridge's PaintTarget, so that client coordinates fit the widget that gets the event,
// and falls back to the outer widget. A null control raises the same exception as one without a
// bridge.
QWidget* Target(TControl* c) {
  TWidgetBridge* b = c ? c->Bridge() : nullptr;
  if (!b) throw EInvalidOperation("The control has no window");
  return b->PaintTarget ? b->PaintTarget : b->Widget.data();
}

Qt::MouseButton QtButton(TMouseButton b) {
  return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// Picks the mouse buttons out of the shift state; the keyboard part of the same set goes through
// QtModifiers.
Qt::MouseButtons Buttons(TShiftState s) {
  Qt::MouseButtons b;
  if (s.Contains(ssLeft)) b |= Qt::LeftButton;
  if (s.Contains(ssRight)) b |= Qt::RightButton;
  if (s.Contains(ssMiddle)) b |= Qt::MiddleButton;
  return b;
}

// sendEvent delivers synchronously, so the control's handlers have run, and may even have freed
// the control, by the time this returns. That is also why the event can live on the stack.
void SendMouse(TControl* c, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               TShiftState shift, Integer x, Integer y) {
  QWidget* w = Target(c);
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  QMouseEvent e(type, local, global, button, buttons, QtModifiers(shift));
  QApplication::sendEvent(w, &e);
}

}  // namespace

void SimulateMouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Qt counts the button being pressed among the held ones, so it is added even when Shift lacks
  // it.
  SendMouse(Control, QEvent::MouseButtonPress, QtButton(Button), Buttons(Shift) | QtButton(Button), Shift, X, Y);
}

void SimulateMouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // At a release the button no longer counts as held: mbLeft with ssLeft in Shift sends an empty
  // button set.
  SendMouse(Control, QEvent::MouseButtonRelease, QtButton(Button), Buttons(Shift) & ~QtButton(Button), Shift, X, Y);
}

void SimulateMouseMove(TControl* Control, TShiftState Shift, Integer X, Integer Y) {
  // A move has no causing button in Qt; buttons held during a drag come from Shift alone.
  SendMouse(Control, QEvent::MouseMove, Qt::NoButton, Buttons(Shift), Shift, X, Y);
}

namespace {
// Returns the bridge's outer Widget, not the PaintTarget that Target prefers, because the frame
// lies around the client area.
QWidget* FrameWidget(TControl* Form) {
  auto* f = ObjectAs<TCustomForm>(Form);
  if (!f || !f->DrawsOwnFrame()) throw EInvalidOperation("The form draws no frame of its own");
  return f->Bridge()->Widget.data();
}

// The point goes from the parent's client area to the screen and then into the frame widget, so it
// stays meaningful while a drag moves the form. With the parent's client origin at screen (100,
// 50) and the widget at (115, 55), the point (20, 10) becomes global (120, 60) and local (5, 5).
void SendFrameMouse(TControl* Form, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                    TShiftState shift, Integer x, Integer y) {
  QWidget* w = FrameWidget(Form);
  TPoint g = Form->Parent()->ClientToScreen(Point(x, y));
  QPointF global(g.X, g.Y);
  QPointF local = w->mapFromGlobal(global.toPoint());
  QMouseEvent e(type, local, global, button, buttons, QtModifiers(shift));
  QApplication::sendEvent(w, &e);
}
}  // namespace

void SimulateFrameMouseDown(TControl* Form, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  SendFrameMouse(Form, QEvent::MouseButtonPress, QtButton(Button), Buttons(Shift) | QtButton(Button), Shift, X, Y);
}

void SimulateFrameMouseMove(TControl* Form, TShiftState Shift, Integer X, Integer Y) {
  SendFrameMouse(Form, QEvent::MouseMove, Qt::NoButton, Buttons(Shift), Shift, X, Y);
}

void SimulateFrameMouseUp(TControl* Form, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  SendFrameMouse(Form, QEvent::MouseButtonRelease, QtButton(Button), Buttons(Shift) & ~QtButton(Button), Shift, X, Y);
}

TCursor FrameCursor(TControl* Form) {
  QWidget* w = FrameWidget(Form);
  // Without a cursor of its own a Qt widget reports its parent's, which must not be taken for the
  // frame's.
  if (!w->testAttribute(Qt::WA_SetCursor)) return crDefault;
  switch (w->cursor().shape()) {
    case Qt::SizeHorCursor: return crSizeWE;
    case Qt::SizeVerCursor: return crSizeNS;
    case Qt::SizeFDiagCursor: return crSizeNWSE;
    case Qt::SizeBDiagCursor: return crSizeNESW;
    default: return crDefault;
  }
}

void SimulateClick(TControl* Control, Integer X, Integer Y, TMouseButton Button, TShiftState Shift) {
  // The handle is taken while the control surely exists. A press handler may free the control, so
  // its identity is checked through the handle, without touching the pointer, before the release
  // is sent.
  THandle32 h = Control->Handle();
  SimulateMouseDown(Control, Button, Shift, X, Y);
  if (TObject::FromHandle(h) != Control) return;
  SimulateMouseUp(Control, Button, Shift, X, Y);
}

void SimulateDblClick(TControl* Control, Integer X, Integer Y, TShiftState Shift) {
  THandle32 h = Control->Handle();
  SimulateClick(Control, X, Y, mbLeft, Shift);
  if (TObject::FromHandle(h) != Control) return;
  // Qt derives double clicks from window-system input, not from events sent directly, so the
  // second press is sent with the double-click type. The control may be freed by the first click
  // or by this press, hence a check after each.
  SendMouse(Control, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Shift, X, Y);
  if (TObject::FromHandle(h) != Control) return;
  SimulateMouseUp(Control, mbLeft, Shift, X, Y);
}

void SimulateWheel(TControl* Control, Integer Delta, Integer X, Integer Y, TShiftState Shift) {
  QWidget* w = Target(Control);
  QPointF local(X, Y);
  // The turn is passed as a vertical angle delta with no pixel delta. Qt counts in eighths of a
  // degree, so a Delta of 120 is one notch of 15 degrees.
  QWheelEvent e(local, w->mapToGlobal(local.toPoint()), QPoint(), QPoint(0, Delta), Buttons(Shift),
                QtModifiers(Shift), Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void SimulateKey(TWinControl* Control, Word Key, TShiftState Shift) { Control->SendKey(Key, Shift); }

void SimulateChar(TWinControl* Control, Char Ch) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  // A widget with a focus proxy never holds the focus itself, so the key goes where real typing
  // would arrive.
  if (w->focusProxy()) w = w->focusProxy();
  // The key code is 0, so the character travels in the event's text alone and comparisons with key
  // codes do not match.
  QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(Ch)));
  QApplication::sendEvent(w, &down);
}

void PostChar(TWinControl* Control, Char Ch) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  if (w->focusProxy()) w = w->focusProxy();
  // Posted events must come from the heap: the queue takes ownership and deletes them after
  // delivery.
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(Ch))));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(Ch))));
}

void SimulateLayoutKey(TWinControl* Control, Char Produced, Integer NativeScanCode, TShiftState Shift) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  if (w->focusProxy()) w = w->focusProxy();
  const Qt::KeyboardModifiers mods = QtModifiers(Shift);
  // Qt's codes for Latin letters are those of the capitals, so 'a' (97) becomes 65, while '#'
  // keeps its 35. The text still carries the character as produced.
  const int key = Produced >= u'a' && Produced <= u'z' ? Produced - 32 : Produced;
  QKeyEvent down(QEvent::KeyPress, key, mods, static_cast<quint32>(NativeScanCode), 0, 0, QString(QChar(Produced)));
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods, static_cast<quint32>(NativeScanCode), 0, 0, QString(QChar(Produced)));
  if (WidgetOf(Control)) QApplication::sendEvent(w, &up);
}

void SimulateComposition(TWinControl* Control, const String& Preedit, Integer Cursor) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  QList<QInputMethodEvent::Attribute> attrs;
  // The length of 1 makes the cursor visible; Qt treats a length of 0 as a hidden cursor.
  attrs.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, Cursor, 1));
  QInputMethodEvent e(ToQ(Preedit), attrs);
  QApplication::sendEvent(w, &e);
}

void SimulateCompositionCommit(TWinControl* Control, const String& Commit) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  // The event's preedit text is left empty, which removes the composed text as the commit string
  // is inserted.
  QInputMethodEvent e;
  e.setCommitString(ToQ(Commit));
  QApplication::sendEvent(w, &e);
}

TRect InputMethodCursorRect(TWinControl* Control) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  // Asks the widget by the same query event that Qt uses for input methods, so the answer comes
  // from the control's own handling.
  QInputMethodQueryEvent q(Qt::ImCursorRectangle | Qt::ImEnabled);
  QApplication::sendEvent(w, &q);
  QRect r = q.value(Qt::ImCursorRectangle).toRect();
  // Widget coordinates into the client area's.
  TWidgetBridge* b = Control->Bridge();
  if (QWidget* client = b ? b->PaintTarget : nullptr)
    if (client != w) r.moveTopLeft(client->mapFrom(w, r.topLeft()));
  // QRect::right() is left + width - 1, whereas this rectangle's right edge is exclusive: left 10
  // and width 1 give 11. The edges are therefore built from the size.
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void SimulateInPlaceEdit(const String& Text, bool Accept) {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!edit) throw EInvalidOperation("No in-place editor has the focus");
  // With everything selected, the insertion replaces the old label instead of adding to it.
  edit->selectAll();
  edit->insert(ToQ(Text));
  int key = Accept ? Qt::Key_Return : Qt::Key_Escape;
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(edit, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  // Enter or Esc may close the editor, so the release is sent only if it still has the focus; the
  // comparison does not touch the object.
  if (QApplication::focusWidget() == edit) QApplication::sendEvent(edit, &up);
  ProcessPendingEvents();
}

std::vector<String> OpenPopupMenuEntries() {
  EnsureQtApplication();
  std::vector<String> r;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return r;
  for (QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    // Qt puts the shortcut behind a tab in the text, so "Copy\tCtrl+C" yields "Copy". Any & marks
    // in the caption stay.
    r.push_back(a->isSeparator() ? String(u"-") : FromQ(a->text().section(QLatin1Char('\t'), 0, 0)));
  }
  return r;
}

void SimulateMouseEnter(TControl* Control) {
  QWidget* w = Target(Control);
  // Entering is always reported at (1, 1), just inside the widget's corner.
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &e);
}

void SimulateMouseLeave(TControl* Control) {
  QWidget* w = Target(Control);
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

void SimulateWindowResize(TControl* Form, Integer ClientWidth, Integer ClientHeight) {
  QWidget* w = WidgetOf(Form);
  if (!w) throw EInvalidOperation("The control has no window");
  auto* f = ObjectAs<TCustomForm>(Form);
  Integer menu = 0;
  // What is left of Height after the client height and an allowance for the border style is height
  // the widget needs beyond the client area. Height 339 and ClientHeight 280 with an allowance of
  // 39 leave 20, so a requested client height of 200 makes the widget 220 high.
  if (f) menu = f->Height() - f->ClientHeight() - (f->BorderStyle() == bsNone ? 0 : (f->BorderStyle() >= bsToolWindow ? 31 : 39));
  w->resize(ClientWidth, ClientHeight + menu);
  // Qt holds back the resize event of a hidden widget until it is shown, so it is sent by hand
  // here.
  if (!w->isVisible()) {
    QResizeEvent e(w->size(), w->size());
    QApplication::sendEvent(w, &e);
  }
  QApplication::processEvents();
}

void SimulateWindowMove(TControl* Form, Integer X, Integer Y) {
  QWidget* w = WidgetOf(Form);
  if (!w) throw EInvalidOperation("The control has no window");
  // Read before the geometry changes, because the move event for a hidden window has to carry the
  // old position.
  const QPoint old = w->geometry().topLeft();
  // setGeometry places the area inside the window frame; move() would place the frame instead.
  w->setGeometry(QRect(QPoint(X, Y), w->size()));
  if (!w->isVisible()) {
    QMoveEvent e(QPoint(X, Y), old);
    QApplication::sendEvent(w, &e);
  }
  QApplication::processEvents();
}

void SimulateWindowClose(TControl* Form) {
  QWidget* w = WidgetOf(Form);
  if (!w) throw EInvalidOperation("The control has no window");
  QCloseEvent e;
  // Only the event is delivered. Unlike QWidget::close(), nothing here hides the window
  // afterwards, so what happens to it is up to the code handling the event.
  QApplication::sendEvent(w, &e);
}

void SimulateWindowMinimize(TControl* Form) {
  QWidget* w = WidgetOf(Form);
  if (!w || !w->isWindow()) throw EInvalidOperation("The control has no window");
  // Adding the flag keeps the other states, so a maximised window is still marked as maximised
  // while minimised.
  w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

// A form without a widget, or whose widget is not top-level, answers false instead of raising.
bool IsWindowMinimized(TControl* Form) {
  QWidget* w = WidgetOf(Form);
  return w && w->isWindow() && w->isMinimized();
}

bool IsInputBlockedByModal(TControl* Form) { return WindowBlockedByModal(Target(Form)); }

void ProcessPendingEvents() {
  EnsureQtApplication();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

void DeleteReleasedWidgets() {
  EnsureQtApplication();
  // Deferred deletions are requested by type because processEvents() does not carry them out when
  // no event loop is running; the null receiver means all objects.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

static void ImageToBitmap(const QImage& Source, TBitmap* Target) {
  // Both sides must use 4 bytes per pixel for the raw row copy below; the alpha bytes are copied
  // too.
  QImage img = Source.convertToFormat(QImage::Format_ARGB32);
  Target->SetPixelFormat(pf32bit);
  Target->SetSize(img.width(), img.height());
  // Rows are fetched one by one, so the two images need not share a row order or spacing; a row of
  // 10 pixels copies 40 bytes.
  for (int y = 0; y < img.height(); ++y) {
    Byte* dst = Target->ScanLine(y);
    const uchar* src = img.constScanLine(y);
    std::memcpy(dst, src, static_cast<std::size_t>(img.width()) * 4);
  }
}

void GrabControl(TControl* Control, TBitmap* Target) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  // Lets queued layout and state changes take effect before the picture is taken.
  ProcessPendingEvents();
  // The bitmap gets device pixels: at a scale of 2, a widget 100 wide gives 200 columns.
  ImageToBitmap(w->grab().toImage(), Target);
}

void GrabWindowIcon(TControl* Form, TBitmap* Target) {
  QWidget* w = WidgetOf(Form);
  if (!w) throw EInvalidOperation("The control has no window");
  QWidget* win = w->window();
  QIcon icon = win->windowIcon();
  QList<QSize> sizes = icon.availableSizes();
  // An icon that lists no sizes is treated like a missing one, which also keeps first() from
  // running on an empty list.
  if (icon.isNull() || sizes.isEmpty()) {
    Target->Assign(nullptr);
    return;
  }
  ImageToBitmap(icon.pixmap(sizes.first()).toImage(), Target);
}

void SaveControlScreenshot(TControl* Control, const String& FileName) {
  QWidget* w = WidgetOf(Control);
  if (!w) throw EInvalidOperation("The control has no window");
  ProcessPendingEvents();
  if (!w->grab().save(ToQ(FileName), "PNG")) throw EInOutError(u"Cannot write " + FileName);
}

void SimulateScrollBar(TWinControl* Control, Integer Bar, TScrollBarAction Action, Integer Pos) {
  TWidgetBridge* b = Control ? Control->Bridge() : nullptr;
  // The bar constant is checked before it indexes Bars, so the order of these conditions matters.
  if (!b || (Bar != SB_HORZ && Bar != SB_VERT) || !b->Bars[Bar])
    throw EInvalidOperation("The control has no such scroll bar");
  QScrollBar* sb = b->Bars[Bar];
  switch (Action) {
    case sbaLineUp: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case sbaLineDown: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case sbaPageUp: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case sbaPageDown: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case sbaThumb:
      // Pressing the thumb, dragging it (the bar reports the track position on the way) and
      // releasing it, as the bar does for a mouse drag.
      sb->setSliderDown(true);
      // The slider must be down at this point, since Qt reports sliderMoved only then. Pos is
      // limited to the bar's range.
      sb->setSliderPosition(Pos);
      sb->setSliderDown(false);
      break;
  }
  QCoreApplication::processEvents();
}

void SimulatePan(TControl* Control, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Steps) {
  QWidget* w = Target(Control);
  // Created on first use and kept for the whole process, so successive pans come from the same
  // device.
  static QPointingDevice* touch =
      new QPointingDevice(QStringLiteral("simulated touch screen"), 0x7e57, QInputDevice::DeviceType::TouchScreen,
                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
  // Guards the division below and ensures at least one move between press and lift.
  if (Steps < 1) Steps = 1;
  auto send = [&](QEvent::Type type, QEventPoint::State state, double x, double y) {
    QPointF local(x, y);
    // The constant point id 0 marks all events of the pan as the same finger.
    QEventPoint point(0, state, local, w->mapToGlobal(local));
    QTouchEvent e(type, touch, Qt::NoModifier, {point});
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::TouchBegin, QEventPoint::State::Pressed, X1, Y1);
  // Each position is computed from the start, so rounding does not add up: from 0 to 10 in 4 steps
  // gives 2.5, 5, 7.5 and 10. The last move reaches the end point, so the lift adds no movement.
  for (Integer k = 1; k <= Steps; ++k)
    send(QEvent::TouchUpdate, QEventPoint::State::Updated, X1 + (double)(X2 - X1) * k / Steps,
         Y1 + (double)(Y2 - Y1) * k / Steps);
  send(QEvent::TouchEnd, QEventPoint::State::Released, X2, Y2);
}
