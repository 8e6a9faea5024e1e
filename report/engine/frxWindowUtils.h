#pragma once
// The window helpers of the report library's dialogs: the frame of a dialog, placing and
// making its controls, its OK and Cancel buttons, and the library's own mouse cursors.
#include "platform/classes/WindowTypes.h"
#include "platform/rtl/Types.h"

class TButton;
class TControl;
class TForm;
class TComponent;
class TWinControl;

// The frame of a report library dialog: a fixed dialog border, centred on the screen, laid
// out at 96 dots per inch without scaling, in 8-point Tahoma, with the given client size and
// caption.
void frxSetUpDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, const String& Caption);
// Puts a control made for a dialog on Parent at (Left, Top) with the given size.
void frxPlaceControl(TControl* Control, TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height);
// Creates a control of class T owned by Owner and places it as frxPlaceControl does; the
// dialogs of the report library build their controls with it.
template <class T>
T* frxMakeControl(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width, Integer Height) {
  T* Control = new T(Owner);
  frxPlaceControl(Control, Parent, Left, Top, Width, Height);
  return Control;
}
// A dialog's OK and Cancel buttons, 75 x 25, side by side from (Left, Top) six pixels apart,
// owned by and placed on Form: OK is the default button with mrOk, Cancel the cancel button
// with mrCancel, their captions the string table's texts 1 and 2.
void frxAddOkCancelButtons(TWinControl* Form, Integer Left, Integer Top, TButton*& OkB, TButton*& CancelB);
// Loads a cursor picture compiled into the report library (Resource, with its hot spot) into
// the screen's cursor table as Id; a missing picture or screen, or a file that cannot be
// written, leaves the table as it was.
void frxLoadCursor(TCursor Id, const char* Resource, Integer HotX, Integer HotY);
