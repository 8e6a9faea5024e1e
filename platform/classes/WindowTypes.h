#pragma once
// The value types of windows and of their input, for code that stores, streams or publishes
// them without the user interface (the report model's dialog pages, the preview options):
// modal results, the shift state of mouse and key events, mouse buttons, cursor ids, virtual-key
// codes, the border styles, positions, states, styles, close actions and border icons of
// forms, and the alignment of controls, with the reflection descriptors of the enumerations
// that are published. platform/ui's controls and forms take them from here.
#include <cstdint>
#include <initializer_list>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// Modal results (also the results of message boxes: IDOK = mrOk ... IDNO = mrNo).
using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// Shift state of mouse and key events: ssShift = 1, ssAlt = 2, ssCtrl = 4 as numbers.
// ssDouble marks the second press of a double click.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Cursor ids: the built-in ones are negative; applications register their own under positive
// ids with Screen->SetCursors.
using TCursor = Integer;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

// Virtual-key codes of key events (the platform's numbering). Letters and digits use their
// upper-case character codes ('A' = 65, '0' = 48).
constexpr Word VK_LBUTTON = 1;
constexpr Word VK_RBUTTON = 2;
constexpr Word VK_CANCEL = 3;
constexpr Word VK_MBUTTON = 4;
constexpr Word VK_BACK = 8;
constexpr Word VK_TAB = 9;
constexpr Word VK_CLEAR = 12;
constexpr Word VK_RETURN = 13;
constexpr Word VK_SHIFT = 16;
constexpr Word VK_CONTROL = 17;
constexpr Word VK_MENU = 18;
constexpr Word VK_PAUSE = 19;
constexpr Word VK_CAPITAL = 20;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_SPACE = 32;
constexpr Word VK_PRIOR = 33;
constexpr Word VK_NEXT = 34;
constexpr Word VK_END = 35;
constexpr Word VK_HOME = 36;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;
constexpr Word VK_SELECT = 41;
constexpr Word VK_PRINT = 42;
constexpr Word VK_EXECUTE = 43;
constexpr Word VK_SNAPSHOT = 44;
constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
constexpr Word VK_HELP = 47;
constexpr Word VK_LWIN = 91;
constexpr Word VK_RWIN = 92;
constexpr Word VK_APPS = 93;
constexpr Word VK_NUMPAD0 = 96;
constexpr Word VK_NUMPAD1 = 97;
constexpr Word VK_NUMPAD2 = 98;
constexpr Word VK_NUMPAD3 = 99;
constexpr Word VK_NUMPAD4 = 100;
constexpr Word VK_NUMPAD5 = 101;
constexpr Word VK_NUMPAD6 = 102;
constexpr Word VK_NUMPAD7 = 103;
constexpr Word VK_NUMPAD8 = 104;
constexpr Word VK_NUMPAD9 = 105;
constexpr Word VK_MULTIPLY = 106;
constexpr Word VK_ADD = 107;
constexpr Word VK_SEPARATOR = 108;
constexpr Word VK_SUBTRACT = 109;
constexpr Word VK_DECIMAL = 110;
constexpr Word VK_DIVIDE = 111;
constexpr Word VK_F1 = 112;
constexpr Word VK_F2 = 113;
constexpr Word VK_F3 = 114;
constexpr Word VK_F4 = 115;
constexpr Word VK_F5 = 116;
constexpr Word VK_F6 = 117;
constexpr Word VK_F7 = 118;
constexpr Word VK_F8 = 119;
constexpr Word VK_F9 = 120;
constexpr Word VK_F10 = 121;
constexpr Word VK_F11 = 122;
constexpr Word VK_F12 = 123;
// System commands of a window (WM_SYSCOMMAND).
constexpr Integer SC_MINIMIZE = 0xF020;
constexpr Integer SC_MAXIMIZE = 0xF030;
constexpr Integer SC_RESTORE = 0xF120;
constexpr Word VK_NUMLOCK = 144;
constexpr Word VK_SCROLL = 145;

// Alignment of a control in its parent.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
FENWIC_ENUM_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);

// Border styles of forms; controls use bsNone and bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
FENWIC_ENUM_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);

// Forms: the buttons of the title bar, the window state, the style, where a form is first
// placed, and what closing a form does with it.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
FENWIC_ENUM_INFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
FENWIC_TYPEINFO_OF(TBorderIcons, NewSetType(u"TBorderIcons", TypeInfo<TBorderIcon>()));
FENWIC_ENUM_INFO(TWindowState, wsNormal, wsMinimized, wsMaximized);
FENWIC_ENUM_INFO(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
FENWIC_ENUM_INFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
