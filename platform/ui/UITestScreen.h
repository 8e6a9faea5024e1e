#pragma once
// Test helpers that go through the window system as a user does. Keys typed here go to the
// window that has the keyboard focus as the window system reports it (not to the control the
// program meant to focus), the screen is read back as it shows, window frame included, and a
// test on a real X server can have a window manager on its display.
#include <functional>
#include <memory>

#include "platform/ui/Forms.h"

// Whether windows show on a real X server (not on the offscreen platform).
bool OnX11Screen();
// Processes events until Done answers true or Milliseconds have passed; answers Done(). A window
// manager and the X server answer in their own time.
bool WaitForWindowSystem(const std::function<bool()>& Done, Integer Milliseconds);
// Processes events for Milliseconds.
void WaitForWindowSystem(Integer Milliseconds);
// The form whose window has the keyboard focus, or nullptr when no window of the program has it.
TCustomForm* FormWithKeyboardFocus();
// The window system's id of the program's window that has the keyboard focus (on X, the window
// the server sends keys to), 0 when no window of the program has it.
unsigned long KeyboardFocusWindowId();
// The window system's id of the form's own window (on X, the client window the window manager
// frames), 0 when the form has no window.
unsigned long FormWindowId(TCustomForm* Form);
// The message box of the toolkit that is up as the active modal window: its text and its window
// system id. False when none is up.
bool ActiveMessageBox(String& Text, unsigned long& WindowId);
// Closes the message box that is up, as its window's close button does (nothing when none is).
void CloseActiveMessageBox();
// The file dialog of the toolkit that is up as the active modal window: the file name its name
// field holds and its window system id. False when none is up.
bool ActiveFileDialog(String& FileName, unsigned long& WindowId);
// A key typed on the keyboard: its press and release go to the window that has the keyboard
// focus. False when no window of the program has it (the key is then lost).
bool TypeKey(Word Key, TShiftState Shift = {});
// Characters typed one by one, as TypeKey.
bool TypeText(const String& Text);
// The entry that the open drop-down list of a combo box marks (shown selected; Enter would take
// it), -1 when it marks none or the list is closed.
class TCustomComboBox;
Integer MarkedListEntry(TCustomComboBox* Combo);
// Saves the part of the screen that the form's window covers, with the frame the window manager
// draws around it, as a PNG file (raises EInOutError when it cannot).
void SaveWindowScreenshot(TCustomForm* Form, const String& FileName);

// A window manager (openbox) on the display of the test, started when none runs there yet and
// stopped when this is destroyed; a display that has one already keeps it. Without openbox
// installed, or off an X server, it does nothing. Its settings and cache are read from and
// written to a temporary folder of its own, not the user's.
class TTestWindowManager {
 public:
  TTestWindowManager();
  ~TTestWindowManager();
  TTestWindowManager(const TTestWindowManager&) = delete;
  TTestWindowManager& operator=(const TTestWindowManager&) = delete;

 private:
  struct TProcess;
  std::unique_ptr<TProcess> FProcess;
};
