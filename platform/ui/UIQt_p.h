#pragma once
// Private toolkit helpers of the user-interface layer (only for .cpp files of platform/ui).
#include <QString>

#include "platform/rtl/Types.h"

class QWidget;

// Creates the toolkit's application object once per process (with the executable's name as
// the only argument) and answers whether the toolkit is usable.
void EnsureQtApplication();

inline QString ToQ(const String& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline String FromQ(const QString& s) {
  return String(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// A String seen as Qt text, without a copy (to compare with one).
inline QStringView ViewQ(const String& s) { return QStringView(s.data(), static_cast<qsizetype>(s.size())); }

// Raises a top-level window (not on the offscreen platform, which cannot).
void RaiseWindow(QWidget* W);
// Makes a shown top-level window the active one (at once, so that focus follows); a window
// that an application-modal window blocks stays as it is.
void ActivateWindow(QWidget* W);
// Whether W's window is blocked by the running application-modal window (not the modal window
// itself, nor a window kept with it as its transient child).
bool WindowBlockedByModal(QWidget* W);

// The toolkit window that should own a dialog now (the active form's window or nullptr).
QWidget* DialogParentWidget();
// Set by the forms unit: gives the active form's widget.
extern QWidget* (*GActiveWindowHook)();
// Set by the forms unit: the application's title (for message boxes of mtCustom).
extern String (*GApplicationTitleHook)();
