// The system metrics and times of the toolkit.
#include "platform/ui/Windows.h"

#include <QApplication>
#include <QStyleHints>
#include <QScreen>
#include <QStyle>
#include <chrono>

#include "platform/ui/UIQt_p.h"

// Answers metric and timing queries from Qt's style, primary screen and style hints, and the tick
// count from the steady clock. Without a primary screen, or for an index not handled here, the
// metric is 0.
int GetSystemMetrics(int Index) {
  EnsureQtApplication();
  switch (Index) {
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
      return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXSCREEN:
      if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().width();
      return 0;
    case SM_CYSCREEN:
      if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().height();
      return 0;
    default:
      return 0;
  }
}

Cardinal GetTickCount() {
  using namespace std::chrono;
  // The steady clock never goes back; the cast keeps only the low bits of the count.
  return static_cast<Cardinal>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Cardinal GetDoubleClickTime() {
  EnsureQtApplication();
  return static_cast<Cardinal>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

Cardinal GetCaretBlinkTime() {
  EnsureQtApplication();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // Qt gives the full on-and-off cycle, so 1000 becomes 500; a cursor that does not blink gives 0.
  return flash > 0 ? static_cast<Cardinal>(flash / 2) : 0;
}
