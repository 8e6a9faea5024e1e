#pragma once
// Input simulation for tests: real toolkit events delivered to a control's widget, so they
// take the same path as the user's mouse and keyboard (event bridge, shift state, double
// clicks, dialog keys, default handler). Coordinates are the control's client coordinates.
#include <vector>

#include "platform/ui/Controls.h"

// A press and a release of one button.
void SimulateMouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
void SimulateMouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
void SimulateMouseMove(TControl* Control, TShiftState Shift, Integer X, Integer Y);
// Press and release.
void SimulateClick(TControl* Control, Integer X, Integer Y, TMouseButton Button = mbLeft,
                   TShiftState Shift = {});
// Press, release, double-click press, release (what the platform delivers for a double click).
void SimulateDblClick(TControl* Control, Integer X, Integer Y, TShiftState Shift = {});
// A wheel turn by Delta (WHEEL_DELTA per notch; positive turns away from the user).
void SimulateWheel(TControl* Control, Integer Delta, Integer X, Integer Y, TShiftState Shift = {});
// A key press and release on the control (which should have the focus).
void SimulateKey(TWinControl* Control, Word Key, TShiftState Shift = {});
// Typing a character (key press with text).
void SimulateChar(TWinControl* Control, Char Ch);
// The same key queued as a keyboard delivers it: the control gets it when the event loop next
// looks at its events (not before this returns).
void PostChar(TWinControl* Control, Char Ch);
// A key of the keyboard layout: the toolkit's key code and text are those of the character
// Produced (a shifted symbol such as '#'), NativeScanCode the key's place on the keyboard.
void SimulateLayoutKey(TWinControl* Control, Char Produced, Integer NativeScanCode, TShiftState Shift);
// The input method composing Preedit (its cursor at Cursor) on the control, and delivering
// the final text Commit (which ends the composition).
void SimulateComposition(TWinControl* Control, const String& Preedit, Integer Cursor);
void SimulateCompositionCommit(TWinControl* Control, const String& Commit);
// Where the toolkit places the input method's candidate window for the control (its cursor
// rectangle in the control's client coordinates).
TRect InputMethodCursorRect(TWinControl* Control);
// The user typing Text over the focused in-place editor (a tree or list view label) and
// pressing Enter (Accept) or Esc; raises EInvalidOperation when no editor has the focus.
void SimulateInPlaceEdit(const String& Text, bool Accept = true);
// The entries of the open pop-up menu (captions without shortcuts, "-" for a separator);
// empty when no menu is open.
std::vector<String> OpenPopupMenuEntries();
// Mouse entering and leaving the control.
void SimulateMouseEnter(TControl* Control);
void SimulateMouseLeave(TControl* Control);
// The mouse on the frame of a form that draws its own (a form placed inside another control):
// X, Y are in the client coordinates of the form's parent, like the form's Left and Top, so a
// drag moves the same point of the parent. Raises EInvalidOperation for a form without such a
// frame.
void SimulateFrameMouseDown(TControl* Form, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
void SimulateFrameMouseMove(TControl* Form, TShiftState Shift, Integer X, Integer Y);
void SimulateFrameMouseUp(TControl* Form, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
// The cursor that form's frame shows now (crDefault: the arrow).
TCursor FrameCursor(TControl* Form);
// The window manager resizing a form's client area to W x H.
void SimulateWindowResize(TControl* Form, Integer ClientWidth, Integer ClientHeight);
// The window manager moving a form's client area to (X, Y) on the screen.
void SimulateWindowMove(TControl* Form, Integer X, Integer Y);
// The window manager's close button on a form.
void SimulateWindowClose(TControl* Form);
// The window manager's minimise button on a form (the window becomes minimised, as the toolkit
// reports it, before the form hears of it).
void SimulateWindowMinimize(TControl* Form);
// Whether the form's window is minimised on the screen.
bool IsWindowMinimized(TControl* Form);
// Whether the toolkit withholds the user's mouse and keyboard from the form's window because
// another window is registered as modal (the simulated input above is delivered regardless).
bool IsInputBlockedByModal(TControl* Form);
// Processes pending events (paints included).
void ProcessPendingEvents();
// Deletes the toolkit widgets of freed controls now. A freed control's widgets go once the
// event loop has finished the current event; programs that run no loop (fuzz targets,
// benchmarks) call this between runs so that they do not pile up.
void DeleteReleasedWidgets();
// The control's on-screen pixels (its widget rendered) as a bitmap.
void GrabControl(TControl* Control, TBitmap* Target);
// The icon shown on the control's window (its own or the application's) at its first size;
// an empty bitmap when the window has none.
void GrabWindowIcon(TControl* Form, TBitmap* Target);
// Saves the control's on-screen pixels as a PNG file (raises EInOutError when it cannot).
void SaveControlScreenshot(TControl* Control, const String& FileName);
// Works a custom control's window scroll bar (SB_HORZ or SB_VERT) as a user does, through the
// toolkit's bar: a click on an arrow or on the page area beside the thumb, or a thumb drag to
// Pos followed by the release. Raises EInvalidOperation when the control has no such bar.
enum TScrollBarAction { sbaLineUp, sbaLineDown, sbaPageUp, sbaPageDown, sbaThumb };
void SimulateScrollBar(TWinControl* Control, Integer Bar, TScrollBarAction Action, Integer Pos = 0);
// One finger pressed at (X1, Y1) on the control, moved to (X2, Y2) in Steps equal moves and
// lifted, as the toolkit's touch input (client coordinates).
void SimulatePan(TControl* Control, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Steps = 4);
